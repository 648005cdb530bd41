/*
 * Computes the 256-entry display palette once and serves it as raw bytes or as single colour
 * words. BuildPalette writes a 4-byte header and then 4 bytes for entry n at offset 4 + 4 * n,
 * 1028 bytes in all; FramePaletteColour reads back with the same offset, so the two must change
 * together.
 */
#include "shell/services/frame_palette.h"

#include <array>

namespace rx {

namespace {

struct Rgb {
  int r, g, b;
};

std::array<uint8_t, 4 + 4 * kFramePaletteEntries> BuildPalette() {
  std::array<uint8_t, 4 + 4 * kFramePaletteEntries> t{};
  t[0] = 0x00;
  t[1] = 0x03;  // version 0x300
  // The count is stored low byte first: 256 gives 0x00, then 0x01.
  t[2] = kFramePaletteEntries & 0xFF;
  t[3] = kFramePaletteEntries >> 8;
  auto set = [&t](int n, int r, int g, int b) {
    uint8_t* e = t.data() + 4 + 4 * n;
    e[0] = static_cast<uint8_t>(r);
    e[1] = static_cast<uint8_t>(g);
    e[2] = static_cast<uint8_t>(b);
    e[3] = 0;
  };
  static constexpr Rgb kStatic[20] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int n = 0; n < 20; ++n) set(n, kStatic[n].r, kStatic[n].g, kStatic[n].b);
  // Four ramps of 16 fill entries 20 to 83. The first runs from (255, 0, 0) to (15, 120, 120) at i
  // = 15.
  for (int i = 0; i < 16; ++i) {
    set(20 + i, 255 - 16 * i, 8 * i, 8 * i);
    set(36 + i, 8 * i, 8 * i, 255 - 16 * i);
    set(52 + i, 128 - 6 * i, 8 * i, 128 - 6 * i);
    set(68 + i, 8 * i, 128 - 6 * i, 128 - 6 * i);
  }
  static constexpr Rgb kGradients[5][2] = {{{128, 128, 128}, {200, 200, 200}},
                                           {{128, 128, 128}, {0, 0, 0}},
                                           {{49, 41, 66}, {173, 165, 198}},
                                           {{24, 33, 57}, {115, 165, 239}},
                                           {{148, 41, 24}, {247, 140, 74}}};
  for (int block = 0; block < 5; ++block) {
    const Rgb& a = kGradients[block][0];
    const Rgb& z = kGradients[block][1];
    // One sixteenth of the difference a step, each component cut to a byte.
    const Rgb step{(z.r - a.r) / 16, (z.g - a.g) / 16, (z.b - a.b) / 16};
    // The end colour is not reached: from 128 to 200 the step is 72 / 16 = 4, so the last entry is
    // 128 + 15 * 4 = 188. The five blocks fill 84 to 163; later entries stay black from the zeroed
    // array.
    for (int i = 0; i < 16; ++i) {
      set(84 + 16 * block + i, (a.r + i * step.r) & 0xFF, (a.g + i * step.g) & 0xFF, (a.b + i * step.b) & 0xFF);
    }
  }
  return t;
}

}  // namespace

const uint8_t* FramePaletteBytes() {
  // A local static is built by the first caller while others wait, so any thread may come first.
  static const auto table = BuildPalette();
  return table.data();
}

uint32_t FramePaletteColour(int n) {
  // In C++ the remainder of a negative n is negative, hence the added 256 and second remainder: -1
  // becomes 255.
  const uint8_t* e = FramePaletteBytes() + 4 + 4 * (((n % kFramePaletteEntries) + kFramePaletteEntries) % kFramePaletteEntries);
  return static_cast<uint32_t>(e[0]) | static_cast<uint32_t>(e[1]) << 8 | static_cast<uint32_t>(e[2]) << 16;
}

}  // namespace rx
