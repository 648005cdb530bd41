// The overview an import builds while it copies is the one a separate pass
// over the imported values builds: same peaks in both levels, same peak file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/project/overview.h"
#include "engine/project/overview_scan.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

class ImportOverviewTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    SetImportTargetFolder("");
    projecttest::ProjectTest::TearDown();
  }
  static std::vector<uint8_t> Values(SampleInfo* s) {
    std::vector<uint8_t> v(static_cast<size_t>(SampleDataBytes(s)));
    if (!v.empty()) {
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    }
    return v;
  }
  // Both overview levels of the project's first sample, as stored.
  static std::vector<std::vector<uint8_t>> Levels(ProjektInfo* p) {
    WriteAllPagesForProjekt(p);
    std::vector<std::vector<uint8_t>> levels;
    SampleInfo* s = GetProjektSample(p, 0);
    for (SampleInfo* level = s->si_Peak; level != nullptr; level = level->si_Peak) levels.push_back(Values(level));
    return levels;
  }
};

struct Format {
  const char* name;
  int tag;
  int bits;
  int channels;
};

// Values over the whole range of the format, with both signs, silence and
// tiny float values in between, so that every rule of the peak shows.
std::vector<uint8_t> Data(const Format& f, int64_t frames) {
  const int bytes = f.bits / 8;
  std::vector<uint8_t> d(static_cast<size_t>(frames * f.channels * bytes));
  for (int64_t i = 0; i < frames * f.channels; ++i) {
    const int64_t k = (i * 7919 + i / 300 * 13) % 65536 - 32768;
    uint8_t* p = &d[static_cast<size_t>(i * bytes)];
    if (f.tag == 3) {
      float v = static_cast<float>(k) / 32768.0f * 1.5f;
      if (i % 97 == 0) v = 1e-12f;
      // Whole blocks of values so small that a mono float overview shows silence.
      if ((i / 256) % 5 == 2) v = (i & 1) ? 1e-12f : -2e-12f;
      std::memcpy(p, &v, 4);
    } else if (f.bits == 8) {
      *p = static_cast<uint8_t>(k >> 8);
    } else if (f.bits == 16) {
      const int16_t v = static_cast<int16_t>(i % 50 == 0 ? -32768 : k);
      std::memcpy(p, &v, 2);
    } else {
      const int32_t v = static_cast<int32_t>(k * 256 + (i % 256));
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
    }
  }
  return d;
}

TEST_F(ImportOverviewTest, OverviewBuiltWhileCopyingEqualsTheSeparatePass) {
  const Format formats[] = {
      {"8 mono", 1, 8, 1},   {"8 stereo", 1, 8, 2},       {"16 mono", 1, 16, 1},
      {"16 stereo", 1, 16, 2}, {"24 mono", 1, 24, 1},     {"24 stereo", 1, 24, 2},
      {"float mono", 3, 32, 1}, {"float stereo", 3, 32, 2},
  };
  // Under one block, exactly one, odd tails, and past one copy chunk.
  const int64_t lengths[] = {50, 64, 128, 129, 1000, 70001, 131072 + 77};
  std::string folder = TempPath("ovimportXXXXXX");
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  for (bool ram : {false, true}) {
    for (const Format& f : formats) {
      for (int64_t frames : lengths) {
        SCOPED_TRACE(testing::Message() << (ram ? "RAM " : "disk ") << f.name << " " << frames);
        WavSpec spec;
        spec.tag = f.tag;
        spec.bits = f.bits;
        spec.channels = f.channels;
        spec.data = Data(f, frames);
        const std::string path = folder + "source.wav";
        WriteBytes(path, BuildWav(spec));
        SetImportTargetFolder(folder);
        ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck | (ram ? kOpenRamBesideSource : 0));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->pi_Length, frames);
        const auto during = Levels(p);
        // The separate pass over the values as imported.
        BuildAllPeaks(p, 0, p->pi_Length);
        const auto separate = Levels(p);
        ASSERT_EQ(during.size(), separate.size());
        for (size_t l = 0; l < during.size(); ++l) EXPECT_EQ(during[l], separate[l]) << "level " << l + 1;
        EXPECT_FALSE(p->pi_Flags & kPiOverviewInvalid);
        CloseProjektAndFiles(p);
      }
    }
  }
  std::filesystem::remove_all(folder);
}

// Under every build of the scan, the overview an import builds, and one
// built from the same values handed over in chunks of odd lengths (starting
// inside blocks and inside frames' channels), is the separate pass's.
TEST_F(ImportOverviewTest, EveryScanBuildAndAnyChunkingGiveTheSeparatePassesPeaks) {
  struct Restore {
    ~Restore() { UnforceOverviewScanPath(); }
  } restore;
  const Format formats[] = {
      {"8 stereo", 1, 8, 2}, {"16 mono", 1, 16, 1}, {"16 stereo", 1, 16, 2},
      {"float mono", 3, 32, 1}, {"float stereo", 3, 32, 2},
  };
  // Value counts of the chunks, in turn.
  const int64_t chunks[] = {1, 7, 256, 3, 4097, 510, 2, 129, 65536};
  std::string folder = TempPath("ovscanXXXXXX");
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  folder += "/";
  for (OverviewScanPath path : {OverviewScanPath::kScalar, OverviewScanPath::kSse2, OverviewScanPath::kAvx2}) {
    if (!ForceOverviewScanPath(path)) continue;
    for (const Format& f : formats) {
      SCOPED_TRACE(testing::Message() << OverviewScanPathName(path) << " " << f.name);
      WavSpec spec;
      spec.tag = f.tag;
      spec.bits = f.bits;
      spec.channels = f.channels;
      spec.data = Data(f, 70001);
      const std::string source = folder + "source.wav";
      WriteBytes(source, BuildWav(spec));
      SetImportTargetFolder(folder);
      ProjektInfo* p = OpenAudioFile(nullptr, source, 0, 0, kOpenCheck);
      ASSERT_NE(p, nullptr);
      const auto during = Levels(p);
      BuildAllPeaks(p, 0, p->pi_Length);
      const auto separate = Levels(p);
      ASSERT_FALSE(separate.empty());
      EXPECT_EQ(during, separate);

      SampleInfo* s = GetProjektSample(p, 0);
      const std::vector<uint8_t> values = Values(s);
      const int64_t width = s->si_Width;
      {
        FirstLevelBuilder builder(s);
        int64_t at = 0;
        for (size_t k = 0; at < static_cast<int64_t>(values.size()); ++k) {
          const int64_t bytes =
              std::min(chunks[k % std::size(chunks)] * width, static_cast<int64_t>(values.size()) - at);
          builder.Add(values.data() + at, bytes);
          at += bytes;
        }
        EXPECT_TRUE(builder.Finish());
      }
      EXPECT_EQ(Levels(p)[0], separate[0]);
      CloseProjektAndFiles(p);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx
