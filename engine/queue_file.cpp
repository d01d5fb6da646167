// The queue file: save_queue writes queue.txt, append_queue reads any file in
// the same tagged syntax (queue.txt, queue-append.txt, a tagged export).
//
// Design notes
// - A tag counts only at the very start of a line. Everything else is text.
// - Stickiness between consecutive queue items of one category travels as
//   <hs>/<ss> runs: the reader sticks every item read inside a run to the item
//   read after it, and the closing tag unsticks the last one. A run is closed
//   as soon as its item does not stick to the next item of the category, so a
//   reload never sticks unrelated items together.
// - A stick that names something else (an element, or a queue item further
//   away) is written as an explicit <hstick=N>/<sstick=N> line before the item.
//   Queue ids are not stored: the reader hands out 1, 2, ... in file order. So
//   the writer first renumbers the queue to file order and rewrites every stick
//   that names a queue item; the ids it writes are then the ids the next open
//   gives.
// - A text must not hold what ends it early on reading ("</q>" in a question,
//   a "</a>" the answer-end rule would take in an answer): such texts are
//   defused in memory before writing ("[/]>", as the clipboard grabber does)
//   and a warning is logged.
// The import and export of other formats live in formats.cpp.
#include "engine/queue_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/db_files.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/store.h"

namespace {

// The category stack: bottom entry -1 plus at most 63 open categories.
constexpr int kCategoryStackSize = 64;
// parse_stick_id reads at most this many digits.
constexpr int kMaxStickDigits = 15;

const char* const kQueueHeader =
    "queue.txt\n"
    "Here are items (if any) that are waiting for introduction into learning process.\n"
    "Lines that don't begin with <q>, <a> or <category\n"
    "are ignored (unless a tag is already opened).\n"
    "Tellumo DELETES element taken from this file (so it goes to the learning process only once).\n"
    "Format:\n"
    "\t<q>Question?</q>\n"
    "\t<a>An answer!</a>\n"
    "\n"
    "\t<q>questions\n"
    "\tand answers</q>\n"
    "\t<a>can\n"
    "\tbe\n"
    "\tmulti-line</q>\n"
    "\n"
    "\t<category name=\"blah\">\n"
    "\titem(s) here\n"
    "\t</category>\n"
    "\n"
    "Items without category go into default category (i.e. the first category that is listed in any dialog with categories).\n"
    "This file should be saved using UTF-8 encoding.\n"
    "\n";

bool starts_with(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Appends a read item at the end of the queue: the reader keeps file order
// and, like the file it reads, does not look for duplicates.
void queue_append_read_item(queue_item* q) {
  if (ldb.queue_tail)
    ldb.queue_tail->next = q;
  else
    ldb.queue = q;
  ldb.queue_tail = q;
  ++ldb.queue_count;
}

// Directory part of a path, with its trailing '/'; empty for a bare name.
std::string directory_of(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? std::string(path, slash - path + 1) : std::string();
}

// ---------------------------------------------------------------- writing

// The queue items of every category, in list order.
std::vector<std::vector<queue_item*>> items_by_category() {
  std::vector<std::vector<queue_item*>> items(ldb.category_count);
  for (queue_item* q = ldb.queue; q; q = q->next) {
    if (q->ctgr >= ldb.category_count) {
      log_error("Element in queue has invalid category, moving it to first main category "
                "(elq->ctgr=%d, Categories=%d)\n",
                q->ctgr, ldb.category_count);
      q->ctgr = 0;
      queue_index_invalidate();  // the duplicate index keys on the category
    }
    if (ldb.category_count > 0) items[q->ctgr].push_back(q);
  }
  return items;
}

// Item counts summed up the tree: a category's count covers its subtree.
std::vector<int> subtree_counts(const std::vector<std::vector<queue_item*>>& items) {
  int n = ldb.category_count;
  std::vector<int> counts(n, 0);
  for (int i = n - 1; i >= 0; --i) {
    int own = static_cast<int>(items[i].size());
    if (own == 0) continue;
    counts[i] += own;
    // The step bound keeps a damaged tree (a parent loop) from hanging us.
    int c = i;
    for (int steps = 0; steps < n; ++steps) {
      int p = ldb.categories[c]->parent;
      if (p == c || p < 0 || p >= n) break;
      counts[p] += own;
      c = p;
    }
  }
  return counts;
}

// Walks the categories in the order save_queue writes them: roots in index
// order, each with its children first and its own items last.
template <class Enter, class Leave>
void walk_category(int c, const std::vector<int>& counts, std::vector<char>& visited,
                   Enter& enter, Leave& leave) {
  visited[c] = 1;
  enter(c);
  for (int j = 0; j < ldb.category_count; ++j)
    if (j != c && ldb.categories[j]->parent == c && !visited[j] && counts[j] > 0)
      walk_category(j, counts, visited, enter, leave);
  leave(c);
}

template <class Enter, class Leave>
void walk_queue_tree(const std::vector<int>& counts, Enter enter, Leave leave) {
  std::vector<char> visited(ldb.category_count, 0);
  for (int i = 0; i < ldb.category_count; ++i)
    if (!visited[i] && category_is_root(i) && counts[i] > 0)
      walk_category(i, counts, visited, enter, leave);
}

// Replaces "</x>" at p with "[/]>" (x stays).
void defuse_at(char* p) {
  p[0] = '[';
  p[2] = ']';
}

bool defuse_all(char* text, const char* tag) {
  bool changed = false;
  for (char* p = strstr(text, tag); p; p = strstr(p + 4, tag)) {
    defuse_at(p);
    changed = true;
  }
  return changed;
}

// The reader looks for an answer's end in each line by itself, so every line
// of the answer must hold no end the rule would take, and the last line must
// still let the appended "</a>" be found.
bool defuse_answer(char* text) {
  bool changed = false;
  char* line = text;
  for (;;) {
    char* eol = strchr(line, '\n');
    std::string piece(line, eol ? eol - line : strlen(line));
    for (;;) {
      const char* end = find_answer_end(piece.c_str());
      if (!end) break;
      size_t off = end - piece.c_str();
      defuse_at(&piece[off]);
      defuse_at(line + off);
      changed = true;
    }
    if (!eol) {
      std::string closed = piece + "</a>";
      const char* end = find_answer_end(closed.c_str());
      if (!end || static_cast<size_t>(end - closed.c_str()) != piece.size()) {
        // An open link on the last line would swallow the closing tag.
        for (char* p = strstr(line, "<a href="); p; p = strstr(p + 1, "<a href=")) {
          *p = '[';
          changed = true;
        }
      }
      break;
    }
    line = eol + 1;
  }
  return changed;
}

// True when the item's texts changed.
bool defuse_item(queue_item* q) {
  bool changed = q->q && defuse_all(q->q, "</q>");
  if (q->a && defuse_answer(q->a)) changed = true;
  if (changed)
    log_error("WARNING: queue item %lu held a closing tag of the queue file; written as [/]>\n",
              static_cast<unsigned long>(q->id));
  return changed;
}

void renumber(const std::vector<std::vector<queue_item*>>& items, const std::vector<int>& counts) {
  std::unordered_map<uint32_t, uint32_t> new_id;
  uint32_t next = 1;
  walk_queue_tree(
      counts, [](int) {},
      [&](int c) {
        for (queue_item* q : items[c]) new_id[q->id] = next++;
      });
  // A stick value that is an element's id names that element, as lookups do.
  std::unordered_set<uint32_t> element_ids;
  for (element* e = ldb.elements; e; e = e->next) element_ids.insert(e->id);
  auto remap = [&](uint32_t& stick) {
    if (stick == 0 || element_ids.count(stick)) return;
    auto it = new_id.find(stick);
    if (it != new_id.end()) stick = it->second;
  };
  for (element* e = ldb.elements; e; e = e->next) {
    remap(e->sstick);
    remap(e->hstick);
  }
  for (queue_item* q = ldb.queue; q; q = q->next) {
    remap(q->sstick);
    remap(q->hstick);
  }
  for (queue_item* q = ldb.queue; q; q = q->next) {
    auto it = new_id.find(q->id);
    if (it != new_id.end()) q->id = it->second;
  }
  ldb.next_queue_id = next;
}

void write_items(const std::vector<queue_item*>& items, FILE* f, int* counter) {
  bool in_hard = false, in_soft = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const queue_item* q = items[i];
    const queue_item* next = i + 1 < items.size() ? items[i + 1] : nullptr;
    bool hard_next = q->hstick != 0 && next && q->hstick == next->id;
    bool soft_next = q->sstick != 0 && next && q->sstick == next->id;
    if (!in_hard && hard_next) {
      fputs("<hs>\n\n", f);
      in_hard = true;
    }
    if (!in_soft && soft_next) {
      fputs("<ss>\n\n", f);
      in_soft = true;
    }
    // Both lines when both sticks name distant items, so neither is lost.
    if (q->hstick != 0 && !hard_next) fprintf(f, "<hstick=%lu>\n", static_cast<unsigned long>(q->hstick));
    if (q->sstick != 0 && !soft_next) fprintf(f, "<sstick=%lu>\n", static_cast<unsigned long>(q->sstick));
    write_tagged_pair(f, q->q, q->a);
    if (in_hard && !hard_next) {
      fputs("</hs>\n\n", f);
      in_hard = false;
    }
    if (in_soft && !soft_next) {
      fputs("</ss>\n\n", f);
      in_soft = false;
    }
    ++*counter;
  }
}

bool close_logged(FILE* f, const char* path) {
  if (fclose(f) == 0) return true;
  log_error("Cannot close \"%s\"; %s\n", path, strerror(errno));
  return false;
}

// ---------------------------------------------------------------- reading

struct queue_reader {
  int stack[kCategoryStackSize];
  int depth = 0;          // entries above the bottom -1
  int overflow = 0;       // category tags opened beyond the stack, still to close
  bool hard_run = false, soft_run = false;
  uint32_t pending_h = 0, pending_s = 0;  // explicit stick lines for the next item
  queue_item* last = nullptr;             // the item read last from this file
  uint32_t last_explicit_h = 0, last_explicit_s = 0;
  std::string acc;
  std::string question;
  int state = 0;
  int added = 0;
  int default_ctgr = 0;
  const char* media_dir = nullptr;

