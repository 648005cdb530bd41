#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/project_test_util.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "engine/import/import_probes.h"
#include "engine/storage/import_reader.h"
#include "engine/storage/storage_reader.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// A stereo 16-bit reader of `length` frames whose frame f holds f in both
// values; it counts what it is asked and its references.
class CountingReader : public SampleDataReader {
 public:
  explicit CountingReader(int64_t length, int kind = 1) : length_(length), kind_(kind) {}
  int64_t ReadFrames(int64_t position, void* buffer, int64_t frames) override {
    asked.push_back(frames);
    if (failing) return -1;
    const int64_t have = std::max<int64_t>(0, std::min(frames, length_ - position));
    auto* out = static_cast<int16_t*>(buffer);
    for (int64_t i = 0; i < have; ++i) out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(position + i);
    return overClaiming ? frames + 5 : have;
  }
  int64_t WriteFrames(int64_t, const void*, int64_t) override { return 0; }
  bool IsReadOnly() const override { return readOnly; }
  int Kind() const override { return kind_; }
  int FrameBytes() const override { return 4; }
  void Retain() override { ++refs; }
  void Release() override { --refs; }

  std::vector<int64_t> asked;
  bool failing = false, overClaiming = false, readOnly = false;
  int refs = 0;

 private:
  int64_t length_;
  int kind_;
};

// The reader's contract for the source reads of the mix: bytes in, whole
// frames read, the bytes read out, 0 for every failure.
TEST(ReaderReadFrames, GivesTheBytesReadAndZeroOnFailure) {
  struct Case {
    const char* what;
    bool reader, buffer, failing, overClaiming;
    int64_t first, bytes;
    int64_t want;
    std::vector<int64_t> asked;
  };
  const Case cases[] = {
      {"whole frames", true, true, false, false, 2, 12, 12, {3}},
      {"cut to whole frames", true, true, false, false, 0, 10, 8, {2}},
      {"no reader", false, true, false, false, 0, 8, 0, {}},
      {"no buffer", true, false, false, false, 0, 8, 0, {}},
      {"negative frame", true, true, false, false, -1, 8, 0, {}},
      {"less than a frame", true, true, false, false, 0, 3, 0, {}},
      {"short read at the end", true, true, false, false, 98, 16, 8, {4}},
      {"past the end", true, true, false, false, 100, 16, 0, {4}},
      {"the reader fails", true, true, true, false, 0, 16, 0, {4}},
      {"the reader claims more", true, true, false, true, 0, 8, 8, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingReader reader(100);
    reader.failing = c.failing;
    reader.overClaiming = c.overClaiming;
    std::vector<int16_t> out(16, -7);
    EXPECT_EQ(ReaderReadFrames(c.reader ? &reader : nullptr, c.buffer ? out.data() : nullptr, c.first, c.bytes),
              c.want);
    EXPECT_EQ(reader.asked, c.asked);
    // What was read is the reader's frames; nothing past them is touched.
    for (int64_t i = 0; i < c.want / 2; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], c.first + i / 2) << i;
    EXPECT_EQ(out[static_cast<size_t>(c.want / 2)], -7);
  }
}

