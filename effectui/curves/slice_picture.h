#pragma once
// The spectrogram behind the slices: one FFT per computed pixel column of
// the loaded section, its bins read per pixel row. A view change first gets
// a coarse picture (a tenth of the width, half the height) shown at once;
// the full picture follows a little later, so that dragging a slider or
// zooming stays quick on long FFTs.
//
// User-interface thread only. The FFT, its window and the work buffers are
// made once per FFT size; a pass allocates nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "effects/dsp/real_fft_holders.h"
#include "effects/restoration/repair_regions.h"

// What a pass reads. Times are project positions, frequencies Hz.
struct SliceSpectrogramInput {
  const SpectralSampleWindow* section = nullptr;
  float rate = 44100.0f;
  int64_t viewFrom = 0, viewTo = 1;
  double freqFrom = 0.0, freqTo = 22050.0;
  const uint32_t* palette = nullptr;  // 256 entries
  float brightness = 0.0f, contrast = 100.0f;
};

class SliceSpectrogram {
 public:
  // The coarse picture's share of the full one.
  static constexpr int kCoarseWidthDivisor = 10, kCoarseHeightDivisor = 2;

  // Plans the transform of n points (a power of two, 16 or more); false,
  // the old size kept, otherwise.
  bool SetFftSize(int32_t n);
  [[nodiscard]] int32_t FftSize() const { return size_; }

  // Fills a width x height picture (rows top-down): columns 0, step, 2 step
  // ... are computed, each copied into the step - 1 columns after it.
  // Column x stands for the time at x / width of the view, row y for the
  // frequency at y / height from the top. Without samples the picture is
  // palette entry 0.
  void Render(const SliceSpectrogramInput& in, int width, int height, int step, uint32_t* pixels);

 private:
  CRealFFT fft_;
  int32_t size_ = 0;
  std::vector<float> window_, frame_;
  std::array<float, 255> thresholds_{};
};

// The coarse picture stretched over the full one, each full pixel taking
// the coarse pixel it falls in.
void StretchSpectrogram(const uint32_t* coarse, int coarseWidth, int coarseHeight, uint32_t* full, int width,
                        int height);
