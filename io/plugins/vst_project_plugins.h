#pragma once
// The VST plug-ins of a project as the host finds them: the master's slot
// table, every track's, and every object's of every track, in that order.
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct PluginSlotTable;
class VSTPlugin;
namespace vst2 {
struct AEffect;
}

// effIdle to each plug-in that asked for idle time; stops at the first that
// raises an exception.
void IdleVstTable(PluginSlotTable* table);

// The main window's timer: idles every table of `project` unless the tick
// is less than 5 above the previous run's (an equal, smaller or at least 5
// larger tick runs) or no plug-in exists. False when it did not run.
bool IdleVstPlugins(ProjektInfo* project, uint32_t tick);

// The plug-in of `effect` in the project's tables, or null; `place`, when
// given, receives " - Master", " - Track <n>  \"<name>\"" (tracks counted
// from 1) or " - Object \"<name>\" ".
VSTPlugin* FindVstPluginInProject(ProjektInfo* project, const vst2::AEffect* effect, std::string* place);

}  // namespace rx
