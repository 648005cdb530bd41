// beatrun: the beat analysis over material in memory, with its tempo error,
// beat F-measure and speed. Reads raw 32-bit float stereo at 44.1 kHz (sox
// -t f32 makes it; bench/beat_compare.sh makes the material and knows its
// truth from how it was built).
//
//   beatrun <file.f32> <true bpm> <first beat in samples> [swing samples]
//   beatrun --speed <file.f32> [runs]
//
// The first form prints the found tempo, its error and the F-measure of the
// beats within 70 ms of the true ones (each true beat matched once). The
// second times whole runs of the analysis and, as the fair reference, runs
// that feed the same blocks through the peak envelope alone (what any
// onset detector must do per sample), and prints min and median of both,
// times real time, and the peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "effects/beats/beat_finder.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kBlock = 16000;

std::vector<float> ReadRaw(const char* path) {
  std::vector<float> s;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return s;
  float buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, sizeof(float), 8192, f)) > 0) s.insert(s.end(), buffer, buffer + n);
  std::fclose(f);
  for (float& x : s)
    if (!std::isfinite(x)) x = 0.0f;  // outside bytes: no NaN into the analysis
  if (s.size() % 2) s.pop_back();
  return s;
}

BeatDetection Analyse(const std::vector<float>& s, bool pitchClasses = false) {
  BeatAnalyzer a;
  a.SetPitchClasses(pitchClasses, nullptr);
  const int64_t frames = static_cast<int64_t>(s.size() / 2);
  a.BeginRun(kRate, 0);
  for (int64_t at = 0; at < frames; at += kBlock) a.FeedBlock(s.data() + at * 2, std::min(kBlock, frames - at), 2);
  return a.FinishRun();
}

// The same blocks through |left| + |right| and a running maximum per
// 100-frame window: the per-sample work of an onset envelope.
float Envelope(const std::vector<float>& s) {
  float total = 0.0f, peak = 0.0f;
  const size_t frames = s.size() / 2;
  for (size_t at = 0; at < frames; at += kBlock) {
    const size_t end = std::min(frames, at + static_cast<size_t>(kBlock));
    for (size_t i = at; i < end; ++i) {
      peak = std::max(peak, std::fabs(s[2 * i]) + std::fabs(s[2 * i + 1]));
      if (i % 100 == 99) total += peak, peak = 0.0f;
    }
  }
  return total;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--speed") == 0) {
    const std::vector<float> s = ReadRaw(argv[2]);
    const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 3;
    if (s.empty()) return 2;
    const double seconds = static_cast<double>(s.size() / 2) / kRate;
    std::vector<double> analysis, withPitch, reference;
    volatile float sink = 0.0f;
    size_t beats = 0;
    for (int r = 0; r < runs; ++r) {
      auto t0 = bench::Clock::now();
      beats = Analyse(s).beats.size();
      analysis.push_back(bench::Seconds(t0, bench::Clock::now()));
      t0 = bench::Clock::now();
      (void)Analyse(s, true);
      withPitch.push_back(bench::Seconds(t0, bench::Clock::now()));
      t0 = bench::Clock::now();
      sink = sink + Envelope(s);
      reference.push_back(bench::Seconds(t0, bench::Clock::now()));
    }
    std::printf("material %.0f s, %zu beats\n", seconds, beats);
    std::printf("without pitch classes  min %.3f s  median %.3f s  %.0f x real time (median)\n", bench::Min(analysis),
                bench::Median(analysis), seconds / bench::Median(analysis));
    std::printf("with pitch classes  min %.3f s  median %.3f s  %.0f x real time (median)\n", bench::Min(withPitch),
                bench::Median(withPitch), seconds / bench::Median(withPitch));
    std::printf("envelope  min %.3f s  median %.3f s  %.0f x real time (median)\n", bench::Min(reference),
                bench::Median(reference), seconds / bench::Median(reference));
    std::printf("peak RSS %ld kB (the material alone %zu kB)\n", PeakRssKb(), s.size() * sizeof(float) / 1024);
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: beatrun <file.f32> <bpm> <first beat> [swing] | beatrun --speed <file.f32> [runs]\n");
    return 2;
  }
  const std::vector<float> s = ReadRaw(argv[1]);
  if (s.empty()) return 2;
  const double bpm = std::atof(argv[2]);
  const double first = std::atof(argv[3]);
  const BeatDetection d = Analyse(s);
  if (std::getenv("BEATRUN_ONSETS"))
    for (size_t k = 0; k < d.onsets.size(); ++k)
      std::printf("onset %lld %.0f\n", static_cast<long long>(d.onsets[k]), d.strengths[k]);
  const double period = kRate * 60.0 / bpm;
  const auto frames = static_cast<double>(s.size() / 2);
  std::vector<double> truth;
  for (double at = first; at < frames; at += period) truth.push_back(at);
  const double window = 0.07 * kRate;
  size_t hits = 0, j = 0;
  for (double t : truth) {
    while (j < d.beats.size() && static_cast<double>(d.beats[j]) < t - window) ++j;
    if (j < d.beats.size() && static_cast<double>(d.beats[j]) <= t + window) ++hits, ++j;
  }
  const double p = d.beats.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(d.beats.size());
  const double r = truth.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(truth.size());
  const double f = p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
  std::printf("tempo %.2f (true %.2f, error %+.2f)  beats %zu of %zu  F %.3f\n", d.tempo, bpm, d.tempo - bpm,
              d.beats.size(), truth.size(), f);
  return 0;
}
