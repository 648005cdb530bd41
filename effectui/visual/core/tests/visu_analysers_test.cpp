// The analysers against signals whose answer is known: a sine's spectrum
// (checked against a direct DFT in double precision), channel relations of
// the correlation and direction meters, the bit usage of a 16-bit file that
// sox made, the peak meter's clip counting and hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_bit_analyser.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_peak_analyser.h"
#include "effectui/visual/core/visu_scope_analysers.h"
#include "effectui/visual/core/visu_frequency_analyser.h"
#include "effectui/visual/core/visu_stereo_analysers.h"
#include "effectui/visual/core/visu_window_list.h"
#include "platform/testing/test_env.h"

namespace rx {
namespace {

constexpr double kPi = std::numbers::pi;

double g_now = 0;
double TestClock() { return g_now; }

// A record group with one analyser of type T registered.
template <class T>
struct Group {
  Group() : list(kVisuGroupRecord) {
    (void)list.SetRingFormat(kVisuMinRingFrames, 2);
    auto a = std::make_unique<T>(&list);
    analyser = a.get();
    id = list.Register(std::move(a), 0);
  }
  void Write(const std::vector<float>& stereo) {
    const auto frames = static_cast<int32_t>(stereo.size() / 2);
    for (int32_t at = 0; at < frames; at += 4096) {
      const int32_t n = std::min(4096, frames - at);
      ASSERT_EQ(list.Write(false, false, stereo.data() + 2 * at, kVisuFormatFloat, 2, 4096, 0, n, 0, 0), n);
    }
  }
  VisuWindowList list;
  T* analyser = nullptr;
  uint32_t id = 0;
};

std::vector<float> Stereo(int32_t frames, double (*left)(int), double (*right)(int)) {
  std::vector<float> v(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    v[2 * i] = static_cast<float>(left(i));
    v[2 * i + 1] = static_cast<float>(right(i));
  }
  return v;
}

// A spectrum request of the settings into the whole of `spectrum`.
VisuResult SpectrumResult(const VisuSettings& settings, std::vector<float>& spectrum) {
  VisuResult result{};
  result.kind = kVisuResultSpectrum;
  result.settings = &settings;
  result.spectrum = spectrum.data();
  result.spectrumLength = static_cast<int32_t>(spectrum.size());
  return result;
}

double Sine(int i) { return 0.5 * std::sin(2 * kPi * 441.0 * i / 44100.0); }
double Minus(int i) { return -Sine(i); }
double Zero(int) { return 0; }
double Half(int) { return 0.5; }
double MinusHalf(int) { return -0.5; }

TEST(VisuAnalysers, TheSpectrumPeaksAtTheSineBinWithTheLevelOfADirectTransform) {
  constexpr int32_t n = 2048;
  Group<VisuAnalFft> g;
  ASSERT_TRUE(g.analyser->Configure(kVisuReadStreaming, n, 0, 0));
  // Bin 64 of 2048 at 44100 Hz: 1378.125 Hz, amplitude 0.8 in both channels.
  std::vector<float> stereo(static_cast<size_t>(n) * 4);
  for (int i = 0; i < 2 * n; ++i) stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(0.8 * std::sin(2 * kPi * 64 * i / n));
  g.Write(stereo);
  VisuSettings settings;
  settings.flags = 0;              // the plain spectrum
  settings.fftSmoothingId = kVisuWindowHann;
  std::vector<float> spectrum(n / 2 + 1);
  VisuResult result;
  result.kind = kVisuResultSpectrum;
  result.settings = &settings;
  result.spectrum = spectrum.data();
  result.spectrumLength = n / 2 + 1;
  // The first tick takes the window over from the settings; the next analyses with it.
  (void)g.list.Analyse(g.id, result);
  g.Write(stereo);
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  int peak = 0;
  for (int k = 1; k <= n / 2; ++k)
    if (spectrum[k] > spectrum[peak]) peak = k;
  EXPECT_EQ(peak, 64);
  // A Hann-windowed DFT of one block, in double, by the definition.
  for (int k : {0, 60, 63, 64, 65, 100}) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      const double x = 0.8 * std::sin(2 * kPi * 64 * i / n) * 0.5 * (1 - std::cos(2 * kPi * i / n));
      re += x * std::cos(2 * kPi * k * i / n);
      im -= x * std::sin(2 * kPi * k * i / n);
    }
    const double want = std::hypot(re, im) / n;
    EXPECT_NEAR(spectrum[k], want, 1e-4 + want * 1e-3) << "bin " << k;
  }
  EXPECT_NEAR(spectrum[64], 0.2, 1e-3) << "a Hann window halves the amplitude, the one-sided bin halves again";
}

// As band meters the spectrum fills one record a band; the 1378 Hz tone
// shows in the band of the 1000 Hz edge, which goes on to the next edge
// (2000 Hz) as it is alone in its bin. Without band edges there is
// nothing to fill.
TEST(VisuAnalysers, TheSpectrumAsBandMetersFillsARecordABand) {
  constexpr int32_t n = 2048;
  Group<VisuAnalFft> g;
  ASSERT_TRUE(g.analyser->Configure(kVisuReadStreaming, n, 4, 0));
  std::vector<float> stereo(static_cast<size_t>(n) * 4);
  for (int i = 0; i < 2 * n; ++i) stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(0.8 * std::sin(2 * kPi * 64 * i / n));
  VisuSettings settings;
  settings.flags = static_cast<int32_t>(kVisuBandsToMeters);
  settings.fftSmoothingId = kVisuWindowHann;
  const float edges[4] = {100, 1000, 2000, 22050};
  MeterBand records[5];
  records[4].w[0] = -5;
  VisuResult result;
  result.kind = kVisuResultSpectrum;
  result.settings = &settings;
  result.bandEdges = edges;
  result.records = records;
  result.recordCount = 5;
  g.Write(stereo);
  (void)g.list.Analyse(g.id, result);
  g.Write(stereo);
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  for (const int b : {0, 2, 3}) EXPECT_GT(records[1].w[0], 100 * records[b].w[0]) << "band " << b;
  EXPECT_EQ(records[4].w[0], -5) << "no fifth band";
  g.Write(stereo);
  result.bandEdges = nullptr;
  EXPECT_FALSE(g.list.Analyse(g.id, result));
}

