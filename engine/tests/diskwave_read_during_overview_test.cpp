// A command reads a just-opened disk wave through cursors on the user's
// thread while the overview worker reads the same file to build its peaks:
// the two share the page cache and the file's handle, and every value the
// command reads must be the file's own, on each pass, whatever the worker
// is doing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/diskcache/overview_thread.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/storage/cursor.h"
#include "engine/storage/systembase.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// A value no neighbour shares, so that a value read from the wrong place
// (another page, another file, a stale buffer) shows.
int16_t ValueAt(int64_t i, int file) {
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(file) * 40503u;
  x ^= x >> 15;
  return static_cast<int16_t>(x & 0xFFFF);
}

// A 16-bit wave; returns its values as the file holds them.
std::vector<int16_t> WriteWave(const std::string& path, int64_t frames, int channels, int file) {
  std::vector<int16_t> v(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < v.size(); ++i) v[i] = ValueAt(static_cast<int64_t>(i), file);
  importtest::WriteWav16(path, v, channels);
  return v;
}

// The file's values as plain file reading sees them: what the test compares
// with is the bytes on disk, not what this file's writer meant to put there.
std::vector<int16_t> FileValues(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> v;
  for (size_t at = 44; at + 1 < b.size(); at += 2) v.push_back(static_cast<int16_t>(b[at] | (b[at + 1] << 8)));
  return v;
}

// The first index at which a pass through a cursor differs from `want`,
// -1 when all agree.
int64_t FirstWrongValue(SampleInfo* s, const std::vector<int16_t>& want) {
  VPointer* vp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 0);
  if (vp == nullptr) return 0;
  int64_t wrong = -1;
  for (size_t i = 0; i < want.size(); ++i) {
    const float v = ReadVPointerSample(vp);
    if (wrong < 0 && v != static_cast<float>(want[i])) wrong = static_cast<int64_t>(i);
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  return wrong;
}

class DiskWaveReadDuringOverviewTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_ovread_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
  }
  void TearDown() override {
    EnableOverviewWorker(false);
    EXPECT_TRUE(WaitOverviewWorkerEnd(30000));
    SetPageLimit(pageLimit_);
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  int32_t pageLimit_ = GetPageLimit();
};

struct ReadCase {
  const char* name;
  int64_t frames;
  int channels;
  int32_t pages;  // page cache size: a small one makes the two threads evict each other's pages
  bool worker;    // too long to be built while it opens: the worker builds it
};

// A ten-second mono file (built while it opens, the worker never reads it),
// files the worker builds in one stretch and in several, mono and stereo,
// with a roomy cache and one a few pages large.
const ReadCase kReadCases[] = {
    {"ten seconds, mono", 441000, 1, 64, false},
    {"one stretch, few pages", kImmediateOverviewLimit + 4097, 1, 6, true},
    {"stretches, stereo", kOverviewStepFrames * 3 + 333, 2, 64, true},
    {"stretches, stereo, few pages", kOverviewStepFrames * 3 + 333, 2, 6, true},
};

TEST_F(DiskWaveReadDuringOverviewTest, EveryPassReadsTheFilesValuesWhileTheWorkerBuildsTheOverview) {
  constexpr int kFiles = 6;
  int round = 0;
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    ++round;
    SetPageLimit(c.pages);
    std::vector<ProjektInfo*> projects;
    std::vector<std::vector<int16_t>> values;
    for (int f = 0; f < kFiles; ++f) {
      std::string path = folder_ + "wave" + std::to_string(round) + "_" + std::to_string(f) + ".wav";
      WriteWave(path, c.frames, c.channels, f);
      values.push_back(FileValues(path));
      ASSERT_EQ(static_cast<int64_t>(values.back().size()), c.frames * c.channels);
      // The program's open: a file too long to be built while it opens is
      // marked and scheduled for the worker.
      ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
      ASSERT_NE(p, nullptr);
      projects.push_back(p);
      const SampleInfo* s = GetProjektSample(p, 0);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ((s->si_Flags3 & kSiOverviewPending) != 0, c.worker) << "file " << f;
    }
    EnableOverviewWorker(true);
    WakeOverviewWorker();
    int passes = 0, passesWhileBuilding = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // While the worker builds, each pass reads the first file still
    // pending, the one the worker is at; then three passes over them all.
    for (int after = 0; after < 3 && std::chrono::steady_clock::now() < until;) {
      int pendingFile = -1;
      for (int f = 0; f < kFiles && pendingFile < 0; ++f) {
        SampleInfo* s = GetProjektSample(projects[static_cast<size_t>(f)], 0);
        ASSERT_NE(s, nullptr);
        if (std::atomic_ref<uint32_t>(s->si_Flags3).load() & kSiOverviewPending) pendingFile = f;
      }
      for (int f = 0; f < kFiles; ++f) {
        if (pendingFile >= 0 && f != pendingFile) continue;
        SampleInfo* s = GetProjektSample(projects[static_cast<size_t>(f)], 0);
        ASSERT_EQ(FirstWrongValue(s, values[static_cast<size_t>(f)]), -1)
            << "file " << f << ", pass " << passes << (pendingFile >= 0 ? " (its overview was being built)" : "");
      }
      ++passes;
      if (pendingFile >= 0) ++passesWhileBuilding;
      else ++after;
    }
    EnableOverviewWorker(false);
    ASSERT_TRUE(WaitOverviewWorkerEnd(30000));
    // The worker had not finished when the first passes ran: they read
    // while it built.
    if (c.worker) {
      EXPECT_GT(passesWhileBuilding, 0);
    }
    for (ProjektInfo* p : projects) EXPECT_EQ(DeleteProjekt(p), 1);
  }
}

}  // namespace
}  // namespace rx
