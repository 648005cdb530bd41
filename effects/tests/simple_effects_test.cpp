// Volume, echo and reverb: their value forms, routines and line lengths, and
// blocks that allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/simple/echo_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/simple/reverb_kinds.h"
#include "effects/simple/volume_kind.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/playing_chain.h"
#include "effects/tests/test_effects.h"

namespace {

struct Released {
  void operator()(CAudioEffect* e) const {
    if (e) e->Release(true);
  }
};
using EffectPtr = std::unique_ptr<CAudioEffect, Released>;

EffectPtr Make(AudioEffectId id) { return EffectPtr(CreateAudioEffect(id)); }

// The factory makes the simple effects only while a test runs.
class SimpleEffectsBound : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};
using EchoEffects = SimpleEffectsBound;
using SimpleEffects = SimpleEffectsBound;

TEST(VolumeEffect, FormsFollowEachOther) {
  CVolume v(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(v.GetParameterValueById(0), 0.0f);
  EXPECT_FLOAT_EQ(v.GetParameterValueById(4), 0.0f);
  EXPECT_FLOAT_EQ(v.GetParameterValueById(5), 65535.0f);
  struct Case {
    int32_t id;
    float value;
    float leftDb, rightDb, leftGain, balance, master;
  } cases[] = {
      {0, -6.0f, -6.0f, 0.0f, 0.501f, 0.499f, 65535.0f},  // left -6 dB
      {4, 1.0f, -50.0f, 0.0f, 0.00316f, 1.0f, 65535.0f},  // balance right: left clamped
      {2, 4.0f, 12.0f, 0.0f, 4.0f, -0.749f, 260899.0f},   // 20 log10 4 = 12.04 clamps to 12
  };
  for (const Case& c : cases) {
    CVolume e(1.0f, 1.0f);
    e.SetParameterValueById(c.id, c.value, true);
    EXPECT_NEAR(e.GetParameterValueById(0), c.leftDb, 0.01) << c.id;
    EXPECT_NEAR(e.GetParameterValueById(1), c.rightDb, 0.01) << c.id;
    EXPECT_NEAR(e.GetParameterValueById(2), c.leftGain, 0.001) << c.id;
    EXPECT_NEAR(e.GetParameterValueById(4), c.balance, 0.001) << c.id;
    EXPECT_NEAR(e.GetParameterValueById(5), c.master, 1.5) << c.id;
  }
  std::vector<int16_t> block = {1, 2, 3, 4};
  EXPECT_EQ(v.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr), 0);
  EXPECT_EQ(block, (std::vector<int16_t>{1, 2, 3, 4}));
}

// Runs a float block through an effect started in float stereo.
std::vector<float> RunFloat(CAudioEffect* e, std::vector<float> block) {
  e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 4), nullptr);
  return block;
}

TEST_F(EchoEffects, EchoesLandWhereTheDelaySays) {
  struct Case {
    float g;
    float F;
    float D;
    bool isFloat;
  } cases[] = {{0.0f, 1, 1002, true}, {0.5f, 1, 1002, true}, {0.5f, 1, 1002, false}};
  for (const Case& c : cases) {
    EffectPtr e = Make(45);  // delays from 0 up
    ASSERT_TRUE(e);
    ASSERT_EQ(StartTestPlay(*e, c.isFloat ? 7 : 6), 0);
    e->SetParameterValueById(0, c.g);
    e->SetParameterValueById(1, c.D);
    e->SetParameterValueById(2, c.F);
    if (c.isFloat) {
      std::vector<float> in(2048, 0.0f);
      in[0] = 3000.0f;
      const std::vector<float> out = RunFloat(e.get(), in);
      EXPECT_FLOAT_EQ(out[0], 3000.0f);
      EXPECT_NEAR(out[1000], c.g == 0.0f ? 0.0f : 1000.0f, 0.05f) << c.g;
      EXPECT_FLOAT_EQ(out[999], 0.0f);
    } else {
      std::vector<int16_t> in(2048, 0);
      in[0] = 3000;
      e->ProcessBlock(reinterpret_cast<uint8_t*>(in.data()), 4096, nullptr);
      EXPECT_EQ(in[0], 3000);
      EXPECT_NEAR(in[1000], 1000, 2);
    }
  }
}

