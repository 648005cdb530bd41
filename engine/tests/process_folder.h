#pragma once
// A folder of this test process for the files a test writes. The normal and
// the sanitized test binaries run side by side (and so do several work
// trees), so a fixed name under /tmp would let one run overwrite or delete
// the files another still reads.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace rx::testfolder {

// "<temp>/rx-<what>-<pid>/", made on the first call and removed with all it
// holds when the process ends.
inline const std::string& ProcessFolder(const std::string& what) {
  struct Folders {
    std::map<std::string, std::string> paths;
    ~Folders() {
      std::error_code ec;
      for (const auto& [what, path] : paths) std::filesystem::remove_all(path, ec);
    }
  };
  static Folders folders;
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [it, made] = folders.paths.try_emplace(what);
  if (made) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    it->second = ((ec ? std::filesystem::path("/tmp") : base) / ("rx-" + what + "-" + std::to_string(::getpid())))
                     .string() + "/";
    std::filesystem::create_directories(it->second, ec);
  }
  return it->second;
}

}  // namespace rx::testfolder
