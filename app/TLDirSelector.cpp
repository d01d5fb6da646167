// The directory selector of the open dialog.
#include "app/TLDirSelector.h"
#include "app/art_icon.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "engine/media.h"
#include "engine/store.h"

namespace FX {

// Lets the user settle on one directory through a tree, a path field, a home command and recent
// paths, and shows which directories hold a database. The path field is the shared state: the tree
// and the recent entries write to it, and updateButtons() reads it to decide which buttons are
// enabled. setDirectory() changes field and tree without judging the path, so updateButtons() has
// to be called after it. The icons of further tree items are set in idle time: updateButtons() and
// tree expansion queue chores, and onChoreMark() handles one item per chore and queues the next by
// its path.
FXDEFMAP(TLDirSelector) TLDirSelectorMap[] = {
    FXMAPFUNC(SEL_COMMAND, TLDirSelector::ID_DIRNAME, TLDirSelector::onCmdDirName),
    FXMAPFUNC(SEL_CLICKED, TLDirSelector::ID_DIRLIST, TLDirSelector::onDirListClicked),
    FXMAPFUNC(SEL_DOUBLECLICKED, TLDirSelector::ID_DIRLIST, TLDirSelector::onDirListDoubleClicked),
    FXMAPFUNC(SEL_EXPANDED, TLDirSelector::ID_DIRLIST, TLDirSelector::onDirListExpanded),
    FXMAPFUNC(SEL_OPENED, TLDirSelector::ID_DIRLIST, TLDirSelector::onDirListOpened),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, TLDirSelector::ID_DIRLIST, TLDirSelector::onListMenu),
    FXMAPFUNC(SEL_COMMAND, TLDirSelector::ID_HOME, TLDirSelector::onCmdHome),
    FXMAPFUNC(SEL_COMMAND, TLDirSelector::ID_RECENT, TLDirSelector::onCmdRecent),
    FXMAPFUNC(SEL_UPDATE, TLDirSelector::ID_RECENT, TLDirSelector::onUpdRecent),
    FXMAPFUNC(SEL_COMMAND, TLDirSelector::ID_NEWDIRECTORY, TLDirSelector::onCmdNewDirectory),
    FXMAPFUNC(SEL_UPDATE, TLDirSelector::ID_NEWDIRECTORY, TLDirSelector::onUpdNewDirectory),
    FXMAPFUNCS(SEL_CHORE, TLDirSelector::ID_MARK_CURRENT, TLDirSelector::ID_MARK_CHILDREN,
               TLDirSelector::onChoreMark),
    FXMAPFUNC(SEL_UPDATE, TLDirSelector::ID_RECENT_BOX, TLDirSelector::onUpdRecentBox),
};

FXIMPLEMENT(TLDirSelector, FXPacker, TLDirSelectorMap, ARRAYNUMBER(TLDirSelectorMap))

const char TLDirSelector::kRecentGroup[] = "OpenedTLDBS";

