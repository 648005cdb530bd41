#pragma once
// A file written beside the file it replaces and moved over it once whole,
// so that the target is at every moment either its old or its new self.
// The writer holds a lock on the temporary while it exists; a temporary
// that nobody holds was left by a save that was killed.
#include <cstdint>
#include <string>

#include "engine/storage/mmiofile.h"

namespace rx {

// Not on the audio thread: creates, writes and renames files.
class SaveTemporary {
 public:
  // Creates "<target>.~rx<pid>-<n>.tmp" in the target's folder and locks
  // it; Handle() is null when that failed.
  explicit SaveTemporary(const std::string& target);
  // Removes the temporary unless Commit moved it over the target.
  ~SaveTemporary();
  SaveTemporary(const SaveTemporary&) = delete;
  SaveTemporary& operator=(const SaveTemporary&) = delete;

  MmioHandle Handle() const { return handle_; }
  const std::string& Name() const { return name_; }
  // Puts the temporary on the disk, gives it the mode of the target and
  // moves it over the target. False (the target untouched) on any failure.
  [[nodiscard]] bool Commit();

 private:
  std::string target_, name_;
  MmioHandle handle_ = nullptr;
  int lock_ = -1;
  bool committed_ = false;
};

// Whether `file` (a bare file name) is a temporary SaveTemporary made for
// the file named `targetName` (a bare file name too).
bool IsSaveTemporaryName(const std::string& file, const std::string& targetName);

}  // namespace rx
