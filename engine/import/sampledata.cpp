#include "engine/import/sampledata.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/lists.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"

namespace rx {

bool IsMemorySample(const SampleInfo* s) { return (s->si_Flags & kSiRam) != 0; }

namespace {

bool CopyBlocks(SampleInfo* s, int64_t pos, uint8_t* buf, int64_t bytes, bool write) {
  const int64_t end = pos + bytes;
  int64_t done = 0;
  for (BlockEntry* b = FindBlockForByte(s, pos); b && pos + done < end; b = ListNextAs(b)) {
    if (b->be_EndByte <= pos + done || b->be_FirstByte >= end) continue;
    if (b->be_Memory == nullptr) return false;
    const int64_t from = std::max(pos + done, b->be_FirstByte);
    const int64_t to = std::min(end, b->be_EndByte);
    uint8_t* mem = b->be_Memory + (from - b->be_FirstByte);
    if (write) {
      std::memcpy(mem, buf + (from - pos), static_cast<size_t>(to - from));
    } else {
      std::memcpy(buf + (from - pos), mem, static_cast<size_t>(to - from));
    }
    done = to - pos;
  }
  return done == bytes;
}

}  // namespace

bool ReadSampleValues(SampleInfo* s, int64_t pos, void* buffer, int64_t bytes) {
  if (s == nullptr || pos < 0 || bytes < 0 || pos + bytes > SampleDataBytes(s)) return false;
  if (bytes == 0) return true;
  auto* b = static_cast<uint8_t*>(buffer);
  if (IsMemorySample(s)) return CopyBlocks(s, pos, b, bytes, false);
  // The file is read past the cache: what the cache holds unwritten goes
  // to the file first.
  WriteAllPagesForSI(nullptr, s, 0);
  if (ReadSampleData(s, b, pos, bytes, true) != bytes) return false;
  if (s->si_Width == 1) FlipSign8(b, static_cast<size_t>(bytes));
  return true;
}

bool WriteSampleValues(SampleInfo* s, int64_t pos, const void* buffer, int64_t bytes) {
  if (s == nullptr || pos < 0 || bytes < 0 || pos + bytes > SampleDataBytes(s)) return false;
  if (bytes == 0) return true;
  auto* b = const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer));
  if (IsMemorySample(s)) return CopyBlocks(s, pos, b, bytes, true);
  // The file is written past the cache: unwritten pages go first, so that a
  // later write-back cannot overwrite these values, and the pages that
  // held the old values are dropped afterwards. A disk that refuses them
  // refuses this write too: a page left changed would later win.
  if (!WriteAllPagesForSI(nullptr, s, 0)) return false;
  bool ok;
  if (s->si_Width == 1) {
    // The disk form of 8-bit values is unsigned; flip a copy, not the
    // caller's, in a buffer the thread keeps for its next chunk.
    thread_local std::vector<uint8_t> tmp;
    if (tmp.size() < static_cast<size_t>(bytes)) tmp.resize(static_cast<size_t>(bytes));
    std::memcpy(tmp.data(), b, static_cast<size_t>(bytes));
    FlipSign8(tmp.data(), static_cast<size_t>(bytes));
    ok = WriteSampleData(s, tmp.data(), pos, bytes, true) == bytes;
  } else {
    ok = WriteSampleData(s, b, pos, bytes, true) == bytes;
  }
  const int64_t w = s->si_Width > 0 ? s->si_Width : 1;
  if (ok) MarkBlocksReadable(s, pos / w, (pos + bytes) / w - 1);
  DropCleanPagesForSI(s);
  return ok;
}

void FlushProjektPages(ProjektInfo* project) {
  if (project != nullptr) WriteAllPagesForProjekt(project);
}

SampleInfo* GetProjektSample(ProjektInfo* project, int n) {
  if (project == nullptr || n < 0) return nullptr;
  SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int i = 0; s != nullptr && i < n; ++i) s = ListNextAs(s);
  return s;
}

void SwapBytes16(void* data, size_t count) {
  auto* p = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

void FlipSign8(void* data, size_t count) {
  auto* p = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(p[i] ^ 0x80);
}

void Packed24ToFloat(const uint8_t* in, float* out, size_t count, bool littleEndian, float extra) {
  const float scale = extra / 8388608.0f;
  for (size_t i = 0; i < count; ++i, in += 3) {
    uint32_t v = littleEndian ? (in[0] | in[1] << 8 | in[2] << 16)
                              : (in[2] | in[1] << 8 | in[0] << 16);
    int32_t s = static_cast<int32_t>(v << 8) >> 8;
    out[i] = static_cast<float>(s) * scale;
  }
}

void Int32ToFloat(void* data, size_t count) {
  auto* p = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) {
    int32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    const float f = static_cast<float>(static_cast<double>(v) / 2147483648.0);
    std::memcpy(p + 4 * i, &f, 4);
  }
}

void ScaleBy16(float* data, size_t count) {
  for (size_t i = 0; i < count; ++i) data[i] *= 16.0f;
}

uint32_t ScrambleMask(uint32_t key) {
  // A fixed permutation of the 32 bit positions (bit i goes to 7*i+3 mod 32)
  // and a fixed constant.
  uint32_t m = 0;
  for (int i = 0; i < 32; ++i) {
    if (key & (1u << i)) m |= 1u << ((7 * i + 3) & 31);
  }
  return m ^ 0x5A3C96E1u;
}

void ApplyScramble(void* data, size_t bytes, uint32_t key) {
  if (key == 0) return;
  const uint32_t mask = ScrambleMask(key);
  auto* p = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(p[i] ^ (mask >> (8 * (i & 3))));
}

}  // namespace rx
