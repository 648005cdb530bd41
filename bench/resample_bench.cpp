// Sample-rate conversion: CRateConverter (both qualities) and the polyphase
// converter (qualities 2-5, quality 5 also on each of its vector paths)
// against soxr and libsamplerate, one run.
// Quality: SNR of a windowed 997 Hz sine, passband ripple up to 0.45 fs,
// -3 dB bandwidth, the worst alias or image of a tone sweep ("stopband").
// Speed: 60 s of stereo float on one core, every converter fed the same
// 512-frame blocks (our converters' use in the program; the peers through
// their streaming calls, flushed at the end), the five rounds interleaved
// between the converters; min and median of the five. Ratios are our time
// over the peer's (below 1 is faster). soxr runs at its high quality both
// as it comes and with the passband our quality-5 design has (its 0 dB
// edge and the edge where our attenuation reaches our stopband depth,
// from the kernel's own response), which is the target's comparison.
// The peers are installed by tools/bench-deps.sh and linked here only.
// Last, the rate-change command's conversion at quality 3: a 10-minute
// (RX_RESAMPLE_SECONDS) stereo 16-bit WAV opened as a hard-disk wave
// project with markers, converted 44.1 -> 48 kHz into a new project
// written to disk with its markers scaled, against
// `sox in.wav -r 48000 out.wav rate -h` on the same file; runs
// interleaved, min and median, the ratio of the medians (ours / sox).
// Beside the quality-5 rate: its multiply-adds per second on each vector
// path against the multiply-add peak of that path's width, both measured in
// every round (the peak on registers only), the converter's own paired inner products
// measured alone in every round (rows in the first-level cache, and a whole
// design's rows in turn), the kernel of several rows over shared windows
// that the AVX2 and 512-bit paths convert with measured alone the same way,
// a hash of each quality-5 path's output (the fused paths give the same), and
// what the target asks of them.
// --ratios: quality 5 alone on each vector path over five rate pairs (up and
// down, few and many phases) and blocks of 64, 512 and 4096 frames, each
// against its path's peak and soxr with our passband in the same rounds,
// and the same share counted on the block calls alone (the stream a play
// runs, without the table's design at its start).
// Everything written is deleted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <iterator>
#include <vector>

#include "effects/resample/polyphase.h"
#include "effects/resample/polyphase_dot.h"
#include "effects/resample/rate_converter.h"
#include "effects/resample/resample_projects.h"
#include "bench/bench_common.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/loader.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include <cstdlib>
#include <unistd.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#if defined(RX_HAVE_SOXR)
#include <soxr.h>
#endif
#if defined(RX_HAVE_SAMPLERATE)
#include <samplerate.h>
#endif

