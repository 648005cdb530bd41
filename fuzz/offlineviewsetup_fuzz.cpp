// Any bytes as the offline denoiser's noise-spectrum view set-up: the text
// before the first NUL byte is the ".eff" file, the rest its curve file.
// Whatever they hold, the view and the run keep an FFT size and a precision
// the run can use, the curves hold the view's N, the level range stays
// finite, and every curve stays finite.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = rx::fuzz::AsText(data, size);
  const size_t cut = bytes.find('\0');
  const std::string file = rx::fuzz::InputFolder() + "view.eff";
  if (!rx::fuzz::WriteInputFile(file, bytes.substr(0, cut))) return 0;
  if (!rx::fuzz::WriteInputFile(file + "x", cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1)))
    return 0;
  rx::platform::ClearProfileCache();
  OfflineSettings() = OfflineSpectralSettings{};
  OfflineBuffers() = OfflineSpectralBuffers{};
  OfflineDenoiserView() = OfflineDenoiserViewState{};
  OfflineSettings().Resolution = 2048;
  OfflineViewSettings().Resolution = 2048;
  if (!AllocOfflineSpectralBuffers()) return 0;
  // Analysis curves as a view analysis leaves them (at least 1.0).
  for (float* c : {OfflineBuffers().inStatic, OfflineBuffers().inStart, OfflineBuffers().inEnd})
    for (int32_t i = 0; i < 1024; ++i) c[i] = 1.0f + static_cast<float>(i);
  (void)LoadOfflineViewSetup(file);
  const OfflineSpectralSettings& s = OfflineViewSettings();
  for (const OfflineSpectralSettings* k : {&s, static_cast<const OfflineSpectralSettings*>(&OfflineSettings())})
    if (!IsOfflineFftSize(k->Resolution) || !IsOfflineFilterPrecision(k->Filter_Precision)) std::abort();
  // The view analysis writes N/2 bins: the curves must hold them.
  if (OfflineBuffers().allocated && OfflineBuffers().allocatedSize < s.Resolution) std::abort();
  if (!std::isfinite(OfflineDenoiserView().spektrMin) || !std::isfinite(OfflineDenoiserView().spektrMax)) std::abort();
  const OfflineSpectralBuffers& b = OfflineBuffers();
  if (b.allocated) {
    const int32_t half = std::min(s.Resolution, b.allocatedSize) / 2;
    for (const float* c : {b.filterStatic, b.filterStart, b.filterEnd, b.outStatic, b.outStart, b.outEnd})
      for (int32_t i = 0; i < half; ++i)
        if (!std::isfinite(c[i])) std::abort();
  }
  FreeOfflineSpectralBuffers();
  rx::platform::ClearProfileCache();
  return 0;
}
