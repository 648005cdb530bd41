#pragma once
// What the channel strips ask of the program above the mixer: the current
// track of an arrangement, the request for a new AUX bus (message 1147 to
// the main window), the redraw of the arrangement and its track headers,
// the record arm and the track information dialog. The shell installs them
// when it opens the console; without them the strips keep their own
// current track and count the requests. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr unsigned kCreateAuxBusMessage = 1147;

struct MixerShellHooks {
  int (*currentTrack)(const ProjektInfo* project) = nullptr;
  void (*selectCurrentTrack)(ProjektInfo* project, int index) = nullptr;
  // Posts kCreateAuxBusMessage to the main window.
  void (*postAuxBusRequest)() = nullptr;
  void (*redrawProject)(ProjektInfo* project) = nullptr;
  // The record arm as the track headers switch it (index, exclusive,
  // state 1 on, 0 off); the new state or -1.
  int (*switchRecordArm)(ProjektInfo* project, int index, bool exclusive, int state) = nullptr;
  void (*showTrackInfo)(ProjektInfo* project, int index) = nullptr;
  // The program's help at a topic.
  void (*openHelp)(int topic) = nullptr;
  // The mixer set-up dialog of the project.
  void (*openMixerSetup)(ProjektInfo* project) = nullptr;
  // The playback analyser windows: opened when none is open, else stored
  // and closed.
  void (*toggleVisualisation)() = nullptr;
  // The mixer presets as a popup menu at the pointer; the chosen one is
  // loaded by the document's preset commands.
  void (*showMixerPresets)(ProjektInfo* project) = nullptr;
  // Posts a menu command (WM_COMMAND) to the main window.
  void (*postMainCommand)(unsigned command) = nullptr;
  // The program setting "OutputProjectName": the file the output was last
  // mixed into; and storing a new one.
  const char* (*outputProjectName)() = nullptr;
  void (*setOutputProjectName)(const char* path) = nullptr;
  // The master's output popup ("Master": its own items, then the output
  // devices) at the pointer; a device chosen becomes the master's
  // (SetMasterOutputDevice). Returns once the menu is closed.
  void (*showMasterOutputMenu)(ProjektInfo* project) = nullptr;
  // The play parameters window: opened, or closed when it is open.
  void (*togglePlayWindow)() = nullptr;
};
MixerShellHooks& GetMixerShellHooks();

// The arrangement's current track (hook, else the one the strips chose
// last); and making one current.
[[nodiscard]] int MixerCurrentTrack(const ProjektInfo* project);
void MixerSelectCurrentTrack(ProjektInfo* project, int index);
// Asks the main window for an AUX bus; the number of requests made so far.
int RequestAuxBus();
[[nodiscard]] int AuxBusRequestCount();

// A mix setting changed from the console: the project counts as modified
// (its caption follows on the first change). The number of changes.
int MarkMixModified(ProjektInfo* project);

}  // namespace rx
