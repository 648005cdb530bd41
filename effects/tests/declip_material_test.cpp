// The material a declipper's clipping level is measured on: the object that
// plays the effect, else the object under the cursor on the current track,
// else the current track's sample; without material the command answers -2.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/dynamics/declip_material.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/project_chains.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"

namespace {

using namespace rx;

class DeclipMaterial : public projecttest::ProjectTest {
 protected:
  // A mono 16-bit wave of 1000 frames with one peak.
  ProjektInfo* PeakWave(const char* name, int64_t at, int16_t value) {
    ProjektInfo* w = Wave(name, 1000);
    std::vector<int16_t> v(1000, 100);
    v[static_cast<size_t>(at)] = value;
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 2000));
    return w;
  }
  // An object on track 0 at [start, start + 400) that plays [200, 600) of wave.
  PlayListEntry* Place(ProjektInfo* vip, ProjektInfo* wave, int64_t start) {
    SampleInfo* track = nullptr;
    SetActiveProject(wave);  // objects are made of the active wave
    PlayListEntry* o = InsertObjectAtFreePlace(vip, start, 0, 0, 0, 0, "o", 0, &track);
    if (o == nullptr) return nullptr;
    o->ple_SI = GetProjektSample(wave, 0);
    o->ple_PI = wave;
    o->ple_SourceOffset = 200;
    o->ple_SourceEnd = 600;
    o->ple_StartZeit = start;
    o->ple_EndZeit = start + 400;
    return o;
  }
};

TEST_F(DeclipMaterial, WaveProjectsMeasureTheirChannels) {
  float peak = -1;
  ProjektInfo* mono = PeakWave("mono", 700, -16384);
  EXPECT_TRUE(DeclipMaterialPeak(nullptr, mono, &peak));
  EXPECT_FLOAT_EQ(peak, 0.5f);

  ProjektInfo* stereo = Wave("stereo", 100, 44100, 16, kSiRam, 2);
  std::vector<int16_t> left(100, 0), right(100, 0);
  left[5] = 8192;
  right[50] = -32768;
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 0), 0, left.data(), 200));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 1), 0, right.data(), 200));
  EXPECT_TRUE(DeclipMaterialPeak(nullptr, stereo, &peak));
  EXPECT_FLOAT_EQ(peak, 1.0f);

  EXPECT_FALSE(DeclipMaterialPeak(nullptr, nullptr, &peak));
  EXPECT_EQ(peak, 0.0f);
}

TEST_F(DeclipMaterial, ObjectWithTheEffectThenUnderTheCursor) {
  ProjektInfo* wave = PeakWave("source", 300, 16384);  // inside the played range
  ProjektInfo* other = PeakWave("other", 400, 8192);
  ProjektInfo* vip = Arrangement("song.VIP", 1, 44100, 5000);
  ASSERT_NE(vip, nullptr);
  PlayListEntry* first = Place(vip, other, 0);
  PlayListEntry* second = Place(vip, wave, 2000);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  vip->pi_CurrentTrack = 0;
  float peak = -1;

  // Under the cursor: the object there, none between the objects.
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 100;
  EXPECT_TRUE(DeclipMaterialPeak(nullptr, vip, &peak));
  EXPECT_FLOAT_EQ(peak, 0.25f);
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 1000;
  EXPECT_FALSE(DeclipMaterialPeak(nullptr, vip, &peak));

  // The object whose chain holds the declipper wins over the cursor.
  const int32_t ids[] = {193};
  ASSERT_TRUE(effects::InitObjectAudioFX(vip, second, ids, 1));
  CAudioEffect* declipper = second->ple_Effects[0]->FindEffect(193, 0);
  ASSERT_NE(declipper, nullptr);
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 100;
  EXPECT_TRUE(DeclipMaterialPeak(declipper, vip, &peak));
  EXPECT_FLOAT_EQ(peak, 0.5f);

  // Through the installed hook the command sets parameter 7 to the level.
  static ProjektInfo* project = nullptr;
  project = vip;
  SetDeclipMaterialPeakHook([](CAudioEffect* e, float* p) { return DeclipMaterialPeak(e, project, p); });
  EXPECT_EQ(declipper->GetEngineObject(1, nullptr), 0);
  EXPECT_NEAR(declipper->GetParameterValueById(7), 20 * std::log10(0.5) - 0.1, 1e-3);
  // A declipper that plays nowhere, with the cursor between objects: -2,
  // parameter 7 unchanged.
  std::unique_ptr<CAudioEffect> loose(CreateAudioEffect(193, nullptr, 0));
  const float before = loose->GetParameterValueById(7);
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 1000;
  EXPECT_EQ(loose->GetEngineObject(1, nullptr), -2);
  EXPECT_EQ(loose->GetParameterValueById(7), before);
  SetDeclipMaterialPeakHook(nullptr);
}

}  // namespace
