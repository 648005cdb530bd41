/*
 * Drives the resample effect through its block interface and reads the result back as source
 * positions. The source numbers its frames, so an output sample shows directly which input
 * position it was interpolated from. The fixture sets the sample format, starts playback, attaches
 * the source and switches the effect on, then tests pull blocks through Process, which calls back
 * into the source's fill function. Position carries over from block to block, so the expected
 * values depend on the blocks pulled before. The low cut design lives outside the effect object
 * and is reset around each fixture test.
 */
#include "effects/resample/resample_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "engine/core/pools.h"
#include "test_effects.h"

namespace {

// Stereo frames numbered from 0: left = frame, right = -frame (float), or
// left = frame, right = 1000 + frame (16-bit). Counts what was read.
struct FrameSource : SelfDescribedSource<FrameSource> {
  // Keeps counting across fills, so a later block continues the numbering instead of restarting at
  // 0.
  int64_t next = 0;
  int64_t framesRead = 0;
  bool isFloat = true;
  std::vector<int16_t> fixed;  // when set, 16-bit frames repeat this pair list
  // The descriptor's data leads to a pointer to the source, hence the double indirection. Lengths
  // arrive in bytes: a stereo frame takes 8 as float and 4 as 16-bit.
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<FrameSource**>(c->source->data);
    if (self->isFloat) {
      auto* out = reinterpret_cast<float*>(c->destination);
      const int frames = c->destinationLength / 8;
      for (int i = 0; i < frames; ++i, ++self->next) {
        out[2 * i] = static_cast<float>(self->next);
        out[2 * i + 1] = -static_cast<float>(self->next);
      }
      self->framesRead += frames;
    } else {
      auto* out = reinterpret_cast<int16_t*>(c->destination);
      const int frames = c->destinationLength / 4;
      for (int i = 0; i < frames; ++i, ++self->next) {
        if (!self->fixed.empty()) {
          // Wraps over whole pairs: with two pairs, frame 3 gives 3 % 2 = 1, so index 2, the
          // second pair.
          const size_t at = static_cast<size_t>(self->next % (self->fixed.size() / 2)) * 2;
          out[2 * i] = self->fixed[at];
          out[2 * i + 1] = self->fixed[at + 1];
        } else {
          out[2 * i] = static_cast<int16_t>(self->next);
          out[2 * i + 1] = static_cast<int16_t>(1000 + self->next);
        }
      }
      self->framesRead += frames;
    }
    return 1;
  }
};

// Counts the blocks that get as far as DoProcess, which separates a bypassed effect from one that
// ran and changed nothing.
class CountingResample : public CResampleEff {
 public:
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempo, EffectWorkBufferSet* buffers) override {
    ++calls;
    return CResampleEff::DoProcess(buffer, bytes, tempo, buffers);
  }
  int calls = 0;
};

class ResampleEffectTest : public ::testing::Test {
 protected:
  ActiveRecordPools pools_;
  void SetUp() override {
    ResetResampleLowCut();
  }
  void TearDown() override {
    if (started_) {
      effect_.LocalPlayStop();
      effect_.GlobalPlayStop();
    }
    ResetResampleLowCut();
  }
  void Start(int format) {
    // Bit 0 of the format selects float, so 7 plays float and 6 plays 16-bit; the source has to
    // produce the same layout the effect is told to expect.
    source_.isFloat = (format & 1) != 0;
    effect_.SetProperty(4, format);
    effect_.SetProperty(5, format);
    const TAFXStreamInfo s = TestStream(0x10);
    ASSERT_EQ(effect_.GlobalPlayStart(&s), 0);
    const TAFXSourceDesc d = source_.Desc();
    ASSERT_EQ(effect_.SetFillSource(&d, 0, &FrameSource::Fill), 0);
    ASSERT_EQ(effect_.LocalPlayStart(0), 0);
    effect_.SetOn(true);
    // Reached only when the assertions above held, because a failing ASSERT returns from here;
    // TearDown then skips the stop calls.
    started_ = true;
  }
  std::vector<float> BlockFloat(int frames, int expect = 0) {
    // The -99 fill makes samples that Process leaves unwritten stand out from silence.
    std::vector<float> out(2 * frames, -99.0f);
    EXPECT_EQ(effect_.Process(reinterpret_cast<uint8_t*>(out.data()), frames * 8, nullptr, nullptr), expect);
    return out;
  }
  std::vector<int16_t> Block16(int frames) {
    std::vector<int16_t> out(2 * frames, -99);
    EXPECT_EQ(effect_.Process(reinterpret_cast<uint8_t*>(out.data()), frames * 4, nullptr, nullptr), 0);
    return out;
  }

