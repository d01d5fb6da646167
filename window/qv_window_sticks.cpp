// Stick links between items: the Sticking menu's check entries with their
// partners, the item pickers that choose a partner, and the pending links
// that a typed item receives once it exists.
#include "window/qv_window.h"

uint32_t qv_window::currentItemId() {
  if (current_element) return current_element->id;
  if (current_queue_item) return current_queue_item->id;
  return 0;
}

// The Sticking menu and the pending links are filled by the work on stick
// links.
void qv_window::apply_pending_sticks(uint32_t) {}
long qv_window::onCmdSoftStickFrom(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdSoftStickFrom(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdHardStickFrom(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdHardStickFrom(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdSoftStickTo(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdSoftStickTo(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdHardStickTo(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdHardStickTo(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdStickFrom(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdStickTo(FXObject*, FXSelector, void*) { return 1; }
