/*
 * Lists the matches of a search in a modeless window and keeps the main window showing the item of
 * the current row. Rows arrive through fill or the append methods; each carries an untyped pointer
 * to an element or a queue_item, and its icon tells which. Handlers change the items first, then
 * the rows, and mostly finish in showCurrentRow. The shared current_element and current_queue_item
 * say whose texts the editors hold, so edits must be stored before the editors are overwritten and
 * the pointers dropped before an item goes. Closing only hides the window and posts a chore for
 * its deletion.
 */
#include "managers/search_results.h"

#include <fxkeys.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/lifecycle.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/find_engine.h"
#include "managers/item_list.h"
#include "managers/manager_common.h"
#include "managers/manager_icons.h"
#include "managers/result_order.h"
#include "managers/searchPanel.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewer.h"
#include "widgets/imgDialog.h"
#include "widgets/myText.h"
#include "widgets/sndDialog.h"
#include "window/qv_window.h"

bool search_results_ascending = false;

// Works on a copy and swaps it in at the end, so a refused change leaves text as it was. The close
// is searched for from the open onwards, so a stray close before it is ignored, and an open
// without a close erases nothing. The limit counts bytes, not characters, and a result of exactly
// kMaxTextBytes is accepted.
bool set_media_block(std::string& text, const char* open, const char* close, const std::string& name) {
  std::string result = text;
  const size_t from = result.find(open);
  const size_t to = from == std::string::npos ? std::string::npos : result.find(close, from);
  // For "ab<img>x.png</img>c" from is 2 and to is 12, so 12 + 6 - 2 = 16 bytes go and "abc" is
  // left. A new block then lands at the end, not where the old one stood.
  if (to != std::string::npos) result.erase(from, to + strlen(close) - from);
  if (!name.empty()) result += open + name + close;
  if (result.size() > static_cast<size_t>(kMaxTextBytes)) return false;
  text.swap(result);
  return true;
}

namespace {

// One registry section holds both the window's place and size and the sort direction.
const char kSection[] = "Search Results";
const char kAscendingKey[] = "sort_asscending";  // spelled so in every settings file
constexpr FXint kDefaultWidth = 610;
constexpr FXint kDefaultHeight = 460;

// The values are the positions of the entries in the direction list, so buildControls must append
// Descending first.
enum { kDirectionDescending = 0, kDirectionAscending = 1 };

// Shortcut slots of the key map bound in this window.
constexpr int kSlotChangeCategory = 38;
constexpr int kSlotItemStats = 42;
constexpr int kSlotFocusMainWindow = 44;

// Can be null, which is why the handlers test it before they touch the main window.
qv_window* hub() { return main_window; }

}  // namespace

// Edit, Show it and a double click share one handler, and Cancel and the title bar's close share
// another. The export entry maps a whole range of ids, so the four export ids must stay
// consecutive in the enum.
FXDEFMAP(search_results) search_resultsMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, search_results::onCmdClose),
    FXMAPFUNC(SEL_CLOSE, 0, search_results::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_SHOW_IT, search_results::onCmdShowIt),
    FXMAPFUNC(SEL_UPDATE, search_results::ID_SHOW_IT, search_results::onUpdShowIt),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_EDIT, search_results::onCmdShowIt),
    FXMAPFUNC(SEL_DOUBLECLICKED, search_results::ID_LIST, search_results::onCmdShowIt),
    FXMAPFUNC(SEL_CHANGED, search_results::ID_LIST, search_results::onListSelected),
    FXMAPFUNC(SEL_SELECTED, search_results::ID_LIST, search_results::onListSelected),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, search_results::ID_LIST, search_results::onListRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_SORT_BY, search_results::onCmdSortBy),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_DELETE, search_results::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_DELETE_CURRENT, search_results::onCmdDeleteCurrent),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_MOVE_TO_QUEUE, search_results::onCmdMoveToQueue),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_MOVE_CURRENT_TO_QUEUE, search_results::onCmdMoveCurrentToQueue),
    FXMAPFUNCS(SEL_COMMAND, search_results::ID_EXPORT_TAGGED, search_results::ID_EXPORT_CSV,
               search_results::onCmdExport),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_REFRESH_LABEL, search_results::onCmdRefreshLabel),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_CHANGE_CATEGORY, search_results::onCmdChangeCategory),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_FOCUS_MAIN_WINDOW, search_results::onCmdFocusMainWindow),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_SORT_DIRECTION, search_results::onCmdSortDirection),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_SET_IMAGES, search_results::onCmdSetImages),
    FXMAPFUNC(SEL_COMMAND, search_results::ID_SET_SOUNDS, search_results::onCmdSetSounds),
};

