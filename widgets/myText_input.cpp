// The editor's handlers for the user's devices (see myText.h): clipboard
// copy, cut and paste with the markup type, drops from other programs, the
// keys that leave the field, links under the pointer, the middle button,
// focus and the caret's blinking.
#include <vector>

#include "app/lang.h"
#include "engine/media.h"
#include "widgets/myText.h"

#include <fxkeys.h>

namespace {

// The battery makes the caret blink this much more slowly.
constexpr FXint kBatteryBlinkExtra = 400;
// Bridges setFocus() and onTimeoutRestartBlink(); while this timer is pending, onFocusIn() leaves
// the blinking to it.
constexpr FXuint kRestartBlinkDelay = 100;

// Pairs the bytes low byte first and lets FXString convert the units to UTF-8. The bytes 41 00 42
// 00 00 00 make three units, the zero at the end is dropped, and "AB" remains. An odd last byte is
// ignored, and the spare unit keeps the buffer non-empty when size is 0.
FXString from_utf16le(const FXuchar* data, FXuint size) {
  std::vector<FXnchar> units(size / 2 + 1, 0);
  for (FXuint i = 0; i + 1 < size; i += 2) units[i / 2] = (FXnchar)(data[i] | (data[i + 1] << 8));
  FXint n = (FXint)(size / 2);
  while (n > 0 && units[n - 1] == 0) --n;
  return FXString(units.data(), n);
}

// A Latin-1 byte equals its Unicode code point, so widening is the whole conversion: E9 becomes
// U+00E9, which FXString stores as two UTF-8 bytes. Reading stops at the first zero byte.
FXString from_latin1(const FXuchar* data, FXuint size) {
  std::vector<FXwchar> chars(size + 1, 0);
  FXint n = 0;
  for (FXuint i = 0; i < size && data[i]; ++i) chars[n++] = data[i];
  return FXString(chars.data(), n);
}

enum textEncoding { ENCODING_UTF8, ENCODING_UTF16LE, ENCODING_LATIN1 };

// Reads one type of a clipboard or drop offer as UTF-8; false when the type
// is not offered.
bool read_offer(const FXWindow* w, FXDNDOrigin origin, FXDragType type, textEncoding encoding,
                FXString& out) {
  if (!type) return false;
  FXuchar* data = nullptr;
  FXuint size = 0;
  // On success the buffer belongs to this function, so it is freed below once out holds its own
  // converted copy.
  if (!w->getDNDData(origin, type, data, size)) return false;
  if (encoding == ENCODING_UTF16LE)
    out = from_utf16le(data, size);
  else if (encoding == ENCODING_LATIN1)
    out = from_latin1(data, size);
  else
    out = FXString((const FXchar*)data, (FXint)size);
  // Offers often end in a terminating zero.
  const FXint zero = out.find('\0');
  // Cuts at the first zero wherever it stands, so anything after an embedded zero is dropped as
  // well.
  if (zero >= 0) out.trunc(zero);
  FXFREE(&data);
  return true;
}

}  // namespace

// Cutting at CR and then at LF leaves the first line whichever ending comes first: "a\nb\r\n"
// becomes "a\nb" and then "a". A list with no line end is returned whole.
FXString first_uri(const FXString& list) {
  FXString first = list;
  // Lists end their lines in CR LF; a bare LF ends one too.
  for (const char end : {'\r', '\n'}) {
    const FXint at = first.find(end);
    if (at >= 0) first.trunc(at);
  }
  return first;
}

