#pragma once
// What the start and the exit ask of the plug-in hosting: registering a
// decoder server, keeping the plug-in list, releasing the effect host.
// No plug-in host runs yet, so each does nothing. User-interface thread.

namespace rx {

// The result is not looked at by the start.
int RegisterComServer(const char* library);
void SaveVstPluginList();
void ReleaseDirectXHost();

}  // namespace rx
