// The GUI harness itself: modal answers and records, unexpected dialogs,
// pumping timers and chores, screenshots, pressing only what a person can
// press, the layout check, one process per test of a whole binary; and the
// malformed UTF-8 warning that a field shows, in English and in Polish.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/lang.h"
#include "engine/media.h"
#include "engine/selection.h"
#include "support/gui_harness.h"
#include "support/x11_input.h"
#include "widgets/markup.h"
#include "widgets/markup_warning.h"

namespace {

// Counts the timeouts and chores that the event loop delivers to it. The application keeps a bare
// pointer to the target it is given, so a ticker must live until its timer and chore have run.
class ticker : public FXObject {
  FXDECLARE(ticker)
public:
  int timeouts = 0, chores = 0;
  // Both handlers return the count after adding one, so the result is never 0 here and FOX takes
  // the message as handled.
  long onTimeout(FXObject*, FXSelector, void*) { return ++timeouts; }
  long onChore(FXObject*, FXSelector, void*) { return ++chores; }
  enum { ID_TICK = 1 };
};
// One id serves both entries: FOX matches the message type together with the id, so a timeout and
// a chore sent with ID_TICK reach different counters.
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
  // Any real clock is far past 1234567, so a greater value shows that the fixed time is gone
  // without naming the present time.
  EXPECT_GT(current_time(), 1234567);
  harness::set_on_battery(true);
  EXPECT_TRUE(ac_adapter_offline());
  harness::set_on_battery(false);
  EXPECT_FALSE(ac_adapter_offline());
  harness::set_seed(7);
  const int first = rand();
  // Seeding again with the same number must restart the sequence. Only the repeat is compared,
  // because the number itself depends on the generator.
  harness::set_seed(7);
  EXPECT_EQ(rand(), first);
}

TEST(Harness, PumpRunsTimersAndChores) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  ticker t;
  // A FOX timeout fires once unless it is added again, so pumping for 60, twice the delay of 30,
  // must still count one timeout and not two. The chore likewise runs once.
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
  // No answer was queued, so the responder has to close the box by itself. The result is then 0,
  // which is none of the codes FOX returns for a clicked button.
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
  // A new directory for the picture means that a file left by an earlier run cannot make the
  // checks below pass.
  const std::string png = harness::make_temp_dir("png") + "/window.png";
  ASSERT_TRUE(harness::screenshot(session.window(), png));
  FILE* f = fopen(png.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char magic[8] = {0};
  EXPECT_EQ(fread(magic, 1, 8, f), 8u);
  fclose(f);
  // Bytes 1 to 3 of the PNG signature are the letters P, N and G. Byte 0 is not a letter and is
  // left unchecked.
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');
}

// --- pressing and layout ----------------------------------------------------

