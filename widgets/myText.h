// The rich-text editor of the question and answer fields: a toolkit text
// widget in style mode whose style bytes follow the item-markup model
// (markupModel), with typing in a chosen style, style commands over the
// selection recorded in the field's own undo list, links, a clipboard type
// that carries markup, drops, arrow-key moves between the two fields and a
// caret that blinks only while the field is editable.
//
// Design notes
// - The model keeps 31 colour slots; the widget draws through a table of 255
//   highlight styles indexed by the whole style byte, rebuilt from the slots
//   before every paint, so bold, underline and strike-out come from the
//   table's style flags.
// - The editor reports to its target (the main window) with command
//   messages whose sender is the editor, with the main window's ids
//   (window/main_window_ids.h).
// - The window mode is the main window's window_mode; Make It Answer
//   clears both fields' undo histories through the main window.
// - During a deletion notification, deletedStyles() gives the styles of the
//   bytes just removed, so the recorder can restore them on undo.
#pragma once

#include <fx.h>

#include <vector>

#include "widgets/markup.h"
#include "window/main_window_ids.h"

// Index of the typing-style flags.
enum typingFlag { TYPING_BOLD = 0, TYPING_UNDERLINE = 1, TYPING_STRIKE = 2, TYPING_COLOR = 3 };

// The first address of a dropped "text/uri-list".
FXString first_uri(const FXString& list);

class myText : public FXText, public markupModel {
  FXDECLARE(myText)
protected:
  myText();

public:
  enum {
    ID_BOLD = FXText::ID_LAST,
    ID_MAKE_IT_ANSWER,
    ID_UNDERLINE,
    ID_STRIKE_OUT,
    ID_RESTART_BLINK,
    ID_LAST
  };

