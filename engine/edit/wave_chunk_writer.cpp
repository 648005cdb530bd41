/*
 * Streams metadata chunks into an open RIFF file at its current position. Marker and tempo chunks
 * arrive as ready bytes from the builders, while the INFO list is written piece by piece: a header
 * with a provisional size, the texts nested in it, then the size patched in. A create must
 * therefore be paired with an ascend before the next sibling chunk starts, and inner chunks must
 * be closed before the outer one.
 */
#include "engine/edit/wave_chunk_writer.h"

#include <cstring>
#include <vector>

#include "engine/edit/wave_chunks.h"

namespace rx {
namespace {

void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t IdWord(const char* id) {
  return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

// A short write counts as failure; an empty body succeeds without a call.
bool WriteBytes(MmioHandle file, const void* data, int64_t n) {
  return n == 0 || MyWrite(file, data, n, MmioName(file), false) == n;
}

}  // namespace

int CreateRiffChunk(MmioHandle file, RiffChunkRecord* chunk, bool list) {
  if (file == nullptr || chunk == nullptr) return 0;
  uint8_t header[12];
  Set32(header, chunk->ckid);
  Set32(header + 4, 0);
  Set32(header + 8, chunk->fccType);
  const int64_t start = MySeek(file, 0, 2);
  if (!WriteBytes(file, header, list ? 12 : 8)) return 0;
  // A LIST's contents begin with its type: the size counts it.
  chunk->dataOffset = start + 8;
  chunk->cksize = list ? 4 : 0;
  chunk->flags |= kChunkSizeOpen;
  return 1;
}

int AscendChunkFixSize(MmioHandle file, RiffChunkRecord* chunk, uint32_t /*ascendFlags*/) {
  if (file == nullptr || chunk == nullptr) return 0;
  if (chunk->flags & kChunkSizeOpen) {
    // For a chunk begun at 100 the contents start at 108 and the size word lies at 104. An INFO
    // list with the one text "Ab" measures 4 + 8 + 3 + 1 = 16 bytes, the inner pad included.
    const int64_t size = MySeek(file, 0, 2) - chunk->dataOffset;
    // A chunk's size word holds 32 bits: a larger body has no chunk.
    if (size < 0 || size > 0xFFFFFFFFll) return 0;
    uint8_t word[4];
    Set32(word, static_cast<uint32_t>(size));
    if (MmioWriteAt(file, word, 4, chunk->dataOffset - 4) != 4) return 0;
    chunk->cksize = static_cast<uint32_t>(size);
    chunk->flags &= ~kChunkSizeOpen;
  }
  const int64_t end = chunk->dataOffset + chunk->cksize;
  MySeek(file, end, 1);
  // The chunk's own pad stays out of its size word, but an enclosing list still open counts it.
  if (chunk->cksize & 1) {
    const uint8_t pad = 0;
    if (!WriteBytes(file, &pad, 1)) return 0;
  }
  return 1;
}

int WriteInfoTextChunk(const char* text, const char* id, MmioHandle file) {
  if (text == nullptr || *text == 0 || id == nullptr) return 0;
  RiffChunkRecord chunk{};
  chunk.ckid = IdWord(id);
  if (!CreateRiffChunk(file, &chunk, false)) return 0;
  const std::vector<uint8_t> body = InfoTextBytes(text);
  if (!WriteBytes(file, body.data(), static_cast<int64_t>(body.size()))) return 0;
  return AscendChunkFixSize(file, &chunk, 0);
}

int WriteWaveMarkerChunks(ProjektInfo* project, MmioHandle file, void* /*reserved*/, bool withMarkers) {
  if (project == nullptr || file == nullptr) return 0;
  const int64_t start = MySeek(file, 0, 2);
  if (withMarkers) {
    const std::vector<uint8_t> marks = BuildCueAndLoopChunks(project, start);
    if (!WriteBytes(file, marks.data(), static_cast<int64_t>(marks.size()))) return 0;
  }
  RiffChunkRecord info{};
  info.ckid = IdWord("LIST");
  info.fccType = IdWord("INFO");
  if (!CreateRiffChunk(file, &info, true)) return 0;
  for (int slot = 0; slot < kInfoTextSlots; ++slot) {
    const char* text = project->pi_InfoTexts[slot];
    // Empty slots are skipped here because WriteInfoTextChunk answers 0 for them, which would pass
    // for a failed write.
    if (text == nullptr || *text == 0) continue;
    if (!WriteInfoTextChunk(text, kInfoTextIds[slot], file)) return 0;
  }
  if (!AscendChunkFixSize(file, &info, 0)) return 0;
  const std::vector<uint8_t> tempo = BuildTempoChunks(project);
  return WriteBytes(file, tempo.data(), static_cast<int64_t>(tempo.size())) ? 1 : 0;
}

}  // namespace rx
