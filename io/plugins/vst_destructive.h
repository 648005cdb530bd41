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

}  // namespace rx
