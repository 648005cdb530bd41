#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/storage_reader.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

// Frames of `frameBytes` bytes that hold their frame number (low byte) in
// every byte. Reads change nothing, so any number of threads may read.
class PatternReader final : public SampleDataReader {
 public:
  PatternReader(int frameBytes, int64_t frames) : frameBytes_(frameBytes), frames_(frames) {}
  int64_t ReadFrames(int64_t position, void* buffer, int64_t frames) override {
    const int64_t have = std::clamp<int64_t>(frames_ - position, 0, frames);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < have * frameBytes_; ++i) out[i] = static_cast<uint8_t>(position + i / frameBytes_);
    return have;
  }
  // Only one thread writes.
  int64_t WriteFrames(int64_t position, const void*, int64_t frames) override {
    writes.emplace_back(position, frames);
    return frames;
  }
  bool IsReadOnly() const override { return false; }
  int Kind() const override { return 1; }
  int FrameBytes() const override { return frameBytes_; }

  std::vector<std::pair<int64_t, int64_t>> writes;  // (first frame, frames)

 private:
  const int frameBytes_;
  const int64_t frames_;
};

// A disk sample of `frames` frames whose data comes through `reader`.
struct ReaderSample {
  ReaderSample(SampleDataReader* reader, int channels, int width, int64_t frames) {
    file->sfi_Reader = reader;
    sample.si_Extension = file.get();
    sample.si_Flags = kSiDisk | kSiReader;
    sample.si_Channels = channels;
    sample.si_Width = sample.si_FileWidth = width;
    sample.si_Size = frames * channels;
  }
  std::unique_ptr<SampleFileInfo> file = std::make_unique<SampleFileInfo>();
  SampleInfo sample{};
};

// Positions and counts are bytes of the sample's frames, and the reader
// moves frames of its own size: when the two are one size a transfer lands
// on the frames asked for; when they differ nothing moves (a read gives
// silence) and the fault is reported, instead of reading or writing frames
// elsewhere in the file.
TEST(SampleFileReader, ReaderFramesMustBeTheSamplesFrames) {
  struct Case {
    const char* what;
    int channels, width, readerFrame;
    int64_t frames, position, count;
    int64_t read;                   // bytes ReadSampleData gives
    std::vector<uint8_t> bytes;     // what it gives
    int64_t written;                // bytes WriteSampleData gives
    std::vector<std::pair<int64_t, int64_t>> writes;
  };
  const std::vector<uint8_t> silence(8, 0);
  const Case cases[] = {
      {"stereo 16-bit, frames 2 and 3", 2, 2, 4, 10, 8, 8, 8, {2, 2, 2, 2, 3, 3, 3, 3}, 8, {{2, 2}}},
      {"mono float, cut at the end", 1, 4, 4, 9, 32, 8, 8, {8, 8, 8, 8, 0, 0, 0, 0}, 8, {{8, 2}}},
      {"stereo float from a reader of mono floats", 2, 4, 4, 10, 8, 8, 0, silence, 0, {}},
      {"16-bit mono from a reader of 4-byte frames", 1, 2, 4, 10, 4, 8, 0, silence, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatternReader reader(c.readerFrame, 100);
    ReaderSample s(&reader, c.channels, c.width, c.frames);
    const bool fault = c.read == 0;
    std::vector<uint8_t> out(8, 0xEE);
    {
      std::optional<ExpectInternalFailure> expect;
      if (fault) expect.emplace();
      EXPECT_EQ(ReadSampleData(&s.sample, out.data(), c.position, c.count, false), c.read);
      EXPECT_EQ(WriteSampleData(&s.sample, out.data(), c.position, c.count, false), c.written);
      if (fault) {
        EXPECT_EQ(expect->Count(), 2);
      }
    }
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(reader.writes, c.writes);
  }
}

// The mix reads a reader-backed source on its own thread while the user's
// side may hold the page lock (an edit writing the same source, a page
// write-back). The read needs nothing the lock guards, so it completes
// while the lock is held, and reads go on correct while another thread
// takes the lock over and over, writing through the same reader.
TEST(SampleFileReader, TheMixReadsAReaderSourceWhileTheUserSideHoldsThePageLock) {
  constexpr int64_t kFrames = 1 << 12;
  PatternReader reader(8, kFrames);
  ReaderSample s(&reader, 2, 4, kFrames);
  const auto mixReads = [&s](int reads) {
    std::vector<uint8_t> block(512 * 8);
    int good = 0;
    for (int r = 0; r < reads; ++r) {
      const int64_t first = (r * 97) % (kFrames - 512);
      if (ReadSampleData(&s.sample, block.data(), first * 8, static_cast<int64_t>(block.size()), false) !=
          static_cast<int64_t>(block.size())) {
        continue;
      }
      bool same = true;
      for (size_t i = 0; i < block.size(); ++i) same &= block[i] == static_cast<uint8_t>(first + i / 8);
      good += same ? 1 : 0;
    }
    return good;
  };

  {
    PageAccess held(1);
    ASSERT_TRUE(held.Held());
    auto mix = std::async(std::launch::async, mixReads, 50);
    const bool done = mix.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the read waited for the page lock";
    if (!done) {
      // Let it finish before the sample goes.
      held.Unlock();
      mix.wait();
      ASSERT_TRUE(PageAccess::Lock());
    }
    EXPECT_EQ(mix.get(), 50);
  }

  std::atomic<bool> stop{false};
  std::thread user([&] {
    const std::vector<uint8_t> frame(8, 0);
    while (!stop.load()) {
      PageAccess lock(1);
      if (!lock.Held()) continue;
      // Long work under the lock.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      (void)WriteSampleData(&s.sample, frame.data(), 0, 8, false);
    }
  });
  auto mix = std::async(std::launch::async, mixReads, 2000);
  const bool done = mix.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  stop.store(true);
  user.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(mix.get(), 2000);
  EXPECT_FALSE(reader.writes.empty());
}

}  // namespace
}  // namespace rx
