/*
 * Keeps the program-wide working block and settings of the offline spectral dialogs, plus one
 * saved block each for the FFT filter and the dehisser. Settings travel by value between working
 * and saved blocks, while curve memory belongs to the working block alone. A restore only sets
 * flags; the next AllocOfflineSpectralBuffers then frees the old arrays and builds new ones for
 * the Resolution in force. Changing Resolution therefore has no effect on the arrays until that
 * call.
 */
#include "effects/dsp/offline_fft_buffers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/core/memory.h"

OfflineSpectralBuffers& OfflineBuffers() {
  static OfflineSpectralBuffers b;
  return b;
}

OfflineSpectralSettings& OfflineSettings() {
  static OfflineSpectralSettings s;
  return s;
}

// A power of two has a single bit set, so n & (n - 1) is 0: 4096 & 4095 gives 0, while 3000 & 2999
// does not.
bool IsOfflineFftSize(int32_t n) { return n >= 256 && n <= 131072 && (n & (n - 1)) == 0; }

// For 4096 the match is 256 << 4, so the result is 4.
int32_t OfflineFftSizeIndex(int32_t n) {
  for (int32_t i = 0; i < 10; ++i)
    if (n == (256 << i)) return i;
  return -1;
}

bool IsOfflineFilterPrecision(int32_t p) {
  return p == 2 || p == 3 || p == 4 || p == 5 || p == 7 || p == 8 || p == 10;
}

OfflineSavedBlock& FftFilterSavedBlock() {
  static OfflineSavedBlock b;
  return b;
}

OfflineSavedBlock& DehisserSavedBlock() {
  // The dehisser opens at 2048 points, absorption 10, 15 dB, precision 8.
  static OfflineSavedBlock b = [] {
    OfflineSavedBlock d;
    d.settings.Filter_Precision = 8;
    return d;
  }();
  return b;
}

namespace {

// The whole record is assigned at once, so the block's own Mode and snapshot values are set aside
// first and put back afterwards. No curve pointer is copied, which keeps the saved block from ever
// owning memory.
void SaveInto(OfflineSavedBlock* b, const OfflineSpectralBuffers& state, const OfflineSpectralSettings& settings) {
  const int16_t mode = b->settings.Mode;
  const float real = b->settings.snapshotReal;
  const int32_t integer = b->settings.snapshotInt;
  b->settings = settings;
  b->settings.Mode = mode;
  b->settings.snapshotReal = real;
  b->settings.snapshotInt = integer;
  b->allocatedSize = state.allocatedSize;
  b->drawnSize = state.drawnSize;
  std::copy(std::begin(state.runValues), std::end(state.runValues), b->runValues);
  b->resolutionIndex = state.resolutionIndex;
  b->appliedLevel = state.appliedLevel;
}

// Every curve array of the block, in the order of the release.
std::array<float**, 13> Curves(OfflineSpectralBuffers& b) {
  return {&b.inStatic, &b.filterStatic, &b.outStatic, &b.inStart, &b.filterStart, &b.outStart, &b.inEnd,
          &b.filterEnd, &b.outEnd, &b.work[0], &b.work[1], &b.work[2], &b.work[3]};
}

float* Alloc(int64_t floats) {
  return static_cast<float*>(rx::MyGlobalAllocMemPtr(floats * 4, kMemWorkBuffer));
}

// The count must be the one the array was allocated with, because the byte size is passed to the
// release too. Clearing the pointer makes a repeated call harmless.
void Free(float** p, int64_t floats) {
  if (*p != nullptr) rx::MyGlobalFreeMemPtr(*p, floats * 4, kMemWorkBuffer);
  *p = nullptr;
}

}  // namespace

void SaveFftFilterSpectralBlock(const OfflineSpectralBuffers& state, const OfflineSpectralSettings& settings) {
  SaveInto(&FftFilterSavedBlock(), state, settings);
}

void SaveDehisserSpectralBlock(const OfflineSpectralBuffers& state, const OfflineSpectralSettings& settings) {
  SaveInto(&DehisserSavedBlock(), state, settings);
}

void RestoreSpectralBlock(const OfflineSavedBlock& block, OfflineSpectralBuffers* state,
                          OfflineSpectralSettings* settings) {
  const int16_t mode = settings->Mode;
  const float real = settings->snapshotReal;
  const int32_t integer = settings->snapshotInt;
  *settings = block.settings;
  settings->Mode = mode;
  settings->snapshotReal = real;
  settings->snapshotInt = integer;
  // The block's allocatedSize is deliberately not taken over: the arrays still held have the
  // working block's size, and the next release needs it.
  state->drawnSize = block.drawnSize;
  std::copy(std::begin(block.runValues), std::end(block.runValues), state->runValues);
  state->resolutionIndex = block.resolutionIndex;
  state->appliedLevel = block.appliedLevel;
  state->fresh = 1;
  state->allocated = 0;
  state->pendingRun = 0;
}