namespace {

bool has_ctrl(const FXEvent* event) { return (event->state & CONTROLMASK) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Clipboard

long myText::onCmdCopySel(FXObject*, FXSelector, void*) {
  // Taking the clipboard with nothing selected would throw away what it already holds.
  if (!hasTextSelection()) return 1;
  const FXDragType types[5] = {stringType, textType, utf8Type, utf16Type, markupDragType(getApp())};
  // Two copies are kept because two handlers serve them: FXText answers the plain types from
  // clipped, and onClipboardRequest() answers the markup type from clipMarkup. Both are set
  // together so that they describe the same selection.
  if (acquireClipboard(types, 5)) {
    FXText::extractText(clipped, selstartpos, selendpos - selstartpos);
    clipMarkup = getMarkup(selstartpos, selendpos);
  }
  return 1;
}

bool myText::serveClipboardText(const FXString& text) {
  const FXDragType types[4] = {stringType, textType, utf8Type, utf16Type};
  if (!acquireClipboard(types, 4)) return false;
  clipped = text;
  // A paste inside the program asks for the markup type first: it gets the
  // same text, read back as plain text.
  markupModel plain;
  plain.setPlainText(text);
  // Without this, a request for the markup type would still get the markup of an earlier copy.
  clipMarkup = plain.getMarkup(0, text.length());
  return true;
}

long myText::onCmdCutSel(FXObject*, FXSelector, void*) {
  if (!isEditable()) {
    beep();
    return 1;
  }
  if (!hasTextSelection()) return 1;
  // The copy has to come first, since it reads the selection that the deletion removes.
  handle(this, FXSEL(SEL_COMMAND, ID_COPY_SEL), nullptr);
  handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
  return 1;
}

long myText::onClipboardRequest(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* event = (const FXEvent*)ptr;
  // The toolkit knows nothing of this type, so it is answered here; the others go on to FXText.
  if (event->target == markupDragType(getApp())) {
    setDNDData(FROM_CLIPBOARD, event->target, clipMarkup);
    return 1;
  }
  return FXText::onClipboardRequest(sender, sel, ptr);
}

long myText::onCmdPasteSel(FXObject*, FXSelector, void*) {
  if (!isEditable()) {
    beep();
    return 1;
  }
  if (hasSelection()) handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
  FXString string;
  // Tried from richest to poorest, stopping at the first type offered: markup keeps the styles,
  // UTF-8 and UTF-16 keep all characters, and Latin-1 can hold only the first 256 code points.
  if (read_offer(this, FROM_CLIPBOARD, markupDragType(getApp()), ENCODING_UTF8, string) ||
      read_offer(this, FROM_CLIPBOARD, utf8Type, ENCODING_UTF8, string) ||
      read_offer(this, FROM_CLIPBOARD, utf16Type, ENCODING_UTF16LE, string) ||
      read_offer(this, FROM_CLIPBOARD, stringType, ENCODING_LATIN1, string))
    handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), (void*)string.text());
  return 1;
}