// The tone of bin 64 of 2048 sits at 64/2048 of the rate the result names,
// 44100 when it names none: its band moves with the rate.
TEST(VisuAnalysers, TheBandATonesMeterFillsFollowsTheRate) {
  constexpr int32_t n = 2048;
  const struct {
    double rate;
    int band;  // the band of the edges below that shows the tone
  } cases[] = {{0, 1}, {44100, 1}, {22050, 0}, {88200, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Group<VisuAnalFft> g;
    ASSERT_TRUE(g.analyser->Configure(kVisuReadStreaming, n, 4, 0));
    std::vector<float> stereo(static_cast<size_t>(n) * 4);
    for (int i = 0; i < 2 * n; ++i)
      stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(0.8 * std::sin(2 * kPi * 64 * i / n));
    VisuSettings settings;
    settings.flags = static_cast<int32_t>(kVisuBandsToMeters);
    settings.fftSmoothingId = kVisuWindowHann;
    const float edges[4] = {100, 1000, 2000, 22050};
    MeterBand records[4];
    VisuResult result;
    result.kind = kVisuResultSpectrum;
    result.settings = &settings;
    result.bandEdges = edges;
    result.records = records;
    result.recordCount = 4;
    result.sampleRate = c.rate;
    g.Write(stereo);
    (void)g.list.Analyse(g.id, result);
    g.Write(stereo);
    ASSERT_TRUE(g.list.Analyse(g.id, result));
    for (int b = 0; b < 4; ++b) {
      if (b != c.band) {
        EXPECT_GT(records[c.band].w[0], 100 * records[b].w[0]) << "band " << b;
      }
    }
  }
}

// A snapshot's spectrum is transformed in place once per read: asked again
// before the next read, the meter has nothing new and leaves the spectrum
// it handed over.
TEST(VisuAnalysers, ASnapshotSpectrumIsHandedOverOncePerRead) {
  constexpr int32_t n = 256;
  Group<VisuAnalFft> g;
  ASSERT_TRUE(g.analyser->Configure(kVisuReadSnapshot, n, 0, 0));
  g.Write(Stereo(2 * n, Sine, Sine));
  VisuSettings settings;
  settings.flags = 0;
  settings.fftSmoothingId = kVisuWindowHann;
  std::vector<float> spectrum(n / 2 + 1, -1.0f);
  VisuResult result = SpectrumResult(settings, spectrum);
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  const std::vector<float> first = spectrum;
  EXPECT_FALSE(g.analyser->GetResults(result, nullptr));
  EXPECT_EQ(spectrum, first);
  EXPECT_TRUE(g.list.Analyse(g.id, result)) << "the next read hands over again";
}


TEST(VisuAnalysers, TheSideSignalIsHalfTheDifferenceOfTheChannels) {
  constexpr int32_t n = 256;
  const struct {
    uint32_t flags;
    double want;  // the constant (DC) the block averages to
  } cases[] = {{kVisuChannelMid, 0.5}, {kVisuChannelLeft, 0.75}, {kVisuChannelRight, 0.25}, {kVisuChannelSide, 0.25}};
  for (const auto& c : cases) {
    Group<VisuAnalFft> g;
    ASSERT_TRUE(g.analyser->Configure(kVisuReadStreaming, n, 0, 0));
    std::vector<float> stereo(static_cast<size_t>(n) * 3);
    for (int i = 0; i < 3 * n / 2; ++i) {
      stereo[2 * i] = 0.75f;
      stereo[2 * i + 1] = 0.25f;
    }
    g.Write(stereo);
    VisuSettings settings;
    settings.flags = static_cast<int32_t>(c.flags);
    std::vector<float> spectrum(n / 2 + 1);
    VisuResult result{};
    result.kind = kVisuResultSpectrum;
    result.settings = &settings;
    result.spectrum = spectrum.data();
    result.spectrumLength = n / 2 + 1;
    g.analyser->SetDisplayFlags(c.flags);
    ASSERT_TRUE(g.list.Analyse(g.id, result));
    EXPECT_NEAR(spectrum[0], c.want, 1e-6) << std::hex << c.flags;
  }
}

// A tick shows the mean spectrum of every whole block that came since the
// last one, and nothing while no whole block came; a mean whose DC bin is
// above 10 is a fault upstream and is not shown, whether one block or the
// mean of several carries it. (The newest frame written is not read yet:
// each case writes at least one frame after its blocks.)
TEST(VisuAnalysers, ATickShowsTheMeanOfItsWholeBlocksUnlessItsDcIsAboveTen) {
  constexpr int32_t n = 256;
  const struct {
    std::vector<float> blocks;  // the constant of each block written
    int32_t extra;              // frames written after them
    bool shown;
    float dc;
  } cases[] = {
      {{}, n / 2, false, 0},               // no whole block yet
      {{}, n, false, 0},                   // all but the newest frame: short by one
      {{}, n + 1, true, 1.0f},             // a whole block of the extra frames
      {{0.5f}, 1, true, 0.5f},             // one block: its own level
      {{0.5f}, n - 1, true, 0.5f},         // and a partial one, which waits
      {{0.2f, 0.6f}, 1, true, 0.4f},       // two: their mean
      {{0.2f, 0.4f, 0.9f}, 1, true, 0.5f}, // three: the last counts too
      {{10.0f}, 1, true, 10.0f},           // at the limit: still shown
      {{10.25f}, 1, false, 0},             // one block above it
      {{0.5f, 20.0f}, 1, false, 0},        // a mean of 10.25
      {{0.5f, 19.0f}, 1, true, 9.75f},     // a mean of 9.75
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.blocks.size() << " blocks, first " << (c.blocks.empty() ? 0 : c.blocks[0]));
    Group<VisuAnalFft> g;
    ASSERT_TRUE(g.analyser->Configure(kVisuReadStreaming, n, 0, 0));
    std::vector<float> stereo;
    for (float level : c.blocks) stereo.insert(stereo.end(), 2 * n, level);
    stereo.insert(stereo.end(), 2 * static_cast<size_t>(c.extra), 1.0f);
    g.Write(stereo);
    VisuSettings settings;
    settings.flags = 0;
    std::vector<float> spectrum(n / 2 + 1, -1.0f);
    VisuResult result = SpectrumResult(settings, spectrum);
    EXPECT_EQ(g.list.Analyse(g.id, result), c.shown);
    EXPECT_EQ(g.analyser->LastSpectrum() != nullptr, c.shown);
    if (c.shown) {
      EXPECT_NEAR(spectrum[0], c.dc, 1e-5);
      EXPECT_NEAR(spectrum[n / 2], 0.0f, 1e-5);  // a constant has no other bin
    } else {
      EXPECT_EQ(spectrum[0], -1.0f);  // what the window showed stays
    }
  }
}

