#pragma once
// A track's plug-in slots (the pre and post slot objects and the slot table
// run after the pre slot) as the mix state sees them: opaque objects that
// only the plug-in host makes, copies and releases. The host installs the
// hooks at start; without a host no track has a slot, so there is nothing
// to copy or release.
//
// User-interface thread, not while the track plays.
#include <cstdint>

namespace rx {

struct TrackMixSettings;

struct PluginSlotHooks {
  // A copy of a pre or post slot object (null when it cannot be made).
  void* (*duplicateSlot)(const void* slot) = nullptr;
  // A copy of a slot table with its plug-ins (null when it cannot be made).
  void* (*duplicateTable)(const void* table) = nullptr;
  // Closes the two slot objects, or with 0x1000 releases them; the table is
  // left alone.
  void (*releaseSlots)(TrackMixSettings* tms, uint32_t flags) = nullptr;
  // With flags 14 removes and releases every plug-in and frees the table.
  void (*removeFromTable)(void* table, uint32_t flags) = nullptr;
};
PluginSlotHooks& GetPluginSlotHooks();

// Gives `to` copies of the two slot objects and the slot table of `from`
// after releasing its own; a slot the host cannot copy stays empty (never
// shared).
void DuplicateTrackPluginSlots(const TrackMixSettings* from, TrackMixSettings* to);

}  // namespace rx
