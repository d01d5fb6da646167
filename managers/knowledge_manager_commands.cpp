// The knowledge manager's commands on its nodes: the context menu, edit and
// rename, delete, move to the queue, invert, copy to the queue inverted,
// change category, remove sticks, select all, the commands the main window
// sends while the manager is open, and the export of the selection.
//
// Before a command changes or frees records, the edits of the item on
// screen are stored into it and the main window forgets it; the command then
// shows the current node again. So the main window never holds a record the
// command freed, and no typed correction is lost.
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/formats.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "managers/catListDialog.h"
#include "managers/editCategoryName.h"
#include "managers/km_internal.h"
#include "managers/knowledge_manager.h"
#include "managers/manager_common.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Each row holds the English text and then the Polish one. Rows are found by the position that
// menuText gives them, so a row added or moved here must be added or moved there too. In the texts
// with tabs, FOX takes the part before the first tab as the label, the part between the tabs as
// the accelerator (empty here) and the part after the second as the help text.
const char* const kMenuTexts[][2] = {
      {"Create New Category...", "Utwórz nową kategorię..."},
      {"Rename", "Zmień nazwę"},
      {"Edit", "Edytuj"},
      {"Remove hard-stick", "Usuń mocne sklejenie"},
      {"Remove soft-stick", "Usuń lekkie sklejenie"},
      {"Delete", "Usuń"},
      {"Move Up", "Przesuń w górę"},
      {"Move Down", "Przesuń w dół"},
      {"Change Category...", "Zmień kategorię..."},
      {"Copy To The Queue With Inverted Q/A...", "Kopiuj do kolejki z odwróconym P/O..."},
      {"Move To The Queue\t\tReset learning data and move to the queue.",
       "Przenieś do kolejki\t\tZresetuj dane nauki i przenieś do kolejki."},
      {"Category Settings", "Ustawienia kategorii"},
      {"Change &Background Color...\t\tChange background color for items in the category.",
       "Zmień kolor &tła...\t\tZmień kolor tła elementów kategorii."},
      {"Change Default Font Color...\t\tChange default font color for items in the category.",
       "Zmień domyślny kolor czcionki...\t\tZmień domyślny kolor czcionki elementów kategorii."},
      {"Questions Font...\t\tChange question font for items in the the category.",
       "Czcionka pytań...\t\tZmień czcionkę pytań elementów kategorii."},
      {"Answers Font...\t\tChange answer font for items in the category.",
       "Czcionka odpowiedzi...\t\tZmień czcionkę odpowiedzi elementów kategorii."},
      {"Questions/Answers Images...", "Obrazki pytań/odpowiedzi..."},
      {"Create New Subcategory...", "Utwórz nową podkategorię..."},
      {"Export", "Eksport"},
      {"Export To TL Format..", "Eksport do formatu TL.."},
      {"Export To SM Format...", "Eksport do formatu SM..."},
      {"Export To Tab-Delimited Format...", "Eksport do formatu rozdzielanego tabulatorem..."},
      {"Export To CSV Format...", "Eksport do formatu CSV..."},
};

// Positions in kMenuTexts, from M_NEW_CATEGORY = 0 to M_EXPORT_TAGGED = 19. The last three rows
// have no name here: the menu reaches them as M_EXPORT_TAGGED + 1 to + 3, so the four export rows
// must stay together at the end.
enum menuText {
  M_NEW_CATEGORY, M_RENAME, M_EDIT, M_REMOVE_HARD, M_REMOVE_SOFT, M_DELETE, M_MOVE_UP, M_MOVE_DOWN,
  M_CHANGE_CATEGORY, M_COPY_INVERTED, M_MOVE_TO_QUEUE, M_CATEGORY_SETTINGS, M_BACK_COLOR, M_FONT_COLOR,
  M_QUESTIONS_FONT, M_ANSWERS_FONT, M_IMAGES, M_NEW_SUBCATEGORY, M_EXPORT, M_EXPORT_TAGGED
};

// The index is not checked, so it must be a menuText value or one of the three export rows behind
// the last of them.
const char* text_of(int which) { return lang_text(kMenuTexts[which][0], kMenuTexts[which][1]); }

