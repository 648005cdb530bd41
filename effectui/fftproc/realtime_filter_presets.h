#pragma once
// The FFT processor's preset list: the ".frf" files of the preset folder
// that begin with one of its sections, the spectral-simulation presets
// after an empty separator entry, then the ".dhf" presets; and the files
// an entry stands for. User-interface thread (reads the folder).
#include <string>
#include <vector>

#include "effects/restoration/fft_filter_presets.h"  // PresetCompanionFile

struct FftPresetEntry {
  std::string text;   // the display name (translated, else the base name)
  std::string datum;  // the base name; ".dhf" presets keep their extension
};

// In list order. An empty entry separates the spectral-simulation presets;
// a second file whose base name or display name is listed already is left
// out.
std::vector<FftPresetEntry> ListFftProcessorPresets(const std::string& folder);

struct FftPresetFiles {
  std::string preset, companion;
};
// The preset and its curve file for an entry's datum: "<name>.dhf" with
// "<name>.dhfx", any other name as "<name>.frf" with "<name>.frfx". Empty
// paths for an empty or blank datum.
FftPresetFiles FftPresetFilesOf(const std::string& folder, const std::string& datum);
