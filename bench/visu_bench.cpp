// The analysers' costs: spectroscope ticks at 48 kHz stereo (FFT size
// 16384, overlap 75 %, von Hann, 200 logarithmic bands) fed through
// FeedVisualisation, against a bare FFTW r2c with magnitudes and the same
// band loop on the same frames in the same run; and the ring's Write per
// sample for each block format against a plain int16 -> float copy; and
// the quality of one transform's bands against numpy.fft.rfft of the same
// frames (the frames go to numpy through a temporary file, removed after).
// Prints min and median of several runs.
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/bench_common.h"
#include "effects/compute/playback_visualisation.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_frequency_analyser.h"
#include "effectui/visual/core/visu_window_list.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"

namespace {

constexpr int kRate = 48000, kN = 16384, kBands = 200, kBlock = 4800, kSeconds = 20, kRuns = 5;
// 30 ms of sound a tick.
constexpr int kTickFrames = kRate * 30 / 1000;

std::vector<float> Edges() {
  std::vector<float> e(kBands);
  for (int b = 0; b < kBands; ++b) e[b] = static_cast<float>(20.0 * std::pow(kRate / 2.0 / 20.0, (b + 1.0) / kBands));
  return e;
}

std::vector<float> Signal() {
  std::vector<float> s(static_cast<size_t>(kRate) * kSeconds * 2);
  uint32_t noise = 1;
  for (size_t i = 0; i < s.size() / 2; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
    s[2 * i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 997.0 * i / kRate) + n);
    s[2 * i + 1] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 3001.0 * i / kRate) + n);
  }
  return s;
}

struct SpectroRun {
  double seconds;
  int ticks;
  int transforms;
};

// A Hann spectroscope of kN points and kBands bands in the playback
// group, and the stereo output unit of a wave project that feeds it as
// playback does, kBlock frames at a time.
struct Spectroscope {
  Spectroscope(uint32_t displayFlags, int overlap) : group(rx::PlaybackVisuGroup()) {
    (void)group.SetRingFormat(rx::kVisuMinRingFrames, 2);
    auto fft = std::make_unique<rx::VisuAnalFft>(&group);
    analyser = fft.get();
    analyser->SetWindowId(rx::kVisuWindowHann);
    if (displayFlags != 0) analyser->SetDisplayFlags(displayFlags);
    (void)analyser->Configure(rx::kVisuReadStreaming, kN, kBands, 0);
    id = group.Register(std::move(fft), overlap);
    project->pi_Kind = rx::kProjektWave;
    unit.project = project.get();
    unit.framesPerBuffer = kBlock;
    unit.channels = 2;
    unit.sampleRate = kRate;
  }
  ~Spectroscope() { (void)group.Unregister(id); }
  Spectroscope(const Spectroscope&) = delete;
  Spectroscope& operator=(const Spectroscope&) = delete;

  rx::VisuWindowList& group;
  rx::VisuAnalFft* analyser = nullptr;
  uint32_t id = 0;
  std::unique_ptr<rx::ProjektInfo> project = std::make_unique<rx::ProjektInfo>();
  rx::AudioOutUnit unit;
};

SpectroRun RunSpectroscope(const std::vector<float>& signal) {
  Spectroscope scope(rx::kVisuBandsToMeters, 75);
  rx::VisuWindowList& group = scope.group;
  rx::AudioOutUnit& unit = scope.unit;
  const uint32_t id = scope.id;
  rx::VisuSettings settings;
  settings.flags = static_cast<int32_t>(rx::kVisuBandsToMeters);
  settings.fftSmoothingId = rx::kVisuWindowHann;
  settings.fftOverlap = 75;
  settings.peakDecay = 333;
  settings.peakHold = 500;
  settings.peakHoldDownDecay = 1736;
  const std::vector<float> edges = Edges();
  std::vector<rx::MeterBand> records(kBands);
  rx::VisuResult result;
  result.kind = rx::kVisuResultSpectrum;
  result.settings = &settings;
  result.records = records.data();
  result.recordCount = kBands;
  result.bandEdges = edges.data();
  result.sampleRate = kRate;
  const int64_t frames = static_cast<int64_t>(signal.size() / 2);
  int ticks = 0, transforms = 0;
  double since = 0;
  const auto t0 = bench::Clock::now();
  for (int64_t at = 0; at + kBlock <= frames; at += kBlock) {
    (void)rx::FeedVisualisation(&unit, signal.data() + 2 * at, kBlock, -1, 0, static_cast<int32_t>(at), 0,
                                rx::kVisuFormatFloat, nullptr);
    (void)group.ApplyPendingFormat();
    since += kBlock;
    while (since >= kTickFrames) {
      since -= kTickFrames;
      ++ticks;
      if (group.Analyse(id, result)) ++transforms;
    }
  }
  const double s = bench::Seconds(t0, bench::Clock::now());
  return {s, ticks, transforms};
}

