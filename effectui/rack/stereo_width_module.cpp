/*
 * Ties a strip of skinned controls to one effect of the chain, in both directions. User input
 * arrives in OnButton, OnFaderChanged, OnControlChanged and OnCommand, which write parameters,
 * graph points or presets into the effect and then read the dependent controls back from it, while
 * UpdateFromEffect loads the strip from the effect's present state. The check state of the power
 * button is the shared gate: UpdateFaders, UpdateRings and UpdateMeters consult it before they
 * touch the readouts, rings or meters. Create has to run before the handlers, since it hands out
 * the control ids they compare with, and it ends with a first UpdateFromEffect.
 */
#include "effectui/rack/stereo_width_module.h"

#include <algorithm>

#include "effects/enhancers/multiband_enhancer.h"
#include "effects/framework/control_scales.h"
#include "effects/compute/master_block_feed.h"
#include "effects/compute/module_value_laws.h"
#include "effectui/services/rack_stereo_dots.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

// The effect counts as on while both bits are clear, so flags of 0 or 4 read as on and 1, 2 or 3
// as off.
constexpr uint32_t kOnMask = 0x3;
constexpr int32_t kMultiband = 7;
constexpr int32_t kEnhancer = 13;
constexpr int32_t kPanorama = 16;
constexpr int32_t kVolumeLeft = 27;
constexpr int32_t kVolumeRight = 30;
constexpr int32_t kMaximizer = 42;
constexpr int32_t kVolumeLink = 44;
constexpr int32_t kLevelLeft = 45;
constexpr int32_t kLevelRight = 46;
constexpr COLORREF kTextColour = RGB(255, 255, 0);
// Lower than any scale: the meter stops at its first point.
constexpr float kBottomLevel = -3.4e38f;

// Returns the fallback unless the lookup answers 1 and the first three values lie in 0..255; the
// fourth value is ignored. The range test matters because RGB keeps just the low byte of a
// component: 300 would turn into 44 and give a wrong colour instead of the fallback.
COLORREF SkinColour(const char* section, const char* key, COLORREF fallback) {
  int v[4];
  if (GetSkinValues(section, key, v) != 1) return fallback;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return fallback;
  return RGB(v[0], v[1], v[2]);
}

}  // namespace

CStereoEnhancerModule::CStereoEnhancerModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                             CDIB* builtLit)
    : CAudioFXModule(kStripSection, "border", normalSource, litSource, builtNormal, builtLit) {}

CStereoEnhancerModule::~CStereoEnhancerModule() = default;

double CStereoEnhancerModule::FaderValue(const CScaledFader& fader) {
  // A fader without scale points stands for 0 dB.
  return fader.PointCount() > 0 ? fader.ValueAt(fader.GetPos()) : 0.0;
}

void CStereoEnhancerModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, 235);
  // Texts with their own alignment (and background) take a text id each.
  auto text = [&](JN_Static* t, const char* key, const char* caption, int height, COLORREF colour, DWORD style,
                  const CDIB* background = nullptr, int flags = 0) {
    // A text without a background of its own is drawn over the module's normal picture.
    CreateSkinStatic(t, key, TakeControlId(ids, ControlIdCounters::kTexts), caption, height, colour, style, flags,
                     parent_, Section(), background != nullptr ? background : normal_, &offset_);
  };
  powerId_ = CreateButton(&power_, "PowerBtn", JN_UniButton::kToggle, ids);
  // The button starts checked. If the effect turns out to be off, the UpdateFromEffect at the end
  // of Create sees the difference and runs the full switch-off path; if it is on, nothing has to
  // be switched.
  power_.SetCheck(1);
  presetId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  presetButtonId_ = presetId_;
  resetId_ = CreateButton(&reset_, "ResetBtn", 0, ids);
  linkId_ = CreateButton(&link_, "VolumeLinkBtn", JN_UniButton::kToggle, ids);
  multibandId_ = CreateButton(&multiband_, "MultibandBtn", JN_UniButton::kToggle, ids);

  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);

  std::string preset = effect_ != nullptr ? GetPresetName() : "";
  // The caption takes at most 63 bytes of the name.
  if (preset.size() > 63) preset.resize(63);
  text(&presetText_, "PresetTxt", preset.c_str(), 12, kTextColour, SS_CENTER);
  text(&volLeftText_, "VolLeftTxt", "", 12, kTextColour, SS_CENTER);
  text(&volRightText_, "VolRightTxt", "", 12, kTextColour, SS_CENTER);

  // Takes a thumb's size from its rectangle in the skin: 10, 5, 34, 17 gives 24 by 12. The
  // rectangle starts zeroed, so a key that leaves it untouched yields a size of 0 by 0.
  auto thumbOf = [&](const char* key) {
    RECT r{};
    (void)ControlRect(key, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  const SIZE volThumb = thumbOf("volfaderthumb");
  volLeftId_ = TakeControlId(ids, ControlIdCounters::kFaders);
  CreateSkinScaledFader(&volLeft_, "volleftfader", volLeftId_, 0.0f, volThumb.cx, volThumb.cy, 0, parent_,
                        section_.c_str(), normal_, lit_, &offset_);
  volRightId_ = TakeControlId(ids, ControlIdCounters::kFaders);
  CreateSkinScaledFader(&volRight_, "volrightfader", volRightId_, 0.0f, volThumb.cx, volThumb.cy, 0, parent_,
                        section_.c_str(), normal_, lit_, &offset_);
  const SIZE enhThumb = thumbOf("EnhancerFaderThumb");
  enhancerId_ = CreateFader(&enhancer_, "EnhancerFader", kControlPositions, 120, GetSliderPosition(kEnhancer),
                            enhThumb.cx, enhThumb.cy, JN_Fader::kHorizontal, ids);
  const SIZE panThumb = thumbOf("PanoramaFaderThumb");
  panoramaId_ = CreateFader(&panorama_, "PanoramaFader", kControlPositions, 120, GetSliderPosition(kPanorama),
                            panThumb.cx, panThumb.cy, JN_Fader::kHorizontal, ids);
  const SIZE maxThumb = thumbOf("MaximizerFaderThumb");
  maximizerId_ = CreateFader(&maximizer_, "MaximizerFader", kControlPositions, 0, GetSliderPosition(kMaximizer),
                             maxThumb.cx, maxThumb.cy, 0, ids);

  const COLORREF cross = SkinColour(section_.c_str(), "EnhancerDisplay_CrossColor", RGB(240, 240, 240));
  // The id is taken before the skin is asked for the area, so displays created later get the same
  // ids whether or not this skin has a ring display.
  const int ringId = TakeDisplayId(ids);
  RECT area{};
  if (parent_ != nullptr && ControlRect("EnhancerDisplay", &area)) {
    const char* name = effect_ != nullptr ? effect_->GetEffectName() : "";
    rings_.Create(nullptr, name, WS_CHILD | WS_VISIBLE, area, parent_, static_cast<UINT>(ringId));
    rings_.Setup(lit_, normal_, area.left, area.top, area.right, area.bottom, cross, 0);
    rings_.MoveWindow(&area, FALSE);
    // Records that the ring window was set up. UpdateRings and OnPowerButton test it, so a skin
    // without the display leaves the rings alone.
    ringsPlaced_ = true;
    // Both rings run over the graph points' range 0..240, marked at 120.
    rings_.SetXRange(0, kControlPositions, 120);
    rings_.SetYRange(0, kControlPositions, 120);
    if (effect_ != nullptr) {
      // These are starting values; when the effect is on, the UpdateFromEffect at the end of
      // Create sets both again through UpdateRings.
      rings_.SetXValue(static_cast<int>(effect_->GetGraphPoint(0)));
      rings_.SetYValue(static_cast<int>(effect_->GetGraphPoint(1)));
    }
  }

  // The stereo meter's colour goes to the effect's own picture and to the
  // scope that draws the display.
  const COLORREF meterColour = SkinColour(section_.c_str(), "StereoMeterDisplayColor", RGB(255, 10, 10));
  // The cast gives null for a missing effect or one of another class, and then just the scope
  // receives the colour.
  if (auto* enhancer = dynamic_cast<CMultibandEnhancer*>(effect_)) enhancer->SetMeterColour(meterColour);
  SetStereoMeterColor(meterColour);
  // The control gets the address of stereoMeterActive_, not its value, so later changes of the
  // flag reach the painter without another call. The member therefore has to live as long as the
  // control.
  CreateSkinUserBitmapCtrl(&stereoMeter_, "StereoMeterDisplay", TakeDisplayId(ids), &PaintStereoMeter, nullptr,
                           nullptr, "", 12, kTextColour, 0, 0, parent_, section_.c_str(), normal_, &offset_,
                           &stereoMeterActive_);

  CreateScaledMeter(&peakLeft_, "PeakMeterLeft", 66, ids);
  CreateScaledMeter(&peakRight_, "PeakMeterRight", 66, ids);
  // This comes last because it writes to the faders, texts and rings created above.
  UpdateFromEffect();
}

void CStereoEnhancerModule::AttachEffect() { effect_ = FindInChain(235); }

void CStereoEnhancerModule::ShowVolume(double db, bool left) {
  (left ? volLeftText_ : volRightText_).SetNumber(static_cast<float>(db), VolumeReadoutDecimals(db));
}

// Loads the five faders from the effect's parameters. A volume fader without scale points is
// skipped, as it has no scale to turn decibels into a position. The volume readouts are written
// just while the power is on, because switching off blanks them and a refresh must not bring them
// back.
void CStereoEnhancerModule::UpdateFaders() {
  const double a = GetParameter(kVolumeLeft), b = GetParameter(kVolumeRight);
  if (volLeft_.PointCount() > 0) volLeft_.SetPosQuiet(volLeft_.PositionAt(static_cast<float>(a)));
  if (volRight_.PointCount() > 0) volRight_.SetPosQuiet(volRight_.PositionAt(static_cast<float>(b)));
  if (power_.GetCheck()) {
    ShowVolume(a, true);
    ShowVolume(b, false);
  }
  enhancer_.SetPosQuiet(GetSliderPosition(kEnhancer));
  panorama_.SetPosQuiet(GetSliderPosition(kPanorama));
  maximizer_.SetPosQuiet(GetSliderPosition(kMaximizer));
}

void CStereoEnhancerModule::UpdateRings() {
  if (effect_ == nullptr || !power_.GetCheck() || !ringsPlaced_) return;
  rings_.SetXValue(GetGraphPointSliderPosition(effect_, 0));
  rings_.SetYValue(GetGraphPointSliderPosition(effect_, 1));
}

// Lets an edit on a switched-off effect turn it on before the new value is written. The button is
// checked first because OnPowerButton takes its direction from the check state. With the effect
// already on, this does nothing.
void CStereoEnhancerModule::SwitchOnFirst() {
  if (effect_ == nullptr || !(GetSwitchFlags() & kOnMask)) return;
  power_.SetCheck(1);
  OnPowerButton();
}

void CStereoEnhancerModule::OnVolumeFader(CScaledFader& lead, CScaledFader& other, int32_t leadId, int32_t otherId,
                                          bool left) {
  const bool linked = link_.GetCheck() != 0;
  // Both parameters are read before the lead is written. The other side's step is worked out from
  // the lead's old and new values, and reading the old one after SetParameter would lose that
  // difference.
  const double leadBefore = GetParameter(leadId), otherBefore = GetParameter(otherId);
  const double value = FaderValue(lead);
  SetParameter(leadId, static_cast<float>(value));
  if (power_.GetCheck()) ShowVolume(value, left);
  if (!linked) return;
  float lo = 0, hi = 0, def = 0;
  if (!GetParameterRange(otherId, &lo, &hi, &def)) lo = hi = 0;
  const double follow = FollowLinkedVolume(leadBefore, value, otherBefore, lo, hi);
  SetParameter(otherId, static_cast<float>(follow));
  // The follower is positioned from the value FollowLinkedVolume returned, so fader, parameter and
  // readout agree on it.
  if (other.PointCount() > 0) other.SetPosQuiet(other.PositionAt(static_cast<float>(follow)));
  if (power_.GetCheck()) ShowVolume(follow, !left);
}

// The position argument is ignored and the fader itself is asked. The two volume faders go through
// their decibel scale, while the other three hand their raw position to SetFromSliderPosition.
// Once the power is on, a hand-made change also replaces the preset name by the "User" text.
void CStereoEnhancerModule::OnFaderChanged(UINT id, int /*position*/) {
  if (!OwnsId(ControlIdCounters::kFaders, id)) return;
  SwitchOnFirst();
  const int f = static_cast<int>(id);
  if (f == volLeftId_)
    OnVolumeFader(volLeft_, volRight_, kVolumeLeft, kVolumeRight, true);
  else if (f == volRightId_)
    OnVolumeFader(volRight_, volLeft_, kVolumeRight, kVolumeLeft, false);
  else if (f == enhancerId_)
    SetFromSliderPosition(kEnhancer, enhancer_.GetPos());
  else if (f == panoramaId_)
    SetFromSliderPosition(kPanorama, panorama_.GetPos());
  else if (f == maximizerId_)
    SetFromSliderPosition(kMaximizer, maximizer_.GetPos());
  UpdateRings();
  if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
}

// Answers FALSE for a control other than the rings, so the caller can tell that the change was not
// handled here.
BOOL CStereoEnhancerModule::OnControlChanged(void* control, int /*index*/) {
  if (effect_ == nullptr || control != static_cast<void*>(&rings_)) return FALSE;
  SwitchOnFirst();
  (void)SetGraphPointFromSliderPosition(effect_, 0, rings_.GetXValue());
  (void)SetGraphPointFromSliderPosition(effect_, 1, rings_.GetYValue());
  // Rings and faders are both read back from the effect after the write, so they show what it
  // holds now and not merely what was dragged.
  UpdateRings();
  UpdateFaders();
  if (power_.GetCheck()) presetText_.SetText(PresetText().c_str());
  return TRUE;
}

void CStereoEnhancerModule::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int b = static_cast<int>(id);
  if (b == powerId_) {
    OnPowerButton();
  } else if (b == presetId_) {
    SwitchOnFirst();
    ShowPresetMenu(&preset_);
  } else if (b == resetId_) {
    ApplyPresetIndex(0);
  } else if (b == multibandId_) {
    // Toggles are stored as 1.0 or 0.0 and read back with a threshold of 0.5.
    SetParameter(kMultiband, multiband_.GetCheck() ? 1.0f : 0.0f);
    if (power_.GetCheck()) presetText_.SetText(LoadResString(39999, "User"));
  } else if (b == linkId_) {
    SetParameter(kVolumeLink, link_.GetCheck() ? 1.0f : 0.0f);
  }
}

