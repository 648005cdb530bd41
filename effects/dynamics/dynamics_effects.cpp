/*
 * Two effects keep their settings as numbered parameters and pass audio blocks, in place, to an
 * engine interface that is built on first need. Playback enters through ProcessBlock and offline
 * work through DoProcess; both end in Process, which calls RunEngineBlock. UpdateEngine decides
 * from change bits whether the interface is refreshed or reconfigured for the stream. The latency
 * reported to a chain is the larger of a fixed or computed figure and the interface's live delay.
 * The declipper also measures its material through a hook that must be installed first; until then
 * MeasureClippingLevel gives -200.
 */
#include "effects/dynamics/dynamics_effects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "effects/framework/parameter_rows.h"

namespace {

// The columns are id, name, minimum, maximum, default and flags. The rows do not follow the id
// order, so code here addresses parameters by id, not by position. Ids 21 to 23 hold the knob
// positions, which GetEngineObject carries over to the working values; 24 remembers the knob gain
// last applied.
constexpr ParamRow kDynamicsParams[] = {
    {0, "center", -60, 0, -20, 0},          {1, "ratio", 0.2f, 5, 1, 0},
    {2, "threshold", -200, 0, -100, 0},     {3, "thresgain", 0, 200, 100, 0},
    {4, "attack", 0, 10000, 20, 0},         {5, "release", 0, 10000, 50, 0},
    {6, "typ", 0, 7, 7, 0},                 {10, "limit_thres", -80, 0, -0.1f, 0},
    {11, "comp_gain", -50, 50, 0, 0},       {12, "expan_thres", -100, 0, -40, 0},
    {13, "expan_ratio", 0, 10, 1, 0},       {14, "time_mode", 1, 7, 1, 0},
    {9, "soft", 1, 20, 1, 0},               {15, "comp_mode", 0, 47, 4, 0x400},
    {7, "volband", 1, 3, 2, 0},             {16, "DisPrevFlag", 0, 3, 1, 0},
    {30, "PrevLen", 0, 12000, 12000, 0},    {31, "Version", 0, 8920, 8900, 0x700},
    {17, "ReductionLeft", -15, 15, 0, 1},   {18, "ReductionRight", -15, 15, 0, 1},
    {19, "VolumeLeft", -90, 20, -90, 1},    {20, "VolumeRight", -90, 20, -90, 1},
    {21, "KnobThreshOld", -60, 0, -20, 0},  {22, "KnobRatioOld", 0.2f, 5, 1, 0},
    {23, "KnobGainOld", -25, 25, 0, 0},     {24, "KnobGainOldTemp", -25, 25, 0, 0},
};

// Position i here and in kColumnOfId means the same parameter, so a change to one list needs the
// same change in the other and in the count of 17.
constexpr int32_t kDynamicsPresetIds[17] = {21, 22, 23, 24, 6, 0, 1, 4, 5, 2, 10, 11, 12, 13, 14, 15, 9};
struct DynamicsPreset {
  const char* name;
  // typ, center, ratio, threshold, attack, release, soft, limit_thres,
  // comp_gain, expan_thres, expan_ratio, time_mode, comp_mode, KnobThreshOld,
  // KnobRatioOld, KnobGainOld, KnobGainOldTemp
  float v[17];
};
// In the leveler rows KnobRatioOld is the inverse of ratio, as 1 / 1.75 = 0.571429.
// GetEngineObject inverts knob ratios up to 1 again for typ 3, which brings back 1.75. The typ 1
// rows hold the same ratio twice, because there the knob value is copied as it is.
constexpr DynamicsPreset kDynamicsPresets[] = {
    {"Default", {3, -20, 1, -100, 20, 50, 1, -0.1f, 0, 0, 1, 1, 4, -20, 1, 0, 0}},
    {"Soft", {1, -20, 1.4f, -100, 20, 50, 1.53f, 0, 0, 0, 1, 2, 42, -20, 1.4f, 0, 0}},
    {"Medium", {1, -25, 1.6f, -100, 20, 50, 1.19f, 0, 0, 0, 1, 2, 42, -25, 1.6f, 0, 0}},
    {"Strong", {1, -40, 2.5f, -100, 20, 20, 1.15f, 0, 0, 0, 1, 2, 42, -40, 2.5f, 0, 0}},
    {"Limiter", {3, -20, 1, -100, 20, 50, 1, -0.1f, 0, 0, 1, 1, 4, -20, 1, 0, 0}},
    {"Leveler_Classic_Soft", {3, -30, 1.75f, -100, 10000, 10000, 5, 0, 3.6f, -60, 1.1f, 2, 4, -30, 0.571429f, 0, 0}},
    {"Leveler_Classic_Medium",
     {3, -27.5f, 3.75f, -100, 10000, 10000, 5, 0, 3.6f, -58, 1.185f, 2, 4, -27.5f, 0.266667f, 0, 0}},
    {"Leveler_Pop_Soft", {3, -41.5f, 2, -100, 10000, 10000, 5, 0, 2.25f, -54, 2.25f, 2, 4, -41.5f, 0.5f, 0, 0}},
    {"Leveler_Pop_Medium", {3, -43, 3.5f, -100, 10000, 10000, 5, 0, 2.59f, -57.5f, 2.6f, 2, 4, -43, 0.285714f, 0, 0}},
    {"Leveler_Pop_Strong", {3, -43.5f, 5, -100, 10000, 10000, 9, 0, 1.51f, -84, 1.5f, 2, 4, -43, 0.2f, 0, 0}},
    {"Leveler_Noisy_Tracks", {3, -30, 5, -100, 10000, 10000, 5, 0, 6.4f, -54, 1.87f, 2, 4, -30, 0.2f, 0, 0}},
    {"Leveler_Strong_Noisy_Tracks",
     {3, -31.4f, 5, -100, 10000, 10000, 5, 0, 6.7f, -45, 2.51f, 2, 4, -31.4f, 0.2f, 0, 0}},
    {"MP3_Expander", {3, 0, 1, -100, 50, 50, 4, 0, -11, -60, 1.2f, 2, 4, 0, 1, 0, 0}},
    {"Noise_Gate_Soft", {3, 0, 1, -50, 200, 5000, 1, 0, 0, 0, 1, 7, 4, 0, 1, 0, 0}},
    {"Noise_Gate_Strong", {3, 0, 1.1f, -40, 200.1f, 5000, 1, 0, 0, 0, 1, 7, 4, 0, 1, 0, 0}},
};
// The table lists the values in the order of its columns; the preset
// stores them in the order of kDynamicsPresetIds.
constexpr int32_t kColumnOfId[17] = {13, 14, 15, 16, 0, 1, 2, 4, 5, 3, 7, 8, 9, 10, 11, 12, 6};

// The presets cover ids 0 to 5; the measured level in 7 and the values from 10 up belong to no
// preset.
constexpr ParamRow kDeclipParams[] = {
    {0, "DeclipMaxClipSamples", 2, 100, 2, 0},
    {1, "DeclipOutputLevelScale", -15, 0, -0.5f, 0},
    // Material clipped after a gain change sits far below full scale: the
    // level reaches as low as the settings take it.
    {2, "DeclipClippingLevel", kDeclipMinLevelDb, 0, -0.1f, 0},
    {3, "DeclipFlagAdjustMaxLevelTo0dB", 0, 1, 1, 0},
    {4, "DeclipRemDigitalClippingFlag", 0, 2, 2, 0},
    {5, "DeclipSmooth", 0, 10, 1, 0},
    {6, "DeclipFlagInverse", 0, 1, 0, 1},
    {7, "DeclipClippingLevelFound", kDeclipMinLevelDb, 0.1f, 0.1f, 0},
    {10, "DeclipVolIn", -50, 12, -50, 1},
    {11, "DeclipVolInMax", -100, 12, -100, 1},
    {12, "DeclipVolOut", -50, 12, -50, 1},
    {13, "DeclipVolOutMax", -100, 12, -100, 1},
    {14, "DeclipClipping", -100, 12, 0, 1},
};
constexpr int32_t kDeclipPresetIds[6] = {0, 1, 2, 3, 4, 5};
struct DeclipPreset {
  const char* name;
  float v[6];  // NAN: the parameter's default
};
// NaN leaves 0 free as a real preset value. It compares unequal even to itself, so the test for it
// has to be std::isnan, not ==.
constexpr float kKeep = __builtin_nanf("");
constexpr DeclipPreset kDeclipPresets[] = {
    {"None", {3.01f, kKeep, kKeep, kKeep, kKeep, kKeep}},
    {"Default", {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}},
    {"Reduce Digital Clipping with 0 dB", {2, -1, -0.1f, kKeep, 1, kKeep}},
    {"Reduce Digital&Analogue Clipping with 0 dB (Voice)", {2, -1, -0.5f, kKeep, 2, kKeep}},
    {"Reduce Digital&Analogue Clipping with 0 dB (Classic Music)", {1, -1.5f, -1, kKeep, 0, kKeep}},
};

// The range limits are handed back only where the caller passes a pointer for them.
float DefaultOf(CAudioEffect* e, int32_t id, float* mn = nullptr, float* mx = nullptr) {
  float a = 0, b = 0, def = 0;
  e->GetParameterRangeById(id, &a, &b, &def);
  if (mn != nullptr) *mn = a;
  if (mx != nullptr) *mx = b;
  return def;
}

std::atomic<DeclipMaterialPeakHook> g_peakHook{nullptr};

// The processing format (property 11): bit 0 float, bit 1 stereo.

}  // namespace

