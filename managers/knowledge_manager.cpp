// The knowledge manager's window and tree model: construction, the message
// map, filling the tree, the five views, the three sort orders, showing the
// current node in the main window, the two chores, the services that the
// main window and the online manager call, and closing with its geometry.
//
// Design notes
// - Category nodes mirror the category tree; item nodes hang under the node
//   of their item's category. Top-level nodes stay in category array order;
//   children are sorted when the user opens a node, when the order changes
//   and after a view adds nodes.
// - A view adds the nodes of a kind only while that kind is not shown
//   (elementsShown, queueShown), never by testing whether a set is empty: a
//   set may be empty with its kind shown (no queue items yet), and a node
//   added later (a copy to the queue) must not keep the other records of its
//   kind from being added.
// - Category nodes are found through categoryNodes (id -> node), which
//   changes with every category node added; category nodes are removed only
//   by a rebuild, which every merge or deletion of categories makes.
// - The chores carry nothing but their id: what they show is kept here by id
//   and resolved when they run, so a record freed in between is never used.
#include "managers/knowledge_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/lifecycle.h"
#include "engine/stats.h"
#include "engine/text_utils.h"
#include "managers/km_internal.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

// The node that was current when the manager was last closed, noted by onCmdClose and handed to
// fillTree by the next constructor. It is a kind and an id, not a pointer, because the nodes are
// deleted with the window.
km_node_key km_last_node;

namespace {

const char kSection[] = "Knowledge Manager";
constexpr int kDefaultWidth = 400, kDefaultHeight = 560;
// Widths of the button row, as the window has always had them.
constexpr int kButtonWidth = 112, kInvertButtonWidth = 124;
constexpr int kListRows[] = {5, 3};  // rows of the view list and of the sort list

// The window last constructed; the node predicates compare icons with its own.
knowledge_manager* g_manager = nullptr;

// Returns the node itself when it is a category, otherwise the nearest category above it, or null
// when there is none up to the top level.
const FXTreeItem* category_ancestor(const FXTreeItem* node) {
  while (node && !is_category_node(node)) node = node->getParent();
  return node;
}

// Climbs from the node towards the root, so a node counts as inside itself and the cost is the
// depth of the node, not the size of the subtree. A null node gives false.
bool in_subtree(const FXTreeItem* node, const FXTreeItem* top) {
  for (; node; node = node->getParent())
    if (node == top) return true;
  return false;
}

// ---- sort orders ------------------------------------------------------------

FXint compare_ids(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Categories before items, categories by ascending id; 0 when both are items.
FXint compare_kinds(const FXTreeItem* a, const FXTreeItem* b, bool* both_items) {
  const int ca = tree_item_category_id(a), cb = tree_item_category_id(b);
  *both_items = ca < 0 && cb < 0;
  // Two categories are ordered by id under all three sort orders; their names play no part. Ids 3
  // and 7 give -1.
  if (ca >= 0 && cb >= 0) return compare_ids(static_cast<uint32_t>(ca), static_cast<uint32_t>(cb));
  if (ca >= 0) return -1;
  if (cb >= 0) return 1;
  return 0;
}

// The key of a node that holds no element is 0, so queue items come before elements with a later
// key when sorting by next review. The kind is checked before the cast because the node data is an
// untyped pointer.
uint32_t review_key(const FXTreeItem* node) {
  return g_manager && g_manager->isElementNode(node) ? static_cast<const element*>(node->getData())->tmtrpt : 0;
}

uint32_t added_key(const FXTreeItem* node) {
  return g_manager && g_manager->isElementNode(node) ? static_cast<const element*>(node->getData())->id : 0;
}

FXint sort_alphabetically(const FXTreeItem* a, const FXTreeItem* b) {
  bool items;
  FXint kinds = compare_kinds(a, b, &items);
  // strcmp compares the UTF-8 bytes of the labels: "Zebra" comes before "apple", and letters
  // beyond ASCII come after all ASCII ones.
  return items ? strcmp(a->getText().text(), b->getText().text()) : kinds;
}

FXint sort_by_next_review(const FXTreeItem* a, const FXTreeItem* b) {
  bool items;
  FXint kinds = compare_kinds(a, b, &items);
  // The keys are compared rather than subtracted: the difference of two unsigned 32-bit values,
  // such as 0 and 3000000000, does not fit the signed result.
  return items ? compare_ids(review_key(a), review_key(b)) : kinds;
}

FXint sort_by_time_of_adding(const FXTreeItem* a, const FXTreeItem* b) {
  bool items;
  FXint kinds = compare_kinds(a, b, &items);
  return items ? compare_ids(added_key(a), added_key(b)) : kinds;
}

FXTreeListSortFunc comparator(int order) {
  switch (order) {
    case knowledge_manager::SORT_NEXT_REVIEW:
      return sort_by_next_review;
    case knowledge_manager::SORT_ADDED:
      return sort_by_time_of_adding;
    default:
      return sort_alphabetically;
  }
}

// Leaves the main window's editors read-only and without pictures, sounds or toolbar. With
// emptyQuestion false the question text stays until the caller's own text replaces it, as
// onChoreCategoryInfo does after a click on a category. The media names are emptied too, so that
// none of the last item's names stay behind.
void set_editors_idle(qv_window* w, bool emptyQuestion) {
  if (emptyQuestion) w->questionEditor->setPlainText(FXString::null);
  w->answerEditor->setPlainText(FXString::null);
  w->questionEditor->setEditable(false);
  w->answerEditor->setEditable(false);
  w->hideEditToolbar();
  w->questionImageView->hide();
  w->answerImageView->hide();
  w->questionSoundButton->hide();
  w->answerSoundButton->hide();
  w->questionImage = w->answerImage = w->questionSound = w->answerSound = FXString::null;
}

}  // namespace

// ---- node predicates ----------------------------------------------------------

int tree_item_category_id(const FXTreeItem* node) {
  // The icon is what tells the kinds of node apart: the data is a small number for a category and
  // a record's address for an item, and nothing in the value shows which. A category node must
  // therefore carry one of the two category icons at all times; with another one it would be taken
  // for an item. Before a manager exists the answer is -1.
  if (!node || !g_manager) return -1;
  const FXIcon* icon = node->getOpenIcon();
  if (icon != g_manager->nodeIcon(0) && icon != g_manager->nodeIcon(1)) return -1;
  return km::data_category_id(node);
}

bool is_category_node(const FXTreeItem* node) { return tree_item_category_id(node) != -1; }

// The id is stable while the index is a place in the category array, so the index is looked up
// afresh and should not be kept across a change that renumbers categories.
int tree_item_category_index(const FXTreeItem* node) {
  const int id = tree_item_category_id(node);
  return id < 0 ? -1 : category_index_by_id(id);
}

// ---- remembered categories and boxes ----------------------------------------------

namespace km {

namespace {
int id_of_index(int i) { return category_valid(i) ? category_id(i) : -1; }
}  // namespace

// Must be constructed before the change that renumbers, while the indexes still mean the old
// categories. An index that is not valid is noted as -1, which restore() then treats as a category
// that is gone.
remembered_categories::remembered_categories() {
  lastChosenId = id_of_index(application->lastchosencategory);
  for (uint32_t i : application->lastchosencategories) chosenIds.push_back(id_of_index(static_cast<int>(i)));
  if (main_window) windowCategoryId = id_of_index(main_window->windowCategory);
}

// A category of id 12 that stood at index 5 and now stands at 3 is written back as 3. Where a
// single category is needed, one that is gone becomes index 0; in the set of last choices it is
// left out.
void remembered_categories::restore() {
  const int last = lastChosenId < 0 ? -1 : category_index_by_id(lastChosenId);
  application->lastchosencategory = last < 0 ? 0 : last;
  application->lastchosencategories.clear();
  for (int id : chosenIds) {
    const int i = id < 0 ? -1 : category_index_by_id(id);
    if (i >= 0) application->lastchosencategories.insert(static_cast<uint32_t>(i));
  }
  if (main_window) {
    const int w = windowCategoryId < 0 ? -1 : category_index_by_id(windowCategoryId);
    main_window->windowCategory = w < 0 ? 0 : w;
  }
}

// Whatever ends the box other than the Yes button counts as no.
bool ask_yes_no_default_no(FXWindow* owner, const char* title_en, const char* title_pl, const FXString& text) {
  return question_default_no(owner, lang_text(title_en, title_pl), text) == MBOX_CLICKED_YES;
}

void inform(FXWindow* owner, const char* title_en, const char* title_pl, const FXString& text) {
  // The text goes in as an argument of "%s" and not as the format, so a percent sign in a category
  // name is shown as it stands.
  FXMessageBox::information(owner, MBOX_OK, lang_text(title_en, title_pl), "%s", text.text());
}

}  // namespace km

// ---- message map ------------------------------------------------------------------

FXDEFMAP(knowledge_manager) knowledge_managerMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, knowledge_manager::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, knowledge_manager::onCmdClose),
    FXMAPFUNC(SEL_CHORE, knowledge_manager::ID_KM_CHORE_SHOW_ITEM, knowledge_manager::onChoreShowItem),
    FXMAPFUNC(SEL_CHORE, knowledge_manager::ID_KM_CHORE_CATEGORY_INFO, knowledge_manager::onChoreCategoryInfo),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_FILTER, knowledge_manager::onCmdVisibleItems),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_SORT, knowledge_manager::onCmdSortOrder),
    FXMAPFUNC(SEL_UPDATE, knowledge_manager::ID_KM_SORT, knowledge_manager::onUpdSortOrder),
    FXMAPFUNC(SEL_CLICKED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeClicked),
    FXMAPFUNC(SEL_SELECTED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeSelected),
    FXMAPFUNC(SEL_DESELECTED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeDeselected),
    FXMAPFUNC(SEL_EXPANDED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeExpanded),
    FXMAPFUNC(SEL_COLLAPSED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeCollapsed),
    FXMAPFUNC(SEL_DOUBLECLICKED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeDoubleClicked),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeRightBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeRightBtnRelease),
    FXMAPFUNC(SEL_BEGINDRAG, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeBeginDrag),
    FXMAPFUNC(SEL_DRAGGED, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeDragged),
    FXMAPFUNC(SEL_ENDDRAG, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeEndDrag),
    FXMAPFUNC(SEL_DND_MOTION, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeDndMotion),
    FXMAPFUNC(SEL_DND_DROP, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeDndDrop),
    FXMAPFUNC(SEL_DND_ENTER, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeIgnoredDnd),
    FXMAPFUNC(SEL_DND_LEAVE, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeIgnoredDnd),
    FXMAPFUNC(SEL_DND_REQUEST, knowledge_manager::ID_KM_TREE, knowledge_manager::onTreeIgnoredDnd),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_EDIT, knowledge_manager::onCmdEdit),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_DELETE, knowledge_manager::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_DELETE_SILENT, knowledge_manager::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_DELETE_SHOWN, knowledge_manager::onCmdDeleteCurrent),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_INVERT, knowledge_manager::onCmdInvertQA),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_MOVE_UP, knowledge_manager::onCmdMoveUp),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_MOVE_DOWN, knowledge_manager::onCmdMoveDown),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_COPY_INVERTED,
              knowledge_manager::on_copy_to_queue_with_inverted_qa),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_BACK_COLOR, knowledge_manager::onCmdCategoryBackColor),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_FONT_COLOR, knowledge_manager::onCmdCategoryFontColor),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_NEW_CATEGORY, knowledge_manager::onCmdNewCategory),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_NEW_SUBCATEGORY, knowledge_manager::onCmdNewSubcategory),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_CHANGE_CATEGORY, knowledge_manager::onCmdChangeCategory),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_FOCUS_MAIN, knowledge_manager::onCmdFocusMainWindow),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_MOVE_TO_QUEUE, knowledge_manager::onCmdMoveToQueue),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_SHOWN_TO_QUEUE, knowledge_manager::onCmdMoveCurrentToQueue),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_RELABEL_SHOWN, knowledge_manager::onCmdRefreshLabel),
    FXMAPFUNCS(SEL_COMMAND, knowledge_manager::ID_KM_EXPORT_TAGGED, knowledge_manager::ID_KM_EXPORT_CSV,
               knowledge_manager::onCmdExport),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_SELECT_ALL, knowledge_manager::onCmdSelectAll),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_REMOVE_STICK, knowledge_manager::onCmdRemoveStick),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_QUESTIONS_FONT, knowledge_manager::onCmdQuestionsFont),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_ANSWERS_FONT, knowledge_manager::onCmdAnswersFont),
    FXMAPFUNC(SEL_COMMAND, knowledge_manager::ID_KM_CATEGORY_IMAGES, knowledge_manager::onCmdCategoryImages),
};

