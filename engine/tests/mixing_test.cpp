#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/mixer/mixer_wrappers.h"
#include "effects/services/project_objectfx.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/test_effects.h"
#include "effects/compute/dynamics_state.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/core/pools.h"
#include "engine/storage/systembase.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/mix_chains.h"
#include "engine/mixing/mix_curves.h"
#include "engine/playback/dither.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/mixing/track_slots.h"
#include "engine/mixing/track_phase.h"
#include "engine/project/undo.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/output/multichannel_export.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/object_play.h"
#include "engine/playback/output_units.h"
#include "engine/playback/output_recording.h"
#include "platform/base/writefault.h"
#include "engine/project/project_shell.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/samples.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/output_fake_source.h"
#include "effects/compute/distortion_curve.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/plugin_block.h"
#include "engine/storage/storage_reader.h"
#include "engine/storage/streamed_source.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/dsp/eq_design.h"
#include "platform/base/realtime_watch.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// ---- mix state ---------------------------------------------------------------------------------

TEST(MixState, EqBandDefaults) {
  EqBand four[4], three[3];
  InitEqBands(four, 4);
  InitEqBands(three, 3);
  const float freq4[] = {100, 1000, 10000, 5000};
  const int type4[] = {1, 0, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(four[i].frequency, freq4[i]) << i;
    EXPECT_EQ(four[i].type, type4[i]) << i;
    EXPECT_EQ(four[i].quality, 1.0f);
  }
  EXPECT_EQ(three[2].frequency, 10000.0f);
  // Four flat peaking bands are silent; a type 4 band runs at 0 dB.
  EqBand flat[4];
  InitEqBands(flat, 4);
  for (auto& b : flat) b.type = 0;
  EXPECT_FALSE(EqBandsActive(flat, 4));
  flat[2].type = 4;
  EXPECT_TRUE(EqBandsActive(flat, 4));
}

TEST(MixState, FilterResetClearsOrFlushes) {
  FilterSectionState s[2]{};
  for (auto& x : s) {
    x.w[0] = 0.5f;
    for (int k = 6; k < 14; ++k) x.w[k] = (k % 2) != 0 ? 1e-12f : 0.25f;
  }
  ResetFilterStates(s, 2, 0);
  EXPECT_EQ(s[1].w[0], 0.5f);
  EXPECT_EQ(s[1].w[7], 0.0f);   // below 2^-31: flushed
  EXPECT_EQ(s[1].w[6], 0.25f);  // kept
  ResetFilterStates(s, 2, 3);
  for (int k = 6; k < 14; ++k) EXPECT_EQ(s[0].w[k], 0.0f) << k;
}

class MixProjectTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetPlaySpeedControl();
    Playback().outputUnitMode = 0;
    Playback().bounceState = 0;
    MixEnv().mixerOptions = 0;
    MixEnv().settingsFlags = 0;
    MixEnv().scrubTrack = -1;
    PunchState() = 0;
    MixEnv().effectTailMs = 0;
    MixEnv().recordingActive = 0;
    SetPunchRangeSource(nullptr);
    SetPlayedSegmentSink(nullptr);
  }
  void TearDown() override {
    ReleaseUnitMix(&unit_);
    SetDynamicsEnvironment(DynamicsEnvironment());
    SetPunchRangeSource(nullptr);
    SetPlayedSegmentSink(nullptr);
    MixEnv().scrubTrack = -1;
    MixEnv().mixerOptions = 0;
    MixEnv().settingsFlags = 0;
    ProjectTest::TearDown();
  }

  // A mono memory wave whose frame i holds value(i).
  template <typename F>
  ProjektInfo* Source(int64_t frames, F value) {
    ProjektInfo* w = Wave("source", frames, 44100, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    if (w != nullptr) projecttest::FillMonoWave(w, frames, value);
    return w;
  }
  ProjektInfo* Constant(int16_t v, int64_t frames = 20000) {
    return Source(frames, [v](int64_t) { return v; });
  }

  PlayListEntry* AddObject(SampleInfo* track, ProjektInfo* source, int64_t start, int64_t end, int64_t in = 0) {
    return projecttest::PlaceObject(track, source, start, end, in);
  }

  ProjektInfo* Arr(int tracks, int64_t length = 20000) {
    ProjektInfo* a = Arrangement("mix", std::min(tracks, 2), 44100, length);
    EXPECT_NE(a, nullptr);
    while (a->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
    GetMasterMixState(a, 0, 0);
    return a;
  }
  SampleInfo* Track(ProjektInfo* a, int i) { return GetTrackByIndex(a, i); }
  // Tracks left and left + 1 become the one-channel halves of a linked pair.
  void LinkPair(ProjektInfo* a, int left) {
    for (int h = 0; h < 2; ++h) {
      Track(a, left + h)->si_Channels = 1;
      Track(a, left + h)->si_Flags |= h == 0 ? kSiLeftTrack : kSiRightTrack;
    }
  }

  // Gives the object one chain (held in `holder`) of a single 0.5 gain.
  static CAudioEffChain* AttachHalfGainChain(PlayListEntry* o, CAudioEffect** holder) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    if (chain == nullptr || chain->AppendEffect(new GainEffect(0.5f)) < 0) return nullptr;
    holder[0] = chain;
    o->ple_Effects = holder;
    o->ple_EffectCount = 1;
    return chain;
  }

  // Prepares the unit on the arrangement: float device data, no device.
  AudioOutUnit& Unit(ProjektInfo* a, int frames, int64_t position = 0, uint32_t mode = 0) {
    AudioOutUnit& u = unit_;
    projecttest::AimUnitAt(u, a, frames, position);
    u.bufferCount = 2;
    u.outputSubformat = kOutputFloat;
    u.playModeCopy = static_cast<int32_t>(mode);
    u.endState = 0;
    for (auto& t : targets_) t.assign(2 * static_cast<size_t>(frames), 0.0f);
    for (int i = 0; i < 2; ++i) u.renderTargets[i] = reinterpret_cast<uint8_t*>(targets_[i].data());
    EXPECT_EQ(PrepareUnitMix(&u), 1);
    return u;
  }
  const float* Device() const { return targets_[unit_.ringIndex].data(); }
  // Another unit on the arrangement, beside the fixture's: float device data
  // in `targets`, device slot `slot`, prepared for play at 0.
  static void PrepareOtherUnit(AudioOutUnit& u, std::vector<float> (&targets)[2], ProjektInfo* a, int frames,
                               int slot) {
    projecttest::AimUnitAt(u, a, frames, 0);
    u.bufferCount = 2;
    u.outputSubformat = kOutputFloat;
    u.deviceSlot = slot;
    for (int i = 0; i < 2; ++i) {
      targets[i].assign(2 * static_cast<size_t>(frames), 0.0f);
      u.renderTargets[i] = reinterpret_cast<uint8_t*>(targets[i].data());
    }
    ASSERT_EQ(PrepareUnitMix(&u), 1);
  }

  // Mixes [position, position + frames) of the arrangement into a fresh buffer.
  std::vector<float> MixRange(ProjektInfo* a, int64_t position, int32_t frames) {
    AudioOutUnit& u = unit_.mixBuffer != nullptr ? unit_ : Unit(a, frames);
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f), track(out.size()), temp(out.size());
    MixJob job;
    job.project = a;
    job.position = position;
    EXPECT_EQ(MixProjectBlock(&u, &job, out.data(), track.data(), temp.data(), position, frames, 0, 0), 1);
    return out;
  }

  // Mixes `blocks` blocks of `frames` of the arrangement from its start and
  // appends them to out; every second block starts wrapOffset frames into
  // the buffers, as a loop's wrap has it.
  void MixBlocksWithWrapOffset(AudioOutUnit* u, ProjektInfo* a, int blocks, int32_t frames, int32_t wrapOffset,
                               std::vector<float>* out) {
    std::vector<float> block(2 * static_cast<size_t>(frames)), track(block.size()), temp(block.size());
    MixJob job;
    job.project = a;
    int64_t position = 0;
    for (int k = 0; k < blocks; ++k) {
      const int32_t offset = k % 2 == 1 ? wrapOffset : 0, n = frames - offset;
      std::fill(block.begin(), block.end(), 0.0f);
      job.position = position;
      ASSERT_EQ(MixProjectBlock(u, &job, block.data(), track.data(), temp.data(), position, n, offset, 0), 1);
      out->insert(out->end(), block.begin(), block.end());
      position += n;
    }
  }

  AudioOutUnit unit_;
  std::vector<float> targets_[2];
};

TEST_F(MixProjectTest, MasterStateAndNewTrackDefaults) {
  ProjektInfo* wave = Constant(0, 100);
  EXPECT_EQ(GetMasterMixState(wave, 0, 0), nullptr);
  EXPECT_NE(GetMasterMixState(wave, 0, 1), nullptr);
  ProjektInfo* a = Arr(2);
  MasterMixState* m = GetMasterMixState(a, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetMasterMixState(a, 0xffff, 0), m);
  EXPECT_EQ(GetMasterMixState(a, 1, 0), nullptr);
  EXPECT_EQ(GetMasterMixState(nullptr, 0, 1), nullptr);
  const uint8_t order[] = {72, 70, 4, 69, 2, 200, 39, 74, 71, 75, 38, 73, 0};
  for (int i = 0; i < 2; ++i) {
    const TrackMixSettings& t = Track(a, i)->si_MixSettings;
    EXPECT_EQ(t.flags, 0x40u);
    EXPECT_EQ(0, std::memcmp(t.slotOrder, order, sizeof order));
    EXPECT_EQ(t.volume, 0x7fff);
    EXPECT_EQ(t.dynamics.Type, 1);
    EXPECT_EQ(t.dynamics.Attack, 50.0f);
    EXPECT_EQ(t.echo.feedback, 9830);
    EXPECT_EQ(t.reverb.damping, 0.75f);
  }
  // A copy owns nothing of its source: not its bus input, not its
  // distortion table.
  SampleInfo* from = Track(a, 0);
  SampleInfo* to = Track(a, 1);
  int16_t curve[4] = {};
  from->si_MixSettings.dynamics.distortionTable = curve;
  EnsureBusInput(from, 64);
  CopyTrackMixState(from, to);
  EXPECT_EQ(to->si_MixSettings.dynamics.distortionTable, nullptr);
  EXPECT_NE(to->si_MixSettings.busInput.memory, from->si_MixSettings.busInput.memory);
  from->si_MixSettings.dynamics.distortionTable = nullptr;
}

// What a settings copy carries by its flags: levels only, the settings,
// its own echo buffers, the routing and the track flag word.
TEST_F(MixProjectTest, CopyTrackMixSettingsByFlags) {
  constexpr uint32_t kSrcFlags = kTrackMute | kTrackSolo | kTrackShapedFadeOut | 0x20000u;
  constexpr uint32_t kDstFlags = kTrackArmed | kTrackOff;
  struct Case {
    const char* name;
    uint32_t flags;
    bool settings, ownEcho, routing;
    uint32_t mixFlags;
  };
  const Case cases[] = {
      {"levels only", kCopyMixLevelsOnly, false, false, false, kDstFlags},
      {"settings", 0, true, false, false, kDstFlags},
      {"settings with their own echo", kCopyMixSetUp, true, true, false, kDstFlags},
      {"routing disarms on a new input", kCopyMixRouting, true, false, true, kTrackOff},
      {"routing keeps the arming when asked", kCopyMixRouting | kCopyMixKeepArmed, true, false, true, kDstFlags},
      {"routing and the whole flag word", kCopyMixRouting | kCopyMixFlagsWhole, true, false, true, kSrcFlags},
      {"routing and the flag word but its kept bits", kCopyMixRouting | kCopyMixFlagsMasked, true, false, true,
       kTrackMute | kTrackSolo | 0x20000u | kTrackArmed | kTrackOff},
  };
  ProjektInfo* a = Arr(2);
  SampleInfo* src = Track(a, 0);
  SampleInfo* dst = Track(a, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackMixSettings& from = src->si_MixSettings;
    TrackMixSettings& to = dst->si_MixSettings;
    FreeEchoBuffers(&to.echo, &to.reverb);
    InitTrackMixSettings(&from);
    InitTrackMixSettings(&to);
    from.volume = 1000;
    from.gain = 2000;
    from.pan = -500;
    from.eq.bands[1].gain = 6.0f;
    from.echo.flags |= kEchoOn;
    from.echo.buffer = &from;  // stands for the source's buffer: never shared
    src->si_MixFlags = kSrcFlags;
    src->si_OutputNumber = 3;
    src->si_InputDevice = 5;
    src->si_InputMode = 2;
    dst->si_MixFlags = kDstFlags;
    dst->si_OutputNumber = 0;
    dst->si_InputDevice = 1;
    dst->si_InputMode = 4;
    CopyTrackMixSettings(a, dst, src, c.flags);
    EXPECT_EQ(to.volume, 1000);
    EXPECT_EQ(to.gain, 2000);
    EXPECT_EQ(to.pan, -500);
    EXPECT_EQ(to.eq.bands[1].gain, c.settings ? 6.0f : 0.0f);
    EXPECT_EQ((to.echo.flags & kEchoOn) != 0, c.settings);
    EXPECT_NE(to.echo.buffer, static_cast<void*>(&from));
    EXPECT_EQ(to.echo.buffer != nullptr, c.ownEcho);
    EXPECT_EQ(dst->si_OutputNumber, c.routing ? 3 : 0);
    EXPECT_EQ(dst->si_InputDevice, c.routing ? 5 : 1);
    EXPECT_EQ(dst->si_InputMode, c.routing ? 2 : 4);
    EXPECT_EQ(dst->si_MixFlags, c.mixFlags);
    from.echo.buffer = nullptr;
  }
  FreeEchoBuffers(&dst->si_MixSettings.echo, &dst->si_MixSettings.reverb);
  CloseProjekt(a, 0);
}

// What a settings copy takes beside the settings by its flags: its own copy
// of the aux sends (0x80000), the plug-in slots (0x20000: the target's go,
// and without a plug-in host the source's cannot be copied, so none are
// shared), and the effect chains shared with the source instead of
// duplicated (0x1000). Without a flag the target keeps its own.
TEST_F(MixProjectTest, CopyTrackMixSettingsTakesSendsSlotsAndChains) {
  ProjektInfo* a = Arr(2);
  TrackMixSettings& from = Track(a, 0)->si_MixSettings;
  TrackMixSettings& to = Track(a, 1)->si_MixSettings;
  const float level = 0.5f;
  int32_t levelWord;
  std::memcpy(&levelWord, &level, sizeof levelWord);
  int32_t sends[2 + 3] = {1, 0, 1, 0x2, levelWord};
  TrackMixSettings made{};
  made.auxSends = sends;
  ASSERT_EQ(CopyAuxSends(&made, &from), 1);
  ASSERT_NE(from.auxSends, static_cast<void*>(sends));
  int sourceSlots[3] = {}, ownSlots[3] = {};
  from.pluginPre = &sourceSlots[0];
  from.pluginPost = &sourceSlots[1];
  from.dxChain = &sourceSlots[2];

  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  ASSERT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
  CAudioEffect* one = chain;
  from.fxChains = CopyEffectChainArray(&one, 1, nullptr, 0);
  from.fxChainCount = 1;
  chain->Release();  // the source's array holds it now

  struct Case {
    const char* name;
    uint32_t flags;
    bool sends, slots, shared;
  };
  const Case cases[] = {
      {"settings alone", 0, false, false, false},
      {"aux sends", kCopyMixAuxSends, true, false, false},
      {"plug-in slots", kCopyMixPluginSlots, false, true, false},
      {"chains shared", kCopyMixFlagsWhole, false, false, true},
      {"everything", kCopyMixAuxSends | kCopyMixPluginSlots | kCopyMixFlagsWhole, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    to.pluginPre = &ownSlots[0];
    to.pluginPost = &ownSlots[1];
    to.dxChain = &ownSlots[2];
    CopyTrackMixSettings(a, Track(a, 1), Track(a, 0), c.flags);
    if (c.sends) {
      ASSERT_NE(to.auxSends, nullptr);
      EXPECT_NE(to.auxSends, from.auxSends);
      EXPECT_EQ(std::memcmp(to.auxSends, sends, sizeof sends), 0);
    } else {
      EXPECT_EQ(to.auxSends, nullptr);
    }
    EXPECT_EQ(to.pluginPre, c.slots ? nullptr : &ownSlots[0]);
    EXPECT_EQ(to.pluginPost, c.slots ? nullptr : &ownSlots[1]);
    EXPECT_EQ(to.dxChain, c.slots ? nullptr : &ownSlots[2]);
    ASSERT_EQ(to.fxChainCount, 1);
    EXPECT_EQ(to.fxChains[0] == from.fxChains[0], c.shared);
    FreeAuxSends(&to);
  }
  to.pluginPre = to.pluginPost = to.dxChain = nullptr;
  from.pluginPre = from.pluginPost = from.dxChain = nullptr;
  CloseProjekt(a, 0);
}

// ---- objects -----------------------------------------------------------------------------------

TEST_F(MixProjectTest, LinearCrossfadeKeepsTheLevelAndACutWithoutIt) {
  for (const bool automatic : {true, false}) {
    ProjektInfo* src = Constant(16384);  // 0.5
    ProjektInfo* a = Arr(1);
    SampleInfo* t = Track(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* first = AddObject(t, src, 0, 1000);
    PlayListEntry* second = AddObject(t, src, 800, 2000);
    first->ple_FadeOutLen = 200;
    second->ple_FadeInLen = 200;
    if (automatic) second->ple_Flags |= kObjectAutoCrossfade;
    const std::vector<float> out = MixRange(a, 0, 2000);
    for (int i = 0; i < 2000; ++i) {
      const float expected = automatic || i < 800 || i >= 1000 ? 0.5f : 0.5f * static_cast<float>(i - 800) / 200.0f;
      ASSERT_NEAR(out[2 * i], expected, 2e-3) << (automatic ? "crossfade " : "cut ") << i;
      ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "a mono source sounds in both channels, frame " << i;
    }
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

TEST_F(MixProjectTest, FadeShapes) {
  struct Case {
    const char* name;
    int16_t shape;
    bool cosine;
    float atQuarter;  // gain a quarter into the fade
  };
  const Case cases[] = {
      {"straight", 0, false, 0.25f},
      {"fast start", 100, false, 0.4375f},
      {"slow start", -100, false, 0.0625f},
      {"raised cosine", 100, true, 0.5f * (1.0f - std::cos(3.1415925f / 4.0f))},
  };
  for (const Case& c : cases) {
    ProjektInfo* src = Constant(16384);
    ProjektInfo* a = Arr(1);
    PlayListEntry* o = AddObject(Track(a, 0), src, 0, 4000);
    o->ple_FadeInLen = 1000;
    o->ple_FadeShape[0] = c.shape;
    if (c.cosine) o->ple_Flags |= kObjCosineFadeIn;
    const std::vector<float> out = MixRange(a, 0, 2000);
    EXPECT_NEAR(out[2 * 250], 0.5f * c.atQuarter, 2e-3) << c.name;
    EXPECT_NEAR(out[2 * 1500], 0.5f, 1e-4) << c.name;
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

// The fade curve by forward differences, sample by sample: first gain
// start / 65535 + p (l + m p / 2), first step l + m p, step increment m;
// a stereo frame's two samples share a gain and advance two steps.
std::vector<float> CurveByDifferences(std::vector<float> block, double start, double end, double length, int shape,
                                      int64_t p, int channels) {
  const double h = (end - start) / length / 65535.0;
  const float l = static_cast<float>(h * (shape + 100) * 0.01);
  const double m = 2.0 * (h - l) / length;
  double gain = start / 65535.0 + p * (l + m * p / 2.0), step = l + m * p;
  const size_t per = channels == 2 ? 2 : 1;
  for (size_t i = 0; i + per <= block.size(); i += per) {
    for (size_t k = 0; k < per; ++k) block[i + k] *= static_cast<float>(gain);
    for (size_t k = 0; k < per; ++k) {
      gain += step;
      step += m;
    }
  }
  return block;
}

// Tracks cut together ask for the same curves block after block; each call
// gets its own curve's gains, whatever came before it: calls differing in
// one thing only, more curves than are kept at once, a curve asked again
// shorter and longer than before, and blocks longer than a kept curve.
TEST(MixFadeCurves, EveryCallGetsItsOwnCurvesGains) {
  struct Case {
    const char* name;
    bool in;
    uint32_t gain;
    int16_t shape;
    int64_t length, position, count;
    int channels;
  } cases[] = {
      {"in", true, 65535, 0, 22050, 4096, 2048, 2},
      {"in again", true, 65535, 0, 22050, 4096, 2048, 2},
      {"in, next position", true, 65535, 0, 22050, 4098, 2048, 2},
      {"in, shaped", true, 65535, 40, 22050, 4096, 2048, 2},
      {"in, longer fade", true, 65535, 0, 22052, 4096, 2048, 2},
      {"in, lower gain", true, 30000, 0, 22050, 4096, 2048, 2},
      {"in, one channel", true, 65535, 0, 22050, 4096, 2048, 1},
      {"out", false, 65535, 0, 22050, 4096, 2048, 2},
      {"in, shorter", true, 65535, 0, 22050, 4096, 300, 2},
      {"in, odd count", true, 65535, 0, 22050, 4096, 301, 2},
      {"in, past what is kept", true, 65535, 0, 22050, 4096, 9000, 2},
      {"in, past what is kept again", true, 65535, 0, 22050, 4096, 9000, 2},
      {"out, shaped, past what is kept", false, 65535, -70, 30000, 100, 12000, 2},
      {"in again after the others", true, 65535, 0, 22050, 4096, 2048, 2},
  };
  for (const Case& c : cases) {
    PlayListEntry o{};
    o.ple_Gain = c.gain;
    o.ple_FadeShape[0] = o.ple_FadeShape[1] = c.shape;
    std::vector<float> block(static_cast<size_t>(c.count));
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.25f + 0.5f * static_cast<float>((i * 7919) % 1000) / 1000.0f;
    const double g = c.gain;
    // A falling fade takes its shape mirrored.
    const std::vector<float> want =
        c.in ? CurveByDifferences(block, 0.0, g, static_cast<double>(c.length), c.shape, c.position, c.channels)
             : CurveByDifferences(block, g, 0.0, static_cast<double>(c.length), -c.shape, c.position, c.channels);
    if (c.in) FadeIn(block.data(), 0, &o, nullptr, c.length, c.position, c.count, c.channels);
    else FadeOut(block.data(), 0, &o, nullptr, c.length, c.position, c.count, c.channels);
    ASSERT_EQ(std::memcmp(block.data(), want.data(), sizeof(float) * block.size()), 0) << c.name;
  }
}

TEST_F(MixProjectTest, LoopWrapsAndMixShiftLowers) {
  ProjektInfo* src = Source(1000, [](int64_t i) { return i; });
  ProjektInfo* a = Arr(1);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 1000);
  o->ple_Flags |= kObjectLoop;
  o->ple_LoopStart = 100;
  o->ple_LoopEnd = 200;
  std::vector<float> out = MixRange(a, 0, 400);
  for (int i = 0; i < 400; ++i) {
    const int64_t s = i < 100 ? i : 100 + (i - 100) % 100;
    ASSERT_FLOAT_EQ(out[2 * i], static_cast<float>(s) / 32768.0f) << i;
  }
  a->pi_MixShift = 2;
  out = MixRange(a, 150, 1);
  EXPECT_NEAR(20.0 * std::log10(out[0] / (150.0f / 32768.0f)), -12.0, 0.1);
}

// A source decoded while it plays: before each block that reads the
// object, its reader is told which source frames the block reads.
TEST_F(MixProjectTest, AStreamedSourceIsPreparedForTheBlock) {
  struct Reader : SampleDataReader {
    std::vector<std::pair<int64_t, int64_t>> asked;
    int64_t ReadFrames(int64_t, void*, int64_t) override { return 0; }
    int64_t WriteFrames(int64_t, const void*, int64_t) override { return 0; }
    bool IsReadOnly() const override { return true; }
    int Kind() const override { return 1; }
    int FrameBytes() const override { return 2; }
    void Prepare(int64_t first, int64_t frames) override { asked.emplace_back(first, frames); }
  } reader;
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  AddObject(Track(a, 0), src, 1000, 3000, 500);
  // The source's data stays in memory; only its reader and kind are a
  // streamed file's.
  auto file = std::make_unique<SampleFileInfo>();
  file->sfi_Reader = &reader;
  SampleInfo* sample = ListFirstAs<SampleInfo>(&src->pi_Samples);
  sample->si_Extension = file.get();
  src->pi_FileFlags |= kSiReader;
  struct Case {
    int64_t position;
    std::vector<std::pair<int64_t, int64_t>> asked;
  };
  const Case cases[] = {
      {0, {}},              // before the object
      {900, {{500, 156}}},  // from the object's start
      {2000, {{1500, 256}}},
      {2900, {{2400, 100}}},  // up to the source's end
      {3500, {}},             // after it
  };
  for (const Case& c : cases) {
    reader.asked.clear();
    const std::vector<float> out = MixRange(a, c.position, 256);
    EXPECT_EQ(reader.asked, c.asked) << c.position;
  }
  sample->si_Extension = nullptr;
  src->pi_FileFlags &= ~kSiReader;
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

TEST_F(MixProjectTest, AFailedReadLeavesSilence) {
  ProjektInfo* src = Constant(16384);
  ProjektInfo* a = Arr(1);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 1000);
  std::vector<float> buffer(512, 7.0f);
  MixJob job;
  job.project = a;
  o->ple_SI->si_Width = 3;  // a width no reader knows: the read fails
  ASSERT_EQ(ObjectFill(nullptr, &job, o, Track(a, 0), buffer.data(), 256, 0, 0, 0, 1), 1);
  o->ple_SI->si_Width = 2;
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
}

// A source that ends inside the read: its values, then silence, whatever
// the object buffer held before (another track's sound), for a mono and a
// stereo source.
TEST_F(MixProjectTest, WhatASourceLeavesOutOfAReadIsSilent) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    ProjektInfo* src = Wave("short", 100, 44100, 16, kSiRam | (channels == 2 ? kSiStereo : 0u), channels);
    ASSERT_NE(src, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&src->pi_Samples);
    for (int64_t v = 0; v < 100 * channels;) {
      BlockEntry* b = FindBlockForSample(s, v);
      ASSERT_NE(b, nullptr);
      for (; v < b->be_EndSample && v < 100 * channels; ++v) {
        const int16_t x = 16384;
        std::memcpy(b->be_Memory + 2 * (v - b->be_FirstSample), &x, 2);
      }
    }
    ProjektInfo* a = Arr(1);
    PlayListEntry* o = AddObject(Track(a, 0), src, 0, 1000);
    std::vector<float> buffer(512, 7.0f);
    MixJob job;
    job.project = a;
    ASSERT_EQ(ObjectFill(nullptr, &job, o, Track(a, 0), buffer.data(), 256, 0, 0, 0, 1), 1);
    for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], i < 200 ? 0.5f : 0.0f) << i;
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

TEST_F(MixProjectTest, AnObjectWithAChainIsHeardThroughIt) {
  ProjektInfo* src = Source(1000, [](int64_t i) { return 8 * i; });
  ProjektInfo* a = Arr(1);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 1000);
  for (bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat);
    SetProgramProcessesInFloat(inFloat);
    CAudioEffect* chains[1] = {};
    CAudioEffChain* chain = AttachHalfGainChain(o, chains);
    ASSERT_NE(chain, nullptr);
    std::vector<float> buffer(2 * 256, 7.0f);
    MixJob job;
    job.project = a;
    const int r = ObjectFill(nullptr, &job, o, Track(a, 0), buffer.data(), 256, 100, 0, 100, 1);
    // A block that reaches the object's end stops the chain's local play.
    EXPECT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
    std::vector<float> objectBuffer(2 * 256), trackBuffer(2 * 256);
    int filled = 0;
    EXPECT_EQ(RenderObject(nullptr, &job, o, Track(a, 0), objectBuffer.data(), trackBuffer.data(), 256, 0, 900, 0,
                           &filled),
              1);
    EXPECT_FALSE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
    o->ple_Effects = nullptr;
    o->ple_EffectCount = 0;
    chain->LocalPlayStop();
    chain->GlobalPlayStop();
    chain->Release(true);
    SetProgramProcessesInFloat(false);
    ASSERT_EQ(r, 1);
    for (int i = 0; i < 256; ++i) {
      const float want = 0.5f * 8.0f * static_cast<float>(100 + i) / 32768.0f;
      ASSERT_NEAR(buffer[2 * i], want, 1.0f / 32768.0f) << i;
      ASSERT_NEAR(buffer[2 * i + 1], want, 1.0f / 32768.0f) << i;
    }
  }
}

// Effects that work on their block in place (dynamics, declipper,
// multiband dynamics and enhancer, brilliance) inside an object's chain,
// which the mix feeds from a fill source: each block is the object's audio,
// not whatever the buffer held before (they played silence), and it comes
// out in step with the object, as effects that read ahead do. A 1 kHz tone
// at -12 dBFS starting at 10000 frames comes out near its level, starting
// there.
TEST_F(MixProjectTest, InPlaceEffectsInAnObjectChainHearTheObjectInStep) {
  constexpr int64_t kFrames = 44100, kOnset = 10000;
  ProjektInfo* src = Source(kFrames, [](int64_t i) {
    return i < kOnset ? 0 : std::lrint(8192.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i - kOnset) / 44100.0));
  });
  ProjektInfo* a = Arr(1, kFrames);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, kFrames);
  for (const AudioEffectId id : {193, 235, 237, 238, 239, 400}) {
    SCOPED_TRACE(testing::Message() << "effect " << id);
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    CAudioEffect* effect = CreateAudioEffect(id, nullptr, 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_GE(chain->AppendEffect(effect), 0);
    effect->SetOn(true);
    effect->SetBypass(false);
    CAudioEffect* holder[1] = {chain};
    o->ple_Effects = holder;
    o->ple_EffectCount = 1;
    std::vector<float> out;
    for (int64_t at = 0; at + 512 <= kFrames; at += 512) {
      const std::vector<float> block = MixRange(a, at, 512);
      out.insert(out.end(), block.begin(), block.end());
    }
    ReleaseUnitMix(&unit_);
    o->ple_Effects = nullptr;
    o->ple_EffectCount = 0;
    chain->LocalPlayStop();
    chain->GlobalPlayStop();
    chain->Release(true);
    int64_t onset = -1;
    for (size_t f = 0; f < out.size() / 2 && onset < 0; ++f)
      if (std::fabs(out[2 * f]) > 0.01f) onset = static_cast<int64_t>(f);
    EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(kOnset), 64.0);
    // The level over the second half, past any settling.
    const size_t half = out.size() / 4 * 2;
    double power = 0.0;
    for (size_t i = half; i < out.size(); i += 2) power += static_cast<double>(out[i]) * out[i];
    const double db = 10.0 * std::log10(power / static_cast<double>((out.size() - half) / 2) + 1e-30) -
                      20.0 * std::log10(0.25 / std::sqrt(2.0));
    EXPECT_NEAR(db, 0.0, 6.0);
  }
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// Play start starts the objects' chains, so no mix block has to; the last
// unit to let the project go stops them, locally and globally.
TEST_F(MixProjectTest, ObjectChainsStartWithPlayAndStopAfterIt) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 1000);
  CAudioEffect* chains[1] = {};
  CAudioEffChain* chain = AttachHalfGainChain(o, chains);
  ASSERT_NE(chain, nullptr);
  o->ple_State |= kObjRungOut;
  Unit(a, 256);
  EXPECT_TRUE(chain->HasFlag(EFFECT_GLOBAL_PLAYING));
  EXPECT_EQ(o->ple_State & kObjRungOut, 0u);
  const std::vector<float> out = MixRange(a, 0, 256);
  EXPECT_NEAR(out[2 * 10], 0.125f, 1e-4);
  EXPECT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
  ReleaseUnitMix(&unit_);
  EXPECT_FALSE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
  EXPECT_FALSE(chain->HasFlag(EFFECT_GLOBAL_PLAYING));
  o->ple_Effects = nullptr;
  o->ple_EffectCount = 0;
  chain->Release(true);
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

