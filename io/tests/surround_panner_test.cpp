// The surround panner in the arrangement mix: where a surround track's
// block ends up (and that its pan word no longer counts), how an object's
// fade carries it through the room, what silence clears, and that a mixed
// block allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "engine/mixing/surround_panner.h"
#include "engine/mixing/surround_setup.h"

// The allocation counter of the probe, once in this binary.
#include "effects/tests/dsp_alloc_probe.cpp"  // NOLINT(bugprone-suspicious-include)

namespace rx {
namespace {

constexpr float kLevel = 0.25f;  // the source's 8192 on the float scale

class SurroundMix : public projecttest::UnitMixTest {
 protected:
  void SetUp() override {
    UnitMixTest::SetUp();
    InstallSurroundPanner();
  }
  void TearDown() override {
    CloseAll();
    SetSurroundPannerHooks(SurroundPannerHooks{});
    GetEffectSlotHooks().openSurroundPanner = nullptr;
    GetSurroundRoomHooks().setTrackSurround = nullptr;
    UnitMixTest::TearDown();
  }

  // One track of `tracks` holds one object over the whole arrangement,
  // reading a mono source that holds 8192 throughout.
  ProjektInfo* Arr(int tracks, int64_t length) {
    source_ = Wave("source", length, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(source_, length, [](int64_t) { return 8192; });
    ProjektInfo* a = Arrangement("surround", std::min(tracks, 2), 44100, length);
    EXPECT_NE(a, nullptr);
    while (a->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
    GetMasterMixState(a, 0, 0);
    for (int i = 0; i < tracks; ++i) Object(GetTrackByIndex(a, i), 0, length);
    return a;
  }
  PlayListEntry* Object(SampleInfo* track, int64_t start, int64_t end) {
    return projecttest::PlaceObject(track, source_, start, end);
  }
  // A lane of the object going from `from` to `to` over the source frames
  // [start, start + length).
  RubberBand* Lane(PlayListEntry* o, int id, float from, float to, int64_t start, int64_t length, bool acts = true) {
    return UnitMixTest::Lane(o, id, {{start, from}, {start + length, to}}, acts);
  }
  // The next buffer of the unit, as float frames.
  std::vector<float> Next(AudioOutUnit& u) {
    EXPECT_EQ(MixMultitrackBuffer(&u, 0, 1), 1);
    return {u.mixBuffer, u.mixBuffer + 2 * static_cast<size_t>(u.framesPerBuffer)};
  }

  ProjektInfo* source_ = nullptr;
};

// A new track's set-up carries the panner's defaults in the words the
// project file keeps, the second track of a new arrangement its start
// set-up; the set-up's EQs are made when asked for; routing a track through
// the panner keeps its place and starts the panner afresh.
TEST_F(SurroundMix, SetUpDefaultsEqAndRouting) {
  ProjektInfo* a = Arr(3, 1000);
  const struct {
    int track;
    int32_t deep;
    float divergence;
    int32_t lfe;
  } starts[] = {{0, 220, 68.0f, 40}, {1, 533, 77.0f, 48}, {2, 220, 68.0f, 40}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.track);
    int32_t words[kSurroundSetupBytes / 4];
    std::memcpy(words, GetTrackSurroundSetup(GetTrackByIndex(a, start.track)), sizeof words);
    float gain = 0, divergence = 0;
    std::memcpy(&gain, &words[22], 4);
    std::memcpy(&divergence, &words[23], 4);
    EXPECT_EQ(words[0], 0);  // the panner is off until the track is routed through it
    EXPECT_EQ(words[2], 500);
    EXPECT_EQ(words[7], start.deep);
    EXPECT_EQ(words[260], 500);
    EXPECT_EQ(words[265], start.deep);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(divergence, start.divergence);
    EXPECT_EQ(words[24], start.lfe);
    EXPECT_EQ(words[25], 0);
    EXPECT_EQ(words[27], 0);
    EXPECT_EQ(words[32], 2000);  // the update interval
  }
  SampleInfo* track = GetTrackByIndex(a, 1);
  SurroundSetup* s = GetTrackSurroundSetup(track);

  // The EQs: default bands on first request, each its own.
  ChannelEq* second = GetSurroundEq(s, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->bands[0].frequency, 100.0f);
  EXPECT_EQ(second->bands[3].frequency, 5000.0f);
  second->bands[0].gain = 6.0f;
  EXPECT_EQ(GetSurroundEq(s, 1)->bands[0].gain, 6.0f);  // made once, then kept
  EXPECT_NE(GetSurroundEq(s, 0), second);
  EXPECT_EQ(GetSurroundEq(nullptr, 0), nullptr);

  // A copy of the track's settings takes the set-up.
  s->placement.x = 100;
  CopyTrackMixState(track, GetTrackByIndex(a, 0), 0);
  EXPECT_EQ(GetTrackSurroundSetup(GetTrackByIndex(a, 0))->placement.x, 100);

  // Routing through the panner: flag and on word set, state cleared, place kept.
  s->state.historyFill = 16;
  s->state.sums[0] = 1600;
  s->state.updateInterval = 9000;
  GetSurroundPannerHooks().setTrackSurround(a, 1);
  EXPECT_NE(track->si_MixFlags & kTrackSurround, 0u);
  EXPECT_EQ(s->placement.on, 1);
  EXPECT_EQ(s->state.historyFill, 0);
  EXPECT_EQ(s->state.sums[0], 0);
  EXPECT_EQ(s->state.updateInterval, 2000);
  EXPECT_EQ(s->placement.x, 100);
  SetTrackSurround(a, 7);  // no such track: nothing
  // Headless: the panner window does not open, and the track's pan slot
  // still answers.
  EXPECT_EQ(OpenTrackFxDialog(a, track, 75, 0, nullptr), 0);
  // A track made before the panner was installed gets its defaults when
  // play is prepared.
  SurroundSetup* early = GetTrackSurroundSetup(GetTrackByIndex(a, 2));
  std::memset(static_cast<void*>(early), 0, sizeof *early);
  PrepareArrangementMix(a, 256);
  EXPECT_EQ(early->placement.y, 220);
  EXPECT_EQ(early->placement.gain, 1.0f);
}

// Where a one-object track is heard: a plain track follows its pan word,
// a surround track ignores it and is placed by its panner at constant power.
TEST_F(SurroundMix, TrackKindsAndPans) {
  const struct Case {
    const char* what;
    bool surround;
    int32_t pan;
    int32_t x, y;
    float left, right;  // times the source level
  } cases[] = {
      {"plain, centre", false, 0, 500, 220, 1.0f, 1.0f},
      {"plain, panned right", false, 16384, 500, 220, 0.5f, 1.0f},
      {"surround ignores its pan", true, 16384, 500, 0, 0.70711f, 0.70711f},
      {"surround, front left", true, 0, 0, 0, 1.0f, 0.0f},
      {"surround, front right", true, -32768, 1000, 0, 0.0f, 1.0f},
      {"surround, rear middle in antiphase", true, 0, 500, 1000, -0.70711f, 0.70711f},
      {"surround, half way back on the left", true, 0, 250, 500, 0.38268f, 0.92388f},
  };
  for (const bool floatEngine : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (floatEngine ? ", float engine" : ", 16-bit engine"));
    SetProgramProcessesInFloat(floatEngine);
    ProjektInfo* a = Arr(1, 4096);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixSettings.pan = c.pan;
    if (c.surround) t->si_MixFlags |= kTrackSurround;
    SurroundSetup* s = GetTrackSurroundSetup(t);
    s->placement.x = c.x;
    s->placement.y = c.y;
    AudioOutUnit& u = Unit(a, 256);
    for (const int buffer : {0, 1}) {
      const std::vector<float> out = Next(u);
      for (const size_t f : {size_t{0}, size_t{255}}) {
        EXPECT_NEAR(out[2 * f], c.left * kLevel, 1e-4f) << "buffer " << buffer << " frame " << f;
        EXPECT_NEAR(out[2 * f + 1], c.right * kLevel, 1e-4f) << "buffer " << buffer << " frame " << f;
      }
    }
    CloseAll();
  }
  SetProgramProcessesInFloat(false);
}

// A moved surround source glides to its new place within the history's
// reach, keeping its power on the way; a place outside the room is taken
// at its wall.
TEST_F(SurroundMix, AMoveGlidesAtConstantPower) {
  ProjektInfo* a = Arr(1, 20000);
  SampleInfo* t = GetTrackByIndex(a, 0);
  t->si_MixFlags |= kTrackSurround;
  SurroundSetup* s = GetTrackSurroundSetup(t);
  s->placement.x = 0;
  s->placement.y = 100;
  AudioOutUnit& u = Unit(a, 256);
  Next(u);
  // Play start reports the place to the panner's window at once.
  EXPECT_EQ(s->state.shown[0], 0);
  EXPECT_EQ(s->state.shown[1], 100);
  s->placement.x = 2000;  // beyond the right wall
  const std::vector<float> moving = Next(u);
  EXPECT_GT(moving[2 * 255 + 1], moving[1]);     // on its way right
  EXPECT_GT(moving[2 * 255], 0.5f * kLevel);     // not there yet
  for (size_t f = 0; f < 256; ++f) {
    EXPECT_NEAR(std::hypot(moving[2 * f], moving[2 * f + 1]), kLevel, 1e-4f) << f;
  }
  for (int b = 0; b < 3; ++b) Next(u);           // 16 steps of 64 frames
  const std::vector<float> there = Next(u);
  // At the right wall, a tenth of the way back: a little of it reaches the
  // left channel in antiphase.
  EXPECT_NEAR(there[0], -0.15643f * kLevel, 1e-5f);
  EXPECT_NEAR(there[1], 0.98769f * kLevel, 1e-5f);
  // The next report comes 2000 frames after the first.
  for (int b = 0; b < 2; ++b) Next(u);
  EXPECT_EQ(s->state.shown[0], 0);
  Next(u);
  EXPECT_EQ(s->state.shown[0], 1000);
}

// An object's fade carries it between its transition place and its own
// place as its lane says; a lane that does not act, or an object without
// a set-up, is left as the fade made it.
TEST_F(SurroundMix, FadeTransitionCarriesTheObject) {
  const struct Case {
    const char* what;
    bool setUp;
    bool acts;
    bool fadeOut;
  } cases[] = {
      {"fade-in lane", true, true, false},
      {"fade-out lane", true, true, true},
      {"a lane that does not act", true, false, false},
      {"no set-up", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(1, 4096);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    o->ple_FadeInLen = c.fadeOut ? 0 : 2048;
    o->ple_FadeOutLen = c.fadeOut ? 2048 : 0;
    if (c.setUp) {
      SurroundSetup* s = GetObjectSurroundSetup(o, 1);
      ASSERT_NE(s, nullptr);
      s->placement.x = 1000;  // its own place: right
      s->placement.y = 0;
      s->transition.x = 0;    // carried in from (out to) the left
      s->transition.y = 0;
    }
    // Fade-in: from the transition place to its own; fade-out: back again.
    const int64_t from = c.fadeOut ? 2048 : 0;
    const float away = -32768.0f, own = 32767.0f;
    Lane(o, c.fadeOut ? 8 : 6, c.fadeOut ? own : away, c.fadeOut ? away : own, from, 2048, c.acts);
    AudioOutUnit& u = Unit(a, 2048, from);
    const std::vector<float> out = Next(u);
    const bool carried = c.setUp && c.acts;
    // Early in the fade the object is on its way in from the left (or still
    // at its own place on the right, for the fade-out), late in it the
    // other way round; without a transition both channels stay equal.
    const size_t early = 300, late = 2000;
    for (const size_t f : {early, late}) {
      const float l = std::fabs(out[2 * f]), r = std::fabs(out[2 * f + 1]);
      if (!carried) {
        EXPECT_FLOAT_EQ(l, r) << f;
        continue;
      }
      const bool left = (f == early) != c.fadeOut;
      EXPECT_GT(left ? l : r, 2.0f * (left ? r : l)) << f;
    }
    CloseAll();
  }
}

// An object that falls silent forgets the places its panner held: when it
// sounds again it starts where it is, not gliding from where it stopped.
TEST_F(SurroundMix, SilenceClearsTheObjectState) {
  ProjektInfo* a = Arr(1, 8000);
  SampleInfo* t = GetTrackByIndex(a, 0);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  SurroundSetup* s = GetObjectSurroundSetup(o, 1);
  ASSERT_NE(s, nullptr);
  Lane(o, 6, 32767.0f, 32767.0f, 0, 8000);
  std::vector<float> block(2 * 1024, 0.5f);
  ASSERT_EQ(ObjectSurroundTransition(o, block.data(), 0, 1024, 2, 5, nullptr, 0), 1);
  EXPECT_EQ(s->state.historyFill, 16);
  EXPECT_EQ(s->state.sums[0], 16 * 500);
  PrepareArrangementMix(a, 1024);  // makes the object's extension; the panner starts afresh
  EXPECT_EQ(s->state.historyFill, 0);
  ASSERT_EQ(ObjectSurroundTransition(o, block.data(), 0, 1024, 2, 5, nullptr, 0), 1);
  ASSERT_NE(s->state.sums[1], 0);
  // Silence: the source is silent from here on.
  SampleInfo* src = ListFirstAs<SampleInfo>(&source_->pi_Samples);
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&src->si_BlockList); b != nullptr; b = ListNextAs(b)) {
    std::memset(b->be_Memory, 0, static_cast<size_t>(b->be_Length));
  }
  MixJob job;
  job.project = a;
  std::vector<float> buffer(2 * 1024);
  for (const int64_t at : {0, 1024, 2048}) {
    ASSERT_EQ(ObjectFill(nullptr, &job, o, t, buffer.data(), 1024, at, 0, at, 1), 1);
  }
  EXPECT_NE(o->ple_State & kObjRungOut, 0u);
  EXPECT_EQ(s->state.historyFill, 0);
  EXPECT_EQ(s->state.sums[0], 0);
  EXPECT_EQ(s->state.sums[1], 0);
  for (const int32_t w : s->state.history) EXPECT_EQ(w, 0);
  EXPECT_EQ(s->placement.x, 500);  // the settings stay
}

// What the shell's hooks answer in the tests below.
int g_option65 = 0;
bool g_shift = false;

// A track whose signal a bounce replaces by its bus input (bus state
// 0x1000) hears its objects a second time in that input, in the float
// engine only. The block starts at frame 100 of the buffers, so the second
// pass must find the block's first frame at the bus input's start.
TEST_F(SurroundMix, ASecondPassFeedsTheBusInputThatReplacesTheTrack) {
  // The bus input after the block: untouched (zero), like the track's
  // frames throughout, or only where the transition ran (the fade-in).
  enum Bus { kUntouched, kLikeTrack, kFadeOnly };
  const struct Case {
    const char* what;
    bool replaced;      // bus state 0x1000
    bool floatEngine;
    bool surroundTrack;
    bool transition;    // the object's fade-in carries it through the room
    bool option, shift;
    Bus bus;
    bool faded;         // the fade-in shapes the first pass
  } cases[] = {
      {"not replaced", false, true, true, false, false, false, kUntouched, true},
      {"plain track: the second pass is silent", true, true, false, false, false, false, kUntouched, true},
      {"surround track: carried", true, true, true, false, false, false, kLikeTrack, true},
      {"a transition that ran: carried", true, true, false, true, false, false, kFadeOnly, true},
      {"option 65 with Shift: gain, no fade", true, true, true, true, true, true, kLikeTrack, false},
      {"option 65 without Shift", true, true, true, true, true, false, kLikeTrack, true},
      {"Shift without option 65", true, true, true, true, false, true, kLikeTrack, true},
      {"Shift and option 65 without a transition", true, true, true, false, true, true, kLikeTrack, true},
      {"16-bit engine: no second buffer", true, false, true, true, false, false, kUntouched, true},
  };
  SetShellStateHooks({[](int id) { return id == 65 ? g_option65 : 0; }, [] { return g_shift; }});
  constexpr int32_t kOffset = 100, kFrames = 1024, kFadeIn = 1000;
  constexpr uint32_t kGain = 0x8000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetProgramProcessesInFloat(c.floatEngine);
    g_option65 = c.option ? 1 : 0;
    g_shift = c.shift;
    ProjektInfo* a = Arr(1, 4096);
    SampleInfo* t = GetTrackByIndex(a, 0);
    if (c.surroundTrack) t->si_MixFlags |= kTrackSurround;
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    o->ple_FadeInLen = kFadeIn;
    o->ple_Gain = kGain;
    if (c.transition) {
      // Middle of the room, half way back: each pair takes half the source.
      SurroundSetup* s = GetObjectSurroundSetup(o, 1);
      ASSERT_NE(s, nullptr);
      s->placement.x = s->transition.x = 500;
      s->placement.y = s->transition.y = 500;
      Lane(o, 6, -32768.0f, 32767.0f, 0, kFadeIn);
    }
    AudioOutUnit& u = Unit(a, 2048);
    TrackBusInput& in = t->si_MixSettings.busInput;
    ASSERT_NE(in.read, nullptr);
    // As the block's bus-input timing leaves it for a replaced track.
    // A rear-pair bounce sets it; without a second buffer the transition
    // follows the bounce word.
    if (c.replaced) t->si_TrackFlags |= kBusReplace;
    MixEnv().bounceBits = c.replaced ? 8 : 0;
    ZeroFrames(in.read, kFrames, 0, 0);
    in.fill = kFrames;
    MixJob job;
    job.project = a;
    std::vector<float> objects(2 * 2048), track(2 * 2048);
    int filled = 0;
    ASSERT_EQ(RenderTrackObjects(&u, &job, t, objects.data(), track.data(), 0, kFrames, kOffset, 0, &filled), 1);
    EXPECT_EQ(filled, kFrames);
    const float level = kLevel * (c.transition ? 0.5f : 1.0f) * static_cast<float>(kGain) / 65535.0f;
    const int f = 250;  // a quarter into the fade-in
    EXPECT_NEAR(track[2 * (kOffset + f)], c.faded ? 0.25f * level : level, 1e-5f);
    EXPECT_NEAR(track[2 * (kOffset + 600)], c.faded ? 0.6f * level : level, 1e-5f);
    EXPECT_NEAR(track[2 * (kOffset + 1010)], kLevel * static_cast<float>(kGain) / 65535.0f, 1e-5f) << "body";
    for (int i = 0; i < kFrames; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        const bool like = c.bus == kLikeTrack || (c.bus == kFadeOnly && i < kFadeIn);
        const float want = like ? track[2 * (kOffset + i) + ch] : 0.0f;
        ASSERT_NEAR(in.read[2 * i + ch], want, 1e-6f) << "frame " << i << " channel " << ch;
      }
    }
    EXPECT_EQ(in.fill, kFrames);
    CloseAll();
  }
  MixEnv().bounceBits = 0;
  SetShellStateHooks({});
  SetProgramProcessesInFloat(false);
}

