/*
 * Applies a level-driven gain and a curve lookup to sample blocks in place. The detector gathers
 * the peak of the input over a window, EndWindow turns it into a target through TargetGain, and
 * the samples of the next window get a gain that moves by a fixed step each. Peak, gain, step and
 * countdown live in the record between calls, so a window may span blocks and a track's blocks
 * must come in order. The lanes path runs several records side by side through the same EndWindow,
 * cutting the block wherever one track's window ends.
 */
#include "engine/mixing/dynamics_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/mixing/lane_kernels.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/master_bus.h"

namespace rx {

namespace {

// Atomic because the dialogs set them while the mixing thread reads them.
std::atomic<bool> g_dynamicsAnalyser{false};
std::atomic<bool> g_distortionAnalyser{false};

constexpr uint32_t kFeedsDynamicsDialog = 0x1;
constexpr uint32_t kFeedsDistortionDialog = 0x2;
// Last index into a distortion curve, so a table must hold 32768 values.
constexpr int32_t kCurveLast = 32767;

// The gain the detector aims at for a measured level (0..1 of full scale).
float TargetGain(const DynamicsSettings& d, float level) {
  const float knee = d.kneeC;
  auto limited = [&] {
    // A ratio of 0 or a knee at full scale would divide by zero; both mean
    // nothing passes above the knee.
    const float denom = d.Ratio * (1.0f - knee);
    // Ratio 4, knee 0.5 and level 1.0 give denom 2 and above 0.25: the gain is 0.75.
    const float above = denom > 0.0f ? (level - knee) / denom : 0.0f;
    return (knee + above) / level;
  };
  float target;
  if (level > knee) {
    if (d.Type == 3 || d.Type == 5)
      target = limited();
    else
      target = d.Type == 7 ? limited() : (level * d.mixK + d.mixComplement) / level;
  } else {
    target = d.slopeA;
  }
  // Applied on both sides of the knee, not just above it.
  if (d.Type == 5) target *= d.limitFactor;
  return target;
}

// The detector's window end: a new target and the step towards it.
void EndWindow(DynamicsSettings& d, float fullScale, double* targetSum, int* windows) {
  const float windowPeak = d.running[0];
  float target = TargetGain(d, windowPeak / fullScale);
  // gateLevel is in the block's own sample units, so the raw peak is compared, not the scaled
  // level. A Gate of -100 or below turns the gate off.
  if (d.Gate > -100.0f && windowPeak < d.gateLevel) target = 0.0f;
  // running[1] still holds the previous window's peak here and must be read before it is
  // overwritten below. A rising peak takes the attack length, an equal or falling one the release
  // length.
  const float span = windowPeak > d.running[1] ? d.attackLength : d.releaseLength;
  // Going from gain 1.0 to target 0.5 over a span of 1000 gives a step of -0.0005 per sample. A
  // span below 1 counts as 1, which avoids dividing by zero.
  d.runningWord = (target - d.currentGain) / (span >= 1.0f ? span : 1.0f);
  d.running[1] = windowPeak;
  d.running[0] = 0.0f;
  d.holdCounter = d.holdLength;
  *targetSum += target;
  ++*windows;
}

template <class T>
void ApplyMakeUpGain(const DynamicsSettings* d, T* block, int32_t n, int stride, uint32_t* clipped);
bool HasMakeUpGain(const DynamicsSettings& d) { return std::fabs(d.Gain) > 0.0001f; }

// The dynamics over n samples, stride apart. Clamps go to *clipped.
template <class T>
void RunDynamics(DynamicsSettings* d, T* block, int32_t n, int stride, uint32_t* clipped) {
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  const float fullScale = kFloat ? 1.0f : 32767.0f;
  if constexpr (kFloat) {
    // The negated test also catches NaN, which would otherwise carry through every later step,
    // along with negative and vanishingly small gains.
    if (!(d->currentGain >= 1e-20f)) d->currentGain = 0.0f;
  }
  float hi = kFloat ? 3.4e38f : 32767.0f, lo = -hi;
  if (d->Type == 3) {
    // Type 3 has its ceiling at the knee. In 16 bits a kneeC of 0.5 gives 16383.5: a result of
    // 16384 counts as a clip and is stored as 16383.
    hi = kFloat ? d->kneeC : std::min(d->kneeC * 32767.0f, 32767.0f);
    lo = kFloat ? -d->kneeC : std::max(-d->kneeC * 32767.0f, -32768.0f);
  } else if (!kFloat) {
    lo = -32768.0f;
  }
  double targetSum = 0.0;
  int windows = 0;
  // Runs up to the next window end with the detector state in locals: a
  // float block could alias the record, which would keep every sample's
  // gain and peak in memory.
  const bool clamp = d->Type == 3;
  for (int32_t i = 0; i < n;) {
    // At least 1, so the loop advances even on a zero countdown. With countdown and holdLength
    // 100, 256 samples run as 100, 100 and 56, leaving 44 for the next block.
    const int32_t hold = d->holdCounter >= 1 ? d->holdCounter : 1;
    const int32_t m = std::min<int32_t>(n - i, hold);
    float peak = d->running[0], gain = d->currentGain;
    const float stepGain = d->runningWord;
    T* at = block + static_cast<int64_t>(i) * stride;
    uint32_t clips = 0;
    for (int32_t j = 0; j < m; ++j) {
      T& v = at[static_cast<int64_t>(j) * stride];
      const float x = static_cast<float>(v);
      // Measured before the gain is applied. A NaN sample leaves the peak as it was, since
      // std::max keeps its first argument when the comparison fails.
      peak = std::max(peak, std::fabs(x));
      float y = gain * x;
      if constexpr (kFloat) {
        if (clamp) y = std::clamp(y, lo, hi);
        v = y;
      } else {
        y = std::nearbyint(y);
        if (y > hi || y < lo) {
          ++clips;
          y = y > hi ? hi : lo;
        }
        v = static_cast<T>(y);
      }
      gain += stepGain;
    }
    *clipped += clips;
    // Written back before EndWindow, which reads both from the record.
    d->running[0] = peak;
    d->currentGain = gain;
    i += m;
    if (m == hold) {
      EndWindow(*d, fullScale, &targetSum, &windows);
    } else {
      d->holdCounter -= m;
    }
  }
  ApplyMakeUpGain(d, block, n, stride, clipped);
}

template <class T>
void ApplyMakeUpGain(const DynamicsSettings* d, T* block, int32_t n, int stride, uint32_t* clipped) {
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  // At 0 dB the block stays as it is.
  if (HasMakeUpGain(*d)) {
    // The gain in 1/65536 steps: +6 dB gives 130759, which takes a 16-bit sample of 10000 to
    // 19952.
    const int64_t factor = static_cast<int64_t>(std::pow(10.0, d->Gain / 20.0) * 65535.1);
    for (int32_t i = 0; i < n; ++i) {
      T& v = block[static_cast<int64_t>(i) * stride];
      if constexpr (kFloat) {
        v = v * static_cast<float>(factor) / 65535.0f;
      } else {
        // 64 bits are needed: at +6 dB a full-scale sample's product already exceeds 32 signed
        // bits.
        const int64_t y = (static_cast<int64_t>(v) * factor) >> 16;
        if (y > 32767 || y < -32768) ++*clipped;
        v = static_cast<T>(std::clamp<int64_t>(y, -32768, 32767));
      }
    }
  }
}

template <class T>
void RunDistortion(DynamicsSettings* d, T* block, int32_t frames, int channels, int step) {
  // The table covers only non-negative input; negative samples look up their magnitude and negate
  // the result.
  const auto* curve = static_cast<const int16_t*>(d->distortionTable);
  if (!curve || d->Distortion == 0 || !block || frames <= 0) return;
  const int32_t n = channels == 2 ? 2 * frames : frames;
  const int stride = channels == 2 ? 1 : (step == 1 ? 1 : 2);
  for (int32_t i = 0; i < n; ++i) {
    T& v = block[static_cast<int64_t>(i) * stride];
    if constexpr (sizeof(T) == sizeof(float)) {
      // NaN maps to silence; beyond full scale the curve's last value holds.
      const float s = v == v ? std::clamp(v * 32767.0f, -65536.0f, 65536.0f) : 0.0f;
      // An input of -0.25 becomes -8191.75, then -8192, and so reads the negated curve[8192]. The
      // clamp above keeps the integer conversion in range.
      const int32_t k = static_cast<int32_t>(std::nearbyint(s));
      v = k >= 0 ? curve[std::min(k, kCurveLast)] / 32767.0f : -curve[std::min(-k, kCurveLast)] / 32767.0f;
    } else {
      const int32_t x = v;
      // The magnitude of -32768 is one past the last index, hence the min on the negative side.
      const int32_t y = x >= 0 ? curve[x] : -curve[std::min(-x, kCurveLast)];
      // Negating a table value of -32768 gives 32768, which would not fit without the clamp.
      v = static_cast<T>(std::clamp(y, -32768, 32767));
    }
  }
}

// Up to kDynamicsTracks tracks (g > 0) over n samples each: the samples
// between window ends run in the vector lanes, the window ends per track as
// RunDynamics has them.
void RunDynamicsLanes(DynamicsLaneTrack* const* group, int g, int32_t n) {
  constexpr int kLanes = lanes::kDynamicsTracks;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  lanes::DynamicsLaneSegment seg;
  seg.tracks = g;
  int32_t left[kLanes];  // samples up to each track's window end
  // Loads each record into the segment. No two tracks of a group may share a record, because peak
  // and gain stay in the segment until a window end or the end of the block.
  for (int t = 0; t < g; ++t) {
    DynamicsSettings* d = group[t]->dyn;
    if (!(d->currentGain >= 1e-20f)) d->currentGain = 0.0f;
    seg.block[t] = group[t]->block;
    // No clamp but for type 3: infinite bounds leave every value, NaN too.
    seg.lo[t] = d->Type == 3 ? -d->kneeC : -kInfinity;
    seg.hi[t] = d->Type == 3 ? d->kneeC : kInfinity;
    seg.peak[t] = d->running[0];
    seg.gain[t] = d->currentGain;
    seg.step[t] = d->runningWord;
    seg.cleanInput[t] = group[t]->cleanInput;
    // The make-up gain comes after the samples' pass, and the cleaner after it.
    seg.cleanOutput[t] = group[t]->cleanOutput && !HasMakeUpGain(*d);
    left[t] = d->holdCounter >= 1 ? d->holdCounter : 1;
  }
  double targetSum = 0.0;
  int windows = 0;
  for (int32_t i = 0; i < n;) {
    int32_t m = n - i;
    // The segment stops at the nearest window end: with 100 and 40 samples left, 40 run, then the
    // second track starts a new window and the first has 60 to go.
    for (int t = 0; t < g; ++t) m = std::min(m, left[t]);
    seg.first = i;
    seg.count = m;
    lanes::RunDynamicsLaneSegment(&seg);
    i += m;
    for (int t = 0; t < g; ++t) {
      DynamicsSettings* d = group[t]->dyn;
      if (left[t] != m) {
        d->holdCounter -= m;
        left[t] -= m;
        continue;
      }
      // EndWindow works on the record, so peak and gain go there first; the reset peak and the new
      // step are then loaded back for the next segment.
      d->running[0] = seg.peak[t];
      d->currentGain = seg.gain[t];
      EndWindow(*d, 1.0f, &targetSum, &windows);
      seg.peak[t] = d->running[0];
      seg.step[t] = d->runningWord;
      left[t] = d->holdCounter >= 1 ? d->holdCounter : 1;
    }
  }
  for (int t = 0; t < g; ++t) {
    DynamicsSettings* d = group[t]->dyn;
    d->running[0] = seg.peak[t];
    d->currentGain = seg.gain[t];
    uint32_t clipped = 0;
    ApplyMakeUpGain(d, group[t]->block, n, 1, &clipped);
    // Cleans only the blocks whose cleaning was put off because of a make-up gain.
    if (group[t]->cleanOutput && !seg.cleanOutput[t]) CleanFloatBlock(group[t]->block, n, 1);
  }
}

}  // namespace

// Packs usable tracks into full groups; one without a record or block is skipped and takes up no
// lane.
void ProcessDynamicsFloatLanes(DynamicsLaneTrack* tracks, int count, int32_t frames) {
  if (tracks == nullptr || frames <= 0) return;
  for (int i = 0; i < count;) {
    DynamicsLaneTrack* group[lanes::kDynamicsTracks];
    int g = 0;
    for (; i < count && g < lanes::kDynamicsTracks; ++i) {
      if (tracks[i].dyn != nullptr && tracks[i].block != nullptr) group[g++] = &tracks[i];
    }
    if (g > 0) RunDynamicsLanes(group, g, 2 * frames);
  }
}

void ProcessDynamics16Stereo(DynamicsSettings* dyn, int16_t* block, int32_t frames) {
  if (!dyn || !block || frames <= 0) return;
  uint32_t clipped = 0;
  RunDynamics(dyn, block, 2 * frames, 1, &clipped);
  if (clipped) MixClipCount += clipped;
}

void ProcessDynamics16Mono(DynamicsSettings* dyn, int16_t* block, int32_t frames, int step) {
  if (!dyn || !block || frames <= 0) return;
  uint32_t clipped = 0;
  RunDynamics(dyn, block, frames, step == 1 ? 1 : 2, &clipped);
  AddClipCounts(clipped, 0);
}

void ProcessDynamicsFloat(DynamicsSettings* dyn, float* block, int32_t frames, int channels) {
  if (!dyn || !block || frames <= 0) return;
  // Stays zero: the float path counts no clamps.
  uint32_t clipped = 0;
  RunDynamics(dyn, block, channels == 1 ? frames : 2 * frames, 1, &clipped);
}

void ProcessDistortion16(DynamicsSettings* dyn, int16_t* block, int32_t frames, int channels, int step) {
  if (dyn) RunDistortion(dyn, block, frames, channels, step);
}

void ProcessDistortionFloat(DynamicsSettings* dyn, float* block, int32_t frames, int channels, int step) {
  if (dyn) RunDistortion(dyn, block, frames, channels, step);
}

int DistortionActive(const DynamicsSettings* dyn) {
  if (!dyn) return 0;
  // An open analyser keeps the answer at 1 even with distortion off; RunDistortion then still
  // leaves the block unchanged.
  if (g_distortionAnalyser.load() && (dyn->ownerFlags & kFeedsDistortionDialog)) return 1;
  return dyn->Distortion != 0 ? 1 : 0;
}

int DynamicsAudible(const DynamicsSettings* dyn, int forSwitch) {
  if (!dyn) return 0;
  if (g_dynamicsAnalyser.load() && (dyn->ownerFlags & kFeedsDynamicsDialog)) return 1;
  if (forSwitch == 0)
    return dyn->Ratio == 1.0f && dyn->Gate <= -100.0f && std::fabs(dyn->Gain) < 0.0001f ? 0 : 1;
  // Gate and make-up gain do not count here. Type 3 with ratio 1, threshold -6, gate -100 and gain
  // 0 gives 1 here but 0 when forSwitch is 0.
  if (dyn->Type == 3 || dyn->Type == 5) return dyn->Threshold == 0.0f ? 0 : 1;
  return dyn->Ratio == 1.0f ? 0 : 1;
}

void SetDynamicsAnalyserOpen(bool open) { g_dynamicsAnalyser.store(open); }
void SetDistortionAnalyserOpen(bool open) { g_distortionAnalyser.store(open); }

}  // namespace rx
