/*
 * Drives a rack panel for two effects of one chain, found by the ids 211 and 221, each with its
 * own power button, preset menu and strength fader. Create looks up the effects, builds the
 * controls and takes their ids, so it has to run before events are dispatched. User input arrives
 * through OnButton, OnFaderChanged and OnCommand and is written to the effects; UpdateFromEffect
 * carries state the other way. The off bit in an effect's switch flags and the check of its power
 * button are kept in step, and the texts, the test button and the marker controls follow from
 * them.
 */
#include "effectui/rack/declick_module.h"

#include <algorithm>

#include "effects/framework/control_scales.h"
#include "effectui/rack/preset_menus.h"
#include "effects/services/project_chains.h"
#include "effects/compute/module_value_laws.h"
#include "engine/services/strings.h"
#include "engine/project/project_io.h"
#include "platform/ui/menu/menu.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

constexpr uint32_t kBypassBit = 0x1;
constexpr uint32_t kOffBit = 0x2;
constexpr int32_t kStrength = 0;
constexpr int32_t kUseMarkers = 1;
constexpr int32_t kTestListen = 16386;
constexpr int32_t kPeakLeft = 16642;
constexpr int32_t kPeakRight = 16643;
constexpr COLORREF kTextColour = RGB(255, 255, 0);

// Null counts as neither off nor bypassed, so a false result does not prove that an effect exists.
// TestTarget therefore tests the pointer as well.
bool IsOffOrBypassed(const CAudioEffect* e) { return e != nullptr && (e->GetSwitchFlags() & (kBypassBit | kOffBit)); }
bool IsOff(const CAudioEffect* e) { return e != nullptr && (e->GetSwitchFlags() & kOffBit); }

// The first position of a fader: the parameter's default on the control
// scale, 0 without effect or range.
int DefaultPosition(CAudioEffect* effect, int32_t id) {
  float lo = 0, hi = 0, def = 0;
  if (effect == nullptr || !effect->GetParameterRangeById(id, &lo, &hi, &def)) return 0;
  // The clamp keeps a position outside the scale, such as a negative one, from reaching the fader.
  return std::clamp(GetSliderPositionForValue(def, effect, id), 0, kControlPositions);
}

// A missing effect, a null name and an empty name all end in the "User" text, so the label is not
// left blank while the half is on.
std::string MatchingPresetText(CAudioEffect* effect) {
  const char* name = effect != nullptr ? effect->GetMatchingPresetName() : nullptr;
  return name != nullptr && *name ? std::string(name) : std::string(LoadResString(39999, "User"));
}

// The read-out is worked out from the fader position, not from the parameter value, so callers
// must pass the position that the fader shows.
void ShowStrength(JN_Static& text, int position) { text.SetNumber(StrengthReadout(position), 0); }

}  // namespace

