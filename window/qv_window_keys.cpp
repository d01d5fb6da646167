// The main window's keyboard side and the learning-button column: the key
// map's slots as menu accelerators and the operations that rebind them, the
// key handlers of the window and its buttons, the focus moves between the
// fields, and the height arithmetic that keeps the learning and grade buttons
// inside their column.
#include <algorithm>
#include <cmath>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Key-map actions are numbered 81 + slot.
constexpr int kFirstAction = 81;
constexpr int kLastAction = kFirstAction + kKeySlotCount - 1;

// The slots whose key is a command of the window, with the menu entry that
// shows the key (null for none). Slots outside this table act through the
// key-press handler alone.
struct slot_binding {
  int slot;
  FXSelector command;
  FXMenuCommand* qv_window::*entry;
};
const slot_binding kSlotBindings[] = {
    {29, main_window_ids::ID_PLAY_QUESTION_SOUND, nullptr},
    {30, main_window_ids::ID_PLAY_ANSWER_SOUND, nullptr},
    {31, main_window_ids::ID_KNOWLEDGE_MANAGER, &qv_window::knowledgeManagerEntry},
    {32, main_window_ids::ID_FULL_SCREEN, nullptr},
    {33, main_window_ids::ID_ONLINE_MANAGER, &qv_window::onlineManagerEntry},
    {34, main_window_ids::ID_FIND, &qv_window::findEntry},
    {35, main_window_ids::ID_EDIT_MODE, &qv_window::editModeEntry},
    {36, main_window_ids::ID_DELETE_ITEM, &qv_window::deleteItemEntry},
    {37, main_window_ids::ID_RESET_ITEM, &qv_window::moveToQueueEntry},
    {38, main_window_ids::ID_CHANGE_CATEGORY, &qv_window::changeCategoryEntry},
    {39, main_window_ids::ID_SWITCH_QA, &qv_window::switchQAEntry},
    {40, main_window_ids::ID_CANCEL_GRADE, &qv_window::cancelGradeEntry},
    {41, main_window_ids::ID_GENERAL_STATS, &qv_window::generalStatsEntry},
    {42, main_window_ids::ID_ITEM_STATS, &qv_window::itemStatsEntry},
    {43, main_window_ids::ID_SCHEDULE, &qv_window::scheduleEntry},
    {44, main_window_ids::ID_SWITCH_FOCUS, nullptr},
    // The popups' style, case, undo and redo entries keep the key text they
    // were built with; removeHotkey empties only undo and redo.
    {45, main_window_ids::ID_BOLD, nullptr},
    {46, main_window_ids::ID_UNDERLINE, nullptr},
    {47, main_window_ids::ID_STRIKE_OUT, nullptr},
    {48, main_window_ids::ID_UNDO, nullptr},
    {49, main_window_ids::ID_REDO, nullptr},
    {51, main_window_ids::ID_CATEGORY_BACKGROUND, &qv_window::backgroundColorEntry},
    {52, main_window_ids::ID_HISTORY, &qv_window::historyEntry},
    {53, main_window_ids::ID_CHARACTER_PICKER, &qv_window::characterPickerEntry},
    {54, main_window_ids::ID_NET_SYNC, &qv_window::netSyncEntry},
    {55, main_window_ids::ID_NET_IMPORT, &qv_window::netImportEntry},
    {56, main_window_ids::ID_NET_EXPORT, &qv_window::netExportEntry},
    {57, main_window_ids::ID_NET_QUERY, &qv_window::netQueryEntry},
    {58, main_window_ids::ID_CASE_UPPER, nullptr},
    {59, main_window_ids::ID_CASE_LOWER, nullptr},
};
constexpr int kMakeItAnswerSlot = 50;

const slot_binding* binding_of(int slot) {
  for (const slot_binding& b : kSlotBindings)
    if (b.slot == slot) return &b;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hot keys

void qv_window::setMenuHotkey(FXMenuCommand* entry, int action, FXSelector command) {
  if (action < kFirstAction || action > kLastAction) return;
  const FXuint code = application->keyshortcuts->slots[action - kFirstAction];
  if (!code) return;
  if (entry) entry->setAccelText(accel_text(code));
  getAccelTable()->addAccel(accel_table_key(code), this, FXSEL(SEL_COMMAND, command));
}

void qv_window::addHotkey(FXuint code, int action, const FXString& text) {
  if (code) getAccelTable()->removeAccel(accel_table_key(code));
  const int slot = action - kFirstAction;
  if (slot == kMakeItAnswerSlot) {
    makeItAnswerEntry->setAccelText(text);
    return;
  }
  const slot_binding* b = binding_of(slot);
  if (!b || !code) return;
  if (b->entry) (this->*b->entry)->setAccelText(text);
  getAccelTable()->addAccel(accel_table_key(code), this, FXSEL(SEL_COMMAND, b->command));
}

void qv_window::removeHotkey(FXuint code, int action) {
  if (action == -1) return;
  if (code) getAccelTable()->removeAccel(accel_table_key(code));
  const int slot = action - kFirstAction;
  if (slot == kMakeItAnswerSlot) {
    makeItAnswerEntry->setAccelText(FXString::null);
  } else if (slot == 48) {
    questionUndoEntry->setAccelText(FXString::null);
    answerUndoEntry->setAccelText(FXString::null);
  } else if (slot == 49) {
    questionRedoEntry->setAccelText(FXString::null);
    answerRedoEntry->setAccelText(FXString::null);
  } else if (const slot_binding* b = binding_of(slot)) {
    if (b->entry) (this->*b->entry)->setAccelText(FXString::null);
  }
}

// ---------------------------------------------------------------------------
// Key handlers

long qv_window::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  if (FXMainWindow::onKeyPress(sender, sel, ptr)) return 1;
  return onKeyPressWidget(this, sel, ptr);
}

