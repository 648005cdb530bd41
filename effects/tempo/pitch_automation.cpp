/*
 * Turns an effect's pitch automation into one ratio per sample, keeps the ratios in a ring, and
 * works out how many input samples a block needs. ReadPitchLane fetches a lane value and
 * optionally smooths it. AnalyseRing and AnalyseBlock append ratios at the running position
 * written_, and AnalyseRing can also read them back from consumed_. GrainRatios, OutputStageView
 * and MeanReadRatio expose what is stored. Configure has to come first: while the ring is empty,
 * ratios read as 1.0.
 */
#include "effects/tempo/pitch_automation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/framework/audio_effect.h"
#include "effects/resample/resample_buffer.h"

namespace rx::tempo {

namespace {

constexpr int32_t kPitchLaneId = 4;
constexpr uint32_t kLaneHasNoValue = 0x20 | 0x40;
constexpr int32_t kObjectSourceKind = 4;

bool ReadMainLane(void* user, int64_t position, float* semitones) {
  return ReadEffectPitchLane(static_cast<CAudioEffect*>(user), kPitchLaneId, position, semitones);
}

double Semitones(double ratio) { return ratio > 0.0 ? 12.0 * std::log2(ratio) : 0.0; }

}  // namespace

// On false, semitones is left untouched. The flags are tested after GetAutomatedValue because that
// call receives the query by pointer.
bool ReadEffectPitchLane(CAudioEffect* effect, int32_t laneId, int64_t position, float* semitones) {
  if (!effect || !semitones) return false;
  TAFXAutomationQuery q;
  q.position = position;
  q.laneId = laneId;
  q.sourceKind = kObjectSourceKind;
  q.minimum = -64.0f;
  q.maximum = 64.0f;
  const float value = effect->GetAutomatedValue(&q);
  if (q.flags & kLaneHasNoValue) return false;
  *semitones = value;
  return true;
}

PitchLane EffectPitchLane(CAudioEffect* effect) { return PitchLane{effect, ReadMainLane}; }

// A time that is zero, negative or NaN gives 0, which ReadPitchLane takes as no smoothing. At
// 44100 Hz and time 0.1 the result is 2.2 / 44100 / ln 1.1, about 0.00052.
float PitchSmoothingCoefficient(int32_t sampleRate, float smoothingTime) {
  if (sampleRate <= 0 || !(smoothingTime > 0.0f)) return 0.0f;
  const double c = 2.2 / sampleRate / std::log(static_cast<double>(smoothingTime) + 1.0);
  return static_cast<float>(std::clamp(c, 0.0, 1.0));
}

float ReadPitchLane(const PitchLane& lane, int64_t position, float* state, float coefficient, bool* noValue) {
  float value = 0.0f;
  const bool has = lane.read && lane.read(lane.user, position, &value);
  if (noValue) *noValue = !has;
  if (coefficient <= 0.0f || !state) return has ? value : 0.0f;
  // Where the lane has no value, the state decays towards 0 instead of jumping there.
  const float smoothed = (1.0f - coefficient) * *state + (has ? coefficient * value : 0.0f);
  *state = smoothed;
  return smoothed;
}

bool PitchAutomation::Configure(int32_t capacity) {
  try {
    ring_.assign(static_cast<size_t>(std::max(capacity, 1)), 1.0f);
  } catch (const std::bad_alloc&) {
    ring_.clear();
    return false;
  }
  Reset();
  return true;
}

void PitchAutomation::Reset() {
  std::fill(ring_.begin(), ring_.end(), 1.0f);
  written_ = consumed_ = counter_ = lastLane_ = readSum_ = 0;
  state_ = held_ = 0.0f;
  heldPosition_ = -1;
}

// The ring size is the divisor, so the ring must not be empty; both analysers test that before
// writing.
void PitchAutomation::Write(float ratio) {
  ring_[static_cast<size_t>(written_ % static_cast<int64_t>(ring_.size()))] = ratio;
  ++written_;
}

float PitchAutomation::RatioAt(int64_t position) const {
  // Only the newest ring-size positions are still held. With 4 slots and written_ = 6, positions 2
  // to 5 come from the ring, while 1 and 6 give 1.0.
  if (ring_.empty() || position < 0 || position >= written_ || written_ - position > static_cast<int64_t>(ring_.size()))
    return 1.0f;
  return ring_[static_cast<size_t>(position % static_cast<int64_t>(ring_.size()))];
}

PitchBlockResult PitchAutomation::AnalyseRing(const PitchLane& lane, int64_t start, int32_t n, int kind,
                                              double fixedRatio, float coefficient, bool direction) {
  PitchBlockResult result;
  if (n <= 0) return result;
  if (ring_.empty()) {
    result.readLength = n + 1;
    return result;
  }
  if (start == 0) state_ = 0.0f;
  // Kind 1 only writes ratios, kind 2 only consumes stored ones, and any other kind does both.
  if (kind != 2) {
    for (int32_t i = 0; i < n; ++i) {
      float pitch = 0.0f;
      if (heldPosition_ > counter_) {
        pitch = held_;
      } else if (fixedRatio != 1.0 && fixedRatio > 0.0) {
        // The lane passes at the fixed rate: the positions it skips are
        // averaged in pairs. A block that does not follow the last one
        // (the stream started again) reads from its own position on.
        const int64_t to = static_cast<int64_t>(std::trunc(fixedRatio * static_cast<double>(start + i)));
        const int64_t span = static_cast<int64_t>(std::ceil(fixedRatio)) + 1;
        // At ratio 0.5, positions 0 and 1 both map to lane position 0; lastLane_ is then 1, past
        // that target, so 0 is simply read again.
        const int64_t from = lastLane_ <= to && lastLane_ >= to - span ? lastLane_ : to;
        bool first = true;
        for (int64_t p = from; p <= to; ++p) {
          const float v = ReadPitchLane(lane, p, nullptr, 0.0f, nullptr);
          pitch = first ? v : (p < to ? (pitch + v) / 2.0f : v);
          first = false;
        }
        lastLane_ = to + 1;
        pitch = std::clamp(pitch, -12.0f, 12.0f);
      } else {
        pitch = ReadPitchLane(lane, start + i, &state_, coefficient, nullptr);
      }
      pitch = std::clamp(pitch, -24.0f, 24.0f);
      held_ = pitch;
      // Stores the reciprocal of the speed: +12 semitones becomes 0.5.
      Write(static_cast<float>(1.0 / std::exp2(pitch * 0.083333336)));
      ++counter_;
    }
  }
  if (kind == 1) return result;
  // The next n ratios say how far the output reads into the input.
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = RatioAt(consumed_ + i);
    // 512 ratios of 0.5 sum to 1024 without direction and to 256 with it; both end as ratio 2 and
    // 12 semitones.
    sum += direction ? v : (v != 0.0 ? 1.0 / v : 1.0);
  }
  consumed_ += n;
  const double length = sum;
  result.readLength = static_cast<int32_t>(std::trunc(length + 0.5));
  if (result.readLength == n) {
    result.ratio = 1.0;
  } else {
    result.ratio = direction ? (length > 0.0 ? n / length : 1.0) : length / n;
  }
  result.semitones = result.ratio == 1.0 ? 0.0 : Semitones(result.ratio);
  readSum_ += result.readLength;
  return result;
}

