#pragma once
// Copies of objects between tracks: into another track cut to a range and
// made relative to it, pasted at an offset (optionally stretched), moved
// out of one track into another, and the copy an undo snapshot takes,
// which shares unchanged objects with the previous snapshot through undo
// references. The object-level copy itself is CopyObjectProperties
// (engine/services/project_engine.h). User-interface thread.
#include <cstdint>
#include <limits>

#include "engine/core/records.h"

namespace rx {

// Masks of CopyObjectProperties used by the edits.
inline constexpr uint32_t kCopySplitPiece = 0x20200005;
inline constexpr uint32_t kCopyPaste = 0x200005;
inline constexpr uint32_t kCopyAllButLinks = 0x8204000;
// Bits of a copy into a track: a cut head / tail loses its fade (0x100),
// the copy is not re-sorted (0x1000), it keeps the source's id (0x3000).
inline constexpr uint32_t kCopyCutFades = 0x100;
inline constexpr uint32_t kCopyNoResort = 0x1000;
inline constexpr uint32_t kCopyKeepId = 0x3000;

// The span of a whole track: copies over it are neither cut nor moved.
inline constexpr int64_t kTrackStart = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kTrackEnd = std::numeric_limits<int64_t>::max();

// A copy of `object` linked into targetTrack behind `after` (null: at the
// head), cut to [from, to) and moved by -from; null when the pool or a
// chain copy failed.
[[nodiscard]] PlayListEntry* CopyObjectIntoTrack(ProjektInfo* project, const SampleInfo* sourceTrack,
                                                 SampleInfo* targetTrack, const PlayListEntry* object,
                                                 PlayListEntry* after, int64_t from, int64_t to,
                                                 uint32_t mask);
// A copy moved by offset - origin; with a factor other than 0 and 1 its
// start is (start - origin) / factor + offset and its speed x factor
// (clamped to [0.5, 2]; kept as it was when it would leave that range while
// the pitch follows the speed). Null on failure.
[[nodiscard]] PlayListEntry* PasteObject(ProjektInfo* project, const SampleInfo* sourceTrack,
                                         SampleInfo* targetTrack, const PlayListEntry* object,
                                         PlayListEntry* after, int64_t offset, int64_t origin,
                                         double factor, uint32_t mask);
// The selected objects overlapping [from, to), as CopyTrackObjectsInRange.
int CopySelectedTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                             int64_t from, int64_t to);
// Pastes the source objects with start >= from at `limit` (relative to
// `origin`); with `limited` only those ending by limit + from - origin.
// `select` 1 selects the pasted objects, 2 only the first; a `name` is
// set on each. 1, or 0 when a copy failed (copies made stay).
int PasteTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                      int64_t from, int64_t origin, int64_t limit, int select, const char* name,
                      double factor, int limited, uint32_t mask);
// Every object of the source track moved by `offset`, each at its sorted
// place. 0 when a copy failed.
int PasteAllTrackObjects(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                         int64_t offset);
// Unlinks every selected object and appends it to the target, moved by
// -from.
void MoveSelectedObjectsToTrack(SampleInfo* sourceTrack, SampleInfo* targetTrack, int64_t from);
// Flags: 4 split at `from` first, 8 split at `to` first. Every object with
// from <= start < to goes to the target, moved by -from. 0 when a split
// failed.
int MoveTrackObjectsInRange(ProjektInfo* project, SampleInfo* sourceTrack, SampleInfo* targetTrack,
                            int64_t from, int64_t to, uint32_t flags);
// The undo snapshot's copy of a track: objects unchanged since the
// previous snapshot become references to its copies. 0 on failure. The
// source's changed marks are left as they are: the snapshot's maker clears
// them once the whole snapshot stands.
int CopyTrackForUndo(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* snapshotTrack,
                     const SampleInfo* previousSnapshotTrack, int64_t from, int64_t to, uint32_t mask);
// 1 when an entry of an object's plug-in chain (its ple_PluginSlots)
// carries the class id {2C48C160-A323-4209-A87A-1DB4D463F226}, else 0; the
// plug-in chain writer asks it.
[[nodiscard]] int PluginChainHasClassId(const void* chain);
// A reference to `object` linked behind `after` (null: appended); null
// when the pool had no entry.
UndoPlayListEntry* MakeUndoReference(SampleInfo* snapshotTrack, PlayListEntry* object, void* after);
// The entry of `track` with the object's id: the one behind `hint` when it
// matches, else the first from the head; null when none.
[[nodiscard]] void* FindObjectById(const SampleInfo* track, const PlayListEntry* object, const void* hint);

}  // namespace rx
