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
// objects, in an arrangement the selected objects) through the chain the
// user builds in the destructive chain editor, once OK confirms it.
int ProcessWaveThroughPluginChain(ProjektInfo* project) {
  if (!OpenDestructivePluginEditor(project)) return 0;
  // A chain set up for another format would render the range wrongly.
  if (!CheckDestructiveGraphFormat(project)) return 0;
  return ApplyDestructivePlugins(project);
}

}  // namespace

int RunPluginCommand(ProjektInfo* project, int commandId) {
  if (commandId == kProcessWithPluginsCommand && project) {
    return ProcessWaveThroughPluginChain(project);
  }
  if (commandId == kExportCompressedWaveCommand && project) return ExportProjectThroughCodec(project, "");
  return RefuseUnbuiltCommand("Plug-in hosting", commandId);
}

}  // namespace rx
