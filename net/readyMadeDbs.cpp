// The ready-made databases window (see readyMadeDbs.h). The catalogue is
// fetched once, when the window is built; the rows keep the entry's index in
// the catalogue array, and a refill after a filter change lists them in
// catalogue order again.
#include "net/readyMadeDbs.h"

#include <strings.h>

#include <cstring>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/art_icon.h"
#include "app/help_window.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "app/stored_size.h"
#include "engine/media.h"
#include "window/qv_window.h"

// Lets the user browse a catalogue of databases from the server and install one of them. The
// constructor fetches the catalogue into the global array below, fills the list and sorts it by
// name; execute then opens the window, or shows a warning if that fetch failed. Each row leads
// back to its catalogue entry through a stored index, and the command and update handlers work
// from the entry of the current row. The sort direction and column are kept outside the class,
// because the row comparison is a plain function that receives just two rows.
ready_made_entry* ready_made_catalogue = nullptr;
int ready_made_catalogue_count = 0;
bool ready_made_sort_reversed = false;

namespace {

// One registry section holds both the window's geometry and the language filter.
const char kSection[] = "Ready-Made Databases";
constexpr FXint kDefaultWidth = 795;
constexpr FXint kDefaultHeight = 560;
// The mask has one bit for each language button, in button order: neutral 1, English 2, Polish 4,
// other 8. The Polish default is therefore 5 and the other one 11.
constexpr int kLanguagesPolishDefault = 1 | 4;      // neutral and Polish
constexpr int kLanguagesOtherDefault = 1 | 2 | 8;   // neutral, English and other
// Column fitting: room beside a head's text (for the arrow) and a cell's.
constexpr FXint kHeadRoom = 18;
constexpr FXint kCellRoom = 14;
const FXColor kIconClear = 0xffc0c0c0;

// Starting widths in column order. They last until the constructor's fillRows call, which ends in
// fitColumns and sets each width from the texts.
const FXint kInitialWidths[readyMadeDbs::kColumns] = {160, 490, 50, 70, 70, 150, 120};

// The list whose header clicks reach the window as ID_SORT with the column.
class readyMadeList : public FXFoldingList {
  FXDECLARE(readyMadeList)
 protected:
  // FXIMPLEMENT needs a default constructor to create objects of the class at run time.
  readyMadeList() {}

 public:
  readyMadeList(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts) : FXFoldingList(p, tgt, sel, opts) {}
  // The header passes the clicked column's index in ptr, and it goes on unchanged for
  // readyMadeDbs::onCmdSort to decode. The message goes to the list's target, so the window
  // decides the sort order and not the list.
  long onHeaderClicked(FXObject*, FXSelector, void* ptr) {
    if (target) target->handle(this, FXSEL(SEL_COMMAND, readyMadeDbs::ID_SORT), ptr);
    return 1;
  }
};

FXDEFMAP(readyMadeList) readyMadeListMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXFoldingList::ID_HEADER_CHANGE, readyMadeList::onHeaderClicked),
};
FXIMPLEMENT(readyMadeList, FXFoldingList, readyMadeListMap, ARRAYNUMBER(readyMadeListMap))

const char* const kIconArt[16] = {
    "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..", "..kbwwwwwwwwbk..", "..kbbbbbbbbbbk..",
    "..kkkkkkkkkkkk..", "..kyyyyyyyyyyk..", "..kywwwwwwwwyk..", "..kyyyyyyyyyyk..", "..kkkkkkkkkkkk..",
    "..kggggggggggk..", "..kgwwwwwwwwgk..", "..kggggggggggk..", "..kkkkkkkkkkkk..", "................",
    "................"};
const art_colour kIconPalette[] = {
    {'k', FXRGB(40, 40, 40)}, {'b', FXRGB(40, 90, 200)}, {'y', FXRGB(240, 200, 80)},
    {'g', FXRGB(40, 150, 60)}, {'w', FXRGB(255, 255, 255)},
};

