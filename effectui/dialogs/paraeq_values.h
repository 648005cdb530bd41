#pragma once
// The values of the four-band parametric equaliser dialog and their laws:
// the bands' defaults and ranges, the whole-hertz setup slots, the
// combined faders' and the point field's mappings, the program-wide block
// of the offline run, and the ".peq" preset files. No window here.
#include <cstdint>
#include <string>

#include "effectui/services/effect_preset_list.h"
#include "platform/dsp/eq_design.h"

namespace paraeq {

using Band = rx::dsp::EqBandParams;

inline constexpr int kBands = 4;
inline constexpr float kNoProjectTop = 22000.0f;  // the frequencies' top without a project
inline constexpr float kMinQuality = 0.1f, kMaxQuality = 10.0f;
inline constexpr float kMinGain = -20.0f, kMaxGain = 20.0f;
inline constexpr float kFieldWidth = 515.0f;  // the point field's picture
inline constexpr int kFieldHeight = 400;      // its value scale
inline constexpr const char* kPresetExtension = "peq";
inline constexpr const char* kPresetSection = "Para-EQ";

struct Values {
  Band bands[kBands];
  float volume = 0.0f;  // dB
};
// 100 Hz low shelf, 1000 Hz peak, 10000 Hz high shelf, 5000 Hz peak, all
// 0 dB and quality 1.0; volume 0 dB.
Values DefaultValues();

// A setup slot: whole hertz, whole-dB volume.
struct Slot {
  uint16_t frequency[kBands] = {};
  float quality[kBands] = {};
  float gain[kBands] = {};
  int16_t volume = 0;
  int32_t types[kBands] = {};
};
Slot ToSlot(const Values& v);
Values FromSlot(const Slot& s);

// What outlives the dialog for the whole run.
struct Shared {
  int currentSetup = 0;  // 0..2
  Slot setups[3];
  Slot offline;       // the values of the last OK in offline mode
  bool offlineMade = false;
  Slot targetAtOpen;  // what a target held when its dialog opened
  Slot lastLoaded;
  int faderMode = 1002;  // 1000 frequency, 1001 quality, 1002 gain
  bool previewBypass = false;
  bool meterFeed = false;
  PresetListState presets;
};
Shared& GetShared();

// The top frequency: half the rate, 22000 Hz without one.
float TopFrequency(int rate);
Band ClampBand(Band b, int rate);

// The combined faders.
int FrequencyToPosition(float f, int rate);
float PositionToFrequency(int position);
int FrequencyPositionTop(int rate);
int QualityToPosition(float q);
float PositionToQuality(int position);
// band 0..3: band 1 (index 0) steps by whole dB.
int GainToPosition(float gain, int band);
float PositionToGain(int position);

// The point field: x over 0..515 from the plot area's left edge L, y over
// 0..400 from the gain alone (the volume moves the curve, not the point).
double PointX(float frequency, int rate, double left);
double PointY(float gain);
int PointValue(float quality);
// A moved point back into its band: frequency clamped to 10..rate/2,
// gain to the range, quality from the wheel value to 0.1..10.
void BandFromPoint(double x, double y, int value, int rate, double left, Band* band);

// Bands heard: a gain other than 0, or a low or high pass.
bool BandHeard(const Band& b);
// Nothing for the destructive run: no band heard and |volume| <= 0.0001.
bool NothingToProcess(const Values& v);
// The block of the offline run: the heard bands in band order (whole-hertz
// frequency, bandwidth doubled for a cut), the volume's gain and display
// level. The block's other fields stay.
void FillBlock(const Values& v, rx::dsp::EqDesignBlock* block);

// ".peq": every key with its default when missing; values no control
// gives (Q not above 0, a frequency not above 0 or above half the rate, a
// type outside 0..5, a gain beyond the range) are held at the nearest
// allowed one. The file is not changed.
Values ReadPreset(const std::string& path, int rate);
bool WritePreset(const std::string& path, const Values& v);

}  // namespace paraeq