void PutLe(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A 24-bit PCM WAVE file of the given values (interleaved).
void WriteWave24(const std::string& path, const std::vector<int32_t>& values, int channels = 2) {
  const auto data = static_cast<uint32_t>(values.size() * 3);
  std::string s = "RIFF";
  PutLe(&s, 36 + data + (data & 1), 4);
  s += "WAVEfmt ";
  PutLe(&s, 16, 4);
  PutLe(&s, 1, 2);  // PCM
  PutLe(&s, static_cast<uint32_t>(channels), 2);
  PutLe(&s, 44100, 4);
  PutLe(&s, 44100 * 3 * static_cast<uint32_t>(channels), 4);
  PutLe(&s, 3 * static_cast<uint32_t>(channels), 2);
  PutLe(&s, 24, 2);
  s += "data";
  PutLe(&s, data, 4);
  for (const int32_t v : values) PutLe(&s, static_cast<uint32_t>(v), 3);
  if (data & 1) s.push_back('\0');
  std::ofstream(path, std::ios::binary) << s;
}

class SampleReaderTest : public projecttest::ProjectTest {};

// A sample's reader opened on its 24-bit file: the sample storage reads the
// file's values through it as floats, a read past the sample's end gives
// silence for the rest; the accessors see it. Files it cannot read leave
// the sample without a reader.
TEST_F(SampleReaderTest, OpensTheFileAndTheStorageReadsThroughIt) {
  const std::string good = Folder() + "r24.wav", plain = Folder() + "r16.wav";
  WriteWave24(good, {0x400000, -0x400000, 1, 0, -0x800000, 0x7FFFFF});
  ASSERT_TRUE(CreateEmptyWaveFile(plain, 16, 2, 44100));
  ProjektInfo* p = Wave("holder", 3, 44100, 16, kSiRam, 1);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  // The project's own sample is lent out and given back as it was.
  const SampleInfo lent = *s;
  SampleFileInfo fi{};
  s->si_Extension = &fi;
  for (const std::string& bad : {Folder() + "missing.wav", plain}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(OpenSampleReader(p, s, bad, nullptr, 0), 0);
    EXPECT_EQ(fi.sfi_Reader, nullptr);
    EXPECT_EQ(GetProjectReader(p), nullptr);
    EXPECT_EQ(GetProjectReaderKind(p), -1);
  }
  ASSERT_EQ(OpenSampleReader(p, s, good, nullptr, 0), 1);
  ASSERT_NE(fi.sfi_Reader, nullptr);
  EXPECT_EQ(fi.sfi_Reader->FrameBytes(), 8);
  EXPECT_EQ(GetProjectReader(p), fi.sfi_Reader);
  EXPECT_EQ(GetProjectReaderKind(p), 0);
  EXPECT_FALSE(SampleIs24BitReader(s)) << "not a reader sample";
  s->si_Flags |= kSiReader;
  EXPECT_TRUE(SampleIs24BitReader(s));
  s->si_Channels = 2;
  s->si_Width = s->si_FileWidth = 4;
  s->si_Size = 6;
  std::vector<float> out(6, 9.0f);
  EXPECT_EQ(ReadSampleData(s, out.data(), 0, 24, false), 24);
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.5f, 0x1p-23f, 0.0f, -1.0f, 0x7FFFFFp-23f}));
  out.assign(6, 9.0f);
  EXPECT_EQ(ReadSampleData(s, out.data(), 8, 24, false), 24);
  EXPECT_EQ(out, (std::vector<float>{0x1p-23f, 0.0f, -1.0f, 0x7FFFFFp-23f, 0.0f, 0.0f}));
  // The sample's reference is the last one.
  fi.sfi_Reader->Release();
  *s = lent;
  CloseProjekt(p, 0);
}

// A reader handed over: the sample takes a reference and drops the one of
// a reader it replaces; read-only readers make the sample read-only; the
// project learns the kind of source.
TEST_F(SampleReaderTest, AGivenReaderIsStoredWithItsKindAndSourceFlags) {
  struct Case {
    int kind;
    const char* name;
    bool readOnly;
    uint32_t source;
  };
  const Case cases[] = {{1, "a.mp3", true, kSiMp3Source},   {2, "a.wav", false, 0u},
                        {2, "a.mpg", false, kSiMpegSource}, {5, "a.aif", false, kSiAiffSource},
                        {7, "a.ogg", true, kSiVorbisSource}, {0, "a.wav", false, 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo project{};
    SampleInfo sample{};
    SampleFileInfo fi{};
    std::snprintf(fi.sfi_Name, sizeof fi.sfi_Name, "%s", c.name);
    sample.si_Extension = &fi;
    CountingReader first(10, 3), reader(10, c.kind);
    reader.readOnly = c.readOnly;
    ASSERT_EQ(OpenSampleReader(&project, &sample, c.name, &first, 3), 1);
    ASSERT_EQ(OpenSampleReader(&project, &sample, c.name, &reader, c.kind), 1);
    EXPECT_EQ(first.refs, 0) << "the replaced reader is released";
    EXPECT_EQ(reader.refs, 1);
    EXPECT_EQ(fi.sfi_Reader, &reader);
    EXPECT_EQ(fi.sfi_ReaderKind, c.kind);
    EXPECT_EQ(SampleReaderSourceFlags(&sample), c.source);
    EXPECT_EQ(project.pi_FileFlags, c.source);
    EXPECT_EQ((sample.si_Flags2 & 0x20000) != 0, c.readOnly);
    sample.si_Flags = kSiReader;
    EXPECT_EQ(SampleIs24BitReader(&sample), c.kind == 0);
  }
  SampleInfo bare{};
  CountingReader reader(10);
  EXPECT_EQ(OpenSampleReader(nullptr, &bare, "x", &reader, 1), 0);
  EXPECT_EQ(OpenSampleReader(nullptr, nullptr, "x", &reader, 1), 0);
  EXPECT_EQ(reader.refs, 0);
  EXPECT_EQ(GetProjectReader(nullptr), nullptr);
  EXPECT_EQ(GetProjectReaderKind(nullptr), -1);
  EXPECT_FALSE(SampleIs24BitReader(nullptr));
}

// ---- the program's own 24-bit reader ---------------------------------------------------

// A stereo file as sox writes 24 bits (sox -t s32 -r 8000 -c 2 raw -b 24):
// the extensible format header with the PCM subformat, a "fact" chunk
// before the data, and these seven frames.
constexpr int32_t kSoxValues[14] = {0x400000, -0x400000, 1,        0,        -0x800000, 0x7FFFFF, -1,
                                    0x123456, 0x7FFFFF,  -0x800000, 0x000100, -0x000100, 0x654321, -0x654321};
constexpr uint8_t kSoxWave24[122] = {
    0x52, 0x49, 0x46, 0x46, 0x72, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20, 0x28,
    0x00, 0x00, 0x00, 0xfe, 0xff, 0x02, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0xbb, 0x00, 0x00, 0x06, 0x00,
    0x18, 0x00, 0x16, 0x00, 0x18, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
    0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71, 0x66, 0x61, 0x63, 0x74, 0x04, 0x00, 0x00, 0x00,
    0x07, 0x00, 0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0x2a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
    0xc0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x56,
    0x34, 0x12, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80, 0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0x21, 0x43, 0x65,
    0xdf, 0xbc, 0x9a};

float Float24(int32_t v) { return static_cast<float>(v) * 0x1p-23f; }

// A value per (frame, channel) that differs in all three bytes from its
// neighbours and covers both signs: a value read from the wrong place or
// with a byte of a neighbour shows.
int32_t PatternValue(int64_t frame, int channel) {
  const auto x = static_cast<uint32_t>(frame * 2 + channel) * 0x9E3779u;
  return static_cast<int32_t>(x << 8) >> 8;
}
std::vector<int32_t> PatternValues(int64_t frames, int channels) {
  std::vector<int32_t> v;
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) v.push_back(PatternValue(f, c));
  return v;
}

