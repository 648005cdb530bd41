/*
 * Runs the denoiser panel of the audio effects rack: it builds the controls from the skin, shows
 * the effect's parameters in them and writes the user's changes back. Create ends in
 * UpdateFromEffect, which fills the controls from the effect. User input comes in through
 * OnButton, OnKnobChanged and OnCommand; many handlers switch the effect on first, store a
 * parameter, then have CheckPresetName decide whether the preset name still holds. Popup choices
 * go back to the parent window as WM_COMMAND, with a popup kind set for the time of the call. The
 * power button's check state decides whether texts are filled or blank, so it has to be right
 * before the other controls are refreshed.
 */
#include "effectui/rack/noise_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_interface.h"
#include "effects/dsp/rack_displays.h"
#include "effects/framework/rack_support.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/graphs/noise_curve_view.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/rack_popup_kind.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

// Bits of the effect's switch word. OnOK replaces bypass with off when the power button is not
// checked.
constexpr uint32_t kBypassBit = 0x1, kOffBit = 0x2;
constexpr COLORREF kTextColour = RGB(255, 255, 0);
constexpr int kTextHeight = 12;

// Float parameters.
enum : int32_t {
  // The switches among these are floats too: they are written as 0 or 1 and read as on above 0.5.
  kStrength = 0,
  kMix = 1,
  kSubBass = 2,
  kLength = 3,
  kAutoLength = 4,
  kRemovedNoise = 12,
  kWorkMode = 31,
  kHumTracking = 32,
  kAdaptive = 33,
  kQuality = 34,
  kAudioType = 35,
  kShowSpecgram = 37,
  kCurrentOutput = 38,
  kAdaptiveStrength = 39,
};
// String parameters.
enum : int32_t { kPresetName = 36, kLastPresetFile = 37 };

// Indexed by the Button enum, as is kToggles below, so both tables must keep the enum's order. A
// key in the wrong place would give a button another one's position and behaviour.
constexpr const char* kButtonKeys[CDenoiserModule::kButtons] = {
    "PowerBtn",         "LowCutFilterBtn",  "ReducedNoiseBtn", "PickSampleBtn",      "PlaySampleBtn",
    "AutoLengthSampleBtn", "PresetBtn",     "PresetSaveBtn",   "ResetBtn",           "WizardBtn",
    "NoiseSampleSaveBtn", "NoiseSampleBtn", "NoiseSamplePlayBtn", "AudioTypeBtn",    "AntiNoiseModeBtn",
    "AntiHumModeBtn",   "QualityBtn",       "NoiseHumTrackingBtn", "SpecgramBtn"};
constexpr bool kToggles[CDenoiserModule::kButtons] = {true,  true,  true,  false, true, true,  false,
                                                      false, false, true,  false, false, true, false,
                                                      true,  true,  false, true,  true};

// A menu entry: the string resource id and the text handed to LoadResString along with it.
struct MenuText {
  int id;
  const char* builtIn;
};
// The row number is the parameter value, so a kAudioType of 2 shows "Voice". The row counts 4 and
// 2 are also written out in the MenuName calls and in ApplyValueItem, and must change together
// with these tables.
constexpr MenuText kAudioTypes[] = {{40400, "Orchestra"}, {40401, "Solo instrument"}, {40402, "Voice"}, {40403, "Pop"}};
constexpr MenuText kQualities[] = {{40405, "Default"}, {40406, "High"}};

// Cuts the value to a whole row number, so 2.9 still names row 2. The test on the float itself is
// needed because -0.5 would be cut to 0 and pass as the first row. Values outside the table give
// an empty text.
std::string MenuName(const MenuText* table, int count, float value) {
  const int v = static_cast<int>(value);
  if (value < 0.0f || v < 0 || v >= count) return "";
  return LoadResString(table[v].id, table[v].builtIn);
}

std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "%.1f" as the text control's number display writes it: no "-0.0".
std::string OneDecimal(double value) {
  if (std::fabs(value) < 0.05) value = 0.0;
  return Formatted("%.1f", value);
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // The length test comes first; without it the unsigned subtraction would wrap for names shorter
  // than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Searching backwards from position 0 can match at the very start alone, which makes this a prefix
// test.
bool IsTemporaryPrint(const std::string& name) { return name.rfind("NoisePrint", 0) == 0; }

// Style of the length field, shared by the whole program and not held per module. Create fills it
// in; the destructor sets the id back to -1.
DenoiserLengthFieldStyle g_lengthField;

// Leaves the colour as it was when the skin has no such key or when one of the three components is
// outside 0 to 255. The fourth value is ignored.
void ReadColour(const char* section, const char* key, COLORREF* colour) {
  int v[4];
  if (GetSkinValues(section, key, v) != 1) return;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return;
  *colour = RGB(v[0], v[1], v[2]);
}

// The noise-print companion of the denoiser's compound, which keeps or
// drops what the rack changed.
CDSP1* CompanionOf(CAudioEffect* effect) {
  auto* o = effect != nullptr ? dynamic_cast<CCompoundDenoisDehiss*>(effect->GetCompoundChain()) : nullptr;
  return o != nullptr ? o->Companion() : nullptr;
}

// The paint callbacks look the module up at each call and do not use their context pointer, so a
// paint that arrives when the rack has no denoiser module finds null and draws nothing.
CDenoiserModule* RackDenoiser() { return dynamic_cast<CDenoiserModule*>(GetAudioFXRackModule(kDenoiserModule)); }

void DrawSpectrogramCallback(HDC dc, RECT* rect, void*) {
  if (CDenoiserModule* m = RackDenoiser(); m != nullptr && rect != nullptr) m->DrawSpectrogram(dc, rect);
}

void DrawSpectrumCallback(HDC dc, RECT* rect, void*) { DrawRackDenoiserGraph(dc, rect, nullptr); }

}  // namespace

const DenoiserLengthFieldStyle& GetDenoiserLengthFieldStyle() { return g_lengthField; }

// Cuts the five characters of the suffix: "Room_User" is shown as "Room". The full name stays the
// key in the effect's list.
std::string ShownNoisePrintName(const std::string& name) {
  return EndsWith(name, "_User") ? name.substr(0, name.size() - 5) : name;
}

