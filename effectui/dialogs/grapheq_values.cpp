/*
 * Holds the rules for the graphic EQ's values: their limits, their stored form, the design block
 * made from them and their preset files. Typed and loaded values pass the clamps before they enter
 * Values; FillBlock and WritePreset rely on that and do not check again. GetShared keeps one state
 * for the whole program.
 */
#include "effectui/dialogs/grapheq_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/profile.h"

namespace grapheq {

namespace {

namespace pf = rx::platform;

std::string Key(const char* name, int band) { return std::string(name) + "_" + std::to_string(band + 1); }

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Needed in front of std::clamp, which lets a NaN through because its comparisons are false.
double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Stored ToStored(const Values& v) {
  Stored s;
  for (int b = 0; b < kBands; ++b) {
    // The fraction is cut, not rounded: 99.9 Hz is stored as 99.
    s.frequency[b] = static_cast<uint16_t>(std::clamp(Finite(v.frequency[b], 0.0), 0.0, 65535.0));
    s.quality[b] = v.quality[b];
    s.gain[b] = v.gain[b];
  }
  s.volume = static_cast<int16_t>(std::clamp(v.volume, -32768, 32767));
  return s;
}

Values FromStored(const Stored& s) {
  Values v;
  for (int b = 0; b < kBands; ++b) {
    v.frequency[b] = s.frequency[b];
    v.quality[b] = s.quality[b];
    v.gain[b] = s.gain[b];
  }
  v.volume = s.volume;
  return v;
}

Shared& GetShared() {
  static Shared shared;
  return shared;
}

// The scale is upside down: +20 gives 0, 0 gives 20 and -20 gives 40.
int ThumbOf(int value) { return kScrollMax - (std::clamp(value, -20, 20) + 20); }
float ClampGain(double g) { return static_cast<float>(std::clamp(Finite(g, 0.0), -20.0, 20.0)); }
int ClampVolume(double v) { return static_cast<int>(std::clamp(Finite(v, 0.0), -20.0, 20.0)); }
float ClampFrequency(double f) { return static_cast<float>(std::clamp(Finite(f, 1000.0), 10.0, 25000.0)); }
float ClampQuality(double q) { return static_cast<float>(std::clamp(Finite(q, 1.0), 0.1, 10.0)); }

void FillBlock(const Values& v, rx::dsp::EqDesignBlock* block) {
  if (!block) return;
  block->count = 0;
  for (int b = 0; b < kBands; ++b) {
    // A flat band is left out and the rest move up, so record numbers are not band numbers: with
    // gains only in bands 2 and 4, they fill records 0 and 1.
    if (v.gain[b] == 0.0f) continue;
    rx::dsp::EqDesignRecord& r = block->records[block->count];
    r.frequency = v.frequency[b];
    r.gain = v.gain[b];
    r.bandwidth = rx::dsp::EqBandwidth(v.gain[b], v.frequency[b], v.quality[b]);
    block->types[block->count++] = rx::dsp::EQ_PEAK;
  }
  // Decibels to a linear factor: 0 dB gives 1 and 20 dB gives 10.
  block->volume = std::pow(10.0f, 0.05f * static_cast<float>(v.volume));
  block->displayLevel = static_cast<float>(v.volume);
}

bool NothingToDo(const Values& v) {
  for (float g : v.gain)
    if (g != 0.0f) return false;
  return v.volume == 0;
}

Values ReadPreset(const std::string& path) {
  static constexpr const char* kFrequencies[kBands] = {"100", "300", "1000", "3000", "10000"};
  Values v;
  for (int b = 0; b < kBands; ++b) {
    v.frequency[b] = ClampFrequency(ReadPresetReal(path, kPresetSection, Key("Freq", b), kFrequencies[b]));
    v.quality[b] = ClampQuality(ReadPresetReal(path, kPresetSection, Key("Q", b), "1.0"));
    v.gain[b] = ClampGain(ReadPresetReal(path, kPresetSection, Key("Level", b), "0.0"));
  }
  v.volume = ClampVolume(ReadPresetInt(path, kPresetSection, "Volume", 0));
  return v;
}

bool WritePreset(const std::string& path, const Values& v) {
  bool ok = true;
  for (int b = 0; b < kBands; ++b) {
    // The write stands before "&& ok" so that one failed key does not stop the others from being
    // written.
    ok = pf::WriteProfileString(path, kPresetSection, Key("Freq", b), Format("%f", v.frequency[b])) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, Key("Q", b), Format("%f", v.quality[b])) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, Key("Level", b), Format("%lf", v.gain[b])) && ok;
  }
  ok = pf::WriteProfileString(path, kPresetSection, "Volume", std::to_string(v.volume)) && ok;
  return ok;
}

}  // namespace grapheq
