// The item picker: its list of entries, when OK is enabled, the double-click
// that accepts, its stored geometry and the order of its buttons.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/lang.h"
#include "support/gui_harness.h"
#include "widgets/pickItem.h"

namespace {

// Without a display, SetUp returns early and session stays null, so each test runs
// REQUIRE_DISPLAY() before it touches session or reg().
struct pickFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    ui_language = kLanguageEnglish;
    session->show();
  }
  FXRegistry& reg() const { return session->app()->reg(); }
};

const std::vector<pickEntry> kEntries = {{"first element", false}, {"second element", false}, {"queued", true}};

// Asks the dialog what the toolkit asks for a real OK button: a SEL_UPDATE with ID_ACCEPT,
// answered by enabling or disabling the sender. The probe is enabled first, so a false result can
// only come from the handler's answer. It is a child of the dialog and leaves it again when it is
// destroyed on return.
bool ok_enabled(pickItem& dialog) {
  FXButton probe(&dialog, "probe");
  probe.enable();
  dialog.handle(&probe, FXSEL(SEL_UPDATE, FXDialogBox::ID_ACCEPT), nullptr);
  return probe.isEnabled();
}

TEST_F(pickFixture, ListsTheEntriesInOrderWithTheirKindsIcon) {
  REQUIRE_DISPLAY();
  pickItem dialog(session->window(), "Pick Source Item", kEntries);
  EXPECT_STREQ(dialog.getTitle().text(), "Pick Source Item");
  FXList* list = dialog.itemList();
  ASSERT_EQ(list->getNumItems(), 3);
  for (FXint i = 0; i < 3; ++i) EXPECT_STREQ(list->getItemText(i).text(), kEntries[i].text.text());
  // Entries 0 and 1 carry the flag false and entry 2 carries true, so the first two share an icon
  // and the third differs.
  EXPECT_EQ(list->getItemIcon(0), list->getItemIcon(1));
  EXPECT_NE(list->getItemIcon(0), list->getItemIcon(2));
  EXPECT_TRUE(list->getItemIcon(2));
  // The multiple-select style is made of the single and browse bits together, so the whole mask is
  // compared; testing the single bit alone would also accept a multiple-select list.
  EXPECT_EQ(list->getListStyle() & (LIST_SINGLESELECT | LIST_BROWSESELECT | LIST_MULTIPLESELECT),
            (FXuint)LIST_SINGLESELECT);
}

TEST_F(pickFixture, OkWaitsForASelectedRow) {
  REQUIRE_DISPLAY();
  pickItem empty(session->window(), "Pick Target Item", {});
  EXPECT_FALSE(ok_enabled(empty));

  pickItem dialog(session->window(), "Pick Target Item", kEntries);
  dialog.itemList()->setCurrentItem(1);
  dialog.itemList()->killSelection();
  EXPECT_FALSE(ok_enabled(dialog));  // current but not selected
  dialog.itemList()->selectItem(1);
  EXPECT_TRUE(ok_enabled(dialog));

  harness::modalResponder responder;
  // Answers are queued before execute(), because that call blocks in its modal loop until
  // something ends it.
  responder.press("OK");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
  EXPECT_EQ(dialog.chosenIndex(), 1);
  responder.press("Cancel");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 0u);
}

TEST_F(pickFixture, DoubleClickAcceptsAtOnce) {
  REQUIRE_DISPLAY();
  pickItem dialog(session->window(), "Pick Source Item", kEntries);
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow*) {
        FXList* list = dialog.itemList();
        list->setCurrentItem(2);
        list->selectItem(2);
        // Sends the list's target the message a real double-click would produce, with the row
        // index packed into the data pointer. It runs inside the modal loop, so accepting here is
        // what makes execute() return 1.
        list->getTarget()->handle(list, FXSEL(SEL_DOUBLECLICKED, list->getSelector()), (void*)(FXival)2);
      },
      "double-click");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
  EXPECT_EQ(dialog.chosenIndex(), 2);
}

TEST_F(pickFixture, GeometryFromItsSectionAndNothingWritten) {
  REQUIRE_DISPLAY();
  {
    pickItem dialog(session->window(), "t", kEntries);
    EXPECT_EQ(dialog.getWidth(), 610);
    EXPECT_EQ(dialog.getHeight(), 460);
    EXPECT_EQ(dialog.getX(), 0);
  }
  // The inner block has destroyed the first dialog by now, so this also covers a write made on
  // destruction.
  EXPECT_FALSE(reg().existingEntry("Item Picker", "width"));
  reg().writeIntEntry("Item Picker", "xpos", 40);
  reg().writeIntEntry("Item Picker", "ypos", 30);
  reg().writeIntEntry("Item Picker", "width", 300);
  reg().writeIntEntry("Item Picker", "height", 200);
  pickItem dialog(session->window(), "t", kEntries);
  EXPECT_EQ(dialog.getX(), 40);
  EXPECT_EQ(dialog.getY(), 30);
  EXPECT_EQ(dialog.getWidth(), 300);
  EXPECT_EQ(dialog.getHeight(), 200);

  // A stored size below what the buttons need opens at their size.
  reg().writeIntEntry("Item Picker", "width", 40);
  reg().writeIntEntry("Item Picker", "height", 30);
  pickItem tiny(session->window(), "t", kEntries);
  EXPECT_TRUE(harness::check_opens_at_default_size(&tiny));
}

TEST_F(pickFixture, ButtonOrderFollowsTheSetting) {
  REQUIRE_DISPLAY();
  for (int order : {0, 1}) {
    reg().writeIntEntry("SETTINGS", "buttonsorder", order);
    pickItem dialog(session->window(), "t", kEntries);
    dialog.create();
    dialog.show(PLACEMENT_OWNER);
    // Button positions mean something only once the dialog is created, shown and laid out, hence
    // the pump before getX() is compared.
    harness::pump();
    FXButton* ok = harness::find_button(&dialog, "OK");
    FXButton* cancel = harness::find_button(&dialog, "Cancel");
    ASSERT_TRUE(ok && cancel);
    // Order 0 expects OK to the left of Cancel, and order 1 expects the reverse.
    EXPECT_EQ(ok->getX() < cancel->getX(), order == 0) << order;
    if (order == 0) {
      EXPECT_TRUE(harness::check_window(&dialog, "pickItem-en"));
    }
    dialog.hide();
  }
}

}  // namespace
