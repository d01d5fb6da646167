// The online manager's item operations: the context menu (evaluate an item,
// propose changes to it, create an online subcategory, download nodes into
// the local queue), the publication of a change proposal that the user edits
// in the main window, and the tree as a drag source for the knowledge
// manager.
#include <cstdlib>
#include <cstring>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "engine/item_labels.h"
#include "managers/catListDialog.h"
#include "managers/editCategoryName.h"
#include "managers/knowledge_manager.h"
#include "net/online.h"
#include "net/online_drag.h"
#include "net/online_manager.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// net_own_evaluation returns this in place of a grade when the user wrote the item. onPopupMenu
// then greys out the grades, so the value must stay outside 0 to kHighestGrade.
constexpr int kAuthorGrade = kOwnEvaluationAuthor;
// Grades run from 0 up to this value. onPopupMenu builds one radio entry per grade, and
// onCmdEvaluate refuses a value outside the range.
constexpr int kHighestGrade = 5;

// Negative for a category and positive for an item. Callers that need a category id negate it, so
// node data -17 means category 17.
FXint node_id(const FXTreeItem* node) { return online_node_data(node); }

// The finished text goes in as an argument of "%s", so a percent sign inside it is not read as a
// format.
void info_box(FXWindow* owner, const char* title_en, const char* title_pl, const FXString& text) {
  FXMessageBox::information(owner, MBOX_OK, lang_text(title_en, title_pl), "%s", text.text());
}

}  // namespace

// ---------------------------------------------------------------------------
// Context menu

long online_manager::onPopupMenu(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  FXTreeItem* current = tree->getCurrentItem();
  // A right click that turned into a mouse movement, or a tree without a current item, gets no
  // menu.
  if (!event || event->moved || !current) return 1;
  FXMenuPane* pane = new FXMenuPane(this);
  // Stays null unless the menu gets the item entries; the delete at the end accepts null.
  FXMenuPane* grades = nullptr;
  new FXMenuCommand(pane, lang_text("Download...", "Pobierz..."), downloadIcon, this, ID_ONLINE_DOWNLOAD);
  // Everything in this block concerns one node, and the handlers work on the tree's current item,
  // so a multiple selection is left with the download alone.
  if (selectedNodes.size() == 1) {
    if (online_is_category_node(current)) {
      new FXMenuCommand(pane, lang_text("Create New Subcategory...", "Utwórz nową podkategorię..."),
                        newSubcategoryIcon, this, ID_ONLINE_NEW_SUBCATEGORY);
    } else if (!networkBusy()) {
      // The user's own grade is asked for before the menu opens, so that its radio entry can be
      // shown as chosen. While the network is busy the question cannot be put, and the item
      // entries are left out.
      const int grade = net_own_evaluation(static_cast<uint32_t>(node_id(current)));
      if (grade != kAuthorGrade) {
        ownGrade = grade;
        // Ties the radio entries to ownGrade. A choice is first written into ownGrade, then
        // ID_ONLINE_EVALUATE is sent to this window, so onCmdEvaluate already finds the new grade
        // there.
        gradeTarget.connect(ownGrade, this, ID_ONLINE_EVALUATE);
      }
      grades = new FXMenuPane(this);
      for (int g = kHighestGrade; g >= 0; --g) {
        FXString label;
        label.format("%d", g);
        // The offset from ID_OPTION is the value the data target stores: the entry labelled 4
        // sends ID_OPTION + 4 and sets ownGrade to 4. The entry equal to ownGrade is drawn as
        // checked.
        new FXMenuRadio(grades, label, &gradeTarget, FXDataTarget::ID_OPTION + g);
      }
      FXString label = lang_text("Evaluate This Item", "Oceń ten element");
      if (grade == kAuthorGrade) label += lang_text(" [n/a for authors]", " [niedostępne dla autorów]");
      FXMenuCascade* cascade = new FXMenuCascade(pane, label, evaluateIcon, grades);
      // gradeTarget was not connected to this item for its author, so the grades must stay out of
      // reach.
      if (grade == kAuthorGrade) cascade->disable();
      new FXMenuCommand(pane, lang_text("Propose Changes in The Item", "Zaproponuj zmiany w elemencie"),
                        proposeIcon, this, ID_ONLINE_PROPOSE);
    }
  }
  popupMenu = pane;
  // This creates the grades pane too, since a cascade creates the pane it opens.
  pane->create();
  pane->popup(nullptr, event->root_x, event->root_y);
  // Runs a nested event loop until the pane disappears. The panes and their entries must live
  // until it returns, so they are deleted after it.
  getApp()->runModalWhileShown(pane);
  popupMenu = nullptr;
  delete pane;
  // The grades pane belongs to this window and the cascade merely points to it, so deleting the
  // main pane does not delete it.
  delete grades;
  return 1;
}

