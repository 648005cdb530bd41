/*
 * Runs two compressor racks from one set of methods, with the parameter ids and special cases
 * taken from a Kind chosen by the constructor. Knobs and rings are two views of the same effect:
 * moving a knob writes its parameter and reads the rings again, while moving a ring writes the
 * graph points and reads the knobs again. UpdateFromEffect brings everything in line with the
 * effect, and OnPower must run whenever the power button's check changes. Meter values go through
 * MeterPosition, whose scale depends on the Kind.
 */
#include "effectui/rack/compressor_unit.h"

#include <cmath>
#include <cstdio>

#include "effects/framework/control_scales.h"
#include "effects/framework/rack_support.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"

namespace rx {

namespace {

// The knob ids follow the order of enum Knob, not of the effect: here threshold is parameter 1 and
// ratio parameter 0.
const CCompressorModule::Kind& SimpleKind() {
  static const CCompressorModule::Kind k{kCompressorModule, 80, {1, 0, 2, 3, 4}, {6, 7, 8, 9}, 11, false};
  return k;
}

const CCompressorModule::Kind& AdvancedKind() {
  // Parameter 17, the left reduction, is also the one whose upper limit sets the meter scale in
  // MeterPosition.
  static const CCompressorModule::Kind k{kCompressorAdvancedModule, 237, {21, 22, 4, 5, 23}, {19, 20, 17, 18}, 17,
                                         true};
  return k;
}

// Indexed like Kind::meter and, below, like enum Knob; a change of order must be made in both
// places.
const char* const kMeterKeys[4] = {"PeakMeterLeft", "PeakMeterRight", "ReductionMeterLeft", "ReductionMeterRight"};
const char* const kKnobKeys[5] = {"TresholdKnb", "RatioKnb", "AttackKnb", "ReleaseKnb", "GainKnb"};

bool IsTimeKnob(int k) { return k == CCompressorModule::kAttack || k == CCompressorModule::kRelease; }

}  // namespace

CCompressorModule::CCompressorModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                     CDIB* builtLit)
    : CCompressorModule(SimpleKind(), normalSource, litSource, builtNormal, builtLit) {}

CCompressorModule::CCompressorModule(const Kind& kind, const CDIB* normalSource, const CDIB* litSource,
                                     CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("compressor", "border", normalSource, litSource, builtNormal, builtLit), kind_(kind) {}

CCompressorModule::~CCompressorModule() = default;

CCompressorAdvancedModule::CCompressorAdvancedModule(const CDIB* normalSource, const CDIB* litSource,
                                                     CDIB* builtNormal, CDIB* builtLit)
    : CCompressorModule(AdvancedKind(), normalSource, litSource, builtNormal, builtLit) {}

void CCompressorModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kind_.effect);
  CreateButton(&power_, "PowerBtn", JN_UniButton::kToggle, ids);
  // Starts as on. If the effect is missing or switched off, the closing UpdateFromEffect notices
  // the difference and runs OnPower to disable the A/B button and the rings.
  power_.SetCheck(1);
  presetButtonId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  CreateButton(&ab_, "ABBtn", JN_UniButton::kToggle, ids);
  TakeABSnapshots();
  CreateButton(&reset_, "ResetBtn", 0, ids);
  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);
  CreateText(&presetText_, "PresetTxt", "", 12, RGB(255, 255, 0), JN_Static::kTransparent, ids);
  for (int k = 0; k < kKnobs; ++k) CreateKnob(knobs_[k], kKnobKeys[k], 0, ids);
  if (CreateRingDisplay(&rings_, "SensorArea", effect_ ? effect_->GetEffectName() : "", ids))
    InitDualRing(effect_, &rings_);
  // One meter parameter without a range is enough to stop all metering, though the four meter
  // controls are still created.
  metersLive_ = true;
  for (int i = 0; i < 4; ++i) {
    float lo = 0, hi = 0, def = 0;
    if (!effect_ || !effect_->GetParameterRangeById(kind_.meter[i], &lo, &hi, &def)) metersLive_ = false;
    CreateMeter(&meters_[i], kMeterKeys[i], 240, i < 2 ? 3 : kind_.reductionStyle, ids);
  }
  UpdateFromEffect();
}

