// Import and export of the text formats: tagged text (the queue file's
// syntax, read by append_queue), "Q:"/"A:" text, tab-separated text and CSV.
//
// Design notes
// - Texts are item markup and pass through unchanged; no format escapes or
//   strips the markup. Only CSV quotes, and only what its own syntax needs.
// - An empty CSV field is written as "": the reader skips a bare empty field
//   (it drops a separator and reads on), so writing nothing would shift every
//   later pair.
// - Importers add through queue_item_new, which refuses an item identical to
//   a queued one and cuts texts to the store's limit; its duplicate index
//   keeps a large import linear.
// - Exporters write the elements first, then the queue items, each in list
//   order, and never overwrite an existing file.
// - Each format has one pair writer, shared by the whole-database exporters
//   and export_records (the managers' exports of chosen items), so both
//   escape alike: tagged texts are defused where a closing tag would end
//   them early, CSV fields are quoted, and tab-separated texts lose the TABs
//   and line breaks the format cannot carry.
#include "engine/formats.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/queue_file.h"

namespace {

// Line buffers of the readers.
constexpr int kQaLineBuffer = 8192;
constexpr int kTsvLineBuffer = 16192;
constexpr int kDetectBuffer = 256;
// stdio buffer of the import and export files.
constexpr size_t kFileBuffer = 16384;

bool passes(const category_filter* filter, int ctgr) {
  return !filter || category_in_filter(filter, ctgr);
}

bool close_logged(FILE* f, const char* path) {
  if (fclose(f) == 0) return true;
  log_error("Cannot close \"%s\"; %s\n", path, strerror(errno));
  return false;
}

// Opens the export target, or gives the export's failure code.
FILE* open_export(const char* path, int* code) {
  *code = 0;
  if (!ldb.elements && !ldb.queue) {
    *code = kExportEmptyDatabase;
    return nullptr;
  }
  if (FILE* existing = fopen(path, "r")) {
    fclose(existing);
    *code = kExportFileExists;
    return nullptr;
  }
  FILE* f = fopen(path, "wt");
  if (!f) *code = kExportCannotCreate;
  return f;
}

// Closes an export target; a write that failed (a full disk) gives
// kExportCannotCreate and no half-written file, never a count of items that
// are not all there. errno keeps the reason of the failure.
int finish_export(FILE* f, const char* path, int written) {
  bool failed = ferror(f) != 0;
  int error = errno;
  bool closed = close_logged(f, path);
  if (!closed && !failed) error = errno;
  if (failed) log_error("ERROR: cannot write \"%s\"; %s\n", path, strerror(error));
  if (failed || !closed) {
    remove(path);
    errno = error;
    return kExportCannotCreate;
  }
  return written;
}

typedef void (*pair_writer)(FILE* f, const char* question, const char* answer);

void qa_write_pair(FILE* f, const char* question, const char* answer) {
  write_qa_question(f, question);
  write_qa_answer(f, answer);
  fputc('\n', f);
}

// The pair writer of a flat format; null for the tagged format and others.
pair_writer flat_writer(int format) {
  switch (format) {
    case kFormatQA:
      return qa_write_pair;
    case kFormatTsv:
      return tsv_write_pair;
    case kFormatCsv:
      return csv_write_pair;
    default:
      return nullptr;
  }
}

void write_plain_field(FILE* f, const char* text) {
  for (const char* p = text; *p; ++p) fputc(*p == '\t' || *p == '\n' || *p == '\r' ? ' ' : *p, f);
}

const char* category_name_or_empty(int ctgr) {
  const category* c = category_valid(ctgr) ? category_at(ctgr) : nullptr;
  return c && c->name ? c->name : "";
}

// The flat exporters: elements, then queue items, each through write_pair.
template <class WritePair>
int export_flat(const char* path, const category_filter* filter, WritePair write_pair) {
  int code;
  FILE* f = open_export(path, &code);
  if (!f) return code;
  int written = 0;
  for (const element* e = ldb.elements; e; e = e->next)
    if (passes(filter, e->ctgr)) {
      write_pair(f, e->q ? e->q : "", e->a ? e->a : "");
      ++written;
    }
  for (const queue_item* q = ldb.queue; q; q = q->next)
    if (passes(filter, q->ctgr)) {
      write_pair(f, q->q ? q->q : "", q->a ? q->a : "");
      ++written;
    }
  return finish_export(f, path, written);
}

void write_prefixed(FILE* f, const char* text, const char* prefix) {
  fputs(prefix, f);
  for (const char* p = text; *p; ++p) {
    fputc(*p, f);
    if (*p == '\n') fputs(prefix, f);
  }
  fputc('\n', f);
}

// True when ctgr is a strict ancestor of a category listed in the filter.
bool is_listed_ancestor(const category_filter* filter, int ctgr) {
  if (!filter) return false;
  for (const category_filter* f = filter; *f != -1; ++f) {
    int c = *f;
    if (c < 0 || c >= ldb.category_count) continue;
    for (int steps = 0; steps < ldb.category_count; ++steps) {
      int parent = ldb.categories[c]->parent;
      if (parent == c) break;
      if (parent == ctgr) return true;
      c = parent;
    }
  }
  return false;
}

int export_category(int ctgr, FILE* f, const category_filter* filter, std::vector<char>& visited) {
  visited[ctgr] = 1;
  bool with_items = passes(filter, ctgr);
  if (!with_items && !is_listed_ancestor(filter, ctgr)) return 0;
  int written = 0;
  fprintf(f, "<category name=\"%s\">\n\n", ldb.categories[ctgr]->name);
  for (int j = 0; j < ldb.category_count; ++j)
    if (j != ctgr && ldb.categories[j]->parent == ctgr && !visited[j])
      written += export_category(j, f, filter, visited);
  if (with_items) {
    write_queue_items(ctgr, f, &written);
    for (const element* e = ldb.elements; e; e = e->next)
      if (e->ctgr == ctgr) {
        write_tagged_pair(f, e->q, e->a);
        ++written;
      }
  }
  fputs("</category>\n\n", f);
  return written;
}

// Adds an imported pair; true when the queue took it.
bool add_pair(char* question, char* answer, int default_ctgr) {
  strip_cr(question);
  strip_cr(answer);
  return queue_item_new(question, answer, default_ctgr) != nullptr;
}

void append_capped(std::string& text, const char* more) {
  size_t room = kMaxTextBytes > text.size() ? kMaxTextBytes - text.size() : 0;
  text.append(more, strnlen(more, room));
}

bool is_own_queue_file(const char* path) {
  char a[PATH_MAX], b[PATH_MAX];
  std::string queue = data_path("queue.txt");
  if (realpath(path, a) && realpath(queue.c_str(), b)) return strcmp(a, b) == 0;
  return queue == path;
}

}  // namespace

