// The online manager's window: construction and geometry, loading the tree
// from the server (on expansion, and subcategories at idle time), browsing
// items in the main window, sorting, the visibility filter and the node
// operations the knowledge manager calls. The context menu's operations and
// the drag source are in online_manager_items.cpp.
//
// Design notes
// - Every network command pumps GUI events while it waits, so chores and
//   handlers of this window can be entered again meanwhile; each one that
//   would talk to the server first tests the main window's networkWaitDepth
//   and does nothing (or posts itself again) while a wait runs.
// - A node for a given data value exists at most once: a category or item
//   that the server lists a second time, or under two parents, keeps its
//   first node. attachedNodes finds a node by its data; hidden item nodes
//   are only in hidden_online_nodes. A hidden node never has children.
// - Parent chains come from the server and may cycle: every walk along them
//   is bounded by the number of known items.
// - Online texts are kept without their <exec> blocks: they are other
//   people's, and showing an item may start the commands it names.
#include "net/online_manager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/art_icon.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/exec_tags.h"
#include "engine/lifecycle.h"
#include "engine/item_labels.h"
#include "net/online.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

std::map<int32_t, online_item*> online_items;
std::map<int32_t, float> online_evaluations;
std::map<int32_t, FXTreeItem*> hidden_online_nodes;

FXDEFMAP(online_manager) onlineManagerMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, online_manager::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, online_manager::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_FOCUS_MAIN, online_manager::onCmdFocusMainWindow),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_SORT, online_manager::onCmdSortOrder),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY, online_manager::onCmdVisibility),
    FXMAPFUNC(SEL_CHORE, online_manager::ID_CHORE_FETCH_ANSWER, online_manager::onChoreFetchAnswer),
    FXMAPFUNC(SEL_CHORE, online_manager::ID_CHORE_PREFETCH_PREVIOUS, online_manager::onChorePrefetchPrev),
    FXMAPFUNC(SEL_CHORE, online_manager::ID_CHORE_PREFETCH_NEXT, online_manager::onChorePrefetchNext),
    FXMAPFUNC(SEL_CHORE, online_manager::ID_CHORE_LOAD_CHILDREN, online_manager::onChoreLoadChildren),
    FXMAPFUNC(SEL_CLICKED, online_manager::ID_ONLINE_TREE, online_manager::onClickedTree),
    FXMAPFUNC(SEL_SELECTED, online_manager::ID_ONLINE_TREE, online_manager::onTreeSelected),
    FXMAPFUNC(SEL_DESELECTED, online_manager::ID_ONLINE_TREE, online_manager::onTreeDeselected),
    FXMAPFUNC(SEL_EXPANDED, online_manager::ID_ONLINE_TREE, online_manager::onTreeExpanded),
    FXMAPFUNC(SEL_COLLAPSED, online_manager::ID_ONLINE_TREE, online_manager::onTreeCollapsed),
    FXMAPFUNC(SEL_DND_ENTER, online_manager::ID_ONLINE_TREE, online_manager::onTreeDndConsumed),
    FXMAPFUNC(SEL_DND_LEAVE, online_manager::ID_ONLINE_TREE, online_manager::onTreeDndConsumed),
    FXMAPFUNC(SEL_DND_DROP, online_manager::ID_ONLINE_TREE, online_manager::onTreeDndConsumed),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_EVALUATE, online_manager::onCmdEvaluate),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_DOWNLOAD, online_manager::onCmdDownload),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_NEW_SUBCATEGORY, online_manager::onCmdCreateSubcategory),
    FXMAPFUNC(SEL_COMMAND, online_manager::ID_ONLINE_PROPOSE, online_manager::onCmdProposeChange),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, online_manager::ID_ONLINE_TREE, online_manager::onPopupMenu),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, online_manager::ID_ONLINE_TREE, online_manager::onPopupMenu),
    FXMAPFUNC(SEL_BEGINDRAG, online_manager::ID_ONLINE_TREE, online_manager::onTreeBeginDrag),
    FXMAPFUNC(SEL_DRAGGED, online_manager::ID_ONLINE_TREE, online_manager::onTreeDragged),
    FXMAPFUNC(SEL_ENDDRAG, online_manager::ID_ONLINE_TREE, online_manager::onTreeEndDrag),
    // The tree forwards the drop target's request to its target, this window.
    FXMAPFUNC(SEL_DND_REQUEST, 0, online_manager::onDndRequest),
    FXMAPFUNC(SEL_DND_REQUEST, online_manager::ID_ONLINE_TREE, online_manager::onDndRequest),
};

FXIMPLEMENT(online_manager, FXDialogBox, onlineManagerMap, ARRAYNUMBER(onlineManagerMap))

const float online_manager::kVisibilityThresholds[kVisibilityEntries] = {-10.0f, -0.00001f, 0.5f, 1.0f,
                                                                         2.0f,   3.0f,      4.0f};