// The row's data pointer is really a catalogue index. Index 0 is stored as a null pointer, so null
// data means the first entry and not a missing one. The range check gives null when the array is
// empty or shorter than the index; the row itself must not be null.
const ready_made_entry* entry_of(const FXFoldingItem* row) {
  const FXival index = reinterpret_cast<FXival>(row->getData());
  if (index < 0 || index >= ready_made_catalogue_count) return nullptr;
  return &ready_made_catalogue[index];
}

// A null text counts as empty and so sorts before other texts. The order is by bytes, so case
// matters: "Z" comes before "a".
int compare_texts(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : ""); }
// Compares instead of subtracting, since a difference of two longs could overflow and would not
// fit the int result.
int compare_numbers(long a, long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Read by compare_rows during a sort, so onCmdSort must set it before it calls sortItems.
int sort_column = 0;

// The normal direction: texts ascending, numbers descending.
FXint compare_rows(const FXFoldingItem* x, const FXFoldingItem* y) {
  const ready_made_entry* a = entry_of(x);
  const ready_made_entry* b = entry_of(y);
  // A row without an entry counts as equal to its neighbour instead of being dereferenced.
  if (!a || !b) return 0;
  int r = 0;
  switch (sort_column) {
    case 0: r = compare_texts(a->name, b->name); break;
    case 1: r = compare_texts(a->description, b->description); break;
    // The swapped arguments give the descending order: for x with 200 items and y with 50 the call
    // is compare_numbers(50, 200), which returns -1 and puts x first.
    case 2: r = compare_numbers(b->item_count, a->item_count); break;
    case 3: r = compare_numbers(ready_made_installed_percent(*b), ready_made_installed_percent(*a)); break;
    case 4: r = compare_numbers(b->size_kib, a->size_kib); break;
    case 5: r = compare_numbers(b->file_count, a->file_count); break;
    default: r = compare_texts(a->author, b->author); break;
  }
  // Negating reverses both texts and numbers, and leaves equal rows equal.
  return ready_made_sort_reversed ? -r : r;
}

bool nonempty(const char* text) { return text && *text; }

}  // namespace

bool is_web_address(const char* address) {
  return address && (strncasecmp(address, "http://", 7) == 0 || strncasecmp(address, "https://", 8) == 0);
}

// The two range entries need the four language ids to be consecutive and in the order of the mask
// bits, because the handlers derive the bit from the id's offset. A double click on a row runs the
// same handler as the Download button.
FXDEFMAP(readyMadeDbs) readyMadeDbsMap[] = {
    FXMAPFUNC(SEL_COMMAND, readyMadeDbs::ID_DOWNLOAD, readyMadeDbs::onCmdDownload),
    FXMAPFUNC(SEL_DOUBLECLICKED, readyMadeDbs::ID_LIST, readyMadeDbs::onCmdDownload),
    FXMAPFUNC(SEL_COMMAND, readyMadeDbs::ID_MORE_INFO, readyMadeDbs::onCmdMoreInfo),
    FXMAPFUNC(SEL_COMMAND, readyMadeDbs::ID_BUY_ACCESS, readyMadeDbs::onCmdBuyAccess),
    FXMAPFUNC(SEL_COMMAND, readyMadeDbs::ID_LICENSE, readyMadeDbs::onCmdLicense),
    FXMAPFUNC(SEL_COMMAND, readyMadeDbs::ID_SORT, readyMadeDbs::onCmdSort),
    FXMAPFUNCS(SEL_COMMAND, readyMadeDbs::ID_LANGUAGE_NEUTRAL, readyMadeDbs::ID_LANGUAGE_OTHER,
               readyMadeDbs::onCmdLanguage),
    FXMAPFUNC(SEL_UPDATE, readyMadeDbs::ID_DOWNLOAD, readyMadeDbs::onUpdDownload),
    FXMAPFUNC(SEL_UPDATE, readyMadeDbs::ID_MORE_INFO, readyMadeDbs::onUpdMoreInfo),
    FXMAPFUNC(SEL_UPDATE, readyMadeDbs::ID_BUY_ACCESS, readyMadeDbs::onUpdBuyAccess),
    FXMAPFUNC(SEL_UPDATE, readyMadeDbs::ID_LICENSE, readyMadeDbs::onUpdLicense),
    FXMAPFUNCS(SEL_UPDATE, readyMadeDbs::ID_LANGUAGE_NEUTRAL, readyMadeDbs::ID_LANGUAGE_OTHER,
               readyMadeDbs::onUpdLanguage),
};

