#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/import_test_util.h"
#include "engine/storage/import_reader.h"
#include "engine/storage/storage_reader.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using importtest::BuildWav;
using importtest::WavSpec;
using importtest::WriteBytes;

float Float24(int32_t v) { return static_cast<float>(v) * 0x1p-23f; }

// Distinct in all three bytes from frame to frame and channel to channel.
int32_t Pattern(int64_t frame, int channel) {
  const auto x = static_cast<uint32_t>(frame * 2 + channel + 1) * 0x9E3779u;
  return static_cast<int32_t>(x << 8) >> 8;
}

std::vector<uint8_t> Packed(int64_t frames, int channels) {
  std::vector<uint8_t> data;
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const auto v = static_cast<uint32_t>(Pattern(f, c));
      for (int b = 0; b < 3; ++b) data.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
  }
  return data;
}

WavSpec Wave24(int64_t frames, int channels) {
  WavSpec s;
  s.channels = channels;
  s.bits = 24;
  s.data = Packed(frames, channels);
  return s;
}

class Wave24Review : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    if (reader_ != nullptr) reader_->Release();
    std::filesystem::remove_all(folder_);
  }
  // True when the reader opens the bytes; the reader stays open.
  bool OpenBytes(const std::vector<uint8_t>& bytes) {
    if (reader_ != nullptr) reader_->Release();
    reader_ = nullptr;
    info_ = ImportReaderInfo{};
    WriteBytes(path_, bytes);
    return OpenImportReader(path_, &reader_, &info_);
  }

  const std::string folder_ = rx::ScratchFolder() + "/rx-wave24-review-" + std::to_string(::getpid()) + "/";
  const std::string path_ = folder_ + "f.wav";
  SampleDataReader* reader_ = nullptr;
  ImportReaderInfo info_;
};

// A mono file as sox writes it (sox -r 22050 -n -b 24 -c 1 m.wav synth 5s
// sine 3000): the extensible header with a channel mask, a "fact" chunk,
// 15 data bytes and their pad byte. The values are sox's own decoding of
// the file (sox m.wav -t s32 -, shifted down by 8).
TEST_F(Wave24Review, ReadsAnOddLengthMonoFileOfAnotherToolAsThatToolDecodesIt) {
  const std::vector<uint8_t> sox = {
      0x52, 0x49, 0x46, 0x46, 0x58, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
      0x28, 0x00, 0x00, 0x00, 0xfe, 0xff, 0x01, 0x00, 0x22, 0x56, 0x00, 0x00, 0x66, 0x02, 0x01, 0x00,
      0x03, 0x00, 0x18, 0x00, 0x16, 0x00, 0x18, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71, 0x66, 0x61, 0x63, 0x74,
      0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0x0f, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xaa, 0x92, 0x60, 0x58, 0xc4, 0x7e, 0x16, 0xd4, 0x45, 0xce, 0xe4, 0xdc, 0x00};
  const int32_t decoded[5] = {0, 0x6092AA, 0x7EC458, 0x45D416, -0x231B32};
  ASSERT_TRUE(OpenBytes(sox));
  EXPECT_EQ(info_.channels, 1);
  EXPECT_EQ(info_.rate, 22050);
  EXPECT_EQ(info_.frames, 5);
  EXPECT_TRUE(reader_->HasExtendedHeader());
  float out[7] = {9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(ReaderReadFrames(reader_, out, 0, 6 * 4), 6 * 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], Float24(decoded[i])) << i;
  EXPECT_EQ(out[5], 0.0f) << "the pad byte is no frame";
  EXPECT_EQ(out[6], 9.0f);
}

