/*
 * Holds the parameters, presets and processing of the four-band dynamics effect. A parameter write
 * passes through SetParameterValueById, which may rewrite whole bands from a knob or a preset type
 * before the base class stores the value; OnParametersChanged then either raises change bits or
 * sends the band settings to the engine interface. UpdateEngine turns change bits into a rebuild
 * or a lighter refresh and keeps the delay in step. Audio goes through Process, which runs the
 * engine in place and afterwards takes the meter values. Presets lean on shared flags (the loading
 * parameter, skip_ and applyingPreset_) and on the order of their ids.
 */
#include "effects/dynamics/multiband_effect.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dynamics/dynamics_effects.h"
#include "effects/framework/parameter_rows.h"

namespace {

// kOrder1 is the first of three consecutive ids, 64 to 66, that the latency sum walks through.
// kCenter2 and kRatio4 mark where the tail of a preset begins and ends.
enum : int32_t {
  kQuality = 0, kFreq1 = 1, kFreq2 = 2, kFreq3 = 3, kFilterType = 6, kLinkFlag = 13, kDisPrevFlag = 14,
  kKnobBass = 110, kKnobMid = 111, kKnobHigh = 112, kPresetType = 115, kLoading = 116, kPrevLen = 141,
  kOrder1 = 64, kCenter2 = 24, kRatio4 = 41,
};

// Per band the first eight stems at 16 + 8 (b - 1), the last seven at 70 + 10 (b - 1).
int32_t BandId(int32_t stem, int32_t band) {
  // Stem 4 of band 3 is 16 + 16 + 4 = 36, "attack3"; stem 9 of band 4 is 70 + 30 + 1 = 101,
  // "comp_gain4". Bands count from 1, and nothing here checks the range.
  return stem < 8 ? 16 + 8 * (band - 1) + stem : 70 + 10 * (band - 1) + (stem - 8);
}
enum Stem : int32_t {
  kCenter = 0, kRatio = 1, kThreshold = 2, kThresGain = 3, kAttack = 4, kRelease = 5, kTyp = 6, kVolband = 7,
  kLimitThres = 8, kCompGain = 9, kExpanThres = 10, kExpanRatio = 11, kTimeMode = 12, kSoft = 13, kCompMode = 14,
};
// The four bands' settings, band after band, each in the order of a single
// band's dynamics: ids 16 + 8 (b - 1) for the first eight, 70 + 10 (b - 1)
// for the last seven.
constexpr ParamRow kBandParams[60] = {
    // band 1
    {16, "center1", -80, 0, -20, 0},
    {17, "ratio1", 0, 10, 1, 0},
    {18, "threshold1", -200, 0, -100, 0},
    {19, "thresgain1", 0, 200, 100, 0},
    {20, "attack1", 0, 10000, 25, 0},
    {21, "release1", 0, 10000, 200, 0},
    {22, "typ1", 0, 7, 1, 0},
    {23, "volband1", -20, 20, 0, 0},
    {70, "limit_thres1", -90, 0, -0.1f, 0},
    {71, "comp_gain1", -20, 20, 0, 0},
    {72, "expan_thres1", -100, 0, -40, 0},
    {73, "expan_ratio1", 0, 10, 1, 0},
    {74, "time_mode1", 1, 7, 6, 0},
    {75, "soft1", 1, 20, 1, 0},
    {76, "comp_mode1", 0, 47, 2, 0},
    // band 2
    {24, "center2", -80, 0, -20, 0},
    {25, "ratio2", 0, 10, 1, 0},
    {26, "threshold2", -200, 0, -100, 0},
    {27, "thresgain2", 0, 200, 100, 0},
    {28, "attack2", 0, 10000, 20, 0},
    {29, "release2", 0, 10000, 250, 0},
    {30, "typ2", 0, 7, 1, 0},
    {31, "volband2", -20, 20, 0, 0},
    {80, "limit_thres2", -90, 0, -0.1f, 0},
    {81, "comp_gain2", -20, 20, 0, 0},
    {82, "expan_thres2", -100, 0, -40, 0},
    {83, "expan_ratio2", 0, 10, 1, 0},
    {84, "time_mode2", 1, 7, 6, 0},
    {85, "soft2", 1, 20, 1, 0},
    {86, "comp_mode2", 0, 47, 2, 0},
    // band 3
    {32, "center3", -80, 0, -20, 0},
    {33, "ratio3", 0, 10, 1, 0},
    {34, "threshold3", -200, 0, -100, 0},
    {35, "thresgain3", 0, 200, 100, 0},
    {36, "attack3", 0, 10000, 20, 0},
    {37, "release3", 0, 10000, 500, 0},
    {38, "typ3", 0, 7, 1, 0},
    {39, "volband3", -20, 20, 0, 0},
    {90, "limit_thres3", -90, 0, -0.1f, 0},
    {91, "comp_gain3", -20, 20, 0, 0},
    {92, "expan_thres3", -100, 0, -40, 0},
    {93, "expan_ratio3", 0, 10, 1, 0},
    {94, "time_mode3", 1, 7, 6, 0},
    {95, "soft3", 1, 20, 1, 0},
    {96, "comp_mode3", 0, 47, 2, 0},
    // band 4
    {40, "center4", -80, 0, -20, 0},
    {41, "ratio4", 0, 10, 1, 0},
    {42, "threshold4", -200, 0, -100, 0},
    {43, "thresgain4", 0, 200, 100, 0},
    {44, "attack4", 0, 10000, 15, 0},
    {45, "release4", 0, 10000, 500, 0},
    {46, "typ4", 0, 7, 1, 0},
    {47, "volband4", -20, 20, 0, 0},
    {100, "limit_thres4", -90, 0, -0.1f, 0},
    {101, "comp_gain4", -20, 20, 0, 0},
    {102, "expan_thres4", -100, 0, -40, 0},
    {103, "expan_ratio4", 0, 10, 1, 0},
    {104, "time_mode4", 1, 7, 6, 0},
    {105, "soft4", 1, 20, 1, 0},
    {106, "comp_mode4", 0, 47, 2, 0},
};

// The engine interface asks for some of these by name, such as "vol", "PrevLen" and "FilterType",
// so a renamed row needs the same change there.
constexpr ParamRow kGlobals[] = {
    {115, "preset_type", 0, 2, 0, 0}, {116, "preset_loading_flag", 0, 1, 0, 1}, {110, "knob_bass", 0, 100, 0, 0},
    {111, "knob_mid", 0, 100, 0, 0},  {112, "knob_high", 0, 100, 0, 0},        {1, "freq1", 0, 20000, 200, 0},
    {2, "freq2", 0, 20000, 3000, 0},  {3, "freq3", 0, 20000, 10000, 0},        {0, "Quality", 0, 3, 1, 0},
    {4, "Flankensteilheit", 0, 150, 15, 0}, {5, "TwoChannelFlag", 0, 1, 1, 0}, {6, "FilterType", 0, 4, 2, 0},
    {7, "MuteFlag", 0, 1, 0, 0},      {8, "MuteChannel", 0, 4, 0, 0},          {9, "scalex1", 0, 2, 2, 0},
    {10, "scaley1", 0, 2, 1, 0},      {11, "vol", -20, 20, 0, 0},              {13, "LinkFlag", 0, 1, 1, 0},
    {14, "DisPrevFlag", 0, 1, 0, 0},  {12, "Band", 0, 4, 0, 0},                {140, "useoldfilterdesign", 0, 1, 0, 0},
    {141, "PrevLen", 0, 12000, 12000, 0}, {50, "SpektrMin", 1, 100000, 8, 0},  {51, "SpektrMax", 1, 100000, 8, 0},
};
constexpr ParamRow kTail[] = {
    {60, "faktor1", 0, 1000, 1, 0},          {61, "faktor2", 0, 1000, 1, 0},          {62, "faktor3", 0, 1000, 1, 0},
    {63, "faktor4", 0, 1000, 1, 0},          {64, "filterordnung1", 0, 1024, 61, 0},
    {65, "filterordnung2", 0, 1000, 13, 0},  {66, "filterordnung3", 0, 1000, 5, 0},
};

// The column order of each preset row, and SetParameterValueById depends on it: 115 comes first
// and raises the loading flag, 24 opens the tail and 41, the last, closes it.
constexpr int32_t kPresetIds[22] = {115, 110, 111, 112, 1, 2, 13, 24, 25, 82, 83, 81, 28, 29, 32, 33, 92, 93, 91, 36, 37, 41};
// A NaN cannot collide with a real setting, since 0 and negative numbers are valid ones. The
// constructor has to find it with std::isnan, because a NaN does not even equal itself.
constexpr float D = __builtin_nanf("");  // the declared default
struct Preset {
  const char* name;
  float v[22];
};
// Values from the eighth on (id 24 onwards) take effect for type 1 rows only. In type 0 rows the
// tail's zeros for "center2" and "ratio2" are dropped, which keeps the curve that the mid knob has
// just written; in the type 2 row the bands come from kTapeDecoder instead.
constexpr Preset kPresets[] = {
    {"None", {0, 0, 0, 0, 200, 5000, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxLoudness Smart", {0, 10, 10, 10, 100, 5000, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxLoudness Medium", {0, 25, 25, 25, 100, 5000, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxLoudness Hard", {0, 50, 50, 50, 100, 5000, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"Compression For Cars Pop", {0, 15, 15, 15, 200, 4000, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"Compression For Cars Instrumental", {0, 45, 45, 45, 400, 3300, 1, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"Party Sound Techno Songs", {0, 30, 0, 30, 35, 7000, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"Party Sound Soul/Disco Music", {0, 20, 0, 20, 150, 6000, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxBass", {0, 40, 0, 0, 100, 4000, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxSubbass", {0, 70, 0, 0, 30, 4000, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxPresence", {0, 0, 20, 0, 500, 3500, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"MaxTreble", {0, 0, 0, 50, 200, 7500, 0, 0, 0, D, D, D, D, D, D, D, D, D, D, D, D, 0}},
    {"Tape NR-B Decoder", {2, 0, 0, 0, 600, 3000, 0, -20, 1, -35, 1.47f, -10, D, D, -20, 0.87f, -40, 1.38f, -10, D, D, D}},
    {"DeEsser Moderate", {1, 0, 0, 0, 18000, 18000, 0, -25, 6, D, D, D, D, D, D, D, D, D, D, D, D, 1}},
    {"DeEsser Strong", {1, 0, 0, 0, 18000.1f, 18000, 0, -35.1f, 8, D, D, D, D, D, D, D, D, D, D, D, D, 3}},
};

// Per band: typ, center, ratio, attack, release, threshold, volband,
// comp_mode, expan_thres, expan_ratio, limit_thres, time_mode, soft, comp_gain.
constexpr int32_t kSettingStems[14] = {kTyp, kCenter, kRatio, kAttack, kRelease, kThreshold, kVolband,
                                       kCompMode, kExpanThres, kExpanRatio, kLimitThres, kTimeMode, kSoft, kCompGain};
// Rows are bands 1 to 4, columns follow kSettingStems. In a preset the tail then overwrites part
// of it: "DeEsser Moderate" ends with "center2" at -25 rather than -35.1, and "release2" at its
// declared 250 rather than 100.
constexpr float kDeEsser[4][14] = {
    {1, -10, 1, 20, 100, -100, 0, 1, 0, 1, 0, 3, 1, 0},
    {7, -35.1f, 8, 20, 100, -100, 0, 1, 0, 1, 0, 3, 1, 0},
    {1, -6, 2, 20, 100, -100, 0, 1, 0, 1, 0, 3, 1, 0},
    {7, -35, 3, 3.5f, 12.8825f, -100, 0, 1, 0, 1, 0, 3, 1, 0},
};
constexpr float kTapeDecoder[4][14] = {
    {1, -20, 1, 20, 20, -100, 0, 2, -40, 1, 0, 2, 1, 0},
    {1, -15, 1, 20, 20, -100, 0, 2, -60, 1.2f, 0, 2, 1, -9},
    {1, -15, 1, 20, 20, -100, 0, 2, -30, 1.45f, 0, 2, 1, -10},
    {1, -20, 1, 20, 20, -100, 0, 2, -35, 1.57f, 0, 2, 1, -10},
};

// The meter ids are in none of the parameter tables: reads and ranges are answered by the
// overrides below, and writes are dropped.
bool IsMeterId(int32_t id) { return (id >= 120 && id <= 127) || (id >= 130 && id <= 137); }

}  // namespace

// Takes the shortest look-ahead among the bands the filter type uses, capped at 12000, and adds
// the filters' share and 256. Type 1 uses bands 1 and 4, type 2 leaves out band 3, type 4 uses
// band 1 alone, and the others use all four. Each order is halved twice with truncation: the
// default 61 and 13 become 30 and 6, then 15 and 3, so type 2 gives d + 18 + 256.
int32_t MultibandDynamicsLatency(CAudioEffect* e, int32_t rate) {
  if (e == nullptr) return 0;
  const int32_t type = static_cast<int32_t>(e->GetParameterValueById(kFilterType));
  const int32_t preview = static_cast<int32_t>(e->GetParameterValueById(kPrevLen));
  const bool used[4] = {true, type != 1 && type != 4, type != 1 && type != 2 && type != 4, type != 4};
  int32_t d = 12000;
  for (int32_t b = 1; b <= 4; ++b) {
    if (!used[b - 1]) continue;
    d = std::min(d, AdvancedDynamicsLatency(rate, e->GetParameterValueById(BandId(kAttack, b)),
                                            e->GetParameterValueById(BandId(kRelease, b)), preview,
                                            static_cast<int32_t>(e->GetParameterValueById(BandId(kTimeMode, b))), 0));
  }
  int32_t h[3];
  for (int32_t k = 0; k < 3; ++k) h[k] = static_cast<int32_t>(e->GetParameterValueById(kOrder1 + k) * 0.5f);
  int32_t f = 0;
  if (type == 1) f = h[0] / 2;
  else if (type == 2) f = h[1] / 2 + h[0] / 2;
  else if (type == 3) f = h[2] / 2 + h[1] / 2 + h[0] / 2;
  return d + f + 256;
}

// The tables must be declared before the presets are built, because a preset's D entries are
// filled from the declared defaults. The closing reset is quiet so that construction does not
// bring up an engine through OnParametersChanged.
CMultibandDynAdv::CMultibandDynAdv(const TAFXStreamInfo* stream) : CEngineEffect(2, 5, stream, 1) {
  DeclareParameters(this, kGlobals);
  for (int32_t b = 0; b < 3; ++b) {
    static const char* const kNames[3] = {"kof1", "kof2", "kof3"};
    AddBufferParameter(b, kNames[b], 1024, nullptr, 0, 0);
  }
  DeclareParameters(this, kTail);
  AddStringParameter(43, "VelDynStatistikBuffer", 20000, nullptr, 0, 1);
  DeclareParameters(this, kBandParams);
  for (const Preset& p : kPresets) {
    float values[22];
    for (int i = 0; i < 22; ++i) {
      float mn = 0, mx = 0, def = 0;
      CAudioEffect::GetParameterRangeById(kPresetIds[i], &mn, &mx, &def);
      values[i] = std::isnan(p.v[i]) ? def : p.v[i];
    }
    AddPreset(p.name, values, kPresetIds, 22);
  }
  ResetQuietly();
}

// While suppress_ is set OnParametersChanged returns at once, so a reset does not reach the
// engine; the caller has to see to that afterwards.
void CMultibandDynAdv::ResetQuietly() {
  suppress_ = true;
  Reset();
  suppress_ = false;
}

bool CMultibandDynAdv::HasAudibleSetting(int) {
  for (int32_t id : {kKnobBass, kKnobMid, kKnobHigh, kPresetType})
    if (CAudioEffect::GetParameterValueById(id) > 0.0001f) return true;
  return false;
}

bool CMultibandDynAdv::GetParameterRangeById(int32_t id, float* mn, float* mx, float* def, int member, int occ) {
  if (!IsMeterId(id)) return CAudioEffect::GetParameterRangeById(id, mn, mx, def, member, occ);
  const bool level = id < 130;
  if (mn != nullptr) *mn = level ? -60.0f : 0.0f;
  if (mx != nullptr) *mx = level ? 0.0f : 10.0f;
  if (def != nullptr) *def = level ? -60.0f : 0.0f;
  return true;
}

// Even ids map to entries 0..3 and odd ids to 4..7: 124 reads levels_[2], the third band, and 125
// reads levels_[6]. Process writes entries 0..3.
float CMultibandDynAdv::GetParameterValueById(int32_t id, TAFXAutomationQuery* q, int member, int occ) {
  if (id >= 120 && id <= 127) return levels_[(id - 120) / 2 + 4 * ((id - 120) % 2)];
  if (id >= 130 && id <= 137) return reductions_[(id - 130) / 2 + 4 * ((id - 130) % 2)];
  return CAudioEffect::GetParameterValueById(id, q, member, occ);
}

// Turns one knob into a curve for its band; band 3 has no knob. At 0 the bass knob gives o = -10,
// hence ratio 1 and expander ratio 50 / 50 = 1, and the other two knobs also come out at 1. At 30
// the logarithm adds about -6.02, so o is -16.02, the ratio 1.6 and the expander ratio 50 / 43.98,
// about 1.14. x must stay above -30, where the logarithm is defined.
void CMultibandDynAdv::ApplyKnob(int32_t knob, float x) {
  static constexpr double kOffset[3] = {10.0, 15.0, 20.0};
  static constexpr float kRatioScale[3] = {-0.1f, -0.0666667f, -0.05f};
  static constexpr float kExpan[3] = {50.0f, 45.0f, 40.0f};
  static constexpr int32_t kBand[3] = {1, 2, 4};
  const int32_t k = knob - kKnobBass;
  const float o = static_cast<float>(-20.0 * std::log10(static_cast<double>(x) / 30.0 + 1.0) - kOffset[k]);
  const int32_t b = kBand[k];
  StoreQuietly(BandId(kRatio, b), o * kRatioScale[k]);
  StoreQuietly(BandId(kCenter, b), o);
  StoreQuietly(BandId(kExpanRatio, b), kExpan[k] / (o + 60.0f));
  StoreQuietly(BandId(kExpanThres, b), -60.0f);
  StoreQuietly(BandId(kCompGain, b), 0.0f);
}

void CMultibandDynAdv::StoreBandSettings(const float (*rows)[14]) {
  for (int32_t b = 1; b <= 4; ++b)
    for (int32_t s = 0; s < 14; ++s) StoreQuietly(BandId(kSettingStems[s], b), rows[b - 1][s]);
}

void CMultibandDynAdv::SetParameterValueById(int32_t id, float value, bool notify, bool clamp, int member,
                                             int occ) {
  if (IsMeterId(id)) return;
  // The type in force before this call, since the base class stores the new value only at the end.
  const int32_t t = static_cast<int32_t>(std::lround(CAudioEffect::GetParameterValueById(kPresetType)));
  const bool loading = CAudioEffect::GetParameterValueById(kLoading) > 0.5f;
  if (loading) {
    if (skip_ || id == kCenter2) {
      // The tail of a preset, "center2" to "ratio4": kept for de-esser
      // presets only.
      if (t == 1) StoreQuietly(id, value);
      // Stays set from "center2" until "ratio4" has passed, so the ids in between are caught as
      // well, whatever their numbers.
      skip_ = id != kRatio4;
      if (id == kRatio4) StoreQuietly(kLoading, 0.0f);
      return;
    }
  }
  switch (id) {
    case kFreq1: case kFreq2: case kFreq3:
      // Overrides what the caller asked for: under a de-esser or tape type, a frequency edited
      // outside a preset is stored without notice.
      notify = t == 0 || loading;
      break;
    case kKnobBass: case kKnobMid: case kKnobHigh:
      // Under types 1 and 2 the bands belong to the tables above, so a knob is merely stored.
      // Otherwise the band values are written before the base call below, and are in place when
      // the change is reported.
      if (t != 0) notify = false;
      else ApplyKnob(id, value);
      break;
    case kPresetType: {
      if (value > 0.5f && value < 1.5f) {
        // The reset has to come before the stores, or it would wipe them. It runs only when
        // leaving type 0; a change between types 1 and 2 writes over the present settings, while a
        // return to 0 resets everything.
        if (t == 0) ResetQuietly();
        StoreQuietly(kQuality, 2);
        StoreQuietly(kFilterType, 2);
        StoreBandSettings(kDeEsser);
      } else if (value > 1.5f && value < 2.5f) {
        if (t == 0) ResetQuietly();
        StoreQuietly(kQuality, 2);
        StoreBandSettings(kTapeDecoder);
      } else if (t == 1 || t == 2) {
        ResetQuietly();
      }
      // Only a preset being applied loads its tail; a type chosen on its
      // own must not leave the loading flag behind.
      StoreQuietly(kLoading, applyingPreset_ ? 1.0f : 0.0f);
      skip_ = false;
      break;
    }
    default:
      break;
  }
  CAudioEffect::SetParameterValueById(id, value, notify, clamp, member, occ);
}

void CMultibandDynAdv::ApplyPreset(int index, int ignored) {
  // The first set-up of the bands writes their values back: it must meet
  // the values before the preset, never the preset's own.
  CreateEngineInterface();
  applyingPreset_ = true;
  CAudioEffect::ApplyPreset(index, ignored);
  applyingPreset_ = false;
  // Covers a preset that never reaches "ratio4". With the flag left up, a later edit of "center2"
  // would be taken for the start of a tail and swallowed.
  if (CAudioEffect::GetParameterValueById(kLoading) > 0.5f) StoreQuietly(kLoading, 0.0f);
  skip_ = false;
}

AudioEffectPreset* CMultibandDynAdv::FindMatchingPreset(int* index) {
  for (int i = 0;; ++i) {
    AudioEffectPreset* p = GetPreset(i);
    if (p == nullptr) break;
    bool match = true;
    for (int k = 0; k < p->count && match; ++k) {
      const int32_t id = p->parameterIds[k];
      // Of the 22 preset ids this leaves the two frequencies and the link flag to compare, besides
      // the type and the knobs, as 115 and 110 to 112 lie above the limit and are passed over too.
      if (id >= 24 || p->valuePointers[k] == nullptr) continue;
      const double c = CAudioEffect::GetParameterValueById(id), v = *p->valuePointers[k];
      // Relative tolerance, absolute near zero. The de-esser presets differ by 18000.1 against
      // 18000, about 5.6e-6, which is enough to tell them apart.
      match = std::fabs(c) < 1e-6 ? std::fabs(c - v) <= 1e-6 : std::fabs(c - v) / std::fabs(c) <= 1e-6;
    }
    if (match) {
      if (index != nullptr) *index = i;
      return p;
    }
  }
  if (index != nullptr) *index = -1;
  return nullptr;
}

void CMultibandDynAdv::ClearMeters() {
  std::fill(levels_, levels_ + 8, -60.0f);  // silence on the dB meters
  std::fill(reductions_, reductions_ + 8, 0.0f);
}

int CMultibandDynAdv::OnLocalPlayStart() {
  ClearMeters();
  // Makes the first block of the new run start from silence instead of leftover input.
  if (interface_ != nullptr) interface_->RequestReset();
  return 0;
}

int CMultibandDynAdv::OnLocalPlayStop() {
  ClearMeters();
  return 0;
}


int32_t CMultibandDynAdv::StreamRateOr44100() {
  int32_t rate = 0;
  GetProperty(1, &rate);
  return rate > 0 ? rate : 44100;
}

// CheckLatency compares the reserve with the room in the delay line; the delay itself is fixed and
// does not follow the parameters.
bool CMultibandDynAdv::GetDelayRequirement(int32_t* delay, int32_t* reserve) {
  if (delay != nullptr) *delay = 12000;
  if (reserve != nullptr) *reserve = MultibandDynamicsLatency(this, StreamRateOr44100());
  return true;
}

int CMultibandDynAdv::GetLatency(void* query) {
  // With default filter settings this is at most 12274. The live delay for blocks of 2048 frames
  // is 12000 + 1024 + 4000 + 6144 + 2048 = 25216, so once the interface exists that one decides.
  int32_t latency = MultibandDynamicsLatency(this, StreamRateOr44100());
  // Without input read ahead of the block the band split's look-ahead
  // delays the output further: report what a chain must compensate.
  if (CreateEngineInterface() == 0 && interface_ != nullptr) latency = std::max(latency, interface_->LiveDelay());
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = latency;
    q->outputLatency = 256;
  }
  return latency;
}

int CMultibandDynAdv::Process(uint8_t* buffer, int32_t bytes) {
  int32_t channels = 0, frames = 0;
  bool asFloat = false;
  if (!RunEngineBlock(buffer, bytes, &channels, &asFloat, &frames)) return -2;
  CDSPEngine* e = interface_->Engine();
  float peaks[4] = {};
  interface_->GetBandLevels(peaks, 4);
  for (int32_t b = 0; b < 4; ++b) {
    AdvancedDynamicsProcessor* p = e->DynamicsProcessor(b);
    // The sign is turned round for display: a mean gain change of -3.5 dB shows as 3.5, and a gain
    // increase shows as 0.
    reductions_[b] = p != nullptr ? std::clamp(-p->State().run.meanGainChangeDb, 0.0f, 10.0f) : 0.0f;
    // The level meters read dB: -60 stands for silence.
    levels_[b] = peaks[b] > 0.001f ? std::clamp(20.0f * std::log10(peaks[b]), -60.0f, 0.0f) : -60.0f;
  }
  return 0;
}

int CMultibandDynAdv::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes == 0) return -3;
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CMultibandDynAdv::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  if (buffer == nullptr || bytes <= 0) return -3;
  // Comes before the activity check, so the buffer goes through this step even when the effect is
  // inactive and its processing is left out.
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CMultibandDynAdv::OpenDialog(EffectDialogContext*) {
  const int r = CreateEngineInterface();
  if (r < 0) return r;
  return 3;  // the interface has no dialog of its own: its 2 is reported as 3
}

// Settings that alter delays or filters become change bits, each within the 0x3F that UpdateEngine
// answers with a rebuild. A knob updates just its own band, the link flag does nothing here, and
// other ids refresh all bands unless a preset is still loading.
int CMultibandDynAdv::OnParametersChanged(int32_t id) {
  if (suppress_) return 0;
  if (CreateEngineInterface() < 0 || interface_ == nullptr) return 0;
  uint32_t bits = 0;
  if (id == kFreq1 || id == kFreq2 || id == kFreq3) bits = 0x20;
  else if (id == kFilterType) bits = 1;
  else if (id == kDisPrevFlag) bits = 0x10;
  else if (id == kPrevLen) bits = 2;
  for (int32_t b = 1; b <= 4; ++b) {
    if (id == BandId(kAttack, b)) bits = 4;
    if (id == BandId(kRelease, b)) bits = 8;
  }
  // Marked before the bits are applied, so that a set-up run by that step clears the mark instead
  // of leaving it behind.
  if (id == kFreq1 || id == kFreq2 || id == kFreq3 || id == kFilterType) interface_->MarkRestartPending();
  if (bits != 0) {
    ApplyParameterChangeBits(bits);
  } else if (id == kKnobBass || id == kKnobMid || id == kKnobHigh) {
    // The same knob-to-band mapping as kBand in ApplyKnob; the two must agree.
    interface_->UpdateBandStates(id == kKnobBass ? 1 : id == kKnobMid ? 2 : 4);
  } else if (id != kLinkFlag && CAudioEffect::GetParameterValueById(kLoading) <= 0.5f) {
    // The closing call of a preset: the bands play the preset, whose values
    // stay as it holds them (the set-up would rewrite a curve given by
    // type into its fitted form).
    interface_->UpdateBandStates(0, applyingPreset_);
  }
  return 1;
}

uint32_t CMultibandDynAdv::SetSwitchFlags(uint32_t word, bool notify) {
  const uint32_t answer = CAudioEffect::SetSwitchFlags(word, notify);
  // Read after the base call, so that the record picks up the new switches.
  if (interface_ != nullptr) (void)interface_->UpdateBandRecord();
  return answer;
}

// A filter type change arrives as bit 1: it rebuilds and, with bit 0 of the control word clear,
// answers 5. A crossover frequency arrives as 0x20: it rebuilds and designs the crossovers anew,
// but alone answers 0. Framework bit 0x40 without a rebuild refreshes the bands and keeps the
// filter taps.
int CMultibandDynAdv::UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) {
  if (interface_ == nullptr || interface_->Engine() == nullptr) return -4;
  const uint32_t c = control != nullptr ? *control : 0;
  const bool rebuild = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x8000003Fu) != 0;
  bool touched = rebuild && (changeBits & 0x20u) == 0;
  if (rebuild) {
    ReconfigureForStream();
    if ((changeBits & 0x20u) != 0) interface_->DesignCrossovers(false);
  } else if ((frameworkBits & 0x40u) != 0) {
    interface_->UpdateBandStates(0);
    interface_->DesignCrossovers(true);
    touched = true;
  }
  (void)interface_->UpdateBandRecord();
  // A new look-ahead moves the output: the live delay follows it.
  int32_t moved = 0;
  // While a reset is pending CheckLatency leaves moved at 0, so the padding is recomputed only
  // when the engine took over a delay.
  if (interface_->CheckLatency(&moved) == 0 && moved != 0) interface_->AlignToReportedLatency();
  return ((c & 1u) == 0 && touched) ? 5 : 0;
}
