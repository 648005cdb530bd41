// Equaliser band design, the parametric and graphic equalisers, and the
// filter family's response.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/eq/eq_curve.h"
#include "effects/framework/sample_fifo.h"
#include "effects/simple/equalizers.h"
#include "effects/simple/filter_effects.h"
#include "effects/tests/test_effects.h"
#include "engine/services/eq_kernels.h"
#include "platform/dsp/eq_design.h"

namespace {

using rx::dsp::EqBandParams;
using rx::dsp::EqFilterSection;

TEST(EqDesign, BandwidthsAndLimits) {
  // A cut designs with twice the bandwidth of a boost.
  EXPECT_FLOAT_EQ(rx::dsp::EqBandwidth(-6.0f, 1000.0f, 2.0f), 1000.0f);
  EXPECT_FLOAT_EQ(rx::dsp::EqBandwidth(6.0f, 1000.0f, 2.0f), 500.0f);
  EXPECT_FLOAT_EQ(rx::dsp::EqBandwidth(0.0f, 1000.0f, 2.0f), 1000.0f);
  // Shelves, tangent peaks and the pass kinds stay below 0.45 of the rate;
  // a plain peak is not limited.
  for (int32_t type : {0, 1, 2, 3, 4, 5}) {
    rx::dsp::EqDesignBlock b{};
    b.count = 1;
    b.types[0] = type;
    b.records[0] = {30000.0f, 1000.0f, 3.0f, 0, 0, 0, 0};
    rx::dsp::DesignEqBlock(&b, 44100);
    EXPECT_FLOAT_EQ(b.records[0].frequency, type == 0 ? 30000.0f : 19845.0f) << type;
  }
}

// An impulse through one band designed alone.
std::vector<float> Impulse(const EqBandParams& band, int n = 64) {
  EqFilterSection s{};
  rx::dsp::DesignEQBands(&band, &s, 1, 44100);
  std::vector<float> out(n);
  for (int i = 0; i < n; ++i) out[i] = rx::dsp::RunEqSection(s, band.type, 0, i == 0 ? 1.0f : 0.0f);
  return out;
}

TEST(EqDesign, FlatBandsAndBatches) {
  // V = 1: a peak passes the input unchanged, a shelf scales it by 0.9765625.
  struct Case {
    int32_t type;
    float scale;
  } cases[] = {{0, 1.0f}, {3, 1.0f}, {1, 0.9765625f}, {2, 0.9765625f}};
  for (const Case& c : cases) {
    const std::vector<float> out = Impulse({0.0f, 1000.0f, 1.0f, c.type});
    EXPECT_NEAR(out[0], c.scale, 1e-5) << c.type;
    for (size_t i = 1; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.0f, 1e-5) << c.type << " at " << i;
  }
  // Seven bands are designed as five and two, each as if designed alone.
  EqBandParams bands[7];
  for (int i = 0; i < 7; ++i) bands[i] = {3.0f + i, 100.0f * (i + 1), 1.0f, i % 4};
  EqFilterSection together[7] = {};
  rx::dsp::DesignEQBands(bands, together, 7, 44100);
  for (int i = 0; i < 7; ++i) {
    EqFilterSection alone{};
    rx::dsp::DesignEQBands(&bands[i], &alone, 1, 44100);
    for (int w = 0; w < 6; ++w) EXPECT_FLOAT_EQ(together[i].w[w], alone.w[w]) << i << "/" << w;
  }
}

// The steady-state gain in dB of one section for a sine.
double SectionGainDb(EqFilterSection s, int32_t type, double frequency, int rate = 44100) {
  const int n = 16384;
  double peak = 0;
  for (int i = 0; i < n; ++i) {
    const float y = rx::dsp::RunEqSection(s, type, 0, static_cast<float>(std::sin(2 * M_PI * frequency * i / rate)));
    if (i > n / 2) peak = std::max(peak, std::fabs(static_cast<double>(y)));
  }
  return 20 * std::log10(peak);
}

// The peak kinds are normalised at the bin the band's frequency gives: just
// below half the rate for bands under an eighth of it, else at 0 Hz. There
// the designed band passes with gain 1.
TEST(EqDesign, PeaksAreNormalisedAtTheirReferenceBin) {
  struct Case {
    int32_t type;
    float gain, frequency;
    int bin;
  } cases[] = {{0, 6.0f, 1000.0f, 127}, {0, 6.0f, 8000.0f, 0}, {3, -9.0f, 1000.0f, 127},
               {3, 9.0f, 8000.0f, 0},   {0, -12.0f, 300.0f, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.frequency);
    const EqBandParams band{c.gain, c.frequency, 2.0f, c.type};
    EqFilterSection s{};
    rx::dsp::DesignEQBands(&band, &s, 1, 44100);
    const float unity = rx::dsp::SectionImpulseMagnitude(s, c.type, 256, c.bin) * 256 / 10000.0f;
    EXPECT_NEAR(unity, 1.0f, 1e-3f);
  }
}

// Presets may give any band a pass type: two low passes (or high passes) in
// one design each keep their own corner, -3 dB at their own frequency.
// Before, every pass band of a type took the coefficients of the last one.
TEST(EqDesign, EachPassBandKeepsItsOwnCorner) {
  struct Case {
    int32_t type;
    float first, second;
  } cases[] = {{4, 2000.0f, 8000.0f}, {5, 500.0f, 4000.0f}, {4, 8000.0f, 2000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ": " << c.first << " and " << c.second);
    const EqBandParams bands[4] = {
        {0.0f, 1000.0f, 1.0f, 0}, {0.0f, c.first, 1.0f, c.type}, {0.0f, 500.0f, 1.0f, 1}, {0.0f, c.second, 1.0f, c.type}};
    EqFilterSection s[4] = {};
    rx::dsp::DesignEQBands(bands, s, 4, 44100);
    // Word 0 of a pass band is its b0, not the constant input scale.
    EXPECT_NE(s[1].w[0], s[3].w[0]);
    for (int b : {1, 3}) EXPECT_NEAR(SectionGainDb(s[b], c.type, bands[b].frequency), -3.01, 0.15) << b;
  }
}

// Values no control gives (a damaged preset, a band read from a file) keep
// every kind finite and stable: a quality of 0 or below, a frequency of 0 or
// below or not a number, a gain that is not a number.
TEST(EqDesign, OutOfRangeBandsStayFinite) {
  const float nan = std::nanf("");
  struct Case {
    float gain, frequency, quality;
  } cases[] = {{6.0f, 1000.0f, 0.0f}, {-6.0f, 1000.0f, -1.0f}, {6.0f, 0.0f, 1.0f},
               {6.0f, -50.0f, 1.0f},  {6.0f, nan, 1.0f},       {nan, 1000.0f, 1.0f}, {6.0f, 1000.0f, nan}};
  for (const Case& c : cases) {
    for (int32_t type = 0; type <= 5; ++type) {
      SCOPED_TRACE(testing::Message() << c.gain << " dB " << c.frequency << " Hz Q " << c.quality << " type " << type);
      const EqBandParams band{c.gain, c.frequency, c.quality, type};
      EqFilterSection s{};
      rx::dsp::DesignEQBands(&band, &s, 1, 44100);
      for (int w = 0; w < 6; ++w) ASSERT_TRUE(std::isfinite(s.w[w])) << w;
      float peak = 0.0f;
      for (int i = 0; i < 20000; ++i) {
        const float y = rx::dsp::RunEqSection(s, type, 0, (i == 0 ? 1.0f : 0.0f) + (i % 2 ? 0.25f : -0.25f));
        ASSERT_TRUE(std::isfinite(y)) << i;
        peak = std::max(peak, std::fabs(y));
      }
      EXPECT_LT(peak, 8.0f);
    }
  }
}

// The level in dB of a sine after a stereo float effect (steady state).
double SineGainDb(CAudioEffect& e, double frequency, int rate = 44100) {
  const int frames = 8192;
  std::vector<float> block(2 * frames);
  for (int i = 0; i < frames; ++i) block[2 * i] = block[2 * i + 1] = 0.25f * std::sin(2 * M_PI * frequency * i / rate);
  e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 4), nullptr);
  double peak = 0;
  for (int i = frames / 2; i < frames; ++i) peak = std::max(peak, std::fabs(static_cast<double>(block[2 * i])));
  return 20 * std::log10(peak / 0.25);
}