class Wave24ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    if (reader_ != nullptr) reader_->Release();
    std::filesystem::remove_all(folder_);
  }
  SampleDataReader* Open(const std::string& name) {
    if (reader_ != nullptr) reader_->Release();
    reader_ = nullptr;
    EXPECT_TRUE(OpenImportReader(folder_ + name, &reader_, &info_)) << name;
    return reader_;
  }
  std::string Path(const std::string& name) const { return folder_ + name; }

  const std::string folder_ = rx::ScratchFolder() + "/rx-wave24-" + std::to_string(::getpid()) + "/";
  SampleDataReader* reader_ = nullptr;
  ImportReaderInfo info_;
};

// The values of a file written by another program, read at any first frame
// and frame count: each frame is its own value x 2^-23, frames past the end
// are silence, and nothing past the asked frames is touched.
TEST_F(Wave24ReaderTest, ReadsAFileOfAnotherProgramAtAnyFrameAndCount) {
  std::ofstream(Path("sox.wav"), std::ios::binary)
      .write(reinterpret_cast<const char*>(kSoxWave24), sizeof kSoxWave24);
  SampleDataReader* reader = Open("sox.wav");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(info_.frames, 7);
  EXPECT_EQ(info_.channels, 2);
  EXPECT_EQ(info_.rate, 8000);
  EXPECT_EQ(info_.fileBits, 24);
  EXPECT_TRUE(reader->HasExtendedHeader());
  const struct Case {
    int64_t first, frames;
  } cases[] = {{0, 7}, {0, 1}, {1, 3}, {2, 5}, {3, 4}, {6, 1}, {5, 3}, {6, 9}, {7, 1}, {1000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.frames);
    std::vector<float> out(static_cast<size_t>(c.frames * 2 + 3), 9.0f);
    ASSERT_EQ(ReaderReadFrames(reader, out.data(), c.first, c.frames * 8), c.frames * 8);
    for (int64_t i = 0; i < c.frames * 2; ++i) {
      const int64_t at = c.first * 2 + i;
      EXPECT_EQ(out[static_cast<size_t>(i)], at < 14 ? Float24(kSoxValues[at]) : 0.0f) << i;
    }
    for (size_t i = static_cast<size_t>(c.frames * 2); i < out.size(); ++i) EXPECT_EQ(out[i], 9.0f) << i;
  }
}

