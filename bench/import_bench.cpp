// Import and export of a large 16-bit stereo WAV against copies of the same
// file on the same disk: `dd bs=1M` (a user-space copy, the limit an import
// can reach), `cp` (which may copy inside the kernel) and, where installed,
// `sox` doing the same conversion.
//
//   import_bench          RX_BENCH_MB=1024 (file size), RX_BENCH_DIR=$TMPDIR or /tmp,
//                         RX_BENCH_REPEATS=3
//
// The source is written and flushed once before any timing; no timed step
// syncs (a sync would also flush whatever the step before left dirty), but
// the writes of each step are flushed, untimed, before the next one starts.
// Prints min and median of each and the ratios of the medians. Everything it
// writes lies in one folder that is removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

int Repeats() {
  const char* r = std::getenv("RX_BENCH_REPEATS");
  const int n = r != nullptr ? std::atoi(r) : 3;
  return n > 0 ? n : 3;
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

struct Timing {
  std::vector<double> seconds;
  bool failed = false;
  double Min() const { return seconds.empty() ? 0.0 : *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    if (seconds.empty()) return 0.0;
    std::vector<double> v = seconds;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
  }
};

// Runs `step` `repeats` times; `after` (untimed) removes what it wrote.
Timing Time(int repeats, const std::function<bool()>& step, const std::function<void()>& after) {
  Timing t;
  for (int i = 0; i < repeats && !t.failed; ++i) {
    ::sync();
    const auto start = Clock::now();
    if (!step()) t.failed = true;
    t.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    after();
  }
  return t;
}

void Print(const char* name, const Timing& t, double mb, const Timing* reference, const char* refName) {
  if (t.seconds.empty()) return;
  std::printf("%-16s min %8.3f s  median %8.3f s  %7.0f MB/s", name, t.Min(), t.Median(), mb / t.Median());
  if (reference != nullptr && !reference->seconds.empty()) {
    std::printf("  median / %s %.2f", refName, t.Median() / reference->Median());
  }
  std::printf("%s\n", t.failed ? "  (FAILED)" : "");
}

}  // namespace

int main() {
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
  auto shell = [](const std::string& cmd) { return [cmd] { return std::system(cmd.c_str()) == 0; }; };

  const Timing dd = Time(repeats, shell("dd if=" + Quoted(src) + " of=" + Quoted(copy) + " bs=1M status=none"),
                         removeCopy);
  const Timing cp = Time(repeats, shell("cp " + Quoted(src) + " " + Quoted(copy)), removeCopy);
  const bool haveSox = std::system("sox --version > /dev/null 2>&1") == 0;
  Timing sox16, sox24;
  if (haveSox) {
    sox16 = Time(repeats, shell("sox -V1 " + Quoted(src) + " " + Quoted(copy)), removeCopy);
    sox24 = Time(repeats, shell("sox -V1 " + Quoted(srcFloat) + " -b 24 " + Quoted(copy)), removeCopy);
  }

  // The import copies the file into the import folder and builds the overview.
  std::filesystem::create_directories(importDir);
  SetImportTargetFolder(importDir);
  ProjektInfo* project = nullptr;
  const Timing import = Time(
      repeats,
      [&] {
        project = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
        return project != nullptr && WriteAllPagesForProjekt(project) == 1;
      },
      [&] {
        if (project != nullptr) CloseProjektAndFiles(project);
        project = nullptr;
        std::filesystem::remove_all(importDir);
        std::filesystem::create_directories(importDir);
      });

  // Exports: the 16-bit project as it is, and a float project as 24-bit PCM.
  Timing save, save24;
  auto removeOut = [&] { std::remove(out.c_str()); };
  project = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
  if (project != nullptr) {
    save = Time(repeats, [&] { return SaveProjektToFile(out, project) == 1; }, removeOut);
    CloseProjektAndFiles(project);
  }
  project = OpenAudioFile(nullptr, srcFloat, 0, 0, kOpenCheck);
  if (project != nullptr) {
    save24 = Time(repeats, [&] { return WriteFloatAsPcmFile(out, project, 2, 24) == 1; }, removeOut);
    CloseProjektAndFiles(project);
  }
  std::filesystem::remove_all(importDir);

  std::printf("%.0f MiB of 16-bit stereo and of 32-bit float (MB/s of the source), %d runs each\n", mb, repeats);
  Print("dd bs=1M", dd, mb, nullptr, "");
  Print("cp", cp, mb, &dd, "dd");
  Print("import", import, mb, &dd, "dd");
  if (haveSox) {
    Print("sox (16-bit)", sox16, mb, &dd, "dd");
    std::printf("import / sox: ratio of medians %.2f\n", import.Median() / sox16.Median());
  }
  Print("export", save, mb, &dd, "dd");
  if (!save24.seconds.empty()) {
    Print("export 24-bit", save24, mb, &dd, "dd");
    if (haveSox) {
      Print("sox -b 24", sox24, mb, &dd, "dd");
      std::printf("24-bit export / sox -b 24: ratio of medians %.2f\n", save24.Median() / sox24.Median());
    }
  }
  std::filesystem::remove_all(pattern);
  FreeSystemBase();
  return import.failed || save.failed || save24.failed ? 1 : 0;
}
