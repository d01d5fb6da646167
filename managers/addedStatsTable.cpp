#include "managers/addedStatsTable.h"

#include <ctime>

#include "app/lang.h"
#include "engine/selection.h"
#include "engine/stats.h"
#include "engine/store.h"

std::vector<dayEntry> added_entries() {
  int n = today() + 1;
  if (n < 1) n = 1;
  added_per_day_build();
  std::vector<dayEntry> entries(n);
  for (int k = 0; k < n; ++k) {
    // The same day starts that the counts are binned by, so a label always
    // names the calendar date its count belongs to, across clock changes too.
    entries[k].label = local_date_label(day_start_time(k));
    entries[k].number = added_per_day(k);
  }
  return entries;
}

FXIMPLEMENT(addedStatsTable, FXDialogBox, nullptr, 0)

addedStatsTable::addedStatsTable(FXWindow* owner)
    : FXDialogBox(owner, lang_text("History: Number Of Added Items", "Historia: liczba dodanych jednostek"),
                  DECOR_TITLE | DECOR_BORDER | DECOR_STRETCHABLE, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0) {
  table = build_day_grid(this, added_entries(), day_label_width(getApp()));
  columns = table->getNumColumns();
}

addedStatsTable::~addedStatsTable() {
  delete table;
  table = reinterpret_cast<NansTable*>(-1);
}

FXuint addedStatsTable::execute(FXuint placement) {
  create();
  table->makePositionVisible(0, columns - 1);
  show(placement);
  getApp()->refresh();
  return getApp()->runModalFor(this);
}
