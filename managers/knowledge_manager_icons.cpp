// The knowledge manager's pictures, drawn as character art so the program
// ships no image files. The five node icons take the application's
// background colour where they are clear, so that they sit on the tree like
// transparent ones; the menu icons are transparent.
#include <fx.h>

#include "app/art_icon.h"
#include "managers/knowledge_manager.h"

namespace {

// Fully transparent black, which the menu icons use as the background of their clear pixels.
const FXColor kClear = FXRGBA(0, 0, 0, 0);

// The letters that the pictures below may use, with upper and lower case kept apart: y is the
// light yellow of a folder and Y its darker edge. The dot has no entry, since it marks a clear
// pixel.
const art_colour kPalette[] = {
    {'k', FXRGB(40, 40, 40)},    {'y', FXRGB(240, 200, 80)}, {'Y', FXRGB(200, 150, 40)},
    {'w', FXRGB(255, 255, 255)}, {'b', FXRGB(40, 90, 200)},  {'r', FXRGB(210, 40, 40)},
    {'g', FXRGB(40, 150, 60)},   {'o', FXRGB(240, 140, 30)}, {'s', FXRGB(150, 150, 150)},
    {'p', FXRGB(150, 60, 170)},  {'c', FXRGB(120, 200, 230)},
};

// A folder for a category that has items. Like all the pictures here it has sixteen rows with one
// character for each pixel. A row left out would still compile, but leave a null pointer at the
// end of the array.
const char* const kCategoryArt[16] = {
    "................", "................", ".kkkkk..........", ".kyyyyk.........", ".kyyyyykkkkkkkk.",
    ".kyyyyyyyyyyyyk.", ".kYYYYYYYYYYYYk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
    "................",
};
// The outline of the folder above in grey and without a filling. Both share the same edges, so a
// node does not seem to move when a category becomes empty or gets its first item.
const char* const kEmptyCategoryArt[16] = {
    "................", "................", ".sssss..........", ".s....s.........", ".s.....ssssssss.",
    ".s............s.", ".ssssssssssssss.", ".s............s.", ".s............s.", ".s............s.",
    ".s............s.", ".s............s.", ".s............s.", ".ssssssssssssss.", "................",
    "................",
};
// A page with blue lines and a green tick, which tells an element from the grey page of a queue
// item.
const char* const kElementArt[16] = {
    "................", "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwbbbbbbwk....", "..kwwwwwwwwk....",
    "..kwbbbbbwwk....", "..kwwwwwwwwk....", "..kwbbbbbbwk....", "..kwwwwwwwwk....", "..kwbbbbwwwk....",
    "..kwwwwwwwwk.gg.", "..kwwwwwwwwkgg..", "..kwwwwwwwgggk..", "..kkkkkkkkkgk...", "................",
    "................",
};
// The same page with grey lines and a clock in the corner, for an item that still waits in the
// queue.
const char* const kQueueItemArt[16] = {
    "................", "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwsssssswk....", "..kwwwwwwwwk....",
    "..kwssssswwk....", "..kwwwwwwwwk....", "..kwsssssswk....", "..kwwwwwwwkkkk..", "..kwsssswkwwwwk.",
    "..kwwwwwkwwbwwk.", "..kwwwwwkwwbwwk.", "..kwwwwwkwwwbbk.", "..kkkkkkkwwwwwk.", "........kkkkk...",
    "................",
};
// The element's page with a red mark in place of the tick. It is one of the five node icons and is
// therefore drawn on the application's background.
const char* const kPartnerArt[16] = {
    "................", "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwbbbbbbwk....", "..kwwwwwwwwk....",
    "..kwbbbbbwwk....", "..kwwwwwrrrr....", "..kwwwwr....r...", "..kwwwwr..rrrrr.", "..kwwwwr..r.r..r",
    "..kwwwwwrrrr.r..", "..kwwwwwwwwkr..r", "..kwwwwwwwwk.rrr", "..kkkkkkkkkk....", "................",
    "................",
};
// An arrow in the same green as the plus sign of a new category.
const char* const kMoveUpArt[16] = {
    "................", ".......gg.......", "......gggg......", ".....gggggg.....", "....gggggggg....",
    "...gggggggggg...", "......gggg......", "......gggg......", "......gggg......", "......gggg......",
    "......gggg......", "......gggg......", "......gggg......", "......gggg......", "................",
    "................",
};
// The arrow above turned upside down: its row r is row 15 - r there. A change to one should be
// made in the other.
const char* const kMoveDownArt[16] = {
    "................", "................", "......gggg......", "......gggg......", "......gggg......",
    "......gggg......", "......gggg......", "......gggg......", "......gggg......", "......gggg......",
    "...gggggggggg...", "....gggggggg....", ".....gggggg.....", "......gggg......", ".......gg.......",
    "................",
};
// A pencil, shared by the entries for editing an item and renaming a category.
const char* const kEditArt[16] = {
    "................", "...........kk...", "..........kook..", ".........kookk..", "........kookk...",
    ".......kookk....", "......kookk.....", ".....kookk......", "....kookk.......", "...kwokk........",
    "...kwwk.........", "..kkkk..........", "..kk............", "................", "................",
    "................",
};
const char* const kDeleteArt[16] = {
    "................", "..rr........rr..", "..rrr......rrr..", "...rrr....rrr...", "....rrr..rrr....",
    ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....",
    "...rrr....rrr...", "..rrr......rrr..", "..rr........rr..", "................", "................",
    "................",
};
// Four colour fields in one frame, shown beside both colour entries of the category settings.
const char* const kColorArt[16] = {
    "................", "....kkkkkkk.....", "...krrrrkbbbk...", "..krrrrrkbbbbk..", "..krrrrrkbbbbk..",
    "..kkkkkkkkkkkk..", "..kgggggkyyyyk..", "..kgggggkyyyyk..", "...kggggkyyyk...", "....kkkkkkkk....",
    "................", "................", "................", "................", "................",
    "................",
};
// The category's folder, two rows shorter at the top to make room for the plus sign. New
// categories and new subcategories share it.
const char* const kNewCategoryArt[16] = {
    "..........g.....", "..........g.....", "........ggggg...", "..........g.....", ".kkkkk....g.....",
    ".kyyyyk.........", ".kyyyyykkkkkkkk.", ".kyyyyyyyyyyyyk.", ".kYYYYYYYYYYYYk.", ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
    "................",
};
// Two folders with an arrow between them, for a move from one category to another.
const char* const kChangeCategoryArt[16] = {
    "................", ".kkkk...........", ".kyyyk..........", ".kyyyykkkk......", ".kyyyyyyyk......",
    ".kyyyyyyyk..b...", ".kkkkkkkkk..bb..", "......bbbbbbbbb.", "............bb..", "......kkkk..b...",
    "......kyyyk.....", "......kyyyykkkk.", "......kyyyyyyyk.", "......kyyyyyyyk.", "......kkkkkkkkk.",
    "................",
};
// Two cards with one arrow up and one down, for the question and answer changing places.
const char* const kCopyInvertedArt[16] = {
    "................", ".kkkkkkk........", ".kwwwwwk........", ".kwbbbwk...b....", ".kwwwwwk..bbb...",
    ".kwbbbwk.b.b.b..", ".kwwwwwk...b....", ".kkkkkkk...b....", "....b...kkkkkkk.", "....b...kwwwwwk.",
    "..b.b.b.kwbbbwk.", "...bbb..kwwwwwk.", "....b...kwbbbwk.", "........kwwwwwk.", "........kkkkkkk.",
    "................",
};
// A page above an orange arrow that points down into a grey tray, the same grey that marks queue
// items in the tree.
const char* const kMoveToQueueArt[16] = {
    "................", "...kkkkkkkk.....", "...kwwwwwwk.....", "...kwbbbbwk.....", "...kwwwwwwk.....",
    "...kkkkkkkk.....", ".......o........", ".......o........", ".....ooooo......", "......ooo.......",
    ".......o........", "..kkkkkkkkkkkk..", "..kssssssssssk..", "..kssssssssssk..", "..kkkkkkkkkkkk..",
    "................",
};
// Two grey links with a red cross beside them, used for both the hard and the soft stick.
const char* const kRemoveStickArt[16] = {
    "................", "..ssss..........", ".s....s.........", ".s..sssss.......", ".s..s.s..s......",
    "..ssss.s..s.....", ".....s..s.......", "......ss........", "..........rr..rr", "...........rrrr.",
    "............rr..", "...........rrrr.", "..........rr..rr", "................", "................",
    "................",
};
// A capital A, shared by the entries for the question font and the answer font.
const char* const kFontArt[16] = {
    "................", "......kkk.......", ".....kk.kk......", ".....kk.kk......", "....kk...kk.....",
    "....kk...kk.....", "...kkkkkkkkk....", "...kk.....kk....", "..kk.......kk...", "..kk.......kk...",
    ".kkkk.....kkkk..", "................", "................", "................", "................",
    "................",
};
// A gear for the submenu with the settings of a category.
const char* const kCategorySettingsArt[16] = {
    "................", "......kkkk......", "...kk.kssk.kk...", "...kskkssskksk..", "....kssssssk....",
    "..kkssskkssskk..", "..ksssk..ksssk..", "..ksssk..ksssk..", "..kkssskkssskk..", "....kssssssk....",
    "...kskkssskksk..", "...kk.kssk.kk...", "......kkkk......", "................", "................",
    "................",
};
const char* const kPicturesArt[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".kccccccccccccck", ".kccccccccyycck.", ".kcccccccyyyyck.",
    ".kccccccccyycck.", ".kccccgcccccccck", ".kcccgggccccccck", ".kccgggggcccgck.", ".kcgggggggcgggk.",
    ".kgggggggggggggk", ".kgggggggggggggk", ".kkkkkkkkkkkkkk.", "................", "................",
    "................",
};
// A page with a violet arrow leading out of it, for the export submenu.
const char* const kExportArt[16] = {
    "................", ".kkkkkkkk.......", ".kwwwwwwkk......", ".kwbbbbwkwk.....", ".kwwwwwwkkkk....",
    ".kwbbbbbwwwk....", ".kwwwwwwwwwk....", ".kwbbbbbb.......", ".kwwwwwww..p....", ".kwbbbbb...pp...",
    ".kwwwwwpppppppp.", ".kwwwwwww..pp...", ".kkkkkkkk..p....", "................", "................",
    "................",
};
// The folder with a page laid over it, as the picture of the manager's own window.
const char* const kWindowArt[16] = {
    "................", ".kkkkk..........", ".kyyyyk.........", ".kyyyyykkkkkkkk.", ".kyyyyyyyyyyyyk.",
    ".kYYYkkkkkkYYYk.", ".kyykwwwwwwkyyk.", ".kyykwbbbbwkyyk.", ".kyykwwwwwwkyyk.", ".kyykwbbbwwkyyk.",
    ".kyykwwwwwwkyyk.", ".kyykkkkkkkkyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
    "................",
};

// Supplies the palette and its length, which is counted by the compiler, so a new colour needs no
// change here. The 16 in the parameter is not enforced by the language, which passes a plain
// pointer; the arrays themselves must have that size.
FXIcon* art(FXApp* app, const char* const picture[16], FXColor background, FXuint options) {
  return make_art_icon(app, picture, kPalette, sizeof kPalette / sizeof kPalette[0], background, options);
}

}  // namespace

