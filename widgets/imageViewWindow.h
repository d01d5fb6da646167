// A top-level window that shows one picture at full size, or fitted to the
// screen, and runs its own modal loop until the user clicks, presses a key
// or closes it.
#pragma once

#include <fx.h>

class imageViewWindow : public FXTopWindow {
  FXDECLARE(imageViewWindow)
protected:
  FXImageView* view = nullptr;
  FXIcon* miniIcon = nullptr;
  FXImage* image = nullptr;
  FXString path;
  FXMenuPane* menu = nullptr;

  imageViewWindow() {}

private:
  imageViewWindow(const imageViewWindow&);
  imageViewWindow& operator=(const imageViewWindow&);
  void fitToPicture();

public:
  enum {
    ID_VIEW = 60,
    ID_FIT_TO_WINDOW = 62,
  };
  // Ends of execute.
  enum { RESULT_CLOSED = 1, RESULT_FIT_TOGGLED = 2 };

  imageViewWindow(FXWindow* owner, const FXString& path);
  virtual ~imageViewWindow();

  // Shows the window and runs a modal loop for it: RESULT_CLOSED or
  // RESULT_FIT_TOGGLED.
  virtual int execute(FXuint placement);

  FXImage* getImage() const { return image; }
  FXImageView* getView() const { return view; }
  FXMenuPane* getMenu() const { return menu; }

  long onCmdClose(FXObject*, FXSelector, void*);
  long onRightBtnPress(FXObject*, FXSelector, void*);
  long onUpdFitToWindow(FXObject*, FXSelector, void*);
  long onCmdFitToWindow(FXObject*, FXSelector, void*);
};

// The setting read on every build of the window.
bool image_window_fit_to_screen(FXApp* app);