// The summary of a copy to the queue, by added and discarded counts.
FXString copy_report(int added, int discarded) {
  // Indexed by added count, discarded count and language, where index 2 stands for two or more.
  // The number of %d in a text must be the same in both languages and must fit the format call
  // chosen below.
  static const char* const texts[3][3][2] = {
      {{"No item has been added to the queue.", "Żadna jednostka nie została dodana do kolejki."},
       {"No item has been added to the queue, and one item was discarded,\nbecause such item already existed in "
        "the queue.",
        "Żadna jednostka nie została dodana do kolejki;\njedna jednostka została zignorowana, ponieważ taka sama "
        "jednostka jest już w kolejce."},
       {"No item has been added to the queue, %d items were discarded, because they already existed in the queue.",
        "Żadna jednostka nie została dodana do kolejki,\n%d jednostek już istniało w kolejce."}},
      {{"One item has been successfully added to the queue with inverted question/answer.",
        "Jedna jednostka została pomyślnie dodana do kolejki z odwróconym pytaniem/odpowiedzią."},
       {"One item has been successfully added to the queue with inverted question/answer,\nand one item was "
        "discarded, because such item already existed in the queue.",
        "Jedna jednostka została pomyślnie dodana do kolejki z odwróconym pytaniem/odpowiedzią.\nJedna jednostka "
        "została zignorowana, ponieważ taka sama jednostka jest już w kolejce."},
       {"One item has been successfully added to the queue with inverted question/answer,\n%d items were "
        "discarded, because they already existed in the queue.",
        "Jedna jednostka zostało pomyślnie dodana do kolejki z odwróconym pytaniem/odpowiedzią,\n%d jednostek "
        "już istniało w kolejce."}},
      {{"%d items have been successfully added to the queue with inverted question/answer.",
        "%d jednostek zostało pomyślnie dodanych do kolejki z odwróconym pytaniem/odpowiedzią."},
       {"%d items have been successfully added to the queue with inverted question/answer,\none item was "
        "discarded, because such item already existed in the queue.",
        "%d jednostek zostało pomyślnie dodanych do kolejki z odwróconym pytaniem/odpowiedzią,\njeden eleemnt "
        "został zignorowany, ponieważ już istniał w kolejce."},
       {"%d items have been successfully added to the queue with inverted question/answer,\n%d items were "
        "discarded, because they already existed in the queue.",
        "%d jednostek zostało pomyślnie dodanych do kolejki z odwróconym pytaniem/odpowiedzią,\n%d jednostek "
        "zostało zignorowanych, ponieważ już istniały w kolejce."}},
  };
  // Counts from two upwards share one text. With added = 5 and discarded = 1, a is 2 and r is 1,
  // the pattern has one %d, and the second branch below fills it with 5.
  const int a = added >= 2 ? 2 : added, r = discarded >= 2 ? 2 : discarded;
  const char* pattern = lang_text(texts[a][r][0], texts[a][r][1]);
  FXString text;
  // A count is passed to format just where it is two or more, because the texts for none and one
  // spell it out. With added = 1 and discarded = 3 the third branch passes 3 alone; passing both
  // counts there would print the 1 in its place.
  if (a == 2 && r == 2)
    text.format(pattern, added, discarded);
  else if (a == 2)
    text.format(pattern, added);
  else if (r == 2)
    text.format(pattern, discarded);
  else
    text = pattern;
  return text;
}

// Maps the command of an export menu entry to the format constant used by the writers. A selector
// not listed, which includes ID_KM_EXPORT_TAGGED, gives the tagged format.
int export_format(FXSelector id) {
  switch (id) {
    case knowledge_manager::ID_KM_EXPORT_QA: return kFormatQA;
    case knowledge_manager::ID_KM_EXPORT_TSV: return kFormatTsv;
    case knowledge_manager::ID_KM_EXPORT_CSV: return kFormatCsv;
    default: return kFormatTagged;
  }
}

// Writes whole categories, picked by the filter, and hands back the writer's result unchanged. Its
// default matches the one in export_format, so a format added to one switch needs a case in the
// other.
int export_categories(int format, const char* path, const category_filter* filter) {
  switch (format) {
    case kFormatQA: return export_qa(path, filter);
    case kFormatTsv: return export_tsv(path, filter);
    case kFormatCsv: return export_csv(path, filter);
    default: return export_tagged(path, filter);
  }
}

}  // namespace

// ---- context menu ---------------------------------------------------------------------

