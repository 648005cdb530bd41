#pragma once
// The file handles of sample files and part files, and the management of
// project files (rename, copy, delete, length). Positions are 64-bit and every
// transfer is a positioned read or write, so several handles on one file and
// files above 4 GiB behave.
#include <cstdint>
#include <string>

namespace rx {

// Open flags (the classic multimedia-I/O values).
inline constexpr uint32_t kMmioRead = 0x0;
inline constexpr uint32_t kMmioWrite = 0x1;
inline constexpr uint32_t kMmioReadWrite = 0x2;
inline constexpr uint32_t kMmioCreate = 0x1000;
inline constexpr uint32_t kMmioExist = 0x4000;  // only test that the file exists
// With kMmioReadWrite: a file that may be written, but is only opened for
// reading until the first write (or length change) through the handle, so
// that a file the user only opens is never opened for writing.
inline constexpr uint32_t kMmioWriteOnDemand = 0x10000;

struct MmioFile;
using MmioHandle = MmioFile*;

// Opens a file. A read-only file opened for writing stays read-only: the open
// fails (and is reported) instead of changing what the user set. Busy files
// are retried a few times. Returns null on failure; `report` shows the
// matching message.
MmioHandle MyOpen(const std::string& name, uint32_t flags, bool report);
// Closes a non-null handle.
void MyClose(MmioHandle handle);
// mode 1 from the start, 2 relative, 3 from the end; the new position. Other
// modes and a null handle give 0; a seek before the start gives -1.
int64_t MySeek(MmioHandle handle, int64_t offset, int mode);
// Reads count bytes at the current position: the count, or -1 when short.
int64_t MyRead(MmioHandle handle, void* buffer, int64_t count);
// One read: the bytes read (-1 when short while a write-error message shows).
int64_t ReadRaw(MmioHandle handle, void* buffer, int64_t count);
// One write at the current position: the bytes written, also when short (the
// bytes that landed before the failure, 0 when none did; -1 only for a null
// handle); a short write with report shows "Writing error in file" once.
int64_t MyWrite(MmioHandle handle, const void* buffer, int64_t count, const std::string& name,
                bool report);
// Positioned transfers that leave the current position alone.
int64_t MmioReadAt(MmioHandle handle, void* buffer, int64_t count, int64_t position);
int64_t MmioWriteAt(MmioHandle handle, const void* buffer, int64_t count, int64_t position);
// The file's length (-1 for a null handle) and its name.
int64_t MmioLength(MmioHandle handle);
const std::string& MmioName(MmioHandle handle);
bool MmioWritable(MmioHandle handle);
// True for a kMmioWriteOnDemand handle that has not written (nor changed the
// length of) its file: the file is as the handle found it.
bool MmioUntouched(MmioHandle handle);
// Opens a kMmioWriteOnDemand handle for writing now, through the name it
// was opened by, without changing the file. Before that name goes (the file
// deleted, or replaced by another one) while the handle stays open: its
// later writes go into the file it holds, never fail for a name that is gone
// nor land in the file that took the name. True when the handle may write.
bool MmioOpenForWritingNow(MmioHandle handle);
// Puts what was written to the file on the disk; false when the disk
// reports that it could not keep it.
bool MmioSync(MmioHandle handle);
// Grows the file to `length` bytes and takes the room for the growth from
// the disk now, so that later writes inside that length cannot find the disk
// full. False when the disk has no room (the file keeps its old length and
// errno says why) or the handle is not writable.
[[nodiscard]] bool MmioReserveLength(MmioHandle handle, int64_t length);
// Cuts the file (or zero-extends it) to `length` bytes; false on failure.
[[nodiscard]] bool MmioTruncate(MmioHandle handle, int64_t length);
// Number of files open through MyOpen.
int OpenFileCount();

// ---- file management ------------------------------------------------------------

// Move; when that fails (another file system), copy over and delete the
// source. 1 on success, 0 on failure.
int MoveOrCopyFile(const std::string& oldName, const std::string& newName);
// Copies a file of at least one byte under the "Copy project" progress
// display (the user may cancel), replacing the target; the copy keeps the
// source's last-write time. 1 on success; a failed copy leaves no target.
int CopyFileWithProgress(const std::string& from, const std::string& to);
// Same size and same last-write time (to the second).
bool IsSameFileByTime(const std::string& a, const std::string& b);

// What a rename came to; the old form could not tell success from "nothing
// done" nor a finished copy from a failed one.
enum class RenameResult {
  kRenamed,      // renamed in place
  kCopied,       // copied to the new name and the old file deleted
  kNothingToDo,  // same names or no old file
  kCancelled,    // the user declined (existing target, too little space)
  kFailed,       // rename and copy failed; the old file is untouched
};
RenameResult RenameFileAsk(const std::string& oldName, const std::string& newName, bool ask,
                           bool silent);

// Deletes exactly the named file (never a similar name). With `recycle` the
// file is moved into the user's trash instead. 1 when it was deleted or moved,
// 0 when it did not exist or could not be deleted (reported when asked).
int MyDeleteFile(const std::string& name, bool report, bool recycle);

// Sets the length of the file behind *handle (re-opened read/write) and
// returns the resulting length (-1 when it cannot be opened). Growth above
// 16 MiB goes in 8 MiB steps and stops when the user interrupts (Esc while
// AbortAllowed), clearing ProcessRunFlag.
int64_t SetFileLength(MmioHandle* handle, int64_t length, int reserved, const std::string& name,
                      bool report);

// Size of a file plus, for ".wav" files, the sizes of its part files ".W01"
// upwards until the first missing or empty one. -1 when the file is missing.
int64_t GetLargeWaveSize(const std::string& name);

// The size of one file, -1 when missing.
int64_t GetFileSize64(const std::string& name);

}  // namespace rx
