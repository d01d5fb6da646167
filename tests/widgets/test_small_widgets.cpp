// Colour dialogs, the difficult-item panel, the program's buttons and labels
// and the dialog with a third answer, on a real display, in English and in
// Polish.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <string>
#include <vector>

#include "app/lang.h"
#include "support/gui_harness.h"
#include "widgets/FXLinkLabel.h"
#include "widgets/backcolor_dialog11.h"
#include "widgets/backcolor_dialog22.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/clickableLabel.h"
#include "widgets/difPanel.h"
#include "widgets/my_dialog.h"
#include "window/main_window_ids.h"

namespace {

using harness::messageLog;

// The test parameter is the language id, so each TEST_P here runs once in English and once in
// Polish. ui_language is set before a test builds its widgets, and pick() chooses the expected
// text to match.
struct widgetFixture : ::testing::TestWithParam<int> {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    ui_language = GetParam();
  }
  FXRegistry& reg() const { return session->app()->reg(); }
  bool polish() const { return GetParam() == kLanguagePolish; }
  const char* pick(const char* en, const char* pl) const { return polish() ? pl : en; }
};

INSTANTIATE_TEST_SUITE_P(Languages, widgetFixture, ::testing::Values(kLanguageEnglish, kLanguagePolish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           // The generator's result becomes part of the test name, which must be
                           // alphanumeric, so it returns a plain word for each language.
                           return std::string(i.param == kLanguagePolish ? "Polish" : "English");
                         });

const FXColor kRed = FXRGB(255, 0, 0);
const FXColor kGreen = FXRGB(0, 255, 0);

TEST_P(widgetFixture, CategoryColourDialogTargets) {
  REQUIRE_DISPLAY();
  backcolor_dialog11 dialog(session->window(), "Background");
  // The cast happens only when exactly one list box is found; none or several give null, and the
  // assertion below stops the test.
  FXListBox* list = harness::find_all(&dialog, FXMETACLASS(FXListBox)).size() == 1
                        ? static_cast<FXListBox*>(harness::find_all(&dialog, FXMETACLASS(FXListBox))[0])
                        : nullptr;
  ASSERT_TRUE(list);
  EXPECT_STREQ(list->getItemText(2).text(), pick("answers only", "tylko odpowiedzi"));
  EXPECT_TRUE(harness::find_all(&dialog, FXMETACLASS(FXLabel)).size() > 0);
  session->show();
  dialog.create();
  dialog.show(PLACEMENT_SCREEN);
  EXPECT_TRUE(harness::check_window(&dialog, std::string("backcolor_dialog11-") + pick("en", "pl")));
  dialog.hide();

  // A colour of 0 counts as not set. With one colour set, the list moves to that one; with both
  // set, it keeps its position. The rows therefore depend on their order: the third expects
  // questions because the second left the list there.
  struct {
    FXColor q, a;
    FXint target;
    FXColor shown;
  } cases[] = {
      {0, kRed, backcolor_dialog11::TARGET_ANSWERS, kRed},
      {kGreen, 0, backcolor_dialog11::TARGET_QUESTIONS, kGreen},
      {kGreen, kRed, backcolor_dialog11::TARGET_QUESTIONS, kGreen},  // list left as it was
  };
  for (auto& c : cases) {
    dialog.setColors(c.q, c.a);
    EXPECT_EQ(dialog.getTarget(), c.target);
    EXPECT_EQ(dialog.getRGBA(), c.shown);
  }

  // Both colours can be read back whichever one is on display, including the 0 that stands for not
  // set.
  dialog.setColors(0, kRed);
  EXPECT_EQ(dialog.getQuestionColor(), 0u);
  EXPECT_EQ(dialog.getAnswerColor(), kRed);

  // Switching the list shows the other stored colour and changes neither.
  dialog.setColors(kGreen, 0);
  list->setCurrentItem(backcolor_dialog11::TARGET_ANSWERS);
  // setCurrentItem() does not notify by default, so the test sends the command that a user's
  // choice in the list would cause. Answers then shows 0, and going back to questions shows green
  // again, which proves the switch overwrote neither.
  dialog.handle(list, FXSEL(SEL_COMMAND, backcolor_dialog11::ID_TARGET), nullptr);
  EXPECT_EQ(dialog.getRGBA(), 0u);
  list->setCurrentItem(backcolor_dialog11::TARGET_QUESTIONS);
  dialog.handle(list, FXSEL(SEL_COMMAND, backcolor_dialog11::ID_TARGET), nullptr);
  EXPECT_EQ(dialog.getRGBA(), kGreen);
  EXPECT_EQ(dialog.getAnswerColor(), 0u);
}

