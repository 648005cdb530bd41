#include "engine/diskcache/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/diskcache/unbuffered_file.h"
#include "engine/recording/record_units.h"
#include "engine/storage/samplefile.h"
#include "platform/base/writefault.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

namespace {

using Clock = std::chrono::steady_clock;

// What the write-behind keeps per record file.
struct FileState {
  std::atomic<int64_t> queuedBytes{0};
  std::atomic<int64_t> framesOnDisk{0};
  int64_t writtenEnd = 0;  // data bytes from 0 that reached the file
  // Data byte position where a write failed (-1 none): the file is whole
  // only before it, and nothing more is written to it until the next take.
  std::atomic<int64_t> failedAt{-1};
  std::atomic<int> failedErrno{0};
  std::atomic<int64_t> failedShort{0};  // bytes a short write took, of failedAsked
  std::atomic<int64_t> failedAsked{0};
  // A block went out at once past blocks still queued for the file (over
  // the direct-write threshold): until they are written the file is whole
  // only up to the first of them.
  bool aheadOfQueue = false;
  int directFd = -1;
  int plainFd = -1;
  bool directRefused = false;
  std::string name;  // the file the descriptors belong to
};

// Descriptors of another file (the sample was renamed or its record reused)
// are closed before anything is written through them.
void CheckFileName(SampleInfo* sample, FileState& f) {
  const char* now = sample->si_Extension ? sample->si_Extension->sfi_Name : "";
  if (f.name == now) return;
  if (f.directFd >= 0) ::close(f.directFd);
  if (f.plainFd >= 0) ::close(f.plainFd);
  f.directFd = f.plainFd = -1;
  f.directRefused = false;
  f.name = now;
}

struct WriteBehindState {
  std::mutex list;     // the entry list and the file table
  std::mutex section;  // all writing and the write buffer
  RecordCacheEntry* head = nullptr;
  RecordCacheEntry* tail = nullptr;
  std::atomic<int> counter{0};
  std::atomic<int64_t> pendingBytes{0};
  std::unordered_map<const SampleInfo*, std::unique_ptr<FileState>> files;
  uint8_t* buffer = nullptr;
  int64_t bufferSize = 0;
  std::atomic<int64_t> writeMs{0};
  int lastLoad = 0;
  std::atomic<int> armedTracks{0};
  std::atomic<int64_t> freeBytesForTesting{-2};
  WriteBehindStats stats;
};

WriteBehindState& W() {
  static WriteBehindState s;
  return s;
}

int64_t FrameBytes(const SampleInfo* s) {
  return static_cast<int64_t>(s->si_Width) * (s->si_Channels > 0 ? s->si_Channels : 1);
}

// Under the list lock.
FileState& FileOf(const SampleInfo* sample) {
  auto& slot = W().files[sample];
  if (!slot) slot = std::make_unique<FileState>();
  return *slot;
}

FileState* FindFile(const SampleInfo* sample) {
  std::lock_guard<std::mutex> g(W().list);
  auto it = W().files.find(sample);
  return it == W().files.end() ? nullptr : it->second.get();
}

void Unlink(RecordCacheEntry* e) {
  WriteBehindState& w = W();
  (e->prev ? e->prev->next : w.head) = e->next;
  (e->next ? e->next->prev : w.tail) = e->prev;
  e->next = e->prev = nullptr;
  w.counter.fetch_sub(1);
}

// Inserts before `before` (at the tail when null).
void LinkBefore(RecordCacheEntry* e, RecordCacheEntry* before) {
  WriteBehindState& w = W();
  if (before == nullptr) {
    e->prev = w.tail;
    e->next = nullptr;
    (w.tail ? w.tail->next : w.head) = e;
    w.tail = e;
  } else {
    e->next = before;
    e->prev = before->prev;
    (before->prev ? before->prev->next : w.head) = e;
    before->prev = e;
  }
  w.counter.fetch_add(1);
}

RecordCacheEntry* NewEntry(int64_t bytes) {
  void* mem = std::malloc(sizeof(RecordCacheEntry) + static_cast<size_t>(bytes));
  if (mem == nullptr) return nullptr;
  return new (mem) RecordCacheEntry();
}
void FreeEntry(RecordCacheEntry* e) { std::free(e); }

int64_t FreeBytesFor(const SampleInfo* sample) {
  const int64_t forced = W().freeBytesForTesting.load();
  if (forced != -2) return forced;
  return GetDiskFreeBytes(sample->si_Extension->sfi_Name);
}

// Rewrites the RIFF and data sizes for the data that reached the file, so
// that whatever ends the program next leaves a wave file that loads.
void UpdateHeaderSizes(SampleInfo* sample, FileState& f) {
  SampleFileInfo* fi = sample->si_Extension;
  if (fi == nullptr || fi->sfi_Parts > 0 || fi->sfi_Data.dataOffset < 12 ||
      (sample->si_Flags & kSiReader))
    return;
  CheckFileName(sample, f);
  if (f.plainFd < 0) f.plainFd = ::open(fi->sfi_Name, O_WRONLY | O_CLOEXEC);
  if (f.plainFd < 0) return;
  const int64_t failed = f.failedAt.load();
  int64_t whole = failed >= 0 ? std::min(f.writtenEnd, failed) : f.writtenEnd;
  if (f.aheadOfQueue) {
    std::lock_guard<std::mutex> g(W().list);
    f.aheadOfQueue = false;
    for (RecordCacheEntry* e = W().head; e != nullptr; e = e->next) {
      if (e->sample != sample) continue;
      f.aheadOfQueue = true;
      whole = std::min(whole, e->position);
    }
  }
  const int64_t data = std::min<int64_t>(whole, 0xFFFFFFFFLL - fi->sfi_Data.dataOffset);
  const int64_t riff = fi->sfi_DataOffset + data - 8;
  uint8_t b[4];
  const auto put = [&](int64_t v, int64_t at) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    return platform::PwriteFd(f.plainFd, b, 4, at) == 4;
  };
  if (!put(data, fi->sfi_Data.dataOffset - 4) || !put(riff, 4)) {
    AppendCrashLog("Record - header size could not be updated", 1);
  }
}

