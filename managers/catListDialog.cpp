// The category picker. Rows keep category ids, never indexes: creating,
// re-parenting and the counters all may reorder the category array.
#include "managers/catListDialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "engine/stats.h"
#include "managers/editCategoryName.h"
#include "window/main_window_ids.h"

namespace {

// ---- icons ------------------------------------------------------------------
constexpr int kIconSize = 16;
// A row's icon and the gap after it, before its name.
constexpr int kRowIconRoom = kIconSize + 4;
// Pixels left at this colour come out transparent, because make_icon fills the whole buffer with
// it first and passes it to FXIcon as the alpha colour.
const FXColor kClear = FXRGB(255, 0, 255);
const FXColor kOutline = FXRGB(96, 64, 0);
const FXColor kFolder = FXRGB(240, 200, 80);
const FXColor kSheet = FXRGB(255, 255, 255);
const FXColor kStar = FXRGB(220, 40, 40);
const FXColor kPencil = FXRGB(40, 90, 200);

enum iconKind { ICON_FOLDER, ICON_FOLDER_SHEET, ICON_FOLDER_STAR, ICON_RENAME };

// Both corners are inclusive and nothing is clipped, so callers must stay within 0..15. The border
// is one pixel wide: the tab from (1,3) to (6,5) has only x 2..5 of row 4 left for the fill
// colour.
void fill_rect(FXColor* pix, int x0, int y0, int x1, int y1, FXColor fill, FXColor edge) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      pix[y * kIconSize + x] = (y == y0 || y == y1 || x == x0 || x == x1) ? edge : fill;
}

// Shapes are painted over one another, so the order of the calls decides what hides what. The
// buffer comes from FXMALLOC because IMAGE_OWNED hands it to the icon, which releases it with
// FOX's allocator. The caller owns the returned icon.
FXIcon* make_icon(FXApp* app, iconKind kind) {
  FXColor* pix;
  FXMALLOC(&pix, FXColor, kIconSize * kIconSize);
  std::fill(pix, pix + kIconSize * kIconSize, kClear);
  if (kind == ICON_RENAME) {
    fill_rect(pix, 1, 1, 10, 7, kSheet, kOutline);  // speech bubble
    // The bubble's tail: pixels (3,8) and (2,9), just under its lower edge.
    pix[8 * kIconSize + 3] = pix[9 * kIconSize + 2] = kOutline;
    // Each step also colours the pixel to the left, giving a stroke two pixels wide from (6,14) up
    // to (13,7), clear of the bubble, which ends at x 10.
    for (int k = 0; k < 8; ++k) {  // pencil, lower left to upper right
      int x = 6 + k, y = 14 - k;
      pix[y * kIconSize + x] = kPencil;
      pix[y * kIconSize + x - 1] = kPencil;
    }
  } else {
    fill_rect(pix, 1, 3, 6, 5, kFolder, kOutline);  // tab
    // The sheet has to come before the folder body, which then covers it from row 5 down and
    // leaves rows 1 to 4 sticking out.
    if (kind == ICON_FOLDER_SHEET) fill_rect(pix, 5, 1, 12, 9, kSheet, kOutline);
    fill_rect(pix, 1, 5, 14, 13, kFolder, kOutline);
    if (kind == ICON_FOLDER_STAR) {
      // With arms of three pixels this centre reaches x 8..14 and y 1..7, which stays inside the
      // icon. The second loop adds the four diagonal neighbours of the centre.
      const int cx = 11, cy = 4;
      for (int d = -3; d <= 3; ++d) {
        pix[cy * kIconSize + cx + d] = kStar;
        pix[(cy + d) * kIconSize + cx] = kStar;
      }
      for (int d = -1; d <= 1; d += 2) {
        pix[(cy + d) * kIconSize + cx + d] = kStar;
        pix[(cy + d) * kIconSize + cx - d] = kStar;
      }
    }
  }
  return new FXIcon(app, pix, kClear, IMAGE_OWNED | IMAGE_ALPHACOLOR, kIconSize, kIconSize);
}

// ---- rows -------------------------------------------------------------------
int row_id(const FXFoldingItem* row) { return static_cast<int>(reinterpret_cast<FXival>(row->getData())); }

// Turns a row into the present array index of its category, and a null row into -1. Use the result
// at once: after anything that reorders the categories it may point at another one, so look it up
// again.
int row_index(const FXFoldingItem* row) { return row ? category_index_by_id(row_id(row)) : -1; }

// The decimal number in the given tab-separated section, 0 without one.
int section_number(const FXString& text, int section) {
  FXString s = text.section('\t', section);
  return s.empty() ? 0 : atoi(s.text());
}

// The column that the number comparators read. FOX passes a sort function just the two rows, so
// the column has to travel outside the arguments and must be set before sortItems runs.
int sort_column = 1;