long knowledge_manager::onTreeRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // If the pointer moved between press and release, the user was dragging and wants no menu.
  if (!event || event->moved) return 1;
  FXTreeItem* h = tree->getItemAt(event->win_x, event->win_y);
  // getItemAt goes by the row, so it also finds a node when the pointer is in the blank area
  // beside its label. hitItem returns 0 there, and the click then counts as one on empty space.
  if (h && !tree->hitItem(h, event->win_x, event->win_y)) h = nullptr;
  // A node under the pointer adds 4, so one number tells both what is selected and where the click
  // fell. A selection value of 1 gives 1 beside the nodes, which leads to the short menu, and 5 on
  // a node, which leads to the full one.
  const int k = selectionKinds() + (h ? 4 : 0);
  const size_t n = selectedNodes.size();
  // Set when exactly one node is selected, and null otherwise; the entries that make sense for a
  // single node test it.
  FXTreeItem* only = n == 1 ? *selectedNodes.begin() : nullptr;
  const bool onlyCategory = only && is_category_node(only);

  // The panes live on the stack and own the entries created in them with new, so leaving the
  // function frees the whole menu. That is why the function must not return before the popup is
  // closed.
  FXMenuPane pane(this);
  FXMenuPane exportPane(this);
  FXMenuPane settingsPane(this);
  // Text and command advance together: f = 2 pairs the third export row with ID_KM_EXPORT_TAGGED +
  // 2. The four command ids must therefore be consecutive and in the order of the rows.
  for (int f = 0; f < 4; ++f)
    new FXMenuCommand(&exportPane, text_of(M_EXPORT_TAGGED + f), nullptr, this, ID_KM_EXPORT_TAGGED + f);
  // The icon argument is a position in the table of menuIcon(), not in the text table.
  auto entry = [&](FXMenuPane* p, int text, int icon, FXSelector id) {
    return new FXMenuCommand(p, text_of(text), menuIcon(icon), this, id);
  };
  // The entries that close both the short and the full menu, kept in one place so the two menus
  // end alike.
  auto tail = [&]() {
    entry(&pane, M_NEW_CATEGORY, 5, ID_KM_NEW_CATEGORY);
    new FXMenuSeparator(&pane);
    new FXMenuCascade(&pane, text_of(M_EXPORT), menuIcon(13), &exportPane);
  };
  // With nothing selected and no node under the pointer, a new category is the one thing offered;
  // there is nothing to delete or export.
  if (k == 0) {
    entry(&pane, M_NEW_CATEGORY, 5, ID_KM_NEW_CATEGORY);
  } else if (k < 4) {
    tail();
  } else {
    if (only) {
      entry(&pane, onlyCategory ? M_RENAME : M_EDIT, 2, ID_KM_EDIT);
      if (isElementNode(h)) {
        const element* e = static_cast<const element*>(h->getData());
        // One entry at most is made for the sticks. An element with both shows the hard one, but
        // both entries send the same command, and that clears whichever sticks are set.
        if (e->hstick)
          entry(&pane, M_REMOVE_HARD, 9, ID_KM_REMOVE_STICK);
        else if (e->sstick)
          entry(&pane, M_REMOVE_SOFT, 9, ID_KM_REMOVE_STICK);
      }
    }
    entry(&pane, M_DELETE, 3, ID_KM_DELETE)->setAccelText("Del");
    new FXMenuSeparator(&pane);
    // Moving up or down swaps a category with a neighbour on its own level, so an entry appears
    // when the sibling on that side is a category too. The first category of a level gets no Move
    // Up; the separator is added if at least one of the two entries was made.
    if (onlyCategory) {
      bool moves = false;
      if (h && is_category_node(h->getPrev())) {
        entry(&pane, M_MOVE_UP, 0, ID_KM_MOVE_UP)->setAccelText("F1");
        moves = true;
      }
      if (h && is_category_node(h->getNext())) {
        entry(&pane, M_MOVE_DOWN, 1, ID_KM_MOVE_DOWN)->setAccelText("F2");
        moves = true;
      }
      if (moves) new FXMenuSeparator(&pane);
    }
    if ((k == 4 || k == 5) && !is_category_node(h)) entry(&pane, M_CHANGE_CATEGORY, 6, ID_KM_CHANGE_CATEGORY);
    entry(&pane, M_COPY_INVERTED, 7, ID_KM_COPY_INVERTED);
    // Learning data belongs to elements, so a selection without an element node gets no entry for
    // moving to the queue.
    bool anyElement = false;
    for (FXTreeItem* node : selectedNodes) anyElement = anyElement || isElementNode(node);
    if (anyElement) {
      entry(&pane, M_MOVE_TO_QUEUE, 8, ID_KM_MOVE_TO_QUEUE)
          ->setAccelText(accel_text(static_cast<FXHotKey>(application->keyshortcuts->slots[37])));
      new FXMenuSeparator(&pane);
    }
    if (onlyCategory) {
      entry(&settingsPane, M_BACK_COLOR, 4, ID_KM_BACK_COLOR);
      entry(&settingsPane, M_FONT_COLOR, 4, ID_KM_FONT_COLOR);
      new FXMenuSeparator(&settingsPane);
      entry(&settingsPane, M_QUESTIONS_FONT, 10, ID_KM_QUESTIONS_FONT);
      entry(&settingsPane, M_ANSWERS_FONT, 10, ID_KM_ANSWERS_FONT);
      new FXMenuSeparator(&settingsPane);
      entry(&settingsPane, M_IMAGES, 12, ID_KM_CATEGORY_IMAGES);
      new FXMenuCascade(&pane, text_of(M_CATEGORY_SETTINGS), menuIcon(11), &settingsPane);
      new FXMenuSeparator(&pane);
      entry(&pane, M_NEW_SUBCATEGORY, 5, ID_KM_NEW_SUBCATEGORY);
    }
    tail();
  }
  // The panes are built after the manager's window already exists, so they need their own create()
  // before they can be shown.
  pane.create();
  pane.popup(nullptr, event->root_x, event->root_y);
  // Runs a nested event loop until the pane is hidden. Without it the function would return at
  // once and destroy the menu while it is on screen.
  getApp()->runModalWhileShown(&pane);
  return 1;
}

