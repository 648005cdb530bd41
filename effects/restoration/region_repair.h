#pragma once
// Repairs one time-frequency rectangle of an interleaved float block in
// place: reference frames just before and just after the rectangle, the
// band's bins of every frame inside rewritten by the repair mode, resynthesis
// by overlap-add at 75 % overlap and blends into the untouched signal at
// both edges. The preview engine of spectral cleaning.
//
// Threads: user-interface thread only. SetFftSize, SetSampleRate with
// allocation and the first Repair after a size change allocate; later
// repairs allocate only their block copy.
#include <cstdint>
#include <vector>

#include "effects/dsp/real_fft_holders.h"

// Repair modes, in the order of the cleaning dialog's calculation list.
enum SpectralRepairMode : int32_t {
  kRepairCrossfade = 0,      // magnitudes towards the references, never raised
  kRepairCrossfadeHard = 1,  // magnitudes towards the references, every bin
  kRepairGap = 2,            // complex interpolation of the reference spectra
  kRepairVertical = 3,       // only resynthesised
  kRepairDamping = 4,        // times 1 - strength
  kRepairFadeIn = 5,         // times 1 - (1 - x) strength
  kRepairFadeOut = 6,        // times 1 - x strength
};

class SpectralRepairProcessor {
 public:
  SpectralRepairProcessor() = default;
  SpectralRepairProcessor(const SpectralRepairProcessor&) = delete;
  SpectralRepairProcessor& operator=(const SpectralRepairProcessor&) = delete;

  // A new rate derives the frame length from the frame duration (512 at
  // 44.1 kHz, 1024 at 96 kHz); the buffers are made now or at the next
  // repair.
  void SetSampleRate(float rate, bool allocateNow);
  // A new frame length (a power of two) keeps the rate; allocates now.
  void SetFftSize(int32_t n);
  // Frees everything; with !freeOnly makes the buffers for the current
  // size. Whether the processor is ready.
  bool Allocate(bool freeOnly);

  void SetMode(int32_t mode) { mode_ = mode; }
  void SetStrength(float s) { strength_ = s; }
  void SetThreshold(float t) { threshold_ = t; }

  // span: first and last sample index of the rectangle in the block; band:
  // lower and upper frequency in Hz. Channel mask bit 0 channel 0, bit 1
  // channel 1; further channels are never touched. False (block unchanged)
  // when not ready, the block is shorter than a frame and a hop, or memory
  // ran short.
  [[nodiscard]] bool Repair(float* samples, int32_t frames, int32_t channels, int32_t channelMask,
                            const int32_t span[2], const int32_t band[2]);

  int32_t FftSize() const { return fftSize_; }
  int32_t Hop() const { return hop_; }
  float SampleRate() const { return sampleRate_; }
  bool Ready() const { return ready_; }

 private:
  float In(int64_t i, int32_t c) const;
  void AnalyseReferences(int32_t c);
  void ClearSpan(int32_t c);
  void KeepEdges(int32_t c);
  void ProcessFrames(int32_t c);
  void ApplyMode(float x);

  float sampleRate_ = 44100.0f;
  int32_t fftSize_ = 512;
  int32_t hop_ = 128;
  float overlapGain_ = 2.0f / 3.0f;  // a Hann window applied twice at hop N/4 sums to 1.5
  int32_t mode_ = kRepairCrossfade;
  int32_t spanStart_ = 0, spanEnd_ = 0;
  int32_t binLow_ = 0, binHigh_ = 0;
  float strength_ = 1.0f;
  float threshold_ = 1.0f;
  int32_t refCount_[2] = {1, 1};
  std::vector<float> frame_;
  std::vector<float> window_;
  int32_t preparedFftSize_ = 0;
  std::vector<std::vector<float>> refSpectra_[2], refMagnitudes_[2], refPhases_[2];
  int32_t refAllocated_[2] = {0, 0};
  float windowSeconds_ = 0.011609977f;
  const float* input_ = nullptr;
  float* output_ = nullptr;
  int32_t frames_ = 0, channels_ = 0;
  int32_t refIndex_[2] = {0, 0};
  bool ready_ = false;
  CRealFFT fft_;
};
