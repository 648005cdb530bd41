/*
 * Builds the chunks of an envelope word by word, each function returning one finished chunk, and
 * recognises such chunks by their id.
 */
#include "engine/projectfile/envelope_chunks.h"

#include <bit>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projectfile {

namespace {

constexpr int32_t kHeadWords = 25;  // 100 bytes
constexpr int32_t kHeadMarkWord = 24;

}  // namespace

std::string EnvelopeHeadChunk(int32_t number, uint32_t flags) {
  RiffWriter w;
  w.BeginChunk("cntr");
  w.WriteI32(number);
  w.WriteI32(-1);
  w.WriteI32(static_cast<int32_t>(flags));
  for (int32_t word = 3; word < kHeadMarkWord; ++word) w.WriteI32(0);
  w.WriteI32(static_cast<int32_t>(0xFFFF0000u));
  static_assert(kHeadMarkWord + 1 == kHeadWords);
  w.End();
  return w.Take();
}

std::string EnvelopePointChunk(int32_t number, int64_t position, int32_t rounded, uint32_t pointFlags, float value) {
  RiffWriter w;
  w.BeginChunk("rubb");
  // Going through unsigned keeps the bit pattern when the position is split, low word first: -1
  // becomes two words of 0xFFFFFFFF.
  const auto bits = static_cast<uint64_t>(position);
  w.WriteI32(static_cast<int32_t>(static_cast<uint32_t>(bits)));
  w.WriteI32(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
  w.WriteI32(rounded);
  w.WriteI32(static_cast<int32_t>(pointFlags));
  w.WriteI32(number);
  // The float's bits are stored; a numeric cast would turn 1.5 into 1.
  w.WriteI32(std::bit_cast<int32_t>(value));
  w.End();
  return w.Take();
}

bool IsEnvelopeChunk(std::string_view whole) {
  // Only the id is compared; the size and data of the chunk are not looked at.
  return whole.size() >= 4 && (whole.substr(0, 4) == "cntr" || whole.substr(0, 4) == "rubb");
}

}  // namespace rx::projectfile
