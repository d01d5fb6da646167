/*
 * Shows the learning database's statistics in a dialog: a text report, a retention bar and two bar
 * charts counting items by number of reviews and by interval. The constructor reads the figures
 * once, so an open window does not follow later changes. A paint message goes through its handler
 * to paintChart, which asks chart_layout for all bar and label positions and then only draws them.
 * Because the layout is worked out anew for each paint, it follows the canvas size.
 */
#include "managers/Stats.h"
#include "app/art_icon.h"

#include <cstdlib>
#include <ctime>

#include "app/lang.h"
#include "engine/store.h"

namespace {

const char* const kCopyArt[16] = {
    "................", ".kkkkkkk........", ".kwwwwwk........", ".kwkkkwk........",
    ".kwwwwwkkkkkkk..", ".kwkkkkkwwwwwk..", ".kwwwwkwkkkkwk..", ".kwkkkkwwwwwwk..",
    ".kwwwwkwkkkkwk..", ".kkkkkkwwwwwwk..", "......kwkkkkwk..", "......kwwwwwwk..",
    "......kwkkkkwk..", "......kwwwwwwk..", "......kkkkkkkk..", "................",
};

constexpr FXColor kAxisColor = 0xffaaaaaa;
constexpr FXColor kBarColor = 0xff303030;
constexpr FXColor kTickColor = 0xff5a5a5a;
constexpr FXColor kTextColor = 0xff000000;

// Spacing of the item-count labels for a tallest bar of m. The limits are inclusive: 100 still
// gives a step of 10, 101 gives 20.
int vertical_step(uint32_t m) {
  if (m <= 20) return 1;
  if (m <= 50) return 2;
  if (m <= 100) return 10;
  if (m <= 200) return 20;
  if (m <= 500) return 50;
  if (m <= 1000) return 100;
  if (m <= 3000) return 200;
  if (m <= 6000) return 500;
  return 1000;
}

// The same for the horizontal axis, where n is the number of bars: 100 bars are labelled every 5,
// 101 every 10.
int horizontal_step(int n) {
  if (n <= 20) return 1;
  if (n <= 100) return 5;
  if (n <= 200) return 10;
  if (n <= 400) return 25;
  if (n <= 800) return 50;
  if (n <= 1500) return 100;
  return 200;
}

}  // namespace

FXIcon* make_stats_icon(FXApp* app, const char* const art[16], FXColor transparent) {
  static const art_colour kStatsPalette[] = {
      {'k', FXRGB(0, 0, 0)}, {'w', FXRGB(255, 255, 255)}, {'b', FXRGB(40, 80, 200)}};
  // The count passed here must match the number of entries in kStatsPalette.
  return make_art_icon(app, art, kStatsPalette, 3, transparent,
                       IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR);
}

