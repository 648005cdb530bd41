/*
 * Runs one rack module over two effects of the chain, the reverb as part 0 and the echo as part 1,
 * under a common power button. User input first passes SwitchOnBeforeChange, so that a change is
 * heard even when the part was bypassed or off, then goes to the effect, and the controls are read
 * back from it. Bit 0x1 of an effect's switch word is its bypass and bit 0x2 the module's power.
 * Reverb presets alter the effect in place, while an echo type is an effect of its own that
 * replaces the old one in the chain.
 */
#include "effectui/rack/reverb_unit.h"

#include <cmath>
#include <cstdio>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/rack_support.h"
#include "engine/core/records.h"
#include "engine/services/strings.h"
#include "engine/project/project_io.h"
#include "platform/ui/menu/menu.h"

namespace rx {

namespace {

// The position in this array and the next is also the parameter id given to the effect, so the
// entries must keep this order.
const char* const kReverbKnobKeys[4] = {"ReverbRoomSizeKnb", "ReverbTimeKnb", "ReverbMixKnb", "ReverbColorKnb"};
const char* const kEchoKnobKeys[3] = {"EchoMixKnb", "EchoDelayKnb", "EchoFeedbackKnb"};
const char* const kPartNames[2] = {"Reverb", "Echo"};

// A missing effect, a failed query and a rate of zero or less all give 44100, so callers can
// divide by the result.
int RateOf(CAudioEffect* e) {
  int32_t rate = 44100;
  if (!e || e->GetProperty(1, &rate) < 0 || rate <= 0) rate = 44100;
  return rate;
}

}  // namespace

CReverbEchoModule::CReverbEchoModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                     CDIB* builtLit)
    : CAudioFXModule("reverbecho", "border", normalSource, litSource, builtNormal, builtLit) {}

CReverbEchoModule::~CReverbEchoModule() {
  if (echoMenu_) DestroyMenu(echoMenu_);
}

// Finds both effects, then makes the controls, and reads the effects into them last, because the
// refresh needs the buttons, texts, knobs and rings in place.
void CReverbEchoModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, 21);
  secondEffect_ = FindInChain(40);
  PrepareEffect(secondEffect_);
  CreateButton(&power_, "PowerBtn", JN_UniButton::kToggle, ids);
  // Starts as on, so that UpdateFromEffect sees a difference when both effects are off or missing
  // and lets OnPower grey the controls.
  power_.SetCheck(1);
  for (int p = 0; p < 2; ++p) {
    Part& part = part_[p];
    const std::string name = kPartNames[p];
    CreateButton(&part.preset, (name + "PresetBtn").c_str(), 0, ids);
    CreateButton(&part.ab, (name + "ABBtn").c_str(), JN_UniButton::kToggle, ids);
    // A and B start out equal: the first press of the A/B button brings back the settings found
    // here.
    TakeSnapshot(EffectOf(p), &part.a);
    TakeSnapshot(EffectOf(p), &part.b);
    CreateButton(&part.reset, (name + "ResetBtn").c_str(), 0, ids);
    CreateButton(&part.bypass, (name + "BypassBtn").c_str(), JN_UniButton::kToggle, ids);
  }
  ReadPresetMenuStyle();
  // The reverb's presets, then the eleven echo types, one command each.
  const int32_t first = ids->ids[ControlIdCounters::kPresetCommands];
  reverbPresets_ = effect_ ? std::max(0, effect_->GetPresetCount()) : 0;
  first_.ids[ControlIdCounters::kPresetCommands] = first;
  // One range serves both menus. With 5 reverb presets and a first command of 1000, the presets
  // take 1000 to 1004, the echo types follow from 1005, and presetEnd_ is one past the last.
  presetEnd_ = first + reverbPresets_ + kEchoTypes;
  last_.ids[ControlIdCounters::kPresetCommands] = presetEnd_ - 1;
  ids->ids[ControlIdCounters::kPresetCommands] = presetEnd_;
  echoMenu_ = CreatePopupMenu();
  for (int i = 0; i < kEchoTypes; ++i) {
    echoNames_[i] = LoadResString(kEchoTypeTexts[i], GetAudioEffectName(kEchoTypeIds[i]));
    if (echoNames_[i].size() > 64) echoNames_[i].resize(64);
    AppendMenu(echoMenu_, MF_STRING, static_cast<UINT>(EchoTypeCommand(i)), echoNames_[i].c_str());
  }
  CreateText(&part_[0].text, "ReverbPresetTxt", "", 12, RGB(255, 255, 0), JN_Static::kTransparent, ids);
  CreateText(&part_[1].text, "EchoPresetTxt",
             secondEffect_ && secondEffect_->GetEffectId() != 46 ? secondEffect_->GetEffectName() : "", 12,
             RGB(255, 255, 0), JN_Static::kTransparent, ids);
  // Knob ids in the skin's order: room size, time, colour, mix; delay,
  // feedback, mix.
  for (int i : {0, 1, 3, 2}) CreateKnob(&reverbKnobs_[i], kReverbKnobKeys[i], 0, ids);
  for (int i : {1, 2, 0}) CreateKnob(&echoKnobs_[i], kEchoKnobKeys[i], 0, ids);
  if (CreateRingDisplay(&part_[0].rings, "ReverbSensorArea", effect_ ? effect_->GetEffectName() : "", ids))
    InitDualRing(effect_, &part_[0].rings);
  if (CreateRingDisplay(&part_[1].rings, "EchoSensorArea", secondEffect_ ? secondEffect_->GetEffectName() : "", ids))
    InitDualRing(secondEffect_, &part_[1].rings);
  UpdateFromEffect();
}

