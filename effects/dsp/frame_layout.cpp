/*
 * Turns a quality or frame mode into frame sizes, windows and latency. The geometry functions
 * first map the mode to a layout; ComputeFrameLayout then reads the kRows table, while
 * GetFrameGeometry has its own switch, on which GetEngineLatency builds. CancelFoldAliasing
 * adjusts a synthesis window in place, so it has to run after DesignSincWindows with matching
 * lengths. No state is kept between calls.
 */
#include "effects/dsp/frame_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/compute/windows.h"

int32_t MapQualityToEngineMode(int32_t quality) {
  switch (quality) {
    case 1: return 8;
    case 3: return 7;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 8: return 9;
    default: return quality > 10 ? quality : 3;
  }
}

// Modes 15 and 16 trade places: mode 15 uses the row of layout 16 with overlap 8, and mode 16 the
// row of layout 15 with overlap 4.
int32_t MapFrameModeToLayout(int32_t m) {
  if (m == 0) return 0;
  if (m == 2 || m == 8) return 2;
  if (m == 15) return 16;
  if (m == 16) return 15;
  if ((m >= 3 && m <= 7) || (m >= 9 && m <= 14) || (m >= 17 && m <= 19)) return m;
  return -1;
}

namespace {

// One layout's recipe. The overlap divides the span to give the hop; overlapCount is only handed
// on and may differ, as in layout 5 with 7 and 1.
struct Row {
  int32_t layout;
  int32_t spanKind;  // 0 N, 1 2N, 2 N - 1, 3 4N - 1, 4 4N, 5 trunc(1.5N - 1)
  float overlap;
  int32_t overlapCount;
  int32_t windowKind;
  float gain;
  int32_t ringBlocks;
};

constexpr Row kRows[] = {
    {2, 1, 4.0f, 2, 9, 1.0f, 8},           {3, 0, 3.0f, 3, 9, 1.0f, 8},
    {4, 2, 4.0f, 4, 1, 1.0f, 4},           {5, 3, 7.0f, 1, 9, 1.0f, 16},
    {6, 2, 6.0f, 6, 9, 1.0f, 4},           {7, 4, 8.0f, 4, 9, 1.0f, 16},
    {9, 2, 8.0f, 8, 9, 1.0f, 4},           {10, 5, 2.0f, 0, 9, 1.0f, 6},
    {11, 0, 4.0f, 4, 2, 0.6666667f, 4},    {12, 0, 2.0f, 2, 3, 1.0f, 4},
    {13, 0, 4.0f, 4, 4, 0.62908906f, 4},   {14, 0, 2.0f, 2, 5, 0.9259259f, 4},
    {15, 0, 4.0f, 4, 7, 0.5952381f, 4},    {16, 0, 8.0f, 8, 6, 0.41037425f, 4},
    {17, 0, 2.0f, 2, 10, 1.0f, 4},         {18, 0, 4.0f, 4, 10, 0.5f, 4},
    {19, 0, 8.0f, 8, 10, 0.25f, 4},
};

int32_t Span(int32_t kind, int32_t n) {
  switch (kind) {
    case 1: return 2 * n;
    case 2: return n - 1;
    case 3: return 4 * n - 1;
    case 4: return 4 * n;
    case 5: return static_cast<int32_t>(1.5 * n - 1.0);
    default: return n;
  }
}

}  // namespace

