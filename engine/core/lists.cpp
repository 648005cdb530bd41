/*
 * Keeps doubly linked lists whose nodes carry their own links. The header's three pointers double
 * as two overlapping sentinel nodes that share the null tail field, so linking and unlinking at
 * the ends needs no special case. A walk ends at the sentinel, known by its null succ, or its null
 * pred when going back. A header must go through ListInit before nodes are added.
 */
#include "engine/core/lists.h"

#include <atomic>
#include <optional>

#include "engine/core/locks.h"

namespace rx {

namespace {

// The header seen as its two sentinels.
ListNode* HeadSentinel(ListHeader* h) { return reinterpret_cast<ListNode*>(&h->first); }
// The overlay needs ListNode to begin with succ and pred, and the header to hold first, tail and
// last in a row. The tail sentinel then has tail as its succ and last as its pred.
ListNode* TailSentinel(ListHeader* h) { return reinterpret_cast<ListNode*>(&h->tail); }

// Takes the ListAccess entry for one call; a negative index takes nothing.
class OptionalListLock {
 public:
  explicit OptionalListLock(int index) {
    if (index >= 0) guard_.emplace(index);
  }

 private:
  std::optional<ListLockScope> guard_;
};

void AddHead(ListHeader* header, ListNode* node) {
  ListNode* old = header->first;
  header->first = node;
  node->succ = old;
  node->pred = HeadSentinel(header);
  // In an empty list old is the tail sentinel, so this write sets header->last.
  old->pred = node;
}

void AddTail(ListHeader* header, ListNode* node) {
  ListNode* old = header->last;
  header->last = node;
  node->pred = old;
  // Must be read before old->succ is overwritten. In an empty list old is the head sentinel, and
  // the next write sets header->first.
  node->succ = old->succ;
  old->succ = node;
}

ListNode* RemHead(ListHeader* header) {
  ListNode* f = header->first;
  if (f->succ == nullptr) return nullptr;
  header->first = f->succ;
  f->succ->pred = HeadSentinel(header);
  return f;
}

ListNode* RemTail(ListHeader* header) {
  ListNode* l = header->last;
  if (l->pred == nullptr) return nullptr;
  header->last = l->pred;
  l->pred->succ = TailSentinel(header);
  return l;
}

}  // namespace

int32_t CounterAdd(int32_t* counter, int32_t delta) {
  if (counter == nullptr) return 0;
  return std::atomic_ref<int32_t>(*counter).fetch_add(delta) + delta;
}

int32_t CounterRead(const int32_t* counter) {
  if (counter == nullptr) return 0;
  return std::atomic_ref<int32_t>(*const_cast<int32_t*>(counter)).load();
}

void ListInit(ListHeader* header, int32_t* counter) {
  header->first = TailSentinel(header);
  header->tail = nullptr;
  header->last = HeadSentinel(header);
  if (counter != nullptr) std::atomic_ref<int32_t>(*counter).store(0);
}

void ListInitLocked(ListHeader* header, int32_t* counter, int lockIndex) {
  OptionalListLock lock(lockIndex);
  ListInit(header, counter);
}

void ListAddHead(ListHeader* header, ListNode* node, int32_t* counter, int lockIndex) {
  OptionalListLock lock(lockIndex);
  AddHead(header, node);
  CounterAdd(counter, 1);
}

void ListAddTail(ListHeader* header, ListNode* node, int32_t* counter, int lockIndex) {
  OptionalListLock lock(lockIndex);
  AddTail(header, node);
  CounterAdd(counter, 1);
}

void ListInsert(ListHeader* header, ListNode* node, ListNode* predecessor, int32_t* counter,
                int lockIndex) {
  OptionalListLock lock(lockIndex);
  if (predecessor == nullptr) {
    AddHead(header, node);
  } else {
    node->succ = predecessor->succ;
    node->pred = predecessor;
    predecessor->succ = node;
    // When the node goes in after the last one, this succ is the tail sentinel and the write
    // updates header->last.
    node->succ->pred = node;
  }
  CounterAdd(counter, 1);
}

void ListMoveAll(ListHeader* from, int32_t* fromCounter, ListHeader* to, int32_t* toCounter,
                 int lockIndex) {
  OptionalListLock lock(lockIndex);
  ListNode* f = from->first;
  if (f->succ == nullptr) return;
  ListNode* l = from->last;
  ListNode* old = to->last;
  // Relinks the two ends of the chain, so the cost does not grow with its length: A, B followed by
  // C, D becomes A, B, C, D in `to`.
  old->succ = f;
  f->pred = old;
  l->succ = TailSentinel(to);
  to->last = l;
  // Read before ListInit, which sets this counter to 0.
  const int32_t moved = fromCounter != nullptr ? CounterRead(fromCounter) : 0;
  ListInit(from, fromCounter);
  CounterAdd(toCounter, moved);
}

void ListRemove(ListNode* node, int32_t* counter, int lockIndex) {
  if (node == nullptr) return;
  OptionalListLock lock(lockIndex);
  // The neighbours may be sentinels, so first or last is updated without knowing the header. The
  // node keeps its own links, so removing it twice would rewrite its old neighbours and lower the
  // counter again.
  if (node->pred != nullptr) node->pred->succ = node->succ;
  if (node->succ != nullptr) node->succ->pred = node->pred;
  CounterAdd(counter, -1);
}

ListNode* ListRemHead(ListHeader* header, int32_t* counter) {
  ListNode* n = RemHead(header);
  if (n != nullptr) CounterAdd(counter, -1);
  return n;
}

ListNode* ListRemHeadLocked(ListHeader* header, int32_t* counter, int lockIndex) {
  OptionalListLock lock(lockIndex);
  return ListRemHead(header, counter);
}

ListNode* ListRemTailLocked(ListHeader* header, int32_t* counter, int lockIndex) {
  OptionalListLock lock(lockIndex);
  ListNode* n = RemTail(header);
  if (n != nullptr) CounterAdd(counter, -1);
  return n;
}

ListNode* ListFirst(const ListHeader* header) {
  if (header == nullptr) return nullptr;
  ListNode* f = header->first;
  // A null first covers a zero-filled header, a null succ the tail sentinel of an empty list;
  // neither is returned as a node.
  return f != nullptr && f->succ != nullptr ? f : nullptr;
}

ListNode* ListLast(const ListHeader* header) {
  if (header == nullptr) return nullptr;
  ListNode* l = header->last;
  return l != nullptr && l->pred != nullptr ? l : nullptr;
}

// Takes no lock, so a caller sharing the list with other threads must hold its lock across the
// walk.
ListNode* ListNext(const ListNode* node) {
  if (node == nullptr) return nullptr;
  ListNode* n = node->succ;
  return n != nullptr && n->succ != nullptr ? n : nullptr;
}

ListNode* ListPrev(const ListNode* node) {
  if (node == nullptr) return nullptr;
  ListNode* p = node->pred;
  return p != nullptr && p->pred != nullptr ? p : nullptr;
}

bool ListIsEmpty(const ListHeader* header) { return ListFirst(header) == nullptr; }

}  // namespace rx
