#pragma once
// The FFT filter's curve operations. They work on a FilterCurveSets: the
// three sets (1 static, 2 start, 3 end) of analysis, filter and output
// curves with the settings they read. One code serves both holders of such
// sets: the offline dialogs' working block (offline_fft_buffers.h, the
// Offline... operations below) and a DSP engine's copy for its FFT filter
// (CDSPEngine::CopyAnalysisToFilter, ComputeSpectrumRatio, LimitFilterGain).
// The change test that tells the offline dialogs when to repaint lives here
// as well.
//
// User-interface thread. Nothing here allocates except the ratio
// operations (their work copies).
#include <cstdint>

#include "effects/dsp/offline_fft_buffers.h"

// A view of three curve sets; the arrays belong to their holder.
struct FilterCurveSets {
  struct Set {
    float* in = nullptr;      // analysis
    float* filter = nullptr;  // linear gain per bin
    float* out = nullptr;     // in x filter
  };
  Set sets[3];              // static, start, end
  int32_t resolution = 0;   // N: the ratio operations and recombining use N / 2 bins
  int32_t viewBins = 0;     // bins of reset, invert, limit and volume
  int32_t runBins = 0;      // bins of recombining (N / 2)
  int16_t mode = 1;         // the current set, 1..3 (0 counts as 1)
  int16_t editMode = 2;     // 2 filter edited, 3 output edited
  float volumeDb = 0.0f;    // the output volume the filter curves contain

  // Every array of the three sets exists.
  [[nodiscard]] bool Complete() const;
  // The set of the current mode (the static one for 0 and 1).
  [[nodiscard]] const Set& Current() const { return sets[mode == 2 ? 1 : mode == 3 ? 2 : 0]; }
  // 10^(volumeDb / 20).
  [[nodiscard]] float VolumeGain() const;
};

// The arrays a DSP engine keeps for its FFT filter beside the effect's own
// analysis and filter curve: the static output, the start and end sets and
// the engine's own filter curve, `size` floats each (zero when made).
struct FilterCurveStore {
  int32_t size = 0;
  float* outStatic = nullptr;
  float* inStart = nullptr;
  float* filterStart = nullptr;
  float* outStart = nullptr;
  float* inEnd = nullptr;
  float* filterEnd = nullptr;
  float* outEnd = nullptr;
  float* ownFilter = nullptr;  // flat (1.0) when made
};
// Null when memory ran short; the filters start flat, the rest at 0.
[[nodiscard]] FilterCurveStore* MakeFilterCurveArrays(int32_t size);
void ReleaseFilterCurveArrays(FilterCurveStore* store);

// ---- operations on any curve sets ----
// For the current set: out := in, filter := 1 (viewBins).
void ResetFilterSet(const FilterCurveSets& c);
// Edit mode 2: out := filter x in; edit mode 3: per bin, a static filter of
// exactly 1.0 copies the analysis into the output, any other value derives
// the filter from the output (filter := out / in). allSets: the three sets,
// each bin tested on the static filter; else the static set only.
void RecombineCurves(const FilterCurveSets& c, bool allSets);
// Scales the output of set `set` (0..2) down, never up, so that its sum
// over viewBins without the volume gain stays within the larger of the sums
// of boundA and boundB (either may be null), and rederives its filter
// (out / in). Acts only when the ratio is below `threshold`; false when
// nothing changed.
bool LimitSetGain(const FilterCurveSets& c, int set, const float* boundA, const float* boundB, double threshold);
// The current set's filter := its analysis (viewBins), then the outputs of
// the three sets (allSets) or of the static set := in x filter (runBins).
// Without allSets only a static current set is copied.
void CopyAnalysisIntoFilter(const FilterCurveSets& c, bool allSets);
// The band smoothing of a spectrum of N values (N / 2 used) in place, with
// `scratch` of N values; first band 8 bins wide.
void SmoothCurveInPlace(float* curve, float* scratch, int32_t n);

// ---- the offline working block ----
// The working block's sets with the offline settings.
[[nodiscard]] FilterCurveSets OfflineFilterCurves();

// 1 when a field of the snapshot differs from the settings, else 0.
[[nodiscard]] int32_t SpectralSettingsChanged();
// Called after each paint of the graph.
void TakeSpectralSettingsSnapshot();
// Sets the snapshot's Resolution (a different one in a file then counts as
// a change).
void SetSnapshotResolution(int32_t n);

void OfflineResetFilterSet();
void OfflineRecombineCurves();
void OfflineRecombineStaticCurve();
void OfflineInvertFilter();
void OfflineLimitFilterGain();
// result := smoothed target / analysis, scaled to a mean of 1 (n = N/2 bins).
// False when the copy could not be made (result unchanged).
bool OfflineSpectrumRatio(const float* target, const float* analysis, float* result);
void OfflineMatchAllSets();
void OfflineApplyFilterVolume();
// The current set's filter := its analysis, outputs recombined, limited.
void FilterFromAnalysis();
