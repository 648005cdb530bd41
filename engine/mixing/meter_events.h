#pragma once
// Meter events and the master peak hold. While an arrangement is mixed every
// metered track and the master is measured in short pieces of each block and
// queued as time-stamped events, so that displays show a level when the
// device sounds it; the master peak hold keeps the loudest master peak since
// the last reset.
#include <cstdint>

namespace rx {

struct AudioOutUnit;
struct PeakPositionListEntry;
struct PlayListEntry;

inline constexpr int32_t kMeterEventLimit = 15000;
inline constexpr int64_t kMeterNoTime = -1000000;

// The fields of a meter event (a peak-position entry of pool 0).
struct MeterEventFields {
  int64_t time;
  int32_t track;  // -1 the master
  int32_t peakLeft, peakRight;
  double energyLeft, energyRight;
  int32_t frames;  // the piece length when energies were measured, else 0
};
void WriteMeterEvent(PeakPositionListEntry* entry, const MeterEventFields& fields);
[[nodiscard]] MeterEventFields ReadMeterEvent(const PeakPositionListEntry* entry);

// User-interface thread, at play start: grows the event pool so that the
// queue's 15000 events (and the one that replaces the oldest) come from it
// without the mixing thread ever allocating. 1, or 0 when memory ran out.
int ReserveMeterEvents();

// Mixing thread. Tries ListAccess 5 for its run, never waits for it: null
// when another thread holds it (the event is left out) or the pool gives no
// entry. Drops the oldest event once more than 15000 are queued.
PeakPositionListEntry* PostMeterEvent(AudioOutUnit* unit, int64_t time, int32_t peakLeft, int32_t peakRight,
                                      int32_t track, double energyLeft, double energyRight, int32_t frames);
// Splits frames frames of the block (engine format) from frame offset into
// at most 16 pieces, measures and posts each. Raises *peakLeft/*peakRight
// (either may be null) and returns the offset of the piece that last raised
// one. Nothing while a mixdown runs.
int PostBlockMeterEvents(AudioOutUnit* unit, const void* buffer, int32_t offset, int32_t frames, int32_t* peakLeft,
                         int32_t* peakRight, int32_t track, int64_t timeShift, PlayListEntry* object,
                         int wantEnergy);
// The piece length for a block of frames frames.
[[nodiscard]] int32_t MeterPieceFrames(int32_t frames);

// Raises *leftPeak and *rightPeak to the largest magnitude of each channel
// of a stereo block on the 16-bit scale (engine format; 16-bit -32768 counts
// as 32767; a float block of fewer than 2 frames is not measured).
void MeasureStereoPeaks(const void* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak);
void MeasureStereoPeaks16(const int16_t* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak);
void MeasureStereoPeaksFloat(const float* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak);

void SumSquares16(const int16_t* block, int32_t frames, double* outLeft, double* outRight);
void SumSquaresFloat(const float* block, int32_t frames, double* outLeft, double* outRight);

// The master peak hold (dB per channel, -100 after a reset; position -1).
struct MasterPeakHold {
  float levelLeft, levelRight;
  int64_t positionLeft, positionRight;
  float further[4];
};
[[nodiscard]] MasterPeakHold GetPeakHold();
void ResetPeakHold();
// Mixing thread (the master stage).
void UpdatePeakHold(int32_t peakLeft, int32_t peakRight, AudioOutUnit* unit, int32_t offset);

// Whether an open analyser wants energies; the analyser window installs it.
void SetAnalyserWantsEnergy(bool (*wants)());

}  // namespace rx
