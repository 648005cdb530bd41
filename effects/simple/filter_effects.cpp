/*
 * Runs one peaking section and an output gain over interleaved 16-bit or float samples.
 * OnParametersChanged turns the parameters into a Design inside the handover's redesign, and
 * ProcessBlock copies the coefficients out when the handover reports a new one. The filter history
 * lives only in the audio side's section, so it carries over from one design to the next unless
 * the restart count has moved.
 */
#include "effects/simple/filter_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/simple/graph_points.h"

namespace {

constexpr CParametricEQ::Range kVolume = {-12.5f, 12.5f, 0};
// Frequencies are decades above 20 Hz: 0.5 to 3 spans about 63 Hz to 20 kHz, and a default of 2 is
// 2 kHz. Damping and volume are in dB.
constexpr CParametricEQ::Kind kKinds[] = {
    {121, {0.477f, 3, 2}, {-20.5f, 20.5f, 0}, {0.1f, 5, 1}, kVolume, true, -1},
    {122, {0.5f, 3, 2}, {-18, 18, 0}, {0.1f, 5, 1}, kVolume, false, 1},
    {123, {1, 2, 2}, {-18, 18, 16}, {0.1f, 1, 1}, kVolume, false, 2},
    {124, {0.5f, 3, 1}, {-18, 18, -16}, {0.1f, 5, 4}, kVolume, false, 1},
    {125, {0.5f, 3, 2.8f}, {-18, 18, -16}, {0.1f, 5, 4}, kVolume, false, 1},
    {126, {0.5f, 3, 2}, {-18, 18, 16}, {0.1f, 5, 2}, kVolume, false, 1},
    {127, {0.5f, 3, 2.8f}, {-18, 18, 16}, {0.1f, 5, 2}, kVolume, false, 1},
};

constexpr int kNormalisationLength = 512;

}  // namespace

// CFilterKind dereferences the result unchecked, so each id it is instantiated with must keep a
// row in the table.
const CParametricEQ::Kind* FindFilterKind(AudioEffectId id) {
  if (id == 120) id = 122;
  for (const auto& k : kKinds)
    if (k.id == id) return &k;
  return nullptr;
}

CParametricEQ::CParametricEQ(const Kind& kind, const TAFXStreamInfo* stream) : CAudioEffect(0, 0x3, stream), kind_(kind) {
  SetEffectIdField(kind.id);
  DefineParameters();
  if (!kind.startsOn) SetOn(false);
}

int CParametricEQ::DefineParameters() {
  AddParameter(0, "frequency", kind_.frequency.minimum, kind_.frequency.maximum, kind_.frequency.def, 0);
  AddParameter(1, "damping", kind_.damping.minimum, kind_.damping.maximum, kind_.damping.def, 0);
  AddParameter(2, "quality", kind_.quality.minimum, kind_.quality.maximum, kind_.quality.def, 0);
  AddParameter(3, "volume", kind_.volume.minimum, kind_.volume.maximum, kind_.volume.def, 0);
  Reset();
  return 0;
}

bool CParametricEQ::IsActive() {
  if (!CAudioEffect::IsActive() || IsBypassed()) return false;
  // A centre gain within 0.1 dB of zero counts as flat. The exact comparison works for the gain
  // because a volume of 0 gives pow(10, 0), which is exactly 1.
  return damping_ < -0.1f || damping_ > 0.1f || gain_ != 1.0f;
}

const int32_t* CParametricEQ::SetGraphPoint(int index, float position) {
  // The returned list is a member, so the next call overwrites what an earlier caller still holds.
  changed_[0] = changed_[1] = -1;
  if (kind_.secondPoint < 0 || (index != 0 && index != 1)) return changed_;
  return SetGraphPosition(this, index == 0 ? 0 : kind_.secondPoint, position, changed_);
}

float CParametricEQ::GetGraphPoint(int index) {
  if (kind_.secondPoint < 0 || (index != 0 && index != 1)) return 0.0f;
  return GraphPositionOf(this, index == 0 ? 0 : kind_.secondPoint);
}

int CParametricEQ::OnLocalPlayStart() {
  // Made at construction for 44.1 kHz: a stream at another rate needs the
  // section designed anew, or every frequency moves with the rate.
  OnParametersChanged(-1);
  // This thread leaves the history alone: it raises the count, and ProcessBlock clears the history
  // when it takes the design.
  design_.Redesign([](Design& d) { ++d.restarts; });
  return 0;
}

void CParametricEQ::OnReset() {
  design_.Redesign([](Design& d) { ++d.restarts; });
}

