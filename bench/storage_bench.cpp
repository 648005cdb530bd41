// Sample cursors over a large disk sample against `pread` of the same file
// in the same pattern: 256 KiB pieces in order (one cache page each), and
// 8 KiB at random places (the same places for both).
//
//   storage_bench [--benchmark_...]     RX_BENCH_MB=1024 (file size), RX_BENCH_DIR=/tmp
//                                       RX_BENCH_REPEATS=5
//
// Prints, after the runs, min and median of each and the ratios of the
// cursor's times to the pread times (1.0 = as fast as pread).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/playback/dither.h"
#include "engine/storage/cursor.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

namespace {

using namespace rx;

struct BenchSample {
  SampleInfo* sample = nullptr;
  std::string path;
};

BenchSample g_short;  // 16-bit stereo
BenchSample g_float;  // 32-bit float stereo
std::map<std::string, std::vector<double>> g_seconds;     // wall time of each repetition
std::map<std::string, std::vector<double>> g_cpuSeconds;  // and its thread CPU time
std::mutex g_ratesMutex;

int Repeats() {
  const char* r = std::getenv("RX_BENCH_REPEATS");
  const int n = r != nullptr ? std::atoi(r) : 5;
  return n > 0 ? n : 5;
}

int64_t BenchBytes() {
  const char* mb = std::getenv("RX_BENCH_MB");
  const int64_t n = mb != nullptr ? std::atoll(mb) : 1024;
  return (n > 0 ? n : 1024) * 1024 * 1024;
}

std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d != nullptr && *d) return d;
  d = std::getenv("TMPDIR");
  return (d != nullptr && *d) ? d : "/tmp";
}

BenchSample MakeSample(const std::string& name, int bits) {
  BenchSample b;
  b.path = BenchDir() + "/" + name;
  SampleRequest req;
  req.bits = bits;
  req.frames = BenchBytes() / (bits / 8) / 2;
  req.flags = kSiDisk | kSiWaveFile | kSiStereo;
  b.sample = CreateSample(nullptr, req, b.path, 1);
  if (b.sample == nullptr) {
    std::fprintf(stderr, "cannot create %s\n", b.path.c_str());
    std::exit(1);
  }
  // Give the file real contents so that every read touches data.
  VPointer* vp = CreateVPointerAuto(b.sample, 0, kCursorWrite, __FILE__, __LINE__, 0);
  const int64_t n = b.sample->si_Size;
  for (int64_t i = 0; i < n; ++i) WriteVPointerSample16(vp, static_cast<float>((i * 13) % 20000 - 10000));
  FreeVPointer(vp, __FILE__, __LINE__);
  WriteAllPagesForSI(nullptr, b.sample, 1);
  return b;
}

void Record(benchmark::State& state, int64_t bytes, int64_t width) {
  state.SetBytesProcessed(bytes);
  state.counters["values/s"] = benchmark::Counter(
      static_cast<double>(bytes) / static_cast<double>(width), benchmark::Counter::kIsRate);
}


// ---- sequential ------------------------------------------------------------------------

void SeqRead(benchmark::State& state, BenchSample* b) {
  const int64_t n = b->sample->si_Size;
  const int64_t width = b->sample->si_Width;
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    VPointer* vp = CreateVPointerAuto(b->sample, 0, 0, __FILE__, __LINE__, 0);
    double local = 0.0;
    for (int64_t i = 0; i < n; ++i) local += ReadVPointerSample16(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    sum += local;
    bytes += n * width;
  }
  benchmark::DoNotOptimize(sum);
  Record(state, bytes, width);
}

