#pragma once
// Plug-in hosting as far as the project model frees objects and copies a
// track's mix settings, and an offline render passes an object's blocks
// through its plug-in graph.
#include <cstdint>

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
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
// Tears down a plug-in filter graph (an object's: mode 2 with flag 0x1000,
// else 1) through the plug-in host; nothing without a host. No block may
// reach the graph any more: an owner's way is ReleaseOwnedFilterGraph.
void DestroyFilterGraph(void* filterGraph, int mode);
// Lets go of the filter graph an owner holds in `owner` (an object's, a
// track's pre or post one, the master's): the field is emptied under
// PlayLock, between blocks, and the graph destroyed with `mode`. As
// ReleaseOwnedSlotTable: a caller past PlayLock in the lock order goes on
// without it, and a graph taken while a plug-in hung in its processing
// waits for the lock. User-interface thread.
void ReleaseOwnedFilterGraph(void** owner, int mode);
// Passes a block of `bytes` through the object's plug-in filter graph, in
// place: interleaved stereo in the engine's format, as an offline render of
// the object's chains gives it. The bytes the graph gives back (the block
// passes unchanged while no plug-in host exists), -1 without object, block
// or graph. Not on the playing thread: the graph may be run here.
int ProcessObjectFilterGraph(PlayListEntry* object, uint8_t* block, int32_t bytes, void* filterGraph);

// A track's two plug-in slot objects (its pre and post filter graphs):
// ReleaseTrackPluginSlots destroys them (mode 2 with 0x1000, else 1) and
// clears them in the settings, between blocks. The
// duplicates are new slot objects or tables with copies of the plug-ins;
// null when there is nothing to copy or the copy cannot be made. Both are
// made by the installed host: the same slots, each plug-in a
// working copy with its original's state, the copy's own (the source keeps
// its plug-ins and their references). User-interface thread.
void ReleaseTrackPluginSlots(TrackMixSettings* tms, uint32_t flags);
// A slot object's copy follows `project`, the one its track is in (null:
// the source's project).
void* DuplicateTrackPluginSlot(const void* slot, const ProjektInfo* project);
void* DuplicatePluginSlotTable(const void* slotTable);

}  // namespace rx
