// The range commands as a whole: the undo step first, failures put back and
// reported, Escape keeping or rolling back, and the DC and filter commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/edit/dc_offset.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/range_settings.h"
#include "engine/edit/zero_cross.h"
#include "engine/periphery/waveview.h"
#include "engine/project/undo.h"
#include "engine/playback/object_positions.h"
#include "engine/services/import_waveundo.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/edit/wave_undo.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;
using progresstest::EscBridge;
using V = std::vector<double>;

struct Command {
  const char* name;
  std::function<EditOutcome(ProjektInfo*)> run;
  bool rollsBackOnEscape;
  bool changesBeforeEscape = true;  // the DC removal measures first
};

std::vector<Command> Commands() {
  return {
      {"fade", [](ProjektInfo* p) { GetFadeParameters() = {0, kFadeGainUnity, 30}; return FadeRange(p); }, false},
      {"x2", [](ProjektInfo* p) { return ScaleRangeAmplitude(p, 1); }, false},
      {"/2", [](ProjektInfo* p) { return ScaleRangeAmplitude(p, -1); }, false},
      {"invert", [](ProjektInfo* p) { return InvertPhaseRange(p, 3); }, false},
      {"invert left", [](ProjektInfo* p) { return InvertPhaseRange(p, 1); }, false},
      {"difference", [](ProjektInfo* p) { return DifferentiateRange(p); }, false},
      {"filter", [](ProjektInfo* p) {
         FilterSettings f;
         f.passSelect = kPassBand | kPassLow | kPassHigh;
         return FilterRange(p, f);
       }, false},
      {"dc", [](ProjektInfo* p) { return RemoveDCOffset(p, 2, p->pi_Length - 3, DcOffsetSettings{}); }, false, false},
      {"double", [](ProjektInfo* p) { return DoubleSampleCount(p); }, true},
      {"halve", [](ProjektInfo* p) { return HalveSampleCount(p); }, true},
  };
}

V Tone(int n, double level) {
  V v;
  for (int i = 0; i < n; ++i) v.push_back(std::trunc(std::sin(i * 0.3) * level + 300));
  return v;
}

class RangeCommandTest : public edittest::RangeEditTest {
 protected:
  void TearDown() override {
    SetWaveRangeUndoHandler(nullptr);
    RangeEditTest::TearDown();
    if (history_) RemoveWaveRangeUndo();
    GetWaveUndoSettings() = WaveUndoSettings{};
    // A case's dialog answer must not become the next case's fade.
    GetFadeParameters() = FadeParameters{};
    // Kernels called bare raise the Esc permission, which the program's
    // runs put back: left raised, the next case's undo copy would take the
    // Esc press meant for its edit.
    AbortAllowed.store(0);
  }
  // The shell's range undo, as the program runs with it.
  void WithHistory() {
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    history_ = true;
  }
  bool history_ = false;
  // The project windows follow the results, as in the program.
  panetest::ScopedPaneFollowHooks panes_;
  // Every track's values.
  std::vector<V> State(ProjektInfo* p) {
    std::vector<V> out;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(ReadValues(s));
    return out;
  }
  // Runs the edit with Escape pressed once while it runs, the abort query
  // ("Abort the process ?") answered Cancel, and Cancel again to confirm.
  static EditOutcome WithEscape(const std::function<EditOutcome()>& run) {
    return progresstest::WithEscapeOnce(run);
  }
  ProjektInfo* Marked(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
    return p;
  }
};

TEST_F(RangeCommandTest, EveryCommandTakesItsUndoStepBeforeItChangesAValue) {
  WithHistory();  // the handlers below stand in front of the shell's
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Marked(SmallPages(Tone(40, 9000), 16, true), 3, 17);
    const std::vector<V> before = State(p);
    std::vector<std::vector<V>> seen;
    SetWaveRangeUndoHandler([&](const WaveRangeUndoRequest& r) -> ProjektInfo* {
      if (!(r.flags & kUndoPrivateCopy)) seen.push_back(State(r.project));
      EXPECT_EQ(r.kind, kUndoStepEffect);
      return TakeRangeUndoStep(r);
    });
    const int changes = p->pi_ChangeCount;
    EXPECT_EQ(c.run(p), EditOutcome::kDone);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], before);
    EXPECT_NE(State(p), before);
    EXPECT_EQ(p->pi_ChangeCount, changes + 1);

    // A refused undo step: nothing changes.
    ProjektInfo* q = Marked(SmallPages(Tone(40, 9000), 16, true), 3, 17);
    const std::vector<V> kept = State(q);
    SetWaveRangeUndoHandler([](const WaveRangeUndoRequest&) -> ProjektInfo* {
      ProcessRunFlag.store(0);  // the user cancelled the step
      return nullptr;
    });
    EXPECT_EQ(c.run(q), EditOutcome::kRefused);
    EXPECT_EQ(State(q), kept);
    EXPECT_EQ(q->pi_Length, 20);
    SetWaveRangeUndoHandler(nullptr);
  }
}

TEST_F(RangeCommandTest, EveryCommandUndoesAndRedoesExactly) {
  WithHistory();
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Marked(SmallPages(Tone(40, 9000), 16, true), 3, 17);
    const std::vector<V> before = State(p);
    ASSERT_EQ(c.run(p), EditOutcome::kDone);
    const std::vector<V> after = State(p);
    const int64_t length = p->pi_Length;
    const int32_t rate = p->pi_Rate;
    ASSERT_NE(after, before);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(p->pi_Length, 20);
    EXPECT_EQ(p->pi_Rate, 44100);
    EXPECT_EQ(State(p), before);
    EXPECT_EQ(RedoRangeStep(p), 1);
    EXPECT_EQ(p->pi_Length, length);
    EXPECT_EQ(p->pi_Rate, rate);
    EXPECT_EQ(State(p), after);
  }
}