long qv_window::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
  if (FXMainWindow::onKeyRelease(sender, sel, ptr)) return 1;
  return onKeyReleaseWidget(this, sel, ptr);
}

// The key map's actions on the learning buttons are filled by the keyboard
// work; until then every key goes on to the widget that sent it.
long qv_window::onKeyPressWidget(FXObject*, FXSelector, void*) { return 0; }

long qv_window::onKeyReleaseWidget(FXObject*, FXSelector, void*) { return 0; }

// The repeat guard on the grade buttons is filled by the keyboard work.
long qv_window::onKeyPressGrade(FXObject* sender, FXSelector sel, void* ptr) {
  return onKeyPressWidget(sender, sel, ptr);
}

long qv_window::onCmdEditorFocus(FXObject* sender, FXSelector, void*) {
  if (sender == questionEditor) lastFocusedField = 1;
  else if (sender == answerEditor) lastFocusedField = 2;
  return 1;
}

long qv_window::onCmdFieldNavigate(FXObject* sender, FXSelector sel, void*) {
  if (FXSELID(sel) == ID_TO_ANSWER_EDITOR && sender == questionEditor) {
    answerEditor->setFocus();
    return 1;
  }
  if (FXSELID(sel) == ID_TO_QUESTION_EDITOR && sender == answerEditor) {
    questionEditor->setFocus();
    return 1;
  }
  return 0;
}

long qv_window::onCmdGradeLabels(FXObject* sender, FXSelector, void*) {
  FXListBox* list = dynamic_cast<FXListBox*>(sender);
  if (!list) return 1;
  int mode = list->getCurrentItem();
  // The Polish list offers only the digits and the letters.
  if (mode == 1 && ui_language == kLanguagePolish) mode = 2;
  application->grades_buttons_mode = mode;
  setGradeButtonCaptions();
  return 1;
}

// ---------------------------------------------------------------------------
// The learning-button column

int qv_window::buttonColumnShortfall() {
  static constexpr int kRoomyPad = 20;
  int wanted = 0;
  // Review fills the free height: it is counted as two Force buttons.
  if (reviewButton->shown()) wanted += 2 * forceButton->getDefaultHeight();
  for (FXButton* b : {static_cast<FXButton*>(inputButton), static_cast<FXButton*>(newButton)}) {
    if (!b->shown()) continue;
    wanted += b->getDefaultHeight();
    // Its height at paddings of 20.
    if (b->getPadTop() < kRoomyPad) wanted += 2 * kRoomyPad - 2 * b->getPadTop();
  }
  if (forceButton->shown()) wanted += forceButton->getDefaultHeight();
  return std::max(0, wanted - buttonColumn->getHeight());
}

bool qv_window::gradeButtonsFit() {
  int sum = 0;
  for (FXButton* b : gradeButtons) sum += b->getDefaultHeight();
  return sum <= buttonColumn->getHeight() - stopButton->getHeight();
}

void qv_window::distributeGradeButtonHeights() {
  const int available = std::max(0, buttonColumn->getHeight() - stopButton->getHeight());
  int sum = 0;
  for (int g = 0; g < kGradeCount; ++g) sum += application->gradePadding(g);
  int used = 0;
  for (int g = kGradeCount - 1; g >= 1; --g) {
    int height;
    if (sum > 0) {
      const float share = static_cast<float>(available) / static_cast<float>(sum);
      height = static_cast<int>(std::floor(share * application->gradePadding(g) + 0.5f));
    } else {
      // No paddings to weigh the buttons by: equal shares.
      height = available / kGradeCount;
    }
    height = std::max(height, 0);
    gradeButtons[g]->setLayoutHints(gradeButtons[g]->getLayoutHints() | LAYOUT_FIX_HEIGHT);
    gradeButtons[g]->setHeight(height);
    used += height;
  }
  // The Null button takes what the rounding left.
  gradeButtons[0]->setLayoutHints(gradeButtons[0]->getLayoutHints() | LAYOUT_FIX_HEIGHT);
  gradeButtons[0]->setHeight(std::max(available - used, 0));
}

int qv_window::questionRowNeed() {
  int need = questionEditor->fitHeight(true);
  if (questionImageView->shown()) need = std::max(need, questionImageView->imageHeight);
  if (questionCategoryView->shown()) need = std::max(need, questionCategoryView->imageHeight);
  return need;
}

int qv_window::answerRowNeed() {
  int need = answerEditor->fitHeight(true);
  if (answerImageView->shown()) need = std::max(need, answerImageView->imageHeight);
  if (answerCategoryView->shown()) need = std::max(need, answerCategoryView->imageHeight);
  return need;
}

void qv_window::setButtonColors(FXButton* button, FXColor color) {
  button->setBackColor(color);
  button->setHiliteColor(makeHiliteColor(color));
  button->setShadowColor(makeShadowColor(color));
}
