/*
 * Shows, in a modal window, the elements that pass up to four limits and a category choice, and
 * lets the user sort, edit, delete, queue or export them. refill() walks the element list, tests
 * each one with is_difficult() and stores its pointer as the row's data; the later operations
 * reach the element through rowElement(). A changed limit or category leads back to refill(),
 * while a changed sort key or direction only reorders the rows. Operations that remove rows must
 * then bring the title and the label up to date. Sizes, sort choice and limits persist in the
 * registry, the category choice only while the program runs.
 */
#include "managers/diff_items_manager.h"

#include <fxkeys.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/selection.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/item_list.h"
#include "managers/manager_common.h"
#include "managers/manager_icons.h"
#include "widgets/buttonNoFocus.h"
#include "window/qv_window.h"

// The registry section for the window's place, the sort choice and the thresholds; with another
// string the values already stored would no longer be found.
const char kDifficultItemsSection[] = "Difficult Items Manager";

namespace {

const char* const kSection = kDifficultItemsSection;
constexpr FXint kDefaultHeight = 600;
constexpr int kSecondsPerDay = 86400;
constexpr int kFieldColumns = 4;
constexpr FXint kSpacer = 15;
// These are row positions in the direction list box, so they must follow the order in which
// buildBottomRow() appends its two entries.
enum { kDirectionDescending = 0, kDirectionAscending = 1 };
// One index serves kThresholds, fields, enables, and the offsets from ID_REVIEWS_FIELD and
// ID_REVIEWS_ENABLED. A new or moved threshold has to change in all of these together, and in
// default_threshold() and thresholds().
enum { kReviews, kInterval, kGrade, kLifetime };

// What lasts from one window to the next while the program runs: the
// direction (read from the settings by each window), whether the threshold
// panel is shown, and the chosen categories, by id, since indexes change
// when the category array is reordered.
bool ascending = false;
bool panelShown = false;
bool filterSet = false;
// Has an effect only while filterSet is true; otherwise refill() passes a null filter whatever is
// in here.
std::vector<int> filterIds;

// One threshold's registry keys, its default state and its texts. In the button text, tabs part
// the label from the tip and the help, as FOX expects.
struct threshold_def {
  const char* valueKey;
  const char* enabledKey;
  bool enabledByDefault;
  const char* button[2];  // English, Polish
  const char* help[2];    // the field's help text; its tip lacks the final period
};

// Rows stand in the order kReviews, kInterval, kGrade, kLifetime, because they are looked up by
// that index.
const threshold_def kThresholds[diff_items_manager::kThresholdCount] = {
    {"threshold_reviews",
     "threshold_reviews_enabled",
     true,
     {"reviews>\tIf enabled, number of scheduled-and-executed reviews of an item has to be higher than the "
      "setting\t@",
      "powtórki>\tJeśli włączone, liczba zaplanowanych i wykonanych powtórek elementu musi być większa niż "
      "ustawienie\t@"},
     {"Number of reviews of an item have to be higher than the setting in order for the item to be regarded as "
      "difficult.",
      "Liczba powtórek elementu musi być większa niż ustawienie, aby element został uznany za trudny."}},
    {"threshold_interval",
     "threshold_interval_enabled",
     true,
     {"interval<\tIf enabled, current interval (distance between planned reviews in days) of an item have to be "
      "less than the setting\t@",
      "interwał<\tJeśli włączone, aktualny interwał (odstęp między planowanymi powtórkami w dniach) elementu musi "
      "być mniejszy niż ustawienie\t@"},
     {"Interval (distance between planned reviews) of an item have to be smaller than the setting in order for an "
      "item to be regarded as difficult.",
      "Interwał (odstęp między planowanymi powtórkami) elementu musi być mniejszy niż ustawienie, aby element "
      "został uznany za trudny."}},
    {"threshold_grade",
     "threshold_grade_enabled",
     false,
     {"last grade<\tIf enabled, last grade an item received have to be less than the setting\t@",
      "ostatnia ocena<\tJeśli włączone, ostatnia ocena elementu musi być mniejsza niż ustawienie\t@"},
     {"Last received grade of an item have to be less than the setting in order for an item to be regarded as "
      "difficult.",
      "Ostatnia otrzymana ocena elementu musi być mniejsza niż ustawienie, aby element został uznany za "
      "trudny."}},
    {"threshold_lifetime",
     "threshold_lifetime_enabled",
     false,
     {"lifetime>\tIf enabled, an item have to be longer in the learning process (in days) than the setting\t@",
      "czas życia>\tJeśli włączone, element musi być dłużej w procesie nauki (w dniach) niż ustawienie\t@"},
     {"Lifetime (number of days an item is in the learning process) have to be higher than the setting in order "
      "for an item to be regarded as difficult.",
      "Czas życia (liczba dni, przez które element jest w procesie nauki) musi być większy niż ustawienie, aby "
      "element został uznany za trudny."}},
};

// Used when the registry holds no number for the threshold. hide() writes all four numbers, so
// after the first closing the stored ones take over and these defaults no longer show.
int default_threshold(int i) {
  switch (i) {
    case kReviews: return application->dif_repetitions;
    case kInterval: return application->dif_interval;
    case kGrade: return 3;
    default: return 100;
  }
}

// The decimal number a field holds; text that is not a number counts as 0.
int field_number(const FXTextField* field) { return static_cast<int>(strtol(field->getText().text(), nullptr, 10)); }

const char* no_items_text() {
  return lang_text("\n\n\n\nNo difficult items found.\n\n\n\n\n",
                   "\n\n\n\nNie znaleziono trudnych elementów.\n\n\n\n\n");
}

// The sort keys' help texts (the tip is the same without the final period).
const char* sort_help(int key) {
  switch (key) {
    case diff_items_manager::SORT_DIFFICULTY:
      return lang_text("Approximate difficulty = scheduled-and-made reviews / interval.",
                       "Przybliżona trudność = zaplanowane i wykonane powtórki / interwał.");
    case diff_items_manager::SORT_INTERVAL:
      return lang_text("Interval is distance (in days) between planned reviews of an item.",
                       "Interwał to odstęp (w dniach) między planowanymi powtórkami elementu.");
    case diff_items_manager::SORT_LIFETIME:
      return lang_text("Lifetime is number of days an item is in the learning process.",
                       "Czas życia to liczba dni, przez które element jest w procesie nauki.");
    case diff_items_manager::SORT_GRADE:
      return lang_text("Last received grade of an item.", "Ostatnia otrzymana ocena elementu.");
    // The number of reviews has no text of its own and ends here; the empty string then wipes the
    // tip of the key chosen before.
    default:
      return "";
  }
}

// The test for an empty string matters, since sort_help() can return one and the index would then
// be -1.
FXString without_final_period(const char* text) {
  FXString s = text;
  if (!s.empty() && s[s.length() - 1] == '.') s.trunc(s.length() - 1);
  return s;
}

// Reviews per day of interval. An element of interval 0 with reviews is as
// difficult as can be; one without reviews counts as 0.
double difficulty(const element* e) {
  // Handled apart because 0 / 0 in floating point is not a number and would have no place in a
  // sort order. Infinity does compare properly: such an element comes before every finite
  // difficulty in descending order.
  if (e->ivl == 0) return e->rp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  // The cast keeps the fraction: 3 reviews at an interval of 4 give 0.75, where whole-number
  // division would give 0.
  return static_cast<double>(e->rp) / e->ivl;
}

// A button that shows a state stays a button: an engaged one would take no
// click, a pressed-down one still does.
void show_pressed(FXObject* sender, bool on) {
  FXButton* button = static_cast<FXButton*>(sender);
  const FXuint state = on ? STATE_DOWN : STATE_UP;
  // Update messages come again and again while the window is up, so the button is touched only
  // when its look has to change.
  if (button->getState() != state) button->setState(state);
}

}  // namespace

