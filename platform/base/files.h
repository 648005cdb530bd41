#pragma once
// Files and folders. Paths are POSIX; stored paths written on Windows
// ("C:\x\y.wav") go through NormalizeStoredPath first.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx::platform {

enum class FileResult {
  kOk = 0,
  kNotFound,       // the source (or its folder) does not exist
  kAlreadyExists,  // the target exists and replacing was not asked for
  kAccessDenied,
  kNoSpace,
  kSameFile,       // source and target name the same file
  kCrossDevice,    // a rename that would have to copy (other file system)
  kIsFolder,       // a folder where a file was expected
  kFailed,         // any other system error
  kLeavesFolder,   // the path would leave its folder (a ".." part or a symbolic link)
};
// A short English text for logs and internal reports.
const char* FileResultText(FileResult result);

// True for an existing entry that is not a folder (files, devices, links to
// files).
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Size in bytes of a file, -1 when missing or not a file.
int64_t FileSize(const std::string& path);
// Read-only in the Windows sense: the owner may not write.
bool IsReadOnly(const std::string& path);
bool SetReadOnly(const std::string& path, bool readOnly);

FileResult DeleteFile(const std::string& path);
// Renames within one file system; kCrossDevice when that is impossible.
FileResult RenameFile(const std::string& from, const std::string& to, bool replace = false);
// Renames, or copies and deletes the source when the rename cannot be done
// (another file system). The source stays when the copy fails.
FileResult MoveFile(const std::string& from, const std::string& to, bool replace = false);
// Copies a file's bytes and permission bits. A failed copy leaves no partial
// target behind (it writes a temporary file beside the target first).
FileResult CopyFile(const std::string& from, const std::string& to, bool replace = false);
// Creates a folder and its missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::string& path);

// Free bytes for the user on the file system holding path (or its nearest
// existing parent), -1 when unknown.
int64_t GetDiskFreeBytes(const std::string& path);

// Names (not paths) of the files in folder matching a Windows wildcard
// ('*' any run, '?' one character, "*.*" everything), compared without
// regard to case, sorted. Folders are not listed.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& wildcard);
// The wildcard test FindFiles uses.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// A file the user only opens is read, never written (its time stamp stays):
// it is opened read-only and, at its first write, reopened for writing in
// place of that descriptor (`fd` keeps its number, so readers on other
// threads keep reading). False when the file cannot be written.
bool ReopenForWriting(int fd, const std::string& path);
// Whether the user lets the program write `path`: it exists, its mode has a
// write bit and this process may write it.
bool MayWriteFile(const std::string& path);

// The folder for temporary files: $TMPDIR, else /tmp. Never ends with '/'.
std::string TempFolder();
// Creates a new empty file "<prefix>XXXXXX.tmp" in folder (TempFolder() when
// empty) and returns its path; empty when it could not be created.
std::string TempFileName(const std::string& folder, const std::string& prefix);

// Makes a path stored by any version of the program usable here:
// - '\' separators become '/';
// - a path with a drive letter ("C:\x\y.wav") or a network name
//   ("\\server\share\y.wav") names a place that does not exist on this
//   system: it maps to its file name, taken relative to baseFolder;
// - a relative path is taken relative to baseFolder (when not empty);
// - an absolute POSIX path stays;
// - repeated separators and "." parts are removed.
std::string NormalizeStoredPath(std::string_view stored, const std::string& baseFolder = {});
// The file name part of a stored path (after the last '/' or '\').
std::string StoredPathFileName(std::string_view stored);

// Reads a whole file; false when it cannot be opened or read, or is no
// plain file (a folder, a device, a pipe).
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Reads a small text file that comes from outside (settings, presets): false
// with a reason for the user in `error` when it is missing or no regular
// file, larger than maxBytes, cannot be read or holds NUL bytes.
bool ReadSmallTextFile(const std::string& path, int64_t maxBytes, std::string& bytes, std::string* error);
// Replaces path with bytes so that a crash or a failed write never leaves a
// half-written file: writes a temporary file in the same folder, flushes it
// to disk, then renames it over path. The permission bits of an existing
// file are kept; a symbolic link keeps pointing at the new file. On failure the old file is untouched and the temporary file
// removed.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Creates an empty work file beside target under the name
// RemoveStaleTemporaries knows ("<target>.rxtmp-XXXXXX", unique), for a writer
// that fills it itself and renames it over target. Empty on failure.
std::string CreateTemporarySibling(const std::string& target);

// Writes all of data at offset through the write seam (a full disk is seen
// where it happens), moving offset past what was written. False on an error
// or when the disk takes nothing more.
bool PwriteAll(int fd, const void* data, size_t size, int64_t* offset);

// Ends a work file made by CreateTemporarySibling and filled through fd:
// with keep, flushes it to disk, closes it and renames it over target;
// without keep, or when any of that fails, closes it and deletes it, so
// that target keeps what it held. True when target now holds the work.
bool FinishWorkFile(int fd, const std::string& work, const std::string& target, bool keep);

// Removes the temporaries an interrupted WriteFileAtomically left in a folder
// ("<name>.rxtmp-XXXXXX", nothing else) that no process holds open (a write
// in progress, of this or another running program, keeps its file) and that
// have not changed for `minAgeSeconds`. The number removed.
int RemoveStaleTemporaries(const std::string& folder, int64_t minAgeSeconds = 3600);

// Removes the temporaries of WriteFileAtomically in `folder` whose names
// begin with `prefix` (those of one file: "song." for "song.HDP.rxtmp-..."),
// whatever their age, that no process holds. The number removed.
int RemoveUnheldTemporaries(const std::string& folder, const std::string& prefix);

// Whether a process (this one or another) holds the file open, or a lock on
// it. True as well when that cannot be told, so that a caller deleting what
// nobody holds deletes nothing then.
bool IsFileHeld(const std::string& path);

// Whether a file name (without folder) is one CreateTemporarySibling and the
// atomic writers make: "<name>.rxtmp-XXXXXX".
bool IsWorkFileName(std::string_view name);

// A file written inside a folder that it never leaves. `relative` ('/'
// separated) is made below `folder` with its missing sub-folders; a ".." part,
// or a symbolic link already standing below `folder` (as a sub-folder or at
// the file's own name), refuses the write with kLeavesFolder. The bytes are
// streamed into a work file beside the target ("<name>.rxtmp-XXXXXX") and
// renamed over it by Commit; a writer destroyed before Commit removes its
// work file and leaves the old file as it was. One thread at a time.
class ConfinedFileWriter {
 public:
  ConfinedFileWriter() = default;
  ~ConfinedFileWriter();
  ConfinedFileWriter(const ConfinedFileWriter&) = delete;
  ConfinedFileWriter& operator=(const ConfinedFileWriter&) = delete;

  [[nodiscard]] FileResult Open(const std::string& folder, const std::string& relative);
  [[nodiscard]] FileResult Write(const void* data, size_t size);
  [[nodiscard]] FileResult Commit();

 private:
  void Discard();
  int folderFd_ = -1;  // the file's own folder
  int fd_ = -1;        // the work file
  std::string name_, tmp_;
  mode_t mode_ = 0;
};

// Creates the folder `relative` and its missing parents below `folder` under
// the rules of ConfinedFileWriter.
[[nodiscard]] FileResult CreateFolderBelow(const std::string& folder, const std::string& relative);
// kLeavesFolder when `relative` has a ".." part or an existing part of it
// below `folder` is a symbolic link; kOk otherwise, also when parts are
// missing. Nothing is created.
[[nodiscard]] FileResult CheckStaysInFolder(const std::string& folder, const std::string& relative);

}  // namespace rx::platform
