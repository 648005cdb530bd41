// The simple effects against sox on the same material: 44.1 kHz stereo
// float, 16384-frame blocks through the parametric and graphic equalisers,
// the low-cut filter, the compressor, the echo and the vintage reverb, each
// timed as x-real-time (audio seconds per second of processing) beside the
// sox effect that does the nearest work (`equalizer`, `compand`, `echo`,
// `reverb`) reading the same file and writing nowhere.
//
//   simple_effects_bench   RX_BENCH_SECONDS=120 (length of the material),
//                          RX_BENCH_DIR=$TMPDIR or /tmp, RX_BENCH_REPEATS=3
//
// Prints min and median of each and the ratio of the medians (ours / sox;
// above 1 is faster than sox). The file sox reads lies in one folder that
// is removed at the end.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kBlockFrames = 16384;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : fallback;
  return n > 0 ? n : fallback;
}

std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d && *d) return d;
  d = std::getenv("TMPDIR");
  return d && *d ? d : "/tmp";
}

// Music-like material: a few tones under noise, within full scale.
std::vector<float> Material(int seconds) {
  std::vector<float> v(static_cast<size_t>(seconds) * kRate * 2);
  uint32_t seed = 12345;
  for (size_t i = 0; i < v.size() / 2; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.1;
    const double t = static_cast<double>(i) / kRate;
    const double s = 0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 1500 * t) + noise;
    v[2 * i] = static_cast<float>(s);
    v[2 * i + 1] = static_cast<float>(s * 0.9);
  }
  return v;
}

bool WriteFloatWave(const std::string& path, const std::vector<float>& v) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t data = static_cast<uint32_t>(v.size() * 4);
  auto u32 = [&](uint32_t x) { std::fwrite(&x, 4, 1, f); };
  auto u16 = [&](uint16_t x) { std::fwrite(&x, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(data + 36);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16); u16(3); u16(2); u32(kRate); u32(kRate * 8); u16(8); u16(32);
  std::fwrite("data", 1, 4, f);
  u32(data);
  const bool ok = std::fwrite(v.data(), 4, v.size(), f) == v.size();
  return std::fclose(f) == 0 && ok;
}

struct Figures {
  double min = 0, median = 0;
};

Figures Measure(int repeats, const std::function<bool()>& run) {
  std::vector<double> t;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    if (!run()) return {};
    t.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

// Runs a program with arguments, output discarded; true on exit code 0.
bool Run(const std::vector<std::string>& args) {
  std::fflush(nullptr);  // the child must not print our buffered lines again
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Case {
  const char* name;
  AudioEffectId id;
  std::function<void(CAudioEffect*)> configure;
  std::vector<std::string> sox;  // the sox effect and its arguments
};

std::vector<Case> Cases() {
  return {
      {"parametric EQ", 102,
       [](CAudioEffect* e) {
         e->SetParameterValueById(10, 6);
         e->SetParameterValueById(30, -6);
         e->SetParameterValueById(40, 3);
         e->SetParameterValueById(20, 4);
       },
       {"equalizer", "100", "1q", "6", "equalizer", "1000", "1q", "-6", "equalizer", "5000", "1q", "3",
        "equalizer", "10000", "1q", "4"}},
      {"graphic EQ", 101,
       [](CAudioEffect* e) {
         for (int b = 0; b < 10; ++b) e->SetParameterValueById(b, b % 2 ? 3.0f : -3.0f);
       },
       {"equalizer", "60", "1q", "-3", "equalizer", "170", "1q", "3", "equalizer", "310", "1q", "-3", "equalizer",
        "600", "1q", "3", "equalizer", "800", "1q", "-3", "equalizer", "1000", "1q", "3", "equalizer", "3000",
        "1q", "-3", "equalizer", "6000", "1q", "3", "equalizer", "12000", "1q", "-3", "equalizer", "16000", "1q",
        "3"}},
      {"low-cut filter", 124, [](CAudioEffect*) {}, {"equalizer", "200", "4q", "-16"}},
      {"compressor", 81,
       [](CAudioEffect* e) {
         e->SetParameterValueById(0, 3);
         e->SetParameterValueById(1, -12);
       },
       {"compand", "0.02,0.1", "-60,-60,-12,-8,0,-4", "0", "-90"}},
      {"echo", 47,
       [](CAudioEffect* e) {
         e->SetParameterValueById(1, 22050);
         e->SetParameterValueById(2, 3);
       },
       {"echo", "0.8", "0.9", "250", "0.5", "500", "0.25", "750", "0.125"}},
      {"vintage reverb", 22,
       [](CAudioEffect* e) {
         e->SetParameterValueById(5, 0);
         e->SetParameterValueById(0, 25);
         e->SetParameterValueById(1, 2000);
       },
       {"reverb", "50"}},
  };
}

}  // namespace

int main() {
  const int seconds = EnvInt("RX_BENCH_SECONDS", 120);
  const int repeats = EnvInt("RX_BENCH_REPEATS", 3);
  RegisterSimpleEffects();
  const std::vector<float> material = Material(seconds);
  std::vector<float> work(static_cast<size_t>(kBlockFrames) * 2);

  const std::filesystem::path dir = std::filesystem::path(BenchDir()) / ("rx-simple-effects-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string wave = (dir / "material.wav").string();
  const bool haveSox = WriteFloatWave(wave, material) && Run({"sox", "--version"});
  std::printf("%d s of 44.1 kHz stereo float, %d-frame blocks, %d runs each; x-real-time min / median\n", seconds,
              kBlockFrames, repeats);
  std::printf("%-16s %18s %18s %8s\n", "effect", "restorix", "sox", "ratio");
  for (const Case& c : Cases()) {
    CAudioEffect* e = CreateAudioEffect(c.id);
    if (!e) {
      std::printf("%-16s not made\n", c.name);
      continue;
    }
    e->SetOn(true);
    c.configure(e);
    e->SetProperty(4, 7);
    e->SetProperty(5, 7);
    TAFXStreamInfo s;
    s.flags = 0x40;
    s.contextKind = 3;
    e->GlobalPlayStart(&s);
    e->LocalPlayStart(0);
    const Figures ours = Measure(repeats, [&] {
      for (size_t at = 0; at + work.size() <= material.size(); at += work.size()) {
        std::memcpy(work.data(), material.data() + at, work.size() * 4);
        if (e->ProcessBlock(reinterpret_cast<uint8_t*>(work.data()), static_cast<int32_t>(work.size() * 4), nullptr) < 0)
          return false;
      }
      return true;
    });
    e->Release(true);
    Figures theirs;
    if (haveSox) {
      std::vector<std::string> args = {"sox", "-q", wave, "-t", "null", "-"};
      args.insert(args.end(), c.sox.begin(), c.sox.end());
      theirs = Measure(repeats, [&] { return Run(args); });
    }
    auto xrt = [&](double t) { return t > 0 ? seconds / t : 0.0; };
    const double ratio = theirs.median > 0 ? theirs.median / ours.median : 0.0;
    std::printf("%-16s %8.1f / %7.1f %8.1f / %7.1f %8.2f\n", c.name, xrt(ours.min), xrt(ours.median),
                xrt(theirs.min), xrt(theirs.median), ratio);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
