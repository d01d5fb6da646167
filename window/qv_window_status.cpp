// The main window's status bar and title: the status line through which every
// command reports, the database counters and their refresh chore, the
// clickable category label with its name-display popup, moving the bar to the
// top or bottom, and the title template. The options dialog calls the rebuild
// and position operations after the user changed the matching settings.
#include <algorithm>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/stats.h"
#include "engine/text_utils.h"
#include "net/net_api.h"
#include "widgets/clickableLabel.h"
#include "widgets/image_loading.h"
#include "window/category_chain.h"
#include "window/qv_window.h"

namespace {

// The counter labels and the category label look alike.
constexpr FXuint kFieldLabel = JUSTIFY_RIGHT | LAYOUT_CENTER_Y;
constexpr FXint kFieldPadX = 3, kFieldPadY = 1;

// The tooltip and help text of each counter kind, by its digit in
// status_bar_order.
const char* counter_help(char kind) {
  switch (kind) {
    case '1': return lang_text("Number of items in the database.", "Liczba jednostek w bazie nauki.");
    case '2':
      return lang_text("Number of items in the queue, waiting for the introduction.",
                       "Liczba jednostek czekających w kolejce na wejście do procesu nauki.");
    case '3':
      return lang_text("Number of items scheduled for review for today.",
                       "Liczba jednostek wyznaczonych do powtórki na dziś.");
    case '4':
      return lang_text("Number of items selected for review.", "Liczba elementów wybranych do powtórki.");
    case '5':
      return lang_text("Sum of regular and queue items.", "Suma normalnych i skolejkowanych elementów.");
    default: return nullptr;
  }
}

// A position past the end of the order string gives '0', a kind without help text, so that slot
// gets no label. With the order "13", slots 0 and 1 show kinds '1' and '3' and all later slots
// stay empty.
char counter_kind(int position) {
  const FXString& order = application->status_bar_order;
  return position < order.length() ? order[position] : '0';
}

FXVerticalSeparator* field_separator(FXComposite* bar) {
  return new FXVerticalSeparator(bar, SEPARATOR_GROOVE | LAYOUT_FILL_Y);
}

// The modes in which the window shows or prepares an item of a category.
bool shows_item_category(int mode) {
  // kModeManager is left out on purpose: expandTitle decides for that mode by whether an item or a
  // category is chosen.
  switch (mode) {
    case kModeReview: case kModeNew: case kModeInput: case kModeForce:
    case kModeSaved: case kModeEdit: case kModeGradeEdited:
      return true;
    default:
      return false;
  }
}

}  // namespace

void qv_window::setStatusText(const FXString& text) {
  // The normal text is what the line falls back to when no widget's help text is showing, and what
  // rebuildStatusBar saves; setText alone would be lost on the next update.
  statusLine->setNormalText(text);
  statusLine->setText(text);
  // Long operations set their texts without returning to the event loop in
  // between: paint now.
  if (statusLine->id()) {
    // Without an id the line has no X window yet, so there is nothing to paint.
    statusLine->repaint();
    getApp()->flush();
  }
}

// ---------------------------------------------------------------------------
// Building the bar

