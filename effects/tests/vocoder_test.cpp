/*
 * Runs the vocoder stage on hand-built spectra and compares envelope and output with values worked
 * out by hand, then runs one engine block while counting its allocations. The spectra are
 * interleaved real and imaginary floats. The fixture keeps the stage together with the per-bin
 * state that carries over from one Run to the next, so a test needing a clean start makes a new
 * fixture or calls StartRun.
 */
#include "effects/dsp/vocoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/dsp_engine.h"

namespace {

constexpr int32_t kN = 1024;

// Bin i has magnitude `slope` x i (real part only).
std::vector<float> RampSpectrum(float slope) {
  // kN / 2 + 1 bins of two floats each make kN + 2; the loop's `<=` includes the last bin, whose
  // real part is at index kN.
  std::vector<float> x(kN + 2, 0.0f);
  for (int32_t i = 0; i <= kN / 2; ++i) x[2 * i] = slope * static_cast<float>(i);
  return x;
}

struct Vocoder {
  // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
  // cannot be used in a constructor.
  Vocoder() : state(kN / 2, 0.0f) { EXPECT_TRUE(stage.Prepare(kN)); }
  // The modulator is taken by value because the stage writes its result over it; the caller's
  // spectrum stays usable for further runs.
  std::vector<float> Run(std::vector<float> modulator, const std::vector<float>& carrier, const VocoderSettings& s,
                         int32_t channel = 0) {
    stage.ProcessSpectra(modulator.data(), carrier.data(), kN, s, nullptr, state.data(), channel);
    return modulator;
  }
  std::vector<float> Envelope() const { return {stage.Envelope(), stage.Envelope() + kN / 2}; }
  VocoderProcessor stage;
  std::vector<float> state;
};

TEST(VocoderSettingsRules, SmoothingWidthTimeAndLevels) {
  struct Case {
    float smoothing;
    // The table fits half the distance from 100, at least 1: 96 gives (100 - 96) / 2 = 2 and 0
    // gives 50. A negative setting gives 1, not 55.
    int32_t width;
  } widths[] = {{100.0f, 1}, {98.0f, 1}, {96.0f, 2}, {0.0f, 50}, {-10.0f, 1}};
  for (const Case& c : widths) EXPECT_EQ(VocoderSmoothingWidth(c.smoothing), c.width) << c.smoothing;
  EXPECT_NEAR(VocoderTimeSmoothing(100.0f), 0.977f, 5e-4f);
  EXPECT_FLOAT_EQ(VocoderTimeSmoothing(50.0f), 0.5f);
  EXPECT_FLOAT_EQ(VocoderLevelGain(-60.0f, -60.0f), 1e-5f);   // the minimum is mute
  EXPECT_FLOAT_EQ(VocoderLevelGain(-100.0f, -100.0f), 1e-5f);
  EXPECT_FLOAT_EQ(VocoderLevelGain(0.0f, -60.0f), 1.0f);
  // Without a bound effect every level reads 0, its minimum then too: mute.
  EXPECT_FLOAT_EQ(VocoderLevelGain(0.0f, 0.0f), 1e-5f);
  // Without noise the sample is only scaled, 100 x 0.5 = 50. With noise the result varies, so only
  // its bounds are checked.
  EXPECT_EQ(CarrierNoiseSample(100.0f, 0.0f, 0.5f), 50.0f);
  const float noisy = CarrierNoiseSample(100.0f, 1.0f, 0.5f);
  EXPECT_GE(noisy, 50.0f);
  EXPECT_LE(noisy, 50.0f + 32767.0f);
}

TEST(VocoderStage, EnvelopeSmoothingAndFormant) {
  const std::vector<float> modulator = RampSpectrum(100.0f), carrier(kN + 2, 1.0f);
  VocoderSettings plain;
  plain.smoothing = 100.0f;
  Vocoder a;
  a.Run(modulator, carrier, plain);
  const std::vector<float> raw = a.Envelope();
  // Bin 100 has magnitude 100 x 100 = 10000, and 0.005 of that is 50. Bin 1 would give 0.5 by the
  // same factor but is held at a tiny floor.
  EXPECT_FLOAT_EQ(raw[100], 0.005f * 100.0f * 100.0f);
  EXPECT_FLOAT_EQ(raw[1], 0.000001f);

  VocoderSettings almost = plain;
  almost.smoothing = 98.0f;
  Vocoder b;
  b.Run(modulator, carrier, almost);
  EXPECT_EQ(b.Envelope(), raw);

  // A jagged envelope is flattened by the widest smoothing.
  std::vector<float> jagged(kN + 2, 0.0f);
  // Neighbouring bins differ tenfold here, so agreement within 5 percent can only come from the
  // smoothing.
  for (int32_t i = 0; i < kN / 2; ++i) jagged[2 * i] = i % 2 ? 1000.0f : 100.0f;
  VocoderSettings wide;
  wide.smoothing = 0.0f;
  Vocoder c;
  c.Run(jagged, carrier, wide);
  const std::vector<float> smooth = c.Envelope();
  EXPECT_NEAR(smooth[301], smooth[302], 0.05f * smooth[301]);

  VocoderSettings octave = plain;
  octave.formant = 12.0f;
  Vocoder d;
  d.Run(modulator, carrier, octave);
  const std::vector<float> stretched = d.Envelope();
  // The raw envelope rises by 0.5 a bin. Twelve semitones up, bin 464 should lie near raw[232] =
  // 116, where an unshifted envelope would hold 232.
  for (int32_t k = 20; k < kN / 2; k += 37) EXPECT_NEAR(stretched[k], raw[k / 2], 0.5f * 0.5f * 100.0f + 1.0f) << k;
}

TEST(VocoderStage, EnvelopeProductIsLimited) {
  Vocoder v;
  VocoderSettings s;
  s.smoothing = 100.0f;
  const std::vector<float> loud = RampSpectrum(1e6f), carrier(kN + 2, 2.0f);
  const std::vector<float> out = v.Run(loud, carrier, s);
  for (int32_t i = 3; i < kN / 2; ++i) {
    // Both parts of the carrier are 2, so a limited envelope gives the same value in each.
    EXPECT_FLOAT_EQ(out[2 * i], kVocoderEnvelopeLimit * 2.0f) << i;
    EXPECT_FLOAT_EQ(out[2 * i + 1], kVocoderEnvelopeLimit * 2.0f) << i;
  }
}

TEST(VocoderStage, EveryRunStartsFromItsFirstBlock) {
  // The envelope state and the pre-emphasis are set at the first block of
  // every run, so a second run sounds as a fresh one rather than silent or
  // smoothed towards the old run.
  VocoderSettings s;
  s.smoothing = 100.0f;
  s.smoothTime = 90.0f;
  const std::vector<float> first = RampSpectrum(10.0f), second = RampSpectrum(30.0f), carrier(kN + 2, 1.0f);
  Vocoder fresh;
  const std::vector<float> expected = fresh.Run(second, carrier, s);
  // Two silent runs would also compare equal, so the expected spectrum must first be shown to hold
  // sound.
  EXPECT_GT(expected[2 * 300], 0.0f);
  Vocoder reused;
  reused.Run(first, carrier, s);
  // The fixture's state vector still holds the first run's values; the stage itself has to replace
  // them.
  reused.stage.StartRun();
  EXPECT_EQ(reused.Run(second, carrier, s), expected);
  // The second channel has a first block of its own.
  EXPECT_EQ(reused.Run(second, carrier, s, 1), expected);
}

TEST(VocoderStage, DryLevelsAndOutputGain) {
  VocoderSettings s;
  s.smoothing = 100.0f;
  s.carrierGain = 0.5f;
  s.modulatorGain = 0.25f;
  s.outputGain = 2.0f;
  std::vector<float> mod(kN + 2, 0.0f), carrier(kN + 2, 0.0f);
  carrier[2 * 3] = 8.0f;
  mod[2 * 5] = 4.0f;
  Vocoder v;
  const std::vector<float> out = v.Run(mod, carrier, s);
  // Bin 3: the vocoded part is tiny next to the dry carrier.
  EXPECT_NEAR(out[2 * 3], 2.0f * 0.5f * 8.0f, 1e-3f);
  // The carrier is zero in bin 5, which leaves only the dry modulator: 2 x 0.25 x 4 = 2.
  EXPECT_NEAR(out[2 * 5], 2.0f * 0.25f * 4.0f, 1e-3f);
}

TEST(VocoderEngine, BlockAllocatesNothing) {
  CDSPEngine engine(3, 1, 0, kN);
  engine.SetFFTLength(kN);
  ASSERT_TRUE(engine.PrepareVocoder());
  engine.VocoderParams().smoothing = 50.0f;
  engine.VocoderParams().formant = 3.0f;
  std::vector<float> mod(kN + 2), carrier(kN + 2), state(kN / 2);
  for (int32_t i = 0; i < kN; ++i) {
    mod[i] = std::sin(0.05f * i) * 8000.0f;
    carrier[i] = std::sin(0.31f * i) * 8000.0f;
  }
  // The probe starts after the engine and the buffers are built, so their allocations are not
  // counted.
  DspAllocProbe probe;
  engine.ProcessVocoderBlock(mod.data(), carrier.data(), kN, nullptr, state.data(), 0);
  EXPECT_EQ(probe.Allocations(), 0u);
  float energy = 0.0f;
  for (int32_t i = 0; i < kN; ++i) energy += mod[i] * mod[i];
  EXPECT_GT(energy, 0.0f);
}

}  // namespace
