#pragma once
// Sample kernels of the destructive range operations: fade, amplitude,
// phase, first difference, and the two combinations other edits reuse.
// Every kernel streams one track in place through one cursor, over
// interleaved indexes (frame x the track's own channel count, 64-bit).
// 8-bit and 16-bit results are truncated toward zero and clipped to the
// track's limits; float results are stored unclipped. All kernels stop
// after the current value or frame once ProcessRunFlag is cleared.
// User-interface thread (the progress display); no Qt.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Levels in percent x kFadeGainPerPercent (27 fraction bits as the fade
// dialog stores them). 100 % is 134217700, just below 2^27: the kernels
// take the gain as level / 100 %, so that 100 % is exact unity.
inline constexpr int32_t kFadeGainPerPercent = 1342177;
inline constexpr int32_t kFadeGainUnity = 100 * kFadeGainPerPercent;

struct FadeParameters {
  int32_t startGain = kFadeGainUnity;
  int32_t endGain = kFadeGainUnity;
  int16_t curve = 0;  // -100 .. 100, 0 a straight line
};
// The program-wide parameters of the last painted fade curve.
FadeParameters& GetFadeParameters();

// si_SkipChannels bits: keep the second / the first value of a frame.
inline constexpr uint32_t kSkipSecondChannel = 0x1000;
inline constexpr uint32_t kSkipFirstChannel = 0x2000;

// What a kernel did: every value, stopped (ProcessRunFlag), or failed (no
// cursor, or a page could not be reached).
enum class KernelResult { kDone, kStopped, kFailed };

// Progress texts.
inline constexpr int kFadeProgressTextId = 21324;       // "At fading in/out"
inline constexpr int kAmplitudeProgressTextId = 21327;  // "At changing the Amplitude"
inline constexpr int kInvertProgressTextId = 21328;     // "At inverting"
inline constexpr int kMixProgressTextId = 21323;        // "At mixing"

// Fades values [first, end) of the track with `params`; `skip` holds the
// si_SkipChannels bits for a stereo track. FadeSamples chooses the kernel of
// the track's width; the 8-bit kernel steps its gain in integer arithmetic.
KernelResult FadeSamples8(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                          uint32_t skip, int trackIndex, int trackCount);
KernelResult FadeSamples16(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                           uint32_t skip, int trackIndex, int trackCount);
KernelResult FadeSamplesFloat(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                              uint32_t skip, int trackIndex, int trackCount);
KernelResult FadeSamples(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                         uint32_t skip, int trackIndex, int trackCount);
// Fades and then rebuilds the track's overview (even after a stop).
KernelResult FadeSample(SampleInfo* track, int64_t first, int64_t end, uint32_t skip,
                        int trackIndex, int trackCount);

// shift +1 doubles, -1 halves (arithmetic shift for 8 and 16 bit).
KernelResult ScaleSamples(SampleInfo* track, int64_t first, int64_t end, int shift, int trackIndex,
                          int trackCount);
// Inverts the values of [first, end) that `skip` does not keep; the
// minimum becomes the maximum.
KernelResult InvertSamples(SampleInfo* track, int64_t first, int64_t end, uint32_t skip,
                           int trackIndex, int trackCount);
// Each value becomes itself minus the previous value of the same channel
// (the first of each channel 0). 8-bit tracks stay as they are.
KernelResult DifferentiateSamples(SampleInfo* track, int64_t first, int64_t end);

// destination = mean of destination and source over [first, first + count).
KernelResult AverageSampleInto(SampleInfo* source, SampleInfo* destination, int64_t first, int64_t count);
// destination += source, clipped to the destination's width.
KernelResult AddSampleInto(SampleInfo* source, SampleInfo* destination, int64_t sourceFirst,
                           int64_t destinationFirst, int64_t count);

// ---- helpers the other range kernels share ------------------------------------
namespace edit_detail {
// Clips to the track's limits and truncates toward zero (integer widths);
// float values pass unchanged.
inline float ToTrackValue(const SampleInfo* s, double v) {
  if (s->si_Width == 4) return static_cast<float>(v);
  if (!(v == v)) return 0.0f;
  if (v > s->si_MaxValue) v = s->si_MaxValue;
  if (v < s->si_MinValue) v = s->si_MinValue;
  return static_cast<float>(static_cast<int32_t>(v));
}
// The write mode of a kernel cursor: dirty pages, and the first overview
// level written as pages are left when the track has one.
uint32_t KernelWriteMode(const SampleInfo* s);
}  // namespace edit_detail

}  // namespace rx
