#pragma once
// The main window's 256-colour display palette: the 20 static system
// colours, then four ramps and five gradients (the rest black). Entry n
// also is the colour the object colour keys give (n from 0 to 19) and the
// table the colours of recorded takes are taken from. Constant data after
// its first use; any thread.
#include <cstdint>

namespace rx {

// The palette as the take colours read it: a 4-byte header word (the
// version 0x300 and the entry count 256), then 4 bytes an entry (red,
// green, blue, 0).
inline constexpr int kFramePaletteEntries = 256;
[[nodiscard]] const uint8_t* FramePaletteBytes();
// Entry n as a colour word (red + green x 256 + blue x 65536); n is taken
// modulo 256.
[[nodiscard]] uint32_t FramePaletteColour(int n);

}  // namespace rx
