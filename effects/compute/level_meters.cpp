/*
 * Finds the largest sample of a block, turns it into decibels below full scale and passes it to a
 * meter bar. The metering functions check the bar, measure, and end in ShowOnBar, which either
 * stores the level in the bar or calls the painter set through SetMeterBarPainter. The block level
 * functions also leave their result in the caller's variable or in one of two shared slots, which
 * LastMeterLevel reads back by the same flag. Slots and painter are atomic, so measuring and
 * reading may happen on different threads. Line clipping and the playback queries stand apart from
 * this path.
 */
#include "effects/compute/level_meters.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "effects/compute/dynamics_state.h"

namespace {

std::atomic<float> g_lastLevel[2] = {0.0f, 0.0f};
std::atomic<MeterBarPainter> g_painter{nullptr};

float Store(float db, uint32_t flags, float* outLevel) {
  // A level goes to one place only: when outLevel is given, the shared slot keeps its older value.
  // Relaxed order is enough because no other data depends on a slot.
  if (outLevel != nullptr) *outLevel = db;
  else g_lastLevel[(flags & kMeterSecondSlot) != 0 ? 1 : 0].store(db, std::memory_order_relaxed);
  return db;
}

float LevelDb(float peak, float scale, float ceiling) {
  const float v = peak * scale / 32767.0f;
  // The negated test also catches a NaN, and zero never reaches the logarithm. With scale 1, a
  // peak of 16384 gives about -6.02 dB.
  if (!(v > 0.0f)) return -140.0f;
  return std::clamp(20.0f * std::log10(v), -140.0f, ceiling);
}

}  // namespace

int16_t PeakOfInt16(const int16_t* samples, int32_t count) {
  if (samples == nullptr || count <= 0) return 0;
  // The extremes are kept in 32 bits because the negative of -32768 does not fit into 16; the
  // result is then limited to 32767.
  int32_t hi = samples[0], lo = samples[0];
  for (int32_t i = 1; i < count; ++i) {
    hi = std::max<int32_t>(hi, samples[i]);
    lo = std::min<int32_t>(lo, samples[i]);
  }
  return static_cast<int16_t>(std::min(32767, std::max(hi, -lo)));
}

