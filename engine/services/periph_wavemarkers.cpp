#include "engine/services/periph_wavemarkers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/edit/wave_chunks.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/save_temporary.h"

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

// What the walk over the file found and what is to be written.
struct Plan {
  int64_t length = 0;         // of the file
  int64_t dataBody = 0, dataEnd = 0;
  uint32_t dataSize = 0;
  int64_t chunksEnd = 0;      // end of the last complete chunk behind the data
  uint32_t formSize = 0;      // the RIFF size the file declares
  std::vector<int64_t> blank; // marker chunks in front of the data
  std::vector<uint8_t> tail;  // what goes right behind the data
};

std::array<uint8_t, 8> ChunkHeader(const char* id, uint32_t size) {
  std::array<uint8_t, 8> h{};
  std::memcpy(h.data(), id, 4);
  Set32(h.data() + 4, size);
  return h;
}

bool WriteAll(MmioHandle h, const void* bytes, int64_t count, int64_t at) {
  return count == 0 || MmioWriteAt(h, bytes, count, at) == count;
}

bool WriteHeader(MmioHandle h, const char* id, int64_t size, int64_t at) {
  const auto header = ChunkHeader(id, static_cast<uint32_t>(size));
  return WriteAll(h, header.data(), 8, at);
}

bool WriteFormSize(MmioHandle h, int64_t end) {
  uint8_t size[4];
  Set32(size, static_cast<uint32_t>(end - 8));
  return WriteAll(h, size, 4, 4);
}

// The write in place makes its change count with one 8-byte header right
// behind the data. A kill can cut a write only where it crosses a page of
// the file (the kernel copies page by page and stops between pages), so a
// header that crosses one could be left half old, half new: a file with
// neither set. Such a file is written anew beside itself instead. Pages
// are never smaller than 4096 bytes, and larger ones begin at multiples of
// it.
constexpr int64_t kSmallestPage = 4096;
bool HeaderCrossesPage(int64_t at) { return at / kSmallestPage != (at + 7) / kSmallestPage; }

