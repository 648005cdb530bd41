// Wave edits on a one-hour stereo 44.1 kHz 16-bit hard-disk project against
// sox on the same WAV: cut 60 s from the middle into the clip, insert the
// clip at 10 min, fade in the first 30 s, normalise the whole project to
// 98 % (peak from the overview, the gain in place; against sox's
// "gain -n -0.18", which finds the peak by reading the file); each with its undo step and the
// pages written, with the file cache cold (the files' cached pages dropped)
// and warm.
// Then the same cut, insert and fade as object edits of an arrangement whose
// one object plays that file, against the warm sox figures, and the undo
// snapshot of 5000 unchanged objects against one of 5000 changed ones: the
// snapshot after the change alone, and the command's whole undo frame (with
// the check of the standing snapshot before the change); at least 5 runs.
// First the undo and redo of a 10-minute float range against memcpy.
// Last, markers on silence over a three-hour stereo project with a 3 s pause
// every 4 minutes (RX_BENCH_SILENCE_MINUTES, default 180): the scan reads
// the overview only, so the cache's block reads during the scan beyond those
// of the plain overview read are full-rate reads (target 0) and compares its time with a plain
// sequential read of the same overview values in the same run (target
// ratio <= 2).
// RX_BENCH_MINUTES sets the length (default 60), RX_BENCH_RUNS the repeats
// (default 3), RX_BENCH_ONLY=snapshots runs the snapshots alone, =undo the
// undo alone, =silence the markers on silence alone. Everything
// written goes to a folder under /tmp that is removed at the end.
#include <fcntl.h>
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

#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/normalise.h"
#include "engine/project/overview.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/range_settings.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/silence_markers.h"
#include "engine/storage/cursor.h"
#include "engine/edit/wave_edits.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/import/sampledata.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "engine/edit/wave_undo.h"

namespace fs = std::filesystem;

#include "bench/bench_common.h"

namespace {

constexpr int kRate = 44100;

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool MakeWav(const std::string& path, int64_t frames) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bench::PutStereo16WavHeader(f, kRate, frames);
  std::vector<int16_t> block(2 * 65536);
  uint32_t seed = 12345;
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(65536, frames - done);
    for (int64_t i = 0; i < 2 * n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      block[static_cast<size_t>(i)] = static_cast<int16_t>((seed >> 16) & 0x3FFF) - 0x2000;
    }
    std::fwrite(block.data(), 4, static_cast<size_t>(n), f);
    done += n;
  }
  return std::fclose(f) == 0;
}

// Drops the cached pages of every file in the folder (this process's own
// files only; the machine's other caches stay).
void DropFileCache(const std::string& folder) {
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

bool Sox(const std::string& args) {
  const std::string cmd = "sox " + args + " 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

struct Figures {
  std::vector<double> times;
  double Min() const { return *std::min_element(times.begin(), times.end()); }
  double Median() const {
    std::vector<double> t = times;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }
};

// An object over [start, start + length) of the wave's first track.
rx::PlayListEntry* PlaceObject(rx::SampleInfo* track, rx::ProjektInfo* wave, int64_t start, int64_t offset,
                               int64_t length) {
  rx::PlayListEntry* o = rx::CreatePlayListEntry(__FILE__, __LINE__, rx::kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_PI = wave;
  o->ple_SI = rx::GetTrack(wave, 0);
  rx::LockSample(o->ple_SI);
  o->ple_StartZeit = start;
  o->ple_EndZeit = o->ple_EffEndZeit = start + length;
  o->ple_SourceOffset = offset;
  o->ple_SourceEnd = offset + length;
  rx::InsertObjectSorted(o, track);
  return o;
}

// Moves every object of the track that starts at or behind `from`.
void RippleFrom(rx::SampleInfo* track, int64_t from, int64_t delta) {
  for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o)) {
    if (o->ple_StartZeit >= from) {
      rx::ShiftObject(o, delta);
      o->ple_Changed = 1;
    }
  }
}

rx::PlayListEntry* ObjectAt(rx::SampleInfo* track, int64_t position) {
  for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o)) {
    if (o->ple_StartZeit <= position && position < o->ple_EndZeit) return o;
  }
  return nullptr;
}