long online_manager::onCmdEvaluate(FXObject*, FXSelector, void*) {
  // ownGrade is -1 until a grade has been read or chosen, which the range test turns away along
  // with the author's value.
  FXTreeItem* current = tree->getCurrentItem();
  if (!current || online_is_category_node(current) || ownGrade < 0 || ownGrade > kHighestGrade || networkBusy())
    return 1;
  const FXint id = node_id(current);
  const float average = net_evaluate_item(static_cast<uint32_t>(id), ownGrade);
  // A negative result is a failure and leaves the previous average in place. It must not be
  // stored, because -1 in this map means "not evaluated".
  if (average >= 0) online_evaluations[id] = average;
  return 1;
}

// ---------------------------------------------------------------------------
// Change proposals

long online_manager::onCmdProposeChange(FXObject*, FXSelector, void*) {
  // The tree's current item is not copied anywhere: isItemUnchanged and publishItem read it again
  // later, so it must remain current while the proposal is edited.
  FXTreeItem* current = tree->getCurrentItem();
  if (!main_window || !current || online_is_category_node(current)) return 1;
  main_window->questionEditor->setEditable(true);
  main_window->answerEditor->setEditable(true);
  // The hidden window is also the sign that a proposal is being edited: online_proposal_update_ok
  // and online_proposal_stop both test shown().
  hide();
  main_window->setMode(kModeOnlineEdit);
  main_window->setStatusText(lang_text("Change the item, then click OK to publish it.",
                                       "Popraw element, następnie przyciśnij OK aby go opublikować."));
  main_window->showEditToolbar();
  return 1;
}

void online_proposal_update_ok(qv_window* w, FXObject* sender) {
  online_manager* m = w->onlineManagerWindow;
  // OK is disabled just when the hidden manager confirms that both texts equal the stored ones.
  // With no manager, or with its window shown, it stays enabled. Markup is compared, so a change
  // of formatting alone counts as a change.
  const bool unchanged = m && !m->shown() &&
                         m->isItemUnchanged(w->questionEditor->getMarkup(0, -1), w->answerEditor->getMarkup(0, -1));
  w->enableSender(sender, !unchanged);
}

void online_proposal_ok(qv_window* w) {
  online_manager* m = w->onlineManagerWindow;
  if (!m) return;
  // The test uses the plain text, so markup around nothing but blanks counts as empty. The
  // trimming works on a copy and leaves the editor as it is. Returning here keeps the mode, so the
  // user can go on editing.
  if (FXString(w->questionEditor->getText()).trim().empty()) {
    FXMessageBox::warning(w, MBOX_OK, lang_text("Empty question", "Puste pytanie"), "%s",
                          lang_text("Question cannot be empty. The item wasn't sent.",
                                    "Pytanie nie może być puste. Element nie został wysłany."));
    return;
  }
  if (FXString(w->answerEditor->getText()).trim().empty()) {
    FXMessageBox::warning(w, MBOX_OK, lang_text("Empty answer", "Pusta odpowiedź"), "%s",
                          lang_text("Answer cannot be empty. The item wasn't sent.",
                                    "Odpowiedź nie może być pusta. Element nie został wysłany."));
    return;
  }
  m->publishItem(w->questionEditor->getMarkup(0, -1).text(), w->answerEditor->getMarkup(0, -1).text());
}

