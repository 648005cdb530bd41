/*
 * Compresses audio by measuring the peak of short stretches of samples and ramping a per-channel
 * gain towards a target taken from that peak. The control side turns parameter values into a
 * Design through OnParametersChanged, and ProcessBlock takes a finished one at the start of a
 * block, so a block runs on one consistent set of values. Peaks and gain travel the other way
 * through the atomic meters_, which a control read both reports and lets decay. Bits in mode_
 * choose the work: 1 compresses, 4 applies volume alone, 2 asks for metering.
 */
#include "effects/simple/compressor_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/simple/graph_points.h"

namespace {

constexpr int32_t kPresetIds[6] = {0, 1, 2, 3, 4, 5};
// The values follow parameter ids 0 to 5: ratio, threshold in dB, attack and release in ms, volume
// in dB, gate level in dB.
struct Preset {
  const char* name;
  float v[6];
};
constexpr Preset kPresets[7] = {
    {"None", {1, -6, 20, 100, 0, -100}},         {"Normal", {2, -6, 20, 100, 0, -100}},
    {"Hard", {3, -4.5f, 5, 6, 0, -100}},         {"Soft", {2.5f, -12, 75, 250, 0, -100}},
    {"Leveler", {2, -6, 200, 1000, -2.7f, -100}}, {"Leveler Hard", {4.3f, -10, 200, 1000, -2.7f, -100}},
    {"Limiter", {5, 0, 5, 5, -7, -100}},
};

float Db(float v) { return 20.0f * std::log10(v); }

}  // namespace

CCompressor::CCompressor(const TAFXStreamInfo* stream) : CAudioEffect(2, 0x3, stream) {
  SetEffectIdField(81);
  DefineParameters();
  for (const Preset& p : kPresets) AddPreset(p.name, p.v, kPresetIds, 6);
  Reset();
}

// The defaults equal the "None" preset: ratio 1 and volume 0 give mode 0, so audio passes
// unchanged until a setting moves.
int CCompressor::DefineParameters() {
  AddParameter(0, "ratio", 1, 5, 1, 0);
  AddParameter(1, "threshold", -60, 0, -6, 0);
  AddParameter(2, "attack", 5, 1000, 20, 0);
  AddParameter(3, "release", 5, 1000, 100, 0);
  AddParameter(4, "volume", -25, 25, 0, 0);
  AddParameter(5, "gate level", -100, 0, -100, 0);
  return 0;
}

// Neutral settings count as inactive unless a meter read has set bit 2, which keeps blocks coming
// to be measured.
bool CCompressor::IsActive() {
  if (GetParameterValueById(0) <= 1.0f && volume_ == 1.0f && !(mode_ & 2)) return false;
  return CAudioEffect::IsActive() && !IsBypassed();
}

bool CCompressor::GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId,
                                        int occurrence) {
  if (id < 6 || id > 9) return CAudioEffect::GetParameterRangeById(id, minimum, maximum, def, memberId, occurrence);
  const bool level = id < 8;
  if (minimum) *minimum = level ? -90.0f : 0.0f;
  if (maximum) *maximum = level ? 0.0f : 15.0f;
  if (def) *def = level ? -90.0f : 0.0f;
  return true;
}

// Ids 6 and 7 read the channel levels, 8 and 9 the gain reduction. Reading has side effects: it
// divides the stored value by 4 or 2, so the display falls between peaks, and requests metering
// for coming blocks.
float CCompressor::GetParameterValueById(int32_t id, TAFXAutomationQuery* query, int memberId, int occurrence) {
  if (id < 6) return CAudioEffect::GetParameterValueById(id, query, memberId, occurrence);
  if (id > 9) return -1.0f;
  std::atomic<uint32_t>& meter = meters_[id - 6];
  const bool level = id < 8;
  const uint32_t d = meter.load();
  meter = d / (level ? 4u : 2u);
  mode_.fetch_or(2u);
  // The added 1 keeps the logarithm finite at silence: 0 gives about -90.3 dB, clamped to -90, and
  // 32767 gives 0 dB.
  const float db = Db((static_cast<float>(d) + 1.0f) / 32768.0f);
  return level ? std::max(db, -90.0f) : std::max(db, 0.0f);
}

int CCompressor::OnLocalPlayStart() {
  // The stream may play at another rate than the lengths were made for.
  int32_t rate = 44100;
  GetProperty(1, &rate);
  if (rate != rampRate_) OnParametersChanged(-1);
  // A count needs no reset from the audio side, which compares it with the last one it took.
  design_.Redesign([](Design& d) { ++d.restarts; });
  for (auto& m : meters_) m = 0;
  return 0;
}

int CCompressor::OnLocalPlayStop() {
  for (auto& m : meters_) m = 0;
  return 0;
}

