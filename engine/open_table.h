// A hash table of plain slots with open addressing and linear probing, kept
// at most half full, for the indexes that must stay small and fast at a
// million records (the due index, the queue's duplicate index, the ids of a
// synchronisation). A lookup is one probe run in one array where a node-based
// map chases a pointer per step.
//
// Traits::used(slot) tells a slot in use from a free one (a value-initialised
// Slot is free) and Traits::hash(slot) gives its hash. Deleting shifts the
// following slots back, so no tombstones are left. Slot pointers stay valid
// until the next insert or erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Spreads every bit of a key over the whole word (the finaliser of
// MurmurHash3), so that addresses in steps of 64 bytes or ids counting up do
// not fall into runs of neighbouring slots.
inline uint64_t mix64(uint64_t k) {
  k ^= k >> 33;
  k *= 0xFF51AFD7ED558CCDull;
  k ^= k >> 33;
  k *= 0xC4CEB9FE1A85EC53ull;
  return k ^ (k >> 33);
}

template <typename Slot, typename Traits>
class open_table {
 public:
  size_t size() const { return used_; }

  // Room for n slots in use without growing.
  void reserve(size_t n) {
    size_t want = 64;
    while (want < 2 * n + 2) want <<= 1;
    if (want <= slots_.size()) return;
    std::vector<Slot> old(want);
    old.swap(slots_);
    for (const Slot& s : old)
      if (Traits::used(s)) place(s);
  }

  Slot* insert(const Slot& s) {
    reserve(used_ + 1);
    ++used_;
    return place(s);
  }

  // The first slot in use on the probe run of hash for which match holds.
  template <typename Match>
  Slot* find(uint64_t hash, Match match) {
    if (slots_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; Traits::used(slots_[i]); i = (i + 1) & mask)
      if (match(slots_[i])) return &slots_[i];
    return nullptr;
  }

  void erase(Slot* s) {
    size_t mask = slots_.size() - 1;
    size_t hole = static_cast<size_t>(s - slots_.data());
    slots_[hole] = Slot{};
    for (size_t i = (hole + 1) & mask; Traits::used(slots_[i]); i = (i + 1) & mask) {
      size_t home = Traits::hash(slots_[i]) & mask;
      // A slot whose home lies cyclically in (hole, i] cannot move into the hole.
      bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (stays) continue;
      slots_[hole] = slots_[i];
      slots_[i] = Slot{};
      hole = i;
    }
    --used_;
  }

  // Frees the slots.
  void clear() {
    std::vector<Slot>().swap(slots_);
    used_ = 0;
  }

  // Every slot, used or not, for a walk over the table.
  const std::vector<Slot>& slots() const { return slots_; }

 private:
  Slot* place(const Slot& s) {
    size_t mask = slots_.size() - 1;
    size_t i = Traits::hash(s) & mask;
    while (Traits::used(slots_[i])) i = (i + 1) & mask;
    slots_[i] = s;
    return &slots_[i];
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};
