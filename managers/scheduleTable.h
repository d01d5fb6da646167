// The Scheduled Reviews window: how many elements fall due on each day from
// today to the last due day, plus the overdue ones.
#pragma once

#include <fx.h>

#include <vector>

#include "managers/NansTable.h"

// The (label, number) entries of the schedule at the engine's current time.
std::vector<dayEntry> schedule_entries();

class scheduleTable : public FXDialogBox {
  FXDECLARE(scheduleTable)
protected:
  scheduleTable() {}

public:
  explicit scheduleTable(FXWindow* owner);
  ~scheduleTable() override;
  NansTable* getTable() const { return table; }

private:
  NansTable* table = nullptr;
  scheduleTable(const scheduleTable&);
  scheduleTable& operator=(const scheduleTable&);
};
