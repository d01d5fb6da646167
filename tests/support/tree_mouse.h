// Mouse input on a tree list as a person's pointer would give it: events at
// tree coordinates with their root positions, the point on a node's label,
// and a drag from one tree's node to a point of another tree.
#pragma once

#include <fx.h>

#include "support/gui_harness.h"

namespace harness {

// A mouse event on the tree (or any list) at its own coordinates, with its
// root position.
inline long tree_mouse(FXWindow* tree, FXSelector type, FXint x, FXint y, bool moved) {
  FXEvent ev;
  ev.type = type;
  ev.win_x = ev.last_x = x;
  ev.win_y = ev.last_y = y;
  tree->translateCoordinatesTo(ev.root_x, ev.root_y, tree->getRoot(), x, y);
  ev.click_x = x;
  ev.click_y = y;
  ev.click_count = 1;
  ev.code = ev.click_button = LEFTBUTTON;
  ev.state = type == SEL_LEFTBUTTONPRESS ? 0 : LEFTBUTTONMASK;
  ev.moved = moved;
  return tree->handle(tree, FXSEL(type, 0), &ev);
}

// A point on the node's label, in tree coordinates; false when it is not in view.
inline bool label_point(FXTreeList* tree, FXTreeItem* node, FXint& x, FXint& y) {
  for (y = 0; y < tree->getHeight(); ++y) {
    if (tree->getItemAt(20, y) != node) continue;
    y += 3;
    for (x = 0; x < tree->getWidth(); ++x)
      if (tree->hitItem(node, x, y) == 2) {
        x += 4;
        return true;
      }
  }
  return false;
}

// Drags the node's label to a point given in the coordinates of the tree
// "to" (which may be the same tree): press, a move that starts the drag,
// moves over the target until a drop target takes it (or a second passed),
// release.
// False when the node is not in view.
inline bool drag_node(FXTreeList* from, FXTreeItem* node, FXTreeList* to, FXint toX, FXint toY) {
  FXint x, y;
  if (!label_point(from, node, x, y)) return false;
  FXint rootX, rootY, endX, endY;
  to->translateCoordinatesTo(rootX, rootY, to->getRoot(), toX, toY);
  from->translateCoordinatesFrom(endX, endY, from->getRoot(), rootX, rootY);
  tree_mouse(from, SEL_LEFTBUTTONPRESS, x, y, false);
  tree_mouse(from, SEL_MOTION, x, y + 8, true);
  tree_mouse(from, SEL_MOTION, endX, endY, true);
  pump(30);
  tree_mouse(from, SEL_MOTION, endX, endY, true);
  pump(30);
  // A target that takes the drop says so through the X server: on a busy
  // machine that answer can take a while (a drop nobody takes waits out the
  // second).
  for (int waited = 0; waited < 1000 && from->didAccept() == DRAG_REJECT; waited += 30) {
    tree_mouse(from, SEL_MOTION, endX, endY, true);
    pump(30);
  }
  tree_mouse(from, SEL_LEFTBUTTONRELEASE, endX, endY, true);
  return true;
}

}  // namespace harness
