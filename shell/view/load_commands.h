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
inline constexpr unsigned kCmdLoadAudioFile = 32983;

// The filters of the open dialog of ImportMediaFiles, in this order.
inline constexpr const char* kOpenMediaFilter =
    "Audio and project files (*.wav;*.bwf;*.rf64;*.aif;*.aiff;*.aifc;*.vip;*.hdp;*.rap)|"
    "*.wav;*.bwf;*.rf64;*.aif;*.aiff;*.aifc;*.vip;*.hdp;*.rap|"
    "WAV, BWF and RF64 files (*.wav;*.bwf;*.rf64)|*.wav;*.bwf;*.rf64|"
    "AIFF files (*.aif;*.aiff;*.aifc)|*.aif;*.aiff;*.aifc|"
    "Projects (*.vip;*.hdp;*.rap)|*.vip;*.hdp;*.rap|"
    "All files (*.*)|*.*||";

// 32803 / 32805: the audio file chosen (the dialog's "Import as dump" box
// reads it as raw samples). Into an arrangement (not a wave view) it
// becomes an object; otherwise it gets its own window when audio files
// open as wave projects and its source is not decoded, else a new
// arrangement holds it. The loaded project, null on cancel or failure.
ProjektInfo* ImportSampleCommand(ProjektInfo* project);
// 32983 "Load audio file", File > Open and the OPEN buttons: the open
// dialog for audio and project files (several may be chosen), starting
// with the filter the start and tip dialogs asked for; each file chosen
// opens by its kind in a window of its own (a refused one is named in a
// message and changes nothing) and goes to the recent-file list. The last
// project opened; null on cancel or when none opened.
ProjektInfo* ImportMediaFiles(ProjektInfo* project);
// 32897: a RAM-Wave project.
ProjektInfo* LoadRamWaveProjektCommand(ProjektInfo* project);
// 32898: a wave project; into an arrangement shown it becomes an object.
ProjektInfo* OpenHDWaveProjektCommand(ProjektInfo* project);
// 32899: every project closes and an empty arrangement stands while the
// dialog is open; the chosen arrangement replaces it (an empty arrangement
// again when it cannot be read). A file of another kind chosen there (an
// audio file, a wave project) opens by its kind beside the stand-in, or is
// named in a message. Null when the user keeps a project open.
ProjektInfo* OpenProjektCommand();

}  // namespace rx