// Turns the effect's list of prints into menu entries. With the names "Hum 50Hz", "Hum 60Hz" and
// "Room_User", mains 50 and showMode 0, the second is left out; the others keep indexes 0 and 2,
// and "Room" gets a separator before it because the group changes from built-in to user.
std::vector<NoisePrintMenuItem> NoisePrintMenuItems(const std::vector<std::string>& names,
                                                    const std::string& current, int32_t mainsFrequency,
                                                    int32_t showMode) {
  std::vector<NoisePrintMenuItem> items;
  if (names.empty()) return items;
  // Any mains value other than 50 is treated as 60 and hides the 50Hz names.
  const char* hidden = mainsFrequency == 50 ? "60Hz" : "50Hz";
  // Starting from the first name's own group keeps a separator from appearing above the first
  // entry when that name is shown.
  bool lastUser = EndsWith(names[0], "_User"), lastTemporary = IsTemporaryPrint(names[0]);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // A left-out name still takes its index: the command tells the position
    // in the effect's list.
    if (showMode == 0 && name.find(hidden) != std::string::npos) continue;
    const bool user = EndsWith(name, "_User"), temporary = IsTemporaryPrint(name);
    NoisePrintMenuItem item;
    item.index = static_cast<int32_t>(i);
    item.text = ShownNoisePrintName(name);
    item.checked = name == current;
    item.separatorBefore = user != lastUser || temporary != lastTemporary;
    lastUser = user;
    lastTemporary = temporary;
    items.push_back(std::move(item));
  }
  return items;
}

CDenoiserModule::CDenoiserModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("Denoiser", "border", normalSource, litSource, builtNormal, builtLit) {}

CDenoiserModule::~CDenoiserModule() {
  // Listening to the removed noise ends with the module.
  if (effect_) effect_->SetParameterValueById(kRemovedNoise, 0.0f, true, true);
  // The shared display state still holds this module's window and the engine given in Create, so
  // both are withdrawn before the window goes away.
  SetRackDisplayShown(kRackDenoiserDisplay, false);
  SetRackDenoiserDisplay(nullptr, nullptr);
  if (popup_) DestroyMenu(popup_);
  if (audioTypeMenu_) DestroyMenu(audioTypeMenu_);
  if (qualityMenu_) DestroyMenu(qualityMenu_);
  g_lengthField.id = -1;
}

// Null when there is no effect or when it is of another type, so callers test the result before
// use.
CVirtualDenoiser* CDenoiserModule::Denoiser() const { return dynamic_cast<CVirtualDenoiser*>(effect_); }

// Checks the low-cut button and returns its command id, or 0 if the button has no window. The
// parameter itself is not touched here; OnButton stores it from the check state when that id
// arrives.
int CDenoiserModule::CheckDemonstrationSwitch() {
  if (!buttons_[kLowCutFilterBtn].GetSafeHwnd()) return 0;
  Check(kLowCutFilterBtn, true);
  return buttonIds_[kLowCutFilterBtn];
}

// A button without a window counts as not checked, so a control that could not be created reads as
// off.
bool CDenoiserModule::Checked(Button b) const { return buttons_[b].GetSafeHwnd() && buttons_[b].GetCheck() != 0; }

void CDenoiserModule::Check(Button b, bool on) {
  if (buttons_[b].GetSafeHwnd()) buttons_[b].SetCheck(on ? 1 : 0);
}

// Writes only a text that differs, so the repeated calls from UpdateMeters leave unchanged
// controls alone.
void CDenoiserModule::SetText(Text t, const std::string& text) {
  if (texts_[t].GetSafeHwnd() && texts_[t].Text() != text) texts_[t].SetText(text.c_str());
}

CWnd* CDenoiserModule::TextWindow(Text t) { return texts_[t].GetSafeHwnd() ? &texts_[t] : nullptr; }

int CDenoiserModule::WorkMode() const { return static_cast<int>(GetParameter(kWorkMode)); }

// The noise level knob stands for one of two parameters: the adaptive strength in mode 0 with
// adaptive on, otherwise the fixed strength. Ask again before each use, because the mode and
// tracking buttons change the answer.
int32_t CDenoiserModule::NoiseLevelParameter() const {
  return WorkMode() == 0 && GetParameter(kAdaptive) > 0.5f ? kAdaptiveStrength : kStrength;
}

std::string CDenoiserModule::StringParameter(int32_t id) const {
  if (!effect_) return "";
  char text[261] = {};
  const int32_t n = effect_->ReadBufferParameter(text, id, 260);
  // The count is clamped before it is used as an index: a negative error code gives an empty
  // string, and 260 puts the terminator in the last slot of the array.
  text[std::clamp<int32_t>(n, 0, 260)] = '\0';
  return text;
}

void CDenoiserModule::SetStringParameter(int32_t id, const std::string& text) {
  if (effect_) effect_->SetStringParameter(text.c_str(), id, 0);
}