FXIMPLEMENT(knowledge_manager, FXDialogBox, knowledge_managerMap, ARRAYNUMBER(knowledge_managerMap))

// ---- construction and lifecycle ---------------------------------------------------

knowledge_manager::knowledge_manager(FXWindow* owner, element* e, queue_item* item)
    : FXDialogBox(owner, lang_text("Tellumo's Knowledge Manager", "Menedżer bazy nauki Tellumo"),
                  DECOR_TITLE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_STRETCHABLE,
                  owner->getApp()->reg().readIntEntry(kSection, "xpos", 0),
                  owner->getApp()->reg().readIntEntry(kSection, "ypos", 0),
                  owner->getApp()->reg().readIntEntry(kSection, "width", kDefaultWidth),
                  owner->getApp()->reg().readIntEntry(kSection, "height", kDefaultHeight), 0, 0, 0, 0, 0, 0) {
  // Set before fillTree runs: the node predicates compare icons with those of g_manager and would
  // answer -1 for every node without it. The order of the calls below matters likewise: the nodes
  // need the icons, and fillTree needs the tree and reads the view from filterList.
  g_manager = this;
  // A registry value outside the three orders is pulled to the nearest one, because it also
  // becomes the current row of sortBox.
  sortOrder = std::clamp(getApp()->reg().readIntEntry(kSection, "sortorder", SORT_ALPHABETICAL),
                         static_cast<int>(SORT_ALPHABETICAL), static_cast<int>(SORT_ADDED));
  buildIcons();
  buildWidgets();
  installHotKeys();
  fillTree(km_last_node, e, item);
  // Only with no item to show and no remembered node does the first node become current here. In
  // the other cases fillTree has posted the chore that brings up the wanted node.
  if (!e && !item && km_last_node.kind == km_node_key::none) {
    if (FXTreeItem* first = tree->getFirstItem()) {
      tree->setCurrentItem(first, FALSE);
      selectNode(first);
    }
  }
  showCurrentNode();
  tree->setFocus();
}

