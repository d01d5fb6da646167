// The Item's Statistics window: a small non-modal window that follows the
// item on the main window's screen and hides itself when there is none.
#pragma once

#include <fx.h>

struct element;
struct queue_item;

extern const char kItemStatsSection[];  // "Item Statistics"

class item_stats : public FXDialogBox {
  FXDECLARE(item_stats)
protected:
  item_stats() {}

public:
  enum { ID_TEXT = 62 };

  // The two addresses are those of the main window's item on screen,
  // current_element and current_queue_item, read at every GUI update.
  item_stats(FXWindow* owner, element** currentElement, queue_item** currentQueueItem);
  ~item_stats() override;

  // Shows the window (at the stored position when there is one) and runs the
  // application's main loop until the application stops.
  FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;
  // The showing part of execute, without the event loop.
  void present(FXuint placement);
  // Remembers the position, then hides.
  void hide() override;

  long onUpdText(FXObject*, FXSelector, void*);

  FXLabel* textLabel() const { return label; }

private:
  FXLabel* label = nullptr;
  FXIcon* windowIcon = nullptr;
  element** currentElement = nullptr;
  queue_item** currentQueueItem = nullptr;

  item_stats(const item_stats&);
  item_stats& operator=(const item_stats&);
};
