// The small compressor's settled gains, gate and meters, and the presets
// the rack applies to pairs of effects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/compressor_effects.h"
#include "effects/simple/paired_presets.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tests/test_effects.h"

namespace {

// Feeds a steady 16-bit square wave of the level until the ramp settles;
// the gain the compressor ends with.
float SettledGain(CCompressor& c, double levelDb) {
  const int16_t a = static_cast<int16_t>(std::min(32767.0, 32767.0 * std::pow(10.0, levelDb / 20.0)));
  std::vector<int16_t> block(2 * 4410);
  for (int round = 0; round < 200; ++round) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = (i / 2) % 2 ? a : static_cast<int16_t>(-a);
    c.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 2), nullptr);
  }
  return c.ChannelGain(0);
}

TEST(Compressor, SettledGainsAndGate) {
  struct Case {
    float ratio, threshold, gate;
    double levelDb;
    float gain;
  } cases[] = {
      {2, -6, -100, -30, 2.0f},  // below the knee: raised by the ratio
      {2, -6, -100, 0, 1.0f},    // full scale stays
      {2, -6, -40, -50, 0.0f},   // under the gate: closed
  };
  for (const Case& c : cases) {
    CCompressor comp;
    comp.SetOn(true);
    comp.SetParameterValueById(0, c.ratio);
    comp.SetParameterValueById(1, c.threshold);
    comp.SetParameterValueById(5, c.gate);
    ASSERT_EQ(StartTestPlay(comp, 6), 0);
    EXPECT_NEAR(SettledGain(comp, c.levelDb), c.gain, 0.02f) << c.levelDb;
  }
}

TEST(Compressor, VolumeOnlyRatesAndMeters) {
  CCompressor comp;
  comp.SetOn(true);
  comp.SetParameterValueById(0, 1.0f);
  std::vector<int16_t> block = {1000, 1000};
  // Nothing to do: -6 and the block stays.
  EXPECT_EQ(comp.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 4, nullptr), -6);
  EXPECT_EQ(comp.ProcessBlock(nullptr, 4, nullptr), -8);
  comp.SetParameterValueById(4, -6.0f);
  ASSERT_EQ(StartTestPlay(comp, 6), 0);
  comp.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 4, nullptr);
  EXPECT_EQ(block[0], 501);
  // Meters: a read returns the level and decays the accumulator by 4.
  const float first = comp.GetParameterValueById(6);
  EXPECT_NEAR(first, 20 * std::log10(502.0 / 32768.0), 0.01);
  EXPECT_NEAR(comp.GetParameterValueById(6), 20 * std::log10(126.0 / 32768.0), 0.01);
  // Ramps count the stream's own samples per millisecond.
  TAFXStreamInfo s48;
  s48.sampleRate = 48000;
  CCompressor at48(&s48);
  EXPECT_FLOAT_EQ(at48.AttackSamples(), 960.0f);
  // Made before the stream is known, the ramps take the rate play starts with.
  for (const int rate : {48000, 96000}) {
    CCompressor later;
    later.SetOn(true);
    TAFXStreamInfo s = TestStream(0x40);
    s.sampleRate = rate;
    later.SetProperty(4, 6);
    later.SetProperty(5, 6);
    ASSERT_EQ(later.GlobalPlayStart(&s), 0);
    ASSERT_EQ(later.LocalPlayStart(0), 0);
    EXPECT_FLOAT_EQ(later.AttackSamples(), rate * 20.0f / 1000.0f) << rate;
  }
}

// A block that finds the compressor with nothing to do while it plays (the
// settings turned neutral after the block was let in) passes as it came:
// it must not fail the block of the chain that plays it.
TEST(Compressor, InPlayANeutralSettingPassesTheBlockUnchanged) {
  CCompressor comp;
  comp.SetOn(true);
  comp.SetParameterValueById(4, -6.0f);
  ASSERT_EQ(StartTestPlay(comp, 6), 0);
  comp.SetParameterValueById(4, 0.0f);
  comp.SetParameterValueById(0, 1.0f);
  std::vector<int16_t> block = {1000, -1000};
  EXPECT_EQ(comp.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 4, nullptr), 0);
  EXPECT_EQ(block, (std::vector<int16_t>{1000, -1000}));
}

// An effect with eight presets standing for the dynamics effects of a pair.
class PresetHolder : public CountingEffect {
 public:
  explicit PresetHolder(AudioEffectId id) {
    SetId(id);
    for (int p = 3; p < 8; ++p) {
      const float v[] = {static_cast<float>(p), 1000.0f};
      AddPresetValues("p", v, 2);
    }
  }
};

TEST(PairedPresets, RowsOfThePairs) {
  CAudioEffChain chain;
  auto* multiband = new PresetHolder(238);
  auto* dynamics = new PresetHolder(400);
  chain.AppendEffect(multiband);
  chain.AppendEffect(dynamics);
  multiband->SetOn(false);
  dynamics->SetBypass(true);
  ApplyPairedPresetById(7, &chain, 238);
  int index = -1;
  multiband->FindMatchingPreset(&index);
  EXPECT_EQ(index, 7);
  dynamics->FindMatchingPreset(&index);
  EXPECT_EQ(index, 4);  // "Limiter"
  EXPECT_TRUE(multiband->IsOn());
  EXPECT_TRUE(dynamics->IsOn());
  EXPECT_FALSE(dynamics->IsBypassed());
  ApplyPairedPresetById(6, &chain, 238);
  EXPECT_TRUE(dynamics->IsBypassed());
  // Preset 15 is past both tables: nothing changes.
  ApplyPairedPresetById(15, &chain, 238);
  multiband->FindMatchingPreset(&index);
  EXPECT_EQ(index, 6);
  // The partner's switch follows.
  multiband->SetOn(false);
  SyncPairedEffectSwitch(multiband, &chain, nullptr);
  EXPECT_FALSE(dynamics->IsOn());
  EXPECT_EQ(GetPairedEffectId(25), 40);
  EXPECT_EQ(GetPairedEffectId(237), 0);
}

TEST(PairedPresets, AnId237DynamicsIsNoPartner) {
  CAudioEffChain chain;
  auto* multiband = new PresetHolder(238);
  chain.AppendEffect(multiband);
  chain.AppendEffect(new PresetHolder(237));
  multiband->SetOn(false);
  ApplyPairedPresetById(5, &chain, 238);
  int index = -1;
  multiband->FindMatchingPreset(&index);
  EXPECT_EQ(index, 5);
  EXPECT_TRUE(multiband->IsOn());
}

class FactoryCompressors : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(FactoryCompressors, PresetIdsReportTheBaseKind) {
  CAudioEffect* hard = CreateAudioEffect(86);
  ASSERT_NE(hard, nullptr);
  EXPECT_EQ(hard->GetEffectId(), 84);
  int index = -1;
  hard->FindMatchingPreset(&index);
  EXPECT_STREQ(hard->GetPresetName(index), "Hard");
  hard->Release();
  CAudioEffect* plain = CreateAudioEffect(81);
  plain->FindMatchingPreset(&index);
  EXPECT_STREQ(plain->GetPresetName(index), "Normal");
  plain->Release();
}

}  // namespace
