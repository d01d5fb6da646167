#include "managers/duplicate_search.h"

#include <fx.h>
#include <fxunicode.h>

#include <algorithm>
#include <cstring>

#include "engine/open_table.h"
#include "engine/similarity.h"
#include "engine/text_utils.h"

namespace {

// Similar texts differ in length by at most this many code points (the
// allowance of the longest texts).
constexpr int kMaxAllowance = 3;
// Bits of the similar search's presence map per filed segment: few enough to
// stay in cache, enough that a missing key rarely finds its bit set.
constexpr uint64_t kPresentBitsPerKey = 16;

bool exact_mode(int mode) { return mode <= DUPLICATE_SAME_A; }

const std::u32string& similar_key(const duplicate_record* r, int mode) {
  return mode == DUPLICATE_SIMILAR_A ? r->answerPoints : r->questionPoints;
}

uint64_t hash_bytes(const std::string& s, uint64_t h) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

// The base of the segments' polynomial hashes (odd, so every power is odd).
constexpr uint64_t kHashBase = 0x100000001b3ULL;

// ---- exact modes ------------------------------------------------------------

bool same_key(const duplicate_record* a, const duplicate_record* b, int mode, bool byCategory) {
  if (byCategory && a->category != b->category) return false;
  if (mode != DUPLICATE_SAME_A && a->question != b->question) return false;
  return mode == DUPLICATE_SAME_Q || a->answer == b->answer;
}

uint64_t exact_hash(const duplicate_record* r, int mode, bool byCategory) {
  uint64_t h = 0xcbf29ce484222325ULL;
  if (byCategory) h = mix64(h ^ r->category);
  // A separator between the two texts keeps ("ab", "c") apart from ("a", "bc").
  if (mode != DUPLICATE_SAME_A) h = hash_bytes(r->question, h) * 31 + 1;
  if (mode != DUPLICATE_SAME_Q) h = hash_bytes(r->answer, h);
  return mix64(h);
}

void find_exact(const std::vector<duplicate_record*>& records, int mode, bool byCategory,
                duplicate_groups& out) {
  // Each bucket lists the heads of the distinct keys that share its hash.
  std::unordered_map<uint64_t, std::vector<duplicate_record*>> buckets;
  buckets.reserve(records.size());
  for (duplicate_record* r : records) {
    std::vector<duplicate_record*>& heads = buckets[exact_hash(r, mode, byCategory)];
    auto head = std::find_if(heads.begin(), heads.end(),
                             [&](const duplicate_record* h) { return same_key(h, r, mode, byCategory); });
    if (head == heads.end()) {
      heads.push_back(r);
      continue;
    }
    std::vector<duplicate_record*>& list = out.duplicatesOf[*head];
    if (list.empty()) out.heads.push_back(*head);
    list.push_back(r);
    out.headsOf[r].push_back(*head);
  }
}

// ---- similar modes ----------------------------------------------------------

// The most edits two texts may differ by when the shorter has length n:
// the longer has at most n + kMaxAllowance code points.
int segment_allowance(int n) {
  int k = 0;
  similar_length(n + kMaxAllowance, 0, &k);
  return k;
}

int segment_start(int length, int segments, int i) { return static_cast<int>(static_cast<long>(length) * i / segments); }

uint64_t segment_key(uint64_t contentHash, int length, int segment, int category) {
  return mix64(contentHash ^ mix64((static_cast<uint64_t>(length) << 40) ^ (static_cast<uint64_t>(segment) << 32) ^
                               static_cast<uint32_t>(category)));
}

// The segments of every record, filed by key. Each slot keeps the records
// that have its segment in two lists threaded through one array: those
// without a predecessor so far, ascending (only they can head a group, so
// every one of them that matches is wanted), and the others (of which one
// match is enough to tell that a record has a predecessor). A record moves
// from the first list to the second once, the first time a later record
// visits it; so many equal texts cost one visit each, not one per pair.
struct segment_slot {
  uint64_t key;
  int32_t heads;   // the first entry of the list of possible heads, -1 none
  int32_t others;  // the first entry of the others, -1 none
  bool used;
};
struct segment_slot_traits {
  static bool used(const segment_slot& s) { return s.used; }
  static uint64_t hash(const segment_slot& s) { return s.key; }
};

class similar_search {
 public:
  similar_search(std::vector<duplicate_record*> sorted, int mode, bool byCategory, duplicate_groups& out)
      : records(std::move(sorted)), mode(mode), byCategory(byCategory), out(out),
        hasPredecessor(records.size(), 0), listed(records.size(), -1), checked(records.size(), -1) {}

