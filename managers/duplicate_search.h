// The duplicate manager's search, without its window: one normalised record
// per element and queue item, and the groups of records whose question
// and/or answer is the same or similar, within a category or across them.
//
// What a search yields. Records are taken in one order: for the exact modes
// the record list's own (elements in list order, then queue items in queue
// order); for the similar modes that list sorted by the compared text's
// length, shorter first, stably. A record's predecessors are the earlier
// records that match it (same category unless categories are ignored). A
// group is headed by a record without predecessors that has successors; its
// duplicates are all its matching successors, in order. A record with a
// predecessor therefore never heads a group: in the similar modes a chain
// A~B, B~C (A not similar to C) shows A with B, and C nowhere.
//
// Cost. The exact modes file each record under a hash of its compared text
// (and category) and never compare two records of different texts. The
// similar modes look up each record's candidates in an index of text
// segments: two texts within the allowed number of edits k share at least
// one of the shorter text's k+1 segments, shifted by at most k; only those
// candidates are compared. Neither compares every pair, and a group of many
// equal records costs one comparison per record, not one per pair.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store.h"

enum duplicate_mode {
  DUPLICATE_SAME_QA = 0,
  DUPLICATE_SAME_Q,
  DUPLICATE_SAME_A,
  DUPLICATE_SIMILAR_QA,
  DUPLICATE_SIMILAR_Q,
  DUPLICATE_SIMILAR_A,
  DUPLICATE_MODE_COUNT
};
enum duplicate_category_mode { DUPLICATE_SAME_CATEGORY = 0, DUPLICATE_IGNORE_CATEGORY = 1 };

struct duplicate_record {
  std::string question;  // normalised
  std::string answer;
  std::u32string questionPoints;  // the normalised texts as code points
  std::u32string answerPoints;
  element* e = nullptr;        // exactly one of the two is set
  queue_item* item = nullptr;
  uint16_t category = 0;       // the item's ctgr when the record was built
};

// An item text as the duplicate search compares it: markup switches
// removed, cut at the first picture or sound, lower-cased (the toolkit's
// Unicode lower case).
std::string duplicate_text(const char* markup);

// One record per element (list order), then per queue item (queue order).
void build_duplicate_records(std::vector<std::unique_ptr<duplicate_record>>& records);

// The result of a search: the group heads in the order they were found and
// each head's duplicates in order.
struct duplicate_groups {
  std::vector<duplicate_record*> heads;
  std::unordered_map<const duplicate_record*, std::vector<duplicate_record*>> duplicatesOf;
  // The heads whose lists hold a record, for removing it.
  std::unordered_map<const duplicate_record*, std::vector<duplicate_record*>> headsOf;

  void clear();
  bool empty() const { return duplicatesOf.empty(); }
  const std::vector<duplicate_record*>& duplicates(const duplicate_record* head) const;
  // Forgets every pair in which the record is head or duplicate (it was
  // deleted). A head whose last duplicate goes keeps its place in heads.
  void removePairsOf(const duplicate_record* r);
};

// Searches records (in the record list's order) in one of the six modes.
void find_duplicates(const std::vector<duplicate_record*>& records, int mode, int categoryMode,
                     duplicate_groups& out);