// An element must pass each threshold that is on, and the comparisons are strict: with reviews 5
// and interval 10, an element of 6 reviews and interval 9 passes, while 5 reviews or interval 10
// fails. With all four off, every element counts as difficult.
bool is_difficult(const element* e, const difficulty_thresholds& t, time_t now) {
  if (t.reviewsOn && !(e->rp > t.reviews)) return false;
  if (t.intervalOn && !(e->ivl < t.interval)) return false;
  if (t.gradeOn && !(e->gr < t.grade)) return false;
  // The id doubles as the creation time in seconds. Division drops the part of a day, so with a
  // limit of 100 an element aged 100 days and 23 hours gives 100 and fails; it passes once 101
  // full days are over. The subtraction is done in long long so that it does not depend on the
  // width of time_t.
  if (t.lifetimeOn && !((static_cast<long long>(now) - e->id) / kSecondsPerDay > t.lifetime)) return false;
  return true;
}

// The FXMAPFUNCS entries cover ranges of ids, and their handlers subtract the first id to get an
// index or a format. The ids in each range must therefore stay consecutive and in threshold or
// format order.
FXDEFMAP(diff_items_manager) diff_items_managerMap[] = {
    FXMAPFUNC(SEL_CLICKED, diff_items_manager::ID_LIST, diff_items_manager::onListClicked),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, diff_items_manager::ID_LIST, diff_items_manager::onListRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_EDIT, diff_items_manager::onCmdEdit),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_DELETE, diff_items_manager::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_SORT_BY, diff_items_manager::onCmdSortBy),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_MOVE_TO_QUEUE, diff_items_manager::onCmdMoveToQueue),
    FXMAPFUNCS(SEL_COMMAND, diff_items_manager::ID_EXPORT_TAGGED, diff_items_manager::ID_EXPORT_CSV,
               diff_items_manager::onCmdExport),
    FXMAPFUNC(SEL_CHORE, diff_items_manager::ID_CHORE_MAKE_VISIBLE, diff_items_manager::onChoreMakeVisible),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_SORT_DIRECTION, diff_items_manager::onCmdSortDirection),
    FXMAPFUNCS(SEL_CHANGED, diff_items_manager::ID_REVIEWS_FIELD, diff_items_manager::ID_LIFETIME_FIELD,
               diff_items_manager::onChangedThreshold),
    FXMAPFUNCS(SEL_LEFTBUTTONPRESS, diff_items_manager::ID_REVIEWS_FIELD, diff_items_manager::ID_LIFETIME_FIELD,
               diff_items_manager::onThresholdFieldPressed),
    FXMAPFUNCS(SEL_COMMAND, diff_items_manager::ID_REVIEWS_ENABLED, diff_items_manager::ID_LIFETIME_ENABLED,
               diff_items_manager::onCmdThresholdEnabled),
    FXMAPFUNCS(SEL_UPDATE, diff_items_manager::ID_REVIEWS_ENABLED, diff_items_manager::ID_LIFETIME_ENABLED,
               diff_items_manager::onUpdThresholdEnabled),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_CATEGORIES, diff_items_manager::onCmdCategories),
    FXMAPFUNC(SEL_UPDATE, diff_items_manager::ID_CATEGORIES, diff_items_manager::onUpdCategories),
    FXMAPFUNC(SEL_COMMAND, diff_items_manager::ID_THRESHOLDS, diff_items_manager::onCmdThresholds),
    FXMAPFUNC(SEL_UPDATE, diff_items_manager::ID_THRESHOLDS, diff_items_manager::onUpdThresholds),
};

