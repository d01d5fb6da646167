// Window pixels from the X server (see x11_grab.h). Only the test's own
// window is read, so windows that other test processes open and close on the
// same server meanwhile cannot make it fail.
#include "support/x11_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace harness {

namespace {

// A channel of a pixel scaled to 0..255 by its visual's mask.
unsigned int channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return (unsigned int)(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool grab_window_pixels(void* display, unsigned long window, std::vector<unsigned int>& pixels, int& width,
                        int& height) {
  // libX11 comes with the toolkit; its functions are looked up there so the
  // harness needs no link of its own against it.
  using attributes_fn = Status (*)(Display*, Window, XWindowAttributes*);
  using image_fn = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
  auto get_attributes = (attributes_fn)dlsym(RTLD_DEFAULT, "XGetWindowAttributes");
  auto get_image = (image_fn)dlsym(RTLD_DEFAULT, "XGetImage");
  if (!display || !window || !get_attributes || !get_image) return false;
  Display* dpy = static_cast<Display*>(display);
  XWindowAttributes attributes;
  if (!get_attributes(dpy, window, &attributes) || attributes.map_state != IsViewable || attributes.width <= 0 ||
      attributes.height <= 0)
    return false;
  XImage* image = get_image(dpy, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  width = attributes.width;
  height = attributes.height;
  pixels.assign((size_t)width * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[(size_t)y * width + x] = channel(p, image->red_mask) | channel(p, image->green_mask) << 8 |
                                      channel(p, image->blue_mask) << 16 | 0xffu << 24;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace harness
