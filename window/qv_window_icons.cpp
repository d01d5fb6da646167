// The main window's small pictures as 16 x 16 character art: '.' is
// transparent, every other character indexes one palette shared by all of
// them, so the set looks of one piece.
#include "window/qv_window_icons.h"

#include "app/art_icon.h"

namespace {

// The lookup is case-sensitive and pairs do not follow one scheme: 'b' and 'B' are a dark and a
// light blue, but 'g' is grey while 'G' is green. An entry changes its colour in each picture that
// uses it. The '.' has no entry, since transparent pixels take kTransparent instead. A new
// character needs a row here before a picture may use it; the count passed on by art() follows
// from sizeof.
const art_colour kPalette[] = {
    {'k', FXRGBA(40, 40, 40, 255)},    {'w', FXRGBA(255, 255, 255, 255)},
    {'g', FXRGBA(128, 128, 128, 255)}, {'l', FXRGBA(200, 200, 200, 255)},
    {'b', FXRGBA(50, 90, 200, 255)},   {'B', FXRGBA(150, 190, 240, 255)},
    {'n', FXRGBA(20, 40, 110, 255)},   {'c', FXRGBA(40, 160, 180, 255)},
    {'r', FXRGBA(210, 40, 40, 255)},   {'R', FXRGBA(240, 150, 150, 255)},
    {'y', FXRGBA(230, 190, 70, 255)},  {'Y', FXRGBA(250, 225, 140, 255)},
    {'o', FXRGBA(150, 90, 40, 255)},   {'G', FXRGBA(40, 150, 60, 255)},
    {'H', FXRGBA(150, 220, 150, 255)},
};

// Rows run from top to bottom, four to a source line, so row 6 (counting from 0) is the third
// string of the second line. The compiler checks neither the length of a row nor a short list: a
// missing comma joins two neighbouring rows into one string of 32 characters, moves the later rows
// up and leaves the last pointer null. The same holds for every picture below.
const char* const kOpenDatabaseArt[16] = {
    "................", "..kkkk..........", ".kYYYYk.........", "kkkkkkkkkkkk....",
    "kYYYYYYYYYYk....", "kYyyyyyyyyyk....", "kYyykkkkkkkkkkk.", "kYykYYYYYYYYYYk.",
    "kYykYyyyyyyyyk..", "kYkYyyyyyyyyyk..", "kYkYyyyyyyyyk...", "kkYyyyyyyyyyk...",
    "kkYyyyyyyyyk....", "kkkkkkkkkkkk....", "................", "................",
};
// The one picture that draws in row 15; the others keep their last row empty. The branches hang on
// a one-pixel trunk in column 2, which must stay unbroken from row 4 to row 14.
const char* const kKnowledgeManagerArt[16] = {
    "................", ".kkkk...........", ".kyyk...........", ".kkkk...........",
    "..k.............", "..k..kkkk.kkkkk.", "..kkkkyyk.......", "..k..kkkk.......",
    "..k.............", "..k..kkkk.kkkkk.", "..kkkkbbk.......", "..k..kkkk.......",
    "..k.............", "..k..kkkk.kkkkk.", "..kkkkbbk.......", ".....kkkk.......",
};
// The front sheet starts at row 4, column 6 and overwrites the corner of the one behind it, as
// there are no layers: a pixel holds one character. kCopyArt has the same two outlines with other
// fillings.
const char* const kDuplicatesArt[16] = {
    "................", ".kkkkkkk........", ".kBBBBBk........", ".kBkkkBk........",
    ".kBBBBkkkkkkk...", ".kBkkkkBBBBBk...", ".kBBBBkBkkkBk...", ".kBkkkkBBBBBk...",
    ".kBBBBkBkkkBk...", ".kkkkkkBBBBBk...", "......kBkkkBk...", "......kBBBBBk...",
    "......kkkkkkk...", "................", "................", "................",
};
// Row 10 is plain yellow across the middle and so parts the stroke (rows 4 to 9) from the dot
// (rows 11 and 12). The mark is two pixels wide, in columns 7 and 8, because an even canvas has no
// single middle column.
const char* const kDifficultArt[16] = {
    "................", ".......kk.......", "......kyyk......", "......kyyk......",
    ".....kyyyyk.....", ".....kykkyk.....", "....kyykkyyk....", "....kyykkyyk....",
    "...kyyykkyyyk...", "...kyyykkyyyk...", "..kyyyyyyyyyyk..", "..kyyyykkyyyyk..",
    ".kyyyyykkyyyyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
};
// No outline is drawn: the disc ends where 'b' meets '.', so land in 'G' has to stay inside the
// blue. The constructor gives this picture to sharedKnowledge, the one member whose name does not
// match its art.
const char* const kGlobeArt[16] = {
    "................", ".....bbbbbb.....", "...bbGGbbbbbb...", "..bGGGGbbbGGbb..",
    ".bbGGGGGbbGGGbb.", ".bbbGGGbbbGGGbb.", ".bbbbGbbbbbGbbb.", ".bbbbbbbbbbbbbb.",
    ".bbbbbbGGGbbbbb.", ".bbbbbGGGGGbbbb.", ".bbbbbbGGGGbbbb.", "..bbbbbbGGbbbb..",
    "...bbbbbbbbbb...", ".....bbbbbb.....", "................", "................",
};
// The lid is filled with 'Y' and the body with the darker 'y', parted by the full 'o' line of row
// 5. The dark strip in columns 7 and 8 crosses that seam and has to line up on both sides of it.
const char* const kReadyMadeArt[16] = {
    "................", "................", "...oooooooooo...", "..oYYYYkkYYYYo..",
    ".oYYYYYkkYYYYYo.", ".oooooooooooooo.", ".oyyyyykkyyyyyo.", ".oyyyyykkyyyyyo.",
    ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.", ".oyyyyyyyyyyyyo.",
    ".oooooooooooooo.", "................", "................", "................",
};
// Green stands for import and blue for export here, and the file and network pictures below keep
// to the same pair. The green arrow points left, with its tip in column 4 of row 4; the blue one
// points right, with its tip in column 11 of row 10.
const char* const kImportExportArt[16] = {
    "................", "................", "......G.........", ".....GG.........",
    "....GGGGGGGGGG..", ".....GG.........", "......G.........", "................",
    ".........b......", ".........bb.....", "..bbbbbbbbbb....", ".........bb.....",
    ".........b......", "................", "................", "................",
};
// The line leaves the upper box below its middle, column 3, runs along row 7 to column 11 and
// enters the lower box above its middle. Moving either box means moving its end of the line.
const char* const kNetworkArt[16] = {
    "................", ".kkkkk..........", ".kBBBk..........", ".kBBBk..........",
    ".kkkkk..........", "...k............", "...k............", "...kkkkkkkkk....",
    "...........k....", "...........k....", ".........kkkkk..", ".........kBBBk..",
    ".........kBBBk..", ".........kkkkk..", "................", "................",
};
// The arrow fills rows 1 to 7 and its tip touches the sheet, which starts at row 8. The sheet is
// the same, pixel for pixel, as the one in kExportFileArt; a change to one belongs in both.
const char* const kImportFileArt[16] = {
    "................", "....GGG.........", "....GGG.........", "....GGG.........",
    "..GGGGGGG.......", "...GGGGG........", "....GGG.........", ".....G..........",
    "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwkkkkkkwk....", "..kwwwwwwwwk....",
    "..kwkkkkkkwk....", "..kwwwwwwwwk....", "..kkkkkkkkkk....", "................",
};
// The two strands close in by a column each row: row r has its pixels at columns r and 13 - r, so
// row 1 uses 1 and 12, row 5 uses 5 and 8, and at row 6 they meet in 6 and 7 to form the shaft.
const char* const kMergeArt[16] = {
    "................", ".G..........G...", "..G........G....", "...G......G.....",
    "....G....G......", ".....G..G.......", "......GG........", "......GG........",
    "......GG........", "......GG........", "....GGGGGG......", ".....GGGG.......",
    "......GG........", "................", "................", "................",
};
// The arrow is the one of kImportFileArt turned upside down, row r becoming row 8 - r, and blue
// instead of green: the widest row of the head is row 4 in both.
const char* const kExportFileArt[16] = {
    "................", ".....b..........", "....bbb.........", "...bbbbb........",
    "..bbbbbbb.......", "....bbb.........", "....bbb.........", "....bbb.........",
    "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwkkkkkkwk....", "..kwwwwwwwwk....",
    "..kwkkkkkkwk....", "..kwwwwwwwwk....", "..kkkkkkkkkk....", "................",
};
// The two arcs are one shape and its half turn: a pixel at row r, column c has a partner at 15 -
// r, 15 - c. The head in row 4, columns 12 to 14, returns in row 11, columns 1 to 3. An edit to
// one arc needs the matching edit to the other.
const char* const kNetSyncArt[16] = {
    "................", ".....bbbbbb.....", "...bb......bb...", "..b..........b..",
    "..b.........bbb.", ".b...........b..", ".b..............", ".b..............",
    "..............b.", "..............b.", "..b...........b.", ".bbb.........b..",
    "..b..........b..", "...bb......bb...", ".....bbbbbb.....", "................",
};
// The empty row 12 keeps the tip of the arrow, in row 11, off the bar in row 13, so the two still
// read as separate shapes at this size.
const char* const kNetImportArt[16] = {
    "................", ".....GGGGG......", ".....GGGGG......", ".....GGGGG......",
    ".....GGGGG......", ".....GGGGG......", "..GGGGGGGGGGG...", "...GGGGGGGGG....",
    "....GGGGGGG.....", ".....GGGGG......", "......GGG.......", ".......G........",
    "................", ".kkkkkkkkkkkkk..", "................", "................",
};
// kNetImportArt upside down, row r becoming 15 - r, with a blue arrow: the bar moves from row 13
// to row 2 and the tip from row 11 to row 4. The direction and the colour are all that tell the
// two apart.
const char* const kNetExportArt[16] = {
    "................", "................", ".kkkkkkkkkkkkk..", "................",
    ".......b........", "......bbb.......", ".....bbbbb......", "....bbbbbbb.....",
    "...bbbbbbbbb....", "..bbbbbbbbbbb...", ".....bbbbb......", ".....bbbbb......",
    ".....bbbbb......", ".....bbbbb......", ".....bbbbb......", "................",
};
// The same pixels as kHelpArt with 'c' in place of 'b'. Colour alone separates the two, and no
// other picture uses 'c', so moving that palette entry closer to 'b' would make them look alike.
const char* const kNetQueryArt[16] = {
    "................", ".....cccccc.....", "...cccccccccc...", "..ccccwwwwcccc..",
    ".ccccwwccwwcccc.", ".ccccccccwwcccc.", ".cccccccwwccccc.", ".ccccccwwcccccc.",
    ".ccccccwwcccccc.", ".cccccccccccccc.", ".ccccccwwcccccc.", "..cccccwwccccc..",
    "...cccccccccc...", ".....cccccc.....", "................", "................",
};
// The handle moves one column to the right with each row, from column 9 in row 8 to column 13 in
// row 12, with a dark pixel on its right as an edge. The two 'w' pixels are the shine on the
// glass.
const char* const kFindArt[16] = {
    "................", "....kkkkk.......", "...kBBBBBk......", "..kBwBBBBBk.....",
    "..kBwBBBBBk.....", "..kBBBBBBBk.....", "..kBBBBBBBk.....", "...kBBBBBk......",
    "....kkkkkok.....", "..........ook...", "...........ook..", "............ook.",
    ".............ok.", "................", "................", "................",
};
// Only the stroke is drawn. The inside is '.', so whatever lies behind the icon shows through it;
// filling it with 'w' would turn the sign into a white blob.
const char* const kCharacterPickerArt[16] = {
    "................", "................", ".....kkkkk......", "....k.....k.....",
    "...k.......k....", "...k.......k....", "...k.......k....", "...k.......k....",
    "....k.....k.....", ".....k...k......", "..kkkk...kkkk...", "................",
    "................", "................", "................", "................",
};
// The slanted body comes from shifting each row one column to the left of the row above. This is
// the only picture with 'R', the light red of the rubber end.
const char* const kEditModeArt[16] = {
    "................", "...........kk...", "..........kRRk..", ".........kyyRRk.",
    "........kyyyyk..", ".......kyyyyk...", "......kyyyyk....", ".....kyyyyk.....",
    "....kyyyyk......", "...kyyyyk.......", "..kwyyyk........", "..kwwyk.........",
    "..kkkk..........", "..kk............", "................", "................",
};
// Symmetric both ways, so it sits exactly in the middle: row r equals row 15 - r and column c
// equals column 15 - c. Rows 7 and 8 are the crossing and are therefore identical.
const char* const kDeleteItemArt[16] = {
    "................", "................", "..rr........rr..", "..rrr......rrr..",
    "...rrr....rrr...", "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......",
    "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....", "...rrr....rrr...",
    "..rrr......rrr..", "..rr........rr..", "................", "................",
};
// The arrow starts at column 0, without a margin, to get a readable length. Its tip ends at column
// 6 in row 7, and the empty column 7 keeps it from running into the list, which begins at column
// 8.
const char* const kMoveToQueueArt[16] = {
    "................", "........kkkkkkk.", "........kwwwwwk.", "........kkkkkkk.",
    "...b....kwwwwwk.", "...bb...kkkkkkk.", "bbbbbb..kwwwwwk.", "bbbbbbb.kkkkkkk.",
    "bbbbbb..kwwwwwk.", "...bb...kkkkkkk.", "...b....kwwwwwk.", "........kkkkkkk.",
    "................", "................", "................", "................",
};
// This is kCategoryArt with a green arrow written over rows 6 to 10. The folder around it is
// identical, so a change to the folder's shape belongs in both pictures.
const char* const kChangeCategoryArt[16] = {
    "................", "..kkkk..........", ".kYYYYk.........", "kkkkkkkkkkkkkk..",
    "kYYYYYYYYYYYYk..", "kYyyyyyyyyyyyk..", "kYyyyyyyGyyyyk..", "kYyyyyyyGGyyyk..",
    "kYyGGGGGGGGyyk..", "kYyyyyyyGGyyyk..", "kYyyyyyyGyyyyk..", "kYyyyyyyyyyyyk..",
    "kkkkkkkkkkkkkk..", "................", "................", "................",
};
// The plain folder, also the ground of kChangeCategoryArt. Its front is closed, which sets it
// apart from the folder with the slanted, open front in kOpenDatabaseArt.
const char* const kCategoryArt[16] = {
    "................", "..kkkk..........", ".kYYYYk.........", "kkkkkkkkkkkkkk..",
    "kYYYYYYYYYYYYk..", "kYyyyyyyyyyyyk..", "kYyyyyyyyyyyyk..", "kYyyyyyyyyyyyk..",
    "kYyyyyyyyyyyyk..", "kYyyyyyyyyyyyk..", "kYyyyyyyyyyyyk..", "kYyyyyyyyyyyyk..",
    "kkkkkkkkkkkkkk..", "................", "................", "................",
};
// Each head is seven pixels wide: the blue one takes columns 0 to 6 and the red one 9 to 15. That
// uses the full width, so neither arrow can grow or move outwards.
const char* const kSwitchQAArt[16] = {
    "................", "...b............", "..bbb.......r...", ".bbbbb......r...",
    "bbbbbbb.....r...", "...b........r...", "...b........r...", "...b........r...",
    "...b........r...", "...b........r...", "...b.....rrrrrrr", "...b......rrrrr.",
    "...b.......rrr..", "...b........r...", "................", "................",
};
// A single bent wire one pixel thick. The inner loop is two columns wide down to row 8 and only
// column 7 after that, which leaves the wire's end open; the gaps between the strands are
// transparent.
const char* const kStickingArt[16] = {
    "................", "......kkkk......", ".....k....k.....", ".....k.kk.k.....",
    ".....k.kk.k.....", ".....k.kk.k.....", ".....k.kk.k.....", ".....k.kk.k.....",
    ".....k.kk.k.....", ".....k.k..k.....", ".....k.k..k.....", ".....k....k.....",
    "......kkkk......", "................", "................", "................",
};
// The red bar in rows 13 and 14 runs the full width, to columns 0 and 15. Its red is part of the
// constant art, so drawing this picture in another colour takes another array.
const char* const kBackgroundColorArt[16] = {
    "................", "......k.........", ".....kwk........", "....kwwwk.......",
    "...kwwwwwk......", "..kwwwwwwwk.....", ".kwwwwwwwwwkr...", "..kwwwwwwwkrrr..",
    "...kwwwwwk.rrr..", "....kwwwk..rrr..", ".....kwk........", "......k.........",
    "................", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "................",
};
// The empty row 10 separates the letter from the red bar below it. Without that row the bar would
// read as an underline, which is what kUnderlineArt shows.
const char* const kFontColorArt[16] = {
    "................", "......kk........", ".....kkkk.......", ".....k..k.......",
    "....kk..kk......", "....k....k......", "...kkkkkkkk.....", "...k......k.....",
    "..kk......kk....", "..k........k....", "................", "..rrrrrrrrrrr...",
    "..rrrrrrrrrrr...", "................", "................", "................",
};
// The letter is made of pixels and not of text, so it stays the same in either interface language.
// The tail starts inside the ring at row 7, column 7, and is what keeps the letter from reading as
// an O.
const char* const kQuestionsFontArt[16] = {
    "................", "....kkkkkk......", "...kk....kk.....", "..kk......kk....",
    "..kk......kk....", "..kk......kk....", "..kk......kk....", "..kk...k..kk....",
    "...kk...kkk.....", "....kkkkkkk.....", "..........kk....", "................",
    "................", "................", "................", "................",
};
// The counterpart of kQuestionsFontArt, with strokes of the same two-pixel weight so that the two
// look like a pair. The crossbar fills rows 7 and 8.
const char* const kAnswersFontArt[16] = {
    "................", "......kk........", ".....kkkk.......", ".....kkkk.......",
    "....kk..kk......", "....kk..kk......", "...kk....kk.....", "...kkkkkkkk.....",
    "..kkkkkkkkkk....", "..kk......kk....", ".kk........kk...", ".kk........kk...",
    "................", "................", "................", "................",
};
// The frame encloses an opaque scene, so nothing behind the icon shows inside it. 'H' is used by
// this picture alone: the hill is filled with it and edged with the darker 'G'.
const char* const kPicturesArt[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".kBBBBBBBBBBBBk.", ".kBBBBBBBBByyBk.",
    ".kBBBBBBBByyyyk.", ".kBBBBBBBBByyBk.", ".kBBBBGBBBBBBBk.", ".kBBBGHGBBBBBBk.",
    ".kBBGHHHGBBGBBk.", ".kBGHHHHHGGHGBk.", ".kGHHHHHHHHHHGk.", ".kHHHHHHHHHHHHk.",
    ".kHHHHHHHHHHHHk.", ".kkkkkkkkkkkkkk.", "................", "................",
};
// The bars share a base line at row 11 and grow from left to right: 5 rows of green, 8 of red, 10
// of blue. kItemStatsArt repeats the colours in the same order.
const char* const kGeneralStatsArt[16] = {
    "................", "..........bb....", "..........bb....", "......rr..bb....",
    "......rr..bb....", "......rr..bb....", "..GG..rr..bb....", "..GG..rr..bb....",
    "..GG..rr..bb....", "..GG..rr..bb....", "..GG..rr..bb....", ".kkkkkkkkkkkkk..",
    "................", "................", "................", "................",
};
// The bars of kGeneralStatsArt, one pixel wide and 2, 4 and 6 rows high, set on a sheet of paper.
// The sheet is what marks this as the statistics of one item at a glance.
const char* const kItemStatsArt[16] = {
    "................", "..kkkkkkkkkk....", "..kwwwwwwwwk....", "..kwwwwwwbwk....",
    "..kwwwwwwbwk....", "..kwwwrwwbwk....", "..kwwwrwwbwk....", "..kwGwrwwbwk....",
    "..kwGwrwwbwk....", "..kwwwwwwwwk....", "..kwkkkkkkwk....", "..kwwwwwwwwk....",
    "..kkkkkkkkkk....", "................", "................", "................",
};
// The days are blocks of two by two pixels with one white pixel between them, which is the
// smallest grid that still reads as one. Five are dark, and the last one, in rows 9 and 10, is
// picked out in blue.
const char* const kScheduleArt[16] = {
    "................", "...k......k.....", ".rrkrrrrrrkrrr..", ".rrrrrrrrrrrrr..",
    ".kkkkkkkkkkkkk..", ".kwwwwwwwwwwwk..", ".kwkkwkkwkkwwk..", ".kwkkwkkwkkwwk..",
    ".kwwwwwwwwwwwk..", ".kwkkwkkwbbwwk..", ".kwkkwkkwbbwwk..", ".kwwwwwwwwwwwk..",
    ".kkkkkkkkkkkkk..", "................", "................", "................",
};
// Both hands start from row 7, column 7: one goes up to row 3, the other right to column 11. The
// white face is opaque, so the dark hands stay visible on a dark background.
const char* const kHistoryArt[16] = {
    "................", ".....kkkkkk.....", "...kkwwwwwwkk...", "..kwwwwkwwwwwk..",
    "..kwwwwkwwwwwk..", ".kwwwwwkwwwwwwk.", ".kwwwwwkwwwwwwk.", ".kwwwwwkkkkkwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..",
    "...kkwwwwwwkk...", ".....kkkkkk.....", "................", "................",
};
// A capital and a small letter side by side, both standing on row 10. The different sizes set this
// apart from kAnswersFontArt, which shows the capital alone.
const char* const kFontsArt[16] = {
    "................", "................", "....kk..........", "...kkkk.........",
    "...k..k.........", "..kk..kk........", "..kkkkkk..kkk...", "..k....k.....k..",
    ".kk....kk..kkkk.", ".k......k.k...k.", ".k......k..kkkk.", "................",
    "................", "................", "................", "................",
};
// The hole, columns 6 to 9 of rows 6 to 9, is transparent and not white. The wheel is symmetric
// both ways, so a changed tooth needs the same change in its mirror images.
const char* const kSettingsArt[16] = {
    "................", ".......kk.......", "...k..kggk..k...", "..kgkkggggkkgk..",
    "...kggggggggk...", "..kgggkkkkgggk..", ".kkggk....kggkk.", ".kgggk....kgggk.",
    ".kgggk....kgggk.", ".kkggk....kggkk.", "..kgggkkkkgggk..", "...kggggggggk...",
    "..kgkkggggkkgk..", "...k..kggk..k...", ".......kk.......", "................",
};
// Shares its shape, pixel for pixel, with kNetQueryArt and differs only in being blue. An edit to
// the disc or to the mark belongs in both.
const char* const kHelpArt[16] = {
    "................", ".....bbbbbb.....", "...bbbbbbbbbb...", "..bbbbwwwwbbbb..",
    ".bbbbwwbbwwbbbb.", ".bbbbbbbbwwbbbb.", ".bbbbbbbwwbbbbb.", ".bbbbbbwwbbbbbb.",
    ".bbbbbbwwbbbbbb.", ".bbbbbbbbbbbbbb.", ".bbbbbbwwbbbbbb.", "..bbbbbwwbbbbb..",
    "...bbbbbbbbbb...", ".....bbbbbb.....", "................", "................",
};
// The clipboard of kPasteArt with a green arrow where that one has grey lines of text. The board
// and its clip are identical, so they should be changed together.
const char* const kAutoGrabArt[16] = {
    "................", "......kkkk......", ".ooooklllkoooo..", ".oooookkkooooo..",
    ".oowwwwwwwwwoo..", ".oowwwwGwwwwoo..", ".oowwwwGGwwwoo..", ".oowGGGGGGwwoo..",
    ".oowwwwGGwwwoo..", ".oowwwwGwwwwoo..", ".oowwwwwwwwwoo..", ".oowwwwwwwwwoo..",
    ".oowwwwwwwwwoo..", ".ooooooooooooo..", "................", "................",
};
// The glass is the light 'Y' with two white pixels of shine, and the socket below it is grey with
// a single 'l' pixel as a glint. The grey begins at row 9, where the outline stops narrowing.
const char* const kTipsArt[16] = {
    "................", ".....kkkkk......", "....kYYYYYk.....", "...kYYwYYYYk....",
    "...kYwYYYYYk....", "...kYYYYYYYk....", "...kYYYYYYYk....", "....kYYYYYk.....",
    ".....kYYYk......", ".....kgggk......", ".....kllgk......", ".....kgggk......",
    "......kkk.......", "................", "................", "................",
};
// The seal at the lower right tells this sheet from a plain document. It is two pixels wide in row
// 12 and four in row 13, where it reaches the dark border at column 13.
const char* const kLicenseArt[16] = {
    "................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...",
    "..kwkkkkkwkkkk..", "..kwwwwwwwwwwk..", "..kwkkkkkkkkwk..", "..kwwwwwwwwwwk..",
    "..kwkkkkkkkkwk..", "..kwwwwwwwwwwk..", "..kwkkkkkkwwwk..", "..kwwwwwwwwwwk..",
    "..kwwwwwwwrrwk..", "..kwwwwwwrrrrk..", "..kkkkkkkkkkkk..", "................",
};
// The only picture with 'n', the dark blue of the frame. The square frame is what distinguishes it
// from the round kHelpArt, which carries a similar white mark on the same blue.
const char* const kProgramArt[16] = {
    "................", ".nnnnnnnnnnnnnn.", ".nbbbbbbbbbbbbn.", ".nbbbwwwwwbbbbn.",
    ".nbbwwbbbwwbbbn.", ".nbbbbbbbwwbbbn.", ".nbbbbbbwwbbbbn.", ".nbbbbbwwbbbbbn.",
    ".nbbbbbwwbbbbbn.", ".nbbbbbbbbbbbbn.", ".nbbbbbwwbbbbbn.", ".nbbbbbwwbbbbbn.",
    ".nbbbbbbbbbbbbn.", ".nnnnnnnnnnnnnn.", "................", "................",
};
// The arrow fills columns 0 to 7 and the letter begins at column 8 in its lowest row, 10. They do
// not touch because the arrow's tip lies in rows 7 and 8, where the letter starts only at column
// 9.
const char* const kMakeItAnswerArt[16] = {
    "................", "................", "...........kk...", "..........kkkk..",
    "..........k..k..", ".....b...kk..kk.", ".....bb..k....k.", "bbbbbbbb.kkkkkk.",
    "bbbbbbbb.k....k.", ".....bb.kk....kk", ".....b..k......k", "................",
    "................", "................", "................", "................",
};
// The strokes are three pixels thick, against two in the letter of kUnderlineArt. The weight
// itself is the message, so thinning them would lose the meaning.
const char* const kBoldArt[16] = {
    "................", "................", "...kkkkkkk......", "...kkkkkkkk.....",
    "...kkk...kkk....", "...kkk...kkk....", "...kkk...kkk....", "...kkkkkkkk.....",
    "...kkkkkkkkk....", "...kkk....kkk...", "...kkk....kkk...", "...kkk....kkk...",
    "...kkkkkkkkk....", "...kkkkkkkk.....", "................", "................",
};
// The bar is blue and the letter dark so that the line reads as the effect and not as part of the
// letter. Row 12 stays empty between them.
const char* const kUnderlineArt[16] = {
    "................", "................", "...kk.....kk....", "...kk.....kk....",
    "...kk.....kk....", "...kk.....kk....", "...kk.....kk....", "...kk.....kk....",
    "...kk.....kk....", "...kk.....kk....", "....kk...kk.....", ".....kkkkk......",
    "................", "..bbbbbbbbbbb...", "..bbbbbbbbbbb...", "................",
};
// The red line replaces rows 7 and 8 of the letter completely, as a pixel holds just one colour.
// What remains above and below it has to be enough to recognise the letter.
const char* const kStrikeOutArt[16] = {
    "................", "................", ".....kkkkkk.....", "....kk....kk....",
    "...kk......k....", "...kk...........", "....kkk.........", "rrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrr", ".........kkk....", "..........kk....", "...k.......kk...",
    "....kk....kk....", ".....kkkkkk.....", "................", "................",
};
// Both letters span rows 3 to 9, at full height. That equal height is the contrast with
// kLowerCaseArt, where one letter is shorter than the other.
const char* const kUpperCaseArt[16] = {
    "................", "................", "................", "...k....kkkk....",
    "..k.k...k...k...", "..k.k...k...k...", ".k...k..kkkk....", ".kkkkk..k...k...",
    ".k...k..k...k...", ".k...k..kkkk....", "................", "................",
    "................", "................", "................", "................",
};
// The right letter rises to row 3 while the left one starts at row 5, and both end at row 10. The
// columns, 1 to 5 and 8 to 12, are those of kUpperCaseArt, so the two pictures match.
const char* const kLowerCaseArt[16] = {
    "................", "................", "................", "........k.......",
    "........k.......", "..kkk...k.......", ".....k..kkkk....", "..kkkk..k...k...",
    ".k...k..k...k...", ".k...k..k...k...", "..kkkk..kkkk....", "................",
    "................", "................", "................", "................",
};
// The blades cross at column 7 in row 7, and columns c and 14 - c mirror each other. An odd width
// cannot be centred on 16 columns, so the picture sits half a pixel to the left.
const char* const kCutArt[16] = {
    "................", "...k.......k....", "...k.......k....", "....k.....k.....",
    "....k.....k.....", ".....k...k......", "......k.k.......", ".......k........",
    "......k.k.......", "....rrr.rrr.....", "...r..r.r..r....", "...r..r.r..r....",
    "...r..r.r..r....", "....rr...rr.....", "................", "................",
};
// The outlines are those of kDuplicatesArt. White paper with grey lines, instead of light blue
// with dark ones, is what keeps the two apart.
const char* const kCopyArt[16] = {
    "................", ".kkkkkkk........", ".kwwwwwk........", ".kwgggwk........",
    ".kwwwwkkkkkkk...", ".kwgggkwwwwwk...", ".kwwwwkwgggwk...", ".kwgggkwwwwwk...",
    ".kwwwwkwgggwk...", ".kkkkkkwwwwwk...", "......kwgggwk...", "......kwwwwwk...",
    "......kkkkkkk...", "................", "................", "................",
};
// The grey lines stand in every second row, 5 to 11, and the last one is shorter, like the end of
// a paragraph. The board is shared with kAutoGrabArt.
const char* const kPasteArt[16] = {
    "................", "......kkkk......", ".ooooklllkoooo..", ".oooookkkooooo..",
    ".oowwwwwwwwwoo..", ".oowgggggggwoo..", ".oowwwwwwwwwoo..", ".oowgggggggwoo..",
    ".oowwwwwwwwwoo..", ".oowgggggggwoo..", ".oowwwwwwwwwoo..", ".oowgggggwwwoo..",
    ".oowwwwwwwwwoo..", ".ooooooooooooo..", "................", "................",
};
// kRedoArt is the exact mirror image of this one, column c becoming 15 - c: the tip at column 1 of
// row 5 lies at column 14 there. Changing one alone would make the pair uneven.
const char* const kUndoArt[16] = {
    "................", "................", "....b...........", "...bb...........",
    "..bbbbbbbbb.....", ".bbbbbbbbbbb....", "..bbb......bb...", "...bb.......bb..",
    "....b.......bb..", "............bb..", "............bb..", "...........bb...",
    ".........bbb....", "......bbbb......", "................", "................",
};
// Mirrors kUndoArt from left to right, with rows and colour unchanged, so only the direction of
// the arrow tells the two apart.
const char* const kRedoArt[16] = {
    "................", "................", "...........b....", "...........bb...",
    ".....bbbbbbbbb..", "....bbbbbbbbbbb.", "...bb......bbb..", "..bb.......bb...",
    "..bb.......b....", "..bb............", "..bb............", "...bb...........",
    "....bbb.........", "......bbbb......", "................", "................",
};
// The red arrow is the blue one mirrored from left to right and moved six rows down: row 5 ends in
// a tip at column 13, row 11 in one at column 2. Blue and red mark the two directions, as in
// kSwitchQAArt.
const char* const kAndViceVersaArt[16] = {
    "................", "................", "..........b.....", "..........bb....",
    "..bbbbbbbbbbb...", "..bbbbbbbbbbbb..", "..........bb....", "..........b.....",
    ".....r..........", "....rr..........", "...rrrrrrrrrrr..", "..rrrrrrrrrrrr..",
    "....rr..........", ".....r..........", "................", "................",
};
// The frame below the letter is empty and transparent, so the picture stands for no particular
// colour, unlike kFontColorArt with its solid red bar.
const char* const kColorArt[16] = {
    "................", ".....kkkkkk.....", "....kk....kk....", "...kk......kk...",
    "...kk......kk...", "...kkkkkkkkkk...", "...kk......kk...", "...kk......kk...",
    "...kk......kk...", "................", "..kkkkkkkkkkkk..", "..k..........k..",
    "..k..........k..", "..k..........k..", "..kkkkkkkkkkkk..", "................",
};
// The picture is symmetric about row 6, not about the middle of the canvas, and the outer wave
// reaches column 15. The waves are blue to stand off from the grey body.
const char* const kSoundArt[16] = {
    "................", "........k.......", ".......kk.....b.", "......kgk..b...b",
    "..kkkkggk...b..b", "..kgggggk.b..b.b", "..kgggggk.b..b.b", "..kgggggk.b..b.b",
    "..kkkkggk...b..b", "......kgk..b...b", ".......kk.....b.", "........k.......",
    "................", "................", "................", "................",
};
// The two halves are a half turn of each other: row r, column c pairs with 15 - r, 15 - c, as row
// 2, columns 10 to 12, does with row 13, columns 3 to 5. The spaces inside the outline are
// transparent.
const char* const kLinkArt[16] = {
    "................", "................", "..........bbb...", ".........b...b..",
    "........b.....b.", ".......b..b..b..", "......b..b..b...", ".....b..b..b....",
    "....b..b..b.....", "...b..b..b......", "..b..b..b.......", ".b.....b........",
    "..b...b.........", "...bbb..........", "................", "................",
};

// The transparent pixels carry a colour no picture uses: the toolkit builds
// an icon's shape, and the etched look of a disabled entry, from it.
const FXColor kTransparent = FXRGB(255, 0, 255);

// The one place that ties the pictures to their palette, transparent colour and image options, so
// that all icons are built alike. The 16 in the parameter is only a note to the reader: in C++ it
// decays to a pointer, and an array with another number of rows would compile too.
FXIcon* art(FXApp* app, const char* const rows[16]) {
  // IMAGE_OWNED makes the icon responsible for its pixel buffer, and IMAGE_KEEP holds on to that
  // buffer after the icon has been created on the display. IMAGE_ALPHACOLOR makes the toolkit use
  // the given kTransparent instead of guessing a transparent colour from the pixels.
  return make_art_icon(app, rows, kPalette, sizeof kPalette / sizeof kPalette[0], kTransparent,
                       IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR);
}

}  // namespace

