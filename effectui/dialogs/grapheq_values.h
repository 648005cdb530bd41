#pragma once
// The values of the five-band graphic equaliser dialog: the bands' defaults
// and limits, the block of the range run they make, what outlives the
// dialog, and the ".geq" preset files. No window here.
#include <cstdint>
#include <string>

#include "effectui/services/effect_preset_list.h"
#include "platform/dsp/eq_design.h"

namespace grapheq {

inline constexpr int kBands = 5;
inline constexpr float kMinGain = -20.0f, kMaxGain = 20.0f;
inline constexpr float kMinFrequency = 10.0f, kMaxFrequency = 25000.0f;
inline constexpr float kMinQuality = 0.1f, kMaxQuality = 10.0f;
inline constexpr int kScrollMax = 40;
inline constexpr const char* kPresetExtension = "geq";
inline constexpr const char* kPresetSection = "Graf-EQ";

struct Values {
  float gain[kBands] = {0, 0, 0, 0, 0};
  float frequency[kBands] = {100, 300, 1000, 3000, 10000};
  float quality[kBands] = {1, 1, 1, 1, 1};
  int volume = 0;  // whole dB
};

// The confirmed settings and the preset comparison values: whole hertz and
// a whole-dB volume.
struct Stored {
  uint16_t frequency[kBands] = {};
  float quality[kBands] = {};
  float gain[kBands] = {};
  int16_t volume = 0;
  bool operator==(const Stored&) const = default;
};
Stored ToStored(const Values& v);
Values FromStored(const Stored& s);

struct Shared {
  Stored confirmed;
  bool confirmedMade = false;
  Stored compared;      // the last preset loaded
  bool changed = false;  // OK left values other than the last preset's
  PresetListState presets;
};
Shared& GetShared();

// A scroll bar's thumb for a value of -20..20: the top is +20 dB.
int ThumbOf(int value);
float ClampGain(double g);
int ClampVolume(double v);
float ClampFrequency(double f);
float ClampQuality(double q);

// The bands with a gain other than 0 as peaks, the volume's gain and
// display level.
void FillBlock(const Values& v, rx::dsp::EqDesignBlock* block);
// Nothing to filter: every gain 0 and the volume 0 dB.
bool NothingToDo(const Values& v);

// ".geq": every key with its default when missing, values no edit gives
// held at their limits; the file is not changed.
Values ReadPreset(const std::string& path);
bool WritePreset(const std::string& path, const Values& v);

}  // namespace grapheq