// ---- edit and rename ----------------------------------------------------------------------

long knowledge_manager::onCmdEdit(FXObject*, FXSelector, void*) {
  // Works on the tree's current item and not on the selection. An item is handed to the main
  // window for editing; a category is renamed in a dialog.
  FXTreeItem* node = tree->getCurrentItem();
  qv_window* w = main_window;
  if (!node || !w) return 1;
  if (isItemNode(node)) {
    storeAndForgetShownItem();
    km_last_node = keyOf(node);
    // Editing ends the manager: the main window takes the item into its own
    // edit mode.
    getApp()->removeChore(this, ID_KM_CHORE_CATEGORY_INFO);
    if (isQueuedNode(node))
      w->editQueueItem(static_cast<queue_item*>(node->getData()));
    else
      w->editItem(static_cast<element*>(node->getData()));
    // The manager cannot delete itself here, because this handler is still running inside it. It
    // hides, sets the closed flag and leaves the deletion to a chore that the main window gets
    // once the event loop is idle.
    closed = true;
    hide();
    getApp()->addChore(w, main_window_ids::ID_DELETE_KNOWLEDGE_MANAGER);
    return 1;
  }
  // A negative index means the node stands for no category, and there is nothing to rename.
  const int i = tree_item_category_index(node);
  if (i < 0) return 1;
  category* c = category_at(i);
  editCategoryName dialog(this, catNameForm::rename, c->name);
  if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
  // The typed text is first brought into the form in which names are stored, so the duplicate
  // check and the saved name use the same string.
  const FXString name = FXString(category_stored_name(dialog.getText().text()).c_str());
  // A name has to be unique among the categories with the same parent; a main category is checked
  // with parent -1. On a clash the old name stays and the dialog is not opened again.
  if (category_name_exists(name.text(), category_is_root(i) ? -1 : c->parent)) {
    km::inform(this, "Category Already Exists", "Kategoria już istnieje",
               lang_text("Category having the name already exists.", "Kategoria o tej nazwie już istnieje."));
    return 1;
  }
  // The record owns its name as a malloc'ed string. The old one is freed after the dialog, which
  // was given it as the initial text, and the label is made from the new copy.
  free(c->name);
  c->name = xstrdup(name.text());
  node->setText(km::label_of(c->name));
  tree->updateItem(node);
  w->setModified(4);
  return 1;
}

