/*
 * Measures how the two channels of a stereo frame relate and smooths that into a value with a low
 * and a high edge. Analyse runs streamed blocks through Process as it reads them, while a snapshot
 * waits until GetResults. SetTiming has to come before either, because the steps start at zero and
 * the meter would stay at rest.
 */
#include "effectui/visual/core/visu_stereo_analysers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effectui/visual/core/visu_kinds.h"

namespace rx {

namespace {

constexpr double kPi = std::numbers::pi;

double Limit01(double v) {
  if (!(v > 1e-10)) return 0;  // also a value that is not a number
  return v > 1 ? 1 : v;
}

}  // namespace

double MeterTimingCoefficient(double rate, double ms) {
  if (rate <= 0) rate = 44100;
  // A rate of 44100 and 1000 ms give 2.2 / (44100 x 0.693), about 0.000072 per frame. The time
  // must be above 0, as ln(1) is 0 and would be the divisor.
  return 2.2 / (rate * std::log(1 + ms / 1000.0));
}

bool VisuStereoMeter::Analyse() {
  if (channels_ < 2) return false;
  bool any = false;
  for (;;) {
    const int32_t n = ReadBlock();
    frames_ = n;
    if (n > 0) any = true;
    // A snapshot is one block and is only held here. In the other mode the loop goes on until a
    // short block or the written end shows that nothing more is waiting.
    if (IsSnapshot()) break;
    if (n > 0) Process(buffer_.data(), n);
    if (n < framesPerRead_ || (flags_ & kVisuReadAtWritten) != 0) break;
  }
  return any;
}

bool VisuStereoMeter::GetResults(VisuResult& result, VisuRegistration*) {
  if (result.kind != resultKind_) return false;
  // The held block is run on each call, so in snapshot mode the smoothing advances with the
  // requests for results, not with the reads.
  if (IsSnapshot() && frames_ > 0) Process(buffer_.data(), frames_);
  std::copy(result_, result_ + 3, result.triple);
  return true;
}

void VisuStereoMeter::ResetMeter(bool full) {
  frames_ = 0;
  // A partial reset only drops the held block; the value and its edges stand where they were.
  if (!full) return;
  value_ = low_ = high_ = rest_;
  measure_ = 0;
  Store();
}

VisuAnalCorr::VisuAnalCorr(VisuWindowList* group) : VisuStereoMeter(group, kVisuResultCorr, 0.0) {}
VisuAnalDir::VisuAnalDir(VisuWindowList* group) : VisuStereoMeter(group, kVisuResultDir, 0.5) {}

void VisuAnalCorr::SetTiming(bool full, double rate, double valueMs, double edgeMs) {
  Reset(full);
  t1_ = MeterTimingCoefficient(rate, valueMs);
  t2_ = MeterTimingCoefficient(rate, edgeMs);
}

void VisuAnalCorr::Process(const float* f, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double L = f[2 * i], R = f[2 * i + 1];
    const double m = std::hypot(L, R);
    const double l = L / m, q = R / m;
    const double phi = std::atan2(l, q);
    // The angle from the line of equal channels, folded into 0..pi/2; a
    // silent frame (0/0) keeps the measure before.
    double a = measure_;
    // Equal channels give phi = pi/4 and a = 0. Left alone gives phi = pi/2 and a = pi/4, which
    // becomes 0.5 below; opposite channels give 3pi/4, a = pi/2 and so 1.
    if (l >= 0 && q >= 0)
      a = std::fabs(phi - kPi / 4);
    else if (l < 0 && q < 0)
      a = std::fabs(phi + 3 * kPi / 4);
    else if (l >= 0 && q < 0)
      a = kPi / 2 - std::fabs(phi - 3 * kPi / 4);
    else if (l < 0 && q >= 0)
      a = kPi / 2 - std::fabs(phi + kPi / 4);
    measure_ = a;
    const double x = a * 2 / kPi;
    // Within 0.01 of its target the value moves at a thousandth of the speed, which holds it
    // steady against small changes.
    const double k = std::fabs(x - value_) >= 0.01 ? 1 : 0.001;
    value_ = Limit01(value_ + t1_ * k * (x - value_));
    const double lowSpeed = std::fabs(result_[0] - value_) > 0.05 ? 3 : 1;
    // The edge aims 0.1 beyond the value, but the minimum stops it there, so low never passes the
    // value. The high edge mirrors this with the maximum.
    low_ = Limit01(std::min(low_ + (value_ + 0.1 - low_) * t2_ * lowSpeed, value_));
    const double highSpeed = std::fabs(result_[2] - value_) > 0.05 ? 3 : 1;
    high_ = Limit01(std::max(high_ + (value_ - 0.1 - high_) * t2_ * highSpeed, value_));
    Store();
  }
}

void VisuAnalDir::SetTiming(bool full, double rate, double valueMs, double edgeMs) {
  Reset(full);
  t1_ = 0.5 * MeterTimingCoefficient(rate, valueMs);
  t2_ = 0.25 * MeterTimingCoefficient(rate, edgeMs);
}

void VisuAnalDir::Process(const float* f, int32_t count) {
  // Every second frame: direction changes far slower than the rate.
  for (int32_t i = 0; i < count; i += 2) {
    double l = f[2 * i], q = f[2 * i + 1];
    const double m = std::hypot(l, q);
    // A silent frame stays at 0, 0 and so measures as 0.5, which draws the meter to the centre.
    if (m > 0) {
      l /= m;
      q /= m;
    }
    const double d = (std::fabs(q) - std::fabs(l)) * 0.25 + 0.5;
    const double before = value_;
    // The spread: how far the frame lies off the present direction.
    const double theta = -(2 * (before - 0.5) + 0.5) * kPi / 2;
    // Turns the frame so that the present direction lies on the u axis. At value 0.5 the angle is
    // -pi/4: equal channels give w = 0 and no spread, left alone gives a spread of 0.25.
    double u = l * std::cos(theta) - q * std::sin(theta);
    double w = q * std::cos(theta) + l * std::sin(theta);
    if (std::fabs(w) < 0.001) w = 0;
    if (std::fabs(u) < 0.001) u = 0;
    double s = std::fabs(std::atan2(std::fabs(w), std::fabs(u))) / kPi;
    if (s < 0.001) s = 0;
    const double k = std::fabs(d - value_) >= 0.01 ? 1 : 0.001;
    value_ = Limit01(value_ + t1_ * k * (d - value_));
    low_ = Limit01(std::min(low_ + (before - s - low_) * t2_, value_));
    high_ = Limit01(std::max(high_ + (before + s - high_) * t2_, value_));
    Store();
  }
}

}  // namespace rx
