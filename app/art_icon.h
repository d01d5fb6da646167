// Small icons drawn as character art, so the program ships no image files.
#pragma once

#include <fx.h>

#include <cstddef>

struct art_colour {
  char key;
  FX::FXColor color;
};

// A 16 x 16 icon from 16 rows of 16 keys; a key missing from the palette takes
// `background`, which is also the icon's transparent colour.
FX::FXIcon* make_art_icon(FX::FXApp* app, const char* const art[16], const art_colour* palette,
                          size_t count, FX::FXColor background, FX::FXuint options);
