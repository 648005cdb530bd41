// Any bytes as an effect-chain file (".cfx", ".mfx", ".ofx"): the form, the
// chain list and the plug-in chunks after it must be read inside the bytes
// given, and a chain read from them must be one that can be released.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effectui/rack/rack_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TAFXStreamInfo stream{};
  stream.flags = 16;
  stream.sampleRate = 44100;
  CAudioEffect* chain = nullptr;
  std::vector<std::string> vst;
  (void)rx::ReadChainFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), &stream, &chain, &vst);
  if (chain != nullptr) chain->Release();
  return 0;
}
