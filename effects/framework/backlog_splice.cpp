#include "effects/framework/backlog_splice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/framework/audio_effect.h"

namespace {

// The crossfade (about 23 ms at 44.1 kHz), the window the join is matched
// over and how far either side of the wanted cut it may move: a period of
// 40 Hz fits in the search, so even a bass note finds its phase.
constexpr int32_t kFadeFrames = 1024;
constexpr int32_t kMatchFrames = 512;
constexpr int32_t kSearchFrames = 1024;
constexpr int32_t kCoarseStep = 4;

struct Frames {
  uint8_t* data;
  int channels;
  bool isFloat;

  float Get(int64_t frame, int c) const {
    const int64_t at = frame * channels + c;
    if (isFloat) {
      float v;
      std::memcpy(&v, data + at * 4, 4);
      return v;
    }
    int16_t v;
    std::memcpy(&v, data + at * 2, 2);
    return static_cast<float>(v);
  }
  void Set(int64_t frame, int c, float v) const {
    const int64_t at = frame * channels + c;
    if (isFloat) {
      std::memcpy(data + at * 4, &v, 4);
      return;
    }
    const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
    std::memcpy(data + at * 2, &s, 2);
  }
};

// How well the frames from `at` on continue the frames from 0 on: the
// normalised cross-correlation over the match window, channel by channel
// (a mono sum would cancel where the channels are out of phase).
double Match(const Frames& f, int64_t at) {
  double cross = 0.0, energy = 0.0;
  for (int32_t i = 0; i < kMatchFrames; ++i) {
    for (int c = 0; c < f.channels; ++c) {
      const double next = f.Get(at + i, c);
      cross += static_cast<double>(f.Get(i, c)) * next;
      energy += next * next;
    }
  }
  return energy > 0.0 ? cross / std::sqrt(energy) : 0.0;
}

}  // namespace

int32_t SpliceStaleBacklog(uint8_t* data, int32_t frames, int32_t cut, int format) {
  if (!data || AfxFrameBytes(format) == 0) return cut;
  // Room for the search on both sides and the fade after it, and the frames
  // blended from must lie before the earliest join.
  if (cut - kSearchFrames < kFadeFrames || cut + kSearchFrames + kFadeFrames > frames) return cut;
  const Frames f{data, (format & 2) ? 2 : 1, (format & 1) != 0};
  int64_t best = cut;
  double bestMatch = -1e300;
  for (int64_t at = cut - kSearchFrames; at <= cut + kSearchFrames; at += kCoarseStep) {
    const double m = Match(f, at);
    if (m > bestMatch) bestMatch = m, best = at;
  }
  const int64_t coarse = best;
  for (int64_t at = std::max<int64_t>(coarse - kCoarseStep + 1, cut - kSearchFrames);
       at <= std::min<int64_t>(coarse + kCoarseStep - 1, cut + kSearchFrames); ++at) {
    const double m = Match(f, at);
    if (m > bestMatch) bestMatch = m, best = at;
  }
  // A raised-cosine crossfade from the frames that would have played next
  // into the kept ones.
  for (int32_t k = 0; k < kFadeFrames; ++k) {
    const float w = static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * (k + 0.5) / kFadeFrames));
    for (int c = 0; c < f.channels; ++c) f.Set(best + k, c, (1.0f - w) * f.Get(k, c) + w * f.Get(best + k, c));
  }
  return static_cast<int32_t>(best);
}
