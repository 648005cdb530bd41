// The engine's own noise spectra: growing them, their mean, the
// re-analysis check and the run state of a channel's estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/dsp/restoration_records.h"
#include "engine/core/memory.h"

namespace {

TEST(EngineNoiseSpectra, AGrownBufferKeepsItsValuesAndAFailedOrNeedlessGrowthTellsSo) {
  struct Case {
    int64_t had;    // floats before (0: no buffer)
    int64_t count;  // asked for
    bool result;
    int64_t capacity;
  };
  const Case cases[] = {
      {0, 0, false, 0},   // nothing asked, nothing there
      {0, 6, true, 6},    // made
      {4, 2, true, 4},    // long enough: left as it is
      {4, 4, true, 4},
      {4, 10, true, 10},  // grown, the 4 values kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.had << " -> " << c.count);
    EngineBuffer b;
    if (c.had > 0) {
      ASSERT_TRUE(b.Ensure(c.had));
      for (int64_t i = 0; i < c.had; ++i) b.data[i] = static_cast<float>(i + 1);
    }
    EXPECT_EQ(CDSPEngine::EnsureFloatBuffer(b, c.count), c.result);
    EXPECT_EQ(b.floats, c.capacity);
    for (int64_t i = 0; i < std::min(c.had, c.capacity); ++i) EXPECT_EQ(b.data[i], static_cast<float>(i + 1)) << i;
    b.Free();
  }
}

TEST(EngineNoiseSpectra, TheOwnBuffersGrowOnRequestOnlyOnceTheRestorationMadeThem) {
  CDSPEngine engine(2, 1, 0, 2048);
  int32_t n = -1;
  EXPECT_EQ(engine.GetOwnBuffer(11, 16, &n), nullptr);  // before the preparation
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(engine.PrepareRestoration());
  float* analysis = engine.GetOwnBuffer(13, 0, &n);
  ASSERT_NE(analysis, nullptr);
  ASSERT_EQ(n, 2050);
  analysis[0] = 3.0f;
  analysis[2049] = 7.0f;
  float* grown = engine.GetOwnBuffer(13, 5000, &n);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(n, 5000);
  EXPECT_EQ(grown[0], 3.0f);
  EXPECT_EQ(grown[2049], 7.0f);
  // The filter curve is not grown, and ids outside 10 .. 13 have none.
  EXPECT_EQ(engine.GetOwnBuffer(10, 5000, &n), nullptr);
  EXPECT_NE(engine.GetOwnBuffer(10, 2050, nullptr), nullptr);
  for (int32_t id : {9, 14, 16}) EXPECT_EQ(engine.GetOwnBuffer(id, 0, nullptr), nullptr) << id;
}

// Each half of the stage keeps its own shaped print (a frame reuses it while
// the print and the settings stay): both are made by the preparation, at
// the largest size, and every new preparation forgets what they held.
TEST(EngineNoiseSpectra, BothHalvesShapedPrintsAreMadeAndForgottenByEachPreparation) {
  for (const int32_t fft : {256, 2048, 8192}) {
    SCOPED_TRACE(fft);
    CDSPEngine engine(2, 1, 0, fft);
    ASSERT_TRUE(engine.PrepareRestoration());
    RestorationEngineState* stages = engine.Restoration();
    ASSERT_NE(stages, nullptr);
    for (ShapedPrintCache& c : stages->shapedPrint) {
      EXPECT_TRUE(c.shaped.Present());
      EXPECT_TRUE(c.source.Present());
      EXPECT_GE(c.shaped.floats, kRestorationMaxFFT / 2);
      EXPECT_GE(c.source.floats, kRestorationMaxFFT / 2);
      EXPECT_EQ(c.valid, 0);
      c.valid = 1;
    }
    ASSERT_TRUE(engine.PrepareRestoration());
    for (const ShapedPrintCache& c : stages->shapedPrint) EXPECT_EQ(c.valid, 0);
  }
}

// The stages read the prints 11 and 12 on the audio thread through the
// pointers bound to them; a request beyond such a print's size must not
// free it under them (a block in play would read freed memory).
TEST(EngineNoiseSpectra, APrintTheStagesReadIsNeverMovedByARequest) {
  CDSPEngine engine(2, 1, 0, 2048);
  ASSERT_TRUE(engine.PrepareRestoration());
  RestorationEngineState* stages = engine.Restoration();
  ASSERT_NE(stages, nullptr);
  for (int32_t id : {11, 12}) {
    SCOPED_TRACE(id);
    int32_t n = -1;
    float* print = engine.GetOwnBuffer(id, 0, &n);
    ASSERT_NE(print, nullptr);
    ASSERT_EQ(stages->print[id - 11], print);  // the stages read it
    print[2049] = 5.0f;
    struct Ask {
      int32_t count;
      bool served;
    } asks[] = {{2050, true}, {100, true}, {2051, false}, {8194, false}};
    for (const Ask& a : asks) {
      n = -1;
      float* got = engine.GetOwnBuffer(id, a.count, &n);
      EXPECT_EQ(got, a.served ? print : nullptr) << a.count;
      EXPECT_EQ(n, a.served ? 2050 : 0) << a.count;
      EXPECT_EQ(stages->print[id - 11], print) << a.count;
      EXPECT_EQ(print[2049], 5.0f) << a.count;
    }
  }
  // A larger frame is sized by the preparation, which binds the stages to
  // the grown prints.
  engine.SetFFTLength(4096);
  ASSERT_TRUE(engine.PrepareRestoration());
  int32_t n = 0;
  float* grown = engine.GetOwnBuffer(11, 4098, &n);
  ASSERT_NE(grown, nullptr);
  EXPECT_GE(n, 4098);
  EXPECT_EQ(stages->print[0], grown);
}

TEST(EngineNoiseSpectra, TheMeanAndItsCopyCoverHalfTheFrameAndAClearOnlyThatHalf) {
  CDSPEngine engine(2, 1, 0, 16);
  ASSERT_TRUE(engine.PrepareRestoration());
  float* a = engine.GetOwnBuffer(11, 18, nullptr);
  float* b = engine.GetOwnBuffer(12, 18, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 18; ++i) {
    a[i] = static_cast<float>(i);
    b[i] = static_cast<float>(3 * i);
  }
  engine.MeanNoiseSpectrum();
  const std::vector<float>& mean = engine.DenoiseAnalysis().meanSpectrum;
  ASSERT_EQ(mean.size(), 18u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mean[i], 2.0f * i) << i;
  EXPECT_EQ(mean[8], 0.0f);  // bins from N/2 on are not averaged
  engine.DenoiseAnalysis().meanSpectrum[0] = -5.0f;
  engine.CopyMeanToChannels();
  EXPECT_EQ(a[0], -5.0f);
  EXPECT_EQ(b[0], -5.0f);
  EXPECT_EQ(a[7], 14.0f);
  EXPECT_EQ(b[7], 14.0f);
  EXPECT_EQ(a[8], 8.0f);
  EXPECT_EQ(b[8], 24.0f);
  engine.ClearAnalysisBuffer(b);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0.0f) << i;
  EXPECT_EQ(b[8], 24.0f);
  engine.ClearAnalysisBuffer(nullptr);  // nothing to clear
}

