// The room reverb: its filter sections, its rooms, the engine's lines and
// parameter groups, the signal flow of the three tail networks, and the
// reverb effect driving it inside a playing chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/reverb/reverb_biquad.h"
#include "effects/reverb/room_presets.h"
#include "effects/reverb/room_reverb_engine.h"
#include "effects/simple/reverb_kinds.h"
#include "dsp_alloc_probe.h"
#include "playing_chain.h"
#include "test_effects.h"

namespace {

using rx::reverb::ReverbBiquad;
using rx::reverb::ReverbEffectParams;
using rx::reverb::RoomReverbEngine;

// The steady-state gain in dB of a section for a sine.
double BiquadGainDb(ReverbBiquad b, double frequency) {
  const double rate = b.sampleRate;
  const int n = 1 << 15;
  double peak = 0;
  for (int i = 0; i < n; ++i) {
    const double y = b.Process(std::sin(2 * M_PI * frequency * i / rate));
    if (i > n / 2) peak = std::max(peak, std::fabs(y));
  }
  return 20 * std::log10(peak);
}

TEST(ReverbBiquad, DesignsAndClamps) {
  // A fresh section is a 0 dB low shelf: it passes.
  ReverbBiquad fresh;
  EXPECT_EQ(fresh.type, 3);
  EXPECT_NEAR(fresh.b0, 1.0, 1e-12);
  EXPECT_NEAR(fresh.b1, fresh.a1, 1e-12);
  EXPECT_NEAR(fresh.b2, fresh.a2, 1e-12);
  for (int i = 0; i < 64; ++i) ASSERT_NEAR(fresh.Process(i == 3 ? 0.7 : 0.0), i == 3 ? 0.7 : 0.0, 1e-9) << i;
  // Rates outside 11025..192000 are held at the nearer end; frequencies at
  // 1 Hz .. 0.49 of the rate the section held before.
  struct RateCase {
    double rate, frequency, heldRate, heldFrequency;
  } rates[] = {{8000, 1000, 11025, 1000}, {200000, 1000, 192000, 1000}, {44100, 30000, 44100, 0.49 * 44100},
               {44100, 0.2, 44100, 1.0},  {96000, 0.5, 96000, 1.0}};
  for (const RateCase& c : rates) {
    ReverbBiquad b;
    b.Set(3, c.frequency, 1.0, c.rate, -6.0, false);
    EXPECT_DOUBLE_EQ(b.sampleRate, c.heldRate) << c.rate;
    EXPECT_NEAR(b.frequency, c.heldFrequency, 1e-9) << c.frequency;
  }
  // The frequency is held against the rate the section had: at 44100 Hz a
  // 30 kHz corner asked with a new rate of 96000 Hz is held at 21609 Hz.
  ReverbBiquad moved;
  moved.Set(5, 30000, 1.0, 96000, -6, false);
  EXPECT_NEAR(moved.frequency, 0.49 * 44100, 1e-9);
  EXPECT_DOUBLE_EQ(moved.sampleRate, 96000);
  // Responses: Butterworth -3 dB at its corner; shelves move their band by
  // their gain and leave the other end.
  struct Response {
    int32_t type;
    double frequency, width, gain, probe, expectedDb;
  } responses[] = {{6, 1000, 0.7071, 0, 1000, -3.01}, {6, 4000, 0.7071, 0, 4000, -3.01},
                   {6, 1000, 0.7071, 0, 100, 0.0},    {3, 200, 1.0, -12, 20, -12.0},
                   {3, 200, 1.0, -12, 8000, 0.0},     {5, 5000, 1.0, -12, 18000, -12.0},
                   {5, 5000, 1.0, 6, 18000, 6.0},     {5, 5000, 1.0, -12, 100, 0.0}};
  for (const Response& r : responses) {
    ReverbBiquad b;
    b.Set(r.type, r.frequency, r.width, 44100, r.gain, false);
    EXPECT_NEAR(BiquadGainDb(b, r.probe), r.expectedDb, 0.3) << r.type << " " << r.frequency << " at " << r.probe;
  }
  ReverbBiquad shelf;
  shelf.Set(3, 200, 1.0, 44100, -12, false);
  ReverbBiquad linear;
  linear.Set(3, 200, 1.0, 44100, std::pow(10.0, -12 * 0.025), true);
  EXPECT_NEAR(linear.b0, shelf.b0, 1e-12);
  EXPECT_NEAR(linear.a1, shelf.a1, 1e-12);
}

TEST(RoomPresets, IndicesAndTaps) {
  struct Case {
    int index;
    const char* name;
    int32_t kind;
  } cases[] = {{-1, "room A", 0}, {0, "room A", 0}, {3, "hall B", 0},    {4, "plate A", 1},
               {7, "spring B", 2}, {8, "spring B", 2}, {12, "spring B", 2}};
  for (const Case& c : cases) {
    RoomReverbEngine e;
    e.LoadRoomPreset(c.index);
    EXPECT_STREQ(e.PresetName(), c.name) << c.index;
    EXPECT_EQ(e.NetworkKind(), c.kind) << c.index;
  }
  // Only the plates modulate; the springs have no diffusion stage.
  for (int i = 0; i < rx::reverb::kRoomPresetCount; ++i) {
    const rx::reverb::RoomPreset& p = rx::reverb::RoomPresetAt(i);
    EXPECT_EQ(p.modulationMax > 0, p.kind == 1) << p.name;
    EXPECT_EQ(p.erDiffusionMax > 0, p.kind != 2) << p.name;
  }
  // "plate A": 0.97 m is 128 samples at 44100 Hz.
  RoomReverbEngine e;
  e.SetIntegerRate(44100);
  ASSERT_TRUE(e.ChangeSampleRate());
  e.LoadRoomPreset(4);
  EXPECT_EQ(e.TapSamples(0, 0), 128);
}

TEST(RoomReverbEngine, LinesFollowTheRate) {
  struct Case {
    int32_t rate, predelay, earlyLeft, earlyRight, diffusion;
  } cases[] = {{44100, 5298, 8239, 9403, 2180},
               {48000, 5766, 8968, 10235, 2372},
               {96000, 11532, 17935, 20469, 4744}};
  RoomReverbEngine e;
  EXPECT_FALSE(e.Allocated());
  for (const Case& c : cases) {
    e.SetIntegerRate(c.rate);
    ASSERT_TRUE(e.ChangeSampleRate()) << c.rate;
    EXPECT_EQ(e.Predelay(0).size, c.predelay) << c.rate;
    EXPECT_EQ(e.Early(0).size, c.earlyLeft) << c.rate;
    EXPECT_EQ(e.Early(1).size, c.earlyRight) << c.rate;
    EXPECT_EQ(e.Tail(1, 3).size, c.earlyRight) << c.rate;
    EXPECT_EQ(e.Modulated(0, 2).size, c.earlyLeft) << c.rate;
    EXPECT_EQ(e.Diffusion(1, 0).size, c.diffusion) << c.rate;
  }
  // "hall B" at full size puts its longest left tap, 62.21 m, at 8238 samples
  // of its 8239; the right diffusion lines are 23 samples longer.
  RoomReverbEngine hall;
  hall.SetIntegerRate(44100);
  ASSERT_TRUE(hall.ChangeSampleRate());
  hall.LoadRoomPreset(3);
  hall.SetParameter(RoomReverbEngine::P_SIZE, 1.0f);
  EXPECT_EQ(hall.Early(0).taps[3], 8238);
  EXPECT_EQ(hall.Diffusion(0, 0).delay, 1217);
  EXPECT_EQ(hall.Diffusion(1, 0).delay, 1240);
  // Above 100 kHz the groups design at the stream's real rate.
  RoomReverbEngine fast;
  fast.SetIntegerRate(192000);
  ASSERT_TRUE(fast.ChangeSampleRate());
  fast.LoadRoomPreset(3);
  fast.SetParameter(RoomReverbEngine::P_SIZE, 1.0f);
  EXPECT_FLOAT_EQ(fast.SampleRate(), 192000.0f);
  EXPECT_EQ(fast.Early(0).taps[3], static_cast<int32_t>(62.21f * 0.003003003f * 192000.0f));
  EXPECT_DOUBLE_EQ(fast.InputHighCut(0).sampleRate, 192000.0);
}

ReverbEffectParams Settings(int32_t preset) {
  ReverbEffectParams p{};
  p.firstReflectionMs = 20;
  p.reverbTimeMs = 1500;
  p.dryWet = 1.0f;
  p.cutoff = 0.75f;
  p.preset = preset;
  p.predelay = 0.5f;
  p.earlyTailMix = 0.5f;
  p.diffusion = 0.5f;
  p.width = 0.5f;
  p.damping = 0.5f;
  p.fullDry = 0.0f;
  return p;
}

// An engine at 44100 Hz with the settings applied and settled.
void Prepare(RoomReverbEngine& e, const ReverbEffectParams& p) {
  e.SetIntegerRate(44100);
  e.ApplyEffectParams(p, 44100);
  ASSERT_TRUE(e.ChangeSampleRate());
}

TEST(RoomReverbEngine, SettingsReachTheirParameters) {
  RoomReverbEngine e;
  ReverbEffectParams p = Settings(1);
  p.fullDry = 1.0f;
  Prepare(e, p);
  // The first call applies every setting.
  struct Case {
    int index;
    float value;
  } cases[] = {{1, 0.4f}, {2, 0.15f}, {6, 1.0f}, {10, 0.25f}, {0, 0.5f}, {4, 0.5f}, {3, 0.5f}, {5, 0.5f},
               {9, 0.5f}, {7, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(e.Target(c.index), c.value) << c.index;
  EXPECT_STREQ(e.PresetName(), "room A");
  // "full drymix" drives the dry signal: full dry at any cutoff.
  std::vector<float> io(2 * 256, 0.0f);
  io[0] = io[1] = 0.5f;
  ASSERT_TRUE(e.Process(io.data(), static_cast<int32_t>(io.size() * 4), true, true));
  EXPECT_NEAR(io[0], 0.5f, 1e-6f);
  // A cutoff below 0.5 with "full drymix" off leaves the dry path at its mix.
  RoomReverbEngine wet;
  ReverbEffectParams q = Settings(1);
  q.cutoff = 0.2f;
  Prepare(wet, q);
  std::vector<float> io2(2 * 256, 0.0f);
  io2[0] = io2[1] = 0.5f;
  wet.Process(io2.data(), static_cast<int32_t>(io2.size() * 4), true, true);
  EXPECT_NEAR(io2[0], 0.0f, 1e-6f);
  // A change reaches only its own parameter.
  q.width = 0.9f;
  wet.ApplyEffectParams(q, 44100);
  EXPECT_FLOAT_EQ(wet.Target(5), 0.9f);
  EXPECT_FLOAT_EQ(wet.Current(5), 0.5f);  // follows in the next block
}

TEST(RoomReverbEngine, BlocksAndPassing) {
  RoomReverbEngine e;
  Prepare(e, Settings(5));  // plate A: the LFOs run
  EXPECT_FALSE(e.Process(nullptr, 800, true, true));
  std::vector<float> io(2 * 100, 0.25f);
  EXPECT_FALSE(e.Process(io.data(), 0, true, true));
  // 100 frames: one block of 64 and one of 36; the LFOs step twice, the
  // offset changes its sign twice.
  const float d = e.Offset();
  const float inc = e.LfoIncrement(0);
  ASSERT_TRUE(e.Process(io.data(), 800, true, true));
  EXPECT_FLOAT_EQ(e.Offset(), d);
  EXPECT_NEAR(e.LfoPhase(0), 2 * inc, 1e-9);
  // 12 bytes: one frame.
  ASSERT_TRUE(e.Process(io.data(), 12, true, true));
  EXPECT_FLOAT_EQ(e.Offset(), -d);
  // Mono or 16-bit blocks and an engine without lines pass unchanged.
  struct Case {
    bool stereo, isFloat, allocated;
  } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    RoomReverbEngine f;
    if (c.allocated) Prepare(f, Settings(1));
    std::vector<float> block(2 * 128, 0.3f);
    EXPECT_TRUE(f.Process(block.data(), 1024, c.stereo, c.isFloat));
    for (float v : block) ASSERT_EQ(v, 0.3f);
  }
}

// The wet response (dry 0) of an impulse through an engine.
std::vector<float> WetImpulse(const ReverbEffectParams& p, int frames, int block = 64) {
  RoomReverbEngine e;
  Prepare(e, p);
  std::vector<float> io(2 * static_cast<size_t>(frames), 0.0f);
  io[0] = io[1] = 0.5f;
  for (int at = 0; at < frames; at += block)
    e.Process(io.data() + 2 * at, 8 * std::min(block, frames - at), true, true);
  return io;
}

double Energy(const std::vector<float>& io, size_t from, size_t to) {
  double s = 0;
  for (size_t i = 2 * from; i < 2 * to && i < io.size(); ++i) s += double(io[i]) * io[i];
  return s;
}

size_t FirstAbove(const std::vector<float>& io, float threshold) {
  for (size_t i = 0; i < io.size(); ++i)
    if (std::fabs(io[i]) > threshold) return i / 2;
  return io.size();
}

TEST(ReverbSignalFlow, BalanceDryWetAndWidth) {
  // Rooms: balance 0 is the early reflections alone (they and their
  // diffusion die away within a second), 1 the long tail alone; both start
  // at the first early tap (the tail is fed by the early part).
  struct Balance {
    float p4;
    bool tailHeard;
  } balances[] = {{0.0f, false}, {1.0f, true}, {0.5f, true}};
  for (const Balance& b : balances) {
    ReverbEffectParams p = Settings(1);
    p.earlyTailMix = b.p4;
    p.predelay = 0.0f;
    p.reverbTimeMs = 10000;
    const std::vector<float> io = WetImpulse(p, 44100);
    RoomReverbEngine e;
    Prepare(e, p);
    // The early part's first arrival: the predelay and the shortest tap
    // with a gain.
    int32_t shortest = 1 << 30;
    for (int j = 0; j < 8; ++j)
      if (rx::reverb::RoomPresetAt(0).tapGains[j] != 0) shortest = std::min(shortest, e.Early(0).taps[j]);
    const size_t early = static_cast<size_t>(e.Predelay(0).delay + shortest - 1);
    const double late = Energy(io, 30000, 44100), all = Energy(io, 0, 44100);
    EXPECT_EQ(late > 1e-6 * all, b.tailHeard) << b.p4 << ": " << late << " of " << all;
    EXPECT_EQ(FirstAbove(io, 1e-6f), early) << b.p4;
  }
  // Dry/wet 0: the dry input alone; 0.5: both at 0.6; width 0: both outputs
  // carry the same wet sum.
  ReverbEffectParams dry = Settings(3);
  dry.dryWet = 0.0f;
  const std::vector<float> d = WetImpulse(dry, 4096);
  EXPECT_NEAR(d[0], 0.5f, 1e-6f);
  for (size_t i = 2; i < d.size(); ++i) ASSERT_NEAR(d[i], 0.0f, 1e-6f) << i;
  ReverbEffectParams half = Settings(3);
  half.dryWet = 0.5f;
  half.predelay = 0.3f;
  const std::vector<float> h = WetImpulse(half, 64);
  EXPECT_NEAR(h[0], 0.6f * 0.5f, 1e-6f);
  ReverbEffectParams narrow = Settings(3);
  narrow.width = 0.0f;
  const std::vector<float> n = WetImpulse(narrow, 20000);
  double side = 0;
  for (size_t i = 2; i < n.size(); i += 2) side = std::max(side, std::fabs(double(n[i]) - n[i + 1]));
  EXPECT_LT(side, 1e-6);
  EXPECT_GT(Energy(n, 0, 20000), 1e-4);
}

// Every network kind sounds: a tail that decays, is finite, and does not
// depend on how the blocks are cut (apart from the offset's sign).
TEST(ReverbSignalFlow, EveryKindDecaysWhateverTheBlocks) {
  for (int32_t preset = 1; preset <= 8; ++preset) {
    SCOPED_TRACE(preset);
    ReverbEffectParams p = Settings(preset);
    const std::vector<float> a = WetImpulse(p, 3 * 44100, 64);
    double first = Energy(a, 0, 44100), last = Energy(a, 2 * 44100, 3 * 44100);
    for (float v : a) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(first, 1e-4);
    EXPECT_LT(last, 0.05 * first);
    if (rx::reverb::RoomPresetAt(preset - 1).kind == 1) continue;  // the plates' LFOs step per call
    const std::vector<float> b = WetImpulse(p, 3 * 44100, 1000);
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(double(a[i]) - b[i]));
    EXPECT_LT(worst, 1e-5);
  }
}

// Halls and plates step a row of lines at a time where every delay of the
// tail reaches past the block, and sample by sample where one does not (the
// smallest sizes): both give the values the sample steps alone gave, pinned
// here from them, also across a change of the predelay while playing (at
// frame 10000) and blocks cut at 333 frames. Two impulses, at 0 and 5000.
TEST(ReverbSignalFlow, RowStepsGiveTheSampleStepsValues) {
  struct Pin {
    int32_t preset;
    float firstReflectionMs, predelay;
    int block;
    double energy;
    float at[4];  // left at 3000, right at 8000, left at 12000, right at 19000
  } pins[] = {
      {1, 0, 0, 64, 0.130857962, {0.00119878724, 0.000317923143, -2.89733876e-10, 1.45255852e-08}},
      {1, 50, 1, 333, 0.1185598395, {0.00123699196, 0.00170399598, 8.03535516e-10, -8.70839678e-10}},
      {3, 0, 0.2, 64, 0.1324037501, {9.44097847e-05, 0.000459276111, -8.01914424e-10, -7.9239129e-07}},
      {4, 50, 1, 333, 0.05451610528, {-5.393197e-10, 2.29395628e-05, -4.38528377e-06, 1.98546059e-05}},
      {5, 0, 0, 64, 0.0652840473, {0.000808059238, 0.000349623675, 9.19226011e-07, -7.83058027e-08}},
      {5, 50, 0.5, 333, 0.06242903847, {0.00230066595, 0.00184440019, 1.13136522e-09, -1.64228773e-08}},
      {6, 0, 1, 333, 0.0856687715, {-0.000259806868, 0.000627081317, 8.80707717e-07, -4.68942076e-08}},
      {6, 30, 0, 64, 0.09062446186, {0.00270082615, -0.0001755056, 4.80618951e-07, 2.88357995e-07}},
  };
  const int frames = 20000;
  for (const Pin& pin : pins) {
    SCOPED_TRACE(testing::Message() << "preset " << pin.preset << " size " << pin.firstReflectionMs << " block "
                                    << pin.block);
    ReverbEffectParams p = Settings(pin.preset);
    p.firstReflectionMs = pin.firstReflectionMs;
    p.reverbTimeMs = 2000;
    p.predelay = pin.predelay;
    RoomReverbEngine e;
    Prepare(e, p);
    std::vector<float> io(2 * frames, 0.0f);
    io[0] = 0.5f;
    io[1] = -0.25f;
    io[2 * 5000] = 0.3f;
    for (int at = 0; at < frames; at += pin.block) {
      if (at >= 10000 && at < 10000 + pin.block) {
        p.predelay = pin.predelay > 0.5f ? 0.1f : 0.9f;
        e.ApplyEffectParams(p, 44100);
      }
      ASSERT_TRUE(e.Process(io.data() + 2 * at, 8 * std::min(pin.block, frames - at), true, true));
    }
    EXPECT_NEAR(Energy(io, 0, frames), pin.energy, 1e-6 * pin.energy);
    const float at[4] = {io[2 * 3000], io[2 * 8000 + 1], io[2 * 12000], io[2 * 19000 + 1]};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(at[i], pin.at[i], 1e-9f + 1e-5f * std::fabs(pin.at[i])) << i;
  }
}

// The reverb effect in a track's chain at the play-buffer size: each kind's
// impulse response as pinned (energy and four samples), no allocation in
// any block, and play again restarts the tail from silence. The first wet
// frame is where the effect's defaults put it: the predelay (0.5 of the
// room's range, squared) plus, for rooms and halls, the shortest early tap
// less one (room A: 331 + 186 - 1; hall A: 1489 + the right tap 772 - 1;
// plate A: 662; spring A: 231).
TEST(ReverbInAChain, GoldenImpulseResponses) {
  struct Golden {
    float vintage;
    size_t arrival;
    double energy;
    float at[4];  // left at 1000, 5000, 10000, 30000
  } goldens[] = {
#include "room_reverb_golden.inc"
  };
  const int32_t frames = 44100;
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.vintage);
    auto* r = new CReverb(true, nullptr);
    r->SetParameterValueById(5, g.vintage);
    r->SetParameterValueById(2, 0.5f);
    PlayingChain play(r);
    ASSERT_TRUE(play.Prepared());
    std::vector<float> io(2 * frames, 0.0f);
    io[0] = 0.5f;
    io[1] = -0.25f;
    const int32_t block = GetPlayBufferSize();
    for (int32_t at = 0; at < frames; at += block) {
      DspAllocProbe probe;
      ASSERT_GE(play.Block(io.data() + 2 * at, std::min(block, frames - at)), 0);
      if (!kProbeSeesEveryMalloc) {
        ASSERT_EQ(probe.Allocations(), 0u) << at;
      }
    }
    io[0] -= 0.6f * 0.5f;  // the dry impulse at mix 0.5
    io[1] -= 0.6f * -0.25f;
    const size_t arrival = FirstAbove(io, 1e-6f);
    const double energy = Energy(io, 0, frames);
    const float at[4] = {io[2000], io[10000], io[20000], io[60000]};
    EXPECT_EQ(arrival, g.arrival);
    EXPECT_NEAR(energy, g.energy, 1e-5 * g.energy);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(at[i], g.at[i], 1e-6f + 1e-4f * std::fabs(g.at[i])) << i;
    // Played again, the tail starts from silence: the same response.
    ASSERT_TRUE(play.PlayAgain());
    std::vector<float> again(2 * frames, 0.0f);
    again[0] = 0.5f;
    again[1] = -0.25f;
    for (int32_t at = 0; at < frames; at += block) play.Block(again.data() + 2 * at, std::min(block, frames - at));
    again[0] -= 0.3f;
    again[1] += 0.15f;
    EXPECT_NEAR(Energy(again, 0, frames), energy, 1e-4 * energy);
  }
}

}  // namespace
