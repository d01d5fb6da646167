// Day numbers (in every season), choosing the next element with its tiers and
// the ring of recently shown elements, choosing by category tree, soft-stuck
// partners, queue items, the forced-review set, undoing a grading, due counts.
#include <map>
#include <set>

#include "test_scheduler_fixture.h"

using namespace scheduler_test;

namespace {

// Agrees with the fixture's clock: 2026-04-11 is 31 + 28 + 31 + 10 = 100 days after 2026-01-01.
// Due days below are written relative to this value, so a change to the fixture's start or clock
// has to be matched here.
constexpr int kToday = 100;

class SelectionTest : public EngineTest {};

// ---------------------------------------------------------------- day numbers

TEST_F(SelectionTest, DayBeginsAtTheDayStart) {
  // Stops the test at once if the fixture's clock and kToday drift apart.
  ASSERT_EQ(today(), kToday);
  EXPECT_EQ(today(local_time(2026, 1, 6, 3, 30)), 5);
  EXPECT_EQ(today(local_time(2026, 1, 6, 3, 29)), 4);
  int remainder = -1;
  // The remainder is the number of seconds since the day start: 04:30 is one hour past 03:30,
  // hence 3600.
  EXPECT_EQ(today(local_time(2026, 1, 6, 4, 30), &remainder), 5);
  EXPECT_EQ(remainder, 3600);
  // The first day runs from the creation of the database to the next day start.
  EXPECT_EQ(today(local_time(2026, 1, 1, 12, 0)), 0);
  EXPECT_EQ(today(local_time(2026, 1, 2, 3, 29)), 0);
}

// Only the clock moves between the two halves, by one minute; the element and the list stay as
// they are. Both functions must therefore follow the time source and not a day number remembered
// from an earlier call.
TEST_F(SelectionTest, ElementDueOnDayFiveBecomesDueAtDayStart) {
  add_element(5);
  set_now(local_time(2026, 1, 6, 3, 29));
  EXPECT_FALSE(any_due_today());
  EXPECT_EQ(select_next_element(nullptr, false), nullptr);
  set_now(local_time(2026, 1, 6, 3, 30));
  EXPECT_TRUE(any_due_today());
  EXPECT_NE(select_next_element(nullptr, false), nullptr);
}

TEST_F(SelectionTest, ConfiguredDayStartMovesTheBoundary) {
  set_day_start(0, 0);
  int h = -1, m = -1;
  get_day_start(&h, &m);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 0);
  // Day 0 still holds the noon start of 1 January but now begins at midnight, so 6 January 00:00
  // is day 5 and the minute before it is day 4.
  EXPECT_EQ(today(local_time(2026, 1, 6, 0, 0)), 5);
  EXPECT_EQ(today(local_time(2026, 1, 5, 23, 59)), 4);
}

// Days begin at 03:30 local time in both seasons, whichever season the
// database was started in.
struct dst_case {
  const char* what;
  int start_month, start_day;  // database started at noon local time
  int year, month, day;        // a day start to look at
};

// SelectionTest brings the set-up and tear-down, WithParamInterface brings GetParam(), so each row
// runs on a fresh database.
class DaylightSavingTest : public SelectionTest, public ::testing::WithParamInterface<dst_case> {};

// Without the zone's data the C library would quietly fall back to UTC.
void use_warsaw() {
  use_time_zone("Europe/Warsaw");
  struct tm tm;
  time_t july = 1782907200;  // 2026-07-01 12:00 UTC
  localtime_r(&july, &tm);
  // Warsaw is on summer time at this moment, so tm_isdst is 1 only if the zone's rules were
  // loaded. The zone need not be put back afterwards, because SetUp selects UTC again for the next
  // test.
  ASSERT_EQ(tm.tm_isdst, 1) << "time zone data for Europe/Warsaw is missing";
}

