#pragma once
// Undo snapshots of arrangements share the object lists of tracks that did
// not change. A snapshot's track that shares holds no entries of its own: it
// names the older snapshot's track that holds them (ObjectListHolder), so
// taking a snapshot of an unchanged track costs no copies and no references
// at all. Whether a track changed since a snapshot is known from one pass
// over it: the project remembers, per track, which objects stood in it and
// a fingerprint of each (ObjectFingerprint) when the snapshot was taken or
// applied. Objects with lanes, envelopes, fades or surround settings are
// always compared field by field, as their owners edit them in place.
// User-interface thread only.
#include <vector>

#include "engine/core/records.h"

namespace rx {

// The track whose list holds `track`'s objects: the older snapshot's track
// for one that shares, else `track` itself.
[[nodiscard]] SampleInfo* ObjectListHolder(SampleInfo* track);
[[nodiscard]] const SampleInfo* ObjectListHolder(const SampleInfo* track);

// Remembers that the project's objects are those of `snapshot` now (just
// taken or just applied). A track with an object still marked changed, or
// with lanes, envelopes, fades or surround settings, is remembered as
// unknown. With
// `sharedAsBefore` (a snapshot just taken) a track the snapshot shares keeps
// what was remembered of it, as it was found unchanged a moment ago.
void RememberObjectsOf(const ProjektInfo* project, const ProjektInfo* snapshot, bool sharedAsBefore);
// True when track `index` of the project still holds exactly the objects it
// held when `snapshot` was remembered, each as it was then and none marked
// changed. False says nothing: the track may still be equal.
[[nodiscard]] bool TrackUnchangedSince(const ProjektInfo* project, const ProjektInfo* snapshot, int index,
                                       const SampleInfo* track);
// The same for every track and the length.
[[nodiscard]] bool ObjectsUnchangedSince(const ProjektInfo* project, const ProjektInfo* snapshot);
// The project or snapshot goes: what was remembered of it goes too.
void ForgetObjectsOf(const ProjektInfo* projectOrSnapshot);

// The project's track records a snapshot was taken from, in its order.
// Only to compare with: a record may have gone since.
void RememberTrackRecordsOf(const ProjektInfo* project, const ProjektInfo* snapshot);
[[nodiscard]] std::vector<const SampleInfo*> TrackRecordsOf(const ProjektInfo* snapshot);

// A snapshot track that held a list other snapshots share passes it on to
// one of them before it is freed; a track that shares just lets go.
void HandOverSharedObjectLists(ProjektInfo* snapshot);

// Under test every shortcut above is also checked against the objects'
// fields; a difference is an internal failure and the shortcut is not
// taken.
void SetUndoSharingChecks(bool on);

}  // namespace rx
