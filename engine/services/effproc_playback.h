#pragma once
// What effect processing needs of playback and mixing: the family by which
// chains look up an effect.
#include <cstdint>

namespace rx {

// 21 for ids 21-39, 40 for 40-59, 80 for 80-99, 211 for 211-220, 221 for
// 221-230; every other id unchanged.
int32_t GetEffectFamilyKind(int32_t id);

}  // namespace rx