TEST_F(MixProjectTest, AnObjectSilentForLongIsMarkedUntilItSounds) {
  ProjektInfo* src = Source(5000, [](int64_t i) { return i < 3000 ? 0 : 1000; });
  ProjektInfo* a = Arr(1, 5000);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 5000);
  PrepareArrangementMix(a, 1024);  // play start makes the objects' extensions
  std::vector<float> buffer(2 * 1024);
  MixJob job;
  job.project = a;
  const struct {
    int64_t at;
    bool marked;
  } steps[] = {{0, false}, {1024, true}, {1500, true}, {3000, false}};
  for (const auto& step : steps) {
    ASSERT_EQ(ObjectFill(nullptr, &job, o, Track(a, 0), buffer.data(), 1024, step.at, 0, step.at, 1), 1);
    EXPECT_EQ((o->ple_State & kObjRungOut) != 0, step.marked) << step.at;
  }
  EXPECT_FLOAT_EQ(buffer[0], 1000.0f / 32768.0f);  // the sound is heard again at once
}

// The flag word, the switch word and the state word each have a bit 0x100
// (automatic crossfade, effects off, muted): none may be read as another.
TEST_F(MixProjectTest, EachObjectWordKeepsItsOwnBits) {
  struct Case {
    const char* name;
    uint32_t flags, flags1, state;
    bool plugins, muted, rings;  // rings: the effects' tail is mixed after the end
  };
  const Case cases[] = {
      {"automatic crossfade", kObjectAutoCrossfade, 0, 0, true, false, true},
      {"effects off", 0, kObjectEffectsOff, 0, true, false, false},
      {"muted", 0, 0, kObjMuted, false, true, false},
      {"muted, second bit", 0, 0, kObjMuted2, false, true, false},
      {"both channels off", kObjLeftOff | kObjRightOff, 0, 0, false, true, false},
      {"an echo rings without plug-ins", 0, kObjectEffectsOff, kObjEchoActive, false, false, true},
  };
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  PlayListEntry* o = AddObject(t, src, 0, 1000);
  int slots = 0;  // stands for a plug-in slot table; no plug-in host is installed
  MixEnv().effectTailMs = 100;
  for (const Case& c : cases) {
    o->ple_Flags = c.flags;
    o->ple_Flags1 = c.flags1;
    o->ple_State = 8 | c.state;
    o->ple_PluginSlots = c.plugins ? &slots : nullptr;
    EXPECT_EQ(IsObjectMuted(o, t), c.muted ? 1 : 0) << c.name;
    std::vector<float> objectBuffer(2 * 256), trackBuffer(2 * 256);
    MixJob job;
    job.project = a;
    int filled = 0;
    ASSERT_EQ(RenderObject(nullptr, &job, o, t, objectBuffer.data(), trackBuffer.data(), 256, 0, 1000, 0, &filled), 1);
    EXPECT_EQ(filled, c.rings ? 256 : 0) << c.name;
  }
  MixEnv().effectTailMs = 0;
  o->ple_PluginSlots = nullptr;
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// A previewed object (a preview group, or the selected object while an edge
// drag previews) is heard alone and as a whole: its source from where its
// start puts the source's beginning, no other object of its track.
TEST_F(MixProjectTest, PreviewPlaysOneObjectAloneAndWhole) {
  struct Case {
    const char* name;
    uint32_t projectFlags;
    int32_t dragPreview, edgeDrag;
    uint32_t selected;
    bool alone;
  };
  const Case cases[] = {
      {"no preview", 0, 0, 0, kObjectSelected, false},
      {"preview group 1", 0x60000, 0, 0, 0, true},
      {"edge drag of the selected object", 0, 1, 1, kObjectSelected, true},
      {"drag preview without a drag", 0, 1, 0, kObjectSelected, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* ramp = Source(2000, [](int64_t i) { return 4 * i; });
    ProjektInfo* other = Constant(8192);
    ProjektInfo* a = Arr(1);
    SampleInfo* t = Track(a, 0);
    PlayListEntry* o = AddObject(t, ramp, 1000, 1500, 500);
    AddObject(t, other, 0, 3000);
    o->ple_State |= kObjPreviewGroup1;
    o->ple_Flags |= c.selected;
    a->pi_Flags |= c.projectFlags;
    MixEnv().dragPreview = c.dragPreview;
    MixEnv().edgeDragActive = c.edgeDrag;
    const std::vector<float> out = MixRange(a, 400, 256);
    MixEnv().dragPreview = 0;
    MixEnv().edgeDragActive = 0;
    for (int i = 0; i < 256; ++i) {
      const int64_t p = 400 + i;
      const float alone = p < 500 ? 0.0f : static_cast<float>(4 * (p - 500)) / 32768.0f;
      ASSERT_NEAR(out[2 * i], c.alone ? alone : 0.25f, 1e-6) << p;
    }
    EXPECT_EQ(o->ple_StartZeit, 1000);  // the record is put back
    EXPECT_EQ(o->ple_SourceOffset, 500);
    EXPECT_EQ(o->ple_EndZeit, 1500);
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(ramp, 0);
    CloseProjekt(other, 0);
  }
}

// ---- tracks ------------------------------------------------------------------------------------

TEST_F(MixProjectTest, WhichTracksAreHeard) {
  struct Case {
    const char* name;
    uint32_t flags0, state0, bus0, flags1, state1, bus1;
    int32_t out0, mixerOptions, scrub;
    float expected;  // track 0 sounds 0.25, track 1 0.125
  };
  const Case cases[] = {
      {"both", 0, 0, 0, 0, 0, 0, 0, 0, -1, 0.375f},
      {"mute", kTrackMute, 0, 0, 0, 0, 0, 0, 0, -1, 0.125f},
      {"solo beats its own mute", kTrackMute | kTrackSolo, 0, 0, 0, kPlaySoloMuted, 0, 0, 0, -1, 0.25f},
      {"0x10 mutes a solo track", kTrackMuteAlways | kTrackSolo, 0, 0, 0, kPlaySoloMuted, 0, 0, 0, -1, 0.0f},
      {"mute priority", kTrackMute | kTrackSolo, 0, 0, kTrackSolo, 0, 0, 0, 2, -1, 0.125f},
      {"never muted", kTrackMute, kPlayNeverMuted, 0, 0, 0, 0, 0, 0, -1, 0.375f},
      {"track off", kTrackOff, kPlayNeverMuted, 0, 0, 0, 0, 0, 0, -1, 0.125f},
      {"closed bus", 0, 0, kBusToSubmix, 0, 0, kBusSubmix | kBusClosed, 1, 0, -1, 0.125f},
      {"scrubbed track", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.125f},
  };
  for (const Case& c : cases) {
    ProjektInfo* loud = Constant(8192);
    ProjektInfo* soft = Constant(4096);
    ProjektInfo* a = Arr(2);
    SampleInfo* t0 = Track(a, 0);
    SampleInfo* t1 = Track(a, 1);
    AddObject(t0, loud, 0, 1000);
    AddObject(t1, soft, 0, 1000);
    t0->si_MixFlags = c.flags0;
    t0->si_PlayState = c.state0;
    t0->si_TrackFlags = c.bus0;
    t0->si_OutputNumber = c.out0;
    t1->si_MixFlags = c.flags1;
    t1->si_PlayState = c.state1;
    t1->si_TrackFlags = c.bus1;
    MixEnv().mixerOptions = static_cast<uint32_t>(c.mixerOptions);
    MixEnv().scrubTrack = c.scrub;
    const std::vector<float> out = MixRange(a, 0, 256);
    EXPECT_NEAR(out[2 * 100], c.expected, 1e-5) << c.name;
    MixEnv().mixerOptions = 0;
    MixEnv().scrubTrack = -1;
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(loud, 0);
    CloseProjekt(soft, 0);
  }
}

// Solo silences the other tracks through play-state 0x400, set at every
// block from the solo flags: a soloed track is heard with the buses it
// feeds, a soloed submix bus with the unmuted sources routed into it; a
// never-muted (solo-safe) track is heard whatever is soloed, and the mute
// priority keeps a muted solo track silent. Tracks 0, 1 and 2 sound 0.25,
// 0.125 and 0.0625; track 2 plays through submix bus 3, track 1 also sends
// to aux bus 4 at level 1, unless a case routes otherwise.
TEST_F(MixProjectTest, SoloSilencesTheOtherTracks) {
  struct Case {
    const char* name;
    uint32_t mix[5];       // si_MixFlags
    uint32_t safe;         // tracks (bits) that are never muted
    int32_t mixerOptions;
    float expected;
    uint32_t silenced;     // tracks (bits) left with play-state 0x400
  };
  constexpr uint32_t S = kTrackSolo, M = kTrackMute;
  const Case cases[] = {
      {"no solo", {0, 0, 0, 0, 0}, 0, 0, 0.5625f, 0},
      {"solo 0", {S, 0, 0, 0, 0}, 0, 0, 0.25f, 0x1e},
      {"solo beats its own mute", {S | M, 0, 0, 0, 0}, 0, 0, 0.25f, 0x1e},
      {"0x10 mutes even a solo track", {S | kTrackMuteAlways, 0, 0, 0, 0}, 0, 0, 0.0f, 0x1e},
      {"two solos", {S, 0, S, 0, 0}, 0, 0, 0.3125f, 0x12},
      {"a solo-safe track stays, with its aux bus", {S, 0, 0, 0, 0}, 0x2, 0, 0.5f, 0x0c},
      {"mute priority: a muted solo track stays silent", {S | M, 0, 0, 0, 0}, 0, 2, 0.0f, 0x1e},
      {"mute priority: an unmuted solo track sounds", {S, 0, 0, 0, 0}, 0, 2, 0.25f, 0x1e},
      {"a solo track is heard through its submix bus", {0, 0, S, 0, 0}, 0, 0, 0.0625f, 0x13},
      {"a solo track is heard through its aux bus", {0, S, 0, 0, 0}, 0, 0, 0.25f, 0x0d},
      {"a soloed bus brings its sources", {0, 0, 0, S, 0}, 0, 0, 0.0625f, 0x13},
      {"but not a source muted by its own flag", {0, 0, M, S, 0}, 0, 0, 0.0f, 0x17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* loud = Constant(8192);
    ProjektInfo* soft = Constant(4096);
    ProjektInfo* softer = Constant(2048);
    ProjektInfo* a = Arr(5);
    AddObject(Track(a, 0), loud, 0, 1000);
    AddObject(Track(a, 1), soft, 0, 1000);
    AddObject(Track(a, 2), softer, 0, 1000);
    Track(a, 2)->si_TrackFlags = kBusToSubmix;
    Track(a, 2)->si_OutputNumber = 3;
    Track(a, 3)->si_TrackFlags = kBusSubmix;
    Track(a, 4)->si_TrackFlags = kBusAux;
    float level = 1.0f;
    int32_t levelWord = 0;
    std::memcpy(&levelWord, &level, sizeof levelWord);
    int32_t sends[2 + 3] = {1, 0, 4, 0x2, levelWord};  // post fader, to track 4
    TrackMixSettings made{};
    made.auxSends = sends;
    ASSERT_EQ(CopyAuxSends(&made, &Track(a, 1)->si_MixSettings), 1);
    for (int i = 0; i < 5; ++i) {
      Track(a, i)->si_MixFlags = c.mix[i];
      Track(a, i)->si_PlayState = (c.safe >> i) & 1 ? kPlayNeverMuted : 0;
    }
    MixEnv().mixerOptions = static_cast<uint32_t>(c.mixerOptions);
    std::vector<float> out = MixRange(a, 0, 256);
    // Track 1 is heard twice while its aux bus sounds.
    EXPECT_NEAR(out[2 * 100], c.expected, 1e-5);
    uint32_t silenced = 0;
    for (int i = 0; i < 5; ++i) silenced |= (Track(a, i)->si_PlayState & kPlaySoloMuted) != 0 ? 1u << i : 0;
    EXPECT_EQ(silenced, c.silenced);
    // The solo state is taken again at the next block: switched off, all sound.
    for (int i = 0; i < 5; ++i) Track(a, i)->si_MixFlags &= ~kTrackSolo;
    if (c.mixerOptions == 0 && c.safe == 0 && (c.mix[0] & kTrackMuteAlways) == 0 && (c.mix[2] & M) == 0 &&
        (c.mix[0] & M) == 0) {
      out = MixRange(a, 256, 256);
      EXPECT_NEAR(out[2 * 100], 0.5625f, 1e-5);
    }
    MixEnv().mixerOptions = 0;
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(loud, 0);
    CloseProjekt(soft, 0);
    CloseProjekt(softer, 0);
  }
}

// A looped object on a streamed source: the reader is asked for the frames
// the block really reads, up to the loop end and again from the loop start
// where the block wraps, never past the loop end, also far into the object.
TEST_F(MixProjectTest, AStreamedLoopIsPreparedAsItWraps) {
  struct Reader : SampleDataReader {
    std::vector<std::pair<int64_t, int64_t>> asked;
    int64_t ReadFrames(int64_t, void*, int64_t) override { return 0; }
    int64_t WriteFrames(int64_t, const void*, int64_t) override { return 0; }
    bool IsReadOnly() const override { return true; }
    int Kind() const override { return 1; }
    int FrameBytes() const override { return 2; }
    void Prepare(int64_t first, int64_t frames) override { asked.emplace_back(first, frames); }
  } reader;
  ProjektInfo* src = Constant(8192, 200);
  auto file = std::make_unique<SampleFileInfo>();
  file->sfi_Reader = &reader;
  SampleInfo* sample = ListFirstAs<SampleInfo>(&src->pi_Samples);
  sample->si_Extension = file.get();
  src->pi_FileFlags |= kSiReader;
  const int64_t far = int64_t{1} << 50;
  PlayListEntry object{};
  object.ple_SI = sample;
  object.ple_StartZeit = 0;
  object.ple_SourceOffset = 0;
  object.ple_SourceEnd = far;
  object.ple_Flags = kObjectLoop;
  object.ple_LoopStart = 100;
  object.ple_LoopEnd = 200;  // the source's end
  struct Case {
    int64_t from, to;
    std::vector<std::pair<int64_t, int64_t>> asked;
  };
  const Case cases[] = {
      {50, 306, {{50, 150}}},              // into the loop: the wraps lie within what is asked
      {190, 446, {{190, 10}, {100, 90}}},  // wraps at the loop end
      {120, 140, {{120, 20}}},
      {300, 556, {{100, 100}}},            // starts on the loop start: the whole loop
      {far - 10, far + 246, {{114, 86}, {100, 14}}},
  };
  for (const Case& c : cases) {
    reader.asked.clear();
    PrepareStreamedSource(src, &object, c.from, c.to);
    EXPECT_EQ(reader.asked, c.asked) << c.from;
  }
  sample->si_Extension = nullptr;
  src->pi_FileFlags &= ~kSiReader;
  CloseProjekt(src, 0);
}

TEST_F(MixProjectTest, SubmixRoutingReachesOnlyLaterTracks) {
  for (const bool busFirst : {false, true}) {
    ProjektInfo* src = Constant(8192);
    ProjektInfo* a = Arr(2);
    SampleInfo* source = Track(a, busFirst ? 1 : 0);
    SampleInfo* bus = Track(a, busFirst ? 0 : 1);
    AddObject(source, src, 0, 1000);
    source->si_TrackFlags = kBusToSubmix;
    source->si_OutputNumber = busFirst ? 0 : 1;
    bus->si_TrackFlags = kBusSubmix;
    bus->si_MixSettings.volume = 0;  // half (the word is the gain - 32768): the bus's own slots run on what it receives
    const std::vector<float> out = MixRange(a, 0, 256);
    EXPECT_NEAR(out[2 * 10], busFirst ? 0.0f : 0.125f, 1e-4) << (busFirst ? "bus before its source" : "bus after");
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

// Gives the track the aux sends of `words` (header, then entries of target,
// flags, level), owned as the mixer owns them.
void GiveAuxSends(SampleInfo* t, std::vector<int32_t> words) {
  static TrackMixSettings from;
  from.auxSends = words.data();
  ASSERT_EQ(CopyAuxSends(&from, &t->si_MixSettings), 1);
  from.auxSends = nullptr;
}
int32_t Level(float level) {
  int32_t w;
  std::memcpy(&w, &level, sizeof w);
  return w;
}

// A track sending to an aux bus: the bus sounds what the send gives it, pre
// or post fader; sends that are off, too quiet, to an earlier track, to a
// closed bus or a track that is no aux bus, or while the master bypasses the
// track effects, give nothing.
TEST_F(MixProjectTest, AuxSendsFeedLaterOpenAuxBuses) {
  enum Setup { kPlain, kBusFirst, kClosedBus, kNotAux, kMasterBypass };
  const struct {
    const char* what;
    int32_t header;
    int32_t flags;
    float level;
    Setup setup;
    float out;  // the sender (at half volume) plus the bus
  } cases[] = {{"pre fader", 0, 0, 1.0f, kPlain, 0.125f + 0.25f},
               {"pre fader, half level", 0, 0, 0.5f, kPlain, 0.125f + 0.125f},
               {"post fader", 0, 0x2, 1.0f, kPlain, 0.125f + 0.125f},
               {"send off", 0, 0x1, 1.0f, kPlain, 0.125f},
               {"all sends off", 0x1, 0, 1.0f, kPlain, 0.125f},
               {"level below one step", 0, 0, 1.0f / 65536.0f, kPlain, 0.125f},
               {"bus before the sender", 0, 0, 1.0f, kBusFirst, 0.125f},
               {"closed bus", 0, 0, 1.0f, kClosedBus, 0.125f},
               {"target no aux bus", 0, 0, 1.0f, kNotAux, 0.125f},
               {"track effects bypassed", 0, 0, 1.0f, kMasterBypass, 0.125f},
               // Levels a damaged file or set-up gave the list: none is
               // heard beyond +6 dB, and one that is no number not at all.
               {"level no number", 0, 0, std::numeric_limits<float>::quiet_NaN(), kPlain, 0.125f},
               {"level infinite", 0, 0, std::numeric_limits<float>::infinity(), kPlain, 0.125f + 0.5f},
               {"level beyond +6 dB", 0, 0, 1.0e30f, kPlain, 0.125f + 0.5f},
               {"level below 0", 0, 0, -1.0f, kPlain, 0.125f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* src = Constant(8192);  // 0.25
    ProjektInfo* a = Arr(2);
    const bool busFirst = c.setup == kBusFirst;
    SampleInfo* sender = Track(a, busFirst ? 1 : 0);
    SampleInfo* bus = Track(a, busFirst ? 0 : 1);
    AddObject(sender, src, 0, 1000);
    sender->si_MixSettings.volume = 0;  // half: the word is the gain - 32768
    bus->si_TrackFlags = c.setup == kNotAux ? 0 : kBusAux | (c.setup == kClosedBus ? kBusClosed : 0);
    GiveAuxSends(sender, {1, c.header, busFirst ? 0 : 1, c.flags, Level(c.level)});
    Unit(a, 256);
    auto* master = static_cast<MasterMixState*>(unit_.mixMaster);
    ASSERT_NE(master, nullptr);
    if (c.setup == kMasterBypass) master->flags |= kMasterTrackFxBypassed;
    const std::vector<float> out = MixRange(a, 0, 256);
    EXPECT_NEAR(out[2 * 10], c.out, 1e-4);
    EXPECT_NEAR(out[2 * 10 + 1], c.out, 1e-4);
    master->flags &= ~kMasterTrackFxBypassed;
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

// A muted AUX bus is silent, and so is what the sends bring it: the
// sender is heard alone, at its own level.
TEST_F(MixProjectTest, AMutedAuxBusSoundsNothingOfItsSends) {
  ProjektInfo* src = Constant(8192);  // 0.25
  ProjektInfo* a = Arr(2);
  SampleInfo* sender = Track(a, 0);
  SampleInfo* bus = Track(a, 1);
  AddObject(sender, src, 0, 1000);
  sender->si_MixSettings.volume = 0;  // half
  bus->si_TrackFlags = kBusAux;
  bus->si_MixFlags |= kTrackMute;
  GiveAuxSends(sender, {1, 0, 1, 0, Level(1.0f)});
  Unit(a, 256);
  for (int block = 0; block < 3; ++block) {
    const std::vector<float> out = MixRange(a, 256 * block, 256);
    EXPECT_NEAR(out[2 * 10], 0.125f, 1e-4) << "block " << block;
    EXPECT_NEAR(out[2 * 10 + 1], 0.125f, 1e-4) << "block " << block;
  }
  ReleaseUnitMix(&unit_);
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// The user interface grows a sender's list again and again while another
// thread mixes blocks: every block hears the send (its entry is carried into
// each grown list), and no replaced list is freed while a block may read it
// (the sanitizers see a read of a freed block otherwise).
TEST_F(MixProjectTest, AListGrownWhileBlocksMixIsReadWholeAndFreedAfter) {
  ProjektInfo* src = Constant(8192);  // 0.25
  ProjektInfo* a = Arr(2);
  SampleInfo* sender = Track(a, 0);
  SampleInfo* bus = Track(a, 1);
  AddObject(sender, src, 0, 100000);
  sender->si_MixSettings.volume = 0;  // half
  bus->si_TrackFlags = kBusAux;
  GiveAuxSends(sender, {1, 0, 1, 0, Level(1.0f)});
  Unit(a, 256);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, blocks{0};
  std::thread mixer([&] {
    std::vector<float> out(512), track(512), temp(512);
    MixJob job;
    job.project = a;
    while (!done.load() || blocks.load() < 50) {
      std::fill(out.begin(), out.end(), 0.0f);
      if (MixProjectBlock(&unit_, &job, out.data(), track.data(), temp.data(), 0, 256, 0, 0) != 1 ||
          std::fabs(out[20] - (0.125f + 0.25f)) > 1e-4f) {
        wrong.fetch_add(1);
      }
      blocks.fetch_add(1);
    }
  });
  for (int32_t n = 2; n < 400; ++n) {
    ASSERT_EQ(ResizeAuxSendList(&sender->si_MixSettings, n), 1);
    if (n % 50 == 0) (void)FreeRetiredAuxSendLists();
  }
  done.store(true);
  mixer.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(AuxSendCount(sender->si_MixSettings.auxSends), 400);
  EXPECT_EQ(FreeRetiredAuxSendLists(), 0) << "with no block running every replaced list is freed";
  ReleaseUnitMix(&unit_);
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// A half of a linked pair clears only its own side: the gaps around its
// objects, the rest of a block its objects leave, a block without objects
// or a muted half.
TEST_F(MixProjectTest, ALinkedHalfNeverClearsItsPartnersSide) {
  const struct {
    int64_t start, end;  // of the right half's object; equal: none
    bool muted;          // the right half
  } cases[] = {{100, 150, false}, {0, 150, false}, {100, 20000, false}, {0, 0, false}, {0, 20000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "right object " << c.start << ".." << c.end << (c.muted ? ", muted" : ""));
    ProjektInfo* left = Constant(8192);   // 0.25
    ProjektInfo* right = Constant(4096);  // 0.125
    ProjektInfo* a = Arr(2);
    LinkPair(a, 0);
    AddObject(Track(a, 0), left, 0, 20000);
    if (c.end > c.start) AddObject(Track(a, 1), right, c.start, c.end);
    if (c.muted) Track(a, 1)->si_MixFlags |= kTrackMute;
    const std::vector<float> out = MixRange(a, 0, 256);
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(out[2 * k], 0.25f) << k;
      ASSERT_EQ(out[2 * k + 1], !c.muted && k >= c.start && k < c.end ? 0.125f : 0.0f) << k;
    }
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(left, 0);
    CloseProjekt(right, 0);
  }
}

// A right half whose left partner does not start the shared block (switched
// off, or routed to another output unit) must not carry what an earlier pair
// left on the left side of it: the pair before it sounds once, the missing
// half not at all.
TEST_F(MixProjectTest, ARightHalfWithoutItsPartnerHearsNothingOnTheLeft) {
  enum Partner { kOn, kOff, kOtherUnit };
  for (const Partner partner : {kOn, kOtherUnit, kOff}) {
    SCOPED_TRACE(partner == kOn ? "both halves on" : partner == kOff ? "left half off" : "left half on another unit");
    ProjektInfo* sources[] = {Constant(8192), Constant(4096), Constant(16384), Constant(2048)};
    ProjektInfo* a = Arr(4);
    LinkPair(a, 0);
    LinkPair(a, 2);
    for (int i = 0; i < 4; ++i) AddObject(Track(a, i), sources[i], 0, 20000);
    if (partner == kOff) Track(a, 2)->si_MixFlags |= kTrackOff;
    if (partner == kOtherUnit) {
      Track(a, 2)->si_OutputNumber = 1;
      Playback().outputUnitMode = 1;
    }
    const std::vector<float> out = MixRange(a, 0, 256);
    Playback().outputUnitMode = 0;
    const bool leftOff = partner != kOn;
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(out[2 * k], leftOff ? 0.25f : 0.75f) << k;
      ASSERT_EQ(out[2 * k + 1], 0.125f + 0.0625f) << k;
    }
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    for (ProjektInfo* s : sources) CloseProjekt(s, 0);
  }
}

// The delay of a track's echo is the set time whatever its channels: the
// delayed signal alone (mode 3) first sounds on the same frame from a
// stereo track, a linked half and a one-channel track.
// In either engine: the arrangement's mix runs its track slots in float,
// so a 16-bit engine's track echo must be heard as well.
TEST_F(MixProjectTest, EveryKindOfTrackEchoesAfterTheSetTime) {
  enum Kind { kStereo, kLinkedHalf, kMono };
  for (const bool floatEngine : {true, false})
  for (const Kind kind : {kStereo, kLinkedHalf, kMono}) {
    SetProgramProcessesInFloat(floatEngine);
    SCOPED_TRACE(floatEngine ? "float engine" : "16-bit engine");
    SCOPED_TRACE(kind == kStereo ? "stereo track" : kind == kLinkedHalf ? "linked half" : "one-channel track");
    ProjektInfo* src = Constant(8192);
    ProjektInfo* a = Arr(2);
    if (kind == kLinkedHalf) LinkPair(a, 0);
    SampleInfo* t = Track(a, 0);
    if (kind == kMono) t->si_Channels = 1;
    AddObject(t, src, 0, 20000);
    EchoSettings& e = t->si_MixSettings.echo;
    e.flags |= kEchoOn;
    e.mode = 3;
    e.delayMs = 2.0f;  // 88 frames
    e.feedback = 32767;
    Unit(a, 256);
    const std::vector<float> out = MixRange(a, 0, 256);
    int firstSound = -1;
    for (int k = 0; k < 256 && firstSound < 0; ++k) {
      if (out[2 * k] != 0.0f) firstSound = k;
    }
    EXPECT_EQ(firstSound, 87);
    EXPECT_NE(out[2 * 255], 0.0f);
    if (kind != kMono) {
      EXPECT_EQ(out[2 * 255], 0.25f);
    }
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
  SetProgramProcessesInFloat(false);
}

// An aux send from a half of a linked pair reaches the bus on that half's
// side only; the pair itself is heard on its two sides as before.
TEST_F(MixProjectTest, AuxSendOfALinkedHalfKeepsItsSide) {
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side == 0 ? "left half sends" : "right half sends");
    ProjektInfo* left = Constant(8192);   // 0.25
    ProjektInfo* right = Constant(4096);  // 0.125
    ProjektInfo* a = Arr(3);
    LinkPair(a, 0);
    for (int h = 0; h < 2; ++h) AddObject(Track(a, h), h == 0 ? left : right, 0, 1000);
    Track(a, 2)->si_TrackFlags = kBusAux;
    GiveAuxSends(Track(a, side), {1, 0, 2, 0, Level(0.5f)});
    Unit(a, 256);
    const std::vector<float> out = MixRange(a, 0, 256);
    // The pair, plus half the sending side through the bus.
    EXPECT_NEAR(out[2 * 10], 0.25f + (side == 0 ? 0.125f : 0.0f), 1e-6);
    EXPECT_NEAR(out[2 * 10 + 1], 0.125f + (side == 1 ? 0.0625f : 0.0f), 1e-6);
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(left, 0);
    CloseProjekt(right, 0);
  }
}

// A send to an aux bus that another output unit mixes: the units run in
// whatever order their devices hand back buffers, and the send is heard
// exactly one block later in either order, never two blocks on one.
TEST_F(MixProjectTest, AuxSendToAnotherUnitIsOneBlockLateInEitherOrder) {
  ProjektInfo* src = Source(20000, [](int64_t i) { return i; });
  ProjektInfo* a = Arr(2);
  SampleInfo* sender = Track(a, 0);
  SampleInfo* bus = Track(a, 1);
  AddObject(sender, src, 0, 20000);
  sender->si_OutputNumber = 1;
  bus->si_OutputNumber = 0;
  bus->si_TrackFlags = kBusAux;
  GiveAuxSends(sender, {1, 0, 1, 0, Level(1.0f)});
  Playback().outputUnitMode = 1;
  AudioOutUnit& busUnit = Unit(a, 256);
  busUnit.deviceSlot = 0;
  AudioOutUnit senderUnit;
  std::vector<float> senderTargets[2];
  ASSERT_NO_FATAL_FAILURE(PrepareOtherUnit(senderUnit, senderTargets, a, 256, 1));
  // Which unit runs first in each block.
  const bool busFirst[] = {true, true, false, false, true, false, true};
  for (int k = 0; k < static_cast<int>(std::size(busFirst)); ++k) {
    SCOPED_TRACE(testing::Message() << "block " << k << (busFirst[k] ? ", bus unit first" : ", sender unit first"));
    if (busFirst[k]) {
      ASSERT_EQ(MixMultitrackBuffer(&busUnit, -1, 1), 1);
      ASSERT_EQ(MixMultitrackBuffer(&senderUnit, -1, 1), 1);
    } else {
      ASSERT_EQ(MixMultitrackBuffer(&senderUnit, -1, 1), 1);
      ASSERT_EQ(MixMultitrackBuffer(&busUnit, -1, 1), 1);
    }
    // The sender sounds on its own pair at once.
    EXPECT_NEAR(senderUnit.mixBuffer[2 * 10], static_cast<float>(256 * k + 10) / 32768.0f, 1e-6);
    // The bus sounds the block before.
    const float late = k == 0 ? 0.0f : static_cast<float>(256 * (k - 1) + 10) / 32768.0f;
    EXPECT_NEAR(busUnit.mixBuffer[2 * 10], late, 1e-6);
    EXPECT_NEAR(busUnit.mixBuffer[2 * 255 + 1], k == 0 ? 0.0f : static_cast<float>(256 * k - 1) / 32768.0f, 1e-6);
  }
  ReleaseUnitMix(&senderUnit);
  ReleaseUnitMix(&unit_);
  Playback().outputUnitMode = 0;
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// An object being recorded into is silent while a recording runs, and
// sounds again once it has ended.
TEST_F(MixProjectTest, AnObjectRecordedIntoIsSilentWhileRecording) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  PlayListEntry* o = AddObject(Track(a, 0), src, 0, 20000);
  o->ple_State |= kObjRecordedInto;
  for (const bool recording : {true, false}) {
    SetRecordingRunning(recording);
    const std::vector<float> out = MixRange(a, 0, 256);
    EXPECT_NEAR(out[2 * 10], recording ? 0.0f : 0.25f, 1e-6) << (recording ? "recording" : "stopped");
    ReleaseUnitMix(&unit_);
  }
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// With several units on an arrangement only the unit sounding the earliest
// position serves the disk cache (the later unit on equal positions), from
// its block's start; a single unit serves it from its block's end.
TEST_F(MixProjectTest, TheEarliestUnitServesTheDiskCache) {
  ProjektInfo* src = Wave("disk", 20000, 44100, 16, kSiDisk, 1);
  ASSERT_NE(src, nullptr);
  ProjektInfo* a = Arr(2);
  for (int i = 0; i < 2; ++i) {
    AddObject(Track(a, i), src, 0, 20000);
    Track(a, i)->si_OutputNumber = i;
  }
  SetProjectOutputCount(a, 2);
  const int32_t devices = SysBase->sb_WaveOutDevices;
  SysBase->sb_WaveOutDevices = 2;
  PrepareDiskCache(a, 0, false, true);
  ASSERT_EQ(GetDiskCacheInfo().cachedProject, a);
  SetPlaySpeed(1.0);  // a test before may have left play standing
  Playback().outputUnitMode = 1;
  std::vector<float> targets[2][2];
  AudioOutUnit* units[2] = {&OutputUnits()[0], &OutputUnits()[1]};
  for (int i = 0; i < 2; ++i) {
    AudioOutUnit* u = units[i];
    u->playModeCopy = 0;
    u->endState = 0;
    u->fadeWord = 0;
    u->state = kUnitStarted;
    ASSERT_NO_FATAL_FAILURE(PrepareOtherUnit(*u, targets[i], a, 256, i));
  }
  auto place = [&](int i, int64_t position) {
    units[i]->renderPosition = units[i]->audiblePosition = position;
  };
  const struct {
    int64_t first, second;  // where the units stand
    int mixed;              // the unit that mixes
    int64_t served;         // the cache's position after it, -1 untouched
  } cases[] = {{2048, 1024, 0, -1}, {2048, 1024, 1, 1024}, {3000, 3000, 0, -1}, {3000, 3000, 1, 3000},
               {4096, 8192, 0, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "units at " << c.first << " and " << c.second << ", unit " << c.mixed);
    place(0, c.first);
    place(1, c.second);
    ServiceDiskCache(a, 100);
    ASSERT_EQ(MixMultitrackBuffer(units[c.mixed], -1, 1), 1);
    EXPECT_EQ(GetDiskCacheInfo().currentPosition, c.served < 0 ? 100 : c.served);
  }
  Playback().outputUnitMode = 0;
  place(0, 4096);
  ASSERT_EQ(MixMultitrackBuffer(units[0], -1, 1), 1);
  EXPECT_EQ(GetDiskCacheInfo().currentPosition, 4096 + 256);
  StopDiskCache(a);
  for (AudioOutUnit* u : units) {
    ReleaseUnitMix(u);
    u->state = kUnitClosed;
    u->project = nullptr;
    for (auto& t : u->renderTargets) t = nullptr;
  }
  SysBase->sb_WaveOutDevices = devices;
  SetProjectOutputCount(a, 1);
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// The master chain runs on the default output: with one unit per output
// pair the unit of the default pair hears it, another pair plays without it;
// a single unit hears it whatever its pair.
TEST_F(MixProjectTest, TheMasterChainIsTheDefaultOutputs) {
  ProjektInfo* src = Constant(8192);  // 0.25
  ProjektInfo* a = Arr(2);
  for (int i = 0; i < 2; ++i) {
    AddObject(Track(a, i), src, 0, 20000);
    Track(a, i)->si_OutputNumber = i;
  }
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  ASSERT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
  master->masterChain = chain;  // the master holds the reference
  const struct {
    int unitMode, playDevice, pair;
    float level;
  } cases[] = {{1, 0, 0, 0.125f}, {1, 0, 1, 0.25f}, {1, 1, 1, 0.125f}, {0, 1, 0, 0.125f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit mode " << c.unitMode << ", default " << c.playDevice << ", pair "
                                    << c.pair);
    Playback().outputUnitMode = c.unitMode;
    GetProgramDefaults().playDevice = c.playDevice;
    AudioOutUnit& u = Unit(a, 256);
    u.deviceSlot = c.pair;
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 1), 1);
    // One track on the pair, or both mixed into the single unit.
    const float heard = c.unitMode == 0 ? 2 * c.level : c.level;
    EXPECT_NEAR(u.mixBuffer[2 * 100], heard, 1e-5);
    ReleaseUnitMix(&unit_);
  }
  Playback().outputUnitMode = 0;
  GetProgramDefaults().playDevice = 0;
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// When play turns round on a bare cursor, the cursor moves to where it
// turned; a marked range stays.
TEST_F(MixProjectTest, TurningRoundMovesABareCursor) {
  ProjektInfo* a = Arr(1, 1000);
  const struct {
    int64_t left, right, wantLeft, wantRight;
  } cases[] = {{0, 0, 600, 600}, {100, 800, 100, 800}};
  for (const auto& c : cases) {
    a->pi_PlayMode &= ~kPlayBackwards;
    a->pi_RangeInfo.ri_Left = c.left;
    a->pi_RangeInfo.ri_Right = c.right;
    AudioOutUnit& u = Unit(a, 64);
    MixJob job;
    job.project = a;
    job.position = 600;
    job.rangeLeft = c.left;
    job.rangeRight = c.right;
    job.speed = -1.0;
    ComputeMixWindow(&u, &job);
    EXPECT_NE(a->pi_PlayMode & kPlayBackwards, 0u);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, c.wantRight);
    ReleaseUnitMix(&unit_);
  }
}

// A unit that records while it plays reaches the arrangement's end: with
// the record monitor on, the arrangement grows by 60 seconds and play goes
// on; without it the play stops at the end.
TEST_F(MixProjectTest, RecordingPastTheEndGrowsTheArrangement) {
  ProjektInfo* src = Constant(8192);
  const struct {
    const char* what;
    int32_t playing;
    int64_t length;
    int32_t endState;
  } cases[] = {{"monitor on", 1, 1000 + 44100 * 60, 0}, {"monitor off", 0, 1000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(1, 1000);
    AddObject(Track(a, 0), src, 0, 1000);
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
    Playback().playing = c.playing;
    RecordState().Recording = 1;
    GetRecordQuerySettings().playWhileRecording = true;
    MixEnv().recordingActive = 1;
    AudioOutUnit& u = Unit(a, 256, 900, 0x400000);
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 1), 1);
    EXPECT_EQ(a->pi_Length, c.length);
    EXPECT_EQ(u.endState.load(), c.endState);
    ReleaseUnitMix(&unit_);
  }
  Playback().playing = 0;
  RecordState().Recording = 0;
  GetRecordQuerySettings().playWhileRecording = false;
  MixEnv().recordingActive = 0;
}

// The finished master block of every buffer goes to an open playback
// visualisation that shows the master; not during a mixdown, not when it
// shows a track, and not at all without a window.
TEST_F(MixProjectTest, TheMasterBlockFeedsTheVisualisation) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  AddObject(Track(a, 0), src, 0, 5000);
  int taken = 0;
  float seen = 0.0f;
  const struct {
    const char* what;
    bool open;
    int32_t bounce, source;
    int taken;
  } cases[] = {{"master shown", true, 0, -1, 1},
               {"no window", false, 0, -1, 0},
               {"mixdown", true, 1, -1, 0},
               {"a track shown", true, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    taken = 0;
    seen = 0.0f;
    if (c.open) {
      OpenVisualisationSink([&](const AudioOutUnit*, const float* samples, int32_t frames, int32_t source) {
        ++taken;
        EXPECT_EQ(frames, 256);
        EXPECT_EQ(source, -1);
        seen = samples[2 * 100];
      });
    }
    Playback().bounceState = c.bounce;
    SetVisualisationSource(c.source);
    AudioOutUnit& u = Unit(a, 256);
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 1), 1);
    EXPECT_EQ(taken, c.taken);
    if (c.taken) {
      EXPECT_EQ(seen, 0.25f);
    }
    ReleaseUnitMix(&unit_);
    CloseVisualisationSink();
  }
  Playback().bounceState = 0;
  SetVisualisationSource(-1);
}

// Two units, one per output pair: track 0 on pair 0, track 1 on pair 1,
// track 2 fed into the submix bus 3 on pair 1. Each unit mixes only the
// tracks that end on its pair, also after the routing changes while the
// units stay prepared, and when a track was added without a new routing.
TEST_F(MixProjectTest, EachOutputUnitMixesOnlyItsTracks) {
  ProjektInfo* sources[] = {Constant(8192), Constant(4096), Constant(2048), Constant(1024)};
  ProjektInfo* a = Arr(4);
  for (int i = 0; i < 3; ++i) AddObject(Track(a, i), sources[i], 0, 1000);
  Track(a, 0)->si_OutputNumber = 0;
  Track(a, 1)->si_OutputNumber = 1;
  Track(a, 2)->si_TrackFlags = kBusToSubmix;
  Track(a, 2)->si_OutputNumber = 3;
  Track(a, 3)->si_TrackFlags = kBusSubmix;
  Track(a, 3)->si_OutputNumber = 1;
  Playback().outputUnitMode = 1;
  AudioOutUnit& first = Unit(a, 256);
  first.deviceSlot = 0;
  AudioOutUnit second;
  std::vector<float> secondTargets[2];
  ASSERT_NO_FATAL_FAILURE(PrepareOtherUnit(second, secondTargets, a, 256, 1));
  auto mixBoth = [&] {
    EXPECT_EQ(MixMultitrackBuffer(&first, -1, 1), 1);
    EXPECT_EQ(MixMultitrackBuffer(&second, -1, 1), 1);
    return std::pair<float, float>{first.mixBuffer[2 * 100], second.mixBuffer[2 * 100 + 1]};
  };
  EXPECT_EQ(TrackFinalOutputPair(a, Track(a, 2)), 1);
  auto [zero, one] = mixBoth();
  EXPECT_NEAR(zero, 0.25f, 1e-5);
  EXPECT_NEAR(one, 0.125f + 0.0625f, 1e-5);

  Track(a, 1)->si_OutputNumber = 0;
  PublishOutputRouting(a);
  std::tie(zero, one) = mixBoth();
  EXPECT_NEAR(zero, 0.375f, 1e-5);
  EXPECT_NEAR(one, 0.0625f, 1e-5);

  // A new track on pair 1 before the routing is published again.
  SampleInfo* added = CreateTrackLike(a, Track(a, 3));
  ASSERT_NE(added, nullptr);
  added->si_TrackFlags = 0;
  added->si_OutputNumber = 1;
  AddObject(added, sources[3], 0, 1000);
  std::tie(zero, one) = mixBoth();
  EXPECT_NEAR(zero, 0.375f, 1e-5);
  EXPECT_NEAR(one, 0.0625f + 0.03125f, 1e-5);

  // Which pairs the transport opens units for: bus 3 and the new track
  // keep pair 1 in use; the submix track does not count for pair 3.
  SetProjectOutputCount(a, 4);
  EXPECT_EQ(IsOutputPairUsed(a, 0, 0), 1);
  EXPECT_EQ(IsOutputPairUsed(a, 1, 0), 1);
  EXPECT_EQ(IsOutputPairUsed(a, 3, 0), 0);
  Track(a, 0)->si_MixFlags |= kTrackOff;
  Track(a, 1)->si_MixFlags |= kTrackOff;
  EXPECT_EQ(IsOutputPairUsed(a, 0, 0), 0);
  SetProjectOutputCount(a, 1);

  ReleaseUnitMix(&second);
  ReleaseUnitMix(&unit_);
  Playback().outputUnitMode = 0;
  CloseProjekt(a, 0);
  for (ProjektInfo* s : sources) CloseProjekt(s, 0);
}

// More tracks than one mask word holds, bus chains that go back, point
// past the last track or at a track that is no bus, and a mixing thread
// that keeps reading the published routing while it is replaced.
TEST_F(MixProjectTest, OutputRoutingOfManyTracksAndBrokenChains) {
  ProjektInfo* a = Arr(625);
  ASSERT_EQ(a->pi_Mode, 625);
  for (int i = 0; i < 625; ++i) Track(a, i)->si_OutputNumber = i % 3;
  struct Chain {
    int track, target;
    uint32_t targetFlags;
    int32_t pair;
  };
  const Chain chains[] = {
      {600, 624, kBusSubmix, 0},       // 624 % 3
      {10, 10, kBusSubmix, -1},        // onto itself
      {20, 5, kBusSubmix, -1},         // back to an earlier bus
      {30, 625, kBusSubmix, -1},       // past the last track
      {40, 41, 0, -1},                 // not a bus
      {100, 200, kBusSubmix | kBusToSubmix, -1},  // the bus goes on to 150: back
  };
  for (const Chain& c : chains) {
    Track(a, c.track)->si_TrackFlags = kBusToSubmix;
    Track(a, c.track)->si_OutputNumber = c.target;
    if (c.target < 625) Track(a, c.target)->si_TrackFlags |= c.targetFlags;
  }
  Track(a, 200)->si_OutputNumber = 150;
  Track(a, 150)->si_TrackFlags = kBusSubmix;
  for (const Chain& c : chains) EXPECT_EQ(TrackFinalOutputPair(a, Track(a, c.track)), c.pair) << c.track;

  Playback().outputUnitMode = 1;
  AudioOutUnit& u = Unit(a, 64);
  PublishOutputRouting(a);
  const OutputRouting* r = CurrentOutputRouting(&u);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->trackCount, 625);
  EXPECT_EQ(r->words, 10);
  auto on = [r](int pair, int i) { return ((r->Mask(pair)[i / 64] >> (i % 64)) & 1u) != 0; };
  for (int i = 0; i < 625; ++i) {
    int expected = i % 3;
    for (const Chain& c : chains) {
      if (c.track == i) expected = c.pair;
    }
    if (i == 200) expected = -1;
    for (int pair = 0; pair < 3; ++pair) ASSERT_EQ(on(pair, i), pair == expected) << i << " " << pair;
  }

  // Republished while a mixing thread reads: the records it may still hold
  // stay whole until the unit lets the project go.
  std::atomic<bool> stop{false};
  std::atomic<int64_t> reads{0};
  std::thread mixer([&] {
    while (!stop.load()) {
      const OutputRouting* now = CurrentOutputRouting(&u);
      int bits = 0;
      for (int pair = 0; pair < now->pairs; ++pair) {
        for (int w = 0; w < now->words; ++w) bits += __builtin_popcountll(now->Mask(pair)[w]);
      }
      if (bits != 625 - 6) stop = true;
      reads.fetch_add(1);
    }
  });
  for (int k = 0; k < 2000 && !stop.load(); ++k) PublishOutputRouting(a);
  while (reads.load() < 100 && !stop.load()) std::this_thread::yield();
  const bool broken = stop.exchange(true);
  mixer.join();
  EXPECT_FALSE(broken);
  EXPECT_FALSE(GetMasterMixState(a, 0, 0)->retiredRoutings.empty());
  ReleaseUnitMix(&unit_);
  EXPECT_TRUE(GetMasterMixState(a, 0, 0)->retiredRoutings.empty());

  // A track added after publishing plays on its own pair.
  SampleInfo* added = CreateTrackLike(a, Track(a, 0));
  ASSERT_NE(added, nullptr);
  added->si_TrackFlags = 0;
  added->si_OutputNumber = 1;
  MixJob job;
  job.project = a;
  job.outputId = 1;
  job.routing = GetMasterMixState(a, 0, 0)->routing.load();  // made for 625 tracks
  ASSERT_NE(job.routing, nullptr);
  EXPECT_TRUE(UnitTracks(&job, &u).Plays(a, added, 625));
  job.outputId = 0;
  EXPECT_FALSE(UnitTracks(&job, &u).Plays(a, added, 625));
  Playback().outputUnitMode = 0;
  CloseProjekt(a, 0);
}

// An undo that gives a track back its submix route while the units play:
// the units mix by the restored routing, not by the one of the undone step.
TEST_F(MixProjectTest, UndoRepublishesTheOutputRouting) {
  GetProjectSettings().undoVirtual = true;
  ProjektInfo* a = Arr(3);
  Track(a, 0)->si_OutputNumber = 0;
  Track(a, 1)->si_TrackFlags = kBusToSubmix;
  Track(a, 1)->si_OutputNumber = 2;
  Track(a, 2)->si_TrackFlags = kBusSubmix;
  Track(a, 2)->si_OutputNumber = 1;
  ASSERT_TRUE(RecordArrangementStep(a, {0, "Start"}));
  Track(a, 1)->si_TrackFlags = 0;  // now straight out on pair 2
  ASSERT_TRUE(RecordArrangementStep(a, {0, "Route"}));
  Playback().outputUnitMode = 1;
  AudioOutUnit& u = Unit(a, 64);
  MixJob job;
  job.project = a;
  job.outputId = 2;
  EXPECT_TRUE(UnitTracks(&job, &u).Plays(a, Track(a, 1), 1));
  UndoProjektStep(a, 0);
  ASSERT_EQ(Track(a, 1)->si_TrackFlags & kBusToSubmix, kBusToSubmix);
  EXPECT_FALSE(UnitTracks(&job, &u).Plays(a, Track(a, 1), 1));
  job.outputId = 1;
  EXPECT_TRUE(UnitTracks(&job, &u).Plays(a, Track(a, 1), 1));
  ReleaseUnitMix(&unit_);
  Playback().outputUnitMode = 0;
  CloseProjekt(a, 0);
}

bool PunchAt(const ProjektInfo*, const SampleInfo*, int64_t* in, int64_t* out) {
  *in = 1000;
  *out = 2000;
  return true;
}

TEST_F(MixProjectTest, PunchRangeIsSilent) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 5000);
  t->si_MixFlags |= kTrackArmed;
  MixEnv().settingsFlags = 0x4;
  PunchState() = 2;
  SetPunchRangeSource(PunchAt);
  struct Case {
    int64_t position;
    int firstSilent, lastSilent;  // frames of the 256 that stay silent, [first, last)
  };
  const Case cases[] = {{0, 0, 0}, {900, 100, 256}, {1200, 0, 256}, {1900, 0, 100}, {2100, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<float> out = MixRange(a, c.position, 256);
    for (int i = 0; i < 256; ++i) {
      const bool silent = i >= c.firstSilent && i < c.lastSilent;
      ASSERT_EQ(out[2 * i], silent ? 0.0f : 0.25f) << c.position << " frame " << i;
    }
  }
  PunchState() = 0;
}

// The punch range comes from the recording itself: the markers and the
// range as they were when the recording started, read through the project's
// record unit. An armed track is silent in exactly [in, out) and heard on
// both sides; without a punch-out marker the range end (or the project end)
// closes the range; without a recording nothing is silenced.
TEST_F(MixProjectTest, PunchRangeFromTheRecordingUnit) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1, 3000);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 3000);
  t->si_MixFlags |= kTrackArmed;
  constexpr int kDevice = 3;
  t->si_InputDevice = kDevice;
  RecordUnit* unit = &RecordUnits()[kDevice];
  const int32_t firstUnitBefore = unit->firstUnit;
  unit->firstUnit = 1;
  MixEnv().settingsFlags = 0x4;
  SetPunchRangeSource(&GetRecordUnitPunchRange);
  struct Case {
    const char* what;
    int64_t punchIn, punchOut;  // marker positions, -1 none
    int64_t rangeLeft, rangeRight;
    int32_t recording;
    int64_t silentFrom, silentTo;  // frames of [0, 3000) that stay silent
  };
  const Case cases[] = {
      {"both markers", 1000, 2000, 0, 0, 1, 1000, 2000},
      {"punch-out from the range end", 1000, -1, 200, 1500, 1, 1000, 1500},
      {"punch-out from the project end", 1000, -1, 0, 0, 1, 1000, 3000},
      {"punch-in before the range start", 100, 2000, 700, 2500, 1, 700, 2000},
      {"no punch-in", -1, 2000, 0, 0, 1, 0, 0},
      {"not recording", 1000, 2000, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&a->pi_Markers[0])) DeleteMarker(a, m, 0);
    if (c.punchIn >= 0) NewCursorEntry(a, c.punchIn, "PI", 0)->ml_TypeBits |= kMarkerPunchIn;
    if (c.punchOut >= 0) NewCursorEntry(a, c.punchOut, "PO", 0)->ml_TypeBits |= kMarkerPunchOut;
    a->pi_RangeInfo.ri_Left = c.rangeLeft;
    a->pi_RangeInfo.ri_Right = c.rangeRight;
    CaptureRecordRange(unit, a, true);
    // Markers moved after the start do not move the range.
    if (MarkerListEntry* m = FindMarkerByType(a, kMarkerPunchIn)) m->ml_Position = 0;
    RecordState().Recording = c.recording;
    PunchState() = 2;
    for (int64_t block = 0; block < 3000; block += 256) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(256, 3000 - block));
      const std::vector<float> out = MixRange(a, block, n);
      for (int32_t i = 0; i < n; ++i) {
        const int64_t pos = block + i;
        const bool silent = pos >= c.silentFrom && pos < c.silentTo;
        ASSERT_EQ(out[2 * i], silent ? 0.0f : 0.25f) << "frame " << pos;
      }
    }
  }
  RecordState().Recording = 0;
  PunchState() = 0;
  unit->firstUnit = firstUnitBefore;
  unit->arrangement = nullptr;
  unit->recordStart = unit->recordOrigin = 0;
  unit->punchInPosition = unit->punchOutPosition = unit->recordEnd = -1;
}

