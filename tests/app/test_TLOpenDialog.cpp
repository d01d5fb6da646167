// The open dialog and its directory selector.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/TLOpenDialog.h"
#include "app/lang.h"
#include "app/tlTr.h"
#include "engine/store.h"
#include "support/gui_harness.h"

namespace {

using FX::TLDirSelector;
using FX::TLOpenDialog;
using harness::guiSession;
using harness::modalResponder;

// Drives the open dialog and its directory selector against real directories in a temporary tree,
// on a live X display. The tests build the tree with make_dir and touch, put a path into the
// dialog, and then read button states, the chosen path and the recent list in the registry. Where
// execute is used it blocks in a modal loop, so the answers are queued on a modalResponder
// beforehand; where show is used, the test pumps events and sends messages itself. The open
// database is known to the dialog through the global ldb, which openDatabase fills for the length
// of a test.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Mode "w" leaves an empty file, which is enough here: a directory counts as a database by the
// names in it. ASSERT_NE leaves only this helper when it fails, so fclose never sees a null
// pointer but the calling test carries on.
void touch(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  fclose(f);
}

// Makes one level only, so a parent must be made before its child, and a name that already exists
// fails the assertion.
void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path; }

// The open database's directory for the length of a test.
struct openDatabase {
  // Stores the path with its closing slash and counts the slash in the length: "/tmp/x" becomes
  // "/tmp/x/" with length 7. The length is taken from the stored text, so the two agree even if
  // snprintf had to cut the path.
  explicit openDatabase(const std::string& dir) {
    snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir.c_str());
    ldb.data_dir_len = (int)strlen(ldb.data_dir);
  }
  // Leaves an empty path of length 0 rather than the earlier value, so a later test in the same
  // process does not take this directory for the open one.
  ~openDatabase() {
    ldb.data_dir[0] = 0;
    ldb.data_dir_len = 0;
  }
};

// The labels of the buttons below root, in widget order, without '&'.
std::vector<std::string> button_labels(FXWindow* root) {
  // Callers compare the whole vector, so the order of the widgets is part of what they check; a
  // reversed button row shows up here.
  std::vector<std::string> labels;
  for (FXWindow* b : harness::find_all(root, FXMETACLASS(FXButton)))
    labels.push_back(harness::plain_label(static_cast<FXButton*>(b)->getText()));
  return labels;
}

// The one text field of a small box.
FXTextField* box_field(FXTopWindow* box) {
  // Takes the last field found and gives null when there is none. The callers use the result
  // unchecked, so call it only on a box that has a field.
  std::vector<FXWindow*> fields = harness::find_all(box, FXMETACLASS(FXTextField));
  return fields.empty() ? nullptr : static_cast<FXTextField*>(fields.back());
}

// Sends the accept message to the box itself instead of clicking a button, so it arrives even when
// the Accept button is disabled or its state is out of date.
void accept_box(FXTopWindow* box) { box->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr); }

// Reads the entries of the next popup menu that runs modally, then closes it.
class menuPeek : public FXObject {
  // The class must be a toolkit object with a message map, because timeouts are delivered as
  // messages; the map below ties SEL_TIMEOUT with id 1 to onTimeout.
  FXDECLARE(menuPeek)
public:
  std::vector<std::string> entries;
  // Starts polling at once, so the object has to exist before the event that opens the menu is
  // sent.
  menuPeek() { FXApp::instance()->addTimeout(this, 1, 20); }
  // Takes back a timeout that is still waiting, as when no menu ever came up; otherwise the
  // application would later call a destroyed object.
  ~menuPeek() { FXApp::instance()->removeTimeout(this, 1); }
  long onTimeout(FXObject*, FXSelector, void*) {
    FXWindow* modal = FXApp::instance()->getModalWindow();
    // There may be no modal window yet, or it may be a dialog. A timeout fires once, so it is set
    // again until a popup is the modal window.
    if (!modal || !modal->isMemberOf(FXMETACLASS(FXPopup))) {
      FXApp::instance()->addTimeout(this, 1, 20);
      return 1;
    }
    // Menu commands and cascades both derive from FXMenuCaption, so one search finds plain entries
    // and submenu titles alike, and leaves out separators.
    for (FXWindow* w : harness::find_all(modal, FXMETACLASS(FXMenuCaption)))
      entries.push_back(static_cast<FXMenuCaption*>(w)->getText().text());
    // Closing the popup ends its modal loop, which lets the send_mouse call in the test return.
    // The entries are read first, while the menu is still up.
    static_cast<FXPopup*>(modal)->popdown();
    return 1;
  }
};
FXDEFMAP(menuPeek) menuPeekMap[] = {FXMAPFUNC(SEL_TIMEOUT, 1, menuPeek::onTimeout)};
FXIMPLEMENT(menuPeek, FXObject, menuPeekMap, ARRAYNUMBER(menuPeekMap))

