// The category picker: a modal dialog over the category tree with counts of
// items, due elements and queued items, used wherever the user chooses one
// category or a set of them. It can also create, rename and re-parent
// categories, and remembers the last choice in the application object.
#pragma once

#include <fx.h>

#include <vector>

#include "engine/store.h"

enum : FXuint {
  CATLIST_MULTIPLE = 0x01,
  CATLIST_QUEUE_VIEW = 0x02,
  CATLIST_REVIEW_VIEW = 0x04,
  CATLIST_CREATE = 0x08,
  CATLIST_NO_FORCE_MENU = 0x10,
  CATLIST_ADD_TO_QUEUE = 0x20,
  CATLIST_AUTO_REPLACE = 0x40,
  CATLIST_DRAGGABLE = 0x80,
};

// The picker's "Random" and "Add To The Queue" check boxes send the main
// window's ID_TOGGLE_RANDOM_QUEUE and ID_INPUT_TO_QUEUE to their owner
// (window/main_window_ids.h).

// A folding list whose columns after the first keep one fixed width, the
// first taking the rest, and which sorts by a column when its head is clicked.
class myFoldingList : public FXFoldingList {
  FXDECLARE(myFoldingList)
 protected:
  myFoldingList() {}

 public:
  myFoldingList(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts);
  // Room for the fixed columns, the scroll bar and the first column's head
  // with two levels of rows, so the names never vanish behind the numbers.
  FXint getDefaultWidth() override;
  void layout() override;
  long onHeaderClicked(FXObject*, FXSelector, void*);

  int columnWidth = 0;

 private:
  myFoldingList(const myFoldingList&) = delete;
  myFoldingList& operator=(const myFoldingList&) = delete;
};

class catListDialog : public FXDialogBox {
  FXDECLARE(catListDialog)
 protected:
  catListDialog() {}

 public:
  catListDialog(FXWindow* owner, FXuint flags, const FXString& title, const char* caption = nullptr);
  ~catListDialog() override;
  void create() override;

  // No list (null) when Select All was pressed; otherwise a new array of the
  // selected categories' indexes, ascending, ended by -1 (free with delete[]).
  category_filter* getCheckedCategories();
  // Index of the current row's category (-1 without one); remembered.
  int getSelectedCategory();
  // Id of the current row's category, -1 without one.
  int currentItem() const;
  void selectCategory(int id);
  void fillList(int select);

  myFoldingList* list() const { return tree; }
  FXButton* selectButton() const { return acceptButton; }
  // The row whose data is the category id, or null.
  FXFoldingItem* findRow(int id) const;

  // The drop of a dragged row: on a row (the new parent) or, with null, on
  // the empty part of the list. False when nothing changed.
  bool dropOn(FXFoldingItem* dragged, FXFoldingItem* target);
  bool dropOutside(FXFoldingItem* dragged);

  long onCmdAccept(FXObject*, FXSelector, void*);
  long onCmdSelectAll(FXObject*, FXSelector, void*);
  long onSelectAllRightBtnRelease(FXObject*, FXSelector, void*);
  long onCmdNewCategory(FXObject*, FXSelector, void*);
  long onCmdNewSubcategory(FXObject*, FXSelector, void*);
  long onCmdRename(FXObject*, FXSelector, void*);
  long onListBeginDrag(FXObject*, FXSelector, void*);
  long onListDragged(FXObject*, FXSelector, void*);
  long onListDNDMotion(FXObject*, FXSelector, void*);
  long onListDNDDrop(FXObject*, FXSelector, void*);
  long onListEndDrag(FXObject*, FXSelector, void*);
  long onListDoubleClicked(FXObject*, FXSelector, void*);
  long onListRightBtnRelease(FXObject*, FXSelector, void*);
  long onCmdAutoReplace(FXObject*, FXSelector, void*);
  long onUpdAutoReplace(FXObject*, FXSelector, void*);
  long onCmdNormalForceMode(FXObject*, FXSelector, void*);
  long onCmdRandomForceMode(FXObject*, FXSelector, void*);

  enum {
    ID_SELECT_ALL = FXDialogBox::ID_LAST,
    ID_NEW_CATEGORY,
    ID_NEW_SUBCATEGORY,
    ID_LIST,
    ID_RENAME,
    ID_AUTO_REPLACE,
    ID_NORMAL_FORCE,
    ID_RANDOM_FORCE,
    ID_LAST
  };

  bool allChosen = false;

 private:
  bool multiple = false, queueView = false, reviewView = false, forceMenu = false, createMode = false,
       draggable = false;
  myFoldingList* tree = nullptr;
  FXButton* acceptButton = nullptr;
  FXIcon* folderIcon = nullptr;
  FXIcon* folderSheetIcon = nullptr;
  FXIcon* folderStarIcon = nullptr;
  FXIcon* renameIcon = nullptr;
  FXPopup* forcePopup = nullptr;
  FXFoldingItem* draggedRow = nullptr;

  bool anyChecked() const;
  void collectChecked(std::vector<int>& out) const;
  void makeCurrent(FXFoldingItem* row);
  void newCategory(bool subcategoryOnly);
  FXFoldingItem* rowUnderPointer(FXint x, FXint y) const;
  bool overEmptyPart(FXint rootX, FXint rootY) const;
  static bool isInSubtree(FXFoldingItem* row, FXFoldingItem* top);
  catListDialog(const catListDialog&) = delete;
  catListDialog& operator=(const catListDialog&) = delete;
};
