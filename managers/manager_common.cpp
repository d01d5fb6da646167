/*
 * Provides helpers that several windows can share: registry-backed window placement, category
 * filters that survive reordering, the link to the main window's current item, queue messages,
 * text export and popup menus. Window places make a round trip, written by one function and read
 * back by the size and show functions under the same section name. The current element and current
 * queue item are globals that decide where on-screen edits are stored. Export runs from a menu
 * offset through a format and a file dialog to a writer callback, whose result chooses the closing
 * message.
 */
#include "managers/manager_common.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/adjust.h"
#include "app/lang.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

// ---- geometry ---------------------------------------------------------------

FXint stored_width(FXApp* app, const char* section, FXint defaultWidth) {
  // Falls back to the default when the section has no width, which is also the case after the
  // window was stored while maximized.
  return app->reg().readIntEntry(section, "width", defaultWidth);
}

FXint stored_height(FXApp* app, const char* section, FXint defaultHeight) {
  return app->reg().readIntEntry(section, "height", defaultHeight);
}

// A missing coordinate reads as 0, so the stored position is used only if x or y is positive.
// Stored 0,0 counts as no position and gives way to the caller's placement, while -5,40 is still
// moved to.
void show_in_stored_place(FXTopWindow* window, const char* section, FXuint placement) {
  FXSettings& reg = window->getApp()->reg();
  window->create();
  const FXint x = reg.readIntEntry(section, "xpos", 0);
  const FXint y = reg.readIntEntry(section, "ypos", 0);
  if (x > 0 || y > 0) {
    window->move(x, y);
    window->show(PLACEMENT_DEFAULT);
  } else {
    window->show(placement);
  }
  // Storing a maximized window deletes its position, so such a window is first shown by placement
  // and then maximized here.
  if (reg.readBoolEntry(section, "maximized", FALSE)) window->maximize();
}

void store_window_place(FXTopWindow* window, const char* section) {
  FXSettings& reg = window->getApp()->reg();
  if (window->isMaximized()) {
    reg.writeBoolEntry(section, "maximized", TRUE);
    // The size of a maximized window is that of the screen, not one to return to. Dropping the
    // four entries makes the next opening start from the defaults beneath the maximized state.
    for (const char* key : {"width", "height", "xpos", "ypos"}) reg.deleteEntry(section, key);
    return;
  }
  reg.deleteEntry(section, "maximized");
  reg.writeIntEntry(section, "width", window->getWidth());
  reg.writeIntEntry(section, "height", window->getHeight());
  reg.writeIntEntry(section, "xpos", window->getX());
  reg.writeIntEntry(section, "ypos", window->getY());
}

// ---- categories kept across changes of the category array -------------------

std::vector<int> category_ids_of(const category_filter* filter) {
  std::vector<int> ids;
  if (!filter) return ids;
  // The filter is an array of category indexes ended by -1, so a missing terminator would run past
  // its end. Indexes that are no longer valid are skipped.
  for (const category_filter* f = filter; *f != -1; ++f)
    if (category_valid(*f)) ids.push_back(category_id(*f));
  return ids;
}

// Turns ids back into current indexes, in the same order, and drops ids whose category is gone.
// With ids 7 and 9, where 7 now sits at index 2 and 9 was deleted, the result is 2, -1. The
// terminator is there even when no id is left.
std::vector<int> category_filter_of_ids(const std::vector<int>& ids) {
  std::vector<int> filter;
  for (int id : ids) {
    const int index = category_index_by_id(id);
    if (index >= 0) filter.push_back(index);
  }
  filter.push_back(-1);
  return filter;
}

// ---- the main window --------------------------------------------------------

void show_item_on_main_window(element* e, queue_item* item) {
  // At most one of the two globals is set, and the element wins if both are passed. They change
  // even without a main window; two nulls clear them but leave the displayed text alone.
  current_element = e;
  current_queue_item = e ? nullptr : item;
  if (!main_window || (!e && !item)) return;
  const char* q = e ? e->q : item->q;
  const char* a = e ? e->a : item->a;
  main_window->applyCategoryColors(e ? e->ctgr : item->ctgr);
  main_window->showQuestion(q, 0);
  main_window->showAnswer(a);
  main_window->answerShown = 1;
}

