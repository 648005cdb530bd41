#pragma once
// Points RESTORIX_HOME at a fresh folder of this test for as long as it
// lives, then gives back the variable as it was and removes the folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/testing/scratch_folder.h"

namespace rx {

class ScratchHome {
 public:
  // The folder is <scratch folder>/rx-<name>-<pid>.
  explicit ScratchHome(const std::string& name) : path_(rx::ScratchFolder() + "/rx-" + name + "-" + std::to_string(getpid())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    if (const char* old = std::getenv("RESTORIX_HOME")) old_ = old, had_ = true;
    setenv("RESTORIX_HOME", path_.c_str(), 1);
  }
  ~ScratchHome() {
    if (had_) setenv("RESTORIX_HOME", old_.c_str(), 1);
    else unsetenv("RESTORIX_HOME");
    std::error_code ec;  // a destructor must not throw
    std::filesystem::remove_all(path_, ec);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_, old_;
  bool had_ = false;
};

}  // namespace rx
