#pragma once
// What a wave view's master chain (the effect section's chain) does to the
// sound, written into the view's material: the marked range (the whole view
// when none is marked) is rendered as it plays, effects and all, into a
// render of the view's wave, and the applied effects are switched off so
// that the next play does not apply them twice. One undo step of the view
// gives back the material and the file as they were.
#include <cstdint>

#include "engine/core/records.h"

namespace rx::periphery {

// The ids of the chain's effects that the section and the rack switch; the
// mixer wrappers and the play-speed member stay as they are.
inline constexpr int32_t kAppliedEffectIds[] = {211, 221, 193, 350, 201, 235, 239, 362,
                                                101, 102, 80, 237, 238, 400, 21};

inline constexpr const char* kApplyNeeds16BitStereoText =
    "The real-time effects can be written only into a 16-bit stereo file.";

// User-interface thread; stops playback first. 1 applied (with an undo
// step); 0 when nothing was done (not a view, nothing to apply, a format
// the mix cannot be written into), or when the mix was stopped or failed
// on its way: what it wrote then stays, with the undo step that takes it
// back, and the effects stay on.
[[nodiscard]] int ApplyMasterEffectsToView(ProjektInfo* view);

}  // namespace rx::periphery