void CCompressorModule::AttachEffect() { effect_ = FindInChain(kind_.effect); }

void CCompressorModule::UpdateControlValues() {
  if (!effect_) return;
  for (int k = 0; k < kKnobs; ++k) {
    if (!knobs_[k]->GetSafeHwnd()) continue;
    const int32_t id = kind_.knob[k];
    // Must stay the inverse of OnKnobChanged: times use the attack law, the other knobs the
    // effect's own slider scale.
    knobs_[k]->SetPos(IsTimeKnob(k) ? AttackMsToKnob(GetParameter(id)) : GetSliderPosition(id));
  }
}

void CCompressorModule::UpdateRings() {
  if (!power_.GetCheck() || !rings_.GetSafeHwnd()) return;
  rings_.SetXValue(GetGraphPointSliderPosition(effect_, 0));
  rings_.SetYValue(GetGraphPointSliderPosition(effect_, 1));
}

void CCompressorModule::UpdateFromEffect() {
  // A missing effect counts as off, as does either of the two low switch bits.
  const int on = effect_ && !(GetSwitchFlags() & 0x3) ? 1 : 0;
  if (power_.GetSafeHwnd() && power_.GetCheck() != on) {
    power_.SetCheck(on);
    OnPower();
  }
  // The knobs follow the effect even while it is off; the rings and the preset name wait until it
  // is on.
  UpdateControlValues();
  if (power_.GetCheck()) {
    UpdateRings();
    presetText_.SetText(PresetText().c_str());
  }
}

void CCompressorModule::OnPower() {
  if (effect_) SwitchEffect(power_.GetCheck() ? TRUE : FALSE);
  if (power_.GetCheck()) {
    ab_.EnableWindow(TRUE);
    ab_.SetCheck(savedAB_);
    presetText_.SetText(PresetText().c_str());
    rings_.EnableWindow(TRUE);
  } else {
    // The A/B state is saved before the button is cleared and comes back at the next switch-on.
    // Running this branch twice in a row would save the cleared 0, so call OnPower only when the
    // power check has changed.
    savedAB_ = ab_.GetCheck();
    ab_.SetCheck(0);
    presetText_.SetText("");
    ResetMeters();
    ab_.EnableWindow(FALSE);
    rings_.EnableWindow(FALSE);
  }
}

// Does nothing for the simple kind, so callers needn't test which one they have.
void CCompressorModule::Request(int code) {
  if (kind_.advanced && effect_) (void)effect_->GetEngineObject(code, nullptr);
}

void CCompressorModule::ApplyPresetIndex(int index) {
  if (!effect_) return;
  effect_->ApplyPreset(index, 0);
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  UpdateControlValues();
  UpdateRings();
  const char* name = effect_->GetPresetDisplayNameAt(index);
  // A preset without a name shows as "User", the same text as settings changed by hand.
  presetText_.SetText(name && *name ? name : LoadResString(39999, "User"));
}

void CCompressorModule::Reset(int mode) {
  if (!effect_) return;
  if (mode == 4) effect_->Reset();
  if (mode == 2 && effect_->IsActive()) ApplyPresetIndex(0);
  if (mode == 1) ApplyPresetIndex(0);
}

BOOL CCompressorModule::OnCommand(WPARAM wParam, LPARAM) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  ApplyPresetIndex(preset);
  return TRUE;
}

void CCompressorModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int i = static_cast<int>(id);
  if (i == power_.GetDlgCtrlID()) {
    OnPower();
  } else if (i == preset_.GetDlgCtrlID()) {
    SwitchOnForChange(&power_);
    presetMenuBase_ = FirstPresetCommand() - 1;
    ShowPresetMenu(&preset_);
  } else if (i == ab_.GetDlgCtrlID()) {
    OnABButton(ab_.GetCheck());
  } else if (i == reset_.GetDlgCtrlID()) {
    // The advanced kind's button applies preset 1, whereas Reset(1) applies preset 0 for both
    // kinds.
    ApplyPresetIndex(kind_.advanced ? 1 : 0);
  }
}