  myText(FXComposite* parent, FXObject* target = nullptr, FXSelector selector = 0, FXuint options = 0,
         FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
  virtual ~myText();

  virtual void create();
  virtual void setFocus();
  virtual void setBackColor(FXColor color);
  virtual void setCursorPos(FXint pos, FXbool notify = FALSE);

  // The main window's mode (window_mode).
  static int windowMode();
  // The field that Make It Answer moves the selection to.
  void setAnswerField(myText* field) { answerField = field; }

  // Markup and plain text: the model's, with the field's current colours.
  void setMarkup(const FXString& markup);
  int setPlainText(const FXString& text);
  // Reading the markup is no change: only storing it into an item marks the
  // database changed.
  using markupModel::getMarkup;
  void setEditable(bool editable);

  // Typing style (0 or 1 each); the main window's toolbar flips them.
  bool typingStyleFlag(typingFlag flag) const { return typingStyle[flag] != 0; }
  void setTypingStyleFlag(typingFlag flag, bool on) { typingStyle[flag] = on ? 1 : 0; }
  void clearTypingStyle();
  // The style byte plain inserted text gets.
  FXuchar typingStyleByte() const;
  // The colour slot typed text gets with the colour flag: the slot the
  // toolbar state last picked up from the text, or the slot taken last.
  FXuchar typingSlot() const;
  void setTypingSlot(int slot);

  // Selection and cursor.
  void selectWholeText(bool notify);
  bool selectRange(FXint pos, FXint len, bool notify);
  bool hasTextSelection() const { return selstartpos < selendpos; }
  bool removeCategoryPrefix(const FXString& name);
  FXint fitHeight(bool computeOnly);

  // Style commands over the selection.
  void toggleStyleBits(FXuchar mask);
  void clearStyleBits(FXuchar mask);
  void setStyleBits(FXuchar mask);
  void setSelectionColor(FXColor color, bool isTextColor);
  void updateToolbarState();

  // Links.
  bool getLinkAtCursor(FXString& text, FXString& url) const;
  void insertLink(const FXString& text, const FXString& url);
  void setLinkAtCursor(const FXString& text, const FXString& url);

  // Styles of the bytes a deletion or replacement removed, valid while its
  // notification is handled; null when none were removed.
  const FXchar* deletedStyles() const { return removedStyles.empty() ? nullptr : removedStyles.data(); }
  const FXString& clipboardMarkup() const { return clipMarkup; }
  // Takes the clipboard for the plain-text types (STRING, "text/plain",
  // "UTF8_STRING", "text/utf16") and serves text there, as if it had been
  // copied from a field; false, and nothing changed, when X refuses.
  bool serveClipboardText(const FXString& text);
  const FXHiliteStyle* drawStyles() const { return shownStyles; }
  // The extra blink delay taken at the last restart of the blinking.
  FXint blinkBatteryExtra() const { return batteryExtra; }
  bool caretShown() const;

  // The field's undo history.
  FXUndoList undoList;

  long onPaint(FXObject*, FXSelector, void*);
  long onKeyPress(FXObject*, FXSelector, void*);
  long onCmdToggleBold(FXObject*, FXSelector, void*);
  long onCmdToggleUnderline(FXObject*, FXSelector, void*);
  long onCmdToggleStrikeOut(FXObject*, FXSelector, void*);
  long onCmdMakeItAnswer(FXObject*, FXSelector, void*);
  long onUpdMakeItAnswer(FXObject*, FXSelector, void*);
  long onCmdChangeCase(FXObject*, FXSelector, void*);
  long onCmdCutSel(FXObject*, FXSelector, void*);
  long onCmdCopySel(FXObject*, FXSelector, void*);
  long onCmdPasteSel(FXObject*, FXSelector, void*);
  long onUpdCutPaste(FXObject*, FXSelector, void*);
  long onCmdInsertString(FXObject*, FXSelector, void*);
  long onClipboardRequest(FXObject*, FXSelector, void*);
  long onDNDMotion(FXObject*, FXSelector, void*);
  long onDNDDrop(FXObject*, FXSelector, void*);
  long onMotion(FXObject*, FXSelector, void*);
  long onLeftBtnPress(FXObject*, FXSelector, void*);
  long onLeftBtnRelease(FXObject*, FXSelector, void*);
  long onMiddleBtnPress(FXObject*, FXSelector, void*);
  long onFocusIn(FXObject*, FXSelector, void*);
  long onTimeoutBlink(FXObject*, FXSelector, void*);
  long onTimeoutRestartBlink(FXObject*, FXSelector, void*);

  // The markup clipboard type, registered on first use.
  static FXDragType markupDragType(FXApp* app);

protected:
  // Storage hooks of the model.
  virtual FXint markupLength() const;
  virtual FXString markupText() const;
  virtual FXuchar markupStyle(FXint pos) const;
  virtual void markupSetStyles(FXint pos, const FXuchar* styles, FXint n);
  virtual void markupReplaceText(const FXString& text);
  virtual bool markupEditable() const;
  virtual void markupSetEditable(bool editable);
  virtual void markupWarnMalformed(int removed);
  virtual void replace(FXint pos, FXint m, const FXchar* text, FXint n, FXint style);

private:
  enum styleChange { CHANGE_TOGGLE, CHANGE_CLEAR, CHANGE_SET, CHANGE_SLOT };
  void changeSelectionStyles(styleChange change, FXuchar bits);
  long sendToTarget(FXSelector command, void* data = nullptr);
  void refreshDrawStyles();
  void syncFieldColors();
  void beep();
  void insertAndNotify(const FXString& text);
  void putText(FXint pos, FXint ndel, const FXString& text, FXint style);
  bool isPlaceholderText() const;
  // Whether the byte at pos, of style s, is a mapped or automatic link;
  // cheap for every byte that cannot be one.
  bool isLinkByte(FXint pos, FXuchar s) const;

  FXHiliteStyle shownStyles[255];
  FXString clipMarkup;
  FXuchar typingStyle[4];
  std::vector<FXchar> removedStyles;
  myText* answerField;
  FXint batteryExtra;
  // Set while the field shows a background other than the model's.
  FXColor modelBack;
  // The slot picked from the text and the model's last slot at that time.
  FXuchar pickedSlot;
  FXuchar pickedOver;
  bool slotPicked;
};
