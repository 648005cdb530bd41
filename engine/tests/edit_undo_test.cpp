// The range undo of wave projects: steps taken before an edit, applied in
// both directions byte-exactly, the history's walk, and the restore of an
// edit that failed half way, with undo on and off.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/edit/wave_edits_undo.h"
#include "engine/services/edit_copyrange.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samples.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// Drives the range undo through the life of a step: Take saves a range before its samples change,
// the test edits the samples by hand, and Keep or RollBack settles the step. UndoRangeStep and
// RedoRangeStep then walk the history, and full copies of the values are compared after each move.
// The tests share the global undo settings, which the fixture resets around each test, so a test
// can change switches or the depth without restoring them. The remaining tests cover which
// functions take a step, how undo copies are named and when their files go away.
class RangeUndoTest : public edittest::EditTest {};

TEST_F(RangeUndoTest, EffectStepUndoesAndRedoesExactlyInRamAndOnDisk) {
  for (bool disk : {false, true}) {
    SCOPED_TRACE(disk ? "disk" : "ram");
    ProjektInfo* p = Ramp(disk ? "fx_disk.wav" : "fx_ram", 300000, disk);
    ASSERT_NE(p, nullptr);
    const auto before = Values(p);
    RangeEditStep step;
    // The first pair is the range before the edit, the second the range after it. They are equal
    // here because overwriting samples leaves the length alone.
    ASSERT_TRUE(step.Take(p, 1000, 200000, 1000, 200000, kUndoStepEffect, 30));
    ASSERT_NE(step.Copy(), nullptr);
    EXPECT_FALSE(step.IsPrivate());
    // Writes 200 scattered values, from 1000 up to 199403, so the comparison covers the whole
    // saved range and not just its first part.
    for (int64_t i = 1000; i < 200000; i += 997) Poke(p, i, -5);
    step.Keep();
    const auto after = Values(p);
    // Without a real change, the undo checks below would pass even if undo did nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Values(p), before);
    EXPECT_EQ(RedoRangeStep(p), 1);
    EXPECT_EQ(Values(p), after);
    // Undoing again after a redo shows that the redo left the step usable in both directions.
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
  // The range after the edit is empty, 1000 to 1000, because the 500 erased frames have no
  // counterpart in the shortened project.
  ASSERT_TRUE(step.Take(p, 1000, 1500, 1000, 1000, kUndoStepErase, 40));
  SampleInfo* s = GetProjektSample(p, 0);
  // Moves the tail of 3500 values from 1500 down to 1000 within the same sample, overwriting the
  // erased frames. This is why the step has to be taken first.
  ASSERT_EQ(CopySampleRange(s, s, 1000, 1500, 3500, 0, 0), 1);
  ASSERT_EQ(SetSampleSize(s, 4500, 0, 0), 1);
  // Values sizes its result from the sample, not from pi_Length, so the project length is set here
  // and checked separately after undo and redo.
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
  // states[k] holds the values after k edits, with the untouched ramp at index 0.
  std::vector<std::vector<int16_t>> states{Values(p)};
  for (int k = 0; k < 3; ++k) {
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 100, 200, 100, 200, kUndoStepEffect, 30));
    // The ramp holds 1051 at this index and the edits write 1000, 1001 and 1002, so no two states
    // are equal and a walk to the wrong one shows.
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
  // Three steps less the two undone ones, plus the new one, makes two.
  EXPECT_EQ(p->pi_WaveUndoCount, 2);
  EXPECT_EQ(RedoRangeStep(p), 0);
  EXPECT_EQ(Messages().back(), "Redo is not possible anymore!");
  // The first undo takes back the new edit, the second the oldest one, which was never undone for
  // good.
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(p), states[0]);
}

