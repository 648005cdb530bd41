// The built-in EQ, dynamics, distortion and echo kernels of the mix, in the
// 16-bit and the float engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "effects/simple/mix_channel_eq.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/compute/dynamics_state.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_records.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/float_loops.h"
#include "engine/mixing/lane_kernels.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/mix_kernels.h"
#include "platform/base/cpu.h"
#include "platform/dsp/eq_design.h"

namespace rx {
namespace {

// A stereo block of a 1 kHz tone (plus a slow one on the right) at 44.1 kHz,
// on a 2^-20 grid as a converted source would be.
template <class T>
std::vector<T> Tone(int32_t frames, double amplitude) {
  std::vector<T> v(2 * static_cast<size_t>(frames));
  auto grid = [](double x) { return std::round(x * 1048576.0) / 1048576.0; };
  for (int32_t i = 0; i < frames; ++i) {
    const double l = grid(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    const double r = grid(amplitude * std::sin(2.0 * M_PI * 50.0 * i / 44100.0));
    v[2 * i] = static_cast<T>(l);
    v[2 * i + 1] = static_cast<T>(r);
  }
  return v;
}

struct Eq {
  EqBand bands[4];
  FilterSectionState sections[4];
};

Eq OneBand(float gain, int32_t type, float frequency) {
  Eq eq{};
  eq.bands[0] = {gain, frequency, 1.0f, type};
  dsp::DesignEQBands(eq.bands, eq.sections, 1, 44100);
  return eq;
}

// The stereo float path runs both channels and the cleaner in one pass; it
// must give the bits of the per-channel sections each followed by the
// cleaner, its history included, over blocks that carry NaN, infinity,
// denormals and a channel that falls silent.
TEST(MixEqKernels, StereoFloatPassMatchesTheSectionsOneChannelAtATime) {
  // Band sets: kinds apart, and neighbours of one kind (two peaks, a low
  // and a high shelf, a low and a high pass, three peaks); short and long
  // blocks.
  const EqBand sets[][4] = {
      {{4.0f, 120.0f, 0.7f, dsp::EQ_LOW_SHELF},
       {3.0f, 1000.0f, 1.2f, dsp::EQ_PEAK},
       {0.0f, 5000.0f, 1.0f, dsp::EQ_PEAK},  // skipped
       {-5.0f, 8000.0f, 0.7f, dsp::EQ_HIGH_SHELF}},
      {{3.0f, 1000.0f, 1.2f, dsp::EQ_PEAK},
       {-4.0f, 3000.0f, 2.0f, dsp::EQ_PEAK},
       {5.0f, 90.0f, 0.7f, dsp::EQ_LOW_SHELF},
       {-3.0f, 9000.0f, 0.7f, dsp::EQ_HIGH_SHELF}},
      {{0.0f, 12000.0f, 0.7f, dsp::EQ_LOW_PASS},
       {0.0f, 0.0f, 1.0f, dsp::EQ_PEAK},  // skipped between them
       {0.0f, 60.0f, 0.7f, dsp::EQ_HIGH_PASS},
       {6.0f, 2000.0f, 1.0f, dsp::EQ_PEAK}},
      {{2.0f, 300.0f, 1.0f, dsp::EQ_PEAK},
       {-2.0f, 1200.0f, 1.0f, dsp::EQ_PEAK},
       {4.0f, 6000.0f, 1.0f, dsp::EQ_PEAK},
       {0.0f, 100.0f, 1.0f, dsp::EQ_HIGH_SHELF}},
  };
  for (const auto& set : sets) {
    for (const int32_t frames : {333, 8, 5}) {
      SCOPED_TRACE(testing::Message() << "set " << (&set - sets) << ", " << frames << " frames");
      Eq fast{};
      std::copy(std::begin(set), std::end(set), fast.bands);
      dsp::DesignEQBands(fast.bands, fast.sections, 4, 44100);
      Eq pass = OneBand(0.0f, dsp::EQ_HIGH_PASS, 40.0f);
      Eq slow = fast, slowPass = pass;

      auto reference = [](Eq& eq, int n, float* block, int32_t frames) {
        CleanFloatBlock(block, frames, 2);
        CleanFloatBlock(block + 1, frames, 2);
        for (int b = 0; b < n; ++b) {
          FilterSectionState* s = &eq.sections[b];
          const int32_t type = eq.bands[b].type & 0xFF;
          if (type == dsp::EQ_LOW_PASS || type == dsp::EQ_HIGH_PASS)
            BiquadSection(s, block, frames, 2, 2);
          else if (eq.bands[b].gain == 0.0f)
            continue;
          else if (type == dsp::EQ_LOW_SHELF)
            LowShelfSection(s, block, frames, 2, 2);
          else if (type == dsp::EQ_HIGH_SHELF)
            HighShelfSection(s, block, frames, 2, 2);
          else
            PeakSection(s, block, frames, 2, 2);
          const int silent = (CleanFloatBlock(block, frames, 2) == frames ? 1 : 0) |
                             (CleanFloatBlock(block + 1, frames, 2) == frames ? 2 : 0);
          if (silent) ResetFilterStates(s, 1, silent);
        }
      };
      auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
      };

      for (int block = 0; block < 4; ++block) {
        SCOPED_TRACE(block);
        std::vector<float> x = Tone<float>(frames, 0.7);
        if (block == 1) {
          // Spread over short blocks too (frames of both channels).
          auto at = [&x](size_t k) -> float& { return x[k % x.size()]; };
          at(10) = std::nanf("");
          at(31) = -std::numeric_limits<float>::infinity();
          at(52) = 1e-40f;
          at(77) = -0.0f;
        }
        if (block >= 2)
          for (int32_t i = 0; i < frames; ++i) x[2 * i + 1] = block == 2 ? 1e-39f : 0.0f;
        std::vector<float> a = x, b = x;
        ProcessChannelEqFloat(fast.sections, fast.bands, 4, a.data(), frames, 2, 1.5f, 2);
        reference(slow, 4, b.data(), frames);
        ApplyGainFloat(b.data(), 2 * frames, static_cast<float>(static_cast<int32_t>(std::pow(10.0, 1.5 * 0.05) * 65535.1)) / 65535.0f, 1);
        EXPECT_TRUE(same(a, b));
        EXPECT_EQ(std::memcmp(fast.sections, slow.sections, sizeof fast.sections), 0);

        std::vector<float> c = x, d = x;
        ProcessChannelEqFloat(pass.sections, pass.bands, 1, c.data(), frames, 2, 0.0f, 2);
        reference(slowPass, 1, d.data(), frames);
        EXPECT_TRUE(same(c, d));
        EXPECT_EQ(std::memcmp(pass.sections, slowPass.sections, sizeof pass.sections), 0);
      }
    }
  }
}

// Bits alike, or both NaN (a NaN's payload follows the operand order the
// compiler picks).
bool SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
  }
  return true;
}

// One track's input to the lane EQ: a block not clean is cleaned first, as
// the mix does before it tells the kernels so.
struct LaneInput {
  std::vector<float> block;
  bool cleanInput;
};

// Runs the tracks' EQ in lanes (lanes[t]) and each track with its own call
// (own[t]) on the same input, then expects each track's block and filter
// state to be the same: bit for bit, or with any NaN alike when
// nanAnyPayload.
void ExpectLanesMatchOwnCalls(ChannelEq* lanes, ChannelEq* own, std::vector<LaneInput> inputs, int32_t frames,
                              bool nanAnyPayload) {
  const size_t n = inputs.size();
  std::vector<std::vector<float>> a(n), b(n);
  std::vector<EqLaneTrack> tracks(n);
  for (size_t t = 0; t < n; ++t) {
    if (!inputs[t].cleanInput) CleanFloatBlock(inputs[t].block.data(), 2 * frames, 1);
    a[t] = b[t] = inputs[t].block;
    tracks[t].eq = &lanes[t];
    tracks[t].block = a[t].data();
    tracks[t].cleanInput = inputs[t].cleanInput;
  }
  ProcessTrackEqFloatLanes(tracks.data(), static_cast<int>(n), frames);
  for (size_t t = 0; t < n; ++t) {
    SCOPED_TRACE(t);
    if (tracks[t].cleanInput) {
      ProcessTrackEqFloat(&own[t], b[t].data(), frames, 2, 2);
    } else {
      EXPECT_EQ(tracks[t].leavesClean, ProcessCleanTrackEqFloat(&own[t], b[t].data(), frames, 2, 2));
    }
    if (nanAnyPayload) {
      EXPECT_TRUE(SameSamples(a[t], b[t]));
    } else {
      EXPECT_EQ(std::memcmp(a[t].data(), b[t].data(), a[t].size() * sizeof(float)), 0);
    }
    EXPECT_EQ(std::memcmp(&lanes[t], &own[t], sizeof(ChannelEq)), 0);
  }
}

