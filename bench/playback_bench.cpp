// The playback kernels against fair references, seven runs each, min and
// median in output frames per second:
//  - 16.16 resampling of stereo float and 16-bit blocks (speeds 0.5 and
//    1.5, 4096 output frames a call, state carried between calls) against a
//    plain scalar loop (double read position, the same interpolation) and
//    libsamplerate's linear converter (float only; it has no 16-bit path);
//  - pan mixing of a stereo 16-bit block into another (pan 0x4000, add
//    with saturation) against a plain scalar loop.
// Targets: not below the scalar loop, at least twice libsamplerate.
// libsamplerate is a benchmark peer only (tools/bench-deps.sh installs it);
// no program links it. Writes no files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#if RX_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

#include "engine/playback/mix_kernels.h"

namespace {

constexpr int kRuns = 7;
constexpr int kBlock = 4096;                 // output frames a call
constexpr int kSourceFrames = 1 << 20;       // the material played
constexpr int64_t kOutputFrames = 1 << 22;   // frames produced per run

struct Stats {
  double min, median;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

// Output frames per second of `run` (which produces kOutputFrames), per run.
std::vector<double> Rates(const std::function<void()>& run) {
  std::vector<double> rates;
  run();  // warm the caches and the pages
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rates.push_back(static_cast<double>(kOutputFrames) / s);
  }
  return rates;
}

volatile float g_sinkF;
volatile int16_t g_sinkS;

template <typename T>
std::vector<T> Noise(int frames, T scale) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<T> v(static_cast<std::size_t>(frames) * 2 + 16);
  for (auto& x : v) x = static_cast<T>(d(rng) * scale);
  return v;
}

// The reference: a double read position and the same linear interpolation.
template <typename T>
void ScalarResample(const std::vector<T>& src, std::vector<T>& out, double speed) {
  double pos = 0;
  const double limit = kSourceFrames - 2;
  for (int64_t done = 0; done < kOutputFrames; done += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      const auto i0 = static_cast<int64_t>(pos);
      const double f = pos - static_cast<double>(i0);
      for (int c = 0; c < 2; ++c) {
        const double a = src[2 * i0 + c], b = src[2 * i0 + 2 + c];
        out[2 * i + c] = static_cast<T>(a + (b - a) * f);
      }
      pos += speed;
      if (pos >= limit) pos = 0;
    }
  }
}

void KernelResampleFloat(const std::vector<float>& src, std::vector<float>& out, double speed) {
  rx::ResampleStateFloat s;
  const uint32_t step = rx::SpeedStep(speed);
  int64_t at = 0;
  for (int64_t done = 0; done < kOutputFrames; done += kBlock) {
    if (at + kBlock * 2 + 2 >= kSourceFrames) at = 0;
    s.source = src.data() + 2 * at;
    s.destination = out.data();
    at += rx::ResampleStereoFloat(&s, 2 * kBlock, step);
  }
}

void KernelResample16(const std::vector<int16_t>& src, std::vector<int16_t>& out, double speed) {
  rx::ResampleState s;
  const uint32_t step = rx::SpeedStep(speed);
  int64_t at = 0;
  for (int64_t done = 0; done < kOutputFrames; done += kBlock) {
    if (at + kBlock * 2 + 2 >= kSourceFrames) at = 0;
    s.source = src.data() + 2 * at;
    s.destination = out.data();
    at += rx::ResampleStereo16(&s, 2 * kBlock, step);
  }
}

#if RX_HAVE_SAMPLERATE
void LibsamplerateResample(const std::vector<float>& src, std::vector<float>& out, double speed) {
  int error = 0;
  SRC_STATE* state = src_new(SRC_LINEAR, 2, &error);
  SRC_DATA d{};
  d.src_ratio = 1.0 / speed;
  int64_t at = 0;
  for (int64_t done = 0; done < kOutputFrames;) {
    if (at + kBlock * 2 + 2 >= kSourceFrames) at = 0;
    d.data_in = src.data() + 2 * at;
    d.input_frames = static_cast<long>(std::ceil(kBlock * speed)) + 2;
    d.data_out = out.data();
    d.output_frames = kBlock;
    d.end_of_input = 0;
    src_process(state, &d);
    at += d.input_frames_used;
    done += d.output_frames_gen > 0 ? d.output_frames_gen : kBlock;
  }
  src_delete(state);
}
#endif

