// Any bytes as an FFT filter preset: the text before the first NUL byte is
// the preset file, the rest its curve file. Whatever they hold, the filter
// curve stays finite and the learned spectrum of a spectral preset too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/restoration/fft_filter_presets.h"
#include "effects/restoration/restoration_effects.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rx::platform::ScriptedUserBridge bridge;
  static const bool installed = (rx::platform::SetUserBridge(&bridge), true);
  (void)installed;
  const std::string_view bytes = rx::fuzz::AsText(data, size);
  const size_t cut = bytes.find('\0');
  const std::string file = rx::fuzz::InputFolder() + "preset.frf";
  if (!rx::fuzz::WriteInputFile(file, bytes.substr(0, cut))) return 0;
  if (!rx::fuzz::WriteInputFile(file + "x", cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1)))
    return 0;
  rx::platform::ClearProfileCache();
  CCompoundDenoisDehiss compound(203);
  CVirtualFFT_Filter* filter = compound.Filter();
  if (filter == nullptr) return 0;
  for (int32_t rate : {0, 8000, 96000}) {
    (void)LoadFftPreset(filter, file, rate, 2048);
    for (int32_t id : {10, 28, 29}) {
      int32_t n = 0;
      const auto* v = static_cast<const float*>(filter->GetBufferData(id, 1024, &n));
      for (int32_t i = 0; v != nullptr && i < n; ++i)
        if (!std::isfinite(v[i])) std::abort();
    }
  }
  bridge.ClearQuestions();
  rx::platform::ClearProfileCache();
  return 0;
}
