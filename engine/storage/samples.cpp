/*
 * Creates, opens, resizes and frees samples, whose values lie in memory blocks or in a disk file
 * reached through cached pages. CreateSample chooses the storage from the request's flags, and the
 * chosen function builds a list of consecutive blocks that the two block searches later read.
 * SetSampleSize edits the block list first and the file after it, then lets the overview levels
 * follow. The list, its array index and si_Size have to agree, so changes to them run through
 * AppendBlock and SetSampleSizeSub. Teardown goes from pages to header to file to blocks, because
 * pages point at blocks and are written through the open file.
 */
#include "engine/storage/samples.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/fastmem.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/services/edit_copyrange.h"
#include "engine/services/project_engine.h"
#include "engine/services/storage_diskcache.h"
#include "engine/storage/cursor.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "engine/storage/waveformat.h"
#include "engine/storage/storage_reader.h"
#include "engine/storage/storage_hooks.h"

namespace rx {

// Blocks are only ever appended at the end and removed from the end, so the
// list in an array lets a position be found by bisection instead of a walk.
// A cursor of another thread may search while the sample grows: an array
// outgrown stays alive until the index goes, so no search reads freed memory.
struct SampleBlockIndex {
  // The newest of the arrays below. A search loads this pointer without a lock, so a replaced
  // array is published here with release order.
  std::atomic<BlockEntry**> data{nullptr};
  std::atomic<size_t> size{0};
  // Plain, not atomic: a search goes by `size`, and PushBack alone reads or changes the capacity.
  size_t capacity = 0;
  // Owns the outgrown arrays as well as the current one. Since the capacity doubles, the old ones
  // together stay smaller than the newest: 64 + 128 + 256 entries beside 512.
  std::vector<std::unique_ptr<BlockEntry*[]>> arrays;

  // The entry is stored before the size that covers it, so a search that sees the new size also
  // finds the entry. With 64 entries and capacity 64, an array of 128 is made, 64 pointers are
  // copied, the new one goes to slot 64 and the size becomes 65.
  void PushBack(BlockEntry* b) {
    const size_t n = size.load(std::memory_order_relaxed);
    if (n == capacity) {
      capacity = capacity == 0 ? 64 : capacity * 2;
      auto grown = std::make_unique<BlockEntry*[]>(capacity);
      if (n != 0) std::copy(data.load(std::memory_order_relaxed), data.load(std::memory_order_relaxed) + n, grown.get());
      data.store(grown.get(), std::memory_order_release);
      arrays.push_back(std::move(grown));
    }
    data.load(std::memory_order_relaxed)[n] = b;
    size.store(n + 1, std::memory_order_release);
  }
  // Lowers the count and leaves the pointer in its slot, where the next PushBack overwrites it.
  // The index must hold at least one entry, since the count is unsigned.
  void PopBack() { size.store(size.load(std::memory_order_relaxed) - 1, std::memory_order_release); }
};

namespace {

// The same value as LargeWaveMaxPartBytes. Data longer than this goes to the split-file functions
// when the file is resized, and a header without another limit is capped to it.
constexpr int64_t kSingleFileLimit = 0x7FFF0000;

bool IsDisk(const SampleInfo* s) { return (s->si_Flags & kSiDisk) != 0; }

// Frees a half-built sample's file information.
void FreeFileInfo(SampleInfo* sample) {
  // FreeSampleData ends a complete sample's file here too. Handle, reader and extra chunks are
  // tested one by one because a failed open can stop before they exist.
  SampleFileInfo* fi = sample->si_Extension;
  if (fi == nullptr) return;
  // The part table lies inside the record freed below and is reached through si_Extension, so the
  // parts are closed while both are still in place.
  LargeWaveCloseParts(sample);
  if (fi->sfi_Handle != nullptr) MyClose(fi->sfi_Handle);
  if (fi->sfi_Reader != nullptr) fi->sfi_Reader->Release();
  if (fi->sfi_ExtraChunks != nullptr) {
    MyGlobalFreeMemPtr(fi->sfi_ExtraChunks, fi->sfi_ExtraChunkSize, mem::kWorkBuffer);
  }
  FreeRecord(fi, mem::kFileSample);
  sample->si_Extension = nullptr;
}

// A disk block's be_Memory belongs to its page, so memory is freed just for blocks that carry the
// owner flag. The length handed to the allocator is be_Length, which therefore has to match the
// allocation at this point. Afterwards the sample is empty and can take new blocks.
void FreeBlocks(SampleInfo* sample) {
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&sample->si_BlockList); b; b = ListNextAs(b)) {
    if ((b->be_Flags & kBlockOwnsMemory) && b->be_Memory != nullptr) {
      MyGlobalFreeMemPtr(b->be_Memory, b->be_Length, mem::kSampleData);
      b->be_Memory = nullptr;
    }
  }
  FreeBlockList(&sample->si_BlockList, &sample->si_Blocks);
  sample->si_Size = 0;
  sample->si_Blocks = 0;
  // The index takes its outgrown arrays with it, so no other thread may still be searching this
  // sample.
  delete sample->si_BlockIndex;
  sample->si_BlockIndex = nullptr;
}

// The index when it matches the list; a list changed past AppendBlock and
// SetSampleSizeSub is searched by walking instead.
struct BlockSpan {
  // Both pointers null means that there is no usable index and the caller has to walk the list.
  BlockEntry** first = nullptr;
  BlockEntry** end = nullptr;
};

// The test compares the count and the two end blocks and does not look at the entries between
// them. It costs the same for a long sample as for a short one.
BlockSpan BlockIndexOf(const SampleInfo* sample) {
  const SampleBlockIndex* idx = sample->si_BlockIndex;
  if (idx == nullptr) return {};
  // Size first, then data: PushBack publishes a larger array before the larger size, so the array
  // loaded second holds at least this many entries. In the other order an old array could be
  // paired with a new size.
  const size_t n = idx->size.load(std::memory_order_acquire);
  BlockEntry** data = idx->data.load(std::memory_order_acquire);
  if (n == 0 || static_cast<int64_t>(n) != sample->si_Blocks ||
      data[n - 1] != ListLastAs<BlockEntry>(&sample->si_BlockList) ||
      data[0] != ListFirstAs<BlockEntry>(&sample->si_BlockList))
    return {};
  return {data, data + n};
}

// Detaches every page of the sample; dirty pages are written first. Used when
// the sample goes away, so no page may keep pointing at it.
void ReleaseSamplePages(SampleInfo* sample, ProjektInfo* project) {
  if (SysBase == nullptr || !IsDisk(sample)) return;
  PageAccess guard(1);
  if (!guard.Held()) return;
  // Writing comes before detaching, because a page without an owner no longer tells which file its
  // changes belong to.
  WriteAllPagesForSI(project, sample, 0);
  for (PageEntry* p = ListFirstAs<PageEntry>(&SysBase->sb_Pages); p; p = ListNextAs(p)) {
    if (p->pe_Owner != sample) continue;
    // The failure is reported, but the page is detached all the same: the sample is about to go
    // and the page must not point at it.
    if (p->pe_Users > 0) RX_INTERNAL_FAILURE("Page used in FreeAllPagesForSI");
    // The block is cleared just when it still names this page; a block that has since been given
    // another page keeps that one.
    if (p->pe_Block != nullptr && p->pe_Block->be_Page == p) {
      p->pe_Block->be_Page = nullptr;
      p->pe_Block->be_Memory = nullptr;
    }
    p->pe_Owner = nullptr;
    p->pe_Block = nullptr;
    p->pe_Flags = 0;
    p->pe_Users = 0;
  }
}