bool online_proposal_stop(qv_window* w) {
  online_manager* m = w->onlineManagerWindow;
  // False tells the caller that nothing was done here. A shown manager means that no proposal is
  // being edited.
  if (!m || m->shown()) return false;
  m->show();
  // Called without an event to show the current item again in the main window, in place of the
  // abandoned texts.
  m->onClickedTree();
  w->setMode(kModeIdle);
  return true;
}

bool online_manager::isItemUnchanged(const FXString& question, const FXString& answer) const {
  FXTreeItem* current = tree->getCurrentItem();
  // False means "treat as changed", which leaves OK enabled. It is also the answer for a category,
  // whose negative number is no key of online_items, and for an item whose answer was never
  // fetched; that null must not reach the comparison.
  if (!current) return false;
  auto it = online_items.find(node_id(current));
  if (it == online_items.end() || !it->second->answer) return false;
  return question == it->second->question && answer == it->second->answer;
}

void online_manager::publishItem(const char* question, const char* answer) {
  if (!main_window) return;
  // The arguments are read again after both editors have been given new contents below, so they
  // must not point into the editors' own buffers.
  main_window->questionEditor->setEditable(false);
  main_window->answerEditor->setEditable(false);
  FXTreeItem* current = tree->getCurrentItem();
  // With no item node to attach the proposal to, or a busy network, the server is not called, and
  // kOnlineNoSession takes the same path as a failed publication.
  const int result = current && !online_is_category_node(current) && !networkBusy()
                         ? net_publish_item(question, answer, node_id(current))
                         : kOnlineNoSession;
  if (!online_id_valid(result)) {
    warnIoError("I/O error, cannot finish the operation.", "Błąd we/wy, nie można wykonać operacji.");
    return;
  }
  main_window->setStatusText(lang_text("Network Manager browsing mode.", "Tryb przeglądania w menedżerze online."));
  main_window->questionEditor->setPlainText(
      lang_text("Item successfully published.", "Element został opublikowany pomyślnie."));
  main_window->answerEditor->setPlainText(FXString::null);
  main_window->hideEditToolbar();
  // A server that hands out an id it already gave keeps the older node.
  if (!online_items.count(result)) {
    online_item* item = static_cast<online_item*>(xmalloc(sizeof(online_item)));
    // The copy loses its <exec> blocks, so the cached text can differ from the one just sent.
    item->question = online_text_dup(question);
    item->answer = online_text_dup(answer);
    // Current cannot be null here as long as kOnlineNoSession fails online_id_valid: a null one
    // would have returned above.
    item->category = static_cast<uint32_t>(nearestCategoryId(current));
    // A positive number, which marks the new item as a proposal to the current one rather than a
    // direct member of its category.
    item->parent = node_id(current);
    online_items[result] = item;
    online_evaluations[result] = -1.0f;
    // A new item has the evaluation -1, so it appears only under a threshold below that. With the
    // initial -0.00001 its node is built but kept in hidden_online_nodes, from where the
    // visibility filter can bring it back.
    if (visibilityThreshold < -1.0f)
      appendNode(current, strip_markup_one_line(item->question).c_str(), result, false);
    else
      hidden_online_nodes[result] = detachedItemNode(item->question, result);
  }
  show();
  main_window->setMode(kModeIdle);
}

// ---------------------------------------------------------------------------
// New online subcategory