TEST_F(RangeCommandTest, EscapeKeepsThePartialResultOneUndoAway) {
  WithHistory();
  ProjektInfo* p = Marked(SmallPages(Tone(120, 9000), 16, false, 2), 0, 120);
  const std::vector<V> before = State(p);
  EXPECT_EQ(WithEscape([&] { return ScaleRangeAmplitude(p, 1); }), EditOutcome::kStopped);
  EXPECT_NE(State(p), before);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(State(p), before);
  // A rolled back doubling leaves no step behind (its step dropped the
  // redo part and was taken off again).
  EXPECT_EQ(WithEscape([&] { return DoubleSampleCount(p); }), EditOutcome::kStopped);
  EXPECT_EQ(State(p), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
  EXPECT_EQ(p->pi_Length, 120);
}

// A fade from 100 % to 100 % stopped with Escape changed no value: it leaves
// no undo step (and no change) behind, where a stopped fade that did change
// values keeps its one step.
TEST_F(RangeCommandTest, AnEscapedEditThatChangedNothingLeavesNoStep) {
  WithHistory();
  const struct {
    const char* name;
    FadeParameters fade;
    int32_t steps;
  } cases[] = {{"100 % to 100 %", {kFadeGainUnity, kFadeGainUnity, 0}, 0}, {"fade out", {kFadeGainUnity, 0, 0}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Marked(SmallPages(Tone(120, 9000), 16, false, 2), 0, 120);
    const std::vector<V> before = State(p);
    const int changes = p->pi_ChangeCount;
    GetFadeParameters() = c.fade;
    EXPECT_EQ(WithEscape([&] { return FadeRange(p); }), EditOutcome::kStopped);
    EXPECT_EQ(p->pi_WaveUndoCount, c.steps);
    EXPECT_EQ(p->pi_ChangeCount, changes + c.steps);
    if (c.steps == 0) EXPECT_EQ(State(p), before);
    else EXPECT_NE(State(p), before);
  }
  GetFadeParameters() = FadeParameters{};
}

TEST_F(RangeCommandTest, EscapeKeepsThePartialResultUnlessItWouldBeInconsistent) {
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Marked(SmallPages(Tone(120, 9000), 16, false, 2), 0, 120);
    const std::vector<V> before = State(p);
    const EditOutcome o = WithEscape([&] { return c.run(p); });
    EXPECT_EQ(o, EditOutcome::kStopped);
    EXPECT_EQ(ProcessRunFlag.load(), 1);
    if (c.rollsBackOnEscape) {
      EXPECT_EQ(State(p), before);
      EXPECT_EQ(p->pi_Length, 120);
      EXPECT_EQ(p->pi_Rate, 44100);
      EXPECT_EQ(p->pi_RangeInfo.ri_Right, 120);
    } else {
      const std::vector<V> after = State(p);
      if (c.changesBeforeEscape) {
        EXPECT_NE(after, before);
      }
      EXPECT_EQ(after[1], before[1]);  // no further track started
    }
  }
}

TEST_F(RangeCommandTest, SampleCountCommandsCarryLengthRateAndRange) {
  ProjektInfo* p = Marked(SmallPages({10, 20, 31}), 1, 2);
  EXPECT_EQ(DoubleSampleCount(p), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{10, 10, 15, 20, 25, 31}));
  EXPECT_EQ(p->pi_Length, 6);
  EXPECT_EQ(p->pi_Rate, 88200);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 4);

  // A project an arrangement plays from keeps its sample count.
  LockSample(GetProjektSample(p, 0));
  EXPECT_EQ(DoubleSampleCount(p), EditOutcome::kRefused);
  EXPECT_EQ(Messages().back(), kNoLengthenInUseText);
  EXPECT_EQ(HalveSampleCount(p), EditOutcome::kRefused);
  EXPECT_EQ(Messages().back(), kNoShortenInUseText);
  EXPECT_EQ(p->pi_Length, 6);
  UnLockSample(GetProjektSample(p, 0));

  ProjektInfo* q = SmallPages({10, 20, 31, 40, 7});
  q->pi_Rate = 44101;
  EXPECT_EQ(HalveSampleCount(q), EditOutcome::kDone);
  EXPECT_EQ(q->pi_Length, 2);
  EXPECT_EQ(q->pi_Rate, 22050);
  EXPECT_EQ(GetProjektSample(q, 0)->si_Size, 2);
  EXPECT_EQ(ReadValues(GetProjektSample(q, 0), 0, 2), (V{15, 35}));
}

TEST_F(RangeCommandTest, RangeMessageAndWholeProjectDefaults) {
  EXPECT_STREQ(RangeCommandStatusText(kCmdFadeRange), "The Data in the Field will be faded in or out");
  EXPECT_STREQ(RangeCommandStatusText(kCmdStartToNextZero),
               "The Field beginning will be shifted to the next zero stage\nField beginning to next zero stage");
  EXPECT_EQ(RangeCommandStatusText(kCmdDifferentiate), nullptr);  // no text of its own
  ProjektInfo* p = SmallPages({100, 300, 200});
  EXPECT_EQ(DifferentiateRange(p), EditOutcome::kNothing);
  EXPECT_EQ(FilterRange(p, FilterSettings{}), EditOutcome::kNothing);
  EXPECT_EQ(RemoveDCOffset(p, 1, 1, DcOffsetSettings{}), EditOutcome::kNothing);
  const std::vector<std::string> messages = Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "This function needs a marked Field!"), 3);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{100, 300, 200}));
  // Nothing marked: amplitude works on the whole project.
  EXPECT_EQ(ScaleRangeAmplitude(p, 1), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{200, 600, 400}));
  Marked(p, 0, 3);
  EXPECT_EQ(DifferentiateRange(p), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{0, 400, -200}));
}

