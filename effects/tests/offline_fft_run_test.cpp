// The offline spectral run: the filter bank reconstructs what no step
// touches, the FFT filter's steps apply their gains, the range bounds and
// pre-roll hold, failures and aborts leave what they say, and the range
// analysis and the real-time test frame the material as the dialogs expect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/hiss_attenuation.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_steps.h"
#include "effects/dsp/offline_range_analysis.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/core/memory.h"
#include "engine/storage/progress.h"
#include "offline_fft_fixture.h"

namespace {

std::vector<std::string>& Messages() {
  static std::vector<std::string> m;
  return m;
}

class OfflineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineTestState() = SpectralTestState{};
    OfflineRunState().engineState = 2;
    rx::ProcessRunFlag.store(1);
    Messages().clear();
    SpectralRunHooks h;
    h.message = [](const char* t) { Messages().push_back(t); };
    SetSpectralRunHooks(h);
  }
  void TearDown() override {
    FreeOfflineSpectralBuffers();
    SetSpectralRunHooks(SpectralRunHooks{});
    rx::ProcessRunFlag.store(1);
  }
  // The run over [start, start + count) of a mono stream.
  int32_t Run(MemoryStream* s, int64_t start, int64_t count, int32_t effect = kRunFilter) {
    EXPECT_TRUE(AllocOfflineSpectralBuffers());
    OfflineRunState().runEffect = effect;
    SpectralRunRequest q;
    q.streamA = s;
    q.start = start;
    q.count = count;
    q.totalLength = static_cast<int64_t>(s->values().size());
    return OfflineFFTRun(q);
  }
  void FlatFilter(float g) {
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineSpectralBuffers& b = OfflineBuffers();
    for (float* f : {b.filterStatic, b.filterStart, b.filterEnd}) std::fill(f, f + b.allocatedSize / 2, g);
  }
};

double Rms(const std::vector<float>& v, int64_t from, int64_t to, int32_t stride = 1, int32_t offset = 0) {
  double s = 0.0;
  int64_t n = 0;
  for (int64_t i = from; i < to; ++i, ++n) s += double(v[i * stride + offset]) * v[i * stride + offset];
  return std::sqrt(s / std::max<int64_t>(1, n));
}

double MaxError(const std::vector<float>& a, const std::vector<float>& b, int64_t from, int64_t to) {
  double e = 0.0;
  for (int64_t i = from; i < to; ++i) e = std::max(e, std::fabs(double(a[i]) - b[i]));
  return e;
}

TEST_F(OfflineRun, UntouchedBlocksComeBackForEveryFraming) {
  // Edit_Mode 1 changes no bin: only the filter bank acts. A window no
  // longer than N reconstructs to well under a 16-bit step; the longer ones
  // fold N-periodic copies into each block, and what remains of them is the
  // bank's own design error (largest for the short-hop test framing).
  struct Case {
    int32_t precision;
    double bound;  // of a 10000 peak
  };
  for (const Case c : {Case{2, 600.0}, Case{3, 4.0}, Case{4, 4.0}, Case{5, 600.0}, Case{7, 100.0}, Case{8, 600.0},
                       Case{10, 2500.0}}) {
    SCOPED_TRACE(c.precision);
    OfflineSettings().Resolution = 512;
    OfflineSettings().Filter_Precision = c.precision;
    OfflineSettings().Edit_Mode = 1;
    const std::vector<float> in = Sine(20000, 0.013, 10000.0f);
    MemoryStream s(in, true);
    ASSERT_EQ(Run(&s, 3000, 12000), 1);
    // float material: written back on its own scale
    EXPECT_LT(MaxError(s.values(), in, 3000, 15000), c.bound);
  }
}

TEST_F(OfflineRun, RangeBoundsAndPreRoll) {
  OfflineSettings().Resolution = 256;
  OfflineSettings().Filter_Precision = 3;  // L = N
  const int64_t l = 256;
  struct Case {
    int64_t start;
    int64_t expectedFirstRead;
  };
  for (const Case c : {Case{0, 0}, Case{100, 0}, Case{4 * l, 0}, Case{5000, 5000 - 4 * l}}) {
    SCOPED_TRACE(c.start);
    FlatFilter(0.5f);
    MemoryStream s(Sine(12000, 0.05, 8000.0f));
    ASSERT_EQ(Run(&s, c.start, 3000), 1);
    EXPECT_EQ(s.firstRead(), c.expectedFirstRead);
    for (int64_t i = 0; i < 12000; ++i)
      ASSERT_EQ(s.WrittenAt(i), i >= c.start && i < c.start + 3000) << "frame " << i;
  }
}

TEST_F(OfflineRun, OddRangesAtTheEdgesOfTheMaterialComeBackWhole) {
  // No bin changes (Edit_Mode 1, L = N): the range is reconstructed, frame
  // for frame, also where it ends at the last frame of the material or is
  // shorter than one hop, and nothing outside it is written.
  OfflineSettings().Resolution = 512;
  OfflineSettings().Filter_Precision = 3;
  OfflineSettings().Edit_Mode = 1;
  struct Case {
    int64_t total, start, count;
    int32_t channels;
    bool isFloat;
  };
  for (const Case c : {Case{20000, 0, 20000, 1, false}, Case{20000, 19999, 1, 1, false}, Case{20000, 17001, 2999, 1, true},
                       Case{9001, 4500, 4501, 2, false}, Case{9001, 0, 3, 2, true}, Case{9001, 8560, 441, 2, false},
                       Case{700, 0, 700, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.total << " " << c.start << " " << c.count << " ch " << c.channels);
    const float amp = c.isFloat ? 0.3f : 10000.0f;
    const std::vector<float> in = Sine(c.total, 0.013, amp, c.channels);
    MemoryStream s(in, c.isFloat);
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    SpectralRunRequest q;
    q.streamA = &s;
    q.layout = c.channels == 2 ? 2 : 1;
    q.start = c.start;
    q.count = c.count;
    q.totalLength = c.total;
    ASSERT_EQ(OfflineFFTRun(q), 1);
    const double bound = c.isFloat ? 1e-4 : 4.0;
    for (int64_t f = 0; f < c.total; ++f)
      for (int32_t ch = 0; ch < c.channels; ++ch) {
        const int64_t i = f * c.channels + ch;
        const bool inside = f >= c.start && f < c.start + c.count;
        ASSERT_EQ(s.WrittenAt(i), inside) << "frame " << f;
        ASSERT_NEAR(s.values()[i], in[i], bound) << "frame " << f << " channel " << ch;
      }
  }
}

TEST_F(OfflineRun, FlatHalfGainIsMinusSixDecibelsAndNyquistStays) {
  OfflineSettings().Resolution = 1024;
  FlatFilter(0.5f);
  const std::vector<float> tone = Sine(30000, 0.031, 12000.0f);
  MemoryStream s(tone);
  ASSERT_EQ(Run(&s, 0, 30000), 1);
  const double db = 20.0 * std::log10(Rms(s.values(), 5000, 25000) / Rms(tone, 5000, 25000));
  EXPECT_NEAR(db, -6.02, 0.05);

  // The static step never touches the Nyquist bin.
  rx::dsp::RealFFTSpec* fft = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&fft, 10, true), 0);
  std::vector<float> block(1026), a(1026), b(1026);
  for (int32_t i = 0; i < 1024; ++i) block[i] = (i % 2 ? -1.0f : 1.0f) * 6000.0f;
  ApplyStaticFilter(block.data(), 1024, a.data(), b.data(), fft);
  for (int32_t i = 0; i < 1024; ++i) ASSERT_NEAR(block[i], (i % 2 ? -1.0f : 1.0f) * 6000.0f, 0.05f) << i;
  rx::dsp::RealFFTSpecFree(fft);
}

