#pragma once
// The denoiser's settings files (".nrd"): work mode, quality, audio type,
// option flags, strength, mix, the dehisser's filter quality and the noise
// print's name in section "Denoising" of a small profile file. They are the
// denoiser presets the effect rack offers.
#include <string>

class CAudioEffect;
class CVirtualDenoiser;

// The values of a settings file as read: missing keys take their defaults,
// numbers are clamped to the ranges the denoiser accepts, and the filter
// quality is derived from the audio type when the file names none.
struct NoisePrintSettings {
  int mode = -1;
  int quality = -1;
  int audioType = -1;
  int humTracking = 0;
  int adaptiveThreshold = 0;
  int subBassFilter = 0;
  double strength = 50.0;
  double mix = 12.0;
  int filterQuality = 11;
  std::string noiseSample;
};
NoisePrintSettings ParseNoisePrintSettings(const std::string& fileName);
// Whether a noise-sample name read from a file may name a file of the
// noise-print folder: a plain file name, no folder, no parent reference.
bool IsPlainNoiseSampleName(const std::string& name);

// Reads a file into the denoiser. An empty or missing name asks for a file
// (cancel: true, nothing changed); the chosen path replaces *fileName. The
// noise sample is checked before anything is applied: one that is not a
// plain name or whose file cannot be found in the noise-print folder is
// reported and answers false with the denoiser untouched. `dehisser` (may
// be null) receives the filter quality.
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