// Builds the controls in a fixed order, since each one takes the next id from the shared counters.
// Moving a creation call changes the ids of the controls after it that use the same counter.
void CDenoiserModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kEffectId);
  // Buttons 1 to 18, the small level text, the spectrogram button.
  for (int b = 0; b < kSpecgramBtn; ++b)
    buttonIds_[b] = CreateButton(&buttons_[b], kButtonKeys[b], kToggles[b] ? JN_UniButton::kToggle : 0, ids);
  presetButtonId_ = buttonIds_[kPresetBtn];
  CreateText(&texts_[kNoiseLevelSmallTxt], "NoiseLevelSmallTxt", "0", kTextHeight, kTextColour, 0, ids);
  buttonIds_[kSpecgramBtn] = CreateButton(&buttons_[kSpecgramBtn], "SpecgramBtn", JN_UniButton::kToggle, ids);
  ShowPowerState(&buttons_[kPowerBtn]);

  // The audio type and quality menus take their ids from a block of 32.
  ReadPresetMenuStyle();
  firstMenuId_ = ids ? ids->ids[ControlIdCounters::kPresetCommands] : 0;
  if (ids) ids->ids[ControlIdCounters::kPresetCommands] += kReservedMenuIds;
  first_.ids[ControlIdCounters::kPresetCommands] = firstMenuId_;
  // Both menus are numbered without a gap. If the first id were 1000, the audio types would get
  // 1000 to 1003 and the qualities 1004 and 1005, which is then lastMenuId_. ApplyValueItem relies
  // on this layout.
  int32_t next = firstMenuId_;
  audioTypeMenu_ = CreatePopupMenu();
  for (const MenuText& t : kAudioTypes) AppendMenu(audioTypeMenu_, MF_STRING, next++, LoadResString(t.id, t.builtIn));
  qualityMenu_ = CreatePopupMenu();
  for (const MenuText& t : kQualities) AppendMenu(qualityMenu_, MF_STRING, next++, LoadResString(t.id, t.builtIn));
  lastMenuId_ = next - 1;
  last_.ids[ControlIdCounters::kPresetCommands] = lastMenuId_;
  presetMenuBase_ = kRackPopupFirstId;

  // Texts 21 to 30: two label pairs, each one from each rack picture.
  CreateText(&texts_[kPresetTxt], "PresetTxt", "", kTextHeight, kTextColour, 0, ids);
  CreateText(&texts_[kNoiseLevelTxt], "NoiseLevelTxt", "50", kTextHeight, kTextColour, 0, ids);
  CreateText(&texts_[kNoiseReductionTxt], "NoiseReductionTxt", "-12", kTextHeight, kTextColour, 0, ids);
  CreateText(&texts_[kNoiseSampleTxt], "NoiseSampleTxt", "", kTextHeight, kTextColour, 0, ids);
  CreateText(&texts_[kAudioTypeTxt], "AudioTypeTxt", MenuName(kAudioTypes, 4, GetParameter(kAudioType)).c_str(),
             kTextHeight, kTextColour, 0, ids);
  CreateText(&texts_[kQualityTxt], "QualityTxt", MenuName(kQualities, 2, GetParameter(kQuality)).c_str(),
             kTextHeight, kTextColour, 0, ids);
  // Both labels of a pair use the same skin key and differ in the picture they are cut from. They
  // lie in the same place, and UpdateModeControls shows one of the two at a time.
  const auto labelFrom = [&](Text t, const char* key, const CDIB* picture) {
    const int id = TakeControlId(ids, ControlIdCounters::kTexts);
    COLORREF colour = kTextColour;
    int height = kTextHeight;
    ReadSkinTextStyle(Section(), key, &colour, &height);
    CreateSkinStatic(&texts_[t], key, id, "", height, colour, 0, 0, parent_, Section(), picture, &offset_);
  };
  labelFrom(kHumTrackingLabel, "NoiseHumTrackingTxt", normal_);
  labelFrom(kNoiseTrackingLabel, "NoiseHumTrackingTxt", lit_);
  labelFrom(kLevelRangeLabel, "NoiseLevelRangeTxt", normal_);
  labelFrom(kAdaptiveRangeLabel, "NoiseLevelRangeTxt", lit_);

  // The length field.
  const int editId = TakeControlId(ids, ControlIdCounters::kTexts);
  RECT r{0, 0, 1, 1};
  const bool placed = ControlRect("LengthSampleEdt", &r);
  // A skin without this key still gets the field, as a one-pixel window, and no font is made for
  // it.
  if (!placed) r = RECT{0, 0, 1, 1};
  if (parent_ && parent_->GetSafeHwnd())
    lengthEdit_.Create(WS_CHILD | WS_VISIBLE | ES_CENTER | ES_WANTRETURN, r, parent_, static_cast<UINT>(editId));
  if (placed) {
    int v[4];
    int height = 11;
    if (GetSkinValues(Section(), "LengthSampleEdtHeight", v) == 1 && v[0] >= 6 && v[0] <= 100) height = v[0];
    // A negative height asks GDI for the character height instead of the cell height. The window
    // does not take ownership of the font, so it is kept in a member that lives as long as the
    // field.
    if (lengthFont_.CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, nullptr) &&
        lengthEdit_.GetSafeHwnd())
      lengthEdit_.SetFont(&lengthFont_, FALSE);
  }
  ReadColour(Section(), "LengthSampleEdtColor", &g_lengthField.text);
  ReadColour(Section(), "LengthSampleEdtColorDisabled", &g_lengthField.disabled);
  ReadColour(Section(), "LengthSampleEdtBG", &g_lengthField.background);
  g_lengthField.id = editId;

  // Knobs and the display.
  float lo = 0, hi = 0, def = 0;
  // The knob starts at 0 when the parameter has no range; UpdateFromEffect below sets the position
  // again.
  noiseLevelKnobId_ = CreateKnob(&noiseLevelKnob_, "NoiseLevelKnb",
                                 GetParameterRange(NoiseLevelParameter(), &lo, &hi, &def)
                                     ? GetSliderPosition(NoiseLevelParameter())
                                     : 0,
                                 ids);
  noiseReductionKnobId_ = CreateKnob(&noiseReductionKnob_, "NoiseReductionKnb", 0, ids);
  const int displayId = TakeDisplayId(ids);
  CreateSkinUserBitmapCtrl(&display_, "SpectrumDisplay", displayId, &DrawSpectrumCallback, nullptr, nullptr, "", 0,
                           kTextColour, 0, 0, parent_, Section(), normal_, &offset_, this);
  RECT d{};
  if (display_.GetSafeHwnd() && ControlRect("SpectrumDisplay", &d)) display_.MoveWindow(&d, FALSE);
  RECT client{};
  if (display_.GetSafeHwnd()) display_.GetClientRect(&client);
  spectrogram_.Setup(client.right - client.left, client.bottom - client.top);
  if (effect_ && display_.GetSafeHwnd()) {
    void* engine = nullptr;
    // The engine comes back as a bare pointer. The cast fits the object that selector 3 delivers,
    // and UpdateMeters relies on the same pairing.
    if (effect_->GetEngineObject(3, &engine) >= 0)
      SetRackDenoiserDisplay(display_.GetSafeHwnd(), static_cast<CAECFFTInterface*>(engine));
  }
  SetDisplayCallback();
  created_ = true;
  // Must come last, as it writes into the controls created above.
  UpdateFromEffect();
}

void CDenoiserModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