// Column k of a row is the k-th tab-separated section of its text, counted from 0 for the name.
// For "Math\t12\t3\t5" and column 2 the value compared is 3. Comparing instead of subtracting
// keeps large values from overflowing.
FXint numbers_ascending(const FXFoldingItem* a, const FXFoldingItem* b) {
  int x = section_number(a->getText(), sort_column), y = section_number(b->getText(), sort_column);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Swapping the arguments reverses the order while equal numbers still compare as 0.
FXint numbers_descending(const FXFoldingItem* a, const FXFoldingItem* b) { return numbers_ascending(b, a); }

myApp* settings() { return application; }

}  // namespace

// ---- myFoldingList ------------------------------------------------------------

FXDEFMAP(myFoldingList) myFoldingListMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXFoldingList::ID_HEADER_CHANGE, myFoldingList::onHeaderClicked),
};

FXIMPLEMENT(myFoldingList, FXFoldingList, myFoldingListMap, ARRAYNUMBER(myFoldingListMap))

myFoldingList::myFoldingList(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts)
    : FXFoldingList(p, tgt, sel, opts) {}

// Adds up the number columns, a name column wide enough for its header plus two indents and an
// icon, and the vertical scroll bar, whether or not it is shown. With fewer than two headers there
// are no number columns, so FOX's own width is used.
FXint myFoldingList::getDefaultWidth() {
  const int columns = getNumHeaders();
  if (columns < 2) return FXFoldingList::getDefaultWidth();
  const FXint names = getFont()->getTextWidth(getHeaderText(0)) + 2 * getIndent() + kRowIconRoom;
  return columnWidth * (columns - 1) + names + verticalScrollBar()->getDefaultWidth();
}

// Gives the name column whatever the fixed number columns leave over. The base layout runs first
// because it decides whether the scroll bar is shown. With a width of 400, three number columns of
// 80 and a 16 pixel scroll bar, the name column gets 400 - 240 - 16 = 144.
void myFoldingList::layout() {
  FXFoldingList::layout();
  int columns = getNumHeaders();
  if (columns < 2) return;
  int first = getWidth() - columnWidth * (columns - 1);
  if (verticalScrollBar()->shown()) first -= verticalScrollBar()->getWidth();
  // In a very narrow list the remainder can be zero or negative, which is no usable column width.
  first = FXMAX(first, 1);
  // The second pass is needed only when the width really changed. It calls the base class
  // directly, so this method does not call itself.
  if (header->getItemSize(0) != first) {
    header->setItemSize(0, first);
    FXFoldingList::layout();
  }
}

// Sorts by the clicked column, whose number arrives in ptr, and reverses the order on each further
// click. The arrow stored in the header is the only memory of the last direction: FALSE after an
// ascending sort, TRUE after a descending one, MAYBE for a column not sorted by.
long myFoldingList::onHeaderClicked(FXObject*, FXSelector, void* ptr) {
  const int column = static_cast<int>(reinterpret_cast<FXival>(ptr));
  if (column < 0 || column >= getNumHeaders()) return 1;
  for (int k = 0; k < getNumHeaders(); ++k)
    if (k != column) header->setArrowDir(k, MAYBE);
  const FXbool before = header->getArrowDir(column);
  bool ascending;
  if (column == 0) {
    // A column without an arrow reads MAYBE. That counts as "not FALSE" here, so names start
    // ascending, but as "not TRUE" in the other branch, so numbers start with the largest first.
    ascending = before != FALSE;
    setSortFunc(ascending ? FXFoldingList::ascendingCase : FXFoldingList::descendingCase);
  } else {
    ascending = before == TRUE;
    sort_column = column;
    setSortFunc(ascending ? numbers_ascending : numbers_descending);
  }
  header->setArrowDir(column, ascending ? FALSE : TRUE);
  sortItems();
  return 1;
}

// ---- catListDialog --------------------------------------------------------------

FXDEFMAP(catListDialog) catListDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, catListDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_SELECT_ALL, catListDialog::onCmdSelectAll),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, catListDialog::ID_SELECT_ALL, catListDialog::onSelectAllRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_NEW_CATEGORY, catListDialog::onCmdNewCategory),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_NEW_SUBCATEGORY, catListDialog::onCmdNewSubcategory),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_RENAME, catListDialog::onCmdRename),
    FXMAPFUNC(SEL_BEGINDRAG, catListDialog::ID_LIST, catListDialog::onListBeginDrag),
    FXMAPFUNC(SEL_DRAGGED, catListDialog::ID_LIST, catListDialog::onListDragged),
    FXMAPFUNC(SEL_DND_MOTION, catListDialog::ID_LIST, catListDialog::onListDNDMotion),
    FXMAPFUNC(SEL_DND_DROP, catListDialog::ID_LIST, catListDialog::onListDNDDrop),
    FXMAPFUNC(SEL_ENDDRAG, catListDialog::ID_LIST, catListDialog::onListEndDrag),
    FXMAPFUNC(SEL_DOUBLECLICKED, catListDialog::ID_LIST, catListDialog::onListDoubleClicked),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, catListDialog::ID_LIST, catListDialog::onListRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_AUTO_REPLACE, catListDialog::onCmdAutoReplace),
    FXMAPFUNC(SEL_UPDATE, catListDialog::ID_AUTO_REPLACE, catListDialog::onUpdAutoReplace),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_NORMAL_FORCE, catListDialog::onCmdNormalForceMode),
    FXMAPFUNC(SEL_COMMAND, catListDialog::ID_RANDOM_FORCE, catListDialog::onCmdRandomForceMode),
};