namespace {

// Outputs are sized before the peers write into them: a vector that
// zero-filled them first would charge the peers (not our converter, whose
// output is appended) a pass over 23 MB they never asked for.
template <typename T>
struct LeftUninitialised : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = LeftUninitialised<U>;
  };
  LeftUninitialised() = default;
  template <typename U>
  LeftUninitialised(const LeftUninitialised<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using Signal = std::vector<float, LeftUninitialised<float>>;
using Runner = std::function<Signal(const Signal& in, int channels, int inRate, int outRate)>;

struct Converter {
  std::string name;
  Runner run;
  bool peer;
};

// Seconds the last RunPolyphase spent in the block calls alone: the
// stream's own work, without the design of its table at the start (done
// once when play starts, not per block) or this harness's copy of each
// block's output.
double g_lastStreamSeconds = 0.0;

Signal RunPolyphase(int taps, const Signal& in, int channels, int inRate, int outRate, int block = 512) {
  g_lastStreamSeconds = 0.0;
  PolyphaseState s;
  PolyphaseBuffers b;
  s.sourceRate = inRate;
  s.targetRate = outRate;
  s.tapsPerPhase = taps;
  b.inputBlockFrames = block;
  Signal out;
  if (!PolyphaseInit(s, b, false)) return out;
  out.reserve(static_cast<size_t>(in.size() * (double(outRate) / inRate) + 4096));
  const int frames = static_cast<int>(in.size()) / channels;
  for (int at = 0; at < frames; at += block) {
    const int n = std::min(block, frames - at);
    const auto start = std::chrono::steady_clock::now();
    PolyphaseProcess(s, b, n, in.data() + static_cast<size_t>(at) * channels, nullptr, channels == 1);
    g_lastStreamSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.insert(out.end(), b.floatOutput.get(), b.floatOutput.get() + static_cast<size_t>(s.outputCount) * channels);
  }
  PolyphaseFree(s, b);
  return out;
}

Signal RunRateConverter(bool high, const Signal& in, int channels, int inRate, int outRate) {
  const float ratio = static_cast<float>(double(inRate) / outRate);
  const bool steep = (inRate >= 88000 && outRate <= 48000) || (outRate >= 88000 && inRate <= 48000);
  CRateConverter c(high, steep);
  c.Reserve(512, ratio);
  Signal out(static_cast<size_t>(in.size() / ratio + 4096));
  Signal block(static_cast<size_t>(512 / ratio + 64) * channels);
  size_t used = 0;
  const int frames = static_cast<int>(in.size()) / channels;
  for (int at = 0; at < frames; at += 512) {
    const int n = std::min(512, frames - at);
    const int got = c.Process(in.data() + static_cast<size_t>(at) * channels, block.data(), n,
                              static_cast<int>(n / ratio + 1), channels == 1, ratio);
    std::copy(block.begin(), block.begin() + static_cast<size_t>(got) * channels, out.begin() + used);
    used += static_cast<size_t>(got) * channels;
  }
  out.resize(used);
  return out;
}

constexpr int kBlock = 512;

#if defined(RX_HAVE_SOXR)
// passbandEnd 0: the recipe's own band.
Signal RunSoxr(unsigned long recipe, double passbandEnd, double stopbandBegin, const Signal& in, int channels,
               int inRate, int outRate) {
  const size_t frames = in.size() / channels;
  Signal out(static_cast<size_t>(frames * (double(outRate) / inRate) + 4096) * channels);
  soxr_quality_spec_t q = soxr_quality_spec(recipe, 0);
  if (passbandEnd > 0) {
    q.passband_end = passbandEnd;
    q.stopband_begin = stopbandBegin;
  }
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_t sox = soxr_create(inRate, outRate, channels, &error, &io, &q, &rt);
  if (!sox || error) return {};
  size_t used = 0;
  for (size_t at = 0; at <= frames; at += kBlock) {
    const size_t n = std::min<size_t>(kBlock, frames - std::min(at, frames));
    size_t done = 0;
    // The last call (no input) flushes what the filter still holds.
    const float* block = at < frames ? in.data() + at * channels : nullptr;
    if (soxr_process(sox, block, n, nullptr, out.data() + used * channels, out.size() / channels - used, &done)) {
      soxr_delete(sox);
      return {};
    }
    used += done;
    if (at >= frames) break;
  }
  soxr_delete(sox);
  out.resize(used * channels);
  return out;
}
#endif

#if defined(RX_HAVE_SAMPLERATE)
Signal RunSamplerate(int type, const Signal& in, int channels, int inRate, int outRate) {
  const long frames = static_cast<long>(in.size() / channels);
  Signal out(static_cast<size_t>(frames * (double(outRate) / inRate) + 4096) * channels);
  int error = 0;
  SRC_STATE* src = src_new(type, channels, &error);
  if (!src) return {};
  SRC_DATA d{};
  d.src_ratio = double(outRate) / inRate;
  long used = 0;
  for (long at = 0; at <= frames;) {
    const long n = std::min<long>(kBlock, frames - at);
    d.data_in = in.data() + static_cast<size_t>(at) * channels;
    d.input_frames = n;
    d.end_of_input = n == 0;
    d.data_out = out.data() + static_cast<size_t>(used) * channels;
    d.output_frames = static_cast<long>(out.size() / channels) - used;
    if (src_process(src, &d)) break;
    used += d.output_frames_gen;
    at += d.input_frames_used;
    if (n == 0 && d.output_frames_gen == 0) break;
  }
  src_delete(src);
  out.resize(static_cast<size_t>(used) * channels);
  return out;
}
#endif

// The 0 dB edge (within 0.01 dB) of our design and the edge above the
// lower Nyquist frequency from which it attenuates by at least `depth` dB,
// both as fractions of that Nyquist frequency, from the kernel itself.
[[maybe_unused]] void OurBandEdges(int taps, int inRate, int outRate, double depth, double* passbandEnd, double* stopbandBegin) {
  PolyphaseState s;
  PolyphaseBuffers b;
  s.sourceRate = inRate;
  s.targetRate = outRate;
  s.tapsPerPhase = taps;
  *passbandEnd = 0.913;
  *stopbandBegin = 1.0;
  if (!PolyphaseInit(s, b, false)) return;
  const int n = s.L * taps, top = std::max(s.L, s.M);
  Signal kernel(static_cast<size_t>(n) + 20000);
  DesignPolyphaseKernel(kernel.data(), n, 1.0f / static_cast<float>(top));
  PolyphaseFree(s, b);
  auto gainDb = [&](double f) {
    const double w = M_PI * f / top;
    double re = 0, im = 0, c = 1, sn = 0;
    const double cw = std::cos(w), sw = std::sin(w);
    for (int i = 0; i < n; ++i) {
      re += kernel[i] * c;
      im -= kernel[i] * sn;
      const double c2 = c * cw - sn * sw;
      sn = sn * cw + c * sw;
      c = c2;
    }
    return 20.0 * std::log10(std::max(std::hypot(re, im) / 0.9999, 1e-30));
  };
  double f = 0.9;
  while (f < 1.0 && gainDb(f + 0.0005) >= -0.01) f += 0.0005;
  *passbandEnd = f;
  f = 1.0;
  while (f < 1.2 && gainDb(f) > depth) f += 0.0005;
  // soxr takes no imaging band wider than its roll-off band: where ours is
  // wider, soxr gets the steeper (costlier) edge.
  *stopbandBegin = std::min(f, 2.0 - *passbandEnd);
}

// ---- measurements ----------------------------------------------------------------

Signal Tone(double hz, int rate, int frames, double amplitude) {
  Signal s(frames);
  for (int i = 0; i < frames; ++i) {
    // A Hann fade at both ends keeps the start and end transients out.
    const double fade = std::min({1.0, i / 2048.0, (frames - 1 - i) / 2048.0});
    s[i] = static_cast<float>(amplitude * fade * std::sin(2 * M_PI * hz * i / rate));
  }
  return s;
}

// Least-squares fit of a sine of the known frequency (any phase) to the
// middle of the output: its amplitude and the RMS of what is left.
// The analysed middle of an output: past the input's fades (2048 frames at
// the input rate) and the longest filter delay, on both ends.
size_t g_margin = 4096;

void FitTone(const Signal& y, double hz, int rate, double* amplitude, double* residualRms) {
  const size_t begin = std::min<size_t>(y.size(), g_margin), end = y.size() > 2 * g_margin ? y.size() - g_margin : begin;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (size_t i = begin; i < end; ++i) {
    const double s = std::sin(2 * M_PI * hz * i / rate), c = std::cos(2 * M_PI * hz * i / rate);
    ss += s * s;
    cc += c * c;
    sc += s * c;
    ys += y[i] * s;
    yc += y[i] * c;
  }
  const double det = ss * cc - sc * sc;
  if (end <= begin || std::fabs(det) < 1e-12) {
    *amplitude = 0;
    *residualRms = 0;
    return;
  }
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double r = 0;
  for (size_t i = begin; i < end; ++i) {
    const double e = y[i] - (a * std::sin(2 * M_PI * hz * i / rate) + b * std::cos(2 * M_PI * hz * i / rate));
    r += e * e;
  }
  *amplitude = std::hypot(a, b);
  *residualRms = std::sqrt(r / double(end - begin));
}

double Rms(const Signal& y) {
  const size_t begin = std::min<size_t>(y.size(), g_margin), end = y.size() > 2 * g_margin ? y.size() - g_margin : begin;
  double r = 0;
  for (size_t i = begin; i < end; ++i) r += double(y[i]) * y[i];
  return end > begin ? std::sqrt(r / double(end - begin)) : 0.0;
}

double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

struct Quality {
  double snr = 0, ripple = 0, bandwidth = 0, stopband = 0;
};

Quality Measure(const Converter& c, int inRate, int outRate) {
  Quality q;
  const int frames = 65536;
  g_margin = static_cast<size_t>(2048.0 * outRate / inRate) + 4096;
  const double amp = 0.5;
  double a, r;
  FitTone(c.run(Tone(997, inRate, frames, amp), 1, inRate, outRate), 997, outRate, &a, &r);
  q.snr = Db(a / std::sqrt(2.0) / std::max(r, 1e-12));
  const double nyquist = std::min(inRate, outRate) / 2.0;
  double lo = 1e9, hi = -1e9;
  double bw = 0;
  for (double f = 0.01 * nyquist; f < 0.999 * nyquist; f += 0.01 * nyquist) {
    FitTone(c.run(Tone(f, inRate, frames, amp), 1, inRate, outRate), f, outRate, &a, &r);
    const double g = Db(a / amp);
    if (f <= 0.9 * nyquist) {  // 0.45 fs
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
    if (g >= -3.0) bw = f / nyquist;
  }
  q.ripple = hi - lo;
  q.bandwidth = bw;
  // Aliases of tones between the two Nyquist frequencies (down), or images
  // of tones in the pass band (up): the worst level relative to the tone.
  double worst = -200;
  if (outRate < inRate) {
    const double inNyq = inRate / 2.0, outNyq = outRate / 2.0;
    // From just above the output's Nyquist frequency to just below the input's.
    const double from = 1.05 * outNyq, to = 0.98 * inNyq, stepHz = std::max((to - from) / 12.0, 1.0);
    for (double f = from; f <= to; f += stepHz) {
      const Signal y = c.run(Tone(f, inRate, frames, amp), 1, inRate, outRate);
      worst = std::max(worst, Db(Rms(y) * std::sqrt(2.0) / amp));
    }
  } else {
    for (double f = 0.1 * nyquist; f < 0.9 * nyquist; f += 0.05 * nyquist) {
      const Signal y = c.run(Tone(f, inRate, frames, amp), 1, inRate, outRate);
      FitTone(y, f, outRate, &a, &r);
      worst = std::max(worst, Db(r * std::sqrt(2.0) / amp));
    }
  }
  q.stopband = worst;
  return q;
}

struct Speed {
  double minSeconds = 0, medianSeconds = 0;
  // FNV-1a over the output's bytes in the first round, and whether every
  // round gave the same: a change of the inner products' order shows here.
  uint64_t hash = 0;
  bool sameEveryRound = true;
};

uint64_t OutputHash(const Signal& out) {
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
  for (size_t i = 0; i < out.size() * sizeof(float); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// The most multiply-adds per second this core gives in the vector width of
// a path: twelve independent chains of multiply-adds on registers only, no
// loads, no stores. The polyphase design needs one multiply-add per tap,
// output frame and channel, so this bounds how fast quality 5 can run on
// that path however its inner products are written. Each path is held to
// the peak of its own width: a core with full-width 512-bit units gives
// twice the 256-bit peak there, and a 512-bit path measured against the
// narrower one would seem to run above its peak. 0 off x86.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx512f"), noinline)) double Fused512Peak(long rounds) {
  __m512 a[12];
  for (int i = 0; i < 12; ++i) a[i] = _mm512_set1_ps(0.1f * static_cast<float>(i));
  __m512 m = _mm512_set1_ps(0.999999f), c = _mm512_set1_ps(1e-7f);
  __asm__ volatile("" : "+v"(m), "+v"(c));  // opaque: nothing is folded or hoisted
  for (long t = 0; t < rounds; ++t)
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i) a[i] = _mm512_fmadd_ps(m, c, a[i]);
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += _mm512_cvtss_f32(a[i]);
  return sum;
}
__attribute__((target("avx2,fma"), noinline)) double FusedPeak(long rounds) {
  __m256 a[12];
  for (int i = 0; i < 12; ++i) a[i] = _mm256_set1_ps(0.1f * static_cast<float>(i));
  __m256 m = _mm256_set1_ps(0.999999f), c = _mm256_set1_ps(1e-7f);
  __asm__ volatile("" : "+x"(m), "+x"(c));
  for (long t = 0; t < rounds; ++t)
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i) a[i] = _mm256_fmadd_ps(m, c, a[i]);
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += _mm256_cvtss_f32(a[i]);
  return sum;
}
__attribute__((noinline)) double SplitPeak(long rounds) {
  __m128 a[12];
  for (int i = 0; i < 12; ++i) a[i] = _mm_set1_ps(0.1f * static_cast<float>(i));
  __m128 m = _mm_set1_ps(0.999999f), c = _mm_set1_ps(1e-7f);
  __asm__ volatile("" : "+x"(m), "+x"(c));
  for (long t = 0; t < rounds; ++t)
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i) a[i] = _mm_add_ps(_mm_mul_ps(a[i], m), c);
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += _mm_cvtss_f32(a[i]);
  return sum;
}
#endif

