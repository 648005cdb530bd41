// The brilliance enhancer effect: presets, the engine's settings, latency
// and blocks through its kind-9 engine in place.
#include "effects/enhancers/brilliance_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/frame_layout.h"
#include "effects/framework/effect_factory.h"

namespace {

// Builds the effect through the factory, so the tests also cover the registration of kind 239; the
// result is null if that id gives another class. Format 7 is fed below as stereo float frames of 8
// bytes, format 6 as stereo 16-bit frames of 4 bytes.
std::unique_ptr<CBrillianceEnhancer> Made(int32_t format) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(239, nullptr, 0));
  auto* b = dynamic_cast<CBrillianceEnhancer*>(e.get());
  if (b == nullptr) return nullptr;
  // Ownership is given up only once the cast has held, so a failed cast still frees the effect.
  // Until the return the raw pointer is the sole owner.
  e.release();
  b->SetProperty(1, 44100);
  b->SetProperty(11, format);
  b->SetSwitchFlags(0, false);
  return std::unique_ptr<CBrillianceEnhancer>(b);
}

TEST(BrillianceEffect, NewIsInaudibleAndPresetsSetTheEngine) {
  auto e = Made(7);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->GetEffectName(), "Brilliance Enhancer");
  EXPECT_FALSE(e->HasAudibleSetting(0));
  EXPECT_EQ(e->GetPresetCount(), 7);
  ASSERT_EQ(e->CreateEngineInterface(), 0);
  e->SetFlags(EFFECT_ENGINE_CREATED);
  e->ApplyPreset(5);  // "Refresh Tape Recordings"
  EXPECT_STREQ(e->GetPresetName(5), "Refresh Tape Recordings");
  // Parameters 2 and 4 come back below as the engine's strength and originalPhase, which shows
  // that the preset travels through UpdateEngine and LoadSettings into the engine.
  EXPECT_EQ(e->GetParameterValueById(2), 6.0f);
  EXPECT_EQ(e->GetParameterValueById(4), 1.0f);
  EXPECT_TRUE(e->HasAudibleSetting(0));
  EXPECT_EQ(e->OnParametersChanged(-3), 1);
  uint32_t control = 0;
  EXPECT_EQ(e->UpdateEngine(0, 0x80000000u, &control), 0);
  e->Interface()->LoadSettings();
  const BrillianceSettings& s = e->Interface()->Engine()->BrillianceParams();
  EXPECT_EQ(s.strength, 6.0f);
  EXPECT_TRUE(s.originalPhase);
  EXPECT_EQ(s.minFreq, 8500.0f);
  void* out = nullptr;
  // The -1 is no sign of failure here: ids 1 and 4 return it and still hand out the object. Only
  // the null out pointer gives -3.
  EXPECT_EQ(e->GetEngineObject(1, &out), -1);
  EXPECT_EQ(out, e->Interface());
  EXPECT_EQ(e->GetEngineObject(4, &out), -1);
  EXPECT_EQ(e->GetEngineObject(2, nullptr), -3);
}

TEST(BrillianceEffect, BlockLengthAndModeChoices) {
  // The choice k gives 256 * 2^k: 1 is 512, 2 is 1024, 3 is 2048. With rounding 2.6 becomes 3 and
  // gives 2048; without it the fraction is cut, so 2.6 counts as 2 and gives 1024.
  struct Case {
    float internsolution;
    bool rounded;
    int32_t n;
  } cases[] = {{2.6f, true, 2048}, {2.4f, true, 1024}, {2.6f, false, 1024}, {1.0f, true, 512}, {3.0f, false, 2048}};
  for (const Case& c : cases)
    EXPECT_EQ(CAECBrillianceInterface::BlockLengthOf(c.internsolution, c.rounded), c.n) << c.internsolution;
  EXPECT_EQ(MapQualityToEngineMode(19), 19);
  // These four qualities all fall back to mode 3, while 19 above passes through unchanged.
  for (int32_t q : {2, 7, 9, 10}) EXPECT_EQ(MapQualityToEngineMode(q), 3) << q;
}

