// Reads the pixels of a window straight from the X server (used by the
// harness's screenshots). Kept apart from the toolkit's headers: Xlib's
// macros would clash with them.
#pragma once

#include <vector>

namespace harness {

// The window's pixels, row by row, as toolkit colours (red in the low byte,
// alpha 255). False when the window is not viewable or cannot be read.
bool grab_window_pixels(void* display, unsigned long window, std::vector<unsigned int>& pixels, int& width,
                        int& height);

}  // namespace harness
