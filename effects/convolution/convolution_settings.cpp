/*
 * Holds the one shared settings object and moves its gain and dry share to and from a preset file;
 * the other fields are not part of a preset.
 */
#include "effects/convolution/convolution_settings.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/profile.h"

ConvolutionSettings& GetConvolutionSettings() {
  static ConvolutionSettings settings;
  return settings;
}

bool ReadConvolutionPreset(const std::string& path, ConvolutionSettings* settings) {
  // With the error code, a path that cannot be examined gives false instead of an exception.
  std::error_code ec;
  if (!settings || !std::filesystem::is_regular_file(path, ec)) return false;
  const int gain = rx::platform::GetProfileInt(path, kConvolutionPresetSection, "db", kConvolutionPresetDefaultGain);
  const int dry = rx::platform::GetProfileInt(path, kConvolutionPresetSection, "orig", kConvolutionPresetDefaultDry);
  // Clamped before the narrowing: 70000 becomes 20, where a bare cast to 16 bits would give 4464.
  settings->gain = static_cast<int16_t>(std::clamp(gain, -40, 20));
  settings->dryShare = std::clamp(dry, 0, 100);
  return true;
}

bool WriteConvolutionPreset(const std::string& path, const ConvolutionSettings& settings) {
  // If the first key fails, the second is not tried.
  return rx::platform::WriteProfileInt(path, kConvolutionPresetSection, "db", settings.gain) &&
         rx::platform::WriteProfileInt(path, kConvolutionPresetSection, "orig", settings.dryShare);
}