// Tracks that share vector lanes must each get the bits of their own call:
// band sets alike and apart (a low and a high shelf on one band share a
// signature), more tracks than one vector holds, cleaned and raw inputs,
// output gain or none, a history holding the default NaN, and blocks that
// carry NaN, infinity, denormals, -0, a value the bands take past the
// largest float and a channel that falls silent; with the widest vectors
// the processor has and with the default build.
TEST(MixEqKernels, TracksSharingLanesMatchTheirOwnCalls) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "widest vectors" : "default build");
    lanes::AllowWideLaneLoops(wide);
    const EqBand sets[][4] = {
        {{0.0f, 100.0f, 0.7f, dsp::EQ_LOW_SHELF},
         {3.0f, 1000.0f, 1.2f, dsp::EQ_PEAK},
         {0.0f, 5000.0f, 1.0f, dsp::EQ_HIGH_SHELF},
         {-2.0f, 8000.0f, 1.0f, dsp::EQ_PEAK}},
        {{4.0f, 120.0f, 0.7f, dsp::EQ_LOW_SHELF},
         {3.0f, 1000.0f, 1.2f, dsp::EQ_PEAK},
         {-6.0f, 4000.0f, 2.0f, dsp::EQ_PEAK},
         {-5.0f, 8000.0f, 0.7f, dsp::EQ_HIGH_SHELF}},
        {{-3.0f, 300.0f, 0.7f, dsp::EQ_HIGH_SHELF},  // same steps as the set above
         {1.0f, 700.0f, 3.0f, dsp::EQ_PEAK},
         {2.0f, 2500.0f, 0.5f, dsp::EQ_PEAK},
         {5.0f, 9000.0f, 0.7f, dsp::EQ_LOW_SHELF}},
        {{0.0f, 12000.0f, 0.7f, dsp::EQ_LOW_PASS},
         {0.0f, 0.0f, 1.0f, dsp::EQ_PEAK},
         {0.0f, 60.0f, 0.7f, dsp::EQ_HIGH_PASS},
         {6.0f, 2000.0f, 1.0f, dsp::EQ_PEAK}},
        {{0.0f, 100.0f, 0.7f, dsp::EQ_LOW_SHELF},  // nothing runs
         {0.0f, 1000.0f, 1.0f, dsp::EQ_PEAK},
         {0.0f, 5000.0f, 1.0f, dsp::EQ_HIGH_SHELF},
         {0.0f, 8000.0f, 1.0f, dsp::EQ_PEAK}},
    };
    constexpr int kTracks = 11;
    // 6 frames: two at a time, one alone, then the last.
    for (const int32_t frames : {333, 5, 6}) {
      SCOPED_TRACE(testing::Message() << frames << " frames");
      ChannelEq lanes[kTracks], own[kTracks];
      for (int t = 0; t < kTracks; ++t) {
        ChannelEq& eq = lanes[t];
        eq = ChannelEq{};
        // Set 0 on most tracks, so that one signature fills several vectors.
        const auto& set = sets[t % 3 == 0 ? t / 3 % 5 : 0];
        std::copy(std::begin(set), std::end(set), eq.bands);
        eq.bands[1].gain += 0.5f * static_cast<float>(t);
        dsp::DesignEQBands(eq.bands, eq.sections, 4, 44100);
        eq.outputGain = t % 4 == 1 ? -3.0f : 0.0f;
        if (t == 5) {
          const uint32_t nan = 0xFFC00000u;
          std::memcpy(&eq.sections[1].w[11], &nan, sizeof nan);
        }
        own[t] = eq;
      }
      for (int block = 0; block < 4; ++block) {
        SCOPED_TRACE(block);
        std::vector<LaneInput> inputs;
        for (int t = 0; t < kTracks; ++t) {
          std::vector<float> x = Tone<float>(frames, 0.2 + 0.07 * t);
          auto at = [&x](size_t k) -> float& { return x[k % x.size()]; };
          if (block == 1) {
            at(10 + t) = std::nanf("");
            at(31 + 2 * t) = -std::numeric_limits<float>::infinity();
            at(52 + t) = 1e-40f;
            at(77) = -0.0f;
            // Finite, but the bands lift it past the largest float.
            at(90 + 3 * t) = 3e38f;
          }
          if (block >= 2 && t % 2 == 0)
            for (int32_t i = 0; i < frames; ++i) x[2 * i + 1] = block == 2 ? 1e-39f : -0.0f;
          inputs.push_back({x, t % 3 != 2});
        }
        ExpectLanesMatchOwnCalls(lanes, own, inputs, frames, false);
      }
    }
  }
  lanes::AllowWideLaneLoops(true);
}

TEST(MixEqKernels, FlatPeakingBandIsSkippedButFilterBandsRunAtZeroGain) {
  struct Case {
    int32_t type;
    bool changes;
  } cases[] = {{dsp::EQ_PEAK, false}, {dsp::EQ_LOW_SHELF, false}, {dsp::EQ_LOW_PASS, true}, {dsp::EQ_HIGH_PASS, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Eq eq = OneBand(0.0f, c.type, 200.0f);
    std::vector<float> f = Tone<float>(512, 0.5);
    const std::vector<float> f0 = f;
    ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), 512, 2, 0.0f, 2);
    EXPECT_EQ(f != f0, c.changes);
    for (size_t i = 0; i < f.size() && !c.changes; ++i) ASSERT_EQ(f[i], f0[i]) << i;
    Eq eq16 = OneBand(0.0f, c.type, 200.0f);
    std::vector<int16_t> s = Tone<int16_t>(512, 16000.0);
    const std::vector<int16_t> s0 = s;
    ProcessChannelEq16(eq16.sections, eq16.bands, 1, s.data(), 512, 2, 0.0f, 2);
    EXPECT_EQ(s != s0, c.changes);
  }
}

TEST(MixEqKernels, ResetChannelEqDesignsTheDefaultBands) {
  ProjektInfo project{};
  project.pi_Rate = 48000;
  ChannelEq eq{};
  eq.sections[2].w[6] = 0.5f;
  ResetChannelEQ(&project, &eq);
  EXPECT_EQ(eq.bands[0].frequency, 100.0f);
  EXPECT_EQ(eq.bands[3].frequency, 5000.0f);
  EXPECT_EQ(eq.sections[2].w[6], 0.0f);
  EXPECT_NE(eq.sections[0].w[0], 0.0f);  // designed
  // Flat bands: the bank leaves a block as it is.
  std::vector<float> f = Tone<float>(256, 0.5);
  const std::vector<float> f0 = f;
  ProcessTrackEqFloat(&eq, f.data(), 256, 2, 2);
  EXPECT_EQ(f, f0);
}

TEST(MixEqKernels, BoostRaisesTheBandAndOutputGainScales) {
  // +12 dB at 1 kHz: the left tone grows, the 50 Hz right one barely does.
  Eq eq = OneBand(12.0f, dsp::EQ_PEAK, 1000.0f);
  std::vector<float> f = Tone<float>(4096, 0.1);
  ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), 4096, 2, 0.0f, 2);
  float left = 0.0f, right = 0.0f;
  for (int i = 2048; i < 4096; ++i) {
    left = std::max(left, std::fabs(f[2 * i]));
    right = std::max(right, std::fabs(f[2 * i + 1]));
  }
  EXPECT_NEAR(left, 0.1f * 3.98f, 0.05f);
  EXPECT_NEAR(right, 0.1f, 0.02f);
  // An output gain of -6.0206 dB is the factor 32767/65535 (about a half).
  Eq flat = OneBand(0.0f, dsp::EQ_PEAK, 1000.0f);
  std::vector<float> g = {0.5f, -0.25f};
  ProcessChannelEqFloat(flat.sections, flat.bands, 1, g.data(), 1, 2, -6.0206f, 2);
  EXPECT_NEAR(g[0], 0.25f, 1e-4f);
  EXPECT_NEAR(g[1], -0.125f, 1e-4f);
}

