#pragma once
// The project's video link in its project file: the "vlnk" chunk (544
// bytes, little-endian): version (1), the link flags without the states of
// the running program (media open, streams loaded), the media path and the
// second text (260 bytes each, zero-padded), the SMPTE offset (int64,
// samples) and the speed factor (double). A project without a linked path
// writes no chunk.
//
// Any thread; pure functions of the record and the bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/records.h"

namespace rx::projectfile {

inline constexpr size_t kVideoLinkChunkSize = 544;
// The flags a file keeps: not "open" (0x4) nor "AVI streams loaded" (0x80).
inline constexpr uint32_t kStoredLinkFlags = ~(0x4u | 0x80u);

// The whole chunk (id, size, body), empty without a path.
[[nodiscard]] std::string VideoLinkChunk(const ProjektInfo* project);
// Reads a whole chunk into the record's link; false (the link untouched)
// for a chunk that is not one or is too short.
bool ApplyVideoLinkChunk(ProjektInfo* project, std::string_view whole);

}  // namespace rx::projectfile
