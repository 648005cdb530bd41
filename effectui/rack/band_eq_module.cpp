/*
 * Joins the controls of a four-band equaliser strip to the parameters of one effect. Create builds
 * the controls from skin entries, then loads them from the effect. Afterwards a click, drag or
 * typed number goes through a handler that usually switches the effect on, sets a parameter and
 * refreshes the other views of it, while UpdateFromEffect carries changes the other way. The
 * effect holds the values, so views are refilled by reading it back. Shared state is the fader
 * mode, the face shown and the face to restore after power returns. Most handlers do nothing
 * without an effect.
 */
#include "effectui/rack/band_eq_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "effects/eq/eq_curve.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/rack_support.h"
#include "effects/simple/equalizers.h"
#include "engine/services/strings.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

namespace {

constexpr const char* kSection = "par_equalizer";
constexpr COLORREF kPresetColour = RGB(154, 202, 240);
// Indexed by the Button enum, as is kToggles below, so a new button needs an entry at the same
// position in both tables.
constexpr const char* kButtonKeys[CParEQModule::kButtons] = {
    "powerswitch", "PresetBtn", "ResetBtn", "ModeFreqBtn", "ModeDbBtn", "ModeQualityBtn", "EditBtn",
    "LP1Btn",      "LP2Btn",    "LP3Btn",   "HP1Btn",      "HP2Btn",    "HP3Btn"};
constexpr bool kToggles[CParEQModule::kButtons] = {true, false, false, true, true, true, true,
                                                   true, true,  true,  true, true, true};
// Maps button position to the function number stored in the effect. The numbers are not
// consecutive: the third low button stands for 5, the third high one for 4. UpdateFromEffect
// searches the same tables in reverse.
constexpr int kLowFunctions[3] = {0, 1, 5};
constexpr int kHighFunctions[3] = {0, 2, 4};
constexpr const char* kPointNames[4] = {"EQ Low", "EQ LM", "EQ High", "EQ MidH"};
constexpr COLORREF kPointColour = 693770;  // RGB 10,150,10
// Field columns: frequency, gain, Q.
constexpr int kFieldKinds[3] = {11, 10, 12};
// Same column order as kFieldKinds and fields_. The %d takes the band counted from one, so band 0,
// column 2 gives "EQ1_Q".
constexpr const char* kFieldKeys[3] = {"EQ%d_FREQ", "EQ%d_DB", "EQ%d_Q"};

// One style shared by all modules of this class. It holds the default colours until a Create finds
// valid ones in the skin.
ParEQFieldStyle g_fieldStyle;

// Leaves the colour untouched unless the skin supplies the entry and its first three numbers all
// lie in 0 to 255, so the caller's default survives a bad entry.
void ReadColour(const char* key, COLORREF* colour) {
  int v[4];
  if (GetSkinValues(kSection, key, v) != 1) return;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return;
  *colour = RGB(v[0], v[1], v[2]);
}

// One decimal, at least four characters, with a space in place of a plus sign: 3.5 becomes " 3.5"
// and -12.5 becomes "-12.5".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "% 4.1f", v);
  return text;
}

// Picks the parameters whose default SetFaderMode converts with the logarithmic slider scale
// instead of the linear one.
bool IsQualityParameter(int32_t id) { return id == 12 || id == 22 || id == 32 || id == 42; }

// A point drawn here where the skin has no picture for it: a disc in the
// point colour with a light rim, its corners the transparent key.
constexpr int kPointSide = 11;
constexpr COLORREF kPointRim = RGB(190, 240, 190);

// With a side of 11 the centre is 5. Pixels farther than 5.25 keep the transparent key, those
// beyond 3.5 become rim and the rest fill. The top middle pixel, at distance 5, is rim; the
// corner, at about 7.07, stays transparent.
void DrawPointPicture(CQV_DIB* picture) {
  if (!picture->Create(kPointSide, kPointSide, 24)) return;
  picture->FillRect(RECT{0, 0, kPointSide, kPointSide}, kQVTransparent);
  const double centre = (kPointSide - 1) / 2.0;
  for (int y = 0; y < kPointSide; ++y) {
    uint8_t* row = picture->GetRow(y);
    for (int x = 0; x < kPointSide && row != nullptr; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      if (d > centre + 0.25) continue;
      const COLORREF c = d > centre - 1.5 ? kPointRim : kPointColour;
      // A 24-bit DIB row stores each pixel as blue, green, red.
      row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
    }
  }
}

