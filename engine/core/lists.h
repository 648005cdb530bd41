#pragma once
// Intrusive doubly linked lists. The links are the first two words of each
// record, the header lives in the owning record, and the list itself never
// allocates. Modifying calls take a ListAccess index (engine/core/locks.h):
// 0..7 locks that entry for the call, a negative index takes no lock. The
// optional element counter is changed atomically so that it may be read
// without a lock.
//
// Header layout: first, tail (always null), last. An empty list has `first`
// pointing at the header's `tail` word and `last` pointing at the header, so
// the header doubles as a head sentinel (first/tail) and a tail sentinel
// (tail/last), and every real node has both neighbours.
#include <cstdint>

namespace rx {

struct ListNode {
  ListNode* succ;
  ListNode* pred;
};

struct ListHeader {
  ListNode* first;
  ListNode* tail;
  ListNode* last;
};

// A header with its counter, the pairing most records keep.
struct CountedList {
  ListHeader list;
  int32_t count;
};

inline ListNode* AsNode(void* record) { return static_cast<ListNode*>(record); }

void ListInit(ListHeader* header, int32_t* counter);
void ListInitLocked(ListHeader* header, int32_t* counter, int lockIndex);
void ListAddHead(ListHeader* header, ListNode* node, int32_t* counter, int lockIndex);
void ListAddTail(ListHeader* header, ListNode* node, int32_t* counter, int lockIndex);
// Inserts after `predecessor`; a null predecessor inserts at the head.
void ListInsert(ListHeader* header, ListNode* node, ListNode* predecessor, int32_t* counter,
                int lockIndex);
void ListRemove(ListNode* node, int32_t* counter, int lockIndex);
// Moves every node of `from` to the tail of `to` in one step; `from` is
// left empty.
void ListMoveAll(ListHeader* from, int32_t* fromCounter, ListHeader* to, int32_t* toCounter,
                 int lockIndex);
ListNode* ListRemHead(ListHeader* header, int32_t* counter);
ListNode* ListRemHeadLocked(ListHeader* header, int32_t* counter, int lockIndex);
ListNode* ListRemTailLocked(ListHeader* header, int32_t* counter, int lockIndex);
ListNode* ListFirst(const ListHeader* header);
ListNode* ListLast(const ListHeader* header);
ListNode* ListNext(const ListNode* node);
ListNode* ListPrev(const ListNode* node);
bool ListIsEmpty(const ListHeader* header);

// The counter is changed through these so that every writer is atomic.
int32_t CounterAdd(int32_t* counter, int32_t delta);
int32_t CounterRead(const int32_t* counter);

// Typed walking: for (T* r = ListFirstAs<T>(&h); r; r = ListNextAs(r)).
template <class T>
T* ListFirstAs(const ListHeader* header) {
  return reinterpret_cast<T*>(ListFirst(header));
}
template <class T>
T* ListLastAs(const ListHeader* header) {
  return reinterpret_cast<T*>(ListLast(header));
}
template <class T>
T* ListNextAs(const T* record) {
  return reinterpret_cast<T*>(ListNext(reinterpret_cast<const ListNode*>(record)));
}
template <class T>
T* ListPrevAs(const T* record) {
  return reinterpret_cast<T*>(ListPrev(reinterpret_cast<const ListNode*>(record)));
}

}  // namespace rx