CDeclickerDecracklerModule::CDeclickerDecracklerModule(const CDIB* normalSource, const CDIB* litSource,
                                                       CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule(kSection, "border", normalSource, litSource, builtNormal, builtLit) {}

CDeclickerDecracklerModule::~CDeclickerDecracklerModule() {
  // The engines must not go on playing the difference once the rack is gone.
  for (CAudioEffect* e : {declicker_, decrackler_}) {
    if (e == nullptr) continue;
    // Both halves are written here one by one because the test may have been started on either.
    // SetTestParameter would reach just one of them, the declicker when both exist.
    EffectRef working(e->GetWorkingEffect(true));
    if (working.get() != nullptr) working.get()->SetParameterValueById(kTestListen, 0.0f, true, true);
  }
  // Create wrote 0 to these two parameters; here -1 replaces it, through the same helper and so in
  // the same working effect.
  SetTestParameter(kPeakLeft, -1.0f);
  SetTestParameter(kPeakRight, -1.0f);
  // The menus are made on first use by ShowHalfPresetMenu, so a handle is still null if its popup
  // was never opened.
  if (declickMenu_) DestroyMenu(declickMenu_);
  if (decrackMenu_) DestroyMenu(decrackMenu_);
}

void CDeclickerDecracklerModule::FindMasterDeclicker() {
  // Cleared first, so that every early return below leaves null. ShowUseMarkersState and
  // IsMasterModule both read null as no master declicker.
  masterDeclicker_ = nullptr;
  ProjektInfo* project = GetMixerProjekt();
  if (project == nullptr) return;
  if (effects::GetMasterFxChain(project, true) == nullptr || !effects::EnsureMasterAudioFXChain(project)) return;
  int32_t count = 0;
  CAudioEffect** chains = effects::GetMasterAudioFXChains(project, &count);
  // The search does not stop at a hit: if several chains hold the effect, the last one found
  // stays. The null test on the array belongs to the loop condition, so a null result skips the
  // loop whatever the count says.
  for (int32_t i = 0; chains != nullptr && i < count; ++i) {
    CAudioEffect* c = chains[i];
    if (c != nullptr && c->GetEffectClass() == AFX_CLASS_CHAIN)
      if (CAudioEffect* d = c->FindEffect(211, 8)) masterDeclicker_ = d;
  }
}

void CDeclickerDecracklerModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit,
                                        ControlIdCounters* ids) {
  // Texts with their own alignment (and background) take a text id each.
  auto text = [&](JN_Static* t, const char* key, const char* caption, int height, COLORREF colour, DWORD style,
                  const CDIB* background = nullptr, int flags = 0) {
    CreateSkinStatic(t, key, TakeControlId(ids, ControlIdCounters::kTexts), caption, height, colour, style, flags,
                     parent_, Section(), background != nullptr ? background : normal_, &offset_);
  };
  FindMasterDeclicker();
  BeginCreate(chain, rack, normal, lit, 211);
  // effect_ is read only after BeginCreate, which was given the id 211. The second half has to be
  // looked up separately and prepared by its own call.
  declicker_ = effect_;
  decrackler_ = FindInChain(221);
  secondEffect_ = decrackler_;
  PrepareEffect(decrackler_);

  declickPowerId_ = CreateButton(&declickPower_, "PowerBtnDeclicker", JN_UniButton::kToggle, ids);
  declickPresetId_ = CreateButton(&declickPreset_, "PresetBtnDeclicker", 0, ids);
  decrackPowerId_ = CreateButton(&decrackPower_, "PowerBtnDecrackler", JN_UniButton::kToggle, ids);
  // Checked in advance, so UpdateFromEffect at the end runs the decrackler's handler only if the
  // effect turns out to be off. If there is no decrackler, the same call clears the check.
  decrackPower_.SetCheck(1);
  decrackPresetId_ = CreateButton(&decrackPreset_, "PresetBtnDecrackler", 0, ids);
  testId_ = CreateButton(&test_, "BtnTest", JN_UniButton::kToggle, ids);

  // Both popups share the style and one run of commands.
  ReadPresetMenuStyle();
  // One run of command ids is split between the popups. With a first id of 1000, 5 declicker
  // presets and 4 decrackler presets, the declicker gets 1000 to 1004, the decrackler 1005 to
  // 1008, and popupEnd_ and the shared counter become 1009. Negative preset counts are taken as 0,
  // so the run cannot shrink.
  popupFirst_ = ids != nullptr ? ids->ids[ControlIdCounters::kPresetCommands] : 0;
  declickPresets_ = declicker_ != nullptr ? std::max(0, declicker_->GetPresetCount()) : 0;
  const int decrackPresets = decrackler_ != nullptr ? std::max(0, decrackler_->GetPresetCount()) : 0;
  popupEnd_ = popupFirst_ + declickPresets_ + decrackPresets;
  if (ids != nullptr) ids->ids[ControlIdCounters::kPresetCommands] = popupEnd_;
  if (popupEnd_ > popupFirst_) {
    // The last id is inclusive while popupEnd_ is exclusive, hence the 1 taken off. An empty run
    // is not recorded, as its last id would lie below its first.
    first_.ids[ControlIdCounters::kPresetCommands] = popupFirst_;
    last_.ids[ControlIdCounters::kPresetCommands] = popupEnd_ - 1;
  }

  text(&declickPresetText_, "PresetTxtDeclicker", "", 12, kTextColour, SS_CENTER);
  text(&declickText_, "TxtDeclicker", "", 12, kTextColour, SS_CENTER);
  text(&decrackPresetText_, "PresetTxtDecrackler", "", 12, kTextColour, SS_CENTER);
  text(&decrackText_, "TxtDecrackler", "", 12, kTextColour, SS_CENTER);
  CreateMeter(&peak_, "PeakdBDiff", kControlPositions, JN_PeakMeterCtrl::kFalloff, ids);

  // Zeroed because the result of ControlRect is ignored: if it writes nothing, the thumb size is a
  // defined 0 by 0.
  RECT thumb{};
  (void)ControlRect("FaderThumb", &thumb);
  const int tw = thumb.right - thumb.left, th = thumb.bottom - thumb.top;
  declickFaderId_ = CreateFader(&declickFader_, "DeclickerFader", kControlPositions, 0,
                                DefaultPosition(declicker_, kStrength), tw, th, JN_Fader::kHorizontal, ids);
  decrackFaderId_ = CreateFader(&decrackFader_, "DecracklerFader", kControlPositions, 0,
                                DefaultPosition(decrackler_, kStrength), tw, th, JN_Fader::kHorizontal, ids);

  // UpdateFromEffect also moves the marker fader and sets the use button, so the marker row is
  // created before it.
  CreateMarkerRow(ids);
  SetTestParameter(kPeakLeft, 0.0f);
  SetTestParameter(kPeakRight, 0.0f);
  UpdateFromEffect();
}