// Appends one block of `bytes` at the sample's end (RAM blocks with memory).
BlockEntry* AppendBlock(SampleInfo* sample, int64_t bytes, int32_t width, bool ram) {
  // Positions continue at si_Size, which must equal the end of the last block. With si_Size 1000,
  // width 2 and 4096 bytes, the block covers values 1000 to 3047 and bytes 2000 to 6095. End
  // positions are exclusive.
  BlockEntry* b = CreateBlockEntry();
  if (b == nullptr) return nullptr;
  std::memset(b, 0, sizeof *b);
  b->be_Length = bytes;
  b->be_FirstSample = sample->si_Size;
  b->be_EndSample = sample->si_Size + bytes / width;
  b->be_FirstByte = sample->si_Size * width;
  b->be_EndByte = b->be_FirstByte + bytes;
  if (ram) {
    // The memory comes as the allocator gives it; AllocSampleMem clears it after this call.
    b->be_Memory = static_cast<uint8_t*>(MyGlobalAllocMemPtr(bytes, mem::kSampleData));
    if (b->be_Memory == nullptr) {
      FreeBlockEntry(b);
      return nullptr;
    }
    b->be_Flags = kBlockOwnsMemory;
  }
  // Decided before the list changes, since the test compares the index with the list's count. A
  // list that has lost its index stays without one until it is empty again.
  const bool indexed = sample->si_Blocks == 0 || BlockIndexOf(sample).first != nullptr;
  if (indexed) {
    if (sample->si_BlockIndex == nullptr) sample->si_BlockIndex = new SampleBlockIndex;
    if (sample->si_Blocks == 0) sample->si_BlockIndex->size.store(0, std::memory_order_release);
    // The index grows before the list. In between, the index counts one block more than si_Blocks,
    // so BlockIndexOf rejects it and a search walks the list instead.
    sample->si_BlockIndex->PushBack(b);
  }
  ListAddTail(&sample->si_BlockList, &b->node, &sample->si_Blocks, kListIndexLists);
  sample->si_Size = b->be_EndSample;
  return b;
}

// Resizes a RAM block's memory, keeping its data.
bool ReallocBlock(BlockEntry* b, int64_t newLength) {
  // The new memory is obtained first, so a failure leaves the block as it was. be_Length is still
  // the old length here and is needed for the copy and the free; the caller changes it afterwards.
  // Growing from 4096 to 6000 bytes copies 4096 and clears 1904.
  auto* m = static_cast<uint8_t*>(MyGlobalAllocMemPtr(newLength, mem::kSampleData));
  if (m == nullptr) return false;
  const int64_t keep = std::min(newLength, b->be_Length);
  if (b->be_Memory != nullptr) {
    std::memcpy(m, b->be_Memory, static_cast<size_t>(keep));
    MyGlobalFreeMemPtr(b->be_Memory, b->be_Length, mem::kSampleData);
  }
  if (newLength > keep) std::memset(m + keep, 0, static_cast<size_t>(newLength - keep));
  b->be_Memory = m;
  return true;
}

// Resizes the sample's file to `newSize` values.
int ResizeSampleFile(SampleInfo* sample, int64_t newSize) {
  SampleFileInfo* fi = sample->si_Extension;
  // Without file information there is no file to resize, which counts as success.
  if (fi == nullptr) return 1;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  MySeek(fi->sfi_Handle, 0, 1);
  fi->sfi_State = 0;
  const int64_t bytes = sample->si_FileWidth * newSize;
  if (sample->si_Flags & kSiReader) {
    if (fi->sfi_Reader == nullptr) return 1;
    // si_Size and newSize count values over both channels, while the reader is told frames: 88200
    // stereo values become 44100 frames. Resize answers 0 for success, hence the reversed result.
    const int64_t ch = sample->si_Channels > 0 ? sample->si_Channels : 1;
    return fi->sfi_Reader->Resize(newSize / ch) == 0 ? 1 : 0;
  }
  // A file that already has parts takes this way even when the new length would fit into one file,
  // because its parts have to be resized too.
  if (fi->sfi_Parts > 0 || bytes > kSingleFileLimit) return LargeWaveSetDataLength(sample, bytes);
  const int64_t len = fi->sfi_DataOffset + bytes;
  // SetFileLength gives the length reached, and anything but the requested one is a failure. It
  // takes the handle's address, so the handle is passed from the record and not as a copy.
  return SetFileLength(&fi->sfi_Handle, len, 0, fi->sfi_Name, true) == len ? 1 : 0;
}

// RIFF numbers are little-endian. Putting them together byte by byte works on a host of either
// byte order and at an unaligned address.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Report(bool report, const char* text) {
  if (report) ShowMessageText(text, 0x30);
}

// The buffer has 256 bytes beyond the name for the fixed text and the terminator; snprintf cuts
// what would not fit. The format must take exactly one string.
std::string FormatName(const char* fmt, const std::string& a) {
  std::vector<char> buf(a.size() + 256);
  std::snprintf(buf.data(), buf.size(), fmt, a.c_str());
  return buf.data();
}