FXIMPLEMENT(diff_items_manager, FXDialogBox, diff_items_managerMap, ARRAYNUMBER(diff_items_managerMap))

diff_items_manager::diff_items_manager(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Difficult Items Manager", "Menedżer trudnych elementów"),
                  DECOR_TITLE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE, 0, 0,
                  stored_width(owner->getApp(), kSection, 0), stored_height(owner->getApp(), kSection, kDefaultHeight)) {
  windowIcon = make_manager_icon(getApp(), MANAGER_ICON_DIFFICULT);
  rowIcon = make_manager_icon(getApp(), MANAGER_ICON_ELEMENT);
  setIcon(windowIcon);
  setMiniIcon(windowIcon);
  // The bottom row has to be made before the frame: FOX gives space to children in order of
  // creation, and the frame fills all that is left.
  buildBottomRow();
  FXVerticalFrame* frame = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  buildList(frame);
  buildThresholds(frame);

  // A stored number outside the list is passed over, since setCurrentItem() takes only positions
  // that exist. No entry at all means difficulty, which onCmdSortBy() relies on when it deletes
  // the entry.
  const int stored = getApp()->reg().readIntEntry(kSection, "sort_func", SORT_DIFFICULTY);
  if (stored >= 0 && stored < SORT_KEY_COUNT) {
    sortBy->setCurrentItem(stored);
    setSortFunction(stored);
  }
  showSortHelp();
  ascending = getApp()->reg().readBoolEntry(kSection, "sort_ascending", FALSE) != FALSE;
  direction->setCurrentItem(ascending ? kDirectionAscending : kDirectionDescending);
  getAccelTable()->addAccel(MKUINT(KEY_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE));
  // The keypad's Delete has a key code of its own and needs its own entry.
  getAccelTable()->addAccel(MKUINT(KEY_KP_Delete, 0), this, FXSEL(SEL_COMMAND, ID_DELETE));
  // Comes last because it reads the threshold fields, the sort key and the direction, and fills
  // the list and the label built above.
  refill();
}

