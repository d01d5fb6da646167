// Finding another process's top-level window (see x11_windows.h).
#include "window/support/x11_windows.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace harness {

namespace {

// libX11 comes with the toolkit; its functions are looked up there, as the
// harness's screenshots do, so no link of its own is needed.
template <class fn>
fn x_function(const char* name) {
  return reinterpret_cast<fn>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void* open_x_display() {
  auto open = x_function<Display* (*)(const char*)>("XOpenDisplay");
  return open ? open(nullptr) : nullptr;
}

void close_x_display(void* display) {
  auto close = x_function<int (*)(Display*)>("XCloseDisplay");
  if (display && close) close(static_cast<Display*>(display));
}

unsigned long find_shown_window(void* display, const std::string& title) {
  auto query_tree =
      x_function<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*)>("XQueryTree");
  auto fetch_name = x_function<Status (*)(Display*, Window, char**)>("XFetchName");
  auto attributes = x_function<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
  auto release = x_function<int (*)(void*)>("XFree");
  Display* d = static_cast<Display*>(display);
  if (!d || !query_tree || !fetch_name || !attributes || !release) return 0;
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!query_tree(d, root, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (fetch_name(d, children[i], &name) && name) {
      if (title == name && attributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
      release(name);
    }
  }
  if (children) release(children);
  return found;
}

}  // namespace harness
