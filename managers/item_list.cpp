/*
 * Puts list rows into a precomputed order, reads or replaces their selection through FOX's FXList,
 * and builds a row's text from the item's category path and question.
 */
#include "managers/item_list.h"

#include "engine/store.h"
#include "engine/text_utils.h"

FXIMPLEMENT(itemList, FXList, nullptr, 0)

itemList::itemList(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts) : FXList(p, tgt, sel, opts) {}

void itemList::reorder(const std::vector<int>& order) {
  const int n = items.no();
  if (static_cast<int>(order.size()) != n) return;
  FXListItem* currentItem = current >= 0 && current < n ? items[current] : nullptr;
  // The pointers are copied first because the rows are overwritten in place: with order {2, 0, 1}
  // old row 2 becomes row 0 and old row 0 becomes row 1.
  std::vector<FXListItem*> old(n);
  for (int i = 0; i < n; ++i) old[i] = items[i];
  for (int i = 0; i < n; ++i) {
    items[i] = old[order[i]];
    if (items[i] == currentItem) current = i;
  }
  // The anchor and extent of a range selection name positions, which no
  // longer mean the same rows.
  anchor = extent = current;
  recalc();
}

std::vector<int> itemList::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < getNumItems(); ++i)
    if (isItemSelected(i)) rows.push_back(i);
  return rows;
}

int itemList::countSelected() const {
  int count = 0;
  for (int i = 0; i < getNumItems(); ++i) count += isItemSelected(i) ? 1 : 0;
  return count;
}

void itemList::selectOnly(int row) {
  // Cleared before the range check, so a row of -1 leaves nothing selected.
  killSelection(FALSE);
  if (row < 0 || row >= getNumItems()) return;
  setCurrentItem(row, FALSE);
  selectItem(row, FALSE);
  setAnchorItem(row);
  makeItemVisible(row);
}

FXString item_row_text(const char* question, int ctgr) {
  static char plain[kMaxTextBytes + 1];
  strip_tags_to_buf(plain, question ? question : "", kMaxTextBytes);
  FXString text;
  text.format("[%s] %s", category_path(ctgr), plain);
  return text;
}
