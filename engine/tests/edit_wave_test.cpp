// The copy engine, the length limits, positions after an edit and the
// range edits of wave projects: what each command leaves, undo and redo
// byte for byte, and a disk that fails at any page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/object_positions.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_copyrange.h"
#include "engine/services/view_edits.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "engine/tests/esc_bridge.h"
#include "platform/base/failure_watch.h"
#include "platform/base/writefault.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

// While a disk fails at some page or other, the layers below report what
// they could not write; which reports come depends on the page.
class ReportsTolerated {
 public:
  // Installs a watcher that ignores what it is told. The destructor puts the tests' own watcher
  // back, so this object should live no longer than the failing command, or real reports after it
  // would be lost.
  ReportsTolerated() { platform::SetFailureWatcher([](const char*, const char*, long) {}); }
  ~ReportsTolerated() { testing::WatchInternalFailures(); }
};

// The fixture for the wave tests. Its helpers write markers and the range straight into the
// project, so a test can set up a state without running the commands it is about to check.
class WaveEditTest : public edittest::EditTest {
 protected:
  // The threshold and the probe outlive a test. They are reset here rather than at the end of a
  // test body because a failed ASSERT leaves the body early, and a probe set by a test may hold
  // references to that test's locals.
  void TearDown() override {
    SetBlockCopyThreshold(kBlockCopyThreshold);
    SetFreeBytesProbe(nullptr);
    EditTest::TearDown();
  }
  // Appends at the tail without sorting, so callers add entries in rising position. Ranges go to
  // their own list and markers to marker list 0; a plain marker is given the same value for both
  // ends.
  static MarkerListEntry* AddEntry(ProjektInfo* p, bool range, int64_t a, int64_t b) {
    auto* m = reinterpret_cast<MarkerListEntry*>(
        CreatePlayListEntry(__FILE__, __LINE__, range ? kEntryRange : kEntryMarker));
    m->ml_Position = a;
    m->ml_End = b;
    if (range) {
      ListAddTail(&p->pi_Ranges, &m->node, &p->pi_RangeCount, 0);
    } else {
      ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], 0);
    }
    return m;
  }
  // Equal borders make an empty range. The pastes and insertions below use that as a mere
  // position, while delete, extract and cut refuse it.
  static void SetRange(ProjektInfo* p, int64_t l, int64_t r) {
    p->pi_RangeInfo.ri_Left = l;
    p->pi_RangeInfo.ri_Right = r;
  }
};

// ---- copy engine ----------------------------------------------------------------

TEST_F(WaveEditTest, BackwardCopyOverItsOwnSourceRepeatsNothing) {
  // Memory and disk projects run the same check, because the samples are reached differently in
  // the two.
  for (bool disk : {false, true}) {
    SCOPED_TRACE(disk ? "disk" : "ram");
    ProjektInfo* p = Ramp(disk ? "back.wav" : "back", 400000, disk);
    SampleInfo* s = GetProjektSample(p, 0);
    const auto before = Values(p);
    // Source [0, 399000) and target [1000, 400000) overlap. Copied from the front, sample 2500
    // would receive before[500], because 1500 would already have been overwritten; going from the
    // end, it receives before[1500].
    ASSERT_EQ(CopySamplesBackward(s, s, 0, 1000, 399000, 0, 0), 1);
    const auto after = Values(p);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(after[i], before[i]);
    for (size_t i = 1000; i < after.size(); ++i) ASSERT_EQ(after[i], before[i - 1000]) << i;
  }
}