FXIMPLEMENT(search_results, FXDialogBox, search_resultsMap, ARRAYNUMBER(search_resultsMap))

search_results::search_results(FXWindow* owner, const category_filter* filter)
    : FXDialogBox(owner, FXString::null, DECOR_TITLE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE, 0,
                  0, stored_width(owner->getApp(), kSection, kDefaultWidth),
                  stored_height(owner->getApp(), kSection, kDefaultHeight), 1, 1, 1, 1, 0, 0) {
  touch_db();
  allCategories = filter == nullptr;
  // Ids are kept instead of the caller's filter because fill turns them back into category indexes
  // each time, which may have changed since. The null filter is remembered separately in
  // allCategories.
  filterIds = category_ids_of(filter);
  windowIcon = make_manager_icon(getApp(), MANAGER_ICON_SEARCH);
  elementIcon = make_manager_icon(getApp(), MANAGER_ICON_ELEMENT);
  queueIcon = make_manager_icon(getApp(), MANAGER_ICON_QUEUE);
  setMiniIcon(windowIcon);
  setIcon(windowIcon);
  // Must be read before buildControls, which picks the direction list's entry from it.
  search_results_ascending = getApp()->reg().readBoolEntry(kSection, kAscendingKey, FALSE) != FALSE;
  buildControls();
  installKeys();
  // The main window's OK button stays off while results are browsed; closeToFindMode and
  // onCmdShowIt turn it on again.
  if (hub()) hub()->okButton->disable();
}

void search_results::buildControls() {
  FXHorizontalFrame* top = new FXHorizontalFrame(this, LAYOUT_SIDE_TOP | LAYOUT_FILL_X);
  new FXLabel(top, lang_text("Sort by:", "Sortuj wg:"), nullptr, LAYOUT_CENTER_Y);
  sortBy = new FXListBox(top, this, ID_SORT_BY);
  // The position in this table becomes find_sort_by when the user picks an entry, so the order
  // must match the sort keys that result_order understands.
  const char* const keys[][2] = {{"category and question", "kategoria i pytanie"},
                                 {"question", "pytanie"},
                                 {"number of reviews", "liczba powtórek"},
                                 {"day of next scheduled review", "dzień następnej zaplanowanej powtórki"},
                                 {"similarity of question", "podobieństwo pytania"},
                                 {"lifetime in learning process", "czas w procesie nauki"}};
  for (const auto& k : keys) sortBy->appendItem(lang_text(k[0], k[1]));
  sortBy->setNumVisible(RESULT_SORT_KEY_COUNT);
  // A stored key outside the list falls back to the first entry: -1 or RESULT_SORT_KEY_COUNT
  // itself both select entry 0.
  const int key = application->find_sort_by;
  sortBy->setCurrentItem(key >= 0 && key < RESULT_SORT_KEY_COUNT ? key : 0);
  direction = new FXListBox(top, this, ID_SORT_DIRECTION);
  direction->appendItem(lang_text("Descending", "Malejąco"));
  direction->appendItem(lang_text("Ascending", "Rosnąco"));
  direction->setNumVisible(2);
  direction->setCurrentItem(search_results_ascending ? kDirectionAscending : kDirectionDescending);

  tlRow* buttons =
      new tlRow(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH | buttons_row_options(getApp()));
  // Right-aligned from the right edge: Cancel stands left of Show it.
  showIt = new tlButton(buttons, lang_text("&Show it", "&Pokaż"), nullptr, this, ID_SHOW_IT,
                        BUTTON_NORMAL | LAYOUT_RIGHT);
  cancel = new tlButton(buttons, lang_text("&Cancel", "&Anuluj"), nullptr, this, FXDialogBox::ID_CANCEL,
                        BUTTON_NORMAL | LAYOUT_RIGHT);

  // Comes after the top and bottom rows because the packer hands out space in child order: the
  // filling frame takes what those two leave.
  FXVerticalFrame* frame =
      new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0, 0, 0);
  resultList = new itemList(frame, this, ID_LIST, LIST_EXTENDEDSELECT | LAYOUT_FILL_X | LAYOUT_FILL_Y);
}

