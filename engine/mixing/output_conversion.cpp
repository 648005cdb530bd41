#include "engine/mixing/output_conversion.h"

#include <algorithm>
#include <cstring>

#include "engine/core/random.h"
#include "engine/mixing/float_convert_run.h"
#include "engine/mixing/float_loops.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"

namespace rx {

namespace {

// Every run of 40000 samples starts at a fresh random place of the noise
// table, so that no random number is drawn per sample.
constexpr int32_t kNoiseRun = 40000;
// Converted values wait here (on the stack) until they are stored.
constexpr int32_t kStep = 1024;

const float kNoNoise[kStep] = {};

bool DitherOn() { return GetDitherSettings().type != kDitherNone; }

// Converts `samples` values, each scaled, dithered (noise / 256 x
// ditherScale), clipped to [lo, hi] and rounded, and hands them to
// put(first, values, n). startRange picks the run's start in the table.
template <class Put>
void ConvertWithNoise(const float* src, int32_t samples, bool dither, int32_t startRange, double scale,
                      double ditherScale, double lo, double hi, Put put) {
  alignas(16) int32_t values[kStep];
  for (int32_t run = 0; run < samples; run += kNoiseRun) {
    const float* noise = kNoNoise;
    if (dither) noise = DitherNoiseTable + Random15() * startRange / kRandom15Max;
    const int32_t runEnd = std::min(samples, run + kNoiseRun);
    for (int32_t i = run; i < runEnd; i += kStep) {
      const int32_t n = std::min(kStep, runEnd - i);
      ConvertRun(src + i, dither ? noise + (i - run) : kNoNoise, static_cast<size_t>(n), 0.0f, scale,
                 dither ? ditherScale : 0.0, lo, hi, values);
      put(i, values, n);
    }
  }
}

inline void Put24(uint8_t* at, int32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
}

}  // namespace

void FloatTo16Dithered(int16_t* dst, const float* src, int32_t samples) {
  if (!dst || !src || samples <= 0) return;
  // round((n + 2^23 x) / 256) is round(32768 x + n / 256).
  ConvertWithNoise(src, samples, DitherOn(), kNoiseRun, 32768.0, 1.0, -32768.0, 32767.0,
                   [dst](int32_t first, const int32_t* v, int32_t n) {
                     for (int32_t j = 0; j < n; ++j) dst[first + j] = static_cast<int16_t>(v[j]);
                   });
}

void FloatTo8Dithered(uint8_t* dst, const float* src, int32_t samples) {
  if (!dst || !src || samples <= 0) return;
  // round((n + 2^23 x) / 65536) is round(128 x + n / 65536).
  ConvertWithNoise(src, samples, DitherOn(), kNoiseRun, 128.0, 1.0 / 256.0, -128.0, 127.0,
                   [dst](int32_t first, const int32_t* v, int32_t n) {
                     for (int32_t j = 0; j < n; ++j) dst[first + j] = static_cast<uint8_t>(v[j] + 128);
                   });
}

void FloatTo24BitDithered(uint8_t* dst, const float* src, int32_t dstIndex, int32_t srcIndex, int32_t samples,
                          int noDither) {
  if (!dst || !src || samples <= 0) return;
  uint8_t* out = dst + 3 * static_cast<int64_t>(dstIndex);
  // Both samples of a stereo pair take consecutive noise entries, so a run
  // starts in the first quarter of the table.
  ConvertWithNoise(src + srcIndex, samples, !noDither && DitherOn(), kNoiseRun / 2, 8388608.0, 1.0, -8388608.0,
                   8388607.0, [out](int32_t first, const int32_t* v, int32_t n) {
                     for (int32_t j = 0; j < n; ++j) Put24(out + 3 * static_cast<int64_t>(first + j), v[j]);
                   });
}

void FloatTo32Dithered(int32_t* dst, const float* src, int32_t dstIndex, int32_t srcIndex, int32_t samples,
                       int noDither) {
  if (!dst || !src || samples <= 0) return;
  int32_t* out = dst + dstIndex;
  ConvertWithNoise(src + srcIndex, samples, !noDither && DitherOn(), kNoiseRun, 1073741824.0, 1.0, -1073741824.0,
                   1073741823.0, [out](int32_t first, const int32_t* v, int32_t n) {
                     for (int32_t j = 0; j < n; ++j)
                       out[first + j] = static_cast<int32_t>(static_cast<uint32_t>(v[j]) << 1);
                   });
}

void ConvertUnitOutput(AudioOutUnit* unit, int outputSubformat, void* deviceBuffer, const void* mixBuffer,
                       int32_t frames) {
  // Without a unit there is no device to feed.
  if (!unit || !deviceBuffer || !mixBuffer || frames <= 0) return;
  const int32_t samples = 2 * frames;
  const auto* mix = static_cast<const float*>(mixBuffer);
  switch (outputSubformat) {
    case kOutput16: FloatTo16Dithered(static_cast<int16_t*>(deviceBuffer), mix, samples); break;
    case kOutputFloat: CopyFloat(static_cast<float*>(deviceBuffer), mix, samples); break;
    case kOutputPacked24: FloatTo24BitDithered(static_cast<uint8_t*>(deviceBuffer), mix, 0, 0, samples, 0); break;
    case kOutput32: FloatTo32Dithered(static_cast<int32_t*>(deviceBuffer), mix, 0, 0, samples, 0); break;
    // A device format the mix does not know is left as it is rather than
    // filled with words of the wrong width.
    default: break;
  }
}

// ---- widenings and packings (backwards where dst may be src) -----------------------

void Int8To16(int16_t* dst, const uint8_t* src, int32_t samples, int shift, int isUnsigned) {
  if (!dst || !src) return;
  for (int32_t i = samples - 1; i >= 0; --i) {
    const int32_t x = isUnsigned ? src[i] - 128 : static_cast<int8_t>(src[i]);
    dst[i] = static_cast<int16_t>(static_cast<uint32_t>(x) << shift);
  }
}

void Int8ToFloat(float* dst, const uint8_t* src, int32_t samples, int isUnsigned) {
  if (!dst || !src) return;
  for (int32_t i = samples - 1; i >= 0; --i) {
    const int32_t x = isUnsigned ? src[i] - 128 : static_cast<int8_t>(src[i]);
    dst[i] = static_cast<float>(x) / 128.0f;
  }
}

void Int16ToFloat(float* dst, const int16_t* src, int32_t samples) {
  if (!dst || !src) return;
  for (int32_t i = samples - 1; i >= 0; --i) dst[i] = static_cast<float>(src[i]) * (1.0f / 32768.0f);
}

void Int16ToFloatUnrolled(float* dst, const int16_t* src, int32_t samples) {
  if (!dst || !src) return;
  int32_t i = samples;
  for (; i >= 4; i -= 4) {
    const float a = src[i - 1], b = src[i - 2], c = src[i - 3], d = src[i - 4];
    dst[i - 1] = a * (1.0f / 32768.0f);
    dst[i - 2] = b * (1.0f / 32768.0f);
    dst[i - 3] = c * (1.0f / 32768.0f);
    dst[i - 4] = d * (1.0f / 32768.0f);
  }
  for (; i > 0; --i) dst[i - 1] = static_cast<float>(src[i - 1]) * (1.0f / 32768.0f);
}

void DeinterleaveInt16ToFloat(float* left, float* right, const int16_t* src, int32_t frames) {
  if (!left || !right || !src) return;
  floatloops::Split16(left, right, src, frames);
}

void Int16To24(uint8_t* dst, const int16_t* src, int32_t dstIndex, int32_t srcIndex, int32_t samples) {
  if (!dst || !src) return;
  for (int32_t i = 0; i < samples; ++i) Put24(dst + 3 * static_cast<int64_t>(dstIndex + i), src[srcIndex + i] * 256);
}

void Int16To32(int32_t* dst, const int16_t* src, int32_t dstIndex, int32_t srcIndex, int32_t samples) {
  if (!dst || !src) return;
  for (int32_t i = 0; i < samples; ++i) dst[dstIndex + i] = src[srcIndex + i] * 65536;
}

void Int16To8(uint8_t* dst, const int16_t* src, int32_t samples) {
  if (!dst || !src) return;
  for (int32_t i = 0; i < samples; ++i) dst[i] = static_cast<uint8_t>((src[i] >> 8) + 128);
}

void Interleave24(uint8_t* dst, const int32_t* left, const int32_t* right, int32_t frames) {
  if (!dst || !left || !right) return;
  for (int32_t i = 0; i < frames; ++i) {
    Put24(dst + 6 * static_cast<int64_t>(i), left[i]);
    Put24(dst + 6 * static_cast<int64_t>(i) + 3, right[i]);
  }
}

void Interleave32(int32_t* dst, const int32_t* left, const int32_t* right, int32_t frames) {
  if (!dst || !left || !right) return;
  for (int32_t i = 0; i < frames; ++i) {
    dst[2 * i] = left[i];
    dst[2 * i + 1] = right[i];
  }
}

void CopyInt16(int16_t* dst, const int16_t* src, int32_t samples) {
  if (!dst || !src || dst == src || samples <= 0) return;
  std::memmove(dst, src, static_cast<size_t>(samples) * sizeof(int16_t));
}

void CopyFloat(float* dst, const float* src, int32_t samples) {
  if (!dst || !src || dst == src || samples <= 0) return;
  std::memmove(dst, src, static_cast<size_t>(samples) * sizeof(float));
}

// ---- channel matrices --------------------------------------------------------------

namespace {

// 16-bit sums wrap; halves truncate toward zero.
inline int16_t Matrix16(int16_t l, int16_t r, int mode) {
  switch (mode) {
    case 1: return l;
    case 2: return r;
    case 3: return static_cast<int16_t>((l + r) / 2);
    case 6: return static_cast<int16_t>(static_cast<uint16_t>(l + r));
    default: return static_cast<int16_t>((l - r) / 2);  // 7
  }
}

inline float MatrixFloat(float l, float r, int mode) {
  switch (mode) {
    case 1: return l;
    case 2: return r;
    case 3: return (l + r) * 0.5f;
    case 6: return l + r;
    default: return (l - r) * 0.5f;  // 7
  }
}

bool KnownMatrix(int mode) {
  const int m = mode & 0xFFFF;
  return (mode >> 16) <= 1 && (m == 1 || m == 2 || m == 3 || m == 6 || m == 7);
}

template <class T, class F>
void RunMatrix(T* dst, const T* src, int32_t frames, int mode, F f) {
  if (!dst || !src || frames <= 0 || !KnownMatrix(mode)) return;
  const int m = mode & 0xFFFF;
  if (mode & kMatrixStereo) {
    for (int32_t i = 0; i < frames; ++i) dst[2 * i] = dst[2 * i + 1] = f(src[2 * i], src[2 * i + 1], m);
  } else {
    // Forward is safe in place: frame i is read before sample i is written.
    for (int32_t i = 0; i < frames; ++i) dst[i] = f(src[2 * i], src[2 * i + 1], m);
  }
}

}  // namespace

void ChannelMatrix16(int16_t* dst, const int16_t* src, int32_t frames, int mode) {
  RunMatrix(dst, src, frames, mode, Matrix16);
}

void ChannelMatrixFloat(float* dst, const float* src, int32_t frames, int mode) {
  RunMatrix(dst, src, frames, mode, MatrixFloat);
}

// ---- cleaning and silence ----------------------------------------------------------

namespace {
// Cleans one value, branch-free and stored back unconditionally so that
// the loops below vectorise; 1 when the value counts as silent. A zero of
// either sign is counted and kept as it is.
inline int CleanOne(float* at) {
  int32_t bits;
  std::memcpy(&bits, at, sizeof bits);
  const int32_t magnitude = bits & 0x7FFFFFFF;
  const int32_t bad = -static_cast<int32_t>(magnitude >= 0x7F800000) |
                      -static_cast<int32_t>((bits & 0x78000000) < 0x28000000);
  bits &= ~(bad & -static_cast<int32_t>(magnitude != 0));
  std::memcpy(at, &bits, sizeof bits);
  return -bad;
}

// -1 when CleanOne would change the value, else 0.
inline int32_t NeedsCleaning(const float* at) {
  int32_t bits;
  std::memcpy(&bits, at, sizeof bits);
  const int32_t magnitude = bits & 0x7FFFFFFF;
  const int32_t bad = -static_cast<int32_t>(magnitude >= 0x7F800000) |
                      -static_cast<int32_t>((bits & 0x78000000) < 0x28000000);
  return bad & -static_cast<int32_t>(magnitude != 0);
}

int CleanRun(float* samples, int64_t count, int64_t step) {
  int silent = 0;
  int64_t i = 0;
  if (step == 1) {
    // Fixed-length pieces: the compiler vectorises those without a cost
    // model that would allow a remainder loop.
    constexpr int kPiece = 16;
    for (; i + kPiece <= count; i += kPiece) {
      int s = 0;
      for (int j = 0; j < kPiece; ++j) s += CleanOne(samples + i + j);
      silent += s;
    }
  }
  for (; i < count; ++i) silent += CleanOne(samples + i * step);
  return silent;
}
}  // namespace

int CleanFloatBlock(float* samples, int32_t count, int step) {
  if (!samples || count <= 0) return 0;
  if (step < 1) step = 1;
  // Every value is tested: one NaN or infinity left anywhere in a block
  // would poison the filters and meters that read it next.
  return CleanRun(samples, count, step);
}

bool FloatBlockNeedsCleaning(const float* samples, int32_t count) {
  return FloatBlocksNeedCleaning(&samples, 1, count);
}

bool FloatBlocksNeedCleaning(const float* const* blocks, int count, int32_t samples) {
  if (!blocks || count <= 0 || samples <= 0) return false;
  return floatloops::NeedsCleaning(blocks, count, samples);
}

namespace {
int AllBelow(const float* samples, int32_t count, int step, uint32_t limit) {
  if (!samples) return 0;
  if (step < 1) step = 1;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &samples[static_cast<int64_t>(i) * step], sizeof bits);
    if ((bits & 0x78000000u) > limit) return 0;
  }
  return 1;
}
}  // namespace

int IsFloatChannelSilent(const float* samples, int32_t count, int step) {
  return AllBelow(samples, count, step, 0x28000000u);
}

int IsFloatChannelQuiet(const float* samples, int32_t count, int step) {
  return AllBelow(samples, count, step, 0x30000000u);
}

}  // namespace rx
