#pragma once
// Words that the user-interface thread writes while the audio thread reads
// them (or the other way round), without a lock and without allocating.
//
// SharedWord<T>: one word, every read and write a relaxed atomic, so that
// neither side tears it or keeps a stale copy in a register; the record
// holding it stays copyable (a copy reads each word once). Where one word
// publishes others (an "active" flag after the settings it covers), the
// writer stores it with release and the reader loads it with acquire.
//
// SeqSnapshot<T>: a small record of several words that must be read as one
// (a view mapping and the mouse over it). One writer thread; readers on
// any thread copy it out and retry while a write is under way, so a reader
// never waits for the writer and never sees half of two writes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rx {

template <class T>
class SharedWord {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  constexpr SharedWord(T value = T{}) noexcept : value_(value) {}  // NOLINT(google-explicit-constructor)
  SharedWord(const SharedWord& other) noexcept : value_(other.load()) {}
  SharedWord& operator=(const SharedWord& other) noexcept {
    store(other.load());
    return *this;
  }
  SharedWord& operator=(T value) noexcept {
    store(value);
    return *this;
  }
  operator T() const noexcept { return load(); }  // NOLINT(google-explicit-constructor)

  [[nodiscard]] T load(std::memory_order order = std::memory_order_relaxed) const noexcept {
    return value_.load(order);
  }
  void store(T value, std::memory_order order = std::memory_order_relaxed) noexcept { value_.store(value, order); }
  // For counters that only one thread writes.
  T operator++() noexcept {
    const T next = static_cast<T>(load() + 1);
    store(next);
    return next;
  }

 private:
  std::atomic<T> value_;
};

template <class T>
class SeqSnapshot {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr std::size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);

 public:
  // The single writer thread.
  void Publish(const T& value) noexcept {
    uint64_t words[kWords] = {};
    std::memcpy(words, &value, sizeof(T));
    const uint32_t seq = sequence_.load(std::memory_order_relaxed);
    sequence_.store(seq + 1, std::memory_order_relaxed);  // odd: a write is under way
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
    sequence_.store(seq + 2, std::memory_order_release);
    published_.store(true, std::memory_order_release);
  }

  // Any thread. False before the first Publish, or when writes kept
  // crossing the read (the caller skips this round rather than wait).
  [[nodiscard]] bool Read(T* out) const noexcept {
    if (!published_.load(std::memory_order_acquire)) return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const uint32_t before = sequence_.load(std::memory_order_acquire);
      if ((before & 1u) != 0) continue;
      uint64_t words[kWords];
      for (std::size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) != before) continue;
      std::memcpy(static_cast<void*>(out), words, sizeof(T));
      return true;
    }
    return false;
  }

  // The writer thread: nothing published any more.
  void Clear() noexcept { published_.store(false, std::memory_order_release); }

 private:
  std::atomic<uint32_t> sequence_{0};
  std::atomic<bool> published_{false};
  std::atomic<uint64_t> words_[kWords] = {};
};

}  // namespace rx