bool ComputeFrameLayout(int32_t frameMode, int32_t n, FrameLayoutGeometry* out) {
  const int32_t layout = MapFrameModeToLayout(frameMode);
  if (out == nullptr || n < 1) return false;
  for (const Row& r : kRows) {
    if (r.layout != layout) continue;
    FrameLayoutGeometry g;
    g.layout = layout;
    g.span = Span(r.spanKind, n);
    g.overlap = r.overlap;
    g.overlapCount = r.overlapCount;
    g.windowKind = r.windowKind;
    g.gain = r.gain;
    g.ringBlocks = r.ringBlocks;
    if (layout <= 10) {
      // For N = 1024, layout 4 has span 1023 and overlap 4: floor(4096 / 1023) - 1 = 3, and the
      // hop is 1024 / 4 = 256. Without the added 1 the hop would be cut to 255.
      g.overlapNumber = std::floor(static_cast<float>(n) * g.overlap / static_cast<float>(g.span)) - 1.0f;
      g.hop = static_cast<int32_t>(static_cast<float>(g.span + 1) / g.overlap);
    } else {
      g.overlapNumber = g.overlap - 1.0f;
      g.hop = static_cast<int32_t>(static_cast<float>(g.span) / g.overlap);
    }
    *out = g;
    return true;
  }
  return false;
}

// Spans here are not shortened by a sample: layout 4 reports N where ComputeFrameLayout has N - 1.
// The delay is the scaled length less one p-th of it, so N = 1024 in layout 4 gives 1024 - 256 =
// 768, and p = 1 gives 0. Null outputs are skipped.
bool GetFrameGeometry(int32_t frameMode, int32_t n, int32_t* startDelay, int32_t* span, int32_t* span2,
                      int32_t* overlapCount) {
  int32_t p = 0, s = 0;
  double e = 1.0;
  switch (MapFrameModeToLayout(frameMode)) {
    case 2: p = 2; s = static_cast<int32_t>(2.0 * n); e = 2.0; break;
    case 3: p = 3; s = 2 * n; break;
    case 4: case 11: case 13: case 15: case 18: p = 4; s = n; break;
    case 5: p = 1; s = 4 * n; e = 4.0; break;
    case 6: p = 6; s = n; break;
    case 7: p = 2; s = static_cast<int32_t>(4.0 * n); e = 4.0; break;
    case 9: case 16: case 19: p = 8; s = n; break;
    case 10: p = 1; s = n + n / 2; e = 1.5; break;
    case 12: case 14: case 17: p = 2; s = n; break;
    default: return false;
  }
  if (span != nullptr) *span = s;
  if (span2 != nullptr) *span2 = s;
  if (overlapCount != nullptr) *overlapCount = p;
  if (startDelay != nullptr) *startDelay = static_cast<int32_t>(n * e - n * e / p);
  return true;
}

int32_t GetEngineLatency(int32_t quality, int32_t n, EngineLatencyRecord* record, bool offline) {
  int32_t s = 0, p = 0;
  if (!GetFrameGeometry(MapQualityToEngineMode(quality), n, nullptr, &s, nullptr, &p) || p < 1) {
    if (record != nullptr) {
      record->outputLatency = record->inputLatency = 0;
      record->aligned = 0;
    }
    return 0;
  }
  const int32_t h = n / p + (n % p != 0 ? 1 : 0);
  if (record == nullptr) return s > 0 ? s : 0;
  record->outputLatency = s;
  record->aligned = 0;
  int32_t d = 0;
  const int32_t b = record->blockB;
  if (record->alignRequest != 0 && b == record->blockA && b > 0 && !offline) {
    bool alignTail = true;
    // With p other than 3, a block that divides the hop takes one block off the latency: N = 1024,
    // p = 4 and b = 256 give 1024 - 256 = 768. Other short blocks stay unaligned.
    if (b <= h) {
      if (h % b == 0) {
        d = -b;
        record->aligned = 1;
      }
      alignTail = p == 3;
    }
    if (alignTail) {
      int32_t t = b - h;
      // Goes up to the next whole hop, then to whole blocks. With h = 256, s = 1024 and b = 384, t
      // grows from 128 to 256, the sum 1280 becomes 1536, and the answer below is 1536 - 384 =
      // 1152.
      if ((t > 0 || p == 3) && b % h != 0) {
        t = h * (t / h + 1);
        const int32_t out = t + s;
        record->outputLatency = (out + b - 1) / b * b;
        record->aligned = 1;
      }
    }
  }
  int32_t answer = d + s > 0 ? d + s : 0;
  if (record->aligned != 0) answer = record->outputLatency - b;
  record->inputLatency = answer;
  return answer;
}

