// The knowledge manager: a modeless window over the whole learning database,
// one tree of every category in its place with its elements and queue items
// under it. It never shows item texts itself: the item of the current node
// is shown, and corrected in place, in the main window's two editors; a
// category node puts the main window into browsing, with the category's
// counters in the question editor.
//
// The class is split by concern:
//   knowledge_manager.cpp             window, tree model, views, sort orders,
//                                     showing the current node, closing
//   knowledge_manager_commands.cpp    context menu, edit, delete, move to the
//                                     queue, invert, copy, change category,
//                                     sticks, export
//   knowledge_manager_categories.cpp  new category, move up and down, colours,
//                                     fonts, pictures
//   knowledge_manager_dnd.cpp         drag and drop inside the window
//   knowledge_manager_online.cpp      publishing to and downloading from the
//                                     online manager
//   knowledge_manager_icons.cpp       the window's pictures
//
// Node model. A node's kind is told by its icon (open and closed icons are
// always the same) and its data: a category node holds its category's id
// (never the index, which changes when the category array is reordered), an
// item node its element or queue item record. Every item node belongs to
// exactly one of the four item sets: the element or queue set of its kind
// in the All, Regular and Queued views, or the set of the stuck view that
// added it. A node leaves every set before it leaves the tree, so no set
// ever holds a removed node, and switching views never shows a record twice.
#pragma once

#include <fx.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/store.h"

class online_manager;
struct online_drag_set;

// The node that was current when the window last closed, by kind and id, so
// that nothing remembered can point at a freed record. Searched for again
// when the window next opens.
struct km_node_key {
  enum kind_t { none = 0, categoryNode, elementNode, queueNode };
  int kind = none;
  uint32_t id = 0;
  static km_node_key ofCategory(int id);
};
extern km_node_key km_last_node;

// Node predicates of the one knowledge manager (icons of the window last
// constructed): the category id of a category node, else -1.
int tree_item_category_id(const FXTreeItem* node);
bool is_category_node(const FXTreeItem* node);
// category_index_by_id of that id; -1 for other nodes.
int tree_item_category_index(const FXTreeItem* node);

class knowledge_manager : public FXDialogBox {
  FXDECLARE(knowledge_manager)
 protected:
  knowledge_manager() {}

 public:
  enum {
    ID_KM_EDIT = FXDialogBox::ID_LAST,  // 62
    ID_KM_DELETE,                       // 63, with a question
    ID_KM_DELETE_SILENT,                // 64, Shift+Del
    ID_KM_DELETE_SHOWN,                 // 65, sent by the main window
    ID_KM_INVERT,                       // 66
    ID_KM_MOVE_UP,                      // 67, F1
    ID_KM_MOVE_DOWN,                    // 68, F2
    ID_KM_COPY_INVERTED,                // 69
    ID_KM_TREE,                         // 70
    ID_KM_BACK_COLOR,                   // 71
    ID_KM_FONT_COLOR,                   // 72
    ID_KM_NEW_CATEGORY,                 // 73
    ID_KM_NEW_SUBCATEGORY,              // 74
    ID_KM_CHANGE_CATEGORY,              // 75
    ID_KM_UNUSED_76,
    ID_KM_FOCUS_MAIN,                   // 77
    ID_KM_MOVE_TO_QUEUE,                // 78
    ID_KM_SHOWN_TO_QUEUE,               // 79, sent by the main window
    ID_KM_RELABEL_SHOWN,                // 80, sent by the main window
    ID_KM_EXPORT_TAGGED,                // 81
    ID_KM_EXPORT_QA,                    // 82
    ID_KM_EXPORT_TSV,                   // 83
    ID_KM_EXPORT_CSV,                   // 84
    ID_KM_FILTER,                       // 85
    ID_KM_SORT,                         // 86
    ID_KM_SELECT_ALL,                   // 87, Ctrl+A
    ID_KM_CHORE_SHOW_ITEM,              // 88
    ID_KM_CHORE_CATEGORY_INFO,          // 89
    ID_KM_REMOVE_STICK,                 // 90
    ID_KM_QUESTIONS_FONT,               // 91
    ID_KM_ANSWERS_FONT,                 // 92
    ID_KM_CATEGORY_IMAGES,              // 93
    ID_LAST
  };

