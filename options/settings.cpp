// The options dialog's frame: the message map, the page column and its
// switcher, the building helpers the pages share, the right-click menus of
// the path fields, recolouring with the interface colour, the three checks
// on closing and the commit in the destructor. The pages live in the other
// settings_*.cpp files.
#include "options/settings.h"

#include <string>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/art_icon.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/media.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

// clang-format off
FXDEFMAP(settings) settingsMap[] = {
  FXMAPFUNC(SEL_CLOSE, 0, settings::onClose),
  FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, settings::onClose),
  FXMAPFUNC(SEL_COMMAND, settings::ID_GRADE_FOCUS, settings::onCmdGradeFocus),
  FXMAPFUNC(SEL_UPDATE, settings::ID_GRADE_FOCUS, settings::onUpdGradeFocus),
  FXMAPFUNC(SEL_COMMAND, settings::ID_ALLOW_UPLOADED_CASES, settings::onCmdAllowUploadedCases),
  FXMAPFUNC(SEL_UPDATE, settings::ID_ALLOW_UPLOADED_CASES, settings::onUpdAllowUploadedCases),
  FXMAPFUNC(SEL_COMMAND, settings::ID_DEFAULT_COLORS, settings::onCmdDefaultColors),
  FXMAPFUNC(SEL_COMMAND, settings::ID_DEFAULT_GRADE_WEIGHTS, settings::onCmdDefaultGradeWeights),
  FXMAPFUNC(SEL_COMMAND, settings::ID_GRADE_WEIGHT, settings::onCmdGradeWeight),
  FXMAPFUNC(SEL_COMMAND, settings::ID_GRADE_PADDING, settings::onCmdGradePadding),
  FXMAPFUNC(SEL_COMMAND, settings::ID_VISUAL_CONFIRMATION, settings::onCmdVisualConfirmation),
  FXMAPFUNC(SEL_UPDATE, settings::ID_VISUAL_CONFIRMATION, settings::onUpdVisualConfirmation),
  FXMAPFUNC(SEL_COMMAND, settings::ID_BACKUP_DIR, settings::onCmdBackupDir),
  FXMAPFUNC(SEL_DOUBLECLICKED, settings::ID_BACKUP_DIR, settings::onCmdBackupDir),
  FXMAPFUNC(SEL_LEFTBUTTONRELEASE, settings::ID_BACKUP_DIR, settings::onCmdBackupDir),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, settings::ID_BACKUP_DIR, settings::onFieldMenu),
  FXMAPFUNC(SEL_COMMAND, settings::ID_IMAGES_DIR, settings::onCmdImagesDir),
  FXMAPFUNC(SEL_DOUBLECLICKED, settings::ID_IMAGES_DIR, settings::onCmdImagesDir),
  FXMAPFUNC(SEL_LEFTBUTTONRELEASE, settings::ID_IMAGES_DIR, settings::onCmdImagesDir),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, settings::ID_IMAGES_DIR, settings::onFieldMenu),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SOUNDS_DIR, settings::onCmdSoundsDir),
  FXMAPFUNC(SEL_DOUBLECLICKED, settings::ID_SOUNDS_DIR, settings::onCmdSoundsDir),
  FXMAPFUNC(SEL_LEFTBUTTONRELEASE, settings::ID_SOUNDS_DIR, settings::onCmdSoundsDir),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, settings::ID_SOUNDS_DIR, settings::onFieldMenu),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, settings::ID_CLOZE_FIELD, settings::onFieldMenu),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SOUND_APP, settings::onCmdSoundApp),
  FXMAPFUNC(SEL_DOUBLECLICKED, settings::ID_SOUND_APP, settings::onCmdSoundApp),
  FXMAPFUNC(SEL_LEFTBUTTONRELEASE, settings::ID_SOUND_APP, settings::onCmdSoundApp),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, settings::ID_SOUND_APP, settings::onFieldMenu),
  FXMAPFUNC(SEL_CHANGED, settings::ID_TITLE_EDIT, settings::onCmdTitleEdit),
  FXMAPFUNC(SEL_COMMAND, settings::ID_BUTTONS_ORDER, settings::onCmdButtonsOrder),
  FXMAPFUNC(SEL_COMMAND, settings::ID_QUEUE_DUPLICATES, settings::onCmdQueueDuplicates),
  FXMAPFUNC(SEL_UPDATE, settings::ID_QUEUE_DUPLICATES, settings::onUpdQueueDuplicates),
  FXMAPFUNC(SEL_COMMAND, settings::ID_ITEM_DUPLICATES, settings::onCmdItemDuplicates),
  FXMAPFUNC(SEL_UPDATE, settings::ID_ITEM_DUPLICATES, settings::onUpdItemDuplicates),
  FXMAPFUNCS(SEL_COMMAND, settings::ID_KEY_FIRST, settings::ID_KEY_LAST, settings::onCmdKeyField),
  FXMAPFUNCS(SEL_KEYPRESS, settings::ID_KEY_FIRST, settings::ID_KEY_LAST, settings::onCmdKeyCapture),
  FXMAPFUNCS(SEL_UPDATE, settings::ID_KEY_FIRST, settings::ID_KEY_LAST, settings::onUpdKeyField),
  FXMAPFUNCS(SEL_COMMAND, settings::ID_SAVE_REVIEWS_MAINS, settings::ID_SAVE_ITEMS_BATTERY,
             settings::onCmdSaveFrequency),
  FXMAPFUNCS(SEL_UPDATE, settings::ID_SAVE_REVIEWS_MAINS, settings::ID_SAVE_ITEMS_BATTERY,
             settings::onUpdSaveFrequency),
  FXMAPFUNC(SEL_COMMAND, settings::ID_IMAGES_HANDLING, settings::onCmdImagesHandling),
  FXMAPFUNC(SEL_UPDATE, settings::ID_IMAGES_HANDLING, settings::onUpdImagesHandling),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SOUNDS_HANDLING, settings::onCmdSoundsHandling),
  FXMAPFUNC(SEL_UPDATE, settings::ID_SOUNDS_HANDLING, settings::onUpdSoundsHandling),
  FXMAPFUNC(SEL_COMMAND, settings::ID_INSTRUCTION, settings::onCmdInstruction),
  FXMAPFUNC(SEL_COMMAND, settings::ID_GRADES_HEIGHT, settings::onCmdGradesHeight),
  FXMAPFUNC(SEL_UPDATE, settings::ID_GRADES_HEIGHT, settings::onUpdGradesHeight),
  FXMAPFUNC(SEL_COMMAND, settings::ID_RESTORE_QUOTES, settings::onCmdRestoreQuotes),
  FXMAPFUNC(SEL_UPDATE, settings::ID_RESTORE_QUOTES, settings::onUpdRestoreQuotes),
  FXMAPFUNC(SEL_COMMAND, settings::ID_CUSTOM_QUOTES, settings::onCmdCustomQuotes),
  FXMAPFUNC(SEL_UPDATE, settings::ID_CUSTOM_QUOTES, settings::onUpdCustomQuotes),
  FXMAPFUNC(SEL_UPDATE, settings::ID_QUOTES_TEXT, settings::onUpdQuotesText),
  FXMAPFUNC(SEL_COMMAND, settings::ID_LANGUAGE, settings::onCmdLanguage),
  FXMAPFUNC(SEL_UPDATE, settings::ID_LANGUAGE, settings::onUpdLanguage),
  FXMAPFUNC(SEL_COMMAND, settings::ID_AUTOHIDE_ANSWER, settings::onCmdAutohideAnswer),
  FXMAPFUNC(SEL_UPDATE, settings::ID_AUTOHIDE_ANSWER, settings::onUpdAutohideAnswer),
  FXMAPFUNC(SEL_COMMAND, settings::ID_INTERFACE_COLOR, settings::onCmdInterfaceColor),
  FXMAPFUNC(SEL_COMMAND, settings::ID_BACKGROUND_COLOR, settings::onCmdBackgroundColor),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SIZE_LIMIT, settings::onCmdSizeLimit),
  FXMAPFUNC(SEL_UPDATE, settings::ID_SIZE_LIMIT, settings::onUpdSizeLimit),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SHRINK_LIMIT, settings::onCmdShrinkLimit),
  FXMAPFUNC(SEL_UPDATE, settings::ID_SHRINK_LIMIT, settings::onUpdShrinkLimit),
  FXMAPFUNC(SEL_COMMAND, settings::ID_SHRINK_INFO, settings::onCmdShrinkInfo),
  FXMAPFUNC(SEL_COMMAND, settings::ID_CATEGORY_DISPLAY, settings::onCmdCategoryDisplay),
  FXMAPFUNC(SEL_UPDATE, settings::ID_CATEGORY_DISPLAY, settings::onUpdCategoryDisplay),
  FXMAPFUNC(SEL_COMMAND, settings::ID_CATEGORY_POSITION, settings::onCmdCategoryPosition),
  FXMAPFUNC(SEL_COMMAND, settings::ID_STATUS_BAR_POSITION, settings::onCmdStatusBarPosition),
  FXMAPFUNC(SEL_COMMAND, settings::ID_BACKUP_BUTTON, settings::onCmdBackupDir),
  FXMAPFUNC(SEL_COMMAND, settings::ID_VERBOSITY, settings::onCmdVerbosity),
};
// clang-format on