TEST_F(RangeUndoTest, TheDepthLimitDropsTheOldestStep) {
  GetWaveUndoSettings().physicalUndoLevels = 2;
  ProjektInfo* p = Ramp("depth", 100);
  for (int k = 0; k < 4; ++k) {
    // No samples are changed: a kept step counts towards the depth even when the edit altered
    // nothing.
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
  // The two values differ in bit 0x2, the wave undo switch, which function 40 follows.
  for (const Case c : {Case{"undo on", 0x23, true}, Case{"wave undo off", 0x21, false}}) {
    SCOPED_TRACE(c.name);
    GetWaveUndoSettings().undoFlags = c.undoFlags;
    ProjektInfo* p = Ramp(c.name, 2000);
    const auto before = Values(p);
    RangeEditStep step;
    ASSERT_TRUE(step.Take(p, 10, 1500, 10, 1500, kUndoStepEffect, 40));
    ASSERT_NE(step.Copy(), nullptr);
    // With the switch off, Take still makes a copy so that a failed edit can be restored, but
    // keeps it private and out of the project's history.
    EXPECT_EQ(step.IsPrivate(), !c.listed);
    EXPECT_EQ(p->pi_WaveUndoCount, c.listed ? 1 : 0);
    // Stops at 700 of a range that ends at 1500, so RollBack meets both changed and unchanged
    // samples. Keep is never called on this path.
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
  // The wave undo switch is still on here, as function 40 shows, so it does not stand in for a
  // table function's missing bit.
  EXPECT_EQ(IsUndoEnabledForFunction(p, 2), 0);
  EXPECT_EQ(IsUndoEnabledForFunction(p, 40), 1);  // the wave undo switch
  GetWaveUndoSettings().undoFlags = 0x21;
  EXPECT_EQ(IsUndoEnabledForFunction(p, 40), 0);
  // Null here means that undo is switched off, not that the edit should stop. The run flag must
  // therefore keep the 1 that SetUp stored.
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
  // Counted before the project exists, so anything the project or its undo copy adds to this
  // folder must be gone at the end.
  const int before = files();
  ProjektInfo* p = Ramp("gone.wav", 5000, true);
  RangeEditStep step;
  ASSERT_TRUE(step.Take(p, 0, 5000, 0, 5000, kUndoStepEffect, 30));
  step.Keep();
  EXPECT_GT(files(), before);
  CloseProjekt(p, 1);
  EXPECT_EQ(files(), before);
}

// Every row of the function table against its own bit: a bit given to the
// wrong function, or a function that should always take a step, shows.
TEST_F(RangeUndoTest, EachProcessingFunctionFollowsItsOwnUndoBit) {
  ProjektInfo* p = Ramp("functions", 100);
  struct Row {
    int function;
    uint32_t bit;  // 0: always
  };
  const Row rows[] = {{15, 0},          {16, 0},          {17, 0},          {24, 0},
                      {28, 0x1},        {2, 0x2},         {3, 0x4},         {4, 0x20},
                      {5, 0x40},        {10, 0x100},      {34, 0x2000},     {30, 0x4000},
                      {31, 0x8000},     {32, 0x10000},    {35, 0x40000},    {36, 0x80000},
                      {37, 0x100000},   {39, 0x400000},   {69, 0x800000},   {76, 0x2000000},
                      {83, 0x4000000},  {84, 0x8000000},  {25, 0x10000000}};
  WaveUndoSettings& set = GetWaveUndoSettings();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.function);
    set.undoFlags = 0;  // the wave undo switch off: only the table speaks
    set.undoFunctionFlags = r.bit;
    EXPECT_EQ(IsUndoEnabledForFunction(p, r.function), 1);
    // Sets all bits but the row's own. For function 34 the flags go from 0x2000, which enables it,
    // to 0xFFFFDFFF, which must not. A row with bit 0 has to answer 1 both times.
    set.undoFunctionFlags = ~r.bit;
    EXPECT_EQ(IsUndoEnabledForFunction(p, r.function), r.bit == 0 ? 1 : 0);
  }
  // A function outside the table follows the wave undo switch alone.
  for (int function : {1, 40, 99}) {
    SCOPED_TRACE(function);
    // Even with all function bits set, these functions stay off until bit 0x2 of undoFlags is on.
    set.undoFunctionFlags = 0xFFFFFFFFu;
    set.undoFlags = 0x21;
    EXPECT_EQ(IsUndoEnabledForFunction(p, function), 0);
    set.undoFunctionFlags = 0;
    set.undoFlags = 0x2;
    EXPECT_EQ(IsUndoEnabledForFunction(p, function), 1);
  }
  // An always-taken function keeps its step with every switch off.
  set.undoFlags = 0;
  set.undoFunctionFlags = 0;
  // Called directly, without a RangeEditStep, the function lists the copy in the history itself.
  ASSERT_NE(CreateUndoProjektForRange(p, 0, 10, 0, 10, kUndoStepEffect, 24, 0), nullptr);
  EXPECT_EQ(p->pi_WaveUndoCount, 1);
}