int import_tagged(const char* path, int default_ctgr) {
  touch_db();
  return append_queue(path, default_ctgr);
}

int tl_import_sm(const char* path, int default_ctgr) {
  FILE* f = fopen(path, "rt");
  if (!f) {
    log_error("ERROR: tl_import_sm(): cannot open \"%s\" file; %s\n", path, strerror(errno));
    return 0;
  }
  static char line[kQaLineBuffer];
  std::string question, answer;
  int state = 0, added = 0;
  bool first = true;
  auto complete = [&]() {
    if (add_pair(&question[0], &answer[0], default_ctgr)) ++added;
  };
  while (fgets(line, sizeof line, f)) {
    if (first) strip_bom(line);
    first = false;
    line[strcspn(line, "\n")] = '\0';
    const char* text = strlen(line) > 3 ? line + 3 : "";
    char kind = line[0];
    if (state == 0) {
      if (kind == 'Q') {
        question.assign(text, strnlen(text, kMaxTextBytes));
        state = 1;
      }
    } else if (state == 1) {
      if (kind == 'Q') {
        append_capped(question, "\n");
        append_capped(question, text);
      } else if (kind == 'A') {
        answer.assign(text, strnlen(text, kMaxTextBytes));
        state = 2;
      }
    } else if (kind == 'A') {
      append_capped(answer, "\n");
      append_capped(answer, text);
    } else {
      complete();
      state = 0;
      if (strncmp(line, "Q:", 2) == 0) {
        log_error("WARNING: tl_import_sm(): Whoa. \"Q:\" just after an \"A:\", I will read it, but "
                  "I'm not sure the file has the right format.\n");
        question.assign(text, strnlen(text, kMaxTextBytes));
        state = 1;
      }
    }
  }
  if (state == 1) log_error("ERROR: tl_import_sm(): lack of \"A:\"; corrupted SM file?\n");
  if (state == 2) complete();
  close_logged(f, path);
  return added;
}