// A failed write at data byte `at` of which `written` bytes landed: the file
// keeps what lies before the last whole frame that landed (frames counted
// from the start of the data, as the header and the take count them), its
// header says so, and the recording is asked to end.
void MarkFailed(SampleInfo* sample, FileState& f, int64_t at, int64_t toWrite, int64_t written, int error) {
  const int64_t frame = std::max<int64_t>(1, FrameBytes(sample));
  const int64_t landed = std::clamp<int64_t>(written, 0, toWrite);
  const int64_t point = (at + landed) / frame * frame;
  if (landed > 0 && point > f.writtenEnd) {
    f.writtenEnd = point;
    f.framesOnDisk.store(point / frame);
  }
  const int64_t before = f.failedAt.load();
  if (before < 0 || point < before) {
    f.failedAt.store(point);
    f.failedErrno.store(error);
    f.failedShort.store(written > 0 ? written : 0);
    f.failedAsked.store(toWrite);
  }
  LogRecordWriteError(sample, toWrite, written < 0 ? 0 : written);
  UpdateHeaderSizes(sample, f);
}

// Ordinary write through the sample storage; true when every byte went.
bool PlainWrite(SampleInfo* sample, FileState& f, const uint8_t* data, int64_t pos, int64_t bytes) {
  ++W().stats.plainWrites;
  errno = 0;
  const int64_t written = WriteSampleData(sample, data, pos, bytes, false);
  if (written != bytes) {
    MarkFailed(sample, f, pos, bytes, written, errno);
    return false;
  }
  return true;
}

void NoteWritten(SampleInfo* sample, FileState& f, int64_t endByte) {
  f.writtenEnd = std::max(f.writtenEnd, endByte);
  f.framesOnDisk.store(f.writtenEnd / std::max<int64_t>(1, FrameBytes(sample)));
  UpdateHeaderSizes(sample, f);
}

// The descriptor for the unbuffered write of `bytes` at data byte
// `alignedStart`, or -1: the file system refuses unbuffered writes, the
// file is split into parts or read through a reader, or the write would
// reach past the first part (the ordinary write then finds the part).
int GetWriteBehindHandle(SampleInfo* sample, FileState& f, int64_t alignedStart, int64_t bytes) {
  const SampleFileInfo* fi = sample->si_Extension;
  if (fi->sfi_Parts != 0 || (sample->si_Flags & kSiReader) || alignedStart + bytes > LargeWaveMaxPartBytes) return -1;
  CheckFileName(sample, f);
  if (f.directFd < 0 && !f.directRefused) {
    bool direct = false;
    f.directFd = OpenCacheFile(fi->sfi_Name, true, &direct);
    if (f.directFd >= 0 && !direct) {
      ::close(f.directFd);
      f.directFd = -1;
    }
    if (f.directFd < 0) f.directRefused = true;
  }
  return f.directFd;
}