// Looks both effects up again by id, replacing the stored pointers.
void CReverbEchoModule::AttachEffect() {
  effect_ = FindInChain(21);
  secondEffect_ = FindInChain(40);
}

// Gives the place of the current echo in the type table, or -1 when there is no echo or its id is
// not listed.
int CReverbEchoModule::EchoTypeIndex() const {
  if (!secondEffect_) return -1;
  for (int i = 0; i < kEchoTypes; ++i)
    if (kEchoTypeIds[i] == secondEffect_->GetEffectId()) return i;
  return -1;
}

void CReverbEchoModule::ShowEchoName() {
  if (!part_[1].text.GetSafeHwnd()) return;
  const int i = EchoTypeIndex();
  // Types from index 1 on show their own name. Index 0 and unlisted echoes show the first type's
  // name only while the effect is reset and unchanged, otherwise "User".
  if (i >= 1) {
    part_[1].text.SetText(echoNames_[i].c_str());
  } else if (secondEffect_ && secondEffect_->TestWasReset(true) && !secondEffect_->TestParamsChanged(true)) {
    part_[1].text.SetText(echoNames_[0].c_str());
  } else {
    part_[1].text.SetText(LoadResString(39999, "User"));
  }
}

void CReverbEchoModule::RefreshReverb() {
  for (int i = 0; i < 4; ++i)
    if (reverbKnobs_[i].GetSafeHwnd()) reverbKnobs_[i].SetPos(effect_ ? GetParameterSliderPosition(effect_, i) : 0);
  // The knobs follow the effect even with the power off, but the bypass button, rings and text
  // stay as OnPower blanked them.
  if (!power_.GetCheck() || !effect_) return;
  part_[0].bypass.SetCheck(effect_->GetSwitchFlags() & 0x1 ? 1 : 0);
  part_[0].rings.SetXValue(GetGraphPointSliderPosition(effect_, 0));
  part_[0].rings.SetYValue(GetGraphPointSliderPosition(effect_, 1));
  part_[0].text.SetText(PresetText().c_str());
}

void CReverbEchoModule::RefreshEcho() {
  CAudioEffect* echo = secondEffect_;
  // A negative slider position is shown as 0.
  for (int i = 0; i < 3; ++i)
    if (echoKnobs_[i].GetSafeHwnd()) echoKnobs_[i].SetPos(echo ? std::max(0, GetParameterSliderPosition(echo, i)) : 0);
  if (!power_.GetCheck() || !echo) return;
  part_[1].bypass.SetCheck(echo->GetSwitchFlags() & 0x1 ? 1 : 0);
  part_[1].rings.SetXValue(GetGraphPointSliderPosition(echo, 0));
  part_[1].rings.SetYValue(GetGraphPointSliderPosition(echo, 1));
  ShowEchoName();
}

