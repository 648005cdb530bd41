#pragma once
// The disk cache: while an arrangement plays, the sources of its objects
// are read ahead of the play position into 16384-byte pages that the mix
// copies from. One worker, the disk-cache thread, reads for playback and
// drives the record write-behind; for a mixdown the mixing thread reads
// itself before every block (synchronous mode). Wave projects are never
// streamed through the cache.
#include <atomic>
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

inline constexpr int64_t kCachePageBytes = 16384;
inline constexpr int64_t kDefaultTrackShare = 22050;
inline constexpr int64_t kCacheLookAhead = 96000;
inline constexpr int64_t kReplanDistance = 16000;
inline constexpr int64_t kReaderReadLimit = 65536;
// Play-mode bits under which the planner never wraps to the loop start.
inline constexpr uint32_t kNoWrapPlayModes = 0x615F788;

struct DiskCacheSettings {
  int cachingTime = 6;          // "CachingTime", seconds
  int preloadingTime = 0;       // "PreloadingTime", percent; -1 none
  int readPageReserve = 40;     // "CacheReadPageReserve", percent
  bool keepNearPosition = false;  // Flags2 0x8000
  bool keepReadState = false;     // Flags2 0x10000
  bool showState = false;         // Flags2 0x20000
  bool deactivated = false;       // Flags6 0x10000000, "DeactivateZezozozozo"
  bool highPriority = false;      // "HighZezozozozoPriority"
};
DiskCacheSettings& GetDiskCacheSettings();

// What tests and the status lines read of the cache.
struct DiskCacheInfo {
  ProjektInfo* cachedProject = nullptr;
  bool active = false;
  bool synchronous = false;
  bool outOfMemory = false;
  int streams = 0;
  int audioTracks = 0;
  int maxFrameBytes = 0;
  int64_t trackShare = 0;
  int64_t readSize = 0;
  int64_t preloadEnd = 0;
  int64_t currentPosition = -1;
  int64_t lastPlanPosition = 0;
  int pageCount = 0;
  int capacity = 0;  // pages the page memory holds
  int freeCount = 0;
  int pagesNeeded = 0;
  int64_t misses = 0;
  int64_t fills = 0;
  int64_t plans = 0;
  int64_t diskReads = 0;
  int sources = 0;  // samples the cache keeps a read state for
};
DiskCacheInfo GetDiskCacheInfo();

int StartDiskCacheThread(ProjektInfo* project);
// Starts the thread when none runs, keeping the cached project: a recording
// is written behind by it whether or not anything plays. 1 when it runs.
int EnsureDiskCacheThread();
[[nodiscard]] bool DiskCacheThreadRunning();
// Ends the thread (tests and program exit).
void StopDiskCacheThread();
void SignalDiskCacheWork();
// True when the thread is idle (or none runs) within `ms`.
bool WaitDiskCacheIdle(int ms);

void PrepareDiskCache(ProjektInfo* project, int64_t start, bool noPreload, bool synchronous);
void StopDiskCache(ProjektInfo* project);
void ServiceDiskCache(ProjektInfo* project, int64_t position);
// Copies `count` samples (frames x channels) of the object's source from
// the pages; 16-bit or float by want16Bit. 1 when every frame came from
// the pages; 0 (a miss) leaves the caller to read the data itself.
int ReadFromDiskCache(ProjektInfo* project, SampleInfo* track, SampleInfo* source, PlayListEntry* object,
                      int64_t srcPosition, int count, void* dst, bool want16Bit);
void SetDiskCachePosition(ProjektInfo* project, int64_t position);
void SetCachedProjekt(ProjektInfo* project);
// A project being deleted stops being the cached one: its pages, plan and
// stream state go, and a project later made at its address starts afresh.
void ForgetCachedProjekt(ProjektInfo* project);
void ReleaseAllCachePages();
// Gives the page memory back (user-interface thread): every page leaves its
// sample, the next play allocates anew. False while the cache streams for
// a play, which still reads the pages.
bool FreeCachePages();
// Also writes out what the record write-behind still holds of the project.
void ReleaseProjektCachePages(ProjektInfo* project);
// Opens a sample file for the cache's transfers, for reading or (writeOnly)
// for writing: straight to the disk where the file system allows it
// (O_DIRECT; *direct true), else through the system's page cache. The
// descriptor, -1 when the file cannot be opened. Disk-cache thread or the
// write-behind.
[[nodiscard]] int OpenCacheFile(const char* name, bool writeOnly, bool* direct);
int FlushAllProjektPages();
void ReportCacheStatistics();
void AppendDiskLoadText(std::string& text);
// The diagnostic report, into "CacheContent.log" of the settings folder.
std::string WriteCacheContentLog();
bool IsObjectCacheable(const PlayListEntry* object);
// Frames a page holds for a source: whole frames of its stored form.
int64_t FramesPerCachePage(const SampleInfo* source);
// Planner entry for tests: one read for the most urgent track.
int ReadAheadStep(ProjektInfo* project, int64_t position);
int DistributeReadBuffer();
// The next project position the track needs read (after planning).
int64_t TrackNextNeeded(const SampleInfo* track);

// Whether playback runs, as the streaming loop sees it; tests replace it.
void SetDiskCachePlayingProbe(bool (*probe)());

}  // namespace rx
