// Loudness adaption: peak first, then three quarters of the way to -15 dB
// RMS over 30-second windows; silent windows and the gain limit; the
// master limiter only when a gain rose; undo of the whole step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/edit/loudness.h"
#include "engine/edit/normalise.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/undo.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

using V = std::vector<double>;
constexpr int kRate = 1000;  // 30 s = 30000 frames

// A master member with three presets, so the limiter's preset 0 can be seen.
CAudioEffect* MakeMember(AudioEffectId id, const TAFXStreamInfo* s) {
  auto* e = new CountingEffect(0, 0x3, s);
  e->SetId(id);
  return e;
}

class LoudnessTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    GetLoudnessSettings() = LoudnessSettings{};
    vip_ = Arrangement("loud.VIP", 2, kRate, 10000000);
  }
  // A source of alternating +-level with one full-scale spike at `spikeAt`.
  ProjektInfo* Source(const char* name, int64_t frames, double level, int64_t spikeAt = -1, double spike = 32767) {
    ProjektInfo* w = Wave(name, frames, kRate, 16, kSiRam | kSiMono, 1);
    V v(static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0) ? level : -level;
    if (spikeAt >= 0) v[static_cast<size_t>(spikeAt)] = spike;
    Write(w, v);
    return w;
  }
  // The values and the overview the peaks are measured on.
  static void Write(ProjektInfo* w, const V& v) {
    SampleInfo* s = GetProjektSample(w, 0);
    edittest::WriteValues(s, v);
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    BuildUpperPeakLevel(s, 0, 0, 0);
  }
  static double Db(double ratio) { return 20 * std::log10(ratio); }
  ProjektInfo* vip_ = nullptr;
};

TEST_F(LoudnessTest, GainsMoveThreeQuartersOfTheWayToMinusFifteenDecibels) {
  // 60 s each, one window [30 s, 60 s); the spike lies before it.
  const double at15 = std::pow(10.0, -15.0 / 20) * 32768;
  const double at25 = std::pow(10.0, -25.0 / 20) * 32768;
  PlayListEntry* a = edittest::PlaceObject(vip_, Source("a", 60000, std::round(at15), 100), 0, 0, 0, 60000, false);
  PlayListEntry* b = edittest::PlaceObject(vip_, Source("b", 60000, std::round(at25), 100), 0, 100000, 0, 60000, false);
  // 10 s: the window is the whole source, half of it silent (-18 dB).
  ProjektInfo* c0 = Source("c", 10000, at15, 9000);
  V cv(10000);
  for (size_t i = 5000; i < cv.size(); ++i) cv[i] = (i % 2 == 0) ? at15 : -at15;
  cv[9000] = 32767;
  Write(c0, cv);
  PlayListEntry* c = edittest::PlaceObject(vip_, c0, 0, 200000, 0, 10000, false);
  // Digital silence: no window level, the gain stays.
  PlayListEntry* d = edittest::PlaceObject(vip_, Source("d", 40000, 0), 0, 300000, 0, 40000, false);
  // Peak 1 (gain 65535 x 32767 after the first pass) and -20 dB: held at the limit.
  ProjektInfo* e0 = Wave("e", 40000, kRate, 16, kSiRam | kSiMono, 1);
  V ev(40000, 0);
  for (size_t i = 0; i < ev.size(); i += 100) ev[i] = 1;
  Write(e0, ev);
  PlayListEntry* e = edittest::PlaceObject(vip_, e0, 0, 400000, 0, 40000, false);
  d->ple_Gain = 30000;

  ASSERT_EQ(AdaptLoudness(vip_), 1);
  EXPECT_NEAR(a->ple_Gain / 65535.0, 1.0, 1e-3);                         // -15 dB keeps its gain
  EXPECT_NEAR(Db(b->ple_Gain / 65535.0), 7.5, 0.01);                     // -25 dB: +7.5 dB
  EXPECT_NEAR(Db(c->ple_Gain / 65535.0), 0.75 * -Db(std::sqrt(0.5)), 0.02);  // measured whole
  EXPECT_EQ(d->ple_Gain, 30000u);
  EXPECT_EQ(e->ple_Gain, kObjectGainLimit);

  // One undo step puts every gain back.
  UndoProjektStep(vip_, 1);
  for (PlayListEntry* o : edittest::TrackObjects(vip_, 0)) {
    EXPECT_EQ(o->ple_Gain, o->ple_StartZeit == 300000 ? 30000u : 65535u) << o->ple_StartZeit;
  }
}

