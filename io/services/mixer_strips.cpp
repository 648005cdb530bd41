/*
 * Connects project-level calls to the mixer's strips, aux sends and master chain. Most functions
 * pass straight through to the mixer modules; settings that are not built are refused through
 * RefuseUnbuiltCommand, and their getters give fixed values. Only the control value sink is kept
 * here.
 */
#include "io/services/mixer_strips.h"

#include <atomic>

#include "effects/framework/audio_effect.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/unbuilt_commands.h"
#include "engine/project/project_io.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/project_mixer.h"

namespace rx {

namespace {
constexpr const char* kMixerWindow = "The mixer window";
constexpr int kMultibandEnhancer = 235, kMiddleWidth = 13;
// Null until a sink is set. It is atomic, and the user loads it once into a local, so the pointer
// tested is the one called.
std::atomic<MixerControlValueSink> g_controlSink{nullptr};
}  // namespace

void SetMixerControlValueSink(MixerControlValueSink sink) { g_controlSink.store(sink); }

void SyncMixerStereoWidth(ProjektInfo* project) {
  const MixerControlValueSink sink = g_controlSink.load();
  // Only the project the mixer currently shows may move its width control.
  if (sink == nullptr || project == nullptr || GetMixerProjekt() != project) return;
  CAudioEffect* enhancer = GetMasterChainEffect(project, kMultibandEnhancer, false, -1, nullptr);
  // The parameter number belongs to this one effect, so the id is confirmed before it is read.
  if (enhancer == nullptr || enhancer->GetEffectId() != kMultibandEnhancer) return;
  // Scales the parameter for the control: 100 gives 0.5 and 200 gives 1.0.
  sink(project, kMixerWidthControl, enhancer->GetParameterValueById(kMiddleWidth) * 0.005f);
}

// The strip records are the mixer's; callers only test them for null.
MixerStrip* HasMixerStrip(const SampleInfo* track) { return reinterpret_cast<MixerStrip*>(FindTrackStrip(track)); }

void DestroyMixerStrips(ProjektInfo* project) { TakeDownMixerStrips(project); }

int RebuildMixerStrips(ProjektInfo* project) {
  // Without a project mixer there is nothing to build strips in, so the command is refused
  // instead.
  if (GetProjectMixer(project) == nullptr) return RefuseUnbuiltCommand(kMixerWindow, 34408);
  return BuildMixerStrips(project);
}

int GetMixerStripOption(const ProjektInfo* project) { return IsAuxSendPreFader(project); }

int ToggleMixerStripOption(ProjektInfo* project) { return ToggleAuxSendPreFader(project); }

int ResetMixerStripAuxSends(ProjektInfo* project) {
  (void)ResetTrackAuxSends(project);
  // Reports 1 whatever the reset returned.
  return 1;
}

int SetMixerControlOnSelectedTracks(ProjektInfo*, int on) { return RefuseUnbuiltCommand(kMixerWindow, on ? 42063 : 42064); }

int GetMonitorMode(const ProjektInfo*) { return 0; }

int SetMonitorMode(ProjektInfo*, int) { return RefuseUnbuiltCommand(kMixerWindow, 39824); }

int GetMultiDeviceMode(const ProjektInfo*) { return 1; }

int SetMultiDeviceMode(ProjektInfo*, int) { return RefuseUnbuiltCommand(kMixerWindow, 33001); }

}  // namespace rx
