// Undo records on a real text widget: what undo and redo restore, sizes and
// trimming, and that nothing is recorded while the list undoes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gui_harness.h"
#include "widgets/undo.h"

namespace {

// Stands in for the main window: records the editor's notifications the way
// it does. The editor hands over the styles of bytes it is about to delete.
class recorder : public FXObject {
  FXDECLARE(recorder)
public:
  FXText* text = nullptr;
  FXUndoList list;
  // Filled only around a removal or replacement that should keep its styles; at other times it
  // stays empty, and styles() then hands the record a null pointer.
  std::vector<FXchar> pendingStyles;
  int typingStyle = 0;

  long onInserted(FXObject*, FXSelector, void* ptr) {
    auto* c = static_cast<FXTextChange*>(ptr);
    add_undo_record(list, new myTextInsert(text, typingStyle, c->pos, c->nins, c->ins));
    return 1;
  }
  long onDeleted(FXObject*, FXSelector, void* ptr) {
    auto* c = static_cast<FXTextChange*>(ptr);
    add_undo_record(list, new myTextDelete(text, c->pos, c->ndel, c->del, styles()));
    return 1;
  }
  long onReplaced(FXObject*, FXSelector, void* ptr) {
    auto* c = static_cast<FXTextChange*>(ptr);
    // A notification that neither deletes nor inserts would otherwise add an undo step with no
    // visible effect.
    if (c->ndel > 0 || c->nins > 0)
      add_undo_record(list, new myTextReplace(text, typingStyle, c->pos, c->ndel, c->nins, c->del, c->ins,
                                              styles()));
    return 1;
  }
  const FXchar* styles() {
    // The null is chosen explicitly because data() of an empty vector need not be null, and the
    // records take null to mean that no styles were saved.
    const FXchar* s = pendingStyles.empty() ? nullptr : pendingStyles.data();
    return s;
  }
  enum { ID_TEXT = 1 };
};

FXDEFMAP(recorder) recorderMap[] = {
    FXMAPFUNC(SEL_INSERTED, recorder::ID_TEXT, recorder::onInserted),
    FXMAPFUNC(SEL_DELETED, recorder::ID_TEXT, recorder::onDeleted),
    FXMAPFUNC(SEL_REPLACED, recorder::ID_TEXT, recorder::onReplaced),
};
FXIMPLEMENT(recorder, FXObject, recorderMap, ARRAYNUMBER(recorderMap))

FXHiliteStyle styles_table[255];

struct undoFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  recorder rec;
  FXText* text = nullptr;

  void SetUp() override {
    // Without a display text stays null, so each test has to begin with REQUIRE_DISPLAY before it
    // touches the widget.
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    text = new FXText(session->window(), &rec, recorder::ID_TEXT, LAYOUT_FILL);
    // FXText uses style 0 for plain text and looks up style n in entry n - 1, so 255 entries cover
    // each nonzero style byte, including the 0x80 used below.
    for (FXHiliteStyle& s : styles_table) s = {FXRGB(0, 0, 0), FXRGB(255, 255, 255), 0, 0, 0, 0, 0, 0};
    text->setStyled(TRUE);
    text->setHiliteStyles(styles_table);
    rec.text = text;
    session->show();
  }
  std::string content() const { return text->getText().text(); }
  std::vector<int> stylesOf(FXint pos, FXint n) const {
    std::vector<int> out;
    // The mask undoes sign extension: where FXchar is signed, a stored 0x80 would come back as
    // -128 and not compare equal to 0x80.
    for (FXint i = pos; i < pos + n; ++i) out.push_back(text->getStyle(i) & 0xff);
    return out;
  }
  // Deletes as the editor does: the styles first, then the notifying removal.
  void editorDelete(FXint pos, FXint n) {
    rec.pendingStyles.assign(n, 0);
    text->extractStyle(rec.pendingStyles.data(), pos, n);
    // The TRUE makes the widget call onDeleted before removeText returns, while pendingStyles
    // still holds the copied bytes.
    text->removeText(pos, n, TRUE);
    // Left filled, these styles would be attached to the next removal, even one of a different
    // length.
    rec.pendingStyles.clear();
  }
};