// Every step leaves a file that readers take for the old one or for the
// new one, whether they walk the chunks to the form's end or to the
// file's end, so a kill or a full disk at any moment costs nothing:
//  1. The room for everything is taken first (a full disk stops here).
//  2. The new chunks go far behind the old ones, hidden in a "JUNK" chunk,
//     and the form is made to end behind them.
//  3. One 8-byte header right behind the data turns everything up to the
//     new chunks into "JUNK": from here on the file is the new one.
//  4. The new chunks are copied down behind the data, out of sight in that
//     gap, with a "JUNK" header behind them reaching to the end; one more
//     8-byte header makes them the ones readers see; the form size and the
//     file length then shrink to fit.
// The file only grows by the size of the chunks for the moment of the
// write; the audio data is never touched.
WaveMarkerWrite CommitBehindData(MmioHandle h, const Plan& plan) {
  const int64_t n = static_cast<int64_t>(plan.tail.size());
  const int64_t dataEnd = plan.dataEnd;
  // Old chunks behind the data, then (from `hidden`) the new ones.
  int64_t hidden = std::max({plan.length, plan.chunksEnd, dataEnd + n + 8});
  hidden += hidden & 1;
  if (hidden > plan.chunksEnd && hidden - plan.chunksEnd < 8) hidden = plan.chunksEnd + 8;
  const int64_t grown = hidden + 8 + n;
  if (grown > kFormLimit) return WaveMarkerWrite::kTooLarge;
  if (!MmioReserveLength(h, grown)) return WaveMarkerWrite::kIoError;

  // Until step 3 a failure puts the file back the way it was.
  // The filler header may cover the first bytes of a chunk cut short.
  uint8_t oldHeader[8] = {};
  const bool filler = hidden > plan.chunksEnd;
  const int64_t covered = filler ? std::clamp<int64_t>(plan.length - plan.chunksEnd, 0, 8) : 0;
  const bool headerRead = covered == 0 || MmioReadAt(h, oldHeader, covered, plan.chunksEnd) == covered;
  bool formWritten = false;
  auto restore = [&] {
    if (formWritten) {
      uint8_t size[4];
      Set32(size, plan.formSize);
      (void)WriteAll(h, size, 4, 4);
    }
    if (covered > 0) (void)WriteAll(h, oldHeader, covered, plan.chunksEnd);
    (void)MmioTruncate(h, plan.length);
    return WaveMarkerWrite::kIoError;
  };
  if (!headerRead) return restore();
  // Step 2. An odd data chunk gets its pad byte, which old readers skip too.
  if (plan.dataSize & 1) {
    const uint8_t pad = 0;
    if (!WriteAll(h, &pad, 1, plan.dataBody + plan.dataSize)) return restore();
  }
  if (filler && !WriteHeader(h, "JUNK", hidden - plan.chunksEnd - 8, plan.chunksEnd)) return restore();
  if (!WriteHeader(h, "JUNK", n, hidden) || !WriteAll(h, plan.tail.data(), n, hidden + 8) || !MmioSync(h)) {
    return restore();
  }
  formWritten = true;
  if (!WriteFormSize(h, grown) || !MmioSync(h)) return restore();
  // Step 3: the new chunks count.
  if (!WriteHeader(h, "JUNK", hidden - dataEnd, dataEnd) || !MmioSync(h)) return restore();

  // Step 4. The file is the new one already: a failure here leaves it
  // longer than it needs to be, never wrong.
  const int64_t end = dataEnd + n;
  if (n == 0) {
    if (WriteFormSize(h, end) && MmioSync(h)) (void)MmioTruncate(h, end);
    return WaveMarkerWrite::kWritten;
  }
  if (!WriteAll(h, plan.tail.data() + 8, n - 8, dataEnd + 8) || !WriteHeader(h, "JUNK", grown - end - 8, end) ||
      !MmioSync(h)) {
    return WaveMarkerWrite::kWritten;
  }
  if (!WriteAll(h, plan.tail.data(), 8, dataEnd) || !MmioSync(h)) return WaveMarkerWrite::kWritten;
  if (WriteFormSize(h, end) && MmioSync(h)) (void)MmioTruncate(h, end);
  return WaveMarkerWrite::kWritten;
}

// The file ends with exactly the chunks to be written right behind its
// data (a save of the same set, or one whose file was made with them): it
// is left as it is, without a write or a change of its time.
bool HoldsTailAlready(MmioHandle h, const Plan& plan) {
  const int64_t n = static_cast<int64_t>(plan.tail.size());
  if (plan.length != plan.dataEnd + n || static_cast<int64_t>(plan.formSize) != plan.length - 8) return false;
  if (plan.dataSize & 1) {
    uint8_t pad = 1;
    if (MmioReadAt(h, &pad, 1, plan.dataBody + plan.dataSize) != 1 || pad != 0) return false;
  }
  std::vector<uint8_t> held(plan.tail.size());
  return n == 0 || (MmioReadAt(h, held.data(), n, plan.dataEnd) == n && held == plan.tail);
}

// Marker chunks in front of the data are blanked where they stand, which no
// sequence of small writes can make safe: the file is written anew beside
// itself and moved over the old one. This happens once, for a file this
// program did not write; later saves find the markers behind the data.
WaveMarkerWrite RewriteThroughCopy(MmioHandle source, const std::string& path, const Plan& plan) {
  const int64_t end = plan.dataEnd + static_cast<int64_t>(plan.tail.size());
  SaveTemporary copy(path);
  MmioHandle h = copy.Handle();
  if (h == nullptr || !MmioReserveLength(h, end)) return WaveMarkerWrite::kIoError;
  std::vector<uint8_t> buffer(1 << 20);
  for (int64_t at = 0; at < plan.dataEnd;) {
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(buffer.size()), plan.dataEnd - at);
    // Only the pad byte of an odd data chunk may lie past the file's end.
    const int64_t got = std::clamp<int64_t>(plan.length - at, 0, count);
    if (got > 0 && MmioReadAt(source, buffer.data(), got, at) != got) return WaveMarkerWrite::kIoError;
    std::memset(buffer.data() + got, 0, static_cast<size_t>(count - got));
    if (!WriteAll(h, buffer.data(), count, at)) return WaveMarkerWrite::kIoError;
    at += count;
  }
  for (const int64_t at : plan.blank) {
    if (!WriteAll(h, "JUNK", 4, at)) return WaveMarkerWrite::kIoError;
  }
  if (plan.dataSize & 1) {
    const uint8_t pad = 0;
    if (!WriteAll(h, &pad, 1, plan.dataBody + plan.dataSize)) return WaveMarkerWrite::kIoError;
  }
  if (!WriteAll(h, plan.tail.data(), static_cast<int64_t>(plan.tail.size()), plan.dataEnd) ||
      !WriteFormSize(h, end) || !MmioTruncate(h, end) || !copy.Commit()) {
    return WaveMarkerWrite::kIoError;
  }
  return WaveMarkerWrite::kWritten;
}

