#pragma once
// Track volume, gain and pan in the mix, fixed or following automation
// curves, and objects' fades drawn as curves: a curve is walked segment by
// segment across a block, its values interpolated at the block edges and
// turned into gain ramps. Buffers are in the engine format (16-bit or
// float, as the engine sample format says); offsets are in samples.
//
// Mixing thread: no allocation, no lock.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct TrackFxBlock;

// Track mix-flag bits (si_MixFlags) of the curves and the volume slot.
inline constexpr uint32_t kTrackVolumeCurveOn = 0x4000;
inline constexpr uint32_t kTrackPanCurveOn = 0x40000;
inline constexpr uint32_t kTrackVolumeSlotOff = 0x2000000;
// Lane flags: the lane acts; its curve starts at its first point's value.
inline constexpr uint32_t kLaneActs = 0x2;
inline constexpr uint32_t kLaneStartsAtFirstPoint = 0x40;

// The curve value (-32768..32767) as a Q14 gain (16384 = 1.0).
[[nodiscard]] inline int32_t CurveValueToQ14(int32_t value) { return (value + 32768) / 4; }

// Slot 71 (isGain 0) and slot 72 (isGain 1).
void TrackVolumeSlot(TrackFxBlock* block, int isGain);
// Slot 75; always 0.
int TrackPanSlot(TrackFxBlock* block);

void ApplyVolumeCurve(ProjektInfo* project, SampleInfo* track, void* buffer, int32_t sampleOffset, int32_t frames,
                      int64_t blockStart, int64_t blockEnd, uint32_t gain, int channels, TrackFxBlock* block,
                      int laneId);
void ApplyPanCurve(ProjektInfo* project, SampleInfo* track, const void* src, int32_t srcOffset, void* dst,
                   int32_t dstOffset, int64_t blockStart, int64_t blockEnd, int laneId, int channels, int replace,
                   TrackFxBlock* block);
// The object's fade-in (fadeOut 0, lane 0) or fade-out (lane 1) curve;
// positions relative to the fade. The block holds floats in either engine
// (the object renderer's blocks).
void ApplyObjectFadeCurve(void* buffer, int32_t sampleOffset, int32_t frames, int64_t fadeStart, int64_t fadeEnd,
                          int64_t fadeLength, SampleInfo* track, PlayListEntry* object, int fadeOut, int channels);

// Q14 gain ramp times scale / 65536 over `samples` samples (two channels
// share a gain per frame).
void RampGain(void* buffer, int32_t sampleOffset, int32_t samples, int32_t startQ14, int32_t endQ14, uint32_t scale,
              int channels);
// Stereo pan ramps: one channel scaled by a Q15 gain running from start to
// end over the frames, the other copied (replace) or added.
void RampPanLeft(void* dst, int32_t dstOffset, const void* src, int32_t srcOffset, int32_t frames, int32_t start,
                 int32_t end, int replace);
void RampPanRight(void* dst, int32_t dstOffset, const void* src, int32_t srcOffset, int32_t frames, int32_t start,
                  int32_t end, int replace);
// Float twins of the ramp kernels.
void RampGainFloat(float* buffer, int32_t samples, int32_t startQ14, int32_t endQ14, uint32_t scale, int channels);
void RampPanLeftFloat(float* dst, const float* src, int32_t frames, int32_t start, int32_t end, int replace);
void RampPanRightFloat(float* dst, const float* src, int32_t frames, int32_t start, int32_t end, int replace);

}  // namespace rx
