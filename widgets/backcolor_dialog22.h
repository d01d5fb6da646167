// The "Text/Background Color" dialog of the main window's colour command: a
// colour for the text or for the background of selected or typed text. It
// opens with the mode and colour last chosen, and stores both again when it
// is destroyed, whether or not it was accepted.
#pragma once

#include <fx.h>

class backcolor_dialog22 : public FXColorDialog {
  FXDECLARE(backcolor_dialog22)
protected:
  FXListBox* target;
  backcolor_dialog22() : target(nullptr) {}

public:
  enum { ID_TARGET = FXColorDialog::ID_LAST, ID_LAST };
  enum { MODE_TEXT = 0, MODE_BACKGROUND = 1 };

  explicit backcolor_dialog22(FXWindow* owner);
  virtual ~backcolor_dialog22();

  // Shows the colour last chosen for the mode and titles the dialog by it.
  void setMode(FXint mode);
  FXint getMode() const { return target->getCurrentItem(); }

  long onCmdTarget(FXObject*, FXSelector, void*);

private:
  backcolor_dialog22(const backcolor_dialog22&);
  backcolor_dialog22& operator=(const backcolor_dialog22&);
};