// Depends on editability alone, not on the selection or the clipboard; a cut with nothing selected
// simply returns in onCmdCutSel().
long myText::onUpdCutPaste(FXObject* sender, FXSelector, void*) {
  sender->handle(this, FXSEL(SEL_COMMAND, isEditable() ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

// ---------------------------------------------------------------------------
// Drag and drop

long myText::onDNDMotion(FXObject* sender, FXSelector sel, void* ptr) {
  // Editability is not tested here, because onDNDDrop() offers the drop to the target before it
  // looks at whether the field is editable.
  if (!offeredDNDType(FROM_DRAGNDROP, textType) && !offeredDNDType(FROM_DRAGNDROP, stringType) &&
      !offeredDNDType(FROM_DRAGNDROP, utf8Type) && !offeredDNDType(FROM_DRAGNDROP, utf16Type) &&
      !(urilistType && offeredDNDType(FROM_DRAGNDROP, urilistType)))
    return FXText::onDNDMotion(sender, sel, ptr);
  const FXDragAction action = inquireDNDAction();
  // A copy or a move is accepted as proposed; other actions, such as a link, are refused.
  acceptDrop(action == DRAG_COPY || action == DRAG_MOVE ? action : DRAG_REJECT);
  return 1;
}

long myText::onDNDDrop(FXObject*, FXSelector, void* ptr) {
  stopAutoScroll();
  drawCursor(0);
  // The target has first claim, even on a read-only field; the text is inserted here only if the
  // target declines.
  if (target && target->tryHandle(this, FXSEL(SEL_DND_DROP, message), ptr)) return 1;
  if (!isEditable()) return 0;
  FXString string;
  if (!read_offer(this, FROM_DRAGNDROP, utf8Type, ENCODING_UTF8, string) &&
      !read_offer(this, FROM_DRAGNDROP, utf16Type, ENCODING_UTF16LE, string) &&
      !read_offer(this, FROM_DRAGNDROP, textType, ENCODING_LATIN1, string)) {
    // Addresses are the last resort, so a drag that offers both text and a URI list inserts its
    // text.
    if (!read_offer(this, FROM_DRAGNDROP, urilistType, ENCODING_UTF8, string)) return 0;
    string = first_uri(string);
  }
  // For a move, asking for the delete type tells the source to remove its original. This must
  // follow the reading of the text, and the returned data has no use beyond being freed.
  if (inquireDNDAction() == DRAG_MOVE) {
    FXuchar* junk = nullptr;
    FXuint size = 0;
    if (getDNDData(FROM_DRAGNDROP, deleteType, junk, size)) FXFREE(&junk);
  }
  handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), (void*)string.text());
  return 1;
}

// ---------------------------------------------------------------------------
// Keys

long myText::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  FXEvent* event = (FXEvent*)ptr;
  const FXuint code = event->code;
  const bool shift = (event->state & SHIFTMASK) != 0;
  // Both edges are taken before the toolkit moves the caret, so only a key pressed on the edge row
  // itself leaves the field. With three rows, Down on row 1 moves to row 2, and the next Down goes
  // to the answer field.
  const bool lastRow = cursorrow >= nrows - 1;
  const bool firstRow = cursorrow <= 0;
  switch (code) {
    case KEY_Tab:
    case KEY_KP_Tab:
    case KEY_ISO_Left_Tab:
      // Returning 0 reports the key as unhandled, so no tab character is inserted and the key
      // stays available for moving the focus.
      return 0;
    case KEY_Return:
    case KEY_KP_Enter:
      // In find mode Enter confirms instead of breaking the line. The comma expression returns 1
      // whatever the target answers, so the key counts as used.
      if (windowMode() == kModeFind) return sendToTarget(main_window_ids::ID_OK), 1;
      break;
    case KEY_BackSpace:
      // The event itself is changed, so that FXText sees Shift+BackSpace as a plain BackSpace.
      event->state &= ~SHIFTMASK;
      break;
    case KEY_Down:
    case KEY_KP_Down:
    case KEY_Page_Down:
    case KEY_KP_Page_Down:
      if (!lastRow) break;
      // Shift+Down on the last row selects to the end instead of leaving: with 20 bytes and the
      // caret at 12, it selects 12 to 20. An existing selection keeps its anchor; otherwise the
      // anchor must be set before the caret moves. Shift+Page Down is not included and still
      // changes fields.
      if (shift && (code == KEY_Down || code == KEY_KP_Down)) {
        if (!hasTextSelection()) setAnchorPos(cursorpos);
        setCursorPos(getLength(), TRUE);
        extendSelection(getLength(), SELECT_CHARS, TRUE);
        return 1;
      }
      return sendToTarget(main_window_ids::ID_TO_ANSWER_EDITOR), 1;
    case KEY_Right:
    case KEY_KP_Right:
      if (cursorpos >= getLength()) return sendToTarget(main_window_ids::ID_TO_ANSWER_EDITOR), 1;
      break;
    case KEY_Up:
    case KEY_KP_Up:
    case KEY_Page_Up:
    case KEY_KP_Page_Up:
      if (!firstRow) break;
      // Mirrors the Down case towards the start: with the caret at 12 and no selection, bytes 0 to
      // 12 become selected.
      if (shift && (code == KEY_Up || code == KEY_KP_Up)) {
        if (!hasTextSelection()) setAnchorPos(cursorpos);
        setCursorPos(0, TRUE);
        extendSelection(0, SELECT_CHARS, TRUE);
        return 1;
      }
      return sendToTarget(main_window_ids::ID_TO_QUESTION_EDITOR), 1;
    case KEY_Left:
    case KEY_KP_Left:
      if (cursorpos <= 0) return sendToTarget(main_window_ids::ID_TO_QUESTION_EDITOR), 1;
      break;
    default:
      break;
  }
  const long handled = FXText::onKeyPress(sender, sel, ptr);
  switch (code) {
    case KEY_Left: case KEY_KP_Left: case KEY_Right: case KEY_KP_Right:
    case KEY_Up: case KEY_KP_Up: case KEY_Down: case KEY_KP_Down:
    case KEY_Page_Up: case KEY_KP_Page_Up: case KEY_Page_Down: case KEY_KP_Page_Down:
      // Has to follow the toolkit's handler, so that the toolbar reflects the caret's new place.
      updateToolbarState();
      break;
    default:
      break;
  }
  return handled;
}

// ---------------------------------------------------------------------------
// Pointer and buttons