// Where the item's label is drawn in the tree; false when it is not visible.
bool item_point(FXTreeList* tree, FXTreeItem* item, FXint& x, FXint& y) {
  // Walks down the left edge of the tree, one pixel at a time, to the first line that belongs to
  // the item. Only rows scrolled into view can be found.
  for (y = 0; y < tree->getHeight(); y++)
    if (tree->getItemAt(4, y) == item) break;
  // The loop ran to the bottom without a match, so x has not been set and must not be used.
  if (y >= tree->getHeight()) return false;
  // The scan stopped on the top line of the row; four pixels further down the point is well inside
  // it.
  y += 4;
  // The first matching column wins, which passes over the indentation to the left of the item.
  for (x = 0; x < tree->getWidth(); x++)
    if (tree->hitItem(item, x, y) == 1) return true;
  return false;
}

// Gives each test its own session and its own temporary directory, so neither registry entries nor
// files are meant to carry over from one test to the next.
class OpenDialog : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs, with session still
    // null.
    if (!harness::display_available()) GTEST_SKIP() << "no X display";
    // Set before any dialog is built, because the tests compare and press buttons by their English
    // labels.
    ui_language = kLanguageEnglish;
    session = new guiSession;
    session->show();
    root = harness::make_temp_dir("opendlg");
  }
  // Dialogs declared in a test body are already destroyed when this runs, so none outlives its
  // application. Deleting the null pointer of a skipped test does nothing.
  void TearDown() override { delete session; }
  FXRegistry& reg() { return session->app()->reg(); }
  // The keys count from 1: FILE1 is the newest. A missing key reads as "", so a comparison with ""
  // means that nothing was recorded.
  std::string recent(int i) {
    const char* v = reg().readStringEntry("OpenedTLDBS", ("FILE" + std::to_string(i)).c_str(), nullptr);
    return v ? v : "";
  }
  guiSession* session = nullptr;
  std::string root;
};

TEST_F(OpenDialog, ButtonsFollowTheKindOfDirectory) {
  make_dir(root + "/weights");
  touch(root + "/weights/weights.bin");
  make_dir(root + "/xml");
  touch(root + "/xml/elements.xml");
  make_dir(root + "/bin");
  touch(root + "/bin/elements.bin");
  make_dir(root + "/empty");
  make_dir(root + "/open");
  touch(root + "/open/elements.bin");
  // Lives to the end of the test, so the table and the double clicks after it both see /open as
  // the open database.
  openDatabase open(root + "/open");
  struct {
    std::string path;
    bool accept, create;
  } cases[] = {
      {root + "/weights", true, false}, {root + "/xml", true, false},   {root + "/bin", true, false},
      {root + "/empty", false, true},   {root + "/open", false, false}, {root + "/open/", false, false},
      {root + "/missing", false, false},
  };
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  // Accept needs a database that is not the open one, Create an empty directory, and a missing
  // path gets neither. The case "/open/" shows that a closing slash does not hide the open
  // database.
  for (auto& c : cases) {
    dlg.setDirectory(c.path.c_str());
    // Brings the buttons in line with the path just set; without it the checks could read the
    // state of the previous case.
    sel->updateButtons();
    EXPECT_EQ(sel->acceptButton()->isEnabled(), c.accept) << c.path;
    EXPECT_EQ(sel->createButton()->isEnabled(), c.create) << c.path;
  }
  // A double click on the open database does not accept it.
  dlg.setDirectory((root + "/open").c_str());
  sel->updateButtons();
  sel->handle(sel->dirList(), FXSEL(SEL_DOUBLECLICKED, TLDirSelector::ID_DIRLIST), nullptr);
  // The dialog is not running modally here, so the recent list is the sign of acceptance: it is
  // still empty after this double click and filled after the next one.
  EXPECT_EQ(recent(1), "");
  dlg.setDirectory((root + "/weights").c_str());
  sel->updateButtons();
  // The same message on a closed database is accepted, which shows that the earlier refusal came
  // from the path and not from the way the message is sent.
  sel->handle(sel->dirList(), FXSEL(SEL_DOUBLECLICKED, TLDirSelector::ID_DIRLIST), nullptr);
  EXPECT_EQ(recent(1), root + "/weights");
}