namespace {

// --- Icons ----------------------------------------------------------------
// 16 x 16 pictures as character art: '.' is transparent, other characters
// index the palette.
const art_colour kPalette[] = {
    {'k', FXRGBA(40, 40, 40, 255)},    {'b', FXRGBA(60, 110, 200, 255)}, {'l', FXRGBA(150, 190, 240, 255)},
    {'g', FXRGBA(40, 160, 60, 255)},   {'G', FXRGBA(150, 220, 150, 255)}, {'r', FXRGBA(210, 40, 40, 255)},
    {'y', FXRGBA(230, 190, 70, 255)},  {'Y', FXRGBA(250, 225, 140, 255)}, {'w', FXRGBA(255, 255, 255, 255)},
    {'o', FXRGBA(170, 90, 40, 255)},
};

const char* const kDatabaseArt[16] = {
    "................", "....kkkkkkkk....", "..kkllllllllkk..", ".klllllllllllk..",
    ".kkllllllllllkk.", ".kbkkllllllkkbk.", ".kbbbkkkkkkbbbk.", ".kbbbbbbbbbbbbk.",
    ".klbbbbbbbbbblk.", ".kbkkbbbbbbkkbk.", ".kbbbkkkkkkbbbk.", ".kbbbbbbbbbbbbk.",
    ".klbbbbbbbbbblk.", "..kkbbbbbbbbkk..", "....kkkkkkkk....", "................",
};
const char* const kOpenDatabaseArt[16] = {
    "................", "....kkkkkkkk....", "..kkGGGGGGGGkk..", ".kGGGGGGGGGGGk..",
    ".kkGGGGGGGGGGkk.", ".kgkkGGGGGGkkgk.", ".kgggkkkkkkgggk.", ".kggggggggggggk.",
    ".kGggggggggggGk.", ".kgkkggggggkkgk.", ".kgggkkkkkkgggk.", ".kggggggggggggk.",
    ".kGggggggggggGk.", "..kkggggggggkk..", "....kkkkkkkk....", "................",
};
const char* const kNoAccessArt[16] = {
    "................", ".....rrrrrr.....", "...rrrrrrrrrr...", "..rrrwwwwwwrrr..",
    ".rrrwwwwwwwwrrr.", ".rrwwwwwwwwwwrr.", "rrwwwwwwwwwwwwrr", "rrwrrrrrrrrrrwrr",
    "rrwrrrrrrrrrrwrr", "rrwwwwwwwwwwwwrr", ".rrwwwwwwwwwwrr.", ".rrrwwwwwwwwrrr.",
    "..rrrwwwwwwrrr..", "...rrrrrrrrrr...", ".....rrrrrr.....", "................",
};
const char* const kHomeArt[16] = {
    "................", ".......kk.......", "......kook......", ".....kooook.....",
    "....kooooook....", "...kooooooook...", "..kooooooooook..", ".kkkkkkkkkkkkkk.",
    "..kwwwwwwwwwwk..", "..kwkkwwwwkkwk..", "..kwkkwwwwkkwk..", "..kwwwwwwwwwwk..",
    "..kwwwkkkwwwwk..", "..kwwwkykwwwwk..", "..kkkkkkkkkkkk..", "................",
};
const char* const kNewDirectoryArt[16] = {
    "................", "..........gg....", "..........gg....", "........gggggg..",
    "........gggggg..", "..kkkk....gg....", ".kYYYYk...gg....", "kkkkkkkkkkkkkk..",
    "kYYYYYYYYYYYYk..", "kYyyyyyyyyyyYk..", "kYyyyyyyyyyyYk..", "kYyyyyyyyyyyYk..",
    "kYyyyyyyyyyyYk..", "kYyyyyyyyyyyYk..", "kkkkkkkkkkkkkk..", "................",
};

// The caller owns the icon. IMAGE_KEEP holds on to the pixels after create(), and IMAGE_OWNED
// makes the icon free them when it is deleted.
FXIcon* make_dir_icon(FXApp* app, const char* const art[16]) {
  return make_art_icon(app, art, kPalette, sizeof kPalette / sizeof kPalette[0], FXRGBA(0, 0, 0, 0),
                       IMAGE_OWNED | IMAGE_KEEP);
}

// stat() follows links, so a link to nothing counts as missing, while a plain file counts as
// existing.
bool path_exists(const FXString& path) {
  struct stat st;
  return !path.empty() && stat(path.text(), &st) == 0;
}

bool writable_dir(const FXString& path) {
  struct stat st;
  return !path.empty() && stat(path.text(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.text(), W_OK) == 0;
}

// The path without trailing slashes ("/" stays "/").
FXString strip_slashes(const FXString& path) {
  FXint n = path.length();
  while (n > 1 && path[n - 1] == '/') n--;
  return path.left(n);
}

// "/a/b/" gives "/a/b" and then "/a"; "/a" gives "/", and "/" is its own parent. A relative name
// without a slash has no parent and gives an empty string. "/a//b" gives "/a/", whose extra slash
// the next call strips.
FXString parent_of(const FXString& path) {
  FXString p = strip_slashes(path);
  FXint slash = p.rfind('/');
  if (slash < 0) return FXString::null;
  if (slash == 0) return "/";
  return p.left(slash);
}

// "&" shows as itself in a menu entry only when doubled.
FXString menu_label(const FXString& text) {
  FXString out;
  for (FXint i = 0; i < text.length(); i++) {
    // "a&b" becomes "a&&b"; a single "&" would mark a hot key instead of being shown.
    if (text[i] == '&') out.append('&');
    out.append(text[i]);
  }
  return out;
}

}  // namespace

bool is_database_dir(const char* dir) {
  // With an empty dir, join_dir_name() returns the bare file name, and stat() would then look in
  // the working directory.
  if (!dir || !*dir) return false;
  // One of the three names is enough. Neither the type nor the content of the entry is looked at.
  for (const char* name : {"elements.bin", "elements.xml", "weights.bin"})
    if (path_exists(join_dir_name(dir, name))) return true;
  return false;
}

bool is_empty_dir(const char* dir) {
  DIR* d = opendir(dir);
  if (!d) return false;
  bool empty = true;
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') {
      // One visible entry settles the answer. Leaving by break rather than return lets closedir()
      // run.
      empty = false;
      break;
    }
  closedir(d);
  return empty;
}

