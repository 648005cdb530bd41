#include "effects/dsp/declip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float FromDb(float db) { return static_cast<float>(std::pow(10.0, 0.05 * db)); }

void DropRun(ClipTracker* t) {
  t->state = 0;
  t->runLength = 0;
  t->runCount = 0;
  t->windowCount = 0;
}

// The run's n values, the knots around it and the repair.
bool FinishRun(ClipTracker* t, const DeclipSettings& s, float x, ClipRepairSink* sink) {
  const int64_t n64 = t->position - t->runStart;
  const int32_t window = std::clamp(s.endWindow, 0, kDeclipMaxEndWindow);
  const bool windowFull = t->windowCount == window + 1;
  // The end window holds positions n - window .. n. An empty window (0)
  // would put the third knot on the fourth: the nearest valid window, 1,
  // takes the sample before the end instead.
  float knotValue = window > 0 ? t->window[0] : t->previous;
  int32_t knotBack = window > 0 ? window : 1;
  DropRun(t);
  if (n64 < 1 || n64 > kDeclipMaxRun) return false;
  const int32_t n = static_cast<int32_t>(n64);
  // A knot on one of the two before the run is no knot of its own: the
  // next younger sample of the window is.
  while (windowFull && knotBack > 1 && (n - knotBack == -1 || n - knotBack == -3)) {
    --knotBack;
    knotValue = t->window[window - knotBack];
  }
  if (s.signatureMode != 0 && !DeclipSignatureAccepts(t->run + 1, n, s.clipLevel, s.signatureMode, 32767.0f))
    return false;
  // p and the first clipped sample of opposite signs: nothing to bridge.
  if (t->run[0] * t->run[1] < 0.0f) return false;
  const float nf = static_cast<float>(n);
  if (windowFull) {
    const float knot = static_cast<float>(n - knotBack);
    InterpolateClipCubic(t->curve, n, -3.0f, t->before[0], -1.0f, t->before[2], knot, knotValue, nf, x);
  } else {
    // Ended by a change of sign before the window filled: no third knot.
    InterpolateClipCubic(t->curve, n, -3.0f, t->before[0], -1.0f, t->before[2], -1.0f, t->before[2], nf, x);
  }
  // Knots taken from noisy audio can tilt the cubic so that over a long run
  // it swings far beyond any peak the clipping could have cut (or back
  // through zero): the bridge stays on the run's side and within
  // kDeclipMaxRestore of the level.
  const float side = t->run[1] > 0.0f ? 1.0f : -1.0f;
  const float cap = kDeclipMaxRestore * s.clipLevel;
  for (int32_t i = 0; i < n; ++i) t->curve[i] = side * std::clamp(side * t->curve[i], 0.0f, cap);
  if (sink != nullptr) sink->WriteRepair(t->curve, n);
  ++t->repaired;
  return true;
}

}  // namespace

DeclipSettings MakeDeclipSettings(float clipLevelDb, float outputGainDb, float confirmSamples, float endWindow,
                                  float signatureMode, float adjustLevel, float inverse) {
  DeclipSettings s;
  // A value that is no number keeps the field's default: a cast of NaN to
  // an integer is undefined, and a NaN level would find no clipping at all.
  auto usable = [](float v) { return std::isfinite(v); };
  if (usable(clipLevelDb)) s.clipLevel = FromDb(std::clamp(clipLevelDb, kDeclipMinLevelDb, 0.0f)) * 32768.0f;
  if (usable(outputGainDb)) s.outputGain = FromDb(std::clamp(outputGainDb, -15.0f, 0.0f));
  if (usable(confirmSamples)) s.confirmLength = static_cast<int32_t>(std::clamp(confirmSamples, 1.0f, 100.0f));
  if (usable(endWindow))
    s.endWindow = static_cast<int32_t>(std::clamp(endWindow, 0.0f, static_cast<float>(kDeclipMaxEndWindow)));
  if (usable(signatureMode)) s.signatureMode = static_cast<int32_t>(std::clamp(signatureMode, 0.0f, 2.0f));
  s.inverse = inverse > 0.5f;
  s.adjustLevel = adjustLevel > 0.5f && !s.inverse;
  return s;
}

void ResetClipTracker(ClipTracker* t) {
  if (t != nullptr) *t = ClipTracker();
}

bool IsClipRunOver(float x, float sign, float* window, int32_t* count, int32_t s) {
  s = std::clamp(s, 0, kDeclipMaxEndWindow);
  if (*count > s) *count = s;  // never more than s values wait
  window[(*count)++] = x;
  if (sign == 0.0f) return true;
  if (*count < s + 1) return false;
  bool steady = true;
  for (int32_t k = 1; k <= s && steady; ++k)
    steady = sign > 0.0f ? window[k] < window[k - 1] : window[k] > window[k - 1];
  if (steady) return true;
  std::memmove(window, window + 1, static_cast<size_t>(s) * sizeof(float));
  --*count;
  return false;
}