// The four point pictures: the rectangles "PointFieldP0".."PointFieldP3"
// of the section (moved by its "SectionOffset") cut from the rack's off
// picture; a point the skin does not name, or whose rectangle lies outside
// the picture, is drawn here.
void MakePointPictures(CQV_DIB (&pictures)[4]) {
  int offset[4] = {0, 0, 0, 0};
  (void)GetSkinValues(kSection, "SectionOffset", offset);
  CQV_DIB rack;
  // The rack picture is loaded at most once, and only when the skin names a point. A failed load
  // is remembered too, so later points go straight to the drawn disc.
  bool rackRead = false, rackTried = false;
  for (int i = 0; i < 4; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "PointFieldP%d", i);
    int v[4];
    if (GetSkinValues(kSection, key, v) == 1) {
      if (!rackTried) {
        rackTried = true;
        const std::string base = GetBitmapsFolder() + "FXRack_off";
        rackRead = std::filesystem::exists(base + ".jpg") ? rack.LoadFile((base + ".jpg").c_str())
                                                          : rack.LoadFile((base + ".bmp").c_str());
      }
      // The section offset moves both corners: an offset of 10, 20 turns 0, 0, 11, 11 into 10, 20,
      // 21, 31. An empty or inverted rectangle fails the test below and falls through to the drawn
      // point.
      const RECT r{v[0] + offset[0], v[1] + offset[1], v[2] + offset[0], v[3] + offset[1]};
      if (rackRead && r.right > r.left && r.bottom > r.top && pictures[i].CopySection(rack, r)) continue;
    }
    DrawPointPicture(&pictures[i]);
  }
}

}  // namespace

const ParEQFieldStyle& GetParEQFieldStyle() { return g_fieldStyle; }

CParEQModule::CParEQModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("par_equalizer", "border", normalSource, litSource, builtNormal, builtLit) {
  bypassWhenOff_ = 1;
}

// The window is destroyed while the field object still exists; field_ releases the object only
// after this body ends.
CParEQModule::~CParEQModule() {
  if (field_ && field_->GetSafeHwnd()) field_->DestroyWindow();
}

// A kind other than frequency or gain selects the Q column, and the band is clamped, so band 7
// returns the field of band 3. OnBandField checks the band itself before calling.
CEdit& CParEQModule::NumberField(int field, int band) {
  const int column = field == kFrequencyField ? 0 : field == kGainField ? 1 : 2;
  return fields_[std::clamp(band, 0, kBands - 1)][column];
}

int CParEQModule::ButtonOf(UINT id) const {
  for (int b = 0; b < kButtons; ++b)
    if (buttonIds_[b] == static_cast<int>(id)) return b;
  return -1;
}

// Turns the fader mode into a parameter kind: 11 for frequency, 12 for Q and 10 otherwise.
// Changing faderMode_ therefore redirects all four faders at once.
int32_t CParEQModule::FaderParameter(int band) const {
  const int kind = faderMode_ == kFrequencyMode ? 11 : faderMode_ == kQualityMode ? 12 : 10;
  return ParEQBandParameter(kind, band);
}