// Mono and stereo files of an odd length, read in odd counts from odd
// frames across the whole file and over its end.
TEST_F(Wave24ReaderTest, OddCountsAcrossTheFileAndItsEnd) {
  constexpr int64_t kFrames = 1001;
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::string name = "odd" + std::to_string(channels) + ".wav";
    WriteWave24(Path(name), PatternValues(kFrames, channels), channels);
    SampleDataReader* reader = Open(name);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->HasExtendedHeader());
    ASSERT_EQ(info_.frames, kFrames);
    const int64_t frameBytes = 4 * channels;
    for (const int64_t count : {int64_t{1}, int64_t{3}, int64_t{333}, kFrames}) {
      for (const int64_t first : {int64_t{0}, int64_t{1}, int64_t{499}, kFrames - 2, kFrames}) {
        std::vector<float> out(static_cast<size_t>(count * channels), 9.0f);
        ASSERT_EQ(ReaderReadFrames(reader, out.data(), first, count * frameBytes), count * frameBytes);
        int wrong = 0;
        for (int64_t f = 0; f < count; ++f) {
          for (int c = 0; c < channels; ++c) {
            const float want = first + f < kFrames ? Float24(PatternValue(first + f, c)) : 0.0f;
            wrong += out[static_cast<size_t>(f * channels + c)] != want;
          }
        }
        EXPECT_EQ(wrong, 0) << first << " + " << count;
      }
    }
  }
}

// The mix reads its sources through the reader on the mixing thread: from
// the first read after the open on, no read allocates, whatever its size.
TEST_F(Wave24ReaderTest, ReadsAllocateNothing) {
  constexpr int64_t kFrames = 20000;
  WriteWave24(Path("mix.wav"), PatternValues(kFrames, 2));
  SampleDataReader* reader = Open("mix.wav");
  ASSERT_NE(reader, nullptr);
  std::vector<float> out(static_cast<size_t>(kFrames * 2));
  DspAllocProbe probe;
  for (const int64_t frames : {int64_t{1}, int64_t{64}, int64_t{4096}, int64_t{8191}, kFrames}) {
    for (const int64_t first : {int64_t{0}, int64_t{7}, kFrames - 100}) {
      EXPECT_EQ(ReaderReadFrames(reader, out.data(), first, frames * 8), frames * 8);
      EXPECT_EQ(out[0], Float24(PatternValue(first, 0)));
    }
  }
  EXPECT_EQ(probe.Allocations(), 0u);
}

// A mixdown may read a source while play reads it, and the user's side may
// lengthen the file meanwhile: every frame a read gives is the file's or,
// past the end the read saw, silence.
TEST_F(Wave24ReaderTest, TwoThreadsReadWhileTheFileGrows) {
  constexpr int64_t kStart = 30000, kGrown = 40000;
  WriteWave24(Path("shared.wav"), PatternValues(kStart, 2));
  SampleDataReader* reader = Open("shared.wav");
  ASSERT_NE(reader, nullptr);
  std::atomic<int> wrong{0};
  auto readLoop = [&](uint32_t seed) {
    std::vector<float> out(4096 * 2);
    for (int n = 0; n < 400; ++n) {
      seed = seed * 1664525u + 1013904223u;
      const int64_t first = (seed >> 8) % kGrown;
      const int64_t frames = 1 + (seed >> 4) % 4095;
      if (ReaderReadFrames(reader, out.data(), first, frames * 8) != frames * 8) {
        ++wrong;
        continue;
      }
      for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < 2; ++c) {
          const float got = out[static_cast<size_t>(f * 2 + c)];
          const int64_t at = first + f;
          const bool file = at < kGrown && got == Float24(PatternValue(at, c));
          const bool silence = at >= kStart && got == 0.0f;
          if (!file && !silence) ++wrong;
        }
      }
    }
  };
  std::thread play(readLoop, 1u), mixdown(readLoop, 2u);
  std::vector<float> block(1000 * 2);
  for (int64_t at = kStart; at < kGrown; at += 1000) {
    for (int64_t f = 0; f < 1000; ++f)
      for (int c = 0; c < 2; ++c) block[static_cast<size_t>(f * 2 + c)] = Float24(PatternValue(at + f, c));
    EXPECT_EQ(reader->WriteFrames(at, block.data(), 1000), 1000);
  }
  play.join();
  mixdown.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Writes round float values to 24 bits and limit them; a write past the end