// The fade asks its dialog first: Cancel changes nothing and takes no
// step; OK fades with what the dialog left, once per command.
TEST_F(RangeCommandTest, TheFadeDialogComesFirstAndCancelChangesNothing) {
  int asked = 0;
  bool ok = false;
  const FadeDialogStep old = SetFadeDialogStep([&](ProjektInfo*) {
    ++asked;
    GetFadeParameters() = {0, 0, 0};
    return ok;
  });
  ProjektInfo* p = Marked(SmallPages({10, 20, 30, 40}, 8, false), 1, 3);
  const int steps = p->pi_WaveUndoCount;
  EXPECT_EQ(FadeRange(p), EditOutcome::kNothing);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{10, 20, 30, 40}));
  EXPECT_EQ(p->pi_WaveUndoCount, steps);
  ok = true;
  EXPECT_EQ(FadeRange(p), EditOutcome::kDone);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{10, 0, 0, 40}));
  (void)SetFadeDialogStep(old);
}

TEST_F(RangeCommandTest, ChannelRestrictionAndTwoMonoTracks) {
  ProjektInfo* p = Marked(SmallPages({10, 20, 30, 40, 50, 60}, 8, true), 0, 3);
  p->pi_Flags2 |= kPi2OnlyLeft;
  GetFadeParameters() = {0, 0, 0};
  EXPECT_EQ(FadeRange(p), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), (V{0, 20, 0, 40, 0, 60}));

  ProjektInfo* q = Marked(SmallPages({5, -7}, 16, false, 2), 0, 2);
  EXPECT_EQ(InvertPhaseRange(q, 2), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(q, 0)), (V{5, -7}));
  EXPECT_EQ(ReadValues(GetProjektSample(q, 1)), (V{-5, 7}));
}

TEST_F(RangeCommandTest, DcOffsetMeasuredShownAndRemoved) {
  EXPECT_EQ(FormatDcOffset(100.0), "-50.3 dB");
  EXPECT_EQ(FormatDcOffset(-0.5), "---");
  DcOffsetSettings settings;
  EXPECT_FALSE(SetDcThreshold(&settings, 0.0));
  EXPECT_TRUE(SetDcThreshold(&settings, -20.0));
  EXPECT_EQ(settings.thresholdDb, -20.0f);

  struct Case {
    const char* name;
    bool stereo;
    int bits;
    V in;
    DcOffsetSettings settings;
    V out;
  } cases[] = {
      {"mono 100", false, 16, V(50, 100), {}, V(50, 0)},
      {"8-bit", false, 8, V(20, 10), {}, V(20, 0)},
      {"joint", true, 16, {110, -30, 90, -10, 100, -20, 100, -20}, {-90.0f, false}, {130, -10, 110, 10, 120, 0, 120, 0}},
      {"separate", true, 16, {110, -30, 90, -10, 100, -20, 100, -20}, {-90.0f, true}, {10, -10, -10, 10, 0, 0, 0, 0}},
      {"below threshold", false, 16, V(9, 1000), {-20.0f, true}, V(9, 1000)},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = SmallPages(c.in, c.bits, c.stereo);
    EXPECT_EQ(RemoveDCOffset(p, 0, p->pi_Length, c.settings), EditOutcome::kDone) << c.name;
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), c.out) << c.name;
  }

  // The dialog's worker: measures every channel, and stops when asked.
  ProjektInfo* p = SmallPages({110, -30, 90, -10, 100, -20, 100, -20}, 16, true);
  DcMeasurement m;
  m.Start(p, 0, 4);
  m.Stop();
  m.Start(p, 0, 4);
  while (!m.Finished()) std::this_thread::yield();
  m.Stop();
  EXPECT_EQ(m.Left(), 100.0);
  EXPECT_EQ(m.Right(), -20.0);
  EXPECT_EQ(m.Measured(), m.Expected());
  // The target of an arrangement is the source of its selected object, else
  // the arrangement itself (whose measurement ends at once).
  ProjektInfo* arr = Arrangement("dc", 1, 44100, 100);
  EXPECT_EQ(DcMeasurementTarget(p), p);
  EXPECT_EQ(DcMeasurementTarget(arr), arr);
  m.Start(arr, 0, 4);
  EXPECT_TRUE(m.Finished()) << "an arrangement is not measured";
  m.Stop();
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = p;
  o->ple_SI = GetProjektSample(p, 0);
  LockSample(o->ple_SI);
  o->ple_EndZeit = o->ple_EffEndZeit = o->ple_SourceEnd = 4;
  InsertObjectSorted(o, ListFirstAs<SampleInfo>(&arr->pi_Samples));
  EXPECT_EQ(DcMeasurementTarget(arr), arr);
  o->ple_Flags |= kObjectSelected;
  EXPECT_EQ(DcMeasurementTarget(arr), p);
  // A wave view measures the source under the range's start, in that
  // object's part of the range turned into source frames: after a cut
  // moved the second half of the file to 40, a range 50..80 is the
  // source's 60..90 (the object ends there).
  ProjektInfo* source = Wave("viewed", 100);
  ProjektInfo* view = Arrangement("view", 1, 44100, 100);
  view->pi_Flags |= kPiWaveView;
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(projecttest::PlaceObject(track, source, 0, 30), nullptr);
  ASSERT_NE(projecttest::PlaceObject(track, source, 40, 80, 50), nullptr);
  struct Span {
    int64_t first, end, wantFirst, wantEnd;
  } spans[] = {{50, 95, 60, 90}, {10, 20, 10, 20}, {30, 35, 0, 0}};
  for (const Span& c : spans) {
    int64_t first = c.first, end = c.end;
    EXPECT_EQ(DcMeasurementSpan(view, &first, &end), source) << c.first;
    EXPECT_EQ(first, c.wantFirst) << c.first;
    EXPECT_EQ(end, c.wantEnd) << c.first;
  }
  int64_t first = 1, end = 3;
  EXPECT_EQ(DcMeasurementSpan(p, &first, &end), p);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(end, 3);
  // Closing the dialog with the worker still running waits for it.
  std::vector<double> big(200000, 100);
  ProjektInfo* q = Wave("big", 200000);
  WriteValues(GetProjektSample(q, 0), big);
  {
    DcMeasurement early;
    early.Start(q, 0, 200000);
  }
  EXPECT_EQ(ProcessRunFlag.load(), 1);
}

