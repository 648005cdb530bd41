/*
 * Turns the view record into bytes and back, least significant byte first, so that the result does
 * not depend on the machine's byte order. Reader and writer must keep the same order: seven words,
 * then the eleven of the placement from byte 28.
 */
#include "io/mixer/mixer_view_state.h"

#include <cstring>

namespace rx {
namespace {
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

bool ReadMixerViewState(const uint8_t* bytes, size_t size, MixerViewState* s) {
  // A longer buffer is accepted; bytes after the first 72 are ignored.
  if (!bytes || !s || size < kMixerViewStateBytes) return false;
  MixerViewState v;
  v.flags = Get32(bytes);
  v.first_strip = int32_t(Get32(bytes + 4));
  v.visible_plus_one = int32_t(Get32(bytes + 8));
  v.master_plus_one = int32_t(Get32(bytes + 12));
  v.mode = Get32(bytes + 16);
  v.mixer_height = int32_t(Get32(bytes + 20));
  const uint32_t scaleBits = Get32(bytes + 24);
  // The float's bits are copied, not converted: 1.0f travels as 0x3F800000.
  std::memcpy(&v.scale_y, &scaleBits, 4);
  for (int i = 0; i < 11; ++i) v.placement[i] = int32_t(Get32(bytes + 28 + 4 * size_t(i)));
  *s = v;
  return true;
}

std::vector<uint8_t> WriteMixerViewState(const MixerViewState& s) {
  std::vector<uint8_t> out;
  out.reserve(kMixerViewStateBytes);
  Put32(&out, s.flags);
  Put32(&out, uint32_t(s.first_strip));
  Put32(&out, uint32_t(s.visible_plus_one));
  Put32(&out, uint32_t(s.master_plus_one));
  Put32(&out, s.mode);
  Put32(&out, uint32_t(s.mixer_height));
  uint32_t scaleBits;
  std::memcpy(&scaleBits, &s.scale_y, 4);
  Put32(&out, scaleBits);
  for (int32_t w : s.placement) Put32(&out, uint32_t(w));
  return out;
}

}  // namespace rx
