#pragma once
// The writes of an import's copy handed to a writer thread through a small
// ring of buffers, so that the copying thread reads, converts and measures
// (the overview) the next chunk while the thread writes the one before: the
// copy then takes about as long as its writes alone.
//
// The chunks are written in the order they are submitted, each by one call
// of the write function, exactly as a loop on the copying thread would
// write them. After a write fails nothing more is written: Acquire returns
// null and Finish false.
//
// Acquire, Submit and Finish belong to the thread that made the ring. The
// write function runs on the writer thread; it runs on the copying thread
// itself when the ring is made unthreaded, when no thread could be started,
// or when the copying thread holds one of the program-wide locks (the
// writes take the page lock, which the copying thread would then hold while
// it waits for them).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/threads.h"

namespace rx {

class ImportWriteRing {
 public:
  // Writes `bytes` bytes of `data` at byte position `position` of the
  // target; false when they were not all written.
  using WriteFunction = std::function<bool(int64_t position, const uint8_t* data, int64_t bytes)>;

  // `buffers` (at least 2) buffers of `chunkBytes` each, allocated here.
  ImportWriteRing(int64_t chunkBytes, int buffers, WriteFunction write, bool threaded);
  // Waits for the writes still queued (as Finish).
  ~ImportWriteRing();
  ImportWriteRing(const ImportWriteRing&) = delete;
  ImportWriteRing& operator=(const ImportWriteRing&) = delete;

  // A buffer of chunkBytes to fill, free of any write; waits for the writer
  // when every buffer is queued. Null once a write has failed.
  [[nodiscard]] uint8_t* Acquire();
  // Queues the buffer last acquired, holding `bytes` bytes for `position`.
  // The caller may still read the buffer (never change it) until its next
  // Acquire.
  void Submit(int64_t position, int64_t bytes);
  // Waits until every submitted chunk is written and stops the thread; true
  // when every write succeeded.
  [[nodiscard]] bool Finish();
  [[nodiscard]] bool Threaded() const { return thread_.Joinable(); }

 private:
  struct Chunk {
    int index;
    int64_t position, bytes;
  };
  void WriterLoop();

  const int64_t chunkBytes_;
  WriteFunction write_;
  // Left uninitialised: a buffer is always filled before it is written,
  // and one an unthreaded ring never takes is never touched.
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> queued_;  // in order of submission
  std::vector<int> free_;
  int acquired_ = -1;         // the buffer the caller fills, -1 when none
  bool stop_ = false;
  bool failed_ = false;
  platform::Thread thread_;
};

}  // namespace rx
