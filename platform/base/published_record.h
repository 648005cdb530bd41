#pragma once
// A record the audio thread reads that never changes once published: a
// writer makes a new one and publishes it whole, so a reader on any thread
// takes the current one without a lock, a wait or an allocation, and never
// meets one half changed. The writer gets the old record back once no read
// holds it any more, to free off the audio thread.
//
//   PublishedRecord<Table> table;
//   { PublishedRecord<Table>::Read t(table); if (t) use(*t); }   // any thread
//   auto old = table.Exchange(std::move(next));                 // writers
#include <atomic>
#include <memory>
#include <thread>

namespace rx::platform {

template <class T>
class PublishedRecord {
 public:
  PublishedRecord() = default;
  ~PublishedRecord() { delete current_.load(); }
  PublishedRecord(const PublishedRecord&) = delete;
  PublishedRecord& operator=(const PublishedRecord&) = delete;

  // ---- any thread: never waits, allocates nor frees ----
  // A read, from taking the record to the last look at it: the record
  // stays while it is open. Null before the first publication.
  class Read {
   public:
    explicit Read(const PublishedRecord& record) : record_(record) {
      record_.readers_.fetch_add(1);
      current_ = record_.current_.load();
    }
    ~Read() { record_.readers_.fetch_sub(1, std::memory_order_release); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    [[nodiscard]] const T* get() const { return current_; }
    const T* operator->() const { return current_; }
    const T& operator*() const { return *current_; }
    explicit operator bool() const { return current_ != nullptr; }

   private:
    const PublishedRecord& record_;
    const T* current_;
  };

  // ---- writers, one at a time, never on the audio thread ----
  // The record published last (writers read it without a Read).
  [[nodiscard]] const T* Latest() const { return current_.load(std::memory_order_relaxed); }
  // Publishes `next` (null: none) and hands back the one it replaced once
  // no read holds it: the wait is for the few loads a read takes.
  [[nodiscard]] std::unique_ptr<T> Exchange(std::unique_ptr<T> next) {
    T* old = current_.exchange(next.release());
    // A read that took `old` counted itself before it took it, so once the
    // count is seen at 0 none holds it.
    while (readers_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    return std::unique_ptr<T>(old);
  }

 private:
  mutable std::atomic<int> readers_{0};
  std::atomic<T*> current_{nullptr};
};

}  // namespace rx::platform