TEST_P(widgetFixture, TextColourDialogRemembersModeAndColour) {
  REQUIRE_DISPLAY();
  session->show();
  {
    // Nothing stored: text mode in black.
    backcolor_dialog22 dialog(session->window());
    EXPECT_EQ(dialog.getMode(), 0);
    EXPECT_EQ(dialog.getRGBA(), FXRGB(0, 0, 0));
    EXPECT_STREQ(dialog.getTitle().text(), pick("Font Color", "Kolor czcionki"));
    dialog.setMode(backcolor_dialog22::MODE_BACKGROUND);
    EXPECT_EQ(dialog.getRGBA(), FXRGB(255, 255, 255)) << "white without a backcolor setting";
    EXPECT_STREQ(dialog.getTitle().text(), pick("Background Color", "Kolor tła"));
  }
  // Closing stored what it showed.
  EXPECT_EQ(reg().readColorEntry("SETTINGS", "lastchosenbackcolor", 0), FXRGB(255, 255, 255));
  // The mode is stored as well, and the next dialog in this test starts from it: 1 is background
  // mode. The -1 default would expose a key that was never written.
  EXPECT_EQ(reg().readIntEntry("BackColorDialog", "backcolor_mode", -1), 1);
  // Removing the last chosen colour forces the next dialog to fall back on the general backcolor
  // setting, here 1, 2, 3.
  reg().deleteEntry("SETTINGS", "lastchosenbackcolor");
  reg().writeColorEntry("SETTINGS", "backcolor", FXRGB(1, 2, 3));
  {
    backcolor_dialog22 dialog(session->window());
    EXPECT_EQ(dialog.getMode(), 1);
    EXPECT_EQ(dialog.getRGBA(), FXRGB(1, 2, 3)) << "the field background when nothing was chosen";
    dialog.setRGBA(kRed);
    harness::modalResponder responder;
    responder.act(
        [&](FXTopWindow* top) {
          EXPECT_TRUE(harness::check_window(top, std::string("backcolor_dialog22-") + pick("en", "pl")));
        },
        "look");
    responder.press("Cancel");  // the toolkit's own text: no translator installed here
    dialog.execute(PLACEMENT_OWNER);
  }
  // Cancelled, yet stored.
  EXPECT_EQ(reg().readIntEntry("BackColorDialog", "backcolor_mode", -1), 1);
  EXPECT_EQ(reg().readColorEntry("SETTINGS", "lastchosenbackcolor", 0), kRed);
  // Both dialogs were in background mode when they went away, so the font colour key stays absent.
  // The first one started in text mode, which shows that switching modes does not store the colour
  // being left.
  EXPECT_FALSE(reg().existingEntry("SETTINGS", "lastchosenfontcolor"));

  reg().writeIntEntry("BackColorDialog", "backcolor_mode", 7);  // out of range: text mode
  backcolor_dialog22 dialog(session->window());
  EXPECT_EQ(dialog.getMode(), 0);
}

