/*
 * Connects the dehisser's knobs, buttons and popup menus to the parameters of effect 201 in the
 * chain. Nearly all changes pass through SwitchOnFirst, so that a bypassed effect runs before its
 * value is set; the removed-hiss button does not. The level knob and its read-out serve two
 * parameters, and Adaptive() decides which, so the mode must be written before the controls are
 * refreshed. UpdateFromEffect brings the controls in line with the effect, and UpdateMeters keeps
 * the measured level current. Handlers return early when there is no effect, since Create then
 * makes no controls.
 */
#include "effectui/rack/hiss_module.h"

#include <cmath>
#include <cstdio>

#include "effects/compute/module_value_laws.h"
#include "engine/services/strings.h"
#include "platform/ui/menu/menu.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

// Parameter numbers of the effect. The measured level is read here and never written; the level
// offset takes the noise level's place on the knob in adaptive mode.
constexpr int32_t kNoiseLevel = 0;
constexpr int32_t kReduction = 1;
constexpr int32_t kRemovedHiss = 11;
constexpr int32_t kAdaptive = 33;
constexpr int32_t kQuality = 34;
constexpr int32_t kAudioType = 35;
constexpr int32_t kMeasuredLevel = 38;
constexpr int32_t kLevelOffset = 39;
constexpr COLORREF kTextColour = RGB(255, 255, 0);

struct Choice {
  int stringId;
  const char* fallback;
};
// An entry's place in its table is the parameter value and also the distance of its menu command
// from the popup's first command, so reordering entries changes what a stored value means.
constexpr Choice kAudioTypes[] = {{40400, "Orchestra"}, {40401, "Solo instrument"}, {40402, "Voice"}, {40403, "Pop"}};
constexpr Choice kQualities[] = {{40405, "Default"}, {40406, "High"}};
// The counts must match the table lengths: they size the command ranges and the menus, while
// ChoiceText checks against the table itself.
constexpr int kAudioTypeCount = 4;
constexpr int kQualityCount = 2;

template <size_t N>
std::string ChoiceText(const Choice (&table)[N], int value) {
  if (value < 0 || value >= static_cast<int>(N)) return "";
  std::string text = LoadResString(table[value].stringId, table[value].fallback);
  // The menu items keep at most 24 characters, and so does the read-out.
  if (text.size() > 23) text.resize(23);
  return text;
}

std::string OneDecimal(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
  return text;
}

}  // namespace

CDehisserModule::CDehisserModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule(kStripSection, "border", normalSource, litSource, builtNormal, builtLit) {}

CDehisserModule::~CDehisserModule() {
  // The popups belong to no window, so the system does not free them with one and the module has
  // to. They are null when Create found no effect.
  if (audioTypeMenu_) DestroyMenu(audioTypeMenu_);
  if (qualityMenu_) DestroyMenu(qualityMenu_);
}

std::string CDehisserModule::AudioTypeText(int value) { return ChoiceText(kAudioTypes, value); }
std::string CDehisserModule::QualityText(int value) { return ChoiceText(kQualities, value); }

bool CDehisserModule::Adaptive() const { return GetParameter(kAdaptive) > 0.5f; }

void CDehisserModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, 201);
  // Texts with their own alignment (and background) take a text id each.
  auto text = [&](JN_Static* t, const char* key, const char* caption, int height, COLORREF colour, DWORD style,
                  const CDIB* background = nullptr, int flags = 0) {
    CreateSkinStatic(t, key, TakeControlId(ids, ControlIdCounters::kTexts), caption, height, colour, style, flags,
                     parent_, Section(), background != nullptr ? background : normal_, &offset_);
  };
  if (effect_ == nullptr) return;  // no controls and no ids
  created_ = true;
  powerId_ = CreateButton(&power_, "PowerBtn", JN_UniButton::kToggle, ids);
  // Starts as on, so that UpdateFromEffect at the end sees a difference for a bypassed effect and
  // runs OnPowerButton, which clears the texts and disables two buttons.
  power_.SetCheck(1);
  presetId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  presetButtonId_ = presetId_;
  resetId_ = CreateButton(&reset_, "ResetBtn", 0, ids);
  removedHissId_ = CreateButton(&removedHiss_, "RemovedHissBtn", JN_UniButton::kToggle, ids);
  removedHiss_.SetCheck(GetParameter(kRemovedHiss) != 0.0f ? 1 : 0);

  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);
  // The two choice popups take their commands after the presets.
  audioTypeFirst_ = ids != nullptr ? ids->ids[ControlIdCounters::kPresetCommands] : 0;
  // The two ranges follow each other: if the counter stands at 500, audio types take 500 to 503
  // and qualities 504 and 505, and the counter moves on to 506.
  qualityFirst_ = audioTypeFirst_ + kAudioTypeCount;
  if (ids != nullptr) {
    ids->ids[ControlIdCounters::kPresetCommands] = qualityFirst_ + kQualityCount;
    // A first command already set by the presets is kept. Without one the module's range begins at
    // the audio types; the end is moved in both cases to take in the two popups.
    if (first_.ids[ControlIdCounters::kPresetCommands] == 0)
      first_.ids[ControlIdCounters::kPresetCommands] = audioTypeFirst_;
    last_.ids[ControlIdCounters::kPresetCommands] = qualityFirst_ + kQualityCount - 1;
  }
  audioTypeMenu_ = CreatePopupMenu();
  qualityMenu_ = CreatePopupMenu();
  for (int i = 0; i < kAudioTypeCount; ++i)
    AppendMenu(audioTypeMenu_, MF_STRING, static_cast<UINT_PTR>(audioTypeFirst_ + i), AudioTypeText(i).c_str());
  for (int i = 0; i < kQualityCount; ++i)
    AppendMenu(qualityMenu_, MF_STRING, static_cast<UINT_PTR>(qualityFirst_ + i), QualityText(i).c_str());

  text(&presetText_, "PresetTxt", "", 12, kTextColour, SS_CENTER);
  // The numbers here and in the next text are placeholders, replaced by UpdateFromEffect at the
  // end.
  text(&levelText_, "NoiseLevelTxt", "42", 12, kTextColour, SS_RIGHT);
  text(&reductionText_, "NoiseReductionTxt", "-12", 12, kTextColour, SS_CENTER);
  text(&audioTypeText_, "AudioTypeTxt", AudioTypeText(static_cast<int>(GetParameter(kAudioType))).c_str(), 12,
       kTextColour, SS_CENTER);
  text(&qualityText_, "QualityTxt", QualityText(static_cast<int>(GetParameter(kQuality))).c_str(), 12, kTextColour,
       SS_CENTER);

  levelKnobId_ = CreateKnob(&levelKnob_, "NoiseLevelKnb", 120, ids);
  reductionKnobId_ = CreateKnob(&reductionKnob_, "NoiseReductionKnb", 0, ids);

  audioTypeId_ = CreateButton(&audioType_, "AudioTypeBtn", 0, ids);
  qualityId_ = CreateButton(&quality_, "QualityBtn", 0, ids);
  adaptiveId_ = CreateButton(&adaptive_, "AdaptiveBtn", JN_UniButton::kToggle, ids);

  // One range label for each mode: the lit one in fixed mode.
  text(&rangeOn_, "NoiseLevelRangeTxt", "", 12, kTextColour, SS_CENTER, lit_);
  text(&rangeOff_, "NoiseLevelRangeTxt", "", 12, kTextColour, SS_CENTER);
  text(&offsetText_, "NoiseLevelSmallTxt", "0", 6, kTextColour, SS_LEFT);
  // Needs the texts, knobs and range labels made above, so it stays last.
  UpdateFromEffect();
}