// The program settings the mix reads come from the program ini when a play
// is prepared, and the punch state from the recording's own word.
TEST_F(MixProjectTest, PlayPreparationTakesTheMixSettingsFromTheirSources) {
  const std::string home = rx::ScratchFolder() + "/rx-mixsettings-" + std::to_string(::getpid());
  std::filesystem::create_directories(home);
  const char* before = std::getenv("RESTORIX_HOME");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("RESTORIX_HOME", home.c_str(), 1);
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  SampleInfo* armed = Track(a, 0);
  AddObject(armed, src, 0, 5000);
  armed->si_MixFlags |= kTrackArmed;
  SetPunchRangeSource(PunchAt);
  // An object whose echo rings past its end, on an arrangement of its own.
  ProjektInfo* b = Arr(1);
  SampleInfo* t = Track(b, 0);
  PlayListEntry* ringing = AddObject(t, src, 0, 1000);
  ringing->ple_Flags1 = kObjectEffectsOff;
  ringing->ple_State = 8 | kObjEchoActive;
  struct Case {
    const char* name;
    const char* factors;  // lines of section "Factors"
    uint32_t punchState;
    int32_t recording;
    bool armedHeard;  // the armed track inside the punch range
    bool rings;       // the object renders after its end
  };
  const Case cases[] = {
      {"no settings: the bounce's tail", "", 2, 0, true, true},
      {"tail switched off", "MilliSecondsAfterObject=0\n", 2, 0, true, false},
      {"punch-in mode while punching in", "Flags=4\nMilliSecondsAfterObject=0\n", 2, 0, false, false},
      {"punch-in mode, a pass without recording", "Flags=4\n", 3, 0, true, true},
      {"punch-in mode, no punch state", "Flags=4\n", 0, 0, true, true},
      {"play while recording mutes armed tracks", "Flags=512\n", 0, 1, false, true},
      {"play while recording, nothing recorded", "Flags=512\n", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    {
      std::ofstream ini(home + "/" + platform::kProgramIni, std::ios::trunc);
      ini << "[Factors]\n" << c.factors;
    }
    platform::ClearProfileCache();
    // Stale words from before must not survive the preparation.
    MixEnv().settingsFlags = 0xffffffffu;
    MixEnv().effectTailMs = -1;
    PunchState() = c.punchState;
    MixEnv().recordingActive = c.recording;
    EXPECT_EQ(PreLoadPlay(a, 1.0, 1), 1) << c.name;
    StopPlayback(0x3);
    const std::vector<float> out = MixRange(a, 1200, 256);
    EXPECT_EQ(out[0], c.armedHeard ? 0.25f : 0.0f) << c.name;
    std::vector<float> objectBuffer(2 * 256), trackBuffer(2 * 256);
    MixJob job;
    job.project = b;
    int filled = 0;
    ASSERT_EQ(RenderObject(nullptr, &job, ringing, t, objectBuffer.data(), trackBuffer.data(), 256, 0, 1000, 0, &filled),
              1);
    EXPECT_EQ(filled, c.rings ? 256 : 0) << c.name;
  }
  PunchState() = 0;
  MixEnv().recordingActive = 0;
  transport.TearDown();
  CloseProjekt(a, 0);
  CloseProjekt(b, 0);
  CloseProjekt(src, 0);
  if (before != nullptr) ::setenv("RESTORIX_HOME", saved.c_str(), 1);
  else ::unsetenv("RESTORIX_HOME");
  platform::ClearProfileCache();
  std::filesystem::remove_all(home);
}

TEST_F(MixProjectTest, EffectsStopAfterTheirTailHasBeenSilent) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 256);
  AddObject(t, src, 4096, 5000);
  int64_t position = 0;
  int silentBlocks = 0;
  for (; position < 4096 && (t->si_PlayState & kPlaySilent) == 0; position += 256) {
    MixRange(a, position, 256);
    if (position >= 256) ++silentBlocks;
  }
  EXPECT_EQ(t->si_PlayState & kPlaySilent, kPlaySilent);
  EXPECT_GE(silentBlocks * 256, kTrackSilenceFrames);
  EXPECT_LE((silentBlocks - 1) * 256, kTrackSilenceFrames + 256);
  const std::vector<float> out = MixRange(a, 4096, 256);
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(t->si_PlayState & kPlaySilent, 0u);
}

