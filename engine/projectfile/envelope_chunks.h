#pragma once
// The chunks of a track envelope in a project file: its head ("cntr", 100
// bytes) and one chunk per point ("rubb", 24 bytes). The saver and the
// reader of the old binary formats write them alike.
//
// Any thread; the results are whole chunks (header, data, padding).

#include <cstdint>
#include <string>
#include <string_view>

namespace rx::projectfile {

// An envelope's head: its number, -1, its flags, and 0xFFFF0000 in word 24.
[[nodiscard]] std::string EnvelopeHeadChunk(int32_t number, uint32_t flags);
// One point of envelope `number`: the 64-bit position, the value rounded to
// an integer, the point word, the envelope number and the float value.
[[nodiscard]] std::string EnvelopePointChunk(int32_t number, int64_t position, int32_t rounded, uint32_t pointFlags,
                                             float value);
// True for a whole "cntr" or "rubb" chunk.
[[nodiscard]] bool IsEnvelopeChunk(std::string_view whole);

}  // namespace rx::projectfile
