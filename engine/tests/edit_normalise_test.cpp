// Normalising: the gain a peak gives per sample width, one channel of
// stereo, copies, the undo step and a failure half way, and the object gains
// of an arrangement (one factor, each its own, loops, the gain limit).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/normalise.h"
#include "engine/edit/range_commands.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/undo.h"
#include "engine/services/edit_peaklevel.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

using V = std::vector<double>;
using edittest::ReadValues;
using edittest::WriteValues;

class NormaliseTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    GetNormaliseSettings() = NormaliseSettings{};
    ClearUndoMergeKey();
  }
  void TearDown() override {
    platform::ClearWriteFault();
    GetNormaliseSettings() = NormaliseSettings{};
    EditTest::TearDown();
  }
  ProjektInfo* WithValues(const char* name, const V& v, int bits = 16, bool stereo = false) {
    const int64_t frames = static_cast<int64_t>(v.size()) / (stereo ? 2 : 1);
    ProjektInfo* p = Wave(name, frames, 44100, bits, kSiRam | (stereo ? kSiStereo : kSiMono), 1);
    SampleInfo* s = GetProjektSample(p, 0);
    WriteValues(s, v);
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    BuildUpperPeakLevel(s, 0, 0, 0);
    p->pi_RangeInfo.ri_Left = 0;
    p->pi_RangeInfo.ri_Right = frames;
    return p;
  }
  // The command's order: peak, range undo step, gain in place, settle.
  static EditOutcome Normalise(ProjektInfo* p, int32_t mode) {
    int64_t left = 0, right = 0;
    MarkedRangeOrAll(p, &left, &right);
    const double peak = MeasureProjektPeak(p, left, right, mode);
    RangeEditRun run(p, left, right);
    if (!run.Begin(right, kUndoFunctionAmplitude)) return run.Outcome();
    if (NormaliseRangeInPlace(p, peak, mode) < 0) run.Note(KernelResult::kFailed);
    return run.Finish();
  }
};

TEST_F(NormaliseTest, ThePeakGoesToTheTargetInEveryWidthAndTheRestIsClipped) {
  struct Case {
    const char* name;
    int bits;
    double target;
    double peak;  // native
    V in, out;
  } cases[] = {
      // 16384 at 100 % gives the gain 32767 / 16384.
      {"16 bit", 16, 100, 16384, {16384, -16384, 100, 1000, -4096, 20000, 0}, {32767, -32767, 200, 2000, -8192, 32767, 0}},
      {"16 bit half", 16, 50, 16384, {8192, 1000, -30000}, {8192, 1000, -29999}},
      {"8 bit", 8, 100, 64, {64, -32, -100, 1}, {127, -63, -128, 1}},
      {"float", 32, 100, 0.5 * 8388608.0, {0.5, -0.25, 0.75}, {1.0, -0.5, 1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetNormaliseSettings().targetPercent = c.target;
    ProjektInfo* p = WithValues(c.name, c.in, c.bits);
    EXPECT_EQ(NormaliseRangeInPlace(p, c.peak, 0), 1);
    const V out = ReadValues(GetProjektSample(p, 0));
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], c.bits == 32 ? 1e-6 : 0.0) << i;
  }
  // An empty range is refused with the message; silence changes nothing.
  ProjektInfo* p = WithValues("empty", {5, 6, 7});
  p->pi_RangeInfo.ri_Right = 0;
  EXPECT_EQ(NormaliseRangeInPlace(p, 7, 0), 0);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
  p->pi_RangeInfo.ri_Right = 3;
  EXPECT_EQ(NormaliseRangeInPlace(p, 0, 0), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{5, 6, 7}));
}

TEST_F(NormaliseTest, AChannelModeChangesOnlyItsChannel) {
  const V in{1000, 2000, -1000, -4000, 3000, 500};
  struct Case {
    int32_t mode;
    V out;
  } cases[] = {
      {kChannelModeRight, {1000, 4000, -1000, -8000, 3000, 1000}},
      {kChannelModeLeft, {2000, 2000, -2000, -4000, 6000, 500}},
      {0, {1000, 2000, -1000, -4000, 3000, 500}},  // peak 4000 over both: gain ~2 except...
  };
  cases[2].out = {2000, 4000, -2000, -8000, 6000, 1000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProjektInfo* p = WithValues("stereo", in, 16, true);
    const double peak = MeasureProjektPeak(p, 0, 3, c.mode);
    EXPECT_EQ(peak, c.mode == kChannelModeLeft ? 3000.0 : 4000.0);
    GetNormaliseSettings().targetPercent = 100.0 * peak * 2 / 32767;  // gain exactly 2
    EXPECT_EQ(NormaliseRangeInPlace(p, peak, c.mode), 1);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), c.out);
  }
  // The copy writes the other channel through unchanged.
  ProjektInfo* s = WithValues("src", in, 16, true);
  ProjektInfo* d = WithValues("dst", V(10, 7), 16, true);
  GetNormaliseSettings().targetPercent = 100.0 * 4000 * 2 / 32767;
  EXPECT_EQ(NormaliseRangeCopy(s, d, 1, 3, 2, 4000, kChannelModeRight), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(d, 0)), (V{7, 7, 7, 7, -1000, -8000, 3000, 1000, 7, 7}));
}