struct ArrangementFigures {
  Figures cut, insert, fade;
  // The snapshot after the change alone, and the command's whole undo
  // frame (the check of the standing snapshot before the change too).
  Figures unchanged, changed, unchangedFrame, changedFrame;
};

// A one-track arrangement of `frames` at the bench rate.
rx::ProjektInfo* NewArrangement(int64_t frames, const char* name) {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektVirtual;
  r.length = frames;
  r.rate = kRate;
  r.channels = 1;
  r.name = name;
  return rx::CreateProjekt(&r);
}

// The wave edits as object edits, each in the arrangement's undo frame:
// the middle minute cut out (two splits, a delete, the rest moved up), put
// back in at 10 min (a split, the rest moved on, a copy placed), and a
// 30 s fade-in laid over the first object.
bool RunArrangementEdits(rx::ProjektInfo* wave, int64_t frames, int64_t cutFrom, int64_t cutTo, int64_t insertAt,
                         int runs, ArrangementFigures* f) {
  rx::ProjektInfo* arr = NewArrangement(frames, "bench arrangement");
  if (arr == nullptr) return false;
  rx::SampleInfo* track = rx::GetTrack(arr, 0);
  bool ok = true;
  for (int run = 0; run < runs && ok; ++run) {
    rx::FreeTrackObjects(track);
    ok = PlaceObject(track, wave, 0, 0, frames) != nullptr;
    rx::PlayListEntry* clip = nullptr;
    f->cut.times.push_back(Seconds([&] {
      rx::ArrangementEditStep step;
      ok = step.Begin(arr) && ok;
      rx::PlayListEntry* whole = ObjectAt(track, cutFrom);
      rx::PlayListEntry* middle = rx::SplitObjectAt(arr, track, whole, cutFrom, 0, 0);
      rx::PlayListEntry* tail = middle ? rx::SplitObjectAt(arr, track, middle, cutTo, 0, 0) : nullptr;
      ok = tail != nullptr && ok;
      if (middle == nullptr) return;
      clip = rx::CopyObject(middle);
      rx::DeleteVipObject(arr, track, middle);
      RippleFrom(track, cutTo, cutFrom - cutTo);
      ++arr->pi_ChangeCount;
      ok = step.Commit({0, "Cut"}) && ok;
    }));
    if (clip == nullptr) return false;
    f->insert.times.push_back(Seconds([&] {
      rx::ArrangementEditStep step;
      ok = step.Begin(arr) && ok;
      const int64_t length = clip->ple_EndZeit - clip->ple_StartZeit;
      rx::PlayListEntry* at = ObjectAt(track, insertAt);
      if (at != nullptr && at->ple_StartZeit < insertAt) ok = rx::SplitObjectAt(arr, track, at, insertAt, 0, 0) != nullptr && ok;
      RippleFrom(track, insertAt, length);
      rx::ShiftObject(clip, insertAt - clip->ple_StartZeit);
      rx::InsertObjectSorted(clip, track);
      ++arr->pi_ChangeCount;
      ok = step.Commit({0, "Insert"}) && ok;
    }));
    f->fade.times.push_back(Seconds([&] {
      rx::ArrangementEditStep step;
      ok = step.Begin(arr) && ok;
      rx::PlayListEntry* first = rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects);
      first->ple_FadeIn = static_cast<int32_t>(std::min<int64_t>(30 * kRate, first->ple_EndZeit - first->ple_StartZeit));
      first->ple_Changed = 1;
      rx::UpdateObjectDerivedPositions(first, 0x10, 0);
      ++arr->pi_ChangeCount;
      ok = step.Commit({0, "Fade"}) && ok;
    }));
  }
  rx::CloseProjekt(arr, 0);
  return ok;
}

