/*
 * Produce drives everything from the output side: it steps a fractional read position through a
 * buffer of stretched frames and calls NextGrain whenever the interpolator would run short.
 * NextGrain reads input around a nominal position, lets BestOffset shift the grain, adds it to an
 * accumulator and moves one finished half grain into that buffer. Positions carry over between
 * calls, so consecutive blocks continue one stream. Configure has to succeed before Produce gives
 * sound, and Restart places the first grain by the stretch set at that moment. StretchedLength
 * uses none of this state.
 */
#include "effects/tempo/stretch_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/tempo/tempo_setup.h"

namespace rx::tempo {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Frames kept before the read position for the interpolator.
constexpr int32_t kHistory = 1;
}  // namespace

// Cutting the length to a multiple of 4 keeps the hop even and the tolerance whole: 1001 becomes
// 1000, with a hop of 500 and a tolerance of 250. If an allocation throws, grain_ returns to 0,
// which Produce takes as not configured.
bool StretchCore::Configure(int32_t grainLength) {
  grainLength = std::max(64, grainLength & ~3);
  try {
    grain_ = grainLength;
    hop_ = grain_ / 2;
    tolerance_ = grain_ / 4;
    window_.assign(static_cast<size_t>(grain_), 0.0f);
    // Dividing by grain_, not grain_ - 1, makes window values half a grain apart add up to 1, so
    // the overlapped sum needs no level correction.
    for (int32_t i = 0; i < grain_; ++i)
      window_[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / grain_));
    accumulator_.assign(static_cast<size_t>(4 * grain_), 0.0f);
    candidates_.assign(static_cast<size_t>(2 * (grain_ + 2 * tolerance_)), 0.0f);
    target_.assign(static_cast<size_t>(2 * hop_), 0.0f);
    monoCandidates_.assign(static_cast<size_t>((grain_ + 2 * tolerance_) / 2 + 2), 0.0f);
    monoTarget_.assign(static_cast<size_t>(hop_ / 2 + 2), 0.0f);
    stretched_.assign(static_cast<size_t>(2 * (4 * grain_ + 16)), 0.0f);
  } catch (...) {
    grain_ = 0;
    return false;
  }
  Restart();
  return true;
}

// Zero, negative and NaN ratios fail the comparison and become 1, since stretch_ is a divisor.
// Nothing is reset, so ratios can change in mid-stream.
void StretchCore::SetRatios(double stretch, double readRatio) {
  stretch_ = stretch > 1e-6 ? stretch : 1.0;
  readRatio_ = readRatio > 1e-6 ? readRatio : 1.0;
}

void StretchCore::Restart() {
  std::fill(accumulator_.begin(), accumulator_.end(), 0.0f);
  std::fill(stretched_.begin(), stretched_.end(), 0.0f);
  // One zero frame stands before the read position because the interpolator also reads index i -
  // 1.
  stretchedFill_ = kHistory;
  readPhase_ = kHistory;
  // The first grain starts half a grain before the output, so the output
  // begins where two grains already overlap; its first half is dropped.
  nominal_ = -hop_ / stretch_;
  previousStart_ = 0;
  first_ = true;
  discard_ = hop_;
  inputReach_ = 0;
}

int32_t StretchCore::BestOffset(int64_t nominal, int64_t target) {
  // Mono, every second frame: the coarse search.
  const int32_t span = grain_ + 2 * tolerance_;
  for (int32_t i = 0; i < span / 2; ++i)
    monoCandidates_[static_cast<size_t>(i)] = candidates_[static_cast<size_t>(4 * i)] + candidates_[static_cast<size_t>(4 * i + 1)];
  const int32_t length = hop_ / 2;
  double targetEnergy = 0.0;
  for (int32_t i = 0; i < length; ++i) {
    const float v = target_[static_cast<size_t>(4 * i)] + target_[static_cast<size_t>(4 * i + 1)];
    monoTarget_[static_cast<size_t>(i)] = v;
    targetEnergy += static_cast<double>(v) * v;
  }
  // Against a silent target no lag is better than another, so the grain stays at its nominal
  // place.
  if (targetEnergy <= 1e-12) return 0;
  const float* c = monoCandidates_.data();
  const float* t = monoTarget_.data();
  double energy = 0.0;
  for (int32_t i = 0; i < length; ++i) energy += static_cast<double>(c[i]) * c[i];
  double best = -1e300;
  int32_t bestLag = tolerance_ / 2;
  // For a grain of 64 the tolerance is 16: k runs from 0 to 16, and 2k - 16 gives the offsets -16
  // to 16.
  const int32_t lags = tolerance_ + 1;  // offsets -tolerance .. +tolerance in steps of 2
  for (int32_t k = 0; k < lags; ++k) {
    double sum = 0.0;
    for (int32_t i = 0; i < length; ++i) sum += static_cast<double>(c[k + i]) * t[i];
    const double score = sum / std::sqrt(energy + 1e-9);
    if (score > best) best = score, bestLag = k;
    // Slides the energy to the next lag without summing again; rounding can take it below zero,
    // which the square root must not see.
    energy += static_cast<double>(c[k + length]) * c[k + length] - static_cast<double>(c[k]) * c[k];
    if (energy < 0.0) energy = 0.0;
  }
  // Full resolution around the coarse answer.
  int32_t offset = 2 * bestLag - tolerance_;
  double fineBest = -1e300;
  int32_t fine = offset;
  // The coarse pass skipped every other offset, so both neighbours are tried too. The bounds
  // matter: a larger offset would make NextGrain read a grain beyond candidates_.
  for (int32_t d = offset - 1; d <= offset + 1; ++d) {
    if (d < -tolerance_ || d > tolerance_) continue;
    const int32_t base = d + tolerance_;
    double sum = 0.0, e = 0.0;
    for (int32_t i = 0; i < hop_; ++i) {
      const float v = candidates_[static_cast<size_t>(2 * (base + i))] + candidates_[static_cast<size_t>(2 * (base + i) + 1)];
      const float w = target_[static_cast<size_t>(2 * i)] + target_[static_cast<size_t>(2 * i + 1)];
      sum += static_cast<double>(v) * w;
      e += static_cast<double>(v) * v;
    }
    const double score = sum / std::sqrt(e + 1e-9);
    if (score > fineBest) fineBest = score, fine = d;
  }
  (void)nominal;
  (void)target;
  return fine;
}

