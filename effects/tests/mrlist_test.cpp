/*
 * Exercises CMRList, a list of pointers to caller-owned elements that remembers a current
 * position, through walks, removals, saved positions and two threads. Elements carry their
 * insertion index as value, so an expected sequence of ints states both which elements remain and
 * their order. The walks share one pattern: GetFirst sets the position, GetNext advances it until
 * null, and PushPosition with PopPosition brackets a walk that must not disturb another. The
 * threaded case gives the playback and user-interface threads separate positions in the same list.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "effects/framework/mrlist.h"
#include "engine/playback/effects_playback_thread.h"

namespace {

struct Item {
  int v;
};

class MRListTest : public ::testing::Test {
 protected:
  // Call once per test: the list keeps addresses into items, and a later resize could reallocate
  // the vector and leave them dangling.
  void Fill(int n) {
    items.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      items[i].v = i;
      list.AddTail(&items[i]);
    }
  }
  // Moves the current position while walking, so the save and restore let a test call this in the
  // middle of its own walk.
  std::vector<int> Walk() {
    std::vector<int> out;
    list.PushPosition();
    for (Item* i = list.GetFirst(); i; i = list.GetNext()) out.push_back(i->v);
    list.PopPosition();
    return out;
  }
  std::vector<Item> items;
  CMRList<Item> list{true, false, true};
};

TEST_F(MRListTest, EmptyListWalksNothing) {
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetPrev(), nullptr);
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(MRListTest, StepsStopAtTheEnds) {
  Fill(3);
  EXPECT_EQ(list.GetFirst()->v, 0);
  EXPECT_EQ(list.GetNext()->v, 1);
  EXPECT_EQ(list.GetNext()->v, 2);
  EXPECT_EQ(list.GetNext(), nullptr);
  // Stepping past the end returns null but leaves the position on the last element, so the GetPrev
  // below yields 1, not 2.
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetCurrent()->v, 2);
  EXPECT_EQ(list.GetPrev()->v, 1);
  EXPECT_EQ(list.GetPrev()->v, 0);
  EXPECT_EQ(list.GetPrev(), nullptr);
}

// Walks that remove the elements whose value the predicate picks.
struct RemoveCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  int count;
  bool (*remove)(int);
  std::vector<int> left;
};

class MRListRemoveWalk : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(MRListRemoveWalk, LeavesExactlyTheOthers) {
  const RemoveCase& c = GetParam();
  std::vector<Item> items(static_cast<size_t>(c.count));
  CMRList<Item> list(true, false, true);
  for (int i = 0; i < c.count; ++i) {
    items[i].v = i;
    list.AddTail(&items[i]);
  }
  std::vector<int> removed;
  list.PushPosition();
  // Removing during the walk works because RemoveCurrent moves the position to the predecessor.
  // With "firstTwo", removing 0 leaves the position before the head, GetNext gives 1, removing
  // that does the same, and GetNext gives 2.
  for (Item* i = list.GetFirst(); i; i = list.GetNext())
    if (c.remove(i->v)) removed.push_back(list.RemoveCurrent()->v);
  list.PopPosition();
  std::vector<int> left;
  for (Item* i = list.GetFirst(); i; i = list.GetNext()) left.push_back(i->v);
  EXPECT_EQ(left, c.left);
  EXPECT_EQ(list.GetCount(), static_cast<int>(c.left.size()));
  EXPECT_EQ(removed.size() + left.size(), static_cast<size_t>(c.count));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MRListRemoveWalk,
    ::testing::Values(RemoveCase{"all", 5, [](int) { return true; }, {}},
                      RemoveCase{"only", 1, [](int) { return true; }, {}},
                      RemoveCase{"first", 4, [](int v) { return v == 0; }, {1, 2, 3}},
                      RemoveCase{"firstTwo", 4, [](int v) { return v < 2; }, {2, 3}},
                      RemoveCase{"last", 4, [](int v) { return v == 3; }, {0, 1, 2}},
                      RemoveCase{"even", 6, [](int v) { return v % 2 == 0; }, {1, 3, 5}},
                      RemoveCase{"none", 3, [](int) { return false; }, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<RemoveCase>& i) { return std::string(i.param.name); });

TEST_F(MRListTest, RemovingTheFirstStepsBeforeTheFirst) {
  Fill(3);
  list.GetFirst();
  EXPECT_EQ(list.RemoveCurrent()->v, 0);
  // No element is current here, yet the list is not at its end: the next step enters at the new
  // head.
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_EQ(list.GetNext()->v, 1);
}

TEST_F(MRListTest, NestedWalkRestoresOuterPosition) {
  Fill(4);
  list.PushPosition();
  list.GetFirst();
  list.GetNext();  // outer walker on 1
  EXPECT_EQ(Walk(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(list.GetCurrent()->v, 1);
  list.PopPosition();
}

TEST_F(MRListTest, InnerWalkThatRemovedTheOuterElementLeavesInnerPosition) {
  Fill(4);
  list.PushPosition();
  list.GetFirst();
  list.GetNext();  // outer on 1
  list.PushPosition();
  list.GetFirst();
  list.GetNext();
  list.RemoveCurrent();  // removes 1, position on 0
  list.GetNext();        // inner stands on 2
  list.PopPosition();
  // The saved element 1 is gone, so the pop has nothing to return to and the position stays on 2.
  EXPECT_EQ(list.GetCurrent()->v, 2);
  EXPECT_EQ(list.GetNext()->v, 3);
  list.PopPosition();
}

TEST_F(MRListTest, LockOnlySavesNothingButCountsTheSave) {
  Fill(2);
  list.GetFirst();
  list.PushPosition(true);
  EXPECT_EQ(list.GetActiveSaves(), 1);
  list.GetNext();
  list.PopPosition(true);
  EXPECT_EQ(list.GetActiveSaves(), 0);
  // A full save would have brought the position back to 0; with true it stays where GetNext left
  // it.
  EXPECT_EQ(list.GetCurrent()->v, 1);
}

TEST_F(MRListTest, InsertAfterCurrentAndAddHead) {
  Fill(2);
  Item a{10}, b{20};
  list.GetFirst();
  list.InsertAfterCurrent(&a);
  list.AddHead(&b);
  EXPECT_EQ(Walk(), (std::vector<int>{20, 0, 10, 1}));
  EXPECT_EQ(list.GetCount(), 4);
}

TEST(MRListThreads, DeferredRemovalKeepsWalkerOnRemovedElementGoing) {
  Item items[3] = {{0}, {1}, {2}};
  CMRList<Item> list(false, true, true);
  for (auto& i : items) list.AddTail(&i);
  // The playback thread (slot 1) stands on element 1.
  std::thread([&] {
    // Registering this thread's id makes its list calls use the playback position; the default id
    // set at the end matches no running thread.
    SetPlaybackThreadId(std::this_thread::get_id());
    list.GetFirst();
    list.GetNext();
    SetPlaybackThreadId(std::thread::id());
  }).join();
  // The user-interface thread (slot 0) removes element 1 with deferral.
  list.GetFirst();
  list.GetNext();
  EXPECT_EQ(list.RemoveCurrent(true)->v, 1);
  std::vector<int> seen;
  for (Item* i = list.GetFirst(); i; i = list.GetNext()) seen.push_back(i->v);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  std::thread([&] {
    SetPlaybackThreadId(std::this_thread::get_id());
    // A new thread resumes where the earlier one stopped, since the position belongs to the slot,
    // not the thread. Element 1 is already out of the user-interface walk, but its deferred
    // removal still lets this step reach 2.
    Item* next = list.GetNext(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->v, 2);
    SetPlaybackThreadId(std::thread::id());
  }).join();
}

}  // namespace
