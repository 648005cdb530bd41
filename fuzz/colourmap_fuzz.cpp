// Any bytes as a colour map file (".pal", the denoiser spectrogram's "Bone"):
// every entry the reader writes must lie in the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "effects/dsp/rack_displays.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = rx::fuzz::InputFolder() + "input.pal";
  if (!rx::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  uint32_t colours[kColourMapEntries + 1];
  colours[kColourMapEntries] = 0xA5A5A5A5u;
  (void)ReadColourMapFile(path.c_str(), colours);
  for (int i = 0; i < kColourMapEntries; ++i)
    if (colours[i] > 0xFFFFFFu) std::abort();  // a channel outside 0..255
  if (colours[kColourMapEntries] != 0xA5A5A5A5u) std::abort();
  rx::fuzz::ClearInputFolder();
  return 0;
}
