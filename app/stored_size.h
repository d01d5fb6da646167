// Window sizes read back from the settings.
//
// A stored size is the user's earlier choice, but one below what the
// window's contents need now (longer texts, the other interface language, a
// hand-edited settings file) would cut its labels and push its buttons out
// of view. Every window that restores a stored size lets this raise it, once
// its contents exist, to at least the window's default size; a larger
// stored size is kept as it is.
#pragma once

#include <fx.h>

// Raises the window's width and height each to at least its default; windows
// call it from their create(), after the base class's.
void raise_to_default_size(FXTopWindow* window);

// The geometry a manager window keeps in its settings section: its height,
// width, xpos and ypos written as they are now.
void store_window_geometry(FXTopWindow* window, const char* section);
// Shows a created window where the section last saw it when its xpos or
// ypos is above 0, else with the placement; maximised when the section's
// "maximized" is set.
void show_at_stored_place(FXTopWindow* window, const char* section, FXuint placement);
