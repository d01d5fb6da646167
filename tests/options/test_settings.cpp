// The options dialog over the real main window: the checks on closing, in
// their order and with their messages; the commit writing the edited keys to
// the settings file; the Keyboard page (capture, moving a key from the slot
// that held it, unbinding, the clipboard keys refused in both letter cases);
// the grade weights and paddings with their clamps; the status-bar order;
// the check boxes whose value the main window flips; the media limits;
// quotes.txt; a settings file with indexes out of range; and a look at every
// page in English and Polish.
#include <gtest/gtest.h>

#include <fxkeys.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/adjust.h"
#include "app/key_shortcuts.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "options/settings.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

// A shortcut is one number with the modifier state in the upper 16 bits and the key code in the
// lower 16, so Ctrl+G is kCtrl | 'G'.
constexpr FXuint kCtrl = CONTROLMASK << 16;

// Holds one main window session and one settings dialog built on its window. The dialog is
// declared last and so is destroyed first, which matters because it still works with the window
// while it commits.
struct settingsTest : ::testing::Test {
  std::unique_ptr<mainWindowSession> session;
  std::unique_ptr<settings> dialog;

  // The text is the content of the settings file the session starts from. It has to be in place
  // before the dialog is built, since the controls take their first values from what was loaded.
  void open(const std::string& text = "") {
    session = std::make_unique<mainWindowSession>(text);
    dialog = std::make_unique<settings>(session->window());
    dialog->create();
    dialog->show(PLACEMENT_OWNER);
    harness::pump(50);
  }
  // Destroys the dialog, which commits and saves; the settings file then.
  std::string commit() {
    // The dialog pointer is null from here on, so a test may look at the session and the
    // application afterwards but not at the dialog's controls.
    dialog.reset();
    return session->settingsText();
  }
  // Also runs after commit(), where the first reset finds a null pointer and does nothing. The
  // dialog has to go before the session, as its destructor saves through it.
  void TearDown() override {
    dialog.reset();
    session.reset();
  }
};

// Line breaks are put around both strings so that only a whole line matches, the first and last
// included. Thus "soft_limit=50" is not found in "soft_limit=500".
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// Lets the events run, then the toolkit's update pass, in which the controls
// show their values: the event loop runs it only when idle, which a loaded
// machine may not reach within a short pump.
void settle() {
  // The order matters: pending events may change values, the refresh then copies them to the
  // controls, and the last pump handles what the refresh caused.
  harness::pump(20);
  application->forceRefresh();
  harness::pump(10);
}

// A choice made from a list box, as the list's popup reports it.
void choose(FXListBox* list, int index) {
  // A list the user could not press must not be driven by the test either. A failed ASSERT leaves
  // only this helper, so the calling test goes on.
  ASSERT_EQ(harness::press_refusal(list), "") << "list box";
  // Setting the item does not notify the target, so the command is sent by hand, with the index
  // carried in the pointer argument.
  list->setCurrentItem(index);
  list->getTarget()->handle(list, FXSEL(SEL_COMMAND, list->getSelector()),
                            reinterpret_cast<void*>(static_cast<FXival>(index)));
  settle();
}

// Text typed into a field and confirmed with Enter.
void enter(FXTextField* field, const char* text) {
  // Setting the text sends no command; the Enter key press is what makes the field report its new
  // value.
  field->setText(text);
  harness::send_key(field, SEL_KEYPRESS, KEY_Return);
  harness::send_key(field, SEL_KEYRELEASE, KEY_Return);
  settle();
}

// A slider dragged to the value and released.
void release_at(FXSlider* slider, int value) {
  // Setting the slider alone would notify nobody. The command carries the requested value, and a
  // handler that limits it has to write the corrected one back to the slider.
  slider->setValue(value);
  slider->getTarget()->handle(slider, FXSEL(SEL_COMMAND, slider->getSelector()),
                              reinterpret_cast<void*>(static_cast<FXival>(value)));
  settle();
}

// Returns the first check box with this caption, or null if there is none. The captions depend on
// the language, so the callers pass English ones under an English interface.
FXCheckButton* find_check(FXWindow* root, const std::string& caption) {
  for (FXWindow* w : harness::find_all(root, FXMETACLASS(FXCheckButton)))
    if (harness::plain_label(static_cast<FXCheckButton*>(w)->getText()) == caption)
      return static_cast<FXCheckButton*>(w);
  return nullptr;
}

// Relies on the page windows being children in the same order as the PAGE_ constants.
FXWindow* page_of(settings& dialog, int page) { return dialog.pages()->childAtIndex(page); }

// Presses the key in a shortcut field, as typed while it has the focus.
void press_key(FXTextField* field, FXuint code, FXuint state = 0) {
  // The state is the set of modifiers already held when the key goes down, so Ctrl+G is the key
  // 'g' with CONTROLMASK and needs no separate Control press.
  harness::send_key(field, SEL_KEYPRESS, code, state);
  harness::send_key(field, SEL_KEYRELEASE, code, state);
}

// ---------------------------------------------------------------------------
// Closing