// The two passes of a moving transition place the object alike: the rear
// pair of the second pass starts from where the front pair's pass did, not
// where it ended. Front and rear pair part a source by its depth.
TEST_F(SurroundMix, BothPassesOfAMovingTransitionStartFromOnePlace) {
  SetProgramProcessesInFloat(true);
  ProjektInfo* a = Arr(1, 8192);
  SampleInfo* t = GetTrackByIndex(a, 0);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  o->ple_FadeInLen = 4096;
  o->ple_State |= kObjFadeInPlain;  // the pans alone
  SurroundSetup* s = GetObjectSurroundSetup(o, 1);
  ASSERT_NE(s, nullptr);
  s->transition.x = 0;     // carried in from the front left ...
  s->transition.y = 0;
  s->placement.x = 1000;   // ... to the rear right
  s->placement.y = 1000;
  Lane(o, 6, -32768.0f, 32767.0f, 0, 4096);
  AudioOutUnit& u = Unit(a, 1024);
  TrackBusInput& in = t->si_MixSettings.busInput;
  t->si_TrackFlags |= kBusReplace;
  MixJob job;
  job.project = a;
  std::vector<float> objects(2 * 1024), track(2 * 1024);
  for (const int64_t at : {0, 1024, 2048}) {
    SCOPED_TRACE(at);
    ZeroFrames(in.read, 1024, 0, 0);
    in.fill = 1024;
    int filled = 0;
    ASSERT_EQ(RenderTrackObjects(&u, &job, t, objects.data(), track.data(), at, 1024, 0, 0, &filled), 1);
    // Each frame's power splits between the pairs: together they keep the
    // source's power wherever it is, which holds only when both passes
    // stand at one place.
    for (int i = 0; i < 1024; i += 64) {
      const double front = track[2 * i] * track[2 * i] + track[2 * i + 1] * track[2 * i + 1];
      const double rear = in.read[2 * i] * in.read[2 * i] + in.read[2 * i + 1] * in.read[2 * i + 1];
      ASSERT_NEAR(front + rear, kLevel * kLevel, 1e-6) << "frame " << i;
    }
  }
  // Early the source is at the front left, late at the rear right.
  EXPECT_GT(std::fabs(track[0]), 0.0f);
  EXPECT_GT(std::fabs(in.read[2 * 1023 + 1]), std::fabs(track[2 * 1023 + 1]));
  CloseAll();
  SetProgramProcessesInFloat(false);
}