  // Declared before effect_, so it is destroyed after the effect that was given its descriptor.
  FrameSource source_;
  CountingResample effect_;
  bool started_ = false;
};

TEST_F(ResampleEffectTest, FactorTwoReadsTwiceAsFast) {
  effect_.SetParameterValueById(kResampleFactorId, 2.0f);
  Start(7);
  std::vector<float> out = BlockFloat(512);
  // Output frame k (from 1) lies at source position 2k: the first is frame 2.
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], -2.0f);
  EXPECT_EQ(out[2 * 511], 1024.0f);
  // Each later block of 512 consumes 1024 source frames.
  out = BlockFloat(512);
  // Frame 513 of the run, 2 x 513 = 1026: neither a repeated nor a skipped step at the block
  // boundary.
  EXPECT_EQ(out[0], 1026.0f);
  EXPECT_EQ(out[2 * 511], 2048.0f);
  out = BlockFloat(512);
  EXPECT_EQ(out[0], 2050.0f);
}

TEST_F(ResampleEffectTest, BlocksAllocateNothingOnceRunning) {
  effect_.SetParameterValueById(kResampleFactorId, 1.37f);
  Start(7);
  (void)BlockFloat(512);
  (void)BlockFloat(512);
  // Allocated before the probe starts, and used instead of BlockFloat, whose own vector would be
  // counted. The two blocks above let first-use allocations happen beforehand.
  std::vector<float> out(2 * 512);
  DspAllocProbe probe;
  const uint64_t before = EffectAllocationCount();
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(effect_.Process(reinterpret_cast<uint8_t*>(out.data()), 512 * 8, nullptr, nullptr), 0);
  EXPECT_EQ(probe.Allocations(), 0u);
  EXPECT_EQ(EffectAllocationCount(), before);
}

TEST_F(ResampleEffectTest, HalfSpeedServesEachFrameTwice) {
  effect_.SetParameterValueById(kResampleFactorId, 0.5f);
  Start(7);
  const std::vector<float> out = BlockFloat(512);
  for (int k = 1; k <= 512; ++k) ASSERT_FLOAT_EQ(out[2 * (k - 1)], 0.5f * k) << k;
  // About half of the first read is given back and comes out next block.
  const std::vector<float> next = BlockFloat(512);
  // Output frame 513 lies at 513 x 0.5 = 256.5.
  EXPECT_FLOAT_EQ(next[0], 256.5f);
  // Two blocks at half speed need only about 512 source frames; the bound leaves room for reading
  // ahead but not for unlimited rereading.
  EXPECT_LE(source_.framesRead, 3 * 512);
}

TEST_F(ResampleEffectTest, SixteenBitExtremesInterpolateMonotonically) {
  effect_.SetParameterValueById(kResampleFactorId, 0.05f);
  // Neighbouring frames differ by 65535, more than a 16-bit difference can hold, so a narrow
  // subtraction would wrap.
  source_.fixed = {-32768, 32767, 32767, -32768};
  Start(6);
  const std::vector<int16_t> out = Block16(40);
  // Frame 0 -> 1 rises on the left and falls on the right, never wrapping.
  for (int k = 1; k < 19; ++k) {
    ASSERT_GE(out[2 * k], out[2 * (k - 1)]) << k;
    ASSERT_LE(out[2 * k + 1], out[2 * (k - 1) + 1]) << k;
  }
  // 0.05 in steps of 1/65536 truncates to 3276; the product shifted down is 3275, giving -29493.
  EXPECT_EQ(out[0], -32768 + ((65535LL * 3276) >> 16));  // position 0.05
  EXPECT_GT(out[2 * 18], 28000);
}

// Pitch is 12 x log2(factor) semitones. Setting either parameter must update the other, and the
// last case also checks that a factor of 1 clears the -12 left by the case before.
TEST_F(ResampleEffectTest, FactorAndPitchFollowEachOther) {
  effect_.SetOn(true);
  const struct {
    int32_t id;
    float value;
    int32_t otherId;
    float other;
  } cases[] = {{kResampleFactorId, 2.0f, kResamplePitchId, 12.0f},
               {kResamplePitchId, -12.0f, kResampleFactorId, 0.5f},
               {kResampleFactorId, 1.0f, kResamplePitchId, 0.0f}};
  for (const auto& c : cases) {
    effect_.SetParameterValueById(c.id, c.value);
    EXPECT_NEAR(effect_.GetParameterValueById(c.otherId), c.other, 1e-3) << c.id << " " << c.value;
  }
  float minimum, maximum, def;
  ASSERT_TRUE(effect_.GetParameterRangeById(kResamplePitchId, &minimum, &maximum, &def));
  // The limits match 12 x log2 of 0.00001 and of 10, the same relation applied to the ends of the
  // factor's range.
  EXPECT_NEAR(minimum, -199.31569, 1e-3);
  EXPECT_NEAR(maximum, 39.863136, 1e-4);
}

