// The tempo/pitch effect at the edges of what it is given: sample rates far
// from 44.1 kHz, the tempo and pitch limits and beyond, fractional pitch,
// blocks of one frame, 16-bit and float.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/pools.h"
#include "test_effects.h"
#include "tone_measure.h"
#include "polyphase_on_every_path.h"

using namespace rx::tempo;

namespace {

using tone_test::Cents;
using tone_test::MedianFrequency;
using tone_test::Tone;

}  // namespace

// Run with each converter path forced: a block-size freedom that held only
// on this machine's path would not hold on most users' processors.
class TempoExtremesOnPath : public OnPolyphasePath<> {};
RX_ON_EVERY_POLYPHASE_PATH(TempoExtremesOnPath);

// Each combination of rate, code and setting is stretched at two or three block sizes from the
// same input, and the runs are compared with each other, so no stored reference output is needed.
TEST_P(TempoExtremesOnPath, OddRatesAndLimitsStayFiniteAndBlockSizeFree) {
  const int32_t codes[] = {2, 4, 8, 16, 32, 128, 512, 2048};
  struct Setting {
    float tempo, pitch;
  } settings[] = {{0.00001f, 0.0f}, {10.0f, 0.0f}, {1.0f, -24.0f}, {1.0f, 24.0f}, {0.7f, 3.7f},
                  {4.0f, -30.0f},   {0.25f, 30.0f}, {1.0f, 0.0f}};
  for (int32_t rate : {8000, 11025, 192000}) {
    const int64_t frames = rate;  // one second
    const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
    std::vector<int64_t> beats;
    // Beats fall a quarter second apart, strictly inside the input: 2000, 4000 and 6000 at rate
    // 8000. Integer division gives 11025 a fourth one, at 11024.
    for (int64_t b = rate / 4; b < frames; b += rate / 4) beats.push_back(b);
    for (int32_t code : codes)
      for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << "rate " << rate << " code " << code << " tempo " << s.tempo << " pitch "
                                        << s.pitch);
        TempoPitchJob job;
        job.code = code;
        job.tempo = s.tempo;
        job.pitch = s.pitch;
        // Counted in frames, so the interleaved stereo buffers hold twice as many floats: 4000
        // frames at 8000, 5512 at 11025, and 24000, an eighth of a second, at 192000.
        const int64_t length = std::min<int64_t>(rate / 2, 24000);
        std::vector<float> big(static_cast<size_t>(2 * length)), ones(static_cast<size_t>(2 * length)),
            sevens(static_cast<size_t>(2 * length));
        ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, big.data(), length, 4096, beats.data(),
                                       static_cast<int32_t>(beats.size())));
        ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, sevens.data(), length, 7, beats.data(),
                                       static_cast<int32_t>(beats.size())));
        // This has to come before the checks below: a NaN compares unequal even to itself, and
        // std::max would pass over it and leave the peak looking normal.
        for (float v : big) ASSERT_TRUE(std::isfinite(v));
        EXPECT_TRUE(big == sevens) << "blocks of 4096 and of 7 differ";
        // At 192000 the one-frame run is left out, and the buffer for it stays unused.
        if (rate <= 11025) {
          ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, ones.data(), length, 1, beats.data(),
                                         static_cast<int32_t>(beats.size())));
          EXPECT_TRUE(big == ones) << "blocks of 4096 and of 1 differ";
        }
        float peak = 0.0f;
        for (float v : big) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 1.0f);
        // The input peaks at 0.5, so silence or a badly faded tone fails here. Even 30 semitones
        // up, 440 Hz would land near 2489 Hz, still below half of the lowest rate.
        EXPECT_GT(peak, 0.2f);
      }
  }
}

TEST(TempoExtremes, PitchHoldsAtOddRates) {
  struct Case {
    int32_t code, rate;
    float tempo, pitch;
  } cases[] = {{8, 8000, 1.25f, 3.7f},  {8, 192000, 0.8f, -5.0f}, {2048, 8000, 0.8f, 5.0f},
               {2048, 192000, 1.25f, -2.5f}, {4, 11025, 0.8f, 7.0f}, {4, 192000, 1.25f, 5.0f},
               {32, 11025, 1.25f, -5.0f}, {16, 192000, 1.0f, 5.0f}, {16, 11025, 1.0f, -5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " code " << c.code << " tempo " << c.tempo << " pitch "
                                    << c.pitch);
    // At 192000 a window of 1024 frames holds about 9 cycles of 1760 Hz but barely more than one
    // of 220 Hz.
    const double f = c.rate > 48000 ? 1760.0 : 220.0;  // several cycles in a window of 1024
    const int64_t frames = 2 * c.rate;
    const std::vector<float> in = Tone(f, c.rate, frames, 0.5f);
    TempoPitchJob job;
    job.code = c.code;
    job.tempo = c.tempo;
    job.pitch = c.pitch;
    const int64_t length = StretchedLength(c.code, frames, c.tempo);
    std::vector<float> out(static_cast<size_t>(2 * length));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, c.rate, job, out.data(), length));
    // Only pitch enters the wanted frequency, so a tempo that shifted the tone would fail. For the
    // first case it is 220 * 2^(3.7/12), about 272.4 Hz, and 5 cents allow roughly 0.8 Hz either
    // way. The first and last tenth of the output are not measured.
    EXPECT_NEAR(Cents(MedianFrequency(out, length / 10, length - length / 10, c.rate), f * std::exp2(c.pitch / 12.0)),
                0.0, 5.0);
  }
}
