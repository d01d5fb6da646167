/*
 * Finds elements and queue items that duplicate one another, lists the groups on the left and the
 * duplicates of the clicked group on the right, and lets the user preview, edit or delete them.
 * The records are built once in the constructor; each search runs later as a chore over those that
 * still have an item and refills the left list. Rows carry only the item's address, and recordOf
 * leads from it back to the record. Deleting therefore has to keep the rows, recordOf, the found
 * pairs and the main window's current item in step.
 */
#include "managers/duplicate_manager.h"

#include <fxkeys.h>

#include <string>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "app/stored_size.h"
#include "engine/text_utils.h"
#include "managers/item_list.h"
#include "managers/manager_common.h"
#include "managers/manager_icons.h"
#include "window/qv_window.h"

// The registry section for the window's place and both modes. With another text here, settings
// already stored would no longer be found.
const char kDuplicateManagerSection[] = "Duplicate Manager";

namespace {

const char* const kSection = kDuplicateManagerSection;
constexpr FXint kDefaultSize = 400;

const char* no_duplicates_text() {
  return lang_text("\n\n\n\nNo duplicates found.\n\n\n\n\n", "\n\n\n\nNie znaleziono duplikatów.\n\n\n\n\n");
}

}  // namespace

// Some of these handlers are also called directly with a null data pointer, for instance
// onGroupClicked after a deletion, so the click and delete handlers must read the row from the
// list and not from the event.
FXDEFMAP(duplicate_manager) duplicate_managerMap[] = {
    FXMAPFUNC(SEL_CLICKED, duplicate_manager::ID_GROUPS, duplicate_manager::onGroupClicked),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, duplicate_manager::ID_GROUPS, duplicate_manager::onGroupRightBtnRelease),
    FXMAPFUNC(SEL_CLICKED, duplicate_manager::ID_DUPLICATES, duplicate_manager::onDuplicateClicked),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, duplicate_manager::ID_DUPLICATES,
              duplicate_manager::onDuplicateRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_MODE, duplicate_manager::onCmdMode),
    FXMAPFUNC(SEL_UPDATE, duplicate_manager::ID_MODE, duplicate_manager::onUpdMode),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_CATEGORY_MODE, duplicate_manager::onCmdCategoryMode),
    FXMAPFUNC(SEL_UPDATE, duplicate_manager::ID_CATEGORY_MODE, duplicate_manager::onUpdCategoryMode),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_EDIT_GROUP, duplicate_manager::onCmdEditGroup),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_DELETE_GROUPS, duplicate_manager::onCmdDeleteGroups),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_EDIT_DUPLICATE, duplicate_manager::onCmdEditDuplicate),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_DELETE_DUPLICATES, duplicate_manager::onCmdDeleteDuplicates),
    FXMAPFUNC(SEL_COMMAND, duplicate_manager::ID_DELETE_KEY, duplicate_manager::onCmdDeleteKey),
    FXMAPFUNC(SEL_CHORE, duplicate_manager::ID_CHORE_SEARCH, duplicate_manager::onChoreSearch),
    FXMAPFUNC(SEL_CHORE, duplicate_manager::ID_CHORE_SHOW_GROUP, duplicate_manager::onChoreShowGroup),
};

FXIMPLEMENT(duplicate_manager, FXDialogBox, duplicate_managerMap, ARRAYNUMBER(duplicate_managerMap))

duplicate_manager::duplicate_manager(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Duplicate Manager", "Menedżer Duplikatów"),
                  DECOR_TITLE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE, 0, 0,
                  stored_width(owner->getApp(), kSection, kDefaultSize),
                  stored_height(owner->getApp(), kSection, kDefaultSize)) {
  FXSettings& reg = getApp()->reg();
  // Both stored modes are used as list box positions, and FOX treats a position outside the list
  // as a fatal error. A value out of range, such as -1, therefore falls back to the default.
  catMode = reg.readIntEntry(kSection, "catmode", DUPLICATE_SAME_CATEGORY);
  if (catMode < 0 || catMode > DUPLICATE_IGNORE_CATEGORY) catMode = DUPLICATE_SAME_CATEGORY;
  searchMode = reg.readIntEntry(kSection, "mode", DUPLICATE_SAME_QA);
  if (searchMode < 0 || searchMode >= DUPLICATE_MODE_COUNT) searchMode = DUPLICATE_SAME_QA;
  elementIcon = make_manager_icon(getApp(), MANAGER_ICON_ELEMENT);
  queueIcon = make_manager_icon(getApp(), MANAGER_ICON_QUEUE);
  windowIcon = make_manager_icon(getApp(), MANAGER_ICON_TWO_DOCUMENTS);
  setIcon(windowIcon);
  setMiniIcon(windowIcon);
  buildControls();
  buildRecords();
  // The first search waits for the event loop, so the lists are empty until then. By that time the
  // controls and the records it needs are in place.
  getApp()->addChore(this, ID_CHORE_SEARCH);
}