// Only the pointers are renewed, with effect_ and secondEffect_ kept equal to the declicker and
// decrackler. No control is touched, so showing the state of the newly attached effects takes a
// call of UpdateFromEffect.
void CDeclickerDecracklerModule::AttachEffect() {
  declicker_ = FindInChain(211);
  decrackler_ = FindInChain(221);
  effect_ = declicker_;
  secondEffect_ = decrackler_;
}

// ---- power -------------------------------------------------------------------------

// The power buttons follow only the off bit: a bypassed half still shows on.
void CDeclickerDecracklerModule::SwitchHalf(CAudioEffect* effect, JN_UniButton& power, JN_Static& presetText,
                                            JN_Static& valueText) {
  // A toggle button has already changed its check when its handler runs, so without an effect it
  // is put back to unchecked.
  if (effect == nullptr) {
    power.SetCheck(0);
    return;
  }
  // The check is the wanted state, and callers must set it before coming here. Only the off bit is
  // rewritten: flags of 0x3 become 0x1 on switching on, so a bypass stays in place.
  const uint32_t word = effect->GetSwitchFlags();
  if (power.GetCheck()) {
    effect->SetSwitchFlags(word & ~kOffBit, true);
    presetText.SetText(MatchingPresetText(effect).c_str());
    // UpdateFromEffect may itself have led here. The recursion ends because the button and the off
    // bit now agree, so the nested call passes this half by and goes on to the other.
    UpdateFromEffect();
  } else {
    effect->SetSwitchFlags(word | kOffBit, true);
    // Switching off does not run UpdateFromEffect, so what depends on the switch is brought up to
    // date here: both texts are blanked, then the use and test buttons are read again.
    valueText.SetText("");
    presetText.SetText("");
    ShowUseMarkersState();
    UpdateTestButton();
  }
}

void CDeclickerDecracklerModule::OnDeclickerPower() {
  SwitchHalf(declicker_, declickPower_, declickPresetText_, declickText_);
}

void CDeclickerDecracklerModule::OnDecracklerPower() {
  SwitchHalf(decrackler_, decrackPower_, decrackPresetText_, decrackText_);
}

void CDeclickerDecracklerModule::SwitchOnFirst(CAudioEffect* effect, JN_UniButton& power,
                                               void (CDeclickerDecracklerModule::*handler)()) {
  if (!IsOffOrBypassed(effect)) return;
  // The handler reads the button to learn which way to switch, so the check must be set before the
  // call.
  power.SetCheck(1);
  (this->*handler)();
}

// ---- faders and read-outs ------------------------------------------------------------