FXIMPLEMENT(catListDialog, FXDialogBox, catListDialogMap, ARRAYNUMBER(catListDialogMap))

catListDialog::catListDialog(FXWindow* owner, FXuint flags, const FXString& title, const char*)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_BORDER | DECOR_RESIZE, 0, 0, settings()->width_catdialog,
                  settings()->height_catdialog) {
  // The flags are decoded before any widget is built because the rest of the constructor, and
  // fillList at its end, depend on them.
  multiple = (flags & CATLIST_MULTIPLE) != 0;
  queueView = (flags & CATLIST_QUEUE_VIEW) != 0;
  reviewView = (flags & CATLIST_REVIEW_VIEW) != 0;
  // This compares all three low bits, not one: any of them set beyond CATLIST_MULTIPLE turns the
  // force menu off. The result also matters to fillList, which leaves out categories without
  // elements when the menu is present.
  forceMenu = (flags & 0x07) == CATLIST_MULTIPLE && !(flags & CATLIST_NO_FORCE_MENU);
  createMode = (flags & CATLIST_CREATE) != 0;
  draggable = (flags & CATLIST_DRAGGABLE) != 0;

  folderIcon = make_icon(getApp(), ICON_FOLDER);
  folderSheetIcon = make_icon(getApp(), ICON_FOLDER_SHEET);
  folderStarIcon = make_icon(getApp(), ICON_FOLDER_STAR);
  renameIcon = make_icon(getApp(), ICON_RENAME);
  // The drag type is registered once and kept in the settings, so that later dialogs reuse it.
  // Zero means it has not been registered yet.
  if (draggable && !settings()->myDragTypeList)
    settings()->myDragTypeList = getApp()->registerDragType("myDragTypeList");

  // Rows on the bottom side are built first so that the list can take the rest.
  tlRow* row = new tlRow(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | buttons_row_options(getApp()));
  if (queueView) {
    // The target is the owner window, not this dialog, so the owner receives the toggle; the
    // dialog only sets the initial check mark.
    FXCheckButton* random = new FXCheckButton(
        row,
        expand_help_marker(lang_text("Random\tPicking randomly item from the queue.txt\t@",
                                     "Losowo\tLosowe wybieranie elementów z queue.txt\t@")),
        owner, main_window_ids::ID_TOGGLE_RANDOM_QUEUE, CHECKBUTTON_NORMAL | LAYOUT_CENTER_Y);
    random->setCheck(settings()->randomqueue != 0);
  }
  if (flags & CATLIST_ADD_TO_QUEUE)
    new FXCheckButton(row,
                      expand_help_marker(lang_text(
                          "Add To The Queue\tAdd items to the queue (without grading), not to the learning process\t@",
                          "Dodaj do kolejki\tDodawaj elementy do kolejki (bez oceniania), nie do procesu nauki\t@")),
                      owner, main_window_ids::ID_INPUT_TO_QUEUE, CHECKBUTTON_NORMAL | LAYOUT_CENTER_Y);
  const FXuint buttonOpts = BUTTON_NORMAL | LAYOUT_RIGHT | LAYOUT_CENTER_Y;
  if (multiple) {
    acceptButton = new tlButton(row,
                                lang_text("&Select\tChoose selected category and close this dialog",
                                          "&Wybierz\tWybierz zaznaczone kategorie i zamknij to okno"),
                                nullptr, this, FXDialogBox::ID_ACCEPT, buttonOpts | BUTTON_DEFAULT | BUTTON_INITIAL);
    new tlButton(row, lang_text("Select &All\tSelect all categories", "Wybierz &wszystkie\tWybierz wszystkie kategorie"),
                 nullptr, this, ID_SELECT_ALL, buttonOpts);
  } else {
    acceptButton = new tlButton(row, lang_text("&Select\tSelect a category", "&Wybierz\tWybierz kategorię"), nullptr,
                                this, FXDialogBox::ID_ACCEPT, buttonOpts | BUTTON_DEFAULT | BUTTON_INITIAL);
    if (createMode)
      new tlButton(row, lang_text("C&reate\tCreate new category", "&Utwórz\tUtwórz nową kategorię"), nullptr, this,
                   ID_NEW_CATEGORY, buttonOpts);
  }
  new tlButton(row, lang_text("&Cancel", "&Anuluj"), nullptr, this, FXDialogBox::ID_CANCEL, buttonOpts);
  if (forceMenu) {
    // The order of the two options matters: the first is number 0 and the second number 1, the
    // same values that randomforce takes. The option menu does not own the popup, so the
    // destructor deletes it.
    forcePopup = new FXPopup(this);
    new FXOption(forcePopup,
                 expand_help_marker(lang_text(
                     "Normal Force Mode\tFavor items due to scheduled review soon, don't stop until Stop is pressed\t@",
                     "Normalny tryb wymuszony\tFaworyzuj elementy, których powtórka wypada wkrótce; nie kończ, "
                     "dopóki nie naciśniesz Stop\t@")),
                 nullptr, this, ID_NORMAL_FORCE, JUSTIFY_HZ_APART | ICON_AFTER_TEXT);
    new FXOption(forcePopup,
                 expand_help_marker(lang_text(
                     "Random Force Mode\tPick items randomly, review items once, stop when all reviewed\t@",
                     "Losowy tryb wymuszony\tWybieraj elementy losowo, każdy powtórz raz, zakończ po powtórzeniu "
                     "wszystkich\t@")),
                 nullptr, this, ID_RANDOM_FORCE, JUSTIFY_HZ_APART | ICON_AFTER_TEXT);
    FXOptionMenu* menu =
        new FXOptionMenu(row, forcePopup, LAYOUT_RIGHT | LAYOUT_CENTER_Y | FRAME_RAISED | FRAME_THICK |
                                              JUSTIFY_HZ_APART | ICON_AFTER_TEXT);
    // Any stored value other than 1 shows as the normal mode.
    menu->setCurrentNo(settings()->randomforce == 1 ? 1 : 0);
  }

  if (flags & CATLIST_AUTO_REPLACE) {
    // Children on the bottom side stack upwards in the order they are built, so the separator lies
    // right above the button row and the replace row above the separator.
    new FXHorizontalSeparator(this, LAYOUT_SIDE_BOTTOM | SEPARATOR_GROOVE | LAYOUT_FILL_X);
    FXHorizontalFrame* replaceRow = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
    const char* cloze = settings()->clozestring.text();
    FXString label, tip;
    label.format(lang_text("Auto-replace part of question that make up answer with \"%s\"",
                           "Automatycznie zastępuj część pytania tworzącą odpowiedź przez \"%s\""),
                 cloze);
    tip.format(lang_text("If answer (auto-grabbed-from-clipboard) is longer than 3 characters and constitutes a part "
                         "of question, replace it in question with %s",
                         "Jeśli odpowiedź (pobrana automatycznie ze schowka) jest dłuższa niż 3 znaki i stanowi "
                         "część pytania, zastąp ją w pytaniu przez %s"),
               cloze);
    new FXCheckButton(replaceRow, expand_help_marker(label + "\t" + tip + "\t@"), this, ID_AUTO_REPLACE,
                      CHECKBUTTON_NORMAL);
  }

  // Extended selection lets several rows be selected at once for the multiple mode; browse
  // selection keeps the picker to a single row.
  FXuint listOpts = FOLDINGLIST_SHOWS_LINES | FOLDINGLIST_SHOWS_BOXES | FOLDINGLIST_ROOT_BOXES | LAYOUT_FILL |
                    (multiple ? FOLDINGLIST_EXTENDEDSELECT : FOLDINGLIST_BROWSESELECT);
  FXVerticalFrame* listFrame = new FXVerticalFrame(this, LAYOUT_FILL | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0,
                                                   0, 0);
  tree = new myFoldingList(listFrame, this, ID_LIST, listOpts);
  if (draggable) tree->dropEnable();

  const char* numberHead = queueView ? lang_text("Queue", "Kolejka") : lang_text("For review", "Do powtórki");
  FXFont* font = getApp()->getNormalFont();
  // One width serves all number columns, measured from the "For review" text, or from "Queue" in
  // the queue view. The "| 1" makes half the font height odd: a text of 60 pixels and a font
  // height of 16 give 60 + 9 + 14 = 83.
  tree->columnWidth = font->getTextWidth(numberHead, static_cast<FXuint>(strlen(numberHead))) +
                      ((font->getFontHeight() / 2) | 1) + 14;
  // The width given here is provisional; myFoldingList::layout stretches the name column
  // afterwards.
  tree->appendHeader(lang_text("Category", "Kategoria"), nullptr, tree->columnWidth);
  // The headers must match, in number and order, the tab-separated sections that fillList writes
  // for the same view. Sorting also relies on this, as it uses the header number as the section
  // number.
  if (queueView) {
    tree->appendHeader(lang_text("Queue", "Kolejka"), nullptr, tree->columnWidth);
  } else if (reviewView) {
    tree->appendHeader(lang_text("For review", "Do powtórki"), nullptr, tree->columnWidth);
  } else {
    tree->appendHeader(lang_text("Items", "Elementy"), nullptr, tree->columnWidth);
    tree->appendHeader(lang_text("For review", "Do powtórki"), nullptr, tree->columnWidth);
    tree->appendHeader(lang_text("Queue", "Kolejka"), nullptr, tree->columnWidth);
  }
  // No category is asked for, so in single mode the one remembered from the last time becomes
  // current, if it has a row.
  fillList(-1);
  tree->setFocus();
}