// A category opens or closes and an item goes to editing. Without a node in the message the
// current one is used.
long knowledge_manager::onTreeDoubleClicked(FXObject*, FXSelector, void* ptr) {
  FXTreeItem* node = static_cast<FXTreeItem*>(ptr);
  if (!node) node = tree->getCurrentItem();
  if (!node) return 1;
  if (is_category_node(node)) {
    if (node->isExpanded())
      tree->collapseTree(node, FALSE);
    else
      tree->expandTree(node, FALSE);
    return 1;
  }
  return onCmdEdit(nullptr, 0, nullptr);
}

// ---- delete -------------------------------------------------------------------------------------

long knowledge_manager::onCmdDelete(FXObject*, FXSelector sel, void*) {
  if (selectedNodes.empty()) return 1;
  // Has to be worked out now, since the selection is cleared before the value is used at the end.
  const bool single = selectedNodes.size() == 1 && isItemNode(*selectedNodes.begin());
  // The question belongs to the menu's own command; when another selector leads here, the deletion
  // goes ahead without asking.
  if (FXSELID(sel) == ID_KM_DELETE) {
    FXString text;
    if (selectedNodes.size() > 1)
      text = lang_text("Delete selected elements?", "Skasować zaznaczone elementy?");
    else if (is_category_node(*selectedNodes.begin()))
      text = lang_text("Delete selected category?", "Skasować zaznaczoną kategorię?");
    else
      text = lang_text("Delete selected element?", "Skasować zaznaczony element?");
    if (!km::ask_yes_no_default_no(this, "Deleting", "Kasowanie", text)) return 1;
  }
  qv_window* w = main_window;
  storeAndForgetShownItem();
  km::remembered_categories remembered;
  std::vector<int> categoryIds;
  // The loop runs over a copy, because removing nodes from the tree may change the set of selected
  // nodes underneath it.
  std::vector<FXTreeItem*> nodes(selectedNodes.begin(), selectedNodes.end());
  for (FXTreeItem* node : nodes) {
    if (is_category_node(node)) {
      // Categories are put off until the items are done, and kept by id. Deleting one category can
      // shift the indices of the others, and the item nodes still need their records when the loop
      // reaches them.
      categoryIds.push_back(tree_item_category_id(node));
      continue;
    }
    if (!isItemNode(node)) continue;
    if (isElementNode(node)) {
      if (w) w->deleteItemWithMedia(static_cast<element*>(node->getData()));
    } else if (w) {
      w->deleteQueueItemWithMedia(static_cast<queue_item*>(node->getData()));
    }
    // The node goes after its record, because the record is found through the node's data.
    removeItemNodeWithIcons(node);
  }
  selectedNodes.clear();
  int deleted = 0;
  for (int id : categoryIds) {
    // A subcategory of another deleted category may be gone already.
    if (category_index_by_id(id) < 0) continue;
    category_delete_by_id(id);
    ++deleted;
  }
  // Deleted categories change the tree too much for single removals, so it is filled anew. Items
  // alone were already taken out one by one above.
  if (deleted) {
    remembered.restore();
    fillTree(km_node_key(), nullptr, nullptr);
  }
  clearMainDisplay(false);
  // After a single item the manager moves on to the node that is now current, shows it and selects
  // it, so that items can be deleted one after another. The tree was not refilled in this case,
  // because no category was involved.
  if (single) {
    showCurrentNode();
    if (FXTreeItem* current = tree->getCurrentItem()) {
      tree->makeItemVisible(current);
      selectNode(current);
    }
  }
  return 1;
}

// Deletes the item on screen, whatever is selected in the tree. The item is either an element or a
// queue item; with neither shown, nothing happens.
long knowledge_manager::onCmdDeleteCurrent(FXObject*, FXSelector, void*) {
  qv_window* w = main_window;
  void* record = current_element ? static_cast<void*>(current_element) : static_cast<void*>(current_queue_item);
  if (!w || !record) return 1;
  FXTreeItem* node = tree->getCurrentItem();
  // The current node is used if it holds the record; otherwise the tree is searched. The search
  // may find nothing, and then the record is deleted all the same and just the node step is left
  // out.
  if (!node || node->getData() != record) node = itemNodeByRecord(record);
  element* e = current_element;
  queue_item* q = current_queue_item;
  // Both pointers are cleared before the record is freed, so nothing called from here on can reach
  // it through them. The copies e and q carry it to the deletion.
  current_element = nullptr;
  current_queue_item = nullptr;
  if (node) removeItemNodeWithIcons(node);
  if (e)
    w->deleteItemWithMedia(e);
  else
    w->deleteQueueItemWithMedia(q);
  clearMainDisplay(true);
  touch_db();
  return 1;
}