// At 44100 Hz with attack 20 ms, release 50 ms, preview 12000, timeMode 1 and compMode 4, the
// shorter time gives 882 samples and the limiter adds 100, so the result is 982.
int32_t AdvancedDynamicsLatency(int32_t rate, float attackMs, float releaseMs, int32_t previewLength,
                                int32_t timeMode, int32_t compMode) {
  int32_t d = 0;
  if (timeMode == 1 || timeMode == 2 || timeMode == 3 || timeMode == 7) {
    const float a = static_cast<float>(rate) * attackMs * 0.001f;
    const float r = static_cast<float>(rate) * releaseMs * 0.001f;
    d = static_cast<int32_t>(std::min(a, r));
  }
  // Long times are cut here: the 10000 ms of the leveler presets would be 441000 samples at 44100
  // Hz. A negative preview length counts as 0, which removes the attack and release part but not
  // the limiter part added below.
  d = std::min({d, 12000, std::max(previewLength, 0)});
  if (timeMode != 3 && timeMode != 6 && (compMode & 4) != 0)
    d += -static_cast<int32_t>(static_cast<float>(rate) * (-100.0f / 44100.0f));
  return std::min(d, 12000);
}

// ---- CVelDynamics ----

CVelDynamics::CVelDynamics(AudioEffectId id, const TAFXStreamInfo* stream)
    : CEngineEffect(2, 0x30005, stream, 2), id_(id) {
  DeclareParameters(this, kDynamicsParams);
  AddStringParameter(41, "presetname", 25, nullptr, 0, 8);
  AddStringParameter(43, "VelDynStatistikBuffer", 2000, nullptr, 0, 1);
  for (const DynamicsPreset& p : kDynamicsPresets) {
    float values[17];
    // Reorders a table row into id order. For i = 9 the id is 2 (threshold) and the column is 3,
    // so "Noise_Gate_Soft" stores -50 there.
    for (int i = 0; i < 17; ++i) values[i] = p.v[kColumnOfId[i]];
    AddPreset(p.name, values, kDynamicsPresetIds, 17);
  }
  OnReset();
}