void search_results::installKeys() {
  FXAccelTable* keys = getAccelTable();
  keys->addAccel(MKUINT(KEY_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE));
  keys->addAccel(MKUINT(KEY_KP_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE));
  const struct {
    int slot;
    FXObject* target;
    FXSelector id;
  } slots[] = {
      {kSlotFocusMainWindow, this, ID_FOCUS_MAIN_WINDOW},
      {kSlotChangeCategory, this, ID_CHANGE_CATEGORY},
      {kSlotItemStats, hub(), main_window_ids::ID_ITEM_STATS},
  };
  // A slot with code 0 has no key, and a target is null when there is no main window; both are
  // passed over. The keys are read once, while the window is built, so a shortcut changed later
  // shows up only in the next window.
  for (const auto& s : slots) {
    const FXuint code = application->keyshortcuts->slots[s.slot];
    if (code && s.target) keys->addAccel(accel_table_key(code), s.target, FXSEL(SEL_COMMAND, s.id));
  }
}

// The base destructor would delete the list only after this body, when the icons were already
// gone, hence the explicit delete. A deleted child unlinks itself from its parent, so it is not
// deleted twice. The icons belong to this window and nobody else frees them here.
search_results::~search_results() {
  touch_db();
  // The list's rows name the icons: the list goes first.
  delete resultList;
  delete windowIcon;
  delete elementIcon;
  delete queueIcon;
}

void search_results::create() {
  FXDialogBox::create();
  // The row icons are created here whether or not rows exist yet, so rows appended later can be
  // drawn with them.
  windowIcon->create();
  elementIcon->create();
  queueIcon->create();
  raise_to_default_size(this);
}

// Returns 0 at once and runs no modal loop, so the value says nothing about what the user chose.
FXuint search_results::execute(FXuint placement) {
  show_in_stored_place(this, kSection, placement);
  resultList->setFocus();
  return 0;
}

void search_results::hide() {
  // A window that is not on screen has no place worth keeping, so a repeated hide does not
  // overwrite the stored one.
  if (shown()) store_window_place(this, kSection);
  FXDialogBox::hide();
}

// ---------------------------------------------------------------------------
// Rows

element* search_results::rowElement(int row) const {
  // The range is tested before isQueueRow reads the row's icon. Row -1, the current item of an
  // empty list, therefore gives null, and callers can pass getCurrentItem straight in.
  if (row < 0 || row >= resultList->getNumItems() || isQueueRow(row)) return nullptr;
  return static_cast<element*>(resultList->getItemData(row));
}

queue_item* search_results::rowQueueItem(int row) const {
  if (row < 0 || row >= resultList->getNumItems() || !isQueueRow(row)) return nullptr;
  return static_cast<queue_item*>(resultList->getItemData(row));
}

// The icon is the only mark of what type a row's data pointer has, and the casts in rowElement and
// rowQueueItem rest on it. Whoever changes a row's data to the other kind must change its icon
// too.
bool search_results::isQueueRow(int row) const { return resultList->getItemIcon(row) == queueIcon; }

void search_results::appendRow(void* item, bool queued, const char* question, int ctgr) {
  resultList->appendItem(item_row_text(question, ctgr), queued ? queueIcon : elementIcon, item);
}

void search_results::appendItem(element* e) {
  if (e) appendRow(e, false, e->q, e->ctgr);
}

void search_results::appendQueueItem(queue_item* item) {
  if (item) appendRow(item, true, item->q, item->ctgr);
}

// Swaps pointer, icon and text together so that they keep naming the same item. At least one of e
// and item must be set, since item is read whenever e is null; e wins if both are.
void search_results::setRowItem(int row, element* e, queue_item* item) {
  resultList->setItemData(row, e ? static_cast<void*>(e) : static_cast<void*>(item));
  resultList->setItemIcon(row, e ? elementIcon : queueIcon);
  resultList->setItemText(row, item_row_text(e ? e->q : item->q, e ? e->ctgr : item->ctgr));
}

// With the pointers dropped, showCurrentRow cannot mistake a new row for the item already on
// screen and skip it.
void search_results::clear() {
  resultList->clearItems();
  current_element = nullptr;
  current_queue_item = nullptr;
}