// Chooses the painter of the display from the stored parameter, not from the button. Call it after
// kShowSpecgram has changed, and repaint afterwards.
void CDenoiserModule::SetDisplayCallback() {
  spectrogramShown_ = effect_ && GetParameter(kShowSpecgram) > 0.5f;
  SetRackDisplayShown(kRackDenoiserDisplay, spectrogramShown_);
  if (!display_.GetSafeHwnd()) return;
  RECT r{};
  display_.GetClientRect(&r);
  display_.Setup(-1, "", 0, kTextColour, 0, nullptr, 0, 0, r.right, r.bottom,
                 spectrogramShown_ ? &DrawSpectrogramCallback : &DrawSpectrumCallback, nullptr, nullptr, this);
}

void CDenoiserModule::RepaintDisplay() {
  if (display_.GetSafeHwnd()) display_.Invalidate(TRUE);
}

// Switches an off or bypassed effect on as if the user had pressed the power button. The button is
// checked first because OnPower takes the wanted state from it.
void CDenoiserModule::SwitchOnFirst() {
  if (!effect_ || !IsOffOrBypassed()) return;
  Check(kPowerBtn, true);
  OnPower();
}

// Buttons not listed here, and the knobs, stay usable while the effect is off. Turning a knob or
// picking a sample, for instance, switches the effect on by itself.
void CDenoiserModule::EnableControls(bool on) {
  for (Button b : {kReducedNoiseBtn, kAntiNoiseModeBtn, kAntiHumModeBtn, kNoiseHumTrackingBtn, kPlaySampleBtn,
                   kAutoLengthSampleBtn, kLowCutFilterBtn, kPresetSaveBtn, kNoiseSamplePlayBtn, kSpecgramBtn})
    if (buttons_[b].GetSafeHwnd()) buttons_[b].EnableWindow(on ? TRUE : FALSE);
  if (lengthEdit_.GetSafeHwnd()) lengthEdit_.EnableWindow(on ? TRUE : FALSE);
  if (display_.GetSafeHwnd()) display_.EnableWindow(on ? TRUE : FALSE);
}

// Takes the wanted state from the power button, passes it to the effect and then fills or blanks
// the texts. Without an effect the button is released again.
void CDenoiserModule::OnPower() {
  if (!effect_) {
    Check(kPowerBtn, false);
    return;
  }
  const bool on = Checked(kPowerBtn);
  SwitchEffect(on ? TRUE : FALSE);
  if (on) {
    ShowPresetName();
    ShowNoiseLevelTexts();
    SetText(kNoiseReductionTxt, OneDecimal(GetParameter(kMix)));
    ShowMenuNames();
    EnableControls(true);
    ShowLength();
  } else {
    for (Text t : {kPresetTxt, kNoiseLevelTxt, kNoiseLevelSmallTxt, kNoiseReductionTxt, kAudioTypeTxt, kQualityTxt})
      SetText(t, "");
    if (lengthEdit_.GetSafeHwnd()) lengthEdit_.SetWindowText("");
    EnableControls(false);
  }
  // Outside the branches because it tests the power button itself and blanks the name when the
  // effect is off.
  ShowNoisePrintName();
  RepaintDisplay();
  UpdateModeControls();
}

void CDenoiserModule::ShowMenuNames() {
  SetText(kAudioTypeTxt, MenuName(kAudioTypes, 4, GetParameter(kAudioType)));
  SetText(kQualityTxt, MenuName(kQualities, 2, GetParameter(kQuality)));
}

void CDenoiserModule::ShowPresetName() {
  SetText(kPresetTxt, GetPresetDisplayName(StringParameter(kPresetName), "", true));
}

void CDenoiserModule::ShowNoisePrintName() {
  CVirtualDenoiser* d = Denoiser();
  SetText(kNoiseSampleTxt, d && Checked(kPowerBtn) ? ShownNoisePrintName(d->GetCurrentNoisePrintName(nullptr)) : "");
}

// In adaptive mode the small text shows the signed adaptive strength and the large one the current
// output: 3 and 42.26 give "+3.0" and "42.3". Otherwise the large text shows the fixed strength
// and the small one dashes.
void CDenoiserModule::ShowNoiseLevelTexts() {
  if (!effect_) return;
  if (!Checked(kPowerBtn)) {
    SetText(kNoiseLevelTxt, "");
    SetText(kNoiseLevelSmallTxt, "");
    return;
  }
  float lo = 0, hi = 0, def = 0;
  if (WorkMode() == 0 && GetParameter(kAdaptive) > 0.5f) {
    if (GetParameterRange(kAdaptiveStrength, &lo, &hi, &def)) {
      double v = GetParameter(kAdaptiveStrength);
      // Keeps a value such as -0.04 from being shown as "-0.0"; it becomes "+0.0".
      if (std::fabs(v) < 0.05) v = 0.0;
      SetText(kNoiseLevelSmallTxt, Formatted("%+.1f", v));
      SetText(kNoiseLevelTxt, OneDecimal(GetParameter(kCurrentOutput)));
    }
  } else {
    SetText(kNoiseLevelTxt, OneDecimal(GetParameter(kStrength)));
    SetText(kNoiseLevelSmallTxt, "-----");
  }
}

// Decides after a change whether the settings still go under the last preset file. The effect is
// asked about that file, and a negative answer empties the stored preset name. With no last file
// the name is emptied without asking.
void CDenoiserModule::CheckPresetName() {
  if (!effect_) return;
  std::string file = StringParameter(kLastPresetFile);
  if (!file.empty() && effect_->GetEngineObject(9, reinterpret_cast<void**>(file.data())) < 0) file.clear();
  SetStringParameter(kPresetName, file);
  ShowPresetName();
}

void CDenoiserModule::ShowLength() {
  if (!lengthEdit_.GetSafeHwnd() || !effect_) return;
  // In automatic mode the field is made read-only, which ApplyEditValues tests, so the word "Auto"
  // is not parsed as a number.
  if (GetParameter(kAutoLength) > 0.5f) {
    lengthEdit_.SetWindowText("Auto");
    lengthEdit_.SetReadOnly(TRUE);
  } else {
    lengthEdit_.SetReadOnly(FALSE);
    // The parameter holds tenths of the shown number: 15 is shown as 1.5.
    lengthEdit_.SetWindowText(Formatted("%5.1f", GetParameter(kLength) * 0.1).c_str());
  }
}

