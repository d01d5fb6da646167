// The "Sounds" dialog: the sound files of an item's question and answer. A
// pick makes the main window's sound button of that side usable at once;
// closing the dialog in any way hands both fields to the main window's
// setQuestionSound and setAnswerSound, which copy the files into the
// database's sound directory. A clear changes only the field.
#pragma once

#include "widgets/mediaFilesDialog.h"

class sndDialog : public mediaFilesDialog {
  FXDECLARE(sndDialog)
protected:
  sndDialog() {}

public:
  // answerLocked: the item's answer is still hidden; its row is disabled.
  sndDialog(FXWindow* owner, const FXString& question, const FXString& answer, bool answerLocked);

protected:
  void picked(bool answerRow, const FXString& file) override;
  void cleared(bool answerRow) override;
  void applyFields() override;

private:
  sndDialog(const sndDialog&);
  sndDialog& operator=(const sndDialog&);
};