void duplicate_manager::buildControls() {
  FXHorizontalFrame* bottom = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
  new tlButton(bottom, lang_text("&Close\tClose this dialog\t@", "&Zamknij\tZamknij to okno\t@"), nullptr, this,
               FXDialogBox::ID_CANCEL, BUTTON_NORMAL | LAYOUT_CENTER_Y);
  modeBox = new FXListBox(bottom, this, ID_MODE, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // The position of a text in this table is the search mode handed to find_duplicates, so the
  // texts must keep the order of the mode constants and number DUPLICATE_MODE_COUNT.
  const char* const modes[][2] = {{"Same question and answer", "To samo pytanie i odpowiedź"},
                                  {"Same question", "To samo pytanie"},
                                  {"Same answer", "Ta sama odpowiedź"},
                                  {"Similar question and answer", "Podobne pytanie i odpowiedź"},
                                  {"Similar question", "Podobne pytanie"},
                                  {"Similar answer", "Podobna odpowiedź"}};
  for (const auto& m : modes) modeBox->appendItem(lang_text(m[0], m[1]));
  modeBox->setNumVisible(DUPLICATE_MODE_COUNT);
  modeBox->setCurrentItem(searchMode);
  categoryBox = new FXListBox(bottom, this, ID_CATEGORY_MODE, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // Here too the position chosen is used directly, as catMode.
  categoryBox->appendItem(lang_text("Same category", "Ta sama kategoria"));
  categoryBox->appendItem(lang_text("Ignore category", "Ignoruj kategorię"));
  categoryBox->setNumVisible(2);
  categoryBox->setCurrentItem(catMode);

  FXHorizontalFrame* lists =
      new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y | PACK_UNIFORM_WIDTH, 0, 0, 0, 0, 0, 0, 0, 0);
  // The list and label are taken by reference, so each call fills in the members for one side.
  // Both lists allow several selected rows, which the delete commands rely on.
  auto column = [&](itemList*& list, FXLabel*& label, FXSelector id) {
    FXVerticalFrame* side = new FXVerticalFrame(lists, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
    FXVerticalFrame* sunken = new FXVerticalFrame(side, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN | FRAME_THICK,
                                                  0, 0, 0, 0, 0, 0, 0, 0);
    list = new itemList(sunken, this, id, LIST_EXTENDEDSELECT | LAYOUT_FILL_X | LAYOUT_FILL_Y);
    label = new FXLabel(side, FXString::null, nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X);
  };
  column(groups, groupInfo, ID_GROUPS);
  column(duplicates, duplicateInfo, ID_DUPLICATES);
  // Both Delete keys send one command, because an accelerator belongs to the whole window;
  // onCmdDeleteKey then picks the list by focus.
  getAccelTable()->addAccel(MKUINT(KEY_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE_KEY));
  getAccelTable()->addAccel(MKUINT(KEY_KP_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE_KEY));
}

void duplicate_manager::buildRecords() {
  build_duplicate_records(records);
  recordOf.reserve(records.size());
  // The key is the element's address or, for a queue item, the item's address: the same value that
  // appendRow stores in the row. The map holds plain pointers, so the records must outlive it and
  // stay where they are.
  for (auto& r : records) recordOf[r->e ? static_cast<const void*>(r->e) : r->item] = r.get();
}

duplicate_manager::~duplicate_manager() {
  // A chore still waiting would otherwise be sent to a destroyed window.
  getApp()->removeChore(this, ID_CHORE_SEARCH);
  getApp()->removeChore(this, ID_CHORE_SHOW_GROUP);
  // The rows name the icons.
  delete groups;
  delete duplicates;
  delete elementIcon;
  delete queueIcon;
  delete windowIcon;
}

void duplicate_manager::create() {
  FXDialogBox::create();
  // The rows that use these icons are appended later, by the search, so the icons are created here
  // and not left to the lists.
  elementIcon->create();
  queueIcon->create();
  windowIcon->create();
  raise_to_default_size(this);
}

FXuint duplicate_manager::execute(FXuint placement) {
  show_in_stored_place(this, kSection, placement);
  // Closing the window and opening an item for editing both end the loop with 0, so the result
  // does not tell them apart.
  return getApp()->runModalFor(this);
}

void duplicate_manager::hide() {
  FXSettings& reg = getApp()->reg();
  reg.writeIntEntry(kSection, "catmode", catMode);
  reg.writeIntEntry(kSection, "mode", searchMode);
  // The place must be stored before the base class hides the window, since shown() is false
  // afterwards. A second hide writes the modes again but leaves the stored place alone.
  if (shown()) store_window_place(this, kSection);
  FXDialogBox::hide();
}

// ---------------------------------------------------------------------------
// Searching

void duplicate_manager::clearResults() {
  found.clear();
  groups->clearItems();
  duplicates->clearItems();
}

void duplicate_manager::appendRow(itemList* list, const duplicate_record* r) {
  // The address serves as the row's identity and must match the key made in buildRecords. The cast
  // only satisfies the list's void* parameter.
  const void* item = r->e ? static_cast<const void*>(r->e) : r->item;
  list->appendItem(item_row_text(r->e ? r->e->q : r->item->q, r->e ? r->e->ctgr : r->item->ctgr),
                   r->e ? elementIcon : queueIcon, const_cast<void*>(item));
}

duplicate_record* duplicate_manager::rowRecord(const itemList* list, int row) const {
  // The current row of an empty list is -1, so callers can pass getCurrentItem unchecked and test
  // for null. Null also comes back for an item no longer in recordOf. The local variable found
  // below hides the member of that name.
  if (row < 0 || row >= list->getNumItems()) return nullptr;
  auto found = recordOf.find(list->getItemData(row));
  return found == recordOf.end() ? nullptr : found->second;
}

int duplicate_manager::groupRowOf(const duplicate_record* r) const {
  const void* item = r->e ? static_cast<const void*>(r->e) : r->item;
  // The rows are sorted by text after the search, so a row number says nothing about the position
  // in found.heads, and the item's address has to be looked for.
  for (int i = 0; i < groups->getNumItems(); ++i)
    if (groups->getItemData(i) == item) return i;
  return -1;
}

void duplicate_manager::updateTitle() {
  FXString title;
  // The number counts the rows of the left list, not those of the right one, so this has to be
  // called again whenever groups gains or loses rows.
  title.format(lang_text("Duplicate Manager (found duplicates: %d)", "Menedżer Duplikatów (znalezionych duplikatów: %d)"),
               groups->getNumItems());
  setTitle(title);
}

long duplicate_manager::onChoreSearch(FXObject*, FXSelector, void*) {
  clearResults();
  getApp()->beginWaitCursor();
  std::vector<duplicate_record*> live;
  live.reserve(recordOf.size());
  // A deleted item leaves its record behind with both pointers null. Of five records with one
  // deleted, four are searched.
  for (auto& r : records)
    if (r->e || r->item) live.push_back(r.get());
  find_duplicates(live, searchMode, catMode, found);
  for (const duplicate_record* head : found.heads) appendRow(groups, head);
  groups->reorder(sorted_positions<std::string>(
      groups->getNumItems(), [&](int i) { return std::string(groups->getItemText(i).text()); }, true));
  getApp()->endWaitCursor();
  updateTitle();
  if (!found.empty()) {
    // The alignment is reset together with the text, because an earlier search without results may
    // have left the label centred.
    groupInfo->setText(FXString::null);
    groupInfo->setJustify(JUSTIFY_LEFT);
  } else {
    groupInfo->setText(no_duplicates_text());
    groupInfo->setJustify(JUSTIFY_CENTER_X);
  }
  return 1;
}

long duplicate_manager::onChoreShowGroup(FXObject*, FXSelector, void* ptr) {
  // The row number itself travels in the data pointer, put there by onGroupClicked; going through
  // FXival keeps the cast at pointer width.
  const int row = static_cast<int>(reinterpret_cast<FXival>(ptr));
  // Rows may have gone since the chore was posted.
  if (row >= 0 && row < groups->getNumItems()) groups->makeItemVisible(row);
  return 1;
}

void duplicate_manager::chooseMode(FXListBox* box, int& current) {
  const int chosen = box->getCurrentItem();
  // Choosing the same entry again starts no search. After a real change the search is only posted,
  // and FOX keeps one chore per target and message, so several quick changes end in a single
  // search.
  if (chosen == current || chosen < 0) return;
  current = chosen;
  getApp()->addChore(this, ID_CHORE_SEARCH);
}

void duplicate_manager::showMode(FXListBox* box, int current) {
  // The member decides and the box follows: a box changed without going through chooseMode is set
  // back at the next update. The comparison avoids setting it again on every update.
  if (box->getCurrentItem() != current) box->setCurrentItem(current);
}

long duplicate_manager::onCmdMode(FXObject*, FXSelector, void*) {
  chooseMode(modeBox, searchMode);
  return 1;
}

long duplicate_manager::onUpdMode(FXObject*, FXSelector, void*) {
  showMode(modeBox, searchMode);
  return 1;
}

long duplicate_manager::onCmdCategoryMode(FXObject*, FXSelector, void*) {
  chooseMode(categoryBox, catMode);
  return 1;
}

long duplicate_manager::onUpdCategoryMode(FXObject*, FXSelector, void*) {
  showMode(categoryBox, catMode);
  return 1;
}

// ---------------------------------------------------------------------------
// Clicking rows

void duplicate_manager::showRecord(const duplicate_record* r, FXLabel* info) {
  // A record has either an element or a queue item, the other pointer being null. Only elements
  // have statistics, so for a queue item the label is emptied.
  show_item_on_main_window(r->e, r->item);
  std::string stats;
  if (r->e) item_stats_text(stats, r->e);
  info->setText(stats.c_str());
  // Long statistics widen the window; short ones never narrow it.
  const FXint needed = getDefaultWidth();
  if (getWidth() < needed) resize(needed, getHeight());
}

long duplicate_manager::onGroupClicked(FXObject*, FXSelector, void*) {
  duplicates->clearItems();
  duplicateInfo->setText(FXString::null);
  const int row = groups->getCurrentItem();
  duplicate_record* head = rowRecord(groups, row);
  if (!head) {
    groupInfo->setText(FXString::null);
    return 1;
  }
  // A click can leave the current row unselected, and so can the deletion that calls this method.
  // The popup and the delete command work on selected rows, so the row shown has to be one of
  // them.
  if (!groups->isItemSelected(row)) groups->selectItem(row);
  for (const duplicate_record* d : found.duplicates(head)) appendRow(duplicates, d);
  showRecord(head, groupInfo);
  // Scrolling is left to a chore because the new statistics can change the size of the label and
  // the window, and with them the visible part of the list.
  getApp()->addChore(this, ID_CHORE_SHOW_GROUP, reinterpret_cast<void*>(static_cast<FXival>(row)));
  return 1;
}

long duplicate_manager::onDuplicateClicked(FXObject*, FXSelector, void*) {
  const int row = duplicates->getCurrentItem();
  duplicate_record* r = rowRecord(duplicates, row);
  if (!r) {
    duplicateInfo->setText(FXString::null);
    return 1;
  }
  if (!duplicates->isItemSelected(row)) duplicates->selectItem(row);
  showRecord(r, duplicateInfo);
  return 1;
}

// ---------------------------------------------------------------------------
// Popups, editing and deleting

void duplicate_manager::popupFor(itemList* list, FXSelector edit, FXSelector remove, const FXEvent* ev) {
  if (!ev || ev->moved) return;
  const int row = list->getCurrentItem();
  if (row < 0 || !list->isItemSelected(row)) return;
  // Declared before the pane so that it is destroyed after it; the menu commands refer to these
  // icons.
  popup_icons icons(getApp());
  FXMenuPane pane(this);
  // editRow opens the current row. With exactly one row selected, and the current one known to be
  // selected, the two are the same.
  if (list->countSelected() == 1)
    new FXMenuCommand(&pane, lang_text("Edit", "Edytuj"), icons.get(MANAGER_ICON_PENCIL), this, edit);
  new FXMenuCommand(&pane, lang_text("Delete\tDel", "Usuń\tDel"), icons.get(MANAGER_ICON_DELETE), this, remove);
  run_popup(&pane, ev);
}

long duplicate_manager::onGroupRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  popupFor(groups, ID_EDIT_GROUP, ID_DELETE_GROUPS, static_cast<const FXEvent*>(ptr));
  return 1;
}

long duplicate_manager::onDuplicateRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  popupFor(duplicates, ID_EDIT_DUPLICATE, ID_DELETE_DUPLICATES, static_cast<const FXEvent*>(ptr));
  return 1;
}