// The edits go to whichever record is current at the time of the call, so this must run before
// show_item_on_main_window switches to another one.
void store_edits_on_screen() {
  if (!main_window) return;
  if (current_element)
    main_window->storeEditsToItem(current_element, false);
  else if (current_queue_item)
    main_window->storeEditsToQueueItem(current_queue_item, false);
}

// The chore runs later, from the event loop, not inside this call. FOX keeps one chore per target
// and selector, so repeated posts before it runs result in a single run.
void post_main_chore(FXSelector chore) {
  if (main_window) main_window->getApp()->addChore(main_window, chore);
}

// ---- moving elements back to the queue --------------------------------------

bool ask_move_to_queue(FXWindow* owner, int rows) {
  // Only an explicit Yes returns true. Any row count other than 1 gets the plural wording.
  if (rows == 1)
    return question_default_no(owner,
                               lang_text("Reset Selected Element's Learning Data",
                                         "Resetowanie nauki wybranego elementu"),
                               lang_text("Reset learning data of the selected element and move it to the queue?",
                                         "Czy zresetować dane procesu nauki elementu i przenieść go do kolejki?")) ==
           MBOX_CLICKED_YES;
  return question_default_no(
             owner,
             lang_text("Reset Selected Elements' Learning Data", "Resetowanie nauki zaznaczonych elementów"),
             lang_text("Reset learning data of the selected elements and move them to the queue?",
                       "Czy zresetować dane procesu nauki zaznaczonych elementów i przenieść je do kolejki?")) ==
         MBOX_CLICKED_YES;
}

void tell_queue_duplicate(FXWindow* owner, bool theQueue) {
  const char* english =
      theQueue ? "The element already existed in the queue\n(i.e., there is an element in the queue that has the "
                 "same question and answer). Duplicate was discarded."
               : "The element already existed in the queue\n(i.e., there is an element in queue that has the same "
                 "question and answer). Duplicate was discarded.";
  FXMessageBox::information(owner, MBOX_OK, lang_text("Element Already Exists", "Element już istnieje"), "%s",
                            lang_text(english,
                                      "Element już istnieje w kolejce\n(tj. element o takim samym pytaniu i "
                                      "odpowiedzi). Duplikat został skasowany."));
}

// A count of zero or less shows nothing, so callers can pass their total without testing it.
void tell_queue_duplicates(FXWindow* owner, int duplicates) {
  if (duplicates > 1) {
    FXMessageBox::information(
        owner, MBOX_OK, lang_text("Elements Exist", "Elementy już istnieją"),
        lang_text("%d elements already existed in the queue. Duplicates were discarded.",
                  "Elementy o takich samych pytaniach i odpowiedziach w liczbie %d już istnieją w kolejce.\n"
                  "Duplikaty zostały skasowane."),
        duplicates);
  } else if (duplicates == 1) {
    FXMessageBox::information(
        owner, MBOX_OK, lang_text("Element Exists", "Element już istnieje"), "%s",
        lang_text("One element already existed in the queue (i.e., there already is an element in the queue that "
                  "has the same question and answer).\nThe duplicate was discarded.",
                  "Jeden element już istnieje w kolejce (tj. element o takim samym pytaniu i odpowiedzi). Duplikat "
                  "został skasowany."));
  }
}

// ---- export -----------------------------------------------------------------

int export_format_of(int offset) {
  // The order must match the menu entries in append_export_cascade: offset 2 is the tab-delimited
  // command and gives kFormatTsv. Offsets outside 0 to 3 fall back to the tagged format.
  static const int formats[] = {kFormatTagged, kFormatQA, kFormatTsv, kFormatCsv};
  return offset >= 0 && offset < 4 ? formats[offset] : kFormatTagged;
}

