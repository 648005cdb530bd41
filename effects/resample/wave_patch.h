#pragma once
// The last step of patching a wave in place: the copy the save wrote beside
// the wave's file (same name, extension ".WAV_") takes that file's place.
// The original goes only by the rename that puts a verified, flushed copy
// over it, so a failed or short save never costs the wave. Any thread; the
// caller has closed the project.
#include <string>

enum class PatchReplaceResult {
  kOk,
  kNoCopy,        // no ".WAV_" beside the wave
  kBadCopy,       // not a whole RIFF/WAVE file: a save that failed or stopped
  kSyncFailed,    // the disk did not take the copy
  kRenameFailed,  // the copy could not replace the wave's file
};

// "<folder>/<name>.WAV_" for "<folder>/<name>.<ext>".
std::string PatchedCopyPath(const std::string& wavePath);

// Verifies the copy (RIFF/WAVE header, a size that the file holds, a data
// chunk), flushes it and renames it over wavePath, then flushes the folder.
// On any failure the wave's file and the copy stay as they were.
PatchReplaceResult ReplaceWaveWithPatchedCopy(const std::string& wavePath);
