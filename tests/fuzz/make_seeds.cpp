// Writes the seed corpora of the fuzz targets: database files, queue files
// and exports written by the program's own writers from small stores, and
// the answers of the loopback test server (tests/net/support/) recorded
// while the client talked to it. The old XML dialect, which the program no
// longer writes, and the HTTP answers are written out here by hand.
//
//   build-fuzz/fuzz/make_fuzz_seeds tests/fuzz/corpus
//
// Each seed goes to <corpus>/<target>/seed-<name>; regression inputs that
// sit beside them are left alone. The output is the same on every run.
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/db_files.h"
#include "engine/formats.h"
#include "engine/lifecycle.h"
#include "engine/queue_file.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"
#include "net/chunk_stream.h"
#include "net/media_exchange.h"
#include "net/net_api.h"
#include "net/online.h"
#include "net/ready_made.h"
#include "net/session.h"
#include "net/support/server_media.h"
#include "net/support/server_online.h"
#include "net/support/test_server.h"

namespace {

// Every seed path is built below this directory. main sets it once from its argument before the
// first call of seed(), and nothing changes it afterwards. The builders below share more than
// this: they all work on the one open store, scheduler and client session, so each sets up the
// state it needs first and the order of the calls in main matters.
std::string corpus;

// Creates only the last directory level, so the corpus directory has to exist already; main makes
// it. The result of mkdir is ignored because the target directory is normally there from an
// earlier seed or run. A name used twice for one target overwrites the first seed.
void seed(const char* target, const std::string& name, const std::string& bytes) {
  std::string dir = corpus + "/" + target;
  mkdir(dir.c_str(), 0755);
  fuzz::write_file(dir + "/seed-" + name, bytes);
}

std::string db_file(const char* name) { return fuzz::read_file(fuzz::dirs().db + name); }

// Puts the separator between parts only, with none before the first or after the last. A target
// that expects three parts can be given two, as the old-dialect merge seed does when it carries no
// training cases.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? fuzz::kPartSeparator : "") + parts[i];
  return out;
}

// ---------------------------------------------------------------- stores

element* add_element(uint32_t id, const char* q, const char* a, int ctgr, uint16_t due) {
  element* e = element_new(4, q, a, ctgr);
  element_unlink(e);
  e->id = id;
  e->tmtrpt = e->stmtrpt = due;
  element_insert_sorted(e);
  return e;
}

// The baseline with more in its queue: a hard-stuck run of three items of
// one category, a soft-stuck pair, and a multi-line item.
void baseline_with_runs() {
  fuzz::build_baseline_store();
  // The parent -1 makes a top-level category; a nested one passes its parent's index instead, as
  // nested_store does.
  int words = category_find_or_add("Words", -1);
  queue_item* a = queue_item_new("one", "jeden", words);
  queue_item* b = queue_item_new("two", "dwa", words);
  queue_item* c = queue_item_new("three", "trzy", words);
  // Each item holds the id of its successor, so the run reads one, two, three, and the last item
  // points nowhere. The ids are known only once the items exist, which is why the links are set
  // after all three are made.
  a->hstick = b->id;
  b->hstick = c->id;
  queue_item* d = queue_item_new("soft", "miękki", 0);
  queue_item* e = queue_item_new("stuck", "klejony", 0);
  d->sstick = e->id;
  queue_item_new("a question\nover two lines", "and an answer\r\nwith CR LF", words);
}