TEST_F(settingsTest, ClosingChecksBackupPathSoftLimitAndNewDayInThatOrder) {
  REQUIRE_DISPLAY();
  open();
  // A path that ends in elements.bin instead of a directory, for the first check to refuse.
  const std::string file = session->databaseDir() + "elements.bin";
  // All three fields are wrong at the same time. The order of the checks shows only because each
  // message hides the ones after it until its own field is mended.
  dialog->backupPathField()->setText(file.c_str());
  dialog->softLimitTextField()->setText("19");
  dialog->newDayTextField()->setText("24:00");
  // A page is chosen explicitly so that the later check can tell whether a refusal switched to
  // another one.
  dialog->showPage(settings::PAGE_GRADES);
  harness::modalResponder responder;
  // One refusal: the message it must show, the field that must receive the focus, and a correction
  // that touches only that field, leaving the later faults in place.
  struct step {
    const char* title;
    const char* text;
    FXTextField* field;
    std::function<void()> mend;
  } steps[] = {
      {"Backup Path",
       "If you want to use auto-backups, please set up a correct directory for the backups.\nThe directory has to "
       "exist, and you have to have write access to it.",
       dialog->backupPathField(), [&] { dialog->backupPathField()->setText(session->databaseDir().c_str()); }},
      {"Minimum Limit", "Minimum soft-limit is 20 elements per day (or 0 for no limit).", dialog->softLimitTextField(),
       [&] { dialog->softLimitTextField()->setText("20"); }},
      {"New Day Format", "New day should be in h:mm format (e.g. 3:30).", dialog->newDayTextField(),
       [&] { dialog->newDayTextField()->setText("03:30"); }},
  };
  for (size_t i = 0; i < 3; ++i) {
    // The answer is queued before the click because the message box is modal and waits for it
    // while the click is still being handled.
    responder.press("OK");
    ASSERT_TRUE(harness::click(dialog->closeButton()));
    // One click gives exactly one message, even while further fields are still wrong.
    ASSERT_EQ(responder.seen().size(), i + 1);
    EXPECT_EQ(responder.seen()[i].title, steps[i].title);
    EXPECT_NE(responder.text(i).find(steps[i].text), std::string::npos) << responder.text(i);
    EXPECT_TRUE(dialog->shown());
    // The field takes the focus; the page stays.
    EXPECT_EQ(harness::focused_widget(dialog.get()), steps[i].field);
    EXPECT_EQ(dialog->currentPage(), settings::PAGE_GRADES);
    steps[i].mend();
  }
  // With the third field mended nothing is left to refuse: the dialog closes and the message count
  // stays at three.
  ASSERT_TRUE(harness::click(dialog->closeButton()));
  EXPECT_FALSE(dialog->shown());
  EXPECT_EQ(responder.seen().size(), 3u);
}

// The limits are taken at their edges: 0 and an empty field mean no limit, 20 is the lowest number
// accepted and 19 is refused. For the new day, the hour may have one or two digits and must stay
// below 24, the minutes need two digits, and a leading space is refused.
TEST_F(settingsTest, SoftLimitsAndNewDaysThatClose) {
  REQUIRE_DISPLAY();
  open();
  harness::modalResponder responder;
  struct {
    const char* limit;
    const char* day;
    bool closes;
  } cases[] = {{"0", "3:30", true},  {"", "23:59", true},  {"20", "03:30", true}, {"19", "3:30", false},
               {"0", "3:3", false},  {"0", "30:00", false}, {"0", "29:59", false}, {"0", " 3:30", false}};
  for (const auto& c : cases) {
    // A case that was accepted has hidden the dialog, so it is shown again before the next one.
    dialog->show(PLACEMENT_OWNER);
    settle();
    dialog->softLimitTextField()->setText(c.limit);
    dialog->newDayTextField()->setText(c.day);
    // An answer is queued only where a message is expected.
    if (!c.closes) responder.press("OK");
    ASSERT_TRUE(harness::click(dialog->closeButton()));
    EXPECT_EQ(dialog->shown(), !c.closes) << c.limit << " " << c.day;
  }
  // Nothing may be left in the queue: an unused OK would mean that a refusal came without its
  // message.
  EXPECT_EQ(responder.pending(), 0u);
}

// ---------------------------------------------------------------------------
// Commit

TEST_F(settingsTest, CommitWritesTheEditedKeysAndQueuesOneRescheduling) {
  REQUIRE_DISPLAY();
  open();
  FXApp* app = session->app();
  // Drops a rescheduling that opening may have queued, so that the one found at the end can only
  // come from the commit.
  app->removeChore(session->window(), qv_window::ID_RESCHEDULE);
  const std::string backups = harness::make_temp_dir("backups") + "/";
  dialog->softLimitTextField()->setText("50");
  dialog->newDayTextField()->setText("4:15");
  // Each of the next fields is stored in a corrected form: an empty cloze text becomes "?", "pics"
  // gains a closing slash, the backslash in "/media\snd" turns into a slash, and an empty interval
  // becomes 0.
  dialog->clozeTextField()->setText("");
  dialog->backupPathField()->setText(backups.c_str());
  dialog->imagesDirField()->setText("pics");
  dialog->soundsDirField()->setText("/media\\snd");
  dialog->difIntervalField()->setText("");
  dialog->difRepetitionsField()->setText("7");
  // The list position is not the stored number: entry 2 is written as netmode=1.
  dialog->netModeList()->setCurrentItem(2);
  // The four choices are saved as the digits of a single value, first list first, which gives
  // status_bar_order=5432.
  const int order[4] = {5, 4, 3, 2};
  for (int k = 0; k < 4; ++k) dialog->briefStatsList(k)->setCurrentItem(order[k]);
  // Kept only to compare addresses. Once the counters are rebuilt the old label is gone, so the
  // pointer must not be followed after the commit.
  FXLabel* counterBefore = session->window()->counterLabels[0];
  ASSERT_TRUE(harness::click(dialog->closeButton()));
  const std::string text = commit();

  // The values are looked up as whole lines, so a longer number or path that merely begins the
  // same way does not pass.
  for (const char* line : {"soft_limit=50", "new_day_hour=4", "new_day_minute=15", "clozestring=?", "netmode=1",
                           "imgs_from_internet_path=pics/", "snds_from_internet_path=/media/snd/",
                           "status_bar_order=5432", "dif_interval=0", "dif_repetitions=7"})
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  EXPECT_TRUE(has_line(text, "backup_path=" + backups)) << text;
  EXPECT_EQ(application->clozestring, "?");
  EXPECT_EQ(application->new_day_hour, 4);
  EXPECT_TRUE(app->hasChore(session->window(), qv_window::ID_RESCHEDULE));
  // The counters were rebuilt in the new order.
  EXPECT_NE(session->window()->counterLabels[0], counterBefore);
}

