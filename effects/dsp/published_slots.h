#pragma once
// A record the user-interface thread makes and the audio thread reads
// whole. Three fixed slots pass it over: the writer fills its own slot and
// swaps it into the middle, the reader swaps the middle out when a fresh
// one waits there. Neither side ever touches the slot the other holds, so a
// reader never sees a half-written record, and it never allocates or
// waits. The slots are made once and live as long as their owner, so a
// record taken by a block is never freed under it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

template <class Slot>
class PublishedSlots {
 public:
  PublishedSlots() = default;
  PublishedSlots(const PublishedSlots&) = delete;
  PublishedSlots& operator=(const PublishedSlots&) = delete;

  // ---- user-interface thread ----
  // Makes the slots (value-initialised) on first use. False when memory ran
  // short; nothing is published then.
  [[nodiscard]] bool Ready() {
    if (ready_) return true;
    for (auto& s : slots_)
      if (s == nullptr) s.reset(new (std::nothrow) Slot());
    ready_ = slots_[0] != nullptr && slots_[1] != nullptr && slots_[2] != nullptr;
    return ready_;
  }
  // The slot the next Publish hands over. Null before Ready.
  [[nodiscard]] Slot* Back() { return ready_ ? slots_[back_].get() : nullptr; }
  // Hands the back slot to the reader; the release makes everything
  // written into it visible to the Acquire that takes it.
  void Publish() {
    if (!ready_) return;
    const uint32_t previous = middle_.exchange(static_cast<uint32_t>(back_) | kFresh, std::memory_order_acq_rel);
    back_ = static_cast<int32_t>(previous & 3u);
  }

  // ---- audio thread: never allocates or waits ----
  // The newest published record; null while nothing was published (the
  // slots may still be in the making then). Valid until the next Acquire
  // on the same thread.
  [[nodiscard]] const Slot* Acquire() {
    if ((middle_.load(std::memory_order_acquire) & kFresh) != 0) {
      const uint32_t previous = middle_.exchange(static_cast<uint32_t>(front_), std::memory_order_acq_rel);
      front_ = static_cast<int32_t>(previous & 3u);
      taken_ = true;
    }
    return taken_ ? slots_[front_].get() : nullptr;
  }

 private:
  static constexpr uint32_t kFresh = 4;
  std::unique_ptr<Slot> slots_[3];
  bool ready_ = false;               // writer's: the slots are made
  bool taken_ = false;               // reader's: a published slot is held
  int32_t back_ = 2;                 // writer's slot
  int32_t front_ = 0;                // reader's slot
  std::atomic<uint32_t> middle_{1};  // index | kFresh
};