// The position is taken before the switch-on step: switching on brings the
// faders up to date with the effect, which would drop the user's move.
void CDeclickerDecracklerModule::OnFaderChanged(UINT id, int /*position*/) {
  if (!OwnsId(ControlIdCounters::kFaders, id)) return;
  if (static_cast<int>(id) == declickFaderId_) {
    if (declicker_ == nullptr) return;
    const int p = declickFader_.GetPos();
    SwitchOnFirst(declicker_, declickPower_, &CDeclickerDecracklerModule::OnDeclickerPower);
    // Puts back the user's position in case switching on has moved the fader to the effect's old
    // value. The parameter is written afterwards from the same p, so fader, parameter and read-out
    // agree.
    declickFader_.SetPosQuiet(p);
    (void)SetParameterFromSliderPosition(declicker_, kStrength, p, true, true);
    if (declickPower_.GetCheck()) {
      // A value set by hand is labelled "User" at once, without a search for a matching preset.
      // The next refresh asks the effect again and may show a preset name.
      declickPresetText_.SetText(LoadResString(39999, "User"));
      ShowStrength(declickText_, p);
    }
  } else if (static_cast<int>(id) == decrackFaderId_) {
    // Same order as for the declicker: take the position, switch on, restore the fader, then write
    // the parameter.
    if (decrackler_ == nullptr) return;
    const int p = decrackFader_.GetPos();
    SwitchOnFirst(decrackler_, decrackPower_, &CDeclickerDecracklerModule::OnDecracklerPower);
    decrackFader_.SetPosQuiet(p);
    (void)SetParameterFromSliderPosition(decrackler_, kStrength, p, true, true);
    if (decrackPower_.GetCheck()) {
      decrackPresetText_.SetText(LoadResString(39999, "User"));
      ShowStrength(decrackText_, p);
    }
  } else if (static_cast<int>(id) == markerFaderId_) {
    OnMarkerFader();
  }
}

void CDeclickerDecracklerModule::RefreshDeclicker() {
  if (declicker_ == nullptr) return;
  // A negative position is shown as 0, and the read-out uses the same corrected p.
  const int p = std::max(0, GetParameterSliderPosition(declicker_, kStrength));
  declickFader_.SetPosQuiet(p);
  if (declickPower_.GetCheck())
    ShowStrength(declickText_, p);
  else
    declickText_.SetText("");
  // The marker fader belongs to parameter 2 of this chain's declicker, whereas the use button set
  // below follows the master declicker.
  markerFader_.SetPosQuiet(std::max(0, GetParameterSliderPosition(declicker_, 2)));
  if (declickPower_.GetCheck()) declickPresetText_.SetText(MatchingPresetText(declicker_).c_str());
  ShowUseMarkersState();
}

void CDeclickerDecracklerModule::RefreshDecrackler() {
  if (decrackler_ == nullptr) return;
  const int p = std::max(0, GetParameterSliderPosition(decrackler_, kStrength));
  decrackFader_.SetPosQuiet(p);
  if (decrackPower_.GetCheck())
    ShowStrength(decrackText_, p);
  else
    decrackText_.SetText("");
  // While the half is off the preset text is left alone, so the blank written by SwitchHalf stays.
  if (decrackPower_.GetCheck()) decrackPresetText_.SetText(MatchingPresetText(decrackler_).c_str());
}

void CDeclickerDecracklerModule::ShowUseMarkersState() {
  if (masterDeclicker_ == nullptr) return;
  // A master declicker that is not on shows the button unchecked even if its parameter is set.
  useMarkers_.SetCheck(masterDeclicker_->IsOn() && masterDeclicker_->GetParameterValueById(kUseMarkers) > 0.5f ? 1
                                                                                                             : 0);
}

void CDeclickerDecracklerModule::UpdateFromEffect() {
  // A button that disagrees with the off bit is set and its handler run.
  if (declicker_ != nullptr && (declickPower_.GetCheck() != 0) == IsOff(declicker_)) {
    // The equality above means a mismatch: checked while the off bit is set, or unchecked while it
    // is clear. The button takes the effect's state, then the handler does the rest. After
    // switching on, its nested UpdateFromEffect has served the decrackler too; after switching off
    // there was none, so the code runs on.
    declickPower_.SetCheck(IsOff(declicker_) ? 0 : 1);
    OnDeclickerPower();
    if (declickPower_.GetCheck()) return;  // the handler brought everything up to date
  }
  if (decrackler_ != nullptr && (decrackPower_.GetCheck() != 0) == IsOff(decrackler_)) {
    decrackPower_.SetCheck(IsOff(decrackler_) ? 0 : 1);
    OnDecracklerPower();
    if (decrackPower_.GetCheck()) return;
  }
  // The refresh methods return at once on a missing effect, so its power button has to be cleared
  // here.
  if (declicker_ == nullptr) declickPower_.SetCheck(0);
  if (decrackler_ == nullptr) decrackPower_.SetCheck(0);
  RefreshDeclicker();
  RefreshDecrackler();
  UpdateTestButton();
}

