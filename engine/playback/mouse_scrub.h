#pragma once
// Scrubbing: the project plays while the user steers position and speed by
// hand: holding the mouse button in the arrangement (type 1), a toggle key
// (type 2), a hardware controller (3), the mouse wheel (4) or the mouse
// moved as a controller (5). The scrub drives the play speed between -2 and
// +2; after each returned buffer the follower steers it towards the mouse.
// The scrub mode decides how: 1 "Shuttle", 2 "Absolute", 3 "TwoSpeed" (the
// Play options' choice, with their jog speed), and 0, 4, 5, 6, 7 set by the
// other entry points.
//
// The user-interface thread starts, steps and stops a scrub;
// ScrubFollowBuffer runs on the thread that handles returned output buffers.
// Both write the speed through SetPlaySpeed. The words both threads touch
// are SharedWord atomics; what the follower needs of the window (the pane
// mapping, the mouse, the jog speed) the user-interface thread publishes as
// one snapshot, so the follower calls no window hook, takes no lock and
// allocates nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/shared_words.h"

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;
struct ViewMapping;

inline constexpr int kScrubHistory = 40;

// Fields written on one thread and read on the other are SharedWord.
struct MouseScrubState {
  SharedWord<int> active = 0;  // stored with release once the words below are set
  SharedWord<int> mode = 0;
  SharedWord<int> type = 0;  // 0 mouse and key scrubs, else 3, 4 or 5
  int reserved = 0;
  SharedWord<int> keyScrub = 0;
  SharedWord<int64_t> targetSet = 0;  // a pending jump: the follower leaves the speed alone
  int scrubTrack = -1;                // the track heard alone, -1 all
  SharedWord<int> controllerTimeoutMs = 70;
  int controllerRestartMs = 200;
  int smoothSteps = 10;
  double speedThresholdUp = 2.0;
  double speedThresholdDown = 0.02;
  int positionResetOnCursorKeyUp = 1;
  int resampleAlgorithm = -1;
  double savedSpeed = 1.0;
  int savedLoopBit = 0;
  SharedWord<int> hold = 0;
  int savedCursorX = -1, savedCursorY = -1;
  SharedWord<int64_t> target = 0;
  int64_t rangeStart = -1;
  SharedWord<int> lastUnitPixel = 0;
  uint32_t savedFlags2 = 0;
  int lastStepValue = 0;
  SharedWord<uint32_t> lastStepTime = 0;
  SharedWord<uint32_t> pauseTime = 0;
  SharedWord<double> lastSpeed = 0.0;
  struct Step {
    int interval = 0;
    int delta = 0;
  } history[kScrubHistory];
  int historyIndex = 0;
  int lastDirection = -1;  // 1 forward, 0 backward, -1 none
};

// The words beside the record that the view, the mix and the main frame
// read or write.
struct ScrubWords {
  SharedWord<int> wholeProject = 0;  // the view: the scrub covers the whole project
  SharedWord<int> crossed = 0;       // the play cursor passed the mouse
  SharedWord<int> fadedOut = 0;
  SharedWord<int> paneIndex = 0;
  SharedWord<int> secondActivity = 0;
  uint32_t lastMoveTime = 0;
  SharedWord<int> noChange = 0;  // written by the follower only
  int idleTicks = 0;
  int holdOffSteps = 0;
  int lastX = 0;
};
ScrubWords& GetScrubWords();

// The scrub options of the program's option table (ids in the comments).
struct ScrubOptions {
  int toggleKey1 = 45;              // 19 ToggleKeyForScrubbMode1
  int toggleKey2 = 96;              // 20 ToggleKeyForScrubbMode2
  int wheelToggleKey = 0;           // 25 MouseWheelScrubbModeToggleKey
  int wheelPlaySpeed = 250;         // 26 MouseWheelScrubbPlaySpeed
  int wheelMaxPlaySpeed = 1000;     // 27 MouseWheelScrubbMaxPlaySpeed
  int wheelSmoothSteps1 = 2;        // 28
  int wheelSmoothSteps2 = 4;        // 29
  int controllerPlaySpeed = 1000;   // 30 HWControllerScrubbPlaySpeed
  int controllerMaxPlaySpeed = 2000;  // 31
  int controllerSmoothSteps1 = 4;   // 32
  int controllerSmoothSteps2 = 4;   // 33
  int wheelDelta = 50;              // 34 MouseWheelScrubbDelta
  int wheelDeltaMin = 10;           // 35
  int controllerDelta = 50;         // 36 HWControllerScrubbDelta
  int controllerDeltaMin = 10;      // 37
  bool allTracks = false;           // "Flags7" 0x40000000: every track is heard
};
ScrubOptions& GetScrubOptions();

// What the window side does for the scrub; each hook may stay empty.
struct ScrubHooks {
  // The mouse in the project window's client coordinates; false outside.
  std::function<bool(ProjektInfo*, int* x, int* y)> mouseInWindow;
  // Puts the mouse at a client point (remembering nothing).
  std::function<void(ProjektInfo*, int x, int y)> moveMouse;
  std::function<void(ProjektInfo*, bool)> showMouse;
  // Resource cursor 458 (forward) or 459 (backward).
  std::function<void(int cursorId)> setCursorShape;
  std::function<int(ProjektInfo*)> windowWidth;
  std::function<int()> workAreaWidth;
  std::function<void(ProjektInfo*)> redrawWindow;
  std::function<void(ProjektInfo*, int mode)> drawRangeHighlight;
  std::function<int(ProjektInfo*)> currentTrack;  // GetCurrentTrack
  // Transport: starts play at the cursor for a scrub; 1 when it plays.
  std::function<int(ProjektInfo*, int mode)> startPlay;
};
ScrubHooks& GetScrubHooks();

// The file "scrub.ini" in the settings folder, section "Scrubbing".
std::string ScrubSettingsPath();
void ReadScrubSettings(MouseScrubState* state);

// ---- any thread ------------------------------------------------------------------------
// The record while active (or when forced), else null.
MouseScrubState* GetMouseScrubState(int force);
void SetScrubActive(int value);
// flags 1: active and not holding; 2: active or another activity; 0: active.
[[nodiscard]] int IsScrubActive(int flags);
// What the play cursor's follow-up asks (PlayCursorHooks::scrubState):
// whether a scrub runs, the speed it plays at and whether it holds.
bool ScrubCursorState(double* speed, bool* holding);

// ---- user-interface thread ------------------------------------------------------------------
// Publishes for the follower the pane the scrub steers in, the mouse over
// the project's window and the jog speed. The scrub's own entry points do
// it (start, mouse moves, the idle tick); the view calls it after a scroll
// or zoom while a scrub runs.
void PublishScrubView(ProjektInfo* project);
// Nonzero when the range was restored.
int StartMouseScrub(ProjektInfo* project, int type);
void StopMouseScrub(ProjektInfo* project);
// 1 when the move was used.
int ScrubMouseMove(ProjektInfo* project, int x, int y);
// kind 4 wheel, 5 mouse controller, 3 hardware controller.
void ScrubStep(ProjektInfo* project, int delta, int kind);
// phase 1 pressed, 0 released; phase < 0 stops a running scrub (else it
// counts as a press). 1 when handled.
int ScrubToggleKey(ProjektInfo* project, int key, uint32_t keyFlags, int phase);
void ScrubIdleTick(ProjektInfo* project);

// ---- the thread that handles returned buffers --------------------------------------------------
void ScrubFollowBuffer(AudioOutUnit* unit, int bufferReturned, uint32_t flags);

// Tests: the record and its words back to their start values.
void ResetMouseScrub();

}  // namespace rx
