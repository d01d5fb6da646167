// A table whose cells carry their own background colour, and the striped
// (label, number) day grid that the schedule and history windows share.
#pragma once

#include <fx.h>

#include <ctime>
#include <vector>

class NansTableItem : public FXTableItem {
  FXDECLARE(NansTableItem)
protected:
  NansTableItem() {}
  void drawBackground(const FXTable* table, FXDC& dc, FXint x, FXint y, FXint w, FXint h) const override;

public:
  explicit NansTableItem(const FXString& text, FXIcon* ic = nullptr, void* ptr = nullptr);
  void setBackColor(FXColor c) { backColor = c; }
  FXColor getBackColor() const { return backColor; }

private:
  FXColor backColor = static_cast<FXColor>(-1);
};

class NansTable : public FXTable {
  FXDECLARE(NansTable)
protected:
  NansTable() {}

public:
  NansTable(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
            FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_MARGIN, FXint pr = DEFAULT_MARGIN,
            FXint pt = DEFAULT_MARGIN, FXint pb = DEFAULT_MARGIN);
  FXTableItem* createItem(const FXString& text, FXIcon* icon, void* ptr) override;
  // 1 when the cell holds no item (nothing changes), else 0.
  int setCellBackColor(FXint row, FXint column, FXColor color);
};

// One (label, number) pair of a day grid.
struct dayEntry {
  FXString label;
  unsigned number;
};

constexpr int kDayGridRows = 14;
// Number of column pairs for n entries, 14 per pair.
int day_grid_pairs(int n);
// The sample texts that size the label and number columns.
FXint day_label_width(FXApp* app);
FXint day_number_width(FXApp* app);

// "%d-%02d-%02d" of the local calendar date of t.
FXString local_date_label(time_t t);

// Builds the frames, the filled and striped table and the Close button into
// the dialog; firstLabelWidth sizes column 0 (the others use the date width).
NansTable* build_day_grid(FXDialogBox* dialog, const std::vector<dayEntry>& entries, FXint firstLabelWidth);