void ReleaseOfflineCurveSets() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  // Uses allocatedSize as the arrays' length, so a caller must release before it stores a new size
  // there.
  for (float** p : Curves(b)) Free(p, b.allocatedSize);
  Free(&b.staging, kTestRingValues);
  b.allocated = 0;
}

// Note the parameter order: filter first among the old curves, output first among the new. Both
// sizes are powers of two, so f is exact. Going from 2048 to 4096, new bins 6 and 7 both copy old
// bin 3; going from 4096 to 2048, new bin 3 is the mean of old bins 6 and 7.
void ResampleCurvePair(const float* oldFilter, const float* oldOutput, float* newOutput, float* newFilter, int32_t m,
                       int32_t n) {
  if (m <= 0 || n <= 0 || m == n) return;
  if (n > m) {
    const int32_t f = n / m;
    for (int32_t k = 0; k < n / 2; ++k) {
      newFilter[k] = oldFilter[k / f];
      newOutput[k] = oldOutput[k / f];
    }
    return;
  }
  const int32_t f = m / n;
  for (int32_t k = 0; k < n / 2; ++k) {
    float a = 0.0f, c = 0.0f;
    for (int32_t j = 0; j < f; ++j) {
      a += oldFilter[k * f + j];
      c += oldOutput[k * f + j];
    }
    newFilter[k] = a / static_cast<float>(f);
    newOutput[k] = c / static_cast<float>(f);
  }
}

bool AllocOfflineSpectralBuffers() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t n = OfflineSettings().Resolution;
  if (!IsOfflineFftSize(n)) return false;  // a size no run can use
  if (!b.fresh && b.allocated && b.allocatedSize == n && b.staging != nullptr) return true;
  const bool fresh = b.fresh != 0 || !b.allocated;
  const int32_t m = b.allocatedSize;
  b.sizeChanged = m != n;
  // The old curves of a size change, kept across the new allocation.
  std::vector<float> old;
  if (!fresh) {
    try {
      // Room for six curves of m / 2 values, filter then output for each display set. With m =
      // 2048 the second set's filter starts at value 2048. Running out of memory here leaves the
      // old arrays untouched, as nothing has been released yet.
      old.resize(static_cast<size_t>(m / 2) * 6);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const float* src[] = {b.filterStatic, b.outStatic, b.filterStart, b.outStart, b.filterEnd, b.outEnd};
    for (int i = 0; i < 6; ++i) std::memcpy(old.data() + static_cast<size_t>(i) * (m / 2), src[i], sizeof(float) * (m / 2));
  }
  ReleaseOfflineCurveSets();
  b.allocatedSize = n;
  for (float** p : Curves(b)) {
    *p = Alloc(n);
    if (*p == nullptr) {
      ReleaseOfflineCurveSets();
      b.allocatedSize = 0;
      return false;
    }
  }
  b.staging = Alloc(kTestRingValues);
  if (b.staging == nullptr) {
    ReleaseOfflineCurveSets();
    b.allocatedSize = 0;
    return false;
  }
  // The work arrays with the dehiss and denoise state have just been replaced, so both restart
  // flags go up with each new allocation.
  b.denoiseRestart = b.dehissRestart = 1;
  if (fresh) {
    for (float* f : {b.filterStatic, b.filterStart, b.filterEnd}) std::fill(f, f + n / 2, 1.0f);
  } else {
    float* dst[] = {b.filterStatic, b.outStatic, b.filterStart, b.outStart, b.filterEnd, b.outEnd};
    for (int set = 0; set < 3; ++set) {
      const float* of = old.data() + static_cast<size_t>(2 * set) * (m / 2);
      const float* oo = old.data() + static_cast<size_t>(2 * set + 1) * (m / 2);
      ResampleCurvePair(of, oo, dst[2 * set + 1], dst[2 * set], m, n);
    }
  }
  b.allocated = 1;
  b.fresh = 0;
  b.resolutionIndex = static_cast<int16_t>(std::max(0, OfflineFftSizeIndex(n)));
  // The graph's size follows N on a fresh start or when unset; a later size change leaves it
  // alone.
  if (b.viewResolution == 0 || fresh) b.viewResolution = n;
  return true;
}
