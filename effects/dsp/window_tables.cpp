/*
 * Fills lookup tables with FFT window shapes. Three cosine shapes share Fill, which steps through
 * one full period and writes n + 1 entries; the triangle has its own loop and writes n.
 */
#include "effects/dsp/window_tables.h"

#include <cmath>

namespace {
// The shapes are single precision throughout, as the analyser reads them.
template <class Shape>
void Fill(float* table, int n, Shape shape) {
  if (table == nullptr || n <= 0) return;
  const float w = 6.283185f / static_cast<float>(n);
  for (int i = 0; i <= n; ++i) table[i] = shape(static_cast<float>(i) * w);
}
}  // namespace

void FillTriangleWindow(float* table, int n) {
  if (table == nullptr || n <= 0) return;
  const int a = n / 2;
  // With n = 8 the half is 4: entry 4 is 1 and entry 5 is 1 - (5 - 8 + 4) / 4 = 0.75. An odd n = 5
  // holds 1 twice, at entries 2 and 3.
  for (int i = 0; i < n; ++i) {
    float v = 1.0f;
    if (a == 0)
      v = 1.0f;
    else if (i < a)
      v = static_cast<float>(i) / static_cast<float>(a);
    else if (i > n - a)
      v = 1.0f - static_cast<float>(i - n + a) / static_cast<float>(a);
    table[i] = v;
  }
}

void FillBlackmanWindow(float* table, int n) {
  Fill(table, n, [](float x) { return 0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2.0f * x); });
}

void FillHannWindow(float* table, int n) {
  Fill(table, n, [](float x) { return 0.5f * (1.0f - std::cos(x)); });
}

void FillHammingWindow(float* table, int n) {
  Fill(table, n, [](float x) { return 0.54f - 0.46f * std::cos(x); });
}
