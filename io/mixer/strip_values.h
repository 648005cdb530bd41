#pragma once
// How the knobs of a channel strip map their position (0..1) to the track
// value they set and to the text their value box shows. Pure functions:
// any thread.
#include <cstddef>
#include <cstdint>

namespace rx {

// Pan (201): the pan word, -32768 left .. 32767 right, 0 at the centre.
[[nodiscard]] int32_t PanPositionToWord(double position);
[[nodiscard]] double PanWordToPosition(int32_t word);
// The level of the weaker side in dB: "0.0" at the centre, "-90" fully
// left, "90" fully right.
[[nodiscard]] double PanPositionToDisplay(double position);
void FormatPanValue(double position, char* text, size_t size);
// The inverses of the displays, for values typed into a knob's box: the
// position a display value stands for. A value beyond the knob's range
// gives a position outside 0..1 (or NaN), which the box ignores.
[[nodiscard]] double PanDisplayToPosition(double display);
[[nodiscard]] double GainDbToPosition(double db);
[[nodiscard]] double AuxDbToPosition(double db);
[[nodiscard]] double EqGainDbToPosition(double db);
[[nodiscard]] double DynamicsRatioToPosition(double ratio);
[[nodiscard]] double DistortionAmountToPosition(double amount);
[[nodiscard]] double DelayPercentToPosition(double percent);

// Input gain (207): -12..+12 dB; the gain word as the volume word.
[[nodiscard]] double GainPositionToDb(double position);
// AUX send (202): level 0..2 (+6 dB at the top); "off" at 0.
[[nodiscard]] double AuxPositionToLevel(double position);
[[nodiscard]] double AuxPositionToDb(double position);
void FormatAuxValue(double position, char* text, size_t size);
// Dynamics ratio (205, 199): 1..11, "off" at 1.
[[nodiscard]] double DynamicsPositionToRatio(double position);
void FormatDynamicsValue(double position, char* text, size_t size);
// Distortion amount (197): -100..100 rounded toward zero, "off" at 0.
[[nodiscard]] int32_t DistortionPositionToAmount(double position);
void FormatDistortionValue(double position, char* text, size_t size);
// Delay level (204, 198): percent, "off" at 0, "100" at the top.
void FormatDelayValue(double position, char* text, size_t size);

// EQ band gain (203): -20..+20 dB; at exactly 0 dB the band's name (column
// 0 "Lo", 1 "ML", 2 "Hi", 3 "MH").
[[nodiscard]] double EqGainPositionToDb(double position);
void FormatEqGainValue(double position, int column, char* text, size_t size);
// EQ band frequency (208): 10 Hz..25 kHz on a log scale, clamped to 1 Hz ..
// half the rate minus 1; and its inverse (0 below 1 Hz).
[[nodiscard]] double EqFrequencyPositionToHz(double position, int32_t sampleRate);
[[nodiscard]] double EqFrequencyHzToPosition(double hz);
void FormatEqFrequencyValue(double hz, char* text, size_t size);
// EQ band Q (209): 0.1..10 on a log scale; and its inverse (0 below 0.1).
[[nodiscard]] double EqQPositionToQ(double position);
[[nodiscard]] double EqQToPosition(double q);

}  // namespace rx
