#pragma once
// The write jobs that run behind the recording: blocks queued for the
// files of open wave projects and not yet on disk. Here they are the
// write-behind's queued record blocks, which the disk-cache thread writes
// in its own time; a step that needs a take complete now (the finish of an
// output recording, before its peaks are built) runs them at once.
// User-interface thread.

namespace rx {

// Writes every queued block of every open wave project at its position
// (each file's header then says the length written) and frees the blocks.
void RunPendingBackgroundJobs();

}  // namespace rx
