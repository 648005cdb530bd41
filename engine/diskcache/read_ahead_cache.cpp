/*
 * Streams the disk samples of one arrangement into memory pages ahead of the play, so that the mix
 * copies from memory instead of waiting for files. PrepareDiskCache sizes pages and read buffer,
 * fills a first stretch and sets `active`. From then on the cache thread alternates
 * DistributeReadBuffer, which moves the one read buffer into pages, and ReadAheadStep, which
 * refills it for the track that runs out first. The mix reports its position through
 * ServiceDiskCache and fetches data with ReadFromDiskCache. `lock` guards pages and plans,
 * `threadLock` the thread's sleeping and waking; a wait for the idle thread must not hold `lock`.
 */
#include "engine/edit/arr_objects.h"
#include "engine/diskcache/read_ahead_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/records.h"
#include "engine/diskcache/unbuffered_file.h"
#include "engine/diskcache/write_behind.h"
#include "engine/mixing/silenced_blocks.h"
#include "engine/playback/device_refill.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/recording/record_conversions.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/services/storage_diskcache.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "engine/storage/storage_reader.h"
#include "platform/base/folders.h"
#include "platform/base/writefault.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

using Clock = std::chrono::steady_clock;
// Larger than any real position, so it loses every minimum search; it also marks a page that was
// not read yet and a plan position that must not match.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// A page is in one list at a time, that of its source or the free list, and in neither while
// DistributeReadBuffer copies its bytes. `owner` is null while it is free.
struct CachePage {
  CachePage* next = nullptr;
  CachePage* prev = nullptr;
  SampleInfo* owner = nullptr;
  // Source frames, end exclusive: a page with 900 and 1000 holds frames 900 to 999.
  int64_t firstFrame = 0;
  int64_t endFrame = 0;
  // How many objects of the current plan need the page. Above 0 it cannot be evicted.
  int32_t useCount = 0;
  // A project position, not a source frame: EvictCachePages compares it with the play position.
  int64_t lastUsed = 0;
  // A fixed slot of `pageMemory`, given to the page by the reset of the lists; moving a page
  // between lists leaves it alone.
  uint8_t* data = nullptr;
};

// What the cache keeps per source sample: its pages and its read handle.
struct SourceState {
  // Walks of this list are bounded by `count` as well as by the null end, so both have to be
  // changed together.
  CachePage* head = nullptr;
  std::atomic<int> count{0};
  // Where FindPage looks first. It must be cleared when its page leaves the list.
  CachePage* lastHit = nullptr;
  int fd = -1;
  // The handle was opened with O_DIRECT, so position and length of its reads have to be whole
  // sectors.
  bool direct = false;
  // The first source frame the file could not deliver, 0 for no limit. ObjectWindow ends there, so
  // the plan does not ask for the missing frames again and again.
  int64_t readableLimit = 0;
};

// `nextNeeded` is the first project position of the track not yet in pages; ReadAheadStep serves
// the track with the lowest one. `readPosition` is atomic because it is also stored without the
// lock.
struct TrackState {
  int64_t nextNeeded = 0;
  std::atomic<int64_t> readPosition{0};
  std::atomic<bool> fadeIn{false};
};

// A page filled outside the lock: taken from the free list, linked to its
// source once its bytes are in.
struct PageFill {
  CachePage* page = nullptr;
  int64_t from = 0;  // offset in the read buffer
  int64_t bytes = 0;
};

struct DiskCacheState {
  // Pages, page lists, plans and use counts. The playing mix only tries
  // it, so whoever holds it keeps to list and count work: the bytes of a
  // page are copied before the page is linked, outside the lock.
  std::mutex lock;
  std::mutex threadLock;
  std::condition_variable workCv, idleCv;
  // Set by the mix without threadLock (it only tries that lock and wakes
  // the thread without it when it is held); the thread's wait while a play
  // streams has a time limit, for the one wake that can be lost so: the
  // one given between the thread's look at `work` and its sleep.
  std::atomic<bool> work{false};
  // The position the mix asked a plan for while a read waited for pages
  // (-1 none); the thread plans, never the mix.
  std::atomic<int64_t> replanAt{-1};
  // Counted up by every reset of the page lists: a fill that was copying
  // while one ran drops its pages (the reset freed them already).
  uint64_t generation = 0;
  // True while bytes are copied with the lock released; a second DistributeReadBuffer leaves at
  // once then.
  bool filling = false;
  // A member rather than a local, so that its memory is reused from fill to fill.
  std::vector<PageFill> fillScratch;
  // Guarded by `threadLock`. True while the thread sleeps or does not run.
  bool idle = true;
  bool quit = false;
  std::thread thread;
  bool threadRunning = false;

  // `active` means that the thread streams for a play; `synchronous` means that ServiceDiskCache
  // reads in its caller's thread, as for a mixdown.
  std::atomic<ProjektInfo*> cachedProject{nullptr};
  std::atomic<bool> active{false};
  std::atomic<bool> synchronous{false};
  bool preloading = false;
  bool outOfMemory = false;
  std::atomic<int64_t> currentPosition{-1};
  int64_t preloadEnd = 0;
  int64_t lastPlanPosition = 0;
  int64_t lastReadPosition = kNever;
  int streams = 0, audioTracks = 0, maxFrameBytes = 0;
  // Frames, not bytes: the part of the page memory that falls to one track, counted in the widest
  // frame of all sources.
  int64_t trackShare = kDefaultTrackShare, halfShare = kDefaultTrackShare / 2;
  // Frames per read. ReadAheadStep lets `readSize` grow up to the ceiling while the play runs.
  int64_t readSize = 0, readSizeCeiling = 0;
  bool cdSource = false, uncSource = false;

  uint8_t* buffer = nullptr;
  int64_t bufferSize = 0;
  // Byte offset within the sample's data, without the file header. Negative when a sector-aligned
  // read had to begin inside the header.
  int64_t bufferStart = 0;
  // Bytes to skip in the buffer to reach the first whole frame.
  int64_t firstFrameOffset = 0;
  // Bytes in the buffer that still have to go into pages. While it is above 0 no new read starts,
  // as there is one buffer only.
  int64_t pending = 0;
  SampleInfo* bufferOwner = nullptr;

  std::vector<CachePage> table;
  uint8_t* pageMemory = nullptr;
  // `capacity` is what the memory holds, `pageCount` what is in use; a smaller cache keeps the
  // larger memory.
  int capacity = 0, pageCount = 0;
  CachePage* freeHead = nullptr;
  // `pagesNeeded` counts the linked pages whose use count is above 0, so each change of a count
  // from or to 0 has to adjust it.
  int freeCount = 0, pagesNeeded = 0, pagesKept = 0;

  int64_t fills = 0, reads = 0, plans = 0, diskReads = 0;
  std::atomic<int64_t> misses{0};
  std::atomic<int64_t> busyMs{0};
  Clock::time_point statsStart = Clock::now();

  std::unordered_map<const SampleInfo*, std::unique_ptr<SourceState>> sources;
  std::unordered_map<const SampleInfo*, std::unique_ptr<TrackState>> tracks;
  // Per object, the project position up to which pages hold its data. ReadAheadStep finds by it
  // which of several overlapping objects caused a need.
  std::unordered_map<const PlayListEntry*, int64_t> cachedTo;
  bool (*playing)() = nullptr;
};

DiskCacheState& C() {
  // Lives for the process: the thread may still wait on it at exit.
  static DiskCacheState* s = new DiskCacheState();
  return *s;
}

// The width in the file goes before the width in memory, because pages hold the file's bytes
// unchanged: 3-byte stereo gives 6.
int64_t StoredFrameBytes(const SampleInfo* s) {
  const int width = s->si_FileWidth > 0 ? s->si_FileWidth : s->si_Width;
  return static_cast<int64_t>(width) * (s->si_Channels > 0 ? s->si_Channels : 1);
}