FXString join_dir_name(const FXString& dir, const FXString& name) {
  if (dir.empty()) return name;
  // Keeps the root from giving a doubled slash: "/" and "db" make "/db", while "/data" and "db"
  // make "/data/db".
  if (dir[dir.length() - 1] == '/') return dir + name;
  return dir + "/" + name;
}

TLDirSelector::TLDirSelector(FXComposite* p, FXuchar open, FXObject* tgt, FXSelector doubleClickMessage,
                             FXSelector createMessage, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXPacker(p, opts, x, y, w, h),
      openFlag(open),
      recent(p->getApp(), kRecentGroup, this, ID_RECENT),
      notifyTarget(tgt),
      notifyMessage(doubleClickMessage),
      recentBoxHidden(false) {
  FXApp* a = getApp();
  // The icons come before the widgets because the recent entries below take dbIcon. The destructor
  // deletes them.
  dbIcon = make_dir_icon(a, kDatabaseArt);
  openDbIcon = make_dir_icon(a, kOpenDatabaseArt);
  deniedIcon = make_dir_icon(a, kNoAccessArt);
  homeIcon = make_dir_icon(a, kHomeArt);
  newDirIcon = make_dir_icon(a, kNewDirectoryArt);

  recentFrame = new FXVerticalFrame(this, LAYOUT_SIDE_TOP | LAYOUT_FILL_X | FRAME_SUNKEN, 0, 0, 0, 0, 2, 2, 2, 2,
                                    0, 0);
  // With the selector as its target, the frame sends its GUI updates to onUpdRecentBox(), which
  // can then hide it.
  recentFrame->setTarget(this);
  recentFrame->setSelector(ID_RECENT_BOX);
  new FXLabel(recentFrame, tr("Previously opened:"), nullptr, LABEL_NORMAL | JUSTIFY_LEFT | LAYOUT_FILL_X);
  // The entries start without text; onUpdRecent() fills in or hides each one. The number in the
  // user data leads back to the settings key: i = 0 stores 2, which the handlers turn into
  // "FILE2".
  for (int i = 0; i < 3; i++) {
    recentEntries[i] = new FXMenuCommand(recentFrame, FXString::null, dbIcon, this, ID_RECENT, LAYOUT_FILL_X);
    // The entries show FILE2 to FILE4: FILE1 is normally the open database.
    recentEntries[i]->setUserData((void*)(FXival)(i + 2));
  }

  // Packed from the bottom up: the button row, then the path row.
  FXHorizontalFrame* buttons = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_RIGHT | PACK_UNIFORM_WIDTH,
                                                     0, 0, 0, 0, 0, 0, 4, 0);
  cancel = new tlButton(buttons, tr("&Cancel"), nullptr, tgt, FXDialogBox::ID_CANCEL, BUTTON_NORMAL);
  createNew = new tlButton(buttons,
                           lang_text("Crea&te New\tCreate a new database in the selected directory\t@",
                                     "&Stwórz nową\tStwórz nową bazę nauki w wybranym katalogu.\t@"),
                           nullptr, tgt, createMessage, BUTTON_NORMAL);
  accept = new tlButton(buttons, open ? lang_text("&Open", "&Otwórz") : lang_text("&Select", "&Wybierz"),
                        nullptr, tgt, FXDialogBox::ID_ACCEPT, BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT);
  // The button is made in both modes and merely hidden here, so updateButtons() can enable and
  // disable it without a null test.
  if (!open) createNew->hide();
  order_button_row(buttons);

  FXHorizontalFrame* field = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 4,
                                                   0);
  new FXLabel(field, tr("&Directory:"), nullptr, LAYOUT_CENTER_Y);
  // TEXTFIELD_ENTER_ONLY keeps the field from sending its command when it loses the focus. Without
  // it, tabbing away from a half-typed path could bring up the question in onCmdDirName().
  dirname = new FXTextField(field, 25, this, ID_DIRNAME,
                            TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_CENTER_Y);

  FXHorizontalFrame* treeFrame = new FXHorizontalFrame(
      this, LAYOUT_SIDE_TOP | LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0, 0, 0);
  tree = new FXDirList(treeFrame, this, ID_DIRLIST,
                       DIRLIST_NO_OWN_ASSOC | TREELIST_SINGLESELECT | TREELIST_SHOWS_LINES |
                           TREELIST_SHOWS_BOXES | LAYOUT_FILL_X | LAYOUT_FILL_Y);

  // The hot key goes into the table of the enclosing shell window, not of this widget, so it works
  // wherever the focus is in the dialog. The destructor has to take it out again while that shell
  // is still whole.
  FXAccelTable* table = getShell()->getAccelTable();
  if (table) table->addAccel(MKUINT('h', CONTROLMASK), this, FXSEL(SEL_COMMAND, ID_HOME));

  // Needs dirname and tree, so it comes after both are made. The buttons are not updated here; the
  // owner calls updateButtons() before showing the selector.
  setDirectory(FXSystem::getCurrentDirectory());
  tree->setFocus();
}