void qv_window::buildStatusBar() {
  // These helpers only create widgets; the order in which the switch below calls them becomes the
  // packing order in the bar, since the frame lays out its children in creation order.
  auto makeStatusLine = [this] {
    statusLine = new FXStatusLine(statusFrame);
    statusLine->setFrameStyle(FRAME_NONE);
    statusLine->setLayoutHints(LAYOUT_FILL_X | LAYOUT_CENTER_Y);
    statusLineSeparator = field_separator(statusFrame);
  };
  auto makeCategory = [this](FXuint side) {
    categoryFrame = new FXHorizontalFrame(statusFrame, LAYOUT_FILL_Y | side, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    categoryLabel = new clickableLabel(
        categoryFrame,
        lang_text("\tCurrent element's category name\tCurrent element's category name.",
                  "\tNazwa kategorii widocznego elementu.\tNazwa kategorii widocznego elementu."),
        nullptr, this, ID_CATEGORY_LABEL, kFieldLabel, 0, 0, 0, 0, kFieldPadX, kFieldPadX, kFieldPadY, kFieldPadY);
    // Stays hidden, like its separator, until showCategoryLabel has a name to put in it.
    categoryFrame->hide();
  };
  auto makeCounters = [this](FXuint side) {
    countersFrame =
        new FXHorizontalFrame(statusFrame, LAYOUT_CENTER_Y | side, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  };
  // The status line takes the spare width, so the remaining fields end up beside it in creation
  // order; a field given LAYOUT_RIGHT is packed from the right edge instead.
  switch (application->ctgr_name_pos) {
    case 1:  // before the counters
      makeStatusLine();
      makeCategory(0);
      categorySeparator = field_separator(statusFrame);
      makeCounters(LAYOUT_RIGHT);
      break;
    case 2:  // at the right end
      makeStatusLine();
      makeCounters(0);
      categorySeparator = field_separator(statusFrame);
      makeCategory(LAYOUT_RIGHT);
      break;
    default:  // at the left end; also "hidden", which never shows it
      makeCategory(0);
      categorySeparator = field_separator(statusFrame);
      makeStatusLine();
      makeCounters(LAYOUT_RIGHT);
      break;
  }
  categorySeparator->hide();
}

// Needs countersFrame from buildStatusBar. On the first build the labels get their X windows
// together with the main window; later calls replace the old labels, create the new ones at once
// and leave the numbers to the chore.
void qv_window::createStatusCounters(bool firstTime) {
  if (!firstTime)
    for (FXLabel*& label : counterLabels) {
      delete label;
      label = nullptr;
    }
  for (int i = 0; i < kCounterSlots; ++i) {
    const char* help = counter_help(counter_kind(i));
    // A slot of unknown kind keeps its null pointer, which is how onChoreStatusCounters knows to
    // skip it.
    if (!help) continue;
    if (!counterLabels[i]) {
      counterLabels[i] = new FXLabel(countersFrame, "0", nullptr, kFieldLabel, 0, 0, 0, 0, kFieldPadX, kFieldPadX,
                                     kFieldPadY, kFieldPadY);
      if (!firstTime) counterLabels[i]->create();
    }
    counterLabels[i]->setHelpText(help);
    counterLabels[i]->setTipText(help);
    counterLabels[i]->setText("0");
  }
  if (!firstTime) {
    countersFrame->recalc();
    // The labels start at "0" and get their real values when the event loop is next idle.
    getApp()->addChore(this, ID_STATUS_COUNTERS);
  }
}

// The field order is fixed when the widgets are created, so a new position needs new widgets. The
// texts and the category's visibility are read first, because they die with the old ones.
void qv_window::rebuildStatusBar() {
  const FXString status = statusLine->getNormalText();
  const bool categoryShown = categoryFrame->shown();
  const FXString category = categoryLabel->getText();
  // The labels go before their frame and are set to null: deleting countersFrame would destroy
  // them as children, and createStatusCounters(false) would then delete dangling pointers.
  for (FXLabel*& label : counterLabels) {
    delete label;
    label = nullptr;
  }
  delete statusLineSeparator;
  delete categorySeparator;
  delete statusLine;
  delete countersFrame;
  delete categoryFrame;  // and the category label in it
  buildStatusBar();
  // Children added to a bar that is already on screen must be created explicitly. The counter
  // labels are not among them yet; createStatusCounters creates its own.
  if (statusFrame->id()) {
    for (FXWindow* w = statusFrame->getFirst(); w; w = w->getNext()) w->create();
  }
  createStatusCounters(false);
  if (!status.empty()) setStatusText(status);
  if (categoryShown) {
    categoryLabel->setText(category);
    categoryFrame->show();
    categorySeparator->show();
  }
  statusFrame->recalc();
}

// The bar's place follows status_bar_mode: at the bottom the fields' splitter
// fills from the top and the bar sticks to the bottom; at the top it is the
// other way round, with a separator under the bar.
void qv_window::statusBarModeOn() {
  splitter->setLayoutHints(splitter->getLayoutHints() | LAYOUT_BOTTOM);
  statusFrame->setLayoutHints(statusFrame->getLayoutHints() & ~LAYOUT_BOTTOM);
  // Calling this again while the bar is already at the top keeps the one separator. It is created
  // after the bar, so packing from the top puts it below the bar.
  if (!statusSeparator) {
    statusSeparator = new FXHorizontalSeparator(mainFrame, SEPARATOR_LINE | LAYOUT_FILL_X);
    statusSeparator->setBorderColor(statusSeparator->getShadowColor());
    if (mainFrame->id()) statusSeparator->create();
  }
  mainFrame->recalc();
  // Applies the new places at once instead of waiting for the idle-time layout.
  mainFrame->layout();
}

void qv_window::statusBarModeOff() {
  splitter->setLayoutHints(splitter->getLayoutHints() & ~LAYOUT_BOTTOM);
  statusFrame->setLayoutHints(statusFrame->getLayoutHints() | LAYOUT_BOTTOM);
  delete statusSeparator;
  statusSeparator = nullptr;
  mainFrame->recalc();
  mainFrame->layout();
}

// ---------------------------------------------------------------------------
// Counters

int qv_window::selectedForReviewCount() {
  // In review the count covers the due items that pass the filter; in forced review due dates play
  // no part, so without a filter every element counts. Any other mode selects nothing.
  if (window_mode == kModeReview) return count_due(0, reviewFilter);
  if (window_mode != kModeForce) return 0;
  if (!reviewFilter) return element_count();
  // Own counts of every category the filter passes, so that a chosen
  // category and its chosen subcategory are not counted twice.
  int* counts = category_element_counts();
  if (!counts) return 0;
  const int n = category_count();
  int sum = 0;
  for (int c = 0; c < n; ++c)
    if (category_in_filter(reviewFilter, c)) sum += counts[n + c];
  free(counts);
  return sum;
}

int qv_window::counterValue(char kind) {
  switch (kind) {
    case '1': return element_count();
    case '2': return queue_count();
    case '3': return count_due(0, nullptr);
    case '4': return selectedForReviewCount();
    case '5': return element_count() + queue_count();
    default: return -1;
  }
}

// Kinds are read from status_bar_order again on each run, so the labels must be recreated when
// that setting changes. If "13" became "1" without it, the second label would show -1, the value
// for an unknown kind.
long qv_window::onChoreStatusCounters(FXObject*, FXSelector, void*) {
  for (int i = 0; i < kCounterSlots; ++i)
    if (counterLabels[i]) counterLabels[i]->setText(FXStringVal(counterValue(counter_kind(i))));
  return 1;
}

// ---------------------------------------------------------------------------
// Category label

void qv_window::categoryLabelName(FXString& name) {
  // The item on screen decides, an element before a queue item; with neither, the window's
  // category does. A negative or no longer valid number falls back to category 0.
  int c = current_element ? current_element->ctgr
          : current_queue_item ? current_queue_item->ctgr
                               : std::max(windowCategory, 0);
  if (!category_valid(c)) c = 0;
  const int kind = application->ctgr_name_display_type;
  // Kind 1 names the root, kind 2 the category itself, and any other value gives the whole path.
  // For a category "Verbs" under "Spanish" that is "Spanish", "Verbs", or the path through both.
  const int shown = kind == 1 ? category_root(c) : c;
  const category* cat = category_at(shown);
  if (kind == 1 || kind == 2)
    name = cat && cat->name ? cat->name : "";
  else
    name = category_path(c);
}

void qv_window::showCategoryLabel() {
  if (application->ctgr_name_pos == 3) {
    categoryFrame->hide();
    categorySeparator->hide();
    return;
  }
  FXString name;
  categoryLabelName(name);
  categoryLabel->setText(name);
  // The layout is recalculated only when the field appears; a mere change of name is left to the
  // label.
  if (!categoryFrame->shown()) {
    categoryFrame->show();
    categorySeparator->show();
    countersFrame->recalc();
  }
}

void qv_window::refreshCategoryLabel() {
  // Only updates a label already in view, so a settings change cannot bring it up while it is
  // hidden. Going through showCategoryLabel also hides it once the position setting is 3.
  if (categoryFrame->shown()) showCategoryLabel();
}

void qv_window::hideCategoryLabel() {
  if (!categoryFrame->shown()) return;
  categoryFrame->hide();
  categorySeparator->hide();
  countersFrame->recalc();
}

long qv_window::onCategoryLabelMenu(FXObject*, FXSelector, void* ptr) {
  FXint kind = application->ctgr_name_display_type;
  // The radio entries write their option number, 0 to 2, into the local kind through this target.
  // Target and menu live on the stack, so the popup has to finish before this method goes on; a
  // dismissed menu leaves kind as it was.
  FXDataTarget choice(kind);
  FXMenuPane menu(this);
  new FXMenuRadio(&menu, lang_text("Show full category tree", "Pokaż nazwę całego drzewa kategorii"), &choice,
                  FXDataTarget::ID_OPTION + 0);
  new FXMenuRadio(&menu, lang_text("Show only root category name", "Pokaż tylko nazwę kategorii głównej"),
                  &choice, FXDataTarget::ID_OPTION + 1);
  new FXMenuRadio(&menu,
                  lang_text("Show only deepest subcategory name",
                            "Pokaż tylko nazwę najbardziej zagnieżdżonej kategorii"),
                  &choice, FXDataTarget::ID_OPTION + 2);
  popup_menu_at_pointer(&menu, static_cast<const FXEvent*>(ptr));
  application->ctgr_name_display_type = kind;
  refreshCategoryLabel();
  return 1;
}

// ---------------------------------------------------------------------------
// Title

FXString qv_window::expandTitle(const FXString& pattern) {
  // Each placeholder is replaced wherever it occurs: "%i/%q" with 120 elements and 15 queued items
  // becomes "120/15".
  FXString title = pattern;
  title.substitute("%p", ldb.data_dir);
  title.substitute("%i", FXStringVal(element_count()));
  title.substitute("%q", FXStringVal(queue_count()));
  // The due items are counted only when the template asks for them.
  if (title.find("%r") >= 0) title.substitute("%r", FXStringVal(count_due(0, nullptr)));
  bool named = shows_item_category(window_mode);
  if (window_mode == kModeManager)
    named = current_element || current_queue_item || knowledgeManagerCategory() >= 0;
  // When no category applies these stay empty, so %c, %t and %C vanish from the title instead of
  // remaining as raw placeholders.
  FXString own, root, path;
  if (named) {
    const int c = currentCategory();
    // The first argument follows the label's display kinds: 2 for the category's own name, 1 for
    // its root's.
    const char* name = categoryName(2, c);
    const char* rootName = categoryName(1, c);
    own = name ? name : "";
    root = rootName ? rootName : "";
    path = category_path(c);
  }
  title.substitute("%c", own);
  title.substitute("%t", root);
  title.substitute("%C", path);
  title.substitute("%s", FXStringVal(selectedForReviewCount()));
  title.substitute("%v", TELLUMO_VERSION);
  title.substitute("%u", net_login_name());
  return title;
}

void qv_window::updateTitle() {
  FXString title = expandTitle(application->title);
  // A template that expands to nothing gives a single space, so setTitle never receives an empty
  // string.
  setTitle(title.empty() ? FXString(" ") : title);
}

long qv_window::onChoreTitle(FXObject*, FXSelector, void*) {
  updateTitle();
  return 1;
}
