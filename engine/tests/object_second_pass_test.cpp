// The objects of a track whose signal a bounce replaces by its bus input
// (bus state 0x1000) sound a second time in that input. On a surround track
// without transitions the second pass must leave in the bus input exactly
// what the first left in the track buffer, whatever the arrangement: fades
// cut by the block, crossfades, objects cut by the next one, gaps, blocks
// that start inside a fade and blocks placed at an offset in the buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"
#include "engine/core/lists.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_curves.h"
#include "engine/services/automation_store.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/surround_setup.h"

namespace rx {
namespace {

class ObjectSecondPass : public projecttest::UnitMixTest {
 protected:
  void TearDown() override {
    CloseAll();
    MixEnv().bounceBits = 0;
    SetProgramProcessesInFloat(false);
    UnitMixTest::TearDown();
  }

  // The float value of source frame i.
  static float SourceAt(int64_t i) { return static_cast<float>(8 * (i % 1000 + 1)) / 32768.0f; }

  // A one-track arrangement over a mono source whose frame i holds
  // 8 * (i % 1000 + 1): every frame tells where it was read from.
  ProjektInfo* Arr(int64_t length) {
    source_ = Wave("source", length, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(source_, length, [](int64_t i) { return 8 * (i % 1000 + 1); });
    ProjektInfo* a = Arrangement("second", 1, 44100, length);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    return a;
  }
  PlayListEntry* Object(SampleInfo* track, int64_t start, int64_t end, int64_t sourceIn = 0) {
    return projecttest::PlaceObject(track, source_, start, end, sourceIn);
  }
  ProjektInfo* source_ = nullptr;
};

struct ObjectSpec {
  int64_t start, end, fadeIn, fadeOut;
  bool autoCrossfade;
  int16_t fadeInShape = 0, fadeOutShape = 0;
  bool laneIn = false;  // an acting fade-in lane, at full level half way in
};

TEST_F(ObjectSecondPass, ASurroundTrackHearsTheSameFramesInItsBusInput) {
  const struct Case {
    const char* what;
    std::vector<ObjectSpec> objects;
    bool shapedFadeOut;  // track flag 0x1000
    int64_t position;
    int32_t frames, offset;
    uint32_t half = 0;  // kSiLeftTrack or kSiRightTrack: a one-channel half of a linked pair
  } cases[] = {
      {"one object, both fades in the block", {{100, 900, 300, 200, false}}, true, 0, 1024, 0},
      {"the block ends inside the fade-in", {{100, 900, 300, 200, false}}, true, 0, 250, 37},
      {"the block starts inside the fade-in", {{100, 900, 300, 200, false}}, true, 250, 512, 0},
      {"the block starts inside the fade-out", {{100, 900, 300, 200, false, 60, -40}}, true, 800, 300, 11},
      {"fade-out played as read", {{100, 900, 300, 200, false}}, false, 0, 1024, 5},
      {"a crossfade adds the later object", {{0, 600, 100, 200, false}, {400, 1000, 200, 100, true}}, true, 0,
       1024, 0},
      {"the later object cuts the earlier", {{0, 600, 100, 200, false}, {400, 1000, 200, 100, false}}, true, 0,
       1024, 3},
      {"a gap between two objects", {{0, 300, 50, 50, false}, {500, 900, 50, 50, false}}, true, 0, 1024, 0},
      {"the block inside the gap's second object", {{0, 300, 50, 50, false}, {500, 900, 50, 50, false}}, true, 450,
       200, 64},
      {"left half of a linked pair", {{0, 600, 100, 200, false}, {400, 1000, 200, 100, true}}, true, 0, 1024, 9,
       kSiLeftTrack},
      {"right half of a linked pair", {{100, 900, 300, 200, false}}, true, 250, 512, 0, kSiRightTrack},
      {"an acting fade-in lane", {{100, 900, 300, 200, false, 0, 0, true}}, true, 200, 300, 20},
  };
  SetProgramProcessesInFloat(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(4096);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround;
    if (c.half != 0) {
      t->si_Channels = 1;
      t->si_Flags |= c.half;
    }
    if (c.shapedFadeOut) t->si_MixFlags |= kTrackShapedFadeOut;
    else t->si_MixFlags &= ~kTrackShapedFadeOut;
    int64_t sourceIn = 0;
    for (const ObjectSpec& s : c.objects) {
      PlayListEntry* o = Object(t, s.start, s.end, sourceIn);
      sourceIn += 1234;  // each object reads elsewhere
      o->ple_FadeIn = o->ple_FadeInLen = static_cast<int32_t>(s.fadeIn);
      o->ple_FadeOut = o->ple_FadeOutLen = static_cast<int32_t>(s.fadeOut);
      o->ple_FadeShape[0] = s.fadeInShape;
      o->ple_FadeShape[1] = s.fadeOutShape;
      o->ple_Gain = 0xC000;
      if (s.autoCrossfade) o->ple_Flags |= kObjectAutoCrossfade;
      if (s.laneIn) Lane(o, 0, {{s.fadeIn / 2, 32767.0f}}, true);
    }
    AudioOutUnit& u = Unit(a, 1024);
    TrackBusInput& in = t->si_MixSettings.busInput;
    ASSERT_NE(in.read, nullptr);
    t->si_TrackFlags |= kBusReplace;
    MixEnv().bounceBits = 8;
    ZeroFrames(in.read, c.frames, 0, 0);
    in.fill = c.frames;
    MixJob job;
    job.project = a;
    std::vector<float> objects(2 * 2048, 7.0f), track(2 * 2048, 0.0f);
    int filled = 0;
    ASSERT_EQ(RenderTrackObjects(&u, &job, t, objects.data(), track.data(), c.position, c.frames, c.offset, 0,
                                 &filled),
              1);
    bool heard = false;
    for (int i = 0; i < c.frames; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        const float want = i < filled ? track[2 * (c.offset + i) + ch] : 0.0f;
        heard = heard || want != 0.0f;
        ASSERT_FLOAT_EQ(in.read[2 * i + ch], want) << "frame " << i << " channel " << ch;
      }
    }
    EXPECT_TRUE(heard);
    CloseAll();
  }
}

// An object whose fade-in lane (0) or fade-out lane (1) acts is faded by
// that lane's curve instead of its fade shape, in either engine, in one
// block or in blocks that end inside the fade; a lane that does not act
// leaves the fade to its shape. The object [100, 900) fades in and out over
// 300 frames; each lane has one point 150 frames into its fade.
TEST_F(ObjectSecondPass, AnActingFadeLaneShapesTheFade) {
  constexpr int64_t kS = 100, kE = 900, kFade = 300;
  const struct Case {
    const char* what;
    int lane;        // 0 fade-in, 1 fade-out
    bool acts;
    float point;     // the value 150 frames into the fade
  } cases[] = {
      {"fade-in lane: full level half way in", 0, true, 32767.0f},
      {"fade-in lane that does not act: the straight fade", 0, false, 32767.0f},
      {"fade-out lane: full level throughout", 1, true, 32767.0f},
      {"fade-out lane that does not act: the straight fade", 1, false, 32767.0f},
  };
  // The gain the frame t of the fade should get.
  const auto want = [&](const Case& c, int64_t t) -> double {
    if (c.lane == 0) {
      if (!c.acts) return static_cast<double>(t) / kFade;
      return t < 150 ? t / 150.0 : 1.0;  // from silence to the point, then flat
    }
    if (!c.acts) return static_cast<double>(kFade - t) / kFade;
    return 1.0;
  };
  for (const bool floatEngine : {true, false})
  for (const int32_t block : {1024, 128})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (floatEngine ? ", float" : ", 16-bit") + ", blocks of " +
                 std::to_string(block));
    SetProgramProcessesInFloat(floatEngine);
    ProjektInfo* a = Arr(2048);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* o = Object(t, kS, kE);
    o->ple_FadeIn = o->ple_FadeInLen = kFade;
    o->ple_FadeOut = o->ple_FadeOutLen = kFade;
    o->ple_Gain = 0xFFFF;
    Lane(o, c.lane, {{150, c.point}}, c.acts);
    AudioOutUnit& u = Unit(a, 1024);
    MixJob job;
    job.project = a;
    std::vector<float> heard(2 * 1024, 0.0f);
    for (int64_t p = 0; p < 1024; p += block) {
      std::vector<float> objects(2 * 1024, 0.0f), track(2 * 1024, 0.0f);
      int filled = 0;
      ASSERT_EQ(RenderTrackObjects(&u, &job, t, objects.data(), track.data(), p, block, 0, 0, &filled), 1);
      std::copy(track.begin(), track.begin() + 2 * block, heard.begin() + 2 * p);
    }
    for (int64_t f = kS; f < kE; ++f) {
      double g = 1.0;
      if (f < kS + kFade && c.lane == 0) g = want(c, f - kS);
      if (f < kS + kFade && c.lane == 1) g = static_cast<double>(f - kS) / kFade;
      if (f >= kE - kFade && c.lane == 1) g = want(c, f - (kE - kFade));
      if (f >= kE - kFade && c.lane == 0) g = static_cast<double>(kE - f) / kFade;
      const double expected = SourceAt(f - kS) * g;
      ASSERT_NEAR(heard[2 * f], expected, 2e-3 * SourceAt(f - kS) + 1e-6) << "frame " << f;
      ASSERT_NEAR(heard[2 * f + 1], expected, 2e-3 * SourceAt(f - kS) + 1e-6) << "frame " << f;
    }
    CloseAll();
  }
}