// G multiply-adds per second of one peak run in the width of path (0 where
// not measured: off x86, the reference path, a path this core cannot run).
double MultiplyAddPeak(PolyphaseDotPath path) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (path == PolyphaseDotPath::kReference || !PolyphaseDotPathSupported(path)) return 0.0;
  const int lanes = path == PolyphaseDotPath::kAvx512 ? 16 : path == PolyphaseDotPath::kAvx2Fma ? 8 : 4;
  const long rounds = 20000000;
  const auto start = std::chrono::steady_clock::now();
  volatile double sink = path == PolyphaseDotPath::kAvx512    ? Fused512Peak(rounds)
                         : path == PolyphaseDotPath::kAvx2Fma ? FusedPeak(rounds)
                                                              : SplitPeak(rounds);
  (void)sink;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return rounds * 12.0 * lanes / seconds * 1e-9;
#else
  (void)path;
  return 0.0;
#endif
}

constexpr PolyphaseDotPath kVectorPaths[] = {PolyphaseDotPath::kSse2, PolyphaseDotPath::kAvx2Fma,
                                             PolyphaseDotPath::kAvx512};

// G multiply-adds per second of the converter's own paired inner products
// (PolyphaseDotPair, the runs the 44.1 -> 48 kHz quality-5 blocks use: two
// rows 8 inputs apart, each over two outputs of both channels (outputs
// 4 windows), or three (6, the most a pair holds on this path)) on the
// path in use. With rows 2 the rows stay in the first-level cache, so this
// is what the inner products give with nothing else to do; with rows 160
// they come in turn from a design's whole table, as in a block. The
// windows are the converter's: unaligned and 147 inputs apart, the two
// channels' runs a block's run apart (1024 + 512 + 32 values), not a
// multiple of 4 KB: windows whole pages apart would share the first-level
// cache's sets and measure the conflicts, not the kernel.
// aligned: every window starts on a 64-byte line instead (144 inputs
// apart), which no block of the converter can arrange; beside the
// converter's own windows it shows what their loads of two lines each
// cost.
double PairedRate(int rows, int windowCount, bool aligned = false) {
  constexpr int kTaps = 1024, kCalls = 20000, kRun = 1024 + 512 + 32;
  std::vector<float> table(static_cast<size_t>(rows) * kTaps);
  // 16 values of room to start the histories on a line.
  std::vector<float> room(2 * kRun + 16);
  float* const history = room.data() + ((16 - (reinterpret_cast<uintptr_t>(room.data()) & 63) / 4) & 15);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(std::sin(0.001 * i)) * 1e-3f;
  for (int i = 0; i < 2 * kRun; ++i) history[i] = static_cast<float>(std::sin(0.37 * i));
  const int at[3] = {aligned ? 0 : 3, aligned ? 144 : 150, aligned ? 288 : 297};
  const float* windows[6] = {history + at[0], history + kRun + at[0], history + at[1],
                             history + kRun + at[1], history + at[2], history + kRun + at[2]};
  float ya[6], yb[6];
  volatile float sink = 0;
  const int calls = kCalls * 4 / windowCount;
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < calls; ++c) {
    const float* a = table.data() + static_cast<size_t>((2 * c) % rows) * kTaps;
    const float* b = table.data() + static_cast<size_t>((2 * c + 1) % rows) * kTaps;
    // The next call's rows fetched while this one runs, as the converter's
    // runs fetch theirs.
    const float* nextA = table.data() + static_cast<size_t>((2 * c + 2) % rows) * kTaps;
    const float* nextB = table.data() + static_cast<size_t>((2 * c + 3) % rows) * kTaps;
    PolyphaseDotPair(a, b, 1, windows, windowCount, kTaps, ya, yb, nextA, nextB);
    sink = sink + ya[0] + yb[windowCount - 1];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 2.0 * windowCount * kTaps * calls / seconds * 1e-9;
}

