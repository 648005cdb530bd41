#pragma once
// How a dynamics and distortion record that the mix may be running takes
// new values from the user interface (a dialog, a strip's knob).
//
// User-interface thread.
#include <cstdint>

#include "effects/compute/dynamics_state.h"

// Puts `values` (its user fields: times, levels, ratio, mode, gain and the
// distortion pair) into a live slot: the state is made aside and recomputed,
// a changed distortion gets a table of its own, and the slot takes both in
// one exchange under PlayLock; the table it held is released afterwards.
// `second`, when given, becomes a copy of the slot holding the same table.
// false when the lock was not had within kPlugInWaitMs (a plug-in hung in
// its processing): the slot is left as it was and the user told.
bool PutDynamicsState(DynamicsState* slot, DynamicsState* second, const DynamicsState& values, int32_t rate);
