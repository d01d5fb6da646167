// The Multimedia page of the options dialog: the program that plays sounds,
// whether added images and sounds are copied into the database or linked,
// the directories copies go to (shown relative to the database directory
// where they lie inside it), and the media limits of synchronisation, which
// live only in the settings store's section "Network".
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

// Builds the page and keeps its widgets in step with two sources: application for the handling of
// images and sounds, and the settings store for the two sync limits. Images and sounds go through
// the same table, chooser and update helper, and differ only in the members they pass. The limits
// have no copy in memory: a command writes to the store and the update handlers read it back, so a
// refused choice disappears from the list by itself. The two limits depend on each other, and the
// command handler of each keeps large files from being allowed while shrinking is off.
const char kNetworkSection[] = "Network";
// Both limits are stored as whole numbers of KiB, where a shrink value of 0 means that shrinking
// is off.
const char kSizeLimitKey[] = "media_filesize_limit_kib";
const char kShrinkKey[] = "media_shrink_above_kib";
// Files of 1 MiB and more go up only when the server may shrink them.
constexpr int kShrinkRequiredFrom = 1024;
// With shrinking turned off, the limit falls back to the largest size that
// needs none.
constexpr int kLimitWithoutShrink = 600;

// The position of an entry links its text to a value through size_limit_index and
// size_limit_value, and the shrink entries work the same way with their own pair. Adding or moving
// an entry means changing those functions and the count too; an array with too few texts would end
// in null pointers.
const char* const kSizeLimitEntries[kSizeLimitCount] = {"100KiB", "200KiB", "400KiB", "600KiB", "1MiB", "2MiB"};
const char* const kShrinkEntries[kShrinkLimitCount] = {"off", "1KiB", "50KiB", "100KiB", "300KiB", "600kiB"};

// A missing key gives kDefaultSizeLimit without writing it to the store, so the default applies
// until the user picks a limit.
int stored_size_limit(FXApp* app) { return app->reg().readIntEntry(kNetworkSection, kSizeLimitKey, kDefaultSizeLimit); }
// A missing key reads as 0, so shrinking counts as off until it is chosen.
int stored_shrink(FXApp* app) { return app->reg().readIntEntry(kNetworkSection, kShrinkKey, 0); }

// An empty path counts as relative, so an empty field is shown with the database directory in
// front of it.
bool is_absolute(const FXString& path) { return path.length() > 0 && path[0] == '/'; }

// The test for a regular file is needed because directories usually have execute permission as
// well and would pass access alone. stat follows symbolic links, so a link to a program is
// accepted.
bool is_executable_file(const FXString& path) {
  struct stat st;
  return !path.empty() && stat(path.text(), &st) == 0 && S_ISREG(st.st_mode) && access(path.text(), X_OK) == 0;
}

// Takes a mixed list of labels, lists, fields and buttons, so that a caption is greyed out
// together with the widget it describes.
void set_enabled(std::initializer_list<FXWindow*> widgets, bool on) {
  for (FXWindow* w : widgets) {
    if (on) w->enable();
    else w->disable();
  }
}

}  // namespace

// Shows the part of the path that the field leaves out. With the field at "images/" the label
// holds the database directory; with "/srv/images" it is empty, as the field already gives the
// full path.
void settings::updateMediaPrefix(FXTextField* field, FXLabel* prefixLabel) {
  prefixLabel->setText(is_absolute(field->getText()) ? FXString::null : FXString(ldb.data_dir));
}