FXIMPLEMENT(readyMadeDbs, FXDialogBox, readyMadeDbsMap, ARRAYNUMBER(readyMadeDbsMap))

readyMadeDbs::readyMadeDbs(FXWindow* owner)
    : FXDialogBox(owner, lang_text("Ready-Made Databases", "Gotowe bazy nauki"),
                  DECOR_TITLE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE,
                  application->reg().readIntEntry(kSection, "xpos", 0),
                  application->reg().readIntEntry(kSection, "ypos", 0),
                  application->reg().readIntEntry(kSection, "width", kDefaultWidth),
                  application->reg().readIntEntry(kSection, "height", kDefaultHeight), 0, 0, 0, 0, 0, 0) {
  // The window does not take ownership of its icons, so the pointer is kept for the destructor to
  // delete. One icon serves as both the large and the small one.
  windowIcon = make_art_icon(getApp(), kIconArt, kIconPalette, sizeof kIconPalette / sizeof kIconPalette[0],
                             kIconClear, IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR);
  setIcon(windowIcon);
  setMiniIcon(windowIcon);
  // The array is global, so what it still holds is released before the new fetch. For the same
  // reason just one such window may exist at a time: building a second would free the entries that
  // the first one's rows refer to. Pointer and count are reset together, so that a failed fetch
  // does not leave a count for a freed array.
  ready_made_list_free(ready_made_catalogue, ready_made_catalogue_count);
  ready_made_catalogue = nullptr;
  ready_made_catalogue_count = 0;
  // The default for the interface language applies only while the registry has no stored mask.
  shownLanguages = application->reg().readIntEntry(
      kSection, "lang_shown", ui_language == kLanguagePolish ? kLanguagesPolishDefault : kLanguagesOtherDefault);

  FXHorizontalFrame* top = new FXHorizontalFrame(this, LAYOUT_SIDE_TOP | LAYOUT_CENTER_X, 0, 0, 0, 0, 1, 1, 2, 2,
                                                 1, 1);
  new FXLabel(top, lang_text("Visible databases in languages:", "Widoczne bazy w językach:"), nullptr,
              LABEL_NORMAL | LAYOUT_CENTER_Y);
  FXHorizontalFrame* languages =
      new FXHorizontalFrame(top, LAYOUT_CENTER_Y | PACK_UNIFORM_WIDTH, 0, 0, 0, 0, 0, 0, 0, 0);
  const char* const names[4][2] = {
      {"Neutral", "Neutralne"}, {"English", "Angielski"}, {"Polish", "Polski"}, {"Other", "Inne"}};
  // Toggle buttons: a plain button that shows itself pressed takes no
  // further click in this toolkit.
  for (int i = 0; i < 4; ++i) {
    const char* name = lang_text(names[i][0], names[i][1]);
    // The loop index becomes the id's offset and so the mask bit. The same name is given for both
    // states, so the label stays put and only the pressed look changes; onUpdLanguage sets that
    // state from shownLanguages.
    languageButtons[i] = new FXToggleButton(languages, name, name, nullptr, nullptr, this, ID_LANGUAGE_NEUTRAL + i,
                                            TOGGLEBUTTON_KEEPSTATE | FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 34, 34,
                                            2, 2);
  }

  FXHorizontalFrame* bottom = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH,
                                                    0, 0, 0, 0, 1, 1, 1, 0, 1, 1);
  const FXuint opts = FRAME_RAISED | FRAME_THICK;
  downloadButton = new tlButton(bottom,
                                lang_text("&Download\tDownloads and installs selected database\t@",
                                          "&Pobierz\tPobiera i instaluje wybraną bazę nauki\t@"),
                                nullptr, this, ID_DOWNLOAD, opts, 0, 0, 0, 0, 35, 35, 2, 2);
  licenseButton = new tlButton(bottom,
                               lang_text("License\tLicense of the selected learning database\t@",
                                         "Licencja\tLicencja wybranej bazy nauki\t@"),
                               nullptr, this, ID_LICENSE, opts, 0, 0, 0, 0, 35, 35, 2, 2);
  moreInfoButton = new tlButton(bottom,
                                lang_text("More Info\tMore Info about selected learning database\t@",
                                          "Więcej\tWięcej informacji o wybranej bazie nauki\t@"),
                                nullptr, this, ID_MORE_INFO, opts, 0, 0, 0, 0, 35, 35, 2, 2);
  buyAccessButton = new tlButton(bottom, lang_text("Buy Access", "Kup dostęp"), nullptr, this, ID_BUY_ACCESS, opts,
                                 0, 0, 0, 0, 35, 35, 2, 2);
  // ID_CANCEL is handled by FXDialogBox itself, which ends the modal loop and hides the window;
  // hide below then stores the geometry.
  closeButton = new tlButton(bottom, lang_text("&Close", "&Zamknij"), nullptr, this, FXDialogBox::ID_CANCEL,
                             BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_RIGHT, 0, 0, 0, 0, 38, 38, 2,
                             2);

  // The dialog hands out its space in the order of its children. The top and bottom strips have
  // taken their sides by now, so this frame can fill all that is left.
  FXVerticalFrame* sunken = new FXVerticalFrame(this, FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 1, 1,
                                                1, 1, 1, 1);
  list = new readyMadeList(sunken, this, ID_LIST,
                           FOLDINGLIST_BROWSESELECT | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  const char* const heads[kColumns][2] = {
      {"Name", "Nazwa"},           {"Description", "Opis"}, {"Items", "Elementów"}, {"Installed", "Zainstalowana"},
      {"Size (MB)", "Rozmiar (MB)"}, {"Files", "Plików"},   {"Author", "Autor"}};
  // The 300 is a placeholder that the next loop replaces.
  for (int c = 0; c < kColumns; ++c) list->appendHeader(lang_text(heads[c][0], heads[c][1]), nullptr, 300);
  for (int c = 0; c < kColumns; ++c) list->setHeaderSize(c, kInitialWidths[c]);
  apply_help_markers(this);

  // The list and its headers must exist by now, since filling and sorting work on them. The fetch
  // only records its result here; execute reports a failure later.
  fetchCatalogue();
  fillRows();
  // A null ptr decodes as column 0. No header has an arrow yet, so this gives the normal
  // direction, names ascending, and also clears a reversed flag left by an earlier window.
  onCmdSort(nullptr, 0, nullptr);
}

