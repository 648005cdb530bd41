/*
 * Allocates an object's surround record on first demand and frees it with the same
 * mem::kWorkBuffer kind.
 */
#include "io/services/surround_setup.h"

#include "engine/core/memory.h"
#include "engine/core/records.h"

namespace rx {

SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create) {
  if (object == nullptr) return nullptr;
  if (object->ple_Surround == nullptr && create)
    object->ple_Surround = AllocRecord<SurroundSetup>(mem::kWorkBuffer);
  return object->ple_Surround;
}

void FreeSurroundSetup(PlayListEntry* object) {
  if (object == nullptr || object->ple_Surround == nullptr) return;
  FreeRecord(object->ple_Surround, mem::kWorkBuffer);
  // With the pointer null, a second free does nothing and a later create allocates anew.
  object->ple_Surround = nullptr;
}

}  // namespace rx