void duplicate_manager::editRow(itemList* list) {
  duplicate_record* r = rowRecord(list, list->getCurrentItem());
  if (!r || !main_window) return;
  if (r->e)
    main_window->editItem(r->e);
  else
    main_window->editQueueItem(r->item);
  // The item has been handed to the main window by now. Ending the loop lets execute return, and
  // hide stores the modes and the place.
  getApp()->stopModal(this, 0);
  hide();
}

long duplicate_manager::onCmdEditGroup(FXObject*, FXSelector, void*) {
  editRow(groups);
  return 1;
}

long duplicate_manager::onCmdEditDuplicate(FXObject*, FXSelector, void*) {
  editRow(duplicates);
  return 1;
}

long duplicate_manager::onCmdDeleteKey(FXObject*, FXSelector, void*) {
  // With the focus elsewhere, say on a list box, the key deletes nothing.
  if (groups->hasFocus()) return onCmdDeleteGroups(this, 0, nullptr);
  if (duplicates->hasFocus()) return onCmdDeleteDuplicates(this, 0, nullptr);
  return 1;
}

bool duplicate_manager::askDelete(int rows) {
  if (rows == 1)
    return question_default_no(this, lang_text("Deleting Element", "Kasowanie elementu"),
                               lang_text("Delete selected element?", "Czy skasować wybrany element?")) ==
           MBOX_CLICKED_YES;
  FXString text;
  text.format(lang_text("Delete selected (%d) elements?", "Czy skasować zaznaczone (%d) elementy?"), rows);
  return question_default_no(this, lang_text("Deleting", "Kasowanie"), text) == MBOX_CLICKED_YES;
}