// The echo's ring is made at play start and kept while the stream plays:
// no block allocates it, neither without a play start (the block passes
// dry) nor after a local stop (the echo goes on), nor in a prepared chain
// at any block size.
TEST_F(EchoEffects, BlocksNeverMakeTheRing) {
  std::vector<float> block(2048, 0.0f);
  auto process = [&block](CAudioEffect* e) {
    std::fill(block.begin(), block.end(), 0.0f);
    block[0] = 3000.0f;
    DspAllocProbe probe;
    EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
    return probe.Allocations();
  };
  {
    EffectPtr e = Make(45);
    e->SetOn(true);
    e->SetProperty(4, 7);
    e->SetProperty(5, 7);
    e->SetParameterValueById(0, 0.5f);
    e->SetParameterValueById(1, 1002.0f);
    e->SetParameterValueById(2, 1.0f);
    ASSERT_TRUE(e->IsActive());
    EXPECT_EQ(process(e.get()), 0u);
    EXPECT_EQ(block[1000], 0.0f);  // no play start: dry
  }
  {
    EffectPtr e = Make(45);
    e->SetParameterValueById(0, 0.5f);
    e->SetParameterValueById(1, 1002.0f);
    e->SetParameterValueById(2, 1.0f);
    e->SetOn(true);
    ASSERT_EQ(StartTestPlay(*e, 7), 0);
    e->LocalPlayStop();
    ASSERT_TRUE(e->IsActive());
    EXPECT_EQ(process(e.get()), 0u);
    EXPECT_NEAR(block[1000], 1000.0f, 0.05f);  // the ring stayed
    e->GlobalPlayStop();
  }
  for (int32_t frames : {GetPlayBufferSize(), 1, 999}) {
    SCOPED_TRACE(frames);
    CAudioEffect* e = CreateAudioEffect(45);
    e->SetParameterValueById(0, 0.5f);
    e->SetParameterValueById(1, 1002.0f);
    e->SetParameterValueById(2, 1.0f);
    PlayingChain play(e);
    ASSERT_TRUE(play.Prepared());
    std::vector<float> io(2 * 20000, 0.0f);
    io[0] = 0.5f;
    for (int32_t at = 0; at < 20000; at += frames) {
      DspAllocProbe probe;
      ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, 20000 - at)), 0);
      // (Under the sanitizer the probe also sees the chain's FIFO storage.)
      if (!kProbeSeesEveryMalloc) {
        ASSERT_EQ(probe.Allocations(), 0u) << at;
      }
    }
    float echo = 0.0f;  // after the dry impulse
    for (size_t i = 2; i < io.size(); ++i) echo = std::max(echo, io[i]);
    EXPECT_GT(echo, 0.1f);
  }
}

TEST_F(EchoEffects, GraphPointsAndKinds) {
  EffectPtr normal = Make(50);
  EXPECT_FLOAT_EQ(normal->GetGraphPoint(1), 55.0f);  // 240 x 19845 / 85995
  EffectPtr none = Make(40);
  EXPECT_EQ(none->GetEffectId(), 46);
  EXPECT_FLOAT_EQ(none->GetParameterValueById(2), 5.0f);
  const int32_t* changed = normal->SetGraphPoint(0, 120.0f);
  EXPECT_EQ(changed[0], 0);
  EXPECT_EQ(changed[1], -1);
  EXPECT_NEAR(normal->GetParameterValueById(0), 0.5f, 1e-6);
}

TEST_F(EchoEffects, MultiTapFollowsTheSampleKind) {
  EffectPtr e = Make(55);
  ASSERT_EQ(StartTestPlay(*e, 6), 0);
  std::vector<int16_t> shorts(4096, 1000);
  e->ProcessBlock(reinterpret_cast<uint8_t*>(shorts.data()), 8192, nullptr);
  // The same effect meeting float blocks starts from a silent ring of floats.
  e->LocalPlayStop();
  e->GlobalPlayStop();
  ASSERT_EQ(StartTestPlay(*e, 7), 0);
  std::vector<float> in(4096, 0.0f);
  const std::vector<float> out = RunFloat(e.get(), in);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(ReverbEffects, LinesAndMix) {
  CReverb r(true, nullptr);
  r.SetParameterValueById(5, 0.0f);  // the vintage engine
  r.SetParameterValueById(0, 10.0f);
  const int32_t expected[16] = {441, 500, 572, 595, 715, 786, 882, 953, 464, 476, 524, 643, 308, 308, 308, 308};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(r.LineLengths()[k], expected[k]) << k;
  // Mix 0: inactive, the block passes.
  r.SetParameterValueById(2, 0.0f);
  EXPECT_FALSE(r.IsActive());
  ASSERT_EQ(StartTestPlay(r, 6), 0);
  std::vector<int16_t> block(512, 1234);
  EXPECT_EQ(r.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 1024, nullptr), 0);
  for (int16_t v : block) ASSERT_EQ(v, 1234);
  // Full dry mix keeps the input at full level under the reverb.
  r.SetParameterValueById(2, 0.5f);
  r.SetParameterValueById(4, 1.0f);
  std::vector<int16_t> impulse(512, 0);
  impulse[0] = 10000;
  r.ProcessBlock(reinterpret_cast<uint8_t*>(impulse.data()), 1024, nullptr);
  EXPECT_EQ(impulse[0], 10000);
  EXPECT_EQ(impulse[1], 0);
  r.LocalPlayStop();
  r.GlobalPlayStop();
  CReverbNone none(nullptr);
  EXPECT_EQ(none.GetEffectId(), 24);
  EXPECT_FLOAT_EQ(none.GetParameterValueById(1), 1500.0f);
  EXPECT_EQ(none.GetPresetCount(), 13);
}

