// The rich-text editor of the question and answer fields (see myText.h):
// construction, storage, inserting text, style commands, links, Make It
// Answer, case changes and the selection. The clipboard, drops, keys, mouse
// and caret are in myText_input.cpp.
#include "widgets/myText.h"

#include <cstring>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "widgets/markup_warning.h"
#include "widgets/undo.h"
#include "window/qv_window.h"

// clang-format off
FXDEFMAP(myText) myTextMap[] = {
  FXMAPFUNC(SEL_PAINT, 0, myText::onPaint),
  FXMAPFUNC(SEL_KEYPRESS, 0, myText::onKeyPress),
  FXMAPFUNC(SEL_COMMAND, myText::ID_BOLD, myText::onCmdToggleBold),
  FXMAPFUNC(SEL_COMMAND, myText::ID_UNDERLINE, myText::onCmdToggleUnderline),
  FXMAPFUNC(SEL_COMMAND, myText::ID_STRIKE_OUT, myText::onCmdToggleStrikeOut),
  FXMAPFUNC(SEL_COMMAND, myText::ID_MAKE_IT_ANSWER, myText::onCmdMakeItAnswer),
  FXMAPFUNC(SEL_UPDATE, myText::ID_MAKE_IT_ANSWER, myText::onUpdMakeItAnswer),
  FXMAPFUNC(SEL_UPDATE, myText::ID_BOLD, FXText::onUpdHaveSelection),
  FXMAPFUNC(SEL_UPDATE, myText::ID_UNDERLINE, FXText::onUpdHaveSelection),
  FXMAPFUNC(SEL_UPDATE, myText::ID_STRIKE_OUT, FXText::onUpdHaveSelection),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_UPPER_CASE, myText::onCmdChangeCase),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_LOWER_CASE, myText::onCmdChangeCase),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_CUT_SEL, myText::onCmdCutSel),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_COPY_SEL, myText::onCmdCopySel),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_PASTE_SEL, myText::onCmdPasteSel),
  FXMAPFUNC(SEL_UPDATE, FXText::ID_CUT_SEL, myText::onUpdCutPaste),
  FXMAPFUNC(SEL_UPDATE, FXText::ID_PASTE_SEL, myText::onUpdCutPaste),
  FXMAPFUNC(SEL_COMMAND, FXText::ID_INSERT_STRING, myText::onCmdInsertString),
  FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, myText::onClipboardRequest),
  FXMAPFUNC(SEL_DND_MOTION, 0, myText::onDNDMotion),
  FXMAPFUNC(SEL_DND_DROP, 0, myText::onDNDDrop),
  FXMAPFUNC(SEL_MOTION, 0, myText::onMotion),
  FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, myText::onLeftBtnPress),
  FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, myText::onLeftBtnRelease),
  FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, myText::onMiddleBtnPress),
  FXMAPFUNC(SEL_FOCUSIN, 0, myText::onFocusIn),
  FXMAPFUNC(SEL_TIMEOUT, FXText::ID_BLINK, myText::onTimeoutBlink),
  FXMAPFUNC(SEL_TIMEOUT, myText::ID_RESTART_BLINK, myText::onTimeoutRestartBlink),
};
// clang-format on

FXIMPLEMENT(myText, FXText, myTextMap, ARRAYNUMBER(myTextMap))

int myText::windowMode() { return window_mode; }

namespace {

// The margin is the application's setting; a field made without an application object gets 3
// pixels.
FXint text_margin() { return application ? application->qatxtmargin : 3; }

}  // namespace

// FOX's object factory needs a default constructor. This one clears the style arrays but sets up
// no style table, unlike the constructor below.
myText::myText() : answerField(nullptr), batteryExtra(0), modelBack(0), pickedSlot(0), pickedOver(0),
      slotPicked(false) {
  memset(typingStyle, 0, sizeof(typingStyle));
  memset(shownStyles, 0, sizeof(shownStyles));
}

