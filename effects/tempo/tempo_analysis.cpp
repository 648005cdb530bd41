/*
 * Sets up and resets the memory, transforms and level control of one analysis block, and passes
 * each stretch of input to the analysis its selector names. InitPitchAnalysis picks the sizes from
 * the sample rate, fills in whatever buffer is absent and ends in a reset, so a block starts its
 * stream from a known state. Freeing recomputes the buffer lengths from the block's own fields,
 * which ties the order of steps there. The beat analysis is reached through one process-wide
 * pointer, while the pitch analysis works on the block itself.
 */
#include "effects/tempo/tempo_analysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "effects/framework/effect_memory.h"
#include "effects/tempo/pitch_marks.h"
#include "effects/tempo/tempo_setup.h"

namespace rx::tempo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWorkMemType = 24;
constexpr int kRingMemType = 26;
// A sample above this (a tenth of full scale) means material at a normal
// level: the level control stands aside.
constexpr double kLoudSample = 3276.8;
constexpr double kSilenceDb = -79.607925;
constexpr double kFineSilenceDb = -75.0;
constexpr double kLiftDb = 79.6079217;
constexpr double kHeldRms = 1084.0613227726194;

// Shared by all engines and null until a beat analysis is installed; atomic, so that one thread
// may install it while another runs input.
std::atomic<BeatInputAnalysis> g_beatAnalysis{nullptr};

// The smallest power of two not below n: 3000 gives 4096, 4096 stays, and 0 or less gives 1. n
// must not exceed 2^30, the largest power an int32_t holds.
int32_t NextPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The float buffers of the block with the lengths and memory types they
// are made with.
struct BufferPlan {
  float** buffer;
  int32_t floats;
  int type;
};

// One list serves allocation and freeing, so both use the same byte count and memory type. The
// lengths come from the block as it stands: ringLength and historyLength must be set before
// allocating and unchanged when freeing.
int BufferPlans(SpectralAnalysisBlock* b, BufferPlan* plans) {
  const int32_t q = b->longLength, p = b->shortLength;
  PitchTracker& t = b->tracker;
  int n = 0;
  plans[n++] = {&t.frame, q, kWorkMemType};
  plans[n++] = {&t.work, q + 2, kRingMemType};
  plans[n++] = {&t.segment, p + 2, kRingMemType};
  plans[n++] = {&t.spectrum, p + 2, kRingMemType};
  plans[n++] = {&t.previous, p + 2, kWorkMemType};
  plans[n++] = {&t.power, p / 2 + 2, kWorkMemType};
  plans[n++] = {&t.resampled, t.ringLength, kRingMemType};
  plans[n++] = {&t.output, t.ringLength, kRingMemType};
  plans[n++] = {&t.history, t.historyLength, kRingMemType};
  plans[n++] = {&b->window, p, kRingMemType};
  return n;
}

// Room for the ten entries BufferPlans writes without a bounds check; raise it before the list
// outgrows it.
constexpr int kMaxPlans = 12;

// Runs while the block still holds the lengths its buffers were made with. Cleared pointers make a
// second call harmless and let InitPitchAnalysis see what it must allocate.
void FreeBuffers(SpectralAnalysisBlock* b) {
  BufferPlan plans[kMaxPlans];
  const int n = BufferPlans(b, plans);
  for (int i = 0; i < n; ++i) {
    if (*plans[i].buffer)
      FreeEffectMemory(*plans[i].buffer, static_cast<int64_t>(plans[i].floats) * 4, plans[i].type);
    *plans[i].buffer = nullptr;
  }
  if (b->marks) FreeEffectMemory(b->marks, static_cast<int64_t>(kPitchMarkCapacity) * sizeof(PitchMark), kRingMemType);
  b->marks = nullptr;
}

}  // namespace

SpectralAnalysisBlock::~SpectralAnalysisBlock() { FreePitchAnalysis(this); }

void SetBeatInputAnalysis(BeatInputAnalysis analysis) { g_beatAnalysis.store(analysis); }

