#pragma once
// Recorded blocks reach the disk through the write-behind: the handler of
// recorded buffers queues each block, and the disk-cache thread gathers
// the queued blocks of one record file into one buffer and writes it with
// one sector-aligned unbuffered write. After every step the file's RIFF
// and data sizes are rewritten, so a recording cut off by a crash or a
// kill leaves a valid wave file holding every block written so far.
#include <atomic>
#include <cstdint>
#include <string>

namespace rx {

struct SampleInfo;
struct RecordUnit;
struct ProjektInfo;

inline constexpr int64_t kDirectWriteThreshold = 0x8000000;  // 128 MB pending: write at once
inline constexpr int64_t kWriteBufferMinimum = 0x200000;
inline constexpr int64_t kFileWriteThreshold = 0x80000;
inline constexpr int kArmedTrackThreshold = 16;
inline constexpr int64_t kFlushWaitWindowBytes = 0x400000;
inline constexpr int64_t kDiskFullReserve = 0x1000000;  // 16 MB

struct RecordCacheEntry {
  RecordCacheEntry* next = nullptr;
  RecordCacheEntry* prev = nullptr;
  SampleInfo* sample = nullptr;
  int32_t length = 0;
  int32_t flags = 0;  // bit 0: packed 24-bit data
  int64_t position = 0;
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

void InitRecordCacheList();
// 1 taken; 0 the recording must stop (disk full, no memory, write error).
int QueueRecordWrite(RecordUnit* unit, SampleInfo* sample, const void* data, int64_t bytes,
                     int64_t position);
// 1 when a file was written.
int WriteBehindStep(bool force);
int WriteRecordCacheForSample(SampleInfo* sample, bool force);
// Writes out everything queued; what the disk-cache thread cannot finish
// is written on the calling thread, so nothing queued is ever left behind.
void FlushRecordWriteBehind();
// Writes out the queued blocks of one sample (before its file closes).
void FlushSampleRecordCache(SampleInfo* sample);
// The same for every sample of a wave project (nothing for an arrangement).
void FlushProjektRecordCache(ProjektInfo* project);
int UpdateRecordDiskLoad(int64_t elapsedMs);

[[nodiscard]] int64_t RecordPendingBytes();
[[nodiscard]] int64_t RecordQueuedBytes(const SampleInfo* sample);
[[nodiscard]] int64_t RecordFramesOnDisk(const SampleInfo* sample);
[[nodiscard]] int RecordCacheEntryCount();
// A write to the record file failed: the data byte position before which
// the file is whole (its header says that much), -1 when none failed. The
// file takes no more blocks until the failure is cleared (a new take).
[[nodiscard]] int64_t RecordFileFailedAt(const SampleInfo* sample);
// The system's words for the failure (empty when none).
[[nodiscard]] std::string RecordFileFailureReason(const SampleInfo* sample);
// True when the file's failed write failed for want of space: the disk
// said so, or a write that came up short left the disk without room for
// the rest (a file-size limit leaves room, and is no full disk).
[[nodiscard]] bool RecordFileFailedForSpace(const SampleInfo* sample);
void ClearRecordFileFailure(const SampleInfo* sample);
// Forgets a record file's state (queued blocks are written first).
void ForgetRecordFile(SampleInfo* sample);

// The crash-log line of a failed record write; it also ends the recording.
void LogRecordWriteError(SampleInfo* sample, int64_t toWrite, int64_t written);

// Armed tracks of the running recording (the write-behind writes smaller
// pieces while there are few).
void SetArmedTrackCount(int count);
[[nodiscard]] int ArmedTrackCount();

// For tests: free bytes the disk-full check sees (-2: ask the disk), and
// statistics of the unbuffered writes.
void SetRecordFreeBytesForTesting(int64_t bytes);
struct WriteBehindStats {
  int64_t steps = 0;
  int64_t headWrites = 0;
  int64_t directWrites = 0;
  int64_t directBytes = 0;
  int64_t plainWrites = 0;
  int64_t bypassWrites = 0;
  int64_t restEntries = 0;
};
WriteBehindStats GetWriteBehindStats();
void ResetWriteBehindStats();

}  // namespace rx
