#pragma once
// The analyser window the visualisation commands act on: the one activated
// last. Without one, the kind asked for is that of the playback group's
// first slot. User-interface thread.
#include <cstdint>

#include "effectui/visual/core/visu_settings.h"

namespace rx {

// The settings of the window activated last; null without one.
[[nodiscard]] VisuSettings* GetVisualisationTarget();
// The target's kind; without one the kind of playback slot 1 (-1 when the
// slots are not reachable).
[[nodiscard]] int32_t GetVisualisationTargetKind();
// The target takes the kind (its defaults, a new analyser) and is no
// longer frozen; false without a target or for a kind without analyser.
bool SetVisualisationTargetKind(int32_t kind);
// The target's flags; `flags` is left as it was without one.
bool GetVisualisationTargetFlags(int32_t* flags);
// Stores the flags into the target and lays it out again.
bool SetVisualisationTargetFlags(int32_t flags);
// A further window beside the target; false without one.
bool OpenNewVisualisation();
// Whether the target's group takes another window (true without a target).
[[nodiscard]] bool CanOpenNewVisualisation();

}  // namespace rx
