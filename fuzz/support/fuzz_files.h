#pragma once
// What the file-reading fuzz targets share: a private settings and temporary
// folder per run (removed at exit), a folder for the input files, and the
// splitting of one input into the several files a reader looks at.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/test_env.h"

namespace rx::fuzz {

// The folder the inputs are written to (with a trailing '/'), made on first
// use below the private folder of this run.
inline const std::string& InputFolder() {
  static const std::string folder = [] {
    if (rx::testing::TestRoot().empty()) rx::testing::PrepareTestEnvironment();
    const std::string f = rx::testing::TestRoot() + "/in/";
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

inline bool WriteInputFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Everything a run left in the input folder goes, so that one input never
// sees the files of another.
inline void ClearInputFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(InputFolder(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

// One input as several files: the parts are separated by kPartSeparator
// (a line of its own in the seeds, easy for the mutator to keep or make).
inline constexpr std::string_view kPartSeparator = "\n--part--\n";
inline std::vector<std::string_view> SplitParts(std::string_view bytes, size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const size_t at = bytes.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(bytes);
  return parts;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace rx::fuzz
