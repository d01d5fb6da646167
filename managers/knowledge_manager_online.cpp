// The knowledge manager's side of the exchange with the online manager:
// where a drag of the manager's nodes ends over the online manager's tree,
// publishing the selection into an online category (or making one online
// subcategory), and the drop of online nodes on the manager's tree, which
// downloads them into the queue below the node they were dropped on.
//
// Design notes
// - Publishing sends every upload (command 12) back to back and reads the
//   replies afterwards, strictly in the order sent. Each command reads its
//   own reply next on the one connection, so before a category is created
//   (command 13) the replies still pending are read first and kept for their
//   turn. Every reply is read whether or not the online manager is still
//   open: an unread one would be taken for the reply of the next command.
//   After a reply that did not come the connection is out of step, so it is
//   closed and the remaining uploads count as failed.
// - What is published is copied out of the tree before the first command:
//   every network wait runs chores, and the modal boxes of a publication run
//   the event loop, so no record or node is trusted across them. The online
//   manager is looked up again after each of them for the same reason.
// - A download carries its local target by category id: the chores of a
//   wait may save, and a save may reorder the category array.
// - Online texts come without <exec> blocks (the protocol client strips
//   them); published texts leave without them, since other users' copies
//   would run them.
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/art_icon.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/item_labels.h"
#include "managers/km_internal.h"
#include "managers/knowledge_manager.h"
#include "managers/publishLicenseDialog.h"
#include "net/online.h"
#include "net/online_drag.h"
#include "net/online_manager.h"
#include "net/session.h"
#include "window/qv_window.h"

