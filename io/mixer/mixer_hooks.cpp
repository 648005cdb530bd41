/*
 * Passes the strips' requests to one shared table of function pointers, skipping empty entries,
 * and keeps the last chosen track and running counts itself.
 */
#include "io/mixer/mixer_hooks.h"

#include "engine/core/records.h"

namespace rx {
namespace {

const ProjektInfo* g_currentProject = nullptr;
int g_currentTrack = 0;
int g_requests = 0;
int g_changes = 0;

}  // namespace

MixerShellHooks& GetMixerShellHooks() {
  static MixerShellHooks hooks;
  return hooks;
}

int MixerCurrentTrack(const ProjektInfo* project) {
  if (GetMixerShellHooks().currentTrack) return GetMixerShellHooks().currentTrack(project);
  return project == g_currentProject ? g_currentTrack : 0;
}

void MixerSelectCurrentTrack(ProjektInfo* project, int index) {
  // Stored before the hook runs and even when one is installed, so the fallback answer stays
  // current.
  g_currentProject = project;
  g_currentTrack = index;
  if (GetMixerShellHooks().selectCurrentTrack) GetMixerShellHooks().selectCurrentTrack(project, index);
}

int RequestAuxBus() {
  ++g_requests;
  if (GetMixerShellHooks().postAuxBusRequest) GetMixerShellHooks().postAuxBusRequest();
  return g_requests;
}

int AuxBusRequestCount() { return g_requests; }

int MarkMixModified(ProjektInfo* project) {
  if (project == nullptr) return g_changes;
  // Only 0 becomes 1; any other value is kept, while the count still rises.
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  return ++g_changes;
}

}  // namespace rx
