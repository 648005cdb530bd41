/*
 * Keeps the active project and the mixer's project in two independent atomic pointers, hands
 * plug-in release to an installed callback, and mirrors track flags into mix settings.
 */
#include "io/services/project_io.h"

#include <atomic>

#include "engine/core/records.h"

namespace rx {

namespace {
std::function<void(void*)>& Releaser() {
  static std::function<void(void*)> f;
  return f;
}
std::atomic<ProjektInfo*> gActive{nullptr};
std::atomic<ProjektInfo*> gMixer{nullptr};
}  // namespace

void ReleasePluginInstance(void* plugin) {
  // Calling an empty std::function throws, so without a releaser this does nothing.
  if (plugin != nullptr && Releaser()) Releaser()(plugin);
}
void SetPluginInstanceReleaser(std::function<void(void*)> releaser) {
  Releaser() = std::move(releaser);
}

ProjektInfo* GetActiveProject() { return gActive.load(); }
void SetActiveProject(ProjektInfo* project) { gActive.store(project); }

void InitProjektMixer(ProjektInfo* /*project*/) {}
void RemoveProjektMixer(ProjektInfo* project) {
  // Clears the pointer only while it still holds this project; another project selected meanwhile
  // stays.
  ProjektInfo* expected = project;
  gMixer.compare_exchange_strong(expected, nullptr);
}

void SyncTrackMixFlags(ProjektInfo* project) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    uint32_t& f = t->si_MixSettings.flags;
    // Track flags 0x1 set mix bit 0x2 and clear 0x4; the other mix bits stay.
    f = (t->si_TrackFlags & 0x1) ? (f | 0x2) : (f & ~0x2u);
    f = (t->si_TrackFlags & 0x4) ? (f | 0x4) : (f & ~0x4u);
  }
}

void UpdateMixerAll(ProjektInfo* /*project*/) {}
ProjektInfo* GetMixerProjekt() { return gMixer.load(); }
void SelectProjectMixState(ProjektInfo* project) { gMixer.store(project); }

}  // namespace rx
