#include "shell/objecteditor/object_state_text.h"

#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"

namespace rx {

std::string GetObjectStateText(const PlayListEntry* o) {
  std::string text;
  if (o == nullptr) return text;
  if ((o->ple_Flags & kObjLeftOff) != 0) text += "MuL ";
  if ((o->ple_Flags & kObjRightOff) != 0) text += "MuR ";
  if ((o->ple_Flags & kObjectSwapChannels) != 0) text += "R-L ";
  if (o->ple_SI != nullptr && o->ple_SI->si_Channels == 1) text += "Mono ";
  if ((o->ple_Flags & kObjInvertLeft) != 0) text += "InL ";
  if ((o->ple_Flags & kObjInvertRight) != 0) text += "InR ";
  if ((o->ple_Flags & kObjNoProcessing) != 0) text += "NoFX ";
  return text;
}

}  // namespace rx
