/*
 * Maps an effect id to the first id of its family's range: 25 gives 21, 60 stays 60.
 */
#include "engine/services/effproc_playback.h"

namespace rx {

int32_t GetEffectFamilyKind(int32_t id) {
  if (id >= 21 && id <= 39) return 21;
  if (id >= 40 && id <= 59) return 40;
  if (id >= 80 && id <= 99) return 80;
  if (id >= 211 && id <= 220) return 211;
  if (id >= 221 && id <= 230) return 221;
  return id;
}

}  // namespace rx
