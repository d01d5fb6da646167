// The catalogue of ready-made learning databases (command 20) and their
// download into the data directory and the queue (command 21). Both work
// without an account.
#pragma once

#include <cstdint>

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
