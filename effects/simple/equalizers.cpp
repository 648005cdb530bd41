/*
 * Filters audio through two equalizers, a parametric one with four bands and a volume, and a
 * graphic one with ten fixed frequencies. Both keep band settings beside filter sections, which
 * hold coefficients and running history together. The parametric one compares its parameters with
 * the last design at the start of a chain block and redesigns the bands that moved. The graphic
 * one designs when a parameter changes and hands the result to the blocks through design_. A rate
 * change redesigns every band in both, and play start clears the history.
 */
#include "effects/simple/equalizers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/eq/eq_curve.h"
#include "effects/framework/sample_fifo.h"
#include "engine/services/eq_kernels.h"

namespace {

using rx::dsp::EqBandParams;
using rx::dsp::EqFilterSection;

// Falls back to 44100 when the property is not delivered or is not positive, so the designs get a
// positive rate.
int32_t RateOf(CAudioEffect* e) {
  int32_t rate = 44100;
  e->GetProperty(1, &rate);
  return rate > 0 ? rate : 44100;
}

// Parameter ids of the parametric bands in processing order: Low, Mid1,
// Mid2, High; each gain, frequency, quality, function.
constexpr int32_t kParamBandBase[4] = {10, 30, 40, 20};

struct ParamPreset {
  const char* name;
  float v[17];  // ids 0, 10..13, 20..23, 30..33, 40..43; NaN: the declared default
};
// Marks a preset value to be filled from the declared default. NaN compares unequal even to
// itself, so it has to be found with isnan.
constexpr float D = __builtin_nanf("");
// The columns of the preset table in order: volume, then gain, frequency, quality and function of
// Low, High, Mid1 and Mid2. This is the order of the ids and not the processing order of
// kParamBandBase.
constexpr int32_t kParamPresetIds[17] = {0, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43};
constexpr ParamPreset kParamPresets[8] = {
    {"None", {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
    {"Bass Killer", {0, -15, 200, 1, 5, 0, 10000, 1, 2, 0, 300, 1, D, 0, 2000, 1, D}},
    {"Loudness", {0, 6, 100, 0.6f, 1, 4, 16000, 1, 2, 0, 1000, 1, D, 0, 5000, 1, D}},
    {"Phone", {2, -20, 800, 0.6f, 5, -12, 3000, 0.1f, 4, 0, 1000, 1, D, 0, 2000, 1, D}},
    {"Super Woofer", {0, 10, 30, 1, 1, 0, 10000, 1, 0, 0, 1000, 1, D, 0, 5000, 1, D}},
    {"Bass Boost", {-3, 10, 100, 1, 0, 0, 10000, 1, 0, 0, 1000, 1, D, 0, 5000, 1, D}},
    {"Mid Boost", {0, 0, 100, 1, 0, 0, 10000, 1, 0, 6, 1000, 0.7f, D, 0, 5000, 1, D}},
    {"Treble Boost", {0, 0, 100, 1, 0, 10, 16000, 1, 2, 0, 1000, 1, D, 0, 5000, 1, D}},
};

// Ten band gains in dB, then dbScale, in the order the graphic equalizer declares its parameters.
struct GraphicPreset {
  const char* name;
  float v[11];
};
constexpr GraphicPreset kGraphicPresets[15] = {
    {"None", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Loudness", {3.3f, 3.3f, 1.5f, 0, 0, 0, 1.5f, 1.5f, 3.3f, 5.2f, 1}},
    {"Hifi", {4.3f, 3.3f, 0, 0, 0, 0, 0, 0, 3.3f, 5.2f, 1}},
    {"Air", {0, 0, 0, 0, 0, 0, 0, 0, 5.2f, 7.3f, 1}},
    {"Max Bass", {5.2f, 5.2f, 2.5f, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Super Woofer", {9.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Phone", {-12.5f, -12.5f, -12.5f, 0, 7.3f, 8.8f, 7.3f, 0, -12.5f, -12.5f, 1}},
    {"Heavy", {0, 0, 3.3f, 5.2f, 6.3f, 6.3f, 4.3f, 0, 0, 0, 1}},
    {"Voice Only", {-12.5f, -12.5f, 0, 1.9f, 3.3f, 2.8f, 2.8f, 0, -2.9f, -12.5f, 1}},
    {"__Bass Only", {0, 0, -5.8f, -12.5f, -12.5f, -12.5f, -12.5f, -12.5f, -12.5f, -12.5f, 1}},
    {"Bass Res", {0, 6.8f, 1.9f, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Bass Smooth", {4.8f, -1.2f, -4.2f, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Treble", {0, 0, 0, 0, 0, 0, 1, 3, 5.2f, 0, 1}},
    {"Mid Suppress", {0, 0, 0, -2.9f, -7.6f, -5.5f, -1.8f, 0, 0, 0, 1}},
    {"Mid Boost", {0, 0, 1.3f, 3.3f, 3, 1.3f, 0, 0, 0, 0, 1}},
};

constexpr float kGraphicFrequencies[10] = {60, 170, 310, 600, 800, 1000, 3000, 6000, 12000, 16000};

}  // namespace

// Gives the peak in dB, with 1.0 as 0 dB for floats and 32767 for 16-bit. A 16-bit peak of 16384
// reads about -6 dB. Floats above 1.0 give positive values, and silence gives -100 without taking
// the logarithm of zero.
float BlockPeakDb(const uint8_t* block, int32_t bytes, bool isFloat) {
  float peak = 0.0f;
  if (isFloat) {
    const float* v = reinterpret_cast<const float*>(block);
    for (int32_t i = 0; i < bytes / 4; ++i) peak = std::max(peak, std::fabs(v[i]));
  } else {
    const int16_t* v = reinterpret_cast<const int16_t*>(block);
    int32_t m = 0;
    // -32768 counts as 32767, so a 16-bit block cannot read above 0 dB.
    for (int32_t i = 0; i < bytes / 2; ++i) m = std::max(m, v[i] == -32768 ? 32767 : std::abs(static_cast<int32_t>(v[i])));
    peak = static_cast<float>(m) / 32767.0f;
  }
  return peak >= 1e-6f ? 20.0f * std::log10(peak) : -100.0f;
}

// ---------------------------------------------------------------------------

CParamEQ::CParamEQ(const TAFXStreamInfo* stream) : CAudioEffect(2, 0x30003, stream) {
  SetEffectIdField(102);
  AddParameter(0, "Volume", -20, 20, 0, 0);
  AddParameter(5, "VolMeterIn", -100, 10, -100, 1);
  AddParameter(6, "VolMeterOut", -100, 10, -100, 1);
  // Declaration order: Low, High, Mid1, Mid2.
  const struct {
    int32_t base;
    const char* name;
    float frequency, function;
  } kDeclared[4] = {{10, "Low", 100, 1}, {20, "High", 10000, 2}, {30, "Mid1", 1000, 0}, {40, "Mid2", 5000, 0}};
  // Builds names such as "GainLow"; the base plus 0 to 3 gives gain, frequency, quality and
  // function, the layout the other methods rely on.
  for (const auto& d : kDeclared) {
    char name[32];
    std::snprintf(name, sizeof name, "Gain%s", d.name);
    AddParameter(d.base, name, -20, 20, 0, 0);
    std::snprintf(name, sizeof name, "Freq%s", d.name);
    AddParameter(d.base + 1, name, 10, 22000, d.frequency, 0);
    std::snprintf(name, sizeof name, "Qual%s", d.name);
    AddParameter(d.base + 2, name, 0.1f, 10, 1, 0);
    std::snprintf(name, sizeof name, "Func%s", d.name);
    AddParameter(d.base + 3, name, 0, 10, d.function, 0);
  }
  // Has to follow the declarations, because the gaps are filled from the declared ranges. "Bass
  // Killer" leaves the functions of Mid1 and Mid2 open, and both become 0.
  for (const ParamPreset& p : kParamPresets) {
    float values[17];
    for (int i = 0; i < 17; ++i) {
      float lo, hi, def;
      values[i] = p.v[i];
      if (std::isnan(values[i]) && GetParameterRangeById(kParamPresetIds[i], &lo, &hi, &def)) values[i] = def;
    }
    AddPreset(p.name, values, kParamPresetIds, 17);
  }
  Reset();
  // Forced, since no band has been designed yet and a comparison with bands_ would mean nothing.
  UpdateCoefficients(true);
}

// Designs one band at a time into the first set and copies it to the others, so each work buffer
// is filtered by the same curve. Unchanged bands are skipped unless force is set; bands is both
// the record to compare with and the input of the design.
void CParamEQ::DesignBands(bool force, EqBandParams* bands, EqFilterSection (*sets)[kBands], int setCount) {
  const int32_t rate = RateOf(this);
  for (int b = 0; b < kBands; ++b) {
    const int32_t base = kParamBandBase[b];
    EqBandParams now{GetParameterValueById(base), GetParameterValueById(base + 1), GetParameterValueById(base + 2),
                     static_cast<int32_t>(GetParameterValueById(base + 3))};
    const EqBandParams& was = bands[b];
    if (!force && now.gain == was.gain && now.frequency == was.frequency && now.quality == was.quality &&
        now.type == was.type)
      continue;
    bands[b] = now;
    rx::dsp::DesignEQBands(&bands[b], &sets[0][b], 1, rate);
    for (int s = 1; s < setCount; ++s) sets[s][b] = sets[0][b];
  }
}

// The blocks design their own bands (on the stack, from the parameters), so
// no other thread ever writes what they run and nothing waits.
void CParamEQ::UpdateCoefficients(bool force) {
  const int32_t rate = RateOf(this);
  // Coefficients depend on the rate, so equal band settings do not mean an equal design after a
  // rate change.
  if (rate != designedRate_) force = true;
  designedRate_ = rate;
  DesignBands(force, bands_, sets_, kStateSets);
}

// Asks the parameters and not bands_, so an edit counts before a block has designed it. A volume
// more than 0.0001 dB from zero is enough even with flat bands.
bool CParamEQ::IsActive() {
  if (IsBypassed() || !CAudioEffect::IsActive()) return false;
  EqBandParams now[kBands];
  for (int b = 0; b < kBands; ++b)
    now[b] = {GetParameterValueById(kParamBandBase[b]), 0, 0,
              static_cast<int32_t>(GetParameterValueById(kParamBandBase[b] + 3))};
  return rx::EqBandsActive(now, kBands) || std::fabs(GetParameterValueById(0)) > 0.0001f;
}

float CParamEQ::GetParameterValueById(int32_t id, TAFXAutomationQuery* query, int memberId, int occurrence) {
  // The blocks write the levels to these atomics and not to the parameters, so the two meter ids
  // are answered here.
  if (id == 5) return meterIn_.load(std::memory_order_relaxed);
  if (id == 6) return meterOut_.load(std::memory_order_relaxed);
  return CAudioEffect::GetParameterValueById(id, query, memberId, occurrence);
}

int CParamEQ::OnLocalPlayStart() {
  meterIn_.store(-100.0f, std::memory_order_relaxed);
  meterOut_.store(-100.0f, std::memory_order_relaxed);
  // Comes before the copies below, which carry the new coefficients to the other sets along with
  // the cleared history.
  UpdateCoefficients(false);  // a stream at another rate than the last design
  rx::ResetFilterStates(sets_[0], kBands, 3);
  for (int s = 1; s < kStateSets; ++s) std::copy(sets_[0], sets_[0] + kBands, sets_[s]);
  return 0;
}

int CParamEQ::OnLocalPlayStop() {
  meterIn_.store(-100.0f, std::memory_order_relaxed);
  meterOut_.store(-100.0f, std::memory_order_relaxed);
  return 0;
}

// Fills the curve view that *record points to, for command 1; other commands give -10 and a null
// pointer gives -1.
int CParamEQ::GetEngineObject(int command, void** record) {
  if (command != 1) return -10;
  if (!record || !*record) return -1;
  // A block of its own from the bands as they stand, apart from what the
  // blocks run; bands that are not heard take no part, as in the dialogs.
  rx::dsp::EqDesignBlock block{};
  for (int b = 0; b < kBands; ++b) {
    const int32_t base = kParamBandBase[b];
    const EqBandParams p{GetParameterValueById(base), GetParameterValueById(base + 1),
                         GetParameterValueById(base + 2), static_cast<int32_t>(GetParameterValueById(base + 3))};
    // A band at 0 dB changes nothing, except that low and high pass filter whatever their gain.
    // The records are packed, so their index is not the band number.
    if (p.gain == 0.0f && p.type != rx::dsp::EQ_LOW_PASS && p.type != rx::dsp::EQ_HIGH_PASS) continue;
    rx::dsp::EqDesignRecord& r = block.records[block.count];
    r.frequency = p.frequency;
    r.gain = p.gain;
    r.bandwidth = rx::dsp::EqBandwidth(p.gain, p.frequency, p.quality);
    block.types[block.count++] = p.type;
  }
  const float volume = GetParameterValueById(0);
  // Turns dB into a factor: -20 dB becomes 0.1 and 6 dB about 2.
  block.volume = std::pow(10.0f, volume / 20.0f);
  block.displayLevel = volume;
  rx::eq::DesignEqBlock(&block, nullptr, RateOf(this), nullptr, static_cast<rx::eq::EqCurveView*>(*record));
  return 0;
}

// Without work buffers the block is filtered in place as interleaved stereo, using the first state
// set. With them, each buffer has a set of its own, because its filters continue from their
// history in the previous block. The input meter is taken before the filters run and the output
// meter after.
int CParamEQ::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(block, bytes, buffers);
  if (check < 0) return check;
  int32_t kind = 1;
  GetProperty(3, &kind);
  const bool isFloat = kind == 2;
  // The bands and the volume hold for the whole chain block: a piece after
  // an edit would play it on part of the block only.
  if (settingsGate_.FirstInBlock()) {
    UpdateCoefficients(false);
    blockVolume_ = GetParameterValueById(0);
  }
  const float volume = blockVolume_;
  // The meters are plain stores the dialogs read: a parameter's setter
  // would mark the effect edited and may start an engine, which a block
  // must never do.
  if (!buffers) {
    meterIn_.store(BlockPeakDb(block, bytes, isFloat), std::memory_order_relaxed);
    EqFilterSection* sections[kBands] = {&sets_[0][0], &sets_[0][1], &sets_[0][2], &sets_[0][3]};
    if (isFloat)
      rx::ProcessEQBandsFloat(sections, bands_, kBands, reinterpret_cast<float*>(block), bytes / 8, 2, volume);
    else
      rx::ProcessEQBands16(sections, bands_, kBands, reinterpret_cast<int16_t*>(block), bytes / 4, 2, volume);
    meterOut_.store(BlockPeakDb(block, bytes, isFloat), std::memory_order_relaxed);
    return 0;
  }
  // Keeps k inside sets_, which has kStateSets entries.
  const int count = std::min(buffers->ChannelCount(), kStateSets);
  auto peakOfAll = [&] {
    if (count == 0) return -100.0f;
    // Bounds the level to -140 to 20 dB before the meter stores it; with no buffers the meter
    // rests at -100.
    return static_cast<float>(std::clamp(buffers->GetPeakDb(isFloat), -140.0, 20.0));
  };
  meterIn_.store(peakOfAll(), std::memory_order_relaxed);
  int32_t format = GetProcessingFormat();
  // Bit 2 of the format means two values per frame in each buffer. Then 4096 bytes of floats are
  // 1024 values and 512 frames, otherwise 1024 frames.
  const int channels = (format & 2) ? 2 : 1;
  const int32_t frames = (isFloat ? bytes / 4 : bytes / 2) / channels;
  for (int k = 0; k < count; ++k) {
    uint8_t* data = buffers->Get(k);
    // A missing buffer is passed over and its filter history stays as it was.
    if (!data) continue;
    EqFilterSection* sections[kBands] = {&sets_[k][0], &sets_[k][1], &sets_[k][2], &sets_[k][3]};
    if (isFloat)
      rx::ProcessEQBandsFloat(sections, bands_, kBands, reinterpret_cast<float*>(data), frames, channels, volume);
    else
      rx::ProcessEQBands16(sections, bands_, kBands, reinterpret_cast<int16_t*>(data), frames, channels, volume);
  }
  meterOut_.store(peakOfAll(), std::memory_order_relaxed);
  return 0;
}

// ---------------------------------------------------------------------------

CGraphicEQ::CGraphicEQ(const TAFXStreamInfo* stream) : CAudioEffect(2, 0x3, stream) {
  SetEffectIdField(101);
  for (int b = 0; b < kBands; ++b) {
    // The lowest band gets function 1 and the highest 2, as the parametric Low and High do by
    // default; the eight between get 0.
    bands_[b] = {0.0f, kGraphicFrequencies[b], 1.0f, b == 0 ? 1 : b == 9 ? 2 : 0};
    char name[32];
    std::snprintf(name, sizeof name, "eq band %d", b);
    AddParameter(b, name, -12.5f, 12.5f, 0, 0);
  }
  // Multiplies every band gain, so a slider at 12.5 with a scale of 1.6 reaches 20 dB.
  AddParameter(10, "dbScale", 0.4f, 1.6f, 1.0f, 0);
  designedRate_ = RateOf(this);
  rx::dsp::DesignEQBands(bands_, designed_, kBands, designedRate_);
  // Gives the first block a design even if no parameter changes before it.
  Publish();
  float lo, hi, def;
  if (GetParameterRangeById(0, &lo, &hi, &def))
    for (const GraphicPreset& p : kGraphicPresets) AddPresetValues(p.name, p.v, 11);
  Reset();
}

// Hands over the bands and sections of the settings side. It leaves the restart count alone, so a
// curve edit does not by itself clear the filter history.
void CGraphicEQ::Publish() {
  audible_ = rx::EqBandsActive(bands_, kBands);
  design_.Redesign([this](Design& d) {
    std::copy(bands_, bands_ + kBands, d.bands);
    std::copy(designed_, designed_ + kBands, d.sections);
  });
}

bool CGraphicEQ::IsActive() {
  if (IsBypassed() || !CAudioEffect::IsActive()) return false;
  // Uses the answer worked out at the last Publish, when the scaled gains were at hand.
  return audible_;
}

int CGraphicEQ::OnLocalPlayStart() {
  // A stream at another rate than the last design moves every band.
  if (const int32_t rate = RateOf(this); rate != designedRate_) {
    designedRate_ = rate;
    rx::dsp::DesignEQBands(bands_, designed_, kBands, rate);
    Publish();
  }
  // The history belongs to the blocks, so this only raises a count and the next block to take the
  // design clears it. Several starts before that block lead to one clearing.
  design_.Redesign([](Design& d) { ++d.restarts; });
  return 0;
}

int CGraphicEQ::OnParametersChanged(int32_t id) {
  // Until the constructor has declared dbScale there is no scale to apply, so a change reported
  // that early is left alone.
  if (FindParameterIndex(10) < 0) return 1;
  const float scale = GetParameterValueById(10);
  const int32_t rate = RateOf(this);
  // The scale, the rate and -1 each touch every band; any other valid id redesigns its own band
  // only. With a scale of 1.5 a slider at 4 dB is designed as 6 dB.
  if (id == -1 || id == 10 || rate != designedRate_) {
    designedRate_ = rate;
    for (int b = 0; b < kBands; ++b) bands_[b].gain = GetParameterValueById(b) * scale;
    rx::dsp::DesignEQBands(bands_, designed_, kBands, rate);
  } else if (id >= 0 && id < kBands) {
    bands_[id].gain = GetParameterValueById(id) * scale;
    rx::dsp::DesignEQBands(&bands_[id], &designed_[id], 1, rate);
  }
  Publish();
  return 1;
}

// Runs on its own copies, running_ and sections_, which change only when a new design is taken.
// The block is handled as interleaved stereo, so a frame is 8 bytes of floats or 4 bytes of 16-bit
// values.
int CGraphicEQ::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(block, bytes, buffers);
  if (check < 0) return check;
  if (!block) return 0;
  int32_t kind = 1;
  GetProperty(3, &kind);
  bool taken = false;
  const Design& d = design_.ForBlock(&taken);
  if (taken) {
    // The coefficients are the first six words; the rest is this block's history.
    std::copy(d.bands, d.bands + kBands, running_);
    // Copying whole sections would overwrite the history and break the sound at each edit.
    for (int b = 0; b < kBands; ++b) std::copy(d.sections[b].w, d.sections[b].w + 6, sections_[b].w);
    // Compared for inequality, so the block needs to write nothing back to the design.
    if (d.restarts != restarts_) rx::ResetFilterStates(sections_, kBands, 3);
    restarts_ = d.restarts;
  }
  EqFilterSection* sections[kBands];
  for (int b = 0; b < kBands; ++b) sections[b] = &sections_[b];
  // The last argument is the volume in dB; 0 leaves the level to the bands, as this equalizer has
  // no volume parameter.
  if (kind == 2)
    rx::ProcessEQBandsFloat(sections, running_, kBands, reinterpret_cast<float*>(block), bytes / 8, 2, 0.0f);
  else
    rx::ProcessEQBands16(sections, running_, kBands, reinterpret_cast<int16_t*>(block), bytes / 4, 2, 0.0f);
  return 0;
}
