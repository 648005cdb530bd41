#pragma once
// Surround room simulation of an object: the object is convolved with the
// front impulse response of a pair for the front speakers and, on a second
// object on the next track, with the matching rear response, and that track
// is routed through the surround panner. The pair's files end in
// "FRONTSURROUND" and "REARSURROUND" in one folder. The rendered audio is
// appended to the object's "_FX" source, which the objects then play.
// User-interface thread.
#include <functional>

#include "engine/core/records.h"

class CAudioEffect;

namespace rx {

inline constexpr int kSpaceSimulatorTextId = 529;  // "Space simulator"
inline constexpr const char* kFrontSurroundSuffix = "FRONTSURROUND";
inline constexpr const char* kRearSurroundSuffix = "REARSURROUND";
inline constexpr const char* kNoSurroundFilesText = "THERE ARE NO FILES FOR SURROUND ROOM SIMULATION";
inline constexpr const char* kNoFrontSurroundFileText = "THERE ARE NO FRONT FILES FOR SURROUND ROOM SIMULATION";
inline constexpr const char* kNoRearSurroundFileText = "THERE ARE NO REAR FILES FOR SURROUND ROOM SIMULATION";
inline constexpr uint32_t kPi2NoSurroundRouting = 0x10000;

// The room simulator's settings as its processor reads them: the impulse
// response of the pass being rendered, and the simulator's own settings.
struct SurroundRoomSettings {
  ProjektInfo* impulse = nullptr;
  void* engineSettings = nullptr;
};

// What the simulation needs of the room simulator and the panner.
struct SurroundRoomHooks {
  // The impulse project of pass 0 (front) or 1 (rear) of the pair
  // `impulse` belongs to; null after telling the user when the pair is not
  // complete. Empty: the file-name pairing below.
  std::function<ProjektInfo*(ProjektInfo* impulse, int pass, CAudioEffect* chain)> pairImpulses;
  std::function<void(ProjektInfo* arrangement, int trackIndex)> setTrackRearPlacement;
  std::function<void(ProjektInfo* arrangement, int trackIndex)> setTrackSurround;
};
SurroundRoomHooks& GetSurroundRoomHooks();

// The pairing by file names: the given project when it already is the
// side asked for, else its companion among the open projects or in its
// folder. Null after the message.
ProjektInfo* PairSurroundImpulses(ProjektInfo* impulse, int pass, CAudioEffect* chain);

// A mono source is made stereo first (the wave view's file, or the first
// selected mono object's source), then ApplySurroundRoomSimToObject.
bool ApplySurroundRoomSim(ProjektInfo* project, SurroundRoomSettings* settings, int bothPasses, int64_t start,
                          int64_t end, CAudioEffect** chain);
// With the both-passes flag the front pass renders the object itself and
// the rear pass the second object; without it only the rear pass runs. 1
// done; 0 without a selected object, or when a partner file is missing, a
// length is refused or a pass is cancelled: then the arrangement, its
// tracks and the source are as before and no step is taken.
int ApplySurroundRoomSimToObject(ProjektInfo* arrangement, SurroundRoomSettings* settings, int bothPasses,
                                 CAudioEffect** chain);

}  // namespace rx
