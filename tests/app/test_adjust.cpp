// The toolkit adjustments: help-text marker, bell, appearance setters,
// hot keys and visual confirmation, button order, the Yes/No box whose
// default is No, accelerator texts and font directories.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <string>
#include <vector>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "support/gui_harness.h"

namespace {

using harness::messageLog;

// Checks the adjustments laid over the toolkit. The help marker, accelerator and font directory
// functions work on plain values and need no display; the remaining tests run on adjustFixture,
// whose session supplies the application, its registry and a window. Those tests mostly write a
// key under SETTINGS and then look at its effect, which may show at the next call, the next key
// press or the next row built. Without a display the session is null, so each of them begins with
// REQUIRE_DISPLAY.
TEST(HelpMarker, TipBecomesHelpWithAFullStop) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Crea&te New\tCreate a new database in the selected directory\t@",
       "Crea&te New\tCreate a new database in the selected directory\tCreate a new database in the selected "
       "directory."},
      {"&Stwórz nową\tStwórz nową bazę nauki w wybranym katalogu.\t@",
       "&Stwórz nową\tStwórz nową bazę nauki w wybranym katalogu.\tStwórz nową bazę nauki w wybranym katalogu."},
      {"x\t\t@", "x\t\t."},
      {"x\ttip\t@ignored", "x\ttip\ttip."},
      {"x\ttip\thelp", "x\ttip\thelp"},
      {"x\ttip", "x\ttip"},
      {"plain", "plain"},
  };
  // A third part that begins with '@' is replaced by the tip, with a full stop added unless it has
  // one: "tip" gives "tip.", and an empty tip gives just ".". Other help texts and missing parts
  // stay as they are.
  for (auto& c : cases) EXPECT_STREQ(expand_help_marker(c.in).text(), c.out) << c.in;
}

TEST(Accelerators, NamesAndLetterCase) {
  struct {
    FXHotKey key;
    const char* text;
  } cases[] = {
      {MKUINT('G', CONTROLMASK), "Ctrl+G"},
      {MKUINT(KEY_BackSpace, 0), "Backspace"},
      {MKUINT(KEY_Tab, SHIFTMASK), "Shift+Tab"},
      {MKUINT('Z', CONTROLMASK | ALTMASK), "Ctrl+Alt+Z"},
      {MKUINT(KEY_F11, 0), "F11"},
      {MKUINT(KEY_Escape, 0), "Esc"},
      {MKUINT(' ', 0), "Space"},
      {MKUINT('5', CONTROLMASK), "Ctrl+5"},
      {MKUINT('R', ALTMASK), "Alt+R"},
  };
  for (auto& c : cases) {
    // Each pair is checked in both directions, so the text shown for a key can be read back to the
    // same key.
    EXPECT_STREQ(accel_text(c.key).text(), c.text);
    EXPECT_EQ(accel_from_text(c.text), c.key) << c.text;
  }
  // The modifiers sit in the upper 16 bits: Ctrl is 4, so 4 * 65536 + 71 ('G') = 262215. With Alt,
  // 8, added it is 12 * 65536 + 90 ('Z') = 786522. A lower-case letter in the text gives the same
  // code.
  EXPECT_EQ(accel_from_text("ctrl+g"), (FXHotKey)262215);  // letters are upper-case codes
  EXPECT_EQ(accel_from_text("Ctrl+Alt+z"), (FXHotKey)786522);
  EXPECT_STREQ(accel_text(MKUINT('q', CONTROLMASK)).text(), "Ctrl+Q");
  // Zero stands for no key both ways: it has an empty text, and a text with no key or an unknown
  // one reads as 0.
  EXPECT_STREQ(accel_text(0).text(), "");
  EXPECT_EQ(accel_from_text("Ctrl+"), 0u);
  EXPECT_EQ(accel_from_text("Nonsense"), 0u);
}

