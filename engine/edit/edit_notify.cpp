/*
 * Routes change notices from edits and the transport to whichever windows and engines have
 * installed a callback. The callbacks sit in one process-wide struct and each is tested before its
 * call, so an absent window simply hears nothing. The notify functions filter by change code or
 * state first and then call their hooks in a fixed order. Helpers towards the end stop, start or
 * load projects through the playback and project-file code and use the shell's window hooks.
 */
#include "engine/edit/edit_notify.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/fx_engine.h"
#include "engine/mixing/plugin_block.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/project_binding.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"
#include "engine/project/projects.h"

namespace rx {

EditNotifyHooks& GetEditNotifyHooks() {
  static EditNotifyHooks hooks;
  return hooks;
}

// Code 8, for example, skips the marker manager and still reaches the applause view. Project and
// marker are handed on unchecked.
void NotifyMarkersChanged(ProjektInfo* project, MarkerListEntry* marker, uint16_t code) {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if ((code == 1 || code == 2 || code == 4 || code == 16) && h.refreshMarkerManager) {
    h.refreshMarkerManager(project);
  }
  if (h.applauseMarkerView) h.applauseMarkerView(project, marker, code);
}

// Both rack hooks have to be installed, since the page is refreshed only after the rack confirms
// that it shows this object.
void NotifyObjectChanged(ProjektInfo*, PlayListEntry* object, uint16_t code) {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (code != 9 && code != 19) return;
  if (h.rackShowsObject && h.refreshRackObjectPage && h.rackShowsObject(object)) h.refreshRackObjectPage();
}

void NotifyPlayPositionChanged(ProjektInfo* project, int64_t position, int skip) {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (!skip) {
    if (h.markerManagerFollow) h.markerManagerFollow(project, position);
    // The hooks around this line get a null project as it is; only the disk cache is shielded from
    // it.
    if (project != nullptr) SetDiskCachePosition(project, position);
  }
  if (h.spectralDesignerFollow) h.spectralDesignerFollow(project, position);
  if (h.pannerFollow) h.pannerFollow(project, position);
}

// Code 17 sets fields 17 and 22 and the mixer position, 23 sets its own field alone, and other
// codes set their field or, with flag 0x4, renew the whole display. Code 0 also fills fields 18 to
// 21 when the extra displays are on. The rack follows in every case.
void NotifyPositionChanged(ProjektInfo* project, int64_t position, int displayCode, uint32_t flags) {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  auto field = [&](int f) {
    if (h.setTimeDisplayField) h.setTimeDisplayField(f, position);
  };
  if (displayCode == 17) {
    field(17);
    field(22);
    if (h.mixerPosition) h.mixerPosition(position);
  } else if (displayCode == 23) {
    field(23);
  } else {
    if (flags & 0x4) {
      UpdateTimeDisplay();
    } else {
      field(displayCode);
    }
    if (displayCode == 0 && h.extraDisplaysOn && h.extraDisplaysOn()) {
      for (int f = 18; f <= 21; ++f) field(f);
    }
  }
  if (h.rackFollow) h.rackFollow(project, position);
}

void NotifyProjektActivated(ProjektInfo* project, uint16_t code) {
  if (code != 2) return;
  // This test has to stay ahead of the pi_Kind read below, because the pointer passed in need not
  // belong to an open project.
  if (!IsValidPhysicalPI(project) && !IsValidVip(project)) return;
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (h.diskCacheSwitchTo) h.diskCacheSwitchTo(project);
  if (project->pi_Kind == kProjektVirtual && h.refreshMarkerManager) h.refreshMarkerManager(project);
  if (h.videoFollow) h.videoFollow(project);
  if (h.stopLinkedVideo) h.stopLinkedVideo();
  if (h.spectralDesignerProject) h.spectralDesignerProject(project);
}

void NotifyRackPlayState(int code) {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if ((code == kPlayStateStart || code == kPlayStateStop) && h.rackPlayState) h.rackPlayState(code);
}

void NotifyPlayStateChanged(ProjektInfo* project, int code) {
  if (code != kPlayStateStart && code != kPlayStateStop) return;
  // The plug-in host's filter chains run from here (user-interface thread).
  TellHostPlayState(code == kPlayStateStart);
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (h.timeDisplayPlayMode) h.timeDisplayPlayMode(project, code);
  NotifyRackPlayState(code);
  if (code == kPlayStateStart) {
    if (h.lookUpMixerProject) h.lookUpMixerProject(project);
  } else if (h.resetPeakMeters) {
    h.resetPeakMeters(project);
  }
  if (h.spectralDesignerPlayState) h.spectralDesignerPlayState(project, code);
}

void NotifyRangeMarkedByMouse(const ProjektInfo* project) {
  if (project == nullptr) return;
  // The two edges may be stored in either order: 900 and 300 are reported as 300 to 900.
  const int64_t a = project->pi_RangeInfo.ri_Left, b = project->pi_RangeInfo.ri_Right;
  if (a == b) return;
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (h.spectralDesignerShowRange) h.spectralDesignerShowRange(std::min(a, b), std::max(a, b));
}

int FlushAllProjektPagesWrap(void*) { return FlushAllProjektPages(); }

// Only the low eight bits survive: 258 gives 2.
uint8_t ReturnByteArgument(int value) { return static_cast<uint8_t>(value); }

void UpdateTimeDisplay() {
  const EditNotifyHooks& h = GetEditNotifyHooks();
  if (h.updateTimeDisplay) h.updateTimeDisplay();
}

void ClearFxRunningMarker(void* /*ignored*/) { DestructFxRunning.store(0); }

ProjektInfo* StopAndActivateProjekt(ProjektInfo* project) {
  StopPlayback(17);
  if (project != nullptr) {
    if (auto& activate = GetShellHooks().activateWindow) activate(project, 0);
  }
  return project;
}

int PlayProjektFromStart(ProjektInfo* project) {
  if (project == nullptr) return 0;
  // The mode is set whole: a preview or range mode left from an earlier
  // play must not pick the range this play takes.
  project->pi_PlayMode = kPlayModeFromStart;
  SetPlaybackProject(project);
  if (PreLoadPlay(project, 1.0, 1) == 0) return 0;
  return StartPreLoadedPlay(project, 0) != 0 ? 1 : 0;
}

ProjektInfo* LoadHiddenVirtualProjekt(const std::string& path) {
  // The earlier state of the bit is kept so that a load nested in another hidden load leaves it
  // set for the outer one. The bit is put back before the null test, so a failed load restores it
  // too.
  const bool wasHidden = (RuntimeFlags.load() & kRuntimeLoadingHidden) != 0;
  SetRuntimeFlag(kRuntimeLoadingHidden, true);
  uint32_t options = 0;
  ProjektInfo* p = projectfile::LoadPlayListProjekt(path, false, false, &options);
  if (!wasHidden) SetRuntimeFlag(kRuntimeLoadingHidden, false);
  if (p == nullptr) return nullptr;
  p->pi_Flags2 |= kPiFlags2Hidden;
  if (auto& show = GetShellHooks().showWindow) show(p, 0);
  return p;
}

}  // namespace rx
