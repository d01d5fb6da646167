// The About box.
#include "app/about_box.h"

#include "app/lang.h"
#include "widgets/FXLinkLabel.h"
#include "widgets/buttonVariableVisualPush.h"

// Shows a modal box with the program's icon, its web and mail links, a description and credits, in
// English or Polish. The icon is computed pixel by pixel from simple geometry and mixed with the
// dialog's base colour when the box is built. show_about_box drives the whole life of the box: the
// constructor lays out the widgets, execute runs until the box is closed, and deletion frees the
// icon.
FXIMPLEMENT(about_box, FXDialogBox, nullptr, 0)

namespace {

// Only the card's outline follows this value. The question mark in program_icon_pixel uses fixed
// coordinates, so another size needs them worked out anew.
constexpr FXint kIconSize = 48;

// A rounded blue card with a white question mark on a fully transparent
// background, drawn here so that no picture file has to travel with the
// program.
FXColor program_icon_pixel(FXint x, FXint y) {
  const FXint r = 8, lo = 2, hi = kIconSize - 3;
  if (x < lo || y < lo || x > hi || y > hi) return FXRGBA(0, 0, 0, 0);
  // Clamps to the nearest point of the square between the corner centres, 10 to 37 on both axes.
  // For (4,4) that point is (10,10), and 36 + 36 = 72 exceeds 64, so the pixel is cut away; (5,5)
  // gives 50 and stays.
  FXint cx = x < lo + r ? lo + r : (x > hi - r ? hi - r : x);
  FXint cy = y < lo + r ? lo + r : (y > hi - r ? hi - r : y);
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return FXRGBA(0, 0, 0, 0);
  const FXColor card = FXRGBA(40, 90, 170, 255), mark = FXRGBA(255, 255, 255, 255);
  // The hook of the question mark: a ring's upper half and right side.
  FXint dx = x - 24, dy = y - 17, d2 = dx * dx + dy * dy;
  // The ring has radii 7 to 11 around (24,17). The last condition drops its lower left quarter, so
  // (24,6) is white while (13,17) stays card.
  if (d2 >= 7 * 7 && d2 <= 11 * 11 && (dy < 0 || dx > 0)) return mark;
  if (x >= 21 && x <= 27 && y >= 24 && y <= 31) return mark;   // the stem
  if (x >= 21 && x <= 27 && y >= 35 && y <= 41) return mark;   // the dot
  return card;
}

}  // namespace

const char* product_web_address() {
  return lang_text("https://tellumo.example/", "https://tellumo.example/pl/");
}

FXIcon* make_program_icon(FXApp* app) {
  // With no pixel data given, IMAGE_OWNED makes the image allocate the buffer that setPixel writes
  // to; IMAGE_KEEP holds on to it after create().
  FXIcon* icon = new FXIcon(app, nullptr, 0, IMAGE_OWNED | IMAGE_KEEP, kIconSize, kIconSize);
  for (FXint y = 0; y < kIconSize; y++)
    for (FXint x = 0; x < kIconSize; x++) icon->setPixel(x, y, program_icon_pixel(x, y));
  return icon;
}

about_box::about_box(FXWindow* owner)
    : FXDialogBox(owner, lang_text("About Tellumo", "O Tellumo"), DECOR_TITLE | DECOR_BORDER) {
  bigIcon = make_program_icon(getApp());
  bigIcon->blend(getApp()->getBaseColor());

  FXHorizontalFrame* top = new FXHorizontalFrame(this, LAYOUT_FILL_X);
  new FXLabel(top, FXString::null, bigIcon, LABEL_NORMAL | LAYOUT_TOP);
  FXVerticalFrame* column = new FXVerticalFrame(top, LAYOUT_FILL_X | LAYOUT_CENTER_Y);
  new FXLabel(column, "Tellumo\nCopyright (C) the Tellumo authors", nullptr, JUSTIFY_LEFT);
  FXHorizontalFrame* links = new FXHorizontalFrame(column, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The FXString makes + join text, as two plain char pointers cannot be added.
  new FXLinkLabel(links, FXString(product_web_address()) + "\t" + product_web_address());
  new FXLinkLabel(links, "mailto:author@tellumo.example\tmailto:author@tellumo.example");

  new FXLabel(this,
              lang_text("Tellumo is a program that helps to memorize information in question-answer format.\n"
                        "The software uses an artificial neural network, which gradually grasps user's "
                        "forgetting curve,\nto schedule reviews of every information for a day when user will "
                        "be close to forgetting it.\nTellumo helps us to achieve maximum effects with minimum "
                        "time spend on learning.",
                        "Tellumo jest programem, który pomaga efektywnie zapamiętywać informacje w formie "
                        "pytanie-odpowiedź.\nOprogramowanie używa sztucznej sieci neuronowej, która dopasowuje "
                        "się do modelu pamięciowego użytkownika\naby wyznaczać powtórki na dni, w których dana "
                        "informacja będzie już bliska zapomnienia.\nTellumo pomaga uzyskać maksimum efektów "
                        "przy minimum czasu poświęconego na naukę."),
              nullptr, JUSTIFY_LEFT | LAYOUT_LEFT);
  FXString credits = "\n";
  credits += lang_text("This software uses:", "To oprogramowanie używa:");
  credits +=
      "\n • FOX Toolkit, (C) Jeroen van der Zijp\n"
      " • zlib, (C) Jean-loup Gailly and Mark Adler\n"
      " • minizip, (C) Gilles Vollant\n"
      " • libpng, (C) the PNG Reference Library Authors\n";
  credits += lang_text(" • toolbar icons, (C) the Tellumo authors\n", " • ikony paska narzędzi, (C) autorzy Tellumo\n");
  new FXLabel(this, credits, nullptr, JUSTIFY_LEFT | LAYOUT_LEFT);

  new FXHorizontalSeparator(this, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  // ID_ACCEPT goes to the dialog itself and ends the modal loop that show_about_box waits in.
  close = new buttonVariableVisualPush(this, lang_text("&Close", "&Zamknij"), nullptr, this,
                                       FXDialogBox::ID_ACCEPT,
                                       BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_CENTER_X);
  close->setFocus();
}

// The label only borrows the icon, so the box has to free it.
about_box::~about_box() { delete bigIcon; }

void show_about_box(FXWindow* owner) {
  about_box* box = new about_box(owner);
  box->execute(PLACEMENT_OWNER);
  delete box;
}
