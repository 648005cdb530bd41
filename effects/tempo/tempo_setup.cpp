/*
 * Turns the tempo/pitch effect's settings into the numbers an engine is built and run with. A
 * parameter value becomes a stretch code, whose table row supplies ring lengths and output
 * rounding; tempo and pitch are clamped, then sorted into ranges that decide when an engine must
 * be remade. Further helpers size grains, blocks and analysis windows and name notes. The
 * functions keep no state of their own: range history lives in the EngineRangeState passed in.
 */
#include "effects/tempo/tempo_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/playback/object_editor.h"

namespace rx::tempo {

namespace {

using R = OutputRounding;

// Lookups return the first matching row, so codes and parameter values must both stay unique.
constexpr StretchCodeInfo kCodes[] = {
    {2, 0, 4, 5, 800, 1, 90000, 90000, R::kTruncate},
    {4, 2, 0, 3, 100, 1, 90000, 30000, R::kTruncate},
    {8, 1, 1, 1, 100, 1, 70000, 28000, R::kNearest},
    {16, 4, 3, 4, 800, 2, 40000, 40000, R::kBySpeedRatio},
    {32, 3, 4, 5, 250, 1, 90000, 28000, R::kNearest},
    {128, 7, 1, 1, 100, 0, 40000, 40000, R::kBySpeedRatio},
    {512, 5, 2, 2, 500, 0, 30000, 30000, R::kTruncate},
    {2048, 8, 4, 5, 800, 1, 90000, 28000, R::kNearest},
};

constexpr int32_t kDefaultRingLength = 90000;

// Class bounds of the tempo factor: the stream must hold the input a block
// of output needs, which grows with the factor's distance from 1.
bool InClassA(float t) { return (t > 4.0f && t <= 10.0f) || (t >= 0.1f && t < 0.25f); }
// The three classes must not overlap: 0.25 and 4 belong here, 0.5 and 2 to class C.
bool InClassB(float t) { return (t > 2.0f && t <= 4.0f) || (t >= 0.25f && t < 0.5f); }
bool InClassC(float t) { return t >= 0.5f && t <= 2.0f; }

// Exactly 12 semitones either way still counts as within the octave, and so does a value past 24,
// so clamp the pitch first.
bool BeyondOctave(int32_t code, float pitch) {
  if (code == 128) return false;
  return (pitch > 12.0f && pitch <= 24.0f) || (pitch >= -24.0f && pitch < -12.0f);
}

struct GrainRow {
  double bound;
  int32_t longLength;
  int32_t shortLength;
};

// Bounds must fall from row to row, because the search keeps the last match: ratio 1.2 passes
// 1.351 but not 1.1251 and gets 3700/1400.
constexpr GrainRow kStretchRows[] = {
    {1.99, 900, 900},    {1.851, 1200, 1000}, {1.751, 1500, 1000}, {1.651, 1800, 1100}, {1.51, 2400, 1250},
    {1.451, 2900, 1325}, {1.4, 3300, 1400},   {1.351, 3700, 1400}, {1.1251, 3900, 1450}, {1.08, 3300, 1300},
    {1.04, 3200, 1200},  {1.02, 3200, 1200},  {1.015, 2900, 1100}, {1.006, 1600, 1000}, {1.002, 1400, 1000},
};
// Here the bounds must rise: ratio 0.9 last matches 0.85 and gets 2600/1200.
constexpr GrainRow kShrinkRows[] = {
    {0.25, 900, 900},   {0.61, 1200, 1000}, {0.65, 1700, 1100}, {0.71, 2200, 1200},
    {0.81, 2300, 1300}, {0.85, 2600, 1200}, {0.951, 2800, 1200}, {0.965, 2600, 1100},
    {0.975, 2400, 1100}, {0.99, 1900, 1000}, {0.995, 1400, 1000},
};

}  // namespace

const StretchCodeInfo* FindStretchCode(int32_t code) {
  for (const StretchCodeInfo& row : kCodes)
    if (row.code == code) return &row;
  return nullptr;
}

int32_t AlgorithmParameterToCode(float parameter) {
  const float rounded = std::nearbyint(parameter);
  // NaN slips past this test but equals no row below, so it also ends as -2.
  if (std::fabs(parameter - rounded) > 1e-6f) return -2;
  for (const StretchCodeInfo& row : kCodes)
    if (static_cast<float>(row.parameter) == rounded) return row.code;
  return -2;
}

int32_t EffectiveStretchCode(int32_t code, int32_t beatCount) {
  return code == 2 && beatCount < 2 ? 8 : code;
}

float ClampTempoFactor(int32_t code, float tempo) {
  // Zero, NaN and infinity become neutral tempo, since clamping would turn zero into the slowest
  // stretch and let NaN through. Negative values go to the lower limit.
  if (std::fabs(tempo) < 1e-6f || !std::isfinite(tempo)) tempo = 1.0f;
  return code == 128 ? std::clamp(tempo, 0.1f, 10.0f) : std::clamp(tempo, 0.25f, 4.0f);
}

float ClampPitch(float semitones) {
  if (!std::isfinite(semitones)) return 0.0f;
  return std::clamp(semitones, -24.0f, 24.0f);
}

int32_t ChooseRingBufferLength(int32_t code, bool patchedMarkers) {
  const StretchCodeInfo* row = FindStretchCode(code);
  if (!row) return kDefaultRingLength;
  return patchedMarkers ? row->ringPatched : row->ringPlain;
}

bool PitchBeyondOctave(int32_t code, float pitch) { return BeyondOctave(code, pitch); }

// Returns true when tempo or pitch has left the range of the last rebuild, and records the new
// range in the state. From tempo 1, pitch 0 to tempo 3, pitch 15 the multiplier becomes 2 * 2 = 4;
// a later return to pitch 5 alone halves it to 2.
bool UpdateEngineRange(EngineRangeState& s, int32_t code, float tempo, float pitch) {
  if (code == 0) return false;
  const bool octaveOn = BeyondOctave(code, pitch);
  const bool octaveChanged = octaveOn != BeyondOctave(code, s.pitchAtRebuild);
  s.octaveMultiplier = octaveOn ? 2 : 1;
  bool octaveUsed = false;
  bool remake = false;
  struct Range {
    bool (*in)(float);
    int32_t multiplier;
  };
  const Range ranges[] = {{InClassA, 5}, {InClassB, 2}, {InClassC, 1}};
  for (const Range& range : ranges) {
    // Passes only for the class the tempo has newly entered, so at most one range applies; a tempo
    // outside all classes changes nothing.
    if (range.in(tempo) == range.in(s.tempoAtRebuild) || !range.in(tempo)) continue;
    s.bufferMultiplier = range.multiplier;
    if (octaveChanged && !octaveUsed) {
      s.bufferMultiplier *= s.octaveMultiplier;
      s.pitchAtRebuild = pitch;
      octaveUsed = true;
    }
    s.tempoAtRebuild = tempo;
    remake = true;
  }
  if (!remake && octaveChanged) {
    if (octaveOn)
      s.bufferMultiplier *= 2;
    else
      s.bufferMultiplier = std::clamp(s.bufferMultiplier / 2, 1, 100);
    s.pitchAtRebuild = pitch;
    remake = true;
  }
  return remake;
}

double LargestStretchInRange(int32_t code, float tempo, float pitch) {
  tempo = ClampTempoFactor(code, tempo);
  pitch = ClampPitch(pitch);
  const float slowest = InClassC(tempo) ? 0.5f : InClassB(tempo) ? 0.25f : 0.1f;
  const float highest = BeyondOctave(code, pitch) ? 24.0f : 12.0f;
  return (1.0 / slowest) / SemitonesToReadRatio(highest);
}

float NudgeSpeedRatio(float ratio, float pitch) {
  if (pitch != 0.0f && ratio == 1.0f) return ratio;
  if (ratio >= 1.0f && ratio <= 1.00001) ratio = 1.00001f;
  // The float 1.00001f lies slightly above the double 1.00001, so a ratio just raised by the line
  // above is not pulled down here.
  if (ratio >= 0.999999 && ratio < 1.00001) ratio = 0.999999f;
  return ratio;
}

double SemitonesToReadRatio(double semitones) { return std::exp2(-semitones / 12.0); }

GrainLengths ChooseGrainLengths(int32_t mode, double ratio, int32_t sampleRate, bool shortGrains, int32_t base) {
  GrainLengths g;
  if (ratio > 1.99 || ratio < 0.61) base = 900;
  // The base is reported unscaled, while the two lengths below are converted from 44100 Hz to the
  // sample rate.
  g.base = base;
  int32_t longLength = base;
  int32_t shortLength = base;
  if ((mode == 1 || mode == 4) && ratio != 1.0) {
    if (ratio > 1.0) {
      for (const GrainRow& row : kStretchRows)
        if (ratio < row.bound) longLength = row.longLength, shortLength = row.shortLength;
    } else {
      for (const GrainRow& row : kShrinkRows)
        if (ratio > row.bound) longLength = row.longLength, shortLength = row.shortLength;
    }
  }
  if (sampleRate <= 0) sampleRate = 44100;
  auto scale = [sampleRate](int32_t length) {
    const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(length) * sampleRate / 44100);
    // Very short results fall back to a fixed 900: at 8000 Hz a length of 900 scales to 163 and is
    // replaced.
    return scaled < 200 ? 900 : scaled;
  };
  if (shortGrains) longLength = shortLength = 950;
  g.longLength = scale(longLength);
  g.shortLength = scale(shortLength);
  return g;
}