FXString stats_report(const db_stats_record& r, int queueItems) {
  char started[64] = "";
  // Going through uint32_t first keeps values above 0x7fffffff positive in a 64-bit time_t.
  time_t start = static_cast<time_t>(static_cast<uint32_t>(r.time_of_start));
  struct tm parts;
  // If the conversion fails, started stays empty and the report is still written.
  if (localtime_r(&start, &parts)) strftime(started, sizeof started, "%Y-%m-%d %H:%M", &parts);
  FXString text;
  // The casts make each argument the size its conversion expects, which a variable argument list
  // cannot do by itself. Both languages share the arguments, so their conversions must stay in the
  // same order.
  text.format(
      lang_text("First run: %s\nItems: %lu; in queue: %ld; categories: %u; days: %hu\nNew items per day: "
                "%.2f\n\nMax last interval: by ANN: %hu, real: %hu days\nMin last interval: by ANN: %hu, real: %hu "
                "days\nMean last interval: by ANN: %hu, real: %hu days\nCurrent max/min/mean interval computed by "
                "ANN: %hu/%hu/%hu days\n\nSum of all scheduled-and-executed reviews: %lu\nMax "
                "scheduled-and-executed reviews of an item so far: %hu\nMean number of reviews per item: "
                "%.2f\nMean grade: %.2f\n\nUnique feedback cases to train ANN: %lu (from user: %lu)",
                "Pierwsze uruchomienie: %s\nElementów: %lu; w kolejce: %ld; kategorii: %u; dni: %hu\nNowych "
                "elementów/dzień: %.2f\nMaksymalny ostatni interwał: wg SSN: %hu, rzeczywisty: %hu "
                "dni\nMinimalny ostatni interwał: wg SSN: %hu, rzeczywisty: %hu dni\nŚredni ostatni interwał: wg "
                "SSN: %hu, rzeczywisty: %hu dni\nAktualny maks./min./średni interwał obliczony przez SSN: "
                "%hu/%hu/%hu dni\n\nSuma wszystkich wyznaczonych-i-przerobionych powtórek: %lu\nMaks. liczba "
                "wyznaczonych-i-przerobionych powtórek jednego elementu: %hu\nŚrednia liczba powtórek elementu: "
                "%.2f\nŚrednia ocena: %.2f\n\nPrzypadków do trenowania SSN: %lu (w tym od użytkownika: %lu)"),
      started, static_cast<unsigned long>(static_cast<uint32_t>(r.element_count)), static_cast<long>(queueItems),
      static_cast<unsigned>(r.category_count), r.today, static_cast<double>(r.elements_per_day), r.max_livl,
      r.max_rllivl, r.min_livl, r.min_rllivl, r.mean_livl, r.mean_rllivl, r.max_ivl, r.min_ivl, r.mean_ivl,
      static_cast<unsigned long>(static_cast<uint32_t>(r.sum_rp)), r.max_rp, static_cast<double>(r.mean_rp),
      static_cast<double>(r.mean_gr), static_cast<unsigned long>(static_cast<uint32_t>(r.all_cases)),
      static_cast<unsigned long>(static_cast<uint32_t>(r.user_cases)));
  return text;
}

FXDEFMAP(Stats) StatsMap[] = {
    FXMAPFUNC(SEL_PAINT, Stats::ID_REVIEWS_CANVAS, Stats::onPaintReviews),
    FXMAPFUNC(SEL_PAINT, Stats::ID_INTERVALS_CANVAS, Stats::onPaintIntervals),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, Stats::ID_TEXT, Stats::onTextMenu),
};

FXIMPLEMENT(Stats, FXDialogBox, StatsMap, ARRAYNUMBER(StatsMap))