// A small dialog of the shape the layout check is about: a body frame and a
// row with one OK button. Broken, the body fills the height before the row
// gets any; repaired, the row is built first on the bottom side.
struct fixtureDialog {
  // Owned by the fixture and deleted with it. The button is a child of the dialog, so the ok
  // pointer is valid no longer than the dialog.
  FXDialogBox* dialog;
  FXButton* ok;
  fixtureDialog(FXWindow* owner, bool broken) {
    dialog = new FXDialogBox(owner, broken ? "broken" : "repaired", DECOR_TITLE | DECOR_BORDER | DECOR_RESIZE);
    FXHorizontalFrame* row = nullptr;
    // A FOX packer hands out space in the order of its children, so the place where the row is
    // constructed decides the layout. Exactly one of the two branches sets row, so it is never
    // null when the button is built.
    if (!broken) row = new FXHorizontalFrame(dialog, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
    FXVerticalFrame* body = new FXVerticalFrame(dialog, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN);
    new FXLabel(body, "A body that fills the height");
    if (broken) row = new FXHorizontalFrame(dialog, LAYOUT_FILL_X);
    ok = new FXButton(row, "&OK", nullptr, dialog, FXDialogBox::ID_ACCEPT, BUTTON_NORMAL | LAYOUT_CENTER_X);
    // The windows must exist before they are shown, and the pump lets the server and the layout
    // catch up, so that callers measure final positions.
    dialog->create();
    dialog->show(PLACEMENT_OWNER);
    harness::pump();
  }
  ~fixtureDialog() { delete dialog; }
};

// Looks for a part of a report, so a test can leave out coordinates that depend on the font. An
// empty list mentions nothing and gives false.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const std::string& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

TEST(Layout, ButtonBelowAFrameThatFillsTheHeightFailsAndTheRepairedDialogPasses) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  {
    // The inner block destroys this dialog before the repaired one opens, so it cannot lie over
    // the second OK button and change the answer of press_refusal.
    fixtureDialog broken(session.window(), true);
    const std::vector<std::string> problems = harness::layout_problems(broken.dialog);
    EXPECT_TRUE(mentions(problems, "button \"OK\" (FXButton) lies at")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(mentions(problems, "outside the window")) << ::testing::PrintToString(problems);
    // The check hands its verdict back instead of failing the test by itself, which is what lets a
    // test expect a bad layout here.
    EXPECT_FALSE(harness::check_layout(broken.dialog));
    EXPECT_FALSE(harness::check_layout_at_minimum(broken.dialog));
    EXPECT_NE(harness::press_refusal(broken.ok).find("outside its"), std::string::npos);
  }
  fixtureDialog repaired(session.window(), false);
  EXPECT_TRUE(harness::check_window(repaired.dialog, "layout_fixture"));
  // Enlarged, the row stays at the bottom.
  repaired.dialog->resize(500, 400);
  // The body frame alone has LAYOUT_FILL_Y, so it takes the added height, and the row keeps its
  // own height within the window.
  EXPECT_TRUE(harness::check_layout(repaired.dialog));
  EXPECT_EQ(harness::press_refusal(repaired.ok), "");
}

// A window with one problem the check must name.
struct brokenLayout {
  // Serves as the dialog's title and as the label in a failure message.
  const char* what;
  // Adds the faulty widgets to the dialog. It runs before create(), so the new children are
  // created and laid out together with their parent.
  std::function<void(FXComposite*)> build;
  // A part of the report that must appear. Further problems in the same window do not fail the
  // case.
  const char* reported;
};

TEST(Layout, OverlapsCutsAndTooSmallLabelsAreReported) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  const brokenLayout cases[] = {
      {"two buttons on one spot",
       [](FXComposite* p) {
         // The second button starts only 10 pixels right of and 5 below the first, less than a
         // button with text measures, so the two rectangles must meet.
         new FXButton(p, "First", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_FIX_X | LAYOUT_FIX_Y, 10, 10);
         new FXButton(p, "Second", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_FIX_X | LAYOUT_FIX_Y, 20, 15);
       },
       "button \"First\" (FXButton) and button \"Second\" (FXButton) overlap"},
      {"a check box wider than its row",
       [](FXComposite* p) {
         // The row is fixed at 60 pixels, too narrow for the long label, so the check box runs
         // past the row's edge while still inside the 300 pixel dialog.
         FXHorizontalFrame* row = new FXHorizontalFrame(p, LAYOUT_FIX_WIDTH, 0, 0, 60, 0);
         new FXCheckButton(row, "A check box with a long label");
       },
       "cut by its FXHorizontalFrame"},
      {"a label squeezed below its text",
       [](FXComposite* p) { new FXLabel(p, "A label that needs room", nullptr, LAYOUT_FIX_WIDTH, 0, 0, 30, 0); },
       "its text needs"},
      {"a text field outside the window",
       [](FXComposite* p) { new FXTextField(p, 8, nullptr, 0, TEXTFIELD_NORMAL | LAYOUT_FIX_X, 2000, 0); },
       "text field (FXTextField) lies at 2000,"},
  };
  for (const brokenLayout& c : cases) {
    FXDialogBox dialog(session.window(), c.what, DECOR_TITLE | DECOR_BORDER, 0, 0, 300, 200);
    c.build(&dialog);
    dialog.create();
    dialog.show(PLACEMENT_OWNER);
    harness::pump();
    const std::vector<std::string> problems = harness::layout_problems(&dialog);
    EXPECT_TRUE(mentions(problems, c.reported)) << c.what << ": " << ::testing::PrintToString(problems);
    dialog.hide();
  }
}

