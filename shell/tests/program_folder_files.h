#pragma once
// Installation files beside the test program, where the program looks for
// them: written for one test at a time (a lock in that folder keeps the
// test processes that run side by side apart) and removed again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

class ProgramFolderFiles {
 public:
  ProgramFolderFiles() : folder_(platform::ProgramFolder() + "/") {
    fd_ = ::open((folder_ + ".rx-install-files.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) (void)::flock(fd_, LOCK_EX);
  }
  ~ProgramFolderFiles() {
    Clear();
    if (fd_ >= 0) ::close(fd_);  // and with it the lock
  }
  ProgramFolderFiles(const ProgramFolderFiles&) = delete;
  ProgramFolderFiles& operator=(const ProgramFolderFiles&) = delete;

  const std::string& folder() const { return folder_; }
  // An empty text: no such file.
  void Write(const std::string& name, const std::string& text) {
    std::error_code ec;
    std::filesystem::remove(folder_ + name, ec);
    if (!text.empty()) {
      std::ofstream(folder_ + name, std::ios::binary) << text;
      written_.push_back(name);
    }
    platform::ClearProfileCache();
  }
  void Clear() {
    std::error_code ec;
    for (const std::string& name : written_) std::filesystem::remove(folder_ + name, ec);
    written_.clear();
    platform::ClearProfileCache();
  }

 private:
  std::string folder_;
  std::vector<std::string> written_;
  int fd_ = -1;
};

}  // namespace rx