// The dialog's largest resolutions resolve mains hum: at 65536 and 131072
// points (0.67 and 0.34 Hz a bin) a notch of a few bins at 50 Hz takes the
// hum out and leaves a tone 10 Hz away as it was; at 2048 points the two
// share their bins. The sizes run like every other one.
TEST_F(OfflineRun, LargestResolutionsNotchHumAndSpareTheToneBeside) {
  constexpr double kRate = 44100.0;
  constexpr int64_t kFrames = 44100 * 12;
  std::vector<float> music(kFrames), humAndMusic(kFrames);
  for (int64_t i = 0; i < kFrames; ++i) {
    music[i] = static_cast<float>(6000.0 * std::sin(2.0 * M_PI * 60.0 * i / kRate));
    humAndMusic[i] = music[i] + static_cast<float>(4000.0 * std::sin(2.0 * M_PI * 50.0 * i / kRate + 0.4));
  }
  struct Case {
    int32_t n;
    double maxErrorDb;  // error left against the tone, relative to it
  };
  for (const Case c : {Case{65536, -30.0}, Case{131072, -30.0}}) {
    SCOPED_TRACE(c.n);
    OfflineSettings().Resolution = c.n;
    FlatFilter(1.0f);
    OfflineSpectralBuffers& b = OfflineBuffers();
    const double binHz = kRate / c.n;
    for (int32_t k = 0; k < c.n / 2; ++k)
      if (std::fabs(k * binHz - 50.0) <= 1.0) b.filterStatic[k] = 0.0f;
    MemoryStream s(humAndMusic);
    ASSERT_EQ(Run(&s, 0, kFrames), 1);
    EXPECT_TRUE(Messages().empty());
    // Away from the ends, where the longest window reaches past the material.
    const int64_t from = 3 * c.n / 2, to = kFrames - 3 * c.n / 2;
    ASSERT_LT(from, to);
    std::vector<float> error(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) error[i] = s.values()[i] - music[i];
    const double db = 20.0 * std::log10(Rms(error, from, to) / Rms(music, from, to));
    EXPECT_LT(db, c.maxErrorDb);
    FreeOfflineSpectralBuffers();
  }
}

// Past both ends of the material the run goes on with the material's
// steady tones, in every form a stream takes: a notch on a tone removes it
// from the first frame to the last, float material at its own scale, both channels of an
// interleaved stream each with its own phase. Material shorter than the
// stretch the tones are found in, and material without a steady tone, go
// on with silence as before: what a flat curve gives back is the input.
TEST_F(OfflineRun, SteadyTonesGoOnPastTheEndsOfTheMaterial) {
  constexpr int32_t kN = 16384;
  struct Case {
    const char* name;
    bool isFloat;
    int32_t layout;  // 1 one stream, 2 interleaved
    int64_t frames;
    float amplitude;
  };
  const Case cases[] = {{"16-bit", false, 1, 200000, 8000.0f},
                        {"float", true, 1, 200000, 0.25f},
                        {"interleaved float", true, 2, 200000, 0.25f},
                        {"shorter than the stretch", false, 1, 40000, 8000.0f}};
  const double cycles = 441.0 / 44100.0;  // 441 Hz
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t channels = c.layout == 2 ? 2 : 1;
    const std::vector<float> tone = Sine(c.frames, cycles, c.amplitude, channels);
    for (bool notch : {true, false}) {
      SCOPED_TRACE(notch ? "notch" : "flat");
      OfflineSettings().Resolution = kN;
      OfflineSettings().Filter_Precision = 7;  // windows of 4 N: the notch takes the tone out by far more than 40 dB
      FlatFilter(1.0f);
      if (notch) {
        float* curve = OfflineBuffers().filterStatic;
        const int32_t bin = static_cast<int32_t>(std::lround(cycles * kN));
        for (int32_t k = bin - 4; k <= bin + 4; ++k) curve[k] = 0.0f;
      }
      MemoryStream s(tone, c.isFloat);
      SpectralRunRequest q;
      q.streamA = &s;
      q.layout = c.layout;
      q.count = c.frames;
      q.totalLength = c.frames;
      q.progressB = channels;
      ASSERT_EQ(OfflineFFTRun(q), 1);
      for (int32_t ch = 0; ch < channels; ++ch) {
        SCOPED_TRACE(ch);
        // The first and the last tenth of a second, from the first frame
        // and up to the last.
        for (int64_t from : {int64_t{0}, c.frames - 4410}) {
          SCOPED_TRACE(from);
          const double end = Rms(s.values(), from, from + 4410, channels, ch);
          const double was = Rms(tone, from, from + 4410, channels, ch);
          if (!notch) {
            EXPECT_NEAR(end / was, 1.0, 0.01);
          } else if (c.frames >= kEdgeSpanFrames) {
            EXPECT_LT(20.0 * std::log10(end / was), -40.0);
          } else {
            EXPECT_GT(20.0 * std::log10(end / was), -30.0);  // no tones found: the tone stops at the edge
          }
        }
      }
      FreeOfflineSpectralBuffers();
    }
  }
}

TEST_F(OfflineRun, SixteenBitClipsFloatKeepsItsScale) {
  OfflineSettings().Resolution = 512;
  FlatFilter(4.0f);  // +12 dB drives a 16000 peak past full scale
  MemoryStream loud(Sine(20000, 0.02, 16000.0f));
  ASSERT_EQ(Run(&loud, 0, 20000), 1);
  const auto& v = loud.values();
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 32767.0f);
  EXPECT_EQ(*std::min_element(v.begin(), v.end()), -32768.0f);

  FlatFilter(1.0f);
  const std::vector<float> in = Sine(20000, 0.02, 0.5f);
  MemoryStream f(in, true);
  ASSERT_EQ(Run(&f, 2000, 15000), 1);
  EXPECT_LT(MaxError(f.values(), in, 2000, 17000), 1e-4);
}

TEST_F(OfflineRun, AbortKeepsProcessedHeadAndUntouchedTail) {
  OfflineSettings().Resolution = 512;
  FlatFilter(0.0f);  // processed frames become silence
  const std::vector<float> in = Sine(40000, 0.02, 8000.0f);
  MemoryStream s(in);
  s.OnRead([](int64_t reads) {
    if (reads == 120) rx::ProcessRunFlag.store(0);
  });
  ASSERT_EQ(Run(&s, 0, 40000), 1);
  EXPECT_LT(Rms(s.values(), 1000, 5000), 1.0);
  EXPECT_EQ(MaxError(s.values(), in, 35000, 40000), 0.0);
}

