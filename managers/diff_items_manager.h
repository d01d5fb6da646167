// The Difficult Items Manager: a modal window listing the elements the user
// finds hard, those that pass up to four thresholds (many reviews, a short
// interval, a low last grade, a long time in learning), optionally only in
// chosen categories. A clicked element is previewed on the main window with
// its statistics; elements can be opened for editing (which closes the
// window), deleted, sent back to the queue or exported. Queue items are
// never listed.
#pragma once

#include <fx.h>

#include <ctime>
#include <vector>

#include "engine/store.h"

class itemList;
class buttonNoFocus;

extern const char kDifficultItemsSection[];  // "Difficult Items Manager"

// The four thresholds as the fields hold them; a field's number counts only
// while its test is enabled.
struct difficulty_thresholds {
  bool reviewsOn = true, intervalOn = true, gradeOn = false, lifetimeOn = false;
  int reviews = 16;   // rp must be above
  int interval = 16;  // ivl must be below
  int grade = 3;      // gr must be below
  int lifetime = 100; // whole days since creation must be above
};
// Whether the element passes every enabled test (so every element passes
// when none is enabled).
bool is_difficult(const element* e, const difficulty_thresholds& t, time_t now);

class diff_items_manager : public FXDialogBox {
  FXDECLARE(diff_items_manager)
 protected:
  diff_items_manager() {}

 public:
  enum {
    ID_LIST = FXDialogBox::ID_LAST,  // 62
    ID_EDIT,                         // 63
    ID_DELETE,                       // 64
    ID_SORT_BY,                      // 65
    ID_MOVE_TO_QUEUE,                // 66
    ID_EXPORT_TAGGED,                // 67
    ID_EXPORT_QA,                    // 68
    ID_EXPORT_TSV,                   // 69
    ID_EXPORT_CSV,                   // 70
    ID_CHORE_MAKE_VISIBLE,           // 71, data: the row
    ID_SORT_DIRECTION,               // 72
    ID_REVIEWS_FIELD,                // 73
    ID_INTERVAL_FIELD,               // 74
    ID_GRADE_FIELD,                  // 75
    ID_LIFETIME_FIELD,               // 76
    ID_REVIEWS_ENABLED,              // 77
    ID_INTERVAL_ENABLED,             // 78
    ID_GRADE_ENABLED,                // 79
    ID_LIFETIME_ENABLED,             // 80
    ID_CATEGORIES,                   // 81
    ID_THRESHOLDS,                   // 82
    ID_LAST
  };
  enum { SORT_DIFFICULTY, SORT_REVIEWS, SORT_INTERVAL, SORT_LIFETIME, SORT_GRADE, SORT_KEY_COUNT };
  static constexpr int kThresholdCount = 4;

  explicit diff_items_manager(FXWindow* owner);
  ~diff_items_manager() override;
  void create() override;
  // Stores the geometry and the four thresholds, then hides.
  void hide() override;
  // Shows the window (where it was last, else with the placement) and runs
  // its modal loop; returns the code it ended with.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

  // The thresholds as the fields say now (text that is not a number is 0).
  difficulty_thresholds thresholds() const;
  bool isDifficult(const element* e) const;
  void refill();
  void setSortFunction(int key);
  void updateTitle();

  itemList* list() const { return itemRows; }
  FXLabel* infoLabel() const { return info; }
  FXTextField* thresholdField(int i) const { return fields[i]; }
  buttonNoFocus* enableButton(int i) const { return enables[i]; }
  FXHorizontalFrame* thresholdPanel() const { return panel; }
  FXListBox* sortKeyList() const { return sortBy; }
  FXListBox* directionList() const { return direction; }
  buttonNoFocus* categoriesButton() const { return categories; }
  buttonNoFocus* thresholdsButton() const { return thresholdsToggle; }

  long onListClicked(FXObject*, FXSelector, void*);
  long onListRightBtnRelease(FXObject*, FXSelector, void*);
  long onCmdEdit(FXObject*, FXSelector, void*);
  long onCmdDelete(FXObject*, FXSelector, void*);
  long onCmdSortBy(FXObject*, FXSelector, void*);
  long onCmdMoveToQueue(FXObject*, FXSelector, void*);
  long onCmdExport(FXObject*, FXSelector, void*);
  long onChoreMakeVisible(FXObject*, FXSelector, void*);
  long onCmdSortDirection(FXObject*, FXSelector, void*);
  long onChangedThreshold(FXObject*, FXSelector, void*);
  long onThresholdFieldPressed(FXObject*, FXSelector, void*);
  long onCmdThresholdEnabled(FXObject*, FXSelector, void*);
  long onUpdThresholdEnabled(FXObject*, FXSelector, void*);
  long onCmdCategories(FXObject*, FXSelector, void*);
  long onUpdCategories(FXObject*, FXSelector, void*);
  long onCmdThresholds(FXObject*, FXSelector, void*);
  long onUpdThresholds(FXObject*, FXSelector, void*);

 private:
  itemList* itemRows = nullptr;
  FXLabel* info = nullptr;
  FXHorizontalFrame* panel = nullptr;
  FXTextField* fields[kThresholdCount] = {};
  buttonNoFocus* enables[kThresholdCount] = {};
  FXListBox* sortBy = nullptr;
  FXListBox* direction = nullptr;
  buttonNoFocus* categories = nullptr;
  buttonNoFocus* thresholdsToggle = nullptr;
  FXIcon* windowIcon = nullptr;
  FXIcon* rowIcon = nullptr;
  int sortKey = SORT_DIFFICULTY;

  void buildList(FXComposite* frame);
  void buildThresholds(FXComposite* frame);
  void buildBottomRow();
  void sortRows(bool keepCurrent);
  void showSortHelp();
  void showEmptyOrClearLabel();
  element* rowElement(int row) const;

  diff_items_manager(const diff_items_manager&);
  diff_items_manager& operator=(const diff_items_manager&);
};
