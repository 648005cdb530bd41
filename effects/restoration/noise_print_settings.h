#pragma once
// The denoiser's settings files (".nrd"): work mode, quality, audio type,
// option flags, strength, mix, the dehisser's filter quality and the noise
// print's name in section "Denoising" of a small profile file. They are the
// denoiser presets the effect rack offers.
#include <string>

class CAudioEffect;
class CVirtualDenoiser;

// Reads a file into the denoiser. An empty or missing name asks for a file
// (cancel: true, nothing changed); the chosen path replaces *fileName. A
// sample print that cannot be found is reported and answers false, with the
// values read before it set. `dehisser` (may be null) receives the filter
// quality.
bool ReadNoisePrintSettings(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, std::string* fileName);
// Asks for a file (suggesting the given name's file part, else
// "Preset.nrd"), asks before overwriting, and writes the denoiser's setting
// with `noisePrintName`; *fileName receives the path. Cancel answers true.
// `inCompound` tells whether the denoiser has a compound at all.
bool WriteNoisePrintSettings(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, bool inCompound,
                             std::string* fileName, const std::string& noisePrintName);
// Deletes the file after the user confirmed; false when it is missing, the
// user declined or the removal failed.
bool DeleteNoisePrintSettings(const std::string& fileName);
// Whether the file holds the denoiser's current setting.
bool NoisePrintSettingsMatch(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, bool inCompound,
                             const std::string& fileName);
