#pragma once
// What the offline denoiser dialog shows and sets, without its window: the
// denoiser's own view settings kept between openings, the type presets,
// the noise strength, the spectrum of the noise sample for the graph and
// the noise curve derived from it, the zoom steps and the set-up records.
// The curves live in the offline working block (OfflineBuffers). The view
// works in its own settings record; of the run's settings (shared with the
// offline FFT filter and dehisser) it sets only Resolution and
// Filter_Precision, which it keeps equal to its own.
//
// Threads: the user-interface thread. The real-time test reads the noise
// scale and the dynamics on the playback side without a lock; a change
// takes effect from its next buffer.
#include <cstdint>
#include <string>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/restoration/offline_denoise_setup.h"
#include "engine/core/records.h"

class SpectralStream;

// The denoiser's program-wide view state.
struct OfflineDenoiserViewState {
  OfflineSpectralSettings settings;  // the view's settings between openings
  bool firstOpenPending = true;      // cleared at the first showing
  int16_t noiseType = 3, audioType = 3;
  int16_t strengthLevel = 2;  // 1 low, 2 average, 3 high
  float spektrMin = 1.0f, spektrMax = 1.0f;
  bool notesChosen = false;
  int16_t fftSizeIndex = 2;  // the sub-dialog's list: N = 1024 << index
  std::string noiseSampleName = "NoiseSample";
  bool wholeSampleUsed = false;  // the whole-sample analysis of this opening
  // The paint snapshot (OfflineViewChanged).
  bool snapshotTaken = false;
  OfflineSpectralSettings snapshot;
  int16_t snapshotSmooth = 0;
  float snapshotScale = 0.0f;
};
OfflineDenoiserViewState& OfflineDenoiserView();
// The offline denoiser's own view record (its `settings`), apart from the
// run settings of the offline FFT filter and dehisser (OfflineSettings).
OfflineSpectralSettings& OfflineViewSettings();

// The values of the first opening in a program run: view settings, noise
// and audio type 3, strength 4 (average), resolution 2 (4096), Precision 3,
// mix 40, smooth 1, attack 1, release 10, threshold base -65.
void SetOfflineDenoiserFirstOpenValues();

// One row of the type presets.
struct DenoiseTypePreset {
  int16_t resolution, strengthLevel, strength, strengthFine, precision, smooth, attack, release, mix;
};
inline constexpr int kDenoiseNoiseTypes = 7, kDenoiseAudioTypes = 5;
// False for a pair outside 0..6 x 0..4.
[[nodiscard]] bool FindDenoiseTypePreset(int noiseType, int audioType, DenoiseTypePreset* out);
// The row of the view's noise and audio type into the settings: strength,
// resolution with the FFT size, Precision and the dynamics (threshold base
// -65). A pair without a row changes nothing.
void ApplyTypePreset();

// The noise scale of a strength and its fine step (-20..20).
[[nodiscard]] float NoiseScaleFor(int strength, int strengthFine);
// The fine step a typed noise scale stands for.
[[nodiscard]] int StrengthFineFromScale(float scale, int strength);
// noiseScale from strength and strengthFine.
void UpdateNoiseScale();
// The FFT size of a resolution step into the view and the run (1 2048,
// 2 4096, 3 8192; others keep it).
void SetDenoiseResolution(int resolution);
// After the view's N changed (the spectrum pane, a view set-up): the run
// takes it too, and the curve arrays are made for it, so that the view
// analysis never writes past them and the noise analysis matches the run.
void FitOfflineCurvesToView();
// Precision into the view and the run.
void SetDenoisePrecision(int32_t precision);

// Texts of a short noise sample.
inline constexpr int32_t kShortNoiseTextId = 200, kShortNoise2048TextId = 201;
inline constexpr const char* kShortNoiseText =
    "The noise sample is not long enough!  Please choose lower \nresolution or increase the length of the noise "
    "sample! ";
inline constexpr const char* kShortNoise2048Text =
    "The noise sample is not long enough!  Please increase \nthe length of the noise sample! ";

// The view spectrum of `count` samples of one channel (every step-th value
// from offset) from `start` on, added into the analysis curve of set 1;
// `lastPass` divides the sum into the mean in percent of N, `updateRange`
// moves the view's level range. 0 when the stream cannot be read or
// memory is short, else 1 (a short sample is reported and analysed).
[[nodiscard]] int32_t ComputeViewSpectrum(SpectralStream* stream, int64_t start, int64_t count, int64_t total,
                                          int32_t step, int32_t offset, bool lastPass, bool updateRange);
// The noise sample's spectrum for the view over `seconds` (0 = all) at the
// dialog project's rate, by the view's Mode; 0 when nothing could be read.
[[nodiscard]] int32_t AnalyseNoiseSampleForView(rx::ProjektInfo* noise, float seconds, int32_t rate,
                                                bool updateRange);
// The noise curve (output curve of set 1) = spectrum x noiseScale, smoothed
// over `smooth` bins. True when the view changed since the last paint.
bool UpdateNoiseCurve();
// Smooths the bins 0..half of an N = 2 * half point curve (which holds at
// least half + 1 values) in place in blocks of `smooth` bins, the lowest
// N/64 bins kept (nothing for 0 or a width of half or more).
void SmoothDisplayCurve(float* curve, int32_t half, int32_t smooth);
// Set 1 back to the analysis: output = analysis, filter 1.
void ResetFilterCurve();
// Edit_Mode 2: output = filter x analysis; 3: filter = output / analysis
// (where the filter is exactly 1 the output becomes the analysis).
void ApplyEditModeToCurve();
// Scales the current set's output down to the smaller of the two analyses'
// sums; nothing when it is not above.
void ScaleMorphCurves();
// reanalyse := the noise sample, FFT size or Precision differ from the
// last analysis.
void NoiseReanalysisNeeded();

// The paint snapshot and the test against it.
void TakeOfflineViewSnapshot();
[[nodiscard]] bool OfflineViewChanged();

// The settings as a .nrd set-up and back (noise/audio type, Precision,
// strength, resolution, dynamics, draw mode and axes).
[[nodiscard]] OfflineDenoiseSetup CurrentOfflineDenoiseSetup();
void ApplyOfflineDenoiseSetup(const OfflineDenoiseSetup& setup);

// The noise-spectrum view set-up (".eff" with the curve file "<name>x").
// Reading takes every key with the current value as default and the
// curves only when the curve file opens. False when the profile could not
// be written / read.
[[nodiscard]] bool SaveOfflineViewSetup(const std::string& path);
[[nodiscard]] bool LoadOfflineViewSetup(const std::string& path);
