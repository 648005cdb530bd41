#pragma once
// What the project model needs of the plug-in host and the mixer window:
// the release of one plug-in instance, the active project and the mixer
// strips of a project.
#include <functional>

namespace rx {

struct ProjektInfo;

// Drops one reference of a plug-in instance through the host. The host
// installs the releaser; without a host there is nothing to release.
void ReleasePluginInstance(void* plugin);
void SetPluginInstanceReleaser(std::function<void(void*)> releaser);

ProjektInfo* GetActiveProject();
void SetActiveProject(ProjektInfo* project);
// The wave project that was active before another project took its place
// (null when none was, or when it has been closed since).
ProjektInfo* GetPreviousActiveWaveProject();
// Mixer strips of a project: taken down before its track list changes
// (RemoveProjektMixer, which also forgets the project as the mixer's) and
// made again after it (InitProjektMixer), whatever changes it (track
// commands, Undo and Redo, loading).
void InitProjektMixer(ProjektInfo* project);
void RemoveProjektMixer(ProjektInfo* project);
// The mixer console installs what the two and UpdateMixerAll do to its
// strips; null members do nothing. User-interface thread.
struct MixerStripHooks {
  void (*takeDown)(ProjektInfo* project) = nullptr;
  void (*rebuild)(ProjektInfo* project) = nullptr;
  void (*refresh)(ProjektInfo* project) = nullptr;
  // The strips' links written into the tracks' control tables (before an
  // undo snapshot is made of them), and taken from the tables again (after
  // one was applied).
  void (*keepLinks)(ProjektInfo* project) = nullptr;
  void (*restoreLinks)(ProjektInfo* project) = nullptr;
};
void SetMixerStripHooks(MixerStripHooks hooks);
void KeepProjektMixerLinks(ProjektInfo* project);
void RestoreProjektMixerLinks(ProjektInfo* project);
// The mixer strips' mute and solo (bits 0x2 and 0x4 of the strip's flag
// word, TrackMixSettings.flags) from the track's mute and solo (si_MixFlags
// 0x1 and 0x4).
void SyncTrackMixFlags(ProjektInfo* project);
// The console's controls follow the mix data changed elsewhere (Undo, a
// pasted track mix, a loaded set-up).
void UpdateMixerAll(ProjektInfo* project);
// The mixer's current project (forgotten when it goes away).
ProjektInfo* GetMixerProjekt();
void SelectProjectMixState(ProjektInfo* project);

}  // namespace rx