// A bounce that asks for the room's rear pair (bounce state 0x8) replaces
// the first track by its bus input: a plain track is silent there, a
// surround track is heard as it plays.
TEST_F(SurroundMix, ARearPairBounceHearsTheFirstTrackThroughItsBusInput) {
  SetProgramProcessesInFloat(true);
  for (const bool surround : {false, true}) {
    SCOPED_TRACE(surround ? "surround track" : "plain track");
    std::vector<float> heard[2];
    for (const uint32_t bounce : {0u, 8u}) {
      ProjektInfo* a = Arr(1, 4096);
      SampleInfo* t = GetTrackByIndex(a, 0);
      if (surround) t->si_MixFlags |= kTrackSurround;
      PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
      o->ple_FadeInLen = 300;
      MixEnv().bounceBits = bounce;
      AudioOutUnit& u = Unit(a, 512);
      heard[bounce != 0] = Next(u);
      EXPECT_EQ((t->si_TrackFlags & kBusReplace) != 0, bounce != 0);
      MixEnv().bounceBits = 0;
      CloseAll();
    }
    ASSERT_GT(heard[0][2 * 400], 0.1f);
    for (size_t i = 0; i < heard[0].size(); ++i) {
      ASSERT_FLOAT_EQ(heard[1][i], surround ? heard[0][i] : 0.0f) << "sample " << i;
    }
  }
  SetProgramProcessesInFloat(false);
}

