#pragma once
// What the start and the exit ask of the plug-in hosting: registering a
// decoder server, keeping the plug-in list, releasing the effect host.
// User-interface thread.
#include "io/vst/vst_plugin_list.h"

namespace rx {

// The result is not looked at by the start. There are no decoder servers
// to register on this system.
int RegisterComServer(const char* library);
// At exit: the VST plug-in list is written (when it has entries) and
// emptied.
void SaveVstPluginList();
// At exit: the chain of destructive processing is let go of, and the
// plug-in log's setting is stored.
void ReleaseDirectXHost();

// Where the program's VST plug-in list lives and what it scans: the list
// file and the maker's folders in the settings folder, and the user's
// folder (setting "VSTPluginsDirectory" of section "Paths"), each ending
// in '/'.
[[nodiscard]] VstPluginFolders ProgramVstPluginFolders();

}  // namespace rx
