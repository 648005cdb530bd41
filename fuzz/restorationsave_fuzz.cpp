// Any words as the stored settings of the restoration compound: the
// sub-block walk, the members' own blocks and their extra data (the noise
// print name and spectra) must stay inside the words given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/restoration/restoration_effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> words(size / 4 + 1, 0);
  if (size >= 4) std::memcpy(words.data(), data, size / 4 * 4);
  const int32_t count = static_cast<int32_t>(size / 4);
  // Most inputs name the compound, so that the walk goes past the header.
  if (count > 1 && (words[1] & 0x100) != 0) words[1] = 203;
  CCompoundDenoisDehiss compound(203);
  (void)compound.LoadParametersFromBuffer(words.data(), count);
  int32_t length = 0;
  (void)compound.SaveParametersToBuffer(&length);
  return 0;
}