int32_t DesignSincWindows(float* analysis, float* synthesis, int32_t centre, int32_t span, int32_t n, int32_t hop,
                          float* analysisSum) {
  const float pi = 3.14159f;
  const int32_t h = (span - 1) / 2;
  if (analysis == nullptr || synthesis == nullptr || h < 0 || n < 1 || hop < 1) return 0;
  std::vector<float> taper(static_cast<size_t>(2 * h + 1));
  MakeHammingTaper(taper.data() + h, h);
  float* a = analysis + centre;
  a[0] = 1.0f;
  for (int32_t i = 1; i <= h; ++i) {
    const float v = taper[static_cast<size_t>(h + i)] * static_cast<float>(n) *
                    std::sin(pi * static_cast<float>(i) / static_cast<float>(n)) / (pi * static_cast<float>(i));
    a[-i] = a[i] = v;
  }
  float sum = a[0];
  for (int32_t i = 1; i <= h; ++i) sum += a[-i] + a[i];
  if (sum > 0.0f) {
    for (int32_t i = -h; i <= h; ++i) a[i] *= 2.0f / sum;
  }
  float* s = synthesis + centre;
  s[0] = 1.0f;
  for (int32_t i = 1; i <= h; ++i) {
    const float v = taper[static_cast<size_t>(h + i)] * static_cast<float>(hop) *
                    std::sin(pi * static_cast<float>(i) / static_cast<float>(hop)) / (pi * static_cast<float>(i));
    s[-i] = s[i] = v;
  }
  // A sum of 512 scales analysis by 1 / 256 and synthesis by 256, so the product of the two
  // windows keeps its level.
  const float back = sum > 0.0f ? sum / 2.0f : sum;
  for (int32_t i = -h; i <= h; ++i) s[i] *= back;
  if (analysisSum != nullptr) *analysisSum = sum;
  return h;
}

// For N = 1024, a span of 1023 has h = 511 and needs no tail, as 1022 < 1024; a span of 2048 has h
// = 1023 and gets 1024.
int32_t FoldSynthesisTail(int32_t halfSpan, int32_t fftLength) {
  return fftLength > 0 && 2 * halfSpan >= fftLength ? fftLength : 0;
}

