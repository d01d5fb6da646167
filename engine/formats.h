// The import and export text formats beside the queue file: the program's own
// tagged text (queue.txt syntax), "Q:"/"A:" text, tab-separated text and CSV,
// and the detector that tells them apart.
#pragma once

#include <cstdio>

#include "engine/store.h"

// Export results: the number of items written, or one of these.
constexpr int kExportEmptyDatabase = -1;  // neither elements nor queue items
constexpr int kExportFileExists = -2;     // the target is left untouched
constexpr int kExportCannotCreate = -3;
constexpr int kExportUnknownFormat = -4;  // export_records only

// Detector results.
constexpr int kFormatTagged = 1;
constexpr int kFormatQA = 2;
constexpr int kFormatTsv = 3;
constexpr int kFormatCsv = 4;
constexpr int kFormatUnknown = -1;

// Importers: path and default category; the number of items added.
int import_tagged(const char* path, int default_ctgr);
int tl_import_sm(const char* path, int default_ctgr);
int tl_import(const char* path, int default_ctgr);
int import_csv(const char* path, int default_ctgr);
int detect_import_format(const char* path);

// Exporters: path and category filter (null: all).
int export_tagged(const char* path, const category_filter* filter);
int export_qa(const char* path, const category_filter* filter);
int export_tsv(const char* path, const category_filter* filter);
int export_csv(const char* path, const category_filter* filter);

int export_category_tagged(int ctgr, FILE* f, const category_filter* filter);

void csv_write_pair(FILE* f, const char* question, const char* answer);
void csv_write_field(FILE* f, const char* text);
// Reads one CSV field into buffer (kCsvFieldBytes): 0 read, 1 end of file,
// -1 field too long.
constexpr int kCsvFieldBytes = 8192;
int csv_read_field(FILE* f, char* buffer);

void write_qa_question(FILE* f, const char* text);
void write_qa_answer(FILE* f, const char* text);
// One tab-separated line. The format has no escapes, so a TAB, CR or LF
// inside a text becomes a blank: the line stays one pair for the importer.
void tsv_write_pair(FILE* f, const char* question, const char* answer);

// One item of a selection export: its stored texts (null reads as empty) and
// its category index.
struct export_record {
  const char* question;
  const char* answer;
  int ctgr;
};

// The writer of every export of chosen items (the knowledge manager, the
// search results and the difficult-items manager): writes the records in
// their order to path in format (kFormatTagged, kFormatQA, kFormatTsv or
// kFormatCsv) with the same escaping as the whole-database exporters. The
// tagged format opens a "<category name=...>" block, with the category's own
// name, for every run of consecutive records of one category. An existing
// file is replaced: the caller asks about overwriting first. Returns the
// number of records written; kExportCannotCreate when the file cannot be
// created or written whole (no half-written file is left, and errno holds
// the system's reason on return); kExportUnknownFormat for another format.
int export_records(const char* path, int format, const export_record* records, int count);