// The first and second flag words of a track, as the mix tests them.
bool TrackSkipped(const SampleInfo* t, bool synchronous) {
  const uint32_t w1 = t->si_MixFlags, w2 = t->si_Flags2;
  // The middle test wants bit 31 and bit 0 set and bit 2 clear: 0x80000001 skips the track,
  // 0x80000005 does not.
  if ((w1 & 0x400) || (w1 & 0x80000005u) == 0x80000001u || (w2 & 0x200000)) return true;
  if (synchronous && ((w1 & 0x10) || ((w1 & 0x1) && !(w1 & 0x4)) || (w2 & 0x400))) return true;
  return false;
}

// Under the lock. Creates the entry when there is none. It is held by pointer, so its address
// survives a growing map and ends when ReleaseSampleCachePages erases it.
SourceState& SourceOf(const SampleInfo* s) {
  auto& slot = C().sources[s];
  if (!slot) slot = std::make_unique<SourceState>();
  return *slot;
}
// Null means that the sample was released or not used yet. After an unlocked stretch this lookup
// tells whether the source still exists.
SourceState* FindSource(const SampleInfo* s) {
  auto it = C().sources.find(s);
  return it == C().sources.end() ? nullptr : it->second.get();
}
TrackState& TrackOf(const SampleInfo* t) {
  auto& slot = C().tracks[t];
  if (!slot) slot = std::make_unique<TrackState>();
  return *slot;
}
TrackState* FindTrack(const SampleInfo* t) {
  auto it = C().tracks.find(t);
  return it == C().tracks.end() ? nullptr : it->second.get();
}

// `start` and `end` are project positions, `offset` is the source frame played at `start`.
struct Window {
  int64_t start, offset, end;
};

// The limit is a source frame and has to be moved into project time: with start 1000, offset 200
// and readableLimit 500 the window ends at 1000 - 200 + 500 = 1300 at the latest.
Window ObjectWindow(const PlayListEntry* o, bool withLimit) {
  Window w{o->ple_StartZeit, o->ple_SourceOffset, o->ple_EndZeit};
  const int64_t confirmed = o->ple_EffEndZeit > 0 ? o->ple_EffEndZeit : o->ple_EndZeit;
  w.end = std::min(w.end, confirmed + kCacheLookAhead);
  if (withLimit) {
    if (const SourceState* s = FindSource(o->ple_SI); s && s->readableLimit > 0) {
      w.end = std::min(w.end, w.start - w.offset + s->readableLimit);
    }
  }
  return w;
}

int64_t ProjectEnd(const ProjektInfo* p) { return p->pi_Length; }

// An empty range plays on to the project's end, but its left edge stays the loop start: left =
// right = 5000 in a project of 90000 gives 5000 and 90000. Without a project the end is kNever, so
// nothing wraps.
int64_t GetCacheLoopEnd(int64_t* loopStart) {
  ProjektInfo* p = C().cachedProject.load();
  if (p == nullptr) {
    *loopStart = 0;
    return kNever;
  }
  *loopStart = p->pi_RangeInfo.ri_Left;
  return p->pi_RangeInfo.ri_Right > p->pi_RangeInfo.ri_Left ? p->pi_RangeInfo.ri_Right : p->pi_Length;
}

// The page of a source holding a frame (under the lock).
CachePage* FindPage(SourceState& s, int64_t frame) {
  // Two walks, each bounded by the page count: from the last hit on, which finds a repeated look
  // at the same page at once, then from the head for what lies before it.
  int left = s.count.load();
  if (s.lastHit != nullptr) {
    for (CachePage* p = s.lastHit; p != nullptr && left-- > 0; p = p->next) {
      if (p->owner == nullptr) break;
      if (p->firstFrame <= frame && frame < p->endFrame) return s.lastHit = p;
    }
  }
  left = s.count.load();
  for (CachePage* p = s.head; p != nullptr && left-- > 0; p = p->next) {
    if (p->firstFrame <= frame && frame < p->endFrame) return s.lastHit = p;
  }
  return nullptr;
}

// Overwrites both links. A page in a source list must be unlinked first, and a caller walking the
// list must have read `next` before.
void PushFree(CachePage* p) {
  DiskCacheState& c = C();
  p->owner = nullptr;
  p->useCount = 0;
  p->prev = nullptr;
  p->next = c.freeHead;
  if (c.freeHead) c.freeHead->prev = p;
  c.freeHead = p;
  ++c.freeCount;
}

// Leaves `pagesNeeded` as it is, which is right for unused pages only; EvictCachePages calls it
// for no others.
void UnlinkFromSource(SourceState& s, CachePage* p) {
  (p->prev ? p->prev->next : s.head) = p->next;
  if (p->next) p->next->prev = p->prev;
  if (s.lastHit == p) s.lastHit = nullptr;
  s.count.fetch_sub(1);
}

// Under the lock.
void ResetCachePagesLocked() {
  DiskCacheState& c = C();
  ++c.generation;
  for (auto& [sample, s] : c.sources) {
    // The lists are just cut off, not walked: each page in use is pushed onto the free list below
    // anyway.
    s->head = nullptr;
    s->count.store(0);
    s->lastHit = nullptr;
  }
  c.freeHead = nullptr;
  c.freeCount = 0;
  // Backwards, so that the pages come off the free list in memory order: three pages are pushed 2,
  // 1, 0 and taken 0, 1, 2.
  for (int i = c.pageCount - 1; i >= 0; --i) {
    c.table[i].data = c.pageMemory + static_cast<int64_t>(i) * kCachePageBytes;
    PushFree(&c.table[i]);
  }
  c.pagesNeeded = c.pagesKept = 0;
}

// Under the lock: no page is left in any list, and the memory is gone.
void FreeCachePagesLocked() {
  DiskCacheState& c = C();
  // With no pages in use the reset below empties every list and pushes nothing, so no list points
  // into the memory freed next.
  c.pageCount = 0;
  ResetCachePagesLocked();
  FreeAligned(c.pageMemory);
  c.pageMemory = nullptr;
  // The swap gives the table's memory back, which clear() would keep.
  std::vector<CachePage>().swap(c.table);
  c.capacity = 0;
}

// Frees up to `n` pages that the plan does not need; fewer when the rest is in use or kept, so the
// caller must look at `freeCount` afterwards.
void EvictCachePages(int n) {
  DiskCacheState& c = C();
  if (n <= 0) return;
  c.pagesKept = 0;
  const int64_t pos = c.currentPosition.load();
  for (auto& [sample, s] : c.sources) {
    int left = s->count.load();
    for (CachePage* p = s->head; p != nullptr && left-- > 0;) {
      CachePage* next = p->next;
      if (p->useCount <= 0) {
        // Keeps what was just played for a short jump back. With a position of 5000 and a half
        // share of 1000, pages last read at 4000 to 5999 stay. A page not read yet carries kNever
        // and falls outside.
        if (GetDiskCacheSettings().keepNearPosition && p->lastUsed >= pos - c.halfShare &&
            p->lastUsed < pos + c.halfShare) {
          ++c.pagesKept;
        } else if (n > 0) {
          UnlinkFromSource(*s, p);
          PushFree(p);
          --n;
        }
      }
      p = next;
    }
  }
}

// With an unchanged page count nothing is reset, so a play started again finds its pages still
// filled. Otherwise all pages are emptied, and new memory is taken only when the old is too small.
bool AllocateCachePages(int64_t bytes) {
  DiskCacheState& c = C();
  const int n = static_cast<int>(bytes / kCachePageBytes);
  if (n == c.pageCount && c.pageMemory != nullptr) return true;
  // Before the lock is taken: a thread waiting for that lock could not become idle.
  WaitDiskCacheIdle(1000);
  std::lock_guard<std::mutex> g(c.lock);
  if (c.capacity < n) {
    FreeCachePagesLocked();
    c.pageMemory = AllocAligned(static_cast<int64_t>(n) * kCachePageBytes);
    if (c.pageMemory == nullptr) return false;
    c.table.resize(static_cast<size_t>(n));
    c.capacity = n;
  }
  c.pageCount = n;
  ResetCachePagesLocked();
  return true;
}

}  // namespace