myText::myText(FXComposite* parent, FXObject* target, FXSelector selector, FXuint options, FXint x, FXint y,
               FXint w, FXint h)
    : FXText(parent, target, selector, options, x, y, w, h, text_margin(), text_margin(), text_margin(),
             text_margin()),
      answerField(nullptr), batteryExtra(0), modelBack(0), pickedSlot(0), pickedOver(0),
      slotPicked(false) {
  memset(typingStyle, 0, sizeof(typingStyle));
  memset(shownStyles, 0, sizeof(shownStyles));
  // Without a style buffer markupStyle would report 0 for all text, so styling is turned on before
  // anything is shown.
  setStyled(TRUE);
  // The slots must have the field's colours before the draw styles are built from them. FOX keeps
  // the pointer to shownStyles, so later refreshes change the table in place.
  syncFieldColors();
  refreshDrawStyles();
  setHiliteStyles(shownStyles);
}

// A timer still pending would otherwise fire on a destroyed object.
myText::~myText() { getApp()->removeTimeout(this, ID_RESTART_BLINK); }

void myText::create() {
  FXText::create();
  markupDragType(getApp());
  if (!urilistType) urilistType = getApp()->registerDragType("text/uri-list");
}

// Returns 0 until the application is initialized, because the type can be registered only with a
// display. After that the static keeps the one registered type for all fields.
FXDragType myText::markupDragType(FXApp* app) {
  static FXDragType type = 0;
  if (!type && app->isInitialized()) type = app->registerDragType("TLQAWithTags");
  return type;
}

// ---------------------------------------------------------------------------
// Colours and drawing

void myText::syncFieldColors() {
  setSelectionColors(getSelTextColor(), getSelBackColor(), getHiliteTextColor(), getHiliteBackColor(),
                     getActiveBackColor());
  setFieldColors(getTextColor(), getBackColor());
  // Remembers the background the slots were filled with; refreshDrawStyles compares against it to
  // tell an uncoloured background from a chosen one.
  modelBack = getBackColor();
}

void myText::refreshDrawStyles() {
  const FXHiliteStyle* slots = getStyleTable();
  // FOX draws style byte s with table entry s - 1, and byte 0 with the widget's own colours. Byte
  // 0xA3 (163) is bold, underlined and in slot 3, so entry 162 gets its colours from slots[2].
  for (int s = 1; s <= 255; ++s) {
    FXHiliteStyle& h = shownStyles[s - 1];
    const int slot = s & kStyleSlotMask;
    if (slot) {
      h.normalForeColor = slots[slot - 1].normalForeColor;
      h.normalBackColor = slots[slot - 1].normalBackColor;
      // A field whose background changed since the slots were set keeps
      // uncoloured backgrounds in step with it.
      if (h.normalBackColor == modelBack) h.normalBackColor = getBackColor();
    } else {
      h.normalForeColor = getTextColor();
      h.normalBackColor = getBackColor();
    }
    // A selection looks the same over any style.
    h.selectForeColor = getSelTextColor();
    h.selectBackColor = getSelBackColor();
    h.hiliteForeColor = getHiliteTextColor();
    h.hiliteBackColor = getHiliteBackColor();
    h.activeBackColor = getActiveBackColor();
    // The entries are reused at each refresh, so old attributes must be cleared before the bits
    // are added.
    h.style = 0;
    if (s & kStyleBold) h.style |= FXText::STYLE_BOLD;
    if (s & kStyleUnderline) h.style |= FXText::STYLE_UNDERLINE;
    if (s & kStyleStrike) h.style |= FXText::STYLE_STRIKEOUT;
  }
}

// The table is rebuilt at each paint, so a field colour changed by whatever route shows at the
// next repaint.
long myText::onPaint(FXObject* sender, FXSelector sel, void* ptr) {
  refreshDrawStyles();
  return FXText::onPaint(sender, sel, ptr);
}

void myText::setBackColor(FXColor color) {
  // Slots that showed the old field background now show the new one.
  FXText::setBackColor(color);
  // modelBack is left at the old colour on purpose: slots still holding that colour are recognised
  // by it and drawn with the new background.
  refreshDrawStyles();
  update();
}

// ---------------------------------------------------------------------------
// Storage hooks

FXint myText::markupLength() const { return getLength(); }

FXString myText::markupText() const { return getText(); }

FXuchar myText::markupStyle(FXint pos) const {
  // Positions outside the text and unstyled fields yield 0, so callers may ask about an end
  // position without testing first.
  if (pos < 0 || pos >= getLength() || !isStyled()) return 0;
  return (FXuchar)getStyle(pos);
}

