// The averaged spectrum of a noise sample.
#include "effects/restoration/noise_sample_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/dsp/real_fft.h"

namespace {

// Checks the spectrum functions for noise samples against results worked out independently or
// known in advance. Material comes from a Sample, whose reader walks the values with a stride, so
// one channel of interleaved data can be read by itself. The reader refuses a request whose last
// index, index + (count - 1) * stride, lies past the end, and this is how the tests provoke failed
// reads. It captures the Sample's address, so the Sample must stay alive and in place while the
// reader is in use.
struct Sample {
  std::vector<float> values;
  NoiseSampleReader Reader() const {
    return [this](int64_t index, int32_t count, int stride, float* out) {
      if (index < 0 || index + static_cast<int64_t>(count - 1) * stride >= static_cast<int64_t>(values.size()))
        return false;
      for (int32_t i = 0; i < count; ++i) out[i] = values[static_cast<size_t>(index + i * stride)];
      return true;
    };
  }
};

// The fixed seed gives the same values in every run, so a shorter sample is the beginning of a
// longer one.
Sample Noise(size_t n) {
  Sample s;
  std::mt19937 rng(2);
  std::normal_distribution<double> d(0.0, 1000.0);
  for (size_t i = 0; i < n; ++i) s.values.push_back(static_cast<float>(d(rng)));
  return s;
}

// A sample shorter than a frame: one frame, the sample repeated to fill
// it, no division by the frame count (there is none), and string 201.
TEST(NoiseSampleSpectrum, AShortSampleIsExtendedPeriodically) {
  const Sample sample = Noise(1500);
  NoiseSampleSpectrumSettings s;
  // A real transform of 2048 values yields 1025 complex bins, hence 2050 floats.
  std::vector<float> spectrum(2050, 0.0f);
  int shown = 0;
  NoiseSampleSpectrumRun run;
  ASSERT_EQ(AnalyseNoiseSample(&s, sample.Reader(), 0, 0, 1500, 1500, 1, spectrum.data(), 2050,
                               [&](int id) { shown = id; }, &run),
            1);
  EXPECT_EQ(shown, 201);
  EXPECT_EQ(run.frames, 0);
  EXPECT_EQ(run.remainder, 1500);
  std::vector<float> frame(2050, 0.0f);
  // Values 0 to 1499 are followed by 0 to 547 again, which fills the frame.
  for (int j = 0; j < 2048; ++j) frame[j] = sample.values[j % 1500];
  rx::dsp::RealFFTSpec* spec = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&spec, 11, false), 0);
  // The transform works in place: afterwards frame holds real and imaginary parts in pairs, bin k
  // at 2k and 2k + 1.
  rx::dsp::RealFFTForwardCCS(spec, frame.data());
  rx::dsp::RealFFTSpecFree(spec);
  for (int k : {0, 1, 100, 700, 1023}) {
    // Magnitudes below 1 count as 1 before scaling by 100 / 2048, so a magnitude of 2048 would
    // stand as 100.
    const float magnitude = std::max(1.0f, std::hypot(frame[2 * k], frame[2 * k + 1]));
    EXPECT_NEAR(spectrum[k], magnitude * 100.0f / 2048.0f, 1e-3f * magnitude) << k;
  }
}

TEST(NoiseSampleSpectrum, FrameCountsByOverlapMode) {
  const struct {
    int overlap;
    int64_t length;
    int frames, hop;
    int64_t remainder;
    int message;
  } cases[] = {
      {1, 10 * 2048, 20, 1024, 0, 0},
      {0, 10 * 2048 + 100, 10, 2048, 0, 0},  // more than 5 frames: cut to whole frames
      {0, 3 * 2048 + 100, 3, 2048, 100, 0},
      {2, 4 * 2048, 32, 256, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overlap);
    // With overlap the last frames run past the analysed length. In mode 2 frame 31 starts at 7936
    // and ends at 9984, beyond 8192, so the sample needs the spare 4096 values.
    const Sample sample = Noise(static_cast<size_t>(c.length) + 4096);
    NoiseSampleSpectrumSettings s;
    s.overlapMode = c.overlap;
    s.windowSwitch = 2;
    s.minMaxSwitch = 1;
    s.minMaxReset = 1;
    std::vector<float> spectrum(2050, 0.0f);
    NoiseSampleSpectrumRun run;
    ASSERT_EQ(AnalyseNoiseSample(&s, sample.Reader(), 0, 0, c.length, c.length, 1, spectrum.data(), 2050, nullptr, &run), 1);
    EXPECT_EQ(run.frames, c.frames);
    EXPECT_EQ(run.hop, c.hop);
    EXPECT_EQ(run.remainder, c.remainder);
    EXPECT_EQ(run.message, c.message);
    EXPECT_GT(s.spectrumMax, s.spectrumMin);
    EXPECT_GT(s.spectrumMin, 0.0f);
  }
}