void InterpolateClipCubic(float* out, int32_t count, float x0, float y0, float x1, float y1, float x2, float y2,
                          float x3, float y3) {
  if (out == nullptr || count <= 0) return;
  const bool collide = x0 == x1 || x0 == x2 || x0 == x3 || x1 == x2 || x1 == x3 || x2 == x3;
  if (collide) {
    const float span = x3 - x1;
    for (int32_t i = 0; i < count; ++i) {
      const float t = span != 0.0f ? (static_cast<float>(i) - x1) / span : 0.0f;
      out[i] = y1 + (y3 - y1) * t;
    }
    return;
  }
  // Divided differences.
  const double d01 = (static_cast<double>(y1) - y0) / (static_cast<double>(x1) - x0);
  const double d12 = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
  const double d23 = (static_cast<double>(y3) - y2) / (static_cast<double>(x3) - x2);
  const double d012 = (d12 - d01) / (static_cast<double>(x2) - x0);
  const double d123 = (d23 - d12) / (static_cast<double>(x3) - x1);
  const double d0123 = (d123 - d012) / (static_cast<double>(x3) - x0);
  for (int32_t i = 0; i < count; ++i) {
    const double t = i;
    out[i] = static_cast<float>(y0 + (t - x0) * (d01 + (t - x1) * (d012 + (t - x2) * d0123)));
  }
}

bool DeclipSignatureAccepts(const float* values, int32_t n, float clipLevel, int32_t mode, float fullScale) {
  if (mode == 0) return true;
  if (values == nullptr || n <= 0) return false;
  float b = 0.0f;
  for (int32_t v = 0; v < n; ++v) b = std::max(b, std::fabs(values[v]));
  int32_t i = 0, j = 0, k = 0;
  for (int32_t v = 0; v < n; ++v) {
    const float gap = b - std::fabs(values[v]);
    if (gap <= 2.0f) ++i;
    if (gap <= 4.0f) ++j;
    if (gap <= 0.01f * b) ++k;
  }
  const float d = static_cast<float>(j) / static_cast<float>(n);
  const float c = static_cast<float>(k) / static_cast<float>(n);
  bool flat = false, plateau = false;
  if (b >= fullScale) {
    flat = k > 3 || i > 1 || j > 2 || d > 0.6f;
    plateau = c > 0.4f;
  } else if (std::fabs(b - clipLevel) > 50.0f) {
    flat = !(i < 3 && j < 4) || d > 0.7f;
    plateau = k > 3 || c > 0.6f;
  } else {
    flat = !(i < 3 && j < 4) || d > 0.8f;
    plateau = k > 4 || c > 0.5f;
  }
  return mode == 1 ? flat : (flat || plateau);
}

bool TrackClipSample(ClipTracker* t, const DeclipSettings& s, float x, ClipRepairSink* sink) {
  if (t == nullptr) return false;
  const float p = t->previous;
  const float l = s.clipLevel;
  const bool beyond = x > l || x < -l;
  bool repaired = false;
  switch (t->state) {
    case 0:
      if (beyond && (!s.signTests || x * p >= 0.0f)) {
        std::memcpy(t->before, t->last, sizeof(t->before));
        t->runStart = t->position;
        t->runLength = 1;
        t->sign = x;
        t->run[0] = p;
        t->run[1] = x;
        t->runCount = 2;
        t->windowCount = 0;
        t->state = t->runLength >= s.confirmLength ? 2 : 1;
      }
      break;
    case 1:
      if (!beyond || (s.signTests && x * p < 0.0f)) {
        DropRun(t);
        break;
      }
      t->run[t->runCount++] = x;  // runLength < confirmLength <= 100: room left
      if (++t->runLength >= s.confirmLength) t->state = 2;
      break;
    case 3:
      // A run too long to repair is left whole: only its end lets a new
      // run begin, or the rest of the same plateau would be "repaired".
      if (!beyond || (s.signTests && x * p < 0.0f)) DropRun(t);
      break;
    default: {
      if (t->runCount >= kDeclipMaxRun + 2) {
        // Longer than any run we repair: stop collecting.
        DropRun(t);
        t->state = 3;
        break;
      }
      t->run[t->runCount++] = x;
      ++t->runLength;
      // The end window holds the samples after the run, back within the
      // level and in a row: a sample beyond it again starts the window anew.
      if (std::fabs(x) >= l) t->windowCount = 0;
      const bool back = std::fabs(x) < l && IsClipRunOver(x, t->sign, t->window, &t->windowCount, s.endWindow);
      const bool turned = s.signTests && x * p <= 0.0f;
      if (back || turned) repaired = FinishRun(t, s, x, sink);
      break;
    }
  }
  t->last[0] = t->last[1];
  t->last[1] = t->last[2];
  t->last[2] = x;
  t->previous = x;
  ++t->position;
  return repaired;
}

int32_t DeclipResetChunks(int32_t c, int32_t* chunks, int32_t maxChunks) {
  if (c < 1 || chunks == nullptr || maxChunks < 1) return 0;
  constexpr int32_t kAhead = kDeclipDelay + kDeclipPreRoll;
  int32_t count = 0;
  auto push = [&](int32_t v) {
    if (count < maxChunks && v > 0) chunks[count++] = v;
  };
  if (c >= kAhead) {
    push(c);
    push(kAhead);
    return count;
  }
  // E = (2022 + c) / c rounded to the nearest integer, halves upward.
  const int32_t e = (2 * (kAhead + c) + c) / (2 * c);
  int32_t first = kAhead + (2 - e) * c;
  int32_t others = e - 1;
  if (first > c) {
    first = kAhead - (e - 1) * c;
    ++others;
  }
  push(first);
  for (int32_t i = 0; i < others; ++i) push(c);
  return count;
}