void myText::markupSetStyles(FXint pos, const FXuchar* styles, FXint n) {
  if (pos < 0) {
    // Bytes before the start of the text are skipped: position -2 with 5 styles becomes position 0
    // with the last 3 of them. The next test cuts off what runs past the end.
    styles -= pos;
    n += pos;
    pos = 0;
  }
  if (n > getLength() - pos) n = getLength() - pos;
  if (n <= 0) return;
  changeStyle(pos, (const FXchar*)styles, n);
}

// FALSE keeps the target from being told, so loading a text is not reported as an edit.
void myText::markupReplaceText(const FXString& text) { setStyledText(text, 0, FALSE); }

bool myText::markupEditable() const { return isEditable(); }

void myText::markupSetEditable(bool editable) {
  // The base class is named because a plain setEditable would call myText's own, which goes to the
  // model and not to the widget.
  FXText::setEditable(editable);
  if (!editable) drawCursor(0);
}

void myText::markupWarnMalformed(int) { show_malformed_utf8_warning(this); }

void myText::replace(FXint pos, FXint m, const FXchar* text, FXint n, FXint style) {
  // Keeps the style bytes about to be overwritten, which have to be read before FXText::replace
  // runs. They last until the next replace; a pure insertion leaves the list empty.
  removedStyles.clear();
  if (m > 0 && isStyled()) {
    removedStyles.resize(m);
    extractStyle(removedStyles.data(), pos, m);
  }
  FXText::replace(pos, m, text, n, style);
}

// ---------------------------------------------------------------------------
// Markup

void myText::setMarkup(const FXString& markup) {
  // The field's colours go to the model before the markup is read, so that its slots start from
  // them. A slot picked for typing belonged to the old text and is dropped.
  syncFieldColors();
  slotPicked = false;
  markupModel::setMarkup(markup);
  update();
}

int myText::setPlainText(const FXString& text) {
  const int removed = markupModel::setPlainText(text);
  update();
  return removed;
}

void myText::setEditable(bool editable) {
  // Bold, underline, strike-out and colour switched on for typing do not survive a change of
  // editability.
  clearTypingStyle();
  markupModel::setEditable(editable);
  update();
}

void myText::clearTypingStyle() { memset(typingStyle, 0, sizeof(typingStyle)); }

// Combines the switches into one style byte: bold with colour slot 5 gives 0x85. With the colour
// switch off the slot stays 0, the field's own colours.
FXuchar myText::typingStyleByte() const {
  FXuchar s = 0;
  if (typingStyle[TYPING_BOLD]) s |= kStyleBold;
  if (typingStyle[TYPING_UNDERLINE]) s |= kStyleUnderline;
  if (typingStyle[TYPING_STRIKE]) s |= kStyleStrike;
  if (typingStyle[TYPING_COLOR]) s |= typingSlot();
  return s;
}

void myText::setTypingSlot(int slot) {
  pickedSlot = (FXuchar)(slot & kStyleSlotMask);
  // Stores the model's current style beside the pick, as the mark by which typingSlot tells
  // whether the pick still holds.
  pickedOver = (FXuchar)getCurrentStyle();
  slotPicked = true;
}

// With current style 4 and slot 7 picked, typing uses 7; once the current style becomes 5, the
// pick is out of date and typing uses 5.
FXuchar myText::typingSlot() const {
  // A slot taken since (a new typing colour) wins over the picked one.
  if (slotPicked && pickedOver == getCurrentStyle()) return pickedSlot;
  return (FXuchar)(getCurrentStyle() & kStyleSlotMask);
}

long myText::sendToTarget(FXSelector command, void* data) {
  return target ? target->tryHandle(this, FXSEL(SEL_COMMAND, command), data) : 0;
}

void myText::beep() { app_beep(getApp()); }

bool myText::isLinkByte(FXint pos, FXuchar s) const {
  // A slot link is known from the byte alone. An automatic link also depends on the text of its
  // run, which is looked at only when the byte could belong to one.
  return isLinkStyle(s) || (isAutoLinkStyle(s) && isAutoLinkAt(pos));
}

// ---------------------------------------------------------------------------
// Inserting text

namespace {

bool starts_with(const FXString& s, const char* prefix) {
  return strncmp(s.text(), prefix, strlen(prefix)) == 0;
}

// The lower-cased extension of a path (after its last '.' in the last part).
FXString extension_of(const FXString& path) {
  const FXint dot = path.rfind('.');
  // A '/' after the last dot means the dot is in a folder name: "a.b/c" has no extension, while
  // "c.PNG" gives "png".
  if (dot < 0 || path.find('/', dot) >= 0) return FXString();
  FXString ext = path.mid(dot + 1, path.length() - dot - 1);
  ext.lower();
  return ext;
}

}  // namespace

