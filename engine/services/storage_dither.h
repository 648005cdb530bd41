#pragma once
// The program-wide dither noise that dithered cursor writes add before they
// round to 16 bits. Owned by the playback/mixdown side; the sample cursors
// only read it.
#include <cstddef>

namespace rx {

inline constexpr std::size_t kDitherNoiseTableSize = 80000;

// 80 000 noise values in the 16-bit scale times 256 (a cursor multiplies each
// by 1/256). All zero until filled, so that dither is off by default.
extern float DitherNoiseTable[kDitherNoiseTableSize];

// Fills the table from the dither settings: type 0 or 1 clears it (no
// dither), 2 rectangular, above 2 triangular noise, `bits` its amplitude in
// bits. For types 2 and up the mean is removed so the noise adds no offset.
void FillDitherNoiseTable(int type, double bits);

}  // namespace rx
