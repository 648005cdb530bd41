#pragma once
// Test videos made by ffmpeg, in a folder of this test process that goes
// when the process ends. Test processes run side by side (ctest -j, several
// work trees): under a name shared in /tmp one process would rewrite a
// video while another is decoding it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/files.h"

namespace rx::videotest {

inline const std::string& TestVideoFolder() {
  struct Folder {
    std::string path = platform::TempFolder() + "/rx-videos-" + std::to_string(::getpid());
    Folder() { platform::CreateFolderTree(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// `name` in the test folder, made by ffmpeg from `args` the first time it
// is asked for.
inline std::string TestVideo(const std::string& name, const std::string& args) {
  const std::string path = TestVideoFolder() + "/" + name;
  if (platform::FileExists(path)) return path;
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " " + path + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return path;
}

}  // namespace rx::videotest