void SeqWrite(benchmark::State& state, BenchSample* b, bool dither) {
  const int64_t n = b->sample->si_Size;
  const int64_t width = b->sample->si_Width;
  int64_t bytes = 0;
  for (auto _ : state) {
    VPointer* vp = CreateVPointerAuto(b->sample, 0, kCursorWrite, __FILE__, __LINE__, 0);
    if (dither) {
      for (int64_t i = 0; i < n; ++i) WriteVPointerSampleDithered(vp, static_cast<float>(i & 0x3fff) + 0.25f);
    } else {
      for (int64_t i = 0; i < n; ++i) WriteVPointerSample16(vp, static_cast<float>(i & 0x3fff));
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    WriteAllPagesForSI(nullptr, b->sample, 0);
    bytes += n * width;
  }
  Record(state, bytes, width);
}

// ---- random runs --------------------------------------------------------------------------

constexpr int64_t kRun = 4096;  // values read or written at each random position
constexpr int kRandomRuns = 2048;

void RandomRead(benchmark::State& state, BenchSample* b) {
  const int64_t n = b->sample->si_Size;
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<int64_t> pos(0, n - kRun - 1);
  VPointer* vp = CreateVPointerAuto(b->sample, 0, 0, __FILE__, __LINE__, 0);
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    double local = 0.0;
    for (int r = 0; r < kRandomRuns; ++r) {
      MovePointer(vp, pos(gen));
      for (int64_t i = 0; i < kRun; ++i) local += ReadVPointerSample16(vp);
      bytes += kRun * b->sample->si_Width;
    }
    sum += local;
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  benchmark::DoNotOptimize(sum);
  Record(state, bytes, b->sample->si_Width);
}

void RandomWrite(benchmark::State& state, BenchSample* b, bool dither) {
  const int64_t n = b->sample->si_Size;
  std::mt19937_64 gen(7);
  std::uniform_int_distribution<int64_t> pos(0, n - kRun - 1);
  VPointer* vp = CreateVPointerAuto(b->sample, 0, kCursorWrite, __FILE__, __LINE__, 0);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (int r = 0; r < 256; ++r) {
      MovePointer(vp, pos(gen));
      for (int64_t i = 0; i < kRun; ++i) {
        if (dither) WriteVPointerSampleDithered(vp, static_cast<float>(i) + 0.5f);
        else WriteVPointerSample16(vp, static_cast<float>(i));
      }
      bytes += kRun * b->sample->si_Width;
    }
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  WriteAllPagesForSI(nullptr, b->sample, 0);
  Record(state, bytes, b->sample->si_Width);
}

// ---- the limit: pread of the same bytes in the same pattern ---------------------------------

// 256 KiB pieces in order, as the cursor takes one page after the other.
// Each value is added to a double held in a register, as the cursor loops
// add theirs, so that both sides do the same work per value and the
// difference is what the cursor costs.
void PreadSeq(benchmark::State& state, BenchSample* b) {
  const int64_t total = b->sample->si_Size * 2;
  std::vector<int16_t> buf(SamplePageSize / 2);
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = ::open(b->path.c_str(), O_RDONLY);
    double local = 0.0;
    for (int64_t off = 0; off < total;) {
      const ssize_t got = ::pread(fd, buf.data(), static_cast<size_t>(std::min<int64_t>(SamplePageSize, total - off)), 44 + off);
      if (got <= 0) break;
      // A sum of its own per piece: xmm registers do not live across the
      // pread call, and one sum for the whole file would be kept in memory.
      const int16_t* p = buf.data();
      double piece = 0.0;
      for (ssize_t i = 0; i < got / 2; ++i) piece += p[i];
      local += piece;
      off += got;
    }
    ::close(fd);
    sum += local;
    bytes += total;
  }
  benchmark::DoNotOptimize(sum);
  Record(state, bytes, 2);
}

// 8 KiB at the places RandomRead goes to (same seed, same order).
void PreadRandom(benchmark::State& state, BenchSample* b) {
  const int64_t n = b->sample->si_Size;
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<int64_t> pos(0, n - kRun - 1);
  std::vector<int16_t> buf(kRun);
  const int fd = ::open(b->path.c_str(), O_RDONLY);
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    double local = 0.0;
    for (int r = 0; r < kRandomRuns; ++r) {
      const ssize_t got = ::pread(fd, buf.data(), kRun * 2, 44 + pos(gen) * 2);
      const int16_t* p = buf.data();
      double piece = 0.0;
      for (ssize_t i = 0; i < got / 2; ++i) piece += p[i];
      local += piece;
      bytes += kRun * 2;
    }
    sum += local;
  }
  ::close(fd);
  benchmark::DoNotOptimize(sum);
  Record(state, bytes, 2);
}

