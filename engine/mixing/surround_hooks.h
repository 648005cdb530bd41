#pragma once
// What the mix asks of the surround panner. The panner lives in the io
// layer, above the engine; it installs these at start. Without it a
// surround track plays unpanned, object transitions do nothing and a new
// track's set-up stays zero.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
struct TrackMixSettings;

struct SurroundPannerHooks {
  // ---- mixing thread: no allocation, no lock ----
  // Pans frames stereo float frames of a surround track's block in place,
  // from frame `offset` of `buffer`; position is the block's project position.
  void (*panTrackBlock)(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position, int32_t frames,
                        int32_t offset) = nullptr;
  // Runs an object's surround transition lane (region 5 the fade-in, lane
  // 6; region 6 the fade-out, lane 8) through its panner over frames frames
  // of `buffer`; sourcePosition is the object's source time of the first
  // frame. 1 when it ran.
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

}  // namespace rx
