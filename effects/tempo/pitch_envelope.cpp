/*
 * Turns the effect's automated pitch into per-sample values in a ring and works out from them how
 * much input a block consumes. A block enters through AnalysePitchAutomation, which picks ring or
 * block analysis by the mode; both read the lane through ReadPitchLane and store through Write.
 * Positions are absolute counts, reduced by the ring's size only on access, so RatioAt decides
 * which ones still exist and answers 1 for the rest. The grain reader and the mean read ratios go
 * through that check. Configure or AdoptRing has to supply a ring first; without one both analyses
 * return before writing.
 */
#include "effects/tempo/pitch_envelope.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/framework/audio_effect.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/mixing/object_stream.h"
#include "engine/playback/object_editor.h"

namespace rx::tempo {

namespace {

constexpr int32_t kPitchLaneId = 4;
constexpr uint32_t kLaneHasNoValue = 0x20 | 0x40;

// Adapts the effect to the lane's plain callback: `user` is the effect pointer EffectPitchLane
// stored, borrowed, so the effect must outlive the lane.
bool ReadMainLane(void* user, int64_t position, float* semitones) {
  return ReadEffectPitchLane(static_cast<CAudioEffect*>(user), kPitchLaneId, position, semitones);
}

}  // namespace

bool ReadEffectPitchLane(CAudioEffect* effect, int32_t laneId, int64_t position, float* semitones) {
  if (!effect || !semitones) return false;
  TAFXAutomationQuery q;
  q.position = position;
  q.laneId = laneId;
  q.sourceKind = kObjectStreamSourceKind;
  q.minimum = -64.0f;
  q.maximum = 64.0f;
  const float value = effect->GetAutomatedValue(&q);
  // The flags are filled by the query, so they are tested after the call; on false the caller's
  // `semitones` stays untouched.
  if (q.flags & kLaneHasNoValue) return false;
  *semitones = value;
  return true;
}

PitchLane EffectPitchLane(CAudioEffect* effect) { return PitchLane{effect, ReadMainLane}; }

float PitchSmoothingCoefficient(int32_t sampleRate, float smoothingTime) {
  // The negated comparison also turns away a NaN time, and a time of 0 would divide by ln(1) = 0.
  // At 44100 Hz, 1 second gives 2.2 / 44100 / 0.693, about 0.000072.
  if (sampleRate <= 0 || !(smoothingTime > 0.0f)) return 0.0f;
  const double c = 2.2 / sampleRate / std::log(static_cast<double>(smoothingTime) + 1.0);
  return static_cast<float>(std::clamp(c, 0.0, 1.0));
}

float ReadPitchLane(const PitchLane& lane, int64_t position, float* state, float coefficient, bool* noValue) {
  float value = 0.0f;
  const bool has = lane.read && lane.read(lane.user, position, &value);
  if (noValue) *noValue = !has;
  if (coefficient <= 0.0f || !state) return has ? value : 0.0f;
  // A one-pole low-pass: with coefficient 0.25 and state 12, a lane value of 0 or a missing one
  // both give 9.
  const float smoothed = (1.0f - coefficient) * *state + (has ? coefficient * value : 0.0f);
  *state = smoothed;
  return smoothed;
}

bool PitchAutomation::Configure(int32_t capacity, int32_t lead) {
  try {
    // At least one slot, since Write and RatioAt take positions modulo the size.
    ring_.assign(static_cast<size_t>(std::max(capacity, 1)), 1.0f);
  } catch (const std::bad_alloc&) {
    ring_.clear();
    return false;
  }
  lead_ = std::max(lead, 0);
  Reset();
  return true;
}

void PitchAutomation::Reset() {
  std::fill(ring_.begin(), ring_.end(), 1.0f);
  written_ = lastStart_ = counter_ = lastLane_ = readSum_ = 0;
  state_ = held_ = 0.0f;
  heldPosition_ = -1;
  stage = StageCursor{};
}

void PitchAutomation::AdoptRing(std::vector<float>& room, int32_t lead) {
  ring_.swap(room);
  lead_ = std::max(lead, 0);
  // The ring is not refilled here, so the cost does not grow with its length; with written_ at 0,
  // RatioAt answers 1 for every position until new ratios arrive.
  written_ = lastStart_ = counter_ = lastLane_ = readSum_ = 0;
  state_ = held_ = 0.0f;
  heldPosition_ = -1;
  // The stage starts again on the next block's follow (FollowInStage).
  mode = 0;
  stage = StageCursor{};
}

void PitchAutomation::StartStage(bool ringMode, int64_t position) {
  mode = ringMode ? 1 : 0;
  stage = StageCursor{};
  stage.position = position;
}

void PitchAutomation::Write(float ratio) {
  // Needs a non-empty ring, which both analyses check before they write.
  ring_[static_cast<size_t>(written_ % static_cast<int64_t>(ring_.size()))] = ratio;
  ++written_;
}

float PitchAutomation::RatioAt(int64_t position) const {
  // Only the last ring-size positions survive: with 8 slots and 10 written, 2 to 9 are readable,
  // while 1 has been overwritten by 9.
  if (ring_.empty() || position < 0 || position >= written_ || written_ - position > static_cast<int64_t>(ring_.size()))
    return 1.0f;
  return ring_[static_cast<size_t>(position % static_cast<int64_t>(ring_.size()))];
}

PitchBlockResult PitchAutomation::AnalyseRing(const PitchLane& lane, int64_t start, int32_t n, int kind,
                                              double fixedRatio, float coefficient, bool speeds) {
  PitchBlockResult result;
  if (n <= 0) return result;
  if (ring_.empty()) {
    result.readLength = n + 1;
    return result;
  }
  start = std::max<int64_t>(start, 0);
  if (start == 0) state_ = 0.0f;
  if (kind != 2) {
    // A stream that went back, or jumped past what is written, is written
    // anew from the block on; otherwise the ratios written ahead stay.
    if (start < lastStart_ || start > written_) {
      written_ = start;
      counter_ = start;
    }
    // Each call only tops up to the block's end plus the lead: with n 512 and lead 8192 the first
    // block writes 8704 ratios, the next one 512. The smoothing state thus passes each position
    // once, in order. The ring must hold more than n + lead, or the block's own ratios are
    // overwritten before the sum below reads them.
    for (const int64_t until = start + n + lead_; written_ < until;) {
      const int64_t p = written_;
      float pitch = 0.0f;
      if (heldPosition_ > counter_) {
        pitch = held_;
      } else if (fixedRatio != 1.0 && fixedRatio > 0.0) {
        // The lane passes at the fixed rate: the positions it skips are
        // averaged in pairs. A block that does not follow the last one
        // (the stream started again) reads from its own position on.
        const int64_t to = static_cast<int64_t>(std::trunc(fixedRatio * static_cast<double>(p)));
        const int64_t span = static_cast<int64_t>(std::ceil(fixedRatio)) + 1;
        // At a rate of 1.5, position 9 ends at lane sample 13 and position 10 at 15, so reading
        // resumes at 14. Below 1 several positions share a lane sample; lastLane_ is then past
        // `to`, and that sample is simply read again.
        const int64_t from = lastLane_ <= to && lastLane_ >= to - span ? lastLane_ : to;
        bool first = true;
        for (int64_t q = from; q <= to; ++q) {
          // No state and a zero coefficient give the raw lane value, so state_ is left alone.
          const float v = ReadPitchLane(lane, q, nullptr, 0.0f, nullptr);
          pitch = first ? v : (q < to ? (pitch + v) / 2.0f : v);
          first = false;
        }
        lastLane_ = to + 1;
        pitch = std::clamp(pitch, -12.0f, 12.0f);
      } else {
        pitch = ReadPitchLane(lane, p, &state_, coefficient, nullptr);
      }
      pitch = std::clamp(pitch, -24.0f, 24.0f);
      held_ = pitch;
      // The factor is 1 / 12: a pitch of +12 stores 0.5, -12 stores 2.
      Write(static_cast<float>(1.0 / std::exp2(pitch * 0.083333336)));
      ++counter_;
    }
  }
  // Also kept by read-only calls, so the next writing call compares its start with the latest
  // block of either kind.
  lastStart_ = start;
  if (kind == 1) return result;
  // The block's ratios say how far its output reads into the input.
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = RatioAt(start + i);
    // At +12 each stored 0.5 counts as 2 input samples, so 512 output frames need 1024. Positions
    // without a ratio count as 1.
    sum += speeds ? v : (v != 0.0 ? 1.0 / v : 1.0);
  }
  const double length = sum;
  result.readLength = static_cast<int32_t>(std::trunc(length + 0.5));
  // Snaps to exactly 1 when the rounded length equals n, for example 512.3 for 512 frames, so the
  // exact comparison below yields 0 semitones.
  if (result.readLength == n) {
    result.ratio = 1.0;
  } else {
    result.ratio = speeds ? (length > 0.0 ? n / length : 1.0) : length / n;
  }
  result.semitones = result.ratio == 1.0 ? 0.0 : PitchRatioToSemitones(result.ratio);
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
  while (time < n) {
    const float pitch = ReadPitchLane(lane, start + read, &state_, coefficient, nullptr);
    // The clamp bounds the loop: each lane sample fills between 0.25 and 4 output samples. At +12
    // the speed is 2, so 512 output samples take 1024 reads.
    const double speed = std::clamp(std::exp2(pitch / 12.0), 0.25, 4.0);
    Write(static_cast<float>(speed));
    time += 1.0 / speed;
    ++read;
  }
  result.readLength = read;
  result.ratio = read == n ? 1.0 : static_cast<double>(read) / n;
  result.semitones = result.ratio == 1.0 ? 0.0 : PitchRatioToSemitones(result.ratio);
  readSum_ += read;
  return result;
}