// The size is saved for the next dialog, whose constructor reads it. The icons are shared by many
// rows and menu entries, none of which own them, so they are deleted here.
catListDialog::~catListDialog() {
  settings()->width_catdialog = getWidth();
  settings()->height_catdialog = getHeight();
  delete folderIcon;
  delete folderSheetIcon;
  delete folderStarIcon;
  delete renameIcon;
  delete forcePopup;
}

void catListDialog::create() {
  // Created by itself because no row may be showing this icon yet; a category only gets it once it
  // has descendants, for example after a drop.
  folderSheetIcon->create();
  FXDialogBox::create();
  raise_to_default_size(this);
}

// Walks down through children and siblings, collapsed ones included. The result is null for an
// unknown id and also for a category that the current view filters out.
FXFoldingItem* catListDialog::findRow(int id) const {
  for (FXFoldingItem* row = tree->getFirstItem(); row; row = row->getBelow())
    if (row_id(row) == id) return row;
  return nullptr;
}

// selectItem adds to the selection, so in single mode the old selection is cleared first. In
// multiple mode the other selected rows stay selected.
void catListDialog::makeCurrent(FXFoldingItem* row) {
  if (!multiple) tree->killSelection();
  tree->setCurrentItem(row);
  tree->selectItem(row);
  tree->makeItemVisible(row);
}