TEST(FontDirectories, AddedOnlyWhenFontconfigReportsFewerThanTwo) {
  const std::vector<std::string> seven = {"/usr/share/fonts",      "/usr/X11R6/lib/X11/fonts",
                                          "/Library/Fonts",        "/Network/Library/Fonts",
                                          "/System/Library/Fonts", "/opt/local/share/fonts",
                                          "/home/u/.fonts"};
  // Both counts below two give the full list, and its order is compared too. The last entry is
  // built from the home directory passed in.
  EXPECT_EQ(extra_font_directories(0, "/home/u"), seven);
  EXPECT_EQ(extra_font_directories(1, "/home/u"), seven);
  EXPECT_TRUE(extra_font_directories(2, "/home/u").empty());
}

// Holds the session for one test; the unique_ptr ends it together with the fixture object.
struct adjustFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    // Leaves session null when there is no display. SetUp does not skip by itself, so app() and
    // reg() may be called only after REQUIRE_DISPLAY.
    if (harness::display_available()) session = std::make_unique<harness::guiSession>();
  }
  FXApp* app() const { return session->app(); }
  FXRegistry& reg() const { return session->app()->reg(); }
};

TEST_F(adjustFixture, BellFollowsTheBeepSetting) {
  REQUIRE_DISPLAY();
  EXPECT_TRUE(app_beep(app()));  // no key: rings
  // The setting is read on each call, so a change takes effect without a restart.
  reg().writeIntEntry("SETTINGS", "beep", 0);
  EXPECT_FALSE(app_beep(app()));
  reg().writeIntEntry("SETTINGS", "beep", 1);
  EXPECT_TRUE(app_beep(app()));
}

TEST_F(adjustFixture, AppearanceSettersStoreTheirValues) {
  REQUIRE_DISPLAY();
  app_set_back_color(app(), FXRGB(1, 2, 3));
  app_set_base_color(app(), FXRGB(4, 5, 6));
  // The setters take the value and its key together: the same number is found in the registry
  // below, under the name of the appearance item.
  app_set_appearance(app(), APPEARANCE_TYPINGSPEED, 777);
  app_set_appearance(app(), APPEARANCE_WHEELLINES, 7);
  EXPECT_EQ(app()->getBackColor(), FXRGB(1, 2, 3));
  EXPECT_EQ(reg().readColorEntry("SETTINGS", "backcolor", 0), FXRGB(1, 2, 3));
  EXPECT_EQ(reg().readColorEntry("SETTINGS", "basecolor", 0), FXRGB(4, 5, 6));
  EXPECT_EQ(reg().readUnsignedEntry("SETTINGS", "typingspeed", 0), 777u);
  EXPECT_EQ(reg().readIntEntry("SETTINGS", "wheellines", 0), 7);
  EXPECT_STREQ(appearance_key_name(APPEARANCE_SELMENUBACKCOLOR), "selmenubackcolor");

  // Read back at start-up from the store alone.
  reg().writeColorEntry("SETTINGS", "selbackcolor", FXRGB(9, 8, 7));
  // Written straight to the store and not through the setters, so the application can learn these
  // values only from apply_appearance_settings.
  reg().writeUnsignedEntry("SETTINGS", "tiptime", 1234);
  reg().writeStringEntry("SETTINGS", "normalfont", "helvetica,100");
  apply_appearance_settings(app());
  EXPECT_EQ(app()->getSelbackColor(), FXRGB(9, 8, 7));
  EXPECT_EQ(app()->getTooltipTime(), 1234u);
  // Only the family name is looked for, since the toolkit may write the font description with more
  // fields than were stored.
  EXPECT_TRUE(app()->getNormalFont()->getFont().find("helvetica") >= 0);
}

TEST_F(adjustFixture, DefaultNormalFontWithoutAStoredOne) {
  REQUIRE_DISPLAY();
  apply_appearance_settings(app());
  EXPECT_STREQ(app()->getNormalFont()->getFont().text(), kDefaultNormalFont);
}

