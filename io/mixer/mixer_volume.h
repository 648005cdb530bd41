#pragma once
// The mixer's volume fader curve and the track volume word: fader
// positions (0..1) map to dB through a table of points that depends on the
// skin's "fader_minDB", links compare levels ((dB + 100) / 106) rather than
// positions, and a volume word w (-32768 silence, 32767 unity gain) stands
// for 20 log10((w + 32768) / 65535) dB. Any thread: pure functions of the
// layout record, which the user-interface thread sets.
#include <cstddef>
#include <cstdint>

namespace rx {

[[nodiscard]] double FaderPositionToLevel(double position);
[[nodiscard]] double LevelToFaderPosition(double level);
[[nodiscard]] double FaderPositionToDb(double position);
[[nodiscard]] double DbToFaderPosition(double db);

// -100 dB for words below -32767.
[[nodiscard]] double VolumeWordToDb(int32_t word);
[[nodiscard]] int32_t DbToVolumeWord(double db);
// Words just around unity (32500 < w < 33000) are unity: a fader dragged
// near 0 dB lands on it exactly.
[[nodiscard]] int32_t SnapVolumeWord(int32_t word);

// The fader's value text: "off" at the bottom of the scale, else the dB
// with one decimal ("0.0" at 90 / 110).
void FormatFaderDb(double position, char* text, size_t size);

}  // namespace rx
