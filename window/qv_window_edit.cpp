// Editing in the two fields: the edit toolbar's visibility and its style
// buttons, the typing-style reports of the editors, case changes, web links,
// the character picker, the fields' popups, and the undo records the window
// keeps for each field.
//
// Design notes
// - Both fields type in the same style: every toggle and every report of an
//   editor sets the flag in both, and the toolbar button shows it.
// - The window records the text edits of a field (its insert, delete and
//   replace notifications) in that field's undo list; the field records its
//   own style changes. Nothing is recorded while a list replays.
#include <algorithm>
#include <vector>

#include "app/myApp.h"
#include "widgets/backcolor_dialog22.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/characterPicker.h"
#include "widgets/image_loading.h"
#include "widgets/imageViewer.h"
#include "widgets/linkDialog.h"
#include "widgets/myText.h"
#include "widgets/undo.h"
#include "window/qv_window.h"

namespace {

void set_toggle(FXButton* button, bool on) { button->setState(on ? STATE_ENGAGED : STATE_UP); }

// The field whose selection a command works on: the question's first.
myText* field_with_selection(qv_window* w) {
  if (w->questionEditor->hasTextSelection()) return w->questionEditor;
  if (w->answerEditor->hasTextSelection()) return w->answerEditor;
  return nullptr;
}

myText* focused_field(qv_window* w) {
  if (w->questionEditor->hasFocus()) return w->questionEditor;
  if (w->answerEditor->hasFocus()) return w->answerEditor;
  return nullptr;
}

void set_typing_flag(qv_window* w, typingFlag flag, bool on) {
  w->questionEditor->setTypingStyleFlag(flag, on);
  w->answerEditor->setTypingStyleFlag(flag, on);
}

// Bold, underline or strike-out from the toolbar or a key: the question
// field's flag decides the direction for both fields, and a selection takes
// the style too.
void toggle_typing_style(qv_window* w, typingFlag flag, FXuchar bit, FXButton* button) {
  const bool on = !w->questionEditor->typingStyleFlag(flag);
  set_typing_flag(w, flag, on);
  if (myText* field = field_with_selection(w)) {
    if (on)
      field->setStyleBits(bit);
    else
      field->clearStyleBits(bit);
  }
  set_toggle(button, on);
}

// An editor's report that the style at its cursor changed.
void flip_typing_flag(qv_window* w, typingFlag flag, FXButton* button) {
  const bool on = !w->questionEditor->typingStyleFlag(flag);
  set_typing_flag(w, flag, on);
  set_toggle(button, on);
}

// The colour button shows the typing colour: its picture over the colour, on
// a background of that colour. The picture's see-through pixels carry its
// transparent colour rather than an alpha, so they take the colour, and the
// rest is blended over it. Each showing starts from the picture as it was
// built, since neither step can be undone.
void show_color_on_button(qv_window* w, FXColor color) {
  FXIcon* icon = w->colorButtonIcon;
  static FXIcon* of = nullptr;
  static std::vector<FXColor> pristine;
  if (icon && icon->getData()) {
    const size_t n = static_cast<size_t>(icon->getWidth()) * static_cast<size_t>(icon->getHeight());
    if (of != icon) {
      pristine.assign(icon->getData(), icon->getData() + n);
      of = icon;
    }
    FXColor* pixels = icon->getData();
    std::copy(pristine.begin(), pristine.end(), pixels);
    if (color) {
      const FXColor clear = icon->getTransparentColor();
      for (size_t i = 0; i < n; ++i)
        if ((pixels[i] & FXRGBA(255, 255, 255, 0)) == (clear & FXRGBA(255, 255, 255, 0)))
          pixels[i] = color | FXRGBA(0, 0, 0, 255);
      icon->blend(color);
    }
    if (icon->id()) icon->render();
  }
  // Colour 0 is none: the button looks like the window again.
  w->colorButton->setBackColor(color ? color : w->getBackColor());
  w->colorButton->update();
}

void record_text_change(myText* field, FXSelector type, const FXTextChange* change) {
  if (!change || field->undoList.busy()) return;
  // The notification carries no styles: inserted text is read back from the
  // field, removed text was kept by the field for the time of the report.
  const FXint style = change->nins > 0 ? field->getStyle(change->pos) : 0;
  switch (type) {
    case SEL_INSERTED:
      add_undo_record(field->undoList, new myTextInsert(field, style, change->pos, change->nins, change->ins));
      break;
    case SEL_DELETED:
      add_undo_record(field->undoList,
                      new myTextDelete(field, change->pos, change->ndel, change->del, field->deletedStyles()));
      break;
    case SEL_REPLACED:
      if (change->ndel <= 0 && change->nins <= 0) break;
      add_undo_record(field->undoList, new myTextReplace(field, style, change->pos, change->ndel, change->nins,
                                                         change->del, change->ins, field->deletedStyles()));
      break;
    default:
      break;
  }
}

}  // namespace