TEST_F(LoudnessTest, TheMasterLimiterIsSwitchedOnOnlyWhenAGainRose) {
  FactoryBindingsGuard bindings;
  for (int32_t id : effects::kMasterChainIds) RegisterAudioEffectConstructor(id, MakeMember);
  ASSERT_NE(effects::GetMasterFxChain(vip_, true), nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(vip_));
  CAudioEffect* chain = *effects::GetMasterFxChain(vip_, false);
  ASSERT_NE(chain, nullptr);
  CAudioEffect* multiband = chain->FindEffect(kMasterMultibandDynamicsId, 0);
  CAudioEffect* dynamics = chain->FindEffect(kMasterDynamicsId, 0);
  ASSERT_NE(multiband, nullptr);
  ASSERT_NE(dynamics, nullptr);
  multiband->SetSwitchFlags(multiband->GetSwitchFlags() | 3u, true);
  dynamics->SetSwitchFlags(dynamics->GetSwitchFlags() | 1u, true);
  dynamics->ApplyPreset(2);
  // Loud already (0 dB RMS): every gain falls, the chain stays as it was.
  edittest::PlaceObject(vip_, Source("loud", 60000, 32000), 0, 0, 0, 60000, false);
  ASSERT_EQ(AdaptLoudness(vip_), 1);
  EXPECT_EQ(multiband->GetSwitchFlags() & 3u, 3u);
  EXPECT_EQ(dynamics->GetSwitchFlags() & 1u, 1u);
  // A quiet title rises: both are switched on and out of bypass.
  edittest::PlaceObject(vip_, Source("quiet", 60000, 2000, 10), 0, 100000, 0, 60000, false);
  ASSERT_EQ(AdaptLoudness(vip_), 1);
  EXPECT_EQ(multiband->GetSwitchFlags() & 3u, 0u);
  EXPECT_EQ(dynamics->GetSwitchFlags() & 3u, 0u);
  int preset = -1;
  dynamics->FindMatchingPreset(&preset);
  EXPECT_EQ(preset, 0);
}

TEST_F(LoudnessTest, TheRunIsCountedAsAUsageEvent) {
  static int counted = 0;
  counted = 0;
  GetEffectSlotHooks().recordUsageEvent = [](const char* name) {
    if (std::string(name) == "RMS Normalization.fct") ++counted;
  };
  edittest::PlaceObject(vip_, Source("any", 60000, 2000), 0, 0, 0, 60000, false);
  EXPECT_EQ(AdaptLoudness(vip_), 1);
  GetEffectSlotHooks().recordUsageEvent = nullptr;
  EXPECT_EQ(counted, 1);
}

TEST_F(LoudnessTest, RmsIsOnTheSixteenBitScaleWithTheGainAndStereoAsItsMean) {
  ProjektInfo* s = Wave("st", 100, kRate, 16, kSiRam | kSiStereo, 1);
  V v(200);
  for (size_t i = 0; i < v.size(); i += 2) {
    v[i] = 16384;
    v[i + 1] = 0;
  }
  edittest::WriteValues(GetProjektSample(s, 0), v);
  EXPECT_NEAR(static_cast<double>(MeasureObjectRms(GetProjektSample(s, 0), 0, 100, 1.0)), 0.25, 1e-9);
  EXPECT_NEAR(static_cast<double>(MeasureObjectRms(GetProjektSample(s, 0), 10, 50, 2.0)), 0.5, 1e-9);
  EXPECT_EQ(MeasureObjectRms(GetProjektSample(s, 0), 0, 0, 1.0), 0.0L);
}

}  // namespace
}  // namespace rx