// Controls are made first and filled last, because the three closing calls skip any control that
// has no window yet. A skin that lacks an entry may leave a control without a window, hence the
// handle checks throughout the class.
void CParEQModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kEffectId);
  for (int b = 0; b < kButtons; ++b)
    buttonIds_[b] = CreateButton(&buttons_[b], kButtonKeys[b], kToggles[b] ? JN_UniButton::kToggle : 0, ids);
  presetButtonId_ = buttonIds_[kPresetBtn];
  Check(kPowerSwitch, effect_ != nullptr);
  // The cover: both pictures cut from its own skin picture.
  coverId_ = TakeControlId(ids, ControlIdCounters::kButtons);
  if (LoadSkinImage("par_eq_cover", GetBitmapsFolder().c_str(), &coverPicture_) && coverPicture_) {
    const POINT none{0, 0};
    CreateSkinUniButtonClientRect(&cover_, "CoverStc", coverId_, 0, nullptr, parent_, "par_equalizer_Cover",
                                  coverPicture_.get(), coverPicture_.get(), &none);
  }
  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);

  CreateText(&presetText_, "PresetTxt", "", 12, kPresetColour, 256, ids);
  CreateText(&position_, "PositionModul", "", 12, kPresetColour, 256, ids);
  // This text is hidden at once; its skin rectangle serves to place the cover.
  if (position_.GetSafeHwnd()) {
    position_.ShowWindow(SW_HIDE);
    RECT r{};
    if (cover_.GetSafeHwnd() && ControlRect("PositionModul", &r)) cover_.MoveWindow(&r, FALSE);
  }
  CreateCurve(ids);

  ReadColour("ParaEQEdtColor", &g_fieldStyle.text);
  ReadColour("ParaEQEdtBG", &g_fieldStyle.background);
  int v[4];
  // Accepts sizes from 1 to 199 and otherwise uses 11. The negative height passed to CreateFont
  // asks for character height rather than cell height.
  const int height = GetSkinValues(kSection, "FontSize", v) == 1 && v[0] > 0 && v[0] < 200 ? v[0] : 11;
  font_.CreateFont(-height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, nullptr);
  for (int band = 0; band < kBands; ++band) {
    for (int c = 0; c < 3; ++c) {
      const int id = TakeControlId(ids, ControlIdCounters::kTexts);
      char key[32];
      std::snprintf(key, sizeof key, kFieldKeys[c], band + 1);
      // A field the skin does not place is still created, at one pixel square, so its band keeps
      // all three edit controls. A placed one is trimmed to fit its frame: 20, 10, 60, 28 becomes
      // 20, 12, 55, 23.
      RECT r{0, 0, 1, 1};
      if (ControlRect(key, &r)) {
        r.top += 2;
        r.right -= 5;
        r.bottom -= 5;
      } else {
        r = RECT{0, 0, 1, 1};
      }
      if (parent_ && parent_->GetSafeHwnd()) {
        fields_[band][c].Create(WS_CHILD | WS_VISIBLE | ES_CENTER | ES_WANTRETURN, r, parent_,
                                static_cast<UINT>(id));
        fields_[band][c].SetFont(&font_, FALSE);
      }
    }
  }

  float lo = 0, hi = 0, def = 0;
  // Maps the default onto the 240 steps of the knob: with a range of -12 to 12 and a default of 0,
  // it starts at 120. Without a usable range it also starts in the middle, and the hi > lo test
  // prevents a division by zero.
  const int volumeStart = GetParameterRange(0, &lo, &hi, &def) && hi > lo
                              ? static_cast<int>((def - lo) * 240.0f / (hi - lo))
                              : 120;
  volumeId_ = CreateKnob(&volume_, "par_eq_VolKnb", volumeStart, ids);
  int thumb[4] = {0, 0, 1, 1};
  (void)GetSkinValues(kSection, "EQFader", thumb);
  for (int band = 0; band < kBands; ++band) {
    char key[16];
    std::snprintf(key, sizeof key, "EQBand%d", band + 1);
    faderIds_[band] = CreateFader(&faders_[band], key, 240, 120, 120, thumb[0], thumb[1], 0, ids);
  }
  CreateScaledMeter(&meterIn_, "PeakMeterIn", 0x43, ids);
  CreateScaledMeter(&meterOut_, "PeakMeterOut", 0x43, ids);

  ShowFace(false);
  SetFaderMode(kGainMode);
  // Runs last because it may call OnPower, which shows or hides the controls made above and
  // rewrites their contents.
  UpdateFromEffect();
}