// The reverb kinds the factory makes come up switched off: 24, the kind
// every default object chain carries, is silent even when switched on; 25
// to 30 take the room of their id. The room
// list itself stays whole, so picking "default room" still gives it.
TEST_F(SimpleEffects, ReverbKindsStartWithTheRoomOfTheirId) {
  struct Case {
    AudioEffectId id;
    float dryWet, reverbTime, vintage;
    bool active;
  } cases[] = {
      {24, 0.0f, 1500.0f, 1.0f, false},  // the declared neutral setting
      {25, 0.6f, 2300.0f, 1.0f, true},   // small room A
      {26, 0.6f, 2000.0f, 2.0f, true},   // small room B
      {27, 0.5f, 2900.0f, 2.0f, true},   // medium room
      {30, 0.38f, 7200.0f, 4.0f, true},  // cathedral
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EffectPtr r = Make(c.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetEffectId(), 24);
    EXPECT_FLOAT_EQ(r->GetParameterValueById(2), c.dryWet);
    EXPECT_FLOAT_EQ(r->GetParameterValueById(1), c.reverbTime);
    EXPECT_FLOAT_EQ(r->GetParameterValueById(5), c.vintage);
    EXPECT_FALSE(r->TestParamsChanged(false));
    // Switched off until the user switches it on; then it sounds with the
    // room it came with.
    EXPECT_FALSE(r->IsOn());
    EXPECT_FALSE(r->IsActive());
    r->SetOn(true);
    EXPECT_EQ(r->IsActive(), c.active);
    ASSERT_EQ(r->GetPresetCount(), 13);
    EXPECT_STREQ(r->GetPresetName(0), "default room");
  }
  EffectPtr none = Make(24);
  ASSERT_NE(none, nullptr);
  none->SetOn(true);
  none->ApplyPreset(0);
  EXPECT_FLOAT_EQ(none->GetParameterValueById(2), 0.45f);
  EXPECT_FLOAT_EQ(none->GetParameterValueById(5), 2.0f);
  EXPECT_TRUE(none->IsActive());
}

TEST_F(SimpleEffects, BlocksAllocateNothing) {
  for (AudioEffectId id : {22, 25, 47, 55, 81, 101, 102, 124}) {
    EffectPtr e = Make(id);
    ASSERT_TRUE(e) << id;
    e->SetOn(true);
    if (id == 25) e->SetParameterValueById(5, 0.0f);
    if (id == 22 || id == 25) e->SetParameterValueById(2, 0.5f);
    if (id == 81) e->SetParameterValueById(0, 3.0f);
    if (id == 101) e->SetParameterValueById(3, 6.0f);
    ASSERT_EQ(StartTestPlay(*e, 7), 0) << id;
    // Switched to the vintage engine while playing: its memory is made by
    // the change, not by the next block.
    if (id == 22) e->SetParameterValueById(5, 0.0f);
    std::vector<float> block(8192, 0.25f);
    if (id != 22) RunFloat(e.get(), block);  // the first block of a play start may settle
    const uint64_t effectBlocks = EffectAllocationCount();
    DspAllocProbe probe;
    for (int32_t bytes : {64, 4096, 32768}) {
      e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), bytes, nullptr);
    }
    EXPECT_EQ(probe.Allocations(), 0u) << id;
    EXPECT_EQ(EffectAllocationCount(), effectBlocks) << id;
  }
}

// A NaN from a damaged preset or stored chain is no value of any range: it is
// refused, so the effect keeps its value and its output stays finite.
TEST_F(SimpleEffects, NaNParametersAreRefused) {
  const float nan = std::nanf("");
  for (AudioEffectId id : {45, 81, 101, 102, 121, 124}) {
    for (int32_t p = 0; p < 50; ++p) {
      for (bool clamp : {true, false}) {
        EffectPtr e = Make(id);
        ASSERT_TRUE(e) << id;
        float lo, hi, def;
        if (!e->GetParameterRangeById(p, &lo, &hi, &def)) continue;
        e->SetOn(true);
        ASSERT_EQ(StartTestPlay(*e, 7), 0);
        const float before = e->GetParameterValueById(p);
        e->SetParameterValueById(p, nan, true, clamp);
        EXPECT_EQ(e->GetParameterValueById(p), before) << id << " parameter " << p;
        std::vector<float> block(4096);
        for (size_t i = 0; i < block.size(); ++i) block[i] = 0.3f * std::sin(0.05f * static_cast<float>(i / 2));
        block = RunFloat(e.get(), block);
        for (float v : block) ASSERT_TRUE(std::isfinite(v)) << id << " parameter " << p;
      }
    }
  }
}

}  // namespace