// G multiply-adds per second of the kernel that runs several rows over
// shared windows (PolyphaseDotRows) on the path in use, shaped as the
// 44.1 -> 48 kHz quality-5 blocks run it: the rows of rowCount consecutive
// outputs (leads 0, 1, 2, ... inputs) over windowCount / 2 members of both
// channels (147 inputs apart, unaligned, the channels' runs apart as
// PairedRate places them): 4 rows over three members where a phase has
// three in a block, 3 rows over four where it has four; rows as
// PairedRate's.
double RowsRate(int rows, int rowCount = 4, int windowCount = 6) {
  constexpr int kTaps = 1024, kCalls = 8000, kRun = 1024 + 512 + 32 + 64 + 147;
  std::vector<float> table(static_cast<size_t>(rows + kPolyphaseDotRows) * kTaps);
  std::vector<float> room(2 * kRun + 16);
  float* const history = room.data() + ((16 - (reinterpret_cast<uintptr_t>(room.data()) & 63) / 4) & 15);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(std::sin(0.001 * i)) * 1e-3f;
  for (int i = 0; i < 2 * kRun; ++i) history[i] = static_cast<float>(std::sin(0.37 * i));
  const float* windows[kPolyphaseDotRowsWindows];
  for (int e = 0; e < windowCount; ++e) windows[e] = history + (e % 2) * kRun + 3 + 147 * (e / 2);
  int lead[kPolyphaseDotRows];
  for (int r = 0; r < rowCount; ++r) lead[r] = r;
  float y[kPolyphaseDotRows * kPolyphaseDotRowsWindows];
  volatile float sink = 0;
  const int calls = kCalls * 24 / (rowCount * windowCount);
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < calls; ++c) {
    const float* k[kPolyphaseDotRows];
    for (int r = 0; r < rowCount; ++r)
      k[r] = table.data() + static_cast<size_t>((rowCount * c + r) % rows) * kTaps;
    PolyphaseDotRows(k, lead, rowCount, windows, windowCount, kTaps, y);
    sink = sink + y[0] + y[rowCount * windowCount - 1];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(rowCount) * windowCount * kTaps * calls / seconds * 1e-9;
}

Signal SpeedInput(int inRate) {
  const int frames = inRate * 60;
  Signal in(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    in[2 * i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440.0 * i / inRate) + 0.1 * std::sin(0.37 * i));
    in[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660.0 * i / inRate));
  }
  return in;
}

