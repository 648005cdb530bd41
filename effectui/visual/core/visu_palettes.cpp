/*
 * Fills colour tables from palette text files and computes single colours from a fraction.
 * LoadPalette vets the scale, count and name, joins the path and hands over to LoadPaletteFile,
 * which reads line by line through ParseLine and Channel and spreads the colours over the table.
 * The blends and the heat ramp use neither files nor tables, and nothing here keeps state between
 * calls.
 */
#include "effectui/visual/core/visu_palettes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effectui/visual/core/visu_settings.h"
#include "engine/services/edit_presetmenu.h"

namespace rx {

namespace {

// Entry i gets grey level i, and entries from 255 on stay white, so a longer table does not wrap
// back to black.
void FillGrey(uint32_t* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(i < 255 ? i : 255);
    table[i] = Rgb(v, v, v);
  }
}

// Up to three numbers of a line; the ones missing keep their value.
void ParseLine(const char* line, long rgb[3]) {
  const char* p = line;
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return;
    rgb[i] = v;
    p = end;
  }
}

// The conversion to unsigned wraps, so negative numbers have a defined result too: -1 gives 255
// and 256 gives 0.
uint32_t Channel(long v) { return static_cast<uint32_t>(static_cast<unsigned long>(v) & 0xFF); }

}  // namespace

bool LoadPaletteFile(const std::string& path, uint32_t* table, int32_t count, double scale) {
  // Written as a negated range so that a scale that is not a number is refused as well.
  if (table == nullptr || count <= 0 || !(scale >= 0.1 && scale <= 10)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    FillGrey(table, count);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) table[i] = 0;
  // Kept outside the loop because ParseLine leaves missing numbers alone: after "10 20 30" a line
  // "40" means 40 20 30.
  long rgb[3] = {0, 0, 0};
  uint32_t colour = 0;
  int64_t previous = -1;  // the entry the previous line ended at
  int64_t line = 0;
  char text[257];
  for (; line < count; ++line) {
    const auto d = static_cast<int64_t>(static_cast<double>(line) * scale);
    if (d >= count) break;
    if (std::fgets(text, sizeof text, file) == nullptr) break;
    // A longer line is cut at 255 characters; the rest is skipped.
    if (std::strchr(text, '\n') == nullptr && !std::feof(file)) {
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
    }
    const size_t len = std::strcspn(text, "\r\n");
    if (len == 0) break;  // an empty line ends the palette
    text[len] = '\0';
    ParseLine(text, rgb);
    colour = Rgb(Channel(rgb[0]), Channel(rgb[1]), Channel(rgb[2]));
    for (int64_t e = previous + 1; e <= d; ++e) table[e] = colour;
    previous = d;
  }
  std::fclose(file);
  // The rest of the table takes the last colour at the positions the next
  // lines would have filled.
  if (previous < count - 1) {
    for (int64_t i = line;; ++i) {
      const auto pos = static_cast<int64_t>(static_cast<double>(i) * scale);
      if (pos >= count) break;
      table[pos] = colour;
      if (pos >= count - 1) break;
    }
  }
  // An empty file counts as loaded: the colour is still 0, so the table is black.
  return true;
}

bool LoadPalette(const std::string& name, uint32_t* table, int32_t count, double scale,
                 const std::string& extension) {
  if (table == nullptr || count <= 0 || !(scale >= 0.1 && scale <= 10)) return false;
  // The name comes from settings and set-up files: it must stay a name.
  if (!IsAcceptablePaletteName(name)) return false;
  const std::string path = GetPresetFolder("") + name + "." + (extension.empty() ? "pal" : extension);
  return LoadPaletteFile(path, table, count, scale);
}

uint32_t BlendColours(double t, uint32_t from, uint32_t to) {
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    // The cast truncates: halfway between 0x82 (130) and 0x96 (150) gives 140.
    out |= (static_cast<uint32_t>(static_cast<int>(a + t * (b - a))) & 0xFF) << shift;
  }
  return out;
}

uint32_t GreyBlend(double t) { return BlendColours(t, 0x828282, 0x969696); }

uint32_t HeatColour(double x) {
  if (!std::isfinite(x)) x = 0;
  // The clamp keeps the product within int32_t, as casting a larger double would be undefined. As
  // examples, x = 0.5 gives 128, which is yellow (252, 252, 0), and x = 1 gives 256, which is red.
  const double scaled = std::clamp(x, -1e6, 1e6) * 256;
  const auto a = static_cast<int32_t>(scaled);
  uint32_t r = 0, g = 0, b = 0;
  if (a < 32) {
    b = static_cast<uint32_t>(8 * a);
  } else if (a <= 95) {
    g = static_cast<uint32_t>(4 * (a - 32));
    b = static_cast<uint32_t>(4 * (95 - a));
  } else if (a <= 127) {
    r = static_cast<uint32_t>(8 * (a - 96));
    g = 252;
  } else if (a <= 191) {
    r = 252;
    g = static_cast<uint32_t>(4 * (191 - a));
    b = static_cast<uint32_t>(4 * (a - 128));
  } else if (a <= 222) {
    r = 252;
    b = static_cast<uint32_t>(8 * (222 - a));
  } else {
    r = 252;
  }
  return Rgb(r, g, b);
}

}  // namespace rx
