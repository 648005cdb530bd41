#pragma once
// The VST plug-ins of an owner (the master, a track, an object) by position
// in its flat list, as the mixer's slots and the effect rack's strips show
// them, the four operations on a position, and the insertion of a plug-in
// chosen from the plug-in insert menu. This system hosts no DirectX
// plug-ins, so the list holds the VST plug-ins only: the pre-fader group
// first, then the others, each in table order (an object lists all of its
// plug-ins in table order). Positions are counted afresh on every call.
//
// User-interface thread; a table the mix runs is changed under the play lock.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
class VSTPlugin;

// Operations on a flat-list position.
inline constexpr int kSlotOpQuery = 1;   // 1 when the plug-in is bypassed
inline constexpr int kSlotOpBypass = 2;  // flips the bypass
inline constexpr int kSlotOpOpen = 4;    // out of bypass, its editor shown
inline constexpr int kSlotOpRemove = 8;  // taken out and released

// Command ids of the plug-in insert menu: "No effect", then the n-th VST
// effect of the plug-in list at kFirstVstMenuCommand + n (no DirectX
// entries come before them on this system).
inline constexpr unsigned kNoEffectMenuCommand = 34601;
inline constexpr unsigned kFirstVstMenuCommand = 34602;
inline constexpr unsigned kLastVstMenuCommand = 36399;

// Insert positions with a meaning of their own.
inline constexpr int kInsertBypassed = -3;   // the new plug-in starts bypassed
inline constexpr int kInsertNoEditor = -2;   // its editor is not shown
inline constexpr int kInsertAppend = -1;

// The master's table is heard through the plug-in wrapper of the master
// chain: made, with the chain, where it is missing (an existing one keeps
// its switch). False when there is no chain to hold it.
bool EnsureMasterPluginWrapper(ProjektInfo* project);

// The plug-in at a position of the master's list, or null.
[[nodiscard]] VSTPlugin* MasterSlotPlugin(ProjektInfo* project, int position);
// Its display name; empty for a position beyond the list.
[[nodiscard]] std::string GetMasterSlotEffectName(ProjektInfo* project, int position);
// The number of positions of the master's list.
[[nodiscard]] int CountMasterSlotEffects(ProjektInfo* project);

// An operation on a position of the master's list: the query answers 1 for
// a bypassed plug-in; bypass answers the new bypass (1) or 0; open and
// remove answer 1 when they acted. Switching a plug-in on, opening or
// removing it sets the master's plug-ins-on mark. 0 for a position beyond
// the list.
int MasterSlotEffectOperation(ProjektInfo* project, int position, int operation);

// The same for a track's list (pre-fader group first, as the master's);
// switching a plug-in on or opening it sets the track's plug-ins-on mark.
[[nodiscard]] VSTPlugin* TrackSlotPlugin(SampleInfo* track, int position);
[[nodiscard]] std::string GetTrackSlotEffectName(SampleInfo* track, int position);
int TrackSlotEffectOperation(ProjektInfo* project, SampleInfo* track, int position, int operation);

// The same for an object, whose list holds all of its plug-ins in table
// order; switching a plug-in on or opening it also switches the object's
// effects back on (its all-off mark).
[[nodiscard]] VSTPlugin* ObjectSlotPlugin(PlayListEntry* object, int position);

// The plug-in at `position` of track `from`'s list copied onto track `to`
// (the same track too): a working plug-in of the same list entry with the
// same state, its bypass and its place before or after the fader, put into
// the first free slot of `to`'s table, whose plug-ins then come on. The
// project counts as changed. 1 when copied; 0 for an empty position, a
// plug-in that cannot be made again (after the host's message) or a full
// table.
int CopyTrackSlotPlugin(ProjektInfo* project, SampleInfo* from, int position, SampleInfo* to);
int ObjectSlotEffectOperation(ProjektInfo* project, PlayListEntry* object, int position, int operation);

// A choice of the insert menu for the object (when given), else the track
// (when given), else the master: with position >= 0 the effect at that
// position goes first ("No effect" ends there); a VST entry is made from
// the plug-in list and goes into the first free slot of the target's
// table (a track's plug-ins then come on). The project counts as changed.
// 1 when a plug-in was inserted or removed; 0 otherwise (a plug-in that
// cannot be made leaves the target as it was, after the host's message).
int InsertPluginByCommand(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, unsigned command,
                          int position);

// The plug-in chain editor on the master's table, titled "DirectX / VST
// Plug-Ins Master", until the user closes it; a change in it switches the
// master's plug-ins on so that it is heard, and counts as a change of the
// project. With `switchOn` the plug-ins come on at once.
void OpenMasterPluginChainEditor(ProjektInfo* project, bool switchOn);
// The same on an object's table, titled with the object's name (an object
// has no post chain); a change switches the object's effects back on.
void OpenObjectPluginChainEditor(ProjektInfo* project, PlayListEntry* object);

}  // namespace rx
