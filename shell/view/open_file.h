#pragma once
// Opening a file the user named (command line, drop, recent list) by its
// kind: wave projects, arrangements and audio files become projects; any
// other file is refused with message 21270. User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

// flags: the project opened stays without a window of its own (a file
// dropped into an arrangement, where it becomes an object).
inline constexpr uint32_t kOpenNotShown = 0x80000;

// The project opened (or found open), null when the file was refused or
// could not be read (the cause was shown). `target`: the arrangement an
// audio file is meant for (kept for the view code; not used yet).
ProjektInfo* OpenFileByType(const std::string& path, int addToRecent, int quiet, ProjektInfo* target,
                            ProjektInfo** out, uint32_t flags);

// Restores a window layout file: the main window's placement, the
// projects with theirs. FALSE when the file holds no window line.
bool LoadWindowLayout(const std::string& path, int placeMainWindow, int openProjects);

}  // namespace rx