// The rows' indexes lose their meaning once the catalogue is freed, so no entry pointer may
// outlive the window. The language mask is saved here and not in hide, so it is written even if
// the window was never shown.
readyMadeDbs::~readyMadeDbs() {
  delete windowIcon;
  ready_made_list_free(ready_made_catalogue, ready_made_catalogue_count);
  ready_made_catalogue = nullptr;
  ready_made_catalogue_count = 0;
  application->reg().writeIntEntry(kSection, "lang_shown", shownLanguages);
}

void readyMadeDbs::create() {
  FXDialogBox::create();
  raise_to_default_size(this);
}

// Closing through FXDialogBox's cancel handling calls hide, which makes this the place to save the
// geometry, in the section that the constructor reads.
void readyMadeDbs::hide() {
  store_window_geometry(this, kSection);
  FXDialogBox::hide();
}

// Needs the fetch result from the constructor. On 0 it creates, places and runs the window and
// returns the modal loop's result; otherwise it shows one warning and returns 1 without creating
// the window, so a 1 does not tell that the window was open.
FXuint readyMadeDbs::execute(FXuint placement) {
  if (fetchResult == 0) {
    create();
    show_at_stored_place(this, kSection, placement);
    getApp()->refresh();
    return getApp()->runModalFor(this);
  }
  // Names this window: the message used to speak of the online manager.
  const char* text =
      fetchResult == -1
          ? lang_text("There is a problem with network connection (cannot resolve IP address), Ready-Made "
                      "Databases cannot be opened right now.",
                      "Wystąpił problem z połączeniem sieciowym (nie można ustalić adresu IP), nie można teraz "
                      "otworzyć okna Gotowe bazy nauki.")
          : lang_text("There is a problem with network connection, the feature cannot be started right now.",
                      "Wystąpił problem z połączeniem sieciowym, nie można teraz uruchomić tej funkcji.");
  // This window has not been created on this path, so the message box is given the main window, or
  // failing that this window's owner, as its parent.
  FXMessageBox::warning(main_window ? static_cast<FXWindow*>(main_window) : getOwner(), MBOX_OK,
                        lang_text("Problem With Network Connection", "Problem z połączeniem"), "%s", text);
  return 1;
}

