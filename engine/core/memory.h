#pragma once
// The typed allocator. Every heap block of the engine carries a memory type
// that picks a byte counter and whether the block comes back zero-filled.
// Records of a fixed size come from the pools (engine/core/pools.h), which
// take their chunks from here.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace rx {

using MemType = int32_t;

inline constexpr int kMemTypeCount = 53;  // valid types are 0..52

// The numbers are the callers' contract; each caller uses the type of its
// kind of block. Types without a name here are valid but have no user.
namespace mem {
inline constexpr MemType kSystemBase = 0;        // zero-filled
inline constexpr MemType kPoolMemory = 1;        // object/marker pools, names, CD extensions
inline constexpr MemType kPoolInfo = 2;          // pool descriptors
inline constexpr MemType kBlockPoolMemory = 3;   // zero-filled
inline constexpr MemType kBlockPoolInfo = 4;     // zero-filled
inline constexpr MemType kPageEntry = 5;         // zero-filled
inline constexpr MemType kPageMemory = 6;
inline constexpr MemType kProjekt = 7;           // zero-filled
inline constexpr MemType kSampleInfo = 8;        // zero-filled
inline constexpr MemType kFileSample = 9;        // zero-filled
inline constexpr MemType kCursor = 10;           // zero-filled
inline constexpr MemType kSampleData = 11;
inline constexpr MemType kWorkBuffer = 12;       // zero-filled
inline constexpr MemType kAudioBuffer = 13;      // zero-filled
inline constexpr MemType kWaveHeader = 14;
inline constexpr MemType kMixerWindow = 18;
inline constexpr MemType kRubberPoolMemory = 19;
inline constexpr MemType kRubberPoolInfo = 20;
inline constexpr MemType kColourWave = 21;
inline constexpr MemType kDiskCache = 22;
inline constexpr MemType kRecordCache = 23;
inline constexpr MemType kAnalysis = 24;
inline constexpr MemType kFillContext = 25;
inline constexpr MemType kRestoreWork = 26;      // zero-filled
inline constexpr MemType kEffectFramework = 27;
inline constexpr MemType kPeakPoolInfo = 28;
inline constexpr MemType kPeakPoolMemory = 29;
inline constexpr MemType kVideo = 31;
inline constexpr MemType kDelayBuffer = 33;      // zero-filled
inline constexpr MemType kDistortion = 34;       // zero-filled
inline constexpr MemType kStretchBuffer = 35;    // zero-filled
inline constexpr MemType kStretchState = 36;
inline constexpr MemType kAnalyser = 37;
inline constexpr MemType kVstSlot = 43;
inline constexpr MemType kEffectRecord = 44;     // zero-filled
inline constexpr MemType kPluginHost = 51;
inline constexpr MemType kOutputMix = 52;        // zero-filled
}  // namespace mem

// True for the types whose blocks are handed out zero-filled.
bool IsZeroFilledMemType(MemType type);

// A block of `size` bytes, or null. Sizes of 0 or less are reported and give
// null; an unknown type still gives a block (reported, no counter change).
// `reserved` is accepted for the callers' sake and ignored. Sizes are 64-bit
// here so that large sample buffers do not wrap.
void* MyGlobalAllocMemPtr(int64_t size, MemType type, int32_t reserved = 0);

// Frees a block of MyGlobalAllocMemPtr; size and type must be those of the
// allocation (they only correct the counter). Null is ignored (result 0);
// result 1 when the block was freed.
int MyGlobalFreeMemPtr(void* block, int64_t size, MemType type);

// The size of a block as the heap knows it (at least the requested size),
// 0 for null.
int64_t MyGetMemSize(const void* block);

// The running byte total of one type (0 for an unknown type).
int64_t MemTypeTotal(MemType type);

// Writes the memory report (one line per type, then the processor and the
// free memory) to the crash log, with the dated header line given.
void WriteMemoryReport(const char* headline);

// Typed helpers for records: a zero-initialised T in a block of the type.
// The type must be zero-fillable (records of plain fields).
template <class T>
T* AllocRecord(MemType type) {
  static_assert(std::is_trivially_destructible_v<T>, "records are plain data");
  void* p = MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(T)), type);
  if (p == nullptr) return nullptr;
  return ::new (p) T{};
}

template <class T>
void FreeRecord(T* record, MemType type) {
  if (record != nullptr) MyGlobalFreeMemPtr(record, static_cast<int64_t>(sizeof(T)), type);
}

}  // namespace rx
