// A row of buttons that honours the reverse bit (kLayoutReversed), which
// FOX 1.6 ignores: its children are placed from the last to the first, so a
// right-aligned Cancel/OK row reads mirrored. Dialog button rows pass
// buttons_row_options() to get the order the "buttonsorder" setting asks for.
#pragma once

#include <fx.h>

class tlRow : public FXHorizontalFrame {
  FXDECLARE(tlRow)
protected:
  bool reversedDone;
  tlRow() : reversedDone(false) {}

public:
  tlRow(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
        FXint pl = DEFAULT_SPACING, FXint pr = DEFAULT_SPACING, FXint pt = DEFAULT_SPACING,
        FXint pb = DEFAULT_SPACING, FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);
  // Children are in their final order once the row is created.
  virtual void create();

private:
  tlRow(const tlRow&);
  tlRow& operator=(const tlRow&);
};

// kLayoutReversed when "buttonsorder" is set, else 0.
FXuint buttons_row_options(FXApp* app);