// A failed allocation does not stop the setup: the rest is still made, false is returned and ready
// stays false. A later call with the same sizes tries only the buffers that are absent.
bool InitPitchAnalysis(SpectralAnalysisBlock* block, const PitchAnalysisSettings* settings) {
  // The sizes follow the stream's rate: without one nothing is set up.
  if (!block || !settings || settings->sampleRate <= 0) return false;
  const int32_t rate = settings->sampleRate;
  uint32_t options = settings->options;
  if (settings->pdaVersion > 0) options |= kAnalysisLevelGate;
  // The fine sizes need both bits, whereas the threshold and silence level below follow
  // kAnalysisFine alone.
  const bool fine = (options & kAnalysisOnsetRing) && (options & kAnalysisFine);
  const AnalysisSizes sizes = ChooseAnalysisSizes(rate, fine);
  // Buffers of other sizes go; those of the same sizes stay.
  if (block->longLength != sizes.longFft || block->shortLength != sizes.shortFft) {
    // Must come before the new lengths are stored, since the byte counts are worked out from the
    // old ones. On a new block the pointers are null and nothing is freed.
    FreeBuffers(block);
    block->longFft.Free();
    block->shortFft.Free();
  }
  block->options = options;
  block->pdaVersion = settings->pdaVersion;
  block->sampleRate = rate;
  block->longLength = sizes.longFft;
  block->shortLength = sizes.shortFft;
  block->hop = sizes.hop;
  block->decimation = static_cast<double>(sizes.longFft) / sizes.shortFft;
  block->thresholdDb = (options & kAnalysisFine) ? -90.0 : -50.0;
  PitchTracker& t = block->tracker;
  // The rings span the frames in flight: a frame, a segment and a hop of
  // the analysis rate; the history the input since the oldest mark.
  t.ringLength = NextPowerOfTwo(4 * sizes.shortFft);
  t.historyLength = NextPowerOfTwo(8 * sizes.longFft);

  bool ok = true;
  BufferPlan plans[kMaxPlans];
  const int n = BufferPlans(block, plans);
  for (int i = 0; i < n; ++i) {
    if (*plans[i].buffer) continue;
    *plans[i].buffer = static_cast<float*>(AllocEffectMemory(static_cast<int64_t>(plans[i].floats) * 4, plans[i].type));
    ok = ok && *plans[i].buffer;
  }
  if (!block->marks)
    block->marks = static_cast<PitchMark*>(
        AllocEffectMemory(static_cast<int64_t>(kPitchMarkCapacity) * sizeof(PitchMark), kRingMemType));
  ok = ok && block->marks;
  if (block->window) {
    const int32_t p = block->shortLength;
    // Dividing by p - 1 makes the window symmetric, with 0 at both its first and last point.
    for (int32_t i = 0; i < p; ++i) block->window[i] = static_cast<float>((1.0 - std::cos(2.0 * kPi * i / (p - 1))) / 2.0);
  }
  // Init stands before ok in the condition so that the transform is planned even when a buffer is
  // absent.
  if (block->longFft.Size() != block->longLength) ok = block->longFft.Init(block->longLength) == 0 && ok;
  if (block->shortFft.Size() != block->shortLength) ok = block->shortFft.Init(block->shortLength) == 0 && ok;

  LevelGate& g = block->gate;
  g = LevelGate{};
  // About 3.4 in 16-bit units, or 5.8 for the fine analysis; secondLevel comes to about 61.
  g.silenceLevel = std::pow(10.0, ((options & kAnalysisFine) ? kFineSilenceDb : kSilenceDb) * 0.05) * 32767.0;
  g.secondLevel = std::pow(10.0, -2.73039608) * 32767.0;
  // At 44100 Hz the gain covers about 0.0011 of its remaining distance per sample when rising and
  // 0.0001 when falling. The smoothing has a time constant of 10 ms, which is 441 samples.
  g.attack = 8.8 / rate / std::log(1.2);
  g.release = 8.8 / rate / std::log(7.0);
  g.smoothing = 1.0 - std::exp(-1.0 / (0.01 * rate));
  g.silenceLimit = 5LL * rate;
  block->ready = ok;
  ResetPitchAnalysis(block);
  return ok;
}

