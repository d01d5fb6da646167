// The "Web Link" dialog: completing the target, the fields and their Clear
// buttons, when OK and Enter accept, the fields' edit menu, and that any
// address it returns survives the markup writer with its tag intact.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <memory>
#include <vector>

#include "app/lang.h"
#include "support/gui_harness.h"
#include "widgets/linkDialog.h"
#include "widgets/markup.h"

namespace {

// Without a display, SetUp returns early and session stays null. A test on this fixture therefore
// has to run REQUIRE_DISPLAY() before it touches session->window().
struct linkFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    // PolishTexts changes this global and nothing puts it back afterwards, so the language is set
    // again before each test that has a display.
    ui_language = kLanguageEnglish;
    session->show();
  }
};

// Whether the widget that sends SEL_UPDATE with id is enabled by the dialog.
bool updates_enabled(linkDialog& dialog, FXSelector id) {
  // The probe plays the part of a real button: the dialog's update handler answers its sender, and
  // the answer is read from the probe's own state. It starts out enabled, so false proves that the
  // dialog disabled it, while true could also mean that the message was ignored. That is why the
  // tests check an id in both states.
  FXButton probe(&dialog, "probe");
  probe.enable();
  dialog.handle(&probe, FXSEL(SEL_UPDATE, id), nullptr);
  return probe.isEnabled();
}

TEST(LinkTarget, CompletedUnlessItNamesHowItOpens) {
  struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"example.com/a", "http://example.com/a"},
      {"http://example.com", "http://example.com"},
      {"https://example.com", "https://example.com"},
      {"file:///home/u/a.pdf", "file:///home/u/a.pdf"},
      {"C:\\docs\\a.pdf", "C:\\docs\\a.pdf"},
      {"ftp://host/file", "http://ftp://host/file"},
      {"HTTPS://Example.com", "http://HTTPS://Example.com"},  // compared byte for byte
      {"C:/docs", "http://C:/docs"},
      {"C:", "http://C:"},
      {"", "http://"},
  };
  for (auto& c : cases) EXPECT_STREQ(complete_link_target(c.typed).text(), c.stored) << c.typed;
}

TEST_F(linkFixture, ShowsTargetWithoutHttpAndPutsItBack) {
  REQUIRE_DISPLAY();
  linkDialog dialog(session->window(), "Name", "http://example.com/x");
  EXPECT_STREQ(dialog.getTitle().text(), "Web Link");
  EXPECT_STREQ(dialog.nameEntry()->getText().text(), "Name");
  EXPECT_STREQ(dialog.targetEntry()->getText().text(), "example.com/x");
  FXString name, target;
  dialog.getLink(name, target);
  EXPECT_STREQ(name.text(), "Name");
  EXPECT_STREQ(target.text(), "http://example.com/x");

  linkDialog secure(session->window(), "Name", "https://example.com");
  EXPECT_STREQ(secure.targetEntry()->getText().text(), "https://example.com");
  secure.getLink(name, target);
  EXPECT_STREQ(target.text(), "https://example.com");
}

// The target gets the focus in one case: a name is given and the target is empty. With both empty,
// both filled, or the name missing, the focus starts in the name field.
TEST_F(linkFixture, FocusGoesToTheFieldStillToBeFilled) {
  REQUIRE_DISPLAY();
  struct {
    const char* name;
    const char* target;
    bool targetFocused;
  } cases[] = {{"selected", "", true}, {"", "", false}, {"a", "b", false}, {"", "b", false}};
  // The starting focus depends on the constructor's arguments, so each row builds and shows its
  // own dialog.
  for (auto& c : cases) {
    linkDialog dialog(session->window(), c.name, c.target);
    dialog.create();
    dialog.show(PLACEMENT_OWNER);
    harness::pump();
    FXWindow* focus = harness::focused_widget(&dialog);
    EXPECT_EQ(focus, c.targetFocused ? (FXWindow*)dialog.targetEntry() : (FXWindow*)dialog.nameEntry())
        << c.name << "/" << c.target;
    if (c.targetFocused) {
      EXPECT_TRUE(harness::check_window(&dialog, "linkDialog-en"));
    }
    dialog.hide();
  }
}

