// Picture and sound files for tests that attach, load, show or play them.
#pragma once

#include <fx.h>

#include <string>

namespace harness {

// A PNG of one colour; the test fails when it cannot be written.
void write_png(FXApp* app, const std::string& path, int width, int height, FXColor color = FXRGB(200, 30, 30));
// A file of these bytes; the test fails when it cannot be written.
void write_bytes(const std::string& path, const std::string& bytes);

}  // namespace harness
