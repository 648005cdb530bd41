// The import's write ring: chunks are written in the order submitted, with
// the bytes submitted, a failed write stops the copy, and a copying thread
// that holds the page lock writes on its own thread instead of waiting for
// a writer that needs that lock.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/locks.h"
#include "engine/import/rawimport.h"
#include "engine/import/write_ring.h"

namespace rx {
namespace {

struct Written {
  std::mutex mutex;
  std::vector<int64_t> positions;
  std::vector<uint8_t> bytes;
  std::vector<std::thread::id> threads;
};

ImportWriteRing::WriteFunction Recorder(Written* w, int64_t failAt = -1) {
  return [w, failAt](int64_t position, const uint8_t* data, int64_t bytes) {
    std::lock_guard<std::mutex> lock(w->mutex);
    if (position == failAt) return false;
    w->positions.push_back(position);
    w->bytes.insert(w->bytes.end(), data, data + bytes);
    w->threads.push_back(std::this_thread::get_id());
    return true;
  };
}

TEST(ImportWriteRing, WritesEveryChunkInOrderWithItsBytes) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "inline");
    Written w;
    std::vector<uint8_t> expected;
    {
      ImportWriteRing ring(1000, 3, Recorder(&w), threaded);
      EXPECT_EQ(ring.Threaded(), threaded);
      for (int c = 0; c < 50; ++c) {
        uint8_t* b = ring.Acquire();
        ASSERT_NE(b, nullptr);
        const int n = c == 49 ? 17 : 1000;  // a short last chunk
        for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(c * 31 + i);
        expected.insert(expected.end(), b, b + n);
        ring.Submit(int64_t{c} * 1000, n);
      }
      EXPECT_TRUE(ring.Finish());
    }
    ASSERT_EQ(w.positions.size(), 50u);
    for (int c = 0; c < 50; ++c) EXPECT_EQ(w.positions[static_cast<size_t>(c)], c * 1000);
    EXPECT_EQ(w.bytes, expected);
    for (const auto& t : w.threads) EXPECT_EQ(t != std::this_thread::get_id(), threaded);
  }
}

TEST(ImportWriteRing, AFailedWriteStopsTheCopy) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "inline");
    Written w;
    ImportWriteRing ring(64, 2, Recorder(&w, 3 * 64), threaded);
    int submitted = 0;
    for (int c = 0; c < 1000; ++c) {
      uint8_t* b = ring.Acquire();
      if (b == nullptr) break;
      std::memset(b, c, 64);
      ring.Submit(int64_t{c} * 64, 64);
      ++submitted;
    }
    // The ring refuses buffers soon after the failure (what was queued
    // then is dropped), and says so at the end.
    EXPECT_LT(submitted, 3 + 2 + 2);
    EXPECT_FALSE(ring.Finish());
    EXPECT_EQ(w.positions, (std::vector<int64_t>{0, 64, 128}));
  }
}

TEST(ImportWriteRing, ACopyingThreadHoldingThePageLockWritesItself) {
  Written w;
  PageAccess guard(1);
  ASSERT_TRUE(guard.Held());
  ImportWriteRing ring(16, 2, Recorder(&w), true);
  EXPECT_FALSE(ring.Threaded());
  uint8_t* b = ring.Acquire();
  ASSERT_NE(b, nullptr);
  std::memset(b, 7, 16);
  ring.Submit(0, 16);
  EXPECT_TRUE(ring.Finish());
  ASSERT_EQ(w.threads.size(), 1u);
  EXPECT_EQ(w.threads[0], std::this_thread::get_id());
}

TEST(ImportWriteRing, FinishedWithABufferNeverSubmitted) {
  // A cancelled copy leaves the buffer it was filling: nothing of it is
  // written.
  Written w;
  ImportWriteRing ring(16, 2, Recorder(&w), true);
  ASSERT_NE(ring.Acquire(), nullptr);
  EXPECT_TRUE(ring.Finish());
  EXPECT_TRUE(w.positions.empty());
}

// On one processor the copying thread and a writer would only take turns,
// each handing its buffer to the other: the copy then writes itself. A
// memory sample's copy never has a writer.
TEST(ImportWriteRing, AFileCopyHasAWriterOnlyWithASecondProcessor) {
  SampleInfo file{}, memory{};
  memory.si_Flags = kSiRam;
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  struct Restore {
    cpu_set_t set;
    ~Restore() { ::sched_setaffinity(0, sizeof set, &set); }
  } restore{all};
  EXPECT_FALSE(ImportWritesOnOwnThread(&memory));
  EXPECT_FALSE(ImportWritesOnOwnThread(nullptr));
  EXPECT_EQ(ImportWritesOnOwnThread(&file), CPU_COUNT(&all) > 1);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_FALSE(ImportWritesOnOwnThread(&file));
  EXPECT_FALSE(ImportWritesOnOwnThread(&memory));
}

}  // namespace
}  // namespace rx