  int current() const { return depth > 0 ? stack[depth] : -1; }

  void push_category(const char* line) {
    const char* name = line + strlen("<category name=");
    if (*name == '"') ++name;
    const char* end = strchr(name, '"');
    if (!end) end = strchr(name, '>');
    if (!end) end = name + strcspn(name, "\r\n");
    std::string n(name, end - name);
    int c = category_find_or_add(n.c_str(), current());
    if (depth + 1 < kCategoryStackSize)
      stack[++depth] = c;
    else
      ++overflow;  // too deep: its items go to the deepest category we hold
  }

  void pop_category() {
    if (overflow > 0)
      --overflow;
    else if (depth > 0)
      --depth;
    else
      log_error("WARNING: excessive </category> tag detected.\n");
  }

  queue_item* last_item() const { return last ? last : ldb.queue_tail; }

  void end_hard_run() {
    hard_run = false;
    if (queue_item* q = last_item()) q->hstick = last ? last_explicit_h : 0;
  }
  void end_soft_run() {
    soft_run = false;
    if (queue_item* q = last_item()) q->sstick = last ? last_explicit_s : 0;
  }

  // Accumulated texts drop CRs and are held to the store's text limit.
  void accumulate(const char* text) {
    for (const char* p = text; *p; ++p)
      if (*p != '\r' && acc.size() < static_cast<size_t>(kMaxTextBytes)) acc += *p;
  }