void PutU16At(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32At(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rewrites the RIFF size, the data chunk's size and the 16 format bytes of
// a WAVE file whose data does not start behind the program's own header.
int PatchForeignWaveHeader(SampleInfo* sample, SampleFileInfo* fi, int64_t bytes) {
  MmioHandle h = fi->sfi_Handle;
  const int64_t dataOffset = fi->sfi_DataOffset;
  // Twelve bytes of form header and eight of the data chunk's own header must fit before the data,
  // which makes 20 the smallest offset. The second test keeps the form's size within its 32-bit
  // field.
  if (dataOffset < 20 || dataOffset + bytes - 8 > 0xFFFFFFFFLL) return 0;
  // Data of the same length: the form, with whatever chunks follow the data,
  // stays as the file has it.
  if (bytes == static_cast<int64_t>(fi->sfi_Data.cksize)) return 1;
  uint8_t word[4];
  PutU32At(word, static_cast<uint32_t>(bytes));
  // A chunk's size field is the four bytes directly before its contents.
  if (MmioWriteAt(h, word, 4, dataOffset - 4) != 4) return 0;
  fi->sfi_Data.cksize = static_cast<uint32_t>(bytes);
  // The RIFF size leaves out the first eight bytes and includes the pad byte after odd data. Data
  // of 1001 bytes at offset 100 gives 100 + 1001 + 1 - 8 = 1094.
  const uint32_t riff = static_cast<uint32_t>(dataOffset + bytes + (bytes & 1) - 8);
  PutU32At(word, riff);
  if (MmioWriteAt(h, word, 4, 4) != 4) return 0;
  fi->sfi_Riff.cksize = riff;
  // A position of 0 means that no format chunk was located, and a shorter chunk has no room for
  // the 16 bytes. Bytes of the chunk beyond the first 16 stay as they are.
  if (fi->sfi_Fmt.dataOffset > 0 && fi->sfi_Fmt.cksize >= 16) {
    const uint16_t channels = static_cast<uint16_t>(sample->si_Channels > 0 ? sample->si_Channels : 1);
    const int32_t fw = sample->si_FileWidth > 0 ? sample->si_FileWidth : 2;
    uint8_t f[16];
    // Tag 3 is IEEE float and 1 is PCM. 32 bits in four bytes count as float here; everything else
    // is written as PCM.
    PutU16At(f, (sample->si_Bits == 32 && fw == 4) ? 3 : 1);
    PutU16At(f + 2, channels);
    PutU32At(f + 4, static_cast<uint32_t>(sample->si_Rate));
    // For two channels at 44100 Hz and width 2 this gives 176400 bytes per second, and the block
    // alignment below becomes 4.
    PutU32At(f + 8, static_cast<uint32_t>(channels) * static_cast<uint32_t>(sample->si_Rate) *
                        static_cast<uint32_t>(fw));
    PutU16At(f + 12, static_cast<uint16_t>(channels * fw));
    PutU16At(f + 14, static_cast<uint16_t>(sample->si_Bits));
    if (MmioWriteAt(h, f, 16, fi->sfi_Fmt.dataOffset) != 16) return 0;
  }
  // A "fact" chunk before the data names the frame count: it follows the
  // data's new length, else readers that trust it stop early.
  for (int64_t at = 12; at + 8 <= dataOffset - 8;) {
    uint8_t ck[12];
    // A short read ends the search without failing the call, as the sizes are already written and
    // a "fact" chunk is optional.
    if (MmioReadAt(h, ck, 8, at) != 8) break;
    const uint32_t size = GetU32(ck + 4);
    if (std::memcmp(ck, "fact", 4) == 0 && size >= 4) {
      // The chunk counts frames, not values: 400000 bytes of stereo data with four bytes a value
      // make 400000 / 8 = 50000.
      const int64_t align = static_cast<int64_t>(sample->si_Channels > 0 ? sample->si_Channels : 1) *
                            std::max(1, sample->si_FileWidth);
      PutU32At(word, static_cast<uint32_t>(bytes / align));
      if (MmioWriteAt(h, word, 4, at + 8) != 4) return 0;
      break;
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte that the size does
    // not count: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  return 1;
}

}  // namespace

// Memory and file width get the same value, and the value range follows from the bit depth. Blocks
// that exist already are not converted, so the width has to be the one they were built with.
void SetSampleFormat(SampleInfo* sample, int32_t bits, int32_t width) {
  if (sample == nullptr) return;
  sample->si_Width = width;
  sample->si_FileWidth = width;
  sample->si_Bits = bits;
  GetSampleValueRange(bits, &sample->si_MinValue, &sample->si_MaxValue);
}

// The four envelopes are members of the sample record and are merely linked into the list. Their
// nodes must not be freed on their own, and a sample that is moved in memory would break the
// links.
void InitTrackEnvelopes(SampleInfo* sample) {
  if (sample == nullptr) return;
  ListInit(&sample->si_EnvelopeList, &sample->si_EnvelopeCount);
  for (int i = 0; i < 4; ++i) {
    RubberBand* e = &sample->si_Envelopes[i];
    ListInit(&e->points, &e->count);
    e->laneFlags = 0x300;
    e->number = i;
    ListAddTail(&sample->si_EnvelopeList, &e->node, &sample->si_EnvelopeCount, -1);
  }
}

void FreeTrackEnvelopes(SampleInfo* sample) {
  if (sample == nullptr) return;
  for (RubberBand& e : sample->si_Envelopes) {
    // Frees the points alone; the envelopes themselves go with the sample record.
    if (e.points.first != nullptr) FreeEnvelopePoints(&e);
  }
}

// Builds the record with empty lists first, then lets one storage function fill in blocks and
// file. Null is returned on failure, and the caller gets no partly built sample.
SampleInfo* CreateSample(ProjektInfo* project, const SampleRequest& request,
                         const std::string& fileName, int /*flag*/) {
  auto* s = AllocRecord<SampleInfo>(mem::kSampleInfo);
  if (s == nullptr) {
    RX_INTERNAL_FAILURE("No SI in CreateSample");
    return nullptr;
  }
  ListInit(&s->si_BlockList, &s->si_Blocks);
  ListInit(&s->si_Objects, &s->si_ObjectCount);
  ListInit(&s->si_Holding, &s->si_HoldingCount);
  ListInitLocked(&s->si_Pointers, &s->si_PointerCount, kListIndexCursors);
  InitTrackEnvelopes(s);
  s->si_Size = 0;
  s->si_Peak = nullptr;
  s->si_Flags2 = 0x3000;
  s->si_Colour = -1;
  s->si_Created = static_cast<int64_t>(std::time(nullptr));
  s->si_CreatedWords[0] = -1;
  s->si_CreatedWords[1] = -1;
  s->si_Rate = request.rate;
  // From here on the storage functions count values, not frames: 1000 stereo frames are passed on
  // as 2000.
  const int64_t count = request.frames * ((request.flags & kSiStereo) ? 2 : 1);
  int ok = 0;
  // Kind 1 holds the data in memory, 2 creates a file and 6 opens an existing one. Other kinds
  // fail.
  switch (request.flags & kStorageMask) {
    case 1:
      ok = AllocSampleMem(s, count, request.bits, fileName, request.flags);
      break;
    case 2: {
      // FileSampleInfo may replace the name with a fallback path, so it works on a copy. The name
      // finally used is kept in sfi_Name.
      std::string name = fileName;
      ok = FileSampleInfo(project, s, count, request.bits, name, request.flags, request);
      break;
    }
    case 6:
      ok = OpenSampleFile(project, s, count, request.bits, fileName, request.flags, request);
      break;
    default:
      ok = 0;
      break;
  }
  if (!ok) {
    // The storage functions have released their file information and blocks before they answer 0,
    // so the record is what remains to free.
    FreeRecord(s, mem::kSampleInfo);
    return nullptr;
  }
  return s;
}

// `frames` counts values over both channels, as CreateSample has multiplied already. The data is
// split into blocks of SamplePageSize with a shorter last one; a count of 0 makes no block and
// succeeds.
int AllocSampleMem(SampleInfo* sample, int64_t frames, int32_t bits, const std::string& /*name*/,
                   uint32_t flags) {
  const int32_t width = GetBitWidth(bits);
  if (width == 0 || sample == nullptr) return 0;
  // The flags go in before the first block, because FreeSampleData on the failure path asks them
  // whether the sample has a file.
  sample->si_Flags = flags & ~kSiOpenExisting;
  sample->si_Channels = (flags & kSiStereo) ? 2 : 1;
  int64_t remaining = frames * width;
  while (remaining > 0) {
    const int64_t len = std::min(SamplePageSize, remaining);
    BlockEntry* block = AppendBlock(sample, len, width, true);
    if (block == nullptr) {
      RX_INTERNAL_FAILURE("No BE in AllocSampleMem");
      FreeSampleData(sample, nullptr);
      return 0;
    }
    // Sample memory comes from the heap as it was left; a new sample that is
    // played or saved before it is written must sound silent, not old data.
    FastMemZero(block->be_Memory, static_cast<size_t>(len));
    remaining -= len;
  }
  SetSampleFormat(sample, bits, width);
  return 1;
}

// Makes blocks without memory; the page cache gives them memory later. On failure the blocks made
// so far stay in the list, and the callers free them with FreeBlocks.
int AllocSampleBlocks(SampleInfo* sample, int32_t width, int64_t sampleCount) {
  if (sample == nullptr || width <= 0) return 0;
  int64_t remaining = static_cast<int64_t>(width) * sampleCount;
  while (remaining > 0) {
    const int64_t len = std::min(SamplePageSize, remaining);
    if (AppendBlock(sample, len, width, false) == nullptr) {
      ShowMessageText("No BlockEntry in AllocSampleMem", 0x10);
      return 0;
    }
    remaining -= len;
  }
  return 1;
}

// Creates the file and sizes it for `sampleCount` values. Block positions use the memory width,
// while the file's length uses the file width. `fileName` is changed when the file had to be
// created elsewhere.
int FileSampleInfo(ProjektInfo* project, SampleInfo* sample, int64_t sampleCount, int32_t bits,
                   std::string& fileName, uint32_t flags, const SampleRequest& request) {
  const int32_t fileWidth = GetFileBitWidth(bits);
  const int32_t memWidth = GetBitWidth(bits);
  if (fileWidth == 0 || memWidth == 0 || sample == nullptr) return 0;
  const int64_t bytes = static_cast<int64_t>(fileWidth) * sampleCount;
  auto* fi = AllocRecord<SampleFileInfo>(mem::kFileSample);
  if (fi == nullptr) {
    RX_INTERNAL_FAILURE("Error in FileSampleInfo");
    return 0;
  }
  std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", fileName.c_str());
  // Attached at once, so that FreeFileInfo can clean up from any later failure.
  sample->si_Extension = fi;
  const bool wave = (flags & kSiWaveFile) != 0;
  if (!(flags & kSiReader)) {
    // An existing wave file is opened without creating it and its modification time is remembered;
    // FreeSampleData sets that time again after closing. When this open fails, the file is created
    // below like any other.
    if ((flags & kSiKeepTimeStamp) && wave) {
      struct stat st{};
      if (::stat(fileName.c_str(), &st) == 0) fi->sfi_LastWriteTime = st.st_mtime;
      fi->sfi_Handle = MyOpen(fileName, kMmioReadWrite, false);
    }
    if (fi->sfi_Handle == nullptr) {
      fi->sfi_Handle = MyOpen(fileName, kMmioReadWrite | kMmioCreate, false);
    }
    // The fallback is for the program's own sample files. A wave file whose name was asked for is
    // not silently put somewhere else.
    if (fi->sfi_Handle == nullptr && !wave) {
      std::string name = fileName;
      if (project != nullptr) {
        // The fallback name is the project's own name with the sample's extension, moved to the
        // mirror location.
        const std::string ext = GetPathExtension(fileName);
        name = JoinPath(project->pi_Folder, project->pi_Name);
        ChangeFileExtension(name, ext, true);
      }
      MakeMirrorPath(name);
      fi->sfi_Handle = MyOpen(name, kMmioReadWrite | kMmioCreate, false);
      if (fi->sfi_Handle != nullptr) {
        fileName = name;
        std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", name.c_str());
        // The project follows its sample: folder and name are taken from the path that worked, so
        // names built from the project later point to the same place.
        if (project != nullptr) {
          std::string folder, file;
          SplitPathFolderAndFile(name, &folder, &file);
          SetExtensionHDP(file, true);
          std::snprintf(project->pi_Folder, sizeof project->pi_Folder, "%s", folder.c_str());
          std::snprintf(project->pi_Name, sizeof project->pi_Name, "%s", file.c_str());
          project->pi_Flags |= kPiNameFromFile;
        }
      }
    }
    if (fi->sfi_Handle == nullptr) {
      FreeFileInfo(sample);
      const std::string text = FormatName(
          "The files:\n%s\nCan not be created !\nPlease check to see if the directory has a "
          "writting permission.",
          fileName);
      ShowMessageText(text.c_str(), 0x10);
      return 0;
    }
  } else if (request.reader != nullptr) {
    OpenSampleReader(project, sample, fileName, request.reader, request.readerKind);
    // The reader knows what kind of source it opened. Its flags are added before si_Flags is
    // stored below.
    flags |= SampleReaderSourceFlags(sample);
  }
  if (project != nullptr) project->pi_Flags |= kPiOverviewInvalid;
  sample->si_Flags = flags & ~kSiOpenExisting;
  sample->si_Channels = (flags & kSiStereo) ? 2 : 1;
  if (!AllocSampleBlocks(sample, memWidth, sampleCount)) {
    FreeFileInfo(sample);
    FreeBlocks(sample);
    return 0;
  }
  SetSampleFormat(sample, bits, memWidth);
  fi->sfi_DataOffset = 0;
  if (flags & kSiExtendedHeader) {
    fi->sfi_DataOffset = 56;
    // The reader may move the start of the data away from the default offset.
    if (fi->sfi_Reader != nullptr) fi->sfi_Reader->AdjustDataOffset(&fi->sfi_DataOffset);
  }
  // Right for a file without a wave header; for a wave file it is computed again below.
  int64_t fileEnd = fi->sfi_DataOffset + bytes;
  if (wave && fi->sfi_Reader == nullptr) {
    if (!WriteWaveHeader(sample, fi->sfi_Handle, fi->sfi_Name)) {
      FreeFileInfo(sample);
      FreeBlocks(sample);
      return 0;
    }
    // Runs after the header is written, which has set the data offset of the first file.
    if (!LargeWaveInit(sample, bytes, true)) {
      FreeFileInfo(sample);
      FreeBlocks(sample);
      return 0;
    }
    // The header writer has changed the data offset, so the earlier end no longer holds. The first
    // file is not made longer than the data limit allows.
    fileEnd = fi->sfi_DataOffset + std::min(bytes, fi->sfi_DataSizeLimit);
  }
  // Bit 2 of the open options leaves the file at the length it has; a reader looks after its own
  // file.
  if (fi->sfi_Reader == nullptr && !(request.openOptions & 0x2)) {
    if (SetFileLength(&fi->sfi_Handle, fileEnd, 0, fi->sfi_Name, true) != fileEnd) {
      FreeFileInfo(sample);
      FreeBlocks(sample);
      return 0;
    }
  }
  return 1;
}

// Opens an existing file without changing its length. Blocks, bit depth and rate come from the
// request, not from the file's header, so the caller has to know the format beforehand.
int OpenSampleFile(ProjektInfo* project, SampleInfo* sample, int64_t sampleCount, int32_t bits,
                   const std::string& fileName, uint32_t flags, const SampleRequest& request) {
  const int32_t fileWidth = GetFileBitWidth(bits);
  int32_t memWidth = GetBitWidth(bits);
  if (fileWidth == 0 || sample == nullptr) return 0;
  // A bit depth without a memory width of its own is held in two bytes a value.
  if (memWidth == 0) memWidth = 2;
  const int64_t bytes = static_cast<int64_t>(fileWidth) * sampleCount;
  auto* fi = AllocRecord<SampleFileInfo>(mem::kFileSample);
  if (fi == nullptr) {
    RX_INTERNAL_FAILURE("No SI->si_Extension");
    return 0;
  }
  std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", fileName.c_str());
  sample->si_Extension = fi;
  const bool wave = (flags & kSiWaveFile) != 0;
  if (!(flags & kSiReader)) {
    // Opening reads: the file is opened for writing only when the user
    // first changes it.
    if (!(request.openOptions & 0x1)) fi->sfi_Handle = MyOpen(fileName, kMmioReadWrite | kMmioWriteOnDemand, false);
    // Reached when writing is refused or when bit 1 of the open options asks for reading. The flag
    // 0x20000 then marks the sample as read-only: UpdateSampleFileHeader leaves its header alone
    // and ReOpenSampleFile opens it for reading again.
    if (fi->sfi_Handle == nullptr) {
      fi->sfi_Handle = MyOpen(fileName, kMmioRead, true);
      sample->si_Flags2 |= 0x20000;
    }
    if (fi->sfi_Handle == nullptr) {
      FreeFileInfo(sample);
      return 0;
    }
  } else if (request.reader != nullptr) {
    OpenSampleReader(project, sample, fileName, request.reader, request.readerKind);
  }
  if (project != nullptr) project->pi_Flags |= kPiOverviewInvalid;
  sample->si_Flags = flags & ~kSiOpenExisting;
  sample->si_Channels = (flags & kSiStereo) ? 2 : 1;
  sample->si_Rate = request.rate;
  if (!AllocSampleBlocks(sample, memWidth, sampleCount)) {
    FreeFileInfo(sample);
    FreeBlocks(sample);
    return 0;
  }
  SetSampleFormat(sample, bits, memWidth);
  // The header supplies the data offset and the chunk records; LargeWaveInit then opens parts that
  // exist and creates none.
  if (wave && fi->sfi_Reader == nullptr) {
    if (!ReadWaveHeader(sample, fi->sfi_Handle, fi->sfi_Name, true) ||
        !LargeWaveInit(sample, bytes, false)) {
      FreeFileInfo(sample);
      FreeBlocks(sample);
      return 0;
    }
  }
  return 1;
}

// Gives the same sample fresh handles. Blocks, format and data offset are kept, so the file must
// still have the layout it had before. On a failed open the handle stays null and the parts stay
// closed.
int ReOpenSampleFile(SampleInfo* sample) {
  if (sample == nullptr || sample->si_Extension == nullptr) {
    RX_INTERNAL_FAILURE("No SI->si_Extension ReOpenSampleFile");
    return 0;
  }
  SampleFileInfo* fi = sample->si_Extension;
  LargeWaveCloseParts(sample);
  if (fi->sfi_Handle != nullptr) MyClose(fi->sfi_Handle);
  const bool readOnly = (sample->si_Flags2 & 0x20000) != 0;
  fi->sfi_Handle = MyOpen(fi->sfi_Name, readOnly ? kMmioRead : kMmioReadWrite | kMmioWriteOnDemand, true);
  if (fi->sfi_Handle == nullptr) return 0;
  return LargeWaveInit(sample, sample->si_FileWidth * sample->si_Size, false);
}

// The data size comes from the current si_Size and si_FileWidth, so blocks and format must be set
// first. The data offset and the three chunk records are filled in along the way.
int WriteWaveHeader(SampleInfo* sample, MmioFile* handle, const std::string& /*name*/) {
  if (sample == nullptr || sample->si_Extension == nullptr) return 0;
  SampleFileInfo* fi = sample->si_Extension;
  return WriteWaveHeaderFor(sample, handle, sample->si_FileWidth * sample->si_Size,
                            &fi->sfi_DataOffset, &fi->sfi_Riff, &fi->sfi_Fmt, &fi->sfi_Data);
}

int ReadWaveHeader(SampleInfo* sample, MmioFile* handle, const std::string& /*name*/,
                   bool report) {
  if (sample == nullptr || sample->si_Extension == nullptr || handle == nullptr) return 0;
  SampleFileInfo* fi = sample->si_Extension;
  uint8_t head[12];
  // Only the two identifiers are tested; the form's size field between them is stored without
  // comparing it with the file's real length.
  if (MmioReadAt(handle, head, 12, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    Report(report, "This is not a valid WAV-file!");
    return 0;
  }
  // The form's contents start at byte 8, with the "WAVE" type itself. Records are filled as the
  // tests go on, so an answer of 0 can leave some of them set.
  fi->sfi_Riff = {GetU32(head), GetU32(head + 4), GetU32(head + 8), 8, 0};
  // The same walk and the same format test as the import, so that a file
  // the import takes opens in place as well, and one it refuses does not.
  WaveFormatInfo f;
  int64_t fmtPos = 0, fmtSize = 0;
  if (!ReadWaveFormatChunk(handle, &f, &fmtPos, &fmtSize)) {
    Report(report, "error reading Format-Chunk!");
    return 0;
  }
  // An empty text means that the format is accepted; otherwise it is the message for the user.
  const std::string problem = WaveFormatProblem(f);
  if (!problem.empty()) {
    Report(report, problem.c_str());
    return 0;
  }
  // The coding: an extensible header's tag says only that its subformat
  // tells it, and float data must not pass for integers.
  fi->sfi_Format = {f.Coding(), f.channels, f.sampleRate, f.bytesPerSecond, f.blockAlign,
                    f.bitsPerSample};
  fi->sfi_Fmt = {MakeFourCC("fmt "), static_cast<uint32_t>(fmtSize), 0, fmtPos, 0};
  int64_t dataSize = 0, dataPos = 0;
  if (!LocateWaveChunk(handle, MakeFourCC("data"), &dataSize, false, &dataPos)) {
    Report(report, "WAV-file has no Data-Chunk !");
    return 0;
  }
  fi->sfi_Data = {MakeFourCC("data"), static_cast<uint32_t>(dataSize), 0, dataPos, 0};
  // Everything that reads or writes the file's samples counts from this offset, so it is taken
  // from the chunk found and not assumed to be 44.
  fi->sfi_DataOffset = dataPos;
  return 1;
}

namespace {
// No handle of the file or of its parts has written anything yet.
bool FileUntouched(const SampleFileInfo* fi) {
  // Part 0 is the first file itself, which this handle stands for, so the loop starts at part 1. A
  // part without a handle cannot have been written.
  if (!MmioUntouched(fi->sfi_Handle)) return false;
  for (int n = 1; n <= kLargeWaveMaxParts; ++n) {
    if (fi->sfi_Part[n].handle != nullptr && !MmioUntouched(fi->sfi_Part[n].handle)) return false;
  }
  return true;
}
}  // namespace

// Brings the sizes in the file's header in line with the sample. An answer of 1 also covers the
// cases with nothing to do: no wave file, a read-only one, one behind a reader, or one nobody
// wrote to. A negative `byteLimit` selects the sample's own limit.
int UpdateSampleFileHeader(SampleInfo* sample, ProjektInfo* project, int64_t byteLimit) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual) return 0;
  if (sample == nullptr || !(sample->si_Flags & kSiWaveFile) || (sample->si_Flags2 & 0x20000) ||
      sample->si_Extension == nullptr)
    return 1;
  // While the record state is not 0 the header is left as it is.
  if (SysBase != nullptr && SysBase->sb_RecordState != 0) return 1;
  SampleFileInfo* fi = sample->si_Extension;
  if (fi->sfi_Reader != nullptr || fi->sfi_Handle == nullptr) return 1;
  // Nothing was written into the file since it was opened: its header stays
  // the user's, also where it says something else than the program reads.
  if (FileUntouched(fi)) return 1;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  int64_t bytes = static_cast<int64_t>(sample->si_FileWidth) * sample->si_Size;
  const int64_t limit =
      byteLimit >= 0 ? byteLimit : (fi->sfi_DataSizeLimit > 0 ? fi->sfi_DataSizeLimit : kSingleFileLimit);
  bytes = std::min(bytes, limit);
  int ok = 1;
  // The offset shows whose header this is. PCM data at 44 or float data at 58 lies behind the
  // program's own layout, and 0 means that no header was written yet; both are written in full.
  // Data at 2048, for instance, has foreign chunks before it and is only patched.
  if (fi->sfi_DataOffset == OwnWaveHeaderBytes(sample) || fi->sfi_DataOffset == 0) {
    ok = WriteWaveHeaderFor(sample, fi->sfi_Handle, bytes, &fi->sfi_DataOffset, &fi->sfi_Riff,
                            &fi->sfi_Fmt, &fi->sfi_Data);
  } else {
    // A file of another layout (chunks before the data): its own chunks stay
    // where they are; only the sizes and the format words change.
    ok = PatchForeignWaveHeader(sample, fi, bytes);
  }
  // Odd data is followed by one pad byte, which belongs to the form but not to the data chunk's
  // size.
  const int64_t pad = bytes & 1;
  int64_t formEnd = fi->sfi_DataOffset + bytes + pad;
  const bool extras = ok && project != nullptr && (project->pi_StateFlags & kPiStateExtraChunks) &&
                      fi->sfi_ExtraChunks != nullptr && fi->sfi_ExtraChunkSize > 0;
  if (extras) {
    const int64_t extraSize = fi->sfi_ExtraChunkSize;
    const uint8_t zero = 0;
    // With 1001 data bytes at offset 44, the data ends at 1045, the pad byte goes to 1045 and the
    // extra chunks start at 1046. Without the pad they would start at an odd offset, where chunk
    // readers do not look.
    if (formEnd - 8 + extraSize > 0xFFFFFFFFLL ||
        (pad && MmioWriteAt(fi->sfi_Handle, &zero, 1, formEnd - 1) != 1) ||
        MmioWriteAt(fi->sfi_Handle, fi->sfi_ExtraChunks, extraSize, formEnd) != extraSize) {
      ok = 0;
    } else {
      formEnd += extraSize;
      uint8_t size[4];
      // The size written with the header did not count the extra chunks, so it is written once
      // more with them included.
      PutU32At(size, static_cast<uint32_t>(formEnd - 8));
      if (MmioWriteAt(fi->sfi_Handle, size, 4, 4) != 4) ok = 0;
      fi->sfi_Riff.cksize = static_cast<uint32_t>(formEnd - 8);
      // Whatever an older, longer state of the file left behind the chunks
      // goes, so that the form ends the file.
      if (ok && MmioLength(fi->sfi_Handle) > formEnd &&
          SetFileLength(&fi->sfi_Handle, formEnd, 0, fi->sfi_Name, true) != formEnd) {
        ok = 0;
      }
    }
  }
  if (fi->sfi_Parts > 0 && !LargeWaveUpdateHeaders(sample, project)) ok = 0;
  // Set after the first file and the parts have both succeeded; a failure leaves the header marked
  // as out of date.
  if (ok) fi->sfi_HeaderUpToDate = 1;
  return ok;
}

// Removes chunks in place from the copied chunk block. Chunks of id 0 and "JUNK" go regardless of
// the flags; bit 1 adds the broadcast chunk, bit 2 the level chunk, and bit 4 markers, regions and
// text information.
void StripWaveChunks(SampleInfo* sample, uint32_t flags) {
  if (sample == nullptr || sample->si_Extension == nullptr) return;
  SampleFileInfo* fi = sample->si_Extension;
  uint8_t* buf = fi->sfi_ExtraChunks;
  const int64_t size = fi->sfi_ExtraChunkSize;
  if (buf == nullptr || size <= 0) return;
  auto is = [](const uint8_t* id, const char* s) { return std::memcmp(id, s, 4) == 0; };
  int64_t in = 0;
  int64_t out = 0;
  while (in + 8 <= size) {
    const uint8_t* ck = buf + in;
    // A size that claims more than the buffer still holds is cut to the rest, so neither the move
    // nor the walk leaves the buffer.
    const int64_t len = std::min<int64_t>(GetU32(ck + 4), size - in - 8);
    bool remove = GetU32(ck) == 0 || is(ck, "JUNK");
    if ((flags & 1) && (is(ck, "bext") || is(ck, "BEXT"))) remove = true;
    if ((flags & 2) && (is(ck, "levl") || is(ck, "LEVL"))) remove = true;
    if (flags & 4) {
      static const char* const kMeta[] = {"cue ", "rgn ", "labl", "ltxt", "smpl", "chrp", "tuno",
                                          "IART", "ICMT", "ICOP", "IENG", "IKEY", "INAM", "ISBJ",
                                          "ISFT", "ITCH"};
      for (const char* m : kMeta) remove = remove || is(ck, m);
      // The list type is the first four bytes of the contents, so it is read only when the chunk
      // has that many. Lists of other types are kept.
      if (is(ck, "LIST") && len >= 4 && (is(ck + 8, "INFO") || is(ck + 8, "adtl"))) remove = true;
    }
    if (!remove) {
      // `out` is not beyond `in`, and the two ranges may overlap, hence memmove. When a JUNK chunk
      // of 8 + 20 bytes is dropped, a following one of 8 + 12 moves from 28 to 0 and `out` becomes
      // 20.
      if (out != in) std::memmove(buf + out, ck, static_cast<size_t>(8 + len));
      out += 8 + len;
    }
    in += 8 + len;
  }
  // Less than one chunk header is left, so nothing was kept and the buffer goes.
  if (out < 8) {
    MyGlobalFreeMemPtr(buf, fi->sfi_ExtraChunkSize, mem::kWorkBuffer);
    fi->sfi_ExtraChunks = nullptr;
    fi->sfi_ExtraChunkSize = 0;
    return;
  }
  // The block keeps its size (the allocator's counter needs it); the freed
  // tail reads as chunks of id 0, which every reader skips.
  std::memset(buf + out, 0, static_cast<size_t>(size - out));
}

// Empties the sample but leaves its record, which DeleteSample frees. The order matters: pages are
// written while the file is open, the header follows the data, and the blocks go last because
// pages refer to them.
void FreeSampleData(SampleInfo* sample, ProjektInfo* project) {
  if (sample == nullptr) return;
  if (IsDisk(sample) && sample->si_Extension != nullptr) {
    SampleFileInfo* fi = sample->si_Extension;
    ReleaseSamplePages(sample, project);
    // Lets the reader complete its file while the page lock is held; a read-only sample has
    // nothing to complete.
    if (fi->sfi_Reader != nullptr && !(sample->si_Flags2 & 0x20000)) {
      PageAccess guard(1);
      if (guard.Held()) fi->sfi_Reader->Finish();
    }
    // A file nobody wrote to whose header already holds its size (a wave
    // file opened in place) is left exactly as it was.
    const bool untouched = !fi->sfi_DataWritten && fi->sfi_Data.ckid == MakeFourCC("data") &&
                           static_cast<int64_t>(fi->sfi_Data.cksize) ==
                               static_cast<int64_t>(sample->si_FileWidth) * sample->si_Size;
    if (!untouched) UpdateSampleFileHeader(sample, project, -1);
    // FreeFileInfo frees the record that holds the name and the time, so both are copied out
    // first.
    const std::string name = fi->sfi_Name;
    const int64_t savedTime = fi->sfi_LastWriteTime;
    FreeFileInfo(sample);
    // Done after closing, since writes through the handle would change the time again. Access and
    // modification time both get the saved value, in whole seconds; 0 means that none was saved.
    if (savedTime != 0) {
      struct timeval tv[2] = {{static_cast<time_t>(savedTime), 0}, {static_cast<time_t>(savedTime), 0}};
      ::utimes(name.c_str(), tv);
    }
  }
  // The disk cache keeps a state for every source an arrangement it planned
  // plays, memory samples too; the file's close forgets a disk sample's, the
  // others' would stay behind under a freed sample's address.
  ReleaseSampleCachePages(sample);
  FreeBlocks(sample);
}

BlockEntry* FindLastBlockEntry(SampleInfo* sample) {
  if (sample == nullptr) return nullptr;
  if (sample->si_Blocks < 0) {
    RX_INTERNAL_FAILURE("Negativ SI->si_Blocks FindLastBlockEntry");
    return nullptr;
  }
  return ListLastAs<BlockEntry>(&sample->si_BlockList);
}

// Gives the first block that ends behind the index. With blocks ending at 100 and 200, index 100
// lies in the second block and index 200 gives null. The bisection relies on rising end positions,
// which hold because blocks are appended at the end.
BlockEntry* FindBlockForSample(SampleInfo* sample, int64_t index) {
  if (sample == nullptr) return nullptr;
  if (const BlockSpan blocks = BlockIndexOf(sample); blocks.first != nullptr) {
    BlockEntry** it = std::upper_bound(blocks.first, blocks.end, index,
                                       [](int64_t i, const BlockEntry* b) { return i < b->be_EndSample; });
    return it != blocks.end ? *it : nullptr;
  }
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&sample->si_BlockList); b; b = ListNextAs(b)) {
    if (b->be_EndSample > index) return b;
  }
  return nullptr;
}