void diff_items_manager::buildList(FXComposite* frame) {
  FXVerticalFrame* sunken =
      new FXVerticalFrame(frame, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0, 0, 0);
  itemRows = new itemList(sunken, this, ID_LIST, LIST_EXTENDEDSELECT | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  // One label with two uses: the statistics of the clicked row, or the centred message when the
  // list is empty. Whoever sets the text therefore sets the justification too.
  info = new FXLabel(frame, FXString::null, nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X);
}

void diff_items_manager::buildThresholds(FXComposite* frame) {
  panel = new FXHorizontalFrame(frame, LAYOUT_FILL_X);
  FXSettings& reg = getApp()->reg();
  for (int i = 0; i < kThresholdCount; ++i) {
    const threshold_def& d = kThresholds[i];
    if (i > 0) new FXFrame(panel, LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT, 0, 0, kSpacer, kSpacer);
    enables[i] = new buttonNoFocus(panel, lang_text(d.button[0], d.button[1]), nullptr, this,
                                   ID_REVIEWS_ENABLED + i, BUTTON_NORMAL | LAYOUT_CENTER_Y);
    fields[i] = new FXTextField(panel, kFieldColumns, this, ID_REVIEWS_FIELD + i,
                                TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
    const char* help = lang_text(d.help[0], d.help[1]);
    fields[i]->setHelpText(help);
    fields[i]->setTipText(without_final_period(help));
    FXString number;
    number.format("%d", reg.readIntEntry(kSection, d.valueKey, default_threshold(i)));
    fields[i]->setText(number);
    // Whether the field is enabled is the only record of whether its threshold applies:
    // thresholds() reads it, the button toggles it and onUpdThresholdEnabled() shows it. Disabling
    // a field for any other reason would change the list.
    if (!reg.readBoolEntry(kSection, d.enabledKey, d.enabledByDefault)) fields[i]->disable();
  }
  // Hiding the panel leaves the fields enabled or disabled as they were, so the thresholds go on
  // filtering out of sight.
  if (!panelShown) panel->hide();
}

void diff_items_manager::buildBottomRow() {
  FXHorizontalFrame* row = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
  new FXLabel(row, lang_text("Sort by:", "Sortuj wg:"), nullptr, LAYOUT_CENTER_Y);
  sortBy = new FXListBox(row, this, ID_SORT_BY, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // The position in this list is used directly as the sort key and is what the registry stores, so
  // the names must stand in the order of the SORT_ values.
  const char* const keys[][2] = {{"approximate difficulty", "przybliżona trudność"},
                                 {"number of reviews", "liczba powtórek"},
                                 {"current interval", "aktualny interwał"},
                                 {"lifetime in learning process", "czas w procesie nauki"},
                                 {"last grade", "ostatnia ocena"}};
  for (const auto& k : keys) sortBy->appendItem(lang_text(k[0], k[1]));
  sortBy->setNumVisible(SORT_KEY_COUNT);
  direction = new FXListBox(row, this, ID_SORT_DIRECTION, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  direction->appendItem(lang_text("Descending", "Malejąco"));
  direction->appendItem(lang_text("Ascending", "Rosnąco"));
  direction->setNumVisible(2);
  // ID_CANCEL is handled by FXDialogBox, which ends the modal loop and calls hide(), so closing
  // this way also stores the window's place and the threshold numbers.
  new tlButton(row, lang_text("&Close\tClose this dialog\t@", "&Zamknij\tZamknij to okno\t@"), nullptr, this,
               FXDialogBox::ID_CANCEL, BUTTON_NORMAL | LAYOUT_CENTER_Y);
  FXHorizontalFrame* toggles = new FXHorizontalFrame(row, LAYOUT_RIGHT | LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  thresholdsToggle = new buttonNoFocus(
      toggles,
      lang_text("Thresholds\tShow currently set thresholds for items to be regared as difficult\t@",
                "Progi\tPokaż progi, według których elementy są uznawane za trudne\t@"),
      nullptr, this, ID_THRESHOLDS);
  categories = new buttonNoFocus(
      toggles,
      lang_text("Categories\tIf the button is pressed, only some selected categories will be searched\t@",
                "Kategorie\tJeśli przycisk jest wciśnięty, przeszukiwane są tylko wybrane kategorie\t@"),
      nullptr, this, ID_CATEGORIES);
}

diff_items_manager::~diff_items_manager() {
  // A chore queued by onListClicked() may still be waiting; left in place, it would be sent to a
  // window that no longer exists.
  getApp()->removeChore(this, ID_CHORE_MAKE_VISIBLE);
  // The rows name the icon.
  delete itemRows;
  delete windowIcon;
  delete rowIcon;
}

void diff_items_manager::create() {
  FXDialogBox::create();
  windowIcon->create();
  rowIcon->create();
  raise_to_default_size(this);
}

// Returns the value given to stopModal(), which is 0 when the window closes by way of onCmdEdit().
FXuint diff_items_manager::execute(FXuint placement) {
  show_in_stored_place(this, kSection, placement);
  return getApp()->runModalFor(this);
}

void diff_items_manager::hide() {
  // The place is taken before the base class hides the window, and only if it is showing, so a
  // second call does not store it again. The numbers below are written for switched-off thresholds
  // too, so they come back when one is turned on in a later window; text that is not a number is
  // stored as 0.
  if (shown()) store_window_place(this, kSection);
  for (int i = 0; i < kThresholdCount; ++i)
    getApp()->reg().writeIntEntry(kSection, kThresholds[i].valueKey, field_number(fields[i]));
  FXDialogBox::hide();
}

// ---------------------------------------------------------------------------
// Filling and sorting

difficulty_thresholds diff_items_manager::thresholds() const {
  difficulty_thresholds t;
  t.reviewsOn = fields[kReviews]->isEnabled();
  t.intervalOn = fields[kInterval]->isEnabled();
  t.gradeOn = fields[kGrade]->isEnabled();
  t.lifetimeOn = fields[kLifetime]->isEnabled();
  t.reviews = field_number(fields[kReviews]);
  t.interval = field_number(fields[kInterval]);
  t.grade = field_number(fields[kGrade]);
  t.lifetime = field_number(fields[kLifetime]);
  return t;
}

// Parses all four fields on each call, which suits a single element; refill() takes the thresholds
// once and calls is_difficult() itself.
bool diff_items_manager::isDifficult(const element* e) const { return is_difficult(e, thresholds(), current_time()); }

// Accepts the -1 that getCurrentItem() gives when there is no current row, and answers null. The
// pointer is the one refill() stored, not a copy, so a row must go before its element is
// destroyed.
element* diff_items_manager::rowElement(int row) const {
  if (row < 0 || row >= itemRows->getNumItems()) return nullptr;
  return static_cast<element*>(itemRows->getItemData(row));
}

// To be called whenever the number of rows may have changed. With rows left it also clears the
// statistics, which may belong to a row just removed.
void diff_items_manager::showEmptyOrClearLabel() {
  if (itemRows->getNumItems() > 0) {
    info->setText(FXString::null);
    info->setJustify(JUSTIFY_LEFT);
  } else {
    info->setText(no_items_text());
    info->setJustify(JUSTIFY_CENTER_X);
  }
}

void diff_items_manager::refill() {
  itemRows->clearItems();
  // The indexes are worked out afresh from the ids at each refill. The vector must stay alive
  // through the walk, because f points into its storage.
  const std::vector<int> filter = category_filter_of_ids(filterIds);
  const category_filter* f = filterSet ? filter.data() : nullptr;
  // The fields are read once for the whole walk.
  const difficulty_thresholds t = thresholds();
  const time_t now = current_time();
  for (element* e = ldb.elements; e; e = e->next)
    if (category_in_filter(f, e->ctgr) && is_difficult(e, t, now))
      itemRows->appendItem(item_row_text(e->q, e->ctgr), rowIcon, e);
  showEmptyOrClearLabel();
  updateTitle();
  // All rows are new, so there is no earlier current row to scroll back to.
  sortRows(false);
}

void diff_items_manager::updateTitle() {
  FXString title;
  title.format(lang_text("Difficult Items Manager (items: %d)", "Menedżer trudnych elementów (elementów: %d)"),
               itemRows->getNumItems());
  setTitle(title);
}

// Only records the key, with anything out of range becoming 0; the rows move when the caller runs
// sortRows().
void diff_items_manager::setSortFunction(int key) { sortKey = key >= 0 && key < SORT_KEY_COUNT ? key : 0; }

// Takes the element pointers into rows first, so the sort keys are read from a fixed array and the
// list itself changes only once, in reorder(). With keepCurrent the current row, if selected, is
// scrolled back into view at its new position.
void diff_items_manager::sortRows(bool keepCurrent) {
  const int n = itemRows->getNumItems();
  std::vector<const element*> rows(n);
  for (int i = 0; i < n; ++i) rows[i] = rowElement(i);
  std::vector<int> order;
  switch (sortKey) {
    case SORT_DIFFICULTY:
      order = sorted_positions<double>(n, [&](int i) { return difficulty(rows[i]); }, ascending);
      break;
    case SORT_REVIEWS:
      order = sorted_positions<int>(n, [&](int i) { return int(rows[i]->rp); }, ascending);
      break;
    case SORT_INTERVAL:
      order = sorted_positions<int>(n, [&](int i) { return int(rows[i]->ivl); }, ascending);
      break;
    // The id is negated to turn creation time into age: ids 1000 and 2000 give keys -1000 and
    // -2000, so descending order puts the older element, 1000, first.
    case SORT_LIFETIME:
      // A later creation time is a shorter lifetime.
      order = sorted_positions<long long>(n, [&](int i) { return -static_cast<long long>(rows[i]->id); }, ascending);
      break;
    default:
      order = sorted_positions<int>(n, [&](int i) { return int(rows[i]->gr); }, ascending);
      break;
  }
  itemRows->reorder(order);
  if (!keepCurrent) return;
  const int current = itemRows->getCurrentItem();
  if (current >= 0 && itemRows->isItemSelected(current)) itemRows->makeItemVisible(current);
}

void diff_items_manager::showSortHelp() {
  const char* help = sort_help(sortKey);
  sortBy->setHelpText(help);
  sortBy->setTipText(without_final_period(help));
}

long diff_items_manager::onCmdSortBy(FXObject*, FXSelector, void*) {
  setSortFunction(sortBy->getCurrentItem());
  // The default key is stored as no entry at all, matching the fallback the constructor reads.
  if (sortKey != SORT_DIFFICULTY)
    getApp()->reg().writeIntEntry(kSection, "sort_func", sortKey);
  else
    getApp()->reg().deleteEntry(kSection, "sort_func");
  sortRows(true);
  showSortHelp();
  return 1;
}

long diff_items_manager::onCmdSortDirection(FXObject*, FXSelector, void*) {
  // The direction is the entry chosen, so the list always says what it does.
  ascending = direction->getCurrentItem() == kDirectionAscending;
  if (ascending)
    getApp()->reg().writeBoolEntry(kSection, "sort_ascending", TRUE);
  else
    getApp()->reg().deleteEntry(kSection, "sort_ascending");
  sortRows(true);
  return 1;
}

// ---------------------------------------------------------------------------
// Thresholds and categories

long diff_items_manager::onChangedThreshold(FXObject*, FXSelector sel, void*) {
  const int i = FXSELID(sel) - ID_REVIEWS_FIELD;
  // Typing a lone minus sign reads as 0 and stays, so the correction comes with the next digit:
  // "-5" becomes "0". Grade and lifetime are left as typed.
  if ((i == kReviews || i == kInterval) && field_number(fields[i]) < 0) fields[i]->setText("0");
  refill();
  return 1;
}

long diff_items_manager::onThresholdFieldPressed(FXObject*, FXSelector sel, void*) {
  FXTextField* field = fields[FXSELID(sel) - ID_REVIEWS_FIELD];
  if (!field->isEnabled()) return 1;
  field->setFocus();
  field->selectAll();
  // Returning 1 tells the field that the press is dealt with; its own handling would set the
  // cursor at the pointer and lose the selection just made.
  return 1;
}

long diff_items_manager::onCmdThresholdEnabled(FXObject*, FXSelector sel, void*) {
  const int i = FXSELID(sel) - ID_REVIEWS_ENABLED;
  const threshold_def& d = kThresholds[i];
  // The button keeps no state of its own. The click flips the field, and the next update message
  // makes the button look pressed or not to match.
  if (fields[i]->isEnabled())
    fields[i]->disable();
  else
    fields[i]->enable();
  const bool on = fields[i]->isEnabled();
  // Stored only while it differs from its default.
  if (on == d.enabledByDefault)
    getApp()->reg().deleteEntry(kSection, d.enabledKey);
  else
    getApp()->reg().writeBoolEntry(kSection, d.enabledKey, on);
  refill();
  return 1;
}

long diff_items_manager::onUpdThresholdEnabled(FXObject* sender, FXSelector sel, void*) {
  const int i = FXSELID(sel) - ID_REVIEWS_ENABLED;
  show_pressed(sender, fields[i]->isEnabled());
  return 1;
}

long diff_items_manager::onCmdCategories(FXObject*, FXSelector, void*) {
  // The button works as a switch: with a filter set, a click drops it without asking; without one,
  // it opens the picker.
  if (filterSet) {
    filterSet = false;
    filterIds.clear();
  } else {
    catListDialog picker(this, CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU,
                         lang_text("Select categories", "Wybierz kategorie"));
    if (picker.execute(PLACEMENT_CURSOR)) {
      // The array comes from new[] and is ours to free, hence the array form of unique_ptr. Null
      // means Select All was pressed, which leaves the filter off, just as cancelling does.
      std::unique_ptr<category_filter[]> checked(picker.getCheckedCategories());
      if (checked) {
        filterSet = true;
        filterIds = category_ids_of(checked.get());
      }
    }
  }
  refill();
  return 1;
}

long diff_items_manager::onUpdCategories(FXObject* sender, FXSelector, void*) {
  show_pressed(sender, filterSet);
  return 1;
}

long diff_items_manager::onCmdThresholds(FXObject*, FXSelector, void*) {
  // Kept outside the window object, so the next window opens with the panel as it was left.
  panelShown = !panelShown;
  if (panelShown)
    panel->show();
  else
    panel->hide();
  // Marks the panel's frames for layout too, not only the window.
  panel->recalc();
  // The window widens for the panel when it must; it never narrows.
  if (getWidth() < getDefaultWidth()) resize(getDefaultWidth(), getHeight());
  return 1;
}

long diff_items_manager::onUpdThresholds(FXObject* sender, FXSelector, void*) {
  show_pressed(sender, panelShown);
  return 1;
}

// ---------------------------------------------------------------------------
// The list and its operations

long diff_items_manager::onListClicked(FXObject*, FXSelector, void*) {
  const int row = itemRows->getCurrentItem();
  element* e = rowElement(row);
  // With no current row there is nothing to show, so the old statistics are cleared and the main
  // window is left alone.
  if (!e) {
    info->setText(FXString::null);
    return 1;
  }
  std::string stats;
  item_stats_text(stats, e);
  info->setText(stats.c_str());
  info->setJustify(JUSTIFY_LEFT);
  show_item_on_main_window(e, nullptr);
  // The scrolling waits for a chore because the new statistics can change the label's height, and
  // with it the height of the list above. The row number travels inside the pointer argument.
  getApp()->addChore(this, ID_CHORE_MAKE_VISIBLE, reinterpret_cast<void*>(static_cast<FXival>(row)));
  return 1;
}

long diff_items_manager::onChoreMakeVisible(FXObject*, FXSelector, void* ptr) {
  const int row = static_cast<int>(reinterpret_cast<FXival>(ptr));
  // The row is checked again, since rows may have been removed or refilled between the click and
  // the chore.
  if (row >= 0 && row < itemRows->getNumItems()) itemRows->makeItemVisible(row);
  return 1;
}

long diff_items_manager::onCmdEdit(FXObject*, FXSelector, void*) {
  element* e = rowElement(itemRows->getCurrentItem());
  if (!e || !main_window) return 1;
  main_window->editItem(e);
  // Ends the loop started in execute(); hide() then stores the place and the numbers as on any
  // other closing.
  getApp()->stopModal(this, 0);
  hide();
  return 1;
}

long diff_items_manager::onCmdDelete(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = itemRows->selectedRows();
  if (rows.empty()) return 1;
  FXuint answer;
  if (rows.size() == 1) {
    answer = question_default_no(this, lang_text("Deleting Element", "Kasowanie elementu"),
                                 lang_text("Delete selected element?", "Czy skasować wybrany element?"));
  } else {
    FXString text;
    text.format(lang_text("Delete selected %d elements?", "Czy skasować zaznaczone %d elementy?"),
                static_cast<int>(rows.size()));
    answer = question_default_no(this, lang_text("Deleting Elements", "Kasowanie elementów"), text);
  }
  if (answer != MBOX_CLICKED_YES) return 1;
  // Goes from the last selected row to the first so that the remaining indexes stay right: with
  // rows 2 and 5, removing 2 first would move the other to 4. The element is fetched before its
  // row is removed, as the row holds the only pointer to it here.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    element* e = rowElement(*r);
    itemRows->removeItem(*r);
    // Nothing may read the element on screen while it goes (the picture
    // question runs the event loop).
    if (e == current_element) current_element = nullptr;
    if (main_window) main_window->deleteItemWithMedia(e);
  }
  // Cleared even if the element on screen was not among those deleted, in step with the question
  // and answer that are blanked below.
  current_element = nullptr;
  current_queue_item = nullptr;
  if (main_window) {
    main_window->showQuestion("", 0);
    main_window->showAnswer("");
  }
  updateTitle();
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  showEmptyOrClearLabel();
  return 1;
}

long diff_items_manager::onCmdMoveToQueue(FXObject*, FXSelector, void*) {
  const std::vector<int> rows = itemRows->selectedRows();
  if (rows.empty() || !main_window) return 1;
  current_element = nullptr;
  current_queue_item = nullptr;
  if (!ask_move_to_queue(this, static_cast<int>(rows.size()))) return 1;
  int duplicates = 0;
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    element* e = rowElement(*r);
    itemRows->removeItem(*r);
    // A false result is counted as a duplicate. The row has left the list either way.
    if (!main_window->resetItemToQueue(e)) ++duplicates;
  }
  // For a single element only a duplicate is reported; for several the count is passed on, even
  // when it is 0.
  if (rows.size() == 1) {
    if (duplicates) tell_queue_duplicate(this, false);
  } else {
    tell_queue_duplicates(this, duplicates);
    itemRows->update();
  }
  updateTitle();
  post_main_chore(main_window_ids::ID_STATUS_COUNTERS);
  showEmptyOrClearLabel();
  return 1;
}

long diff_items_manager::onCmdExport(FXObject*, FXSelector sel, void*) {
  std::vector<export_record> records;
  for (int r : itemRows->selectedRows()) {
    const element* e = rowElement(r);
    records.push_back({e->q, e->a, e->ctgr});
  }
  // With nothing selected no export starts. The format follows from the distance between the
  // command's id and ID_EXPORT_TAGGED, and the records keep the order of the selected rows.
  if (!records.empty()) export_chosen_items(this, export_format_of(FXSELID(sel) - ID_EXPORT_TAGGED), records);
  return 1;
}

long diff_items_manager::onListRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // A release after the pointer has moved ends a drag rather than a click, so no menu opens.
  if (!ev || ev->moved) return 1;
  const int row = itemRows->getCurrentItem();
  if (row < 0 || !itemRows->isItemSelected(row)) return 1;
  // Declared before the menus because locals are destroyed in reverse order: the icons must
  // outlive the entries that draw them.
  popup_icons icons(getApp());
  FXMenuPane pane(this);
  new FXMenuCommand(&pane, lang_text("Edit", "Edytuj"), icons.get(MANAGER_ICON_PENCIL), this, ID_EDIT);
  new FXMenuCommand(&pane, lang_text("Delete\tDel", "Usuń\tDel"), icons.get(MANAGER_ICON_DELETE), this, ID_DELETE);
  new FXMenuCommand(&pane, lang_text("Move To The Queue", "Przenieś do kolejki"), icons.get(MANAGER_ICON_TO_QUEUE),
                    this, ID_MOVE_TO_QUEUE);
  FXMenuPane exports(this);
  append_export_cascade(&pane, &exports, this, ID_EXPORT_TAGGED, icons.get(MANAGER_ICON_EXPORT));
  // The submenu is a popup window of its own and has to be realised before it can open.
  exports.create();
  // Both panes are locals, so the menu has to be finished with by the time this call returns.
  run_popup(&pane, ev);
  return 1;
}
