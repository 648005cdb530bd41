// The surround panner in the arrangement mix: the set-up and layout
// records, the speaker gains of each panner mode, the matrix-surround
// encoder in float and 16 bits, a surround track's block through the real
// mix, position automation, and a mixed block allocating nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "effects/framework/fill_context.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/projectfile/track_mix_chunks.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "io/surround/surround_encoder.h"
#include "io/surround/surround_file.h"
#include "io/surround/surround_gains.h"
#include "io/surround/surround_mix.h"
#include "platform/testing/realtime_scope.h"

// The allocation counter of the probe, once in this binary.
#include "effects/tests/dsp_alloc_probe.cpp"  // NOLINT(bugprone-suspicious-include)

namespace rx {
namespace {

constexpr float kLevel = 0.25f;  // the source's 8192 on the float scale

SpeakerLayout DefaultLayout() {
  SpeakerLayout l;
  InitSpeakerLayout(&l, nullptr);
  return l;
}

SurroundSetup TrackSetup() {
  SurroundSetup s;
  InitSurroundSetup(&s);
  return s;
}

// The default layout's speakers.
enum { kL = 0, kR = 1, kLs = 2, kRs = 3, kC = 4 };

// A place in the panning-law field from its normalised coordinates.
std::vector<float> PanLawPlace(double nx, double ny) {
  return {static_cast<float>(500.0 + nx * 500.0 / 1.07), static_cast<float>(333.0 - ny * 333.0 / 1.11)};
}

TEST(SurroundRecords, DefaultsLayoutAndGeometry) {
  const SurroundSetup t = TrackSetup();
  EXPECT_EQ(t.pannerMode, 0);
  EXPECT_EQ(t.centerLevel, 1.0f);
  EXPECT_EQ(t.sourceMode, 5);
  EXPECT_EQ(t.fieldZoom, 2);
  EXPECT_EQ(t.sourceX[4], 700);
  EXPECT_EQ(t.staticY[3], 220);
  EXPECT_EQ(t.panLawLevel, 3.0f);
  EXPECT_EQ(t.speakerLevel[31], 1.0f);
  SurroundSetup o = TrackSetup();
  SetObjectSurroundDefaults(&o);
  EXPECT_EQ(o.pannerMode, 1);
  EXPECT_EQ(o.centerLevel, 0.0f);

  SpeakerLayout l = DefaultLayout();
  EXPECT_STREQ(l.layoutName, "5_1 ITU");
  EXPECT_STREQ(l.speakerName[kRs], "Right surround");
  EXPECT_EQ(l.iconY[kL], 222);
  EXPECT_EQ(l.iconY[kLs], 443);
  const int channels[6] = {0, 1, 4, 5, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetSpeakerChannel(&l, i), channels[i]) << i;
  EXPECT_EQ(l.positionCode[kL], 25756u);
  EXPECT_EQ(l.positionCode[kC], 25600u);
  EXPECT_TRUE(PositionTest(l.positionCode[5], kPositionLfe));
  EXPECT_TRUE(PositionTest(l.positionCode[kRs], 0x0F));
  EXPECT_TRUE(PositionTest(l.positionCode[kRs], 0x0F00));
  EXPECT_DOUBLE_EQ(PositionComponent(l.positionCode[kL], 0xF0), -1.0);

  const struct {
    int main, lfe, count;
  } counts[] = {{5, 1, 6}, {40, 2, 32}, {-3, 1, 0}, {0, 0, 0}};
  for (const auto& c : counts) {
    SpeakerLayout k = l;
    k.mainSpeakerCount = c.main;
    k.lfeSpeakerCount = c.lfe;
    EXPECT_EQ(GetSpeakerCount(&k), c.count) << c.main << "+" << c.lfe;
  }
  EXPECT_EQ(GetSpeakerCount(nullptr), 0);
  // A channel no speaker plays repairs the map to the identity.
  l.channelOfSpeaker[kC] = 1;
  EXPECT_EQ(GetSpeakerOfChannel(&l, 2), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l.channelOfSpeaker[i], i);
  EXPECT_EQ(GetSpeakerOfChannel(&l, 9), 9);

  const struct {
    double dx, dy;
    float angle;
  } angles[] = {{0, 0, 0}, {10, 0, 90}, {-10, 0, -90}, {0, 10, 180}, {10, -10, 45}, {10, 10, 135}};
  for (const auto& a : angles) EXPECT_NEAR(VectorAngle(a.dx, a.dy), a.angle, 1e-4) << a.dx << "," << a.dy;
  EXPECT_EQ(PolarToPoint(90.0, 100.0).x, 100);
  EXPECT_EQ(PolarToPoint(0.0, 100.0).y, -100);
  EXPECT_STREQ(GetPannerModeLetter(&o), "P");
  EXPECT_STREQ(GetPannerModeLetter(&t), "");
  EXPECT_STREQ(GetPannerModeLetter(nullptr), "");
}

// The live block: made once with its filter preset, copied words keep the
// target's own block, and freeing clears the handle.
// The LFE speakers switched: the list of speakers loses each one's entry
// and gets it back at its place; a place the slot past the list does not
// give (a layout read from elsewhere) puts it at the end, and a list that
// names it already keeps it once.
TEST(SurroundRecords, TheLfeSpeakerCountKeepsTheSpeakerListWhole) {
  using Map = std::vector<int>;
  const struct Case {
    const char* name;
    int main, lfe;
    Map before;
    int keptSlot;  // the slot past the list, -1: as it is
    int count;
    Map after;
  } cases[] = {
      {"5.1 off", 5, 1, {0, 1, 4, 5, 2, 3}, -1, 0, {0, 1, 4, 2, 3}},
      {"5.1 already on", 5, 1, {0, 1, 4, 5, 2, 3}, -1, 1, {0, 1, 4, 5, 2, 3}},
      {"LFE first in the list, off", 2, 1, {2, 0, 1}, -1, 0, {0, 1}},
      {"on at the place kept", 2, 0, {0, 1}, 0, 1, {2, 0, 1}},
      {"on without a place kept", 2, 0, {1, 0}, 9, 1, {1, 0, 2}},
      {"on, the list names it already", 2, 0, {2, 0}, 1, 1, {2, 0, 1}},
      {"two LFE speakers off", 3, 2, {4, 0, 3, 1, 2}, -1, 0, {0, 1, 2}},
      {"beyond the room", 30, 0, {}, -1, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeakerLayout l{};
    l.mainSpeakerCount = c.main;
    l.lfeSpeakerCount = c.lfe;
    for (int i = 0; i < kMaxSpeakers; ++i) l.channelOfSpeaker[i] = i;
    std::copy(c.before.begin(), c.before.end(), l.channelOfSpeaker);
    if (c.keptSlot >= 0) l.channelOfSpeaker[c.main + c.lfe] = c.keptSlot;
    SetLfeSpeakerCount(&l, c.count);
    if (c.main >= 30) {
      EXPECT_EQ(l.lfeSpeakerCount, kMaxSpeakers - c.main);
      continue;
    }
    EXPECT_EQ(l.lfeSpeakerCount, c.count);
    EXPECT_EQ(Map(l.channelOfSpeaker, l.channelOfSpeaker + GetSpeakerCount(&l)), c.after);
  }
  // Off and on again gives the list back as it was.
  SpeakerLayout l{};
  InitSpeakerLayout(&l, nullptr);
  const SpeakerLayout before = l;
  SetLfeSpeakerCount(&l, 0);
  SetLfeSpeakerCount(&l, 1);
  EXPECT_EQ(std::memcmp(l.channelOfSpeaker, before.channelOfSpeaker, sizeof l.channelOfSpeaker), 0);
  SetLfeSpeakerCount(nullptr, 1);
}

TEST(SurroundRecords, LiveBlockAndCopies) {
  SurroundSetup a = TrackSetup(), b = TrackSetup();
  SurroundExtra* e = GetSurroundExtra(&a, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GetSurroundExtra(&a, 1), e);
  EXPECT_EQ(e->liveX[0], 500);
  EXPECT_EQ(e->bands[1].frequency, 7000.0f);
  EXPECT_EQ(e->bands[1].quality, 3.0f);
  EXPECT_EQ(e->sections[2].w[0], 0.55f);
  EXPECT_EQ(e->sections[3].w[3], 0.411286f);
  EXPECT_EQ(e->designRate, 0);
  EXPECT_EQ(GetSurroundExtra(&b, 0), nullptr);
  a.sourceX[0] = 123;
  CopySurroundSetupWords(&b, a);
  EXPECT_EQ(b.sourceX[0], 123);
  EXPECT_EQ(SurroundExtraOf(&b), nullptr) << "the copy does not share the block";
  FreeSurroundExtra(&a);
  EXPECT_EQ(a.extra, 0u);
  EXPECT_EQ(SurroundExtraOf(&a), nullptr);
}

// The default track set-up in sound-field mode, one side (both inputs at
// the source: "Y-Sym." mirrors nothing at the centre line).
TEST(SurroundGainsTest, SoundFieldAtTheDefaults) {
  SurroundSetup s = TrackSetup();
  EXPECT_NEAR(SoundFieldExponent(s.fadeCurvePara), 0.73, 1e-12);
  EXPECT_NEAR(SoundFieldFalloff(s.fadeLength), -6.364, 1e-3);
  EXPECT_NEAR(SoundFieldRadius(s), 276.26, 0.2);
  s.sourceMode = 2;
  const SpeakerLayout l = DefaultLayout();
  SurroundGains g{};
  SurroundGainDisplay shown{};
  ComputeSurroundGains(l, s, 0, &g, &shown);
  const struct {
    int speaker;
    float gain;
  } want[] = {{kC, 0.9947f}, {kL, 0.0f}, {kR, 0.0f}, {kLs, 0.1071f}, {kRs, 0.1071f}};
  for (const auto& w : want) {
    for (int side = 0; side < 2; ++side) EXPECT_NEAR(g.g[2 * w.speaker + side], w.gain, 1e-3) << w.speaker;
  }
  EXPECT_EQ(shown.resultDb[kL][0], kSurroundZeroDb);
  EXPECT_NEAR(shown.resultDb[kC][1], 20.0 * std::log10(0.9947), 0.01);
  // fadeOffset scales every gain.
  s.fadeOffset = 0.5f;
  ComputeSurroundGains(l, s, 0, &g, nullptr);
  EXPECT_NEAR(g.g[2 * kC], 0.9947f / 2, 1e-3);
}

TEST(SurroundGainsTest, ModesLevelsAndSwitches) {
  const SpeakerLayout l = DefaultLayout();
  const double k = std::pow(10.0, -3.0 / 20.0);  // 0.708
  struct Case {
    const char* what;
    void (*set)(SurroundSetup*);
    std::vector<float> place;               // empty: the set-up's own
    std::vector<std::pair<int, float>> want;  // (entry, gain)
  };
  const Case cases[] = {
      {"panning law half way between Left and Center",
       [](SurroundSetup* s) { s->pannerMode = 1, s->sourceMode = 0; }, PanLawPlace(-0.5, 1.0),
       {{2 * kL, k / 2}, {2 * kC, k / 2}, {2 * kR, 0.0f}, {2 * kLs, 0.0f}}},
      {"panning law at Left",
       [](SurroundSetup* s) { s->pannerMode = 1, s->sourceMode = 0; }, PanLawPlace(-1.0, 1.0),
       {{2 * kL, 0.5f}, {2 * kC, 0.0f}}},
      {"the centre level scales the panning law",
       [](SurroundSetup* s) { s->pannerMode = 1, s->sourceMode = 0, s->centerLevel = 1.0f, s->fadeOffset = 0.5f; },
       PanLawPlace(-1.0, 1.0), {{2 * kL, 0.25f}}},
      {"Center muted: between Left and Right",
       [](SurroundSetup* s) { s->pannerMode = 1, s->sourceMode = 0, s->channelFlags[kC] = 1; },
       PanLawPlace(0.0, 1.0), {{2 * kL, k / 2}, {2 * kR, k / 2}, {2 * kC, 0.0f}}},
      {"speaker level 0 leaves the gain unscaled",
       [](SurroundSetup* s) { s->sourceMode = 2, s->speakerLevel[kC] = 0.0f; }, {}, {{2 * kC, 0.9947f}}},
      {"speaker level 0.5 halves it",
       [](SurroundSetup* s) { s->sourceMode = 2, s->speakerLevel[kC] = 0.5f; }, {}, {{2 * kC, 0.9947f / 2}}},
      {"Mono halves both sides", [](SurroundSetup* s) { s->sourceMode = 0; }, {},
       {{2 * kC, 0.9947f / 2}, {2 * kC + 1, 0.9947f / 2}, {2 * kLs, 0.1071f / 2}}},
      {"Stereo Thru: left input left, right input right, centre half", [](SurroundSetup*) {}, {},
       {{2 * kLs, 0.1071f}, {2 * kLs + 1, 0.0f}, {2 * kRs, 0.0f}, {2 * kRs + 1, 0.1071f},
        {2 * kC, 0.9947f / 2}, {2 * kC + 1, 0.9947f / 2}}},
      {"LFE only: nothing on the main speakers", [](SurroundSetup* s) { s->trackFlags = kSurroundLfeOnly; }, {},
       {{2 * kC, 0.0f}, {2 * kLs, 0.0f}, {2 * kRs + 1, 0.0f}}},
      {"matrix mode ignores mute and levels",
       [](SurroundSetup* s) {
         s->pannerMode = 3, s->matrixVolume[kL][0] = 0.3f, s->matrixVolume[kL][1] = 0.1f;
         s->channelFlags[kL] = 1, s->speakerLevel[kL] = 0.2f, s->matrixVolume[5][1] = 0.7f;
       },
       {}, {{2 * kL, 0.3f}, {2 * kL + 1, 0.1f}, {2 * 5 + 1, 0.7f}}},
      {"a muted speaker gets nothing", [](SurroundSetup* s) { s->sourceMode = 2, s->channelFlags[kLs] = 1; }, {},
       {{2 * kLs, 0.0f}, {2 * kRs, 0.1071f}}},
      {"the constant sum caps one side's sum at 0 dB",
       [](SurroundSetup* s) { s->sourceMode = 2, s->sigmaConstFlag = 1, s->sigmaConstLevel = 0.0f; }, {},
       {{2 * kC, 0.9947f / (0.9947f + 2 * 0.1071f)}}},
      {"the centre level below 1 spreads the centre to the front",
       [](SurroundSetup* s) { s->sourceMode = 2, s->centerLevel = 0.5f; }, {},
       {{2 * kC, 0.9947f / 2}, {2 * kL, 0.9947f / 4}, {2 * kR, 0.9947f / 4}, {2 * kLs, 0.1071f}}},
      {"the pan-law boost of objects",
       [](SurroundSetup* s) { s->pannerMode = 1, s->sourceMode = 0; }, PanLawPlace(-1.0, 1.0),
       {{2 * kL, 0.5f / static_cast<float>(k)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurroundSetup s = TrackSetup();
    c.set(&s);
    SurroundGains g{};
    SurroundGainDisplay shown{};
    const int flags = std::string(c.what).find("boost") != std::string::npos ? kGainsPanLawBoost : 0;
    ComputeSurroundGains(l, s, flags, &g, &shown, c.place.empty() ? nullptr : c.place.data());
    for (const auto& [entry, gain] : c.want) EXPECT_NEAR(g.g[entry], gain, 1e-3) << "entry " << entry;
    if (s.trackFlags == kSurroundLfeOnly) {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(shown.resultDb[i][0], kSurroundZeroDb) << i;
    }
  }
}

TEST(SurroundGainsTest, TheFoldAndItsRearFlags) {
  const SpeakerLayout l = DefaultLayout();
  SurroundGains g{};
  const float per[5][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  for (int i = 0; i < 5; ++i) g.g[2 * i] = per[i][0], g.g[2 * i + 1] = per[i][1];
  FoldSurroundGains(l, &g);
  const float want[10] = {1, 2, 3, 4, 6.5f, 6.5f, 0, 0, 9, 10};
  for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(g.g[k], want[k]) << k;
  // Through the computation: the rear raised by 3 dB, or doubled.
  SurroundSetup s = TrackSetup();
  s.sourceMode = 2;
  SurroundGains plain{}, up{}, twice{};
  ComputeSurroundGains(l, s, kGainsFold, &plain, nullptr);
  ComputeSurroundGains(l, s, kGainsFold | kGainsRearPlus3dB, &up, nullptr);
  ComputeSurroundGains(l, s, kGainsFold | kGainsRearDouble, &twice, nullptr);
  EXPECT_NEAR(plain.g[4], 0.1071f, 1e-3);
  EXPECT_NEAR(plain.g[8], 0.9947f, 1e-3);
  EXPECT_NEAR(up.g[5], plain.g[5] * 1.41253754f, 1e-6);
  EXPECT_NEAR(twice.g[4], plain.g[4] * 2, 1e-6);
  EXPECT_EQ(up.g[8], plain.g[8]);
}

// ---- the encoder -------------------------------------------------------------------------

SurroundGains Folded(std::initializer_list<float> ten) {
  SurroundGains g{};
  std::copy(ten.begin(), ten.end(), g.g);
  return g;
}

std::vector<int16_t> Ramp16(int frames) {
  std::vector<int16_t> v(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    v[2 * i] = static_cast<int16_t>(9000.0 * std::sin(i * 0.05));
    v[2 * i + 1] = static_cast<int16_t>(7000.0 * std::cos(i * 0.031));
  }
  return v;
}

TEST(SurroundEncoder, FloatAnd16BitAgree) {
  constexpr int kFrames = 500;
  const SurroundGains gains[] = {Folded({0.3f, 0.1f, 0.05f, 0.4f, 0.2f, 0.25f, 0, 0, 0.5f, 0.5f}),
                                 Folded({0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f}),
                                 Folded({0.9f, 0, 0, 0.9f, 0.6f, 0.6f, 0, 0, 0, 0})};
  for (const SurroundPass pass : {SurroundPass::kNormal, SurroundPass::kFront, SurroundPass::kRear})
  for (const SurroundGains& g : gains) {
    SCOPED_TRACE(static_cast<int>(pass));
    const std::vector<int16_t> in = Ramp16(kFrames);
    std::vector<int16_t> sig16(in.size()), out16 = in;
    std::vector<float> f(in.begin(), in.end()), sig(in.size());
    MakeSurroundChannel16(nullptr, in.data(), sig16.data(), kFrames);
    MakeSurroundChannel(nullptr, f.data(), sig.data(), kFrames);
    ApplySurroundGains16(out16.data(), sig16.data(), kFrames, g, pass);
    ApplySurroundGains(f.data(), sig.data(), kFrames, g, pass);
    for (size_t i = 0; i < f.size(); ++i) ASSERT_NEAR(out16[i], f[i], 1.0) << "static, sample " << i;
    // The ramp from nothing to the gains, scaled by 16384.
    double a[10] = {}, b[10];
    for (int k = 0; k < 10; ++k) b[k] = g.g[k] * 16384.0;
    std::vector<int16_t> r16 = in;
    std::vector<float> rf(in.begin(), in.end());
    ApplySurroundGainRamp16(r16.data(), sig16.data(), kFrames, a, b, pass);
    ApplySurroundGainRamp(rf.data(), sig.data(), kFrames, a, b, pass);
    for (size_t i = 0; i < rf.size(); ++i) ASSERT_NEAR(r16[i], rf[i], 1.0) << "ramp, sample " << i;
  }
}

TEST(SurroundEncoder, PassesAndLimits) {
  // Front centre: L' = R' = 0.35 (L + R), in every form.
  const SurroundGains centre = Folded({0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f});
  std::vector<float> f = {0.2f, 0.1f, -0.4f, 0.3f};
  std::vector<float> sig(4);
  MakeSurroundChannel(nullptr, f.data(), sig.data(), 2);
  ApplySurroundGains(f.data(), sig.data(), 2, centre, SurroundPass::kNormal);
  EXPECT_NEAR(f[0], 0.35f * 0.3f, 1e-6);
  EXPECT_NEAR(f[1], 0.35f * 0.3f, 1e-6);
  EXPECT_NEAR(f[2], 0.35f * -0.1f, 1e-6);
  // The rear only: the sum in phase on the left, inverted on the right.
  const SurroundGains rear = Folded({0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0});
  f = {0.2f, 0.1f, -0.4f, 0.3f};
  MakeSurroundChannel(nullptr, f.data(), sig.data(), 2);
  ApplySurroundGains(f.data(), sig.data(), 2, rear, SurroundPass::kNormal);
  EXPECT_NEAR(f[0], 0.35f * 0.3f, 1e-6);
  EXPECT_NEAR(f[1], -0.35f * 0.3f, 1e-6);
  // The rear pass: only S / 0.7 times the input; with no rear gain silence.
  f = {0.2f, 0.1f};
  ApplySurroundGains(f.data(), nullptr, 1, rear, SurroundPass::kRear);
  EXPECT_NEAR(f[0], 0.1f, 1e-6);
  EXPECT_NEAR(f[1], 0.05f, 1e-6);
  f = {0.2f, 0.1f};
  ApplySurroundGains(f.data(), nullptr, 1, centre, SurroundPass::kRear);
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_EQ(f[1], 0.0f);
  // The front pass leaves the rear out.
  f = {0.2f, 0.1f};
  ApplySurroundGains(f.data(), sig.data(), 1, rear, SurroundPass::kFront);
  EXPECT_EQ(f[0], 0.0f);
  // A coefficient of 6 in the 16-bit ramp: far more than 31 bits hold.
  double six[10] = {6 * 16384.0, 0, 0, 6 * 16384.0, 0, 0, 0, 0, 0, 0};
  std::vector<int16_t> s16 = {1000, -1000, 6000, 1000};
  ApplySurroundGainRamp16(s16.data(), nullptr, 2, six, six, SurroundPass::kFront);
  EXPECT_NEAR(s16[0], 6000, 2);
  EXPECT_NEAR(s16[1], -6000, 2);
  EXPECT_EQ(s16[2], 32767);
}

TEST(SurroundEncoder, ASilentSumLeavesTheFilterAlone) {
  SurroundSetup s = TrackSetup();
  SurroundExtra* e = GetSurroundExtra(&s, 1);
  ASSERT_NE(e, nullptr);
  dsp::DesignEQBands(e->bands, e->sections, 4, 44100);
  std::vector<float> f(2 * 64), sig(2 * 64);
  for (int i = 0; i < 64; ++i) f[2 * i] = std::sin(i * 0.3f), f[2 * i + 1] = -f[2 * i];
  SurroundExtra before = *e;
  MakeSurroundChannel(e, f.data(), sig.data(), 64);
  EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0);
  std::vector<int16_t> f16(2 * 64), sig16(2 * 64);
  for (int i = 0; i < 64; ++i) f16[2 * i] = static_cast<int16_t>(i * 100), f16[2 * i + 1] = static_cast<int16_t>(-i * 100);
  MakeSurroundChannel16(e, f16.data(), sig16.data(), 64);
  EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0);
  // A sum that is not silent runs it.
  f[0] = 0.5f;
  MakeSurroundChannel(e, f.data(), sig.data(), 64);
  EXPECT_NE(std::memcmp(&before, e, sizeof before), 0);
  FreeSurroundExtra(&s);
}

TEST(SurroundEncoder, PieceLengths) {
  const struct {
    int rate;
    int64_t piece;
  } cases[] = {{96000, 9600}, {48000, 4800}, {44100, 4410}, {8000, 4410}, {10000, 4410}, {10010, 1001}};
  for (const auto& c : cases) EXPECT_EQ(SurroundPieceLength(c.rate), c.piece) << c.rate;
}

// ---- through the mix ----------------------------------------------------------------------

class SurroundMix : public projecttest::UnitMixTest {
 protected:
  void SetUp() override {
    UnitMixTest::SetUp();
    InstallSurroundPanner();
    SetProgramProcessesInFloat(true);
  }
  void TearDown() override {
    CloseAll();
    MixEnv().bounceBits = 0;
    SetSurroundPannerHooks(SurroundPannerHooks{});
    GetEffectSlotHooks().openSurroundPanner = nullptr;
    GetSurroundRoomHooks().setTrackSurround = nullptr;
    SetProgramProcessesInFloat(false);
    UnitMixTest::TearDown();
  }
  ProjektInfo* Arr(int tracks, int64_t length) {
    source_ = Wave("source", length, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(source_, length, [](int64_t) { return 8192; });
    ProjektInfo* a = Arrangement("surround", std::min(tracks, 2), 44100, length);
    EXPECT_NE(a, nullptr);
    while (a->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
    GetMasterMixState(a, 0, 0);
    for (int i = 0; i < tracks; ++i) projecttest::PlaceObject(GetTrackByIndex(a, i), source_, 0, length);
    return a;
  }
  std::vector<float> Next(AudioOutUnit& u) {
    EXPECT_EQ(MixMultitrackBuffer(&u, 0, 1), 1);
    return {u.mixBuffer, u.mixBuffer + 2 * static_cast<size_t>(u.framesPerBuffer)};
  }
  ProjektInfo* source_ = nullptr;
};

// A new arrangement's tracks carry the set-up defaults, its second track
// the start set-up.
TEST_F(SurroundMix, NewTracksCarryTheirSetUps) {
  ProjektInfo* a = Arr(3, 1000);
  const struct {
    int track;
    int32_t deep;
    float curve;
    int32_t width;
  } starts[] = {{0, 220, 68.0f, 40}, {1, 533, 77.0f, 48}, {2, 220, 68.0f, 40}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.track);
    const SurroundSetup* s = GetTrackSurroundSetup(GetTrackByIndex(a, start.track));
    EXPECT_EQ(s->sourceX[0], 500);
    EXPECT_EQ(s->sourceY[0], start.deep);
    EXPECT_EQ(s->staticY[0], start.deep);
    EXPECT_EQ(s->fadeCurvePara, start.curve);
    EXPECT_EQ(s->fadeLength, start.width);
    EXPECT_EQ(s->centerLevel, 1.0f);
  }
  // Position automation on the track shows in the set-up's edit flags.
  SampleInfo* t = GetTrackByIndex(a, 0);
  t->si_MixFlags |= kTrackSurroundAutomation;
  EXPECT_EQ(GetTrackSurroundSetup(t)->editFlags & kSurroundAutomated, kSurroundAutomated);
  t->si_MixFlags &= ~kTrackSurroundAutomation;
  EXPECT_EQ(GetTrackSurroundSetup(t)->editFlags & kSurroundAutomated, 0);
  // Routing through the panner makes the live block at once.
  GetSurroundPannerHooks().setTrackSurround(a, 2);
  EXPECT_NE(GetTrackByIndex(a, 2)->si_MixFlags & kTrackSurround, 0u);
  EXPECT_NE(SurroundExtraOf(GetTrackSurroundSetup(GetTrackByIndex(a, 2))), nullptr);
  // An object's set-up made on demand has the object defaults and its block.
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  SurroundSetup* os = GetObjectSurroundSetup(o, 1);
  ASSERT_NE(os, nullptr);
  EXPECT_EQ(os->pannerMode, 1);
  EXPECT_NE(SurroundExtraOf(os), nullptr);
}

// Each project keeps a layout of its own; the mix, asking for one a
// project has not made, is given the default and makes none.
TEST_F(SurroundMix, EveryProjectHasItsOwnLayout) {
  ProjektInfo* a = Arr(1, 1000);
  ProjektInfo* b = Arrangement("other", 1, 44100, 1000);
  const SpeakerLayout* before = FindSpeakerLayout(b);
  ASSERT_NE(before, nullptr);
  EXPECT_STREQ(before->layoutName, "5_1 ITU");
  SpeakerLayout* la = GetSpeakerLayout(a);
  SpeakerLayout* lb = GetSpeakerLayout(b);
  ASSERT_NE(la, nullptr);
  ASSERT_NE(la, lb);
  EXPECT_EQ(GetSpeakerLayout(a), la);
  EXPECT_EQ(FindSpeakerLayout(a), la);
  la->iconX[0] = 100;
  EXPECT_EQ(lb->iconX[0], 220);
  EXPECT_EQ(FindSpeakerLayout(nullptr)->iconX[0], 220);
  EXPECT_EQ(GetSpeakerLayout(nullptr), nullptr);
}

// Front centre in panning-law mode, "Stereo Thru": L' = R' = 0.35 (L + R)
// at every play-buffer size, with the track's pan word out of the game.
TEST_F(SurroundMix, FrontCentreIsTheSharedCentre) {
  for (const int frames : {256, 1024, 4096}) {
    SCOPED_TRACE(frames);
    ProjektInfo* a = Arr(1, 3 * 4096);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround;
    t->si_MixSettings.pan = 16384;
    SurroundSetup* s = GetTrackSurroundSetup(t);
    s->pannerMode = 1;
    s->sourceX[0] = 500;
    s->sourceY[0] = 33;
    AudioOutUnit& u = Unit(a, frames);
    for (const int buffer : {0, 1}) {
      const std::vector<float> out = Next(u);
      for (const size_t f : {size_t{0}, static_cast<size_t>(frames - 1)}) {
        EXPECT_NEAR(out[2 * f], 0.35f * 2 * kLevel, 1e-4f) << "buffer " << buffer << " frame " << f;
        EXPECT_NEAR(out[2 * f + 1], 0.35f * 2 * kLevel, 1e-4f) << "buffer " << buffer << " frame " << f;
      }
    }
    CloseAll();
  }
}

// A source in the rear only: the filtered sum, in phase on the left and
// inverted on the right; the filter designed for the project's rate.
TEST_F(SurroundMix, RearOnlyIsTheFilteredSumInAntiphase) {
  ProjektInfo* a = Arr(1, 8192);
  SampleInfo* t = GetTrackByIndex(a, 0);
  t->si_MixFlags |= kTrackSurround;
  SurroundSetup* s = GetTrackSurroundSetup(t);
  s->pannerMode = 1;
  s->sourceX[0] = 500;
  s->sourceY[0] = 633;
  AudioOutUnit& u = Unit(a, 1024);
  const std::vector<float> out = Next(u);
  const SurroundExtra* e = SurroundExtraOf(s);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->designRate, 44100);
  const double k = std::pow(10.0, -3.0 / 20.0);
  const float unfiltered = static_cast<float>(0.35 * k * 2 * kLevel);
  for (size_t f = 0; f < 1024; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f + 1], -out[2 * f]) << f;
    ASSERT_GT(out[2 * f], 0.0f) << f;
    ASSERT_LT(out[2 * f], unfiltered) << f;
  }
  // The cut at 10 Hz takes most of a constant sum away.
  EXPECT_LT(std::fabs(out[2 * 1023]), 0.5f * unfiltered);
}

// The two passes of a mixdown and the automated path, on one track block.
TEST_F(SurroundMix, MixdownPassesAndAutomation) {
  ProjektInfo* a = Arr(1, 8192);
  SampleInfo* t = GetTrackByIndex(a, 0);
  t->si_MixFlags |= kTrackSurround;
  SurroundSetup* s = GetTrackSurroundSetup(t);
  PrepareTrackSurround(a, t);
  const auto run = [&](uint32_t bounce, int32_t frames) {
    std::vector<float> f(2 * static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) f[2 * i] = 0.3f * std::sin(i * 0.01f), f[2 * i + 1] = 0.2f;
    MixEnv().bounceBits = bounce;
    ProcessTrackSurround(a, t, f.data(), 0, frames, 0);
    MixEnv().bounceBits = 0;
    return f;
  };
  // The mix writes none of what the panner shows.
  s->resultDb[kC][0] = 12.5f;
  s->autoLength = 7;
  (void)run(0, 64);
  EXPECT_EQ(s->resultDb[kC][0], 12.5f);
  EXPECT_EQ(s->autoLength, 7);
  // Panning law, rear centre: the front pass is silent, the rear pass S2 x input.
  s->pannerMode = 1;
  s->sourceX[0] = 500;
  s->sourceY[0] = 633;
  const double k = std::pow(10.0, -3.0 / 20.0);
  std::vector<float> front = run(4, 16), rearPass = run(8, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(front[2 * i], 0.0f, 1e-7);
    // The rear pass doubles the rear group: S2 = (K/2 + K/2) x 2 / 2 = K.
    EXPECT_NEAR(rearPass[2 * i + 1], 0.2f * k, 1e-6);
  }
  // Front centre: the rear pass is silent.
  s->sourceY[0] = 33;
  rearPass = run(8, 16);
  for (float v : rearPass) EXPECT_EQ(v, 0.0f);
  // Automation on with empty envelopes: the set-up's own place all through,
  // and the panner's current point stays the panner's.
  s->sourceX[0] = 300;
  s->sourceY[0] = 400;
  s->currentX[0] = 77;
  s->currentY[0] = 88;
  // Each run from a fresh rear filter.
  ResetSurroundTrackEq(a, t);
  const std::vector<float> still = run(0, 5000);
  t->si_MixFlags |= kTrackSurroundAutomation;
  ResetSurroundTrackEq(a, t);
  const std::vector<float> automated = run(0, 5000);
  t->si_MixFlags &= ~kTrackSurroundAutomation;
  ASSERT_EQ(still.size(), automated.size());
  for (size_t i = 0; i < still.size(); ++i) ASSERT_NEAR(automated[i], still[i], 1e-5) << i;
  EXPECT_EQ(s->currentX[0], 77);
  EXPECT_EQ(s->currentY[0], 88);
}

// Every writer of a track's set-up changes it whole while the mix plays:
// each block is panned by one set-up, never by part of one and part of the
// other. The panner's publish at several play-buffer sizes; the copies of
// undo, paste and an object's set-up, and a project or mixer set-up read
// over the track, at one. The writer flips between two set-ups that differ
// in the place, the centre and the pan law, as Cancel or a preset load
// does, far faster than a hand could.
ProjektInfo* g_loadProject = nullptr;
std::string g_loadFiles[2];

TEST_F(SurroundMix, APublishedSetUpReachesEachBlockWhole) {
  SurroundSetup states[2];
  for (SurroundSetup& st : states) {
    InitSurroundSetup(&st);
    st.pannerMode = 1;
    st.sourceY[0] = 33;
  }
  states[0].sourceX[0] = 150;
  states[0].centerLevel = 1.0f;
  states[0].panLawLevel = 3.0f;
  states[1].sourceX[0] = 850;
  states[1].centerLevel = 0.0f;
  states[1].panLawLevel = 6.0f;
  struct Writer {
    const char* what;
    std::vector<int> frameSizes;
    void (*write)(SurroundSetup* record, const SurroundSetup& from);
  };
  const Writer writers[] = {
      {"the panner's publish", {512, 1024, 2048}, PublishSurroundSetup},
      {"a copy of the words (undo, paste, an object's set-up)", {1024}, CopySurroundSetupWords},
      {"a project's set-up read over the track", {1024},
       [](SurroundSetup* record, const SurroundSetup& from) {
         SurroundSetupStorage bytes;
         std::memcpy(bytes.bytes, &from, sizeof bytes.bytes);
         projectfile::ReadTrackSurround(projectfile::TrackSurroundBytes(bytes),
                                        reinterpret_cast<SurroundSetupStorage*>(record));
       }},
      {"a set-up file loaded over the track (the panner's Load, a preset)", {1024},
       [](SurroundSetup* record, const SurroundSetup& from) {
         (void)ReadSurroundSetupFile(g_loadProject, nullptr, g_loadFiles[from.sourceX[0] > 500 ? 1 : 0], record);
       }},
  };
  for (const Writer& w : writers)
  for (const int frames : w.frameSizes) {
    SCOPED_TRACE(std::string(w.what) + ", " + std::to_string(frames) + " frames");
    // At least kBlocks, and on until both set-ups were heard (a loaded
    // machine may hold the writer back for a while).
    constexpr int kBlocks = 400, kMostBlocks = 2000;
    ProjektInfo* a = Arr(1, static_cast<int64_t>(frames) * (kMostBlocks + 8));
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround;
    SurroundSetup* record = GetTrackSurroundSetup(t);
    PrepareTrackSurround(a, t);
    const uint32_t extra = record->extra;
    // The two set-ups as files too, for the writer that loads them.
    g_loadProject = a;
    for (int k = 0; k < 2; ++k) {
      g_loadFiles[k] = (std::filesystem::temp_directory_path() /
                        ("rx-mix-whole-" + std::to_string(::getpid()) + "-" + std::to_string(k) + ".sur"))
                           .string();
      std::filesystem::remove(g_loadFiles[k]);
      ASSERT_TRUE(WriteSurroundSetupFile(a, &states[k], g_loadFiles[k]));
    }
    AudioOutUnit& u = Unit(a, frames);
    // What each set-up alone gives: one level pair all through a block.
    float level[2][2];
    for (int k = 0; k < 2; ++k) {
      w.write(record, states[k]);
      const std::vector<float> out = Next(u);
      level[k][0] = out[0];
      level[k][1] = out[1];
      for (int f = 0; f < frames; ++f)
        ASSERT_TRUE(out[2 * f] == level[k][0] && out[2 * f + 1] == level[k][1]) << "state " << k << " frame " << f;
    }
    ASSERT_GT(std::fabs(level[0][0] - level[1][0]) + std::fabs(level[0][1] - level[1][1]), 0.01f);
    // A change keeps the record's own handles.
    EXPECT_EQ(record->extra, extra);

    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    // A flip every two microseconds or so: many within each block, and
    // room between them for the mix to take a whole copy.
    std::thread writer([&] {
      for (int k = 0; !stop.load(std::memory_order_relaxed); k ^= 1) {
        w.write(record, states[k]);
        flips.fetch_add(1, std::memory_order_relaxed);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
        while (std::chrono::steady_clock::now() < until) {
        }
      }
    });
    while (flips.load() < 2) std::this_thread::yield();
    int seen[2] = {0, 0};
    int torn = 0;
    for (int b = 0; b < kMostBlocks && (b < kBlocks || seen[0] == 0 || seen[1] == 0); ++b) {
      const std::vector<float> out = Next(u);
      const int k = out[0] == level[0][0] && out[1] == level[0][1] ? 0 : 1;
      bool whole = out[0] == level[k][0] && out[1] == level[k][1];
      for (int f = 1; f < frames && whole; ++f) whole = out[2 * f] == level[k][0] && out[2 * f + 1] == level[k][1];
      if (whole) ++seen[k];
      else ++torn;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0) << "blocks panned by part of each set-up";
    // Both set-ups were heard: the mix did not keep one copy all along.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    for (const std::string& f : g_loadFiles) std::filesystem::remove(f);
    CloseAll();
  }
}

// The panner edits the set-up of an automated track while it plays: the
// place the mix reaches stays inside the block's own copy, so the panner's
// edits read back only what the panner published, and every block is
// panned at the envelope's place whatever the panner's current point says.
TEST_F(SurroundMix, APlayingAutomatedTrackLeavesThePublishedWordsToThePanner) {
  for (const int frames : {512, 2048}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    constexpr int kBlocks = 300;
    ProjektInfo* a = Arr(1, static_cast<int64_t>(frames) * (kBlocks + 8));
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround | kTrackSurroundAutomation;
    // One point: the source stands at x 100 all through, where no rear
    // speaker hears it, so a block at that place is one level pair.
    RubberBand& x = t->si_Envelopes[1];
    if (x.points.first == nullptr) ListInit(&x.points, &x.count);
    RubberListEntry* e = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(e, nullptr);
    e->position = 0;
    e->value = 26214.0f;
    ListAddTail(&x.points, &e->node, &x.count, -1);
    SurroundSetup* record = GetTrackSurroundSetup(t);
    PrepareTrackSurround(a, t);
    // The panner's current point lies far from the envelope's place.
    EditSurroundSetup(record, [](SurroundSetup& s) {
      s.currentX[0] = 950;
      s.currentY[0] = 600;
      s.editFlags |= kSurroundAutomated;
    });
    AudioOutUnit& u = Unit(a, frames);
    const std::vector<float> first = Next(u);
    const float level[2] = {first[0], first[1]};
    for (int f = 0; f < frames; ++f) ASSERT_TRUE(first[2 * f] == level[0] && first[2 * f + 1] == level[1]) << f;
    const float place[2] = {100.0f, 220.0f};
    SurroundGains g{};
    ComputeSurroundGains(*FindSpeakerLayout(a), *record, kGainsFold, &g, nullptr, place);
    ASSERT_EQ(g.g[4], 0.0f);

    std::atomic<bool> stop{false};
    std::atomic<int> edits{0}, foreign{0};
    // The panner's edits, each from a copy of the record as it stands.
    std::thread panner([&] {
      for (int k = 0; !stop.load(std::memory_order_relaxed); ++k) {
        EditSurroundSetup(record, [&](SurroundSetup& s) {
          if (s.currentX[0] != 950 || s.currentY[0] != 600) foreign.fetch_add(1, std::memory_order_relaxed);
          s.showFlags = k & 3;
        });
        edits.fetch_add(1, std::memory_order_relaxed);
      }
    });
    while (edits.load() < 2) std::this_thread::yield();
    int torn = 0;
    for (int b = 0; b < kBlocks; ++b) {
      const std::vector<float> out = Next(u);
      for (int f = 0; f < frames; ++f)
        if (out[2 * f] != level[0] || out[2 * f + 1] != level[1]) {
          ++torn;
          break;
        }
    }
    stop = true;
    panner.join();
    EXPECT_EQ(foreign.load(), 0) << "the panner read back places it never published";
    EXPECT_EQ(torn, 0) << "blocks panned away from the envelope's place";
    EXPECT_EQ(record->currentX[0], 950);
    EXPECT_EQ(record->currentY[0], 600);
    CloseAll();
  }
}

// A track's X envelope moving the source from the left edge to the right
// over a second: each piece of a tenth of a second starts at the gains of
// its place, and the place reached is reported.
TEST_F(SurroundMix, ATrackFollowsItsEnvelopeInPieces) {
  ProjektInfo* a = Arr(1, 44100);
  SampleInfo* t = GetTrackByIndex(a, 0);
  t->si_MixFlags |= kTrackSurround | kTrackSurroundAutomation;
  RubberBand& x = t->si_Envelopes[1];
  if (x.points.first == nullptr) ListInit(&x.points, &x.count);
  for (const auto& [at, v] : {std::pair<int64_t, float>{0, 32767.0f}, {44100, -32768.0f}}) {
    RubberListEntry* e = CreateRubberListEntry(__FILE__, __LINE__);
    ASSERT_NE(e, nullptr);
    e->position = at;
    e->value = v;
    ListAddTail(&x.points, &e->node, &x.count, -1);
  }
  SurroundSetup* s = GetTrackSurroundSetup(t);
  PrepareTrackSurround(a, t);
  // The panner's current point is its own: the mix writes no place back.
  s->currentX[0] = 900;
  s->currentY[0] = 600;
  constexpr int32_t kFrames = 22050;
  std::vector<float> f(2 * kFrames);
  for (int32_t i = 0; i < kFrames; ++i) f[2 * i] = 0.3f, f[2 * i + 1] = 0.2f;
  ProcessTrackSurround(a, t, f.data(), 0, kFrames, 0);
  EXPECT_EQ(s->currentX[0], 900);
  EXPECT_EQ(s->currentY[0], 600);
  // At the start of the second piece the source stands at x 100, where no
  // rear speaker hears it.
  const float place[2] = {100.0f, 220.0f};
  SurroundGains g{};
  ComputeSurroundGains(*FindSpeakerLayout(a), *s, kGainsFold, &g, nullptr, place);
  ASSERT_EQ(g.g[4], 0.0f);
  const EncoderCoefficients c = SurroundEncoderCoefficients(g.g);
  EXPECT_NEAR(f[2 * 4410], c.ll * 0.3 + c.rl * 0.2, 1e-6);
  EXPECT_NEAR(f[2 * 4410 + 1], c.lr * 0.3 + c.rr * 0.2, 1e-6);
  EXPECT_GT(c.ll, 0.5);
}

// An object fading in with its lane acting but without points travels on
// the centre line from the rear to the front over its fade-in.
TEST_F(SurroundMix, AnObjectFadingInTravelsFromTheRear) {
  ProjektInfo* a = Arr(1, 4096);
  SampleInfo* t = GetTrackByIndex(a, 0);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  o->ple_FadeInLen = 1000;
  SurroundSetup* s = GetObjectSurroundSetup(o, 1);
  ASSERT_NE(s, nullptr);
  Lane(o, 6, {}, true);
  s->currentX[0] = 123;
  s->currentY[0] = 456;
  // The rear pass plays only what reaches the rear: the first frame of each
  // block is heard at the rear where the fade starts, and no longer by its end.
  const struct {
    int64_t from, to;
    bool rear;
  } steps[] = {{0, 1, true}, {500, 1000, true}, {999, 1000, false}};
  for (const auto& step : steps) {
    std::vector<float> f(2 * static_cast<size_t>(step.to - step.from), 0.1f);
    ASSERT_EQ(ProcessSurroundAutomation(a, t, o, f.data(), step.from, step.to, 6, 8), 1);
    if (step.rear) EXPECT_GT(std::fabs(f[0]), 0.01f) << step.from;
    else EXPECT_LT(std::fabs(f[0]), 0.001f) << step.from;
  }
  EXPECT_EQ(s->currentX[0], 123);
  EXPECT_EQ(s->currentY[0], 456);
  EXPECT_NE(s->editFlags & kSurroundAutomated, 0);
  // Its fade-out lane does not act: nothing runs there.
  std::vector<float> f(2 * 100, 0.1f);
  EXPECT_EQ(ProcessSurroundAutomation(a, t, o, f.data(), 0, 100, 8, 0), 0);
}

// Mixed blocks of surround tracks (static and automated) and of objects
// carried by their fades neither allocate, free nor wait.
TEST_F(SurroundMix, NoAllocationInABlock) {
  ProjektInfo* a = Arr(3, 40000);
  for (int i = 0; i < 3; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    t->si_MixFlags |= kTrackSurround | kTrackShapedFadeOut | (i == 1 ? kTrackSurroundAutomation : 0);
    for (int64_t at = 1000; at < 40000; at += 3000) {
      PlayListEntry* o = projecttest::PlaceObject(t, source_, at, at + 2500);
      o->ple_FadeInLen = o->ple_FadeOutLen = 800;
      o->ple_Flags |= kObjectAutoCrossfade;
      ASSERT_NE(GetObjectSurroundSetup(o, 1), nullptr);
      Lane(o, 6, {{0, -32768.0f}, {800, 32767.0f}}, true);
      Lane(o, 8, {{0, 0.0f}}, true);
    }
  }
  for (const bool floatEngine : {false, true})
  for (const int frames : {64, 500, 1024, 4096}) {
    SCOPED_TRACE(std::to_string(frames) + (floatEngine ? " float" : " 16-bit"));
    SetProgramProcessesInFloat(floatEngine);
    AudioOutUnit& u = Unit(a, frames);
    MixMultitrackBuffer(&u, 0, 0);
    DspAllocProbe probe;
    const uint64_t waits = platform::ThreadLockWaits();
    {
      testing::RealtimeScope rt;
      for (int b = 0; b < 20; ++b) ASSERT_EQ(MixMultitrackBuffer(&u, 0, 0), 1);
      EXPECT_EQ(rt.Allocations(), 0u);
      EXPECT_EQ(rt.Frees(), 0u);
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_EQ(platform::ThreadLockWaits() - waits, 0u);
  }
}

}  // namespace
}  // namespace rx
