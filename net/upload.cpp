// The upload half of a synchronisation: the server sends requests for the
// local records it needs, the client answers each from the open database,
// then adds its user training cases, the consent byte and the weights. The
// local database is not changed (the pruning of the user cases runs before).
//
// The answers are not flushed per request; they leave as the compression
// fills chunks, so the server reads them while it is still sending requests.
#include <cstring>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "net/session.h"
#include "net/sync.h"

namespace {

constexpr int kErrUnknownRequest = 12718;
constexpr uint8_t kMaskSchedule = 1;
constexpr uint8_t kMaskQuestion = 2;
constexpr uint8_t kMaskAnswer = 4;

void answer_element(ccr* r, ccs* s) {
  uint32_t id = ccr_u32(r);
  uint8_t mask = ccr_u8(r);
  element_tree_node* node = element_tree_find(id);
  if (!node) {
    net_log("ERROR: the server asked for element %u, which does not exist", id);
    net_raise(kErrUploadUnknownElement);
  }
  const element* e = node->e;
  if (mask & kMaskSchedule) {
    unsigned char b[kScheduleBytes];
    pack_schedule(e, b);
    ccs_sendData(s, b, sizeof b);
  }
  if (mask & kMaskQuestion) ccs_text16(s, e->q);
  if (mask & kMaskAnswer) ccs_text16(s, e->a);
}

void answer_queue_item(ccr* r, ccs* s) {
  unsigned char b[10];
  ccr_get(r, b, sizeof b);
  queue_digest* d = queue_digest_find(get_u32(b + 2), get_u32(b + 6), get_u16(b));
  if (!d) {
    net_log("ERROR: the server asked for a queue item that does not exist");
    net_raise(kErrUploadUnknownQueueItem);
  }
  ccs_text16(s, d->item->q);
  ccs_text16(s, d->item->a);
  ccs_u16(s, d->item->ctgr);
}

void answer_categories(ccs* s) {
  ccs_u16(s, static_cast<uint16_t>(ldb.category_count));
  for (int i = 0; i < ldb.category_count; i++) {
    const category* c = ldb.categories[i];
    ccs_text8(s, c->name);
    unsigned char b[kCategoryFieldBytes];
    pack_category_fields(c, b);
    ccs_sendData(s, b, sizeof b);
    ccs_text8(s, c->qimg);
    ccs_text8(s, c->aimg);
    ccs_text8(s, c->qfont);
    ccs_text8(s, c->afont);
  }
}

void send_cases_and_consent(ccs* s, int consent) {
  int user = ann.total - ann.builtin_count;
  if (user < 0 || !ann.cases) user = 0;
  ccs_u32(s, static_cast<uint32_t>(user));
  for (int i = 0; i < user; i++) {
    const training_case* c = ann.cases[ann.builtin_count + i];
    unsigned char b[20];
    for (int k = 0; k < 4; k++) put_f32(b + 4 * k, c->in[k]);
    put_f32(b + 16, c->target);
    ccs_sendData(s, b, sizeof b);
  }
  ccs_u8(s, static_cast<uint8_t>(consent));
}

}  // namespace

void sync_upload(int socket, int consent) {
  ccr r;
  ccr_init(&r, socket);
  ccs s;
  ccs_init(&s, socket, kStrategyDefault);
  queue_digests_sort();
  for (bool more = true; more;) {
    uint8_t type = ccr_u8(&r);
    switch (type) {
      case 1: answer_element(&r, &s); break;
      case 2: answer_queue_item(&r, &s); break;
      case 5: answer_categories(&s); break;
      case 6: more = false; break;
      default:
        net_log("default case in %s, command=%d", "netsync", type);
        net_raise(kErrUnknownRequest);
    }
  }
  net_run_task_now(kTaskPruneCases);
  send_cases_and_consent(&s, consent);
  ccs_deinit(&s);
  unsigned char w[kAnnWeightCount * 4];
  for (int i = 0; i < kAnnWeightCount; i++) put_f32(w + 4 * i, ann.weights[i]);
  if (send_netdata(socket, w, sizeof w) != static_cast<int>(sizeof w)) throw sync_failure{};
  ccr_deinit(&r);
}