TEST_F(undoFixture, TypingGivesOneRecordPerInsertion) {
  REQUIRE_DISPLAY();
  for (const char* c : {"a", "b", "c"}) text->insertText(text->getLength(), c, 1, TRUE);
  EXPECT_EQ(rec.list.undoCount(), 3);
  // An insertion is charged the base alone; the three typed bytes add nothing to the size.
  EXPECT_EQ(rec.list.size(), 3 * kUndoRecordBase);
  const char* expected[] = {"ab", "a", ""};
  for (const char* e : expected) {
    rec.list.undo();
    EXPECT_EQ(content(), e);
  }
  // The undos notified the recorder, which recorded nothing.
  EXPECT_EQ(rec.list.undoCount(), 0);
  // Undone records move to the redo side and are not dropped, so all three can be applied again.
  EXPECT_EQ(rec.list.redoCount(), 3);
  rec.list.redo();
  EXPECT_EQ(content(), "a");
  // Redo leaves the cursor behind the inserted bytes: position 0 plus 1 byte.
  EXPECT_EQ(text->getCursorPos(), 1);
}

TEST_F(undoFixture, UndoingADeletionRestoresItsStyles) {
  REQUIRE_DISPLAY();
  text->setText("hello world");
  text->changeStyle(6, 5, 0x80);
  // Removes the plain space at 5 and the five styled bytes at 6 to 10, so both the unstyled and
  // the styled part must come back.
  editorDelete(5, 6);
  EXPECT_EQ(content(), "hello");
  // The six deleted bytes are charged on top of the base, but their six style bytes are not.
  EXPECT_EQ(rec.list.size(), kUndoRecordBase + 6);
  rec.list.undo();
  EXPECT_EQ(content(), "hello world");
  EXPECT_EQ(stylesOf(5, 6), (std::vector<int>{0, 0x80, 0x80, 0x80, 0x80, 0x80}));
  EXPECT_EQ(text->getCursorPos(), 11);
  rec.list.redo();
  EXPECT_EQ(content(), "hello");

  // Without styles handed over, the bytes come back plain.
  text->setText("xy");
  text->changeStyle(0, 2, 0x20);
  // Drops the record of the first half, whose positions belong to the text that setText has just
  // replaced without notifying.
  rec.list.clear();
  text->removeText(0, 2, TRUE);
  rec.list.undo();
  EXPECT_EQ(stylesOf(0, 2), (std::vector<int>{0, 0}));
}

TEST_F(undoFixture, UndoingAReplacementRestoresOldBytesAndStyles) {
  REQUIRE_DISPLAY();
  text->setText("one two");
  text->changeStyle(4, 3, 0x40);
  rec.typingStyle = 0x20;
  // The old styles must be copied before the replacement, which overwrites them and notifies the
  // recorder in the same call.
  rec.pendingStyles.assign(3, 0);
  text->extractStyle(rec.pendingStyles.data(), 4, 3);
  // The style given here equals typingStyle, which is what the record keeps for redo; the stylesOf
  // check after redo relies on the two matching.
  text->replaceStyledText(4, 3, "three", 5, 0x20, TRUE);
  rec.pendingStyles.clear();
  ASSERT_EQ(rec.list.undoCount(), 1);
  EXPECT_EQ(rec.list.size(), kUndoRecordBase + 3);  // deleted bytes count, inserted do not
  rec.list.undo();
  EXPECT_EQ(content(), "one two");
  EXPECT_EQ(stylesOf(4, 3), (std::vector<int>{0x40, 0x40, 0x40}));
  // Undo puts the cursor behind the restored bytes, 4 + 3 = 7; redo puts it behind the new ones, 4
  // + 5 = 9.
  EXPECT_EQ(text->getCursorPos(), 7);
  rec.list.redo();
  EXPECT_EQ(content(), "one three");
  EXPECT_EQ(stylesOf(4, 5), std::vector<int>(5, 0x20));
  EXPECT_EQ(text->getCursorPos(), 9);
}