// The same search over byte positions, which count in the memory width and start at the sample's
// first value, not at the start of the file.
BlockEntry* FindBlockForByte(SampleInfo* sample, int64_t byte) {
  if (sample == nullptr) return nullptr;
  if (const BlockSpan blocks = BlockIndexOf(sample); blocks.first != nullptr) {
    BlockEntry** it = std::upper_bound(blocks.first, blocks.end, byte,
                                       [](int64_t i, const BlockEntry* b) { return i < b->be_EndByte; });
    return it != blocks.end ? *it : nullptr;
  }
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&sample->si_BlockList); b; b = ListNextAs(b)) {
    if (b->be_EndByte > byte) return b;
  }
  return nullptr;
}

// Fills up a short last block first, then appends new ones, and resizes the file last. Blocks
// before the last are thereby full pages.
int SetSampleSizeAdd(SampleInfo* sample, int64_t newSize, int noFile) {
  if (sample == nullptr) return 0;
  const int32_t width = sample->si_Width > 0 ? sample->si_Width : 2;
  const bool ram = !IsDisk(sample);
  // Kept for taking the growth back when memory runs out part way.
  const int64_t oldSize = sample->si_Size;
  {
    PageAccess guard(1);
    if (!guard.Held()) return 0;
    BlockEntry* last = FindLastBlockEntry(sample);
    if (last != nullptr && last->be_Length < SamplePageSize && newSize > sample->si_Size) {
      // The smaller of the room in the block and the growth wanted. With 1000 bytes of room, width
      // 2 and 800 more values, the block takes 500 values and the loop below appends a block for
      // the other 300.
      const int64_t grow = std::min(SamplePageSize - last->be_Length, (newSize - sample->si_Size) * width);
      if (ram) {
        if (!ReallocBlock(last, last->be_Length + grow)) {
          RX_INTERNAL_FAILURE("Not enough memory in SetSampleSizeAdd");
          return 0;
        }
      } else if (PageEntry* page = last->be_Page; page != nullptr && page->pe_Block == last) {
        if (page->pe_Users > 0) {
          // Cursors stand on it: grow the page with the block so that both
          // stay one mapping; the new values are silence.
          RX_INTERNAL_FAILURE("SetSampleSizeAdd: Page in use");
          std::memset(page->pe_Memory + last->be_Length, 0, static_cast<size_t>(grow));
          page->pe_EndSample = last->be_EndSample + grow / width;
          page->pe_PhysEnd = last->be_EndByte + grow;
        } else {
          // A disk that refuses the page's changes refuses the grow: the
          // caller tells the user, and nothing changed.
          if ((page->pe_Flags & kPageDirty) && !WriteDirtyPageRun(page)) return 0;
          // The page was loaded for the shorter block. It is given up so that the next access maps
          // the block at its new length.
          last->be_Page = nullptr;
          last->be_Memory = nullptr;
          page->pe_Owner = nullptr;
          page->pe_Block = nullptr;
          page->pe_Flags = 0;
        }
      }
      // Changed after the memory and the page, because the steps above still need the old length
      // and end.
      last->be_Length += grow;
      last->be_EndSample += grow / width;
      last->be_EndByte += grow;
      sample->si_Size = last->be_EndSample;
    }
  }
  while (sample->si_Size < newSize) {
    const int64_t len = std::min(SamplePageSize, (newSize - sample->si_Size) * width);
    if (ram) {
      // A trial record tells the two shortages apart: without block records the sample's data is
      // given up, while a lack of sample memory takes back just the growth.
      BlockEntry* b = CreateBlockEntry();
      if (b == nullptr) {
        RX_INTERNAL_FAILURE("No BE in SetSampleSizeAdd");
        FreeSampleData(sample, nullptr);
        return 0;
      }
      FreeBlockEntry(b);
      if (AppendBlock(sample, len, width, true) == nullptr) {
        RX_INTERNAL_FAILURE("Not enough memory in SetSampleSizeAdd");
        // The file has not been touched yet, so the blocks alone are taken back.
        SetSampleSizeSub(sample, oldSize, 1);
        return 0;
      }
    } else if (AppendBlock(sample, len, width, false) == nullptr) {
      RX_INTERNAL_FAILURE("No BE in SetSampleSizeAdd");
      FreeSampleData(sample, nullptr);
      return 0;
    }
  }
  if (!ram && !noFile && sample->si_Extension != nullptr) {
    if (!ResizeSampleFile(sample, newSize)) return 0;
  }
  sample->si_Size = newSize;
  return 1;
}

