#pragma once
// What wave views need of the mixdown: a range of an arrangement rendered
// into a WAVE file by the one mixdown, through the renderer that plays.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

struct MixdownFormat {
  int32_t channels = 1;  // 1 or 2
  int32_t rate = 44100;
  bool floatOutput = false;  // 32-bit float; else PCM of `bits`
  int32_t bits = 16;         // 8, 16, 24 or 32 (PCM)
};

// Renders [start, end) of the arrangement into `path` (written whole or not
// at all), without asking and without result windows. False when the
// render or the file fails. The arrangement's range is put back.
bool MixdownRangeToWaveFile(const ProjektInfo* arrangement, int64_t start, int64_t end, const std::string& path,
                            const MixdownFormat& format, int* error = nullptr);

}  // namespace rx
