// Stored window sizes raised to what the contents need (see stored_size.h).
#include "app/stored_size.h"

void raise_to_default_size(FXTopWindow* window) {
  const FXint width = FXMAX(window->getWidth(), window->getDefaultWidth());
  const FXint height = FXMAX(window->getHeight(), window->getDefaultHeight());
  if (width != window->getWidth() || height != window->getHeight()) window->resize(width, height);
}
