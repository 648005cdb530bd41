/*
 * Does the sample arithmetic of the mixer: resampling by linear interpolation, gain ramps, panned
 * mixing into a stereo buffer and small channel operations. Many public functions are thin entries
 * to shared templates and helpers above them, so a change there reaches several formats at once.
 * The gain functions take 1.0 as 0x10000, the integer mixers as 0x8000. In resamplers and mixers a
 * count means the samples of an interleaved stereo block, so their loops run count / 2 frames even
 * for mono. The two clip counters are the only state kept here; resampling positions live in the
 * caller's state, which must be handed on from block to block.
 */
#include "engine/playback/mix_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/mixing/float_loops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rx {
namespace {

std::atomic<uint32_t> g_clipLeft{0};
std::atomic<uint32_t> g_clipRight{0};

// Counts are gathered per call and added once, so a loop never touches the
// shared counters per sample.
struct ClipTally {
  uint32_t left = 0;
  uint32_t right = 0;
  // Publishes on scope exit, so every return path of a kernel delivers its counts. Relaxed order
  // is enough because nothing else is read on the strength of these numbers.
  ~ClipTally() {
    if (left != 0) g_clipLeft.fetch_add(left, std::memory_order_relaxed);
    if (right != 0) g_clipRight.fetch_add(right, std::memory_order_relaxed);
  }
};

// Raises the counter only when the value had to be changed, so 32767 and -32768 themselves do not
// count as clipped.
int16_t Saturate16(int32_t v, uint32_t* count) {
  if (v > 32767) {
    ++*count;
    return 32767;
  }
  if (v < -32768) {
    ++*count;
    return -32768;
  }
  return static_cast<int16_t>(v);
}

// Places the three little-endian bytes at the top of the word and shifts back down, which copies
// the sign bit into the upper byte: FF FF FF becomes 0xFFFFFF00 and then -1.
int32_t Read24(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 24) >>
         8;
}
// Keeps the low 24 bits without saturating; the caller has to bring the value into range.
void Write24(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

// Sample access for the integer resamplers.
struct Pcm16 {
  using Sample = int16_t;
  static constexpr int kBytes = 2;
  static int32_t Get(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
  static void Put(uint8_t* p, int32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
};
struct Pcm24 {
  static constexpr int kBytes = 3;
  static int32_t Get(const uint8_t* p) { return Read24(p); }
  static void Put(uint8_t* p, int32_t v) { Write24(p, v); }
};
struct Pcm32 {
  static constexpr int kBytes = 4;
  static int32_t Get(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  static void Put(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

// previous + ((current - previous) x fraction) >> 16: the difference at full
// width and the product at 64 bits, so -30000 to 30000 never wraps.
int32_t Interpolate(int32_t previous, int32_t current, uint32_t fraction) {
  const int64_t difference = static_cast<int64_t>(current) - previous;
  return static_cast<int32_t>(previous + ((difference * fraction) >> 16));
}

// Steps through the source in 16.16 fixed point. The output lies between the last consumed frame
// (prev) and the frame at src, which is read but not yet consumed, so the source needs one
// readable frame beyond those consumed. With step 0x8000 and fraction 0, the first output is
// halfway from prev to the first frame and the second is that frame itself. Returns the number of
// source frames consumed.
template <typename Pcm, int Channels>
int ResampleInt(ResampleState* s, int count, uint32_t step) {
  const auto* src = static_cast<const uint8_t*>(s->source);
  const uint8_t* const first = src;
  auto* dst = static_cast<uint8_t*>(s->destination);
  constexpr int kFrame = Pcm::kBytes * Channels;
  uint32_t fraction = s->fraction;
  int32_t prev[2] = {s->previousLeft, s->previousRight};
  for (int i = 0; i < count / 2; ++i) {
    fraction += step;
    // A loop rather than a test, because at steps above 0x10000 one output can consume several
    // source frames; prev has to end up as the last of them.
    while (fraction > 0xFFFF) {
      fraction -= 0x10000;
      for (int c = 0; c < Channels; ++c) prev[c] = Pcm::Get(src + c * Pcm::kBytes);
      src += kFrame;
    }
    for (int c = 0; c < Channels; ++c) {
      Pcm::Put(dst + c * Pcm::kBytes, Interpolate(prev[c], Pcm::Get(src + c * Pcm::kBytes), fraction));
    }
    dst += kFrame;
  }
  // Everything needed to go on is stored back, so the next block interpolates from the last frame
  // of this one without a jump. For mono the right value passes through unchanged.
  s->source = src;
  s->destination = dst;
  s->fraction = fraction;
  s->previousLeft = prev[0];
  s->previousRight = prev[1];
  return static_cast<int>((src - first) / kFrame);
}

// The same walk as ResampleInt, with pointers counted in floats; positions stay in integers, so
// both consume the same number of frames for the same step and fraction.
template <int Channels>
int ResampleFloat(ResampleStateFloat* s, int count, uint32_t step) {
  const float* src = s->source;
  const float* const first = src;
  float* dst = s->destination;
  uint32_t fraction = s->fraction;
  float prev[2] = {s->previousLeft, s->previousRight};
  constexpr float kScale = 1.0f / 65536.0f;  // exact: a multiply, not a divide
  for (int i = 0; i < count / 2; ++i) {
    fraction += step;
    while (fraction > 0xFFFF) {
      fraction -= 0x10000;
      for (int c = 0; c < Channels; ++c) prev[c] = src[c];
      src += Channels;
    }
    const float t = static_cast<float>(fraction) * kScale;
    for (int c = 0; c < Channels; ++c) dst[c] = prev[c] + (src[c] - prev[c]) * t;
    dst += Channels;
  }
  s->source = src;
  s->destination = dst;
  s->fraction = fraction;
  s->previousLeft = prev[0];
  s->previousRight = prev[1];
  return static_cast<int>((src - first) / Channels);
}

// The per-sample step of a ramp, split into an integer part and a 32-bit
// fraction that carries into it.
struct RampStep {
  uint32_t whole;
  uint32_t fraction;
  bool falling;
};
// Splits the size of the step and keeps its direction apart, as the parts are unsigned. From 0 to
// 10 in 4 samples the step is 2.5: whole 2, fraction 0x80000000. The count n must not be zero.
RampStep MakeRampStep(uint32_t from, uint32_t to, int n) {
  const long double x = (static_cast<long double>(to) - static_cast<long double>(from)) / n;
  const long double magnitude = std::fabs(x);
  const auto whole = static_cast<uint32_t>(magnitude);
  const auto fraction = static_cast<uint32_t>((magnitude - whole) * 4294967296.0L);
  return {whole, fraction, to < from};
}

// Calls apply with the gain for each sample, then moves the gain. From 0 to 10 in 4 samples the
// gains are 0, 2, 5 and 7, and 10 is returned without being applied, ready as the start of the
// next block. As the fraction is cut off, the returned gain can miss the target by one: 65536 to 0
// in 3 samples ends at 1.
template <typename Apply>
uint32_t Ramp(int n, uint32_t from, uint32_t to, Apply apply) {
  // An empty block leaves the gain where it was and keeps the division in MakeRampStep away from
  // zero.
  if (n <= 0) return from;
  const RampStep step = MakeRampStep(from, to, n);
  uint32_t gain = from;
  uint32_t accumulator = 0;
  for (int i = 0; i < n; ++i) {
    apply(i, gain);
    const uint32_t before = accumulator;
    accumulator += step.fraction;
    // The 32-bit accumulator wrapped if it became smaller, and that wrap is the carry of one whole
    // unit.
    const uint32_t move = step.whole + (accumulator < before ? 1u : 0u);
    gain = step.falling ? gain - move : gain + move;
  }
  return gain;
}

// A signed 32-bit sample times an unsigned 32-bit gain always fits 64 bits. The result can still
// exceed the sample format when the gain is above 0x10000.
int64_t Gained(int32_t sample, uint32_t gain) { return (static_cast<int64_t>(sample) * gain) >> 16; }

// Adds with saturation; on overflow the result takes the addend's sign.
int16_t AddSaturated(int16_t a, int32_t b, uint32_t* count) { return Saturate16(a + b, count); }

// For samples of 16-bit range and factors up to 0x8000 the product is at most 2^30 in size, so int
// is enough. The shift rounds down: -1 at factor 0x4000 stays -1.
int Q15(int32_t sample, int factor) { return (sample * factor) >> 15; }

}  // namespace

uint32_t ClipCountLeft() { return g_clipLeft.load(std::memory_order_relaxed); }
uint32_t ClipCountRight() { return g_clipRight.load(std::memory_order_relaxed); }
void AddClipCounts(uint32_t left, uint32_t right) {
  if (left != 0) g_clipLeft.fetch_add(left, std::memory_order_relaxed);
  if (right != 0) g_clipRight.fetch_add(right, std::memory_order_relaxed);
}
void ResetClipCounts() {
  g_clipLeft.store(0, std::memory_order_relaxed);
  g_clipRight.store(0, std::memory_order_relaxed);
}

// The sign is dropped, so speeds 1.5 and -1.5 both give 0x18000; the direction of play is not in
// the step. Digits beyond 1/65536 are cut off.
uint32_t SpeedStep(double speed) { return static_cast<uint32_t>(static_cast<int64_t>(std::fabs(speed) * 65536.0)); }

int ResampleStereo16(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm16, 2>(s, count, step); }
int ResampleMono16(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm16, 1>(s, count, step); }
int ResampleStereo24(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm24, 2>(s, count, step); }
int ResampleMono24(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm24, 1>(s, count, step); }
int ResampleStereo32(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm32, 2>(s, count, step); }
int ResampleMono32(ResampleState* s, int count, uint32_t step) { return ResampleInt<Pcm32, 1>(s, count, step); }
int ResampleStereoFloat(ResampleStateFloat* s, int count, uint32_t step) { return ResampleFloat<2>(s, count, step); }
int ResampleMonoFloat(ResampleStateFloat* s, int count, uint32_t step) { return ResampleFloat<1>(s, count, step); }

// Here gain4000 counts 0x4000 as 1.0, and the multiplier sets the scale of the result: 0x2000 with
// multiplier 0x10000 gives 0x8000, half gain for the ramps. The product is formed in 64 bits
// before the division.
uint32_t ScaledGain(uint32_t gain4000, uint32_t multiplier) {
  return static_cast<uint32_t>(static_cast<uint64_t>(multiplier) * gain4000 / 16384);
}

uint32_t RampGain16(int16_t* buffer, int n, uint32_t from, uint32_t to) {
  ClipTally tally;
  // A falling ramp still saturates but does not count. A rising or level one counts every clipped
  // sample for both channels, since the ramp moves on per sample and does not tell left from
  // right.
  const bool counts = to >= from;
  return Ramp(n, from, to, [&](int i, uint32_t gain) {
    uint32_t clipped = 0;
    buffer[i] = Saturate16(static_cast<int32_t>(std::clamp<int64_t>(Gained(buffer[i], gain), INT32_MIN, INT32_MAX)),
                           &clipped);
    if (clipped != 0 && counts) {
      ++tally.left;
      ++tally.right;
    }
  });
}

// Takes packed three-byte samples, and n counts samples, not bytes. At gains up to 0x10000 every
// product still fits 24 bits; the clip counters are not touched.
uint32_t RampGain24(uint8_t* buffer, int n, uint32_t from, uint32_t to) {
  return Ramp(n, from, to, [&](int i, uint32_t gain) {
    uint8_t* p = buffer + 3 * i;
    Write24(p, static_cast<int32_t>(Gained(Read24(p), gain)));
  });
}

uint32_t RampGain32(int32_t* buffer, int n, uint32_t from, uint32_t to) {
  return Ramp(n, from, to, [&](int i, uint32_t gain) {
    buffer[i] = static_cast<int32_t>(static_cast<uint32_t>(Gained(buffer[i], gain)));
  });
}

uint32_t RampGain16Scaled(int16_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier) {
  return RampGain16(buffer, n, ScaledGain(from4000, multiplier), ScaledGain(to4000, multiplier));
}
uint32_t RampGain24Scaled(uint8_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier) {
  return RampGain24(buffer, n, ScaledGain(from4000, multiplier), ScaledGain(to4000, multiplier));
}
uint32_t RampGain32Scaled(int32_t* buffer, int n, uint32_t from4000, uint32_t to4000, uint32_t multiplier) {
  return RampGain32(buffer, n, ScaledGain(from4000, multiplier), ScaledGain(to4000, multiplier));
}

// The buffer is interleaved stereo, so even indexes count as left and odd ones as right. Unlike
// the rising ramp, a clipped sample counts for its own channel only.
void ScaleGain16(int16_t* buffer, int n, uint32_t gain) {
  ClipTally tally;
  for (int i = 0; i < n; ++i) {
    const int64_t v = std::clamp<int64_t>(Gained(buffer[i], gain), INT32_MIN, INT32_MAX);
    buffer[i] = Saturate16(static_cast<int32_t>(v), (i & 1) != 0 ? &tally.right : &tally.left);
  }
}

// Pan lowers only the channel on the far side: 0x4000 halves left and leaves right at full level,
// -0x8000 silences right. Each step of shift halves the source before that.
void MixStereo16(const int16_t* source, int16_t* destination, int count, int pan, int shift, bool replace) {
  // A factor of 0x8000 leaves a sample as it is, so every frame takes the
  // same branch-free path whatever the pan.
  const int leftFactor = pan > 0 ? 0x8000 - pan : 0x8000;
  const int rightFactor = pan < 0 ? pan + 0x8000 : 0x8000;
  const int frames = count / 2;
  if (replace) {
    for (int i = 0; i < frames; ++i) {
      // Factors of at most 0x8000 cannot enlarge a sample, so replacing needs no saturation and
      // counts no clips.
      destination[2 * i] = static_cast<int16_t>(Q15(source[2 * i] >> shift, leftFactor));
      destination[2 * i + 1] = static_cast<int16_t>(Q15(source[2 * i + 1] >> shift, rightFactor));
    }
    return;
  }
  // Promises the compiler that the buffers do not overlap; the adding path must not be called with
  // overlapping ones.
  const int16_t* __restrict src = source;
  int16_t* __restrict dst = destination;
  uint32_t clipLeft = 0, clipRight = 0;
  int i = 0;
#if defined(__SSE2__)
  // Four frames at a time: the attenuated channel scaled in 32 bits, the
  // add saturated by the processor and each wrapped lane counted.
  {
    // A factor of 0x8000 would read as -32768 in a signed lane. The mask turns it into 0 and the
    // keep lanes take the unscaled sample instead.
    const __m128i factors = _mm_setr_epi16(
        static_cast<int16_t>(leftFactor & 0x7FFF), static_cast<int16_t>(rightFactor & 0x7FFF),
        static_cast<int16_t>(leftFactor & 0x7FFF), static_cast<int16_t>(rightFactor & 0x7FFF),
        static_cast<int16_t>(leftFactor & 0x7FFF), static_cast<int16_t>(rightFactor & 0x7FFF),
        static_cast<int16_t>(leftFactor & 0x7FFF), static_cast<int16_t>(rightFactor & 0x7FFF));
    // Lanes whose factor is 0x8000 (1.0) keep the sample as it is.
    const int16_t keepL = leftFactor == 0x8000 ? -1 : 0, keepR = rightFactor == 0x8000 ? -1 : 0;
    const __m128i keep = _mm_setr_epi16(keepL, keepR, keepL, keepR, keepL, keepR, keepL, keepR);
    const __m128i shiftCount = _mm_cvtsi32_si128(shift);
    while (i + 4 <= frames) {
      // 16-bit lane counters, emptied before they could wrap.
      __m128i counts = _mm_setzero_si128();
      // Each pass adds at most 1 to a lane, and 16384 passes stay far below 65535. The end is
      // rounded down to whole groups of four frames; the outer test guarantees at least one group,
      // so the loop always moves on.
      const int end = std::min(frames, i + 4 * 16384) & ~3;
      for (; i + 4 <= end; i += 4) {
        const __m128i x = _mm_sra_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), shiftCount);
        // The two halves of each 16-bit product, interleaved below into full 32-bit products
        // before the shift by 15. The results fit 16 bits again, so packing them changes no value.
        const __m128i lo = _mm_mullo_epi16(x, factors), hi = _mm_mulhi_epi16(x, factors);
        const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 15);
        const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 15);
        const __m128i scaled = _mm_packs_epi32(p0, p1);
        const __m128i v = _mm_or_si128(_mm_and_si128(keep, x), _mm_andnot_si128(keep, scaled));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * i));
        const __m128i wrapped = _mm_add_epi16(d, v);
        // An addition overflowed when the sum's sign differs from the signs of both operands.
        // 30000 + 10000 wraps to -25536, the lane becomes -1, and subtracting it below adds 1 to
        // the counter, while the saturating add stores 32767.
        const __m128i overflow = _mm_srai_epi16(_mm_and_si128(_mm_xor_si128(d, wrapped), _mm_xor_si128(v, wrapped)), 15);
        counts = _mm_sub_epi16(counts, overflow);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_adds_epi16(d, v));
      }
      alignas(16) uint16_t c[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(c), counts);
      // Lanes alternate left and right as the samples do, so even lanes belong to left and odd
      // ones to right.
      clipLeft += static_cast<uint32_t>(c[0]) + c[2] + c[4] + c[6];
      clipRight += static_cast<uint32_t>(c[1]) + c[3] + c[5] + c[7];
    }
  }