// A path typed after the buttons were last updated is checked again on
// Accept: neither the open database (however the path names it) nor a
// directory without a database is taken, and the dialog stays open on them.
TEST_F(OpenDialog, AcceptChecksTheTypedPathAgain) {
  make_dir(root + "/open");
  touch(root + "/open/elements.bin");
  make_dir(root + "/plain");
  make_dir(root + "/db");
  touch(root + "/db/elements.xml");
  // A link gives the open database a name that shares no spelling with its real path, so comparing
  // the texts of the paths would not recognise it.
  ASSERT_EQ(symlink((root + "/open").c_str(), (root + "/link").c_str()), 0);
  openDatabase open(root + "/open");
  for (FXuchar mode : {TLOpenDialog::MODE_OPEN, TLOpenDialog::MODE_SELECT}) {
    SCOPED_TRACE(mode);
    TLOpenDialog dlg(session->window(), mode, "Open");
    dlg.setDirectory((root + "/db").c_str());
    // Constructed and filled before execute, which does not return until the dialog has been
    // answered.
    modalResponder responder;
    std::vector<bool> stillOpen;
    responder.act(
        [&](FXTopWindow* top) {
          // The first four name the open database in different ways and /plain holds no database.
          // /db has to come last: it is accepted, and after that the dialog is gone.
          for (const std::string& typed : {root + "/open/", root + "/open/.", root + "/plain/../open",
                                           root + "/link", root + "/plain", root + "/db"}) {
            dlg.selector()->dirField()->setText(typed.c_str());
            accept_box(top);
            // Noted after each attempt, since a refused path leaves the dialog shown and an
            // accepted one hides it. Expected are five times true, then false.
            stillOpen.push_back(top->shown() != 0);
          }
        },
        "typed six paths");
    EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(dlg.getDirectory(), (root + "/db").c_str());
  }
  // This entry stems from the MODE_OPEN round; a selection does not write the list.
  EXPECT_EQ(recent(1), root + "/db");
}