BOOL CCompressorModule::OnKnobChanged(UINT id, int value) {
  if (!effect_ || !OwnsId(ControlIdCounters::kKnobs, id)) return FALSE;
  // Finds the knob by its control id; k ends at kKnobs when none matches, and the message is left
  // to others.
  int k = 0;
  while (k < kKnobs && knobs_[k]->GetDlgCtrlID() != static_cast<int>(id)) ++k;
  if (k == kKnobs) return FALSE;
  SwitchOnForChange(&power_);
  const int32_t param = kind_.knob[k];
  char tip[64];
  if (IsTimeKnob(k)) {
    const double ms = AttackKnobToMs(value);
    SetParameter(param, static_cast<float>(ms));
    std::snprintf(tip, sizeof tip, "%.2f ms", ms);
  } else {
    SetFromSliderPosition(param, value);
    // The tip reads the parameter back after the write, so it shows what the effect holds and not
    // the raw knob position. Ratio has no unit.
    std::snprintf(tip, sizeof tip, k == kRatio ? "%.2f" : "%.2f dB", GetParameter(param));
  }
  // Gain sends 2, threshold and ratio send 1, attack and release send 0.
  Request(k == kGain ? 2 : (k == kThreshold || k == kRatio) ? 1 : 0);
  ShowToolTipText(tip);
  UpdateRings();
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
  return TRUE;
}

BOOL CCompressorModule::OnControlChanged(void* control, int) {
  if (control != &rings_ || !effect_) return FALSE;
  SwitchOnForChange(&power_);
  SetGraphPointFromSliderPosition(effect_, 0, rings_.GetXValue());
  SetGraphPointFromSliderPosition(effect_, 1, rings_.GetYValue());
  // The knobs are read back from the effect after both graph points are written, as the ring
  // doesn't know their values.
  UpdateControlValues();
  Request(1);
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
  return TRUE;
}

int CCompressorModule::MeterPosition(int i, float value) {
  float lo = 0, hi = 0, def = 0;
  // Written as !(hi > lo) so that an empty range, which would divide by zero, and NaN limits are
  // refused too.
  if (!effect_ || i < 0 || i > 3 || !effect_->GetParameterRangeById(kind_.meter[i], &lo, &hi, &def) || !(hi > lo))
    return -1;
  // Linear over 240 steps: with a range of -60..0, a value of -15 gives 45 * 240 / 60 = 180.
  if (!kind_.advanced) return static_cast<int>((value - lo) * 240.0 / (hi - lo));
  float rlo = 0, rhi = 0, rdef = 0;
  (void)effect_->GetParameterRangeById(17, &rlo, &rhi, &rdef);
  const double r = std::trunc(rhi);
  // The span is widened by r, which leaves room above the range. With -60..0 and r = 12, a
  // stretched level of 1 lands on 60 * 240 / 72 = 200, and the last 40 steps cover the extra 12.
  if (i < 2) return static_cast<int>((StretchMeterLevel(value) - 1.0 - lo) * 240.0 / (hi - lo + r));
  // Shifted by r so that no reduction sits inside the scale: with a range of -12..12, 0 gives 12 *
  // 240 / 24 = 120, and -12 gives 0.
  return static_cast<int>((value + r) * 240.0 / (hi - lo));
}

void CCompressorModule::UpdateMeters() {
  if (!power_.GetCheck() || !metersLive_ || !effect_) return;
  for (int i = 0; i < 4; ++i) {
    if (!meters_[i].GetSafeHwnd()) continue;
    const int p = MeterPosition(i, GetParameter(kind_.meter[i]));
    // The simple kind leaves a meter as it is on a negative position, which includes the -1 for no
    // range; the advanced kind passes it on.
    if (p >= 0 || kind_.advanced) meters_[i].SetLevel(p);
  }
}

void CCompressorModule::ResetMeters() {
  // 120 is the middle of the 240 steps, the rest position of the advanced reduction meters; the
  // others rest at 0.
  for (int i = 0; i < 4; ++i)
    if (meters_[i].GetSafeHwnd()) meters_[i].SetLevel(kind_.advanced && i >= 2 ? 120 : 0);
}

}  // namespace rx
