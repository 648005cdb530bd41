// Transforms are planned once per size for the process: two stretch engines
// of one size run on the same FFTW plans, and two chains playing side by
// side through them sound exactly alike. The program's start plans no
// shared transform; a stretch makes the orders it uses as it is prepared,
// and no more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_engine.h"
#include "platform/dsp/shared_fft.h"
#include "tempo_chain.h"
#include "test_effects.h"
#include "tone_measure.h"

using namespace rx::tempo;

namespace {

TEST(TempoSharedPlans, TwoEnginesOfOneSizeShareThePlansAndSoundAlike) {
  // Code 512 (marker stretching) plans its vocoder's transforms with the engine.
  TAFXFillContext contexts[2];
  const TempoPitchEngine* engines[2] = {};
  for (int k = 0; k < 2; ++k) {
    TempoPitchJob job;
    job.code = 512;
    job.tempo = 0.8f;
    job.sampleRate = 44100;
    std::vector<float> block(2 * 256);
    // Without an effect there is no input: the block fails, the set-up stands.
    EXPECT_EQ(ProcessTempoPitchBlock(&contexts[k], nullptr, job, reinterpret_cast<uint8_t*>(block.data()), 256 * 8),
              -1);
    engines[k] = GetTempoPitchEngine(&contexts[k]);
    ASSERT_NE(engines[k], nullptr);
  }
  int shared = 0;
  for (int order = 0; order < engines[0]->vocoderFfts.Count(); ++order) {
    const CRealFFT* a = engines[0]->vocoderFfts.Holder(order);
    const CRealFFT* b = engines[1]->vocoderFfts.Holder(order);
    if (a == nullptr || b == nullptr) continue;
    SCOPED_TRACE(order);
    EXPECT_NE(a->Spec(), b->Spec());  // each engine its own scratch
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a->Spec(), false), rx::dsp::RealFFTSpecPlan(b->Spec(), false));
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a->Spec(), true), rx::dsp::RealFFTSpecPlan(b->Spec(), true));
    ++shared;
  }
  EXPECT_GT(shared, 0);
  for (TAFXFillContext& c : contexts) FreeFillContextEngine(&c);

  // Two chains alive at once, on the shared plans.
  using tempo_chain::LoopedChain;
  using tempo_chain::PassSettings;
  const std::vector<float> signal = tone_test::Tone(440.0, 44100, 40000, 0.4f);
  ActiveRecordPools pools;
  LoopedChain first(7, signal), second(7, signal);
  const PassSettings markers{5, 0.8f, 2.0f};
  first.Set(markers);
  second.Set(markers);
  ASSERT_TRUE(first.GlobalStart());
  ASSERT_TRUE(second.GlobalStart());
  const std::vector<uint8_t> a = first.Pass(8192, 1024);
  const std::vector<uint8_t> b = second.Pass(8192, 1024);
  int64_t sounding = 0;
  for (uint8_t v : a) sounding += v != 0;
  EXPECT_GT(sounding, static_cast<int64_t>(a.size() / 4));
  EXPECT_TRUE(a == b);
}

struct StretchOrders {
  const char* what;
  float algorithm;  // tempo_chain::PassSettings
  int32_t rate;
  int largest;  // the largest shared order the stretch transforms at
};

// Exits with the number of the first check that failed, 0 when all held.
[[noreturn]] void CheckAStretchMakesTheOrdersItUses(const StretchOrders& c) {
  StartSharedFFTPlanning();  // as the program starts
  for (int order = 0; order <= kSharedFFTMaxOrder; ++order)
    if (SharedFFTSpec(0, order) != nullptr || SharedFFTSpec(1, order) != nullptr) std::_Exit(1);
  ActiveRecordPools pools;
  tempo_chain::LoopedChain chain(7, tone_test::Tone(440.0, c.rate, 40000, 0.4f));
  chain.Set({c.algorithm, 0.8f, 0.0f});
  if (!chain.GlobalStart(4, c.rate)) std::_Exit(2);
  // Prepared: its orders are there before its first block.
  auto madeAsPrepared = [&c] {
    for (int order = 0; order <= kSharedFFTMaxOrder; ++order)
      for (int set : {0, 1})
        if ((SharedFFTSpec(set, order) != nullptr) != (order <= c.largest)) return false;
    return true;
  };
  if (!madeAsPrepared()) std::_Exit(3);
  // Playing plans nothing (the blocks after the local start, which the
  // realtime tests watch on their own).
  uint64_t violations = 0;
  const std::vector<uint8_t> out =
      chain.Pass(30000, 512, true, [](int32_t at) { return at > 0; }, &violations);
  if (violations != 0) std::_Exit(4);
  if (!madeAsPrepared()) std::_Exit(5);
  int64_t sounding = 0;
  for (uint8_t v : out) sounding += v != 0;
  if (sounding < static_cast<int64_t>(out.size() / 4)) std::_Exit(6);
  std::_Exit(0);
}

// In a fresh process each: the sets are made once for the process.
TEST(TempoSharedPlans, AStretchMakesOnlyTheSharedOrdersItTransformsAt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StretchOrders cases[] = {
      {"code 2048 at 44.1 kHz", 8, 44100, 11},
      {"code 4 at 44.1 kHz", 2, 44100, 11},
      {"code 2048 at 96 kHz", 8, 96000, 12},
      {"code 2048 at 22.05 kHz", 8, 22050, 10},
  };
  for (const StretchOrders& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(CheckAStretchMakesTheOrdersItUses(c), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