TEST_F(MixProjectTest, SlotOrderOfTwentyIdsStopsAtTwenty) {
  ProjektInfo* src = Constant(16384);
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 1000);
  std::memset(t->si_MixSettings.slotOrder, kFxSlotVolume, kSlotOrderSize);
  for (const bool floatEngine : {false, true}) {
    SetProgramProcessesInFloat(floatEngine);
    t->si_MixSettings.volume = 0x7fff;
    std::vector<float> out = MixRange(a, 0, 16);
    EXPECT_NEAR(out[0], 0.5f, 1e-6) << floatEngine;
    // A lower volume applied once per id: 20 times.
    t->si_MixSettings.volume = 0x7fff - 1000;
    out = MixRange(a, 0, 16);
    // Both engines read the word as the gain - 32768.
    const double once = (0x7fff - 1000 + 32768) / 65535.0;
    EXPECT_NEAR(out[0] / 0.5f, std::pow(once, 20.0), 1e-4) << floatEngine;
  }
  SetProgramProcessesInFloat(false);
}

// The FX-insert slot runs the track's chains in place, member by member:
// play start starts them; a member added while play runs starts in the
// block; reverse play and the master's track-effects switch pass them over,
// as does an order without the slot, and an empty order runs no slot at
// all. The plug-in slots have no host to run: switched on, with slot
// objects, they pass the block as it is.
TEST_F(MixProjectTest, FxInsertChainsRunAndPluginSlotsPassTheBlock) {
  ProjektInfo* src = Constant(8192);  // 0.25
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 20000);
  TrackMixSettings& m = t->si_MixSettings;
  const uint8_t defaultOrder[] = {72, 70, 4, 69, 2, 200, 39, 74, 71, 75, 38, 73, 0};
  int pluginWord = 0;
  enum Setup { kNoChain, kHalfGain, kHalfThenHalfAddedInPlay, kReverse, kTrackFxBypassed, kOrderWithoutInserts,
               kPluginsOnly, kEmptyOrder };
  const struct {
    Setup setup;
    float level;
  } cases[] = {{kNoChain, 0.25f},          {kHalfGain, 0.125f},          {kHalfThenHalfAddedInPlay, 0.0625f},
               {kReverse, 0.25f},          {kTrackFxBypassed, 0.25f},    {kOrderWithoutInserts, 0.25f},
               {kPluginsOnly, 0.25f},      {kEmptyOrder, 0.25f}};
  // Blocks of any size: the chains meet blocks of the unit's buffer.
  for (const int32_t frames : {256, 4096}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "setup " << static_cast<int>(c.setup) << ", frames " << frames);
      ReleaseUnitMix(&unit_);
      std::memcpy(m.slotOrder, defaultOrder, sizeof defaultOrder);
      CAudioEffect* chains[1] = {};
      CAudioEffChain* chain = nullptr;
      if (c.setup != kNoChain && c.setup != kPluginsOnly) {
        chain = CreateAudioEffectChain(nullptr);
        ASSERT_NE(chain, nullptr);
        ASSERT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
        chains[0] = chain;
        m.fxChains = chains;
        m.fxChainCount = 1;
      }
      if (c.setup == kOrderWithoutInserts) std::memmove(m.slotOrder + 5, m.slotOrder + 6, 8);
      // An empty order runs nothing: not the chain, not a lowered volume.
      if (c.setup == kEmptyOrder) {
        m.slotOrder[0] = 0;
        m.volume = 0x7fff / 2;
      }
      if (c.setup == kPluginsOnly) {
        m.flags |= 0x800;
        m.pluginPre = m.pluginPost = m.dxChain = &pluginWord;
      }
      AudioOutUnit& u = Unit(a, frames);
      ASSERT_NE(u.mixMaster, nullptr);
      auto* master = static_cast<MasterMixState*>(u.mixMaster);
      if (chain != nullptr) {
        EXPECT_TRUE(chain->HasFlag(EFFECT_GLOBAL_PLAYING));
      }
      if (c.setup == kHalfThenHalfAddedInPlay) {
        ASSERT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
      }
      if (c.setup == kTrackFxBypassed) master->flags |= kMasterTrackFxBypassed;
      std::vector<float> out(2 * static_cast<size_t>(frames)), track(out.size()), temp(out.size());
      MixJob job;
      job.project = a;
      job.position = 0;
      job.speed = c.setup == kReverse ? -1.0 : 1.0;
      ASSERT_EQ(MixProjectBlock(&u, &job, out.data(), track.data(), temp.data(), 0, frames, 0, 0), 1);
      EXPECT_NEAR(out[2 * 100], c.level, 1e-6f);
      EXPECT_NEAR(out[2 * (frames - 1) + 1], c.level, 1e-6f);
      master->flags &= ~kMasterTrackFxBypassed;
      if (chain != nullptr) {
        // Unlocked and back in its state after the block.
        EXPECT_EQ(chain->GetState(), static_cast<uint32_t>(EFFECT_OPENED));
        std::thread other([chain] {
          chain->Lock(1);
          chain->Unlock(1);
        });
        other.join();
      }
      ReleaseUnitMix(&unit_);
      if (chain != nullptr) {
        EXPECT_FALSE(chain->HasFlag(EFFECT_GLOBAL_PLAYING));
      }
      m.fxChains = nullptr;
      m.fxChainCount = 0;
      m.volume = 0x7fff;
      m.flags &= ~0x800u;
      m.pluginPre = m.pluginPost = m.dxChain = nullptr;
      if (chain != nullptr) chain->Release(true);
    }
  }
}

TEST_F(MixProjectTest, TrackEqIsDesignedAtPlayStartAndRuns) {
  ProjektInfo* src = Constant(8192);  // 0.25, a constant: the low shelf's gain
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 20000);
  t->si_MixSettings.eq.bands[0].gain = 6.0206f;  // low shelf, twice the level below 100 Hz
  for (const bool on : {false, true}) {
    if (on) t->si_MixSettings.flags &= ~0x400000u;
    else t->si_MixSettings.flags |= 0x400000u;
    ReleaseUnitMix(&unit_);
    const std::vector<float> out = MixRange(a, 0, 8192);
    EXPECT_NEAR(out[2 * 8191], on ? 0.5f : 0.25f, 0.03f) << (on ? "EQ on" : "EQ off");
  }
}

