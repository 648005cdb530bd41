/*
 * Does the sample arithmetic of the range edits: fading, doubling and halving, inversion, the
 * first difference, and averaging or adding one track into another. The in-place edits hand
 * WalkInPlace an op that makes each new value and a step that moves on state such as the fade
 * gain. The mixes run their own loops over two cursors and take the source value before they write
 * the destination. The sample width selects the arithmetic, with integers rounded and float values
 * kept fractional. Nothing here restores values after a stop or failure; the KernelResult leaves
 * that to the caller.
 */
#include "engine/edit/range_kernels.h"

#include <algorithm>
#include <cmath>

#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/edit/range_walk.h"
#include "engine/storage/progress.h"

namespace rx {

namespace edit_detail {
// The overview flag is added only for a track that has si_Peak. The track must not be null.
uint32_t KernelWriteMode(const SampleInfo* s) {
  return kCursorWrite | (s->si_Peak != nullptr ? kCursorOverview : 0);
}
}  // namespace edit_detail

namespace {

using edit_detail::Clamp;
using edit_detail::KernelCursor;
using edit_detail::Running;
using edit_detail::ToTrackValue;
using edit_detail::WalkInPlace;

// The gain of a fade level as a factor: 100 % is exactly 1.
double GainFactor(int32_t gain) { return static_cast<double>(gain) / kFadeGainUnity; }

}  // namespace

KernelResult FadeSamples8(SampleInfo* s, int64_t first, int64_t end, const FadeParameters& p,
                          uint32_t skip, int trackIndex, int trackCount) {
  if (s == nullptr || s->si_Width != 1) return KernelResult::kDone;
  const int64_t len = Clamp(s, first, end);
  if (len == 0) return KernelResult::kDone;
  const int channels = s->si_Channels == 2 ? 2 : 1;
  // Integer recurrence in 27 fraction bits, with unity at 2^27; the
  // increment carries k more bits so that short fades keep their slope.
  const int64_t g0 = std::llround(GainFactor(p.startGain) * 134217728.0);
  const int64_t g1 = std::llround(GainFactor(p.endGain) * 134217728.0);
  int k = 0;
  for (int64_t v = len; v > 0; v >>= 1) ++k;
  const double scale = std::ldexp(1.0, k);
  // k is the bit length of len, so 2^k is above len and at most twice it, and d keeps the fraction
  // of the slope. For 1000 values k is 10; a fade from 0 to 100 % gives d = 137438953, which adds
  // 134217 per value once shifted back.
  const int64_t d = static_cast<int64_t>(static_cast<double>(g1 - g0) / static_cast<double>(len) * scale);
  // Curve 0 makes inc equal to d, a straight ramp. At -100 the ramp starts flat and its increment
  // grows to about 2d; at 100 it starts at 2d and falls to about 0. The change below balances the
  // altered start, so the ramp still arrives near the end gain.
  int64_t inc = static_cast<int64_t>((p.curve + 100) * 0.01 * static_cast<double>(d));
  const int64_t change = ((d - inc) * 2) / len;
  int64_t g = g0;
  auto op = [&](float x, int) {
    // The shifts by 16 and 11 together remove the 27 fraction bits. At unity g >> 16 is 2048, so
    // 100 gives 204800 >> 11 = 100. Negative products round down: -1 at half gain stays -1.
    const int64_t v = ((g >> 16) * static_cast<int64_t>(x)) >> 11;
    return ToTrackValue(s, static_cast<double>(v));
  };
  auto step = [&] {
    // len counts the values of both channels, so a stereo step has to advance the ramp twice to
    // reach the end gain at the end of the range.
    for (int i = 0; i < channels; ++i) {
      g += inc >> k;
      inc += change;
    }
  };
  return WalkInPlace(s, first, end, skip, kFadeProgressTextId, trackIndex, trackCount, op, step);
}

namespace {

// Makes the same ramp in floating point: h is the mean increment per value, l the current one and
// o its change. The track and its width must have been checked by the caller.
KernelResult FadeSamplesWide(SampleInfo* s, int64_t first, int64_t end, const FadeParameters& p,
                             uint32_t skip, int trackIndex, int trackCount) {
  const int64_t len = Clamp(s, first, end);
  if (len == 0) return KernelResult::kDone;
  const double g0 = GainFactor(p.startGain);
  const double h = (GainFactor(p.endGain) - g0) / static_cast<double>(len);
  double l = h * (p.curve + 100) * 0.01;
  const double o = 2.0 * (h - l) / static_cast<double>(len);
  double m = g0;
  const bool stereo = s->si_Channels == 2;
  auto op = [&](float x, int) { return ToTrackValue(s, static_cast<double>(x) * m); };
  auto step = [&] {
    if (stereo) {
      // Two mono advances in one: m grows by l and then by l + o, while l grows by o twice.
      m += 2.0 * l + o;
      l += 2.0 * o;
    } else {
      m += l;
      l += o;
    }
  };
  return WalkInPlace(s, first, end, skip, kFadeProgressTextId, trackIndex, trackCount, op, step);
}

void NoStep() {}

// The next value of a second track read value by value beside the one
// written; false when the cursor stopped, or when the block it came from
// could not be read: its silence is not the wave.
bool ReadSource(VPointer* vp, float* value, bool wide16 = false) {
  // A false return can come after the value was stored, so the caller must drop that value.
  if (CursorStopped(vp)) return false;
  *value = wide16 ? ReadVPointerSample16(vp) : ReadVPointerSample(vp);
  return !CursorReadSilence(vp);
}

// Walks `count` values of `destination` from `first` in place, each made by
// mix(own value, next value of `source`). Stops, failed, at the first value
// the source could not give: what follows keeps what it held.
template <class Mix>
KernelResult MixInto(VPointer* source, SampleInfo* destination, int64_t first, int64_t count, Mix mix) {
  const int64_t len = Clamp(destination, first, first + count);
  if (len == 0) return KernelResult::kDone;
  KernelCursor cursor(destination, first, first + len, edit_detail::KernelWriteMode(destination),
                      kMixProgressTextId, 0, 1);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return KernelResult::kFailed;
  for (int64_t i = 0; i < len; ++i) {
    // The stop is asked about before the cursor and the source, so a stopped run reports kStopped
    // even if one of them has failed too.
    if (!Running()) return KernelResult::kStopped;
    if (cursor.Lost()) return KernelResult::kFailed;
    float y = 0.0f;
    if (!ReadSource(source, &y)) return KernelResult::kFailed;
    WriteVPointerSample(vp, mix(PeekVPointerSample(vp), y));
  }
  return Running() ? KernelResult::kDone : KernelResult::kStopped;
}

}  // namespace

KernelResult FadeSamples16(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                           uint32_t skip, int trackIndex, int trackCount) {
  if (track == nullptr || track->si_Width != 2) return KernelResult::kDone;
  return FadeSamplesWide(track, first, end, params, skip, trackIndex, trackCount);
}

KernelResult FadeSamplesFloat(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                              uint32_t skip, int trackIndex, int trackCount) {
  if (track == nullptr || track->si_Width != 4) return KernelResult::kDone;
  return FadeSamplesWide(track, first, end, params, skip, trackIndex, trackCount);
}

FadeParameters& GetFadeParameters() {
  static FadeParameters parameters;
  return parameters;
}

KernelResult FadeSamples(SampleInfo* track, int64_t first, int64_t end, const FadeParameters& params,
                         uint32_t skip, int trackIndex, int trackCount) {
  // A null track fails here, while the kernels for a single width answer it with kDone. A width
  // without a kernel leaves the track unchanged and also counts as done.
  if (track == nullptr) return KernelResult::kFailed;
  switch (track->si_Width) {
    case 1: return FadeSamples8(track, first, end, params, skip, trackIndex, trackCount);
    case 2: return FadeSamples16(track, first, end, params, skip, trackIndex, trackCount);
    case 4: return FadeSamplesFloat(track, first, end, params, skip, trackIndex, trackCount);
    default: return KernelResult::kDone;
  }
}

KernelResult FadeSample(SampleInfo* track, int64_t first, int64_t end, uint32_t skip, int trackIndex,
                        int trackCount) {
  const KernelResult r = FadeSamples(track, first, end, GetFadeParameters(), skip, trackIndex, trackCount);
  // The overview is made whole also after a stop.
  const int32_t before = ProcessRunFlag.exchange(1);
  // The run flag is 1 only for the rebuild and then gets its earlier value back, so the caller
  // still sees a stop that came during the fade.
  if (track != nullptr) BuildUpperPeakLevel(track, 0, 0, 0);
  ProcessRunFlag.store(before);
  return r;
}

KernelResult ScaleSamples(SampleInfo* track, int64_t first, int64_t end, int shift, int trackIndex,
                          int trackCount) {
  if (track == nullptr) return KernelResult::kFailed;
  if (track->si_Size == 0) return KernelResult::kDone;
  const bool wide = track->si_Width == 4;
  // Halving rounds down: 3 becomes 1 and -3 becomes -2, so doubling afterwards does not bring odd
  // values back. Any shift that is not positive halves, 0 included.
  auto op = [&](float x, int) -> float {
    if (wide) return shift > 0 ? x * 2.0f : x * 0.5f;
    const int32_t v = static_cast<int32_t>(x);
    // >> on a negative value rounds toward minus infinity, as the shift did.
    return ToTrackValue(track, shift > 0 ? static_cast<double>(v) * 2.0 : static_cast<double>(v >> 1));
  };
  return WalkInPlace(track, first, end, 0, kAmplitudeProgressTextId, trackIndex, trackCount, op, NoStep);
}

KernelResult InvertSamples(SampleInfo* track, int64_t first, int64_t end, uint32_t skip, int trackIndex,
                           int trackCount) {
  if (track == nullptr) return KernelResult::kFailed;
  const bool wide = track->si_Width == 4;
  auto op = [&](float x, int) -> float {
    if (wide) return -x;
    // The lowest integer has no positive counterpart: in a range of -32768..32767, -32768 becomes
    // 32767. A second inversion then gives -32767, so inverting twice does not restore that one
    // value.
    if (static_cast<int32_t>(x) <= track->si_MinValue) return static_cast<float>(track->si_MaxValue);
    return ToTrackValue(track, -static_cast<double>(x));
  };
  return WalkInPlace(track, first, end, skip, kInvertProgressTextId, trackIndex, trackCount, op, NoStep);
}

KernelResult DifferentiateSamples(SampleInfo* track, int64_t first, int64_t end) {
  if (track == nullptr) return KernelResult::kFailed;
  if (track->si_Width == 1) return KernelResult::kDone;
  double previous[2] = {0.0, 0.0};
  bool started[2] = {false, false};
  auto op = [&](float x, int c) {
    // The first value of each channel is compared with itself and becomes 0: 10, 13, 11 turns into
    // 0, 3, -2. The untouched input is remembered for the next difference, because the track by
    // then holds the result.
    if (!started[c]) {
      previous[c] = x;
      started[c] = true;
    }
    const double out = static_cast<double>(x) - previous[c];
    previous[c] = x;
    return ToTrackValue(track, out);
  };
  return WalkInPlace(track, first, end, 0, kAmplitudeProgressTextId, 0, 1, op, NoStep);
}

// Both tracks are read from the same position, and the destination's overview is rebuilt after a
// stop or failure as well. The source's width alone selects float or integer averaging, so the two
// widths have to match. Integer means round down: 3 and -4 give -1.
KernelResult AverageSampleInto(SampleInfo* source, SampleInfo* destination, int64_t first, int64_t count) {
  if (source == nullptr || destination == nullptr) return KernelResult::kFailed;
  if (source->si_Size == 0 || count <= 0 || first >= source->si_Size) return KernelResult::kDone;
  KernelCursor src(source, first, first + count, 0, 0, 0, 1);
  if (src.get() == nullptr) return KernelResult::kFailed;
  const bool wide = source->si_Width == 4;
  const KernelResult r = MixInto(src.get(), destination, first, count, [&](float x, float y) -> float {
    if (wide) return (x + y) * 0.5f;
    return ToTrackValue(destination,
                        static_cast<double>((static_cast<int32_t>(x) + static_cast<int32_t>(y)) >> 1));
  });
  BuildUpperPeakLevel(destination, 0, 0, 0);
  return r;
}

KernelResult AddSampleInto(SampleInfo* source, SampleInfo* destination, int64_t sourceFirst,
                           int64_t destinationFirst, int64_t count) {
  if (source == nullptr || destination == nullptr) return KernelResult::kFailed;
  if (source->si_Size == 0 || destination->si_Size == 0 || count <= 0) return KernelResult::kDone;
  // Only the source bounds the count here: 500 values asked for at 900 of 1000 leave 100. The
  // destination's end is applied later, by MixInto or by n below.
  count = std::min(count, source->si_Size - sourceFirst);
  if (count <= 0) return KernelResult::kDone;
  KernelCursor src(source, sourceFirst, sourceFirst + count, 0, 0, 0, 1);
  if (src.get() == nullptr) return KernelResult::kFailed;
  // Both read in the 16-bit scale when the widths differ.
  const bool same = source->si_Width == destination->si_Width;
  if (same) {
    return MixInto(src.get(), destination, destinationFirst, count, [&](float x, float y) {
      return ToTrackValue(destination, static_cast<double>(x) + y);
    });
  }
  KernelCursor dst(destination, destinationFirst, destinationFirst + count,
                   edit_detail::KernelWriteMode(destination), kMixProgressTextId, 0, 1);
  if (dst.get() == nullptr) return KernelResult::kFailed;
  const int64_t n = std::min(count, destination->si_Size - destinationFirst);
  for (int64_t i = 0; i < n; ++i) {
    if (!Running()) return KernelResult::kStopped;
    if (dst.Lost()) return KernelResult::kFailed;
    float y = 0.0f;
    // Reading comes before writing, so a source block that cannot be read leaves this destination
    // value as it was.
    if (!ReadSource(src.get(), &y, true)) return KernelResult::kFailed;
    const double v = static_cast<double>(PeekVPointerSample16(dst.get())) + y;
    WriteVPointerSample16(dst.get(), static_cast<float>(v));
  }
  return KernelResult::kDone;
}

}  // namespace rx
