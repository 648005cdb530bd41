#include "platform/dsp/fir.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

namespace {

std::atomic<long> g_liveStates{0};

using v4 = float __attribute__((vector_size(16)));

inline v4 Load(const float* p) {
  v4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sum of a[k] * b[k] over n: four vector accumulators break the serial
// dependency of a plain loop.
inline float Dot(const float* a, const float* b, int n) {
  v4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
  int k = 0;
  for (; k + 16 <= n; k += 16) {
    s0 += Load(a + k) * Load(b + k);
    s1 += Load(a + k + 4) * Load(b + k + 4);
    s2 += Load(a + k + 8) * Load(b + k + 8);
    s3 += Load(a + k + 12) * Load(b + k + 12);
  }
  for (; k + 4 <= n; k += 4) s0 += Load(a + k) * Load(b + k);
  const v4 s = (s0 + s1) + (s2 + s3);
  float r = (s[0] + s[1]) + (s[2] + s[3]);
  for (; k < n; ++k) r += a[k] * b[k];
  return r;
}

// The end of Dot2 from tap k on: the four-tap steps into the first
// accumulators, the sums in Dot's order, the last taps one by one.
inline void FinishDot2(const float* a, const float* b, int n, int k, v4 s0, v4 s1, v4 s2, v4 s3, v4 t0, v4 t1,
                       v4 t2, v4 t3, float* out0, float* out1) {
  for (; k + 4 <= n; k += 4) {
    const v4 a0 = Load(a + k);
    s0 += a0 * Load(b + k);
    t0 += a0 * Load(b + k + 1);
  }
  const v4 s = (s0 + s1) + (s2 + s3), t = (t0 + t1) + (t2 + t3);
  float r0 = (s[0] + s[1]) + (s[2] + s[3]), r1 = (t[0] + t[1]) + (t[2] + t[3]);
  for (; k < n; ++k) {
    r0 += a[k] * b[k];
    r1 += a[k] * b[k + 1];
  }
  *out0 = r0;
  *out1 = r1;
}

// Dot for two neighbouring outputs, b and b + 1, at once: each tap vector
// is loaded once for both. Every sum is formed exactly as Dot forms it, so
// the results are Dot's, bit for bit.
inline void Dot2(const float* a, const float* b, int n, float* out0, float* out1) {
  v4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
  v4 t0 = s0, t1 = s0, t2 = s0, t3 = s0;
  int k = 0;
  for (; k + 16 <= n; k += 16) {
    const v4 a0 = Load(a + k), a1 = Load(a + k + 4), a2 = Load(a + k + 8), a3 = Load(a + k + 12);
    s0 += a0 * Load(b + k);
    s1 += a1 * Load(b + k + 4);
    s2 += a2 * Load(b + k + 8);
    s3 += a3 * Load(b + k + 12);
    t0 += a0 * Load(b + k + 1);
    t1 += a1 * Load(b + k + 5);
    t2 += a2 * Load(b + k + 9);
    t3 += a3 * Load(b + k + 13);
  }
  FinishDot2(a, b, n, k, s0, s1, s2, s3, t0, t1, t2, t3, out0, out1);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Dot2 in eight lanes where the processor has them: lanes 0-3 of the first
// accumulator are Dot2's s0, lanes 4-7 its s1, and so on, so that every
// sum is still formed exactly as Dot forms it (no fused multiply-add: the
// target adds none).
using v8 = float __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline v8 Load8(const float* p) {
  v8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

__attribute__((target("avx2"))) void Dot2Wide(const float* a, const float* b, int n, float* out0, float* out1) {
  v8 s01 = {0, 0, 0, 0, 0, 0, 0, 0}, s23 = s01, t01 = s01, t23 = s01;
  int k = 0;
  for (; k + 16 <= n; k += 16) {
    const v8 a01 = Load8(a + k), a23 = Load8(a + k + 8);
    s01 += a01 * Load8(b + k);
    s23 += a23 * Load8(b + k + 8);
    t01 += a01 * Load8(b + k + 1);
    t23 += a23 * Load8(b + k + 9);
  }
  float lanes[4][8];
  std::memcpy(lanes[0], &s01, sizeof s01);
  std::memcpy(lanes[1], &s23, sizeof s23);
  std::memcpy(lanes[2], &t01, sizeof t01);
  std::memcpy(lanes[3], &t23, sizeof t23);
  FinishDot2(a, b, n, k, Load(lanes[0]), Load(lanes[0] + 4), Load(lanes[1]), Load(lanes[1] + 4), Load(lanes[2]),
             Load(lanes[2] + 4), Load(lanes[3]), Load(lanes[3] + 4), out0, out1);
}

bool HasWideLanes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
const bool g_wide = HasWideLanes();
#else
constexpr bool g_wide = false;
inline void Dot2Wide(const float* a, const float* b, int n, float* out0, float* out1) { Dot2(a, b, n, out0, out1); }
#endif

}  // namespace

struct FIRState {
  int tapCount = 0;
  int chunk = 0;             // input samples per pass through the history
  float* reversed = nullptr;  // taps last to first
  // tapCount - 1 past inputs, oldest first, then room for one chunk.
  float* history = nullptr;
};

int FIRStateCreate(FIRState** state, const float* taps, int tapCount, const float* delayLine) {
  if (state == nullptr) return kStsNullPtrErr;
  *state = nullptr;
  if (taps == nullptr) return kStsNullPtrErr;
  if (tapCount < 1) return kStsSizeErr;
  auto* s = new (std::nothrow) FIRState;
  if (s == nullptr) return kStsMemAllocErr;
  s->tapCount = tapCount;
  s->chunk = std::max(256, tapCount);
  s->reversed = new (std::nothrow) float[static_cast<size_t>(tapCount)];
  s->history = new (std::nothrow) float[static_cast<size_t>(tapCount - 1 + s->chunk)]();
  if (s->reversed == nullptr || s->history == nullptr) {
    FIRStateFree(s);
    return kStsMemAllocErr;
  }
  for (int k = 0; k < tapCount; ++k) s->reversed[k] = taps[tapCount - 1 - k];
  FIRSetDelayLine(s, delayLine);
  g_liveStates.fetch_add(1, std::memory_order_relaxed);
  *state = s;
  return kStsOk;
}

int FIRStateFree(FIRState* state) {
  if (state == nullptr) return kStsNullPtrErr;
  if (state->reversed != nullptr && state->history != nullptr) g_liveStates.fetch_sub(1, std::memory_order_relaxed);
  delete[] state->reversed;
  delete[] state->history;
  delete state;
  return kStsOk;
}

int FIRFilter(FIRState* s, const float* source, float* destination, int length) {
  if (s == nullptr || source == nullptr || destination == nullptr) return kStsNullPtrErr;
  if (length < 1) return kStsSizeErr;
  const int past = s->tapCount - 1;
  const int t = s->tapCount;
  while (length > 0) {
    const int n = std::min(length, s->chunk);
    std::memcpy(s->history + past, source, sizeof(float) * static_cast<size_t>(n));
    int i = 0;
    if (g_wide && t >= 16) {  // shorter filters never reach the wide steps
      for (; i + 2 <= n; i += 2) Dot2Wide(s->reversed, s->history + i, t, destination + i, destination + i + 1);
    } else {
      for (; i + 2 <= n; i += 2) Dot2(s->reversed, s->history + i, t, destination + i, destination + i + 1);
    }
    for (; i < n; ++i) destination[i] = Dot(s->reversed, s->history + i, t);
    std::memmove(s->history, s->history + n, sizeof(float) * static_cast<size_t>(past));
    source += n;
    destination += n;
    length -= n;
  }
  return kStsOk;
}

int FIRGetDelayLine(const FIRState* s, float* delayLine) {
  if (s == nullptr || delayLine == nullptr) return kStsNullPtrErr;
  const int past = s->tapCount - 1;
  for (int j = 0; j < past; ++j) delayLine[j] = s->history[past - 1 - j];
  delayLine[past] = 0.0f;
  return kStsOk;
}

int FIRSetDelayLine(FIRState* s, const float* delayLine) {
  if (s == nullptr) return kStsNullPtrErr;
  const int past = s->tapCount - 1;
  for (int j = 0; j < past; ++j) s->history[past - 1 - j] = delayLine != nullptr ? delayLine[j] : 0.0f;
  return kStsOk;
}

int FIRTapCount(const FIRState* s) { return s != nullptr ? s->tapCount : 0; }

long FIRStateLiveCount() { return g_liveStates.load(std::memory_order_relaxed); }

int FIRDirect(const float* source, float* destination, int length, const float* taps, int tapCount,
              float* delayLine, int* delayIndex) {
  if (source == nullptr || destination == nullptr || taps == nullptr || delayLine == nullptr ||
      delayIndex == nullptr)
    return kStsNullPtrErr;
  if (length < 1 || tapCount < 1) return kStsSizeErr;
  int idx = *delayIndex;
  if (idx < 0 || idx >= tapCount) idx = 0;
  // The line is kept twice, so that the newest tapCount inputs always lie
  // side by side at delayLine[idx .. idx + tapCount), newest first.
  for (int i = 0; i < length; ++i) {
    idx = idx == 0 ? tapCount - 1 : idx - 1;
    delayLine[idx] = delayLine[idx + tapCount] = source[i];
    destination[i] = Dot(taps, delayLine + idx, tapCount);
  }
  *delayIndex = idx;
  return kStsOk;
}

}  // namespace rx::dsp
