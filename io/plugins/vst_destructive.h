#pragma once
// Destructive processing through VST plug-ins: the marked range of a wave
// project (the whole project when nothing is marked) run through the
// plug-ins of a slot table offline and written in place, with the range
// undo step every destructive effect takes. A cancel or a failure leaves the
// project as it was. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct PluginSlotTable;

// The key of the destructive chain in the cache of offline chains.
inline constexpr int kVstDestructiveChainKey = 0x56535401;

// 1 done; 0 refused, cancelled or failed. The table's pre-fader group runs
// first, then the others; plug-ins are given the project's rate.
int ApplyVstSlotTableToRange(ProjektInfo* project, PluginSlotTable* table);

// The chain of destructive processing: kept from one use to the next, so
// that the editor offers the chain last used, and freed when the plug-in
// host shuts down.
[[nodiscard]] PluginSlotTable** DestructivePluginTable();
void FreeDestructivePluginTable();

// The chain editor, modal, on the destructive chain for `project`. 1 when
// the user confirmed with OK and the chain holds a plug-in; 0 otherwise.
[[nodiscard]] int OpenDestructivePluginEditor(ProjektInfo* project);

// The marked range of `project` (all of it when nothing is marked) through
// the destructive chain, with its undo step; the chain's plug-ins are
// switched off afterwards. 1 done; 0 nothing to run, cancelled or failed,
// the project as it was.
int ApplyDestructivePlugins(ProjektInfo* project);

}  // namespace rx