TEST(NoiseSampleSpectrum, AnalysedStretchByMorphKind) {
  // The range is 10 s at 44100 Hz, and a limit of 0 takes all of it. Kind 2 is also held to half
  // the range: 6 s would be 264600 frames, but 220500 are used.
  const struct {
    int kind;
    float limit;
    int64_t start, length;
  } cases[] = {
      {1, 4.0f, 1000, 4 * 44100},   {1, 0.0f, 1000, 441000},      {2, 4.0f, 1000, 4 * 44100},
      {2, 6.0f, 1000, 220500},      {3, 4.0f, 1000 + 6 * 44100, 4 * 44100},  // the last 4 s
      {3, 0.0f, 1000, 441000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.limit);
    int64_t start = -1, length = -1;
    ASSERT_TRUE(AnalysisRange(c.kind, 1000, 441000, c.limit, 44100.0, &start, &length));
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
  }
  int64_t s, l;
  EXPECT_FALSE(AnalysisRange(4, 0, 100, 1.0f, 44100.0, &s, &l));
}

TEST(NoiseSampleSpectrum, FramePowerOfACosine) {
  std::vector<float> frame(66), power(33);
  for (int i = 0; i < 64; ++i) frame[i] = static_cast<float>(std::cos(6.283185307179586 * 4 * i / 64));
  ASSERT_TRUE(FramePowerSpectrum(frame.data(), 64, power.data()));
  // A cosine of amplitude 1 with whole periods gives a magnitude of N / 2 = 32 in its bin, so the
  // power is 1024.
  EXPECT_NEAR(power[4], 32.0f * 32.0f, 1e-2f);
  EXPECT_NEAR(power[5], 0.0f, 1e-6f);
  // 48 is not a power of two and is refused.
  EXPECT_FALSE(FramePowerSpectrum(frame.data(), 48, power.data()));
}

TEST(NoiseSampleSpectrum, RefusesAShortBufferAndFailedReads) {
  const Sample sample = Noise(4096);
  NoiseSampleSpectrumSettings s;
  std::vector<float> spectrum(2050, 0.0f);
  // The vector is large enough; it is the stated size of 1000 that causes the refusal.
  EXPECT_EQ(AnalyseNoiseSample(&s, sample.Reader(), 0, 0, 4096, 4096, 1, spectrum.data(), 1000, nullptr), 0);
  EXPECT_EQ(AnalyseNoiseSample(&s, sample.Reader(), 0, 0, 9000, 9000, 1, spectrum.data(), 2050, nullptr), 0);
  // Stride 2 reads every second value.
  EXPECT_EQ(AnalyseNoiseSample(&s, sample.Reader(), 1, 0, 2047, 2047, 2, spectrum.data(), 2050, nullptr), 1);
}

// The windowed spectrum of a range: a tone stands at its bin in every
// frame mode, the frame count follows the hop, the range is cut to whole
// half-frames, and modes without a window leave the result alone.
TEST(NoiseSampleSpectrum, WindowedSpectrumByFrameMode) {
  constexpr int32_t N = 512;
  Sample tone;  // bin 40, stereo interleaved: the right channel is silent
  for (int i = 0; i < 20 * N; ++i) {
    tone.values.push_back(8000.0f * static_cast<float>(std::sin(2.0 * M_PI * 40.0 * i / N)));
    tone.values.push_back(0.0f);
  }
  struct Case {
    int32_t mode;
    int32_t frames;  // the first frame whose hop count passes R - 3 = 2045
  };
  for (const Case c : {Case{3, 12}, Case{4, 16}, Case{7, 8}, Case{10, 6}}) {
    SCOPED_TRACE(c.mode);
    std::vector<float> left(N / 2, 0.0f), right(N / 2, 0.0f);
    int32_t frames = 0;
    // The 2148 frames asked for are cut to 8 half-frames of 256, that is 2048. The tone is longer
    // than that, so no read fails.
    ASSERT_EQ(AnalyseWindowedSpectrum(c.mode, N, tone.Reader(), 0, 2, 4 * N + 100, left.data(), &frames), 1);
    EXPECT_EQ(frames, c.frames);
    const auto peak = std::max_element(left.begin(), left.end()) - left.begin();
    EXPECT_EQ(peak, 40);
    EXPECT_GT(left[40], 100.0f * left[20]);
    // Offset 1 with stride 2 picks the silent channel, so any leak from the left one would give a
    // peak above zero.
    ASSERT_EQ(AnalyseWindowedSpectrum(c.mode, N, tone.Reader(), 1, 2, 4 * N + 100, right.data()), 1);
    EXPECT_EQ(*std::max_element(right.begin(), right.end()), 0.0f);
  }
  // The filling of 7 shows that a mode without a window succeeds without writing to the buffer,
  // not even zeros.
  std::vector<float> untouched(N / 2, 7.0f);
  int32_t frames = -1;
  EXPECT_EQ(AnalyseWindowedSpectrum(5, N, tone.Reader(), 0, 2, 4 * N, untouched.data(), &frames), 1);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(untouched[3], 7.0f);
  // 40 frame lengths are twice what the tone holds, so a read fails and the answer is 0.
  EXPECT_EQ(AnalyseWindowedSpectrum(3, N, tone.Reader(), 0, 2, 40 * N, untouched.data()), 0);  // past the end
}

}  // namespace
