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
