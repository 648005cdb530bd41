/*
 * Holds the number laws behind the equaliser dialog: it turns hertz, quality and decibels into
 * fader steps and into points on the curve, and back again. Fader and point functions come in
 * pairs that undo each other, so a changed constant in one needs the same change in its partner.
 * Values read from a preset or taken from a control pass through clamps that also replace
 * non-finite numbers, since a NaN would slip through std::clamp. For an offline run, BandHeard
 * decides which bands FillBlock packs into the design block. The only state kept here is the one
 * Shared object.
 */
#include "effectui/dialogs/paraeq_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/profile.h"

namespace paraeq {

namespace {

namespace pf = rx::platform;

// Inverse of the 0.00425 in PositionToFrequency (3.4 / 800): 800 steps span 3.4 decades from 10 Hz
// up.
constexpr double kFrequencySteps = 235.29411764705884;  // 800 / 3.4
// log10(2048): PointX reaches the right edge where bin + 10 is 2048.
constexpr double kLog2048 = 3.3113299523037926;

std::string Key(const char* name, int band) { return std::string(name) + "_" + std::to_string(band + 1); }

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Whole hertz per bin of the curve's 4096-point spectrum.
int PerBin(int rate) { return std::max(1, (rate > 0 ? rate : 44100) / 4096); }

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A value read from a file, brought into [lo, hi] while it is still a
// double: a hand-made 1e300 narrowed to float first would become infinite
// and then read as no number at all (0 dB instead of the top gain).
float Bounded(double v, float lo, float hi, float fallback) {
  // Only a non-finite value takes the fallback; a finite one beyond the range goes to the nearer
  // limit.
  if (!std::isfinite(v)) return fallback;
  return static_cast<float>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

Values DefaultValues() {
  Values v;
  v.bands[0] = {0.0f, 100.0f, 1.0f, rx::dsp::EQ_LOW_SHELF};
  v.bands[1] = {0.0f, 1000.0f, 1.0f, rx::dsp::EQ_PEAK};
  v.bands[2] = {0.0f, 10000.0f, 1.0f, rx::dsp::EQ_HIGH_SHELF};
  v.bands[3] = {0.0f, 5000.0f, 1.0f, rx::dsp::EQ_PEAK};
  v.volume = 0.0f;
  return v;
}

Slot ToSlot(const Values& v) {
  Slot s;
  for (int b = 0; b < kBands; ++b) {
    // The cast drops the fraction, so 99.9 Hz is kept as 99. The clamp has to come first, as
    // casting a float outside the target's range is undefined.
    s.frequency[b] = static_cast<uint16_t>(std::clamp(Finite(v.bands[b].frequency, 0.0f), 0.0f, 65535.0f));
    s.quality[b] = v.bands[b].quality;
    s.gain[b] = v.bands[b].gain;
    s.types[b] = v.bands[b].type;
  }
  s.volume = static_cast<int16_t>(std::clamp(Finite(v.volume, 0.0f), -32768.0f, 32767.0f));
  return s;
}

Values FromSlot(const Slot& s) {
  Values v;
  for (int b = 0; b < kBands; ++b) v.bands[b] = {s.gain[b], static_cast<float>(s.frequency[b]), s.quality[b], s.types[b]};
  v.volume = s.volume;
  return v;
}

Shared& GetShared() {
  static Shared shared;
  return shared;
}

float TopFrequency(int rate) { return rate > 0 ? rate / 2.0f : kNoProjectTop; }

Band ClampBand(Band b, int rate) {
  b.frequency = std::clamp(Finite(b.frequency, 1.0f), 1.0f, TopFrequency(rate));
  b.quality = std::clamp(Finite(b.quality, 1.0f), kMinQuality, kMaxQuality);
  b.gain = std::clamp(Finite(b.gain, 0.0f), kMinGain, kMaxGain);
  if (b.type < rx::dsp::EQ_PEAK || b.type > rx::dsp::EQ_HIGH_PASS) b.type = rx::dsp::EQ_PEAK;
  return b;
}

// 1000 Hz gives (3 - 1) * 235.29 = 470.6, cut to 470, which PositionToFrequency reads as about 994
// Hz. A frequency below 10 Hz gives a negative position, 1 Hz for example -235.
int FrequencyToPosition(float f, int rate) {
  f = std::clamp(Finite(f, 1.0f), 1.0f, TopFrequency(rate));
  return static_cast<int>((std::log10(f) - 1.0) * kFrequencySteps);
}

float PositionToFrequency(int position) { return static_cast<float>(std::pow(10.0, position * 0.00425 + 1.0)); }

// At 44100 Hz the top is 22050 Hz, which is position 786.
int FrequencyPositionTop(int rate) {
  if (rate <= 0) return 800;
  return static_cast<int>((std::log10(rate / 2.0) - 1.0) * kFrequencySteps);
}

// One decade of quality is 100 steps: 0.1 is 0, 1.0 is 100, 10 is 200.
int QualityToPosition(float q) {
  q = std::clamp(Finite(q, 1.0f), kMinQuality, kMaxQuality);
  return static_cast<int>(std::log10(q) * 100.0 + 100.0);
}

float PositionToQuality(int position) { return static_cast<float>(std::pow(10.0, (position - 100) * 0.01)); }

// Gain 3.5 gives 235, but 230 for index 0, where the fraction is cut before scaling.
int GainToPosition(float gain, int band) {
  gain = std::clamp(Finite(gain, 0.0f), kMinGain, kMaxGain);
  if (band == 0) return (static_cast<int>(gain) + 20) * 10;
  return static_cast<int>(gain * 10.0f + 200.0f);
}

float PositionToGain(int position) { return static_cast<float>((position - 200) * 0.1); }

// The 10 added to the bin keeps the logarithm finite at bin 0, which lies on the left edge. At
// 44100 Hz a bin counts 10 Hz, so with left 0 a 1000 Hz band is at log10(110) - 1 = 1.041, x about
// 232.
double PointX(float frequency, int rate, double left) {
  const double f = std::min<double>(std::max(Finite(frequency, 10.0f), 10.0f), TopFrequency(rate));
  return left + (std::log10(f / PerBin(rate) + 10.0) - 1.0) * (kFieldWidth - left) / (kLog2048 - 1.0);
}

double PointY(float gain) {
  return std::clamp(static_cast<double>(Finite(gain, 0.0f)) * 10.0 + 200.0, 0.0, static_cast<double>(kFieldHeight));
}

// A decade is 1200 units around 1: quality 0.1 is -1199, 1.0 is 1 and 10 is 1201.
int PointValue(float quality) {
  return static_cast<int>(1200.0 * std::log10(std::clamp(Finite(quality, 1.0f), kMinQuality, kMaxQuality)) + 1.0);
}

// Undoes PointX, PointY and PointValue: y 235 is 3.5 dB and value 1 is quality 1.0. The band's
// type is left alone.
void BandFromPoint(double x, double y, int value, int rate, double left, Band* band) {
  if (!band) return;
  band->gain = std::clamp(static_cast<float>((y - 200.0) * 0.1), kMinGain, kMaxGain);
  const double span = kFieldWidth - left;
  const double f = span > 0 ? (std::pow(10.0, (x - left) * (kLog2048 - 1.0) / span + 1.0) - 10.0) * PerBin(rate) : 10.0;
  band->frequency = static_cast<float>(std::clamp<double>(f, 10.0, TopFrequency(rate)));
  band->quality = std::clamp(static_cast<float>(std::pow(10.0, (value - 1) / 1200.0)), kMinQuality, kMaxQuality);
}

bool BandHeard(const Band& b) {
  // A low or high pass filters even at 0 dB, while the other types are flat there.
  return b.gain != 0.0f || b.type == rx::dsp::EQ_LOW_PASS || b.type == rx::dsp::EQ_HIGH_PASS;
}

bool NothingToProcess(const Values& v) {
  for (const Band& b : v.bands)
    if (BandHeard(b)) return false;
  return std::fabs(v.volume) <= 0.0001f;
}

void FillBlock(const Values& v, rx::dsp::EqDesignBlock* block) {
  if (!block) return;
  block->count = 0;
  for (const Band& b : v.bands) {
    if (!BandHeard(b)) continue;
    // Records are packed: if only bands 1 and 3 are heard, they fill records 0 and 1.
    rx::dsp::EqDesignRecord& r = block->records[block->count];
    // Cut to whole hertz before the bandwidth is worked out, so both belong to the same frequency.
    r.frequency = std::trunc(b.frequency);
    r.gain = b.gain;
    r.bandwidth = rx::dsp::EqBandwidth(b.gain, r.frequency, b.quality);
    block->types[block->count++] = b.type;
  }
  block->volume = std::pow(10.0f, v.volume / 20.0f);
  block->displayLevel = v.volume;
}

Values ReadPreset(const std::string& path, int rate) {
  static constexpr const char* kFrequencies[kBands] = {"100", "1000", "10000", "5000"};
  Values v;
  for (int b = 0; b < kBands; ++b) {
    Band& band = v.bands[b];
    band.frequency =
        Bounded(ReadPresetReal(path, kPresetSection, Key("Freq", b), kFrequencies[b]), 1.0f, TopFrequency(rate), 1.0f);
    band.quality = Bounded(ReadPresetReal(path, kPresetSection, Key("Q", b), "1.0"), kMinQuality, kMaxQuality, 1.0f);
    band.gain = Bounded(ReadPresetReal(path, kPresetSection, Key("Level", b), "0.0"), kMinGain, kMaxGain, 0.0f);
    band.type = ReadPresetInt(path, kPresetSection, Key("Function", b), 0);
    // The type is the one value not yet bounded; out of range it becomes a peak.
    band = ClampBand(band, rate);
  }
  v.volume = Bounded(ReadPresetReal(path, kPresetSection, "Volume", "0"), kMinGain, kMaxGain, 0.0f);
  return v;
}

bool WritePreset(const std::string& path, const Values& v) {
  bool ok = true;
  for (int b = 0; b < kBands; ++b) {
    const Band& band = v.bands[b];
    // The write stands left of && so that the remaining keys are still written after one has
    // failed.
    ok = pf::WriteProfileString(path, kPresetSection, Key("Freq", b), Format("%f", band.frequency)) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, Key("Q", b), Format("%f", band.quality)) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, Key("Level", b), Format("%f", band.gain)) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, Key("Function", b), std::to_string(band.type)) && ok;
  }
  ok = pf::WriteProfileString(path, kPresetSection, "Volume", Format("%.0f", v.volume)) && ok;
  return ok;
}

}  // namespace paraeq
