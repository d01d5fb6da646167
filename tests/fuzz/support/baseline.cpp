/*
 * Gives every input the same starting state: fixed records in the global store ldb, two extra
 * cases in the scheduler's table ann, and the small media files those records name.
 * start_from_baseline opens the database first, since the other steps need its directory and
 * store, then resets the network session, restores the files and rebuilds the records. Both
 * rebuilding steps clear leftovers first, so they can be repeated.
 */
#include "fuzz/support/baseline.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/scheduler.h"
#include "engine/store.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"

namespace fuzz {

namespace {

struct media {
  const char* name;
  const char* bytes;
};
// Lengths are taken with strlen, so the bytes must not contain a NUL.
const media kMedia[] = {{"pic/a.png", "\x89PNG\r\n\x1a\n-fuzz-picture-"},
                        {"s.wav", "RIFF----WAVEfmt -fuzz-sound-"},
                        {"bg.png", "\x89PNG\r\n\x1a\n-fuzz-background-"}};

// livl, rllivl, rp, grade, interval
const int kCaseA[5] = {3, 4, 2, 4, 9};
const int kCaseB[5] = {8, 8, 3, 2, 4};

// The element is unlinked before its due day changes and inserted again afterwards, because the
// list is ordered by tmtrpt and an edit in place could break that order.
element* add(uint32_t id, const char* q, const char* a, int ctgr, uint16_t due, uint16_t ivl) {
  element* e = element_new(3, q, a, ctgr);
  element_unlink(e);
  e->id = id;
  e->tmtrpt = e->stmtrpt = due;
  e->ivl = ivl;
  e->livl = ivl;
  e->rllivl = ivl;
  e->rp = 2;
  element_insert_sorted(e);
  return e;
}

}  // namespace

void build_baseline_store() {
  reset_store();
  int words = category_find_or_add("Words", -1);
  int verbs = category_find_or_add("Verbs", words);
  int pictures = category_find_or_add("Pictures", -1);
  ldb.categories[pictures]->qimg = strdup("bg.png");
  ldb.categories[words]->qbgclr = 0xFF336699u;
  add(kNow - 900000, "dog", "pies", words, 28, 3);
  add(kNow - 800000, "to go", "iść", verbs, 29, 5);
  element* e = add(kNow - 700000, "<b>cat</b>", "kot", words, 30, 8);
  element* f = add(kNow - 600000, "which?<img>pic/a.png</img>", "a picture", pictures, 31, 1);
  // Set only now because the picture element, whose id it takes, is created after this one.
  e->sstick = f->id;
  add(kNow - 500000, "sound", "<snd>s.wav</snd>", pictures, 40, 12);
  add(kNow - 400000, "two\nlines", "an <a href=\"http://x.example/\">x</a> link", 0, 33, 2);
  queue_item_new("house", "dom", words);
  queue_item_new("to eat", "jeść", verbs);
  queue_item* q = queue_item_new("three & four", "<u>trzy</u>", 0);
  q->hstick = e->id;
  // Two user training cases beside the built-in ones.
  reset_scheduler();
  for (const int* v : {kCaseA, kCaseB}) {
    training_case c;
    make_training_case(&c, v[0], v[1], v[2], v[3], v[4]);
    add_data_from_file(ann.total);
    // c ends with each pass of the loop, so the table gets a heap copy.
    ann.cases[ann.total++] = static_cast<training_case*>(memcpy(malloc(sizeof c), &c, sizeof c));
  }
  ldb.last_modified = kNow - 3600;
  ldb.last_saved = ldb.last_modified;
  // Comes after all the additions, so that none of them counts as an unsaved change.
  ldb.saved_serial = ldb.change_serial;
}

void start_from_baseline() {
  open_database();
  net_setup();
  net_reset();
  restore_baseline_files();
  build_baseline_store();
}

const std::set<std::string>& baseline_file_names() {
  static const std::set<std::string> names = {"error.log", "lockfile", "pic", "s.wav", "bg.png"};
  return names;
}

void restore_baseline_files() {
  // Keeping "pic" keeps everything in it, hence the second cleaning inside that directory.
  clean_dir(dirs().db, baseline_file_names());
  mkdir((dirs().db + "pic").c_str(), 0700);
  clean_dir(dirs().db + "pic", {"a.png"});
  for (const media& m : kMedia) {
    std::string path = dirs().db + m.name;
    // A missing file reads as empty and so is written; a file that already matches is left alone.
    if (read_file(path) != m.bytes) write_file(path, m.bytes, strlen(m.bytes));
  }
}

}  // namespace fuzz
