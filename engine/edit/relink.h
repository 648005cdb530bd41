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
// The file behind an object: its wave project's sample file (or, without
// one, the project's own file), else the missing-files entry of its saved
// index; empty when it names neither. UI thread.
std::string GetObjectFileName(const PlayListEntry* object);

// The questions of the change-wave flow (their captions and wording are
// this program's own).
inline constexpr int kManyUsersTextId = 415;
inline constexpr const char* kManyUsersText =
    "Other objects of this arrangement play '%s' too.\nWhich objects shall play the new file?";
inline constexpr const char* kThisObjectCaption = "This object";           // 416
inline constexpr const char* kSelectedObjectsCaption = "Selected objects"; // 433
inline constexpr const char* kAllObjectsCaption = "All objects";           // 417
inline constexpr int kTooShortTextId = 418;
inline constexpr const char* kTooShortText =
    "The new file is shorter than the material the objects play.\nObjects may end early.";
inline constexpr int kChangeWaveTextId = 419;
inline constexpr const char* kChangeWaveText = "Shall the object play '%s' from now on?";
// Options of the change-wave dialog.
inline constexpr uint32_t kChangeWaveReplaceFile = 0x200;
inline constexpr uint32_t kChangeWaveAllObjects = 0x400;

// What relinking needs of the rest of the program; tests replace these.
struct RelinkHooks {
  // Opens a wave file by its type; null when it cannot.
  std::function<ProjektInfo*(const std::string& path)> openFile;
  // The change-wave options dialog (old and new name, one object
  // concerned): 1 on OK with the options set. Unset: OK with the program's
  // object-replace options.
  std::function<int(const std::string& oldName, const std::string& newName, int oneObject, uint32_t* options)>
      changeWaveOptions;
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

// The change-wave flow of the object dialogs and the project information:
// the objects of `project` (or those of the missing file `savedIndex`)
// play `newFile` from now on. With an existing file: with `object` this one
// object (or, when asked, the selected ones) is relinked, else every object
// of the arrangement moves and the old project closes. With a new name the
// old project's files are replaced or saved under it, by the options
// dialog. 1 when something was relinked.
int ChangeObjectWave(ProjektInfo* project, int32_t savedIndex, const std::string& newFile, ProjektInfo* arrangement,
                     PlayListEntry* object);

}  // namespace rx
