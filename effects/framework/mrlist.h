#pragma once
// The locked pointer list of the effect framework. The walking position lives
// inside the list (one shared position, or one per thread slot), so a walker
// needs no iterator object; positions can be saved and restored for nested
// walks. The list never owns the objects it points to.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/playback/effects_playback_thread.h"

class CMRListElem {
 public:
  // A sentinel: links to itself.
  CMRListElem() : prev_(this), next_(this), data_(this) {}
  // Links the new element directly behind `after` (stays unlinked when null).
  CMRListElem(CMRListElem* after, void* data) : prev_(this), next_(this), data_(data) {
    if (after) {
      next_ = after->next_;
      prev_ = after;
      after->next_->prev_ = this;
      after->next_ = this;
    }
  }
  CMRListElem(const CMRListElem&) = delete;
  CMRListElem& operator=(const CMRListElem&) = delete;
  virtual ~CMRListElem() { Unlink(); }

  // Joins the neighbours to each other, clears the own links and data and
  // yields the former next element (null when it was alone).
  CMRListElem* Unlink() {
    CMRListElem* next = next_ != this ? next_ : nullptr;
    if (prev_ && prev_ != this) prev_->next_ = next_ != this ? next_ : prev_;
    if (next_ && next_ != this) next_->prev_ = prev_ != this ? prev_ : next_;
    prev_ = next_ = this;
    data_ = nullptr;
    return next;
  }
  // Forgets the links without touching the neighbours.
  void Detach() { prev_ = next_ = this; }

  void* GetData() const { return data_; }
  void* SetData(void* data) {
    void* old = data_;
    data_ = data;
    return old;
  }
  CMRListElem* GetNext() const { return next_ != this ? next_ : nullptr; }
  CMRListElem* GetPrev() const { return prev_ != this ? prev_ : nullptr; }

  CMRListElem* prev_;
  CMRListElem* next_;
  void* data_;
};

template <class T>
class CMRList {
 public:
  explicit CMRList(bool holdLockAcrossSave = true, bool perThreadIterators = false,
                   bool lockForAllThreads = true)
      : holdLockAcrossSave_(holdLockAcrossSave),
        perThreadIterators_(perThreadIterators),
        lockForAllThreads_(lockForAllThreads),
        useLock_(true) {
    shared_ = &head_;
    for (auto& p : slotPos_) p = &head_;
    for (auto& d : slotDepths_) d.store(0);
  }
  CMRList(const CMRList&) = delete;
  CMRList& operator=(const CMRList&) = delete;

  // Frees the list's own elements (never the objects they point to).
  virtual ~CMRList() {
    while (head_.next_ != &head_) delete head_.next_;
    FreeStack(sharedStack_);
    for (auto& s : slotStacks_) FreeStack(s);
    while (deferred_.next_ != &deferred_) {
      CMRListElem* entry = deferred_.next_;
      auto* removed = static_cast<CMRListElem*>(entry->data_);
      // Its neighbours may be gone: never let it touch them.
      removed->Detach();
      delete removed;
      delete entry;
    }
  }

  void AddHead(T* object) {
    Guard g(*this, true);
    if (new (std::nothrow) CMRListElem(&head_, object)) ++count_;
  }
  void AddTail(T* object) {
    Guard g(*this, true);
    if (new (std::nothrow) CMRListElem(head_.prev_, object)) ++count_;
  }
  void InsertAfterCurrent(T* object) {
    Guard g(*this, true);
    CMRListElem*& pos = Position(-1);
    if (new (std::nothrow) CMRListElem(pos ? pos : &head_, object)) ++count_;
  }

  T* GetFirst(int slot = -1) {
    const int s = Slot(slot);
    Guard g(*this, WalkLocks(s));
    if (head_.next_ == &head_) return nullptr;
    PositionOf(s) = head_.next_;
    return static_cast<T*>(head_.next_->data_);
  }
  T* GetNext(int slot = -1) {
    const int s = Slot(slot);
    Guard g(*this, WalkLocks(s));
    CMRListElem*& pos = PositionOf(s);
    CMRListElem* from = pos ? pos : &head_;
    CMRListElem* n = from->next_;
    if (n == &head_ || n == from) return nullptr;
    pos = n;
    return static_cast<T*>(n->data_);
  }
  T* GetPrev(int slot = -1) {
    const int s = Slot(slot);
    Guard g(*this, WalkLocks(s));
    CMRListElem*& pos = PositionOf(s);
    CMRListElem* from = pos ? pos : &head_;
    if (from == &head_) return nullptr;
    CMRListElem* p = from->prev_;
    if (p == &head_ || p == from) return nullptr;
    pos = p;
    return static_cast<T*>(p->data_);
  }
  // The first object `match` accepts, walked under the lock without a
  // position of its own: no walker moves and nothing is allocated, so the
  // playback thread may look objects up.
  template <class Match>
  T* Find(Match match) {
    Guard g(*this, true);
    for (CMRListElem* e = head_.next_; e != &head_; e = e->next_) {
      T* object = static_cast<T*>(e->data_);
      if (object != nullptr && match(object)) return object;
    }
    return nullptr;
  }
  T* GetCurrent() {
    const int s = Slot(-1);
    Guard g(*this, WalkLocks(s));
    CMRListElem* pos = PositionOf(s);
    if (!pos || pos == &head_) return nullptr;
    return static_cast<T*>(pos->data_);
  }

