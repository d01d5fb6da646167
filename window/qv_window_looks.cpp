// How the two fields look: fonts and colours from the category of the item on
// screen (inherited from its ancestors), the user's defaults and the
// interface's own; the menu commands that change the defaults and the current
// category's values; the interface font and colour; and the layout options
// the options dialog changes (auto-scaling, text margin, picture positions,
// the category name before the question). The editing toolbar's colour
// command belongs with the toolbar.
#include <cstdlib>
#include <cstring>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/text_utils.h"
#include "managers/searchPanel.h"
#include "widgets/backcolor_dialog11.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgDialog.h"
#include "widgets/catImgViewer.h"
#include "widgets/clickableLabel.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/category_chain.h"
#include "window/qv_window.h"

namespace {

// White is the answer when the settings hold no colour. applyCategoryBackground starts both fields
// from this value and lets a category's colour replace it.
FXColor settings_back_color(FXApp* app) {
  return app->reg().readColorEntry(kSettingsSection, "backcolor", FXRGB(255, 255, 255));
}

// The font dialogs are this size, and only titled and bordered.
constexpr FXint kFontDialogWidth = 600, kFontDialogHeight = 380;

// The commands that change a category's own fonts, colours or pictures ask this first, because
// they act on the category of the item on screen.
bool item_shown_mode() { return window_mode != kModeIdle && window_mode != kModeFind; }

// 0 means that the category sets no colour and the search goes on to its ancestors. Opaque black
// is still possible: FXRGB(0, 0, 0) carries a full alpha byte and so is not 0.
bool has_question_background(const category& c) { return c.qbgclr != 0; }
bool has_answer_background(const category& c) { return c.abgclr != 0; }
// Null and the empty string both count as "no font here", so neither stops the search through the
// ancestors.
bool has_question_font(const category& c) { return c.qfont && *c.qfont; }
bool has_answer_font(const category& c) { return c.afont && *c.afont; }

// Every menu pane the window owns, popups included.
std::vector<FXMenuPane*> menu_panes(qv_window* w) {
  // Entries are not checked here; applyBaseColor and applyInterfaceFont both skip the null ones.
  return {w->fileMenu,          w->sharedKnowledgeMenu, w->importExportMenu, w->networkMenu,
          w->editMenu,          w->stickingMenu,        w->softStickToMenu,  w->hardStickToMenu,
          w->softStickFromMenu, w->hardStickFromMenu,   w->currentCategoryMenu, w->statisticsMenu,
          w->optionsMenu,       w->fontsMenu,           w->helpMenu,         w->questionPopup,
          w->answerPopup};
}

// The grade buttons are left out: they have colours of their own, set in onCmdAppColors, so
// applyBaseColor must not repaint them. applyInterfaceFont adds them itself.
std::vector<FXWindow*> learning_buttons(qv_window* w) {
  std::vector<FXWindow*> out = {w->stopButton, w->hintButton, w->okButton, w->reviewButton,
                                w->inputButton, w->newButton, w->forceButton};
  return out;
}

std::vector<FXWindow*> toolbar_buttons(qv_window* w) {
  return {w->andViceVersaButton, w->boldButton,  w->underlineButton, w->strikeOutButton,
          w->colorButton,        w->imageButton, w->soundButton,     w->linkButton};
}

// The window's own and every child's below it.
template <class action>
void for_tree(FXWindow* root, action act) {
  // Parent first, then the subtree of each child. The next sibling is read only after the visit,
  // so act must not delete or move the window it is given.
  act(root);
  for (FXWindow* c = root->getFirst(); c; c = c->getNext()) for_tree(c, act);
}

void set_font_of(FXWindow* w, FXFont* font) {
  // The base classes cover the rest: FOX buttons are labels, and menu titles, commands and
  // cascades are menu captions. A window of another type, such as a separator, is left unchanged.
  if (FXLabel* label = dynamic_cast<FXLabel*>(w))
    label->setFont(font);
  else if (FXMenuCaption* caption = dynamic_cast<FXMenuCaption*>(w))
    caption->setFont(font);
  else if (FXStatusLine* line = dynamic_cast<FXStatusLine*>(w))
    line->setFont(font);
}

// A field's font: the description given, else the default setting, else the
// application's normal font. A font made here replaces the one owned before.
void apply_field_font(qv_window* w, myText* field, const char* description, FXFont* setting, FXFont*& owned) {
  FXFont* fallback = setting ? setting : w->getApp()->getNormalFont();
  // Fonts are compared by description, not by pointer, so moving between items with the same font
  // makes no new font. With no description given, the comparison is with the fallback.
  if (w->hasFontDescription(field->getFont(), description ? description : fallback->getFont().text())) return;
  if (!description) {
    // The fallback belongs to the settings or to the application, so it must not go into owned.
    // The last category font stays there until another one replaces it.
    field->setFont(fallback);
    return;
  }
  FXFont* font = new FXFont(w->getApp(), description);
  create_font_or_exit(font);
  // The order matters: the field may still be drawing with the old owned font, so it gets the new
  // one before the old is deleted.
  field->setFont(font);
  delete owned;
  owned = font;
}

// Runs the toolkit's font dialog over the window; true with the chosen font
// in desc when accepted.
bool choose_font(qv_window* w, const char* title, FXFont* initial, FXFontDesc& desc) {
  FXFontDialog dialog(w, title, DECOR_TITLE | DECOR_BORDER, 0, 0, kFontDialogWidth, kFontDialogHeight);
  if (initial) {
    FXFontDesc start;
    initial->getFontDesc(start);
    dialog.setFontSelection(start);
  }
  order_selector_buttons(&dialog);
  // desc is written only after the user accepts, so callers must not read it when this returns
  // false.
  if (!dialog.execute(PLACEMENT_OWNER)) return false;
  dialog.getFontSelection(desc);
  return true;
}

// The caller takes over the font. A default font goes into the settings, a category's into
// questionCategoryFont or answerCategoryFont, and the interface font to the application.
FXFont* make_font(FXApp* app, const FXFontDesc& desc) {
  FXFont* font = new FXFont(app, desc);
  create_font_or_exit(font);
  return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// Colours

void qv_window::applyCategoryColors(int category) {
  applyCategoryTextColors(category);
  applyCategoryBackground(category);
}

// The two sides are looked up separately, so the question's colour may come from the category
// itself and the answer's from a grandparent. A side with no colour in the chain, or a negative
// category, gives black; here the answer does not borrow the question's colour.
void qv_window::applyCategoryTextColors(int category) {
  const FXColor black = FXRGB(0, 0, 0);
  FXColor question = black, answer = black;
  if (category >= 0) {
    const int q = category_nearest(category, [](const ::category& c) { return c.qfntclr != 0; });
    const int a = category_nearest(category, [](const ::category& c) { return c.afntclr != 0; });
    if (q >= 0) question = category_at(q)->qfntclr;
    if (a >= 0) answer = category_at(a)->afntclr;
  }
  questionEditor->setTextColor(question);
  answerEditor->setTextColor(answer);
}

// Works out one colour for each side, then gives it to the side's field and picture views
// together, so that no view shows a different background from its field. The difficulty panel goes
// with the question.
void qv_window::applyCategoryBackground(int category) {
  FXColor question = settings_back_color(getApp());
  FXColor answer = question;
  if (category >= 0) {
    const int q = category_nearest(category, has_question_background);
    const int a = category_nearest(category, has_answer_background);
    if (q >= 0) question = category_at(q)->qbgclr;
    // An answer side with no colour in the chain takes the question's result, not the settings
    // colour. With blue set for questions only, both sides are blue; with blue set for answers
    // only, the question keeps the settings colour.
    answer = a >= 0 ? category_at(a)->abgclr : question;
  }
  questionEditor->setBackColor(question);
  difficultPanel->setBackColor(question);
  questionImageView->setBackColor(question);
  questionCategoryView->setBackColor(question);
  answerEditor->setBackColor(answer);
  answerImageView->setBackColor(answer);
  answerCategoryView->setBackColor(answer);
}

// Recolours the frames, bars, buttons and menus around the two fields. The fields themselves are
// not in the list, since their background comes from the category or from the background setting.
void qv_window::applyBaseColor(FXColor color) {
  app_set_base_color(getApp(), color);
  std::vector<FXWindow*> plain = {this,       topBar,      menuBar,     mainFrame,     splitter,
                                  statusFrame, fieldsFrame, questionRow, answerRow,     buttonColumn,
                                  statusLine, countersFrame, categoryFrame, categoryLabel};
  for (FXLabel* label : counterLabels) plain.push_back(label);
  for (FXMenuTitle* title : menuTitles) plain.push_back(title);
  for (FXWindow* b : learning_buttons(this)) plain.push_back(b);
  for (FXWindow* b : toolbar_buttons(this)) plain.push_back(b);
  for (FXWindow* w : plain)
    if (w) w->setBackColor(color);
  // A pane's entries are windows with colours of their own, so the whole tree below each pane is
  // visited.
  for (FXMenuPane* pane : menu_panes(this))
    if (pane) for_tree(pane, [color](FXWindow* w) { w->setBackColor(color); });
  for_tree(difficultPanel, [color](FXWindow* w) { w->setBackColor(color); });
  for_tree(searchBar, [color](FXWindow* w) { w->setBackColor(color); });
}

// Kind 1 is the topmost ancestor's name, 2 the category's own name and 3 its path; any other kind,
// 0 included, gives null. For "Verbs" under "Spanish", kind 1 gives "Spanish" and kind 2 "Verbs".
// Kinds 1 and 2 return the category's own string, so the caller must not free or keep it.
const char* qv_window::categoryName(int kind, int category) {
  if (!category_valid(category)) return nullptr;
  switch (kind) {
    case 1: return category_at(category_root(category))->name;
    case 2: return category_at(category)->name;
    case 3: return category_path(category);
    default: return nullptr;
  }
}

void qv_window::categoryPrefix(int kind, FXString& prefix, int category) {
  const char* name = categoryName(kind, category);
  // "Verbs" becomes "[Verbs] " with a space at the end. Without a name the prefix is empty, so it
  // can be put before a text without a test.
  prefix = name ? FXStringFormat("[%s] ", name) : FXString::null;
}

// ---------------------------------------------------------------------------
// Fonts

void qv_window::applyCategoryFonts(int category) {
  if (category < 0) {
    // An unset default leaves the field's font as it is.
    if (application->qfont) questionEditor->setFont(application->qfont);
    if (application->afont) answerEditor->setFont(application->afont);
    return;
  }
  // Each side looks for its own nearest font, so the two fields may inherit from different
  // ancestors.
  const int q = category_nearest(category, has_question_font);
  const int a = category_nearest(category, has_answer_font);
  // Null tells apply_field_font that no category in the chain has a font, and it falls back to the
  // user's default or the application's normal font.
  applyQuestionFont(q >= 0 ? category_at(q)->qfont : nullptr);
  applyAnswerFont(a >= 0 ? category_at(a)->afont : nullptr);
}

void qv_window::applyQuestionFont(const char* description) {
  // questionCategoryFont is passed by reference: the helper deletes the font in it and stores the
  // new one there.
  apply_field_font(this, questionEditor, description, application->qfont, questionCategoryFont);
}

void qv_window::applyAnswerFont(const char* description) {
  apply_field_font(this, answerEditor, description, application->afont, answerCategoryFont);
}

bool qv_window::hasFontDescription(FXFont* font, const char* description) {
  // A null font or description counts as different, which makes apply_field_font go on and set a
  // font.
  return font && description && font->getFont() == description;
}

void qv_window::applyInterfaceFont(FXFont* font) {
  if (!font) return;
  // The widgets are collected first and changed in one pass below, where null entries are skipped
  // and set_font_of picks the right setter for each type.
  std::vector<FXWindow*> targets = {statusLine, categoryLabel};
  for (FXLabel* label : counterLabels) targets.push_back(label);
  for (FXMenuTitle* title : menuTitles) targets.push_back(title);
  // Only the direct children of a pane are taken, as these are the menu entries that carry text.
  for (FXMenuPane* pane : menu_panes(this))
    if (pane)
      for (FXWindow* c = pane->getFirst(); c; c = c->getNext()) targets.push_back(c);
  for (FXWindow* b : learning_buttons(this)) targets.push_back(b);
  for (FXButton* b : gradeButtons) targets.push_back(b);
  for (FXWindow* b : toolbar_buttons(this)) targets.push_back(b);
  // The panel is searched for labels only; its frames have no font to set.
  for_tree(difficultPanel, [&targets](FXWindow* w) {
    if (dynamic_cast<FXLabel*>(w)) targets.push_back(w);
  });
  targets.push_back(searchBar->categoriesButton());
  for (FXWindow* w : targets)
    if (w) set_font_of(w, font);
  // The question field shows the window's own texts while nothing is on
  // screen.
  if (window_mode == kModeIdle || window_mode == kModeFind) questionEditor->setFont(font);
}

namespace {

// A default font of one side, chosen in the font dialog; the field shows it
// at once unless the current category has a font of its own for that side.
void choose_default_font(qv_window* w, const char* title, FXFont*& setting, myText* field,
                         bool (*categoryHas)(const category&)) {
  FXFontDesc desc;
  // The dialog starts from the current default or, when none is set, from the font the field
  // shows. Cancelling leaves both setting and field as they were.
  if (!choose_font(w, title, setting ? setting : field->getFont(), desc)) return;
  FXFont* old = setting;
  FXFont* font = make_font(w->getApp(), desc);
  // setting refers to the application's own pointer, so this line changes the default itself.
  setting = font;
  // A field that shows the old default never keeps a deleted font.
  if ((window_mode != kModeIdle && category_nearest(w->currentCategory(), categoryHas) < 0) ||
      field->getFont() == old)
    field->setFont(font);
  // Comes last, when neither the setting nor the field points to the old font any more. On a first
  // choice old is null, which delete accepts.
  delete old;
}

}  // namespace

long qv_window::onCmdDefaultQuestionFont(FXObject*, FXSelector, void*) {
  choose_default_font(this, lang_text("Questions Font", "Czcionka pytań"), application->qfont, questionEditor,
                      has_question_font);
  return 1;
}

long qv_window::onCmdDefaultAnswerFont(FXObject*, FXSelector, void*) {
  choose_default_font(this, lang_text("Answers Font", "Czcionka odpowiedzi"), application->afont, answerEditor,
                      has_answer_font);
  return 1;
}

namespace {

// The current category's own font of one side, chosen in the font dialog;
// the field shows it at once and the database keeps its description.
void choose_category_font(qv_window* w, bool answerSide) {
  // Both tests are needed: the mode says that an item is on screen, and category_valid that its
  // index can be looked up.
  if (!item_shown_mode()) return;
  const int c = w->currentCategory();
  if (!category_valid(c)) return;
  category* cat = category_at(c);
  // A reference to the pointer inside the category, so the free and strdup below change the
  // category itself and not a local copy.
  char*& stored = answerSide ? cat->afont : cat->qfont;
  myText* field = answerSide ? w->answerEditor : w->questionEditor;
  // Made only to give the dialog its starting font. A category without a font of its own starts
  // from what the field shows, which may be inherited.
  FXFont* own = stored && *stored ? new FXFont(w->getApp(), stored) : nullptr;
  FXFontDesc desc;
  const bool accepted =
      choose_font(w,
                  answerSide ? lang_text("Answers Font For Current Category", "Czcionka odpowiedzi aktualnej kategorii")
                             : lang_text("Questions Font For Current Category", "Czcionka pytań aktualnej kategorii"),
                  own ? own : field->getFont(), desc);
  // Deleted before the test, so that a cancelled dialog does not leak it. The choice is already
  // copied into desc.
  delete own;
  if (!accepted) return;
  FXFont* font = make_font(w->getApp(), desc);
  // The description is a C string made by strdup, so it is released with free, while the FXFont
  // objects use delete.
  free(stored);
  // The text comes from getFont, which hasFontDescription also compares with, so the next item of
  // this category finds its font already in place.
  stored = strdup(font->getFont().text());
  // The field leaves the old category font before that font is deleted, as in apply_field_font.
  field->setFont(font);
  FXFont*& owned = answerSide ? w->answerCategoryFont : w->questionCategoryFont;
  delete owned;
  owned = font;
  touch_db();
}

}  // namespace

long qv_window::onCmdCategoryQuestionFont(FXObject*, FXSelector, void*) {
  choose_category_font(this, false);
  return 1;
}

long qv_window::onCmdCategoryAnswerFont(FXObject*, FXSelector, void*) {
  choose_category_font(this, true);
  return 1;
}

// The dialog reaches the window's category views itself (ids 191 and 192)
// with every Pick, Clear and OK.
long qv_window::onCmdCategoryImages(FXObject*, FXSelector, void*) {
  if (!item_shown_mode()) return 1;
  const int c = currentCategory();
  if (!category_valid(c)) return 1;
  catImgDialog dialog(this, c);
  dialog.execute(PLACEMENT_CURSOR);
  return 1;
}

long qv_window::onCmdInterfaceFont(FXObject*, FXSelector, void*) {
  FXFontDesc desc;
  if (!choose_font(this, lang_text("Change Interface Font", "Zmiana czcionki intefejsu"), getApp()->getNormalFont(),
                   desc))
    return 1;
  // The old font stays alive: windows built earlier still draw with it.
  FXFont* font = make_font(getApp(), desc);
  // Reaches windows built from now on and the last fallback in apply_field_font. Widgets that
  // already exist keep their font until applyInterfaceFont changes them.
  getApp()->setNormalFont(font);
  applyInterfaceFont(font);
  return 1;
}

// ---------------------------------------------------------------------------
// Category colours

namespace {

// Pointers to members let one function serve both pairs: qbgclr and abgclr for backgrounds,
// qfntclr and afntclr for text.
struct colour_fields {
  FXColor category::*question;
  FXColor category::*answer;
};

// The current category's own colours of a kind, chosen in the question/answer
// colour dialog; false when nothing was chosen.
bool choose_category_colours(qv_window* w, const char* title, colour_fields fields, int& chosen) {
  // chosen is written only on success, so callers may use it only after true.
  if (!item_shown_mode()) return false;
  const int c = w->currentCategory();
  if (!category_valid(c)) return false;
  category* cat = category_at(c);
  backcolor_dialog11 dialog(w, title);
  // These are the category's own values, so a side that inherits its colour is passed as 0.
  dialog.setColors(cat->*fields.question, cat->*fields.answer);
  if (!dialog.execute(PLACEMENT_OWNER)) return false;
  // The dialog gives 0 for the side that its target list leaves out.
  if (const FXColor q = dialog.getQuestionColor()) cat->*fields.question = q;
  if (const FXColor a = dialog.getAnswerColor()) cat->*fields.answer = a;
  touch_db();
  chosen = c;
  return true;
}

}  // namespace

long qv_window::onCmdCategoryBackground(FXObject*, FXSelector, void*) {
  int c = 0;
  if (!choose_category_colours(this,
                               lang_text("Background Color For Items in This Category",
                                         "Kolor tła dla elementów wybranej kategorii"),
                               {&category::qbgclr, &category::abgclr}, c))
    return 1;
  // The colours are looked up again through the chain instead of being set directly, so a side
  // still without a colour gets its inherited one.
  applyCategoryBackground(c);
  // Pictures are blended over the background they are shown on.
  if (questionImageView->shown()) showMediaImage(questionImage, false, nullptr);
  if (answerImageView->shown()) showMediaImage(answerImage, true, nullptr);
  if (questionCategoryView->shown()) showCategoryPicture(false);
  if (answerCategoryView->shown()) showCategoryPicture(true);
  return 1;
}

long qv_window::onCmdCategoryFontColor(FXObject*, FXSelector, void*) {
  int c = 0;
  if (!choose_category_colours(this,
                               lang_text("Default Font Color For Items in This Category",
                                         "Domyślny Kolor czcionki dla elementów wybranej kategorii"),
                               {&category::qfntclr, &category::afntclr}, c))
    return 1;
  applyCategoryTextColors(c);
  return 1;
}

long qv_window::onCmdAppColors(FXObject*, FXSelector sel, void* ptr) {
  const FXSelector id = FXSELID(sel);
  // The message data is the colour itself, not an address, so it must not be dereferenced. The
  // cast goes through FXuval because a pointer may be wider than an FXColor.
  const FXColor color = static_cast<FXColor>(reinterpret_cast<FXuval>(ptr));
  if (id >= ID_GRADE_COLOR_0 && id <= ID_GRADE_COLOR_5) {
    // Relies on the six grade ids being consecutive and in order: ID_GRADE_COLOR_0 + 3 gives g = 3
    // and so gradeButtons[3].
    const int g = static_cast<int>(id - ID_GRADE_COLOR_0);
    setButtonColors(gradeButtons[g], color);
    application->gradeColor(g) = color;
  } else if (id == ID_BACK_COLOR) {
    app_set_back_color(getApp(), color);
    setBackColor(color);
    const int m = window_mode;
    // With no item on screen there is no category to ask, so both fields and the search bar take
    // the new colour directly.
    if (m == kModeIdle || m == kModeFind) {
      questionEditor->setBackColor(color);
      answerEditor->setBackColor(color);
      searchBar->setBackColor(color);
    } else if ((m >= kModeReview && m <= kModeForce) || (m >= kModeSaved && m <= kModeManager)) {
      // A field keeps its background when the category or an ancestor sets one for that side; the
      // new default shows only where none does.
      const int c = currentCategory();
      if (category_nearest(c, has_question_background) < 0) questionEditor->setBackColor(color);
      if (category_nearest(c, has_answer_background) < 0) answerEditor->setBackColor(color);
    }
  } else if (id == ID_BASE_COLOR) {
    applyBaseColor(color);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Layout options

long qv_window::onCmdCategoryPrefixMode(FXObject* sender, FXSelector, void*) {
  FXListBox* list = dynamic_cast<FXListBox*>(sender);
  if (!list) return 1;
  const int c = currentCategory();
  const int old = application->qprependcatname;
  // The old prefix has to go before the setting changes, because its text is found from the old
  // kind. An editable field is left alone, so that the user's own text is not cut.
  if (!questionEditor->isEditable() && old > 0)
    if (const char* name = categoryName(old, c)) questionEditor->removeCategoryPrefix(name);
  const int kind = list->getCurrentItem();
  application->qprependcatname = kind;
  // Showing a category's name needs categories switched on, so choosing a kind clears the setting
  // that turns them off.
  if (kind > 0) application->alwaysdefaultcat = 0;
  if (window_mode >= kModeReview && window_mode <= 5 && kind > 0 && !questionEditor->isEditable()) {
    FXString prefix;
    categoryPrefix(kind, prefix, c);
    // The text is read back as markup, so its formatting survives being set again. Going from kind
    // 1 to 2, "[Spanish] " was removed above and "[Verbs] " is put in front here.
    questionEditor->setMarkup(prefix + questionEditor->getMarkup(0, questionEditor->getLength()));
  }
  return 1;
}

long qv_window::onCmdQAAutoscaling(FXObject*, FXSelector, void*) {
  application->qaautoscaling = !application->qaautoscaling;
  // The two height flags exclude each other, so each branch clears one as it sets the other. With
  // scaling off the row fills the free space; with it on the row has a fixed height.
  const FXuint hints = questionRow->getLayoutHints();
  if (!application->qaautoscaling) {
    questionRow->setLayoutHints((hints & ~LAYOUT_FIX_HEIGHT) | LAYOUT_FILL_Y);
    // Setting and clearing the flag makes the field show its scroll bar again.
    const FXuint scroll = questionEditor->getScrollStyle();
    questionEditor->setScrollStyle(scroll | VSCROLLER_NEVER);
    questionEditor->setScrollStyle(scroll & ~VSCROLLER_NEVER);
    questionRow->recalc();
  } else {
    questionRow->setLayoutHints((hints & ~LAYOUT_FILL_Y) | LAYOUT_FIX_HEIGHT);
  }
  return 1;
}

long qv_window::onUpdQAAutoscaling(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->qaautoscaling != 0);
  return 1;
}

namespace {

// Position 1 is top and 3 is bottom; any other value sets neither flag.
FXuint vertical_alignment(int position) {
  switch (position) {
    case 1: return IMAGEVIEW_TOP;
    case 3: return IMAGEVIEW_BOTTOM;
    default: return 0;
  }
}

void place_picture(imageViewer* view, FXComposite* row, int position) {
  // Both flags are cleared before the new one is added. Going from 1 to 3 would otherwise leave
  // top and bottom set together.
  view->setAlignment((view->getAlignment() & ~(IMAGEVIEW_TOP | IMAGEVIEW_BOTTOM)) | vertical_alignment(position));
  row->recalc();
}

}  // namespace

long qv_window::onCmdQuestionImagePosition(FXObject*, FXSelector, void* ptr) {
  if (!ptr) return 1;
  // ptr points to the sender's int, which is copied here and not kept. A null pointer leaves the
  // setting unchanged.
  application->qimg_pos = *static_cast<int*>(ptr);
  place_picture(questionImageView, questionRow, application->qimg_pos);
  return 1;
}

long qv_window::onCmdAnswerImagePosition(FXObject*, FXSelector, void* ptr) {
  if (!ptr) return 1;
  application->aimg_pos = *static_cast<int*>(ptr);
  place_picture(answerImageView, answerRow, application->aimg_pos);
  return 1;
}

long qv_window::onCmdTextMargin(FXObject* sender, FXSelector, void*) {
  FXTextField* field = dynamic_cast<FXTextField*>(sender);
  if (!field) return 1;
  // Negative input is raised to 0, and text that is not a number also reads as 0: "12" gives 12,
  // "-4" gives 0.
  const int margin = std::max(0, FXIntVal(field->getText()));
  for (myText* editor : {questionEditor, answerEditor}) {
    editor->setMarginLeft(margin);
    editor->setMarginRight(margin);
    editor->setMarginTop(margin);
    editor->setMarginBottom(margin);
  }
  application->qatxtmargin = margin;
  return 1;
}

long qv_window::onUpdTextMargin(FXObject* sender, FXSelector, void*) {
  // One side of one field is enough, since onCmdTextMargin gives both fields the same margin on
  // all four sides.
  FXString margin = FXStringVal(questionEditor->getMarginLeft());
  sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &margin);
  return 1;
}

long qv_window::onUpdCategoryFonts(FXObject* sender, FXSelector, void*) {
  enableSender(sender, item_shown_mode());
  return 1;
}

long qv_window::onUpdCurrentCategory(FXObject* sender, FXSelector, void*) {
  // Stricter than item_shown_mode: editing an online item also turns these commands off.
  const bool on = window_mode != kModeIdle && window_mode != kModeFind && window_mode != kModeOnlineEdit;
  enableSender(sender, on);
  // The two cascades are switched here along with the sender, so their state follows this handler
  // whichever widget asked for the update.
  enableSender(stickingCascade, on);
  enableSender(currentCategoryCascade, on);
  return 1;
}
