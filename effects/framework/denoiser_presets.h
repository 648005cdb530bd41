#pragma once
// The mains frequency the denoiser's hum presets start from, as the
// installation chose it: 50 Hz gives the preset pair (6, 50), 60 Hz the pair
// (12, 60). Set once at start before any worker thread exists; read by the
// denoiser dialogs on the user-interface thread.

namespace rx {

struct DenoiserPresetPair {
  int preset = 6;
  int frequency = 50;
};

// 50 or 60 sets the pair, any other frequency leaves it; a show mode of 0,
// 1 or 2 is taken, any other is ignored.
void SetDenoiserPresetFrequency(int frequency, int showMode);
[[nodiscard]] DenoiserPresetPair GetDenoiserPresetPair();
[[nodiscard]] int GetDenoiserPresetShowMode();

}  // namespace rx
