#include "effects/tempo/marker_frames.h"

#include <cmath>
#include <new>

#include "effectui/compute/grain_helpers.h"

namespace rx::tempo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(x pi / width) x width / (x pi): the band limit of a window of `width`.
double Sinc(int32_t x, int32_t width) {
  const double a = x * kPi / width;
  return std::sin(a) / a;
}

}  // namespace

void MarkerFrameQuality(int32_t quality, int32_t* frameLength, int32_t* overlap) {
  static constexpr int32_t kTable[7][2] = {{256, 6}, {512, 6}, {1024, 4}, {1024, 6}, {2048, 6}, {4096, 4}, {1024, 4}};
  const int32_t q = quality >= 0 && quality <= 6 ? quality : 2;
  if (frameLength) *frameLength = kTable[q][0];
  if (overlap) *overlap = kTable[q][1];
}

bool BuildMarkerFrames(MarkerFrames* f, int32_t quality, double factor) {
  if (!f || !(factor > 0.0)) return false;
  int32_t length = 0, overlap = 0;
  MarkerFrameQuality(quality, &length, &overlap);
  if (f->quality == quality && f->frameLength == length && f->factor == factor && !f->analysis.empty()) return false;
  f->quality = quality;
  f->frameLength = length;
  f->overlap = overlap;
  f->factor = factor;
  f->size = 2 * length - 1;
  f->half = (f->size - 1) / 2;
  f->outputHop = (f->size + 1) / overlap;
  const double inputHop = std::trunc((f->size + 1) / (overlap * factor));
  f->inputHop = inputHop < 1.0 ? 1 : static_cast<int32_t>(inputHop);
  f->grainLength = 2 * f->half + 1;
  try {
    f->analysis.assign(static_cast<size_t>(f->grainLength), 0.0f);
    f->synthesis.assign(static_cast<size_t>(f->grainLength), 0.0f);
  } catch (const std::bad_alloc&) {
    f->analysis.clear();
    f->synthesis.clear();
    return true;
  }
  const int32_t b = f->half;
  MakeHammingTaper(f->analysis.data(), b, b);
  MakeHammingTaper(f->synthesis.data(), b, b);
  for (int32_t i = 1; i <= b; ++i) {
    const float a = static_cast<float>(Sinc(i, length));
    const float s = static_cast<float>(Sinc(i, f->outputHop));
    f->analysis[static_cast<size_t>(b - i)] *= a;
    f->analysis[static_cast<size_t>(b + i)] *= a;
    f->synthesis[static_cast<size_t>(b - i)] *= s;
    f->synthesis[static_cast<size_t>(b + i)] *= s;
  }
  double sum = 0.0;
  for (float v : f->analysis) sum += v;
  // The synthesis window carries what the analysis normalisation takes off.
  for (float& v : f->synthesis) v = static_cast<float>(v * sum / 2.0);
  for (float& v : f->analysis) v = static_cast<float>(v * 2.0 / sum);
  return true;
}

}  // namespace rx::tempo
