#pragma once
// The marked range of a wave project stretched, or pitch-shifted at its
// length, through the tempo/pitch engine, the block time stretch or the
// splice and sinc loops, as the resample settings say; and the "DSP 4"
// conversion of a whole project into a new one.
//
// User-interface thread (the destructive apply runs it under its progress
// display); every pass stops when ProcessRunFlag is cleared.
#include <cstdint>
#include <functional>
#include <string>

namespace rx {
struct ProjektInfo;
struct SampleInfo;
}  // namespace rx

// The processing kind of the resample dialog's OK: 15 stretch, 16 pitch
// shift, 17 stretch for the block time stretch's resampling methods, 1 for
// a ResampleMode outside 0..3 under algorithm 222.
[[nodiscard]] int ResampleKindFor(int algorithm, int resampleMode);

// The tempo/pitch engine's code of a resample-settings algorithm (1
// "Standard", 2 smoothed, 3 beat-marker slicing, 4 monophone voice, 5
// beat-marker stretching); 0 for any other.
[[nodiscard]] int32_t EngineCodeForAlgorithm(int algorithm);

inline constexpr int kEightBitTextId = 1026;
inline constexpr const char* kEightBitText = "This function does not support 8 Bit files !";

// [left, right) of `source` stretched by ResampleRatio into `target` from
// destStart (kinds 15 and 17); in the resample and rate-change modes of
// the settings resampled instead (length and pitch change together). 1 done; 0 refused or failed: 8-bit
// material (message 1026), an algorithm that processes nothing, an engine
// that could not start or a channel that failed. A failure writes nothing
// of the engine passes; of the block stretch only channels before the
// failed one (the apply puts the range back).
[[nodiscard]] int StretchRangeInPlace(rx::ProjektInfo* target, rx::ProjektInfo* source, int64_t left, int64_t right,
                                      int64_t destStart);
// The same range pitch-shifted by ResampleRatio at its length (kind 16):
// stretched by 1 / ratio into the scratch area behind destStart + length,
// then resampled by the ratio back into [destStart, destStart + length).
// The target needs length / ratio + 1 frames of scratch. A ratio within
// 0.9942..1 counts as exactly 1 without filter taps. 0 as above, and for
// the algorithms without a stretch pass (4, 5): nothing is written.
[[nodiscard]] int PitchShiftRangeInPlace(rx::ProjektInfo* target, rx::ProjektInfo* source, int64_t left,
                                         int64_t right, int64_t destStart);

// One channel of the block time stretch (DSPC4TimeStretch's arguments);
// tests replace it to make a channel fail. Returns the previous runner;
// an empty one restores the real stretch.
using Dspc4ChannelRunner =
    std::function<int(rx::SampleInfo* source, rx::SampleInfo* destination, int64_t length, int64_t sourceStart,
                      int64_t destStart, double ratio, int32_t sampleRate, int32_t quality, int32_t step,
                      int32_t channelOffset)>;
Dspc4ChannelRunner SetDspc4ChannelRunner(Dspc4ChannelRunner runner);

// Every marker of list 0 and the start, end and third position of every
// range multiplied by factor (truncated).
void ScaleMarkerPositions(rx::ProjektInfo* project, float factor);

// The destructive kinds 15-17 run through the functions above.
void InstallRangeResampleProcessors();
