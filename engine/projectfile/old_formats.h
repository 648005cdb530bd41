#pragma once
// The binary project formats that preceded the RIFF form: "WOLB" followed by
// "PLAY", "VIP ", "VIP2" or "VIP3". Read only; the result is the same
// document a RIFF virtual project gives. Every count and name is bounded by
// the bytes actually present.

#include <string_view>

#include "engine/projectfile/project_file.h"

namespace rx::projectfile {

enum class OldProjectFormat { kNone, kPlay, kVip, kVip2, kVip3 };

OldProjectFormat ProbeOldProjectFormat(std::string_view bytes);

ProjectReadResult ReadOldProjectBytes(std::string_view bytes, const ProjectReadOptions& options = {});

// Any virtual project file, RIFF or old binary.
ProjectReadResult ReadPlayListProjectBytes(std::string_view bytes, const ProjectReadOptions& options = {});

}  // namespace rx::projectfile