// The bytes of a block at `pos` that lie before the file's failure point:
// those are still written, since the header names them as whole; what lies
// at or after the failure point is dropped.
int64_t BytesBeforeFailure(const FileState& f, int64_t pos, int64_t bytes) {
  const int64_t failed = f.failedAt.load();
  if (failed < 0) return bytes;
  return std::clamp<int64_t>(failed - pos, 0, bytes);
}

// Writes the part of a block before any failure point through the ordinary
// write (a memory sample has no file). True when nothing that had to go failed.
bool WriteBeforeFailure(SampleInfo* sample, FileState& f, const uint8_t* data, int64_t pos, int64_t bytes) {
  if (!(sample->si_Flags & kSiDisk)) return true;
  const int64_t keep = BytesBeforeFailure(f, pos, bytes);
  if (keep <= 0) return true;
  if (!PlainWrite(sample, f, data, pos, keep)) return false;
  NoteWritten(sample, f, pos + keep);
  return true;
}

// Takes every queued block of the sample off the list, in list order.
void CollectAll(SampleInfo* sample, std::vector<RecordCacheEntry*>& out) {
  WriteBehindState& w = W();
  std::lock_guard<std::mutex> g(w.list);
  for (RecordCacheEntry* e = w.head; e != nullptr;) {
    RecordCacheEntry* next = e->next;
    if (sample == nullptr || e->sample == sample) {
      Unlink(e);
      FileOf(e->sample).queuedBytes.fetch_sub(e->length);
      w.pendingBytes.fetch_sub(e->length);
      out.push_back(e);
    }
    e = next;
  }
}

// What a failed step left, written block by block (errors logged) and freed.
void WriteCollected(const std::vector<RecordCacheEntry*>& rest) {
  std::lock_guard<std::mutex> section(W().section);
  for (RecordCacheEntry* e : rest) {
    std::unique_lock<std::mutex> g(W().list);
    FileState& f = FileOf(e->sample);
    g.unlock();
    WriteBeforeFailure(e->sample, f, e->data(), e->position, e->length);
    FreeEntry(e);
  }
}

}  // namespace

void InitRecordCacheList() {
  std::lock_guard<std::mutex> g(W().list);
  if (W().counter.load() == 0) W().head = W().tail = nullptr;
}

void SetArmedTrackCount(int count) { W().armedTracks.store(count); }
int ArmedTrackCount() { return W().armedTracks.load(); }
void SetRecordFreeBytesForTesting(int64_t bytes) { W().freeBytesForTesting.store(bytes); }
WriteBehindStats GetWriteBehindStats() {
  std::lock_guard<std::mutex> g(W().section);
  return W().stats;
}
void ResetWriteBehindStats() {
  std::lock_guard<std::mutex> g(W().section);
  W().stats = WriteBehindStats{};
}
int64_t RecordPendingBytes() { return W().pendingBytes.load(); }
int RecordCacheEntryCount() { return W().counter.load(); }
int64_t RecordQueuedBytes(const SampleInfo* sample) {
  FileState* f = FindFile(sample);
  return f ? f->queuedBytes.load() : 0;
}
int64_t RecordFramesOnDisk(const SampleInfo* sample) {
  FileState* f = FindFile(sample);
  return f ? f->framesOnDisk.load() : 0;
}

void LogRecordWriteError(SampleInfo* sample, int64_t toWrite, int64_t written) {
  const char* name = (sample && sample->si_Extension) ? sample->si_Extension->sfi_Name : "";
  const int64_t free = (sample && sample->si_Extension) ? GetDiskFreeBytes(name) : -1;
  char text[1400];
  std::snprintf(text, sizeof text,
                "Record Abort - Write Error in File: %s\r\n  WriteLen: %lld  Written: %lld  DiskSpace: %s",
                name, static_cast<long long>(toWrite), static_cast<long long>(written),
                free < 0 ? "-1" : FormatByteSize(free).c_str());
  AppendCrashLog(text, 1);
  RecordState().RecordWriteError.store(1);
  RecordState().RecordAbortRequest.store(1);
}