// ---- move to the queue --------------------------------------------------------------------------

long knowledge_manager::onCmdMoveToQueue(FXObject*, FXSelector, void*) {
  qv_window* w = main_window;
  if (!w) return 1;
  const std::vector<FXTreeItem*> items = collectSelectedItems();
  std::vector<FXTreeItem*> elements;
  for (FXTreeItem* node : items)
    if (node->getOpenIcon() == elementIcon) elements.push_back(node);
  if (elements.empty()) return 1;
  bool yes;
  // Asks about one item by itself and otherwise gives a number. A single selected category also
  // takes the second way, because it can stand for many items.
  if (selectedNodes.size() == 1 && isItemNode(*selectedNodes.begin())) {
    yes = km::ask_yes_no_default_no(
        this, "Reset Selected Element's Learning Data", "Resetowanie nauki wybranego elementu",
        lang_text("Reset learning data of the selected element and move it to the queue?",
                  "Czy zresetować dane procesu nauki elementu i przenieść go do kolejki?"));
  } else {
    FXString text;
    text.format(lang_text("Reset learning data of the selected elements (%d) and move them to the queue?",
                          "Czy zresetować dane procesu nauki zaznaczonych elementów (%d) i przenieść je do kolejki?"),
                static_cast<int>(items.size()));
    yes = km::ask_yes_no_default_no(this, "Reset Selected Elements' Learning Data",
                                    "Resetowanie nauki zaznaczonych elementów", text);
  }
  if (!yes) return 1;
  // Whatever is on screen keeps its corrections, one node or many.
  storeAndForgetShownItem();
  for (FXTreeItem* node : elements) {
    // The element must not be used after this call: its place is taken by the queue item returned.
    // Null means that the queue already had the same question and answer, and then the node goes
    // as well.
    queue_item* made = w->resetItemToQueue(static_cast<element*>(node->getData()));
    if (made)
      nodeBecameQueued(node, made);
    else
      removeItemNodeWithIcons(node);
  }
  // Called once after the loop, so the work that follows a queue change is not repeated for each
  // node.
  finishQueueChange();
  return 1;
}

// Moves the element on screen to the queue without asking. Its node may be missing from the tree,
// and the steps on the node are then skipped.
long knowledge_manager::onCmdMoveCurrentToQueue(FXObject*, FXSelector, void*) {
  qv_window* w = main_window;
  element* e = current_element;
  if (!w || !e) return 1;
  FXTreeItem* node = tree->getCurrentItem();
  if (!node || node->getData() != e || !isElementNode(node)) node = elementNodeOf(e);
  postCountersAndTitle();
  // The edits go into the element first, so the queue item gets the corrected text and the search
  // for a duplicate sees it too. The pointer is cleared next, because the reset below ends the
  // element's life.
  w->storeEditsToItem(e, false);
  current_element = nullptr;
  queue_item* made = w->resetItemToQueue(e);
  if (made) {
    if (node) nodeBecameQueued(node, made);
    // With no record marked as shown, showCurrentNode() starts afresh and displays the node with
    // its new queue item.
    current_queue_item = nullptr;
    showCurrentNode();
    touch_db();
    return 1;
  }
  km::inform(this, "Element Already Exists", "Element już istnieje",
             lang_text("The element already existed in the queue\n(i.e., there is an element in the queue that has "
                       "the same question and answer). Duplicate was discarded.",
                       "Element już istnieje w kolejce\n(tj. element o takim samym pytaniu i odpowiedzi). Duplikat "
                       "został skasowany."));
  if (node) removeItemNodeWithIcons(node);
  return 1;
}

// ---- invert and copy ------------------------------------------------------------------------------