TEST(Press, OnlyWhatAPersonCouldPress) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  FXDialogBox dialog(session.window(), "buttons", DECOR_TITLE | DECOR_BORDER, 0, 0, 300, 200);
  FXButton* fine = new FXButton(&dialog, "Fine");
  FXButton* hidden = new FXButton(&dialog, "Hidden");
  FXVerticalFrame* hiddenFrame = new FXVerticalFrame(&dialog);
  // This button is itself never hidden; only its parent is. The refusal must therefore come from
  // looking at the parents as well.
  FXButton* inHiddenFrame = new FXButton(hiddenFrame, "In a hidden frame");
  FXButton* disabled = new FXButton(&dialog, "Disabled");
  // Placed at 190 in a window 200 high, it has 10 pixels left, less than its text needs, so it
  // reaches past the lower edge.
  FXButton* outside = new FXButton(&dialog, "Outside", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_FIX_Y, 0, 190);
  dialog.create();
  hidden->hide();
  hiddenFrame->hide();
  disabled->disable();
  dialog.show(PLACEMENT_OWNER);
  harness::pump();
  struct {
    FXButton* button;
    // An empty reason means that the press must be allowed; otherwise it is a part of the refusal
    // text.
    const char* reason;
  } cases[] = {{fine, ""},
               {hidden, "it is hidden"},
               {inHiddenFrame, "it lies in a hidden FXVerticalFrame"},
               {disabled, "it is disabled"},
               {outside, "outside its 300x200 window"}};
  for (auto& c : cases) {
    const std::string why = harness::press_refusal(c.button);
    if (!*c.reason)
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Another window over the button's centre covers it.
  FXDialogBox cover(session.window(), "cover", DECOR_NONE, 0, 0, 120, 80);
  cover.create();
  FXint x = 0, y = 0;
  // Gives the button's top left corner in root coordinates, which are what a top-level window is
  // placed by. The cover starts 10 pixels up and left of it and is 120x80, so it reaches 110 to
  // the right and 70 down, past the centre of a small button.
  fine->translateCoordinatesTo(x, y, session.app()->getRootWindow(), 0, 0);
  cover.position(x - 10, y - 10, 120, 80);
  cover.show();
  harness::pump();
  EXPECT_NE(harness::press_refusal(fine).find("another window covers its centre"), std::string::npos);
  cover.hide();
  // The responder fails the test, naming the button and the reason, and
  // closes the dialog.
  harness::modalResponder responder;
  responder.press("Hidden");
  // EXPECT_NONFATAL_FAILURE accepts exactly one failure, here the responder's own. The inner
  // comparison must therefore hold: a result other than 0 would add a second failure and break the
  // test.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 0u),
                          "could not press the button \"Hidden\" (FXButton) in the window \"buttons\": it is hidden");
}

TEST(Press, ClicksGoThroughTheServerToWhatLiesThere) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  // The clicks are meant to travel through the X server like those of a real mouse, which needs
  // its XTEST extension.
  if (!harness::x11_can_fake_input(session.app()->getDisplay())) GTEST_SKIP() << "no XTEST on this server";
  harness::messageLog log;
  FXButton* behind = new FXButton(session.window(), "Behind", nullptr, &log, 7,
                                  BUTTON_NORMAL | LAYOUT_FIX_X | LAYOUT_FIX_Y, 0, 0);
  session.show();
  // First proves that the click reaches the button when no dialog is open. Without this, a count
  // that does not rise later would mean nothing.
  EXPECT_TRUE(harness::click(behind));
  EXPECT_EQ(log.count(SEL_COMMAND), 1u);
  // While a dialog is modal the toolkit refuses the click in its owner, as it
  // does for a person's.
  FXDialogBox dialog(session.window(), "modal", DECOR_TITLE | DECOR_BORDER, 0, 0, 100, 60);
  harness::modalResponder responder;
  // Runs inside the dialog's modal loop. The click itself must report success, so the unchanged
  // count below comes from the toolkit and not from a click that was never made.
  responder.act([&](FXTopWindow*) { EXPECT_TRUE(harness::click(behind)); }, "click behind");
  responder.press("OK");  // none there: the dialog ends
  EXPECT_NONFATAL_FAILURE(dialog.execute(PLACEMENT_SCREEN), "no button \"OK\"");
  EXPECT_EQ(log.count(SEL_COMMAND), 1u);
}

TEST(Screenshot, AWindowThatCannotBeShotFailsTheTest) {
  REQUIRE_DISPLAY();
  harness::guiSession session;
  session.show();
  const char* asked = getenv("TELLUMO_SCREENSHOT_DIR");
  // Copied at once, because setenv may invalidate the text that getenv returned. After this, asked
  // only tells whether the variable was set.
  const std::string before = asked ? asked : "";
  const std::string dir = harness::make_temp_dir("shots");
  setenv("TELLUMO_SCREENSHOT_DIR", dir.c_str(), 1);
  FXDialogBox neverShown(session.window(), "never shown");
  // Created but not shown, the dialog has a window on the server that is not mapped, so there is
  // nothing to take a picture of.
  neverShown.create();
  EXPECT_NONFATAL_FAILURE(harness::maybe_screenshot(&neverShown, "never_shown"),
                          "no screenshot never_shown.png: the window is not viewable");
  unsetenv("TELLUMO_SCREENSHOT_DIR");
  EXPECT_TRUE(harness::maybe_screenshot(&neverShown, "never_shown"));  // not asked for
  // If the variable was not set before the test, the unsetenv above has already restored that
  // state.
  if (asked) setenv("TELLUMO_SCREENSHOT_DIR", before.c_str(), 1);
}

