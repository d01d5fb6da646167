// The "Images" dialog: the picture files of an item's question area and
// answer area. Every pick and clear already reaches the main window, which
// copies or downloads the picture and shows it; the field then shows the path
// the main window kept. Closing the dialog in any way sends both fields once
// more. The search results window reads the fields after execute.
#pragma once

#include "widgets/mediaFilesDialog.h"

class imgDialog : public mediaFilesDialog {
  FXDECLARE(imgDialog)
protected:
  imgDialog() {}

public:
  // answerLocked: the item's answer is still hidden; its row is disabled.
  imgDialog(FXWindow* owner, const FXString& question, const FXString& answer, bool answerLocked);

protected:
  void picked(bool answerRow, const FXString& file) override;
  void cleared(bool answerRow) override;
  void applyFields() override;

private:
  imgDialog(const imgDialog&);
  imgDialog& operator=(const imgDialog&);
};