TEST_F(OfflineRun, FailuresReportAndLeaveTheRange) {
  OfflineSettings().Resolution = 512;
  FlatFilter(0.0f);
  const std::vector<float> in = Sine(20000, 0.02, 8000.0f);
  {
    MemoryStream s(in);
    s.FailAtRead(3);  // before any frame is complete
    EXPECT_EQ(Run(&s, 0, 20000), 0);
    EXPECT_EQ(MaxError(s.values(), in, 0, 20000), 0.0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], kRunReadFailedText);
  }
  // A framing no run knows (hop 0 would never advance) is refused.
  for (int32_t p : {0, 1, 6, 9, 11, -3}) {
    SCOPED_TRACE(p);
    Messages().clear();
    OfflineSettings().Filter_Precision = p;
    MemoryStream s(in);
    EXPECT_EQ(Run(&s, 0, 20000), 0);
    EXPECT_EQ(s.lastRead(), -1);
    EXPECT_EQ(Messages().size(), 1u);
  }
}

TEST_F(OfflineRun, StereoLayoutsShareTheBlockPosition) {
  OfflineSettings().Resolution = 512;
  OfflineSettings().Mode = 2;
  OfflineSettings().Morph_Mode = 1;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  std::fill(b.filterStart, b.filterStart + 256, 1.0f);
  std::fill(b.filterEnd, b.filterEnd + 256, 0.0f);  // fades out over the range
  const std::vector<float> in = Sine(30000, 0.02, 8000.0f, 2);
  MemoryStream s(in);
  SpectralRunRequest q;
  q.streamA = &s;
  q.layout = 2;
  q.count = 30000;
  q.totalLength = 30000;
  ASSERT_EQ(OfflineFFTRun(q), 1);
  // Both channels fade alike: the morph did not advance twice per block.
  for (int64_t at : {3000, 15000, 26000}) {
    const double l = Rms(s.values(), at, at + 1000, 2, 0), r = Rms(s.values(), at, at + 1000, 2, 1);
    EXPECT_NEAR(l / r, 1.0, 0.02) << at;
  }
  EXPECT_GT(Rms(s.values(), 2000, 3000, 2, 0), 3.0 * Rms(s.values(), 26000, 27000, 2, 0));
}

TEST_F(OfflineRun, EqualStartAndEndSetsActAsTheStaticSet) {
  OfflineSettings().Resolution = 512;
  const std::vector<float> in = Sine(20000, 0.011, 6000.0f);
  auto curve = [](float* f) {
    for (int32_t k = 0; k < 256; ++k) f[k] = 0.2f + 0.8f * std::exp(-0.02f * k);
  };
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (float* f : {b.filterStatic, b.filterStart, b.filterEnd}) curve(f);
  MemoryStream ref(in);
  ASSERT_EQ(Run(&ref, 0, 20000), 1);
  for (int16_t morph : {1, 2, 3}) {
    SCOPED_TRACE(morph);
    OfflineSettings().Mode = 2;
    OfflineSettings().Morph_Mode = morph;
    MemoryStream s(in);
    ASSERT_EQ(Run(&s, 0, 20000), 1);
    EXPECT_LE(MaxError(s.values(), ref.values(), 0, 20000), 1.0);
  }
  OfflineSettings().Mode = 1;
}

TEST_F(OfflineRun, PeakEdgeMorphKeepsTheAnalysisAndStaysFinite) {
  OfflineSettings().Resolution = 512;
  OfflineSettings().Mode = 2;
  OfflineSettings().Morph_Mode = 4;
  OfflineSettings().Edit_Mode = 3;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  // Never analysed (0) start set; an analysed end set.
  for (int32_t k = 0; k < 256; ++k) {
    b.inEnd[k] = 10.0f + k;
    b.outEnd[k] = 5.0f + k;
  }
  const std::vector<float> before(b.inEnd, b.inEnd + 256);
  MemoryStream s(Sine(3000, 0.02, 5000.0f));  // shorter than two windows: T would be 0
  ASSERT_EQ(Run(&s, 0, 3000), 1);
  for (float v : s.values()) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(std::vector<float>(b.inEnd, b.inEnd + 256), before);
  EXPECT_EQ(std::count(b.inStart, b.inStart + 256, 0.0f), 256);
}

// Every morph step with both kinds of set: a start set at half gain and an
// end set at none fade the tone over the range by the step's own rule, on
// every bin (the tone sits well above bin 0), in the real run. Both sets
// peak at one bin, so the shifted steps do not move.
TEST_F(OfflineRun, EveryMorphStepFadesTheToneByItsRule) {
  struct Case {
    int16_t morph, edit;
    double (*gain)(double x);  // the expected gain at fraction x of the range
  } cases[] = {
      {1, 2, [](double x) { return 0.5 * (1.0 - x); }},
      {1, 3, [](double x) { return 0.5 * (1.0 - x); }},
      {2, 2, [](double x) { return 0.5 * (1.0 - x); }},
      {2, 3, [](double x) { return 0.5 * (1.0 - x); }},
      {3, 2, [](double) { return 0.5; }},  // the start set, shifted, all along
      {3, 3, [](double) { return 0.5; }},
      {4, 2, [](double) { return 1.0; }},  // marks the peaks, changes no bin
      {4, 3, [](double x) { return 0.5 * (1.0 - x); }},
  };
  constexpr int64_t kFrames = 40000;
  const std::vector<float> in = Sine(kFrames, 0.05, 8000.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "morph " << c.morph << " edit " << c.edit);
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineSettings().Resolution = 512;
    OfflineSettings().Mode = 2;
    OfflineSettings().Morph_Mode = c.morph;
    OfflineSettings().Edit_Mode = c.edit;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineSpectralBuffers& b = OfflineBuffers();
    std::fill(b.filterStart, b.filterStart + 256, 0.5f);
    std::fill(b.filterEnd, b.filterEnd + 256, 0.0f);
    std::fill(b.inStart, b.inStart + 256, 1.0f);
    std::fill(b.inEnd, b.inEnd + 256, 1.0f);
    std::fill(b.outStart, b.outStart + 256, 0.5f);
    std::fill(b.outEnd, b.outEnd + 256, 0.0f);
    b.filterStart[60] = b.outStart[60] = 0.6f;
    b.filterEnd[60] = b.outEnd[60] = 0.1f;
    MemoryStream s(in);
    ASSERT_EQ(Run(&s, 0, kFrames), 1);
    for (double x : {0.1, 0.5, 0.85}) {
      const int64_t at = static_cast<int64_t>(x * kFrames);
      const double g = Rms(s.values(), at, at + 1000) / Rms(in, at, at + 1000);
      EXPECT_NEAR(g, c.gain(x), 0.04) << "at " << x;
    }
  }
}

// ---- range analysis ------------------------------------------------------------------