#endif
  // Does the frames left over from the groups of four, or all of them without SSE2. Its rounding
  // and counting must match the vector code, or the output would depend on the block length and
  // the build.
  for (; i < frames; ++i) {
    const int32_t l = dst[2 * i] + Q15(src[2 * i] >> shift, leftFactor);
    const int32_t r = dst[2 * i + 1] + Q15(src[2 * i + 1] >> shift, rightFactor);
    const int32_t lc = std::clamp(l, -32768, 32767), rc = std::clamp(r, -32768, 32767);
    clipLeft += lc != l ? 1u : 0u;
    clipRight += rc != r ? 1u : 0u;
    dst[2 * i] = static_cast<int16_t>(lc);
    dst[2 * i + 1] = static_cast<int16_t>(rc);
  }
  ClipTally tally;
  tally.left = clipLeft;
  tally.right = clipRight;
}

namespace {

// A Q15 factor ramped per frame in 16 more bits of precision.
struct FactorRamp {
  int64_t f;
  int64_t step;
  FactorRamp(int startQ15, int endQ15, int frames)
      : f(static_cast<int64_t>(startQ15) << 16),
        step(frames > 0 ? ((static_cast<int64_t>(endQ15) - startQ15) << 16) / frames : 0) {}
  // The shift by 31 takes off the 15 bits of the factor and its 16 extra ones. The product is
  // formed in 64 bits, as f alone can reach 2^31.
  int32_t Apply(int32_t sample) const { return static_cast<int32_t>((sample * f) >> 31); }
};

// One channel (0 left, 1 right) of a stereo or mono source ramped, the
// other unscaled. Every addition saturates and counts: a ramped add that
// wrapped would put a full-scale click into the output.
void MixRamped(const int16_t* source, bool monoSource, int16_t* destination, int count, int startQ15,
               int endQ15, bool replace, int rampedChannel) {
  ClipTally tally;
  FactorRamp ramp(startQ15, endQ15, count / 2);
  for (int frame = 0; frame < count / 2; ++frame) {
    for (int c = 0; c < 2; ++c) {
      // A mono source holds count / 2 samples, and each one feeds both output channels.
      int32_t s = monoSource ? source[frame] : source[2 * frame + c];
      if (c == rampedChannel) s = ramp.Apply(s);
      int16_t& d = destination[2 * frame + c];
      d = replace ? static_cast<int16_t>(s) : AddSaturated(d, s, c == 0 ? &tally.left : &tally.right);
    }
    // Moves once per frame, after both channels, so the first frame gets exactly the start factor.
    ramp.f += ramp.step;
  }
}

}  // namespace

