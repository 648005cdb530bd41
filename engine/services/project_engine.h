#pragma once
// What the project model needs of playback and mixing, recording and
// editing: a track's mix state (defaults, copies for snapshots), the
// overview scheduling of the background worker, and copies of objects and
// tracks.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/records.h"
#include "engine/playback/transport.h"  // StopPlayback

namespace rx {

// ---- playback and mix ------------------------------------------------------------
// Copies the plain mix settings and gives `to` copies of the effect chains
// of `from` (its own chains are released first): full duplicates with
// chainFlags 0x4, more references to the same chains with 0. Plug-in
// slots, aux sends and the extension stay with their track.
void CopyTrackMixState(const SampleInfo* from, SampleInfo* to, uint32_t chainFlags = 0x4);
// Copies the track's routing (output, input device and input channel
// words) and its mix flag word, the bits of `keptFlags` staying those of
// `to`.
void CopyTrackRouting(const SampleInfo* from, SampleInfo* to, uint32_t keptFlags);
// The project the transport plays or preloaded (null when none); the
// transport's play project (engine/playback/play_project.h).
ProjektInfo* GetPlayingProjekt();
void SetPlayingProjekt(ProjektInfo* project);
// The transport's playing flag.
bool IsPlaybackRunning();
// When `project` is the one that plays, its units are reset and playback
// stops keeping the cursor, then starts again at the cursor: at once, or
// with `deferred` at the next RunDeferredPlaybackRestart. The start is the
// view's (the restarter a view installs), else the transport's own. An
// arrangement recording while it plays ("Flags" 0x4 or 0x8) only stops.
// Nothing for a project that does not play.
void RestartPlaybackAtCursor(ProjektInfo* project, int deferred);
void RunDeferredPlaybackRestart();
void SetPlaybackRestarter(std::function<void(ProjektInfo*)> restarter);

// The tables of the 128 output units (engine/playback/output_units.h) and
// of the 128 record units, as the recording side registers them (null
// base: none).
inline constexpr int kUnitTableEntries = 128;
struct UnitTable {
  const void* base = nullptr;
  size_t unitSize = 0;
};
void RegisterRecordUnitTable(const void* base, size_t unitSize);
UnitTable GetOutputUnitTable();
UnitTable GetRecordUnitTable();

// ---- recording and background overviews -----------------------------------------
bool IsRecordingRunning();
void SetRecordingRunning(bool running);
// Marks a disk sample and its wave project (found when null) as waiting for
// an overview rebuild (si_Flags3 0x20, pi_Flags 0x20000000, pi_StateFlags
// 0x20) and wakes the overview worker. Memory samples are not marked.
void ScheduleOverviewUpdate(ProjektInfo* project, SampleInfo* sample);
inline constexpr uint32_t kPiStateOverviewScheduled = 0x20;
inline constexpr uint32_t kSiOverviewPending = 0x20;

// ---- editing ----------------------------------------------------------------------
// Appends copies of the points of `from` to `to`; false when memory ran out.
bool CopyEnvelopePoints(const RubberBand& from, RubberBand& to);
// Makes `target` a copy of `source` under `mask`: plain fields, name and
// the owned records (fade and surround records, envelope lanes, extension,
// effect chains), each the target's own. 0x3000 keeps the source's id (a
// true clone, second flag word whole), else the target keeps its own and
// the second flag word only what a copy carries; 0x8000000 keeps the
// target's source; 0x20000000 leaves out the fade and paired lanes, 0x600
// the first lane of each pair; 0x8000 copies only the owned records and
// bits 0x2500 of the second flag word. The target stays where it is
// linked. 0 when an effect chain could not be copied: the target is then
// no copy and must be freed.
int CopyObjectProperties(ProjektInfo* project, PlayListEntry* target, const PlayListEntry* source,
                         uint32_t mask);
// A true clone of `from` (same id, one reference, a user of its source);
// null when the pool or an effect chain copy failed.
PlayListEntry* CopyObject(const PlayListEntry* from);
// True when the two objects have the same plain fields, name and owned
// records.
bool ObjectsEqual(const PlayListEntry* a, const PlayListEntry* b);
inline int ObjectsDiffer(const PlayListEntry* a, const PlayListEntry* b) { return ObjectsEqual(a, b) ? 0 : 1; }
// A value of one object that changes whenever a plain field or the name
// ObjectsEqual compares changes (the owned records are left out). Only the
// same object's earlier value compares with it: a copy's differs.
uint64_t ObjectFingerprint(const PlayListEntry* object);
// Resolves an undo placeholder to the object it stands for.
const PlayListEntry* ResolveEntry(const void* entry);
// Appends copies (CopyObjectIntoTrack, mask | 0x800) of the objects (or the
// objects undo placeholders stand for) of `sourceTrack` that overlap
// [from, to), cut to it and moved by -from, in order. 1, or 0 when a copy
// failed or a placeholder pointed nowhere (copies made stay).
int CopyTrackObjectsInRange(ProjektInfo* project, const SampleInfo* sourceTrack, SampleInfo* targetTrack,
                            int64_t from, int64_t to, uint32_t mask);
// Frees a track's objects, undo placeholders included, releasing the sample
// user lock that each entry holds.
void FreeTrackObjects(SampleInfo* track);
// A new track of an arrangement made after a template track: a 10-frame
// RAM sample of the template's bit depth and channel flags (16-bit mono
// without one) at the project's rate, overview level 0, the default mix
// settings (bit 0x40 in their flags) and the template's display mappings.
// Not linked into the project; null when no sample could be made.
SampleInfo* NewTrackSample(ProjektInfo* project, const SampleInfo* model, int32_t index);
// NewTrackSample appended to the project, numbered and named as the last
// track, with the model's creation words.
SampleInfo* CreateTrackLike(ProjektInfo* project, const SampleInfo* model);
// The lowest group number 1..59999 that no object of an open arrangement
// uses as its group or saved group (0 none; 1 with no arrangement open).
uint16_t GetUnusedGroupId();
// Mix flag of a track that takes no new objects (frozen).
inline constexpr uint32_t kTrackMixFrozen = 0x20000;
// TRUE when the track (index clamped to the track count) takes objects
// (not frozen) and none of its objects overlaps [start, start + length).
// `outTrack` (may be null) receives the track.
int IsTrackFreeInRange(const ProjektInfo* arrangement, int32_t track, int64_t start, int64_t length,
                       SampleInfo** outTrack);
// The default fade curves of a new object.
void ApplyDefaultFadeIn(PlayListEntry* object);
void ApplyDefaultFadeOut(PlayListEntry* object);

}  // namespace rx
