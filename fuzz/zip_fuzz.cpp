// Any bytes as a zip archive unpacked into a folder: whatever is written
// must lie inside that folder, and a refused archive writes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_files.h"
#include "platform/zip/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  rx::fuzz::ClearInputFolder();
  const std::string folder = rx::fuzz::InputFolder();
  const std::string archive = folder + "in.zip";
  if (!rx::fuzz::WriteInputFile(archive, rx::fuzz::AsText(data, size))) return 0;
  const std::string target = folder + "out/";
  std::vector<std::string> written;
  const rx::zip::ZipResult r = rx::zip::UnpackAll(archive, target, &written);
  const fs::path inside = fs::weakly_canonical(target);
  for (const std::string& path : written) {
    const fs::path p = fs::weakly_canonical(path);
    auto [end, unused] = std::mismatch(inside.begin(), inside.end(), p.begin(), p.end());
    if (end != inside.end()) std::abort();
  }
  if (r == rx::zip::ZipResult::kUnsafeEntry && fs::exists(target)) std::abort();
  // Nothing beside the target folder either (a name the check let through).
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "in.zip" && name != "out") std::abort();
  }
  rx::fuzz::ClearInputFolder();
  return 0;
}
