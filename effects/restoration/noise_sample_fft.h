#pragma once
// The averaged magnitude spectrum of a noise sample, which the restoration
// dialogs take as the analysis spectrum of the denoiser (its noise print).
// UI thread (offline); allocates its frame buffers per call.
#include <cstdint>
#include <functional>

struct NoiseSampleSpectrumSettings {
  int32_t analysisLength = 2048;  // N_a, a power of two
  int32_t overlapMode = 0;        // 0: hop N_a, 1: N_a / 2, 2: N_a / 8
  int32_t averagingMode = 0;      // 3 doubles the frame count of the average
  int32_t windowSwitch = 0;       // 2: Hann window
  int32_t accumulate = 0;         // 1: start from zero and keep the raw sum
  int32_t minMaxSwitch = 0;       // 1: update the spectrum range
  int32_t minMaxReset = 0;        // 1: the range starts afresh
  float spectrumMin = 0.0f;       // "SpektrMin", in and out
  float spectrumMax = 0.0f;       // "SpektrMax", in and out
};

struct NoiseSampleSpectrumRun {
  int32_t frames = 0;     // K
  int32_t hop = 0;        // h
  int64_t remainder = 0;  // r
  int32_t message = 0;    // 200 or 201 when the sample was too short, else 0
};

// The stretch of a marked range an engine analyses, by the morph kind:
// 1 the start of the range, 2 its first half, 3 its second half (the end of
// the range), each at most `limitSeconds` long (0: no limit). False for
// other kinds.
bool AnalysisRange(int morphKind, int64_t rangeStart, int64_t rangeLength, float limitSeconds, double rate,
                   int64_t* start, int64_t* length);

// The power spectrum re² + im² of bins 0..N/2 of a frame of N values
// (N + 2 floats, transformed in place); false for N not a power of two.
bool FramePowerSpectrum(float* frame, int32_t N, float* power);

// Reads `count` values of the sample from value index `index` on, taking
// every `stride`th (the other channel is skipped), 16-bit scaled.
using NoiseSampleReader = std::function<bool(int64_t index, int32_t count, int stride, float* out)>;

// Adds the magnitude spectra of the sample's frames into `spectrum`
// (N_a / 2 values at least; N_a + 2 are used) and averages them. `length`
// is the length for the frame count, `available` the frames that may be
// read from `start` on. 1 done, 0 when the buffer is too short or a read
// failed. `message` (may be null) shows string 200 or 201 for a sample
// shorter than N_a; the analysis goes on.
int AnalyseNoiseSample(NoiseSampleSpectrumSettings* settings, const NoiseSampleReader& read, int64_t base,
                       int64_t start, int64_t length, int64_t available, int stride, float* spectrum,
                       int32_t spectrumCount, const std::function<void(int)>& message,
                       NoiseSampleSpectrumRun* run = nullptr);

// The averaged power spectrum of a range with the engine's designed window
// of `frameMode` (10, 3, 4, 7, 2 or 8; other modes analyse nothing) for
// FFT length N: frames of span L at the mode's hop are folded onto N values
// and their power spectra added into `result` (N / 2 values), which is then
// replaced by sqrt(value / F × 3) for the F frames counted. The range is cut to
// whole half-frames. 1 done (F in `frames` when given), 0 a read failed.
int AnalyseWindowedSpectrum(int32_t frameMode, int32_t N, const NoiseSampleReader& read, int64_t base,
                            int stride, int64_t rangeLength, float* result, int32_t* frames = nullptr);
