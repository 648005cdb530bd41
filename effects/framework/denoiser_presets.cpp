/*
 * Keeps the preset pair and the show mode in plain globals without a lock; an unaccepted argument
 * leaves its own setting unchanged.
 */
#include "effects/framework/denoiser_presets.h"

namespace rx {
namespace {

DenoiserPresetPair g_pair;
int g_showMode = 0;

}  // namespace

void SetDenoiserPresetFrequency(int frequency, int showMode) {
  if (frequency == 50) g_pair = {6, 50};
  if (frequency == 60) g_pair = {12, 60};
  if (showMode >= 0 && showMode <= 2) g_showMode = showMode;
}

DenoiserPresetPair GetDenoiserPresetPair() { return g_pair; }

int GetDenoiserPresetShowMode() { return g_showMode; }

}  // namespace rx