// Snapshots of 5000 objects: none changed (references only) against every
// one changed (each copied).
bool RunSnapshots(rx::ProjektInfo* wave, int64_t frames, int runs, ArrangementFigures* f) {
  rx::ProjektInfo* arr = NewArrangement(frames, "bench snapshots");
  if (arr == nullptr) return false;
  rx::SampleInfo* track = rx::GetTrack(arr, 0);
  bool ok = true;
  for (int i = 0; i < 5000 && ok; ++i) ok = PlaceObject(track, wave, i * 100, 0, 100) != nullptr;
  // Each command's undo frame: the check of the standing snapshot, the
  // change (not timed) and the snapshot after it.
  const auto frame = [&](Figures* snapshot, Figures* whole, const std::function<void()>& change) {
    rx::ArrangementEditStep step;
    const double before = Seconds([&] { ok = step.Begin(arr) && ok; });
    change();
    const double after = Seconds([&] { ok = step.Commit({0, "Snapshot"}) && ok; });
    snapshot->times.push_back(after);
    whole->times.push_back(before + after);
  };
  for (int run = 0; run < runs && ok; ++run) {
    // Each run starts from one snapshot, so that no figure pays for the
    // oldest step dropped at the undo depth.
    rx::DeleteAllUndoSnapshots(arr);
    {
      rx::ArrangementEditStep first;
      ok = first.Begin(arr) && first.Commit({0, "Base"}) && ok;
    }
    frame(&f->unchanged, &f->unchangedFrame, [] {});
    frame(&f->changed, &f->changedFrame, [&] {
      for (auto* o = rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o)) {
        o->ple_Gain ^= 1;
        o->ple_Changed = 1;
      }
    });
  }
  rx::CloseProjekt(arr, 0);
  return ok;
}

// Undo and redo of an effect over a 10-minute stereo float range of a
// memory project (the range exchanged with its undo copy) against memcpy
// of the same bytes, both in this run. An exchange reads and writes both
// buffers, a copy reads one and writes the other: the target is half of
// memcpy's speed or better. Run for a range from the project's start and
// for one starting a frame in, as most ranges a user marks do: off the
// overview's units its entries are computed again, not carried.
bool RunUndoRedo(int runs, int64_t first) {
  const int64_t frames = 10LL * 60 * kRate;
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.rate = kRate;
  r.bits = 32;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.channels = 1;
  r.name = "undo bench";
  r.folder = "/tmp/";
  r.requestFlags = rx::kReqNotListed;
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return false;
  rx::SampleInfo* s = rx::GetProjektSample(p, 0);
  const size_t values = static_cast<size_t>(frames) * 2;
  std::vector<float> data(values);
  for (size_t i = 0; i < values; ++i) data[i] = static_cast<float>((i * 7919) % 2001) / 1000.0f - 1.0f;
  bool ok = rx::WriteSampleValues(s, 0, data.data(), static_cast<int64_t>(values) * 4);
  p->pi_RangeInfo.ri_Left = first;
  p->pi_RangeInfo.ri_Right = frames;
  ok = ok && rx::ScaleRangeAmplitude(p, -1) == rx::EditOutcome::kDone;
  Figures undo, redo, copy;
  std::vector<float> target(values);
  for (int run = 0; run < runs && ok; ++run) {
    undo.times.push_back(Seconds([&] { ok = rx::UndoRangeStep(p) == 1 && ok; }));
    redo.times.push_back(Seconds([&] { ok = rx::RedoRangeStep(p) == 1 && ok; }));
    copy.times.push_back(Seconds([&] { std::memcpy(target.data(), data.data(), (values - 2 * static_cast<size_t>(first)) * sizeof(float)); }));
  }
  if (ok) {
    const double mb = static_cast<double>(frames - first) * 2 * 4 / 1e6;
    // The exchange is bound by memory: on a shared machine the other jobs'
    // traffic moves the figures, so the load goes with them.
    double load[1] = {-1.0};
    (void)getloadavg(load, 1);
    std::printf("undo 10 min stereo float from frame %lld (%.0f MB): min %.3f s median %.3f s | redo min %.3f s median %.3f s | "
                "memcpy min %.3f s median %.3f s | speed / memcpy, of the medians undo %.2f redo %.2f, "
                "of the minimums undo %.2f redo %.2f | load %.1f\n",
                static_cast<long long>(first), mb, undo.Min(), undo.Median(), redo.Min(), redo.Median(), copy.Min(), copy.Median(),
                copy.Median() / undo.Median(), copy.Median() / redo.Median(), copy.Min() / undo.Min(),
                copy.Min() / redo.Min(), load[0]);
  }
  rx::DiscardRangeUndoList(p);
  rx::DeleteProjekt(p);
  return ok;
}

}  // namespace