// lengthens the file (the gap reads as silence) and its header at once.
TEST_F(Wave24ReaderTest, WritesPackTheValuesAndLengthenTheFile) {
  WriteWave24(Path("w.wav"), {1, 2}, 1);
  SampleDataReader* reader = Open("w.wav");
  ASSERT_NE(reader, nullptr);
  // More values than one write converts at a time, at an odd frame.
  constexpr int64_t kFrames = 5001;
  std::vector<float> in(kFrames);
  for (int64_t i = 0; i < kFrames; ++i) in[static_cast<size_t>(i)] = Float24(PatternValue(i, 0));
  in[0] = 1.5f;
  in[1] = -2.0f;
  in[2] = 0x1.4p-22f;  // 2.5 steps: half way rounds to even
  in[3] = -0x1.8p-23f;
  ASSERT_EQ(reader->WriteFrames(3, in.data(), kFrames), kFrames);
  std::ifstream file(Path("w.wav"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), 44u + (3 + kFrames) * 3);
  const auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
  };
  EXPECT_EQ(le(40, 4), (3 + kFrames) * 3u);
  EXPECT_EQ(le(4, 4), 36u + (3 + kFrames) * 3u);
  const uint32_t head[7] = {1, 2, 0, 0x7FFFFF, 0x800000, 0x000002, 0xFFFFFE};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(le(44 + i * 3, 3), head[i]) << i;
  EXPECT_EQ(le(44 + (3 + kFrames - 1) * 3, 3), static_cast<uint32_t>(PatternValue(kFrames - 1, 0)) & 0xFFFFFF);
  std::vector<float> out(kFrames + 3);
  ASSERT_EQ(ReaderReadFrames(reader, out.data(), 0, static_cast<int64_t>(out.size()) * 4),
            static_cast<int64_t>(out.size()) * 4);
  EXPECT_EQ(out[2], 0.0f) << "the gap";
  for (int64_t i = 4; i < kFrames; ++i) ASSERT_EQ(out[static_cast<size_t>(3 + i)], in[static_cast<size_t>(i)]) << i;
}

// An odd data length is followed by its pad byte, as RIFF asks and the
// RIFF size counts, whatever length a write or a resize leaves; a file of
// one mono frame is exactly these 48 bytes, and another program reads it.
TEST_F(Wave24ReaderTest, AnOddDataLengthIsFollowedByItsPadByte) {
  WriteWave24(Path("pad.wav"), {}, 1);
  SampleDataReader* reader = Open("pad.wav");
  ASSERT_NE(reader, nullptr);
  const auto fileBytes = [&] {
    std::ifstream file(Path("pad.wav"), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  };
  const float half = 0.5f;
  ASSERT_EQ(reader->WriteFrames(0, &half, 1), 1);
  const uint8_t oneFrame[48] = {
      'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
      0x44, 0xAC, 0, 0, 0xCC, 0x04, 0x02, 0, 3, 0, 24, 0, 'd', 'a', 't', 'a', 3, 0, 0, 0, 0, 0, 0x40, 0};
  EXPECT_EQ(fileBytes(), std::string(reinterpret_cast<const char*>(oneFrame), sizeof oneFrame));

  // Later lengths, each from the one before: data size, file size and the
  // RIFF size agree, and an odd length ends in a zero byte.
  struct Step {
    const char* what;
    int64_t writeAt;  // -1: resize instead
    int64_t frames;
    uint32_t data;
  };
  const Step steps[] = {
      {"a second frame: even", 1, 1, 6},
      {"shrunk to one frame", -1, 1, 3},
      {"grown to three frames", -1, 3, 9},
      {"a write inside changes nothing", 1, 1, 9},
      {"shrunk to nothing", -1, 0, 0},
  };
  const float values[3] = {-0.25f, 0.125f, 1.0f};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.writeAt >= 0) {
      ASSERT_EQ(reader->WriteFrames(st.writeAt, values, st.frames), st.frames);
    } else {
      ASSERT_EQ(reader->Resize(st.frames), 0);
    }
    const std::string b = fileBytes();
    const uint32_t pad = st.data & 1;
    ASSERT_EQ(b.size(), 44u + st.data + pad);
    const auto le32 = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
      return v;
    };
    EXPECT_EQ(le32(4), 36u + st.data + pad);
    EXPECT_EQ(le32(40), st.data);
    if (pad != 0) {
      EXPECT_EQ(b.back(), '\0');
    }
  }

  // Another program's reading of the one-frame file.
  ASSERT_EQ(reader->Resize(1), 0);
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  FILE* p = ::popen(("sox --i -s " + Path("pad.wav") + " 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  const int status = ::pclose(p);
  ASSERT_TRUE(got);
  EXPECT_EQ(status, 0) << line;
  EXPECT_STREQ(line, "1\n");
}

}  // namespace
}  // namespace rx