TLDirSelector::~TLDirSelector() {
  FXAccelTable* table = getShell()->getAccelTable();
  if (table) table->removeAccel(MKUINT('h', CONTROLMASK));
  // A chore left in the application's queue would call into the deleted selector, so all three
  // kinds are withdrawn.
  for (FXSelector id : {ID_MARK_CURRENT, ID_MARK_SIBLINGS, ID_MARK_CHILDREN})
    getApp()->removeChore(this, FXSEL(SEL_CHORE, id));
  delete dbIcon;
  delete openDbIcon;
  delete deniedIcon;
  delete homeIcon;
  delete newDirIcon;
}

void TLDirSelector::create() {
  FXPacker::create();
  // Marks are put on tree items long after this call, and an icon must have its display resource
  // before it can be drawn. The three methods here treat the five icons alike, so a new icon must
  // be added to each list and to the destructor.
  for (FXIcon* icon : {dbIcon, openDbIcon, deniedIcon, homeIcon, newDirIcon}) icon->create();
}

void TLDirSelector::detach() {
  FXPacker::detach();
  for (FXIcon* icon : {dbIcon, openDbIcon, deniedIcon, homeIcon, newDirIcon}) icon->detach();
}

void TLDirSelector::destroy() {
  FXPacker::destroy();
  for (FXIcon* icon : {dbIcon, openDbIcon, deniedIcon, homeIcon, newDirIcon}) icon->destroy();
}

