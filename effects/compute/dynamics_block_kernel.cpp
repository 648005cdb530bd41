/*
 * Runs float blocks in place through a level detector, a gain, a delay ring and, for some
 * settings, a look-ahead limiter. In each frame the loudest channel drives one shared detector,
 * and the same gain goes to all channels, which keeps their balance; the limiter then works per
 * channel. The detector sees the newest sample while the gain is applied to a delayed one, so the
 * gain can move before a peak comes out. Settings reach the audio side through a locked copy and a
 * version number, picked up between blocks.
 */
#include "effects/compute/dynamics_block_kernel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kInv = 1.0f / 32767.0f;

// One step of the decimated gain of detectors 1, 2, 4 and 5.
void DecimatedGainStep(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun& r, float level) {
  // With a decimation of 4, three calls return here and the fourth moves the gain; the gain holds
  // its value in between.
  if (++r.decimationCounter < s.decimation) return;
  r.decimationCounter = 0;
  const float target = s.gainTable[DynamicsLevelIndex(level)];
  // The direction is judged against the previous target, not the current gain, so an unchanged
  // target uses the release coefficient.
  const float c = target > r.previousTarget ? s.gainAttack : s.gainRelease;
  r.decimatedGain = c * target + (1.0f - c) * r.decimatedGain;
  // A decay towards 0 would otherwise run on into denormal floats, which are slow on many
  // processors.
  if (r.decimatedGain < 1e-10f) r.decimatedGain = 0.0f;
  r.previousTarget = target;
}

void PeakHoldStep(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun& r, float magnitude) {
  r.peak = std::max(r.peak, magnitude);
  // The peak of a whole hold window is gathered first, and the gain gets a new target just once
  // per window.
  if (--r.holdCounter <= 0) {
    r.holdCounter = std::max(1, s.holdLength);
    r.level = r.peak * kInv;
    float target = s.gainTable[DynamicsLevelIndex(r.level)];
    // Over full scale the gain comes straight from the ceiling: a ceiling of 32767 and a peak of
    // 65534 give 0.5.
    if ((s.comp_mode & kDynLookAheadLimiter) != 0 && r.level > 1.0f) target = s.ceilingLevel / r.peak;
    const float length = r.peak > r.lastPeak ? s.attackValue : s.releaseValue;
    // The way to the target is split into equal steps: from 1.0 to 0.5 with a length of 100 is
    // -0.005 per sample. A length below 1 jumps in one step, which also avoids a division by 0.
    r.gainStep = length >= 1.0f ? (target - r.gain) / length : target - r.gain;
    if (std::fabs(r.gainStep) < 1e-10f) r.gainStep = 0.0f;
    r.previousTarget = target;
    r.peakBefore = r.lastPeak;
    r.lastPeak = r.peak;
    r.peak = 0.0f;
  }
  // The step moves the gain to the target and no further.
  if (r.gainStep != 0.0f) {
    r.gain += r.gainStep;
    if ((r.gainStep > 0.0f && r.gain >= r.previousTarget) || (r.gainStep < 0.0f && r.gain <= r.previousTarget)) {
      r.gain = r.previousTarget;
      r.gainStep = 0.0f;
    }
  }
}

void GateStep(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun& r, float x) {
  const float v = (x + SideChainHighPassSample(s, &r, x)) * 0.5f;
  r.detectorLevel = s.releaseValue * v * v + (1.0f - s.releaseValue) * r.detectorLevel;
  // The floor of 1e-6 keeps the logarithm finite, so silence reads as -120 dB.
  const float level = std::clamp(std::sqrt(std::max(r.detectorLevel, 0.0f)), 1e-6f, 1.0f);
  const float db = 20.0f * std::log10(level);
  // With a threshold of -40 and a hysteresis of 6 the gate opens at -34 dB and closes below -40;
  // in between it keeps its state, so it does not chatter.
  if (!r.gateOpen && db >= s.threshold + s.hysteresis) r.gateOpen = true;
  else if (r.gateOpen && db < s.threshold) r.gateOpen = false;
  const float c = r.gateOpen ? s.gainAttack : s.gainRelease;
  r.smoothedGain = c * (r.gateOpen ? 1.0f : 0.0f) + (1.0f - c) * r.smoothedGain;
}