void CCompressor::OnReset() {
  design_.Redesign([](Design& d) { ++d.clears; });
  OnLocalPlayStart();
  OnParametersChanged(-1);
}

int CCompressor::OnParametersChanged(int32_t) {
  // Parameter 5 is defined last, so once it is found all six values can be read.
  if (FindParameterIndex(5) < 0) return 1;
  int32_t rate = 44100;
  GetProperty(1, &rate);
  // Ramp lengths follow the stream's own rate.
  const float perMs = static_cast<float>(rate > 0 ? rate : 44100) / 1000.0f;
  design_.Redesign([&](Design& d) {
    rampRate_ = rate;
    const float ratio = GetParameterValueById(0), volumeDb = GetParameterValueById(4);
    const uint32_t wanted = ratio > 1.0f ? 1u : volumeDb != 0.0f ? 4u : 0u;
    uint32_t m = mode_.load();
    // A failed exchange reloads m, so a metering request that arrives meanwhile is kept.
    while (!mode_.compare_exchange_weak(m, (m & 2u) | wanted)) {
    }
    // Milliseconds become samples: 20 ms at 44100 Hz is 882.
    const float A = GetParameterValueById(2) * perMs, L = GetParameterValueById(3) * perMs;
    const float u = std::pow(10.0f, 0.05f * GetParameterValueById(1));
    ChannelDesign& c = d.channel;
    c.attack = A;
    c.release = L;
    c.segmentLength = std::max(1, static_cast<int32_t>(std::min(A, L)));
    c.ratio = ratio;
    // Below the knee the gain is the full ratio; above it output follows a straight line that
    // reaches full scale at full scale. With ratio 2 and threshold -6 dB, u is about 0.501, the
    // knee 0.251 and the slope 0.666, so a peak of 0.5 gets a gain of about 1.33. The 1.00001
    // keeps the divisor above zero when u and ratio are both 1.
    c.knee = u / ratio;
    c.slope = (1.0f - u) / (1.00001f - u / ratio);
    c.slopeRest = 1.0f - c.slope;
    c.gate = std::pow(10.0f, 0.05f * GetParameterValueById(5)) * 32767.0f;
    d.gated = GetParameterValueById(5) > -100.0f;
    volume_ = std::pow(10.0f, 0.05f * volumeDb);
    d.volume = volume_;
    // The metering bit stays out of the design; ProcessBlock reads it live from mode_.
    d.mode = mode_ & 5u;
  });
  return 1;
}

void CCompressor::TakeDesign(const Design& d) {
  if (d.clears != clears_)
    for (Channel& c : channels_) c = Channel{};
  for (Channel& c : channels_) {
    // The ramps restart when a length moves by a sample or more.
    if (static_cast<int32_t>(d.channel.attack - c.attack) != 0 ||
        static_cast<int32_t>(d.channel.release - c.release) != 0) {
      c.gain = 1;
      c.step = 0;
    }
    if (d.restarts != restarts_) {
      c.segmentPeak = c.previousPeak = c.carriedPeak = 0;
      c.gain = 1;
      c.step = 0;
    }
    // Only the design part is assigned, so gain and peaks carry on across a change of settings.
    // The counter comes after it because it needs the new segment length.
    static_cast<ChannelDesign&>(c) = d.channel;
    c.counter = c.segmentLength;
  }
  runningVolume_ = d.volume;
  runningMode_ = d.mode;
  runningGated_ = d.gated;
  restarts_ = d.restarts;
  clears_ = d.clears;
}