// Keeps the blocks up to the one holding the last value, shortens that one and removes the rest. A
// size of 0 keeps no block.
int SetSampleSizeSub(SampleInfo* sample, int64_t newSize, int noFile) {
  if (sample == nullptr) return 0;
  const int32_t width = sample->si_Width > 0 ? sample->si_Width : 2;
  const bool ram = !IsDisk(sample);
  {
    PageAccess guard(1);
    if (!guard.Held()) return 0;
    BlockEntry* keep = nullptr;
    if (newSize > 0) {
      // The last value that stays is newSize - 1. With blocks ending at 1000, 2000 and 3000 and a
      // new size of 2500, the third block is kept and cut to 500 values.
      keep = FindBlockForSample(sample, newSize - 1);
      if (keep == nullptr) {
        RX_INTERNAL_FAILURE("No FindBlockRntry in SetSampleSizeSub");
        return 0;
      }
      if (keep->be_EndSample > newSize) {
        const int64_t newLength = (newSize - keep->be_FirstSample) * width;
        if (ram) {
          if (!ReallocBlock(keep, newLength)) return 0;
        } else if (PageEntry* page = keep->be_Page; page != nullptr && page->pe_Block == keep) {
          // A page mapped to the block is shortened with it, so that it does not reach past the
          // new end.
          page->pe_EndSample = newSize;
          page->pe_PhysEnd = keep->be_FirstByte + newLength;
        }
        keep->be_Length = newLength;
        keep->be_EndSample = newSize;
        keep->be_EndByte = keep->be_FirstByte + newLength;
      }
    }
    // Every block behind the kept one goes.
    const bool indexed = BlockIndexOf(sample).first != nullptr;
    BlockEntry* b = keep != nullptr ? ListNextAs(keep) : ListFirstAs<BlockEntry>(&sample->si_BlockList);
    while (b != nullptr) {
      // Fetched before the block is freed, as the link lies inside it.
      BlockEntry* next = ListNextAs(b);
      if ((b->be_Flags & kBlockOwnsMemory) && b->be_Memory != nullptr) {
        MyGlobalFreeMemPtr(b->be_Memory, b->be_Length, mem::kSampleData);
      } else if (PageEntry* page = b->be_Page; page != nullptr && page->pe_Block == b) {
        // The values behind the new end are gone, so the page's changes are dropped rather than
        // written past the end.
        page->pe_Flags &= ~kPageDirty;
        page->pe_Owner = nullptr;
        page->pe_Block = nullptr;
      }
      ListRemove(&b->node, &sample->si_Blocks, kListIndexLists);
      // Blocks leave from the kept one onwards while the index drops its last entry, so the two
      // differ until the loop ends and then name the same blocks. That is why `indexed` is settled
      // before the loop.
      if (indexed) sample->si_BlockIndex->PopBack();
      FreeBlockEntry(b);
      b = next;
    }
  }
  if (!ram && !noFile && sample->si_Extension != nullptr) {
    if (!ResizeSampleFile(sample, newSize)) {
      // The blocks are already gone, so the size follows them even though the file kept its
      // length.
      sample->si_Size = newSize;
      return 0;
    }
  }
  sample->si_Size = newSize;
  return 1;
}