// Makes the effect and the strip follow the check state of the power button, so code that calls
// this directly sets the check first. Without an effect the button falls back to unchecked.
void CStereoEnhancerModule::OnPowerButton() {
  if (effect_ == nullptr) {
    power_.SetCheck(0);
    return;
  }
  SwitchEffect(power_.GetCheck() ? TRUE : FALSE);
  if (power_.GetCheck()) {
    if (multiband_.GetSafeHwnd()) multiband_.EnableWindow(TRUE);
    if (link_.GetSafeHwnd()) link_.EnableWindow(TRUE);
    presetText_.SetText(PresetText().c_str());
    ShowVolume(GetParameter(kVolumeLeft), true);
    ShowVolume(GetParameter(kVolumeRight), false);
    if (ringsPlaced_) rings_.Show();
    stereoMeterActive_ = true;
  } else {
    presetText_.SetText("");
    ResetMeters();
    if (multiband_.GetSafeHwnd()) multiband_.EnableWindow(FALSE);
    if (link_.GetSafeHwnd()) link_.EnableWindow(FALSE);
    if (ringsPlaced_) rings_.Hide();
    if (stereoMeter_.GetSafeHwnd()) stereoMeter_.RedrawNow();
    stereoMeterActive_ = false;
  }
}

void CStereoEnhancerModule::ResetMeters() {
  peakLeft_.SetValue(kBottomLevel);
  peakRight_.SetValue(kBottomLevel);
  volLeftText_.SetText("");
  volRightText_.SetText("");
}

