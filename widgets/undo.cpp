// Undo records of the editors (see undo.h).
#include "widgets/undo.h"

#include <cstring>
#include <vector>

// Keeps the bytes, styles and positions needed to take one edit of an FXText back and make it
// again. A record is built after its edit, so undo comes first; from then on undo and redo
// alternate, each expecting the text as the other left it. The text records check the range,
// change the text and then move the cursor, while attribute changes only shift styles. Records
// enter a list through add_undo_record, which takes them over.
FXIMPLEMENT_ABSTRACT(myTextCommand, FXCommand, nullptr, 0)
FXIMPLEMENT_ABSTRACT(myTextInsert, myTextCommand, nullptr, 0)
FXIMPLEMENT_ABSTRACT(myTextDelete, myTextCommand, nullptr, 0)
FXIMPLEMENT_ABSTRACT(myTextReplace, myTextCommand, nullptr, 0)
FXIMPLEMENT_ABSTRACT(myTextChangeAttribute, myTextCommand, nullptr, 0)

myTextCommand::myTextCommand(FXText* editor, FXint style, FXint pos, FXint ndel, FXint nins)
    : text(editor), buffer(nullptr), deltas(nullptr), style(style), pos(pos), ndel(ndel), nins(nins),
      delStyles(nullptr) {}

myTextCommand::~myTextCommand() {
  delete[] buffer;
  delete[] deltas;
  delete[] delStyles;
}

// Inserted bytes are not counted: replacing 10 bytes by 1000 gives 46.
FXuint myTextCommand::size() const { return kUndoRecordBase + (FXuint)(ndel > 0 ? ndel : 0); }

// Joins both runs in one buffer. With 3 old and 5 new bytes, the old start at 0, the new at 3 and
// the closing null byte is at 8.
void myTextCommand::copyBytes(const FXchar* first, FXint n1, const FXchar* second, FXint n2) {
  n1 = n1 > 0 ? n1 : 0;
  n2 = n2 > 0 ? n2 : 0;
  buffer = new FXchar[n1 + n2 + 1];
  if (n1 && first) memcpy(buffer, first, n1);
  if (n2 && second) memcpy(buffer + n1, second, n2);
  buffer[n1 + n2] = '\0';
}

void myTextCommand::copyDeletedStyles(const FXchar* styles) {
  if (!styles || ndel <= 0) return;
  delStyles = new FXchar[ndel];
  memcpy(delStyles, styles, ndel);
}

void myTextCommand::restoreDeletedStyles() {
  // The deleted bytes must be back in the text before this call, since it styles ndel bytes from
  // pos.
  if (delStyles && text->isStyled()) text->changeStyle(pos, delStyles, ndel);
}

bool myTextCommand::fits(FXint at, FXint n) const {
  // Subtracting n from the length avoids an overflow in at + n. In a text of 10 bytes, 3 bytes at
  // 7 fit and 4 do not; n = 0 also accepts position 10, the end, where text can be inserted.
  return text && at >= 0 && n >= 0 && at <= text->getLength() - n;
}

void myTextCommand::moveCursor(FXint to) {
  text->setCursorPos(to, FALSE);
  text->makePositionVisible(text->getCursorPos());
}

// ---------------------------------------------------------------------------

myTextInsert::myTextInsert(FXText* editor, FXint style, FXint pos, FXint nins, const FXchar* inserted)
    : myTextCommand(editor, style, pos, 0, nins) {
  copyBytes(inserted, nins, nullptr, 0);
}

void myTextInsert::undo() {
  if (!fits(pos, nins)) return;
  // TRUE notifies the editor's target as a user's edit would; add_undo_record refuses a record
  // made in response, because the list is busy.
  text->removeText(pos, nins, TRUE);
  moveCursor(pos);
}

void myTextInsert::redo() {
  if (!fits(pos, 0)) return;
  text->insertStyledText(pos, buffer, nins, style, TRUE);
  moveCursor(pos + nins);
}

// ---------------------------------------------------------------------------

