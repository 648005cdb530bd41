// A steady tone through the tempo/pitch effect of an object's chain: where
// the engine joins its grains the output must stay as smooth, as loud and
// at the same pitch as the tone it is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_engine.h"
#include "tempo_chain.h"
#include "test_effects.h"
#include "tone_measure.h"

using tempo_chain::PassSettings;

namespace {

constexpr int32_t kRate = 44100;
constexpr double kTone = 440.0;
constexpr float kAmplitude = 0.5f;

struct JoinMeasure {
  double stepRatio = 0.0;  // the largest sample step against the tone's own
  double minLevel = 0.0;   // the quietest window's peak against the tone's
  double cents = 0.0;      // the pitch over the whole stretch
};

// Plays `seconds` of the effect's output in blocks of `block` frames (0:
// the play buffer) and measures both sides after its first half second,
// the worse of the two counting. With `antiPhase` the right side is the
// left one inverted: their mono mix is silence.
JoinMeasure PlayTone(const PassSettings& s, double seconds, int32_t block = 0, bool antiPhase = false) {
  const int32_t frames = static_cast<int32_t>(seconds * kRate);
  std::vector<float> signal = tone_test::Tone(kTone, kRate, 3 * frames, kAmplitude);
  if (antiPhase) {
    for (size_t i = 1; i < signal.size(); i += 2) signal[i] = -signal[i];
  }
  const std::vector<float> out = tempo_chain::PlayFloatPass(s, signal, frames, block);
  const double wanted = kTone * std::exp2(s.pitch / 12.0);
  const double ownStep = kAmplitude * 2.0 * M_PI * wanted / kRate;
  const int64_t from = kRate / 2, to = frames - kRate / 10;
  JoinMeasure m;
  m.minLevel = 1e9;
  for (int c = 0; c < 2; ++c) {
    double largest = 0.0;
    for (int64_t i = from; i + 1 < to; ++i)
      largest = std::max(largest, static_cast<double>(std::fabs(out[2 * i + 2 + c] - out[2 * i + c])));
    m.stepRatio = std::max(m.stepRatio, largest / ownStep);
    // The level over each period: a dip at a join shows, the tone's own
    // shape not.
    const int64_t window = static_cast<int64_t>(std::lround(kRate / wanted));
    for (int64_t w = from; w + window <= to; w += window / 4)
      m.minLevel = std::min(m.minLevel, tone_test::Rms(out, w, w + window, c) * std::sqrt(2.0) / kAmplitude);
    const double cents = tone_test::Cents(tone_test::CrossingFrequency(out, from, to, kRate, c), wanted);
    if (std::fabs(cents) > std::fabs(m.cents)) m.cents = cents;
  }
  return m;
}

}  // namespace

TEST(TempoJoins, AToneStaysSmoothLoudAndInTuneAcrossEveryJoin) {
  // Code 4 lays 8000-frame segments, each one grain; code 8 splices by
  // correlation. Every join must cross-fade in phase: no step larger than
  // the tone's own (the old edge-to-edge joins jumped by 13 times that),
  // no period quieter than nine tenths, and the pitch over the whole run
  // (every join's phase slip counts) within two cents.
  for (float algorithm : {2.0f, 1.0f})
    for (float quality : {0.0f, 24.0f})
      for (float tempo : {0.8f, 1.25f})
        for (float pitch : {0.0f, 5.0f, -5.0f}) {
          SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " quality " << quality << " tempo " << tempo
                                          << " pitch " << pitch);
          PassSettings s;
          s.algorithm = algorithm;
          s.tempo = tempo;
          s.pitch = pitch;
          s.quality = quality;
          const JoinMeasure m = PlayTone(s, 4.0);
          EXPECT_LT(m.stepRatio, 1.2);
          EXPECT_GT(m.minLevel, 0.9);
          EXPECT_NEAR(m.cents, 0.0, 2.0);
        }
}

// The standard code at one frame per block (its join search looks 300
// frames back, over what earlier blocks gave) and with the two sides in
// anti-phase (the search matches the mono mix, silence here): each side
// must still join as smoothly, as loud and in tune.
TEST(TempoJoins, OneFrameBlocksAndAntiPhaseSidesJoinAsSmoothly) {
  const struct Case {
    const char* what;
    int32_t block;
    bool antiPhase;
  } cases[] = {
      {"one frame per block", 1, false},
      {"anti-phase sides", 0, true},
      {"anti-phase sides, one frame per block", 1, true},
  };
  for (const Case& c : cases)
    for (float tempo : {0.8f, 1.25f})
      for (float pitch : {0.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << c.what << ", tempo " << tempo << " pitch " << pitch);
        PassSettings s;
        s.algorithm = 2;
        s.tempo = tempo;
        s.pitch = pitch;
        const JoinMeasure m = PlayTone(s, 2.5, c.block, c.antiPhase);
        EXPECT_LT(m.stepRatio, 1.2);
        EXPECT_GT(m.minLevel, 0.9);
        EXPECT_NEAR(m.cents, 0.0, 2.0);
      }
}

// The slicing code with the input's data end known: its cycles read the
// source ahead of the ratio's place, and near the end they read past it
// and spliced silence in (the level fell to a fifth some 700 frames before
// the end, or the last 400 frames were silent). Every period up to the
// stretched end must keep the tone's level.
TEST(TempoJoins, TheSlicingCodeSoundsUpToTheDataEnd) {
  for (float tempo : {0.8f, 1.25f})
    for (float pitch : {5.0f, -5.0f, 0.0f}) {
      SCOPED_TRACE(testing::Message() << "tempo " << tempo << " pitch " << pitch);
      const int64_t frames = 3 * kRate;
      const std::vector<float> in = tone_test::Tone(kTone, kRate, frames, kAmplitude);
      rx::tempo::TempoPitchJob job;
      job.code = 8;
      job.tempo = tempo;
      job.pitch = pitch;
      const int64_t total = rx::tempo::StretchedLength(job.code, frames, tempo, 0);
      std::vector<float> out(2 * static_cast<size_t>(total));
      ASSERT_TRUE(rx::tempo::StretchInterleaved(in.data(), frames, kRate, job, out.data(), total, 4096, nullptr, 0,
                                                frames));
      const int64_t window = std::lround(kRate / (kTone * std::exp2(pitch / 12.0)));
      double quietest = 1e9;
      int64_t where = 0;
      for (int64_t w = kRate / 10; w + window <= total; w += window / 4) {
        const double level = tone_test::Rms(out, w, w + window) * std::sqrt(2.0) / kAmplitude;
        if (level < quietest) quietest = level, where = w;
      }
      EXPECT_GT(quietest, 0.95) << total - where << " frames before the end";
    }
}
