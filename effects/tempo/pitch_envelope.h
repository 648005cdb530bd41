#pragma once
// Pitch automation of the tempo/pitch engine: with "flag automation" on,
// the pitch follows the effect's pitch lane sample by sample. The lane is
// read and smoothed into a ring of per-sample read ratios that the output
// stage consumes, and each block learns how many input samples its
// output needs and at what mean pitch. On the engine's thread; the ring is
// made by Configure, so a block allocates nothing.
#include <cstdint>
#include <vector>

#include "effects/tempo/grain_engine.h"

class CAudioEffect;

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

// The engine's pitch automation: a ring of read ratios, one per output
// frame (ring position p is output frame p of the stream), written ahead of
// the blocks from the lane. The block analysis reads the mean over a block
// (how much input it needs); the output stage (ProcessResampleBuffer) reads
// it frame by frame in ring mode, so the pitch moves inside a block as the
// lane does. On the engine's thread.
class PitchAutomation {
 public:
  // Not on the audio thread. capacity: the ratios kept (older positions
  // read as 1); lead: how far past a block the ratios are written, so the
  // output stage, which runs ahead of the block by what its FIFO holds,
  // finds them. False without memory.
  bool Configure(int32_t capacity, int32_t lead = 0);
  // A fresh start: counters, smoothing state and ring back to neutral.
  void Reset();
  // Whether the ring is there: an engine whose automation is off at its
  // making has none (every ratio then reads 1, the pitch stays put).
  bool HasRing() const { return !ring_.empty(); }
  // On the engine's thread: takes over a ring made elsewhere (`room`, every
  // value 1) by swapping storage, so it allocates and frees nothing;
  // `room` keeps what this one held. A fresh start, with `lead`.
  void AdoptRing(std::vector<float>& room, int32_t lead);

  // Ring mode: makes sure read ratios 1 / 2^(pitch / 12) (pitch within
  // -24..24) are written for the positions up to start + n (+ the lead),
  // from the lane at those positions (start 0, the stream's start, clears
  // the smoothing; a start before the last one or past what is written
  // starts the writing there), then the mean over the ratios of [start,
  // start + n) gives the read length. kind 1 writes only, 2 reads only.
  // A fixed ratio other than 1 reads the lane at that rate, averaged
  // pairwise and within -12..12. speeds: the ring values count as speeds.
  PitchBlockResult AnalyseRing(const PitchLane& lane, int64_t start, int32_t n, int kind, double fixedRatio,
                               float coefficient, bool speeds = false);
  // Block mode: lane samples are read from `start`, each at the speed
  // 2^(pitch / 12) within 0.25..4, until they fill n output samples.
  PitchBlockResult AnalyseBlock(const PitchLane& lane, int64_t start, int32_t n, float coefficient);
  // The mean read ratio (mean of 1 / value, 0 counting as 1) over at most
  // `length` ring values before the absolute ring position `limit`; 1 when
  // none are there.
  double MeanReadRatio(int32_t length, int64_t limit) const;

  // The output stage's reading. Ring mode (1): one ratio per output frame,
  // used as the stage's ratio; 0: the stage keeps its fixed ratio.
  int mode = 0;
  struct StageCursor {
    int64_t position = 0;  // ring position of the stage's next output frame
    int64_t outputMinusRequested = 0;
    int64_t requested = 0;
  };
  StageCursor stage;
  // On a fresh output stage: ring mode or not, and the output frame the
  // stage makes next (its FIFO is empty).
  void StartStage(bool ringMode, int64_t position);
  // Turns ring mode on or off while playing (StartStage when it changes);
  // position: the output frame the stage makes next.
  void FollowInStage(bool ringMode, int64_t position) {
    if (ringMode != (mode == 1)) StartStage(ringMode, position);
  }
  // The ratio of the stage's next output frame (1 where none is written).
  double NextStageRatio() { return RatioAt(stage.position++); }

  // The ring as grains read it: at ring position p the resample ratio
  // (source frames per output frame) 1 / RatioAt(p), 2 for a lane at +12.
  // Valid while this automation lives.
  GrainRatioReader GrainRatios() const;

  int64_t written() const { return written_; }
  float RatioAt(int64_t position) const;
  int64_t counter() const { return counter_; }
  int64_t readSum() const { return readSum_; }

 private:
  void Write(float ratio);

  std::vector<float> ring_;
  int32_t lead_ = 0;
  int64_t written_ = 0;   // ring positions written: [0, written_)
  int64_t lastStart_ = 0;
  int64_t counter_ = 0;   // lane samples read
  int64_t lastLane_ = 0;
  float state_ = 0.0f;
  float held_ = 0.0f;
  int64_t heldPosition_ = -1;
  int64_t readSum_ = 0;
};

// How far past each block the engine writes its ratios: more than its
// output stage holds beyond a block.
inline constexpr int32_t kStageAutomationLead = 8192;
// The ratios an engine's ring keeps: ahead of the readers at the fastest
// tempo, and spare ones.
inline int32_t PitchLaneRingCapacity(int32_t sampleRate) { return (2 * sampleRate + 80000) * 4 + 1000; }

// True when the engine's pitch follows lane 4 for a code: with automation
// on, every code but 4 (which keeps the pitch parameter) and 16 (whose
// voices read their lanes themselves).
bool FollowsPitchLane(int32_t code, bool automation);

// The block analysis of the engine: the effect's lane 4 with its smoothing
// time (parameter 19) at the stream's rate, in the automation's mode (ring
// mode 1, else block mode), for the n output frames from `start`. kind 1
// writes ratios only, 2 reads only.
PitchBlockResult AnalysePitchAutomation(CAudioEffect* effect, PitchAutomation* automation, int64_t start, int32_t n,
                                        int32_t sampleRate, int kind, double fixedRatio);

// The stretch modes' view of the automation: the mean ratio over a step of
// their own positions, which the reader's ratio maps onto ring positions
// from its start.
struct AutomationReader {
  const PitchAutomation* automation = nullptr;
  CAudioEffect* effect = nullptr;
  int64_t start = 0;
  double value = 1.0;  // the ratio while the ring has nothing there
  double ratio = 1.0;  // ring positions per mode position
};
void PrimeAutomationReader(const PitchAutomation* automation, CAudioEffect* effect, int64_t start,
                           AutomationReader* reader, double value, double ratio);
// The mean read ratio of `count` mode positions from `position`: the ring
// values of [start + position x ratio, + count x ratio), at most up to
// `limit` (a ring position); the reader's value when none are there.
double AutomationReadLength(const AutomationReader& reader, int32_t count, int64_t position, int64_t limit);

}  // namespace rx::tempo
