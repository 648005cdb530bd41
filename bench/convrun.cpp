// Convolution speed: 60 s of 44.1 kHz stereo folded with impulse responses
// of 0.5, 2 and 10 s by the program's overlap-add (effects/convolution)
// against a plain FFTW overlap-add of the same block size, with the error
// against the same overlap-add in double precision. bench/conv_compare.sh
// adds ffmpeg's afir on the same files in the same run.
//
//   convrun write <dir>     the input and the three responses as WAV files
//   convrun ours <seconds>  the first run (it plans), then min and median of
//                           three more runs, x real time, error
//   convrun fftw <seconds>  the plain FFTW overlap-add, planned by measuring
//   convrun fftwe <seconds> the same planned by estimate, as our FFT layer plans
//   convrun fftwl <seconds> the plain one, planned by measuring, with blocks as
//                           long as ours (2N - taps + 1 values, the same
//                           transforms): the same work as ours
#include <fftw3.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "effects/convolution/fft_convolver.h"
#include "platform/dsp/fft_measuring.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = 60LL * kRate;

// Deterministic material: two channels of filtered noise in 16-bit units.
std::vector<float> Input(int channel) {
  std::vector<float> x(kFrames);
  uint32_t s = 12345u + 977u * channel;
  float lp = 0;
  for (int64_t i = 0; i < kFrames; ++i) {
    s = s * 1664525u + 1013904223u;
    const float white = (static_cast<int32_t>(s >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    lp = 0.7f * lp + 0.3f * white;
    x[i] = 9000.0f * lp + 3000.0f * std::sin(0.0314f * i);
  }
  return x;
}

// A room: exponentially decaying noise over `seconds`, scaled so that the
// folded material keeps about its level (the fold scales by 2e-6).
std::vector<float> Response(double seconds, int channel) {
  const int64_t taps = static_cast<int64_t>(seconds * kRate);
  std::vector<float> h(taps);
  uint32_t s = 777u + 31u * channel;
  const double decay = std::log(1000.0) / static_cast<double>(taps);
  for (int64_t i = 0; i < taps; ++i) {
    s = s * 1664525u + 1013904223u;
    const double white = (static_cast<int32_t>(s >> 8) - (1 << 23)) / static_cast<double>(1 << 23);
    h[i] = static_cast<float>(white * std::exp(-decay * i) * 500000.0 / std::sqrt(static_cast<double>(taps) / 4410));
  }
  return h;
}

// One channel through a convolver made for the response's length, as the
// range run passes every channel through the one it made.
std::vector<float> Ours(rx::conv::FftConvolver& c, const std::vector<float>& x, const std::vector<float>& h) {
  c.SetResponse(h.data(), static_cast<int64_t>(h.size()));
  c.Restart();
  const int64_t n = c.InputLength();
  std::vector<float> y(x.size());
  for (int64_t at = 0; at < static_cast<int64_t>(x.size()); at += n) {
    const int64_t k = std::min<int64_t>(n, static_cast<int64_t>(x.size()) - at);
    std::memcpy(c.In(), x.data() + at, static_cast<size_t>(k) * 4);
    c.Block(k, 0.0f);
    std::memcpy(y.data() + at, c.Out(), static_cast<size_t>(k) * 4);
  }
  return y;
}

// The plain overlap-add with FFTW, planned beforehand.
template <class R, class Plan, class C>
struct PlainOla {
  int64_t n;
  int64_t block;  // input values a block: n, or what fits beside the taps
  R* buf;
  C* spec;
  C* hspec;
  Plan fwd, inv;
};

std::vector<float> Fftw(const std::vector<float>& x, const std::vector<float>& h, const PlainOla<float, fftwf_plan, fftwf_complex>& p) {
  const int64_t n = p.n, m = 2 * n;
  std::fill(p.buf, p.buf + m, 0.0f);
  std::copy(h.begin(), h.end(), p.buf);
  fftwf_execute_dft_r2c(p.fwd, p.buf, p.hspec);
  std::vector<float> y(x.size()), overlap(m, 0.0f);
  const float scale = 1.9999999949504854e-06f / static_cast<float>(m);
  const int64_t carried = static_cast<int64_t>(h.size()) - 1;
  for (int64_t at = 0; at < static_cast<int64_t>(x.size()); at += p.block) {
    const int64_t k = std::min<int64_t>(p.block, static_cast<int64_t>(x.size()) - at);
    std::copy(x.begin() + at, x.begin() + at + k, p.buf);
    std::fill(p.buf + k, p.buf + m, 0.0f);
    fftwf_execute_dft_r2c(p.fwd, p.buf, p.spec);
    for (int64_t b = 0; b <= n; ++b) {
      const float a = p.spec[b][0], bb = p.spec[b][1], c = p.hspec[b][0], d = p.hspec[b][1];
      p.spec[b][0] = (a * c - bb * d) * scale;
      p.spec[b][1] = (a * d + bb * c) * scale;
    }
    fftwf_execute_dft_c2r(p.inv, p.spec, p.buf);
    for (int64_t i = 0; i < carried; ++i) p.buf[i] += overlap[i];
    std::copy(p.buf, p.buf + k, y.begin() + at);
    std::copy(p.buf + k, p.buf + k + carried, overlap.begin());
  }
  return y;
}

// The same overlap-add in double precision: the reference of the error.
std::vector<double> Reference(const std::vector<float>& x, const std::vector<float>& h) {
  const int64_t n = rx::conv::ConvolutionBlockLength(static_cast<int64_t>(h.size())), m = 2 * n;
  double* buf = fftw_alloc_real(m);
  fftw_complex* spec = fftw_alloc_complex(n + 1);
  fftw_complex* hs = fftw_alloc_complex(n + 1);
  fftw_plan f = fftw_plan_dft_r2c_1d(static_cast<int>(m), buf, spec, FFTW_ESTIMATE);
  fftw_plan b = fftw_plan_dft_c2r_1d(static_cast<int>(m), spec, buf, FFTW_ESTIMATE);
  std::fill(buf, buf + m, 0.0);
  std::copy(h.begin(), h.end(), buf);
  fftw_execute_dft_r2c(f, buf, hs);
  std::vector<double> y(x.size()), overlap(n, 0.0);
  for (int64_t at = 0; at < static_cast<int64_t>(x.size()); at += n) {
    const int64_t k = std::min<int64_t>(n, static_cast<int64_t>(x.size()) - at);
    std::copy(x.begin() + at, x.begin() + at + k, buf);
    std::fill(buf + k, buf + m, 0.0);
    fftw_execute_dft_r2c(f, buf, spec);
    for (int64_t i = 0; i <= n; ++i) {
      const std::complex<double> v(spec[i][0], spec[i][1]), w(hs[i][0], hs[i][1]);
      const std::complex<double> p = v * w * (2e-6 / static_cast<double>(m));
      spec[i][0] = p.real();
      spec[i][1] = p.imag();
    }
    fftw_execute_dft_c2r(b, spec, buf);
    for (int64_t i = 0; i < k; ++i) y[at + i] = overlap[i] + buf[i];
    std::copy(buf + n, buf + m, overlap.begin());
  }
  fftw_destroy_plan(f);
  fftw_destroy_plan(b);
  fftw_free(buf);
  fftw_free(spec);
  fftw_free(hs);
  return y;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int Write(const std::string& dir) {
  const std::vector<float> l = Input(0), r = Input(1);
  auto clip = [](float v) { return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v))); };
  if (!bench::WriteStereo16Wav(dir + "/conv_in.wav", kRate, kFrames, [&](int64_t i, int c) { return clip(c ? r[i] : l[i]); }))
    return 1;
  for (double s : {0.5, 2.0, 10.0}) {
    const std::vector<float> hl = Response(s, 0), hr = Response(s, 1);
    const std::string name = dir + "/conv_ir_" + std::to_string(static_cast<int>(s * 10)) + ".wav";
    // In WAV units: the response as a room recording of modest level.
    const float k = 32767.0f / 60000.0f;
    if (!bench::WriteStereo16Wav(name, kRate, static_cast<int64_t>(hl.size()),
                                 [&](int64_t i, int c) { return clip((c ? hr[i] : hl[i]) * k); }))
      return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convrun write <dir> | ours <seconds> | fftw <seconds>\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "write") return Write(argv[2]);
  const double seconds = std::atof(argv[2]);
  const std::vector<float> x[2] = {Input(0), Input(1)};
  const std::vector<float> h[2] = {Response(seconds, 0), Response(seconds, 1)};
  std::vector<float> y[2];
  bench::Times t{};
  if (mode == "ours") {
    // Each run makes its convolver (buffers and transforms) inside the
    // timing; the plain overlap-add plans before it. The first run of a
    // size on a machine transforms with estimated plans and asks for the
    // size to be measured in the background (as in the program, where the
    // measured plans are kept between starts): shown on its own, and the
    // runs timed then take the measured plans.
    bool measured = false;
    auto run = [&] {
      rx::conv::FftConvolver conv;
      if (!conv.Allocate(static_cast<int64_t>(h[0].size()), false)) return;
      measured = conv.Measured();
      for (int c = 0; c < 2; ++c) y[c] = Ours(conv, x[c], h[c]);
    };
    const bench::Times first = bench::MeasureMs(run, 1);
    std::printf("ours %4.1f s response: first run %8.1f ms (%s plans)\n", seconds, first.min,
                measured ? "measured" : "estimated");
    int order = 0;
    while ((int64_t{1} << order) < 2 * rx::conv::ConvolutionBlockLength(static_cast<int64_t>(h[0].size()))) ++order;
    const auto waitStart = std::chrono::steady_clock::now();
    const bool known = rx::dsp::AwaitMeasuredFFTPlans(order, 600000);
    std::printf("ours %4.1f s response: measured in the background after %8.1f ms%s\n", seconds,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - waitStart).count(),
                known ? "" : " (measuring failed: estimated plans)");
    t = bench::MeasureMs(run, 3);
  } else {
    const int64_t n = rx::conv::ConvolutionBlockLength(static_cast<int64_t>(h[0].size()));
    const int64_t block = mode == "fftwl" ? rx::conv::ConvolutionInputLength(static_cast<int64_t>(h[0].size())) : n;
    PlainOla<float, fftwf_plan, fftwf_complex> p{n, block, fftwf_alloc_real(2 * n), fftwf_alloc_complex(n + 1),
                                                 fftwf_alloc_complex(n + 1), nullptr, nullptr};
    const unsigned flags = mode == "fftwe" ? FFTW_ESTIMATE : FFTW_MEASURE;
    p.fwd = fftwf_plan_dft_r2c_1d(static_cast<int>(2 * n), p.buf, p.spec, flags);
    p.inv = fftwf_plan_dft_c2r_1d(static_cast<int>(2 * n), p.spec, p.buf, flags);
    t = bench::MeasureMs([&] {
      for (int c = 0; c < 2; ++c) y[c] = Fftw(x[c], h[c], p);
    }, 3);
    fftwf_destroy_plan(p.fwd);
    fftwf_destroy_plan(p.inv);
    fftwf_free(p.buf);
    fftwf_free(p.spec);
    fftwf_free(p.hspec);
  }
  double worst = 0, peak = 0;
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> ref = Reference(x[c], h[c]);
    for (size_t i = 0; i < ref.size(); ++i) {
      peak = std::max(peak, std::fabs(ref[i]));
      worst = std::max(worst, std::fabs(ref[i] - y[c][i]));
    }
  }
  const double audio = static_cast<double>(kFrames) / kRate;
  std::printf("%s %4.1f s response: min %8.1f ms  median %8.1f ms  %7.1f x real time  error %6.1f dB  peak RSS %ld kB\n",
              mode.c_str(), seconds, t.min, t.median, audio * 1000.0 / t.min, 20 * std::log10(worst / peak),
              PeakRssKb());
  return 0;
}
