#pragma once
// Pitch automation of the tempo/pitch engine: with "flag automation" on,
// the pitch follows the effect's pitch lane sample by sample. The lane is
// read and smoothed into a ring of per-sample read ratios that the grain
// resamplers consume, and each block learns how many input samples its
// output needs and at what mean pitch. On the engine's thread; the ring is
// made by Configure, so a block allocates nothing.
#include <cstdint>
#include <vector>

#include "effects/tempo/grain_processor.h"

class CAudioEffect;
struct PitchAutomation;  // the output stage's view of the ratio ring

namespace rx::tempo {

// Reads the automated pitch (semitones) at a position; false where the
// lane has no value.
struct PitchLane {
  void* user = nullptr;
  bool (*read)(void* user, int64_t position, float* semitones) = nullptr;
};
// The automated pitch of a lane of the effect's object source (4 the pitch
// factor, 14..16 the harmonizer voices; -64..64); false where it has none.
bool ReadEffectPitchLane(CAudioEffect* effect, int32_t laneId, int64_t position, float* semitones);
// Lane 4 of the effect's object source.
PitchLane EffectPitchLane(CAudioEffect* effect);

// The smoothing coefficient of a smoothing time (seconds, the effect's
// parameter 19): 2.2 / rate / ln(time + 1), within 0..1; 0 for no rate or
// no time (the pitch then follows the lane as it is).
float PitchSmoothingCoefficient(int32_t sampleRate, float smoothingTime);
// The lane's pitch at a position, smoothed into `state` by the coefficient;
// noValue tells where the lane had none (the state then decays to 0).
float ReadPitchLane(const PitchLane& lane, int64_t position, float* state, float coefficient, bool* noValue);

struct PitchBlockResult {
  int32_t readLength = 0;  // input samples the block's output needs
  double ratio = 1.0;      // read length / output length
  double semitones = 0.0;  // 12 log2(ratio)
};

class PitchAutomation {
 public:
  // capacity: the ring length (ratios kept ahead of the readers). False
  // without memory.
  bool Configure(int32_t capacity);
  // A fresh start: counters, smoothing state and ring back to neutral.
  void Reset();

  // Ring mode: writes n read ratios 1 / 2^(pitch / 12) (pitch within
  // -24..24) from the lane at start .. start + n (start 0, the stream's
  // start, clears the smoothing), then the mean over the next n
  // ring values gives the read length. kind 1 writes only, 2 reads only.
  // A fixed ratio other than 1 reads the lane at that rate, averaged
  // pairwise and within -12..12. direction: the ratios count as speeds.
  PitchBlockResult AnalyseRing(const PitchLane& lane, int64_t start, int32_t n, int kind, double fixedRatio,
                               float coefficient, bool direction = false);
  // Block mode: lane samples are read from `start`, each at the speed
  // 2^(pitch / 12) within 0.25..4, until they fill n output samples.
  PitchBlockResult AnalyseBlock(const PitchLane& lane, int64_t start, int32_t n, float coefficient);
  // The mean read ratio (mean of 1 / value, 0 counting as 1) over at most
  // `length` ring values before the absolute ring position `limit`; 1 when
  // none are there.
  double MeanReadRatio(int32_t length, int64_t limit) const;

  // The ring as the engine's output stage reads it in ring mode: one
  // ratio per input frame from the absolute ring position `from` on (the
  // stage wraps at the capacity as the ring does).
  void OutputStageView(int64_t from, ::PitchAutomation* view) const;

  // The ring as grains read it: at ring position p the resample ratio
  // (source frames per output frame) 1 / RatioAt(p), 2 for a lane at +12.
  // Valid while this automation lives.
  GrainRatioReader GrainRatios() const;

  int64_t written() const { return written_; }
  int64_t consumed() const { return consumed_; }
  float RatioAt(int64_t position) const;
  int64_t counter() const { return counter_; }

 private:
  void Write(float ratio);

  std::vector<float> ring_;
  int64_t written_ = 0;   // ratios written (absolute)
  int64_t consumed_ = 0;  // ratios the read step took (absolute)
  int64_t counter_ = 0;   // lane samples read
  int64_t lastLane_ = 0;
  float state_ = 0.0f;
  float held_ = 0.0f;
  int64_t heldPosition_ = -1;
  int64_t readSum_ = 0;
};

}  // namespace rx::tempo
