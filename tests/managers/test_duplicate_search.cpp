// The duplicate search: normalised records, the six modes with both category
// modes, and the groups compared with a plain all-pairs reading of the
// search on random databases full of near-duplicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fx.h>

#include "engine/similarity.h"
#include "engine/text_utils.h"
#include "engine/store.h"
#include "managers/duplicate_search.h"

namespace {

// Tests fill the database, call build() to turn it into records, then search() to fill `groups`.
// `owned` keeps the records alive while `records` and `groups` only point at them, so build() has
// to be followed by a new search before `groups` is read again.
struct DuplicateSearch : ::testing::Test {
  std::vector<std::unique_ptr<duplicate_record>> owned;
  std::vector<duplicate_record*> records;
  duplicate_groups groups;

  void SetUp() override { category_create_root(); }
  // The loop deletes the first element until the list is empty. Categories go last, after the
  // elements and queue items that refer to them by number.
  void TearDown() override {
    while (ldb.elements) element_delete(ldb.elements);
    queue_free();
    categories_free();
  }
  void build() {
    build_duplicate_records(owned);
    // The pointers are collected anew because those of an earlier build belong to records that
    // `owned` may no longer hold.
    records.clear();
    for (auto& r : owned) records.push_back(r.get());
  }
  void search(int mode, int categoryMode) { find_duplicates(records, mode, categoryMode, groups); }
  // "head: duplicate, duplicate" lines of the questions, heads sorted.
  std::string shown() const {
    // Only the lines are sorted. Duplicates within a line keep the order of the search, so the
    // tests below fix that order but not the order of the heads.
    std::vector<std::string> lines;
    for (const duplicate_record* h : groups.heads) {
      std::string line = h->question + ":";
      for (const duplicate_record* d : groups.duplicates(h)) line += " " + d->question;
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

TEST_F(DuplicateSearch, NormalisedTextDropsMarkupAndMediaAndCase) {
  EXPECT_EQ(duplicate_text("<b>Paris</b><img>pic.png</img>"), "paris");
  EXPECT_EQ(duplicate_text("paris"), "paris");
  EXPECT_EQ(duplicate_text("ŻÓŁW <u>Łódź</u>"), "żółw łódź");
  // The text ends at the first media block: "after" is lost, while the blank before the block is
  // kept.
  EXPECT_EQ(duplicate_text("Sound <snd>a.wav</snd> after"), "sound ");
  EXPECT_EQ(duplicate_text(""), "");
  // The same lower case as the toolkit's own string conversion.
  for (const char* text : {"ÀÉÎÕÜ ĄĆĘŁŃÓŚŹŻ ΑΒΓΔ АБВГД ÆØÅ Ǆ ß İ", "MiXeD 123 !?", "\xC3 broken \xFF"}) {
    FXString lowered(text);
    lowered.lower();
    // The broken string still goes through the loop but is not compared, since the two conversions
    // need only agree on valid UTF-8.
    if (is_valid_utf8(text)) {
      EXPECT_EQ(duplicate_text(text), lowered.text()) << text;
    }
  }
  EXPECT_EQ(duplicate_text("\xC3X"), "\xC3x");  // a stray byte stays as it is
}

TEST_F(DuplicateSearch, RecordsListElementsThenQueueItemsWithTheirKindAndCategory) {
  int other = category_find_or_add("Other", 0);
  element* e = element_new(3, "Q1", "A1", other);
  queue_item* q = queue_item_new("Q2", "<b>A2</b>", 0);
  build();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->e, e);
  EXPECT_EQ(records[0]->item, nullptr);
  EXPECT_EQ(records[0]->category, other);
  EXPECT_EQ(records[1]->item, q);
  EXPECT_EQ(records[1]->e, nullptr);
  EXPECT_EQ(records[1]->answer, "a2");
  // The same answer as UTF-32, one unit for each code point, so the similar modes measure length
  // in characters and not in bytes.
  EXPECT_EQ(records[1]->answerPoints, U"a2");
}

TEST_F(DuplicateSearch, CaseIsIgnoredButOneLetterCountsInShortTexts) {
  element_new(3, "Cat", "x", 0);
  element_new(3, "cat", "y", 0);
  element_new(3, "Car", "z", 0);
  element_new(3, "Kitten", "1", 0);
  element_new(3, "Kittens", "2", 0);
  build();
  search(DUPLICATE_SAME_Q, DUPLICATE_SAME_CATEGORY);
  EXPECT_EQ(shown(), "cat: cat\n");
  // Three code points allow no edit; six allow one.
  search(DUPLICATE_SIMILAR_Q, DUPLICATE_SAME_CATEGORY);
  // The similar modes sort by length, so the six letters of kitten come before the seven of
  // kittens and the shorter one heads the group.
  EXPECT_EQ(shown(), "cat: cat\nkitten: kittens\n");
}

TEST_F(DuplicateSearch, OneGroupForThreeEqualQuestionsAndCategoriesApartUnlessIgnored) {
  int other = category_find_or_add("Other", 0);
  element_new(3, "Paris", "1", 0);
  // Normalises to "paris" like its neighbours, since tags and the media block are dropped.
  element_new(3, "<b>Paris</b><img>p.png</img>", "2", 0);
  queue_item_new("paris", "3", 0);
  element_new(3, "Rome", "4", 0);
  element_new(3, "Rome", "5", other);
  build();
  search(DUPLICATE_SAME_Q, DUPLICATE_SAME_CATEGORY);
  EXPECT_EQ(shown(), "paris: paris paris\n");
  ASSERT_EQ(groups.heads.size(), 1u);
  EXPECT_EQ(groups.heads[0]->answer, "1");  // the first in list order heads it
  // Queue items follow the elements in the records, so the queued paris is the last duplicate of
  // the group.
  EXPECT_NE(groups.duplicates(groups.heads[0])[1]->item, nullptr);
  search(DUPLICATE_SAME_Q, DUPLICATE_IGNORE_CATEGORY);
  // The Rome pair differs in category and answer. Ignoring the category joins it here, but the
  // answers 4 and 5 still part it in the question-and-answer mode below.
  EXPECT_EQ(shown(), "paris: paris paris\nrome: rome\n");
  search(DUPLICATE_SAME_QA, DUPLICATE_IGNORE_CATEGORY);
  EXPECT_EQ(shown(), "");
  EXPECT_TRUE(groups.empty());
}

TEST_F(DuplicateSearch, AChainShowsItsSecondLinkNowhere) {
  // abcdefgh ~ abcdefgX ~ abcdefXX, but the first and last are two edits apart.
  element_new(3, "abcdefgh", "1", 0);
  element_new(3, "abcdefgx", "2", 0);
  element_new(3, "abcdefxx", "3", 0);
  build();
  search(DUPLICATE_SIMILAR_Q, DUPLICATE_SAME_CATEGORY);
  // The pair abcdefgx and abcdefxx is similar too, but abcdefgx is already a duplicate of the
  // first and so gets no row of its own. With that, abcdefxx is not shown at all.
  EXPECT_EQ(shown(), "abcdefgh: abcdefgx\n");
}

TEST_F(DuplicateSearch, RemovingPairsForgetsARecordEverywhere) {
  element_new(3, "same", "1", 0);
  element_new(3, "same", "2", 0);
  element_new(3, "same", "3", 0);
  build();
  search(DUPLICATE_SAME_Q, DUPLICATE_SAME_CATEGORY);
  const duplicate_record* head = groups.heads[0];
  groups.removePairsOf(records[1]);
  ASSERT_EQ(groups.duplicates(head).size(), 1u);
  EXPECT_EQ(groups.duplicates(head)[0], records[2]);
  // Removing the last duplicate takes the head away as well, as a group never stays without
  // duplicates.
  groups.removePairsOf(records[2]);
  EXPECT_TRUE(groups.empty());
  // Searches again to refill the groups from the same records before the head is removed.
  search(DUPLICATE_SAME_Q, DUPLICATE_SAME_CATEGORY);
  groups.removePairsOf(head);
  // The two records left still have equal questions, but removal only forgets pairs. They would
  // form a group again only in a new search.
  EXPECT_TRUE(groups.empty());
  // The heads alone could look empty while headsOf still held entries for removed records, so it
  // is checked separately.
  EXPECT_TRUE(groups.headsOf.empty());
}

// ---- against the plain reading ------------------------------------------------

// The search as a plain reading of its rules: sort by the mode's key, compare
// each record with every later one, record each pair in an ordered multimap
// with the set of items already seen as somebody's duplicate; an item gets a
// group row at its first pair unless it was seen before. Returns each row's
// head with its duplicates in recording order.
std::map<const duplicate_record*, std::vector<const duplicate_record*>> plain_search(
    std::vector<duplicate_record*> records, int mode, int categoryMode) {
  const bool byCategory = categoryMode == DUPLICATE_SAME_CATEGORY;
  // Serves both as the sort order and as the test for equality: after sorting, a later record that
  // is not greater is equal. The category comes first when it counts, so records of one category
  // lie together. The similar modes compare lengths only.
  auto key_less = [&](const duplicate_record* x, const duplicate_record* y) {
    if (mode <= DUPLICATE_SAME_A) {
      if (byCategory && x->category != y->category) return x->category < y->category;
      if (mode != DUPLICATE_SAME_A && x->question != y->question) return x->question < y->question;
      return mode != DUPLICATE_SAME_Q && x->answer < y->answer;
    }
    const std::u32string& a = mode == DUPLICATE_SIMILAR_A ? x->answerPoints : x->questionPoints;
    const std::u32string& b = mode == DUPLICATE_SIMILAR_A ? y->answerPoints : y->questionPoints;
    return a.size() < b.size();
  };
  // The sort must be stable, so that records with equal keys keep their list order and the
  // earliest one heads the group.
  std::stable_sort(records.begin(), records.end(), key_less);
  auto similar = [](const std::u32string& a, const std::u32string& b) {
    // char32_t has the size and representation of a 32-bit unsigned integer, so the text can be
    // passed on without a copy.
    return is_similar_text(reinterpret_cast<const uint32_t*>(a.data()), int(a.size()),
                           reinterpret_cast<const uint32_t*>(b.data()), int(b.size()));
  };
  std::multimap<const duplicate_record*, const duplicate_record*> pairs;
  std::set<const duplicate_record*> seen;
  std::vector<const duplicate_record*> rows;
  auto record = [&](const duplicate_record* h, const duplicate_record* o) {
    // Has to be worked out before the pair is stored, or pairs.count(h) would never be 0 and no
    // row would appear. For a~b and b~c, a gets a row at its first pair; b is already seen when
    // its own pair comes, so that pair is stored without a row.
    bool known = pairs.count(h) || seen.count(h);
    pairs.emplace(h, o);
    seen.insert(o);
    if (!known) rows.push_back(h);
  };
  for (size_t h = 0; h < records.size(); ++h)
    for (size_t o = h + 1; o < records.size(); ++o) {
      const duplicate_record* x = records[h];
      const duplicate_record* y = records[o];
      if (mode <= DUPLICATE_SAME_A) {
        // In sorted order the first greater record ends the run of equal ones, and no later record
        // can match.
        if (key_less(x, y)) break;
        record(x, y);
        continue;
      }
      // Skips instead of stopping: the similar modes sort by length only, so a record of the same
      // category may still follow.
      if (byCategory && x->category != y->category) continue;
      const std::u32string& a = mode == DUPLICATE_SIMILAR_A ? x->answerPoints : x->questionPoints;
      const std::u32string& b = mode == DUPLICATE_SIMILAR_A ? y->answerPoints : y->questionPoints;
      bool same = similar(a, b) && (mode != DUPLICATE_SIMILAR_QA || similar(x->answerPoints, y->answerPoints));
      if (same) {
        record(x, y);
      } else if (!similar_length(int(a.size()), int(b.size()))) {
        // Lengths only grow from here on, so once one is too far from that of x, the later ones
        // are as well.
        break;
      }
    }
  std::map<const duplicate_record*, std::vector<const duplicate_record*>> shown;
  for (const duplicate_record* h : rows) {
    auto range = pairs.equal_range(h);
    // A multimap keeps equal keys in the order of insertion, so the duplicates come out as they
    // were recorded.
    for (auto it = range.first; it != range.second; ++it) shown[h].push_back(it->second);
  }
  return shown;
}

std::string mutate(std::string s, std::mt19937& rng, int edits) {
  const char letters[] = "abcC";
  for (int i = 0; i < edits; ++i) {
    // The capital C makes some copies differ only in case, which the search must ignore.
    int what = rng() % 3;
    // The position may equal the length, which is an insertion at the end. Erasing and replacing
    // pull it back to the last letter.
    size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    char c = letters[rng() % 4];
    // An empty string can only grow. This also keeps s.size() - 1 below from wrapping round at
    // size 0.
    if (what == 0 || s.empty()) {
      s.insert(s.begin() + at, c);
    } else if (what == 1) {
      s.erase(std::min(at, s.size() - 1), 1);
    } else {
      s[std::min(at, s.size() - 1)] = c;
    }
  }
  return s;
}

TEST_F(DuplicateSearch, GroupsEqualThoseOfComparingEveryPair) {
  int second = category_find_or_add("Second", 0);
  // The seed is fixed so that a failing database can be produced again.
  std::mt19937 rng(12345);
  std::vector<std::pair<std::string, std::string>> seeds;
  for (int i = 0; i < 40; ++i) {
    std::string q(rng() % 24, 'a'), a(rng() % 10, 'b');
    for (char& c : q) c = "abcd"[rng() % 4];
    for (char& c : a) c = "ab"[rng() % 2];
    seeds.emplace_back(q, a);
  }
  // 400 elements drawn from 40 seeds give about ten variants of each, with up to three edits in
  // the question and one in the answer. About a quarter land in the second category.
  for (int i = 0; i < 400; ++i) {
    const auto& s = seeds[rng() % seeds.size()];
    element_new(3, mutate(s.first, rng, rng() % 4).c_str(), mutate(s.second, rng, rng() % 2).c_str(),
                rng() % 4 == 0 ? second : 0);
  }
  build();
  for (int mode = 0; mode < DUPLICATE_MODE_COUNT; ++mode)
    for (int categoryMode = 0; categoryMode < 2; ++categoryMode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " category mode " << categoryMode);
      // The vector is passed by value, so the sorting done there leaves `records` as it was.
      auto expected = plain_search(records, mode, categoryMode);
      search(mode, categoryMode);
      EXPECT_EQ(groups.heads.size(), expected.size());
      // Guards against an empty comparison: each mode has to find more than three groups in this
      // database.
      EXPECT_GT(expected.size(), 3u);
      for (const duplicate_record* h : groups.heads) {
        // Stops here because expected[h] below would quietly add an empty entry for an unknown
        // head. Together with the equal counts above this shows that both sides have the same
        // heads.
        ASSERT_TRUE(expected.count(h));
        const auto& got = groups.duplicates(h);
        EXPECT_EQ(std::vector<const duplicate_record*>(got.begin(), got.end()), expected[h]);
      }
    }
}

}  // namespace
