// Any bytes as an analyser palette (".pal", a colour per line): over every
// scale the windows use, the reader writes only the entries it was given
// and leaves a refused table as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "effectui/visual/core/visu_palettes.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = rx::fuzz::InputFolder() + "input.pal";
  if (!rx::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  constexpr uint32_t kGuard = 0xA5A5A5A5u;
  constexpr struct {
    int32_t count;
    double scale;
  } kUses[] = {{256, 1.0}, {256, 0.1}, {256, 10.0}, {256, 2.0}, {100, 0.37}, {1, 1.0}};
  for (const auto& use : kUses) {
    uint32_t table[258];
    for (uint32_t& e : table) e = kGuard;
    uint32_t* entries = table + 1;
    (void)rx::LoadPaletteFile(path, entries, use.count, use.scale);
    if (table[0] != kGuard || entries[use.count] != kGuard) std::abort();
    for (int32_t i = 0; i < use.count; ++i)
      if ((entries[i] & 0xFF000000u) != 0) std::abort();  // colour words only
  }
  // Refused scales never touch the table.
  uint32_t table[4] = {kGuard, kGuard, kGuard, kGuard};
  if (rx::LoadPaletteFile(path, table, 4, 0.05) || rx::LoadPaletteFile(path, table, 4, 10.5)) std::abort();
  for (const uint32_t e : table)
    if (e != kGuard) std::abort();
  rx::fuzz::ClearInputFolder();
  return 0;
}
