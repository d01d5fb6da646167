// Reading the command line and running the batch operations.
//
// Design notes:
// - Everything that can be wrong with the options is found while they are
//   read, before the database is opened, so a faulty id list changes nothing.
// - The batch applies deletes, then resets, then category changes, each in
//   ascending id order, then the network operation; an unresolvable category
//   stops the batch there but the database is still closed (and saved).
// - The exit status is 1 as soon as any requested operation failed: a missing
//   element, an unresolved category, a failed network operation or a failed
//   save when the database is closed. A successful network operation does not
//   hide an earlier failure.
// - The batch never touches the settings store; main.cpp sees to that.
#include "engine/command_line.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/store.h"
#include "net/net_api.h"

char* requested_data_dir = nullptr;
bool data_dir_from_command_line = false;
char* settings_file = nullptr;
int* start_clock = nullptr;

const char* const kUsageText =
    "Tellumo supports following command-line options:\n"
    "-t\n\tshow time spent on starting\n\n"
    "-s settings-file.ini\n\tUse the settings file (if it doesn't exist it'll be created and default "
    "settings will be used)\n\tinstead of standard registry\n\n"
    "-d path-to-database\n\tpath-to-database should contain path to a valid Tellumo database\n\tor an "
    "empty directory (in this case database will be created by Tellumo)\n\n"
    "--delete-item item-id\n\tdeletes non-queue item permanently from the database\n\n"
    "--reset-item item-id\n\treset item's learning data, i.e. move it to the queue\n\n"
    "--change-item-category item-id \"new-category-name\"\n\tchange item's category to "
    "new-category-name\n\tIn case of ambiguous (sub)categories, full tree should be used, and "
    "subcategories should be separated with '/'\n\te.g.: --change-item-category 10 "
    "\"/Root/Sciences/Physics/\"\n\n"
    "--network-sync\n\tsync database with Tellumo server\n\n"
    "--network-import\n\timport (copy) database from Tellumo server\n\n"
    "--network-export\n\texport (copy) database to Tellumo server\n\n"
    "Note1: using any of the arguments: --delete-item --reset-item --change-item-category "
    "--network-sync --network-import --network-export\n  will make Tellumo execute them and then "
    "exit immediately (i.e. no GUI will be started);\n  returned value to shell will be 0 if "
    "everyting was OK, or 1 if any of the requested operations failed\n"
    "Note2: more than one item can be specified to --delete-item, --reset-item and "
    "--change-item-category\n  Items' id should be separated by comma, like this: --delete-item "
    "3,100,90\n  or by space: space can be used only if ids are enclosed in quotation marks like "
    "this: --delete-item \"3 100 90\"";

