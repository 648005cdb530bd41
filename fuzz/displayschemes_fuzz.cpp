// Any bytes as a display scheme of the spectral cleaning view (".scv",
// section "SpectralClean"): the scheme read keeps a palette name within its
// length, a finite brightness and contrast and an FFT size the view can
// round, whatever the text holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effectui/denoise/region_cleaning_dialog.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = rx::fuzz::InputFolder();
  if (!rx::fuzz::WriteInputFile(folder + "scheme.scv", rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  const std::vector<DisplayScheme> schemes = CDSP16::LoadDisplaySchemes(folder);
  if (schemes.size() != 1 || schemes[0].name != "scheme") std::abort();
  const DisplayScheme& s = schemes[0];
  if (s.colorFile.size() > 99 || !std::isfinite(s.brightness) || !std::isfinite(s.contrast) || s.fftSize < 0 ||
      s.fftSize > 65536)
    std::abort();
  rx::fuzz::ClearInputFolder();
  rx::platform::ClearProfileCache();
  return 0;
}
