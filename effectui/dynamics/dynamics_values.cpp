/*
 * Holds the mode table, the fader scales and the limits that the dynamics dialogs share, and reads
 * their preset files into a DynamicsSettings. Values from a file, a field or a mode entry may lie
 * outside the limits, so ClampDynamics has to run before they are turned into fader positions. The
 * functions keep no state of their own; they work on the record the caller passes in.
 */
#include "effectui/dynamics/dynamics_values.h"

#include <algorithm>
#include <cmath>

#include "effectui/services/effect_preset_list.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "platform/base/profile.h"

namespace {

namespace pf = rx::platform;

constexpr const char* kSection = kDynamicsPresetSection;

constexpr DynamicsMode kModes[kDynamicsModeCount] = {
    {"Compr. Max", 1, -6.0f, 2.0f, 20.0f, 100.0f, -100},
    {"Compressor", 7, -20.0f, 2.0f, 20.0f, 100.0f, -100},
    {"Expander", 2, -10.0f, 4.0f, 20.0f, 100.0f, -100},
    {"Gate", 4, 0.0f, 1.0f, 50.0f, 50.0f, -40},
    {"Limiter 100", 5, -12.0f, 100.0f, 20.0f, 100.0f, -100},
    {"Limiter", 3, -0.2f, 10.0f, 2.0f, 6.0f, -100},
};

int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

const DynamicsMode& DynamicsModeEntry(int entry) { return kModes[std::clamp(entry, 0, kDynamicsModeCount - 1)]; }

// The entries are not in mode order: mode 7 is entry 1 and mode 3 is entry 5.
int DynamicsModeListEntry(int mode) {
  if (mode == 6) return 3;
  for (int i = 0; i < kDynamicsModeCount; ++i)
    if (kModes[i].mode == mode) return i;
  return -1;
}

void ApplyDynamicsMode(DynamicsSettings* s, int entry) {
  const DynamicsMode& m = DynamicsModeEntry(entry);
  s->mode = m.mode;
  s->threshold = m.threshold;
  s->ratio = m.ratio;
  s->attack = m.attack;
  s->release = m.release;
  s->gate = m.gate;
  // Only the Gate entry (mode 4) gets reserve 0; the other entries get 100.
  s->gateReserve = m.mode == 4 ? 0 : 100;
  s->distortion = 0;
  s->distortionDb = -20;
}

bool DynamicsThresholdEnabled(int mode) { return mode != 4; }
bool DynamicsRatioEnabled(int mode) { return mode == 1 || mode == 2 || mode == 7; }

int RatioFaderPosition(float ratio, int mode) {
  return mode == 3 ? Trunc(ratio * 5.0) - 5 : Trunc(ratio * 10.0) - 10;
}
// The small excess makes up for the truncation on the way back. Position 13 gives 2.300001, which
// returns to 13; a plain 2.3f lies just below 2.3, so times 10 it would truncate to 22 and land on
// 12.
float RatioFromFader(int p, int mode) {
  return mode == 3 ? static_cast<float>((p + 5.00001) * 0.2) : static_cast<float>((p + 10.00001) * 0.1);
}
int ThresholdFaderPosition(float threshold) { return Trunc(threshold * 10.0 + 600.0); }
float ThresholdFromFader(int p) { return static_cast<float>((p - 600) * 0.1); }
// Logarithmic, 100 steps for each factor of ten: 0.1 ms is 0, 20 ms is 230 and 10000 ms is 500.
int TimeFaderPosition(float ms) { return Trunc(std::log10(static_cast<double>(ms) * 10.0) * 100.0); }
float TimeFromFader(int p) { return std::max(0.1f, static_cast<float>(std::pow(10.0, p * 0.01) * 0.1)); }
int GainFaderPosition(float gain) { return Trunc(gain * 10.0 + 200.0); }
float GainFromFader(int p) { return static_cast<float>((p - 200) * 0.1); }

// NaN is tested first because std::clamp would pass it through: its comparisons are all false.
float ClampDynamicsTime(float ms) { return std::isnan(ms) ? 0.1f : std::clamp(ms, 0.1f, 10000.0f); }
float ClampDynamicsThreshold(float db) { return std::isnan(db) ? 0.0f : std::clamp(db, -60.0f, 0.0f); }
float ClampDynamicsGain(float db) { return std::isnan(db) ? 0.0f : std::clamp(db, -20.0f, 20.0f); }
float ClampDynamicsRatio(float ratio, int mode) {
  // The magnitude: a negative ratio has no meaning to the processor or the
  // graph (its logarithm).
  const float magnitude = std::isnan(ratio) ? 1.0f : std::fabs(ratio);
  return std::clamp(magnitude, 1.0f, mode == 3 ? 20.0f : 10.0f);
}
int ClampDynamicsGate(int db) { return std::clamp(db, -100, 0); }
int ClampDistortionAmount(int percent) { return std::clamp(percent, -100, 100); }
int ClampDistortionLevel(int db) { return std::clamp(db, -100, 0); }

// The ratio's upper limit depends on the mode, so s->mode must be set before this call.
void ClampDynamics(DynamicsSettings* s) {
  s->attack = ClampDynamicsTime(s->attack);
  s->threshold = ClampDynamicsThreshold(s->threshold);
  s->gain = ClampDynamicsGain(s->gain);
  s->ratio = ClampDynamicsRatio(s->ratio, s->mode);
  s->gate = static_cast<int16_t>(ClampDynamicsGate(s->gate));
  s->release = ClampDynamicsTime(s->release);
}

DynamicsSettings OfflineDynamicsDefaults() {
  DynamicsSettings s;
  s.threshold = -6.0f;
  s.ratio = 2.0f;
  s.gate = -100;
  s.gateReserve = 100;
  s.attack = 20.0f;
  s.release = 100.0f;
  s.distortion = 0;
  s.distortionDb = -20;
  s.mode = 1;
  s.gain = 0.0f;
  return s;
}

void ReadDynamicsPreset(const std::string& path, DynamicsSettings* s) {
  const int type = ReadPresetInt(path, kSection, "Type", 1);
  // A type outside 1..7 leaves the current mode as it is.
  if (type >= 1 && type <= 7) s->mode = static_cast<int16_t>(type == 6 ? 4 : type);
  s->threshold = static_cast<float>(ReadPresetReal(path, kSection, "Threshold", "-6.0"));
  s->ratio = static_cast<float>(ReadPresetReal(path, kSection, "Ratio", "1.0"));
  s->attack = static_cast<float>(ReadPresetReal(path, kSection, "Attack", "20.0"));
  s->release = static_cast<float>(ReadPresetReal(path, kSection, "Release", "100.0"));
  s->gain = static_cast<float>(ReadPresetReal(path, kSection, "Gain", "0"));
  // Limited before the cast, since a large number from the file would not fit into 16 bits.
  s->gate = static_cast<int16_t>(ClampDynamicsGate(ReadPresetInt(path, kSection, "Gate", -100)));
}

void ReadDistortionPreset(const std::string& path, DynamicsSettings* s) {
  (void)ReadPresetInt(path, kSection, "Type", 1);  // read, but the distortion is always mode 6
  s->mode = 6;
  s->distortion = ClampDistortionAmount(ReadPresetInt(path, kSection, "Distortion", 0));
  s->distortionDb = ClampDistortionLevel(ReadPresetInt(path, kSection, "DistDB", -20));
}

int32_t DynamicsRate(const rx::ProjektInfo* project) {
  return project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 0;
}

