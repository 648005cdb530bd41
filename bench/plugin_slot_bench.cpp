// Two costs of plug-in hosting, each against a fair reference in the same
// run:
//
// 1. A slot table of 8 pass-through test plug-ins (the gain plug-in at x1)
//    through ProcessPluginSlotTable, blocks of 256, 1024 and 16384 frames,
//    16-bit interleaved stereo and float interleaved stereo, against the
//    same 8 plug-ins' processReplacing called in a bare loop on the same
//    sub-blocks, with the same split of the interleaved block into two
//    float channels and the same join back, through the same routines and
//    into buffers on cache lines as the slot's are (a 16-bit block must be
//    widened for the plug-ins and narrowed after them whoever hosts them:
//    both sides do it, so the two differ only by what the slot adds: its
//    checks, the output clean-up, the time info). Prints µs per block (min
//    and median), its share of the
//    block period at 44.1 and 96 kHz, the ratio to the bare loop and the
//    allocations the slot made while timed (must be 0).
// 2. The codec export and import of a generated stereo 44.1 kHz piece (10
//    minutes) as FLAC, Ogg Vorbis and MP3: ours (the export of a wave
//    project through the compressor into a WAV file; the import of the
//    file into a new wave project) against ffmpeg's command line doing
//    the same encode into the same container at the same bit rate, and the
//    same decode into a 16-bit WAV. Prints min and median seconds and the
//    ratio of the medians.
//
//   plugin_slot_bench   RX_BENCH_PARTS=slots,codec  RX_BENCH_REPEATS=61 (slots) / 3 (codec)
//                       RX_BENCH_SECONDS=600 (codec piece)  RX_BENCH_CODECS=flac,libvorbis,libmp3lame
//                       RX_BENCH_DIR=$TMPDIR or /tmp
//
// Everything it writes lies in one folder that is removed at the end.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/import/rawimport.h"
#include "engine/mixing/float_loops.h"
#include "engine/mixing/output_conversion.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "io/codec/codec_export.h"
#include "io/codec/codec_reader.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "platform/base/userbridge.h"
#include "platform/video/sound_encoder.h"

// Every allocation of the process is counted while `g_counting` is set:
// the slot's timed blocks must make none.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The aligned forms too: the scratch buffers are on cache lines.
void* operator new(std::size_t size, std::align_val_t align) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace rx;

constexpr int kPlugins = 8;

bool Listed(const char* variable, const char* part) {
  const char* parts = std::getenv(variable);
  if (parts == nullptr || *parts == 0) return true;
  return (std::string(",") + parts + ",").find(std::string(",") + part + ",") != std::string::npos;
}

std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d != nullptr && *d) return d;
  d = std::getenv("TMPDIR");
  return (d != nullptr && *d) ? d : "/tmp";
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// ---- 1. the slot table ---------------------------------------------------------------

constexpr std::align_val_t kLine{64};
struct FreeAligned {
  void operator()(float* p) const { ::operator delete[](p, kLine); }
};

// The same plug-ins' processReplacing, one after the other on the same
// sub-blocks, between the same split and join of the interleaved block.
// Two channel pairs at least `frames` long, allocated by the caller.
struct BareLoop {
  std::vector<vst2::AEffect*> effects;
  float* a[2];
  float* b[2];
  int32_t block;

  // With `scan`, each output is also checked for values the host must
  // clean (NaN, infinity, denormals), as the slot does for every plug-in.
  bool scan = false;

  void Run(void* buffer, int32_t frames, bool sixteen) {
    if (sixteen) {
      floatloops::Split16(a[0], a[1], static_cast<const int16_t*>(buffer), frames);
    } else {
      floatloops::Split(a[0], a[1], static_cast<const float*>(buffer), frames);
    }
    float* in[2] = {a[0], a[1]};
    float* out[2] = {b[0], b[1]};
    for (vst2::AEffect* e : effects) {
      for (int32_t offset = 0; offset < frames; offset += block) {
        const int32_t n = std::min(block, frames - offset);
        float* i2[2] = {in[0] + offset, in[1] + offset};
        float* o2[2] = {out[0] + offset, out[1] + offset};
        e->processReplacing(e, i2, o2, n);
        if (scan && FloatBlocksNeedCleaning(o2, 2, n)) {
          for (float* o : o2) (void)CleanFloatBlock(o, n, 1);
        }
      }
      std::swap(in[0], out[0]);
      std::swap(in[1], out[1]);
    }
    if (sixteen) {
      floatloops::Join16(static_cast<int16_t*>(buffer), in[0], in[1], frames);
    } else {
      floatloops::Join(static_cast<float*>(buffer), in[0], in[1], frames);
    }
  }
};