// Runs each copy twice, once page by page and once by blocks, and demands identical samples. The
// page walk serves as the reference.
TEST_F(WaveEditTest, LongCopiesByBlocksEqualThePageWalk) {
  struct Case {
    const char* name;
    int64_t from, to, count;
  };
  // Positions and counts are single values, not frames: 800000 stereo frames hold 1600000 values,
  // and the first case ends exactly there (700000 + 900000). The first two overlap their own
  // source, downwards and upwards; the third, [2, 640004) to [700002, 1340004), does not.
  const Case cases[] = {{"forward inside", 700000, 1000, 900000},
                        {"backward inside", 1000, 641002, 900002},
                        {"odd stereo start", 2, 700002, 640002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> results[2];
    for (int way = 0; way < 2; ++way) {
      // With the threshold at INT64_MAX no count here is long enough for blocks, which forces the
      // page walk. The second pass restores the normal threshold.
      SetBlockCopyThreshold(way == 0 ? INT64_MAX : kBlockCopyThreshold);
      ProjektInfo* p = Ramp(way == 0 ? "walk.wav" : "blocks.wav", 800000, true, true);
      SampleInfo* s = GetProjektSample(p, 0);
      const int64_t blocksBefore = BlockCopyCount();
      ASSERT_EQ(CopySamples(s, s, c.from, c.to, c.count, 0, 0), 1);
      // Proves that the two passes really took different paths. Without it, equal results could
      // just mean that both walked the pages.
      EXPECT_EQ(BlockCopyCount() > blocksBefore, way == 1);
      results[way] = Values(p);
      CloseProjekt(p, 1);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(WaveEditTest, ZeroingOneChannelLeavesTheOther) {
  ProjektInfo* p = Ramp("zero", 100, false, true);
  const auto before = Values(p);
  ASSERT_EQ(ZeroSamples(GetProjektSample(p, 0), 20, 40, 0, 1, 1), 1);
  const auto after = Values(p);
  for (size_t i = 0; i < after.size(); ++i) {
    // The span counts interleaved values, so 20 and 40 mean values 20 to 59, and channel 1 sits on
    // the odd ones: 21 becomes zero, 22 keeps its value.
    const bool zeroed = i >= 20 && i < 60 && i % 2 == 1;
    EXPECT_EQ(after[i], zeroed ? 0 : before[i]) << i;
  }
}

// ---- length limits ----------------------------------------------------------------

TEST_F(WaveEditTest, LengthLimitsOfEachKindOfProject) {
  ProjektInfo* vip = Arrangement("long", 2);
  // An arrangement clamps a length that is too great and still reports success, whereas the wave
  // project below refuses one and stays as it was.
  EXPECT_EQ(SetProjektLength(vip, kMaxVirtualLength + 5), 1);
  EXPECT_EQ(vip->pi_Length, 0x635C18A00LL);
  ProjektInfo* w = Ramp("limit", 1000);
  EXPECT_EQ(SetProjektLength(w, 0x80000000LL), 0);  // refused, not clamped
  EXPECT_EQ(w->pi_Length, 1000);
  // Project and sample each keep a length, and a refusal must leave both alone, just as the
  // shortening to 400 below must change both.
  EXPECT_EQ(GetProjektSample(w, 0)->si_Size, 1000);
  EXPECT_EQ(SetProjektLength(w, -1), 0);
  EXPECT_EQ(SetProjektLength(w, 400), 1);
  EXPECT_EQ(GetProjektSample(w, 0)->si_Size, 400);
}

TEST_F(WaveEditTest, GrowingAskedOnlyWhenTheFolderLacksRoom) {
  ProjektInfo* w = Ramp("room.wav", 1000, true);
  w->pi_Flags &= ~kPiOverviewInvalid;  // no overview being built: the check applies
  const int64_t need = GrowthBytes(w, 500);
  // 500 mono 16-bit frames take 1000 bytes, plus 1000 / 128 = 7 in whole numbers, so 1007 bytes.
  EXPECT_EQ(need, 500 * 2 + 500 * 2 / 128);
  struct Case {
    const char* name;
    int64_t length, free;
    int result;
    bool asked;
  };
  // The check wants 1000 bytes beyond the growth: 2007 free bytes are enough, 2006 are not. The
  // cases share one project and depend on their order: the first leaves 1500 frames, the second is
  // refused at 2000, and the third shrinks from 1500 to 600, which needs no room even with 0 bytes
  // free.
  const Case cases[] = {{"exactly enough", 1500, need + 1000, 1, false},
                        {"one byte short", 2000, GrowthBytes(w, 500) + 999, 0, true},
                        {"shrinking", 600, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFreeBytesProbe([&](const std::string&) { return c.free; });
    const size_t asked = Messages().size();
    const int64_t before = w->pi_Length;
    EXPECT_EQ(SetProjektLength(w, c.length), c.result);
    // A question to the user shows up as a new message, so the growing count tells whether one was
    // asked.
    EXPECT_EQ(Messages().size() > asked, c.asked);
    EXPECT_EQ(w->pi_Length, c.result ? c.length : before);
  }
}

// ---- positions after an edit ------------------------------------------------------

TEST_F(WaveEditTest, DeletingTenToTwentyOfSixtySecondsMovesPanesMarkersAndRanges) {
  const int rate = 1000;
  ProjektInfo* p = Ramp("sixty", 60 * rate);
  // A rate of 1000 turns seconds into round frame numbers; the 60 seconds are 60000 frames.
  p->pi_Rate = rate;
  SampleInfo* s = GetProjektSample(p, 0);
  s->si_Views[0].vm_First = 30 * rate;
  s->si_Views[0].vm_Last = 40 * rate;
  // This marker lies inside the deleted span and must vanish with it. The one at 25 s lies behind
  // and moves to 15 s.
  AddEntry(p, false, 15 * rate, 15 * rate);
  MarkerListEntry* late = AddEntry(p, false, 25 * rate, 25 * rate);
  MarkerListEntry* range = AddEntry(p, true, 5 * rate, 15 * rate);
  SetRange(p, 10 * rate, 20 * rate);
  ASSERT_EQ(DeleteRange(p, 0, 0), 1);
  EXPECT_EQ(p->pi_Length, 50 * rate);
  EXPECT_EQ(s->si_Views[0].vm_First, 20 * rate);
  EXPECT_EQ(s->si_Views[0].vm_Last, 30 * rate);
  ASSERT_EQ(p->pi_MarkerCount[0], 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]), late);
  EXPECT_EQ(late->ml_Position, 15 * rate);
  EXPECT_EQ(range->ml_Position, 5 * rate);
  // The range began before the cut and ended inside it at 15 s, so its end is pulled to the cut at
  // 10 s and its start stays.
  EXPECT_EQ(range->ml_End, 10 * rate);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 10 * rate);
  // After the deletion the project's range is empty and stands at the cut.
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 10 * rate);
}

TEST_F(WaveEditTest, ViewRulesOfInsertionAndKeptSpan) {
  ProjektInfo* p = Ramp("views", 1000);
  SampleInfo* s = GetProjektSample(p, 0);
  struct Case {
    const char* name;
    int kind;
    int64_t from, to, newLength;
    int64_t first, last;        // section before
    int64_t wantFirst, wantLast;
    int64_t entryA, entryB, wantA, wantB;
  };
  // Inserting [100, 300) adds 200 frames: a border at 150 goes to 350, one at 50 stays, and a
  // section that showed all 1000 frames shows all 1200. Keeping [200, 500) turns 250 into 50 and
  // holds 700 at the new end, 300. Halving rounds down, 201 to 100.
  const Case cases[] = {
      {"whole project stays whole", kViewEditInserted, 100, 300, 1200, 0, 1000, 0, 1200, 0, 1000, 0, 1200},
      {"insertion moves borders behind", kViewEditInserted, 100, 300, 1200, 50, 80, 50, 80, 50, 150, 50, 350},
      {"kept span shows it all", kViewEditKept, 200, 500, 300, 10, 20, 0, 300, 250, 700, 50, 300},
      {"halved", kViewEditHalved, 0, 0, 500, 100, 201, 50, 100, 100, 201, 50, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No samples are edited here, so the new length is set by hand; the old one, 1000, is passed
    // to the adjustment as an argument.
    p->pi_Length = c.newLength;
    s->si_Views[0].vm_First = c.first;
    s->si_Views[0].vm_Last = c.last;
    MarkerListEntry* e = AddEntry(p, true, c.entryA, c.entryB);
    ASSERT_EQ(AdjustViewsForEdit(p, 1000, c.from, c.to, c.kind, 0.0, 0, 1), 1);
    EXPECT_EQ(s->si_Views[0].vm_First, c.wantFirst);
    EXPECT_EQ(s->si_Views[0].vm_Last, c.wantLast);
    EXPECT_EQ(e->ml_Position, c.wantA);
    EXPECT_EQ(e->ml_End, c.wantB);
    // Removes this case's entry, so that the next case does not adjust it a second time.
    FreePlayList(&p->pi_Ranges, &p->pi_RangeCount, 0);
  }
}

// ---- commands: undo, redo and failures --------------------------------------------

struct Command {
  const char* name;
  // Returns 1 when the edit was done and 0 when it was refused or failed; the failure test relies
  // on this to know which state to expect.
  std::function<int(ProjektInfo*)> run;
  int64_t lengthAfter;  // of a 300000-frame project with the range [100000, 160000)
  std::vector<int64_t> pointsAfter;  // of envelope points at 50000, 120000 and 200000
};

// Reads envelope 0 of the first track in list order, so a comparison also notices points that were
// put back in the wrong order.
std::vector<int64_t> PointPositions(ProjektInfo* p) {
  std::vector<int64_t> v;
  const RubberBand& band = GetProjektSample(p, 0)->si_Envelopes[0];
  for (auto* pt = ListFirstAs<RubberListEntry>(&band.points); pt; pt = ListNextAs(pt)) v.push_back(pt->position);
  return v;
}

// Puts [0, frames) of the project into the wave clip and the range back.
bool ClipOfStart(ProjektInfo* p, int64_t frames) {
  // The copy takes its span from the project's range, so the range is borrowed and then restored,
  // even if the copy failed. The paste that follows needs the range at [100000, 160000) again.
  const RangeInfo kept = p->pi_RangeInfo;
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = frames;
  const int made = CopyRangeToWaveClip(p);
  p->pi_RangeInfo = kept;
  return made != 0;
}

std::vector<Command> Commands() {
  const std::vector<int64_t> unmoved{50000, 120000, 200000};
  // Delete removes the point at 120000 with its 60000 frames and brings 200000 to 140000. The
  // inserted clip pushes both later points on by 20000 and does not replace the range. Silence is
  // inserted at position -1, which leaves the place to the range: 120000 goes to 125000. Extract
  // keeps 120000 as 20000, counted from the range start.
  return {{"delete", [](ProjektInfo* p) { return DeleteRange(p, 0, 0); }, 240000, {50000, 140000}},
          {"overwrite", [](ProjektInfo* p) { return ClipOfStart(p, 20000) ? OverwriteWithClip(p) : 0; }, 300000,
           unmoved},
          {"mix", [](ProjektInfo* p) { return ClipOfStart(p, 20000) ? MixWithClip(p) : 0; }, 300000, unmoved},
          {"crossfade",
           [](ProjektInfo* p) { return ClipOfStart(p, 20000) ? CrossfadeWithClip(p, 5, 10) : 0; }, 300000,
           unmoved},
          {"insert clip", [](ProjektInfo* p) { return ClipOfStart(p, 20000) ? InsertClip(p, 1, 1, 0) : 0; },
           320000, {50000, 140000, 220000}},
          {"insert silence", [](ProjektInfo* p) { return InsertSilence(p, -1, 5000); }, 305000,
           {50000, 125000, 205000}},
          {"silence", [](ProjektInfo* p) { return SilenceRange(p, 0); }, 300000, unmoved},
          {"extract", [](ProjektInfo* p) { return ExtractRange(p); }, 60000, {20000}}};
}

TEST_F(WaveEditTest, EveryCommandUndoesAndRedoesByteForByte) {
  for (bool disk : {false, true}) {
    for (const Command& c : Commands()) {
      SCOPED_TRACE(std::string(c.name) + (disk ? " disk" : " ram"));
      ProjektInfo* p = Ramp(disk ? "cmd.wav" : "cmd", 300000, disk, true);
      SetRange(p, 100000, 160000);
      // The track's envelope follows the edit and comes back with the undo.
      RubberBand& band = GetProjektSample(p, 0)->si_Envelopes[0];
      for (int64_t at : {50000, 120000, 200000}) {
        RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
        ASSERT_NE(pt, nullptr);
        *pt = RubberListEntry{};
        pt->position = at;
        pt->value = 1000.0f;
        // Linked last, because assigning an empty entry also clears its node; doing that after the
        // insertion would break the list.
        ListAddTail(&band.points, &pt->node, &band.count, -1);
      }
      // The pastes fill the clip inside run, so this snapshot precedes everything the command
      // does.
      const auto before = Values(p);
      ASSERT_EQ(c.run(p), 1);
      EXPECT_EQ(p->pi_Length, c.lengthAfter);
      EXPECT_EQ(PointPositions(p), c.pointsAfter);
      const auto after = Values(p);
      EXPECT_EQ(UndoRangeStep(p), 1);
      EXPECT_EQ(p->pi_Length, 300000);
      EXPECT_EQ(Values(p), before);
      EXPECT_EQ(PointPositions(p), (std::vector<int64_t>{50000, 120000, 200000}));
      EXPECT_EQ(RedoRangeStep(p), 1);
      EXPECT_EQ(p->pi_Length, c.lengthAfter);
      // Redo is compared with what the command itself left, not merely with the expected length,
      // so samples that differ anywhere are noticed.
      EXPECT_EQ(Values(p), after);
      EXPECT_EQ(PointPositions(p), c.pointsAfter);
      CloseProjekt(p, 1);
    }
  }
}

TEST_F(WaveEditTest, CurvesTravelWithTheClip) {
  ProjektInfo* p = Ramp("curves", 300000);
  RubberBand& band = GetProjektSample(p, 0)->si_Envelopes[0];
  for (int64_t at : {50000, 120000, 200000}) {
    RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(pt, nullptr);
    *pt = RubberListEntry{};
    pt->position = at;
    pt->value = 700.0f;
    pt->pointFlags = 0x20;
    ListAddTail(&band.points, &pt->node, &band.count, -1);
  }
  SetRange(p, 100000, 160000);
  ASSERT_EQ(CutRangeToClip(p, 0), 1);
  ProjektInfo* clip = GetClipProjekt(kProjektWave);
  ASSERT_NE(clip, nullptr);
  // The point at 120000 lay 20000 behind the start of the cut, and that is its place in the clip.
  EXPECT_EQ(PointPositions(clip), std::vector<int64_t>{20000});
  const RubberListEntry* carried = ListFirstAs<RubberListEntry>(&GetProjektSample(clip, 0)->si_Envelopes[0].points);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->value, 700.0f);
  EXPECT_EQ(carried->pointFlags, 0x20u);
  EXPECT_EQ(PointPositions(p), (std::vector<int64_t>{50000, 140000}));

  // Inserted twice at 10000: the points behind move by both copies, each
  // copy brings its point.
  SetRange(p, 10000, 10000);
  ASSERT_EQ(InsertClip(p, 2, 1, 0), 1);
  // The copies of 60000 frames start at 10000 and 70000, which puts their points at 30000 and
  // 90000. The old points at 50000 and 140000 move by 120000 to 170000 and 260000.
  EXPECT_EQ(PointPositions(p), (std::vector<int64_t>{30000, 90000, 170000, 260000}));
  // Both copies belong to one step, so a single undo takes them out together with their points.
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(PointPositions(p), (std::vector<int64_t>{50000, 140000}));
}

// Points on the range borders of both tracks of a two-track project: the
// removed span is [from, to), a point on `to` closes the gap, and the undo
// and the redo give back every point with its value and flags.
TEST_F(WaveEditTest, CurvePointsOnTheBordersFollowEveryEditOfEveryTrack) {
  using Point = std::tuple<int64_t, float, uint32_t>;
  using Curves = std::vector<std::vector<Point>>;  // per track and envelope 0, 3
  const auto curves = [](ProjektInfo* p) {
    Curves out;
    for (int t = 0; t < 2; ++t) {
      for (int e : {0, 3}) {
        // The slot is added before the list is read, so an envelope without points still counts
        // and the four curves keep their places in the comparison.
        out.emplace_back();
        const RubberBand& band = GetProjektSample(p, t)->si_Envelopes[e];
        for (auto* pt = ListFirstAs<RubberListEntry>(&band.points); pt; pt = ListNextAs(pt))
          out.back().emplace_back(pt->position, pt->value, pt->pointFlags);
      }
    }
    return out;
  };
  // The project's first and last frame, the first and last frame inside the range, and the first
  // one behind it: the places where an error of one frame would show.
  const std::vector<int64_t> at{0, 100000, 159999, 160000, 299999};
  struct Case {
    const char* name;
    std::function<int(ProjektInfo*)> run;
    std::vector<int64_t> positions;  // of the points after the edit
  };
  // Delete drops 100000 and 159999 and moves 160000 to 100000; extract does the reverse and keeps
  // just those two. A point exactly where silence is inserted moves with the tail. Halving rounds
  // down: 159999 becomes 79999.
  const Case cases[] = {
      {"delete", [](ProjektInfo* p) { return DeleteRange(p, 0, 0); }, {0, 100000, 239999}},
      {"extract", [](ProjektInfo* p) { return ExtractRange(p); }, {0, 59999}},
      {"insert silence", [](ProjektInfo* p) { return InsertSilence(p, -1, 5000); },
       {0, 105000, 164999, 165000, 304999}},
      {"double", [](ProjektInfo* p) { return DoubleSampleCount(p) == EditOutcome::kDone ? 1 : 0; },
       {0, 200000, 319998, 320000, 599998}},
      {"halve", [](ProjektInfo* p) { return HalveSampleCount(p) == EditOutcome::kDone ? 1 : 0; },
       {0, 50000, 79999, 80000, 149999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Wave(c.name, 300000, 44100, 16, kSiRam | kSiMono, 2);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pi_Mode, 2);
    for (int t = 0; t < 2; ++t) {
      for (int e : {0, 3}) {
        RubberBand& band = GetProjektSample(p, t)->si_Envelopes[e];
        for (size_t i = 0; i < at.size(); ++i) {
          RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
          ASSERT_NE(pt, nullptr);
          *pt = RubberListEntry{};
          pt->position = at[i];
          // No two points share a value: track 1, envelope 3, index 4 gives 134. A point restored
          // to the wrong track or envelope therefore shows even though the positions are the same
          // in all four curves.
          pt->value = static_cast<float>(100 * t + 10 * e + static_cast<int>(i));
          pt->pointFlags = i % 2 != 0 ? 0x20 : 0;
          ListAddTail(&band.points, &pt->node, &band.count, -1);
        }
      }
    }
    SetRange(p, 100000, 160000);
    const Curves before = curves(p);
    ASSERT_EQ(c.run(p), 1);
    const Curves after = curves(p);
    for (const auto& band : after) {
      std::vector<int64_t> positions;
      for (const Point& pt : band) positions.push_back(std::get<0>(pt));
      EXPECT_EQ(positions, c.positions);
    }
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(curves(p), before);
    EXPECT_EQ(RedoRangeStep(p), 1);
    EXPECT_EQ(curves(p), after);
    // A second undo checks that the redo left a step that can be undone again.
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(curves(p), before);
    CloseProjekt(p, 1);
  }
}

TEST_F(WaveEditTest, AttachingAWaveTakesItsObjectsAlongWhenTheUserAgrees) {
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    ProjektInfo* target = Ramp(answer ? "t1" : "t0", 5000);
    ProjektInfo* source = Ramp(answer ? "s1" : "s0", 1000, false, false, 3);
    ProjektInfo* a = Arrangement(answer ? "a1" : "a0", 1, 44100, 10000);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(o, nullptr);
    o->ple_PI = source;
    o->ple_SI = GetProjektSample(source, 0);
    // The object refers to this sample from now on, so the sample is locked on its behalf before
    // the object enters the arrangement.
    LockSample(o->ple_SI);
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_EffEndZeit = 500;
    o->ple_SourceOffset = 100;
    o->ple_SourceEnd = 600;
    // Comes after the times and source offsets have been set, since the derived positions are
    // worked out from them.
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, GetProjektSample(a, 0));
    bridge_->bridge.QueueRequesterAnswer(0);       // "Attach"
    // The answers are used in the order they are queued: first the attaching itself, then whether
    // the objects follow. Here 0 agrees and 1 declines.
    bridge_->bridge.QueueRequesterAnswer(answer ? 0 : 1);  // "Change" / "Do not change"
    ASSERT_EQ(AttachProject(target, source), 1);
    EXPECT_EQ(target->pi_Length, 6000);
    EXPECT_EQ(o->ple_PI, answer ? target : source);
    // The source is appended behind the target's 5000 frames, so its frame 100 is now frame 5100.
    // If the user declines, the object keeps playing the source project.
    EXPECT_EQ(o->ple_SourceOffset, answer ? 5100 : 100);
    EXPECT_EQ(o->ple_SourceEnd, answer ? 5600 : 600);
  }
}