// Nested categories with every attribute, and texts that need CDATA, hold
// "]]>", span lines, or sit at the limits of their fields.
void nested_store() {
  fuzz::reset_store();
  int a = category_find_or_add("Sciences", -1);
  int b = category_find_or_add("Physics", a);
  int c = category_find_or_add("Optics", b);
  int d = category_find_or_add("Chemistry", a);
  // Taken after the last category is added, so that nothing is inserted while the pointer is in
  // use.
  category* k = ldb.categories[c];
  k->qbgclr = 0xFF102030u;
  k->abgclr = 0xFF405060u;
  k->qfntclr = 0xFF708090u;
  k->afntclr = 0xFFA0B0C0u;
  k->qfont = strdup("Sans,120,bold");
  k->afont = strdup("Serif,100");
  k->qimg = strdup("img/q.png");
  k->aimg = strdup("img/a.jpg");
  element* e = add_element(1690000001, "x < y & z", "<i>]]></i> and ]]> again", c, 5);
  // Interval and review count sit exactly at their maximum, so the seed shows a reader the largest
  // values a writer can produce.
  e->ivl = kMaxInterval;
  e->rp = kMaxReviews;
  e->gr = 5;
  e->livl = 1000;
  e->rllivl = 1200;
  element* f = add_element(1690000002, "<![CDATA[ not a section", "line one\nline two\nline three", b, 9);
  // The two elements point at each other, one by a hard link and one by a soft link, so both link
  // attributes appear in the saved files with ids that resolve inside the same file.
  e->hstick = f->id;
  // A question of 300 characters with an empty answer covers a long text and an empty one in a
  // single element.
  f->sstick = e->id;
  add_element(1690000003, "an <a href=\"http://x.example/\">link</a>", "its </a>", d, 9);
  add_element(1690000004, std::string(300, 'q').c_str(), "", a, 0);
  queue_item_new("queued in optics", "<b>bold</b>", c);
}

// Saves the store and takes its files as seeds of the file targets.
void file_seeds(const char* name, const std::function<void()>& make) {
  make();
  if (save_all(0) != 0) fuzz::fail("saving the %s store failed", name);
  seed("load_bin", name, db_file("elements.bin"));
  seed("load_xml", name, db_file("elements.xml"));
  if (ldb.queue) seed("append_queue", name, db_file("queue.txt"));
}

// Core version 10 is the highest that load_xml still passes to the old-dialect reader. The items
// vary on purpose: a tag broken over two lines, an empty category name, differing due days, a
// CDATA question and an answer with a line break. The text serves three targets: old_xml, load_xml
// and merge.
const char kOldDialect[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- written by an old version -->\n"
    "<tellumo core_version=\"10\" time_of_start=\"1600000000\">\n"
    "<category name=\"Words\" bgcolor=\"16711680\">\n"
    "<category name=\"Verbs\">\n"
    "<item id=\"1600000100\" tm_t_rpt=\"5\" stm_t_rpt=\"5\" ctgr=\"Words\" l_ivl=\"2\" rl_l_ivl=\"3\" ivl=\"4\" rp=\"1\" "
    "gr=\"4\">\n"
    "<Q>dog</Q>\n"
    "<A>pies</A>\n"
    "</item>\n"
    "<item id=\"1600000200\" tm_t_rpt=\"9\" stm_t_rpt=\"8\" ctgr=\"\" l_ivl=\"1\"\n"
    " rl_l_ivl=\"1\" ivl=\"2\" rp=\"200\" gr=\"3\">\n"
    "<Q><![CDATA[<b>to go</b>]]></Q>\n"
    "<A>iść\n"
    "chodzić</A>\n"
    "</item>\n"
    "<item id=\"1600000300\" tm_t_rpt=\"7\" stm_t_rpt=\"7\" ctgr=\"Verbs\" l_ivl=\"0\" rl_l_ivl=\"0\" ivl=\"0\" "
    "rp=\"0\" gr=\"0\">\n"
    "<Q>eat</Q>\n"
    "<A>jeść</A>\n"
    "</item>\n"
    "</tellumo>\n";

// The same dialect under the other root element name, with version 9 and no XML declaration in
// front, so the reader also meets a file that begins directly with its root.
const char kOldDialectQuorvel[] =
    "<quorvel core_version=\"9\" time_of_start=\"1500000000\">\n"
    "<category name=\"Old\" bgcolor=\"255\">\n"
    "<item id=\"1500000001\" tm_t_rpt=\"1\" stm_t_rpt=\"1\" ctgr=\"Old\" l_ivl=\"1\" rl_l_ivl=\"1\" ivl=\"1\" rp=\"1\" "
    "gr=\"5\">\n"
    "<Q>old question</Q>\n"
    "<A>old answer</A>\n"
    "</item>\n"
    "</quorvel>\n";

// ---------------------------------------------------------------- encodings

std::vector<uint32_t> code_points(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) v = v << 6 | (utf8[i + k] & 0x3F);
    out.push_back(v);
    i += n;
  }
  return out;
}

