#pragma once
// Which project the transport plays, which output unit serves it, where
// the play position is, and the transport's small switches; the naming of
// output devices. Plain functions over the playback globals.
#include <cstddef>
#include <cstdint>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;

// ---- play project and units (any thread) ------------------------------------------------
void SetPlaybackProject(ProjektInfo* project);
// While preloaded, playing or bouncing: the play project when it is still
// open (null otherwise); else the active project.
[[nodiscard]] ProjektInfo* GetPlaybackProject();
void SelectOutputUnitMode(const ProjektInfo* project);
[[nodiscard]] AudioOutUnit* GetOutputUnit(int index);
[[nodiscard]] AudioOutUnit* GetPlayUnitOfProject(const ProjektInfo* project);
[[nodiscard]] AudioOutUnit* FindPlayingUnitForOutput(int device);
[[nodiscard]] int IsOutputPlaying(int device);
[[nodiscard]] int IsOutputPairUsed(const ProjektInfo* project, int pair, int byUnit);
[[nodiscard]] int GetAudioOutUnitCount();
[[nodiscard]] int GetAudioInUnitCount();

// ---- positions -----------------------------------------------------------------------
// The unit's play position; while it is negative the cursor (flags bit 0:
// the raw value, 0 without a unit).
[[nodiscard]] int64_t GetPlayPosition(const ProjektInfo* project, uint32_t flags);
// The play position estimated from the wall clock since the play start.
[[nodiscard]] int64_t GetPlayClockPosition();

// ---- display (user-interface thread) -----------------------------------------------------
// Whether the arrangement may scroll to follow the play now: not while the
// mouse is held in a view or within 2000 ms of a manual scroll, not for a
// project flagged 0x20000, not with following off (Flags bit 0x1); always
// with Flags3 0x8000 or without tracks; else when the first pane spans at
// least one second. Defined with the follow-up.
[[nodiscard]] int IsAutoScrollDue(const ProjektInfo* project);

// ---- switches ------------------------------------------------------------------------
int SetAbortRequest(int value);
int SetPlayingFlag(int value);

// ---- device names --------------------------------------------------------------------
// The device's name (flags 2 / 4: its left / right member of a stereo pair).
int GetWaveOutDeviceName(int device, char* buffer, std::size_t size, uint32_t flags);
void SplitStereoDeviceName(char* name, uint32_t flags);

// ---- bounce units (user-interface thread, no playback running) ----------------------------
// Opens and preloads unit 0 for rendering the project offline; 1 on success.
int PrepareBounceUnits(ProjektInfo* project, int secondMode);
void FinishBounceUnits(ProjektInfo* project);
// The project's output-pair count (1 = one stereo output); the mixer owns it.
// Any thread, the playback thread's refill included: takes no lock.
[[nodiscard]] int GetProjectOutputCount(const ProjektInfo* project);
// Not on the playback thread: allocates, and waits the few loads a read takes.
void SetProjectOutputCount(ProjektInfo* project, int count);

}  // namespace rx