// The catalogue is requested with 2 for the Polish interface and 1 for any other. The call fills
// the global pointer and count, and its return value is kept for execute.
void readyMadeDbs::fetchCatalogue() {
  getApp()->beginWaitCursor();
  fetchResult = net_list_ready_made_dbs(&ready_made_catalogue, ui_language == kLanguagePolish ? 2 : 1,
                                        &ready_made_catalogue_count);
  getApp()->endWaitCursor();
}

// Rebuilds the list from the array without a new network call. Each row stores the index in the
// catalogue, not its position in the list: if entry 1 is filtered out, the rows hold 0 and 2.
// Clearing also drops the current row, so the buttons that depend on it go grey until another is
// chosen.
void readyMadeDbs::fillRows() {
  list->clearItems();
  for (int i = 0; i < ready_made_catalogue_count; ++i) {
    const ready_made_entry& entry = ready_made_catalogue[i];
    if (!ready_made_shown(entry, shownLanguages)) continue;
    list->appendItem(nullptr, ready_made_row_text(entry).c_str(), nullptr, nullptr,
                     reinterpret_cast<void*>(static_cast<FXival>(i)));
  }
  fitColumns();
}

// Makes each column as wide as its widest text, heading included. With a heading of 40 pixels,
// header pads of 4 and 4 and a widest cell of 90, the heading needs 40 + 8 + 18 = 66 and the cell
// 90 + 14 = 104, so the column gets 104. A row's text is tab-separated with one part per column,
// and an empty list leaves the headings' widths.
void readyMadeDbs::fitColumns() {
  FXFont* font = list->getFont();
  FXHeader* header = list->getHeader();
  for (int c = 0; c < kColumns; ++c) {
    FXint width = font->getTextWidth(list->getHeaderText(c)) + header->getPadLeft() + header->getPadRight() +
                  kHeadRoom;
    for (FXFoldingItem* row = list->getFirstItem(); row; row = row->getNext())
      width = FXMAX(width, font->getTextWidth(row->getText().section('\t', c)) + kCellRoom);
    list->setHeaderSize(c, width);
  }
}

// A current row that is not selected counts as no choice. The result points into the catalogue
// array and is valid until that is freed.
const ready_made_entry* readyMadeDbs::selectedEntry() const {
  FXFoldingItem* row = list->getCurrentItem();
  if (!row || !row->isSelected()) return nullptr;
  return entry_of(row);
}

// The header arrow is also the memory of the direction. A first click on Items shows TRUE and
// lists 200 before 50; a second finds TRUE, sets FALSE and lists 50 before 200; a third returns to
// the first order.
long readyMadeDbs::onCmdSort(FXObject*, FXSelector, void* ptr) {
  const int column = static_cast<int>(reinterpret_cast<FXival>(ptr));
  if (column < 0 || column >= kColumns) return 1;
  FXHeader* header = list->getHeader();
  if (header->getArrowDir(column) == TRUE) {
    header->setArrowDir(column, FALSE);
    ready_made_sort_reversed = true;
  } else {
    header->setArrowDir(column, TRUE);
    ready_made_sort_reversed = false;
  }
  // With the arrows of the other columns removed, coming back to one of them starts in its normal
  // direction again.
  for (int c = 0; c < kColumns; ++c)
    if (c != column) header->setArrowDir(c, MAYBE);
  sort_column = column;
  list->setSortFunc(compare_rows);
  list->sortItems();
  return 1;
}