// A streaming spectrum in the playback group that has read up to the
// written end: the next tick finds nothing new, and whatever its overlap
// did to the read position is undone, so the tick after the next block
// starts as far back as the overlap says and no further. The first tick
// reads the 64 silent frames from the audible position to the end; the
// next block is 64 frames of 1, so the third tick's DC is the mean share
// of new frames in the whole blocks it reads.
TEST(VisuAnalysers, AnEmptyReadAtTheWrittenEndLeavesTheNextBlockWhereTheOverlapPutsIt) {
  constexpr int32_t n = 64;
  const struct {
    int32_t overlap;  // per cent; trunc(overlap x 64 / 100) frames back
    float dc;         // of the tick after the empty one
  } cases[] = {
      {0, 1.0f},                                        // the new block alone
      {1, 1.0f},                                        // 0.64 frames: none
      {2, 63.0f / 64.0f},                               // 1.28 frames: one
      {50, (0.5f + 1.0f) / 2.0f},                       // 32 back: two blocks
      {75, (0.25f + 0.5f + 0.75f + 1.0f) / 4.0f},       // 48 back: four
      {90, (0.25f + 0.5f + 0.75f + 1.0f) / 4.0f},       // taken as 75
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "overlap " << c.overlap);
    VisuWindowList list(kVisuGroupPlayback);
    (void)list.SetRingFormat(kVisuMinRingFrames, 2);
    int64_t audible = 0;
    list.SetAudibleClock([&] { return audible; });
    // Rendered ahead: 4000 frames from clock position 1000, heard up to 64
    // frames before their end.
    const std::vector<float> silence(2 * 4000, 0.0f);
    ASSERT_EQ(list.Write(false, false, silence.data(), kVisuFormatFloat, 2, 4096, 0, 4000, 0, 1000), 4000);
    audible = 1000 + 4000 - n;
    auto analyser = std::make_unique<VisuAnalFft>(&list);
    ASSERT_TRUE(analyser->Configure(kVisuReadStreaming, n, 0, 0));
    // Registered at the audible position; the first tick hands the
    // settings' overlap over for the next.
    const uint32_t id = list.Register(std::move(analyser), 0);
    ASSERT_NE(id, 0u);
    VisuSettings settings;
    settings.flags = 0;
    settings.fftOverlap = c.overlap;
    std::vector<float> spectrum(n / 2 + 1, -1.0f);
    VisuResult result = SpectrumResult(settings, spectrum);
    ASSERT_TRUE(list.Analyse(id, result));
    EXPECT_NEAR(spectrum[0], 0.0f, 1e-6);
    EXPECT_FALSE(list.Analyse(id, result)) << "nothing new was written";
    const std::vector<float> ones(2 * n, 1.0f);
    ASSERT_EQ(list.Write(false, false, ones.data(), kVisuFormatFloat, 2, 4096, 0, n, 0, 5000), n);
    ASSERT_TRUE(list.Analyse(id, result));
    EXPECT_NEAR(spectrum[0], c.dc, 1e-5);
  }
}

// A snapshot that got fewer frames than the FFT size stands for a whole
// block: every frame it got is scaled up by N / frames, tapered by a
// triangle over its own length with window 0 and by nothing with the other
// windows, and the rest is silence. Checked against a direct transform of
// that input in double, over short blocks of one, two, three and many
// frames, so that the last frame of each counts.
TEST(VisuAnalysers, AShortSnapshotIsScaledUpAndTaperedOnlyByItsOwnTriangle) {
  constexpr int32_t n = 64;
  const struct {
    int32_t window;
    int32_t frames;  // frames the snapshot gets
  } cases[] = {
      {kVisuWindowRectangle, 1}, {kVisuWindowRectangle, 2}, {kVisuWindowRectangle, 3},
      {kVisuWindowRectangle, 40}, {kVisuWindowTriangular, 2}, {kVisuWindowTriangular, 3},
      {kVisuWindowTriangular, 7}, {kVisuWindowTriangular, 40}, {kVisuWindowHann, 3},
      {kVisuWindowHann, 40}, {kVisuWindowBlackman, 5}, {kVisuWindowHamming, 63},
  };
  auto left = [](int i) { return 0.05 * (i + 1); };
  auto right = [](int i) { return i % 2 == 0 ? 0.3 : -0.1 * i; };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window " << c.window << ", " << c.frames << " frames");
    Group<VisuAnalFft> g;
    ASSERT_TRUE(g.analyser->Configure(kVisuReadSnapshot, n, 0, 0));
    g.analyser->SetWindowId(c.window);
    // The newest frame written is not read yet: one more than the block.
    std::vector<float> stereo;
    for (int i = 0; i <= c.frames; ++i) {
      stereo.push_back(static_cast<float>(left(i)));
      stereo.push_back(static_cast<float>(right(i)));
    }
    g.Write(stereo);
    VisuSettings settings;
    settings.flags = 0;
    settings.fftSmoothingId = c.window;
    std::vector<float> spectrum(n / 2 + 1, -1.0f);
    VisuResult result = SpectrumResult(settings, spectrum);
    ASSERT_TRUE(g.list.Analyse(g.id, result));
    const int m = c.frames, h = m / 2;
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < m; ++i) {
      double t = 1;
      if (c.window == kVisuWindowTriangular && h > 0) {
        if (i < h) t = 1 - static_cast<double>(h - i) / h;
        else if (i > m - h) t = 1 - static_cast<double>(i + h - m) / h;
      }
      x[i] = (left(i) + right(i)) / 2 * n / m * t;
    }
    for (int k = 0; k <= n / 2; ++k) {
      double re = 0, im = 0;
      for (int i = 0; i < n; ++i) {
        re += x[i] * std::cos(2 * kPi * k * i / n);
        im -= x[i] * std::sin(2 * kPi * k * i / n);
      }
      const double want = std::hypot(re, im) / n;
      EXPECT_NEAR(spectrum[k], want, 1e-5 + want * 1e-4) << "bin " << k;
    }
  }
}