// The steps add up rather than exclude each other. With delay 1000, a fill of 2005 adds 3, 2011
// changes nothing, and 3100 takes off 101 before the floor of -2 applies.
int32_t UpdateDriftCorrection(int32_t c, int64_t fill, int32_t delay) {
  const int64_t twoG = 2 * static_cast<int64_t>(delay);
  if (fill < twoG + 10) c += 3;
  if (fill > twoG + 12) c -= 1;
  if (fill > twoG + 1000) c -= 100;
  if (fill > twoG + 2000) c -= 1000;
  if (fill > twoG + 3000) c -= 2000;
  if (fill > twoG + 4000) c -= 3000;
  if (fill > twoG + 5000) c -= 4000;
  return std::max(c, -2);
}

// For 1000 values at stretch 1.2347, truncation gives 1234 and nearest gives 1235. An unknown code
// truncates.
int32_t BlockOutputLength(int32_t code, int32_t values, double stretchRatio, double speedRatio) {
  const StretchCodeInfo* row = FindStretchCode(code);
  const OutputRounding rounding = row ? row->rounding : OutputRounding::kTruncate;
  switch (rounding) {
    case OutputRounding::kBySpeedRatio:
      return speedRatio > 0.0 ? static_cast<int32_t>(values / speedRatio) : values;
    case OutputRounding::kNearest:
      return static_cast<int32_t>(values * stretchRatio + 0.5);
    case OutputRounding::kTruncate:
      break;
  }
  return static_cast<int32_t>(values * stretchRatio);
}