// Builds a separate icon for each member, which the object then owns. All members and all pictures
// have the same types, so the compiler will not notice two swapped arrays; the names have to be
// matched by eye. A new icon needs its art above, a member, an initialiser here and an entry in
// the destructor's list.
main_window_icons::main_window_icons(FXApp* app)
    : openDatabase(art(app, kOpenDatabaseArt)),
      knowledgeManager(art(app, kKnowledgeManagerArt)),
      duplicates(art(app, kDuplicatesArt)),
      difficult(art(app, kDifficultArt)),
      sharedKnowledge(art(app, kGlobeArt)),
      readyMade(art(app, kReadyMadeArt)),
      importExport(art(app, kImportExportArt)),
      network(art(app, kNetworkArt)),
      importFile(art(app, kImportFileArt)),
      merge(art(app, kMergeArt)),
      exportFile(art(app, kExportFileArt)),
      netSync(art(app, kNetSyncArt)),
      netImport(art(app, kNetImportArt)),
      netExport(art(app, kNetExportArt)),
      netQuery(art(app, kNetQueryArt)),
      find(art(app, kFindArt)),
      characterPicker(art(app, kCharacterPickerArt)),
      editMode(art(app, kEditModeArt)),
      deleteItem(art(app, kDeleteItemArt)),
      moveToQueue(art(app, kMoveToQueueArt)),
      changeCategory(art(app, kChangeCategoryArt)),
      switchQA(art(app, kSwitchQAArt)),
      sticking(art(app, kStickingArt)),
      category(art(app, kCategoryArt)),
      backgroundColor(art(app, kBackgroundColorArt)),
      fontColor(art(app, kFontColorArt)),
      questionsFont(art(app, kQuestionsFontArt)),
      answersFont(art(app, kAnswersFontArt)),
      pictures(art(app, kPicturesArt)),
      generalStats(art(app, kGeneralStatsArt)),
      itemStats(art(app, kItemStatsArt)),
      schedule(art(app, kScheduleArt)),
      history(art(app, kHistoryArt)),
      fonts(art(app, kFontsArt)),
      settings(art(app, kSettingsArt)),
      help(art(app, kHelpArt)),
      autoGrab(art(app, kAutoGrabArt)),
      tips(art(app, kTipsArt)),
      license(art(app, kLicenseArt)),
      program(art(app, kProgramArt)),
      makeItAnswer(art(app, kMakeItAnswerArt)),
      bold(art(app, kBoldArt)),
      underline(art(app, kUnderlineArt)),
      strikeOut(art(app, kStrikeOutArt)),
      upperCase(art(app, kUpperCaseArt)),
      lowerCase(art(app, kLowerCaseArt)),
      cut(art(app, kCutArt)),
      copy(art(app, kCopyArt)),
      paste(art(app, kPasteArt)),
      undo(art(app, kUndoArt)),
      redo(art(app, kRedoArt)),
      andViceVersa(art(app, kAndViceVersaArt)),
      color(art(app, kColorArt)),
      sound(art(app, kSoundArt)),
      link(art(app, kLinkArt)) {}

// Deletes the icons built by the constructor. Toolkit buttons and menu entries only keep a pointer
// to their icon and do not own it, so this object has to outlive the widgets that may still draw
// with it.
main_window_icons::~main_window_icons() {
  // Kept by hand and in step with the constructor: a member left out would never be freed, and one
  // listed twice would be deleted twice. The order does not matter, as no icon refers to another.
  FXIcon* all[] = {openDatabase, knowledgeManager, duplicates, difficult, sharedKnowledge, readyMade,
                   importExport, network, importFile, merge, exportFile, netSync, netImport, netExport,
                   netQuery, find, characterPicker, editMode, deleteItem, moveToQueue, changeCategory,
                   switchQA, sticking, category, backgroundColor, fontColor, questionsFont, answersFont,
                   pictures, generalStats, itemStats, schedule, history, fonts, settings, help, autoGrab,
                   tips, license, program, makeItAnswer, bold, underline, strikeOut, upperCase, lowerCase,
                   cut, copy, paste, undo, redo, andViceVersa, color, sound, link};
  // A null entry would do no harm, since deleting a null pointer has no effect. The members are
  // not reset, which is fine only because the object itself is going away.
  for (FXIcon* icon : all) delete icon;
}