int tl_import(const char* path, int default_ctgr) {
  if (is_own_queue_file(path)) {
    log_error("ERROR: tl_import(): f_in_name the same as QUEUE_FILE, aborting!\n");
    return 0;
  }
  FILE* f = fopen(path, "rt");
  if (!f) {
    log_error("ERROR: tl_import(): cannot open \"%s\" file; %s\n", path, strerror(errno));
    return 0;
  }
  static char file_buffer[kFileBuffer];
  setvbuf(f, file_buffer, _IOFBF, sizeof file_buffer);
  static char line[kTsvLineBuffer];
  int added = 0;
  bool first = true;
  while (fgets(line, sizeof line, f)) {
    if (first) strip_bom(line);
    first = false;
    char* tab = strchr(line, '\t');
    if (!tab) continue;
    *tab = '\0';
    char* answer = tab + 1;
    answer[strcspn(answer, "\n")] = '\0';
    strip_cr(answer);
    if (queue_item_new(line, answer, default_ctgr)) ++added;
  }
  close_logged(f, path);
  return added;
}

// The importers' streams belong to this one thread, so the characters are
// read without taking the stream's lock each time.
int csv_read_field(FILE* f, char* buffer) {
  int c = getc_unlocked(f);
  // A CRLF line end after a quoted field counts as the line end, or its CR
  // would become a field of its own and shift every later pair.
  if (c == '\r') {
    int next = getc_unlocked(f);
    if (next == '\n')
      c = next;
    else if (next != EOF)
      ungetc(next, f);
  }
  if (c == '\n' || c == ',') c = getc_unlocked(f);
  if (c == EOF) return 1;
  int n = 0;
  if (c != '"') {
    while (c != EOF && c != '\n' && c != ',') {
      if (n >= kCsvFieldBytes - 1) return -1;
      buffer[n++] = static_cast<char>(c);
      c = getc_unlocked(f);
    }
    buffer[n] = '\0';
    return 0;
  }
  for (;;) {
    c = getc_unlocked(f);
    if (c == EOF) break;
    if (c == '"') {
      int next = getc_unlocked(f);
      if (next != '"') {
        if (next != EOF) ungetc(next, f);
        break;
      }
    }
    if (n >= kCsvFieldBytes - 1) return -1;
    buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  return 0;
}

int import_csv(const char* path, int default_ctgr) {
  FILE* f = fopen(path, "rt");
  if (!f) return 0;
  static char file_buffer[kFileBuffer];
  setvbuf(f, file_buffer, _IOFBF, sizeof file_buffer);
  static char question[kCsvFieldBytes], answer[kCsvFieldBytes];
  int added = 0;
  while (csv_read_field(f, question) == 0 && csv_read_field(f, answer) == 0)
    if (add_pair(question, answer, default_ctgr)) ++added;
  close_logged(f, path);
  return added;
}

int detect_import_format(const char* path) {
  FILE* f = fopen(path, "rt");
  if (!f) return kFormatUnknown;
  char piece[kDetectBuffer];
  int result = kFormatUnknown;
  bool first = true;
  while (fgets(piece, sizeof piece, f)) {
    strip_bom(piece);
    if (first) {
      first = false;
      if (strncmp(piece, "Q:", 2) == 0) {
        result = kFormatQA;
        break;
      }
      const char* tab = piece[0] ? strchr(piece + 1, '\t') : nullptr;
      if (tab && tab[1] != '\0') {
        result = kFormatTsv;
        break;
      }
    }
    if (strncmp(piece, "<category", 9) == 0 || strncmp(piece, "<q>", 3) == 0) {
      result = kFormatTagged;
      break;
    }
    if (strchr(piece, ',')) result = kFormatCsv;
  }
  fclose(f);
  return result;
}

void csv_write_field(FILE* f, const char* text) {
  if (*text == '\0') {
    fputs("\"\"", f);
    return;
  }
  if (!strpbrk(text, ",\n\"")) {
    fputs(text, f);
    return;
  }
  fputc('"', f);
  for (const char* p = text; *p; ++p) {
    if (*p == '"') fputc('"', f);
    fputc(*p, f);
  }
  fputc('"', f);
}

void csv_write_pair(FILE* f, const char* question, const char* answer) {
  csv_write_field(f, question);
  fputc(',', f);
  csv_write_field(f, answer);
  fputc('\n', f);
}

void write_qa_question(FILE* f, const char* text) { write_prefixed(f, text, "Q: "); }
void write_qa_answer(FILE* f, const char* text) { write_prefixed(f, text, "A: "); }

void tsv_write_pair(FILE* f, const char* question, const char* answer) {
  write_plain_field(f, question);
  fputc('\t', f);
  write_plain_field(f, answer);
  fputc('\n', f);
}

int export_qa(const char* path, const category_filter* filter) {
  return export_flat(path, filter, qa_write_pair);
}

int export_tsv(const char* path, const category_filter* filter) {
  return export_flat(path, filter, tsv_write_pair);
}

int export_csv(const char* path, const category_filter* filter) {
  return export_flat(path, filter, csv_write_pair);
}

int export_category_tagged(int ctgr, FILE* f, const category_filter* filter) {
  std::vector<char> visited(ldb.category_count, 0);
  return export_category(ctgr, f, filter, visited);
}

int export_tagged(const char* path, const category_filter* filter) {
  int code;
  FILE* f = open_export(path, &code);
  if (!f) return code;
  std::vector<char> visited(ldb.category_count, 0);
  int written = 0;
  for (int i = 0; i < ldb.category_count; ++i)
    if (!visited[i] && category_is_root(i)) written += export_category(i, f, filter, visited);
  return finish_export(f, path, written);
}

int export_records(const char* path, int format, const export_record* records, int count) {
  pair_writer write_pair = flat_writer(format);
  if (!write_pair && format != kFormatTagged) return kExportUnknownFormat;
  FILE* f = fopen(path, "wt");
  if (!f) return kExportCannotCreate;
  static char file_buffer[kFileBuffer];
  setvbuf(f, file_buffer, _IOFBF, sizeof file_buffer);
  int open_category = -1;
  for (int i = 0; i < count; ++i) {
    const export_record& r = records[i];
    const char* q = r.question ? r.question : "";
    const char* a = r.answer ? r.answer : "";
    if (write_pair) {
      write_pair(f, q, a);
      continue;
    }
    if (i == 0 || r.ctgr != open_category) {
      if (i > 0) fputs("</category>\n\n\n", f);
      fprintf(f, "<category name=\"%s\">\n\n", category_name_or_empty(r.ctgr));
      open_category = r.ctgr;
    }
    write_tagged_pair(f, q, a);
  }
  if (!write_pair && count > 0) fputs("</category>\n\n", f);
  return finish_export(f, path, count);
}
