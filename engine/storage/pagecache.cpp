#include "engine/storage/pagecache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/playback/dither.h"
#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projektprobe.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/storage/storage_reader.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

std::atomic<int64_t> g_reads{0};
std::atomic<int64_t> g_writes{0};
std::mutex g_logMutex;
std::vector<int64_t> g_writeLog;

bool IsEightBit(const SampleInfo* s) { return s->si_Bits <= 8 && s->si_Width == 1; }

void ToSigned(uint8_t* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] - 128);
}
void ToUnsigned(uint8_t* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] + 128);
}

int RandomDitherStart() {
  thread_local std::minstd_rand gen(std::random_device{}());
  std::uniform_int_distribution<int> rnd(0, 32767);
  return static_cast<int>(static_cast<int64_t>(rnd(gen)) * 40000 / 32767);
}

// The page no longer holds its block: forget the block's mapping of it.
void DetachPage(PageEntry* page) {
  BlockEntry* b = page->pe_Block;
  if (b != nullptr && b->be_Page == page) {
    b->be_Page = nullptr;
    b->be_Memory = nullptr;
  }
  page->pe_Owner = nullptr;
  page->pe_Block = nullptr;
}

template <class F>
PageEntry* FindPageIf(F pred) {
  if (SysBase == nullptr) return nullptr;
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (pred(p)) return p;
  }
  return nullptr;
}

// A block that could not be read is logged; the user is told once for a
// run of faults in one sample (not while a move asked for quiet: 0x8).
std::atomic<const SampleInfo*> g_readFaultTold{nullptr};

void ReportReadFault(SampleInfo* sample, const BlockEntry* block) {
  const char* name = sample->si_Extension != nullptr ? sample->si_Extension->sfi_Name : "";
  char text[1400];
  std::snprintf(text, sizeof text, "Read Error in File: %s  Position: %lld  Length: %lld", name,
                static_cast<long long>(block->be_FirstByte), static_cast<long long>(block->be_Length));
  AppendCrashLog(text, 1);
  if ((sample->si_Flags3 & 0x8) || g_readFaultTold.exchange(sample) == sample) return;
  std::snprintf(text, sizeof text,
                "Reading error in file \n%s\nThe part that could not be read plays as silence and is not "
                "saved; the file keeps what it holds there.",
                name);
  ShowMessageText(text, mb::kOk | mb::kIconError);
}

// Loads the block's bytes into the page (or silence for a block whose data is
// not on disk yet) and converts 8-bit data to signed. A read that fails
// leaves silence in a page marked never to be written back, so that the
// silence never replaces the file's data.
bool LoadPage(PageEntry* page, SampleInfo* sample, BlockEntry* block) {
  const int64_t len = block->be_Length;
  bool ok = true;
  page->pe_Flags &= ~kPageReadFault;
  if (block->be_Flags & kBlockNotOnDisk) {
    // The writer fills it; until then it must read as silence, not as the
    // bytes of whatever block the buffer held before.
    std::memset(page->pe_Memory, 0, static_cast<size_t>(len));
    return true;
  }
  ++g_reads;
  ok = ReadPositionZeroFilled(sample, page->pe_Memory, len, block->be_FirstByte) != 0;
  if (IsEightBit(sample)) ToSigned(page->pe_Memory, len);
  // Past the data end the page holds silence in the memory scale.
  const int64_t dataEnd = sample->si_Size * sample->si_FileWidth;
  const int64_t valid = std::max<int64_t>(0, std::min(len, dataEnd - block->be_FirstByte));
  if (valid < len) std::memset(page->pe_Memory + valid, 0, static_cast<size_t>(len - valid));
  if (ok) {
    // A block of the sample read again: a later fault is told anew.
    const SampleInfo* told = sample;
    g_readFaultTold.compare_exchange_strong(told, nullptr);
  } else {
    std::memset(page->pe_Memory, 0, static_cast<size_t>(len));
    page->pe_Flags |= kPageReadFault;
    ReportReadFault(sample, block);
  }
  return ok;
}

}  // namespace

PageCacheCounters GetPageCacheCounters() { return {g_reads.load(), g_writes.load()}; }

int64_t PageWriteLogEntry(int index) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (index < 0 || index >= static_cast<int>(g_writeLog.size())) return -1;
  return g_writeLog[static_cast<size_t>(index)];
}

int PageWriteLogSize() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  return static_cast<int>(g_writeLog.size());
}