void CReverbEchoModule::UpdateFromEffect() {
  // One running effect is enough to count as on: switch words 0x2 and 0x0 give on, 0x2 and 0x2
  // give off.
  const bool on = (effect_ && !(effect_->GetSwitchFlags() & 0x2)) || (secondEffect_ && !(secondEffect_->GetSwitchFlags() & 0x2));
  // OnPower writes to both effects and to the saved A/B state, so it is called only when the
  // button really disagrees with them.
  if (power_.GetSafeHwnd() && (power_.GetCheck() != 0) != on) {
    power_.SetCheck(on ? 1 : 0);
    OnPower();
  }
  RefreshReverb();
  RefreshEcho();
}

// Carries the button's state into bit 0x2 of both effects. The bypass bit is left alone, so a part
// bypassed before switching off is still bypassed after switching on.
void CReverbEchoModule::OnPower() {
  const bool on = power_.GetCheck() != 0;
  for (int p = 0; p < 2; ++p) {
    Part& part = part_[p];
    CAudioEffect* e = EffectOf(p);
    if (on) {
      part.bypass.EnableWindow(TRUE);
      part.ab.EnableWindow(TRUE);
      if (e) e->SetSwitchFlags(e->GetSwitchFlags() & ~0x2u, true);
      part.bypass.SetCheck(e && (e->GetSwitchFlags() & 0x1) ? 1 : 0);
      part.ab.SetCheck(part.savedAB);
      part.rings.EnableWindow(TRUE);
    } else {
      if (e) e->SetSwitchFlags(e->GetSwitchFlags() | 0x2u, true);
      // The A/B state must be saved before the button is cleared two lines below, or switching on
      // again would always show A.
      part.savedAB = part.ab.GetCheck();
      part.bypass.SetCheck(0);
      part.ab.SetCheck(0);
      part.text.SetText("");
      part.bypass.EnableWindow(FALSE);
      part.ab.EnableWindow(FALSE);
      part.rings.EnableWindow(FALSE);
    }
    if (e) e->SetFlags(EFFECT_PARAMS_CHANGED);
  }
  if (on) {
    RefreshReverb();
    RefreshEcho();
  }
}

// Clears whatever keeps part p silent. A switch word of 0x3 first loses 0x1 here, then 0x2 through
// OnPower, which also switches the other part on, since the power is shared.
void CReverbEchoModule::SwitchOnBeforeChange(int p) {
  CAudioEffect* e = EffectOf(p);
  if (!e) return;
  if (e->GetSwitchFlags() & 0x1) {
    part_[p].bypass.SetCheck(0);
    e->SetSwitchFlags(e->GetSwitchFlags() & ~0x1u, true);
    e->SetFlags(EFFECT_PARAMS_CHANGED);
  }
  if (e->GetSwitchFlags() & 0x2) {
    power_.SetCheck(1);
    OnPower();
  }
}

void CReverbEchoModule::ApplyReverbPreset(int index) {
  if (!effect_) return;
  SwitchOnBeforeChange(0);
  effect_->ApplyPreset(index);
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  // The rings are set up again from the effect after the preset has changed its values.
  InitDualRing(effect_, &part_[0].rings);
  RefreshReverb();
  part_[0].text.SetText(PresetText().c_str());
}

// Changes the echo by building a new effect and swapping it in. Until the swap succeeds the old
// echo stays in the chain and in secondEffect_, so the early returns leave a working module.
void CReverbEchoModule::ApplyEchoType(int index) {
  if (!secondEffect_ || index < 0 || index >= kEchoTypes) return;
  SwitchOnBeforeChange(1);
  auto* chain = dynamic_cast<CAudioEffChain*>(chain_);
  if (!chain) return;
  const AudioEffectId type = kEchoTypeIds[index];
  // The new echo is switched on and set before it takes the old one's
  // place, so a playing chain starts it off the audio thread with its
  // values and no block waits for it.
  TAFXStreamInfo info = chain->GetStreamInfo();
  CAudioEffect* echo = CreateAudioEffect(type, &info, 0);
  if (!echo) return;
  echo->SetOn(true);
  float lo = 0, hi = 0, def = 0;
  ProjektInfo* project = GetActiveProject();
  // These three types take their delay from the project's tempo; without an active project, or
  // without a range for parameter 1, the new effect keeps its own default.
  if ((type == 47 || type == 48 || type == 49) && project && echo->GetParameterRangeById(1, &lo, &hi, &def)) {
    // One beat at the echo's own rate (the chain's, as the old echo's): a
    // project at 48 kHz must not get delays measured at 44.1 kHz.
    const double delay = EchoTempoDelay(type, project->pi_Tempo, RateOf(secondEffect_));
    echo->SetParameterValueById(1, static_cast<float>(delay), true, true);
  }
  echo->SetFlags(EFFECT_PARAMS_CHANGED);
  // When the chain does not take the new echo, it is released here. After a successful swap it is
  // not, and the module only notes the pointer.
  if (!chain->ReplaceEffect(secondEffect_, echo, true, true)) {
    echo->Release();
    return;
  }
  // Must follow the swap at once, since the refresh below and all later edits go through this
  // pointer.
  secondEffect_ = echo;
  InitDualRing(echo, &part_[1].rings);
  RefreshEcho();
}

