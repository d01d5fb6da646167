// The GUI harness itself: modal answers and records, unexpected dialogs,
// pumping timers and chores, screenshots; and the malformed UTF-8 warning
// that a field shows, in English and in Polish.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/lang.h"
#include "engine/media.h"
#include "engine/selection.h"
#include "support/gui_harness.h"
#include "widgets/markup.h"
#include "widgets/markup_warning.h"

namespace {

class ticker : public FXObject {
  FXDECLARE(ticker)
public:
  int timeouts = 0, chores = 0;
  long onTimeout(FXObject*, FXSelector, void*) { return ++timeouts; }
  long onChore(FXObject*, FXSelector, void*) { return ++chores; }
  enum { ID_TICK = 1 };
};
FXDEFMAP(ticker) tickerMap[] = {FXMAPFUNC(SEL_TIMEOUT, ticker::ID_TICK, ticker::onTimeout),
                                FXMAPFUNC(SEL_CHORE, ticker::ID_TICK, ticker::onChore)};
FXIMPLEMENT(ticker, FXObject, tickerMap, ARRAYNUMBER(tickerMap))

TEST(Harness, HomeIsATemporaryDirectory) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  EXPECT_STREQ(getenv("HOME"), session.home().c_str());
  struct stat st;
  EXPECT_EQ(stat(session.home().c_str(), &st), 0);
  EXPECT_FALSE(session.app()->reg().existingEntry("SETTINGS", "beep"));
}

TEST(Harness, InjectedClockPowerAndSeed) {
  harness::set_clock(1234567);
  EXPECT_EQ(current_time(), 1234567);
  harness::restore_clock();
  EXPECT_GT(current_time(), 1234567);
  harness::set_on_battery(true);
  EXPECT_TRUE(ac_adapter_offline());
  harness::set_on_battery(false);
  EXPECT_FALSE(ac_adapter_offline());
  harness::set_seed(7);
  const int first = rand();
  harness::set_seed(7);
  EXPECT_EQ(rand(), first);
}

TEST(Harness, PumpRunsTimersAndChores) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  ticker t;
  session.app()->addTimeout(&t, ticker::ID_TICK, 30);
  session.app()->addChore(&t, ticker::ID_TICK);
  harness::pump(60);
  EXPECT_EQ(t.timeouts, 1);
  EXPECT_EQ(t.chores, 1);
}

TEST(Harness, UnexpectedDialogsAreClosedAndRecorded) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  harness::modalResponder responder;
  EXPECT_EQ(FXMessageBox::information(session.window(), MBOX_OK, "Title", "Body %d", 5), 0u);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_TRUE(responder.seen()[0].unexpected);
  EXPECT_EQ(responder.seen()[0].title, "Title");
  EXPECT_EQ(responder.text(0), "Body 5");
  EXPECT_EQ(responder.seen()[0].buttons, std::vector<std::string>{"OK"});
}

TEST(Harness, ScreenshotWritesAPng) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  new FXLabel(session.window(), "screenshot");
  session.show();
  const std::string png = harness::make_temp_dir("png") + "/window.png";
  ASSERT_TRUE(harness::screenshot(session.window(), png));
  FILE* f = fopen(png.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char magic[8] = {0};
  EXPECT_EQ(fread(magic, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');
}

// A field that shows the warning the way the editor does.
class warningField : public markupModel {
public:
  FXWindow* owner = nullptr;
  void markupWarnMalformed(int) override { show_malformed_utf8_warning(owner); }
};

TEST(MalformedWarning, EnglishAndPolish) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  harness::modalResponder responder;
  warningField field;
  field.owner = session.window();
  for (int language : {kLanguageEnglish, kLanguagePolish}) {
    ui_language = language;
    responder.press("OK");
    field.setMarkup("<b>a\xff</b>");
  }
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Malformed UTF-8 Characters");
  EXPECT_EQ(responder.text(0).rfind("This item contains at least one non-Unicode character.\n", 0), 0u);
  EXPECT_EQ(responder.seen()[1].title, "Błędne dane o znakach diaktrycznych");
  EXPECT_NE(responder.text(1).find("należy przekonwertować bazę na Unicode."), std::string::npos);
  EXPECT_STREQ(field.markupText().text(), "a");
}

}  // namespace
