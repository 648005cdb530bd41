// The reader of AIFF files as the mix uses it: a file whose samples start
// behind an SSND offset and whose COMM chunk names more frames than it
// holds gives the frames it holds at any first frame and count, silence
// past them, writes nothing, and its reads allocate nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/records.h"
#include "engine/storage/aiff_reader.h"
#include "engine/storage/storage_reader.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

void PutBe(std::string& b, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The value of frame f, channel c, as a 16-bit pattern.
int16_t Pattern(int64_t f, int c) { return static_cast<int16_t>(((f * 37 + c * 1009) % 65536) - 32768); }

// A 16-bit big-endian AIFF of `held` frames whose COMM names `named`,
// its samples `offset` bytes into the SSND chunk's data.
std::string Aiff16(int channels, int64_t held, int64_t named, uint32_t offset) {
  std::string comm;
  PutBe(comm, static_cast<uint64_t>(channels), 2);
  PutBe(comm, static_cast<uint64_t>(named), 4);
  PutBe(comm, 16, 2);
  // 44100 Hz as an 80-bit extended float.
  comm += std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
  std::string sound;
  PutBe(sound, offset, 4);
  PutBe(sound, 0, 4);
  sound += std::string(offset, '\x55');
  for (int64_t f = 0; f < held; ++f)
    for (int c = 0; c < channels; ++c) PutBe(sound, static_cast<uint16_t>(Pattern(f, c)), 2);
  std::string body = "AIFF";
  body += "COMM";
  PutBe(body, comm.size(), 4);
  body += comm;
  body += "SSND";
  PutBe(body, sound.size(), 4);
  body += sound;
  std::string file = "FORM";
  PutBe(file, body.size(), 4);
  return file + body;
}

class AiffReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    if (reader_ != nullptr) reader_->Release();
    std::filesystem::remove_all(folder_);
  }
  SampleDataReader* Open(const std::string& bytes) {
    const std::string path = folder_ + "in.aiff";
    std::ofstream(path, std::ios::binary) << bytes;
    if (reader_ != nullptr) reader_->Release();
    reader_ = nullptr;
    EXPECT_TRUE(OpenImportReader(path, &reader_, &info_));
    return reader_;
  }

  const std::string folder_ = rx::ScratchFolder() + "/rx-aiffreader-" + std::to_string(::getpid()) + "/";
  SampleDataReader* reader_ = nullptr;
  ImportReaderInfo info_;
};

TEST_F(AiffReaderTest, GivesTheFramesItHoldsAtAnyFrameAndCountAndSilenceBehind) {
  constexpr int64_t kHeld = 1001;
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    SampleDataReader* reader = Open(Aiff16(channels, kHeld, kHeld + 500, 6));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(info_.frames, kHeld) << "as many as the file holds";
    EXPECT_EQ(info_.bits, 16);
    EXPECT_EQ(info_.rate, 44100);
    EXPECT_EQ(info_.kind, kAiffReaderKind);
    EXPECT_EQ(info_.sourceFlags, kSiAiffSource);
    EXPECT_TRUE(reader->IsReadOnly());
    const int64_t frameBytes = 2 * channels;
    ASSERT_EQ(reader->FrameBytes(), frameBytes);
    for (const int64_t count : {int64_t{1}, int64_t{3}, int64_t{333}, int64_t{5000}}) {
      for (const int64_t first : {int64_t{0}, int64_t{1}, int64_t{499}, kHeld - 2, kHeld}) {
        std::vector<int16_t> out(static_cast<size_t>(count * channels + 1), 7);
        ASSERT_EQ(ReaderReadFrames(reader, out.data(), first, count * frameBytes), count * frameBytes);
        int wrong = 0;
        for (int64_t f = 0; f < count; ++f)
          for (int c = 0; c < channels; ++c)
            wrong += out[static_cast<size_t>(f * channels + c)] != (first + f < kHeld ? Pattern(first + f, c) : 0);
        EXPECT_EQ(wrong, 0) << first << " + " << count;
        EXPECT_EQ(out.back(), 7) << "nothing past the frames asked for";
      }
    }
    std::vector<int16_t> frames(8, 1);
    EXPECT_EQ(reader->WriteFrames(0, frames.data(), 4), 0) << "the user's file is never written";
  }
}

// The mix reads its sources on the mixing thread: no read allocates,
// whatever its size.
TEST_F(AiffReaderTest, ReadsAllocateNothing) {
  constexpr int64_t kHeld = 20000;
  SampleDataReader* reader = Open(Aiff16(2, kHeld, kHeld, 0));
  ASSERT_NE(reader, nullptr);
  std::vector<int16_t> out(static_cast<size_t>(kHeld * 2));
  DspAllocProbe probe;
  for (const int64_t frames : {int64_t{1}, int64_t{64}, int64_t{4096}, int64_t{8191}, kHeld}) {
    for (const int64_t first : {int64_t{0}, int64_t{7}, kHeld - 100}) {
      EXPECT_EQ(ReaderReadFrames(reader, out.data(), first, frames * 4), frames * 4);
      EXPECT_EQ(out[0], Pattern(first, 0));
    }
  }
  EXPECT_EQ(probe.Allocations(), 0u);
}

}  // namespace
}  // namespace rx
