/*
 * Turns 16 rows of characters into an icon by looking up each character's colour in a palette.
 */
#include "app/art_icon.h"

using namespace FX;

FXIcon* make_art_icon(FXApp* app, const char* const art[16], const art_colour* palette, size_t count,
                      FXColor background, FXuint options) {
  FXIcon* icon = new FXIcon(app, nullptr, background, options, 16, 16);
  for (FXint y = 0; y < 16; y++)
    for (FXint x = 0; x < 16; x++) {
      FXColor c = background;
      // Without a break, the last of duplicate keys wins.
      for (size_t i = 0; i < count; i++)
        if (palette[i].key == art[y][x]) c = palette[i].color;
      icon->setPixel(x, y, c);
    }
  return icon;
}