TEST(FilterEffects, LowCutDefaultsAndVolume) {
  CParametricEQ lowCut(*FindFilterKind(124), nullptr);
  EXPECT_FALSE(lowCut.IsOn());
  lowCut.SetOn(true);
  ASSERT_EQ(StartTestPlay(lowCut, 7), 0);
  EXPECT_NEAR(lowCut.CentreFrequency(), 200.0f, 0.01f);
  EXPECT_NEAR(SineGainDb(lowCut, 200), -16.0, 0.5);
  EXPECT_NEAR(SineGainDb(lowCut, 2000), 0.0, 0.5);
  struct Case {
    float volume, gain;
  } cases[] = {{-2.0f, 0.501f}, {2.0f, 1.259f}};
  for (const Case& c : cases) {
    lowCut.SetParameterValueById(3, c.volume);
    EXPECT_NEAR(lowCut.OutputGain(), c.gain, 0.001f);
  }
  // A full-scale 16-bit sample raised by the volume clamps.
  CParametricEQ quiet(*FindFilterKind(121), nullptr);
  quiet.SetParameterValueById(1, 0.0f);  // the section passes: only the volume acts
  quiet.SetParameterValueById(3, 2.0f);
  ASSERT_EQ(StartTestPlay(quiet, 6), 0);
  std::vector<int16_t> block = {32767, -32768, 100, 0};
  quiet.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr);
  EXPECT_EQ(block, (std::vector<int16_t>{32767, -32768, 126, 0}));
  // Inactive at a damping within 0.1 dB and unity volume.
  quiet.SetParameterValueById(1, 0.05f);
  quiet.SetParameterValueById(3, 0.0f);
  EXPECT_FALSE(quiet.IsActive());
  // A centre above the rate's limit still designs a working filter.
  CParametricEQ high(*FindFilterKind(121), nullptr);
  high.SetParameterValueById(0, 3.0f);  // 20 kHz
  high.SetParameterValueById(1, -12.0f);
  ASSERT_EQ(StartTestPlay(high, 7), 0);
  EXPECT_NEAR(SineGainDb(high, 1000), 0.0, 0.5);
}