GrainRatioReader PitchAutomation::GrainRatios() const {
  // The const_cast only fits the reader's untyped pointer; the callback casts back to const and
  // just reads.
  return GrainRatioReader{const_cast<PitchAutomation*>(this), [](void* user, int64_t position) {
                            const float v = static_cast<const PitchAutomation*>(user)->RatioAt(position);
                            return v > 0.0f ? 1.0 / v : 1.0;
                          }};
}

double PitchAutomation::MeanReadRatio(int32_t length, int64_t limit) const {
  limit = std::min(limit, written_);
  // The start is held to what the ring still keeps: with 1000 slots, 1500 written, limit 1400 and
  // length 1000, it moves from 400 to 500 and the mean covers 900 values.
  const int64_t from = std::max<int64_t>({limit - length, written_ - static_cast<int64_t>(ring_.size()), 0});
  if (length <= 0 || limit <= from) return 1.0;
  double sum = 0.0;
  for (int64_t p = from; p < limit; ++p) {
    const double v = RatioAt(p);
    sum += v != 0.0 ? 1.0 / v : 1.0;
  }
  return sum / static_cast<double>(limit - from);
}

bool FollowsPitchLane(int32_t code, bool automation) { return automation && code != 4 && code != 16; }

PitchBlockResult AnalysePitchAutomation(CAudioEffect* effect, PitchAutomation* automation, int64_t start, int32_t n,
                                        int32_t sampleRate, int kind, double fixedRatio) {
  PitchBlockResult none;
  // Without an effect or automation the block reads as many samples as it makes, at ratio 1.
  none.readLength = n;
  if (!effect || !automation) return none;
  // A position before the stream's start reads from its start on.
  start = std::max<int64_t>(start, 0);
  // Fetched for each block, so a changed smoothing time takes effect from the next block on.
  const float coefficient = PitchSmoothingCoefficient(sampleRate, effect->GetParameterValueById(kSmoothingTimeParameter));
  const PitchLane lane = EffectPitchLane(effect);
  if (automation->mode == 1) return automation->AnalyseRing(lane, start, n, kind, fixedRatio, coefficient);
  return automation->AnalyseBlock(lane, start, n, coefficient);
}

void PrimeAutomationReader(const PitchAutomation* automation, CAudioEffect* effect, int64_t start,
                           AutomationReader* reader, double value, double ratio) {
  if (!reader) return;
  reader->automation = automation;
  reader->effect = effect;
  reader->start = start;
  reader->value = value;
  reader->ratio = ratio;
}

double AutomationReadLength(const AutomationReader& reader, int32_t count, int64_t position, int64_t limit) {
  if (!reader.automation || count <= 0) return reader.value;
  // With start 1000, position 300, ratio 1.5 and count 100, the span is 1450 to 1600, cut at
  // `limit`.
  const int64_t from = reader.start + static_cast<int64_t>(std::trunc(static_cast<double>(position) * reader.ratio));
  const int32_t length = std::max(1, static_cast<int32_t>(std::trunc(count * reader.ratio)));
  const int64_t end = std::min(from + length, limit);
  if (end <= from || from >= reader.automation->written()) return reader.value;
  // MeanReadRatio counts back from its limit, so it gets the span's end and length.
  return reader.automation->MeanReadRatio(static_cast<int32_t>(end - from), end);
}

}  // namespace rx::tempo