  // Views of the "Visible items" list and orders of the "Items sorted" list.
  enum { VIEW_NONE = -1, VIEW_ALL, VIEW_REGULAR, VIEW_QUEUED, VIEW_SOFT_STUCK, VIEW_HARD_STUCK };
  enum { SORT_ALPHABETICAL, SORT_NEXT_REVIEW, SORT_ADDED };

  // owner: the main window; the element or queue item to show, or null.
  knowledge_manager(FXWindow* owner, element* e, queue_item* item);
  ~knowledge_manager() override;
  void create() override;
  void hide() override;
  // Shows the window (where it was last, else with the placement) and
  // returns: the application's own event loop serves it like every other
  // window, so the window can be deleted by the main window's chore without
  // a frame of its own still on the stack.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

  // ===== Services of the main window =====
  // The category of the current node (its nearest category node); -1 with
  // no current node.
  int currentCategoryIndex() const;
  int currentCategoryId() const;
  // The main window chose another category for the item on screen: its node
  // moves under that category's node (made on demand at top level).
  void showItemInCategory(void* record, int categoryIndex);

  // ===== Services of the online manager =====
  // A node for a new queue item under its category's node, in the views that
  // show queue items; null when the view hides them or the category has no
  // node.
  FXTreeItem* addQueuedItemNode(queue_item* item);
  // A node for a new category under its parent's node; null when the parent
  // has no node (which includes every root category).
  FXTreeItem* addCategoryNode(int categoryIndex);

  // ===== Tree model =====
  FXTreeList* treeList() const { return tree; }
  FXListBox* viewList() const { return filterList; }
  FXListBox* sortList() const { return sortBox; }
  FXButton* invertQAButton() const { return invertButton; }
  int view() const { return visibleFilter; }
  int order() const { return sortOrder; }

  // Rebuilds the whole tree; the node shown afterwards is the element, the
  // queue item, or else the remembered key (kind none: nothing).
  void fillTree(const km_node_key& show, element* e, queue_item* item);
  void setNodeIcons(FXTreeItem* node, FXIcon* icon);
  FXTreeItem* categoryNodeById(int id) const;
  FXTreeItem* categoryNodeByIndex(int index) const;
  FXTreeItem* itemNodeByRecord(const void* record) const;
  FXTreeItem* itemNodeById(uint32_t id) const;
  FXTreeItem* elementNodeOf(const element* e) const;
  FXTreeItem* queueNodeOf(const queue_item* item) const;
  FXTreeItem* nodeByKey(const km_node_key& key) const;
  km_node_key keyOf(const FXTreeItem* node) const;
  bool isElementNode(const FXTreeItem* node) const;
  bool isQueuedNode(const FXTreeItem* node) const;
  bool isItemNode(const FXTreeItem* node) const { return isElementNode(node) || isQueuedNode(node); }
  int itemCategoryIndex(const FXTreeItem* node) const;
  uint32_t itemId(const FXTreeItem* node) const;
  // Bit 1: an item node is selected; bit 2: a category node is selected.
  int selectionKinds() const;
  bool selectionIsCategoriesOnly() const;
  // A new filter of the selected category nodes' indexes ended by -1; the
  // caller frees it with delete[].
  category_filter* selectedCategoryFilter() const;
  // The selected item nodes, and every item node below a selected category,
  // each once, in selection order (a category's subtree in tree order).
  std::vector<FXTreeItem*> collectSelectedItems();
  void markAncestorsNonEmpty(FXTreeItem* node);
  void refreshEmptyIcons(FXTreeItem* node);
  void revealNeighbours(FXTreeItem* node);
  void resortExpanded();
  void resetEditorFonts();
  // Applies a view of the "Visible items" list (the list's own command).
  void applyView(int row);
  void applySortOrder(int row);
  // Selects the node (without notifications) and keeps the selection set in
  // step.
  void selectNode(FXTreeItem* node);

