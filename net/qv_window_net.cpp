// The main window's network commands: synchronise with the server (also as
// the start-up chore of an automatic synchronisation), copy the database
// from or to it, and compare the local and the remote database. Each
// transfer shows the progress box while it waits and turns its Sync result
// into the status line, a message box, a dialog that retries in a forced
// direction, and the follow-up chores of a start-up synchronisation.
//
// Design notes
// - A synchronisation that may change local records (directions 0, 1 and 3)
//   frees or rewrites elements, queue items and categories. Before it, the
//   window stores or abandons what is on screen, goes idle and drops the
//   last-grade record, so nothing points into those records; after it, the
//   remembered category indexes are checked against the new category count.
// - Direction 3 replaces the local database with the server's copy: a
//   snapshot of the local database is written first (beside the weekday
//   backups), and without one the copy does not happen.
// - Every message box and dialog is shown after the progress box is closed.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/art_icon.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "net/media_exchange.h"
#include "net/net_api.h"
#include "net/online.h"
#include "net/qv_window_pump.h"
#include "net/sync_messages.h"
#include "widgets/my_dialog.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Registry section of the two media settings. run_transfer and local_media_count read the size
// limit under the same key here, so both must keep using one name.
const char kNetworkSection[] = "Network";
// Fallback when the registry has no media_filesize_limit_kib. run_transfer and local_media_count
// share it, so the count in the summary table and the transfer work with the same limit.
constexpr int kDefaultMediaLimitKib = 400;
// Lies outside the direction values 0 to 4, so "run nothing more" can't be mistaken for
// kAutomatic, which is 0.
constexpr int kNoDirection = -1;
constexpr int kDaySummaryBytes = 160;
// Only measured, never shown: summary_table makes each column at least as wide as this text, so a
// time fits even under a short heading.
const char kWidestTimeSample[] = " 2010-12-01 23:59 UTC ";
constexpr FXint kTableMargin = 4;  // the table's frame around its cells

// The numbers go unchanged to netsync and format_media_sync_summary as plain ints, so they can't
// be renumbered here alone.
enum direction_value { kAutomatic = 0, kImport = 1, kExport = 2, kForcedImport = 3, kForcedExport = 4 };

// Decides both halves of the protection around a download: put_screen_away before it and
// check_category_indexes after it. A new direction that writes local records has to be added here,
// or it gets neither.
bool changes_local_records(int direction) {
  return direction == kAutomatic || direction == kImport || direction == kForcedImport;
}

// The outcome of one netsync call. The counters start at zero because a run without multimedia
// never writes them, yet the media summary is still formatted from them.
struct transfer {
  int result = 0;
  int received = 0, sent = 0, too_big = 0, media_result = 0;
  // Text made by format_media_sync_summary. The success messages append it through a %s, so an
  // empty string leaves them unchanged.
  char media[kMediaSummaryBytes] = {};
};

// Holds both languages so that constant tables can be built once; text() makes the choice each
// time a message is shown.
struct pair_text {
  const char* english;
  const char* polish;
  const char* text() const { return lang_text(english, polish); }
};

// ---- before and after a transfer ---------------------------------------------

// Step 1 of every transfer: the satellite windows close and the chores that
// would touch the database meanwhile are dropped.
void close_windows_and_chores(qv_window* w) {
  w->closeSatelliteWindows(false);
  // A removed chore does not come back by itself. The handlers queue ID_STATUS_COUNTERS again
  // after a synchronisation that copied data and after a successful import.
  w->getApp()->removeChore(w, main_window_ids::ID_ANN_TRAIN);
  w->getApp()->removeChore(w, main_window_ids::ID_STATUS_COUNTERS);
}

// Nothing on screen may point into records the download frees or rewrites.
void put_screen_away(qv_window* w) {
  // Unsaved input and open edits are dealt with first, because storing needs current_element or
  // current_queue_item to still name the record being edited. Only then does the window go idle.
  if (w->inputHasUnsavedText()) {
    w->askSaveUnsavedInput();
  } else if (w->questionEditor->isEditable() && window_mode == kModeEdit) {
    // The element is tried first, and the queue item only when there is no current element, so one
    // set of edits goes to one record.
    if (current_element) w->storeEditsToItem(current_element, true);
    else if (current_queue_item) w->storeEditsToQueueItem(current_queue_item, true);
  }
  // The pointers are tested as well as the mode: an idle window that still holds a current element
  // or queue item must let go of it too.
  if (window_mode != kModeIdle || current_element || current_queue_item) w->goIdleWelcome();
  if (w->lastGradeRecord) lastGradeRecord_clear(w->lastGradeRecord);
}

// A filter of indexes that no longer all exist is dropped (all categories).
void check_filter(category_filter*& filter) {
  // A null filter already means all categories. Otherwise the list runs up to a closing -1, which
  // has to be there for the loop to stop.
  if (!filter) return;
  for (const category_filter* f = filter; *f != -1; ++f)
    if (!category_valid(*f)) {
      // One missing index drops the whole list: with {2, 7, -1} and category 7 gone, the filter
      // becomes null rather than {2, -1}. The list is released with free, so it must come from
      // malloc. The parameter is a reference, so the window's own member becomes null and no freed
      // pointer stays behind.
      free(filter);
      filter = nullptr;
      return;
    }
}