  void complete(std::string answer) {
    if (question.size() > static_cast<size_t>(kMaxTextBytes)) question.resize(kMaxTextBytes);
    if (answer.size() > static_cast<size_t>(kMaxTextBytes)) answer.resize(kMaxTextBytes);
    if (media_dir) copy_item_media(question.c_str(), answer.c_str(), media_dir);
    queue_item* q = static_cast<queue_item*>(xmalloc(sizeof(queue_item)));
    q->next = nullptr;
    q->q = xstrdup(question.c_str());
    q->a = xstrdup(answer.c_str());
    q->ctgr = static_cast<uint16_t>(current() >= 0 ? current() : default_ctgr);
    q->id = ldb.next_queue_id++;
    q->hstick = hard_run ? q->id + 1 : pending_h;
    q->sstick = soft_run ? q->id + 1 : pending_s;
    queue_append_read_item(q);
    last = q;
    last_explicit_h = pending_h;
    last_explicit_s = pending_s;
    pending_h = pending_s = 0;
    ++added;
    state = 0;
  }

  void between_items(const char* line) {
    if (line[0] != '<') return;
    switch (line[1]) {
      case '/':
        if (starts_with(line, "</category>")) pop_category();
        else if (starts_with(line, "</hs>")) end_hard_run();
        else if (starts_with(line, "</ss>")) end_soft_run();
        break;
      case 'c':
        if (starts_with(line, "<category name=")) push_category(line);
        break;
      case 'h':
        if (starts_with(line, "<hs>")) hard_run = true;
        else if (starts_with(line, "<hstick=")) pending_h = parse_stick_id(line + 8);
        break;
      case 's':
        if (starts_with(line, "<ss>")) soft_run = true;
        else if (starts_with(line, "<sstick=")) pending_s = parse_stick_id(line + 8);
        break;
      case 'q':
        if (starts_with(line, "<q>")) {
          const char* text = line + 3;
          const char* end = strstr(text, "</q>");
          if (end) {
            question.assign(text, end - text);
            state = 2;
          } else {
            acc.clear();
            accumulate(text);
            state = 1;
          }
        }
        break;
      default:
        break;
    }
  }

