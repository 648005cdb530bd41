// Any bytes as an offline denoiser set-up file (".nrd"): reading never
// fails, and a file without a precision key gets the normal precision.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/restoration/offline_denoise_setup.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = rx::fuzz::InputFolder() + "setup.nrd";
  if (!rx::fuzz::WriteInputFile(file, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  const OfflineDenoiseSetup s = ReadOfflineDenoiseSetup(file);
  const std::string none = "\x01";
  if (rx::platform::GetProfileString(file, "Denoising", "Precision", none) == none && s.precision != 3) std::abort();
  if (rx::platform::GetProfileString(file, "Denoising", "Mix", none) != none && s.mix != 40) std::abort();
  const int fft = OfflineDenoiseFftSize(s.resolution);
  if (fft != 0 && fft != 2048 && fft != 4096 && fft != 8192) std::abort();
  rx::platform::ClearProfileCache();
  return 0;
}