float PeakOfFloat(const float* samples, int32_t count) {
  if (samples == nullptr || count <= 0) return 0.0f;
  float peak = 0.0f;
  for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

float MeasureBlockLevel(const float* samples, int32_t count, uint32_t flags, float scale, int32_t channels,
                  const float* const* channelPointers, LevelSet* levelSet) {
  const float ceiling = (flags & kMeterCeilingZero) != 0 ? 0.0f : 2.0f;
  // -100 remains only when there is nothing to measure; a silent block answers -140. Channel
  // pointers take precedence over samples, and only they fill the channel entries of levelSet,
  // leaving those past the channel count untouched.
  float overall = -100.0f;
  if (channelPointers != nullptr) {
    channels = std::clamp(channels, 0, 32);
    float largest = 0.0f;
    for (int32_t c = 0; c < channels; ++c) {
      const float peak = PeakOfFloat(channelPointers[c], count);
      largest = std::max(largest, peak);
      if (levelSet != nullptr) levelSet->channels[c] = LevelDb(peak, scale, ceiling);
    }
    overall = LevelDb(largest, scale, ceiling);
  } else if (samples != nullptr && count > 0) {
    overall = LevelDb(PeakOfFloat(samples, count), scale, ceiling);
  }
  if (levelSet != nullptr) levelSet->overall = overall;
  return overall;
}

float Int16BlockLevelDb(const int16_t* samples, int32_t count, uint32_t flags, float* outLevel) {
  const float peak = std::min<float>(PeakOfInt16(samples, count), 32767.0f);
  const float db = peak > 0.0f ? 20.0f * std::log10(peak / 32767.0f) : -140.0f;
  return Store(db, flags, outLevel);
}

float FloatBlockLevelDb(const float* samples, int32_t count, uint32_t flags, float* outLevel) {
  const float peak = PeakOfFloat(samples, count);
  const float ceiling = (flags & kMeterCeilingZero) != 0 ? 0.0f : 2.0f;
  // Samples are taken relative to 1.0 here, not to 32767 as in the other level functions, so a
  // peak of 1.0 is 0 dB. Unless the flag lowers the ceiling, overshoots show up to 2 dB.
  const float db = peak > 0.0f ? std::min(20.0f * std::log10(peak), ceiling) : -140.0f;
  return Store(db, flags, outLevel);
}

float LastMeterLevel(uint32_t flags) {
  return g_lastLevel[(flags & kMeterSecondSlot) != 0 ? 1 : 0].load(std::memory_order_relaxed);
}

// A null painter turns drawing off; levels are still measured and answered.
void SetMeterBarPainter(MeterBarPainter painter) { g_painter.store(painter); }

namespace {
// The bar of a measured level: drawn into the window, or only remembered.
float ShowOnBar(void* window, MeterBar* bar, float db, uint32_t flags) {
  // A bar whose x is 0 is passed over unless kMeterNoDraw is set, since storing the level needs no
  // place on the screen.
  if (bar == nullptr || (bar->x == 0 && (flags & kMeterNoDraw) == 0)) return db;
  if (window == nullptr || (flags & kMeterNoDraw) != 0) {
    // The newest level replaces the stored one even when it is lower.
    bar->peakHoldDb = db;
  } else if (const MeterBarPainter paint = g_painter.load()) {
    paint(window, bar, db, flags, (flags & kMeterCeilingZero) != 0 ? 0 : 1);
  }
  return db;
}
}  // namespace

float MeterLevel(void* window, MeterBar* bar, float level, uint32_t flags) {
  const float ceiling = (flags & kMeterCeilingZero) != 0 ? 0.0f : 2.0f;
  // level is in 16-bit units and its sign does not matter: -16384 also gives about -6.02 dB.
  const float v = std::fabs(level) / 32767.0f;
  const float db = v > 0.0f ? std::min(20.0f * std::log10(v), ceiling) : -140.0f;
  return ShowOnBar(window, bar, db, flags);
}

float MeterInt16Block(void* window, MeterBar* bar, const int16_t* samples, int32_t count, uint32_t flags,
                      float* outLevel) {
  // Testing the bar before measuring means that a bar passed over leaves outLevel and the shared
  // slot unchanged as well.
  if (bar == nullptr || (bar->x == 0 && (flags & kMeterNoDraw) == 0)) return -140.0f;
  return ShowOnBar(window, bar, Int16BlockLevelDb(samples, count, flags, outLevel), flags);
}

float MeterFloatBlock(void* window, MeterBar* bar, const float* samples, int32_t count, uint32_t flags,
                      float* outLevel) {
  if (bar == nullptr || (bar->x == 0 && (flags & kMeterNoDraw) == 0)) return -140.0f;
  return ShowOnBar(window, bar, FloatBlockLevelDb(samples, count, flags, outLevel), flags);
}

float FeedLevelMeter(void* window, MeterBar* bar, const float* samples, int32_t count, uint32_t flags, float scale,
                         int32_t channels, const float* const* channelPointers) {
  if (bar == nullptr || (bar->x == 0 && (flags & kMeterNoDraw) == 0)) return -140.0f;
  return ShowOnBar(window, bar, MeasureBlockLevel(samples, count, flags, scale, channels, channelPointers, nullptr), flags);
}

bool ClipLineToRect(int32_t left, int32_t top, int32_t right, int32_t bottom, float x1, float y1, float x2, float y2,
                    ClipPoint* out1, ClipPoint* out2) {
  if (out1 == nullptr || out2 == nullptr) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const auto round = [](float v) { return static_cast<int32_t>(v + 0.5f); };
  *out1 = {round(x1), round(y1)};
  *out2 = {round(x2), round(y2)};
  const auto inside = [&](const ClipPoint& p) { return p.x >= left && p.x < right + 1 && p.y >= top && p.y < bottom + 1; };
  const bool in1 = inside(*out1), in2 = inside(*out2);
  if (in1 && in2) return true;
  const bool empty = left == right || top == bottom;
  // Unless both ends lie inside, they must be given from left to right.
  if (empty || x2 < x1) return false;
  const double dx = static_cast<double>(x2) - x1;
  const bool sloped = std::fabs(dx) >= 1e-12;
  const double slope = sloped ? (static_cast<double>(y2) - y1) / dx : 0.0;
  const auto xAtY = [&](double y) { return sloped && slope != 0.0 ? x1 + (y - y1) / slope : static_cast<double>(x1); };
  const auto yAtX = [&](double x) { return y1 + (x - x1) * slope; };
  if (!in1 && !in2) {
    // A line wholly beyond one edge is rejected before any crossing is computed.
    if (std::max(x1, x2) < left || std::min(x1, x2) > right || std::max(y1, y2) < top || std::min(y1, y2) > bottom)
      return false;
    ClipPoint hits[4];
    int32_t n = 0;
    for (double y : {static_cast<double>(top), static_cast<double>(bottom)}) {
      if (sloped && slope == 0.0) continue;  // parallel to the edge
      const double x = xAtY(y);
      if (x >= left && x <= right && n < 4) hits[n++] = {static_cast<int32_t>(x + 0.5), static_cast<int32_t>(y)};
    }
    if (sloped) {
      for (double x : {static_cast<double>(left), static_cast<double>(right)}) {
        const double y = yAtX(x);
        if (y >= top && y <= bottom && n < 4) {
          const ClipPoint p{static_cast<int32_t>(x), static_cast<int32_t>(y + 0.5)};
          bool seen = false;
          for (int32_t k = 0; k < n; ++k) seen = seen || (hits[k].x == p.x && hits[k].y == p.y);
          // A line through a corner meets two edges at one point, which must count once. For the
          // square 0 to 10, the line from (-5, -5) to (15, 15) finds (0, 0) and (10, 10) on the
          // top and bottom edges and again on the sides, leaving the two hits needed.
          if (!seen) hits[n++] = p;
        }
      }
    }
    if (n != 2) return false;
    if (hits[1].x < hits[0].x) std::swap(hits[0], hits[1]);
    *out1 = hits[0];
    *out2 = hits[1];
    return true;
  }
  // One end inside: move the other one onto the border.
  ClipPoint& outside = in1 ? *out2 : *out1;
  const ClipPoint& kept = in1 ? *out1 : *out2;
  if (!sloped) {
    outside = {kept.x, kept.y > top ? bottom : top};
    return true;
  }
  const double x = in1 ? std::min<double>(x2, right) : std::max<double>(x1, left);
  double y = yAtX(x);
  double xx = x;
  // The side edge is tried first; if the line has already left through the top or bottom, x is
  // worked out again there. In the square 0 to 10, a line from (5, 5) to (15, 25) has y = 15 at x
  // = 10, so y becomes 10 and x 7.5, giving (8, 10).
  if (y < top || y > bottom) {
    y = y < top ? top : bottom;
    xx = xAtY(y);
  }
  outside = {static_cast<int32_t>(xx + 0.5), static_cast<int32_t>(y + 0.5)};
  return true;
}

int32_t GetPlaybackSampleRate() {
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  const int32_t rate = env.playbackSampleRate != nullptr ? env.playbackSampleRate() : 0;
  // A missing callback and a rate of 0 or less both end in 44100, so callers can divide by the
  // answer.
  return rate > 0 ? rate : 44100;
}

bool IsPlaybackRunning() {
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  // Without a callback, playback counts as stopped.
  return env.isPlaybackRunning != nullptr && env.isPlaybackRunning();
}