TEST(MixEqKernels, HistoryHoldingTheDefaultNaNIsClearedFirst) {
  Eq eq = OneBand(6.0f, dsp::EQ_PEAK, 1000.0f);
  const uint32_t nan = 0xFFC00000u;
  std::memcpy(&eq.sections[0].w[11], &nan, 4);
  std::vector<float> f = Tone<float>(256, 0.5);
  ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), 256, 2, 0.0f, 2);
  for (float v : f) ASSERT_TRUE(std::isfinite(v));
  for (int w = 6; w < 14; ++w) EXPECT_TRUE(std::isfinite(eq.sections[0].w[w]));
}

TEST(MixEqKernels, SilentChannelGetsItsHistoryCleared) {
  Eq eq = OneBand(6.0f, dsp::EQ_PEAK, 1000.0f);
  eq.sections[0].w[6] = 1e-20f;  // left history from a sound that died away
  eq.sections[0].w[10] = -1e-20f;
  eq.sections[0].w[8] = 0.25f;  // right history
  std::vector<float> f(64, 0.0f);
  for (int i = 0; i < 32; ++i) f[2 * i + 1] = 0.25f;  // right channel sounds
  ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), 32, 2, 0.0f, 2);
  for (int w : {6, 7, 10, 11}) EXPECT_EQ(eq.sections[0].w[w], 0.0f) << w;
  EXPECT_NE(eq.sections[0].w[8], 0.0f);
}

TEST(MixEqKernels, OneChannelStepsOverTheOtherChannel) {
  Eq eq = OneBand(12.0f, dsp::EQ_PEAK, 1000.0f);
  std::vector<float> f = Tone<float>(512, 0.1);
  const std::vector<float> f0 = f;
  ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), 512, 1, 0.0f, 2);
  for (int i = 0; i < 512; ++i) EXPECT_EQ(f[2 * i + 1], f0[2 * i + 1]);
  EXPECT_NE(f, f0);
}

TEST(MixEqKernels, PeakSectionClampsAndCountsPerChannel) {
  Eq eq = OneBand(18.0f, dsp::EQ_PEAK, 1000.0f);
  std::vector<int16_t> s = Tone<int16_t>(2048, 30000.0);
  for (int i = 0; i < 2048; ++i) s[2 * i + 1] = 0;
  ResetClipCounts();
  ProcessChannelEq16(eq.sections, eq.bands, 1, s.data(), 2048, 2, 0.0f, 2);
  EXPECT_GT(ClipCountLeft(), 0u);
  EXPECT_EQ(ClipCountRight(), 0u);
  for (int i = 0; i < 2048; ++i) EXPECT_EQ(s[2 * i + 1], 0);
}

// ---- dynamics and distortion ---------------------------------------------------------

class MixDynamics : public ::testing::Test {
 protected:
  void TearDown() override { SetDynamicsEnvironment(DynamicsEnvironment()); }

  static DynamicsSettings Make(int type, float threshold, float ratio, float gate, bool isFloat, float attack = 1.0f,
                               float release = 10.0f) {
    DynamicsEnvironment env;
    env.processesInFloat = isFloat ? +[] { return true; } : +[] { return false; };
    SetDynamicsEnvironment(env);
    DynamicsSettings d{};
    d.Attack = attack;
    d.Release = release;
    d.Threshold = threshold;
    d.Ratio = ratio;
    d.Gate = gate;
    d.DistDB = -20;
    d.Type = type;
    SetupDynamicsState(&d, 2, 44100, 0);
    return d;
  }
};

TEST_F(MixDynamics, LimiterAtMinusSixClipsToHalfScale) {
  DynamicsSettings d = Make(3, -6.0f, 1.0f, -100.0f, true);
  std::vector<float> f = Tone<float>(1024, 1.0);
  ProcessDynamicsFloat(&d, f.data(), 1024);
  float peak = 0.0f;
  for (float v : f) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.501f, 0.001f);

  DynamicsSettings d16 = Make(3, -6.0f, 1.0f, -100.0f, false);
  std::vector<int16_t> s = Tone<int16_t>(1024, 32767.0);
  ProcessDynamics16Stereo(&d16, s.data(), 1024);
  int peak16 = 0;
  for (int16_t v : s) peak16 = std::max(peak16, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak16, 0.501 * 32767, 20);
}

// Tracks that share vector lanes must each get the bits of their own call:
// more tracks than one vector holds, every type's target rule, the type-3
// clamp, a gate, make-up gain, windows that end at different samples or
// seldom, a gain that starts below 1e-20 or as NaN, and NaN, infinity and
// -0 in the input; the cleaner asked for before or after, or neither; several
// blocks, so the detector's state carries on. (An infinity
// makes the gain NaN; a NaN sample times a NaN gain gives either NaN, as
// the compiler orders the operands, so NaN samples come before it. The mix
// cleans every block before its slots.) With the widest vectors the
// processor has and with the default build.
TEST_F(MixDynamics, TracksSharingLanesMatchTheirOwnCalls) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "widest vectors" : "default build");
    lanes::AllowWideLaneLoops(wide);
    struct Case {
      int type;
      float threshold, ratio, gate, gain;
    } cases[] = {{1, -18.0f, 2.0f, -100.0f, 0.0f}, {3, -6.0f, 1.0f, -100.0f, 0.0f}, {1, -10.0f, 1.0f, -40.0f, 2.0f},
                 {5, -12.0f, 1.0f, -100.0f, 0.0f}, {7, -20.0f, 3.0f, -100.0f, -1.5f}, {2, -24.0f, 0.5f, -60.0f, 0.0f},
                 {3, -3.0f, 1.0f, -100.0f, 3.0f},  {1, -30.0f, 8.0f, -100.0f, 0.0f}, {4, -15.0f, 2.0f, -100.0f, 0.0f},
                 {6, -9.0f, 1.5f, -100.0f, 0.0f},  {1, -18.0f, 2.0f, -100.0f, 0.0f}};
    constexpr int kTracks = sizeof cases / sizeof cases[0];
    DynamicsSettings lanes[kTracks], own[kTracks];
    for (int t = 0; t < kTracks; ++t) {
      const Case& c = cases[t];
      // The last vector's windows as long as a new track's: samples run
      // in long stretches between window ends.
      const bool longWindows = t >= 8;
      lanes[t] = Make(c.type, c.threshold, c.ratio, c.gate, true, longWindows ? 50.0f : 1.0f,
                      longWindows ? 150.0f : 10.0f);
      lanes[t].Gain = c.gain;
      lanes[t].holdCounter = 1 + 37 * t;  // windows end apart
      if (t == 4) lanes[t].currentGain = 1e-25f;
      if (t == 9) lanes[t].currentGain = std::nanf("");
      own[t] = lanes[t];
    }
    const int32_t blocks[] = {1024, 3, 777, 1024};
    for (const int32_t frames : blocks) {
      SCOPED_TRACE(frames);
      const bool last = &frames == &blocks[3];
      std::vector<float> a[kTracks], b[kTracks];
      DynamicsLaneTrack tracks[kTracks];
      for (int t = 0; t < kTracks; ++t) {
        a[t] = Tone<float>(frames, 0.1 + 0.08 * t);
        if (frames == 777) {
          a[t][5 + t] = std::nanf("");
          a[t][200] = -0.0f;
          // Near the end, where the window's peak is still open when the
          // block ends.
          a[t][2 * frames - 2 - t % 3] = std::nanf("");
        }
        if (last) a[t][600 + t] = std::numeric_limits<float>::infinity();
        b[t] = a[t];
        tracks[t] = {&lanes[t], a[t].data(), t % 3 == 1, t % 4 < 2};
      }
      ProcessDynamicsFloatLanes(tracks, kTracks, frames);
      for (int t = 0; t < kTracks; ++t) {
        SCOPED_TRACE(t);
        if (tracks[t].cleanInput) CleanFloatBlock(b[t].data(), 2 * frames, 1);
        ProcessDynamicsFloat(&own[t], b[t].data(), frames);
        if (tracks[t].cleanOutput) CleanFloatBlock(b[t].data(), 2 * frames, 1);
        EXPECT_EQ(std::memcmp(a[t].data(), b[t].data(), a[t].size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&lanes[t], &own[t], sizeof(DynamicsSettings)), 0);
      }
    }
  }
  lanes::AllowWideLaneLoops(true);
}