long readyMadeDbs::onCmdLanguage(FXObject*, FXSelector sel, void*) {
  // Flips the one bit of the clicked button: from mask 5, English (offset 1, bit 2) gives 7, and a
  // second click gives 5 again. With all four off the mask is 0.
  shownLanguages ^= 1 << (FXSELID(sel) - ID_LANGUAGE_NEUTRAL);
  fillRows();
  return 1;
}

long readyMadeDbs::onCmdMoreInfo(FXObject*, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  if (!entry || !nonempty(entry->info)) return 1;
  // Only a plain http link is opened; any other text, an https link among
  // them, is shown as it is.
  if (strncmp(entry->info, "http://", 7) == 0) {
    open_external(entry->info);
    return 1;
  }
  FXString title;
  title.format(lang_text("%s - Info", "%s - informacje"), entry->name);
  run_help_window(this, title, entry->info);
  return 1;
}

// The licence is shown as text in the help window, even if it is an address.
long readyMadeDbs::onCmdLicense(FXObject*, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  if (!entry || !nonempty(entry->licence)) return 1;
  FXString title;
  title.format(lang_text("%s - License", "%s - licencja"), entry->name);
  run_help_window(this, title, entry->licence);
  return 1;
}

long readyMadeDbs::onCmdBuyAccess(FXObject*, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  if (!entry || !nonempty(entry->buy_link)) return 1;
  // The link comes from the server: a browser is given web addresses only.
  if (is_web_address(entry->buy_link)) {
    open_external(entry->buy_link);
    return 1;
  }
  // The address is passed as an argument of the format, so a percent sign in it is printed as it
  // stands.
  FXMessageBox::warning(this, MBOX_OK, lang_text("Buy Access", "Kup dostęp"),
                        lang_text("This offer's address is not a web address, so it is not opened:\n%s",
                                  "Adres tej oferty nie jest adresem strony WWW, więc nie zostanie otwarty:\n%s"),
                        entry->buy_link);
  return 1;
}