  // The selection and node sets, read by tests and the other concern files.
  const std::unordered_set<FXTreeItem*>& selection() const { return selectedNodes; }
  const std::unordered_set<FXTreeItem*>& elementSet() const { return elementNodes; }
  const std::unordered_set<FXTreeItem*>& queueSet() const { return queueNodes; }
  const std::unordered_set<FXTreeItem*>& softStuckSet() const { return softStuckNodes; }
  const std::unordered_set<FXTreeItem*>& hardStuckSet() const { return hardStuckNodes; }
  FXTreeItem* partner() const { return partnerNode; }
  FXIcon* nodeIcon(int which) const;  // 0 category, 1 empty category, 2 element, 3 queue item, 4 partner

  // ===== Message handlers =====
  long onCmdClose(FXObject*, FXSelector, void*);
  long onChoreShowItem(FXObject*, FXSelector, void*);
  long onChoreCategoryInfo(FXObject*, FXSelector, void*);
  long onCmdVisibleItems(FXObject*, FXSelector, void*);
  long onCmdSortOrder(FXObject*, FXSelector, void*);
  long onUpdSortOrder(FXObject*, FXSelector, void*);
  long onTreeClicked(FXObject*, FXSelector, void*);
  long onTreeSelected(FXObject*, FXSelector, void*);
  long onTreeDeselected(FXObject*, FXSelector, void*);
  long onTreeExpanded(FXObject*, FXSelector, void*);
  long onTreeCollapsed(FXObject*, FXSelector, void*);
  long onTreeDoubleClicked(FXObject*, FXSelector, void*);
  long onTreeRightBtnRelease(FXObject*, FXSelector, void*);
  long onTreeIgnoredDnd(FXObject*, FXSelector, void*);
  // Drag and drop (knowledge_manager_dnd.cpp)
  long onTreeBeginDrag(FXObject*, FXSelector, void*);
  long onTreeDndMotion(FXObject*, FXSelector, void*);
  long onTreeDragged(FXObject*, FXSelector, void*);
  long onTreeEndDrag(FXObject*, FXSelector, void*);
  // Drops from the online manager (knowledge_manager_online.cpp)
  long onTreeDndDrop(FXObject*, FXSelector, void*);
  // Commands (knowledge_manager_commands.cpp)
  long onCmdEdit(FXObject*, FXSelector, void*);
  long onCmdDelete(FXObject*, FXSelector, void*);
  long onCmdDeleteCurrent(FXObject*, FXSelector, void*);
  long onCmdInvertQA(FXObject*, FXSelector, void*);
  long on_copy_to_queue_with_inverted_qa(FXObject*, FXSelector, void*);
  long onCmdChangeCategory(FXObject*, FXSelector, void*);
  long onCmdFocusMainWindow(FXObject*, FXSelector, void*);
  long onCmdMoveToQueue(FXObject*, FXSelector, void*);
  long onCmdMoveCurrentToQueue(FXObject*, FXSelector, void*);
  long onCmdRefreshLabel(FXObject*, FXSelector, void*);
  long onCmdExport(FXObject*, FXSelector, void*);
  long onCmdSelectAll(FXObject*, FXSelector, void*);
  long onCmdRemoveStick(FXObject*, FXSelector, void*);
  // Category commands (knowledge_manager_categories.cpp)
  long onCmdMoveUp(FXObject*, FXSelector, void*);
  long onCmdMoveDown(FXObject*, FXSelector, void*);
  long onCmdCategoryBackColor(FXObject*, FXSelector, void*);
  long onCmdCategoryFontColor(FXObject*, FXSelector, void*);
  long onCmdNewCategory(FXObject*, FXSelector, void*);
  long onCmdNewSubcategory(FXObject*, FXSelector, void*);
  long onCmdQuestionsFont(FXObject*, FXSelector, void*);
  long onCmdAnswersFont(FXObject*, FXSelector, void*);
  long onCmdCategoryImages(FXObject*, FXSelector, void*);

  // ===== Drag and drop steps (knowledge_manager_dnd.cpp), public for tests =====
  // The drop of the selection on a category node: items and categories move
  // into it. A category is never moved into its own subtree.
  void moveSelectionInto(FXTreeItem* target);
  // The drop of one item node on another: the sticking dialog.
  void stickItems(FXTreeItem* dragged, FXTreeItem* target);
  // The drop on empty space: the selected categories become main categories.
  void makeSelectionTopLevel();
  // New category and new subcategory: a category of the typed name under the
  // parent's category (a main category without one), or the existing one of
  // that name, becomes the current node.
  void newCategory(FXTreeItem* parent);

