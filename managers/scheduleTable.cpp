/*
 * Counts the due elements per day into labelled entries and shows them as a grid. schedule_entries
 * does the counting from the engine's element list; the dialog only sizes the label column and
 * hands the entries on.
 */
#include "managers/scheduleTable.h"

#include <ctime>

#include "app/lang.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {
// 147 pairs of 14 days: further due days are not shown.
constexpr int kMaxScheduleEntries = 2050;
}  // namespace

std::vector<dayEntry> schedule_entries() {
  int now = today();
  element* last = nullptr;
  for (element* e = ldb.elements; e; e = e->next) last = e;
  int n = 2;
  // The range relies on the last element of the list having the latest due day. If that is 3 days
  // ahead, n is 5: the overdue entry, today and three more days.
  if (last && last->tmtrpt >= now) n = (last->tmtrpt - now) + 2;
  if (n > kMaxScheduleEntries) n = kMaxScheduleEntries;

  std::vector<dayEntry> entries(n);
  time_t clock = current_time();
  element* todayCursor = ldb.elements;
  int dueToday = count_due_on_day(now, now, &todayCursor);
  entries[0].label = lang_text("Before today", "Wcześniej");
  // Everything due by now includes today's elements, which have their own entry, so they are
  // subtracted.
  entries[0].number = static_cast<unsigned>(count_due(0, nullptr) - dueToday);
  // One cursor is passed through the whole loop, which asks for the days in ascending order; it
  // starts afresh because todayCursor was used separately.
  element* cursor = ldb.elements;
  for (int k = 1; k < n; ++k) {
    if (k == 1)
      entries[k].label = lang_text("Today", "Dzisiaj");
    else if (k == 2)
      entries[k].label = lang_text("Tomorrow", "Jutro");
    else
      entries[k].label = local_date_label(clock + static_cast<time_t>(k - 1) * 86400);
    int day = now + (k - 1);
    entries[k].number = static_cast<unsigned>(count_due_on_day(day, day, &cursor));
  }
  return entries;
}

FXIMPLEMENT(scheduleTable, FXDialogBox, nullptr, 0)

scheduleTable::scheduleTable(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Scheduled Reviews", "Harmonogram wyznaczonych powtórek"),
                  DECOR_TITLE | DECOR_BORDER | DECOR_STRETCHABLE, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0) {
  FXint first = day_label_width(getApp());
  // The first column must fit both the dates and this label, whichever is wider in the current
  // language.
  FXint before = getApp()->getNormalFont()->getTextWidth(lang_text("Before today", "Wcześniej")) + 4;
  table = build_day_grid(this, schedule_entries(), first > before ? first : before);
}

scheduleTable::~scheduleTable() {
  delete table;
  table = reinterpret_cast<NansTable*>(-1);
}
