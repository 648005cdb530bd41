#pragma once
// The length of a generated project as the generator dialogs show it in
// three edits kept in step: samples grouped by thousands, milliseconds and
// time code at the program's SMPTE display frame rate. Any thread; no state
// but the display frame rate, which the user-interface thread sets.
#include <cstdint>
#include <string>

namespace rx::gen {

// The three texts of a length: "441.000", "10.000", "00:00:10:00".
struct LengthTexts {
  std::string samples, ms, smpte;
};

// The edit a length was typed into.
enum class LengthUnit { kSamples, kMs, kSmpte };

// The frames a second the time code edits show: 24, 25 or 30 (the
// program-wide SMPTE display frame rate).
[[nodiscard]] int SmpteDisplayFrameRate();
void SetSmpteDisplayFrameRate(int fps);
// Frames a second of a frame-rate code of the SMPTE generator: 24, 25 or
// 30 (29.97 counts 30 frames a second).
[[nodiscard]] int FramesCountedPerSecond(int32_t code);

// A rate of 0 or below counts as 44100 Hz, a frame rate outside 1..30 as 25.
LengthTexts FormatLengths(int64_t samples, int rate, int fps);
// The samples a text of the unit gives at the rate; -1 when it holds no
// length (no digits, a time code that is none: other characters, more than
// four fields, a frame the frame rate does not count).
[[nodiscard]] int64_t ParseLength(LengthUnit unit, const std::string& text, int rate, int fps);
// A length a project can be made with: 1 .. 2^30 samples.
[[nodiscard]] int64_t HeldLength(int64_t samples);
// The length at a new rate for the same duration (old rate 0 or below:
// unchanged), held.
[[nodiscard]] int64_t LengthAtRate(int64_t samples, int oldRate, int newRate);

}  // namespace rx::gen
