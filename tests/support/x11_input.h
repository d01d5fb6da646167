// Real pointer input for the harness's clicks: the X server's XTEST
// extension moves the pointer and presses a button, and the server delivers
// the events to whatever window lies there, as it does for a person's mouse.
// Kept apart from the toolkit's headers: Xlib's macros would clash with them.
#pragma once

namespace harness {

// Whether the server and this machine offer XTEST (the client library is
// loaded at run time: setup.sh installs it, a machine without it falls back
// to events handed to the toolkit).
bool x11_can_fake_input(void* display);

// Moves the pointer to the root position, presses and releases the given
// button there, and waits until the server has sent the resulting events
// (they are then queued for the toolkit). False when XTEST is missing.
bool x11_click_at(void* display, int root_x, int root_y, unsigned int button);

// The number of events already read from the server and not yet handled.
int x11_queued_events(void* display);

}  // namespace harness