TEST_F(OfflineRun, AnalysisFramesAndSilence) {
  constexpr int32_t n = 1024;
  struct Case {
    double lengthInFrames;
    int64_t frames, divisor;
  };
  for (const Case c : {Case{5.5, 6, 5}, Case{6.5, 6, 6}, Case{3.0, 3, 3}}) {
    SCOPED_TRACE(c.lengthInFrames);
    AnalysisFraming f;
    const int64_t count = static_cast<int64_t>(c.lengthInFrames * n);
    ASSERT_TRUE(RangeAnalysisFraming(0, n, count, &f));
    EXPECT_EQ(f.frames + (f.remainder != 0 ? 1 : 0), c.frames);
    EXPECT_EQ(f.frames + f.remainder / n, c.divisor);

    OfflineSettings().Resolution = n;
    OfflineSettings().Channels = 1;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    MemoryStream silence(std::vector<float>(static_cast<size_t>(count) + 10, 0.0f));
    SpectralRunRequest q;
    q.mode = 0;
    q.streamA = &silence;
    q.count = count;
    q.checkLength = count;
    q.totalLength = count + 10;
    ASSERT_EQ(OfflineFFTRun(q), 1);
    EXPECT_FLOAT_EQ(OfflineBuffers().inStatic[100], 100.0f / (n * static_cast<float>(c.divisor)));
  }
  AnalysisFraming f;
  EXPECT_FALSE(RangeAnalysisFraming(3, n, 5000, &f));
}

TEST_F(OfflineRun, TooShortRangesAreRefusedOnce) {
  OfflineSettings().Resolution = 2048;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  MemoryStream s(std::vector<float>(1000, 1.0f));
  SpectralRunRequest q;
  q.mode = 0;
  q.streamA = &s;
  q.count = q.checkLength = q.totalLength = 1000;
  EXPECT_EQ(OfflineFFTRun(q), 1);
  EXPECT_EQ(OfflineFFTRun(q), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], kRangeTooShortA);
  EXPECT_EQ(s.lastRead(), -1);
}

// The length checks of the range analysis with precision 0 and 1: below
// 3/4 of N a refusal (text A at 2048, C above it), none below 2048 points;
// precision 2 analyses any length.
TEST_F(OfflineRun, TheRangeAnalysisRefusesRangesBelowThreeQuartersOfTheFrame) {
  const struct {
    int16_t precision;
    int32_t n;
    int64_t length;
    const char* refusal;  // nullptr: analysed
  } cases[] = {
      {0, 2048, 1535, kRangeTooShortA}, {0, 2048, 1536, nullptr}, {1, 2048, 1535, kRangeTooShortA},
      {1, 2048, 1536, nullptr},         {0, 4096, 3071, kRangeTooShortC}, {0, 4096, 3072, nullptr},
      {1, 8192, 6143, kRangeTooShortC}, {0, 1024, 767, nullptr},  {1, 1024, 500, nullptr},
      {2, 2048, 1000, nullptr},         {2, 4096, 100, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "precision " << c.precision << " N " << c.n << " length " << c.length);
    OfflineSettings().Resolution = c.n;
    OfflineSettings().Analyse_Precision = c.precision;
    OfflineSettings().Channels = 1;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineBuffers().lengthMessageArmed = 1;
    Messages().clear();
    MemoryStream s(std::vector<float>(static_cast<size_t>(c.length), 1.0f));
    SpectralRunRequest q;
    q.mode = 0;
    q.streamA = &s;
    q.count = q.checkLength = q.totalLength = c.length;
    EXPECT_EQ(OfflineFFTRun(q), 1);
    if (c.refusal != nullptr) {
      EXPECT_EQ(s.lastRead(), -1);
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0], c.refusal);
    } else {
      EXPECT_NE(s.lastRead(), -1);
      EXPECT_TRUE(Messages().empty());
    }
  }
}

// ---- the dehiss kernel ------------------------------------------------------------------

TEST(DehissKernel, GainsOfTheBins) {
  OfflineSpectralSettings s;
  struct Case {
    float absorption, mix;
    int16_t inverse;
    float magnitudeOverT;  // 0: far below the threshold
    float expected;        // < 0: 0.5 D + u
  };
  const float u30 = std::pow(10.0f, -1.5f);
  for (const Case c : {Case{1, 0, 0, 0.001f, 1.0f}, Case{1, 0, 0, 50.0f, 1.0f}, Case{40, 30, 0, 0.001f, u30},
                       Case{40, 30, 0, 2.0f, -1.0f}, Case{40, 30, 1, 0.5f, 1.0f}, Case{40, 30, 1, 4.0f, 0.25f}}) {
    s.absorption = c.absorption;
    s.mix = c.mix;
    s.inverse = c.inverse;
    const DehissKernelGains g = MakeDehissKernelGains(s);
    const float expected = c.expected < 0 ? 0.5f * g.depth + g.floor : c.expected;
    EXPECT_NEAR(DehissBinGain(g, c.magnitudeOverT * g.threshold), expected, 1e-5f) << c.absorption << " " << c.mix;
  }
}

TEST(DehissKernel, IdentityAndBypassThroughTheTransform) {
  constexpr int32_t n = 256;
  rx::dsp::RealFFTSpec* fft = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&fft, 8, true), 0);
  std::vector<float> block(n + 2), mags(n / 2);
  const std::vector<float> in = Sine(n, 0.07, 3000.0f);
  for (int16_t bypass : {0, 1}) {
    OfflineSpectralSettings s;
    s.absorption = bypass ? 80.0f : 1.0f;
    s.mix = bypass ? 30.0f : 0.0f;
    s.bypassDehiss = bypass;
    std::copy(in.begin(), in.end(), block.begin());
    DehissSpectrumBlock(block.data(), n, mags.data(), MakeDehissKernelGains(s), fft);
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(block[i], in[i], 0.01f) << bypass << " " << i;
  }
  rx::dsp::RealFFTSpecFree(fft);
}

// A block of a loud tone (far above the threshold) and a quiet one (far
// below): every bin's magnitude is handed back, and each bin is scaled by
// its own gain, so the loud tone keeps depth + floor of itself less a
// little and the quiet one only the floor.
TEST(DehissKernel, EachBinIsScaledByTheGainOfItsOwnMagnitude) {
  constexpr int32_t n = 256;
  rx::dsp::RealFFTSpec* fft = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&fft, 8, true), 0);
  OfflineSpectralSettings s;
  s.absorption = 40.0f;
  s.mix = 30.0f;
  const DehissKernelGains g = MakeDehissKernelGains(s);
  ASSERT_GT(g.threshold, 0.0f);
  // A sine of amplitude A at bin k has the magnitude A n / 2.
  const int loudBin = 20, quietBin = 90;
  const double loud = 50.0 * g.threshold * 2 / n, quiet = 0.02 * g.threshold * 2 / n;
  std::vector<float> in(n);
  for (int32_t i = 0; i < n; ++i)
    in[i] = static_cast<float>(loud * std::sin(2 * M_PI * loudBin * i / n) + quiet * std::sin(2 * M_PI * quietBin * i / n));
  std::vector<float> block(n + 2), mags(n / 2, -1.0f);
  std::copy(in.begin(), in.end(), block.begin());
  DehissSpectrumBlock(block.data(), n, mags.data(), g, fft);
  // The tones' magnitudes, and every other bin about nothing.
  EXPECT_NEAR(mags[loudBin], 50.0f * g.threshold, 0.01f * 50.0f * g.threshold);
  EXPECT_NEAR(mags[quietBin], 0.02f * g.threshold, 0.05f * 0.02f * g.threshold);
  for (int32_t k = 0; k < n / 2; ++k) {
    if (k == loudBin || k == quietBin) continue;
    EXPECT_GE(mags[k], 0.0f) << k;
    EXPECT_LT(mags[k], 0.001f * g.threshold) << k;
  }
  // What is left of each tone: its correlation with the sine of its bin.
  auto amplitude = [&](int bin) {
    double c = 0;
    for (int32_t i = 0; i < n; ++i) c += block[i] * std::sin(2 * M_PI * bin * i / n);
    return c * 2 / n;
  };
  const double loudGain = DehissBinGain(g, mags[loudBin]), quietGain = DehissBinGain(g, mags[quietBin]);
  EXPECT_NEAR(quietGain, g.floor, 1e-6);
  EXPECT_GT(loudGain, 0.9 * (g.depth + g.floor));
  EXPECT_NEAR(amplitude(loudBin), loud * loudGain, 0.01 * loud);
  EXPECT_NEAR(amplitude(quietBin), quiet * quietGain, 0.05 * quiet);
  rx::dsp::RealFFTSpecFree(fft);
}

