#pragma once
// What the views need of the object editor: an object's fade curves as
// factors, for drawing its fade slopes and the effective crossfades. The
// curve is the mix's own (engine/mixing), read one frame at a time. Any
// thread; no state.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// The fade-in (fade-out) factor 0..1 at `frame` frames after the object's
// source offset: 0 before the fade-in starts... 1 outside the fades.
[[nodiscard]] double GetFadeInFactor(const PlayListEntry* object, int64_t frame);
[[nodiscard]] double GetFadeOutFactor(const PlayListEntry* object, int64_t frame);
// The object's fade-in (fade-out) curve over a fade of `length` frames at
// `at` frames into it, 0..1 (a fade-out falls from 1 to 0).
[[nodiscard]] double GetFadeCurveFactor(const PlayListEntry* object, int64_t length, int64_t at, bool fadeIn);

}  // namespace rx
