// EWMH state requests (see ewmh.h). Kept apart from the window's sources so
// that Xlib's macros (None, Bool, Status...) stay out of them.
#include "window/ewmh.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace {

// libX11 comes with the toolkit; its functions are looked up there so that
// the program needs no link of its own against it.
struct xlib {
  using intern_fn = Atom (*)(Display*, const char*, Bool);
  using send_fn = Status (*)(Display*, Window, Bool, long, XEvent*);
  using display_fn = void (*)(Display*);
  using flush_fn = int (*)(Display*);
  intern_fn intern = reinterpret_cast<intern_fn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
  send_fn send = reinterpret_cast<send_fn>(dlsym(RTLD_DEFAULT, "XSendEvent"));
  display_fn lock = reinterpret_cast<display_fn>(dlsym(RTLD_DEFAULT, "XLockDisplay"));
  display_fn unlock = reinterpret_cast<display_fn>(dlsym(RTLD_DEFAULT, "XUnlockDisplay"));
  flush_fn flush = reinterpret_cast<flush_fn>(dlsym(RTLD_DEFAULT, "XFlush"));
  bool usable() const { return intern && send && lock && unlock && flush; }
};

}  // namespace

void ewmh_request_state(FX::FXWindow* window, bool add, const char* const* properties, int count) {
  static const xlib x;
  Display* display = static_cast<Display*>(window->getApp()->getDisplay());
  if (!x.usable() || !display || !window->id()) return;
  // _NET_WM_STATE_ADD and _NET_WM_STATE_REMOVE.
  constexpr long kAdd = 1, kRemove = 0;
  x.lock(display);
  const Atom state = x.intern(display, "_NET_WM_STATE", False);
  for (int i = 0; i < count; ++i) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = static_cast<Window>(window->id());
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? kAdd : kRemove;
    event.xclient.data.l[1] = static_cast<long>(x.intern(display, properties[i], False));
    x.send(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  }
  x.unlock(display);
  x.flush(display);
}