TEST_F(OfflineRun, DehisserCurvesCoverEveryBinUpToTheTop) {
  // The expected result, the threshold line and the level figure's filter
  // reach all N/2 bins at every size, the highest bin included.
  struct Case {
    int32_t n;
    float absorption;
    float spectrumMin;
  };
  for (const Case c : {Case{256, 10.0f, 0.0f}, Case{2048, 1.0f, 0.25f}, Case{131072, 100.0f, 3.0f}}) {
    SCOPED_TRACE(c.n);
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineSettings().Resolution = c.n;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineSpectralBuffers& b = OfflineBuffers();
    const int32_t half = c.n / 2;
    for (int32_t k = 0; k < half; ++k) b.inStatic[k] = 0.001f * static_cast<float>(k % 4000);
    std::fill(b.filterStatic, b.filterStatic + half, 0.5f);
    b.spectrumMin = c.spectrumMin;
    OfflineSettings().absorption = c.absorption;
    UpdateDehissThresholdCurve();
    const float o = std::pow(10.0f, 0.02f * c.absorption) - 1.0f;
    int wrong = 0;
    for (int32_t k = 0; k < half; ++k) {
      const float d = b.inStatic[k] - o;
      wrong += b.outStatic[k] != (d > 0.0f ? d : 0.0001f) || b.filterStart[k] != o + c.spectrumMin;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(b.filterStart[half - 1], o + c.spectrumMin);

    // The level figure in both directions and back to 0 (which gives -1 dB).
    for (const float level : {-6.0f, 12.0f, 0.0f, -40.0f}) {
      OfflineSettings().levelFigure = level;
      ApplyFilterLevelFigure();
      const float g = std::pow(10.0f, 0.05f * (level > 0.0f ? level : level - 1.0f));
      wrong = 0;
      for (int32_t k = 0; k < half; ++k) wrong += std::fabs(b.filterStatic[k] - 0.5f * g) > 1e-4f * g;
      EXPECT_EQ(wrong, 0) << level;
      EXPECT_NEAR(b.filterStatic[half - 1], 0.5f * g, 1e-4f * g) << level;
    }
  }
}

// ---- curve sets and buffers --------------------------------------------------------------

TEST_F(OfflineRun, SizeChangesResampleTheCurves) {
  OfflineSettings().Resolution = 2048;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (int32_t k = 0; k < 1024; ++k) {
    b.filterStatic[k] = static_cast<float>(k);
    b.inStatic[k] = 5.0f;
  }
  OfflineSettings().Resolution = 4096;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  EXPECT_EQ(b.filterStatic[0], 0.0f);
  EXPECT_EQ(b.filterStatic[1], 0.0f);
  EXPECT_EQ(b.filterStatic[2], 1.0f);
  EXPECT_EQ(b.filterStatic[2047], 1023.0f);
  EXPECT_EQ(b.inStatic[3], 0.0f);
  OfflineSettings().Resolution = 2048;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  EXPECT_EQ(b.filterStatic[5], 5.0f);  // (5 + 5) / 2
  EXPECT_EQ(b.allocatedSize, 2048);
  EXPECT_EQ(b.resolutionIndex, 3);
  OfflineSettings().Resolution = 262144;  // beyond the dialog's sizes: no run takes it
  EXPECT_FALSE(AllocOfflineSpectralBuffers());
  OfflineSettings().Resolution = 3000;  // no power of two
  EXPECT_FALSE(AllocOfflineSpectralBuffers());
}

// Runs one after the other at two sizes and again at the same size: each
// halves the tone as a lone run of its size does, sample for sample, and
// holds the buffers of its own size only.
TEST_F(OfflineRun, RunsOfTwoSizesAndRerunsGiveWhatALoneRunGives) {
  const std::vector<float> in = Sine(12000, 0.013, 8000.0f);
  const int64_t before = rx::MemTypeTotal(kMemWorkBuffer);
  struct Lone {
    std::vector<float> out;
    int64_t held;
  };
  std::map<int32_t, Lone> lone;
  for (const int32_t n : {512, 1024}) {
    FreeOfflineSpectralBuffers();
    OfflineSettings().Resolution = n;
    FlatFilter(0.5f);
    MemoryStream s(in, true);
    ASSERT_EQ(Run(&s, 2000, 8000), 1);
    lone[n] = {s.values(), rx::MemTypeTotal(kMemWorkBuffer) - before};
  }
  FreeOfflineSpectralBuffers();
  for (const int32_t n : {512, 1024, 1024, 512, 512}) {
    SCOPED_TRACE(n);
    OfflineSettings().Resolution = n;
    FlatFilter(0.5f);
    MemoryStream s(in, true);
    ASSERT_EQ(Run(&s, 2000, 8000), 1);
    EXPECT_EQ(MaxError(s.values(), lone[n].out, 0, 12000), 0.0);
    EXPECT_NEAR(Rms(s.values(), 4000, 8000) / Rms(in, 4000, 8000), 0.5, 0.01);
    EXPECT_EQ(rx::MemTypeTotal(kMemWorkBuffer) - before, lone[n].held);
  }
}

TEST_F(OfflineRun, InvertLimitAndVolume) {
  OfflineSettings().Resolution = 1024;
  OfflineSettings().Mode = 2;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (int32_t k = 0; k < 512; ++k) {
    b.inStatic[k] = 1.0f;
    b.inEnd[k] = 1.5f;
    b.inStart[k] = 2.0f;
    b.filterStart[k] = 0.5f;
  }
  OfflineInvertFilter();
  // 2 x 2 = 4 per bin against the larger analysis sum, 1.5 per bin.
  double sum = 0.0;
  for (int32_t k = 0; k < 512; ++k) sum += b.outStart[k];
  EXPECT_NEAR(sum, 1.5 * 512, 1e-2);
  EXPECT_NEAR(b.filterStart[7], 0.75f, 1e-6f);

  OfflineBuffers().filterStart[0] = 2.0f;
  OfflineSettings().Vol = 6.0f;
  OfflineApplyFilterVolume();
  EXPECT_NEAR(b.filterStart[0], 2.0f * 1.99526f, 1e-4f);
  EXPECT_NEAR(b.filterStatic[9], 1.99526f, 1e-4f);
  EXPECT_NEAR(b.outStatic[9], 1.99526f, 1e-4f);
  OfflineSettings().Vol = 0.0f;
  OfflineApplyFilterVolume();
  EXPECT_NEAR(b.filterStart[0], 2.0f, 1e-5f);
  EXPECT_NEAR(b.filterStatic[9], 1.0f, 1e-6f);
}

// The limit scales the set of the current Mode (1 static, 2 start, 3 end;
// any other the static one) down to the larger of the static and the end
// analysis sums, over the view's bins; the other sets and the bins past the
// view stay.
TEST_F(OfflineRun, TheLimitTakesTheSetOfTheModeOverTheViewsBins) {
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  float* in[3] = {b.inStatic, b.inStart, b.inEnd};
  float* filter[3] = {b.filterStatic, b.filterStart, b.filterEnd};
  float* out[3] = {b.outStatic, b.outStart, b.outEnd};
  const struct {
    int16_t mode;
    int set;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    OfflineSettings().Mode = c.mode;
    for (int set = 0; set < 3; ++set)
      for (int32_t k = 0; k <= 512; ++k) {
        in[set][k] = set == 2 ? 1.5f : 1.0f;  // the bound: 1.5 a bin
        filter[set][k] = 6.0f;
        out[set][k] = 6.0f;
      }
    OfflineLimitFilterGain();
    for (int set = 0; set < 3; ++set)
      for (int32_t k : {0, 511}) {
        const bool own = set == c.set;
        EXPECT_NEAR(out[set][k], own ? 1.5f : 6.0f, 1e-5f) << set << " " << k;
        EXPECT_NEAR(filter[set][k], own ? 1.5f / in[set][k] : 6.0f, 1e-5f) << set << " " << k;
      }
    for (int set = 0; set < 3; ++set) EXPECT_EQ(out[set][512], 6.0f) << set;
  }
  // Volume and invert stop at the view's last bin as well.
  for (int set = 0; set < 3; ++set)
    for (int32_t k = 0; k <= 512; ++k) {
      in[set][k] = set == 0 ? 4.0f : 1.0f;  // a bound the inverted filter stays under
      filter[set][k] = 0.5f;
      out[set][k] = 0.5f;
    }
  OfflineSettings().Mode = 3;
  OfflineSettings().Vol = 0.0f;
  OfflineApplyFilterVolume();
  OfflineInvertFilter();
  for (int32_t k : {0, 300, 511}) {
    EXPECT_EQ(filter[2][k], 2.0f) << k;
    EXPECT_EQ(out[2][k], 2.0f) << k;
  }
  EXPECT_EQ(filter[0][300], 0.5f);
  for (int set = 0; set < 3; ++set) {
    EXPECT_EQ(filter[set][512], 0.5f) << set;
    EXPECT_EQ(out[set][512], 0.5f) << set;
  }
}

// The output volume goes into the filter curve of every set, each bin up
// to the last, and each output follows its filter; a second volume takes
// the first back out before it goes in.
TEST_F(OfflineRun, TheVolumeReachesEveryBinOfEverySet) {
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  float* in[3] = {b.inStatic, b.inStart, b.inEnd};
  float* filter[3] = {b.filterStatic, b.filterStart, b.filterEnd};
  float* out[3] = {b.outStatic, b.outStart, b.outEnd};
  for (int set = 0; set < 3; ++set)
    for (int32_t k = 0; k < 512; ++k) {
      in[set][k] = 1.0f + set;
      filter[set][k] = 0.5f * (set + 1);
    }
  for (const float db : {6.0f, -12.0f, 0.0f}) {
    SCOPED_TRACE(db);
    OfflineSettings().Vol = db;
    OfflineApplyFilterVolume();
    const float g = std::pow(10.0f, db * 0.05f);
    for (int set = 0; set < 3; ++set)
      for (int32_t k : {0, 255, 511}) {
        EXPECT_NEAR(filter[set][k], 0.5f * (set + 1) * g, 1e-4f) << set << " " << k;
        EXPECT_NEAR(out[set][k], (1.0f + set) * 0.5f * (set + 1) * g, 1e-4f) << set << " " << k;
      }
    EXPECT_NEAR(b.appliedLevel, g, 1e-6f);
  }
}

// Match turns each set's filter curve into the ratio of what it held to the
// set's own analysis, scaled to a mean of 1: a filter that is its analysis
// times a set's own factor becomes flat, in every set.
TEST_F(OfflineRun, MatchMakesEverySetsFilterTheRatioToItsAnalysis) {
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  float* in[3] = {b.inStatic, b.inStart, b.inEnd};
  float* filter[3] = {b.filterStatic, b.filterStart, b.filterEnd};
  for (int set = 0; set < 3; ++set)
    for (int32_t k = 0; k < 512; ++k) {
      in[set][k] = 100.0f + 50.0f * std::sin(0.05f * k) + 10.0f * set;
      filter[set][k] = in[set][k] * (2.0f + set);
    }
  OfflineMatchAllSets();
  for (int set = 0; set < 3; ++set)
    for (int32_t k : {1, 100, 255, 300}) EXPECT_NEAR(filter[set][k], 1.0f, 0.02f) << set << " " << k;
}

TEST_F(OfflineRun, ReleasesFreeEverythingOnce) {
  const int64_t before = rx::MemTypeTotal(kMemWorkBuffer);
  OfflineSettings().Resolution = 1024;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  MemoryStream s(Sine(5000, 0.02, 1000.0f));
  ASSERT_EQ(Run(&s, 0, 5000), 1);
  EXPECT_GT(rx::MemTypeTotal(kMemWorkBuffer), before);
  // OK without a run: the pending release frees all of it.
  OfflineBuffers().pendingRun = 1;
  EXPECT_EQ(ReleaseOfflineSpectralBuffers(), 1);
  EXPECT_EQ(rx::MemTypeTotal(kMemWorkBuffer), before);
  EXPECT_EQ(ReleaseOfflineSpectralBuffers(), 0);
  EXPECT_EQ(FreeOfflineSpectralBuffers(), 1);
  EXPECT_EQ(rx::MemTypeTotal(kMemWorkBuffer), before);
  // A fresh block (a dialog just opened) still frees what it holds.
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineBuffers().fresh = 1;
  FreeOfflineSpectralBuffers();
  EXPECT_EQ(rx::MemTypeTotal(kMemWorkBuffer), before);
}

// ---- the real-time test -------------------------------------------------------------------

class OfflineTest : public OfflineRun {
 protected:
  // One call as the refill makes it.
  int32_t Call(MemoryStream* s, int64_t count, int32_t values) {
    OfflineTestState().testFlag = 1;
    OfflineTestState().valuesPerBuffer = values;
    SpectralRunRequest q;
    q.streamA = s;
    q.count = count;
    q.totalLength = static_cast<int64_t>(s->values().size());
    return OfflineFFTRun(q);
  }
};

TEST_F(OfflineTest, SoundLagsTwoWindowsAndShortRangesLoop) {
  OfflineSettings().Resolution = 256;
  OfflineSettings().Edit_Mode = 1;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineRunState().engineState = 1;
  const int32_t l = 256;
  std::vector<float> impulse(100, 0.0f);  // shorter than a block: loops every 100 frames
  impulse[0] = 20000.0f;
  MemoryStream s(impulse);
  std::vector<float> heard;
  for (int call = 0; call < 12; ++call) {
    ASSERT_EQ(Call(&s, 100, 256), 1);
    heard.insert(heard.end(), OfflineBuffers().staging, OfflineBuffers().staging + 256);
  }
  int64_t first = -1;
  for (size_t i = 0; i < heard.size(); ++i)
    if (std::fabs(heard[i]) > 5000.0f) {
      first = static_cast<int64_t>(i);
      break;
    }
  EXPECT_NEAR(static_cast<double>(first), 2.0 * l, 2.0);
  EXPECT_GT(std::fabs(heard[first + 100]), 5000.0f);  // the next loop
  EXPECT_GT(std::fabs(heard[first + 200]), 5000.0f);
}

// The test plays what its input choice takes of a stereo range, from an
// interleaved stream and from two streams alike: both channels, their mix,
// or the left or the right alone, each frame of the range in turn (the
// range loops), two windows late.
TEST_F(OfflineTest, EachInputChoiceTakesItsChannelsFromEitherStereoLayout) {
  constexpr int64_t kFrames = 100;  // the range, looping
  using Signal = double (*)(int64_t);
  const Signal left = [](int64_t i) { return 8000.0 * std::sin(2 * 3.14159265358979 * 3 * i / 100); };
  const Signal right = [](int64_t i) { return 6000.0 * std::sin(2 * 3.14159265358979 * 7 * i / 100 + 1); };
  const Signal mix = [](int64_t i) {
    return (8000.0 * std::sin(2 * 3.14159265358979 * 3 * i / 100) +
            6000.0 * std::sin(2 * 3.14159265358979 * 7 * i / 100 + 1)) * 0.5;
  };
  std::vector<float> interleaved, a, b;
  for (int64_t i = 0; i < kFrames; ++i) {
    interleaved.push_back(static_cast<float>(left(i)));
    interleaved.push_back(static_cast<float>(right(i)));
    a.push_back(static_cast<float>(left(i)));
    b.push_back(static_cast<float>(right(i)));
  }
  const struct {
    int32_t choice, channel;
    int channels;   // values per output frame
    Signal first;   // what the first value of a frame carries
    Signal second;  // and the second
  } choices[] = {
      {2, 0, 2, left, right},
      {1, 0, 1, mix, nullptr},
      {0, 0, 1, left, nullptr},
      {0, 1, 1, right, nullptr},
  };
  for (const int32_t layout : {2, 1}) {
    for (const auto& c : choices) {
      SCOPED_TRACE(::testing::Message() << "layout " << layout << ", choice " << c.choice << ", channel " << c.channel);
      FreeOfflineSpectralBuffers();
      OfflineTestState() = SpectralTestState{};
      OfflineRunState() = SpectralRunState{};
      OfflineSettings().Resolution = 256;
      OfflineSettings().Edit_Mode = 1;
      FlatFilter(1.0f);
      OfflineRunState().engineState = 1;
      OfflineTestState().inputChoice = c.choice;
      OfflineTestState().testChannel = c.channel;
      MemoryStream one(interleaved), l(a), r(b);
      std::vector<float> heard;
      for (int call = 0; call < 16; ++call) {
        OfflineTestState().testFlag = 1;
        OfflineTestState().valuesPerBuffer = 256;
        SpectralRunRequest q;
        q.layout = layout;
        q.streamA = layout == 2 ? &one : &l;
        q.streamB = layout == 2 ? nullptr : &r;
        q.progressB = 2;
        q.count = kFrames;
        q.totalLength = kFrames;
        ASSERT_EQ(OfflineFFTRun(q), 1);
        heard.insert(heard.end(), OfflineBuffers().staging, OfflineBuffers().staging + 256);
      }
      // The lag that fits best, then every frame of two loops at it.
      const int64_t frames = static_cast<int64_t>(heard.size()) / c.channels;
      const int64_t from = frames - 2 * kFrames;
      auto error = [&](int64_t lag) {
        double e = 0;
        for (int64_t j = from; j < frames; ++j) {
          const int64_t at = ((j - lag) % kFrames + kFrames) % kFrames;
          e = std::max(e, std::fabs(heard[static_cast<size_t>(j * c.channels)] - c.first(at)));
          if (c.second != nullptr)
            e = std::max(e, std::fabs(heard[static_cast<size_t>(j * c.channels + 1)] - c.second(at)));
        }
        return e;
      };
      int64_t best = 0;
      for (int64_t lag = 0; lag < kFrames; ++lag)
        if (error(lag) < error(best)) best = lag;
      EXPECT_LT(error(best), 40.0) << "at a lag of " << best << " frames modulo the loop";
      EXPECT_EQ(best, (2 * 256) % kFrames) << "two windows late";
    }
  }
}

TEST_F(OfflineTest, BacklogShrinksTheNextCall) {
  OfflineSettings().Resolution = 256;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineRunState().engineState = 1;
  MemoryStream s(Sine(5000, 0.01, 1000.0f));
  // Each call computes a margin of blocks more than one buffer takes; the
  // backlog that builds up in the ring trims later calls.
  bool trimmed = false;
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(Call(&s, 5000, 64), 1);
    const SpectralTestState& t = OfflineTestState();
    if (i > 0 && OfflineRunState().blockCounter < t.blocksPerCall - 1) trimmed = true;
    ASSERT_LT(t.ringWrite - t.ringRead, 4 * OfflineRunState().hop) << "call " << i;  // the ring does not run away
    ASSERT_GE(t.ringWrite - t.ringRead, 0) << "call " << i;                          // nor runs dry
  }
  EXPECT_TRUE(trimmed);
  ResetOfflineSpectralRunState();
  EXPECT_EQ(OfflineRunState().engineState, -1);
}