long myText::onCmdInsertString(FXObject*, FXSelector, void* ptr) {
  if (!isEditable()) {
    beep();
    return 1;
  }
  const FXString string(ptr ? (const FXchar*)ptr : "");
  // A dropped picture or sound goes to the target as a path without its 7-byte prefix. The pointer
  // is to a local string, so it is valid only during the call. A file of another kind falls
  // through and is inserted as text, prefix included.
  if (starts_with(string, "file://")) {
    FXString path = string.mid(7, string.length() - 7);
    const FXString ext = extension_of(path);
    if (is_image_ext(ext.text())) return sendToTarget(main_window_ids::ID_DROPPED_IMAGE, &path), 1;
    if (is_sound_ext(ext.text())) return sendToTarget(main_window_ids::ID_DROPPED_SOUND, &path), 1;
  }
  if (starts_with(string, "http")) {
    // The query is cut off just for the extension test, so "a.png?w=5" counts as a picture; the
    // target still gets the whole address.
    const FXint query = string.find('?');
    const FXString address = query < 0 ? string : string.left(query);
    if (is_image_ext(extension_of(address).text())) {
      FXString whole = string;
      return sendToTarget(main_window_ids::ID_DROPPED_IMAGE, &whole), 1;
    }
  }
  insertAndNotify(string);
  return 1;
}

void myText::putText(FXint pos, FXint ndel, const FXString& text, FXint style) {
  // The target records a plain insertion as such, not as a replacement.
  if (ndel > 0)
    replaceStyledText(pos, ndel, text, style, TRUE);
  else
    insertStyledText(pos, text, style, TRUE);
}

void myText::insertAndNotify(const FXString& string) {
  FXint pos = cursorpos;
  FXint ndel = 0;
  // A selection is replaced only if the caret lies in it or at its edge. Otherwise the string goes
  // in at the caret, and the selected text stays but loses its selection.
  if (hasTextSelection() && selstartpos <= cursorpos && cursorpos <= selendpos) {
    pos = selstartpos;
    ndel = selendpos - selstartpos;
  }
  FXint nins;
  if (string.find('<') >= 0 && string.length() < kStyledMarkupLimit) {
    // The length test above bounds the markup, and the style buffer is sized by the same limit.
    std::vector<FXuchar> styles(kStyledMarkupLimit, 0);
    const FXString text = parseMarkupForPaste(string, styles.data());
    nins = text.length();
    // The text goes in with style 0 first, since markupSetStyles can style only bytes that are
    // already there.
    putText(pos, ndel, text, 0);
    markupSetStyles(pos, styles.data(), nins);
  } else {
    nins = string.length();
    // Text without markup takes the styles switched on for typing; pasted markup brings its own.
    putText(pos, ndel, string, typingStyleByte());
  }
  killSelection(TRUE);
  setCursorPos(pos + nins, TRUE);
  makePositionVisible(cursorpos);
  flags |= FLAG_CHANGED;
  modified = TRUE;
}

// ---------------------------------------------------------------------------
// Style commands

void myText::changeSelectionStyles(styleChange change, FXuchar bits) {
  const FXint start = selstartpos, end = selendpos;
  if (start >= end) return;
  const FXint n = end - start;
  std::vector<FXchar> before(n), after(n);
  extractStyle(before.data(), start, n);
  for (FXint i = 0; i < n; ++i) {
    const FXuchar s = (FXuchar)before[i];
    FXuchar t = s;
    // A new slot replaces the old one and keeps the other bits: 0xA3 with slot 5 becomes 0xA5.
    // This case stands before the link test, so it applies to link bytes too.
    if (change == CHANGE_SLOT) {
      t = (FXuchar)((s & ~kStyleSlotMask) | bits);
    } else if (!isLinkByte(start + i, s)) {
      // Toggling works byte by byte: bold on the bytes 0x80 and 0x00 gives 0x00 and 0x80, so a
      // mixed selection is inverted, not made uniform.
      if (change == CHANGE_CLEAR || (change == CHANGE_TOGGLE && (s & bits)))
        t = (FXuchar)(s & ~bits);
      else
        t = (FXuchar)(s | bits);
    }
    after[i] = (FXchar)t;
  }
  changeStyle(start, after.data(), n);
  update();
  // No text changes here, so the undo record holds just the differences between the two style
  // arrays and the range they cover.
  add_undo_record(undoList, new myTextChangeAttribute(this, make_style_deltas(before.data(), after.data(), n),
                                                      start, end));
}