namespace {

// ---- publishing -----------------------------------------------------------------------

enum class media_choice { not_asked, discard_items, discard_media };

// One item as it goes online: the categories to rebuild above it (from the
// selected ancestor down) and its texts as the database holds them.
struct publish_entry {
  std::vector<std::string> categories;
  std::string question, answer;
};

bool holds(const std::string& text, const char* tag) { return text.find(tag) != std::string::npos; }
bool holds_media(const std::string& text) { return holds(text, "<img>") || holds(text, "<snd>"); }

online_manager* open_online_manager() {
  online_manager* online = main_window ? main_window->onlineManagerWindow : nullptr;
  return online && online->shown() ? online : nullptr;
}

bool network_busy() { return main_window && main_window->networkWaitDepth != 0; }

void warn_io_error(FXWindow* owner) {
  FXMessageBox::warning(owner, MBOX_OK, lang_text("Network I/O Error", "Błąd we/wy"), "%s",
                        lang_text("I/O error, cannot finish the operation.", "Błąd we/wy, nie można wykonać operacji."));
}

const char* const kMediaArt[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbyybbk.", ".kbbbbbbbbyybbk.",
    ".kbbbbbbbbbbbbk.", ".kbbbbgbbbbbbbk.", ".kbbbgggbbbbbbk.", ".kbbgggggbbgbbk.", ".kbgggggggggggk.",
    ".kgggggggggggggk", ".kkkkkkkkkkkkkk.", "......rrrr......", ".....rr..rr.....", "....rr....rr....",
    "................"};

// "Discard i&tems" (true) or "Discard i&mages/sounds" (false, also when the
// box is closed otherwise).
bool ask_discard_items(FXWindow* owner) {
  static const art_colour kPalette[] = {{'k', FXRGB(40, 40, 40)},
                                        {'b', FXRGB(150, 190, 240)},
                                        {'y', FXRGB(250, 220, 60)},
                                        {'g', FXRGB(60, 150, 60)},
                                        {'r', FXRGB(200, 50, 40)}};
  FXDialogBox dialog(owner, lang_text("Sounds or Images", "Dźwięki lub obrazki"), DECOR_TITLE | DECOR_BORDER);
  std::unique_ptr<FXIcon> icon(make_art_icon(owner->getApp(), kMediaArt, kPalette, sizeof kPalette / sizeof *kPalette,
                                             owner->getApp()->getBaseColor(), IMAGE_OWNED | IMAGE_KEEP));
  tlRow* row = new tlRow(&dialog, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH |
                                      buttons_row_options(owner->getApp()));
  new tlButton(row, lang_text("Discard i&tems", "Pomiń &elementy"), nullptr, &dialog, FXDialogBox::ID_ACCEPT,
               BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_RIGHT);
  new tlButton(row, lang_text("Discard i&mages/sounds", "Pomiń &obrazki/dźwięki"), nullptr, &dialog,
               FXDialogBox::ID_CANCEL, BUTTON_NORMAL | LAYOUT_RIGHT);
  new FXHorizontalSeparator(&dialog, SEPARATOR_GROOVE | LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
  FXHorizontalFrame* body = new FXHorizontalFrame(&dialog, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  new FXLabel(body, FXString::null, icon.get(), LABEL_NORMAL | LAYOUT_TOP);
  new FXLabel(body,
              lang_text("At least one item, from the selected items, has an image or a sound. Online database doesn't "
                        "support images or sounds.\nYou can choose to discard all items containing sounds or images "
                        "(i.e., don't publish items that have image and/or sound)\nor discard only the images or "
                        "sounds, publishing the items otherwise intact.",
                        "Co najmniej jeden element, spośród zaznaczonych, zawiera obrazek lub dźwięk. Baza online nie "
                        "wspiera dźwięków ani obrazów.\nMożesz wybrać pomijanie wszystkich elementów zawierających "
                        "obrazek lub dźwięk lub pomijanie tylko samych obrazków i dźwięków."),
              nullptr, LABEL_NORMAL | JUSTIFY_LEFT | LAYOUT_FILL_X);
  return dialog.execute(PLACEMENT_OWNER) == 1;
}

// The replies of the uploads sent so far, read in order. When one does not
// come, the replies still due on that connection cannot be told apart from
// what would follow them: the connection is closed (the next command opens
// a new one) and those uploads count as failed.
class deferred_replies {
 public:
  void sent() { ++pending; }
  // Reads every pending reply into the queue of early ones.
  void readPending() {
    while (pending > 0) early.push_back(readOldest());
  }
  // The reply of the oldest upload not yet taken.
  int next() {
    if (early.empty()) {
      if (pending == 0) return kOnlineNoReply;
      return readOldest();
    }
    const int id = early.front();
    early.pop_front();
    return id;
  }

 private:
  int readOldest() {
    --pending;
    const int id = net_read_deferred_reply();
    if (id == kOnlineNoReply || id == kOnlineNoSession) {
      net_close();
      for (; pending > 0; --pending) early.push_back(kOnlineNoReply);
    }
    return id;
  }
  int pending = 0;
  std::deque<int> early;
};

std::string category_name_of(const FXTreeItem* node) {
  const category* c = category_at(tree_item_category_index(node));
  return c && c->name ? c->name : "";
}

// ---- downloading -------------------------------------------------------------------------

void report_drop(FXWindow* owner, int duplicates, int added) {
  FXString text;
  if (duplicates == 0 && added == 0) {
    km::inform(owner, "No Elements Downloaded", "Brak pobranych elementów",
               lang_text("No elements were successfuly downloaded.", "Żaden element nie został pomyślnie pobrany."));
  } else if (duplicates == 0 && added == 1) {
    km::inform(owner, "Element Downloaded", "Element pobrany",
               lang_text("One element was successfuly downloaded into the queue.",
                         "Jeden element został pomyślnie pobrany i dodany do kolejki."));
  } else if (duplicates == 0) {
    text.format(lang_text("%d elements successfuly downloaded into the queue.",
                          "%d elementy pomyślnie pobrane i dodane do kolejki."),
                added);
    km::inform(owner, "Elements Downloaded", "Elementy pobrane", text);
  } else if (duplicates == 1) {
    text.format(lang_text("The element already existed in the queue\n(i.e., there is an element in the queue that "
                          "has the same question and answer). Duplicate was discarded. %d elements were successfuly "
                          "added to the queue.",
                          "Element o takim samym pytaniu i odpowiedzi już istnieje w kolejce. Duplikat został "
                          "pominięty. %d elementy zostały dodane do kolejki."),
                added);
    km::inform(owner, "Element Already Exists", "Element już istnieje", text);
  } else {
    text.format(lang_text("%d elements already existed in the queue (had the same question and answer).\nDuplicates "
                          "were discarded. %d elements were successfully added to the queue.",
                          "Niektóre elementy (%d) o takich samych pytaniach i odpowiedziach już istnieją w "
                          "kolejce.\nDuplikaty zostały pominięte. %d elementy zostały dodane do kolejki."),
                duplicates, added);
    km::inform(owner, "Elements Already Exist", "Elementy już istnieją", text);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Where a drag ends

bool knowledge_manager::overOnlineManager(FXint rootX, FXint rootY, int* onlineCategoryId) const {
  if (onlineCategoryId) *onlineCategoryId = 0;
  online_manager* online = open_online_manager();
  if (!online || !km::is_or_inside(getApp()->findWindowAt(rootX, rootY), online)) return false;
  FXTreeItem* node = km::node_at_root(online->tree, rootX, rootY);
  if (onlineCategoryId && online_is_category_node(node)) *onlineCategoryId = online_node_data(node);
  return true;
}

bool knowledge_manager::isTreeOrContentAt(FXint rootX, FXint rootY) const {
  const FXWindow* under = getApp()->findWindowAt(rootX, rootY);
  return km::is_or_inside(under, tree) || under == contentFrame || under == treeFrame;
}

// ---------------------------------------------------------------------------
// Publishing

void knowledge_manager::publishToOnlineCategory(int onlineCategoryData) {
  const int target = -onlineCategoryData;
  if (target <= 0 || network_busy()) return;
  if (selectedNodes.size() == 1) {
    FXTreeItem* only = *selectedNodes.begin();
    if (is_category_node(only) && !only->getFirst()) {
      createOnlineCategory(target, only->getText().text());
      return;
    }
  }
  if (confirm_publishing_terms(this)) publishItems(target);
}

void knowledge_manager::createOnlineCategory(int onlineParentId, const char* name) {
  const int made = net_create_category(onlineParentId, name);
  if (!online_id_valid(made)) {
    warn_io_error(this);
    return;
  }
  if (online_manager* online = open_online_manager()) online->addCategoryNode(onlineParentId, name, made);
}

FXTreeItem* knowledge_manager::topSelectedAncestor(FXTreeItem* node, std::vector<FXTreeItem*>& path) const {
  for (FXTreeItem* up = node ? node->getParent() : nullptr; up; up = up->getParent()) path.push_back(up);
  while (!path.empty()) {
    FXTreeItem* top = path.back();
    path.pop_back();
    if (selectedNodes.count(top) && is_category_node(top)) return top;
  }
  return nullptr;
}

void knowledge_manager::publishItems(int onlineCategoryId) {
  std::vector<publish_entry> entries;
  for (FXTreeItem* node : collectSelectedItems()) {
    publish_entry entry;
    std::vector<FXTreeItem*> path;
    if (FXTreeItem* top = topSelectedAncestor(node, path)) {
      entry.categories.push_back(category_name_of(top));
      for (auto it = path.rbegin(); it != path.rend(); ++it) entry.categories.push_back(category_name_of(*it));
    }
    if (isElementNode(node)) {
      const element* e = static_cast<const element*>(node->getData());
      entry.question = e->q;
      entry.answer = e->a;
    } else {
      const queue_item* q = static_cast<const queue_item*>(node->getData());
      entry.question = q->q;
      entry.answer = q->a;
    }
    entries.push_back(std::move(entry));
  }

  deferred_replies replies;
  std::deque<int32_t> uploadCategories;  // per upload, the online category it went to
  std::vector<const publish_entry*> uploaded;
  bool execWarned = false;
  media_choice media = media_choice::not_asked;
  // Category paths whose creation failed: their items have nowhere to go,
  // and the rest of that branch is not tried again.
  std::set<std::vector<std::string>> failedBranches;
  for (const publish_entry& entry : entries) {
    int32_t category = onlineCategoryId;
    std::vector<std::string> branch;
    bool rebuilt = true;
    for (const std::string& name : entry.categories) {
      branch.push_back(name);
      rebuilt = rebuilt && !failedBranches.count(branch);
    }
    branch.clear();
    for (const std::string& name : entry.categories) {
      if (!rebuilt) break;
      branch.push_back(name);
      replies.readPending();
      const int made = net_create_category(category, name.c_str());
      if (!online_id_valid(made)) {
        // A reply that did not come may still arrive: the uploads after it
        // would take it for theirs.
        if (made == kOnlineNoReply) net_close();
        failedBranches.insert(branch);
        rebuilt = false;
        break;
      }
      if (online_manager* online = open_online_manager()) online->addCategoryNode(category, name.c_str(), made);
      category = made;
    }
    if (!rebuilt) continue;
    std::string question = entry.question, answer = entry.answer;
    if (holds(question, "<exec>") || holds(answer, "<exec>")) {
      question = strip_exec_tags(question.c_str());
      answer = strip_exec_tags(answer.c_str());
      if (!execWarned) {
        execWarned = true;
        // A modal box runs chores, and a chore's command would take a
        // reply still due to an upload for its own.
        replies.readPending();
        FXMessageBox::warning(this, MBOX_OK, lang_text("Exec Tags", "Tagi exec"), "%s",
                              lang_text("At least one of the item you're publishing contains exec tags.\nAll exec tags "
                                        "will be discarded in the published database.",
                                        "Przynajmniej jeden element, który publikujesz, zawiera tag exec.\nWszystkie "
                                        "tagi exec zostaną pominięte w opublikowanej bazie nauki."));
      }
    }
    const bool withMedia = holds_media(question) || holds_media(answer);
    if (media == media_choice::not_asked && withMedia) {
      replies.readPending();
      media = ask_discard_items(this) ? media_choice::discard_items : media_choice::discard_media;
    }
    if (media == media_choice::discard_items && withMedia) continue;
    if (media == media_choice::discard_media) {
      question = strip_media_tags(question.c_str());
      answer = strip_media_tags(answer.c_str());
    }
    if (question.empty() || answer.empty()) continue;
    // Not sent (no connection, or the login failed): no reply will come.
    if (net_publish_item_deferred(question.c_str(), answer.c_str(), category) != 0) continue;
    replies.sent();
    uploadCategories.push_back(category);
    uploaded.push_back(&entry);
  }

  std::set<int32_t> filled;
  for (const publish_entry* entry : uploaded) {
    const int id = replies.next();
    const int32_t category = uploadCategories.front();
    uploadCategories.pop_front();
    online_manager* online = open_online_manager();
    if (!online || !online_id_valid(id)) continue;
    online->addItemNode(entry->question.c_str(), entry->answer.c_str(), id, category);
    filled.insert(category);
  }
  if (online_manager* online = open_online_manager())
    for (int32_t category : filled) online->sortCategoryChildren(category);
}

// ---------------------------------------------------------------------------
// Downloading

long knowledge_manager::onTreeDndDrop(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  FXTreeItem* target = event ? km::node_at_root(tree, event->root_x, event->root_y) : nullptr;
  if (!target || network_busy()) return 1;
  // Only the online manager hands nodes over; the manager's own drags carry
  // nothing and are finished where they end.
  FXuchar* data = nullptr;
  FXuint size = 0;
  if (!tree->getDNDData(FROM_DRAGNDROP, application->myDragTypeTreeList, data, size)) return 1;
  std::unique_ptr<online_drag_set> dropped(online_drag_take(data, size));
  FXFREE(&data);
  if (dropped) downloadDropped(target, *dropped);
  return 1;
}

void knowledge_manager::downloadDropped(FXTreeItem* target, const online_drag_set& dropped) {
  const int before = queue_count();
  int duplicates = 0;
  for (FXTreeItem* node : dropped.nodes) duplicates += downloadOnlineNode(tree, dropped.tree, target, node, false);
  const int added = queue_count() - before;
  if (added > 0) postCountersAndTitle();
  report_drop(this, duplicates, added);
}

// The category that a drop on the node fills, by id: a category node's own;
// an item node's category (a download never goes below an item); -1 for
// none, which makes main categories.
int knowledge_manager::dropTargetCategoryId(FXTreeItem* target) const {
  if (!target) return -1;
  if (is_category_node(target)) return tree_item_category_id(target);
  const int index = isItemNode(target) ? itemCategoryIndex(target) : -1;
  return category_valid(index) ? category_id(index) : -1;
}

int knowledge_manager::downloadOnlineNode(FXTreeList* localTree, FXTreeList* onlineTree, FXTreeItem* target,
                                          FXTreeItem* node, bool fetchAll) {
  online_manager* online = main_window ? main_window->onlineManagerWindow : nullptr;
  if (localTree != tree || !node || !online || online->tree != onlineTree) return 0;
  // A call for a dropped node begins a new download.
  if (!fetchAll) answerListsFetched.clear();
  return downloadOnline(online, dropTargetCategoryId(target), node, fetchAll);
}

int knowledge_manager::downloadOnline(online_manager* online, int targetId, FXTreeItem* node, bool fetchAll) {
  main_window->setModified(2);
  if (online_is_category_node(node)) return downloadOnlineCategory(online, targetId, node);
  return downloadOnlineItem(online, targetId, node, fetchAll);
}

int knowledge_manager::downloadOnlineCategory(online_manager* online, int targetId, FXTreeItem* node) {
  online->loadChildren(node, -1);
  const int parent = targetId < 0 ? -1 : category_index_by_id(targetId);
  if (targetId >= 0 && parent < 0) return 0;
  const int before = category_count();
  const int index = category_find_or_add(node->getText().text(), parent);
  const int id = category_id(index);
  FXTreeItem* parentNode = parent < 0 ? nullptr : categoryNodeById(targetId);
  if ((category_count() > before || !categoryNodeById(id)) && (parent < 0 || parentNode))
    appendCategoryNode(parentNode, index, emptyCategoryIcon);
  int duplicates = 0;
  for (FXTreeItem* child = node->getFirst(); child; child = child->getNext())
    duplicates += downloadOnline(online, id, child, true);
  return duplicates;
}

int knowledge_manager::downloadOnlineItem(online_manager* online, int targetId, FXTreeItem* node, bool fetchAll) {
  const int32_t id = online_node_data(node);
  auto known = online_items.find(id);
  if (known == online_items.end() || targetId < 0) return 0;
  if (!known->second->answer && fetchAll && answerListsFetched.insert(known->second->category).second)
    online->fetchCategoryAnswers(known->second->category);
  // An answer that the list did not bring is asked for alone; an item
  // whose answer cannot be had is left out rather than queued without one.
  if (!online->fetchAnswer(id)) return 0;
  const int index = category_index_by_id(targetId);
  if (index < 0) return 0;
  const online_item* item = online_items[id];
  queue_item* made = queue_item_new(item->question, item->answer, index);
  if (!made) return 1;
  queueNodeUnder(categoryNodeById(targetId), made);
  return 0;
}