void qv_window::showEditToolbar() {
  if (window_mode == kModeInput)
    andViceVersaButton->show();
  else
    andViceVersaButton->hide();
  for (FXWindow* b : {boldButton, underlineButton, strikeOutButton, colorButton, linkButton}) b->show();
  for (FXWindow* b : {imageButton, soundButton}) {
    if (window_mode == kModeOnlineEdit)
      b->hide();
    else
      b->show();
  }
  topBar->recalc();
}

void qv_window::hideEditToolbar() {
  for (FXButton* b : {boldButton, underlineButton, strikeOutButton, colorButton}) b->setState(STATE_UP);
  for (FXWindow* b : {andViceVersaButton, boldButton, underlineButton, strikeOutButton, colorButton, imageButton,
                      soundButton, linkButton})
    b->hide();
  topBar->recalc();
}

void qv_window::clearQuestionUndo() { questionEditor->undoList.clear(); }
void qv_window::clearAnswerUndo() { answerEditor->undoList.clear(); }

void qv_window::clearFieldsUndo() {
  clearQuestionUndo();
  clearAnswerUndo();
}

long qv_window::onRightBtnRelease(FXObject* sender, FXSelector, void* ptr) {
  FXEvent* event = static_cast<FXEvent*>(ptr);
  if (sender == questionEditor)
    popup_menu_at_pointer(questionPopup, event);
  else if (sender == answerEditor)
    popup_menu_at_pointer(answerPopup, event);
  else if (sender == questionImageView || sender == answerImageView)
    static_cast<imageViewer*>(sender)->popupMenu(event);
  else
    return 0;
  return 1;
}

long qv_window::onUpdStyleButtons(FXObject* sender, FXSelector, void*) {
  enableSender(sender, questionEditor->hasFocus() || answerEditor->hasFocus());
  return 1;
}

// Undo and Redo go to the field that has the focus, else nowhere.
long qv_window::onCmdUndo(FXObject*, FXSelector, void*) {
  if (questionEditor->hasFocus())
    questionEditor->undoList.undo();
  else if (answerEditor->hasFocus())
    answerEditor->undoList.undo();
  return 1;
}

long qv_window::onCmdRedo(FXObject*, FXSelector, void*) {
  if (questionEditor->hasFocus())
    questionEditor->undoList.redo();
  else if (answerEditor->hasFocus())
    answerEditor->undoList.redo();
  return 1;
}

long qv_window::onCmdBold(FXObject*, FXSelector, void*) {
  toggle_typing_style(this, TYPING_BOLD, kStyleBold, boldButton);
  return 1;
}

long qv_window::onCmdUnderline(FXObject*, FXSelector, void*) {
  toggle_typing_style(this, TYPING_UNDERLINE, kStyleUnderline, underlineButton);
  return 1;
}

long qv_window::onCmdStrikeOut(FXObject*, FXSelector, void*) {
  toggle_typing_style(this, TYPING_STRIKE, kStyleStrike, strikeOutButton);
  return 1;
}

// A second press ends colour typing and takes the colours off the selection;
// a first one asks for a colour for the selection or for typed text.
long qv_window::onCmdColor(FXObject*, FXSelector, void*) {
  if (questionEditor->typingStyleFlag(TYPING_COLOR)) {
    if (myText* field = field_with_selection(this)) field->clearStyleBits(kStyleSlotMask);
    handle(this, FXSEL(SEL_COMMAND, ID_COLOR_STATE), nullptr);
    return 1;
  }
  FXColor color;
  bool textColor;
  {
    backcolor_dialog22 dialog(this);
    if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
    color = dialog.getRGBA();
    textColor = dialog.getMode() == backcolor_dialog22::MODE_TEXT;
  }
  if (myText* selected = field_with_selection(this)) {
    selected->setSelectionColor(color, textColor);
  } else {
    myText* field = focused_field(this);
    if (!field && lastFocusedField == 1) field = questionEditor;
    if (!field && lastFocusedField == 2) field = answerEditor;
    if (field) {
      // The next slot of the ring, so that text typed earlier in another
      // colour keeps its own.
      const int slot = textColor ? field->addTextColorStyle(color, false) : field->addBackColorStyle(color, false);
      if (slot > 0) field->setTypingSlot(slot);
    }
  }
  handle(this, FXSEL(SEL_COMMAND, ID_COLOR_STATE), reinterpret_cast<void*>(static_cast<FXuval>(color)));
  return 1;
}

long qv_window::onUpdColorButton(FXObject*, FXSelector, void*) {
  if (colorButton && colorButton->getState() != STATE_ENGAGED && colorButton->getBackColor() != getBackColor())
    colorButton->setBackColor(getBackColor());
  return 1;
}

long qv_window::onCmdBoldState(FXObject*, FXSelector, void*) {
  flip_typing_flag(this, TYPING_BOLD, boldButton);
  return 1;
}

long qv_window::onCmdUnderlineState(FXObject*, FXSelector, void*) {
  flip_typing_flag(this, TYPING_UNDERLINE, underlineButton);
  return 1;
}

