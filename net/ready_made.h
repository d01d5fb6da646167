// The catalogue of ready-made learning databases (command 20) and their
// download into the data directory and the queue (command 21). Both work
// without an account.
#pragma once

#include <cstdint>
#include <string>

struct qa_digest {
  uint32_t q_crc;  // text_crc of the question
  uint32_t a_crc;  // text_crc of the answer
};
// qsort order: question checksum, then answer checksum, both unsigned.
int qa_digest_compare(const void* a, const void* b);

enum ready_made_language { kReadyNeutral = 0, kReadyEnglish = 1, kReadyPolish = 2, kReadyOther = 3 };

struct ready_made_entry {
  char* name;          // at most 255 bytes; names the database in command 21
  char* description;
  char* info;          // plain text or an "http://" link
  char* author;
  char* licence;
  uint8_t language;    // ready_made_language
  uint32_t item_count; // pairs
  uint32_t installed;  // pairs the local database already holds
  uint32_t size_kib;
  uint32_t file_count;
  char* buy_link;      // empty when free to download
  qa_digest* pairs;
};

// 0 with the catalogue in *list (count entries); -1/-3 no connection; -100
// login refused; -4 login failed; 1 other failures (the entries read whole
// before the failure stay in *list).
int net_list_ready_made_dbs(ready_made_entry** list, int language, int* count);
// 0 installed; -1/-3 no connection; -100 refused; -4 login failed; 1 no
// challenge, send failure or network exception; -5, -6, -7 a name length,
// name or size did not come; -8 a file could not be received.
int net_download_ready_made_db(const char* name);
void ready_made_list_free(ready_made_entry* list, int count);

// What the ready-made databases window shows and does around the commands.
// Language filter bits: 1 neutral, 2 English, 4 Polish, 8 other; an entry
// of an unknown language is always shown.
bool ready_made_shown(const ready_made_entry& entry, int language_filter);
// installed x 100 / items, truncated; 0 when either is 0.
int ready_made_installed_percent(const ready_made_entry& entry);
// "-" for 0 or 1 %, "+" from 96 %, else "p% (installed)".
std::string ready_made_installed_text(const ready_made_entry& entry);
// The list row: name, description, items, installed, size in MB, files,
// author, tab-separated.
std::string ready_made_row_text(const ready_made_entry& entry);

struct ready_made_install_result {
  int result;      // net_download_ready_made_db's result
  int new_items;   // queue items the download added
  int duplicates;  // of those, removed again: the database already held them
};
// Downloads the database, then deletes every new queue item whose question
// and answer (markup removed) equal those of an element or queue item that
// existed before. New items are not compared with each other.
ready_made_install_result ready_made_install(const char* name);