  // ===== Exchange with the online manager (knowledge_manager_online.cpp) =====
  // Whether the screen position lies within the open online manager and, if
  // so, the online category id (negative node data) of the node under it, 0
  // when that node is no category or there is none.
  bool overOnlineManager(FXint rootX, FXint rootY, int* onlineCategoryId) const;
  // Whether the window at the screen position is the tree or the frame
  // around it: online categories dropped there become main categories.
  bool isTreeOrContentAt(FXint rootX, FXint rootY) const;
  // The drop of the selection on an online category (negative node data):
  // one empty category makes an online subcategory, anything else is
  // published after the content-licence terms.
  void publishToOnlineCategory(int onlineCategoryData);
  // Uploads the selected items into the online category, rebuilding the
  // structure below a selected category there.
  void publishItems(int onlineCategoryId);
  void createOnlineCategory(int onlineParentId, const char* name);
  // The highest selected category above the node, or null; path keeps the
  // categories between it and the node, the lowest first.
  FXTreeItem* topSelectedAncestor(FXTreeItem* node, std::vector<FXTreeItem*>& path) const;
  // Downloads an online node (of the online manager's tree) into the queue
  // below the target node (null: main categories), recreating its online
  // categories; fetchAll fetches the answers of a category at once, else
  // one by one. The number of items that were queued already.
  int downloadOnlineNode(FXTreeList* localTree, FXTreeList* onlineTree, FXTreeItem* target, FXTreeItem* node,
                         bool fetchAll);
  // The download of a set of online nodes dropped on the target node, and
  // the box that reports what reached the queue.
  void downloadDropped(FXTreeItem* target, const online_drag_set& dropped);

  // ===== Shared steps of the concern files =====
  // A draggable node for the category under the parent node (top level
  // without one), kept in the id index.
  FXTreeItem* appendCategoryNode(FXTreeItem* parent, int index, FXIcon* icon);
  // Leaves every set, then removes the node (and its subtree) from the tree.
  void removeNode(FXTreeItem* node);
  // Item nodes turning into queue item nodes keep the set of their kind.
  void nodeBecameQueued(FXTreeItem* node, queue_item* item);
  void forgetPartner();
  // Store the edits of the item on screen (editors stay editable) and forget
  // it; nothing on screen: nothing.
  void storeAndForgetShownItem();
  // The main window's display cleared after a delete.
  void clearMainDisplay(bool resetFonts);
  // Removes an item node and keeps the empty-category icons in step.
  void removeItemNodeWithIcons(FXTreeItem* node);
  // Moves a node under a new parent as its last child, with icon upkeep of
  // the old parent and the new one.
  void moveNodeUnder(FXTreeItem* node, FXTreeItem* newParent);
  // Moves category nodes under the destination and re-parents their
  // categories, merging each into a same-named sibling there; after a merge
  // the tree is rebuilt showing the destination. True when one merged.
  bool reparentCategories(const std::vector<FXTreeItem*>& nodes, FXTreeItem* destination);
  // Sets the category of an item node's record.
  void setItemCategory(FXTreeItem* node, int index);
  // After a command made queue items: nothing on screen, the current node
  // shown, the main window's counters and title refreshed, the data changed.
  void finishQueueChange();
  // Posts the main window's status-counter and title chores.
  void postCountersAndTitle();
  void showCurrentNode() { onTreeClicked(nullptr, 0, nullptr); }
  // Rebuilds the soft- or hard-stuck view when it is the one shown.
  void rebuildStuckView(bool hard);
  // A node for a new queue item under the category node, in the views that
  // show queue items (it joins the queue set); null in the others.
  FXTreeItem* queueNodeUnder(FXTreeItem* categoryNode, queue_item* item);
  // The context menu's pictures: 0 move up, 1 move down, 2 edit, 3 delete,
  // 4 colours, 5 new category, 6 change category, 7 copy inverted, 8 move
  // to the queue, 9 remove stick, 10 fonts, 11 category settings, 12
  // pictures, 13 export.
  FXIcon* menuIcon(int which) const;

