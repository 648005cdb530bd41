/*
 * Ties ten faders and a curve to the bands of effect 101 in the chain. A change made on a fader or
 * the curve first switches the effect on, is then written to the effect and shown on the other
 * control, and the preset name becomes "User". In the other direction UpdateFromEffect reads the
 * effect and sets power, faders, name and curve. The handlers read a toggle button's check as the
 * new state, so code that calls OnPower directly must set the check first.
 */
#include "effectui/rack/eq_module.h"

#include <cstdio>

#include "effects/simple/paired_presets.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effects/framework/rack_support.h"
#include "engine/services/strings.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/ctl/control_constants.h"

namespace rx {

CEQModule::CEQModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("equalizer", "border", normalSource, litSource, builtNormal, builtLit) {}

CEQModule::~CEQModule() = default;

void CEQModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kEffectId);
  CreateButton(&power_, "powerswitch", JN_UniButton::kToggle, ids);
  presetButtonId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  CreateButton(&ab_, "ABBtn", JN_UniButton::kToggle, ids);
  TakeABSnapshots();
  CreateButton(&link_, "LinkBandsBtn", JN_UniButton::kToggle, ids);
  CreateButton(&reset_, "ResetBtn", 0, ids);
  ReadPresetMenuStyle();
  // The menu lists the presets from preset 0.
  ReservePresetIds(ids, false);
  CreateText(&presetText_, "PresetTxt", GetPresetName().c_str(), 12, RGB(255, 255, 0), JN_Static::kTransparent, ids);
  for (int i = 0; i < kBands; ++i) {
    char key[16];
    // The skin's keys count from 1: band 0 is "EQBand1" and band 9 is "EQBand10".
    std::snprintf(key, sizeof key, "EQBand%d", i + 1);
    CreateFader(&bands_[i], key, 240, 120, GetSliderPosition(i), 16, 10, 0, ids);
  }
  COLORREF line = RGB(240, 240, 240);
  (void)GetSkinColor(Section(), "TouchscreenRect_LineColor", &line);
  const int displayId = TakeDisplayId(ids);
  RECT r{};
  if (curve_.Create(nullptr, "pippo", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 1, 1}, parent_,
                    static_cast<UINT>(displayId)) &&
      ControlRect("TouchscreenRect", &r)) {
    curve_.Setup(normal_, lit_, r, kBands, line);
    curve_.MoveWindow(&r, FALSE);
    // The points lie 30 apart, from 23 for band 0 to 293 for band 9.
    for (int i = 0; i < kBands; ++i) curve_.SetPoint(i, 23 + 30 * i, 0, 240, GetSliderPosition(i));
  }
  // Comes last because it writes to the power button, the faders, the name and the curve made
  // above.
  UpdateFromEffect();
}

void CEQModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

void CEQModule::ShowPresetName() {
  if (presetText_.GetSafeHwnd() && power_.GetCheck()) presetText_.SetText(PresetText().c_str());
}

void CEQModule::SetCurveFromEffect() {
  for (int i = 0; i < kBands; ++i) curve_.SetValue(i, GetSliderPosition(i));
}

void CEQModule::UpdateFromEffect() {
  // Either of the two low bits means off, so a switch word of 0x1 or 0x2 gives 0 and 0x4 gives 1.
  // Without an effect the result is 0.
  const int on = effect_ && !(GetSwitchFlags() & 0x3) ? 1 : 0;
  if (power_.GetSafeHwnd() && power_.GetCheck() != on) {
    // The check must be set before OnPower, which takes the wanted state from the button.
    power_.SetCheck(on);
    OnPower();
  }
  for (int i = 0; i < kBands; ++i)
    if (bands_[i].GetSafeHwnd()) bands_[i].SetPosQuiet(GetSliderPosition(i));
  ShowPresetName();
  SetCurveFromEffect();
}

void CEQModule::OnPower() {
  if (!effect_) {
    power_.SetCheck(0);
    return;
  }
  const bool on = power_.GetCheck() != 0;
  const WORD word = GetSwitchFlags();
  // Switching on clears both low bits, switching off sets just 0x2, and the other bits stay: 0x5
  // becomes 0x4 when on and 0x7 when off.
  SetSwitchFlags(on ? static_cast<WORD>(word & ~0x3) : static_cast<WORD>(word | 0x2));
  // The value -1 is left as it is; other values follow the power button.
  if (onState_ != -1) onState_ = on ? 1 : 0;
  SyncPairedEffectSwitch(effect_, chain_, nullptr);
  if (on) {
    link_.EnableWindow(TRUE);
    link_.SetCheck(savedLink_);
    ab_.SetCheck(savedAB_);
    ShowPresetName();
    curve_.Enable(TRUE);
  } else {
    // Both states are read before the buttons are cleared, so that switching on can put them back.
    // A second run while already off would save the cleared states, which UpdateFromEffect avoids
    // by calling OnPower just on a difference.
    savedAB_ = ab_.GetCheck();
    savedLink_ = link_.GetCheck();
    ab_.SetCheck(0);
    link_.SetCheck(0);
    presetText_.SetText("");
    link_.EnableWindow(FALSE);
    curve_.Enable(FALSE);
  }
}

