/*
 * Runs the rack panel of a single effect: knobs and edit fields for parameters 1 and 2, preset,
 * limit and inverse buttons, level meters, and a clip-level mark shown outside the panel. Create
 * builds the controls and then pulls the effect's state into them with UpdateFromEffect. Knobs,
 * fields and buttons write parameters back, and the handlers for a knob move or a newly found
 * level also redraw the mark. UpdateMeters copies readings from the effect while the power button
 * is checked. Every path depends on effect_, which may be null, and the power button stands for
 * both low switch flags being clear.
 */
#include "effectui/rack/declipper_unit.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "effects/framework/control_scales.h"
#include "effects/framework/rack_support.h"
#include "effects/services/project_chains.h"
#include "effects/compute/module_value_laws.h"
#include "effectui/rack/audio_fx_page.h"
#include "engine/services/strings.h"
#include "guikit/legacy/skin_description.h"
#include "engine/project/project_io.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/msgbox.h"
#include "engine/project/clip_level_mark.h"

namespace rx {

namespace {

// One set for all modules of this kind: each Create may overwrite it from the skin, and callers of
// GetDeclipperEditColours hold a reference that sees the change.
DeclipperEditColours g_editColours;

// "% 4.1f": a blank for the sign of positive numbers.
std::string FieldText(float value) {
  // Positive and negative numbers line up: 3.5 gives a blank and "3.5", -3.5 gives "-3.5", four
  // characters each.
  char text[32];
  std::snprintf(text, sizeof text, "% 4.1f", value);
  return text;
}

int DefaultPosition(CAudioEffect* e, int32_t id) {
  float lo = 0, hi = 0, def = 0;
  if (!e || !e->GetParameterRangeById(id, &lo, &hi, &def)) return 0;
  const int p = GetSliderPositionForValue(def, e, id);
  // A position outside 0 to 240 falls back to 0 and is not clamped: 250 gives 0, not 240.
  return p >= 0 && p <= 240 ? p : 0;
}

}  // namespace

const DeclipperEditColours& GetDeclipperEditColours() { return g_editColours; }

CDeclipperModule::CDeclipperModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                   CDIB* builtLit)
    : CAudioFXModule("Declipper", "border", normalSource, litSource, builtNormal, builtLit) {}

CDeclipperModule::~CDeclipperModule() {
  if (!effect_) return;
  (void)effect_->GetEngineObject(3, nullptr);
  // Parameter 6 is what the inverse button switches. It is cleared so that this way of listening
  // does not outlast the panel, and the clip-level mark is removed after it.
  effect_->SetParameterValueById(6, 0.0f, true, true);
  SetClipLevelDisplay(nullptr, nullptr, 0);
}

void CDeclipperModule::ShowClipLevel() {
  if (!effect_) return;
  // The rack's own project comes first; the mixer's project stands in when the rack has none.
  ProjektInfo* project = GetAudioFXRackState().project;
  if (project == nullptr) project = GetMixerProjekt();
  SetClipLevelDisplay(project, effects::FindObjectWithEffect(effect_, project, 0, nullptr, 0), ClipMarkLevel(GetParameter(2)));
}

void CDeclipperModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kEffectId);
  if (effect_) (void)effect_->GetEngineObject(2, nullptr);
  CreateButton(&power_, "PowerBtn", JN_UniButton::kToggle, ids);
  // Assumes the effect is on. UpdateFromEffect below corrects the button and runs OnPower only if
  // the flags say otherwise, so an effect that is already on is not switched again.
  if (effect_) power_.SetCheck(1);
  presetButtonId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  CreateButton(&reset_, "ResetBtn", 0, ids);
  CreateButton(&findLevel_, "GetClipLevelBtn", 0, ids);
  CreateButton(&limit_, "Enable0dBLimitBtn", JN_UniButton::kToggle, ids);
  CreateButton(&inverse_, "InversHearingBtn", JN_UniButton::kToggle, ids);
  CreateButton(&maxReset_, "VolMaxResetBtn", 0, ids);
  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);
  for (JN_Static* t : {&presetText_, &inMax_, &outMax_}) {
    static const char* const kKeys[3] = {"PresetTxt", "VolInMaxTxt", "VolOutMaxTxt"};
    const int k = t == &presetText_ ? 0 : t == &inMax_ ? 1 : 2;
    CreateText(t, kKeys[k], "", 12, RGB(154, 200, 240), JN_Static::kTransparent, ids);
  }
  (void)GetSkinColor(Section(), "EditColor", &g_editColours.text);
  (void)GetSkinColor(Section(), "EditBG", &g_editColours.background);
  for (CEdit* field : {&clipEdit_, &outEdit_}) {
    const char* key = field == &clipEdit_ ? "ClipLevelEdit" : "OutLevelEdit";
    // The fields draw their ids from the text counter. EditFieldOf later recognises them by these
    // ids.
    const int id = TakeControlId(ids, ControlIdCounters::kTexts);
    // A size of 1 by 1 remains if ControlRect finds nothing to write, as its result is ignored.
    RECT r{0, 0, 1, 1};
    (void)ControlRect(key, &r);
    field->Create(WS_CHILD | WS_VISIBLE | ES_CENTER | ES_WANTRETURN | ES_AUTOHSCROLL, r, parent_,
                  static_cast<UINT>(id));
  }
  CreateKnob(&clipKnob_, "declip_ClipLevKnb", DefaultPosition(effect_, 2), ids);
  CreateKnob(&outKnob_, "declip_OutLevKnb", DefaultPosition(effect_, 1), ids);
  CreateScaledMeter(&inMeter_, "PeakMeterIn", 66, ids);
  CreateScaledMeter(&outMeter_, "PeakMeterOut", 66, ids);
  CreateScaledMeter(&clipMeter_, "ClipMeter", 2, ids);
  // Comes after all controls exist, because it fills the fields and replaces the knobs' default
  // positions with the effect's current ones.
  UpdateFromEffect();
  ShowClipLevel();
}

void CDeclipperModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

int CDeclipperModule::EditFieldOf(UINT controlId) const {
  const int id = static_cast<int>(controlId);
  // The window is tested first, so a field that was not created cannot match an id. The result -1
  // means neither field.
  if (clipEdit_.GetSafeHwnd() && id == clipEdit_.GetDlgCtrlID()) return static_cast<int>(kClipField);
  if (outEdit_.GetSafeHwnd() && id == outEdit_.GetDlgCtrlID()) return static_cast<int>(kOutField);
  return -1;
}

bool CDeclipperModule::EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const {
  // For any other control the output colours stay untouched; either pointer may be null.
  if (EditFieldOf(controlId) < 0) return false;
  if (text) *text = g_editColours.text;
  if (background) *background = g_editColours.background;
  return true;
}

void CDeclipperModule::ShowFields() {
  if (!effect_) return;
  if (clipEdit_.GetSafeHwnd()) clipEdit_.SetWindowText(FieldText(GetParameter(2)).c_str());
  if (outEdit_.GetSafeHwnd()) outEdit_.SetWindowText(FieldText(GetParameter(1)).c_str());
}

void CDeclipperModule::UpdateFromEffect() {
  // Either of the two low bits makes the effect count as off, so flags of 0x1 uncheck the button
  // just as 0x2 does.
  const int on = effect_ && !(GetSwitchFlags() & 0x3) ? 1 : 0;
  if (power_.GetSafeHwnd() && power_.GetCheck() != on) {
    // Set before the call because OnPower takes the wanted state from the button.
    power_.SetCheck(on);
    OnPower();
  }
  ShowFields();
  UpdateControlValues();
  if (effect_) limit_.SetCheck(GetParameter(3) > 0.5f ? 1 : 0);
}

