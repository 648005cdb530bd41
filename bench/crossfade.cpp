// crossfade_bench: the accuracy and speed of crossfades as the mix plays
// them, against numpy computing the same crossfades in float64.
//
//   crossfade_bench [--seconds S] [--runs N] [--buffer F]
//
// One track of a 48 kHz arrangement holds two stereo objects that overlap
// by S seconds (default 10) with the automatic crossfade on: the earlier
// fades out while the later fades in, over the whole overlap. Each case
// gives both sides one fade: the lin/log shapes -100, 0 and 100, the
// cosine variant at 100 ("Cosine") and -100 ("Sin/Cos"), and a fade curve
// file (.crv, with a lin/log value of its own) loaded into both objects'
// curve lanes, whose fade envelopes the mix then follows. Ours is the
// program's mix of the overlap (MixMultitrackBuffer of an output unit, the
// float engine, float device data, buffers of F frames, by default the
// program's play-buffer size), from the first frame of the crossfade to
// its last. The reference (bench/crossfade_reference.py, run with
// /usr/bin/python3) computes in float64, from the same stored 16-bit
// frames, the earlier object's frames times its fade-out gain plus the
// later's times its fade-in gain, the gains from the fade formulas, or
// from the envelope built from the curve file.
//
// The sources hold a different slowly varying level on each channel of
// each object (0.13 to 0.57 of full scale, of both signs, none repeating
// another), so that a gain wrong on either side or either channel shows in
// the difference, and so does a source read a few frames from its place
// (which two constant sources would hide). A fade position off by one
// frame moves a 10 s fade by less than 1e-6 and passes.
//
// The curve case's envelope gains step in Q14 (1/16384) in the mix, as
// every volume curve does: a second line compares ours with numpy taking
// the same steps, which leaves the curve itself.
//
// Prints per case the largest difference of ours from numpy as a fraction
// of full scale (goal <= 1e-6), and the time of ours and of numpy's, min
// and median of N runs (default 7, at least 5), with the ratio of the
// medians ours/numpy (goal <= 0.5). numpy's time is its computation from
// the 16-bit frames in memory to the mixed output, without the start of
// the interpreter or the reading of files. Everything written goes with
// the temporary folder, whatever happens.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/fade_curve_file.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/object_render.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/project/projects.h"
#include "engine/services/automation_store.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "bench/bench_common.h"

#ifndef RX_BENCH_DIR
#define RX_BENCH_DIR "bench"
#endif

namespace {

using bench::Clock;
using bench::Median;
using bench::Min;
using bench::Seconds;
constexpr int kRate = 48000;

// Object k (0 the earlier, 1 the later), source frame i, channel c: a level
// that drifts slowly around its own centre.
int16_t SourceValue(int k, int64_t i, int c) {
  static const double kCentre[2][2] = {{0.45, -0.3}, {-0.4, 0.25}};
  static const double kRateHz[2][2] = {{0.11, 0.07}, {0.05, 0.13}};
  const double t = static_cast<double>(i) / kRate;
  const double v = kCentre[k][c] + 0.12 * std::sin(2 * M_PI * kRateHz[k][c] * t + 0.7 * (2 * k + c));
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

// A memory wave project holding object k's source as interleaved stereo.
rx::ProjektInfo* MakeSource(int k, int64_t frames) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.rate = kRate;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.channels = 2;
  r.name = "source" + std::to_string(k);
  r.folder = "/tmp/";
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return nullptr;
  rx::SampleInfo* s = rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples);
  if (s->si_Channels < 2) return nullptr;
  for (int64_t v = 0; v < frames * 2;) {
    rx::BlockEntry* b = rx::FindBlockForSample(s, v);
    if (b == nullptr) return nullptr;
    for (; v < b->be_EndSample && v < frames * 2; ++v) {
      const int16_t x = SourceValue(k, v / 2, static_cast<int>(v % 2));
      std::memcpy(b->be_Memory + 2 * (v - b->be_FirstSample), &x, 2);
    }
  }
  return p;
}

