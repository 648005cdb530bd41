#include "io/services/mixer_strips.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

namespace {
constexpr const char* kMixerWindow = "The mixer window";
}  // namespace

MixerStrip* HasMixerStrip(const SampleInfo*) { return nullptr; }

// Without strips there is nothing to remove.
void DestroyMixerStrips(ProjektInfo*) {}

int RebuildMixerStrips(ProjektInfo*) { return RefuseUnbuiltCommand(kMixerWindow, 34408); }

int GetMixerStripOption(const ProjektInfo*) { return -1; }

int ToggleMixerStripOption(ProjektInfo*) {
  (void)RefuseUnbuiltCommand(kMixerWindow, 33878);
  return -1;
}

int ResetMixerStripAuxSends(ProjektInfo*) { return RefuseUnbuiltCommand(kMixerWindow, 33885); }

int SetMixerControlOnSelectedTracks(ProjektInfo*, int on) { return RefuseUnbuiltCommand(kMixerWindow, on ? 42063 : 42064); }

int GetMonitorMode(const ProjektInfo*) { return 0; }

int SetMonitorMode(ProjektInfo*, int) { return RefuseUnbuiltCommand(kMixerWindow, 39824); }

int GetMultiDeviceMode(const ProjektInfo*) { return 1; }

int SetMultiDeviceMode(ProjektInfo*, int) { return RefuseUnbuiltCommand(kMixerWindow, 33001); }

}  // namespace rx