// An impulse train through the effect: its output is the input delayed by
// exactly the latency the effect reports, at strength 0.
TEST(BrillianceEffect, OutputArrivesAtTheReportedLatency) {
  for (int32_t format : {7, 6}) {
    SCOPED_TRACE(format);
    auto e = Made(format);
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    // Read before the aligning and the reset; the peak's place is checked against this value.
    const int32_t latency = e->GetLatency(nullptr);
    e->Interface()->AlignToReportedLatency();
    e->Interface()->RequestReset();
    constexpr int32_t kBlock = 1024, kBlocks = 16;
    std::vector<float> out;
    uint64_t allocations = 0;
    for (int32_t b = 0; b < kBlocks; ++b) {
      std::vector<float> f(2 * kBlock, 0.0f);
      std::vector<int16_t> w(2 * kBlock, 0);
      // Index 200 is the left sample of frame 100 in the second block. The 16-bit values are the
      // same levels, 16384 / 32768 = 0.5 and -8192 / 32768 = -0.25; unequal channels would show a
      // swap.
      if (b == 1) {
        f[200] = 0.5f;
        f[201] = -0.25f;
        w[200] = 16384;
        w[201] = -8192;
      }
      // Built after the input vectors and read before out grows, so the test's own allocations
      // stay out of the count. The first block may allocate, later ones may not.
      DspAllocProbe probe;
      if (format == 7) ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(f.data()), 8 * kBlock, nullptr), 0);
      else ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(w.data()), 4 * kBlock, nullptr), 0);
      if (b > 0) allocations += probe.Allocations();
      for (int32_t i = 0; i < 2 * kBlock; ++i) out.push_back(format == 7 ? f[i] : w[i] / 32768.0f);
    }
    EXPECT_EQ(allocations, 0u);
    size_t peak = 0;
    // Steps over left samples only, so peak is an even index and peak / 2 its frame.
    for (size_t i = 0; i < out.size(); i += 2)
      if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
    EXPECT_EQ(static_cast<int32_t>(peak / 2), kBlock + 100 + latency);
    EXPECT_NEAR(out[peak], 0.5f, 0.02f);
    EXPECT_NEAR(out[peak + 1], -0.25f, 0.02f);
  }
}

// A play start, global or local, clears what the last run left for the
// dialog: its analysis and drawing spectra and the engine's analysis
// buffers.
TEST(BrillianceEffect, PlayStartClearsTheAnalysisSpectra) {
  for (bool global : {true, false}) {
    SCOPED_TRACE(global);
    auto e = Made(7);
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    e->SetFlags(EFFECT_ENGINE_CREATED);
    CDSPEngine* engine = e->Interface()->Engine();
    engine->AllocAnalysisBuffers();
    ASSERT_NE(engine->Analysis(), nullptr);
    // The reference is used again after the play start, so the analysis buffers must outlive the
    // start and be zeroed, not dropped.
    EngineBuffer& a = engine->Analysis()->buffers[0];
    ASSERT_TRUE(a.Present());
    a.data[7] = 3.0f;
    for (int32_t id : {13, 30}) {
      int32_t count = 0;
      auto* v = static_cast<float*>(e->GetBufferData(id, 0, &count));
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(count, 2048);
      // The pointer leads into the effect's own spectrum. Marking the first and last of the 2048
      // values catches a clear that stops short.
      v[0] = v[2047] = 1.5f;
    }
    if (global) e->OnGlobalPlayStart();
    else e->OnLocalPlayStart();
    for (int32_t id : {13, 30}) {
      int32_t count = 0;
      const auto* v = static_cast<const float*>(e->GetBufferData(id, 0, &count));
      EXPECT_EQ(v[0], 0.0f) << id;
      EXPECT_EQ(v[2047], 0.0f) << id;
    }
    EXPECT_EQ(a.data[7], 0.0f);
  }
}