// OK needs text in both fields, while a Clear button follows its own field alone. The steps go
// from both empty, to name only (OK still off), to both filled (OK on), and back to an empty
// target (OK off again).
TEST_F(linkFixture, OkAndClearFollowTheFields) {
  REQUIRE_DISPLAY();
  linkDialog dialog(session->window(), "", "");
  EXPECT_FALSE(updates_enabled(dialog, linkDialog::ID_OK));
  EXPECT_FALSE(updates_enabled(dialog, linkDialog::ID_CLEAR_NAME));
  dialog.nameEntry()->setText("n");
  EXPECT_FALSE(updates_enabled(dialog, linkDialog::ID_OK));
  EXPECT_TRUE(updates_enabled(dialog, linkDialog::ID_CLEAR_NAME));
  EXPECT_FALSE(updates_enabled(dialog, linkDialog::ID_CLEAR_TARGET));
  dialog.targetEntry()->setText("t");
  EXPECT_TRUE(updates_enabled(dialog, linkDialog::ID_OK));

  // The command goes straight to the dialog with the dialog itself as sender, so clearing must not
  // rely on the sender being the Clear button.
  dialog.handle(&dialog, FXSEL(SEL_COMMAND, linkDialog::ID_CLEAR_TARGET), nullptr);
  EXPECT_TRUE(dialog.targetEntry()->getText().empty());
  EXPECT_FALSE(updates_enabled(dialog, linkDialog::ID_OK));
  dialog.handle(&dialog, FXSEL(SEL_COMMAND, linkDialog::ID_CLEAR_NAME), nullptr);
  EXPECT_TRUE(dialog.nameEntry()->getText().empty());

  // The Clear buttons leave the keyboard focus where it was.
  FXButton* clear = harness::find_button(&dialog, "Clear");
  ASSERT_TRUE(clear);
  EXPECT_FALSE(clear->canFocus());
}

// One dialog is run three times in a row: accepted by Enter, cancelled, then accepted by OK. It
// keeps its texts between the runs, which is why OK can be pressed in the last one without filling
// the fields again.
TEST_F(linkFixture, EnterMovesFromNameAndAcceptsOnlyACompleteLink) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  linkDialog dialog(session->window(), "Name", "");
  // The action is handed over before execute(), which returns only once the dialog has closed. The
  // lambda then runs inside the modal loop and uses the dialog by reference.
  responder.act(
      [&](FXTopWindow*) {
        // Enter in the name field only moves on; Enter in an empty target
        // does nothing, so the dialog stays open.
        dialog.nameEntry()->setFocus();
        dialog.handle(dialog.nameEntry(), FXSEL(SEL_COMMAND, linkDialog::ID_NAME), nullptr);
        EXPECT_EQ(harness::focused_widget(&dialog), dialog.targetEntry());
        dialog.handle(dialog.targetEntry(), FXSEL(SEL_COMMAND, linkDialog::ID_TARGET), nullptr);
        // Still being shown proves that Enter on the empty target was refused. The same message is
        // sent again once the field has text, and that one ends the modal run with 1.
        EXPECT_TRUE(dialog.shown());
        dialog.targetEntry()->setText("example.org");
        dialog.handle(dialog.targetEntry(), FXSEL(SEL_COMMAND, linkDialog::ID_TARGET), nullptr);
      },
      "enter");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
  FXString name, target;
  dialog.getLink(name, target);
  EXPECT_STREQ(target.text(), "http://example.org");

  responder.press("Cancel");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 0u);
  responder.press("OK");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
}

TEST_F(linkFixture, PolishTexts) {
  REQUIRE_DISPLAY();
  // This has to come before the constructor: the title is already checked in Polish before
  // create() is called.
  ui_language = kLanguagePolish;
  linkDialog dialog(session->window(), "", "");
  EXPECT_STREQ(dialog.getTitle().text(), "Odnośnik www");
  EXPECT_TRUE(harness::find_button(&dialog, "Wyczyść"));
  bool found = false;
  for (FXWindow* w : harness::find_all(&dialog, FXMETACLASS(FXLabel))) {
    const FXLabel* label = static_cast<FXLabel*>(w);
    if (label->getText() == "Docelowy adres:") {
      found = true;
      EXPECT_STREQ(label->getTipText().text(), "Docelowy adres URL, który zostanie otwarty w przeglądarce.");
      EXPECT_STREQ(label->getHelpText().text(), label->getTipText().text());
    }
  }
  // Without this flag a missing or renamed label would pass unnoticed, since the checks inside the
  // loop would not run at all.
  EXPECT_TRUE(found);
  dialog.create();
  dialog.show(PLACEMENT_OWNER);
  EXPECT_TRUE(harness::check_window(&dialog, "linkDialog-pl"));
  dialog.hide();
}

