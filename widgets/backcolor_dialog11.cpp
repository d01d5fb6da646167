// The category background colour dialog.
#include "widgets/backcolor_dialog11.h"

#include "app/adjust.h"
#include "app/lang.h"

FXDEFMAP(backcolor_dialog11) backcolor_dialog11Map[] = {
    FXMAPFUNC(SEL_COMMAND, backcolor_dialog11::ID_TARGET, backcolor_dialog11::onCmdTarget),
};

FXIMPLEMENT(backcolor_dialog11, FXColorDialog, backcolor_dialog11Map, ARRAYNUMBER(backcolor_dialog11Map))

FXListBox* add_color_target_list(FXColorDialog* dialog, FXObject* tgt, FXSelector sel,
                                 const char* const entries[][2], int count) {
  // The selector's Accept button sits in the row that gets the list.
  FXWindow* child = dialog->getFirst();
  while (child && !child->isMemberOf(FXMETACLASS(FXColorSelector))) child = child->getNext();
  if (!child) return nullptr;
  FXWindow* row = static_cast<FXColorSelector*>(child)->acceptButton()->getParent();
  new FXLabel(static_cast<FXComposite*>(row), lang_text("Set the color for", "Ustaw ten kolor dla"), nullptr, LAYOUT_LEFT | LAYOUT_CENTER_Y);
  FXListBox* list = new FXListBox(static_cast<FXComposite*>(row), tgt, sel, FRAME_SUNKEN | FRAME_THICK | LAYOUT_LEFT | LAYOUT_CENTER_Y);
  for (int i = 0; i < count; ++i) list->appendItem(lang_text(entries[i][0], entries[i][1]));
  list->setNumVisible(count);
  // Runs last, when the label and list are already children of the row.
  order_selector_buttons(dialog);
  return list;
}

backcolor_dialog11::backcolor_dialog11(FXWindow* owner, const FXString& title, FXuint opts, FXint x,
                                       FXint y, FXint w, FXint h)
    : FXColorDialog(owner, title, opts, x, y, w, h), questionColor(0), answerColor(0) {
  static const char* const kEntries[][2] = {
      {"questions and answers", "pytań i odpowiedzi"},
      {"questions only", "tylko pytań"},
      {"answers only", "tylko odpowiedzi"},
  };
  // The entries stand in the order of TARGET_BOTH, TARGET_QUESTIONS and TARGET_ANSWERS, because
  // getTarget returns the bare list position.
  target = add_color_target_list(this, this, ID_TARGET, kEntries, 3);
}

void backcolor_dialog11::setColors(FXColor question, FXColor answer) {
  questionColor = question;
  answerColor = answer;
  // A colour of 0 means none, while opaque black from FXRGB has alpha 255 and so is not 0. With
  // both or neither set, the list keeps its entry, which is the first one in a new dialog.
  if (question && !answer) {
    target->setCurrentItem(TARGET_QUESTIONS);
  } else if (answer && !question) {
    target->setCurrentItem(TARGET_ANSWERS);
    setRGBA(answer);
    return;
  }
  // When both sides have a colour, the question's is the one shown.
  setRGBA(question);
}

FXColor backcolor_dialog11::getQuestionColor() const {
  // One colour serves both sides, so with TARGET_BOTH both getters return the same value.
  return getTarget() == TARGET_ANSWERS ? 0 : getRGBA();
}

FXColor backcolor_dialog11::getAnswerColor() const {
  return getTarget() == TARGET_QUESTIONS ? 0 : getRGBA();
}

long backcolor_dialog11::onCmdTarget(FXObject*, FXSelector, void*) {
  // Goes back to the presets from setColors: a colour mixed under the previous entry is dropped.
  setRGBA(getTarget() == TARGET_ANSWERS ? answerColor : questionColor);
  return 1;
}