// The largest of kN / 2 + 1 magnitudes below each band's upper edge into
// bands (kBands of them).
void BandsOf(const float* mag, const std::vector<float>& edges, std::vector<float>& bands) {
  std::fill(bands.begin(), bands.end(), 0.0f);
  int b = 0;
  for (int k = 0; k <= kN / 2 && b < kBands; ++k) {
    const float f = (k + 1.0f) * kRate / kN;
    bands[b] = std::max(bands[b], mag[k]);
    while (b < kBands && edges[b] < f) ++b;
  }
}

// The same frames, hop N/4, through a bare r2c, magnitudes and the bands.
double RunReference(const std::vector<float>& signal, int64_t* transforms) {
  float* in = fftwf_alloc_real(kN);
  fftwf_complex* out = fftwf_alloc_complex(kN / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(kN, in, out, FFTW_ESTIMATE);
  std::vector<float> window(kN), mag(kN / 2 + 1), bands(kBands);
  for (int i = 0; i < kN; ++i) window[i] = 0.5f * (1.0f - std::cos(6.283185f * i / kN));
  const std::vector<float> edges = Edges();
  const int64_t frames = static_cast<int64_t>(signal.size() / 2);
  int64_t count = 0;
  const auto t0 = bench::Clock::now();
  for (int64_t at = 0; at + kN <= frames; at += kN / 4) {
    for (int i = 0; i < kN; ++i) in[i] = (signal[2 * (at + i)] + signal[2 * (at + i) + 1]) * 0.5f * window[i];
    fftwf_execute(plan);
    for (int k = 0; k <= kN / 2; ++k) mag[k] = std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) / kN;
    BandsOf(mag.data(), edges, bands);
    ++count;
  }
  const double s = bench::Seconds(t0, bench::Clock::now());
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  *transforms = count;
  return s;
}

// The bands of one spectrum by the reference's loop: the largest bin
// below each band's upper edge.
std::vector<float> SimpleBands(const float* mag) {
  std::vector<float> bands(kBands);
  BandsOf(mag, Edges(), bands);
  return bands;
}

// Our first transform of the signal (fed as the spectroscope is, Hann,
// the mid signal) against numpy's: the largest band difference in dB over
// bands above -120 dB, or a negative value when numpy could not be run.
double QualityAgainstNumpy(const std::vector<float>& signal) {
  std::vector<float> ours;
  {
    Spectroscope scope(0, 0);
    rx::VisuWindowList& group = scope.group;
    for (int64_t at = 0; at < kN; at += kBlock) {  // one transform's frames and a few more
      if (rx::FeedVisualisation(&scope.unit, signal.data() + 2 * at, kBlock, -1, 0, static_cast<int32_t>(at), 0,
                                rx::kVisuFormatFloat, nullptr) == 0 &&
          group.ApplyPendingFormat())
        at -= kBlock;  // the ring was sized for this block: it comes again
    }
    if (rx::VisuRegistration* reg = group.FindRegistrationById(scope.id); reg != nullptr) {
      // One read of the first kN frames.
      rx::VisuSettings settings;
      settings.fftSmoothingId = rx::kVisuWindowHann;
      std::vector<float> spectrum(kN + 2);
      rx::VisuResult result;
      result.kind = rx::kVisuResultSpectrum;
      result.settings = &settings;
      result.spectrum = spectrum.data();
      result.spectrumLength = kN / 2 + 1;
      result.sampleRate = kRate;
      reg->readIndex = 0;
      (void)scope.analyser->Analyse();
      if (scope.analyser->GetResults(result, reg)) ours = SimpleBands(spectrum.data());
    }
  }
  if (ours.empty()) return -1;
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/visu_bench_frames.f32";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return -1;
  (void)std::fwrite(signal.data(), sizeof(float), static_cast<size_t>(2 * kN), f);
  std::fclose(f);
  const std::string script =
      "import sys, numpy as np\n"
      "x = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2)\n"
      "n = x.shape[0]\n"
      "mid = ((x[:, 0] + x[:, 1]) * np.float32(0.5)).astype(np.float64)\n"
      "w = 0.5 * (1 - np.cos(2 * np.pi * np.arange(n) / n))\n"
      "mag = np.abs(np.fft.rfft(mid * w)) / n\n"
      "edges = 20.0 * (" + std::to_string(kRate) + " / 2.0 / 20.0) ** ((np.arange(" + std::to_string(kBands) +
      ") + 1.0) / " + std::to_string(kBands) + ")\n"
      "bands = np.zeros(len(edges)); b = 0\n"
      "for k in range(n // 2 + 1):\n"
      "    if b >= len(edges): break\n"
      "    f = (k + 1.0) * " + std::to_string(kRate) + " / n\n"
      "    bands[b] = max(bands[b], mag[k])\n"
      "    while b < len(edges) and edges[b] < f: b += 1\n"
      "print(' '.join('%.9g' % v for v in bands))\n";
  const std::string scriptPath = path + ".py";
  if (std::FILE* py = std::fopen(scriptPath.c_str(), "wb"); py != nullptr) {
    (void)std::fwrite(script.data(), 1, script.size(), py);
    std::fclose(py);
  }
  // The first Python that has numpy (a user's own Python may lack it).
  const std::string command = "for p in python3 /usr/bin/python3; do if $p -c 'import numpy' 2>/dev/null; then exec $p '" +
                              scriptPath + "' '" + path + "'; fi; done";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<double> numpy;
  if (pipe != nullptr) {
    double v;
    while (std::fscanf(pipe, "%lf", &v) == 1) numpy.push_back(v);
    (void)::pclose(pipe);
  }
  std::remove(path.c_str());
  std::remove(scriptPath.c_str());
  if (numpy.size() != ours.size()) return -1;
  if (std::getenv("VISU_BENCH_DUMP") != nullptr)
    for (size_t b = 0; b < ours.size(); ++b) std::printf("%zu %g %g\n", b, ours[b], numpy[b]);
  double worst = 0;
  for (size_t b = 0; b < ours.size(); ++b) {
    if (numpy[b] <= 1e-6) continue;  // below -120 dB
    worst = std::max(worst, std::fabs(20 * std::log10(std::max<double>(ours[b], 1e-30) / numpy[b])));
  }
  return worst;
}

}  // namespace

