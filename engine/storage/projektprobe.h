#pragma once
// A look at the first header chunk of a project file without loading it.
#include <cstdint>
#include <string>

namespace rx {

inline constexpr int kProbeChannels = 1;    // "SHDP", "SRAP": channels; "SVIP": tracks
inline constexpr int kProbeLegacyBits = 2;  // "SHDP": the legacy bits word
inline constexpr int kProbeLength = 3;      // "SHDP": the stored length in frames
inline constexpr int kProbeFileFlags = 4;   // "SHDP": the sample-mode flags of the channels

// Reads only the first chunk of the "WOLB" form at `path`. 0 when the file
// is no project file, the chunk does not carry what is asked, or a read
// fails. `sampleFile` (optional) receives the sample file name stored in a
// "SHDP" header (empty when the header record is not of full size: another
// writer's record, whose name cannot be trusted). The name is the file's
// own text: callers that act on it must keep it inside their folder.
int64_t ProbeProjektFileHeader(const std::string& path, int what,
                               std::string* sampleFile = nullptr);

}  // namespace rx
