/*
 * Moves frames between a float block and either samples, through cursors, or an external buffer.
 * Both functions first settle the layout (one interleaved stereo sample, a mono pair, or a single
 * channel), then handle copy mode, which returns before any cursor is opened. The sample loops
 * walk their cursors strictly forward, so each frame must read, write or step over the right
 * number of values to keep block and sample aligned. Frame indexes count from the start of the
 * block, and frame 0 belongs to `position`.
 */
#include "effects/dsp/sample_block_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace {

bool IsFloatSample(const rx::SampleInfo* s) { return s != nullptr && s->si_Width == 4; }
bool IsStereo(const SampleBlockArgs& a) { return a.left != nullptr && a.left->si_Channels == 2; }

// Owns an open cursor.
class Cursor {
 public:
  // Holds null when there is no sample or the open fails, so callers test get(). Copying is
  // deleted because two owners would free the same cursor twice.
  Cursor(rx::SampleInfo* s, int64_t index, uint32_t mode)
      : vp_(s != nullptr ? rx::CreateVPointerAuto(s, index, mode, __FILE__, __LINE__, 0) : nullptr) {}
  ~Cursor() {
    if (vp_ != nullptr) rx::FreeVPointer(vp_, __FILE__, __LINE__);
  }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  rx::VPointer* get() const { return vp_; }

 private:
  rx::VPointer* vp_;
};

int16_t Clamp16(float v, float lo, float hi) {
  // NaN is the one value unequal to itself. std::clamp would let it through, and converting it to
  // an integer is undefined, so it becomes 0.
  if (!(v == v)) return 0;
  return static_cast<int16_t>(std::clamp(v, lo, hi));  // truncates toward 0
}

}  // namespace

int64_t ReadSampleBlockFloat(const SampleBlockArgs& a) {
  const bool single = !IsStereo(a) && a.readSingleChannel == 1;
  const int64_t frameFloats = single ? 1 : 2;
  // Counts from frame 0, not from `first`: end 1024 gives 8192 bytes, or 4096 for a single
  // channel.
  const int64_t bytes = a.end * frameFloats * static_cast<int64_t>(sizeof(float));
  if (a.block == nullptr || a.end <= 0) return bytes > 0 ? bytes : 0;

  if (a.copyMode == 1) {
    if (a.external == nullptr) return -1;
    // A single-channel block holds one float per frame (its size answer
    // says so): only the left of each external pair goes in.
    for (int64_t i = std::max<int64_t>(a.first, 0); i < a.end; ++i) {
      // The external buffer holds two values per frame even when the block holds one, hence 2 * i
      // on one side and frameFloats * i on the other.
      for (int64_t c = 0; c < frameFloats; ++c) {
        a.block[frameFloats * i + c] =
            a.externalFloat != 0 ? static_cast<const float*>(a.external)[2 * i + c] * 32768.0f
                                 : static_cast<float>(static_cast<const int16_t*>(a.external)[2 * i + c]);
      }
    }
    return bytes;
  }

  // Clearing up front lets every later exit or skipped frame leave silence. Copy mode has returned
  // by now, so there the frames before `first` keep their old content.
  std::memset(a.block, 0, static_cast<size_t>(bytes));
  if (a.left == nullptr || a.position >= a.readEndLimit) return bytes;
  const float scale = a.readFloatScaling == 1 && IsFloatSample(a.left) ? 32768.0f : 1.0f;
  const int64_t p = a.position;
  const int64_t start = p < 1 ? 0 : p;
  const bool stereo = IsStereo(a);
  // A stereo cursor counts single values, not frames, so frame 100 starts at index 200.
  Cursor l(a.left, stereo ? 2 * start : start, 0);
  Cursor r(stereo || single ? nullptr : a.right, start, 0);
  // A missing right sample is no failure, only one that is present and cannot be opened. The loop
  // still runs, and the failure becomes -1 at the return.
  bool failed = l.get() == nullptr || (!stereo && !single && a.right != nullptr && r.get() == nullptr);
  // With position -100 the frames 0 to 99 stay silent and the cursor waits at sample 0 for frame
  // 100.
  const int64_t leading = a.external == nullptr && p < 0 ? -p : 0;
  bool stopped = false;
  for (int64_t i = std::max<int64_t>(a.first, 0); i < a.end; ++i) {
    // Tested before the stop flag, so reaching the limit counts as a complete read even if the
    // flag is cleared by then.
    if (p + i >= a.readEndLimit) break;
    if (rx::ProcessRunFlag.load(std::memory_order_relaxed) == 0) {
      stopped = true;
      break;
    }
    if (i < leading) continue;
    float* f = a.block + frameFloats * i;
    if (stereo) {
      f[0] = rx::ReadVPointerSample(l.get()) * scale;
      f[1] = rx::ReadVPointerSample(l.get()) * scale;
    } else {
      f[0] = rx::ReadVPointerSample(l.get()) * scale;
      if (!single) f[1] = rx::ReadVPointerSample(r.get()) * scale;
    }
  }
  return failed ? -1 : stopped ? kSampleBlockStopped : bytes;
}