// Seconds per block of `blocks` blocks.
template <typename F>
double PerBlock(int blocks, F&& run) {
  const auto t0 = bench::Clock::now();
  for (int i = 0; i < blocks; ++i) run();
  return bench::Seconds(t0, bench::Clock::now()) / blocks;
}

int RunSlots(const std::string& pluginPath) {
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 61);
  PluginSlotTable* table = nullptr;
  for (int i = 0; i < kPlugins; ++i) {
    auto* p = new VSTPlugin;
    if (p->Load(pluginPath) != kVstLoadOk) {
      std::fprintf(stderr, "cannot load %s\n", pluginPath.c_str());
      delete p;
      return 1;
    }
    (void)p->SetParameter(0, 0.5f);  // x1: the plug-in passes the block through
    (void)InsertPluginIntoSlotTable(&table, p, kSlotFirstFree);
  }
  constexpr int32_t kLongest = 16384;
  if (!ReserveScratchChannelBuffers(kLongest, 2)) return 1;
  BareLoop bare;
  // On cache lines, as the slot's scratch buffers are.
  std::unique_ptr<float[], FreeAligned> pool(
      static_cast<float*>(::operator new[](4 * kLongest * sizeof(float), kLine)));
  for (int c = 0; c < 2; ++c) {
    bare.a[c] = pool.get() + c * kLongest;
    bare.b[c] = pool.get() + (2 + c) * kLongest;
  }
  bare.block = std::max<int32_t>(GetVstBlockSize(), 1);
  for (VSTPlugin* p : table->slots) {
    if (p != nullptr) bare.effects.push_back(p->Effect());
  }
  std::vector<float> floats(2 * kLongest);
  std::vector<int16_t> shorts(2 * kLongest);
  for (int32_t i = 0; i < 2 * kLongest; ++i) {
    floats[static_cast<size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    shorts[static_cast<size_t>(i)] = static_cast<int16_t>(16000.0f * std::sin(0.01f * static_cast<float>(i)));
  }
  // Switches the plug-ins on: the timed blocks find them running.
  (void)ProcessPluginSlotTable(&table, floats.data(), kLongest, 0);

  std::printf("slot table of %d pass-through plug-ins (plug-in block %d frames), %d runs each\n", kPlugins,
              bare.block, repeats);
  // ratio: the slot's median over the bare loop's; min: the same of the
  // minimums; +scan: over the bare loop that also checks every output.
  std::printf("%-7s %6s  %-24s %-24s %-9s %-9s %6s %6s %6s %s\n", "format", "frames", "slot us/block min/median",
              "bare us/block min/median", "%@44.1k", "%@96k", "ratio", "min", "+scan", "allocs");
  bool allocated = false;
  for (const bool sixteen : {true, false}) {
    for (const int32_t frames : {256, 1024, 16384}) {
      void* buffer = sixteen ? static_cast<void*>(shorts.data()) : static_cast<void*>(floats.data());
      const uint32_t mode = sixteen ? kSlotProcess16BitStereo : 0;
      // About 2 ms of work per run, whatever the block: on a shared machine
      // many short turns give the minimum a run nothing else interrupted,
      // where a few long ones are each cut into by other work.
      const int blocks = std::max(4, static_cast<int>(2'000'000 / (frames * kPlugins)));
      std::vector<double> slot, plain, scanned;
      slot.reserve(static_cast<size_t>(repeats));
      plain.reserve(static_cast<size_t>(repeats));
      scanned.reserve(static_cast<size_t>(repeats));
      uint64_t allocations = 0;
      for (int r = 0; r < repeats; ++r) {
        // Taking turns, so that a change of the machine's load meets both.
        g_allocations = 0;
        g_counting = true;
        const double t = PerBlock(blocks, [&] { (void)ProcessPluginSlotTable(&table, buffer, frames, mode); });
        g_counting = false;
        slot.push_back(t);
        allocations += g_allocations.load();
        bare.scan = false;
        plain.push_back(PerBlock(blocks, [&] { bare.Run(buffer, frames, sixteen); }));
        bare.scan = true;
        scanned.push_back(PerBlock(blocks, [&] { bare.Run(buffer, frames, sixteen); }));
      }
      allocated = allocated || allocations != 0;
      const double med = bench::Median(slot);
      const double ref = bench::Median(plain);
      std::printf("%-7s %6d  %10.2f / %-11.2f %10.2f / %-11.2f %-9.3f %-9.3f %6.3f %6.3f %6.3f %llu\n",
                  sixteen ? "16-bit" : "float", frames, bench::Min(slot) * 1e6, med * 1e6, bench::Min(plain) * 1e6,
                  ref * 1e6, 100.0 * med / (frames / 44100.0), 100.0 * med / (frames / 96000.0), med / ref,
                  bench::Min(slot) / bench::Min(plain), med / bench::Median(scanned),
                  static_cast<unsigned long long>(allocations));
    }
  }
  RemovePluginFromSlotTable(&table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  if (allocated) std::printf("FAILED: the slot allocated while it processed\n");
  return allocated ? 1 : 0;
}

// ---- 2. the codecs -------------------------------------------------------------------

struct Codec {
  const char* name;     // shown
  const char* encoder;  // FFmpeg's, for our WAV export and ffmpeg's
  const char* file;     // the import's source, made by ffmpeg
  const char* options;  // ffmpeg's encoder options for that file
};

struct Timed {
  std::vector<double> seconds;
  bool failed = false;
  Timed() { seconds.reserve(64); }
  void Run(const std::function<bool()>& step) {
    if (failed) return;
    const auto t0 = bench::Clock::now();
    if (!step()) failed = true;
    seconds.push_back(bench::Seconds(t0, bench::Clock::now()));
  }
};

void PrintPair(const std::string& what, const Timed& ours, const Timed& peer) {
  if (ours.seconds.empty() || peer.seconds.empty()) return;
  std::printf("%-22s ours min %7.3f s median %7.3f s   ffmpeg min %7.3f s median %7.3f s   ratio %.2f%s\n",
              what.c_str(), bench::Min(ours.seconds), bench::Median(ours.seconds), bench::Min(peer.seconds),
              bench::Median(peer.seconds), bench::Median(ours.seconds) / bench::Median(peer.seconds),
              ours.failed || peer.failed ? "  (FAILED)" : "");
}

int RunCodecs() {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) {
    std::printf("codecs: no ffmpeg on the path, nothing to compare with\n");
    return 0;
  }
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 3);
  const int seconds = bench::EnvInt("RX_BENCH_SECONDS", 600);
  std::string pattern = BenchDir() + "/rx_codec_benchXXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string dir = pattern + "/";
  const std::string src = dir + "source.wav";
  const int64_t frames = static_cast<int64_t>(seconds) * 44100;
  // Two tones and a slow beat: something for the encoders to work on.
  if (!bench::WriteStereo16Wav(src, 44100, frames, [](int64_t i, int c) {
        const double t = static_cast<double>(i) / 44100.0;
        const double v = 0.3 * std::sin(2 * M_PI * (c ? 440.0 : 330.0) * t) +
                         0.2 * std::sin(2 * M_PI * 2500.0 * t) * std::sin(2 * M_PI * 0.5 * t);
        return static_cast<int16_t>(v * 32767.0);
      })) {
    std::filesystem::remove_all(pattern);
    return 1;
  }
  (void)std::system(("cat " + Quoted(src) + " > /dev/null").c_str());
  std::filesystem::create_directories(dir + "import");
  SetImportTargetFolder(dir + "import/");
  ProjektInfo* project = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
  if (project == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", src.c_str());
    std::filesystem::remove_all(pattern);
    return 1;
  }
  std::vector<std::string> offered;
  for (const video::WavEncoderInfo& e : video::WavEncoders()) offered.push_back(e.name);
  const Codec codecs[] = {
      {"FLAC", "flac", "source.flac", "-c:a flac"},
      {"Ogg Vorbis", "libvorbis", "source.ogg", "-c:a libvorbis -b:a 128k"},
      {"MP3", "libmp3lame", "source.mp3", "-c:a libmp3lame -b:a 128k"},
  };
  std::printf("codecs: %d s of 44.1 kHz 16-bit stereo, %d runs each\n", seconds, repeats);
  bool failed = false;
  const std::string out = dir + "out.wav";
  for (const Codec& c : codecs) {
    if (!Listed("RX_BENCH_CODECS", c.encoder)) continue;
    // The export: into a WAV file, as ours writes, at our format's rate.
    if (std::find(offered.begin(), offered.end(), c.encoder) != offered.end()) {
      const std::vector<video::EncoderFormat> formats = video::EncoderFormats(c.encoder, 44100, 2);
      if (!formats.empty()) {
        const video::EncoderFormat& f = formats.front();
        std::string rate;
        if (f.bytesPerSecond > 0) rate = " -b:a " + std::to_string(f.bytesPerSecond * 8);
        const std::string peerCommand = "ffmpeg -v error -y -i " + Quoted(src) + " -c:a " + c.encoder + rate +
                                        " -f wav " + Quoted(out);
        Timed ours, peer;
        for (int r = 0; r < repeats; ++r) {
          ours.Run([&] { return ExportProjectWithCompressor(project, out, c.encoder, f) == 1; });
          if (r == 0) {
            // Both write the same stream: their sizes agree within the
            // encoders' own variation.
            std::error_code ec;
            std::printf("export %-15s ours %lld bytes", c.name, static_cast<long long>(std::filesystem::file_size(out, ec)));
          }
          std::remove(out.c_str());
          peer.Run([&] { return std::system(peerCommand.c_str()) == 0; });
          if (r == 0) {
            std::error_code ec;
            std::printf(", ffmpeg %lld bytes\n", static_cast<long long>(std::filesystem::file_size(out, ec)));
          }
          std::remove(out.c_str());
        }
        PrintPair(std::string("export ") + c.name, ours, peer);
        failed = failed || ours.failed || peer.failed;
      }
    } else {
      std::printf("export %-15s not offered by this build's WAV encoders\n", c.name);
    }
    // The import: ffmpeg's own file, decoded into a 16-bit WAV.
    const std::string file = dir + c.file;
    if (std::system(("ffmpeg -v error -y -i " + Quoted(src) + " " + c.options + " " + Quoted(file)).c_str()) != 0) {
      std::printf("import %-15s this ffmpeg cannot make the file\n", c.name);
      continue;
    }
    const std::string peerCommand = "ffmpeg -v error -y -i " + Quoted(file) + " -c:a pcm_s16le -f wav " + Quoted(out);
    Timed ours, peer;
    for (int r = 0; r < repeats; ++r) {
      ours.Run([&] {
        ProjektInfo* p = ReadDirectShowAudioIntoProject(nullptr, file, 0, out);
        if (p == nullptr) return false;
        // The whole piece came in (MP3 and Vorbis frames pad it a little).
        const bool whole = std::llabs(p->pi_Length - frames) < 44100 / 10;
        if (!whole) std::fprintf(stderr, "import %s: %lld frames of %lld\n", c.name, static_cast<long long>(p->pi_Length), static_cast<long long>(frames));
        CloseProjektAndFiles(p);
        return whole;
      });
      std::remove(out.c_str());
      peer.Run([&] { return std::system(peerCommand.c_str()) == 0; });
      std::remove(out.c_str());
    }
    PrintPair(std::string("import ") + c.name, ours, peer);
    failed = failed || ours.failed || peer.failed;
    std::remove(file.c_str());
  }
  CloseProjektAndFiles(project);
  std::filesystem::remove_all(pattern);
  return failed ? 1 : 0;
}

}  // namespace

int main() {
  if (InitSystemBase() != 1) return 1;
  // No one to ask: every question the program would put gets its default.
  platform::ScriptedUserBridge bridge;
  bridge.SetUiThreadToCurrent();
  platform::UserBridge* previous = platform::SetUserBridge(&bridge);
  int rc = 0;
  if (Listed("RX_BENCH_PARTS", "slots")) rc |= RunSlots(std::string(RX_VST_TEST_PLUGIN_DIR) + "/rx_test_gain.so");
  if (Listed("RX_BENCH_PARTS", "codec")) rc |= RunCodecs();
  platform::SetUserBridge(previous);
  FreeSystemBase();
  return rc;
}