// Has to run before anything uses a remembered index after a download. Single indexes fall back to
// category 0, the two filters are dropped whole, and the list of last chosen categories loses just
// its invalid entries.
void check_category_indexes(qv_window* w) {
  if (!category_valid(w->windowCategory)) w->windowCategory = 0;
  check_filter(w->findFilter);
  check_filter(w->reviewFilter);
  myApp* s = application;
  if (!category_valid(s->lastchosencategory)) s->lastchosencategory = 0;
  // The loop head has no increment because erase already returns the entry after the removed one;
  // stepping again would skip an entry, or run past the end after the last one was erased.
  for (auto it = s->lastchosencategories.begin(); it != s->lastchosencategories.end();)
    it = category_valid(static_cast<int>(*it)) ? std::next(it) : s->lastchosencategories.erase(it);
}

// Writes the snapshot that makes a copy from the server reversible; false
// (after telling the user) when it could not be written.
bool snapshot_before_copy(qv_window* w) {
  std::string archive;
  // Zero means the snapshot was written. Its path goes to the log, which is where the user can
  // later find the copy to go back to.
  if (snapshot_db(application->backup_path.text(), &archive) == 0) {
    log_error("INFO: the database as it was before the copy from the server is kept in %s", archive.c_str());
    return true;
  }
  FXMessageBox::error(w, MBOX_OK, lang_text("No Copy of the Database", "Brak kopii bazy nauki"), "%s",
                      lang_text("A copy of the local database could not be written, so the database from the "
                                "server does not replace it.",
                                "Nie udało się zapisać kopii lokalnej bazy nauki, więc baza z serwera jej nie "
                                "zastąpi."));
  return false;
}

// Steps 3 to 6: the progress box, the synchronisation, the media summary.
transfer run_transfer(qv_window* w, int direction, const char* progress) {
  // Blocks until netsync returns. The callers look at the result only afterwards, when the
  // progress box is closed and the category indexes are checked, so they may open dialogs and use
  // categories at once.
  transfer t;
  myApp* s = application;
  w->openProgress(w, lang_text("Synchronizing Data", "Synchronizacja danych"), progress);
  w->getApp()->beginWaitCursor();
  const int consent = s->allow_use_of_uploaded_ann_data ? 1 : 0;
  if (s->sync_multimedia_during_netsync) {
    // Both limits are read for each run, so a changed setting applies from the next transfer on,
    // including a forced second round.
    const int limit = s->reg().readIntEntry(kNetworkSection, "media_filesize_limit_kib", kDefaultMediaLimitKib);
    const int shrink = s->reg().readIntEntry(kNetworkSection, "media_shrink_above_kib", 0);
    t.result = netsync(direction, consent, &t.received, &t.sent, &t.too_big, limit, shrink, &t.media_result);
  } else {
    // Null pointers and zero limits leave multimedia out of the call; the counters in t then keep
    // their zeros.
    t.result = netsync(direction, consent, nullptr, nullptr, nullptr, 0, 0, nullptr);
  }
  w->getApp()->endWaitCursor();
  w->closeProgress();
  // Done whatever the result was, without asking whether the transfer succeeded, and before the
  // caller touches the window again.
  if (changes_local_records(direction)) check_category_indexes(w);
  // Formatted for failures too, but only the success messages of the handlers print it.
  format_media_sync_summary(t.media, t.media_result, direction, t.received, t.sent, t.too_big);
  return t;
}

// Starts a transfer: steps 1 and 2, and the screen put away before a
// direction that changes local records.
void begin_transfer(qv_window* w, int direction, const char* start_text) {
  // Called once per command, before the loop of passes. A forced round does not repeat it, so the
  // first direction must already be one that puts the screen away if a later round may change
  // local records: kAutomatic and kImport do, and kExport is followed only by kForcedExport.
  close_windows_and_chores(w);
  if (changes_local_records(direction)) put_screen_away(w);
  w->setStatusText(start_text);
}

// The next direction after a dialog, or kNoDirection; a copy from the
// server that cannot be made reversible is not run.
int forced(qv_window* w, int direction) {
  // The callers use this for kForcedImport; kForcedExport is set directly, since it leaves the
  // local records alone and needs no snapshot. When the snapshot fails, the status line is set
  // here and kNoDirection ends the caller's loop.
  if (direction == kForcedImport && !snapshot_before_copy(w)) {
    w->setStatusText(lang_text("Importing cancelled.", "Import anulowany."));
    return kNoDirection;
  }
  return direction;
}

void status(qv_window* w, const char* english, const char* polish) { w->setStatusText(lang_text(english, polish)); }

// Both translations must take the same %s arguments in the same order. A format with a single %s
// may leave out b: the empty default is passed along and ignored.
void status_format(qv_window* w, const char* english, const char* polish, const char* a, const char* b = "") {
  FXString text;
  text.format(lang_text(english, polish), a, b);
  w->setStatusText(text);
}

// The text goes through "%s", so a percent sign in a message is printed and not read as a
// conversion. error_box does the same.
void warning(qv_window* w, pair_text title, pair_text text) {
  FXMessageBox::warning(w, MBOX_OK, title.text(), "%s", text.text());
}

void error_box(qv_window* w, pair_text title, pair_text text) {
  FXMessageBox::error(w, MBOX_OK, title.text(), "%s", text.text());
}