bool StretchCore::NextGrain(const StretchInput& input) {
  const int64_t nominal = static_cast<int64_t>(std::floor(nominal_ + 0.5));
  const int64_t regionStart = nominal - tolerance_;
  const int32_t span = grain_ + 2 * tolerance_;
  input.read(input.user, candidates_.data(), regionStart, span);
  // The target read below needs no update here: it ends at previousStart_ + grain_, at most the
  // end of the previous search region.
  inputReach_ = std::max(inputReach_, regionStart + span);
  int32_t offset = 0;
  if (!first_) {
    const int64_t target = previousStart_ + hop_;
    // When shrinking, this position can lie before the region just read, so the reader must be
    // able to go back.
    input.read(input.user, target_.data(), target, hop_);
    offset = BestOffset(nominal, target);
  }
  const float* grain = candidates_.data() + 2 * (offset + tolerance_);
  float* acc = accumulator_.data();
  for (int32_t i = 0; i < grain_; ++i) {
    const float w = window_[static_cast<size_t>(i)];
    acc[2 * i] += w * grain[2 * i];
    acc[2 * i + 1] += w * grain[2 * i + 1];
  }
  if (discard_ > 0) {
    discard_ -= hop_;
  } else {
    // Later grains start at least one hop further on, so the first hop of the accumulator is
    // final.
    std::memcpy(stretched_.data() + 2 * stretchedFill_, acc, static_cast<size_t>(hop_) * 2 * sizeof(float));
    stretchedFill_ += hop_;
  }
  std::memmove(acc, acc + 2 * hop_, static_cast<size_t>(2 * grain_ - hop_) * 2 * sizeof(float));
  std::fill(accumulator_.begin() + 2 * (2 * grain_ - hop_), accumulator_.end(), 0.0f);
  previousStart_ = nominal + offset;
  // The offset is left out here, so matching shifts never add up to a tempo drift. With a hop of
  // 512 and a stretch of 2, the input advances 256 frames.
  nominal_ += hop_ / stretch_;
  first_ = false;
  return true;
}

bool StretchCore::Produce(float* out, int32_t frames, const StretchInput& input) {
  if (!out || frames <= 0) return frames == 0;
  if (grain_ <= 0 || !input.read) {
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
    return false;
  }
  const int32_t capacity = static_cast<int32_t>(stretched_.size() / 2);
  for (int32_t j = 0; j < frames; ++j) {
    int32_t i = static_cast<int32_t>(readPhase_);
    // Frames i - 1 to i + 2 are needed, hence a fill of at least i + 3.
    while (stretchedFill_ < i + 3) {
      if (stretchedFill_ + hop_ > capacity) {
        // Keeps the one frame before the read position; fill, phase and index move together so
        // they still name the same frames.
        const int32_t drop = i - kHistory;
        std::memmove(stretched_.data(), stretched_.data() + 2 * drop,
                     static_cast<size_t>(stretchedFill_ - drop) * 2 * sizeof(float));
        stretchedFill_ -= drop;
        readPhase_ -= drop;
        i -= drop;
      }
      NextGrain(input);
    }
    const float f = static_cast<float>(readPhase_ - i);
    const float* p = stretched_.data() + 2 * (i - 1);
    for (int ch = 0; ch < 2; ++ch) {
      const float y0 = p[ch], y1 = p[2 + ch], y2 = p[4 + ch], y3 = p[6 + ch];
      // Catmull-Rom through the four neighbours.
      const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
      const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
      const float c = -0.5f * y0 + 0.5f * y2;
      out[2 * j + ch] = ((a * f + b) * f + c) * f + y1;
    }
    readPhase_ += readRatio_;
  }
  return true;
}

int64_t StretchedLength(int32_t code, int64_t frames, double tempo, int32_t beatCount) {
  code = EffectiveStretchCode(code, beatCount);
  if (!(std::fabs(tempo) > 1e-6)) tempo = 1.0;
  const double length = static_cast<double>(frames) / std::fabs(tempo);
  const StretchCodeInfo* row = FindStretchCode(code);
  // 1000 frames at tempo 1.5 give 666.67: 667 for a code that rounds to nearest, 666 for others or
  // an unknown code.
  if (row && row->rounding == OutputRounding::kNearest) return static_cast<int64_t>(length + 0.5);
  return static_cast<int64_t>(length);
}

}  // namespace rx::tempo