// The track's dynamics act on the float mix at its full scale of 1.0, as
// play start sets them up: a limiter at -6 dB holds 0.75 to 0.501, a gate at
// -20 dB lets 0.75 pass and closes on 0.05. (The limiter needs a ratio
// other than 1 to count as audible in the mix.)
TEST_F(MixProjectTest, TrackDynamicsActAtTheFloatScale) {
  const struct {
    int type;
    float threshold, ratio, gate;
    int16_t level;
    float out;
  } cases[] = {{3, -6.0f, 2.0f, -100.0f, 24576, 0.501f},
               {1, -10.0f, 1.0f, -20.0f, 24576, 0.75f},
               {1, -10.0f, 1.0f, -20.0f, 1638, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", level " << c.level);
    ProjektInfo* src = Constant(c.level);
    ProjektInfo* a = Arr(1);
    SampleInfo* t = Track(a, 0);
    AddObject(t, src, 0, 20000);
    DynamicsSettings& d = t->si_MixSettings.dynamics;
    d.Type = c.type;
    d.Threshold = c.threshold;
    d.Ratio = c.ratio;
    d.Gate = c.gate;
    d.Attack = 1.0f;
    d.Release = 10.0f;
    d.ownerFlags |= 0x400;
    std::vector<float> out;
    for (int b = 0; b < 16; ++b) out = MixRange(a, 256 * b, 256);
    EXPECT_NEAR(out[2 * 200], c.out, 0.002f);
    EXPECT_NEAR(out[2 * 200 + 1], c.out, 0.002f);
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
    CloseProjekt(src, 0);
  }
}

// The track's slots clean the block where a slot may have left NaN,
// infinity or denormals; passes that would find nothing to clean are left
// out. The result is exactly that of cleaning after every slot: the
// dynamics, the EQ (with and without its output gain, before or after the
// dynamics), a pan (also first), the dynamics' make-up gain. The same run
// in pieces, with the lane kernels in between as the mix has them for a
// run of tracks, gives the same bits and states.
TEST_F(MixProjectTest, TrackSlotsCleanAsOftenAsTheBlockNeeds) {
  struct Case {
    int32_t pan;
    float outputGain;
    bool eqFirst, panFirst;
    float makeUp;
  };
  for (const Case c : {Case{0, 0.0f, false, false, 0.0f}, Case{30000, 0.0f, false, false, 0.0f},
                       Case{0, 2.0f, false, false, 0.0f}, Case{0, 0.0f, true, false, 0.0f},
                       Case{-20000, 0.0f, false, true, 0.0f}, Case{0, 0.0f, false, false, 3.0f}}) {
    SCOPED_TRACE(testing::Message() << "pan " << c.pan << ", output gain " << c.outputGain << ", EQ first "
                                    << c.eqFirst << ", pan first " << c.panFirst << ", make-up " << c.makeUp);
    ProjektInfo* a = Arr(1);
    SampleInfo* t = Track(a, 0);
    Unit(a, 64);  // the playing master section
    TrackMixSettings& m = t->si_MixSettings;
    m.flags &= ~0x400000u;  // EQ on
    m.eq.bands[1].gain = 4.0f;
    m.eq.bands[3].gain = -3.0f;
    m.eq.outputGain = c.outputGain;
    dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, 44100);
    m.dynamics.Ratio = 2.0f;
    m.dynamics.Threshold = -18.0f;
    m.dynamics.ownerFlags |= 0x400;
    SetupDynamicsState(&m.dynamics, 2, 44100, 0);
    m.dynamics.Gain = c.makeUp;
    m.pan = c.pan;
    auto slot = [&m](uint8_t id) { return std::find(m.slotOrder, m.slotOrder + kSlotOrderSize, id); };
    if (c.eqFirst) std::swap(*slot(kFxSlotEq), *slot(kFxSlotDynamics));
    if (c.panFirst) std::rotate(m.slotOrder, slot(kFxSlotPan), slot(kFxSlotPan) + 1);
    ChannelEq eq = m.eq, pieceEq = m.eq;
    DynamicsSettings dynamics = m.dynamics, pieceDynamics = m.dynamics;
    for (int block = 0; block < 3; ++block) {
      // A tone on the right; on the left a level just above the cleaner's
      // threshold, which the pan takes below it.
      std::vector<float> x(2 * 300);
      for (size_t i = 0; i < x.size(); ++i) {
        x[i] = (i & 1) != 0 ? 0.6f * std::sin(0.01f * static_cast<float>(i) * (block + 1)) : 5e-14f;
      }
      x[7] = std::nanf("");
      x[100] = std::numeric_limits<float>::infinity();
      x[201] = 1e-40f;
      x[302] = -0.0f;
      std::vector<float> ours = x, reference = x, pieces = x;
      ProcessTrackFxFloat(a, t, 0, 2, ours.data(), 300, nullptr, 0);
      const ChannelEq oursEq = m.eq;
      const DynamicsSettings oursDynamics = m.dynamics;

      float* r = reference.data();
      CleanFloatBlock(r, 600, 1);
      if (c.panFirst && c.pan != 0) {
        MixStereoFloat(r, r, 600, c.pan, false);
        CleanFloatBlock(r, 600, 1);
      }
      if (c.eqFirst) {
        ProcessTrackEqFloat(&eq, r, 300, 2, 2);
        CleanFloatBlock(r, 600, 1);
      }
      ProcessDynamicsFloat(&dynamics, r, 300);
      CleanFloatBlock(r, 600, 1);
      if (!c.eqFirst) ProcessTrackEqFloat(&eq, r, 300, 2, 2);
      if (!c.panFirst && c.pan != 0) MixStereoFloat(r, r, 600, c.pan, false);
      CleanFloatBlock(r, 600, 1);
      EXPECT_EQ(std::memcmp(ours.data(), r, sizeof(float) * ours.size()), 0) << block;

      m.eq = pieceEq;
      m.dynamics = pieceDynamics;
      TrackSlotCursor cursor;
      for (LaneSlot at; (at = RunTrackSlots(a, t, 0, 2, pieces.data(), 300, nullptr, 0, &cursor)) != LaneSlot::kNone;) {
        if (at == LaneSlot::kEq) {
          EqLaneTrack lane{&m.eq, pieces.data(), EqNeedsClean(cursor)};
          ProcessTrackEqFloatLanes(&lane, 1, 300);
          FinishLaneEq(&cursor, lane.leavesClean);
        } else {
          DynamicsLaneTrack lane{&m.dynamics, pieces.data(), cursor.unclean, true};
          ProcessDynamicsFloatLanes(&lane, 1, 300);
          FinishLaneDynamics(&cursor);
        }
      }
      EXPECT_EQ(std::memcmp(ours.data(), pieces.data(), sizeof(float) * ours.size()), 0) << block;
      EXPECT_EQ(std::memcmp(&oursEq, &m.eq, sizeof oursEq), 0) << block;
      EXPECT_EQ(std::memcmp(&oursDynamics, &m.dynamics, sizeof oursDynamics), 0) << block;
      pieceEq = m.eq;
      pieceDynamics = m.dynamics;
      m.eq = oursEq;
      m.dynamics = oursDynamics;
    }
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
  }
}

// Runs of stereo tracks have their EQ and dynamics side by side in vector
// lanes; the mix must come out as one track at a time gives it, bit for
// bit, with the tracks' states: EQ and dynamics settings that differ, the
// dynamics after the EQ, the pan before both, either off, a muted track, a
// bypassed one, one without objects, one that starts late, a submix bus
// between the runs, pans, and blocks whose length is no multiple of the
// vector width, some starting further into the buffers.
// The halves of a linked pair share one stereo track buffer, each on its own
// side: a half's slots hear its side alone, exactly as a one-channel track
// fed that side does, and the partner's side passes untouched. EQ (with its
// output gain), echo, dynamics and volume, on either half; the echo and the
// dynamics carry their state from block to block.
TEST_F(MixProjectTest, ALinkedHalfRunsItsSlotsOnItsOwnSide) {
  enum Slot { kEq, kEcho, kDynamics, kVolume, kInserts };
  const struct {
    Slot slot;
    int side;
  } cases[] = {{kEq, 0},       {kEq, 1},       {kEcho, 0},   {kEcho, 1},
               {kDynamics, 0}, {kDynamics, 1}, {kVolume, 1}, {kInserts, 1}};
  std::vector<CAudioEffect*> chains;  // one for each track that has inserts
  CAudioEffect* holders[2][1] = {};
  constexpr int32_t kFrames = 256;
  auto sound = [](int side) {
    return [side](int64_t k) {
      return (side == 0 ? 12000.0 : 7000.0) * std::sin((side == 0 ? 0.013 : 0.041) * static_cast<double>(k)) +
             40.0 * static_cast<double>((k * 7919) % 11);
    };
  };
  auto configure = [&](TrackMixSettings& m, Slot slot) {
    switch (slot) {
      case kInserts: {
        CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
        ASSERT_NE(chain, nullptr);
        ASSERT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
        chains.push_back(chain);
        CAudioEffect** holder = holders[chains.size() - 1];
        holder[0] = chain;
        m.fxChains = holder;
        m.fxChainCount = 1;
        break;
      }
      case kEq:
        m.flags &= ~0x400000u;
        m.eq.bands[0].gain = 6.0f;
        m.eq.bands[1].gain = -5.0f;
        m.eq.outputGain = 1.5f;
        break;
      case kEcho:
        m.echo.flags |= kEchoOn;
        m.echo.mode = 1;
        m.echo.delayMs = 3.0f;
        m.echo.feedback = 20000;
        break;
      case kDynamics:
        m.dynamics.Type = 1;
        m.dynamics.Ratio = 4.0f;
        m.dynamics.Threshold = -20.0f;
        m.dynamics.Attack = 1.0f;
        m.dynamics.Release = 5.0f;
        m.dynamics.ownerFlags |= 0x400;
        break;
      case kVolume:
        m.volume = 0x3000;
        break;
    }
  };
  SetProgramProcessesInFloat(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot kind " << c.slot << " on side " << c.side);
    ProjektInfo* sources[2] = {Source(20000, sound(0)), Source(20000, sound(1))};
    ProjektInfo* a = Arr(2);
    LinkPair(a, 0);
    for (int h = 0; h < 2; ++h) AddObject(Track(a, h), sources[h], 0, 20000);
    configure(Track(a, c.side)->si_MixSettings, c.slot);
    // The one-channel track of the comparison, prepared for play as the pair is.
    ProjektInfo* r = Arr(1);
    SampleInfo* mono = Track(r, 0);
    mono->si_Channels = 1;
    mono->si_Flags |= kSiLeftTrack;
    configure(mono->si_MixSettings, c.slot);
    PrepareArrangementMix(r, kFrames);
    Unit(a, kFrames);

    const auto input = [&](int side, int64_t k) {
      return static_cast<float>(static_cast<int16_t>(sound(side)(k))) / 32768.0f;
    };
    int changed = 0;
    for (int b = 0; b < 6; ++b) {
      const int64_t position = static_cast<int64_t>(b) * kFrames;
      const std::vector<float> out = MixRange(a, position, kFrames);
      // With room for the slots that spread a one-channel block to stereo.
      std::vector<float> reference(2 * kFrames);
      for (int32_t k = 0; k < kFrames; ++k) reference[k] = input(c.side, position + k);
      TrackFxBlock block;
      block.project = r;
      block.track = mono;
      block.buffer = reference.data();
      block.channels = 1;
      block.frames = kFrames;
      block.position = position;
      block.side = 0;
      ProcessTrackFxFloat(r, mono, 0, 1, reference.data(), kFrames, &block, 0);
      for (int32_t k = 0; k < kFrames; ++k) {
        ASSERT_EQ(out[2 * k + c.side], reference[k]) << "block " << b << ", frame " << k;
        ASSERT_EQ(out[2 * k + 1 - c.side], input(1 - c.side, position + k)) << "block " << b << ", frame " << k;
        if (reference[k] != input(c.side, position + k)) ++changed;
      }
    }
    // The slot acted: the comparison is not between two unchanged blocks.
    EXPECT_GT(changed, 3 * kFrames);
    ReleaseUnitMix(&unit_);
    Track(a, c.side)->si_MixSettings.fxChains = nullptr;
    Track(a, c.side)->si_MixSettings.fxChainCount = 0;
    mono->si_MixSettings.fxChains = nullptr;
    mono->si_MixSettings.fxChainCount = 0;
    CloseProjekt(r, 0);
    CloseProjekt(a, 0);
    for (CAudioEffect* chain : chains) chain->Release(true);
    chains.clear();
  }
  SetProgramProcessesInFloat(false);
}

// The slots on a 16-bit block: an empty order leaves it; the master's
// track-effects switch lets only volume, gain and pan change it; a
// one-channel track on the right side ends with its clips in the right
// counter and the left counter as it was, one on the left counts in the
// left counter.
TEST_F(MixProjectTest, TrackSlotsOnA16BitBlock) {
  ProjektInfo* a = Arr(2);
  PrepareArrangementMix(a, 64);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  SetPlayingMasterSection(master);
  enum Setup { kEmptyOrder, kTrackFxOff, kLimiterLeft, kLimiterRight };
  const struct {
    Setup setup;
    int channels;
    int32_t index;
  } cases[] = {{kEmptyOrder, 2, 0}, {kTrackFxOff, 2, 0}, {kLimiterLeft, 1, 0}, {kLimiterRight, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "setup " << static_cast<int>(c.setup));
    SampleInfo* t = Track(a, c.index);
    TrackMixSettings& m = t->si_MixSettings;
    const uint8_t order[] = {kFxSlotEq, kFxSlotDynamics, kFxSlotGain, 0};
    std::memcpy(m.slotOrder, order, sizeof order);
    if (c.setup == kEmptyOrder) m.slotOrder[0] = 0;
    if (c.setup == kLimiterLeft || c.setup == kLimiterRight) m.slotOrder[0] = kFxSlotGain;  // only its clips count
    m.flags &= ~0x400000u;  // EQ on
    m.eq.bands[1].gain = 9.0f;
    dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, 44100);
    m.gain = c.setup == kTrackFxOff ? 0x3fff : 0x7fff;
    DynamicsSettings& d = m.dynamics;
    d.Type = 3;
    d.Threshold = -6.0f;
    d.Ratio = 2.0f;
    d.ownerFlags |= c.setup == kLimiterLeft || c.setup == kLimiterRight ? 0x400 : 0;
    SetupDynamicsState(&d, c.channels, 44100, 0);
    ResetDynamicsState(&d);
    master->flags = c.setup == kTrackFxOff ? kMasterTrackFxBypassed : 0u;

    const int samples = 64 * c.channels;
    std::vector<int16_t> block(static_cast<size_t>(samples));
    for (int k = 0; k < samples; ++k) block[k] = static_cast<int16_t>(k % 2 == 0 ? 30000 : -30000);
    const std::vector<int16_t> in = block;
    ResetClipCounts();
    AddClipCounts(5, 7);
    MixClipCount = 0;
    ProcessTrackFx16(a, t, c.index, c.channels, block.data(), 64, nullptr);
    switch (c.setup) {
      case kEmptyOrder:
        EXPECT_EQ(block, in);
        break;
      case kTrackFxOff:
        // The gain alone: the word 0x3fff is the gain 0x3fff + 32768 of 65535, in 16.16.
        for (int k = 0; k < samples; ++k) {
          ASSERT_EQ(block[k], static_cast<int16_t>((in[k] * ((int64_t{0x3fff + 32768} << 16) / 65535)) >> 16)) << k;
        }
        break;
      case kLimiterLeft:
      case kLimiterRight:
        // Every sample held to the limiter's 0.501 of full scale, each counted.
        for (int k = 0; k < samples; ++k) ASSERT_LE(std::abs(block[k]), 16422) << k;  // 10^(-6/20) x 32767
        EXPECT_EQ(ClipCountLeft(), c.setup == kLimiterLeft ? 64u : 5u);
        EXPECT_EQ(ClipCountRight(), c.setup == kLimiterRight ? 7u + 64u : 7u);
        break;
    }
  }
  master->flags = 0;
  ResetClipCounts();
  SetPlayingMasterSection(nullptr);
  CloseProjekt(a, 0);
}

// The master's mono output in both forms, and its volume slot: factors of
// exactly 1.0 leave a 16-bit block untouched, another factor scales its own
// channel and shows its clips on that channel's meter.
TEST_F(MixProjectTest, MasterMonoSumAndVolumeSlot) {
  MasterMixState master;
  for (const bool mono : {false, true}) {
    master.flags = mono ? kMasterMono : 0u;
    int16_t b16[] = {1000, -3001, 32767, 32767, -32768, -32768};
    float bf[] = {0.5f, -0.25f, 1.0f, 1.0f};
    MasterMonoSum16(nullptr, &master, b16, 3);
    MasterMonoSumFloat(nullptr, &master, bf, 2);
    const std::vector<int16_t> want16 =
        mono ? std::vector<int16_t>{-1000, -1000, 32767, 32767, -32768, -32768}
             : std::vector<int16_t>{1000, -3001, 32767, 32767, -32768, -32768};
    EXPECT_EQ(std::vector<int16_t>(b16, b16 + 6), want16) << mono;
    EXPECT_EQ(bf[0], mono ? 0.125f : 0.5f);
    EXPECT_EQ(bf[1], mono ? 0.125f : -0.25f);
  }
  SetPlayingMasterSection(&master);
  const struct {
    float left, right;
    std::vector<int16_t> out;
    uint32_t clipLeft, clipRight;
  } cases[] = {{1.0f, 1.0f, {1000, -2000, 32767, -32768}, 0, 0},
               {0.5f, 1.0f, {500, -2000, 16383, -32768}, 0, 0},
               {1.0f, 2.0f, {1000, -4000, 32767, -32768}, 0, 1}};
  for (const auto& c : cases) {
    master.volumeFactor[0] = c.left;
    master.volumeFactor[1] = c.right;
    std::vector<int16_t> block = {1000, -2000, 32767, -32768};
    ResetClipCounts();
    EXPECT_EQ(ProcessMasterFxSlot(kSlotVolume, reinterpret_cast<uint8_t*>(block.data()), 8, 1), 0);
    EXPECT_EQ(block, c.out) << c.left << " " << c.right;
    EXPECT_EQ(ClipCountLeft(), c.clipLeft);
    EXPECT_EQ(ClipCountRight(), c.clipRight);
  }
  ResetClipCounts();
  SetPlayingMasterSection(nullptr);
}

// The master's mono sum while a multichannel export runs: only a project
// flagged 0x4000000 is summed, so that the export's channels stay apart;
// outside an export the master flag alone decides. The running mark is set
// while the export renders and gone however the export ends.
TEST_F(MixProjectTest, DuringAMultichannelExportOnlyFlaggedProjectsSumToMono) {
  ProjektInfo* a = Arr(1);
  const uint32_t flagsBefore = a->pi_Flags;
  MasterMixState master;
  struct Row {
    bool exporting;
    uint32_t masterFlags, projectFlags;
    bool summed;
  };
  const Row rows[] = {
      {false, 0u, 0u, false},         {false, kMasterMono, 0u, true},
      {false, kMasterMono, kPiWaveView, true}, {false, 0u, kPiWaveView, false},
      {true, 0u, 0u, false},          {true, kMasterMono, 0u, false},
      {true, kMasterMono, kPiWaveView, true},  {true, 0u, kPiWaveView, false},
  };
  auto check = [&](const Row& r) {
    SCOPED_TRACE(testing::Message() << (r.exporting ? "exporting" : "playing") << ", master " << r.masterFlags
                                    << ", project " << r.projectFlags);
    a->pi_Flags = (flagsBefore & ~kPiWaveView) | r.projectFlags;
    master.flags = r.masterFlags;
    float bf[] = {0.5f, -0.25f};
    int16_t b16[] = {1000, -3001};
    MasterMonoSumFloat(a, &master, bf, 1);
    MasterMonoSum16(a, &master, b16, 1);
    EXPECT_EQ(bf[0], r.summed ? 0.125f : 0.5f);
    EXPECT_EQ(bf[1], r.summed ? 0.125f : -0.25f);
    EXPECT_EQ(b16[0], r.summed ? -1000 : 1000);
    EXPECT_EQ(b16[1], r.summed ? -1000 : -3001);
  };
  EXPECT_FALSE(IsMultichannelExportRunning());
  for (const Row& r : rows) {
    if (!r.exporting) check(r);
  }
  // The rows of a running export are checked from inside its render.
  ProjektInfo* exported = Constant(0, 100);
  int checkedInside = 0;
  outputtest::FakeSource source(64, [&](int pair, int64_t frame, int side) {
    if (pair == 0 && frame == 0 && side == 0) {
      EXPECT_TRUE(IsMultichannelExportRunning());
      for (const Row& r : rows) {
        if (r.exporting) check(r);
      }
      ++checkedInside;
    }
    return 100.0f;
  });
  const struct {
    const char* what;
    bool refusePrepare;
    int failAt;
  } exits[] = {{"whole", false, -1}, {"refused source", true, -1}, {"failed render", false, 0}};
  int exportIndex = 0;
  for (const auto& e : exits) {
    SCOPED_TRACE(e.what);
    source.refusePrepare_ = e.refusePrepare;
    source.failAt_ = e.failAt;
    MultichannelRequest request;
    request.project = exported;
    request.target = Folder() + "mono" + std::to_string(exportIndex++) + ".wav";
    request.length = 64;
    request.targetRate = 44100;
    MultichannelSettings settings;
    (void)BounceMultichannel(request, settings);
    EXPECT_FALSE(IsMultichannelExportRunning());
  }
  EXPECT_EQ(checkedInside, 1);
  Playback().abortRequest = 0;
  a->pi_Flags = flagsBefore;
  CloseProjekt(exported, 0);
  CloseProjekt(a, 0);
}

// The same through the real render: a track panned to the left under a
// mono master, exported as the stereo variant's two files, keeps its sides
// apart.
TEST_F(MixProjectTest, AMultichannelExportKeepsAMonoMastersSidesApart) {
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1, 20000);
  AddObject(Track(a, 0), src, 0, 20000);
  Track(a, 0)->si_MixSettings.pan = -32767;
  GetMasterMixState(a, 0, 0)->flags |= kMasterMono;
  MultichannelRequest request;
  request.project = a;
  request.target = Folder() + "apart.wav";
  request.length = 10000;
  request.targetRate = 44100;
  request.stereoVariant = true;
  MultichannelSettings settings;
  const MultichannelResult r = BounceMultichannel(request, settings);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.files.size(), 2u);
  int16_t side[2];
  for (int i = 0; i < 2; ++i) {
    std::ifstream in(r.files[static_cast<size_t>(i)], std::ios::binary);
    in.seekg(44 + 2 * 5000);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(&side[i]), 2));
  }
  EXPECT_NEAR(side[0], 8192, 2);
  EXPECT_NEAR(side[1], 0, 2);
  Playback().bounceState = 0;
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// A stored master EQ band's gain, as the project file keeps it (a float in
// the first word).
void SetMasterBandGain(MasterMixState* master, int band, float gainDb) {
  std::memcpy(&master->eq[band].w[0], &gainDb, sizeof gainDb);
}

// The master plays through a chain of its section's EQ and distortion
// wrappers, the EQ on with the 1 kHz peak at eqDb and the distortion at
// amount (level -20 dB) with its switches (0x8 on). The master holds the
// chain's reference.
void PlayMasterSection(MasterMixState* master, float eqDb, int32_t amount, uint32_t switches) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  master->masterChain = chain;
  for (const AudioEffectId id : {302, 303}) {
    ASSERT_GE(chain->AppendEffect(new CVelFXWrapper(id, nullptr)), 0);
  }
  master->flags &= ~0x400000u;
  SetMasterBandGain(master, 1, eqDb);
  master->dynamics.params[5] = amount;  // Distortion
  master->dynamics.params[6] = -20;     // DistDB
  master->dynamics.flags = switches;
}

// A two-channel tone of amplitude 0.25 at freq (both channels alike).
std::vector<float> StereoTone(double freq, int32_t rate, int32_t frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    v[2 * i] = v[2 * i + 1] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * freq * i / rate));
  }
  return v;
}

