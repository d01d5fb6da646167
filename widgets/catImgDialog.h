// The "Images For All Items In The Category" dialog: a category's question-
// area and answer-area pictures (qimg, aimg), which the main window shows for
// every item of the category. Closing the dialog in any way stores both
// fields into the category, as names relative to the database directory
// where they lie inside it, and tells the main window, which shows them.
#pragma once

#include "widgets/mediaFilesDialog.h"

class catImgDialog : public mediaFilesDialog {
  FXDECLARE(catImgDialog)
protected:
  catImgDialog() {}

public:
  int categoryIndex = 0;

  // The category at categoryIndex must exist.
  catImgDialog(FXWindow* owner, int categoryIndex);

protected:
  void picked(bool answerRow, const FXString& file) override;
  void cleared(bool answerRow) override;
  void applyFields() override;

private:
  catImgDialog(const catImgDialog&);
  catImgDialog& operator=(const catImgDialog&);
};
