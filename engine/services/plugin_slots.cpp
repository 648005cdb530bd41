/*
 * Replaces one track's plug-in slots with copies of another's through a shared table of host
 * callbacks, each tested before its call because it may be unset.
 */
#include "engine/services/plugin_slots.h"

#include "engine/services/mix_records.h"

namespace rx {

PluginSlotHooks& GetPluginSlotHooks() {
  static PluginSlotHooks hooks;
  return hooks;
}

void DuplicateTrackPluginSlots(const TrackMixSettings* from, TrackMixSettings* to) {
  if (from == nullptr || to == nullptr || from == to) return;
  const PluginSlotHooks& h = GetPluginSlotHooks();
  if ((to->pluginPre != nullptr || to->pluginPost != nullptr) && h.releaseSlots) h.releaseSlots(to, 0x1000);
  if (to->dxChain != nullptr && h.removeFromTable) h.removeFromTable(to->dxChain, 14);
  // Without a copy hook the slot becomes null instead of taking over the source track's pointer.
  to->pluginPre = from->pluginPre != nullptr && h.duplicateSlot ? h.duplicateSlot(from->pluginPre) : nullptr;
  to->pluginPost = from->pluginPost != nullptr && h.duplicateSlot ? h.duplicateSlot(from->pluginPost) : nullptr;
  to->dxChain = from->dxChain != nullptr && h.duplicateTable ? h.duplicateTable(from->dxChain) : nullptr;
}

}  // namespace rx