TEST(WholeBinary, SeveralTestsRunEachInAProcessOfItsOwn) {
  REQUIRE_DISPLAY();
  // The number is put in here because /proc/self would mean the shell that popen starts. The
  // quotes keep that shell from touching the filter, which leaves out this very test, so the
  // binary does not start itself without end.
  const std::string command = "/proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter='Harness.HomeIsATemporaryDirectory:Harness.PumpRunsTimersAndChores'";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, run)) output += buffer;
  // The output has been read to its end by now, so the child cannot be stuck on a full pipe while
  // pclose waits for it.
  EXPECT_EQ(pclose(run), 0) << output;
  EXPECT_NE(output.find("2 tests, each in a process of its own: 2 passed, 0 failed."), std::string::npos) << output;
}

// tests/support/own_display.sh with a stand-in server on PATH that writes a
// display number and then handles SIGTERM as given. An X server can miss a
// SIGTERM that lands just as it goes back to sleep after its last client
// left; the script must still return the program's status at once and leave
// no server behind, even one that never ends on SIGTERM.
TEST(OwnDisplay, EndsAServerThatMissesOrIgnoresSigterm) {
  struct stubCase {
    const char* what;
    const char* onTerm;  // shell code run at each SIGTERM
    // Whether the stub leaves by its own exit, which it marks with a file named ended, or has to
    // be killed.
    bool endsItself;
  };
  // In the first case the counter is 1 after the first SIGTERM and nothing happens; at the second
  // it is 2, so the stub writes the file and exits. In the other case the trap does nothing, and
  // only a signal that cannot be trapped ends it.
  const stubCase cases[] = {
      {"misses the first SIGTERM", "terms=$((terms + 1)); [ $terms -ge 2 ] && { : >\"$STUB_DIR/ended\"; exit 0; }",
       true},
      {"ignores SIGTERM", ":", false},
  };
  const std::string script = std::string(TELLUMO_SOURCE_DIR) + "/tests/support/own_display.sh";
  for (const stubCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own directory, so the pid and ended files of one cannot be read by the
    // next.
    const std::string dir = harness::make_temp_dir("stub-x");
    // The directory stands first on PATH below, so the script finds this file under the name Xvfb
    // before any real server.
    const std::string stub = dir + "/Xvfb";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete before it is run. Bash runs a trap only after the current command ends, and the
    // short sleep keeps that delay to about 0.05 seconds.
    std::ofstream(stub) << "#!/bin/bash\n"
                        << "echo $$ >\"$STUB_DIR/pid\"\n"
                        << "terms=0\n"
                        << "trap '" << c.onTerm << "' TERM\n"
                        << "echo 97 >&3; exec 3>&-\n"
                        << "while :; do sleep 0.05; done\n";
    ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
    // timeout ends the whole group if the script hangs, stub included.
    const std::string command = "STUB_DIR='" + dir + "' PATH='" + dir + "':\"$PATH\" timeout -s KILL 60 '" + script +
                                "' /bin/sh -c 'exit 3'";
    const int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // The program's own 3 must come through. A shell reports death by a signal as 128 plus its
    // number, and SIGKILL is 9, hence 137.
    EXPECT_EQ(WEXITSTATUS(status), 3) << "137: the script hung and was killed";
    std::stringstream pidText;
    pidText << std::ifstream(dir + "/pid").rdbuf();
    const pid_t server = static_cast<pid_t>(atoi(pidText.str().c_str()));
    // A missing or empty pid file gives 0 and stops here. It must not go on, since kill with pid 0
    // addresses the test's own process group.
    ASSERT_GT(server, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH is demanded
    // because another error, such as EPERM, would mean that it does.
    EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH) << "the stand-in server is still running";
    EXPECT_EQ(std::ifstream(dir + "/ended").good(), c.endsItself);
  }
}

// A field that shows the warning the way the editor does.
class warningField : public markupModel {
public:
  // Must be set before setMarkup, since the warning opens during that call and takes this window
  // as its owner.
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
    // The answer is queued first, because setMarkup does not return until the warning has been
    // closed.
    responder.press("OK");
    // The byte 0xff can never occur in UTF-8, so this text is malformed whatever surrounds it.
    field.setMarkup("<b>a\xff</b>");
  }
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Malformed UTF-8 Characters");
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // message begins with the sentence.
  EXPECT_EQ(responder.text(0).rfind("This item contains at least one non-Unicode character.\n", 0), 0u);
  EXPECT_EQ(responder.seen()[1].title, "Błędne dane o znakach diaktrycznych");
  EXPECT_NE(responder.text(1).find("należy przekonwertować bazę na Unicode."), std::string::npos);
  // The tags are not part of the plain text, and the bad byte has been dropped, which leaves the
  // single letter.
  EXPECT_STREQ(field.markupText().text(), "a");
}

}  // namespace