// The bodies of the "cue " chunk and of the LIST "adtl" chunk among the
// chunks of `bytes` (a run of whole chunks), empty where there is none.
void MarkerChunkBodies(const std::vector<uint8_t>& bytes, std::string* cue, std::string* adtl) {
  for (size_t pos = 0; pos + 8 <= bytes.size();) {
    const uint32_t size = Le32(bytes.data() + pos + 4);
    if (size > bytes.size() - pos - 8) break;
    const char* body = reinterpret_cast<const char*>(bytes.data() + pos + 8);
    if (std::memcmp(bytes.data() + pos, "cue ", 4) == 0 && cue->empty()) cue->assign(body, size);
    if (std::memcmp(bytes.data() + pos, "LIST", 4) == 0 && size >= 4 && std::memcmp(body, "adtl", 4) == 0 &&
        adtl->empty()) {
      adtl->assign(body, size);
    }
    pos += 8 + static_cast<size_t>(size) + (size & 1);
  }
}

}  // namespace

bool WaveFileHoldsMarkersOf(ProjektInfo* project, const std::string& path) {
  Closer file{MyOpen(path, kMmioRead, false)};
  MmioHandle h = file.h;
  if (h == nullptr) return false;
  const int64_t length = MmioLength(h);
  uint8_t form[12];
  if (MmioReadAt(h, form, 12, 0) != 12 || std::memcmp(form, "RIFF", 4) != 0 || std::memcmp(form + 8, "WAVE", 4) != 0) {
    return false;
  }
  // The file's chunks other than the audio data, in their order.
  std::vector<uint8_t> held;
  int64_t dataEnd = -1;
  for (int64_t pos = 12; pos + 8 <= length;) {
    uint8_t hdr[8];
    if (MmioReadAt(h, hdr, 8, pos) != 8) return false;
    const uint32_t size = Le32(hdr + 4);
    const int64_t next = pos + 8 + static_cast<int64_t>(size) + (size & 1);
    if (pos + 8 + static_cast<int64_t>(size) > length) break;
    if (std::memcmp(hdr, "data", 4) == 0) {
      dataEnd = next;
    } else if (std::memcmp(hdr, "cue ", 4) == 0 || std::memcmp(hdr, "LIST", 4) == 0) {
      const size_t at = held.size();
      held.resize(at + 8 + size);
      std::memcpy(held.data() + at, hdr, 8);
      if (MmioReadAt(h, held.data() + at + 8, size, pos + 8) != size) return false;
      if (size & 1) held.push_back(0);
    }
    pos = next;
  }
  if (dataEnd < 0) return false;
  std::string heldCue, heldAdtl, wantCue, wantAdtl;
  MarkerChunkBodies(held, &heldCue, &heldAdtl);
  MarkerChunkBodies(BuildWaveMetadataChunks(project, true, dataEnd), &wantCue, &wantAdtl);
  return heldCue == wantCue && heldAdtl == wantAdtl;
}

