// The colour dialog for a category's background: one colour, and a list that
// says whether it is for the questions and answers, the questions only or
// the answers only. The caller presets it with setColors, runs it modally,
// and on acceptance reads both getters (0: that side gets no colour).
#pragma once

#include <fx.h>

class backcolor_dialog11 : public FXColorDialog {
  FXDECLARE(backcolor_dialog11)
protected:
  FXColor questionColor;  // 0 = none
  FXColor answerColor;    // 0 = none
  FXListBox* target;
  backcolor_dialog11() : questionColor(0), answerColor(0), target(nullptr) {}

public:
  enum { ID_TARGET = FXColorDialog::ID_LAST, ID_LAST };
  // Entries of the target list.
  enum { TARGET_BOTH = 0, TARGET_QUESTIONS = 1, TARGET_ANSWERS = 2 };

  backcolor_dialog11(FXWindow* owner, const FXString& title, FXuint opts = 0, FXint x = 0, FXint y = 0,
                     FXint w = 0, FXint h = 0);

  void setColors(FXColor question, FXColor answer);
  FXColor getQuestionColor() const;
  FXColor getAnswerColor() const;
  FXint getTarget() const { return target->getCurrentItem(); }

  long onCmdTarget(FXObject*, FXSelector, void*);

private:
  backcolor_dialog11(const backcolor_dialog11&);
  backcolor_dialog11& operator=(const backcolor_dialog11&);
};

// Adds the "Set the color for" label and a target list to the colour
// dialog's Accept/Cancel row and puts the row's buttons in the program's
// order. Shared by both background colour dialogs.
FXListBox* add_color_target_list(FXColorDialog* dialog, FXObject* tgt, FXSelector sel,
                                 const char* const entries[][2], int count);
