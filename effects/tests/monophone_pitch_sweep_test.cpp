// The monophone voice (code 16) through the whole engine, swept over
// fractional pitches: where two grains join, the shifted voice must still
// cross zero once a period and keep its level.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_engine.h"
#include "tone_measure.h"

using namespace rx::tempo;

namespace {

using tone_test::MedianFrequency;
using tone_test::Rms;
using tone_test::Tone;

// Crossing windows long enough for three periods of 82 Hz (110 Hz, -5).
constexpr int64_t kCrossingWindow = 4096;

// Rising zero crossings (left channel, frames from .. to) that come less
// than `shortest` frames after the one before: a wave that wiggles back
// across zero.
int32_t EarlyCrossings(const std::vector<float>& v, int64_t from, int64_t to, double shortest) {
  int32_t early = 0;
  double last = -1.0;
  for (int64_t i = from; i + 1 < to; ++i) {
    const float a = v[static_cast<size_t>(2 * i)], b = v[static_cast<size_t>(2 * i + 2)];
    if (a < 0.0f && b >= 0.0f) {
      const double t = static_cast<double>(i) + a / (a - b);
      if (last >= 0.0 && t - last < shortest) ++early;
      last = t;
    }
  }
  return early;
}

// A voice-like tone: harmonics falling 12 dB an octave, as a voice's
// glottal source, so the fundamental sets the crossings (a sawtooth's
// steep edge, cut by grains into two half edges, crosses twice a period).
std::vector<float> VoiceTone(double frequency, int32_t rate, int64_t frames) {
  std::vector<float> v(static_cast<size_t>(2 * frames));
  for (int64_t i = 0; i < frames; ++i) {
    double x = 0.0;
    for (int32_t k = 1; k <= 12; ++k)
      x += std::sin(2.0 * M_PI * k * frequency * static_cast<double>(i) / rate) / (k * k);
    v[static_cast<size_t>(2 * i)] = v[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.4 * x);
  }
  return v;
}

constexpr int32_t kRate = 44100;
constexpr int64_t kFrames = kRate * 3 / 4;

// Three sines and a voice-like tone, with the pitch their crossings give
// and their level.
struct SweepInput {
  const char* name;
  std::vector<float> samples;
  double frequency = 0.0;
  double level = 0.0;
};

std::vector<SweepInput> SweepInputs() {
  std::vector<SweepInput> inputs;
  inputs.push_back({"sine 110", Tone(110.0, kRate, kFrames, 0.5f)});
  inputs.push_back({"sine 220", Tone(220.0, kRate, kFrames, 0.5f)});
  inputs.push_back({"sine 440", Tone(440.0, kRate, kFrames, 0.5f)});
  inputs.push_back({"voice 150", VoiceTone(150.0, kRate, kFrames)});
  for (SweepInput& input : inputs) {
    input.frequency = MedianFrequency(input.samples, 0, kFrames, kRate, kCrossingWindow);
    input.level = Rms(input.samples, kFrames / 5, kFrames - kFrames / 5);
  }
  return inputs;
}

// Shifts an input by `pitch` at `tempo`; an empty text when its crossings
// come once a period (their median within a semitone of the shifted pitch,
// none early) and its level stays within maxDb, else what was found.
std::string SweepRow(const SweepInput& input, float tempo, float pitch, double maxDb) {
  TempoPitchJob job;
  job.code = 16;
  job.tempo = tempo;
  job.pitch = pitch;
  const int64_t length = StretchedLength(job.code, kFrames, tempo);
  std::vector<float> out(static_cast<size_t>(2 * length));
  if (!StretchInterleaved(input.samples.data(), kFrames, kRate, job, out.data(), length)) return "no output";
  const double wanted = input.frequency * std::exp2(pitch / 12.0);
  const int64_t from = length / 10, to = length - length / 10;
  const double found = MedianFrequency(out, from, to, kRate, kCrossingWindow);
  const double semitones = found > 0.0 ? 12.0 * std::log2(found / wanted) : 99.0;
  const int32_t early = EarlyCrossings(out, from, to, 0.6 * kRate / wanted);
  const double db = 20.0 * std::log10(Rms(out, length / 5, length - length / 5) / input.level);
  if (std::fabs(semitones) <= 1.0 && early == 0 && std::fabs(db) <= maxDb) return {};
  std::ostringstream text;
  text << "\n  " << input.name << " tempo " << tempo << " pitch " << pitch << ": crossings at " << found << " Hz ("
       << semitones << " semitones), " << early << " early, level " << db << " dB";
  return text.str();
}

// One tempo a case, so the three sweeps run side by side.
class MonophoneSweep : public testing::TestWithParam<float> {};

}  // namespace

TEST_P(MonophoneSweep, ShiftedVoicesCrossZeroOncePerPeriodAtEveryPitch) {
  // Grains join at the marks, where the voice crosses zero upwards; at a
  // new period the source each join fades in or out is a fraction of a
  // period off, and a cross-fade that leaves or reaches its end steeply
  // bends the wave back across zero there (-3.2 to -3.5 semitones at
  // 220 Hz read 9 to 14 semitones high by their crossings).
  std::string failures;
  int32_t failed = 0;
  for (const SweepInput& input : SweepInputs()) {
    ASSERT_GT(input.frequency, 0.0) << input.name;
    for (int32_t tenths = -50; tenths <= 50; ++tenths) {
      const std::string row = SweepRow(input, GetParam(), static_cast<float>(tenths / 10.0), 0.5);
      failed += row.empty() ? 0 : 1;
      failures += row;
    }
  }
  EXPECT_EQ(failed, 0) << failures;
}

INSTANTIATE_TEST_SUITE_P(Tempi, MonophoneSweep, testing::Values(1.0f, 0.8f, 1.25f),
                         [](const testing::TestParamInfo<float>& info) {
                           return "Tempo" + std::to_string(static_cast<int>(std::lround(info.param * 100)));
                         });

TEST(MonophoneVoice, VoicesShiftedUpAFifthOrMoreKeepTheirPitchAndLevel) {
  // From a fifth up, sides of the whole output periods nearest the source
  // period outgrow it: the grains' windows then resolve the new harmonics,
  // and a sine between them cancels across the grains (18 to 55 dB quiet
  // at 220 Hz) while a voice's crossings come twice a period. +6 to +11.5
  // semitones: at an octave a pure tone lies halfway to the new
  // fundamental, where grains of two source periods cancel it whatever
  // their sides.
  std::string failures;
  int32_t failed = 0;
  for (const SweepInput& input : SweepInputs()) {
    ASSERT_GT(input.frequency, 0.0) << input.name;
    for (int32_t halves = 12; halves <= 23; ++halves) {
      const std::string row = SweepRow(input, 1.0f, static_cast<float>(halves / 2.0), 3.0);
      failed += row.empty() ? 0 : 1;
      failures += row;
    }
  }
  EXPECT_EQ(failed, 0) << failures;
}
