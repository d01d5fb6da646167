// The online manager: the modeless window over the shared online knowledge
// base. Its tree holds online categories and the items users published into
// them, fetched from the server on demand (an expansion loads a category and
// queues its subcategories for idle loading); a click shows an item in the
// main window's fields, fetching its answer when it is needed. Items can be
// hidden by their average evaluation and the tree sorted three ways. The
// context menu rates items, proposes changes, creates online subcategories
// and downloads nodes into the local queue; the tree is a drag source for
// the knowledge manager, which publishes into it as well.
//
// Tree node data: minus the online category id for a category node, the
// online item id for an item node (never 0). The cache of online items lives
// exactly as long as the window.
#pragma once

#include <fx.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Every online item the window has seen (malloc'd, owned by online_items).
struct online_item {
  char* question;     // item markup as listed, <exec> blocks removed
  char* answer;       // the same, or null until fetched
  uint32_t category;  // the online category it was listed under
  int32_t parent;     // the item it proposes changes to; otherwise minus the category id
};

// Keyed by online item id; every id of online_items has an evaluation.
extern std::map<int32_t, online_item*> online_items;
// The users' average evaluation; -1 = not evaluated.
extern std::map<int32_t, float> online_evaluations;
// Item nodes that the visibility filter has taken out of the tree, unchanged.
extern std::map<int32_t, FX::FXTreeItem*> hidden_online_nodes;

// A node's data as a number (see above).
FX::FXint online_node_data(const FX::FXTreeItem* node);
inline bool online_is_category_node(const FX::FXTreeItem* node) { return online_node_data(node) < 0; }
// A copy of an online text (malloc'd) without its <exec> blocks: texts of
// other users never start programs here.
char* online_text_dup(const char* text);

class qv_window;

// The main window's OK, its update and Stop while it edits a change proposal
// of an online item (mode 20): OK publishes the edited texts; Stop goes back
// to the hidden online manager (true), or does nothing with it shown (false).
void online_proposal_update_ok(qv_window* window, FX::FXObject* sender);
void online_proposal_ok(qv_window* window);
bool online_proposal_stop(qv_window* window);

class online_manager : public FX::FXDialogBox {
  FXDECLARE(online_manager)
 protected:
  online_manager() {}

 public:
  enum {
    ID_ONLINE_TREE = FX::FXDialogBox::ID_LAST,  // 62
    ID_ONLINE_FOCUS_MAIN = 64,
    ID_ONLINE_SORT = 71,
    ID_CHORE_FETCH_ANSWER = 73,
    ID_CHORE_PREFETCH_PREVIOUS = 74,
    ID_CHORE_PREFETCH_NEXT = 75,
    ID_CHORE_LOAD_CHILDREN = 76,
    ID_ONLINE_EVALUATE = 79,
    ID_ONLINE_DOWNLOAD = 80,
    ID_ONLINE_NEW_SUBCATEGORY = 81,
    ID_ONLINE_PROPOSE = 82,
    ID_ONLINE_VISIBILITY = 83,
    ID_LAST
  };
  // Visible-items entries and sort orders, in list order.
  static constexpr int kVisibilityEntries = 7;
  static const float kVisibilityThresholds[kVisibilityEntries];
  enum sort_order { kSortByName = 0, kSortById = 1, kSortByEvaluation = 2 };

  explicit online_manager(FX::FXWindow* owner);
  ~online_manager() override;
  void create() override;
  void hide() override;
  // Shows the window and returns 0 at once (the application's own event
  // loop serves it); 1 after the failure box when the top level could not
  // be listed, and the caller deletes the window.
  FX::FXuint execute(FX::FXuint placement = FX::PLACEMENT_CURSOR) override;

  // Depth 1: load the category now and queue its subcategories for idle
  // loading; 0: this category only; negative: the whole subtree now. Null is
  // the top level. 0, or a negative failure of the listing.
  int loadChildren(FX::FXTreeItem* node, int depth);
  // After a publication from the knowledge manager.
  void addItemNode(const char* question, const char* answer, int32_t id, int32_t category_id);
  void addCategoryNode(int32_t parent_id, const char* name, int32_t id);
  void sortCategoryChildren(int32_t category_id);

  // The change proposal edited in the main window (mode 20).
  bool isItemUnchanged(const FX::FXString& question, const FX::FXString& answer) const;
  void publishItem(const char* question, const char* answer);
  // Downloads a node into local category idx (items into the queue); the
  // number of items already queued.
  int downloadNode(FX::FXTreeItem* node, int idx);
  // The selected nodes without those that have a selected ancestor, in
  // tree order.
  std::vector<FX::FXTreeItem*> topSelectedNodes() const;
  // The node in the tree whose data is the given value, or null.
  FX::FXTreeItem* nodeByData(FX::FXint data) const;
  // Fetches the answer of a known item that has none (command 10); true
  // when it has one now.
  bool fetchAnswer(int32_t id);
  // Fetches the answers of an online category's items at once (command 9)
  // and keeps those of known items without one.
  void fetchCategoryAnswers(uint32_t category_id);

