// The phase-vocoder codes (512 and 2048) on stereo chords whose notes sit
// louder on one side or the other, as a mix places them: both sides must
// keep the phase between them as the input has it, so the mono mix keeps
// its level and the difference of the sides does not grow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tempo_chain.h"
#include "tone_measure.h"

using tempo_chain::PassSettings;

namespace {

constexpr int32_t kRate = 44100;

// Four chords with their octaves, a second each, the root louder on the
// left and the fifth on the right. At each change new partials come in
// where the vocoder carries the phases of the chord before.
std::vector<float> Chords(int64_t frames) {
  const double chords[4][3] = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63},
                               {196.0, 246.94, 293.66}};
  std::vector<float> v(static_cast<size_t>(2 * frames));
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double* notes = chords[(i / kRate) % 4];
    double l = 0.0, r = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double s = 0.08 * std::sin(2 * M_PI * notes[k] * t) + 0.03 * std::sin(4 * M_PI * notes[k] * t);
      l += s * (k == 0 ? 1.2 : 0.8);
      r += s * (k == 2 ? 1.2 : 0.8);
    }
    v[static_cast<size_t>(2 * i)] = static_cast<float>(l);
    v[static_cast<size_t>(2 * i + 1)] = static_cast<float>(r);
  }
  return v;
}

// RMS (dB) of a x left + b x right over frames [from, to).
double MixDb(const std::vector<float>& v, int64_t from, int64_t to, double a, double b) {
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) {
    const double m = a * v[static_cast<size_t>(2 * i)] + b * v[static_cast<size_t>(2 * i + 1)];
    sum += m * m;
  }
  return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

}  // namespace

TEST(TempoStereo, ThePhaseVocoderKeepsThePhaseBetweenTheSides) {
  const struct Case {
    float algorithm;  // 5 code 512, 8 code 2048
    float length;
    float pitch;
  } cases[] = {
      {8, 0.8f, 0}, {8, 1.25f, 0}, {8, 1.0f, 3}, {8, 1.0f, -3}, {5, 0.8f, 0}, {5, 1.25f, 0},
  };
  const int64_t inputFrames = 12 * kRate;
  const std::vector<float> in = Chords(inputFrames);
  // The mono mix and the difference of the sides, each against the two
  // sides' own levels: what the phase between them makes of them.
  auto relative = [](const std::vector<float>& v, int64_t from, int64_t to, double a, double b) {
    const double sides = 0.5 * (MixDb(v, from, to, 1.0, 0.0) + MixDb(v, from, to, 0.0, 1.0));
    return MixDb(v, from, to, a, b) - sides;
  };
  const double inMono = relative(in, kRate / 2, inputFrames - kRate / 2, 0.5, 0.5);
  const double inSide = relative(in, kRate / 2, inputFrames - kRate / 2, 1.0, -1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " length x" << c.length << " pitch " << c.pitch);
    PassSettings s;
    s.algorithm = c.algorithm;
    s.tempo = 1.0f / c.length;
    s.pitch = c.pitch;
    const int64_t frames = static_cast<int64_t>(inputFrames * c.length);
    const std::vector<float> out = tempo_chain::PlayFloatPass(s, in, static_cast<int32_t>(frames));
    const int64_t from = kRate / 2, to = frames - kRate / 2;
    // Turned apart, the sides' difference rose by 10 dB and the mono mix
    // fell by 2 against the sides.
    EXPECT_NEAR(relative(out, from, to, 0.5, 0.5), inMono, 0.3);
    EXPECT_LT(relative(out, from, to, 1.0, -1.0), inSide + 1.5);
  }
}