void myText::toggleStyleBits(FXuchar mask) {
  if (windowMode() == 0 || !hasTextSelection()) {
    beep();
    return;
  }
  changeSelectionStyles(CHANGE_TOGGLE, mask);
}

// Unlike toggleStyleBits, this and setStyleBits test no window mode and do not beep; without a
// selection they do nothing.
void myText::clearStyleBits(FXuchar mask) { changeSelectionStyles(CHANGE_CLEAR, mask); }

void myText::setStyleBits(FXuchar mask) { changeSelectionStyles(CHANGE_SET, mask); }

void myText::setSelectionColor(FXColor color, bool isTextColor) {
  if (!hasTextSelection()) return;
  const int slot = isTextColor ? addTextColorStyle(color, true) : addBackColorStyle(color, true);
  // Without a slot the selection keeps its colours.
  if (slot <= 0) return;
  changeSelectionStyles(CHANGE_SLOT, (FXuchar)slot);
}

long myText::onCmdToggleBold(FXObject*, FXSelector, void*) {
  toggleStyleBits(kStyleBold);
  return 1;
}

long myText::onCmdToggleUnderline(FXObject*, FXSelector, void*) {
  toggleStyleBits(kStyleUnderline);
  return 1;
}

long myText::onCmdToggleStrikeOut(FXObject*, FXSelector, void*) {
  toggleStyleBits(kStyleStrike);
  return 1;
}

// ---------------------------------------------------------------------------
// Toolbar state

void myText::updateToolbarState() {
  // The order must match the first three entries of typingStyle as well as the counts and has
  // arrays below, which share the index k.
  static const FXSelector kCommands[3] = {main_window_ids::ID_BOLD_STATE, main_window_ids::ID_UNDERLINE_STATE,
                                          main_window_ids::ID_STRIKE_OUT_STATE};
  // Read once at the start: the messages sent below may change the switch, but the rest of the
  // method goes on with this value.
  const bool colorOn = typingStyle[TYPING_COLOR] != 0;
  if (hasTextSelection()) {
    const FXint start = selstartpos, end = selendpos, n = end - start;
    int counts[3] = {0, 0, 0};
    int colored = 0, lastSlot = 0;
    for (FXint p = start; p < end; ++p) {
      const FXuchar s = markupStyle(p);
      // The underline and colour of a link belong to the link and are not counted. With 6
      // underlined bytes and 4 link bytes selected, the count is 6 of 10, so underline does not
      // count as on throughout.
      const bool link = isLinkByte(p, s);
      if (s & kStyleBold) ++counts[0];
      if ((s & kStyleUnderline) && !link) ++counts[1];
      if (s & kStyleStrike) ++counts[2];
      if ((s & kStyleSlotMask) && !link) {
        ++colored;
        lastSlot = s & kStyleSlotMask;
      }
    }
    for (int k = 0; k < 3; ++k) {
      const bool flag = typingStyle[k] != 0;
      // A message goes out only when the whole selection disagrees with the switch. With 4 of 10
      // bytes bold, the bold switch stays as it is.
      if ((counts[k] == n && !flag) || (counts[k] == 0 && flag)) sendToTarget(kCommands[k]);
    }
    // Colour follows the same rule: none switches it off, all report a colour, a mixture changes
    // nothing. Where several colours are selected, the last coloured byte's is sent. The colour
    // travels in the pointer value itself, not behind it.
    if (colored == 0 && colorOn)
      sendToTarget(main_window_ids::ID_COLOR_STATE, nullptr);
    else if (colored == n)
      sendToTarget(colorOn ? main_window_ids::ID_TYPING_COLOR : main_window_ids::ID_COLOR_STATE,
                   (void*)(FXuval)styleColor(lastSlot));
    // Typing continues in the colour of the selection's start.
    if (colorOn) setTypingSlot(markupStyle(start) & kStyleSlotMask);
    return;
  }
  if (getLength() == 0) return;
  // Without a selection the byte before the caret decides, as typing continues from there: caret 5
  // looks at byte 4, caret 0 at byte 0.
  const FXint ref = cursorpos > 0 ? cursorpos - 1 : 0;
  const FXuchar s = markupStyle(ref);
  const bool link = isLinkAt(ref);
  const bool has[3] = {(s & kStyleBold) != 0, (s & kStyleUnderline) && !link, (s & kStyleStrike) != 0};
  for (int k = 0; k < 3; ++k)
    if (has[k] != (typingStyle[k] != 0)) sendToTarget(kCommands[k]);
  const int slot = s & kStyleSlotMask;
  const bool colored = slot && !link;
  if (colored)
    sendToTarget(colorOn ? main_window_ids::ID_TYPING_COLOR : main_window_ids::ID_COLOR_STATE, (void*)(FXuval)styleColor(slot));
  else if (colorOn)
    sendToTarget(main_window_ids::ID_COLOR_STATE, nullptr);
  // Comes after the messages, so that setTypingSlot records the current style as they left it.
  // Slot 0 is a valid pick and means the field's own colours.
  if (colorOn) setTypingSlot(slot);
}

