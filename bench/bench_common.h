// Small pieces the benchmark programs share: timing, summaries, peer
// commands and the generated 16-bit stereo WAV inputs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Seconds a peer's command line took, or -1 when it failed.
inline double TimeCommand(const std::string& command) {
  const auto t0 = Clock::now();
  const int rc = std::system(command.c_str());
  const double s = Seconds(t0, Clock::now());
  return rc == 0 ? s : -1.0;
}

inline void PutLe(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// The 44-byte header of a 16-bit stereo PCM WAV of `frames` frames.
inline void PutStereo16WavHeader(std::FILE* f, uint32_t rate, int64_t frames) {
  const auto data = static_cast<uint32_t>(frames * 4);
  std::fwrite("RIFF", 1, 4, f);
  PutLe(f, 36 + data, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);
  PutLe(f, 2, 2);
  PutLe(f, rate, 4);
  PutLe(f, rate * 4, 4);
  PutLe(f, 4, 2);
  PutLe(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  PutLe(f, data, 4);
}

// Writes a 16-bit stereo WAV whose frame i, channel c is value(i, c).
inline bool WriteStereo16Wav(const std::string& path, uint32_t rate, int64_t frames,
                             const std::function<int16_t(int64_t, int)>& value) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  PutStereo16WavHeader(f, rate, frames);
  std::vector<int16_t> buf(2 * 4096);
  for (int64_t i = 0; i < frames; i += 4096) {
    const int64_t n = std::min<int64_t>(4096, frames - i);
    for (int64_t j = 0; j < n; ++j) {
      buf[static_cast<size_t>(2 * j)] = value(i + j, 0);
      buf[static_cast<size_t>(2 * j + 1)] = value(i + j, 1);
    }
    std::fwrite(buf.data(), 4, static_cast<size_t>(n), f);
  }
  return std::fclose(f) == 0;
}

// A positive whole number from the environment, else the fallback.
inline int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : fallback;
  return n > 0 ? n : fallback;
}

struct Times {
  double min = 0, median = 0;  // milliseconds
};

// Min and median of `run` over RX_BENCH_REPEATS runs (default `repeats`);
// `before`, when given, runs untimed ahead of each run.
inline Times MeasureMs(const std::function<void()>& run, int repeats,
                       const std::function<void()>& before = {}) {
  std::vector<double> t;
  for (int i = 0, n = EnvInt("RX_BENCH_REPEATS", repeats); i < n; ++i) {
    if (before) before();
    const auto start = Clock::now();
    run();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return {Min(t), Median(t)};
}

// The folder a run writes into, and everything in it, removed whatever
// way the run ends short of a signal.
struct RemoveFolder {
  const char* path;
  ~RemoveFolder() {
    const std::string rm = std::string("rm -rf ") + path;
    if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path);
  }
};

}  // namespace bench
