// The small progress box that long network transfers show over the main
// window: a message, a dot moving to and fro, and Cancel. It has no modal
// loop of its own: the code that opened it keeps running the transfer, the
// network wait pumps events (input then reaches only this box), and the
// opener closes it when the transfer returns. Cancel only raises the
// session's cancel flag, so the transfer ends with its cancelled result.
#pragma once

#include <fx.h>

class myProgressDialog : public FXDialogBox {
  FXDECLARE(myProgressDialog)
protected:
  myProgressDialog() {}

public:
  static constexpr int kDotSteps = 8;

  myProgressDialog(FXWindow* owner, const FXString& title, const FXString& message, FXint x = 0,
                   FXint y = 0, FXint w = 0, FXint h = 0);
  virtual ~myProgressDialog();

  // Moves the dot one position on and repaints only the dots label.
  void animate();

  int step() const { return dotsStep; }
  FXString dotsText() const { return dotsLabel->getText(); }
  FXString messageText() const { return messageLabel->getText(); }

  long onCmdCancel(FXObject*, FXSelector, void*);

private:
  int dotsStep = 1;
  FXLabel* messageLabel = nullptr;
  FXLabel* dotsLabel = nullptr;

  myProgressDialog(const myProgressDialog&);
  myProgressDialog& operator=(const myProgressDialog&);
};

// The dot's text for an animation step 1..8.
const char* progress_dots_text(int step);