// ---------------------------------------------------------------------------
// Links

bool myText::getLinkAtCursor(FXString& text, FXString& url) const {
  // At the end of the text the last byte is examined; in an empty text the position becomes -1 and
  // there is no link.
  const FXint pos = cursorpos < getLength() ? cursorpos : cursorpos - 1;
  if (pos < 0) return false;
  if (isLinkStyle(markupStyle(pos))) {
    text = styleRunText(pos);
    url = linkUrlAt(pos);
    return true;
  }
  if (isAutoLinkAt(pos)) {
    text = styleRunText(pos);
    // An automatic link stores no address of its own: its text is the address.
    url = text;
    return !text.empty();
  }
  return false;
}

void myText::insertLink(const FXString& text, const FXString& url) {
  const int slot = addLinkStyle(url);
  // When no link slot can be had, the text is still inserted, but unstyled.
  const FXint style = slot > 0 ? (slot | kStyleUnderline) : 0;
  insertStyledText(cursorpos, text, style, TRUE);
  update();
}

void myText::setLinkAtCursor(const FXString& text, const FXString& url) {
  const FXint pos = cursorpos < getLength() ? cursorpos : cursorpos - 1;
  if (pos < 0) return;
  // The slot's own address cannot be rewritten in place, so the run takes a
  // fresh link slot; the old one is free once no character uses it.
  if (!isLinkStyle(markupStyle(pos)) && httpRunText(pos).empty()) return;
  const FXint old = cursorpos;
  FXint start, end;
  // The run is measured before a slot is requested, because handing out a slot may recolour
  // existing text.
  styleRunBounds(pos, start, end);
  const int slot = addLinkStyle(url);
  // Leaving here keeps the old link whole, since nothing has been replaced yet.
  if (slot <= 0) return;
  replaceStyledText(start, end - start, text, slot | kStyleUnderline, TRUE);
  // The replacement may move the caret. setCursorPos clamps the old position, which can lie past
  // the end if the new text is shorter.
  setCursorPos(old, FALSE);
  update();
}

// ---------------------------------------------------------------------------
// Make It Answer and case changes

long myText::onCmdMakeItAnswer(FXObject*, FXSelector, void*) {
  if (windowMode() == 0 || !hasTextSelection()) return 1;
  FXString taken;
  // Takes the characters without their styles, and before the selection is overwritten below.
  extractText(taken, selstartpos, selendpos - selstartpos);
  if (answerField) {
    // An answer that already has text gets the new one on a line of its own: "a" and "b" make
    // "a\nb". An empty answer is simply set, with no leading line feed.
    if (answerField->getLength() > 0)
      answerField->appendText("\n" + taken, FALSE);
    else
      answerField->setPlainText(taken);
  }
  const FXString cloze = application ? application->clozestring : FXString("{?}");
  const FXint start = selstartpos;
  // FALSE means that the target hears nothing of the change, so no undo step comes from it. Older
  // steps would hold positions that no longer fit, which is why the histories are cleared below.
  replaceText(start, selendpos - start, cloze, FALSE);
  killSelection(FALSE);
  // The caret ends up behind the placeholder: start 4 with "{?}" gives 7.
  setCursorPos(start + cloze.length(), FALSE);
  // The main window clears both fields' histories; a field without one
  // (outside the GUI) clears its own and its answer field's.
  if (main_window) {
    main_window->clearFieldsUndo();
  } else {
    undoList.clear();
    if (answerField) answerField->undoList.clear();
  }
  return 1;
}

