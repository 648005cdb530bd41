#pragma once
// How skinned controls and the dialog designer tell interested objects about
// clicks, value changes, painting and layout steps: a registry of (listener,
// mask) entries that each notifying class carries, walked once per
// notification, with a sender object as the first argument.
//
// User-interface thread only. The busy word keeps a notification from
// re-entering itself on that thread; it is no guard against other threads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

// Base of every listener interface; interfaces add notifications whose
// defaults do nothing.
class CQV_Listener {
 public:
  virtual ~CQV_Listener() = default;
};

// The context of one notification, built on the stack by the broadcaster.
// context: the control id for control notifications, a CDC* for paint
// notifications, null for dialog notifications.
class CQV_Sender {
 public:
  CQV_Sender(void* source, void* context) : source_(source), context_(context) {}
  virtual ~CQV_Sender() = default;
  void* Source() const { return source_; }
  void* Context() const { return context_; }

 private:
  void* source_;
  void* context_;
};

// The registry base. It never owns its listeners: a listener that dies first
// removes itself.
class CQV_ListenerAccu {
 public:
  CQV_ListenerAccu() { entries_.reserve(2); }
  virtual ~CQV_ListenerAccu() = default;
  CQV_ListenerAccu(const CQV_ListenerAccu&) = delete;
  CQV_ListenerAccu& operator=(const CQV_ListenerAccu&) = delete;

  // Mask 0 takes every notification, otherwise only those whose bit it holds.
  // An already registered listener keeps its mask and gets its position
  // (from 0); a new one is appended and the new count returned.
  int AddListener(CQV_Listener* listener, UINT mask);
  // FALSE when the listener is not registered.
  BOOL RemoveListener(CQV_Listener* listener);
  UINT Count() const { return UINT(entries_.size()); }

 protected:
  // Walks the entries for the notification with `bit`: entries whose mask
  // admits the bit and whose listener is an Interface get call(listener); the
  // walk stops when call returns true, and the result says whether it did.
  // Listeners removed during the walk are not called later in it, and removing
  // the one being called skips nobody; listeners added behind the current
  // entry are reached. `*reentered` (when given) tells a walk refused because
  // the same notification is running. `busyBit` (when not 0) is the busy bit
  // instead of `bit`: registries whose notifications never nest share one.
  template <class Interface, class Call>
  bool Broadcast(UINT bit, Call&& call, bool* reentered = nullptr, UINT busyBit = 0);

 private:
  struct Entry {
    CQV_Listener* listener;
    UINT mask;
  };
  // Positions of the entries being called by running walks, so that a removal
  // in front of or at them keeps every walk on its next entry.
  class Walk {
   public:
    explicit Walk(CQV_ListenerAccu* accu) : accu_(accu) { accu_->walks_.push_back(&index); }
    ~Walk() { accu_->walks_.pop_back(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    std::ptrdiff_t index = 0;

   private:
    CQV_ListenerAccu* accu_;
  };
  class BusyBit {
   public:
    BusyBit(UINT* word, UINT bit) : word_(word), bit_(bit) { *word_ |= bit_; }
    ~BusyBit() { *word_ &= ~bit_; }
    BusyBit(const BusyBit&) = delete;
    BusyBit& operator=(const BusyBit&) = delete;

   private:
    UINT* word_;
    UINT bit_;
  };

  std::vector<Entry> entries_;
  std::vector<std::ptrdiff_t*> walks_;
  UINT busy_ = 0;
};

template <class Interface, class Call>
bool CQV_ListenerAccu::Broadcast(UINT bit, Call&& call, bool* reentered, UINT busyBit) {
  const UINT guard = busyBit ? busyBit : bit;
  if (reentered) *reentered = (busy_ & guard) != 0;
  if (entries_.empty() || (busy_ & guard)) return false;
  BusyBit busy(&busy_, guard);
  Walk walk(this);
  for (walk.index = 0; walk.index < std::ptrdiff_t(entries_.size()); ++walk.index) {
    const Entry entry = entries_[std::size_t(walk.index)];
    if (entry.mask != 0 && (entry.mask & bit) == 0) continue;
    if (auto* target = dynamic_cast<Interface*>(entry.listener)) {
      if (call(target)) return true;
    }
  }
  return false;
}

}  // namespace rx