TEST_F(RangeCommandTest, FilterDesignsAndKernels) {
  BandPassRecord band;
  DesignBandPass(&band, 44100, 0, 0);
  EXPECT_EQ(band.centre, 1.0);
  EXPECT_EQ(band.width, 1.0);
  DesignBandPass(&band, 44100, 30000, -5);
  EXPECT_EQ(band.centre, 22050.0);
  EXPECT_EQ(band.width, 1.0);
  EXPECT_TRUE(std::isfinite(band.c1));
  LowPassRecord low;
  DesignLowPass(&low, 8000, 1e9);
  EXPECT_EQ(low.frequency, 4000.0);
  // Values that are no frequency at all design the lowest filter.
  DesignBandPass(&band, 44100, std::nan(""), std::nan(""));
  EXPECT_EQ(band.centre, 1.0);
  EXPECT_EQ(band.width, 1.0);
  EXPECT_TRUE(std::isfinite(band.b1) && std::isfinite(band.c1));
  DesignLowPass(&low, 8000, std::nan(""));
  EXPECT_EQ(low.frequency, 1.0);
  HighPassRecord high;
  DesignHighPass(&high, 8000, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(high.frequency, 1.0);

  // A narrow band pass at its centre rises above full scale: capped.
  V sine;
  for (int i = 0; i < 2000; ++i) sine.push_back(std::trunc(30000 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
  ProjektInfo* p = Marked(SmallPages(sine), 0, 2000);
  FilterSettings f;
  f.passSelect = kPassBand;
  f.bandPassCenter = 1000;
  f.bandPassWidth = 5;
  EXPECT_EQ(FilterRange(p, f), EditOutcome::kDone);
  const V out = ReadValues(GetProjektSample(p, 0));
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);

  // A constant through the high pass decays toward 0; float tracks and no
  // active filter change nothing.
  ProjektInfo* h = Marked(SmallPages(V(30, 1000)), 0, 30);
  f.passSelect = kPassHigh;
  EXPECT_EQ(FilterRange(h, f), EditOutcome::kDone);
  const V decayed = ReadValues(GetProjektSample(h, 0));
  EXPECT_EQ(decayed[0], 799);
  EXPECT_LT(decayed[29], 10);
  EXPECT_GE(decayed[29], 0);
  ProjektInfo* fl = Marked(SmallPages(V(10, 0.5), 32), 0, 10);
  EXPECT_EQ(FilterRange(fl, f), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(fl, 0)), V(10, 0.5));
  f.passSelect = 0;
  EXPECT_EQ(FilterRange(h, f), EditOutcome::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(h, 0)), decayed);
}

TEST_F(RangeCommandTest, ZeroCrossingCommandMovesTheRange) {
  ProjektInfo* p = SmallPages({5, 3, -2, -4, 1});
  Marked(p, 0, 4);
  EXPECT_TRUE(SnapRangeToZeroCrossing(p, kZeroStartNext, 0));
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2);
  Marked(p, 0, 4);
  EXPECT_TRUE(SnapRangeToZeroCrossing(p, kZeroEndPrevious, 0));
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 2);
  // An empty range: the start moves forward, then the end back; in order.
  Marked(p, 0, 0);
  EXPECT_TRUE(SnapRangeInsideZeroCrossings(p));
  EXPECT_LE(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2);
}

TEST_F(RangeCommandTest, AScrollingZeroCrossingCommandCentresAHiddenBorder) {
  V values(200, 1.0);
  std::fill(values.begin() + 150, values.end(), -1.0);
  struct Case {
    int scroll;
    int64_t first, last;          // visible before
    int64_t wantFirst, wantLast;  // after the start moved to 150
  };
  for (const Case& c : {Case{0, 0, 40, 0, 40}, Case{1, 0, 40, 130, 170}, Case{1, 140, 180, 140, 180},
                        Case{1, 0, 100, 100, 200}}) {
    ProjektInfo* p = Marked(SmallPages(values), 0, 190);
    ViewMapping& v = GetProjektSample(p, 0)->si_Views[0];
    v.vm_First = c.first;
    v.vm_Last = c.last;
    ASSERT_TRUE(SnapRangeToZeroCrossing(p, kZeroStartNext, c.scroll));
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 150);
    EXPECT_EQ(v.vm_First, c.wantFirst) << c.scroll << " " << c.first;
    EXPECT_EQ(v.vm_Last, c.wantLast);
  }
}

TEST_F(RangeCommandTest, ZeroCrossingInAnArrangementMapsTheBorderIntoTheSource) {
  ProjektInfo* source = SmallPages({9, 9, 5, 3, -2, -4, 1, 6, 7});
  ProjektInfo* a = Arrangement("arr", 1, 44100, 1000);
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = source;
  o->ple_SI = GetProjektSample(source, 0);
  LockSample(o->ple_SI);
  o->ple_StartZeit = 100;  // source value 2 (the 5) plays at 100
  o->ple_EndZeit = 107;
  o->ple_EffEndZeit = 107;
  o->ple_SourceOffset = 2;
  o->ple_SourceEnd = 9;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  InsertObjectSorted(o, track);
  EXPECT_EQ(FindRangeObject(a, kZeroStartNext), nullptr);  // nothing under 0
  Marked(a, 100, 105);
  EXPECT_EQ(FindRangeObject(a, kZeroStartNext), o);
  EXPECT_EQ(FindRangeObject(source, kZeroStartNext), nullptr);
  ASSERT_TRUE(SnapRangeToZeroCrossing(a, kZeroStartNext, 0));
  EXPECT_EQ(a->pi_RangeInfo.ri_Left, 102);  // the -2
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 105);
  EXPECT_EQ(a->pi_RangeInfo.ri_StartChannel, 0);
  // The end backwards from the 6 (source 7): the 1 that ends the negative run.
  ASSERT_TRUE(SnapRangeToZeroCrossing(a, kZeroEndPrevious, 0));
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 104);
  // Outside every object: nothing moves.
  Marked(a, 500, 600);
  EXPECT_FALSE(SnapRangeToZeroCrossing(a, kZeroStartNext, 0));
  EXPECT_EQ(a->pi_RangeInfo.ri_Left, 500);
}

