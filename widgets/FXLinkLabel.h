// A label that opens its own text as a web address or file when clicked:
// hand cursor, blue text, and the wait cursor for a second while the viewer
// starts. FOX 1.6 has no such widget; this one is the program's own.
#pragma once

#include <fx.h>

class FXLinkLabel : public FXLabel {
  FXDECLARE(FXLinkLabel)
protected:
  FXLinkLabel() {}

public:
  enum { ID_TIMEOUT_CURSOR = FXLabel::ID_LAST, ID_LAST };
  // How long the wait cursor stays after a viewer was started.
  static constexpr FXuint kWaitCursorMs = 1000;

  FXLinkLabel(FXComposite* p, const FXString& text, FXIcon* ic = nullptr, FXuint opts = LABEL_NORMAL,
              FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD,
              FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);
  virtual ~FXLinkLabel();

  long onLeftBtnPress(FXObject*, FXSelector, void*);
  long onTimeoutCursor(FXObject*, FXSelector, void*);

private:
  FXLinkLabel(const FXLinkLabel&);
  FXLinkLabel& operator=(const FXLinkLabel&);
};
