// Any bytes as the stored usage counts: a start and an exit merge into
// them; afterwards neither the unpacked statistics nor a work folder is
// left in the settings folder, and the archive is there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "platform/zip/zip.h"
#include "shell/app/use_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  rx::fuzz::ClearInputFolder();
  const std::string folder = rx::fuzz::InputFolder();
  const std::string home = folder + "home";
  fs::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  const std::string source = folder + "crm.ini";
  if (!rx::fuzz::WriteInputFile(source, rx::fuzz::AsText(data, size))) return 0;
  if (rx::zip::PackFiles(home + "/crm.dat", {source}) != rx::zip::ZipResult::kOk) return 0;
  rx::ResetUsageStatisticsRun(1'700'000'000);
  rx::UnpackUsageStatistics();
  rx::PackUsageStatistics(true);
  rx::RecordUsageEvent("Fuzz Opened.afx");
  rx::CountUsage(rx::UsageCounter::kRecording);
  rx::SetUsageStatisticsClock(1'700'000'100);
  rx::WriteUsageStatistics();
  rx::PackUsageStatistics(true);
  for (const auto& e : fs::directory_iterator(home)) {
    const std::string name = e.path().filename().string();
    if (name == "crm.ini" || name.rfind(".crm-", 0) == 0) {
      std::fprintf(stderr, "left: %s\n", name.c_str());
      std::abort();
    }
  }
  if (!fs::exists(home + "/crm.dat")) std::abort();
  rx::fuzz::ClearInputFolder();
  return 0;
}
