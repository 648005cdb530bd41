// mixrun: times the arrangement mix against sox and ffmpeg.
//
//   mixrun [--seconds S] [--runs N] [--tracks A,B,...] [--peers 0]
//
// For each track count (default 8, 32, 128) an arrangement of stereo tracks
// is mixed through the playback path on a unit without a device: objects of
// 5 s crossfading over 0.5 s, every track with its EQ and dynamics on, the
// float engine, dithered 16-bit device data, 1024-frame buffers. Prints per
// run the x-real-time (audio seconds of one output over wall seconds, and
// over the mixing thread's processor seconds, which a busy machine disturbs
// less), the 99th percentile of the buffer times, and the heap allocations
// per buffer;
// then the same inputs mixed by `sox -m` and `ffmpeg -filter_complex amix`
// (each reading the sources from WAV files in a temporary folder, which is
// deleted), min and median of each, and the ratios of the medians.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/compute/dynamics_state.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/core/pools.h"
#include "platform/base/userbridge.h"
#include "platform/dsp/eq_design.h"
#include "bench/bench_common.h"

namespace {

using bench::Clock;
constexpr int kRate = 44100;
constexpr int kSources = 8;
constexpr int kBlock = 1024;

using bench::Median;
using bench::Seconds;
using bench::TimeCommand;

// Source k, frame i, channel c: a few partials and a little noise, distinct
// per source, about -12 dBFS.
int16_t SourceValue(int k, int64_t i, int c) {
  const double t = static_cast<double>(i) / kRate;
  const double f = 110.0 * (k + 1) + 7.0 * c;
  const double v = 0.12 * std::sin(2 * M_PI * f * t) + 0.06 * std::sin(2 * M_PI * 3.1 * f * t) +
                   0.02 * ((((i * 1103515245 + 12345 + k) >> 16) & 0x7FFF) / 16384.0 - 1.0);
  return static_cast<int16_t>(v * 32767.0);
}

bool WriteWav(const std::string& path, int k, int64_t frames) {
  return bench::WriteStereo16Wav(path, kRate, frames, [k](int64_t i, int c) { return SourceValue(k, i, c); });
}

// A memory wave project holding source k as one interleaved stereo sample.
rx::ProjektInfo* MakeSource(int k, int64_t frames) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.channels = 2;
  r.name = "source" + std::to_string(k);
  r.folder = "/tmp/";
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return nullptr;
  rx::SampleInfo* s = rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples);
  const int ch = s->si_Channels >= 2 ? 2 : 1;
  for (int64_t v = 0; v < frames * ch;) {
    rx::BlockEntry* b = rx::FindBlockForSample(s, v);
    if (b == nullptr) return nullptr;
    for (; v < b->be_EndSample && v < frames * ch; ++v) {
      const int16_t x = SourceValue(k, v / ch, static_cast<int>(v % ch));
      std::memcpy(b->be_Memory + 2 * (v - b->be_FirstSample), &x, 2);
    }
  }
  return p;
}