// Copies the effect's state into the controls. The power button is settled first because the later
// steps read it, and OnPower runs only when the button and the effect disagree.
void CDenoiserModule::UpdateFromEffect() {
  const bool on = effect_ && !IsOffOrBypassed();
  if (Checked(kPowerBtn) != on) {
    Check(kPowerBtn, on);
    OnPower();
  }
  UpdateControlValues();
  UpdateModeControls();
  if (!Checked(kPowerBtn)) return;
  ShowNoisePrintName();
  // Looks at the text just written by ShowNoisePrintName. A print of exactly this name detaches
  // the settings from a preset file, so the stored name is emptied before ShowPresetName reads it
  // below.
  if (texts_[kNoiseSampleTxt].Text() == "NoisePrint") {
    SetText(kPresetTxt, LoadResString(39999, "User"));
    SetStringParameter(kPresetName, "");
  }
  ShowLength();
  ShowPresetName();
  ShowMenuNames();
}

// The knobs follow the parameters even while the effect is off; the number texts are blank then.
void CDenoiserModule::UpdateControlValues() {
  if (noiseLevelKnob_.GetSafeHwnd()) noiseLevelKnob_.SetPos(GetSliderPosition(NoiseLevelParameter()));
  if (noiseReductionKnob_.GetSafeHwnd()) noiseReductionKnob_.SetPos(GetSliderPosition(kMix));
  if (Checked(kPowerBtn)) {
    ShowNoiseLevelTexts();
    SetText(kNoiseReductionTxt, OneDecimal(GetParameter(kMix)));
  } else {
    SetText(kNoiseLevelTxt, "");
    SetText(kNoiseLevelSmallTxt, "");
    SetText(kNoiseReductionTxt, "");
  }
}

// Sets checks and labels from the parameters. It is not a pure refresh: an unset work mode is
// written back to the effect as 0.
void CDenoiserModule::UpdateModeControls() {
  if (!effect_) return;
  Check(kReducedNoiseBtn, GetParameter(kRemovedNoise) > 0.5f);
  Check(kLowCutFilterBtn, GetParameter(kSubBass) > 0.5f);
  Check(kAutoLengthSampleBtn, GetParameter(kAutoLength) > 0.5f);
  Check(kSpecgramBtn, GetParameter(kShowSpecgram) > 0.5f);
  Check(kWizardBtn, false);  // this build has no noise-print wizard window
  int m = WorkMode();
  if (m == -1) {
    // Not chosen yet: the broadband-noise mode.
    SetParameter(kWorkMode, 0.0f);
    m = 0;
  }
  // One button serves both modes, showing hum tracking in mode 1 and adaptive in mode 0.
  Check(kNoiseHumTrackingBtn, GetParameter(m == 1 ? kHumTracking : kAdaptive) > 0.5f);
  Check(kAntiNoiseModeBtn, m == 0);
  Check(kAntiHumModeBtn, m == 1);
  const auto show = [this](Text t, bool on) {
    if (texts_[t].GetSafeHwnd()) texts_[t].ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  if (m == 1) {
    show(kHumTrackingLabel, true);
    show(kLevelRangeLabel, true);
    show(kNoiseTrackingLabel, false);
    show(kAdaptiveRangeLabel, false);
  } else {
    const bool adaptive = GetParameter(kAdaptive) > 0.5f;
    show(kHumTrackingLabel, false);
    show(kNoiseTrackingLabel, true);
    show(kLevelRangeLabel, !adaptive);
    show(kAdaptiveRangeLabel, adaptive);
  }
}

void CDenoiserModule::Reset(int) { OnReset(); }

void CDenoiserModule::OnReset() {
  CVirtualDenoiser* d = Denoiser();
  if (!effect_) return;
  effect_->Reset();
  if (d) {
    d->DiscardTemporaryNoisePrint();
    // A built-in print first: the first one of the list.
    const int32_t first = d->GetFirstStoredNoisePrintIndex();
    // Applying the print also switches the effect on, so a reset that finds a stored print leaves
    // the denoiser running.
    if (first >= 0) ApplyNoisePrintItem(first);
  }
  // Cleared after the print has been applied, so that what the reset changed up to here does not
  // stay marked as a change.
  effect_->ClearFlags(EFFECT_PARAMS_CHANGED);
  UpdateFromEffect();
  SpectrogramOff();
}

// Releases the button and then runs its normal handler, which reads the check state. That handler
// calls SwitchOnFirst, so hiding the spectrogram also switches on an effect that is off.
void CDenoiserModule::SpectrogramOff() {
  SetParameter(kShowSpecgram, 0.0f);
  Check(kSpecgramBtn, false);
  OnSpecgramButton();
}

void CDenoiserModule::OnSpecgramButton() {
  // Stored before the effect is switched on, because OnPower sets the button from this parameter
  // and would otherwise put back the old state.
  SetParameter(kShowSpecgram, Checked(kSpecgramBtn) ? 1.0f : 0.0f);
  SwitchOnFirst();
  SetDisplayCallback();
  RepaintDisplay();
}

// The two mode buttons act as a pair: unchecking one chooses the mode of the other.
// UpdateModeControls then sets both checks from the stored mode.
void CDenoiserModule::OnModeButton(Button b) {
  SwitchOnFirst();
  const bool checked = Checked(b);
  if (b == kAntiNoiseModeBtn)
    SetParameter(kWorkMode, checked ? 0.0f : 1.0f);
  else
    SetParameter(kWorkMode, checked ? 1.0f : 0.0f);
  RepaintDisplay();
  CheckPresetName();
  ShowNoiseLevelTexts();
  UpdateModeControls();
  UpdateControlValues();
}

void CDenoiserModule::OnTrackingButton() {
  SwitchOnFirst();
  SetParameter(WorkMode() == 1 ? kHumTracking : kAdaptive, Checked(kNoiseHumTrackingBtn) ? 1.0f : 0.0f);
  ShowNoiseLevelTexts();
  UpdateModeControls();
  // The noise level knob may now stand for the other parameter, so its position is read again.
  UpdateControlValues();
  CheckPresetName();
}

// Returns FALSE for ids that belong to neither knob, leaving them unhandled.
BOOL CDenoiserModule::OnKnobChanged(UINT id, int value) {
  if (!effect_) return FALSE;
  const bool level = static_cast<int>(id) == noiseLevelKnobId_;
  if (!level && static_cast<int>(id) != noiseReductionKnobId_) return FALSE;
  SwitchOnFirst();
  // The parameter is chosen after switching on, since that step can turn an unset work mode into 0
  // and so change which parameter the knob stands for.
  SetFromSliderPosition(level ? NoiseLevelParameter() : kMix, value);
  if (Checked(kPowerBtn)) {
    if (level)
      ShowNoiseLevelTexts();
    else
      SetText(kNoiseReductionTxt, OneDecimal(GetParameter(kMix)));
    CheckPresetName();
  }
  return TRUE;
}

// Takes over what was typed in the length field. With a stored 15, typing 2.5 asks for 25; if the
// range ended at 20, then 20 would be stored and the field would show 2.0. Text that is not a
// number leaves the parameter alone, and the field is rewritten with the current value.
void CDenoiserModule::ApplyEditValues(UINT) {
  if (!effect_ || !lengthEdit_.GetSafeHwnd() || (lengthEdit_.GetStyle() & ES_READONLY)) return;
  char text[64] = {};
  lengthEdit_.GetWindowText(text, sizeof text);
  float typed = 0.0f;
  float value = GetParameter(kLength);
  if (ParseDecimalText(text, &typed) && std::fabs(typed * 10.0f - value) > 0.0f) {
    float lo = 0, hi = 0, def = 0;
    float wanted = typed * 10.0f;
    if (GetParameterRange(kLength, &lo, &hi, &def)) wanted = std::clamp(wanted, lo, hi);
    if (wanted != value) {
      SetParameter(kLength, wanted);
      // Read back so that the field shows what the effect really stored.
      value = GetParameter(kLength);
      CheckPresetName();
      UpdateControlValues();
    }
  }
  lengthEdit_.SetWindowText(Formatted("%5.1f", value * 0.1).c_str());
}

// Shows a menu at the lower right corner of a button and passes the choice on as a command. A menu
// closed without a choice returns 0 and sends nothing.
void CDenoiserModule::TrackPopup(HMENU menu, Button below, int32_t kind) {
  if (!menu || !parent_ || !parent_->GetSafeHwnd()) return;
  RECT r{};
  if (buttons_[below].GetSafeHwnd()) buttons_[below].GetWindowRect(&r);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD, r.right, r.bottom, 0, parent_->GetSafeHwnd(), nullptr));
  if (chosen == 0) return;
  // The popup kind tells OnCommand which popup an id belongs to, since the ids alone do not. It
  // holds just for this call, so the message must be sent and not posted: a posted one would
  // arrive after the kind has been reset.
  SetRackPopupKind(static_cast<RackPopupKind>(kind));
  parent_->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
  SetRackPopupKind(kNoRackPopup);
}

