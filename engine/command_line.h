// The program's command line: the options, the batch operations they ask for
// (delete, reset and re-file elements; synchronise or copy the database over
// the network) and the batch run itself, which needs neither a display nor
// the settings store's writer. main.cpp ties this to the application object.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

// Process-wide values that the options leave for the rest of the program.
extern char* requested_data_dir;          // -d, else the setting pathtodatadir; owned
extern bool data_dir_from_command_line;   // -d was given
extern char* settings_file;               // -s: settings file in place of the registry; owned
extern int* start_clock;                  // -t: clock() at start, else null

// Network modes of the batch.
constexpr int kNetworkNone = -1;
constexpr int kNetworkSync = 0;
constexpr int kNetworkImport = 1;
constexpr int kNetworkExport = 2;
// The consent byte the batch passes to the synchronisation.
constexpr int kBatchNetworkConsent = 3;

struct batch_request {
  std::set<uint32_t> deletes;                       // ascending, each id once
  std::set<uint32_t> resets;
  std::map<uint32_t, std::string> category_changes;  // the first text given for an id wins
  int network_mode = kNetworkNone;                  // a later network option wins

  bool pending() const {
    return !deletes.empty() || !resets.empty() || !category_changes.empty() ||
           network_mode != kNetworkNone;
  }
};

// Reading the options returns this when the program goes on; any other value
// is the exit status to leave with at once (0 after the usage text, 1 after a
// faulty option).
constexpr int kOptionsContinue = -1;
int parse_command_line(int argc, char** argv, batch_request* request);

// Fills one of the id sets from a list of ids separated by blanks or commas;
// returns 0, or 1 after logging why the list is unusable. option names the
// option in the messages ("--delete-item", ...).
int parse_id_list(const char* list, const char* option, std::set<uint32_t>* ids);

// The category index that a --change-item-category text names, or -1 after
// logging why there is none. A unique name is taken as it is; otherwise a text
// holding '/' is a path from a root category.
int resolve_category_text(const char* text);

// Runs the pending operations on the database of requested_data_dir and
// returns the exit status: 0 when everything asked for was done, else 1.
int run_batch(const batch_request& request);

// The line the batch prints for a network result, and the exit status it
// stands for.
const char* network_result_text(int result);
bool network_result_ok(int result);

extern const char* const kUsageText;
