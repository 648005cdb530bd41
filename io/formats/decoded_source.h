#pragma once
// Whether a wave project's audio was decoded from a compressed or
// read-only file (MP3, MPEG, Ogg Vorbis, AIFF, a reader's file), and the
// name of that file's format for captions. Any thread; reads the flags only.
#include <string>

#include "engine/core/records.h"

namespace rx {

[[nodiscard]] bool IsProjectSourceDecoded(const ProjektInfo* project);
// "MP3", "MPEG", "Ogg Vorbis", "AIFF" or "24 Bit PCM" (a reader's file);
// empty for a project that is not decoded.
[[nodiscard]] std::string DecodedSourceFormatName(const ProjektInfo* project);

}  // namespace rx
