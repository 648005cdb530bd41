#include "io/services/plugin_release.h"

namespace rx {

// No plug-in host exists yet, so no slot table or filter graph can hold
// anything; the host fills these in when it arrives.
void RemovePluginFromSlotTable(void* /*slotTable*/, int /*slot*/, uint32_t /*options*/) {}

void DestroyFilterGraph(void* /*filterGraph*/, int /*mode*/) {}

}  // namespace rx
