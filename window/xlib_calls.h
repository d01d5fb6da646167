// The few Xlib calls the window makes beyond the toolkit (clipboard polling,
// EWMH state requests). Include it only in sources kept apart from the
// window's, so that Xlib's macros (None, Bool, Status...) stay out of them.
#pragma once

#include <X11/Xlib.h>

struct xlib_calls {
  Atom (*intern)(Display*, const char*, Bool);
  Window (*owner)(Display*, Atom);
  int (*convert)(Display*, Atom, Atom, Atom, Window, Time);
  int (*remove)(Display*, Window, Atom);
  int (*get)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
             unsigned char**);
  int (*release)(void*);
  Status (*send)(Display*, Window, Bool, long, XEvent*);
  void (*lock)(Display*);
  void (*unlock)(Display*);
  int (*flush)(Display*);
  // False when the libX11 in the process lacks any of them.
  bool usable() const;
};

// Looked up once, in the libX11 that comes with the toolkit, so that the
// program needs no link of its own against it.
const xlib_calls& xlib();
