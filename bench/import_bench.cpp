// Import and export of a large 16-bit stereo WAV against `cp` of the same
// file on the same disk, which is the limit both can reach.
//
//   import_bench          RX_BENCH_MB=1024 (file size), RX_BENCH_DIR=$TMPDIR or /tmp
//
// Prints MB/s of each and their ratios to cp.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/import/exporter.h"
#include "engine/import/rawimport.h"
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

std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d != nullptr && *d) return d;
  d = std::getenv("TMPDIR");
  return (d != nullptr && *d) ? d : "/tmp";
}

bool MakeWave(const std::string& path, int64_t dataBytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(static_cast<uint32_t>(dataBytes + 36));
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16); u16(1); u16(2); u32(44100); u32(176400); u16(4); u16(16);
  std::fwrite("data", 1, 4, f);
  u32(static_cast<uint32_t>(dataBytes));
  std::vector<int16_t> block(4 * 1024 * 1024);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 31);
  for (int64_t done = 0; done < dataBytes;) {
    const int64_t n = std::min<int64_t>(dataBytes - done, static_cast<int64_t>(block.size() * 2));
    if (std::fwrite(block.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) break;
    done += n;
  }
  return std::fclose(f) == 0;
}

double Seconds(Clock::time_point a) {
  return std::chrono::duration<double>(Clock::now() - a).count();
}

}  // namespace

int main() {
  if (InitSystemBase() != 1) return 1;
  const int64_t bytes = BenchBytes();
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  const std::string dir = BenchDir() + "/";
  const std::string src = dir + "rx_import_bench.wav";
  std::fprintf(stderr, "preparing a %.0f MiB WAV in %s ...\n", mb, dir.c_str());
  if (!MakeWave(src, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", src.c_str());
    return 1;
  }

  auto t = Clock::now();
  const std::string cmd = "cp '" + src + "' '" + dir + "rx_import_bench_cp.wav' && sync";
  if (std::system(cmd.c_str()) != 0) return 1;
  const double cpRate = mb / Seconds(t);
  std::remove((dir + "rx_import_bench_cp.wav").c_str());

  SetImportTargetFolder(dir);
  t = Clock::now();
  ProjektInfo* p = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
  if (p == nullptr) {
    std::fprintf(stderr, "import failed\n");
    return 1;
  }
  WriteAllPagesForProjekt(p);
  (void)std::system("sync");
  const double importRate = mb / Seconds(t);

  const std::string out = dir + "rx_import_bench_out.wav";
  t = Clock::now();
  const int ok = SaveProjektToFile(out, p);
  (void)std::system("sync");
  const double exportRate = mb / Seconds(t);

  std::printf("cp:     %8.0f MB/s\n", cpRate);
  std::printf("import: %8.0f MB/s  ratio to cp %.2f (includes the overview build)\n", importRate,
              importRate / cpRate);
  std::printf("export: %8.0f MB/s  ratio to cp %.2f%s\n", exportRate, exportRate / cpRate,
              ok ? "" : "  (FAILED)");
  CloseProjektAndFiles(p);
  std::remove(out.c_str());
  std::remove(src.c_str());
  FreeSystemBase();
  return ok ? 0 : 1;
}