TEST_F(OpenDialog, AcceptRecordsTheTypedPathFirstAndThePreviousOneShowsNextTime) {
  make_dir(root + "/a");
  touch(root + "/a/elements.bin");
  make_dir(root + "/b");
  touch(root + "/b/weights.bin");
  // Stands for a database opened in an earlier run, so there is an entry to be pushed down to
  // second place.
  reg().writeStringEntry("OpenedTLDBS", "FILE1", (root + "/a").c_str());
  {
    TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
    dlg.showHiddenFiles(true);
    EXPECT_TRUE(dlg.showHiddenFiles());
    dlg.setDirectory((root + "/a").c_str());
    modalResponder responder;
    // Typed after the buttons were last updated: the field's text counts.
    responder.act(
        [this, &dlg](FXTopWindow* top) {
          // Setting the text sends no message, so the selector still holds its state for /a when
          // the accept arrives.
          dlg.selector()->dirField()->setText((root + "/b").c_str());
          accept_box(top);
        },
        "typed and opened");
    EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(dlg.getDirectory(), (root + "/b").c_str());
  }
  // The new path takes first place and the old first entry moves to second; /a is not lost.
  EXPECT_EQ(recent(1), root + "/b");
  EXPECT_EQ(recent(2), root + "/a");

  TLOpenDialog next(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  next.create();
  next.show(PLACEMENT_OWNER);
  // Lets the shown dialog process its events before the visibility of its parts is read.
  harness::pump(100);
  TLDirSelector* sel = next.selector();
  EXPECT_TRUE(sel->recentBox()->shown());
  EXPECT_TRUE(sel->recentEntry(0)->shown());
  // The first entry offered is FILE2, not FILE1: /b, the newest, is left out of the box, and with
  // no third path the second entry stays hidden.
  EXPECT_EQ(sel->recentEntry(0)->getText(), (root + "/a").c_str());
  EXPECT_FALSE(sel->recentEntry(1)->shown());
  EXPECT_TRUE(harness::check_window(&next, "open_dialog_recent"));
  // Choosing the entry puts it into the field and the tree.
  harness::send_mouse(sel->recentEntry(0), SEL_ENTER, 5, 5);
  // The pointer has entered the entry before it presses, as a real mouse would; toolkit widgets
  // keep track of whether the pointer is over them.
  harness::send_mouse(sel->recentEntry(0), SEL_LEFTBUTTONPRESS, 5, 5);
  harness::send_mouse(sel->recentEntry(0), SEL_LEFTBUTTONRELEASE, 5, 5);
  EXPECT_EQ(next.getDirectory(), (root + "/a").c_str());
  // The field and the tree are separate widgets, so both are checked to have followed the click.
  EXPECT_EQ(sel->dirList()->getDirectory(), (root + "/a").c_str());
  EXPECT_TRUE(sel->acceptButton()->isEnabled());
  next.hide();
}

TEST_F(OpenDialog, PreviouslyOpenedBoxHidesWhenNoEntryExists) {
  reg().writeStringEntry("OpenedTLDBS", "FILE1", (root + "/gone1").c_str());
  // FILE2 is left out, so the list has a gap as well as two paths that do not exist.
  reg().writeStringEntry("OpenedTLDBS", "FILE3", (root + "/gone3").c_str());
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  harness::pump(100);
  EXPECT_FALSE(dlg.selector()->recentBox()->shown());
  // Once hidden it stays hidden.
  make_dir(root + "/gone3");
  // The path of FILE3 exists from here on, so a box that looked again would have an entry to show.
  harness::pump(100);
  EXPECT_FALSE(dlg.selector()->recentBox()->shown());
  dlg.hide();
}

TEST_F(OpenDialog, SelectModeHasNoCreateNewAndLeavesTheRecentListAlone) {
  make_dir(root + "/db");
  touch(root + "/db/weights.bin");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_SELECT, "Select");
  TLDirSelector* sel = dlg.selector();
  EXPECT_EQ(harness::plain_label(sel->acceptButton()->getText()), "Select");
  // The button object exists in this mode too and is merely not shown, so createButton can be used
  // without a null check.
  EXPECT_FALSE(sel->createButton()->shown());
  dlg.setDirectory((root + "/db").c_str());
  modalResponder responder;
  // Looking does not answer the dialog; it stays up for the press queued next.
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "open_dialog_select")); }, "look");
  responder.press("Select");
  EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 1u);
  EXPECT_EQ(recent(1), "");
  modalResponder cancel;
  cancel.press("Cancel");
  // The same dialog object runs a second time, and Cancel gives 0 where Accept gave 1.
  EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 0u);
}