int main() {
  const std::vector<float> signal = Signal();
  std::vector<double> ours, ref;
  SpectroRun last{};
  int64_t refTransforms = 0;
  for (int r = 0; r < kRuns; ++r) {
    last = RunSpectroscope(signal);
    ours.push_back(last.seconds);
    ref.push_back(RunReference(signal, &refTransforms));
  }
  const double audio = static_cast<double>(signal.size() / 2) / kRate;
  std::printf("spectroscope: %d ticks, %d with a result; reference: %lld transforms\n", last.ticks, last.transforms,
              static_cast<long long>(refTransforms));
  std::printf("spectroscope  min %.3f ms/tick  median %.3f ms/tick  %.0fx real time\n",
              bench::Min(ours) * 1e3 / last.ticks, bench::Median(ours) * 1e3 / last.ticks, audio / bench::Median(ours));
  std::printf("reference     min %.3f s  median %.3f s  (ours min %.3f s  median %.3f s)  ratio %.2f\n",
              bench::Min(ref), bench::Median(ref), bench::Min(ours), bench::Median(ours),
              bench::Median(ours) / bench::Median(ref));

  const double quality = QualityAgainstNumpy(signal);
  if (quality < 0)
    std::printf("quality       numpy.fft.rfft not available\n");
  else
    std::printf("quality       largest band difference to numpy.fft.rfft %.5f dB (goal 0.01)\n", quality);

  // Write per sample, each format, against a plain int16 -> float copy.
  constexpr int kFrames = 4096, kBlocks = 2000;
  std::vector<uint8_t> bytes(static_cast<size_t>(kFrames) * 2 * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  std::vector<float> copy(static_cast<size_t>(kFrames) * 2);
  std::vector<double> plain;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = bench::Clock::now();
    for (int b = 0; b < kBlocks; ++b) {
      const auto* s = reinterpret_cast<const int16_t*>(bytes.data());
      for (int i = 0; i < 2 * kFrames; ++i) copy[i] = s[i] * (1.0f / 32768.0f);
      __asm__ __volatile__("" : : "r"(copy.data()) : "memory");
    }
    plain.push_back(bench::Seconds(t0, bench::Clock::now()) * 1e9 / (2.0 * kFrames * kBlocks));
  }
  std::printf("int16 copy    min %.2f ns/sample  median %.2f ns/sample\n", bench::Min(plain), bench::Median(plain));
  for (const int format : {rx::kVisuFormatInt16, rx::kVisuFormatInt24, rx::kVisuFormatInt32, rx::kVisuFormatFloat}) {
    rx::VisuWindowList list(rx::kVisuGroupRecord);
    (void)list.SetRingFormat(rx::kVisuMinRingFrames, 2);
    std::vector<double> ns;
    for (int r = 0; r < kRuns; ++r) {
      const auto t0 = bench::Clock::now();
      for (int b = 0; b < kBlocks; ++b)
        (void)list.Write(false, false, bytes.data(), format, 2, kFrames, 0, kFrames, 0, 1 + b);
      ns.push_back(bench::Seconds(t0, bench::Clock::now()) * 1e9 / (2.0 * kFrames * kBlocks));
    }
    std::printf("Write format %2d  min %.2f ns/sample  median %.2f ns/sample  ratio %.2f\n", format, bench::Min(ns),
                bench::Median(ns), bench::Median(ns) / bench::Median(plain));
  }
  return 0;
}
