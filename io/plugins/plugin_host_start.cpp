/*
 * Serves program start and exit by passing to the plug-in list, the destructive chain and the log.
 */
#include "io/plugins/plugin_host_start.h"

#include "io/plugins/plugin_log.h"
#include "io/plugins/vst_destructive.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

int RegisterComServer(const char*) { return 0; }

void SaveVstPluginList() { GetVstPluginList().Free(); }

void ReleaseDirectXHost() {
  FreeDestructivePluginTable();
  StorePluginLogging();
}

VstPluginFolders ProgramVstPluginFolders() {
  VstPluginFolders folders;
  folders.programFolder = platform::SettingsFolder() + "/";
  folders.userFolder = platform::GetProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", "");
  // An unset folder stays empty; adding the slash regardless would turn it into "/", the root of
  // the file system.
  if (!folders.userFolder.empty() && folders.userFolder.back() != '/') folders.userFolder += '/';
  return folders;
}

}  // namespace rx
