#pragma once
// What the mix asks of the surround panner. The panner lives in the io
// layer, above the engine; it installs these at start. Without it a
// surround track plays unpanned, object transitions do nothing and a new
// track's set-up stays zero. Also what the mix asks of the shell: its
// options (65 for the transitions, 7 and 8 for the fades at a start and a
// stop) and the Shift key.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
struct TrackMixSettings;

// The transition's mode word: the bounce state word, or these for the two
// passes of a block whose track's signal is replaced by its bus input: the
// first pass (the track buffer) takes the front pair of the room, the
// second (the bus input) the rear pair. Other words give the stereo pair
// of a matrix surround decoder.
inline constexpr int kTransitionFrontPair = 4;
inline constexpr int kTransitionRearPair = 8;

struct SurroundPannerHooks {
  // ---- mixing thread: no allocation, no lock ----
  // Pans and encodes frames stereo float frames of a surround track's
  // block in place, from frame `offset` of `buffer`; position is the
  // block's project position.
  void (*processTrackSurround)(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position,
                               int32_t frames, int32_t offset) = nullptr;
  // Carries an object through the surround field along its fade's position
  // lanes (type 6 the fade-in, lanes 6 and 7; type 8 the fade-out, lanes 8
  // and 9) over the frames [start, end) of the fade, counted from the
  // fade's first frame, which `buffer` holds from its first frame on. mode:
  // the bounce state word, or kTransitionFrontPair / kTransitionRearPair.
  // 1 when it ran (the fade's first lane acts).
  int (*processSurroundAutomation)(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, float* buffer,
                                   int64_t start, int64_t end, int type, int mode) = nullptr;

  // ---- user-interface thread ----
  // Gives a track's (zeroed) set-up its defaults.
  void (*initTrackSetup)(TrackMixSettings* settings) = nullptr;
  // The second track of a new arrangement starts at a place of its own.
  void (*applyStartSetup)(TrackMixSettings* settings) = nullptr;
  // Play preparation of a track and its objects: their live blocks made,
  // the rear filters designed for the project rate.
  void (*prepareTrack)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // The rear filter of a surround track designed for the project rate, its
  // history cleared.
  void (*resetTrackEq)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // After a bounce: the track (list index) is routed through the panner afresh.
  void (*setTrackSurround)(ProjektInfo* project, int trackIndex) = nullptr;
  // Opens the panner window of a track (a second open brings it to the
  // front). 1 when a panner stands.
  int (*openPannerWindow)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // "Create surround transitions" on an arrangement. 1 when it changed it.
  int (*createTransitions)(ProjektInfo* project) = nullptr;
};

// Installed once at start, before any play; read by every thread after.
[[nodiscard]] const SurroundPannerHooks& GetSurroundPannerHooks();
void SetSurroundPannerHooks(const SurroundPannerHooks& hooks);

// The option that keeps a unit's start and stop free of their fades
// ("NoScrubbingFades").
inline constexpr int kOptionNoScrubbingFades = 7;

// The option that leaves the first buffer of a play without its fade-in
// ("NoPlayStartStopFades").
inline constexpr int kOptionNoPlayStartStopFades = 8;

// The option that lets Shift hear an object's surround transitions without
// its fades ("SaveSurroundTransitions").
inline constexpr int kOptionSaveSurroundTransitions = 65;

// What the object renderer asks of the shell: a value of its options table
// and whether the Shift key is down. Both are read on the mixing thread and
// must neither lock nor allocate. Installed at start; without them every
// option reads 0 and Shift is up.
struct ShellStateHooks {
  int (*optionValue)(int id) = nullptr;
  bool (*shiftDown)() = nullptr;
};
void SetShellStateHooks(const ShellStateHooks& hooks);
// Any thread, the mixing thread included: the value of an option of the
// shell's table, 0 without the hooks.
[[nodiscard]] int ShellOptionValue(int id);
// Mixing thread: the option is on and Shift is held.
[[nodiscard]] bool ShiftHeldWithOption(int id);

}  // namespace rx