void CDenoiserModule::ShowPresetPopup() {
  if (!effect_) return;
  // popup_ is shared by the preset and noise-print menus; the previous one is destroyed before a
  // new one is built.
  if (popup_) DestroyMenu(popup_);
  popup_ = CreatePopupMenu();
  // The settings files of the preset folder; unless every one is to be
  // shown, those of the other mains frequency are left out.
  char pattern[32] = "*.nrd";
  uint32_t flags = 0;
  GetNoisePrintPresetFilter(pattern, sizeof pattern, &flags);
  // Reduced to the bare name for the check mark: "C:\Presets\Room.nrd" becomes "Room".
  std::string checked = StringParameter(kPresetName);
  const size_t slash = checked.find_last_of("/\\");
  if (slash != std::string::npos) checked.erase(0, slash + 1);
  if (EndsWith(checked, ".nrd")) checked.resize(checked.size() - 4);
  BuildPresetMenu(popup_, (flags & 2) ? pattern : "*.nrd", checked.data(), 0, 0, flags & 2, "", nullptr);
  // The files as listed now: one that leaves the folder while the popup is
  // open must not hand its index to its neighbour.
  presetFiles_.clear();
  // With no menu given, each call fetches the name at the index equal to the number collected so
  // far, until the result is not 1. Pattern and flag must match those of the menu above, or the
  // indexes would point at other files.
  for (char name[261] = {}; presetFiles_.size() < 1800 &&
                            BuildPresetMenu(nullptr, (flags & 2) ? pattern : "*.nrd", name, sizeof name,
                                            static_cast<int>(presetFiles_.size()), flags & 2, "", nullptr) == 1;)
    presetFiles_.push_back(name);
  TrackPopup(popup_, kPresetBtn, kDenoiserPresetPopup);
}

// The index refers to presetFiles_ as listed by the last ShowPresetPopup. An index outside that
// list gives an empty name, which ends as a failed load without asking the effect.
void CDenoiserModule::ApplyPresetItem(int32_t index) {
  if (!effect_) return;
  SwitchOnFirst();
  const std::string name =
      index >= 0 && static_cast<size_t>(index) < presetFiles_.size() ? presetFiles_[static_cast<size_t>(index)] : "";
  char path[261] = {};
  if (!name.empty() && IsBarePresetName(name))
    std::snprintf(path, sizeof path, "%s%s.nrd", GetPresetFolder("").c_str(), name.c_str());
  if (path[0] == '\0' || effect_->GetEngineObject(6, reinterpret_cast<void**>(path)) < 0) {
    SetText(kPresetTxt, "Loading failed");
  } else {
    SetText(kPresetTxt, GetPresetDisplayName(path, "", true));
    // During playback UpdateMeters may notice the print that came with the preset and recheck the
    // preset name. This flag makes it skip that check once.
    if (Playback().playing.load() != 0) keepPresetName_ = true;
  }
  UpdateFromEffect();
  SpectrogramOff();
}

