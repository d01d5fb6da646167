// The Duplicate Manager: a modal window over the whole database that lists
// the groups of items whose question and/or answer is the same or similar
// (managers/duplicate_search.h), within one category or across categories.
// The left list holds a row per group head, the right list the clicked
// head's duplicates; a clicked item is shown on the main window, and items
// can be opened for editing (which closes the manager) or deleted.
//
// The normalised records are built once, when the window is built; every
// search starts from empty results, and only deletions made here remove
// records.
#pragma once

#include <fx.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "managers/duplicate_search.h"

class itemList;

extern const char kDuplicateManagerSection[];  // "Duplicate Manager"

class duplicate_manager : public FXDialogBox {
  FXDECLARE(duplicate_manager)
 protected:
  duplicate_manager() {}

 public:
  enum {
    ID_GROUPS = FXDialogBox::ID_LAST,  // 62
    ID_DUPLICATES,                     // 63
    ID_MODE,                           // 64
    ID_CATEGORY_MODE,                  // 65
    ID_EDIT_GROUP,                     // 66
    ID_DELETE_GROUPS,                  // 67
    ID_EDIT_DUPLICATE,                 // 68
    ID_DELETE_DUPLICATES,              // 69
    ID_DELETE_KEY,                     // 70
    ID_CHORE_SEARCH,                   // 71
    ID_CHORE_SHOW_GROUP,               // 72, data: the row to scroll to
    ID_LAST
  };

  // owner: the main window. Builds the records and posts the first search.
  explicit duplicate_manager(FXWindow* owner);
  ~duplicate_manager() override;
  void create() override;
  // Writes the modes and the geometry, then hides.
  void hide() override;
  // Shows the window (where it was last, else with the placement) and runs
  // its modal loop until it closes.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

  itemList* groupList() const { return groups; }
  itemList* duplicateList() const { return duplicates; }
  FXLabel* groupLabel() const { return groupInfo; }
  FXLabel* duplicateLabel() const { return duplicateInfo; }
  FXListBox* modeList() const { return modeBox; }
  FXListBox* categoryModeList() const { return categoryBox; }
  int mode() const { return searchMode; }
  int categoryMode() const { return catMode; }

  long onChoreSearch(FXObject*, FXSelector, void*);
  long onChoreShowGroup(FXObject*, FXSelector, void*);
  long onGroupClicked(FXObject*, FXSelector, void*);
  long onDuplicateClicked(FXObject*, FXSelector, void*);
  long onGroupRightBtnRelease(FXObject*, FXSelector, void*);
  long onDuplicateRightBtnRelease(FXObject*, FXSelector, void*);
  long onCmdMode(FXObject*, FXSelector, void*);
  long onUpdMode(FXObject*, FXSelector, void*);
  long onCmdCategoryMode(FXObject*, FXSelector, void*);
  long onUpdCategoryMode(FXObject*, FXSelector, void*);
  long onCmdEditGroup(FXObject*, FXSelector, void*);
  long onCmdDeleteGroups(FXObject*, FXSelector, void*);
  long onCmdEditDuplicate(FXObject*, FXSelector, void*);
  long onCmdDeleteDuplicates(FXObject*, FXSelector, void*);
  long onCmdDeleteKey(FXObject*, FXSelector, void*);

 private:
  std::vector<std::unique_ptr<duplicate_record>> records;
  // The records of items still in the database, by item.
  std::unordered_map<const void*, duplicate_record*> recordOf;
  duplicate_groups found;
  itemList* groups = nullptr;
  itemList* duplicates = nullptr;
  FXLabel* groupInfo = nullptr;
  FXLabel* duplicateInfo = nullptr;
  FXListBox* modeBox = nullptr;
  FXListBox* categoryBox = nullptr;
  FXIcon* elementIcon = nullptr;
  FXIcon* queueIcon = nullptr;
  FXIcon* windowIcon = nullptr;
  int searchMode = 0;
  int catMode = 0;

  void buildControls();
  void buildRecords();
  void clearResults();
  void updateTitle();
  void appendRow(itemList* list, const duplicate_record* r);
  duplicate_record* rowRecord(const itemList* list, int row) const;
  int groupRowOf(const duplicate_record* r) const;
  void showRecord(const duplicate_record* r, FXLabel* info);
  void editRow(itemList* list);
  bool askDelete(int rows);
  // Takes the record out of the searches and deletes its item through the
  // main window.
  void deleteRecordItem(duplicate_record* r);
  void popupFor(itemList* list, FXSelector edit, FXSelector remove, const FXEvent* ev);
  void clearMainWindow();
  // A mode list's choice: a new mode searches again on the next idle.
  void chooseMode(FXListBox* box, int& current);
  void showMode(FXListBox* box, int current);

  duplicate_manager(const duplicate_manager&);
  duplicate_manager& operator=(const duplicate_manager&);
};