namespace {

bool is_help(const char* arg) {
  return strcmp(arg, "/?") == 0 || strcmp(arg, "/h") == 0 || strcmp(arg, "-h") == 0 ||
         strncmp(arg, "--h", 3) == 0;
}

// The value of -d or -s: the rest of the argument, else the next one.
const char* option_value(int argc, char** argv, int* i) {
  if (argv[*i][2]) return argv[*i] + 2;
  if (*i + 1 < argc) return argv[++*i];
  return nullptr;
}

void set_data_dir_option(const char* value) {
  free(requested_data_dir);
  requested_data_dir = nullptr;
  if (value[0] != '/') requested_data_dir = realpath(value, nullptr);
  if (!requested_data_dir) requested_data_dir = xstrdup(value);
  data_dir_from_command_line = true;
}

// Leading decimal digits of a field; 0 when there are none or the number does
// not fit an element id, which the caller reports as an invalid id.
uint32_t field_number(const std::string& field) {
  unsigned long long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

int parse_id_list(const char* list, const char* option, std::set<uint32_t>* ids) {
  size_t given = 0;
  const char* p = list;
  while (true) {
    size_t n = strcspn(p, " ,");
    if (n == 0) break;  // the first empty field ends the list
    std::string field(p, n);
    uint32_t id = field_number(field);
    if (id == 0) {
      log_error("Given item's number (\"%s\") is invalid, no actions were taken.\n", field.c_str());
      return 1;
    }
    ids->insert(id);
    ++given;
    if (!p[n]) break;
    p += n + 1;
  }
  if (given == 0) {
    log_error("No items given to %s argument\n", option);
    return 1;
  }
  return 0;
}

int parse_command_line(int argc, char** argv, batch_request* request) {
  free(requested_data_dir);
  requested_data_dir = nullptr;
  free(settings_file);
  settings_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strncmp(arg, "-d", 2) == 0 || strncmp(arg, "-s", 2) == 0) {
      bool directory = arg[1] == 'd';
      const char* value = option_value(argc, argv, &i);
      if (!value || !*value) {
        log_error(directory ? "Option -d needs a value: the path of the database directory\n"
                            : "Option -s needs a value: the path of the settings file\n");
        return 1;
      }
      if (directory) {
        set_data_dir_option(value);
      } else {
        free(settings_file);
        settings_file = xstrdup(value);
      }
    } else if (strcmp(arg, "-t") == 0) {
      if (!start_clock) start_clock = static_cast<int*>(xmalloc(sizeof(int)));
      *start_clock = static_cast<int>(clock());
    } else if (strcmp(arg, "--delete-item") == 0 || strcmp(arg, "--reset-item") == 0) {
      bool deleting = arg[2] == 'd';
      if (i + 1 >= argc) {
        log_error("No argument to %s\n", arg);
        return 1;
      }
      if (parse_id_list(argv[++i], arg, deleting ? &request->deletes : &request->resets)) return 1;
    } else if (strcmp(arg, "--change-item-category") == 0) {
      if (i + 2 >= argc) {
        log_error("--change-item-category needs TWO arguments: item's (or items') number(s) and "
                  "new category name\n");
        return 1;
      }
      std::set<uint32_t> ids;
      if (parse_id_list(argv[i + 1], arg, &ids)) return 1;
      for (uint32_t id : ids) request->category_changes.emplace(id, argv[i + 2]);
      i += 2;
    } else if (strcmp(arg, "--network-import") == 0) {
      request->network_mode = kNetworkImport;
    } else if (strcmp(arg, "--network-export") == 0) {
      request->network_mode = kNetworkExport;
    } else if (strcmp(arg, "--network-sync") == 0) {
      request->network_mode = kNetworkSync;
    } else if (is_help(arg)) {
      puts(kUsageText);
      return 0;
    } else {
      log_error("Unrecognized command-line option: %s\n", arg);
    }
  }
  return kOptionsContinue;
}

// ---------------------------------------------------------------------------
// Category texts

namespace {

bool category_name_is(int i, const char* name, size_t length) {
  const category* c = category_at(i);
  return c && c->name && strlen(c->name) == length && strncmp(c->name, name, length) == 0;
}

// The highest-index category named name[0..length) under parent (-1: roots).
int find_category_at_level(const char* name, size_t length, int parent) {
  for (int i = category_count() - 1; i >= 0; --i) {
    if (!category_name_is(i, name, length)) continue;
    bool root = category_is_root(i);
    if (parent < 0 ? root : (!root && category_at(i)->parent == parent)) return i;
  }
  return -1;
}

int resolve_category_path(const char* text) {
  const char* p = text[0] == '/' ? text + 1 : text;
  int found = -1;
  while (true) {
    size_t n = strcspn(p, "/");
    if (n == 0) break;  // the first empty field ends the path
    found = find_category_at_level(p, n, found);
    if (found < 0) break;
    if (!p[n]) break;
    p += n + 1;
  }
  if (found < 0) log_error("Category \"%s\" not found.\n", text);
  return found;
}

}  // namespace

