#include "engine/mixing/eq_handover.h"

#include <cstring>
#include <thread>

namespace rx {

namespace {

enum : int { kEmpty = 0, kWriting = 1, kReady = 2, kTaking = 3 };

// The records whose EQ was ever handed over, in the order they first were.
// An entry keeps its record for good: re-keying one while a block looks it
// up could hand a set to the wrong record. The table is static, so that the
// mix never meets a pointer that is being allocated.
constexpr int kEntries = 512;
struct Entry {
  std::atomic<const ChannelEq*> running{nullptr};
  EqHandover handover;
};
Entry g_entries[kEntries];
std::atomic<int> g_used{0};
// How many sets wait: with none, a block looks nothing up.
std::atomic<int> g_waiting{0};

Entry* Find(const ChannelEq* running) {
  const int used = g_used.load(std::memory_order_acquire);
  for (int i = 0; i < used; ++i)
    if (g_entries[i].running.load(std::memory_order_relaxed) == running) return &g_entries[i];
  return nullptr;
}

}  // namespace

void ReplaceEqKeepingHistory(ChannelEq* running, const ChannelEq& designed) {
  if (running == nullptr) return;
  FilterSectionState history[4];
  std::memcpy(history, running->sections, sizeof history);
  *running = designed;
  // Words 6 to 13 of a section are the history of its two channels.
  for (int i = 0; i < 4; ++i)
    for (int w = 6; w <= 13; ++w) running->sections[i].w[w] = history[i].w[w];
}

bool EqHandover::Publish(const ChannelEq& designed) {
  bool wasEmpty = false;
  for (;;) {
    int expected = kEmpty;
    if (state_.compare_exchange_weak(expected, kWriting, std::memory_order_acquire)) {
      wasEmpty = true;
      break;
    }
    expected = kReady;
    if (state_.compare_exchange_weak(expected, kWriting, std::memory_order_acquire)) break;
    std::this_thread::yield();
  }
  pending_ = designed;
  state_.store(kReady, std::memory_order_release);
  return wasEmpty;
}

bool EqHandover::Take(ChannelEq* running) {
  int ready = kReady;
  if (!state_.compare_exchange_strong(ready, kTaking, std::memory_order_acquire)) return false;
  ReplaceEqKeepingHistory(running, pending_);
  state_.store(kEmpty, std::memory_order_release);
  return true;
}

bool EqHandover::Discard() {
  int ready = kReady;
  return state_.compare_exchange_strong(ready, kEmpty, std::memory_order_acq_rel);
}

const ChannelEq* EqHandover::Waiting() const {
  // Only the user-interface thread writes the pending set, so it may read
  // it while the mix copies it out.
  return state_.load(std::memory_order_acquire) != kEmpty ? &pending_ : nullptr;
}

bool HandOverEq(const ChannelEq* running, const ChannelEq& designed) {
  if (running == nullptr) return false;
  Entry* e = Find(running);
  if (e == nullptr) {
    const int used = g_used.load(std::memory_order_relaxed);
    if (used >= kEntries) return false;
    e = &g_entries[used];
    e->running.store(running, std::memory_order_relaxed);
    g_used.store(used + 1, std::memory_order_release);
  }
  if (e->handover.Publish(designed)) g_waiting.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool TakeHandedOverEq(ChannelEq* running) {
  if (running == nullptr || g_waiting.load(std::memory_order_acquire) == 0) return false;
  Entry* e = Find(running);
  if (e == nullptr || !e->handover.Take(running)) return false;
  g_waiting.fetch_sub(1, std::memory_order_acq_rel);
  return true;
}

void DiscardHandedOverEq(const ChannelEq* running) {
  Entry* e = Find(running);
  if (e != nullptr && e->handover.Discard()) g_waiting.fetch_sub(1, std::memory_order_acq_rel);
}

const ChannelEq* WaitingEq(const ChannelEq* running) {
  const Entry* e = Find(running);
  return e != nullptr ? e->handover.Waiting() : nullptr;
}

}  // namespace rx
