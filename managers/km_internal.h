// Small helpers shared by the knowledge manager's concern files; not for
// other windows.
#pragma once

#include <fx.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/item_labels.h"

class qv_window;

namespace km {

// Node data of a category node and of an item node.
inline void* category_data(int id) { return reinterpret_cast<void*>(static_cast<FXival>(id)); }
inline int data_category_id(const FXTreeItem* node) {
  return static_cast<int>(reinterpret_cast<FXival>(node->getData()));
}

inline FXString label_of(const char* text) { return FXString(strip_markup_one_line(text).c_str()); }

// The node of the tree at a screen position; null outside the tree.
inline FXTreeItem* node_at_root(FXTreeList* tree, FXint rootX, FXint rootY) {
  FXint x, y;
  tree->translateCoordinatesFrom(x, y, tree->getRoot(), rootX, rootY);
  if (x < 0 || y < 0 || x >= tree->getWidth() || y >= tree->getHeight()) return nullptr;
  return tree->getItemAt(x, y);
}

inline bool is_or_inside(const FXWindow* w, const FXWindow* top) { return w && (w == top || w->isChildOf(top)); }

// The categories that the application and the main window remember by index
// (the picker's last choices, the category of new items), held by id across
// a change that renumbers or deletes categories: the constructor notes them,
// restore() maps them back to the indexes of the same categories, dropping
// those that no longer exist.
class remembered_categories {
 public:
  remembered_categories();
  void restore();

 private:
  int lastChosenId = -1;
  std::vector<int> chosenIds;
  int windowCategoryId = -1;
};

// Questions and boxes of the manager, each under the pointer.
bool ask_yes_no_default_no(FXWindow* owner, const char* title_en, const char* title_pl, const FXString& text);
void inform(FXWindow* owner, const char* title_en, const char* title_pl, const FXString& text);

}  // namespace km