// The level of the block's second half (past the filters' settling) in dB
// relative to the tone of amplitude 0.25.
double SecondHalfLevelDb(const std::vector<float>& v) {
  double sum = 0.0;
  const size_t half = v.size() / 2;
  for (size_t i = half; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
  const double rms = std::sqrt(sum / static_cast<double>(v.size() - half));
  return 20.0 * std::log10(rms / (0.25 / std::sqrt(2.0)));
}

// Runs the master section's slot over the block in pieces of 512 frames,
// as the master chain hands them on; the 16-bit form at full scale 32768.
std::vector<float> RunMasterSlot(int slot, std::vector<float> block, bool floatEngine) {
  const auto frames = static_cast<int32_t>(block.size() / 2);
  std::vector<int16_t> b16(block.size());
  for (size_t i = 0; i < block.size(); ++i) b16[i] = static_cast<int16_t>(std::lrint(block[i] * 32768.0f));
  for (int32_t f = 0; f < frames; f += 512) {
    const int32_t n = std::min(512, frames - f);
    if (floatEngine) {
      EXPECT_EQ(ProcessMasterFxSlot(slot, reinterpret_cast<uint8_t*>(block.data() + 2 * f), n * 8, 2), 0);
    } else {
      EXPECT_EQ(ProcessMasterFxSlot(slot, reinterpret_cast<uint8_t*>(b16.data() + 2 * f), n * 4, 1), 0);
    }
  }
  if (!floatEngine) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(b16[i]) / 32768.0f;
  }
  return block;
}

// The master EQ as the mix runs it: designed from the stored bands at the
// project's rate when play is prepared, with its history cleared then (a
// second play gives the same bits). +12 dB at 1 kHz lifts a 1 kHz tone by
// 12 dB and leaves 100 Hz; flat bands, the EQ switched off and the track
// effects bypassed leave the block bit for bit. Both engine forms.
TEST_F(MixProjectTest, MasterEqSlotFollowsTheStoredBandsAtTheProjectRate) {
  ProjektInfo* a = Arr(1);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  constexpr float kUnchanged = 1000.0f;
  const struct {
    float gainDb;
    uint32_t flags;
    int32_t rate;
    double freq;
    float wantDb;  // kUnchanged: bit for bit
  } cases[] = {
      {12.0f, 0, 44100, 1000.0, 12.0f},    {12.0f, 0, 44100, 100.0, 0.0f},
      {12.0f, 0, 22050, 1000.0, 12.0f},    {12.0f, 0, 96000, 1000.0, 12.0f},
      {-12.0f, 0, 44100, 1000.0, -12.0f},  {0.0f, 0, 44100, 1000.0, kUnchanged},
      {12.0f, 0x400000, 44100, 1000.0, kUnchanged}, {12.0f, kMasterTrackFxBypassed, 44100, 1000.0, kUnchanged},
  };
  SetPlayingMasterSection(master);
  for (const bool floatEngine : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.gainDb << " dB, flags " << c.flags << ", rate " << c.rate << ", "
                                      << c.freq << " Hz, " << (floatEngine ? "float" : "16-bit"));
      InitMasterMixState(master);
      master->flags = c.flags;
      SetMasterBandGain(master, 1, c.gainDb);  // the 1 kHz peak
      const float quality = 2.0f;
      std::memcpy(&master->eq[1].w[2], &quality, sizeof quality);
      a->pi_Rate = c.rate;
      const std::vector<float> in = StereoTone(c.freq, c.rate, 8192);
      std::vector<float> runs[2];
      for (auto& run : runs) {
        ResetProjectMixForPlay(a, kMixResetStatesOnly);
        run = RunMasterSlot(kSlotEqualizer, in, floatEngine);
      }
      EXPECT_EQ(runs[1], runs[0]) << "the second play starts from the same history";
      if (c.wantDb == kUnchanged) {
        EXPECT_EQ(runs[0], RunMasterSlot(kSlotVolume, in, floatEngine));
      } else {
        EXPECT_NEAR(SecondHalfLevelDb(runs[0]), c.wantDb, 0.5);
      }
    }
  }
  SetPlayingMasterSection(nullptr);
  a->pi_Rate = 44100;
  CloseProjekt(a, 0);
}

// The master distortion runs the stored record's curve, built when play is
// prepared: amount 60 multiplies small values by 10^0.6 up to its knee and
// bends larger ones below full scale; its switch off, amount 0 (the curve
// then dropped) and the track-effects bypass leave the block.
TEST_F(MixProjectTest, MasterDistortionSlotRunsTheStoredCurve) {
  InstallDistortionCurveBuilder();
  ProjektInfo* a = Arr(1);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  const std::vector<float> in = {0.01f, -0.01f, 0.02f, 0.0f, 0.25f, -0.25f};
  const struct {
    int32_t amount;
    uint32_t switches;  // the master dynamics record's flags
    uint32_t flags;
    bool changes;
  } cases[] = {{60, 0x8, 0, true}, {60, 0, 0, false}, {60, 0x8, kMasterTrackFxBypassed, false}, {0, 0x8, 0, false}};
  SetPlayingMasterSection(master);
  for (const auto& c : cases) {
    for (const bool floatEngine : {true, false}) {
      SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", switches " << c.switches << ", flags "
                                      << c.flags << ", " << (floatEngine ? "float" : "16-bit"));
      InitMasterMixState(master);
      master->flags = c.flags;
      master->dynamics.params[5] = c.amount;  // Distortion
      master->dynamics.params[6] = -20;       // DistDB
      master->dynamics.flags = c.switches;
      ResetProjectMixForPlay(a, kMixResetStatesOnly);
      EXPECT_EQ(master->runDistortion.distortionTable != nullptr, c.amount != 0);
      const std::vector<float> out = RunMasterSlot(kSlotDistortion, in, floatEngine);
      const std::vector<float> same = RunMasterSlot(kSlotVolume, in, floatEngine);
      if (!c.changes) {
        EXPECT_EQ(out, same);
        continue;
      }
      // Below the knee (32768 x 0.1 / 10^0.6 = 823 steps) a step k becomes
      // k x 10^0.6, truncated; the float form reads steps of 1 / 32767.
      const float scale = floatEngine ? 32767.0f : 32768.0f;
      for (int i = 0; i < 4; ++i) {
        const double k = std::lrint(std::fabs(same[i]) * scale);
        const double want = std::copysign(std::floor(k * 3.9810717), same[i]) / scale;
        EXPECT_NEAR(out[i], want, 1.01 / scale) << i;
      }
      // 8192 steps lie past it: 3276.8 + 0.4 x 7369 + 19620 x (sqrt(7369 / 31945 + 0.01) - 0.1).
      EXPECT_NEAR(out[4], 13887.0f / 32767, 3.0f / 32768);
      EXPECT_NEAR(out[5], -13887.0f / 32767, 3.0f / 32768);
    }
  }
  SetPlayingMasterSection(nullptr);
  CloseProjekt(a, 0);
}

// Effects that work on their block in place in the master chain, played by
// the transport onto a null device: the master stage fills its chain from
// the mix, so they hear the tracks (they played silence) and the tone
// comes out near its level.
TEST_F(MixProjectTest, InPlaceEffectsInTheMasterChainAreHeardOnTheDevice) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* tone =
      Source(20000, [](int64_t i) { return std::lrint(4096.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0)); });
  ProjektInfo* a = Arr(1, 20000);
  AddObject(Track(a, 0), tone, 0, 20000);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  for (const AudioEffectId id : {193, 235, 237}) {
    SCOPED_TRACE(testing::Message() << "effect " << id);
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    CAudioEffect* effect = CreateAudioEffect(id, nullptr, 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_GE(chain->AppendEffect(effect), 0);
    effect->SetOn(true);
    effect->SetBypass(false);
    master->masterChain = chain;  // the master holds the reference
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    const AudioOutUnit& u = OutputUnits()[0];
    double sum = 0.0;
    int frames = 0;
    for (int slot = 1; slot < 4; ++slot) {
      for (int f = 0; f < u.framesPerBuffer; ++f, ++frames) {
        int16_t v[2];
        std::memcpy(v, u.data[slot] + 4 * f, 4);
        sum += static_cast<double>(v[0]) * v[0];
      }
    }
    StopPlayback(0x3);
    const double db = 10.0 * std::log10(sum / std::max(frames, 1) + 1e-30) - 20.0 * std::log10(4096.0 / std::sqrt(2.0));
    EXPECT_NEAR(db, 0.0, 6.0);
    master->masterChain = nullptr;
    chain->LocalPlayStop();
    chain->GlobalPlayStop();
    chain->Release(true);
  }
  transport.TearDown();
  CloseProjekt(a, 0);
  CloseProjekt(tone, 0);
}

// An arrangement of one 440 Hz tone playing on a null device with its
// master output recorded into the record folder `sub`; the stop's header
// saves are counted. Everything it changes is put back at its end.
class OutputTakePlay {
 public:
  OutputTakePlay(ProjektInfo* tone, ProjektInfo* arrangement, const std::string& sub)
      : tone_(tone), arrangement_(arrangement), rts_(GetRecordTransportSettings()), hooks_(GetShellHooks()) {
    transport_.SetUp();
    folder_ = projecttest::ProjectTest::Folder() + sub;
    std::filesystem::create_directories(folder_);
    oldFolder_ = rts_.recordFolder;
    rts_.recordFolder = folder_;
    oldSave_ = hooks_.quickSaveHdProjekt;
    hooks_.quickSaveHdProjekt = [this](ProjektInfo*) { return ++saves, 1; };
    master_ = GetMasterMixState(arrangement, 0, 0);
    if (master_ != nullptr) master_->flags |= 0x20000000u;
  }
  ~OutputTakePlay() {
    if (master_ != nullptr) master_->flags &= ~0x20000000u;
    hooks_.quickSaveHdProjekt = oldSave_;
    rts_.recordFolder = oldFolder_;
    transport_.TearDown();
    for (ProjektInfo* p : {take_, arrangement_, tone_}) {
      if (p != nullptr && (IsValidPhysicalPI(p) || IsValidVip(p))) CloseProjekt(p, 0);
    }
  }
  OutputTakePlay(const OutputTakePlay&) = delete;
  OutputTakePlay& operator=(const OutputTakePlay&) = delete;

  // Preloads and starts the play: the unit's take, null when none was made.
  ProjektInfo* Start() {
    if (PreLoadPlay(arrangement_, 1.0, 1) != 1 || StartPreLoadedPlay(arrangement_, 0) != 1) return nullptr;
    take_ = OutputUnits()[0].outputRecordProject;
    return take_;
  }
  const std::string& Folder() const { return folder_; }
  RecordTransportSettings& Settings() { return rts_; }
  bool HasMaster() const { return master_ != nullptr; }
  int saves = 0;

 private:
  playtest::NullTransport transport_;
  ProjektInfo* tone_;
  ProjektInfo* arrangement_;
  ProjektInfo* take_ = nullptr;
  RecordTransportSettings& rts_;
  ShellHooks& hooks_;
  std::string folder_, oldFolder_;
  std::function<int(ProjektInfo*)> oldSave_;
  MasterMixState* master_ = nullptr;
};

// Recording the output through the transport: the take is made when play
// opens its unit, under the first free "NN.HDP" of the record folder, holds
// exactly what the device got, and is finished and saved once at the stop.
// With all hundred names taken, play goes on and nothing is overwritten.
TEST_F(MixProjectTest, TheOutputIsRecordedIntoATakeThatIsFinishedOnceAtTheStop) {
  ProjektInfo* tone =
      Source(20000, [](int64_t i) { return std::lrint(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0)); });
  ProjektInfo* a = Arr(1, 20000);
  AddObject(Track(a, 0), tone, 0, 20000);
  OutputTakePlay play(tone, a, "takes/");
  ASSERT_TRUE(play.HasMaster());
  const std::string& folder = play.Folder();
  const int& saves = play.saves;
  std::ofstream(folder + "00.wav") << "not ours";
  ProjektInfo* take = play.Start();
  AudioOutUnit& u = OutputUnits()[0];
  ASSERT_NE(take, nullptr);
  EXPECT_STREQ(take->pi_Name, "01.HDP") << "00 has a file of another program in the folder";
  EXPECT_EQ(take->pi_Rate, 44100);
  const int frames = u.framesPerBuffer;
  std::vector<int16_t> device;
  for (int slot = 0; slot < u.bufferCount; ++slot) {
    const auto* v = reinterpret_cast<const int16_t*>(u.data[slot]);
    device.insert(device.end(), v, v + 2 * frames);
  }
  take->pi_RangeInfo.ri_Left = 5;
  take->pi_RangeInfo.ri_Right = 50;
  StopPlayback(0x3);
  EXPECT_EQ(saves, 1);
  EXPECT_NE(take->pi_StateFlags & kPiStateOutputTakeFinished, 0u);
  EXPECT_EQ(take->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(take->pi_RangeInfo.ri_Right, 0);
  SampleInfo* s = GetProjektSample(take, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(take->pi_Length, static_cast<int64_t>(device.size() / 2));
  std::vector<int16_t> recorded(device.size());
  ASSERT_EQ(ReadSampleData(s, recorded.data(), 0, static_cast<int64_t>(2 * recorded.size()), false),
            static_cast<int64_t>(2 * recorded.size()));
  // The device's first buffer fades in (against a click); the take holds
  // the output itself.
  EXPECT_TRUE(std::equal(recorded.begin() + 2 * frames, recorded.end(), device.begin() + 2 * frames));
  int64_t loud = 0;
  for (int16_t v : recorded) loud += std::abs(v) > 1000;
  EXPECT_GT(loud, static_cast<int64_t>(recorded.size() / 4)) << "the take holds silence: it proves nothing";
  StopPlayback(0x3);
  ResetAllAudioOutUnits(a);
  EXPECT_EQ(saves, 1) << "a finished take is not finished again";

  for (int n = 0; n < 100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.wav", n);
    if (!std::filesystem::exists(folder + name)) std::ofstream(folder + name) << "taken";
  }
  EXPECT_EQ(FreeOutputTakeName(folder), "");
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1) << "all names taken: play goes on unrecorded";
  ASSERT_EQ(StartPreLoadedPlay(a, 0), 1);
  EXPECT_EQ(OutputUnits()[0].outputRecordProject, nullptr);
  StopPlayback(0x3);
  EXPECT_EQ(saves, 1);
  // A folder that may not be used refuses the play, as any recording does,
  // and nothing is made in it.
  play.Settings().recordFolder = "relative/takes/";
  EXPECT_EQ(PreLoadPlay(a, 1.0, 1), 0);
  EXPECT_EQ(OutputUnits()[0].outputRecordProject, nullptr);
  EXPECT_EQ(OutputUnits()[0].device, nullptr) << "the refused play left its device open";
  EXPECT_EQ(OutputUnits()[0].state.load(), kUnitClosed);
  EXPECT_FALSE(std::filesystem::exists("relative/takes"));
  StopPlayback(0x3);
  ResetAllAudioOutUnits(a);
  CloseAllAudioOutUnits();
}

// The user closes the take while the arrangement plays, then makes a wave
// project of the same shape (which may well land where the take was): the
// blocks still to play go into neither, and the stop finishes and saves
// nothing.
TEST_F(MixProjectTest, ATakeClosedWhilePlayingIsLetGoAndNoOtherProjectGetsItsBlocks) {
  ProjektInfo* tone =
      Source(20000, [](int64_t i) { return std::lrint(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0)); });
  ProjektInfo* a = Arr(1, 20000);
  AddObject(Track(a, 0), tone, 0, 20000);
  OutputTakePlay play(tone, a, "closedtake/");
  ASSERT_TRUE(play.HasMaster());
  const std::string& folder = play.Folder();
  const int& saves = play.saves;
  ProjektInfo* take = play.Start();
  AudioOutUnit& u = OutputUnits()[0];
  ASSERT_NE(take, nullptr);
  ASSERT_GT(take->pi_Length, 0);
  CloseProjekt(take, 0);
  EXPECT_EQ(u.outputRecordProject, nullptr) << "the unit still points at a freed take";

  NewProjectRequest r;
  r.kind = kProjektWave;
  r.bits = 16;
  r.flags = kSiDisk | kSiWaveFile | kSiStereo;
  r.channels = 2;
  r.rate = 44100;
  r.name = "mine.HDP";
  r.folder = folder;
  ProjektInfo* other = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
  EXPECT_EQ(other->pi_Length, 0) << (other == take ? "made where the take was: " : "") << "it got the output";
  StopPlayback(0x3);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(other->pi_StateFlags & kPiStateOutputTakeFinished, 0u);

  CloseProjekt(other, 0);
}

// The disk fills while the take is written (the write refused outright, or
// half of it landing): play stops, the take keeps the length of the blocks
// written whole, and the stop still finishes and saves it once.
TEST_F(MixProjectTest, AFullDiskStopsTheOutputTakeWhichKeepsItsWholeBlocks) {
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite ? "half the block lands" : "the write is refused");
    ProjektInfo* tone =
        Source(20000, [](int64_t i) { return std::lrint(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0)); });
    ProjektInfo* a = Arr(1, 20000);
    AddObject(Track(a, 0), tone, 0, 20000);
    OutputTakePlay play(tone, a, shortWrite ? "fullshort/" : "fullrefused/");
    ASSERT_TRUE(play.HasMaster());
    const int& saves = play.saves;
    ProjektInfo* take = play.Start();
    AudioOutUnit& u = OutputUnits()[0];
    ASSERT_NE(take, nullptr);
    const int64_t before = take->pi_Length;
    ASSERT_GT(before, 0);
    {
      platform::ScopedWriteFault full(0, shortWrite);
      EXPECT_EQ(MixMultitrackBuffer(&u, 0, 0), 0) << "a lost block reported as played";
    }
    EXPECT_EQ(take->pi_Length, before) << "the take counts a block the disk did not take";
    StopPlayback(0x3);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(take->pi_StateFlags & kPiStateOutputTakeFinished, 0u);
    SampleInfo* s = GetProjektSample(take, 0);
    ASSERT_NE(s, nullptr);
    std::vector<int16_t> recorded(static_cast<size_t>(2 * before));
    EXPECT_EQ(ReadSampleData(s, recorded.data(), 0, static_cast<int64_t>(2 * recorded.size()), false),
              static_cast<int64_t>(2 * recorded.size()));
  }
}

// A take cut off by a kill: about once a second of recording the file's
// own sizes follow, so what reached the disk loads without the stop's save.
TEST_F(MixProjectTest, AnOutputTakesFileSaysItsLengthWhileItIsRecorded) {
  ProjektInfo* tone =
      Source(100000, [](int64_t i) { return std::lrint(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0)); });
  ProjektInfo* a = Arr(1, 100000);
  AddObject(Track(a, 0), tone, 0, 100000);
  OutputTakePlay play(tone, a, "killedtake/");
  ASSERT_TRUE(play.HasMaster());
  ProjektInfo* take = play.Start();
  AudioOutUnit& u = OutputUnits()[0];
  ASSERT_NE(take, nullptr);
  SampleInfo* s = GetProjektSample(take, 0);
  ASSERT_TRUE(s != nullptr && s->si_Extension != nullptr);
  const auto header = [&] {
    const std::vector<uint8_t> b = importtest::ReadBytes(s->si_Extension->sfi_Name);
    const auto le = [&](size_t at) {
      return at + 4 <= b.size() ? static_cast<int64_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                                       static_cast<uint32_t>(b[at + 3]) << 24)
                                : -1;
    };
    return std::pair{le(4), le(40)};
  };
  while (take->pi_Length < 44100 + 4096) ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
  const auto [riff, data] = header();
  EXPECT_GE(data, 44100 * 4) << "a kill now would leave the take's audio unreadable";
  EXPECT_LE(data, take->pi_Length * 4);
  EXPECT_EQ(data % 4, 0);
  EXPECT_EQ(riff, data + 36);
  StopPlayback(0x3);
}

// An object play through the transport onto a null device: the objects it
// leaves out are silent, the object played is heard also on a muted track,
// and once play halted a plain play hears every object again.
TEST_F(MixProjectTest, AnObjectPlayHearsOnlyTheObjectsItPlays) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* low = Constant(1000, 44100);
  ProjektInfo* high = Constant(8000, 44100);
  ProjektInfo* a = Arr(2, 44100);
  PlayListEntry* played = AddObject(Track(a, 0), low, 0, 44100);
  PlayListEntry* left = AddObject(Track(a, 1), high, 0, 44100);
  ASSERT_TRUE(played && left);
  played->ple_Flags |= kObjectSelected;
  // The mean of the left channel of the preloaded buffers after the first.
  auto heard = [] {
    const AudioOutUnit& u = OutputUnits()[0];
    double sum = 0.0;
    int frames = 0;
    for (int slot = 1; slot < 4; ++slot) {
      for (int f = 0; f < u.framesPerBuffer; ++f, ++frames) {
        int16_t v[2];
        std::memcpy(v, u.data[slot] + 4 * f, 4);
        sum += v[0];
      }
    }
    return sum / std::max(frames, 1);
  };
  struct Case {
    const char* name;
    bool objectPlay;
    uint32_t playedTrackMix;
    double share;  // of the plain play's level
  };
  double both = 0.0;
  for (const Case& c : {Case{"plain play", false, 0, 1.0}, Case{"object play", true, 0, 1.0 / 9.0},
                        Case{"object play on a muted track", true, kTrackMute, 1.0 / 9.0},
                        Case{"plain play after it", false, 0, 1.0}}) {
    SCOPED_TRACE(c.name);
    Track(a, 0)->si_MixFlags = c.playedTrackMix;
    a->pi_PlayMode = 0;
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
    if (c.objectPlay) {
      ASSERT_EQ(PlaySelectedObject(a, nullptr, 0), 1);
      EXPECT_EQ(left->ple_State & kObjectPlayMarks, 0x4000u);
      EXPECT_EQ(played->ple_State & kObjectPlayMarks, 0u);
    } else {
      ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    }
    const double level = heard();
    StopPlayback(0x3);
    if (both == 0.0) both = level;
    ASSERT_GT(both, 100.0);
    EXPECT_NEAR(level / both, c.share, 0.02);
    // Play halted: no object stays left out, no track stays unmutable, and
    // the object's own flags were never touched.
    EXPECT_EQ(left->ple_State & kObjectPlayMarks, 0u);
    EXPECT_EQ(Track(a, 0)->si_PlayState & kTrackPlaysObject, 0u);
    EXPECT_EQ(Track(a, 0)->si_Flags & kTrackPlaysObject, 0u);
    EXPECT_EQ(left->ple_Flags & kObjectPlayMarks, 0u);
  }
  transport.TearDown();
  CloseProjekt(a, 0);
  CloseProjekt(low, 0);
  CloseProjekt(high, 0);
}

