#pragma once
// Plug-in hosting as far as the project model frees objects and copies a
// track's mix settings, and an offline render passes an object's blocks
// through its plug-in graph.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct TrackMixSettings;
// A plug-in host's slot table (of the master, a track's chain after its
// pre slot, an object): opaque to everything but the host.
struct PluginSlotTable;

// Lets go of the slot table an owner holds in `owner` (an object's, a
// track's, the master's): every plug-in released and the table freed.
// Options: 14, or 0x4000E when an object is freed with flag 0x1000. The
// field is emptied and the table released under PlayLock, between blocks:
// a block reads the field under it, so none runs the table once it goes or
// finds it afterwards. User-interface thread; a caller past PlayLock in the
// lock order goes on without it.
void ReleaseOwnedSlotTable(void** owner, uint32_t options);
// Tears down an object's plug-in filter graph (mode 2 with flag 0x1000,
// else 1).
void DestroyFilterGraph(void* filterGraph, int mode);
// Passes a block of `bytes` through the object's plug-in filter graph, in
// place; the bytes the graph gives back (the block passes unchanged while no
// plug-in host exists), -1 without object, block or graph.
int ProcessObjectFilterGraph(PlayListEntry* object, uint8_t* block, int32_t bytes, void* filterGraph);

// A track's two plug-in slot objects: ReleaseTrackPluginSlots closes them
// (with 0x1000 releases them) and clears them in the settings. The
// duplicates are new slot objects or tables with copies of the plug-ins;
// null when there is nothing to copy or the copy cannot be made. A table's
// duplicate is made by the installed host: the same slots, each plug-in a
// working copy with its original's state, the copy's own (the source keeps
// its plug-ins and their references). User-interface thread.
void ReleaseTrackPluginSlots(TrackMixSettings* tms, uint32_t flags);
void* DuplicateTrackPluginSlot(const void* slot);
void* DuplicatePluginSlotTable(const void* slotTable);

}  // namespace rx