TEST_F(OpenDialog, EnterOnAMissingPathCreatesUpToTwoMissingAncestors) {
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  // Starts from an existing directory, so the tree has somewhere to stand before a missing path is
  // typed.
  dlg.setDirectory(root.c_str());
  modalResponder responder;
  responder.press("OK");
  sel->dirField()->setText((root + "/p/q/r").c_str());
  // This is the message the field sends on Enter; setText alone would not trigger the question.
  // The call returns after the responder has pressed OK.
  sel->handle(sel->dirField(), FXSEL(SEL_COMMAND, TLDirSelector::ID_DIRNAME), nullptr);
  // One question covers the whole chain: p and q are the two missing ancestors and r is the
  // directory asked for.
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Create new directory");
  EXPECT_NE(responder.text(0).find("Create new directory (" + root + "/p/q/r)?"), std::string::npos);
  EXPECT_TRUE(exists(root + "/p/q/r"));
  EXPECT_EQ(sel->dirList()->getDirectory(), (root + "/p/q/r").c_str());
  EXPECT_TRUE(sel->createButton()->isEnabled());

  // Three missing levels: nothing is made, the field keeps the typed path.
  responder.press("OK");
  // Here w, x and y are missing above z, one more than is allowed. The question is still asked and
  // answered with OK, but not even the first level is made.
  sel->dirField()->setText((root + "/w/x/y/z").c_str());
  sel->handle(sel->dirField(), FXSEL(SEL_COMMAND, TLDirSelector::ID_DIRNAME), nullptr);
  EXPECT_FALSE(exists(root + "/w"));
  EXPECT_EQ(dlg.getDirectory(), (root + "/w/x/y/z").c_str());
  EXPECT_FALSE(sel->createButton()->isEnabled());
  EXPECT_FALSE(sel->acceptButton()->isEnabled());
  // The tree stands on the nearest existing directory, which is not marked
  // for the path that could not be made.
  ASSERT_NE(sel->dirList()->getCurrentItem(), nullptr);
  EXPECT_EQ(sel->dirList()->getItemPathname(sel->dirList()->getCurrentItem()), root.c_str());
  EXPECT_NE(sel->dirList()->getCurrentItem()->getClosedIcon(), sel->noAccessIcon());

  // Cancel puts the tree's directory back into the field.
  responder.press("Cancel");
  sel->dirField()->setText((root + "/nothing").c_str());
  sel->handle(sel->dirField(), FXSEL(SEL_COMMAND, TLDirSelector::ID_DIRNAME), nullptr);
  EXPECT_FALSE(exists(root + "/nothing"));
  // After Cancel the field agrees with the tree again instead of keeping the path that was turned
  // down.
  EXPECT_EQ(dlg.getDirectory(), sel->dirList()->getDirectory());
  // Nothing is left in the queue, so each of the three answers met a box.
  EXPECT_EQ(responder.pending(), 0u);
}

TEST_F(OpenDialog, CreateNewInAnEmptyDirectoryAcceptsAtOnce) {
  make_dir(root + "/fresh");
  // Hidden entries, the file here and the directory below, do not count: a directory holding
  // nothing else is still treated as empty.
  touch(root + "/fresh/.hidden");
  make_dir(root + "/fresh/.git");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  dlg.setDirectory((root + "/fresh").c_str());
  modalResponder responder;
  responder.press("Create New");
  EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 1u);
  EXPECT_EQ(responder.seen().size(), 1u);  // no further question
  EXPECT_EQ(dlg.getDirectory(), (root + "/fresh").c_str());
  EXPECT_EQ(recent(1), root + "/fresh");
}