TEST_P(widgetFixture, DifficultItemPanel) {
  REQUIRE_DISPLAY();
  messageLog log;
  // The panel is a child of the window, which deletes it, so the test does not. The log stands in
  // as the target of its buttons.
  difPanel* panel = new difPanel(session->window(), &log);
  session->show();
  EXPECT_STREQ(panel->getLabel(0)->getText().text(), pick("Reviews: 00", "Powtórek: 00"));
  EXPECT_STREQ(panel->getButton(3)->getHelpText().text(),
               pick("Delete the item from the learning database.", "Skasuj aktualny element z bazy nauki."));

  const time_t now = 1700000000;
  harness::set_clock(now);
  // The fourth argument is a creation time, shown as whole days of age. 36 hours is one and a half
  // days, so the label reads 1. The last argument colours button 2 and leaves the panel's own
  // background alone.
  panel->update(3, 12, 2, now - 36 * 3600, FXRGB(200, 210, 220));
  EXPECT_STREQ(panel->getLabel(0)->getText().text(), pick("Reviews: 3", "Powtórek: 3"));
  EXPECT_STREQ(panel->getLabel(1)->getText().text(), pick("Interval: 12", "Interwał: 12"));
  EXPECT_STREQ(panel->getLabel(2)->getText().text(), pick("Grade: 2", "Ocena: 2"));
  EXPECT_STREQ(panel->getLabel(3)->getText().text(), pick("Lifetime: 1", "Istnieje: 1"));
  EXPECT_EQ(panel->getButton(2)->getBackColor(), FXRGB(200, 210, 220));
  // The creation time now lies 5000 seconds in the future, and the lifetime must read 0, not a
  // negative number.
  panel->update(3, 12, 2, now + 5000, FXRGB(200, 210, 220));  // clock set back
  EXPECT_STREQ(panel->getLabel(3)->getText().text(), pick("Lifetime: 0", "Istnieje: 0"));
  EXPECT_NE(panel->getBackColor(), FXRGB(200, 210, 220)) << "the frames keep their colour";
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(panel->getHelpButton()->shown());
  EXPECT_TRUE(harness::check_window(session->window(), std::string("difPanel-") + pick("en", "pl")));

  // The buttons reach the main window's commands.
  const FXSelector ids[] = {main_window_ids::ID_EDIT_MODE, main_window_ids::ID_RESET_ITEM,
                            main_window_ids::ID_DELETE_ITEM};
  for (int i = 1; i <= 3; ++i) {
    FXButton* b = panel->getButton(i);
    harness::send_mouse(b, SEL_LEFTBUTTONPRESS, 2, 2);
    harness::send_mouse(b, SEL_LEFTBUTTONRELEASE, 2, 2);
    // The log must grow by exactly one entry per click: after button 2 it holds two, the newest
    // being ids[1], the reset command. The loop starts at 1, hence the i - 1 in the lookup.
    ASSERT_EQ(log.got.size(), (size_t)i);
    EXPECT_EQ(log.got.back().id, ids[i - 1]);
  }
  EXPECT_FALSE(panel->getButton(1)->canFocus());

  // Help, with the box ticked: the button goes for good.
  harness::modalResponder responder;
  // This action runs while the help box is open. The box is checked in its first state, unticked
  // and with the focus on Close, before the two clicks change it. The tick has to come before
  // Close, which ends the box.
  responder.act(
      [&](FXTopWindow* w) {
        auto checks = harness::find_all(w, FXMETACLASS(FXCheckButton));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(static_cast<FXCheckButton*>(checks[0])->getCheck(), FALSE);
        EXPECT_EQ(harness::focused_widget(w), harness::find_button(w, pick("Close", "Zamknij")));
        EXPECT_TRUE(harness::check_window(w, std::string("difPanel_help-") + pick("en", "pl")));
        harness::click(checks[0]);
        harness::click(harness::find_button(w, pick("Close", "Zamknij")));
      },
      "tick and close");
  // Blocks until the responder has closed the help box, so the checks below see the final state.
  panel->handle(panel->getHelpButton(), FXSEL(SEL_COMMAND, difPanel::ID_HELP), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, pick("Help on difficult items", "Pomoc na temat trudnych jednostek"));
  // rfind() with position 0 can match only at the start of the string, so a result of 0 means the
  // text begins with this phrase.
  EXPECT_EQ(responder.seen()[0].texts[0].rfind(pick("This panel shows up", "Ten panel pokazuje"), 0), 0u);
  EXPECT_FALSE(panel->getHelpButton()->shown());
  EXPECT_EQ(reg().readIntEntry("SETTINGS", "help_on_difficult_items", 1), 0);

  // And stays hidden on the next difficult item.
  panel->getHelpButton()->show();
  // The button was shown again by hand just above, so it can be hidden here only if update()
  // applies the stored 0.
  panel->update(1, 1, 1, now, 0);
  EXPECT_FALSE(panel->getHelpButton()->shown());
}

