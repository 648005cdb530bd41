#pragma once
// How long the tempo/pitch engine makes a stretch of input: the output
// length of each algorithm code at a tempo factor, with the code's rounding.
#include <cstdint>

namespace rx::tempo {

// The length a code gives `frames` input frames at a tempo factor (code 2
// without two beat markers slices, as code 8).
int64_t StretchedLength(int32_t code, int64_t frames, double tempo, int32_t beatCount = 0);

}  // namespace rx::tempo
