/*
 * Gives table cells their own background colour and uses that to lay out dated numbers as a
 * striped grid, filled downwards with 14 entries to each pair of columns. createItem makes new
 * cells of the colour-carrying kind, setCellBackColor stores a colour in such a cell, and
 * drawBackground applies it when the cell is painted. build_day_grid must give a cell its text
 * before striping it, because a cell without an item has nowhere to keep a colour. The dialog, as
 * parent, owns the widgets built here, including the returned table.
 */
#include "managers/NansTable.h"

#include "app/lang.h"
#include "widgets/buttonVariableVisualPush.h"

FXIMPLEMENT(NansTableItem, FXTableItem, nullptr, 0)

NansTableItem::NansTableItem(const FXString& text, FXIcon* ic, void* ptr) : FXTableItem(text, ic, ptr) {}

void NansTableItem::drawBackground(const FXTable* table, FXDC& dc, FXint x, FXint y, FXint w, FXint h) const {
  FXColor previous = dc.getForeground();
  // A selected cell keeps the table's selection colour.
  if (previous != table->getSelBackColor()) dc.setForeground(backColor);
  FXTableItem::drawBackground(table, dc, x, y, w, h);
  // The table goes on painting with the same dc, so its colour is put back.
  dc.setForeground(previous);
}

FXIMPLEMENT(NansTable, FXTable, nullptr, 0)

NansTable::NansTable(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                     FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXTable(p, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

// FXTable calls this factory when a text is set on an empty cell. Without the override the cells
// would be plain items and the cast in setCellBackColor would fail.
FXTableItem* NansTable::createItem(const FXString& text, FXIcon* icon, void* ptr) {
  return new NansTableItem(text, icon, ptr);
}

int NansTable::setCellBackColor(FXint row, FXint column, FXColor color) {
  NansTableItem* item = dynamic_cast<NansTableItem*>(getItem(row, column));
  if (!item) return 1;
  item->setBackColor(color);
  updateItem(row, column);
  return 0;
}

namespace {
// Only the widths of these samples are used; the texts are not shown.
const char kDateSample[] = "2014-02-22- ";
const char kNumberSample[] = "999 ";
}  // namespace

// 14 entries give about 1.999 and so 1 pair, 15 give about 2.07 and so 2, and 0 gives 0.
int day_grid_pairs(int n) {
  // Single-precision on purpose: this is the smallest whole number not below n / 14.
  return static_cast<int>(static_cast<float>(n) * 0.071428575f + 0.999f);
}

FXint day_label_width(FXApp* app) { return app->getNormalFont()->getTextWidth(kDateSample); }
FXint day_number_width(FXApp* app) { return app->getNormalFont()->getTextWidth(kNumberSample); }

FXString local_date_label(time_t t) {
  struct tm parts;
  localtime_r(&t, &parts);
  FXString text;
  text.format("%d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

namespace {

// Columns repeat in groups of four. The first pair is coloured on every row in two alternating
// shades; the second is coloured on even rows only and keeps the cell's default on odd ones.
void stripe(NansTable* table, int row, int column) {
  bool secondPair = (column % 4) >= 2;
  bool odd = row % 2;
  if (!secondPair)
    table->setCellBackColor(row, column, odd ? 0xffe6e6ff : 0xffe6e6e6);
  else if (!odd)
    table->setCellBackColor(row, column, 0xffffffe6);
}

}  // namespace

NansTable* build_day_grid(FXDialogBox* dialog, const std::vector<dayEntry>& entries, FXint firstLabelWidth) {
  FXApp* app = dialog->getApp();
  // The button row is built first, on the bottom side, so that the table's
  // frame fills what it leaves: a filling frame built before it would take
  // the whole height and push the Close button out of the window.
  FXHorizontalFrame* bottom = new FXHorizontalFrame(dialog, LAYOUT_SIDE_BOTTOM | PACK_UNIFORM_WIDTH | LAYOUT_FILL_X,
                                                    0, 0, 0, 0, 2, 2, 2, 0, 1, 1);
  buttonVariableVisualPush* close = new buttonVariableVisualPush(
      bottom, lang_text("&Close\t\tCloses this dialog.", "Zamknij\t\tZamyka ten dialog."), nullptr, dialog,
      FXDialogBox::ID_CANCEL,
      BUTTON_INITIAL | BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_CENTER_X | LAYOUT_BOTTOM, 0, 0, 0, 0,
      38, 38, 2, 2);
  close->setFocus();

  FXVerticalFrame* outer =
      new FXVerticalFrame(dialog, FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, DEFAULT_SPACING,
                          DEFAULT_SPACING, DEFAULT_SPACING, DEFAULT_SPACING, 1, 1);
  FXHorizontalFrame* inner = new FXHorizontalFrame(outer, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                                   DEFAULT_SPACING, DEFAULT_SPACING, DEFAULT_SPACING,
                                                   DEFAULT_SPACING, 1, 1);
  NansTable* table = new NansTable(inner, nullptr, 0,
                                   TABLE_READONLY | TABLE_NO_ROWSELECT | TABLE_NO_COLSELECT | VSCROLLER_NEVER |
                                       LAYOUT_FILL_X | LAYOUT_FILL_Y);
  table->setMarginTop(1);
  table->setMarginBottom(1);
  table->setMarginLeft(2);
  table->setMarginRight(2);
  FXint labelWidth = day_label_width(app), numberWidth = day_number_width(app);
  table->setDefColumnWidth((labelWidth + numberWidth) / 2);
  table->setColumnHeaderMode(LAYOUT_FIX_HEIGHT);
  table->setColumnHeaderHeight(0);
  table->setRowHeaderMode(LAYOUT_FIX_WIDTH);
  table->setRowHeaderWidth(0);

  int n = static_cast<int>(entries.size());
  int pairs = day_grid_pairs(n);
  // Up to 5 pairs, or 70 entries, need no horizontal scrolling, so the vertical scroller is
  // allowed instead. From 71 entries on, the style chosen at creation stays.
  if (2 * pairs <= 10) table->setScrollStyle((table->getScrollStyle() & ~VSCROLLER_NEVER) | HSCROLLER_NEVER);
  // The size must be set before the column widths and cell texts, which address cells inside it.
  table->setTableSize(kDayGridRows, 2 * pairs);
  for (int pair = 0; pair < pairs; ++pair) {
    table->setColumnWidth(2 * pair, pair == 0 ? firstLabelWidth : labelWidth);
    table->setColumnWidth(2 * pair + 1, numberWidth);
  }
  for (int k = 0; k < n; ++k) {
    // Entry 20 lands in row 6, with its label in column 2 and its number in column 3.
    int row = k % kDayGridRows, column = 2 * (k / kDayGridRows);
    table->setItemText(row, column, entries[k].label);
    FXString number;
    number.format("%u", entries[k].number);
    table->setItemText(row, column + 1, number);
    table->setItemJustify(row, column + 1, 0);
    stripe(table, row, column);
    stripe(table, row, column + 1);
  }
  table->setVisibleRows(kDayGridRows);
  table->setVisibleColumns(11);

  return table;
}