void CDeclipperModule::UpdateControlValues() {
  if (clipKnob_.GetSafeHwnd()) clipKnob_.SetPos(GetSliderPosition(2));
  if (outKnob_.GetSafeHwnd()) outKnob_.SetPos(GetSliderPosition(1));
  // Skipped while off, so the text blanked by OnPower does not come back.
  if (power_.GetCheck()) presetText_.SetText(PresetText().c_str());
}

void CDeclipperModule::OnPower() {
  if (!effect_) {
    power_.SetCheck(0);
    return;
  }
  SwitchEffect(power_.GetCheck() ? TRUE : FALSE);
  if (power_.GetCheck()) {
    presetText_.SetText(PresetText().c_str());
  } else {
    // UpdateMeters returns at once while the button is unchecked, so the last levels and maxima
    // would stay on show if they were not cleared here.
    for (JN_Static* t : {&presetText_, &inMax_, &outMax_}) t->SetText("");
    for (CScaledPeakMeter* m : {&inMeter_, &outMeter_, &clipMeter_})
      if (m->GetSafeHwnd()) m->SetLevel(0);
  }
}

void CDeclipperModule::ApplyPreset(int index) {
  if (!effect_) return;
  // Choosing a preset also switches the effect on, ahead of the preset's values.
  SwitchOnForChange(&power_);
  effect_->ApplyPreset(index);
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  const char* name = effect_->GetPresetDisplayNameAt(index);
  presetText_.SetText(name && *name ? name : LoadResString(39999, "User"));
  UpdateFromEffect();
}

void CDeclipperModule::Reset(int mode) {
  // Modes other than 1 are ignored. The reset goes on through preset 0, which also brings the
  // controls up to date.
  if (mode != 1 || !effect_) return;
  effect_->Reset();
  ApplyPreset(0);
}

BOOL CDeclipperModule::OnCommand(WPARAM wParam, LPARAM) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  // A negative result means the command is not one of this module's presets, and FALSE reports it
  // as not handled.
  if (preset < 0) return FALSE;
  ApplyPreset(preset);
  return TRUE;
}

void CDeclipperModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int i = static_cast<int>(id);
  if (i == power_.GetDlgCtrlID()) {
    OnPower();
  } else if (i == preset_.GetDlgCtrlID()) {
    // The base lies one below the first command, so a first id of 500 gives 499 and the first
    // entry is number 1 from the base.
    presetMenuBase_ = FirstPresetCommand() - 1;
    ShowPresetMenu(&preset_);
  } else if (i == reset_.GetDlgCtrlID()) {
    ApplyPreset(0);
  } else if (i == findLevel_.GetDlgCtrlID()) {
    if (!effect_) return;
    // The analysis runs before the effect is switched on, so a failure shows the message and
    // leaves switch and parameters as they were.
    if (effect_->GetEngineObject(1, nullptr) < 0) {
      AfxMessageBox(LoadResString(361, "Error while clipping level analysis!"), MB_OK | MB_ICONWARNING);
      return;
    }
    SwitchOnForChange(&power_);
    const float found = GetParameter(7);
    if (std::fabs(found - 0.1f) < 1e-6f) return;  // nothing found
    // A level equal to the current one within 1e-6 is not written again, which also spares the
    // refresh and the redrawing of the mark.
    if (std::fabs(found - GetParameter(2)) >= 1e-6f) {
      SetParameter(2, found);
      UpdateFromEffect();
      ShowClipLevel();
    }
  } else if (i == limit_.GetDlgCtrlID()) {
    SetParameter(3, limit_.GetCheck() ? 1.0f : 0.0f);
  } else if (i == inverse_.GetDlgCtrlID()) {
    SetParameter(6, inverse_.GetCheck() ? 1.0f : 0.0f);
  } else if (i == maxReset_.GetDlgCtrlID()) {
    for (int32_t p : {10, 11, 12, 13}) {
      float lo = 0, hi = 0, def = 0;
      // The lowest value of the range stands for no maximum yet: MaximumText turns it into an
      // empty string, so the labels stay blank until a higher reading arrives.
      if (GetParameterRange(p, &lo, &hi, &def)) SetParameter(p, lo);
    }
    inMax_.SetText("");
    outMax_.SetText("");
  }
}