// Handles one sample of one channel: it updates the held peak, moves the gain towards its target,
// then pushes the input into the line and scales the sample that leaves it.
float LimiterStep(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun& r, int32_t c, float in, float* line,
                  int32_t d) {
  const float magnitude = std::fabs(in);
  // The held peak has left the line by now, so the target returns to unity and the ceiling becomes
  // the mark that the next peak must reach.
  if (r.sincePeak[c] > d) {
    r.heldPeak[c] = s.ceilingLevel;
    r.limiterTarget[c] = 1.0f;
    r.clipped[c] = 0;
    r.recovery[c] = 0;
  }
  // The peak is seen as it enters the line, D samples before it leaves.
  if (magnitude >= r.heldPeak[c] && magnitude > 0.0f) {
    r.limiterTarget[c] = s.ceilingLevel / magnitude;
    r.heldPeak[c] = magnitude;
    r.sincePeak[c] = 0;
    r.clipped[c] = 1;
    if (r.recovery[c] >= d) r.recovery[c] = 0;
  }
  float& g = r.limiterGain[c];
  const float delta = r.limiterTarget[c] - g;
  if (std::fabs(delta) >= 1e-9f) {
    if (delta > 0.0f) {
      // The approach to unity is exponential and would never quite arrive, so the last small
      // distance is taken at once.
      if (delta < 0.00015f && g > 0.999f) g = 1.0f;
      else g += delta * s.recoveryCoefficient;
    } else {
      float step = 1.5f * s.recoveryFactor;
      const float half = std::max(1.0f, d * 0.5f);
      if (r.recovery[c] < half) {
        // The fall eases in with a cubic weight: for d = 100 half is 50, and 25 samples after the
        // peak the step has 0.125 of its size.
        const float q = static_cast<float>(r.sincePeak[c]) / half;
        step *= q * q * q;
      }
      if (r.recovery[c] < d) ++r.recovery[c];
      g += step * delta;
    }
  }
  line[r.limiterWrite[c]] = in;
  // The ring has d + 1 slots, and priming sets the write index to d and the read index to 0, so a
  // sample written now is read d calls later.
  r.limiterWrite[c] = (r.limiterWrite[c] + 1) % (d + 1);
  const float delayed = line[r.limiterRead[c]];
  r.limiterRead[c] = (r.limiterRead[c] + 1) % (d + 1);
  ++r.sincePeak[c];
  // The clamp catches what the smoothed gain has not yet brought down to the ceiling.
  return std::clamp(delayed * g, -s.ceilingLevel, s.ceilingLevel);
}

}  // namespace

float SideChainHighPassSample(const AdvancedDynamicsSettings& s, AdvancedDynamicsRun* r, float x) {
  if (std::fabs(x) < 0.0001f) {
    r->hpW1 = r->hpW2 = 0.0f;
    return 0.0f;
  }
  const float w = x - s.hpA1 * r->hpW1 - s.hpA2 * r->hpW2;
  // The output needs both old states, so it is formed before they shift.
  const float y = s.hpB0 * w + s.hpB1 * r->hpW1 + s.hpB2 * r->hpW2;
  r->hpW2 = r->hpW1;
  r->hpW1 = w;
  return std::fabs(y) < 1e-7f ? 0.0f : y;
}

float AverageGainChangeDb(const DynamicsStatRecord* e, int32_t count) {
  if (e == nullptr || count < 1) return 0.0f;
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    // An input of 0.5 and an output of 0.25 add -6.02 dB; with one silent record beside it the
    // mean is -3.01.
    if (e[i].input != 0.0f && e[i].output != 0.0f) sum += 20.0 * std::log10(std::fabs(e[i].output / e[i].input));
  }
  return static_cast<float>(sum / count);
}

