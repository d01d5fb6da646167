/*
 * Places the shown children one after another in a rectangle that shrinks as they take strips from
 * its sides. A first pass measures the largest default sizes for uniform packing; the second works
 * out each child's size and place from its layout hints and what is left of the rectangle. Because
 * each strip is cut from the remainder, the order of the children decides the result.
 */
#include "widgets/myPacker.h"

FXIMPLEMENT(myPacker, FXPacker, nullptr, 0)

namespace {

// Children of fixed size are left out, as they ignore the uniform size: default widths 40 and 70
// beside a fixed 200 give 70.
void uniform_sizes(FXComposite* pack, FXint& maxWidth, FXint& maxHeight) {
  maxWidth = maxHeight = 0;
  for (FXWindow* child = pack->getFirst(); child; child = child->getNext()) {
    if (!child->shown()) continue;
    FXuint hints = child->getLayoutHints();
    if (!(hints & LAYOUT_FIX_WIDTH)) maxWidth = FXMAX(maxWidth, child->getDefaultWidth());
    if (!(hints & LAYOUT_FIX_HEIGHT)) maxHeight = FXMAX(maxHeight, child->getDefaultHeight());
  }
}

// One dimension of a child: fixed, uniform, filling the cavity or default.
FXint child_extent(FXuint hints, FXuint fixFlag, FXuint fillFlag, bool uniform, FXint uniformSize,
                   FXint fixed, FXint cavity, FXint defaultSize) {
  // The order of the tests is the precedence: fixed beats uniform, and uniform beats fill. A
  // cavity that is used up can be negative, hence the floor of 0.
  if (hints & fixFlag) return fixed;
  if (uniform) return uniformSize;
  if (hints & fillFlag) return FXMAX(cavity, 0);
  return defaultSize;
}

// The child's place across its side: explicit, centred, at the far end or at
// the near end.
FXint cross_position(FXuint hints, FXuint farFlag, FXuint centerFlag, FXint own, FXint low,
                     FXint high, FXint size) {
  // In FOX both flags together mean an explicit position, so this test must come before those for
  // either flag alone.
  if ((hints & farFlag) && (hints & centerFlag)) return own;
  // With low 10, high 110 and size 40 the child starts at 10 + 60 / 2 = 40.
  if (hints & centerFlag) return low + (high - low - size) / 2;
  if (hints & farFlag) return high - size;
  return low;
}

}  // namespace

void myPacker::layout() {
  FXint left = border + padleft;
  // With width 200, right padding 2 and border 2, the right edge is 196, or 198 without the
  // border.
  FXint right = width - padright - (noRightBorder ? 0 : border);
  FXint top = border + padtop;
  FXint bottom = height - border - padbottom;
  FXint uniformWidth, uniformHeight;
  uniform_sizes(this, uniformWidth, uniformHeight);
  const bool uniformW = (options & PACK_UNIFORM_WIDTH) != 0;
  const bool uniformH = (options & PACK_UNIFORM_HEIGHT) != 0;

  for (FXWindow* child = getFirst(); child; child = child->getNext()) {
    if (!child->shown()) continue;
    FXuint hints = child->getLayoutHints();
    // LAYOUT_SIDE_TOP is 0, so a child with no side bit goes to the last branch and is packed from
    // the top.
    FXuint side = hints & (LAYOUT_SIDE_LEFT | LAYOUT_SIDE_RIGHT | LAYOUT_SIDE_BOTTOM);
    FXint x, y, w, h;
    if (side == LAYOUT_SIDE_LEFT || side == LAYOUT_SIDE_RIGHT) {
      h = child_extent(hints, LAYOUT_FIX_HEIGHT, LAYOUT_FILL_Y, uniformH, uniformHeight,
                       child->getHeight(), bottom - top, child->getDefaultHeight());
      y = cross_position(hints, LAYOUT_BOTTOM, LAYOUT_CENTER_Y, child->getY(), top, bottom, h);
      w = child_extent(hints, LAYOUT_FIX_WIDTH, LAYOUT_FILL_X, uniformW, uniformWidth,
                       child->getWidth(), right - left, child->getDefaultWidth());
      // Explicitly placed and centred children take nothing from the cavity, so later children may
      // be laid over them.
      if ((hints & LAYOUT_RIGHT) && (hints & LAYOUT_CENTER_X)) {
        x = child->getX();
      } else if (hints & LAYOUT_CENTER_X) {
        x = left + (right - left - w) / 2;
      } else if (side == LAYOUT_SIDE_RIGHT) {
        x = right - w;
        // With right 100, a width of 20 and spacing 4, the child sits at 80 and the next one ends
        // at 76 at most.
        right -= w + hspacing;
      } else {
        x = left;
        left += w + hspacing;
      }
    } else {
      w = child_extent(hints, LAYOUT_FIX_WIDTH, LAYOUT_FILL_X, uniformW, uniformWidth,
                       child->getWidth(), right - left, child->getDefaultWidth());
      x = cross_position(hints, LAYOUT_RIGHT, LAYOUT_CENTER_X, child->getX(), left, right, w);
      h = child_extent(hints, LAYOUT_FIX_HEIGHT, LAYOUT_FILL_Y, uniformH, uniformHeight,
                       child->getHeight(), bottom - top, child->getDefaultHeight());
      if ((hints & LAYOUT_BOTTOM) && (hints & LAYOUT_CENTER_Y)) {
        y = child->getY();
      } else if (hints & LAYOUT_CENTER_Y) {
        y = top + (bottom - top - h) / 2;
      } else if (side == LAYOUT_SIDE_BOTTOM) {
        y = bottom - h;
        bottom -= h + vspacing;
      } else {
        y = top;
        top += h + vspacing;
      }
    }
    child->position(x, y, w, h);
  }
  flags &= ~FLAG_DIRTY;
}
