#pragma once
// The load commands of a project window: an audio file imported (into the
// arrangement shown, else as a wave project of its own), a wave project
// or a RAM-Wave project chosen in a file dialog, and a saved arrangement
// opened in place of every open project. Each asks for the file; a
// cancelled dialog changes no project. User-interface thread.

namespace rx {

struct ProjektInfo;

inline constexpr unsigned kCmdImportSample = 32803;
inline constexpr unsigned kCmdImportSampleToo = 32805;
inline constexpr unsigned kCmdLoadRamWaveProject = 32897;
inline constexpr unsigned kCmdLoadHdWaveProject = 32898;
inline constexpr unsigned kCmdLoadProject = 32899;

// 32803 / 32805: the audio file chosen (the dialog's "Import as dump" box
// reads it as raw samples). Into an arrangement (not a wave view) it
// becomes an object; otherwise it gets its own window when audio files
// open as wave projects and its source is not decoded, else a new
// arrangement holds it. The loaded project, null on cancel or failure.
ProjektInfo* ImportSampleCommand(ProjektInfo* project);
// 32897: a RAM-Wave project.
ProjektInfo* LoadRamWaveProjektCommand(ProjektInfo* project);
// 32898: a wave project; into an arrangement shown it becomes an object.
ProjektInfo* OpenHDWaveProjektCommand(ProjektInfo* project);
// 32899: every project closes and an empty arrangement stands while the
// dialog is open; the chosen file replaces it (an empty arrangement again
// when it cannot be read). Null when the user keeps a project open.
ProjektInfo* OpenProjektCommand();

}  // namespace rx