// The window tables of the five ids over N + 1 points, by their formulas
// (2 pi as the single-precision 6.283185); an unknown id leaves the table.
TEST(VisuAnalysers, EachWindowIdFillsItsTableByItsFormula) {
  const double twoPi = static_cast<double>(6.283185f);
  for (const int32_t n : {1, 2, 3, 8, 15}) {
    const int h = n / 2;
    const struct {
      int32_t id;
      double (*f)(int i, int n, int h, double twoPi);
    } windows[] = {
        {kVisuWindowRectangle, [](int, int, int, double) { return 1.0; }},
        {kVisuWindowTriangular,
         [](int i, int n, int h, double) {
           if (h > 0 && i < h) return 1.0 - static_cast<double>(h - i) / h;
           if (h > 0 && i > n - h) return 1.0 - static_cast<double>(i + h - n) / h;
           return 1.0;
         }},
        {kVisuWindowBlackman,
         [](int i, int n, int, double tp) {
           return 0.42 - 0.5 * std::cos(tp * i / n) + 0.08 * std::cos(2 * tp * i / n);
         }},
        {kVisuWindowHann, [](int i, int n, int, double tp) { return 0.5 * (1 - std::cos(tp * i / n)); }},
        {kVisuWindowHamming, [](int i, int n, int, double tp) { return 0.54 - 0.46 * std::cos(tp * i / n); }},
    };
    for (const auto& w : windows) {
      SCOPED_TRACE(::testing::Message() << "id " << w.id << ", N " << n);
      std::vector<float> table;
      ASSERT_TRUE(FillVisuWindow(table, w.id, n));
      ASSERT_EQ(table.size(), static_cast<size_t>(n) + 1);
      for (int i = 0; i <= n; ++i) EXPECT_NEAR(table[i], w.f(i, n, h, twoPi), 2e-6) << "point " << i;
    }
  }
  for (const int32_t id : {-2, 4}) {
    std::vector<float> table = {0.25f, 0.5f};
    EXPECT_FALSE(FillVisuWindow(table, id, 8)) << id;
    EXPECT_EQ(table, (std::vector<float>{0.25f, 0.5f})) << id;
  }
  std::vector<float> table = {0.25f};
  EXPECT_FALSE(FillVisuWindow(table, kVisuWindowHann, 0));
  EXPECT_EQ(table, std::vector<float>{0.25f});
}

TEST(VisuAnalysers, LowBandsThatShareOneBinShareAColumn) {
  constexpr int32_t n = 2048, bands = 64;
  std::vector<float> edges(bands);
  // Logarithmic edges 20 Hz .. 20 kHz: many low bands inside one 21.5 Hz bin.
  for (int b = 0; b < bands; ++b) edges[b] = static_cast<float>(20.0 * std::pow(1000.0, (b + 1.0) / bands));
  std::vector<float> p(n / 2 + 1, 0.01f);
  std::vector<MeterState> states(bands);
  MapSpectrumToBands(p.data(), n, edges.data(), bands, 44100, 0, states.data(), 0.5);
  const double binHz = 44100.0 / n;
  int shared = 0;
  for (int b = 1; b < bands; ++b) {
    const int binA = static_cast<int>(edges[b - 1] / binHz), binB = static_cast<int>(edges[b] / binHz);
    // Above 140 Hz single bands begin: the group width shrinks to one.
    if (binA == binB && edges[b] < 140) {
      ++shared;
      EXPECT_EQ(states[b].w[0], states[b - 1].w[0]) << "bands " << b - 1 << " and " << b << " lie in one bin";
    }
  }
  EXPECT_GT(shared, 3);
  for (int b = 1; b < bands; ++b) EXPECT_GE(states[b].w[0], states[b - 1].w[0]) << "columns never go back";
  // Interpolated, each band of a shared bin gets a column of its own.
  std::vector<MeterState> apart(bands);
  MapSpectrumToBands(p.data(), n, edges.data(), bands, 44100, kVisuBandsInterpolate, apart.data(), 0.5);
  for (int b = 1; b < bands && edges[b] < 140; ++b) EXPECT_GT(apart[b].w[0], apart[b - 1].w[0]) << b;
}

