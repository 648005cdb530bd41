/*
 * Packs a project's video link into a fixed 544-byte body and unpacks it again, both directions
 * using the same byte offsets. Numbers pass through shifts, so the stored layout does not depend
 * on the host's byte order. The reader checks pointer, length, id and version before it writes its
 * first field, so a refused chunk leaves the record as it was.
 */
#include "engine/projectfile/video_link_chunk.h"

#include <cstring>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {
namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void PutText(uint8_t* p, const char* text) {
  // Stopping at 259 bytes leaves the field's last byte alone; the caller's zeroed buffer supplies
  // terminator and padding.
  const size_t n = strnlen(text, 259);
  std::memcpy(p, text, n);
}

}  // namespace

std::string VideoLinkChunk(const ProjektInfo* p) {
  if (p == nullptr || p->pi_MediaPath[0] == 0) return {};
  uint8_t b[kVideoLinkChunkSize] = {};
  Put32(b, 1);
  Put32(b + 4, p->pi_LinkFlags & kStoredLinkFlags);
  PutText(b + 8, p->pi_MediaPath);
  PutText(b + 268, p->pi_MediaPath2);
  Put64(b + 528, static_cast<uint64_t>(p->pi_SmpteOffset));
  uint64_t factor = 0;
  // Zero, a negative factor or NaN fails the comparison and is stored as 1.0.
  const double f = p->pi_SpeedFactor > 0 ? p->pi_SpeedFactor : 1.0;
  std::memcpy(&factor, &f, sizeof factor);
  Put64(b + 536, factor);
  return WholeChunk("vlnk", b, sizeof b);
}

bool ApplyVideoLinkChunk(ProjektInfo* p, std::string_view whole) {
  // Id and size take 8 bytes, so at least 552 are needed; surplus bytes are ignored.
  if (p == nullptr || whole.size() < 8 + kVideoLinkChunkSize || whole.substr(0, 4) != "vlnk") return false;
  const auto* b = reinterpret_cast<const uint8_t*>(whole.data()) + 8;
  if (Get32(b) != 1) return false;
  // The whole flag word is replaced, so bits 0x4 and 0x80 end up clear even if they were set.
  p->pi_LinkFlags = Get32(b + 4) & kStoredLinkFlags;
  std::memcpy(p->pi_MediaPath, b + 8, 259);
  p->pi_MediaPath[259] = 0;
  std::memcpy(p->pi_MediaPath2, b + 268, 259);
  p->pi_MediaPath2[259] = 0;
  p->pi_SmpteOffset = static_cast<int64_t>(Get64(b + 528));
  const uint64_t bits = Get64(b + 536);
  double f = 0;
  std::memcpy(&f, &bits, sizeof f);
  // A factor no link can have (0, negative, not a number) counts as 1.
  p->pi_SpeedFactor = f > 0 && f < 1e6 ? f : 1.0;
  return true;
}

}  // namespace rx::projectfile
