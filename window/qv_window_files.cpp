// The main window's commands on whole databases and files: open or create
// another database, merge another database into the open one, import
// questions and answers from a text file into the queue, and export them to
// a file. The formats themselves are the engine's (engine/formats.h); the
// dialogs are the open dialog (app/TLOpenDialog.h), the category picker and
// the two file dialogs with a format list (window/file_dialogs.h).
//
// Switching databases keeps everything the user did: the item on screen is
// written back, typed input is offered for the queue, and the open database
// is closed (saved) before anything else happens. When it cannot be saved the
// switch is abandoned; when the chosen directory is refused, the previous
// database is opened again. Nothing of the closed database is kept: the
// window goes idle first, and the last-grade record, the category filters
// and the quotations go with it.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/TLOpenDialog.h"
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/encoding.h"
#include "engine/formats.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/merge.h"
#include "engine/queue_file.h"
#include "engine/store.h"
#include "managers/catListDialog.h"
#include "widgets/myPacker.h"
#include "window/file_dialogs.h"
#include "window/qv_window.h"

namespace {

constexpr FXint kOpenDialogWidth = 400, kOpenDialogHeight = 300;
constexpr size_t kLineBytes = 8192;

FXString with_slash(const FXString& path) {
  if (path.empty() || path[path.length() - 1] == '/') return path;
  return path + "/";
}

bool is_directory(const FXString& path) {
  struct stat st;
  return !path.empty() && stat(path.text(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool text_breaks_lines(const char* text) { return text && strpbrk(text, "\t\n"); }

// Tab-separated text keeps neither; the warning covers every item, queued
// ones included, since the export writes both.
bool any_item_breaks_lines() {
  for (element* e = ldb.elements; e; e = element_next(e))
    if (text_breaks_lines(e->q) || text_breaks_lines(e->a)) return true;
  for (queue_item* item = ldb.queue; item; item = queue_item_next(item))
    if (text_breaks_lines(item->q) || text_breaks_lines(item->a)) return true;
  return false;
}

void no_items_imported(FXWindow* owner, const char* english, const char* polish) {
  FXMessageBox::warning(owner, MBOX_OK, lang_text("No Items Were Imported", "Nie zaimportowano żadnych elementów"),
                        "%s", lang_text(english, polish));
}

int run_importer(int format, const char* path, int category) {
  switch (format) {
    case kImportTagged: return import_tagged(path, category);
    case kImportQA: return tl_import_sm(path, category);
    case kImportTsv: return tl_import(path, category);
    case kImportCsv: return import_csv(path, category);
    default: return 0;
  }
}

// The exporter of a format, or null for an index the list does not have.
int (*exporter_for(int format))(const char*, const category_filter*) {
  switch (format) {
    case kExportTagged: return export_tagged;
    case kExportQA: return export_qa;
    case kExportTsv: return export_tsv;
    case kExportCsv: return export_csv;
    default: return nullptr;
  }
}

FXString export_status(int result, int error) {
  FXString text;
  switch (result) {
    case kExportFileExists:
      return lang_text("Not done, file already exists.", "Nie udało się: plik już istnieje.");
    case kExportEmptyDatabase:
      return lang_text("Nothing to export", "Nie ma nic do wyeksportowania.");
    case kExportCannotCreate:
      text.format(lang_text("Cannot create file. %s", "Nie można stworzyć pliku. %s"), strerror(error));
      return text;
    default:
      text.format(lang_text("Questions and answers (%d) have been exported.",
                            "Pytania i odpowiedzi (%d) zostały wyeksportowane."),
                  result);
      return text;
  }
}

// An export over an existing file: written whole under a new name beside it
// first, so that a failed export (a full disk) keeps the file it was to
// replace. errno holds the reason of a failure.
int export_replacing(int (*exporter)(const char*, const category_filter*), const FXString& path,
                     const category_filter* filter) {
  // A short name of its own, so that a long file name still has a
  // temporary: a rename within one directory is what replaces it whole.
  const std::string target = path.text();
  const size_t slash = target.rfind('/');
  std::string temporary = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                          ".tellumo-export-XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) return kExportCannotCreate;
  ::close(fd);
  // The exporter creates its file itself (with the usual permissions) and
  // never writes over one.
  remove(temporary.c_str());
  const int result = exporter(temporary.c_str(), filter);
  if (result < 0) return result;
  if (rename(temporary.c_str(), path.text()) != 0) {
    const int error = errno;
    remove(temporary.c_str());
    errno = error;
    return kExportCannotCreate;
  }
  return result;
}

// The open dialog of both database commands, preset to the open database.
bool choose_database_dir(FXWindow* owner, FXuchar mode, const FXString& title, FXString& chosen) {
  TLOpenDialog dialog(owner, mode, title, 0, 0, 0, kOpenDialogWidth, kOpenDialogHeight);
  dialog.showHiddenFiles(TRUE);
  dialog.setDirectory(ldb.data_dir);
  if (!dialog.execute(PLACEMENT_CURSOR)) return false;
  chosen = with_slash(dialog.getDirectory());
  return !chosen.empty();
}

}  // namespace

bool native_qa_well_formed(const char* path) {
  FILE* f = fopen(path, "r");
  if (!f) return false;
  char line[kLineBytes];
  int depth = 0;
  bool first = true, inside = true;
  while (inside && fgets(line, sizeof line, f)) {
    if (first) strip_bom(line);
    first = false;
    if (strncmp(line, "<category name=\"", 16) == 0)
      ++depth;
    else if (strncmp(line, "</category>", 11) == 0)
      --depth;
    else if (line[0] && line[1] == 'q' && line[2] == '>' && depth <= 0)
      inside = false;
  }
  fclose(f);
  return inside;
}

// ---------------------------------------------------------------------------
// Open or create another database

long qv_window::onCmdOpenDatabase(FXObject*, FXSelector, void*) {
  closeSatelliteWindows(false);
  FXString chosen;
  if (!choose_database_dir(this, TLOpenDialog::MODE_OPEN,
                           lang_text("Open (or Create) Another Database", "Otwórz (lub utwórz nową) bazę nauki"),
                           chosen))
    return 1;
  // What is on screen goes into the database before it closes.
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  storeScreenEdits();
  goIdleWelcome(nullptr);
  const FXString previous = ldb.data_dir;
  if (ldb.initialised) {
    if (qv_deinit(0) == 2) {
      // Still open, as it was: nothing is lost, nothing is switched.
      warn_cannot_save(this);
      return 1;
    }
  }
  removeDatabaseChores();
  lastGradeRecord_clear(lastGradeRecord);
  // Indexes and texts of the closed database.
  free(reviewFilter);
  reviewFilter = nullptr;
  free(findFilter);
  findFilter = nullptr;
  delete quotesText;
  quotesText = nullptr;
  write_weekday_backup(this);
  switchToDatabase(chosen, previous);
  return 1;
}

void qv_window::switchToDatabase(const FXString& directory, const FXString& previous) {
  const int result = qv_init(directory.text());
  if (result & (kInitNotAccessible | kInitLocked)) {
    if (result & kInitNotAccessible)
      FXMessageBox::error(this, MBOX_OK, lang_text("Invalid Directory", "Nieprawidłowy katalog"), "%s",
                          lang_text("No access to the selected directory.", "Brak dostępu do wybranego katalogu."));
    else
      FXMessageBox::error(
          this, MBOX_OK, lang_text("Database is Locked", "Baza jest zablokowana"), "%s",
          lang_text("This database is locked, I cannot open it.\nIs another Tellumo copy using it?\nIf you are sure "
                    "that it's not (e.g. previous Tellumo copy crashed and left the database locked)\nthen you can "
                    "manually delete \"lockfile\" file from the directory in order to unlock the database.",
                    "Ta baza nauki jest zablokowana, nie mogę jej otworzyć.\nCzy inna kopia programu Tellumo jest "
                    "teraz uruchomiona i ma otwartą tę bazę nauki?\nJeśli nie, możesz ręcznie skasować plik "
                    "\"lockfile\" z katalogu aby odblokować tę bazę nauki."));
    if (qv_init(previous.text()) & (kInitNotAccessible | kInitLocked)) {
      // The previous database was taken meanwhile: the window has no
      // database to work on, and every one of its commands needs one.
      FXMessageBox::error(this, MBOX_OK, lang_text("Error", "Błąd"), "%s",
                          lang_text("Directory is not accessible.", "Katalog jest niedostępny."));
      application->saveSettings();
      ::exit(1);
    }
    goIdleWelcome(nullptr);
    getApp()->addChore(this, ID_ANN_INIT);
    getApp()->addChore(this, ID_STATUS_COUNTERS);
    updateTitle();
    return;
  }
  goIdleWelcome(nullptr);
  if ((result & kInitNewDatabase) == kInitNewDatabase)
    setStatusText(lang_text("New learning database created.", "Nowa baza nauki stworzona."));
  buttonColumn->recalc();
  warn_started_in_future(this, false);
  postDatabaseChores();
  updateTitle();
}

// ---------------------------------------------------------------------------
// Merge another database into the open one

long qv_window::onCmdMergeDatabase(FXObject*, FXSelector, void*) {
  FXString chosen;
  if (!choose_database_dir(this, TLOpenDialog::MODE_SELECT,
                           lang_text("Select a Database; All Data Will Be Imported From It",
                                     "Wybierz bazę z której zostaną zaimportowane dane"),
                           chosen))
    return 1;
  if (same_directory(chosen.text(), ldb.data_dir)) {
    FXMessageBox::error(this, MBOX_OK, lang_text("Error", "Błąd"), "%s",
                        lang_text("Cannot merge database with itself.", "Nie można złączyć bazy samej ze sobą."));
    return 1;
  }
  const int result = merge_db(chosen.text());
  if (result == kMergeDone || result == kMergeBadQuestion || result == kMergeBadAnswer) {
    // The merge may have moved every element's days: the last grade can no
    // longer be taken back. What it merged is in memory and is saved.
    lastGradeRecord_clear(lastGradeRecord);
    setModified(3);
  }
  if (result == kMergeDone) {
    if (inputHasUnsavedText()) askSaveUnsavedInput();
    // The screen goes idle: an item on it keeps what was corrected there.
    storeScreenEdits();
    goIdleWelcome(lang_text("Merge was successful.", "Złączenie baz nauki zakończono pomyślnie."));
    getApp()->addChore(this, ID_STATUS_COUNTERS);
    return 1;
  }
  const char* text =
      result == kMergeCannotRead
          ? lang_text("Couldn't find database in the selected directory (is there elements.xml file?).",
                      "Nie znaleziono bazy nauki w wybranym katalogu (czy jest tam plik elements.xml?)")
      : result == kMergeOldTooNew
          ? lang_text("The database you are trying to merge was saved using a more recent Tellumo version\nSorry, "
                      "but I cannot open it.",
                      "Wybrana baza nauki została zapisana z użyciem nowszej wersji Tellumo.\nTa wersja Tellumo "
                      "jej nie otworzy.")
          : lang_text("There was an error, the database you are trying to merge seems to be corrupted.",
                      "Wystąpił błąd, wybrana baza nauki wygląda na uszkodzoną.");
  FXMessageBox::error(this, MBOX_OK, lang_text("Error", "Błąd"), "%s", text);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  return 1;
}

// ---------------------------------------------------------------------------
// Import into the queue

long qv_window::onCmdImportQA(FXObject*, FXSelector, void*) {
  closeSatelliteWindows(false);
  if (window_mode == kModeNew) {
    storeScreenEdits();
    goIdleWelcome(nullptr);
  }
  // The last file chosen, for the life of the process.
  static FXString lastFile;
  if (lastFile.empty()) lastFile = ldb.data_dir;
  FXString file;
  int format = kImportAutoDetect;
  {
    importDialog dialog(this, lang_text("Import Questions/Answers From File", "Importowanie pytań-odpowiedzi z pliku"));
    dialog.setPatternList(lang_text("All Files (*)\nText and CSV (*.txt,*.csv)\nText files (*.txt)\nCSV (*.csv)",
                                    "Wszystkie pliki (*)\nPliki tekstowe i CSV (*.txt,*.csv)\nPliki tekstowe "
                                    "(*.txt)\nCSV (*.csv)"));
    dialog.setCurrentPattern(1);
    if (is_directory(lastFile))
      dialog.setDirectory(lastFile);
    else
      dialog.setFilename(lastFile);
    if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
    file = dialog.getFilename();
    format = dialog.formatList->getCurrentItem();
  }
  if (file.empty()) return 1;
  lastFile = file;

  utf8_temp_file holder;
  const std::string temporary = data_path("import.tmp");
  const int encoding = convert_to_utf8_file(holder, file.text(), temporary.c_str());
  if (holder.path.empty() && encoding != kEncodingUnknown) {
    no_items_imported(this,
                      "The file could not be converted to UTF-8 in the database directory.\nPlease make sure "
                      "there is enough free disk space.",
                      "Nie udało się przekonwertować pliku do UTF-8 w katalogu bazy nauki.\nUpewnij się, że "
                      "jest wystarczająco dużo wolnego miejsca na dysku.");
    return 1;
  }
  if (holder.path.empty()) {
    FXMessageBox::warning(this, MBOX_OK, lang_text("Bad Encoding", "Złe kodowanie"), "%s",
                          lang_text("The file is not encoded in UTF-8, thus cannot be read by Tellumo, sorry.",
                                    "Ten plik nie jest zapisany w kodowaniu UTF-8, nie może więc być przeczytany "
                                    "przez Tellumo."));
    utf8_temp_file_release(holder);
    return 1;
  }
  const char* path = holder.path.c_str();
  if (format == kImportAutoDetect) format = detect_import_format(path);
  if (format == kFormatUnknown) {
    no_items_imported(this, "Cannot auto-detect file's format.", "Nie można automatycznie wykryć formatu pliku.");
    utf8_temp_file_release(holder);
    return 1;
  }
  int category = 0;
  if (format != kImportTagged || !native_qa_well_formed(path)) {
    catListDialog picker(this, CATLIST_DRAGGABLE | CATLIST_CREATE,
                         lang_text("Select a target category", "Wybierz docelową kategorię"));
    if (!picker.execute(PLACEMENT_CURSOR)) {
      utf8_temp_file_release(holder);
      return 1;
    }
    category = std::max(picker.getSelectedCategory(), 0);
  }
  const int count = run_importer(format, path, category);
  if (count > 0) {
    // Through the deferred save: a large import reaches the disk soon.
    setModified(2);
    FXMessageBox::information(this, MBOX_OK, "Import",
                              lang_text("%lu questions-and-answers have been imported to the queue.",
                                        "Pytań-i-odpowiedzi zaimportowanych do kolejki: %lu"),
                              static_cast<unsigned long>(count));
  } else {
    no_items_imported(this, "Either there were no items, or all items in the file already exist in this database.",
                      "Nie było żadnych elementów lub wszystkie elementy z tego pliku już istnieją w bazie nauki.");
  }
  // Only the idle layout changes with the queue (New appears); a question or
  // an item being typed keeps its buttons.
  if (window_mode == kModeIdle || window_mode == kModeOnlineEdit) arrangeAnswerPhase();
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  utf8_temp_file_release(holder);
  return 1;
}

// ---------------------------------------------------------------------------
// Export

long qv_window::onCmdExportQA(FXObject*, FXSelector, void*) {
  category_filter* filter = nullptr;
  {
    catListDialog picker(this, CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU,
                         lang_text("Select categories", "Wybierz kategorie"));
    if (!picker.execute(PLACEMENT_CURSOR)) return 1;
    filter = picker.getCheckedCategories();
  }
  // The picker's array, freed however the command ends.
  struct owned_filter {
    category_filter* f;
    ~owned_filter() { delete[] f; }
  } owned{filter};

  FXString path;
  int format = kExportTagged;
  {
    exportDialog dialog(this, lang_text("Choose An Unused Filename For Exported Items",
                                        "Wybierz nazwę pliku dla eksportowanych elementów"));
    dialog.setPatternList(lang_text("All Files (*)\nText files (*.txt)", "Wszystkie pliki (*)\nPliki tekstowe (*.txt)"));
    dialog.setCurrentPattern(1);
    dialog.setFilename(with_slash(ldb.data_dir) + "export.txt");
    if (!dialog.execute(PLACEMENT_CURSOR)) return 1;
    path = dialog.getFilename();
    format = dialog.formatList->getCurrentItem();
  }
  if (path.empty()) return 1;
  struct stat st;
  const bool exists = stat(path.text(), &st) == 0;
  if (exists && question_default_no(this, lang_text("File Exists", "Plik już istnieje"),
                                    lang_text("File already exists. Overwrite it?",
                                              "Plik już istnieje. Nadpisać go?")) != MBOX_CLICKED_YES)
    return 1;
  int (*exporter)(const char*, const category_filter*) = exporter_for(format);
  if (!exporter) {
    setStatusText(lang_text("Nothing to export", "Nie ma nic do wyeksportowania."));
    return 1;
  }
  // The old file is replaced only by a whole export: a Cancel at the warning
  // below, or a failed write, keeps it.
  if (format == kExportTsv && any_item_breaks_lines() &&
      FXMessageBox::warning(
          this, MBOX_OK_CANCEL, lang_text("Warning", "Ostrzeżenie"), "%s",
          lang_text("At least one item in your database contains new-line or tab character.\nTab-delimited format "
                    "doesn't support new-line and tab characters.\nYou can continue though, if you do know what are "
                    "you doing.",
                    "Przynajmniej jeden element w Twojej bazie nauki zawiera znak nowej linii lub "
                    "tabulacji.\nFormat pliku rozdzielony znakiem tabulacji nie wspiera elementów z tymi "
                    "znakami.\nMożesz jednak kontyuować jeśli wiesz co robisz.")) != MBOX_CLICKED_OK)
    return 1;
  errno = 0;
  const int result = exists ? export_replacing(exporter, path, filter) : exporter(path.text(), filter);
  const int error = errno;
  setStatusText(export_status(result, error));
  return 1;
}

long qv_window::onUpdExportQA(FXObject* sender, FXSelector, void*) {
  const bool any = element_count() > 0 || queue_count() > 0;
  sender->handle(this, FXSEL(SEL_COMMAND, any ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}