TEST_P(widgetFixture, RightButtonOfThePushButton) {
  REQUIRE_DISPLAY();
  messageLog log;
  auto* b = new buttonVariableVisualPush(session->window(), pick("&OK", "&OK"), nullptr, &log, 7);
  session->show();

  harness::send_mouse(b, SEL_RIGHTBUTTONPRESS, 2, 2);
  EXPECT_EQ(b->getState(), (FXuint)STATE_DOWN);
  harness::send_mouse(b, SEL_RIGHTBUTTONRELEASE, 2, 2);
  ASSERT_EQ(log.count(SEL_RIGHTBUTTONRELEASE), 1u);
  // This is the first entry in the log, so the press before it reported nothing: it only put the
  // button down, and the release sent the message.
  EXPECT_EQ(log.got[0].data, 1);
  EXPECT_EQ(b->getState(), (FXuint)STATE_UP);

  // Pressed, left and released outside: nothing.
  harness::send_mouse(b, SEL_RIGHTBUTTONPRESS, 2, 2);
  harness::send_mouse(b, SEL_LEAVE, -5, -5);
  harness::send_mouse(b, SEL_RIGHTBUTTONRELEASE, -5, -5);
  // The size is still 1, left from the first right click. Leaving the button cancels the press,
  // and the release outside sends nothing.
  EXPECT_EQ(log.got.size(), 1u);

  // A left click is the usual command.
  harness::send_mouse(b, SEL_LEFTBUTTONPRESS, 2, 2);
  harness::send_mouse(b, SEL_LEFTBUTTONRELEASE, 2, 2);
  EXPECT_EQ(log.count(SEL_COMMAND), 1u);

  b->disable();
  harness::send_mouse(b, SEL_RIGHTBUTTONPRESS, 2, 2);
  harness::send_mouse(b, SEL_RIGHTBUTTONRELEASE, 2, 2);
  // The total of 2 is one right release and one command from the earlier clicks; the disabled
  // button adds nothing.
  EXPECT_EQ(log.got.size(), 2u);
}

TEST_P(widgetFixture, KeysOfThePushButton) {
  REQUIRE_DISPLAY();
  messageLog log;
  auto* b = new buttonVariableVisualPush(session->window(), "&Go", nullptr, &log, 7);
  session->show();
  struct {
    FXuint code, state;
    FXSelector sent;  // 0: nothing
  } cases[] = {
      {KEY_space, 0, SEL_COMMAND},
      {KEY_KP_Space, 0, SEL_COMMAND},
      {KEY_space, SHIFTMASK, SEL_RIGHTBUTTONRELEASE},  // Shift+Space acts as a right click
      {KEY_Return, 0, 0},                              // not the default button
  };
  for (auto& c : cases) {
    // Each row starts from an empty log, so the size of 1 below covers press and release together:
    // one message per keystroke, not one for each half.
    log.got.clear();
    harness::send_key(b, SEL_KEYPRESS, c.code, c.state);
    harness::send_key(b, SEL_KEYRELEASE, c.code, c.state);
    if (c.sent) {
      ASSERT_EQ(log.got.size(), 1u) << c.code;
      EXPECT_EQ(log.got[0].type, c.sent);
      EXPECT_EQ(log.got[0].data, 1);
    } else {
      EXPECT_TRUE(log.got.empty()) << c.code;
    }
  }
}

TEST_P(widgetFixture, NoFocusButtonLeavesTheFocus) {
  REQUIRE_DISPLAY();
  messageLog log;
  FXTextField* field = new FXTextField(session->window(), 10);
  auto* b = new buttonNoFocus(session->window(), "B", nullptr, &log, 3);
  session->show();
  // The text field takes the focus first. An ordinary button would take it over when pressed, so
  // finding it still on the field after a delivered command is the point of the test.
  field->setFocus();
  harness::send_mouse(b, SEL_LEFTBUTTONPRESS, 2, 2);
  harness::send_mouse(b, SEL_LEFTBUTTONRELEASE, 2, 2);
  EXPECT_EQ(log.count(SEL_COMMAND), 1u);
  EXPECT_EQ(session->window()->getFocus(), field);
}