void knowledge_manager::buildIcons() {
  FXApp* app = getApp();
  // Read once for all node icons. If the application's background colour changes later, the icons
  // keep the old one until they are built again.
  const FXColor back = app->getBackColor();
  // Node icons are opaque, with the clear pixels painted in the background colour. IMAGE_KEEP
  // holds on to the pixel data after the icon is created, and IMAGE_OWNED lets the icon free it.
  auto node = [&](const char* const picture[16]) { return art(app, picture, back, IMAGE_OWNED | IMAGE_KEEP | IMAGE_OPAQUE); };
  // Menu icons are really transparent, because a menu entry changes its background when it is
  // highlighted and a painted one would show as a square.
  auto menu = [&](const char* const picture[16]) { return art(app, picture, kClear, IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR); };
  windowIcon = menu(kWindowArt);
  moveUpIcon = menu(kMoveUpArt);
  moveDownIcon = menu(kMoveDownArt);
  editIcon = menu(kEditArt);
  deleteIcon = menu(kDeleteArt);
  colorIcon = menu(kColorArt);
  newCategoryIcon = menu(kNewCategoryArt);
  emptyCategoryIcon = node(kEmptyCategoryArt);
  categoryIcon = node(kCategoryArt);
  queueItemIcon = node(kQueueItemArt);
  // One object serves all element nodes. The command that moves elements to the queue compares a
  // node's icon with this pointer, so a second icon with the same picture would not be recognised.
  elementIcon = node(kElementArt);
  changeCategoryIcon = menu(kChangeCategoryArt);
  copyInvertedIcon = menu(kCopyInvertedArt);
  moveToQueueIcon = menu(kMoveToQueueArt);
  removeStickIcon = menu(kRemoveStickArt);
  partnerIcon = node(kPartnerArt);
  fontIcon = menu(kFontArt);
  categorySettingsIcon = menu(kCategorySettingsArt);
  picturesIcon = menu(kPicturesArt);
  exportIcon = menu(kExportArt);
  // One icon serves as both the large and the small picture of the window, so there is one object
  // to free.
  setIcon(windowIcon);
  setMiniIcon(windowIcon);
}