long qv_window::onCmdStrikeOutState(FXObject*, FXSelector, void*) {
  flip_typing_flag(this, TYPING_STRIKE, strikeOutButton);
  return 1;
}

long qv_window::onCmdColorState(FXObject*, FXSelector, void* ptr) {
  const bool on = !questionEditor->typingStyleFlag(TYPING_COLOR);
  set_typing_flag(this, TYPING_COLOR, on);
  set_toggle(colorButton, on);
  show_color_on_button(this, on ? static_cast<FXColor>(reinterpret_cast<FXuval>(ptr)) : 0);
  return 1;
}

long qv_window::showTypingColor(FXObject*, FXSelector, void* ptr) {
  show_color_on_button(this, static_cast<FXColor>(reinterpret_cast<FXuval>(ptr)));
  return 1;
}

long qv_window::onCmdChangeCase(FXObject*, FXSelector sel, void*) {
  myText* field = questionEditor->hasTextSelection() ? questionEditor : answerEditor;
  const FXSelector command = FXSELID(sel) == ID_CASE_UPPER ? FXText::ID_UPPER_CASE : FXText::ID_LOWER_CASE;
  field->handle(this, FXSEL(SEL_COMMAND, command), nullptr);
  return 1;
}

long qv_window::onCmdLink(FXObject*, FXSelector, void*) {
  myText* field = focused_field(this);
  if (!field) return 1;
  FXString name, target;
  const bool existing = field->getLinkAtCursor(name, target);
  const bool selected = field->hasTextSelection();
  if (!existing && selected)
    field->extractText(name, field->getSelStartPos(), field->getSelEndPos() - field->getSelStartPos());
  linkDialog dialog(this, name, target);
  if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
  // Looked at before the target is completed, which would make it non-empty.
  if (dialog.nameEntry()->getText().empty() || dialog.targetEntry()->getText().empty()) return 1;
  dialog.getLink(name, target);
  if (existing) {
    field->setLinkAtCursor(name, target);
    return 1;
  }
  if (selected) {
    const FXint start = field->getSelStartPos();
    field->removeText(start, field->getSelEndPos() - start, TRUE);
    field->killSelection(TRUE);
    field->setCursorPos(start, TRUE);
  }
  field->insertLink(name, target);
  return 1;
}

long qv_window::onCmdCharacterPicker(FXObject*, FXSelector, void*) {
  if (!questionEditor->isEditable()) return 1;
  myText* field = lastFocusedField == 2 ? answerEditor : questionEditor;
  characterPicker picker(this, field->getFont(), field == answerEditor);
  if (!picker.execute(PLACEMENT_CURSOR) || picker.chosenCode() < 0) {
    field->setFocus();
    return 1;
  }
  const FXString character = code_point_utf8(picker.chosenCode());
  field->handle(this, FXSEL(SEL_COMMAND, FXText::ID_INSERT_STRING), const_cast<FXchar*>(character.text()));
  return 1;
}

long qv_window::onCmdAndViceVersa(FXObject*, FXSelector, void*) {
  application->and_vice_versa = application->and_vice_versa ? 0 : 1;
  set_toggle(andViceVersaButton, application->and_vice_versa != 0);
  return 1;
}

// "Remove The Image" of a view's popup: the popup belongs to the view, so
// its owner tells which side; the picture commands detach it.
long qv_window::onCmdRemoveImage(FXObject* sender, FXSelector, void*) {
  FXWindow* entry = dynamic_cast<FXWindow*>(sender);
  FXWindow* pane = entry ? entry->getParent() : nullptr;
  FXWindow* view = pane ? pane->getOwner() : nullptr;
  FXString none;
  if (view == questionImageView)
    handle(this, FXSEL(SEL_COMMAND, ID_QUESTION_IMAGE), &none);
  else if (view == answerImageView)
    handle(this, FXSEL(SEL_COMMAND, ID_ANSWER_IMAGE), &none);
  return 1;
}

long qv_window::onInsertedQuestion(FXObject*, FXSelector, void* ptr) {
  record_text_change(questionEditor, SEL_INSERTED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onDeletedQuestion(FXObject*, FXSelector, void* ptr) {
  record_text_change(questionEditor, SEL_DELETED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onReplacedQuestion(FXObject*, FXSelector, void* ptr) {
  record_text_change(questionEditor, SEL_REPLACED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onInsertedAnswer(FXObject*, FXSelector, void* ptr) {
  record_text_change(answerEditor, SEL_INSERTED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onDeletedAnswer(FXObject*, FXSelector, void* ptr) {
  record_text_change(answerEditor, SEL_DELETED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onReplacedAnswer(FXObject*, FXSelector, void* ptr) {
  record_text_change(answerEditor, SEL_REPLACED, static_cast<FXTextChange*>(ptr));
  return 1;
}

long qv_window::onUpdCharacterPicker(FXObject* sender, FXSelector, void*) {
  enableSender(sender, questionEditor->isEditable());
  return 1;
}