int SetSampleSize(SampleInfo* sample, int64_t newSize, int growOnly, int noFile) {
  if (sample == nullptr) return 0;
  if (newSize < 0) {
    RX_INTERNAL_FAILURE("NewSize<0 in SetSampleSize");
    return 0;
  }
  int result = 1;
  // Noted before the resize, which changes si_Size.
  const bool shrinks = newSize < sample->si_Size;
  // With `growOnly`, an unchanged size still goes this way: no block changes, but the file is
  // brought to its proper length.
  if (newSize > sample->si_Size || (newSize == sample->si_Size && growOnly)) {
    result = SetSampleSizeAdd(sample, newSize, noFile);
  } else if (shrinks) {
    result = SetSampleSizeSub(sample, newSize, noFile);
  }
  if (SampleInfo* peak = sample->si_Peak) {
    // One entry per channel for every unit of 128 frames begun, as the
    // level was made: a last unit cut short keeps its entries, or after a
    // change of length the overview would lose the end of the wave.
    const int64_t ch = peak->si_Channels == 2 ? 2 : 1;
    // For 1000 stereo values this is (1000 + 255) / 256 = 4 units and 8 entries. The call reaches
    // the next level through the peak's own si_Peak. Its result is not passed on, so the answer
    // speaks for the sample itself.
    SetSampleSize(peak, (newSize + 128 * ch - 1) / (128 * ch) * ch, growOnly, noFile);
    // The entries of the unit the new end cuts short stood for values that
    // are gone; the level above follows the remade entry.
    if (shrinks && newSize > 0) {
      (void)RemakeOverviewUnit(sample, newSize - 1);
      if (peak->si_Peak != nullptr && peak->si_Size > 0) (void)RemakeOverviewUnit(peak, peak->si_Size - 1);
    }
  }
  return result;
}