int QueueRecordWrite(RecordUnit* unit, SampleInfo* sample, const void* data, int64_t bytes,
                     int64_t position) {
  if (sample == nullptr || data == nullptr) return 0;
  if (bytes <= 0) return 1;
  WriteBehindState& w = W();
  if (FileState* failed = FindFile(sample); failed != nullptr && failed->failedAt.load() >= 0) {
    // The file lost a write: nothing after the hole may follow it.
    return 0;
  }
  if (sample->si_Extension != nullptr) {
    if (unit != nullptr && unit->firstUnit != 0) {
      const int64_t free = FreeBytesFor(sample);
      if (free >= 0 && bytes + w.pendingBytes.load() > free - kDiskFullReserve) {
        RecordState().RecordDiskFull.store(1);
        return 0;
      }
    }
    if (w.pendingBytes.load() > kDirectWriteThreshold) {
      std::lock_guard<std::mutex> g(w.section);
      ++w.stats.bypassWrites;
      FileState* f;
      {
        std::lock_guard<std::mutex> lg(w.list);
        f = &FileOf(sample);
        if (f->queuedBytes.load() > 0) f->aheadOfQueue = true;
      }
      if (!PlainWrite(sample, *f, static_cast<const uint8_t*>(data), position, bytes)) return 0;
      NoteWritten(sample, *f, position + bytes);
      return 1;
    }
  }
  RecordCacheEntry* e = NewEntry(bytes);
  if (e == nullptr) {
    AppendCrashLog("Record Abort - No Memory for RecordCache", 1);
    return 0;
  }
  e->sample = sample;
  e->length = static_cast<int32_t>(bytes);
  e->position = position;
  e->flags = (unit != nullptr && unit->bitMode == 4) ? 1 : 0;
  std::memcpy(e->data(), data, static_cast<size_t>(bytes));
  {
    std::lock_guard<std::mutex> g(w.list);
    LinkBefore(e, nullptr);
    FileOf(sample).queuedBytes.fetch_add(bytes);
    w.pendingBytes.fetch_add(bytes);
  }
  SignalDiskCacheWork();
  return 1;
}