  void run() {
    fileSegments();
    for (int b = 0; b < static_cast<int>(records.size()); ++b) {
      collectCandidates(b);
      matchPredecessors(b);
    }
  }

 private:
  std::vector<duplicate_record*> records;
  const int mode;
  const bool byCategory;
  duplicate_groups& out;
  open_table<segment_slot, segment_slot_traits> index;
  // Per entry of a slot's lists: its record and the next entry, -1 none.
  std::vector<int> entryRecord, nextEntry;
  // One bit per key, from the key's upper half: most substrings looked up
  // are nobody's segment, and this small map (it stays in the processor's
  // cache, where the table does not) answers them without the table.
  std::vector<uint64_t> present;
  uint64_t presentMask = 0;

  static uint64_t presentBit(uint64_t key) { return key >> 32; }
  bool mayBePresent(uint64_t key) const {
    const uint64_t bit = presentBit(key) & presentMask;
    return (present[bit >> 6] >> (bit & 63)) & 1;
  }
  std::vector<char> hasPredecessor;
  // The last record whose candidates listed, or checked, this one.
  std::vector<int> listed, checked;
  std::vector<int> candidates;
  std::vector<segment_slot*> visited;

  int categoryOf(int r) const { return byCategory ? records[r]->category : 0; }

  bool matches(int a, int b) const {
    const duplicate_record* x = records[a];
    const duplicate_record* y = records[b];
    const std::u32string& p = similar_key(x, mode);
    const std::u32string& q = similar_key(y, mode);
    if (!is_similar_text(reinterpret_cast<const uint32_t*>(p.data()), static_cast<int>(p.size()),
                         reinterpret_cast<const uint32_t*>(q.data()), static_cast<int>(q.size())))
      return false;
    if (mode != DUPLICATE_SIMILAR_QA) return true;
    return is_similar_text(reinterpret_cast<const uint32_t*>(x->answerPoints.data()),
                           static_cast<int>(x->answerPoints.size()),
                           reinterpret_cast<const uint32_t*>(y->answerPoints.data()),
                           static_cast<int>(y->answerPoints.size()));
  }

  // Prefix hashes of one text, so that any substring's hash takes one step.
  std::vector<uint64_t> prefix, power;
  void hashPrefixes(const std::u32string& text) {
    prefix.assign(text.size() + 1, 0);
    while (power.size() <= text.size()) power.push_back(power.empty() ? 1 : power.back() * kHashBase);
    for (size_t i = 0; i < text.size(); ++i) prefix[i + 1] = prefix[i] * kHashBase + text[i] + 1;
  }
  uint64_t keyAt(int from, int length, int la, int segment, int category) const {
    return segment_key(prefix[from + length] - prefix[from] * power[length], la, segment, category);
  }

