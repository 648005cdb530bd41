#pragma once
// The editors of an arrangement object's effect slots, each on the
// object's own settings record or chain effect and modal: its equaliser,
// dynamics and distortion, its pan settings, or the chain effect a slot
// stands for. User-interface thread only.
#include "engine/core/records.h"

namespace rx {

inline constexpr int kObjectSlotEq = 2;
inline constexpr int kObjectSlotDynamics = 4;
inline constexpr int kObjectSlotTempoPitch = 25;
inline constexpr int kObjectSlotPluginsPost = 38;
inline constexpr int kObjectSlotDistortion = 69;
inline constexpr int kObjectSlotPluginsPre = 70;
inline constexpr int kObjectSlotAuxPost = 73;
inline constexpr int kObjectSlotPan = 75;

// Options of OpenObjectFxSlot.
inline constexpr int kObjectSlotSwitchOn = 0x1;

// The chain effect kind an object slot opens (32, 34..37, 77, 78, 80);
// 0 for every other slot.
[[nodiscard]] int GetSlotEffectKind(int slot);

// Opens the editor of the object's slot; with kObjectSlotSwitchOn the
// slot is switched on first. 1 when an editor ran (whatever its answer),
// 0 for a null object, a slot with no editor here (the AUX send, the
// plug-in chains, a kind of none) or a record or effect that could not
// be made.
int OpenObjectFxSlot(ProjektInfo* project, PlayListEntry* object, int slot, int options);
// The parametric EQ on the object's EQ record (made with its default
// bands when missing); Cancel gives the record back exactly. 1 when the
// dialog ran.
int OpenObjectEqDialog(ProjektInfo* project, PlayListEntry* object);

}  // namespace rx
