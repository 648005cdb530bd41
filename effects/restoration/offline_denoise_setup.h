#pragma once
// The offline denoiser's set-up files (".nrd", section "Denoising"): its own
// fourteen integer keys beside the real-time denoiser's keys of the same
// section. Reading takes the integer part of a decimal text ("50.0" -> 50).
//
// Threads: user-interface thread (reads and writes files).
#include <string>

struct OfflineDenoiseSetup {
  int audioType = 1;      // "Presaudio"
  int noiseType = 1;      // "Presnoise"
  int precision = 3;      // "Precision": the normal precision when missing
  int strengthFine = 0;   // "StrengthFine"
  int strength = 4;       // "Strength"
  int strengthLevel = 2;  // "Stren"
  int resolution = 2;     // "Res"
  int attack = 1;         // "Attack"
  int release = 10;       // "Release"
  int smooth = 1;         // "Smooth"
  int mix = 40;           // "MixVel50"; 40 = no mixing, also whenever "Mix" is present
  int drawMode = 1;       // "Histo"
  int freqScale = 1;      // "Scalex"
  int levelScale = 2;     // "Scaley"
};

// A missing file gives the defaults.
OfflineDenoiseSetup ReadOfflineDenoiseSetup(const std::string& file);
// Writes the fourteen keys in their order ("Mix" never), leaving the other
// keys of the file as they are. False when the file could not be written.
[[nodiscard]] bool WriteOfflineDenoiseSetup(const std::string& file, const OfflineDenoiseSetup& setup);
// The FFT size a resolution stands for (1 2048, 2 4096, 3 8192); 0 keeps the
// current size.
int OfflineDenoiseFftSize(int resolution);
