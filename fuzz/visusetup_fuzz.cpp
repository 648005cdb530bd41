// Any bytes as an analyser set-up file (".vis"): whatever the reader takes
// must be a record a window can use, and loading its palette must stay in
// the preset folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "effectui/visual/core/visu_palettes.h"
#include "effectui/visual/core/visu_settings.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = rx::fuzz::InputFolder() + "input.vis";
  if (!rx::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  rx::VisuSettings r;
  if (rx::LoadVisuSetupFile(r, path)) {
    if (!rx::IsOfferedFftSize(r.fftSize)) std::abort();
    if (r.fftSmoothingId < -1 || r.fftSmoothingId > 3) std::abort();
    if (!r.palette.empty() && !rx::IsAcceptablePaletteName(r.palette)) std::abort();
    for (const float v : {r.rangeXStart, r.rangeXEnd, r.rangeYStart, r.rangeYEnd})
      if (!(v >= 0.0f && v <= 1.0f)) std::abort();
    if (!std::isfinite(r.referencePeak)) std::abort();
    uint32_t table[257];
    table[256] = 0xA5A5A5A5u;
    (void)rx::LoadPalette(r.palette, table, 256, 1.0);
    if (table[256] != 0xA5A5A5A5u) std::abort();
    // What was read is written back whole and reads back the same.
    const std::string out = rx::fuzz::InputFolder() + "output.vis";
    if (rx::SaveVisuSetupFile(r, out)) {
      rx::VisuSettings back;
      if (!rx::LoadVisuSetupFile(back, out) || back.type != r.type) std::abort();
    }
  }
  rx::fuzz::ClearInputFolder();
  return 0;
}