  // Each record under the k + 1 segments of its own length's partition.
  void fileSegments() {
    std::vector<std::pair<uint64_t, int>> filed;
    filed.reserve(records.size() * (kMaxAllowance + 1));
    for (int b = 0; b < static_cast<int>(records.size()); ++b) {
      const std::u32string& text = similar_key(records[b], mode);
      const int lb = static_cast<int>(text.size());
      const int k = segment_allowance(lb);
      hashPrefixes(text);
      for (int i = 0; i <= k; ++i) {
        const int start = segment_start(lb, k + 1, i);
        filed.emplace_back(keyAt(start, segment_start(lb, k + 1, i + 1) - start, lb, i, categoryOf(b)), b);
      }
    }
    std::sort(filed.begin(), filed.end());
    uint64_t bits = 1 << 12;
    while (bits < filed.size() * kPresentBitsPerKey) bits <<= 1;
    presentMask = bits - 1;
    present.assign(bits / 64, 0);
    for (const auto& f : filed) {
      const uint64_t bit = presentBit(f.first) & presentMask;
      present[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
    entryRecord.resize(filed.size());
    nextEntry.resize(filed.size());
    index.reserve(filed.size());
    for (size_t i = 0; i < filed.size();) {
      size_t j = i;
      for (; j < filed.size() && filed[j].first == filed[i].first; ++j) {
        entryRecord[j] = filed[j].second;
        nextEntry[j] = j + 1 < filed.size() && filed[j + 1].first == filed[i].first ? static_cast<int>(j + 1) : -1;
      }
      index.insert(segment_slot{filed[i].first, static_cast<int32_t>(i), -1, true});
      i = j;
    }
  }

  // The possible heads among the earlier records that share a segment with
  // b near its place; records found to have a predecessor meanwhile move to
  // their slot's others.
  void visitSlot(segment_slot* slot, int b) {
    visited.push_back(slot);
    int32_t* link = &slot->heads;
    for (int e = *link; e != -1 && entryRecord[e] < b; e = *link) {
      const int a = entryRecord[e];
      if (hasPredecessor[a]) {
        *link = nextEntry[e];
        nextEntry[e] = slot->others;
        slot->others = e;
        continue;
      }
      if (listed[a] != b) {
        listed[a] = b;
        candidates.push_back(a);
      }
      link = &nextEntry[e];
    }
  }

  // The slots of every segment of a length within reach of b's that could
  // lie in b unchanged.
  void collectCandidates(int b) {
    candidates.clear();
    visited.clear();
    const std::u32string& text = similar_key(records[b], mode);
    const int lb = static_cast<int>(text.size());
    hashPrefixes(text);
    for (int la = std::max(0, lb - kMaxAllowance); la <= lb; ++la) {
      int k = 0;
      if (!similar_length(la, lb, &k)) continue;
      // With at most k edits turning a into b, lb - la more insertions than
      // deletions, an untouched segment moves by at least -(k - delta) / 2
      // and at most (k + delta) / 2 places.
      const int delta = lb - la;
      const int segments = segment_allowance(la) + 1;
      for (int i = 0; i < segments; ++i) {
        const int start = segment_start(la, segments, i);
        const int length = segment_start(la, segments, i + 1) - start;
        const int last = std::min(start + (k + delta) / 2, lb - length);
        for (int p = std::max(0, start - (k - delta) / 2); p <= last; ++p) {
          const uint64_t key = keyAt(p, length, la, i, categoryOf(b));
          if (!mayBePresent(key)) continue;
          segment_slot* slot = index.find(key, [key](const segment_slot& s) { return s.key == key; });
          if (slot) visitSlot(slot, b);
        }
      }
    }
    std::sort(candidates.begin(), candidates.end());
  }

  // Every matching head makes a pair; without one, any matching other
  // record still gives b a predecessor.
  void matchPredecessors(int b) {
    for (int a : candidates) {
      if (!matches(a, b)) continue;
      hasPredecessor[b] = 1;
      std::vector<duplicate_record*>& list = out.duplicatesOf[records[a]];
      if (list.empty()) out.heads.push_back(records[a]);
      list.push_back(records[b]);
      out.headsOf[records[b]].push_back(records[a]);
    }
    for (segment_slot* slot : visited)
      for (int e = slot->others; e != -1 && !hasPredecessor[b]; e = nextEntry[e]) {
        const int a = entryRecord[e];
        if (checked[a] == b) continue;
        checked[a] = b;
        if (matches(a, b)) hasPredecessor[b] = 1;
      }
  }
};

}  // namespace

namespace {

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The normalised text and its code points in one pass: each character
// through the toolkit's Unicode lower case (what FXString::lower does, one
// character at a time, without growing a string by each character); a byte
// that starts no valid sequence is kept as it is and counts as one code point.
void normalise(const char* markup, std::string& text, std::u32string& points) {
  std::string stripped = markup ? markup : "";
  if (!stripped.empty()) strip_tags_inplace(&stripped[0], true);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(stripped.c_str());
  const int length = static_cast<int>(strlen(stripped.c_str()));
  text.clear();
  text.reserve(length);
  points.clear();
  points.reserve(length);
  for (int i = 0; i < length;) {
    const int n = utf8_seq_len(bytes + i, length - i);
    if (n <= 1) {
      const unsigned char c = bytes[i++];
      const unsigned char lowered = n == 1 && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
      text += static_cast<char>(lowered);
      points += static_cast<char32_t>(lowered);
      continue;
    }
    uint32_t cp = 0;
    utf8_to_code_points(stripped.c_str() + i, n, &cp, 1);
    cp = FX::Unicode::toLower(cp);
    append_utf8(text, cp);
    points += static_cast<char32_t>(cp);
    i += n;
  }
}

template <class Item>
std::unique_ptr<duplicate_record> make_record(Item* item) {
  auto r = std::make_unique<duplicate_record>();
  normalise(item->q, r->question, r->questionPoints);
  normalise(item->a, r->answer, r->answerPoints);
  r->category = item->ctgr;
  return r;
}

}  // namespace

std::string duplicate_text(const char* markup) {
  std::string text;
  std::u32string points;
  normalise(markup, text, points);
  return text;
}

void build_duplicate_records(std::vector<std::unique_ptr<duplicate_record>>& records) {
  records.clear();
  records.reserve(ldb.element_count + ldb.queue_count);
  for (element* e = ldb.elements; e; e = e->next) {
    records.push_back(make_record(e));
    records.back()->e = e;
  }
  for (queue_item* q = ldb.queue; q; q = q->next) {
    records.push_back(make_record(q));
    records.back()->item = q;
  }
}

void duplicate_groups::clear() {
  heads.clear();
  duplicatesOf.clear();
  headsOf.clear();
}

const std::vector<duplicate_record*>& duplicate_groups::duplicates(const duplicate_record* head) const {
  static const std::vector<duplicate_record*> none;
  auto found = duplicatesOf.find(head);
  return found == duplicatesOf.end() ? none : found->second;
}

void duplicate_groups::removePairsOf(const duplicate_record* r) {
  auto own = duplicatesOf.find(r);
  if (own != duplicatesOf.end()) {
    for (duplicate_record* d : own->second) {
      std::vector<duplicate_record*>& back = headsOf[d];
      back.erase(std::remove(back.begin(), back.end(), r), back.end());
      if (back.empty()) headsOf.erase(d);
    }
    duplicatesOf.erase(own);
  }
  auto heads = headsOf.find(r);
  if (heads == headsOf.end()) return;
  for (duplicate_record* h : heads->second) {
    std::vector<duplicate_record*>& list = duplicatesOf[h];
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
    if (list.empty()) duplicatesOf.erase(h);
  }
  headsOf.erase(heads);
}

void find_duplicates(const std::vector<duplicate_record*>& records, int mode, int categoryMode,
                     duplicate_groups& out) {
  out.clear();
  const bool byCategory = categoryMode == DUPLICATE_SAME_CATEGORY;
  if (exact_mode(mode)) {
    find_exact(records, mode, byCategory, out);
    return;
  }
  std::vector<duplicate_record*> sorted(records);
  std::stable_sort(sorted.begin(), sorted.end(), [mode](const duplicate_record* x, const duplicate_record* y) {
    return similar_key(x, mode).size() < similar_key(y, mode).size();
  });
  similar_search(std::move(sorted), mode, byCategory, out).run();
}