TEST_F(NormaliseTest, UndoRestoresTheBytesAndAFailureHalfWayLeavesNoTrace) {
  V in(2 * 200000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>(static_cast<int>(i * 131 % 20001) - 10000);
  ProjektInfo* p = WithValues("undo", in, 16, true);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 150000;
  GetNormaliseSettings().targetPercent = 98;
  const auto before = edittest::TrackBytes(GetProjektSample(p, 0));
  ASSERT_EQ(Normalise(p, 0), EditOutcome::kDone);
  const auto after = edittest::TrackBytes(GetProjektSample(p, 0));
  ASSERT_NE(after, before);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0), 0, 2000), V(in.begin(), in.begin() + 2000));  // before the range
  EXPECT_NEAR(MeasureProjektPeak(p, 1000, 150000, 0), 0.98 * 32767, 1.0);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(edittest::TrackBytes(GetProjektSample(p, 0)), before);
  EXPECT_EQ(RedoRangeStep(p), 1);
  EXPECT_EQ(edittest::TrackBytes(GetProjektSample(p, 0)), after);

  // On disk, a page that cannot be written half way: every value back, no step.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("rx-normalise-" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(folder);
  for (int passing : {0, 2}) {
    SCOPED_TRACE(passing);
    NewProjectRequest r;
    r.length = 300000;
    r.flags = kSiDisk | kSiWaveFile | kSiStereo;
    r.name = "fault" + std::to_string(passing) + ".wav";
    r.folder = folder;
    ProjektInfo* d = CreateProjekt(&r);
    ASSERT_NE(d, nullptr);
    V tone(2 * 300000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<double>(static_cast<int>(i % 8000) - 4000);
    WriteValues(GetProjektSample(d, 0), tone);
    ASSERT_EQ(WriteAllPagesForProjekt(d), 1);
    d->pi_RangeInfo.ri_Left = 1000;
    d->pi_RangeInfo.ri_Right = 290000;
    const int steps = d->pi_WaveUndoCount;
    EditOutcome o;
    {
      platform::ScopedWriteFault fault(passing);
      o = Normalise(d, 0);
    }
    EXPECT_TRUE(o == EditOutcome::kFailed || o == EditOutcome::kRefused);
    EXPECT_EQ(d->pi_WaveUndoCount, steps);
    SampleInfo* s = GetProjektSample(d, 0);
    ASSERT_EQ(WriteAllPagesForProjekt(d), 1);
    for (SampleInfo* level = s; level != nullptr; level = level->si_Peak) FreeAllPagesForSI(level);
    EXPECT_TRUE(ReadValues(s) == tone);
  }
  CloseAllProjekte(0);
  std::filesystem::remove_all(folder);
}

// Material stored on the 24-bit scale comes back to full scale 1.0; other
// widths are left alone.
TEST_F(NormaliseTest, FloatProjectsAreRescaledFromTheTwentyFourBitScale) {
  ProjektInfo* f = WithValues("f24", {4194304.0, -8388608.0, 0.0}, 32);
  EXPECT_TRUE(RescaleFloatProjekt(f));
  EXPECT_EQ(ReadValues(GetProjektSample(f, 0)), (V{0.5, -1.0, 0.0}));
  ProjektInfo* s = WithValues("s16", {100, 200});
  EXPECT_FALSE(RescaleFloatProjekt(s));
  EXPECT_EQ(ReadValues(GetProjektSample(s, 0)), (V{100, 200}));
}

