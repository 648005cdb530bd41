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

// Plays `seconds` of the effect's output in blocks of the play buffer and
// measures it after its first half second.
JoinMeasure PlayTone(const PassSettings& s, double seconds) {
  const int32_t frames = static_cast<int32_t>(seconds * kRate);
  const std::vector<float> signal = tone_test::Tone(kTone, kRate, 3 * frames, kAmplitude);
  const std::vector<float> out = tempo_chain::PlayFloatPass(s, signal, frames);
  const double wanted = kTone * std::exp2(s.pitch / 12.0);
  const double ownStep = kAmplitude * 2.0 * M_PI * wanted / kRate;
  const int64_t from = kRate / 2, to = frames - kRate / 10;
  JoinMeasure m;
  double largest = 0.0;
  for (int64_t i = from; i + 1 < to; ++i)
    largest = std::max(largest, static_cast<double>(std::fabs(out[2 * i + 2] - out[2 * i])));
  m.stepRatio = largest / ownStep;
  // The level over each period: a dip at a join shows, the tone's own
  // shape not.
  const int64_t window = static_cast<int64_t>(std::lround(kRate / wanted));
  m.minLevel = 1e9;
  for (int64_t w = from; w + window <= to; w += window / 4)
    m.minLevel = std::min(m.minLevel, tone_test::Rms(out, w, w + window) * std::sqrt(2.0) / kAmplitude);
  m.cents = tone_test::Cents(tone_test::CrossingFrequency(out, from, to, kRate), wanted);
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