void ResetPageCacheCounters() {
  g_reads = 0;
  g_writes = 0;
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_writeLog.clear();
}

PageEntry* NewPageEntry(bool forced) {
  if (SysBase == nullptr) return nullptr;
  // A forced page is asked for only when every page is held by a cursor:
  // held pages do not count against the limit, so it is never refused (the
  // surplus goes again as its cursors leave, see FreePage).
  if (!forced && CounterRead(&SysBase->sb_PageCount) >= SysBase->sb_PageLimit) return nullptr;
  auto* page = AllocRecord<PageEntry>(mem::kPageEntry);
  if (page == nullptr) {
    RX_INTERNAL_FAILURE("No memory for PE");
    return nullptr;
  }
  page->pe_Memory = static_cast<uint8_t*>(MyGlobalAllocMemPtr(SamplePageSize, mem::kPageMemory));
  if (page->pe_Memory == nullptr) {
    if (forced) RX_INTERNAL_FAILURE("No memory for PageMemory!");
    FreeRecord(page, mem::kPageEntry);
    return nullptr;
  }
  page->pe_MemorySize = static_cast<int32_t>(SamplePageSize);
  ListAddTail(&SysBase->sb_Pages, &page->node, &SysBase->sb_PageCount, kListIndexLists);
  return page;
}

void FreePageEntry(PageEntry* page) {
  if (page == nullptr) return;
  DetachPage(page);
  if (page->pe_Memory != nullptr) {
    MyGlobalFreeMemPtr(page->pe_Memory, page->pe_MemorySize, mem::kPageMemory);
  }
  FreeRecord(page, mem::kPageEntry);
}

PageEntry* FindFreePage() {
  return FindPageIf([](PageEntry* p) { return p->pe_Users == 0 && p->pe_Owner == nullptr; });
}

PageEntry* FindOldestPage() {
  if (SysBase == nullptr) return nullptr;
  PageEntry* best = nullptr;
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Users != 0 || p->pe_AgeStamp >= SysBase->sb_PageClock) continue;
    if (best == nullptr || p->pe_AgeStamp < best->pe_AgeStamp) best = p;
  }
  return best;
}

PageEntry* GetPage() {
  PageAccess guard(1);
  if (!guard.Held()) return nullptr;
  if (PageEntry* p = FindFreePage()) return p;
  if (PageEntry* p = NewPageEntry(false)) return p;
  if (PageEntry* p = FindOldestPage()) {
    if (!(p->pe_Flags & kPageDirty) || WriteDirtyPageRun(p)) {
      DetachPage(p);
      p->pe_Flags = 0;
      return p;
    }
  }
  return NewPageEntry(true);
}

PageEntry* FindthisPage(VPointer* cursor) {
  if (cursor == nullptr || cursor->vp_Block == nullptr) {
    RX_INTERNAL_FAILURE("No BP in FindthisPage");
    return nullptr;
  }
  BlockEntry* b = cursor->vp_Block;
  SampleInfo* s = cursor->vp_Sample;
  if (PageEntry* p = b->be_Page) {
    if (p->pe_Owner == s && p->pe_Block == b && p->pe_FirstSample == b->be_FirstSample &&
        p->pe_EndSample == b->be_EndSample)
      return p;
  }
  return FindPageIf([&](PageEntry* p) {
    return p->pe_Owner == s && p->pe_FirstSample == b->be_FirstSample &&
           p->pe_EndSample == b->be_EndSample;
  });
}

int AllocPage(VPointer* cursor) {
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  if (cursor == nullptr || cursor->vp_Block == nullptr) {
    RX_INTERNAL_FAILURE("No BP in AllocPage");
    return 0;
  }
  cursor->vp_Dither = DitherNoiseTable + RandomDitherStart();
  BlockEntry* block = cursor->vp_Block;
  if (block->be_Flags & kBlockOwnsMemory) return 1;
  SampleInfo* sample = cursor->vp_Sample;
  PageEntry* page = FindthisPage(cursor);
  if (page == nullptr) {
    page = GetPage();
    if (page == nullptr) {
      RX_INTERNAL_FAILURE("No GetPage in AllocPage");
      return 0;
    }
    if (!LoadPage(page, sample, block)) block->be_Flags |= kBlockReadError;
    page->pe_Owner = sample;
    page->pe_FirstSample = block->be_FirstSample;
    page->pe_EndSample = block->be_EndSample;
    page->pe_PhysStart = block->be_FirstByte;
    page->pe_PhysEnd = block->be_EndByte;
    page->pe_Block = block;
  }
  if (page->pe_Flags & kPageReadFault) {
    ++cursor->vp_UnreadablePages;
    if (cursor->vp_Mode & kCursorWrite) {
      // Whatever it wrote would go with the page's silence: the writer
      // stops here instead and says so. A page no cursor holds goes at
      // once, so that the next cursor reads the file again.
      if (page->pe_Users == 0) {
        DetachPage(page);
        page->pe_Flags = 0;
      }
      return 0;
    }
  }
  page->pe_Block = block;
  block->be_Memory = page->pe_Memory;
  block->be_Page = page;
  ++page->pe_Users;
  page->pe_Flags |= cursor->vp_Mode;
  return 1;
}

