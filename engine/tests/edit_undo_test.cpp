// The range undo of wave projects: steps taken before an edit, applied in
// both directions byte-exactly, the history's walk, and the restore of an
// edit that failed half way, with undo on and off.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/edit/wave_edits_undo.h"
#include "engine/services/edit_copyrange.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samples.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "shell/services/project_shell.h"

namespace rx {
namespace {

class RangeUndoTest : public edittest::EditTest {};

TEST_F(RangeUndoTest, EffectStepUndoesAndRedoesExactlyInRamAndOnDisk) {
  for (bool disk : {false, true}) {
    SCOPED_TRACE(disk ? "disk" : "ram");
    ProjektInfo* p = Ramp(disk ? "fx_disk.wav" : "fx_ram", 300000, disk);
    ASSERT_NE(p, nullptr);
    const auto before = Values(p);
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 1000, 200000, 1000, 200000, kUndoStepEffect, 30));
    ASSERT_NE(step.Copy(), nullptr);
    EXPECT_FALSE(step.IsPrivate());
    for (int64_t i = 1000; i < 200000; i += 997) Poke(p, i, -5);
    step.Keep();
    const auto after = Values(p);
    ASSERT_NE(after, before);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Values(p), before);
    EXPECT_EQ(RedoRangeStep(p), 1);
    EXPECT_EQ(Values(p), after);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Values(p), before);
    // Only one step: a second undo has nothing left.
    EXPECT_EQ(UndoRangeStep(p), 0);
    EXPECT_EQ(Messages().back(), "Undo is not possible anymore!");
  }
}

TEST_F(RangeUndoTest, LengthChangingStepsPutMaterialBackAndTakeItOutAgain) {
  ProjektInfo* p = Ramp("erase", 5000);
  const auto before = Values(p);
  // Erase [1000, 1500): the step is taken first, the edit moves the tail.
  RangeEditStep step;
  ASSERT_TRUE(step.Take(p, 1000, 1500, 1000, 1000, kUndoStepErase, 40));
  SampleInfo* s = GetProjektSample(p, 0);
  ASSERT_EQ(CopySampleRange(s, s, 1000, 1500, 3500, 0, 0), 1);
  ASSERT_EQ(SetSampleSize(s, 4500, 0, 0), 1);
  p->pi_Length = 4500;
  step.Keep();
  const auto erased = Values(p);
  ASSERT_EQ(erased.size(), 4500u);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(p->pi_Length, 5000);
  EXPECT_EQ(Values(p), before);
  EXPECT_EQ(RedoRangeStep(p), 1);
  EXPECT_EQ(p->pi_Length, 4500);
  EXPECT_EQ(Values(p), erased);
}

TEST_F(RangeUndoTest, HistoryWalksBackAndForwardAndANewStepDropsTheRedoPart) {
  ProjektInfo* p = Ramp("walk", 1000);
  std::vector<std::vector<int16_t>> states{Values(p)};
  for (int k = 0; k < 3; ++k) {
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 100, 200, 100, 200, kUndoStepEffect, 30));
    Poke(p, 150, static_cast<int16_t>(1000 + k));
    step.Keep();
    states.push_back(Values(p));
  }
  EXPECT_EQ(p->pi_WaveUndoCount, 3);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(p), states[1]);
  EXPECT_EQ(RedoRangeStep(p), 1);
  EXPECT_EQ(Values(p), states[2]);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(p), states[1]);
  // A new edit after undos: the two undone steps are gone.
  RangeEditStep step;
  ASSERT_TRUE(step.Take(p, 0, 10, 0, 10, kUndoStepEffect, 30));
  Poke(p, 5, 9);
  step.Keep();
  EXPECT_EQ(p->pi_WaveUndoCount, 2);
  EXPECT_EQ(RedoRangeStep(p), 0);
  EXPECT_EQ(Messages().back(), "Redo is not possible anymore!");
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(p), states[0]);
}

TEST_F(RangeUndoTest, TheDepthLimitDropsTheOldestStep) {
  GetWaveUndoSettings().physicalUndoLevels = 2;
  ProjektInfo* p = Ramp("depth", 100);
  for (int k = 0; k < 4; ++k) {
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 0, 10, 0, 10, kUndoStepEffect, 30));
    step.Keep();
  }
  EXPECT_EQ(p->pi_WaveUndoCount, 2);
}

TEST_F(RangeUndoTest, RollBackRestoresWithUndoOnAndOffAndLeavesNoStep) {
  struct Case {
    const char* name;
    uint32_t undoFlags;
    bool listed;
  };
  for (const Case c : {Case{"undo on", 0x23, true}, Case{"wave undo off", 0x21, false}}) {
    SCOPED_TRACE(c.name);
    GetWaveUndoSettings().undoFlags = c.undoFlags;
    ProjektInfo* p = Ramp(c.name, 2000);
    const auto before = Values(p);
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 10, 1500, 10, 1500, kUndoStepEffect, 40));
    ASSERT_NE(step.Copy(), nullptr);
    EXPECT_EQ(step.IsPrivate(), !c.listed);
    EXPECT_EQ(p->pi_WaveUndoCount, c.listed ? 1 : 0);
    for (int64_t i = 10; i < 700; ++i) Poke(p, i, 0);  // failed half way
    EXPECT_EQ(step.RollBack(), 1);
    EXPECT_EQ(Values(p), before);
    EXPECT_EQ(p->pi_WaveUndoCount, 0);
  }
}

TEST_F(RangeUndoTest, StepsFollowTheFunctionSwitchesAndTheCancelledCopy) {
  ProjektInfo* p = Ramp("switch", 100);
  GetWaveUndoSettings().undoFunctionFlags = 0;
  EXPECT_EQ(IsUndoEnabledForFunction(p, 15), 1);  // always
  EXPECT_EQ(IsUndoEnabledForFunction(p, 2), 0);
  EXPECT_EQ(IsUndoEnabledForFunction(p, 40), 1);  // the wave undo switch
  GetWaveUndoSettings().undoFlags = 0x21;
  EXPECT_EQ(IsUndoEnabledForFunction(p, 40), 0);
  EXPECT_EQ(CreateUndoProjektForRange(p, 0, 10, 0, 10, kUndoStepEffect, 40, 0), nullptr);
  EXPECT_EQ(ProcessRunFlag.load(), 1);  // the edit goes on without a step
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

TEST_F(RangeUndoTest, UndoCopiesOfADeletedProjectGoWithIt) {
  auto files = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(GetTempFolder())) n += e.is_regular_file();
    return n;
  };
  const int before = files();
  ProjektInfo* p = Ramp("gone.wav", 5000, true);
  RangeEditStep step;
  ASSERT_TRUE(step.Take(p, 0, 5000, 0, 5000, kUndoStepEffect, 30));
  step.Keep();
  EXPECT_GT(files(), before);
  CloseProjekt(p, 1);
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace rx