// Five rounds, each running every converter once in turn, so that a busy
// moment of the machine falls on all of them alike.
// The core's multiply-add peak and the paired inner products alone are
// measured in every round too (into *ceilings, G/s), so that they see the
// same load of the machine as the converters.
// The machine's one-minute load average (-1 where unknown): other work on
// the cores moves every time printed, so it is printed beside them.
double LoadAverage() {
  double load[1] = {-1.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

struct Ceilings {
  std::vector<double> peaks;                        // G/s per round, the width of the path in use
  std::vector<double> pathPeaks[std::size(kVectorPaths)];  // the same for each vector path
  std::vector<double> cachedPairs, tablePairs;      // pairs of 4 windows
  std::vector<double> cachedPairs6, tablePairs6;       // pairs of 6 windows
  std::vector<double> alignedPairs, alignedPairs6;     // cached rows, windows on lines
  std::vector<double> cachedRows, tableRows;           // PolyphaseDotRows, 4 rows x 6 windows
  std::vector<double> cachedRows38, tableRows38;       // 3 rows x 8 windows
};

std::vector<Speed> MeasureSpeeds(const std::vector<const Converter*>& list, int inRate, int outRate,
                                 Ceilings* ceilings, double* loadBefore, double* loadAfter) {
  const Signal in = SpeedInput(inRate);
  *loadBefore = LoadAverage();
  std::vector<std::vector<double>> t(list.size());
  std::vector<uint64_t> hashes(list.size());
  std::vector<bool> same(list.size(), true);
  for (int round = 0; round < 5; ++round) {
    for (size_t p = 0; p < std::size(kVectorPaths); ++p)
      ceilings->pathPeaks[p].push_back(MultiplyAddPeak(kVectorPaths[p]));
    ceilings->peaks.push_back(MultiplyAddPeak(PolyphaseDotPathInUse()));
    ceilings->cachedPairs.push_back(PairedRate(2, 4));
    ceilings->tablePairs.push_back(PairedRate(160, 4));
    ceilings->cachedPairs6.push_back(PairedRate(2, 6));
    ceilings->tablePairs6.push_back(PairedRate(160, 6));
    ceilings->alignedPairs.push_back(PairedRate(2, 4, true));
    ceilings->alignedPairs6.push_back(PairedRate(2, 6, true));
    ceilings->cachedRows.push_back(RowsRate(4));
    ceilings->tableRows.push_back(RowsRate(160));
    ceilings->cachedRows38.push_back(RowsRate(3, 3, 8));
    ceilings->tableRows38.push_back(RowsRate(160, 3, 8));
    for (size_t c = 0; c < list.size(); ++c) {
      const auto start = std::chrono::steady_clock::now();
      const Signal out = list[c]->run(in, 2, inRate, outRate);
      t[c].push_back(out.empty() ? -1.0
                                 : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      // Hashed outside the clock.
      const uint64_t hash = OutputHash(out);
      if (round == 0) hashes[c] = hash;
      same[c] = same[c] && hash == hashes[c];
    }
  }
  *loadAfter = LoadAverage();
  std::vector<Speed> speeds;
  for (size_t c = 0; c < t.size(); ++c) {
    std::vector<double>& v = t[c];
    std::sort(v.begin(), v.end());
    speeds.push_back(v.front() < 0 ? Speed{} : Speed{v.front(), v[v.size() / 2], hashes[c], same[c]});
  }
  return speeds;
}

Converter OnPath(PolyphaseDotPath path, int taps, int block = 512) {
  return {std::string("polyphase q5 ") + PolyphaseDotPathName(path),
          [path, taps, block](auto& i, int c, int a, int b) {
            if (!ForcePolyphaseDotPath(path)) return Signal{};
            Signal out = RunPolyphase(taps, i, c, a, b, block);
            UnforcePolyphaseDotPath();
            return out;
          },
          false};
}

// --ratios: quality 5 on each vector path beyond the one rate pair the
// speed run times, so that a gain there is not one of its material alone:
// rates up and down, of few and of many phases, blocks of the play buffer
// and of the offline loops and larger; per path and block the multiply-adds
// per second, their share of the peak of the path's width and the time
// over soxr's at its high quality with our passband, all from the same
// interleaved rounds (min of 5; the medians beside).
int RatioTable() {
  const std::pair<int, int> pairs[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}, {44100, 96000}, {8000, 44100}};
  const int blocks[] = {64, 512, 4096};
  std::printf("quality 5 over rate pairs and blocks, 60 s of stereo float, 5 interleaved rounds (min, median)\n");
  std::printf("machine load (one-minute average) %.2f on %ld cores\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
  for (auto [inRate, outRate] : pairs) {
    const int64_t g = Gcd64(inRate, outRate);
    std::printf("\n== %d -> %d Hz (L %lld, M %lld) ==\n", inRate, outRate, static_cast<long long>(outRate / g),
                static_cast<long long>(inRate / g));
    std::vector<Converter> list;
    std::vector<int> listBlocks;
    std::vector<PolyphaseDotPath> listPaths;
    for (PolyphaseDotPath path : kVectorPaths) {
      if (!PolyphaseDotPathSupported(path)) continue;
      for (int block : blocks) {
        // The narrow path once, at the converters' own block: it is the
        // fallback of old processors, not the one the goal is about.
        if (path == PolyphaseDotPath::kSse2 && block != 512) continue;
        list.push_back(OnPath(path, 1024, block));
        listBlocks.push_back(block);
        listPaths.push_back(path);
      }
    }
    const size_t ours = list.size();
#if defined(RX_HAVE_SOXR)
    {
      const Converter q5{"q5", [](auto& i, int c, int a, int b) { return RunPolyphase(1024, i, c, a, b); }, false};
      const Quality q = Measure(q5, inRate, outRate);
      double passbandEnd = 0.913, stopbandBegin = 1.0;
      OurBandEdges(1024, inRate, outRate, q.stopband, &passbandEnd, &stopbandBegin);
      list.push_back({"soxr -h, our passband",
                      [passbandEnd, stopbandBegin](auto& i, int c, int a, int b) {
                        return RunSoxr(SOXR_HQ, passbandEnd, stopbandBegin, i, c, a, b);
                      },
                      true});
    }
#endif
    const Signal in = SpeedInput(inRate);
    std::vector<std::vector<double>> t(list.size()), stream(list.size());
    std::vector<double> peaks[std::size(kVectorPaths)];
    for (int round = 0; round < 5; ++round) {
      for (size_t p = 0; p < std::size(kVectorPaths); ++p) peaks[p].push_back(MultiplyAddPeak(kVectorPaths[p]));
      for (size_t c = 0; c < list.size(); ++c) {
        const auto start = std::chrono::steady_clock::now();
        const Signal out = list[c].run(in, 2, inRate, outRate);
        t[c].push_back(out.empty() ? -1.0
                                   : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (c < ours) stream[c].push_back(out.empty() ? -1.0 : g_lastStreamSeconds);
      }
    }
    const double soxrSeconds = list.size() > ours ? bench::Min(t[ours]) : 0.0;
    const double soxrMedian = list.size() > ours ? bench::Median(t[ours]) : 0.0;
    if (soxrSeconds > 0)
      std::printf("soxr -h, our passband: min %.4f s, median %.4f s (blocks of %d)\n", soxrSeconds, soxrMedian, kBlock);
    std::printf("%-10s %6s %9s %9s %13s %8s %14s %20s\n", "path", "block", "min s", "median s", "G mul-add/s", "of peak",
                "x soxr", "stream G/s, of peak");
    const double multiplyAdds = 60.0 * outRate * 2 * 1024;
    for (size_t c = 0; c < ours; ++c) {
      const double best = bench::Min(t[c]), median = bench::Median(t[c]);
      if (best <= 0) {
        std::printf("%-10s %6d  failed\n", PolyphaseDotPathName(listPaths[c]), listBlocks[c]);
        continue;
      }
      size_t p = 0;
      while (kVectorPaths[p] != listPaths[c]) ++p;
      const double peak = *std::max_element(peaks[p].begin(), peaks[p].end());
      const double rate = multiplyAdds * 1e-9 / best;
      std::printf("%-10s %6d %9.4f %9.4f %6.1f (%5.1f) %7.0f %%", PolyphaseDotPathName(listPaths[c]), listBlocks[c],
                  best, median, rate, multiplyAdds * 1e-9 / median, 100.0 * rate / peak);
      if (soxrSeconds > 0) std::printf(" x%5.2f (x%5.2f)", best / soxrSeconds, median / soxrMedian);
      else std::printf("%16s", "");
      if (const double streamBest = bench::Min(stream[c]); streamBest > 0)
        std::printf(" %6.1f %5.0f %%", multiplyAdds * 1e-9 / streamBest, 100.0 * multiplyAdds * 1e-9 / streamBest / peak);
      std::printf("\n");
    }
    std::printf("(stream: the block calls alone, without the table's design at the start or the copy of the output)\n");
    for (size_t p = 0; p < std::size(kVectorPaths); ++p)
      if (PolyphaseDotPathSupported(kVectorPaths[p]))
        std::printf("peak %s: max %.1f G/s, median %.1f\n", PolyphaseDotPathName(kVectorPaths[p]),
                    *std::max_element(peaks[p].begin(), peaks[p].end()), bench::Median(peaks[p]));
  }
  return 0;
}

// The command's conversion of a whole project; 0 when it ran.
int RateChangeCommandBench() {
  const char* env = std::getenv("RX_RESAMPLE_SECONDS");
  const double seconds = env ? std::max(1.0, std::atof(env)) : 600.0;
  const int runs = 3;
  const auto frames = static_cast<int64_t>(seconds * 44100);
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::SetUserBridge(&bridge);
  if (rx::InitSystemBase() != 1) return 1;
  char folder[] = "/tmp/resamplebenchXXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // Whatever happens, the folder and all written into it go.
  const bench::RemoveFolder removeFolder{folder};
  std::string in = std::string(folder) + "/in.wav";
  const std::string soxOut = std::string(folder) + "/out.wav";
  if (!bench::WriteStereo16Wav(in, 44100, frames, [](int64_t i, int c) {
        const double t = static_cast<double>(i) / 44100;
        return static_cast<int16_t>(8000 * std::sin(2 * M_PI * (440.0 + 110 * c) * t) +
                                    3000 * std::sin(2 * M_PI * 5000.0 * t));
      }))
    return 1;
  rx::ProjektInfo* src = rx::LoadHDProjekt(in, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  if (!src) return 1;
  for (int k = 0; k < 100; ++k) {
    rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
    m->ml_Kind = rx::kEntryMarker;
    m->ml_Position = m->ml_End = frames / 100 * k;
    rx::ListAddTail(&src->pi_Markers[0], &m->node, &src->pi_MarkerCount[0], 0);
  }
  std::printf("\n== the rate-change command: %.0f s stereo 16-bit, 44100 -> 48000 Hz, quality 3, %d runs ==\n",
              seconds, runs);
  std::vector<double> ours, sox;
  for (int r = 0; r < runs; ++r) {
    rx::ProcessRunFlag.store(1);
    const auto t0 = std::chrono::steady_clock::now();
    rx::ProjektInfo* made = ConvertSampleRateToNewProjekt(src, "in_48KHz.HDP", std::string(folder) + "/", 0,
                                                          src->pi_Length, 48000, 3, 0, 0);
    if (made) (void)rx::FlushAllProjektPages();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!made) {
      std::printf("the conversion failed\n");
      return 1;
    }
    const rx::MarkerListEntry* last = rx::ListLastAs<rx::MarkerListEntry>(&made->pi_Markers[0]);
    if (r == 0)
      std::printf("new project: %lld frames at %d Hz, last marker %lld (source %lld)\n",
                  static_cast<long long>(made->pi_Length), made->pi_Rate,
                  static_cast<long long>(last ? last->ml_Position : -1), static_cast<long long>(frames / 100 * 99));
    rx::CloseProjektAndFiles(made);
    ours.push_back(s);
    const double t = bench::TimeCommand("sox " + in + " -r 48000 " + soxOut + " rate -h 2>/dev/null");
    if (t > 0) sox.push_back(t);
    std::remove(soxOut.c_str());
  }
  std::printf("ours (rate change, q3)  min %7.3f s  median %7.3f s\n", bench::Min(ours), bench::Median(ours));
  if (sox.empty()) {
    std::printf("sox rate -h             not run (tools/bench-deps.sh installs it)\n");
  } else {
    const double ratio = bench::Median(ours) / bench::Median(sox);
    std::printf("sox rate -h             min %7.3f s  median %7.3f s\n", bench::Min(sox), bench::Median(sox));
    std::printf("time ours / sox (medians) x%.2f (target <= 1.5: %s)\n", ratio, ratio <= 1.5 ? "met" : "not met");
  }
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--command") return RateChangeCommandBench();
  if (argc > 1 && std::string(argv[1]) == "--ratios") return RatioTable();
  // --speed: only the target's comparison (44.1 -> 48 kHz, quality 5 on each
  // path against soxr high fed the same blocks), for quick runs.
  const bool speedOnly = argc > 1 && std::string(argv[1]) == "--speed";
  std::printf("polyphase inner products on this processor: %s\n", PolyphaseDotPathName(PolyphaseDotPathInUse()));
  std::vector<Converter> ours;
  if (!speedOnly) ours = {
      {"CRateConverter std (x3)", [](auto& i, int c, int a, int b) { return RunRateConverter(false, i, c, a, b); }, false},
      {"CRateConverter high (x20)", [](auto& i, int c, int a, int b) { return RunRateConverter(true, i, c, a, b); }, false},
      {"polyphase q2 (32 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(32, i, c, a, b); }, false},
      {"polyphase q3 (64 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(64, i, c, a, b); }, false},
      {"polyphase q4 (256 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(256, i, c, a, b); }, false},
  };
  ours.push_back(
      {"polyphase q5 (1024 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(1024, i, c, a, b); }, false});
  const std::string q5 = "polyphase q5 (1024 taps)";
  for (PolyphaseDotPath path : {PolyphaseDotPath::kSse2, PolyphaseDotPath::kAvx2Fma, PolyphaseDotPath::kAvx512})
    if (PolyphaseDotPathSupported(path)) ours.push_back(OnPath(path, 1024));
#if !defined(RX_HAVE_SOXR)
  std::printf("soxr not found: run tools/bench-deps.sh\n");
#endif
#if !defined(RX_HAVE_SAMPLERATE)
  std::printf("libsamplerate not found: run tools/bench-deps.sh\n");
#endif

  std::vector<std::pair<int, int>> pairs = {{44100, 48000}, {48000, 44100}, {96000, 44100}, {22050, 48000}};
  if (speedOnly) pairs.resize(1);
  for (auto [inRate, outRate] : pairs) {
    std::printf("\n== %d -> %d Hz ==\n", inRate, outRate);
    std::vector<Converter> peers;
    std::vector<Quality> qualities;
    for (const Converter& c : ours) {
      // The forced paths are quality 5 itself (within float rounding).
      const bool forced = c.name.rfind("polyphase q5 ", 0) == 0 && c.name != q5;
      qualities.push_back(forced ? qualities.back() : Measure(c, inRate, outRate));
    }
    const std::string matched = "soxr -h, our passband";
#if defined(RX_HAVE_SOXR)
    double passbandEnd = 0.913, stopbandBegin = 1.0;
    for (size_t i = 0; i < ours.size(); ++i)
      if (ours[i].name == q5) OurBandEdges(1024, inRate, outRate, qualities[i].stopband, &passbandEnd, &stopbandBegin);
    std::printf("our quality 5 band: 0 dB to %.4f, %.0f dB from %.4f of the lower Nyquist frequency (soxr: imaging band at most the roll-off band)\n", passbandEnd,
                -qualities[static_cast<size_t>(std::find_if(ours.begin(), ours.end(), [&](const Converter& c) { return c.name == q5; }) - ours.begin())].stopband, stopbandBegin);
    const std::pair<const char*, unsigned long> recipes[] = {
        {"soxr -q", SOXR_QQ}, {"soxr -l", SOXR_LQ}, {"soxr -m", SOXR_MQ}, {"soxr -h", SOXR_HQ}, {"soxr -v", SOXR_VHQ}};
    for (auto [name, recipe] : recipes)
      if (!speedOnly || recipe == SOXR_HQ)
        peers.push_back({name, [recipe](auto& i, int c, int a, int b) { return RunSoxr(recipe, 0, 0, i, c, a, b); }, true});
    peers.push_back({matched,
                     [passbandEnd, stopbandBegin](auto& i, int c, int a, int b) {
                       return RunSoxr(SOXR_HQ, passbandEnd, stopbandBegin, i, c, a, b);
                     },
                     true});
#endif
#if defined(RX_HAVE_SAMPLERATE)
    const std::pair<const char*, int> types[] = {{"libsamplerate fastest", SRC_SINC_FASTEST},
                                                 {"libsamplerate medium", SRC_SINC_MEDIUM_QUALITY},
                                                 {"libsamplerate best", SRC_SINC_BEST_QUALITY}};
    for (auto [name, type] : types)
      if (!speedOnly || type == SRC_SINC_FASTEST)
        peers.push_back({name, [type](auto& i, int c, int a, int b) { return RunSamplerate(type, i, c, a, b); }, true});
#endif
    for (const Converter& c : peers) qualities.push_back(Measure(c, inRate, outRate));
    std::vector<const Converter*> all;
    for (const Converter& c : ours) all.push_back(&c);
    for (const Converter& c : peers) all.push_back(&c);
    Ceilings ceilings;
    const std::vector<double>& peaks = ceilings.peaks;
    double loadBefore = -1, loadAfter = -1;
    const std::vector<Speed> speeds = MeasureSpeeds(all, inRate, outRate, &ceilings, &loadBefore, &loadAfter);
    std::printf("machine load (one-minute average) %.2f before the timed rounds, %.2f after, on %ld cores\n",
                loadBefore, loadAfter, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-27s %8s %8s %8s %9s %9s %9s\n", "converter", "SNR dB", "ripple", "-3dB bw", "stopband", "min s",
                "median s");
    for (size_t i = 0; i < all.size(); ++i)
      std::printf("%-27s %8.1f %8.3f %8.3f %9.1f %9.4f %9.4f\n", all[i]->name.c_str(), qualities[i].snr,
                  qualities[i].ripple, qualities[i].bandwidth, qualities[i].stopband, speeds[i].minSeconds,
                  speeds[i].medianSeconds);
    std::printf("-- time ours / peer (min of 5, median of 5 in brackets; below 1 is faster) --\n");
    auto row = [&](const std::string& name) -> int {
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->name == name) return static_cast<int>(i);
      return -1;
    };
    // The peer setting of a family whose stopband is the nearest at or below (deeper than) ours.
    auto nearest = [&](size_t o, const std::string& prefix) -> int {
      int best = -1;
      for (size_t p = ours.size(); p < all.size(); ++p) {
        if (all[p]->name.rfind(prefix, 0) != 0 || all[p]->name == matched || qualities[p].stopband > qualities[o].stopband ||
            speeds[p].minSeconds <= 0)
          continue;
        if (best < 0 || qualities[p].stopband > qualities[static_cast<size_t>(best)].stopband) best = static_cast<int>(p);
      }
      return best;
    };
    const int target = row(matched);
    for (size_t o = 0; o < ours.size(); ++o) {
      std::printf("%-27s", ours[o].name.c_str());
      if (speeds[o].minSeconds <= 0) {
        std::printf("  failed\n");
        continue;
      }
      if (target >= 0 && speeds[static_cast<size_t>(target)].minSeconds > 0) {
        const double r = speeds[o].minSeconds / speeds[static_cast<size_t>(target)].minSeconds;
        std::printf("  vs %s x%5.2f (x%5.2f)", matched.c_str(), r,
                    speeds[o].medianSeconds / speeds[static_cast<size_t>(target)].medianSeconds);
        if (ours[o].name.rfind("polyphase q5", 0) == 0) std::printf(" (target <= 2: %s)", r <= 2.0 ? "met" : "not met");
      }
      for (const char* family : {"soxr", "libsamplerate"}) {
        const int p = nearest(o, family);
        if (p < 0)
          std::printf("  no %s setting as deep", family);
        else
          std::printf("  vs %s x%5.2f (x%5.2f)", all[static_cast<size_t>(p)]->name.c_str(),
                      speeds[o].minSeconds / speeds[static_cast<size_t>(p)].minSeconds,
                      speeds[o].medianSeconds / speeds[static_cast<size_t>(p)].medianSeconds);
      }
      const int vhq = row("soxr -v");
      if (vhq >= 0)
        std::printf("  gap to soxr -v: SNR %+.1f dB, stopband %+.1f dB", qualities[o].snr - qualities[static_cast<size_t>(vhq)].snr,
                    qualities[o].stopband - qualities[static_cast<size_t>(vhq)].stopband);
      std::printf("\n");
    }
    // What the design itself costs: every output frame is 1024 multiply-adds
    // per channel at quality 5, whatever the inner products run on.
    const double multiplyAdds = 60.0 * outRate * 2 * 1024;
    std::printf("-- quality 5 on each path: multiply-adds per second (best and median of 5) against the peak of "
                "the path's width, measured in the same rounds (goal >= 80 %%) --\n");
    for (size_t o = 0; o < ours.size(); ++o) {
      if (ours[o].name.rfind("polyphase q5", 0) != 0 || speeds[o].minSeconds <= 0) continue;
      std::printf("%-27s  %.2f G multiply-adds at %.1f G/s (median %.1f)", ours[o].name.c_str(), multiplyAdds * 1e-9,
                  multiplyAdds * 1e-9 / speeds[o].minSeconds, multiplyAdds * 1e-9 / speeds[o].medianSeconds);
      for (size_t p = 0; p < std::size(kVectorPaths); ++p) {
        const std::vector<double>& v = ceilings.pathPeaks[p];
        const double pathPeak = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        if (ours[o].name != std::string("polyphase q5 ") + PolyphaseDotPathName(kVectorPaths[p]) || pathPeak <= 0)
          continue;
        const double share = multiplyAdds * 1e-9 / speeds[o].minSeconds / pathPeak;
        std::printf("; peak %.1f G/s (median %.1f): %.0f %% (%s)", pathPeak, bench::Median(v), 100 * share,
                    share >= 0.8 ? "met" : "not met");
      }
      std::printf("; output FNV-1a %016llx%s\n", static_cast<unsigned long long>(speeds[o].hash),
                  speeds[o].sameEveryRound ? "" : " (differed between rounds)");
    }
    const double peak = *std::max_element(peaks.begin(), peaks.end());
    if (peak > 0)
      std::printf("this core's multiply-add peak (%s, registers only): max %.1f G/s, median %.1f G/s\n",
                  PolyphaseDotPathName(PolyphaseDotPathInUse()), peak, bench::Median(peaks));
    const double cachedPairs = *std::max_element(ceilings.cachedPairs.begin(), ceilings.cachedPairs.end());
    const double tablePairs = *std::max_element(ceilings.tablePairs.begin(), ceilings.tablePairs.end());
    std::printf("the paired inner products alone (%s; the converter's runs where the path has no kernel of several "
                "rows): max %.1f G/s on rows in the first-level cache, "
                "%.1f G/s on a whole design's rows in turn\n",
                PolyphaseDotPathName(PolyphaseDotPathInUse()), cachedPairs, tablePairs);
    // The widest pair is the most any run of the converter can give with
    // its sums in their order: a bound on the whole converter's share.
    const double cachedPairs6 = *std::max_element(ceilings.cachedPairs6.begin(), ceilings.cachedPairs6.end());
    const double tablePairs6 = *std::max_element(ceilings.tablePairs6.begin(), ceilings.tablePairs6.end());
    std::printf("  the same over 6 windows (the widest pair): max %.1f G/s cached, %.1f G/s on a design's rows\n",
                cachedPairs6, tablePairs6);
    const double alignedPairs = *std::max_element(ceilings.alignedPairs.begin(), ceilings.alignedPairs.end());
    const double alignedPairs6 = *std::max_element(ceilings.alignedPairs6.begin(), ceilings.alignedPairs6.end());
    std::printf("  with every window on a 64-byte line (no block can arrange it): max %.1f G/s over 4 windows, "
                "%.1f G/s over 6, cached\n",
                alignedPairs, alignedPairs6);
    const double cachedRows = *std::max_element(ceilings.cachedRows.begin(), ceilings.cachedRows.end());
    const double tableRows = *std::max_element(ceilings.tableRows.begin(), ceilings.tableRows.end());
    std::printf("the kernel of several rows over shared windows alone (%s%s, 4 rows x 6 windows): max %.1f G/s "
                "cached, %.1f G/s on a design's rows",
                PolyphaseDotPathName(PolyphaseDotPathInUse()), PolyphaseDotRowsFast() ? "" : ", a row at a time",
                cachedRows, tableRows);
    if (peak > 0) std::printf(" (%.0f %% / %.0f %% of the peak)", 100 * cachedRows / peak, 100 * tableRows / peak);
    std::printf("\n");
    // The converter's other shape; a design's rows come from the core's
    // second-level cache (160 rows of 4 KB for 44.1 -> 48 kHz), the
    // cached ones from its first, which no design of 1024 taps fits.
    const double cachedRows38 = *std::max_element(ceilings.cachedRows38.begin(), ceilings.cachedRows38.end());
    const double tableRows38 = *std::max_element(ceilings.tableRows38.begin(), ceilings.tableRows38.end());
    std::printf("  3 rows x 8 windows: max %.1f G/s cached, %.1f G/s on a design's rows", cachedRows38, tableRows38);
    if (peak > 0) std::printf(" (%.0f %% / %.0f %% of the peak)", 100 * cachedRows38 / peak, 100 * tableRows38 / peak);
    std::printf("\n");
    if (peak > 0) {
      std::printf("  share of the peak: pairs of 4 windows %.0f %% / %.0f %%, of 6 windows %.0f %% / %.0f %%",
                  100 * cachedPairs / peak, 100 * tablePairs / peak, 100 * cachedPairs6 / peak, 100 * tablePairs6 / peak);
      for (size_t o = 0; o < ours.size(); ++o)
        if (ours[o].name == std::string("polyphase q5 ") + PolyphaseDotPathName(PolyphaseDotPathInUse()) &&
            speeds[o].minSeconds > 0)
          std::printf("; the converter %.0f %%", 100 * multiplyAdds * 1e-9 / speeds[o].minSeconds / peak);
      std::printf("\n");
    }
    if (target >= 0 && speeds[static_cast<size_t>(target)].minSeconds > 0) {
      const double asked = multiplyAdds * 1e-9 / (2.0 * speeds[static_cast<size_t>(target)].minSeconds);
      std::printf("the target (x2 of %s) asks for %.1f G multiply-adds/s", matched.c_str(), asked);
      if (peak > 0) std::printf(", x%.2f this core's peak", asked / peak);
      if (PolyphaseDotRowsFast() && cachedRows > 0)
        std::printf(", x%.2f the kernel of several rows on cached rows", asked / cachedRows);
      else if (cachedPairs > 0)
        std::printf(", x%.2f the paired inner products on cached rows", asked / cachedPairs);
      std::printf("\n");
    }
  }
  return speedOnly ? 0 : RateChangeCommandBench();
}
