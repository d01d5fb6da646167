// Stored window sizes raised to what the contents need (see stored_size.h).
#include "app/stored_size.h"

// Restores and records window geometry: sizes are only raised, and position passes through the
// registry section the caller names, so storing and showing must use the same section name.
void raise_to_default_size(FXTopWindow* window) {
  const FXint width = FXMAX(window->getWidth(), window->getDefaultWidth());
  const FXint height = FXMAX(window->getHeight(), window->getDefaultHeight());
  if (width != window->getWidth() || height != window->getHeight()) window->resize(width, height);
}

void store_window_geometry(FXTopWindow* window, const char* section) {
  FXSettings& reg = window->getApp()->reg();
  reg.writeIntEntry(section, "height", window->getHeight());
  reg.writeIntEntry(section, "width", window->getWidth());
  reg.writeIntEntry(section, "xpos", window->getX());
  reg.writeIntEntry(section, "ypos", window->getY());
}

void show_at_stored_place(FXTopWindow* window, const char* section, FXuint placement) {
  FXSettings& reg = window->getApp()->reg();
  // Only a coordinate above 0 counts as stored: 0,40 does, but 0,0 or -5,0 falls back to the given
  // placement, as does a section with no entries.
  const bool stored = reg.readIntEntry(section, "xpos", 0) > 0 || reg.readIntEntry(section, "ypos", 0) > 0;
  window->show(stored ? static_cast<FXuint>(PLACEMENT_DEFAULT) : placement);
  if (reg.readBoolEntry(section, "maximized", false)) window->maximize();
}
