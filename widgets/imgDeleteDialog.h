// The "Stale Image" question: shows a picture that no item uses any more
// and asks whether to delete its file. execute gives 1 for Yes, 2 for No and
// 0 when the dialog was closed otherwise (Escape, the close box); No has the
// focus, so Enter answers No. The caller deletes the file.
#pragma once

#include <fx.h>

class imgDeleteDialog : public FXDialogBox {
  FXDECLARE(imgDeleteDialog)
protected:
  imgDeleteDialog() {}

public:
  enum { ID_YES = FXDialogBox::ID_LAST, ID_NO };

  FXImage* image = nullptr;  // the picture shown; null when it could not be loaded

  imgDeleteDialog(FXWindow* owner, const FXString& path);
  virtual ~imgDeleteDialog();
  virtual void create();

  long onCmdAnswer(FXObject*, FXSelector, void*);

private:
  FXButton* noButton = nullptr;
  imgDeleteDialog(const imgDeleteDialog&);
  imgDeleteDialog& operator=(const imgDeleteDialog&);
};
