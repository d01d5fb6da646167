// The X side of the auto-grab poll: who owns the "CLIPBOARD" selection, and
// its text converted to "UTF8_STRING" into the window property "_TL_DDE".
// The conversion is asynchronous: the owner answers by writing the property,
// so what a read finds is the answer to an earlier request.
#pragma once

#include <fx.h>

// The X window that owns "CLIPBOARD", 0 when none does.
unsigned long x11_clipboard_owner(FX::FXApp* app);
// Asks the owner for the text as "UTF8_STRING" into the window's "_TL_DDE".
void x11_request_clipboard_text(FX::FXWindow* window);
// Deletes "_TL_DDE", so that a later read finds only answers to later requests.
void x11_forget_clipboard_text(FX::FXWindow* window);
// The text "_TL_DDE" holds now (at most 32768 bytes), without waiting and
// without deleting it; false when it cannot be read, has no type or holds no
// 8-bit text.
bool x11_read_clipboard_text(FX::FXWindow* window, FX::FXString& text);
