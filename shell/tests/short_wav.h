#pragma once
// The bytes of a short WAV file for tests that hand the program a real
// audio file: 4410 frames (0.1 s) of 16-bit mono at 44100 Hz, a saw tooth,
// written field by field as the format has them.
#include <cstdint>
#include <string>

namespace rx::testwav {

inline std::string ShortMonoWav() {
  std::string b;
  const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
  const auto u16 = [&](uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
  const uint32_t frames = 4410;
  b += "RIFF"; u32(36 + frames * 2); b += "WAVEfmt "; u32(16); u16(1); u16(1); u32(44100); u32(88200); u16(2); u16(16);
  b += "data"; u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 100) * 100));
  return b;
}

}  // namespace rx::testwav
