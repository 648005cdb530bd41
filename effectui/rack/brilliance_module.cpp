/*
 * Builds and runs a rack module by passing state between its controls and one effect in both
 * directions. Create makes the controls and ends in UpdateFromEffect, which pulls switch state,
 * strength, modes and preset name out of the effect. User actions go the other way: the handlers
 * first lift a bypass through SwitchOnBeforeChange, then write the parameter or preset. The
 * spectra have a path of their own, in which RedrawSpectra asks OnControlChanged for both curves
 * and UpdateMeters limits how often that happens on refresh.
 */
#include "effectui/rack/brilliance_module.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "effects/framework/audio_parameter.h"
#include "effects/framework/control_scales.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"

namespace rx {

namespace {

constexpr int32_t kStrength = 2;
constexpr int32_t kOriginalPhase = 4;
constexpr int32_t kFilterMode = 7;
constexpr int32_t kInputSpectrum = 13;
constexpr int32_t kOutputSpectrum = 30;
// The analysis the two spectrum buffers hold: half of it per curve.
constexpr int kAnalysisSize = 4096;

}  // namespace

CBrillianceEnhancerModule::CBrillianceEnhancerModule(const CDIB* normalSource, const CDIB* litSource,
                                                     CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("BrillianceEnhancer", "border", normalSource, litSource, builtNormal, builtLit) {}

CBrillianceEnhancerModule::~CBrillianceEnhancerModule() = default;

void CBrillianceEnhancerModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit,
                                       ControlIdCounters* ids) {
  // Cleared so that the UpdateFromEffect at the end draws the spectra at once, even if an earlier
  // refresh was less than 100 ms ago.
  refreshed_ = false;
  BeginCreate(chain, rack, normal, lit, kEffectId);
  // While the module is open the effect keeps analysing, even at strength 0.
  if (effect_) effect_->AddCapabilityFlags(0x4000);
  CreateButton(&bypass_, "BypassBtn", JN_UniButton::kToggle, ids);
  // Starts as bypassed. If the effect is in fact on, UpdateFromEffect sees the difference and runs
  // OnBypass, which fills in the texts.
  bypass_.SetCheck(1);
  presetButtonId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  CreateButton(&reset_, "ResetBtn", 0, ids);
  CreateButton(&quality_, "HighQuality", JN_UniButton::kToggle, ids);
  CreateButton(&soft_, "Soft", JN_UniButton::kToggle, ids);
  const int displayId = TakeDisplayId(ids);
  RECT r{};
  // The window starts at 1 x 1 and gets its real place from MoveWindow below; if the layout has no
  // rectangle for it, it stays that small and has no curves set up.
  if (display_.Create("SpectrumDisplay", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, parent_,
                      static_cast<UINT>(displayId)) &&
      ControlRect("SpectrumDisplay", &r)) {
    // The frequency axis ends at half the sample rate. If the rate can't be read or isn't
    // positive, 44100 stands in, giving an axis of 0 to 22050.
    int32_t rate = 44100;
    if (effect_ && (effect_->GetProperty(1, &rate) < 0 || rate <= 0)) rate = 44100;
    if (effect_) {
      display_.Setup(0, 0, 0.0, rate / 2.0, -80.0, 0.0, normal_, r);
      // The engine hands over gains and magnitudes; the level axis is in dB.
      display_.SetAxisMode(1, HV_Freehand::kAxisDb, false);
      display_.SetCurveLegend(0, 0, RGB(0, 0, 255), 1.0f, "In", "");
      display_.SetCurveLegend(1, 0, RGB(240, 240, 0), 1.0f, "Out", "");
      display_.SetGrid(2000.0, 10.0);
    }
    display_.MoveWindow(&r, FALSE);
  }
  ReadPresetMenuStyle();
  // The menu lists presets from preset 1.
  ReservePresetIds(ids, true);
  CreateText(&presetText_, "PresetTxt", GetPresetName().c_str(), 12, RGB(255, 255, 0), JN_Static::kTransparent, ids);
  CreateText(&strengthText_, "EnhancerTxt", "", 12, RGB(255, 255, 0), JN_Static::kTransparent, ids);
  float lo = 0, hi = 0, def = 0;
  // The fader starts at the position of the default strength, or at 0 if there is no range or the
  // position falls outside 0..240. UpdateFromEffect then moves it to the current value.
  int start = 0;
  if (GetParameterRange(kStrength, &lo, &hi, &def)) start = GetSliderPositionForValue(def, effect_, kStrength);
  if (start < 0 || start > 240) start = 0;
  CreateFader(&fader_, "EnhancerFader", 240, start, start, 12, 26, JN_Fader::kHorizontal, ids);
  UpdateFromEffect();
}

void CBrillianceEnhancerModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

void CBrillianceEnhancerModule::ShowStrength() {
  if (!strengthText_.GetSafeHwnd()) return;
  if (!effect_ || !effect_->IsActive()) {
    strengthText_.SetText("");
    return;
  }
  char text[32];
  // The parameter is scaled by 10 and the fraction cut off, not rounded: 7.5 shows as 75 %, 3.29
  // as 32 %.
  std::snprintf(text, sizeof text, "%d %%", static_cast<int>(GetParameter(kStrength) * 10.0f));
  strengthText_.SetText(text);
}

void CBrillianceEnhancerModule::UpdateFromEffect() {
  if (!effect_) return;
  // Either of the two low bits counts as bypassed.
  const int bypassed = (GetSwitchFlags() & 0x3) ? 1 : 0;
  // OnBypass also writes the switch flags back, so it runs only on a difference. Flags of 0x2 with
  // the button up become check 1 and flags 0x3.
  if (bypass_.GetSafeHwnd() && bypass_.GetCheck() != bypassed) {
    bypass_.SetCheck(bypassed);
    OnBypass();
  }
  if (fader_.GetSafeHwnd()) fader_.SetPosQuiet(GetSliderPosition(kStrength));
  ShowStrength();
  // Any mode but 18 shows as high quality. Neighbouring floats near 18 lie about 1.9e-6 apart, so
  // this tolerance amounts to an exact comparison.
  quality_.SetCheck(std::fabs(GetParameter(kFilterMode) - 18.0f) >= 1e-6f ? 1 : 0);
  soft_.SetCheck(std::fabs(GetParameter(kOriginalPhase)) > 0.5f ? 1 : 0);
  UpdateMeters();
  if (!bypass_.GetCheck()) presetText_.SetText(PresetText().c_str());
}

// Carries the button's state into the effect, so the check must be set before the call. Without an
// effect the texts still follow the button.
void CBrillianceEnhancerModule::OnBypass() {
  if (effect_) {
    const WORD w = GetSwitchFlags();
    // Switching on clears both bits, since one left over would still read as bypassed; switching
    // off sets just the lower one.
    SetSwitchFlags(bypass_.GetCheck() ? static_cast<WORD>(w | 0x1) : static_cast<WORD>(w & ~0x3));
    // onState_ has the opposite sense of the button, and a value of -1 is left alone.
    if (onState_ != -1) onState_ = bypass_.GetCheck() ? 0 : 1;
  }
  if (bypass_.GetCheck()) {
    presetText_.SetText("");
    strengthText_.SetText("");
  } else {
    presetText_.SetText(PresetText().c_str());
    ShowStrength();
  }
  UpdateMeters();
}

void CBrillianceEnhancerModule::SwitchOnBeforeChange() {
  if (!effect_ || !(GetSwitchFlags() & 0x3)) return;
  bypass_.SetCheck(0);
  OnBypass();
}

// The bypass is lifted before the preset goes in, and the controls are read back last so that they
// show the preset's values.
void CBrillianceEnhancerModule::ApplyPreset(int index) {
  if (!effect_) return;
  SwitchOnBeforeChange();
  effect_->ApplyPreset(index);
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  UpdateFromEffect();
}

void CBrillianceEnhancerModule::Reset(int mode) {
  if (mode == 1) ApplyPreset(0);
}

BOOL CBrillianceEnhancerModule::OnCommand(WPARAM wParam, LPARAM) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  ApplyPreset(preset);
  return TRUE;
}

void CBrillianceEnhancerModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int i = static_cast<int>(id);
  // Handled before the test for an effect, because OnBypass copes without one.
  if (i == bypass_.GetDlgCtrlID()) {
    OnBypass();
    return;
  }
  if (!effect_) return;
  if (i == preset_.GetDlgCtrlID()) {
    SwitchOnBeforeChange();
    // The menu begins at preset 1, so the base lies one below the first reserved command and base
    // + 1 is that command.
    presetMenuBase_ = FirstPresetCommand() - 1;
    ShowPresetMenu(&preset_);
  } else if (i == reset_.GetDlgCtrlID()) {
    ApplyPreset(0);
  } else if (i == quality_.GetDlgCtrlID()) {
    SwitchOnBeforeChange();
    // The new check is still intact here because SwitchOnBeforeChange goes through OnBypass, which
    // leaves this button alone. A full UpdateFromEffect in between would overwrite it with the
    // effect's old mode.
    SetParameter(kFilterMode, quality_.GetCheck() ? 19.0f : 18.0f);
  } else if (i == soft_.GetDlgCtrlID()) {
    SwitchOnBeforeChange();
    SetParameter(kOriginalPhase, soft_.GetCheck() ? 1.0f : 0.0f);
  }
}

void CBrillianceEnhancerModule::OnFaderChanged(UINT id, int position) {
  if (!OwnsId(ControlIdCounters::kFaders, id) || !effect_) return;
  SwitchOnBeforeChange();
  if (static_cast<int>(id) == fader_.GetDlgCtrlID()) {
    SetFromSliderPosition(kStrength, position);
    ShowStrength();
    // Goes past the 100 ms limit of UpdateMeters, so the curves are fetched again with each fader
    // step.
    RedrawSpectra();
  }
  if (!bypass_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
}

void CBrillianceEnhancerModule::RedrawSpectra() {
  for (int curve = 0; curve < 2; ++curve) OnControlChanged(&display_, curve);
}

BOOL CBrillianceEnhancerModule::OnControlChanged(void* control, int index) {
  if (control != &display_ || !display_.GetSafeHwnd() || !effect_) return FALSE;
  if (index != 0 && index != 1) return FALSE;
  CAudioParameterBuffer* buffer = effect_->GetParameterBuffer(index == 0 ? kInputSpectrum : kOutputSpectrum);
  if (!buffer || buffer->GetKind() != 2 || !buffer->Data()) return FALSE;
  void* analysis = nullptr;
  (void)effect_->GetEngineObject(3, &analysis);
  // The engine object serves only as a sign that an analysis exists; without it the length is 0
  // and the curve stays as it was.
  const int n = analysis ? kAnalysisSize : 0;
  // A buffer shorter than half the analysis leaves the curve as it was.
  if (n <= 0 || buffer->Size() < 4 || buffer->Size() / 4 < n / 2) return FALSE;
  // Size() is divided by 4 because the data are read as floats: a curve takes 2048 values, so the
  // buffer must hold at least 8192.
  display_.SetCurveData(index, 0x02, reinterpret_cast<float*>(buffer->Data()), n / 2);
  return TRUE;
}

void CBrillianceEnhancerModule::UpdateMeters() {
  const DWORD now = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32 ms. refreshed_ lets the first call through, when lastRefresh_ holds no real time yet.
  if (refreshed_ && now - lastRefresh_ < kRefreshMs) return;
  refreshed_ = true;
  lastRefresh_ = now;
  RedrawSpectra();
}

}  // namespace rx
