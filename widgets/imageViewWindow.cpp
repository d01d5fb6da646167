/*
 * Builds a window around one picture and reports how its modal loop ended. The constructor loads
 * the picture and sizes the window once, execute runs the loop, and the handlers end it with a
 * result code and hide the window. The fit setting lives in the application registry rather than
 * in the object, so toggling it only stores the new value and ends the loop. The picture already
 * on show is not rescaled; the next window built reads the new value.
 */
#include "widgets/imageViewWindow.h"

#include "app/lang.h"
#include "engine/text_utils.h"
#include "widgets/image_loading.h"

namespace {
const char* const kSection = "Image Window";
const char* const kFitKey = "fit_to_window";
// The window manager's title bar and panels are not counted in the root
// window's height, so a full-height window would not fit.
const int kScreenHeightReserve = 60;
}  // namespace

bool image_window_fit_to_screen(FXApp* app) {
  // A registry without the key reads as true, so pictures are fitted until the user turns it off.
  return app->reg().readBoolEntry(kSection, kFitKey, true) != FALSE;
}

FXDEFMAP(imageViewWindow) imageViewWindowMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, imageViewWindow::onCmdClose),
    FXMAPFUNC(SEL_CLOSE, 0, imageViewWindow::onCmdClose),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, imageViewWindow::ID_VIEW, imageViewWindow::onCmdClose),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, imageViewWindow::ID_VIEW, imageViewWindow::onCmdClose),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, imageViewWindow::ID_VIEW, imageViewWindow::onRightBtnPress),
    FXMAPFUNC(SEL_UPDATE, imageViewWindow::ID_FIT_TO_WINDOW, imageViewWindow::onUpdFitToWindow),
    FXMAPFUNC(SEL_COMMAND, imageViewWindow::ID_FIT_TO_WINDOW, imageViewWindow::onCmdFitToWindow),
};

FXIMPLEMENT(imageViewWindow, FXTopWindow, imageViewWindowMap, ARRAYNUMBER(imageViewWindowMap))

imageViewWindow::imageViewWindow(FXWindow* owner, const FXString& picturePath)
    : FXTopWindow(owner, picturePath, nullptr, nullptr, DECOR_ALL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {
  miniIcon = make_small_icon(getApp(), FXRGB(120, 160, 220));
  setMiniIcon(miniIcon);
  path = picturePath;
  menu = new FXMenuPane(this);
  new FXMenuCheck(menu,
                  lang_text("Fit images to screen",
                            "Zmniejszaj obrazki, jeśli trzeba, aby mieściły się w rozmiarach "
                            "monitora"),
                  this, ID_FIT_TO_WINDOW);
  fitToPicture();
  view = new FXImageView(this, image, this, ID_VIEW, LAYOUT_FILL_X | LAYOUT_FILL_Y);
}

void imageViewWindow::fitToPicture() {
  image = load_image(getApp(), path);
  // Without a picture the window keeps the size it has, and the constructor hands the view a null
  // image.
  if (!image) return;
  int screenWidth = getRoot()->getWidth();
  int screenHeight = getRoot()->getHeight();
  int width = image->getWidth();
  int height = image->getHeight();
  // The box is never larger than the picture. On a 1920x1080 screen a 3000x2000 picture gets
  // 1920x1020, while a 400x300 one gets its own size.
  int boxWidth = FXMIN(width, screenWidth);
  int boxHeight = FXMIN(height, screenHeight - kScreenHeightReserve);
  if (image_window_fit_to_screen(getApp())) {
    if (fit_into_box(width, height, boxWidth, boxHeight)) scale_image_for_power(image, width, height);
    resize(image->getWidth(), image->getHeight());
  } else {
    // The picture keeps its full size here; the view scrolls when the window is smaller.
    resize(boxWidth, boxHeight);
  }
}

imageViewWindow::~imageViewWindow() {
  // A popup pane is owned by the window but is not its child, so the toolkit does not delete it
  // along with the children.
  delete menu;
  delete image;
  delete miniIcon;
}

int imageViewWindow::execute(FXuint placement) {
  create();
  show(placement);
  getApp()->refresh();
  // Returns the value that a handler passed to stopModal.
  return getApp()->runModalFor(this);
}

long imageViewWindow::onCmdClose(FXObject*, FXSelector, void*) {
  getApp()->stopModal(this, RESULT_CLOSED);
  hide();
  return 1;
}

long imageViewWindow::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
  popup_menu_at_pointer(menu, static_cast<FXEvent*>(ptr));
  return 1;
}

long imageViewWindow::onUpdFitToWindow(FXObject* sender, FXSelector, void*) {
  FXSelector message = image_window_fit_to_screen(getApp()) ? ID_CHECK : ID_UNCHECK;
  sender->handle(this, FXSEL(SEL_COMMAND, message), nullptr);
  return 1;
}

long imageViewWindow::onCmdFitToWindow(FXObject*, FXSelector, void*) {
  getApp()->reg().writeBoolEntry(kSection, kFitKey, !image_window_fit_to_screen(getApp()));
  getApp()->stopModal(this, RESULT_FIT_TOGGLED);
  hide();
  return 1;
}
