// Any bytes as the description of a glyph font ("<name>.bmp.description.txt"),
// over a fixed glyph strip: the header, every glyph line and the cutting of
// the strip by the described widths.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "guikit/framework/tex_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rx::CQV_DIB strip = [] {
    rx::CQV_DIB s;
    s.Create(64, 8, 24);
    s.FillRect(RECT{0, 0, 64, 8}, 0xFFFFFF);
    s.FillRect(RECT{0, 2, 64, 6}, 0x808080);
    return s;
  }();
  rx::CQVTexFontMapper font;
  if (font.LoadFrom(std::string_view(reinterpret_cast<const char*>(data), size), strip))
    for (int c = 0; c < 256; ++c) (void)font.GlyphWidth(c);
  return 0;
}
