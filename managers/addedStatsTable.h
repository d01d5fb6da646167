// The History window: how many of the present elements were created on each
// day from the first day of learning to today.
#pragma once

#include <fx.h>

#include <vector>

#include "managers/NansTable.h"

// The (date, count) entries of the history at the engine's current time.
std::vector<dayEntry> added_entries();

class addedStatsTable : public FXDialogBox {
  FXDECLARE(addedStatsTable)
protected:
  addedStatsTable() {}

public:
  explicit addedStatsTable(FXWindow* owner);
  ~addedStatsTable() override;
  // Creates, scrolls to the last column, shows and runs modally.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;
  NansTable* getTable() const { return table; }
  int getColumns() const { return columns; }

private:
  NansTable* table = nullptr;
  int columns = 0;
  addedStatsTable(const addedStatsTable&);
  addedStatsTable& operator=(const addedStatsTable&);
};
