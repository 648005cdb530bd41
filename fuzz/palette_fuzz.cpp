// Any bytes as a colour palette file (".BAL16") read into the custom colours.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/fuzz_files.h"
#include "guikit/legacy/color_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = rx::fuzz::InputFolder() + "input.BAL16";
  if (!rx::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  COLORREF colours[rx::kPaletteColours] = {};
  (void)rx::ReadPaletteFile(path, colours);
  rx::fuzz::ClearInputFolder();
  return 0;
}