// At the largest device buffer a rear-pair bounce hears a surround track
// through its bus input exactly as plain play hears the track: the second
// pass finds its scratch block big enough and takes it without allocating.
TEST_F(ObjectSecondPass, TheLargestBufferCarriesTheSecondPassWithoutAllocating) {
  constexpr int32_t kFrames = 65536;
  SetProgramProcessesInFloat(true);
  std::vector<float> heard[2];
  for (const uint32_t bounce : {0u, 8u}) {
    SCOPED_TRACE(bounce);
    ProjektInfo* a = Arr(3 * kFrames);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround | kTrackShapedFadeOut;
    const int64_t cuts[][2] = {{100, 70000}, {60000, 140000}, {150000, 3 * kFrames}};
    for (const auto& cut : cuts) {
      PlayListEntry* o = Object(t, cut[0], cut[1], cut[0] % 997);
      o->ple_FadeIn = o->ple_FadeInLen = 9000;
      o->ple_FadeOut = o->ple_FadeOutLen = 10000;
      o->ple_Flags |= kObjectAutoCrossfade;
    }
    MixEnv().bounceBits = bounce;
    AudioOutUnit& u = Unit(a, kFrames);
    MixMultitrackBuffer(&u, 0, 1);  // the first buffer may touch what play start left cold
    heard[bounce != 0].reserve(4 * static_cast<size_t>(kFrames));
    DspAllocProbe probe;
    for (int b = 1; b < 3; ++b) {
      ASSERT_EQ(MixMultitrackBuffer(&u, 0, 1), 1);
      heard[bounce != 0].insert(heard[bounce != 0].end(), u.mixBuffer, u.mixBuffer + 2 * kFrames);
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_EQ((t->si_TrackFlags & kBusReplace) != 0, bounce != 0);
    MixEnv().bounceBits = 0;
    CloseAll();
  }
  ASSERT_EQ(heard[0].size(), heard[1].size());
  ASSERT_GT(*std::max_element(heard[0].begin(), heard[0].end()), 0.01f);
  for (size_t i = 0; i < heard[0].size(); ++i) ASSERT_FLOAT_EQ(heard[1][i], heard[0][i]) << "sample " << i;
}

// With option 65 on, holding Shift hears a fade that carries its object
// through the room as if the fade were not shaped (the object's gain
// only), the fade-in and the fade-out alike; without Shift the fade shapes
// it. Each render is held against the same object with the region marked
// not shaped.
TEST_F(ObjectSecondPass, ShiftWithOption65HearsATransitionUnshaped) {
  static bool shift = false;
  // A panner of the test's own that moves the object to the left only
  // while its fade's lane acts: the fade, not the panner, is under test.
  SurroundPannerHooks panner;
  panner.processSurroundAutomation = [](ProjektInfo*, SampleInfo*, PlayListEntry* object, float* buffer,
                                        int64_t start, int64_t end, int type, int) {
    RubberBand* lane = FindAutomationLane(object, type);
    if (lane == nullptr || (lane->laneFlags & kLaneActs) == 0) return 0;
    for (int64_t i = 0; i < end - start; ++i) {
      buffer[2 * i] = 0.75f * (buffer[2 * i] + buffer[2 * i + 1]);
      buffer[2 * i + 1] = 0.0f;
    }
    return 1;
  };
  SetSurroundPannerHooks(panner);
  SetShellStateHooks({[](int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }, [] { return shift; }});
  SetProgramProcessesInFloat(true);
  constexpr int64_t kS = 0, kE = 1000, kFade = 400;
  const auto render = [&](int lane, uint32_t plainMark) {
    ProjektInfo* a = Arr(2048);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* o = Object(t, kS, kE);
    o->ple_FadeIn = o->ple_FadeInLen = kFade;
    o->ple_FadeOut = o->ple_FadeOutLen = kFade;
    o->ple_Gain = 0xA000;
    o->ple_State |= plainMark;
    SurroundSetup* setup = GetObjectSurroundSetup(o, 1);
    EXPECT_NE(setup, nullptr);
    const int64_t from = lane == 6 ? 0 : kE - kFade;
    Lane(o, lane, {{from, -32768.0f}, {from + kFade, 32767.0f}}, true);
    AudioOutUnit& u = Unit(a, 1024);
    MixJob job;
    job.project = a;
    std::vector<float> objects(2 * 1024, 0.0f), track(2 * 1024, 0.0f);
    int filled = 0;
    EXPECT_EQ(RenderTrackObjects(&u, &job, t, objects.data(), track.data(), 0, 1024, 0, 0, &filled), 1);
    CloseAll();
    return track;
  };
  const struct Case {
    const char* what;
    int lane;
    uint32_t plainMark;
    int64_t from;  // the fade's first frame
  } cases[] = {
      {"fade-in", 6, kObjFadeInPlain, 0},
      {"fade-out", 8, kObjFadeOutPlain, kE - kFade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shift = false;
    const std::vector<float> plain = render(c.lane, c.plainMark);
    const std::vector<float> faded = render(c.lane, 0);
    shift = true;
    const std::vector<float> held = render(c.lane, 0);
    shift = false;
    for (int64_t f = c.from; f < c.from + kFade; ++f) {
      ASSERT_FLOAT_EQ(held[2 * f], plain[2 * f]) << "frame " << f;
      ASSERT_FLOAT_EQ(held[2 * f + 1], plain[2 * f + 1]) << "frame " << f;
    }
    // A quarter into the fade the shaped one is clearly lower.
    const int64_t q = c.lane == 6 ? c.from + kFade / 4 : c.from + 3 * kFade / 4;
    EXPECT_LT(std::abs(faded[2 * q]) + std::abs(faded[2 * q + 1]),
              0.5f * (std::abs(plain[2 * q]) + std::abs(plain[2 * q + 1])));
  }
  SetShellStateHooks({});
  SetSurroundPannerHooks(SurroundPannerHooks{});
}

// A member that keeps ringing after its input ends, as an echo or reverb
// does: it adds a constant to whatever it is fed.
class Ringing : public GainEffect {
 public:
  explicit Ringing(AudioEffectId id) : GainEffect(1.0f) { SetEffectIdField(id); }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    if ((GetProcessingFormat() & 1) == 0) return 0;
    auto* f = reinterpret_cast<float*>(buffer);
    for (int32_t i = 0; i < bytes / 4; ++i) f[i] += 0.125f;
    return 0;
  }
};

// An object whose effect chain holds an active echo or reverb rings on
// after its end for the effect-tail time: the mix asks the chains when it
// re-examines them (refresh 0x2) and keeps the answer for the blocks
// between. Another effect, or an echo switched off, gives no tail.
TEST_F(ObjectSecondPass, AnEchoInTheObjectChainRingsOnAfterItsEnd) {
  const struct Case {
    const char* what;
    AudioEffectId id;
    bool on;
    bool rings;
  } cases[] = {
      {"an echo", 30, true, true},
      {"a reverb", 45, true, true},
      {"an echo switched off", 30, false, false},
      {"an effect of another group", 81, true, false},
  };
  SetProgramProcessesInFloat(true);
  MixEnv().effectTailMs = 100;  // 4410 frames
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(20000);
    SampleInfo* t = GetTrackByIndex(a, 0);
    PlayListEntry* o = Object(t, 0, 1000);
    o->ple_Gain = 0xFFFF;
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    auto* member = new Ringing(c.id);
    ASSERT_GE(chain->AppendEffect(member), 0);
    if (!c.on) member->SetOn(false);
    CAudioEffect* chains[1] = {chain};
    o->ple_Effects = chains;
    o->ple_EffectCount = 1;
    MixJob job;
    job.project = a;
    PrepareObjectChainsForPlay(a, o);
    std::vector<float> objects(2 * 512), track(2 * 512);
    // The play start re-examines the chains; the tail's blocks do not.
    for (const int64_t p : {0, 512, 1024, 4096, 5120}) {
      SCOPED_TRACE(p);
      std::fill(track.begin(), track.end(), 0.0f);
      int filled = 0;
      ASSERT_EQ(RenderTrackObjects(nullptr, &job, t, objects.data(), track.data(), p, 512, 0, p == 0 ? 2 : 0, &filled),
                1);
      const int64_t end = c.rings ? 1000 + 4410 : 1000;
      const int64_t heard = std::clamp<int64_t>(end - p, 0, 512);
      EXPECT_EQ(filled, heard);
      // The tail is the ringing member fed silence.
      if (heard > 0 && p + heard > 1000) {
        EXPECT_NEAR(track[2 * (heard - 1)], 0.125f, 1e-6f);
      }
    }
    o->ple_Effects = nullptr;
    o->ple_EffectCount = 0;
    StopObjectChainsPlay(o);
    chain->LocalPlayStop();
    chain->GlobalPlayStop();
    chain->Release(true);
    CloseAll();
  }
  MixEnv().effectTailMs = 0;
}

}  // namespace
}  // namespace rx