void CDehisserModule::AttachEffect() { effect_ = FindInChain(201); }

// Called before a value is changed by hand. If either bypass bit is set, it checks the power
// button and then runs the same path as a press, because OnPowerButton reads the button; with the
// effect already on it does nothing.
void CDehisserModule::SwitchOnFirst() {
  if (effect_ == nullptr || !(GetSwitchFlags() & 0x3)) return;
  power_.SetCheck(1);
  OnPowerButton();
}

void CDehisserModule::UpdateNoiseLevel() {
  // With the power off the texts were blanked and must stay so, even though the meter update keeps
  // calling this.
  if (!power_.GetCheck()) return;
  if (!Adaptive()) {
    // In fixed mode the level text shows the value set by the knob, and the offset has no meaning,
    // so dashes stand in its place.
    levelText_.SetNumber(GetParameter(kNoiseLevel), 1);
    offsetText_.SetText("-----");
    return;
  }
  float lo = 0, hi = 0, def = 0;
  // The three limits are not used; the call just tells whether the offset has a range. If it has
  // none, both texts keep what they show.
  if (!GetParameterRange(kLevelOffset, &lo, &hi, &def)) return;
  char text[32];
  // The sign is always printed, so an offset of 1.5 reads "+1.5" and is not mistaken for a level.
  std::snprintf(text, sizeof text, "%+.1f", static_cast<double>(GetParameter(kLevelOffset)));
  offsetText_.SetText(text);
  levelText_.SetNumber(GetParameter(kMeasuredLevel), 1);
}

void CDehisserModule::ShowReduction() { reductionText_.SetText(OneDecimal(GetParameter(kReduction)).c_str()); }

void CDehisserModule::UpdateControlValues() {
  if (effect_ == nullptr) return;
  // The knob takes its position from the parameter that the current mode gives it. The knobs
  // follow the effect even with the power off, while the texts are blanked below.
  levelKnob_.SetPos(GetSliderPosition(Adaptive() ? kLevelOffset : kNoiseLevel));
  reductionKnob_.SetPos(GetSliderPosition(kReduction));
  if (power_.GetCheck()) {
    UpdateNoiseLevel();
    ShowReduction();
  } else {
    levelText_.SetText("");
    reductionText_.SetText("");
    offsetText_.SetText("");
  }
}

void CDehisserModule::UpdateModeControls() {
  if (effect_ == nullptr) return;
  removedHiss_.SetCheck(GetParameter(kRemovedHiss) > 0.9f ? 1 : 0);
  adaptive_.SetCheck(Adaptive() ? 1 : 0);
  // Both labels use the same skin key and so the same place; exactly one is shown, the lit one in
  // fixed mode.
  if (rangeOn_.GetSafeHwnd()) rangeOn_.ShowWindow(Adaptive() ? SW_HIDE : SW_SHOW);
  if (rangeOff_.GetSafeHwnd()) rangeOff_.ShowWindow(Adaptive() ? SW_SHOW : SW_HIDE);
}

BOOL CDehisserModule::OnKnobChanged(UINT id, int value) {
  if (effect_ == nullptr) return FALSE;
  const int k = static_cast<int>(id);
  if (k == levelKnobId_) {
    SwitchOnFirst();
    // The mode is asked for at each move, so in adaptive mode the knob changes the offset and
    // leaves the fixed level untouched.
    SetFromSliderPosition(Adaptive() ? kLevelOffset : kNoiseLevel, value);
    if (power_.GetCheck()) {
      UpdateNoiseLevel();
      presetText_.SetText(LoadResString(39999, "User"));
    }
    return TRUE;
  }
  if (k == reductionKnobId_) {
    SwitchOnFirst();
    SetFromSliderPosition(kReduction, value);
    if (power_.GetCheck()) {
      ShowReduction();
      presetText_.SetText(LoadResString(39999, "User"));
    }
    return TRUE;
  }
  return FALSE;
}