// Maps x linearly onto the parameter's range: x = 120 on point 1 gives -60 + 60 * 120 / 240 = -30.
// The result lists the changed ids and ends with -1; an index other than 0 or 1 gives an empty
// list. It points into this object, so the next call overwrites it.
const int32_t* CVelDynamics::SetGraphPoint(int index, float x) {
  changed_[0] = changed_[1] = -1;
  if (index != 0 && index != 1) return changed_;
  const int32_t id = index == 0 ? 22 : 21;
  float mn = 0, mx = 0;
  DefaultOf(this, id, &mn, &mx);
  graphX_[index] = x;
  SetParameterValueById(id, mn + (mx - mn) * x / 240.0f, true, true);
  changed_[0] = id;
  return changed_;
}

float CVelDynamics::GetGraphPoint(int index) {
  if (index != 0 && index != 1) return 0.0f;
  const int32_t id = index == 0 ? 22 : 21;
  float mn = 0, mx = 0;
  DefaultOf(this, id, &mn, &mx);
  // The inverse of SetGraphPoint, cut to a whole step: a threshold of -20 reads as 40 * 240 / 60 =
  // 160, and a point set at 100.5 reads back as 100. An empty range gives 0 instead of a division
  // by zero.
  return mx > mn ? std::trunc((GetParameterValueById(id) - mn) * 240.0f / (mx - mn)) : 0.0f;
}

