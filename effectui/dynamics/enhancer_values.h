#pragma once
// The multiband stereo enhancer's values as its dialog moves them: the
// working copy read from the effect, the three setup memories, the copy
// taken when the dialog opens, the ".ste" preset files, and the scales of
// its split-frequency sliders and pan level texts. Every write goes through
// the engine's parameter bridge, which holds each value to its range.
//
// User-interface thread only.
#include <string>

#include "effects/dsp/dsp_engine_records.h"

class CDSPEngine;
class CDSPParamBridge;
class PresetWrite;

// Parameter ids of the enhancer as the bridge serves them.
namespace enhancer_ids {
enum : int {
  kFreq1 = 1, kFreq2 = 2, kQuality = 3, kScaleX = 4, kScaleY = 5, kSlope = 6, kMultiband = 7, kVolume = 8,
  kDirPan = 9, kSolo = 10, kSoloBand = 11, kStereo1 = 12, kPan1 = 15, kBypass = 18, kKeepLevel = 19, kGain1 = 20,
  kCorrelator = 23, kPresetName = 41,
};
// The output-stage parameters the dialog has no controls for.
inline constexpr int kOutputStage[6] = {27, 30, 33, 36, 39, 42};
}  // namespace enhancer_ids

// The values the dialog found when it opened (the mixer entry of its list).
struct EnhancerSnapshot {
  int quality = 0, freq1 = 0, freq2 = 0, multiband = 0, solo = 0, soloBand = 0, directionPan = 0;
  float stereo[3] = {0, 0, 0}, pan[3] = {0, 0, 0}, gain[3] = {0, 0, 0};
  float volume = 0;
  int stereo2Whole = 0;
};

// The current values into a setup memory (the slope with them when asked:
// a switch keeps it, a capture does not).
void CaptureEnhancerSetup(CDSPParamBridge* bridge, EnhancerSetup* setup, bool withSlope);
// A memory's values into the effect.
void ApplyEnhancerSetup(CDSPParamBridge* bridge, const EnhancerSetup& setup);

EnhancerSnapshot TakeEnhancerSnapshot(CDSPParamBridge* bridge);
void RestoreEnhancerSnapshot(CDSPParamBridge* bridge, const EnhancerSnapshot& s);

// The section of the ".ste" preset files.
inline constexpr const char* kEnhancerPresetSection = "StereoEnhancer";
// The ".ste" reader: the engine's preset record from the file (missing
// keys, and reals that are no number, give their defaults), then into the
// effect. A preset holds no output stage: the record takes the effect's,
// so that stage is left as it is. Nothing without the engine's bridge.
void ReadEnhancerPreset(CDSPEngine* engine, const std::string& path);

// The split-frequency sliders: positions 0..340 over fMin..fMax, finest at
// the low end; whole hertz.
int SplitFrequencyAt(int position, int fMin, int fMax);
int SplitPositionOf(int frequency, int fMin, int fMax);
inline constexpr int kSplitSliderMax = 340;
inline constexpr int kFreq1Min = 75, kFreq1Max = 18000, kFreq2Min = 125, kFreq2Max = 19000;

// The left and right levels (whole dB) a band's pan implies.
struct PanLevels {
  int left, right;
};
PanLevels PanLevelsOf(float pan);

// The volume slider: positions 0..200 across the volume's -20..+20 dB.
float VolumeAtSliderPosition(int position);
int SliderPositionOfVolume(float volumeDb);