// False, with nothing freed, while a play streams. The wait stands before the lock for the
// thread's sake, which may need it to finish its round.
bool FreeCachePages() {
  DiskCacheState& c = C();
  // A playing mix reads the page memory: it is never taken from under it.
  if (c.active.load()) return false;
  WaitDiskCacheIdle(1000);
  std::lock_guard<std::mutex> g(c.lock);
  FreeCachePagesLocked();
  return true;
}

namespace {

// Leaves part of a track's share free for pages still in use. A share of 120000 with half kept
// near the position and a reserve of 80 gives 60000 * 80 / 120 = 40000 frames. A synchronous run
// reads whole shares.
void UpdateReadSize() {
  DiskCacheState& c = C();
  int64_t size = c.trackShare;
  if (!c.synchronous.load()) {
    if (GetDiskCacheSettings().keepNearPosition) size -= c.halfShare;
    int reserve = GetDiskCacheSettings().readPageReserve;
    if (c.cdSource || c.uncSource) reserve -= 10;
    size = size * reserve / 120;
  }
  c.readSize = size;
}

// Gathers what PrepareDiskCache sizes the cache by and creates the entries of tracks, objects and
// sources the plan uses.
void CountCacheStreams(ProjektInfo* project, int64_t position) {
  DiskCacheState& c = C();
  c.audioTracks = 0;
  c.maxFrameBytes = 0;
  c.cdSource = c.uncSource = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    TrackState& ts = TrackOf(t);
    // Set for skipped tracks too, since ReadAheadStep compares every track of the project.
    ts.nextNeeded = position;
    ts.readPosition.store(position);
    if (TrackSkipped(t, c.synchronous.load()) || t->si_ObjectCount <= 0) continue;
    ++c.audioTracks;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      c.cachedTo[o] = 0;
      if (o->ple_SI == nullptr) continue;
      SourceOf(o->ple_SI);
      c.maxFrameBytes = std::max<int>(c.maxFrameBytes, static_cast<int>(StoredFrameBytes(o->ple_SI)));
      if (o->ple_SI->si_Extension && o->ple_SI->si_Extension->sfi_Name[0] == '\\') c.uncSource = true;
    }
  }
  c.streams = c.audioTracks;
}

void PlanCacheNeeds(ProjektInfo* project, int64_t position, bool keepUse);

// Walks a track's objects for the first project position not in pages.
void FindTrackReadNeed(ProjektInfo* project, SampleInfo* track, int64_t p) {
  // Follows the pages from `p` on and counts a use on each. With an object from 0 to 5000 at
  // offset 0, pages up to frame 3000 and p = 1000, the need becomes 3000. With pages up to 5000 it
  // moves on to the next object.
  DiskCacheState& c = C();
  TrackState& ts = TrackOf(track);
  int64_t best = kNever;
  int left = track->si_ObjectCount;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o && left-- > 0; o = ListNextAs(o)) {
    if (!IsObjectCacheable(o)) continue;
    c.cachedTo[o] = 0;
    const Window w = ObjectWindow(o, true);
    // The object begins later. If an earlier one already lacks data before that point, the search
    // is done; otherwise the walk jumps to its start. This relies on the objects being listed by
    // start.
    if (w.start > p) {
      if (ts.nextNeeded <= w.start) break;
      ts.nextNeeded = w.start;
      p = w.start;
    }
    if (w.end <= p) continue;
    SourceState& s = SourceOf(o->ple_SI);
    int64_t u = w.offset + (p - w.start);
    while (CachePage* page = FindPage(s, u)) {
      // While preloading, pages further ahead than one track's share are not claimed.
      if (c.preloading && w.start - w.offset + u > c.currentPosition.load() + c.trackShare) break;
      // Several objects may use one page, but it enters `pagesNeeded` once.
      if (page->useCount <= 0) {
        page->useCount = 0;
        ++c.pagesNeeded;
      }
      ++page->useCount;
      u = page->endFrame;
    }
    int64_t wpos = w.start - w.offset + u;
    if (c.preloading) wpos = std::min(wpos, c.preloadEnd);
    ts.nextNeeded = wpos;
    c.cachedTo[o] = wpos;
    // Objects can overlap in a crossfade, so the earliest gap among them counts, not that of the
    // last one looked at.
    if (wpos < best && wpos < w.end) best = wpos;
    // Nothing is missing in this object: the need goes to the project's end, from where a later
    // object can bring it down again.
    if (ts.nextNeeded >= w.end) ts.nextNeeded = ProjectEnd(project);
  }
  if (best < ts.nextNeeded) ts.nextNeeded = best;
}

// Recounts page uses from `position` on; pages behind it drop to 0 and can be evicted. `keepUse`
// adds a second stretch to the plan, so that at a loop the pages up to its end and those from its
// start are held together.
void PlanCacheNeeds(ProjektInfo* project, int64_t position, bool keepUse) {
  DiskCacheState& c = C();
  ++c.plans;
  if (!keepUse) {
    for (auto& [sample, s] : c.sources) {
      int left = s->count.load();
      for (CachePage* p = s->head; p && left-- > 0; p = p->next) p->useCount = 0;
    }
    c.pagesNeeded = 0;
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    TrackState& ts = TrackOf(t);
    // Skipped tracks keep this value and so do not ask for data before the others.
    ts.nextNeeded = ProjectEnd(project);
    if (!TrackSkipped(t, c.synchronous.load())) FindTrackReadNeed(project, t, position);
  }
  c.lastPlanPosition = position;
}

// Opened at the first read and kept until ReleaseSampleCachePages closes it. After a failure `fd`
// stays -1 and the next read tries again.
int OpenSourceFd(SourceState& s, const SampleInfo* source) {
  if (s.fd < 0 && source->si_Extension != nullptr) s.fd = OpenCacheFile(source->si_Extension->sfi_Name, false, &s.direct);
  return s.fd;
}

bool NoWrap(const ProjektInfo* p) { return (p->pi_PlayMode & kNoWrapPlayModes) != 0; }

}  // namespace

DiskCacheSettings& GetDiskCacheSettings() {
  static DiskCacheSettings s;
  return s;
}

void SetDiskCachePlayingProbe(bool (*probe)()) { C().playing = probe; }

DiskCacheInfo GetDiskCacheInfo() {
  DiskCacheState& c = C();
  std::lock_guard<std::mutex> g(c.lock);
  DiskCacheInfo i;
  i.cachedProject = c.cachedProject.load();
  i.active = c.active.load();
  i.synchronous = c.synchronous.load();
  i.outOfMemory = c.outOfMemory;
  i.streams = c.streams;
  i.audioTracks = c.audioTracks;
  i.maxFrameBytes = c.maxFrameBytes;
  i.trackShare = c.trackShare;
  i.readSize = c.readSize;
  i.preloadEnd = c.preloadEnd;
  i.currentPosition = c.currentPosition.load();
  i.lastPlanPosition = c.lastPlanPosition;
  i.pageCount = c.pageCount;
  i.capacity = c.capacity;
  i.freeCount = c.freeCount;
  i.pagesNeeded = c.pagesNeeded;
  i.misses = c.misses.load();
  i.fills = c.fills;
  i.plans = c.plans;
  i.diskReads = c.diskReads;
  i.sources = static_cast<int>(c.sources.size());
  return i;
}

// Rounded down: bytes at the end of a page that make no whole frame stay unused. 0 for a source
// without a frame size.
int64_t FramesPerCachePage(const SampleInfo* source) {
  const int64_t fb = StoredFrameBytes(source);
  return fb > 0 ? kCachePageBytes / fb : 0;
}

// -1 for a track the cache has no entry for.
int64_t TrackNextNeeded(const SampleInfo* track) {
  std::lock_guard<std::mutex> g(C().lock);
  const TrackState* t = FindTrack(track);
  return t ? t->nextNeeded : -1;
}