// The destructive engine's normalise and swap kinds run these operations.
TEST_F(NormaliseTest, TheEngineKindsNormaliseAndSwap) {
  const V in{1000, -2000, 500, 4000, 0, 0};
  ProjektInfo* p = WithValues("kind", in, 16, true);
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 2;  // the mark stays as it is
  GetNormaliseSettings().targetPercent = 100.0 * 4000 * 2 / 32767;  // gain exactly 2
  EXPECT_EQ(ProcessFxRange(nullptr, p, nullptr, nullptr, kFxNormalise, 0, 0, 2, 0, 0, 0, nullptr, 1, 0, nullptr, 0), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{2000, -4000, 1000, 8000, 0, 0}));
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2);
  // Into another project at frame 1, with the peak handed in.
  ProjektInfo* d = WithValues("kindout", V(8, 3), 16, true);
  double peak = 1000;  // gain 8 for the stored target
  EXPECT_EQ(ProcessFxRange(d, p, &peak, nullptr, kFxNormalise, 0, 1, 2, 1, 0, 0, nullptr, 1, 0, nullptr, 0), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(d, 0)), (V{3, 3, 8000, 32767, 3, 3, 3, 3}));
  // Swap in place; a mono project is refused and left as it is.
  EXPECT_EQ(ProcessFxRange(nullptr, p, nullptr, nullptr, kFxSwapChannels, 0, 0, 3, 0, 0, 0, nullptr, 1, 0, nullptr, 0), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{-4000, 2000, 8000, 1000, 0, 0}));
  ProjektInfo* mono = WithValues("kindmono", V{1, 2, 3});
  const int changes = mono->pi_ChangeCount;
  EXPECT_EQ(ProcessFxRange(nullptr, mono, nullptr, nullptr, kFxSwapChannels, 0, 0, 3, 0, 0, 0, nullptr, 1, 0, nullptr, 0), 0);
  EXPECT_EQ(mono->pi_ChangeCount, changes);
  EXPECT_EQ(ReadValues(GetProjektSample(mono, 0)), (V{1, 2, 3}));
}

// ---- object gains -------------------------------------------------------------------

class ObjectNormaliseTest : public NormaliseTest {
 protected:
  // A mono wave of `frames` values of 100 with peaks set by `peaks`.
  ProjektInfo* Source(const char* name, int64_t frames, std::vector<std::pair<int64_t, double>> peaks) {
    V v(static_cast<size_t>(frames), 100);
    for (auto [at, value] : peaks) v[static_cast<size_t>(at)] = value;
    ProjektInfo* w = WithValues(name, v);
    return w;
  }
};

TEST_F(ObjectNormaliseTest, OneFactorOrEachItsOwnAndTheLimit) {
  ProjektInfo* loud = Source("loud", 1000, {{500, 16384}});
  ProjektInfo* quiet = Source("quiet", 1000, {{200, 4096}});
  ProjektInfo* vip = Arrangement("song.VIP", 2, 44100, 10000);
  PlayListEntry* a = edittest::PlaceObject(vip, loud, 0, 0, 0, 1000, false);
  PlayListEntry* b = edittest::PlaceObject(vip, quiet, 1, 0, 0, 1000, false);
  PlayListEntry* c = edittest::PlaceObject(vip, quiet, 0, 3000, 0, 1000, false);
  a->ple_Flags |= kObjectSelected;
  b->ple_Flags |= kObjectSelected;
  EXPECT_NEAR(MeasureObjectPeak(vip, a, 1, 0), 16384.0 / 32767, 1e-12);
  EXPECT_NEAR(MeasureSelectedObjectsPeak(vip, 1, 0), 16384.0 / 32767, 1e-12);
  const int changes = vip->pi_ChangeCount;

  // One factor for the selected: the loudest reaches the target.
  NormalizeObjectVolumes(vip, nullptr, 0, 1.0, 0, 0);
  EXPECT_EQ(a->ple_Gain, static_cast<uint32_t>(65535 * 32767.0 / 16384));
  EXPECT_EQ(b->ple_Gain, static_cast<uint32_t>(65535 * 32767.0 / 16384));
  EXPECT_EQ(c->ple_Gain, 65535u);  // not selected
  EXPECT_EQ(vip->pi_ChangeCount, changes + 1);
  EXPECT_EQ(vip->pi_UndoCount, 2);
  UndoProjektStep(vip, 1);
  EXPECT_EQ(vip->pi_UndoPosition, 1);
  for (const PlayListEntry* o : edittest::TrackObjects(vip)) EXPECT_EQ(o->ple_Gain, 65535u);

  // Each its own, every object.
  NormalizeObjectVolumes(vip, nullptr, 0, 0.5, 1, 1);
  for (const PlayListEntry* o : edittest::TrackObjects(vip)) EXPECT_NEAR(MeasureObjectPeak(vip, o, 1, 0), 0.5, 1e-4);

  // A near-silent object is held at the limit.
  ProjektInfo* faint = Source("faint", 100, {});
  WriteValues(GetProjektSample(faint, 0), V(100, 0));
  WriteValues(GetProjektSample(faint, 0), V{1}, 50);
  PlayListEntry* f = edittest::PlaceObject(vip, faint, 1, 5000, 0, 100, false);
  f->ple_Gain = 131070;
  NormalizeObjectVolumes(vip, f, 0, 2.0, 0, 0);
  EXPECT_EQ(f->ple_Gain, kObjectGainLimit);
}