int CParametricEQ::OnParametersChanged(int32_t) {
  // Volume is the last parameter defined, so without it the set is incomplete and there is nothing
  // to design from.
  if (FindParameterIndex(3) < 0) return 1;
  int32_t rate = 44100;
  GetProperty(1, &rate);
  design_.Redesign([&](Design& d) {
    const float volume = GetParameterValueById(3);
    // Cuts count three times: -12.5 gives -37.5 dB (gain about 0.013), while +12.5 stays 12.5 dB
    // (about 4.2).
    gain_ = std::pow(10.0f, 0.05f * (volume < 0 ? 3.0f * volume : volume));
    f0_ = 20.0f * std::pow(10.0f, GetParameterValueById(0));
    damping_ = GetParameterValueById(1);
    bandwidth_ = rx::dsp::EqBandwidth(damping_, f0_, GetParameterValueById(2));
    d.gain = gain_;
    d.damping = damping_;
    // Gain and damping are already stored, so a change of volume alone skips the costlier section
    // design. The initial -1 in `designed_` matches no real frequency, which forces the first
    // design.
    if (std::fabs(damping_ - designed_[2]) < 1e-6f && std::fabs(f0_ - designed_[0]) < 1e-6f &&
        std::fabs(bandwidth_ - designed_[1]) < 1e-6f && rate == designedRate_)
      return;
    if (rate <= 0) rate = 44100;
    DesignSection(rate, &d);
    designedRate_ = rate;
    designed_[0] = f0_;
    designed_[1] = bandwidth_;
    designed_[2] = damping_;
  });
  return 1;
}

void CParametricEQ::DesignSection(int32_t rate, Design* d) const {
  const float fs = static_cast<float>(rate);
  // A centre at or above Nyquist has no meaning for the section (its cosine
  // folds back): it stays below 0.45 of the rate, as the equaliser designs do.
  const float f0 = std::min(f0_, 0.45f * fs);
  const double K = std::pow(10.0, damping_ * 0.05);
  rx::dsp::EqFilterSection section{};
  float* w = section.w;
  w[0] = 1.0f;
  w[1] = -std::cos(6.28318f * f0 / fs);
  w[2] = std::exp(-6.28318f * bandwidth_ / fs);
  w[3] = w[1] * (w[2] + 1.0f);
  // The two weights sum to 1 and their ratio is K: 0 dB gives 0.5 and 0.5, +6 dB about 0.33 and
  // 0.67.
  w[4] = static_cast<float>(1.0 / (K + 1.0));
  w[5] = 1.0f - w[4];
  // The level is measured far from the centre, where the peak adds little. At 44.1 kHz the border
  // is 5512.5 Hz: a 2 kHz centre is measured at bin 255, an 8 kHz one at bin 0.
  const int bin = fs / 8.0f > f0 ? kNormalisationLength / 2 - 1 : 0;
  const float M = rx::dsp::SectionImpulseMagnitude(section, rx::dsp::EQ_PEAK, kNormalisationLength, bin);
  // The measurement needs w[0] at 1; an unusable magnitude leaves it there instead of dividing by
  // it.
  if (M > 0.0f && std::isfinite(M)) w[0] = 10000.0f / M / kNormalisationLength;
  std::copy(w, w + 6, d->w);
}

int CParametricEQ::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(block, bytes, buffers);
  if (check < 0) return check;
  if (!block) return 0;
  int32_t kind = 1;
  GetProperty(3, &kind);
  const bool isFloat = kind == 2;
  const int channels = (GetProcessingFormat() & 2) || GetProcessingFormat() == 0 ? 2 : 1;
  bool taken = false;
  const Design& d = design_.ForBlock(&taken);
  if (taken) {
    std::copy(d.w, d.w + 6, section_.w);
    // Entries 6 to 13 are the history; clearing them on every new design would interrupt the
    // filter at each parameter change.
    if (d.restarts != restarts_) std::fill(section_.w + 6, section_.w + 14, 0.0f);
    restarts_ = d.restarts;
  }
  const float gain = d.gain;
  // Same test as IsActive, but on the design taken, so the coefficients, gain and decision of a
  // block belong together.
  const bool audible = d.damping < -0.1f || d.damping > 0.1f || gain != 1.0f;
  const bool filter = CAudioEffect::IsActive() && !IsBypassed() && audible;
  const int32_t n = bytes / (isFloat ? 4 : 2);
  if (isFloat) {
    float* v = reinterpret_cast<float*>(block);
    for (int32_t i = 0; i < n; ++i) {
      float y = v[i];
      // Scaling to the 16-bit range lets both formats run the section at the same level. The index
      // modulo the channel count selects the history, so a block has to start on the first
      // channel.
      if (filter) y = rx::dsp::RunEqSection(section_, rx::dsp::EQ_PEAK, i % channels, y * 32768.0f) / 32768.0f;
      v[i] = gain != 1.0f ? y * gain : y;
    }
  } else {
    int16_t* v = reinterpret_cast<int16_t*>(block);
    for (int32_t i = 0; i < n; ++i) {
      float y = v[i];
      if (filter) y = rx::dsp::RunEqSection(section_, rx::dsp::EQ_PEAK, i % channels, y);
      if (gain != 1.0f) y *= gain;
      // Boosts can leave the 16-bit range: 40000 is held at 32767, since converting it directly
      // would be undefined.
      v[i] = static_cast<int16_t>(std::clamp(std::nearbyint(y), -32768.0f, 32767.0f));
    }
  }
  return 0;
}
