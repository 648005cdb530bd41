#pragma once
// The values the offline resample, stretch and pitch-shift processing
// shares between its dialogs and its loops, and the helpers without a
// dialog: algorithm names, what a project's processing covers, the
// settings snapshot and the progress texts.
//
// User-interface thread only (the dialogs and the offline runs live there).
#include <cstdint>

namespace rx {
struct ProjektInfo;
struct VPointer;
}  // namespace rx

// New length / old length (target rate / source rate for a rate change);
// 1.0 is neutral.
extern double ResampleRatio;
// 0 "Resampling 1", 1 "Resampling 2", 2 "Pitch Shifting", 3 "Time Stretching".
extern int ResampleMode;
// Crossfade length of the splice stretch, frames per channel.
extern int SpliceFadeLength;
// The "DSP 4" dialog's block size 1..5: the quality of its time stretch.
extern int Dspc4BlockSize;

// The part of the resample dialog's settings the processing reads, and the
// values the snapshot compares (one float, two doubles, five ints).
struct ResampleSettingsValues {
  float formant = 0.0f;
  double timeFactor = 1.0;
  double pitchFactor = 1.0;
  int algorithm = 1;      // 1..5, or 222 for the block time stretch
  int qualityIndex = 0;   // 0-based
  int sincTaps = 0;       // final sinc pass of a pitch shift
  int engineOption = 0;   // handed to the engine unchanged
  int spare = 0;
  // The resample dialog's own values beside the snapshot's: the pitch
  // change in semitones, its mode (1 resample, 2 pitch shift, 3 stretch,
  // 4 rate change), the filter taps of the real-time preview and the
  // splice crossfade (200..3000 frames).
  float pitch = 0.0f;
  int mode = 3;
  int previewTaps = 0;
  int crossfade = 900;
};
extern ResampleSettingsValues ResampleSettings;

// The text of stretch algorithm 1..8 (null outside; kind stays 0) and, in
// kindOut, the algorithm value of the tempo/pitch effect.
[[nodiscard]] const char* GetStretchAlgorithmName(int index, int* kindOut);
// 0 for the beat-marker kinds 5, 6, 7 when the low byte of flags is set.
[[nodiscard]] int IsStretchAlgorithmAllowed(int flags, int kind);

// Frames the processing covers: the marked range of a wave project (or of
// an arrangement shown as its wave), else the selected object's source
// extent; 0 without. The rate that goes with it.
[[nodiscard]] int64_t GetProcessingLength(const rx::ProjektInfo* project);
[[nodiscard]] int GetProcessingSampleRate(const rx::ProjektInfo* project);

[[nodiscard]] int ResampleSettingsUnchanged();
void RememberResampleSettings();

// The progress display over [start, start + count) with "Resampling /
// Timestretching..." (21302) or "Calculating the Time-Stretching..." (21404).
void StartResampleProgress(rx::VPointer* cursor, int64_t start, int64_t count, int a, int b);
void StartStretchProgress(rx::VPointer* cursor, int64_t start, int64_t count, int a, int b);