TEST_F(adjustFixture, HotKeysFollowVisualConfirmationAtEachKey) {
  REQUIRE_DISPLAY();
  messageLog log;
  // Commands from the button go to log with id 42, so log.got counts how often it fired. The
  // marker in the label is expanded by the button itself, with no call to apply_help_markers.
  tlButton* b = new tlButton(session->window(), "&Go\ttip\t@", nullptr, &log, 42);
  EXPECT_STREQ(b->getHelpText().text(), "tip.");
  session->show();

  // Default on: press looks pressed, release fires.
  harness::send_hotkey(b, SEL_KEYPRESS, 'g');
  // The press only changes the look; the command is sent by the release.
  EXPECT_EQ(b->getState(), (FXuint)STATE_DOWN);
  harness::send_hotkey(b, SEL_KEYRELEASE, 'g');
  ASSERT_EQ(log.got.size(), 1u);
  EXPECT_EQ(log.got[0].type, (FXSelector)SEL_COMMAND);
  EXPECT_EQ(log.got[0].id, 42u);

  // Off (written while running): the press does nothing, the release fires at once.
  reg().writeIntEntry("SETTINGS", "visual_confirmation", 0);
  // The key is read again at each press, so the button built earlier follows the new setting and
  // stays up.
  harness::send_hotkey(b, SEL_KEYPRESS, 'g');
  EXPECT_EQ(b->getState(), (FXuint)STATE_UP);
  harness::send_hotkey(b, SEL_KEYRELEASE, 'g');
  ASSERT_EQ(log.got.size(), 2u);
  // The command of a hot key carries 1 as its data.
  EXPECT_EQ(log.got[1].data, 1);

  b->disable();
  // A disabled button ignores both halves of the key, so the count stays at two.
  harness::send_hotkey(b, SEL_KEYPRESS, 'g');
  harness::send_hotkey(b, SEL_KEYRELEASE, 'g');
  EXPECT_EQ(log.got.size(), 2u);
}

TEST_F(adjustFixture, HelpMarkersOnAWholeWindow) {
  REQUIRE_DISPLAY();
  FXLabel* label = new FXLabel(session->window(), "L\tLabel tip\t@");
  FXCheckButton* check = new FXCheckButton(session->window(), "C\tCheck tip.\t@");
  // One call on the window reaches the plain toolkit widgets inside it. The second tip already
  // ends in a full stop and gets no other.
  apply_help_markers(session->window());
  EXPECT_STREQ(label->getHelpText().text(), "Label tip.");
  EXPECT_STREQ(check->getHelpText().text(), "Check tip.");
}

TEST_F(adjustFixture, ButtonRowsFollowButtonsOrder) {
  REQUIRE_DISPLAY();
  FXHorizontalFrame* row = new FXHorizontalFrame(session->window());
  FXButton* a = new FXButton(row, "a");
  FXButton* b = new FXButton(row, "b");
  FXButton* c = new FXButton(row, "c");
  // Without the key the row keeps the order in which its buttons were made.
  order_button_row(row);
  EXPECT_EQ(row->getFirst(), a);
  reg().writeIntEntry("SETTINGS", "buttonsorder", 1);
  // The children themselves are relinked: a, b, c becomes c, b, a, which the next three checks
  // follow link by link.
  order_button_row(row);
  EXPECT_EQ(row->getFirst(), c);
  EXPECT_EQ(c->getNext(), b);
  EXPECT_EQ(b->getNext(), a);
}

TEST_F(adjustFixture, ReverseBitRow) {
  REQUIRE_DISPLAY();
  reg().writeIntEntry("SETTINGS", "buttonsorder", 1);
  // The row takes its direction from the options passed when it is built, so the setting has to be
  // written before this line.
  tlRow* row = new tlRow(session->window(), LAYOUT_FILL_X | buttons_row_options(app()));
  FXButton* cancel = new FXButton(row, "Cancel", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_RIGHT);
  FXButton* ok = new FXButton(row, "OK", nullptr, nullptr, 0, BUTTON_NORMAL | LAYOUT_RIGHT);
  session->show();
  // Unreversed, the first right-aligned child (Cancel) would stand rightmost.
  EXPECT_LT(cancel->getX(), ok->getX());
}