// Puts the meters at rest: no gain change, and the output level at the bottom of its range.
void CVelDynamics::SetMeters() {
  SetParameterValueById(17, 0, true, true);
  SetParameterValueById(18, 0, true, true);
  SetParameterValueById(19, -90, true, true);
  SetParameterValueById(20, -90, true, true);
}

int CVelDynamics::OnLocalPlayStart() {
  SetMeters();
  // The meters are cleared even when this reports -4. No interface is made here; RunEngineBlock
  // does that with the first block.
  if (interface_ == nullptr) return -4;
  interface_->RequestReset();
  return 0;
}

int CVelDynamics::OnLocalPlayStop() {
  SetMeters();
  return 0;
}

int CVelDynamics::ConvertOldParameters() {
  float mode = std::round(GetParameterValueById(14));
  // Modes 1 to 3 become 4 to 6, so 2 turns into 5, and higher modes stay. A second call changes
  // nothing more, but a mode of 1 to 3 chosen afterwards would be moved too, so this belongs to
  // old settings alone.
  if (mode >= 1.0f && mode <= 3.0f) mode += 3.0f;
  SetParameterValueById(14, mode, true, true);
  return 0;
}

// The five parameters read here are the ones OnParametersChanged turns into bits 1, 2, 4 and 8;
// another input to the rule would need a bit there as well.
int32_t CVelDynamics::LatencyRule() {
  return AdvancedDynamicsLatency(CAECInterface::StreamRate(this), GetParameterValueById(4), GetParameterValueById(5),
                                 static_cast<int32_t>(GetParameterValueById(30)),
                                 static_cast<int32_t>(GetParameterValueById(14)),
                                 static_cast<int32_t>(GetParameterValueById(15)));
}

bool CVelDynamics::GetDelayRequirement(int32_t* delay, int32_t* reserve) {
  if (delay != nullptr) *delay = 12000;
  if (reserve != nullptr) *reserve = LatencyRule();
  return true;
}

int CVelDynamics::GetLatency(void* query) {
  const int32_t rule = LatencyRule();
  // The processor may hold longer than the rule says (the centred detector
  // holds twice): a chain must compensate what the output really shows.
  const int32_t d = std::max(rule, interface_ != nullptr ? interface_->LiveDelay() : 0);
  // The query may be null; the latency is then just the return value.
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = d;
    q->outputLatency = 0;
  }
  return d;
}

int CVelDynamics::GetEngineObject(int command, void**) {
  if (command < 1 || command > 3) return -1;
  // Command 3 succeeds before an interface is made, so it never creates an engine.
  if (command == 3) return 0;
  if (CreateEngineInterface() < 0 || interface_ == nullptr) return 0;  // without engine nothing happens
  const float t = GetParameterValueById(21), q = GetParameterValueById(22), g = GetParameterValueById(23);
  const int32_t typ = static_cast<int32_t>(GetParameterValueById(6));
  // Command 1 applies all the knobs, and typ decides where they go: the threshold becomes the
  // center (id 0) for typ 1 and 7, but the gate threshold (id 2) for typ 4, which ignores the
  // ratio. Other types change nothing and still return 0.
  if (command == 1) {
    switch (typ) {
      case 1: case 7:
        SetParameterValueById(0, t, true, true);
        SetParameterValueById(11, g, true, true);
        SetParameterValueById(1, q, true, true);
        interface_->UpdateState();
        // Storing the applied gain gives command 2 the base for its next difference.
        SetParameterValueById(24, g, true, true);
        break;
      case 3:
        interface_->SetEngineParameter(0, t);
        // Above 1 the knob works at a quarter of its travel: 5 gives 1 / (4 * 0.25 + 1) = 0.5. Up
        // to 1 it is a plain inverse, so 0.5 gives 2. Both branches meet at 1, so there is no
        // jump.
        interface_->SetEngineParameter(1, q > 1.0f ? 1.0f / ((q - 1.0f) * 0.25f + 1.0f) : 1.0f / q);
        interface_->UpdateState();
        break;
      case 4:
        SetParameterValueById(2, t, true, true);
        SetParameterValueById(11, g, true, true);
        interface_->UpdateState();
        SetParameterValueById(24, g, true, true);
        break;
      default:
        break;
    }
    return 0;
  }
  // The knob moves the make-up gain by its own difference.
  const float gain = typ == 1 ? g : interface_->GetEngineParameter(11) - GetParameterValueById(24) + g;
  interface_->SetEngineParameter(11, gain);
  interface_->UpdateState();
  // This must follow the calculation above, which needs the old value; without it the next call
  // would add the same difference again.
  SetParameterValueById(24, g, true, true);
  return 0;
}