// A stereo WAV of noise at about -12 dB with 3 s of digital silence every
// 4 minutes.
bool MakePausedWav(const std::string& path, int64_t frames) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bench::PutStereo16WavHeader(f, kRate, frames);
  std::vector<int16_t> block(2 * 65536);
  uint32_t seed = 777;
  const int64_t every = 240LL * kRate, pause = 3LL * kRate;
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(65536, frames - done);
    for (int64_t i = 0; i < n; ++i) {
      const bool quiet = (done + i) % every >= every - pause;
      for (int c = 0; c < 2; ++c) {
        seed = seed * 1664525u + 1013904223u;
        block[static_cast<size_t>(2 * i + c)] = quiet ? 0 : static_cast<int16_t>(((seed >> 16) & 0x3FFF) - 0x2000);
      }
    }
    std::fwrite(block.data(), 4, static_cast<size_t>(n), f);
    done += n;
  }
  return std::fclose(f) == 0;
}

bool RunMarkersOnSilence(const std::string& dir, int runs) {
  const char* m = std::getenv("RX_BENCH_SILENCE_MINUTES");
  const int minutes = std::max(5, std::atoi(m != nullptr ? m : "180"));
  const int64_t frames = static_cast<int64_t>(minutes) * 60 * kRate;
  fs::create_directories(dir + "/silence");
  std::printf("generating %d min stereo WAV with pauses...\n", minutes);
  if (!MakePausedWav(dir + "/silence/paused.wav", frames)) return false;
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.rate = kRate;
  r.bits = 16;
  r.flags = rx::kSiDisk | rx::kSiWaveFile | rx::kSiStereo | rx::kSiOpenExisting;
  r.name = "paused.wav";
  r.folder = dir + "/silence/";
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr || p->pi_Length != frames) return false;
  rx::BuildAllPeaks(p, 0, frames);
  p->pi_Flags &= ~rx::kPiOverviewInvalid;
  rx::SampleInfo* overview = rx::GetTrack(p, 0)->si_Peak;
  if (overview == nullptr) return false;
  rx::SilenceScan scan;
  scan.thresholdDb = -40;
  scan.minimumPauseMs = 2000;
  Figures ours, plain;
  int64_t reads = 0, plainReads = 0;
  int markers = 0;
  double sum = 0;
  for (int run = 0; run < std::max(runs, 5); ++run) {
    while (rx::ListFirstAs<rx::MarkerListEntry>(&p->pi_Markers[0]) != nullptr) {
      rx::DeleteMarkersInRange(p, 0, frames, nullptr, 0xFFFFFFFFu, false, 0, 0, 0);
    }
    rx::ResetPageCacheCounters();
    plain.times.push_back(Seconds([&] {
      rx::VPointer* vp = rx::CreateVPointerAuto(overview, 0, 0, __FILE__, __LINE__, 0);
      for (int64_t i = 0; i < overview->si_Size; ++i) sum += std::fabs(rx::ReadVPointerSample16(vp));
      rx::FreeVPointer(vp, __FILE__, __LINE__);
    }));
    plainReads = std::max(plainReads, rx::GetPageCacheCounters().reads);
    rx::ResetPageCacheCounters();
    ours.times.push_back(Seconds([&] { markers = rx::MarkersOnSilence(p, nullptr, nullptr, scan); }));
    reads = std::max(reads, rx::GetPageCacheCounters().reads);
  }
  std::printf("markers on silence, %d min stereo: %d markers, block reads %lld (the overview's own %lld: full-rate reads %lld) | ours min %.3f s median %.3f s | "
              "plain overview read min %.3f s median %.3f s | ratio %.2f (checksum %.0f)\n",
              minutes, markers, static_cast<long long>(reads), static_cast<long long>(plainReads),
              static_cast<long long>(std::max<int64_t>(0, reads - plainReads)), ours.Min(), ours.Median(), plain.Min(),
              plain.Median(), ours.Median() / plain.Median(), sum);
  return reads <= plainReads && markers > 0;
}