// Shared by the preset menu, the reset button and Reset. The effect is switched on before the
// preset is applied, and the controls are read back afterwards, since a preset may change what
// they show. A null or empty preset name is shown as "User".
void CStereoEnhancerModule::ApplyPresetIndex(int index) {
  if (effect_ == nullptr) return;
  SwitchOnFirst();
  effect_->ApplyPreset(index, 0);
  UpdateFaders();
  multiband_.SetCheck(GetParameter(kMultiband) > 0.5f ? 1 : 0);
  link_.SetCheck(GetParameter(kVolumeLink) > 0.5f ? 1 : 0);
  UpdateRings();
  const char* name = effect_->GetPresetDisplayNameAt(index);
  presetText_.SetText(name != nullptr && *name ? name : LoadResString(39999, "User"));
}

BOOL CStereoEnhancerModule::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  // A negative result means the command is not one of this module's preset entries, and FALSE
  // leaves it to the caller.
  if (preset < 0) return FALSE;
  ApplyPresetIndex(preset);
  return TRUE;
}

void CStereoEnhancerModule::UpdateFromEffect() {
  if (effect_ == nullptr) {
    power_.SetCheck(0);
    return;
  }
  const bool on = !(GetSwitchFlags() & kOnMask);
  // OnPowerButton runs just when button and effect disagree. With the button checked and flags of
  // 1, for example, the button is unchecked and the switch-off path blanks the texts and meters.
  if ((power_.GetCheck() != 0) != on) {
    power_.SetCheck(on ? 1 : 0);
    OnPowerButton();
  }
  UpdateFaders();
  multiband_.SetCheck(GetParameter(kMultiband) > 0.5f ? 1 : 0);
  link_.SetCheck(GetParameter(kVolumeLink) > 0.5f ? 1 : 0);
  // Set here as well, because an unchanged power state skips OnPowerButton, which otherwise
  // maintains the flag.
  stereoMeterActive_ = power_.GetCheck() != 0;
  if (power_.GetCheck()) {
    UpdateRings();
    presetText_.SetText(PresetText().c_str());
  }
}

