/*
 * Exercises a doubly linked list whose nodes sit inside the caller's own structures and whose
 * element count is a separate integer. The fixture sets up a fresh header and counter for each
 * test, and the tests then check the order of values, the links in both directions and the count.
 * The list links nodes by address, so an item must stay in place while it is linked. The last two
 * tests run two threads at once, with the final argument choosing the lock entry.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"

namespace rx {
namespace {

// The node is the first member, so its address is also the address of the Item.
struct Item {
  ListNode node;
  int value;
};

class Lists : public ::testing::Test {
 protected:
  void SetUp() override { ListInit(&header, &count); }
  std::vector<int> Values() const {
    std::vector<int> v;
    for (Item* i = ListFirstAs<Item>(&header); i != nullptr; i = ListNextAs(i)) v.push_back(i->value);
    return v;
  }
  ListHeader header;
  // A nonzero start shows that ListInit itself clears the counter.
  int32_t count = -7;
};

TEST_F(Lists, EmptyListAnswersNull) {
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ListFirst(&header), nullptr);
  EXPECT_EQ(ListLast(&header), nullptr);
  EXPECT_EQ(ListRemHead(&header, &count), nullptr);
  EXPECT_EQ(ListRemTailLocked(&header, &count, 0), nullptr);
  EXPECT_EQ(count, 0);
  // The raw fields of an empty list point back into its own header and are not null, although
  // ListFirst and ListLast answer null.
  EXPECT_EQ(header.first, reinterpret_cast<ListNode*>(&header.tail));
  EXPECT_EQ(header.last, reinterpret_cast<ListNode*>(&header));
  EXPECT_EQ(ListFirst(nullptr), nullptr);
  EXPECT_EQ(ListNext(nullptr), nullptr);
  EXPECT_EQ(ListPrev(nullptr), nullptr);
}

TEST_F(Lists, TailAndHeadInsertionOrder) {
  Item a{{}, 1}, b{{}, 2};
  ListAddTail(&header, &a.node, &count, 0);
  ListAddHead(&header, &b.node, &count, 0);
  EXPECT_EQ(Values(), (std::vector<int>{2, 1}));
  EXPECT_EQ(ListNext(&b.node), &a.node);
  EXPECT_EQ(ListNext(&a.node), nullptr);
  EXPECT_EQ(ListPrev(&b.node), nullptr);
  EXPECT_EQ(ListPrev(&a.node), &b.node);
  EXPECT_EQ(ListLast(&header), &a.node);
  EXPECT_EQ(count, 2);
}

TEST_F(Lists, InsertAfterAndAtHead) {
  Item a{{}, 1}, b{{}, 2}, c{{}, 3};
  ListAddTail(&header, &a.node, &count, -1);
  ListInsert(&header, &b.node, nullptr, &count, -1);  // null predecessor: first
  ListInsert(&header, &c.node, &b.node, &count, -1);
  EXPECT_EQ(Values(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(count, 3);
}

TEST_F(Lists, MovingAllNodesAppendsThemAndEmptiesTheSource) {
  struct Case {
    std::vector<int> from, to, expected;
  };
  for (const Case& c : {Case{{1, 2, 3}, {}, {1, 2, 3}}, Case{{4}, {1, 2}, {1, 2, 4}}, Case{{}, {5}, {5}}}) {
    ListHeader other;
    int32_t otherCount = -3;
    ListInit(&other, &otherCount);
    // After the first round the fixture's header still points to nodes of a vector that is gone,
    // so it must be reset before use.
    ListInit(&header, &count);
    std::vector<Item> items;
    // Without the reserve, push_back could move the items and leave the links pointing to freed
    // memory.
    items.reserve(c.from.size() + c.to.size());
    for (int v : c.to) {
      items.push_back({{}, v});
      ListAddTail(&header, &items.back().node, &count, -1);
    }
    for (int v : c.from) {
      items.push_back({{}, v});
      ListAddTail(&other, &items.back().node, &otherCount, -1);
    }
    ListMoveAll(&other, &otherCount, &header, &count, 0);
    EXPECT_EQ(Values(), c.expected);
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(otherCount, 0);
    EXPECT_EQ(ListFirst(&other), nullptr);
    // Both ends are linked to the new header: walking back works too.
    std::vector<int> back;
    for (Item* i = ListLastAs<Item>(&header); i != nullptr; i = ListPrevAs(i)) back.insert(back.begin(), i->value);
    EXPECT_EQ(back, c.expected);
    // The emptied header takes nodes again.
    Item extra{{}, 9};
    ListAddTail(&other, &extra.node, &otherCount, -1);
    EXPECT_EQ(ListFirst(&other), &extra.node);
    EXPECT_EQ(ListNext(&extra.node), nullptr);
  }
}

TEST_F(Lists, RemovingTheOnlyNodeEmptiesTheList) {
  Item a{{}, 1};
  ListAddTail(&header, &a.node, &count, 0);
  // Only the node and the counter are passed: the node's own links lead to its neighbours, here
  // the header at both ends.
  ListRemove(&a.node, &count, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ListFirst(&header), nullptr);
  EXPECT_EQ(header.first, reinterpret_cast<ListNode*>(&header.tail));
  EXPECT_EQ(header.last, reinterpret_cast<ListNode*>(&header));
}

TEST_F(Lists, RemoveHeadAndTail) {
  Item items[3] = {{{}, 1}, {{}, 2}, {{}, 3}};
  for (Item& i : items) ListAddTail(&header, &i.node, &count, 0);
  EXPECT_EQ(ListRemHeadLocked(&header, &count, 0), &items[0].node);
  EXPECT_EQ(ListRemTailLocked(&header, &count, 0), &items[2].node);
  EXPECT_EQ(Values(), (std::vector<int>{2}));
  EXPECT_EQ(count, 1);
}

// Two threads add to and remove from one list under the list lock; the
// links and the counter stay whole.
TEST_F(Lists, TwoThreadsAddAndRemoveUnderTheListLock) {
  constexpr int kPerThread = 20000;
  std::vector<Item> a(kPerThread), b(kPerThread);
  std::barrier evensGone(2);
  auto work = [&](std::vector<Item>& items) {
    for (Item& i : items) ListAddTail(&header, &i.node, &count, kListIndexLists);
    // Each thread takes out its own even-numbered nodes, 10000 of them, so 20000 nodes in total
    // remain for the head removals.
    for (size_t k = 0; k < items.size(); k += 2) ListRemove(&items[k].node, &count, kListIndexLists);
    // Head removals may take the other thread's nodes: only once no thread
    // will remove its own any more.
    evensGone.arrive_and_wait();
    for (int k = 0; k < kPerThread / 4; ++k) ListRemHeadLocked(&header, &count, kListIndexLists);
  };
  std::thread t1(work, std::ref(a));
  std::thread t2(work, std::ref(b));
  t1.join();
  t2.join();
  int walked = 0;
  for (ListNode* n = ListFirst(&header); n != nullptr; n = ListNext(n)) ++walked;
  // 20000 / 2 * 2 - 20000 / 4 * 2 = 10000. The head removals never meet an empty list, as they
  // take 10000 of 20000 nodes.
  EXPECT_EQ(walked, kPerThread / 2 * 2 - kPerThread / 4 * 2);
  EXPECT_EQ(count, walked);
  int back = 0;
  // Walking from the tail checks the backward links, and the lock is not needed because both
  // threads have been joined.
  for (ListNode* n = ListLast(&header); n != nullptr; n = ListPrev(n)) ++back;
  EXPECT_EQ(back, walked);
}

TEST_F(Lists, CountersOfTwoListsFromTwoThreads) {
  ListHeader other;
  int32_t otherCount = 0;
  ListInit(&other, &otherCount);
  std::vector<Item> a(10000), b(10000);
  std::thread t1([&] {
    for (Item& i : a) ListAddTail(&header, &i.node, &count, kListIndexLists);
  });
  std::thread t2([&] {
    // Each list has its own counter and lock entry and is touched by one thread, so both counts
    // must come out exact.
    for (Item& i : b) ListAddHead(&other, &i.node, &otherCount, kListIndexCursors);
  });
  t1.join();
  t2.join();
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(otherCount, 10000);
}

}  // namespace
}  // namespace rx
