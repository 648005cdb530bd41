#pragma once
// The curve operations behind the offline FFT filter dialog's commands
// (reset, recombine, invert, limit, match, volume, filter from analysis)
// and the change test that tells the dialogs when to repaint. They act on
// the working block (offline_fft_buffers.h), on the set of the current
// Mode unless said otherwise, and do nothing while its arrays do not exist.
// User-interface thread.
#include <cstdint>

#include "effects/dsp/offline_fft_buffers.h"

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
