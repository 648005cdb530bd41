#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/project_test_util.h"
#include "io/services/import_probes.h"
#include "io/services/storage_reader.h"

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

// A 24-bit PCM stereo WAVE file of the given values (interleaved).
void WriteWave24(const std::string& path, const std::vector<int32_t>& values) {
  const auto data = static_cast<uint32_t>(values.size() * 3);
  std::string s = "RIFF";
  PutLe(&s, 36 + data, 4);
  s += "WAVEfmt ";
  PutLe(&s, 16, 4);
  PutLe(&s, 1, 2);  // PCM
  PutLe(&s, 2, 2);
  PutLe(&s, 44100, 4);
  PutLe(&s, 44100 * 6, 4);
  PutLe(&s, 6, 2);
  PutLe(&s, 24, 2);
  s += "data";
  PutLe(&s, data, 4);
  for (const int32_t v : values) PutLe(&s, static_cast<uint32_t>(v), 3);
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

}  // namespace
}  // namespace rx
