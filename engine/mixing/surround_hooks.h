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

// The context of an object's transitions over the two passes of one block,
// kept by the object renderer on its stack: the panner keeps here where the
// object stood before the first pass, so that the second pass places it
// where the first did instead of gliding on.
struct ObjectTransitionPasses {
  int32_t phase = 0;  // 0 nothing kept, 1 kept by the first pass, 2 taken back by the second
  int32_t words[48] = {};
};

struct SurroundPannerHooks {
  // ---- mixing thread: no allocation, no lock ----
  // Pans frames stereo float frames of a surround track's block in place,
  // from frame `offset` of `buffer`; position is the block's project position.
  void (*panTrackBlock)(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position, int32_t frames,
                        int32_t offset) = nullptr;
  // Runs an object's surround transition lane (region 5 the fade-in, lane
  // 6; region 6 the fade-out, lane 8) through its panner over frames frames
  // of `buffer`; sourcePosition is the object's source time of the first
  // frame. 1 when it ran. context: null, or the block's
  // ObjectTransitionPasses with mode kTransitionFrontPair/kTransitionRearPair.
  int (*objectTransition)(PlayListEntry* object, float* buffer, int64_t sourcePosition, int32_t frames,
                          int channels, int region, void* context, int mode) = nullptr;
  // The object has fallen silent: its panner forgets the places it held.
  void (*objectFellSilent)(PlayListEntry* object) = nullptr;

  // ---- user-interface thread ----
  // Gives a track's (zeroed) set-up its defaults.
  void (*initTrackSetup)(TrackMixSettings* settings) = nullptr;
  // The second track of a new arrangement starts at a place of its own.
  void (*applyStartSetup)(TrackMixSettings* settings) = nullptr;
  // Play preparation of a track and its objects: the panners start afresh.
  void (*prepareTrack)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // The surround EQ of a surround track designed for the project rate, its
  // history cleared.
  void (*resetTrackEq)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // After a bounce: the track (list index) is routed through the panner afresh.
  void (*setTrackSurround)(ProjektInfo* project, int trackIndex) = nullptr;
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
