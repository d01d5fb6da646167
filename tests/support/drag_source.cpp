// The test drag source and the drop through the X server.
#include "support/drag_source.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "support/gui_harness.h"

namespace harness {

FXDEFMAP(dragSource) dragSourceMap[] = {
    FXMAPFUNC(SEL_DND_REQUEST, 0, dragSource::onDNDRequest),
};
FXIMPLEMENT(dragSource, FXLabel, dragSourceMap, ARRAYNUMBER(dragSourceMap))

long dragSource::onDNDRequest(FXObject*, FXSelector, void* ptr) {
  FXEvent* event = static_cast<FXEvent*>(ptr);
  // Zero marks the request as not handled, so a target asking for a type other than the one
  // drop_text registered gets no data from here.
  if (event->target != type) return 0;
  FXuchar* data = nullptr;
  // The extra byte keeps the allocation non-empty for an empty text; the length passed on leaves
  // it out. The toolkit takes over the buffer, so it must come from its own allocator and not be
  // freed here.
  FXCALLOC(&data, FXuchar, text.length() + 1);
  memcpy(data, text.text(), text.length());
  setDNDData(FROM_DRAGNDROP, type, data, text.length());
  return 1;
}

bool raise_over(FXTopWindow* shell, FXint rx, FXint ry) {
  // Looked up at run time, as the harness does, so the test needs no Xlib
  // headers (their macros clash with the toolkit's) and no extra link.
  typedef int (*translate_fn)(void*, unsigned long, unsigned long, int, int, int*, int*,
                              unsigned long*);
  auto translate = (translate_fn)dlsym(RTLD_DEFAULT, "XTranslateCoordinates");
  if (!translate) return false;
  unsigned long root = shell->getApp()->getRootWindow()->id();
  for (int attempt = 0; attempt < 20; attempt++) {
    shell->raise();
    pump(20);
    int x, y;
    unsigned long child = 0;
    // Root to root leaves the point unchanged; the call is made for child, the topmost window
    // directly under the root at that point. It equals the shell only if no window manager has put
    // a frame around it.
    translate(shell->getApp()->getDisplay(), root, root, rx, ry, &x, &y, &child);
    if (child == (unsigned long)shell->id()) return true;
  }
  return false;
}

FXDragAction drop_text(dragSource* source, FXWindow* target, const char* type, const FXString& text) {
  FXApp* app = target->getApp();
  // Both fields must be set before the drag begins, because onDNDRequest answers from them.
  source->type = app->registerDragType(type);
  source->text = text;
  FXint rx, ry;
  // The drop point is the target's centre: a 200 by 40 widget gives 100, 20, then converted to
  // root coordinates.
  target->translateCoordinatesTo(rx, ry, app->getRootWindow(), target->getWidth() / 2, target->getHeight() / 2);
  FXTopWindow* shell = static_cast<FXTopWindow*>(target->getShell());
  if (!raise_over(shell, rx, ry)) {
    ADD_FAILURE() << "another window stays over the drop target";
    return DRAG_REJECT;
  }
  if (!source->beginDrag(&source->type, 1)) {
    ADD_FAILURE() << "the drag did not start";
    return DRAG_REJECT;
  }
  source->handleDrag(rx, ry, DRAG_COPY);
  pump(100);
  source->handleDrag(rx + 1, ry + 1, DRAG_COPY);
  pump(100);
  // Read before endDrag, while the target's answer to the last move still belongs to a running
  // drag.
  const FXDragAction accepted = source->didAccept();
  source->endDrag();
  pump(300);
  return accepted;
}

}  // namespace harness
