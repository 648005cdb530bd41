// Any bytes as a BMP file for the program's picture class: the reader, then
// what the rack and the skinned controls do with a loaded picture (recolour,
// join with itself, copy).
#include <cstddef>
#include <cstdint>

#include "shell/view/dib/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader's complaints are expected here; no message box.
  static const bool quiet = [] {
    rx::SetDIBMessageReporter([](const char*) {});
    return true;
  }();
  (void)quiet;
  rx::CDIB dib;
  rx::CDIBMemoryStream stream(data, size);
  if (!dib.LoadFile(stream)) return 0;
  if (int64_t(dib.GetWidth()) * dib.GetHeight() > (1 << 16)) return 0;  // keep each input quick
  (void)dib.GetColourCount();
  dib.ModifyColours(3, 0xC0C0C0, 0x102030);
  dib.ModifyColours(2, 0, 0);
  rx::CDIB copy(&dib);
  (void)copy.Append(&dib);
  return 0;
}
