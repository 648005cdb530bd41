#pragma once
// Block peaks and levels for the meters of the effect dialogs and engines,
// the line clipping of the dialog graphs and two playback queries. Any
// thread (the engines measure on the audio thread); no allocation.
#include <cstdint>

struct LevelSet {
  int32_t leading = 0;
  float channels[32] = {};  // dB
  float overall = 0.0f;     // dB
};

// The larger of the maximum and the negated minimum (32767 for -32768). A
// count of 0 or below reads nothing and answers 0.
int16_t PeakOfInt16(const int16_t* samples, int32_t count);
// The largest magnitude; 0 for a count of 0 or below.
float PeakOfFloat(const float* samples, int32_t count);

// Flag bits of the meters.
inline constexpr uint32_t kMeterCeilingZero = 0x2;  // limit to 0 dB instead of 2 dB
inline constexpr uint32_t kMeterNoDraw = 0x10;
inline constexpr uint32_t kMeterSecondSlot = 0x20;

// The level in dB of a block on the 16-bit scale: with channel pointers
// (at most 32 channels of `count` samples each) every channel's level goes
// into the level set and the overall level is that of the largest peak;
// without them the interleaved samples give the overall level, and no
// samples -100 dB. Levels are 20 log10(peak x scale / 32767), at least -140
// dB and at most the ceiling of the flags.
float MeasureBlockLevel(const float* samples, int32_t count, uint32_t flags, float scale, int32_t channels,
                  const float* const* channelPointers, LevelSet* levelSet);

// The level in dB of a 16-bit block: 20 log10(min(peak, 32767) / 32767),
// -140 dB for silence. Stored in outLevel, or in the slot the flags choose.
float Int16BlockLevelDb(const int16_t* samples, int32_t count, uint32_t flags, float* outLevel);
// The level in dB of a float block (full scale 1.0), limited to 0 dB with
// flag bit 1, else 2 dB; -140 dB for silence.
float FloatBlockLevelDb(const float* samples, int32_t count, uint32_t flags, float* outLevel);
// The last level a meter measured without an output slot (bit 0x20: second).
float LastMeterLevel(uint32_t flags);

// Where a meter bar is drawn: x of its right edge (0: no meter), y of its
// bottom edge, the peak hold in dB, the width (0: 10) and height (0: 100).
struct MeterBar {
  int32_t x = 0;
  int32_t y = 0;
  float peakHoldDb = -140.0f;
  int32_t width = 0;
  int32_t height = 0;
};

// A linear level (32767 = 0 dB) in dB, limited to 0 dB with flag bit 1,
// else 2 dB; -140 for silence. Without a window to draw into (or with bit
// 0x10) the value goes into the bar's peak hold, else the bar is drawn;
// nothing happens without a bar (x 0) unless bit 0x10 is set.
float MeterLevel(void* window, MeterBar* bar, float level, uint32_t flags);
// The same for blocks: the level of a 16-bit block (as Int16BlockLevelDb),
// of a float block (as FloatBlockLevelDb) and of channels (MeasureBlockLevel),
// then the bar as MeterLevel draws it.
float MeterInt16Block(void* window, MeterBar* bar, const int16_t* samples, int32_t count, uint32_t flags,
                      float* outLevel);
float MeterFloatBlock(void* window, MeterBar* bar, const float* samples, int32_t count, uint32_t flags,
                      float* outLevel);
float FeedLevelMeter(void* window, MeterBar* bar, const float* samples, int32_t count, uint32_t flags, float scale,
                         int32_t channels, const float* const* channelPointers);

// Draws a bar at a level in dB into its window; clipMark 1 marks clipping
// from 0.01 dB, 0 from 0 dB. The dialogs' drawing layer installs it (no
// drawing without one).
using MeterBarPainter = void (*)(void* window, MeterBar* bar, float levelDb, uint32_t flags, int32_t clipMark);
void SetMeterBarPainter(MeterBarPainter painter);

struct ClipPoint {
  int32_t x = 0;
  int32_t y = 0;
};
// Clips the segment (x1, y1)-(x2, y2) to the rectangle; true with the
// clipped end points, false when nothing of it is inside.
bool ClipLineToRect(int32_t left, int32_t top, int32_t right, int32_t bottom, float x1, float y1, float x2, float y2,
                    ClipPoint* out1, ClipPoint* out2);

// The sample rate of the project that plays (44100 without one) and whether
// playback runs: answered by the hooks the mix installs (DynamicsEnvironment).
int32_t GetPlaybackSampleRate();
bool IsPlaybackRunning();