// The field keeps the path as given, while the tree can show just what exists. The two may
// therefore differ afterwards, which updateButtons() checks before it marks the current item.
void TLDirSelector::setDirectory(const FXString& path) {
  dirname->setText(path);
  tree->setDirectory(path);
}

FXString TLDirSelector::getDirectory() const { return dirname->getText(); }

void TLDirSelector::showHiddenFiles(FXbool flag) { tree->showHiddenFiles(flag); }
FXbool TLDirSelector::showHiddenFiles() const { return tree->showHiddenFiles(); }
void TLDirSelector::showFiles(FXbool flag) { tree->showFiles(flag); }
FXbool TLDirSelector::showFiles() const { return tree->showFiles(); }

// The newest path becomes FILE1 and older ones move down, which is why the box lists entries from
// FILE2 on.
void TLDirSelector::recordRecent(const FXString& path) { recent.appendFile(path); }

FXTreeItem* TLDirSelector::findItem(const FXString& path) const {
  // Relative paths are refused because the search starts at the tree's "/" item.
  if (path.empty() || path[0] != '/') return nullptr;
  FXTreeItem* item = tree->getFirstItem();
  while (item && item->getText() != "/") item = item->getNext();
  FXint from = 1;
  // Goes down one level for each path part. For "/data/db" the first pass has from = 1 and end = 5
  // and looks for "data"; the second has from = 6, finds no further slash, takes end = 8 and looks
  // for "db". A part that is not listed makes item null and ends the loop. For "/" the loop does
  // not run and the root item is returned.
  while (item && from < path.length()) {
    FXint end = path.find('/', from);
    if (end < 0) end = path.length();
    // Doubled slashes leave an empty part, which is skipped: in "/data//db" the slash at 6 gives
    // end = from = 6.
    if (end > from) {
      FXString part = path.mid(from, end - from);
      FXTreeItem* child = item->getFirst();
      while (child && child->getText() != part) child = child->getNext();
      item = child;
    }
    from = end + 1;
  }
  return item;
}

// The tree draws an item with its open or its closed icon depending on its state. Setting both
// keeps the mark when the selection moves on. The items do not own the icon, so many can share
// one.
void TLDirSelector::setItemIcon(FXTreeItem* item, FXIcon* icon) {
  tree->setItemOpenIcon(item, icon);
  tree->setItemClosedIcon(item, icon);
}

void TLDirSelector::updateButtons() {
  // Queued before the tests below, so the marking also runs when one of them returns early.
  getApp()->addChore(this, FXSEL(SEL_CHORE, ID_MARK_CURRENT));
  const FXString path = dirname->getText();
  // The marks belong to the tree's current item, which is the field's path
  // only when the tree could show it.
  FXTreeItem* current = tree->getCurrentItem();
  if (current && !same_path(tree->getItemPathname(current).text(), path.text())) current = nullptr;
  // Must come before the database test: the open database's directory would pass that test too and
  // enable Open/Select. Here neither button is enabled.
  if (ldb.data_dir_len > 0 && same_directory(path.text(), ldb.data_dir)) {
    accept->disable();
    createNew->disable();
    return;
  }
  if (is_database_dir(path.text())) {
    accept->enable();
    createNew->disable();
    if (current) setItemIcon(current, dbIcon);
    return;
  }
  accept->disable();
  // At this point the path holds no database. A writable directory allows Create New alone; a
  // missing path, a plain file or a directory without write permission allows neither button.
  if (writable_dir(path)) {
    createNew->enable();
  } else {
    createNew->disable();
    if (current) setItemIcon(current, deniedIcon);
  }
}