PitchBlockResult PitchAutomation::AnalyseBlock(const PitchLane& lane, int64_t start, int32_t n, float coefficient) {
  PitchBlockResult result;
  if (n <= 0) return result;
  if (ring_.empty()) {
    result.readLength = n + 1;
    return result;
  }
  double time = 0.0;
  int32_t read = 0;
  // Each input sample covers 1 / speed output samples, so at +12 semitones a block of 512 takes
  // 1024 reads. The upper speed limit of 4 keeps every step at 0.25 or more, which ends the loop
  // after at most 4n reads.
  while (time < n) {
    const float pitch = ReadPitchLane(lane, start + read, &state_, coefficient, nullptr);
    const double speed = std::clamp(std::exp2(pitch / 12.0), 0.25, 4.0);
    // This is the speed itself, the reciprocal of what AnalyseRing stores.
    Write(static_cast<float>(speed));
    time += 1.0 / speed;
    ++read;
  }
  result.readLength = read;
  result.ratio = read == n ? 1.0 : static_cast<double>(read) / n;
  result.semitones = result.ratio == 1.0 ? 0.0 : Semitones(result.ratio);
  readSum_ += read;
  return result;
}

// The reader holds a plain pointer to this object and must not outlive it.
GrainRatioReader PitchAutomation::GrainRatios() const {
  return GrainRatioReader{const_cast<PitchAutomation*>(this), [](void* user, int64_t position) {
                            const float v = static_cast<const PitchAutomation*>(user)->RatioAt(position);
                            return v > 0.0f ? 1.0 / v : 1.0;
                          }};
}

void PitchAutomation::OutputStageView(int64_t from, ::PitchAutomation* view) const {
  if (!view) return;
  *view = ::PitchAutomation{};
  if (ring_.empty()) return;
  const int64_t size = static_cast<int64_t>(ring_.size());
  view->mode = 1;
  view->direction = 0;
  // Points into the ring without copying, so a later Configure can leave the view stale.
  view->ring = ring_.data();
  view->capacity = static_cast<int>(size);
  // The remainder keeps the sign of from, hence the added size: -1 with 4 slots gives 3.
  view->readPosition = static_cast<int>(((from % size) + size) % size);
}

double PitchAutomation::MeanReadRatio(int32_t length, int64_t limit) const {
  limit = std::min(limit, written_);
  // Limits the average to positions already written and still held; the sum is divided by their
  // number, not by length.
  const int64_t from = std::max<int64_t>({limit - length, written_ - static_cast<int64_t>(ring_.size()), 0});
  if (length <= 0 || limit <= from) return 1.0;
  double sum = 0.0;
  for (int64_t p = from; p < limit; ++p) {
    const double v = RatioAt(p);
    sum += v != 0.0 ? 1.0 / v : 1.0;
  }
  return sum / static_cast<double>(limit - from);
}

}  // namespace rx::tempo
