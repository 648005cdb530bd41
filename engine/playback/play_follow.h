#pragma once
// What the user sees of a running play: the main frame's heartbeat turns
// the play-position events the renderer queued ahead of the device into the
// position that sounds now, hands the due meter events to the track meters,
// and draws the play cursor into the project window, scrolling the view
// when following is on.
//
// User-interface thread only. The events come from the playback thread
// through the output event queue (ListAccess 5).
#include <cstdint>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;
struct SampleInfo;

// Marks a queued output event as a play-position event (time on the
// output clock in words[0], the project position in words[1]); meter
// events leave this mark untouched.
inline constexpr int64_t kPlayPositionEventMark = 0x504C4159;
// A meter event that was shown already.
inline constexpr int64_t kMeterShownTime = -1000001;

// What the arrangement view does for the follow-up; each hook may be
// empty. The shell installs them.
struct PlayCursorHooks {
  // Erases or draws (XOR) the cursor line of one pane of one track.
  void (*drawCursorLine)(ProjektInfo* project, SampleInfo* track, int pane, int64_t position) = nullptr;
  void (*refreshTrackDisplays)(ProjektInfo* project) = nullptr;
  void (*redrawChangedTrackPanes)(ProjektInfo* project) = nullptr;
  bool (*isViewDragging)() = nullptr;
  bool (*leftMouseHeldInView)() = nullptr;
  // Milliseconds since the user last scrolled or zoomed a view by hand.
  uint32_t (*msSinceManualScroll)() = nullptr;
  int (*currentPane)(ProjektInfo* project) = nullptr;
  void (*followSpectralDisplay)(ProjektInfo* project, int64_t position) = nullptr;
  void (*updatePointerReadout)(ProjektInfo* project) = nullptr;
  // Mouse scrubbing: whether it runs, its speed and whether it holds; and
  // the scroll-busy mark it reads while the view scrolls.
  bool (*scrubState)(double* speed, bool* holding) = nullptr;
  void (*markScrollBusy)(bool busy) = nullptr;
};
PlayCursorHooks& GetPlayCursorHooks();

// The shown play position and its milliseconds, and the last one followed.
struct ShownPlayPosition {
  int64_t position = 0;
  int64_t ms = 0;
  int64_t lastFollowed = -1;
};
ShownPlayPosition& GetShownPlayPosition();

// Heartbeat while playing: auto-stop, the due play-position events (the
// newest of them shows), the cursor, the due meter events.
void FollowPlayPosition(AudioOutUnit* unit);
// Mode 1 erases and redraws the cursor only; mode 2 also moves the view
// when following is on ("Soft" centres, "Page" jumps at 17/18 of the width).
void DrawPlayCursor(AudioOutUnit* unit, int mode);
// Takes the drawn cursor lines of the unit's project away (the stop of a
// play): nothing is left on the lanes. Nothing off the user-interface
// thread.
void ErasePlayCursor(AudioOutUnit* unit);
// Whether each pane of a track shows a cursor line now (bit per pane).
[[nodiscard]] uint32_t CursorDrawnPanes(const SampleInfo* track);
// Forgets the drawn lines (the window was repainted, the project closed).
void ForgetDrawnCursors(const ProjektInfo* project);

}  // namespace rx