// The lanes make a segment's gains as gain + j delta where that is what
// adding the step sample by sample gives, and add step by step elsewhere:
// gains that cross a power of two either way, that sit on one and fall by
// less than a spacing, steps that are an odd multiple of half a spacing
// (rounded by the sum's parity), steps below a spacing, and a clamp. Each
// track runs alone in the lanes, against its own call.
TEST_F(MixDynamics, GainsMadeAlongASegmentMatchTheStepByStepSum) {
  constexpr float kSpacing = 0x1p-24f;  // between 0.5 and 1
  struct Case {
    const char* name;
    int type;
    float gain, step;
  } cases[] = {
      {"rising across 0.5", 1, 0.4999f, 1e-6f},
      {"falling across 0.5", 1, 0.5009f, -1e-6f},
      {"rising across 1", 1, 0.9995f, 1e-6f},
      {"rising past 1 by three spacings", 1, 1.0f - 3000.0f * kSpacing, 3.0f * kSpacing},
      {"at 0.5, falling by less than a spacing", 1, 0.5f, -0.4f * kSpacing},
      {"a spacing above 0.5, falling by one", 1, 0.5f + kSpacing, -kSpacing},
      {"half-way steps", 1, 0.75f + kSpacing, 1.5f * kSpacing},
      {"half-way steps falling", 1, 0.75f + kSpacing, -2.5f * kSpacing},
      {"steps below a spacing", 1, 0.7f, 0.3f * kSpacing},
      {"straight inside", 1, 0.7f, 3e-6f},
      {"across several powers of two", 1, 0.3f, 1e-3f},
      {"clamped", 3, 0.9f, 2e-5f},
  };
  for (const bool wide : {true, false}) {
    lanes::AllowWideLaneLoops(wide);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wide ? ", widest vectors" : ", default build"));
      DynamicsSettings lane = Make(c.type, -6.0f, 2.0f, -100.0f, true);
      lane.currentGain = c.gain;
      lane.runningWord = c.step;
      lane.holdCounter = 100000;  // no window ends in the block
      DynamicsSettings own = lane;
      std::vector<float> a = Tone<float>(1024, 0.5), b = a;
      DynamicsLaneTrack track{&lane, a.data(), true, true};
      ProcessDynamicsFloatLanes(&track, 1, 1024);
      ProcessDynamicsFloat(&own, b.data(), 1024);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&lane, &own, sizeof(DynamicsSettings)), 0);
    }
  }
  lanes::AllowWideLaneLoops(true);
}

// The kernel runs up to each window end with its detector in locals. The
// digests below were taken from the per-sample loop that kept the detector
// in the record (1024-frame calls, as the mix makes them): output bits and
// the detector's state after the last call.
TEST_F(MixDynamics, BlocksMatchThePerSampleLoop) {
  struct Case {
    int type;
    float threshold, ratio, gate;
    bool isFloat;
    uint64_t digest;
  } cases[] = {{1, -18.0f, 2.0f, -100.0f, true, 7216649408590808968ull},
               {3, -6.0f, 1.0f, -100.0f, true, 6163134739329908578ull},
               {1, -10.0f, 1.0f, -40.0f, true, 16611396238187289790ull},
               {1, -18.0f, 4.0f, -100.0f, false, 1926517412068574863ull},
               {3, -6.0f, 1.0f, -100.0f, false, 10644077603347837194ull}};
  auto fnv = [](uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DynamicsSettings d = Make(c.type, c.threshold, c.ratio, c.gate, c.isFloat);
    const int32_t frames = 6000, block = 1024;
    uint64_t h = 14695981039346656037ull;
    uint32_t clips = 0;
    if (c.isFloat) {
      std::vector<float> a = Tone<float>(frames, 0.9);
      for (int32_t i = 2000; i < 4000; ++i) a[2 * i] *= 0.001f, a[2 * i + 1] *= 0.001f;
      for (int32_t i = 0; i < frames; i += block)
        ProcessDynamicsFloat(&d, a.data() + 2 * i, std::min(block, frames - i));
      h = fnv(h, a.data(), a.size() * sizeof(float));
    } else {
      std::vector<int16_t> a = Tone<int16_t>(frames, 30000.0);
      const uint32_t before = MixClipCount;
      for (int32_t i = 0; i < frames; i += block)
        ProcessDynamics16Stereo(&d, a.data() + 2 * i, std::min(block, frames - i));
      clips = MixClipCount - before;
      h = fnv(h, a.data(), a.size() * sizeof(int16_t));
    }
    h = fnv(h, &clips, sizeof clips);
    h = fnv(h, &d.currentGain, sizeof d.currentGain);
    h = fnv(h, &d.runningWord, sizeof d.runningWord);
    h = fnv(h, &d.holdCounter, sizeof d.holdCounter);
    h = fnv(h, &d.running[0], sizeof d.running[0]);
    h = fnv(h, &d.running[1], sizeof d.running[1]);
    EXPECT_EQ(h, c.digest);
  }
}

TEST_F(MixDynamics, GateBelowItsLevelDrivesTheGainToZero) {
  DynamicsSettings d = Make(1, -10.0f, 1.0f, -40.0f, true);
  std::vector<float> f = Tone<float>(8192, 0.001);  // -60 dB
  ProcessDynamicsFloat(&d, f.data(), 8192);
  EXPECT_LT(d.currentGain, 1e-3f);
  for (int i = 8000; i < 8192; ++i) EXPECT_LT(std::fabs(f[2 * i]), 1e-5f);
  // A tone above the gate level keeps its gain.
  DynamicsSettings open = Make(1, -10.0f, 1.0f, -40.0f, true);
  std::vector<float> g = Tone<float>(8192, 0.1);
  ProcessDynamicsFloat(&open, g.data(), 8192);
  EXPECT_NEAR(open.currentGain, 1.0f, 1e-3f);
}

