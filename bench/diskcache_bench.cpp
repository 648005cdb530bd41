// Disk streaming and record write-behind.
//
// 1. Streaming: 32 and 64 tracks of 24-bit 48 kHz stereo, one source file
//    each, mixed in real time (4096-frame blocks at their wall-clock times)
//    for RX_BENCH_SECONDS (default 60) while the disk-cache thread reads
//    ahead. Prints the page misses (target 0 at 32 tracks) and the blocks
//    whose reads finished after their deadline (underruns).
// 2. Write-behind: 8 recorded tracks (16384-byte blocks, round robin)
//    through the record write-behind to disk, against `dd` and `cp` of the
//    same bytes on the same disk, each ended by a sync; RX_BENCH_MB per
//    track (default 128), RX_BENCH_REPEATS runs (default 3): min, median
//    and the ratios.
//
// Files go to RX_BENCH_DIR (default $TMPDIR or /tmp) and are deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/diskcache/write_behind.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/record_units.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

namespace {

using namespace rx;
using Clock = std::chrono::steady_clock;

// An unset, non-numeric, zero or negative variable gives the fallback, so run counts and durations
// are at least 1: RX_BENCH_REPEATS=0 still makes 3 runs. Median relies on this, since it needs a
// non-empty vector.
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

// A variable that is set but empty counts as unset. Callers append the "/" themselves.
std::string BenchDir() {
  const char* d = std::getenv("RX_BENCH_DIR");
  if (d != nullptr && *d) return d;
  d = std::getenv("TMPDIR");
  return (d != nullptr && *d) ? d : "/tmp";
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Real contents, so that every read reaches the disk.
void FillFile(const std::string& path, int64_t offset, int64_t bytes, int seed) {
  // Opened without O_CREAT or O_TRUNC: CreateSample has already made the file, and whatever lies
  // in front of `offset` must stay as it is.
  const int fd = ::open(path.c_str(), O_WRONLY);
  std::vector<uint8_t> chunk(1 << 20);
  // The cast keeps the low byte, so the pattern repeats every 256 bytes. The seed shifts it, which
  // gives neighbouring tracks different contents.
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7 + seed);
  for (int64_t done = 0; done < bytes;) {
    const int64_t n = std::min<int64_t>(bytes - done, static_cast<int64_t>(chunk.size()));
    // The position is passed with each write, so the data begins right at `offset`. A short or
    // failed write ends the filling.
    if (::pwrite(fd, chunk.data(), static_cast<size_t>(n), offset + done) != n) break;
    done += n;
  }
  ::fsync(fd);
  ::close(fd);
}

// Offset 0 with length 0 means the whole file. The kernel drops only pages already written back,
// so this has to follow the fsync in FillFile; otherwise the stream would be read from memory
// instead of the disk.
void DropCaches(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The probe handed to the disk cache while Stream runs: it reports playback throughout, as no
// transport is started here.
bool Playing() { return true; }

void Stream(int tracks, int seconds) {
  const int rate = 48000;
  // The sources are five seconds longer than the mixed part (60 s gives 65 * 48000 = 3120000
  // frames), so reading ahead near the end of the run still finds material.
  const int64_t frames = static_cast<int64_t>(rate) * (seconds + 5);
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = frames;
  r.rate = rate;
  r.channels = 1;
  r.name = "bench";
  r.folder = BenchDir() + "/";
  ProjektInfo* arrangement = CreateProjekt(&r);
  std::vector<SampleInfo*> sources, extraTracks;
  std::vector<PlayListEntry*> objects;
  int fileWidth = 0;
  for (int t = 0; t < tracks; ++t) {
    SampleRequest req;
    req.bits = 24;
    req.frames = frames;
    req.rate = rate;
    req.flags = kSiDisk | kSiWaveFile | kSiStereo;
    const std::string path = BenchDir() + "/rx_stream_" + std::to_string(t) + ".wav";
    SampleInfo* s = CreateSample(nullptr, req, path, 1);
    if (s == nullptr) {
      std::fprintf(stderr, "cannot create %s\n", path.c_str());
      std::exit(1);
    }
    fileWidth = s->si_FileWidth;
    FillFile(path, s->si_Extension->sfi_DataOffset, frames * 2 * s->si_FileWidth, t);
    DropCaches(path);
    sources.push_back(s);
    // Track 0 is the one the new project already has. The others are allocated here and appended
    // in order, so that track t in the list belongs to sources[t] and objects[t]; extraTracks
    // remembers which ones this function must delete.
    SampleInfo* track = t == 0 ? ListFirstAs<SampleInfo>(&arrangement->pi_Samples) : new SampleInfo{};
    if (t > 0) {
      ListInit(&track->si_Objects, &track->si_ObjectCount);
      ListAddTail(&arrangement->pi_Samples, &track->node, &arrangement->pi_Mode, -1);
      extraTracks.push_back(track);
    }
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    // One object per track plays its source from the start, unstretched, over the whole length, so
    // each block needs data from every file.
    o->ple_SI = s;
    o->ple_StartZeit = 0;
    o->ple_EndZeit = frames;
    o->ple_SourceEnd = frames;
    o->ple_Stretch = 1.0f;
    ListAddTail(&track->si_Objects, &o->node, &track->si_ObjectCount, -1);
    objects.push_back(o);
  }
  SetDiskCachePlayingProbe(&Playing);
  // The block size comes from the settings, so main must set studioBuffer before it calls Stream.
  const int block = GetTransportSettings().studioBuffer;
  PrepareDiskCache(arrangement, 0, false, false);
  const DiskCacheInfo before = GetDiskCacheInfo();
  std::vector<float> out(static_cast<size_t>(block) * 2);
  int64_t underruns = 0, misses = 0, laterMisses = 0;
  std::vector<SampleInfo*> trackList;
  // The track list is walked once, before the clock starts, to keep list traversal out of the
  // timed loop.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) trackList.push_back(t);
  const auto start = Clock::now();
  double worstLate = 0;
  for (int64_t pos = 0; pos + block <= static_cast<int64_t>(rate) * seconds; pos += block) {
    // Deadlines count from the common start, not from the previous block, so sleeping inaccuracies
    // don't add up. The first block of 4096 frames is due after 4096 / 48000 s, about 85 ms.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(pos + block) / rate));
    for (int t = 0; t < tracks; ++t) {
      // The length is in interleaved samples, two per frame, which is what `out` holds. A miss is
      // only counted; the mix goes on with the next track.
      if (!ReadFromDiskCache(arrangement, trackList[static_cast<size_t>(t)], sources[static_cast<size_t>(t)],
                             objects[static_cast<size_t>(t)], pos, block * 2, out.data(), false)) {
        ++misses;
        if (pos >= rate) ++laterMisses;
      }
    }
    // Called once all tracks have read their block, with the position the next block starts at.
    // Its time counts against the deadline too.
    ServiceDiskCache(arrangement, pos + block);
    const auto now = Clock::now();
    // A late block doesn't sleep, so the next one starts at once and can catch up with the fixed
    // schedule.
    if (now > due) {
      ++underruns;
      worstLate = std::max(worstLate, Seconds(due, now));
    } else {
      std::this_thread::sleep_until(due);
    }
  }
  const DiskCacheInfo info = GetDiskCacheInfo();
  std::printf("stream %2d tracks x %d s (24-bit stereo 48 kHz, file width %d): misses %lld (%lld after the first"
              " second), underruns %lld (worst %.1f ms late), %d pages, read size %lld frames, %lld disk reads\n",
              tracks, seconds, fileWidth, static_cast<long long>(misses), static_cast<long long>(laterMisses),
              static_cast<long long>(underruns),
              worstLate * 1000.0, before.pageCount, static_cast<long long>(info.readSize),
              static_cast<long long>(info.diskReads));
  std::fflush(stdout);
  StopDiskCache(arrangement);
  SetCachedProjekt(nullptr);
  SetDiskCachePlayingProbe(nullptr);
  // The cache is stopped and detached before the objects, tracks and samples it was reading are
  // freed. The added tracks leave the list before they are deleted, so CloseProjekt finds no
  // dangling nodes.
  for (SampleInfo* t : extraTracks) {
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    ListRemove(&o->node, &t->si_ObjectCount, -1);
    FreePlayListEntry(o, 0);
    ListRemove(&t->node, &arrangement->pi_Mode, -1);
    delete t;
  }
  CloseProjekt(arrangement, 0);
  for (SampleInfo* s : sources) {
    // The path is copied first, because the name belongs to the sample that DeleteSample is about
    // to release.
    const std::string path = s->si_Extension->sfi_Name;
    DeleteSample(nullptr, s, 0);
    std::filesystem::remove(path);
  }
}

// Sorts its own copy. With an even count it takes the upper middle value: of 4 runs, the third
// smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double RunShell(const std::string& command) {
  const auto t0 = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return Seconds(t0, Clock::now());
}

void WriteBehind(int64_t mbPerTrack, int repeats) {
  const int files = 8;
  // MB means 2^20 bytes here, as in dd's bs=1M. The default 128 MB is 8192 blocks of 16384 bytes
  // per track, with no partial block at the end.
  const int64_t bytesPerTrack = mbPerTrack << 20;
  const int64_t total = bytesPerTrack * files;
  const std::string dir = BenchDir();
  std::vector<double> ours, dd, cp;
  const std::vector<uint8_t> block = [] {
    std::vector<uint8_t> b(16384);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
    return b;
  }();
  for (int rep = 0; rep < repeats; ++rep) {
    std::vector<SampleInfo*> samples;
    for (int f = 0; f < files; ++f) {
      SampleRequest req;
      req.bits = 24;
      req.frames = 0;
      req.rate = 48000;
      req.flags = kSiDisk | kSiWaveFile | kSiStereo;
      samples.push_back(CreateSample(nullptr, req, dir + "/rx_rec_" + std::to_string(f) + ".wav", 1));
    }
    RecordUnit unit;
    // The recording state is set before the thread starts, and the clock only after both, so
    // creating files and starting the thread are not timed.
    RecordState().Recording = 1;
    SetArmedTrackCount(files);
    StartDiskCacheThread(nullptr);
    const auto t0 = Clock::now();
    // `pos` is the byte position within each track: all eight files get their block before it
    // advances, as in a multitrack recording.
    for (int64_t pos = 0; pos < bytesPerTrack; pos += static_cast<int64_t>(block.size())) {
      for (SampleInfo* s : samples) QueueRecordWrite(&unit, s, block.data(), static_cast<int64_t>(block.size()), pos);
    }
    // Flushing empties the queue, and the fsync calls then force the files to disk. Both are
    // timed, because the dd and cp runs end with a sync as well. A newly opened descriptor will
    // do, since fsync acts on the file, not on the descriptor that wrote it.
    FlushRecordWriteBehind();
    for (SampleInfo* s : samples) {
      const int fd = ::open(s->si_Extension->sfi_Name, O_RDONLY);
      ::fsync(fd);
      ::close(fd);
    }
    ours.push_back(Seconds(t0, Clock::now()));
    RecordState().Recording = 0;
    for (SampleInfo* s : samples) {
      const std::string path = s->si_Extension->sfi_Name;
      ForgetRecordFile(s);
      DeleteSample(nullptr, s, 0);
      std::filesystem::remove(path);
    }
    // The same bytes with dd (8 files) and cp (of such a file), each synced.
    const std::string src = dir + "/rx_cp_src.bin";
    // The source for cp is written and synced outside the timings, so its unwritten pages don't
    // burden the dd run.
    RunShell("dd if=/dev/zero of=" + src + " bs=1M count=" + std::to_string(mbPerTrack) + " conv=fsync status=none");
    // `sync -f` flushes the whole file system that holds the named file, so one name covers all
    // eight. The list 0 to 7 must match `files`.
    dd.push_back(RunShell("for i in 0 1 2 3 4 5 6 7; do dd if=/dev/zero of=" + dir +
                          "/rx_dd_$i.bin bs=1M count=" + std::to_string(mbPerTrack) +
                          " status=none; done; sync -f " + dir + "/rx_dd_0.bin"));
    cp.push_back(RunShell("for i in 0 1 2 3 4 5 6 7; do cp " + src + " " + dir + "/rx_cpd_$i.bin; done; sync -f " + dir +
                          "/rx_cpd_0.bin"));
    RunShell("rm -f " + dir + "/rx_dd_*.bin " + dir + "/rx_cpd_*.bin " + src);
  }
  // By default 8 * 128 = 1024 MB, so a median of 4 s prints 256 MB/s.
  const double mb = static_cast<double>(total) / 1048576.0;
  auto line = [&](const char* what, const std::vector<double>& t) {
    std::printf("%-14s min %6.2f s  median %6.2f s  %7.1f MB/s\n", what, *std::min_element(t.begin(), t.end()), Median(t),
                mb / Median(t));
  };
  std::printf("write-behind, 8 tracks x %lld MB, %d runs:\n", static_cast<long long>(mbPerTrack), repeats);
  line("write-behind", ours);
  line("dd", dd);
  line("cp", cp);
  std::printf("ratio (median time) write-behind / dd %.2f, write-behind / cp %.2f\n", Median(ours) / Median(dd),
              Median(ours) / Median(cp));
}

}  // namespace

int main() {
  if (!InitSystemBase()) return 1;
  const int seconds = EnvInt("RX_BENCH_SECONDS", 60);
  GetTransportSettings().studioBuffer = 4096;
  GetTransportSettings().bufferNumber = 4;
  for (int tracks : {32, 64}) Stream(tracks, seconds);
  WriteBehind(EnvInt("RX_BENCH_MB", 128), EnvInt("RX_BENCH_REPEATS", 3));
  // WriteBehind leaves the thread running, so it is stopped here, before the system base is freed.
  StopDiskCacheThread();
  FreeSystemBase();
  return 0;
}
