/*
 * Answers one question about a project file from its first 20 bytes and the record behind them.
 * The probe checks the form and chunk ids, fills a record from the chunk body and picks one field
 * by `what`; whatever does not match leaves the result 0. Once the file is open, every path runs
 * to the one close at the end.
 */
#include "engine/storage/projektprobe.h"

#include <algorithm>
#include <cstring>

#include "engine/projectfile/project_records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: 10
// 01 00 00 (hex) gives 272.
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Fills the record with the first min(chunk, record) bytes of the body.
template <typename Record>
bool ReadBody(MmioHandle h, uint32_t size, Record* record) {
  // A longer chunk is cut to the record, so the size in the file cannot overrun b; a shorter one
  // leaves the record's tail untouched. The body starts at 20, after 12 bytes of form header and 8
  // of chunk header.
  const int64_t n = std::min<int64_t>(size, static_cast<int64_t>(Record::kSize));
  return MmioReadAt(h, record->b.data(), n, 20) == n;
}

}  // namespace

int64_t ProbeProjektFileHeader(const std::string& path, int what, std::string* sampleFile) {
  if (sampleFile != nullptr) sampleFile->clear();
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return 0;
  int64_t result = 0;
  uint8_t head[20];
  if (MmioReadAt(h, head, 20, 0) == 20 && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WOLB", 4) == 0) {
    const uint32_t size = U32At(head + 16);
    using projectfile::ProjectFileHeader;
    using projectfile::WaveProjectHeader;
    if (std::memcmp(head + 12, "SHDP", 4) == 0 || std::memcmp(head + 12, "SRAP", 4) == 0) {
      // The second letter tells the two ids apart: 'H' in "SHDP", 'R' in "SRAP".
      const bool hardDisk = head[13] == 'H';
      WaveProjectHeader w;
      if (ReadBody(h, size, &w)) {
        if (what == kProbeChannels) {
          result = w.I32(WaveProjectHeader::kChannels);
        } else if (hardDisk && what == kProbeLegacyBits) {
          result = w.I32(WaveProjectHeader::kLegacyBits);
        } else if (hardDisk && what == kProbeLength) {
          result = w.I64(WaveProjectHeader::kLength);
        } else if (hardDisk && what == kProbeFileFlags) {
          result = w.U32(WaveProjectHeader::kFileFlags);
        }
        if (hardDisk && sampleFile != nullptr && size == WaveProjectHeader::kSize) {
          const char* name = reinterpret_cast<const char*>(&w.b[WaveProjectHeader::kSampleFile]);
          // The name field is 260 bytes; what follows it is other data.
          const size_t room = 260;
          *sampleFile = std::string(name, strnlen(name, room));
        }
      }
    } else if (std::memcmp(head + 12, "SVIP", 4) == 0 && what == kProbeChannels) {
      ProjectFileHeader p;
      if (ReadBody(h, size, &p)) result = p.I32(ProjectFileHeader::kTracks);
    }
  }
  MyClose(h);
  return result;
}

}  // namespace rx