TEST_F(MixDynamics, MonoSixteenBitRunsEverySecondSampleAndCountsLeft) {
  DynamicsSettings d = Make(1, -10.0f, 1.0f, -100.0f, false);
  d.Gain = 12.0f;
  std::vector<int16_t> s = Tone<int16_t>(256, 20000.0);
  const std::vector<int16_t> s0 = s;
  ResetClipCounts();
  ProcessDynamics16Mono(&d, s.data(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s[2 * i + 1], s0[2 * i + 1]);
  EXPECT_GT(ClipCountLeft(), 0u);
}

// The make-up gain is in decibels of amplitude (20 log10), in both
// directions and in each engine: the level after it against 10^(dB/20)
// worked out here. A quiet tone under a ratio of 1 leaves the rest alone.
TEST_F(MixDynamics, MakeUpGainIsDecibelsOfAmplitude) {
  for (const float db : {-20.0f, -6.0f, 0.0f, 6.0f, 12.0f}) {
    SCOPED_TRACE(db);
    const double want = std::pow(10.0, db / 20.0);
    DynamicsSettings d = Make(1, -10.0f, 1.0f, -100.0f, true);
    d.Gain = db;
    std::vector<float> f = Tone<float>(4096, 0.05);
    const std::vector<float> f0 = f;
    ProcessDynamicsFloat(&d, f.data(), 4096);
    DynamicsSettings d16 = Make(1, -10.0f, 1.0f, -100.0f, false);
    d16.Gain = db;
    std::vector<int16_t> s = Tone<int16_t>(4096, 1600.0);
    const std::vector<int16_t> s0 = s;
    ProcessDynamics16Stereo(&d16, s.data(), 4096);
    for (size_t i = 0; i < f.size(); ++i) {
      ASSERT_NEAR(f[i], f0[i] * want, 1e-4 * std::fabs(f0[i] * want) + 1e-7) << i;
      ASSERT_NEAR(s[i], s0[i] * want, 1.5) << i;
    }
  }
}

TEST_F(MixDynamics, DistortionMapsThroughTheCurveWithTheLastValueForMinimum) {
  std::vector<int16_t> curve(32768);
  for (int i = 0; i < 32768; ++i) curve[i] = static_cast<int16_t>(i / 2);
  curve[32767] = 12345;
  DynamicsSettings d{};
  d.Distortion = 1;
  d.distortionTable = curve.data();
  std::vector<int16_t> s = {-32768, 1000, -1000, 32767};
  ProcessDistortion16(&d, s.data(), 2, 2);
  EXPECT_EQ(s, (std::vector<int16_t>{-12345, 500, -500, 12345}));
  // One channel: only every second sample.
  std::vector<int16_t> m = {1000, 1000};
  ProcessDistortion16(&d, m.data(), 1, 1);
  EXPECT_EQ(m, (std::vector<int16_t>{500, 1000}));
  std::vector<float> f = {-1.0f, 2.0f, 1000.0f / 32767.0f, std::nanf("")};
  ProcessDistortionFloat(&d, f.data(), 2, 2);
  EXPECT_FLOAT_EQ(f[0], -12345.0f / 32767.0f);
  EXPECT_FLOAT_EQ(f[1], 12345.0f / 32767.0f);
  EXPECT_FLOAT_EQ(f[2], 500.0f / 32767.0f);
  EXPECT_EQ(f[3], 0.0f);
  EXPECT_EQ(DistortionActive(&d), 1);
  EXPECT_EQ(DistortionActive(nullptr), 0);
}

TEST_F(MixDynamics, AudibleRules) {
  DynamicsSettings d = Make(1, -10.0f, 1.0f, -100.0f, true);
  EXPECT_EQ(DynamicsAudible(&d, 0), 0);
  d.Gate = -50.0f;
  EXPECT_EQ(DynamicsAudible(&d, 0), 1);
  EXPECT_EQ(DynamicsAudible(&d, 1), 0);  // ratio 1
  d.Type = 3;
  EXPECT_EQ(DynamicsAudible(&d, 1), 1);  // threshold -10
  d.Threshold = 0.0f;
  EXPECT_EQ(DynamicsAudible(&d, 1), 0);
  EXPECT_EQ(DynamicsAudible(nullptr, 0), 0);
}

// ---- echo and reverb -----------------------------------------------------------------

template <class T>
struct EchoFixture {
  std::vector<T> ring;
  EchoSettings e;
  explicit EchoFixture(int mode, int32_t dry) : ring(64), e(DefaultEchoSettings()) {
    e.mode = mode;
    e.dry = dry;
    e.delaySamples = 10;
    e.buffer = ring.data();
    e.bufferBytes = static_cast<int32_t>(ring.size() * sizeof(T));
  }
};

TEST(MixEchoKernels, PlainDelayWithoutDryIsTheDelayedSignalOnly) {
  std::vector<float> in = Tone<float>(200, 0.5);
  EchoFixture<float> zero(0, 0), three(3, 32767);
  std::vector<float> a = in, b = in;
  for (int block = 0; block < 4; ++block) {
    ProcessEchoFloat(&zero.e, a.data() + 100 * block, 50, 2, nullptr, 0);
    ProcessEchoFloat(&three.e, b.data() + 100 * block, 50, 2, nullptr, 0);
  }
  EXPECT_EQ(a, b);
  // The delayed signal: 10 - 2 samples later, times the feedback.
  EXPECT_NEAR(a[20], in[12] * 9830.0f / 32767.0f, 1e-6f);

  std::vector<int16_t> in16 = Tone<int16_t>(200, 16000.0);
  EchoFixture<int16_t> zero16(0, 0), three16(3, 32767);
  std::vector<int16_t> c = in16, d = in16;
  ProcessEcho16(&zero16.e, c.data(), 200, 2, nullptr, 0);
  ProcessEcho16(&three16.e, d.data(), 200, 2, nullptr, 0);
  EXPECT_EQ(c, d);
}

// The delay length counts stereo values: a one-channel block (a linked
// half, a mono track run alone) hears its echo after the same number of
// frames as a stereo block, in every delay mode and in any block size.
TEST(MixEchoKernels, OneChannelEchoesAfterAsManyFramesAsStereo) {
  for (const int mode : {0, 1, 2, 3}) {
    for (const int blockFrames : {1, 7, 50}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", blocks of " << blockFrames);
      EchoFixture<float> stereo(mode, 32767), mono(mode, 32767);
      stereo.e.feedback = mono.e.feedback = 32767;
      std::vector<float> s(2 * 100, 0.0f), m(100, 0.0f);
      s[0] = s[1] = m[0] = 1.0f;
      for (int at = 0; at < 100; at += blockFrames) {
        const int n = std::min(blockFrames, 100 - at);
        ProcessEchoFloat(&stereo.e, s.data() + 2 * at, n, 2, nullptr, 0);
        ProcessEchoFloat(&mono.e, m.data() + at, n, 1, nullptr, 1);
      }
      for (int k = 0; k < 100; ++k) ASSERT_EQ(m[k], s[2 * k]) << "frame " << k;
    }
  }
}

TEST(MixEchoKernels, FeedbackEchoRepeatsAndNothingRunsWithoutABuffer) {
  EchoFixture<float> f(1, 32767);
  f.e.feedback = 16384;
  std::vector<float> v(64, 0.0f);
  v[0] = 1.0f;
  ProcessEchoFloat(&f.e, v.data(), 32, 2, nullptr, 0);
  EXPECT_NEAR(v[8], 0.5f, 1e-4f);   // first repeat, wet 1
  EXPECT_NEAR(v[16], 0.25f, 1e-4f);  // second
  EchoFixture<float> none(1, 32767);
  none.e.buffer = nullptr;
  std::vector<float> w(8, 0.5f);
  ProcessEchoFloat(&none.e, w.data(), 4, 2, nullptr, 0);
  EXPECT_EQ(w, std::vector<float>(8, 0.5f));
}

ReverbState SmallReverb(std::vector<float>* buffer) {
  ReverbState rv{};
  int total = 0;
  for (int j = 0; j < 16; ++j) {
    rv.lengths[j] = 7 + j;
    total += rv.lengths[j];
  }
  for (float& g : rv.combFeedback) g = 0.5f;
  buffer->assign(static_cast<size_t>(total), 0.0f);
  rv.buffer = buffer->data();
  rv.bufferLength = total;
  rv.damping = 0.75f;
  rv.allPassGain = 0.5f;
  rv.crossMix = 0.3f;
  return rv;
}

TEST(MixEchoKernels, SilentReverbIsClearedAndASoundingOneRings) {
  std::vector<float> buffer;
  ReverbState rv = SmallReverb(&buffer);
  for (float& v : buffer) v = 1e-9f;
  for (float& s : rv.lowPass) s = 1e-9f;
  std::vector<float> silence(32, 0.0f);
  ProcessReverbFloat(&rv, 16384, silence.data(), 32, 2, 0, 32767);
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
  for (float s : rv.lowPass) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(silence, std::vector<float>(32, 0.0f));

  std::vector<float> click(400, 0.0f);
  click[0] = click[1] = 1.0f;
  ProcessReverbFloat(&rv, 16384, click.data(), 400, 2, 0, -1);
  float tail = 0.0f;
  for (int i = 40; i < 400; ++i) tail = std::max(tail, std::fabs(click[i]));
  EXPECT_GT(tail, 0.001f);
  EXPECT_NEAR(rv.dryShare, 1.0f - 16384.0f / 32767.0f, 1e-6f);
}

TEST(MixEchoKernels, ReverbModeRunsOnlyWhenWetOrDryDiffer) {
  std::vector<float> buffer;
  ReverbState rv = SmallReverb(&buffer);
  EchoFixture<float> f(4, 32767);
  f.e.wet = 0;
  std::vector<float> v(64, 0.25f);
  ProcessEchoFloat(&f.e, v.data(), 32, 2, &rv, 0);
  EXPECT_EQ(v, std::vector<float>(64, 0.25f));
  f.e.wet = 20000;
  ProcessEchoFloat(&f.e, v.data(), 32, 2, &rv, 0);
  EXPECT_NE(v, std::vector<float>(64, 0.25f));
}