int WriteBehindStep(bool force) {
  const auto t0 = Clock::now();
  WriteBehindState& w = W();
  SampleInfo* best = nullptr;
  int64_t most = 0;
  {
    std::lock_guard<std::mutex> g(w.list);
    // The file of the head entry first among equals: the list order.
    for (RecordCacheEntry* e = w.head; e != nullptr; e = e->next) {
      const int64_t q = FileOf(e->sample).queuedBytes.load();
      if (q > most) {
        most = q;
        best = e->sample;
      }
    }
  }
  int result = 0;
  if (best != nullptr && (force || most >= kFileWriteThreshold || ArmedTrackCount() <= kArmedTrackThreshold)) {
    result = WriteRecordCacheForSample(best, force);
  }
  w.writeMs.fetch_add(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
  return result;
}

int WriteRecordCacheForSample(SampleInfo* sample, bool force) {
  WriteBehindState& w = W();
  std::lock_guard<std::mutex> section(w.section);
  if (w.counter.load() == 0 || sample == nullptr || sample->si_Extension == nullptr) return 0;
  const int64_t want = std::max<int64_t>(2 * kWriteBufferMinimum, kWriteBufferMinimum);
  if (w.buffer != nullptr && w.bufferSize < want) {
    FreeAligned(w.buffer);
    w.buffer = nullptr;
  }
  if (w.buffer == nullptr) {
    w.buffer = AllocAligned(want);
    if (w.buffer == nullptr) return 0;
    w.bufferSize = want;
  }
  SampleFileInfo* fi = sample->si_Extension;
  const int sector = UsableSectorSize(GetSectorSize(fi->sfi_Name), w.bufferSize, 2);
  const int64_t room = w.bufferSize - sector;
  const int64_t dataOffset = fi->sfi_DataOffset;

  // Gather one gapless stretch of the sample, in position order.
  int64_t startPos = -1, alignedStart = 0, gathered = 0, end = 0;
  uint8_t* base = nullptr;
  FileState* f = nullptr;
  RecordCacheEntry* big = nullptr;
  {
    std::lock_guard<std::mutex> g(w.list);
    f = &FileOf(sample);
    if (!force) {
      // Enough to fill two sectors first, unless forced.
      int64_t total = 0, next = -1;
      for (RecordCacheEntry* e = w.head; e != nullptr; e = e->next) {
        if (e->sample != sample) continue;
        if (next >= 0 && e->position != next) break;
        total += e->length;
        next = e->position + e->length;
      }
      if (total < 2 * sector) return 0;
    }
    for (RecordCacheEntry* e = w.head; e != nullptr;) {
      RecordCacheEntry* next = e->next;
      if (e->sample != sample) {
        e = next;
        continue;
      }
      if (startPos >= 0 && (e->position != end || gathered + e->length > room)) break;
      if (startPos < 0) {
        startPos = e->position;
        const int64_t abs = dataOffset + startPos;
        alignedStart = (abs + sector - 1) / sector * sector - dataOffset;
        base = w.buffer + sector - (alignedStart - startPos);
        if (e->length > room - (alignedStart - startPos) && e->length > room) {
          // A block larger than the buffer goes out through the ordinary
          // write, after the list is let go.
          Unlink(e);
          f->queuedBytes.fetch_sub(e->length);
          w.pendingBytes.fetch_sub(e->length);
          big = e;
          break;
        }
      }
      Unlink(e);
      f->queuedBytes.fetch_sub(e->length);
      w.pendingBytes.fetch_sub(e->length);
      std::memcpy(base + gathered, e->data(), static_cast<size_t>(e->length));
      gathered += e->length;
      end = e->position + e->length;
      FreeEntry(e);
      e = next;
    }
  }
  if (big != nullptr) {
    const bool ok = WriteBeforeFailure(sample, *f, big->data(), big->position, big->length);
    FreeEntry(big);
    ++w.stats.steps;
    return ok ? 1 : 0;
  }
  if (gathered == 0) return 1;
  ++w.stats.steps;
  // A memory sample has no file to write.
  if (!(sample->si_Flags & kSiDisk)) return 1;
  // After a failed write the file must still be whole up to the failure
  // point its header names: blocks queued before it (a block written at
  // once, ahead of the queue, may have failed) go out, the rest is dropped.
  if (f->failedAt.load() >= 0) return WriteBeforeFailure(sample, *f, base, startPos, gathered) ? 1 : 0;

  const int fd = GetWriteBehindHandle(sample, *f, startPos, gathered);
  if (fd >= 0) {
    const int64_t head = std::min(alignedStart - startPos, gathered);
    if (head > 0) {
      ++w.stats.headWrites;
      if (!PlainWrite(sample, *f, base, startPos, head)) return 0;
      // On disk now, though the header follows only with the step's end:
      // a failing aligned write must not forget it.
      f->writtenEnd = std::max(f->writtenEnd, startPos + head);
    }
    const int64_t tailBytes = startPos + gathered - alignedStart;
    const int64_t alignedLength = tailBytes > 0 ? tailBytes / sector * sector : 0;
    int64_t written = 0;
    if (alignedLength > 0) {
      ++w.stats.directWrites;
      errno = 0;
      written = platform::PwriteFd(fd, w.buffer + sector, static_cast<size_t>(alignedLength),
                                   dataOffset + alignedStart);
      if (written != alignedLength) {
        MarkFailed(sample, *f, alignedStart, alignedLength, written, errno);
        return 0;
      }
      w.stats.directBytes += written;
      fi->sfi_DataWritten = 1;
    }
    const int64_t rest = tailBytes - written;
    if (rest > 0) {
      const uint8_t* restData = w.buffer + sector + written;
      const int64_t restPos = alignedStart + written;
      RecordCacheEntry* re = force ? nullptr : NewEntry(rest);
      if (re == nullptr) {
        // Forced, or no memory to queue it: the rest goes out now.
        if (!force) AppendCrashLog("Record Abort - No Memory for RecordCache - RestBytes", 1);
        if (!PlainWrite(sample, *f, restData, restPos, rest)) return 0;
        NoteWritten(sample, *f, restPos + rest);
      } else {
        re->sample = sample;
        re->length = static_cast<int32_t>(rest);
        re->position = restPos;
        std::memcpy(re->data(), restData, static_cast<size_t>(rest));
        ++w.stats.restEntries;
        {
          std::lock_guard<std::mutex> g(w.list);
          RecordCacheEntry* before = w.head;
          while (before != nullptr && !(before->sample == sample && before->position > restPos)) before = before->next;
          // Without a later block of the file the rest leads the list, so the
          // next step of the file starts with it.
          LinkBefore(re, before != nullptr ? before : w.head);
          f->queuedBytes.fetch_add(rest);
          w.pendingBytes.fetch_add(rest);
        }
        NoteWritten(sample, *f, restPos);  // takes the list lock itself
        return 1;
      }
    }
    NoteWritten(sample, *f, startPos + gathered);
    return 1;
  }
  if (!PlainWrite(sample, *f, base, startPos, gathered)) return 0;
  NoteWritten(sample, *f, startPos + gathered);
  return 1;
}

void FlushRecordWriteBehind() {
  WriteBehindState& w = W();
  // Let the disk-cache thread finish the step it is in, then write what is
  // left here: nothing queued is ever given up.
  WaitDiskCacheIdle(20000);
  while (w.counter.load() > 0) {
    if (WriteBehindStep(true) == 0) break;
  }
  if (w.counter.load() > 0) {
    // What a failed step left: written block by block, errors logged.
    std::vector<RecordCacheEntry*> rest;
    CollectAll(nullptr, rest);
    WriteCollected(rest);
  }
  std::lock_guard<std::mutex> section(w.section);
  FreeAligned(w.buffer);
  w.buffer = nullptr;
  w.bufferSize = 0;
}

void FlushSampleRecordCache(SampleInfo* sample) {
  if (sample == nullptr || RecordQueuedBytes(sample) == 0) return;
  while (RecordQueuedBytes(sample) > 0) {
    if (WriteRecordCacheForSample(sample, true) == 0) break;
  }
  std::vector<RecordCacheEntry*> rest;
  CollectAll(sample, rest);
  WriteCollected(rest);
}

void FlushProjektRecordCache(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektWave || W().counter.load() == 0) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) FlushSampleRecordCache(s);
}