rx::PlayListEntry* Place(rx::SampleInfo* track, rx::ProjektInfo* source, int64_t start, int64_t end) {
  rx::PlayListEntry* o = rx::CreatePlayListEntry(__FILE__, __LINE__, rx::kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_PI = source;
  o->ple_SI = rx::ListFirstAs<rx::SampleInfo>(&source->pi_Samples);
  rx::LockSample(o->ple_SI);
  o->ple_StartZeit = start;
  o->ple_EndZeit = o->ple_EffEndZeit = end;
  o->ple_SourceOffset = 0;
  o->ple_SourceEnd = end - start;
  rx::UpdateObjectDerivedPositions(o, 3, 0x20000);
  rx::InsertObjectSorted(o, track);
  return o;
}

// The frames [from, from + n) of object k's source, as stored, for numpy.
bool WriteFrames(const std::string& path, int k, int64_t from, int64_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::vector<int16_t> v(static_cast<size_t>(2 * n));
  for (int64_t i = 0; i < n; ++i) {
    for (int c = 0; c < 2; ++c) v[static_cast<size_t>(2 * i + c)] = SourceValue(k, from + i, c);
  }
  const bool ok = std::fwrite(v.data(), sizeof(int16_t), v.size(), f) == v.size();
  return std::fclose(f) == 0 && ok;
}

// A smooth S-shaped curve whose points do not fall on the lanes' grid of
// 1/32768, with a lin/log value that moves it part way to the line.
bool WriteCurve(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "; bench curve\nname=slow start\nlinlog=70\n");
  for (int k = 1; k < 61; ++k) {
    const double x = k / 61.0;
    std::fprintf(f, "%.6f %.6f 0 0\n", x, x * x * (3 - 2 * x) * (0.8 + 0.2 * x));
  }
  return std::fclose(f) == 0;
}

// Fills `values` (sized by the caller) from a file of as many doubles.
bool ReadDoubles(const std::string& path, std::vector<double>* values) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const bool read = std::fread(values->data(), sizeof(double), values->size(), f) == values->size();
  std::fclose(f);
  return read;
}

// The largest |ours - want| and the sample where it is.
double LargestDifference(const std::vector<float>& ours, const std::vector<double>& want, size_t* at) {
  double worst = 0;
  *at = 0;
  for (size_t k = 0; k < want.size() && k < ours.size(); ++k) {
    const double d = std::fabs(static_cast<double>(ours[k]) - want[k]);
    if (d > worst) {
      worst = d;
      *at = k;
    }
  }
  return worst;
}

// What the run writes, for a signal to take away: the folder's files by
// name (unlink and rmdir are safe in a handler; a shell is not).
std::vector<std::string> g_written;
std::string g_folder;