// The master stage heard on the device: an arrangement played by the
// transport onto a null device (16-bit output) through a master chain of
// the section's EQ and distortion wrappers and a half gain. The gain takes
// 6 dB off; the master EQ's +12 dB at 1 kHz lifts a 1 kHz tone by 12 dB and
// leaves 100 Hz; the EQ switched off leaves the gain alone. The master's
// mono flag makes a track panned to the left sound alike on both sides.
TEST_F(MixProjectTest, TheMasterChainAndEqAreHeardOnTheDevice) {
  playtest::NullTransport transport;
  transport.SetUp();
  auto tone = [this](double freq) {
    return Source(20000, [freq](int64_t i) { return std::lrint(4096.0 * std::sin(2.0 * M_PI * freq * i / 44100.0)); });
  };
  ProjektInfo* high = tone(1000.0);
  ProjektInfo* low = tone(100.0);
  ProjektInfo* a = Arr(2, 20000);
  AddObject(Track(a, 0), high, 0, 20000);
  AddObject(Track(a, 1), low, 0, 20000);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  PlayMasterSection(master, 12.0f, 0, 0);
  const float quality = 2.0f;  // narrow enough to leave 100 Hz
  std::memcpy(&master->eq[1].w[2], &quality, sizeof quality);
  ASSERT_GE(static_cast<CAudioEffChain*>(master->masterChain)->AppendEffect(new GainEffect(0.5f)), 0);
  const uint32_t flags = master->flags;
  constexpr double kSilent = -1000.0;
  const struct {
    const char* what;
    int track;
    bool eqOn, mono;
    int32_t pan;
    double leftDb, rightDb;  // against the source's level
  } cases[] = {
      {"1 kHz, EQ on", 0, true, false, 0, 12.0 - 6.02, 12.0 - 6.02},
      {"100 Hz, EQ on", 1, true, false, 0, -6.02, -6.02},
      {"1 kHz, EQ off", 0, false, false, 0, -6.02, -6.02},
      {"panned left", 0, false, false, -32767, -6.02, kSilent},
      {"panned left, mono master", 0, false, true, -32767, -12.04, -12.04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int t = 0; t < 2; ++t) {
      uint32_t& mix = Track(a, t)->si_MixFlags;
      mix = t == c.track ? mix & ~kTrackMute : mix | kTrackMute;
    }
    Track(a, c.track)->si_MixSettings.pan = c.pan;
    master->flags = (c.eqOn ? flags & ~0x400000u : flags | 0x400000u) | (c.mono ? kMasterMono : 0u);
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    const AudioOutUnit& u = OutputUnits()[0];
    // The last three of the four buffers the preload fills, past the
    // filters' settling.
    double sum[2] = {0.0, 0.0};
    int frames = 0, apart = 0;
    for (int slot = 1; slot < 4; ++slot) {
      for (int f = 0; f < u.framesPerBuffer; ++f, ++frames) {
        int16_t v[2];
        std::memcpy(v, u.data[slot] + 4 * f, 4);
        for (int side = 0; side < 2; ++side) sum[side] += static_cast<double>(v[side]) * v[side];
        // Dither moves each side by at most one step.
        if (std::abs(v[0] - v[1]) > 2) ++apart;
      }
    }
    const double ref = 4096.0 / std::sqrt(2.0);
    const double want[2] = {c.leftDb, c.rightDb};
    for (int side = 0; side < 2; ++side) {
      const double db = 20.0 * std::log10(std::sqrt(sum[side] / frames) / ref);
      if (want[side] == kSilent) {
        EXPECT_LT(db, -60.0) << side;
      } else {
        EXPECT_NEAR(db, want[side], 0.5) << side;
      }
    }
    if (c.leftDb == c.rightDb) {
      EXPECT_EQ(apart, 0);
    }
    StopPlayback(0x3);
  }
  transport.TearDown();
  CloseProjekt(a, 0);
  CloseProjekt(low, 0);
  CloseProjekt(high, 0);
}

// The plug-in host sees every block's position, the previous block's end
// beside it, and the slot objects and slot tables of a track and an object
// with the flags of their block: the track's table at 70 (its pre-fader
// group) and at 38, one-channel and 16-bit blocks marked. Without a host
// everything passes.
TEST_F(MixProjectTest, PluginHostSeesBlocksSlotsAndTables) {
  struct Call {
    void* what;
    int32_t size;
    uint32_t flags;
  };
  static std::vector<Call> calls;
  calls.clear();
  PluginBlockHost host;
  host.processSlot = [](void* slot, void*, int32_t bytes, bool) {
    calls.push_back({slot, bytes, 0});
    return false;
  };
  host.processSlotTable = [](void* table, void*, int32_t frames, uint32_t flags) {
    calls.push_back({table, frames, flags});
    return false;
  };
  EXPECT_EQ(SetPluginBlockPosition(1000, 256, -1), 1);
  EXPECT_EQ(SetPluginBlockPosition(1256, 128, -1), 1);
  PluginBlockPosition at = GetPluginBlockPosition();
  EXPECT_EQ(at.position, 1256);
  EXPECT_EQ(at.frames, 128);
  EXPECT_EQ(at.previousEnd, 1256);
  EXPECT_EQ(SetPluginBlockPosition(5, 6, 77), 1);  // only the previous end
  at = GetPluginBlockPosition();
  EXPECT_EQ(at.position, 1256);
  EXPECT_EQ(at.previousEnd, 77);

  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(1);
  SampleInfo* t = Track(a, 0);
  AddObject(t, src, 0, 20000);
  TrackMixSettings& m = t->si_MixSettings;
  int pre = 0, post = 0, table = 0;
  m.pluginPre = &pre;
  m.pluginPost = &post;
  m.dxChain = &table;
  m.flags |= kTrackPluginsOn;
  for (const bool installed : {false, true}) {
    SetPluginBlockHost(installed ? host : PluginBlockHost{});
    calls.clear();
    ReleaseUnitMix(&unit_);
    const std::vector<float> out = MixRange(a, 512, 64);
    EXPECT_EQ(GetPluginBlockPosition().position, 512);
    EXPECT_EQ(out[0], 0.25f);
    if (!installed) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].what, &pre);
    EXPECT_EQ(calls[0].size, 64 * 8);
    EXPECT_EQ(calls[1].what, &table);
    EXPECT_EQ(calls[1].flags, kPluginTablePreFader);
    EXPECT_EQ(calls[2].what, &post);
    EXPECT_EQ(calls[3].what, &table);
    EXPECT_EQ(calls[3].flags, 0u);
  }
  // A 16-bit one-channel block: the table is told both.
  calls.clear();
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  SetPlayingMasterSection(master);
  const uint8_t order[] = {kFxSlotPluginPost, 0};
  std::memcpy(m.slotOrder, order, sizeof order);
  int16_t block[8] = {};
  ProcessTrackFx16(a, t, 0, 1, block, 8, nullptr);
  ASSERT_EQ(calls.size(), 1u);  // no room to spread the block for the slot object
  EXPECT_EQ(calls[0].flags, kPluginTable16Bit | kPluginTableOneChannel);
  SetPlayingMasterSection(nullptr);
  SetPluginBlockHost(PluginBlockHost{});
  m.pluginPre = m.pluginPost = m.dxChain = nullptr;
  ReleaseUnitMix(&unit_);
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// A slot table let go of is out of its owner before the host frees it: the
// next block reads the owner's field under PlayLock and finds no table,
// never the freed one. The owners: an object cleared, a track whose
// settings are copied over with their plug-ins, a track's state freed.
TEST_F(MixProjectTest, AReleasedSlotTableLeavesItsOwnerBeforeItIsFreed) {
  static void** watched = nullptr;
  static std::vector<std::pair<void*, void*>> freed;  // table, field at its free
  PluginBlockHost host;
  host.releaseSlotTable = [](void* table, int, uint32_t) { freed.emplace_back(table, *watched); };
  SetPluginBlockHost(host);
  ProjektInfo* src = Constant(8192);
  ProjektInfo* a = Arr(2);
  SampleInfo* first = Track(a, 0);
  SampleInfo* second = Track(a, 1);
  PlayListEntry* object = AddObject(first, src, 0, 20000);
  ASSERT_NE(object, nullptr);
  int table = 0;
  struct Case {
    const char* name;
    void** field;
    std::function<void()> letGo;
  };
  const Case cases[] = {
      // Cleared keeping its fields, so that the object still holds its
      // source and the projects close whole at the end.
      {"object cleared", &object->ple_PluginSlots, [&] { ClearPlayListEntry(object, kClearKeepFields); }},
      {"track copied over", &second->si_MixSettings.dxChain,
       [&] { CopyTrackMixSettings(a, second, first, kCopyMixPluginSlots); }},
      {"track state freed", &first->si_MixSettings.dxChain, [&] { FreeTrackMixResources(first, 0x10000000); }},
  };
  for (const Case& c : cases) {
    freed.clear();
    *c.field = &table;
    watched = c.field;
    c.letGo();
    ASSERT_EQ(freed.size(), 1u) << c.name;
    EXPECT_EQ(freed[0].first, &table) << c.name;
    EXPECT_EQ(freed[0].second, nullptr) << c.name << ": the owner still held the table the host freed";
    EXPECT_EQ(*c.field, nullptr) << c.name;
  }
  SetPluginBlockHost(PluginBlockHost{});
  CloseProjekt(a, 0);
  CloseProjekt(src, 0);
}

// The plug-in host's scratch block grows only when play is prepared: in a
// block a request beyond it answers null instead of allocating, and a
// smaller reserve keeps the block there is. Without an owner there is none.
TEST(PluginScratch, GrowsOnlyWhenReserved) {
  PluginScratch scratch;
  EXPECT_EQ(GetScratchBuffer(&scratch, 100), nullptr);
  ASSERT_TRUE(ReserveScratchBuffer(&scratch, 4096));
  void* kept = GetScratchBuffer(&scratch, 4096);
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(ReserveScratchBuffer(&scratch, 100));
  DspAllocProbe probe;
  EXPECT_EQ(GetScratchBuffer(&scratch, 100), kept);
  EXPECT_EQ(GetScratchBuffer(&scratch, 4096), kept);
  EXPECT_EQ(GetScratchBuffer(&scratch, 0), nullptr);
  EXPECT_EQ(GetScratchBuffer(nullptr, 100), nullptr);
  const int64_t beyond = 1 << 20;
  EXPECT_EQ(GetScratchBuffer(&scratch, beyond), nullptr);
  EXPECT_EQ(probe.Allocations(), 0u);
  ASSERT_TRUE(ReserveScratchBuffer(&scratch, beyond));
  float* grown = static_cast<float*>(GetScratchBuffer(&scratch, beyond));
  ASSERT_NE(grown, nullptr);
  grown[beyond / sizeof(float) - 1] = 1.0f;  // all of it is there
  ReleaseScratchBuffer(&scratch);
  EXPECT_EQ(GetScratchBuffer(&scratch, 100), nullptr);
}

TEST(MixIn, MonoToItsSideAndStereo) {
  const float mono[] = {0.5f, -0.25f};
  const float stereo[] = {0.5f, 0.25f, -0.5f, 1.0f};
  const struct {
    bool stereoSource;
    int pan;
    bool replace;
    std::vector<float> out;
  } cases[] = {{false, -0x8000, true, {0.5f, 9.0f, -0.25f, 9.0f}},
               {false, 0x7FFF, true, {9.0f, 0.5f, 9.0f, -0.25f}},
               {false, 0x7FFF, false, {9.0f, 9.5f, 9.0f, 8.75f}},
               {false, 0, false, {9.5f, 9.5f, 8.75f, 8.75f}},
               {true, 0, true, {0.5f, 0.25f, -0.5f, 1.0f}},
               {true, 0, false, {9.5f, 9.25f, 8.5f, 10.0f}},
               {true, 16384, true, {0.25f, 0.25f, -0.25f, 1.0f}}};
  for (const auto& c : cases) {
    std::vector<float> to(6, 9.0f);
    if (c.stereoSource) MixInStereo(stereo, 0, to.data(), 2, 4, c.pan, 2, c.replace);
    else MixInMono(mono, 0, to.data(), 2, 4, c.pan, 2, c.replace);
    EXPECT_EQ(std::vector<float>(to.begin() + 2, to.end()), c.out)
        << c.stereoSource << " " << c.pan << " " << c.replace;
    EXPECT_EQ(to[0], 9.0f);
    EXPECT_EQ(to[1], 9.0f);
    MixInMono(mono, 0, to.data(), 0, 0, 0, 0, true);  // nothing for no samples
    EXPECT_EQ(to[0], 9.0f);
  }
}

// The partner of a linked half: the next track of a left one, the previous
// of a right one, when it carries the opposite mark.
TEST_F(MixProjectTest, LinkedTrackOfAPair) {
  ProjektInfo* a = Arr(4);
  const uint32_t marks[] = {kSiLeftTrack, kSiRightTrack, kSiRightTrack, 0};
  for (int i = 0; i < 4; ++i) Track(a, i)->si_Flags |= marks[i];
  EXPECT_EQ(GetLinkedTrack(Track(a, 0)), Track(a, 1));
  EXPECT_EQ(GetLinkedTrack(Track(a, 1)), Track(a, 0));
  EXPECT_EQ(GetLinkedTrack(Track(a, 2)), nullptr);  // its previous track is a right one
  EXPECT_EQ(GetLinkedTrack(Track(a, 3)), nullptr);
  EXPECT_EQ(GetLinkedTrack(nullptr), nullptr);
  CloseProjekt(a, 0);
}

TEST_F(MixProjectTest, TracksSharingLanesMixAsOneTrackAtATime) {
  constexpr int kTracks = 11;
  constexpr int32_t kFrames = 700;
  // Each run has its own sources: closing an arrangement closes them.
  auto build = [&] {
    ProjektInfo* a = Arr(kTracks);
    for (int i = 0; i < kTracks; ++i) {
      SampleInfo* t = Track(a, i);
      ProjektInfo* source = Source(20000, [i](int64_t k) {
        return 9000.0 * std::sin(0.003 * (i + 1) * static_cast<double>(k)) + 50.0 * ((k * 7919 + i) % 13);
      });
      if (i != 7) AddObject(t, source, i == 6 ? 2000 : 0, 20000);
      TrackMixSettings& m = t->si_MixSettings;
      if (i != 4) m.flags &= ~0x400000u;  // EQ on
      m.eq.bands[0].gain = i % 3 == 0 ? 3.0f : 0.0f;
      m.eq.bands[1].gain = 2.0f + 0.5f * static_cast<float>(i);
      m.eq.bands[2].gain = i % 2 == 0 ? -4.0f : 0.0f;
      m.eq.bands[3].gain = -2.0f;
      m.eq.outputGain = i == 2 ? 1.5f : 0.0f;
      if (i != 10) {
        m.dynamics.Type = i % 3 == 1 ? 3 : 1;
        m.dynamics.Ratio = 2.0f + static_cast<float>(i % 4);
        m.dynamics.Threshold = -12.0f - static_cast<float>(i);
        m.dynamics.ownerFlags |= 0x400;
      }
      if (i == 1) {
        // The dynamics before the EQ.
        uint8_t* eq = std::find(m.slotOrder, m.slotOrder + kSlotOrderSize, kFxSlotEq);
        uint8_t* dyn = std::find(m.slotOrder, m.slotOrder + kSlotOrderSize, kFxSlotDynamics);
        std::swap(*eq, *dyn);
      }
      m.pan = i % 4 == 3 ? 20000 : 0;
      if (i == 6 || i == 10) {
        // The pan first: it acts before any kernel.
        uint8_t* pan = std::find(m.slotOrder, m.slotOrder + kSlotOrderSize, kFxSlotPan);
        std::rotate(m.slotOrder, pan, pan + 1);
        m.pan = -15000;
      }
    }
    Track(a, 3)->si_MixFlags |= kTrackMute;
    Track(a, 5)->si_PlayState |= kPlayFxBypass;
    // In the run after the first, with its bus.
    Track(a, 8)->si_TrackFlags = kBusToSubmix;
    Track(a, 8)->si_OutputNumber = 9;
    Track(a, 9)->si_TrackFlags = kBusSubmix;
    return a;
  };
  std::vector<float> mixed[2];
  std::vector<ChannelEq> eqs[2];
  std::vector<DynamicsSettings> dynamics[2];
  for (const bool lanes : {true, false}) {
    SCOPED_TRACE(lanes ? "in lanes" : "one at a time");
    ProjektInfo* a = build();
    AudioOutUnit& u = Unit(a, kFrames);
    float* laneBlocks = u.mixLaneBuffers;
    ASSERT_NE(laneBlocks, nullptr);
    if (!lanes) u.mixLaneBuffers = nullptr;
    ASSERT_NO_FATAL_FAILURE(MixBlocksWithWrapOffset(&u, a, 6, kFrames, 37, &mixed[lanes ? 0 : 1]));
    for (int i = 0; i < kTracks; ++i) {
      eqs[lanes ? 0 : 1].push_back(Track(a, i)->si_MixSettings.eq);
      dynamics[lanes ? 0 : 1].push_back(Track(a, i)->si_MixSettings.dynamics);
    }
    u.mixLaneBuffers = laneBlocks;
    ReleaseUnitMix(&unit_);
    CloseProjekt(a, 0);
  }
  ASSERT_EQ(mixed[0].size(), mixed[1].size());
  EXPECT_EQ(std::memcmp(mixed[0].data(), mixed[1].data(), mixed[0].size() * sizeof(float)), 0);
  float loudest = 0.0f;
  for (const float v : mixed[0]) loudest = std::max(loudest, std::fabs(v));
  EXPECT_GT(loudest, 0.1f);  // something was heard
  for (int i = 0; i < kTracks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&eqs[0][i], &eqs[1][i], sizeof(ChannelEq)), 0);
    EXPECT_EQ(std::memcmp(&dynamics[0][i], &dynamics[1][i], sizeof(DynamicsSettings)), 0);
  }
}

// Random arrangements mix the same with and without the lanes, bit for
// bit: tracks whose slots come in any order, with EQ, dynamics, pan, levels
// and aux sends that differ, muted and solo tracks, surround tracks, a
// submix bus and an aux bus that several tracks of one run send to, volume
// and pan curves, a linked pair of mono halves, either engine format. The
// sends of a run's tracks reach their bus in the tracks' order, whatever
// slot each track's kernels stop it at.
TEST_F(MixProjectTest, RandomArrangementsMixTheSameInLanes) {
  constexpr int kTracks = 12;
  constexpr int32_t kFrames = 500;
  // The panner's track hook: a block that does not commute with the mix.
  SurroundPannerHooks surround;
  surround.processTrackSurround = [](ProjektInfo*, SampleInfo*, float* buffer, int64_t, int32_t frames, int32_t offset) {
    float* b = buffer + 2 * static_cast<int64_t>(offset);
    for (int32_t f = 0; f < frames; ++f) b[2 * f + 1] = 0.7f * b[2 * f] - 0.3f * b[2 * f + 1];
  };
  SetSurroundPannerHooks(surround);
  // The hooks and the engine format go back however the test ends.
  struct Restore {
    ~Restore() {
      SetSurroundPannerHooks(SurroundPannerHooks{});
      SetProgramProcessesInFloat(false);
    }
  } restore;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    SetProgramProcessesInFloat(seed % 2 == 0);
    auto build = [&] {
      std::mt19937 rng(seed);
      auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
      ProjektInfo* a = Arr(kTracks);
      const int auxBus = kTracks - 1, submix = kTracks - 2;
      for (int i = 0; i < kTracks; ++i) {
        SampleInfo* t = Track(a, i);
        const double step = 0.002 + 0.0007 * pick(9);
        ProjektInfo* source = Source(20000, [step, i](int64_t k) {
          return 11000.0 * std::sin(step * static_cast<double>(k)) + 37.0 * ((k * 7919 + i) % 17);
        });
        if (pick(8) != 0) AddObject(t, source, pick(3) * 300, 20000);
        TrackMixSettings& m = t->si_MixSettings;
        if (pick(4) != 0) m.flags &= ~0x400000u;  // EQ on
        for (int k = 0; k < 4; ++k) m.eq.bands[k].gain = static_cast<float>(pick(13) - 6);
        dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, 44100);
        if (pick(3) != 0) {
          m.dynamics.Type = pick(2) == 0 ? 3 : 1;
          m.dynamics.Ratio = 1.5f + static_cast<float>(pick(5));
          m.dynamics.Threshold = -6.0f - static_cast<float>(pick(20));
          m.dynamics.ownerFlags |= 0x400;
        }
        m.pan = pick(3) == 0 ? pick(60001) - 30000 : 0;
        m.volume = pick(3) == 0 ? 8000 + pick(24000) : 0x7fff;
        int n = 0;
        while (n < kSlotOrderSize && m.slotOrder[n] != 0) ++n;
        std::shuffle(m.slotOrder, m.slotOrder + n, rng);
        if (i < submix) {
          // Two sends to the aux bus, one before and one after the fader.
          const float pre = 0.25f + 0.125f * pick(4), post = 0.3f + 0.1f * pick(3);
          int32_t preWord, postWord;
          std::memcpy(&preWord, &pre, sizeof preWord);
          std::memcpy(&postWord, &post, sizeof postWord);
          int32_t sends[2 + 6] = {2, 0, auxBus, 0, preWord, auxBus, 0x2, postWord};
          TrackMixSettings made{};
          made.auxSends = sends;
          if (pick(4) != 0) {
            EXPECT_EQ(CopyAuxSends(&made, &m), 1);
          }
          if (pick(5) == 0) {
            t->si_TrackFlags = kBusToSubmix;
            t->si_OutputNumber = submix;
          }
          const int kind = pick(10);
          if (kind == 0) t->si_MixFlags |= kTrackMute;
          if (kind == 1) t->si_MixFlags |= kTrackSolo;
          if (kind == 2) t->si_PlayState |= kPlayFxBypass;
          if (kind == 3 || kind == 4) t->si_MixFlags |= kTrackSurround;
        }
        // Volume and pan curves across the blocks.
        if (pick(4) == 0) {
          AddTrackEnvelopePoint(t, 0, pick(400), static_cast<float>(pick(32768)));
          AddTrackEnvelopePoint(t, 0, 900 + pick(800), static_cast<float>(pick(32768)));
          t->si_MixFlags |= kTrackVolumeCurveOn;
        }
        if (pick(4) == 0) {
          AddTrackEnvelopePoint(t, 1, pick(400), static_cast<float>(pick(32769) - 16384));
          AddTrackEnvelopePoint(t, 1, 900 + pick(800), static_cast<float>(pick(32769) - 16384));
          t->si_MixFlags |= kTrackPanCurveOn;
        }
      }
      // A linked pair of mono halves, which goes alone, between the runs.
      if (pick(2) == 0) {
        const int left = 2 + pick(4);
        Track(a, left)->si_Channels = 1;
        Track(a, left)->si_Flags |= kSiLeftTrack;
        Track(a, left + 1)->si_Channels = 1;
        Track(a, left + 1)->si_Flags |= kSiRightTrack;
      }
      Track(a, submix)->si_TrackFlags = kBusSubmix;
      Track(a, auxBus)->si_TrackFlags = kBusAux;
      return a;
    };
    std::vector<float> mixed[2];
    for (const bool lanes : {true, false}) {
      SCOPED_TRACE(lanes ? "in lanes" : "one at a time");
      ProjektInfo* a = build();
      AudioOutUnit& u = Unit(a, kFrames);
      float* laneBlocks = u.mixLaneBuffers;
      ASSERT_NE(laneBlocks, nullptr);
      if (!lanes) u.mixLaneBuffers = nullptr;
      ASSERT_NO_FATAL_FAILURE(MixBlocksWithWrapOffset(&u, a, 4, kFrames, 13, &mixed[lanes ? 0 : 1]));
      u.mixLaneBuffers = laneBlocks;
      ReleaseUnitMix(&unit_);
      CloseProjekt(a, 0);
    }
    ASSERT_EQ(mixed[0].size(), mixed[1].size());
    size_t first = 0;
    while (first < mixed[0].size() && std::memcmp(&mixed[0][first], &mixed[1][first], sizeof(float)) == 0) ++first;
    EXPECT_EQ(first, mixed[0].size()) << "first difference at sample " << first;
  }
}

// ---- block drivers -----------------------------------------------------------------------------

class BlockDrivers : public MixProjectTest {
 protected:
  // An arrangement of `length` frames whose frame i sounds i / 32768.
  ProjektInfo* Ramp(int64_t length) {
    src_ = Source(length, [](int64_t i) { return i; });
    ProjektInfo* a = Arr(1, length);
    AddObject(Track(a, 0), src_, 0, length);
    return a;
  }
  static float At(int64_t frame) { return static_cast<float>(frame) / 32768.0f; }
  ProjektInfo* src_ = nullptr;
};

