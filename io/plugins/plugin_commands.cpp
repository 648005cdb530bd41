#include "io/plugins/plugin_commands.h"

#include <string>

#include "engine/core/failure.h"
#include "engine/services/unbuilt_commands.h"
#include "io/codec/codec_export.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_destructive.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"

namespace rx {

namespace {

// The marked range of a wave (all of it without one; in a file's view its
// objects, in an arrangement the selected objects) through the one VST
// effect the user takes of those offered in list order.
int ProcessWaveWithVstEffect(ProjektInfo* project) {
  VstPluginList& list = GetVstPluginList();
  if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  if (!list.EffectEntry(0)) {
    (void)ShowMessageText(kNoVstEffectText, mb::kOk | mb::kIconInformation);
    return 0;
  }
  for (int n = 0; const VstPluginListEntry* entry = list.EffectEntry(n); ++n) {
    const std::string question = "Process with the VST plug-in \"" + entry->name +
                                 "\"?\n\nYes processes the marked range (all of the project when nothing is "
                                 "marked), No offers the next plug-in.";
    const int answer = ShowMessageText(question.c_str(), mb::kYesNoCancel | mb::kIconQuestion);
    if (answer == mb::kIdNo) continue;
    if (answer != mb::kIdYes) return 0;
    VSTPlugin* plugin = CreateVstEffect(list, n, 0);
    if (!plugin) return 0;
    PluginSlotTable* table = nullptr;
    if (!InsertPluginIntoSlotTable(&table, plugin, kSlotFirstFree)) {
      ReleaseVstPlugin(plugin, 0);
      return 0;
    }
    const int done = ApplyVstSlotTableToRange(project, table);
    RemovePluginFromSlotTable(&table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    return done;
  }
  return 0;
}

}  // namespace

int RunPluginCommand(ProjektInfo* project, int commandId) {
  if (commandId == kProcessWithPluginsCommand && project) {
    return ProcessWaveWithVstEffect(project);
  }
  if (commandId == kExportCompressedWaveCommand && project) return ExportProjectThroughCodec(project, "");
  return RefuseUnbuiltCommand("Plug-in hosting", commandId);
}

}  // namespace rx