TEST_F(OpenDialog, CreateNewInAFullDirectoryProposesAFreeSubdirectory) {
  // Written before the dialog is built, because the order is already in place when the labels are
  // read right after construction.
  reg().writeIntEntry("SETTINGS", "buttonsorder", 1);
  make_dir(root + "/full");
  // The plain name and the one ending in _1 are both taken, so the first free proposal is
  // tellumo_database_2. They also make /full a directory that is not empty.
  make_dir(root + "/full/tellumo_database");
  make_dir(root + "/full/tellumo_database_1");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  // The main row is reversed by the setting.
  EXPECT_EQ(button_labels(dlg.selector()), (std::vector<std::string>{"Open", "Create New", "Cancel"}));

  dlg.setDirectory((root + "/full").c_str());
  modalResponder responder;
  responder.press("Create New");
  std::string proposed;
  std::vector<std::string> boxButtons;
  std::string focus;
  responder.act(
      [&](FXTopWindow* box) {
        proposed = box_field(box)->getText().text();
        boxButtons = button_labels(box);
        FXWindow* f = harness::focused_widget(box);
        // The name is stored only if the focus is on a button, so focus on the text field would
        // leave it empty and fail the check below.
        if (f && f->isMemberOf(FXMETACLASS(FXButton))) focus = harness::plain_label(static_cast<FXButton*>(f)->getText());
        EXPECT_TRUE(harness::check_window(box, "create_database_box"));
        accept_box(box);
      },
      "create");
  EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 1u);
  // Index 0 is the open dialog, answered with Create New, and index 1 the box it opened. Accepting
  // the box also accepts the dialog, so no third answer is needed.
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].title, "Creating New Database");
  EXPECT_EQ(proposed, "tellumo_database_2");
  EXPECT_EQ(boxButtons, (std::vector<std::string>{"Cancel", "Create"}));  // not reversed
  EXPECT_EQ(focus, "Cancel");
  EXPECT_TRUE(exists(root + "/full/tellumo_database_2"));
  EXPECT_EQ(dlg.getDirectory(), (root + "/full/tellumo_database_2").c_str());
  EXPECT_EQ(recent(1), root + "/full/tellumo_database_2");
}

TEST_F(OpenDialog, CreateNewBoxCancelOrFailureKeepsTheDialogOpen) {
  make_dir(root + "/full");
  // Any visible file makes the directory count as full, so Create New asks for a name instead of
  // accepting at once.
  touch(root + "/full/notes.txt");
  // A plain file holds the name, so making a directory called "taken" must fail.
  touch(root + "/full/taken");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  dlg.setDirectory((root + "/full").c_str());
  modalResponder responder;
  // The answers are used strictly in this order: dialog, box, dialog, box, warning, dialog. An
  // extra or missing box would shift all that follow.
  responder.press("Create New");
  responder.press("Cancel");         // the proposal box
  responder.press("Create New");
  responder.act(
      [](FXTopWindow* box) {
        box_field(box)->setText("taken");
        accept_box(box);
      },
      "typed a taken name");
  responder.press("OK");              // the warning
  responder.press("Cancel");          // the open dialog
  EXPECT_EQ(dlg.execute(PLACEMENT_OWNER), 0u);
  ASSERT_EQ(responder.seen().size(), 6u);
  // Index 4 is the warning, the fifth of the six boxes; the last is the open dialog again, still
  // there to be cancelled.
  EXPECT_EQ(responder.seen()[4].title, "Failed Creating Dir");
  EXPECT_NE(responder.text(4).find("Failed to create " + root + "/full/taken"), std::string::npos);
  EXPECT_EQ(dlg.getDirectory(), (root + "/full").c_str());
  EXPECT_EQ(recent(1), "");
}

TEST_F(OpenDialog, NewDirectoryFromTheMenuCreatesOrReportsAnExistingName) {
  make_dir(root + "/here");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  dlg.setDirectory((root + "/here").c_str());
  modalResponder responder;
  std::string proposed;
  responder.act(
      [&proposed](FXTopWindow* box) {
        proposed = box_field(box)->getText().text();
        accept_box(box);
      },
      "accept the default name");
  // Sent without a sender, as no widget is needed for the command. It returns once the name box is
  // closed, so the results can be checked right after.
  sel->handle(nullptr, FXSEL(SEL_COMMAND, TLDirSelector::ID_NEWDIRECTORY), nullptr);
  EXPECT_EQ(proposed, "DirectoryName");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Create New Directory");
  EXPECT_NE(responder.text(0).find("Create new directory in: " + root + "/here"), std::string::npos);
  EXPECT_TRUE(exists(root + "/here/DirectoryName"));
  EXPECT_EQ(dlg.getDirectory(), (root + "/here/DirectoryName").c_str());

  // Again in the same place: the name is taken now.
  dlg.setDirectory((root + "/here").c_str());
  // The field was moved back to /here just before, since creating the directory had made it the
  // current one; otherwise the second DirectoryName would be made inside the first and not clash.
  responder.act(accept_box, "accept the default name");
  responder.press("OK");
  sel->handle(nullptr, FXSEL(SEL_COMMAND, TLDirSelector::ID_NEWDIRECTORY), nullptr);
  // One box from the first round and two from this one, so the report of the existing name is at
  // index 2.
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[2].title, "Already Exists");
  EXPECT_NE(responder.text(2).find("Directory (or file) " + root + "/here/DirectoryName already exists."),
            std::string::npos);
}

