// The item picker's window: geometry from its settings section, the list
// of entries with an icon for queue items and one for elements, and an OK
// that waits for a chosen row.
#include "widgets/pickItem.h"

#include <FXPNGIcon.h>
#include <FXTranslator.h>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/stored_size.h"

namespace {

// Builds a resizable window around a list and keeps its OK button in step with the selection. The
// constructor reads the geometry, makes the icons, then adds the button row and the list, filling
// it in the order of the entries, so a row number is also an index into the caller's vector. While
// the window is up, the toolkit's update messages keep asking onUpdOK whether a row is chosen.
const char kSection[] = "Item Picker";
// Used until the user's settings file says otherwise; nothing writes them.
constexpr int kDefaultWidth = 610;
constexpr int kDefaultHeight = 460;
// The icons' background colour, drawn transparent.
const FXColor kIconClear = FXRGB(255, 0, 255);

const unsigned char kQueuePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x23, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xf0, 0x9f,
    0x24, 0xc4, 0x40, 0x2f, 0x0d, 0x0c, 0x79, 0x0c, 0x04, 0x11, 0xaa, 0x86,
    0x05, 0x0c, 0x04, 0xd1, 0xa8, 0x1f, 0x46, 0xa4, 0x1f, 0x88, 0x47, 0x00,
    0xeb, 0x42, 0x94, 0x98, 0xde, 0xad, 0xa8, 0xfc, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

const unsigned char kElementPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x3b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xf0, 0x9f,
    0x24, 0xc4, 0x40, 0x77, 0x0d, 0x27, 0x34, 0x34, 0xd0, 0x10, 0x3e, 0x0d,
    0x10, 0x15, 0xbf, 0x4e, 0xd8, 0xc0, 0x11, 0xa6, 0x1e, 0x06, 0x3c, 0xaa,
    0xb1, 0xea, 0x41, 0xd1, 0x80, 0xa9, 0x1a, 0xae, 0x67, 0xc8, 0x68, 0x20,
    0xcd, 0xd3, 0x24, 0x07, 0x2b, 0x39, 0x11, 0x37, 0x38, 0x12, 0x1f, 0x00,
    0xd4, 0x3d, 0xdd, 0xb8, 0x37, 0xe9, 0x6d, 0xa0, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

// Looks the text up in the toolkit's own "FXDialogBox" context, so these buttons share the
// translations of its dialogs; without a translator the English text is used as it is.
const char* stock_text(FXApp* app, const char* text) {
  FXTranslator* tr = app->getTranslator();
  return tr ? tr->tr("FXDialogBox", text) : text;
}

}  // namespace

// Only the update message of ID_ACCEPT is taken over; its command still reaches the toolkit's
// accept, where a double click in the list goes too.
FXDEFMAP(pickItem) pickItemMap[] = {
    FXMAPFUNC(SEL_DOUBLECLICKED, pickItem::ID_LIST, FXDialogBox::onCmdAccept),
    FXMAPFUNC(SEL_UPDATE, FXDialogBox::ID_ACCEPT, pickItem::onUpdOK),
};

FXIMPLEMENT(pickItem, FXDialogBox, pickItemMap, ARRAYNUMBER(pickItemMap))

pickItem::pickItem(FXWindow* owner, const FXString& title, const std::vector<pickEntry>& entries)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_CLOSE | DECOR_MAXIMIZE | DECOR_BORDER | DECOR_RESIZE,
                  0, 0, 0, 0, 1, 1, 1, 1) {
  FXRegistry& reg = getApp()->reg();
  setX(reg.readIntEntry(kSection, "xpos", 0));
  setY(reg.readIntEntry(kSection, "ypos", 0));
  setWidth(reg.readIntEntry(kSection, "width", kDefaultWidth));
  setHeight(reg.readIntEntry(kSection, "height", kDefaultHeight));

  // The list items only borrow these icons, so many rows can share one and the destructor deletes
  // each once.
  queueIcon = new FXPNGIcon(getApp(), kQueuePng, kIconClear, IMAGE_ALPHACOLOR);
  elementIcon = new FXPNGIcon(getApp(), kElementPng, kIconClear, IMAGE_ALPHACOLOR);

  // Added before the list's frame because a packer hands out space in child order: the row takes
  // the bottom edge first and the filling frame gets the rest.
  FXHorizontalFrame* row = new tlRow(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH |
                                               buttons_row_options(getApp()));
  new tlButton(row, stock_text(getApp(), "&OK"), nullptr, this, FXDialogBox::ID_ACCEPT,
               BUTTON_NORMAL | BUTTON_DEFAULT | LAYOUT_FILL_X);
  new tlButton(row, stock_text(getApp(), "&Cancel"), nullptr, this, FXDialogBox::ID_CANCEL,
               BUTTON_NORMAL | LAYOUT_FILL_X);

  FXVerticalFrame* box = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN, 0, 0, 0,
                                             0, 0, 0, 0, 0);
  list = new FXList(box, this, ID_LIST,
                    LIST_SINGLESELECT | HSCROLLER_NEVER | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  for (const pickEntry& e : entries) list->appendItem(e.text, e.isQueueItem ? queueIcon : elementIcon);
}

// Only the icons are deleted by hand; the buttons and the list go with their parent window.
pickItem::~pickItem() {
  delete queueIcon;
  delete elementIcon;
}

void pickItem::create() {
  // The base call comes first because the default sizes depend on fonts, which can be measured
  // only once they are created.
  FXDialogBox::create();
  raise_to_default_size(this);
}

long pickItem::onUpdOK(FXObject* sender, FXSelector, void*) {
  const FXint current = list->getCurrentItem();
  // The current item merely has the focus and may be unselected, as single selection allows no
  // chosen row. The test for -1 must come first: the toolkit aborts on an index out of range.
  const bool chosen = current >= 0 && list->isItemSelected(current);
  sender->handle(this, FXSEL(SEL_COMMAND, chosen ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}