TEST_P(widgetFixture, ClickableLabelReportsClicks) {
  REQUIRE_DISPLAY();
  messageLog log;
  auto* label = new clickableLabel(session->window(), "status", nullptr, &log, 216);
  session->show();
  // No press comes first: the label reacts to the release alone. A left release is reported as
  // SEL_CLICKED, while a right release keeps its own type.
  harness::send_mouse(label, SEL_LEFTBUTTONRELEASE, 1, 1);
  harness::send_mouse(label, SEL_RIGHTBUTTONRELEASE, 1, 1);
  ASSERT_EQ(log.got.size(), 2u);
  EXPECT_EQ(log.got[0].type, (FXSelector)SEL_CLICKED);
  EXPECT_EQ(log.got[0].id, 216u);
  // The message data is the mouse event itself, so the receiver can read the click position from
  // it.
  EXPECT_EQ(static_cast<FXEvent*>(log.got[0].ptr)->win_x, 1);
  EXPECT_EQ(log.got[1].type, (FXSelector)SEL_RIGHTBUTTONRELEASE);
}

TEST_P(widgetFixture, DialogWithAThirdAnswer) {
  REQUIRE_DISPLAY();
  session->show();
  my_dialog dialog(session->window(), "three");
  // The dialog is the target of its own buttons. ID_THIRD ends the modal loop with 2, beside the
  // usual 1 for accept and 0 for cancel.
  new FXButton(&dialog, "Third", nullptr, &dialog, my_dialog::ID_THIRD);
  new FXButton(&dialog, "Accept", nullptr, &dialog, FXDialogBox::ID_ACCEPT);
  harness::modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "my_dialog")); }, "look");
  // Queued behind the look, so the window is checked before the press closes it.
  responder.press("Third");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 2u);
  EXPECT_FALSE(dialog.shown());
  responder.press("Accept");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
  responder.answer(0);
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 0u);
}

TEST_P(widgetFixture, LinkLabelOpensItsText) {
  REQUIRE_DISPLAY();
  const std::string log = harness::install_fake_program("sensible-browser");
  FXLinkLabel* link = new FXLinkLabel(session->window(), "http://example.org/page");
  FXLinkLabel* empty = new FXLinkLabel(session->window(), "");
  session->show();
  EXPECT_EQ(link->getTextColor(), FXRGB(0, 0, 255));

  harness::send_mouse(empty, SEL_LEFTBUTTONPRESS, 1, 1);
  // The timer marks a label that is waiting after a click. With empty text the click starts no
  // wait.
  EXPECT_FALSE(session->app()->hasTimeout(empty, FXLinkLabel::ID_TIMEOUT_CURSOR));

  harness::send_mouse(link, SEL_LEFTBUTTONPRESS, 1, 1);
  EXPECT_TRUE(session->app()->hasTimeout(link, FXLinkLabel::ID_TIMEOUT_CURSOR));
  harness::send_mouse(link, SEL_LEFTBUTTONPRESS, 1, 1);  // a second click: one wait
  const std::vector<std::string> opened = harness::wait_for_calls(log, 1);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0], "http://example.org/page");
  // Pumps for 1100 ms, long enough for the timer to run out; after that the label no longer counts
  // as waiting.
  harness::pump(1100);
  EXPECT_FALSE(session->app()->hasTimeout(link, FXLinkLabel::ID_TIMEOUT_CURSOR));

  // A label going away with its timer pending ends its wait too.
  harness::send_mouse(link, SEL_LEFTBUTTONPRESS, 1, 1);
  // The click above started a new wait. Deleting the label must also remove its timer, or the loop
  // run below could deliver the timeout to a destroyed object.
  delete link;
  harness::pump(20);
}

}  // namespace
