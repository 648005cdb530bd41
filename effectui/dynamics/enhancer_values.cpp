/*
 * Moves the enhancer's values between the parameter bridge, the setup memories, the opening copy
 * and the preset files, and converts them to the scales of the dialog's sliders and level texts.
 * The bridge serves floats, so whole-number fields are cut to int when read and widened again when
 * written. A preset is read into the engine's own preset record, which is then applied and stays
 * behind as what later changes are measured against. Without a bridge nothing is written, and a
 * snapshot comes back all zero.
 */
#include "effectui/dynamics/enhancer_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effectui/services/effect_preset_list.h"
#include "platform/base/profile.h"

namespace pf = rx::platform;
using namespace enhancer_ids;

namespace {

constexpr const char* kSection = kEnhancerPresetSection;

float Get(CDSPParamBridge* b, int id) { return b->GetEnhancerParameter(id); }
void Set(CDSPParamBridge* b, int id, float v) { b->SetEnhancerParameter(id, v); }
int Whole(CDSPParamBridge* b, int id) { return static_cast<int>(Get(b, id)); }

// A real key; one that is no number (nan, inf) gives its default.
float Real(const std::string& path, const char* key, const char* def) {
  const double v = ReadPresetReal(path, kSection, key, def);
  return static_cast<float>(std::isfinite(v) ? v : std::atof(def));
}

}  // namespace

void CaptureEnhancerSetup(CDSPParamBridge* b, EnhancerSetup* s, bool withSlope) {
  if (b == nullptr || s == nullptr) return;
  s->freq1 = Whole(b, kFreq1);
  s->freq2 = Whole(b, kFreq2);
  s->volume = Whole(b, kVolume);
  // When this is skipped the memory keeps the slope it already had.
  if (withSlope) s->slope = Get(b, kSlope);
  s->quality = Whole(b, kQuality);
  s->solo = Whole(b, kSolo);
  s->soloBand = Whole(b, kSoloBand);
  s->multiband = Whole(b, kMultiband);
  s->directionPan = Whole(b, kDirPan);
  s->scaleX = Whole(b, kScaleX);
  s->scaleY = Whole(b, kScaleY);
  for (int i = 0; i < 3; ++i) {
    // The ids of the three bands follow one another: kStereo1 + i gives 12, 13 and 14, pans start
    // at 15 and gains at 20. Renumbering must keep these runs whole.
    s->stereo[i] = Get(b, kStereo1 + i);
    s->pan[i] = Get(b, kPan1 + i);
    s->gain[i] = Get(b, kGain1 + i);
  }
}

void ApplyEnhancerSetup(CDSPParamBridge* b, const EnhancerSetup& s) {
  if (b == nullptr) return;
  Set(b, kFreq1, static_cast<float>(s.freq1));
  Set(b, kFreq2, static_cast<float>(s.freq2));
  Set(b, kSlope, s.slope);
  Set(b, kVolume, static_cast<float>(s.volume));
  Set(b, kQuality, static_cast<float>(s.quality));
  Set(b, kSolo, static_cast<float>(s.solo));
  Set(b, kSoloBand, static_cast<float>(s.soloBand));
  Set(b, kMultiband, static_cast<float>(s.multiband));
  Set(b, kDirPan, static_cast<float>(s.directionPan));
  for (int i = 0; i < 3; ++i) {
    Set(b, kStereo1 + i, s.stereo[i]);
    Set(b, kPan1 + i, s.pan[i]);
    Set(b, kGain1 + i, s.gain[i]);
  }
}

EnhancerSnapshot TakeEnhancerSnapshot(CDSPParamBridge* b) {
  EnhancerSnapshot s;
  if (b == nullptr) return s;
  s.quality = Whole(b, kQuality);
  s.freq1 = Whole(b, kFreq1);
  s.freq2 = Whole(b, kFreq2);
  s.multiband = Whole(b, kMultiband);
  s.solo = Whole(b, kSolo);
  s.soloBand = Whole(b, kSoloBand);
  s.directionPan = Whole(b, kDirPan);
  for (int i = 0; i < 3; ++i) {
    s.stereo[i] = Get(b, kStereo1 + i);
    s.pan[i] = Get(b, kPan1 + i);
    s.gain[i] = Get(b, kGain1 + i);
  }
  s.volume = Get(b, kVolume);
  s.stereo2Whole = Whole(b, kStereo1 + 1);
  return s;
}

void RestoreEnhancerSnapshot(CDSPParamBridge* b, const EnhancerSnapshot& s) {
  if (b == nullptr) return;
  Set(b, kQuality, static_cast<float>(s.quality));
  Set(b, kFreq1, static_cast<float>(s.freq1));
  Set(b, kFreq2, static_cast<float>(s.freq2));
  Set(b, kMultiband, static_cast<float>(s.multiband));
  Set(b, kSolo, static_cast<float>(s.solo));
  Set(b, kSoloBand, static_cast<float>(s.soloBand));
  Set(b, kDirPan, static_cast<float>(s.directionPan));
  for (int i = 0; i < 3; ++i) {
    Set(b, kStereo1 + i, s.stereo[i]);
    Set(b, kPan1 + i, s.pan[i]);
  }
  Set(b, kVolume, s.volume);
  // The middle width comes back whole, as the opening copy keeps it.
  Set(b, kStereo1 + 1, static_cast<float>(s.stereo2Whole));
  for (int i = 0; i < 3; ++i) Set(b, kGain1 + i, s.gain[i]);
}