// Bins of 1 Hz (8 points at 8 Hz), levels 1..5: a band takes the bins up
// to its edge, and one alone in its bin also the following bins while the
// next band's edge lies above them; the rest take nothing. Bands that end
// in one bin share the level of the first of them.
TEST(VisuAnalysers, EachBandTakesTheBinsUpToItsEdgeAndALoneBandTheFollowingOnes) {
  const float p[5] = {1, 2, 3, 4, 5};
  const struct {
    float edges[3];
    uint32_t flags;
    double level[3];
  } cases[] = {
      {{1.5f, 3.5f, 10}, 0, {3, 5, 0}},                // the largest bin: 0..2, then 3..4
      {{1.5f, 3.5f, 10}, kVisuBandsSum, {6, 9, 0}},    // summed
      {{1.5f, 3.5f, 10}, kVisuBandsAverage, {2, 4.5, 0}},  // the mean of the bins taken
      {{1.2f, 1.4f, 4.5f}, 0, {2, 2, 5}},              // 0..1 for the first two, then 2..4
      {{1.2f, 1.4f, 4.5f}, kVisuBandsSum, {3, 3, 12}},
      {{1.2f, 1.4f, 4.5f}, kVisuBandsAverage, {1.5, 1.5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "edges " << c.edges[0] << " " << c.edges[1] << ", flags " << c.flags);
    MeterState states[3];
    MapSpectrumToBands(p, 8, c.edges, 3, 8, c.flags, states, 1.0);
    for (int b = 0; b < 3; ++b) EXPECT_DOUBLE_EQ(states[b].w[5], c.level[b]) << "band " << b;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(states[b].w[7], 0.0) << "the power is kept only when asked";
    MeterState kept[3];
    MapSpectrumToBands(p, 8, c.edges, 3, 8, c.flags | kVisuBandsKeepPower, kept, 0.5);
    EXPECT_DOUBLE_EQ(kept[2].w[7], 0.5 * c.level[2] * c.level[2]) << "half the last band's square";
  }
}

TEST(VisuAnalysers, CorrelationOfIdenticalSilentAndInvertedChannels) {
  const struct {
    const char* name;
    double (*left)(int);
    double (*right)(int);
    float want;
  } cases[] = {{"identical", Sine, Sine, 0.0f},
               {"the right silent", Sine, Zero, 0.5f},
               {"the left silent", Zero, Sine, 0.5f},
               {"the left silent, the right above zero", Zero, Half, 0.5f},
               {"the left silent, the right below zero", Zero, MinusHalf, 0.5f},
               {"inverted", Sine, Minus, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuAnalCorr corr(nullptr);
    (void)corr.Configure(kVisuReadStreaming, 800, 2, 0);
    corr.SetTiming(true, 1000, 1400, 80000);  // a low rate: it settles within the signal
    const std::vector<float> s = Stereo(20000, c.left, c.right);
    corr.Process(s.data(), 20000);
    EXPECT_NEAR(corr.Triple()[1], c.want, 0.02f);
    EXPECT_LE(corr.Triple()[0], corr.Triple()[1]);
    EXPECT_GE(corr.Triple()[2], corr.Triple()[1]);
  }
}

// A full reset puts the triple back at the meter's rest value at once (0
// for the correlation, 0.5 for the direction), a partial one keeps what
// was measured.
TEST(VisuAnalysers, AFullResetShowsTheStereoMetersRestAtOnce) {
  const struct {
    const char* name;
    bool direction;
    double (*left)(int);
    double (*right)(int);
    float measured, rest;
  } cases[] = {{"correlation", false, Sine, Minus, 1.0f, 0.0f}, {"direction", true, Sine, Zero, 0.25f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuAnalDir dir(nullptr);
    VisuAnalCorr corr(nullptr);
    (void)dir.Configure(kVisuReadStreaming, 800, 2, 0);
    (void)corr.Configure(kVisuReadStreaming, 800, 2, 0);
    dir.SetTiming(true, 1000, 300, 150);
    corr.SetTiming(true, 1000, 1400, 80000);
    VisuStereoMeter* meter = &corr;
    if (c.direction) meter = &dir;
    const std::vector<float> s = Stereo(20000, c.left, c.right);
    meter->Process(s.data(), 20000);
    ASSERT_NEAR(meter->Triple()[1], c.measured, 0.02f);
    meter->Reset(false);
    EXPECT_NEAR(meter->Triple()[1], c.measured, 0.02f) << "a partial reset";
    meter->Reset(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(meter->Triple()[i], c.rest) << "word " << i;
  }
}

TEST(VisuAnalysers, DirectionOfCentredLeftAndRightSignals) {
  const struct {
    const char* name;
    double (*left)(int);
    double (*right)(int);
    float want;
  } cases[] = {{"centre", Sine, Sine, 0.5f}, {"left", Sine, Zero, 0.25f}, {"right", Zero, Sine, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuAnalDir dir(nullptr);
    (void)dir.Configure(kVisuReadStreaming, 800, 2, 0);
    dir.SetTiming(true, 1000, 300, 150);
    const std::vector<float> s = Stereo(20000, c.left, c.right);
    dir.Process(s.data(), 20000);
    EXPECT_NEAR(dir.Triple()[1], c.want, 0.02f);
  }
}

// The sample data of a 16-bit WAV file.
std::vector<int16_t> WavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      std::vector<int16_t> s(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(s.data(), bytes.data() + at + 8, s.size() * 2);
      return s;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The kinds of result a window asks for, each of which one meter answers.
template <class T>
std::vector<int32_t> KindsAnswered() {
  Group<T> g;
  std::vector<int32_t> answered;
  for (int32_t kind : {kVisuResultOsci, kVisuResultPhase, kVisuResultPeak, kVisuResultSpectrum, kVisuResultCorr,
                       kVisuResultDir, kVisuResultBits}) {
    VisuResult result;
    result.kind = kind;
    if (g.analyser->GetResults(result, nullptr)) answered.push_back(kind);
  }
  return answered;
}

// A window asking for one kind is never handed another meter's record: the
// correlation, direction and bit meters each answer their own kind only.
TEST(VisuAnalysers, EachMeterAnswersItsOwnResultKindOnly) {
  EXPECT_EQ(KindsAnswered<VisuAnalCorr>(), std::vector<int32_t>{kVisuResultCorr});
  EXPECT_EQ(KindsAnswered<VisuAnalDir>(), std::vector<int32_t>{kVisuResultDir});
  EXPECT_EQ(KindsAnswered<VisuAnalBit>(), std::vector<int32_t>{kVisuResultBits});
}

TEST(VisuAnalysers, TheBitMeterCountsTheBitsOfASixteenBitFileAndNaNAsAbove32) {
  const std::string path = rx::testing::TestRoot() + "/bits16.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -b 16 -c 2 '" + path + "' synth 0.2 sine 997 gain -1 2>/dev/null").c_str()),
            0);
  const std::vector<int16_t> pcm = WavSamples(path);
  std::remove(path.c_str());
  ASSERT_GT(pcm.size(), 8000u);
  Group<VisuAnalBit> g;
  (void)g.analyser->Configure(kVisuReadStreaming, 800, 2, 0);
  g.analyser->SetTiming(true, 44100, 400);
  const auto frames = static_cast<int32_t>(pcm.size() / 2);
  ASSERT_EQ(g.list.Write(false, false, pcm.data(), kVisuFormatInt16, 2, 4096, 0, std::min(frames, 4096), 0, 0),
            std::min(frames, 4096));
  VisuResult result;
  result.kind = kVisuResultBits;
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  EXPECT_EQ(result.bits.currentBits, 16);
  EXPECT_FALSE(result.bits.currentAbove32);
  EXPECT_TRUE(result.bits.delivered);

  // Silence: after the hold the count falls to 0.
  VisuAnalBit bits(nullptr);
  (void)bits.Configure(kVisuReadStreaming, 800, 2, 0);
  bits.SetTiming(true, 100, 100);  // a hold of 20 samples
  const float loud[2] = {12345.0f / 32768.0f, -1.0f / 32768.0f};
  bits.Process(loud, 2);
  EXPECT_EQ(bits.State().currentBits, 16);
  const std::vector<float> silence(40, 0.0f);
  bits.Process(silence.data(), 40);
  EXPECT_EQ(bits.State().currentBits, 0);
  EXPECT_EQ(bits.State().maximumBits, 16);
  const float nan[1] = {std::nanf("")};
  bits.Process(nan, 1);
  EXPECT_EQ(bits.State().currentBits, kVisuMaxBits);
  EXPECT_TRUE(bits.State().currentAbove32);
  const float inf[1] = {INFINITY};
  bits.Process(inf, 1);
  EXPECT_TRUE(bits.State().maximumAbove32);
}

// After the last sample that needed them, the bits stand until the hold
// less their count has passed, then fall by one each sample, to 0 at the
// end of the hold.
TEST(VisuAnalysers, TheBitCountStandsThenFallsABitASample) {
  const struct {
    int silent, bits;
  } cases[] = {{1, 16}, {4, 16}, {5, 15}, {12, 8}, {19, 1}, {20, 0}, {21, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.silent << " silent samples");
    VisuAnalBit bits(nullptr);
    (void)bits.Configure(kVisuReadStreaming, 800, 2, 0);
    bits.SetTiming(true, 100, 100);  // a hold of 20 samples
    const float loud = 12345.0f / 32768.0f;
    bits.Process(&loud, 1);
    const std::vector<float> silence(static_cast<size_t>(c.silent), 0.0f);
    bits.Process(silence.data(), c.silent);
    EXPECT_EQ(bits.State().currentBits, c.bits);
    EXPECT_EQ(bits.State().maximumBits, 16);
  }
}

// A rate of 0 or below counts as 44100 Hz: its hold of a second ends at the
// sample the 44100 Hz meter's does.
TEST(VisuAnalysers, TheBitMetersHoldWithoutARateIsThatOf44100Hz) {
  for (const double rate : {0.0, -5.0}) {
    SCOPED_TRACE(rate);
    VisuAnalBit none(nullptr), cd(nullptr);
    for (VisuAnalBit* m : {&none, &cd}) (void)m->Configure(kVisuReadStreaming, 800, 2, 0);
    none.SetTiming(true, rate, 1000);
    cd.SetTiming(true, 44100, 1000);
    const float loud = 12345.0f / 32768.0f, silent = 0.0f;
    none.Process(&loud, 1);
    cd.Process(&loud, 1);
    int fell = -1;
    for (int i = 0; i < 88300; ++i) {
      none.Process(&silent, 1);
      cd.Process(&silent, 1);
      ASSERT_EQ(none.State().currentBits, cd.State().currentBits) << "after " << i + 1 << " silent samples";
      if (fell < 0 && cd.State().currentBits == 0) fell = i;
    }
    EXPECT_GT(fell, 88000) << "the hold lasted a second of two channels";
  }
}

// A snapshot bit meter counts the bits of every frame it was handed, from a
// single frame on.
TEST(VisuAnalysers, ASnapshotBitMeterCountsEveryFrameItGets) {
  for (const int32_t written : {2, 3, 10, 900}) {
    SCOPED_TRACE(written);
    Group<VisuAnalBit> g;
    (void)g.analyser->Configure(kVisuReadSnapshot, 800, 2, 0);
    std::vector<float> s(static_cast<size_t>(written) * 2, 12345.0f / 32768.0f);
    g.Write(s);
    VisuResult result;
    result.kind = kVisuResultBits;
    ASSERT_TRUE(g.list.Analyse(g.id, result));
    EXPECT_EQ(result.bits.currentBits, 16);
    EXPECT_FALSE(result.bits.currentAbove32);
  }
}

TEST(VisuAnalysers, ThePeakMeterCountsOversAndAPermanentHoldNeverFalls) {
  SetVisuClock(&TestClock);
  g_now = 1000;
  Group<VisuAnalPeak> g;
  (void)g.analyser->Configure(kVisuReadStreaming, 8, 2, 0);
  ASSERT_TRUE(g.analyser->SetUpStates(2));
  // Left: two clipped samples in a row, then a third; right never clips.
  g.Write({0.5f, 0, 1.0f, 0, -1.0f, 0, 0.2f, 0, 1.0f, 0, 1.0f, 0, 1.0f, 0, 0.1f, 0, 0.1f, 0});
  VisuSettings settings;
  settings.peakDecay = 333;
  settings.peakHold = -1;
  settings.peakHoldDownDecay = 100;
  MeterBand records[2];
  VisuResult result;
  result.kind = kVisuResultPeak;
  result.settings = &settings;
  result.records = records;
  result.recordCount = 2;
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  EXPECT_EQ(g.analyser->State(0)->w[23], 5) << "clipped samples";
  EXPECT_EQ(records[0].w[9], 5) << "runs 1,-1 and 1,1,1: 2 + 2 + 1 overs";
  EXPECT_EQ(records[1].w[9], 0);
  EXPECT_FLOAT_EQ(records[0].w[2], 1.0f) << "held";
  MeterBand one[2];
  one[1].w[2] = -5;
  result.records = one;
  result.recordCount = 1;
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  EXPECT_FLOAT_EQ(one[0].w[2], 1.0f);
  EXPECT_EQ(one[1].w[2], -5) << "only the records asked for are filled";
  result.records = records;
  result.recordCount = 2;
  // Much later, with silence: the held peak stays for ever, the level falls.
  g_now = 1000000;
  g.Write(std::vector<float>(64, 0.0f));
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  EXPECT_FLOAT_EQ(records[0].w[2], 1.0f);
  EXPECT_LT(records[0].w[0], 0.01f);
  SetVisuClock(nullptr);
}

// Every channel of a three-channel peak meter fills each word of its record
// from its own samples: the falling level, the hold, the 500 ms maximum and
// the overall peak all the larger of its two extremes after the first
// tick, the RMS and its mean the smoothed mean square's root, no overs.
TEST(VisuAnalysers, EachChannelOfThePeakMeterFillsEveryWordOfItsRecord) {
  SetVisuClock(&TestClock);
  // The RMS is smoothed at the rate the result names, 44100 without one.
  for (const int32_t rate : {0, 8000, 44100}) {
    SCOPED_TRACE(rate);
    g_now = 1000;
    constexpr int32_t kChannels = 3, kFrames = 64;
    const double high[kChannels] = {0.1, 0.25, 0.5}, low[kChannels] = {-0.2, -0.15, -0.4};
    VisuWindowList list(kVisuGroupRecord);
    (void)list.SetRingFormat(kVisuMinRingFrames, kChannels);
    auto owned = std::make_unique<VisuAnalPeak>(&list);
    VisuAnalPeak* meter = owned.get();
    (void)meter->Configure(kVisuReadStreaming, 8, kChannels, 0);
    ASSERT_TRUE(meter->SetUpStates(kChannels));
    const uint32_t id = list.Register(std::move(owned), 0);
    std::vector<float> block;
    for (int f = 0; f <= kFrames; ++f)  // the newest frame is not read yet
      for (int c = 0; c < kChannels; ++c) block.push_back(static_cast<float>(f % 2 == 0 ? high[c] : low[c]));
    ASSERT_EQ(list.Write(false, false, block.data(), kVisuFormatFloat, kChannels, 4096, 0, kFrames + 1, 0, 0),
              kFrames + 1);
    VisuSettings settings;
    settings.peakDecay = 333;
    settings.peakHold = 1000;
    settings.peakHoldDownDecay = 100;
    MeterBand records[kChannels];
    VisuResult result;
    result.kind = kVisuResultPeak;
    result.settings = &settings;
    result.records = records;
    result.recordCount = kChannels;
    result.sampleRate = rate;
    ASSERT_TRUE(list.Analyse(id, result));
    const double k = 1 - std::exp(-2.2 * 2000 / ((rate > 0 ? rate : 44100.0) * 2500));
    for (int c = 0; c < kChannels; ++c) {
      SCOPED_TRACE(c);
      double meanSquare = 0;
      for (int f = 0; f < kFrames; ++f) {
        const double d = static_cast<float>(f % 2 == 0 ? high[c] : low[c]);
        meanSquare = k * d * d + (1 - k) * meanSquare;
      }
      const float level = static_cast<float>(std::max(std::fabs(high[c]), std::fabs(low[c])));
      const float rms = static_cast<float>(std::sqrt(meanSquare));
      const float want[10] = {level, 0, level, rms, 0, 0, level, level, rms, 0};
      for (int word : {0, 2, 6, 7, 9}) EXPECT_NEAR(records[c].w[word], want[word], 1e-6f) << "word " << word;
      // Near enough to tell the rate from one a hertz away.
      for (int word : {3, 8}) EXPECT_NEAR(records[c].w[word], want[word], 2e-8f) << "word " << word;
    }
  }
  SetVisuClock(nullptr);
}

// The shared meter update over three channels of levels s, 2s and 3s, one
// tick after another: the falling level decays from where it stood, the
// held peak stays for the hold time (300 ms), then falls and is cleared once
// two 500 ms periods passed without signal; each period hands over its
// maximum and mean RMS.
TEST(VisuAnalysers, MeterStatesFallHoldAndCloseTheirPeriodsOnTime) {
  SetVisuClock(&TestClock);
  VisuSettings settings;
  settings.peakDecay = 100;
  settings.peakHold = 300;
  settings.peakHoldDownDecay = 200;
  const double e = std::exp(1.0);
  const struct {
    double now;
    double level;                             // |extreme| of this tick, times s
    double fall, hold, held, periodMax, rms;  // words 15, 18, 17, 8, 10, times s
  } ticks[] = {
      {1000, 1, 1, 1, 1, 1, 1},                                   // the first tick closes a period at once
      {1100, 0, 1 / e, 1, 1, 1, 1},                               // falls after 100 ms by 1/e; held
      {1300, 0, std::pow(e, -3), 1, 1, 1, 1},                     // the hold time itself: still held
      {1400, 0, std::pow(e, -4), std::pow(e, -0.5), 1, 1, 1},     // then falling by its own speed
      {1499, 0, std::pow(e, -4.99), std::pow(e, -0.995), 1, 1, 1},
      {1500, 0, std::pow(e, -5), std::pow(e, -1), 1, 0, 0.8},     // period over: no level in it, RMS 4s over 5 ticks
      {1600, 0, std::pow(e, -6), 0, 0, 0, 0.8},                   // two silent periods: the hold is cleared
      {1700, 0.5, 0.5, 0.5, 0.5, 0, 0.8},                         // a new level stands at once
  };
  constexpr int kChannels = 3;
  MeterState states[kChannels];
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.now);
    g_now = t.now;
    for (int c = 0; c < kChannels; ++c) {
      const double s = 0.25 * (c + 1);
      double* w = states[c].w;
      w[1] = 0.5 * s * t.level;  // the read's extremes: the lower one is larger
      w[3] = -s * t.level;
      w[2] = std::max(w[2], w[1]);
      w[4] = std::min(w[4], w[3]);
      w[7] = t.now < 1500 ? s * s : 0;  // the RMS is s until the period ends, then 0
    }
    UpdateMeterStates(settings, states, kChannels, true);
    for (int c = 0; c < kChannels; ++c) {
      SCOPED_TRACE(c);
      const double s = 0.25 * (c + 1);
      const double* w = states[c].w;
      EXPECT_DOUBLE_EQ(w[5], s * t.level);
      EXPECT_DOUBLE_EQ(w[6], s);  // the overall peak
      EXPECT_NEAR(w[15], s * t.fall, 1e-9);
      EXPECT_NEAR(w[18], s * t.hold, 1e-9);
      EXPECT_NEAR(w[17], s * t.held, 1e-9);
      EXPECT_NEAR(w[8], s * t.periodMax, 1e-9);
      EXPECT_NEAR(w[10], s * t.rms, 1e-9);
      EXPECT_EQ(w[13], t.now < 1500 ? 1500 : 2000);
    }
  }
  // A hold of -1 never falls; without fromExtremes the level set stands.
  settings.peakHold = -1;
  MeterState forever;
  forever.w[5] = 0.8;
  g_now = 5000;
  UpdateMeterStates(settings, &forever, 1, false);
  forever.w[5] = 0;
  g_now = 900000;
  UpdateMeterStates(settings, &forever, 1, false);
  EXPECT_DOUBLE_EQ(forever.w[18], 0.8);
  EXPECT_DOUBLE_EQ(forever.w[17], 0.8);
  EXPECT_LT(forever.w[15], 1e-6);
  SetVisuClock(nullptr);
}

// A level that reaches the held peak again holds it anew: the hold time
// counts from that tick, not from the first.
TEST(VisuAnalysers, ALevelEqualToTheHeldPeakStartsItsHoldAgain) {
  SetVisuClock(&TestClock);
  VisuSettings settings;
  settings.peakDecay = 100;
  settings.peakHold = 300;
  settings.peakHoldDownDecay = 200;
  const struct {
    double now, level;
    double hold;  // word 18
  } ticks[] = {
      {1000, 0.5, 0.5},
      {1200, 0.5, 0.5},                     // equal: held from here
      {1400, 0, 0.5},                       // 200 ms after, not 400
      {1500, 0, 0.5},                       // the hold time itself
      {1600, 0, 0.5 * std::exp(-0.5)},      // then falling by its own speed
  };
  MeterState state;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.now);
    g_now = t.now;
    state.w[5] = t.level;
    UpdateMeterStates(settings, &state, 1, false);
    EXPECT_NEAR(state.w[18], t.hold, 1e-9);
  }
  SetVisuClock(nullptr);
}

