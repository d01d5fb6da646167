// The modal dialog in which the user picks a learning-database directory:
// mode 0 opens or creates a database, mode 1 selects one to merge from.
#pragma once

#include <fx.h>

#include "app/TLDirSelector.h"

namespace FX {

class TLOpenDialog : public FXDialogBox {
  FXDECLARE(TLOpenDialog)
protected:
  TLOpenDialog() {}

public:
  enum {
    ID_ACCEPT_LIST = FXDialogBox::ID_LAST,  // a double click in the tree
    ID_CREATE_NEW,
    ID_LAST
  };
  enum { MODE_OPEN = 0, MODE_SELECT = 1 };
  // The settings-store section that keeps the dialog's size.
  static const char kSizeSection[];  // "Directory Dialog"

  TLOpenDialog(FXWindow* owner, FXuchar mode, const FXString& title, FXuint opts = 0, FXint x = 0, FXint y = 0,
               FXint w = 400, FXint h = 300);
  virtual ~TLOpenDialog();

  // Never smaller than its contents need, whatever size was stored.
  virtual void create();
  // Also stores the size, so that the next dialog opens at it.
  virtual void hide();
  // 1 when a directory was accepted, 0 when cancelled.
  virtual FXuint execute(FXuint placement = PLACEMENT_CURSOR);

  void setDirectory(const FXString& path);
  FXString getDirectory() const;
  void showHiddenFiles(FXbool flag);
  FXbool showHiddenFiles() const;
  void showFiles(FXbool flag);
  FXbool showFiles() const;

  TLDirSelector* selector() const { return dirbox; }

  long onCmdAccept(FXObject*, FXSelector, void*);
  long onCmdCreateNew(FXObject*, FXSelector, void*);

private:
  // Ends the dialog with the field's path (recorded first among the recent
  // databases in mode 0); Create New comes here directly.
  long acceptDirectory(FXObject*, FXSelector, void*);
  FXuchar mode;
  TLDirSelector* dirbox;
  TLOpenDialog(const TLOpenDialog&);
  TLOpenDialog& operator=(const TLOpenDialog&);
};

}  // namespace FX