// The panner neither allocates nor frees in a mixed block, for surround
// tracks and for objects carried by their fades, at several block sizes.
TEST_F(SurroundMix, NoAllocationInABlock) {
  ProjektInfo* a = Arr(3, 40000);
  for (int i = 0; i < 3; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    t->si_MixFlags |= kTrackSurround | kTrackShapedFadeOut;
    for (int64_t at = 1000; at < 40000; at += 3000) {
      PlayListEntry* o = Object(t, at, at + 2500);
      o->ple_FadeInLen = o->ple_FadeOutLen = 800;
      o->ple_Flags |= kObjectAutoCrossfade;
      ASSERT_NE(GetObjectSurroundSetup(o, 1), nullptr);
      Lane(o, 6, -32768.0f, 32767.0f, 0, 800);
    }
  }
  // A rear-pair bounce runs the first track's objects twice, in the float
  // engine through the plug-in host's scratch block.
  for (const uint32_t bounce : {0u, 8u})
  for (const bool floatEngine : {false, true})
  for (const int frames : {64, 500, 1024}) {
    SCOPED_TRACE(std::to_string(frames) + (floatEngine ? " float" : " 16-bit") + " bounce " + std::to_string(bounce));
    SetProgramProcessesInFloat(floatEngine);
    MixEnv().bounceBits = bounce;
    AudioOutUnit& u = Unit(a, frames);
    MixMultitrackBuffer(&u, 0, 0);
    DspAllocProbe probe;
    for (int b = 0; b < 30; ++b) ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_EQ((GetTrackByIndex(a, 0)->si_TrackFlags & kBusReplace) != 0, bounce != 0);
  }
  MixEnv().bounceBits = 0;
  SetProgramProcessesInFloat(false);
}

}  // namespace
}  // namespace rx
