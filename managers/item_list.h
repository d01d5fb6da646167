// The item lists of the search results, the duplicate manager and the
// difficult-items manager: rows of "[category path] plain question", the
// item itself as the row's data and its kind told by the row's icon. The
// lists are sorted by putting their rows in an order computed beforehand,
// with each row's key worked out once, so a sort of many rows costs no more
// than the keys and one sort of positions.
#pragma once

#include <fx.h>

#include <algorithm>
#include <numeric>
#include <vector>

class itemList : public FXList {
  FXDECLARE(itemList)
 protected:
  itemList() {}

 public:
  itemList(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = LIST_EXTENDEDSELECT);

  // Puts the rows in the given order: order[i] is the present index of the
  // row that becomes row i. The current row stays on its item.
  void reorder(const std::vector<int>& order);
  // The selected rows' indexes, ascending.
  std::vector<int> selectedRows() const;
  int countSelected() const;
  // Makes the row current and the only selected one, and scrolls to it,
  // without notifying the target.
  void selectOnly(int row);

 private:
  itemList(const itemList&);
  itemList& operator=(const itemList&);
};

// "[%s] %s": the category path and the question made plain (markup removed,
// line breaks as blanks, cut at the first picture or sound).
FXString item_row_text(const char* question, int ctgr);

// The positions 0..n-1 ordered by the key of each position (computed once
// each), smaller keys first when ascending, larger first otherwise; equal
// keys keep their order.
template <class Key, class KeyOf>
std::vector<int> sorted_positions(int n, KeyOf keyOf, bool ascending) {
  std::vector<Key> keys;
  keys.reserve(n);
  for (int i = 0; i < n; ++i) keys.push_back(keyOf(i));
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  if (ascending)
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  else
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[b] < keys[a]; });
  return order;
}
