#pragma once
// What the channel strips ask of the program above the mixer: the current
// track of an arrangement, the request for a new AUX bus (message 1147 to
// the main window), the redraw of the arrangement, the header switches and
// the track information dialog. The shell installs them when it opens the
// console; without them the strips keep their own current track, count the
// requests and switch the tracks' words through the arrangement's own
// track switches. User-interface thread.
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
  // As the track headers switch: index, exclusive, state (1 on, 0 off,
  // -1 toggle), undo; the new state or -1.
  int (*switchMute)(ProjektInfo* project, int index, bool exclusive, int state, bool undo) = nullptr;
  int (*switchSolo)(ProjektInfo* project, int index, bool exclusive, int state, bool undo) = nullptr;
  int (*switchRecordArm)(ProjektInfo* project, int index, bool exclusive, int state) = nullptr;
  void (*showTrackInfo)(ProjektInfo* project, int index) = nullptr;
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