TEST(ParamEQ, ActivityMetersAndBands) {
  CParamEQ eq;
  eq.SetOn(true);
  // All gains 0 dB and volume 0: nothing to do.
  EXPECT_FALSE(eq.IsActive());
  eq.SetParameterValueById(0, -3.0f);
  EXPECT_TRUE(eq.IsActive());
  eq.SetParameterValueById(0, 0.0f);
  eq.SetParameterValueById(13, 5.0f);  // a high pass filters at 0 dB
  EXPECT_TRUE(eq.IsActive());
  eq.SetParameterValueById(13, 1.0f);
  ASSERT_EQ(StartTestPlay(eq, 6), 0);
  std::vector<int16_t> block = {-32768, 0, 100, 100};
  eq.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr);
  EXPECT_NEAR(eq.GetParameterValueById(5), 0.0f, 1e-4f);
  eq.LocalPlayStop();
  eq.GlobalPlayStop();
  ASSERT_EQ(StartTestPlay(eq, 7), 0);
  std::vector<float> silence(64, 0.0f);
  eq.ProcessBlock(reinterpret_cast<uint8_t*>(silence.data()), 256, nullptr);
  EXPECT_FLOAT_EQ(eq.GetParameterValueById(5), -100.0f);
  // A mid band of +6 dB at 1 kHz lifts a 1 kHz sine by about 6 dB.
  eq.SetParameterValueById(30, 6.0f);
  eq.SetParameterValueById(31, 1000.0f);
  eq.SetParameterValueById(32, 2.0f);
  EXPECT_NEAR(SineGainDb(eq, 1000), 6.0, 0.5);
  // The graph command draws the same boost into the rack's curve view.
  const rx::eq::EqCurveHooks saved = rx::eq::GetEqCurveHooks();
  static std::vector<float> drawn;
  rx::eq::GetEqCurveHooks().clientSize = [](void*, int* w, int* h) {
    *w = 698;
    *h = 180;
    return true;
  };
  rx::eq::GetEqCurveHooks().paint = [](const rx::eq::EqCurveDrawing& d, void*, void*, void*) {
    drawn.assign(d.values, d.values + d.valueCount);
  };
  int window = 0;
  rx::eq::EqCurveView view;
  view.window = &window;
  void* record = &view;
  ASSERT_EQ(eq.GetEngineObject(1, &record), 0);
  EXPECT_EQ(eq.GetEngineObject(2, &record), -10);
  rx::eq::GetEqCurveHooks() = saved;
  ASSERT_EQ(drawn.size(), static_cast<size_t>(rx::eq::kCurveValues));
  const int bin = static_cast<int>(std::lround(1000.0 * rx::eq::kCurveFftLength / view.sampleRate));
  EXPECT_NEAR(drawn[bin], 6.0f, 0.7f);
}