bool CursorPageUnreadable(const VPointer* cursor) {
  if (cursor == nullptr || cursor->vp_Block == nullptr) return false;
  const BlockEntry* block = cursor->vp_Block;
  if (block->be_Flags & kBlockOwnsMemory) return false;
  return block->be_Page != nullptr && (block->be_Page->pe_Flags & kPageReadFault) != 0;
}

void FreePage(VPointer* cursor) {
  PageAccess guard(1);
  if (!guard.Held()) return;
  if (cursor == nullptr) {
    RX_INTERNAL_FAILURE("No BP in FreePage");
    return;
  }
  BlockEntry* block = cursor->vp_Block;
  if (block == nullptr) {
    RX_INTERNAL_FAILURE("FreePage: BlockEntry Pointer is Zero");
    return;
  }
  if (block->be_Flags & kBlockOwnsMemory) return;
  PageEntry* page = block->be_Page;
  if (page == nullptr || page->pe_Users <= 0) return;
  if (--page->pe_Users == 0 && SysBase != nullptr) {
    if (page->pe_Flags & kPageReadFault) {
      // Its silence is no copy of the file: the next cursor reads again.
      DetachPage(page);
      page->pe_Flags = 0;
      return;
    }
    page->pe_AgeStamp = SysBase->sb_PageClock++;
    // Above the limit only while cursors held every page: a clean page that
    // no cursor holds any more brings the cache back down to it. A dirty
    // one stays until it is written, as any other.
    if (CounterRead(&SysBase->sb_PageCount) > SysBase->sb_PageLimit && !(page->pe_Flags & kPageDirty)) {
      DetachPage(page);
      ListRemove(&page->node, &SysBase->sb_PageCount, kListIndexLists);
      FreePageEntry(page);
    }
  }
}

int WritePage(PageEntry* page) {
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  if (page == nullptr) {
    RX_INTERNAL_FAILURE("No PageEntry in WritePage");
    return 0;
  }
  SampleInfo* s = page->pe_Owner;
  if (s == nullptr) return 1;
  if (page->pe_Memory == nullptr) {
    RX_INTERNAL_FAILURE("Page has no memory");
    return 0;
  }
  if (page->pe_Flags & kPageReadFault) {
    // Silence in place of data that could not be read: the file keeps its
    // own bytes, and what was written into the page is lost with it.
    page->pe_Flags &= ~kPageDirty;
    return 0;
  }
  const int64_t len = page->pe_PhysEnd - page->pe_PhysStart;
  int ok;
  if (IsEightBit(s)) {
    // Cursors of other threads may still read the page: convert a copy, in
    // a buffer of the thread's own that is kept for the next page.
    thread_local std::vector<uint8_t> tmp;
    if (tmp.size() < static_cast<size_t>(len)) tmp.resize(static_cast<size_t>(len));
    std::memcpy(tmp.data(), page->pe_Memory, static_cast<size_t>(len));
    ToUnsigned(tmp.data(), len);
    ok = WritePosition(s, tmp.data(), len, page->pe_PhysStart);
  } else {
    ok = WritePosition(s, page->pe_Memory, len, page->pe_PhysStart);
  }
  ++g_writes;
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_writeLog.size() >= 256) g_writeLog.erase(g_writeLog.begin());
    g_writeLog.push_back(page->pe_PhysStart);
  }
  if (!ok) {
    // A disk that is full or gone is no fault of the program: the caller
    // hears of it, and the page keeps its changes for a later write. Logged
    // once for a run of refusals (not while a copy asked for quiet: 0x8).
    if ((s->si_Flags3 & 0xC) == 0) {
      const char* name = s->si_Extension != nullptr ? s->si_Extension->sfi_Name : "";
      char text[1400];
      std::snprintf(text, sizeof text, "Write Error in File: %s  Position: %lld  Length: %lld", name,
                    static_cast<long long>(page->pe_PhysStart), static_cast<long long>(len));
      AppendCrashLog(text, 1);
    }
    s->si_Flags3 |= 0x4;
    return 0;
  }
  page->pe_Flags &= ~kPageDirty;
  if (page->pe_Block != nullptr) page->pe_Block->be_Flags &= ~kBlockNotOnDisk;
  return 1;
}

