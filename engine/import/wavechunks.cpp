/*
 * Reads and writes RIFF chunks at 64-bit positions, with numbers stored low byte first. Lookups go
 * through LocateWaveChunk, and the callers then read, patch or seek from the body position it
 * reports. A writer that may pass 4 GiB calls StartWaveHeaderWithReserve first, then writes its
 * chunks, and calls FinishRf64Header last, when the file length decides between RIFF and RF64.
 */
#include "engine/import/wavechunks.h"

#include <cstring>

namespace rx {
namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

constexpr uint32_t kData = MakeFourCC("data");
constexpr uint32_t kDs64 = MakeFourCC("ds64");

// `position` is that of the body, behind the 8-byte chunk header. The RIFF size leaves out the
// file's first 8 bytes, hence fileSize - 8. The last word, 0, says that no table of further chunk
// sizes follows.
bool WriteDs64Body(MmioHandle handle, int64_t position, int64_t fileSize, int64_t dataSize,
                   int64_t sampleCount) {
  uint8_t body[kDs64BodySize] = {};
  Put64(body, static_cast<uint64_t>(fileSize - 8));
  Put64(body + 8, static_cast<uint64_t>(dataSize));
  Put64(body + 16, static_cast<uint64_t>(sampleCount));
  Put32(body + 24, 0);
  return MmioWriteAt(handle, body, kDs64BodySize, position) == kDs64BodySize;
}

bool WalkTo(MmioHandle handle, uint32_t id, int64_t* outSize, bool stopAtData, int64_t* bodyPos) {
  return LocateWaveChunk(handle, id, outSize, stopAtData, bodyPos);
}

}  // namespace

int64_t GetFilePosition64(MmioHandle handle) {
  if (handle == nullptr) return -1;
  return MySeek(handle, 0, 2);
}

int64_t SetFilePosition64(MmioHandle handle, int64_t position) {
  if (handle == nullptr) return -1;
  return MySeek(handle, position, 1);
}

// Leaves the handle at the start of the body, ready for the data. The size goes in as given,
// without a pad byte.
bool WriteChunkHeader(MmioHandle handle, uint32_t id, uint32_t size) {
  uint8_t hdr[8];
  Put32(hdr, id);
  Put32(hdr + 4, size);
  const int64_t pos = GetFilePosition64(handle);
  if (pos < 0 || MmioWriteAt(handle, hdr, 8, pos) != 8) return false;
  return SetFilePosition64(handle, pos + 8) == pos + 8;
}

bool FindWaveChunk(MmioHandle handle, uint32_t id, int64_t* outSize, bool stopAtData) {
  int64_t body = 0;
  if (!WalkTo(handle, id, outSize, stopAtData, &body)) return false;
  SetFilePosition64(handle, body);
  return true;
}

std::vector<uint8_t> ReadWaveChunkBytes(MmioHandle handle, uint32_t id, int64_t limit) {
  int64_t size = 0, body = 0;
  if (!WalkTo(handle, id, &size, false, &body) || size > limit) return {};
  // Checked before the buffer is allocated, so a damaged size field cannot ask for more than the
  // file holds: with a length of 100 and a body at 60, a size of 50 is refused.
  if (size > MmioLength(handle) - body) return {};
  // The pad byte is written as zero whether or not the file has it.
  std::vector<uint8_t> chunk(static_cast<size_t>(8 + size + (size & 1)), 0);
  Put32(chunk.data(), id);
  // The size field keeps the unpadded size: a body of 5 bytes gives 14 bytes in all, but the field
  // says 5.
  Put32(chunk.data() + 4, static_cast<uint32_t>(size));
  if (MmioReadAt(handle, chunk.data() + 8, size, body) != size) return {};
  return chunk;
}

bool IsRf64File(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  uint8_t b[12];
  const bool yes = MmioReadAt(h, b, 12, 0) == 12 && std::memcmp(b, "RF64", 4) == 0;
  MyClose(h);
  return yes;
}

