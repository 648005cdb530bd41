#include "shell/objecteditor/object_extend.h"

#include <algorithm>

#include "engine/core/records.h"
#include "engine/playback/object_positions.h"

namespace rx {

int64_t ExtendObject(ProjektInfo*, SampleInfo* track, PlayListEntry* object, int64_t length) {
  if (track == nullptr || object == nullptr || object->ple_Kind != kEntryObject || length <= 0) return 0;
  const ProjektInfo* source = object->ple_PI;
  if (source == nullptr) return 0;
  // An object never plays past the end of its source, measured at the
  // object's speed (its offsets count project samples).
  const int64_t room = std::max<int64_t>(0, GetObjectLength(object) - object->ple_SourceEnd);
  const int64_t grow = std::min(length, room);
  if (grow <= 0) return 0;
  object->ple_SourceEnd += grow;
  object->ple_EndZeit += grow;
  object->ple_EffEndZeit = std::max(object->ple_EffEndZeit + grow, object->ple_EndZeit);
  object->ple_Changed = 1;
  (void)UpdateObjectDerivedPositions(object, 0x33, 0x20000);
  return grow;
}

}  // namespace rx