void ScalarPan(const std::vector<int16_t>& src, std::vector<int16_t>& dst, int pan) {
  const int left = pan > 0 ? 0x8000 - pan : 0x8000;
  for (int64_t done = 0; done < kOutputFrames; done += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      const int l = (src[2 * i] * left) >> 15;
      const int r = src[2 * i + 1];
      dst[2 * i] = static_cast<int16_t>(std::clamp(dst[2 * i] + l, -32768, 32767));
      dst[2 * i + 1] = static_cast<int16_t>(std::clamp(dst[2 * i + 1] + r, -32768, 32767));
    }
  }
}

void KernelPan(const std::vector<int16_t>& src, std::vector<int16_t>& dst, int pan) {
  for (int64_t done = 0; done < kOutputFrames; done += kBlock) rx::MixStereo16(src.data(), dst.data(), 2 * kBlock, pan, 0, false);
}

void Print(const char* what, const Stats& s) {
  std::printf("  %-36s min %8.1f  median %8.1f  Mframes/s\n", what, s.min / 1e6, s.median / 1e6);
}

void Ratio(const char* what, const std::vector<double>& ours, const std::vector<double>& ref, double target) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / ref[i]);
  const Stats r = Summarise(ratios);
  const double minOverMin = Summarise(ours).min / Summarise(ref).min;
  std::printf("  %-36s min/min %.2f  median %.2f  (target >= %.1f: %s)\n", what, minOverMin, r.median, target,
              r.median >= target ? "met" : "NOT met");
}

}  // namespace

int main() {
  const std::vector<float> srcF = Noise<float>(kSourceFrames, 0.9f);
  const std::vector<int16_t> src16 = Noise<int16_t>(kSourceFrames, int16_t{30000});
  std::vector<float> outF(2 * kBlock + 16);
  std::vector<int16_t> out16(2 * kBlock + 16);
  std::printf("playback kernels, %d runs of %lld output frames\n", kRuns, static_cast<long long>(kOutputFrames));
  for (double speed : {0.5, 1.5}) {
    std::printf("resampling at speed %.1f\n", speed);
    const auto oursF = Rates([&] { KernelResampleFloat(srcF, outF, speed); g_sinkF = outF[7]; });
    const auto scalarF = Rates([&] { ScalarResample(srcF, outF, speed); g_sinkF = outF[7]; });
    const auto ours16 = Rates([&] { KernelResample16(src16, out16, speed); g_sinkS = out16[7]; });
    const auto scalar16 = Rates([&] { ScalarResample(src16, out16, speed); g_sinkS = out16[7]; });
    Print("16.16 float (ResampleStereoFloat)", Summarise(oursF));
    Print("scalar float", Summarise(scalarF));
    Print("16.16 16-bit (ResampleStereo16)", Summarise(ours16));
    Print("scalar 16-bit", Summarise(scalar16));
    Ratio("float: ours / scalar", oursF, scalarF, 1.0);
    Ratio("16-bit: ours / scalar", ours16, scalar16, 1.0);
#if RX_HAVE_SAMPLERATE
    const auto lsr = Rates([&] { LibsamplerateResample(srcF, outF, speed); g_sinkF = outF[7]; });
    Print("libsamplerate SRC_LINEAR float", Summarise(lsr));
    Ratio("float: ours / libsamplerate", oursF, lsr, 2.0);
#else
    std::printf("  libsamplerate not found at build time (tools/bench-deps.sh): no comparison\n");
#endif
  }
  std::printf("pan mixing, 16-bit stereo into stereo, pan 0x4000, add\n");
  std::vector<int16_t> dst(2 * kBlock + 16, 0);
  const auto oursPan = Rates([&] { KernelPan(src16, dst, 0x4000); g_sinkS = dst[7]; });
  const auto scalarPan = Rates([&] { ScalarPan(src16, dst, 0x4000); g_sinkS = dst[7]; });
  Print("MixStereo16", Summarise(oursPan));
  Print("scalar", Summarise(scalarPan));
  Ratio("pan: ours / scalar", oursPan, scalarPan, 1.0);
  return 0;
}