int64_t RecordFileFailedAt(const SampleInfo* sample) {
  FileState* f = FindFile(sample);
  return f ? f->failedAt.load() : -1;
}

std::string RecordFileFailureReason(const SampleInfo* sample) {
  FileState* f = FindFile(sample);
  if (f == nullptr || f->failedAt.load() < 0) return {};
  const int error = f->failedErrno.load();
  if (error != 0) return std::strerror(error);
  // A write that came up short says nothing more: the disk or the file's
  // size limit took only part of it.
  char text[96];
  std::snprintf(text, sizeof text, "only %lld of %lld bytes could be written",
                static_cast<long long>(f->failedShort.load()), static_cast<long long>(f->failedAsked.load()));
  return text;
}

bool RecordFileFailedForSpace(const SampleInfo* sample) {
  FileState* f = FindFile(sample);
  if (f == nullptr || f->failedAt.load() < 0) return false;
  const int error = f->failedErrno.load();
  if (error != 0) return error == ENOSPC;
  if (sample->si_Extension == nullptr) return false;
  const int64_t free = GetDiskFreeBytes(sample->si_Extension->sfi_Name);
  return free >= 0 && free < f->failedAsked.load() - f->failedShort.load();
}

void ClearRecordFileFailure(const SampleInfo* sample) {
  WriteBehindState& w = W();
  std::lock_guard<std::mutex> section(w.section);
  std::lock_guard<std::mutex> g(w.list);
  auto it = w.files.find(sample);
  if (it == w.files.end()) return;
  FileState& f = *it->second;
  const int64_t at = f.failedAt.exchange(-1);
  if (at >= 0) f.writtenEnd = std::min(f.writtenEnd, at);
  f.failedErrno.store(0);
}

void ForgetRecordFile(SampleInfo* sample) {
  FlushSampleRecordCache(sample);
  std::lock_guard<std::mutex> section(W().section);
  std::lock_guard<std::mutex> g(W().list);
  auto it = W().files.find(sample);
  if (it == W().files.end()) return;
  if (it->second->directFd >= 0) ::close(it->second->directFd);
  if (it->second->plainFd >= 0) ::close(it->second->plainFd);
  W().files.erase(it);
}

int UpdateRecordDiskLoad(int64_t elapsedMs) {
  WriteBehindState& w = W();
  int load = elapsedMs > 0 ? static_cast<int>(w.writeMs.load() * 100 / elapsedMs) / 2 + w.lastLoad / 2 : w.lastLoad / 2;
  if (load > 100 || w.pendingBytes.load() > kDirectWriteThreshold) load = 100;
  w.lastLoad = load;
  w.writeMs.store(0);
  if (load >= 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Disk: %d %%", load);
    PostStatusText(text);
  }
  return load;
}

}  // namespace rx