void CDehisserModule::OnButton(UINT id) {
  if (effect_ == nullptr || !OwnsId(ControlIdCounters::kButtons, id)) return;
  const int b = static_cast<int>(id);
  if (b == powerId_)
    OnPowerButton();
  else if (b == presetId_)
    OnPresetButton();
  else if (b == resetId_)
    ApplyPresetIndex(0);
  else if (b == removedHissId_)
    OnRemovedHissButton();
  else if (b == audioTypeId_)
    OnChoiceButton(kAudioType, audioTypeMenu_, audioTypeFirst_, kAudioTypeCount, audioType_);
  else if (b == qualityId_)
    OnChoiceButton(kQuality, qualityMenu_, qualityFirst_, kQualityCount, quality_);
  else if (b == adaptiveId_)
    OnAdaptiveButton();
}

void CDehisserModule::OnPowerButton() {
  if (effect_ == nullptr) {
    power_.SetCheck(0);
    return;
  }
  // The button already holds the new state here, whether a click or one of the callers set it.
  SwitchEffect(power_.GetCheck() ? TRUE : FALSE);
  if (power_.GetCheck()) {
    presetText_.SetText(CAudioFXModule::PresetText().c_str());
    UpdateNoiseLevel();
    ShowReduction();
    if (removedHiss_.GetSafeHwnd()) removedHiss_.EnableWindow(TRUE);
    if (adaptive_.GetSafeHwnd()) adaptive_.EnableWindow(TRUE);
    audioTypeText_.SetText(AudioTypeText(static_cast<int>(GetParameter(kAudioType))).c_str());
    qualityText_.SetText(QualityText(static_cast<int>(GetParameter(kQuality))).c_str());
  } else {
    // Knobs and the choice buttons stay enabled with the power off, since using them switches the
    // effect on through SwitchOnFirst. The removed-hiss and adaptive buttons are disabled instead.
    for (JN_Static* t : {&presetText_, &levelText_, &offsetText_, &audioTypeText_, &qualityText_, &reductionText_})
      t->SetText("");
    if (removedHiss_.GetSafeHwnd()) removedHiss_.EnableWindow(FALSE);
    if (adaptive_.GetSafeHwnd()) adaptive_.EnableWindow(FALSE);
  }
  UpdateModeControls();
}

// Unlike every other control the preset button leaves a bypassed dehisser
// bypassed: choosing a preset switches it on.
void CDehisserModule::OnPresetButton() {
  if (effect_ == nullptr) return;
  ShowPresetMenu(&preset_);
}

// Serves the preset menu, the reset button and Reset. It switches the effect on, applies the
// preset and then reads all the controls back from the effect.
void CDehisserModule::ApplyPresetIndex(int index) {
  if (effect_ == nullptr) return;
  SwitchOnFirst();
  effect_->ApplyPreset(index, 0);
  UpdateFromEffect();
}

void CDehisserModule::OnRemovedHissButton() {
  // The new value is derived from the effect's present one and not from the button's check.
  SetParameter(kRemovedHiss, ToggledRemovedHiss(GetParameter(kRemovedHiss)));
}

void CDehisserModule::OnChoiceButton(int32_t parameter, HMENU menu, int first, int count, JN_UniButton& button) {
  if (effect_ == nullptr || menu == nullptr) return;
  SwitchOnFirst();
  const int current = static_cast<int>(GetParameter(parameter));
  // Marks the current choice and clears the others before each opening: with first 500 and a value
  // of 2, item 502 gets the check. A value outside the menu leaves no item checked.
  for (int i = 0; i < count; ++i)
    CheckMenuItem(menu, static_cast<UINT>(first + i), MF_BYCOMMAND | (i == current ? MF_CHECKED : MF_UNCHECKED));
  // Stays all zero when the button has no window, which puts the popup at the screen's origin.
  // Otherwise the popup's right edge lines up with the button's and it opens below it.
  RECT r{};
  if (button.GetSafeHwnd()) button.GetWindowRect(&r);
  // The choice comes back as the rack's command.
  TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_LEFTBUTTON, r.right, r.bottom, 0,
                 parent_ != nullptr ? parent_->GetSafeHwnd() : nullptr, nullptr);
}