int main() {
  const int minutes = std::max(1, std::atoi(std::getenv("RX_BENCH_MINUTES") ? std::getenv("RX_BENCH_MINUTES") : "60"));
  const int runs = std::max(1, std::atoi(std::getenv("RX_BENCH_RUNS") ? std::getenv("RX_BENCH_RUNS") : "3"));
  const int64_t frames = static_cast<int64_t>(minutes) * 60 * kRate;
  const double middle = minutes * 30.0;  // seconds
  const std::string dir = fs::temp_directory_path() / ("rx_edit_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string wav = dir + "/source.wav";
  std::printf("generating %d min stereo 16-bit WAV...\n", minutes);
  if (!MakeWav(wav, frames)) return 1;
  fs::create_directories(dir + "/project");
  fs::copy_file(wav, dir + "/project/bench.wav");

  rx::platform::ScriptedUserBridge bridge;
  rx::platform::SetUserBridge(&bridge);
  if (rx::InitSystemBase() != 1) return 1;
  rx::InstallWaveRangeUndo();
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.rate = kRate;
  r.bits = 16;
  r.flags = rx::kSiDisk | rx::kSiWaveFile | rx::kSiStereo | rx::kSiOpenExisting;
  r.name = "bench.wav";
  r.folder = dir + "/project/";
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr || p->pi_Length != frames) {
    std::fprintf(stderr, "the project could not be opened\n");
    return 1;
  }
  // The overview a long file's peak is read from, built once as the
  // background worker would after opening.
  rx::BuildAllPeaks(p, 0, frames);
  p->pi_Flags &= ~rx::kPiOverviewInvalid;
  const int64_t cutFrom = static_cast<int64_t>((middle - 30.0) * kRate);
  const int64_t cutTo = static_cast<int64_t>((middle + 30.0) * kRate);
  const int64_t insertAt = static_cast<int64_t>(std::min(600.0, middle) * kRate);
  char cutArgs[256], clipArgs[256], headArgs[256], tailArgs[256];
  std::snprintf(cutArgs, sizeof cutArgs, "%s %s/cut.wav trim 0 =%g =%g", wav.c_str(), dir.c_str(),
                middle - 30.0, middle + 30.0);
  std::snprintf(clipArgs, sizeof clipArgs, "%s %s/clip.wav trim %g =%g", wav.c_str(), dir.c_str(),
                middle - 30.0, middle + 30.0);
  std::snprintf(headArgs, sizeof headArgs, "%s/cut.wav %s/head.wav trim 0 =%g", dir.c_str(), dir.c_str(),
                insertAt / static_cast<double>(kRate));
  std::snprintf(tailArgs, sizeof tailArgs, "%s/cut.wav %s/tail.wav trim %g", dir.c_str(), dir.c_str(),
                insertAt / static_cast<double>(kRate));
  const std::string joinArgs = dir + "/head.wav " + dir + "/clip.wav " + dir + "/tail.wav " + dir + "/joined.wav";
  const std::string fadeArgs = wav + " " + dir + "/faded.wav fade t 30";
  const std::string gainArgs = wav + " " + dir + "/normalised.wav gain -n -0.18";
  rx::GetNormaliseSettings().targetPercent = 98.0;
  // The normalise command as the destructive engine runs it: peak, range
  // undo step, the normalise kind in place, the pages written.
  const auto normalise = [&] {
    const double peak = rx::MeasureProjektPeak(p, 0, frames, 0);
    rx::RangeEditRun run(p, 0, frames);
    if (!run.Begin(frames, rx::kUndoFunctionAmplitude)) return false;
    double given = peak;
    if (rx::ProcessFxRange(nullptr, p, &given, nullptr, rx::kFxNormalise, 0, 0, frames, 0, 0, 0, nullptr, 1, 0,
                           nullptr, 0) != 1) {
      run.Note(rx::KernelResult::kFailed);
    }
    return run.Finish() == rx::EditOutcome::kDone;
  };

  const char* only = std::getenv("RX_BENCH_ONLY");
  const bool snapshotsOnly = only != nullptr && std::string(only) == "snapshots";
  if (only != nullptr && std::string(only) == "silence") {
    const bool silenceOk = RunMarkersOnSilence(dir, runs);
    if (!silenceOk) std::fprintf(stderr, "markers on silence read full-rate blocks or found nothing\n");
    rx::CloseAllProjekte(0);
    rx::FreeSystemBase();
    rx::RemoveWaveRangeUndo();
    fs::remove_all(dir);
    return silenceOk ? 0 : 1;
  }
  const bool undoOnly = only != nullptr && std::string(only) == "undo";
  bool ok = RunUndoRedo(std::max(runs, 5), 0) && RunUndoRedo(std::max(runs, 5), 1);
  if (!ok) std::fprintf(stderr, "the undo run failed\n");
  if (undoOnly) {
    rx::CloseAllProjekte(0);
    rx::FreeSystemBase();
    rx::RemoveWaveRangeUndo();
    fs::remove_all(dir);
    return ok ? 0 : 1;
  }
  Figures warmSoxCut, warmSoxInsert, warmSoxFade;
  for (const bool cold : {true, false}) {
    if (snapshotsOnly) break;
    Figures cut, insert, fade, norm, soxCut, soxInsert, soxFade, soxNorm;
    for (int run = 0; run < runs && ok; ++run) {
      if (cold) DropFileCache(dir);
      cut.times.push_back(Seconds([&] {
        p->pi_RangeInfo.ri_Left = cutFrom;
        p->pi_RangeInfo.ri_Right = cutTo;
        ok = rx::CutRangeToClip(p, 0) == 1 && ok;
      }));
      if (cold) DropFileCache(dir);
      insert.times.push_back(Seconds([&] {
        p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = insertAt;
        ok = rx::InsertClip(p, 1, 1, 0) == 1 && ok;
      }));
      // Back to the source for the next run, through the undo steps.
      rx::UndoRangeStep(p);
      rx::UndoRangeStep(p);
      if (p->pi_Length != frames) ok = false;
      if (cold) DropFileCache(dir);
      fade.times.push_back(Seconds([&] {
        p->pi_RangeInfo.ri_Left = 0;
        p->pi_RangeInfo.ri_Right = std::min<int64_t>(30 * kRate, frames);
        rx::GetFadeParameters() = rx::FadeParametersFromLevels(0, 100, 0);
        ok = rx::FadeRange(p) == rx::EditOutcome::kDone && ok;
      }));
      rx::UndoRangeStep(p);
      if (cold) DropFileCache(dir);
      norm.times.push_back(Seconds([&] { ok = normalise() && ok; }));
      rx::UndoRangeStep(p);
      if (cold) DropFileCache(dir);
      soxNorm.times.push_back(Seconds([&] { ok = Sox(gainArgs) && ok; }));
      if (cold) DropFileCache(dir);
      soxFade.times.push_back(Seconds([&] { ok = Sox(fadeArgs) && ok; }));
      if (cold) DropFileCache(dir);
      soxCut.times.push_back(Seconds([&] { ok = Sox(cutArgs) && Sox(clipArgs) && ok; }));
      if (cold) DropFileCache(dir);
      soxInsert.times.push_back(Seconds([&] { ok = Sox(headArgs) && Sox(tailArgs) && Sox(joinArgs) && ok; }));
    }
    if (!ok) break;
    if (!cold) {
      warmSoxCut = soxCut;
      warmSoxInsert = soxInsert;
      warmSoxFade = soxFade;
    }
    const char* cache = cold ? "cold" : "warm";
    std::printf("%s cut 60 s to clip : ours min %.2f s median %.2f s | sox min %.2f s median %.2f s | ratio %.2f\n",
                cache, cut.Min(), cut.Median(), soxCut.Min(), soxCut.Median(), cut.Median() / soxCut.Median());
    std::printf("%s insert at 10 min : ours min %.2f s median %.2f s | sox min %.2f s median %.2f s | ratio %.2f\n",
                cache, insert.Min(), insert.Median(), soxInsert.Min(), soxInsert.Median(),
                insert.Median() / soxInsert.Median());
    std::printf("%s fade in 30 s     : ours min %.2f s median %.2f s | sox min %.2f s median %.2f s | ratio %.2f\n",
                cache, fade.Min(), fade.Median(), soxFade.Min(), soxFade.Median(), fade.Median() / soxFade.Median());
    std::printf("%s normalise 98 %%   : ours min %.2f s median %.2f s | sox min %.2f s median %.2f s | ratio %.2f\n",
                cache, norm.Min(), norm.Median(), soxNorm.Min(), soxNorm.Median(), norm.Median() / soxNorm.Median());
  }
  ArrangementFigures af;
  if (ok && !warmSoxCut.times.empty()) {
    ok = RunArrangementEdits(p, frames, cutFrom, cutTo, insertAt, runs, &af);
    if (ok) {
      std::printf("arrangement cut 60 s  : ours min %.6f s median %.6f s | sox median %.2f s | ratio %.6f\n",
                  af.cut.Min(), af.cut.Median(), warmSoxCut.Median(), af.cut.Median() / warmSoxCut.Median());
      std::printf("arrangement insert    : ours min %.6f s median %.6f s | sox median %.2f s | ratio %.6f\n",
                  af.insert.Min(), af.insert.Median(), warmSoxInsert.Median(),
                  af.insert.Median() / warmSoxInsert.Median());
      std::printf("arrangement fade 30 s : ours min %.6f s median %.6f s | sox median %.2f s | ratio %.6f\n",
                  af.fade.Min(), af.fade.Median(), warmSoxFade.Median(), af.fade.Median() / warmSoxFade.Median());
    }
  }
  if (ok) {
    ok = RunSnapshots(p, frames, std::max(runs, 5), &af);
    if (ok) {
      std::printf("snapshot of 5000 objects: unchanged min %.6f s median %.6f s | changed min %.6f s median %.6f s"
                  " | ratio %.3f\n",
                  af.unchanged.Min(), af.unchanged.Median(), af.changed.Min(), af.changed.Median(),
                  af.unchanged.Median() / af.changed.Median());
      std::printf("undo frame, 5000 objects: unchanged min %.6f s median %.6f s | changed min %.6f s median %.6f s"
                  " | ratio %.3f\n",
                  af.unchangedFrame.Min(), af.unchangedFrame.Median(), af.changedFrame.Min(),
                  af.changedFrame.Median(), af.unchangedFrame.Median() / af.changedFrame.Median());
    }
  }
  if (ok) ok = RunMarkersOnSilence(dir, runs);
  if (!ok) std::fprintf(stderr, "an edit or a sox run failed\n");
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  rx::RemoveWaveRangeUndo();
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
