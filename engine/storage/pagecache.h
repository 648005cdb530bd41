#pragma once
// The sample page cache: a small program-wide set of 256 KiB page buffers
// that hold the blocks of disk samples which cursors use or used recently.
// A block is read when a cursor enters it, stays cached after the cursor
// leaves, and is written back when its buffer is needed for another block or
// when the owner asks. Dirty neighbours are written in file order.
#include <cstdint>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

struct VPointer;

inline constexpr int64_t SamplePageSize = 262144;
inline constexpr uint32_t kPageDirty = 0x2;
// The block could not be read: the page holds silence in place of the
// file's data and is never written back over it.
inline constexpr uint32_t kPageReadFault = 0x40000000;

struct PageEntry {
  ListNode node;
  uint8_t* pe_Memory;
  int32_t pe_MemorySize;
  SampleInfo* pe_Owner;      // null: the page holds nothing
  uint32_t pe_Flags;         // kPageDirty and the mode flags of the cursors
  int32_t pe_Users;
  int64_t pe_FirstSample;
  int64_t pe_EndSample;
  int64_t pe_AgeStamp;       // PageClock when the page lost its last user
  BlockEntry* pe_Block;
  int64_t pe_PhysStart;      // first byte of the block in the sample's data
  int64_t pe_PhysEnd;        // end byte (exclusive)
};

int AllocPage(VPointer* cursor);
// True when the page the cursor stands on could not be read (it holds
// silence in place of the file's data). Playback may go on over it; a copy
// or exchange must stop there, since nothing it takes from such a page, nor
// writes into it, is the file's audio or ever reaches the file.
bool CursorPageUnreadable(const VPointer* cursor);
void FreePage(VPointer* cursor);
PageEntry* FindthisPage(VPointer* cursor);
PageEntry* GetPage();
PageEntry* FindFreePage();
PageEntry* FindOldestPage();
PageEntry* NewPageEntry(bool forced);
void FreePageEntry(PageEntry* page);
int WritePage(PageEntry* page);
int WriteDirtyPageRun(PageEntry* page);
int WriteAllPagesForSI(ProjektInfo* project, SampleInfo* sample, int updateHeader);
int WriteAllPagesForProjekt(ProjektInfo* project);
// Detaches every cached page of the sample. Refuses (0, nothing detached)
// while a cursor still uses one of its pages; 0 at the first dirty page.
int FreeAllPagesForSI(SampleInfo* sample);
// Drops the clean pages of a sample that no cursor stands on (its file was
// written past the cache); the number dropped.
int DropCleanPagesForSI(SampleInfo* sample);
int FreeAllPagesForProjekt(ProjektInfo* project);
int ReReadAllPagesForSI(SampleInfo* sample, int64_t newSize);
// Reads the stored length from the project's file and reads every sample's
// cached pages again for it (the overview samples for length / 128).
// Returns the length; 0 when the file cannot be read (nothing changes).
int64_t ReloadProjektPages(ProjektInfo* project);
void MarkBlocksReadable(SampleInfo* sample, int64_t first, int64_t last);
void MarkBlocksNotOnDisk(SampleInfo* sample, int64_t first, int64_t last);
void MarkProjektBlocksReadable(ProjektInfo* project, int64_t firstFrame, int64_t lastFrame);
// Reads bytes of the sample's data; the part past the data end reads as zeros.
int ReadPositionZeroFilled(SampleInfo* sample, void* buffer, int64_t count, int64_t position);

// For tests and reports: how many block reads and page writes the cache did.
struct PageCacheCounters {
  int64_t reads = 0;
  int64_t writes = 0;
};
PageCacheCounters GetPageCacheCounters();
// The byte positions of the page writes in order (kept for the last 256).
int64_t PageWriteLogEntry(int index);
int PageWriteLogSize();
void ResetPageCacheCounters();

}  // namespace rx