TEST_F(undoFixture, AttributeChangeStoresDeltas) {
  REQUIRE_DISPLAY();
  text->setText("ab");
  text->changeStyle(0, 1, 0x80);
  FXchar before[2], after[2] = {(FXchar)0x80, (FXchar)0x80};
  text->extractStyle(before, 0, 2);
  text->changeStyle(0, after, 2);
  FXshort* deltas = make_style_deltas(before, after, 2);
  EXPECT_EQ(deltas[0], 0);
  // A delta is the old style minus the new one, taken as unsigned bytes: 0 - 0x80 = -0x80. Such
  // differences run from -255 to 255, which is why they are held in FXshort and not in FXchar.
  EXPECT_EQ(deltas[1], -0x80);
  ASSERT_TRUE(add_undo_record(rec.list, new myTextChangeAttribute(text, deltas, 0, 2)));
  EXPECT_EQ(rec.list.size(), kUndoRecordBase);
  rec.list.undo();
  // Undo adds the deltas to the current styles: 0x80 + 0 stays 0x80 and 0x80 - 0x80 gives 0. Redo
  // subtracts them again.
  EXPECT_EQ(stylesOf(0, 2), (std::vector<int>{0x80, 0}));
  rec.list.redo();
  EXPECT_EQ(stylesOf(0, 2), (std::vector<int>{0x80, 0x80}));
}

TEST_F(undoFixture, ListAboveAMillionIsTrimmedToHalf) {
  REQUIRE_DISPLAY();
  const std::string bytes(1000, 'x');
  FXuint highest = 0;
  bool trimmed = false;
  for (int i = 0; i < 1000; ++i) {
    const FXuint before = rec.list.size();
    // The record is never undone here, so it need not match the empty text; only its size matters.
    add_undo_record(rec.list, new myTextDelete(text, 0, 1000, bytes.c_str()));
    highest = std::max(highest, rec.list.size());
    if (rec.list.size() < before) {
      trimmed = true;
      // A smaller size after adding shows that add_undo_record trimmed within the call, so the new
      // record is already counted in this bound.
      EXPECT_LE(rec.list.size(), kUndoTrimTo);
      EXPECT_GT(before + 1036, kUndoTrimAbove);
    }
  }
  EXPECT_TRUE(trimmed);
  EXPECT_LE(highest, kUndoTrimAbove);
}

TEST_F(undoFixture, RecordsThatNoLongerFitTheTextChangeNothing) {
  REQUIRE_DISPLAY();
  text->insertText(0, "abcdef", 6, TRUE);
  // Only the last byte differs, so the one nonzero delta lies at position 5, beyond the end of the
  // two-byte text set later.
  FXchar before[6] = {0}, after[6] = {0, 0, 0, 0, 0, (FXchar)0x80};
  add_undo_record(rec.list, new myTextChangeAttribute(text, make_style_deltas(before, after, 6), 0, 6));
  add_undo_record(rec.list, new myTextDelete(text, 4, 3, "xyz"));
  add_undo_record(rec.list, new myTextReplace(text, 0, 5, 2, 4, "ab", "wxyz"));
  // A text loaded without clearing the list: no record may reach past it.
  text->setText("xy");
  while (rec.list.canUndo()) rec.list.undo();
  // Each undo reaches past two bytes: the replacement at 5 to 8, the deletion at 4, the attributes
  // and the insertion at 0 to 5.
  EXPECT_EQ(content(), "xy");
  // Redone, the insertion fits again, and so does the deletion after it.
  while (rec.list.canRedo()) rec.list.redo();
  // Redo inserts "abcdef" to give "abcdefxy", restyles it, then deletes three bytes at 4, leaving
  // "abcdy". The replacement wants bytes 5 and 6 of a five-byte text and is skipped.
  EXPECT_EQ(content(), "abcdy");
}

}  // namespace
