// Any bytes as a denoiser settings file (".nrd"): the values read must stay
// in the ranges the denoiser accepts, finite, and the noise-sample name
// within its length, whatever the text holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/restoration/print_profile_file.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = rx::fuzz::InputFolder() + "preset.nrd";
  if (!rx::fuzz::WriteInputFile(file, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  const NoisePrintSettings v = ParseNoisePrintSettings(file);
  const bool inRange = v.mode >= -1 && v.mode <= 1 && v.quality >= -1 && v.quality <= 1 && v.audioType >= -1 &&
                       v.audioType <= 3 && (v.humTracking | v.adaptiveThreshold | v.subBassFilter) >= 0 &&
                       (v.humTracking | v.adaptiveThreshold | v.subBassFilter) <= 1 && std::isfinite(v.strength) &&
                       std::isfinite(v.mix) && v.noiseSample.size() <= 99;
  if (!inRange) std::abort();
  // A plain name never reaches outside the folder it is joined to.
  if (IsPlainNoiseSampleName(v.noiseSample) && v.noiseSample.find_first_of("/\\") != std::string::npos) std::abort();
  rx::platform::ClearProfileCache();
  return 0;
}
