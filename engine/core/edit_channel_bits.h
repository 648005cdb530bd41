#pragma once
// The project's choice to edit, play and process only one channel of a
// stereo wave (pi_Flags2). The edits, the mix and the play path read the
// same two bits, so they live beside the records rather than with one of them.
#include <cstdint>

namespace rx {

inline constexpr uint32_t kPi2OnlyLeft = 0x800;
inline constexpr uint32_t kPi2OnlyRight = 0x1000;

}  // namespace rx
