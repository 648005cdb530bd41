// Sample-rate conversion: CRateConverter (both qualities) and the polyphase
// converter (qualities 2-5) against soxr and libsamplerate, one run.
// Quality: SNR of a windowed 997 Hz sine, passband ripple up to 0.45 fs,
// -3 dB bandwidth, the worst alias or image of a tone sweep ("stopband").
// Speed: input frames per second on one core, 10 s of stereo, 512-frame
// blocks for our converters (their use in the program), one call for the
// peers (their best case); min and median of five runs.
// The peers are installed by tools/bench-deps.sh and linked here only.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "effects/resample/polyphase.h"
#include "effects/resample/rate_converter.h"

#if defined(RX_HAVE_SOXR)
#include <soxr.h>
#endif
#if defined(RX_HAVE_SAMPLERATE)
#include <samplerate.h>
#endif

namespace {

using Signal = std::vector<float>;
using Runner = std::function<Signal(const Signal& in, int channels, int inRate, int outRate)>;

struct Converter {
  std::string name;
  Runner run;
  bool peer;
};

Signal RunPolyphase(int taps, const Signal& in, int channels, int inRate, int outRate) {
  PolyphaseState s;
  PolyphaseBuffers b;
  s.sourceRate = inRate;
  s.targetRate = outRate;
  s.tapsPerPhase = taps;
  b.inputBlockFrames = 512;
  Signal out;
  if (!PolyphaseInit(s, b, false)) return out;
  out.reserve(static_cast<size_t>(in.size() * (double(outRate) / inRate) + 4096));
  const int frames = static_cast<int>(in.size()) / channels;
  for (int at = 0; at < frames; at += 512) {
    const int n = std::min(512, frames - at);
    PolyphaseProcess(s, b, n, in.data() + static_cast<size_t>(at) * channels, nullptr, channels == 1);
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

#if defined(RX_HAVE_SOXR)
Signal RunSoxr(unsigned long recipe, const Signal& in, int channels, int inRate, int outRate) {
  const size_t frames = in.size() / channels;
  Signal out(static_cast<size_t>(frames * (double(outRate) / inRate) + 16) * channels);
  const soxr_quality_spec_t q = soxr_quality_spec(recipe, 0);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  size_t done = 0;
  if (soxr_oneshot(inRate, outRate, channels, in.data(), frames, nullptr, out.data(), out.size() / channels, &done,
                   &io, &q, &rt))
    return {};
  out.resize(done * channels);
  return out;
}
#endif

#if defined(RX_HAVE_SAMPLERATE)
Signal RunSamplerate(int type, const Signal& in, int channels, int inRate, int outRate) {
  const long frames = static_cast<long>(in.size() / channels);
  Signal out(static_cast<size_t>(frames * (double(outRate) / inRate) + 16) * channels);
  SRC_DATA d{};
  d.data_in = in.data();
  d.data_out = out.data();
  d.input_frames = frames;
  d.output_frames = static_cast<long>(out.size() / channels);
  d.src_ratio = double(outRate) / inRate;
  if (src_simple(&d, type, channels)) return {};
  out.resize(static_cast<size_t>(d.output_frames_gen) * channels);
  return out;
}
#endif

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
  double minSeconds = 0, medianSeconds = 0, framesPerSecond = 0;
};

Speed MeasureSpeed(const Converter& c, int inRate, int outRate) {
  const int frames = inRate * 10;
  Signal in(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    in[2 * i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440.0 * i / inRate) + 0.1 * std::sin(0.37 * i));
    in[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660.0 * i / inRate));
  }
  std::vector<double> t;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const Signal out = c.run(in, 2, inRate, outRate);
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (out.empty()) return {};
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2], frames / t[t.size() / 2]};
}

}  // namespace