// Acts on mode 1 only and picks reverb preset 1, whereas the part's own reset button applies
// preset 0.
void CReverbEchoModule::Reset(int mode) {
  if (mode != 1) return;
  ApplyEchoType(0);
  ApplyReverbPreset(1);
}

BOOL CReverbEchoModule::OnCommand(WPARAM wParam, LPARAM) {
  const int c = LOWORD(wParam);
  if (c < FirstPresetCommand() || c >= presetEnd_) return FALSE;
  // Undoes the numbering made in Create. With 5 presets from command 1000, 1004 is index 4 and
  // applies preset 5, while 1005 is index 5 and becomes echo type 0. Presets are shifted by one
  // because preset 0 belongs to the reset button.
  const int index = c - FirstPresetCommand();
  if (index < reverbPresets_)
    ApplyReverbPreset(index + 1);
  else
    ApplyEchoType(index - reverbPresets_);
  return TRUE;
}

void CReverbEchoModule::OnAB(int p) {
  Part& part = part_[p];
  // A reference to the member, not a copy, because RestoreSnapshot below gets its address and can
  // put another effect there.
  CAudioEffect*& e = EffectOf(p);
  if (!e) {
    part.ab.SetCheck(0);
    return;
  }
  SwitchOnBeforeChange(p);
  const bool checked = part.ab.GetCheck() != 0;
  // The button has already flipped when this runs. If it is now checked, the live settings are
  // those of A, so they are stored in A before B is loaded; unchecked works the other way round.
  TakeSnapshot(e, checked ? &part.a : &part.b);
  // The reverb takes its switch word last, the echo first.
  RestoreSnapshot(checked ? &part.b : &part.a, &e, p == 0 ? TRUE : FALSE);
  UpdateFromEffect();
}

void CReverbEchoModule::ShowEchoMenu() {
  if (!echoMenu_ || !parent_) return;
  RECT r{};
  part_[1].preset.GetWindowRect(&r);
  // With TPM_RETURNCMD the choice comes back as the return value, and 0 means the menu was closed
  // without one. It is then sent to the parent as an ordinary command, the form OnCommand handles.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(echoMenu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.left, r.bottom, 0,
                     parent_->GetSafeHwnd(), nullptr));
  if (chosen != 0) parent_->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CReverbEchoModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int i = static_cast<int>(id);
  if (i == power_.GetDlgCtrlID()) return OnPower();
  if (i == part_[0].preset.GetDlgCtrlID()) {
    // No preset menu base: the timed preset demonstration leaves this
    // module alone.
    SwitchOnBeforeChange(0);
    ShowPresetMenu(&part_[0].preset);
  } else if (i == part_[0].ab.GetDlgCtrlID()) {
    OnAB(0);
  } else if (i == part_[0].reset.GetDlgCtrlID()) {
    ApplyReverbPreset(0);
  } else if (i == part_[1].preset.GetDlgCtrlID()) {
    ShowEchoMenu();
  } else if (i == part_[1].ab.GetDlgCtrlID()) {
    OnAB(1);
  } else if (i == part_[1].reset.GetDlgCtrlID()) {
    ApplyEchoType(0);
  } else {
    for (int p = 0; p < 2; ++p) {
      if (i != part_[p].bypass.GetDlgCtrlID()) continue;
      CAudioEffect* e = EffectOf(p);
      if (!e) {
        part_[p].bypass.SetCheck(0);
        return;
      }
      // The toggle button already shows the new state, so the bit is copied from it rather than
      // inverted.
      const uint32_t w = e->GetSwitchFlags();
      e->SetSwitchFlags(part_[p].bypass.GetCheck() ? (w | 0x1u) : (w & ~0x1u), true);
      e->SetFlags(EFFECT_PARAMS_CHANGED);
    }
  }
}