// Rebuilds all rows from the engine's counters. The argument is a category index as it stands
// before the call, or -1 for none. Existing rows are destroyed, so a row pointer held by a caller
// is dead afterwards; keep the id instead.
void catListDialog::fillList(int select) {
  tree->clearItems();
  // The counters sort the categories parents first, which may move the
  // requested index: follow it by id.
  const int selectId = category_valid(select) ? category_id(select) : -1;
  // The array ends with an entry whose elements field is -1 and is freed below. If it is null, the
  // list stays empty.
  category_counts* counts = category_counters();
  // The index is looked up again after the sort: if the category with id 7 moved from index 2 to
  // index 5, select becomes 5.
  select = selectId < 0 ? -1 : category_index_by_id(selectId);
  std::unordered_map<int, FXFoldingItem*> rows;
  std::vector<FXFoldingItem*> orphans;
  const std::set<uint32_t>& chosen = settings()->lastchosencategories;
  for (int i = 0; counts && counts[i].elements != -1; ++i) {
    const category_counts& c = counts[i];
    // The shown number covers the whole branch: 2 due in the category itself and 5 below it make
    // 7.
    const int due = c.due_own + c.due_descendants;
    // A category skipped by these filters may still be the parent of one that is kept. The kept
    // one then finds no parent row and ends up at the top level.
    if (queueView) {
      if (c.queue_items == 0) continue;
    } else if (reviewView) {
      if (due == 0) continue;
    }
    if (forceMenu && c.elements == 0) continue;
    const category* cat = category_at(i);
    FXString text;
    if (queueView)
      text.format("%s\t%d", cat->name, c.queue_items);
    else if (reviewView)
      text.format("%s\t%d", cat->name, due);
    else
      text.format("%s\t%d\t%d\t%d", cat->name, c.elements, due, c.queue_items);
    FXIcon* icon = c.descendants > 0 ? folderSheetIcon : folderIcon;
    // The id is stored in the pointer value itself, with nothing allocated; row_id casts it back
    // the same way.
    void* data = reinterpret_cast<void*>(static_cast<FXival>(cat->id));
    FXFoldingItem* row;
    if (category_is_root(i)) {
      row = tree->appendItem(nullptr, text, icon, icon, data);
    } else {
      // Normally the parent's row is already there, as parents are sorted first. The map is keyed
      // by id, while the parent field holds an index.
      auto parent = rows.find(category_id(cat->parent));
      if (parent != rows.end()) {
        row = tree->appendItem(parent->second, text, icon, icon, data);
      } else {
        row = tree->appendItem(nullptr, text, icon, icon, data);
        orphans.push_back(row);
      }
    }
    rows[cat->id] = row;
    if (draggable) row->setDraggable(true);
    // In multiple mode several rows can match. All of them are selected, and the last one stays
    // current.
    if (i == select || (multiple && chosen.count(static_cast<uint32_t>(i)))) {
      tree->selectItem(row);
      tree->setCurrentItem(row);
      tree->makeItemVisible(row);
    }
  }
  // A second pass, once all rows exist, for children that came before their parent. An orphan
  // whose parent has no row stays at the top level, and a category that names itself as parent is
  // not moved under itself.
  for (FXFoldingItem* row : orphans) {
    int i = row_index(row);
    if (i < 0) continue;
    auto parent = rows.find(category_id(category_at(i)->parent));
    if (parent != rows.end() && parent->second != row) tree->moveItem(nullptr, parent->second, row);
  }
  free(counts);
  // Keeps the current row and the selection in step: anyChecked and collectChecked look at the
  // selection, while getSelectedCategory looks at the current row.
  if (FXFoldingItem* current = tree->getCurrentItem()) {
    tree->selectItem(current);
    tree->makeItemVisible(current);
  }
  // The remembered category is used only when no valid one was asked for. If the view has no row
  // for it, the current row is left as it is.
  if (!multiple && select == -1 && category_valid(settings()->lastchosencategory))
    if (FXFoldingItem* row = findRow(category_id(settings()->lastchosencategory))) makeCurrent(row);
}