void duplicate_manager::deleteRecordItem(duplicate_record* r) {
  element* e = r->e;
  queue_item* item = r->item;
  // The record is detached before anything is deleted: the map entry goes while the address is
  // still known, then the pointers and the found pairs. The copies in e and item are all that is
  // left for the deletion below.
  recordOf.erase(e ? static_cast<const void*>(e) : item);
  r->e = nullptr;
  r->item = nullptr;
  found.removePairsOf(r);
  // Nothing may read the item on screen while it is being deleted (the
  // picture question runs the event loop).
  if (current_element == e) current_element = nullptr;
  // For a queue item e is null, so the test above can only match a current_element that is null
  // already; the same holds here for an element.
  if (current_queue_item == item) current_queue_item = nullptr;
  if (!main_window) return;
  if (e)
    main_window->deleteItemWithMedia(e);
  else if (item)
    main_window->deleteQueueItemWithMedia(item);
}

void duplicate_manager::clearMainWindow() {
  current_element = nullptr;
  current_queue_item = nullptr;
  if (!main_window) return;
  main_window->showQuestion("", 0);
  main_window->showAnswer("");
}

long duplicate_manager::onCmdDeleteGroups(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = groups->selectedRows();
  if (rows.empty() || !askDelete(static_cast<int>(rows.size()))) return 1;
  // Going from the last row to the first keeps the remaining numbers valid: with rows 2 and 5
  // selected, removing 2 first would turn 5 into 4. This relies on selectedRows giving ascending
  // numbers.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    // The record has to be fetched before the row goes, since the lookup reads the row's data. The
    // row in turn goes before the item, so that no row points at a deleted one.
    duplicate_record* r = rowRecord(groups, *row);
    groups->removeItem(*row);
    if (r) deleteRecordItem(r);
  }
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  duplicates->clearItems();
  // Blanking comes first because onGroupClicked then previews the group that has become current;
  // the other way round that preview would be wiped.
  clearMainWindow();
  onGroupClicked(this, 0, nullptr);
  updateTitle();
  return 1;
}

long duplicate_manager::onCmdDeleteDuplicates(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = duplicates->selectedRows();
  if (rows.empty() || !askDelete(static_cast<int>(rows.size()))) return 1;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    duplicate_record* r = rowRecord(duplicates, *row);
    duplicates->removeItem(*row);
    if (!r) continue;
    // A duplicate can have a row of its own on the left. That row must go too, or it would keep
    // the address of the deleted item.
    const int groupRow = groupRowOf(r);
    if (groupRow >= 0) groups->removeItem(groupRow);
    deleteRecordItem(r);
  }
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  // Without duplicates on the right, the current group is no longer one and its row goes. FOX
  // lowers the current row when an earlier one is removed, so after row 1 goes a current row 4
  // becomes 3 and still means the same group.
  if (duplicates->getNumItems() == 0 && groups->getCurrentItem() >= 0) groups->removeItem(groups->getCurrentItem());
  clearMainWindow();
  // Previews the duplicate that has become current, or empties its label when none is left.
  onDuplicateClicked(this, 0, nullptr);
  updateTitle();
  return 1;
}
