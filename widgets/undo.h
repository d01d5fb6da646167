// Undo records of the question and answer editors, kept in each editor's own
// toolkit undo list. The main window records the text edits (insertions,
// deletions, replacements) from the editor's notifications; the editor
// records its own style changes. Every record stays separate (none merges).
//
// FOX 1.6 reports a deletion after the bytes are gone and without their
// styles, so the editor hands the deleted bytes' styles over when it has
// them; undoing a deletion or replacement then brings the text back styled
// as it was, and unstyled only when no styles were given.
#pragma once

#include <fx.h>

// Once an undo list holds more than this, it is trimmed to kUndoTrimTo by
// dropping its oldest records.
constexpr FXuint kUndoTrimAbove = 1000000;
constexpr FXuint kUndoTrimTo = 500000;
// What every record counts towards those sizes, besides its deleted bytes.
constexpr FXuint kUndoRecordBase = 36;

class myTextCommand : public FXCommand {
  FXDECLARE_ABSTRACT(myTextCommand)
protected:
  FXText* text;        // the editor the record belongs to (not owned)
  FXchar* buffer;      // inserted bytes; deleted bytes; old then new bytes
  FXshort* deltas;     // attribute changes: old style - new style per byte
  FXint style;         // style of inserted text
  FXint pos;           // position; start of an attribute change
  FXint ndel;          // bytes deleted
  FXint nins;          // bytes inserted; end of an attribute change
  FXchar* delStyles;   // styles of the deleted bytes, or null for plain

  myTextCommand() : text(nullptr), buffer(nullptr), deltas(nullptr), style(0), pos(0), ndel(0), nins(0),
                    delStyles(nullptr) {}
  myTextCommand(FXText* editor, FXint style, FXint pos, FXint ndel, FXint nins);
  void copyBytes(const FXchar* first, FXint n1, const FXchar* second, FXint n2);
  void copyDeletedStyles(const FXchar* styles);
  // Gives the ndel bytes at pos their recorded styles.
  void restoreDeletedStyles();
  void moveCursor(FXint to);
  // True when the n bytes at at are within the editor's text. A record that
  // no longer fits (the text was replaced behind the list's back) changes
  // nothing: the toolkit aborts the program on a range beyond the text.
  bool fits(FXint at, FXint n) const;

public:
  virtual FXuint size() const;
  virtual ~myTextCommand();

  FXint getPos() const { return pos; }
  FXint getDeleted() const { return ndel; }
  FXint getInserted() const { return nins; }

private:
  myTextCommand(const myTextCommand&);
  myTextCommand& operator=(const myTextCommand&);
};

class myTextInsert : public myTextCommand {
  FXDECLARE_ABSTRACT(myTextInsert)
public:
  myTextInsert(FXText* editor, FXint style, FXint pos, FXint nins, const FXchar* inserted);
  virtual void undo();
  virtual void redo();
};

class myTextDelete : public myTextCommand {
  FXDECLARE_ABSTRACT(myTextDelete)
public:
  myTextDelete(FXText* editor, FXint pos, FXint ndel, const FXchar* deleted,
               const FXchar* deletedStyles = nullptr);
  virtual void undo();
  virtual void redo();
};

class myTextReplace : public myTextCommand {
  FXDECLARE_ABSTRACT(myTextReplace)
public:
  myTextReplace(FXText* editor, FXint style, FXint pos, FXint ndel, FXint nins, const FXchar* oldBytes,
                const FXchar* newBytes, const FXchar* oldStyles = nullptr);
  virtual void undo();
  virtual void redo();
};

class myTextChangeAttribute : public myTextCommand {
  FXDECLARE_ABSTRACT(myTextChangeAttribute)
public:
  // Takes ownership of deltas (end - start entries, allocated with new[]).
  myTextChangeAttribute(FXText* editor, FXshort* deltas, FXint start, FXint end);
  virtual void undo();
  virtual void redo();
};

// The deltas of an attribute change from the styles before and after it.
FXshort* make_style_deltas(const FXchar* before, const FXchar* after, FXint n);

// Adds a record made after its change: nothing while the list is undoing or
// redoing (the record is deleted), and a list grown above kUndoTrimAbove is
// trimmed to kUndoTrimTo. True when the record was added.
bool add_undo_record(FXUndoList& list, myTextCommand* record);