rx::ProjektInfo* MakeArrangement(int tracks, int64_t frames, rx::ProjektInfo* const* sources) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektVirtual;
  r.length = frames;
  r.channels = 2;
  r.name = "bench";
  r.folder = "/tmp/";
  rx::ProjektInfo* a = rx::CreateProjekt(&r);
  if (a == nullptr) return nullptr;
  while (a->pi_Mode < tracks) rx::CreateTrackLike(a, rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples));
  rx::GetMasterMixState(a, 0, 0);
  const int64_t length = 5 * kRate, overlap = kRate / 2;
  int i = 0;
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples); t != nullptr; t = rx::ListNextAs(t), ++i) {
    t->si_MixFlags |= rx::kTrackShapedFadeOut;
    rx::TrackMixSettings& m = t->si_MixSettings;
    m.flags &= ~0x400000u;  // EQ on
    m.eq.bands[1].gain = 3.0f;
    m.eq.bands[3].gain = -2.0f;
    rx::dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, kRate);
    m.dynamics.Ratio = 2.0f;
    m.dynamics.Threshold = -18.0f;
    m.dynamics.ownerFlags |= 0x400;
    SetupDynamicsState(&m.dynamics, 2, kRate, 0);
    for (int64_t s = 0; s < frames; s += length - overlap) {
      rx::PlayListEntry* o = rx::CreatePlayListEntry(__FILE__, __LINE__, rx::kEntryObject);
      rx::ProjektInfo* src = sources[(i + s / length) % kSources];
      o->ple_PI = src;
      o->ple_SI = rx::ListFirstAs<rx::SampleInfo>(&src->pi_Samples);
      rx::LockSample(o->ple_SI);
      o->ple_StartZeit = s;
      o->ple_EndZeit = std::min(s + length, frames);
      o->ple_EffEndZeit = o->ple_EndZeit;
      o->ple_SourceOffset = s;
      o->ple_SourceEnd = s + o->ple_EndZeit - s;
      o->ple_FadeInLen = static_cast<int32_t>(overlap);
      o->ple_FadeOutLen = static_cast<int32_t>(overlap);
      o->ple_Flags |= rx::kObjectAutoCrossfade;
      rx::UpdateObjectDerivedPositions(o, 3, 0x20000);
      rx::InsertObjectSorted(o, t);
    }
  }
  return a;
}