// ---- disk projects and write failures ---------------------------------------------------

class RangeDiskTest : public RangeCommandTest {
 protected:
  void SetUp() override {
    RangeCommandTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("rx_range_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    folder_ += "/";
  }
  void TearDown() override {
    platform::ClearWriteFault();
    RangeCommandTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  ProjektInfo* DiskWave(const std::string& name, const V& values) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = static_cast<int64_t>(values.size()) / 2;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile | kSiStereo;
    r.channels = 2;
    r.name = name;
    r.folder = folder_;
    ProjektInfo* p = CreateProjekt(&r);
    if (p != nullptr) {
      WriteValues(GetProjektSample(p, 0), values);
      EXPECT_EQ(WriteAllPagesForProjekt(p), 1);
    }
    return p;
  }
  // What a view plays: the source values of its first track's objects, one
  // after the other (interleaved stereo).
  static V Played(ProjektInfo* view) {
    V out;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetProjektSample(view, 0)->si_Objects); o;
         o = ListNextAs(o)) {
      const V part = ReadValues(o->ple_SI, 2 * o->ple_SourceOffset, 2 * (o->ple_EndZeit - o->ple_StartZeit));
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  // The values as the file holds them.
  V FileValues(ProjektInfo* p) {
    SampleInfo* s = GetProjektSample(p, 0);
    EXPECT_EQ(WriteAllPagesForProjekt(p), 1);
    for (SampleInfo* level = s; level != nullptr; level = level->si_Peak) FreeAllPagesForSI(level);
    return ReadValues(s);
  }
  std::string folder_;
};

TEST_F(RangeDiskTest, EveryCommandReachesTheFile) {
  const V values = Tone(2 * 300000, 12000);
  int file = 0;
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = DiskWave("done_" + std::to_string(file++) + ".wav", values);
    ASSERT_NE(p, nullptr);
    Marked(p, 1000, 290000);
    const size_t messages = Messages().size();
    EXPECT_EQ(c.run(p), EditOutcome::kDone);
    EXPECT_EQ(Messages().size(), messages);
    SampleInfo* s = GetProjektSample(p, 0);
    const V edited = ReadValues(s, 0, 2 * p->pi_Length);
    EXPECT_NE(edited, values);
    const V onDisk = FileValues(p);
    ASSERT_GE(onDisk.size(), edited.size());
    EXPECT_TRUE(std::equal(edited.begin(), edited.end(), onDisk.begin()));
  }
}

// A view's range is processed in a render of its own: the view plays the
// result, the viewed file keeps every sample, and Undo brings back what the
// view played before.
TEST_F(RangeDiskTest, AWaveViewHasItsRangeProcessedInARenderOfItsOwn) {
  ProjektInfo* wave = DiskWave("view.wav", V(2 * 4000, 1000));
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  Marked(view, 1000, 2000);
  view->pi_Flags2 |= kPi2OnlyRight;
  const int undo = view->pi_UndoCount;
  std::vector<int64_t> undoCalls;
  SetWaveRangeUndoHandler([&](const WaveRangeUndoRequest& r) -> ProjektInfo* {
    undoCalls.push_back(r.start);
    return nullptr;
  });
  GetFadeParameters() = {0, 0, 0};
  EXPECT_EQ(FadeRange(view), EditOutcome::kDone);
  EXPECT_TRUE(undoCalls.empty());
  EXPECT_GT(view->pi_UndoCount, undo);
  const V out = Played(view);
  ASSERT_EQ(out.size(), 8000u);
  for (int64_t i : {0, 1, 1999, 2000, 2001, 3999, 4000, 7999}) {
    const bool faded = i >= 2000 && i < 4000 && i % 2 == 1;
    EXPECT_EQ(out[static_cast<size_t>(i)], faded ? 0 : 1000) << i;
  }
  const auto frame1000 = [&] {
    const V played = Played(view);
    return played.size() < 2002 ? V() : V(played.begin() + 2000, played.begin() + 2002);
  };
  EXPECT_EQ(InvertPhaseRange(view, 3), EditOutcome::kDone);
  EXPECT_EQ(frame1000(), (V{-1000, 0}));
  EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), V(2 * 4000, 1000)) << "the viewed file as it was";
  (void)UndoProjektStep(view, 1);
  EXPECT_EQ(frame1000(), (V{1000, 0}));
  (void)UndoProjektStep(view, 1);
  EXPECT_EQ(Played(view), V(2 * 4000, 1000));
}

// The filter command on a view: the marked range is low-passed in a render
// of its own (a steady value settles at the one-pole filter's DC gain),
// the frames around it and the viewed file keep their values, and Undo
// brings back what the view played.
TEST_F(RangeDiskTest, AWaveViewHasItsRangeFilteredInARenderOfItsOwn) {
  ProjektInfo* wave = DiskWave("filtered.wav", V(2 * 4000, 1000));
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  Marked(view, 1000, 2000);
  FilterSettings settings;
  settings.lowPassCenter = 2000;
  settings.passSelect = kPassLow;
  const int undo = view->pi_UndoCount;
  EXPECT_EQ(FilterRange(view, settings), EditOutcome::kDone);
  EXPECT_GT(view->pi_UndoCount, undo);
  const V out = Played(view);
  ASSERT_EQ(out.size(), 8000u);
  const double omega = 2.0 * 3.14159265358979 * 2000 / 44100, a = std::exp(2.0 * 3.14159265358979 * 2000 / (44100.0 * 44100.0));
  const double settled = 1000.0 * 0.8 * omega / (1.0 - 0.8 * a);
  for (int64_t i : {0, 1, 1998, 1999, 4000, 4001, 7999}) EXPECT_EQ(out[static_cast<size_t>(i)], 1000) << i;
  for (int64_t i : {3800, 3801, 3998, 3999}) EXPECT_NEAR(out[static_cast<size_t>(i)], settled, 1.5) << i;
  EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), V(2 * 4000, 1000)) << "the viewed file as it was";
  (void)UndoProjektStep(view, 1);
  EXPECT_EQ(Played(view), V(2 * 4000, 1000));
}