namespace {

// The file to write, or an empty name when the user gave up.
FXString ask_export_path(FXWindow* owner) {
  FXFileDialog chooser(owner,
                       lang_text("Choose a Filename For Exported Items",
                                 "Wybierz nazwę pliku dla eksportowanych elementów"),
                       0, 0, 0, 500, 300);
  chooser.setPatternList("*.txt");
  FXString proposed = ldb.data_dir;
  // The slash is added only to a non-empty directory that lacks one. An empty directory therefore
  // proposes plain "export.txt" rather than a file in the root.
  if (!proposed.empty() && proposed[proposed.length() - 1] != '/') proposed.append('/');
  chooser.setFilename(proposed + "export.txt");
  order_selector_buttons(&chooser);
  if (!chooser.execute(PLACEMENT_CURSOR)) return FXString::null;
  return chooser.getFilename();
}

}  // namespace

// The callback gets a path that is valid only during the call, and returns the number of items
// written or one of the export error codes. It is not called if the user cancels the dialog or
// declines to overwrite.
void export_to_chosen_file(FXWindow* owner, const std::function<int(const char* path)>& write) {
  const FXString path = ask_export_path(owner);
  if (path.empty()) return;
  if (FXStat::exists(path)) {
    if (question_default_no(owner, lang_text("File Exists", "Plik już istnieje"),
                            lang_text("File with this filename already exists!\nOverwrite it?",
                                      "Plik o tej nazwie już istnieje. Nadpisać go?")) != MBOX_CLICKED_YES)
      return;
    remove(path.text());
  }
  const int written = write(path.text());
  if (written == kExportCannotCreate || written == kExportFileExists) {
    // For kExportCannotCreate the reason is taken from errno, so no call that may change errno
    // belongs between the write and this message.
    FXMessageBox::error(owner, MBOX_OK, lang_text("Cannot Create File", "Nie można stworzyć pliku"),
                        lang_text("Cannot create file.\n%s", "Nie można stworzyć pliku.\n%s"),
                        strerror(written == kExportFileExists ? EEXIST : errno));
    return;
  }
  FXMessageBox::information(owner, MBOX_OK, lang_text("File Saved", "Plik zapisany."),
                            lang_text("%d items saved in file %s", "%d elementów zostało zapisanych w pliku %s"),
                            written < 0 ? 0 : written, path.text());
}

void export_chosen_items(FXWindow* owner, int format, const std::vector<export_record>& records) {
  // Capturing by reference works because the callback runs before export_to_chosen_file returns;
  // it must not be kept for later.
  export_to_chosen_file(owner, [&](const char* path) {
    return export_records(path, format, records.data(), static_cast<int>(records.size()));
  });
}

// ---- popups -----------------------------------------------------------------

FXIcon* popup_icons::get(manager_icon which) {
  // Each call makes a new icon, even for a kind already requested. The list owns it, so this
  // object must outlive the menus that show the returned pointer.
  icons.emplace_back(make_manager_icon(app, which));
  icons.back()->create();
  return icons.back().get();
}

void append_export_cascade(FXMenuPane* pane, FXMenuPane* exports, FXObject* target, FXSelector firstId,
                           FXIcon* icon) {
  const char* const entries[][2] = {{"Export To TL Format..", "Eksportuj do formatu TL.."},
                                    {"Export To SM Format...", "Eksportuj do formatu SM..."},
                                    {"Export To Tab-Delimited Format...", "Eksportuj do formatu z tabulatorami..."},
                                    {"Export To CSV Format...", "Eksportuj do formatu CSV..."}};
  // The commands take four consecutive ids from firstId to firstId + 3, so the target must keep
  // that whole range free for them.
  FXSelector id = firstId;
  for (const auto& e : entries) new FXMenuCommand(exports, lang_text(e[0], e[1]), nullptr, target, id++);
  new FXMenuCascade(pane, lang_text("Export", "Eksport"), icon, exports);
}

void run_popup(FXMenuPane* pane, const FXEvent* ev) {
  pane->create();
  pane->popup(nullptr, ev->root_x, ev->root_y);
  // Blocks until the pane is hidden, so the caller may destroy the pane and its icons as soon as
  // this returns.
  pane->getApp()->runModalWhileShown(pane);
}