// Returns TRUE once the knob is one of this module's, even when its effect is missing, and FALSE
// for a foreign id.
BOOL CReverbEchoModule::OnKnobChanged(UINT id, int value) {
  if (!OwnsId(ControlIdCounters::kKnobs, id)) return FALSE;
  static const char* const kUnits[4] = {"ms", "ms", "%", ""};
  char tip[64] = {};
  for (int k = 0; k < 4; ++k) {
    if (reverbKnobs_[k].GetDlgCtrlID() != static_cast<int>(id)) continue;
    if (!effect_) return TRUE;
    SwitchOnBeforeChange(0);
    SetParameterFromSliderPosition(effect_, k, value);
    part_[0].rings.SetXValue(GetGraphPointSliderPosition(effect_, 0));
    part_[0].rings.SetYValue(GetGraphPointSliderPosition(effect_, 1));
    // The mix is held as a fraction and shown as a percentage: 0.35 reads "35.00 %".
    const float v = effect_->GetParameterValueById(k) * (k == 2 ? 100.0f : 1.0f);
    std::snprintf(tip, sizeof tip, "%.2f %s", v, kUnits[k]);
    ShowToolTipText(tip);
    if (power_.GetCheck()) part_[0].text.SetText(LoadResString(39999, "User"));
    return TRUE;
  }
  for (int k = 0; k < 3; ++k) {
    if (echoKnobs_[k].GetDlgCtrlID() != static_cast<int>(id)) continue;
    CAudioEffect* echo = secondEffect_;
    if (!echo) return TRUE;
    SwitchOnBeforeChange(1);
    SetParameterFromSliderPosition(echo, k, value);
    part_[1].rings.SetXValue(GetGraphPointSliderPosition(echo, 0));
    part_[1].rings.SetYValue(GetGraphPointSliderPosition(echo, 1));
    const float v = echo->GetParameterValueById(k);
    if (k == 0) std::snprintf(tip, sizeof tip, "%.0f %s", v * 100.0f, "%");
    // The echo delay is held in samples, so 22050 at a rate of 44100 shows as 500 ms.
    if (k == 1) std::snprintf(tip, sizeof tip, "%.0f %s", v * 1000.0 / RateOf(echo), "ms");
    if (k == 2) std::snprintf(tip, sizeof tip, "%.2f %s", v, "");
    ShowToolTipText(tip);
    // Only the echo with id 46 turns to "User" when edited; the others keep their name on display.
    if (power_.GetCheck() && echo->GetEffectId() == 46) part_[1].text.SetText(LoadResString(39999, "User"));
    return TRUE;
  }
  return FALSE;
}

// The rings are told apart by address, as the sender comes as an untyped pointer.
BOOL CReverbEchoModule::OnControlChanged(void* control, int) {
  for (int p = 0; p < 2; ++p) {
    if (control != &part_[p].rings) continue;
    CAudioEffect* e = EffectOf(p);
    if (!e) return TRUE;
    SwitchOnBeforeChange(p);
    SetGraphPointFromSliderPosition(e, 0, part_[p].rings.GetXValue());
    SetGraphPointFromSliderPosition(e, 1, part_[p].rings.GetYValue());
    if (p == 0) {
      // The effect turns the two ring values into parameters, so the knobs are read back from it
      // instead of being worked out here.
      for (int i = 0; i < 4; ++i) reverbKnobs_[i].SetPos(GetParameterSliderPosition(e, i));
    } else {
      for (int i = 0; i < 3; ++i) echoKnobs_[i].SetPos(std::max(0, GetParameterSliderPosition(e, i)));
    }
    if (power_.GetCheck() && (p == 0 || e->GetEffectId() == 46)) part_[p].text.SetText(LoadResString(39999, "User"));
    return TRUE;
  }
  return FALSE;
}

}  // namespace rx
