/*
 * Turns small character drawings into the icons of the manager windows and their popups. Each
 * drawing is sixteen strings of sixteen characters, one character to a pixel, and the whole set
 * shares one palette that maps letters to colours. make_manager_icon uses the enum value as the
 * index of a drawing and passes that drawing, the palette and the transparent colour to
 * make_art_icon. Nothing is cached here: asking twice for the same picture gives two separate
 * icons, each with its own owner.
 */
#include "managers/manager_icons.h"

#include "app/art_icon.h"

namespace {

// A letter must have an entry here before a drawing can use it; the dot, which fills the empty
// parts of the drawings, has none on purpose. The colours are shared, so changing one recolours
// several pictures: 'r' paints both the delete cross and the exclamation mark, and 'c' both the
// sky of the landscape and the lens of the magnifier.
const art_colour kPalette[] = {
    {'k', FXRGB(0, 0, 0)},       {'w', FXRGB(255, 255, 255)}, {'g', FXRGB(30, 150, 40)},
    {'r', FXRGB(200, 30, 30)},   {'b', FXRGB(40, 80, 200)},   {'y', FXRGB(240, 200, 80)},
    {'o', FXRGB(96, 64, 0)},     {'s', FXRGB(150, 150, 150)}, {'c', FXRGB(120, 190, 240)},
};
// The transparent colour: no pixel of the art is drawn in it.
const FXColor kClear = FXRGB(255, 0, 255);

// The blocks must stand in the order of the manager_icon enum, since the position is the only link
// between a name and its drawing: MANAGER_ICON_PENCIL is 3 and so takes the fourth block. A value
// inserted in the middle of the enum needs its block at the same place, or all later icons show
// their neighbour's picture. A value added without a block still compiles, but leaves sixteen null
// row pointers. The compiler does not check the length of the strings either, so keep each row at
// sixteen characters.
const char* const kArt[MANAGER_ICON_COUNT][16] = {
    {// element
     "................", "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....", "..kwsssswkkkk...",
     "..kwwwwwwwwwk...", "..kwsssssswwk...", "..kwwwwwwwwwk...", "..kwsssssswwk...", "..kwwwwwwwwwk...",
     "..kwsssssswwk...", "..kwwwwwwwwwk...", "..kwsssswwwwk...", "..kwwwwwwwwwk...", "..kkkkkkkkkkk...",
     "................"},
    {// queue: a green arrow to the right
     "................", "................", "........g.......", "........gg......", "........ggg.....",
     "..ggggggggggg...", "..gggggggggggg..", "..ggggggggggggg.", "..gggggggggggg..", "..ggggggggggg...",
     "........ggg.....", "........gg......", "........g.......", "................", "................",
     "................"},
    {// two documents
     "kkkkkkk.........", "kwwwwwk.........", "kwsssswk........", "kwwwwwwk........", "kwsskkkkkkk.....",
     "kwwwkwwwwwk.....", "kwsskwsssswk....", "kwwwkwwwwwwk....", "kkkkkwsssswk....", "....kwwwwwwk....",
     "....kwsssswk....", "....kwwwwwwk....", "....kkkkkkkk....", "................", "................",
     "................"},
    {// pencil
     "................", "............kk..", "...........kyyk.", "..........kyyyk.", ".........kyyyk..",
     "........kyyyk...", ".......kyyyk....", "......kyyyk.....", ".....kyyyk......", "....kyyyk.......",
     "...kwyyk........", "...kwwk.........", "...kkk..........", "................", "................",
     "................"},
    {// delete: a red cross
     "................", "..rr........rr..", "..rrr......rrr..", "...rrr....rrr...", "....rrr..rrr....",
     ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....",
     "...rrr....rrr...", "..rrr......rrr..", "..rr........rr..", "................", "................",
     "................"},
    {// to the queue: a document and a green arrow
     "kkkkkkk.........", "kwwwwwk.........", "kwssswwk........", "kwwwwwwk........", "kwssswwk........",
     "kwwwwwwk...g....", "kwssswwk...gg...", "kwwwwwwkggggggg.", "kwssswwkgggggggg", "kwwwwwwkggggggg.",
     "kkkkkkkk...gg...", "...........g....", "................", "................", "................",
     "................"},
    {// category: a folder
     "................", "................", ".ooooo..........", ".oyyyyo.........", ".oyyyyyoooooooo.",
     ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.",
     ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oooooooooooooo.", "................", "................",
     "................"},
    {// image: a small landscape
     "................", ".kkkkkkkkkkkkkk.", ".kccccccccccyyk.", ".kccccccccccyyk.", ".kcccccccccccck.",
     ".kcccccgccccccck", ".kccccgggcccccck", ".kcccgggggccgcck", ".kccgggggggggggk", ".kcgggggggggggk.",
     ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", "................", "................", "................",
     "................"},
    {// sound: a note
     "................", ".........kk.....", ".........kkkk...", ".........k.kkk..", ".........k...kk.",
     ".........k....k.", ".........k......", ".........k......", ".........k......", "......kkkk......",
     ".....kkkkk......", ".....kkkkk......", "......kkk.......", "................", "................",
     "................"},
    {// export: a disk
     "................", ".bbbbbbbbbbbbb..", ".bswwwwwwwwwsb..", ".bswwwwwwwwwsbb.", ".bswwwwwwwwwsbb.",
     ".bssssssssssssb.", ".bbbbbbbbbbbbbb.", ".bbbssssssssbbb.", ".bbbskkkssssbbb.", ".bbbskkkssssbbb.",
     ".bbbskkkssssbbb.", ".bbbssssssssbbb.", "..bbbbbbbbbbbbb.", "................", "................",
     "................"},
    {// question mark
     "................", ".....bbbbbb.....", "....bbbbbbbb....", "...bbb....bbb...", "...bb......bb...",
     "..........bbb...", ".........bbb....", "........bbb.....", ".......bbb......", ".......bb.......",
     ".......bb.......", "................", ".......bb.......", ".......bb.......", "................",
     "................"},
    {// search: a magnifier over a list
     "................", ".sssssss........", ".wwwwwww..kkk...", ".sssssss.kcccck.", ".wwwwwwwkcccccck",
     ".ssssssskcccccck", ".wwwwwwwkcccccck", ".sssssss.kcccck.", ".wwwwwww..kkkkk.", ".sssssss.....kkk",
     "..............kk", "................", "................", "................", "................",
     "................"},
    {// difficult: a red exclamation mark on a document
     "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwrrwwwkk...", "..kwwwrrwwwwk...", "..kwwwrrwwwwk...",
     "..kwwwrrwwwwk...", "..kwwwrrwwwwk...", "..kwwwrrwwwwk...", "..kwwwwwwwwwk...", "..kwwwrrwwwwk...",
     "..kwwwrrwwwwk...", "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................", "................",
     "................"},
};

}  // namespace

FXIcon* make_manager_icon(FXApp* app, manager_icon which) {
  // MANAGER_ICON_COUNT is a valid enum value but one past the last drawing, so it is turned away
  // together with negative numbers. Either gives the plain document, never a read outside kArt and
  // never a null result from this check.
  if (which < 0 || which >= MANAGER_ICON_COUNT) which = MANAGER_ICON_ELEMENT;
  // The number of colours is computed from the array, so a new palette entry is counted without a
  // change here. IMAGE_OWNED makes the icon free its pixels itself, IMAGE_KEEP retains them in
  // memory after the icon is created, and IMAGE_ALPHACOLOR makes FOX use kClear as the transparent
  // colour.
  return make_art_icon(app, kArt[which], kPalette, sizeof kPalette / sizeof kPalette[0], kClear,
                       IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR);
}