  void line(const char* line) {
    switch (state) {
      case 0:
        between_items(line);
        break;
      case 1: {
        const char* end = strstr(line, "</q>");
        if (end) {
          question = acc + std::string(line, end - line);
          state = 2;
        } else {
          accumulate(line);
        }
        break;
      }
      case 2:
        if (starts_with(line, "<a>")) {
          const char* text = line + 3;
          const char* end = find_answer_end(text);
          if (end) {
            complete(std::string(text, end - text));
          } else {
            acc.clear();
            accumulate(text);
            state = 3;
          }
        }
        break;
      case 3: {
        const char* end = find_answer_end(line);
        if (end)
          complete(acc + std::string(line, end - line));
        else
          accumulate(line);
        break;
      }
    }
  }
};

// True when the file's directory is the data directory, so media it names are
// already in place.
bool is_data_directory(const std::string& dir) {
  std::string d = dir.empty() ? std::string(".") : dir;
  return same_directory(d.c_str(), ldb.data_dir);
}

// Items written after the queue's own, each inside the tags of its category
// path. Coming last, they leave the ids of the queue's items (file order) as
// the file without them gives.
void write_extra_items(FILE* f, const std::vector<const element*>& extra) {
  for (const element* e : extra) {
    std::vector<int> path;  // from the item's category up to its root
    int c = e->ctgr < ldb.category_count ? e->ctgr : 0;
    while (static_cast<int>(path.size()) < kCategoryStackSize - 1) {
      path.push_back(c);
      int parent = ldb.categories[c]->parent;
      if (parent == c || parent >= ldb.category_count) break;
      c = parent;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it)
      fprintf(f, "<category name=\"%s\">\n\n", ldb.categories[*it]->name);
    write_tagged_pair(f, e->q, e->a);
    for (size_t k = 0; k < path.size(); ++k) fputs("</category>\n\n", f);
  }
}

}  // namespace

// ---------------------------------------------------------------- public

void queue_renumber_ids() {
  auto items = items_by_category();
  renumber(items, subtree_counts(items));
}

