// Pointer input through the X server (see x11_input.h).
#include "support/x11_input.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace harness {

namespace {

// The XTEST client library is not among the toolkit's dependencies, so it is
// opened here; its header is not needed for the three calls.
struct xtest {
  using query_fn = Bool (*)(Display*, int*, int*, int*, int*);
  using motion_fn = int (*)(Display*, int, int, int, unsigned long);
  using button_fn = int (*)(Display*, unsigned int, Bool, unsigned long);
  query_fn query = nullptr;
  motion_fn motion = nullptr;
  button_fn button = nullptr;
};

const xtest& library() {
  static xtest lib;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    if (void* handle = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL)) {
      lib.query = (xtest::query_fn)dlsym(handle, "XTestQueryExtension");
      lib.motion = (xtest::motion_fn)dlsym(handle, "XTestFakeMotionEvent");
      lib.button = (xtest::button_fn)dlsym(handle, "XTestFakeButtonEvent");
    }
  }
  return lib;
}

// libX11 comes with the toolkit; its functions are looked up there so the
// harness needs no link of its own against it.
template <typename F>
F x11(const char* name) {
  return (F)dlsym(RTLD_DEFAULT, name);
}

}  // namespace

bool x11_can_fake_input(void* display) {
  const xtest& lib = library();
  if (!display || !lib.query || !lib.motion || !lib.button) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  return lib.query(static_cast<Display*>(display), &event, &error, &major, &minor);
}

bool x11_click_at(void* display, int root_x, int root_y, unsigned int button) {
  if (!x11_can_fake_input(display)) return false;
  const xtest& lib = library();
  auto sync = x11<int (*)(Display*, Bool)>("XSync");
  if (!sync) return false;
  Display* dpy = static_cast<Display*>(display);
  // Screen -1: the screen the pointer is on. Delay 0: at once.
  lib.motion(dpy, -1, root_x, root_y, CurrentTime);
  lib.button(dpy, button, True, CurrentTime);
  lib.button(dpy, button, False, CurrentTime);
  sync(dpy, False);
  return true;
}

int x11_queued_events(void* display) {
  auto queued = x11<int (*)(Display*, int)>("XEventsQueued");
  if (!display || !queued) return 0;
  return queued(static_cast<Display*>(display), QueuedAlready);
}

}  // namespace harness