namespace {

const char kSection[] = "Online Manager";
constexpr FXint kDefaultHeight = 560;
constexpr float kDefaultThreshold = -0.00001f;
constexpr FXint kCloseButtonWidth = 112;
// A stored threshold names an entry when it lies this close to it.
constexpr float kThresholdTolerance = 0.01f;
// Below this threshold ("All") new items without evaluation are shown.
constexpr float kShowUnevaluatedBelow = -1.0f;
constexpr int kFocusSwitchSlot = 44;

// ---- icons ------------------------------------------------------------------
const art_colour kPalette[] = {
    {'k', FXRGB(40, 40, 40)},    {'y', FXRGB(240, 200, 80)}, {'w', FXRGB(255, 255, 255)},
    {'b', FXRGB(40, 90, 200)},   {'g', FXRGB(40, 150, 60)},  {'r', FXRGB(200, 50, 40)},
    {'o', FXRGB(150, 100, 20)},
};
const char* const kCategoryArt[16] = {
    "................", "................", ".kkkkk..........", ".kyyyyk.........", ".kyyyyykkkkkkkk.",
    ".kyyyyyyyyyyyyk.", ".kyybbbbbbbyyyk.", ".kyybwwwwwbyyyk.", ".kyybwbbbwbyyyk.", ".kyybwwwwwbyyyk.",
    ".kyybbbbbbbyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
    "................"};
const char* const kItemArt[16] = {
    "................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwbbbbwwkwk...", "..kwwwwwwwkkkk..",
    "..kwbbbbbbbwwk..", "..kwwwwwwwwwwk..", "..kwbbbbbbwwwk..", "..kwwwwwwwwwwk..", "..kwggggggggwk..",
    "..kwwwwwwwwwwk..", "..kwggggggwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................",
    "................"};
const char* const kDownloadArt[16] = {
    "................", "......gggg......", "......gggg......", "......gggg......", "......gggg......",
    "......gggg......", "...gggggggggg...", "....gggggggg....", ".....gggggg.....", "......gggg......",
    ".......gg.......", "................", "..kkkkkkkkkkkk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..",
    "................"};
const char* const kEvaluateArt[16] = {
    "................", ".......y........", "......yyy.......", "......yyy.......", ".....yyyyy......",
    "yyyyyyyyyyyyyyy.", ".yyyyyyyyyyyyy..", "..yyyyyyyyyyy...", "...yyyyyyyyy....", "...yyyyyyyyy....",
    "..yyyyy.yyyyy...", "..yyyy...yyyy...", ".yyy.......yyy..", ".yy.........yy..", "................",
    "................"};
const char* const kNewSubcategoryArt[16] = {
    "................", "................", ".kkkkk..........", ".kyyyyk.........", ".kyyyyykkkkkkkk.",
    ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyggyyyyk.", ".kyyyyyyggyyyyk.", ".kyyyggggggggyk.",
    ".kyyyggggggggyk.", ".kyyyyyyggyyyyk.", ".kyyyyyyggyyyyk.", ".kkkkkkkkkkkkkk.", "................",
    "................"};
const char* const kProposeArt[16] = {
    "................", ".kkkkkkkkk......", ".kwwwwwwwk......", ".kwbbbbbwk...rr.", ".kwwwwwwwk..rro.",
    ".kwbbbbbwk.rro..", ".kwwwwwwwkrro...", ".kwbbbbbwrro....", ".kwwwwwwrrok....", ".kwbbbbrrowk....",
    ".kwwwwwoowwk....", ".kwbbbbbbbwk....", ".kwwwwwwwwwk....", ".kkkkkkkkkkk....", "................",
    "................"};

FXIcon* art_icon(FXApp* app, const char* const art[16]) {
  // Drawn over the background colour the tree and menus are painted in.
  return make_art_icon(app, art, kPalette, sizeof kPalette / sizeof kPalette[0], app->getBackColor(),
                       IMAGE_OWNED | IMAGE_KEEP);
}

int visibility_entry(float threshold) {
  if (threshold < -0.5f) return 0;
  if (std::fabs(threshold) <= kThresholdTolerance) return 1;
  for (int i = 2; i < online_manager::kVisibilityEntries; ++i)
    if (std::fabs(threshold - online_manager::kVisibilityThresholds[i]) <= kThresholdTolerance) return i;
  return -1;
}

float average_of(FXint id) {
  auto it = online_evaluations.find(id);
  return it == online_evaluations.end() ? -1.0f : it->second;
}

// Categories before items, in all three orders; 0 when both are of one kind.
FXint kind_order(FXint a, FXint b) {
  if ((a < 0) == (b < 0)) return 0;
  return a < 0 ? -1 : 1;
}

FXint compare_ints(FXint a, FXint b) { return a < b ? -1 : (a > b ? 1 : 0); }

void free_online_cache() {
  for (auto& entry : online_items) {
    free(entry.second->question);
    free(entry.second->answer);
    free(entry.second);
  }
  online_items.clear();
  online_evaluations.clear();
}

}  // namespace

FXint online_node_data(const FXTreeItem* node) {
  return node ? static_cast<FXint>(reinterpret_cast<FXival>(node->getData())) : 0;
}

char* online_text_dup(const char* text) {
  char* copy = xstrdup(text ? text : "");
  exec_tags_strip(copy);
  return copy;
}

