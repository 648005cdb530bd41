// Transforms are planned once per size for the process: two stretch engines
// of one size run on the same FFTW plans, and two chains playing side by
// side through them sound exactly alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_engine.h"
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

}  // namespace