// Accept's and Cancel's x positions in a selector dialog built now.
template <class Dialog, class Selector>
std::pair<int, int> accept_cancel_x(FXWindow* owner) {
  Dialog dialog(owner, "selector");
  // The buttons are put in order before the dialog is created and laid out, so the positions read
  // later already reflect the setting.
  order_selector_buttons(&dialog);
  dialog.create();
  dialog.show(PLACEMENT_SCREEN);
  // Positions are valid only after the layout has run, which needs the events of the shown window
  // to be handled.
  harness::pump(50);
  // Picks the name of the picture to compare with, as each order has its own.
  const bool reversed = buttons_order(owner->getApp()) != 0;
  EXPECT_TRUE(harness::check_window(&dialog, std::string(dialog.getClassName()) + (reversed ? "-reversed" : "")));
  auto found = harness::find_all(&dialog, FXMETACLASS(Selector));
  EXPECT_EQ(found.size(), 1u);
  // The function returns a value, so an ASSERT cannot be used to leave it. Equal positions fail
  // both of the caller's strict comparisons, so a missing selector cannot pass for either order.
  if (found.size() != 1) return {0, 0};
  Selector* selector = static_cast<Selector*>(found[0]);
  return {selector->acceptButton()->getX(), selector->cancelButton()->getX()};
}

// Builds a new dialog for each setting and compares only which button is further left, so the
// check does not depend on fonts or widths.
template <class Dialog, class Selector>
void expect_selector_order(FXApp* app, FXWindow* owner) {
  app->reg().writeIntEntry("SETTINGS", "buttonsorder", 0);
  auto plain = accept_cancel_x<Dialog, Selector>(owner);
  EXPECT_GT(plain.first, plain.second) << "Cancel, then Accept";
  app->reg().writeIntEntry("SETTINGS", "buttonsorder", 1);
  auto reversed = accept_cancel_x<Dialog, Selector>(owner);
  EXPECT_LT(reversed.first, reversed.second) << "Accept left of Cancel";
}

TEST_F(adjustFixture, SelectorAcceptCancelOrder) {
  REQUIRE_DISPLAY();
  session->show();
  expect_selector_order<FXColorDialog, FXColorSelector>(app(), session->window());
  expect_selector_order<FXFontDialog, FXFontSelector>(app(), session->window());
  expect_selector_order<FXDirDialog, FXDirSelector>(app(), session->window());
}

TEST_F(adjustFixture, QuestionBoxDefaultsToNo) {
  REQUIRE_DISPLAY();
  session->show();
  harness::modalResponder responder;
  // Each flag starts at the opposite of what is expected, so the test fails if the step below
  // never runs.
  bool noIsDefault = false, noHasFocus = false, yesIsDefault = true;
  responder.act(
      [&](FXTopWindow* w) {
        FXButton* yes = harness::find_button(w, "Yes");
        FXButton* no = harness::find_button(w, "No");
        ASSERT_TRUE(yes && no);
        noIsDefault = no->isDefault();
        yesIsDefault = yes->isDefault();
        noHasFocus = harness::focused_widget(w) == no;
        EXPECT_TRUE(harness::check_window(w, "question_default_no"));
        // Return goes to the default button.
        harness::send_key(w, SEL_KEYPRESS, KEY_Return);
        harness::send_key(w, SEL_KEYRELEASE, KEY_Return);
      },
      "return");
  EXPECT_EQ(question_default_no(session->window(), "Delete", "Delete this item?"), (FXuint)MBOX_CLICKED_NO);
  EXPECT_TRUE(noIsDefault);
  EXPECT_FALSE(yesIsDefault);
  EXPECT_TRUE(noHasFocus);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Delete");
  EXPECT_EQ(responder.text(0), "Delete this item?");

  responder.press("Yes");
  EXPECT_EQ(question_default_no(session->window(), "Delete", "Sure?"), (FXuint)MBOX_CLICKED_YES);
  // Ends the box with 0, the result of neither button, which must count as No so that closing the
  // box never confirms a deletion.
  responder.answer(0);  // closed another way
  EXPECT_EQ(question_default_no(session->window(), "Delete", "Sure?"), (FXuint)MBOX_CLICKED_NO);
}

}  // namespace