// Can stop at three stages: with no field, with a field that has no window, or with a field that
// has no points. The other methods tell these apart by field_, its handle and fieldHasPoints_.
void CParEQModule::CreateCurve(ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kTexts);
  RECT r{};
  if (!ControlRect("PointField", &r) || !parent_ || !parent_->GetSafeHwnd()) return;
  OffsetRect(&r, -2, -2);
  // Passing this makes the module the field's client, which is how PaintBackground and
  // OnPointChanged are reached.
  field_ = std::make_unique<CQV_PointField>(parent_, nullptr, this);
  QVPointFieldInitData init;
  init.options = QVPF_OPT_CREATE;
  init.style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
  // The window is 4 narrower and 5 lower than the skin rectangle but never below 1. A rectangle of
  // 100, 50, 300, 150 is first shifted to 98, 48 and ends as 196 by 95.
  init.rect = RECT{r.left, r.top, r.left + std::max<LONG>(1, r.right - r.left - 4),
                   r.top + std::max<LONG>(1, r.bottom - r.top - 5)};
  init.flags = 0xA62;
  init.pointAlpha = 178;
  if (!field_->ApplyInitData(parent_, static_cast<UINT>(id), &init) || !field_->GetSafeHwnd()) return;
  field_->Init(field_.get(), 0, 0xA62, 178);
  CQV_DIB pictures[4];
  MakePointPictures(pictures);
  CQV_DIB* const list[4] = {&pictures[0], &pictures[1], &pictures[2], &pictures[3]};
  (void)field_->SetPointImages(list, 4);
  const int32_t rate = effect_ ? effect_->GetSampleRate() : 0;
  // The frequency axis needs a sample rate. Without one the field stays empty and fieldHasPoints_
  // stays false, so UpdateCurve merely repaints it and OnPointChanged returns at once.
  if (rate <= 0) return;
  RECT skin{};
  (void)GetSkinRect(kSection, "PointField", &skin);
  // Uses the skin's own width rather than the narrowed window width computed for init.rect.
  scale_ = MakeParEQCurveScale(skin.right - skin.left, rate);
  field_->SetXRange(0, scale_.width, 1, FALSE);
  field_->SetYRange(0, 400, 1, FALSE);
  float lo = 0, hi = 0, def = 0;
  const float volume = GetParameterRange(0, &lo, &hi, &def) ? def : 0.0f;
  for (int i = 0; i < kBands; ++i) {
    // Points are added under the ids 1 to 4, but every later call addresses them by index 0 to 3.
    const double at[2] = {0.0, scale_.yOffset};
    (void)field_->AddPoint(i + 1, at, 1, kQVPointFieldDefaultZ);
    field_->EnablePointJoystick(static_cast<UINT>(i), TRUE);
    field_->SetPointTexts(i, kPointNames[i], "Freq: ", "Gain: ", kPointColour, kPointColour);
    float flo = 0, fhi = 0, fdef = 0, glo = 0, ghi = 0, gdef = 0, qlo = 0, qhi = 0, qdef = 1;
    GetParameterRange(ParEQBandParameter(11, i), &flo, &fhi, &fdef);
    GetParameterRange(ParEQBandParameter(10, i), &glo, &ghi, &gdef);
    const bool q = GetParameterRange(ParEQBandParameter(12, i), &qlo, &qhi, &qdef);
    // Points start at the effect's defaults; UpdateCurve moves them to the current values when
    // Create ends with UpdateFromEffect.
    const double pos[2] = {ParEQPointX(scale_, fdef), ParEQPointY(scale_, gdef, volume)};
    field_->SetPointPos(i, pos);
    field_->SetPointWheelValue(i, q ? ParEQPointValue(qdef) : 1200);
  }
  // Set only once all four points exist, since UpdateCurve and OnPointChanged address them by
  // index as soon as it is true.
  fieldHasPoints_ = true;
}

// Refreshes the pointer alone. The controls keep their old contents until UpdateFromEffect runs,
// and a null result makes the handlers ignore input.
void CParEQModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

// Does nothing unless one of the two low switch flags is set, so handlers can call it on each
// change. The button must be checked first because OnPower takes the wanted state from it. OnPower
// also restores the remembered face and moves the points, so callers read or reapply anything that
// would disturb.
void CParEQModule::SwitchOnFirst() {
  if (!effect_ || !(GetSwitchFlags() & 0x3)) return;
  Check(kPowerSwitch, true);
  OnPower();
}