// Creates the widgets that the update handlers below use without a null check, so it has to run
// before those handlers can be called. The popup menus used here must already exist.
void settings::buildMultimediaPage(FXComposite* page) {
  myApp* s = application;
  const char* appHelp = lang_text("Path to an application that will handle sound files (e.g. /usr/bin/mplayer)",
                                  "Ścieżka do aplikacji obsługującej pliki dźwiękowe (np. /usr/bin/mplayer)");
  FXHorizontalFrame* appRow = keep(new FXHorizontalFrame(page, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0));
  plainLabel(appRow,
             FXString(lang_text("Sound files handling application:", "Aplikacja obsługująca dźwięki:")) + "\t" +
                 appHelp + "\t@",
             LAYOUT_CENTER_Y);
  soundAppField = new FXTextField(appRow, 42, this, ID_SOUND_APP, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  soundAppField->setText(s->sound_app_path);
  soundAppField->setHelpText(appHelp);
  soundAppField->setTipText(appHelp);
  new FXMenuCommand(soundAppMenu, lang_text("Paste\tCtrl+V", "Wklej\tCtrl+V"), pasteIcon, soundAppField,
                    FXTextField::ID_PASTE_SEL);

  // Describes one of the two groups. The widget entries are references to the dialog's own
  // pointers, so an assignment through them in the loop sets members such as imagesField. The menu
  // and the handling value are plain copies, taken when the table is built.
  struct media_group {
    const char* title;
    const char* when;
    const char* copy;
    const char* link;
    const char* caption;
    FXSelector listId, fieldId;
    FXListBox*& list;
    FXLabel*& captionLabel;
    FXLabel*& prefixLabel;
    FXTextField*& field;
    FXPopup* menu;
    const FXString& path;
    FXint handling;
  };
  // The initializers follow the order of the struct's fields. Many neighbouring fields have the
  // same type, so two swapped entries would still compile and would, for instance, tie the images
  // caption to the wrong label.
  media_group groups[] = {
      {lang_text("Adding Images", "Dodawanie obrazków"),
       lang_text("When adding an image to question or answer:", "Przy dodawaniu obrazka do pytania lub odpowiedzi:"),
       lang_text("Copy image and save it in the database's images directory",
                 "Skopiuj obrazek i zapisz go w katalogu obrazków bazy"),
       lang_text("In Tellumo database save only link to the external image",
                 "W bazie Tellumo zapisz tylko odnośnik do zewnętrznego obrazka"),
       lang_text("Directory for saved images (can be relative to database directory):",
                 "Katalog zapisywanych obrazków (może być względny wobec katalogu bazy):"),
       ID_IMAGES_HANDLING, ID_IMAGES_DIR, imagesHandling, imagesCaption, imagesPrefix, imagesField, imagesMenu,
       s->imgs_from_internet_path, s->images_handling},
      {lang_text("Adding Sounds", "Dodawanie dźwięków"),
       lang_text("When adding a sound to question or answer:", "Przy dodawaniu dźwięku do pytania lub odpowiedzi:"),
       lang_text("Copy sound and save it in the database's sounds directory",
                 "Skopiuj dźwięk i zapisz go w katalogu dźwięków bazy"),
       lang_text("In Tellumo database save only link to the external sound",
                 "W bazie Tellumo zapisz tylko odnośnik do zewnętrznego dźwięku"),
       lang_text("Directory for saved sounds (can be relative to database directory):",
                 "Katalog zapisywanych dźwięków (może być względny wobec katalogu bazy):"),
       ID_SOUNDS_HANDLING, ID_SOUNDS_DIR, soundsHandling, soundsCaption, soundsPrefix, soundsField, soundsMenu,
       s->snds_from_internet_path, s->sounds_handling},
  };
  for (media_group& m : groups) {
    FXComposite* group = newGroup(page, m.title);
    plainLabel(group, m.when);
    // Through the reference this sets imagesHandling in the first round and soundsHandling in the
    // second; the handlers rely on these members later.
    m.list = newList(group, m.listId, 2);
    m.list->appendItem(m.copy);
    m.list->appendItem(m.link);
    // Any value above 0 means a link, and 0 or less means a copy. showMediaHandling splits the
    // values in the same way, so the list and the greyed-out fields agree even for an unexpected
    // number.
    m.list->setCurrentItem(m.handling > 0 ? 1 : 0);
    m.captionLabel = plainLabel(group, m.caption);
    FXHorizontalFrame* row = keep(new FXHorizontalFrame(group, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    // Starts out empty because its text depends on the field, which is created after it so that it
    // stands to its right. updateMediaPrefix fills the label once the field has its path.
    m.prefixLabel = plainLabel(row, FXString::null, LAYOUT_CENTER_Y);
    m.field = new FXTextField(row, 32, this, m.fieldId, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
    m.field->setText(m.path);
    updateMediaPrefix(m.field, m.prefixLabel);
    new FXMenuCommand(m.menu, lang_text("Paste\tCtrl+V", "Wklej\tCtrl+V"), pasteIcon, m.field,
                      FXTextField::ID_PASTE_SEL);
  }

  FXComposite* sync = newGroup(page, lang_text("Network sync", "Synchronizacja sieciowa"));
  // The main window handles this switch. The rows below follow it only through
  // sync_multimedia_during_netsync, which their update handlers check.
  newCheck(sync,
           lang_text("During network operation, sync also multimedia files",
                     "W czasie operacji sieciowych synchronizuj też pliki multimedialne"),
           main_window, qv_window::ID_SYNC_MEDIA);
  FXHorizontalFrame* sizeRow = keep(new FXHorizontalFrame(sync, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0));
  sizeLimitCaption = plainLabel(sizeRow,
                                lang_text("Max. media file's size that will be copied to server:",
                                          "Maks. rozmiar pliku multimedialnego kopiowanego na serwer:"),
                                LAYOUT_CENTER_Y);
  sizeLimit = newList(sizeRow, ID_SIZE_LIMIT, kSizeLimitCount);
  for (const char* entry : kSizeLimitEntries) sizeLimit->appendItem(entry);
  sizeLimit->setCurrentItem(size_limit_index(stored_size_limit(getApp())));
  FXHorizontalFrame* shrinkRow = keep(new FXHorizontalFrame(sync, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0));
  shrinkCaption = plainLabel(shrinkRow,
                             lang_text("Try to shrink files on the server side bigger than:",
                                       "Próbuj zmniejszać na serwerze pliki większe niż:"),
                             LAYOUT_CENTER_Y);
  shrinkLimit = newList(shrinkRow, ID_SHRINK_LIMIT, kShrinkLimitCount);
  // Only the first entry is a word and gets translated; the others are sizes and read the same in
  // both languages.
  for (int i = 0; i < kShrinkLimitCount; ++i)
    shrinkLimit->appendItem(i == 0 ? lang_text(kShrinkEntries[0], "wył.") : kShrinkEntries[i]);
  shrinkLimit->setCurrentItem(shrink_limit_index(stored_shrink(getApp())));
  shrinkInfo = newButton(shrinkRow, " ? ", ID_SHRINK_INFO, LAYOUT_CENTER_Y);
  shrinkInfo->setPadLeft(2);
  shrinkInfo->setPadRight(2);
}

// ---------------------------------------------------------------------------
// Choosers

long settings::onCmdSoundApp(FXObject* sender, FXSelector sel, void* ptr) {
  // The dialog changes only the field's text, and only when it is accepted; cancelling keeps the
  // old path. The program chosen is not checked here.
  return runChooser(sender, soundAppField, sel, ptr, [this] {
    FXFileDialog dialog(this, lang_text("Setting Application That Will Handle Sound Files",
                                        "Wybór aplikacji obsługującej dźwięki"),
                        0, 0, 0, 500, 300);
    const FXString current = soundAppField->getText();
    // The dialog starts at the current program only if that can really be run. With an empty field
    // or an outdated path it opens at its own default place.
    if (is_executable_file(current)) dialog.setFilename(current);
    // Has to come after the dialog is constructed, when its buttons exist, and before execute
    // shows it.
    order_selector_buttons(&dialog);
    if (dialog.execute(PLACEMENT_CURSOR)) soundAppField->setText(dialog.getFilename());
  });
}

// Serves both media directories. Take a database directory of "/srv/db/": the field "images/"
// opens the dialog at "/srv/db/images/". Choosing "/srv/db/pics" leaves "pics" in the field with
// "/srv/db/" in the label, while "/mnt/pics" stays whole and the label is cleared.
void settings::runMediaDirChooser(FXTextField* field, FXLabel* prefixLabel, const FXString& title) {
  const FXString base = ldb.data_dir;
  FXString start = field->getText();
  // The two parts are joined without a separator, so the database directory is expected to end in
  // a slash.
  if (!is_absolute(start)) start = base + start;
  // A directory that does not exist yet, such as one just typed in, makes the dialog open at the
  // database directory.
  FXString chosen = chooseDirectory(title, FXStat::isDirectory(start) ? start : base);
  if (chosen.empty()) return;
  // A directory inside the database's is kept relative to it.
  if (!base.empty() && strncmp(chosen.text(), base.text(), static_cast<size_t>(base.length())) == 0) {
    // Removes exactly the characters that the comparison above matched, and the label then shows
    // them, so label and field still read as one full path. Relative paths stay valid when the
    // database is moved.
    chosen.erase(0, base.length());
    prefixLabel->setText(base);
  } else {
    prefixLabel->setText(FXString::null);
  }
  field->setText(chosen);
}

long settings::onCmdImagesDir(FXObject* sender, FXSelector sel, void* ptr) {
  return runChooser(sender, imagesField, sel, ptr, [this] {
    runMediaDirChooser(imagesField, imagesPrefix,
                       lang_text("Setting Directory for Saved Images", "Wybór katalogu do zapisu obrazków"));
  });
}

long settings::onCmdSoundsDir(FXObject* sender, FXSelector sel, void* ptr) {
  return runChooser(sender, soundsField, sel, ptr, [this] {
    runMediaDirChooser(soundsField, soundsPrefix,
                       lang_text("Setting Directory for Saved Sounds", "Wybór katalogu do zapisu dźwięków"));
  });
}

// ---------------------------------------------------------------------------
// Handling and limits

long settings::onCmdImagesHandling(FXObject*, FXSelector, void*) {
  // Saved before the message opens. The update handler copies this value into the list, so with
  // the old value still in place the list could jump back while the message is on screen.
  application->images_handling = imagesHandling->getCurrentItem();
  if (application->images_handling > 0)
    FXMessageBox::information(
        this, MBOX_OK, lang_text("Note About Web-links", "Uwaga nt. linków sieciowych"), "%s",
        lang_text("Note: links to images in the Internet are always downloaded and saved\nas files in the images "
                  "directory regardless of the settings.",
                  "Uwaga: odnośniki do obrazków w Internecie są pobierane z Internetu\n i zapisywane jako pliki w "
                  "katalogu obrazków niezależnie od ustawień."));
  return 1;
}

// Applies one handling value to its group at every update. When only links are saved, the
// directory has no use for copies and is greyed out with its labels. Refreshing the prefix here
// also makes it follow a path while it is being typed.
void settings::showMediaHandling(FXListBox* list, int handling, FXLabel* caption, FXLabel* prefixLabel,
                                 FXTextField* field) {
  list->setCurrentItem(handling > 0 ? 1 : 0);
  set_enabled({caption, prefixLabel, field}, handling <= 0);
  updateMediaPrefix(field, prefixLabel);
}

long settings::onUpdImagesHandling(FXObject*, FXSelector, void*) {
  showMediaHandling(imagesHandling, application->images_handling, imagesCaption, imagesPrefix, imagesField);
  return 1;
}

// Saves the choice without a message; the note about files from the Internet concerns images only.
long settings::onCmdSoundsHandling(FXObject*, FXSelector, void*) {
  application->sounds_handling = soundsHandling->getCurrentItem();
  return 1;
}

long settings::onUpdSoundsHandling(FXObject*, FXSelector, void*) {
  showMediaHandling(soundsHandling, application->sounds_handling, soundsCaption, soundsPrefix, soundsField);
  return 1;
}

// The "?" button is switched here, although it stands in the row of the shrink limit. While media
// sync is off, the store is not read and the list keeps its last entry, greyed out.
long settings::onUpdSizeLimit(FXObject*, FXSelector, void*) {
  const bool on = application->sync_multimedia_during_netsync;
  set_enabled({sizeLimit, sizeLimitCaption, shrinkInfo}, on);
  if (on) sizeLimit->setCurrentItem(size_limit_index(stored_size_limit(getApp())));
  return 1;
}

// Reads the store again at each update, so the list shows the saved limit and not just the last
// click.
long settings::onUpdShrinkLimit(FXObject*, FXSelector, void*) {
  const bool on = application->sync_multimedia_during_netsync;
  set_enabled({shrinkLimit, shrinkCaption}, on);
  if (on) shrinkLimit->setCurrentItem(shrink_limit_index(stored_shrink(getApp())));
  return 1;
}

// With shrinking off, a limit of 600 is saved, but 1024 brings up the warning and nothing is
// written. The list shows the refused entry until onUpdSizeLimit puts the saved one back. With
// shrinking on, every entry is accepted.
long settings::onCmdSizeLimit(FXObject*, FXSelector, void*) {
  const int limit = size_limit_value(sizeLimit->getCurrentItem());
  if (limit < kShrinkRequiredFrom || stored_shrink(getApp()) != 0) {
    getApp()->reg().writeIntEntry(kNetworkSection, kSizeLimitKey, limit);
    return 1;
  }
  FXMessageBox::warning(this, MBOX_OK, lang_text("Too Big", "Duże pliki"), "%s",
                        lang_text("Files of 1MiB size and bigger can be uploaded only when \"Shrink\" option below "
                                  "is turned on.",
                                  "Pliki o rozmiarze 1MiB i większę mogą być wysyłane tylko jeśli opcja "
                                  "\"zmniejszania\" poniżej jest włączona."));
  return 1;
}

long settings::onCmdShrinkLimit(FXObject*, FXSelector, void*) {
  const int shrink = shrink_limit_value(shrinkLimit->getCurrentItem());
  // The shrink value is saved whatever the size limit is; if the two do not fit together, it is
  // the size limit that gives way.
  getApp()->reg().writeIntEntry(kNetworkSection, kShrinkKey, shrink);
  // Keeps the rule of onCmdSizeLimit from the other side. Turning shrinking off with a saved limit
  // of 2048 lowers it to 600, while 400 is left as it is. The old limit is not remembered, so
  // turning shrinking on again does not bring it back.
  if (shrink == 0 && stored_size_limit(getApp()) >= kLimitWithoutShrink)
    getApp()->reg().writeIntEntry(kNetworkSection, kSizeLimitKey, kLimitWithoutShrink);
  return 1;
}

// Only shows an explanation and changes no setting, so it can be opened at any point while the
// button is enabled.
long settings::onCmdShrinkInfo(FXObject*, FXSelector, void*) {
  FXMessageBox::information(
      this, MBOX_OK, lang_text("Info About Shrink", "Informacja o zmniejszaniu plików"), "%s",
      lang_text("If this options is turned on, server will automatically attempt to reduce size of images and "
                "sounds\nthat are bigger than the limit set here.\nThis optimization can decrease visible image size "
                "and/or decrease image/sound quality,\nbut sensible limits are set and thus decrease in quality "
                "should not be noticable in most cases.",
                "Jeśli ta opcja jest włączona, obrazki i dźwięki których rozmiar jest większy niż tutaj "
                "ustawiony,\nbędą automatycznie poddane próbie zmniejszenia.\nTa operacja może zmniejszyć wielkość "
                "widocznego obrazka oraz obniżyć jakość obrazka lub dźwięku,\njednak w rozsądnych granicach (zwykle "
                "utrata jakości jest niezauważalna)."));
  return 1;
}