void search_results::fill(element* firstElement, queue_item* firstQueueItem) {
  clear();
  // The categories by index as they are now, for this fill.
  const std::vector<int> filter = category_filter_of_ids(filterIds);
  // f points into the local vector, which must therefore live until both loops are done. Null
  // means no restriction.
  const category_filter* f = allCategories ? nullptr : filter.data();
  const int scope = application->search_scope;
  // Scope 2 leaves the elements out and scope 1 leaves the queue out; any other value lists both,
  // elements first until the sort.
  if (scope != 2)
    for (element* e = firstElement; e; e = find_next_item(e, f)) appendItem(e);
  if (scope != 1) {
    // Without a first queue match from the caller the search starts at the head of the queue,
    // whereas a null firstElement simply means no elements are listed.
    queue_item* q = firstQueueItem ? firstQueueItem : find_next_queue_item(nullptr, f);
    for (; q; q = find_next_queue_item(q, f)) appendQueueItem(q);
  }
  updateCountAndSort();
}

void search_results::setCount() {
  FXString title;
  title.format(lang_text("Matched Elements (%d)", "Pasujące elementy (%d)"), resultList->getNumItems());
  setTitle(title);
}

void search_results::updateCountAndSort() {
  setCount();
  // The handler reads none of its arguments, so it can be called directly. It also stores the
  // shown key as the current setting.
  onCmdSortBy(nullptr, 0, nullptr);
}

// Builds one record per row, in row order, and lets result_order work out the new sequence that
// the list then takes over. The records must match the rows one for one, as the order refers to
// them by position.
void search_results::sortRows(bool keepCurrent) {
  std::vector<result_row> rows(resultList->getNumItems());
  for (int i = 0; i < resultList->getNumItems(); ++i) {
    rows[i].e = rowElement(i);
    rows[i].item = rowQueueItem(i);
    rows[i].text = resultList->getItemText(i);
  }
  const bool caseSensitive = application->search_case_sensitive;
  // Similarity is measured against the question text that was searched for; without a main window
  // the pattern is built from an empty string.
  const std::u32string pattern =
      similarity_pattern(hub() ? hub()->questionPattern : FXString::null, caseSensitive);
  resultList->reorder(result_order(rows, application->find_sort_by, search_results_ascending, pattern,
                                   caseSensitive));
  // A changed direction stops here and leaves the item on screen alone. A new key or a new fill
  // goes on to the first row.
  if (keepCurrent) return;
  resultList->selectOnly(0);
  showCurrentRow();
}

// ---------------------------------------------------------------------------
// The item on the main window

void search_results::showCurrentRow() {
  // An empty list gives row -1 and two null items, and the method leaves without touching the main
  // window.
  const int row = resultList->getCurrentItem();
  element* e = rowElement(row);
  queue_item* item = rowQueueItem(row);
  if (!hub() || (!e && !item)) return;
  // One click can send both a changed and a selected message. Reloading the item already shown
  // would overwrite what the user is typing, so the repeat ends here.
  if ((e && e == current_element) || (item && item == current_queue_item)) return;
  qv_window* w = hub();
  w->answerShown = 1;
  // The edits of the previous item are saved while the editors, the mode and the current pointers
  // still belong to it; after show_item_on_main_window they would be lost.
  store_edits_on_screen();
  window_mode = kModeManager;
  w->questionEditor->setEditable(true);
  w->answerEditor->setEditable(true);
  show_item_on_main_window(e, item);
  w->setStatusText(lang_text("Changes will be automatically saved.", "Ewentualne zmiany zostaną zachowane."));
  w->showEditToolbar();
  w->searchBar->hide();
  w->okButton->disable();
  post_main_chore(main_window_ids::ID_TITLE);
}

// Runs its body only once, however many close requests arrive. The object is not deleted here
// because the calling handler is still running in it; the chore carries the pointer and does that
// from the event loop.
void search_results::closeWindow() {
  if (closing) return;
  closing = true;
  hide();
  if (hub()) getApp()->addChore(hub(), main_window_ids::ID_DELETE_SEARCH_RESULTS, this);
}