// Mode 4 resets the effect without refreshing the strip. Mode 1 applies preset 0 and by that also
// switches the effect on; mode 2 does so just for an active effect, so an inactive one is not
// switched on. Other modes do nothing.
void CStereoEnhancerModule::Reset(int mode) {
  if (effect_ == nullptr) return;
  if (mode == 4)
    effect_->Reset();
  else if (mode == 1 || (mode == 2 && effect_->IsActive()))
    ApplyPresetIndex(0);
}

void CStereoEnhancerModule::UpdateMeters() {
  if (effect_ == nullptr || !power_.GetCheck()) return;
  peakLeft_.SetValue(GetParameter(kLevelLeft));
  peakRight_.SetValue(GetParameter(kLevelRight));
  // The stereo meter follows the master's newest block.
  const uint64_t published = ThePlaybackLevelFeed().Published();
  // Redraws once per change of the block count: with 120 remembered, another call at 120 draws
  // nothing and 121 draws. The count is remembered just when a redraw happens, so blocks that
  // arrive while the display is inactive still cause one after it is switched on.
  if (stereoMeterActive_ && published != meterBlocks_ && stereoMeter_.GetSafeHwnd()) {
    meterBlocks_ = published;
    stereoMeter_.RedrawNow();
  }
}

}  // namespace rx
