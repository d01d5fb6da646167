// Online nodes dragged out of the online manager's tree, as a drop target of
// this process receives them.
//
// The drag offers the type myDragTypeTreeList. Its data is a token that
// names the running drag of this process, never an address: the set of
// nodes itself stays in the process, and a drop target exchanges the token
// for a copy of it. A token that another process offers under the same type
// names no set here and gives nothing.
//
// The knowledge manager's drop handler:
//   FXuchar* data; FXuint size;
//   if (getDNDData(FROM_DRAGNDROP, application->myDragTypeTreeList, data, size)) {
//     online_drag_set* set = online_drag_take(data, size);
//     FXFREE(&data);
//     if (set) { ... download set->nodes ...; delete set; }
//   }
#pragma once

#include <fx.h>

#include <vector>

struct online_drag_set {
  FX::FXTreeList* tree = nullptr;         // the online manager's tree
  // The selected nodes without those below a selected node, in tree order.
  std::vector<FX::FXTreeItem*> nodes;
};

// The online manager, answering a drop target's request: keeps the set and
// returns the token to offer (a new FXMALLOC'd buffer for setDNDData).
void online_drag_offer(FX::FXTreeList* tree, const std::vector<FX::FXTreeItem*>& nodes,
                       FX::FXuchar** data, FX::FXuint* size);
// The drop target: a new copy of the set when data is the token of the
// running drag of this process (the caller deletes it), else null.
online_drag_set* online_drag_take(const FX::FXuchar* data, FX::FXuint size);
// The drag ended: its token names nothing any more.
void online_drag_forget();