// These shared titles and texts have to stand above the result tables, which copy them by value.
const pair_text kAuthorizationTitle = {"Authorization Problem", "Błąd autoryzacji"};
const pair_text kAuthorizationText = {"User not authorized on the server.", "Błąd autoryzacji."};
const pair_text kConnectionTitle = {"Connection Problem", "Problem z połączeniem"};
const pair_text kTerminatedTitle = {"Connection Terminated", "Połączenie przerwane"};
const pair_text kDnsTitle = {"DNS Error", "Błąd DNS"};
const pair_text kNoServerDatabaseTitle = {"No Database on Server", "Brak bazy na serwerze"};

// Called by answer_result only for rows marked as failures, which are name lookups and connections
// that failed in a synchronisation or an import.
void note_network_failure() { network_failure_time = current_time(); }

// ---- dialogs ----------------------------------------------------------------

const char* const kWarningArt[16] = {
    ".......kk.......", "......kyyk......", "......kyyk......", ".....kyyyyk.....", ".....kykkyk.....",
    "....kyykkyyk....", "....kyykkyyk....", "...kyyykkyyyk...", "...kyyykkyyyk...", "..kyyyykkyyyyk..",
    "..kyyyyyyyyyyk..", ".kyyyyykkyyyyyk.", ".kyyyyykkyyyyyk.", "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk",
    "................"};
// The dot of the drawing has no colour here; the magenta given to make_art_icon together with
// IMAGE_ALPHACOLOR serves as the transparent colour.
const art_colour kWarningPalette[] = {{'k', FXRGB(60, 40, 0)}, {'y', FXRGB(250, 210, 40)}};

// A row of the warning icon and a text at the top of a dialog; the icon
// belongs to the dialog's caller, who deletes it after the dialog.
FXIcon* warning_row(FXComposite* dialog, const FXString& text) {
  FXIcon* icon = make_art_icon(dialog->getApp(), kWarningArt, kWarningPalette, 2, FXRGB(255, 0, 255),
                               IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHACOLOR);
  // The long argument list sets the four paddings to 0 and the horizontal spacing to 10, which is
  // the gap between icon and text.
  FXHorizontalFrame* row = new FXHorizontalFrame(dialog, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0);
  // The labels belong to the row and go with the dialog, but a FOX label does not own its icon.
  // That is why the icon is returned.
  new FXLabel(row, FXString::null, icon, LABEL_NORMAL | LAYOUT_TOP);
  new FXLabel(row, text, nullptr, LABEL_NORMAL | JUSTIFY_LEFT | LAYOUT_CENTER_Y);
  return icon;
}