long myText::onMotion(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* event = (const FXEvent*)ptr;
  const FXint pos = getPosAt(event->win_x, event->win_y);
  if (isLinkAt(pos)) {
    FXString help = linkUrlAt(pos);
    const bool clickable = !isEditable() || has_ctrl(event);
    if (!clickable)
      help += lang_text(" (links are clickable in edit mode only when Ctrl is pressed)",
                        " (odnośniki są klikalne w trybie edycji jeśli przyciśnięty jest Ctrl)");
    // Comparing first limits the refresh to real changes; motion events arrive far too often to
    // refresh on each one.
    if (help != getHelpText()) {
      setHelpText(help);
      getApp()->refresh();
    }
    setDefaultCursor(getApp()->getDefaultCursor(clickable ? DEF_HAND_CURSOR : DEF_TEXT_CURSOR));
  } else {
    if (!getHelpText().empty()) {
      setHelpText(FXString());
      getApp()->refresh();
    }
    setDefaultCursor(getApp()->getDefaultCursor(DEF_TEXT_CURSOR));
  }
  return FXText::onMotion(sender, sel, ptr);
}

long myText::onLeftBtnRelease(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* event = (const FXEvent*)ptr;
  const FXint pos = getPosAt(event->win_x, event->win_y);
  // A link opens on release, and in an editable field only with Ctrl, so that a plain click can
  // still place the caret. FXText handles the release in both cases to finish what the press
  // began.
  if ((!isEditable() || has_ctrl(event)) && isLinkAt(pos))
    openLinkAt(pos);
  else
    updateToolbarState();
  return FXText::onLeftBtnRelease(sender, sel, ptr);
}

// The whole text must match, so a hint with even one character added no longer counts.
bool myText::isPlaceholderText() const {
  const FXString text = getText();
  return text == lang_text("Type answer here.", "Tutaj wpisz odpowiedź.") ||
         text == lang_text("Type question here.", "Tutaj wpisz pytanie.");
}

long myText::onLeftBtnPress(FXObject* sender, FXSelector sel, void* ptr) {
  const long handled = FXText::onLeftBtnPress(sender, sel, ptr);
  // Done after the toolkit's press handler, which places the caret and would undo an earlier
  // selection. With the hint selected, typing replaces it.
  if (isEditable() && getLength() > 0 && isPlaceholderText()) selectWholeText(false);
  return handled;
}

// FXText's handler is not called, so the button does not paste the primary selection here as it
// does in a plain text widget.
long myText::onMiddleBtnPress(FXObject*, FXSelector, void*) {
  sendToTarget(isEditable() ? main_window_ids::ID_SAVE : main_window_ids::ID_EDIT_MODE);
  return 1;
}

// ---------------------------------------------------------------------------
// Focus and caret

void myText::setFocus() {
  FXText::setFocus();
  getApp()->addTimeout(this, ID_RESTART_BLINK, kRestartBlinkDelay);
  updateToolbarState();
}

long myText::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
  const long handled = FXText::onFocusIn(sender, sel, ptr);
  // The toolkit arms its own blinking on every focus; this field blinks on
  // its own terms (none when read-only, slower on battery).
  getApp()->removeTimeout(this, ID_BLINK);
  sendToTarget(main_window_ids::ID_EDITOR_FOCUS);
  if (!isEditable()) {
    // A read-only field still reports its focus to the target but shows no caret. An editable one
    // starts blinking here only when no delayed restart is pending, and keeps the battery delay
    // taken last.
    drawCursor(0);
  } else if (!getApp()->hasTimeout(this, ID_RESTART_BLINK)) {
    getApp()->addTimeout(this, ID_BLINK, getApp()->getBlinkSpeed());
    drawCursor(FLAG_CARET);
  }
  return handled;
}

long myText::onTimeoutRestartBlink(FXObject*, FXSelector, void*) {
  // The state may have changed during the delay: focus may have gone, the field may be read-only,
  // or blinking may already be running.
  if (hasFocus() && isEditable() && !getApp()->hasTimeout(this, ID_BLINK)) {
    // Power is checked only at a restart, so plugging in or unplugging takes effect at the next
    // one.
    batteryExtra = ac_adapter_offline() ? kBatteryBlinkExtra : 0;
    getApp()->addTimeout(this, ID_BLINK, getApp()->getBlinkSpeed());
    drawCursor(FLAG_CARET);
  }
  return 1;
}

long myText::onTimeoutBlink(FXObject*, FXSelector, void*) {
  // Timeouts fire once, so returning without arming a new one ends the blinking.
  if (!isEditable()) {
    drawCursor(0);
    return 1;
  }
  // The XOR asks for the opposite of the caret's present state. The battery delay applies from
  // here on: a blink speed of 500 gives 900 between flips on battery.
  drawCursor(flags ^ FLAG_CARET);
  getApp()->addTimeout(this, ID_BLINK, getApp()->getBlinkSpeed() + batteryExtra);
  return 1;
}

bool myText::caretShown() const { return (flags & FLAG_CARET) != 0; }
