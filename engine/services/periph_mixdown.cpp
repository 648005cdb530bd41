#include "engine/services/periph_mixdown.h"

#include "engine/core/records.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_commands.h"
#include "engine/project/projects.h"

namespace rx {

bool MixdownRangeToWaveFile(const ProjektInfo* arrangement, int64_t start, int64_t end, const std::string& path,
                            const MixdownFormat& format, int* error) {
  if (error != nullptr) *error = 0;
  if (arrangement == nullptr || end <= start || format.channels < 1 || format.channels > 2) return false;
  // The mixdown marks the range it renders in the project and puts it back.
  auto* a = const_cast<ProjektInfo*>(arrangement);
  const RangeInfo saved = a->pi_RangeInfo;
  a->pi_RangeInfo.ri_Left = start;
  a->pi_RangeInfo.ri_Right = end;
  BounceOutcome made;
  {
    QuietBounceScope quiet;
    // PCM wider or narrower than 16 bits, and float, are written as they
    // are asked for, also by a program that processes in 16 bits.
    uint32_t options = kBounceKeepRange | kBounceKeepWidth;
    if (!format.floatOutput && format.bits == 24) options |= kBounce24Bit;
    if (!format.floatOutput && format.bits == 32) options |= kBounce32Bit;
    if (!format.floatOutput && format.bits == 8) options |= kBounce8Bit;
    made = BounceWithOutcome(a, 0, 1, 1, 0, format.floatOutput ? 1 : 0, path.c_str(), 1, nullptr, kAudioKindWave,
                             nullptr, format.channels == 1 ? 3 : 0, options, format.rate, -1);
  }
  a->pi_RangeInfo = saved;
  if (made.result != nullptr) CloseProjekt(made.result, 0);
  if (error != nullptr) *error = made.error;
  return made.made;
}

}  // namespace rx
