// Any bytes as an effect-chain file (".cfx", ".mfx", ".ofx"): the form, the
// chain list and the plug-in chunks after it must be read inside the bytes
// given, and a chain read from them must be one that can be released after
// the load brought its older spectral members up to date.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/services/projfile_effects.h"
#include "effectui/rack/rack_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TAFXStreamInfo stream{};
  stream.flags = 16;
  stream.sampleRate = 44100;
  CAudioEffect* chain = nullptr;
  std::vector<std::string> vst;
  (void)rx::ReadChainFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), &stream, &chain, &vst);
  if (chain != nullptr) {
    // The first byte picks the chain kind, as a master or an object load.
    (void)rx::effects::UpgradeLoadedChain(
        chain, size > 0 && (data[0] & 1) ? rx::effects::kChainKindObject : rx::effects::kChainKindMaster);
    chain->Release();
  }
  return 0;
}