int resolve_category_text(const char* text) {
  int matches = 0, match = -1;
  size_t length = strlen(text);
  for (int i = 0; i < category_count(); ++i) {
    if (category_name_is(i, text, length)) {
      ++matches;
      match = i;
    }
  }
  if (matches == 1) return match;
  if (strchr(text, '/')) return resolve_category_path(text);
  if (matches == 0) {
    log_error("Category \"%s\" not found.\n", text);
  } else {
    log_error("Category \"%s\" is ambigous (i.e., more than one (sub)category has this name), please "
              "specify the full category tree, e.g.: \"/rootCategory/aSubCategory/%s\"\n",
              text, text);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The batch run

const char* network_result_text(int result) {
  switch (result) {
    case kSyncDone:
    case kSyncCopiedFromServer:
    case kSyncCopiedToServer: return "OK, done";
    case kSyncInSync: return "OK, done (database is already synced)";
    case kSyncNoName: return "DNS Error";
    case kSyncNoConnection: return "Connection problem";
    case kSyncNotAuthorised: return "Authorization problem";
    case kSyncDirectionUnclear:
      return "Cannot conclude sync-direction with certainty, please use explicit network-import or "
             "network-export";
    case kSyncConnectionBroken: return "Connection terminated";
    case kSyncNoServerDatabase: return "No DB on server";
    case kSyncNeverModified: return "No local DB, cannot copy empty database to the server";
    case kSyncClockWrong: return "DB is not synced due to mis-set clock on this device";
    default: return nullptr;
  }
}

bool network_result_ok(int result) {
  return result == kSyncDone || result == kSyncInSync || result == kSyncCopiedFromServer ||
         result == kSyncCopiedToServer;
}

namespace {

// Deletes or resets every listed element; returns 1 when one was missing.
int apply_to_elements(const std::set<uint32_t>& ids, bool deleting) {
  int status = 0;
  for (uint32_t id : ids) {
    element* e = find_item_by_number(id);
    if (!e) {
      log_error("Element with id=%u cannot be found.\n", id);
      status = 1;
    } else if (deleting) {
      element_delete(e);
    } else {
      reset_element(e);
    }
  }
  return status;
}

// Returns 1 when an element was missing, 2 when a category text could not be
// resolved (which stops the batch).
int apply_category_changes(const std::map<uint32_t, std::string>& changes) {
  int status = 0;
  for (const auto& change : changes) {
    int target = resolve_category_text(change.second.c_str());
    if (target < 0) return 2;
    element* e = find_item_by_number(change.first);
    if (!e) {
      log_error("Element with id=%u cannot be found.\n", change.first);
      status = 1;
      continue;
    }
    e->ctgr = static_cast<uint16_t>(target);
    touch_db();
  }
  return status;
}

int run_network(int mode) {
  int result = netsync_no_media(mode, kBatchNetworkConsent);
  if (const char* text = network_result_text(result)) {
    puts(text);
  } else {
    printf("Unknown error (%d)\n", result);
  }
  fflush(stdout);
  return network_result_ok(result) ? 0 : 1;
}

// Opens the database; returns 0, or the exit status after logging why not.
int open_database() {
  const char* directory = requested_data_dir ? requested_data_dir : "";
  int result = qv_init(directory);
  if (result & kInitNotAccessible) {
    log_error("DIR_NOT_ACCESSIBLE\n");
    return 1;
  }
  if (result & kInitLocked) {
    log_error("Tellumo is already running\n");
    return 1;
  }
  if ((result & kInitNewDatabase) == kInitNewDatabase) {
    log_error("Database in this path (%s) doesn't exist.\n", directory);
    // Nothing was loaded, so there is nothing to save; only our lock goes.
    lockfile_remove();
    return 1;
  }
  return 0;
}

}  // namespace

int run_batch(const batch_request& request) {
  int status = open_database();
  if (status) return status;
  status |= apply_to_elements(request.deletes, true);
  status |= apply_to_elements(request.resets, false);
  int changes = apply_category_changes(request.category_changes);
  if (changes) status = 1;
  if (changes != 2 && request.network_mode != kNetworkNone) status |= run_network(request.network_mode);
  if (qv_deinit(0) != 0) {
    log_error("ERROR: the database could not be saved\n");
    status = 1;
  }
  return status;
}