namespace {

PageEntry* DirtyNeighbour(const PageEntry* page, bool before) {
  return FindPageIf([&](PageEntry* p) {
    return p != page && p->pe_Owner == page->pe_Owner && p->pe_Users == 0 &&
           (p->pe_Flags & kPageDirty) &&
           (before ? p->pe_PhysEnd == page->pe_PhysStart : p->pe_PhysStart == page->pe_PhysEnd);
  });
}

}  // namespace

int WriteDirtyPageRun(PageEntry* page) {
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  if (page == nullptr) {
    RX_INTERNAL_FAILURE("No Page");
    return 0;
  }
  if (PageEntry* pred = DirtyNeighbour(page, true)) {
    if (!WriteDirtyPageRun(pred)) return 0;
  }
  if ((page->pe_Flags & kPageDirty) && !WritePage(page)) return 0;
  const PageEntry* cur = page;
  while (PageEntry* next = DirtyNeighbour(cur, false)) {
    if (!WritePage(next)) return 0;
    cur = next;
  }
  return 1;
}

int WriteAllPagesForSI(ProjektInfo* project, SampleInfo* sample, int updateHeader) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("No SI in WriteAllPagesForSI");
    return 0;
  }
  int ok = 1;
  if ((sample->si_Flags & kSiDisk) && SysBase != nullptr) {
    PageAccess guard(1);
    if (!guard.Held()) return 0;
    for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
      if (p->pe_Owner == sample && p->pe_Users == 0 && (p->pe_Flags & kPageDirty)) {
        if (!WriteDirtyPageRun(p)) ok = 0;
      }
    }
  }
  if (updateHeader && (sample->si_Flags & kSiDisk)) {
    SampleFileInfo* fi = sample->si_Extension;
    if (fi != nullptr && (sample->si_Flags & kSiReader) && !(sample->si_Flags2 & 0x20000) &&
        fi->sfi_Reader != nullptr) {
      PageAccess guard(1);
      if (!guard.Held()) return 0;
      fi->sfi_Reader->Finish();
    }
    if (!UpdateSampleFileHeader(sample, project, -1)) ok = 0;
  }
  return ok;
}

int WriteAllPagesForProjekt(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Flags & kPiReadOnlyData) return 1;
  int ok = 1;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    for (SampleInfo* level = s; level != nullptr; level = level->si_Peak) {
      level->si_Rate = project->pi_Rate;
      if (!WriteAllPagesForSI(project, level, 1)) ok = 0;
    }
  }
  return ok;
}

int FreeAllPagesForSI(SampleInfo* sample) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("No SI in FreeAllPagesForSI");
    return 0;
  }
  if (SysBase == nullptr) return 1;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  // Cursors still standing on a page would keep using a buffer that is no
  // longer theirs: refuse while any remain.
  if (FindPageIf([&](PageEntry* p) { return p->pe_Owner == sample && p->pe_Users > 0; })) {
    RX_INTERNAL_FAILURE("Page used in FreeAllPagesForSI");
    return 0;
  }
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Owner != sample) continue;
    if (p->pe_Flags & kPageDirty) {
      RX_INTERNAL_FAILURE("Page not written in FreeAllPagesForSI");
      return 0;
    }
    DetachPage(p);
    p->pe_Flags = 0;
  }
  return 1;
}

int DropCleanPagesForSI(SampleInfo* sample) {
  if (sample == nullptr || SysBase == nullptr) return 0;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  int dropped = 0;
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Owner != sample || p->pe_Users > 0 || (p->pe_Flags & kPageDirty)) continue;
    DetachPage(p);
    p->pe_Flags = 0;
    ++dropped;
  }
  return dropped;
}