// Planning and reading both ask here, so an object refused is neither read ahead nor served, and
// ReadFromDiskCache answers 0 for it.
bool IsObjectCacheable(const PlayListEntry* o) {
  if (o == nullptr || o->ple_SI == nullptr) return false;
  const SampleInfo* s = o->ple_SI;
  if (s->si_Flags & (0x1 | 0x8 | 0x8000)) return false;
  // The cache maps project positions to source frames one to one, which holds for an unstretched
  // object only.
  if (o->ple_Stretch != 1.0f || (o->ple_Flags & 0x40)) return false;
  // A take's object while it records: its source grows behind the read-ahead.
  if (o->ple_State & kObjStateRecordTarget) return false;
  // The own reader's packed 24-bit file holds other frames than the sample's.
  if ((s->si_Flags & kSiReader) &&
      (s->si_Extension == nullptr || s->si_Extension->sfi_Reader == nullptr || SampleIs24BitReader(s)))
    return false;
  return true;
}

// ---- the thread -------------------------------------------------------------------

namespace {

// An installed probe takes the place of the transport's own answer.
bool Playing() { return C().playing ? C().playing() : IsPlaybackRunning(); }

// The longest a lost wake of the mix can delay the thread.
constexpr int kPlayWakeMs = 50;

void ReplanForWaitingRead();

// Each round streams while there is progress, writes queued record data if nothing was streamed,
// then sleeps until it is woken.
void DiskCacheThreadProc() {
  DiskCacheState& c = C();
  for (;;) {
    ReplanForWaitingRead();
    {
      std::unique_lock<std::mutex> g(c.threadLock);
      if (c.quit) return;
    }
    bool streamed = false;
    int distributed = 1, read = 1;
    // Ends when a round neither filled pages nor read: everything needed is there, or the buffer
    // waits for free pages. Both steps have to fail, as a read is refused until the buffer before
    // it was distributed.
    while (c.active.load() && Playing() && (distributed || read) && c.pageMemory != nullptr &&
           GetPlaySpeed() > 0.0) {
      const auto t0 = Clock::now();
      ReplanForWaitingRead();
      distributed = DistributeReadBuffer();
      // One step per round, so that while recording the disk serves reading and writing in turn.
      if (RecordState().Recording.load()) WriteBehindStep(false);
      ProjektInfo* p = c.cachedProject.load();
      read = p ? ReadAheadStep(p, c.currentPosition.load()) : 0;
      c.busyMs.fetch_add(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
      streamed = true;
    }
    if (!streamed && RecordCacheEntryCount() > 0) {
      const auto t0 = Clock::now();
      if (ArmedTrackCount() <= kArmedTrackThreshold) {
        while (WriteBehindStep(false) != 0) {
        }
      } else {
        // With many armed tracks small amounts are left to gather; writing goes on only while more
        // than 2 MB (0x200000 bytes) wait.
        while (RecordPendingBytes() > 0x200000 && WriteBehindStep(false) != 0) {
        }
      }
      c.busyMs.fetch_add(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    }
    std::unique_lock<std::mutex> g(c.threadLock);
    // Set under the lock that the wait releases, so whoever sees it true knows that the round is
    // over.
    c.idle = true;
    c.idleCv.notify_all();
    const auto woken = [&] { return c.work.load() || c.quit; };
    if (c.active.load()) {
      c.workCv.wait_for(g, std::chrono::milliseconds(kPlayWakeMs), woken);
    } else {
      c.workCv.wait(g, woken);
    }
    // Cleared after the sleep, not before it: a request made during the last round ends the wait
    // at once and gets a round of its own.
    c.work = false;
    if (c.quit) return;
    // Still under the lock that cleared `work`, so WaitDiskCacheIdle cannot see a moment with no
    // work and an idle flag left over.
    c.idle = false;
  }
}

}  // namespace

// Returns 0, with no cached project, when the thread cannot be created. A running thread is kept
// and only gets the project.
int StartDiskCacheThread(ProjektInfo* project) {
  DiskCacheState& c = C();
  {
    std::lock_guard<std::mutex> g(c.threadLock);
    if (!c.threadRunning) {
      c.quit = false;
      // Before the thread exists, so that a wait for idle lasts until its first round is over.
      c.idle = false;
      try {
        c.thread = std::thread(DiskCacheThreadProc);
      } catch (...) {
        c.cachedProject.store(nullptr);
        return 0;
      }
      c.threadRunning = true;
    }
  }
  // Outside the lock: changing the project releases pages, which waits for the idle thread and
  // takes `threadLock` itself.
  SetCachedProjekt(project);
  InitRecordCacheList();
  return 1;
}

int EnsureDiskCacheThread() {
  if (DiskCacheThreadRunning()) return 1;
  return StartDiskCacheThread(C().cachedProject.load());
}

bool DiskCacheThreadRunning() {
  DiskCacheState& c = C();
  std::lock_guard<std::mutex> g(c.threadLock);
  return c.threadRunning;
}

void StopDiskCacheThread() {
  DiskCacheState& c = C();
  std::thread t;
  {
    std::lock_guard<std::mutex> g(c.threadLock);
    if (!c.threadRunning) return;
    c.quit = true;
    c.workCv.notify_all();
    // Taken out so that the join runs without the lock, which the thread needs in order to see
    // `quit`.
    t = std::move(c.thread);
    c.threadRunning = false;
  }
  t.join();
  std::lock_guard<std::mutex> g(c.threadLock);
  c.idle = true;
}

// Takes the lock, so the wake cannot fall between the thread's look at `work` and its sleep. For
// callers that may block; the mix uses WakeDiskCacheFromPlay.
void SignalDiskCacheWork() {
  DiskCacheState& c = C();
  std::lock_guard<std::mutex> g(c.threadLock);
  c.work = true;
  c.workCv.notify_one();
}

namespace {

// The mix's wake: never waits for the thread's lock.
void WakeDiskCacheFromPlay() {
  DiskCacheState& c = C();
  c.work = true;
  std::unique_lock<std::mutex> g(c.threadLock, std::try_to_lock);
  c.workCv.notify_one();
}

}  // namespace

// False when the time runs out. `work` has to be clear too, because a thread just signalled still
// counts as idle until it wakes. The caller must not hold `lock`.
bool WaitDiskCacheIdle(int ms) {
  DiskCacheState& c = C();
  std::unique_lock<std::mutex> g(c.threadLock);
  if (!c.threadRunning) return true;
  return c.idleCv.wait_for(g, std::chrono::milliseconds(ms), [&] { return c.idle && !c.work.load(); });
}

// ---- preparing and stopping --------------------------------------------------------

void PrepareDiskCache(ProjektInfo* project, int64_t start, bool noPreload, bool synchronous) {
  DiskCacheState& c = C();
  // First of all, so that the thread stops streaming before sizes and buffers change. An early
  // return below leaves the cache off.
  c.active.store(false);
  c.synchronous.store(false);
  c.outOfMemory = false;
  const DiskCacheSettings& set = GetDiskCacheSettings();
  if (project == nullptr || project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) ||
      set.deactivated)
    return;
  if (!c.threadRunning && !StartDiskCacheThread(project)) return;
  // From here on the thread sleeps, and the buffer and the tables can be changed.
  if (!WaitDiskCacheIdle(30000)) return;
  if (start < 0) start = project->pi_RangeInfo.ri_Left;
  c.synchronous.store(synchronous);  // the stream count of a mixdown skips silent tracks
  CountCacheStreams(project, start);
  c.synchronous.store(false);
  const int64_t rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  // Eight bytes a frame, the size of a stereo float frame: 44100 Hz, 6 s and 4 streams ask for
  // 8467200 bytes.
  if (!AllocateCachePages(rate * set.cachingTime * std::max(c.streams, 1) * 8)) {
    c.outOfMemory = true;
    return;
  }
  std::unique_lock<std::mutex> g(c.lock);
  // Pages of the same project stay, so that a restart near the old place finds its data.
  if (project != c.cachedProject.load()) ResetCachePagesLocked();
  c.trackShare = kDefaultTrackShare;
  if (c.audioTracks > 0 && c.maxFrameBytes > 0) {
    // For example 8400000 bytes of pages, 4 tracks and 6-byte frames: 2100000 bytes a track,
    // 350000 frames.
    c.trackShare = (kCachePageBytes * c.pageCount / c.audioTracks) / c.maxFrameBytes;
  }
  if (c.maxFrameBytes < 1) c.maxFrameBytes = 4;
  // Rounded up to whole 4096-byte blocks for unbuffered reads: 10000 bytes become 12288.
  const int64_t size = (c.maxFrameBytes * c.trackShare + 4095) / 4096 * 4096;
  if (size != c.bufferSize) {
    FreeAligned(c.buffer);
    c.buffer = AllocAligned(size);
    c.bufferSize = c.buffer ? size : 0;
    if (c.buffer == nullptr) {
      c.outOfMemory = size > 0;
      return;
    }
  }
  int reserve = set.readPageReserve;
  if (c.cdSource || c.uncSource) reserve -= 10;
  c.readSize = c.trackShare * reserve / 100;
  c.halfShare = c.trackShare / 2;
  c.pending = 0;
  c.lastPlanPosition = start;
  c.currentPosition.store(start);
  c.lastReadPosition = kNever;
  c.cachedProject.store(project);
  for (auto& [t, ts] : c.tracks) ts->readPosition.store(start);
  c.preloading = true;
  const TransportSettings& ts = GetTransportSettings();
  const int64_t buffered = static_cast<int64_t>(ts.bufferNumber) * ts.studioBuffer;
  c.fills = 0;
  // A read is at least as long as what the play buffers hold together, 32000 for 4 buffers of
  // 8000.
  c.readSize = std::max(c.readSize, buffered);
  c.readSizeCeiling = c.readSize;
  int maxReads = 999, percent = set.preloadingTime;
  // With many streams a full preload would delay the start. The limit is tested before each round,
  // so reading stops after the ninth read.
  if (c.streams > 16 && set.preloadingTime == 0) {
    percent = 50;
    maxReads = 8;
  }
  const int64_t a = c.trackShare * 98 / 100;
  // At least two fillings of the play buffers, at most 98 % of the share. For a share of 350000
  // and 50 % that is 171500 frames, against 64000 for the buffers above.
  int64_t preloadLength = std::max(2 * buffered, a * percent / 100);
  if (set.preloadingTime == -1 || noPreload) preloadLength = 0;
  preloadLength = std::min(preloadLength, a);
  // No preload: ServiceDiskCache reads what each block needs before the block is mixed.
  if (synchronous) {
    preloadLength = 0;
    c.readSize = c.trackShare;
    c.synchronous.store(true);
  }
  c.readSize = std::max(c.readSize, preloadLength);
  c.preloadEnd = start + preloadLength;
  // Both steps of the preload take the lock themselves, and it is not recursive.
  g.unlock();
  if (c.readSize > 0 && preloadLength > 0) {
    c.reads = 0;
    int distributed = 1, read = 1;
    // May end with a full buffer; `pending` keeps it for the thread's first round.
    while ((distributed || read) && c.reads <= maxReads) {
      distributed = DistributeReadBuffer();
      read = ReadAheadStep(project, c.currentPosition.load());
    }
  }
  g.lock();
  c.preloading = false;
  UpdateReadSize();
  c.readSizeCeiling = c.readSize;
  // When the plan needs less than half the pages, reads start short so that the tracks are served
  // in quick turn. ReadAheadStep lengthens them again up to the ceiling.
  if (c.pagesNeeded < c.capacity / 2 && !synchronous) {
    c.readSize = std::min(c.readSize, std::max(2 * buffered, preloadLength));
  }
  c.reads = 0;
  c.statsStart = Clock::now();
  c.busyMs.store(0);
  c.misses.store(0);
  if (synchronous) {
    c.synchronous.store(true);
    return;
  }
  if (c.buffer != nullptr) {
    // Last, when sizes, buffer and plan are in place: from here the thread and the mix use them.
    c.active.store(true);
    g.unlock();
    SignalDiskCacheWork();
  }
}

// Just ends the streaming. The pages stay linked and the thread keeps running, so the next play
// can use both.
void StopDiskCache(ProjektInfo* project) {
  DiskCacheState& c = C();
  if (project == nullptr || project != c.cachedProject.load() || !c.active.load()) return;
  c.active.store(false);
  // The window that shows the cache's state shows it stopped.
  if (GetDiskCacheSettings().showState) RefreshProjectWindowOf(project, 0);
  if (!GetDiskCacheSettings().keepReadState) {
    std::lock_guard<std::mutex> g(c.lock);
    c.pending = 0;
    // ReadAheadStep takes -1 as the left edge of the range.
    c.currentPosition.store(-1);
  }
}

// Moves the tracks' read positions; the plan follows with the next ServiceDiskCache.
void SetDiskCachePosition(ProjektInfo* project, int64_t position) {
  DiskCacheState& c = C();
  if (project == nullptr || project != c.cachedProject.load()) return;
  for (auto& [t, ts] : c.tracks) ts->readPosition.store(position);
}

void SetCachedProjekt(ProjektInfo* project) {
  DiskCacheState& c = C();
  ProjektInfo* old = c.cachedProject.load();
  if (project == old) return;
  // The old project is stopped and its pages released while it is still the cached one, since
  // StopDiskCache ignores any other.
  if (c.active.load()) StopDiskCache(old);
  ReleaseAllCachePages();
  c.cachedProject.store(project);
  {
    std::lock_guard<std::mutex> g(c.lock);
    // Both maps are keyed by address: a new track or object at an old address would find the
    // values of the former one.
    c.tracks.clear();
    c.cachedTo.clear();
  }
}

void ForgetCachedProjekt(ProjektInfo* project) {
  if (project != nullptr && project == C().cachedProject.load()) SetCachedProjekt(nullptr);
}

// ---- reading ahead ---------------------------------------------------------------------

int ReadAheadStep(ProjektInfo* project, int64_t position) {
  // One read into the buffer, 1 when it left bytes to distribute. The lock is released while the
  // file is read, so what is needed afterwards is checked again.
  DiskCacheState& c = C();
  std::unique_lock<std::mutex> g(c.lock);
  if (c.pending > 0 || project == nullptr || !IsValidVip(project) || (project->pi_StateFlags & kPiStateDeleting)) return 0;
  if (position == -1) position = project->pi_RangeInfo.ri_Left;
  int64_t loopStart = 0;
  const int64_t loopEnd = GetCacheLoopEnd(&loopStart);
  bool wrapped = false;
  SampleInfo* track = nullptr;
  for (;;) {
    // At an unchanged position the plan stands, and the needs moved on by the reads below are
    // enough. After a wrap the plan is made from the loop start on top of the first one.
    if (position != c.lastReadPosition || !c.active.load()) PlanCacheNeeds(project, position, wrapped);
    c.lastReadPosition = position;
    track = nullptr;
    int64_t best = kNever;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      const int64_t n = TrackOf(t).nextNeeded;
      if (n < best) {
        best = n;
        track = t;
      }
    }
    if (track == nullptr || TrackSkipped(track, c.synchronous.load())) return 0;
    // All tracks are supplied up to the loop end, so reading goes on at its start: in a loop from
    // 1000 to 9000 a lowest need of 9000 restarts the search at 1000. `wrapped` allows this once a
    // step.
    if (!NoWrap(project) && TrackOf(track).nextNeeded >= loopEnd && !wrapped) {
      position = loopStart;
      wrapped = true;
      c.lastReadPosition = kNever;
      continue;
    }
    break;
  }
  TrackState& ts = TrackOf(track);
  const int64_t need = ts.nextNeeded;
  PlayListEntry* obj = nullptr;
  Window win{};
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (!IsObjectCacheable(o) || (o->ple_SI->si_Flags3 & 0x10)) continue;
    Window w = ObjectWindow(o, false);
    if (c.preloading) w.end = std::min(w.end, c.preloadEnd);
    auto it = c.cachedTo.find(o);
    // Being inside the window is not enough where objects overlap: the need must be the one this
    // object caused.
    if (w.start <= need && need < w.end && it != c.cachedTo.end() && it->second == need) {
      obj = o;
      win = w;
      break;
    }
  }
  if (obj == nullptr) return 0;
  if (c.preloading && need >= c.preloadEnd) return 0;
  int64_t n = std::min(c.readSize, win.end - need);
  if (!NoWrap(project)) n = std::min(n, loopEnd - need);
  // After more reads than there are streams the read size grows by an eighth of its part per
  // stream: 80000 frames and 10 streams add 1000.
  if (c.readSize < c.readSizeCeiling && c.streams > 0 && c.streams < c.reads && c.active.load()) {
    c.readSize = std::min(c.readSize + c.readSize / c.streams / 8, c.readSizeCeiling);
  }
  SampleInfo* source = obj->ple_SI;
  // For an object at 1000 with offset 200, a need at 1500 is source frame 700.
  const int64_t srcFrame = obj->ple_SourceOffset + (need - obj->ple_StartZeit);
  if (source->si_Extension == nullptr) return 0;
  const int64_t frameBytes = StoredFrameBytes(source);
  if (frameBytes * n <= 0) return 0;
  // Moved on before the read, so that the next step turns to the track that is then lowest. What
  // the read fails to bring shows up as a gap in the next plan.
  ts.nextNeeded += n;
  c.cachedTo[obj] += n;
  ++c.reads;
  SourceState& ss = SourceOf(source);
  const int64_t bytePos = frameBytes * srcFrame;
  int64_t count = std::min(frameBytes * n, c.bufferSize);
  SampleFileInfo* fi = source->si_Extension;
  if ((source->si_Flags & kSiReader) || fi->sfi_Parts > 0 || bytePos + count > LargeWaveMaxPartBytes) {
    // Readers and split files are read the ordinary way.
    if (source->si_Flags & kSiReader) count = std::min(count, kReaderReadLimit);
    c.bufferOwner = source;
    c.bufferStart = bytePos;
    c.firstFrameOffset = 0;
    g.unlock();
    const int64_t got = ReadSampleData(source, c.buffer, bytePos, count / frameBytes * frameBytes, false);
    g.lock();
    ++c.diskReads;
    // If the sample was released during the read, `bufferOwner` is null by now and
    // DistributeReadBuffer drops the bytes.
    c.pending = std::max<int64_t>(0, got);
    return c.pending > 0;
  }
  const int fd = OpenSourceFd(ss, source);
  if (fd < 0 || !(c.active.load() || c.preloading || c.synchronous.load())) return 0;
  const int64_t absolute = fi->sfi_DataOffset + bytePos;
  // A sector of 1 for ordinary handles makes all the rounding below have no effect.
  const int sector = ss.direct ? UsableSectorSize(GetSectorSize(fi->sfi_Name), c.bufferSize, 4) : 1;
  const int64_t alignedPos = absolute / sector * sector;
  // Two sectors more than the rounded count, for the bytes lost by rounding the start and the
  // length down. 6000 bytes from 6044 with 512-byte sectors read 6656 from 5632, up to 12288, past
  // the wanted end at 12044.
  const int64_t readBytes = std::min(count / sector * sector + 2 * sector, c.bufferSize / sector * sector);
  const int64_t rem = (alignedPos - fi->sfi_DataOffset) % frameBytes;
  // The read begins within the header: with data at 44 and a read from 0, `bufferStart` is -44 and
  // DistributeReadBuffer skips those bytes.
  if (alignedPos < fi->sfi_DataOffset) {
    c.firstFrameOffset = 0;
    c.bufferStart = alignedPos - fi->sfi_DataOffset;
  } else {
    // The sector start seldom matches a frame. With data at 44, 6-byte frames and a read from
    // 5632, 5588 % 6 = 2, so 4 bytes are skipped and the buffer starts at data byte 5592, frame
    // 932.
    c.firstFrameOffset = rem == 0 ? 0 : frameBytes - rem;
    c.bufferStart = alignedPos + c.firstFrameOffset - fi->sfi_DataOffset;
  }
  c.bufferOwner = source;
  uint8_t* buffer = c.buffer;
  g.unlock();
  int64_t got = 0;
  while (got < readBytes) {
    const ssize_t r = platform::PreadFd(fd, buffer + got, static_cast<size_t>(readBytes - got), alignedPos + got);
    if (r <= 0) break;
    got += r;
    // The next position would no longer be aligned, which an unbuffered read does not allow; such
    // a short read is taken as the end.
    if (ss.direct && got % sector != 0) break;
  }
  g.lock();
  ++c.diskReads;
  if (FindSource(source) != &ss || c.bufferOwner != source) {
    // The sample was released while its file was read: the bytes are dropped.
    c.pending = 0;
    return 0;
  }
  const int64_t sourceFrames = source->si_Channels > 0 ? source->si_Size / source->si_Channels : source->si_Size;
  if (got < readBytes && got < count) {
    // The bytes before the wanted frame do not count. From frame 1000, with 412 bytes of lead and
    // 3412 read, 3000 / 6 = 500 frames came, so the limit is 1500.
    const int64_t limit = srcFrame + std::max<int64_t>(0, got - (absolute - alignedPos)) / frameBytes;
    ss.readableLimit = limit >= sourceFrames ? 0 : limit;
  } else {
    ss.readableLimit = 0;
  }
  // Nothing beyond the sample's data goes into pages.
  const int64_t dataEnd = fi->sfi_DataOffset + sourceFrames * frameBytes - alignedPos;
  got = std::min(got, dataEnd);
  c.pending = std::max<int64_t>(0, got - c.firstFrameOffset);
  return c.pending > 0;
}