TEST_F(WaveEditTest, InsertedSilenceLiesAtThePositionAndTheTailFollows) {
  ProjektInfo* p = Ramp("ins", 1000);
  const auto before = Values(p);
  ASSERT_EQ(InsertSilence(p, 400, 100), 1);
  const auto after = Values(p);
  ASSERT_EQ(after.size(), 1100u);
  for (size_t i = 0; i < 400; ++i) ASSERT_EQ(after[i], before[i]);
  for (size_t i = 400; i < 500; ++i) ASSERT_EQ(after[i], 0);
  for (size_t i = 500; i < 1100; ++i) ASSERT_EQ(after[i], before[i - 100]);
}

TEST_F(WaveEditTest, ADiskFailingAtAnyPageLeavesTheProjectAsItWasOrDone) {
  for (const Command& c : Commands()) {
    // Counts the runs that reported failure, so the test can tell whether the restoring was
    // exercised at all.
    int restoredCases = 0;
    // Each count moves the failure to a later write. For the paste commands it can already strike
    // while the clip is being filled, which also gives 0.
    for (int passing = 0; passing < 14; ++passing) {
      SCOPED_TRACE(std::string(c.name) + " passing " + std::to_string(passing));
      ProjektInfo* p = Ramp("fault.wav", 300000, true, true);
      SetRange(p, 100000, 160000);
      const auto before = Values(p);
      int result;
      {
        // Declared before the fault and so destroyed after it: reports are ignored for as long as
        // writing can fail. Both are gone before the samples are read back and compared.
        ReportsTolerated reports;
        platform::ScopedWriteFault fault(passing);
        result = c.run(p);
      }
      const auto after = Values(p);
      // There is no third outcome: 0 must mean the old length and samples, anything else the full
      // new length. A half-done edit fails either way.
      if (result == 0) {
        ++restoredCases;
        EXPECT_EQ(p->pi_Length, 300000);
        EXPECT_EQ(after, before);
      } else {
        EXPECT_EQ(p->pi_Length, c.lengthAfter);
      }
      CloseProjekt(p, 1);
    }
    // If every run had succeeded, the branch that checks the restored project would never have
    // been entered.
    EXPECT_GT(restoredCases, 0) << c.name;
  }
}

