#pragma once
// The convolution's settings, one set for the program's run, shared by the
// dialog, the preview and the range run; and its ".cvl" preset files.
// User-interface thread.
#include <cstdint>
#include <string>

struct ConvolutionSettings {
  int16_t gain = -10;     // dB, -40..20
  int32_t dryShare = 0;   // percent of the unprocessed signal added, 0..100
  int32_t room[5] = {100, 100, 100, 0, 0};  // carried by the dialog only
  int32_t activePreset = 0;
  int32_t lastResponse = 0;
  char impulseName[260] = "Impulseresponse";
};

ConvolutionSettings& GetConvolutionSettings();

inline constexpr const char* kConvolutionPresetSection = "Convolution";
inline constexpr int kConvolutionPresetDefaultGain = -10;
inline constexpr int kConvolutionPresetDefaultDry = 50;
// Reads "db" and "orig" of a preset file into the settings (a missing key
// gives -10 dB and 50 %; values are held in their ranges). False when the
// file does not exist (nothing is read).
bool ReadConvolutionPreset(const std::string& path, ConvolutionSettings* settings);
// Writes both keys. False when the file could not be written.
bool WriteConvolutionPreset(const std::string& path, const ConvolutionSettings& settings);