TEST(MixEchoKernels, BuffersSizedForTheProjectRate) {
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  ProjektInfo project{};
  project.pi_Rate = 48000;
  EchoSettings echo = DefaultEchoSettings();
  echo.delayMs = 10.0f;
  ReverbState rv;
  InitReverbState(&rv);
  ASSERT_EQ(SetupEchoBuffers(&project, &echo, &rv, 0.3f, 0), 1);
  EXPECT_EQ(echo.delaySamples, 960);
  EXPECT_EQ(echo.bufferBytes, 960 * 4);
  ASSERT_NE(rv.buffer, nullptr);
  EXPECT_GT(rv.lengths[6], rv.lengths[0]);
  // An impulse comes back after the delay (less the one frame the ring keeps).
  std::vector<float> v(2 * 1000, 0.0f);
  v[0] = 1.0f;
  ProcessEchoFloat(&echo, v.data(), 1000, 2, &rv, 0);
  EXPECT_NEAR(v[958], 9830.0f / 32767.0f, 1e-6f);
  // Mode 4 runs the reverb the set-up made.
  echo.mode = 4;
  echo.wet = 16000;
  std::vector<float> w(2 * 4000, 0.0f);
  w[0] = w[1] = 1.0f;
  ProcessEchoFloat(&echo, w.data(), 4000, 2, &rv, 0);
  float tail = 0.0f;
  for (size_t i = 3000; i < w.size(); ++i) tail = std::max(tail, std::fabs(w[i]));
  EXPECT_GT(tail, 1e-4f);
  FreeEchoBuffers(&echo, &rv);
  EXPECT_EQ(echo.buffer, nullptr);
  EXPECT_EQ(rv.buffer, nullptr);
  EXPECT_EQ(echo.bufferBytes, 0);
  SetEngineSampleFormat(saved);
}