void CEQModule::ApplyPreset(int index) {
  // Forgets the drag, so the next linked fader move takes its starting positions from the new
  // preset.
  dragBand_ = -1;
  ApplyPairedPresetById(index, chain_, kEffectId);
  if (effect_) effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  // The preset is applied to the chain and not just to this effect, so the brilliance module, if
  // the rack has one, reads its values again.
  if (CAudioFXModule* brilliance = GetAudioFXRackModule(kBrillianceEnhancerModule)) brilliance->UpdateFromEffect();
  UpdateFromEffect();
  if (effect_ && presetText_.GetSafeHwnd()) {
    // Set after UpdateFromEffect, which may have written another name. A preset without a name is
    // shown as "User".
    const char* name = effect_->GetPresetDisplayNameAt(index);
    presetText_.SetText(name && *name ? name : LoadResString(39999, "User"));
  }
}

void CEQModule::Reset(int mode) {
  if (mode != 1 || !effect_) return;
  effect_->Reset();
  ApplyPreset(0);
}

BOOL CEQModule::OnCommand(WPARAM wParam, LPARAM) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  SwitchOnForChange(&power_);
  ApplyPreset(preset);
  return TRUE;
}

void CEQModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int i = static_cast<int>(id);
  if (i == power_.GetDlgCtrlID()) {
    OnPower();
  } else if (i == preset_.GetDlgCtrlID()) {
    SwitchOnForChange(&power_);
    presetMenuBase_ = FirstPresetCommand();
    ShowPresetMenu(&preset_);
  } else if (i == ab_.GetDlgCtrlID()) {
    if (!effect_) {
      ab_.SetCheck(0);
      return;
    }
    SwitchOnForChange(&power_);
    OnABButton(ab_.GetCheck());
  } else if (i == reset_.GetDlgCtrlID()) {
    SwitchOnForChange(&power_);
    // The button applies preset 0 without the effect's own Reset, which Reset(1) calls first.
    ApplyPreset(0);
  }
}

void CEQModule::OnFaderChanged(UINT id, int position) {
  if (!effect_ || !OwnsId(ControlIdCounters::kFaders, id)) return;
  SwitchOnForChange(&power_);
  // The band is the distance from the module's first fader id: with a first id of 40, id 43 is
  // band 3.
  const int b = static_cast<int>(id) - FirstIds().ids[ControlIdCounters::kFaders];
  if (b < 0 || b >= kBands) return;
  if (!link_.GetCheck()) {
    dragBand_ = -1;
    curve_.SetValue(b, position);
    SetFromSliderPosition(b, position);
  } else {
    // The positions of the band and its neighbours are taken once, when another band starts to
    // move. Later moves are computed from these starts, so the neighbours' shifts do not add up
    // from message to message. At band 0 or 9 the slot of the absent neighbour is not filled, and
    // the loop below skips it.
    if (dragBand_ != b) {
      dragBand_ = b;
      for (int j = -1; j <= 1; ++j)
        if (b + j >= 0 && b + j < kBands) dragStart_[j + 1] = GetSliderPosition(b + j);
    }
    for (int j = -1; j <= 1; ++j) {
      const int k = b + j;
      if (k < 0 || k >= kBands) continue;
      const int p = LinkedBandPosition(position, dragStart_[1], dragStart_[j + 1], j < 0 ? -j : j);
      bands_[k].SetPosQuiet(p);
      SetFromSliderPosition(k, p);
    }
    // Reads the bands back from the effect, which brings the moved neighbours onto the curve too.
    SetCurveFromEffect();
  }
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
}

BOOL CEQModule::OnControlChanged(void* control, int index) {
  if (control != &curve_ || !curve_.GetSafeHwnd()) return FALSE;
  if (!effect_) return TRUE;
  // A negative index names no single point: all faders and the preset name are read again from the
  // effect, and nothing is written to it.
  if (index < 0) {
    for (int i = 0; i < kBands; ++i) bands_[i].SetPosQuiet(GetSliderPosition(i));
    ShowPresetName();
    return TRUE;
  }
  if (index >= kBands) return TRUE;
  SwitchOnForChange(&power_);
  SetFromSliderPosition(index, curve_.GetValue(index));
  // The fader takes the position read back from the effect, not the curve's own value.
  bands_[index].SetPosQuiet(GetSliderPosition(index));
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
  return TRUE;
}

}  // namespace rx
