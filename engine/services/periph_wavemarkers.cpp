#include "engine/services/periph_wavemarkers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/edit/wave_chunks.h"
#include "engine/storage/mmiofile.h"

namespace rx {
namespace {

constexpr int64_t kFormLimit = 0xFFFFFFFFll;
// Chunks that used to stand behind the data are dropped first when the form
// would grow past this (the markers themselves are kept where possible).
constexpr int64_t kExtraChunkLimit = 0x7FFFFFC0ll;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True for the chunks the project's own take the place of: "cue ", LIST
// "adtl" and "INFO", "tuno", "chrp", and "smpl" when the project decides
// about the loop (a file's loops the project never read stay).
bool IsMetadataChunk(MmioHandle h, const uint8_t* header, int64_t pos, uint32_t size, bool ownsLoops) {
  for (const char* id : {"cue ", "tuno", "chrp"}) {
    if (std::memcmp(header, id, 4) == 0) return true;
  }
  if (std::memcmp(header, "smpl", 4) == 0) return ownsLoops;
  if (std::memcmp(header, "LIST", 4) != 0 || size < 4) return false;
  uint8_t type[4];
  return MmioReadAt(h, type, 4, pos + 8) == 4 &&
         (std::memcmp(type, "adtl", 4) == 0 || std::memcmp(type, "INFO", 4) == 0);
}

struct Closer {
  MmioHandle h;
  ~Closer() {
    if (h != nullptr) MyClose(h);
  }
};

}  // namespace

WaveMarkerWrite WriteWaveMarkerChunksToFile(ProjektInfo* project, const std::string& path,
                                            int64_t expectedDataBytes) {
  Closer file{MyOpen(path, kMmioReadWrite, false)};
  MmioHandle h = file.h;
  if (h == nullptr) return WaveMarkerWrite::kIoError;
  const int64_t length = MmioLength(h);
  const bool ownsLoops = ProjektOwnsSampleLoopChunk(project);
  uint8_t form[12];
  if (MmioReadAt(h, form, 12, 0) != 12 || std::memcmp(form, "RIFF", 4) != 0 || std::memcmp(form + 8, "WAVE", 4) != 0) {
    return WaveMarkerWrite::kNotWave;
  }
  // Up to the data chunk: old marker chunks are blanked out in place (once
  // all checks have passed).
  std::vector<int64_t> blank;
  int64_t pos = 12, dataBody = -1, dataEnd = -1;
  uint32_t dataSize = 0;
  while (pos + 8 <= length) {
    uint8_t hdr[8];
    if (MmioReadAt(h, hdr, 8, pos) != 8) return WaveMarkerWrite::kIoError;
    const uint32_t size = Le32(hdr + 4);
    if (std::memcmp(hdr, "data", 4) == 0) {
      dataBody = pos + 8;
      dataSize = size;
      dataEnd = dataBody + size + (size & 1);
      break;
    }
    if (IsMetadataChunk(h, hdr, pos, size, ownsLoops)) blank.push_back(pos);
    pos += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  if (dataBody < 0 || dataBody + dataSize > length) return WaveMarkerWrite::kNotWave;
  if (expectedDataBytes >= 0 && static_cast<int64_t>(dataSize) != expectedDataBytes) {
    return WaveMarkerWrite::kDataMismatch;
  }
  // Behind the data: every complete chunk other than the marker chunks is
  // kept; an incomplete tail lies outside any chunk and goes.
  std::vector<uint8_t> kept;
  for (pos = dataEnd; pos + 8 <= length;) {
    uint8_t hdr[8];
    if (MmioReadAt(h, hdr, 8, pos) != 8) return WaveMarkerWrite::kIoError;
    const uint32_t size = Le32(hdr + 4);
    const int64_t next = pos + 8 + static_cast<int64_t>(size) + (size & 1);
    if (pos + 8 + static_cast<int64_t>(size) > length) break;
    if (!IsMetadataChunk(h, hdr, pos, size, ownsLoops)) {
      const int64_t bytes = std::min(next, length) - pos;
      const size_t at = kept.size();
      kept.resize(at + static_cast<size_t>(bytes));
      if (MmioReadAt(h, kept.data() + at, bytes, pos) != bytes) return WaveMarkerWrite::kIoError;
      if (bytes & 1) kept.push_back(0);
    }
    pos = next;
  }
  std::vector<uint8_t> tail = BuildWaveMetadataChunks(project, true, dataEnd);
  if (dataEnd + static_cast<int64_t>(tail.size()) > kFormLimit) return WaveMarkerWrite::kTooLarge;
  if (dataEnd + static_cast<int64_t>(tail.size() + kept.size()) < kExtraChunkLimit) {
    tail.insert(tail.end(), kept.begin(), kept.end());
  } else if (!kept.empty()) {
    return WaveMarkerWrite::kTooLarge;  // nothing the file holds is dropped
  }
  for (const int64_t at : blank) {
    if (MmioWriteAt(h, "JUNK", 4, at) != 4) return WaveMarkerWrite::kIoError;
  }
  if (dataSize & 1) {
    const uint8_t pad = 0;
    if (MmioWriteAt(h, &pad, 1, dataBody + dataSize) != 1) return WaveMarkerWrite::kIoError;
  }
  const int64_t end = dataEnd + static_cast<int64_t>(tail.size());
  if (!tail.empty() && MmioWriteAt(h, tail.data(), static_cast<int64_t>(tail.size()), dataEnd) !=
                           static_cast<int64_t>(tail.size())) {
    return WaveMarkerWrite::kIoError;
  }
  uint8_t riffSize[4];
  Set32(riffSize, static_cast<uint32_t>(end - 8));
  if (MmioWriteAt(h, riffSize, 4, 4) != 4) return WaveMarkerWrite::kIoError;
  if (end < length && SetFileLength(&file.h, end, 0, path, false) != end) return WaveMarkerWrite::kIoError;
  return WaveMarkerWrite::kWritten;
}

}  // namespace rx
