// The clipboard requests of the auto-grab poll (see x11_clipboard.h). Kept
// apart from the window's sources so that Xlib's macros (None, Bool,
// Status...) stay out of them.
#include "window/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

// The property is read this far, in 32-bit units.
constexpr long kReadLongs = 8192;

// libX11 comes with the toolkit; its functions are looked up there so that
// the program needs no link of its own against it.
struct xlib {
  using intern_fn = Atom (*)(Display*, const char*, Bool);
  using owner_fn = Window (*)(Display*, Atom);
  using convert_fn = int (*)(Display*, Atom, Atom, Atom, Window, Time);
  using delete_fn = int (*)(Display*, Window, Atom);
  using get_fn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                         unsigned long*, unsigned char**);
  using free_fn = int (*)(void*);
  using flush_fn = int (*)(Display*);
  intern_fn intern = reinterpret_cast<intern_fn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
  owner_fn owner = reinterpret_cast<owner_fn>(dlsym(RTLD_DEFAULT, "XGetSelectionOwner"));
  convert_fn convert = reinterpret_cast<convert_fn>(dlsym(RTLD_DEFAULT, "XConvertSelection"));
  delete_fn remove = reinterpret_cast<delete_fn>(dlsym(RTLD_DEFAULT, "XDeleteProperty"));
  get_fn get = reinterpret_cast<get_fn>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
  free_fn release = reinterpret_cast<free_fn>(dlsym(RTLD_DEFAULT, "XFree"));
  flush_fn flush = reinterpret_cast<flush_fn>(dlsym(RTLD_DEFAULT, "XFlush"));
  bool usable() const { return intern && owner && convert && remove && get && release && flush; }
};

const xlib& x() {
  static const xlib functions;
  return functions;
}

// The atoms, interned on first use for the display.
struct atoms {
  Display* display = nullptr;
  Atom clipboard = 0, utf8 = 0, property = 0;
};

const atoms* atoms_of(Display* display) {
  static atoms cached;
  if (!display || !x().usable()) return nullptr;
  if (cached.display != display) {
    cached.clipboard = x().intern(display, "CLIPBOARD", False);
    cached.utf8 = x().intern(display, "UTF8_STRING", False);
    cached.property = x().intern(display, "_TL_DDE", False);
    cached.display = display;
  }
  return &cached;
}

Display* display_of(FX::FXApp* app) { return static_cast<Display*>(app->getDisplay()); }

}  // namespace

unsigned long x11_clipboard_owner(FX::FXApp* app) {
  Display* display = display_of(app);
  const atoms* a = atoms_of(display);
  return a ? x().owner(display, a->clipboard) : 0;
}

void x11_request_clipboard_text(FX::FXWindow* window) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return;
  x().convert(display, a->clipboard, a->utf8, a->property, static_cast<Window>(window->id()), CurrentTime);
  x().flush(display);
}

void x11_forget_clipboard_text(FX::FXWindow* window) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return;
  x().remove(display, static_cast<Window>(window->id()), a->property);
  x().flush(display);
}

bool x11_read_clipboard_text(FX::FXWindow* window, FX::FXString& text) {
  Display* display = display_of(window->getApp());
  const atoms* a = atoms_of(display);
  if (!a || !window->id()) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = x().get(display, static_cast<Window>(window->id()), a->property, 0, kReadLongs, False,
                             AnyPropertyType, &type, &format, &items, &after, &data);
  if (status != Success) return false;
  // Only 8-bit data is text; an incremental transfer announces itself with a
  // 32-bit size instead.
  const bool readable = type != 0 && format == 8;
  if (readable)
    text = data ? FX::FXString(reinterpret_cast<const FX::FXchar*>(data), static_cast<FX::FXint>(items))
                : FX::FXString();
  if (data) x().release(data);
  return readable;
}
