// Stick links between items: the Sticking menu's check entries with their
// partners, the item pickers that choose a partner, and the pending links
// that a typed item receives once it exists.
//
// Design notes
// - A stick lives in one record only: the item whose sstick or hstick names
//   its partner. "To" checks show and change the stick of the item on screen;
//   "from" checks show and change the stick of the item that names it. So a
//   stick set from one end is seen, and cleared, from either.
// - While no item is on screen (a typed item does not exist yet) the choices
//   wait in pendingSticks: soft target, hard target, soft source, hard
//   source. Clearing one of them never touches a real stick.
// - No item is ever stuck to itself: following such a stick in review would
//   never end.
#include <cstring>
#include <vector>

#include "app/lang.h"
#include "engine/item_labels.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "widgets/pickItem.h"
#include "window/qv_window.h"

namespace {

// pendingSticks: a target word, then its source word two places further; the
// hard word follows the soft one.
constexpr int kTargetWords = 0, kSourceWords = 2;

int pending_word(bool to, bool hard) { return (to ? kTargetWords : kSourceWords) + (hard ? 1 : 0); }

// The stick field of an item, or null when no item has that id.
uint32_t* stick_field(uint32_t id, bool hard, int* kind = nullptr) {
  element* e = nullptr;
  queue_item* q = nullptr;
  const int found = item_by_id(id, &e, &q);
  if (kind) *kind = found;
  if (e) return hard ? &e->hstick : &e->sstick;
  if (q) return hard ? &q->hstick : &q->sstick;
  return nullptr;
}

uint32_t own_partner(uint32_t id, bool hard) {
  const uint32_t* field = stick_field(id, hard);
  return field ? *field : 0;
}

// The item whose stick names id, or 0.
uint32_t stick_source(uint32_t id, bool hard) {
  uint32_t source = 0;
  const char* question = hard ? hard_stick_source(id, &source) : soft_stick_source(id, &source);
  return question ? source : 0;
}

void mark_changed(qv_window* w, int kind) { w->setModified(kind == 1 ? 1 : 2); }

// a's stick names b; false when refused (no item, or a is b).
bool make_stick(qv_window* w, uint32_t a, uint32_t b, bool hard) {
  if (!a || !b || a == b) return false;
  int kind = 0;
  if (!stick_field(a, hard, &kind)) return false;
  if (hard)
    set_hstick(a, b);
  else
    set_sstick(a, b);
  mark_changed(w, kind);
  return true;
}

void clear_stick(qv_window* w, uint32_t id, bool hard) {
  int kind = 0;
  uint32_t* field = stick_field(id, hard, &kind);
  if (!field || !*field) return;
  *field = 0;
  mark_changed(w, kind);
}

// The item graded or added last, unless it is the item on screen.
uint32_t proposed_partner(qv_window* w) {
  const uint32_t id = lastGradeRecord_id(w->lastGradeRecord);
  return id && id != w->currentItemId() ? id : 0;
}

// The partner that a check shows as stuck: the real one while an item is on
// screen, else the pending choice.
uint32_t stuck_partner(qv_window* w, bool to, bool hard) {
  const uint32_t current = w->currentItemId();
  if (!current) return w->pendingSticks[pending_word(to, hard)];
  return to ? own_partner(current, hard) : stick_source(current, hard);
}

void set_caption(FXObject* sender, const char* question) {
  FXMenuCaption* entry = dynamic_cast<FXMenuCaption*>(sender);
  const FXString caption = short_text(question ? question : "");
  if (entry && entry->getText() != caption) entry->setText(caption);
}

void update_stick_check(qv_window* w, FXObject* sender, bool to, bool hard) {
  w->enableSender(sender, true);
  if (const uint32_t partner = stuck_partner(w, to, hard)) {
    set_caption(sender, item_question_by_id(partner));
    w->checkSender(sender, true);
    return;
  }
  w->checkSender(sender, false);
  if (proposed_partner(w)) {
    set_caption(sender, lastGradeRecord_question(w->lastGradeRecord));
  } else {
    set_caption(sender, "");
    w->enableSender(sender, false);
  }
}

// Sticks the item on screen to partner (to) or partner to it (from); with no
// item on screen the choice waits, replacing the other word of its pair.
bool stick_to_partner(qv_window* w, uint32_t partner, bool to, bool hard) {
  const uint32_t current = w->currentItemId();
  if (!partner || partner == current) return false;
  if (current) return to ? make_stick(w, current, partner, hard) : make_stick(w, partner, current, hard);
  w->pendingSticks[pending_word(to, hard)] = partner;
  w->pendingSticks[pending_word(to, !hard)] = 0;
  return true;
}

bool unstick(qv_window* w, bool to, bool hard) {
  const uint32_t current = w->currentItemId();
  if (!current) {
    if (!to && !w->pendingSticks[pending_word(false, hard)]) return false;
    memset(w->pendingSticks, 0, sizeof w->pendingSticks);
    return true;
  }
  if (to) {
    clear_stick(w, current, hard);
    return true;
  }
  const uint32_t source = stick_source(current, hard);
  if (!source) return false;
  clear_stick(w, source, hard);
  return true;
}

void stick_check_command(qv_window* w, bool on, bool to, bool hard) {
  if (on) {
    if (stick_to_partner(w, proposed_partner(w), to, hard))
      w->setStatusText(lang_text("Item is now sticked.", "Element został sklejony."));
  } else if (unstick(w, to, hard)) {
    w->setStatusText(lang_text("Item is now unsticked.", "Element został odklejony."));
  }
}

// The new state a check entry reports with its command.
bool checked(FXObject* sender, void* ptr) {
  if (FXMenuCheck* check = dynamic_cast<FXMenuCheck*>(sender)) return check->getCheck() == TRUE;
  return reinterpret_cast<FXuval>(ptr) != 0;
}

// Every item of the window's category, elements first; the item on screen is
// left out, since no item may stick to itself.
void pick_partner(qv_window* w, bool to, bool hard) {
  const uint32_t current = w->currentItemId();
  std::vector<pickEntry> entries;
  std::vector<uint32_t> ids;
  for (element* e = ldb.elements; e; e = e->next)
    if (e->ctgr == w->windowCategory && e->id != current) {
      entries.push_back({strip_markup_one_line(e->q).c_str(), false});
      ids.push_back(e->id);
    }
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (q->ctgr == w->windowCategory && q->id != current) {
      entries.push_back({strip_markup_one_line(q->q).c_str(), true});
      ids.push_back(q->id);
    }
  const FXString title = to ? lang_text("Pick Target Item", "Wybierz docelowy element")
                            : lang_text("Pick Source Item", "Wybierz element, z którego będzie doklejenie");
  pickItem picker(w, title, entries);
  if (!picker.execute(PLACEMENT_OWNER)) return;
  const FXint row = picker.chosenIndex();
  if (row < 0 || row >= static_cast<FXint>(ids.size())) return;
  stick_to_partner(w, ids[row], to, hard);
}

}  // namespace

