// Any bytes as the desktop entry of a program looked up by its name: the
// "[Desktop Entry]" group and its Exec line, quoted or not.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/registered_program.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string home = rx::fuzz::InputFolder() + "share";
  ::mkdir(home.c_str(), 0700);
  ::mkdir((home + "/applications").c_str(), 0700);
  if (!rx::fuzz::WriteInputFile(home + "/applications/prog.desktop", std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (home + "/none").c_str(), 1);
  ::setenv("PATH", "/nonexistent", 1);
  (void)rx::FindRegisteredProgram("prog");
  return 0;
}
