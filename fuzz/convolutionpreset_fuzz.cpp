// Any bytes as a convolution preset (".cvl") read into the convolution's
// settings: the gain stays in -40..20 dB and the dry share in 0..100 %.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/convolution/convolution_settings.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.cvl";
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  ConvolutionSettings s;
  if (!ReadConvolutionPreset(path, &s)) return 0;
  if (s.gain < -40 || s.gain > 20 || s.dryShare < 0 || s.dryShare > 100) std::abort();
  return 0;
}