void CParEQModule::ShowFace(bool details) {
  detailsShown_ = details;
  const int shown = details ? SW_SHOW : SW_HIDE;
  if (cover_.GetSafeHwnd()) cover_.ShowWindow(details ? SW_HIDE : SW_SHOW);
  // The edit button lies inside this range but is left out, because it must stay reachable on both
  // faces. Its check mark is left to the callers.
  for (int b = kModeFreqBtn; b <= kHP3Btn; ++b)
    if (b != kEditBtn && buttons_[b].GetSafeHwnd()) buttons_[b].ShowWindow(shown);
  for (int band = 0; band < kBands; ++band) {
    if (faders_[band].GetSafeHwnd()) faders_[band].ShowWindow(shown);
    for (CEdit& f : fields_[band])
      if (f.GetSafeHwnd()) f.ShowWindow(shown);
  }
}

// Expects the power button to show the new state already, and passes that state on to the effect.
void CParEQModule::OnPower() {
  if (!effect_) {
    Check(kPowerSwitch, false);
    return;
  }
  const bool on = Checked(kPowerSwitch);
  SwitchEffect(on ? TRUE : FALSE);
  if (on) {
    Check(kEditBtn, detailsWereShown_);
    ShowFace(detailsWereShown_);
    ShowPresetName();
  } else {
    if (presetText_.GetSafeHwnd()) presetText_.SetText("");
    // Must come before ShowFace, which overwrites detailsShown_; otherwise the details would never
    // come back at the next power on.
    detailsWereShown_ = detailsShown_;
    ShowFace(false);
    Check(kEditBtn, false);
    // UpdateMeters stops while the power is off, so without this the last levels would stay on
    // display.
    if (meterIn_.GetSafeHwnd()) meterIn_.SetLevel(0);
    if (meterOut_.GetSafeHwnd()) meterOut_.SetLevel(0);
  }
  UpdateCurve();
}

// Keeps the label blank while the power is off, matching what OnPower does when switching off.
void CParEQModule::ShowPresetName() {
  if (presetText_.GetSafeHwnd() && Checked(kPowerSwitch)) presetText_.SetText(CAudioFXModule::PresetText().c_str());
}

// Makes the three mode buttons exclusive. Setting all three also rechecks the active one when it
// is clicked again.
void CParEQModule::SetFaderMode(int mode) {
  faderMode_ = mode;
  Check(kModeFreqBtn, mode == kFrequencyMode);
  Check(kModeDbBtn, mode == kGainMode);
  Check(kModeQualityBtn, mode == kQualityMode);
  // Depends on faderMode_ being set above, since FaderParameter reads it to choose what each fader
  // shows.
  ShowFadersKnobAndPreset();
  for (int band = 0; band < kBands; ++band) {
    const int32_t id = FaderParameter(band);
    float lo = 0, hi = 0, def = 0;
    if (!faders_[band].GetSafeHwnd() || !GetParameterRange(id, &lo, &hi, &def) || !(hi > lo)) continue;
    // Each mode has its own default position, so it is recomputed here. A gain range of -20 to 20
    // with default 0 gives 120 of 240 steps; Q takes the logarithmic scale.
    const int position = IsQualityParameter(id) ? ValueToLogSlider(def, lo, hi)
                                                : static_cast<int>((def - lo) * 240.0 / (static_cast<double>(hi) - lo));
    faders_[band].SetDefaultValue(position);
  }
}

void CParEQModule::ShowNumberFields() {
  if (!effect_) return;
  for (int band = 0; band < kBands; ++band)
    for (int c = 0; c < 3; ++c)
      if (fields_[band][c].GetSafeHwnd())
        fields_[band][c].SetWindowText(Number(GetParameter(ParEQBandParameter(kFieldKinds[c], band))).c_str());
}

// Does not touch the number fields. It also rewrites the preset label, so a handler that wants
// "User" shown sets that text itself instead of calling this afterwards.
void CParEQModule::ShowFadersKnobAndPreset() {
  if (!effect_) return;
  for (int band = 0; band < kBands; ++band)
    if (faders_[band].GetSafeHwnd()) faders_[band].SetPosQuiet(GetSliderPosition(FaderParameter(band)));
  if (volume_.GetSafeHwnd()) volume_.SetPos(GetSliderPosition(0));
  ShowPresetName();
}