// The wall time of each repetition, for min and median at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::lock_guard<std::mutex> lock(g_ratesMutex);
      g_seconds[r.run_name.function_name].push_back(r.real_accumulated_time);
      g_cpuSeconds[r.run_name.function_name].push_back(r.cpu_accumulated_time);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double Min(std::vector<double> v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

void PrintRatio(const char* what, const char* cursor, const char* reference) {
  const std::vector<double>& c = g_seconds[cursor];
  const std::vector<double>& r = g_seconds[reference];
  if (c.empty() || r.empty()) return;
  std::printf("%-28s cursor min %8.1f ms median %8.1f ms | pread min %8.1f ms median %8.1f ms | "
              "ratio of medians %.2f, of mins %.2f\n",
              what, 1e3 * Min(c), 1e3 * Median(c), 1e3 * Min(r), 1e3 * Median(r), Median(c) / Median(r),
              Min(c) / Min(r));
  // On a busy machine the wall times carry the waits for a core; the CPU
  // times of the single thread (system time of its reads included) do not.
  const std::vector<double>& cc = g_cpuSeconds[cursor];
  const std::vector<double>& rc = g_cpuSeconds[reference];
  std::printf("%-28s cpu    min %8.1f ms median %8.1f ms | pread min %8.1f ms median %8.1f ms | "
              "ratio of medians %.2f, of mins %.2f\n",
              "", 1e3 * Min(cc), 1e3 * Median(cc), 1e3 * Min(rc), 1e3 * Median(rc),
              Median(cc) / Median(rc), Min(cc) / Min(rc));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (InitSystemBase() != 1) return 1;
  SetPageLimit(15);
  SetDitherSettings({0.5f, kDitherTriangular});
  SetupDitherNoise();
  std::fprintf(stderr, "preparing %lld MiB samples in %s ...\n",
               static_cast<long long>(BenchBytes() >> 20), BenchDir().c_str());
  g_short = MakeSample("rx_bench_16.wav", 16);
  g_float = MakeSample("rx_bench_32.wav", 32);

  auto reg = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(Repeats())
        ->ReportAggregatesOnly(false)
        ->UseRealTime();
  };
  // The reference and the cursor alternate, so that both meet the same system cache.
  reg("pread_seq_16", [](benchmark::State& s) { PreadSeq(s, &g_short); });
  reg("cursor_seq_read_16", [](benchmark::State& s) { SeqRead(s, &g_short); });
  reg("cursor_seq_read_float", [](benchmark::State& s) { SeqRead(s, &g_float); });
  reg("cursor_seq_write_16", [](benchmark::State& s) { SeqWrite(s, &g_short, false); });
  reg("cursor_seq_write_16_dither", [](benchmark::State& s) { SeqWrite(s, &g_short, true); });
  reg("cursor_seq_write_float", [](benchmark::State& s) { SeqWrite(s, &g_float, false); });
  reg("pread_random_8k_16", [](benchmark::State& s) { PreadRandom(s, &g_short); });
  reg("cursor_random_read_16", [](benchmark::State& s) { RandomRead(s, &g_short); });
  reg("cursor_random_read_float", [](benchmark::State& s) { RandomRead(s, &g_float); });
  reg("cursor_random_write_16", [](benchmark::State& s) { RandomWrite(s, &g_short, false); });
  reg("cursor_random_write_16_dither", [](benchmark::State& s) { RandomWrite(s, &g_short, true); });

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  PrintRatio("sequential 16-bit read", "cursor_seq_read_16", "pread_seq_16");
  PrintRatio("random 8 KiB 16-bit read", "cursor_random_read_16", "pread_random_8k_16");
  for (BenchSample* b : {&g_short, &g_float}) {
    DeleteSample(nullptr, b->sample, 0);
    std::remove(b->path.c_str());
  }
  FreeSystemBase();
  benchmark::Shutdown();
  return 0;
}