TEST_F(ResampleEffectTest, NeutralSettingsNeverReachTheEffect) {
  Start(7);
  std::vector<float> out = BlockFloat(64);
  EXPECT_EQ(effect_.calls, 0);
  EXPECT_EQ(out[2 * 10], 10.0f);  // passed through
  // Automation alone makes the setting audible although the factor is still 1, so the next block
  // does reach DoProcess.
  effect_.SetParameterValueById(kResampleAutomationId, 1.0f);
  EXPECT_TRUE(effect_.HasAudibleSetting(0));
  (void)BlockFloat(64);
  EXPECT_EQ(effect_.calls, 1);
}

TEST_F(ResampleEffectTest, RefusesWhatItCannotServe) {
  effect_.SetParameterValueById(kResampleFactorId, 2.0f);
  Start(7);
  std::vector<float> out(64);
  // Playback is already running, so these refusals come from the arguments: a count of 3 gives
  // kNoMemory, while a null buffer or a zero length gives kBadFormat.
  EXPECT_EQ(effect_.ResampleBlockFloat(out.data(), 256, 1.5f, 3), afx::kNoMemory);
  EXPECT_EQ(effect_.ResampleBlockFloat(nullptr, 256, 1.5f, 2), afx::kBadFormat);
  EXPECT_EQ(effect_.ResampleBlock16(out.data(), 0, 1.5f, 2), afx::kBadFormat);
  EXPECT_EQ(effect_.SetProcessingKind(3), afx::kBadDefinition);
  EXPECT_EQ(effect_.SetProcessingKind(2), 0);
}

TEST_F(ResampleEffectTest, LowCutIsDesignedOnlyWhileNothingPlays) {
  effect_.SetOn(true);
  effect_.SetParameterValueById(kResampleLowCutId, 200.0f);
  EXPECT_TRUE(IsResampleLowCutDesigned());
  effect_.SetParameterValueById(kResampleFactorId, 1.5f);
  Start(7);
  EXPECT_TRUE(effect_.HasLowCut());
  // A change while playing designs nothing.
  effect_.SetParameterValueById(kResampleLowCutId, 0.0f);
  EXPECT_TRUE(IsResampleLowCutDesigned());
  // The slow ramp of the source is mostly taken out by the 200 Hz low cut.
  const std::vector<float> out = BlockFloat(512);
  // Unfiltered, this sample would be 512 x 1.5 = 768; the bound is about 153.
  EXPECT_LT(std::fabs(out[2 * 511]), 0.2f * 511 * 1.5f);
  // Playback has to end before the next parameter change can affect the design. Clearing started_
  // keeps TearDown from stopping a second time.
  effect_.LocalPlayStop();
  effect_.GlobalPlayStop();
  started_ = false;
  effect_.SetParameterValueById(kResampleLowCutId, -5.0f);
  EXPECT_FALSE(IsResampleLowCutDesigned());
}

TEST(ResampleEffectFactoryTest, IdsAndCapabilities) {
  FactoryBindingsGuard guard;
  RegisterResampleEffects();
  // Id 147 creates an effect that reports itself as 149. For 156, 0x2080 shares bit 0x80 with
  // 0x89, so 0x2000 is the one added bit, and the loop checks that the other two lack it.
  const struct {
    AudioEffectId made, reported;
    uint32_t caps;
  } cases[] = {{147, 149, 0x89}, {149, 149, 0x89}, {156, 156, 0x89 | 0x2080}};
  for (const auto& c : cases) {
    CAudioEffect* e = CreateAudioEffect(c.made);
    ASSERT_NE(e, nullptr) << c.made;
    EXPECT_EQ(e->GetEffectId(), c.reported);
    EXPECT_STREQ(e->GetEffectName(), "Resample Effect");
    EXPECT_TRUE(e->HasCapability(c.caps));
    EXPECT_EQ(e->HasCapability(0x2000), c.made == 156);
    EXPECT_FALSE(e->IsOn());
    EXPECT_FALSE(e->HasAudibleSetting(0));
    EXPECT_EQ(e->OpenDialog(nullptr), 4);
    e->Release(true);
  }
}

}  // namespace