TEST_P(DaylightSavingTest, DayStartsAtTheLocalDayStart) {
  use_warsaw();
  const dst_case& c = GetParam();
  // Has to follow use_warsaw(), because local_time() converts in the current zone; the start set
  // by the fixture was noon UTC.
  ldb.time_of_start = static_cast<uint32_t>(local_time(2026, c.start_month, c.start_day, 12, 0));
  time_t boundary = local_time(c.year, c.month, c.day, 3, 30);
  int day = today(boundary);
  // The checks compare neighbouring moments with the day number found at the boundary, so a row
  // needs no precomputed day number.
  EXPECT_EQ(today(boundary - 1), day - 1) << c.what;
  EXPECT_EQ(today(local_time(c.year, c.month, c.day, 3, 29)), day - 1) << c.what;
  int remainder = -1;
  EXPECT_EQ(today(boundary, &remainder), day);
  EXPECT_EQ(remainder, 0) << c.what;
  // The day before began 24 wall-clock hours earlier, however long it was.
  time_t previous = local_time(c.year, c.month, c.day - 1, 3, 30);
  // For rows on the first of a month, c.day - 1 is 0, which mktime normalises to the last day of
  // the month before: 2026-07-01 gives 2026-06-30.
  EXPECT_EQ(today(previous), day - 1) << c.what;
  EXPECT_EQ(today(previous - 1), day - 2) << c.what;
}

// The rows cross the season of the start with the season looked at. Counting plain 86400-second
// days from a January start would put the July boundary at 04:30 local time instead of 03:30.
INSTANTIATE_TEST_SUITE_P(
    Warsaw, DaylightSavingTest,
    ::testing::Values(dst_case{"winter start, summer day", 1, 15, 2026, 7, 1},
                      dst_case{"summer start, winter day", 7, 1, 2026, 12, 1},
                      dst_case{"winter start, day after clocks go forward", 1, 15, 2026, 3, 30},
                      dst_case{"summer start, day after clocks go back", 7, 1, 2026, 10, 26},
                      dst_case{"summer start, clocks go forward next spring", 7, 1, 2027, 3, 29},
                      dst_case{"winter start, clocks go back", 1, 15, 2026, 10, 25}));

TEST_F(SelectionTest, DayNumbersCountCalendarDaysAcrossClockChanges) {
  use_warsaw();
  ldb.time_of_start = static_cast<uint32_t>(local_time(2026, 3, 28, 12, 0));
  // Only 23 hours separate this moment from 03:30 on 28 March, so dividing elapsed seconds by
  // 86400 would still give day 0.
  EXPECT_EQ(today(local_time(2026, 3, 29, 3, 30)), 1);  // a 23-hour night
  EXPECT_EQ(today(local_time(2026, 3, 30, 3, 29)), 1);
  EXPECT_EQ(today(local_time(2026, 3, 30, 3, 30)), 2);
  // From 28 March to 25 October there are 3 + 30 + 31 + 30 + 31 + 31 + 30 + 25 = 211 calendar
  // days.
  EXPECT_EQ(today(local_time(2026, 10, 25, 3, 30)), 211);  // a 25-hour night
  EXPECT_EQ(today(local_time(2026, 10, 25, 3, 29)), 210);
}

TEST_F(SelectionTest, DayStartInAnHourTheClockRepeatsOrSkipsCountsOnce) {
  // 02:30 happens twice on the night the clocks go back and not at all on
  // the night they go forward; either way the day number moves on once and
  // never back (a step back made the days since the last review negative).
  use_warsaw();
  set_day_start(2, 30);
  ldb.time_of_start = static_cast<uint32_t>(local_time(2026, 1, 15, 12, 0));
  for (int month : {3, 10}) {
    // The comparison yields 0 or 1, so this is 29 for March and 29 - 4 = 25 for October.
    int last_day = 29 - (month == 10) * 4;  // 2026-03-29 and 2026-10-25
    time_t from = local_time(2026, month, last_day - 1, 22, 0);
    int first = today(from), steps = 0;
    int previous = first;
    // Steps through real time, not wall-clock time: 600 minutes from 22:00 visit both passes
    // through 02:30 in October and cross the gap in March.
    for (time_t t = from; t < from + 10 * 3600; t += 60) {
      int day = today(t);
      ASSERT_GE(day, previous) << month << " at " << t;
      steps += day != previous;
      previous = day;
    }
    EXPECT_EQ(steps, 1) << month;
    // One step alone could still be a jump of two days; this pins its size to one.
    EXPECT_EQ(previous, first + 1) << month;
  }
}

// ---------------------------------------------------------------- choosing

TEST_F(SelectionTest, NothingDueGivesNone) {
  EXPECT_EQ(select_next_element(nullptr, false), nullptr);
  // Due tomorrow, so the list is no longer empty but still offers nothing for today.
  add_element(kToday + 1);
  EXPECT_EQ(select_next_element(nullptr, false), nullptr);
  EXPECT_NE(select_next_element(nullptr, true), nullptr);  // ahead of schedule
}