  // The tree's sort functions.
  static FX::FXint ascendingByName(const FX::FXTreeItem* a, const FX::FXTreeItem* b);
  static FX::FXint ascendingById(const FX::FXTreeItem* a, const FX::FXTreeItem* b);
  static FX::FXint ascendingByEvaluation(const FX::FXTreeItem* a, const FX::FXTreeItem* b);

  long onCmdClose(FX::FXObject*, FX::FXSelector, void*);
  long onCmdFocusMainWindow(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSortOrder(FX::FXObject*, FX::FXSelector, void*);
  long onCmdVisibility(FX::FXObject*, FX::FXSelector, void*);
  long onChoreFetchAnswer(FX::FXObject*, FX::FXSelector, void*);
  long onChorePrefetchPrev(FX::FXObject*, FX::FXSelector, void*);
  long onChorePrefetchNext(FX::FXObject*, FX::FXSelector, void*);
  long onChoreLoadChildren(FX::FXObject*, FX::FXSelector, void*);
  long onClickedTree(FX::FXObject* = nullptr, FX::FXSelector = 0, void* = nullptr);
  long onTreeSelected(FX::FXObject*, FX::FXSelector, void*);
  long onTreeDeselected(FX::FXObject*, FX::FXSelector, void*);
  long onTreeExpanded(FX::FXObject*, FX::FXSelector, void*);
  long onTreeCollapsed(FX::FXObject*, FX::FXSelector, void*);
  long onTreeDndConsumed(FX::FXObject*, FX::FXSelector, void*);
  // Item operations (online_manager_items.cpp).
  long onPopupMenu(FX::FXObject*, FX::FXSelector, void*);
  long onCmdEvaluate(FX::FXObject*, FX::FXSelector, void*);
  long onCmdDownload(FX::FXObject*, FX::FXSelector, void*);
  long onCmdCreateSubcategory(FX::FXObject*, FX::FXSelector, void*);
  long onCmdProposeChange(FX::FXObject*, FX::FXSelector, void*);
  long onTreeBeginDrag(FX::FXObject*, FX::FXSelector, void*);
  long onTreeDragged(FX::FXObject*, FX::FXSelector, void*);
  long onTreeEndDrag(FX::FXObject*, FX::FXSelector, void*);
  long onDndRequest(FX::FXObject*, FX::FXSelector, void*);

  // ---- state (the knowledge manager and the tests read it) ----
  std::set<FX::FXTreeItem*> selectedNodes;   // equal to the tree's selection
  std::set<FX::FXTreeItem*> expandedNodes;   // expanded category nodes
  std::set<uint32_t> loadedCategories;       // online category ids listed (0 = top level)
  int loadResult = 0;                        // of loading the top level
  FX::FXint ownGrade = -1;
  FX::FXDataTarget gradeTarget;
  float visibilityThreshold = -0.00001f;
  FX::FXListBox* visibilityList = nullptr;
  FX::FXListBox* sortList = nullptr;
  FX::FXTreeList* tree = nullptr;
  FX::FXButton* closeButton = nullptr;
  FX::FXIcon* windowIcon = nullptr;
  FX::FXIcon* downloadIcon = nullptr;
  FX::FXIcon* evaluateIcon = nullptr;
  FX::FXIcon* newSubcategoryIcon = nullptr;
  FX::FXIcon* proposeIcon = nullptr;
  FX::FXIcon* categoryIcon = nullptr;
  FX::FXIcon* itemIcon = nullptr;
  // The context menu while it is up (tests look into it), else null.
  FX::FXMenuPane* popupMenu = nullptr;

 private:
  // Nodes that are in the tree, by their data; hidden nodes are not here.
  std::unordered_map<FX::FXint, FX::FXTreeItem*> attachedNodes;
  // Category nodes waiting for idle loading (chore 76).
  std::deque<FX::FXTreeItem*> idleQueue;
  FX::FXTreeListSortFunc sortFunction() const;
  FX::FXTreeItem* appendNode(FX::FXTreeItem* parent, const FX::FXString& label, FX::FXint data,
                             bool category);
  FX::FXTreeItem* detachedItemNode(const char* question, FX::FXint id);
  void attachNode(FX::FXTreeItem* parent, FX::FXTreeItem* node);
  void detachNode(FX::FXTreeItem* node);
  FX::FXTreeItem* placeForItem(int32_t parent_id, FX::FXTreeItem* fallback) const;
  FX::FXTreeItem* placeForReturningItem(int32_t id) const;
  void addListedItem(const char* record, FX::FXTreeItem* node, uint32_t category);
  void applyVisibility(float old_threshold);
  void hideItemsUpTo(float old_threshold);
  void showItemsDownTo(float old_threshold);
  void sortChildren(FX::FXTreeItem* node);
  void showBrowsingScreen();
  void showCategorySummary(FX::FXTreeItem* node);
  void prefetchAnswer(FX::FXTreeItem* node);
  bool networkBusy() const;
  void warnIoError(const char* english, const char* polish);
  int32_t nearestCategoryId(FX::FXTreeItem* node) const;
  int downloadItem(FX::FXTreeItem* node, int idx);
  bool dragMayDownloadToKnowledgeManager(FX::FXint root_x, FX::FXint root_y) const;
  void downloadToMainCategories();

  online_manager(const online_manager&);
  online_manager& operator=(const online_manager&);
};