Stats::Stats(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Statistics", "Statystyki bazy nauki"),
                  DECOR_TITLE | DECOR_BORDER | DECOR_STRETCHABLE, 0, 0, 630, 440, 0, 0, 0, 0, 0, 0) {
  // The bottom row and separator are packed before the filling body, which then takes only the
  // space they leave.
  FXHorizontalFrame* bottom = new FXHorizontalFrame(this, PACK_UNIFORM_WIDTH | LAYOUT_FILL_X | LAYOUT_SIDE_BOTTOM);
  FXButton* close = new FXButton(bottom, lang_text("&Close", "&Zamknij"), nullptr, this, FXDialogBox::ID_ACCEPT,
                                 BUTTON_INITIAL | BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_CENTER_X,
                                 0, 0, 0, 0, 38, 38, 2, 2);
  new FXHorizontalSeparator(this, SEPARATOR_NONE | LAYOUT_FILL_X | LAYOUT_SIDE_BOTTOM, 0, 0, 0, 0, 1, 1);

  FXHorizontalFrame* body = new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  buttonColumn = new FXVerticalFrame(body, FRAME_SUNKEN | LAYOUT_RIGHT | LAYOUT_FILL_Y | PACK_UNIFORM_WIDTH |
                                               PACK_UNIFORM_HEIGHT);
  // The page buttons open pages by index, so the pages must be created in the order of pageNames:
  // general, reviews, intervals.
  switcher = new FXSwitcher(body, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  const char* pageNames[3] = {lang_text("General", "Ogólne"), lang_text("Items\nReviews", "Jednostki\nPowtórki"),
                              lang_text("Items\nIntervals", "Jednostki\nInterwały")};
  for (int i = 0; i < 3; i++)
    new FXButton(buttonColumn, pageNames[i], nullptr, switcher, FXSwitcher::ID_OPEN_FIRST + i,
                 FRAME_RAISED | LAYOUT_FILL_Y, 0, 0, 0, 0, 5, 5, 2, 2);

  generalPage = new FXVerticalFrame(switcher, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  FXVerticalFrame* textFrame = new FXVerticalFrame(generalPage, FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0,
                                                   0, 0, 0, 0, 0, 0, 0);
  report = new FXText(textFrame, this, ID_TEXT, TEXT_READONLY | FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0,
                      0, 0, 4, 4, 1, 1);
  report->setSelBackColor(0xff646464);
  FXHorizontalFrame* retentionRow = new FXHorizontalFrame(generalPage, LAYOUT_FILL_X);
  new FXLabel(retentionRow,
              "Very approximate retention:\n(percent of items you remember)\tmin_retention = 100 * "
              "(items_remembered / total_items)\nitems_remembered = items that got grade above 2 on last "
              "review\ntotal_items doesn't include items in queue",
              nullptr, LABEL_NORMAL | LAYOUT_CENTER_Y);
  retention = new FXProgressBar(retentionRow, nullptr, 0,
                                PROGRESSBAR_PERCENTAGE | PROGRESSBAR_NORMAL | LAYOUT_FILL_X | LAYOUT_CENTER_Y, 0, 0,
                                0, 0, 2, 2, 2, 2);
  retention->setTotal(100);

  const char* chartLabels[2] = {
      "How many items had specific number of scheduled-and-executed reviews\n(not counting forced reviews ahead "
      "of scheduled time).",
      "How many items have specific interval (scheduled by ANN)."};
  // Addresses of the members, so that one loop can create both chart pages and still fill the
  // right fields. The canvas ids are computed too, which relies on ID_INTERVALS_CANVAS being
  // ID_REVIEWS_CANVAS + 1.
  FXCanvas** canvases[2] = {&reviews, &intervals};
  FXVerticalFrame** chartPages[2] = {&reviewsPage, &intervalsPage};
  for (int i = 0; i < 2; i++) {
    *chartPages[i] = new FXVerticalFrame(switcher, LAYOUT_FILL_X | LAYOUT_FILL_Y);
    new FXLabel(*chartPages[i], chartLabels[i], nullptr, LABEL_NORMAL | FRAME_SUNKEN | LAYOUT_FILL_X, 0, 0, 0, 0,
                2, 2, 1, 1);
    FXVerticalFrame* frame = new FXVerticalFrame(*chartPages[i], FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0,
                                                 0, 0, 0, 0, 0, 0, 0);
    *canvases[i] = new FXCanvas(frame, this, ID_REVIEWS_CANVAS + i, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  }

  record = new db_stats_record();
  db_stats(record);
  report->setText(stats_report(*record, queue_count()));
  retention->setProgress(static_cast<FXuint>(record->remembered_percent));
  close->setFocus();

  // Zeroed so that a chart has valid counts even if the histograms are not filled. When either
  // allocation fails both stay unfilled, and chart_layout accepts the null array.
  rpCounts = static_cast<uint32_t*>(calloc(kRpHistogramSize, sizeof(uint32_t)));
  ivlCounts = static_cast<uint32_t*>(calloc(kIvlHistogramSize, sizeof(uint32_t)));
  if (rpCounts && ivlCounts) histograms_rp_ivl(rpCounts, ivlCounts);

  popup = new FXMenuPane(this);
  copyIcon = make_stats_icon(getApp(), kCopyArt, 0xff8000ff);
  // The command goes straight to the text widget, which copies its own selection.
  new FXMenuCommand(popup, lang_text("Copy\tCtrl+C", "Kopiuj\tCtrl+C"), copyIcon, report, FXText::ID_COPY_SEL);
}

Stats::~Stats() {
  free(rpCounts);
  free(ivlCounts);
  delete record;
  // The pane is a top-level window rather than a child of the dialog, and FOX widgets do not own
  // their icons, so both need deleting here. The icon goes after the menu that shows it.
  delete popup;
  delete copyIcon;
}

long Stats::onPaintReviews(FXObject*, FXSelector, void* ptr) {
  paintChart(reviews, static_cast<FXEvent*>(ptr), rpCounts, kRpHistogramSize, lang_text("reviews", "powtórek"));
  return 1;
}

long Stats::onPaintIntervals(FXObject*, FXSelector, void* ptr) {
  paintChart(intervals, static_cast<FXEvent*>(ptr), ivlCounts, kIvlHistogramSize,
             lang_text("interval", "interwał"));
  return 1;
}

// Computes positions without drawing. m is the largest count and n is one past the last nonzero
// index, so trailing zeros take no room. L is the width of m as text, and the vertical axis stands
// 4 pixels to its right. Early returns leave the bar and label lists empty, which paintChart draws
// as bare axes.
chartLayout chart_layout(const uint32_t* counts, int size, FXint W, FXint H, FXFont* font, const char* title) {
  chartLayout c;
  const FXint h = font->getFontHeight();
  uint32_t m = 0;
  int n = 0;
  for (int i = 0; counts && i < size; i++) {
    if (counts[i] > m) m = counts[i];
    if (counts[i] > 0) n = i + 1;
  }
  FXString text;
  text.format("%u", m);
  c.L = font->getTextWidth(text);
  c.x0 = c.L + 4;
  // With no element there is nothing to scale: axes and titles only.
  if (n == 0 || m == 0) return c;
  // p is the pitch of one bar and s the height of one item. With W 600, x0 20 and n 26, p is 520 /
  // 26 = 20; with H 300, h 15 and m 40, s is 240 / 40 = 6, and the tallest bar tops out at 300 -
  // 15 - 240 = 45, or 3 * h.
  float p = static_cast<float>(W - 4 * c.x0) / static_cast<float>(n);
  float s = static_cast<float>(H - 4 * h) / static_cast<float>(m);
  // A canvas too small for the plot area: the label loops below would never end.
  if (p <= 0.0f || s <= 0.0f) return c;
  FXint w = static_cast<FXint>(p + 0.5f);
  if (w < 1) w = 1;
  for (int i = 0; i < n; i++) {
    FXint x = static_cast<FXint>(p * static_cast<float>(i)) + c.x0;
    FXint height = static_cast<FXint>(s * static_cast<float>(counts[i]));
    FXint bw = w;
    // Pitch rounding must not open a gap between neighbours.
    if (!c.bars.empty() && c.bars.back().x + c.bars.back().w < x) {
      // At a pitch of 2.4 the width is 2 and the bars at offsets 4 and 7 would leave one pixel
      // empty; the second becomes offset 6, width 3.
      x -= 1;
      bw += 1;
    }
    // Zero counts get a bar of height 0 as well, so that bars.back() is the direct neighbour in
    // the check above.
    c.bars.push_back({static_cast<FXshort>(x), static_cast<FXshort>(H - h - height), static_cast<FXshort>(bw),
                      static_cast<FXshort>(height)});
  }
  const int vstep = vertical_step(m);
  for (long v = 0;; v += vstep) {
    // The h / 2 lowers the text so that it is centred on its value; paintChart subtracts it again
    // to place the tick. Labels stop at 3 * h, the level of the tallest bar's top.
    FXint y = h / 2 + (H - h) - static_cast<FXint>(s * static_cast<float>(v));
    if (y < 3 * h) break;
    c.vertical.push_back({v, y, 0});
  }
  const FXint titleWidth = font->getTextWidth(title);
  const int hstep = horizontal_step(n);
  for (long k = 0;; k += hstep) {
    text.format("%ld", k);
    FXint half = static_cast<FXint>(static_cast<float>(font->getTextWidth(text) + 1) * 0.5f);
    // The label is centred under the middle of bar k: with p 20, x0 20 and half 4, label 5 starts
    // at 110 + 20 - 4 = 126.
    FXint x = static_cast<FXint>(p * (static_cast<float>(k) + 0.5f)) + c.x0 - half;
    // paintChart writes the title at the right end of this row, so labels must start at least one
    // title width before it.
    if (x > W - 2 - 2 * titleWidth) break;
    c.horizontal.push_back({k, x, half});
  }
  return c;
}

void Stats::paintChart(FXCanvas* canvas, FXEvent* ev, const uint32_t* counts, int size, const char* title) {
  // Built from the event, the dc clips drawing to the area that needs repainting.
  FXDCWindow dc(canvas, ev);
  FXFont* font = getApp()->getNormalFont();
  dc.setFont(font);
  const FXint W = canvas->getWidth(), H = canvas->getHeight(), h = font->getFontHeight();
  dc.setForeground(getApp()->getBackColor());
  dc.fillRectangle(0, 0, W, H);
  chartLayout c = chart_layout(counts, size, W, H, font, title);

  dc.setForeground(kAxisColor);
  dc.drawLine(c.x0, H - h, W - 4, H - h);
  dc.drawLine(c.x0, H - h, c.x0, h);
  // Arrowheads at the axis ends: each tip lies on the axis, with its base 10 pixels back and 3 to
  // either side.
  FXPoint right[3] = {{static_cast<FXshort>(W - 4), static_cast<FXshort>(H - h)},
                      {static_cast<FXshort>(W - 14), static_cast<FXshort>(H - h + 3)},
                      {static_cast<FXshort>(W - 14), static_cast<FXshort>(H - h - 3)}};
  dc.fillPolygon(right, 3);
  FXPoint up[3] = {{static_cast<FXshort>(c.L + 4), static_cast<FXshort>(h)},
                   {static_cast<FXshort>(c.L + 1), static_cast<FXshort>(h + 10)},
                   {static_cast<FXshort>(c.L + 7), static_cast<FXshort>(h + 10)}};
  dc.fillPolygon(up, 3);

  dc.setForeground(kBarColor);
  for (const FXRectangle& r : c.bars) dc.fillRectangle(r.x, r.y, r.w, r.h);

  FXString text;
  for (const chartLabel& v : c.vertical) {
    dc.setForeground(kTextColor);
    text.format("%ld", v.value);
    // Right-aligned to end at L + 2, just left of the tick at the axis.
    dc.drawText(c.L + 2 - font->getTextWidth(text), v.pos - 2, text);
    dc.setForeground(kTickColor);
    dc.drawLine(c.L + 3, v.pos - h / 2, c.L + 4, v.pos - h / 2);
  }
  for (const chartLabel& k : c.horizontal) {
    dc.setForeground(kTextColor);
    text.format("%ld", k.value);
    dc.drawText(k.pos, H - 2, text);
    dc.setForeground(kTickColor);
    // pos is the label's left edge, so adding half brings the tick back to the middle of the bar.
    dc.drawLine(k.pos + k.half, H - h, k.pos + k.half, H - h + 1);
  }
  dc.setForeground(kTextColor);
  dc.drawText(2, h - 2, lang_text("items", "jednostki"));
  dc.drawText(W - font->getTextWidth(title) - 2, H - 2, title);
}

long Stats::onTextMenu(FXObject*, FXSelector, void* ptr) {
  FXEvent* ev = static_cast<FXEvent*>(ptr);
  // A drag with the right button is a selection gesture, not a request for the menu.
  if (ev && ev->moved) return 1;
  // The pane is not created along with the dialog's children, so it needs its window before it can
  // be shown.
  popup->create();
  FXint x = ev ? ev->root_x : 0, y = ev ? ev->root_y : 0;
  popup->popup(nullptr, x, y);
  popup->grabKeyboard();
  // Blocks until the menu closes. Returning 1 then marks the click as handled.
  getApp()->runModalWhileShown(popup);
  return 1;
}