// The ramped channel here is the right one; left passes at full level.
void MixStereo16Ramp(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                     bool replace) {
  MixRamped(source, false, destination, count, startQ15, endQ15, replace, 1);
}
void MixStereo16RampLeft(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                         bool replace) {
  MixRamped(source, false, destination, count, startQ15, endQ15, replace, 0);
}
void MixMono16RampLeft(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                       bool replace) {
  MixRamped(source, true, destination, count, startQ15, endQ15, replace, 0);
}
void MixMono16RampRight(const int16_t* source, int16_t* destination, int count, int startQ15, int endQ15,
                        bool replace) {
  MixRamped(source, true, destination, count, startQ15, endQ15, replace, 1);
}

void MixMono16(const int16_t* source, int16_t* destination, int count, int pan, int shift, bool replace) {
  ClipTally tally;
  // At a full pan the silent channel is not written at all, so with replace as well it keeps what
  // the destination held. Pan 0x7FFF would otherwise leave a factor of 1 on the left.
  const bool writeLeft = pan != 0x7FFF;
  const bool writeRight = pan != -0x8000;
  const int leftFactor = pan > 0 ? 0x8000 - pan : 0x8000;
  const int rightFactor = pan < 0 ? pan + 0x8000 : 0x8000;
  for (int frame = 0; frame < count / 2; ++frame) {
    const int32_t s = source[frame] >> shift;
    if (writeLeft) {
      const int32_t l = leftFactor != 0x8000 ? Q15(s, leftFactor) : s;
      int16_t& d = destination[2 * frame];
      d = replace ? static_cast<int16_t>(l) : AddSaturated(d, l, &tally.left);
    }
    if (writeRight) {
      const int32_t r = rightFactor != 0x8000 ? Q15(s, rightFactor) : s;
      int16_t& d = destination[2 * frame + 1];
      d = replace ? static_cast<int16_t>(r) : AddSaturated(d, r, &tally.right);
    }
  }
}