TEST_F(WaveEditTest, RefusalsChangeNothing) {
  ProjektInfo* p = Ramp("refuse", 1000);
  const auto before = Values(p);
  SetRange(p, 300, 300);
  EXPECT_EQ(DeleteRange(p, 0, 0), 0);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
  EXPECT_EQ(ExtractRange(p), 0);
  EXPECT_EQ(CutRangeToClip(p, 0), 0);
  SetRange(p, 100, 200);
  p->pi_Flags |= kPiNoWrite;
  EXPECT_EQ(DeleteRange(p, 0, 0), 0);
  p->pi_Flags &= ~kPiNoWrite;
  EXPECT_EQ(Values(p), before);
  // A refused command must not leave an undo step either, or the next undo would act on an edit
  // that did not happen.
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

TEST_F(WaveEditTest, CutMovesTheRangeIntoTheClipAndCopyLeavesIt) {
  ProjektInfo* p = Ramp("cut", 1000);
  const auto before = Values(p);
  SetRange(p, 100, 300);
  ASSERT_EQ(CopyRangeToWaveClip(p), 1);
  ProjektInfo* clip = GetClipProjekt(kProjektWave);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(Values(clip), std::vector<int16_t>(before.begin() + 100, before.begin() + 300));
  EXPECT_EQ(Values(p), before);
  SetRange(p, 500, 600);
  ASSERT_EQ(CutRangeToClip(p, 0), 1);
  // Asked for again rather than reusing the earlier pointer, since the cut has filled the clip
  // anew.
  clip = GetClipProjekt(kProjektWave);
  EXPECT_EQ(Values(clip), std::vector<int16_t>(before.begin() + 500, before.begin() + 600));
  EXPECT_EQ(p->pi_Length, 900);
}

// ---- clip pastes ------------------------------------------------------------------

TEST_F(WaveEditTest, OverwritingCopiesOnlyWhatFitsBehindTheRangeStart) {
  const int rate = 1000;
  ProjektInfo* src = Ramp("ten", 10 * rate, false, false, 5);
  SetRange(src, 0, 10 * rate);
  ASSERT_EQ(CopyRangeToWaveClip(src), 1);
  ProjektInfo* p = Ramp("five", 5 * rate);
  const auto before = Values(p);
  SetRange(p, 3 * rate, 3 * rate);
  ASSERT_EQ(OverwriteWithClip(p), 1);
  const auto after = Values(p);
  const auto clip = Values(GetClipProjekt(kProjektWave));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // The clip is 10 s long but 2 s remain behind the start at 3 s, so frames 3000 to 4999 take
    // its first 2000 values and the rest is dropped. The project does not grow.
    EXPECT_EQ(after[i], i < 3u * rate ? before[i] : clip[i - 3 * rate]) << i;
  }
}