int main() {
  std::vector<Converter> ours = {
      {"CRateConverter std (x3)", [](auto& i, int c, int a, int b) { return RunRateConverter(false, i, c, a, b); }, false},
      {"CRateConverter high (x20)", [](auto& i, int c, int a, int b) { return RunRateConverter(true, i, c, a, b); }, false},
      {"polyphase q2 (32 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(32, i, c, a, b); }, false},
      {"polyphase q3 (64 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(64, i, c, a, b); }, false},
      {"polyphase q4 (256 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(256, i, c, a, b); }, false},
      {"polyphase q5 (1024 taps)", [](auto& i, int c, int a, int b) { return RunPolyphase(1024, i, c, a, b); }, false},
  };
  std::vector<Converter> soxr, src;
#if defined(RX_HAVE_SOXR)
  const std::pair<const char*, unsigned long> recipes[] = {
      {"soxr -q", SOXR_QQ}, {"soxr -l", SOXR_LQ}, {"soxr -m", SOXR_MQ}, {"soxr -h", SOXR_HQ}, {"soxr -v", SOXR_VHQ}};
  for (auto [name, recipe] : recipes)
    soxr.push_back({name, [recipe](auto& i, int c, int a, int b) { return RunSoxr(recipe, i, c, a, b); }, true});
#else
  std::printf("soxr not found: run tools/bench-deps.sh\n");
#endif
#if defined(RX_HAVE_SAMPLERATE)
  const std::pair<const char*, int> types[] = {
      {"libsamplerate fastest", SRC_SINC_FASTEST}, {"libsamplerate medium", SRC_SINC_MEDIUM_QUALITY},
      {"libsamplerate best", SRC_SINC_BEST_QUALITY}};
  for (auto [name, type] : types)
    src.push_back({name, [type](auto& i, int c, int a, int b) { return RunSamplerate(type, i, c, a, b); }, true});
#else
  std::printf("libsamplerate not found: run tools/bench-deps.sh\n");
#endif

  const std::pair<int, int> pairs[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}, {22050, 48000}};
  for (auto [inRate, outRate] : pairs) {
    std::printf("\n== %d -> %d Hz ==\n", inRate, outRate);
    std::printf("%-27s %8s %8s %8s %9s %10s %10s\n", "converter", "SNR dB", "ripple", "-3dB bw", "stopband",
                "Mfr/s med", "min s");
    struct Row {
      const Converter* c;
      Quality q;
      Speed s;
    };
    std::vector<Row> rows;
    for (auto* list : {&ours, &soxr, &src})
      for (const Converter& c : *list) {
        Row r{&c, Measure(c, inRate, outRate), MeasureSpeed(c, inRate, outRate)};
        std::printf("%-27s %8.1f %8.3f %8.3f %9.1f %10.2f %10.4f\n", c.name.c_str(), r.q.snr, r.q.ripple,
                    r.q.bandwidth, r.q.stopband, r.s.framesPerSecond / 1e6, r.s.minSeconds);
        rows.push_back(r);
      }
    const Row* vhq = nullptr;
    for (const Row& r : rows)
      if (r.c->name == "soxr -v") vhq = &r;
    std::printf("-- ratios (speed ours / peer; a peer at equal or deeper stopband) --\n");
    for (const Row& o : rows) {
      if (o.c->peer) continue;
      // The peer setting whose stopband is the nearest at or below (deeper than) ours.
      auto nearest = [&](const std::string& prefix) -> const Row* {
        const Row* best = nullptr;
        for (const Row& p : rows) {
          if (!p.c->peer || p.c->name.rfind(prefix, 0) != 0 || p.q.stopband > o.q.stopband) continue;
          if (!best || p.q.stopband > best->q.stopband) best = &p;
        }
        return best;
      };
      const Row* s = nearest("soxr");
      const Row* l = nearest("libsamplerate");
      std::printf("%-27s", o.c->name.c_str());
      if (s)
        std::printf("  vs %-14s x%5.2f %s", s->c->name.c_str(), o.s.framesPerSecond / s->s.framesPerSecond,
                    o.s.framesPerSecond >= 2 * s->s.framesPerSecond ? "(2x met)" : "(2x not met)");
      else
        std::printf("  no soxr setting as deep");
      if (l)
        std::printf("  vs %-22s x%5.2f %s", l->c->name.c_str(), o.s.framesPerSecond / l->s.framesPerSecond,
                    o.s.framesPerSecond >= 2 * l->s.framesPerSecond ? "(2x met)" : "(2x not met)");
      else
        std::printf("  no libsamplerate setting as deep");
      if (vhq)
        std::printf("  gap to soxr -v: SNR %+.1f dB, stopband %+.1f dB", o.q.snr - vhq->q.snr,
                    o.q.stopband - vhq->q.stopband);
      std::printf("\n");
    }
  }
  return 0;
}
