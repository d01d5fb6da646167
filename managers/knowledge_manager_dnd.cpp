// Drag and drop inside the knowledge manager: the selection dragged onto a
// category moves into it, one item dragged onto another sticks the two, and
// categories dropped on empty space become main categories. The drags carry
// no data: the manager decides what a drag does when it ends, from the
// pointer's position. Drops on the online manager are published
// (knowledge_manager_online.cpp).
#include "app/lang.h"
#include "app/myApp.h"
#include "managers/km_internal.h"
#include "managers/knowledge_manager.h"
#include "widgets/my_dialog.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "window/qv_window.h"

using km::node_at_root;

namespace {

// A node counts as part of its own subtree, because the first comparison is with the node itself.
// A null node gives false.
bool in_subtree(const FXTreeItem* node, const FXTreeItem* top) {
  for (; node; node = node->getParent())
    if (node == top) return true;
  return false;
}

}  // namespace

long knowledge_manager::onTreeBeginDrag(FXObject* sender, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // The place of the button press decides, not the present position: by the time a drag starts,
  // the pointer may have left the node.
  if (sender != tree || !event || !tree->getItemAt(event->click_x, event->click_y)) return 0;
  FXDragType type = application->myDragTypeTreeList;
  if (!tree->beginDrag(&type, 1)) return 0;
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_DNDMOVE_CURSOR));
  return 1;
}

// Accepts the drop just over a node. On empty space the answer stays a rejection, and the two
// handlers below rely on that to tell the two cases apart.
long knowledge_manager::onTreeDndMotion(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (!event || !tree->offeredDNDType(FROM_DRAGNDROP, application->myDragTypeTreeList)) return 0;
  if (!node_at_root(tree, event->root_x, event->root_y)) return 0;
  tree->acceptDrop(DRAG_ACCEPT);
  return 1;
}

long knowledge_manager::onTreeDragged(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (!event) return 1;
  if (main_window) main_window->setModified(6);
  // Passes the position to the window under the pointer, which answers through its own motion
  // handler. It has to come before didAccept(), which reports that answer.
  tree->handleDrag(event->root_x, event->root_y, DRAG_MOVE);
  bool move;
  int onlineCategory = 0;
  if (tree->didAccept() != DRAG_REJECT) {
    // The places are tried in the order used at the release: a node that accepted, then the online
    // manager, then empty space in the tree.
    move = true;
  } else if (overOnlineManager(event->root_x, event->root_y, &onlineCategory)) {
    // A negative value marks a category that can be published to. The variable starts at 0, which
    // counts as no target.
    move = onlineCategory < 0;
  } else {
    move = false;
    if (isTreeOrContentAt(event->root_x, event->root_y)) {
      // Empty space makes main categories, so the move cursor appears if all selected nodes are
      // categories below the top level. One item or one main category among them gives the stop
      // cursor.
      move = !selectedNodes.empty();
      for (FXTreeItem* node : selectedNodes)
        move = move && is_category_node(node) && !category_is_root(tree_item_category_index(node));
    }
  }
  tree->setDragCursor(getApp()->getDefaultCursor(move ? DEF_DNDMOVE_CURSOR : DEF_DNDSTOP_CURSOR));
  return 1;
}

long knowledge_manager::onTreeEndDrag(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // Read before endDrag(), which closes the drag that the answer belongs to.
  const bool accepted = tree->didAccept() != DRAG_REJECT;
  tree->endDrag(accepted);
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
  if (!event) return 1;
  // The position at the release decides: the last answer of the drop target
  // may still be the one for a node the pointer passed over before.
  FXTreeItem* target = node_at_root(tree, event->root_x, event->root_y);
  if (accepted && target) {
    // A single node dropped on itself means the drag led nowhere.
    if (selectedNodes.size() == 1 && *selectedNodes.begin() == target) return 1;
    if (is_category_node(target)) {
      moveSelectionInto(target);
    } else if (isItemNode(target) && selectedNodes.size() == 1 && isItemNode(*selectedNodes.begin())) {
      stickItems(*selectedNodes.begin(), target);
    }
    return 1;
  }
  int onlineCategory = 0;
  if (overOnlineManager(event->root_x, event->root_y, &onlineCategory)) {
    if (onlineCategory < 0) publishToOnlineCategory(onlineCategory);
    return 1;
  }
  if (isTreeOrContentAt(event->root_x, event->root_y)) makeSelectionTopLevel();
  return 1;
}

