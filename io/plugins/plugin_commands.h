#pragma once
// Project-window commands that insert, bounce or show plug-ins. User-interface thread.

namespace rx {

struct ProjektInfo;

// Process > Effects > "DirectX plug-Ins...": the chain editor opens on the
// destructive chain (the one last used), and after OK what a destructive
// effect processes (the marked range of a wave, a view's objects, an
// arrangement's selected objects) is processed for good through it.
inline constexpr int kProcessWithPluginsCommand = 33368;
// File > Export > "Compressed WAV file...": the project through an audio
// compressor the user picks into a WAV file.
inline constexpr int kExportCompressedWaveCommand = 33518;

// Runs the project window's command `commandId` of this area. Commands not
// built yet tell the user so, change nothing and answer 0; a command that
// ran answers 1.
int RunPluginCommand(ProjektInfo* project, int commandId);

}  // namespace rx
