// The online knowledge-base and catalogue commands: the version (2), own
// evaluation (4), evaluating (5), the record streams of categories,
// questions and answers (7, 8, 9, and 7 with its pipelined 8), one answer
// (10), publishing (11, 12 with its deferred reply), creating a category
// (13), the remote summary (15), the ready-made catalogue (20) and a
// ready-made download into the queue (21), each reading the server's side
// of the session's connection from the input.
//
// Input: byte 0 picks the command (low five bits, modulo the number of
// commands), bit 7 starts the connection logged in (otherwise the login's
// challenge and reply come first), bit 6 clears the account (the
// catalogue commands then go without a login); then the server's bytes.
//
// Beyond not crashing: lists are as long as their count says, and their
// texts keep no <exec> block (other people's texts never bring one in);
// the catalogue's counts agree; a download adds only media files and the
// queue items of its queue-append.txt, without <exec> blocks, and removes
// that file when it is done.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/store.h"
#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"
#include "fuzz/support/media_files.h"
#include "net/net_api.h"
#include "net/online.h"
#include "net/ready_made.h"

namespace {

bool holds_exec_block(const char* text) {
  const char* open = text ? strstr(text, "<exec>") : nullptr;
  return open && strstr(open, "</exec>");
}

// A null-terminated list of count records whose texts start at prefix.
void check_list(char** list, int count, int prefix, bool from_others, const char* what) {
  if (count < 0) return;
  FUZZ_CHECK(list, "%s: %d records and no list", what, count);
  for (int i = 0; i < count; ++i) {
    FUZZ_CHECK(list[i], "%s: record %d of %d missing", what, i, count);
    FUZZ_CHECK(!from_others || !holds_exec_block(list[i] + prefix), "%s: an <exec> block came in", what);
  }
  FUZZ_CHECK(!list[count], "%s: more records than the count %d", what, count);
}

void list_command(int rc, char** list, int prefix, bool from_others, const char* what) {
  fuzz::note("%s gave %d", what, rc);
  check_list(list, rc, prefix, from_others, what);
  online_list_free(list);
}

void catalogue() {
  ready_made_entry* list = nullptr;
  int count = 0;
  int rc = net_list_ready_made_dbs(&list, 1, &count);
  fuzz::note("catalogue gave %d with %d entries", rc, count);
  FUZZ_CHECK(count >= 0 && (count == 0 || list), "the catalogue counts %d entries", count);
  for (int i = 0; i < count; ++i) {
    const ready_made_entry& e = list[i];
    FUZZ_CHECK(e.name && e.pairs, "catalogue entry %d is missing its name or pairs", i);
    FUZZ_CHECK(e.installed <= e.item_count, "entry %d: %u of %u pairs installed", i, e.installed, e.item_count);
    FUZZ_CHECK(!ready_made_row_text(e).empty(), "entry %d has no row", i);
    ready_made_shown(e, 15);
  }
  ready_made_list_free(list, count);
}

void download() {
  queue_item* last_before = ldb.queue_tail;
  int queue_before = ldb.queue_count;
  ready_made_install_result r = ready_made_install("Set");
  fuzz::note("ready-made download gave %d: %d new items, %d duplicates", r.result, r.new_items, r.duplicates);
  fuzz::check_invariants("a ready-made download");
  FUZZ_CHECK(ldb.queue_count == queue_before + r.new_items - r.duplicates, "%d new items, %d duplicates, %d -> %d",
             r.new_items, r.duplicates, queue_before, ldb.queue_count);
  for (queue_item* q = last_before ? last_before->next : ldb.queue; q; q = q->next)
    FUZZ_CHECK(!holds_exec_block(q->q) && !holds_exec_block(q->a), "a downloaded item kept an <exec> block");
  if (r.result == 0)
    FUZZ_CHECK(!fuzz::file_exists(fuzz::dirs().db + "queue-append.txt"), "queue-append.txt stayed after the download");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::start_from_baseline();
  constexpr int kCommands = 14;
  const int command = (data[0] & 0x1f) % kCommands;
  if (data[0] & 0x40) net_clear_credentials();
  // Commands 12 and 13 log in only on a fresh connection of their own.
  const bool logged_in = (data[0] & 0x80) || command == 9 || command == 10;
  fuzz::fake_session(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), logged_in);

  char** list = nullptr;
  char* text = nullptr;
  switch (command) {
    case 0: {
      const char* version = net_latest_version();
      FUZZ_CHECK(!version || strlen(version) <= 8, "a version of %zu bytes", strlen(version));
      fuzz::note("version [%s]", version ? version : "(none)");
      break;
    }
    case 1: fuzz::note("own evaluation %d", net_own_evaluation(42)); break;
    case 2: fuzz::note("evaluation %g", net_evaluate_item(42, 4)); break;
    case 3: list_command(qv_net_list_categories(&list, 0), list, kCategoryLinePrefix, false, "command 7"); break;
    case 4:
      list_command(qv_net_list_categories(&list, 7), list, kCategoryLinePrefix, false, "command 7 of a category");
      list = nullptr;
      list_command(qv_net_list_questions(&list), list, kQuestionRecordPrefix, true, "command 8 after 7");
      break;
    case 5: list_command(qv_net_list_questions(&list), list, kQuestionRecordPrefix, true, "command 8"); break;
    case 6: list_command(qv_net_list_answers(&list, 7), list, kAnswerRecordPrefix, true, "command 9"); break;
    case 7: {
      int rc = qv_net_get_answer(&text, 42);
      fuzz::note("command 10 gave %d [%s]", rc, text ? text : "");
      FUZZ_CHECK(rc == 0 || !text, "a failed answer (%d) gave a text", rc);
      FUZZ_CHECK(!holds_exec_block(text), "command 10: an <exec> block came in");
      free(text);
      break;
    }
    case 8: fuzz::note("published as %d", net_publish_item("q", "a", 7)); break;
    case 9:
      if (net_publish_item_deferred("q", "a", 7) == 0) fuzz::note("deferred reply %d", net_read_deferred_reply());
      break;
    case 10: fuzz::note("category %d", net_create_category(7, "name")); break;
    case 11: {
      remote_db_summary summary;
      fuzz::note("summary %d", net_remote_db_summary(&summary));
      break;
    }
    case 12: catalogue(); break;
    case 13: download(); break;
  }
  fuzz::net_reset();
  fuzz::check_invariants("an online command");
  fuzz::check_media_files("an online command", true);
  return 0;
}
