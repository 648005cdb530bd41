#pragma once
// Writing a project's markers back into an existing WAVE file: the marker
// chunks go right behind the data chunk, other chunks that stood there are
// kept behind them, and the file ends where the RIFF form ends.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

enum class WaveMarkerWrite {
  kWritten,
  kNotWave,      // not a RIFF "WAVE" form, or no complete data chunk
  kDataMismatch, // the data chunk does not hold `expectedDataBytes`
  kTooLarge,     // the chunks would take the form past its 4 GiB limit
  kIoError,
};

// Replaces the metadata chunks of the file ("cue ", LIST "adtl" and
// "INFO", "tuno", "chrp", and "smpl" where the project holds the loop) with
// the project's; the entries take the cue ids written. Old ones in front
// of the data chunk become "JUNK" so that readers see one set.
// `expectedDataBytes` >= 0 makes sure the file still holds the data the
// caller has open; -1 skips that check. The audio data is never touched,
// and a kill or a full disk at any moment leaves the whole old file or the
// whole new one (kIoError: the old one). Not on the audio thread.
WaveMarkerWrite WriteWaveMarkerChunksToFile(ProjektInfo* project, const std::string& path,
                                            int64_t expectedDataBytes);

// Whether the file's "cue " and LIST "adtl" chunks are those a write of the
// project's markers and ranges would make: an open of the file alone then
// finds them. Only reads. Not on the audio thread.
[[nodiscard]] bool WaveFileHoldsMarkersOf(ProjektInfo* project, const std::string& path);

}  // namespace rx
