// The database synchronisation with the server (commands 14 and 18): digests,
// checksums, the element-id tree, and the download and upload halves that
// download.cpp and upload.cpp implement.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/store.h"
#include "net/chunk_stream.h"

// The 24 bytes of an element's scheduling fields on the wire: tmtrpt,
// stmtrpt, ctgr, livl, rllivl, ivl, rp, gr (u16 each), sstick, hstick (u32).
constexpr int kScheduleBytes = 24;
void pack_schedule(const element* e, unsigned char out[kScheduleBytes]);
void unpack_schedule(element* e, const unsigned char in[kScheduleBytes]);

// The 18 bytes of a category's colours (qbgclr, abgclr, qfntclr, afntclr,
// u32 each) and parent (u16) on the wire and in its checksum.
constexpr int kCategoryFieldBytes = 18;
void pack_category_fields(const category* c, unsigned char out[kCategoryFieldBytes]);
void unpack_category_fields(category* c, const unsigned char in[kCategoryFieldBytes]);

uint32_t text_crc(const char* text);
uint32_t element_sched_crc(const element* e);
uint32_t categories_crc();

// The element ids of one synchronisation: every element findable by its id,
// each id once, in an open-addressing table built in one pass over the list
// (a lookup is one probe where a search tree would chase twenty pointers at a
// million elements). A node pointer stays valid until the next insertion.
struct element_tree_node {
  element* e;       // null: a free slot
  uint32_t id;      // the id the element was filed under
  uint8_t deleted;  // the server deletes the element; done when the table is freed
};
void make_ids_unique();
// 0 when e's id was free (e is then filed under it), non-zero when taken.
int element_tree_insert(element* e);
element_tree_node* element_tree_find(uint32_t id);
// Makes an element that a download adds findable for the rest of it.
void element_tree_add_new(element* e);
// Room for `more` elements beyond those filed.
void element_tree_reserve(size_t more);
// Frees the table of this synchronisation, deleting the elements the server deleted.
void element_tree_apply_deletions();

// The queue digests of one synchronisation, sorted for binary search.
struct queue_digest {
  uint32_t q_crc;
  uint32_t a_crc;
  uint16_t ctgr;
  queue_item* item;  // null once this download has deleted it
};
void ccs_send_queue_digests(ccs* s);
void queue_digests_sort();
queue_digest* queue_digest_find(uint32_t q_crc, uint32_t a_crc, uint16_t ctgr);
void sync_free_state();

// Server state of the running synchronisation.
struct sync_server_state {
  uint32_t time_of_start;  // T
  uint32_t last_modified;  // M
  uint32_t offset;         // O
};

// Raised for a request or key that names no local item.
constexpr int kErrUploadUnknownElement = 12719;
constexpr int kErrUploadUnknownQueueItem = 12720;

// A short read or a failed send inside the exchange: the failure path
// without a log line.
struct sync_failure {};

// The halves of the record exchange; both raise net exceptions on failure.
// The download receives everything first and applies it only after the last byte.
void sync_download(int socket, const sync_server_state& state);
// What a download may hold before it is applied (texts and records, 512 MiB);
// tests lower it.
extern size_t sync_download_limit_bytes;
void sync_discard_download();
void sync_upload(int socket, int consent);