bool catListDialog::anyChecked() const {
  for (FXFoldingItem* row = tree->getFirstItem(); row; row = row->getBelow())
    if (row->isSelected()) return true;
  return false;
}

// Appends the present indexes of the selected rows in display order, without clearing the vector.
// Rows whose category can no longer be found are left out.
void catListDialog::collectChecked(std::vector<int>& out) const {
  for (FXFoldingItem* row = tree->getFirstItem(); row; row = row->getBelow()) {
    int i = row->isSelected() ? row_index(row) : -1;
    if (i >= 0) out.push_back(i);
  }
}

// Returns null after Select All, meaning no filter, and otherwise an array from new[] that the
// caller must release with delete[]. It also replaces the remembered set that fillList preselects
// from. Going through the set sorts the indexes: selected rows with indexes 4 and 1 give 1, 4, -1.
category_filter* catListDialog::getCheckedCategories() {
  if (allChosen) return nullptr;
  std::vector<int> checked;
  collectChecked(checked);
  std::set<uint32_t>& chosen = settings()->lastchosencategories;
  chosen.clear();
  for (int i : checked) chosen.insert(static_cast<uint32_t>(i));
  category_filter* out = new category_filter[chosen.size() + 1];
  int n = 0;
  for (uint32_t i : chosen) out[n++] = static_cast<int>(i);
  out[n] = -1;
  return out;
}

// Returns an index, negative without a current row. Only a valid choice is remembered, so a failed
// call does not wipe the earlier one.
int catListDialog::getSelectedCategory() {
  int i = row_index(tree->getCurrentItem());
  if (i >= 0) settings()->lastchosencategory = i;
  return i;
}

// Returns the id, which survives reordering, and not an index as getSelectedCategory does; -1
// means no current row.
int catListDialog::currentItem() const {
  FXFoldingItem* row = tree->getCurrentItem();
  return row ? row_id(row) : -1;
}

void catListDialog::selectCategory(int id) {
  if (FXFoldingItem* row = findRow(id)) makeCurrent(row);
}

long catListDialog::onCmdAccept(FXObject* sender, FXSelector sel, void* ptr) {
  // In multiple mode an empty selection is swallowed here and the dialog stays open.
  if (multiple && !anyChecked()) return 1;
  return FXDialogBox::onCmdAccept(sender, sel, ptr);
}

long catListDialog::onListDoubleClicked(FXObject*, FXSelector, void*) {
  // Goes through the message map, so a double click passes the same check as the button.
  if (tree->getCurrentItem()) handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
  return 1;
}

long catListDialog::onCmdSelectAll(FXObject* sender, FXSelector, void* ptr) {
  // The flag makes getCheckedCategories return null. The base class is then called directly,
  // because this dialog's own onCmdAccept would refuse when no row is selected.
  allChosen = true;
  return FXDialogBox::onCmdAccept(sender, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), ptr);
}

long catListDialog::onSelectAllRightBtnRelease(FXObject*, FXSelector, void*) {
  tree->killSelection(TRUE);
  return 1;
}

