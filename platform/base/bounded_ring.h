#pragma once
// A bounded first-in first-out ring that any number of threads put into and
// take from without a lock, a wait or an allocation: for news from a thread
// that may not wait (the audio threads' returned buffers, their posts to a
// window). Each cell carries a sequence number that says whose turn it is
// (the writer's of lap n, or the reader's); a writer or reader claims a
// position by moving the shared count on and publishes the cell by moving
// its sequence on.
//
//   BoundedRing<Entry, 256> ring;
//   if (!ring.Push(e)) { /* full: the caller's own way */ }
//   while (ring.Pop(&e)) use(e);
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>

namespace rx::platform {

template <class T, std::size_t Cells>
class BoundedRing {
  // A power of two, so that the counts wrap without a jump in the cell they name.
  static_assert(Cells > 0 && std::has_single_bit(Cells));

 public:
  BoundedRing() {
    for (std::size_t i = 0; i < Cells; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  BoundedRing(const BoundedRing&) = delete;
  BoundedRing& operator=(const BoundedRing&) = delete;

  // Any thread. false: full.
  [[nodiscard]] bool Push(const T& value) {
    std::size_t at = pushed_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& c = cells_[at % Cells];
      const std::size_t sequence = c.sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::ptrdiff_t>(sequence - at);
      if (lead == 0) {
        if (pushed_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
          c.value = value;
          c.sequence.store(at + 1, std::memory_order_release);
          return true;
        }
      } else if (lead < 0) {
        return false;  // the reader of the lap before has not taken this cell
      } else {
        at = pushed_.load(std::memory_order_relaxed);
      }
    }
  }

  // Any thread. false: empty, or the oldest still being written (its writer
  // is between claiming and publishing it).
  [[nodiscard]] bool Pop(T* out) {
    std::size_t at = popped_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& c = cells_[at % Cells];
      const std::size_t sequence = c.sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::ptrdiff_t>(sequence - (at + 1));
      if (lead == 0) {
        if (popped_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
          *out = c.value;
          c.sequence.store(at + Cells, std::memory_order_release);
          return true;
        }
      } else if (lead < 0) {
        return false;
      } else {
        at = popped_.load(std::memory_order_relaxed);
      }
    }
  }

 private:
  struct Cell {
    std::atomic<std::size_t> sequence{0};
    T value{};
  };
  std::array<Cell, Cells> cells_;
  alignas(64) std::atomic<std::size_t> pushed_{0};
  alignas(64) std::atomic<std::size_t> popped_{0};
};

}  // namespace rx::platform