int32_t WriteSampleBlockFloat(const SampleBlockArgs& a) {
  if (a.block == nullptr || a.end <= 0) return 0;
  // Decibels to an amplitude factor: 0 dB gives 1, 6 dB about 1.995.
  const float m = static_cast<float>(std::pow(10.0, 0.05 * a.gainDb));
  const bool stereo = IsStereo(a);
  const bool single = !stereo && a.writeSingleChannel == 1;
  const int64_t frameFloats = single ? 1 : 2;
  const int64_t i0 = std::max<int64_t>(a.first, 0);

  if (a.copyMode == 1) {
    if (a.external == nullptr) return -1;
    for (int64_t i = i0; i < a.end; ++i) {
      for (int64_t c = 0; c < frameFloats; ++c) {
        const float v = m * a.block[frameFloats * i + c];
        // Float output is brought to a full scale of 1.0 and not clamped; 16-bit output is clamped
        // to the symmetric range of plus or minus 32767.
        if (a.externalFloat != 0) static_cast<float*>(a.external)[2 * i + c] = v / 32768.0f;
        else static_cast<int16_t*>(a.external)[2 * i + c] = Clamp16(v, -32767.0f, 32767.0f);
      }
    }
    return 1;
  }

  const bool isFloat = IsFloatSample(a.left);
  // Values are divided by d, so 1/32768 scales up: 0.5 becomes 16384. A divisor of 0 is replaced
  // by 1 to avoid dividing by zero.
  float d;
  if (isFloat) {
    if (a.external != nullptr) d = a.floatScaleMode == 1 ? 1.0f : 1.0f / 32768.0f;
    else d = a.floatScaleMode == 1 ? 32768.0f : 1.0f;
  } else {
    d = a.divisor != 0.0f ? a.divisor : 1.0f;
  }

  if (a.external != nullptr) {
    const float hi = isFloat || a.left == nullptr ? 32767.0f : static_cast<float>(a.left->si_MaxValue);
    const float lo = isFloat || a.left == nullptr ? -32768.0f : static_cast<float>(a.left->si_MinValue);
    auto* out = static_cast<int16_t*>(a.external);
    // Here the destination is packed like the block, one value per frame for a single channel,
    // unlike copy mode with its fixed two.
    for (int64_t i = i0; i < a.end; ++i) {
      for (int64_t c = 0; c < frameFloats; ++c)
        out[frameFloats * i + c] = Clamp16(m * a.block[frameFloats * i + c] / d, lo, hi);
    }
    return 1;
  }

  if (a.left == nullptr || a.position >= a.writeEndLimit) return 0;
  const int64_t p = a.position;
  const int64_t start = p < 1 ? 0 : p;
  Cursor l(a.left, stereo ? 2 * start : start, rx::kCursorWrite);
  Cursor r(stereo || single ? nullptr : a.right, start, rx::kCursorWrite);
  const bool failed = l.get() == nullptr || (!stereo && !single && a.right != nullptr && r.get() == nullptr);
  for (int64_t i = i0; i < a.end; ++i) {
    const int64_t at = p + i;
    // Ending early through the limit or the stop flag still answers 1; the frames written so far
    // stay.
    if (at >= a.writeEndLimit || rx::ProcessRunFlag.load(std::memory_order_relaxed) == 0) break;
    const float* f = a.block + frameFloats * i;
    if (at < a.writeStart) {
      // Steps over a frame without changing it, so the cursor stays in line with `at`. Negative
      // positions are not stepped over, because the cursor was opened at 0 and has nothing there.
      if (at > a.skipLimit && at >= 0) {
        rx::SkipVPointerSample(l.get());
        if (stereo) rx::SkipVPointerSample(l.get());
        else if (!single) rx::SkipVPointerSample(r.get());
      }
      continue;
    }
    // Reached with a negative position only when writeStart is itself below 0.
    if (at < 0) continue;
    rx::WriteVPointerSampleDithered(l.get(), m * f[0] / d);
    if (stereo) rx::WriteVPointerSampleDithered(l.get(), m * f[1] / d);
    else if (!single) rx::WriteVPointerSampleDithered(r.get(), m * f[1] / d);
  }
  return failed ? -1 : 1;
}
