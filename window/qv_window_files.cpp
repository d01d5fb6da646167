// The main window's commands on whole databases and files: open or create
// another database, merge another database into the open one, import
// questions and answers into the queue, and export them to a file.
#include "engine/store.h"
#include "window/qv_window.h"

// Opening another database, merging, importing and exporting are filled by
// the work on the file commands.
long qv_window::onCmdOpenDatabase(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdMergeDatabase(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdImportQA(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdExportQA(FXObject*, FXSelector, void*) { return 1; }

long qv_window::onUpdExportQA(FXObject* sender, FXSelector, void*) {
  const bool any = element_count() > 0 || queue_count() > 0;
  sender->handle(this, FXSEL(SEL_COMMAND, any ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}