// The morph follows the looping range: it starts again each time the test
// has read the range's last frame, so its position never runs past one loop.
TEST_F(OfflineTest, MorphStartsAgainWithEveryLoopOfTheRange) {
  OfflineSettings().Resolution = 256;
  OfflineSettings().Filter_Precision = 3;  // the play position leaves the morph alone
  OfflineSettings().Mode = 2;  // a morph from the start set to the end set
  OfflineSettings().Morph_Mode = 1;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineRunState().engineState = 1;
  struct Case {
    int64_t count;
  };
  for (const Case c : {Case{1000}, Case{1024}, Case{300}}) {
    SCOPED_TRACE(c.count);
    MemoryStream s(Sine(c.count, 0.02, 1000.0f));
    OfflineBuffers().morphBlock = 1.0f;
    float highest = 0.0f;
    int restarts = 0;
    float previous = OfflineBuffers().morphBlock;
    for (int call = 0; call < 40; ++call) {
      ASSERT_EQ(Call(&s, c.count, 256), 1);
      const float k = OfflineBuffers().morphBlock;
      if (k < previous) ++restarts;
      highest = std::max(highest, k);
      previous = k;
    }
    const int32_t hop = OfflineRunState().hop;
    EXPECT_GT(restarts, 0);
    EXPECT_LE(highest, static_cast<float>(c.count / hop + 4));
  }
}

