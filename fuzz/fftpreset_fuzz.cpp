// Any bytes as an FFT filter preset (the filter's own reader and the FFT
// processor dialog's): the text before the first NUL byte is the preset
// file, the rest its curve file. Whatever they hold, the filter
// curve stays finite and the learned spectrum of a spectral preset too.
// The same pair is read as the offline FFT filter's state and presets
// (.tfi/.tfix, .fff/.ffx, .frf/.frfx), as the settings pane's set-up and
// as the offline dehisser's .deh and .dhf/.dhfx presets: the settings stay
// ones a run can use and every curve stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_files.h"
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
    (void)ReadFftProcessorPreset(filter, file, file + "x", rate, 2048);
    for (int32_t id : {10, 28, 29}) {
      int32_t n = 0;
      const auto* v = static_cast<const float*>(filter->GetBufferData(id, 1024, &n));
      for (int32_t i = 0; v != nullptr && i < n; ++i)
        if (!std::isfinite(v[i])) std::abort();
    }
  }
  bridge.ClearQuestions();
  rx::platform::ClearProfileCache();

  // The offline dialogs' readers on the same pair of files.
  const std::string folder = rx::fuzz::InputFolder();
  const std::string text(bytes.substr(0, cut));
  const std::string curve = cut == std::string_view::npos ? std::string() : std::string(bytes.substr(cut + 1));
  OfflineSettings() = OfflineSpectralSettings{};
  OfflineBuffers() = OfflineSpectralBuffers{};
  auto checkCurves = [] {
    const OfflineSpectralBuffers& b = OfflineBuffers();
    if (!b.allocated) return;
    const int32_t half = b.allocatedSize / 2;
    for (const float* c : {b.filterStatic, b.filterStart, b.filterEnd, b.outStatic, b.outStart, b.outEnd})
      for (int32_t i = 0; i < half; ++i)
        if (!std::isfinite(c[i])) std::abort();
  };
  auto checkSettings = [] {
    const OfflineSpectralSettings& s = OfflineSettings();
    if (!IsOfflineFftSize(s.Resolution) || !IsOfflineFilterPrecision(s.Filter_Precision)) std::abort();
    if (!std::isfinite(s.Vol) || !std::isfinite(s.absorption) || !std::isfinite(s.levelFigure)) std::abort();
    if (!std::isfinite(OfflineBuffers().appliedLevel) || OfflineBuffers().appliedLevel <= 0.0f) std::abort();
  };
  for (const char* ext : {".fff", ".frf"}) {
    const std::string path = folder + "offline" + ext;
    if (!rx::fuzz::WriteInputFile(path, text) || !rx::fuzz::WriteInputFile(PresetCurvePathForRead(path), curve))
      return 0;
    rx::platform::ClearProfileCache();
    std::string message;
    (void)LoadOfflineFftPreset(path, &message);
    checkSettings();
    checkCurves();
    float level = 1.0f;
    (void)ReadSpectralFilterSettings(path, &OfflineSettings(), &level);
    (void)ReadSpectralFilterCurves(PresetCurvePathForRead(path), PresetCurves::kByEditMode);
    checkSettings();
    checkCurves();
    // The settings pane's own set-up file, with its companion fallback.
    rx::platform::ClearProfileCache();
    (void)ReadOfflineFftSetup(path);
    checkSettings();
    checkCurves();
  }
  for (const char* ext : {".deh", ".dhf"}) {
    const std::string path = folder + "dehiss" + ext;
    if (!rx::fuzz::WriteInputFile(path, text) || !rx::fuzz::WriteInputFile(path + "x", curve)) return 0;
    rx::platform::ClearProfileCache();
    if (ext[1] == 'd' && ext[2] == 'e') {
      (void)ReadDehPreset(path, DehRead::kFromList);
      (void)ReadDehPreset(path, DehRead::kFromLoad);
    } else {
      (void)ReadDhfPreset(path);
    }
    checkSettings();
    checkCurves();
  }
  FreeOfflineSpectralBuffers();
  rx::platform::ClearProfileCache();
  return 0;
}