myTextDelete::myTextDelete(FXText* editor, FXint pos, FXint ndel, const FXchar* deleted,
                           const FXchar* deletedStyles)
    : myTextCommand(editor, 0, pos, ndel, 0) {
  copyBytes(deleted, ndel, nullptr, 0);
  copyDeletedStyles(deletedStyles);
}

void myTextDelete::undo() {
  if (!fits(pos, 0)) return;
  // The text goes in with style 0, which stays if no styles were recorded.
  text->insertStyledText(pos, buffer, ndel, 0, TRUE);
  restoreDeletedStyles();
  moveCursor(pos + ndel);
}

void myTextDelete::redo() {
  if (!fits(pos, ndel)) return;
  text->removeText(pos, ndel, TRUE);
  moveCursor(pos);
}

// ---------------------------------------------------------------------------

myTextReplace::myTextReplace(FXText* editor, FXint style, FXint pos, FXint ndel, FXint nins,
                             const FXchar* oldBytes, const FXchar* newBytes, const FXchar* oldStyles)
    : myTextCommand(editor, style, pos, ndel, nins) {
  copyBytes(oldBytes, ndel, newBytes, nins);
  copyDeletedStyles(oldStyles);
}

void myTextReplace::undo() {
  if (!fits(pos, nins)) return;
  // With pos 4, ndel 3 and nins 5, undo swaps the 5 bytes at 4 for the first 3 of the buffer and
  // puts the cursor at 7; redo swaps those 3 for the 5 bytes from buffer + 3 and ends at 9.
  text->replaceStyledText(pos, nins, buffer, ndel, 0, TRUE);
  restoreDeletedStyles();
  moveCursor(pos + ndel);
}

void myTextReplace::redo() {
  if (!fits(pos, ndel)) return;
  text->replaceStyledText(pos, ndel, buffer + ndel, nins, style, TRUE);
  moveCursor(pos + nins);
}

// ---------------------------------------------------------------------------

myTextChangeAttribute::myTextChangeAttribute(FXText* editor, FXshort* changes, FXint start, FXint end)
    : myTextCommand(editor, 0, start, 0, end) {
  deltas = changes;
}

namespace {

// Adds sign * delta to the style of every byte of [start, end).
void shift_styles(FXText* text, const FXshort* deltas, FXint start, FXint end, int sign) {
  if (!deltas || end <= start || !text->isStyled()) return;
  const FXint n = end - start;
  std::vector<FXchar> styles(n);
  text->extractStyle(styles.data(), start, n);
  // Bytes are read as unsigned, as in make_style_deltas. Old style 5 and new style 2 give delta 3:
  // undo makes 2 + 3 = 5, redo 5 - 3 = 2.
  for (FXint i = 0; i < n; ++i) styles[i] = (FXchar)((FXuchar)styles[i] + sign * deltas[i]);
  text->changeStyle(start, styles.data(), n);
}

}  // namespace

void myTextChangeAttribute::undo() {
  // nins is an end position here, so a change from 4 to 10 checks and shifts 6 bytes.
  if (fits(pos, nins - pos)) shift_styles(text, deltas, pos, nins, +1);
}

void myTextChangeAttribute::redo() {
  if (fits(pos, nins - pos)) shift_styles(text, deltas, pos, nins, -1);
}

FXshort* make_style_deltas(const FXchar* before, const FXchar* after, FXint n) {
  FXshort* deltas = new FXshort[n > 0 ? n : 1];
  // A difference can run from -255 to 255, too wide for one byte, hence FXshort.
  for (FXint i = 0; i < n; ++i) deltas[i] = (FXshort)((FXuchar)before[i] - (FXuchar)after[i]);
  return deltas;
}

// ---------------------------------------------------------------------------

bool add_undo_record(FXUndoList& list, myTextCommand* record) {
  if (list.busy()) {
    // The record is gone after a false result, so the caller must not use it again.
    delete record;
    return false;
  }
  // The false stops the list from running redo, which would make the edit a second time.
  list.add(record, false, true);
  if (list.size() > kUndoTrimAbove) list.trimSize(kUndoTrimTo);
  return true;
}
