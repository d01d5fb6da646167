// The About box of the Help menu.
#pragma once

#include <fx.h>

class about_box : public FXDialogBox {
  FXDECLARE(about_box)
protected:
  about_box() {}

public:
  explicit about_box(FXWindow* owner);
  virtual ~about_box();

  FXButton* closeButton() const { return close; }

private:
  FXIcon* bigIcon;
  FXButton* close;
  about_box(const about_box&);
  about_box& operator=(const about_box&);
};

// The program's large icon (48 x 48, with transparency), not yet created.
FXIcon* make_program_icon(FXApp* app);

// The program's web site in the interface language (the About box's link and
// the Help menu's Website entry).
const char* product_web_address();

// Builds the About box, runs it modally over its owner and destroys it.
void show_about_box(FXWindow* owner);