// Returns 1 only when pages were linked. A 0 with `pending` still set means that the bytes wait
// for room.
int DistributeReadBuffer() {
  DiskCacheState& c = C();
  std::unique_lock<std::mutex> g(c.lock);
  // One fill at a time: the read buffer stays pending (no read overwrites
  // it) until its pages are linked.
  if (c.filling) return 0;
  std::vector<PageFill>& fills = c.fillScratch;
  fills.clear();
  // Too many pages are needed by the plan: the buffer is kept until ReplanForWaitingRead frees
  // those behind the play.
  if (c.pending <= 0 || static_cast<int64_t>(c.pageCount - c.pagesNeeded) * kCachePageBytes < c.pending) return 0;
  const int need = static_cast<int>((c.pending + kCachePageBytes - 1) / kCachePageBytes);
  EvictCachePages(need - c.freeCount);
  if (c.freeCount < need) return 0;
  SampleInfo* owner = c.bufferOwner;
  SourceState* ss = owner ? FindSource(owner) : nullptr;
  if (ss == nullptr || owner->si_Extension == nullptr || (owner->si_Flags3 & 0x10)) {
    c.bufferOwner = nullptr;
    c.pending = 0;
    return 0;
  }
  const int64_t frameBytes = StoredFrameBytes(owner);
  int64_t n = std::min(c.pending, c.bufferSize);
  int64_t off = c.firstFrameOffset;
  int64_t frame = c.bufferStart / frameBytes;
  if (c.bufferStart < 0) {
    // The part of the header that was read along is jumped over; the data then starts at frame 0.
    off = -c.bufferStart;
    frame = 0;
    n -= off;
  }
  while (n >= frameBytes) {
    int left = ss->count.load();
    bool hit = true;
    while (hit && left > 0) {
      hit = false;
      // Frames already in a page are not stored twice; the page gets one more use and the buffer
      // moves past it. At frame 932 a page from 900 to 1000 skips 68 frames, 408 bytes of 6-byte
      // frames.
      for (CachePage* p = ss->head; p && left > 0; p = p->next, --left) {
        if (p->firstFrame <= frame && frame < p->endFrame) {
          ++c.fills;
          if (p->useCount <= 0) {
            p->useCount = 0;
            ++c.pagesNeeded;
          }
          ++p->useCount;
          const int64_t skip = (p->endFrame - frame) * frameBytes;
          if (n - skip < frameBytes) {
            n = 0;
            break;
          }
          n -= skip;
          off += skip;
          frame = p->endFrame;
          hit = true;
          break;
        }
      }
    }
    // Without a free page the rest of the buffer is given up; the next plan finds the gap and has
    // it read again.
    if (n < frameBytes || c.freeCount < 1) break;
    CachePage* p = c.freeHead;
    c.freeHead = p->next;
    if (c.freeHead) c.freeHead->prev = nullptr;
    --c.freeCount;
    int64_t len = std::min({kCachePageBytes, n, c.bufferSize - off});
    // A page ends on a whole frame, which ReadFromDiskCache relies on when it computes addresses.
    len = len / frameBytes * frameBytes;
    if (len <= 0) {
      PushFree(p);
      break;
    }
    p->firstFrame = frame;
    p->endFrame = frame + len / frameBytes;
    p->owner = owner;
    p->useCount = 1;
    // Not read yet, so the rule that keeps pages near the position does not hold it.
    p->lastUsed = kNever;
    p->prev = p->next = nullptr;
    fills.push_back({p, off, len});
    n -= len;
    off += len;
    frame = p->endFrame;
  }
  // All of it was in pages before, or nothing fitted: the buffer is free for the next read.
  if (fills.empty()) {
    c.pending = 0;
    return 0;
  }
  // The pages are in no list yet: nobody reads them while their bytes come.
  const uint64_t generation = c.generation;
  const uint8_t* buffer = c.buffer;
  c.filling = true;
  g.unlock();
  for (const PageFill& f : fills) std::memcpy(f.page->data, buffer + f.from, static_cast<size_t>(f.bytes));
  g.lock();
  c.filling = false;
  c.pending = 0;
  // Pushing the pages here would put them into the free list twice.
  if (generation != c.generation) return 0;  // the reset gave the pages back
  if (FindSource(owner) != ss || c.bufferOwner != owner) {
    // The source was released meanwhile: the bytes are dropped.
    for (const PageFill& f : fills) PushFree(f.page);
    return 0;
  }
  for (const PageFill& f : fills) {
    CachePage* p = f.page;
    p->next = ss->head;
    if (ss->head) ss->head->prev = p;
    ss->head = p;
    ss->count.fetch_add(1);
    // The pages were given a use count of 1 above, so they count as needed from the moment they
    // are linked.
    ++c.pagesNeeded;
    ++c.fills;
  }
  return 1;
}