int write_queue_file(const char* tmp_path, const std::vector<const element*>& extra) {
  FILE* f = fopen(tmp_path, "wt");
  if (!f) {
    log_error("ERROR: can't open queue.txt file for writing.\n");
    return 1;
  }
  if (ldb.file_buffer) setvbuf(f, ldb.file_buffer, _IOFBF, 16384);
  fputs(kQueueHeader, f);
  auto items = items_by_category();
  auto counts = subtree_counts(items);
  renumber(items, counts);
  bool texts_changed = false;
  for (queue_item* q = ldb.queue; q; q = q->next) texts_changed |= defuse_item(q);
  // The duplicate index keys on the texts.
  if (texts_changed) queue_index_invalidate();
  int written = 0;
  walk_queue_tree(
      counts,
      [&](int c) { fprintf(f, "<category name=\"%s\">\n\n", ldb.categories[c]->name); },
      [&](int c) {
        write_items(items[c], f, &written);
        fputs("</category>\n\n", f);
      });
  write_extra_items(f, extra);
  return finish_temp_file(f, tmp_path, false) == 0 ? 0 : 1;
}

int save_queue() {
  std::string tmp = data_path("queue.tmp");
  std::string path = data_path("queue.txt");
  if (write_queue_file(tmp.c_str(), {}) != 0) return 1;
  // The new file replaces the old one in one rename, and only when complete.
  return rename_temp_file(tmp.c_str(), path.c_str()) == 0 ? 0 : 1;
}

int append_queue(const char* path, int default_ctgr) {
  FILE* f = fopen(path, "rt");
  if (!f) return 0;
  queue_reader r;
  r.stack[0] = -1;
  r.default_ctgr = default_ctgr;
  std::string source_dir = directory_of(path);
  if (!is_data_directory(source_dir)) r.media_dir = source_dir.c_str();
  // Whole physical lines: a line cut at a buffer's end could split the very
  // "</q>" or "</a>" that ends a long text, and every later item would be
  // swallowed into it.
  char* line = nullptr;
  size_t capacity = 0;
  bool first = true;
  while (getline(&line, &capacity, f) >= 0) {
    if (first) strip_bom(line);
    first = false;
    r.line(line);
  }
  free(line);
  if (r.state != 0) log_error("%s(), state=%d\n", "append_queue", r.state);
  close_logged(f, path);
  return r.added;
}

void write_tagged_pair(FILE* f, const char* question, const char* answer) {
  std::string q = question ? question : "";
  std::string a = answer ? answer : "";
  defuse_all(&q[0], "</q>");
  defuse_answer(&a[0]);
  fprintf(f, "<q>%s</q>\n<a>%s</a>\n\n", q.c_str(), a.c_str());
}

void write_queue_items(int ctgr, FILE* f, int* counter) {
  std::vector<queue_item*> items;
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (q->ctgr == ctgr) items.push_back(q);
  write_items(items, f, counter);
}

namespace {
const queue_item* next_in_category(const queue_item* item, int ctgr) {
  for (const queue_item* q = item->next; q; q = q->next)
    if (q->ctgr == ctgr) return q;
  return nullptr;
}
}  // namespace

bool queue_hstick_is_next(const queue_item* item, int ctgr) {
  const queue_item* next = item->hstick ? next_in_category(item, ctgr) : nullptr;
  return next && next->id == item->hstick;
}

bool queue_sstick_is_next(const queue_item* item, int ctgr) {
  const queue_item* next = item->sstick ? next_in_category(item, ctgr) : nullptr;
  return next && next->id == item->sstick;
}

uint32_t parse_stick_id(const char* text) {
  long long value = 0;
  for (int i = 0; i < kMaxStickDigits && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

void strip_bom(char* line) {
  if (static_cast<unsigned char>(line[0]) == 0xEF && static_cast<unsigned char>(line[1]) == 0xBB &&
      static_cast<unsigned char>(line[2]) == 0xBF)
    memmove(line, line + 3, strlen(line + 3) + 1);
}

void strip_cr(char* text) {
  char* out = text;
  for (char* p = text; *p; ++p)
    if (*p != '\r') *out++ = *p;
  *out = '\0';
}

int make_dirs(const char* path) {
  std::string p = path;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string prefix = p.substr(0, i);
    struct stat st;
    if (stat(prefix.c_str(), &st) == 0) continue;
    int rc = mkdir(prefix.c_str(), 0777);
    if (rc != 0 && errno != EEXIST) return rc;
  }
  return 0;
}
