#pragma once
// Small helpers shared by the platform/base tests.
#include <filesystem>
#include <fstream>
#include <system_error>
#include <iterator>
#include <string>

#include "platform/testing/test_env.h"

namespace rx::platform::testutil {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder below the test root for one test.
inline std::string FreshFolder(const std::string& name) {
  const std::string dir = rx::testing::TestRoot() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace rx::platform::testutil