long online_manager::onCmdCreateSubcategory(FXObject*, FXSelector, void*) {
  FXTreeItem* current = tree->getCurrentItem();
  if (!current || !online_is_category_node(current) || networkBusy()) return 1;
  editCategoryName dialog(this, catNameForm::newCategory, nullptr);
  if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
  const FXString name = dialog.getText();
  // Category nodes hold the negated id: data -17 gives parent 17.
  const int32_t parent = -node_id(current);
  const int result = net_create_category(parent, name.text());
  if (!online_id_valid(result))
    warnIoError("I/O error, cannot finish the operation.", "Błąd we/wy, nie można wykonać operacji.");
  else
    addCategoryNode(parent, name.text(), result);
  return 1;
}

// ---------------------------------------------------------------------------
// Download into the local queue

std::vector<FXTreeItem*> online_manager::topSelectedNodes() const {
  // If A and its child A1 are selected, and also B1 under the unselected B, the result is A and
  // B1. Callers handle whole subtrees, so listing A1 as well would process it twice.
  std::vector<FXTreeItem*> top;
  if (selectedNodes.empty()) return top;
  // Depth first in tree order; below a selected node nothing more is taken.
  for (FXTreeItem* n = tree->getFirstItem(); n;) {
    const bool take = selectedNodes.count(n) != 0;
    if (take) top.push_back(n);
    if (!take && n->getFirst()) {
      n = n->getFirst();
      continue;
    }
    while (n && !n->getNext()) n = n->getParent();
    // After the last top-level node the climb has made n null, which ends the outer loop.
    if (n) n = n->getNext();
  }
  return top;
}

// Returns 1 just for an item that queue_item_new turns down, which callers report as a duplicate.
// Success and a left-out item both give 0; callers tell them apart by the change in queue_count.
int online_manager::downloadItem(FXTreeItem* node, int idx) {
  const FXint id = node_id(node);
  auto it = online_items.find(id);
  if (it == online_items.end()) return 0;
  // The category is carried by its id: the answer's wait runs the main
  // window's chores, and a save among them may reorder the category array.
  const int category = category_id(idx);
  // An item whose answer cannot be had is left out: a queue item without an
  // answer would be of no use.
  if (!it->second->answer && !fetchAnswer(id)) return 0;
  // A negative index means that the category vanished during the wait.
  idx = category_index_by_id(category);
  if (idx < 0) return 0;
  queue_item* added = queue_item_new(it->second->question, it->second->answer, idx);
  if (!added) return 1;
  if (main_window && main_window->knowledgeManagerWindow) main_window->knowledgeManagerWindow->addQueuedItemNode(added);
  return 0;
}

int online_manager::downloadNode(FXTreeItem* node, int idx) {
  // An item is taken alone: proposals that hang below it are not followed.
  if (!online_is_category_node(node)) return downloadItem(node, idx);
  const int before = category_count();
  // May return an existing category of that name, so a repeated download merges into it. The count
  // taken before tells the two cases apart, and just a newly made category gets a node in the
  // knowledge manager.
  const int local = category_find_or_add(node->getText().text(), idx);
  const int local_id = category_id(local);
  if (category_count() > before && main_window && main_window->knowledgeManagerWindow)
    main_window->knowledgeManagerWindow->addCategoryNode(local);
  int duplicates = 0;
  // Walks nodes present in the tree, so the caller has to load the subtree first, and items taken
  // out by the visibility filter are not downloaded.
  for (FXTreeItem* child = node->getFirst(); child; child = child->getNext()) {
    // Looked up again for each child, because downloading the previous one may have moved or
    // removed the category.
    const int target = category_index_by_id(local_id);
    if (target < 0) break;
    duplicates += downloadNode(child, target);
  }
  return duplicates;
}