void ReadEnhancerPreset(CDSPEngine* engine, const std::string& path) {
  CDSPParamBridge* b = engine != nullptr ? engine->Bridge() : nullptr;
  if (b == nullptr) return;
  EnhancerValues& v = engine->EnhancerPreset();
  // Starts from fresh defaults, so nothing of the preset read before survives in a field that no
  // key below sets.
  v = EnhancerValues{};
  v.freq1 = ReadPresetInt(path, kSection, "Freq_1", 500);
  v.freq2 = ReadPresetInt(path, kSection, "Freq_2", 10000);
  static const char* const kStereo[] = {"Stereo1", "Stereo2", "Stereo3"};
  static const char* const kPan[] = {"Pan1", "Pan2", "Pan3"};
  static const char* const kGain[] = {"Gain1", "Gain2", "Gain3"};
  for (int i = 0; i < 3; ++i) {
    v.stereo[i] = Real(path, kStereo[i], "100.0");
    v.pan[i] = Real(path, kPan[i], "100.0");
    // The fallback for a missing gain is the parameter's own default, asked of the bridge and
    // turned into text because the reader takes its default as a string.
    float def = 0.0f;
    (void)b->GetEnhancerParameter(kGain1 + i, nullptr, nullptr, &def);
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f", def);
    v.gain[i] = Real(path, kGain[i], text);
  }
  v.volume = static_cast<float>(ReadPresetInt(path, kSection, "Enhance", 0));
  v.quality = ReadPresetInt(path, kSection, "Quality", 1);
  v.solo = ReadPresetInt(path, kSection, "MuteFlag", 0);
  v.soloBand = ReadPresetInt(path, kSection, "MuteChannel", 1);
  v.multiband = ReadPresetInt(path, kSection, "TwoChannelFlag", 1);
  v.directionPan = ReadPresetInt(path, kSection, "EnhancerFlag", 1);
  v.scaleX = ReadPresetInt(path, kSection, "scalex", 1);
  v.scaleY = ReadPresetInt(path, kSection, "scaley", 1);
  // A preset holds no output stage: what the effect has there stays.
  for (int i = 0; i < 6; ++i) v.outputStage[i] = Get(b, kOutputStage[i]);
  engine->ApplyEnhancerState(&v);
}

int SplitFrequencyAt(int p, int fMin, int fMax) {
  p = std::clamp(p, 0, kSplitSliderMax);
  // The curve is a power of ten running from about 10 to 25409, shifted and scaled to the range.
  // For 75 to 18000, position 170 gives 10^2.705 = 507, less 10, times 17925 / 25399, plus 75: 425
  // Hz. The half step keeps truncation in the inverse on the same position. At the low end
  // positions share a whole hertz: 0 to 5 all give 75.
  const double f = fMin + (std::pow(10.0, 1.0 + (p + 0.5) / 100.0) - 10.0) * (fMax - fMin) / 25399.0;
  return std::min(static_cast<int>(f), fMax);
}

int SplitPositionOf(int f, int fMin, int fMax) {
  if (fMax <= fMin) return 0;
  // Inverse of SplitFrequencyAt: 425 Hz gives 350 * 25399 / 17925 + 10 = 506, whose logarithm
  // 2.704 leads back to position 170. Frequencies below fMin count as fMin, which also keeps the
  // logarithm's argument at 10 or more.
  const double inner = static_cast<double>(std::max(f - fMin, 0)) * 25399.0 / (fMax - fMin) + 10.0;
  return std::clamp(static_cast<int>((std::log10(inner) - 1.0) * 100.0), 0, kSplitSliderMax);
}

PanLevels PanLevelsOf(float p) {
  if (p <= 0.0f) return {-90, 0};
  if (p >= 200.0f) return {0, -90};
  // The side turned away from drops while the other stays at 0 dB: pan 50 gives -6 and 0, pan 150
  // gives 0 and -6, pan 100 gives 0 for both. The two ends are caught above because the logarithm
  // of 0 has no finite value.
  if (p < 100.0f) return {static_cast<int>(20.0 * std::log10(p / 100.0)), 0};
  return {0, static_cast<int>(20.0 * std::log10((200.0 - p) / 100.0))};
}

float VolumeAtSliderPosition(int position) {
  return static_cast<float>(std::clamp(position, 0, 200) - 100) * 0.2f;
}

int SliderPositionOfVolume(float volumeDb) {
  // Five positions to a decibel around the middle at 100: -6 dB gives 70, and
  // VolumeAtSliderPosition turns 70 back into -6.
  return std::clamp(static_cast<int>(std::lround(volumeDb * 5.0f)) + 100, 0, 200);
}
