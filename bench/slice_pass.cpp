// The slice window's coarse spectrogram pass (a 1000 x 400 plot: 100
// columns of 200 rows, one FFT a column) at N 1024 and 4096, against FFTW3f
// r2c batched over the same windowed columns, with their magnitudes, in the
// same run. Prints min and median of several runs and the ratio; goal: at
// most twice the batch and under 50 ms. Writes no files.
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_common.h"
#include "effectui/curves/slice_picture.h"

namespace {

constexpr int kWidth = 1000, kHeight = 400, kRuns = 21;
constexpr int kColumns = kWidth / SliceSpectrogram::kCoarseWidthDivisor;
constexpr int kRows = kHeight / SliceSpectrogram::kCoarseHeightDivisor;
constexpr int64_t kFrames = 20 * 44100;

SpectralSampleWindow Section() {
  SpectralSampleWindow s;
  s.projectEnd = s.frames = kFrames;
  s.channels = 2;
  s.working.resize(static_cast<size_t>(kFrames) * 2);
  uint32_t noise = 1;
  for (int64_t i = 0; i < kFrames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const float tone = 8000.0f * std::sin(static_cast<float>(i) * 0.0627f);
    const float hiss = static_cast<float>(static_cast<int32_t>(noise >> 16) - 32768) * 0.05f;
    s.working[static_cast<size_t>(2 * i)] = tone + hiss;
    s.working[static_cast<size_t>(2 * i + 1)] = tone - hiss;
  }
  return s;
}

struct Figures {
  double min, median;
};

Figures Time(const std::function<void()>& run) {
  run();  // plans and first touches out of the timing
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) {
    const auto a = bench::Clock::now();
    run();
    t.push_back(bench::Seconds(a, bench::Clock::now()) * 1000.0);
  }
  return {bench::Min(t), bench::Median(t)};
}

}  // namespace

int main() {
  const SpectralSampleWindow section = Section();
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  bool ok = true;
  for (int n : {1024, 4096}) {
    SliceSpectrogram ours;
    if (!ours.SetFftSize(n)) return 1;
    SliceSpectrogramInput in;
    in.section = &section;
    in.viewFrom = 0;
    in.viewTo = kFrames;
    in.palette = palette.data();
    std::vector<uint32_t> picture(static_cast<size_t>(kColumns) * kRows);
    const Figures mine = Time([&] { ours.Render(in, kColumns, kRows, 1, picture.data()); });

    // The peer: the same columns gathered and windowed, one batched r2c,
    // then the magnitude of every bin.
    float* batch = fftwf_alloc_real(static_cast<size_t>(n) * kColumns);
    fftwf_complex* spectra = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1) * kColumns);
    std::vector<float> window(static_cast<size_t>(n)), magnitudes(static_cast<size_t>(n / 2 + 1) * kColumns);
    for (int i = 0; i < n; ++i) window[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(6.2831853f * i / n);
    fftwf_plan plan = fftwf_plan_many_dft_r2c(1, &n, kColumns, batch, nullptr, 1, n, spectra, nullptr, 1, n / 2 + 1,
                                              FFTW_MEASURE);
    const Figures peer = Time([&] {
      for (int c = 0; c < kColumns; ++c) {
        const int64_t first = kFrames * c / kColumns - n / 2;
        for (int i = 0; i < n; ++i) {
          const int64_t at = first + i;
          const float v = at >= 0 && at < kFrames ? (section.working[static_cast<size_t>(2 * at)] +
                                                     section.working[static_cast<size_t>(2 * at + 1)]) * 0.5f
                                                  : 0.0f;
          batch[static_cast<size_t>(c) * n + i] = v * window[static_cast<size_t>(i)];
        }
      }
      fftwf_execute(plan);
      for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::sqrt(spectra[k][0] * spectra[k][0] + spectra[k][1] * spectra[k][1]);
    });
    fftwf_destroy_plan(plan);
    fftwf_free(spectra);
    fftwf_free(batch);
    const double ratio = mine.median / peer.median;
    const bool good = ratio <= 2.0 && mine.median < 50.0;
    ok = ok && good;
    std::printf("coarse pass %dx%d (%d x %d computed) N %d: ours min %.3f ms median %.3f ms; FFTW3f batched min %.3f ms "
                "median %.3f ms; ratio %.2f (goal <= 2, under 50 ms) %s\n",
                kWidth, kHeight, kColumns, kRows, n, mine.min, mine.median, peer.min, peer.median, ratio,
                good ? "ok" : "MISSED");
  }
  return ok ? 0 : 2;
}
