/*
 * Fills a table of Xlib function pointers by looking up each name with dlsym among the libraries
 * already loaded in the process; a name not found stays null, which makes usable() false for the
 * whole table.
 */
#include "window/xlib_calls.h"

#include <dlfcn.h>

namespace {

template <typename F>
void look_up(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

xlib_calls looked_up() {
  xlib_calls x{};
  look_up(x.intern, "XInternAtom");
  look_up(x.owner, "XGetSelectionOwner");
  look_up(x.convert, "XConvertSelection");
  look_up(x.remove, "XDeleteProperty");
  look_up(x.get, "XGetWindowProperty");
  look_up(x.release, "XFree");
  look_up(x.send, "XSendEvent");
  look_up(x.lock, "XLockDisplay");
  look_up(x.unlock, "XUnlockDisplay");
  look_up(x.flush, "XFlush");
  return x;
}

}  // namespace

bool xlib_calls::usable() const {
  return intern && owner && convert && remove && get && release && send && lock && unlock && flush;
}

const xlib_calls& xlib() {
  // Filled on the first call; later calls share it.
  static const xlib_calls functions = looked_up();
  return functions;
}
