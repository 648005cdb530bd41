#pragma once
// The least of the mixdown that wave views need: the objects of an
// arrangement over a range, with their gains and fades (no effects, no
// envelopes), rendered into a WAVE file. Sources are read through the page
// cache; 16-bit and 32-bit float sources are mixed.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

struct MixdownFormat {
  int32_t channels = 1;  // 1 or 2
  int32_t rate = 44100;
  bool floatOutput = false;  // 32-bit float; else 16-bit PCM
};

// Renders [start, end) of the arrangement into `path` (written whole or not
// at all). False when a source cannot be read, its format is not mixed here,
// or the file cannot be written. Honours ProcessRunFlag between blocks.
bool MixdownRangeToWaveFile(const ProjektInfo* arrangement, int64_t start, int64_t end, const std::string& path,
                            const MixdownFormat& format);

}  // namespace rx
