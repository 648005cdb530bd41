#pragma once
// The work files a run makes beside the files it writes ("<name>.rxtmp-XXXXXX",
// renamed over the target when the write is whole) are noted in a journal
// of the run ("rx-work-<pid>" in a folder all runs share). A run that is
// killed mid-save leaves its work files beside the user's; the next start
// removes those its journal names, once the run that made them has ended.
// A running program's work files stay, held open or not.
#include <string>

namespace rx::platform {

// From now on every work file is noted in this run's journal in `folder`
// (made when missing); an empty folder ends the noting and removes the
// journal (the run's work files are renamed or gone by then). Called by the
// program at start and at its end; any thread but the audio thread.
void SetWorkFileJournalFolder(const std::string& folder);

// Notes a work file just made (an absolute path, or one relative to the
// current folder). Nothing while no journal folder is set.
void NoteWorkFile(const std::string& path);

// Removes, for each journal in `folder` whose run has ended (the process is
// gone, or its number belongs to a later process), the work files it names
// that are still there under a work file's name and that no process holds,
// then the journal. The number of files removed.
int RemoveWorkFilesOfEndedRuns(const std::string& folder);

// Whether a running program's journal in the journal folder names the file:
// its write is still going on, whether it holds the file open or not.
bool IsNotedByRunningProgram(const std::string& path);

}  // namespace rx::platform