void knowledge_manager::buildWidgets() {
  contentFrame = new FXVerticalFrame(this, LAYOUT_FILL, 0, 0, 0, 0, 4, 4, 4, 4, 0, 4);
  FXHorizontalFrame* lists = new FXHorizontalFrame(contentFrame, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
  new FXLabel(lists, lang_text("Visible items:", "Widoczne elementy:"), nullptr, LAYOUT_CENTER_Y);
  filterList = new FXListBox(lists, this, ID_KM_FILTER, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // The row number is used directly as the view in applyView, so the order of these entries has to
  // match VIEW_ALL to VIEW_HARD_STUCK.
  filterList->appendItem(lang_text("All", "Wszystkie"));
  filterList->appendItem(lang_text("Regular", "W nauce"));
  filterList->appendItem(lang_text("Queued", "W kolejce"));
  filterList->appendItem(lang_text("Soft-sticked", "Sklejone lekko"));
  filterList->appendItem(lang_text("Hard-sticked", "Sklejone mocno"));
  filterList->setNumVisible(kListRows[0]);
  new FXLabel(lists, lang_text("Items sorted:", "Sortowanie:"), nullptr, LAYOUT_CENTER_Y);
  sortBox = new FXListBox(lists, this, ID_KM_SORT, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // Row numbers serve as sort orders, so these entries follow SORT_ALPHABETICAL, SORT_NEXT_REVIEW
  // and SORT_ADDED.
  sortBox->appendItem(lang_text("Alphabetically", "Alfabetycznie"));
  sortBox->appendItem(lang_text("By next review", "Według następnej powtórki"));
  sortBox->appendItem(lang_text("By time of adding", "Według czasu dodania"));
  sortBox->setNumVisible(kListRows[1]);
  sortBox->setCurrentItem(sortOrder);

  treeFrame = new FXHorizontalFrame(contentFrame, LAYOUT_FILL | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0, 0, 0);
  // The tree reports to this window as ID_KM_TREE. The handlers for selected, deselected, expanded
  // and collapsed keep selectedNodes and expandedNodes in step with it, so changes made without
  // notification have to update those sets by hand.
  tree = new FXTreeList(treeFrame, this, ID_KM_TREE,
                        TREELIST_SHOWS_LINES | TREELIST_SHOWS_BOXES | TREELIST_ROOT_BOXES | TREELIST_EXTENDEDSELECT |
                            HSCROLLING_OFF | LAYOUT_FILL);
  tree->dropEnable();
  tlRow* row = new tlRow(contentFrame, LAYOUT_FILL_X | buttons_row_options(getApp()), 0, 0, 0, 0, 0, 0, 0, 0);
  const FXuint fixed = BUTTON_NORMAL | LAYOUT_FIX_WIDTH | LAYOUT_CENTER_Y;
  new tlButton(row, lang_text("&Edit\tEdit the selected element\t@", "&Edytuj\tEdytuj zaznaczony element\t@"),
               nullptr, this, ID_KM_EDIT, fixed, 0, 0, kButtonWidth);
  new tlButton(row, lang_text("&Delete\tDelete selected elements\t@", "&Usuń\tUsuń zaznaczone elementy\t@"),
               nullptr, this, ID_KM_DELETE, fixed, 0, 0, kButtonWidth);
  invertButton = new tlButton(
      row,
      lang_text("&Invert Q/A\tReplace question(s) with answer(s) in the selected element(s) (or category)\t@",
                "&Odwróć P/O\tZamień pytania z odpowiedziami w zaznaczonych elementach (lub kategorii)\t@"),
      nullptr, this, ID_KM_INVERT, fixed, 0, 0, kInvertButtonWidth);
  closeButton = new tlButton(row, lang_text("&Close\tClose this dialog\t@", "&Zamknij\tZamknij to okno\t@"), nullptr,
                             this, FXDialogBox::ID_CANCEL, fixed | LAYOUT_RIGHT, 0, 0, kButtonWidth);
  // The drag type is kept in the application, not in the window, so it is registered once and
  // reused when the manager is opened again.
  if (!application->myDragTypeTreeList)
    application->myDragTypeTreeList = getApp()->registerDragType("myDragTypeTreeList");
}

void knowledge_manager::installHotKeys() {
  FXAccelTable* keys = getAccelTable();
  // Delete and Shift+Delete both lead to onCmdDelete through the message map; the selector is what
  // distinguishes them there.
  keys->addAccel(MKUINT(KEY_Delete, 0), this, FXSEL(SEL_COMMAND, ID_KM_DELETE));
  keys->addAccel(MKUINT(KEY_Delete, SHIFTMASK), this, FXSEL(SEL_COMMAND, ID_KM_DELETE_SILENT));
  keys->addAccel(MKUINT(KEY_Insert, 0), this, FXSEL(SEL_COMMAND, ID_KM_EDIT));
  keys->addAccel(MKUINT(KEY_F1, 0), this, FXSEL(SEL_COMMAND, ID_KM_MOVE_UP));
  keys->addAccel(MKUINT(KEY_F2, 0), this, FXSEL(SEL_COMMAND, ID_KM_MOVE_DOWN));
  keys->addAccel(MKUINT(KEY_a, CONTROLMASK), this, FXSEL(SEL_COMMAND, ID_KM_SELECT_ALL));
  // These keys can be changed by the user: slot is a position in the application's shortcut table,
  // and the code found there is translated into the form that the accelerator table takes.
  const struct {
    int slot;
    FXObject* target;
    FXSelector id;
  } slots[] = {
      {38, this, ID_KM_CHANGE_CATEGORY},
      {44, this, ID_KM_FOCUS_MAIN},
      {37, this, ID_KM_MOVE_TO_QUEUE},
      {42, main_window, main_window_ids::ID_ITEM_STATS},
  };
  for (const auto& s : slots) {
    const FXuint code = application->keyshortcuts->slots[s.slot];
    // A code of 0 means that no key is assigned. The target is null for the statistics entry when
    // there is no main window, and that key is then left out.
    if (code && s.target) keys->addAccel(accel_table_key(code), s.target, FXSEL(SEL_COMMAND, s.id));
  }
}

knowledge_manager::~knowledge_manager() {
  // A chore still queued would be delivered to an object that no longer exists.
  getApp()->removeChore(this, ID_KM_CHORE_SHOW_ITEM);
  getApp()->removeChore(this, ID_KM_CHORE_CATEGORY_INFO);
  getApp()->reg().writeIntEntry(kSection, "sortorder", sortOrder);
  // The sets hold bare pointers to nodes, which the deletion of the tree below makes invalid.
  clearSets();
  // The tree's nodes name the icons: the tree goes before them.
  delete tree;
  // currentCategoryIndex and currentCategoryId test this pointer and answer -1 once it is null.
  tree = nullptr;
  deleteIcons();
  // A newer manager may have been constructed meanwhile and have put itself here; its entry must
  // stay.
  if (g_manager == this) g_manager = nullptr;
}

void knowledge_manager::create() {
  // Nodes added later need their icons made before the tree draws them.
  for (FXIcon* icon : {categoryIcon, emptyCategoryIcon, elementIcon, queueItemIcon, partnerIcon}) icon->create();
  // A window that cannot shrink is made at least its default size by the
  // toolkit without telling the server; sized first, the server knows it.
  raise_to_default_size(this);
  FXDialogBox::create();
  raise_to_default_size(this);
}

// Shows the window and returns 0 at once, without an event loop of its own, so the main window
// stays usable beside it. The caller's placement counts only when no position is stored.
FXuint knowledge_manager::execute(FXuint placement) {
  create();
  FXSettings& reg = getApp()->reg();
  // hide() deletes the position of a maximized window, so such a window takes the caller's
  // placement first and is maximized afterwards.
  const bool stored = reg.readIntEntry(kSection, "xpos", 0) > 0 || reg.readIntEntry(kSection, "ypos", 0) > 0;
  show(stored ? static_cast<FXuint>(PLACEMENT_DEFAULT) : placement);
  if (reg.readBoolEntry(kSection, "maximized", FALSE)) maximize();
  getApp()->refresh();
  return 0;
}

void knowledge_manager::hide() {
  FXSettings& reg = getApp()->reg();
  // Only a window on screen stores its geometry; hiding it again leaves the registry as it is.
  if (shown()) {
    if (isMaximized()) {
      reg.writeBoolEntry(kSection, "maximized", TRUE);
      // The size of a maximized window is of no use as a normal size. With the keys gone the next
      // window starts from 400 by 560 and is then maximized.
      for (const char* key : {"height", "width", "xpos", "ypos"}) reg.deleteEntry(kSection, key);
    } else {
      reg.deleteEntry(kSection, "maximized");
      reg.writeIntEntry(kSection, "height", getHeight());
      reg.writeIntEntry(kSection, "width", getWidth());
      reg.writeIntEntry(kSection, "xpos", getX());
      reg.writeIntEntry(kSection, "ypos", getY());
    }
  }
  FXDialogBox::hide();
}

long knowledge_manager::onCmdClose(FXObject*, FXSelector, void*) {
  // The window's close button and the cancel command both arrive here. The flag makes a second
  // arrival do nothing, so that the edits are not stored twice and the deletion is not posted
  // twice.
  if (closed) return 1;
  closed = true;
  getApp()->removeChore(this, ID_KM_CHORE_CATEGORY_INFO);
  // Taken while the tree is still intact, since keyOf reads the record behind the node.
  if (FXTreeItem* current = tree->getCurrentItem()) km_last_node = keyOf(current);
  qv_window* w = main_window;
  if (w) {
    // The edits are stored before the pointer is cleared, and both before goIdleWelcome resets the
    // main display. At most one of the two branches runs, with the element taking precedence.
    if (current_element) {
      w->answerShown = 1;
      w->storeEditsToItem(current_element, true);
      current_element = nullptr;
    } else if (current_queue_item) {
      w->answerShown = 1;
      w->storeEditsToQueueItem(current_queue_item, true);
      current_queue_item = nullptr;
    }
    // While the online manager's window is open the main display is left to it.
    if (!w->onlineManagerWindow) w->goIdleWelcome(nullptr);
  }
  hide();
  // The window cannot delete itself here, as one of its own handlers is still running. The main
  // window does so from a chore, once this message has been dealt with.
  if (w) getApp()->addChore(w, main_window_ids::ID_DELETE_KNOWLEDGE_MANAGER);
  return 1;
}

// ---- tree model ---------------------------------------------------------------------

FXIcon* knowledge_manager::nodeIcon(int which) const {
  switch (which) {
    case 0: return categoryIcon;
    case 1: return emptyCategoryIcon;
    case 2: return elementIcon;
    case 3: return queueItemIcon;
    default: return partnerIcon;
  }
}

void knowledge_manager::setNodeIcons(FXTreeItem* node, FXIcon* icon) {
  // Both icons of a node are set together, so comparing the open one is enough, and a node that
  // has the icon already is not redrawn.
  if (!node || node->getOpenIcon() == icon) return;
  node->setOpenIcon(icon);
  node->setClosedIcon(icon);
  tree->updateItem(node);
}

// A marked partner wears partnerIcon for as long as it is marked, so its kind is read from the
// icon it had before, kept in partnerOwnIcon. Without that exchange the marked node would be
// neither an element nor a queue item, and its record could not be found.
bool knowledge_manager::isElementNode(const FXTreeItem* node) const {
  if (!node || !node->getData()) return false;
  const FXIcon* icon = node->getOpenIcon();
  if (icon == partnerIcon && node == partnerNode) icon = partnerOwnIcon;
  return icon == elementIcon;
}

bool knowledge_manager::isQueuedNode(const FXTreeItem* node) const {
  if (!node || !node->getData()) return false;
  const FXIcon* icon = node->getOpenIcon();
  if (icon == partnerIcon && node == partnerNode) icon = partnerOwnIcon;
  return icon == queueItemIcon;
}

// The fallback 0 is also a possible index, so a caller has to know that the node is an item before
// relying on the answer.
int knowledge_manager::itemCategoryIndex(const FXTreeItem* node) const {
  if (isElementNode(node)) return static_cast<const element*>(node->getData())->ctgr;
  if (isQueuedNode(node)) return static_cast<const queue_item*>(node->getData())->ctgr;
  return 0;
}

uint32_t knowledge_manager::itemId(const FXTreeItem* node) const {
  if (isElementNode(node)) return static_cast<const element*>(node->getData())->id;
  if (isQueuedNode(node)) return static_cast<const queue_item*>(node->getData())->id;
  return 0;
}

// Turns a node into an id that outlives it: after a rebuild nodeByKey finds the new node of the
// same category or item.
km_node_key knowledge_manager::keyOf(const FXTreeItem* node) const {
  km_node_key key;
  if (is_category_node(node)) {
    key.kind = km_node_key::categoryNode;
    key.id = static_cast<uint32_t>(tree_item_category_id(node));
  } else if (isElementNode(node)) {
    key.kind = km_node_key::elementNode;
    key.id = itemId(node);
  } else if (isQueuedNode(node)) {
    key.kind = km_node_key::queueNode;
    key.id = itemId(node);
  }
  return key;
}

FXTreeItem* knowledge_manager::categoryNodeById(int id) const {
  auto found = categoryNodes.find(id);
  return found == categoryNodes.end() ? nullptr : found->second;
}

FXTreeItem* knowledge_manager::categoryNodeByIndex(int index) const {
  return category_valid(index) ? categoryNodeById(category_id(index)) : nullptr;
}

// Walks the whole tree, as item nodes have no map like categoryNodes, so the cost grows with the
// number of nodes. The kind is tested besides the address because a category's data is a number,
// not a record. Null means that the element has no node, for instance in the Queued view.
FXTreeItem* knowledge_manager::elementNodeOf(const element* e) const {
  if (!e) return nullptr;
  for (FXTreeItem* n = tree->getFirstItem(); n; n = n->getBelow())
    if (n->getData() == e && isElementNode(n)) return n;
  return nullptr;
}

FXTreeItem* knowledge_manager::queueNodeOf(const queue_item* item) const {
  if (!item) return nullptr;
  for (FXTreeItem* n = tree->getFirstItem(); n; n = n->getBelow())
    if (n->getData() == item && isQueuedNode(n)) return n;
  return nullptr;
}

FXTreeItem* knowledge_manager::itemNodeByRecord(const void* record) const {
  if (!record) return nullptr;
  for (FXTreeItem* n = tree->getFirstItem(); n; n = n->getBelow())
    if (n->getData() == record && isItemNode(n)) return n;
  return nullptr;
}

// item_by_id tells by 1 or 2 in which of the two lists the id was found, and that decides which
// pointer is filled. An item that exists may still give null here when the current view does not
// show it.
FXTreeItem* knowledge_manager::itemNodeById(uint32_t id) const {
  element* e = nullptr;
  queue_item* q = nullptr;
  switch (item_by_id(id, &e, &q)) {
    case 1: return elementNodeOf(e);
    case 2: return queueNodeOf(q);
    default: return nullptr;
  }
}

// The id is resolved to a record at the time of the call. Both record searches turn a null record
// into a null node, so callers need to test only the result.
FXTreeItem* knowledge_manager::nodeByKey(const km_node_key& key) const {
  switch (key.kind) {
    case km_node_key::categoryNode:
      return categoryNodeById(static_cast<int>(key.id));
    case km_node_key::elementNode:
      return elementNodeOf(element_by_id(key.id));
    case km_node_key::queueNode:
      return queueNodeOf(queue_item_by_id(key.id));
    default:
      return nullptr;
  }
}

// For an item this is the category node it hangs under. The answer is -1 with no current node and
// for an item at the top level.
int knowledge_manager::currentCategoryIndex() const {
  const FXTreeItem* node = category_ancestor(tree ? tree->getCurrentItem() : nullptr);
  return node ? tree_item_category_index(node) : -1;
}

int knowledge_manager::currentCategoryId() const {
  const FXTreeItem* node = category_ancestor(tree ? tree->getCurrentItem() : nullptr);
  return node ? tree_item_category_id(node) : -1;
}

// The result is a set of bits: 1 for items, 2 for categories, 3 for a mixture and 0 for an empty
// selection.
int knowledge_manager::selectionKinds() const {
  int kinds = 0;
  for (FXTreeItem* n : selectedNodes) kinds |= is_category_node(n) ? 2 : 1;
  return kinds;
}

// Tests that no item is selected, so an empty selection passes as well.
bool knowledge_manager::selectionIsCategoriesOnly() const { return (selectionKinds() & 1) == 0; }

// The list ends with -1: categories at 4 and 9 give 4, 9, -1, in the order of the selection set,
// and a selection without categories gives just -1. Selected items are passed over. The array
// comes from new[], so the caller releases it with delete[].
category_filter* knowledge_manager::selectedCategoryFilter() const {
  std::vector<int> indexes;
  for (FXTreeItem* n : selectedNodes) {
    const int i = tree_item_category_index(n);
    if (i >= 0) indexes.push_back(i);
  }
  category_filter* filter = new category_filter[indexes.size() + 1];
  std::copy(indexes.begin(), indexes.end(), filter);
  filter[indexes.size()] = -1;
  return filter;
}

std::vector<FXTreeItem*> knowledge_manager::collectSelectedItems() {
  std::vector<FXTreeItem*> items;
  std::unordered_set<FXTreeItem*> seen;
  auto add = [&](FXTreeItem* n) {
    // An item selected by itself and also through its category, or through two nested categories,
    // is taken once.
    if (seen.insert(n).second) items.push_back(n);
  };
  for (FXTreeItem* n : selectedNodes) {
    if (!is_category_node(n)) {
      if (isItemNode(n)) add(n);
      continue;
    }
    // Children are put in order when a node is opened, so a category that is still closed is
    // sorted here to give its items in the order the user would see.
    if (!n->isExpanded()) tree->sortChildItems(n);
    // The subtree in tree order: depth first, children in their order.
    for (FXTreeItem* below = n->getFirst(); below && in_subtree(below, n); below = below->getBelow())
      if (isItemNode(below)) add(below);
  }
  return items;
}

// The tree is told not to notify, so onTreeSelected does not run and the set has to be filled
// here. Calling selectItem alone in this way would leave the node out of selectedNodes.
void knowledge_manager::selectNode(FXTreeItem* node) {
  if (!node) return;
  tree->selectItem(node, FALSE);
  selectedNodes.insert(node);
}

FXTreeItem* knowledge_manager::appendCategoryNode(FXTreeItem* parent, int index, FXIcon* icon) {
  const category* c = category_at(index);
  // The node carries the category's id and not its index, so it stays right when categories are
  // renumbered. A null parent puts the node at the top level.
  FXTreeItem* node = tree->appendItem(parent, km::label_of(c->name), icon, icon, km::category_data(c->id));
  node->setDraggable(TRUE);
  categoryNodes[c->id] = node;
  return node;
}

// The new node is in none of the sets yet. The caller enters it into the one for its kind or view,
// from which removeSet later finds it.
FXTreeItem* knowledge_manager::appendItemNode(FXTreeItem* parent, const char* question, FXIcon* icon,
                                              void* record) {
  FXTreeItem* node = tree->appendItem(parent, km::label_of(question), icon, icon, record);
  node->setDraggable(TRUE);
  return node;
}

// Rebuilds the whole tree from the database: categories, then all items of both kinds, then the
// chosen view on top. Every node pointer held before the call is invalid after it. When e or item
// is given, that record is shown and the key in show is not used.
void knowledge_manager::fillTree(const km_node_key& show, element* e, queue_item* item) {
  getApp()->removeChore(this, ID_KM_CHORE_SHOW_ITEM);
  // Emptied first, so that no set still names a node when the tree deletes its nodes on the next
  // line.
  clearSets();
  tree->clearItems(FALSE);

  const int n = category_count();
  int* counts = category_item_counts();
  std::vector<FXTreeItem*> byIndex(n, nullptr);
  std::vector<int> later;  // categories whose parent comes later in the array
  for (int i = 0; i < n; ++i) {
    const int parent = category_at(i)->parent;
    // A parent earlier in the array already has its node. One that comes later does not: category
    // 2 with parent 5 is first put at the top level, noted in later, and moved under 5 in the
    // second pass. A category that is its own parent stays at the top.
    FXTreeItem* under = parent < i ? byIndex[parent] : nullptr;
    byIndex[i] = appendCategoryNode(under, i, counts && counts[i] >= 1 ? categoryIcon : emptyCategoryIcon);
    if (parent > i && parent < n) later.push_back(i);
  }
  // The array belongs to this method once it is returned; free accepts the null that stands for no
  // counts.
  free(counts);
  for (int i : later) {
    FXTreeItem* parent = byIndex[category_at(i)->parent];
    // If the parent already hangs below this category, moving it there would close a ring in the
    // tree, so the category stays at the top level.
    if (!in_subtree(parent, byIndex[i])) tree->moveItem(nullptr, parent, byIndex[i]);
  }

  // An item whose category number lies beyond the array gets a null parent and so appears at the
  // top level.
  auto under = [&](int ctgr) { return ctgr < n ? byIndex[ctgr] : nullptr; };
  for (element* x = element_next(nullptr); x; x = element_next(x)) {
    FXTreeItem* node = appendItemNode(under(x->ctgr), x->q, elementIcon, x);
    elementNodes.insert(node);
    if (x == e) {
      tree->setCurrentItem(node, FALSE);
      selectNode(node);
    }
  }
  for (queue_item* x = queue_item_next(nullptr); x; x = queue_item_next(x)) {
    FXTreeItem* node = appendItemNode(under(x->ctgr), x->q, queueItemIcon, x);
    queueNodes.insert(node);
    if (x == item) {
      tree->setCurrentItem(node, FALSE);
      selectNode(node);
    }
  }
  // Both kinds have just been added whatever the view, and the flags must say so, or hideKind and
  // showKind would work from a wrong state in applyView below.
  elementsShown = queueShown = true;
  // This only installs the comparison; the children themselves are sorted when a node is opened.
  tree->setSortFunc(comparator(sortOrder));

  km_node_key target = show;
  if (e) {
    target.kind = km_node_key::elementNode;
    target.id = e->id;
  } else if (item) {
    target.kind = km_node_key::queueNode;
    target.id = item->id;
  }
  postShow(target);
  // Makes applyView see a change even when the row is the one shown before. Otherwise a rebuild in
  // the Regular view would return early and leave the queue items it has just added.
  visibleFilter = VIEW_NONE;
  applyView(filterList->getCurrentItem());
}

// Drops pointers and touches no node. The partner's icon is not put back, since the nodes are
// about to be deleted; where they stay, forgetPartner is the one to use.
void knowledge_manager::clearSets() {
  selectedNodes.clear();
  expandedNodes.clear();
  elementNodes.clear();
  queueNodes.clear();
  softStuckNodes.clear();
  hardStuckNodes.clear();
  categoryNodes.clear();
  partnerNode = nullptr;
  partnerOwnIcon = nullptr;
}

km_node_key km_node_key::ofCategory(int id) {
  km_node_key key;
  key.kind = categoryNode;
  key.id = static_cast<uint32_t>(id);
  return key;
}

// Moves each node in the tree and then its category in the database. The result is true when a
// merge took place; the tree has then been rebuilt, and the caller's node pointers, including
// those in nodes, are no longer valid.
bool knowledge_manager::reparentCategories(const std::vector<FXTreeItem*>& nodes, FXTreeItem* destination) {
  const int destinationId = tree_item_category_id(destination);
  bool merged = false;
  for (FXTreeItem* node : nodes) {
    moveNodeUnder(node, destination);
    // The call stands left of the || so that it is made for each node. With merged first, the
    // categories after the first merge would not be moved in the database.
    merged = make_cat_child_by_id(destinationId, tree_item_category_id(node)) != -1 || merged;
  }
  tree->sortChildItems(destination);
  // A merge deleted a category whose node is still in the tree: rebuild, so
  // that no node names a category that no longer exists.
  if (merged) fillTree(km_node_key::ofCategory(destinationId), nullptr, nullptr);
  return merged;
}

// Puts off the showing until the event loop is idle. A later call replaces the key of an earlier
// one, so only the last node asked for is shown.
void knowledge_manager::postShow(const km_node_key& key) {
  pendingShow = key;
  if (key.kind != km_node_key::none) getApp()->addChore(this, ID_KM_CHORE_SHOW_ITEM);
}

// ---- icon upkeep ------------------------------------------------------------------------

void knowledge_manager::markAncestorsNonEmpty(FXTreeItem* node) {
  // Starts with the given node itself, so callers pass the category that received something.
  // Together with refreshEmptyIcons this keeps the rule that a non-empty category does not sit
  // below one marked empty.
  for (; node; node = node->getParent())
    if (node->getOpenIcon() == emptyCategoryIcon) setNodeIcons(node, categoryIcon);
}

// Works upwards after something has left the node. When the last item of C goes in A > B > C, C
// turns empty, then B, whose only child is the empty C, and then A.
void knowledge_manager::refreshEmptyIcons(FXTreeItem* node) {
  for (; node; node = node->getParent()) {
    // What lies above a category already marked empty was settled when it got that icon, so the
    // climb can stop.
    if (node->getOpenIcon() == emptyCategoryIcon) return;
    if (node->getOpenIcon() != categoryIcon) continue;
    // One item or one non-empty subcategory keeps this category non-empty, and with it all those
    // above.
    for (FXTreeItem* child = node->getFirst(); child; child = child->getNext())
      if (!is_category_node(child) || child->getOpenIcon() != emptyCategoryIcon) return;
    setNodeIcons(node, emptyCategoryIcon);
  }
}

// ---- views ------------------------------------------------------------------------------

FXTreeItem* knowledge_manager::categoryNodeCached(int ctgr, std::unordered_map<int, FXTreeItem*>& cache) {
  auto found = cache.find(ctgr);
  if (found != cache.end()) return found->second;
  FXTreeItem* node = categoryNodeByIndex(ctgr);
  cache[ctgr] = node;
  return node;
}

// An item whose category has no node is appended with a null parent and lands at the top level.
// The new nodes come after the existing children, unsorted, so callers follow with resortExpanded.
void knowledge_manager::addElementNodes(std::unordered_set<FXTreeItem*>& into, const std::vector<element*>& list) {
  std::unordered_map<int, FXTreeItem*> cache;
  for (element* x : list) into.insert(appendItemNode(categoryNodeCached(x->ctgr, cache), x->q, elementIcon, x));
}

void knowledge_manager::addQueueNodes(std::unordered_set<FXTreeItem*>& into, const std::vector<queue_item*>& list) {
  std::unordered_map<int, FXTreeItem*> cache;
  for (queue_item* x : list) into.insert(appendItemNode(categoryNodeCached(x->ctgr, cache), x->q, queueItemIcon, x));
}

void knowledge_manager::showKind(bool elements) {
  // A reference, so that setting it at the end changes the member for the kind in question.
  bool& shown = elements ? elementsShown : queueShown;
  if (shown) return;
  std::unordered_set<FXTreeItem*>& nodes = elements ? elementNodes : queueNodes;
  removeSet(nodes);  // nothing may be left over, or a record would show twice
  if (elements) {
    std::vector<element*> all;
    for (element* x = element_next(nullptr); x; x = element_next(x)) all.push_back(x);
    addElementNodes(nodes, all);
  } else {
    std::vector<queue_item*> all;
    for (queue_item* x = queue_item_next(nullptr); x; x = queue_item_next(x)) all.push_back(x);
    addQueueNodes(nodes, all);
  }
  shown = true;
  resortExpanded();
}

// The category icons are left alone: hiding a kind does not turn a category into an empty one, as
// its items still exist.
void knowledge_manager::hideKind(bool elements) {
  removeSet(elements ? elementNodes : queueNodes);
  (elements ? elementsShown : queueShown) = false;
}

// Expects the ordinary nodes to be hidden already, as applyView does, since a record would
// otherwise have two nodes and the searches by record would return the first.
void knowledge_manager::addStuckNodes(bool hard) {
  std::set<element*> elements;
  std::set<queue_item*> queued;
  if (hard)
    collect_hard_stuck_items(elements, queued);
  else
    collect_soft_stuck_items(elements, queued);
  // In list order, so that unsorted children read as the database holds them.
  std::vector<element*> elementList;
  for (element* x = element_next(nullptr); x; x = element_next(x))
    if (elements.count(x)) elementList.push_back(x);
  std::vector<queue_item*> queueList;
  for (queue_item* x = queue_item_next(nullptr); x; x = queue_item_next(x))
    if (queued.count(x)) queueList.push_back(x);
  std::unordered_set<FXTreeItem*>& into = hard ? hardStuckNodes : softStuckNodes;
  addElementNodes(into, elementList);
  addQueueNodes(into, queueList);
  resortExpanded();
}

// Reads the view being left from visibleFilter, so it has to run before applyView writes the new
// one.
void knowledge_manager::leaveStuckView() {
  if (visibleFilter == VIEW_SOFT_STUCK) removeSet(softStuckNodes);
  if (visibleFilter == VIEW_HARD_STUCK) removeSet(hardStuckNodes);
}

// Does nothing unless that very view is on screen. Its nodes are deleted and made anew, so
// pointers to them do not survive the call.
void knowledge_manager::rebuildStuckView(bool hard) {
  if (visibleFilter != (hard ? VIEW_HARD_STUCK : VIEW_SOFT_STUCK)) return;
  removeSet(hard ? hardStuckNodes : softStuckNodes);
  addStuckNodes(hard);
}

void knowledge_manager::applyView(int row) {
  // A row outside the five views is ignored, and so is the present one; to force the view to be
  // applied again, visibleFilter must be set to VIEW_NONE first.
  if (row == visibleFilter || row < VIEW_ALL || row > VIEW_HARD_STUCK) return;
  switch (row) {
    case VIEW_ALL:
      leaveStuckView();
      showKind(true);
      showKind(false);
      break;
    case VIEW_REGULAR:
      leaveStuckView();
      showKind(true);
      hideKind(false);
      break;
    case VIEW_QUEUED:
      leaveStuckView();
      showKind(false);
      hideKind(true);
      break;
    case VIEW_SOFT_STUCK:
    case VIEW_HARD_STUCK:
      leaveStuckView();
      hideKind(false);
      hideKind(true);
      addStuckNodes(row == VIEW_HARD_STUCK);
      break;
  }
  // Written after the switch because leaveStuckView needed the old value; the list box follows
  // when the call did not come from it.
  visibleFilter = row;
  if (filterList->getCurrentItem() != row) filterList->setCurrentItem(row);
}

void knowledge_manager::removeSet(std::unordered_set<FXTreeItem*>& nodes) {
  // Works from a copy: removeNode erases from all the sets, this one included, which would
  // invalidate an iterator running over it.
  std::vector<FXTreeItem*> doomed(nodes.begin(), nodes.end());
  nodes.clear();
  for (FXTreeItem* node : doomed) removeNode(node);
  // The address tells whether a stuck view was emptied. If the partner went with it, removeNode
  // has already cleared partnerNode, and what remains is to drop its saved icon.
  if (&nodes == &softStuckNodes || &nodes == &hardStuckNodes) forgetPartner();
}

void knowledge_manager::removeNode(FXTreeItem* node) {
  if (!node) return;
  // Children go with their parent: every one of them leaves the sets too.
  for (FXTreeItem* n = node; n && in_subtree(n, node); n = n->getBelow()) {
    selectedNodes.erase(n);
    expandedNodes.erase(n);
    elementNodes.erase(n);
    queueNodes.erase(n);
    softStuckNodes.erase(n);
    hardStuckNodes.erase(n);
    if (n == partnerNode) partnerNode = nullptr;
    const int id = tree_item_category_id(n);
    // The entry goes only if it names this node, so an entry that points to another node for the
    // same id is kept.
    if (id >= 0 && categoryNodeById(id) == n) categoryNodes.erase(id);
  }
  // The tree sends no messages for this removal, which is why the sets were cleaned by hand above,
  // while the subtree could still be walked.
  tree->removeItem(node, FALSE);
}

// Called for a node whose element has turned into the given queue item. The node is reused: it
// gets the new record and icon and stays where it is in the tree.
void knowledge_manager::nodeBecameQueued(FXTreeItem* node, queue_item* item) {
  node->setData(item);
  setNodeIcons(node, queueItemIcon);
  if (!elementNodes.erase(node)) return;  // a stuck view's node stays in its set
  // In the All view the node only changes sets, so that hiding one kind later takes the right
  // nodes away.
  if (queueShown) {
    queueNodes.insert(node);
  } else {
    // A view of elements only (Regular) no longer shows it.
    FXTreeItem* parent = node->getParent();
    removeNode(node);
    // Uses the parent read before removeNode, as the node itself no longer exists.
    refreshEmptyIcons(parent);
  }
}

void knowledge_manager::forgetPartner() {
  // The icon has to be put back before partnerOwnIcon is cleared, since it is the sole record of
  // whether the node is an element or a queue item.
  if (partnerNode) setNodeIcons(partnerNode, partnerOwnIcon);
  partnerNode = nullptr;
  partnerOwnIcon = nullptr;
}

// Closed nodes are left out: onTreeExpanded sorts them when they are opened, which keeps a change
// of order cheap in a large tree.
void knowledge_manager::resortExpanded() {
  for (FXTreeItem* node : expandedNodes) tree->sortChildItems(node);
}

void knowledge_manager::applySortOrder(int row) {
  sortOrder = std::clamp(row, static_cast<int>(SORT_ALPHABETICAL), static_cast<int>(SORT_ADDED));
  tree->setSortFunc(comparator(sortOrder));
  resortExpanded();
}

void knowledge_manager::revealNeighbours(FXTreeItem* node) {
  if (!node) return;
  if (FXTreeItem* next = node->getNext()) tree->makeItemVisible(next);
  FXTreeItem* previous = node->getPrev();
  // The row of an expanded neighbour lies above all its visible descendants, and scrolling up to
  // it could push the node itself out of sight.
  if (previous && !previous->isExpanded()) tree->makeItemVisible(previous);
}

// ---- handlers of the lists and the tree ---------------------------------------------------

long knowledge_manager::onCmdVisibleItems(FXObject*, FXSelector, void*) {
  const int row = filterList->getCurrentItem();
  if (row == visibleFilter) return 1;
  applyView(row);
  tree->setFocus();
  return 1;
}

long knowledge_manager::onCmdSortOrder(FXObject*, FXSelector, void*) {
  applySortOrder(sortBox->getCurrentItem());
  tree->setFocus();
  // Sorting may have carried the current row out of the visible part.
  if (FXTreeItem* current = tree->getCurrentItem()) tree->makeItemVisible(current);
  return 1;
}

// Brings the box back in line when the order was changed by something other than the box.
long knowledge_manager::onUpdSortOrder(FXObject*, FXSelector, void*) {
  if (sortBox->getCurrentItem() != sortOrder) sortBox->setCurrentItem(sortOrder);
  return 1;
}

long knowledge_manager::onTreeSelected(FXObject*, FXSelector, void* ptr) {
  if (ptr) selectedNodes.insert(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long knowledge_manager::onTreeDeselected(FXObject*, FXSelector, void* ptr) {
  selectedNodes.erase(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long knowledge_manager::onTreeExpanded(FXObject*, FXSelector, void* ptr) {
  FXTreeItem* node = static_cast<FXTreeItem*>(ptr);
  if (!node) return 1;
  tree->sortChildItems(node);
  expandedNodes.insert(node);
  return 1;
}

long knowledge_manager::onTreeCollapsed(FXObject*, FXSelector, void* ptr) {
  expandedNodes.erase(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long knowledge_manager::onTreeIgnoredDnd(FXObject*, FXSelector, void*) { return 1; }

void knowledge_manager::resetEditorFonts() {
  if (!main_window) return;
  main_window->questionEditor->setFont(getApp()->getNormalFont());
  main_window->answerEditor->setFont(getApp()->getNormalFont());
}

// To be called while the editors still hold the old item, before the next one is loaded into them.
// The pointers are cleared afterwards, so that the same edits are not stored a second time.
void knowledge_manager::storeAndForgetShownItem() {
  qv_window* w = main_window;
  if (!w) return;
  if (current_element)
    w->storeEditsToItem(current_element, false);
  else if (current_queue_item)
    w->storeEditsToQueueItem(current_queue_item, false);
  current_element = nullptr;
  current_queue_item = nullptr;
}

// Unlike storeAndForgetShownItem this writes nothing back: edits that are to be kept must be
// stored before the call. It also suits a record that has just been deleted, since the pointers
// are cleared without being followed.
void knowledge_manager::clearMainDisplay(bool resetFonts) {
  qv_window* w = main_window;
  current_element = nullptr;
  current_queue_item = nullptr;
  if (!w) return;
  if (resetFonts) resetEditorFonts();
  w->applyCategoryColors(-1);
  set_editors_idle(w, true);
  w->setStatusText(FXString::null);
  w->hideCategoryLabel();
  postCountersAndTitle();
}

// Both are chores, so several changes in a row lead to one refresh once the event loop is idle.
void knowledge_manager::postCountersAndTitle() {
  if (!main_window) return;
  getApp()->addChore(main_window, main_window_ids::ID_STATUS_COUNTERS);
  getApp()->addChore(main_window, main_window_ids::ID_TITLE);
}

long knowledge_manager::onTreeClicked(FXObject*, FXSelector, void*) {
  // Information still pending from a click on a category would otherwise overwrite the question of
  // an item clicked right after it.
  getApp()->removeChore(this, ID_KM_CHORE_CATEGORY_INFO);
  if (partnerNode) forgetPartner();
  FXTreeItem* node = tree->getCurrentItem();
  qv_window* w = main_window;
  if (!node || !w) return 1;
  if (is_category_node(node)) {
    // Coming from an item, its edits are stored and the editors made read-only. Coming from
    // another category there is nothing to store.
    if (current_element || current_queue_item) {
      storeAndForgetShownItem();
      resetEditorFonts();
      set_editors_idle(w, false);
    }
    w->answerShown = 0;
    const int i = tree_item_category_index(node);
    // The chore gets the id, because the index in i may have changed by the time it runs.
    pendingInfoId = tree_item_category_id(node);
    getApp()->addChore(this, ID_KM_CHORE_CATEGORY_INFO);
    w->windowCategory = i;
    w->applyCategoryColors(i);
    if (w->changeCategoryEntry) w->changeCategoryEntry->disable();
    w->showCategoryLabel();
    w->setStatusText(lang_text("Knowledge Manager browsing mode.", "Tryb przeglądania w menedżerze bazy nauki."));
    revealNeighbours(node);
    return 1;
  }
  if (!isItemNode(node)) return 1;
  w->answerShown = 1;
  // Stored before the record is read below, so clicking the item already shown brings back its
  // text with the edits in it.
  storeAndForgetShownItem();
  const char* question;
  const char* answer;
  int ctgr;
  if (isElementNode(node)) {
    current_element = static_cast<element*>(node->getData());
    question = current_element->q;
    answer = current_element->a;
    ctgr = current_element->ctgr;
  } else {
    current_queue_item = static_cast<queue_item*>(node->getData());
    question = current_queue_item->q;
    answer = current_queue_item->a;
    ctgr = current_queue_item->ctgr;
  }
  // Gives the question about half of the space: a frame 400 high yields 198. The lower bound
  // matters for a tiny frame, where a height of 2 would give -1.
  w->questionRow->setHeight(std::max(w->fieldsFrame->getHeight() / 2 - 2, 0));
  w->applyCategoryColors(ctgr);
  w->questionEditor->setEditable(true);
  w->answerEditor->setEditable(true);
  w->showQuestion(question, 0);
  w->showAnswer(answer);
  w->setStatusText(lang_text("Any corrections will be automatically saved.", "Ewentualne zmiany zostaną zachowane."));
  w->showEditToolbar();
  if (w->changeCategoryEntry) w->changeCategoryEntry->enable();
  invertButton->enable();
  getApp()->addChore(w, main_window_ids::ID_TITLE);
  // In the two stuck views the item at the other end of the bond is marked with partnerIcon. The
  // id comes from sstick or hstick according to the view, and 0 means that there is no partner.
  if (visibleFilter == VIEW_SOFT_STUCK || visibleFilter == VIEW_HARD_STUCK) {
    const uint32_t partnerId = current_element
                                   ? (visibleFilter == VIEW_SOFT_STUCK ? current_element->sstick
                                                                       : current_element->hstick)
                                   : (visibleFilter == VIEW_SOFT_STUCK ? current_queue_item->sstick
                                                                       : current_queue_item->hstick);
    FXTreeItem* other = partnerId ? itemNodeById(partnerId) : nullptr;
    if (other && other != node) {
      // The icon is noted before it is replaced, because isElementNode and isQueuedNode depend on
      // it while the mark is on.
      partnerOwnIcon = other->getOpenIcon();
      partnerNode = other;
      setNodeIcons(other, partnerIcon);
    }
  }
  revealNeighbours(node);
  return 1;
}

long knowledge_manager::onChoreCategoryInfo(FXObject*, FXSelector, void*) {
  qv_window* w = main_window;
  if (!w) return 1;
  // The counters may put the categories parents first, which renumbers them.
  km::remembered_categories remembered;
  category_counts* counts = category_counters();
  remembered.restore();
  // Looked up only after the counters have run, as they may have moved the category to another
  // index.
  const int i = category_index_by_id(pendingInfoId);
  // Without counters, or when the category has been deleted since the click, the text stays as it
  // is and only the title is refreshed.
  if (counts && i >= 0) {
    const category_counts& c = counts[i];
    FXString text;
    text.format(lang_text("Knowledge Manager.\nCategory: %s\nItems: %d; for review: %d; in queue: %d\n"
                          "Subcategories: %d",
                          "Menedżer bazy nauki.\nKategoria: %s\nJednostek: %d; do powtórki: %d; w kolejce: %d\n"
                          "Podkategorii: %d"),
                category_at(i)->name, c.elements, c.due_own, c.queue_items, c.descendants);
    w->questionEditor->setPlainText(text);
    if (c.elements + c.queue_items >= 1)
      invertButton->enable();
    else
      invertButton->disable();
    w->windowCategory = i;
  }
  free(counts);
  getApp()->addChore(w, main_window_ids::ID_TITLE);
  return 1;
}

long knowledge_manager::onChoreShowItem(FXObject*, FXSelector, void*) {
  // The key becomes a node only now, so a node deleted or rebuilt since postShow does no harm;
  // null also covers an item that the current view hides.
  FXTreeItem* node = nodeByKey(pendingShow);
  pendingShow = km_node_key();
  if (!node) return 1;
  tree->makeItemVisible(node);
  // Made current without notification, so the selection set and the main window are brought up to
  // date by the calls that follow.
  tree->setCurrentItem(node, FALSE);
  selectNode(node);
  revealNeighbours(node);
  showCurrentNode();
  return 1;
}

// ---- services -------------------------------------------------------------------------------

void knowledge_manager::showItemInCategory(void* record, int categoryIndex) {
  if (!category_valid(categoryIndex)) return;
  const int id = category_id(categoryIndex);
  FXTreeItem* categoryNode = categoryNodeById(id);
  if (!categoryNode) {
    categoryNode = appendCategoryNode(nullptr, categoryIndex, categoryIcon);
    tree->makeItemVisible(categoryNode);
  }
  FXTreeItem* node = itemNodeByRecord(record);
  if (!node) return;
  moveNodeUnder(node, categoryNode);
  tree->expandTree(categoryNode, FALSE);
  tree->setCurrentItem(node, FALSE);
  tree->makeItemVisible(node);
}

// Returns null when the view does not show queue items, so the caller must be ready for a record
// without a node. showKind will add it from the database when the kind is shown again.
FXTreeItem* knowledge_manager::queueNodeUnder(FXTreeItem* categoryNode, queue_item* item) {
  if (!categoryNode || !queueShown) return nullptr;
  FXTreeItem* node = appendItemNode(categoryNode, item->q, queueItemIcon, item);
  queueNodes.insert(node);
  markAncestorsNonEmpty(categoryNode);
  return node;
}

FXTreeItem* knowledge_manager::addQueuedItemNode(queue_item* item) {
  return item ? queueNodeUnder(categoryNodeByIndex(item->ctgr), item) : nullptr;
}

// The parent must have its node already, so a new branch is added from the top down. An existing
// node is returned instead of a second one, and a root category gets null.
FXTreeItem* knowledge_manager::addCategoryNode(int categoryIndex) {
  if (!category_valid(categoryIndex) || category_is_root(categoryIndex)) return nullptr;
  if (FXTreeItem* existing = categoryNodeByIndex(categoryIndex)) return existing;
  FXTreeItem* parent = categoryNodeByIndex(category_at(categoryIndex)->parent);
  if (!parent) return nullptr;
  // The new node starts with the non-empty icon, and its ancestors are marked to match.
  FXTreeItem* node = appendCategoryNode(parent, categoryIndex, categoryIcon);
  markAncestorsNonEmpty(parent);
  return node;
}

void knowledge_manager::removeItemNodeWithIcons(FXTreeItem* node) {
  FXTreeItem* parent = node->getParent();
  // Determined before the removal, while the siblings can still be reached. In sorted children
  // categories come first, so whatever follows an item is an item and keeps the parent non-empty.
  // A category before it may be empty itself and proves nothing, which leaves the decision to
  // refreshEmptyIcons.
  const bool neighbours = isItemNode(node->getPrev()) || node->getNext();
  removeNode(node);
  if (!neighbours) refreshEmptyIcons(parent);
}

// Changes the record only; the node is moved separately by moveNodeUnder. The index is stored in
// 16 bits, so it must be a valid one: -1 would become 65535.
void knowledge_manager::setItemCategory(FXTreeItem* node, int index) {
  const uint16_t ctgr = static_cast<uint16_t>(index);
  if (isElementNode(node)) {
    static_cast<element*>(node->getData())->ctgr = ctgr;
  } else if (isQueuedNode(node)) {
    static_cast<queue_item*>(node->getData())->ctgr = ctgr;
    queue_index_invalidate();  // the duplicate index keys on the category
  }
}

// The pointers are dropped before showCurrentNode, so that it does not deal with a record that the
// change has moved or freed. Nothing is stored here, so edits have to be saved before the change.
void knowledge_manager::finishQueueChange() {
  current_element = nullptr;
  current_queue_item = nullptr;
  showCurrentNode();
  postCountersAndTitle();
  touch_db();
}

void knowledge_manager::moveNodeUnder(FXTreeItem* node, FXTreeItem* newParent) {
  FXTreeItem* oldParent = node->getParent();
  if (oldParent == newParent) return;
  tree->moveItem(nullptr, newParent, node);
  // Judged after the move, by the children that are left. A null parent, meaning the top level,
  // ends both climbs at once.
  refreshEmptyIcons(oldParent);
  // An empty category brings nothing with it, so it leaves the icons of its new ancestors as they
  // are.
  if (isItemNode(node) || node->getOpenIcon() == categoryIcon) markAncestorsNonEmpty(newParent);
}
