// The category-name dialog: its two forms, the refusal of an empty name
// (blanks are a name), Enter in the field, and the remembered drop-down mode.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <memory>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "managers/editCategoryName.h"
#include "support/gui_harness.h"

// The display connection and font configuration of the one toolkit
// application stay open until the process ends; they are not these dialogs'.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this function by name and reads one rule from each line; a leak is ignored
  // when its stack passes through a library named there.
  return "leak:libX11.so\nleak:libxcb.so\nleak:libfontconfig.so\n";
}

namespace {

// Without a display SetUp returns early and `session` stays null, so each test has to begin with
// REQUIRE_DISPLAY before it uses the window.
struct nameFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    if (!harness::display_available()) return;
    // FOX allows one application object in a process, so the first test creates it and the later
    // ones share it. Only the session is new for each test.
    if (!application) application = new myApp;
    session = std::make_unique<harness::guiSession>(application);
    ui_language = kLanguageEnglish;
    session->show();
  }
};

TEST_F(nameFixture, RenameFormRefusesOnlyAnEmptyName) {
  REQUIRE_DISPLAY();
  editCategoryName dialog(session->window(), catNameForm::rename, "Old");
  EXPECT_STREQ(dialog.getTitle().text(), "Category Name Edit");
  EXPECT_STREQ(dialog.getText().text(), "Old");
  EXPECT_EQ(dialog.modeList(), nullptr);
  bool stayedOpen = false;
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "editCategoryName_rename"));
        dialog.textField()->setText("");
        // Accepting the empty name opens the warning inside this call, which returns only after
        // the queued "OK". The next line can therefore tell whether the dialog survived the
        // refusal.
        dialog.handle(dialog.textField(), FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
        stayedOpen = dialog.shown();
        dialog.textField()->setText("   ");
        dialog.handle(dialog.textField(), FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
      },
      "empty, then blanks");
  // Queued for the nested warning: this step only looks at it, and the press after it closes it.
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "empty_category_name")); }, "look");
  responder.press("OK");
  EXPECT_EQ(dialog.execute(PLACEMENT_CURSOR), 1u);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(responder.seen().size(), 3u);  // the name dialog, the warning looked at and answered
  EXPECT_EQ(responder.seen()[1].title, "Empty Category Name");
  EXPECT_NE(responder.text(1).find("Category name cannot be empty."), std::string::npos);
  EXPECT_STREQ(dialog.getText().text(), "   ");
}

TEST_F(nameFixture, EnterInTheFieldAcceptsAndCancelReturnsZero) {
  REQUIRE_DISPLAY();
  // Without a parent name there is nothing to create a subcategory of, so even this form has no
  // drop-down list.
  editCategoryName dialog(session->window(), catNameForm::newCategory, nullptr);
  EXPECT_STREQ(dialog.getTitle().text(), "New Category Name");
  EXPECT_EQ(dialog.modeList(), nullptr);
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow*) {
        // The field must have the focus from the start, so that a name can be typed straight away.
        EXPECT_EQ(harness::focused_widget(&dialog), dialog.textField());
        dialog.textField()->setText("Fresh");
        harness::send_key(dialog.textField(), SEL_KEYPRESS, KEY_Return);
      },
      "typed and Enter");
  EXPECT_EQ(dialog.execute(PLACEMENT_CURSOR), 1u);
  EXPECT_STREQ(dialog.getText().text(), "Fresh");

  editCategoryName cancelled(session->window(), catNameForm::rename, "x");
  responder.press("Cancel");
  EXPECT_EQ(cancelled.execute(PLACEMENT_CURSOR), 0u);
}

TEST_F(nameFixture, DropDownStartsFromAndWritesTheStoredMode) {
  REQUIRE_DISPLAY();
  struct {
    int stored;
    int current;
  } cases[] = {{0, 0}, {1, 1}, {7, 0}};
  for (auto& c : cases) {
    application->reg().writeIntEntry(kSettingsSection, "edit_cat_name_dialog_mode", c.stored);
    editCategoryName dialog(session->window(), catNameForm::newCategory, "Parent");
    ASSERT_NE(dialog.modeList(), nullptr);
    ASSERT_EQ(dialog.modeList()->getNumItems(), 2);
    EXPECT_STREQ(dialog.modeList()->getItem(0).text(), "Create subcategory of \"Parent\"");
    EXPECT_STREQ(dialog.modeList()->getItem(1).text(), "Create main category");
    EXPECT_EQ(dialog.getMode(), c.current) << c.stored;
  }
  // The loop above left 7 in the registry, so this dialog starts on its first entry.
  editCategoryName dialog(session->window(), catNameForm::newCategory, "Parent");
  dialog.create();
  dialog.show(PLACEMENT_OWNER);
  EXPECT_TRUE(harness::check_window(&dialog, "editCategoryName_new"));
  ui_language = kLanguagePolish;
  editCategoryName polish(session->window(), catNameForm::newCategory, "Rodzic");
  polish.create();
  polish.show(PLACEMENT_OWNER);
  EXPECT_TRUE(harness::check_window(&polish, "editCategoryName_new-pl"));
  polish.hide();
  ui_language = kLanguageEnglish;
  dialog.modeList()->setCurrentItem(1);
  // setCurrentItem does not notify by default, so the message of a user's choice is sent by hand.
  dialog.handle(dialog.modeList(), FXSEL(SEL_COMMAND, editCategoryName::ID_MODE), (void*)(FXival)1);
  // The mode is written as soon as it is chosen, without accepting the dialog. A result of -1
  // would mean that nothing was stored.
  EXPECT_EQ(application->reg().readIntEntry(kSettingsSection, "edit_cat_name_dialog_mode", -1), 1);
  dialog.modeList()->setCurrentItem(0);
  dialog.handle(dialog.modeList(), FXSEL(SEL_COMMAND, editCategoryName::ID_MODE), (void*)(FXival)0);
  EXPECT_EQ(application->reg().readIntEntry(kSettingsSection, "edit_cat_name_dialog_mode", -1), 0);
  EXPECT_EQ(dialog.getMode(), 0);
}

}  // namespace
