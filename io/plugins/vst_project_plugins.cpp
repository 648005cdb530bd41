/*
 * Walks the plug-in slot tables of a project, either to give plug-ins idle time or to find the one
 * that holds a given effect. Both jobs use one walker that hands each table to a visitor along
 * with its owner; a visitor returning true ends the walk. The idle timer remembers one last-run
 * tick for the whole program, not one per project.
 */
#include "io/plugins/vst_project_plugins.h"

#include <cstdio>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/mix_state.h"
#include "engine/services/strings.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"

namespace rx {

namespace {

uint32_t g_lastIdleTick = 0;
// Without this flag a first tick of 1 to 4 would pass for a repeat of tick 0 and be skipped.
bool g_idledOnce = false;

// Calls `visit` for every table of the project until it answers true;
// `where` tells the visitor whose table it is.
struct TableOwner {
  const SampleInfo* track = nullptr;  // null: the master
  int trackNumber = 0;
  const PlayListEntry* object = nullptr;
};

template <class Visit>
bool ForEachTable(ProjektInfo* project, Visit visit) {
  if (!project) return false;
  if (MasterMixState* master = GetMasterMixState(project, false)) {
    if (master->dxChain && visit(master->dxChain, TableOwner{})) return true;
  }
  int number = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ++number;
    auto* table = static_cast<PluginSlotTable*>(static_cast<void*>(t->si_MixSettings.dxChain));
    if (table && visit(table, TableOwner{t, number, nullptr})) return true;
  }
  // Objects get a pass of their own, so track tables come before object tables and the count
  // starts over.
  number = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    ++number;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      auto* table = static_cast<PluginSlotTable*>(o->ple_PluginSlots);
      if (table && visit(table, TableOwner{t, number, o})) return true;
    }
  }
  return false;
}

}  // namespace

void IdleVstTable(PluginSlotTable* table) {
  if (!table) return;
  for (VSTPlugin* p : table->slots) {
    if (!p || !(p->Flags() & kVstPluginNeedsIdle) || !p->Effect() || !p->Effect()->dispatcher) continue;
    try {
      p->Effect()->dispatcher(p->Effect(), vst2::effIdle, 0, 0, nullptr, 0.0f);
    } catch (...) {
      // Ends this table only; the walk in IdleVstPlugins goes on to the next.
      return;
    }
  }
}

bool IdleVstPlugins(ProjektInfo* project, uint32_t tick) {
  // After a run at tick 100, ticks 101 to 104 are skipped, while 100, 105 and a wrapped-around 3
  // run.
  if (g_idledOnce && tick > g_lastIdleTick && tick - g_lastIdleTick < 5) return false;
  g_idledOnce = true;
  // Stamped before the checks below, so a call without a project also uses up the interval.
  g_lastIdleTick = tick;
  if (!project || VSTPlugin::LiveCount() == 0) return false;
  ForEachTable(project, [](PluginSlotTable* table, const TableOwner&) {
    IdleVstTable(table);
    return false;
  });
  return true;
}

VSTPlugin* FindVstPluginInProject(ProjektInfo* project, const vst2::AEffect* effect, std::string* place) {
  if (!effect) return nullptr;
  VSTPlugin* found = nullptr;
  ForEachTable(project, [&](PluginSlotTable* table, const TableOwner& owner) {
    for (VSTPlugin* p : table->slots) {
      if (!p || p->Effect() != effect) continue;
      found = p;
      // The text is appended to what the string already holds, and a long name is cut at the
      // buffer's end.
      if (place) {
        char text[400];
        if (!owner.track) {
          std::snprintf(text, sizeof text, " - Master");
        } else if (!owner.object) {
          std::snprintf(text, sizeof text, " - %s %d  \"%s\"", ResString(1088, "Track").c_str(), owner.trackNumber,
                        owner.track->si_TrackName);
        } else {
          std::snprintf(text, sizeof text, " - %s \"%s\" ", ResString(21322, "Object").c_str(),
                        owner.object->ple_Name ? owner.object->ple_Name : "");
        }
        *place += text;
      }
      return true;
    }
    return false;
  });
  return found;
}

}  // namespace rx