void CDenoiserModule::ShowNoisePrintPopup() {
  CVirtualDenoiser* d = Denoiser();
  if (!d) return;
  SwitchOnFirst();
  noisePrintNames_.clear();
  // An empty name ends the effect's list. The walk starts with GetFirstNoisePrintName, and each
  // further call moves on by one.
  for (std::string n = d->GetFirstNoisePrintName(); !n.empty() && noisePrintNames_.size() < 1800;
       n = d->GetNextNoisePrintName())
    noisePrintNames_.push_back(n);
  const DenoiserMainsSetting mains = GetDenoiserMainsSetting();
  if (popup_) DestroyMenu(popup_);
  popup_ = CreatePopupMenu();
  for (const NoisePrintMenuItem& item :
       NoisePrintMenuItems(noisePrintNames_, d->GetCurrentNoisePrintName(nullptr), mains.mainsFrequency,
                           mains.showMode)) {
    if (item.separatorBefore) AppendMenu(popup_, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup_, MF_STRING | (item.checked ? MF_CHECKED : 0u), kRackPopupFirstId + item.index,
               item.text.c_str());
  }
  TrackPopup(popup_, kNoiseSampleBtn, kNoisePrintPopup);
}

// Selects a print by its position in the effect's list, not by its row in the menu, where names
// may be left out. OnReset uses it as well as the popup.
void CDenoiserModule::ApplyNoisePrintItem(int32_t index) {
  CVirtualDenoiser* d = Denoiser();
  if (!d) return;
  SwitchOnFirst();
  // The sample being played is stopped before another print is selected.
  if (Checked(kNoiseSamplePlayBtn)) StopPlayback(17);
  d->SelectNoisePrint(index, nullptr, 0);
  d->SetNoiseReductionActive(true);
  ShowNoisePrintName();
  CheckPresetName();
  UpdateControlValues();
  UpdateModeControls();
}

// Marks the current value by position, which works because row and parameter value are the same
// number.
void CDenoiserModule::ShowValueMenu(Button b, HMENU menu, int32_t parameter) {
  SwitchOnFirst();
  const int current = static_cast<int>(GetParameter(parameter));
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    CheckMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (i == current ? MF_CHECKED : MF_UNCHECKED));
  // No popup kind is needed: these ids lie in the module's own block, and OnCommand knows them by
  // their range.
  TrackPopup(menu, b, kNoRackPopup);
}

// Works out menu and row from the id. An id five above firstMenuId_ is past the four audio types
// and gives row 1 of the qualities, "High". Choosing the value already set changes nothing, so the
// preset name is not rechecked.
void CDenoiserModule::ApplyValueItem(UINT id) {
  const int32_t at = static_cast<int32_t>(id) - firstMenuId_;
  const bool audioType = at < 4;
  const int index = audioType ? at : at - 4;
  const int32_t parameter = audioType ? kAudioType : kQuality;
  if (index < 0 || index >= (audioType ? 4 : 2) || index == static_cast<int>(GetParameter(parameter))) return;
  SetParameter(parameter, static_cast<float>(index));
  CheckPresetName();
  SetText(audioType ? kAudioTypeTxt : kQualityTxt,
          audioType ? MenuName(kAudioTypes, 4, static_cast<float>(index)) : MenuName(kQualities, 2, static_cast<float>(index)));
}

// Tests the module's own menu block first, then the two popups by their kind. FALSE means the
// command was not handled here.
BOOL CDenoiserModule::OnCommand(WPARAM wParam, LPARAM) {
  const UINT id = LOWORD(wParam);
  if (!effect_) return FALSE;
  if (static_cast<int32_t>(id) >= firstMenuId_ && static_cast<int32_t>(id) <= lastMenuId_) {
    ApplyValueItem(id);
    return TRUE;
  }
  if (const int32_t preset = RackPopupIndex(kDenoiserPresetPopup, id); preset >= 0) {
    ApplyPresetItem(preset);
    return TRUE;
  }
  if (const int32_t print = RackPopupIndex(kNoisePrintPopup, id); print >= 0) {
    ApplyNoisePrintItem(print);
    return TRUE;
  }
  return FALSE;
}

// The save button has three uses: with Shift, Ctrl and the numeric pad's minus held it deletes the
// current preset file, with plus it loads one, and otherwise it saves. The bit 0x8000 in
// GetKeyState means the key is down.
void CDenoiserModule::OnPresetFiles() {
  if (!effect_) return;
  const bool shiftCtrl = (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_CONTROL) & 0x8000);
  if (shiftCtrl && (GetKeyState(VK_SUBTRACT) & 0x8000)) {
    // The file the preset text stands for, as the effect loaded or saved
    // it: never the shown name (a translated name or "User" names no
    // file), nor a file of the same name in another folder; and only a file
    // inside the preset folder.
    const std::string name = StringParameter(kPresetName);
    if (name.empty() || !EndsWith(name, ".nrd")) return;
    std::string path = PresetFolderFile(name);
    if (path.empty()) {
      SetText(kPresetTxt, "Deletion failed");
      return;
    }
    if (effect_->GetEngineObject(8, reinterpret_cast<void**>(path.data())) >= 0) {
      SetText(kPresetTxt, "");
      SetStringParameter(kPresetName, "");
    } else {
      SetText(kPresetTxt, "Deletion failed");
    }
    return;
  }
  char path[261] = {};
  if (shiftCtrl && (GetKeyState(VK_ADD) & 0x8000)) {
    // Same request as in ApplyPresetItem but with an empty path; on success the preset text is
    // made from whatever the buffer then holds.
    if (effect_->GetEngineObject(6, reinterpret_cast<void**>(path)) < 0)
      SetText(kPresetTxt, "Loading failed");
    else
      SetText(kPresetTxt, GetPresetDisplayName(path, "", true));
    UpdateFromEffect();
    return;
  }
  const int result = effect_->GetEngineObject(7, reinterpret_cast<void**>(path));
  if (result >= 0) {
    if (path[0] != '\0') SetText(kPresetTxt, GetPresetDisplayName(path, "", true));
  } else if (result != -11) {
    SetText(kPresetTxt, "Saving failed");
  }
}

void CDenoiserModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  // Takes over a length that was typed but not yet applied, so that the clicked action works with
  // it.
  ApplyEditValues(0);
  CVirtualDenoiser* d = Denoiser();
  int b = 0;
  while (b < kButtons && !Has(static_cast<Button>(b), id)) ++b;
  if (b == kButtons) return;
  if (!effect_) {
    if (b == kPowerBtn) Check(kPowerBtn, false);
    return;
  }
  switch (static_cast<Button>(b)) {
    case kPowerBtn: OnPower(); break;
    case kLowCutFilterBtn: {
      // Switching on refreshes the buttons from the stored parameters and would undo this click,
      // so the state is saved before and put back after.
      const bool state = Checked(kLowCutFilterBtn);
      SwitchOnFirst();
      Check(kLowCutFilterBtn, state);
      if (static_cast<int>(GetParameter(kSubBass)) != (state ? 1 : 0)) {
        SetParameter(kSubBass, state ? 1.0f : 0.0f);
        CheckPresetName();
      }
      break;
    }
    case kReducedNoiseBtn: SetParameter(kRemovedNoise, Checked(kReducedNoiseBtn) ? 1.0f : 0.0f); break;
    case kPickSampleBtn:
      SwitchOnFirst();
      SpectrogramOff();
      if (d) (void)d->TakeNoisePrint(nullptr, nullptr, -1);  // at the start of the marked range
      ShowNoisePrintName();
      SetText(kPresetTxt, LoadResString(39999, "User"));
      SetStringParameter(kPresetName, "");
      break;
    case kPlaySampleBtn:
      // Does nothing when the button is released. A return of 0, or having no denoiser, counts as
      // a start that failed.
      if (Checked(kPlaySampleBtn) && (!d || d->PlayNoisePrintSample() == 0)) RefreshAudioFXRackModules(0, 0);
      break;
    case kAutoLengthSampleBtn:
      SetParameter(kAutoLength, Checked(kAutoLengthSampleBtn) ? 1.0f : 0.0f);
      ShowLength();
      break;
    case kPresetBtn: ShowPresetPopup(); break;
    case kPresetSaveBtn: OnPresetFiles(); break;
    case kResetBtn: OnReset(); break;
    case kWizardBtn:
      SwitchOnFirst();
      SpectrogramOff();
      Check(kWizardBtn, false);
      break;
    case kNoiseSampleSaveBtn:
      if (d) d->StoreNoisePrintSample();
      break;
    case kNoiseSampleBtn: ShowNoisePrintPopup(); break;
    case kNoiseSamplePlayBtn:
      // If the source cannot be played, the button is released at once so that it does not claim a
      // running playback.
      if (Checked(kNoiseSamplePlayBtn) && (!d || d->PlayNoisePrintSource() == 0)) Check(kNoiseSamplePlayBtn, false);
      break;
    case kAudioTypeBtn: ShowValueMenu(kAudioTypeBtn, audioTypeMenu_, kAudioType); break;
    case kQualityBtn: ShowValueMenu(kQualityBtn, qualityMenu_, kQuality); break;
    case kAntiNoiseModeBtn:
    case kAntiHumModeBtn: OnModeButton(static_cast<Button>(b)); break;
    case kNoiseHumTrackingBtn: OnTrackingButton(); break;
    case kSpecgramBtn: OnSpecgramButton(); break;
    default: break;
  }
}

// Releases both play buttons for a first argument of 0 and ignores other values.
void CDenoiserModule::Refresh(int a, int) {
  if (a != 0) return;
  Check(kPlaySampleBtn, false);
  Check(kNoiseSamplePlayBtn, false);
}

// Makes the rack's changes final, then brings the switch word in line with the power button. A
// bypassed effect with the button not checked goes from 0x1 to 0x2, that is, from bypassed to off.
void CDenoiserModule::OnOK() {
  if (!effect_) return;
  if (CDSP1* c = CompanionOf(effect_)) c->Commit();
  const uint32_t word = effect_->GetSwitchFlags();
  if (Checked(kPowerBtn) && (word & kOffBit)) {
    effect_->SetSwitchFlags(word & ~kOffBit, true);
    // The word is read again, and the effect is marked as changed only if the off bit is really
    // gone.
    if (!(effect_->GetSwitchFlags() & kOffBit)) effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  } else if (!Checked(kPowerBtn)) {
    effect_->SetSwitchFlags((word & ~kBypassBit) | kOffBit, true);
  }
}

void CDenoiserModule::OnCancel() {
  if (CDSP1* c = CompanionOf(effect_)) (void)c->Discard();
}

// Returns false for ids that are not this module's edit field. Either output pointer may be null.
// A read-only field, as in automatic mode, gets the disabled colour although its window is
// enabled.
bool CDenoiserModule::EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const {
  if (EditFieldOf(controlId) < 0) return false;
  const bool editable = lengthEdit_.IsWindowEnabled() && !(lengthEdit_.GetStyle() & ES_READONLY);
  if (text) *text = editable ? g_lengthField.text : g_lengthField.disabled;
  if (background) *background = g_lengthField.background;
  return true;
}

// Keeps the panel in step with the running effect: the level texts, the print name if it changed,
// and the next spectrogram column. Does nothing while the power button is off.
void CDenoiserModule::UpdateMeters() {
  CVirtualDenoiser* d = Denoiser();
  if (!d || !Checked(kPowerBtn)) return;
  ShowNoiseLevelTexts();
  const std::string shown = ShownNoisePrintName(d->GetCurrentNoisePrintName(nullptr));
  if (texts_[kNoiseSampleTxt].Text() != shown) {
    SetText(kNoiseSampleTxt, shown);
    // A new print can mean that the settings no longer match the preset. The skip set by
    // ApplyPresetItem is used up by this one name change.
    if (!keepPresetName_) CheckPresetName();
    keepPresetName_ = false;
  }
  if ((effect_->GetSwitchFlags() & kOffBit) || GetParameter(kShowSpecgram) <= 0.5f) return;
  CDSPParamBridge* bridge = nullptr;
  void* engine = nullptr;
  // The bridge stays null when the engine cannot be reached, and AddColumn is still called with
  // that null.
  if (effect_->GetEngineObject(3, &engine) >= 0 && engine != nullptr)
    if (CDSPEngine* e = static_cast<CAECFFTInterface*>(engine)->Engine()) bridge = e->Bridge();
  // Redraws at once, but only when a column was added.
  if (spectrogram_.AddColumn(effect_, bridge) && display_.GetSafeHwnd()) display_.RedrawNow();
}

// Draws nothing while the off bit is set, leaving the device context as it is.
void CDenoiserModule::DrawSpectrogram(HDC dc, const RECT* rect) {
  if (!rect || !effect_ || (effect_->GetSwitchFlags() & kOffBit)) return;
  spectrogram_.Draw(dc, *rect);
}

}  // namespace rx