void search_results::closeToFindMode() {
  if (closing) return;
  qv_window* w = hub();
  if (!w) {
    closeWindow();
    return;
  }
  w->answerShown = 1;
  // Edits go back into their item before the editors are refilled with the search patterns below.
  // Clearing the pointer marks that no item is on screen any more.
  if (current_element) {
    w->storeEditsToItem(current_element, false);
    current_element = nullptr;
  } else if (current_queue_item) {
    w->storeEditsToQueueItem(current_queue_item, false);
    current_queue_item = nullptr;
  }
  w->applyCategoryColors(-1);
  w->questionEditor->setFont(getApp()->getNormalFont());
  w->answerEditor->setFont(getApp()->getNormalFont());
  w->questionEditor->setPlainText(w->questionPattern);
  w->answerEditor->setPlainText(w->answerPattern);
  w->questionEditor->selectRange(0, w->questionEditor->getLength(), false);
  w->windowCategory = 0;
  w->hideCategoryLabel();
  w->searchBar->show();
  w->questionEditor->setFocus();
  closeWindow();
  w->okButton->enable();
  post_main_chore(main_window_ids::ID_TITLE);
  post_main_chore(main_window_ids::ID_FIND_COUNT_START);
  w->questionCategoryView->hide();
  w->answerCategoryView->hide();
  w->questionImageView->hide();
  w->answerImageView->hide();
  // The last item's media names go with its views, so none of them is carried over into find mode.
  w->questionImage = w->answerImage = w->questionSound = w->answerSound = FXString::null;
  w->hideEditToolbar();
  window_mode = kModeFind;
  w->recalc();
}

long search_results::onCmdClose(FXObject*, FXSelector, void*) {
  closeToFindMode();
  return 1;
}

long search_results::onCmdShowIt(FXObject*, FXSelector, void*) {
  if (resultList->getCurrentItem() < 0 || !hub()) return 1;
  qv_window* w = hub();
  // Goes first because it sets its own status text and turns the OK button off; the lines below
  // then replace both for editing. It does nothing if the item is already shown.
  showCurrentRow();
  w->okButton->setText(lang_text("Save", "Zapisz"));
  // The hint appears up to verbosity 2; from 3 on the status text is emptied.
  w->setStatusText(application->status_bar_verbosity > 2
                       ? ""
                       : lang_text("Correct the question and/or the answer and press \"Save\".",
                                   "Popraw pytanie i/lub odpowiedź, następnie wciśnij \"Zapisz\"."));
  w->okButton->enable();
  w->setMode(kModeEdit);
  post_main_chore(main_window_ids::ID_TITLE);
  // Uses closeWindow and not closeToFindMode, since the item must stay in the editors and current
  // for the coming Save.
  closeWindow();
  w->questionEditor->setFocus();
  return 1;
}

