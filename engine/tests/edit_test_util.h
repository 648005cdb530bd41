#pragma once
// Wave projects with known sample values for the edit tests, with the
// shell's range undo installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/import/sampledata.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"
#include "engine/edit/wave_undo.h"

namespace rx::edittest {

class EditTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    // The commands raise the run flag before their kernels run; tests that
    // call a kernel directly must not inherit a stop from an earlier test.
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
    GetWaveUndoSettings() = WaveUndoSettings{};
  }
  // A mono (or interleaved stereo) 16-bit project whose value i is
  // (i * 7 + seed) wrapped to 16 bits.
  ProjektInfo* Ramp(const char* name, int64_t frames, bool disk = false, bool stereo = false,
                    int seed = 1) {
    uint32_t flags = disk ? (kSiDisk | kSiWaveFile) : kSiRam;
    flags |= stereo ? kSiStereo : kSiMono;
    ProjektInfo* p = Wave(name, frames, 44100, 16, flags, 1);
    if (p == nullptr) return nullptr;
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i * 7 + seed);
    EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    return p;
  }
  static std::vector<int16_t> Values(ProjektInfo* p, int track = 0) {
    SampleInfo* s = GetProjektSample(p, track);
    WriteAllPagesForSI(nullptr, s, 0);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    return v;
  }
  static void Poke(ProjektInfo* p, int64_t index, int16_t value) {
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), index * 2, &value, 2));
  }
};

}  // namespace rx::edittest