struct OurRun {
  double xrt = 0, cpuXrt = 0, p99 = 0, allocsPerBlock = 0;
  // FNV-1a of both device buffers after every buffer mixed: a change to the mix
  // that should leave its output alone shows here as a new value.
  uint64_t hash = 0;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

OurRun MixOnce(rx::ProjektInfo* a, int64_t frames) {
  rx::AudioOutUnit u;
  std::vector<uint8_t> device[2] = {std::vector<uint8_t>(4 * kBlock), std::vector<uint8_t>(4 * kBlock)};
  u.project = a;
  u.framesPerBuffer = kBlock;
  u.bufferCount = 2;
  u.outputSubformat = rx::kOutput16;
  u.deviceId = -1;
  u.playModeCopy = 0x8;  // stop at the end
  u.playRangeEnd = frames;
  for (int i = 0; i < 2; ++i) u.renderTargets[i] = device[i].data();
  OurRun r;
  if (!rx::PrepareUnitMix(&u)) return r;
  std::vector<double> times;
  const int blocks = static_cast<int>(frames / kBlock);
  times.reserve(static_cast<size_t>(blocks));
  DspAllocProbe probe;
  uint64_t hash = 1469598103934665603ull;
  double hashing = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto start = Clock::now();
  for (int b = 0; b < blocks; ++b) {
    const auto t0 = Clock::now();
    rx::MixMultitrackBuffer(&u, 0, 0);
    const auto t1 = Clock::now();
    times.push_back(Seconds(t0, t1));
    // Both targets (the unit writes them in turn; the other still holds
    // the buffer before).
    for (const auto& target : device)
      for (const uint8_t byte : target) hash = (hash ^ byte) * 1099511628211ull;
    hashing += Seconds(t1, Clock::now());
  }
  // The hashing is not the mix's: left out of both clocks.
  const double wall = Seconds(start, Clock::now()) - hashing;
  const double cpu = ThreadCpuSeconds() - cpuStart - hashing;
  r.hash = hash;
  r.allocsPerBlock = static_cast<double>(probe.Allocations()) / blocks;
  rx::ReleaseUnitMix(&u);
  std::sort(times.begin(), times.end());
  r.p99 = times[static_cast<size_t>(0.99 * (times.size() - 1))];
  r.xrt = static_cast<double>(blocks) * kBlock / kRate / wall;
  r.cpuXrt = static_cast<double>(blocks) * kBlock / kRate / cpu;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20.0;
  int runs = 3;
  std::vector<int> counts = {8, 32, 128};
  bool peers = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--peers") == 0) peers = std::atoi(argv[i + 1]) != 0;
    else if (std::strcmp(argv[i], "--tracks") == 0) {
      counts.clear();
      for (const char* p = argv[i + 1]; *p != 0;) {
        counts.push_back(std::atoi(p));
        while (*p != 0 && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    }
  }
  const auto frames = static_cast<int64_t>(seconds * kRate) / kBlock * kBlock;
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::SetUserBridge(&bridge);
  if (rx::InitSystemBase() != 1) return 1;
  rx::ResetPlaySpeedControl();
  SetProgramProcessesInFloat(true);

  char folder[] = "/tmp/mixrunXXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::vector<std::string> files;
  rx::ProjektInfo* sources[kSources];
  for (int k = 0; k < kSources; ++k) {
    files.push_back(std::string(folder) + "/s" + std::to_string(k) + ".wav");
    if (!WriteWav(files.back(), k, frames) || (sources[k] = MakeSource(k, frames)) == nullptr) return 1;
  }
  std::printf("%.0f s of 44.1 kHz stereo per track, %d-frame buffers, %d runs (min / median)\n", seconds, kBlock, runs);
  for (const int n : counts) {
    rx::ProjektInfo* a = MakeArrangement(n, frames, sources);
    if (a == nullptr) return 1;
    std::vector<double> xrt, cpuXrt, p99, allocs;
    uint64_t hash = 0;
    bool sameEveryRun = true;
    for (int r = 0; r < runs; ++r) {
      const OurRun o = MixOnce(a, frames);
      sameEveryRun = sameEveryRun && (r == 0 || o.hash == hash);
      hash = o.hash;
      xrt.push_back(o.xrt);
      cpuXrt.push_back(o.cpuXrt);
      p99.push_back(o.p99 * 1e3);
      allocs.push_back(o.allocsPerBlock);
    }
    std::string inputs, ffInputs;
    for (int k = 0; k < n; ++k) {
      inputs += " " + files[k % kSources];
      ffInputs += " -i " + files[k % kSources];
    }
    const std::string out = std::string(folder) + "/out.wav";
    std::vector<double> sox, ff;
    for (int r = 0; r < runs && peers; ++r) {
      const double s = TimeCommand("sox -m" + inputs + " " + out + " 2>/dev/null");
      const double f = TimeCommand("ffmpeg -v error -nostdin -y" + ffInputs + " -filter_complex amix=inputs=" +
                                   std::to_string(n) + " -f wav " + out);
      if (s > 0) sox.push_back(seconds / s);
      if (f > 0) ff.push_back(seconds / f);
    }
    const double ours = Median(xrt);
    std::printf("%3d tracks  ours %7.1fx rt (min %.1f; processor time %.1fx, min %.1f)  p99 %.3f ms (budget %.1f ms)"
                "  allocs/buffer %.2f\n",
                n, ours, *std::min_element(xrt.begin(), xrt.end()), Median(cpuXrt),
                *std::min_element(cpuXrt.begin(), cpuXrt.end()), Median(p99), 1e3 * kBlock / kRate, Median(allocs));
    std::printf("            output hash %016llx%s\n", static_cast<unsigned long long>(hash),
                sameEveryRun ? "" : " (differs between runs)");
    if (!sox.empty()) {
      std::printf("            sox -m %6.1fx rt (min %.1f)  ratio ours/sox %.2f\n", Median(sox),
                  *std::min_element(sox.begin(), sox.end()), ours / Median(sox));
    }
    if (!ff.empty()) {
      std::printf("            ffmpeg amix %6.1fx rt (min %.1f)  ratio ours/ffmpeg %.2f\n", Median(ff),
                  *std::min_element(ff.begin(), ff.end()), ours / Median(ff));
    }
    std::fflush(stdout);
    // Kept open: closing the last arrangement that uses a new wave project
    // closes that project too.
  }
  for (const std::string& f : files) std::remove(f.c_str());
  std::remove((std::string(folder) + "/out.wav").c_str());
  rmdir(folder);
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  return 0;
}