TEST_F(SelectionTest, FilterLimitsTheCandidates) {
  int child = category_find_or_add("child", 0);
  int other = category_find_or_add("other", -1);
  element* in_child = add_element(kToday, 1, "q1", "a1", child);
  add_element(kToday - 1, 1, "q2", "a2", other);
  // A filter is a list of category numbers ended by -1. Listing category 0 also admits its child,
  // while "other", added with parent -1, lies outside that tree. Its element is due a day earlier,
  // so due order alone would prefer the wrong one.
  category_filter root_only[] = {0, -1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(select_next_element(root_only, false), in_child);
    // A chosen element enters the ring, so the ring is emptied to make every round start from the
    // same state.
    for (element*& r : ldb.recent) r = nullptr;
  }
}

TEST_F(SelectionTest, NewElementWaitsUntilOlderOnesAreShown) {
  element* old_one = add_element(kToday - 1, 3, "old", "x");
  element* fresh = add_element(kToday - 1, 3, "new", "y", 0, 600);  // typed 10 minutes ago
  // Both elements are equally due and have the same interval; only their age differs. This call
  // also records old_one as recently shown, which leaves fresh for the next call.
  EXPECT_EQ(select_next_element(nullptr, false), old_one);
  EXPECT_EQ(select_next_element(nullptr, false), fresh);
}

TEST_F(SelectionTest, NewItemDueTodayComesAtOnceAfterTwentyMinutes) {
  for (int i = 0; i < 5; ++i) add_element(kToday - 3, 2, "older", std::to_string(i).c_str());
  // An age of 1200 seconds is exactly the twenty minutes. The five others are three days overdue
  // and stand earlier in the list, so the new item wins by its own rule and not by due order.
  element* fresh = add_element(kToday, 0, "new", "y", 0, 1200);
  EXPECT_EQ(select_next_element(nullptr, false), fresh);
}

TEST_F(SelectionTest, ReversedTwinComesLast) {
  element* shown = add_element(kToday - 2, 3, "dog", "pies");
  element* twin = add_element(kToday - 2, 3, "pies", "dog");
  element* cross = add_element(kToday - 2, 3, "pies", "hund");  // shares a text only
  element* plain = add_element(kToday - 1, 3, "cat", "kot");
  // Stands for "dog" having just been shown, without a selection. The tier outranks due order:
  // plain is due a day later than cross and twin but comes first, as it shares no text with shown.
  // Each call then adds its result to the ring, so the next tier gets its turn.
  recent_push(shown);
  EXPECT_EQ(select_next_element(nullptr, false), plain);   // tier 1
  EXPECT_EQ(select_next_element(nullptr, false), cross);   // tier 2
  EXPECT_EQ(select_next_element(nullptr, false), twin);    // tier 3
}

TEST_F(SelectionTest, TierKeepsTheFirstSevenInDueOrder) {
  std::vector<element*> all;
  // Due days run from 90 to 99, so the vector is in the same order as the due list.
  for (int i = 0; i < 10; ++i) all.push_back(add_element(kToday - 10 + i, 5, "q", std::to_string(i).c_str()));
  std::set<element*> chosen;
  for (int i = 0; i < 200; ++i) {
    chosen.insert(select_next_element(nullptr, false));
    for (element*& r : ldb.recent) r = nullptr;
  }
  // Equality checks both sides: none of the last three was ever drawn, and each of the first seven
  // was. With 200 draws, a miss among seven by chance is practically ruled out.
  EXPECT_EQ(chosen, std::set<element*>(all.begin(), all.begin() + 7));
}

TEST_F(SelectionTest, AllShownGivesTheOldestDueRingEntry) {
  element* a = add_element(kToday - 1, 3, "a", "1");
  element* b = add_element(kToday - 1, 3, "b", "2");
  element* later = add_element(kToday + 4, 3, "c", "3");
  // Pushed from oldest to newest: later, b, a. As later is not due until day 104 it is passed over
  // and b is taken. Being shown makes b the newest entry, so a follows, and the ring then reads
  // later, b, a.
  recent_push(later);
  recent_push(b);
  recent_push(a);
  EXPECT_EQ(select_next_element(nullptr, false), b);
  EXPECT_EQ(ldb.recent[ldb.recent_pos], b);
  EXPECT_EQ(select_next_element(nullptr, false), a);
  // Ahead of schedule every entry qualifies, and the oldest is the later one.
  EXPECT_EQ(select_next_element(nullptr, true), later);
}

