// Top-level windows of other processes on the test's X server, found by
// their title, for tests that run the program itself.
#pragma once

#include <string>

namespace harness {

// A connection of the test's own to its display; null when none.
void* open_x_display();
void close_x_display(void* display);
// A shown (mapped) top-level window with exactly this title; 0 when none.
unsigned long find_shown_window(void* display, const std::string& title);

}  // namespace harness
