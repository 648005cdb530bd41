#include "io/plugins/plugin_host_start.h"

namespace rx {

int RegisterComServer(const char*) { return 0; }
void SaveVstPluginList() {}
void ReleaseDirectXHost() {}

}  // namespace rx
