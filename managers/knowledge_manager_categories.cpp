// The knowledge manager's category commands: new categories and
// subcategories, moving a category among its siblings, and how a category's
// items look in the main window (background and text colours, question and
// answer fonts, pictures).
#include <cstdlib>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "managers/editCategoryName.h"
#include "managers/km_internal.h"
#include "managers/knowledge_manager.h"
#include "widgets/backcolor_dialog11.h"
#include "widgets/catImgDialog.h"
#include "window/qv_window.h"

namespace {

// The category of the current node when that node is a category node, else -1.
int current_category_node_index(const FXTreeList* tree) {
  const FXTreeItem* node = tree->getCurrentItem();
  return is_category_node(node) ? tree_item_category_index(node) : -1;
}

// The old string goes back to free(), so a pointer taken from the field earlier is dead after this
// call. An empty value is stored as null, which choose_font reads as no font set yet.
void replace_text(char*& field, const FXString& value) {
  free(field);
  field = value.empty() ? nullptr : xstrdup(value.text());
}

}  // namespace

// The name is looked up before anything is created, so typing the name of an existing category
// leads to its node. Whether a node already exists for the returned index decides between plain
// selection and adding one.
void knowledge_manager::newCategory(FXTreeItem* parent) {
  const int parentIndex = parent ? tree_item_category_index(parent) : -1;
  editCategoryName dialog(this, catNameForm::newCategory, nullptr);
  if (dialog.execute(PLACEMENT_CURSOR) != 1) return;
  // A parent index of -1 asks for a main category.
  const int made = category_find_or_add(dialog.getText().text(), parentIndex);
  FXTreeItem* node = categoryNodeByIndex(made);
  // With a node already in the tree, the database is not marked as changed and the existing node
  // is selected below.
  if (!node) {
    touch_db();
    node = appendCategoryNode(parent, made, emptyCategoryIcon);
    // Siblings are sorted under a parent node; a new main category stays where appendCategoryNode
    // put it.
    if (parent) tree->sortChildItems(parent);
  }
  // FALSE suppresses the tree's notification, so selectNode has to bring the selection set in step
  // itself.
  tree->setCurrentItem(node, FALSE);
  selectNode(node);
  tree->makeItemVisible(node);
}

long knowledge_manager::onCmdNewCategory(FXObject*, FXSelector, void*) {
  newCategory(nullptr);
  return 1;
}

long knowledge_manager::onCmdNewSubcategory(FXObject*, FXSelector, void*) {
  FXTreeItem* current = tree->getCurrentItem();
  // With an item node current, the command falls back to making a main category.
  newCategory(is_category_node(current) ? current : nullptr);
  return 1;
}

// ---- move up and down -----------------------------------------------------------------

namespace {

void move_among_siblings(knowledge_manager* km, bool up) {
  FXTreeList* tree = km->treeList();
  FXTreeItem* c = tree->getCurrentItem();
  if (!c) return;
  // Both calls stay within one parent and give null at the ends, so the first sibling can't go up
  // nor the last one down.
  FXTreeItem* s = up ? c->getPrev() : c->getNext();
  if (!s || !is_category_node(s)) return;
  // This comes after the neighbour test, so the message appears for an item beside a category; an
  // item beside another item is left alone silently.
  if (!is_category_node(c)) {
    km::inform(km, "Move", "Przesuwanie",
               up ? lang_text("Sorry, only categories can be moved up and down.",
                              "Tylko kategorie mogą być przesuwane w górę i w dół.")
                  : lang_text("Only categories can be moved up and down.",
                              "Tylko kategorie mogą być przesuwane w górę i w dół."));
    return;
  }
  // The remembered categories keep naming the same two categories.
  km::remembered_categories remembered;
  // Both indexes are read before the swap changes them. The nodes hold category ids, so their data
  // stays valid afterwards.
  category_swap(tree_item_category_index(c), tree_item_category_index(s));
  remembered.restore();
  // moveItem puts c before its first argument, and null means last. With siblings A, B, C and B
  // current, up inserts before A, giving B, A, C; down passes C's next, null, giving A, C, B.
  tree->moveItem(up ? s : s->getNext(), c->getParent(), c);
  tree->makeItemVisible(c);
}

}  // namespace

long knowledge_manager::onCmdMoveUp(FXObject*, FXSelector, void*) {
  move_among_siblings(this, true);
  return 1;
}