// An analyser reads in blocks of the frames it was configured with: 0 or
// fewer keep the size before (none at first, so nothing is read), and 0
// or fewer channels stand for two.
TEST(VisuAnalysers, TheReadBlockAndChannelsOfEachConfiguration) {
  class Probe : public VisuAnalyzer {
   public:
    using VisuAnalyzer::VisuAnalyzer;
    bool Analyse() override { return (read = ReadBlock()) > 0; }
    bool GetResults(VisuResult&, VisuRegistration*) override { return false; }
    void Reset(bool) override {}
    int32_t read = -1;
  };
  Group<Probe> g;
  g.Write(Stereo(64, Sine, Minus));
  EXPECT_EQ(g.analyser->FramesPerRead(), 0);
  EXPECT_EQ(g.analyser->Channels(), 2);
  EXPECT_FALSE(g.analyser->Analyse());
  EXPECT_EQ(g.analyser->read, 0) << "an analyser never given a block size reads nothing";
  const struct {
    int32_t frames, channels;
    int32_t framesPerRead, channelsKept;
  } cases[] = {
      {16, 0, 16, 2}, {0, 1, 16, 1}, {-4, -1, 16, 2}, {8, 1, 8, 1}, {1, 3, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames, " << c.channels << " channels");
    EXPECT_TRUE(g.analyser->Configure(kVisuReadStreaming, c.frames, c.channels, 0));
    EXPECT_EQ(g.analyser->FramesPerRead(), c.framesPerRead);
    EXPECT_EQ(g.analyser->Channels(), c.channelsKept);
  }
}

// Smoothing per sample for a time constant: rate and time of 0 or below
// stand for 44100 Hz and 5 s.
TEST(VisuAnalysers, TheSmoothingCoefficientOfRateAndTime) {
  const struct {
    double rate, ms, want;
  } cases[] = {
      {44100, 2500, 1 - std::exp(-2.2 * 2000 / (44100.0 * 2500))},
      {48000, 100, 1 - std::exp(-2.2 * 2000 / (48000.0 * 100))},
      {0, 2500, 1 - std::exp(-2.2 * 2000 / (44100.0 * 2500))},
      {-1, 2500, 1 - std::exp(-2.2 * 2000 / (44100.0 * 2500))},
      {44100, 0, 1 - std::exp(-2.2 * 2000 / (44100.0 * 5000))},
      {44100, -5, 1 - std::exp(-2.2 * 2000 / (44100.0 * 5000))},
      {1, 1, 1 - std::exp(-4400.0)},
  };
  for (const auto& c : cases) EXPECT_NEAR(SmoothingCoefficient(c.rate, c.ms), c.want, 1e-9) << c.rate << " " << c.ms;
}

// What a reset leaves in every word of every channel's or band's state: a
// partial reset starts the next read's extremes and level; a full one also
// the overall extremes and every running sum and time. The words a reset
// does not name keep what they held. Three states each, so that the last
// one counts.
TEST(VisuAnalysers, AResetSetsEachWordOfEveryStateAsItsMeterSays) {
  constexpr double kDirty = 7;
  constexpr double kNone = kDirty;  // a word the reset leaves
  // Per word: after a partial reset, after a full one.
  struct Word {
    double partial, full;
  };
  auto table = [](bool spectrum) {
    std::vector<Word> w(26, Word{kNone, 0});
    w[0] = {kNone, kNone};  // the band's column is the mapping's, never the reset's
    const double extreme = spectrum ? -1 : 0, low = spectrum ? 1 : 0;
    w[1] = {extreme, extreme};
    w[2] = {kNone, extreme};
    w[3] = {low, low};
    w[4] = {kNone, low};
    w[5] = {0.00001, 0.00001};
    w[6] = {kNone, 0.00001};
    return w;
  };
  auto dirty = [](const MeterState* s) {
    for (double& v : const_cast<MeterState*>(s)->w) v = kDirty;
  };
  constexpr int32_t kStates = 3;
  // Dirties every word of each state, resets, and compares word by word.
  auto check = [&](const std::function<const MeterState*(int32_t)>& state, const std::function<void()>& reset,
                   bool spectrum, bool full) {
    for (int32_t i = 0; i < kStates; ++i) dirty(state(i));
    reset();
    const std::vector<Word> want = table(spectrum);
    for (int32_t i = 0; i < kStates; ++i)
      for (int w = 0; w < 26; ++w) {
        const Word& wd = want[static_cast<size_t>(w)];
        EXPECT_DOUBLE_EQ(state(i)->w[w], full ? wd.full : wd.partial) << "state " << i << " word " << w;
      }
    EXPECT_EQ(state(kStates), nullptr);
    EXPECT_EQ(state(-1), nullptr);
  };
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "partial");
    VisuAnalPeak peak(nullptr);
    ASSERT_TRUE(peak.SetUpStates(kStates));
    {
      SCOPED_TRACE("peak meter");
      check([&](int32_t c) { return peak.State(c); }, [&] { peak.Reset(full); }, false, full);
    }
    VisuAnalFft fft(nullptr);
    ASSERT_TRUE(fft.Configure(kVisuReadStreaming, 256, kStates, 0));
    {
      SCOPED_TRACE("spectrum");
      check([&](int32_t b) { return fft.BandState(b); }, [&] { fft.Reset(full); }, true, full);
    }
  }
  // A new configuration starts the bands as a full reset does.
  VisuAnalFft fft(nullptr);
  ASSERT_TRUE(fft.Configure(kVisuReadStreaming, 256, kStates, 0));
  const std::vector<Word> want = table(true);
  for (int32_t b = 0; b < kStates; ++b)
    for (int i = 1; i < 26; ++i) EXPECT_DOUBLE_EQ(fft.BandState(b)->w[i], want[static_cast<size_t>(i)].full) << b << " " << i;
}

TEST(VisuAnalysers, TheOscilloscopeHandsOverTheLastSnapshot) {
  Group<VisuAnalOsci> g;
  (void)g.analyser->Configure(kVisuReadSnapshot, 800, 2, 0);
  const std::vector<float> s = Stereo(2000, Sine, Minus);
  g.Write(s);
  std::vector<float> wave(1600);
  VisuSettings settings;
  VisuResult result;
  result.kind = kVisuResultOsci;
  result.settings = &settings;
  result.wave = wave.data();
  result.waveFrames = 800;
  ASSERT_TRUE(g.list.Analyse(g.id, result));
  // The 800 frames that end before the newest one.
  EXPECT_FLOAT_EQ(wave[0], s[2 * (1999 - 800)]);
  EXPECT_FLOAT_EQ(wave[2 * 799 + 1], s[2 * 1998 + 1]);
  result.waveFrames = 500;
  EXPECT_FALSE(g.list.Analyse(g.id, result)) << "a window of another width gets nothing";
}

}  // namespace
}  // namespace rx