TEST_F(WaveEditTest, PasteRefusals) {
  const int rate = 1000;
  ProjektInfo* src = Ramp("two", 2 * rate);
  SetRange(src, 0, 2 * rate);
  ASSERT_EQ(CopyRangeToWaveClip(src), 1);
  ProjektInfo* p = Ramp("target", 5 * rate);
  const auto before = Values(p);
  SetRange(p, 1 * rate, 2 * rate);
  // The clip's 2000 frames do not fit the marked 1000, and unlike the overwriting above, a
  // crossfade refuses instead of shortening the clip.
  EXPECT_EQ(CrossfadeWithClip(p, 0, 0), 0);
  EXPECT_EQ(Messages().back(), "Clip too big!");
  ProjektInfo* stereo = Ramp("stereo", 5 * rate, false, true);
  EXPECT_EQ(OverwriteWithClip(stereo), 0);
  EXPECT_EQ(Messages().back(), "Mono<->Stereo conflict between project and Clip!");
  EXPECT_EQ(InsertClip(GetClipProjekt(kProjektWave), 1, 1, 0), 0);
  EXPECT_EQ(Messages().back(), "The contents of the Clip may not be inserted into the Clip!");
  EXPECT_EQ(Values(p), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

TEST_F(WaveEditTest, InsertedClipLiesAtTheRangeStartAndMixingClips) {
  ProjektInfo* p = Ramp("paste", 1000);
  const auto before = Values(p);
  SetRange(p, 0, 100);
  ASSERT_EQ(CopyRangeToWaveClip(p), 1);
  SetRange(p, 400, 400);
  ASSERT_EQ(InsertClip(p, 1, 1, 0), 1);
  auto after = Values(p);
  ASSERT_EQ(after.size(), 1100u);
  for (size_t i = 0; i < 1100; ++i) {
    // Three parts: untouched up to 400, the clip's 100 frames, then the old tail moved by 100, so
    // frame 500 holds before[400].
    const int16_t want = i < 400 ? before[i] : i < 500 ? before[i - 400] : before[i - 100];
    ASSERT_EQ(after[i], want) << i;
  }
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 500);
  // Mixing adds and holds at the largest value.
  Poke(p, 601, 32765);
  SetRange(p, 600, 600);
  ASSERT_EQ(MixWithClip(p), 1);
  after = Values(p);
  EXPECT_EQ(after[601], 32767);  // 32765 + 8
  // Frame 602 lies behind the insertion and held before[502]; the clip starts at 600, so its frame
  // 2 is added there.
  EXPECT_EQ(after[602], static_cast<int16_t>(before[502] + before[2]));
}

TEST_F(WaveEditTest, AClipOfFewerTracksInsertsSilenceOnTheOthers) {
  ProjektInfo* clipSource = Ramp("one", 100);
  SetRange(clipSource, 0, 50);
  ASSERT_EQ(CopyRangeToWaveClip(clipSource), 1);
  const auto clipValues = Values(clipSource);
  ProjektInfo* p = Wave("two", 100, 44100, 16, kSiRam | kSiMono, 2);
  ASSERT_NE(p, nullptr);
  std::vector<int16_t> v(100);
  for (int t = 0; t < 2; ++t) {
    // Each track gets its own thousand, so a value shows both its track and its old position.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(1000 * (t + 1) + i);
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, t), 0, v.data(), 200));
  }
  SetRange(p, 10, 10);
  ASSERT_EQ(InsertClip(p, 1, 1, 0), 1);
  const auto first = Values(p, 0), second = Values(p, 1);
  ASSERT_EQ(second.size(), 150u);
  for (size_t i = 0; i < 150; ++i) {
    const bool inserted = i >= 10 && i < 60;
    // Maps a new position to the old one: 9 stays 9, while 60 was 10 before the 50 inserted
    // frames. For inserted positions the result is not used.
    const int16_t old = static_cast<int16_t>(i < 10 ? i : i - 50);
    EXPECT_EQ(first[i], inserted ? clipValues[i - 10] : 1000 + old) << i;
    EXPECT_EQ(second[i], inserted ? 0 : 2000 + old) << i;
  }
}