TEST(UndoFileNames, TitleDateTimeAndMilliseconds) {
  struct Case {
    const char* file;
    int year, month, day, hour, minute, second;
    long milliseconds;
    const char* name;
  };
  // The folder goes, with either kind of slash, and so does the last extension: Live.Take.wav
  // keeps Live.Take. The date reads month, day, two-digit year, and milliseconds wrap at 1000, so
  // 3042 gives 042 and 1000 gives 000.
  const Case cases[] = {
      {"Song.HDP", 2007, 5, 17, 14, 3, 59, 42, "Song_05_17_07_14_03_59_042"},
      {"/home/u/Audio/Song.HDP", 2007, 5, 17, 14, 3, 59, 3042, "Song_05_17_07_14_03_59_042"},
      {"Live.Take.wav", 2010, 12, 1, 9, 5, 7, 7, "Live.Take_12_01_10_09_05_07_007"},
      {"Plain", 2000, 1, 9, 0, 0, 0, 999, "Plain_01_09_00_00_00_00_999"},
      {"C:\\Audio\\Mix.rap", 1999, 11, 30, 23, 59, 58, 1000, "Mix_11_30_99_23_59_58_000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so May 2007 is stored as 107 and 4.
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    when.tm_sec = c.second;
    EXPECT_EQ(FormatTimeStampedName(c.file, when, c.milliseconds), c.name);
  }
}

// The copy of a RAM project stays a RAM project unless the switch puts RAM
// copies on disk; a disk project's copy is always a disk project.
TEST_F(RangeUndoTest, TheUndoFileIsNamedForItsProjectAndItsStorage) {
  struct Case {
    bool disk;
    uint32_t undoFlags;
    const char* extension;
  };
  // 0x33 is 0x23 plus bit 0x10, the switch that puts the copies of RAM projects on disk.
  const Case cases[] = {{false, 0x23, ".rap"}, {false, 0x33, ".HDP"}, {true, 0x23, ".HDP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    GetWaveUndoSettings().undoFlags = c.undoFlags;
    ProjektInfo* p = Ramp(c.disk ? "Song.wav" : "Song", 2000, c.disk);
    ASSERT_NE(p, nullptr);
    ProjektInfo* u = CreateUndoProjektForRange(p, 0, 100, 0, 100, kUndoStepEffect, 30, 0);
    ASSERT_NE(u, nullptr);
    const std::string name = std::filesystem::path(u->pi_Name).filename().string();
    EXPECT_EQ(name.rfind("Song_", 0), 0u) << name;
    // The time stamp differs on each run, so only the length is compared: 26 characters plus 4 for
    // the extension. It must be an ASSERT, since on a name shorter than the extension the
    // subtraction below would wrap and substr would throw.
    ASSERT_EQ(name.size(), std::string("Song_05_17_07_14_03_59_042").size() + std::string(c.extension).size()) << name;
    EXPECT_EQ(name.substr(name.size() - std::string(c.extension).size()), c.extension);
    // The undo copy is not closed separately, because it goes with its project.
    CloseProjekt(p, 1);
  }
}

}  // namespace
}  // namespace rx