void CDehisserModule::OnAdaptiveButton() {
  SwitchOnFirst();
  // Written before the three updates, as each of them asks Adaptive() which parameter or label to
  // show.
  SetParameter(kAdaptive, adaptive_.GetCheck() ? 1.0f : 0.0f);
  UpdateNoiseLevel();
  UpdateModeControls();
  UpdateControlValues();
}

BOOL CDehisserModule::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  if (effect_ == nullptr) return FALSE;
  const int id = LOWORD(wParam);
  // Turns a command back into a table place: with a first command of 500, id 502 gives audio type
  // 2, "Voice", and id 505 gives quality 1, "High".
  if (id >= audioTypeFirst_ && id < audioTypeFirst_ + kAudioTypeCount) {
    SetAudioType(id - audioTypeFirst_);
    return TRUE;
  }
  if (id >= qualityFirst_ && id < qualityFirst_ + kQualityCount) {
    SetQuality(id - qualityFirst_);
    return TRUE;
  }
  const int preset = PresetOfCommand(static_cast<UINT>(id));
  // A negative result means that the command is no preset of this module, and FALSE reports it as
  // not handled.
  if (preset < 0) return FALSE;
  ApplyPresetIndex(preset);
  return TRUE;
}

void CDehisserModule::SetAudioType(int index) {
  // Choosing the current entry again writes nothing to the effect. The lower end is not tested
  // here; OnCommand passes 0 to 3.
  if (index > 3 || index == static_cast<int>(GetParameter(kAudioType))) return;
  SetParameter(kAudioType, static_cast<float>(index));
  audioTypeText_.SetText(AudioTypeText(index).c_str());
}

void CDehisserModule::SetQuality(int index) {
  if (index > 1 || index == static_cast<int>(GetParameter(kQuality))) return;
  SetParameter(kQuality, static_cast<float>(index));
  qualityText_.SetText(QualityText(index).c_str());
}

void CDehisserModule::UpdateFromEffect() {
  if (effect_ == nullptr) return;
  const bool on = !(GetSwitchFlags() & 0x3);
  // OnPowerButton runs just when button and effect disagree. The button is set first, so the
  // effect keeps its on or off state and the texts and buttons follow it.
  if ((power_.GetCheck() != 0) != on) {
    power_.SetCheck(on ? 1 : 0);
    OnPowerButton();
  }
  UpdateControlValues();
  UpdateModeControls();
  if (power_.GetCheck()) presetText_.SetText(CAudioFXModule::PresetText().c_str());
  audioTypeText_.SetText(AudioTypeText(static_cast<int>(GetParameter(kAudioType))).c_str());
  qualityText_.SetText(QualityText(static_cast<int>(GetParameter(kQuality))).c_str());
}

void CDehisserModule::Reset(int mode) {
  if (effect_ == nullptr) return;
  // Mode 4 resets the effect and leaves the controls as they are. Mode 1 applies preset 0 and so
  // switches a bypassed effect on; mode 2 does the same for an active effect and leaves an
  // inactive one alone.
  if (mode == 4)
    effect_->Reset();
  else if (mode == 1 || (mode == 2 && effect_->IsActive()))
    ApplyPresetIndex(0);
}

void CDehisserModule::OnOK() { SetParameter(kRemovedHiss, 0.0f); }

void CDehisserModule::UpdateMeters() {
  // In adaptive mode the measured level changes without any user action, so its text is read again
  // at each meter update.
  if (effect_ != nullptr) UpdateNoiseLevel();
}

}  // namespace rx
