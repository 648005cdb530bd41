/*
 * Finds both extremes of a run of 16-bit values in one pass and derives the peak magnitude from
 * them.
 */
#include "engine/storage/storage_peak.h"

namespace rx {

int PeakOfShorts(const int16_t* values, std::size_t count, int* maxOut, int* minOut) {
  int mx = 0;
  int mn = 0;
  if (values != nullptr && count > 0) {
    // Starting from the first value instead of 0 keeps the true extremes of a run on one side of
    // zero: {5, 9} gives a minimum of 5.
    mx = values[0];
    mn = values[0];
    for (std::size_t i = 1; i < count; ++i) {
      const int v = values[i];
      if (v > mx) mx = v;
      if (v < mn) mn = v;
    }
  }
  if (maxOut) *maxOut = mx;
  if (minOut) *minOut = mn;
  if (mn == -32768) return 32767;
  return mx > -mn ? mx : -mn;
}

}  // namespace rx