void TLDirSelector::markItem(FXTreeItem* item) {
  const FXString path = tree->getItemPathname(item);
  // An item that claims children but lists none has not been expanded yet, so its expand box is
  // still a guess. Looking into the directory settles it; items with listed children are left
  // alone.
  if (item->hasItems() && !item->getFirst()) {
    DIR* d = opendir(path.text());
    if (!d) {
      item->setHasItems(false);
      setItemIcon(item, deniedIcon);
    } else {
      // The scan stops at the first subdirectory, since one is enough to justify the expand box.
      // stat() follows links, so a link to a directory counts as well.
      bool subdirs = false;
      while (!subdirs) {
        struct dirent* e = readdir(d);
        if (!e) break;
        // These two entries are directories themselves and would make every directory seem to have
        // subdirectories.
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        struct stat st;
        subdirs = stat(join_dir_name(path, e->d_name).text(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      closedir(d);
      if (!subdirs) item->setHasItems(false);
    }
    // Changing the flag on the item does not repaint it, so the tree is told to.
    tree->updateItem(item);
  }
  // Comes last so that a database icon replaces the no-access one: a directory that cannot be
  // listed may still let stat() find a known file name in it. Directories without a database keep
  // the icon they have.
  if (is_database_dir(path.text()))
    setItemIcon(item, ldb.data_dir_len > 0 && same_path(path.text(), ldb.data_dir) ? openDbIcon : dbIcon);
}

// There is one remembered path for the sibling walk and one for children. A later post overwrites
// the earlier path, so a new walk takes the place of a pending one. ID_MARK_CURRENT needs no path
// and is queued directly by updateButtons().
void TLDirSelector::postMark(FXSelector id, const FXString& path) {
  if (id == ID_MARK_SIBLINGS)
    siblingsPath = path;
  else
    childrenPath = path;
  getApp()->addChore(this, FXSEL(SEL_CHORE, id));
}

// Each call marks at most one item and queues the next, so events are served between directories
// even when a level is long. With siblings a, b and c and b current, b is marked first, then the
// walk starts at a, passes over b and ends after c. An item that has gone from the tree in the
// meantime ends its walk, because findItem() returns null.
long TLDirSelector::onChoreMark(FXObject*, FXSelector sel, void*) {
  FXTreeItem* current = tree->getCurrentItem();
  FXTreeItem* item;
  switch (FXSELID(sel)) {
    case ID_MARK_CURRENT:
      if (!current) return 1;
      markItem(current);
      // A top-level item has no parent, so no sibling walk starts from it.
      if (current->getParent() && current->getParent()->getFirst())
        postMark(ID_MARK_SIBLINGS, tree->getItemPathname(current->getParent()->getFirst()));
      return 1;
    case ID_MARK_SIBLINGS:
      item = findItem(siblingsPath);
      if (!item) return 1;
      if (item != current) markItem(item);
      if (item->getNext()) postMark(ID_MARK_SIBLINGS, tree->getItemPathname(item->getNext()));
      return 1;
    // ID_MARK_CHILDREN lands here. It marks the expanded item itself, then hands its first child
    // to the sibling walk, which covers the rest of that level.
    default:
      item = findItem(childrenPath);
      if (!item) return 1;
      if (item != current) markItem(item);
      if (item->getFirst()) postMark(ID_MARK_SIBLINGS, tree->getItemPathname(item->getFirst()));
      return 1;
  }
}

long TLDirSelector::onCmdDirName(FXObject*, FXSelector, void*) {
  const FXString path = dirname->getText();
  if (!path_exists(path)) {
    FXString text;
    text.format(lang_text("Create new directory (%s)?", "Stworzyć nowy katalog (%s)?"), path.text());
    // The finished text goes through "%s" because a '%' in the path would otherwise be taken as a
    // format code.
    if (FXMessageBox::question(this, MBOX_OK_CANCEL,
                               lang_text("Create new directory", "Tworzenie nowego katalogu"), "%s",
                               text.text()) != MBOX_CLICKED_OK) {
      // Declining puts the tree's directory back into the field, so the two agree again.
      dirname->setText(tree->getDirectory());
      return 1;
    }
    // Up to two missing ancestors are made on the way: each pass makes the
    // deepest level it can.
    for (int pass = 0; pass < 3; pass++) {
      // With "/a" present and "/a/b/c/d" wanted, the first pass makes "/a/b", the second "/a/b/c"
      // and the third "/a/b/c/d". That is why two missing ancestors take three passes. The umask
      // narrows the mode 0777.
      if (mkdir(path.text(), 0777) == 0) break;
      const FXString up = parent_of(path);
      if (!up.empty() && mkdir(up.text(), 0777) == 0) continue;
      const FXString upUp = parent_of(up);
      if (!upUp.empty()) mkdir(upUp.text(), 0777);
    }
  }
  // The tree alone is moved because the field already holds the path. updateButtons() then judges
  // what is on disk, whether or not the directories could be made.
  tree->setDirectory(path);
  updateButtons();
  return 1;
}

long TLDirSelector::onDirListClicked(FXObject*, FXSelector, void*) {
  updateButtons();
  return 1;
}

long TLDirSelector::onDirListDoubleClicked(FXObject*, FXSelector, void*) {
  // The button's state stands in for a new test of the path, so a double click is passed on just
  // when Open/Select could be pressed.
  if (!accept->isEnabled() || !notifyTarget) return 0;  // the tree expands or collapses the item instead
  notifyTarget->handle(this, FXSEL(SEL_COMMAND, notifyMessage), nullptr);
  return 1;
}

long TLDirSelector::onDirListExpanded(FXObject*, FXSelector, void* ptr) {
  // The marking is queued rather than done at once because the children are listed after this
  // handler returns. By the time the chore runs, the item's first child can be found.
  if (ptr) postMark(ID_MARK_CHILDREN, tree->getItemPathname((FXTreeItem*)ptr));
  return 0;  // the tree still lists the new children itself
}

long TLDirSelector::onDirListOpened(FXObject*, FXSelector, void* ptr) {
  // Keeps the field in step with the tree. updateButtons() reads the field, so the path must be
  // there before it judges a clicked item.
  if (ptr) dirname->setText(tree->getItemPathname((FXTreeItem*)ptr));
  return 1;
}

long TLDirSelector::onListMenu(FXObject*, FXSelector, void* ptr) {
  FXEvent* event = (FXEvent*)ptr;
  // A right-button release after a drag ends a scroll and brings up no menu.
  if (!event || event->moved) return 1;
  FXMenuPane menu(this);
  new FXMenuCommand(&menu, tr("Go to home directory"), homeIcon, this, ID_HOME);
  new FXMenuSeparator(&menu);
  FXMenuPane sorting(this);
  // The sorting entries talk to the tree directly, which both carries out the command and keeps
  // the check marks current.
  new FXMenuCheck(&sorting, tr("Reverse"), tree, FXDirList::ID_SORT_REVERSE);
  new FXMenuCheck(&sorting, tr("Ignore case"), tree, FXDirList::ID_SORT_CASE);
  new FXMenuCheck(&sorting, tr("Hidden files"), tree, FXDirList::ID_TOGGLE_HIDDEN);
  new FXMenuCascade(&menu, tr("Sorting"), nullptr, &sorting);
  if (openFlag) {
    new FXMenuSeparator(&menu);
    new FXMenuCommand(&menu, tr("New directory..."), newDirIcon, this, ID_NEWDIRECTORY);
  }
  menu.create();
  menu.popup(nullptr, event->root_x, event->root_y);
  // Both menus are local variables, so the method has to wait here until the menu closes;
  // returning earlier would destroy it on screen.
  getApp()->runModalWhileShown(&menu);
  return 1;
}

long TLDirSelector::onCmdHome(FXObject*, FXSelector, void*) {
  setDirectory(FXSystem::getHomeDirectory());
  updateButtons();
  return 1;
}

long TLDirSelector::onCmdRecent(FXObject* sender, FXSelector, void*) {
  FXint which = (FXint)(FXival)((FXWindow*)sender)->getUserData();
  FXString key;
  key.format("FILE%d", which);
  // The path is read from the settings by number, not from the entry's label, where "&" is
  // doubled.
  const FXchar* path = getApp()->reg().readStringEntry(kRecentGroup, key.text(), nullptr);
  if (!path || !*path) return 1;
  setDirectory(path);
  updateButtons();
  return 1;
}

long TLDirSelector::onUpdRecent(FXObject* sender, FXSelector, void*) {
  FXMenuCommand* entry = (FXMenuCommand*)sender;
  FXString key;
  key.format("FILE%d", (FXint)(FXival)entry->getUserData());
  const FXchar* path = getApp()->reg().readStringEntry(kRecentGroup, key.text(), nullptr);
  // Runs on every GUI update, so text and visibility are touched just when they differ. An entry
  // whose directory has gone is hidden, and it reappears if the path exists again.
  if (path && path_exists(path)) {
    const FXString label = menu_label(path);
    if (entry->getText() != label) entry->setText(label);
    if (!entry->shown()) entry->show();
  } else if (entry->shown()) {
    entry->hide();
  }
  return 1;
}

long TLDirSelector::onUpdRecentBox(FXObject*, FXSelector, void*) {
  // Hiding is final for this selector. The early return also spares the settings lookups and
  // stat() calls on later updates.
  if (recentBoxHidden) return 1;
  // FILE1 counts here although no entry shows it, so a box with nothing but FILE1 stays, with its
  // heading alone.
  for (int i = 1; i <= 4; i++) {
    FXString key;
    key.format("FILE%d", i);
    const FXchar* path = getApp()->reg().readStringEntry(kRecentGroup, key.text(), nullptr);
    if (path && path_exists(path)) return 1;
  }
  recentBoxHidden = true;
  recentFrame->hide();
  recalc();
  return 1;
}

long TLDirSelector::onCmdNewDirectory(FXObject*, FXSelector, void*) {
  // The new directory goes under the tree's directory, not under a path typed in the field but not
  // yet entered. onUpdNewDirectory() tests the same directory.
  const FXString dir = tree->getDirectory();
  FXInputDialog ask(this, tr("Create New Directory"),
                    FXString(lang_text("Create new directory in: ", "Stwórz nowy katalog w: ")) + dir, newDirIcon);
  ask.setText(lang_text("DirectoryName", "NowyKatalog"));
  if (!ask.execute(PLACEMENT_OWNER)) return 1;
  const FXString path = join_dir_name(dir, ask.getText());
  FXString text;
  // This also catches an empty name: "/data" and "" join to "/data/", which exists.
  if (path_exists(path)) {
    text.format(lang_text("Directory (or file) %s already exists.\n", "Katalog (lub plik) o nazwie %s już istnieje.\n"),
                path.text());
    FXMessageBox::error(this, MBOX_OK, tr("Already Exists"), "%s", text.text());
  } else if (mkdir(path.text(), 0777) != 0) {
    text.format(lang_text("Cannot create directory %s.\n", "Nie można stworzyć katalogu %s.\n"), path.text());
    FXMessageBox::error(this, MBOX_OK, tr("Cannot Create"), "%s", text.text());
  } else {
    setDirectory(path);
    updateButtons();
  }
  return 1;
}

long TLDirSelector::onUpdNewDirectory(FXObject* sender, FXSelector, void*) {
  // The menu entry is the sender, and it greys itself out on ID_DISABLE.
  sender->handle(this, FXSEL(SEL_COMMAND, writable_dir(tree->getDirectory()) ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

}  // namespace FX