void ServiceDiskCache(ProjektInfo* project, int64_t position) {
  DiskCacheState& c = C();
  if (project == nullptr || project != c.cachedProject.load() || !(c.active.load() || c.synchronous.load())) return;
  c.currentPosition.store(position);
  int64_t loopStart = 0;
  const int64_t loopEnd = GetCacheLoopEnd(&loopStart);
  // Keeps the distance past the end: with a loop from 1000 to 9000, 9200 becomes 1200.
  if (!NoWrap(project) && position >= loopEnd) c.currentPosition.store(loopStart + (position - loopEnd));
  if (c.synchronous.load()) {
    int distributed = 1, read = 1, rounds = 0;
    const int most = c.audioTracks + 1;
    // Nothing else fills pages in this mode, so the block's data is fetched here. The rounds are
    // limited, 16 for 3 tracks, so that a step that keeps reporting progress cannot hold the
    // caller for good.
    while ((distributed || read) && c.pageMemory != nullptr && rounds++ < most * 4) {
      distributed = DistributeReadBuffer();
      read = ReadAheadStep(project, c.currentPosition.load());
    }
    return;
  }
  // The plan a waiting read needs is the thread's: it walks every track
  // and object under the lock, which the mix must not wait for.
  c.replanAt.store(position);
  WakeDiskCacheFromPlay();
}

