// Float values beyond full scale on every path that narrows them to integer
// words: the device output, the mixdown writers and the disk cache's 16-bit
// reads. Each must clip (never wrap) and give a NaN as silence. The left
// and right channels carry the table in opposite orders, so that a swap of
// the sides shows too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/output_conversion.h"
#include "engine/output/mixdown_writer.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"

namespace rx {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The values and what a clipping conversion makes of them, worked out by
// hand: round(x * 2^(bits-1)) limited to the word's range, NaN as 0.
struct Row {
  float value;
  int32_t at16, at24;
  int64_t at32;  // 31 bits shifted up by one
  uint8_t at8;   // unsigned
};
const Row kRows[] = {
    {1.0f, 32767, 0x7FFFFF, 0x7FFFFFFE, 255},
    {-1.0f, -32768, -0x800000, INT32_MIN, 0},
    {1.0001f, 32767, 0x7FFFFF, 0x7FFFFFFE, 255},
    {-1.0001f, -32768, -0x800000, INT32_MIN, 0},
    {2.0f, 32767, 0x7FFFFF, 0x7FFFFFFE, 255},
    {-2.0f, -32768, -0x800000, INT32_MIN, 0},
    {kInf, 32767, 0x7FFFFF, 0x7FFFFFFE, 255},
    {-kInf, -32768, -0x800000, INT32_MIN, 0},
    {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 128},
    {0.25f, 8192, 0x200000, 0x20000000, 160},
    {-0.5f, -16384, -0x400000, -0x40000000, 64},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// Left takes row i, right row n - 1 - i.
int RowOf(int frame, int channel) { return channel == 0 ? frame : kRowCount - 1 - frame; }

std::vector<float> StereoTable() {
  std::vector<float> v;
  for (int f = 0; f < kRowCount; ++f)
    for (int c = 0; c < 2; ++c) v.push_back(kRows[RowOf(f, c)].value);
  return v;
}

int32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int b = 0; b < bytes; ++b) v |= static_cast<uint32_t>(p[b]) << (8 * b);
  const int shift = 32 - 8 * bytes;
  return static_cast<int32_t>(v << shift) >> shift;
}

class FullScaleClip : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    folder_ = std::filesystem::temp_directory_path() / ("rx_clip_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SetDitherSettings(DitherSettings{});
    SetCachedProjekt(nullptr);
    SetDiskCachePlayingProbe(nullptr);
    GetDiskCacheSettings() = DiskCacheSettings{};
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(FullScaleClip, DeviceOutputInEveryIntegerFormat) {
  const std::vector<float> mix = StereoTable();
  AudioOutUnit unit;
  struct Case {
    int subformat, bytes;
  } cases[] = {{kOutput16, 2}, {kOutputPacked24, 3}, {kOutput32, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subformat);
    std::vector<uint8_t> device(static_cast<size_t>(c.bytes) * mix.size() + 4, 0xA5);
    ConvertUnitOutput(&unit, c.subformat, device.data(), mix.data(), kRowCount);
    for (int f = 0; f < kRowCount; ++f) {
      for (int ch = 0; ch < 2; ++ch) {
        const Row& r = kRows[RowOf(f, ch)];
        const int32_t got = Le(&device[static_cast<size_t>(c.bytes * (2 * f + ch))], c.bytes);
        const int64_t want = c.bytes == 2 ? r.at16 : c.bytes == 3 ? r.at24 : r.at32;
        EXPECT_EQ(got, want) << "frame " << f << " channel " << ch;
      }
    }
    EXPECT_EQ(device[static_cast<size_t>(c.bytes) * mix.size()], 0xA5) << "nothing past the block";
  }
}

// A mixdown file of each integer width, stereo and one side to mono; the
// file's data bytes against the table.
TEST_F(FullScaleClip, MixdownFilesOfEachWidthAndSide) {
  const std::vector<float> mix = StereoTable();
  struct Case {
    int bits, channels;
    uint32_t mode;  // 1 left, 2 right (mono only)
  } cases[] = {{16, 2, 0}, {24, 2, 0}, {8, 2, 0}, {16, 1, 1}, {16, 1, 2}, {24, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels, mode " +
                 std::to_string(c.mode));
    const std::string path = (folder_ / "clip.wav").string();
    {
      MixdownWriter w;
      MixdownWriter::Format format;
      format.channels = c.channels;
      format.bits = c.bits;
      ASSERT_TRUE(w.Open(path, format, 64, nullptr));
      WriteMixdownBlock(&w, mix.data(), static_cast<int>(mix.size()), w.Format1(), c.mode);
      ASSERT_FALSE(w.Failed());
      ASSERT_TRUE(w.Commit());
    }
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    audio::WaveFileLayout layout;
    ASSERT_TRUE(ParseWaveFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &layout));
    const int width = c.bits / 8;
    ASSERT_EQ(layout.dataBytes, static_cast<int64_t>(kRowCount) * c.channels * width);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout.dataOffset;
    for (int f = 0; f < kRowCount; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const Row& r = kRows[RowOf(f, c.channels == 1 ? static_cast<int>(c.mode) - 1 : ch)];
        const uint8_t* at = data + width * (c.channels * f + ch);
        if (width == 1) {
          EXPECT_EQ(*at, r.at8) << "frame " << f << " channel " << ch;
        } else {
          EXPECT_EQ(Le(at, width), width == 2 ? r.at16 : r.at24) << "frame " << f << " channel " << ch;
        }
      }
    }
    std::filesystem::remove(path);
  }
}