void CParEQModule::UpdateCurve() {
  if (!field_ || !field_->GetSafeHwnd()) return;
  // Invalidated even without points or an effect, so the background is repainted in every state.
  field_->Invalidate(TRUE);
  if (!fieldHasPoints_ || !effect_) return;
  const double volume = GetParameter(0);
  for (int i = 0; i < kBands; ++i) {
    const double f = GetParameter(ParEQBandParameter(11, i)), g = GetParameter(ParEQBandParameter(10, i));
    field_->SetPointValueTexts(i, f, g);
    // The height includes the volume, so turning the volume knob moves all four points although no
    // band gain has changed.
    const double pos[2] = {ParEQPointX(scale_, f), ParEQPointY(scale_, g, volume)};
    field_->SetPointPos(i, pos);
    field_->SetPointWheelValue(i, ParEQPointValue(GetParameter(ParEQBandParameter(12, i))));
  }
}

void CParEQModule::UpdateFromEffect() {
  const bool on = effect_ && !(GetSwitchFlags() & 0x3);
  // OnPower runs only on a real difference; calling it each time would replace the face the user
  // has open with the remembered one.
  if (Checked(kPowerSwitch) != on) {
    Check(kPowerSwitch, on);
    OnPower();
  }
  if (!effect_) return;
  // Checks the button whose table entry equals the parameter. A low value of 5 is found at
  // position 2, so the third button is checked and the other two are cleared.
  const auto checkOne = [this](Button first, const int* functions, float value) {
    const int v = static_cast<int>(value);
    const int at = static_cast<int>(std::find(functions, functions + 3, v) - functions);
    if (at == 3) return;  // another function leaves the buttons alone
    for (int i = 0; i < 3; ++i) Check(static_cast<Button>(first + i), i == at);
  };
  checkOne(kLP1Btn, kLowFunctions, GetParameter(13));
  checkOne(kHP1Btn, kHighFunctions, GetParameter(23));
  ShowNumberFields();
  ShowFadersKnobAndPreset();
  UpdateCurve();
}

// Mode 1 resets unconditionally, mode 2 only while the effect is active, and other modes do
// nothing. Loading preset 0 afterwards also refreshes the controls.
void CParEQModule::Reset(int mode) {
  if (!effect_ || !(mode == 1 || (mode == 2 && effect_->IsActive()))) return;
  effect_->Reset();
  ApplyPreset(0);
}

void CParEQModule::ApplyPreset(int index) {
  if (!effect_) return;
  SwitchOnFirst();
  effect_->ApplyPreset(index);
  // Marks the parameters as changed after the preset has been loaded into the effect.
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  const char* name = effect_->GetPresetDisplayNameAt(index);
  if (presetText_.GetSafeHwnd())
    presetText_.SetText(name && *name ? name : LoadResString(39999, "User"));
  UpdateFromEffect();
}

// Returns FALSE for a command outside the preset range, telling the caller it was not handled
// here.
BOOL CParEQModule::OnCommand(WPARAM wParam, LPARAM) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  ApplyPreset(preset);
  return TRUE;
}

void CParEQModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  // The cover's id is not in buttonIds_, so it is tested before ButtonOf. The effect is switched
  // on before the details are shown, because OnPower would otherwise put back the remembered face.
  if (static_cast<int>(id) == coverId_) {
    if (!effect_) return;
    SwitchOnFirst();
    Check(kEditBtn, true);
    ShowFace(true);
    return;
  }
  const int b = ButtonOf(id);
  if (b < 0) return;
  if (!effect_) {
    // Takes back the check mark the click has just set, as there is nothing to switch on.
    if (b == kPowerSwitch) Check(kPowerSwitch, false);
    return;
  }
  switch (b) {
    case kPowerSwitch: OnPower(); break;
    case kPresetBtn: SwitchOnFirst(); ShowPresetMenu(&buttons_[kPresetBtn]); break;
    case kResetBtn: ApplyPreset(0); break;
    case kModeFreqBtn: SetFaderMode(kFrequencyMode); break;
    case kModeDbBtn: SetFaderMode(kGainMode); break;
    case kModeQualityBtn: SetFaderMode(kQualityMode); break;
    case kEditBtn: {
      // Switching on restores the face the module had: the click decides.
      const bool details = Checked(kEditBtn);
      SwitchOnFirst();
      Check(kEditBtn, details);
      ShowFace(details);
      break;
    }
    default: {
      // For the second high button b is 11, so i is 1, first is kHP1Btn and parameter 23 receives
      // 2. This branch and the mode buttons do not call SwitchOnFirst, so they can be used while
      // the effect is bypassed.
      const bool low = b <= kLP3Btn;
      const int i = b - (low ? kLP1Btn : kHP1Btn);
      const Button first = low ? kLP1Btn : kHP1Btn;
      for (int k = 0; k < 3; ++k) Check(static_cast<Button>(first + k), k == i);
      SetParameter(low ? 13 : 23, static_cast<float>(low ? kLowFunctions[i] : kHighFunctions[i]));
      // The steepest slopes have no gain to show; the middle ones no Q.
      if (i == 2 && !Checked(kModeFreqBtn)) SetFaderMode(kFrequencyMode);
      if (i == 1 && Checked(kModeQualityBtn)) SetFaderMode(kGainMode);
      UpdateCurve();
      break;
    }
  }
}

void CParEQModule::OnFaderChanged(UINT id, int position) {
  // An unknown id yields kBands, which the next line rejects before any band is used.
  const int band = static_cast<int>(std::find(faderIds_, faderIds_ + kBands, static_cast<int>(id)) - faderIds_);
  if (!effect_ || band >= kBands || !OwnsId(ControlIdCounters::kFaders, id)) return;
  SwitchOnFirst();
  SetFromSliderPosition(FaderParameter(band), position);
  // Set after SwitchOnFirst, whose ShowPresetName call would otherwise write the preset name over
  // it.
  if (Checked(kPowerSwitch) && presetText_.GetSafeHwnd()) presetText_.SetText(LoadResString(39999, "User"));
  ShowNumberFields();
  UpdateCurve();
}

BOOL CParEQModule::OnKnobChanged(UINT id, int value) {
  if (!effect_ || static_cast<int>(id) != volumeId_) return FALSE;
  SwitchOnFirst();
  SetFromSliderPosition(0, value);
  char text[32];
  // Shows the value read back from the effect rather than the knob step, always with a sign, as in
  // "+3.50 dB".
  std::snprintf(text, sizeof text, "%+.2f dB", static_cast<double>(GetParameter(0)));
  ShowToolTipText(text);
  if (Checked(kPowerSwitch) && presetText_.GetSafeHwnd()) presetText_.SetText(LoadResString(39999, "User"));
  UpdateCurve();
  return TRUE;
}

// Packs kind and band into one number: the gain of band 2 is 16 | 2 = 18. Kinds are never zero,
// which leaves 0 free to mean every edited field in ApplyEditValues.
int CParEQModule::EditFieldOf(UINT controlId) const {
  for (int band = 0; band < kBands; ++band)
    for (int c = 0; c < 3; ++c)
      if (fields_[band][c].GetSafeHwnd() && fields_[band][c].GetDlgCtrlID() == static_cast<int>(controlId))
        return (c == 0 ? kFrequencyField : c == 1 ? kGainField : kQualityField) | band;
  return -1;
}

// Either output pointer may be null. Returning false tells the caller that the control is not one
// of these fields.
bool CParEQModule::EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const {
  if (EditFieldOf(controlId) < 0) return false;
  if (text) *text = g_fieldStyle.text;
  if (background) *background = g_fieldStyle.background;
  return true;
}

void CParEQModule::ApplyEditValues(UINT which) {
  if (which != 0) {
    // Unpacks the number: 35 is 32 | 3, the frequency of band 3. The modified mark is cleared so
    // that a later call with 0 does not apply the same text again.
    NumberField(static_cast<int>(which & 0x70), static_cast<int>(which & 0x3)).SetModify(FALSE);
    OnBandField(static_cast<int>(which & 0x70), static_cast<int>(which & 0x3));
    return;
  }
  // Only a field the user typed in has its modified mark.
  for (int band = 0; band < kBands; ++band)
    for (int c = 0; c < 3; ++c)
      if (fields_[band][c].GetSafeHwnd() && fields_[band][c].GetModify()) {
        fields_[band][c].SetModify(FALSE);
        OnBandField(c == 0 ? kFrequencyField : c == 1 ? kGainField : kQualityField, band);
      }
}

