// Sample cursors over a large disk sample against a plain buffered read of
// the same file.
//
//   storage_bench [--benchmark_...]     RX_BENCH_MB=1024 (file size), RX_BENCH_DIR=/tmp
//
// Prints, after the runs, the ratio of the cursor's sequential read rate to
// the plain read rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/services/storage_dither.h"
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
std::map<std::string, double> g_rates;    // MB/s of each run (wall clock)
std::map<std::string, double> g_cpuTimes; // CPU seconds of each run
std::mutex g_ratesMutex;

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

void StoreRate(const std::string& name, double mbPerSecond) {
  std::lock_guard<std::mutex> lock(g_ratesMutex);
  g_rates[name] = mbPerSecond;
}

// ---- sequential ------------------------------------------------------------------------

void SeqRead(benchmark::State& state, BenchSample* b) {
  const int64_t n = b->sample->si_Size;
  const int64_t width = b->sample->si_Width;
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    VPointer* vp = CreateVPointerAuto(b->sample, 0, 0, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < n; ++i) sum += ReadVPointerSample16(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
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

void RandomRead(benchmark::State& state, BenchSample* b) {
  const int64_t n = b->sample->si_Size;
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<int64_t> pos(0, n - kRun - 1);
  VPointer* vp = CreateVPointerAuto(b->sample, 0, 0, __FILE__, __LINE__, 0);
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (int r = 0; r < 256; ++r) {
      MovePointer(vp, pos(gen));
      for (int64_t i = 0; i < kRun; ++i) sum += ReadVPointerSample16(vp);
      bytes += kRun * b->sample->si_Width;
    }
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

// ---- the limit: a plain buffered read of the same file ---------------------------------------

void PlainRead(benchmark::State& state, BenchSample* b) {
  std::vector<int16_t> buf(512 * 1024);
  double sum = 0.0;
  int64_t bytes = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(b->path.c_str(), "rb");
    std::fseek(f, 44, SEEK_SET);
    size_t got;
    while ((got = std::fread(buf.data(), 2, buf.size(), f)) > 0) {
      for (size_t i = 0; i < got; ++i) sum += buf[i];
      bytes += static_cast<int64_t>(got) * 2;
    }
    std::fclose(f);
  }
  benchmark::DoNotOptimize(sum);
  Record(state, bytes, 2);
}

// Each run's MB/s for the ratio printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) StoreRate(r.benchmark_name(), it->second.value / (1024.0 * 1024.0));
      std::lock_guard<std::mutex> lock(g_ratesMutex);
      g_cpuTimes[r.benchmark_name()] = r.cpu_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (InitSystemBase() != 1) return 1;
  SetPageLimit(15);
  FillDitherNoiseTable(3, 0.5);
  std::fprintf(stderr, "preparing %lld MiB samples in %s ...\n",
               static_cast<long long>(BenchBytes() >> 20), BenchDir().c_str());
  g_short = MakeSample("rx_bench_16.wav", 16);
  g_float = MakeSample("rx_bench_32.wav", 32);

  auto reg = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  };
  reg("plain_read_16", [](benchmark::State& s) { PlainRead(s, &g_short); });
  reg("cursor_seq_read_16", [](benchmark::State& s) { SeqRead(s, &g_short); });
  reg("cursor_seq_read_float", [](benchmark::State& s) { SeqRead(s, &g_float); });
  reg("cursor_seq_write_16", [](benchmark::State& s) { SeqWrite(s, &g_short, false); });
  reg("cursor_seq_write_16_dither", [](benchmark::State& s) { SeqWrite(s, &g_short, true); });
  reg("cursor_seq_write_float", [](benchmark::State& s) { SeqWrite(s, &g_float, false); });
  reg("cursor_random_read_16", [](benchmark::State& s) { RandomRead(s, &g_short); });
  reg("cursor_random_read_float", [](benchmark::State& s) { RandomRead(s, &g_float); });
  reg("cursor_random_write_16", [](benchmark::State& s) { RandomWrite(s, &g_short, false); });
  reg("cursor_random_write_16_dither", [](benchmark::State& s) { RandomWrite(s, &g_short, true); });
  // Once more after the cursor runs, so that both reads meet the same system cache.
  reg("plain_read_16_again", [](benchmark::State& s) { PlainRead(s, &g_short); });

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  double plain = 0.0;
  for (const char* name : {"plain_read_16/1/iterations:1/real_time",
                           "plain_read_16_again/1/iterations:1/real_time"}) {
    const auto it = g_rates.find(name);
    if (it != g_rates.end()) plain = std::max(plain, it->second);
  }
  const std::string seqName = "cursor_seq_read_16/1/iterations:1/real_time";
  const auto seq = g_rates.find(seqName);
  if (plain > 0.0 && seq != g_rates.end()) {
    std::printf("\ncursor sequential 16-bit read: %.0f MB/s, plain buffered read (faster of "
                "two): %.0f MB/s, ratio %.2f\n",
                seq->second, plain, seq->second / plain);
    // Both read the same bytes, so their CPU times compare directly; this ratio
    // does not depend on the disk.
    double plainCpu = 0.0;
    for (const char* name : {"plain_read_16/1/iterations:1/real_time",
                             "plain_read_16_again/1/iterations:1/real_time"}) {
      const auto it = g_cpuTimes.find(name);
      if (it != g_cpuTimes.end() && (plainCpu == 0.0 || it->second < plainCpu)) plainCpu = it->second;
    }
    const double seqCpu = g_cpuTimes[seqName];
    if (plainCpu > 0.0 && seqCpu > 0.0) {
      std::printf("CPU time per byte, plain / cursor: ratio %.2f\n", plainCpu / seqCpu);
    }
  }
  for (BenchSample* b : {&g_short, &g_float}) {
    DeleteSample(nullptr, b->sample, 0);
    std::remove(b->path.c_str());
  }
  FreeSystemBase();
  benchmark::Shutdown();
  return 0;
}
