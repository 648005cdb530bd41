#include "engine/project/project_io.h"

#include <atomic>

#include "engine/core/records.h"
#include "engine/project/projects.h"

namespace rx {

namespace {
std::function<void(void*)>& Releaser() {
  static std::function<void(void*)> f;
  return f;
}
std::atomic<ProjektInfo*> gActive{nullptr};
// Where the previous wave project was, and which project that was: a
// record at that address later may be another one.
struct PreviousWave {
  ProjektInfo* project = nullptr;
  uint64_t serial = 0;
};
PreviousWave gPreviousWave;
std::atomic<ProjektInfo*> gMixer{nullptr};
}  // namespace

void ReleasePluginInstance(void* plugin) {
  if (plugin != nullptr && Releaser()) Releaser()(plugin);
}
void SetPluginInstanceReleaser(std::function<void(void*)> releaser) {
  Releaser() = std::move(releaser);
}

ProjektInfo* GetActiveProject() { return gActive.load(); }
void SetActiveProject(ProjektInfo* project) {
  ProjektInfo* before = gActive.exchange(project);
  if (before != nullptr && before != project && IsValidPhysicalPI(before) && before->pi_Kind == kProjektWave) {
    gPreviousWave = PreviousWave{before, before->pi_Serial};
  }
}

ProjektInfo* GetPreviousActiveWaveProject() {
  ProjektInfo* p = gPreviousWave.project;
  if (p == nullptr || !IsValidPhysicalPI(p) || p->pi_Serial != gPreviousWave.serial) return nullptr;
  return p;
}

namespace {
MixerStripHooks gStripHooks;
}  // namespace

void SetMixerStripHooks(MixerStripHooks hooks) { gStripHooks = hooks; }

void KeepProjektMixerLinks(ProjektInfo* project) {
  if (project != nullptr && gStripHooks.keepLinks != nullptr) gStripHooks.keepLinks(project);
}
void RestoreProjektMixerLinks(ProjektInfo* project) {
  if (project != nullptr && gStripHooks.restoreLinks != nullptr) gStripHooks.restoreLinks(project);
}

void InitProjektMixer(ProjektInfo* project) {
  if (project != nullptr && gStripHooks.rebuild != nullptr) gStripHooks.rebuild(project);
}
void RemoveProjektMixer(ProjektInfo* project) {
  // The strips go while the tracks they were made for are still listed, so
  // that each keeps its own links.
  if (project != nullptr && gStripHooks.takeDown != nullptr) gStripHooks.takeDown(project);
  ProjektInfo* expected = project;
  gMixer.compare_exchange_strong(expected, nullptr);
}

void SyncTrackMixFlags(ProjektInfo* project) {
  if (project == nullptr) return;
  // Mute and solo are the track's flag word (si_MixFlags 0x1 and 0x4, the
  // words the mix reads); the bus word si_TrackFlags holds the submix
  // routing (0x1) and the aux bus (0x4), which are neither.
  constexpr uint32_t kTrackMute = 0x1, kTrackSolo = 0x4;
  constexpr uint32_t kStripMute = 0x2, kStripSolo = 0x4;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    uint32_t& f = t->si_MixSettings.flags;
    f = (t->si_MixFlags & kTrackMute) ? (f | kStripMute) : (f & ~kStripMute);
    f = (t->si_MixFlags & kTrackSolo) ? (f | kStripSolo) : (f & ~kStripSolo);
  }
}

void UpdateMixerAll(ProjektInfo* project) {
  if (project != nullptr && gStripHooks.refresh != nullptr) gStripHooks.refresh(project);
}
ProjektInfo* GetMixerProjekt() { return gMixer.load(); }
void SelectProjectMixState(ProjektInfo* project) { gMixer.store(project); }

}  // namespace rx
