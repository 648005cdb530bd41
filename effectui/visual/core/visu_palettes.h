#pragma once
// Colour tables of the level displays (spectrogramme, meters): palette
// files of the preset folder, a heat ramp and blends. Colours are words
// 0x00BBGGRR. A palette file holds one colour per line, "red green blue",
// each taken modulo 256; line i lands at entry trunc(i x scale).
//
// User-interface thread (a palette is loaded when a window's colours are
// set up, never per frame).
#include <cstdint>
#include <string>

namespace rx {

// The built-in palette names the windows' defaults use.
inline constexpr const char* kPaletteDefault = "2006";
inline constexpr const char* kPaletteCorrelation = "CorrMet";
inline constexpr const char* kPaletteDirection = "DirMet";
inline constexpr const char* kPaletteTuner = "TunerMet";

// Reads "<preset folder><name>.<extension>" ("pal" when empty) into
// table[0..count-1]. False with the table unchanged when scale lies outside
// 0.1..10, the name is empty or not a bare name (a folder, ".."), or count
// is not positive; false with a grey ramp when the file cannot be opened.
bool LoadPalette(const std::string& name, uint32_t* table, int32_t count, double scale,
                 const std::string& extension = {});
// The same from a path, for files the caller found.
bool LoadPaletteFile(const std::string& path, uint32_t* table, int32_t count, double scale);
// Each component from + t x (to - from), t limited to 0..1 (not a number: 0).
[[nodiscard]] uint32_t BlendColours(double t, uint32_t from, uint32_t to);
// A grey between 0x828282 and 0x969696.
[[nodiscard]] uint32_t GreyBlend(double t);
// Black, blue, cyan-green, green, yellow, magenta, red for x in 0..1.
[[nodiscard]] uint32_t HeatColour(double x);

[[nodiscard]] inline constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

}  // namespace rx