// Asks for a name and adds the category under the current row or at the top level. The parent's
// name is handed to the dialog only when the user has a choice between the two, that is with a
// current row and outside the subcategory command.
void catListDialog::newCategory(bool subcategoryOnly) {
  FXFoldingItem* current = tree->getCurrentItem();
  const int parent = row_index(current);
  const int before = category_count();
  editCategoryName dialog(this, catNameForm::newCategory,
                          subcategoryOnly || parent < 0 ? nullptr : category_at(parent)->name);
  if (dialog.execute(PLACEMENT_CURSOR)) {
    // Without a current row there is nothing to be a subcategory of.
    const bool main = parent < 0 || (!subcategoryOnly && dialog.getMode() == 1);
    const int made = category_find_or_add(dialog.getText().text(), main ? -1 : parent);
    // category_find_or_add may return a category that already exists, so the database is marked as
    // changed only when the count has grown.
    if (category_count() > before) touch_db();
    fillList(made);
  }
  acceptButton->setFocus();
}

long catListDialog::onCmdNewSubcategory(FXObject*, FXSelector, void*) {
  newCategory(true);
  return 1;
}

long catListDialog::onCmdNewCategory(FXObject*, FXSelector, void*) {
  newCategory(false);
  return 1;
}

long catListDialog::onCmdRename(FXObject*, FXSelector, void*) {
  FXFoldingItem* current = tree->getCurrentItem();
  const int i = row_index(current);
  if (i < 0) return 1;
  category* cat = category_at(i);
  editCategoryName dialog(this, catNameForm::rename, cat->name);
  if (dialog.execute(PLACEMENT_CURSOR)) {
    // The name is brought to its stored form before the check, so that the comparison uses exactly
    // what would be saved.
    const FXString name = FXString(category_stored_name(dialog.getText().text()).c_str());
    // Only names under the same parent are compared, with -1 standing for the top level, so equal
    // names in different branches are allowed.
    if (category_name_exists(name.text(), category_is_root(i) ? -1 : cat->parent)) {
      FXMessageBox::information(this, MBOX_OK, lang_text("Category Already Exists", "Kategoria już istnieje"), "%s",
                                lang_text("Category having the name already exists.",
                                          "Kategoria o tej nazwie już istnieje."));
    } else {
      touch_db();
      // The name is heap memory owned by the category, hence the free and the fresh copy.
      free(cat->name);
      cat->name = xstrdup(name.text());
      FXString text = current->getText();
      const int tab = text.find('\t');
      // Replaces the text up to the first tab and keeps the numbers, which saves a refill:
      // "Old\t12\t3\t5" becomes "New\t12\t3\t5". The row keeps its place even if the list was
      // sorted by name.
      current->setText(tab < 0 ? name : name + text.mid(tab, text.length() - tab));
      tree->updateItem(current);
    }
  }
  acceptButton->setFocus();
  return 1;
}

// Climbs from row to the top level looking for top. A row counts as part of its own subtree, so
// this also catches a row dropped on itself.
bool catListDialog::isInSubtree(FXFoldingItem* row, FXFoldingItem* top) {
  for (FXFoldingItem* r = row; r; r = r->getParent())
    if (r == top) return true;
  return false;
}

// Takes screen coordinates, as drag events carry them in root_x and root_y, and gives null where
// no row is.
FXFoldingItem* catListDialog::rowUnderPointer(FXint x, FXint y) const {
  FXint lx, ly;
  tree->translateCoordinatesFrom(lx, ly, getRoot(), x, y);
  return tree->getItemAt(lx, ly);
}

// The list's own area (its header included) where no row is.
bool catListDialog::overEmptyPart(FXint rootX, FXint rootY) const {
  FXint lx, ly;
  tree->translateCoordinatesFrom(lx, ly, getRoot(), rootX, rootY);
  // Outside the list the answer must be false, or releasing the button elsewhere on the screen
  // would turn a subcategory into a main one.
  if (lx < 0 || ly < 0 || lx >= tree->getWidth() || ly >= tree->getHeight()) return false;
  return tree->getItemAt(lx, ly) == nullptr;
}

long catListDialog::onListBeginDrag(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // Tests the point where the button went down, since the pointer may have moved to another row
  // before the drag was recognised.
  if (!draggable || !tree->getItemAt(event->click_x, event->click_y)) return 0;
  FXDragType type = settings()->myDragTypeList;
  if (!tree->beginDrag(&type, 1)) return 0;
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_DNDMOVE_CURSOR));
  draggedRow = tree->getCurrentItem();
  return 1;
}

long catListDialog::onListDragged(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // This passes the position to the window under the pointer, which over the list leads to
  // onListDNDMotion. didAccept on the next line reads the answer, so the order matters.
  tree->handleDrag(event->root_x, event->root_y, DRAG_MOVE);
  bool move = tree->didAccept() != DRAG_REJECT ||
              (draggedRow && draggedRow->getParent() && overEmptyPart(event->root_x, event->root_y));
  tree->setDragCursor(getApp()->getDefaultCursor(move ? DEF_DNDMOVE_CURSOR : DEF_DNDSTOP_CURSOR));
  return 1;
}