// FOX asks for this during its idle updates. The button works with exactly one selected row: none
// or two disable it.
long search_results::onUpdShowIt(FXObject* sender, FXSelector, void*) {
  sender->handle(this, FXSEL(SEL_COMMAND, resultList->countSelected() == 1 ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long search_results::onListSelected(FXObject*, FXSelector, void*) {
  showCurrentRow();
  return 1;
}

// ---------------------------------------------------------------------------
// Sorting

long search_results::onCmdSortBy(FXObject*, FXSelector, void*) {
  // Kept in the application's settings object, so the next results window opens with the same key.
  application->find_sort_by = sortBy->getCurrentItem();
  sortRows(false);
  return 1;
}

long search_results::onCmdSortDirection(FXObject*, FXSelector, void*) {
  // The direction is the entry chosen, so the list always says what it does.
  search_results_ascending = direction->getCurrentItem() == kDirectionAscending;
  // Descending is the default that the constructor assumes when the entry is absent, so it is
  // stored by deleting the entry.
  if (search_results_ascending)
    getApp()->reg().writeBoolEntry(kSection, kAscendingKey, TRUE);
  else
    getApp()->reg().deleteEntry(kSection, kAscendingKey);
  sortRows(true);
  return 1;
}

// ---------------------------------------------------------------------------
// Deleting

void search_results::deleteRowItem(int row) {
  // Both pointers are taken before the row is removed, because afterwards the same number names
  // the next row. Without a main window only the row goes and the item stays.
  element* e = rowElement(row);
  queue_item* item = rowQueueItem(row);
  // The pointers go first: deleting may ask about pictures, and nothing
  // that updates meanwhile may read a freed item.
  if (e == current_element) current_element = nullptr;
  if (item == current_queue_item) current_queue_item = nullptr;
  resultList->removeItem(row);
  if (!hub()) return;
  if (e)
    hub()->deleteItemWithMedia(e);
  else if (item)
    hub()->deleteQueueItemWithMedia(item);
}

// Both pointers are cleared even if their item survived, so that closeToFindMode writes no edits
// and a following showCurrentRow loads its row afresh.
bool search_results::closedAfterDeleting() {
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  current_element = nullptr;
  current_queue_item = nullptr;
  if (resultList->getNumItems() > 0) return false;
  closeToFindMode();
  return true;
}

// Selects the row that moved up into the gap, or the last one if the end was removed. With 5 rows,
// removing row 1 selects row 1 again, while removing row 4 leaves n = 4 and selects row 3. The
// list must not be empty, so callers ask closedAfterDeleting first.
void search_results::showRowAfterRemoval(int row) {
  const int n = resultList->getNumItems();
  resultList->selectOnly(row < n ? row : n - 1);
  showCurrentRow();
  setCount();
}

long search_results::onCmdDelete(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = resultList->selectedRows();
  if (rows.empty()) return 1;
  const bool one = rows.size() == 1;
  const FXuint answer =
      one ? question_default_no(this, lang_text("Deleting Element", "Kasowanie elementu"),
                                lang_text("Delete selected element?", "Czy skasować wybrany element?"))
          : question_default_no(this, lang_text("Deleting Elements", "Kasowanie elementów"),
                                lang_text("Delete selected elements?", "Czy skasować zaznaczone elementy?"));
  if (answer != MBOX_CLICKED_YES) return 1;
  // Goes from the last row to the first, since each removal shifts the rows below it. With rows 2
  // and 5 selected, 5 goes first and 2 still names the right item.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) deleteRowItem(*r);
  if (closedAfterDeleting() || !hub()) return 1;
  hub()->applyCategoryColors(-1);
  if (one) {
    showRowAfterRemoval(rows[0]);
    return 1;
  }
  // After deleting several rows none is picked as the next one to show, so the editors return to
  // the search patterns.
  hub()->questionEditor->setPlainText(hub()->questionPattern);
  hub()->answerEditor->setPlainText(hub()->answerPattern);
  setCount();
  return 1;
}

// Works on the current row, not on the selection, and asks no question of its own.
long search_results::onCmdDeleteCurrent(FXObject*, FXSelector, void*) {
  const int row = resultList->getCurrentItem();
  if (row < 0) return 1;
  deleteRowItem(row);
  // The emptiness check has to come first: on an empty list the window is already closing and
  // there is no row to select.
  if (!closedAfterDeleting()) showRowAfterRemoval(row);
  return 1;
}

// ---------------------------------------------------------------------------
// Moving back to the queue

long search_results::onCmdMoveToQueue(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = resultList->selectedRows();
  if (rows.empty() || !hub()) return 1;
  // A single queue row in the selection stops the whole command before anything has changed. The
  // popup does not offer the command in that case.
  for (int r : rows)
    if (isQueueRow(r)) return 1;
  // Corrections still in the editors must reach their item before it is reset. The cleared
  // pointers then make showCurrentRow load the row again at the end.
  store_edits_on_screen();
  current_element = nullptr;
  current_queue_item = nullptr;
  if (!ask_move_to_queue(this, static_cast<int>(rows.size()))) return 1;
  const bool one = rows.size() == 1;
  if (one) post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  int duplicates = 0;
  // Runs backwards because rows of duplicates are removed on the way.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    element* e = rowElement(*r);
    queue_item* queued = hub()->resetItemToQueue(e);
    // Null is taken as a duplicate already in the queue. The row goes, as there is no queue item
    // it could name.
    if (!queued) {
      ++duplicates;
      resultList->removeItem(*r);
      continue;
    }
    if (one) {
      setRowItem(*r, nullptr, queued);
      // That row's item is the one shown afterwards.
      resultList->setCurrentItem(*r);
    } else {
      // With several rows only pointer and icon are swapped, and the list is repainted once after
      // the loop. The two must change together, or the row would be cast to the wrong type.
      resultList->setItemData(*r, queued);
      resultList->setItemIcon(*r, queueIcon);
    }
  }
  if (one && duplicates) {
    tell_queue_duplicate(this, false);
    setCount();
  } else if (!one) {
    if (duplicates) setCount();
    // Called with the count even when it is 0, so a move of several items always ends in a report.
    tell_queue_duplicates(this, duplicates);
    resultList->update();
    post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  }
  if (resultList->getNumItems() == 0) {
    closeToFindMode();
    return 1;
  }
  showCurrentRow();
  return 1;
}

long search_results::onCmdMoveCurrentToQueue(FXObject*, FXSelector, void*) {
  const int row = resultList->getCurrentItem();
  element* e = rowElement(row);
  // A queue row gives no element, so the command does nothing on it; the same goes for an empty
  // list.
  if (!e || !hub()) return 1;
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  // Stored before the reset, so that the item takes the corrected texts along.
  if (current_element) hub()->storeEditsToItem(current_element, false);
  current_element = nullptr;
  current_queue_item = nullptr;
  queue_item* queued = hub()->resetItemToQueue(e);
  if (!queued) {
    tell_queue_duplicate(this, true);
    resultList->removeItem(row);
    setCount();
    if (resultList->getNumItems() == 0) closeToFindMode();
    return 1;
  }
  setRowItem(row, nullptr, queued);
  showCurrentRow();
  return 1;
}

// ---------------------------------------------------------------------------
// Category, pictures and sounds of the selected items

long search_results::onCmdChangeCategory(FXObject*, FXSelector, void*) {
  catListDialog picker(this, 0, lang_text("Select a Category", "Wybierz kategorię"));
  if (!picker.execute(PLACEMENT_CURSOR)) return 1;
  const int chosen = picker.getSelectedCategory();
  if (chosen < 0) return 1;
  bool queued = false;
  // Each row is rebuilt because its text contains the category. The rows keep their places, even
  // under the category sort, until the list is next sorted.
  for (int r : resultList->selectedRows()) {
    element* e = rowElement(r);
    queue_item* item = rowQueueItem(r);
    if (e) e->ctgr = static_cast<uint16_t>(chosen);
    if (item) {
      item->ctgr = static_cast<uint16_t>(chosen);
      queued = true;
    }
    setRowItem(r, e, item);
  }
  // The queue's duplicate index files items by category.
  if (queued) queue_index_invalidate();
  if (!hub()) return 1;
  hub()->applyCategoryColors(chosen);
  if (!application->alwaysdefaultcat) hub()->showCategoryLabel();
  post_main_chore(main_window_ids::ID_TITLE);
  return 1;
}

long search_results::onCmdRefreshLabel(FXObject*, FXSelector, void*) {
  const int row = resultList->getCurrentItem();
  element* e = rowElement(row);
  queue_item* item = rowQueueItem(row);
  // setRowItem needs one of the two, and an empty list has neither.
  if (e || item) setRowItem(row, e, item);
  return 1;
}

long search_results::onCmdFocusMainWindow(FXObject*, FXSelector, void*) {
  if (getOwner()) getOwner()->setFocus();
  return 1;
}

void search_results::applyMediaNames(bool sounds, const FXString& question, const FXString& answer) {
  const char* open = sounds ? "<snd>" : "<img>";
  const char* close = sounds ? "</snd>" : "</img>";
  int tooLong = 0;
  bool queued = false;
  // Replaces the block in one stored text and takes over its memory: the old string is freed and a
  // new heap copy put in its place, so stored must come from malloc or be null. A null text counts
  // as empty. A refused text is counted and left alone.
  auto apply = [&](char*& stored, const FXString& name) {
    std::string text = stored ? stored : "";
    if (!set_media_block(text, open, close, name.text())) {
      ++tooLong;
      return;
    }
    // An unchanged text keeps its allocation, so pointers to it stay valid.
    if (stored && text == stored) return;
    free(stored);
    stored = xstrdup(text.c_str());
  };
  const std::vector<int> rows = resultList->selectedRows();
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    if (element* e = rowElement(*r)) {
      apply(e->q, question);
      apply(e->a, answer);
    } else if (queue_item* item = rowQueueItem(*r)) {
      apply(item->q, question);
      apply(item->a, answer);
      queued = true;
    }
  }
  // The queue's duplicate index files items by their texts.
  if (queued) queue_index_invalidate();
  // Counts texts, not items: a row whose question and answer are both refused adds 2. The other
  // texts have been changed all the same.
  if (tooLong)
    FXMessageBox::warning(this, MBOX_OK, lang_text("Texts Not Changed", "Teksty niezmienione"),
                          lang_text("%d texts were left as they were: with the new block they would be longer "
                                    "than %d bytes.",
                                    "Tekstów pozostawionych bez zmian: %d; z nowym blokiem byłyby dłuższe niż %d "
                                    "bajtów."),
                          tooLong, kMaxTextBytes);
  // The row texts are made from the questions, which may just have been replaced, so every
  // selected row is built anew.
  for (int r : rows) setRowItem(r, rowElement(r), rowQueueItem(r));
}

// The dialog hands the names to the main window whichever way it closes;
// its fields still hold them until it is destroyed.
long search_results::onCmdSetImages(FXObject*, FXSelector, void*) {
  imgDialog dialog(this, FXString::null, FXString::null, false);
  dialog.execute(PLACEMENT_CURSOR);
  applyMediaNames(false, dialog.questionField->getText(), dialog.answerField->getText());
  return 1;
}

long search_results::onCmdSetSounds(FXObject*, FXSelector, void*) {
  sndDialog dialog(this, FXString::null, FXString::null, false);
  dialog.execute(PLACEMENT_CURSOR);
  applyMediaNames(true, dialog.questionField->getText(), dialog.answerField->getText());
  return 1;
}
long search_results::onCmdExport(FXObject*, FXSelector sel, void*) {
  std::vector<export_record> records;
  for (int r : resultList->selectedRows()) {
    if (const element* e = rowElement(r))
      records.push_back({e->q, e->a, e->ctgr});
    else if (const queue_item* item = rowQueueItem(r))
      records.push_back({item->q, item->a, item->ctgr});
  }
  // The distance from the first export id is the format number: ID_EXPORT_TAGGED gives 0 and
  // ID_EXPORT_TSV gives 2. An empty selection exports nothing.
  if (!records.empty()) export_chosen_items(this, export_format_of(FXSELID(sel) - ID_EXPORT_TAGGED), records);
  return 1;
}

// ---------------------------------------------------------------------------
// Popup of the list

long search_results::onListRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // A right button released after a drag is not a click and opens no menu.
  if (!ev || ev->moved) return 1;
  const std::vector<int> rows = resultList->selectedRows();
  if (rows.empty()) return 1;
  bool anyQueued = false;
  for (int r : rows) anyQueued = anyQueued || isQueueRow(r);
  // Declared before the panes, so it is destroyed after them and the menu entries never outlive
  // their icons.
  popup_icons icons(getApp());
  FXMenuPane pane(this);
  if (rows.size() == 1)
    new FXMenuCommand(&pane, lang_text("Edit", "Edytuj"), icons.get(MANAGER_ICON_PENCIL), this, ID_EDIT);
  new FXMenuCommand(&pane, lang_text("Delete\tDel", "Usuń\tDel"), icons.get(MANAGER_ICON_DELETE), this, ID_DELETE);
  // Left out as soon as one selected row is already in the queue, matching the check in
  // onCmdMoveToQueue.
  if (!anyQueued)
    new FXMenuCommand(&pane, lang_text("Move To The Queue", "Przenieś do kolejki"),
                      icons.get(MANAGER_ICON_TO_QUEUE), this, ID_MOVE_TO_QUEUE);
  new FXMenuCommand(&pane, lang_text("Change category...\tCtrl+O", "Zmień kategorię...\tCtrl+O"),
                    icons.get(MANAGER_ICON_CATEGORY), this, ID_CHANGE_CATEGORY);
  new FXMenuCommand(&pane, lang_text("Set images...", "Ustaw obrazki..."), icons.get(MANAGER_ICON_IMAGE), this,
                    ID_SET_IMAGES);
  new FXMenuCommand(&pane, lang_text("Set sounds...", "Ustaw dźwięki..."), icons.get(MANAGER_ICON_SOUND), this,
                    ID_SET_SOUNDS);
  new FXMenuSeparator(&pane);
  FXMenuPane exports(this);
  append_export_cascade(&pane, &exports, this, ID_EXPORT_TAGGED, icons.get(MANAGER_ICON_EXPORT));
  // The cascade is a popup window of its own and run_popup is given only the outer pane, so it is
  // created here. Both live on the stack and go when the handler returns.
  exports.create();
  run_popup(&pane, ev);
  return 1;
}