// While the test plays, a play position that went back starts the morph
// again at precisions 0 and 2; at the others, standing or going on, or
// outside the test, the morph steps one block on.
TEST_F(OfflineTest, APlayPositionGoneBackStartsTheMorphAgainAtPrecisions0And2) {
  const struct {
    const char* what;
    int32_t testFlag, precision;
    int64_t now;
    float morph;  // after a step from block 7, the last position 500
  } cases[] = {
      {"precision 0, back", 1, 0, 499, 2},   {"precision 2, back", 1, 2, 400, 2},
      {"precision 1, back", 1, 1, 400, 8},   {"precision 3, back", 1, 3, 400, 8},
      {"precision 0, standing", 1, 0, 500, 8}, {"precision 2, on", 1, 2, 600, 8},
      {"not testing, back", 0, 0, 400, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineSettings().Filter_Precision = c.precision;
    OfflineTestState().testFlag = c.testFlag;
    OfflineTestState().lastPlayPosition = 500;
    OfflineTestState().playPosition = c.now;
    OfflineBuffers().morphBlock = 7.0f;
    AdvanceMorphPosition();
    EXPECT_FLOAT_EQ(OfflineBuffers().morphBlock, c.morph);
    EXPECT_EQ(OfflineTestState().lastPlayPosition, c.testFlag != 0 ? c.now : 500);
  }
  OfflineTestState().testFlag = 0;
}

// The real-time test's blocks per call: a buffer's values over the hop plus
// a margin of 3 for precision 3 and 7, of 3 for 5 and 10 up to N 8192 and 2
// above, of 2 for the others.
TEST_F(OfflineTest, BlocksPerCallAddTheMarginOfThePrecision) {
  const struct {
    int32_t precision, n, margin;
  } cases[] = {
      {3, 256, 3},   {7, 256, 3},     {5, 8192, 3}, {5, 16384, 2}, {10, 8192, 3},
      {10, 16384, 2}, {2, 256, 2},    {4, 256, 2},  {8, 256, 2},   {3, 16384, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "precision " << c.precision << " N " << c.n);
    OfflineSettings().Resolution = c.n;
    OfflineSettings().Filter_Precision = c.precision;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineRunState().engineState = 1;
    MemoryStream s(Sine(3 * c.n, 0.01, 1000.0f));
    ASSERT_EQ(Call(&s, 3 * c.n, 2048), 1);
    const int32_t hop = OfflineRunState().hop;
    ASSERT_GT(hop, 0);
    EXPECT_EQ(OfflineTestState().blocksPerCall, 2048 / hop + c.margin);
    ResetOfflineSpectralRunState();
  }
  // An empty range plays nothing.
  OfflineSettings().Resolution = 256;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineRunState().engineState = 1;
  MemoryStream s(Sine(1024, 0.01, 1000.0f));
  EXPECT_EQ(Call(&s, 0, 2048), 0);
}

// The bank's windows, tap for tap: a Hamming-tapered sinc of main lobe N
// (analysis, summing to 2) and of the hop (synthesis, scaled by the
// analysis sum / 2), over -H..H, the sinc with pi as 3.14159.
TEST_F(OfflineTest, TheFilterBankWindowsTapForTap) {
  for (int32_t precision : {3, 7, 2}) {
    SCOPED_TRACE(precision);
    OfflineSettings().Resolution = 256;
    OfflineSettings().Filter_Precision = precision;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineRunState().engineState = 1;
    MemoryStream s(Sine(1024, 0.01, 1000.0f));
    ASSERT_EQ(Call(&s, 1024, 256), 1);
    const SpectralRunState& r = OfflineRunState();
    const int32_t h = r.half, n = r.fftSize, m = r.hop;
    ASSERT_EQ(h, (r.windowLength - 1) / 2);
    auto tap = [&](int32_t i, int32_t lobe) {
      if (i == 0) return 1.0;
      const double hamming = 0.54 + 0.46 * std::cos(M_PI * i / h);
      return hamming * lobe * std::sin(3.14159 * i / lobe) / (3.14159 * i);
    };
    double sum = 0.0;
    for (int32_t i = -h; i <= h; ++i) sum += tap(std::abs(i), n);
    const double k = 2.0 / sum;
    const float* a = r.analysisWindow + h;
    const float* y = r.synthesisWindow + h;
    double got = 0.0;
    for (int32_t i = -h; i <= h; ++i) got += a[i];
    EXPECT_NEAR(got, 2.0, 1e-4);
    for (int32_t i : {-h, -h + 1, -1, 0, 1, h / 2, h - 1, h}) {
      EXPECT_NEAR(a[i], tap(std::abs(i), n) * k, 1e-6 + 1e-5 * std::fabs(tap(std::abs(i), n) * k)) << "tap " << i;
      EXPECT_NEAR(y[i], tap(std::abs(i), m) / k, 1e-5 + 1e-5 * std::fabs(tap(std::abs(i), m) / k)) << "tap " << i;
    }
    ResetOfflineSpectralRunState();
  }
}

// Which settings the filter run's step takes: Mode 1 the static filter,
// Mode 2 and 3 the morph of Morph_Mode 1..4; any other Mode or Morph_Mode
// leaves the blocks as they are. Every set's filter is a flat 0.5 (-6 dB).
TEST_F(OfflineRun, TheFilterStepByModeAndMorphMode) {
  const struct {
    int16_t mode, morph;
    double db;
  } cases[] = {
      {0, 1, 0.0},  {1, 0, -6.02}, {2, 1, -6.02}, {3, 1, -6.02}, {4, 1, 0.0},
      {2, 0, 0.0},  {3, 5, 0.0},   {2, 2, -6.02}, {3, 3, -6.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Mode " << c.mode << " Morph_Mode " << c.morph);
    OfflineSettings().Resolution = 1024;
    OfflineSettings().Filter_Precision = 3;
    OfflineSettings().Edit_Mode = 2;
    OfflineSettings().Mode = c.mode;
    OfflineSettings().Morph_Mode = c.morph;
    FlatFilter(0.5f);
    const std::vector<float> tone = Sine(30000, 0.031, 12000.0f);
    MemoryStream s(tone);
    ASSERT_EQ(Run(&s, 0, 30000), 1);
    const double db = 20.0 * std::log10(Rms(s.values(), 5000, 25000) / Rms(tone, 5000, 25000));
    EXPECT_NEAR(db, c.db, 0.1);
  }
}

}  // namespace