void RemoveWrittenOnSignal(int signal) {
  for (const std::string& path : g_written) unlink(path.c_str());
  rmdir(g_folder.c_str());
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

struct Case {
  const char* name;
  int shape;
  bool cosine;
  bool curve;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  int runs = 7;
  int buffer = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(5, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--buffer") == 0) buffer = std::max(64, std::atoi(argv[i + 1]));
  }
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::SetUserBridge(&bridge);
  if (rx::InitSystemBase() != 1) return 1;
  rx::ResetPlaySpeedControl();
  rx::SetEngineSampleFormat(rx::kEngineFloat);
  if (buffer == 0) buffer = rx::PlayBufferOfItem(1);
  const auto fade = static_cast<int64_t>(seconds * kRate);

  char folder[] = "/tmp/crossfadebenchXXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // Whatever happens, the folder and all written into it go.
  const bench::RemoveFolder removeFolder{folder};
  const std::string dir = folder;
  g_folder = dir;
  for (const char* name : {"out.raw", "in.raw", "fade.crv", "cases.txt", "times.txt"}) {
    g_written.push_back(dir + "/" + name);
  }
  for (int k = 0; k < 8; ++k) {
    g_written.push_back(dir + "/case" + std::to_string(k) + ".f64");
    g_written.push_back(dir + "/case" + std::to_string(k) + ".q14.f64");
  }
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) std::signal(sig, RemoveWrittenOnSignal);

  // The earlier object plays [0, 2 fade), the later [fade, 3 fade), each
  // from its source's start: the crossfade is [fade, 2 fade).
  rx::ProjektInfo* sources[2] = {MakeSource(0, 2 * fade), MakeSource(1, 2 * fade)};
  if (sources[0] == nullptr || sources[1] == nullptr) return 1;
  if (!WriteFrames(dir + "/out.raw", 0, fade, fade) || !WriteFrames(dir + "/in.raw", 1, 0, fade) ||
      !WriteCurve(dir + "/fade.crv")) {
    return 1;
  }
  rx::NewProjectRequest r;
  r.kind = rx::kProjektVirtual;
  r.length = 3 * fade;
  r.rate = kRate;
  r.channels = 1;
  r.name = "crossfade";
  r.folder = dir + "/";
  rx::ProjektInfo* a = rx::CreateProjekt(&r);
  if (a == nullptr) return 1;
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples);
  track->si_Channels = 2;
  track->si_Flags |= rx::kSiStereo;
  rx::GetMasterMixState(a, 0, 0);
  rx::PlayListEntry* early = Place(track, sources[0], 0, 2 * fade);
  rx::PlayListEntry* late = Place(track, sources[1], fade, 3 * fade);
  if (early == nullptr || late == nullptr) return 1;
  early->ple_FadeIn = 0;
  late->ple_FadeOut = 0;
  late->ple_FadeIn = static_cast<int32_t>(fade);
  late->ple_Flags |= rx::kObjectAutoCrossfade;

  const Case cases[] = {
      {"lin/log -100", -100, false, false}, {"lin/log 0", 0, false, false},    {"lin/log 100", 100, false, false},
      {"cosine 100", 100, true, false},     {"sin/cos -100", -100, true, false}, {"curve file", 0, false, true},
  };
  const std::string curvePath = dir + "/fade.crv";
  std::FILE* list = std::fopen((dir + "/cases.txt").c_str(), "w");
  if (list == nullptr) return 1;
  struct Ours {
    std::vector<float> output;
    std::vector<double> times;
  };
  std::vector<Ours> ours;
  int index = 0;
  for (const Case& c : cases) {
    const uint32_t cosineFlags = rx::kObjCosineFadeIn | rx::kObjCosineFadeOut;
    for (rx::PlayListEntry* o : {early, late}) {
      o->ple_FadeShape[0] = o->ple_FadeShape[1] = static_cast<int16_t>(c.shape);
      o->ple_Flags = c.cosine ? o->ple_Flags | cosineFlags : o->ple_Flags & ~cosineFlags;
    }
    rx::ResetObjectFadeCurve(early, rx::kFadeOutCurveLane, true);
    rx::ResetObjectFadeCurve(late, rx::kFadeInCurveLane, true);
    rx::UpdateTrackObjectFades(a, track);
    if (late->ple_FadeInLen != fade || early->ple_FadeOutLen != fade || early->ple_EffEndZeit != 2 * fade) {
      std::printf("the crossfade is not the overlap: fade-in %d, fade-out %d, end %lld\n", late->ple_FadeInLen,
                  early->ple_FadeOutLen, static_cast<long long>(early->ple_EffEndZeit));
      return 1;
    }
    if (c.curve) {
      // As an imported arrangement list gives objects their curves: the
      // curve into the curve lane, its lin/log value to the object, the
      // envelope rebuilt.
      early->ple_FadeShape[1] = static_cast<int16_t>(
          rx::LoadFadeCurveFile(rx::FindAutomationLane(early, rx::kFadeOutCurveLane, true), curvePath, nullptr, 0));
      late->ple_FadeShape[0] = static_cast<int16_t>(
          rx::LoadFadeCurveFile(rx::FindAutomationLane(late, rx::kFadeInCurveLane, true), curvePath, nullptr, 0));
      if (rx::UpdateObjectFadeEnvelope(early, rx::kFadeOutEnvelopeLane) != 1 ||
          rx::UpdateObjectFadeEnvelope(late, rx::kFadeInEnvelopeLane) != 1) {
        std::printf("the curve file gave no fade envelope\n");
        return 1;
      }
    }
    const std::string file = "case" + std::to_string(index++);
    std::fprintf(list, "%s %lld %d %d %s\n", file.c_str(), static_cast<long long>(fade), c.shape, c.cosine ? 1 : 0,
                 c.curve ? curvePath.c_str() : "-");

    Ours o;
    o.output.resize(static_cast<size_t>(2 * fade));
    std::vector<float> device(2 * static_cast<size_t>(buffer));
    for (int run = 0; run < runs; ++run) {
      rx::AudioOutUnit u;
      u.project = a;
      u.framesPerBuffer = buffer;
      u.deviceId = -1;
      u.channels = 2;
      u.bufferCount = 1;
      u.outputSubformat = rx::kOutputFloat;
      u.renderTargets[0] = reinterpret_cast<uint8_t*>(device.data());
      u.renderPosition = u.audiblePosition = fade;
      u.playRangeStart = 0;
      u.playRangeEnd = a->pi_Length;
      if (rx::PrepareUnitMix(&u) != 1) return 1;
      std::vector<float> got(o.output.size());
      const auto t0 = Clock::now();
      for (int64_t at = 0; at < fade; at += buffer) {
        if (rx::MixMultitrackBuffer(&u, -1, 0) != 1) {
          std::printf("the mix failed at frame %lld\n", static_cast<long long>(fade + at));
          return 1;
        }
        const int64_t n = std::min<int64_t>(buffer, fade - at);
        std::memcpy(got.data() + 2 * at, device.data(), sizeof(float) * 2 * static_cast<size_t>(n));
      }
      o.times.push_back(Seconds(t0, Clock::now()) * 1e3);
      rx::ReleaseUnitMix(&u);
      if (run == 0) {
        o.output = got;
      } else if (got != o.output) {
        std::printf("%s: run %d sounds different from the first\n", c.name, run + 1);
        return 1;
      }
    }
    ours.push_back(std::move(o));
  }
  std::fclose(list);

  const std::string command = "/usr/bin/python3 " RX_BENCH_DIR "/crossfade_reference.py " + dir + " " +
                              std::to_string(runs) + " " + std::to_string(buffer) + " > " + dir + "/times.txt";
  if (std::system(command.c_str()) != 0) {
    std::printf("the numpy reference did not run (tools/bench-deps.sh installs python3-numpy)\n");
    return 1;
  }
  std::map<std::string, std::pair<double, double>> numpy;
  if (std::FILE* t = std::fopen((dir + "/times.txt").c_str(), "r")) {
    char name[64];
    double lo = 0, mid = 0;
    while (std::fscanf(t, "%63s %lf %lf", name, &lo, &mid) == 3) numpy[name] = {lo, mid};
    std::fclose(t);
  }

  std::printf("%.0f s stereo crossfades at 48 kHz on one track, %d-frame buffers, float engine and output, %d runs\n",
              seconds, buffer, runs);
  std::printf("%-14s %12s %10s  %21s  %21s  %9s\n", "fade shape", "max |diff|", "at frame", "ours ms (min/median)",
              "numpy ms (min/median)", "ours/numpy");
  bool met = true;
  for (size_t i = 0; i < ours.size(); ++i) {
    const std::string file = "case" + std::to_string(i);
    std::vector<double> want(ours[i].output.size());
    if (!ReadDoubles(dir + "/" + file + ".f64", &want) || numpy.count(file) == 0) {
      std::printf("%s: no numpy result\n", cases[i].name);
      return 1;
    }
    size_t worstAt = 0;
    const double worst = LargestDifference(ours[i].output, want, &worstAt);
    const double mine = Median(ours[i].times), theirs = numpy[file].second;
    met = met && worst <= 1e-6 && mine / theirs <= 0.5;
    std::printf("%-14s %12.3g %10zu  %9.2f / %9.2f  %9.2f / %9.2f  %9.2f\n", cases[i].name, worst, worstAt / 2,
                Min(ours[i].times), mine, numpy[file].first, theirs, mine / theirs);
    if (cases[i].curve && ReadDoubles(dir + "/" + file + ".q14.f64", &want)) {
      // The envelope's gains step in Q14 (1/16384) in the mix: against
      // numpy taking the same steps, what is left is the curve itself.
      const double stepped = LargestDifference(ours[i].output, want, &worstAt);
      std::printf("%-14s %12.3g %10zu  (numpy with the mix's Q14 envelope steps)\n", "", stepped, worstAt / 2);
    }
  }
  std::printf("goals (max |diff| <= 1e-6, ours/numpy <= 0.5): %s\n", met ? "met" : "missed");
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  return 0;
}