// The separator and the button row; the first button cancels and is the
// default with the focus.
void button_row(FXDialogBox* dialog, std::initializer_list<std::pair<const char*, FXSelector>> buttons) {
  new FXHorizontalSeparator(dialog, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  tlRow* row = new tlRow(dialog, LAYOUT_FILL_X | PACK_UNIFORM_WIDTH | buttons_row_options(dialog->getApp()));
  bool first = true;
  // Callers must list the button that changes nothing first, because Return triggers it as soon as
  // the dialog opens.
  for (const auto& b : buttons) {
    FXuint opts = BUTTON_NORMAL | LAYOUT_CENTER_X;
    if (first) opts |= BUTTON_DEFAULT | BUTTON_INITIAL;
    // The selector goes to the dialog and decides what execute returns: ID_CANCEL gives 0,
    // ID_ACCEPT gives 1 and my_dialog::ID_THIRD gives my_dialog::kThirdAnswer. ID_THIRD therefore
    // needs a my_dialog as the target.
    new tlButton(row, b.first, nullptr, dialog, b.second, opts);
    first = false;
  }
}

// The local media files as the summary counts them.
FXString local_media_count() {
  // The order matters: the limit is set before the scan that applies it, and the rejected count is
  // read before the list is released. With 12 files listed and 3 over the limit the cell reads "12
  // (too big: 3)"; with none over it, just "12".
  const int limit = application->reg().readIntEntry(kNetworkSection, "media_filesize_limit_kib", kDefaultMediaLimitKib);
  set_media_size_limit(limit);
  const int listed = media_scan();
  const int too_big = media_rejected_count();
  media_list_free();
  FXString text;
  if (too_big > 0)
    text.format(lang_text("%d (too big: %d)", "%d (za duże: %d)"), listed, too_big);
  else
    text.format("%d", listed);
  return text;
}

FXString number(long n) {
  FXString text;
  text.format("%ld", n);
  return text;
}

FXString utc(time_t t) {
  // Returning the array builds an FXString from it, so the text is copied before the buffer goes
  // out of scope.
  char buffer[kUtcTimeBytes];
  format_utc_time(buffer, t);
  return buffer;
}

// The Local/Remote summary table.
void summary_table(FXComposite* parent, const remote_db_summary& remote, bool queue_label_of_query) {
  // The multimedia row is the last one, so leaving it out only takes a smaller row count and the
  // other rows keep their indexes.
  const bool media = application->sync_multimedia_during_netsync;
  const int rows = media ? 5 : 4;
  FXTable* table = new FXTable(parent, nullptr, 0,
                               TABLE_READONLY | TABLE_NO_COLSELECT | TABLE_NO_ROWSELECT | HSCROLLING_OFF |
                                   VSCROLLING_OFF);
  table->setTableSize(rows, 2);
  table->setVisibleRows(rows);
  table->setVisibleColumns(2);
  FXFont* font = parent->getApp()->getNormalFont();
  // The blanks around the headings add some air when the width is measured; they are trimmed off
  // before the heading is shown.
  const char* heads[2] = {lang_text(" Local database ", " Lokalna baza "),
                          lang_text(" Remote database ", " Zdalna baza ")};
  for (int c = 0; c < 2; ++c) {
    table->setColumnText(c, FXString(heads[c]).trim());
    table->setColumnWidth(c, FXMAX(font->getTextWidth(heads[c]), font->getTextWidth(kWidestTimeSample)));
  }
  const char* labels[5] = {lang_text("Last modification:", "Ostatnia modyfikacja:"),
                           lang_text("Main items:", "Jednostek:"),
                           lang_text("Reviews for now:", "Powtórek na teraz:"),
                           queue_label_of_query ? lang_text("Queued items:", "W kolejce:")
                                                : lang_text("Queue items:", "W kolejce:"),
                           lang_text("Multimedia files:", "Pliki multimedialne:")};
  // All five rows are filled before the loop, but the fifth reaches the table only when rows is 5.
  // The condition in it avoids scanning the media files for a row that is not shown.
  const FXString cells[5][2] = {
      {utc(last_modified()), utc(remote.last_modification)},
      {number(element_count()), number(remote.main_items)},
      {number(count_due(0, nullptr)), number(remote.reviews_for_now)},
      {number(queue_count()), number(remote.queued_items)},
      {media ? local_media_count() : FXString(), number(remote.media_files)},
  };
  FXint header_width = 0;
  for (int r = 0; r < rows; ++r) {
    table->setRowText(r, labels[r]);
    header_width = FXMAX(header_width, font->getTextWidth(labels[r]));
    for (int c = 0; c < 2; ++c) table->setItemText(r, c, cells[r][c]);
  }
  // Leaves room for the widest label plus two blanks: a label of 120 pixels and a blank of 4 give
  // 128. It has to be set before the width below is summed, because that sum reads it back.
  table->setRowHeaderWidth(header_width + 2 * font->getTextWidth(" "));
  // Exactly the table's size, without scroll bars: its own default height
  // counts rows of the default height, not of the font's.
  FXint width = table->getRowHeaderWidth() + kTableMargin;
  // With a row header of 128 and two columns of 150 the table becomes 128 + 4 + 300 = 432 pixels
  // wide.
  for (int c = 0; c < 2; ++c) width += table->getColumnWidth(c);
  FXint height = table->getColumnHeader()->getDefaultHeight() + kTableMargin;
  for (int r = 0; r < rows; ++r) height += table->getRowHeight(r);
  // Without the two fixed-size hints the layout would replace the width and height set below with
  // the table's default size.
  table->setLayoutHints(LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | LAYOUT_CENTER_X);
  table->setWidth(width);
  table->setHeight(height);
}

// Another Database of the synchronisation: 1 Copy From, 2 Copy To, 0 abort.
FXuint another_database_dialog(qv_window* w, time_t server_start, const char* text_en, const char* text_pl,
                               std::initializer_list<std::pair<const char*, FXSelector>> buttons, bool three) {
  FXString text;
  // ctime returns a static buffer that the next call overwrites, so each date is copied into a
  // string at once; otherwise both dates in the text would be the same. Its text ends with a
  // newline, which is why the messages have no line break after %s.
  std::string server_date = ctime(&server_start);
  const time_t local_start = ldb.time_of_start;
  std::string local_date = ctime(&local_start);
  // Both translations must hold exactly two %s, the server's date first and the local one second.
  text.format(lang_text(text_en, text_pl), server_date.c_str(), local_date.c_str());
  // The third button sends my_dialog::ID_THIRD, so three buttons need a my_dialog; with two, the
  // plain dialog box knows both selectors.
  FXDialogBox* dialog = three ? new my_dialog(w, lang_text("Another Database", "Inna baza nauki"))
                              : new FXDialogBox(w, lang_text("Another Database", "Inna baza nauki"),
                                                DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
  FXIcon* icon = warning_row(dialog, text);
  button_row(dialog, buttons);
  const FXuint answer = dialog->execute(PLACEMENT_OWNER);
  // The dialog goes first, since its label still points to the icon.
  delete dialog;
  delete icon;
  return answer;
}

// The Sync Direction dialog: 1 Copy From, 2 Copy To, 0 Abort (also Escape,
// the dialog having no close box).
FXuint sync_direction_dialog(qv_window* w) {
  my_dialog dialog(w, lang_text("Sync Direction", "Kierunek synchronizacji"));
  FXIcon* icon = warning_row(&dialog, lang_text("Cannot automatically determine the sync direction.",
                                                "Nie można automatycznie wyznaczyć kierunku synchronizacji."));
  remote_db_summary remote = {};
  // The table takes a further request to the server. If that fails, the dialog opens without the
  // table and the user can still choose a direction.
  if (net_remote_db_summary(&remote) == 0) summary_table(&dialog, remote, false);
  button_row(&dialog, {{lang_text("Abort the sync", "Przerwij synchronizację"), FXDialogBox::ID_CANCEL},
                       {lang_text("Copy Database From Server", "Skopiuj bazę z serwera"), FXDialogBox::ID_ACCEPT},
                       {lang_text("Copy Database To Server", "Skopiuj bazę na serwer"), my_dialog::ID_THIRD}});
  const FXuint answer = dialog.execute(PLACEMENT_OWNER);
  delete icon;
  return answer;
}



}  // namespace

// ---------------------------------------------------------------------------
// The results that set the status line and show one box

namespace {

enum box_kind { kNoBox, kWarningBox, kErrorBox };

// One answer to one result code, so that plain outcomes need a table row and no branch in the
// handlers. With kNoBox the title and text stay empty and are not read.
struct result_row {
  int result;
  pair_text status;  // null english: the status line is left as it is
  box_kind box;
  pair_text title, text;
  bool failure;      // sets network_failure_time
};

// Holds the outcomes that need no choice from the user. The copies, "already synced", the unclear
// direction and the negative results are handled in onCmdNetSync before this table is searched.
// Only the first two rows count as network failures; a connection that breaks during the transfer
// does not.
const result_row kSyncRows[] = {
    {kSyncNoName,
     {"DNS Error, cannot connect to the server, synchronization cancelled.",
      "Bład DNS, nie można połączyć się z serwerem, synchronizacja anulowana."},
     kWarningBox, kDnsTitle,
     {"Cannot resolve server's IP address, database cannot be synchronized now.",
      "Nie można znaleźć adresu IP serwera, nie można więc teraz zsychronizować bazy."},
     true},
    {kSyncNoConnection,
     {"Connection problem, cannot connect to the server, synchronization cancelled.",
      "Problem z połączeniem, synchronizacja anulowana."},
     kWarningBox, kConnectionTitle,
     {"Cannot connect to the server. Database cannot be synchronized with server.",
      "Nie można połączyć się z serwerem. Baza nie została zsynchronizowana z serwerem."},
     true},
    {kSyncNotAuthorised,
     {"Authorization problem, synchronization cancelled.", "Bład autoryzacji, synchronizacja anulowana."},
     kErrorBox, kAuthorizationTitle, kAuthorizationText, false},
    {kSyncConnectionBroken,
     {"Connection problem, cannot synchronize data with server.",
      "Problem z połączeniem, nie można zsynchronizować danych z serwerem."},
     kWarningBox, kTerminatedTitle,
     {"Connection was terminated during sync.", "Połączenie zostało przerwane w czasie synchronizacji."}, false},
    {kSyncNoServerDatabase, {"No database on server.", "Brak bazy nauki na serwerze."}, kWarningBox,
     kNoServerDatabaseTitle,
     {"Cannot copy database from server: you don't have a database on server.",
      "Nie mogę skopiować bazy z serwera: na serwerze brak Twojej bazy nauki."},
     false},
    {kSyncNeverModified, {"Database sync cancelled.", "Synchronizacja bazy anulowana."}, kWarningBox,
     {"No Database", "Brak bazy"}, {"Cannot copy empty database to server.", "Nie można skopiować pustej bazy na serwer."},
     false},
    {kSyncClockWrong,
     {"Database is not synced due to mis-set clock.",
      "Baza nauki nie została zsynchronizowana z powodu źle ustawionego zegara."},
     kWarningBox, {"Clock is Mis-set", "Błędnie ustawiony zegar"},
     {"Cannot auto-synchronize database with server,\nbecause clock in this computer seems to be mis-set",
      "Nie można przeprowadzić automatycznej synchronizacji bazy z serwerem,\nponieważ wygląda na to, że zegar w tym "
      "komputerze jest błędnie ustawiony."},
     false},
    {kSyncCancelled, {"Network operation cancelled.", "Operacja sieciowa anulowana."}, kNoBox, {}, {}, false},
};

// The import's own wording for the codes, with the same two failure rows as the synchronisation. A
// code without a row here changes neither the status line nor the screen.
const result_row kImportRows[] = {
    {kSyncNoName,
     {"DNS Error, cannot connect to the server. Network import isn't possible.",
      "Bład DNS, nie można połączyć się z serwerem. Skopiowanie bazy z serwera niemożliwe."},
     kWarningBox, kDnsTitle,
     {"Cannot resolve server's IP address, so no import from Tellumo server is possible.",
      "Nie można znaleźć adresu IP serwera, nie można więc skopiować bazy z serwera."},
     true},
    {kSyncNoConnection,
     {"Connection problem, cannot import data from server.",
      "Problem z połączeniem, nie można importować danych z serwera."},
     kWarningBox, kConnectionTitle,
     {"Cannot connect to the server, so no import from Tellumo server is possible.",
      "Nie można połączyć się z serwerem, nie można więc skopiować bazy z serwera."},
     true},
    {kSyncNotAuthorised,
     {"Authorization problem, cannot import data from server.",
      "Bład autoryzacji, nie można importować danych z serwera."},
     kErrorBox, kAuthorizationTitle, kAuthorizationText, false},
    {kSyncConnectionBroken,
     {"Connection was terminated, database was not imported from the server.",
      "Połączenie zostało przerwane, baza nie została importowana."},
     kWarningBox, kTerminatedTitle,
     {"Connection was terminated during import, database was not imported.",
      "Połączenie zostało przerwane w czasie pobierania, baza nie została zaimportowana."},
     false},
    // The status line says it too: the "please wait" of the start must not
    // stay behind.
    {kSyncNoServerDatabase, {"No database on server.", "Brak bazy nauki na serwerze."}, kWarningBox,
     kNoServerDatabaseTitle,
     {"Cannot copy database from server: you don't have a database on server.",
      "Nie mogą skopiować bazy z serwera: na serwerze brak Twojej bazy nauki."},
     false},
    {kSyncCancelled, {"Network operation cancelled.", "Operacja sieciowa anulowana."}, kNoBox, {}, {}, false},
};

// An empty local database has a row here because it can't be sent, while a missing server database
// has none, unlike in the import table.
const result_row kExportRows[] = {
    {kSyncNoName, {"DNS Error, cannot copy data to the server.", "Bład DNS, nie można skopiować danych na serwer."},
     kWarningBox, kDnsTitle,
     {"Cannot resolve server's IP address, so database cannot be copied to Tellumo server.",
      "Nie można znaleźć adresu IP serwera, baza nie może więc zostać skopiowana na serwer."},
     false},
    {kSyncNoConnection,
     {"Connection problem, cannot export data to server.",
      "Problem z połączeniem, nie można eksportować danych na serwer."},
     kWarningBox, kConnectionTitle,
     {"Cannot connect to the server, so database cannot be copied to Tellumo server.",
      "Nie można połączyć się z serwerem, baza nie może więc zostać skopiowana na serwer."},
     false},
    {kSyncNotAuthorised,
     {"Authorization problem, cannot copy data to server.", "Bład autoryzacji, nie można skopiować danych na serwer."},
     kErrorBox, kAuthorizationTitle, kAuthorizationText, false},
    {kSyncConnectionBroken, {"Export was not successful.", "Eksport nie powiódł się."}, kWarningBox, kTerminatedTitle,
     {"Connection was terminated during sending data, export wasn't successful.",
      "Połączenie zostało przerwane w czasie synchronizacji, eksport nie powiódł się."},
     false},
    // The status line says it too: the "please wait" of the start must not
    // stay behind.
    {kSyncNeverModified, {"Export cancelled.", "Eksport anulowany."}, kWarningBox,
     {"No Local Database", "Brak lokalnej bazy"},
     {"Cannot copy empty database to the server.", "Nie mogę skopiować pustej bazy na serwer."}, false},
    {kSyncCancelled, {"Network operation cancelled.", "Operacja sieciowa anulowana."}, kNoBox, {}, {}, false},
};

// The row of the result: its status, its box, the failure time. False when
// the table has no row for it.
template <size_t N>
bool answer_result(qv_window* w, const result_row (&rows)[N], int result) {
  // The first matching row wins, so a second row for the same code would never be reached. N is
  // deduced from the table, so rows can be added without changing a count.
  for (const result_row& r : rows) {
    if (r.result != result) continue;
    // Set before the box opens, so the status line behind it already shows the outcome and not the
    // "please wait" of the start.
    if (r.status.english) w->setStatusText(r.status.text());
    if (r.box == kWarningBox) warning(w, r.title, r.text);
    if (r.box == kErrorBox) error_box(w, r.title, r.text);
    // Runs after the box is closed, so the recorded time is when the user dismissed the message,
    // not when the connection failed.
    if (r.failure) note_network_failure();
    return true;
  }
  return false;
}

const pair_text kAnotherSyncText = {
    "Server contains another database.\nDate of starting database that is on server: %sDate of starting local "
    "database: %s",
    "Na serwerze jest inna baza nauki:\nData założenia bazy, która znajduje się na serwerze: %sData założenia bazy "
    "lokalnej: %s"};

// A negative result carries the start time of the server's database with its sign reversed:
// -1290000000 gives 1290000000. Widening to long long before negating avoids the overflow that the
// smallest int would cause.
time_t server_start(int result) { return static_cast<time_t>(-static_cast<long long>(result)); }

}  // namespace

// ---------------------------------------------------------------------------
// Network Autosync

long qv_window::onCmdNetSync(FXObject*, FXSelector sel, void*) {
  // The same handler serves the menu command and the start-up chore. The chore differs only in the
  // day summary added to the status text and in the tasks queued at the end.
  const bool chore = FXSELTYPE(sel) == SEL_CHORE;
  begin_transfer(this, kAutomatic,
                 lang_text("Syncing data with the Tellumo server, please wait.",
                           "Synchronizacja danych z serwerem Tellumo, proszę czekać."));
  const char* progress =
      lang_text("Synchronizing data with server, please wait.", "Synchronizacja danych z serwerem, proszę czekać.");
  int direction = kAutomatic;
  // Each pass is one complete transfer. The first is automatic; a dialog may choose a forced
  // direction for another pass, whose result is judged by the same branches. The loop ends once a
  // pass leaves next at kNoDirection.
  for (;;) {
    transfer t = run_transfer(this, direction, progress);
    char day[kDaySummaryBytes] = {};
    // Made after the transfer, so it counts the records as they are now. Otherwise the buffer
    // stays empty and its %s adds nothing.
    if (chore && application->status_bar_verbosity <= 1)
      format_day_summary(day, sizeof day, element_count(), count_due(0, nullptr));
    int next = kNoDirection;
    const int r = t.result;
    // kSyncDone does not say which way the data went, so the forced direction of this pass decides
    // between the two copy messages. The automatic pass has its own code for each way.
    if (r == kSyncCopiedFromServer || (r == kSyncDone && direction == kForcedImport)) {
      // The screen was put away once, before the first pass. Going idle below would take away
      // input that is there now, so the question is asked again.
      if (inputHasUnsavedText()) askSaveUnsavedInput();
      FXString text;
      text.format(lang_text("Database synced successfully (copied from server).%s%s",
                            "Baza nauki zsynchronizowana pomyślnie (skopiowana z serwera).%s%s"),
                  t.media, day);
      goIdleWelcome(text.text());
      // Brings back the chore that close_windows_and_chores removed, so the counters are worked
      // out from the new records.
      getApp()->addChore(this, ID_STATUS_COUNTERS);
    } else if (r == kSyncCopiedToServer || (r == kSyncDone && direction == kForcedExport)) {
      status_format(this, "Database synced successfully (copied to server).%s%s",
                    "Baza nauki zsynchronizowana pomyślnie (skopiowana na serwer).%s%s", t.media, day);
      application->lastnetworkexport = static_cast<FXint>(current_time());
      getApp()->addChore(this, ID_STATUS_COUNTERS);
    } else if (r == kSyncInSync) {
      status_format(this, "Database is already synced.%s%s", "Baza nauki jest zsynchronizowana.%s%s", t.media, day);
    } else if (r == kSyncDirectionUnclear) {
      const FXuint answer = sync_direction_dialog(this);
      if (answer == 0) status(this, "Synchronization cancelled.", "Synchronizacja anulowana.");
      if (answer == 1) next = forced(this, kForcedImport);
      else if (answer == my_dialog::kThirdAnswer) next = kForcedExport;
      // An abort, or a copy refused for want of a snapshot, ends the handler here, so the start-up
      // tasks below are not queued. The same answers in the branch for another database leave
      // through the break and do reach them.
      if (next == kNoDirection) return 1;
    } else if (r < 0) {
      // Every negative result is taken as a start time, so a code can reach kSyncRows below only
      // if it is not negative.
      const FXuint answer = another_database_dialog(
          this, server_start(r), kAnotherSyncText.english, kAnotherSyncText.polish,
          {{lang_text("Abort the sync", "Przerwij synchronizację"), FXDialogBox::ID_CANCEL},
           {lang_text("Copy Database From Server", "Skopiuj bazę z serwera"), FXDialogBox::ID_ACCEPT},
           {lang_text("Copy Database To Server", "Skopiuj bazę na serwer"), my_dialog::ID_THIRD}},
          true);
      // A copy from the server passes through forced and its snapshot; a copy to the server leaves
      // the local database as it is and goes ahead directly.
      if (answer == 1) next = forced(this, kForcedImport);
      else if (answer == my_dialog::kThirdAnswer) next = kForcedExport;
      else if (answer == 0) status(this, "Importing cancelled.", "Import anulowany.");
    } else {
      answer_result(this, kSyncRows, r);
      // A wrong clock and a cancel end even the start-up chore here.
      if (r == kSyncClockWrong || r == kSyncCancelled) return 1;
    }
    if (next == kNoDirection) break;
    // The new direction also changes how the next pass reads kSyncDone and whether the category
    // indexes are checked after it.
    direction = next;
  }
  // Reached by the chore after failures too: when the server's name can't be resolved, the box is
  // shown and the tasks below are still queued.
  if (!chore) return 1;
  // The start-up tasks that the automatic synchronisation stood in for.
  myApp* s = application;
  const long now = static_cast<long>(current_time());
  if (s->soft_limit > 0) getApp()->addChore(this, ID_RESCHEDULE);
  // check_version is an interval in seconds, and 0 turns the check off. With a last check at
  // 1000000 and an interval of 604800, the chore is queued once the time is past 1604800.
  if (s->check_version != 0 && static_cast<long>(s->last_check_version_data) + s->check_version < now)
    getApp()->addChore(this, ID_CHECK_VERSION);
  if (s->removeexactduplicates != 0) getApp()->addChore(this, ID_DEDUP);
  if (s->removeexactqueueduplicates != 0) getApp()->addChore(this, ID_DEDUP_QUEUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Network Import

long qv_window::onCmdNetImport(FXObject*, FXSelector, void*) {
  begin_transfer(this, kImport,
                 lang_text("Importing data from the Tellumo server, please wait.",
                           "Importowanie danych z serwera Tellumo, proszę czekać."));
  const char* progress = lang_text("Receiving data, please wait.", "Odbieranie danych, proszę czekać.");
  // The first pass is the plain import, which writes no snapshot. Only if the server holds another
  // database and the user agrees does a second pass run as kForcedImport.
  int direction = kImport;
  for (;;) {
    transfer t = run_transfer(this, direction, progress);
    const int r = t.result;
    int next = kNoDirection;
    // Unlike in onCmdNetSync the direction need not be looked at: both directions used here copy
    // from the server.
    if (r == kSyncDone) {
      FXString text;
      text.format(lang_text("Database successfully copied from the Tellumo server.%s",
                            "Baza nauki pomyślnie skopiowana z serwera Tellumo.%s"),
                  t.media);
      goIdleWelcome(text.text());
      getApp()->addChore(this, ID_STATUS_COUNTERS);
    } else if (r < 0) {
      const FXuint answer = another_database_dialog(
          this, server_start(r),
          "Server contains another database.\nDate of starting database that is on server: %sDate of starting "
          "local database: %sIf you are sure, you can import the database overwritting currently opened database.",
          "Na serwerze jest inna baza nauki:\nData stworzenia bazy, która znajduje się na serwerze: %sData "
          "stworzenia bazy lokalnej: %sJeśli jesteś pewien, możesz zaimportować bazę z serwera nadpisując tym "
          "aktualną bazę nauki.",
          {{lang_text("Abort the sync", "Przerwij synchronizację"), FXDialogBox::ID_CANCEL},
           {lang_text("Get Database From Server", "Pobierz bazę z serwera"), FXDialogBox::ID_ACCEPT}},
          false);
      // If the snapshot fails, forced has already set the status line and next stays kNoDirection,
      // so the loop ends without a transfer.
      if (answer == 1) next = forced(this, kForcedImport);
      else status(this, "Importing cancelled.", "Import anulowany.");
    } else {
      answer_result(this, kImportRows, r);
    }
    if (next == kNoDirection) return 1;
    direction = next;
  }
}

// ---------------------------------------------------------------------------
// Network Export

long qv_window::onCmdNetExport(FXObject*, FXSelector, void*) {
  // Exporting changes no local records, so begin_transfer leaves the current item on the screen,
  // and the success branch below only sets the status line.
  begin_transfer(this, kExport,
                 lang_text("Exporting data to the Tellumo server, please wait.",
                           "Eksportowanie danych na serwer Tellumo, proszę czekać."));
  const char* progress = lang_text("Sending data, please wait.", "Wysyłanie danych, proszę czekać.");
  int direction = kExport;
  for (;;) {
    transfer t = run_transfer(this, direction, progress);
    const int r = t.result;
    int next = kNoDirection;
    if (r == kSyncDone) {
      status_format(this, "Database successfully copied to the Tellumo server.%s",
                    "Baza nauki pomyślnie skopiowana na serwer Tellumo.%s", t.media);
      // Remembers the time of the last successful copy to the server, as the synchronisation does
      // after its own.
      application->lastnetworkexport = static_cast<FXint>(current_time());
    } else if (r < 0) {
      const FXuint answer = another_database_dialog(
          this, server_start(r),
          "Server contains another database.\nDate of starting database that is on server: %sDate of starting "
          "local database: %sIf you are sure, you can export the database overwritting previously exported database.",
          "Na serwerze jest inna baza nauki:\nData założenia bazy, która znajduje się na serwerze: %sData założenia "
          "bazy lokalnej: %sJeśli jesteś pewien, możesz eksportować bazę na serwer nadpisując poprzednio "
          "eksportowaną bazę nauki.",
          {{lang_text("Abort the export", "Przerwij eksport"), FXDialogBox::ID_CANCEL},
           {lang_text("Copy Database To Server", "Skopiuj bazę na serwer"), FXDialogBox::ID_ACCEPT}},
          false);
      // No detour through forced: the database being overwritten is the one on the server, and the
      // snapshot covers only the local one.
      if (answer == 1) next = kForcedExport;
      else status(this, "Export cancelled.", "Eksport anulowany.");
    } else {
      // Export never sets the failure time of the version check.
      answer_result(this, kExportRows, r);
    }
    if (next == kNoDirection) return 1;
    direction = next;
  }
}

long qv_window::onUpdNetExport(FXObject* sender, FXSelector, void*) {
  // FOX sends update messages again and again, so nothing is counted here: asking for the first
  // element, and if there is none for the first queue item, is enough. One of either enables the
  // command.
  enableSender(sender, element_next(nullptr) != nullptr || queue_item_next(nullptr) != nullptr);
  return 1;
}

// ---------------------------------------------------------------------------
// Network Query

long qv_window::onCmdNetQuery(FXObject*, FXSelector, void*) {
  remote_db_summary remote = {};
  const int r = net_remote_db_summary(&remote);
  // These codes are not those of netsync: here -10 stands for a refused login and not for a start
  // time, and any other non-zero value is reported as a connection problem.
  if (r == -10) {
    error_box(this, kAuthorizationTitle, kAuthorizationText);
    return 1;
  }
  if (r != 0) {
    warning(this, kConnectionTitle, {"Cannot connect to the server.", "Nie można połączyć się z serwerem."});
    return 1;
  }
  // The request succeeded, but a modification time of zero means there is no database to describe,
  // so the table and its copy buttons are not offered.
  if (remote.last_modification == 0) {
    warning(this, {"No database", "Brak bazy nauki"}, {"No database on server.", "Brak bazy nauki na serwerze."});
    return 1;
  }
  my_dialog dialog(this, lang_text("Network Query", "Zapytanie sieciowe"));
  summary_table(&dialog, remote, true);
  // OK sends ID_CANCEL, so it closes the dialog with 0 and starts nothing, just like Escape.
  button_row(&dialog, {{"OK", FXDialogBox::ID_CANCEL},
                       {lang_text("Copy Database From Server", "Skopiuj bazę z serwera"), FXDialogBox::ID_ACCEPT},
                       {lang_text("Copy Database To Server", "Skopiuj bazę na serwer"), my_dialog::ID_THIRD}});
  const FXuint answer = dialog.execute(PLACEMENT_OWNER);
  // The copy runs through the window's own command handler, so it takes the same steps as the menu
  // command: windows closed, screen put away for an import, and a further question if the server
  // holds another database.
  if (answer == 1) handle(this, FXSEL(SEL_COMMAND, ID_NET_IMPORT), nullptr);
  else if (answer == my_dialog::kThirdAnswer) handle(this, FXSEL(SEL_COMMAND, ID_NET_EXPORT), nullptr);
  return 1;
}