long online_manager::onCmdDownload(FXObject*, FXSelector, void*) {
  if (networkBusy()) return 1;
  catListDialog picker(this, CATLIST_CREATE, lang_text("Select a target category", "Wybierz docelową kategorię"));
  if (!picker.execute(PLACEMENT_CURSOR)) return 1;
  const int idx = picker.getSelectedCategory();
  if (idx < 0) return 1;
  // The picked index is turned into an id at once, since the loads and downloads below can reorder
  // the categories.
  const int target_id = category_id(idx);
  const std::vector<FXTreeItem*> nodes = topSelectedNodes();
  const int before = queue_count();
  int duplicates = 0;
  for (FXTreeItem* node : nodes) {
    // A depth of -1 loads the whole subtree now; downloadNode does not list categories itself.
    if (online_is_category_node(node)) loadChildren(node, -1);
    const int target = category_index_by_id(target_id);
    if (target < 0) break;
    duplicates += downloadNode(node, target);
  }
  // Counted from the queue, because downloadNode reports duplicates alone: 12 items before and 15
  // after make 3 added.
  const int added = queue_count() - before;
  if (added != 0 && main_window) {
    // The counters and the title are refreshed as chores, once the application is idle. If nothing
    // was added, the database is not marked as changed.
    getApp()->addChore(main_window, main_window_ids::ID_STATUS_COUNTERS);
    getApp()->addChore(main_window, main_window_ids::ID_TITLE);
    touch_db();
  }
  FXString text;
  if (duplicates == 0 && added == 0) {
    info_box(this, "No Elements Downloaded", "Brak pobranych elementów",
             lang_text("No elements were successfully downloaded.", "Żaden element nie został pomyślnie pobrany."));
  } else if (duplicates == 0 && added == 1) {
    info_box(this, "Element Downloaded", "Element pobrany",
             lang_text("One element was successfully downloaded into the queue.",
                       "Jeden element został pomyślnie pobrany i dodany do kolejki."));
  } else if (duplicates == 0) {
    text.format(lang_text("%d elements successfully downloaded into the queue.",
                          "%d elementy pomyślnie pobrane i dodane do kolejki."),
                added);
    info_box(this, "Elements Downloaded", "Elementy pobrany", text);
  } else if (duplicates == 1) {
    text.format(lang_text("The element already existed in the queue\n(i.e., there is an element in the queue that "
                          "has the same question and answer). Duplicate was discarded. %d elements were "
                          "successfuly added to the queue.",
                          "Element o takim samym pytaniu i odpowiedzi już istnieje w kolejce. Duplikat został "
                          "pominięty. %d elementy zostały dodane do kolejki."),
                added);
    info_box(this, "Element Already Exists", "Element już istnieje", text);
  } else {
    // Both translations must take the duplicates first and the added items second, as the
    // arguments follow in that order.
    text.format(lang_text("%d elements already existed in the queue (had the same question and answer).\n"
                          "Duplicates were discarded. %d elements were successfully added to the queue.",
                          "Niektóre elementy (%d) o takich samych pytaniach i odpowiedziach już istnieją w "
                          "kolejce.\nDuplikaty zostały pominięte. %d elementy zostały dodane do kolejki."),
                duplicates, added);
    info_box(this, "Elements Already Exist", "Elementy już istnieją", text);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Drag source

long online_manager::onTreeBeginDrag(FXObject* sender, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // A drag has to start on a node; empty space in the tree starts none.
  if (sender != tree || !event || !tree->getItemAt(event->win_x, event->win_y)) return 0;
  const FXDragType type = application->myDragTypeTreeList;
  // This announces the type alone. The nodes are handed over later, when a drop site asks and
  // onDndRequest answers.
  if (!tree->beginDrag(&type, 1)) return 0;
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_DNDMOVE_CURSOR));
  return 1;
}

long online_manager::onTreeDragged(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (!event || !tree->isDragging()) return 0;
  // Has to come before didAccept, as it tells the window under the pointer about the drag and so
  // brings about its answer.
  tree->handleDrag(event->root_x, event->root_y, DRAG_MOVE);
  const bool accepted = tree->didAccept() != DRAG_REJECT;
  // The space beside the knowledge manager's nodes may reject the drag and still be a valid
  // target, because onTreeEndDrag handles that drop itself. The cursor therefore follows both
  // tests.
  tree->setDragCursor(getApp()->getDefaultCursor(
      accepted || dragMayDownloadToKnowledgeManager(event->root_x, event->root_y) ? DEF_DNDMOVE_CURSOR
                                                                                : DEF_DNDSTOP_CURSOR));
  return 1;
}

