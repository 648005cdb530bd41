// The engines' signal-processing layer against plain references, seven runs
// each, min and median:
//  - real FFT round trips (forward, inverse, 1/N) through CRealFFT and
//    SharedRealFFT against fftwf_execute_dft_r2c/c2r on the same plans with
//    the same scaling loop, on 1, 2 and 4 threads: the overhead ratio
//    (layer / raw; 1.0 = none, target <= 1.1): min over min and the median
//    of the per-run ratios;
//  - CFIRFilter at 85, 301 and 1023 taps and a 4-section CIIRBiquad against
//    a plain scalar loop: the speed-up (scalar / layer; target >= 1).
// Writes no files.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "effects/dsp/fir_filter.h"
#include "effects/dsp/iir_biquad.h"
#include "effects/dsp/real_fft_holders.h"
#include "platform/dsp/shared_fft.h"

namespace {

// An odd count, so the median is a real middle value: v[3] of the seven.
constexpr int kRuns = 7;

// In the unit of the summarised values: nanoseconds for times, none for ratios.
struct Stats {
  double min, median;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

// Seconds for `threads` threads each running `body(threadIndex)` once.
double TimeThreads(int threads, const std::function<void(int)>& body) {
  // Starting and joining the threads is part of the time. Share 0 runs on the calling thread, so
  // one thread starts none and four start three.
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(body, t);
  body(0);
  for (auto& th : pool) th.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// An in-place real transform of n samples yields n / 2 + 1 complex values, hence n + 2 floats: 514
// for n = 512. fftwf_malloc gives the alignment FFTW's plans may rely on, and the buffer must go
// back through fftwf_free. The fixed seed makes all buffers of a size equal.
float* NoiseBuffer(int n) {
  auto* p = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> d(-1, 1);
  for (int i = 0; i < n + 2; ++i) p[i] = d(rng);
  return p;
}

// FFTW leaves the factor n in a forward and inverse pair. Without this step, a buffer reused for
// thousands of round trips would overflow: at n = 512 a float runs out after about 15.
void Scale(float* d, int n) {
  const float s = 1.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) d[i] *= s;
}

void FFTRows() {
  std::printf("%-34s %8s %12s %12s %9s %9s\n", "real FFT round trip", "threads", "raw min ns", "layer min ns",
              "min/min", "ratio med");
  for (int n = 512; n <= 8192; n *= 2) {
    const int order = FFTOrderOfSize(n);
    // Keeps the samples per run constant: 8192 round trips at 512, 512 at 8192. The floor of 200
    // would only matter for larger sizes.
    const int reps = std::max(200, (1 << 22) / n);
    // A CRealFFT belongs to one thread: each thread gets its own holder,
    // all made from the same order.
    CRealFFT holders[4];
    for (CRealFFT& h : holders) h.Init(n);
    // Pairs a layer's round trip with the spec whose plans the raw loop executes, so the
    // difference is the layer's own cost. The lambdas capture by reference and are valid only
    // within this pass of the size loop.
    struct Path {
      const char* name;
      const rx::dsp::RealFFTSpec* spec;
      std::function<void(int, float*)> roundTrip;
    };
    const Path paths[] = {
        {"CRealFFT", holders[0].Spec(),
         [&](int t, float* d) { holders[t].Forward(d, n); holders[t].Inverse(d, n); }},
        {"SharedRealFFT", SharedFFTSpec(0, order),
         [&](int, float* d) { SharedRealFFT(d, order, 1); SharedRealFFT(d, order, 2); }},
    };
    for (const Path& p : paths) {
      const fftwf_plan fwd = rx::dsp::RealFFTSpecPlan(p.spec, false);
      const fftwf_plan inv = rx::dsp::RealFFTSpecPlan(p.spec, true);
      for (int threads : {1, 2, 4}) {
        std::vector<float*> bufs;
        // Each thread works on its own buffer. The raw and layer loops share it, which is fine
        // because a scaled round trip restores the signal up to rounding.
        for (int t = 0; t < threads; ++t) bufs.push_back(NoiseBuffer(n));
        std::vector<double> raw, layer, ratio;
        for (int run = 0; run < kRuns; ++run) {
          // Raw and layer run back to back in each run, so a change in the machine's speed tends
          // to hit both, and the per-run ratio stays meaningful.
          const double r = TimeThreads(threads, [&](int t) {
            float* d = bufs[static_cast<size_t>(t)];
            for (int i = 0; i < reps; ++i) {
              // These execute calls take the arrays as arguments, and FFTW allows several threads
              // to use one plan through them.
              fftwf_execute_dft_r2c(fwd, d, reinterpret_cast<fftwf_complex*>(d));
              fftwf_execute_dft_c2r(inv, reinterpret_cast<fftwf_complex*>(d), d);
              Scale(d, n);
            }
          });
          const double l = TimeThreads(threads, [&](int t) {
            float* d = bufs[static_cast<size_t>(t)];
            for (int i = 0; i < reps; ++i) p.roundTrip(t, d);
          });
          // Divided by the round trips of one thread, not of all: with perfect scaling, four
          // threads show the same figure as one. 0.02 s for 8192 round trips gives about 2441 ns.
          raw.push_back(r / reps * 1e9);
          layer.push_back(l / reps * 1e9);
          ratio.push_back(l / r);
        }
        for (float* b : bufs) fftwf_free(b);
        const Stats rs = Summarise(raw), ls = Summarise(layer), q = Summarise(ratio);
        char label[64];
        std::snprintf(label, sizeof label, "%s N=%d", p.name, n);
        std::printf("%-34s %8d %12.0f %12.0f %9.3f %9.3f\n", label, threads, rs.min, ls.min, ls.min / rs.min,
                    q.median);
      }
    }
  }
}

void FilterRows() {
  constexpr int kBlock = 2048;
  std::vector<float> in(kBlock), out(kBlock);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> d(-1, 1);
  for (float& v : in) v = d(rng);
  std::printf("\n%-34s %12s %12s %9s %9s\n", "filter, blocks of 2048", "scalar min ns", "layer min ns",
              "min/min", "speedup med");
  // The ratio is the other way round from the FFT rows: scalar over layer, so above 1 the layer is
  // faster. Both sides are called through a std::function once per block.
  auto row = [&](const char* label, const std::function<void()>& scalar, const std::function<void()>& layer) {
    const int reps = 200;
    std::vector<double> s, l, q;
    for (int run = 0; run < kRuns; ++run) {
      const double ts = TimeThreads(1, [&](int) { for (int i = 0; i < reps; ++i) scalar(); });
      const double tl = TimeThreads(1, [&](int) { for (int i = 0; i < reps; ++i) layer(); });
      s.push_back(ts / reps * 1e9);
      l.push_back(tl / reps * 1e9);
      q.push_back(ts / tl);
    }
    const Stats a = Summarise(s), b = Summarise(l), c = Summarise(q);
    std::printf("%-34s %12.0f %12.0f %9.2f %9.2f\n", label, a.min, b.min, a.min / b.min, c.median);
  };
  for (int taps : {85, 301, 1023}) {
    std::vector<float> h(static_cast<size_t>(taps));
    // Dividing by the tap count keeps the sum of the magnitudes at 1 or below, so the output stays
    // within the input's range.
    for (int k = 0; k < taps; ++k) h[static_cast<size_t>(k)] = d(rng) / taps;
    CFIRFilter fir;
    fir.SetTaps(h.data(), taps, nullptr, 1);
    // Holds the last taps - 1 inputs in front of the new block: 84 + 2048 values for 85 taps.
    std::vector<float> hist(static_cast<size_t>(taps - 1 + kBlock), 0.0f);
    auto scalar = [&] {
      std::copy(in.begin(), in.end(), hist.begin() + (taps - 1));
      for (int i = 0; i < kBlock; ++i) {
        float acc = 0.0f;
        // k = 0 takes the newest sample and the last tap the oldest. For i = 0 and 85 taps the
        // index runs from 84 down to 0, so it never leaves `hist`.
        for (int k = 0; k < taps; ++k) acc += h[static_cast<size_t>(k)] * hist[static_cast<size_t>(i + taps - 1 - k)];
        out[static_cast<size_t>(i)] = acc;
      }
      // The end of this block becomes the history of the next one, so successive calls filter one
      // continuous signal.
      std::copy(hist.end() - (taps - 1), hist.end(), hist.begin());
    };
    char label[64];
    std::snprintf(label, sizeof label, "CFIRFilter %d taps", taps);
    row(label, scalar, [&] { fir.Process(in.data(), out.data(), kBlock, 0, true); });
  }
  // Four low-pass sections at 1 kHz / 44.1 kHz.
  const double w = 2 * M_PI * 1000.0 / 44100.0, alpha = std::sin(w) / (2 * 0.707);
  // The order is b0, b1, b2, a0, a1, a2, not yet divided by a0. Both halves sum to 2 - 2cos(w), so
  // the gain at 0 Hz is 1.
  const float sec[6] = {static_cast<float>((1 - std::cos(w)) / 2), static_cast<float>(1 - std::cos(w)),
                        static_cast<float>((1 - std::cos(w)) / 2), static_cast<float>(1 + alpha),
                        static_cast<float>(-2 * std::cos(w)), static_cast<float>(1 - alpha)};
  std::vector<float> taps;
  for (int s = 0; s < 4; ++s) taps.insert(taps.end(), sec, sec + 6);
  CIIRBiquad iir;
  iir.InitBiquad(4, taps.data());
  // Declared outside the lambda, so the filter state carries over from block to block.
  float z[4][2] = {};
  const float a0 = sec[3];
  auto scalar = [&] {
    for (int i = 0; i < kBlock; ++i) {
      float x = in[static_cast<size_t>(i)];
      for (int s = 0; s < 4; ++s) {
        const float y = sec[0] / a0 * x + z[s][0];
        // Must come before the next line, as it needs the old z[s][1]. The section's output then
        // becomes the input of the following one.
        z[s][0] = sec[1] / a0 * x - sec[4] / a0 * y + z[s][1];
        z[s][1] = sec[2] / a0 * x - sec[5] / a0 * y;
        x = y;
      }
      out[static_cast<size_t>(i)] = x;
    }
  };
  row("CIIRBiquad 4 sections", scalar, [&] { iir.Process(in.data(), out.data(), kBlock); });
}

}  // namespace

int main() {
  // The shared plans must exist before FFTRows asks for their specs and runs them on several
  // threads.
  if (InitSharedFFTSpecs() != 0) {
    std::fprintf(stderr, "the shared FFTs could not be planned\n");
    return 1;
  }
  FFTRows();
  FilterRows();
  return 0;
}
