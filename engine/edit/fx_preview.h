#pragma once
// Listening to an effect before it is applied. Offline effects render a
// short piece into the hidden wave project "Preview" through the
// destructive engine and play it through the transport; real-time effects
// play the material directly with the effect. For an arrangement both work
// on the source of the selected object. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kPreviewCreatingTextId = 264;  // "Creating Preview..."
inline constexpr int kClipToClipTextId = 21244;
inline constexpr const char* kPreviewSelfText = "The contents of the Clip may not be copied to the Clip!";

// Preview length in seconds and the plug-in pre-roll in frames.
// The speed factor of the resampling settings the resampling kinds preview
// with (1.0 unchanged).
struct PreviewSettings {
  float seconds = 5.0f;
  int64_t plugInPreRoll = 0;
  double speedFactor = 1.0;
};
PreviewSettings& GetPreviewSettings();

// Preview play state shared with playback: 0 idle, 1 playing, 2 stop asked.
int& PreviewPlayState();

// 0 when nothing plays.
int StartEffectPreview(ProjektInfo* project, int kind, void* dialogObject);
int StartPreviewProjektPlay();
// The preview sized to end - start frames (the range copied in with
// `copy`), its ranges and markers; null for the preview itself (message
// 21244) or when it cannot be made.
ProjektInfo* PreparePreviewProjekt(ProjektInfo* wave, int copy, int64_t start, int64_t end);
void SetPreviewRangeFromObject(ProjektInfo* source, PlayListEntry* object, ProjektInfo* arrangement);
// 1 when the caller may start a new preview, 0 when one was stopped.
int StopPreviewIfPlaying(ProjektInfo* project, int code);
int StartPreviewPlay(ProjektInfo* project, void* window, int code, int channels);

// Before a dialog plays a project of its own through the preview: a play
// that runs, or a preview about to start, is stopped (code 17); a stop
// already asked for is forgotten. True when the transport still plays after
// that: the dialog then starts nothing.
[[nodiscard]] bool StopForEffectPreview();
// Plays the project once through the preview (no loop): the whole of it,
// or without whole its current range. 1 when it plays.
int StartEffectPreviewPlay(ProjektInfo* project, bool whole = true);

}  // namespace rx