long catListDialog::onListDNDMotion(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  FXFoldingItem* target = rowUnderPointer(event->root_x, event->root_y);
  // A row may not land on itself or below itself, as that would make a category its own ancestor.
  // draggedRow is null unless the drag began in this dialog's list.
  if (target && draggedRow && !isInSubtree(target, draggedRow) && tree->offeredDNDType(FROM_DRAGNDROP,
                                                                                       settings()->myDragTypeList)) {
    tree->acceptDrop(DRAG_MOVE);
  } else {
    tree->acceptDrop(DRAG_REJECT);
  }
  return 1;
}

// The source does the work when the drag ends; the drop itself only ends it.
long catListDialog::onListDNDDrop(FXObject*, FXSelector, void*) { return 1; }

long catListDialog::onListEndDrag(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // Read before endDrag, which finishes the operation the answer belongs to.
  const bool accepted = tree->didAccept() == DRAG_MOVE;
  tree->endDrag(accepted);
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
  FXFoldingItem* dragged = draggedRow;
  // Cleared before the drop is carried out, because the refill destroys the row it points to.
  draggedRow = nullptr;
  if (!dragged) return 1;
  // Where the pointer is at release decides: the target's last answer may
  // still be the one for the row it passed over before.
  if (overEmptyPart(event->root_x, event->root_y))
    dropOutside(dragged);
  else if (accepted)
    dropOn(dragged, rowUnderPointer(event->root_x, event->root_y));
  return 1;
}

// Makes the dragged category a child of the target's. Returns false and changes nothing for a
// missing row, a target inside the dragged branch or a category that cannot be found.
bool catListDialog::dropOn(FXFoldingItem* dragged, FXFoldingItem* target) {
  if (!dragged || !target || isInSubtree(target, dragged)) return false;
  const int parentId = row_id(target);
  const int parent = category_index_by_id(parentId), child = row_index(dragged);
  if (parent < 0 || child < 0) return false;
  tree->moveItem(nullptr, target, dragged);
  category_make_child(parent, child);
  // Making a child may reorder the array and the refill destroys both rows, so the new parent is
  // found again by the id saved above and becomes the current row.
  fillList(category_index_by_id(parentId));
  return true;
}

// Turns a nested category into a main one and selects it. A row already at the top level is
// refused, so dropping it on empty space has no effect.
bool catListDialog::dropOutside(FXFoldingItem* dragged) {
  if (!dragged || !dragged->getParent()) return false;
  const int id = row_id(dragged);
  const int i = category_index_by_id(id);
  if (i < 0) return false;
  category_make_root(i);
  fillList(category_index_by_id(id));
  return true;
}

long catListDialog::onListRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // A release that ends a mouse movement is not a click, so no menu opens for it.
  if (!createMode || event->moved) return 0;
  if (!tree->getItemAt(event->win_x, event->win_y)) return 0;
  FXMenuPane pane(this);
  new FXMenuCommand(&pane, lang_text("Rename...", "Zmień nazwę..."), renameIcon, this, ID_RENAME);
  new FXMenuCommand(&pane, lang_text("Create a new sub-category...", "Utwórz nową podkategorię..."), folderStarIcon,
                    this, ID_NEW_SUBCATEGORY);
  new FXMenuCommand(&pane, lang_text("Create a new category...", "Utwórz nową kategorię..."), folderStarIcon, this,
                    ID_NEW_CATEGORY);
  pane.create();
  pane.popup(nullptr, event->root_x, event->root_y);
  // The pane lives on the stack, so the method has to wait here until the menu closes; returning
  // earlier would destroy it while it is shown.
  getApp()->runModalWhileShown(&pane);
  return 1;
}

long catListDialog::onCmdAutoReplace(FXObject*, FXSelector, void*) {
  // Only the setting is flipped here; onUpdAutoReplace brings the check mark into line with it.
  settings()->autograb_replace_questionpart = !settings()->autograb_replace_questionpart;
  return 1;
}

// FOX sends this during its regular interface updates, so the button also follows changes to the
// setting made elsewhere.
long catListDialog::onUpdAutoReplace(FXObject* sender, FXSelector, void*) {
  sender->handle(this,
                 FXSEL(SEL_COMMAND, settings()->autograb_replace_questionpart ? FXWindow::ID_CHECK
                                                                                : FXWindow::ID_UNCHECK),
                 nullptr);
  return 1;
}

// The mode is written to the settings at once, so cancelling the dialog does not undo it.
long catListDialog::onCmdNormalForceMode(FXObject*, FXSelector, void*) {
  settings()->randomforce = 0;
  return 1;
}

long catListDialog::onCmdRandomForceMode(FXObject*, FXSelector, void*) {
  settings()->randomforce = 1;
  return 1;
}
