// The clipboard requests of the auto-grab poll (see x11_clipboard.h). Kept
// apart from the window's sources so that Xlib's macros (None, Bool,
// Status...) stay out of them.
#include "window/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "window/xlib_calls.h"

namespace {

// The property is read this far, in 32-bit units.
constexpr long kReadLongs = 8192;

// The atoms, interned on first use for the display.
struct atoms {
  Display* display = nullptr;
  Atom clipboard = 0, utf8 = 0, property = 0;
};

const atoms* atoms_of(Display* display) {
  static atoms cached;
  if (!display || !xlib().usable()) return nullptr;
  if (cached.display != display) {
    cached.clipboard = xlib().intern(display, "CLIPBOARD", False);
    cached.utf8 = xlib().intern(display, "UTF8_STRING", False);
    cached.property = xlib().intern(display, "_TL_DDE", False);
    cached.display = display;
  }
  return &cached;
}

Display* display_of(FX::FXApp* app) { return static_cast<Display*>(app->getDisplay()); }

}  // namespace

unsigned long x11_clipboard_owner(FX::FXApp* app) {
  Display* display = display_of(app);
  const atoms* a = atoms_of(display);
  return a ? xlib().owner(display, a->clipboard) : 0;
}

void x11_request_clipboard_text(FX::FXWindow* window) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return;
  xlib().convert(display, a->clipboard, a->utf8, a->property, static_cast<Window>(window->id()), CurrentTime);
  xlib().flush(display);
}

void x11_forget_clipboard_text(FX::FXWindow* window) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return;
  xlib().remove(display, static_cast<Window>(window->id()), a->property);
  xlib().flush(display);
}

bool x11_read_clipboard_text(FX::FXWindow* window, FX::FXString& text) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = xlib().get(display, static_cast<Window>(window->id()), a->property, 0, kReadLongs, False,
                             AnyPropertyType, &type, &format, &items, &after, &data);
  if (status != Success) return false;
  // Only 8-bit data is text; an incremental transfer announces itself with a
  // 32-bit size instead.
  const bool readable = type != 0 && format == 8;
  if (readable)
    text = data ? FX::FXString(reinterpret_cast<const FX::FXchar*>(data), static_cast<FX::FXint>(items))
                : FX::FXString();
  if (data) xlib().release(data);
  return readable;
}