// Works on the same pan range as the integer mixers. Floats may go beyond 1.0 here, so nothing is
// saturated or counted.
void MixStereoFloat(const float* source, float* destination, int count, int pan, bool replace) {
  const float left = pan > 0 ? static_cast<float>(32768 - pan) / 32768.0f : 1.0f;
  const float right = pan < 0 ? static_cast<float>(pan + 0x8000) / 32768.0f : 1.0f;
  if (source == destination) {
    // In place only the attenuated channel changes.
    if (pan == 0) return;
    // Channel 0 is left, lowered for a positive pan, and 1 is right. In place the result is the
    // same with or without replace: the block is scaled, never added to itself.
    floatloops::ScaleChannel(destination, count, pan > 0 ? 0 : 1, pan > 0 ? left : right);
    return;
  }
  // One loop for each case, so that neither tests it per sample.
  if (replace) floatloops::Pan(destination, source, count, left, right);
  else floatloops::PanAdd(destination, source, count, left, right);
}

// Only adds, so the destination must already hold valid samples, silence for the first source. The
// extreme pans skip the silent channel as in MixMono16.
void MixMonoFloat(const float* source, float* destination, int count, int pan) {
  const bool writeLeft = pan != 0x7FFF;
  const bool writeRight = pan != -0x8000;
  const float left = pan > 0 ? static_cast<float>(0x8000 - pan) / 32768.0f : 1.0f;
  const float right = pan < 0 ? static_cast<float>(pan + 0x8000) / 32768.0f : 1.0f;
  for (int frame = 0; frame < count / 2; ++frame) {
    if (writeLeft) destination[2 * frame] += source[frame] * left;
    if (writeRight) destination[2 * frame + 1] += source[frame] * right;
  }
}