 private:
  // Widgets
  FXButton* closeButton = nullptr;
  FXButton* invertButton = nullptr;
  FXHorizontalFrame* treeFrame = nullptr;
  FXVerticalFrame* contentFrame = nullptr;
  FXTreeList* tree = nullptr;
  FXListBox* filterList = nullptr;
  FXListBox* sortBox = nullptr;

  // Icons, owned
  FXIcon* windowIcon = nullptr;
  FXIcon* moveUpIcon = nullptr;
  FXIcon* moveDownIcon = nullptr;
  FXIcon* editIcon = nullptr;
  FXIcon* deleteIcon = nullptr;
  FXIcon* colorIcon = nullptr;
  FXIcon* newCategoryIcon = nullptr;
  FXIcon* emptyCategoryIcon = nullptr;
  FXIcon* categoryIcon = nullptr;
  FXIcon* queueItemIcon = nullptr;
  FXIcon* elementIcon = nullptr;
  FXIcon* changeCategoryIcon = nullptr;
  FXIcon* copyInvertedIcon = nullptr;
  FXIcon* moveToQueueIcon = nullptr;
  FXIcon* removeStickIcon = nullptr;
  FXIcon* partnerIcon = nullptr;
  FXIcon* fontIcon = nullptr;
  FXIcon* categorySettingsIcon = nullptr;
  FXIcon* picturesIcon = nullptr;
  FXIcon* exportIcon = nullptr;

  // Node sets: node pointers only, the tree owns the nodes.
  std::unordered_set<FXTreeItem*> selectedNodes;
  std::unordered_set<FXTreeItem*> expandedNodes;
  std::unordered_set<FXTreeItem*> elementNodes;
  std::unordered_set<FXTreeItem*> queueNodes;
  std::unordered_set<FXTreeItem*> softStuckNodes;
  std::unordered_set<FXTreeItem*> hardStuckNodes;
  // Category id -> node, kept with the category nodes.
  std::unordered_map<int, FXTreeItem*> categoryNodes;
  FXTreeItem* partnerNode = nullptr;
  FXIcon* partnerOwnIcon = nullptr;  // the icon the partner node had before
  // Whether the element and queue sets hold every element and queue item.
  bool elementsShown = false;
  bool queueShown = false;
  int sortOrder = SORT_ALPHABETICAL;
  int visibleFilter = VIEW_NONE;
  // What chore 88 shows: by kind and id, resolved when the chore runs.
  km_node_key pendingShow;
  // The category of chore 89, by id.
  int pendingInfoId = -1;
  // Closed (hidden, its deletion posted): a second close does nothing.
  bool closed = false;
  // Online categories whose answers one download fetched already.
  std::set<uint32_t> answerListsFetched;

  // Construction steps
  void buildWidgets();
  void buildIcons();
  void deleteIcons();
  void installHotKeys();
  // Tree model steps
  FXTreeItem* appendItemNode(FXTreeItem* parent, const char* question, FXIcon* icon, void* record);
  void addElementNodes(std::unordered_set<FXTreeItem*>& into, const std::vector<element*>& elements);
  void addQueueNodes(std::unordered_set<FXTreeItem*>& into, const std::vector<queue_item*>& items);
  void addStuckNodes(bool hard);
  void removeSet(std::unordered_set<FXTreeItem*>& nodes);
  // Adds every element (or queue item) node when its kind is not shown yet;
  // removes them all.
  void showKind(bool elements);
  void hideKind(bool elements);
  void leaveStuckView();
  FXTreeItem* categoryNodeCached(int ctgr, std::unordered_map<int, FXTreeItem*>& cache);
  // Online exchange steps
  int dropTargetCategoryId(FXTreeItem* target) const;
  int downloadOnline(online_manager* online, int targetId, FXTreeItem* node, bool fetchAll);
  int downloadOnlineCategory(online_manager* online, int targetId, FXTreeItem* node);
  int downloadOnlineItem(online_manager* online, int targetId, FXTreeItem* node, bool fetchAll);
  void postShow(const km_node_key& key);
  void clearSets();

  knowledge_manager(const knowledge_manager&) = delete;
  knowledge_manager& operator=(const knowledge_manager&) = delete;
};