void CCompressor::Compress(Channel& c, uint8_t* block, int32_t frames, int frameValues, bool isFloat, int channel,
                           float volume, bool gated) {
  float gainSum = 0.0f, blockPeak = 0.0f;
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t at = i * frameValues + channel;
    const float x = isFloat ? reinterpret_cast<float*>(block)[at] * 32768.0f : reinterpret_cast<int16_t*>(block)[at];
    // The peak is taken before the gain, so the gain never feeds back into its own measurement.
    c.segmentPeak = std::max(c.segmentPeak, std::fabs(x));
    const float y = x * c.gain * volume;
    if (isFloat)
      reinterpret_cast<float*>(block)[at] = y / 32768.0f;
    else
      reinterpret_cast<int16_t*>(block)[at] = static_cast<int16_t>(std::clamp(std::nearbyint(y), -32768.0f, 32767.0f));
    c.gain += c.step;
    gainSum += c.gain;
    if (--c.counter > 0) continue;
    blockPeak = std::max(blockPeak, c.segmentPeak);
    c.segmentPeak = std::max(c.segmentPeak, c.carriedPeak);
    const float l = c.segmentPeak / 32767.0f;
    // Silence falls below the knee, so the division by l is not reached with zero.
    float target = l <= c.knee ? c.ratio : (l * c.slope + c.slopeRest) / l;
    if (gated && c.segmentPeak < c.gate) target = 0.0f;
    // The step spreads the whole difference over the attack or release length but is recomputed
    // each segment, which lasts the shorter of the two. With 882 and 4410 samples, a rising peak
    // reaches its target in one segment, while a falling or equal one covers a fifth of the
    // distance.
    c.step = (target - c.gain) / (c.segmentPeak <= c.previousPeak ? c.release : c.attack);
    c.previousPeak = c.segmentPeak;
    c.segmentPeak = 0;
    c.carriedPeak = 0;
    c.counter = c.segmentLength;
  }
  if (frames > 0 && gainSum > 0.0f) {
    // Reduction is measured against the full gain: ratio 2 with a mean gain of 1 stores 65534,
    // read as about 6 dB. The cap is five times 32767, about 14 dB.
    const float gainValue = 32767.0f * c.ratio / (gainSum / static_cast<float>(frames));
    const uint32_t v = static_cast<uint32_t>(std::min(gainValue, 163835.0f));
    if (v > meters_[2 + channel]) meters_[2 + channel] = v;
  }
  blockPeak = std::max(blockPeak, c.segmentPeak);
  c.carriedPeak = std::max(c.segmentPeak, c.carriedPeak);
  const uint32_t level = static_cast<uint32_t>(std::min(blockPeak, 32767.0f));
  if (level > meters_[channel]) meters_[channel] = level;
}

int CCompressor::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet*) {
  if (!block || bytes < 4) return afx::kBadFormat;
  // Everything the block runs comes from one design: a control read here
  // besides could be new while the design is still the old one (a block
  // that began between the control's new value and its redesign).
  bool taken = false;
  const Design& d = design_.ForBlock(&taken);
  // Taking a design restarts the segment counters, so it happens only when a new one arrived.
  if (taken) TakeDesign(d);
  // Nothing to do. In play that is a block let in just before the settings
  // turned neutral: it passes as it came rather than fail the chain's block.
  if (runningMode_ == 0 && !(mode_.load() & 2u)) return HasFlag(EFFECT_LOCAL_PLAYING) ? 0 : afx::kNotOpened;
  // Meters are wanted for a few blocks after each read; the count is this
  // effect's own, so one dialog's meters never switch off another's.
  if ((mode_ & 2) && ++meterBlocks_ > 5) {
    meterBlocks_ = 0;
    mode_.fetch_and(~2u);
  }
  int32_t kind = 1;
  GetProperty(3, &kind);
  const bool isFloat = kind == 2;
  const int channels = (GetProcessingFormat() & 2) || GetProcessingFormat() == 0 ? 2 : 1;
  const int32_t frames = bytes / (channels * (isFloat ? 4 : 2));
  const uint32_t mode = runningMode_ | (mode_ & 2u);
  if ((mode & 1) && CAudioEffect::IsActive() && !IsBypassed()) {
    for (int c = 0; c < channels; ++c)
      Compress(channels_[c], block, frames, channels, isFloat, c, runningVolume_, runningGated_);
    return 0;
  }
  // A bypassed compressor also gets here; with bit 4 clear its samples are measured but not
  // changed.
  if (!(mode & 6)) return 0;
  float peak[2] = {0, 0};
  const int32_t n = bytes / (isFloat ? 4 : 2);
  for (int32_t i = 0; i < n; ++i) {
    float x = isFloat ? reinterpret_cast<float*>(block)[i] * 32768.0f : reinterpret_cast<int16_t*>(block)[i];
    if (mode & 4) {
      x *= runningVolume_;
      if (isFloat)
        reinterpret_cast<float*>(block)[i] = x / 32768.0f;
      else
        reinterpret_cast<int16_t*>(block)[i] = static_cast<int16_t>(std::clamp(std::nearbyint(x), -32768.0f, 32767.0f));
    }
    // This peak includes the volume, unlike the one in Compress, which is the input level.
    peak[i & 1] = std::max(peak[i & 1], std::fabs(x));
  }
  for (int c = 0; c < 2; ++c) {
    const uint32_t level = static_cast<uint32_t>(std::min(peak[c], 32767.0f));
    if (level > meters_[c]) meters_[c] = level;
  }
  return 0;
}

// Any index but 0 or 1 changes nothing and returns both entries as -1. The array belongs to the
// effect and the next call overwrites it.
const int32_t* CEasyCompressor::SetGraphPoint(int index, float position) {
  changed_[0] = changed_[1] = -1;
  if (index != 0 && index != 1) return changed_;
  return SetGraphPosition(this, index, position, changed_);
}

float CEasyCompressor::GetGraphPoint(int index) {
  return index == 0 || index == 1 ? GraphPositionOf(this, index) : 0.0f;
}