  // Removes the element at the walker's position and returns its object. The
  // position steps back to the element before it, "before the first" when the
  // first element went, so the walk's next step reaches the element that
  // followed the removed one.
  T* RemoveCurrent(bool deferUnlink = false) {
    Guard g(*this, true);
    CMRListElem*& pos = Position(-1);
    if (!pos || pos == &head_) return nullptr;
    CMRListElem* victim = pos;
    T* result = static_cast<T*>(victim->data_);
    --count_;
    pos = victim->prev_;
    // Other walkers standing on the element must not keep a dangling position.
    for (auto& p : slotPos_)
      if (p == victim) p = victim->prev_;
    if (shared_ == victim) shared_ = victim->prev_;
    if (perThreadIterators_ && deferUnlink) {
      std::lock_guard<std::mutex> dl(deferredLock_);
      auto* entry = new (std::nothrow) CMRListElem(deferred_.prev_, victim);
      if (!entry) {
        delete victim;
      } else {
        // The removed element keeps its own links so a walker on it still
        // reaches the rest of the list.
        victim->prev_->next_ = victim->next_;
        victim->next_->prev_ = victim->prev_;
      }
    } else {
      delete victim;
    }
    return result;
  }

  void PushPosition(bool lockOnly = false) {
    if (holdLockAcrossSave_ && useLock_) lock_.lock();
    if (!lockOnly) {
      Guard g(*this, true);
      const int s = Slot(-1);
      if (perThreadIterators_ && s >= 0 && s <= 3) {
        if (new (std::nothrow) CMRListElem(slotStacks_[s].prev_, slotPos_[s]))
          slotDepths_[s].fetch_add(1);
      } else {
        if (new (std::nothrow) CMRListElem(sharedStack_.prev_, shared_)) ++sharedDepth_;
      }
    }
    activeSaves_.fetch_add(1);
  }

  void PopPosition(bool lockOnly = false) {
    activeSaves_.fetch_sub(1);
    if (!lockOnly) {
      Guard g(*this, true);
      const int s = Slot(-1);
      const bool slotted = perThreadIterators_ && s >= 0 && s <= 3;
      CMRListElem& stack = slotted ? slotStacks_[s] : sharedStack_;
      const bool usable = slotted ? slotDepths_[s].load() > 0 : sharedDepth_ != 0;
      if (stack.prev_ != &stack && usable) {
        CMRListElem* entry = stack.prev_;
        auto* saved = static_cast<CMRListElem*>(entry->data_);
        if (Contains(saved)) (slotted ? slotPos_[s] : shared_) = saved;
        if (slotted)
          slotDepths_[s].fetch_sub(1);
        else
          --sharedDepth_;
        delete entry;
      }
    }
    if (holdLockAcrossSave_ && useLock_) lock_.unlock();
  }

  int GetCount() const { return count_; }
  int GetActiveSaves() const { return activeSaves_.load(); }


 private:
  struct Guard {
    Guard(CMRList& l, bool take) : list(l), held(take && l.useLock_) {
      if (held) list.lock_.lock();
    }
    ~Guard() {
      if (held) list.lock_.unlock();
    }
    CMRList& list;
    bool held;
  };

  // -1 = shared position, 0..3 = thread slot.
  int Slot(int slot) const {
    if (!perThreadIterators_) return -1;
    if (slot < 0) return IsPlaybackThread() ? 1 : 0;
    return slot <= 3 ? slot : -1;
  }
  bool WalkLocks(int s) const {
    if (!perThreadIterators_) return true;
    return lockForAllThreads_ || s != 0;
  }
  CMRListElem*& PositionOf(int s) { return s < 0 ? shared_ : slotPos_[s]; }
  CMRListElem*& Position(int slot) { return PositionOf(Slot(slot)); }

  bool Contains(const CMRListElem* e) const {
    if (e == &head_) return true;
    for (const CMRListElem* p = head_.next_; p != &head_; p = p->next_)
      if (p == e) return true;
    return false;
  }
  static void FreeStack(CMRListElem& stack) {
    while (stack.next_ != &stack) delete stack.next_;
  }

  CMRListElem head_;
  CMRListElem* shared_;
  int count_ = 0;
  bool holdLockAcrossSave_;
  bool perThreadIterators_;
  bool lockForAllThreads_;
  bool useLock_;
  CMRListElem sharedStack_;
  int sharedDepth_ = 0;
  std::atomic<int> activeSaves_{0};
  CMRListElem* slotPos_[4];
  std::recursive_mutex lock_;
  CMRListElem slotStacks_[4];
  std::atomic<int> slotDepths_[4];
  CMRListElem deferred_;
  std::mutex deferredLock_;
};
