// mixdown_run: times the mixdown of an arrangement into a 16-bit WAV file
// against sox and ffmpeg mixing the same inputs.
//
//   mixdown_run [--seconds S] [--runs N] [--tracks T]
//
// T tracks (default 16) each play one stereo WAV file of S seconds
// (default 600) from the start; four distinct files are written into a
// temporary folder and shared round the tracks, and the arrangement reads
// them as hard-disk wave projects, as sox and ffmpeg read them. Ours is the
// whole mixdown (BouncingIntern: the renderer that plays, triangular dither
// to 16 bits, the file written and opened as a wave project); the peers are
// `sox -m` and `ffmpeg -filter_complex amix` writing 16-bit WAV. Prints min
// and median of each over N runs (default 3) and the ratios of the medians
// as speeds (above 1: ours is faster). Everything written is deleted.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/pools.h"
#include "engine/import/loader.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_speed.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "bench/bench_common.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Min;
using bench::Seconds;
using bench::TimeCommand;
constexpr int kRate = 44100;
constexpr int kSources = 4;

// Source k, frame i, channel c: a few partials and a little noise, distinct
// per source, about -18 dBFS so that sixteen of them stay below full scale.
int16_t SourceValue(int k, int64_t i, int c) {
  const double t = static_cast<double>(i) / kRate;
  const double f = 110.0 * (k + 1) + 7.0 * c;
  const double v = 0.06 * std::sin(2 * M_PI * f * t) + 0.03 * std::sin(2 * M_PI * 3.1 * f * t) +
                   0.01 * ((((i * 1103515245 + 12345 + k) >> 16) & 0x7FFF) / 16384.0 - 1.0);
  return static_cast<int16_t>(v * 32767.0);
}

bool WriteWav(const std::string& path, int k, int64_t frames) {
  return bench::WriteStereo16Wav(path, kRate, frames, [k](int64_t i, int c) { return SourceValue(k, i, c); });
}

rx::ProjektInfo* MakeArrangement(int tracks, int64_t frames, rx::ProjektInfo* const* sources) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektVirtual;
  r.length = frames;
  r.channels = 2;
  r.name = "bench.vip";
  r.folder = "/tmp/";
  rx::ProjektInfo* a = rx::CreateProjekt(&r);
  if (a == nullptr) return nullptr;
  while (a->pi_Mode < tracks) rx::CreateTrackLike(a, rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples));
  rx::GetMasterMixState(a, 0, 0);
  int i = 0;
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples); t != nullptr; t = rx::ListNextAs(t), ++i) {
    rx::PlayListEntry* o = rx::CreatePlayListEntry(__FILE__, __LINE__, rx::kEntryObject);
    rx::ProjektInfo* src = sources[i % kSources];
    o->ple_PI = src;
    o->ple_SI = rx::ListFirstAs<rx::SampleInfo>(&src->pi_Samples);
    rx::LockSample(o->ple_SI);
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_EffEndZeit = frames;
    o->ple_SourceOffset = 0;
    o->ple_SourceEnd = frames;
    rx::UpdateObjectDerivedPositions(o, 3, 0x20000);
    rx::InsertObjectSorted(o, t);
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 600.0;
  int runs = 3;
  int tracks = 16;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--tracks") == 0) tracks = std::max(1, std::atoi(argv[i + 1]));
  }
  const auto frames = static_cast<int64_t>(seconds * kRate);
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::SetUserBridge(&bridge);
  if (rx::InitSystemBase() != 1) return 1;
  rx::ResetPlaySpeedControl();
  rx::SetEngineSampleFormat(rx::kEngineFloat);
  rx::SetDitherSettings(rx::DitherSettings{0.5f, rx::kDitherTriangular});
  rx::SetupDitherNoise();

  char folder[] = "/tmp/mixdownrunXXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // Whatever happens, the folder and all written into it go.
  const bench::RemoveFolder removeFolder{folder};
  std::vector<std::string> files;
  rx::ProjektInfo* sources[kSources];
  for (int k = 0; k < kSources; ++k) {
    files.push_back(std::string(folder) + "/s" + std::to_string(k) + ".wav");
    std::string path = files.back();
    if (!WriteWav(path, k, frames)) return 1;
    sources[k] = rx::LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    if (sources[k] == nullptr) return 1;
  }
  rx::ProjektInfo* a = MakeArrangement(tracks, frames, sources);
  if (a == nullptr) return 1;
  rx::GetMixdownSettings().exportFolder = std::string(folder) + "/";
  std::printf("%d tracks of %.0f s, 44.1 kHz stereo 16-bit, mixed to a dithered 16-bit WAV, %d runs (min / median)\n",
              tracks, seconds, runs);

  const std::string ours = std::string(folder) + "/ours.wav", out = std::string(folder) + "/out.wav";
  std::vector<double> mine, sox, ff;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    rx::ProjektInfo* result = rx::BouncingIntern(a, 1, 1, 0, 0, 0, ours.c_str(), 1, nullptr, rx::kAudioKindWave,
                                                 nullptr, 0, 0, 0, -1);
    const double s = Seconds(t0, Clock::now());
    if (result == nullptr) {
      std::printf("the mixdown failed\n");
      return 1;
    }
    rx::CloseProjekt(result, 0);
    std::remove(ours.c_str());
    mine.push_back(s);
  }
  std::string inputs, ffInputs;
  for (int k = 0; k < tracks; ++k) {
    inputs += " " + files[k % kSources];
    ffInputs += " -i " + files[k % kSources];
  }
  for (int r = 0; r < runs; ++r) {
    const double s = TimeCommand("sox -m" + inputs + " -b 16 " + out + " 2>/dev/null");
    const double f = TimeCommand("ffmpeg -v error -nostdin -y" + ffInputs + " -filter_complex amix=inputs=" +
                                 std::to_string(tracks) + " -c:a pcm_s16le -f wav " + out);
    if (s > 0) sox.push_back(s);
    if (f > 0) ff.push_back(f);
  }
  std::printf("ours (BouncingIntern)  %7.2f s (min %.2f)  %6.1fx real time\n", Median(mine), Min(mine),
              seconds / Median(mine));
  if (!sox.empty()) {
    std::printf("sox -m                 %7.2f s (min %.2f)  speed ours/sox %.2f\n", Median(sox), Min(sox),
                Median(sox) / Median(mine));
  } else {
    std::printf("sox -m                 not run (tools/bench-deps.sh installs it)\n");
  }
  if (!ff.empty()) {
    std::printf("ffmpeg amix            %7.2f s (min %.2f)  speed ours/ffmpeg %.2f\n", Median(ff), Min(ff),
                Median(ff) / Median(mine));
  } else {
    std::printf("ffmpeg amix            not run (tools/bench-deps.sh installs it)\n");
  }
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  return 0;
}