int CVelDynamics::Process(uint8_t* buffer, int32_t bytes) {
  int32_t channels = 0, frames = 0;
  bool asFloat = false;
  if (!RunEngineBlock(buffer, bytes, &channels, &asFloat, &frames)) return -2;
  // The meters, without notification.
  CDSPEngine* e = interface_->Engine();
  // Without a dynamics processor the reduction meters keep their last value. Left and right get
  // the same figures, clamped to the ranges declared for them.
  if (AdvancedDynamicsProcessor* p = e->DynamicsProcessor(0)) {
    const float reduction = std::clamp(p->State().run.meanGainChangeDb, -15.0f, 15.0f);
    SetParameterValueById(17, reduction, false, true);
    SetParameterValueById(18, reduction, false, true);
  }
  const float level = std::clamp(e->DynamicsOutputLevel(), -90.0f, 20.0f);
  SetParameterValueById(19, level, false, true);
  SetParameterValueById(20, level, false, true);
  return 0;
}

int CVelDynamics::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes == 0) return -3;
  // An inactive effect reports success and leaves the buffer as it is.
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CVelDynamics::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  if (buffer == nullptr || bytes <= 0) return -3;
  // FillOfflineBlock comes before the active test, so it runs for a switched-off effect too; a
  // negative result ends the call and is passed on.
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CVelDynamics::OpenDialog(EffectDialogContext*) {
  if (CreateEngineInterface() < 0) return -2;
  return 2;  // the dynamics interface has no dialog of its own: 2 is reported as 2
}

// Translates a parameter id into the change bits UpdateEngine reads. Ids without a case here raise
// no bits.
int CVelDynamics::OnParametersChanged(int32_t id) {
  uint32_t bits = 0;
  switch (id) {
    case 4: bits = 4; break;
    case 5: bits = 8; break;
    case 14: case 15: bits = 1; break;
    case 30: bits = 2; break;
    case -3: bits = 0x10; break;
    default: break;
  }
  if (bits != 0) ApplyParameterChangeBits(bits);
  return 1;
}

// Bits 1 and 0x80000000 and the framework bits in 0x8038 reconfigure the interface. Preview,
// attack and release (bits 2, 4, 8) do so only for time modes below 4: an attack change in mode 2
// rebuilds, while in mode 5 it just counts as touched.
int CVelDynamics::UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) {
  const uint32_t c = control != nullptr ? *control : 0;
  const bool slow = GetParameterValueById(14) < 4.0f;
  const bool rebuild = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x80000001u) != 0 ||
                       ((changeBits & 0xEu) != 0 && slow);
  bool touched = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x8000000Fu) != 0;
  if ((changeBits & 0x10u) != 0 && interface_ != nullptr) {
    interface_->UpdateState();
    // A pure state refresh is not reported as a change, so the result is 0 even when the caller's
    // control word asks for one.
    touched = false;
  }
  if (rebuild) {
    // Only bit 0x80000000, the one AllocateEngine passes, may create the interface. With other
    // bits and no interface, ReconfigureForStream does nothing.
    if ((changeBits & 0x80000000u) != 0 && interface_ == nullptr && CreateEngineInterface() < 0) return -4;
    ReconfigureForStream();
  } else if ((frameworkBits & 0x40u) != 0 && interface_ != nullptr) {
    interface_->UpdateState();
  }
  // A new look-ahead moves the output: the live delay follows it.
  int32_t moved = 0;
  if (interface_ != nullptr && interface_->CheckLatency(&moved) == 0 && moved != 0) interface_->AlignToReportedLatency();
  // The caller gets 5 only if it set bit 2 in the control word; AllocateEngine passes 1 and so
  // gets 0 on success.
  return ((c & 2u) != 0 && touched) ? 5 : 0;
}

// ---- CAEDeclipper ----

void SetDeclipMaterialPeakHook(DeclipMaterialPeakHook hook) { g_peakHook.store(hook); }