int32_t AdvancedDynamicsDelay(const AdvancedDynamicsSettings& s, int32_t interleaveFlag, int32_t capacity,
                              int32_t maxDelay, int32_t* lookAhead) {
  const int32_t twice = interleaveFlag == 0 ? 2 : 1;
  int32_t base = 0;
  switch (s.time_mode) {
    case 1: case 2: case 7: base = s.holdLength * twice; break;
    case 3: base = 2 * s.holdLength; break;
    default: break;
  }
  int32_t d = 0;
  if ((s.comp_mode & kDynLookAheadLimiter) != 0 && s.time_mode != 3 && s.time_mode != 6) {
    // At 44100 this is 50 samples, doubled to 100 when interleaveFlag is 0.
    d = static_cast<int32_t>(0.0011337869 * s.sampleRate) * twice;
    d = std::min(d, kDynLimiterCapacity - 1);
  }
  // The ring must keep one sample more than it delays.
  const int32_t limit = std::max(0, std::min(capacity - 1, maxDelay));
  // The limiter takes its share of the room first and the detector delay gets what is left, so the
  // sum never exceeds the limit.
  d = std::min(d, limit);
  base = std::clamp(base, 0, limit - d);
  if (lookAhead != nullptr) *lookAhead = d;
  return base + d;
}

int32_t RunDynamicsProcessor(DynamicsProcessorState* st, float* const* ch, int32_t samples, int32_t channels,
                                     int32_t maxDelay, int32_t interleaveFlag, const DynamicsDelayRings* rings,
                                     DynamicsStatistics* statistics, bool keepMeter) {
  if (st == nullptr || ch == nullptr || rings == nullptr) return 0;
  channels = std::clamp(channels, 0, kDynMaxChannels);
  for (int32_t c = 0; c < channels; ++c) {
    // All pointers are checked before any state or sample changes, so a refused call leaves
    // everything as it was.
    if (rings->start[c] == nullptr || rings->limiter[c] == nullptr || ch[c] == nullptr) return kDynMissingRing - c;
  }
  const AdvancedDynamicsSettings& s = st->s;
  AdvancedDynamicsRun& r = st->run;
  int32_t d = 0;
  const int32_t delay = AdvancedDynamicsDelay(s, interleaveFlag, rings->capacity, maxDelay, &d);
  const int32_t base = delay - d;
  const int32_t cap = std::max(1, rings->capacity);
  // The capacity may differ from the last call's, so the kept index is brought back into range.
  r.delayWrite %= cap;
  if (!r.primed) {
    // The lines start silent: the first `delay` samples out are the wait.
    for (int32_t c = 0; c < channels; ++c) {
      std::fill(rings->start[c], rings->start[c] + rings->capacity, 0.0f);
      std::fill(rings->limiter[c], rings->limiter[c] + kDynLimiterCapacity, 0.0f);
      r.limiterWrite[c] = d;
      r.limiterRead[c] = 0;
    }
    r.delayWrite = 0;
    r.primed = true;
  }

  DynamicsStatRecord* records = nullptr;
  int32_t recordCount = 0;
  const int32_t stride = std::max(1, s.decimation);
  if (statistics != nullptr) {
    records = statistics->Acquire(&recordCount);
    if (keepMeter && records != nullptr) {
      // The buffer is given back at once; with no records this block leaves meanGainChangeDb
      // untouched.
      statistics->Release();
      records = nullptr;
    }
    if (records != nullptr) {
      // Rounding up counts the last partial stride: 10 samples with a stride of 4 give 3 records,
      // at 0, 4 and 8. Inputs are noted now because the loop overwrites them.
      recordCount = std::min(recordCount, (samples + stride - 1) / stride);
      for (int32_t k = 0; k < recordCount && channels > 0; ++k) records[k].input = ch[0][k * stride] * kInv;
    }
  }

  const bool limiter = d > 0;
  // Time modes 3 and 6 get no limiter look-ahead, so they are held to the ceiling by a plain
  // clamp.
  const bool clampProduct = (s.comp_mode & kDynLookAheadLimiter) != 0 && (s.time_mode == 3 || s.time_mode == 6);
  for (int32_t i = 0; i < samples; ++i) {
    float magnitude = 0.0f;
    float signedPeak = 0.0f;
    for (int32_t c = 0; c < channels; ++c) {
      const float v = ch[c][i];
      if (std::fabs(v) > magnitude) {
        magnitude = std::fabs(v);
        // The sign is kept for the gate, whose high-pass needs the waveform and not its magnitude.
        signedPeak = v;
      }
    }
    float gain = 1.0f;
    switch (s.time_mode) {
      case 1: case 4: {
        const float x = magnitude * kInv;
        r.detectorLevel += (x - r.detectorLevel) * (x > r.detectorLevel ? s.attackValue : s.releaseValue);
        DecimatedGainStep(s, r, r.detectorLevel);
        gain = r.decimatedGain;
        break;
      }
      case 2: case 5: {
        const float x = magnitude * kInv;
        // This smooths the square with one coefficient in both directions; the root taken below
        // turns it into an RMS level.
        r.detectorLevel += (x * x - r.detectorLevel) * s.attackValue;
        DecimatedGainStep(s, r, std::sqrt(std::max(r.detectorLevel, 0.0f)));
        gain = r.decimatedGain;
        break;
      }
      case 3: case 6:
        PeakHoldStep(s, r, magnitude);
        gain = r.gain;
        break;
      case 7:
        GateStep(s, r, signedPeak * kInv);
        gain = r.smoothedGain;
        break;
      default:
        break;
    }
    // Adding cap keeps the remainder from going negative: cap 8, write 2 and base 5 read slot 5.
    // With base 0 the slot is the one being written, so the write must come before the read.
    const int32_t readAt = (r.delayWrite - base + cap) % cap;
    for (int32_t c = 0; c < channels; ++c) {
      float* ring = rings->start[c];
      ring[r.delayWrite] = ch[c][i];
      float y = ring[readAt] * gain;
      if (limiter) y = LimiterStep(s, r, c, y, rings->limiter[c], d);
      else if (clampProduct) y = std::clamp(y, -s.ceilingLevel, s.ceilingLevel);
      ch[c][i] = y;
    }
    r.delayWrite = (r.delayWrite + 1) % cap;
  }

  // Clipping runs before the outputs are recorded, so the meter sees the final samples.
  if ((s.comp_mode & kDynClipBlock) != 0) {
    for (int32_t c = 0; c < channels; ++c)
      for (int32_t i = 0; i < samples; ++i) ch[c][i] = std::clamp(ch[c][i], -s.ceilingLevel, s.ceilingLevel);
  }
  if (records != nullptr) {
    for (int32_t k = 0; k < recordCount && channels > 0; ++k) records[k].output = ch[0][k * stride] * kInv;
    r.meanGainChangeDb = AverageGainChangeDb(records, recordCount);
    statistics->Release();
  }
  return delay;
}

