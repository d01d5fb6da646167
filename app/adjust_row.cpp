// The reversible button row.
#include "app/adjust_row.h"

#include "app/adjust.h"

// Builds a button row whose children are reversed in create(), when all of them have been added.
FXIMPLEMENT(tlRow, FXHorizontalFrame, nullptr, 0)

tlRow::tlRow(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
             FXint pb, FXint hs, FXint vs)
    : FXHorizontalFrame(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs), reversedDone(false) {}

void tlRow::create() {
  // The flag keeps a second create() from turning the row back.
  if ((options & kLayoutReversed) && !reversedDone) {
    reverse_children(this);
    reversedDone = true;
  }
  FXHorizontalFrame::create();
}

FXuint buttons_row_options(FXApp* app) { return buttons_order(app) ? kLayoutReversed : 0; }
