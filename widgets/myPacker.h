// A packer whose layout can leave out the border on its right side, so the
// main window's grade buttons reach the screen edge when it is maximized.
#pragma once

#include <fx.h>

class myPacker : public FXPacker {
  FXDECLARE(myPacker)
protected:
  myPacker() {}

private:
  myPacker(const myPacker&);
  myPacker& operator=(const myPacker&);

public:
  bool noRightBorder = false;

  myPacker(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
           FXint pl = DEFAULT_SPACING, FXint pr = DEFAULT_SPACING, FXint pt = DEFAULT_SPACING,
           FXint pb = DEFAULT_SPACING, FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING)
      : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

  virtual void layout();
};