TEST_F(RangeDiskTest, AWaveViewHasItsRangeSilencedInARenderWithTheStepErase) {
  InstallArrangementRangeEdits();
  struct Case {
    int channelMode;
    int64_t left, right;  // empty: the whole project
  };
  for (const Case c : {Case{1, 1000, 2000}, Case{0, 1000, 2000}, Case{2, 0, 0}}) {
    SCOPED_TRACE(c.channelMode);
    ProjektInfo* wave = DiskWave("silence" + std::to_string(c.channelMode) + ".wav", V(2 * 4000, 1000));
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    Marked(view, c.left, c.right);
    const int undo = view->pi_UndoCount;
    std::vector<int64_t> undoCalls;
    SetWaveRangeUndoHandler([&](const WaveRangeUndoRequest& r) -> ProjektInfo* {
      undoCalls.push_back(r.start);
      return nullptr;
    });
    ASSERT_EQ(SilenceRange(view, c.channelMode), 1);
    EXPECT_TRUE(undoCalls.empty());
    EXPECT_EQ(view->pi_UndoCount, undo + 1);
    EXPECT_EQ(std::string(GetUndoSnapshotAt(view, 0)->pi_UndoName).rfind("Erase\t", 0), 0u);
    const V out = Played(view);
    ASSERT_EQ(out.size(), 8000u);
    EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), V(2 * 4000, 1000)) << "the viewed file as it was";
    const int64_t from = c.right > c.left ? c.left : 0, to = c.right > c.left ? c.right : 4000;
    for (int64_t i : {0, 1, 1999, 2000, 2001, 3999, 4000, 7999}) {
      const int64_t frame = i / 2;
      const bool inside = frame >= from && frame < to;
      const bool zeroed = inside && (c.channelMode == 0 || (c.channelMode == 1) == (i % 2 == 1));
      EXPECT_EQ(out[static_cast<size_t>(i)], zeroed ? 0 : 1000) << i;
    }
  }
  // An arrangement that is no single-file project has no material of its
  // own to silence.
  ProjektInfo* plain = Arrangement("plain.VIP", 1, 44100, 1000);
  ASSERT_NE(plain, nullptr);
  Marked(plain, 0, 100);
  EXPECT_EQ(SilenceRange(plain, 0), 0);
}

TEST_F(RangeDiskTest, AWaveViewChangesTheGainsOfItsObjectsForAmplitude) {
  const V values(2 * 4000, 1000);
  ProjektInfo* wave = DiskWave("gains.wav", values);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  SampleInfo* track = GetProjektSample(view, 0);
  const auto* first = ListFirstAs<PlayListEntry>(&track->si_Objects);
  ASSERT_NE(first, nullptr);
  const uint32_t gain = first->ple_Gain;
  const auto objects = [&] {
    std::vector<std::pair<int64_t, uint32_t>> v;
    for (auto* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o))
      v.emplace_back(o->ple_StartZeit, o->ple_Gain);
    return v;
  };
  const int undo = view->pi_UndoCount;
  struct Case {
    int shift;
    int64_t left, right;
    std::vector<std::pair<int64_t, uint32_t>> want;
  };
  // Doubled inside [1000, 2000), then halved over everything (no range),
  // rounded to the nearest gain step.
  for (const Case& c : {Case{1, 1000, 2000, {{0, gain}, {1000, 2 * gain}, {2000, gain}}},
                        Case{-1, 0, 0, {{0, (gain + 1) / 2}, {1000, gain}, {2000, (gain + 1) / 2}}}}) {
    Marked(view, c.left, c.right);
    EXPECT_EQ(ScaleRangeAmplitude(view, c.shift), EditOutcome::kDone);
    EXPECT_EQ(objects(), c.want);
  }
  EXPECT_EQ(view->pi_UndoCount, undo + 2);
  EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), values);
}

TEST_F(RangeDiskTest, FilesThatCannotBeOpenedForWritingRefuseTheEdit) {
  const V values = Tone(2 * 1000, 5000);
  ProjektInfo* p = DiskWave("readonly.wav", values);
  ASSERT_NE(p, nullptr);
  // Held read-only, and the file gone from under the project.
  p->pi_Flags |= kPiFilesReadOnly;
  p->pi_Flags2 |= kPi2OpenedReadOnly;
  SampleInfo* s = GetProjektSample(p, 0);
  GetProjektSample(p, 0)->si_Flags2 |= 0x20000;
  std::filesystem::rename(s->si_Extension->sfi_Name, std::string(s->si_Extension->sfi_Name) + ".moved");
  EXPECT_EQ(ScaleRangeAmplitude(p, 1), EditOutcome::kRefused);
  EXPECT_EQ(Messages().back(), kEditReadOnlyText);
  EXPECT_EQ(ReadValues(s), values);
  EXPECT_NE(p->pi_Flags & kPiFilesReadOnly, 0u);
  std::filesystem::rename(std::string(s->si_Extension->sfi_Name) + ".moved", s->si_Extension->sfi_Name);
}