// ---------------------------------------------------------------------------
// Construction and lifetime

online_manager::online_manager(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Tellumo's Online Manager", "Menedżer baz nauki online Tellumo"),
                  DECOR_TITLE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_STRETCHABLE,
                  application->reg().readIntEntry(kSection, "xpos", 0),
                  application->reg().readIntEntry(kSection, "ypos", 0),
                  application->reg().readIntEntry(kSection, "width", 0),
                  application->reg().readIntEntry(kSection, "height", kDefaultHeight), 0, 0, 0, 0, 0, 0) {
  FXRegistry& reg = application->reg();
  visibilityThreshold = static_cast<float>(reg.readRealEntry(kSection, "visibilitythreshold", kDefaultThreshold));
  FXApp* app = getApp();
  windowIcon = art_icon(app, kCategoryArt);
  downloadIcon = art_icon(app, kDownloadArt);
  evaluateIcon = art_icon(app, kEvaluateArt);
  newSubcategoryIcon = art_icon(app, kNewSubcategoryArt);
  proposeIcon = art_icon(app, kProposeArt);
  categoryIcon = art_icon(app, kCategoryArt);
  itemIcon = art_icon(app, kItemArt);
  setIcon(windowIcon);
  setMiniIcon(windowIcon);

  FXVerticalFrame* content = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4);
  FXHorizontalFrame* options = new FXHorizontalFrame(content, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 2);
  const char* tip = lang_text(
      "This option lets you hide items that were not yet evaluated by other users, or had been badly evaluated.",
      "Ta opcja pozwala ukryć elementy, których inni użytkownicy jeszcze nie ocenili albo ocenili źle.");
  new FXLabel(options,
              lang_text("Visible items:\tThis option lets you hide items that were not yet evaluated by other "
                        "users, or had been evaluated as poor.\t@",
                        "Widoczne elementy:\tTa opcja pozwala ukryć elementy, których inni użytkownicy jeszcze "
                        "nie ocenili albo ocenili jako słabe.\t@"),
              nullptr, LABEL_NORMAL | LAYOUT_CENTER_Y);
  visibilityList = new FXListBox(options, this, ID_ONLINE_VISIBILITY, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  const char* const visibility[kVisibilityEntries][2] = {
      {"All", "Wszystkie"},
      {"Evaluated", "Ocenione"},
      {"Average eval. above 0.5", "Średnia ocen powyżej 0.5"},
      {"Average eval. above 1.0", "Średnia ocen powyżej 1.0"},
      {"Average eval. above 2.0", "Średnia ocen powyżej 2.0"},
      {"Average eval. above 3.0", "Średnia ocen powyżej 3.0"},
      {"Average eval. above 4.0", "Średnia ocen powyżej 4.0"},
  };
  for (const auto& entry : visibility) visibilityList->appendItem(lang_text(entry[0], entry[1]));
  visibilityList->setNumVisible(kVisibilityEntries);
  visibilityList->setTipText(tip);
  visibilityList->setHelpText(tip);
  new FXLabel(options, lang_text("Items sorted:", "Sortowanie:"), nullptr, LABEL_NORMAL | LAYOUT_CENTER_Y);
  sortList = new FXListBox(options, this, ID_ONLINE_SORT, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  sortList->appendItem(lang_text("Alphabetically", "Alfabetycznie"));
  sortList->appendItem(lang_text("By date of submission", "Według daty dodania"));
  sortList->appendItem(lang_text("By users' evaluation", "Według ocen użytkowników"));
  sortList->setNumVisible(3);

  FXVerticalFrame* sunken = new FXVerticalFrame(content, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y,
                                                0, 0, 0, 0, 0, 0, 0, 0);
  tree = new FXTreeList(sunken, this, ID_ONLINE_TREE,
                        TREELIST_EXTENDEDSELECT | TREELIST_SHOWS_LINES | TREELIST_SHOWS_BOXES |
                            TREELIST_ROOT_BOXES | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  tree->dropEnable();
  FXHorizontalFrame* bottom = new FXHorizontalFrame(content, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 2, 0);
  closeButton = new tlButton(bottom, lang_text("&Close\tClose this dialog\t@", "&Zamknij\tZamknij to okno\t@"),
                             nullptr, this, FXDialogBox::ID_CANCEL,
                             BUTTON_NORMAL | LAYOUT_RIGHT | LAYOUT_FIX_WIDTH, 0, 0, kCloseButtonWidth, 0);
  apply_help_markers(this);

  const int entry = visibility_entry(visibilityThreshold);
  if (entry >= 0) visibilityList->setCurrentItem(entry);

  const FXuint focusKey = application->keyshortcuts->slots[kFocusSwitchSlot];
  if (focusKey && getAccelTable())
    getAccelTable()->addAccel(accel_table_key(focusKey), this, FXSEL(SEL_COMMAND, ID_ONLINE_FOCUS_MAIN));

  loadResult = loadChildren(nullptr, 1);
  tree->setFocus();

  // A stored order is shown as well, so that closing stores it again.
  const FXint order = reg.readIntEntry(kSection, "sortorder", kSortByName);
  if (order == kSortById || order == kSortByEvaluation) sortList->setCurrentItem(order);
  tree->setSortFunc(sortFunction());
}

online_manager::~online_manager() {
  getApp()->removeChore(this, ID_CHORE_FETCH_ANSWER);
  getApp()->removeChore(this, ID_CHORE_PREFETCH_NEXT);
  getApp()->removeChore(this, ID_CHORE_PREFETCH_PREVIOUS);
  getApp()->removeChore(this, ID_CHORE_LOAD_CHILDREN);
  free_online_cache();
  FXRegistry& reg = application->reg();
  reg.writeRealEntry(kSection, "visibilitythreshold", visibilityThreshold);
  reg.writeIntEntry(kSection, "sortorder", sortList->getCurrentItem());
  for (auto& entry : hidden_online_nodes) delete entry.second;
  hidden_online_nodes.clear();
  delete windowIcon;
  delete downloadIcon;
  delete evaluateIcon;
  delete newSubcategoryIcon;
  delete proposeIcon;
  delete categoryIcon;
  delete itemIcon;
}

void online_manager::create() {
  categoryIcon->create();
  itemIcon->create();
  FXDialogBox::create();
  if (getWidth() <= 1) resize(getDefaultWidth(), getHeight());
  raise_to_default_size(this);
}

void online_manager::hide() {
  FXRegistry& reg = application->reg();
  if (isMaximized()) {
    reg.writeIntEntry(kSection, "maximized", 1);
    for (const char* key : {"height", "width", "xpos", "ypos"}) reg.deleteEntry(kSection, key);
  } else {
    reg.deleteEntry(kSection, "maximized");
    store_window_geometry(this, kSection);
  }
  FXDialogBox::hide();
}

FXuint online_manager::execute(FXuint placement) {
  if (loadResult == 0) {
    create();
    show_at_stored_place(this, kSection, placement);
    getApp()->refresh();
    return 0;
  }
  FXString text;
  if (loadResult == -1)
    text = lang_text("There is a problem with network connection (cannot resolve host's IP address, nameserver "
                     "problem?), Online Manager cannot be started right now.",
                     "Wystąpił problem z połączeniem sieciowym (nie można ustalić adresu IP hosta, problem z "
                     "serwerem DNS?), nie można teraz uruchomić Menedżera online.");
  else if (loadResult == -3)
    text = lang_text("There is a problem with network connection, Online Manager cannot be started right now.",
                     "Wystąpił problem z połączeniem sieciowym, nie można teraz uruchomić Menedżera online.");
  else
    text.format(lang_text("There is a problem with network connection (error no. %d), Online Manager cannot be "
                          "started right now.",
                          "Wystąpił problem z połączeniem sieciowym (błąd nr. %d), nie można teraz uruchomić "
                          "Menedżera online."),
                -loadResult);
  FXMessageBox::warning(main_window ? static_cast<FXWindow*>(main_window) : getOwner(), MBOX_OK,
                        lang_text("Problem With Network Connection", "Problem z połączeniem"), "%s", text.text());
  return 1;
}

long online_manager::onCmdClose(FXObject*, FXSelector, void*) {
  // Only what this window put on screen is put away: a local item on screen
  // now is one the user went on to review or edit in the main window, and
  // it is left alone (storing its fields here could overwrite its answer
  // with an answer field that is not shown).
  if (main_window && !current_element && !current_queue_item) main_window->goIdleWelcome();
  hide();
  getApp()->removeChore(this, ID_CHORE_FETCH_ANSWER);
  getApp()->removeChore(this, ID_CHORE_PREFETCH_NEXT);
  getApp()->removeChore(this, ID_CHORE_PREFETCH_PREVIOUS);
  getApp()->removeChore(this, ID_CHORE_LOAD_CHILDREN);
  if (main_window) getApp()->addChore(main_window, main_window_ids::ID_DELETE_ONLINE_MANAGER);
  return 1;
}

long online_manager::onCmdFocusMainWindow(FXObject*, FXSelector, void*) {
  if (getOwner()) getOwner()->setFocus();
  return 1;
}

bool online_manager::networkBusy() const { return main_window && main_window->networkWaitDepth != 0; }

// ---------------------------------------------------------------------------
// Nodes

FXTreeItem* online_manager::nodeByData(FXint data) const {
  auto it = attachedNodes.find(data);
  return it == attachedNodes.end() ? nullptr : it->second;
}

FXTreeItem* online_manager::appendNode(FXTreeItem* parent, const FXString& label, FXint data, bool category) {
  FXIcon* icon = category ? categoryIcon : itemIcon;
  FXTreeItem* node = new FXTreeItem(label, icon, icon, reinterpret_cast<void*>(static_cast<FXival>(data)));
  node->setDraggable(TRUE);
  // An unloaded category shows its box, so that it can be opened.
  if (category) node->setHasItems(TRUE);
  attachNode(parent, node);
  return node;
}

FXTreeItem* online_manager::detachedItemNode(const char* question, FXint id) {
  FXTreeItem* node = new FXTreeItem(strip_markup_one_line(question).c_str(), itemIcon, itemIcon,
                                    reinterpret_cast<void*>(static_cast<FXival>(id)));
  node->setDraggable(TRUE);
  return node;
}

void online_manager::attachNode(FXTreeItem* parent, FXTreeItem* node) {
  tree->appendItem(parent, node);
  attachedNodes[online_node_data(node)] = node;
  if (node->isSelected()) selectedNodes.insert(node);
}

void online_manager::detachNode(FXTreeItem* node) {
  tree->extractItem(node);
  attachedNodes.erase(online_node_data(node));
  selectedNodes.erase(node);
}

// Where a listed item goes: under its parent item's node, or the nearest
// ancestor along the parent fields that has one; the fallback when the chain
// leaves the known items (or runs in a circle).
FXTreeItem* online_manager::placeForItem(int32_t parent_id, FXTreeItem* fallback) const {
  if (parent_id == 0) return fallback;
  int32_t p = parent_id;
  for (size_t steps = 0; steps <= online_items.size(); ++steps) {
    if (FXTreeItem* node = nodeByData(p)) return node;
    if (p < 0) return fallback;  // a category without a node
    auto it = online_items.find(p);
    if (it == online_items.end()) return fallback;
    p = it->second->parent;
  }
  return fallback;
}

// Where a hidden item that becomes visible goes back to: along the parent
// fields past hidden items; its own category's node when the chain ends
// nowhere.
FXTreeItem* online_manager::placeForReturningItem(int32_t id) const {
  auto own = online_items.find(id);
  if (own == online_items.end()) return nullptr;
  FXTreeItem* category = nodeByData(-static_cast<FXint>(own->second->category));
  int32_t p = own->second->parent;
  for (size_t steps = 0; steps <= online_items.size(); ++steps) {
    if (FXTreeItem* node = nodeByData(p)) return node;
    if (p <= 0) break;
    auto it = online_items.find(p);
    if (it == online_items.end()) break;
    p = it->second->parent;
  }
  return category;
}

void online_manager::addListedItem(const char* record, FXTreeItem* node, uint32_t category) {
  const uint32_t raw_id = online_record_id(record);
  const uint32_t raw_parent = online_question_parent(record);
  // Ids that do not fit the node data's sign convention cannot be shown.
  if (raw_id == 0 || raw_id > static_cast<uint32_t>(INT32_MAX) || raw_parent > static_cast<uint32_t>(INT32_MAX))
    return;
  const int32_t id = static_cast<int32_t>(raw_id);
  const float average = online_question_evaluation(record);
  if (!online_items.count(id)) {
    online_item* item = static_cast<online_item*>(xmalloc(sizeof(online_item)));
    item->question = online_text_dup(online_question_text(record));
    item->answer = nullptr;
    item->category = category;
    item->parent = raw_parent ? static_cast<int32_t>(raw_parent) : -static_cast<int32_t>(category);
    online_items[id] = item;
    online_evaluations[id] = std::isnan(average) ? -1.0f : average;
  }
  // Listed twice (again, or under another category): one node is enough.
  if (nodeByData(id) || hidden_online_nodes.count(id)) return;
  const char* question = online_items[id]->question;
  if (online_evaluations[id] > visibilityThreshold) {
    FXTreeItem* place = placeForItem(static_cast<int32_t>(raw_parent), node);
    appendNode(place, strip_markup_one_line(question).c_str(), id, false);
  } else {
    hidden_online_nodes[id] = detachedItemNode(question, id);
  }
}

int online_manager::loadChildren(FXTreeItem* node, int depth) {
  const FXint data = online_node_data(node);
  const uint32_t c = node ? static_cast<uint32_t>(-data) : 0u;
  if (!loadedCategories.count(c)) {
    online_category_line** lines = nullptr;
    const int count = qv_net_list_categories(&lines, c);
    if (count < 0) return count;
    std::deque<FXTreeItem*> queue;
    for (int i = 0; i < count; ++i) {
      const uint32_t id = online_record_id(lines[i]);
      // A category listed twice, or under its own descendant, keeps its
      // first node: the tree stays finite whatever the server says.
      if (id == 0 || id > static_cast<uint32_t>(INT32_MAX) || nodeByData(-static_cast<FXint>(id))) continue;
      FXTreeItem* child = appendNode(node, online_category_name(lines[i]), -static_cast<FXint>(id), true);
      if (depth == 1) queue.push_back(child);
    }
    online_list_free(lines);
    if (!queue.empty()) {
      idleQueue.swap(queue);
      getApp()->addChore(this, ID_CHORE_LOAD_CHILDREN);
    }
    if (c != 0) {
      online_question_record** records = nullptr;
      const int n = qv_net_list_questions(&records);
      for (int i = 0; i < n; ++i) addListedItem(records[i], node, c);
      if (records) online_list_free(records);
    }
    if (node && !node->getFirst()) node->setHasItems(FALSE);
    if (depth < 0) {
      for (FXTreeItem* child = node ? node->getFirst() : tree->getFirstItem(); child; child = child->getNext())
        if (online_is_category_node(child)) loadChildren(child, depth - 1);
    }
    loadedCategories.insert(c);
    return 0;
  }
  if (depth == 0) return 0;
  const bool queued = depth >= 1 && !getApp()->hasChore(this, ID_CHORE_LOAD_CHILDREN);
  std::deque<FXTreeItem*> queue;
  for (FXTreeItem* child = node ? node->getFirst() : tree->getFirstItem(); child; child = child->getNext()) {
    if (!online_is_category_node(child)) continue;
    if (queued)
      queue.push_back(child);
    else
      loadChildren(child, depth - 1);
  }
  if (!queue.empty()) {
    idleQueue.swap(queue);
    getApp()->addChore(this, ID_CHORE_LOAD_CHILDREN);
  }
  return 0;
}

long online_manager::onChoreLoadChildren(FXObject*, FXSelector, void*) {
  if (!networkBusy()) {
    if (idleQueue.empty()) return 1;
    FXTreeItem* node = idleQueue.front();
    idleQueue.pop_front();
    const int rc = loadChildren(node, 0);
    // Without a connection every further category would wait for its own
    // connect timeout: they load when the user opens them.
    if (rc == -1 || rc == -3) idleQueue.clear();
    if (idleQueue.empty()) return 1;
  }
  getApp()->addChore(this, ID_CHORE_LOAD_CHILDREN);
  return 1;
}

void online_manager::addItemNode(const char* question, const char* answer, int32_t id, int32_t category_id) {
  FXTreeItem* category = nodeByData(-category_id);
  if (!category || id <= 0 || nodeByData(id) || hidden_online_nodes.count(id)) return;
  online_item* item = static_cast<online_item*>(xmalloc(sizeof(online_item)));
  item->question = online_text_dup(question);
  item->answer = online_text_dup(answer);
  item->category = static_cast<uint32_t>(category_id);
  item->parent = -category_id;
  online_items[id] = item;
  online_evaluations[id] = -1.0f;
  // A new item has no evaluation: only "All" shows it.
  if (visibilityThreshold < kShowUnevaluatedBelow)
    appendNode(category, strip_markup_one_line(item->question).c_str(), id, false);
  else
    hidden_online_nodes[id] = detachedItemNode(item->question, id);
}

void online_manager::addCategoryNode(int32_t parent_id, const char* name, int32_t id) {
  FXTreeItem* parent = nodeByData(-parent_id);
  if (!parent || id <= 0 || nodeByData(-id)) return;
  for (FXTreeItem* child = parent->getFirst(); child; child = child->getNext())
    if (online_is_category_node(child) && strcmp(child->getText().text(), name) == 0) return;
  FXTreeItem* node = appendNode(parent, name, -id, true);
  node->setHasItems(FALSE);  // new and empty: never fetched
  sortChildren(parent);
  loadedCategories.insert(static_cast<uint32_t>(id));
}

void online_manager::sortCategoryChildren(int32_t category_id) {
  if (FXTreeItem* node = nodeByData(-category_id)) sortChildren(node);
}

// ---------------------------------------------------------------------------
// Selection and expansion

long online_manager::onTreeSelected(FXObject*, FXSelector, void* ptr) {
  if (ptr) selectedNodes.insert(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long online_manager::onTreeDeselected(FXObject*, FXSelector, void* ptr) {
  if (ptr) selectedNodes.erase(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long online_manager::onTreeExpanded(FXObject*, FXSelector, void* ptr) {
  FXTreeItem* node = static_cast<FXTreeItem*>(ptr);
  if (!node || networkBusy() || !online_is_category_node(node)) return 1;
  loadChildren(node, 1);
  sortChildren(node);
  expandedNodes.insert(node);
  return 1;
}

long online_manager::onTreeCollapsed(FXObject*, FXSelector, void* ptr) {
  expandedNodes.erase(static_cast<FXTreeItem*>(ptr));
  return 1;
}

long online_manager::onTreeDndConsumed(FXObject*, FXSelector, void*) { return 1; }

// ---------------------------------------------------------------------------
// Browsing

void online_manager::showBrowsingScreen() {
  qv_window* w = main_window;
  // A local item the user was working on is put away first, and the window
  // leaves its review or edit mode: the fields are about to show online
  // texts.
  if (window_mode != kModeIdle && window_mode != kModeOnlineEdit) {
    if (w->questionEditor->isEditable()) {
      if (current_element) w->storeEditsToItem(current_element, true);
      else if (current_queue_item) w->storeEditsToQueueItem(current_queue_item, true);
    }
    w->goIdleWelcome();
  }
  current_queue_item = nullptr;
  current_element = nullptr;
  w->hideEditToolbar();
  w->hideCategoryLabel();
  w->questionEditor->setEditable(false);
  w->answerEditor->setEditable(false);
  w->questionImageView->hide();
  w->answerImageView->hide();
  w->questionCategoryView->hide();
  w->answerCategoryView->hide();
  w->questionImage = w->answerImage = w->questionSound = w->answerSound = FXString::null;
  w->applyCategoryColors(-1);
  w->setStatusText(lang_text("Network Manager browsing mode.", "Tryb przeglądania w menedżerze online."));
}

void online_manager::showCategorySummary(FXTreeItem* node) {
  qv_window* w = main_window;
  w->questionEditor->setFont(getApp()->getNormalFont());
  w->answerEditor->setFont(getApp()->getNormalFont());
  w->answerEditor->setPlainText(FXString::null);
  int items = 0, categories = 0;
  // Depth-first over the subtree below node.
  for (FXTreeItem* n = node->getFirst(); n;) {
    if (online_is_category_node(n)) ++categories;
    else ++items;
    if (n->getFirst()) {
      n = n->getFirst();
      continue;
    }
    while (n && n != node && !n->getNext()) n = n->getParent();
    n = (n && n != node) ? n->getNext() : nullptr;
  }
  FXString text;
  text.format(lang_text("Online Learning Databases.\nCategory: %s\nItems: %d\nSubcategories: %d",
                        "Bazy nauki online.\nKategoria: %s\nJednostek: %d\nPodkategorii: %d"),
              node->getText().text(), items, categories);
  w->questionEditor->setPlainText(text);
}

long online_manager::onClickedTree(FXObject*, FXSelector, void*) {
  FXTreeItem* node = tree->getCurrentItem();
  if (!node || networkBusy() || !main_window) return 1;
  showBrowsingScreen();
  const FXint data = online_node_data(node);
  if (data < 1) {
    showCategorySummary(node);
  } else if (online_item* item = online_items.count(data) ? online_items[data] : nullptr) {
    main_window->showQuestion(item->question, 0);
    if (!item->answer) {
      getApp()->addChore(this, ID_CHORE_FETCH_ANSWER, reinterpret_cast<void*>(static_cast<FXival>(data)));
      main_window->showAnswer("");
    } else {
      main_window->showAnswer(item->answer);
    }
  }
  getApp()->addChore(this, ID_CHORE_PREFETCH_NEXT, node);
  getApp()->addChore(this, ID_CHORE_PREFETCH_PREVIOUS, node);
  return 1;
}

void online_manager::warnIoError(const char* english, const char* polish) {
  FXMessageBox::warning(this, MBOX_OK, lang_text("Network I/O Error", "Błąd we/wy"), "%s",
                        lang_text(english, polish));
}

namespace {

// The record keeps the first answer it gets: one may have come meanwhile
// through a chore of the pump. Answers of ids that are not known are dropped.
void keep_answer(int32_t id, const char* text) {
  auto it = online_items.find(id);
  if (it != online_items.end() && !it->second->answer && text) it->second->answer = online_text_dup(text);
}

bool has_answer(int32_t id) {
  auto it = online_items.find(id);
  return it != online_items.end() && it->second->answer;
}

}  // namespace

bool online_manager::fetchAnswer(int32_t id) {
  if (!online_items.count(id)) return false;
  if (has_answer(id)) return true;
  char* text = nullptr;
  const int rc = qv_net_get_answer(&text, static_cast<uint32_t>(id));
  if (rc == 0) keep_answer(id, text);
  free(text);
  return rc == 0 && has_answer(id);
}

void online_manager::fetchCategoryAnswers(uint32_t category_id) {
  online_answer_record** records = nullptr;
  const int n = qv_net_list_answers(&records, category_id);
  for (int i = 0; i < n; ++i) {
    const uint32_t id = online_record_id(records[i]);
    if (id > 0 && id <= static_cast<uint32_t>(INT32_MAX))
      keep_answer(static_cast<int32_t>(id), online_answer_text(records[i]));
  }
  if (records) online_list_free(records);
}

long online_manager::onChoreFetchAnswer(FXObject*, FXSelector, void* ptr) {
  // Commands never nest: inside another command's wait this waits its turn.
  if (networkBusy()) {
    getApp()->addChore(this, ID_CHORE_FETCH_ANSWER, ptr);
    return 1;
  }
  const int32_t id = static_cast<int32_t>(reinterpret_cast<FXival>(ptr));
  if (!fetchAnswer(id)) {
    warnIoError("I/O error, cannot download the answer.", "Błąd we/wy, nie można pobrać odpowiedzi.");
    return 1;
  }
  FXTreeItem* current = tree->getCurrentItem();
  if (main_window && current && online_node_data(current) == id && main_window->answerEditor->getLength() == 0)
    main_window->showAnswer(online_items[id]->answer);
  return 1;
}

void online_manager::prefetchAnswer(FXTreeItem* node) {
  const FXint data = online_node_data(node);
  if (data > 0) fetchAnswer(data);
}

long online_manager::onChorePrefetchNext(FXObject*, FXSelector, void* ptr) {
  FXTreeItem* node = static_cast<FXTreeItem*>(ptr);
  if (node && node->getNext() && !networkBusy()) prefetchAnswer(node->getNext());
  return 1;
}

long online_manager::onChorePrefetchPrev(FXObject*, FXSelector, void* ptr) {
  FXTreeItem* node = static_cast<FXTreeItem*>(ptr);
  if (node && node->getPrev() && !networkBusy()) prefetchAnswer(node->getPrev());
  return 1;
}

// ---------------------------------------------------------------------------
// Sorting

FXint online_manager::ascendingByName(const FXTreeItem* a, const FXTreeItem* b) {
  if (FXint k = kind_order(online_node_data(a), online_node_data(b))) return k;
  return strcmp(a->getText().text(), b->getText().text());
}

FXint online_manager::ascendingById(const FXTreeItem* a, const FXTreeItem* b) {
  const FXint x = online_node_data(a), y = online_node_data(b);
  if (FXint k = kind_order(x, y)) return k;
  // Category data is minus the id.
  return x < 0 ? compare_ints(-x, -y) : compare_ints(x, y);
}

FXint online_manager::ascendingByEvaluation(const FXTreeItem* a, const FXTreeItem* b) {
  const FXint x = online_node_data(a), y = online_node_data(b);
  if (FXint k = kind_order(x, y)) return k;
  if (x < 0) return compare_ints(-x, -y);
  // Truncated toward zero: averages less than one apart compare equal.
  return static_cast<FXint>(average_of(x) - average_of(y));
}

FXTreeListSortFunc online_manager::sortFunction() const {
  switch (sortList->getCurrentItem()) {
    case kSortById: return ascendingById;
    case kSortByEvaluation: return ascendingByEvaluation;
    default: return ascendingByName;
  }
}

void online_manager::sortChildren(FXTreeItem* node) {
  tree->setSortFunc(sortFunction());
  if (node)
    tree->sortChildItems(node);
  else
    tree->sortRootItems();
}

long online_manager::onCmdSortOrder(FXObject*, FXSelector, void*) {
  tree->setSortFunc(sortFunction());
  tree->sortRootItems();
  for (FXTreeItem* node : expandedNodes) tree->sortChildItems(node);
  tree->setFocus();
  if (tree->getCurrentItem()) tree->makeItemVisible(tree->getCurrentItem());
  return 1;
}

// ---------------------------------------------------------------------------
// Visibility

long online_manager::onCmdVisibility(FXObject*, FXSelector, void* ptr) {
  const FXint index = static_cast<FXint>(reinterpret_cast<FXival>(ptr));
  if (index < 0 || index >= kVisibilityEntries) return 1;
  const float old = visibilityThreshold;
  visibilityThreshold = kVisibilityThresholds[index];
  applyVisibility(old);
  return 1;
}

void online_manager::applyVisibility(float old_threshold) {
  if (visibilityThreshold - old_threshold > 0)
    hideItemsUpTo(old_threshold);
  else
    showItemsDownTo(old_threshold);
}

void online_manager::hideItemsUpTo(float old_threshold) {
  for (const auto& entry : online_evaluations) {
    if (!(old_threshold < entry.second && entry.second <= visibilityThreshold)) continue;
    FXTreeItem* node = nodeByData(entry.first);
    if (!node) continue;
    if (node == tree->getCurrentItem() && main_window) {
      main_window->questionEditor->setPlainText(lang_text("Online Learning Databases.", "Bazy nauki online."));
      main_window->answerEditor->setPlainText(FXString::null);
    }
    // Its change proposals stay in view, one level up.
    while (FXTreeItem* child = node->getFirst()) tree->moveItem(nullptr, node->getParent(), child);
    detachNode(node);
    hidden_online_nodes[entry.first] = node;
  }
}

void online_manager::showItemsDownTo(float old_threshold) {
  FXTreeItem* current = tree->getCurrentItem();
  const bool noSelectedCurrent = !current || !current->isSelected();
  std::vector<int32_t> shown;
  std::set<FXTreeItem*> places;
  FXTreeItem* selectedShown = nullptr;
  int selectedCount = 0;
  for (const auto& entry : hidden_online_nodes) {
    const float average = average_of(entry.first);
    if (!(visibilityThreshold < average && average <= old_threshold)) continue;
    FXTreeItem* place = placeForReturningItem(entry.first);
    if (!place) continue;
    std::vector<FXTreeItem*> proposals;
    if (!online_is_category_node(place))
      for (FXTreeItem* child = place->getFirst(); child; child = child->getNext()) {
        auto it = online_items.find(online_node_data(child));
        if (it != online_items.end() && it->second->parent == entry.first) proposals.push_back(child);
      }
    FXTreeItem* node = entry.second;
    attachNode(place, node);
    if (noSelectedCurrent && node->isSelected()) {
      ++selectedCount;
      selectedShown = node;
    }
    for (FXTreeItem* child : proposals) tree->moveItem(nullptr, node, child);
    places.insert(place);
    shown.push_back(entry.first);
  }
  for (int32_t id : shown) hidden_online_nodes.erase(id);
  for (FXTreeItem* place : places) sortChildren(place);
  if (selectedCount == 1) {
    tree->setCurrentItem(selectedShown, FALSE);
    onClickedTree();
  }
}

int32_t online_manager::nearestCategoryId(FXTreeItem* node) const {
  for (FXTreeItem* n = node; n; n = n->getParent())
    if (online_is_category_node(n)) return -online_node_data(n);
  return 0;
}
