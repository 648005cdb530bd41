// Vocoders that share one bank of transforms (the process slots of one
// engine) shape frames exactly as one with transforms of its own, and one
// of them freed leaves the bank to the others; slots that also share their
// working buffers, sized for their one frame length, and run in turn shape
// each its frames as a vocoder alone does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// One frame of run `run` (k-th of it): a tone and a little noise of its own.
std::vector<float> Grain(int run, int k, size_t length) {
  std::vector<float> grain(2 * length);
  uint32_t state = 77u * (run + 1) + 13u * k;
  for (size_t i = 0; i < length; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = ((state >> 8) * 0x1p-24 - 0.5) * 0.05;
    grain[2 * i] = static_cast<float>(std::sin((0.05 + 0.02 * run) * (i + 700.0 * k)) + noise);
    grain[2 * i + 1] = static_cast<float>(std::cos((0.03 + 0.01 * run) * (i + 650.0 * k)) - noise);
  }
  return grain;
}

TEST(GrainVocoderShare, SlotsSharingWorkingBuffersInTurnShapeFramesAsAlone) {
  constexpr int32_t kLength = 2047;
  std::vector<float> window(kLength);
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kLength));
  // Input hops below and above half the transform (the second picks among
  // the frequencies a long hop leaves open, through the sloped spectrum).
  const int32_t hops[2] = {640, 1300};
  GrainVocoder alone[2], shared[2];
  CRealFFTBank bank;
  VocoderScratch scratch;
  for (int r = 0; r < 2; ++r) {
    ASSERT_TRUE(alone[r].Prepare(44100));
    ASSERT_TRUE(shared[r].Prepare(44100, &bank, &scratch, kLength));
    EXPECT_EQ(shared[r].maxFrameLength(), kLength);
    alone[r].SetFrames(window.data(), window.data(), kLength, 512);
    shared[r].SetFrames(window.data(), window.data(), kLength, 512);
  }
  // Transforms beyond the frame length are not planned for the slots.
  EXPECT_EQ(bank.Holder(FFTOrderOfSize(4096)), nullptr);
  for (int k = 0; k < 6; ++k) {
    for (int r = 0; r < 2; ++r) {
      std::vector<float> expected = Grain(r, k, kLength), got = expected;
      alone[r].ProcessFrame(expected.data(), kLength, hops[r], k == 0);
      shared[r].ProcessFrame(got.data(), kLength, hops[r], k == 0);
      ASSERT_EQ(got, expected) << "run " << r << ", frame " << k;
    }
  }
}

// Vocoders sharing one scratch keep the tables of one set of frames: one
// run in turn with another's frames (other windows, length or output hop)
// must make them again before its frame, or it scales and slopes its frame
// with the other's; its final grain too.
TEST(GrainVocoderShare, SlotsWithOtherFramesInTurnMakeTheirTablesAgain) {
  auto hann = [](int32_t n, double power) {
    std::vector<float> w(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = static_cast<float>(std::pow(0.5 - 0.5 * std::cos(2 * M_PI * i / n), power));
    return w;
  };
  struct Frames {
    std::vector<float> analysis, synthesis;
    int32_t hop;
  };
  const std::vector<float> base = hann(2047, 1.0);
  struct Case {
    const char* name;
    Frames other;
  } cases[] = {
      {"other windows", {hann(2047, 2.0), hann(2047, 0.5), 512}},
      {"other length", {hann(1023, 1.0), hann(1023, 1.0), 512}},
      {"other output hop", {base, base, 341}},
  };
  for (const Case& c : cases) {
    const Frames first{base, base, 512};
    const Frames* frames[2] = {&first, &c.other};
    GrainVocoder alone[2], shared[2];
    CRealFFTBank bank;
    VocoderScratch scratch;
    for (int r = 0; r < 2; ++r) {
      const Frames& f = *frames[r];
      const int32_t n = static_cast<int32_t>(f.analysis.size());
      ASSERT_TRUE(alone[r].Prepare(44100, nullptr, nullptr, n));
      ASSERT_TRUE(shared[r].Prepare(44100, &bank, &scratch, 2047));
      alone[r].SetFrames(f.analysis.data(), f.synthesis.data(), n, f.hop);
      shared[r].SetFrames(f.analysis.data(), f.synthesis.data(), n, f.hop);
    }
    // Long input hops go through the sloped spectrum as well.
    for (int k = 0; k < 4; ++k) {
      for (int r = 0; r < 2; ++r) {
        const size_t n = frames[r]->analysis.size();
        std::vector<float> expected = Grain(r, k, n), got = expected;
        const int32_t hop = k % 2 ? 1300 : 600;
        alone[r].ProcessFrame(expected.data(), static_cast<int32_t>(n), hop, k == 0);
        shared[r].ProcessFrame(got.data(), static_cast<int32_t>(n), hop, k == 0);
        ASSERT_EQ(got, expected) << c.name << ": run " << r << ", frame " << k;
      }
    }
    for (int r : {1, 0}) {
      const size_t n = frames[r]->analysis.size();
      std::vector<float> expected = Grain(r, 9, n), got = expected;
      alone[r].ShapeFinalGrain(expected.data(), static_cast<int32_t>(n));
      shared[r].ShapeFinalGrain(got.data(), static_cast<int32_t>(n));
      ASSERT_EQ(got, expected) << c.name << ": final grain of run " << r;
    }
  }
}

}  // namespace
}  // namespace rx::tempo