void knowledge_manager::moveSelectionInto(FXTreeItem* target) {
  // The target is kept by id, because its index may change while categories are moved.
  const int targetId = tree_item_category_id(target);
  if (targetId < 0 || category_index_by_id(targetId) < 0) return;
  km::remembered_categories remembered;
  std::vector<FXTreeItem*> categories;
  const std::vector<FXTreeItem*> nodes(selectedNodes.begin(), selectedNodes.end());
  for (FXTreeItem* node : nodes) {
    if (node == target) continue;
    // Categories are collected and moved together after the loop, since moving one may merge it
    // with another and upset the nodes still to be visited.
    if (is_category_node(node)) {
      // Never into its own subtree; a child of the target stays where it is.
      if (!in_subtree(target, node) && node->getParent() != target) categories.push_back(node);
      continue;
    }
    if (!isItemNode(node)) continue;
    const int t = category_index_by_id(targetId);
    setItemCategory(node, t);
    if (main_window) main_window->applyCategoryColors(t);
    moveNodeUnder(node, target);
  }
  reparentCategories(categories, target);
  remembered.restore();
}

void knowledge_manager::stickItems(FXTreeItem* dragged, FXTreeItem* target) {
  // Both indices are cut to 16 bits, so a missing category compares equal whether it is given as
  // -1 or as 65535.
  if (static_cast<uint16_t>(itemCategoryIndex(dragged)) != static_cast<uint16_t>(itemCategoryIndex(target))) {
    km::inform(this, "Different Categories", "Różne kategorie",
               lang_text("Cannot stick items that are in different categories.",
                         "Nie można kleić elementów z różnych kategorii."));
    return;
  }
  my_dialog dialog(this, lang_text("Sticking Items", "Sklejanie elementów"));
  // The dialog owns the row and the row its buttons, so none of them is deleted here. Cancel is
  // the default button, and pressing Enter therefore sticks nothing.
  tlRow* row = new tlRow(&dialog, LAYOUT_FILL_X | buttons_row_options(getApp()));
  new tlButton(row, lang_text("Stick Items Softly", "Sklej elementy lekko"), nullptr, &dialog,
               FXDialogBox::ID_ACCEPT, BUTTON_NORMAL);
  new tlButton(row, lang_text("Stick Items Hardly", "Sklej elementy mocno"), nullptr, &dialog, my_dialog::ID_THIRD,
               BUTTON_NORMAL);
  new tlButton(row, lang_text("Cancel Sticking Items", "Anuluj sklejanie elementów"), nullptr, &dialog,
               FXDialogBox::ID_CANCEL, BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT);
  const FXuint answer = dialog.execute(PLACEMENT_OWNER);
  // Cancelling gives 0. Of the other answers, the third button's means a hard stick and accepting
  // means a soft one.
  if (answer == 0) return;
  const uint32_t d = itemId(dragged), t = itemId(target);
  if (answer == my_dialog::kThirdAnswer)
    set_hstick(d, t);
  else
    set_sstick(d, t);
  if (!main_window) return;
  // Elements and queue items are marked as modified separately; sticking one of each marks both.
  if (isElementNode(dragged) || isElementNode(target)) main_window->setModified(4);
  if (isQueuedNode(dragged) || isQueuedNode(target)) main_window->setModified(2);
}

void knowledge_manager::makeSelectionTopLevel() {
  km::remembered_categories remembered;
  std::vector<int> ids;
  const std::vector<FXTreeItem*> nodes(selectedNodes.begin(), selectedNodes.end());
  for (FXTreeItem* node : nodes) {
    if (!is_category_node(node) || category_is_root(tree_item_category_index(node))) continue;
    ids.push_back(tree_item_category_id(node));
    // A null parent puts the node on the top level. The records follow in the loop below, by the
    // ids gathered here.
    moveNodeUnder(node, nullptr);
  }
  int keptId = -1;
  for (int id : ids) {
    // The result is an index, and it may belong to another category into which this one was
    // merged. It is turned into an id at once, because the next round can shift the indices.
    const int merged = category_make_root_by_id(id);
    if (merged != -1 && category_valid(merged)) keptId = category_id(merged);
  }
  remembered.restore();
  // If no category became a main one, the tree is not filled again. Otherwise the last one handled
  // is the node that the new tree starts from.
  if (keptId < 0) return;
  fillTree(km_node_key::ofCategory(keptId), nullptr, nullptr);
}
