#pragma once
// The dither settings, the engine sample format, and the program-wide dither
// noise table that every float-to-integer conversion adds, so that no random
// numbers are drawn while audio runs.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rx {

inline constexpr std::size_t kDitherNoiseTableSize = 80000;

// Noise in units of 1/256 of an output step. Read-only while playing;
// zero until SetupDitherNoise fills it.
extern float DitherNoiseTable[kDitherNoiseTableSize];

inline constexpr int kDitherNone = 1;        // plain rounding
inline constexpr int kDitherRectangular = 2;
inline constexpr int kDitherTriangular = 3;

struct DitherSettings {
  float bits = 0.5f;               // noise depth, 0..16
  int type = kDitherTriangular;    // kDither...
};
// User-interface thread: the settings the table is filled from.
[[nodiscard]] DitherSettings GetDitherSettings();
void SetDitherSettings(const DitherSettings& settings);  // bits limited to 0..16
// The program's settings block reads and writes "Sync" "DitherBits" and
// "DitherFlags" and hands them here at start.

// User-interface thread, before play: fills the table from the settings
// with the program's random generator (zero mean for types 2 and 3).
void SetupDitherNoise();

// The engine sample format: 1 stereo 16-bit, 2 stereo float.
inline constexpr int kEngine16 = 1;
inline constexpr int kEngineFloat = 2;
[[nodiscard]] int EngineSampleFormat();
void SetEngineSampleFormat(int format);
// Bytes of one stereo frame in the engine format (4 or 8).
[[nodiscard]] int EngineFrameBytes();

}  // namespace rx
