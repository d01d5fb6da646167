// The search results window of find mode: every item that the main window's
// search found, as "[category path] question" rows sorted by one of six keys.
// The current row's item is on the main window's screen (window mode 10),
// where it is read and corrected in place; the window deletes the selected
// items, moves them back to the queue, changes their category, sets their
// pictures or sounds and exports them. Its edits change items in memory; the
// database is marked changed when the window is built and when it goes.
//
// The window is modeless. The main window builds it, fills it and shows it
// with execute, which returns at once: the application's own event loop
// serves it. Closing it returns the main window to find mode (or leaves an
// item in edit mode after "Show it") and posts the main window's chore that
// deletes it.
#pragma once

#include <fx.h>

#include <string>
#include <vector>

#include "engine/store.h"

class itemList;

// Gives an item text the named media block: its first block from open
// ("<img>" or "<snd>") through the first close after it goes, and
// open + name + close is appended unless name is empty. False, the text
// unchanged, when the result would be longer than an item text may be.
bool set_media_block(std::string& text, const char* open, const char* close, const std::string& name);

// The sort direction, shared by every results window of the run: read from
// the settings when a window is built, stored when it changes.
extern bool search_results_ascending;

class search_results : public FXDialogBox {
  FXDECLARE(search_results)
 protected:
  search_results() {}

 public:
  enum {
    ID_SHOW_IT = FXDialogBox::ID_ACCEPT,  // 61
    ID_LIST = FXDialogBox::ID_LAST + 1,   // 63
    ID_SORT_BY,                           // 64
    ID_EDIT,                              // 65
    ID_DELETE,                            // 66
    ID_DELETE_CURRENT,                    // 67, the main window's Delete in mode 10
    ID_MOVE_TO_QUEUE,                     // 68
    ID_MOVE_CURRENT_TO_QUEUE,             // 69, the main window's Move to queue in mode 10
    ID_EXPORT_TAGGED,                     // 70
    ID_EXPORT_QA,                         // 71
    ID_EXPORT_TSV,                        // 72
    ID_EXPORT_CSV,                        // 73
    ID_REFRESH_LABEL,                     // 74, the main window's Switch Question-Answer
    ID_CHANGE_CATEGORY,                   // 75
    ID_FOCUS_MAIN_WINDOW,                 // 76
    ID_SORT_DIRECTION,                    // 77
    ID_SET_IMAGES,                        // 78
    ID_SET_SOUNDS,                        // 79
    ID_LAST
  };

  // owner: the main window; filter: the categories searched (the main
  // window's findFilter; null for all). The filter is copied, by category
  // ids, so that it may change or go while the window is open.
  search_results(FXWindow* owner, const category_filter* filter);
  ~search_results() override;
  void create() override;
  void hide() override;
  // Creates and shows the window (where it was last, else with the
  // placement) and returns.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

  // ===== Services of the main window =====
  // Clears the list, then appends the given first matches and every further
  // match of the find engine after them, by the search scope and the
  // window's filter, then counts and sorts.
  void fill(element* firstElement, queue_item* firstQueueItem);
  // Removes every row; the main window shows no item afterwards.
  void clear();
  void appendItem(element* e);
  void appendQueueItem(queue_item* item);
  // "Matched Elements (%d)" and a sort by the chosen key (the first row
  // becomes current and is shown).
  void updateCountAndSort();

  // What Set images (Set sounds with sounds) does with the two names the
  // dialog gives: each selected row's item gets them as its question's and
  // its answer's first picture (sound) block, an empty name removing it.
  void applyMediaNames(bool sounds, const FXString& question, const FXString& answer);

  itemList* list() const { return resultList; }
  FXListBox* sortKeyList() const { return sortBy; }
  FXListBox* directionList() const { return direction; }
  FXButton* showItButton() const { return showIt; }
  FXButton* cancelButton() const { return cancel; }
  // The row's item: exactly one of the two is set.
  element* rowElement(int row) const;
  queue_item* rowQueueItem(int row) const;

  // ===== Message handlers =====
  long onCmdClose(FXObject*, FXSelector, void*);
  long onCmdShowIt(FXObject*, FXSelector, void*);
  long onListSelected(FXObject*, FXSelector, void*);
  long onListRightBtnRelease(FXObject*, FXSelector, void*);
  long onUpdShowIt(FXObject*, FXSelector, void*);
  long onCmdSortBy(FXObject*, FXSelector, void*);
  long onCmdDelete(FXObject*, FXSelector, void*);
  long onCmdDeleteCurrent(FXObject*, FXSelector, void*);
  long onCmdMoveToQueue(FXObject*, FXSelector, void*);
  long onCmdMoveCurrentToQueue(FXObject*, FXSelector, void*);
  long onCmdExport(FXObject*, FXSelector, void*);
  long onCmdRefreshLabel(FXObject*, FXSelector, void*);
  long onCmdChangeCategory(FXObject*, FXSelector, void*);
  long onCmdFocusMainWindow(FXObject*, FXSelector, void*);
  long onCmdSortDirection(FXObject*, FXSelector, void*);
  long onCmdSetImages(FXObject*, FXSelector, void*);
  long onCmdSetSounds(FXObject*, FXSelector, void*);

 private:
  itemList* resultList = nullptr;
  FXListBox* sortBy = nullptr;
  FXListBox* direction = nullptr;
  FXButton* showIt = nullptr;
  FXButton* cancel = nullptr;
  FXIcon* windowIcon = nullptr;
  FXIcon* elementIcon = nullptr;
  FXIcon* queueIcon = nullptr;
  // The ids of the searched categories; empty: all.
  std::vector<int> filterIds;
  bool allCategories = true;
  bool closing = false;

  void buildControls();
  void installKeys();
  void appendRow(void* item, bool queued, const char* question, int ctgr);
  bool isQueueRow(int row) const;
  void setRowItem(int row, element* e, queue_item* item);
  void setCount();
  void sortRows(bool keepCurrent);
  // Puts the current row's item on the main window (window mode 10).
  void showCurrentRow();
  // Returns the main window to find mode and closes; deletes on the next idle.
  void closeToFindMode();
  void closeWindow();
  void showRowAfterRemoval(int row);
  // After deleting rows: the main window shows no item, and the window
  // closes to find mode when no row is left (true then).
  bool closedAfterDeleting();
  void deleteRowItem(int row);

  search_results(const search_results&);
  search_results& operator=(const search_results&);
};