// Presses Escape at a known moment, when the progress display with the given text starts, so the
// abort does not depend on timing. It does not own the bridge, which must outlive it.
class StopAtText : public ProgressDisplaySink {
 public:
  StopAtText(int text, progresstest::EscBridge* esc) : text_(text), esc_(esc) {}
  void Start(const ProgressDisplayRecord& r) override {
    if (r.textId == text_) esc_->presses = 1;
  }
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {}
  void End(const ProgressDisplayRecord&) override {}

 private:
  int text_;
  progresstest::EscBridge* esc_;
};

TEST_F(WaveEditTest, EscapeInAMixKeepsTheClipAndThePartOneUndoAway) {
  ProjektInfo* p = Ramp("escmix", 600000);
  SetRange(p, 0, 400000);
  ASSERT_EQ(CopyRangeToWaveClip(p), 1);
  ProjektInfo* clip = GetClipProjekt(kProjektWave);
  const auto before = Values(p);
  progresstest::EscBridge esc;
  esc.SetUiThreadToCurrent();
  // Bridge and sink are swapped just for the mix and put back before the first check, because both
  // point to objects on this function's stack.
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  esc.QueueRequesterAnswer(1);  // "Abort the process ?": yes
  esc.QueueRequesterAnswer(1);
  StopAtText stop(21303, &esc);
  ProgressDisplaySink* oldSink = SetProgressDisplaySink(&stop);
  SetRange(p, 100000, 100000);
  const int result = MixWithClip(p);
  SetProgressDisplaySink(oldSink);
  platform::SetUserBridge(old);
  // An abort by the user reports 0 like a failure, but it is not rolled back: the mixed part
  // stays, together with the undo step that removes it.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GetClipProjekt(kProjektWave), clip);
  const auto after = Values(p);
  EXPECT_NE(after, before);          // the part mixed before Escape stays
  // The mix would have covered [100000, 500000), so the last of the 600000 frames is out of its
  // reach however far it got.
  EXPECT_EQ(after.back(), before.back());
  ASSERT_EQ(p->pi_WaveUndoCount, 1);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(p), before);
}

}  // namespace
}  // namespace rx