AnalysisSizes ChooseAnalysisSizes(int32_t sampleRate, bool fineOnsets) {
  if (sampleRate <= 0) sampleRate = 44100;
  // Rounds the rate's distance from 44100 Hz to whole octaves: 48000 gives 0, 96000 gives 1 and
  // thus a long FFT of 8192.
  int32_t d = static_cast<int32_t>(std::floor(0.5 - std::log2(44100.0 / sampleRate)));
  // The floor of -4 keeps every shift below positive; the smallest hop is then 2.
  if (d < -3) d = -4;
  AnalysisSizes s;
  s.longFft = 1 << (d + 12);
  s.shortFft = fineOnsets ? s.longFft : 1 << (d + 10);
  s.hop = fineOnsets ? 1 << (d + 7) : 1 << (d + 5);
  return s;
}

namespace {

constexpr double kNamedSemitones = 12.0 * 12.0;

}  // namespace

void FrequencyToNoteName(char* text, int32_t size, double frequency, double reference, uint32_t flags,
                         int32_t* cents) {
  // Outputs are cleared before any check, so a rejected input leaves empty text and zero cents.
  if (cents) *cents = 0;
  if (!text || size < 1) return;
  text[0] = '\0';
  if (!(frequency > 0.0) || !(reference > 0.0) || !std::isfinite(frequency) || !std::isfinite(reference)) return;
  static const char* const kNames[12] = {" A", "A#", " B", " C", "C#", " D", "D#", " E", " F", "F#", " G", "G#"};
  const double d = PitchRatioToSemitones(frequency / reference);
  // Notes are named within twelve octaves of the reference (0.11 Hz to
  // 1.8 MHz against 440 Hz), far past hearing either way; beyond, an octave
  // number means nothing (and a quotient that overflows has no note).
  if (!(std::fabs(d) <= kNamedSemitones)) return;
  const double n = std::floor(d + 0.5);
  // fmod keeps the sign of n, so 12 is added before the second one: n = -1 gives 11, G#.
  const int32_t index = static_cast<int32_t>(std::fmod(std::fmod(n, 12.0) + 12.0, 12.0));
  // Octave numbers step at C, not at A: d = 0 is A3, d = 3 is C4.
  const int32_t octave = static_cast<int32_t>(std::floor((d + 0.5) / 12.0)) + (index <= 2 ? 3 : 4);
  // Cents count from the nearest note: d = 3.7 rounds to 4 and gives -30.
  const int32_t c = static_cast<int32_t>(std::floor((d - n) * 100.0 + 0.5));
  if (cents) *cents = c;
  if (flags & 1)
    std::snprintf(text, static_cast<size_t>(size), "%s%d %d", kNames[index], octave, c);
  else
    std::snprintf(text, static_cast<size_t>(size), "%s%d", kNames[index], octave);
}

}  // namespace rx::tempo
