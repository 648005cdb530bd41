// Any bytes as the program ini the options table is read from: reading it
// twice gives the same values, an option whose text holds no digit keeps its
// default, and a saved option set during the run is written back and read
// again as set, whatever else the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"
#include "shell/services/option_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  const std::string ini = fuzz::InputFolder() + "program.ini";
  if (!fuzz::WriteInputFile(ini, fuzz::AsText(data, size))) return 0;
  platform::ClearProfileCache();
  ReadOptionTable(ini);
  int first[kLastOptionId + 1];
  for (int id = 0; id <= kLastOptionId; ++id) first[id] = GetOptionValue(id);
  platform::ClearProfileCache();
  ReadOptionTable(ini);
  for (int id = 0; id <= kLastOptionId; ++id) {
    if (GetOptionValue(id) != first[id]) std::abort();
  }
  // Option 11 (default 256) from a text without digits.
  const std::string text = platform::GetProfileString(ini, "Factors", "VSTAutoBufferSize", "");
  if (text.find_first_of("0123456789") == std::string::npos && GetOptionValue(11) != 256) std::abort();
  if (SetOptionValue(11, 4711) != 4711) std::abort();
  WriteOptionTable(ini);
  ReadOptionTable(ini);
  if (GetOptionValue(11) != 4711) std::abort();
  return 0;
}