// ---- test ------------------------------------------------------------------------------

CAudioEffect* CDeclickerDecracklerModule::TestTarget() const {
  if (declicker_ != nullptr && !IsOffOrBypassed(declicker_)) return declicker_->GetWorkingEffect(true);
  if (decrackler_ != nullptr && !IsOffOrBypassed(decrackler_)) return decrackler_->GetWorkingEffect(true);
  return nullptr;
}

void CDeclickerDecracklerModule::UpdateTestButton() {
  EffectRef target(TestTarget());
  if (target.get() == nullptr) {
    // With no half both on and free of bypass there is nothing to listen to, so the button is
    // released and greyed.
    test_.SetCheck(0);
    if (test_.GetSafeHwnd()) test_.EnableWindow(FALSE);
    return;
  }
  if (test_.GetSafeHwnd()) test_.EnableWindow(TRUE);
  // Read back from the present target: when the declicker is switched off and the decrackler takes
  // over, the button shows the decrackler's own value.
  test_.SetCheck(target.get()->GetParameterValueById(kTestListen) > 0.5f ? 1 : 0);
}

void CDeclickerDecracklerModule::OnTestButton() {
  EffectRef target(TestTarget());
  if (target.get() == nullptr) {
    test_.SetCheck(0);
    return;
  }
  target.get()->SetParameterValueById(kTestListen, test_.GetCheck() ? 1.0f : 0.0f, true, true);
}

void CDeclickerDecracklerModule::SetTestParameter(int32_t id, float value) {
  // The choice depends on which effect exists, not on which is switched on, unlike TestTarget.
  CAudioEffect* owner = declicker_ != nullptr ? declicker_ : decrackler_;
  if (owner == nullptr) return;
  EffectRef working(owner->GetWorkingEffect(true));
  float lo = 0, hi = 0, def = 0;
  // The range query serves as a test that the working effect knows the id; otherwise nothing is
  // written.
  if (working.get() != nullptr && working.get()->GetParameterRangeById(id, &lo, &hi, &def))
    working.get()->SetParameterValueById(id, value, true, true);
}

float CDeclickerDecracklerModule::GetTestParameter(int32_t id, bool fromMaster) const {
  CAudioEffect* owner = fromMaster ? masterDeclicker_ : (declicker_ != nullptr ? declicker_ : decrackler_);
  if (owner == nullptr) return 0.0f;
  EffectRef working(owner->GetWorkingEffect(true));
  float lo = 0, hi = 0, def = 0;
  // A missing effect or unknown id gives 0, which a caller cannot tell from a real reading of 0.
  if (working.get() == nullptr || !working.get()->GetParameterRangeById(id, &lo, &hi, &def)) return 0.0f;
  return working.get()->GetParameterValueById(id);
}

void CDeclickerDecracklerModule::EndTest() { SetTestParameter(kTestListen, 0.0f); }

void CDeclickerDecracklerModule::OnOK() { EndTest(); }

void CDeclickerDecracklerModule::UpdateMeters() {
  if (peak_.GetSafeHwnd())
    peak_.SetLevel(PeakDifferencePosition(GetTestParameter(kPeakLeft, false), GetTestParameter(kPeakRight, false)));
  UpdateMarkerMeter();
}

// ---- presets -----------------------------------------------------------------------------