// The counterpart of the test above: rescheduling is queued neither for a limit left at 50 nor for
// one changed from 50 to 0, and the counters are rebuilt only if their order really differs.
TEST_F(settingsTest, UnchangedOrLoweredSoftLimitQueuesNothingAndCountersStay) {
  REQUIRE_DISPLAY();
  open("[SETTINGS]\nsoft_limit=50\n");
  FXApp* app = session->app();
  app->removeChore(session->window(), qv_window::ID_RESCHEDULE);
  // The brief stats set back to what they were.
  dialog->briefStatsList(0)->setCurrentItem(3);
  // The list is moved to 3 and back to 1, so what counts is the final value against the stored
  // one, not whether the control was touched.
  dialog->briefStatsList(0)->setCurrentItem(1);
  FXLabel* counterBefore = session->window()->counterLabels[0];
  ASSERT_TRUE(harness::click(dialog->closeButton()));
  commit();
  EXPECT_FALSE(app->hasChore(session->window(), qv_window::ID_RESCHEDULE));
  // The same address means that the label was not replaced.
  EXPECT_EQ(session->window()->counterLabels[0], counterBefore);

  // The session outlives the first dialog, so a second one can be built on the same window with
  // the values just saved.
  dialog = std::make_unique<settings>(session->window());
  dialog->create();
  dialog->softLimitTextField()->setText("0");
  // This dialog was never shown or closed by its button; destroying it is enough to commit.
  const std::string text = commit();
  EXPECT_FALSE(app->hasChore(session->window(), qv_window::ID_RESCHEDULE));
  EXPECT_EQ(application->soft_limit, 0);
  // A limit of 0 is expressed by the absence of the key, not by a line with a zero.
  EXPECT_EQ(text.find("soft_limit="), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Keyboard page

struct keyboardTest : settingsTest {
  void SetUp() override {
    // Without a display the dialog stays null, so REQUIRE_DISPLAY has to come first in each test,
    // before anything reaches for it.
    if (!harness::display_available()) return;
    open();
    dialog->showPage(settings::PAGE_KEYBOARD);
    dialog->keyboardTabs()->setCurrent(2);  // Functions
    settle();
  }
  // The table belongs to the application, so the tests see what the main window uses and not a
  // copy held by the dialog.
  shortcut_table* table() { return application->keyshortcuts; }
  // Focuses the slot's field, presses the keys, and moves the focus on.
  void bind(int slot, const std::vector<std::pair<FXuint, FXuint>>& keys) {
    // The keys only change what the field shows; the slot takes the result when the focus leaves.
    // The pump after setFocus lets the field see the focus before the first key arrives.
    FXTextField* field = dialog->keyField(slot);
    field->setFocus();
    settle();
    for (const auto& k : keys) press_key(field, k.first, k.second);
    leave(slot);
  }
  // The focus has to move to a different field, or nothing would be left: from slot 42 it goes to
  // 43, from any other slot to 42.
  void leave(int slot) {
    dialog->keyField(slot == 42 ? 43 : 42)->setFocus();
    settle();
  }
};

// A key may belong to one slot only. Giving Ctrl+G to slot 41 must therefore clear slot 31, and
// the lookup, both menu texts and the other slot's field have to agree with the table.
TEST_F(keyboardTest, AKeyMovesFromTheSlotThatHeldIt) {
  REQUIRE_DISPLAY();
  qv_window* win = session->window();
  const FXuint ctrlG = kCtrl | 'G';
  ASSERT_EQ(table()->slots[31], ctrlG);  // knowledge manager
  EXPECT_STREQ(win->knowledgeManagerEntry->getAccelText().text(), "Ctrl+G");
  FXTextField* field = dialog->keyField(41);  // general statistics
  field->setFocus();
  settle();
  // The letter arrives in lower case and is stored in upper case, hence the comparison with 'G'.
  press_key(field, 'g', CONTROLMASK);
  // The field shows the new key already, before the slot is changed by leaving the field.
  EXPECT_STREQ(field->getText().text(), "Ctrl+G");
  leave(41);
  EXPECT_EQ(table()->slots[41], ctrlG);
  // Zero stands for a slot without a key.
  EXPECT_EQ(table()->slots[31], 0u);
  EXPECT_EQ(key_shortcut_slot(table(), ctrlG), 41);
  EXPECT_STREQ(win->generalStatsEntry->getAccelText().text(), "Ctrl+G");
  EXPECT_STREQ(win->knowledgeManagerEntry->getAccelText().text(), "");
  EXPECT_STREQ(dialog->keyField(31)->getText().text(), "");

  // Rebinding a slot to its own key leaves everything as it was.
  bind(41, {{'g', CONTROLMASK}});
  EXPECT_EQ(table()->slots[41], ctrlG);
  EXPECT_STREQ(win->generalStatsEntry->getAccelText().text(), "Ctrl+G");

  // The commit stores the table.
  const std::string text = commit();
  // The expected text is made from the live table after the commit, which works because the
  // session, and with it the application, still exists.
  EXPECT_NE(text.find("keyshortcuts=" + std::string(save_key_shortcuts(table()).text())), std::string::npos) << text;
}

// The refusal comes on leaving the field, not on the key press: the field first shows the
// combination, then returns to Ctrl+S while the slot keeps its value. Each round thus starts from
// the same state as the one before.
TEST_F(keyboardTest, ClipboardKeysAreRefusedInEitherLetterCase) {
  REQUIRE_DISPLAY();
  const FXuint before = table()->slots[41];
  for (FXuint letter : {'c', 'C', 'v', 'X', 'a'}) {
    FXTextField* field = dialog->keyField(41);
    field->setFocus();
    settle();
    press_key(field, letter, CONTROLMASK);
    // The shown text uses the upper-case letter whichever case was pressed, so both 'c' and 'C'
    // must give "Ctrl+C".
    const char expected[] = {'C', 't', 'r', 'l', '+', static_cast<char>(toupper(static_cast<int>(letter))), 0};
    EXPECT_STREQ(field->getText().text(), expected);
    leave(41);
    EXPECT_EQ(table()->slots[41], before) << static_cast<char>(letter);
    // Slot 41 keeping its key is not enough; Ctrl+C must not have reached another slot either.
    EXPECT_EQ(key_shortcut_slot(table(), kCtrl | 'C'), -1);
    EXPECT_STREQ(field->getText().text(), "Ctrl+S");
  }
  EXPECT_STREQ(session->window()->generalStatsEntry->getAccelText().text(), "Ctrl+S");
}

TEST_F(keyboardTest, ModifiersAloneAndEscapesUnbind) {
  REQUIRE_DISPLAY();
  qv_window* win = session->window();
  // Shift pressed while Control is held shows only the prefix; leaving the
  // field unbinds the slot, menu text included.
  FXTextField* field = dialog->keyField(41);
  field->setFocus();
  settle();
  // The state of a modifier's own press does not include that modifier yet, so Control comes with
  // 0 and the Shift press after it with CONTROLMASK.
  press_key(field, KEY_Control_L, 0);
  press_key(field, KEY_Shift_L, CONTROLMASK);
  EXPECT_STREQ(field->getText().text(), "Ctrl+");
  leave(41);
  EXPECT_EQ(table()->slots[41], 0u);
  EXPECT_EQ(key_shortcut_slot(table(), kCtrl | 'S'), -1);
  EXPECT_STREQ(win->generalStatsEntry->getAccelText().text(), "");

  // Escape twice empties a field that showed another key and unbinds it.
  ASSERT_EQ(table()->slots[43], kCtrl | 'H');  // schedule
  // The first Escape is taken as a key and replaces Ctrl+H in the field; the second, pressed on a
  // field that now shows "Esc", empties it.
  bind(43, {{KEY_Escape, 0}, {KEY_Escape, 0}});
  EXPECT_EQ(table()->slots[43], 0u);
  // A field that shows "Esc" needs three presses.
  ASSERT_EQ(table()->slots[16], static_cast<FXuint>(KEY_Escape));
  // A single press on the field that shows "Esc" must not lose the binding once the focus has
  // moved on.
  bind(16, {{KEY_Escape, 0}});
  EXPECT_EQ(table()->slots[16], static_cast<FXuint>(KEY_Escape));
  settle();
  EXPECT_STREQ(dialog->keyField(16)->getText().text(), "Esc");
  bind(16, {{KEY_Escape, 0}, {KEY_Escape, 0}, {KEY_Escape, 0}});
  EXPECT_EQ(table()->slots[16], 0u);
  // Backspace behaves the same way.
  bind(43, {{KEY_BackSpace, 0}});
  EXPECT_EQ(table()->slots[43], static_cast<FXuint>(KEY_BackSpace));
  EXPECT_EQ(table()->slots[14], 0u);  // Hint gave it up
}

// The labels are made while the dialog is being built, so the old dialog is destroyed, the mode is
// changed, and a new dialog is made to pick it up.
TEST_F(keyboardTest, GradesTabFollowsTheGradeLabels) {
  REQUIRE_DISPLAY();
  dialog.reset();
  application->grades_buttons_mode = 2;
  dialog = std::make_unique<settings>(session->window());
  dialog->create();
  std::vector<std::string> labels;
  // The captions are siblings of the key fields under one parent. Walking them in order and
  // keeping only the labels gives the captions from grade 0 to grade 5.
  for (FXWindow* w = dialog->keyField(0)->getParent()->getFirst(); w; w = w->getNext())
    if (w->isMemberOf(FXMETACLASS(FXLabel)))
      labels.push_back(harness::plain_label(static_cast<FXLabel*>(w)->getText()));
  EXPECT_EQ(labels, (std::vector<std::string>{"F:", "E:", "D:", "C:", "B:", "A:"}));
}

// ---------------------------------------------------------------------------
// Grades page

TEST_F(settingsTest, GradeWeightsAndPaddingsAreClamped) {
  REQUIRE_DISPLAY();
  open();
  dialog->showPage(settings::PAGE_GRADES);
  settle();
  // The defaults give the test known weights to start from, since each limit below depends on the
  // neighbouring grades.
  ASSERT_TRUE(harness::click(harness::find_button(page_of(*dialog, settings::PAGE_GRADES), "Set To Defaults")));
  settle();
  const int defaults[kGradeCount] = {40, 60, 80, 90, 100, 125};
  for (int g = 0; g < kGradeCount; ++g) {
    EXPECT_EQ(dialog->weight(g), defaults[g]);
    EXPECT_EQ(dialog->weightSlider(g)->getValue(), defaults[g]);
  }
  // Grade 3 cannot come within three of grade 2.
  enter(dialog->weightField(3), "80");
  EXPECT_EQ(dialog->weight(3), 85);
  // Grades 2 and 3 lowered to 75 and 80, then grade 4 dragged down to 70:
  // it stops at its own floor of 85.
  enter(dialog->weightField(2), "75");
  // Grade 2 has to go down first. With it still at 80 the same entry was raised to 85 above; with
  // it at 75 the entry of 80 is exactly five higher and is kept.
  enter(dialog->weightField(3), "80");
  EXPECT_EQ(dialog->weight(2), 75);
  EXPECT_EQ(dialog->weight(3), 80);
  // The command asks for 70, so the dialog must correct the weight and also write 85 back to both
  // the slider and the text field.
  release_at(dialog->weightSlider(4), 70);
  EXPECT_EQ(dialog->weight(4), 85);
  EXPECT_EQ(dialog->weightSlider(4)->getValue(), 85);
  EXPECT_STREQ(dialog->weightField(4)->getText().text(), "85");
  int multipliers[kGradeCount];
  // The multipliers are read from outside the dialog to show that a weight takes effect at once,
  // without a commit.
  get_grade_multipliers(multipliers);
  EXPECT_EQ(multipliers[4], 85);
  // Grade 2 pushed up to grade 3 stays five below it.
  release_at(dialog->weightSlider(2), 80);
  // Grade 3 stands at 80, so the highest value left for grade 2 is 80 - 5 = 75, which is where it
  // already was.
  EXPECT_EQ(dialog->weight(2), 75);

  // Paddings are limited to the range 0 to 300 at both ends: 400 becomes 300 and -5 becomes 0.
  enter(dialog->paddingField(4), "400");
  EXPECT_EQ(application->gr4_pad, 300);
  enter(dialog->paddingField(0), "-5");
  EXPECT_EQ(application->gr0_pad, 0);
}

// ---------------------------------------------------------------------------
// Check boxes whose value the main window keeps

TEST_F(settingsTest, ToggleBoxesFlipTheirValueAndShowIt) {
  REQUIRE_DISPLAY();
  open();
  myApp* s = application;
  // Two of the values below, the visual confirmation and the beep, are read straight from the
  // settings store and count as on when their key is missing.
  FXSettings& store = session->app()->reg();
  // The value is a function, not a number, so that it is read anew before and after each click.
  // "Use categories" is the negation of its variable, which keeps non-zero meaning checked for all
  // rows.
  struct toggle {
    int page;
    const char* caption;
    std::function<long()> value;
  } toggles[] = {
      {settings::PAGE_MAIN, "Exec tags", [&] { return static_cast<long>(s->exectags); }},
      {settings::PAGE_MAIN, "Random pick from queue", [&] { return static_cast<long>(s->randomqueue); }},
      {settings::PAGE_MAIN, "Use categories", [&] { return static_cast<long>(!s->alwaysdefaultcat); }},
      {settings::PAGE_MAIN, "Mix reviews from different categories",
       [&] { return static_cast<long>(s->mixreviewsfromdifferentcategories); }},
      {settings::PAGE_MAIN, "Auto-focus on grade buttons", [&] { return static_cast<long>(s->grade_focus); }},
      {settings::PAGE_MAIN, "Check for a new version", [&] { return static_cast<long>(s->check_version); }},
      {settings::PAGE_MAIN, "Allow to use uploaded user cases",
       [&] { return static_cast<long>(s->allow_use_of_uploaded_ann_data); }},
      {settings::PAGE_MAIN, "Splash screen on start", [&] { return static_cast<long>(s->splash); }},
      {settings::PAGE_MAIN, "Visual confirmations of keyboard shortcuts",
       [&] { return static_cast<long>(store.readIntEntry("SETTINGS", "visual_confirmation", 1)); }},
      {settings::PAGE_MAIN, "Beep on errors",
       [&] { return static_cast<long>(store.readIntEntry("SETTINGS", "beep", 1)); }},
      {settings::PAGE_MULTIMEDIA, "During network operation, sync also multimedia files",
       [&] { return static_cast<long>(s->sync_multimedia_during_netsync); }},
      {settings::PAGE_QUOTES, "Show random inspirational quotes on start",
       [&] { return static_cast<long>(s->quotes); }},
  };
  for (const toggle& t : toggles) {
    dialog->showPage(t.page);
    settle();
    FXCheckButton* box = find_check(dialog.get(), t.caption);
    ASSERT_NE(box, nullptr) << t.caption;
    // Two clicks test both directions whatever the starting state was, and leave the value on or
    // off as it was found.
    for (int round = 0; round < 2; ++round) {
      const long before = t.value();
      ASSERT_TRUE(harness::click(box)) << t.caption;
      settle();
      const long after = t.value();
      // Values are compared as on or off, because the version check holds a number of seconds and
      // not 1.
      EXPECT_NE(after != 0, before != 0) << t.caption;
      EXPECT_EQ(box->getCheck() == TRUE, after != 0) << t.caption;
    }
  }
  // The version check is stored in seconds.
  FXCheckButton* version = find_check(dialog.get(), "Check for a new version");
  dialog->showPage(settings::PAGE_MAIN);
  ASSERT_TRUE(harness::click(version));
  // The box started off and the two rounds brought it back there, so this third click turns it on:
  // 10800 seconds, or three hours.
  EXPECT_EQ(s->check_version, 10800);
}

TEST_F(settingsTest, AutoHideAnswerPaneFollowsAutoscale) {
  REQUIRE_DISPLAY();
  // Both values start switched off, so the box is first seen disabled and the later click has
  // something to turn on.
  open("[SETTINGS]\nqaautoscaling=0\nautohide_answer_pane=false\n");
  FXCheckButton* autohide = find_check(dialog.get(), "Auto-hide answer pane");
  settle();
  EXPECT_FALSE(autohide->isEnabled());
  EXPECT_FALSE(application->autohide_answer_pane);
  // The main window's own toggle turns autoscaling on.
  application->qaautoscaling = 1;
  // The variable is changed behind the dialog's back; the update pass in settle() is what makes
  // the box notice and become enabled.
  settle();
  EXPECT_TRUE(autohide->isEnabled());
  ASSERT_TRUE(harness::click(autohide));
  EXPECT_TRUE(application->autohide_answer_pane);
}

// ---------------------------------------------------------------------------
// Lists that act at once

TEST_F(settingsTest, StatusBarListsActOnTheMainWindow) {
  REQUIRE_DISPLAY();
  open();
  dialog->showPage(settings::PAGE_STATUS_BAR);
  settle();
  // The positions and the stored mode run in opposite directions: entry 0 gives mode 1 and entry 1
  // gives mode 0.
  choose(dialog->statusPositionList(), 0);
  EXPECT_EQ(application->status_bar_mode, 1);
  choose(dialog->statusPositionList(), 1);
  EXPECT_EQ(application->status_bar_mode, 0);
  choose(dialog->categoryPositionList(), 3);  // Hidden
  settle();
  EXPECT_FALSE(dialog->categoryDisplayList()->isEnabled());
  choose(dialog->categoryPositionList(), 0);
  settle();
  EXPECT_TRUE(dialog->categoryDisplayList()->isEnabled());
  harness::modalResponder responder;
  // Choosing this verbosity opens a modal message, so its answer has to be waiting before the
  // choice is made.
  responder.press("OK");
  choose(dialog->verbosityList(), 0);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Intervals");
  EXPECT_EQ(application->status_bar_verbosity, 0);

  dialog->showPage(settings::PAGE_TITLE);
  FXTextField* title = dialog->titleTextField();
  title->setText("");
  // Inserting through the field's own command behaves like typing, and the title must follow
  // without Enter. The field was emptied first so that the inserted text is the whole title.
  title->handle(title, FXSEL(SEL_COMMAND, FXTextField::ID_INSERT_STRING), const_cast<char*>("DB %v"));
  EXPECT_EQ(application->title, "DB %v");
  // The expected title is expanded by the main window itself, so the test does not depend on what
  // %v stands for in this session.
  EXPECT_EQ(dialog->titleSimulationLabel()->getText(), session->window()->expandTitle("DB %v"));
  EXPECT_EQ(session->window()->getTitle(), session->window()->expandTitle("DB %v"));
}

// The list entry is an index, not the stored count. The entries used here give 1 for 0, 8 for 3
// and 32 for 5, that is 1 << index, while entry 6 is the exception stored as -1.
TEST_F(settingsTest, SaveFrequencyListsSetTheirValuesAtOnce) {
  REQUIRE_DISPLAY();
  open();
  dialog->showPage(settings::PAGE_SAVING_DB);
  settle();
  choose(dialog->saveFrequencyList(0), 0);  // items on mains: none may be lost
  choose(dialog->saveFrequencyList(1), 6);  // reviews on mains: only on exit
  choose(dialog->saveFrequencyList(2), 5);
  choose(dialog->saveFrequencyList(3), 3);
  EXPECT_EQ(application->save_items_ac, 1);
  EXPECT_EQ(application->save_reviews_ac, -1);
  EXPECT_EQ(application->save_items_bat, 32);
  EXPECT_EQ(application->save_reviews_bat, 8);
}

TEST_F(settingsTest, MediaLimitsNeedShrinkingFromOneMebibyte) {
  REQUIRE_DISPLAY();
  open();
  dialog->showPage(settings::PAGE_MULTIMEDIA);
  settle();
  FXSettings& store = session->app()->reg();
  // Reads the store on each call, with 400 as the value of a missing key, so the checks see what
  // was stored and not what the list shows.
  auto limit = [&] { return store.readIntEntry("Network", "media_filesize_limit_kib", 400); };
  harness::modalResponder responder;
  responder.press("OK");
  choose(dialog->sizeLimitList(), 4);  // 1MiB with shrinking off
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Too Big");
  EXPECT_EQ(limit(), 400);
  // The refused choice is still selected in the list until the update pass sets it back from the
  // stored limit.
  settle();
  EXPECT_EQ(dialog->sizeLimitList()->getCurrentItem(), 2);  // back to the stored one

  // Shrinking is switched on first; only then is a limit of 1 MiB or more accepted without a
  // message.
  choose(dialog->shrinkLimitList(), 2);  // 50KiB
  choose(dialog->sizeLimitList(), 5);    // 2MiB
  EXPECT_EQ(limit(), 2048);
  // Turning shrinking off would leave a limit of 2048 that is not allowed without it, so the limit
  // is lowered in the same step and the list follows to entry 3.
  choose(dialog->shrinkLimitList(), 0);  // off again: the limit falls to 600
  EXPECT_EQ(limit(), 600);
  settle();
  EXPECT_EQ(dialog->sizeLimitList()->getCurrentItem(), 3);

  // Without media sync both lists and the " ? " button are disabled.
  ASSERT_TRUE(harness::click(find_check(dialog.get(), "During network operation, sync also multimedia files")));
  settle();
  EXPECT_FALSE(dialog->sizeLimitList()->isEnabled());
  EXPECT_FALSE(dialog->shrinkLimitList()->isEnabled());
  EXPECT_FALSE(dialog->shrinkInfoButton()->isEnabled());
  // Disabling the lists does not alter the stored limit, so it is still there when media sync is
  // turned on again.
  EXPECT_EQ(limit(), 600);
}

TEST_F(settingsTest, MediaDirectoryInsideTheDatabaseIsStoredRelative) {
  REQUIRE_DISPLAY();
  open();
  dialog->showPage(settings::PAGE_MULTIMEDIA);
  settle();
  // One directory lies below the database and one outside it, which decides between a relative and
  // a whole path.
  const std::string inside = session->databaseDir() + "pictures";
  const std::string outside = harness::make_temp_dir("sounds");
  ASSERT_EQ(mkdir(inside.c_str(), 0700), 0);
  harness::modalResponder responder;
  // Queues what to do in the next chooser. The directory is captured by value because the action
  // runs later, after this lambda has returned and its argument may be gone.
  auto pick = [&](const std::string& dir) {
    responder.act(
        [dir](FXTopWindow* top) {
          FXDirDialog* chooser = dynamic_cast<FXDirDialog*>(top);
          ASSERT_NE(chooser, nullptr);
          chooser->setDirectory(dir.c_str());
          settle();
          EXPECT_TRUE(harness::click(harness::find_button(top, "OK")));
        },
        "choose " + dir);
  };
  // A double click in the field opens the chooser.
  pick(inside);
  // Two clicks in a row count as a double click; the chooser opens and is answered while the
  // second one is being handled.
  ASSERT_TRUE(harness::click(dialog->imagesDirField()));
  ASSERT_TRUE(harness::click(dialog->imagesDirField()));
  settle();
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Setting Directory for Saved Images");
  // The field holds only the part below the database directory, with a closing slash, and the
  // label in front shows the rest. For a directory outside, the label is empty and the field has
  // the whole path.
  EXPECT_STREQ(dialog->imagesDirField()->getText().text(), "pictures/");
  EXPECT_EQ(dialog->imagesPrefixLabel()->getText(), session->databaseDir().c_str());
  // The field menu's first entry does too; outside the database the path
  // stays whole.
  pick(outside);
  FXMenuCommand* setDirectory = dynamic_cast<FXMenuCommand*>(dialog->fieldMenu(dialog->soundsDirField())->getFirst());
  ASSERT_NE(setDirectory, nullptr);
  // The command is sent to the dialog directly with the menu entry as its sender, so the menu does
  // not have to be opened.
  dialog->handle(setDirectory, FXSEL(SEL_COMMAND, settings::ID_SOUNDS_DIR), nullptr);
  settle();
  EXPECT_EQ(dialog->soundsDirField()->getText(), (outside + "/").c_str());
  EXPECT_TRUE(dialog->soundsPrefixLabel()->getText().empty());
  // Choosing the link option disables the images directory and tells about
  // web links.
  responder.press("OK");
  choose(dialog->imagesHandlingList(), 1);
  settle();
  EXPECT_EQ(responder.seen().back().title, "Note About Web-links");
  EXPECT_FALSE(dialog->imagesDirField()->isEnabled());
  commit();
  // The path survives although its field was disabled when the dialog committed.
  EXPECT_EQ(application->imgs_from_internet_path, "pictures/");
  EXPECT_EQ(application->images_handling, 1);
}

TEST_F(settingsTest, RightClickOnAPathFieldOpensItsMenu) {
  REQUIRE_DISPLAY();
  open();
  // The responder ends the menu's modal loop, as a click elsewhere would.
  harness::modalResponder responder;
  // The second field has no chooser behind it, so its menu contains Paste alone.
  struct {
    FXTextField* field;
    size_t entries;  // Set Directory / Set Application, a separator, Paste
  } fields[] = {{dialog->backupPathField(), 3}, {dialog->clozeTextField(), 1}};
  for (const auto& f : fields) {
    FXPopup* menu = dialog->fieldMenu(f.field);
    ASSERT_NE(menu, nullptr);
    harness::send_mouse(f.field, SEL_RIGHTBUTTONPRESS, 5, 5);
    harness::send_mouse(f.field, SEL_RIGHTBUTTONRELEASE, 5, 5);
    EXPECT_TRUE(menu->shown());
    // Counts the windows inside the menu; the separator is a window too, which makes three for the
    // path field.
    EXPECT_EQ(harness::find_all(menu, FXMETACLASS(FXWindow)).size(), f.entries);
    menu->popdown();
  }
  // One modal loop was seen for each of the two menus, so both really opened as popups.
  EXPECT_EQ(responder.seen().size(), 2u);
}

TEST_F(settingsTest, InterfaceColourRecoloursTheDialogAndDefaultsRestoreIt) {
  REQUIRE_DISPLAY();
  open();
  const FXColor red = FXRGB(200, 40, 40);
  dialog->showPage(settings::PAGE_COLORS);
  settle();
  // Sent as the colour well sends it, with the colour itself in the pointer argument. It goes
  // through an unsigned type so that the high alpha bits are not extended as a sign.
  dialog->handle(dialog->colorWell(settings::WELL_INTERFACE), FXSEL(SEL_COMMAND, settings::ID_INTERFACE_COLOR),
                 reinterpret_cast<void*>(static_cast<FXuval>(red)));
  // The widgets checked are of different kinds and sit on different pages, so the colour must
  // reach those that are hidden at the moment as well.
  EXPECT_EQ(dialog->closeButton()->getBackColor(), red);
  EXPECT_EQ(dialog->colorWell(settings::WELL_GRADE3)->getBackColor(), red);
  EXPECT_EQ(dialog->pageButton(settings::PAGE_QUOTES)->getBackColor(), red);
  EXPECT_EQ(dialog->titleSimulationLabel()->getBackColor(), red);
  EXPECT_EQ(dialog->weightSlider(2)->getBackColor(), red);
  // Editable fields keep their own background.
  EXPECT_NE(dialog->softLimitTextField()->getBackColor(), red);

  ASSERT_TRUE(harness::click(harness::find_button(page_of(*dialog, settings::PAGE_COLORS), "Set To Defaults")));
  EXPECT_EQ(dialog->closeButton()->getBackColor(), FXRGB(0xd4, 0xd0, 0xc8));
  EXPECT_EQ(dialog->colorWell(settings::WELL_INTERFACE)->getRGBA(), FXRGB(0xd4, 0xd0, 0xc8));
  EXPECT_EQ(dialog->colorWell(settings::WELL_GRADE0)->getRGBA(), FXRGB(0xfe, 0xc3, 0x8b));
  EXPECT_EQ(dialog->colorWell(settings::WELL_BACKGROUND)->getRGBA(), FXRGB(0xff, 0xff, 0xff));
}

// ---------------------------------------------------------------------------
// Quotes

TEST_F(settingsTest, CustomQuotesCreateReadAndWriteQuotesTxt) {
  REQUIRE_DISPLAY();
  // Quotes have to be on, because the box for custom quotes is disabled otherwise.
  open("[SETTINGS]\nquotes=1\n");
  const std::string path = session->databaseDir() + "quotes.txt";
  dialog->showPage(settings::PAGE_QUOTES);
  settle();
  ASSERT_TRUE(harness::click(find_check(dialog.get(), "Custom quotes for currently opened learning database")));
  EXPECT_TRUE(application->custom_quotes);
  struct stat st;
  // Ticking the box creates the file at once, empty, without waiting for the commit.
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_TRUE(dialog->quotesEditor()->getText().empty());

  // Off shows the built-in list in a disabled editor; the file stays.
  ASSERT_TRUE(harness::click(find_check(dialog.get(), "Custom quotes for currently opened learning database")));
  settle();
  EXPECT_FALSE(dialog->quotesEditor()->isEnabled());
  EXPECT_EQ(dialog->quotesEditor()->getText().section('\n', 0), quote_text(0));
  ASSERT_EQ(stat(path.c_str(), &st), 0);

  // CR LF line ends show without the CR and go back with LF only.
  FILE* f = fopen(path.c_str(), "wb");
  // The file is replaced while the custom quotes are off, so the text seen after the next click
  // can only come from reading it again.
  fputs("first\r\nsecond\r\n", f);
  fclose(f);
  ASSERT_TRUE(harness::click(find_check(dialog.get(), "Custom quotes for currently opened learning database")));
  EXPECT_STREQ(dialog->quotesEditor()->getText().text(), "first\nsecond\n");
  commit();
  EXPECT_EQ(harness::read_file(path), "first\nsecond\n");
  // The commit also hands the edited text to the main window, not just to the file.
  ASSERT_NE(session->window()->quotesText, nullptr);
  EXPECT_STREQ(session->window()->quotesText->text(), "first\nsecond\n");
  // No temporary file may remain beside quotes.txt after the save.
  EXPECT_NE(access((session->databaseDir() + "quotes.tmp").c_str(), F_OK), 0);
}

TEST_F(settingsTest, QuotesOffKeepsCustomQuotesUncheckedAndWritesNothing) {
  REQUIRE_DISPLAY();
  open("[SETTINGS]\nquotes=0\ncustom_quotes=true\n");
  const std::string path = session->databaseDir() + "quotes.txt";
  settle();
  FXCheckButton* custom = find_check(dialog.get(), "Custom quotes for currently opened learning database");
  EXPECT_FALSE(custom->isEnabled());
  EXPECT_FALSE(custom->getCheck());
  // The text is changed in the disabled editor on purpose: had the commit written it, the word
  // would turn up in the file.
  dialog->quotesEditor()->setText("changed");
  commit();
  EXPECT_EQ(harness::read_file(path), "");
}

TEST_F(settingsTest, PolishDefaultQuotesFillNineLines) {
  REQUIRE_DISPLAY();
  // The language is set both in the global and in the settings file, and the check after opening
  // confirms that loading the file kept it.
  ui_language = kLanguagePolish;
  open("[SETTINGS]\nlanguage=2\n");
  ASSERT_EQ(ui_language, kLanguagePolish);
  // Eight line breaks make nine lines, as the last line has none after it.
  EXPECT_EQ(dialog->quotesEditor()->getText().contains('\n'), 8);
}

// ---------------------------------------------------------------------------
// An edited settings file

TEST_F(settingsTest, IndexesOutOfRangeOpenTheDialogWithoutHarm) {
  REQUIRE_DISPLAY();
  // The numbers lie above, below and between the valid ones, and one value contains a letter, so
  // an unchecked use as a list index would leave the list.
  open("[SETTINGS]\nqprependcatname=9\nbuttonsorder=-3\nstatus_bar_verbosity=12\nctgr_name_pos=7\n"
       "ctgr_name_display_type=-1\nstatus_bar_order=9z\ngrades_buttons_mode=5\nremoveexactduplicates=4\n"
       "removeexactqueueduplicates=-2\nduplicate_all=9\nimages_handling=7\nsounds_handling=-4\nsave_items_ac=3\n"
       "netmode=6\n[Network]\nmedia_filesize_limit_kib=500\nmedia_shrink_above_kib=-1\n");
  // Each page is shown and given an update pass, since values are also applied to the controls
  // then and not only when the dialog is built.
  for (int page = 0; page < settings::PAGE_COUNT; ++page) {
    dialog->showPage(page);
    settle();
  }
  std::vector<FXListBox*> lists = {dialog->prefixList(),        dialog->buttonsOrderList(),
                                   dialog->verbosityList(),     dialog->categoryPositionList(),
                                   dialog->categoryDisplayList(), dialog->gradeLabelsList(),
                                   dialog->itemDuplicatesList(), dialog->queueDuplicatesList(),
                                   dialog->duplicateCheckList(), dialog->imagesHandlingList(),
                                   dialog->soundsHandlingList(), dialog->sizeLimitList(),
                                   dialog->shrinkLimitList(),    dialog->netModeList()};
  for (int k = 0; k < 4; ++k) lists.push_back(dialog->briefStatsList(k));
  // Whatever was loaded, the current entry must exist: not -1 for none, and below the number of
  // entries.
  for (FXListBox* list : lists) {
    EXPECT_GE(list->getCurrentItem(), 0);
    EXPECT_LT(list->getCurrentItem(), list->getNumItems());
  }
  // The first digit, 9, is brought down to entry 5. The limit of 500 has no entry of its own and
  // shows entry 2, and the save frequency of 3 shows entry 0.
  EXPECT_EQ(dialog->briefStatsList(0)->getCurrentItem(), 5);
  EXPECT_EQ(dialog->sizeLimitList()->getCurrentItem(), 2);
  EXPECT_EQ(dialog->saveFrequencyList(0)->getCurrentItem(), 0);
  // Shown, not stored: the saved value stays until the user picks one.
  EXPECT_EQ(application->save_items_ac, 3);
  const std::string text = commit();
  EXPECT_EQ(text.find("netmode="), std::string::npos) << text;  // 6 has no entry: stored as 0
}

// ---------------------------------------------------------------------------
// A look at every page

void look_at_every_page(settings* dialog, const std::string& language) {
  for (int page = 0; page < settings::PAGE_COUNT; ++page) {
    dialog->showPage(page);
    settle();
    const std::string name = "settings-" + language + "-page" + std::to_string(page);
    // The Keyboard page is checked once per tab, giving names such as "settings-en-page0" for a
    // plain page and the same form with "-tab0" to "-tab3" added for this one.
    if (page != settings::PAGE_KEYBOARD) {
      EXPECT_TRUE(harness::check_window(dialog, name));
      continue;
    }
    for (int tab = 0; tab < 4; ++tab) {
      dialog->keyboardTabs()->setCurrent(tab);
      settle();
      EXPECT_TRUE(harness::check_window(dialog, name + "-tab" + std::to_string(tab)));
    }
  }
}

TEST_F(settingsTest, EveryPageInEnglish) {
  REQUIRE_DISPLAY();
  open("[SETTINGS]\nquotes=1\n");
  look_at_every_page(dialog.get(), "en");
}

TEST_F(settingsTest, EveryPageInPolish) {
  REQUIRE_DISPLAY();
  ui_language = kLanguagePolish;
  // Mode 2 labels the grades with the letters F to A, so this run also covers a different set of
  // grade labels from the English one.
  open("[SETTINGS]\nlanguage=2\nquotes=1\ngrades_buttons_mode=2\n");
  ASSERT_EQ(ui_language, kLanguagePolish);
  look_at_every_page(dialog.get(), "pl");
}

}  // namespace
