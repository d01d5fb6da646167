// The find engine over the element list and the queue: the patterns come
// from the main window's question and answer editors, so the tests type them
// there, in the real window on a temporary database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/myApp.h"
#include "engine/store.h"
#include "managers/find_engine.h"
#include "support/main_window_session.h"
#include "tests/support/gui_harness.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

void set_question(const std::string& q) { main_window->questionEditor->setText(q.c_str()); }
void set_answer(const std::string& a) { main_window->answerEditor->setText(a.c_str()); }

class FindEngine : public ::testing::Test {
protected:
  void SetUp() override {
    if (!harness::display_available()) GTEST_SKIP() << "no X display: the patterns live in the main window";
    session = std::make_unique<harness::mainWindowSession>();
    harness::set_clock(1700000000);
    other = category_find_or_add("other", 0);
    sibling = category_find_or_add("sibling", 0);
    application->search_mode = 0;
    application->search_scope = 0;
    application->search_case_sensitive = false;
    application->search_questions_only = false;
    application->ignore_filenames = true;
  }
  void TearDown() override {
    while (ldb.elements) element_delete(ldb.elements);
    queue_free();
    harness::restore_clock();
  }

  // Questions of every element that matches, in list order.
  std::vector<std::string> matches(const char* q, const char* a, const category_filter* filter = nullptr) {
    set_question(q);
    set_answer(a);
    std::vector<std::string> found;
    for (element* e = find_next_item(nullptr, filter); e; e = find_next_item(e, filter)) found.push_back(e->q);
    return found;
  }

  std::unique_ptr<harness::mainWindowSession> session;
  int other = 0, sibling = 0;
};

using list = std::vector<std::string>;

TEST_F(FindEngine, QuestionPatternAloneLooksInAnswersUnlessQuestionsOnly) {
  element_new(4, "Capital of France?", "Paris", 0);
  element_new(4, "Capital of Poland?", "Warsaw", 0);
  element_new(4, "Where is paris?", "France", 0);
  EXPECT_EQ(matches("paris", ""), (list{"Capital of France?", "Where is paris?"}));
  application->search_questions_only = true;
  EXPECT_EQ(matches("paris", ""), (list{"Where is paris?"}));
  // With both patterns the question must hold the first and the answer the
  // second; questions-only plays no part.
  EXPECT_EQ(matches("capital", "paris"), (list{"Capital of France?"}));
  application->search_questions_only = false;
  EXPECT_EQ(matches("capital", "paris"), (list{"Capital of France?"}));
  // An answer pattern alone looks at answers only.
  EXPECT_EQ(matches("", "paris"), (list{"Capital of France?"}));
  EXPECT_EQ(matches("", "france"), (list{"Where is paris?"}));
  EXPECT_TRUE(matches("", "").empty());
}

struct mode_case {
  int mode;
  bool case_sensitive;
  const char* q_pattern;
  const char* a_pattern;
  const char* question;
  const char* answer;
  bool match;
};

class FindModes : public FindEngine, public ::testing::WithParamInterface<mode_case> {};

TEST_P(FindModes, MatchesAsTheModeSays) {
  const mode_case& c = GetParam();
  element_new(4, c.question, c.answer, 0);
  application->search_mode = c.mode;
  application->search_case_sensitive = c.case_sensitive;
  EXPECT_EQ(matches(c.q_pattern, c.a_pattern).size(), c.match ? 1u : 0u)
      << "mode " << c.mode << " patterns '" << c.q_pattern << "' '" << c.a_pattern << "' on '" << c.question
      << "' / '" << c.answer << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindModes,
    ::testing::Values(
        // Normal: substring, no special characters, case folded on both sides.
        mode_case{0, false, "ari", "", "PARIS", "x", true}, mode_case{0, false, "a.c", "", "abc", "x", false},
        mode_case{0, false, "a.c", "", "xa.cx", "x", true}, mode_case{0, true, "paris", "", "Paris", "x", false},
        mode_case{0, false, "łódź", "", "Miasto ŁÓDŹ", "x", true},
        mode_case{0, false, "bold", "", "<b>bo</b>ld", "x", true},
        // Regex: case is ignored without touching the escapes, so \D, \W and
        // \S keep their meaning, beyond ASCII too; dots match newlines.
        mode_case{1, false, "P[A-Z]ris", "", "Paris", "x", true},
        mode_case{1, false, "^\\D+$", "", "Paris", "x", true},
        mode_case{1, false, "^\\D+$", "", "Route 66", "1", false},
        mode_case{1, false, "\\W", "", "Paris", "x", false},
        mode_case{1, false, "\\S\\S", "", "a b", "x", false},
        mode_case{1, false, "^ŁÓDŹ$", "", "łódź", "x", true},
        mode_case{1, false, "^\\D+Ź \\d$", "", "łódź 1", "x", true},
        mode_case{1, false, "^\\D+Ź \\D$", "", "łódź 1", "x", false},
        mode_case{1, false, "^a.b$", "", "a\nb", "x", true}, mode_case{1, true, "P[a-z]ris", "", "paris", "x", false},
        // Exact: the whole text, byte for byte after folding.
        mode_case{3, false, "paris", "Paris", "Paris", "PARIS", true},
        mode_case{3, false, "pari", "", "Paris", "x", false}, mode_case{3, true, "paris", "", "Paris", "x", false},
        // Similar: tolerance grows with the length.
        mode_case{2, false, "cat", "", "a cat here", "x", true},
        mode_case{2, false, "cat", "", "a cot here", "x", false},
        mode_case{2, false, "elephant", "", "big elephamt seen", "x", true},
        mode_case{2, false, "elephant", "", "big elepant seen", "x", false},
        mode_case{2, false, "elephant", "", "elepant", "x", true},
        mode_case{2, false, "abcdefg", "", "abcdef", "x", true},
        mode_case{2, false, "abcdefg", "", "abcd", "x", false},
        // Unknown modes match nothing.
        mode_case{7, false, "paris", "", "paris", "x", false}));

