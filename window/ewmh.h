// Requests to the window manager in the conventions of the Extended Window
// Manager Hints: a top window asks for states (above the others, full
// screen) by a client message to the root window, which the window manager
// answers. Without a window manager the requests change nothing.
#pragma once

#include <fx.h>

// Sends one _NET_WM_STATE request per property for the (created) window, with
// the display locked so that they go out together: add the state, or remove
// it. Properties are atom names such as "_NET_WM_STATE_FULLSCREEN".
void ewmh_request_state(FX::FXWindow* window, bool add, const char* const* properties, int count);