void InvertPhase16(int16_t* buffer, int count) {
  for (int i = 0; i < count; ++i) {
    // 32768 does not fit 16 bits, so -32768 has no opposite and stays as it is.
    if (buffer[i] != -32768) buffer[i] = static_cast<int16_t>(-buffer[i]);
  }
}

// Takes frames, where InvertPhase16 takes samples; the right channel at the odd indexes is not
// touched.
void InvertPhase16Left(int16_t* buffer, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (buffer[2 * i] != -32768) buffer[2 * i] = static_cast<int16_t>(-buffer[2 * i]);
  }
}

void SumToMono16(int16_t* buffer, int count) {
  for (int i = 0; i + 1 < count; i += 2) {
    // Each side is halved before the addition, so the sum always fits: twice -32768 gives -32768
    // and twice 32767 gives 32766. The lowest bits are lost, so 3 and 5 give 3. An odd last sample
    // is left alone.
    const auto m = static_cast<int16_t>((buffer[i] >> 1) + (buffer[i + 1] >> 1));
    buffer[i] = m;
    buffer[i + 1] = m;
  }
}

// The stereo buffer must not be the left one: the first frame writes right[0] to index 1, where
// left[1] is still to be read.
void Interleave16(const int16_t* left, const int16_t* right, int16_t* stereo, int count) {
  for (int i = 0; i < count / 2; ++i) {
    stereo[2 * i] = left[i];
    stereo[2 * i + 1] = right[i];
  }
}

// Each side receives count / 2 samples. Left may be the stereo buffer itself, because the write
// index never passes the samples still to be read; right needs a buffer of its own.
void Deinterleave16(const int16_t* stereo, int16_t* left, int16_t* right, int count) {
  for (int i = 0; i < count / 2; ++i) {
    left[i] = stereo[2 * i];
    right[i] = stereo[2 * i + 1];
  }
}

}  // namespace rx
