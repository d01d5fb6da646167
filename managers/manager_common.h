// What the search results window and the duplicate and difficult-items
// managers share: the geometry each keeps in its settings section, putting
// one of their items on the main window, the questions and notes of moving
// elements back to the queue, and the export of chosen items.
#pragma once

#include <fx.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/formats.h"
#include "engine/store.h"
#include "managers/manager_icons.h"

// ---- geometry ---------------------------------------------------------------
// The stored size in the window's section, or the defaults.
FXint stored_width(FXApp* app, const char* section, FXint defaultWidth);
FXint stored_height(FXApp* app, const char* section, FXint defaultHeight);
// Creates and shows the window: at its stored position when "xpos" or
// "ypos" is above 0, else with the placement; maximised when stored so.
void show_in_stored_place(FXTopWindow* window, const char* section, FXuint placement);
// Written on hiding: a maximised window stores "maximized" = 1 and forgets
// its size and position; any other forgets "maximized" and stores them.
void store_window_place(FXTopWindow* window, const char* section);

// ---- categories kept across changes of the category array -------------------
// The ids of the filter's categories (null: none, meaning all).
std::vector<int> category_ids_of(const category_filter* filter);
// The indexes of those of the ids that still exist, ended by -1.
std::vector<int> category_filter_of_ids(const std::vector<int>& ids);

// ---- the main window --------------------------------------------------------
// Puts the item on the main window: it becomes current_element or
// current_queue_item (the other none), shown with its category's colours,
// its question without category prefix and its answer; answerShown is set.
void show_item_on_main_window(element* e, queue_item* item);
// Stores what the main window's editors hold into the item on screen,
// leaving them editable.
void store_edits_on_screen();
// Posts one of the main window's chores.
void post_main_chore(FXSelector chore);

// ---- moving elements back to the queue --------------------------------------
// The Yes/No question (No the default) for one or several rows; true on Yes.
bool ask_move_to_queue(FXWindow* owner, int rows);
// The note after one row turned out to be queued already; theQueue picks
// the wording "in the queue" over "in queue".
void tell_queue_duplicate(FXWindow* owner, bool theQueue);
// The note after several rows, of which duplicates were queued already
// (nothing when none was).
void tell_queue_duplicates(FXWindow* owner, int duplicates);

// ---- export -----------------------------------------------------------------
// The export commands' four ids map to the formats in this order.
int export_format_of(int offset);
// Asks for a file (proposing export.txt in the data directory) and before
// replacing one (No the default); write makes it and returns the number of
// items written or an export error code (engine/formats.h); the result is
// reported in a box.
void export_to_chosen_file(FXWindow* owner, const std::function<int(const char* path)>& write);
// The same for the records, in their order, through the engine's writer of
// chosen items.
void export_chosen_items(FXWindow* owner, int format, const std::vector<export_record>& records);

// ---- popups -----------------------------------------------------------------
// The icons of one popup, made when asked for and freed with it.
class popup_icons {
 public:
  explicit popup_icons(FXApp* app) : app(app) {}
  FXIcon* get(manager_icon which);

 private:
  FXApp* app;
  std::vector<std::unique_ptr<FXIcon>> icons;
};
// Fills exports with the four export entries (ids firstId to firstId + 3,
// for the tagged, Q:/A:, tab-delimited and CSV formats) and adds it to the
// pane as the cascade "Export".
void append_export_cascade(FXMenuPane* pane, FXMenuPane* exports, FXObject* target, FXSelector firstId,
                           FXIcon* icon);
// Shows the pane at the event's place and runs it modally until it closes.
void run_popup(FXMenuPane* pane, const FXEvent* ev);
