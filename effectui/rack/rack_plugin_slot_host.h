#pragma once
// The plug-in host behind the effect rack's two plug-in strips: the
// master's and an object's VST plug-ins by position, their bypass, the
// plug-in insert menu and its choice (io/plugins/owner_plugin_slots.h).
// User-interface thread, once at start.

namespace rx {

void InstallRackPluginSlotHost();

}  // namespace rx