// Headers that are cut or damaged: the reader opens only what it can read
// as packed 24-bit frames, and reads no more frames than the file holds.
TEST_F(Wave24Review, DamagedAndCutHeaders) {
  const std::vector<uint8_t> plain = BuildWav(Wave24(10, 2));  // fmt at 12, data head at 36
  WavSpec ext = Wave24(10, 2);
  ext.extensiblePcm = true;
  const std::vector<uint8_t> extensible = BuildWav(ext);  // data head at 60
  const auto cut = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
  };
  const auto with = [](std::vector<uint8_t> v, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) v[at++] = b;
    return v;
  };
  const auto spec = [](auto change) {
    WavSpec s = Wave24(10, 2);
    change(s);
    return BuildWav(s);
  };
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t frames;  // -1: refused
  } cases[] = {
      {"whole", plain, 10},
      {"whole, extensible", extensible, 10},
      {"cut inside the format header", cut(plain, 30), -1},
      {"cut inside the extensible part", cut(extensible, 50), -1},
      {"cut inside the data chunk's head", cut(plain, 40), -1},
      {"cut after the data chunk's head", cut(plain, 44), 0},
      {"cut inside a frame", cut(plain, 44 + 6 * 4 + 5), 4},
      {"a data size beyond the file", with(plain, 40, {0xFF, 0xFF, 0xFF, 0x7F}), 10},
      {"a format chunk of 14 bytes", with(plain, 16, {14}), -1},
      {"an extensible header without its subformat", with(extensible, 16, {18}), -1},
      {"16 bits", spec([](WavSpec& s) { s.bits = 16; s.blockAlign = 6; }), -1},
      {"three channels", spec([](WavSpec& s) { s.channels = 3; }), -1},
      {"no channels", spec([](WavSpec& s) { s.channels = 0; s.blockAlign = 6; }), -1},
      {"no rate", spec([](WavSpec& s) { s.rate = 0; }), -1},
      {"a float tag", spec([](WavSpec& s) { s.tag = 3; }), -1},
      {"24 bits in 4-byte blocks", spec([](WavSpec& s) { s.blockAlign = 8; }), -1},
      {"the data before the format", with(plain, 12, {'d', 'a', 't', 'a'}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool opened = OpenBytes(c.bytes);
    ASSERT_EQ(opened, c.frames >= 0);
    if (!opened) {
      EXPECT_EQ(reader_, nullptr);
      continue;
    }
    EXPECT_EQ(info_.frames, c.frames);
    std::vector<float> out(20, 9.0f);
    ASSERT_EQ(ReaderReadFrames(reader_, out.data(), 0, 10 * 8), 10 * 8);
    for (int64_t i = 0; i < 20; ++i) {
      EXPECT_EQ(out[static_cast<size_t>(i)], i / 2 < c.frames ? Float24(Pattern(i / 2, i % 2)) : 0.0f) << i;
    }
  }
}

// The mix plays its block whatever a read returns, so a read that fails
// half way must not leave the packed bytes in the buffer to be taken as
// floats: a failed read leaves silence; a file that ends early (cut under
// the read) gives what it still holds and silence for the rest.
TEST_F(Wave24Review, AFailedOrCutReadLeavesSilenceNotPackedBytes) {
  constexpr int64_t kFrames = 64;
  ASSERT_TRUE(OpenBytes(BuildWav(Wave24(kFrames, 2))));
  const struct Case {
    const char* what;
    bool shortRead;
    int64_t result;  // bytes ReaderReadFrames gives
    int64_t framesKept;
  } cases[] = {
      {"the read fails", false, 0, 0},
      // Half of the 64 x 6 packed bytes arrive, then the file ends.
      {"the file ends half way", true, kFrames * 8, kFrames / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> out(kFrames * 2 + 2, 9.0f);
    {
      platform::ScopedReadFault fault(0, c.shortRead);
      EXPECT_EQ(ReaderReadFrames(reader_, out.data(), 0, kFrames * 8), c.result);
      EXPECT_GE(platform::ReadFaultsHit(), 1);
    }
    int wrong = 0;
    for (int64_t i = 0; i < kFrames * 2; ++i) {
      const float want = i / 2 < c.framesKept ? Float24(Pattern(i / 2, i % 2)) : 0.0f;
      wrong += out[static_cast<size_t>(i)] != want;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out[kFrames * 2], 9.0f) << "nothing past the asked frames";
  }
}

// Values no 24-bit word holds are stored as the nearest one, and a NaN as
// silence: the file keeps fixed bytes, never an undefined conversion.
TEST_F(Wave24Review, WritesOfValuesOutsideTheRangeStoreFixedBytes) {
  ASSERT_TRUE(OpenBytes(BuildWav(Wave24(0, 1))));
  const float in[6] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 2.0f, -1.0f, -std::numeric_limits<float>::quiet_NaN()};
  ASSERT_EQ(reader_->WriteFrames(0, in, 6), 6);
  const std::vector<uint8_t> bytes = importtest::ReadBytes(path_);
  const std::vector<uint8_t> want = {0, 0, 0, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 0, 0, 0};
  ASSERT_EQ(bytes.size(), 44u + want.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), want);
}

// The user's side shortens the file and writes it long again while the
// mixing thread reads: every read succeeds, and every value it gives is
// the file's or silence.
TEST_F(Wave24Review, ReadsRacingAShrinkAndRegrowGiveTheFileOrSilence) {
  constexpr int64_t kLong = 24000, kShort = 2000;
  ASSERT_TRUE(OpenBytes(BuildWav(Wave24(kLong, 2))));
  std::vector<float> tail(static_cast<size_t>((kLong - kShort) * 2));
  for (int64_t f = kShort; f < kLong; ++f)
    for (int c = 0; c < 2; ++c) tail[static_cast<size_t>((f - kShort) * 2 + c)] = Float24(Pattern(f, c));
  std::atomic<bool> done{false};
  std::atomic<int> failed{0}, wrong{0};
  std::thread mix([&] {
    std::vector<float> out(4096 * 2);
    uint32_t seed = 7;
    while (!done.load()) {
      seed = seed * 1664525u + 1013904223u;
      const int64_t first = kShort + (seed >> 8) % (kLong - kShort - 4096);
      if (ReaderReadFrames(reader_, out.data(), first, 4096 * 8) != 4096 * 8) {
        ++failed;
        continue;
      }
      for (int64_t i = 0; i < 4096 * 2; ++i) {
        const float got = out[static_cast<size_t>(i)];
        if (got != 0.0f && got != Float24(Pattern(first + i / 2, static_cast<int>(i % 2)))) ++wrong;
      }
    }
  });
  for (int n = 0; n < 300; ++n) {
    ASSERT_EQ(reader_->Resize(kShort), 0);
    ASSERT_EQ(reader_->WriteFrames(kShort, tail.data(), kLong - kShort), kLong - kShort);
  }
  done = true;
  mix.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace rx
