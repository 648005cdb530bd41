#pragma once
// The impulse pair of the destructive surround room simulation: two audio
// files in one folder whose names share a stem and end in "FRONTSURROUND"
// and "REARSURROUND" (any case). A pass asks for its side; the answer is
// the given project when it is that side, else the companion file, taken
// from the open projects or loaded as an effect sample.
//
// Threads: the user-interface thread (it may ask the user and open files).
#include <string>

namespace rx {
struct ProjektInfo;
}  // namespace rx

// Side 0 front, 1 rear; the chain is not used. Null, after telling the
// user why, when the naming does not fit or the companion cannot be had;
// null without a message for any other side.
rx::ProjektInfo* GetRoomSimulationImpulse(rx::ProjektInfo* project, int side, void* chain);
// The project of `companion` (a base name) in the folder of `project` with
// its extension: an open one when there is one, else the file loaded (a
// failed load is tried once more). Null without a project or a file.
rx::ProjektInfo* LoadCompanionImpulse(rx::ProjektInfo* project, const std::string& companion);

// For tests: the loader LoadCompanionImpulse opens a file with (null
// restores the effect-sample loader). Returns the previous one.
using CompanionLoader = rx::ProjektInfo* (*)(const std::string& path);
CompanionLoader SetCompanionLoader(CompanionLoader loader);