// Starts with the byte order mark, FE FF or FF FE, and then writes 16-bit units in that order. A
// code point from 0x10000 up becomes a surrogate pair: 0x1F600 leaves 0xF600 after the
// subtraction, whose upper bits give D83D and whose low ten bits give DE00.
std::string utf16(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](uint32_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (uint32_t v : code_points(utf8)) {
    if (v < 0x10000) {
      unit(v);
    } else {
      unit(0xD800 + ((v - 0x10000) >> 10));
      unit(0xDC00 + ((v - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string utf32le(const std::string& utf8) {
  // The explicit length 4 keeps the two zero bytes of the mark; without it the string would end at
  // the first zero.
  std::string out("\xFF\xFE\0\0", 4);
  for (uint32_t v : code_points(utf8))
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
  return out;
}

// Polish text in the two 8-bit code pages (only the letters it uses).
std::string code_page(const std::string& utf8, bool cp1250) {
  struct letter {
    uint32_t code;
    unsigned char cp1250, iso;
  };
  const letter letters[] = {{0x105, 0xB9, 0xB1}, {0x15B, 0x9C, 0xB6}, {0x17A, 0x9F, 0xBC}, {0x17C, 0xBF, 0xBF},
                            {0x142, 0xB3, 0xB3}, {0xF3, 0xF3, 0xF3},   {0x119, 0xEA, 0xEA}, {0x107, 0xE6, 0xE6},
                            {0x144, 0xF1, 0xF1}};
  std::string out;
  for (uint32_t v : code_points(utf8)) {
    // The low byte is right for ASCII, and the table replaces it for the listed letters. Any other
    // letter would silently become a wrong byte, so a new letter in the texts below needs a row in
    // the table first.
    char c = static_cast<char>(v);
    for (const letter& l : letters)
      if (l.code == v) c = static_cast<char>(cp1250 ? l.cp1250 : l.iso);
    out += c;
  }
  return out;
}

// Fixed texts instead of an export, because code_page converts only the letters in its table and
// these two use no others outside ASCII.
const char kPolishQa[] = "Q: zażółć\nA: gęślą jaźń\n\nQ: łódź\nA: ćma ściana\n";
const char kPolishTsv[] = "zażółć\tgęślą jaźń\nłódź\tćma ściana\n";

// Removes the old file first, so the text returned can only come from this export. All exporters
// write to the same path, which is why the content is handed back as a string before the next one
// runs. A result of zero counts as a failure too, since an empty seed would be of no use.
std::string exported(int (*export_items)(const char*, const category_filter*)) {
  std::string path = fuzz::dirs().in + "export.txt";
  unlink(path.c_str());
  if (export_items(path.c_str(), nullptr) <= 0) fuzz::fail("an export of the baseline failed");
  return fuzz::read_file(path);
}

// The four exports are taken from one store before any seed is written, and the re-encoded seeds
// are made from those same strings. A UTF-16 or UTF-32 seed therefore differs from its baseline
// seed in encoding alone.
void import_seeds() {
  baseline_with_runs();
  std::string tagged = exported(export_tagged), qa = exported(export_qa), tsv = exported(export_tsv),
              csv = exported(export_csv);
  seed("import_tagged", "baseline", tagged);
  seed("import_tagged", "utf16le", utf16(tagged, false));
  seed("import_qa", "baseline", qa);
  seed("import_qa", "utf16be", utf16(qa, true));
  seed("import_qa", "iso-8859-2", code_page(kPolishQa, false));
  seed("import_tsv", "baseline", tsv);
  seed("import_tsv", "cp1250", code_page(kPolishTsv, true));
  seed("import_tsv", "utf8-bom", "\xEF\xBB\xBF" + tsv);
  seed("import_csv", "baseline", csv);
  seed("import_csv", "utf32le", utf32le(csv));
}

void training_seeds() {
  fuzz::build_baseline_store();
  for (int i = 0; i < 6; ++i) {
    training_case c;
    make_training_case(&c, 5 * i, 6 * i, i, i % 6, 10 * i + 3);
    // Called with the current total before the new case is stored at that index, and the total
    // grows only afterwards. The case is copied to its own heap block because ann.cases holds
    // pointers and c lives for one pass of the loop.
    add_data_from_file(ann.total);
    ann.cases[ann.total++] = static_cast<training_case*>(memcpy(malloc(sizeof c), &c, sizeof c));
  }
  if (save_user_cases() != 0) fuzz::fail("saving the user cases failed");
  seed("user_cases", "baseline", db_file("user_cases.bin"));
  if (save_weights() != 0) fuzz::fail("saving the weights failed");
  seed("weights", "built-in", db_file("weights.bin"));
  // The weights are saved once before this call and once after it, which gives one seed untouched
  // by training and one shaped by the six cases above.
  ann_train();
  save_weights();
  seed("weights", "trained", db_file("weights.bin"));
  // Both files are read again when the scheduler starts or loads its weights, so leaving them here
  // would carry this training into the seeds that follow.
  unlink((fuzz::dirs().db + "user_cases.bin").c_str());
  unlink((fuzz::dirs().db + "weights.bin").c_str());
}

// The other database of a merge: some categories shared with the baseline,
// some new, its own start, queue and training cases.
void merge_seeds() {
  fuzz::reset_store();
  // Twelve days, or 1036800 seconds, before the start the harness uses, so day numbers in the two
  // databases count from different days.
  ldb.time_of_start = static_cast<uint32_t>(fuzz::kStart - 12 * 86400);
  int words = category_find_or_add("Words", -1);
  int extra = category_find_or_add("Extra", words);
  ldb.categories[extra]->afont = strdup("Mono,90");
  add_element(1690000100, "merged", "połączony", words, 3);
  add_element(1690000101, "<img>pic/a.png</img>shared picture", "media", extra, 4);
  queue_item_new("merged queue", "kolejka", extra);
  // Restarts the scheduler now that the files of training_seeds are gone, so user_cases.bin
  // receives just the one case added below.
  fuzz::reset_scheduler();
  training_case c;
  make_training_case(&c, 2, 3, 1, 3, 6);
  add_data_from_file(ann.total);
  ann.cases[ann.total++] = static_cast<training_case*>(memcpy(malloc(sizeof c), &c, sizeof c));
  if (save_all(0) != 0 || save_user_cases() != 0) fuzz::fail("saving the merged store failed");
  seed("merge", "current", joined({db_file("elements.xml"), db_file("queue.txt"), db_file("user_cases.bin")}));
  seed("merge", "old-dialect", joined({kOldDialect, db_file("queue.txt")}));
  unlink((fuzz::dirs().db + "user_cases.bin").c_str());
  // The file has to be removed before this restart; otherwise the case would be read back in and
  // end up in the databases the sync seeds send to the server.
  fuzz::reset_scheduler();
}

// ---------------------------------------------------------------- streams

// What ccs sends for these bytes, fed in pieces of the given sizes.
std::string ccs_stream(const std::string& bytes, const std::vector<int>& pieces) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  ccs s;
  ccs_init(&s, pair[0], kStrategyDefault);
  for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
    size_t n = std::min<size_t>(pieces[i % pieces.size()], bytes.size() - at);
    ccs_sendData(&s, bytes.data() + at, static_cast<int>(n));
    at += n;
  }
  ccs_deinit(&s);
  // Closing the sending end is what lets the loop below finish: recv returns 0 once the buffered
  // bytes are read.
  close(pair[0]);
  std::string out;
  char block[4096];
  ssize_t n;
  while ((n = recv(pair[1], block, sizeof block, 0)) > 0) out.append(block, static_cast<size_t>(n));
  close(pair[1]);
  return out;
}

// Encodes the read sizes for the chunk_stream input: one byte for the count, then each size in two
// bytes, low byte first. reads({2000, 1000}) gives 02 D0 07 E8 03. A size must stay below 65536
// and the count below 256, since higher bits are dropped.
std::string reads(std::initializer_list<unsigned> sizes) {
  std::string out(1, static_cast<char>(sizes.size()));
  for (unsigned n : sizes) out += std::string{static_cast<char>(n), static_cast<char>(n >> 8)};
  return out;
}

void chunk_stream_seeds() {
  std::string text = "a stream of records: ";
  for (int i = 0; i < 40; ++i) text += "record " + std::to_string(i) + "; ";
  // The three reads add up to the whole text: 5 + 100 + 346 = 451 bytes. They do not line up with
  // the pieces sent, so a read has to cross a piece boundary. The leading byte, 0 here and 1 for
  // the round trip, selects the mode.
  seed("chunk_stream", "receive", std::string(1, '\0') + reads({5, 100, static_cast<unsigned>(text.size() - 105)}) +
                                      ccs_stream(text, {7, 300}));
  std::string big;
  // Repeats only after 251 bytes, and each stretch of that length holds the values 0 to 250 once,
  // so a lost, doubled or shifted byte shows up in the data.
  for (int i = 0; i < 3000; ++i) big += static_cast<char>((i * 7919) % 251);
  seed("chunk_stream", "receive-many-chunks",
       std::string(1, '\0') + reads({2000, 1000}) + ccs_stream(big, {1000}));
  seed("chunk_stream", "round-trip", std::string(1, '\1') + reads({3, 1, 500}) + text);
}

// ---------------------------------------------------------------- the server

struct recorder {
  std::unique_ptr<tsrv::test_server> server = std::make_unique<tsrv::test_server>();
  std::vector<unsigned char> bytes;
  recorder() {
    server->recording = &bytes;
    server->now = static_cast<uint32_t>(fuzz::kNow);
    // Drops a connection left from an earlier recorder, so the next command connects to this
    // server's new port. The login is set again as well, because an anonymous seed before this one
    // may have cleared it; code that wants no account must clear it after the constructor.
    net_close();
    net_test_limits.port = server->port();
    set_server_address("127.0.0.1");
    net_set_login(fuzz::kLogin, fuzz::kPassword);
    net_session.cancel = 0;
  }
  // The bytes the server sent, from the given offset.
  std::string take(size_t from = 0) {
    net_close();
    server->stop();
    if (from > bytes.size()) fuzz::fail("a recording of %zu bytes is too short", bytes.size());
    return std::string(bytes.begin() + static_cast<long>(from), bytes.end());
  }
};

// The opening bytes take() leaves out when the harness starts the client past them: 4 for the
// challenge, plus the 6 of the login reply, makes 10. Sync seeds cut nothing, because their target
// begins before the login.
constexpr size_t kChallenge = 4;
constexpr size_t kChallengeAndLogin = 10;  // the challenge and "OK 200"

// The baseline's records as the server holds them after an export.
tsrv::srv_database exported_baseline() {
  fuzz::restore_baseline_files();
  fuzz::build_baseline_store();
  recorder r;
  if (netsync_no_media(0, 1) != kSyncCopiedToServer) fuzz::fail("exporting the baseline failed");
  // Stops the server before its database is copied, so the copy is the finished export.
  r.take();
  return r.server->db;
}

// The mode byte means the same as in the sync target: 0x80 asks for media and the low three bits
// give the direction, so 0x80 is an automatic synchronisation with media. The baseline is rebuilt
// each time because an earlier download may have changed the store. The result is not checked,
// since some seeds record a refused session on purpose.
void sync_seed(const char* name, int mode, const std::function<void(tsrv::test_server&)>& prepare) {
  fuzz::restore_baseline_files();
  fuzz::build_baseline_store();
  recorder r;
  prepare(*r.server);
  int received = 0, sent = 0, too_big = 0, media_result = 0;
  int direction = mode & 7;
  if (mode & 0x80)
    netsync(direction, 1, &received, &sent, &too_big, 1024, 0, &media_result);
  else
    netsync_no_media(direction, 1);
  seed("sync", name, std::string(1, static_cast<char>(mode)) + r.take());
}

std::vector<unsigned char> bytes_of(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

tsrv::media_announce announce(const char* name, const char* bytes) {
  tsrv::media_announce a;
  a.name = name;
  a.bytes = bytes_of(bytes);
  return a;
}

// Two files asked for; four announced: a picture (with a backslash), one
// climbing out of the directory, one of the database's own files, a sound.
void media_announcements(tsrv::media_server_state& m) {
  m.ask = {0, 1};
  m.send = {announce("pic\\b.png", "\x89PNG\r\n\x1a\nnew picture"), announce("../outside.png", "refused"),
            announce("elements.bin", "refused too"), announce("snd/new.mp3", "ID3 sound")};
}

void sync_seeds() {
  const tsrv::srv_database exported = exported_baseline();
  // Each server starts from its own copy of the exported records, so one seed's change does not
  // reach the next. The change is captured by value because the parameter is gone when the
  // returned function runs; exported is captured by reference and outlives all uses within this
  // function.
  auto with = [&](const std::function<void(tsrv::srv_database&)>& change) {
    return [&exported, change](tsrv::test_server& s) {
      s.db = exported;
      change(s.db);
    };
  };
  auto changed = [](tsrv::srv_database& db) {
    // Ten minutes past the harness's clock makes the server's copy the newer one, which leads the
    // automatic direction to a download.
    db.last_modified = static_cast<uint32_t>(fuzz::kNow + 600);
    db.elements[0].q = "changed on the server";
    db.elements[1].f[0] = 50;  // a new due day
    // Needs at least three elements in the baseline: the first gets a new text, the second a new
    // due day, the third is deleted, and one unknown to the client is added. Together they cover
    // change, removal and addition in one download.
    db.elements.erase(db.elements.begin() + 2);
    tsrv::srv_element e;
    e.id = static_cast<uint32_t>(fuzz::kNow - 100);
    e.q = "new on the server";
    e.a = "<b>nowy</b>";
    e.f = {35, 35, 1, 3, 3, 4, 1, 4};
    db.elements.push_back(e);
    db.queue.push_back({0, "server queue", "kolejka"});
    tsrv::srv_category c;
    c.name = "Server";
    c.parent = static_cast<uint16_t>(db.categories.size());
    c.qfont = "Sans,90";
    db.categories.push_back(c);
    // Weights run from -2 to 2 in steps of a quarter; index 5 gives 5 / 4 - 2 = -0.75. The cast
    // comes before the division, so the fractions survive.
    for (int i = 0; i < 160; ++i) db.weights[i] = static_cast<float>(i % 17) / 4 - 2;
    db.cases.push_back({{0.1f, 0.2f, 0.05f, 0.6f, 0.3f}});
  };
  sync_seed("export-to-empty-server", 0, [](tsrv::test_server&) {});
  sync_seed("in-sync", 0, with([](tsrv::srv_database&) {}));
  sync_seed("download", 0, with(changed));
  sync_seed("import", 1, with(changed));
  // A different time_of_start marks the server's records as another database, which is what the
  // forced directions 3 and 4 are tried on.
  sync_seed("forced-import-of-another-database", 3, with([&](tsrv::srv_database& db) {
              changed(db);
              db.time_of_start = 1600000000;
            }));
  sync_seed("export", 2, with([](tsrv::srv_database& db) {
              db.elements.resize(2);
              db.queue.clear();
              db.categories.resize(1);
            }));
  sync_seed("forced-export", 4, with([](tsrv::srv_database& db) { db.time_of_start = 1600000000; }));
  sync_seed("download-with-media", 0x80, [&](tsrv::test_server& s) {
    s.db = exported;
    changed(s.db);
    media_announcements(tsrv::media_state(s));
  });
  sync_seed("refused-login", 0, [](tsrv::test_server& s) { s.password = "other"; });
  sync_seed("clock-wrong", 0, [&](tsrv::test_server& s) {
    s.db = exported;
    // Overrides the time set by the recorder and puts the server two hours ahead of the client.
    s.now = static_cast<uint32_t>(fuzz::kNow + 7200);
  });
}

// The media phases alone, on a logged-in connection (the test server's
// command 200 serves them without a synchronisation in front).
void media_seeds() {
  fuzz::restore_baseline_files();
  fuzz::build_baseline_store();
  recorder r;
  media_announcements(tsrv::media_state(*r.server));
  if (net_connect() != 0 || net_login(net_session.socket) != 0) fuzz::fail("no session with the test server");
  // The connection and login were made by hand, so the session has to be marked as logged in
  // before the exchange uses it. The size limit and the media scan task below repeat the target's
  // own setup; with other values the client would ask for different bytes than the recording
  // holds.
  net_session.logged_in = 1;
  unsigned char command = 200;
  send_netdata(net_session.socket, &command, 1);
  set_media_size_limit(1024);
  net_schedule_task(kTaskMediaScan, media_scan_task);
  int received = 0, sent = 0, too_big = 0;
  media_exchange(&received, &sent, &too_big, 0);
  seed("media_exchange", "recorded", r.take(kChallengeAndLogin));
}

void online_answers(tsrv::online_server_state& st) {
  using tsrv::question_record;
  using tsrv::record;
  st.categories[0] = record(7, "Animals", 10) + record(8, "Plants", 10);
  st.categories[7] = record(9, "Cats", 10);
  // Several of these texts carry an <exec> block so that the online target's check has something
  // to find. The keys 7 and 42 and the name Set match the arguments in both the target and the
  // seeds below; change them together.
  st.questions[7] = question_record(100, 0, 3.5f, "What is a cat?<exec>touch /tmp/x</exec>") +
                    question_record(101, 100, 4.0f, "And a kitten?");
  st.answer_lists[7] = record(100, "a small animal", 3) + record(101, "a young cat<exec>ls</exec>", 3);
  st.answers[42] = "the <b>answer</b> <exec>rm x</exec>";
  st.summary = {0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0, 12, 0, 0, 0, 3, 0, 0, 0, 5, 0, 2, 0, 0, 0};
  tsrv::catalogue_entry e;
  e.name = "Set";
  e.description = "a small set";
  e.info = "http://x.example/set";
  e.author = "someone";
  e.licence = "free";
  e.size_kib = 12;
  e.file_count = 3;
  e.pairs = {{0x12345678u, 0x9abcdef0u}, {1, 2}};
  tsrv::catalogue_entry paid = e;
  paid.name = "Paid";
  paid.buy_link = "http://x.example/buy";
  paid.language = 2;
  st.catalogue = {e, paid};
  tsrv::ready_made_file queue;
  queue.name = "queue-append.txt";
  queue.bytes = bytes_of(
      "<category name=\"Set\">\n<q>from the set</q>\n<a>z zestawu<exec>id</exec></a>\n\n"
      "<q><img>set/p.png</img>with a picture</q>\n<a>obrazek</a>\n\n</category>\n<q>dog</q>\n<a>pies</a>\n");
  tsrv::ready_made_file picture;
  picture.name = "set\\p.png";
  picture.bytes = bytes_of("\x89PNG\r\n\x1a\nset picture");
  tsrv::ready_made_file escape;
  // A name that climbs out of the database directory, placed last so that the picture and the
  // queue file are sent before it.
  escape.name = "../up.png";
  escape.bytes = bytes_of("refused");
  st.ready_made["Set"] = {picture, queue, escape};
}

// One online command, recorded with the login; the harness's mode byte
// picks the command, and its bit 7 starts the connection logged in, so the
// seed leaves out the challenge and the login reply.
void online_seed(const char* name, int command, const std::function<void()>& run, bool anonymous = false) {
  // The files and the store are rebuilt for each command, as a ready-made download adds to both.
  // Credentials are cleared only after the recorder has set them. Command 4 yields the byte 0x84
  // and the anonymous command 13 yields 0x4D; the low five bits give the command back, so numbers
  // must stay below 14.
  fuzz::restore_baseline_files();
  fuzz::build_baseline_store();
  recorder r;
  online_answers(tsrv::online_state(*r.server));
  if (anonymous) net_clear_credentials();
  run();
  if (anonymous)
    seed("online", name, std::string(1, static_cast<char>(command | 0x40)) + r.take(kChallenge));
  else
    seed("online", name, std::string(1, static_cast<char>(command | 0x80)) + r.take(kChallengeAndLogin));
}

void online_seeds() {
  char** list = nullptr;
  // Takes the command's result only so that the call can stand as the argument: the list is filled
  // first, then freed here. Resetting the pointer lets the next command reuse it without a second
  // free.
  auto drop = [&list](int) {
    online_list_free(list);
    list = nullptr;
  };
  // Command 2 on an open connection reads no challenge.
  {
    recorder r;
    online_answers(tsrv::online_state(*r.server));
    net_latest_version();
    // The zero byte picks command 0 with neither flag set. Only the challenge is cut, as this
    // command sends its request without a login.
    seed("online", "version", std::string(1, '\0') + r.take(kChallenge));
  }
  online_seed("own-evaluation", 1, [] { net_own_evaluation(42); });
  online_seed("evaluate", 2, [] { net_evaluate_item(42, 4); });
  online_seed("categories", 3, [&] { drop(qv_net_list_categories(&list, 0)); });
  online_seed("categories-and-questions", 4, [&] {
    drop(qv_net_list_categories(&list, 7));
    drop(qv_net_list_questions(&list));
  });
  online_seed("answers", 6, [&] { drop(qv_net_list_answers(&list, 7)); });
  online_seed("answer", 7, [] {
    char* text = nullptr;
    qv_net_get_answer(&text, 42);
    free(text);
  });
  online_seed("publish", 8, [] { net_publish_item("q", "a", 7); });
  online_seed("publish-deferred", 9, [] {
    if (net_publish_item_deferred("q", "a", 7) == 0) net_read_deferred_reply();
  });
  online_seed("create-category", 10, [] { net_create_category(7, "name"); });
  online_seed("summary", 11, [] {
    remote_db_summary s;
    net_remote_db_summary(&s);
  });
  auto catalogue = [] {
    ready_made_entry* entries = nullptr;
    int count = 0;
    net_list_ready_made_dbs(&entries, 1, &count);
    ready_made_list_free(entries, count);
  };
  online_seed("catalogue", 12, catalogue);
  online_seed("catalogue-anonymous", 12, catalogue, true);
  online_seed("ready-made-download", 13, [] { ready_made_install("Set"); }, true);
}

void http_seeds() {
  // The length of 12 is exact: eight bytes of PNG signature and the four letters after it.
  seed("http_get", "known-length",
       "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 12\r\n\r\n\x89PNG\r\n\x1a\nabcd");
  seed("http_get", "until-close", "HTTP/1.1 200 OK\r\nServer: test\r\nConnection: close\r\n\r\nthe body until the close");
  // Each part is one complete answer, one for every request the client makes while it follows the
  // redirects. The next seed also mixes CR LF with bare LF line ends.
  seed("http_get", "redirect",
       joined({"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1/other.png\r\n\r\n",
               "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc"}));
  seed("http_get", "two-redirects",
       joined({"HTTP/1.0 301 Moved\r\nLocation: http://127.0.0.1/a\r\n\r\n",
               "HTTP/1.0 307 Temporary\nLocation: http://localhost/b\n\n", "HTTP/1.0 200 OK\n\nbody"}));
  seed("http_get", "not-found", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
}

}  // namespace

// Opens the database and sets up the network before any builder runs, since all of them use both.
// training_seeds comes before merge_seeds, which relies on its files being gone. The last step
// puts the baseline files back after the downloads and media sessions have written into the
// database directory.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  corpus = argv[1];
  mkdir(corpus.c_str(), 0755);
  fuzz::open_database();
  fuzz::net_setup();
  fuzz::net_reset();

  file_seeds("empty", [] { fuzz::reset_store(); });
  file_seeds("baseline", baseline_with_runs);
  file_seeds("nested", nested_store);
  seed("old_xml", "tellumo-root", kOldDialect);
  seed("old_xml", "quorvel-root", kOldDialectQuorvel);
  seed("load_xml", "old-dialect", kOldDialect);
  import_seeds();
  training_seeds();
  merge_seeds();
  chunk_stream_seeds();
  sync_seeds();
  media_seeds();
  online_seeds();
  http_seeds();
  fuzz::restore_baseline_files();
  return 0;
}