TEST_F(SelectionTest, RingHoldsFourteenAndEachElementOnce) {
  std::vector<element*> e;
  for (int i = 0; i < 15; ++i) e.push_back(add_element(kToday, 1, "q", std::to_string(i).c_str()));
  for (element* x : e) recent_push(x);
  // A multiset keeps duplicates visible; a plain set would hide an element that sits in two slots.
  std::multiset<element*> ring(std::begin(ldb.recent), std::end(ldb.recent));
  EXPECT_EQ(ring.count(e[0]), 0u);  // the oldest fell out
  for (int i = 1; i < 15; ++i) EXPECT_EQ(ring.count(e[i]), 1u);
  recent_push(e[5]);
  ring = std::multiset<element*>(std::begin(ldb.recent), std::end(ldb.recent));
  EXPECT_EQ(ring.count(e[5]), 1u);
  // Pushing an element already in the ring makes it the newest entry without leaving a second
  // copy; recent_pos is the index of that newest entry.
  EXPECT_EQ(ldb.recent[ldb.recent_pos], e[5]);
}

TEST_F(SelectionTest, ByTreeTakesTheFirstSubtreeDepthFirst) {
  int a = category_find_or_add("a", 0);
  int a1 = category_find_or_add("a1", a);
  int b = category_find_or_add("b", 0);
  // All four are due on the same day and the root's element is inserted first, so the expected
  // result comes from walking the tree: root, then a, then a1.
  add_element(kToday, 1, "root", "r", 0);
  add_element(kToday, 1, "b", "b", b);
  element* deep = add_element(kToday, 1, "a1", "x", a1);
  add_element(kToday, 1, "a", "y", a);
  EXPECT_EQ(select_next_by_tree(nullptr), deep);
  EXPECT_EQ(select_next(nullptr, false, false), deep);  // the only one of a1
}

TEST_F(SelectionTest, ByTreeHonoursTheFilterAndFallsBackToTheRoot) {
  int a = category_find_or_add("a", 0);
  int other = category_find_or_add("other", -1);
  element* at_root = add_element(kToday, 1, "root", "r", 0);
  element* in_a = add_element(kToday, 1, "a", "y", a);
  category_filter only_root[] = {0, -1};
  // The filter lists the root, so its children pass too, and they come first.
  EXPECT_EQ(select_next_by_tree(only_root), in_a);
  // The list is ordered by due day, so a change of category needs no relinking. A change of
  // tmtrpt, as further down, does: the element is unlinked and inserted again to keep the order.
  in_a->ctgr = static_cast<uint16_t>(other);
  EXPECT_EQ(select_next_by_tree(only_root), at_root);
  category_filter only_other[] = {other, -1};
  EXPECT_EQ(select_next_by_tree(only_other), in_a);
  in_a->tmtrpt = kToday + 1;
  element_unlink(in_a);
  element_insert_sorted(in_a);
  // The root's element is still due, but the filter excludes it, so falling back to the root finds
  // nothing.
  EXPECT_EQ(select_next_by_tree(only_other), nullptr);
}

TEST_F(SelectionTest, SoftStuckPartnerWithinNineDays) {
  element* e = add_element(kToday, 1, "q", "a");
  // The age of 5000 differs from the default because an id is the creation time; with equal ages
  // both elements would share an id and sstick could not tell them apart.
  element* partner = add_element(kToday + 9, 1, "p", "b", 0, 5000);
  e->sstick = partner->id;
  EXPECT_EQ(sstick_partner(e), partner);
  // Rewritten in place without relinking, which keeps the order only because partner is the last
  // in the list.
  partner->tmtrpt = kToday + 10;
  EXPECT_EQ(sstick_partner(e), nullptr);
  e->sstick = 0;
  EXPECT_EQ(sstick_partner(e), nullptr);
}

