#pragma once
// The offline denoiser's part of the offline spectral run: the noise
// spectrum of a noise sample (one per channel, kept while neither the
// framing nor the noise sample changed), spectral subtraction of one block
// with clean-up, smoothing over time and frequency and mixing, and the run
// and test refill that start the shared run in its denoise kind.
//
// Threads: the user-interface thread, except FillDenoiseTestBuffer and the
// block step, which run where playback refills its buffers while the test
// plays. The state is program-wide and not locked: the dialog stops the
// test before it runs offline.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/dsp/real_fft.h"

class SpectralStream;
namespace rx {
struct AudioOutUnit;
}

// What a noise spectrum was computed from: the noise project (its serial
// and length) and its change count, so that another project in the same
// list place, or an edit of the same one, is analysed again.
struct NoiseSampleKey {
  uint64_t serial = 0;
  int64_t length = 0;
  int32_t changeCount = 0;
  bool operator==(const NoiseSampleKey&) const = default;
};
[[nodiscard]] NoiseSampleKey MakeNoiseSampleKey(const rx::ProjektInfo* project);

struct OfflineDenoiseParams {
  int16_t strength = 4;       // base of the noise scale: 2, 4 or 9
  int16_t strengthFine = 0;   // -20 .. 20
  float noiseScale = 1.0f;    // k^2 of the subtraction
  int16_t resolution = 2;     // 1, 2, 3 = 2048, 4096, 8192
  int32_t noiseSampleIndex = 0;
  // The last analysis: its N, Precision (twice), list place and sample.
  int32_t analysedFftSize = 0;
  int16_t analysedPrecision[2] = {0, 0};
  int32_t analysedSampleIndex = -1;
  NoiseSampleKey analysedSample;
  int16_t reanalyse = 1;
  int16_t firstAnalysisPending = 1;  // the dialog asks for an analysis
  int32_t secondChannel = 0;
  // N/2 values each, inside the work arrays below.
  float* spectrumLeft = nullptr;
  float* spectrumRight = nullptr;
  float* spectrumMean = nullptr;
};

struct DenoiseDynamics {
  int16_t attack = 1, release = 10, smooth = 1;
  int16_t mix = 40;  // dB; 40 = no mixing
  int16_t lastAttack = 0, lastRelease = 0, lastSmooth = 0, lastMix = 0;
  int16_t cleanupBase = -65;
};

// The settings of the last offline run (never of a test buffer); the
// dialog's preview replays its result while they are unchanged.
struct DenoiseRunSnapshot {
  bool taken = false;
  int16_t strength = 0, strengthFine = 0, resolution = 0;
  int32_t precision = 0, fftSize = 0, noiseSampleIndex = 0;
  DenoiseDynamics dynamics;
};

OfflineDenoiseParams& OfflineDenoise();
DenoiseDynamics& OfflineDenoiseDynamics();
DenoiseRunSnapshot& LastDenoiseRun();
// The noise sample the dialog chose, for the test refill and the
// destructive kind.
rx::ProjektInfo*& OfflineDenoiseNoiseSample();

// The thirteen work arrays (memory type 12, zero-filled): the three noise
// spectra and ten block arrays, each of at least 36768 bytes and room for
// N + 2 floats. A larger N than the arrays hold makes them anew (spectra
// and smoothing state then start from zero). False when memory is short.
[[nodiscard]] bool AllocNoiseSpectra(int32_t n);
// A second call frees nothing.
void FreeNoiseSpectra();
// Floats per array (0 when none are allocated).
[[nodiscard]] int32_t NoiseSpectraCapacity();

inline constexpr int32_t kAnalysingNoiseTextId = 205;  // "Analysing noise..."
inline constexpr int64_t kMaxNoiseSamples = 1000000;
inline constexpr const char* kNoiseLayoutText =
    "The noise sample has a channel layout the denoiser cannot read; nothing was changed.";
inline constexpr const char* kNoiseUnreadableText = "The noise sample could not be read; nothing was changed.";
inline constexpr int32_t kNoiseEstimated = 1, kNoiseUnreadable = 0, kNoiseNoMemory = -1;

// The framing of the noise analysis; false for an unknown Precision.
[[nodiscard]] bool NoiseAnalysisFraming(int32_t precision, int32_t n, int32_t* windowLength, int32_t* hop);

// The magnitude spectrum of `length` samples of one channel (every
// `step`-th value from `offset`) into out (N/2 values, added to what it
// holds), on the 16-bit scale. kNoiseUnreadable when the stream could not
// be read, kNoiseNoMemory when a work array could not be made (the
// allocator reported it; out unchanged).
[[nodiscard]] int32_t EstimateNoiseSpectrum(SpectralStream* stream, int64_t length, int32_t step, int32_t offset,
                                            float* out);
// Records the analysis state and estimates when the cache is stale;
// results as EstimateNoiseSpectrum (kNoiseEstimated also when the stored
// spectrum was kept).
[[nodiscard]] int32_t AnalyseNoiseSample(int32_t mode, SpectralStream* stream, int32_t channelIndex,
                                         int64_t length, float* out, int32_t step, int32_t offset);

void MeanOfChannelSpectra(int32_t n);
void CopyMonoSpectrum(int32_t n);
void ClearSpectrum(float* spectrum, int32_t n);

// One block of the run in place (n + 2 floats): the arrays are n / 2 + 2
// floats or more; state is the channel's smoothing state. Allocates
// nothing.
struct DenoiseFrameArrays {
  float* copy = nullptr;        // n + 2
  float* magnitudes = nullptr;  // n / 2
  float* scratch = nullptr;     // n / 2 + 1
  float* gain = nullptr;        // n / 2 + 1
  float* clean = nullptr;       // n / 2 + 1
  float* previous = nullptr;    // n / 2
};
void ApplyDenoiseFrame(float* frame, int32_t n, const DenoiseFrameArrays& arrays, const float* noise, float* state,
                       const rx::dsp::RealFFTSpec* fft);
// The frame's gain clean-ups, each on a copy of the gains in the scratch
// array: isolated open bins closed where their clean level lies below the
// smoothing's threshold (none at a view size of 2048); the gains followed
// over time with attack and release through the channel's state; the gains
// averaged across frequency in blocks of smooth - 1 bins.
void CleanGainIsolatedBins(int32_t n, const DenoiseFrameArrays& arrays);
void SmoothGainOverTime(int32_t n, const DenoiseFrameArrays& arrays, float* state);
void SmoothGainAcrossFrequency(int32_t n, const DenoiseFrameArrays& arrays);

// Denoises [start, end) of the target in place against the noise project
// (with the test flag set: the next stretch of the marked range into the
// staging values). 1 done; 0 when nothing was changed: unusable settings,
// short memory, a noise layout or target layout no run serves, or a failed
// run (the user was told).
[[nodiscard]] int32_t RunOfflineDenoise(rx::ProjektInfo* target, rx::ProjektInfo* noise, int64_t start, int64_t end);

// The playback refill of unit mode 32: 0 when the unit has no project.
int FillDenoiseTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes);
// Installs the refill of mode 32 and the destructive processor of the
// offline denoiser (kind 34).
void InstallOfflineDenoise();