TEST_F(OpenDialog, MarkingGivesDatabaseIconsAndDropsEmptyExpanders) {
  // The directory shown; the others are its neighbours in the tree, and it is those items whose
  // icons are checked.
  make_dir(root + "/cur");
  make_dir(root + "/db");
  touch(root + "/db/weights.bin");
  make_dir(root + "/open");
  touch(root + "/open/elements.xml");
  make_dir(root + "/leaf");
  make_dir(root + "/branch");
  make_dir(root + "/branch/sub");
  openDatabase open(root + "/open");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  dlg.setDirectory((root + "/cur").c_str());
  sel->updateButtons();
  // Idle work is given its turn before the icons are read, and the following pump handles the
  // events that come of it.
  harness::pump_idle(1000);
  harness::pump(100);
  // Looks the item up afresh on each call, so no item pointer is kept while the tree may be
  // changing.
  auto item = [&](const char* name) { return sel->findItem((root + "/" + name).c_str()); };
  ASSERT_NE(item("db"), nullptr);
  EXPECT_EQ(item("db")->getClosedIcon(), sel->databaseIcon());
  EXPECT_EQ(item("open")->getClosedIcon(), sel->openDatabaseIcon());
  // Without a subdirectory the item loses its expander, while /branch keeps its own because of
  // /branch/sub.
  EXPECT_FALSE(item("leaf")->hasItems());
  EXPECT_TRUE(item("branch")->hasItems());
  EXPECT_NE(item("leaf")->getClosedIcon(), sel->databaseIcon());
  // Expanding an item marks its children.
  make_dir(root + "/branch/subdb");
  // The directory is made after the first marking, so its database icon can only come from
  // expanding /branch.
  touch(root + "/branch/subdb/elements.xml");
  sel->dirList()->expandTree(item("branch"), TRUE);
  harness::pump_idle(1000);
  ASSERT_NE(item("branch/subdb"), nullptr);
  EXPECT_EQ(item("branch/subdb")->getClosedIcon(), sel->databaseIcon());
  EXPECT_FALSE(item("branch/sub")->hasItems());
  EXPECT_TRUE(harness::check_window(&dlg, "open_dialog"));
  dlg.hide();
}

