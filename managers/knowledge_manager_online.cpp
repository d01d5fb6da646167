// The knowledge manager's side of the exchange with the online manager:
// where a drag of the manager's nodes ends over the online manager's tree,
// publishing the selection into an online category, and the drop of online
// nodes on the manager's tree, which downloads them into the queue.
//
// The online manager and the publishing commands are built separately;
// until they are, no screen position lies within an online manager, nothing
// is published, and a drop on the tree brings nothing: a drag of the
// manager's own nodes carries no data, so the drop leaves the work to the
// end of that drag.
#include "managers/knowledge_manager.h"

bool knowledge_manager::overOnlineManager(FXint, FXint, int* onlineCategoryId) const {
  if (onlineCategoryId) *onlineCategoryId = 0;
  return false;
}

void knowledge_manager::publishToOnlineCategory(int) {}

long knowledge_manager::onTreeDndDrop(FXObject*, FXSelector, void*) { return 1; }
