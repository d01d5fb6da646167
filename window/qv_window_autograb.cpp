// The auto-grab clipboard mode of input (the clipboard poll and the items it
// stores) and the clipboard hand-over by which a text copied in a closing
// dialog stays available.
#include "window/qv_window.h"

// Filled by the work on the auto-grab mode and the clipboard hand-over.
long qv_window::onTimeoutClipboard(FXObject*, FXSelector, void*) { return 1; }
void qv_window::addClipboardItem(const FXString&) {}
void qv_window::keepClipboardText(const FXString&) {}