// The meters a block leaves are read, never set as controls are: a block
// neither marks the equalizer edited nor puts its levels into what a
// preset or a stored chain keeps, whether it runs whole or over a buffer
// set.
TEST(ParamEQ, ABlocksMetersLeaveTheSettingsAlone) {
  for (bool overBuffers : {false, true}) {
    SCOPED_TRACE(overBuffers ? "over a buffer set" : "in place");
    CParamEQ eq;
    eq.SetOn(true);
    eq.SetParameterValueById(0, -6.0f);
    ASSERT_EQ(StartTestPlay(eq, 6), 0);
    int32_t length = 0;
    const int32_t* words = eq.SaveParametersToBuffer(&length);
    ASSERT_NE(words, nullptr);
    const std::vector<int32_t> before(words, words + length);
    eq.ClearFlags(EFFECT_PARAMS_CHANGED);
    const uint32_t flags = eq.GetWord();
    std::vector<float> loud(64, 0.5f);
    EffectWorkBufferSet buffers;
    if (overBuffers) {
      ASSERT_TRUE(buffers.AttachBuffer(0, reinterpret_cast<uint8_t*>(loud.data()), 256));
      ASSERT_GE(eq.ProcessBlock(reinterpret_cast<uint8_t*>(loud.data()), 256, &buffers), 0);
    } else {
      ASSERT_GE(eq.ProcessBlock(reinterpret_cast<uint8_t*>(loud.data()), 256, nullptr), 0);
    }
    // The input's level, and 6 dB less after the volume.
    EXPECT_NEAR(eq.GetParameterValueById(5), -6.0f, 0.2f);
    EXPECT_NEAR(eq.GetParameterValueById(6), eq.GetParameterValueById(5) - 6.0f, 0.01f);
    EXPECT_EQ(eq.GetWord(), flags);
    words = eq.SaveParametersToBuffer(&length);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::vector<int32_t>(words, words + length), before);
    eq.LocalPlayStop();
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(5), -100.0f);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(6), -100.0f);
  }
}

TEST(GraphicEQ, ScaleAndActivity) {
  CGraphicEQ eq;
  eq.SetOn(true);
  EXPECT_FALSE(eq.IsActive());
  eq.SetParameterValueById(4, 12.5f);
  eq.SetParameterValueById(10, 1.6f);
  EXPECT_FLOAT_EQ(eq.Band(4).gain, 20.0f);
  EXPECT_TRUE(eq.IsActive());
  EXPECT_EQ(eq.GetPresetCount(), 15);
  EXPECT_EQ(eq.Band(0).type, 1);
  EXPECT_EQ(eq.Band(9).type, 2);
}