TEST_F(BlockDrivers, LoopWrapAndReverseOverTheWindowStart) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 2500);
  std::vector<float> mix(5000), track(5000), temp(5000);
  MixJob job;
  job.project = a;
  job.position = 900;
  EXPECT_EQ(MixForwardBlock(&u, &job, mix.data(), track.data(), temp.data(), 2500, 0, -1), 1);
  EXPECT_EQ(job.position, (2500 - 100) % 1000);
  for (int i = 0; i < 2500; ++i) {
    const int64_t f = i < 100 ? 900 + i : (i - 100) % 1000;
    ASSERT_FLOAT_EQ(mix[2 * i], At(f)) << i;
  }
  std::fill(mix.begin(), mix.end(), 0.0f);
  job.position = 100;
  job.speed = -1.0;
  EXPECT_EQ(MixReverseBlock(&u, &job, mix.data(), track.data(), temp.data(), 2500, 0, -1), 1);
  EXPECT_EQ(job.position, 1000 - (2500 - 100) % 1000);
  for (int i = 0; i < 2500; ++i) {
    const int64_t f = i < 100 ? 99 - i : 999 - (i - 100) % 1000;
    ASSERT_FLOAT_EQ(mix[2 * i], At(f)) << i;
  }
  EXPECT_EQ(MixReverseBlock(&u, &job, mix.data(), track.data(), temp.data(), 10, 11, -1), 0);
}

TEST_F(BlockDrivers, EmptyLoopWindowEndsTheBuffer) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256);
  a->pi_Length = 0;  // the window [0, 0)
  std::vector<float> mix(512), track(512), temp(512);
  MixJob job;
  job.project = a;
  EXPECT_EQ(MixForwardBlock(&u, &job, mix.data(), track.data(), temp.data(), 256, 0, -1), 1);
  EXPECT_EQ(job.position, 0);
  for (float v : mix) ASSERT_EQ(v, 0.0f);
  a->pi_Length = 1000;
}

// The master stage: at speed 1 without a master chain the frames come
// straight from the block drivers; another speed, as it is set, makes the
// unit's own container once and then only sets its factor.
TEST_F(BlockDrivers, MasterStageFillsDirectlyOrThroughTheContainer) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256);
  std::vector<float> mix(512), track(512), temp(512);
  MixJob job;
  job.project = a;
  job.position = 100;
  EXPECT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), 100, 256, 0, -1), 1);
  EXPECT_EQ(u.beatMarkerEffect, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(mix[2 * i], At(100 + i)) << i;
  EXPECT_EQ(job.position, 356);

  FactoryBindingsGuard bindings;
  RegisterAudioEffectConstructor(149, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    auto* e = new CountingEffect(0, 0x3, s);
    e->SetId(149);
    return e;
  });
  job.speed = 2.0;
  SetPlaySpeed(2.0);
  ASSERT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), 356, 256, 0, -1), 1);
  auto* container = static_cast<CAudioEffect*>(u.beatMarkerEffect);
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->IsOn());
  EXPECT_FLOAT_EQ(container->GetParameterValueById(0), 2.0f);
  EXPECT_TRUE(container->HasFlag(EFFECT_LOCAL_PLAYING));
  job.speed = -1.5;
  SetPlaySpeed(-1.5);
  ASSERT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), 356, 256, 0, -1), 1);
  EXPECT_EQ(u.beatMarkerEffect, container);
  EXPECT_FLOAT_EQ(container->GetParameterValueById(0), 1.5f);
  ReleaseMasterStageEffect(&u);
  EXPECT_EQ(u.beatMarkerEffect, nullptr);
  SetPlaySpeed(1.0);
}

// A stage another thread holds (a change that shuts its blocks out) is
// passed by for that buffer, never waited for: the frames come as without
// a stage, and the next buffer runs through it again.
TEST_F(BlockDrivers, AMasterStageHeldElsewhereIsPassedByWithoutWaiting) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256);
  std::vector<float> mix(512), track(512), temp(512);
  FactoryBindingsGuard bindings;
  RegisterAudioEffectConstructor(149, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    auto* e = new CountingEffect(0, 0x3, s);
    e->SetId(149);
    return e;
  });
  MixJob job;
  job.project = a;
  job.position = 100;
  job.speed = 2.0;
  SetPlaySpeed(2.0);
  ASSERT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), 100, 256, 0, -1), 1);
  auto* container = static_cast<CAudioEffect*>(u.beatMarkerEffect);
  ASSERT_NE(container, nullptr);
  std::atomic<bool> held{false}, done{false};
  std::thread settings([&] {
    EffectLockScope lock(container, 0);
    held = true;
    // Let go after a while at the latest, so a stage that waits shows as
    // a wait rather than hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!done.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t at = job.position;
  const uint64_t waits = rx::platform::ThreadLockWaits();
  EXPECT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), at, 256, 0, -1), 1);
  EXPECT_EQ(rx::platform::ThreadLockWaits(), waits);
  for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(mix[2 * i], At(at + i)) << i;
  done = true;
  settings.join();
  ASSERT_EQ(RunMasterEffectStage(&u, &job, mix.data(), track.data(), temp.data(), job.position, 256, 0, -1), 1);
  EXPECT_TRUE(container->HasFlag(EFFECT_LOCAL_PLAYING));
  ReleaseMasterStageEffect(&u);
  SetPlaySpeed(1.0);
}

TEST_F(BlockDrivers, NoSpeedIsSilent) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256, 500);
  std::vector<float> mix(512, 1.0f), track(512), temp(512);
  MixJob job;
  job.project = a;
  job.position = 500;
  job.speed = 0.0009;
  EXPECT_EQ(MixOutputBlock(&job, &u, nullptr, mix.data(), track.data(), temp.data(), 256, -1, 1), 1);
  EXPECT_EQ(job.position, 500);
  for (float v : mix) ASSERT_EQ(v, 0.0f);
}

std::vector<std::pair<int64_t, int64_t>> g_segments;
void Collect(AudioOutUnit*, int64_t start, int64_t length) { g_segments.emplace_back(start, length); }

TEST_F(BlockDrivers, SkippedRangeReportsAroundIt) {
  ProjektInfo* a = Ramp(1000);
  a->pi_Rate = 1000;
  SetPreRollMillis(200);
  a->pi_RangeInfo.ri_Left = 500;
  a->pi_RangeInfo.ri_Right = 700;
  AudioOutUnit& u = Unit(a, 256, 300, 0x800);
  g_segments.clear();
  SetPlayedSegmentSink(Collect);
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  SetPreRollMillis(2000);
  const std::vector<std::pair<int64_t, int64_t>> expected = {{300, 200}, {700, 56}};
  EXPECT_EQ(g_segments, expected);
  EXPECT_EQ(u.audiblePosition, 300 + 256 + 200);
  EXPECT_EQ(u.renderPosition, 756);
  EXPECT_FLOAT_EQ(Device()[2 * 199], At(499));
  EXPECT_FLOAT_EQ(Device()[2 * 200], At(700));
}

TEST_F(BlockDrivers, StopAtTheWindowEnd) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256, 900, 0x8);
  u.playRangeStart = 0;
  u.playRangeEnd = 1000;
  g_segments.clear();
  SetPlayedSegmentSink(Collect);
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  EXPECT_EQ(u.endState.load(), 1);  // 4 in the block, 1 once reported
  EXPECT_EQ(u.audiblePosition, 0);
  EXPECT_EQ(Playback().endOfRange.load(), 1);
  const std::vector<std::pair<int64_t, int64_t>> expected = {{900, 100}};
  EXPECT_EQ(g_segments, expected);
  EXPECT_FLOAT_EQ(Device()[2 * 99], At(999));
  for (int i = 100; i < 256; ++i) ASSERT_EQ(Device()[2 * i], 0.0f) << i;
  Playback().endOfRange = 0;
}

TEST_F(BlockDrivers, UnitFadesRampOver400Frames) {
  ProjektInfo* src = Constant(16384);
  ProjektInfo* a = Arr(1);
  AddObject(Track(a, 0), src, 0, 20000);
  AudioOutUnit& u = Unit(a, 1024);
  u.fadeWord = kUnitFadeIn;
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  EXPECT_EQ(Device()[0], 0.0f);
  EXPECT_NEAR(Device()[2 * 200], 0.25f, 1e-3);
  EXPECT_NEAR(Device()[2 * 400], 0.5f, 1e-4);
  EXPECT_EQ(u.fadeWord & kUnitFadeIn, 0u);
  u.fadeWord = kUnitFadingOut;
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  EXPECT_NEAR(Device()[2 * (1024 - 401)], 0.5f, 1e-4);
  EXPECT_NEAR(Device()[2 * 1023], 0.0f, 1e-4);
  EXPECT_EQ(u.fadeWord & kUnitFadeIn, kUnitFadeIn);  // the next start fades in
}

TEST_F(BlockDrivers, BothTrackPeaksAreClearedPerBuffer) {
  ProjektInfo* a = Ramp(1000);
  AudioOutUnit& u = Unit(a, 256);
  TrackMixExtension* e = Track(a, 0)->si_MixSettings.extension;
  ASSERT_NE(e, nullptr);
  e->peakLeft[1] = 5000;
  e->peakRight[1] = 6000;
  MixJob job;
  job.project = a;
  ClearTrackOutputMeters(&job, a, 1);
  EXPECT_EQ(e->peakLeft[1], 0);
  EXPECT_EQ(e->peakRight[1], 0);
  (void)u;
}

TEST_F(BlockDrivers, ArrangementPlaysThroughTheRenderer) {
  ProjektInfo* a = Ramp(5000);
  AudioOutUnit& u = Unit(a, 256, 1000);
  u.outputSubformat = kOutput16;
  ASSERT_EQ(UpdateUnitPlayRange(&u, nullptr), 1);
  ASSERT_EQ(RenderUnitBuffer(&u, 1, 0, 0, 0), 1);
  const auto* out = reinterpret_cast<const int16_t*>(Device());
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[2 * 255 + 1], 1255);
  EXPECT_EQ(u.renderPosition, 1256);
}

TEST_F(BlockDrivers, TheMasterStaysWhileAnotherUnitPlaysIt) {
  ProjektInfo* a = Ramp(5000);
  AudioOutUnit& first = Unit(a, 256);
  AudioOutUnit second;
  second.project = a;
  second.framesPerBuffer = 256;
  ASSERT_EQ(PrepareUnitMix(&second), 1);
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(GetPlayingMasterSection(), master);
  ReleaseUnitMix(&second);
  EXPECT_EQ(GetPlayingMasterSection(), master);
  ReleaseUnitMix(&first);
  EXPECT_EQ(GetPlayingMasterSection(), nullptr);
}

// A stopped play keeps its unit, and with it the published master section,
// until the unit is closed. When the user closes the arrangement (stopped
// or still playing) its master state goes and the section is withdrawn:
// a later arrangement whose state lands at the same address must not pass
// for the playing one (its EQ edits would wait for a play that never runs).
TEST_F(MixProjectTest, AClosedArrangementLeavesNoPlayingMasterSection) {
  for (const bool stopFirst : {true, false}) {
    SCOPED_TRACE(stopFirst ? "stopped, then closed" : "closed while playing");
    ProjektInfo* tone = Source(20000, [](int64_t i) { return i % 2000; });
    ProjektInfo* a = Arr(1, 20000);
    AddObject(Track(a, 0), tone, 0, 20000);
    playtest::NullTransport transport;
    transport.SetUp();
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    ASSERT_EQ(StartPreLoadedPlay(a, 0), 1);
    MasterMixState* master = GetMasterMixState(a, 0, 0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(GetPlayingMasterSection(), master);
    if (stopFirst) StopPlayback(0x3);
    CloseProjekt(a, 0);
    EXPECT_EQ(GetPlayingMasterSection(), nullptr) << "the closed arrangement's master still counts as playing";
    transport.TearDown();
    CloseProjekt(tone, 0);
  }
}

// One mixed block goes two ways, to the device and into the output
// recording, each narrowed to 16 bits with dither: the recording must hold
// what the device played, so each conversion starts from the same noise.
// Both are checked against the mix itself (within the dither's reach) and
// against each other.
TEST_F(BlockDrivers, ADitheredOutputRecordingHoldsWhatTheDevicePlayed) {
  SetDitherSettings(DitherSettings{1.0f, kDitherTriangular});
  SetupDitherNoise();
  ProjektInfo* a = Ramp(20000);
  ProjektInfo* target = Wave("heard", 0, 44100, 16, kSiDisk | kSiStereo, 2);
  ASSERT_NE(target, nullptr);
  constexpr int kFrames = 256;
  AudioOutUnit& u = Unit(a, kFrames);
  u.outputSubformat = kOutput16;
  u.outputRecordProject = target;
  u.deviceId = 0;
  u.deviceSlot = 0;
  Playback().outputUnitMode = 0;
  Track(a, 0)->si_OutputNumber = 0;
  auto* master = static_cast<MasterMixState*>(u.mixMaster);
  ASSERT_NE(master, nullptr);
  master->flags |= 0x20000000u;
  // At three quarters the ramp falls between the output's steps, where the
  // dither has work to do (a value on a step passes it unchanged).
  ListFirstAs<PlayListEntry>(&Track(a, 0)->si_Objects)->ple_Gain = 49152;
  Playback().abortRequest = 0;
  std::vector<int16_t> device, recorded;
  for (int block = 0; block < 2; ++block) {
    const auto* out = reinterpret_cast<const int16_t*>(u.renderTargets[u.ringIndex]);
    ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
    device.insert(device.end(), out, out + 2 * kFrames);
  }
  SampleInfo* s = GetProjektSample(target, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->si_Size, 4 * kFrames);
  recorded.resize(device.size());
  ASSERT_EQ(ReadSampleData(s, recorded.data(), 0, static_cast<int64_t>(2 * recorded.size()), false),
            static_cast<int64_t>(2 * recorded.size()));
  int moved = 0;
  for (size_t i = 0; i < device.size(); ++i) {
    // Frame i / 2 sounds 0.75 x (i / 2) / 32768 on both sides.
    const double heard = 0.75 * static_cast<double>(i / 2);
    ASSERT_NEAR(device[i], heard, 2.0) << i;
    ASSERT_NEAR(recorded[i], heard, 2.0) << i;
    moved += device[i] != static_cast<int16_t>(std::nearbyint(heard));
  }
  EXPECT_GT(moved, 0) << "the dither moved nothing: the comparison proves nothing";
  EXPECT_EQ(recorded, device);
  master->flags &= ~0x20000000u;
  u.outputRecordProject = nullptr;
  ReleaseUnitMix(&unit_);
  SetDitherSettings(DitherSettings{});
}

// The output recorded while it plays: every buffer is appended to the
// first sample of the unit's record project, in that sample's format, and
// the project grows by it. Without the master's record flag, without a
// device, or into what is no open wave project nothing is written, nor by a
// unit of another output pair than the default; a target that cannot take
// the block stops play.
TEST_F(BlockDrivers, OutputIsRecordedIntoTheTargetProject) {
  ProjektInfo* src = Constant(8192);  // 0.25
  ProjektInfo* a = Arr(1);
  AddObject(Track(a, 0), src, 0, 20000);
  enum Target { kDisk16, kDiskFloat, kRamWave, kNotOpen, kArrangement };
  const struct {
    bool flag;
    int deviceId;
    Target target;
    int64_t length;  // the target grows by it in two buffers
    bool stops;
    int pair = -1;   // with one unit per output pair, the unit's (the default is 0)
  } cases[] = {{true, 0, kDisk16, 512, false},     {true, 0, kDiskFloat, 512, false}, {false, 0, kDisk16, 0, false},
               {true, -1, kDisk16, 0, false},      {true, 0, kNotOpen, 0, false},     {true, 0, kArrangement, 0, false},
               {true, 0, kRamWave, 0, true},       {true, 0, kDisk16, 512, false, 0}, {true, 0, kDisk16, 0, false, 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    const std::string name = "out" + std::to_string(n++);
    ProjektInfo notOpen{};
    notOpen.pi_Kind = kProjektWave;
    ProjektInfo* target = nullptr;
    switch (c.target) {
      case kDisk16: target = Wave(name.c_str(), 0, 44100, 16, kSiDisk | kSiStereo, 2); break;
      case kDiskFloat: target = Wave(name.c_str(), 0, 44100, 32, kSiDisk | kSiStereo, 2); break;
      case kRamWave: target = Wave(name.c_str(), 0, 44100, 16, kSiRam | kSiStereo, 2); break;
      case kNotOpen: target = &notOpen; break;
      case kArrangement: target = Arr(1); break;
    }
    ASSERT_NE(target, nullptr);
    const int64_t before = target->pi_Length;
    AudioOutUnit& u = Unit(a, 256);
    u.deviceId = c.deviceId;
    u.outputRecordProject = target;
    Playback().outputUnitMode = c.pair >= 0 ? 1 : 0;
    u.deviceSlot = std::max(c.pair, 0);
    Track(a, 0)->si_OutputNumber = u.deviceSlot;
    auto* master = static_cast<MasterMixState*>(u.mixMaster);
    ASSERT_NE(master, nullptr);
    if (c.flag) master->flags |= 0x20000000u;
    Playback().abortRequest = 0;
    const int first = MixMultitrackBuffer(&u, 0, 0);
    const int second = MixMultitrackBuffer(&u, 0, 0);
    EXPECT_EQ(first == 0, c.stops);
    EXPECT_EQ(second == 0, c.stops);
    EXPECT_EQ(Playback().abortRequest.load() != 0, c.stops);
    EXPECT_EQ(target->pi_Length - before, c.length);
    if (c.length > 0) {
      SampleInfo* s = GetProjektSample(target, 0);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->si_Size, 2 * c.length);
      std::vector<uint8_t> bytes(static_cast<size_t>(2 * c.length * s->si_Width));
      ASSERT_EQ(ReadSampleData(s, bytes.data(), 0, static_cast<int64_t>(bytes.size()), false),
                static_cast<int64_t>(bytes.size()));
      for (const int64_t i : {int64_t{0}, int64_t{1}, int64_t{511}, 2 * c.length - 1}) {
        if (s->si_Width == 2) {
          int16_t v;
          std::memcpy(&v, bytes.data() + 2 * i, 2);
          EXPECT_NEAR(v, 8192, 1) << i;
        } else {
          float v;
          std::memcpy(&v, bytes.data() + 4 * i, 4);
          EXPECT_FLOAT_EQ(v, 0.25f) << i;
        }
      }
    }
    master->flags &= ~0x20000000u;
    u.outputRecordProject = nullptr;
    Playback().outputUnitMode = 0;
    ReleaseUnitMix(&unit_);
  }
  Playback().abortRequest = 0;
}

TEST_F(BlockDrivers, NoAllocationInAMixBlock) {
  ProjektInfo* src = Constant(8192, 50000);
  ProjektInfo* a = Arr(6, 40000);
  for (int i = 0; i < 6; ++i) {
    SampleInfo* t = Track(a, i);
    t->si_MixFlags |= kTrackShapedFadeOut;
    for (int64_t s = 0; s < 40000; s += 3000) {
      PlayListEntry* o = AddObject(t, src, s + 100 * i, s + 100 * i + 3500);
      o->ple_FadeInLen = 500;
      o->ple_FadeOutLen = 500;
      o->ple_Flags |= kObjectAutoCrossfade;
    }
  }
  Track(a, 1)->si_TrackFlags = kBusToSubmix;
  Track(a, 1)->si_OutputNumber = 3;
  Track(a, 3)->si_TrackFlags = kBusSubmix;
  // An FX-insert chain on a track: started at play start, it runs without
  // allocating too.
  CAudioEffect* inserts[1] = {CreateAudioEffectChain(nullptr)};
  ASSERT_NE(inserts[0], nullptr);
  ASSERT_GE(static_cast<CAudioEffChain*>(inserts[0])->AppendEffect(new GainEffect(0.9f)), 0);
  Track(a, 2)->si_MixSettings.fxChains = inserts;
  Track(a, 2)->si_MixSettings.fxChainCount = 1;
  // A linked pair whose halves run their slots on their own sides: an EQ on
  // one, an insert chain on the other.
  CAudioEffect* halfInserts[1] = {CreateAudioEffectChain(nullptr)};
  ASSERT_NE(halfInserts[0], nullptr);
  ASSERT_GE(static_cast<CAudioEffChain*>(halfInserts[0])->AppendEffect(new GainEffect(0.9f)), 0);
  LinkPair(a, 4);
  Track(a, 4)->si_MixSettings.flags &= ~0x400000u;
  Track(a, 4)->si_MixSettings.eq.bands[1].gain = 4.0f;
  Track(a, 5)->si_MixSettings.fxChains = halfInserts;
  Track(a, 5)->si_MixSettings.fxChainCount = 1;
  // The master section's EQ and distortion, heard through the master chain.
  InstallDistortionCurveBuilder();
  PlayMasterSection(GetMasterMixState(a, 0, 0), 6.0f, 40, 0x8);
  // A bounce of the room's rear pair replaces the first track by its bus
  // input, which its objects feed in a second pass.
  // And with a solo, whose silencing every block works out again.
  for (const bool solo : {false, true})
  for (const uint32_t bounce : {0u, 8u})
  for (const bool floatEngine : {false, true}) {
    SetProgramProcessesInFloat(floatEngine);
    MixEnv().bounceBits = bounce;
    if (solo) Track(a, 1)->si_MixFlags |= kTrackSolo;
    else Track(a, 1)->si_MixFlags &= ~kTrackSolo;
    for (const int frames : {64, 512, 1024}) {
      SCOPED_TRACE("bounce " + std::to_string(bounce) + (solo ? " solo" : ""));
      AudioOutUnit& u = Unit(a, frames);
      MixMultitrackBuffer(&u, 0, 0);  // the first buffer may touch what play start left cold
      // Every kind of engine memory, so a record made on the way counts too.
      auto engineMemory = [] {
        std::vector<int64_t> totals;
        for (int type = 0; type < kMemTypeCount; ++type) totals.push_back(MemTypeTotal(static_cast<MemType>(type)));
        return totals;
      };
      const std::vector<int64_t> before = engineMemory();
      DspAllocProbe probe;
      for (int b = 0; b < 20; ++b) ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
      EXPECT_EQ(probe.Allocations(), 0u) << frames << (floatEngine ? " float" : " 16-bit");
      EXPECT_EQ(engineMemory(), before) << frames;
      EXPECT_EQ((Track(a, 0)->si_TrackFlags & kBusReplace) != 0, bounce != 0);
      EXPECT_EQ((Track(a, 2)->si_PlayState & kPlaySoloMuted) != 0, solo);
      EXPECT_EQ(Track(a, 3)->si_PlayState & kPlaySoloMuted, 0u);  // the soloed track's bus
      ReleaseUnitMix(&u);
    }
  }
  MixEnv().bounceBits = 0;
  SetProgramProcessesInFloat(false);
  Track(a, 2)->si_MixSettings.fxChains = nullptr;
  Track(a, 2)->si_MixSettings.fxChainCount = 0;
  inserts[0]->Release(true);
  Track(a, 5)->si_MixSettings.fxChains = nullptr;
  Track(a, 5)->si_MixSettings.fxChainCount = 0;
  halfInserts[0]->Release(true);
  CloseProjekt(a, 0);  // its master's curve goes while the builder is installed
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The phase switch of a plain track turns its block round before any slot
// runs; a surround track's is its panner's, so its slots leave the block.
TEST_F(MixProjectTest, ThePhaseSwitchTurnsAPlainTracksBlockRound) {
  const struct {
    bool phase, surround, inverted;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " surround " << c.surround);
    ProjektInfo* a = Arr(1);
    SampleInfo* t = Track(a, 0);
    Unit(a, 64);
    if (c.surround) t->si_MixFlags |= kTrackSurround;
    (void)SwitchSurroundPhaseInvert(a, t, c.phase ? kPhaseSet : kPhaseClear);
    std::vector<float> block(600);
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.25f * std::sin(0.01f * float(i));
    const std::vector<float> before = block;
    TrackSlotCursor cursor;
    // A slot left to the lane kernels is passed over: the phase comes first.
    while (RunTrackSlots(a, t, 0, 2, block.data(), 300, nullptr, 0, &cursor) != LaneSlot::kNone) ++cursor.next;
    for (size_t i = 0; i < block.size(); i += 37)
      EXPECT_FLOAT_EQ(block[i], c.inverted ? -before[i] : before[i]) << i;
  }
}

}  // namespace
}  // namespace rx