BOOL CDeclipperModule::OnKnobChanged(UINT id, int value) {
  if (!OwnsId(ControlIdCounters::kKnobs, id) || !effect_) return FALSE;
  const bool clip = static_cast<int>(id) == clipKnob_.GetDlgCtrlID();
  if (!clip && static_cast<int>(id) != outKnob_.GetDlgCtrlID()) return FALSE;
  SwitchOnForChange(&power_);
  const int32_t parameter = clip ? 2 : 1;
  SetFromSliderPosition(parameter, value);
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
  CEdit& field = clip ? clipEdit_ : outEdit_;
  // The field shows the parameter as read back from the effect, not the raw knob value.
  if (field.GetSafeHwnd()) field.SetWindowText(FieldText(GetParameter(parameter)).c_str());
  if (clip) ShowClipLevel();
  return TRUE;
}

bool CDeclipperModule::TakeField(CEdit& field, int32_t parameter) {
  if (!field.GetSafeHwnd()) return false;
  char text[64] = {};
  field.GetWindowText(text, sizeof text);
  float typed = 0;
  if (!ParseDecimalText(text, &typed)) return false;
  const float current = GetParameter(parameter);
  // Compared before and after clamping. With a range of -40 to 0 and a current value of 0, a typed
  // 5 passes this test, is clamped to 0 and is then dropped as no change. Unreadable text also
  // returns false and leaves the parameter alone.
  if (std::fabs(typed - current) < 1e-6f) return false;
  float lo = 0, hi = 0, def = 0;
  if (GetParameterRange(parameter, &lo, &hi, &def)) typed = std::clamp(typed, lo, hi);
  if (std::fabs(typed - current) < 1e-6f) return false;
  SetParameter(parameter, typed);
  return true;
}

void CDeclipperModule::ApplyEditValues(UINT which) {
  if (!effect_ || (which != kClipField && which != kOutField && which != kBothFields)) return;
  bool changed = false;
  // The |= form calls TakeField for the second field even when the first has changed; a
  // short-circuit || would skip it.
  if (which == kClipField || which == kBothFields) changed |= TakeField(clipEdit_, 2);
  if (which == kOutField || which == kBothFields) changed |= TakeField(outEdit_, 1);
  if (changed) UpdateControlValues();
}

std::string CDeclipperModule::MaximumText(CAudioEffect* effect, int32_t parameter) {
  float lo = 0, hi = 0, def = 0;
  const float v = effect->GetParameterValueById(parameter);
  // A reading at or below the bottom of the range means nothing was measured. The effect must not
  // be null here; UpdateMeters checks that.
  if (effect->GetParameterRangeById(parameter, &lo, &hi, &def) && v <= lo) return "";
  char text[32];
  // Drops the decimal from -10 downwards to keep the label short: -9.5 prints as "-9.5", while
  // -23.4 prints as a blank and "-23".
  std::snprintf(text, sizeof text, v > -10.0f ? "%4.1f" : "%4.0f", v);
  return text;
}

void CDeclipperModule::UpdateMeters() {
  if (!power_.GetCheck() || !effect_) return;
  if (inMeter_.GetSafeHwnd()) {
    inMeter_.SetValue(GetParameter(10) - 1e-8f);
    inMax_.SetText(MaximumText(effect_, 11).c_str());
  }
  if (outMeter_.GetSafeHwnd()) {
    outMeter_.SetValue(GetParameter(12) - 1e-8f);
    outMax_.SetText(MaximumText(effect_, 13).c_str());
  }
  if (clipMeter_.GetSafeHwnd()) {
    // The reading has to be taken before the parameter is put back to its lowest value, or the
    // meter would show just that.
    clipMeter_.SetValue(GetParameter(14));
    float lo = 0, hi = 0, def = 0;
    // Every detection shows once.
    if (GetParameterRange(14, &lo, &hi, &def)) SetParameter(14, lo);
  }
}

}  // namespace rx