// Effects are made before the stream is known (at 44.1 kHz) and learn its rate
// at play start: their filters must then be designed for that rate, or every
// frequency moves with it.
TEST(EqualiserRates, DesignsFollowTheRateTheStreamStartsWith) {
  for (const int rate : {44100, 48000, 96000}) {
    TAFXStreamInfo s = TestStream(0x40);
    s.sampleRate = rate;
    const auto start = [&s](CAudioEffect& e) {
      e.SetProperty(4, 7);
      e.SetProperty(5, 7);
      ASSERT_EQ(e.GlobalPlayStart(&s), 0);
      ASSERT_EQ(e.LocalPlayStart(0), 0);
    };
    CParametricEQ lowCut(*FindFilterKind(124), nullptr);
    lowCut.SetOn(true);
    start(lowCut);
    EXPECT_NEAR(SineGainDb(lowCut, 200, rate), -16.0, 0.5) << rate;
    EXPECT_NEAR(SineGainDb(lowCut, 2000, rate), 0.0, 0.5) << rate;

    CParamEQ peq;
    peq.SetOn(true);
    peq.SetParameterValueById(30, 6.0f);
    peq.SetParameterValueById(31, 1000.0f);
    peq.SetParameterValueById(32, 2.0f);
    start(peq);
    EXPECT_NEAR(SineGainDb(peq, 1000, rate), 6.0, 0.5) << rate;
    EXPECT_NEAR(SineGainDb(peq, 100, rate), 0.0, 0.5) << rate;

    CGraphicEQ geq;
    geq.SetOn(true);
    geq.SetParameterValueById(5, 12.5f);  // the 1 kHz band
    start(geq);
    EXPECT_NEAR(SineGainDb(geq, 1000, rate), 12.5, 0.5) << rate;
  }
}

}  // namespace

namespace {

// Bands asked for at or above half the rate (the parametric equaliser takes
// up to 22000 Hz whatever the stream's rate) are designed below it: every
// kind stays stable, in the design alone and in the parametric equaliser on
// a playing stream. Before the limit a low pass at 6000 Hz and 8 kHz grew to
// 1e38 and then infinity.
TEST(EqualiserRates, BandsAboveHalfTheRateStayStable) {
  struct Case {
    float frequency;
    int rate;
  } cases[] = {{6000, 8000}, {16000, 22050}, {22000, 32000}, {4000, 8000}, {21000, 44100}};
  for (const Case& c : cases) {
    for (int32_t type = 0; type <= 5; ++type) {
      SCOPED_TRACE(testing::Message() << c.frequency << " Hz at " << c.rate << ", type " << type);
      const EqBandParams band{6.0f, c.frequency, 1.0f, type};
      EqFilterSection s{};
      rx::dsp::DesignEQBands(&band, &s, 1, c.rate);
      float peak = 0.0f;
      for (int i = 0; i < 20000; ++i) {
        // A square at a quarter of the rate and an impulse: energy near the
        // limit and everywhere.
        const float x = (i == 0 ? 1.0f : 0.0f) + ((i / 2) % 2 ? 0.25f : -0.25f);
        const float y = rx::dsp::RunEqSection(s, type, 0, x);
        ASSERT_TRUE(std::isfinite(y)) << i;
        peak = std::max(peak, std::fabs(y));
      }
      EXPECT_LT(peak, 8.0f);
    }
    for (int32_t func : {1, 2, 4, 5}) {
      SCOPED_TRACE(testing::Message() << "Param EQ " << c.frequency << " Hz at " << c.rate << ", Func " << func);
      TAFXStreamInfo s = TestStream(0x40);
      s.sampleRate = c.rate;
      CParamEQ peq;
      peq.SetOn(true);
      peq.SetParameterValueById(10, 6.0f);
      peq.SetParameterValueById(11, c.frequency);
      peq.SetParameterValueById(13, static_cast<float>(func));
      peq.SetProperty(4, 7);
      peq.SetProperty(5, 7);
      ASSERT_EQ(peq.GlobalPlayStart(&s), 0);
      ASSERT_EQ(peq.LocalPlayStart(0), 0);
      std::vector<float> block(2 * 4096);
      float peak = 0.0f;
      for (int b = 0; b < 8; ++b) {
        for (size_t i = 0; i < block.size(); ++i) block[i] = (i / 4) % 2 ? 0.25f : -0.25f;
        ASSERT_EQ(peq.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 4),
                                   nullptr),
                  0);
        for (float v : block) {
          ASSERT_TRUE(std::isfinite(v));
          peak = std::max(peak, std::fabs(v));
        }
      }
      EXPECT_LT(peak, 8.0f);
    }
  }
}

}  // namespace