// Only the running state goes back; sizes, options and the gate's levels and rates stay. Buffers
// that are null are passed over, so it also works after a failed setup.
void ResetPitchAnalysis(SpectralAnalysisBlock* block) {
  if (!block) return;
  PitchTracker& t = block->tracker;
  const int32_t q = block->longLength;
  // The first frame begins half a frame before the stream, so that the
  // stream's first samples are not faded by the frame window.
  if (t.frame) std::fill(t.frame, t.frame + q, 0.0f);
  t.frameFill = q / 2;
  if (t.resampled) std::fill(t.resampled, t.resampled + t.ringLength, 0.0f);
  if (t.output) std::fill(t.output, t.output + t.ringLength, 0.0f);
  if (t.history) std::fill(t.history, t.history + t.historyLength, 0.0f);
  t.resampledFinal = 0;
  // The first segment starts one hop before the stream.
  t.analysed = -block->hop;
  t.pendingFrom = t.pendingTo = 0;
  t.havePrevious = false;
  t.inputCount = 0;
  t.origin = 0;
  t.haveOrigin = false;
  t.period = 0.0;
  t.consecutive = 0;
  t.frequency = 0.0;
  t.harmonic = 1;
  t.crossings = 0;
  t.bandWidth = 0.0;
  t.lastOutput = 0.0;
  t.markTime = 0.0;
  t.lastMark = 0;
  t.lastSpacing = 0.0;
  t.countdown = 0;
  t.marking = false;
  t.voicing = VoicingState{};
  std::fill(std::begin(t.frequencies), std::end(t.frequencies), 0.0f);
  t.storedFrequency = 0.0f;
  t.frequencyCalls = 0;
  block->markCount = 0;
  LevelGate& g = block->gate;
  g.meanSquare = 0.0;
  g.gain = g.target = 1.0;
  g.quietSamples = 0;
  g.updateCountdown = 0;
  g.on = g.fresh = true;
}

void FreePitchAnalysis(SpectralAnalysisBlock* block) {
  if (!block) return;
  FreeBuffers(block);
  block->longFft.Free();
  block->shortFft.Free();
  block->markCount = 0;
  block->ready = false;
}

// Hands out the block's own ring, not a copy: the pointer is good until the block is freed or set
// up with other sizes.
void PitchMarksForBlock(const SpectralAnalysisBlock& block, MonophoneBlockArgs* args) {
  if (!args) return;
  args->marks = block.marks;
  args->markCount = block.marks ? block.markCount : 0;
  args->markCapacity = kPitchMarkCapacity;
}

void RunInputAnalysis(SpectralAnalysisBlock* block, int32_t selector, const float* input, const int16_t* input16,
                      int32_t frames, int64_t blockStart, BeatInputRings* rings) {
  if (frames <= 0 || (!input && !input16)) return;
  switch (selector) {
    case kBeatInputAnalysis:
      // Loaded once, so the pointer tested is the one called even if another is installed
      // meanwhile.
      if (BeatInputAnalysis analysis = g_beatAnalysis.load(); analysis && rings)
        analysis(input, input16, frames, blockStart, rings);
      break;
    case kPitchInputAnalysis:
      AnalysePitchMarks(block, input, input16, frames, false, blockStart);
      break;
    default:
      break;
  }
}

// The level is measured on the incoming samples, never on the corrected ones, so the gain does not
// feed back into its own measurement.
void LevelGateAnalysisInput(SpectralAnalysisBlock* block, float* samples, int32_t count) {
  if (!block || !samples || count <= 0) return;
  LevelGate& g = block->gate;
  if (g.fresh) {
    g.fresh = false;
    if (std::fabs(samples[0]) <= kLoudSample) {
      g.on = true;
      g.gain = g.target = 1.0;
    }
  }
  // About 0.2917, which makes the gain curve join up: r = 3.43 gives gain 1, and r = 61 gives
  // 17.8, the same as kHeldRms / 61. Above that the gain falls as the level rises, holding the RMS
  // near 1084.
  const double lift = std::pow(10.0, kLiftDb / 20.0) / 32768.0;
  for (int32_t i = 0; i < count; ++i) {
    const double x = samples[i];
    if (std::fabs(x) > kLoudSample) {
      g.quietSamples = 0;
      g.on = false;
    } else if (++g.quietSamples >= g.silenceLimit) {
      g.on = true;
    }
    g.meanSquare += g.smoothing * (x * x - g.meanSquare);
    // The target is renewed every 64 samples, beginning with the first after a reset, so a change
    // of g.on can take that long to show. The gain itself moves at every sample.
    if (--g.updateCountdown <= 0) {
      g.updateCountdown = g.updateInterval;
      const double r = std::sqrt(std::max(g.meanSquare, 0.0));
      if (!g.on)
        g.target = 1.0;
      else if (r < g.silenceLevel)
        g.target = 0.0;
      else if (r < g.secondLevel)
        g.target = r * lift;
      else
        g.target = kHeldRms / r;
    }
    g.gain += (g.target > g.gain ? g.attack : g.release) * (g.target - g.gain);
    // Ends the endless approach to a zero target before the gain shrinks to vanishingly small
    // values.
    if (std::fabs(g.gain) < 1e-10) g.gain = 0.0;
    samples[i] = static_cast<float>(std::clamp(x * g.gain, -32768.0, 32768.0));
  }
}

}  // namespace rx::tempo