namespace {
// A null slot is free. The slots are atomic, so listeners can be added from several threads
// without a lock.
std::atomic<SampleFreedListener> g_freedListeners[4];
}  // namespace

void AddSampleFreedListener(SampleFreedListener listener) {
  for (auto& slot : g_freedListeners) {
    SampleFreedListener none = nullptr;
    // A listener that is already present takes no second slot. The exchange succeeds on an empty
    // slot alone, so two threads cannot claim the same one.
    if (slot.load() == listener || slot.compare_exchange_strong(none, listener)) return;
  }
  RX_INTERNAL_FAILURE("Too many SampleFreedListeners");
}

// Frees one sample without its overview levels or its place in the project's list; DeleteOneSample
// deals with those. Listeners are called while the sample is still complete.
void DeleteSample(ProjektInfo* project, SampleInfo* sample, uint32_t flags) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("No SampleInfo in DeleteSample");
    return;
  }
  // A later sample at the same address must not find this one's colours,
  // nor what others keep by its address.
  FreeSampleColours(sample);
  for (auto& slot : g_freedListeners)
    if (SampleFreedListener listener = slot.load()) listener(sample);
  if (IsDisk(sample)) {
    // Changed pages are written ahead of the teardown, except for a read-only sample that belongs
    // to a project.
    if (project == nullptr || !(sample->si_Flags2 & 0x20000)) {
      WriteAllPagesForSI(project, sample, 0);
    }
    ReleaseSamplePages(sample, project);
  }
  FreePlayList(&sample->si_Objects, &sample->si_ObjectCount, flags);
  if (sample->si_Holding.first != nullptr) FreePlayList(&sample->si_Holding, &sample->si_HoldingCount, flags);
  FreeTrackEnvelopes(sample);
  FreeSampleExtension(sample);
  FreeSampleData(sample, project);
  FreeRecord(sample, mem::kSampleInfo);
}