// Strength adds the octave above a tone below the minimum frequency.
TEST(BrillianceEffect, StrengthAddsTheOctaveAbove) {
  // Correlates with a cosine and a sine, so the tone's phase does not matter. Callers take ratios
  // over one vector, which cancels the division by its length.
  const auto energyAt = [](const std::vector<float>& v, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      re += v[i] * std::cos(2 * M_PI * hz * static_cast<double>(i) / 44100.0);
      im += v[i] * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100.0);
    }
    return (re * re + im * im) / static_cast<double>(v.size());
  };
  std::vector<double> added;
  for (float strength : {0.0f, 10.0f}) {
    auto e = Made(7);
    // The minimum frequency of 5000 Hz lies between the 4000 Hz tone and its octave at 8000 Hz.
    e->SetParameterValueById(0, 5000.0f);
    e->SetParameterValueById(2, strength);
    e->SetParameterValueById(4, 1.0f);  // the added band keeps running phases
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    std::vector<float> left;
    std::vector<float> block(2048);
    // The sine runs on the absolute frame b * 1024 + i / 2, so it has no jump at block borders
    // that would spread energy to other frequencies.
    for (int b = 0; b < 24; ++b) {
      for (size_t i = 0; i < block.size(); i += 2)
        block[i] = block[i + 1] =
            0.25f * static_cast<float>(std::sin(2 * M_PI * 4000.0 * static_cast<double>(b * 1024 + i / 2) / 44100.0));
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
      // The first 8 blocks are dropped as run-in; 16 blocks of left samples remain.
      if (b >= 8)
        for (size_t i = 0; i < block.size(); i += 2) left.push_back(block[i]);
    }
    added.push_back(energyAt(left, 8000.0) / energyAt(left, 4000.0));
  }
  EXPECT_LT(added[0], 1e-4);
  EXPECT_GT(added[1], 1e-3);
}

}  // namespace

namespace {

// The output of a fixed programme in both phase modes, pinned: a faster
// stage may round differently, never more.
TEST(BrillianceEffect, OutputOfAFixedProgrammeIsPinned) {
  struct Case {
    float originalPhase;
    int32_t frameMode;
    double energy;          // mean square of the left and right output, blocks 8 to 15
    float samples[4];       // left at 8 x 1024 + 100, + 300, right at + 500, + 700
  };
  // The second row differs from the first only in the phase mode, the third only in the frame
  // mode.
  const Case cases[] = {
      {0.0f, 19, 0.0200454847, {0.086769812f, 0.025222063f, -0.006615825f, 0.18435414f}},
      {1.0f, 19, 0.020039704, {0.087882698f, 0.026213413f, -0.0073800366f, 0.18642658f}},
      {0.0f, 18, 0.0200430341, {0.087012388f, 0.025607323f, -0.0067366343f, 0.18459482f}},
  };
  for (const Case& c : cases) {
    auto e = Made(7);
    e->SetParameterValueById(2, 6.0f);
    e->SetParameterValueById(4, c.originalPhase);
    e->SetParameterValueById(7, static_cast<float>(c.frameMode));
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    uint32_t noise = 12345;
    std::vector<float> block(2048), kept;
    for (int b = 0; b < 16; ++b) {
      for (size_t i = 0; i < block.size(); i += 2) {
        const double t = static_cast<double>(b * 1024 + static_cast<int>(i / 2)) / 44100.0;
        // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same noise in every
        // case and run. The top 24 bits over 2^23, less 1, lie in [-1, 1), which keeps the hiss
        // within 0.01.
        noise = noise * 1664525u + 1013904223u;
        const float hiss = 0.01f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
        block[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 3000.0 * t)) + hiss;
        block[i + 1] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 3700.0 * t + 1.0)) - hiss;
      }
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
      if (b >= 8) kept.insert(kept.end(), block.begin(), block.end());
    }
    double energy = 0.0;
    for (float v : kept) energy += static_cast<double>(v) * v;
    energy /= static_cast<double>(kept.size());
    // kept is interleaved and starts at block 8: 200 / 2 is left frame 100, and the odd index 1001
    // is the right sample of frame 500.
    const float got[4] = {kept[200], kept[600], kept[1001], kept[1401]};
    // The energy's tolerance is relative, about 2e-7 at 0.02, while the samples are held to an
    // absolute 2e-5.
    EXPECT_NEAR(energy, c.energy, 1e-5 * c.energy) << c.originalPhase;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.samples[k], 2e-5f) << c.originalPhase << " " << k;
  }
}

}  // namespace
