// The similarity test and the two distances, on code points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/similarity.h"

namespace {

// Widens each char32_t to the uint32_t the engine takes, so one letter is one position whatever
// its encoded length.
std::vector<uint32_t> cp(const std::u32string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

bool similar(const std::u32string& a, const std::u32string& b) {
  auto x = cp(a), y = cp(b);
  return is_similar_text(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()));
}

TEST(Similarity, AllowanceGrowsWithLength) {
  EXPECT_FALSE(similar(U"abcde", U"abcdx"));
  // One change is too many for five letters but passes for six, and twelve letters allow two. The
  // allowance does not go on at that rate: five changes in 40 are refused.
  EXPECT_TRUE(similar(U"abcdef", U"abcdxf"));
  EXPECT_TRUE(similar(U"abcdefghijkl", U"abXdefghiYkl"));
  EXPECT_FALSE(similar(std::u32string(40, U'a'), U"aaaaXaaaaXaaaaXaaaaXaaaaaaaaaaaaaaaaaaaX"));
  EXPECT_TRUE(similar(U"żółwiątko", U"żółwiatko"));
  EXPECT_TRUE(similar(U"same", U"same"));
}

TEST(Similarity, LengthGapBeyondAllowanceIsNotSimilar) {
  int k = -1;
  EXPECT_FALSE(similar_length(8, 10, &k));
  // The allowance is reported even on refusal: a gap of 2 exceeds 1, while 18 against 21 just fits
  // 3.
  EXPECT_EQ(1, k);
  EXPECT_TRUE(similar_length(18, 21, &k));
  EXPECT_EQ(3, k);
  EXPECT_FALSE(similar(U"abcdefgh", U"abcdefghXY"));
}

TEST(Similarity, BoundedDistanceCountsInsertionsDeletionsAndSubstitutions) {
  auto a = cp(U"kitten"), b = cp(U"sitting");
  // Two substitutions (k to s, e to i) and an added g make 3, so a limit of 2 must fail.
  EXPECT_TRUE(bounded_edit_distance(a.data(), 6, b.data(), 7, 3));
  EXPECT_FALSE(bounded_edit_distance(a.data(), 6, b.data(), 7, 2));
  EXPECT_TRUE(bounded_edit_distance(a.data(), 0, b.data(), 2, 2));
}

TEST(Levenshtein, ClassicDistances) {
  auto flaw = cp(U"flaw"), lawn = cp(U"lawn"), empty = cp(U"");
  // Dropping f and adding n takes 2 edits, though the words differ in every position.
  EXPECT_EQ(2, levenshtein_distance(flaw.data(), 4, lawn.data(), 4));
  EXPECT_EQ(4, levenshtein_distance(empty.data(), 0, lawn.data(), 4));
  // A distance of 300 does not fit in eight bits.
  std::vector<uint32_t> many(300, 'a'), other(300, 'b');
  EXPECT_EQ(300, levenshtein_distance(many.data(), 300, other.data(), 300));
}

}  // namespace
