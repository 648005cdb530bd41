#pragma once
// Files written before the master effect chain existed kept the master
// dehisser, FFT filter and multiband enhancer as plain fields; on loading
// they become settings of the members of the master chain.

#include <array>
#include <cstdint>

class CAudioEffect;

namespace rx::projectfile {

struct OldMasterSettings {
  uint32_t flags = 0;  // bit 18: dehisser and FFT filter on; bit 19: enhancer on
  int32_t dehiss1 = 0, dehiss2 = 0, dehissOff = 0, dehissMode = 0;
  int32_t filterOff = 0, filter1 = 0, filterMode = 0;
  float filter2 = 0;
  // Enhancer fields 1 to 17 as values (the integer fields converted).
  std::array<float, 17> enhancer{};
  std::array<float, 1024> filterCurve{};
};

// False without a chain; members missing from the chain are skipped.
bool ConvertOldMasterSettings(CAudioEffect* masterChain, const OldMasterSettings& old);

}  // namespace rx::projectfile