// Frees the icons made by buildIcons(). The list holds the addresses of the members, so each
// pointer can also be set to null; a second call then deletes nothing. An icon added to
// buildIcons() has to be added here as well, or it leaks.
void knowledge_manager::deleteIcons() {
  FXIcon** all[] = {&windowIcon,       &moveUpIcon,     &moveDownIcon,    &editIcon,
                    &deleteIcon,       &colorIcon,      &newCategoryIcon, &emptyCategoryIcon,
                    &categoryIcon,     &queueItemIcon,  &elementIcon,     &changeCategoryIcon,
                    &copyInvertedIcon, &moveToQueueIcon, &removeStickIcon, &partnerIcon,
                    &fontIcon,         &categorySettingsIcon, &picturesIcon, &exportIcon};
  for (FXIcon** icon : all) {
    delete *icon;
    *icon = nullptr;
  }
}

// The menu code names its icons by their position in this list, for example 5 for the new category
// and 13 for the export. A new icon belongs at the end, since one put in the middle would shift
// the pictures of the entries after it. The node icons and the window icon are not in the list.
FXIcon* knowledge_manager::menuIcon(int which) const {
  FXIcon* icons[] = {moveUpIcon,       moveDownIcon,    editIcon,        deleteIcon,    colorIcon,
                     newCategoryIcon,  changeCategoryIcon, copyInvertedIcon, moveToQueueIcon, removeStickIcon,
                     fontIcon,         categorySettingsIcon, picturesIcon, exportIcon};
  // The length is taken from the array itself, so the check follows when the list grows. A number
  // outside it gives null, and the menu entry then has no picture.
  return which >= 0 && which < static_cast<int>(sizeof icons / sizeof icons[0]) ? icons[which] : nullptr;
}