namespace {

// A read that waits for pages (none free) while the play has moved on far
// enough gets a new plan, which frees the pages behind the play.
void ReplanForWaitingRead() {
  DiskCacheState& c = C();
  // Takes the request away, so each one is handled once; a newer position simply replaces an older
  // one.
  const int64_t position = c.replanAt.exchange(-1);
  ProjektInfo* project = c.cachedProject.load();
  if (position < 0 || project == nullptr || !c.active.load()) return;
  std::lock_guard<std::mutex> g(c.lock);
  if (c.pending <= 0 || !IsValidVip(project) || (project->pi_StateFlags & kPiStateDeleting)) return;
  const int64_t moved = position - c.lastPlanPosition;
  // A small step forward is not worth a walk over all tracks. A jump back gives a negative
  // distance and is planned at once.
  if (moved >= 0 && moved < kReplanDistance) return;
  int64_t loopStart = 0;
  const int64_t loopEnd = GetCacheLoopEnd(&loopStart);
  PlanCacheNeeds(project, position, false);
  int64_t smallest = kNever;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    smallest = std::min(smallest, TrackOf(t).nextNeeded);
  }
  // The tracks are covered up to the loop end: the loop start joins the plan, so its pages are not
  // evicted just before the wrap.
  if (smallest >= loopEnd && !NoWrap(project)) PlanCacheNeeds(project, loopStart, true);
}

}  // namespace

// `count` is in samples over all channels. 1 means that `dst` is filled, with silence if a device
// refill found the lock taken; 0 means that the caller has to read the data itself, and `dst` may
// be partly written by then.
int ReadFromDiskCache(ProjektInfo* project, SampleInfo* track, SampleInfo* source, PlayListEntry* object,
                      int64_t srcPosition, int count, void* dst, bool want16Bit) {
  DiskCacheState& c = C();
  if (GetDiskCacheSettings().deactivated || project == nullptr || project != c.cachedProject.load() ||
      !(c.active.load() || c.synchronous.load()) || c.pageMemory == nullptr || !IsObjectCacheable(object) ||
      source == nullptr)
    return 0;
  const int channels = source->si_Channels > 0 ? source->si_Channels : 1;
  int64_t frames = count / channels;
  // A device's refill only tries: while the thread holds the pages the
  // read is heard as silence, not as a wait (nor as a disk read in its
  // place). Every other reader (a mixdown, a saved view) waits.
  std::unique_lock<std::mutex> g(c.lock, std::defer_lock);
  if (!InDeviceRefill()) {
    g.lock();
  } else if (!g.try_lock()) {
    std::memset(dst, 0, static_cast<size_t>(count) * (want16Bit ? 2 : 4));
    SilencedBlocks().cacheReads.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }
  SourceState* ss = FindSource(source);
  TrackState* ts = track ? FindTrack(track) : nullptr;
  int64_t frame = srcPosition;
  const int64_t readPos = object->ple_StartZeit + frame - object->ple_SourceOffset;
  if (ts) ts->readPosition.store(readPos);
  const int width = source->si_FileWidth > 0 ? source->si_FileWidth : source->si_Width;
  const int64_t frameBytes = StoredFrameBytes(source);
  auto* out16 = static_cast<int16_t*>(dst);
  auto* outF = static_cast<float*>(dst);
  int64_t done = 0;  // samples written
  while (frames >= 1) {
    CachePage* p = ss ? FindPage(*ss, frame) : nullptr;
    if (p == nullptr) {
      c.misses.fetch_add(1);
      if (ts) ts->fadeIn.store(false);
      return 0;
    }
    // A block can run over several pages: 256 frames from frame 900 take 100 from a page ending at
    // 1000 and 156 from the next.
    const int64_t take = std::min(p->endFrame - frame, frames);
    const uint8_t* from = p->data + (frame - p->firstFrame) * frameBytes;
    const int64_t samples = take * channels;
    if (width == 1) {
      // The pages hold the file's bytes as they are: 8-bit data is stored
      // unsigned, its silence at 128 (only the page cache turns it signed).
      if (want16Bit) {
        // 128 gives 0, 255 gives 32512 and 0 gives -32768.
        for (int64_t i = 0; i < samples; ++i) out16[done + i] = static_cast<int16_t>((from[i] - 128) * 256);
      } else {
        for (int64_t i = 0; i < samples; ++i) outF[done + i] = (static_cast<float>(from[i]) - 128.0f) / 128.0f;
      }
    } else if (width == 3) {
      if (want16Bit) Convert24BitTo16Bit(out16 + done, from, static_cast<int>(samples * 3));
      else Convert24BitToFloat(outF + done, from, static_cast<int>(samples * 3));
    } else if (width == 2) {
      const auto* v = reinterpret_cast<const int16_t*>(from);
      if (want16Bit) std::memcpy(out16 + done, v, static_cast<size_t>(samples) * 2);
      else for (int64_t i = 0; i < samples; ++i) outF[done + i] = v[i] * (1.0f / 32768.0f);
    } else if (width == 4) {
      const auto* v = reinterpret_cast<const float*>(from);
      if (want16Bit) {
        for (int64_t i = 0; i < samples; ++i) {
          // A NaN passes std::clamp unchanged and its cast is undefined: it plays as silence.
          const float s = v[i] * 32768.0f;
          out16[done + i] = s == s ? static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f)) : int16_t{0};
        }
      } else {
        std::memcpy(outF + done, v, static_cast<size_t>(samples) * 4);
      }
    } else {
      // A width the pages cannot be read in: a miss, so the caller reads the
      // file itself rather than playing what its buffer held.
      c.misses.fetch_add(1);
      return 0;
    }
    // The exchange uses the request up, so only one stretch is faded: a sixteenth of the rate in
    // samples, 2756 at 44100, or less when the stretch from this page is shorter.
    if (ts && ts->fadeIn.exchange(false)) {
      const int64_t fade = std::min<int64_t>(samples, std::max(1, source->si_Rate / 16));
      for (int64_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        if (want16Bit) out16[done + i] = static_cast<int16_t>(out16[done + i] * k);
        else outF[done + i] *= k;
      }
    }
    p->lastUsed = readPos;
    frame += take;
    frames -= take;
    done += samples;
  }
  return 1;
}

