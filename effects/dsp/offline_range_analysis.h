#pragma once
// The spectrum of a stretch of one channel for the offline spectral
// dialogs: the mean linear magnitude per bin of frames of N samples, at
// least 1.0, in percent of N, into the analysis curve of the current Mode.
// With Channels 3 two passes (firstPassOfTwo set for the first) add into
// one curve. User-interface thread, with the progress display.
#include <cstdint>

#include "effects/dsp/offline_fft_run.h"

// The three texts of a range too short for the FFT size.
inline constexpr const char* kRangeTooShortA = "Sample or Range not long enough! Please increase the lenght! ";
inline constexpr const char* kRangeTooShortB = "Sample or Range not long enough!  Please increase the lenght! ";
inline constexpr const char* kRangeTooShortC =
    "Sample or Range not long enough! Please choose lower resolution or increase the lenght! ";

// The frames of a count: B, the hop and the remainder R; false for an
// Analyse_Precision other than 0, 1 or 2.
struct AnalysisFraming {
  int64_t frames = 0;
  int32_t hop = 0;
  int64_t count = 0;
  int64_t remainder = 0;
};
[[nodiscard]] bool RangeAnalysisFraming(int32_t precision, int32_t n, int64_t count, AnalysisFraming* out);

// OfflineFFTRun in mode 0: 1 done or refused by a length check; 0 when the
// material could not be read.
[[nodiscard]] int32_t AnalyseRangeSpectrumEntry(const SpectralRunRequest& request);