int FreeAllPagesForProjekt(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Flags & kPiReadOnlyData) return 1;
  int ok = 1;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    for (SampleInfo* level = s; level != nullptr; level = level->si_Peak) {
      if (!FreeAllPagesForSI(level)) ok = 0;
    }
  }
  return ok;
}

int ReReadAllPagesForSI(SampleInfo* sample, int64_t newSize) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("No SI in ReReadAllPagesForSI");
    return 0;
  }
  if (SysBase == nullptr) return 1;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  // Clean pages without users go; dirty ones keep the user's changes; pages
  // that cursors stand on are read again below.
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Owner != sample) continue;
    if (p->pe_Users > 0) {
      RX_INTERNAL_FAILURE("Page used in ReReadAllPagesForSI");
      continue;
    }
    if (!(p->pe_Flags & kPageDirty)) {
      DetachPage(p);
      p->pe_Flags = 0;
    }
  }
  if (sample->si_Flags & kSiDisk) sample->si_Size = newSize;
  int ok = 1;
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Owner != sample || p->pe_Users == 0 || p->pe_Block == nullptr) continue;
    if (!LoadPage(p, sample, p->pe_Block)) ok = 0;
  }
  return ok;
}

int64_t ReloadProjektPages(ProjektInfo* project) {
  if (project == nullptr) return 0;
  std::string path = JoinPath(project->pi_Folder, project->pi_Name);
  SetProjektFileExtension(path, project->pi_FileFlags);
  // A file that cannot be read, or says nothing of its length, must not
  // shrink the samples to nothing.
  const int64_t length = ProbeProjektFileHeader(path, kProbeLength);
  if (length <= 0) return 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    const int64_t channels = s->si_Channels > 0 ? s->si_Channels : 1;
    ReReadAllPagesForSI(s, channels * length);
    // One overview entry per channel for every block of 128 frames begun,
    // as a new project's overview is made.
    SampleInfo* first = s->si_Peak;
    if (first == nullptr) continue;
    ReReadAllPagesForSI(first, OverviewUnitsFor(length) * channels);
    // The level above lives in memory only: it follows the first level as
    // read again, at the length the file now has.
    if (SampleInfo* upper = first->si_Peak) {
      (void)SetSampleSize(upper, OverviewUnitsFor(OverviewUnitsFor(length)) * channels, 0, 0);
      (void)BuildPeakSample(first, 0, first->si_Size, 0, nullptr, 0);
    }
  }
  return length;
}

void MarkBlocksReadable(SampleInfo* sample, int64_t first, int64_t last) {
  if (sample == nullptr) return;
  PageAccess guard(1);
  if (!guard.Held()) return;
  // Blocks are ordered by position: those of the range follow the one that holds `first`.
  for (BlockEntry* b = FindBlockForSample(sample, first); b && b->be_FirstSample <= last; b = ListNextAs(b)) {
    b->be_Flags &= ~kBlockNotOnDisk;
  }
}

void MarkBlocksNotOnDisk(SampleInfo* sample, int64_t first, int64_t last) {
  if (sample == nullptr) return;
  PageAccess guard(1);
  if (!guard.Held()) return;
  for (BlockEntry* b = FindBlockForSample(sample, first); b && b->be_FirstSample <= last; b = ListNextAs(b)) {
    if (b->be_FirstSample >= first && b->be_EndSample - 1 <= last) b->be_Flags |= kBlockNotOnDisk;
  }
}

void MarkProjektBlocksReadable(ProjektInfo* project, int64_t firstFrame, int64_t lastFrame) {
  if (project == nullptr) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    const int64_t ch = s->si_Channels > 0 ? s->si_Channels : 1;
    MarkBlocksReadable(s, firstFrame * ch, lastFrame * ch);
  }
}

int ReadPositionZeroFilled(SampleInfo* sample, void* buffer, int64_t count, int64_t position) {
  if (sample == nullptr || buffer == nullptr || count <= 0) return 0;
  const int64_t dataEnd = sample->si_Size * sample->si_FileWidth;
  if (position + count > dataEnd) {
    std::memset(buffer, 0, static_cast<size_t>(count));
    count = dataEnd - position;
    // Wholly past the data: its silence is all there is to read.
    if (count <= 0) return 1;
  }
  int r = MovePosition(sample, buffer, count, position, 1);
  if (!r) {
    std::memset(buffer, 0, static_cast<size_t>(count));
    r = MovePosition(sample, buffer, count, position, 1);
  }
  return r;
}

}  // namespace rx