// Takes the sample out of the project, then deletes its overviews from the deepest level up, and
// the sample last. With a null project the list step is left out, which suits a sample that was
// not added yet.
void DeleteOneSample(ProjektInfo* project, SampleInfo* sample, int /*index*/, uint32_t flags) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("List Error in DeleteOneSample");
    return;
  }
  sample->si_Flags3 |= 0x10;
  if (project != nullptr) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      if (s == sample) {
        ListRemove(&s->node, nullptr, kListIndexLists);
        // pi_Mode serves as the number of samples here, the same value CreateSampleLike passes as
        // the channel count. ListRemove gets no counter for that reason.
        --project->pi_Mode;
        break;
      }
    }
  }
  if (SampleInfo* peak = sample->si_Peak) {
    if (peak->si_Peak != nullptr) DeleteSample(project, peak->si_Peak, 0);
    // Cleared so that no level points at a freed one while the level below it is being deleted.
    peak->si_Peak = nullptr;
    DeleteSample(project, peak, 0);
    sample->si_Peak = nullptr;
  }
  DeleteSample(project, sample, flags);
}

int CopySampleData(ProjektInfo* project, SampleInfo* destination, SampleInfo* source) {
  if (project == nullptr || destination == nullptr || source == nullptr) return 0;
  // A virtual project's tracks hold objects rather than sample data of their own, so the objects
  // within the project's length are copied instead of values.
  if (project->pi_Kind == kProjektVirtual) {
    return CopyTrackObjectsInRange(project, source, destination, 0, project->pi_Length, 0);
  }
  return CopySampleRange(destination, source, 0, 0, source->si_Size, kCuttingTextId, 0);
}

// Makes a sample of the model's length and format, with as many as two overview levels, and copies
// no data. The new sample is not entered into the project's list.
SampleInfo* CreateSampleLike(ProjektInfo* project, SampleInfo* model, int channel) {
  if (project == nullptr || model == nullptr) return nullptr;
  SampleRequest req;
  const int64_t ch = model->si_Channels > 0 ? model->si_Channels : 1;
  // Back to frames, since CreateSample multiplies by the channel count again.
  req.frames = model->si_Size / ch;
  req.bits = model->si_Bits;
  // Without the reader flag the new sample gets a file of its own, even when the model is read
  // through a reader.
  req.flags = model->si_Flags & ~(0x4000u | kSiReader);
  req.rate = model->si_Rate;
  std::string title = project->pi_Name;
  const std::string ext = GetPathExtension(title);
  title.resize(title.size() - ext.size());
  const std::string name = MakeSampleFileName(project->pi_Folder, title, channel, req.flags,
                                              project->pi_Mode, "", "");
  SampleInfo* s = CreateSample(project, req, name, 1);
  if (s == nullptr) return nullptr;
  s->si_Level = 0;
  if (model->si_Peak != nullptr) {
    SampleRequest pr = req;
    pr.frames = OverviewUnitsFor(req.frames);
    // An overview file has no wave header, whatever the sample itself uses.
    pr.flags = model->si_Peak->si_Flags & ~(0x4000u | kSiWaveFile | kSiReader);
    SampleInfo* p1 = CreateSample(project, pr, MakePeakFileName(project->pi_Folder, title, channel,
                                                                project->pi_FileFlags),
                                  1);
    if (p1 == nullptr) {
      // The new sample has no overview yet, so deleting it alone is enough.
      DeleteSample(project, s, 0);
      return nullptr;
    }
    p1->si_Level = 1;
    s->si_Peak = p1;
    SampleRequest pr2 = pr;
    pr2.frames = OverviewUnitsFor(pr.frames);
    // The second level is small enough in proportion to be kept in memory: the disk bit is
    // replaced by the RAM bit, and the name stays empty.
    pr2.flags = (pr.flags & ~kSiDisk) | kSiRam;
    SampleInfo* p2 = CreateSample(project, pr2, "", 1);
    if (p2 == nullptr) {
      // By now the first level hangs on the sample, so the variant that also frees the levels is
      // needed.
      DeleteOneSample(nullptr, s, 0, 0);
      return nullptr;
    }
    p2->si_Level = 2;
    p1->si_Peak = p2;
  }
  return s;
}

// Judges an overview file by its size and by whether it opens for reading; the contents are not
// compared with the sample. A file longer than needed passes.
int IsOverviewFileUsable(SampleInfo* sample, const std::string& fileName) {
  if (sample == nullptr) return 0;
  const int64_t size = GetFileSize64(fileName);
  if (size < 0) return 0;
  MmioHandle h = MyOpen(fileName, kMmioRead, false);
  if (h == nullptr) return 0;
  MyClose(h);
  const int64_t ch = sample->si_Channels > 0 ? sample->si_Channels : 1;
  // The entry of a last part-filled block belongs to the file too: one
  // without it would show that end of the wave as silence.
  const int64_t frames = OverviewUnitsFor(sample->si_Size / ch);
  const int64_t width = sample->si_Width > 0 ? sample->si_Width : 2;
  return size >= frames * ch * width ? 1 : 0;
}

// ---- file names --------------------------------------------------------------------

std::string MakeSampleFileName(const std::string& folder, const std::string& projectName,
                               int channel, uint32_t flags, int channelCount,
                               const std::string& extension, const std::string& sourceFile) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  char buf[32];
  std::string chosen;
  if (flags & kSiWaveFile) {
    // A wave sample that comes with a source file uses that file under its own name.
    if (!sourceFile.empty()) return sourceFile;
    if (channelCount <= 1) {
      chosen = ext.empty() ? "wav" : ext;
    } else {
      // The channel is written in hexadecimal, so channel 10 gets "waa" and the extension stays at
      // three letters up to channel 15.
      std::snprintf(buf, sizeof buf, "wa%x", static_cast<unsigned>(channel));
      chosen = buf;
    }
  } else if (flags & kSiOwnExtension) {
    chosen = ext;
  } else {
    std::snprintf(buf, sizeof buf, "S%d", channel);
    chosen = buf;
  }
  return JoinPath(folder, projectName + "." + chosen);
}

std::string MakeMediaSampleFileName(const std::string& path, int channel, uint32_t flags,
                                    int channelCount) {
  std::string folder, title, ext;
  // Channels above 2 share the name of channel 2.
  SplitFolderPath(path, nullptr, &folder, &title, &ext);
  std::string name = MakeSampleFileName(folder, title, channel > 2 ? 2 : channel, flags,
                                        channelCount, ext, "");
  // A compressed or foreign source keeps its real extension in place of the one built above; the
  // first flag that matches decides.
  if (flags & kSiMp3Source) ChangeFileExtension(name, ".mp3", true);
  else if (flags & kSiAiffSource) ChangeFileExtension(name, ".aif", true);
  else if (flags & kSiVorbisSource) ChangeFileExtension(name, ".ogg", true);
  else if (flags & kSiMpegSource) ChangeFileExtension(name, ".MPG", true);
  return name;
}

namespace {
// The letters keep the overviews of equally named sources apart: "song.mp3" and "song.wav" get
// "song.HM0" and "song.H0" for channel 0.
const char* PeakLetters(uint32_t flags) {
  if (flags & kSiMp3Source) return "HM";
  if (flags & kSiAiffSource) return "HA";
  if (flags & kSiVorbisSource) return "HG";
  if (flags & kSiMpegSource) return "HP";
  return "H";
}
}  // namespace

std::string MakePeakFileName(const std::string& folder, const std::string& projectName,
                             int channel, uint32_t flags) {
  char ext[16];
  std::snprintf(ext, sizeof ext, "%s%1x", PeakLetters(flags), static_cast<unsigned>(channel));
  // A separator is added unless the folder already ends in one or in a colon; an empty folder
  // gives the bare file name.
  const bool ends = !folder.empty() && (folder.back() == ':' || IsPathSeparator(folder.back()));
  return folder + (ends || folder.empty() ? "" : "/") + projectName + "." + ext;
}

std::string MakePeakFileNameFromPath(const std::string& path, int channel, uint32_t flags) {
  char ext[16];
  // The dot belongs to the text here because the extension is replaced as a whole.
  // "music/song.mp3" with the MP3 flag and channel 1 becomes "music/song.HM1".
  std::snprintf(ext, sizeof ext, ".%s%1x", PeakLetters(flags), static_cast<unsigned>(channel));
  std::string out = path;
  ChangeFileExtension(out, ext, true);
  return out;
}

}  // namespace rx
