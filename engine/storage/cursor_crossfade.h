#pragma once
// Linear crossfades between two cursors into a third: the first's gain
// falls from 1 to 0 over n samples while the second's rises from 0 to 1,
// and all three cursors advance by n. The 8- and 16-bit forms mix integers
// with Q15 gains stepped by 2^31 / n (sample i has gain (i x step) >> 16 on
// the second cursor); the automatic form mixes in float for any width and
// writes with the destination's dither.
//
// Not on the audio thread: cursors may read the disk. Each sample tests
// ProcessRunFlag; when it is cleared the fade ends there and what was
// written stays. Answers the samples written (0 for n <= 0 or a missing
// cursor).
#include <cstdint>

namespace rx {

struct VPointer;

int64_t CrossfadeCursors16(VPointer* first, VPointer* second, VPointer* destination, int64_t n);
int64_t CrossfadeCursors8(VPointer* first, VPointer* second, VPointer* destination, int64_t n);
int64_t CrossfadeCursorsAuto(VPointer* first, VPointer* second, VPointer* destination, int64_t n);

}  // namespace rx