bool NotPlaying() { return false; }

// A float disk wave streamed by the disk cache and read back as 16-bit
// words: the pages hold the floats as they are, the read narrows them.
TEST_F(FullScaleClip, CachedReadsOfAFloatSourceAsSixteenBits) {
  GetDiskCacheSettings() = DiskCacheSettings{};
  GetTransportSettings() = TransportSettings{};
  SetDiskCachePlayingProbe(&NotPlaying);
  constexpr int64_t kFrames = 60000, kAt = 30000;
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = kFrames;
  r.bits = 32;
  r.flags = kSiDisk | kSiWaveFile | kSiStereo;
  r.channels = 2;
  r.name = "float.wav";
  r.folder = folder_.string() + "/";
  ProjektInfo* source = CreateProjekt(&r);
  ASSERT_NE(source, nullptr);
  SampleInfo* s = GetProjektSample(source, 0);
  ASSERT_EQ(s->si_Width, 4);
  std::vector<float> values(static_cast<size_t>(kFrames * 2), 0.125f);
  const std::vector<float> table = StereoTable();
  std::copy(table.begin(), table.end(), values.begin() + kAt * 2);
  ASSERT_TRUE(WriteSampleValues(s, 0, values.data(), kFrames * 8));
  FreeAllPagesForProjekt(source);

  ProjektInfo* a = Arrangement("arr", 1, 44100, kFrames);
  SampleInfo* t = GetTrack(a, 0);
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_SI = s;
  o->ple_PI = source;
  LockSample(s);
  o->ple_StartZeit = 0;
  o->ple_EndZeit = kFrames;
  o->ple_SourceOffset = 0;
  o->ple_SourceEnd = kFrames;
  o->ple_Stretch = 1.0f;
  ListAddTail(&t->si_Objects, &o->node, &t->si_ObjectCount, -1);
  PrepareDiskCache(a, kAt, false, true);
  ServiceDiskCache(a, kAt);
  std::vector<int16_t> out(2 * kRowCount + 2, 0x5A5A);
  ASSERT_EQ(ReadFromDiskCache(a, t, s, o, kAt, 2 * kRowCount, out.data(), true), 1);
  for (int f = 0; f < kRowCount; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(out[static_cast<size_t>(2 * f + ch)], kRows[RowOf(f, ch)].at16) << "frame " << f << " channel " << ch;
    }
  }
  EXPECT_EQ(out[2 * kRowCount], 0x5A5A);
}

}  // namespace
}  // namespace rx