TEST_F(RangeDiskTest, AWriteFailureHalfWayPutsTheProjectBackAndIsReported) {
  const V values = Tone(2 * 300000, 12000);
  int file = 0;
  int putBackFromStep = 0;
  for (bool history : {false, true}) {
  if (history) WithHistory();
  for (const Command& c : Commands()) {
    for (int passing : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " passing " + std::to_string(passing) + (history ? " with history" : ""));
      ProjektInfo* p = DiskWave("fault_" + std::to_string(file++) + ".wav", values);
      ASSERT_NE(p, nullptr);
      Marked(p, 1000, 290000);
      EditOutcome o;
      {
        platform::ScopedWriteFault fault(passing);
        o = c.run(p);
        EXPECT_GT(platform::WriteFaultsHit(), 0);
      }
      // With a history the disk may already be full for the step's copy:
      // the edit is then refused before it starts.
      const bool refused = history && o == EditOutcome::kRefused;
      if (history && o == EditOutcome::kFailed) ++putBackFromStep;
      EXPECT_TRUE(o == EditOutcome::kFailed || refused);
      const std::string last = Messages().back();
      EXPECT_TRUE(last == kWriteFailedText || last == kRestoreFailedText ||
                  (refused && last == kNoRangeCopyText))
          << last;
      EXPECT_EQ(p->pi_Length, 300000);
      EXPECT_EQ(p->pi_Rate, 44100);
      EXPECT_EQ(GetProjektSample(p, 0)->si_Size, 600000);
      EXPECT_TRUE(FileValues(p) == values);
      if (history) {
        EXPECT_EQ(p->pi_WaveUndoCount, 0);
      }
    }
  }
  }
  EXPECT_GT(putBackFromStep, 10);  // most runs with a history did start
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST(RangeSettingsTest, DialogValuesComeFromAndGoBackToTheIni) {
  const std::string ini = std::filesystem::temp_directory_path() / ("rx_range_" + std::to_string(::getpid()) + ".ini");
  std::filesystem::remove(ini);
  LoadRangeEditSettings(ini);
  EXPECT_EQ(GetFadeLevels().startPercent, 100);
  EXPECT_EQ(GetFilterSettings().bandPassCenter, 2000);
  EXPECT_EQ(GetFilterSettings().passSelect, 0u);
  EXPECT_EQ(GetDcOffsetSettings().thresholdDb, -90.0f);
  EXPECT_TRUE(GetDcOffsetSettings().stereoSeparate);

  ASSERT_TRUE(platform::WriteProfileInt(ini, "Factors", "FadeStartFaktor", 30));
  ASSERT_TRUE(platform::WriteProfileInt(ini, "Factors", "PassSelect", 6));
  ASSERT_TRUE(platform::WriteProfileString(ini, "Effects", "RemoveDCThreshold", "-60.5"));
  ASSERT_TRUE(platform::WriteProfileInt(ini, "Effects", "RemoveDCStereoSeparate", 0));
  LoadRangeEditSettings(ini);
  EXPECT_EQ(GetFadeLevels().startPercent, 30);
  EXPECT_EQ(GetFilterSettings().passSelect, 6u);
  EXPECT_EQ(GetDcOffsetSettings().thresholdDb, -60.5f);
  EXPECT_FALSE(GetDcOffsetSettings().stereoSeparate);

  // A threshold of 0 dB or above is not taken.
  ASSERT_TRUE(platform::WriteProfileString(ini, "Effects", "RemoveDCThreshold", "3"));
  LoadRangeEditSettings(ini);
  EXPECT_EQ(GetDcOffsetSettings().thresholdDb, -90.0f);

  GetFadeLevels().endPercent = 0;
  GetFilterSettings().lowPassCenter = 3000;
  ASSERT_TRUE(SaveRangeEditSettings(ini));
  EXPECT_EQ(platform::GetProfileString(ini, "Factors", "FadeEndFaktor", ""), "0");
  EXPECT_EQ(platform::GetProfileString(ini, "Factors", "LowPassCenter", ""), "3000");
  EXPECT_EQ(platform::GetProfileString(ini, "Effects", "RemoveDCThreshold", ""), "-90.0");
  std::filesystem::remove(ini);
  GetFadeLevels() = FadeLevels{};
  GetFilterSettings() = FilterSettings{};
  GetDcOffsetSettings() = DcOffsetSettings{};

  // A fade-out keeps the curve the fade-in has, mirrored.
  const FadeParameters out = FadeParametersFromLevels(100, 0, 100);
  EXPECT_EQ(out.startGain, 134217700);
  EXPECT_EQ(out.endGain, 0);
  EXPECT_EQ(out.curve, -100);
  EXPECT_EQ(FadeParametersFromLevels(0, 100, 100).curve, 100);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every command over every width, track layout, channel restriction and
// range shape: what it does undoes and redoes value for value, and a
// channel the project keeps out of the edit stays as it was.
TEST_F(RangeCommandTest, EveryShapeOfProjectUndoesRedoesAndKeepsItsRestrictedChannel) {
  WithHistory();
  struct Layout {
    const char* name;
    bool stereo;
    int tracks;
  };
  const Layout layouts[] = {{"mono", false, 1}, {"stereo", true, 1}, {"two mono", false, 2}};
  struct Span {
    const char* name;
    int64_t left, right;
  };
  // 19 frames: the whole, one frame at either end, an odd span, none (the
  // whole project then).
  const Span spans[] = {{"whole", 0, 19}, {"first", 0, 1}, {"last", 18, 19}, {"odd", 3, 16}, {"none", 7, 7}};
  for (int bits : {8, 16, 32}) {
    for (const Layout& l : layouts) {
      for (uint32_t only : {0u, kPi2OnlyLeft, kPi2OnlyRight}) {
        for (const Span& sp : spans) {
          for (const Command& c : Commands()) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bits) + " bit " + l.name + " only " +
                         std::to_string(only) + " " + sp.name);
            const double level = bits == 8 ? 90 : bits == 16 ? 9000 : 0.25;
            V values = Tone(l.stereo ? 38 : 19, level);
            if (bits == 8) for (double& v : values) v = std::clamp(v - 300, -128.0, 127.0);
            if (bits == 32) for (double& v : values) v = (v - 300) / 32768.0;
            ProjektInfo* p = Marked(SmallPages(values, bits, l.stereo, l.tracks), sp.left, sp.right);
            ASSERT_NE(p, nullptr);
            p->pi_Flags2 |= only;
            const std::vector<V> before = State(p);
            const EditOutcome o = c.run(p);
            const std::vector<V> after = State(p);
            if (only != 0 && l.stereo && std::string(c.name) == "fade") {
              // The kept channel of the stereo track is the other one's.
              const size_t kept = only == kPi2OnlyLeft ? 1 : 0;
              for (size_t i = kept; i < after[0].size(); i += 2) EXPECT_EQ(after[0][i], before[0][i]) << i;
            }
            if (o != EditOutcome::kDone) {
              EXPECT_EQ(after, before);
              continue;
            }
            const int64_t length = p->pi_Length;
            if (after == before) continue;  // nothing to undo (a float filter, one frame's difference)
            EXPECT_EQ(UndoRangeStep(p), 1);
            EXPECT_EQ(p->pi_Length, 19);
            EXPECT_EQ(State(p), before);
            EXPECT_EQ(RedoRangeStep(p), 1);
            EXPECT_EQ(p->pi_Length, length);
            EXPECT_EQ(State(p), after);
            CloseProjekt(p, 0);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Spans reaching outside the project: only what lies inside is edited; a
// span with nothing inside takes no undo step and counts no change.
TEST_F(RangeCommandTest, SpansOutsideTheProjectEditOnlyWhatLiesInside) {
  WithHistory();
  struct Case {
    int64_t first, end;
    EditOutcome outcome;
    int64_t from, to;  // the values the removal takes to 0
  } cases[] = {{500, 600, EditOutcome::kNothing, 0, 0}, {-10, -5, EditOutcome::kNothing, 0, 0},
               {25, 20, EditOutcome::kNothing, 0, 0},    {-10, 5, EditOutcome::kDone, 0, 5},
               {15, 900, EditOutcome::kDone, 15, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.end));
    ProjektInfo* p = SmallPages(V(20, 100));
    const int changes = p->pi_ChangeCount;
    EXPECT_EQ(RemoveDCOffset(p, c.first, c.end, DcOffsetSettings{}), c.outcome);
    const bool done = c.outcome == EditOutcome::kDone;
    EXPECT_EQ(p->pi_WaveUndoCount, done ? 1 : 0);
    EXPECT_EQ(p->pi_ChangeCount, changes + (done ? 1 : 0));
    V want(20, 100);
    for (int64_t i = c.from; i < c.to; ++i) want[static_cast<size_t>(i)] = 0;
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), want);
  }
  // A reversal reaching past the end turns what lies inside; one starting
  // outside turns nothing.
  ProjektInfo* r = SmallPages({1, 2, 3, 4, 5});
  EXPECT_EQ(ReverseRange(r, 3, 100), KernelResult::kDone);
  EXPECT_EQ(ReverseRange(r, -3, 4), KernelResult::kDone);
  EXPECT_EQ(ReverseRange(r, 10, 4), KernelResult::kDone);
  EXPECT_EQ(ReadValues(GetProjektSample(r, 0)), (V{1, 2, 3, 5, 4}));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Each command edits exactly the frames of the marked range [left, right):
// the frames at both ends change, the frames one step outside them keep
// their values, on a stereo track whose sides differ and whose seven-value
// blocks put range ends in the middle of a frame's block. The range may be
// marked from either end.
TEST_F(RangeCommandTest, CommandsEditTheRangeEndsAndNotOneFrameBeyond) {
  constexpr int kFrames = 20;
  constexpr double kLeft = 1000, kRight = -600;
  struct Edit {
    const char* name;
    std::function<EditOutcome(ProjektInfo*)> run;
    double left, right;  // what each side of a frame inside the range becomes
  } edits[] = {
      {"fade 50 %", [](ProjektInfo* p) {
         GetFadeParameters() = {50 * kFadeGainPerPercent, 50 * kFadeGainPerPercent, 0};
         return FadeRange(p);
       }, 500, -300},
      {"x2", [](ProjektInfo* p) { return ScaleRangeAmplitude(p, 1); }, 2000, -1200},
      {"/2", [](ProjektInfo* p) { return ScaleRangeAmplitude(p, -1); }, 500, -300},
      {"invert", [](ProjektInfo* p) { return InvertPhaseRange(p, 3); }, -1000, 600},
      {"invert left", [](ProjektInfo* p) { return InvertPhaseRange(p, 1); }, -1000, -600},
      {"invert right", [](ProjektInfo* p) { return InvertPhaseRange(p, 2); }, 1000, 600},
      {"difference", [](ProjektInfo* p) { return DifferentiateRange(p); }, 0, 0},
  };
  const std::pair<int64_t, int64_t> ranges[] = {{3, 10}, {0, 1}, {19, 20}, {0, 20}, {10, 3}, {7, 8}, {6, 15}};
  for (const Edit& e : edits) {
    for (const auto& [markLeft, markRight] : ranges) {
      SCOPED_TRACE(std::string(e.name) + " " + std::to_string(markLeft) + ".." + std::to_string(markRight));
      V stereo;
      for (int f = 0; f < kFrames; ++f) stereo.insert(stereo.end(), {kLeft, kRight});
      ProjektInfo* p = Marked(SmallPages(stereo, 16, true), markLeft, markRight);
      ASSERT_EQ(e.run(p), EditOutcome::kDone);
      const int64_t first = std::min(markLeft, markRight), end = std::max(markLeft, markRight);
      V want;
      for (int64_t f = 0; f < kFrames; ++f) {
        const bool inside = f >= first && f < end;
        want.push_back(inside ? e.left : kLeft);
        want.push_back(inside ? e.right : kRight);
      }
      EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), want);
    }
  }
}

}  // namespace
}  // namespace rx