bool ReadWaveFormatInfo(MmioHandle handle, WaveFormatInfo* out) {
  int64_t body = 0;
  if (!ReadWaveFormatChunk(handle, out, &body, nullptr)) return false;
  SetFilePosition64(handle, body);
  return true;
}

bool IsMultichannelWaveFile(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  WaveFormatInfo f;
  // A file whose format cannot be read counts as not multichannel; `f` is looked at only after a
  // successful read.
  const bool yes = ReadWaveFormatInfo(h, &f) && f.channels > 2;
  MyClose(h);
  return yes;
}

bool StartWaveHeaderWithReserve(MmioHandle handle) {
  // 48 bytes in all: the form header, the JUNK header at 12 and its body at 20. The reserve comes
  // directly after "WAVE" because RF64 wants ds64 as the first chunk.
  uint8_t b[12 + 8 + kDs64BodySize] = {};
  std::memcpy(b, "RIFF", 4);
  std::memcpy(b + 8, "WAVE", 4);
  std::memcpy(b + 12, "JUNK", 4);
  Put32(b + 16, kDs64BodySize);
  if (MmioWriteAt(handle, b, sizeof b, 0) != static_cast<int64_t>(sizeof b)) return false;
  return SetFilePosition64(handle, sizeof b) == static_cast<int64_t>(sizeof b);
}

bool FinishRf64Header(MmioHandle handle, int64_t sampleCount, int64_t dataSize) {
  if (handle == nullptr) return false;
  // The length is taken from the file itself, so everything must be written before this call.
  const int64_t fileSize = MmioLength(handle);
  if (fileSize < 12) return false;
  // The whole file counts, not the data alone. At 4294967295 bytes it stays RIFF with a size field
  // of 4294967287; one byte more makes it RF64.
  const bool large = fileSize >= (static_cast<int64_t>(1) << 32);
  uint8_t hdr[8];
  std::memcpy(hdr, large ? "RF64" : "RIFF", 4);
  Put32(hdr + 4, large ? 0xFFFFFFFFu : static_cast<uint32_t>(fileSize - 8));
  if (MmioWriteAt(handle, hdr, 8, 0) != 8) return false;

  int64_t size = 0, body = 0;
  // A ds64 chunk is already there when the header was finished before. A large file gets new
  // numbers in it; a small one has it renamed to JUNK at the same size, so no later chunk moves.
  if (WalkTo(handle, kDs64, &size, true, &body)) {
    if (large && size >= kDs64BodySize) {
      if (!WriteDs64Body(handle, body, fileSize, dataSize, sampleCount)) return false;
    } else if (!large) {
      std::memcpy(hdr, "JUNK", 4);
      Put32(hdr + 4, static_cast<uint32_t>(size));
      if (MmioWriteAt(handle, hdr, 8, body - 8) != 8) return false;
    }
  } else if (large) {
    bool found = WalkTo(handle, MakeFourCC("JUNK"), &size, true, &body) ||
                 WalkTo(handle, MakeFourCC("junk"), &size, true, &body);
    // The reserve must hold the 28 bytes of the body. A longer one keeps its size when it is
    // renamed, so the chunks behind it stay where they are.
    if (found && size >= kDs64BodySize) {
      std::memcpy(hdr, "ds64", 4);
      Put32(hdr + 4, static_cast<uint32_t>(size));
      if (MmioWriteAt(handle, hdr, 8, body - 8) != 8) return false;
      if (!WriteDs64Body(handle, body, fileSize, dataSize, sampleCount)) return false;
    }
  }
  if (!WalkTo(handle, kData, &size, false, &body)) return false;
  uint8_t sz[4];
  // In an RF64 file 0xFFFFFFFF sends the reader to ds64 for the real size. The field is the last 4
  // bytes before the body.
  Put32(sz, large ? 0xFFFFFFFFu : static_cast<uint32_t>(dataSize));
  return MmioWriteAt(handle, sz, 4, body - 4) == 4;
}

}  // namespace rx