long knowledge_manager::onCmdMoveDown(FXObject*, FXSelector, void*) {
  move_among_siblings(this, false);
  return 1;
}

// ---- colours, fonts, pictures -----------------------------------------------------------------

namespace {

// Runs the two-sided colour dialog over a pair of the category's colours; a
// side that gets no colour keeps its own.
bool choose_colors(FXWindow* owner, const char* title_en, const char* title_pl, FXColor& question,
                   FXColor& answer) {
  backcolor_dialog11 dialog(owner, lang_text(title_en, title_pl));
  dialog.setColors(question, answer);
  if (!dialog.execute(PLACEMENT_CURSOR)) return false;
  // Zero means no colour picked. Black made with FXRGB carries full alpha, so it is nonzero and is
  // taken.
  if (const FXColor q = dialog.getQuestionColor()) question = q;
  if (const FXColor a = dialog.getAnswerColor()) answer = a;
  return true;
}

bool choose_font(FXWindow* owner, const char* title_en, const char* title_pl, char*& description) {
  FXFontDialog dialog(owner, lang_text(title_en, title_pl), DECOR_TITLE | DECOR_BORDER, 0, 0, 600, 380);
  // Without a stored description the dialog opens on its own default font.
  if (description) {
    FXFont font(owner->getApp(), FXString(description));
    FXFontDesc desc;
    font.getFontDesc(desc);
    dialog.setFontSelection(desc);
  }
  order_selector_buttons(&dialog);
  if (!dialog.execute(PLACEMENT_CURSOR)) return false;
  FXFontDesc chosen;
  dialog.getFontSelection(chosen);
  // This font object serves to turn the chosen description into the string form that the next run
  // parses again.
  FXFont font(owner->getApp(), chosen);
  replace_text(description, font.getFont());
  return true;
}

}  // namespace

namespace {

// A category's colours of one kind: the background (qbgclr, abgclr) or the
// default text colours (qfntclr, afntclr).
void change_category_colors(knowledge_manager* km, bool background) {
  const int i = current_category_node_index(km->treeList());
  if (i < 0) return;
  category* c = category_at(i);
  // The category's own fields go in by reference, so an accepted dialog has already changed the
  // record when this returns; a cancelled one leaves it alone.
  const bool chosen =
      background ? choose_colors(km, "Background Color For Elements In This Category",
                                 "Kolor tła dla elementów wybranej kategorii", c->qbgclr, c->abgclr)
                 : choose_colors(km, "Default Font Color For Elements In This Category",
                                 "Domyślny kolor fontu dla elementów wybranej kategorii", c->qfntclr, c->afntclr);
  if (!chosen) return;
  if (main_window) {
    if (background)
      main_window->applyCategoryBackground(i);
    else
      main_window->applyCategoryTextColors(i);
  }
  touch_db();
}

// The category's question or answer font; the screen is not refreshed.
void change_category_font(knowledge_manager* km, bool answers) {
  const int i = current_category_node_index(km->treeList());
  if (i < 0) return;
  category* c = category_at(i);
  const bool chosen = answers ? choose_font(km, "Answers Font For Selected Category",
                                            "Czcionka odpowiedzi wybranej kategorii", c->afont)
                              : choose_font(km, "Questions Font For Selected Category",
                                            "Czcionka pytań wybranej kategorii", c->qfont);
  if (chosen) touch_db();
}

}  // namespace

long knowledge_manager::onCmdCategoryBackColor(FXObject*, FXSelector, void*) {
  change_category_colors(this, true);
  return 1;
}

long knowledge_manager::onCmdCategoryFontColor(FXObject*, FXSelector, void*) {
  change_category_colors(this, false);
  return 1;
}

long knowledge_manager::onCmdQuestionsFont(FXObject*, FXSelector, void*) {
  change_category_font(this, false);
  return 1;
}

long knowledge_manager::onCmdAnswersFont(FXObject*, FXSelector, void*) {
  change_category_font(this, true);
  return 1;
}

long knowledge_manager::onCmdCategoryImages(FXObject*, FXSelector, void*) {
  // Unlike the colour and font commands, this takes the nearest category node, so it also works
  // with an item node current.
  const int i = currentCategoryIndex();
  if (i < 0) return 1;
  catImgDialog dialog(this, i);
  dialog.execute(PLACEMENT_CURSOR);
  return 1;
}
