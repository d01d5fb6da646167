// EWMH state requests (see ewmh.h). Kept apart from the window's sources so
// that Xlib's macros (None, Bool, Status...) stay out of them.
#include "window/ewmh.h"

#include <X11/Xlib.h>

#include <cstring>

#include "window/xlib_calls.h"

void ewmh_request_state(FX::FXWindow* window, bool add, const char* const* properties, int count) {
  const xlib_calls& x = xlib();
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