TEST_F(FindEngine, IgnoreFilenamesCutsTheTextAtTheFirstMediaBlock) {
  element_new(4, "Capital<img>city.png</img>", "x", 0);
  EXPECT_TRUE(matches("png", "").empty());
  application->ignore_filenames = false;
  EXPECT_EQ(matches("png", "").size(), 1u);
  application->search_mode = 3;
  application->ignore_filenames = true;
  EXPECT_EQ(matches("capital", "").size(), 1u);

  FXString text;
  set_search_text(text, "<b>Capital</b><snd>a.mp3</snd> more");
  EXPECT_STREQ(text.text(), "Capital");
  application->ignore_filenames = false;
  set_search_text(text, "<b>Capital</b><snd>a.mp3</snd> more");
  EXPECT_STREQ(text.text(), "Capitala.mp3 more");
}

TEST_F(FindEngine, BadRegexGivesTheQuestionMessageAndNoMatch) {
  element_new(4, "(", "[", 0);
  application->search_mode = 1;
  set_question("(open");
  set_answer("[also bad");
  const char* message = nullptr;
  EXPECT_EQ(find_next_item(nullptr, nullptr, &message), nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "Error in question regex: Unmatched parenthesis.");

  set_question("");
  message = nullptr;
  EXPECT_EQ(find_next_item(nullptr, nullptr, &message), nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "Error in answer regex: Unmatched bracket.");

  // Continuing a search that failed to begin finds nothing either.
  EXPECT_EQ(find_next_item(ldb.elements, nullptr), nullptr);
  // No message without a compile error.
  set_answer("nothing like it");
  message = nullptr;
  EXPECT_EQ(find_next_item(nullptr, nullptr, &message), nullptr);
  EXPECT_EQ(message, nullptr);
}

TEST_F(FindEngine, ContinuingCallsKeepThePatternsAndHonourTheFilter) {
  element_new(4, "one apple", "x", sibling);
  element_new(4, "two apple", "x", other);
  element_new(4, "three pear", "x", sibling);
  element_new(4, "four apple", "x", sibling);
  set_question("apple");
  set_answer("");
  element* first = find_next_item(nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->q, "one apple");
  // The editors change, the running search does not.
  set_question("pear");
  element* second = find_next_item(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->q, "two apple");
  // Nor does a mode changed in the middle of it.
  application->search_mode = 3;
  element* third = find_next_item(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_STREQ(third->q, "four apple");
  EXPECT_EQ(find_next_item(third, nullptr), nullptr);
  application->search_mode = 0;

  const category_filter only_other[] = {other, -1};
  EXPECT_EQ(matches("apple", "", only_other), (list{"two apple"}));
  const category_filter only_sibling[] = {sibling, -1};
  EXPECT_EQ(matches("apple", "", only_sibling), (list{"one apple", "four apple"}));
}

TEST_F(FindEngine, QueueSearchHasItsOwnState) {
  set_question("apple");
  set_answer("");
  // Empty lists: nothing, and nothing prepared.
  EXPECT_EQ(find_next_item(nullptr, nullptr), nullptr);
  EXPECT_EQ(find_next_queue_item(nullptr, nullptr), nullptr);

  element_new(4, "element apple", "x", 0);
  queue_item_add(queue_item_new("queued apple", "x", 0));
  queue_item_add(queue_item_new("queued pear", "x", 0));
  queue_item_add(queue_item_new("queued pear too", "x", 0));
  element* e = find_next_item(nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  set_question("pear");
  queue_item* qi = find_next_queue_item(nullptr, nullptr);
  ASSERT_NE(qi, nullptr);
  EXPECT_STREQ(qi->q, "queued pear");
  queue_item* next = find_next_queue_item(qi, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->q, "queued pear too");
  EXPECT_EQ(find_next_queue_item(next, nullptr), nullptr);
  // The element search still looks for apple.
  EXPECT_EQ(find_next_item(e, nullptr), nullptr);
  set_question("apple");
  EXPECT_EQ(find_next_item(nullptr, nullptr), e);
}

TEST_F(FindEngine, SimilarPatternLongerThanTheLimitIsCut) {
  // 300 bytes of pattern: only the first 254 count, so a text holding just
  // those matches although it lacks the rest.
  const std::string head(254, 'k');
  element_new(4, head.c_str(), "x", 0);
  application->search_mode = 2;
  EXPECT_EQ(matches((head + std::string(46, 'z')).c_str(), "").size(), 1u);
}

}  // namespace