float MeasureClippingLevel(CAudioEffect* declipper) {
  float peak = 0.0f;
  // The hook is loaded once, so the null test and the call use the same pointer even if another
  // thread replaces it in between.
  const DeclipMaterialPeakHook hook = g_peakHook.load();
  // The negated comparison turns away a NaN peak along with 0 and negative ones. A peak of 0.5
  // gives about -6.02 - 0.1 = -6.12 dB.
  if (hook == nullptr || !hook(declipper, &peak) || !(peak > 0.0f)) return -200.0f;
  return 20.0f * std::log10(peak) - 0.1f;
}

CAEDeclipper::CAEDeclipper(const TAFXStreamInfo* stream) : CEngineEffect(2, 5, stream, 2) {
  DeclareParameters(this, kDeclipParams);
  for (const DeclipPreset& p : kDeclipPresets) {
    float values[6];
    for (int i = 0; i < 6; ++i) {
      float mn = 0, mx = 0;
      // The ranges come from the parameters declared above, so DeclareParameters has to run before
      // this loop.
      const float def = DefaultOf(this, kDeclipPresetIds[i], &mn, &mx);
      // A preset value outside the parameter's range (the classic-music
      // preset asks for 1 sample, the minimum is 2) is brought inside.
      values[i] = std::isnan(p.v[i]) ? def : std::clamp(p.v[i], mn, mx);
    }
    AddPreset(p.name, values, kDeclipPresetIds, 6);
  }
  OnReset();
}

int CAEDeclipper::OnLocalPlayStart() {
  // The value is written back unchanged; the point of the call is the notification it asks for.
  SetParameterValueById(14, GetParameterValueById(14), true, true);
  if (interface_ != nullptr) interface_->RequestReset();
  return 0;
}

int CAEDeclipper::OnLocalPlayStop() {
  // The two maximum values, 11 and 13, are not part of this.
  for (int32_t id : {14, 10, 12}) SetParameterValueById(id, GetParameterValueById(id), true, true);
  return 0;
}

int CAEDeclipper::GetLatency(void* query) {
  // The blocks reach the engine as they are played, with nothing read ahead:
  // the engine's look-ahead then delays the output by more than the
  // declipper's own delay, and that is what a chain must compensate.
  int32_t latency = kDeclipDelay;
  // Asking for the latency can build the engine. If that fails, the declipper's own delay is still
  // reported.
  if (CreateEngineInterface() == 0 && interface_ != nullptr) latency = std::max(latency, interface_->LiveDelay());
  // The engine interface holds that delay back itself (its queue starts
  // with it in silence): a chain that muted an output-side latency on top
  // would cut the first frames of the material off.
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = latency;
    q->outputLatency = 0;
  }
  return latency;
}

int CAEDeclipper::GetEngineObject(int command, void**) {
  if (command < 1 || command > 3) return -1;
  if (CreateEngineInterface() < 0 || interface_ == nullptr) return -4;
  if (command == 1) {
    const float level = MeasureClippingLevel(this);
    // -200 stands for no material, and parameter 7 then keeps its former value. A found level goes
    // to 7, not to the working clipping level in 2.
    if (!(level > -200.0f)) return -2;
    SetParameterValueById(7, level, true, true);
    return 0;
  }
  interface_->SetMeterFeed(command == 2);
  return 0;
}

int CAEDeclipper::Process(uint8_t* buffer, int32_t bytes) {
  int32_t channels = 0, frames = 0;
  bool asFloat = false;
  return RunEngineBlock(buffer, bytes, &channels, &asFloat, &frames) ? 0 : -2;
}

int CAEDeclipper::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes == 0) return -3;
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CAEDeclipper::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  if (buffer == nullptr || bytes <= 0) return -3;
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  if (!IsActive()) return 0;
  return Process(buffer, bytes);
}

int CAEDeclipper::OpenDialog(EffectDialogContext*) {
  if (CreateEngineInterface() < 0) return -2;
  interface_->OpenDialog();
  return 3;
}

// Unlike the dynamics, this ignores the low change bits: just the framework bits in 0x8038 and bit
// 0x80000000 reconfigure the interface, and only the latter may create it.
int CAEDeclipper::UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) {
  const uint32_t c = control != nullptr ? *control : 0;
  const bool touched = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x80000000u) != 0;
  if (touched) {
    if (interface_ == nullptr && (changeBits & 0x80000000u) != 0 && CreateEngineInterface() < 0) return -4;
    ReconfigureForStream();
  }
  return ((c & 2u) != 0 && touched) ? 5 : 0;
}
