/*
 * Shows the statistics of the item on the main window's screen and keeps them current. Nothing
 * pushes changes to it: FOX's GUI update asks the label's target, and onUpdText then reads the two
 * item pointers anew, fills the label, or cancels the dialog when both are null. The position is
 * written to the registry by hide() and read back by the constructor and present().
 */
#include "managers/item_stats.h"

#include <string>

#include "app/lang.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/Stats.h"

const char kItemStatsSection[] = "Item Statistics";

namespace {

const char* const kWindowArt[16] = {
    "................", "................", "..........bb....", "..........bb....",
    "..........bb....", "......bb..bb....", "......bb..bb....", "......bb..bb....",
    "..bb..bb..bb....", "..bb..bb..bb....", "..bb..bb..bb....", "..bb..bb..bb....",
    "..bb..bb..bb....", "kkkkkkkkkkkkkkk.", "................", "................",
};

// Only sizes the window before the first item is shown.
const char kSizingTextEnglish[] =
    "Introduced on:\nLifetime: 0 days\nReviews: 128 (excluding forced reviews)\nLast interval computed by ANN: "
    "2048\nLast real interval: 2048\nCurrent interval computed by ANN: 2048\nNext scheduled review: "
    "2088-12-31\nLast grade: 0\nItem is hard-sticked to 1274035119 (0123456789012).\nItem is hard-sticked from "
    "1274035119 (0123456789012).";
const char kSizingTextPolish[] =
    "Wprowadzony:\nCzas życia: 0 dni\nPowtórki: 128 (bez powtórek wymuszonych)\nOstatni interwał obliczony "
    "przez SSN: 2048\nOstatni rzeczywisty interwał: 2048\nAktualny interwał obliczony przez SSN: "
    "2048\nNastępna wyznaczona powtórka: 2088-12-31\nOstatnia ocena: 0\nElement jest sztywno przyklejony do "
    "1274035119 (01234567890123).\nElement jest sztywno przyklejony od 1274035119 (01234567890123).";

// A key not yet written reads as 0, so present() takes only a coordinate above 0 as a stored
// position.
FXint stored_position(FXApp* app, const char* key) { return app->reg().readIntEntry(kItemStatsSection, key, 0); }

}  // namespace

FXDEFMAP(item_stats) item_statsMap[] = {
    FXMAPFUNC(SEL_UPDATE, item_stats::ID_TEXT, item_stats::onUpdText),
};

FXIMPLEMENT(item_stats, FXDialogBox, item_statsMap, ARRAYNUMBER(item_statsMap))

item_stats::item_stats(FXWindow* owner, element** currentElementPtr, queue_item** currentQueueItemPtr)
    : FXDialogBox(owner, lang_text("Item's Statistics", "Statystyki elementu"),
                  DECOR_TITLE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE, stored_position(owner->getApp(), "xpos"),
                  stored_position(owner->getApp(), "ypos"), 0, 0, 1, 1, 2, 2, 0, 0),
      currentElement(currentElementPtr),
      currentQueueItem(currentQueueItemPtr) {
  windowIcon = make_stats_icon(getApp(), kWindowArt, 0xffc0c0c0);
  setIcon(windowIcon);
  label = new FXLabel(this, lang_text(kSizingTextEnglish, kSizingTextPolish), nullptr,
                      JUSTIFY_LEFT | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 2, 2, 2, 2);
  // Target and selector send the label's SEL_UPDATE to this dialog as ID_TEXT, which the map leads
  // to onUpdText.
  label->setTarget(this);
  label->setSelector(ID_TEXT);
}

item_stats::~item_stats() {
  delete windowIcon;
  windowIcon = reinterpret_cast<FXIcon*>(-1);
}

void item_stats::present(FXuint placement) {
  create();
  // Either coordinate is enough: a window stored at x 0, y 120 returns to that place, while 0, 0
  // falls back to the caller's placement.
  if (stored_position(getApp(), "xpos") > 0 || stored_position(getApp(), "ypos") > 0)
    show(PLACEMENT_DEFAULT);
  else
    show(placement);
  getApp()->refresh();
}

FXuint item_stats::execute(FXuint placement) {
  present(placement);
  return static_cast<FXuint>(getApp()->run());
}

void item_stats::hide() {
  // The dialog's cancel also ends in hide(), so hiding for want of an item stores the position
  // too.
  getApp()->reg().writeIntEntry(kItemStatsSection, "xpos", getX());
  getApp()->reg().writeIntEntry(kItemStatsSection, "ypos", getY());
  FXDialogBox::hide();
}

long item_stats::onUpdText(FXObject*, FXSelector, void*) {
  std::string text;
  int ctgr = 0;
  if (currentQueueItem && *currentQueueItem) {
    queue_item_stats_text(text, *currentQueueItem);
    ctgr = (*currentQueueItem)->ctgr;
  } else if (currentElement && *currentElement) {
    item_stats_text(text, *currentElement);
    ctgr = (*currentElement)->ctgr;
  } else {
    // Updates go on arriving while there is no item; the test for shown() keeps them from
    // cancelling and storing the position again.
    if (shown()) handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    return 1;
  }
  FXString categoryLine;
  categoryLine.format(lang_text("Category: %s", "Kategoria: %s"), category_path(ctgr));
  FXint needed = label->getFont()->getTextWidth(categoryLine) + 5;
  // A long path widens the window; a short one never narrows it.
  if (getWidth() < needed) resize(needed, getHeight());
  // Set only on a change, since this runs at every GUI update and setting the text again would
  // relayout and repaint for nothing.
  if (label->getText() != text.c_str()) label->setText(text.c_str());
  // The focus goes back to the owner, so the keyboard stays with the main window.
  if (hasFocus() && getOwner()) getOwner()->setFocus();
  return 1;
}
