#pragma once
// Edits do not know which windows show what they change: after a change
// they call one of these with the project and a change code, and the
// windows and engines that follow that kind of change are told through the
// hooks they install. Main thread (the position notifications also from
// the transport's timer, which runs there).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx {

struct EditNotifyHooks {
  std::function<void(ProjektInfo*)> refreshMarkerManager;
  std::function<void(ProjektInfo*, MarkerListEntry*, int code)> applauseMarkerView;
  // The effect rack's object page, when it shows this object.
  std::function<bool(const PlayListEntry*)> rackShowsObject;
  std::function<void()> refreshRackObjectPage;
  std::function<void(ProjektInfo*, int64_t)> markerManagerFollow;
  std::function<void(ProjektInfo*, int64_t)> spectralDesignerFollow;
  std::function<void(ProjektInfo*, int64_t)> pannerFollow;
  std::function<void(ProjektInfo*, int64_t)> rackFollow;
  std::function<void(int field, int64_t)> setTimeDisplayField;
  std::function<void()> updateTimeDisplay;
  std::function<void(int64_t)> mixerPosition;
  std::function<bool()> extraDisplaysOn;
  std::function<void(ProjektInfo*)> diskCacheSwitchTo;
  std::function<void(ProjektInfo*)> videoFollow;
  std::function<void()> stopLinkedVideo;
  std::function<void(ProjektInfo*)> spectralDesignerProject;
  // Play state: 6 start, 7 stop.
  std::function<void(ProjektInfo*, int code)> timeDisplayPlayMode;
  std::function<void(int code)> rackPlayState;
  std::function<void(ProjektInfo*)> resetPeakMeters;
  std::function<void(ProjektInfo*, int code)> spectralDesignerPlayState;
  // A range the user marked with the mouse in a project window.
  std::function<void(int64_t from, int64_t to)> spectralDesignerShowRange;
  std::function<void(ProjektInfo*)> lookUpMixerProject;
};
EditNotifyHooks& GetEditNotifyHooks();

inline constexpr int kPlayStateStart = 6;
inline constexpr int kPlayStateStop = 7;

// Codes 1, 2, 4 and 16 refresh the marker manager; every code reaches the
// applause detection's marker view.
void NotifyMarkersChanged(ProjektInfo* project, MarkerListEntry* marker, uint16_t code);
// Codes 9 (gain or volume) and 19 refresh the rack's object page when it
// shows the object.
void NotifyObjectChanged(ProjektInfo* project, PlayListEntry* object, uint16_t code);
// Without the skip flag the marker manager follows and the read-ahead of
// every track is set to the position; then the designer and panner follow.
void NotifyPlayPositionChanged(ProjektInfo* project, int64_t position, int skip);
void NotifyPositionChanged(ProjektInfo* project, int64_t position, int displayCode, uint32_t flags);
// Code 2 for an open project: the disk cache, marker manager, video and
// designer switch to it; anything else (or no open project) does nothing.
void NotifyProjektActivated(ProjektInfo* project, uint16_t code);
void NotifyPlayStateChanged(ProjektInfo* project, int code);
// The project's marked range, low end first, after the user marked it with
// the mouse; nothing for a cursor.
void NotifyRangeMarkedByMouse(const ProjektInfo* project);
void NotifyRackPlayState(int code);
// Writes every dirty page of every wave project (pages that cannot be
// written stay dirty); the disk cache's answer.
int FlushAllProjektPagesWrap(void* ignored);
uint8_t ReturnByteArgument(int value);

// The whole time display shown anew (nothing without a time display).
void UpdateTimeDisplay();
// Scope-exit helper of the destructive effect commands: the marker that a
// destructive effect runs goes down. Any thread.
void ClearFxRunningMarker(void* ignored);
// Stops playback (and the cursor stays where it is); then a given project's
// window is brought to the front. The project.
ProjektInfo* StopAndActivateProjekt(ProjektInfo* project);
// Plays the project from its start: its play-mode word becomes 4 (the
// value, whatever mode it held before), it becomes the playback project,
// is preloaded at speed 1.0 and its units start. 1 playing, 0 when the preload or the start failed (nothing plays).
int PlayProjektFromStart(ProjektInfo* project);
// Loads a virtual project file as a hidden project (for the wizards): the
// load runs with the loading-hidden run-time bit, the project is marked
// hidden (pi_Flags2 0x400) and its window is hidden. Null when it cannot be
// loaded (the loader has said why).
ProjektInfo* LoadHiddenVirtualProjekt(const std::string& path);

inline constexpr uint32_t kRuntimeLoadingHidden = 0x400;  // RuntimeFlags: a hidden project loads
inline constexpr uint32_t kPiFlags2Hidden = 0x400;        // pi_Flags2: a project no window shows
inline constexpr uint32_t kPlayModeFromStart = 4;         // pi_PlayMode value: played from its start

}  // namespace rx
