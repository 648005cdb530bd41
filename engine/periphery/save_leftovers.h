#pragma once
// What saves of a file that were killed left beside it: the work files of
// view saves ("song~.wav" and its side files, by their marks), render files
// ("song_FX_<n>.wav" and theirs), the copies of marker write-backs
// ("song.wav.~rx<pid>-<n>.tmp") and the work files of project saves
// ("song.HDP.rxtmp-XXXXXX"). Opening the file removes those that no running
// program (this one or another) holds open or locked; any other file, a
// user's of a similar name among them, stays.
//
// A file made for the unsaved edits of a file's view ("song_FX.wav", an
// effect's result) has the name of an effect result a user keeps, and a
// view save's work file ("song~.wav", or "song~1.wav" when the user has a
// file of that name) the name of a user's copy, so their names alone say
// nothing. Each carries a mark instead: a small file beside
// it (".song_FX.wav.rxview") that names the viewed file, written before the
// made file and held locked by the run for as long as the mark stands. The
// mark goes when the made file goes or when it is kept on purpose (a saved
// arrangement plays it). A kill leaves the mark unlocked; the next open of
// the viewed file removes each marked family nobody holds, the mark last.
#include <string>

namespace rx {
struct ProjektInfo;
}

namespace rx::periphery {

// The work file a save renders into beside `path` before it takes the
// file's place: "<title>~<ext>", or with a number after the "~" when a
// file of that title (a user's copy, its side files) is there already, so
// that the save never writes over it. "" when every number is taken.
std::string FreeSaveWorkName(const std::string& path);

// Not on the audio thread: lists and deletes files. The number removed.
int RemoveKilledSaveLeftovers(const std::string& path);

// The mark's path of the made file at `made`.
std::string ViewEditsMarkPath(const std::string& made);

// Before the file at `made` is created for the edits of the view of the
// file at `viewed`: writes and locks its mark. False when the mark cannot
// be written (a read-only folder, a full disk): the made file is then kept
// after a kill, as a user's would be. Any thread but the audio thread.
bool MarkMadeForViewEdits(const std::string& made, const std::string& viewed);
// The same for a file made for the edits of `project`: nothing (false) for
// a project that is no file's view.
bool MarkMadeForViewEdits(const std::string& made, const ProjektInfo* project);

// The made file is kept on purpose from now on (or is gone): its mark goes.
// Nothing for a file without a mark of this run. Any thread but the audio
// thread.
void UnmarkMadeForViewEdits(const std::string& made);

// The mark goes only when the made file no longer exists: a file that could
// not be deleted keeps its mark, so that the next open removes it.
void UnmarkMadeForViewEditsIfGone(const std::string& made);

// A saved arrangement plays what its objects play: each marked file among
// them is kept on purpose from now on and loses its mark.
void KeepViewEditsPlayedBy(const ProjektInfo* arrangement);

// Whether this run holds a mark for the made file.
bool IsMarkedMadeForViewEdits(const std::string& made);

}  // namespace rx::periphery
