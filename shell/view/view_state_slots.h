#pragma once
// A project window's snapshots: four view snapshots (the panes' sections,
// value ranges and visible tracks) and four track-state snapshots (the same
// view and, per track, mute, solo, record, lock and minimised), reached by
// the two rows of snapshot buttons under the track headers. A left click
// on an empty button (or with Shift) stores, on a full one restores. What a
// restore takes is chosen by the settings "StatusStoreFlags" (track-state)
// and "ZoomStatusStoreFlags" (view): 0x1 mute and solo, 0x20 record arm,
// 0x40 lock, 0x1000 section width, 0x2000 section position, 0x3000 start
// and end, 0x4000 / 0x8000 the visible tracks, 0x10000 the value range.
// Slot 4 of both tables restores with 0xD000.
//
// Slots 0 to 3 of both tables go into the project file with its view
// memories (the sections also in 64 bits); the per-track states live in
// memory only. A restore that switches tracks is one undo step.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kTrackSnapshotSlots = 7, kViewSnapshotSlots = 5;
inline constexpr int kSnapshotButtonSlots = 4;
inline constexpr uint32_t kSnapshotFixedOptions = 0xD000;
// The state word kept per track.
inline constexpr uint32_t kSnapMuted = 0x1, kSnapSolo = 0x2, kSnapMinimised = 0x10, kSnapArmed = 0x20,
                          kSnapLocked = 0x40;

void StoreViewSnapshot(ProjektInfo* project, int slot);
// Nothing for a project without tracks or a slot never stored.
void RestoreViewSnapshot(ProjektInfo* project, int slot, bool repaint);
void StoreTrackSnapshot(ProjektInfo* project, int slot);
void RestoreTrackSnapshot(ProjektInfo* project, int slot);
// Whether the slot holds a snapshot.
[[nodiscard]] bool HasViewSnapshot(ProjektInfo* project, int slot);
[[nodiscard]] bool HasTrackSnapshot(ProjektInfo* project, int slot);

// slot 0..3 (else nothing); mode < 0 clears, 0 restores (a button without
// a snapshot does nothing), > 0 stores. The buttons follow: bit 1 holds a
// snapshot, bit 0 marks the one last stored or restored in its row.
void ViewSnapshotCommand(ProjektInfo* project, int slot, int mode);
void TrackSnapshotCommand(ProjektInfo* project, int slot, int mode);

// Places the eight snapshot buttons (window buttons 0..3 track states,
// 4..7 views) in two rows in the strip above the header column, beside
// the indicators; hidden without track headers. Run by the layout pass.
void PlaceSnapshotButtons(ProjektInfo* project, int left, int top);
// A press on a snapshot button: keyFlags bit 0 (MK_LBUTTON) stores into an
// empty button or with Shift (0x4), restores otherwise. 1 when one was hit.
int ClickSnapshotButtons(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);

// The project's content was replaced: slots 0 to 4 of both tables hold
// nothing, one pane each over the whole project, and the buttons show it.
void ResetSnapshots(ProjektInfo* project);
void ForgetSnapshots(ProjektInfo* project);

}  // namespace rx
