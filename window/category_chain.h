// Walks up a category's parent chain: the root of a category and the nearest
// category (itself or an ancestor) that carries a value of its own, as the
// window's colours, fonts, category label and title inherit them.
//
// A root is its own parent. A damaged database may hold a parent cycle that
// never reaches a root, so every walk takes at most as many steps as there
// are categories and then gives up.
#pragma once

#include "engine/store.h"

// The root category above index (index itself when it is a root); the last
// category reached when the chain never ends in a root; -1 for an invalid
// index.
int category_root(int index);

// The nearest of index and its ancestors for which has(category) holds; -1
// when none does or index is invalid.
template <class Has>
int category_nearest(int index, Has has) {
  for (int c = index, steps = 0; category_valid(c) && steps <= category_count(); ++steps) {
    if (has(*category_at(c))) return c;
    const int parent = category_at(c)->parent;
    if (parent == c) break;
    c = parent;
  }
  return -1;
}
