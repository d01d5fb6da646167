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