TEST_F(SelectionTest, QueueItemFirstOrRandomWithinTheFilter) {
  int a = category_find_or_add("a", -1);
  int b = category_find_or_add("b", -1);
  queue_item* first = queue_item_new("1", "x", a);
  queue_item_new("2", "x", b);
  queue_item* third = queue_item_new("3", "x", a);
  category_filter only_a[] = {a, -1};
  category_filter none_match[] = {0, -1};
  // Without the random flag the earliest matching item is returned; with it, any match may come,
  // and the 100 draws below must reach both but never the item of b.
  EXPECT_EQ(random_queue_item(only_a, false), first);
  EXPECT_EQ(random_queue_item(none_match, false), nullptr);
  EXPECT_EQ(random_queue_item(none_match, true), nullptr);
  std::set<queue_item*> seen;
  for (int i = 0; i < 100; ++i) seen.insert(random_queue_item(only_a, true));
  EXPECT_EQ(seen, (std::set<queue_item*>{first, third}));
}

TEST_F(SelectionTest, ForcedReviewSet) {
  int a = category_find_or_add("a", -1);
  element* x = add_element(kToday + 50, 1, "x", "1", a);
  element* y = add_element(kToday + 5, 1, "y", "2", a);
  add_element(kToday, 1, "z", "3", 0);
  category_filter only_a[] = {a, -1};
  // The set is picked by category and not by due day: x and y are due on days 150 and 105 and
  // still get in, while the element due today is left out.
  ASSERT_EQ(filter_elements(only_a), 2);
  EXPECT_EQ(ldb.forced[0], y);  // due order
  EXPECT_EQ(ldb.forced[1], x);
  element* r = random_filtered_element();
  EXPECT_TRUE(r == x || r == y);
  EXPECT_EQ(filtered_count(), 2);
  filtered_remove(y);
  EXPECT_EQ(filtered_count(), 1);
  EXPECT_EQ(ldb.forced[0], x);
  filtered_remove(x);
  EXPECT_EQ(random_filtered_element(), nullptr);
}

TEST_F(SelectionTest, RestoreUndoesAGrading) {
  element* e = add_element(kToday, 4);
  e->livl = 2;
  e->rp = 3;
  e->gr = 4;
  add_element(kToday + 1);
  // A plain struct copy: it shares the q and a texts with e and also carries the list link of that
  // moment.
  element saved = *e;
  e->tmtrpt = e->stmtrpt = kToday + 20;
  e->ivl = 20;
  e->rp = 4;
  e->gr = 5;
  element changed = *e;
  // Plays the grading through: due on day 120, e moves behind the element of day 101. The restore
  // must therefore put it back at the head as well as reset its fields.
  element_unlink(e);
  element_insert_sorted(e);
  element_restore(e, &saved);
  EXPECT_EQ(ldb.elements, e);
  EXPECT_EQ(e->tmtrpt, kToday);
  EXPECT_EQ(e->ivl, 4);
  EXPECT_EQ(e->rp, 3);
  EXPECT_EQ(e->gr, 4);
  EXPECT_TRUE(list_sorted());

  // An element taken out of the list meanwhile stays out and unchanged.
  element_unlink(e);
  element_restore(e, &changed);
  EXPECT_EQ(e->tmtrpt, kToday);
  EXPECT_EQ(element_list().size(), 1u);
  element_insert_sorted(e);  // for the tear-down
}

TEST_F(SelectionTest, DueCounts) {
  int a = category_find_or_add("a", -1);
  add_element(kToday - 5, 1, "1", "", a);
  add_element(kToday, 1, "2", "", 0);
  add_element(kToday + 1, 1, "3", "", a);
  add_element(kToday + 1, 1, "4", "", 0);
  add_element(kToday + 3, 1, "5", "", 0);
  category_filter only_a[] = {a, -1};
  // The first argument is the number of days ahead, and overdue elements count too: days 95 and
  // 100 give 2, and adding tomorrow's two gives 4.
  EXPECT_EQ(count_due(0, nullptr), 2);
  EXPECT_EQ(count_due(0, only_a), 1);
  EXPECT_EQ(count_due(1, nullptr), 4);
  // The cursor moves along the sorted list from call to call, so the days must be asked for in
  // ascending order. The empty day 102 leaves it at the element of day 103; once it is null, later
  // calls return 0.
  element* cursor = ldb.elements;
  EXPECT_EQ(count_due_on_day(kToday, kToday, &cursor), 1);  // passes day 95 first
  EXPECT_EQ(count_due_on_day(kToday + 1, kToday + 1, &cursor), 2);
  EXPECT_EQ(count_due_on_day(kToday + 2, kToday + 2, &cursor), 0);
  EXPECT_EQ(count_due_on_day(kToday + 3, kToday + 9, &cursor), 1);
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(count_due_on_day(kToday, kToday + 9, &cursor), 0);
}

}  // namespace
