// Import and export of a large 16-bit stereo WAV against copies of the same
// file on the same disk: `dd bs=1M` (a user-space copy, the limit an import
// can reach), `cp` (which may copy inside the kernel) and, where installed,
// `sox` doing the same conversion.
//
//   import_bench          RX_BENCH_MB=1024 (file size), RX_BENCH_DIR=$TMPDIR or /tmp,
//                         RX_BENCH_REPEATS=5, RX_BENCH_STEPS=dd,cp,import,sox,export
//                         (the steps to time; dd always),
//                         RX_BENCH_SCAN=plain|sse2|avx2 (the overview scan's build)
//
// Warm page cache for every step: the source is written, flushed and read
// once before any timing, so that no step reads the disk. No timed step
// syncs (a sync would also flush whatever the step before left dirty), but
// the writes of each step are flushed, untimed, before the next one starts.
// The steps take turns, one run of each per round, so that a machine whose
// load changes while the benchmark runs slows all of them alike. Prints min
// and median of the wall time and the median processor time (user and
// system, the writer thread's and dd's included) of each, with the ratios
// to dd (of the minimums, of the medians, the median of each round's own
// ratio, and of the processor times); run it under `taskset -c 0` and `taskset -c 0,1` for one and two
// cores. Everything it writes lies in one folder that is removed at the end.
#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/import/exporter.h"
#include "engine/import/rawimport.h"
#include "engine/project/overview_scan.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/systembase.h"

namespace {

using namespace rx;
using Clock = std::chrono::steady_clock;

int64_t BenchBytes() {
  const char* mb = std::getenv("RX_BENCH_MB");
  const int64_t n = mb != nullptr ? std::atoll(mb) : 1024;
  return (n > 0 ? n : 1024) * 1024 * 1024;
}

int Repeats() {
  const char* r = std::getenv("RX_BENCH_REPEATS");
  const int n = r != nullptr ? std::atoi(r) : 5;
  return n > 0 ? n : 5;
}

std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d != nullptr && *d) return d;
  d = std::getenv("TMPDIR");
  return (d != nullptr && *d) ? d : "/tmp";
}