uint32_t qv_window::currentItemId() {
  if (current_element) return current_element->id;
  if (current_queue_item) return current_queue_item->id;
  return 0;
}

void qv_window::apply_pending_sticks(uint32_t id) {
  const uint32_t* p = pendingSticks;
  if (p[0])
    make_stick(this, id, p[0], false);
  else if (p[1])
    make_stick(this, id, p[1], true);
  else if (p[2])
    make_stick(this, p[2], id, false);
  else if (p[3])
    make_stick(this, p[3], id, true);
}

long qv_window::onCmdSoftStickFrom(FXObject* sender, FXSelector, void* ptr) {
  stick_check_command(this, checked(sender, ptr), false, false);
  return 1;
}

long qv_window::onCmdHardStickFrom(FXObject* sender, FXSelector, void* ptr) {
  stick_check_command(this, checked(sender, ptr), false, true);
  return 1;
}

long qv_window::onCmdSoftStickTo(FXObject* sender, FXSelector, void* ptr) {
  stick_check_command(this, checked(sender, ptr), true, false);
  return 1;
}

long qv_window::onCmdHardStickTo(FXObject* sender, FXSelector, void* ptr) {
  stick_check_command(this, checked(sender, ptr), true, true);
  return 1;
}

long qv_window::onUpdSoftStickFrom(FXObject* sender, FXSelector, void*) {
  update_stick_check(this, sender, false, false);
  return 1;
}

long qv_window::onUpdHardStickFrom(FXObject* sender, FXSelector, void*) {
  update_stick_check(this, sender, false, true);
  return 1;
}

long qv_window::onUpdSoftStickTo(FXObject* sender, FXSelector, void*) {
  update_stick_check(this, sender, true, false);
  return 1;
}

long qv_window::onUpdHardStickTo(FXObject* sender, FXSelector, void*) {
  update_stick_check(this, sender, true, true);
  return 1;
}

long qv_window::onCmdStickFrom(FXObject*, FXSelector sel, void*) {
  pick_partner(this, false, FXSELID(sel) == ID_PICK_HARD_STICK_FROM);
  return 1;
}

long qv_window::onCmdStickTo(FXObject*, FXSelector sel, void*) {
  pick_partner(this, true, FXSELID(sel) == ID_PICK_HARD_STICK_TO);
  return 1;
}