WaveMarkerWrite WriteWaveMarkerChunksToFile(ProjektInfo* project, const std::string& path,
                                            int64_t expectedDataBytes) {
  Closer file{MyOpen(path, kMmioReadWrite, false)};
  MmioHandle h = file.h;
  if (h == nullptr) return WaveMarkerWrite::kIoError;
  Plan plan;
  const int64_t length = plan.length = MmioLength(h);
  const bool ownsLoops = ProjektOwnsSampleLoopChunk(project);
  uint8_t form[12];
  if (MmioReadAt(h, form, 12, 0) != 12 || std::memcmp(form, "RIFF", 4) != 0 || std::memcmp(form + 8, "WAVE", 4) != 0) {
    return WaveMarkerWrite::kNotWave;
  }
  plan.formSize = Le32(form + 4);
  int64_t pos = 12, dataBody = -1;
  uint32_t dataSize = 0;
  while (pos + 8 <= length) {
    uint8_t hdr[8];
    if (MmioReadAt(h, hdr, 8, pos) != 8) return WaveMarkerWrite::kIoError;
    const uint32_t size = Le32(hdr + 4);
    if (std::memcmp(hdr, "data", 4) == 0) {
      dataBody = pos + 8;
      dataSize = size;
      break;
    }
    if (IsMetadataChunk(h, hdr, pos, size, ownsLoops)) plan.blank.push_back(pos);
    pos += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  if (dataBody < 0 || dataBody + dataSize > length) return WaveMarkerWrite::kNotWave;
  if (expectedDataBytes >= 0 && static_cast<int64_t>(dataSize) != expectedDataBytes) {
    return WaveMarkerWrite::kDataMismatch;
  }
  plan.dataBody = dataBody;
  plan.dataSize = dataSize;
  const int64_t dataEnd = plan.dataEnd = dataBody + dataSize + (dataSize & 1);
  // Behind the data: every complete chunk other than the marker chunks is
  // kept. "JUNK" and the zeros of a growth cut short hold nothing (a write
  // cut short may have left them); an incomplete tail lies outside any
  // chunk and goes.
  std::vector<uint8_t> kept;
  for (pos = dataEnd; pos + 8 <= length;) {
    uint8_t hdr[8];
    if (MmioReadAt(h, hdr, 8, pos) != 8) return WaveMarkerWrite::kIoError;
    const uint32_t size = Le32(hdr + 4);
    const int64_t next = pos + 8 + static_cast<int64_t>(size) + (size & 1);
    if (pos + 8 + static_cast<int64_t>(size) > length) break;
    static constexpr uint8_t kNoName[4] = {0, 0, 0, 0};
    const bool empty = std::memcmp(hdr, "JUNK", 4) == 0 || std::memcmp(hdr, kNoName, 4) == 0;
    if (!empty && !IsMetadataChunk(h, hdr, pos, size, ownsLoops)) {
      const int64_t bytes = std::min(next, length) - pos;
      const size_t at = kept.size();
      kept.resize(at + static_cast<size_t>(bytes));
      if (MmioReadAt(h, kept.data() + at, bytes, pos) != bytes) return WaveMarkerWrite::kIoError;
      if (bytes & 1) kept.push_back(0);
    }
    pos = next;
  }
  plan.chunksEnd = pos;  // where a next chunk would start
  plan.tail = BuildWaveMetadataChunks(project, true, dataEnd);
  if (dataEnd + static_cast<int64_t>(plan.tail.size()) > kFormLimit) return WaveMarkerWrite::kTooLarge;
  if (dataEnd + static_cast<int64_t>(plan.tail.size() + kept.size()) < kExtraChunkLimit) {
    plan.tail.insert(plan.tail.end(), kept.begin(), kept.end());
  } else if (!kept.empty()) {
    return WaveMarkerWrite::kTooLarge;  // nothing the file holds is dropped
  }
  if (!plan.blank.empty()) return RewriteThroughCopy(h, path, plan);
  if (HoldsTailAlready(h, plan)) return WaveMarkerWrite::kWritten;
  if (HeaderCrossesPage(dataEnd)) return RewriteThroughCopy(h, path, plan);
  return CommitBehindData(h, plan);
}

}  // namespace rx
