// Drag and drop through the X server within the test process: a source that
// offers one text in one type, and the drop of that text onto a widget, as
// a person dragging it there from another program would make it.
//
//   harness::dragSource* source = new harness::dragSource(shell);
//   harness::drop_text(source, editor, "UTF8_STRING", "file:///tmp/a.png");
#pragma once

#include <fx.h>

namespace harness {

class dragSource : public FXLabel {
  FXDECLARE(dragSource)
  dragSource() {}

public:
  FXDragType type = 0;
  FXString text;
  explicit dragSource(FXComposite* p) : FXLabel(p, "source") {}
  long onDNDRequest(FXObject*, FXSelector, void*);
};

// Raises the shell until it is the top window under the root point: a drag
// goes to whatever window lies on top there.
bool raise_over(FXTopWindow* shell, FXint rx, FXint ry);

// Drags text of the type from source to the centre of target and drops it
// there; the events are handled before it returns. The action that target
// accepted (DRAG_REJECT when it refused), or DRAG_REJECT and a failed test
// when the drag could not start or another window covers target.
FXDragAction drop_text(dragSource* source, FXWindow* target, const char* type, const FXString& text);

}  // namespace harness