// Every kernel runs on the mixing thread: none may allocate, at any block size.
TEST(MixKernelsRealtime, NoKernelAllocates) {
  std::vector<float> buffer;
  ReverbState rv = SmallReverb(&buffer);
  EchoFixture<float> echo(2, 32767);
  EchoFixture<int16_t> echo16(1, 32767);
  Eq eq = OneBand(6.0f, dsp::EQ_PEAK, 1000.0f);
  Eq eq16 = OneBand(6.0f, dsp::EQ_LOW_SHELF, 1000.0f);
  DynamicsSettings dyn{};
  dyn.Type = 3;
  dyn.kneeC = 0.5f;
  dyn.currentGain = 1.0f;
  dyn.holdLength = dyn.holdCounter = 64;
  dyn.attackLength = dyn.releaseLength = 64.0f;
  std::vector<int16_t> curve(32768, 100);
  dyn.Distortion = 1;
  dyn.distortionTable = curve.data();
  for (int32_t frames : {1, 64, 512, 4096}) {
    std::vector<float> f = Tone<float>(frames, 0.5);
    std::vector<int16_t> s = Tone<int16_t>(frames, 16000.0);
    DspAllocProbe probe;
    ProcessChannelEqFloat(eq.sections, eq.bands, 1, f.data(), frames, 2, 1.0f, 2);
    ProcessChannelEq16(eq16.sections, eq16.bands, 1, s.data(), frames, 2, 1.0f, 2);
    ProcessDynamicsFloat(&dyn, f.data(), frames);
    ProcessDynamics16Stereo(&dyn, s.data(), frames);
    ProcessDistortionFloat(&dyn, f.data(), frames, 2);
    ProcessDistortion16(&dyn, s.data(), frames, 1);
    ProcessEchoFloat(&echo.e, f.data(), frames, 2, nullptr, 0);
    ProcessEcho16(&echo16.e, s.data(), frames, 2, nullptr, 0);
    ProcessReverbFloat(&rv, 16000, f.data(), 2 * frames, 2, 0, -1);
    ProcessReverb16(&rv, 16000, s.data(), frames, 1, 0, 32767);
    EXPECT_EQ(probe.Allocations(), 0u) << frames;
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A value the cleaner changes, or one at its edges, put on one channel of
// one frame only, in the middle of a block; and tracks whose one channel or
// whole block falls silent part way.
struct OneSideHazard {
  int track;
  int channel;  // 0 left, 1 right
  int32_t frame;
  float value;
};

TEST(MixEqKernels, HazardOnOneChannelMidBlockStaysOnItsChannel) {
  const float kInf = std::numeric_limits<float>::infinity();
  const OneSideHazard hazards[] = {
      {0, 1, 100, std::nanf("")}, {1, 0, 101, kInf},     {2, 1, 3, -kInf},         {3, 0, 150, 1e-40f},
      {4, 1, 151, 3e38f},         {5, 0, 200, -0.0f},    {6, 1, 202, 0x1p-47f},    {7, 0, 203, 0x1.fffffep-48f},
      {8, 1, 2, std::nanf("")},   {9, 0, 331, 1e-39f},   {10, 1, 332, -1e-40f},
  };
  for (const bool wide : {true, false}) {
    lanes::AllowWideLaneLoops(wide);
    // 11 frames: the pair loop's values end half way through a vector.
    for (const int32_t frames : {333, 11, 4, 3}) {
      SCOPED_TRACE(testing::Message() << (wide ? "wide " : "default ") << frames << " frames");
      constexpr int kTracks = 11;
      ChannelEq lanes[kTracks], own[kTracks];
      for (int t = 0; t < kTracks; ++t) {
        ChannelEq& eq = lanes[t];
        eq = ChannelEq{};
        eq.bands[0] = {2.0f + 0.25f * t, 1000.0f, 1.2f, dsp::EQ_PEAK};
        eq.bands[1] = {-3.0f, 150.0f, 0.7f, dsp::EQ_LOW_SHELF};
        eq.bands[2] = {0.0f, 60.0f, 0.7f, dsp::EQ_HIGH_PASS};
        eq.bands[3] = {4.0f, 7000.0f, 0.7f, dsp::EQ_HIGH_SHELF};
        dsp::DesignEQBands(eq.bands, eq.sections, 4, 44100);
        own[t] = eq;
      }
      for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        std::vector<LaneInput> inputs;
        for (int t = 0; t < kTracks; ++t) {
          std::vector<float> x = Tone<float>(frames, 0.3 + 0.05 * t);
          if (block == 0) {
            const OneSideHazard& h = hazards[t];
            x[2 * (h.frame % frames) + h.channel] = h.value;
          }
          // From the middle on: track 1 silent on its right, track 2 on
          // both sides, track 3 left on denormals.
          for (int32_t i = frames / 2; i < frames && block >= 1; ++i) {
            if (t == 1) x[2 * i + 1] = 0.0f;
            if (t == 2) x[2 * i] = x[2 * i + 1] = 0.0f;
            if (t == 3) x[2 * i] = 1e-42f;
          }
          inputs.push_back({x, t % 4 != 3});
        }
        ExpectLanesMatchOwnCalls(lanes, own, inputs, frames, true);
      }
    }
  }
  lanes::AllowWideLaneLoops(true);
}

TEST_F(MixDynamics, HazardOnOneChannelMidBlockStaysOnItsChannel) {
  const float kInf = std::numeric_limits<float>::infinity();
  const OneSideHazard hazards[] = {
      {0, 1, 100, std::nanf("")}, {1, 0, 101, kInf},   {2, 1, 3, -kInf},       {3, 0, 150, 1e-40f},
      {4, 1, 151, 3e38f},         {5, 0, 200, -0.0f},  {6, 1, 202, 0x1p-47f},  {7, 0, 203, 0x1.fffffep-48f},
      {8, 1, 2, std::nanf("")},   {9, 0, 700, 1e-39f}, {10, 1, 776, -1e-40f},
  };
  for (const bool wide : {true, false}) {
    lanes::AllowWideLaneLoops(wide);
    constexpr int kTracks = 11;
    DynamicsSettings lanes[kTracks], own[kTracks];
    for (int t = 0; t < kTracks; ++t) {
      lanes[t] = Make(1 + t % 7, -12.0f, 2.0f, -100.0f, true);
      lanes[t].holdCounter = 1 + 29 * t;
      own[t] = lanes[t];
    }
    for (const int32_t frames : {777, 1024, 5}) {
      SCOPED_TRACE(testing::Message() << (wide ? "wide " : "default ") << frames << " frames");
      std::vector<float> a[kTracks], b[kTracks];
      DynamicsLaneTrack tracks[kTracks];
      for (int t = 0; t < kTracks; ++t) {
        a[t] = Tone<float>(frames, 0.2 + 0.06 * t);
        if (frames == 777) {
          const OneSideHazard& h = hazards[t];
          a[t][2 * h.frame + h.channel] = h.value;
        }
        if (frames == 1024) {
          for (int32_t i = 300; i < frames; ++i) {
            if (t == 1) a[t][2 * i + 1] = 0.0f;
            if (t == 2) a[t][2 * i] = a[t][2 * i + 1] = 0.0f;
            if (t == 3) a[t][2 * i] = 1e-42f;
          }
        }
        b[t] = a[t];
        tracks[t] = {&lanes[t], a[t].data(), t % 3 != 1, t % 4 < 3};
      }
      ProcessDynamicsFloatLanes(tracks, kTracks, frames);
      for (int t = 0; t < kTracks; ++t) {
        SCOPED_TRACE(t);
        if (tracks[t].cleanInput) CleanFloatBlock(b[t].data(), 2 * frames, 1);
        ProcessDynamicsFloat(&own[t], b[t].data(), frames);
        if (tracks[t].cleanOutput) CleanFloatBlock(b[t].data(), 2 * frames, 1);
        EXPECT_TRUE(SameSamples(a[t], b[t]));
        EXPECT_EQ(std::memcmp(&lanes[t], &own[t], sizeof(DynamicsSettings)), 0);
      }
    }
  }
  lanes::AllowWideLaneLoops(true);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Stored 8-bit (unsigned, 128 the zero), 16-bit and float values widened
// into a float buffer: read into the buffer's front and widened where they
// lie (the disk path), and from a copy apart (the memory path). Lengths
// around the runs the in-place loop takes, the extremes of each width.
TEST(MixSourceSamples, WidenInPlaceAndApartGiveTheStoredValues) {
  struct Case {
    int width;
    int64_t count;
  };
  const Case cases[] = {{1, 1}, {1, 15}, {1, 16}, {1, 17}, {1, 1029}, {2, 1}, {2, 2},  {2, 15},  {2, 16},
                        {2, 17}, {2, 33}, {2, 1024}, {2, 1029}, {4, 1}, {4, 17}, {4, 1029}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", " + std::to_string(c.count) + " values");
    std::vector<uint8_t> stored(static_cast<size_t>(c.count) * c.width);
    std::vector<float> expected(static_cast<size_t>(c.count));
    for (int64_t i = 0; i < c.count; ++i) {
      const uint32_t r = static_cast<uint32_t>(i) * 2654435761u;
      if (c.width == 1) {
        const uint8_t b = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<uint8_t>(r >> 24);
        stored[static_cast<size_t>(i)] = b;
        expected[static_cast<size_t>(i)] = (static_cast<float>(b) - 128.0f) / 128.0f;
      } else if (c.width == 2) {
        const int16_t s = i % 5 == 0 ? int16_t{-32768} : i % 5 == 1 ? int16_t{32767} : static_cast<int16_t>(r >> 16);
        std::memcpy(&stored[2 * static_cast<size_t>(i)], &s, 2);
        expected[static_cast<size_t>(i)] = static_cast<float>(s) / 32768.0f;
      } else {
        const float f = i % 3 == 0 ? -0.0f : static_cast<float>(static_cast<int32_t>(r)) * 0x1p-31f;
        std::memcpy(&stored[4 * static_cast<size_t>(i)], &f, 4);
        expected[static_cast<size_t>(i)] = f;
      }
    }
    // In place: the buffer's front holds the stored bytes, the rest garbage.
    std::vector<float> inPlace(static_cast<size_t>(c.count), 12345.0f);
    std::memcpy(inPlace.data(), stored.data(), stored.size());
    ConvertSourceSamples(c.width, inPlace.data(), inPlace.data(), c.count, true);
    std::vector<float> apart(static_cast<size_t>(c.count), 12345.0f);
    ConvertSourceSamples(c.width, apart.data(), stored.data(), c.count, true);
    for (int64_t i = 0; i < c.count; ++i) {
      const size_t k = static_cast<size_t>(i);
      ASSERT_EQ(std::bit_cast<uint32_t>(inPlace[k]), std::bit_cast<uint32_t>(expected[k])) << "in place, value " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(apart[k]), std::bit_cast<uint32_t>(expected[k])) << "apart, value " << i;
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Values a block may hold: ordinary ones, both zeros, denormals, the
// largest finite ones, infinities, NaN.
float Awkward(int64_t i) {
  static const float kSpecial[] = {0.0f, -0.0f, 1e-40f, -3e-45f, 3.4028235e38f, -3.4028235e38f,
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(), 1.0f, -1.0f};
  constexpr int64_t kCount = sizeof kSpecial / sizeof kSpecial[0];
  if (i % 7 == 3) return kSpecial[(i / 7) % kCount];
  return static_cast<float>(std::sin(0.37 * static_cast<double>(i)) * (1.0 + static_cast<double>(i % 13)));
}

void ExpectSameBits(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << what << ", value " << i;
}

// The plain float loops of the mix, in the default build and the wide one,
// against the one-value-at-a-time arithmetic they stand for: same bits for
// every length (vector bodies and their tails), gain and value.
TEST(MixFloatLoops, EveryBuildGivesThePlainLoopsBits) {
  const int counts[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 2048, 2051};
  const float gains[] = {1.0f, 0.7071f, -1.0f, 0.0f, 3.0e-39f, 1.5e38f};
  for (const bool wide : {false, true}) {
    lanes::AllowWideLaneLoops(wide);
    for (const int n : counts) {
      for (const float gain : gains) {
        SCOPED_TRACE(std::string(wide ? "wide" : "default") + ", " + std::to_string(n) + " values, gain " +
                     std::to_string(gain));
        std::vector<float> s(static_cast<size_t>(n)), d0(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          s[static_cast<size_t>(i)] = Awkward(i);
          d0[static_cast<size_t>(i)] = Awkward(5 * i + 1);
        }
        const float right = gain * 0.5f;
        std::vector<float> want(d0), got(d0);
        for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] = s[static_cast<size_t>(i)] * gain;
        floatloops::Scale(got.data(), s.data(), n, gain);
        ExpectSameBits(got, want, "Scale");
        want = d0, got = d0;
        for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] += s[static_cast<size_t>(i)] * gain;
        floatloops::ScaleAdd(got.data(), s.data(), n, gain);
        ExpectSameBits(got, want, "ScaleAdd");
        want = d0, got = d0;
        for (int i = 0; i + 1 < n; i += 2) {
          want[static_cast<size_t>(i)] = s[static_cast<size_t>(i)] * gain;
          want[static_cast<size_t>(i) + 1] = s[static_cast<size_t>(i) + 1] * right;
        }
        floatloops::Pan(got.data(), s.data(), n, gain, right);
        ExpectSameBits(got, want, "Pan");
        want = d0, got = d0;
        for (int i = 0; i + 1 < n; i += 2) {
          want[static_cast<size_t>(i)] += s[static_cast<size_t>(i)] * gain;
          want[static_cast<size_t>(i) + 1] += s[static_cast<size_t>(i) + 1] * right;
        }
        floatloops::PanAdd(got.data(), s.data(), n, gain, right);
        ExpectSameBits(got, want, "PanAdd");
        for (const int first : {0, 1}) {
          want = d0, got = d0;
          for (int i = first; i < n; i += 2) want[static_cast<size_t>(i)] *= gain;
          floatloops::ScaleChannel(got.data(), n, first, gain);
          ExpectSameBits(got, want, first == 0 ? "ScaleChannel left" : "ScaleChannel right");
        }
      }
      {
        std::vector<float> d0(2 * static_cast<size_t>(n)), g(static_cast<size_t>(n));
        for (int i = 0; i < 2 * n; ++i) d0[static_cast<size_t>(i)] = Awkward(i);
        for (int i = 0; i < n; ++i) g[static_cast<size_t>(i)] = Awkward(3 * i + 2);
        std::vector<float> want(d0), got(d0);
        for (int i = 0; i < n; ++i) {
          want[2 * static_cast<size_t>(i)] *= g[static_cast<size_t>(i)];
          want[2 * static_cast<size_t>(i) + 1] *= g[static_cast<size_t>(i)];
        }
        floatloops::GainFrames(got.data(), g.data(), n);
        ExpectSameBits(got, want, "GainFrames");
      }
      // 16-bit values at an odd address, as a block's bytes may lie.
      std::vector<uint8_t> bytes(2 * static_cast<size_t>(n) + 1);
      std::vector<float> want(static_cast<size_t>(n)), got(static_cast<size_t>(n), 99.0f);
      for (int i = 0; i < n; ++i) {
        const int16_t x = i % 4 == 0 ? int16_t{-32768} : i % 4 == 1 ? int16_t{32767}
                                                                  : static_cast<int16_t>(i * 7919);
        std::memcpy(&bytes[1 + 2 * static_cast<size_t>(i)], &x, 2);
        want[static_cast<size_t>(i)] = static_cast<float>(x) / 32768.0f;
      }
      floatloops::Widen16(got.data(), bytes.data() + 1, n);
      ExpectSameBits(got, want, "Widen16");
    }
  }
  lanes::AllowWideLaneLoops(true);
}

// The channel splits and joins of the plug-in slots and the cleaner's test
// over several blocks, in both builds, against the rules they stand for:
// the cleaner itself (CleanFloatBlock) and x 32768 rounded to nearest and
// clipped to -32767 .. 32767 after it. Every length and every position of
// an awkward value, vector bodies and tails alike.
TEST(MixFloatLoops, SplitsJoinsAndTheCleanersTestKeepTheirRules) {
  const int counts[] = {1, 7, 8, 15, 16, 17, 31, 33, 49, 63, 256, 259};
  // Ties and the edges of the 16-bit range, besides Awkward's values.
  const float edges[] = {0.5f / 32768.0f, 1.5f / 32768.0f, -2.5f / 32768.0f, 32766.5f / 32768.0f,
                         32767.4f / 32768.0f, 32767.5f / 32768.0f, -32767.5f / 32768.0f, 1.0f, -1.0f, 2.0f,
                         0x1p-47f, -0x1p-47f, 0x1.fffffep-48f};
  auto value = [&](int64_t i) {
    return i % 5 == 2 ? edges[(i / 5) % (sizeof edges / sizeof edges[0])] : Awkward(i);
  };
  auto cleaned = [](std::vector<float> v) {
    (void)CleanFloatBlock(v.data(), static_cast<int32_t>(v.size()), 1);
    return v;
  };
  auto to16 = [](float x) {
    return static_cast<int16_t>(std::clamp(std::nearbyint(x * 32768.0f), -32767.0f, 32767.0f));
  };
  for (const bool wide : {false, true}) {
    lanes::AllowWideLaneLoops(wide);
    for (const int n : counts) {
      SCOPED_TRACE(std::string(wide ? "wide" : "default") + ", " + std::to_string(n) + " frames");
      const auto size = static_cast<size_t>(n);
      std::vector<float> l(size), r(size);
      for (int i = 0; i < n; ++i) {
        l[static_cast<size_t>(i)] = value(i);
        r[static_cast<size_t>(i)] = value(3 * i + 1);
      }
      const std::vector<float> cl = cleaned(l), cr = cleaned(r);
      std::vector<int16_t> want16(2 * size), got16(2 * size, 99);
      for (size_t i = 0; i < size; ++i) {
        want16[2 * i] = to16(cl[i]);
        want16[2 * i + 1] = to16(cr[i]);
      }
      floatloops::Join16(got16.data(), l.data(), r.data(), n);
      EXPECT_EQ(got16, want16) << "Join16";
      std::vector<int16_t> mono16(size, 99), wantMono16(size);
      for (size_t i = 0; i < size; ++i) wantMono16[i] = to16(cl[i]);
      floatloops::Narrow16(mono16.data(), l.data(), n);
      EXPECT_EQ(mono16, wantMono16) << "Narrow16";
      std::vector<float> gotL(size, 99.0f), gotR(size, 99.0f);
      floatloops::Split16(gotL.data(), gotR.data(), want16.data(), n);
      for (size_t i = 0; i < size; ++i) {
        ASSERT_EQ(gotL[i], static_cast<float>(want16[2 * i]) / 32768.0f) << "Split16 " << i;
        ASSERT_EQ(gotR[i], static_cast<float>(want16[2 * i + 1]) / 32768.0f) << "Split16 " << i;
      }
      std::vector<float> joined(2 * size, 99.0f), wantJoined(2 * size), wantCleaned(2 * size);
      for (size_t i = 0; i < size; ++i) {
        wantJoined[2 * i] = l[i];
        wantJoined[2 * i + 1] = r[i];
        wantCleaned[2 * i] = cl[i];
        wantCleaned[2 * i + 1] = cr[i];
      }
      floatloops::Join(joined.data(), l.data(), r.data(), n);
      ExpectSameBits(joined, wantJoined, "Join");
      floatloops::Split(gotL.data(), gotR.data(), joined.data(), n);
      ExpectSameBits(gotL, l, "Split left");
      ExpectSameBits(gotR, r, "Split right");
      floatloops::JoinCleaned(joined.data(), l.data(), r.data(), n);
      ExpectSameBits(joined, wantCleaned, "JoinCleaned");
      std::vector<float> copy(size, 99.0f);
      floatloops::CopyCleaned(copy.data(), l.data(), n);
      ExpectSameBits(copy, cl, "CopyCleaned");
      // Blocks with nothing to clean (their edges of the rule included)
      // come out bit for bit as they went in.
      floatloops::JoinCleaned(joined.data(), cl.data(), cr.data(), n);
      ExpectSameBits(joined, wantCleaned, "JoinCleaned of clean blocks");
      std::fill(copy.begin(), copy.end(), 99.0f);
      floatloops::CopyCleaned(copy.data(), cl.data(), n);
      ExpectSameBits(copy, cl, "CopyCleaned of a clean block");

      // The test: clean blocks (both zeros among them) pass; one value the
      // cleaner would change, anywhere in any of the blocks, is found.
      std::vector<float> a(size), b(size);
      for (int i = 0; i < n; ++i) {
        a[static_cast<size_t>(i)] = i % 9 == 4 ? -0.0f : i % 9 == 5 ? 0.0f : std::sin(0.1f * static_cast<float>(i));
        b[static_cast<size_t>(i)] = 0.5f * a[static_cast<size_t>(i)];
      }
      const float* blocks[] = {a.data(), nullptr, b.data()};
      // The one NeedsCleaning takes and every wider build this processor
      // runs, each with its own vector steps and remainders.
      struct Build {
        const char* name;
        bool (*needsCleaning)(const float* const*, int, int64_t);
      };
      std::vector<Build> builds = {{"chosen", floatloops::NeedsCleaning}};
      if (wide && platform::GetCpuInfo().avx2) builds.push_back({"256-bit", floatloops::NeedsCleaningWide});
      if (wide && platform::GetCpuInfo().avx512f) builds.push_back({"512-bit", floatloops::NeedsCleaningWidest});
      for (const Build& build : builds) EXPECT_FALSE(build.needsCleaning(blocks, 3, n)) << build.name << ": clean blocks";
      const float bad[] = {1e-40f, -3e-45f, 0x1.fffffep-48f, -0x1p-60f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN()};
      for (const float x : bad) {
        for (std::vector<float>* block : {&a, &b}) {
          // The first vector, the middle, the remainder after the widest
          // steps and the last value.
          for (const int at : {0, n / 2, std::max(n - 17, 0), n - 1}) {
            const float kept = (*block)[static_cast<size_t>(at)];
            (*block)[static_cast<size_t>(at)] = x;
            for (const Build& build : builds) {
              EXPECT_TRUE(build.needsCleaning(blocks, 3, n))
                  << build.name << ": " << x << " at " << at << " of block " << (block == &a ? 0 : 2);
            }
            EXPECT_EQ(FloatBlockNeedsCleaning(block->data(), n), true) << x << " at " << at;
            (*block)[static_cast<size_t>(at)] = kept;
          }
        }
      }
      EXPECT_FALSE(floatloops::NeedsCleaning(blocks, 3, n)) << "clean again";
    }
  }
  lanes::AllowWideLaneLoops(true);
}

}  // namespace
}  // namespace rx