TEST_F(OpenDialog, SizeIsStoredOnHideAndReadBack) {
  {
    TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
    // With nothing stored, the size is the default of 400 by 300.
    EXPECT_EQ(dlg.getWidth(), 400);
    EXPECT_EQ(dlg.getHeight(), 300);
    dlg.create();
    dlg.show(PLACEMENT_OWNER);
    dlg.resize(520, 410);
    harness::pump(50);
    // Hiding is the step that stores the size; the registry is read only after it.
    dlg.hide();
  }
  EXPECT_EQ(reg().readIntEntry("Directory Dialog", "width", 0), 520);
  EXPECT_EQ(reg().readIntEntry("Directory Dialog", "height", 0), 410);
  TLOpenDialog again(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  EXPECT_EQ(again.getWidth(), 520);
  EXPECT_EQ(again.getHeight(), 410);

  // A stored size too small for the contents opens at the contents' size.
  reg().writeIntEntry("Directory Dialog", "width", 60);
  reg().writeIntEntry("Directory Dialog", "height", 50);
  // The stored 60 by 50 gives way to the size the contents need, so a bad entry cannot open a
  // dialog with its buttons cut off.
  TLOpenDialog tiny(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  EXPECT_TRUE(harness::check_opens_at_default_size(&tiny));
}

TEST_F(OpenDialog, HomeKeyAndPolishTexts) {
  // The application takes ownership of the translator, so the test does not delete it. It must be
  // installed before the dialog is built, as the labels are read right after construction.
  session->app()->setTranslator(new tlTr(session->app()));
  ui_language = kLanguagePolish;
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  EXPECT_TRUE(dlg.getAccelTable()->hasAccel(MKUINT('h', CONTROLMASK)));
  EXPECT_EQ(button_labels(sel), (std::vector<std::string>{"Anuluj", "Stwórz nową", "Otwórz"}));
  EXPECT_EQ(sel->createButton()->getHelpText(), "Stwórz nową bazę nauki w wybranym katalogu.");
  bool directoryLabel = false;
  // Buttons derive from FXLabel, so the search may return them as well; the loop looks for one
  // matching text and ignores the rest.
  for (FXWindow* w : harness::find_all(sel, FXMETACLASS(FXLabel)))
    if (harness::plain_label(static_cast<FXLabel*>(w)->getText()) == "Katalog:") directoryLabel = true;
  EXPECT_TRUE(directoryLabel);
  sel->handle(nullptr, FXSEL(SEL_COMMAND, TLDirSelector::ID_HOME), nullptr);
  // Compared with the home directory of the session, which the test does not assume to be any
  // fixed path.
  EXPECT_EQ(dlg.getDirectory(), session->home().c_str());
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  EXPECT_TRUE(harness::check_window(&dlg, "open_dialog-pl"));
  dlg.hide();
  // The language is global, so Polish would otherwise stay in force for whatever runs next in this
  // process.
  ui_language = kLanguageEnglish;
}

TEST_F(OpenDialog, ClickInTheTreeTakesTheItemsPathAndUpdatesTheButtons) {
  make_dir(root + "/cur");
  make_dir(root + "/db");
  touch(root + "/db/elements.bin");
  TLOpenDialog dlg(session->window(), TLOpenDialog::MODE_OPEN, "Open");
  TLDirSelector* sel = dlg.selector();
  dlg.create();
  dlg.show(PLACEMENT_OWNER);
  dlg.setDirectory((root + "/cur").c_str());
  sel->updateButtons();
  harness::pump(100);
  // An empty directory cannot be opened, so Accept starts disabled and the check after the click
  // shows a real change.
  EXPECT_FALSE(sel->acceptButton()->isEnabled());
  FXint x = 0, y = 0;
  // Scrolled into view first, because item_point finds only visible rows; the pump after it lets
  // the scrolling settle before coordinates are measured.
  sel->dirList()->makeItemVisible(sel->findItem((root + "/db").c_str()));
  harness::pump(50);
  ASSERT_TRUE(item_point(sel->dirList(), sel->findItem((root + "/db").c_str()), x, y));
  harness::send_mouse(sel->dirList(), SEL_LEFTBUTTONPRESS, x, y);
  harness::send_mouse(sel->dirList(), SEL_LEFTBUTTONRELEASE, x, y);
  EXPECT_EQ(dlg.getDirectory(), (root + "/db").c_str());
  EXPECT_TRUE(sel->acceptButton()->isEnabled());
  EXPECT_FALSE(sel->createButton()->isEnabled());
  dlg.hide();
}

TEST_F(OpenDialog, ContextMenuOffersNewDirectoryOnlyWhenOpening) {
  for (FXuchar mode : {TLOpenDialog::MODE_OPEN, TLOpenDialog::MODE_SELECT}) {
    TLOpenDialog dlg(session->window(), mode, "Open");
    TLDirSelector* sel = dlg.selector();
    dlg.create();
    dlg.show(PLACEMENT_OWNER);
    harness::pump(50);
    // Must be set up before the click: the menu runs its own modal loop, and send_mouse does not
    // return until peek has closed it.
    menuPeek peek;
    harness::send_mouse(sel->dirList(), SEL_RIGHTBUTTONRELEASE, 10, 10);
    std::vector<std::string> expected = {"Go to home directory", "Sorting"};
    if (mode == TLOpenDialog::MODE_OPEN) expected.push_back("New directory...");
    // The mode is an unsigned char, which would be printed as a character without the cast.
    EXPECT_EQ(peek.entries, expected) << (int)mode;
    dlg.hide();
  }
}

}  // namespace