FXIMPLEMENT(settings, FXDialogBox, settingsMap, ARRAYNUMBER(settingsMap))

FXString with_final_slash(const FXString& path) {
  // A path that already ends in a slash comes back unchanged, so applying this twice adds nothing:
  // "/a" becomes "/a/" and stays so. An empty path becomes "/", so the result is never empty.
  if (!path.empty() && path[path.length() - 1] == '/') return path;
  return path + "/";
}

namespace {

// ---------------------------------------------------------------------------
// Icons, drawn as character art: the page buttons' and the field menus'.

const art_colour kIconPalette[] = {
    {'k', FXRGB(0x20, 0x20, 0x20)}, {'w', FXRGB(0xff, 0xff, 0xff)}, {'g', FXRGB(0x80, 0x80, 0x80)},
    {'b', FXRGB(0x30, 0x60, 0xc8)}, {'r', FXRGB(0xc8, 0x30, 0x30)}, {'y', FXRGB(0xe8, 0xc0, 0x30)},
    {'e', FXRGB(0x30, 0xa0, 0x40)},
};

// Sixteen rows per page, one character per pixel, looked up in kIconPalette. The position in the
// array is the page number, so the order has to match kPageCaptions and the order in which the
// constructor builds the pages.
const char* const kPageArt[settings::PAGE_COUNT][16] = {
    {// Main: a gear
     "................", "......kkkk......", "...kk.kyyk.kk...", "...kykkyykkyk...", "....kyyyyyyk....",
     "..kkyyykkyyykk..", "..kyyykggkyyyk..", "..kyykg..gkyyk..", "..kyykg..gkyyk..", "..kyyykggkyyyk..",
     "..kkyyykkyyykk..", "....kyyyyyyk....", "...kykkyykkyk...", "...kk.kyyk.kk...", "......kkkk......",
     "................"},
    {// Status bar: a window with a bar at the bottom
     "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.",
     ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
     ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", ".kgyygeegrrggggk", ".kkkkkkkkkkkkkk.", "................",
     "................"},
    {// Title: a window with a blue title bar and text on it
     "................", ".kkkkkkkkkkkkkk.", ".kbwbwwbwbbbbbk.", ".kbbbbbbbbbbbbk.", ".kkkkkkkkkkkkkk.",
     ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
     ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................",
     "................"},
    {// Keyboard
     "................", "................", "................", "kkkkkkkkkkkkkkkk", "kwwkwwkwwkwwkwwk",
     "kwwkwwkwwkwwkwwk", "kkkkkkkkkkkkkkkk", "kwwwkwwkwwkwwwwk", "kwwwkwwkwwkwwwwk", "kkkkkkkkkkkkkkkk",
     "kwwkwwwwwwwwkwwk", "kwwkwwwwwwwwkwwk", "kkkkkkkkkkkkkkkk", "................", "................",
     "................"},
    {// Grades: six bars
     "................", "..............ee", "..............ee", "...........eeeee", "...........eeeee",
     "........yyyeeeee", "........yyyeeeee", ".....yyyyyyeeeee", ".....yyyyyyeeeee", "..rrryyyyyyeeeee",
     "..rrryyyyyyeeeee", "rrrrryyyyyyeeeee", "rrrrryyyyyyeeeee", "rrrrryyyyyyeeeee", "kkkkkkkkkkkkkkkk",
     "................"},
    {// Difficult items: a warning triangle
     "................", ".......kk.......", "......kyyk......", "......kyyk......", ".....kyyyyk.....",
     ".....kykkyk.....", "....kyykkyyk....", "....kyykkyyk....", "...kyyykkyyyk...", "...kyyykkyyyk...",
     "..kyyyyyyyyyyk..", "..kyyyykkyyyyk..", ".kyyyyykkyyyyyk.", ".kyyyyyyyyyyyyk.", "kkkkkkkkkkkkkkkk",
     "................"},
    {// Duplicates: two sheets
     "................", ".kkkkkkkk.......", ".kwwwwwwk.......", ".kwkkkkwk.......", ".kwwwwwwkkkkkkk.",
     ".kwkkkkkwwwwwwk.", ".kwwwwwkwkkkkwk.", ".kwkkkkkwwwwwwk.", ".kwwwwwkwkkkkwk.", ".kkkkkkkwwwwwwk.",
     ".......kwkkkkwk.", ".......kwwwwwwk.", ".......kwkkkkwk.", ".......kwwwwwwk.", ".......kkkkkkkk.",
     "................"},
    {// Colors: four colour patches
     "................", ".kkkkkkkkkkkkkk.", ".krrrrrrkyyyyyyk.", ".krrrrrrkyyyyyyk.", ".krrrrrrkyyyyyyk.",
     ".krrrrrrkyyyyyyk.", ".krrrrrrkyyyyyyk.", ".kkkkkkkkkkkkkk.", ".kbbbbbbkeeeeeek.", ".kbbbbbbkeeeeeek.",
     ".kbbbbbbkeeeeeek.", ".kbbbbbbkeeeeeek.", ".kbbbbbbkeeeeeek.", ".kkkkkkkkkkkkkk.", "................",
     "................"},
    {// Multimedia: a note
     "................", "..........kkkk..", "......kkkkkkkk..", "......kkkkgggk..", "......kggg...k..",
     "......k.....k...", "......k.....k...", "......k.....k...", "......k.....k...", "......k..kkkk...",
     "......k.kkkkk...", "..kkkkk.kkkkk...", ".kkkkkk..kkk....", ".kkkkkk.........", "..kkkk..........",
     "................"},
    {// Quotes: a speech bubble
     "................", "..kkkkkkkkkkkk..", ".kwwwwwwwwwwwwk.", ".kwwkkwwwkkwwwk.", ".kwwkkwwwkkwwwk.",
     ".kwwwkwwwwkwwwk.", ".kwwkwwwwkwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", "..kkkkwkkkkkkk..",
     ".....kwk........", "....kwk.........", "...kk...........", "................", "................",
     "................"},
    {// Saving DB: a disk
     "................", ".kkkkkkkkkkkkk..", ".kgkwwwwwwwkgkk.", ".kgkwwwwwwwkggk.", ".kgkwwwwwwwkggk.",
     ".kgkwwwwwwwkggk.", ".kggkkkkkkkgggk.", ".kgggggggggggggk", ".kggkkkkkkkkggk.", ".kggkwwwwwwkggk.",
     ".kggkwkkkkwkggk.", ".kggkwwwwwwkggk.", ".kggkwkkkkwkggk.", ".kggkwwwwwwkggk.", ".kkkkkkkkkkkkkk.",
     "................"},
};

// Becomes pasteIcon in buildFieldMenus, in the same form as the page icons.
const char* const kPasteArt[16] = {
    "................", ".....kkkk.......", "..kkkkwwkkkk....", "..kyykkkkyyk....", "..kyyyyyyyyk....",
    "..kyyykkkkkkkk..", "..kyyykwwwwwwk..", "..kyyykwkkkkwk..", "..kyyykwwwwwwk..", "..kyyykwkkkkwk..",
    "..kyyykwwwwwwk..", "..kyyykwkkkkwk..", "..kkkkkwwwwwwk..", "......kkkkkkkk..", "................",
    "................",
};

// Becomes folderIcon, shared by the three "Set Directory" entries of the field menus.
const char* const kFolderArt[16] = {
    "................", "................", ".kkkkk..........", "kyyyyyk.........", "kyyyyyykkkkkkk..",
    "kyyyyyyyyyyyyk..", "kykkkkkkkkkkkkk.", "kykyyyyyyyyyyyk.", "kkyyyyyyyyyyyk..", "kkyyyyyyyyyyyk..",
    "kyyyyyyyyyyyk...", "kyyyyyyyyyyyk...", "kkkkkkkkkkkkk...", "................", "................",
    "................",
};

// The result belongs to the caller: the dialog stores each icon in a member and deletes it in its
// destructor. The array must hold exactly 16 rows, as the parameter is a plain pointer and its
// bound is not checked.
FXIcon* art_icon(FXApp* app, const char* const art[16]) {
  // Blended over the interface colour, so the icons sit on the buttons as
  // though drawn on them.
  return make_art_icon(app, art, kIconPalette, sizeof kIconPalette / sizeof kIconPalette[0],
                       app->getBaseColor(), IMAGE_OWNED | IMAGE_KEEP | IMAGE_OPAQUE);
}

// Both languages are kept side by side because the table is constant, while the language is chosen
// by lang_text only when the buttons are built.
struct page_caption {
  const char* english;
  const char* polish;
};

// Entry n labels the button that shows icon n and opens page n. A page added or moved here must be
// moved in kPageArt and in the constructor's calls too, or a button would open a page other than
// the one it names.
const page_caption kPageCaptions[settings::PAGE_COUNT] = {
    {"Main", "Główne"},         {"Status bar", "Pasek stanu"}, {"Title", "Tytuł"},
    {"Keyboard", "Klawiatura"}, {"Grades", "Oceny"},          {"Difficult Items", "Trudne elementy"},
    {"Duplicates", "Duplikaty"}, {"Colors", "Kolory"},        {"Multimedia", "Multimedia"},
    {"Quotes", "Cytaty"},       {"Saving DB", "Zapis bazy"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction

settings::settings(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Settings", "Ustawienia"), DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0, 4, 4, 4,
                  4, 4, 4) {
  // The dialog works on its own copy of the multipliers, filled before a page is built.
  get_grade_multipliers(weights);
  // Remembers the limit in force when the dialog opened; commitSoftLimit compares the final value
  // with it to decide whether rescheduling is needed.
  initialSoftLimit = application->soft_limit;
  // The menus come first because the page builders add their paste entries to them.
  buildFieldMenus();
  // Creates the switcher that newPage uses as the parent, so it has to run before the first page.
  buildFrame();
  // Each newPage call appends one child to the switcher, and the page buttons open children by
  // index. The order of these calls is therefore the page numbering: the main page is child 0, the
  // status bar page child 1, and so on to the saving page.
  buildMainPage(newPage());
  buildStatusBarPage(newPage());
  buildTitlePage(newPage());
  buildKeyboardPage(newPage());
  buildGradesPage(newPage());
  buildDifficultItemsPage(newPage());
  buildDuplicatesPage(newPage());
  buildColorsPage(newPage());
  buildMultimediaPage(newPage());
  buildQuotesPage(newPage());
  buildSavingPage(newPage());
  // Runs after the last page builder, when the dialog's widgets exist.
  apply_help_markers(this);
  // Keyboard input starts on the Close button rather than in one of the fields.
  close->setFocus();
}

// Splits the dialog in two: the left part holds the switcher with the Close button below it, the
// right part the column of page buttons. The pages themselves are added later by newPage.
void settings::buildFrame() {
  outer = new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0);
  FXVerticalFrame* left = new FXVerticalFrame(outer, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  // Uniform packing gives the page buttons one common size, that of the largest, whatever the
  // length of their captions in the current language.
  pageColumn = new FXVerticalFrame(outer, FRAME_SUNKEN | LAYOUT_RIGHT | LAYOUT_FILL_Y | PACK_UNIFORM_WIDTH |
                                              PACK_UNIFORM_HEIGHT,
                                   0, 0, 0, 0, 2, 2, 2, 2, 1, 1);
  switcher = new FXSwitcher(left, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4);
  // Sends ID_CANCEL to the dialog, which the message map routes to onClose. The button thus goes
  // through the same checks as the window's own close request.
  close = keep(new tlButton(left, lang_text("&Close", "&Zamknij"), nullptr, this, FXDialogBox::ID_CANCEL,
                            BUTTON_INITIAL | BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_CENTER_X, 0, 0,
                            0, 0, 24, 24, 3, 3));
  // One pass per page keeps icon, caption and switcher index in step, since all three are taken
  // from the same n.
  for (int n = 0; n < PAGE_COUNT; ++n) {
    pageIcons[n] = art_icon(getApp(), kPageArt[n]);
    FXString text = lang_text(kPageCaptions[n].english, kPageCaptions[n].polish);
    // FOX splits a button's text at tabs into label, tooltip and status line help. The main page
    // therefore gets "Main" as its label, "Main settings" as the tip and "Main settings." as the
    // help.
    if (n == PAGE_MAIN) text += lang_text("\tMain settings\tMain settings.", "\tGłówne ustawienia\tGłówne ustawienia.");
    // The target is the switcher, not the dialog: ID_OPEN_FIRST + n makes it show child n
    // directly, so the message map needs no entry for changing pages.
    pageButtons[n] = keep(new tlButton(pageColumn, text, pageIcons[n], switcher, FXSwitcher::ID_OPEN_FIRST + n,
                                       FRAME_RAISED | ICON_ABOVE_TEXT | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                       4, 4, 2, 2));
  }
}

// Creates the two menu icons and five popups. The popups are separate shells outside the dialog's
// widget tree, which is why the destructor deletes them itself.
void settings::buildFieldMenus() {
  pasteIcon = art_icon(getApp(), kPasteArt);
  folderIcon = art_icon(getApp(), kFolderArt);
  backupMenu = new FXPopup(this);
  clozeMenu = new FXPopup(this);
  soundsMenu = new FXPopup(this);
  imagesMenu = new FXPopup(this);
  soundAppMenu = new FXPopup(this);
  // The entries that paste into a field are added once the field exists
  // (see the page builders); the first entries go here.
  new FXMenuCommand(backupMenu, lang_text("Set Directory", "Ustaw katalog"), folderIcon, this, ID_BACKUP_DIR);
  // The entry sends the same message as the field it belongs to. runChooser tells them apart by
  // the sender, so a command from the menu opens the chooser while one from the field does not.
  new FXMenuCommand(imagesMenu, lang_text("Set Directory", "Ustaw katalog"), folderIcon, this, ID_IMAGES_DIR);
  new FXMenuCommand(soundsMenu, lang_text("Set Directory", "Ustaw katalog"), folderIcon, this, ID_SOUNDS_DIR);
  new FXMenuCommand(soundAppMenu, lang_text("Set Application", "Ustaw aplikację"), nullptr, this, ID_SOUND_APP);
  // Separates the first entry from the paste entries that follow. clozeMenu is left out because it
  // has no first entry here, and a separator would stand at its top.
  for (FXPopup* menu : {backupMenu, imagesMenu, soundsMenu, soundAppMenu}) new FXMenuSeparator(menu);
}

// Appends a page to the switcher, so the number of earlier calls is the new page's index. Calling
// it for anything other than a page would shift the pages after it.
FXVerticalFrame* settings::newPage() {
  return keep(new FXVerticalFrame(switcher, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 8, 8, 8, 8, 6, 6));
}

// The column count is fixed and rows are added as needed, so children fill the grid row by row.
// The order in which widgets are created decides their cells, and a skipped cell needs a
// placeholder.
FXMatrix* settings::newGrid(FXComposite* parent, int columns, FXuint opts) {
  return keep(new FXMatrix(parent, columns, MATRIX_BY_COLUMNS | opts, 0, 0, 0, 0, 0, 0, 0, 0, 6, 4));
}

// Fills the width of its cell and aligns the text to the right, so captions of different lengths
// all end next to the field they describe.
FXLabel* settings::rightLabel(FXComposite* parent, const FXString& text) {
  return keep(new FXLabel(parent, text, nullptr, JUSTIFY_RIGHT | LAYOUT_FILL_X | LAYOUT_CENTER_Y));
}

// opts is combined with left alignment only; unlike rightLabel it neither fills the width nor
// centres vertically unless the caller asks for it.
FXLabel* settings::plainLabel(FXComposite* parent, const FXString& text, FXuint opts) {
  return keep(new FXLabel(parent, text, nullptr, JUSTIFY_LEFT | opts));
}

// An explicit target wins; without one, a nonzero id makes the dialog the target. With neither,
// the list notifies nobody and its choice has to be read from it with getCurrentItem.
FXListBox* settings::newList(FXComposite* parent, FXSelector id, int visible, FXObject* target) {
  FXListBox* list = keep(new FXListBox(parent, target ? target : (id ? this : nullptr), id,
                                       FRAME_SUNKEN | FRAME_THICK | LISTBOX_NORMAL | LAYOUT_CENTER_Y));
  // Limits how many rows the opened list shows at once, not how many items it may hold.
  list->setNumVisible(visible);
  return list;
}

// The target is used as given, with no fallback to the dialog as in newList: a null target leaves
// the check button silent even when an id is passed.
FXCheckButton* settings::newCheck(FXComposite* parent, const FXString& text, FXObject* target, FXSelector id) {
  return keep(new FXCheckButton(parent, text, target, id, CHECKBUTTON_NORMAL | LAYOUT_CENTER_Y));
}

// Returns the inner frame, not the group box. Callers add their widgets to the result, and opts
// affects only the outer box.
FXComposite* settings::newGroup(FXComposite* parent, const FXString& title, FXuint opts) {
  FXGroupBox* group = keep(new FXGroupBox(parent, title, GROUPBOX_TITLE_LEFT | FRAME_GROOVE | LAYOUT_FILL_X | opts,
                                          0, 0, 0, 0, 6, 6, 4, 6));
  // The group box packs its children on top of each other; a frame inside
  // stacks them.
  return keep(new FXVerticalFrame(group, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4));
}

// The target is always the dialog, so each id passed here needs a SEL_COMMAND entry in the message
// map to have an effect.
FXButton* settings::newButton(FXComposite* parent, const FXString& text, FXSelector id, FXuint opts) {
  return keep(new tlButton(parent, text, nullptr, this, id, BUTTON_NORMAL | opts, 0, 0, 0, 0, 12, 12, 3, 3));
}

// Uses one text for both the status line and the tooltip; the tooltip loses its final full stop.
// "Main settings." stays as help and gives the tip "Main settings".
void settings::setFieldHelp(FXTextField* field, const FXString& help) {
  field->setHelpText(help);
  FXString tip = help;
  // The length test comes first because an empty help text has no last character to look at. Only
  // a single full stop is removed.
  if (tip.length() > 0 && tip[tip.length() - 1] == '.') tip.trunc(tip.length() - 1);
  field->setTipText(tip);
}

// Names a grade in the style chosen for the grade buttons. The grade indexes the six-entry tables
// directly, so it must lie between 0 and 5.
FXString settings::gradeCaption(int grade, bool withColon) const {
  static const char* const kWords[] = {"Null", "Fail", "Poor", "Pass", "Good", "Ideal"};
  static const char* const kLetters[] = {"F", "E", "D", "C", "B", "A"};
  FXString caption;
  const int mode = application->grades_buttons_mode;
  // Grade 5 is "A" in mode 2 and "Ideal" in mode 0; it is "5" in the remaining modes and also in
  // mode 0 with the Polish interface, as the words exist only in English.
  if (mode == 2) caption = kLetters[grade];
  else if (mode == 0 && ui_language != kLanguagePolish) caption = kWords[grade];
  else caption = FXStringVal(grade);
  if (withColon) caption += ":";
  return caption;
}

// Takes the same numbering as the page buttons. The number passes through clamp_index with
// PAGE_COUNT before it reaches the switcher.
void settings::showPage(int page) { switcher->setCurrent(clamp_index(page, PAGE_COUNT)); }

// The index is the one showPage takes, so a value read here can be handed back later to reopen the
// same page.
FXint settings::currentPage() const { return switcher->getCurrent(); }

// ---------------------------------------------------------------------------
// Choosers and field menus

FXString settings::chooseDirectory(const FXString& title, const FXString& start) {
  FXDirDialog dialog(this, title, 0, 0, 0, 400, 300);
  dialog.setDirectory(start);
  // Has to precede execute, which returns only once the chooser is closed.
  order_selector_buttons(&dialog);
  // Cancelling gives the null string. A real choice cannot be mistaken for it, because
  // with_final_slash returns at least a slash.
  if (!dialog.execute(PLACEMENT_CURSOR)) return FXString::null;
  return with_final_slash(dialog.getDirectory());
}

// Shared filter for fields that double as choosers: it decides from the sender and message type
// whether to call open. Returning 1 marks the message as handled, 0 leaves it to the sender's own
// processing.
long settings::runChooser(FXObject* sender, FXTextField* field, FXSelector sel, void* ptr,
                          const std::function<void()>& open) {
  // The field reports its own edits as commands and every click as a
  // release; only a double click (and the menu entry or button) chooses.
  if (sender == field && FXSELTYPE(sel) == SEL_COMMAND) return 1;
  // Releases arrive for single clicks as well. Returning 0 for those lets the text field finish
  // its normal click handling, such as ending a selection.
  if (FXSELTYPE(sel) == SEL_LEFTBUTTONRELEASE) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (!event || event->click_count != 2) return 0;
  }
  // Reached by a command from a menu entry or button, by a double-click message, and by a release
  // whose click count is 2.
  open();
  return 1;
}

// Matches by widget pointer, not by message id. A field that gets a menu needs a line here as well
// as a SEL_RIGHTBUTTONRELEASE entry in the message map; otherwise the result is null and no menu
// appears.
FXPopup* settings::fieldMenu(FXObject* field) const {
  if (field == backupField) return backupMenu;
  if (field == clozeField) return clozeMenu;
  if (field == soundsField) return soundsMenu;
  if (field == imagesField) return imagesMenu;
  if (field == soundAppField) return soundAppMenu;
  return nullptr;
}

// One handler serves five fields; the sender decides which menu opens.
long settings::onFieldMenu(FXObject* sender, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  FXPopup* menu = fieldMenu(sender);
  // A release after dragging the mouse is not a request for a menu. The message still counts as
  // handled in this case.
  if (!menu || !event || event->moved) return 1;
  // The popup is not part of the dialog's tree, so its window must be created here before it can
  // be shown.
  menu->create();
  // Popups are placed in screen coordinates, hence the root position of the event and not the one
  // relative to the field.
  menu->popup(nullptr, event->root_x, event->root_y);
  menu->grabKeyboard();
  // Runs a nested event loop until the menu is hidden, so the chosen entry's command is dispatched
  // before this handler returns.
  getApp()->runModalWhileShown(menu);
  return 1;
}

// ---------------------------------------------------------------------------
// Colours

void settings::recolour(FXColor color) {
  close->setBackColor(color);
  // Sets only the background of the wells; the colour each one holds as its value is a separate
  // property and stays.
  for (FXColorWell* w : wells) w->setBackColor(color);
  // Widgets differ in which of their colours follows the interface, so they are sorted by class.
  // isMemberOf also accepts derived classes, so a subclass is treated like its base.
  for (FXWindow* w : widgetSet) {
    if (w->isMemberOf(FXMETACLASS(FXListBox))) {
      static_cast<FXListBox*>(w)->setBackColor(color);
    } else if (w->isMemberOf(FXMETACLASS(FXText))) {
      // The text area keeps its own background, since only its scroll bars and the corner between
      // them belong to the frame. The corner is found by looking through the children for its
      // class.
      FXText* text = static_cast<FXText*>(w);
      text->horizontalScrollBar()->setBackColor(color);
      text->verticalScrollBar()->setBackColor(color);
      for (FXWindow* c = text->getFirst(); c; c = c->getNext())
        if (c->isMemberOf(FXMETACLASS(FXScrollCorner))) c->setBackColor(color);
    } else if (w->isMemberOf(FXMETACLASS(FXTextField))) {
      // Only the fixed shortcut fields are in the set: their own background
      // stays the field's.
      static_cast<FXTextField*>(w)->setBaseColor(color);
    } else if (w->isMemberOf(FXMETACLASS(FXSlider))) {
      // A slider needs both colours: the base colour for its raised parts and the background for
      // the window around them.
      static_cast<FXSlider*>(w)->setBaseColor(color);
      w->setBackColor(color);
    } else {
      w->setBackColor(color);
    }
  }
  // Passes the colour on to the main window, packed into the pointer argument. This is the form in
  // which onCmdInterfaceColor receives it from a colour well.
  main_window->handle(this, FXSEL(SEL_COMMAND, qv_window::ID_BASE_COLOR),
                      reinterpret_cast<void*>(static_cast<FXuval>(color)));
}

// The colour travels in the pointer itself, so ptr is converted back to a number and must not be
// dereferenced.
long settings::onCmdInterfaceColor(FXObject*, FXSelector, void* ptr) {
  recolour(static_cast<FXColor>(reinterpret_cast<FXuval>(ptr)));
  return 1;
}

// Forwards the packed colour unopened; the dialog's own widgets do not change with the background
// colour.
long settings::onCmdBackgroundColor(FXObject*, FXSelector, void* ptr) {
  main_window->handle(this, FXSEL(SEL_COMMAND, qv_window::ID_BACK_COLOR), ptr);
  return 1;
}

// ---------------------------------------------------------------------------
// Closing

void settings::refuse(FXTextField* field, const FXString& title, const FXString& text) {
  // The text goes through "%s" so that a percent sign in it is not read as a format. The box is
  // modal, so the focus moves to the field only after the user has dismissed it.
  FXMessageBox::information(this, MBOX_OK, title.text(), "%s", text.text());
  field->setFocus();
}

// Checks the fields in a fixed order and stops at the first one refused, so the user sees one
// message at a time. Nothing is stored here.
bool settings::validate() {
  const FXString backup = backupField->getText();
  // An empty path is accepted, as it means that no backup directory is set.
  if (!backup.empty() && !FXStat::isDirectory(backup)) {
    refuse(backupField, lang_text("Backup Path", "Ścieżka do katalogu z kopiami zapasowymi"),
           lang_text("If you want to use auto-backups, please set up a correct directory for the backups.\nThe "
                     "directory has to exist, and you have to have write access to it.",
                     "Jeśli chcesz używać automatycznych kopii zapasowych,\nwpisz ścieżkę do istniejącego katalogu, "
                     "do którego masz prawa zapisu."));
    return false;
  }
  // Tests the raw text, before soft_limit_of turns it into a number in commitSoftLimit.
  if (!soft_limit_acceptable(softLimitField->getText())) {
    refuse(softLimitField, lang_text("Minimum Limit", "Minimalny limit"),
           lang_text("Minimum soft-limit is 20 elements per day (or 0 for no limit).",
                     "Minimalny limit to 20 elementów na dzień (lub 0 dla braku limitu)."));
    return false;
  }
  // The same test guards commitNewDay, so a time accepted here is also stored there.
  if (!new_day_acceptable(newDayField->getText())) {
    refuse(newDayField, lang_text("New Day Format", "Format godziny"),
           lang_text("New day should be in h:mm format (e.g. 3:30).",
                     "Godzina rozpoczęcia nowego dnia powinnna być w formacie g:mm (np. 3:30)."));
    return false;
  }
  return true;
}

// Handles both the window's close request and ID_CANCEL. A failed check returns 1 without ending
// the modal loop, which keeps the dialog open with the user's input intact.
long settings::onClose(FXObject*, FXSelector, void*) {
  if (!validate()) return 1;
  // Ends the modal loop with result 1. The fields are not committed here but when the dialog
  // object is destroyed.
  getApp()->stopModal(this, 1);
  hide();
  return 1;
}

// ---------------------------------------------------------------------------
// Commit

void settings::commitQuotes() {
  myApp* s = application;
  // With quotes or custom quotes switched off the edited text is ignored, and both the file and
  // the main window's copy stay as they were.
  if (!s->quotes || !s->custom_quotes) return;
  const FXString text = quotesText->getText();
  // A file that cannot be written is left as it is; the idle screen still
  // shows the text until the program ends.
  if (ldb.data_dir[0]) write_quotes_file(quotes_path(ldb.data_dir), text);
  // The string is allocated on first use and afterwards overwritten in place. It hangs on the main
  // window, so it outlives this dialog.
  if (!main_window->quotesText) main_window->quotesText = new FXString;
  *main_window->quotesText = text;
}

void settings::commitStatusBarOrder() {
  int indexes[4];
  for (int k = 0; k < 4; ++k) indexes[k] = briefStats[k]->getCurrentItem();
  // Combines the old order with the four list positions into a new order string; the positions
  // alone do not say which counters they stand for.
  const FXString order = brief_stats_order(application->status_bar_order, indexes);
  // An unchanged order returns here, which avoids rebuilding the counters each time the dialog
  // closes.
  if (order == application->status_bar_order) return;
  // The new order is stored before the counters are created again.
  application->status_bar_order = order;
  main_window->createStatusCounters(false);
}

void settings::commitNewDay() {
  // The dialog closes only with an acceptable time; a dialog destroyed
  // without closing keeps the stored one.
  const FXString text = newDayField->getText();
  if (!new_day_acceptable(text)) return;
  // Splits the text into hour and minute: "3:30" gives 3 and 30. The next call passes both on, so
  // the new day start applies at once.
  new_day_of(text, application->new_day_hour, application->new_day_minute);
  set_day_start(application->new_day_hour, application->new_day_minute);
}

// Stores the limit in every case but asks for rescheduling only when it matters.
void settings::commitSoftLimit() {
  const int limit = soft_limit_of(softLimitField->getText());
  application->soft_limit = limit;
  // Compares with the value from the constructor, because application->soft_limit already holds
  // the new one. Going from 50 to 30 reschedules; 30 to 30 or 30 to 0 does not. The chore runs
  // later from the event loop, after this destructor has finished.
  if (limit > 0 && limit != initialSoftLimit) getApp()->addChore(main_window, qv_window::ID_RESCHEDULE);
}

void settings::commitPaths() {
  myApp* s = application;
  const FXString cloze = clozeField->getText();
  // An empty field falls back to "?", so the stored cloze string is never empty.
  s->clozestring = cloze.empty() ? FXString("?") : cloze;
  s->backup_path = backupField->getText();
  // The two media paths are copied into std::string because path_to_dir_form changes its argument
  // in place. The backup path above is stored as typed.
  std::string images = imagesField->getText().text();
  std::string sounds = soundsField->getText().text();
  path_to_dir_form(images);
  path_to_dir_form(sounds);
  s->imgs_from_internet_path = images.c_str();
  s->snds_from_internet_path = sounds.c_str();
}

// Commits the fields, then frees what the widget tree does not own. The fields can still be read
// here because FOX deletes child widgets in the base class destructors, which run after this body.
settings::~settings() {
  myApp* s = application;
  commitQuotes();
  commitStatusBarOrder();
  s->netmode = netmode_value(netMode->getCurrentItem());
  commitNewDay();
  s->sound_app_path = soundAppField->getText();
  // The entry holds text, so it is converted to a number here, as is the next one.
  s->dif_interval = FXIntVal(difIntervalEntry->getText());
  s->dif_repetitions = FXIntVal(difRepetitionsEntry->getText());
  commitSoftLimit();
  commitPaths();
  // Buttons only refer to their icons and do not delete them. Iterating by reference lets each
  // member be cleared as its icon goes.
  for (FXIcon*& icon : pageIcons) {
    delete icon;
    icon = nullptr;
  }
  // The menus go before the two icons below, since their entries hold pointers to them. Deleting a
  // popup also deletes its entries.
  delete backupMenu;
  delete clozeMenu;
  delete soundsMenu;
  delete imagesMenu;
  delete soundAppMenu;
  delete pasteIcon;
  delete folderIcon;
  // Comes last so that the values stored by the commits above are included in what is saved.
  s->saveSettings();
}
