#pragma once
// Folding, minimising and maximising the tracks of an arrangement window:
// the lane states of the tracks' pane mappings, the document's commands on
// them and their menu checks. A folded lane keeps the weight it gives back
// when unfolded. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// Modes of FoldTrack.
inline constexpr int kFoldToggle = -1;
inline constexpr int kUnfoldOne = 0;
inline constexpr int kFoldOne = 1;
inline constexpr int kUnfoldAll = 2;
inline constexpr int kFoldNoRedraw = 0x10000;

// Folds, unfolds or toggles `track` (mode -1), or unfolds every track
// (2); with kFoldNoRedraw added the window is not refreshed. The last
// unfolded track is never folded. Answers 1 when a lane state changed.
int FoldTrack(ProjektInfo* project, SampleInfo* track, int mode);
// Minimises the track in every pane (`state` non-zero) or restores its
// default weight (0; 0x10000 counts as 0). A folded track is left alone.
// With `layout` (the window's lane-size button) a lane restored in the
// active pane gets at least the default track height: the taller lanes
// above it and then below it are minimised, and when that is not enough
// the pane shows fewer tracks. Answers, with layout: when minimising the
// lane's height before; when restoring 0 for a lane already that tall,
// the lanes' mean height when they leave it enough room, else the pane's
// last visible track.
int SetTrackMinimized(ProjektInfo* project, SampleInfo* track, int state, int layout = 0);
[[nodiscard]] int CountUnfoldedTracks(const ProjektInfo* project);
// kind 0: the track is folded; 2: track flag 0x400; else FALSE.
[[nodiscard]] bool QueryTrackFoldState(const ProjektInfo* project, const SampleInfo* track, int kind);
[[nodiscard]] bool IsTrackMinimized(const SampleInfo* track);
// mode -1 toggles the track's hidden-in-mixer flag, 2 clears it on every
// track, 1 sets and 0 clears it.
void SetTrackMixerVisibility(ProjektInfo* project, SampleInfo* track, int mode);

[[nodiscard]] bool IsTrackFoldCommand(uint32_t id);
// The item's check and whether it is enabled.
[[nodiscard]] bool TrackFoldCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualNotWaveEdit);
// 1 when it acted, 0 without a current track.
int RunTrackFoldCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