long online_manager::onTreeEndDrag(FXObject*, FXSelector, void* ptr) {
  if (!tree->isDragging()) return 0;
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // Read while the drag is still on, since endDrag closes it.
  const bool accepted = tree->didAccept() != DRAG_REJECT;
  // A drop on a node of the knowledge manager is downloaded by its drop
  // handler; dropped beside its nodes, categories become main categories.
  tree->endDrag(accepted);
  tree->setDragCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
  // Limited to a drop that was not accepted; otherwise the drop handler and this call would
  // download the same nodes twice.
  if (!accepted && event && !networkBusy() && dragMayDownloadToKnowledgeManager(event->root_x, event->root_y))
    downloadToMainCategories();
  // Clears the token, so the node pointers of this offer cannot be taken after the drag, when the
  // nodes may be gone.
  online_drag_forget();
  return 1;
}

long online_manager::onDndRequest(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (!event || event->target != application->myDragTypeTreeList) return 0;
  FXuchar* data = nullptr;
  FXuint size = 0;
  // Offers the topmost selected nodes, so a node inside a dragged category is not handed over
  // twice. A new offer makes the token of the previous one useless.
  online_drag_offer(tree, topSelectedNodes(), &data, &size);
  // The tree takes over the buffer, so it is not freed here.
  tree->setDNDData(FROM_DRAGNDROP, event->target, data, size);
  return 1;
}

// Whether a drop here, beside the knowledge manager's nodes, downloads the
// dragged categories as main categories; items have no place there.
bool online_manager::dragMayDownloadToKnowledgeManager(FXint root_x, FXint root_y) const {
  knowledge_manager* km = main_window ? main_window->knowledgeManagerWindow : nullptr;
  if (!km || !km->shown() || !km->isTreeOrContentAt(root_x, root_y)) return false;
  // One selected item is enough to refuse the drop.
  for (FXTreeItem* node : selectedNodes)
    if (!online_is_category_node(node)) return false;
  // The loop finds nothing to refuse in an empty selection, which is turned down here.
  return !selectedNodes.empty();
}

void online_manager::downloadToMainCategories() {
  int duplicates = 0;
  for (FXTreeItem* node : topSelectedNodes()) {
    // main_window is used unchecked, relying on dragMayDownloadToKnowledgeManager having returned
    // true just before. The knowledge manager is read again for each node, and the loop ends once
    // it is gone.
    knowledge_manager* km = main_window->knowledgeManagerWindow;
    if (!km) break;
    // The null stands where a target node would go: dropped beside the nodes, the categories
    // become main ones.
    duplicates += km->downloadOnlineNode(km->treeList(), tree, nullptr, node, false);
  }
  if (knowledge_manager* km = main_window->knowledgeManagerWindow) km->postCountersAndTitle();
  FXString text;
  // Unlike onCmdDownload, this reports duplicates only; a download without them ends with no box.
  if (duplicates == 1) {
    info_box(this, "Element Already Exists", "Element już istnieje",
             lang_text("The element already existed in the queue\n(i.e., there is an element in the queue that has "
                       "the same question and answer). Duplicate was discarded.",
                       "Element już istnieje w kolejce\n(tj. element o takim samym pytaniu i odpowiedzi). Duplikat "
                       "został skasowany."));
  } else if (duplicates > 1) {
    text.format(lang_text("%d elements already existed in the queue\n(had the same question and answer). Duplicates "
                          "were discarded.",
                          "%d elementy już istnieją w kolejce\n(tj. elementy o takich samych pytaniach i "
                          "odpowiedziach). Duplikaty nie zostały dodane."),
                duplicates);
    info_box(this, "Elements Already Exist", "Elementy już istnieją", text);
  }
}