long myText::onUpdMakeItAnswer(FXObject* sender, FXSelector, void*) {
  const bool on = isEditable() && hasTextSelection();
  sender->handle(this, FXSEL(SEL_COMMAND, on ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long myText::onCmdChangeCase(FXObject*, FXSelector sel, void*) {
  if (windowMode() == 0 || !hasTextSelection()) {
    beep();
    return 1;
  }
  const FXint start = selstartpos, n = selendpos - selstartpos;
  std::vector<FXchar> styles(n);
  // The replacement below gives the new text style 0, so the old style bytes are saved here and
  // put back afterwards.
  extractStyle(styles.data(), start, n);
  FXString text;
  extractText(text, start, n);
  if (FXSELID(sel) == ID_UPPER_CASE)
    text.upper();
  else
    text.lower();
  // Case changes work on a read-only field too: the text is the owner's.
  replaceStyledText(start, n, text, 0, TRUE);
  // Selects the text again by its new length, because a change of case can change the number of
  // bytes in UTF-8.
  selectRange(start, text.length(), true);
  makePositionVisible(cursorpos);
  flags |= FLAG_CHANGED;
  modified = TRUE;
  // The smaller length keeps the copy inside both the saved styles and the new text: if 10 bytes
  // became 11, 10 styles are put back.
  markupSetStyles(start, (const FXuchar*)styles.data(), std::min(n, (FXint)text.length()));
  update();
  return 1;
}

// ---------------------------------------------------------------------------
// Selection, cursor and size

void myText::selectWholeText(bool notify) { selectRange(0, getLength(), notify); }

// Returns whether the selection changed. A negative length selects backwards: position 8 with
// length -3 gives 5 to 8. In a text of 10 bytes, position 7 with length 9 is cut to 7 to 10.
bool myText::selectRange(FXint pos, FXint len, bool notify) {
  const FXint length = getLength();
  FXint start = FXCLAMP(0, pos, length);
  FXint end = FXCLAMP(0, pos + len, length);
  if (end < start) std::swap(start, end);
  if (start >= end) {
    if (!hasTextSelection()) return false;
    // The toolkit's own release tells the target and gives up the primary
    // selection when the widget holds it.
    killSelection(notify);
    return true;
  }
  if (start == selstartpos && end == selendpos) return false;
  const FXint oldStart = selstartpos, oldEnd = selendpos;
  selstartpos = start;
  selendpos = end;
  // The old range is repainted as well, or its highlight would stay on the screen.
  if (oldStart < oldEnd) updateRange(oldStart, oldEnd);
  updateRange(start, end);
  if (notify && target) {
    // The target gets the start and the length, not the start and the end.
    FXint what[2] = {start, end - start};
    target->tryHandle(this, FXSEL(SEL_SELECTED, message), (void*)what);
  }
  return true;
}

bool myText::removeCategoryPrefix(const FXString& name) {
  const FXString prefix = "[" + name + "] ";
  // The match is exact, brackets and trailing space included: the name "Bio" removes the 6 bytes
  // "[Bio] " and nothing else.
  if (getLength() < prefix.length() || getText().left(prefix.length()) != prefix) return false;
  removeText(0, prefix.length(), FALSE);
  return true;
}

FXint myText::fitHeight(bool computeOnly) {
  // Four rows of 15 pixels with margins of 3 and 3 give 66. With computeOnly that height is the
  // result; otherwise the result is 1 if the field was resized and 0 if it already fitted.
  const FXint height = nrows * (font ? font->getFontHeight() : 0) + margintop + marginbottom;
  if (computeOnly) return height;
  if (height == getHeight()) return 0;
  setHeight(height);
  return 1;
}

void myText::setCursorPos(FXint pos, FXbool notify) {
  pos = FXCLAMP(0, pos, getLength());
  // A caret that stays where it is causes neither a notification nor a redraw; the comparison
  // comes after clamping, so a position past the end counts as the end.
  if (pos == cursorpos) return;
  FXText::setCursorPos(pos, notify);
  // A read-only field shows no caret.
  if (!isEditable()) drawCursor(0);
}