// The menu entries send the text field's own FOX selectors directly to the field, so the dialog
// takes no part in cutting, copying, pasting or selecting.
TEST_F(linkFixture, FieldMenuActsOnItsField) {
  REQUIRE_DISPLAY();
  linkDialog dialog(session->window(), "", "abc");
  dialog.create();
  std::unique_ptr<FXMenuPane> pane(
      build_field_menu(&dialog, dialog.targetEntry(), nullptr, nullptr, nullptr));
  std::vector<FXWindow*> entries = harness::find_all(pane.get(), FXMETACLASS(FXMenuCommand));
  // The lines below index entries up to 3, so a wrong count has to stop the test here.
  ASSERT_EQ(entries.size(), 4u);
  const FXSelector ids[] = {FXTextField::ID_CUT_SEL, FXTextField::ID_COPY_SEL, FXTextField::ID_PASTE_SEL,
                            FXTextField::ID_SELECT_ALL};
  const char* labels[] = {"Cut", "Copy", "Paste", "Select All"};
  for (size_t i = 0; i < 4; ++i) {
    FXMenuCommand* entry = static_cast<FXMenuCommand*>(entries[i]);
    EXPECT_EQ(entry->getTarget(), dialog.targetEntry());
    EXPECT_EQ(entry->getSelector(), ids[i]);
    EXPECT_STREQ(entry->getText().text(), labels[i]);
  }
  EXPECT_STREQ(static_cast<FXMenuCommand*>(entries[1])->getAccelText().text(), "Ctrl+C");
  // Select All reaches the field.
  FXMenuCommand* selectAll = static_cast<FXMenuCommand*>(entries[3]);
  // This repeats what choosing the entry does: its selector is sent to its target as a command.
  // Position 1 lies inside "abc", so it is selected once the whole text is.
  selectAll->getTarget()->handle(selectAll, FXSEL(SEL_COMMAND, selectAll->getSelector()), nullptr);
  EXPECT_TRUE(dialog.targetEntry()->isPosSelected(1));
}

TEST_F(linkFixture, RightClickOpensTheMenuUnlessThePointerMoved) {
  REQUIRE_DISPLAY();
  linkDialog dialog(session->window(), "", "abc");
  dialog.create();
  dialog.show(PLACEMENT_OWNER);
  harness::pump();
  // It has to exist before the second release below, because the menu runs modally and would
  // otherwise wait for a user.
  harness::modalResponder responder;  // closes whatever runs modally
  FXEvent ev;
  ev.root_x = dialog.getX() + 20;
  ev.root_y = dialog.getY() + 20;
  ev.moved = TRUE;
  dialog.handle(dialog.targetEntry(), FXSEL(SEL_RIGHTBUTTONRELEASE, linkDialog::ID_TARGET), &ev);
  EXPECT_EQ(responder.seen().size(), 0u);
  // Same event, same place, only the moved flag differs, so the count going from 0 to 1 is due to
  // that flag alone.
  ev.moved = FALSE;
  dialog.handle(dialog.targetEntry(), FXSEL(SEL_RIGHTBUTTONRELEASE, linkDialog::ID_TARGET), &ev);
  ASSERT_EQ(responder.seen().size(), 1u);
  // No action was queued on the responder, so the menu it met is recorded as unexpected.
  EXPECT_TRUE(responder.seen()[0].unexpected);
  dialog.hide();
}

// The editor stores the returned address through the markup writer; whatever
// was typed, the link reads back as one link with the same text.
TEST(LinkTarget, AddressesThatWouldBreakTheTagStayOneLink) {
  // The samples hold what could end the attribute or the link early: a quote, angle brackets, a
  // closing link tag and a blank.
  const char* typed[] = {"example.com/?q=\"x\">y", "a<b>c", "x</a>y", "example.com/a b"};
  for (const char* t : typed) {
    markupModel field;
    field.setPlainText("name");
    const FXString url = complete_link_target(t);
    const int slot = field.addLinkStyle(url);
    ASSERT_GT(slot, 0);
    // One style byte for each of the four bytes of "name". A link is its slot number combined with
    // the underline bit, the same form the markup reader produces.
    std::vector<FXuchar> styles(4, (FXuchar)(slot | kStyleUnderline));
    field.markupSetStyles(0, styles.data(), 4);
    const FXString markup = field.getMarkup(0, -1);

    markupModel reread;
    reread.setMarkup(markup);
    EXPECT_STREQ(reread.markupText().text(), "name") << t << " -> " << markup.text();
    // Checking the first and the last byte shows that the link was not cut short.
    EXPECT_TRUE(reread.isLinkAt(0) && reread.isLinkAt(3)) << markup.text();
    EXPECT_EQ(reread.linkUrlAt(0).find('"'), -1) << markup.text();
  }
}

}  // namespace