// Solves one small linear system per hop phase and adds the result to the synthesis taps. Taps of
// different phases never coincide, so no phase disturbs another. The tail positions are read as
// well, so the caller must have set them before the call.
bool CancelFoldAliasing(const float* analysis, int32_t halfSpan, float* synthesis, int32_t tail, int32_t n,
                        int32_t hop) {
  const int32_t h = halfSpan;
  if (analysis == nullptr || synthesis == nullptr || n < 1 || hop < 1 || tail < 0) return false;
  if (2 * h < n) return true;  // a frame no longer than N folds nothing
  const int64_t lo = -h, lastA = h - 1, lastS = h - 1 + tail;
  auto a = [&](int64_t i) -> double { return i >= lo && i <= lastA ? static_cast<double>(analysis[i]) : 0.0; };
  const int32_t lMax = static_cast<int32_t>((lastS - lo) / n) + 2;
  std::vector<int64_t> taps;
  std::vector<int32_t> rows;
  std::vector<double> m, gram, rhs;
  for (int32_t phase = 0; phase < hop && phase <= lastS - lo; ++phase) {
    // Output samples of one phase see the frames through these taps; each
    // row l is the weight of the input sample l x N away.
    taps.clear();
    // With h = 1023, tail 1024 and hop 512, phase 0 takes -1023, -511, 1, 513, 1025 and 1537.
    for (int64_t i = lo + phase; i <= lastS; i += hop) taps.push_back(i);
    rows.clear();
    for (int32_t l = -lMax; l <= lMax; ++l) {
      for (int64_t i : taps) {
        // Shifts that meet no analysis tap are left out; their zero rows would make the system
        // singular.
        if (a(i + static_cast<int64_t>(l) * n) != 0.0) {
          rows.push_back(l);
          break;
        }
      }
    }
    const size_t k = taps.size(), r = rows.size();
    m.assign(r * k, 0.0);
    rhs.assign(r, 0.0);
    for (size_t row = 0; row < r; ++row) {
      double w = 0.0;
      for (size_t j = 0; j < k; ++j) {
        m[row * k + j] = a(taps[j] + static_cast<int64_t>(rows[row]) * n);
        w += m[row * k + j] * synthesis[taps[j]];
      }
      rhs[row] = rows[row] == 0 ? 0.0 : -w;  // the direct term keeps its value
    }
    // Least change: the correction is m^T y with (m m^T) y = rhs.
    gram.assign(r * (r + 1), 0.0);
    double scale = 0.0;
    for (size_t i = 0; i < r; ++i) {
      for (size_t j = 0; j < r; ++j) {
        double g = 0.0;
        for (size_t t = 0; t < k; ++t) g += m[i * k + t] * m[j * k + t];
        gram[i * (r + 1) + j] = g;
        scale = std::max(scale, std::fabs(g));
      }
      gram[i * (r + 1) + r] = rhs[i];
    }
    for (size_t c = 0; c < r; ++c) {
      size_t pivot = c;
      for (size_t i = c + 1; i < r; ++i)
        if (std::fabs(gram[i * (r + 1) + c]) > std::fabs(gram[pivot * (r + 1) + c])) pivot = i;
      // The pivot is judged against the largest entry, so the test does not depend on the window's
      // level.
      if (std::fabs(gram[pivot * (r + 1) + c]) <= scale * 1e-13) return false;
      if (pivot != c)
        for (size_t j = 0; j <= r; ++j) std::swap(gram[c * (r + 1) + j], gram[pivot * (r + 1) + j]);
      // Clearing the column above and below the pivot leaves a diagonal, so each unknown is later
      // its right side over its own diagonal entry.
      for (size_t i = 0; i < r; ++i) {
        if (i == c) continue;
        const double f = gram[i * (r + 1) + c] / gram[c * (r + 1) + c];
        if (f == 0.0) continue;
        for (size_t j = c; j <= r; ++j) gram[i * (r + 1) + j] -= f * gram[c * (r + 1) + j];
      }
    }
    for (size_t j = 0; j < k; ++j) {
      double d = 0.0;
      for (size_t i = 0; i < r; ++i) d += m[i * k + j] * gram[i * (r + 1) + r] / gram[i * (r + 1) + i];
      synthesis[taps[j]] = static_cast<float>(synthesis[taps[j]] + d);
    }
  }
  return true;
}

// The triangle rises to 1 at h and its values up to 2h add up to h: for h = 4 the sum is 4, so
// analysis is multiplied by 0.5 and synthesis by 2. Positions count from the buffer start, not
// from a centre.
int32_t DesignTriangleWindows(float* analysis, float* synthesis, int32_t span, float* analysisSum) {
  const int32_t h = span / 2;
  if (analysis == nullptr || synthesis == nullptr || h < 1) return 0;
  for (float* w : {analysis, synthesis}) {
    for (int32_t i = 0; i <= 2 * h + 1; ++i)
      w[i] = i <= h ? static_cast<float>(i) / static_cast<float>(h) : 2.0f - static_cast<float>(i) / static_cast<float>(h);
  }
  float sum = 0.0f;
  for (int32_t i = 0; i <= 2 * h; ++i) sum += analysis[i];
  if (sum > 0.0f) {
    for (int32_t i = 0; i <= 2 * h + 1; ++i) analysis[i] *= 2.0f / sum;
  }
  for (int32_t i = 0; i <= 2 * h + 1; ++i) synthesis[i] *= sum / 2.0f;
  if (analysisSum != nullptr) *analysisSum = sum;
  return h;
}