void CDeclickerDecracklerModule::ShowHalfPresetMenu(CAudioEffect* effect, HMENU* menu, JN_UniButton& button,
                                                    int first, int end) {
  if (effect == nullptr || parent_ == nullptr || end <= first) return;
  // Created once and kept in the caller's member for later openings; the destructor frees it.
  if (*menu == nullptr) *menu = CreatePopupMenu();
  EffectPresetMenuRequest request;
  request.effect = effect;
  request.menu = *menu;
  request.firstId = static_cast<UINT>(first);
  // The end is exclusive but the request wants the last id itself: a run of 1000 to 1005 is passed
  // on as 1000 and 1004.
  request.lastId = static_cast<UINT>(end - 1);
  RECT r{};
  if (button.GetSafeHwnd()) button.GetWindowRect(&r);
  request.at = POINT{r.right, r.bottom};
  request.owner = parent_->GetSafeHwnd();
  // The choice comes back as the rack's command, to every module.
  if (const UINT chosen = ShowEffectPresetMenu(&request)) parent_->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CDeclickerDecracklerModule::OnDeclickerPresetButton() {
  // Opening the menu is enough to switch the half on, even if no preset is then chosen.
  SwitchOnFirst(declicker_, declickPower_, &CDeclickerDecracklerModule::OnDeclickerPower);
  ShowHalfPresetMenu(declicker_, &declickMenu_, declickPreset_, popupFirst_, popupFirst_ + declickPresets_);
}

void CDeclickerDecracklerModule::OnDecracklerPresetButton() {
  SwitchOnFirst(decrackler_, decrackPower_, &CDeclickerDecracklerModule::OnDecracklerPower);
  // The decrackler's commands follow the declicker's: both must exist.
  if (declicker_ == nullptr) return;
  ShowHalfPresetMenu(decrackler_, &decrackMenu_, decrackPreset_, popupFirst_ + declickPresets_, popupEnd_);
}

BOOL CDeclickerDecracklerModule::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  const int id = LOWORD(wParam);
  // The run ends before the next module's first command.
  if (id < popupFirst_ || id >= popupEnd_) return FALSE;
  // The id lies in this module's run, so the command counts as handled even when it cannot be
  // carried out.
  if (declicker_ == nullptr) return TRUE;
  // With a first id of 1000 and 5 declicker presets, command 1002 gives i = 2 and declicker preset
  // 3, while command 1006 gives i = 6 and decrackler preset 6 - 5 + 1 = 2.
  const int i = id - popupFirst_;
  // Both popups start at preset 1 (preset 0 resets).
  if (i < declickPresets_)
    ApplyDeclickerPreset(i + 1);
  else
    ApplyDecracklerPreset(i - declickPresets_ + 1);
  return TRUE;
}

void CDeclickerDecracklerModule::ApplyDeclickerPreset(int index) {
  if (declicker_ == nullptr) return;
  // The preset changes the effect only; the refresh then moves the fader, read-out and preset name
  // to the new values.
  declicker_->ApplyPreset(index, 0);
  RefreshDeclicker();
}

void CDeclickerDecracklerModule::ApplyDecracklerPreset(int index) {
  if (decrackler_ == nullptr) return;
  decrackler_->ApplyPreset(index, 0);
  RefreshDecrackler();
}

void CDeclickerDecracklerModule::Reset(int mode) {
  if (mode == 4) {
    // Mode 4 leaves the controls as they are, while modes 1 and 2 refresh them through the Apply
    // methods. Other modes do nothing.
    if (decrackler_ != nullptr) decrackler_->Reset();
    if (declicker_ != nullptr) declicker_->Reset();
    return;
  }
  if (decrackler_ != nullptr && (mode == 1 || (mode == 2 && decrackler_->IsActive()))) ApplyDecracklerPreset(0);
  if (declicker_ != nullptr && (mode == 1 || (mode == 2 && declicker_->IsActive()))) ApplyDeclickerPreset(0);
}

void CDeclickerDecracklerModule::OnButton(UINT id) {
  // Ids of other modules are dropped here. An id that is owned but matches none of the five below
  // goes to the marker row.
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int b = static_cast<int>(id);
  if (b == declickPowerId_)
    OnDeclickerPower();
  else if (b == declickPresetId_)
    OnDeclickerPresetButton();
  else if (b == decrackPowerId_)
    OnDecracklerPower();
  else if (b == decrackPresetId_)
    OnDecracklerPresetButton();
  else if (b == testId_)
    OnTestButton();
  else
    OnMarkerButton(id);
}

}  // namespace rx
