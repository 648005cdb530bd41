/*
 * Plays short synthetic stereo waves through an output unit and checks which source frames come
 * out, where playback starts, wraps and stops, and how the cursor moves. A case usually builds a
 * project, sets its range, points the shared unit at both, then renders and compares the buffer
 * with a rule from output index to source frame. Play range, speed and preview settings live
 * outside the fixture, so they are reset around the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/project_shell.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

constexpr int kFrames = 4096;
constexpr int kRing = 4;

// The value of a channel at a frame: distinct per frame and per side.
int16_t Value(int64_t frame, int channel) {
  // The result runs from 1 to 30000, so it fits 16 bits and is never 0: a zero in the output can
  // only be silence. The right side is the negative, which exposes swapped channels. Frames 30000
  // apart share a value, so compared frames must stay closer than that.
  const auto v = static_cast<int16_t>(frame % 30000 + 1);
  return channel == 0 ? v : static_cast<int16_t>(-v);
}

// A stereo wave project of two mono memory channels and an output unit on
// it with 4096-frame buffers, 16-bit.
class PlayRange : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetPlaySpeedControl();
    // At the default rate of 1000 set by MakeProject this is 2000 frames, the distance the
    // expected pre-roll and post-roll ranges are built on.
    SetPreRollMillis(2000);
    Playback().bounceState = 0;
  }
  void TearDown() override {
    ResetPlaySpeedControl();
    SetPreviewPlayRange(0, 0);
    ProjectTest::TearDown();
  }

  ProjektInfo* MakeProject(int64_t frames, int rate = 1000) {
    ProjektInfo* p = Wave("play", frames, 44100, 16, kSiRam, 2);
    EXPECT_NE(p, nullptr);
    p->pi_Rate = rate;  // small rates keep the seconds of the cases small
    int channel = 0;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s != nullptr; s = ListNextAs(s), ++channel) {
      // There is no increment here because the inner loop advances i to the end of the block
      // found, so the next pass looks up the block that follows.
      for (int64_t i = 0; i < frames;) {
        BlockEntry* b = FindBlockForSample(s, i);
        EXPECT_NE(b, nullptr);
        for (; i < b->be_EndSample && i < frames; ++i) {
          const int16_t v = Value(i, channel);
          // Samples take two bytes, and the offset counts from the block's own first frame, not
          // from the start of the wave.
          std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
        }
      }
    }
    return p;
  }

  // Refills the one unit the fixture owns, so a second call in a test replaces the first setup.
  // The mode goes into both the unit and the project. Speed registration and the resampler state
  // are not touched here; a test that needs them fresh resets them itself.
  AudioOutUnit& Unit(ProjektInfo* p, int64_t position, uint32_t mode) {
    AudioOutUnit& u = unit_;
    u.project = p;
    u.firstTrack = 0;
    u.endTrack = 2;
    u.framesPerBuffer = kFrames;
    u.framesThisBuffer = kFrames;
    u.bufferCount = kRing;
    u.bufferBytes = kFrames * 4;
    u.channels = 2;
    u.outputSubformat = kOutput16;
    u.renderPosition = position;
    u.audiblePosition = position;
    u.playModeCopy = static_cast<int32_t>(mode);
    u.endState = 0;
    u.deviceId = -1;
    p->pi_PlayMode = mode;
    for (int k = 0; k < 2; ++k) u.trackBuffers[k] = tracks_[k].data();
    u.speedBlock = speed_.data();
    for (int i = 0; i < kRing; ++i) u.renderTargets[i] = targets_[i].data();
    return u;
  }

  // Renders one buffer; its frames as (left, right) pairs.
  std::vector<int16_t> Render(AudioOutUnit& u) {
    // The range has to be worked out before rendering, which plays within it. Calling Render again
    // without Unit continues from the position the last buffer reached.
    EXPECT_EQ(UpdateUnitPlayRange(&u, nullptr), 1);
    EXPECT_EQ(RenderUnitBuffer(&u, 1, 0, 0, 0), 1);
    std::vector<int16_t> out(2 * kFrames);
    std::memcpy(out.data(), u.renderTargets[u.ringIndex], out.size() * 2);
    return out;
  }

  // The frame the output's frame i came from under `rule`, -1 for silence.
  template <typename Rule>
  static void ExpectFrames(const std::vector<int16_t>& out, Rule rule) {
    // A failed assertion leaves only this helper, so the calling test goes on with its next check.
    for (int i = 0; i < kFrames; ++i) {
      const int64_t f = rule(i);
      const int16_t l = f < 0 ? 0 : Value(f, 0), r = f < 0 ? 0 : Value(f, 1);
      ASSERT_EQ(out[2 * i], l) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], r) << "frame " << i;
    }
  }

  AudioOutUnit unit_;
  std::vector<uint8_t> tracks_[2] = {std::vector<uint8_t>(2 * (2 * kFrames + 64)),
                                     std::vector<uint8_t>(2 * (2 * kFrames + 64))};
  std::vector<uint8_t> speed_ = std::vector<uint8_t>(4 * (2 * kFrames + 64));
  std::vector<uint8_t> targets_[kRing] = {std::vector<uint8_t>(8 * kFrames + 1000), std::vector<uint8_t>(8 * kFrames + 1000),
                                          std::vector<uint8_t>(8 * kFrames + 1000), std::vector<uint8_t>(8 * kFrames + 1000)};
};

TEST_F(PlayRange, RangesOfThePlayModes) {
  ProjektInfo* p = MakeProject(20000);
  struct Case {
    uint32_t mode;
    int64_t left, right, start, end;
  };
  // With a roll of 2000 frames, mode 0x100 would run from 19000 to 21000 and is cut at the
  // project's end, 20000. Mode 0x200 would start at -1000 and is cut at 0. The last case has its
  // borders reversed and still gives an ascending range.
  const Case cases[] = {
      {0, 3000, 5000, 3000, 5000},          {1, 3000, 5000, 0, 20000},
      {0x80, 3000, 5000, 3000, 5000},       {0x100, 3000, 19000, 19000, 20000},
      {0x200, 1000, 5000, 0, 1000},         {0x800, 10000, 12000, 8000, 10000},
      {0x400, 3000, 5000, 3000, 5000},      {0x2000000, 1000, 19500, 0, 20000},
      {0x40, 3000, 5000, 0, 3000},          {0x40 | 0x10, 3000, 5000, 5000, 20000},
      {0x8000008, 5000, 3000, 3000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    int64_t s = -1, e = -1;
    ComputePlayRange(p, c.left, c.right, c.mode, &s, &e);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(e, c.end);
  }
}

TEST_F(PlayRange, BlocksOfTheCases) {
  struct Case {
    const char* name;
    int64_t left, right, position;
    uint32_t mode;
    int64_t (*first)(int);   // source frame of output frame i in the first buffer
    int64_t (*second)(int);  // and in the second (null: not checked)
    int32_t endState;
  };
  // In the 300-frame loop the first buffer makes 13 full passes (3900 frames) and 196 frames more,
  // so the second starts 196 frames into the loop. Over the cut, 2000 frames up to 10000 are
  // followed by 2000 from 12000, then silence. The end state is 1 where playback ran out and 0
  // where it loops.
  const Case cases[] = {
      {"cursor to end, looped", 18000, 18000, 18000, 0,
       [](int i) -> int64_t { return 18000 + i % 2000; }, nullptr, 0},
      {"backwards from the cursor", 3000, 3000, 3000, 0x10,
       [](int i) -> int64_t { return 2999 - i % 3000; }, nullptr, 0},
      {"a 300-frame loop", 1000, 1300, 1000, 0,
       [](int i) -> int64_t { return 1000 + i % 300; },
       [](int i) -> int64_t { return 1000 + (196 + i) % 300; }, 0},
      {"over the cut, 2 s pre-roll", 10000, 12000, 8000, 0x800,
       [](int i) -> int64_t { return i < 2000 ? 8000 + i : i < 4000 ? 12000 + i - 2000 : -1; },
       [](int) -> int64_t { return -1; }, 1},
      {"stop 10 frames into a block", 1000, 5000, 4990, 0x8,
       [](int i) -> int64_t { return i < 10 ? 4990 + i : -1; }, [](int) -> int64_t { return -1; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = MakeProject(20000);
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    AudioOutUnit& u = Unit(p, c.position, c.mode);
    ExpectFrames(Render(u), c.first);
    if (c.second != nullptr) ExpectFrames(Render(u), c.second);
    EXPECT_EQ(u.endState.load(), c.endState);
    CloseAllProjekte(0);
  }
}

TEST_F(PlayRange, PreviewRangeIsNeverInverted) {
  ProjektInfo* p = MakeProject(20000);
  // The end lies before the start, so the range is expected to reach to the project's end instead,
  // and the render position moves from 0 up to its start.
  SetPreviewPlayRange(500, 400);
  AudioOutUnit& u = Unit(p, 0, kPlayPreviewLoop);
  ASSERT_EQ(UpdateUnitPlayRange(&u, nullptr), 1);
  EXPECT_EQ(u.playRangeStart, 500);
  EXPECT_EQ(u.playRangeEnd, 20000);
  EXPECT_EQ(u.renderPosition, 500);
  SetPreviewPlayRange(100, 300);
  // The preview range is 200 frames long; moved to 19900 it would end at 20100, so its end is held
  // at 20000.
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 19900;
  MovePreviewRangeToCursor(p);
  EXPECT_EQ(GetPreviewRangeStart(), 19900);
  EXPECT_EQ(GetPreviewRangeEnd(), 20000);
}

TEST_F(PlayRange, SpeedsNearOneAndBackwards) {
  ProjektInfo* p = MakeProject(40000);
  struct Case {
    double speed;
    bool varispeed;
    int64_t after;  // render position after one buffer from 10000
  };
  // A speed 0.000005 above one counts as normal and plays the source frames unchanged, while
  // 0.00002 above takes the varispeed path. Half speed uses up 2048 source frames for 4096 output
  // frames.
  for (const Case c : {Case{1.000005, false, 10000 + kFrames}, Case{1.00002, true, 10000 + kFrames},
                       Case{0.5, true, 10000 + kFrames / 2}, Case{-1.0, false, 10000 - kFrames}}) {
    SCOPED_TRACE(c.speed);
    ResetPlaySpeedControl();
    AudioOutUnit& u = Unit(p, 10000, 0);
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 0;
    u.resample16 = ResampleState{};
    ASSERT_NE(RegisterSpeedUnit(&u), 0);
    SetPlaySpeed(c.speed);
    AdvanceSpeedUnit(&u);
    // Filled after the speed has been advanced, so a changed first byte shows that rendering
    // itself wrote the speed block.
    std::fill(speed_.begin(), speed_.end(), 0xEE);
    const std::vector<int16_t> out = Render(u);
    EXPECT_EQ(u.renderPosition, c.after);
    EXPECT_EQ(speed_[0] != 0xEE, c.varispeed);
    if (c.speed == -1.0) {
      // Unit set the mode to 0, so the backwards flag can only have come from the negative speed.
      // The first frame heard is 9999, the one before the position.
      EXPECT_NE(p->pi_PlayMode & kPlayBackwards, 0u);
      ExpectFrames(out, [](int i) -> int64_t { return 9999 - i; });
    }
    if (c.speed == 1.000005) ExpectFrames(out, [](int i) -> int64_t { return 10000 + i; });
    UnregisterSpeedUnit(&u);
  }
}

TEST_F(PlayRange, EditingOneChannelMutesTheOther) {
  for (uint32_t flag : {kPi2OnlyLeft, kPi2OnlyRight}) {
    ProjektInfo* p = MakeProject(20000);
    p->pi_Flags2 |= flag;
    AudioOutUnit& u = Unit(p, 100, 1);
    const std::vector<int16_t> out = Render(u);
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(out[2 * i], flag == kPi2OnlyLeft ? Value(100 + i, 0) : 0);
      ASSERT_EQ(out[2 * i + 1], flag == kPi2OnlyLeft ? 0 : Value(100 + i, 1));
    }
    CloseAllProjekte(0);
  }
}

TEST_F(PlayRange, TheCursorTakesEvery64BitPositionUpToTheEnd) {
  ProjektInfo* p = MakeProject(1000);
  // Only the length is raised; the wave still holds 1000 frames, which is enough because nothing
  // is rendered here. The true length is put back at the end.
  p->pi_Length = int64_t{5} << 32;
  struct Case {
    int64_t position, cursor;
  };
  // The first position turns negative in a signed 32-bit integer, and the second has all its low
  // 32 bits clear, so a cut to 32 bits would show in either.
  for (const Case c : {Case{(int64_t{1} << 31) + 5, (int64_t{1} << 31) + 5}, Case{int64_t{5} << 32, int64_t{5} << 32},
                       Case{(int64_t{5} << 32) + 1, int64_t{5} << 32}, Case{-7, 0}}) {
    SetCursorPosition(p, c.position, 0, -1);
    EXPECT_EQ(GetCursorPosition(p), c.cursor);
  }
  // The cursor stands at 0 after the last case, so this makes a range from 0 to 10, which the next
  // move must save as the newest history entry.
  p->pi_RangeInfo.ri_Right = 10;
  SetCursorPosition(p, 3, 0, -1);
  EXPECT_EQ(p->pi_RangeHistory[0].ri_Left, 0);
  EXPECT_EQ(p->pi_RangeHistory[0].ri_Right, 10);
  p->pi_Length = 1000;
}

// A cursor move that asks for it tells the status line and the video
// monitor (the shell's range status hook); one that does not, or one
// refused beyond the end, tells nothing.
TEST_F(PlayRange, TheCursorTellsTheRangeStatusWhenAsked) {
  ProjektInfo* p = MakeProject(1000);
  p->pi_Length = 1000;
  ShellHooks& hooks = GetShellHooks();
  // The replacement hook holds a reference to a local vector, so the saved one must be back before
  // the test returns. The loop uses a non-fatal check, so a mismatch does not skip that step.
  const auto saved = hooks.updateRangeStatus;
  std::vector<int64_t> told;
  hooks.updateRangeStatus = [&](ProjektInfo* project, int) { told.push_back(project->pi_RangeInfo.ri_Left); };
  // Bit 0x2 is what asks for the notice: 0x8 alone stays silent, while 0xA contains both. The hook
  // reads the cursor from the project, so the new position must be stored before it is called.
  const struct {
    int64_t position;
    uint32_t flags;
    std::vector<int64_t> told;
  } cases[] = {{100, 0, {}}, {200, 0x2, {200}}, {300, 0x8, {}}, {400, 0xA, {400}}, {1001, 0x2, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    told.clear();
    SetCursorPosition(p, c.position, c.flags, -1);
    EXPECT_EQ(told, c.told);
  }
  hooks.updateRangeStatus = saved;
}

}  // namespace
}  // namespace rx
