// The beat analysis of a just-opened disk wave reads it in sample blocks on
// the user's thread while the overview worker reads the same file for its
// peaks: the blocks hold the file's values and the analysis finds the same
// beats as once the worker is done.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "effects/dsp/sample_block_transfer.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

constexpr int64_t kBeat = 22050;

// Clicks as the journeys make them with sox: 5 ms of a 3 kHz sine at 0.8
// at the start of every half second, between them a faint ramp so that no
// two blocks read alike.
std::vector<int16_t> WriteClicks(const std::string& path, int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t at = i % kBeat;
    v[static_cast<size_t>(i)] = at < 220 ? static_cast<int16_t>(std::lround(0.8 * 32767 * std::sin(2 * M_PI * 3000 * at / 44100.0)))
                                         : static_cast<int16_t>((i / kBeat) % 7 - 3);
  }
  importtest::WriteWav16(path, v);
  return v;
}

// The first frame at which blocks read as the analysis reads them (its
// block size, one channel, float scaling) differ from `want`; -1 when none.
int64_t FirstWrongFrame(SampleInfo* s, const std::vector<int16_t>& want) {
  const int64_t frames = static_cast<int64_t>(want.size());
  std::vector<float> block(static_cast<size_t>(BeatAnalyzer::kBlock * 2));
  ProcessRunFlag.store(1);
  for (int64_t at = 0; at < frames; at += BeatAnalyzer::kBlock) {
    const int64_t n = std::min(BeatAnalyzer::kBlock, frames - at);
    SampleBlockArgs a;
    a.block = block.data();
    a.left = s;
    a.readEndLimit = frames;
    a.end = n;
    a.position = at;
    a.readSingleChannel = 1;
    a.readFloatScaling = 1;
    if (ReadSampleBlockFloat(a) < 0) return at;
    for (int64_t i = 0; i < n; ++i) {
      if (block[static_cast<size_t>(i)] != static_cast<float>(want[static_cast<size_t>(at + i)])) return at + i;
    }
  }
  return -1;
}

class DiskWaveAnalysisRead : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_anread_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
  }
  void TearDown() override {
    EnableOverviewWorker(false);
    EXPECT_TRUE(WaitOverviewWorkerEnd(30000));
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(DiskWaveAnalysisRead, BlocksAndBeatsOfAFileAreTheSameWhileAndAfterItsOverviewIsBuilt) {
  // Long enough that the worker builds the overview (not the open), and a
  // few files so that it is still at work while the first are analysed.
  constexpr int kFiles = 3;
  const int64_t frames = (kImmediateOverviewLimit / kBeat + 3) * kBeat;
  std::vector<ProjektInfo*> projects;
  std::vector<std::vector<int16_t>> values;
  for (int f = 0; f < kFiles; ++f) {
    std::string path = folder_ + "clicks" + std::to_string(f) + ".wav";
    values.push_back(WriteClicks(path, frames));
    ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(GetProjektSample(p, 0)->si_Flags3 & kSiOverviewPending) << "built while it opened";
    projects.push_back(p);
  }
  EnableOverviewWorker(true);
  WakeOverviewWorker();
  std::vector<BeatDetection> during(kFiles);
  int whileBuilding = 0;
  for (int f = 0; f < kFiles; ++f) {
    SampleInfo* s = GetProjektSample(projects[static_cast<size_t>(f)], 0);
    whileBuilding += (std::atomic_ref<uint32_t>(s->si_Flags3).load() & kSiOverviewPending) != 0;
    ASSERT_EQ(FirstWrongFrame(s, values[static_cast<size_t>(f)]), -1) << "file " << f;
    BeatAnalyzer a;
    ASSERT_EQ(a.AnalyseBeatRange(projects[static_cast<size_t>(f)], false, 1, 0, nullptr, nullptr, false,
                                 &during[static_cast<size_t>(f)]),
              1);
  }
  EXPECT_GT(whileBuilding, 0) << "the worker was done before the first read";
  // The worker is let finish every file before it is switched off: switched
  // off early on a loaded machine, it leaves the last files unbuilt.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto anyPending = [&] {
    for (ProjektInfo* p : projects)
      if (std::atomic_ref<uint32_t>(GetProjektSample(p, 0)->si_Flags3).load() & kSiOverviewPending) return true;
    return false;
  };
  while (anyPending() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EnableOverviewWorker(false);
  ASSERT_TRUE(WaitOverviewWorkerEnd(30000));
  for (int f = 0; f < kFiles; ++f) {
    SampleInfo* s = GetProjektSample(projects[static_cast<size_t>(f)], 0);
    ASSERT_FALSE(s->si_Flags3 & kSiOverviewPending);
    ASSERT_EQ(FirstWrongFrame(s, values[static_cast<size_t>(f)]), -1) << "file " << f << ", after";
    BeatAnalyzer a;
    BeatDetection after;
    ASSERT_EQ(a.AnalyseBeatRange(projects[static_cast<size_t>(f)], false, 1, 0, nullptr, nullptr, false, &after), 1);
    ASSERT_FALSE(after.beats.empty());
    EXPECT_EQ(during[static_cast<size_t>(f)].beats, after.beats) << "file " << f;
    EXPECT_EQ(during[static_cast<size_t>(f)].onsets, after.onsets) << "file " << f;
    // The same file as the first, so the same beats.
    EXPECT_EQ(after.beats, during[0].beats) << "file " << f;
  }
}

}  // namespace
}  // namespace rx