long knowledge_manager::onCmdInvertQA(FXObject*, FXSelector, void*) {
  // Typed corrections must be stored before the swap. Stored later, they would put the question
  // and answer of the screen back into the fields in the old order.
  storeAndForgetShownItem();
  for (FXTreeItem* node : selectedNodes) {
    if (is_category_node(node)) {
      category_swap_qa(tree_item_category_index(node));
      // A label is a copy of the question's text, so the items directly under the category need
      // new labels after the swap.
      for (FXTreeItem* child = node->getFirst(); child; child = child->getNext())
        if (isElementNode(child))
          child->setText(km::label_of(static_cast<element*>(child->getData())->q));
        else if (isQueuedNode(child))
          child->setText(km::label_of(static_cast<queue_item*>(child->getData())->q));
    } else if (isElementNode(node)) {
      element* e = static_cast<element*>(node->getData());
      // Swaps the two pointers; no text is copied or freed. An element with the question "dog" and
      // the answer "pies" now asks "pies", and its label says so.
      std::swap(e->q, e->a);
      node->setText(km::label_of(e->q));
    } else if (isQueuedNode(node)) {
      queue_item* q = static_cast<queue_item*>(node->getData());
      std::swap(q->q, q->a);
      // The queue's index depends on the texts of its items, so it has to be dropped when they
      // change places. The swap of an element above needs no such step.
      queue_index_invalidate();
      node->setText(km::label_of(q->q));
    }
  }
  tree->update();
  touch_db();
  showCurrentNode();
  return 1;
}

// Asks for a category and puts an inverted copy of the selected items into the queue there. The
// originals stay as they are, with the learning data of the elements.
long knowledge_manager::on_copy_to_queue_with_inverted_qa(FXObject*, FXSelector, void*) {
  int destinationId;
  {
    // The block ends the dialog's life before the copying starts; the chosen id is all that
    // outlives it.
    catListDialog picker(this, 0, lang_text("Select a Destination Category", "Wybierz docelową kategorię"));
    if (!picker.execute(PLACEMENT_CURSOR)) return 1;
    destinationId = picker.currentItem();
  }
  FXTreeItem* destination = categoryNodeById(destinationId);
  const int d = category_index_by_id(destinationId);
  // Both forms of the destination are needed: the index for the new records and the node for
  // showing them in the tree.
  if (!destination || d < 0) {
    log_error("%s(): tiDst==NULL\n", "on_copy_to_queue_with_inverted_qa");
    return 1;
  }
  const std::vector<FXTreeItem*> items = collectSelectedItems();
  storeAndForgetShownItem();
  int added = 0, discarded = 0;
  for (FXTreeItem* node : items) {
    const char* q;
    const char* a;
    if (isElementNode(node)) {
      q = static_cast<element*>(node->getData())->q;
      a = static_cast<element*>(node->getData())->a;
    } else {
      q = static_cast<queue_item*>(node->getData())->q;
      a = static_cast<queue_item*>(node->getData())->a;
    }
    // The answer becomes the new question, so an item without one is left out. It counts neither
    // as added nor as discarded, and the two numbers in the report can add up to less than the
    // selection.
    if (!a) continue;
    // The answer is passed as the question and the other way round; a missing question becomes an
    // empty answer. For "dog" / "pies" the new item is "pies" / "dog". Null means that the queue
    // already holds such an item.
    queue_item* made = queue_item_new(a, q ? q : "", d);
    if (!made) {
      ++discarded;
      continue;
    }
    ++added;
    queueNodeUnder(destination, made);
    markAncestorsNonEmpty(destination);
  }
  km::inform(this, "Done", "Zrobione", copy_report(added, discarded));
  finishQueueChange();
  return 1;
}

// ---- change category --------------------------------------------------------------------------------

long knowledge_manager::onCmdChangeCategory(FXObject*, FXSelector, void*) {
  if (selectedNodes.empty()) return 1;
  int destinationId;
  {
    catListDialog picker(this, 0, lang_text("Select a Category", "Wybierz kategorię"));
    if (!picker.execute(PLACEMENT_CURSOR)) return 1;
    destinationId = picker.currentItem();
  }
  FXTreeItem* destination = categoryNodeById(destinationId);
  if (!destination || category_index_by_id(destinationId) < 0) return 1;
  // Set up before the first change and restored after the last one, so it spans all the moves and
  // merges between them.
  km::remembered_categories remembered;
  const std::vector<FXTreeItem*> nodes(selectedNodes.begin(), selectedNodes.end());
  for (FXTreeItem* node : nodes) {
    if (!isItemNode(node)) continue;
    moveNodeUnder(node, destination);
    // The index is looked up from the id for each item, so that no stored index has to stay right
    // while the data changes.
    setItemCategory(node, category_index_by_id(destinationId));
  }
  std::vector<FXTreeItem*> categories;
  for (FXTreeItem* node : nodes) {
    if (!is_category_node(node)) continue;
    bool inside = false;  // the destination lies in the category's own subtree
    // Walks from the destination up to the top of the tree, starting with the destination itself.
    // If B lies in A and both A and B are selected for a move into B, the walk meets B and then A,
    // and both are left out; moving A would make it its own descendant.
    for (const FXTreeItem* n = destination; n; n = n->getParent()) inside = inside || n == node;
    if (!inside) categories.push_back(node);
  }
  touch_db();
  // Categories follow once all items have moved, because reparenting can merge categories and
  // change indices and nodes. That is also why the colours below look the index up once more.
  reparentCategories(categories, destination);
  remembered.restore();
  if (qv_window* w = main_window) {
    w->applyCategoryColors(category_index_by_id(destinationId));
    if (!application->alwaysdefaultcat) w->showCategoryLabel();
  }
  return 1;
}