// 16-bit PCM, or 32-bit float (values within full scale) when `floats`.
bool MakeWave(const std::string& path, int64_t dataBytes, bool floats) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint16_t width = floats ? 4 : 2;
  std::fwrite("RIFF", 1, 4, f);
  u32(static_cast<uint32_t>(dataBytes + 36));
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16); u16(floats ? 3 : 1); u16(2); u32(44100); u32(44100u * 2 * width); u16(2 * width);
  u16(floats ? 32 : 16);
  std::fwrite("data", 1, 4, f);
  u32(static_cast<uint32_t>(dataBytes));
  std::vector<uint8_t> block(8 * 1024 * 1024);
  for (size_t i = 0; i < block.size() / width; ++i) {
    if (floats) {
      const float v = static_cast<float>(static_cast<int16_t>(i * 31)) / 32768.0f * 0.9f;
      std::memcpy(&block[i * 4], &v, 4);
    } else {
      const int16_t v = static_cast<int16_t>(i * 31);
      std::memcpy(&block[i * 2], &v, 2);
    }
  }
  for (int64_t done = 0; done < dataBytes;) {
    const int64_t n = std::min<int64_t>(dataBytes - done, static_cast<int64_t>(block.size()));
    if (std::fwrite(block.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) break;
    done += n;
  }
  return std::fclose(f) == 0;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Processor seconds of this process (all its threads) and of the children
// it waited for.
double CpuSeconds() {
  auto sec = [](const struct rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  struct rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return sec(self) + sec(children);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

struct Step {
  Step(std::string n, std::function<bool()> r, std::function<void()> a)
      : name(std::move(n)), run(std::move(r)), after(std::move(a)) {}
  std::string name;
  std::function<bool()> run;
  std::function<void()> after;  // untimed: removes what the run wrote
  std::vector<double> seconds, cpu;
  bool failed = false;
  double Min() const { return seconds.empty() ? 0.0 : *std::min_element(seconds.begin(), seconds.end()); }
  double MedianWall() const { return Median(seconds); }
  double MedianCpu() const { return Median(cpu); }
};

void RunOnce(Step& s) {
  if (s.failed) return;
  ::sync();
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  if (!s.run()) s.failed = true;
  s.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  s.cpu.push_back(CpuSeconds() - cpu0);
  if (s.after) s.after();
}

void Print(const Step& t, double mb, const Step* reference) {
  if (t.seconds.empty()) return;
  std::printf("%-14s min %7.3f s  median %7.3f s  %6.0f MB/s  cpu %6.3f s", t.name.c_str(), t.Min(), t.MedianWall(),
              mb / t.MedianWall(), t.MedianCpu());
  if (reference != nullptr && reference != &t && !reference->seconds.empty()) {
    // Runs of the same round met the same load: their ratios, paired.
    std::vector<double> paired;
    for (size_t i = 0; i < t.seconds.size() && i < reference->seconds.size(); ++i) {
      if (reference->seconds[i] > 0) paired.push_back(t.seconds[i] / reference->seconds[i]);
    }
    std::printf("  / %s: min %.2f median %.2f paired %.2f cpu %.2f", reference->name.c_str(),
                t.Min() / reference->Min(), t.MedianWall() / reference->MedianWall(), Median(paired),
                t.MedianCpu() / reference->MedianCpu());
  }
  std::printf("%s\n", t.failed ? "  (FAILED)" : "");
}

bool Wanted(const char* step) {
  const char* steps = std::getenv("RX_BENCH_STEPS");
  if (steps == nullptr || *steps == 0 || std::strcmp(step, "dd") == 0) return true;
  const std::string list = std::string(",") + steps + ",";
  return list.find(std::string(",") + step + ",") != std::string::npos;
}

int CoresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The overview scan's build RX_BENCH_SCAN names; false when it cannot run.
bool ChooseScan() {
  const char* name = std::getenv("RX_BENCH_SCAN");
  if (name == nullptr || *name == 0) return true;
  for (OverviewScanPath path : {OverviewScanPath::kScalar, OverviewScanPath::kSse2, OverviewScanPath::kAvx2}) {
    if (strcasecmp(name, OverviewScanPathName(path)) == 0) return ForceOverviewScanPath(path);
  }
  return false;
}

}  // namespace

int main() {
  if (!ChooseScan()) {
    std::fprintf(stderr, "RX_BENCH_SCAN: no such build here (plain, sse2, avx2)\n");
    return 1;
  }
  if (InitSystemBase() != 1) return 1;
  const int64_t bytes = BenchBytes();
  const int repeats = Repeats();
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::string pattern = BenchDir() + "/rx_import_benchXXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a folder in %s\n", BenchDir().c_str());
    return 1;
  }
  const std::string dir = pattern + "/";
  const std::string src = dir + "source.wav";
  const std::string srcFloat = dir + "source_float.wav";
  const std::string copy = dir + "copy.wav";
  const std::string out = dir + "out.wav";
  const std::string importDir = dir + "import/";
  std::fprintf(stderr, "preparing a %.0f MiB WAV in %s ...\n", mb, dir.c_str());
  if (!MakeWave(src, bytes, false) || !MakeWave(srcFloat, bytes, true)) {
    std::fprintf(stderr, "cannot write %s\n", src.c_str());
    std::filesystem::remove_all(pattern);
    return 1;
  }
  // Read once so that every step finds the source in the page cache.
  (void)std::system(("cat " + Quoted(src) + " " + Quoted(srcFloat) + " > /dev/null").c_str());
  auto removeCopy = [&] { std::remove(copy.c_str()); };
  auto removeOut = [&] { std::remove(out.c_str()); };
  auto shell = [](const std::string& cmd) { return [cmd] { return std::system(cmd.c_str()) == 0; }; };
  const bool haveSox = std::system("sox --version > /dev/null 2>&1") == 0;

  // The import copies the file into the import folder and builds the overview.
  // The exports: the 16-bit project as it is, and a float project as 24-bit
  // PCM, both imported once into a folder of their own.
  const std::string exportDir = dir + "exports/";
  std::filesystem::create_directories(exportDir);
  SetImportTargetFolder(exportDir);
  ProjektInfo* project16 = Wanted("export") ? OpenAudioFile(nullptr, src, 0, 0, kOpenCheck) : nullptr;
  ProjektInfo* projectFloat = Wanted("export") ? OpenAudioFile(nullptr, srcFloat, 0, 0, kOpenCheck) : nullptr;
  std::filesystem::create_directories(importDir);
  SetImportTargetFolder(importDir);
  ProjektInfo* imported = nullptr;

  std::vector<Step> steps;
  steps.emplace_back(Step{"dd bs=1M", shell("dd if=" + Quoted(src) + " of=" + Quoted(copy) + " bs=1M status=none"),
                   removeCopy});
  if (Wanted("cp")) steps.emplace_back(Step{"cp", shell("cp " + Quoted(src) + " " + Quoted(copy)), removeCopy});
  if (Wanted("import")) {
    steps.emplace_back(Step{"import",
                     [&] {
                       imported = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
                       return imported != nullptr && WriteAllPagesForProjekt(imported) == 1;
                     },
                     [&] {
                       if (imported != nullptr) CloseProjektAndFiles(imported);
                       imported = nullptr;
                       std::filesystem::remove_all(importDir);
                       std::filesystem::create_directories(importDir);
                     }});
  }
  if (haveSox && Wanted("sox")) {
    steps.emplace_back(Step{"sox (16-bit)", shell("sox -V1 " + Quoted(src) + " " + Quoted(copy)), removeCopy});
    if (projectFloat != nullptr) {
      steps.emplace_back(
          Step{"sox -b 24", shell("sox -V1 " + Quoted(srcFloat) + " -b 24 " + Quoted(copy)), removeCopy});
    }
  }
  if (project16 != nullptr) {
    steps.emplace_back(Step{"export", [&] { return SaveProjektToFile(out, project16) == 1; }, removeOut});
  }
  if (projectFloat != nullptr) {
    steps.emplace_back(Step{"export 24-bit", [&] { return WriteFloatAsPcmFile(out, projectFloat, 2, 24) == 1; },
                     removeOut});
  }
  for (int round = 0; round < repeats; ++round) {
    for (Step& s : steps) RunOnce(s);
  }
  if (project16 != nullptr) CloseProjektAndFiles(project16);
  if (projectFloat != nullptr) CloseProjektAndFiles(projectFloat);
  std::filesystem::remove_all(importDir);

  std::printf("%.0f MiB of 16-bit stereo and of 32-bit float (MB/s of the source), %d runs each, %d core(s), "
              "warm page cache, overview scan %s\n",
              mb, repeats, CoresAllowed(), OverviewScanPathName(OverviewScanPathInUse()));
  bool failed = false;
  auto find = [&](const char* name) -> const Step* {
    for (const Step& s : steps) {
      if (s.name == name) return &s;
    }
    return nullptr;
  };
  for (const Step& s : steps) {
    Print(s, mb, &steps[0]);
    failed = failed || s.failed;
  }
  const Step *import = find("import"), *sox16 = find("sox (16-bit)");
  const Step *export24 = find("export 24-bit"), *sox24 = find("sox -b 24");
  if (import != nullptr && sox16 != nullptr) Print(*import, mb, sox16);
  if (export24 != nullptr && sox24 != nullptr) Print(*export24, mb, sox24);
  std::filesystem::remove_all(pattern);
  FreeSystemBase();
  return failed ? 1 : 0;
}