// ---- releasing --------------------------------------------------------------------------

void ReleaseSampleCachePages(SampleInfo* sample) {
  if (sample == nullptr) return;
  DiskCacheState& c = C();
  // Queued record data of the file reaches it before the file closes, and
  // the write-behind lets go of the file.
  ForgetRecordFile(sample);
  std::unique_lock<std::mutex> g(c.lock);
  SourceState* ss = FindSource(sample);
  if (ss == nullptr) return;
  // A play that loses pages it may be reading ends its streaming; the mix then gets 0 from
  // ReadFromDiskCache.
  const bool wasActive = c.active.load() && ss->count.load() > 0;
  int left = ss->count.load();
  for (CachePage* p = ss->head; p && left-- > 0;) {
    // Read before PushFree, which links the page into the free list.
    CachePage* next = p->next;
    if (p->useCount > 0) --c.pagesNeeded;
    PushFree(p);
    p = next;
  }
  ss->head = nullptr;
  ss->count.store(0);
  ss->lastHit = nullptr;
  // Tells a read or fill running outside the lock that its source is gone; it drops its bytes when
  // it takes the lock again.
  if (c.bufferOwner == sample) {
    c.bufferOwner = nullptr;
    c.pending = 0;
  }
  if (wasActive) c.active.store(false);
  // The thread needs the lock to finish its round. Once it is idle it no longer reads through the
  // handle closed below.
  g.unlock();
  WaitDiskCacheIdle(1000);
  g.lock();
  if (ss->fd >= 0) ::close(ss->fd);
  c.sources.erase(sample);
}

void ReleaseAllCachePages() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) ReleaseSampleCachePages(s);
  }
}

// The pages go first, then what is still queued for recording into the project.
void ReleaseProjektCachePages(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) ReleaseSampleCachePages(s);
  FlushProjektRecordCache(project);
}

// Tries unbuffered access first and falls back to an ordinary handle where the file system refuses
// it. `direct` tells which one it became, and with it whether reads must be aligned; -1 when both
// fail.
int OpenCacheFile(const char* name, bool writeOnly, bool* direct) {
  const int access = writeOnly ? O_WRONLY : O_RDONLY;
  int fd = ::open(name, access | O_DIRECT | O_CLOEXEC);
  if (direct != nullptr) *direct = fd >= 0;
  if (fd < 0) fd = ::open(name, access | O_CLOEXEC);
  return fd;
}

int FlushAllProjektPages() {
  {
    // The lock covers the reset alone, so the read-ahead does not wait while the pages of all
    // samples are written.
    std::lock_guard<std::mutex> g(C().lock);
    ResetCachePagesLocked();
  }
  if (SysBase == nullptr) return 0;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) WriteAllPagesForSI(p, s, 0);
  }
  return 0;
}

void ReportCacheStatistics() {
  DiskCacheState& c = C();
  if (!GetDiskCacheSettings().showState) return;
  char text[96];
  // For 6-byte frames and reads of 40000 frames, 240000 / 1024 shows as 234K; 30 needed pages of
  // 120 show as 25%. Without page memory the percentage is -1.
  std::snprintf(text, sizeof text, "%dK  %d%%  %lld misses", static_cast<int>(c.maxFrameBytes * c.readSize / 1024),
                c.capacity > 0 ? c.pagesNeeded * 100 / c.capacity : -1, static_cast<long long>(c.misses.load()));
  PostStatusText(text);
}

void AppendDiskLoadText(std::string& text) {
  DiskCacheState& c = C();
  if (!c.active.load()) return;
  const auto now = Clock::now();
  const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - c.statsStart).count();
  int percent = elapsed > 0 ? static_cast<int>(std::min<int64_t>(100, c.busyMs.load() * 100 / elapsed)) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "   Disk: %d %%", percent);
  text += buf;
  // Start and busy time shrink by the same quarter, so the shown value holds while older load
  // fades out: 2000 of 8000 ms is 25 %, and so is 1500 of 6000 afterwards.
  c.statsStart += (now - c.statsStart) / 4;
  c.busyMs.store(c.busyMs.load() * 3 / 4);
}

// Returns the path, or an empty string when the file cannot be opened. The lock is held while the
// text is written, so a device refill during that time plays silence.
std::string WriteCacheContentLog() {
  DiskCacheState& c = C();
  const std::string path = platform::SettingsFolder() + "/CacheContent.log";
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return {};
  std::lock_guard<std::mutex> g(c.lock);
  std::fprintf(f, "ActualPlayPosition %lld\n", static_cast<long long>(c.currentPosition.load()));
  std::fprintf(f, "UsedSegments %d  FreeSegments %d  Sum %d  Allocated %d\n", c.pagesNeeded, c.freeCount,
               c.pagesNeeded + c.freeCount, c.capacity);
  int64_t filled = 0;
  for (auto& [sample, s] : c.sources) {
    if (sample->si_Extension == nullptr) continue;
    std::fprintf(f, "%d Segments for %s\n", s->count.load(), sample->si_Extension->sfi_Name);
    int left = s->count.load();
    for (CachePage* p = s->head; p && left-- > 0; p = p->next) {
      const int64_t bytes = (p->endFrame - p->firstFrame) * StoredFrameBytes(sample);
      filled += bytes;
      std::fprintf(f, "Start %lld  End %lld  Len %lld  User %d\n", static_cast<long long>(p->firstFrame),
                   static_cast<long long>(p->endFrame), static_cast<long long>(bytes), p->useCount);
    }
  }
  std::fprintf(f, "%.1f MB filled\n\n\n", static_cast<double>(filled) / 1048576.0);
  std::fprintf(f, "RecordCache %d Entries  %lld KB\n", RecordCacheEntryCount(),
               static_cast<long long>(RecordPendingBytes() / 1024));
  std::fclose(f);
  return path;
}

}  // namespace rx
