#pragma once
// What the sample storage needs of the disk cache (read-ahead for playback,
// write-behind for recording): a request object that takes over a transfer,
// and the release of a sample's cache pages before its file is closed or
// renamed.
#include <cstdint>

#include "engine/storage/mmiofile.h"

namespace rx {

struct SampleInfo;

class DiskCacheRequest {
 public:
  virtual ~DiskCacheRequest() = default;
  // Take over one transfer: buffer, byte count, 64-bit file offset, the part
  // extension ("" for the first file) and the file handle. The bytes taken.
  virtual int64_t Read(void* buffer, int64_t count, int64_t fileOffset, const char* partExtension,
                       MmioHandle handle) = 0;
  virtual int64_t Write(const void* buffer, int64_t count, int64_t fileOffset,
                        const char* partExtension, MmioHandle handle) = 0;
};

// Moves the sample's disk-cache pages back to the cache's free list, writes
// out its queued record blocks and closes the cache's handle of its file
// (engine/diskcache).
void ReleaseSampleCachePages(SampleInfo* sample);

}  // namespace rx
