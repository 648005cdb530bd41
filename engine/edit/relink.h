#pragma once
// Relinking arrangement objects to other wave files: objects move from one
// wave project to another (with an offset), are detached into the missing-
// files list when their project goes and attached again, and a wave
// project's files are renamed on disk. Undo snapshots keep objects too;
// detaching and attaching treat theirs like live ones. User-interface
// thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx {

inline constexpr const char* kTroubleChangingObjectsText = "Trouble while Changing Objects";
inline constexpr int kRelinkUndoTextId = 597;
inline constexpr const char* kRelinkUndoText = "Change Objects";
inline constexpr const char* kMoveObjectsQuestion =
    "The project '%s' is \nbeing used by virtual projects!\nShall the objects be\nmoved to the new project?";
inline constexpr const char* kFileMoveFailedText = "The file '%s' could not be renamed to '%s'.";

// Moves an object's source window (and its loop points) by `delta` source
// positions and refreshes what derives from them.
void MoveObjectSource(PlayListEntry* object, int64_t delta);

// Objects of `from` play `to` (the same track index), their source moved by
// `offset`. With `ask` the user may refuse; with `undo` every changed
// arrangement takes an undo step; `onlyArrangement` limits it to one. An
// object whose track `to` lacks shows "Trouble while Changing Objects" and
// stays. The number of objects moved.
int MoveObjectsBetweenWaves(ProjektInfo* from, ProjektInfo* to, int64_t offset, int ask, int undo,
                            ProjektInfo* onlyArrangement);
// Objects without a source and with the saved index get `to` and its first
// track. The number attached.
int ReattachObjects(int32_t savedIndex, ProjektInfo* to, int undo);
// Every object playing from the project loses its source and gets the saved
// index of the project's file name in the missing-files list. That index (0
// when no object played from it).
int32_t DetachObjectsFromWave(ProjektInfo* project);
// The program's list of missing source files (index = place + 1).
const std::string* MissingFileOfIndex(int32_t savedIndex);

// What relinking needs of the rest of the program; tests replace these.
struct RelinkHooks {
  // Opens a wave file by its type; null when it cannot.
  std::function<ProjektInfo*(const std::string& path)> openFile;
};
RelinkHooks& GetRelinkHooks();

// Replaces the project's files by `newFile`: objects detached; a project
// still used elsewhere is saved under the new name with the objects moved;
// otherwise it is closed, its files moved on disk (sample file, its
// numbered parts ".W01"..., project and peak files), the new file opened
// and the objects attached to it. A file that cannot be moved is reported
// and the objects go back to whatever opens. The project that plays now,
// or null.
ProjektInfo* ReplaceWaveFile(ProjektInfo* project, const std::string& newFile);

}  // namespace rx
