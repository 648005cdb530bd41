#pragma once
// The 16-bit peak function of the file-format side, used by the overview
// writers of the sample cursors.
#include <cstddef>
#include <cstdint>

namespace rx {

// Largest and smallest value of a run of 16-bit values; the result is the
// peak magnitude: 32767 when the smallest value is -32768 (its negation does
// not fit), else the larger of the maximum and the negated minimum. An empty
// run gives 0 with max = min = 0.
int PeakOfShorts(const int16_t* values, std::size_t count, int* maxOut = nullptr,
                 int* minOut = nullptr);

}  // namespace rx
