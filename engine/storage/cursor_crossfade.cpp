/*
 * Mixes two cursors into a third, sample by sample, until n samples are done or ProcessRunFlag
 * clears; the 8- and 16-bit forms share one integer loop, the automatic form works in float.
 */
#include "engine/storage/cursor_crossfade.h"

#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

// The stored values of 8- and 16-bit material as integers: both forms mix
// alike, the destination's width clips the result.
int64_t CrossfadeQ15(VPointer* first, VPointer* second, VPointer* destination, int64_t n) {
  if (!first || !second || !destination || n <= 0) return 0;
  // Rounded down, so the gain stays below 2^31 and g never passes 32767: the fade ends just short
  // of the second cursor's full level. With n = 4, g runs 0, 8192, 16384, 24576; at g = 8192, a =
  // 1000 and b = 2000 mix to 1250.
  const int64_t step = (int64_t{1} << 31) / n;
  int64_t gain = 0;  // Q31 of the second cursor
  int64_t written = 0;
  for (; written < n && ProcessRunFlag.load() != 0; ++written, gain += step) {
    const int64_t g = gain >> 16;
    const auto a = static_cast<int64_t>(ReadVPointerSample(first));
    const auto b = static_cast<int64_t>(ReadVPointerSample(second));
    WriteVPointerSample(destination, static_cast<float>((a * (32768 - g) + b * g) >> 15));
  }
  return written;
}

}  // namespace

int64_t CrossfadeCursors16(VPointer* first, VPointer* second, VPointer* destination, int64_t n) {
  return CrossfadeQ15(first, second, destination, n);
}

int64_t CrossfadeCursors8(VPointer* first, VPointer* second, VPointer* destination, int64_t n) {
  return CrossfadeQ15(first, second, destination, n);
}

int64_t CrossfadeCursorsAuto(VPointer* first, VPointer* second, VPointer* destination, int64_t n) {
  if (!first || !second || !destination || n <= 0) return 0;
  int64_t written = 0;
  for (; written < n && ProcessRunFlag.load() != 0; ++written) {
    // Taken from the index rather than summed, so rounding errors do not build up over a long
    // fade.
    const float g = static_cast<float>(written) / static_cast<float>(n);
    const float a = ReadVPointerSample(first);
    const float b = ReadVPointerSample(second);
    WriteVPointerSampleDithered(destination, a * (1.0f - g) + b * g);
  }
  return written;
}

}  // namespace rx