void CParEQModule::OnBandField(int field, int band) {
  if (!effect_ || band < 0 || band >= kBands) return;
  CEdit& edit = NumberField(field, band);
  const int32_t id = ParEQBandParameter(field == kGainField ? 10 : field == kFrequencyField ? 11 : 12, band);
  char text[64] = {};
  if (edit.GetSafeHwnd()) edit.GetWindowText(text, sizeof text);
  float typed = 0, lo = 0, hi = 0, def = 0;
  const float current = GetParameter(id);
  // Text that is no number, or one that matches the current value, changes nothing and does not
  // switch the effect on. The controls below are refreshed either way.
  if (ParseDecimalText(text, &typed) && std::fabs(typed - current) >= 1e-6f && GetParameterRange(id, &lo, &hi, &def)) {
    SwitchOnFirst();
    if (typed >= lo && typed <= hi) {
      SetParameter(id, typed);  // the text stays as typed
    } else {
      // Out of range input is clamped and the field rewritten to show it: with an upper limit of
      // 20, typing 50 leaves " 20.0".
      SetParameter(id, std::clamp(typed, lo, hi));
      edit.SetWindowText(Number(GetParameter(id)).c_str());
    }
  }
  ShowFadersKnobAndPreset();
  UpdateCurve();
}

void CParEQModule::UpdateMeters() {
  if (!effect_ || !Checked(kPowerSwitch)) return;
  if (meterIn_.GetSafeHwnd()) meterIn_.SetValue(GetParameter(5));
  if (meterOut_.GetSafeHwnd()) meterOut_.SetValue(GetParameter(6));
}

void CParEQModule::PaintBackground(CWnd*, HDC dc) {
  if (!effect_ || !dc || !field_ || !field_->GetSafeHwnd()) return;
  // The effect draws its curve into the field's picture, on the axes of
  // the band points.
  rx::eq::EqCurveView view;
  // Filled from the same scale_ that places the points, so that the curve and the points line up.
  view.lowestHz = scale_.minFrequency;
  view.highestHz = scale_.halfRate;
  view.lowerDb = scale_.lowestGain;
  view.upperDb = scale_.highestGain;
  view.xScale = scale_.xScale;
  view.frequencyFactor = scale_.binsPerHertz;
  view.paintDc = dc;
  view.window = field_->GetSafeHwnd();
  // The call takes the address of a pointer, so the view is handed over through this variable. The
  // view is local and valid only during the call.
  void* record = &view;
  (void)effect_->GetEngineObject(1, &record);
}

void CParEQModule::OnPointChanged(int, int, int index) {
  if (!effect_ || !fieldHasPoints_ || index < 0 || index >= kBands) return;
  // Read before switching on, which puts the points back on their bands.
  double pos[2] = {};
  field_->GetPointPos(index, pos);
  const int value = field_->GetPointWheelValue(index);
  SwitchOnFirst();
  const double volume = GetParameter(0);
  // Reverses the conversion in UpdateCurve by taking the volume out again: a point at a height of
  // 5 with the volume at 2 means a band gain of 3.
  SetParameter(ParEQBandParameter(10, index), static_cast<float>(ParEQGainAtY(scale_, pos[1], volume)));
  SetParameter(ParEQBandParameter(11, index), static_cast<float>(ParEQFrequencyAtX(scale_, pos[0])));
  int32_t shown = 0;
  const double q = ParEQQualityOfValue(value, &shown);
  SetParameter(ParEQBandParameter(12, index), static_cast<float>(q));
  // The conversion also returns the point value belonging to the Q it chose; storing it keeps the
  // next wheel step starting from what the effect really holds.
  field_->SetPointWheelValue(index, shown);
  ShowNumberFields();
  ShowFadersKnobAndPreset();
}

}  // namespace rx
