// Bounded walks up the category tree (see category_chain.h).
#include "window/category_chain.h"

int category_root(int index) {
  if (!category_valid(index)) return -1;
  int c = index;
  for (int steps = 0; steps <= category_count(); ++steps) {
    const int parent = category_at(c)->parent;
    if (parent == c || !category_valid(parent)) break;
    c = parent;
  }
  return c;
}