long readyMadeDbs::onCmdDownload(FXObject*, FXSelector, void*) {
  FXFoldingItem* row = list->getCurrentItem();
  const ready_made_entry* entry = row ? entry_of(row) : nullptr;
  // A database offered for purchase is not downloaded, from a double click
  // either.
  if (!entry || nonempty(entry->buy_link) || !main_window) return 1;
  // A copy, so that the messages after the install do not depend on the catalogue entry.
  const FXString name = entry->name;
  getApp()->beginWaitCursor();
  FXString title;
  title.format(lang_text("Downloading %s", "Pobieranie %s"), name.text());
  // Must come before the install: it makes the wait cancellable and draws the box. While the box
  // is open, pumpEvents runs modally for it and refuses input to this window, so a second download
  // cannot be started from here.
  main_window->openProgress(this, title, lang_text("Receiving data, please wait.", "Odbieranie danych, proszę czekać."));
  const ready_made_install_result result = ready_made_install(name.text());
  getApp()->endWaitCursor();
  // Closed before any message box below appears; this also ends the cancellable state.
  main_window->closeProgress();
  // Both chores are queued whatever the result, and run when the event loop is next idle, which
  // may be while a message box below is still open.
  getApp()->addChore(main_window, main_window_ids::ID_STATUS_COUNTERS);
  getApp()->addChore(main_window, main_window_ids::ID_NEW_BUTTON);
  FXString text;
  if (result.result != 0) {
    text.format(lang_text("Learning Database (%s) not downloaded, there was a problem with network connection.",
                          "Baza nauki (%s) nie została zainstalowana, wystąpił problem z połączeniem."),
                name.text());
    FXMessageBox::error(this, MBOX_OK, lang_text("Problem With Connection", "Problem z połączeniem"), "%s",
                        text.text());
    return 1;
  }
  // Equal counts are reported as nothing added: 40 and 40 stop here, as do 0 and 0, while 3 and 40
  // go on to the success text with a line about the 3.
  if (result.duplicates == result.new_items) {
    text.format(lang_text("Items of the database (%s) were already in your database, duplicates were not added.",
                          "Jednostki bazy nauki (%s) już istniały w Twojej bazie nauki, duplikaty nie zostały "
                          "dodane."),
                name.text());
    FXMessageBox::information(this, MBOX_OK, lang_text("Already installed", "Baza już zainstalowana"), "%s",
                              text.text());
    return 1;
  }
  // Stays empty without duplicates, so the second %s below vanishes; otherwise it brings its own
  // blank line.
  FXString skipped;
  if (result.duplicates > 0)
    skipped.format(lang_text("%d items were not added to your database, because your database already had them.\n\n",
                             "%d jednostek nie zostało dodanych, bo Twoja baza nauki już je miała.\n\n"),
                   result.duplicates);
  text.format(lang_text("Learning Database (%s) successfully downloaded and added the queue.\n%sIn order to start "
                        "adding the queued-items to the learning process, press \"New\" in the main Tellumo "
                        "window.\n\nHint: Press \"New\" with the RIGHT mouse button if you want to narrow down the "
                        "introduction of items to specific category.",
                        "Baza nauki (%s) została pobrana i zainstalowana, jej elementy czekają teraz w tzw. "
                        "\"kolejce\".\n%sPrzyciśnij \"Nowe\" (przycisk dostępny w głównym oknie Tellumo) aby zacząć "
                        "dodawać elementy z kolejki do procesu nauki.\nElementy w kolejce są bierne (czekają), "
                        "elementy w \"procesie nauki\" mają wyznaczoną następną powtórkę.\n\nWskazówka: przyciśnij "
                        "\"Nowe\" PRAWYM przyciskiem myszki aby ograniczyć dodawanie elementów do konkretnej "
                        "kategorii."),
              name.text(), skipped.text());
  // The text now contains the database's name, so it goes through "%s": a percent sign in the name
  // would otherwise be read as a format.
  FXMessageBox::information(this, MBOX_OK, lang_text("Successfully Downloaded", "Baza zainstalowana"), "%s",
                            text.text());
  return 1;
}

// The toolkit sends these update messages by itself, so the buttons follow the selection and no
// other handler has to enable or disable them.
long readyMadeDbs::onUpdDownload(FXObject* sender, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  sender->handle(this, FXSEL(SEL_COMMAND, entry && !nonempty(entry->buy_link) ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long readyMadeDbs::onUpdMoreInfo(FXObject* sender, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  sender->handle(this, FXSEL(SEL_COMMAND, entry && nonempty(entry->info) ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

// The opposite of the Download test: with a row selected, exactly one of the two buttons is
// enabled.
long readyMadeDbs::onUpdBuyAccess(FXObject* sender, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  sender->handle(this, FXSEL(SEL_COMMAND, entry && nonempty(entry->buy_link) ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long readyMadeDbs::onUpdLicense(FXObject* sender, FXSelector, void*) {
  const ready_made_entry* entry = selectedEntry();
  sender->handle(this, FXSEL(SEL_COMMAND, entry && nonempty(entry->licence) ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

// Reads the state back from the mask, which makes shownLanguages the one source for both the
// buttons and the filter.
long readyMadeDbs::onUpdLanguage(FXObject* sender, FXSelector sel, void*) {
  const int bit = 1 << (FXSELID(sel) - ID_LANGUAGE_NEUTRAL);
  sender->handle(this, FXSEL(SEL_COMMAND, (shownLanguages & bit) ? ID_CHECK : ID_UNCHECK), nullptr);
  return 1;
}
