// The queue file (queue.txt, queue-append.txt and the tagged export share its
// syntax): the writer save_queue, the reader append_queue and the small line
// helpers both sides use. The foreign formats live in formats.h.
#pragma once

#include <cstdio>
#include <cstdint>
#include <vector>

struct element;
struct queue_item;

// Writes queue.txt through queue.tmp. Before writing it renumbers the queue
// ids to file order (1, 2, ...) and rewrites every stick that names a queue
// item, so that the ids the reader hands out on the next open name the same
// items. Returns 0 on success.
int save_queue();

// The first half of save_queue, for a save of several files (save_all):
// writes the queue into tmp_path and finishes it (flushed, synced, closed),
// with the elements of extra added at its end as queue items in their
// categories. 0 on success; on failure tmp_path is removed.
int write_queue_file(const char* tmp_path, const std::vector<const element*>& extra);

// Reads a file in queue syntax and appends its items to the queue; items
// outside any category go to default_ctgr. Media files named by the items are
// copied into the data directory when the file lies elsewhere. Returns the
// number of items added.
int append_queue(const char* path, int default_ctgr);

// Renumbers the queue ids to the order save_queue writes them and rewrites
// the sticks of elements and queue items that name queue ids. save_queue
// calls it; a caller that writes elements.bin before queue.txt calls it first
// so both files agree.
void queue_renumber_ids();

// Writes the queue items of exactly category ctgr with their stick runs,
// adding one to *counter per item.
void write_queue_items(int ctgr, FILE* f, int* counter);

// Writes one item as "<q>%s</q>\n<a>%s</a>\n\n", with any closing tag inside
// the texts that would end them early on reading defused ("[/]>").
void write_tagged_pair(FILE* f, const char* question, const char* answer);

bool queue_hstick_is_next(const queue_item* item, int ctgr);
bool queue_sstick_is_next(const queue_item* item, int ctgr);

// Decimal digits at the start of text (at most 15) as a signed 32-bit number.
uint32_t parse_stick_id(const char* text);

void strip_bom(char* line);
void strip_cr(char* text);

// Creates every missing directory of path (mode 0777), ignoring one trailing
// '/'. Returns 0 or the failing mkdir result.
int make_dirs(const char* path);