// ---- sticks and small commands ------------------------------------------------------------------------

long knowledge_manager::onCmdRemoveStick(FXObject*, FXSelector, void*) {
  FXTreeItem* node = tree->getCurrentItem();
  if (!isElementNode(node)) return 1;
  element* e = static_cast<element*>(node->getData());
  // Both flags are read before either is cleared, since they decide which of the two stuck views
  // has to be rebuilt. An element without sticks changes nothing and marks nothing as modified.
  const bool soft = e->sstick != 0, hard = e->hstick != 0;
  if (soft) e->sstick = 0;
  if (hard) e->hstick = 0;
  if (soft) {
    rebuildStuckView(false);
    if (main_window) main_window->setModified(4);
  }
  if (hard) {
    rebuildStuckView(true);
    if (main_window) main_window->setModified(4);
  }
  return 1;
}

long knowledge_manager::onCmdSelectAll(FXObject*, FXSelector, void*) {
  // getBelow() goes through the children of closed nodes too, so items hidden in collapsed
  // categories are also selected.
  for (FXTreeItem* node = tree->getFirstItem(); node; node = node->getBelow()) selectNode(node);
  return 1;
}

long knowledge_manager::onCmdFocusMainWindow(FXObject*, FXSelector, void*) {
  if (FXWindow* owner = getOwner()) owner->setFocus();
  return 1;
}

// Brings the current node's label into line with its question after the text has changed
// elsewhere. A category node is left alone.
long knowledge_manager::onCmdRefreshLabel(FXObject*, FXSelector, void*) {
  FXTreeItem* node = tree->getCurrentItem();
  if (isElementNode(node))
    node->setText(km::label_of(static_cast<element*>(node->getData())->q));
  else if (isQueuedNode(node))
    node->setText(km::label_of(static_cast<queue_item*>(node->getData())->q));
  else
    return 1;
  tree->updateItem(node);
  return 1;
}

// ---- export -----------------------------------------------------------------------------------------------

long knowledge_manager::onCmdExport(FXObject*, FXSelector sel, void*) {
  const int format = export_format(FXSELID(sel));
  // Gathered before the file is chosen. The function passed on below refers to this list and runs
  // while the handler is still active, so the references stay valid.
  const std::vector<FXTreeItem*> items = collectSelectedItems();
  export_to_chosen_file(this, [&](const char* path) {
    // Selected categories on their own are exported as a whole through a filter. As soon as an
    // item is among the selected nodes, the collected items are written one by one instead.
    if (selectionIsCategoriesOnly()) {
      category_filter* filter = selectedCategoryFilter();
      const int written = export_categories(format, path, filter);
      // The filter comes as an array that this code owns, and it is freed after the writer has
      // finished with it.
      delete[] filter;
      return written;
    }
    // Elements and queue items are brought to one record of question, answer and category, so a
    // single writer can handle a mixed selection in the order in which it was collected.
    std::vector<export_record> records;
    records.reserve(items.size());
    for (FXTreeItem* node : items) {
      if (isElementNode(node)) {
        const element* e = static_cast<const element*>(node->getData());
        records.push_back({e->q, e->a, e->ctgr});
      } else {
        const queue_item* q = static_cast<const queue_item*>(node->getData());
        records.push_back({q->q, q->a, q->ctgr});
      }
    }
    return export_records(path, format, records.data(), static_cast<int>(records.size()));
  });
  return 1;
}
