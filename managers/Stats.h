// The General Statistics window: a report of the whole database with a
// retention bar, and bar charts of the elements by review count and by interval.
#pragma once

#include <fx.h>

#include <cstdint>
#include <vector>

#include "engine/stats.h"

// A 16x16 icon drawn from sixteen rows of palette letters; '.' is the given
// transparent colour.
FXIcon* make_stats_icon(FXApp* app, const char* const art[16], FXColor transparent);

// The General page report of the record, in the interface language.
FXString stats_report(const db_stats_record& record, int queueItems);

// A label of a chart axis: its value and its position (y of the tick row for
// the vertical axis, x of the text for the horizontal one; half its width).
struct chartLabel {
  long value;
  FXint pos;
  FXint half;
};

// Where the bars and axis labels of a histogram go on a W x H canvas.
struct chartLayout {
  FXint L = 0;   // width of the largest count's text
  FXint x0 = 0;  // the vertical axis
  std::vector<FXRectangle> bars;
  std::vector<chartLabel> vertical;
  std::vector<chartLabel> horizontal;
};
chartLayout chart_layout(const uint32_t* counts, int size, FXint W, FXint H, FXFont* font, const char* title);

class Stats : public FXDialogBox {
  FXDECLARE(Stats)
protected:
  Stats() {}

public:
  enum { ID_REVIEWS_CANVAS = 62, ID_INTERVALS_CANVAS = 63, ID_TEXT = 64 };

  explicit Stats(FXWindow* owner);
  ~Stats() override;

  long onPaintReviews(FXObject*, FXSelector, void*);
  long onPaintIntervals(FXObject*, FXSelector, void*);
  long onTextMenu(FXObject*, FXSelector, void*);

  FXText* reportText() const { return report; }
  FXProgressBar* retentionBar() const { return retention; }
  FXCanvas* reviewsCanvas() const { return reviews; }
  FXCanvas* intervalsCanvas() const { return intervals; }
  FXMenuPane* textPopup() const { return popup; }
  FXSwitcher* pages() const { return switcher; }

private:
  void paintChart(FXCanvas* canvas, FXEvent* ev, const uint32_t* counts, int size, const char* title);

  FXVerticalFrame* buttonColumn = nullptr;
  FXVerticalFrame* generalPage = nullptr;
  FXVerticalFrame* reviewsPage = nullptr;
  FXVerticalFrame* intervalsPage = nullptr;
  FXCanvas* reviews = nullptr;
  FXCanvas* intervals = nullptr;
  // 32-bit so that a large database cannot wrap a bin.
  uint32_t* rpCounts = nullptr;
  uint32_t* ivlCounts = nullptr;
  db_stats_record* record = nullptr;
  FXMenuPane* popup = nullptr;
  FXIcon* copyIcon = nullptr;
  FXSwitcher* switcher = nullptr;
  FXText* report = nullptr;
  FXProgressBar* retention = nullptr;

  Stats(const Stats&);
  Stats& operator=(const Stats&);
};
