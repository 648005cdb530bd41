// Vocoders that share one bank of transforms (the process slots of one
// engine) shape frames exactly as one with transforms of its own, and one
// of them freed leaves the bank to the others.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/real_fft_holders.h"
#include "effects/tempo/grain_vocoder.h"

namespace rx::tempo {
namespace {

std::vector<float> Frames(GrainVocoder& v, const std::vector<float>& window) {
  v.SetFrames(window.data(), window.data(), static_cast<int32_t>(window.size()), 512);
  std::vector<float> out;
  for (int k = 0; k < 4; ++k) {
    std::vector<float> grain(2 * window.size());
    for (size_t i = 0; i < window.size(); ++i)
      grain[2 * i] = grain[2 * i + 1] = static_cast<float>(std::sin(0.05 * (i + 700.0 * k)));
    v.ProcessFrame(grain.data(), static_cast<int32_t>(window.size()), 700, k == 0);
    out.insert(out.end(), grain.begin(), grain.end());
  }
  return out;
}

TEST(GrainVocoderShare, SharedTransformsShapeFramesAsOwnOnes) {
  std::vector<float> window(2047);
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / 2047));
  GrainVocoder own, first, second;
  CRealFFTBank bank;
  ASSERT_TRUE(own.Prepare(44100));
  ASSERT_TRUE(first.Prepare(44100, &bank));
  ASSERT_TRUE(second.Prepare(44100, &bank));
  ASSERT_NE(bank.Holder(FFTOrderOfSize(2048)), nullptr);
  const std::vector<float> expected = Frames(own, window);
  double energy = 0.0;
  for (float v : expected) energy += v * v;
  ASSERT_GT(energy, 100.0);
  EXPECT_EQ(Frames(first, window), expected);
  first.Free();
  EXPECT_NE(bank.Holder(FFTOrderOfSize(8192)), nullptr);
  EXPECT_EQ(Frames(second, window), expected);
}

}  // namespace
}  // namespace rx::tempo