TEST_F(ObjectNormaliseTest, ALoopedObjectIsMeasuredInTheMatchingPartOfItsLoop) {
  // Loop [1000, 2000) repeated three times: source positions 2000..3999 are
  // its second and third repetition.
  ProjektInfo* w = Source("loop", 4000, {{1050, 9000}, {1500, 8000}, {2500, 30000}, {500, 12000}});
  ProjektInfo* vip = Arrangement("loop.VIP", 1, 44100, 10000);
  PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 0, false);
  o->ple_Flags |= kObjectLoop;
  o->ple_LoopStart = 1000;
  o->ple_LoopEnd = 2000;
  struct Case {
    int64_t from, to;
    double peak;
  } cases[] = {
      {2100, 2900, 8000},  // second repetition: [1100, 1900) of the loop
      {3040, 3060, 9000},  // third repetition: [1040, 1060)
      {1500, 2500, 9000},  // across a repetition: the whole loop
      {400, 2500, 12000},  // from before the loop: its start on
      {1100, 1400, 100},   // inside the loop itself
  };
  for (const Case& c : cases) {
    o->ple_SourceOffset = c.from;
    o->ple_SourceEnd = c.to;
    EXPECT_NEAR(MeasureObjectPeak(vip, o, 0, 0) * 32767, c.peak, 1e-6) << c.from;
  }
  // The stretch maps source time to source samples.
  o->ple_Flags &= ~kObjectLoop;
  o->ple_SourceOffset = 300;
  o->ple_SourceEnd = 350;
  o->ple_Stretch = 5.0f;  // samples 1500 .. 1750
  EXPECT_NEAR(MeasureObjectPeak(vip, o, 0, 0) * 32767, 8000, 1e-6);
}

TEST_F(ObjectNormaliseTest, TheCommandStepRefusesSilenceAndSetsGainsOfAnArrangement) {
  ProjektInfo* w = Source("quiet", 1000, {{10, 8192}});
  w->pi_RangeInfo.ri_Left = 20;
  w->pi_RangeInfo.ri_Right = 20;
  ProjektInfo* silent = WithValues("silent", V(100, 0));
  EXPECT_EQ(RunNormaliseDialog(silent, nullptr, 0), 0);
  EXPECT_EQ(Messages().back(), kOnlyZerosText);
  EXPECT_EQ(RunNormaliseDialog(w, nullptr, 0), 1);  // a wave project: the caller processes
  ProjektInfo* vip = Arrangement("cmd.VIP", 1, 44100, 10000);
  PlayListEntry* o = edittest::PlaceObject(vip, w, 0, 0, 0, 1000, false);
  o->ple_Flags |= kObjectSelected;
  GetNormaliseSettings().targetPercent = 50;
  EXPECT_EQ(RunNormaliseDialog(vip, nullptr, 0), 0);
  EXPECT_NEAR(MeasureObjectPeak(vip, o, 1, 0), 0.5, 1e-4);
}

TEST_F(ObjectNormaliseTest, AWaveViewMeasuresItsMarkedRangeAndLeavesTheRunToTheCaller) {
  // A view selects none of its objects: its range is measured through the
  // objects under it, and the run goes on to render and process it.
  V values(1000, 0);
  values[10] = 8192;
  values[600] = 16384;
  ProjektInfo* w = WithValues("viewed", values);
  ProjektInfo* view = Arrangement("viewed.VIP", 1, 44100, 10000);
  view->pi_Flags |= kPiWaveView;
  PlayListEntry* o = edittest::PlaceObject(view, w, 0, 0, 0, 1000, false);
  const uint32_t gain = o->ple_Gain;
  struct Case {
    int64_t left, right;
    int result;
  } cases[] = {
      {0, 100, 1},    // the quiet peak
      {500, 700, 1},  // the loud one
      {100, 500, 0},  // only zeros: refused with the message
      {0, 0, 1},      // no range: all of it
  };
  for (const Case& c : cases) {
    view->pi_RangeInfo.ri_Left = c.left;
    view->pi_RangeInfo.ri_Right = c.right;
    const size_t shown = Messages().size();
    EXPECT_EQ(RunNormaliseDialog(view, nullptr, 0), c.result) << c.left;
    EXPECT_EQ(Messages().size() == shown, c.result == 1) << c.left;
    EXPECT_EQ(o->ple_Gain, gain) << "a view's normalising renders its range, it sets no object gain";
  }
}

}  // namespace
}  // namespace rx