AdvancedDynamicsProcessor::AdvancedDynamicsProcessor() {
  state_.s.time_mode = 4;
  state_.s.comp_mode = kDynNoCeiling;
  SetupAdvancedDynamicsState(&state_, 1, 44100);
  // Copied after the set-up, so Published answers complete settings even before the first Publish.
  pending_ = state_.s;
}

void AdvancedDynamicsProcessor::Publish(const AdvancedDynamicsSettings& settings) {
  std::lock_guard<std::mutex> hold(lock_);
  pending_ = settings;
  // The version rises while the lock is held, so whoever holds the lock sees settings and version
  // that belong together.
  version_.fetch_add(1, std::memory_order_release);
}

AdvancedDynamicsSettings AdvancedDynamicsProcessor::Published() {
  std::lock_guard<std::mutex> hold(lock_);
  return pending_;
}

DynamicsProcessorState* AdvancedDynamicsProcessor::BeginBlock() {
  const uint32_t v = version_.load(std::memory_order_acquire);
  if (v != taken_) {
    // If the publisher holds the lock, this block runs on the old settings; taken_ stays behind,
    // so the next block tries again.
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (hold.owns_lock()) {
      state_.s = pending_;
      // Read again under the lock, since another Publish may have landed after the first read; the
      // lock already gives the ordering.
      taken_ = version_.load(std::memory_order_relaxed);
    }
  }
  // The reset follows the copy, so it works on the newest settings taken.
  if (resetRequested_.exchange(false, std::memory_order_acq_rel)) ResetAdvancedDynamicsRunState(&state_);
  return &state_;
}