// A mean made for a shorter frame (the frame grew since) is not copied: it
// must cover the half frame the channels read, and it is cut to that half.
TEST(EngineNoiseSpectra, AMeanShorterThanHalfTheFrameIsNotCopiedToTheChannels) {
  constexpr int32_t n = 16;
  const struct {
    size_t length;
    bool copied;
  } cases[] = {{0, false}, {n / 2 - 2, false}, {n / 2 - 1, false}, {n / 2, true}, {n / 2 + 1, true}, {n + 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CDSPEngine engine(2, 1, 0, n);
    ASSERT_TRUE(engine.PrepareRestoration());
    float* a = engine.GetOwnBuffer(11, n + 2, nullptr);
    float* b = engine.GetOwnBuffer(12, n + 2, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::fill(a, a + n + 2, -1.0f);
    std::fill(b, b + n + 2, -2.0f);
    std::vector<float>& mean = engine.DenoiseAnalysis().meanSpectrum;
    mean.assign(c.length, 0.0f);
    for (size_t i = 0; i < c.length; ++i) mean[i] = static_cast<float>(i + 1);
    engine.CopyMeanToChannels();
    for (int32_t i = 0; i < n / 2; ++i) {
      EXPECT_EQ(a[i], c.copied ? static_cast<float>(i + 1) : -1.0f) << i;
      EXPECT_EQ(b[i], c.copied ? static_cast<float>(i + 1) : -2.0f) << i;
    }
    for (int32_t i = n / 2; i < n + 2; ++i) {
      EXPECT_EQ(a[i], -1.0f) << i;
      EXPECT_EQ(b[i], -2.0f) << i;
    }
  }
}

TEST(EngineNoiseSpectra, TheNextAnalysisIsSkippedOnlyWhenEveryInputIsThatOfTheLast) {
  struct Case {
    const char* what;
    int32_t force, lastPrecision, lastPrecisionCopy, lastFftSize, lastChoice;
    int32_t reanalyse;
  };
  // The view: precision 3, resolution 2048; the list choice 1.
  const Case cases[] = {
      {"all as the last", 0, 3, 3, 2048, 1, 0},
      {"forced", 1, 3, 3, 2048, 1, 1},
      {"precision changed", 0, 2, 3, 2048, 1, 1},
      {"copy of the precision changed", 0, 3, 2, 2048, 1, 1},
      {"frame size changed", 0, 3, 3, 4096, 1, 1},
      {"another print chosen", 0, 3, 3, 2048, 0, 1},
      {"after a preparation", 0, -100, -100, -100, 1, 1},
  };
  CDSPEngine engine(2, 1, 0, 2048);
  SpectrumViewSettings& v = engine.Graph().denoiserView;
  v.Filter_Precision = 3;
  v.Resolution = 2048;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DenoiseAnalysisState& a = engine.DenoiseAnalysis();
    a.forceReanalysis = c.force;
    a.lastPrecision = c.lastPrecision;
    a.lastPrecisionCopy = c.lastPrecisionCopy;
    a.lastFftSize = c.lastFftSize;
    a.lastListChoice = c.lastChoice;
    a.listChoice = 1;
    a.reanalyse = -1;
    engine.CheckNoiseReanalysis();
    EXPECT_EQ(a.reanalyse, c.reanalyse);
  }
}

TEST(EngineNoiseSpectra, AChannelRecordsItsInputsAndAFailedEstimateLeavesTheAnalysisRunning) {
  CDSPEngine engine(2, 1, 0, 16);
  ASSERT_TRUE(engine.PrepareRestoration());
  SpectrumViewSettings& v = engine.Graph().denoiserView;
  v.Filter_Precision = 4;
  v.Resolution = 16;
  DenoiseAnalysisState& a = engine.DenoiseAnalysis();
  a.listChoice = 2;
  a.listChoiceAtRun = 5;
  std::vector<float> target(8, 9.0f);
  const std::vector<float> samples(4, 0.1f);  // shorter than one frame
  // Not to be estimated again: the target stays, the analysis is over.
  a.reanalyse = 0;
  EXPECT_TRUE(engine.AnalyseNoiseChannel(samples.data(), 4, 1, true, target.data()));
  EXPECT_EQ(target, std::vector<float>(8, 9.0f));
  EXPECT_EQ(engine.DenoiserRun().analysisRunning, 0);
  EXPECT_EQ(a.secondChannelAnalysed, 1);
  EXPECT_EQ(a.lastFftSize, 16);
  EXPECT_EQ(a.lastPrecision, 4);
  EXPECT_EQ(a.lastPrecisionCopy, 4);
  EXPECT_EQ(a.lastListChoice, 2);
  EXPECT_EQ(a.lastListChoiceAtRun, 5);
  // To be estimated: the target is cleared first, the estimate fails.
  a.reanalyse = 1;
  EXPECT_FALSE(engine.AnalyseNoiseChannel(samples.data(), 4, 1, false, target.data()));
  EXPECT_EQ(target, std::vector<float>(8, 0.0f));
  EXPECT_EQ(engine.DenoiserRun().analysisRunning, 1);
  EXPECT_EQ(a.secondChannelAnalysed, 0);
}

TEST(EngineNoiseSpectra, TheHistoryIsClearedAndTheRepaintGoesThroughTheHook) {
  CDSPEngine engine(2, 1, 0, 2048);
  GraphMapping& m = engine.Graph().mapping;
  m.history[0] = m.history[999] = 1.0f;
  engine.ClearDenoiserHistory();
  EXPECT_EQ(m.history[0], 0.0f);
  EXPECT_EQ(m.history[999], 0.0f);
  static int repaints = 0;
  CDSPEngine::SetDenoiserGraphRepaint(nullptr);
  EXPECT_FALSE(engine.RepaintDenoiserGraph());
  CDSPEngine::SetDenoiserGraphRepaint([] { return ++repaints > 0; });
  EXPECT_TRUE(engine.RepaintDenoiserGraph());
  EXPECT_EQ(repaints, 1);
  CDSPEngine::SetDenoiserGraphRepaint(nullptr);
}

}  // namespace
