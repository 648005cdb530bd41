/*
 * Ties the multiband effect of a chain to its skin controls. Buttons, knobs, preset commands and
 * split drags write parameters or switch flags; UpdateFromEffect and UpdateMeters read them back
 * into the controls. Create builds the windows first, then syncs them, then runs InitBandDisplay
 * before LayoutBandDisplay, which needs the geometry and splits found there. The splits are kept
 * in splits_ as pixel positions and converted to frequencies when stored. OnPowerButton and
 * UpdateFromEffect call each other, and the comparison of button and effect state ends the cycle.
 */
#include "effectui/rack/multiband_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/framework/control_scales.h"
#include "effects/framework/rack_support.h"
#include "effects/simple/paired_presets.h"
#include "effectui/rack/audio_fx_rack.h"
#include "engine/services/strings.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

// Either bit counts as off in OffOrBypassed. For the limiter they are kept apart: its own button
// sets the bypass bit, while the power button copies the effect's off bit, so the user's limiter
// choice outlasts a power cycle.
constexpr uint32_t kBypassBit = 0x1;
constexpr uint32_t kOffBit = 0x2;
constexpr int32_t kLowSplit = 1;
constexpr int32_t kHighSplit = 2;
constexpr int32_t kLinkFlag = 13;
constexpr int32_t kFirstKnob = 110;
constexpr int32_t kPresetType = 115;
// These four are written together by the quality button, and UpdateFromEffect reads only the first
// to set that button.
constexpr int32_t kTimeModes[4] = {74, 84, 94, 104};
constexpr int32_t kReductions[3] = {130, 132, 136};
constexpr int32_t kLimiterReduction = 17;
constexpr AudioEffectId kLimiterId = 400;
// Same order as reduct_ and kReductions, which are indexed together.
constexpr const char* kMeterKeys[3] = {"ReductLeft", "ReductMid", "ReductRight"};
constexpr int kLimiterRest = 120;

bool OffOrBypassed(const CAudioEffect* e) { return (e->GetSwitchFlags() & (kBypassBit | kOffBit)) != 0; }

void Show(CWnd& w, bool visible) {
  if (w.GetSafeHwnd()) w.ShowWindow(visible ? SW_SHOW : SW_HIDE);
}
void Enable(CWnd& w, bool enabled) {
  if (w.GetSafeHwnd()) w.EnableWindow(enabled ? TRUE : FALSE);
}

// A meter position over a parameter's range, truncated.
int RangePosition(float value, float minimum, float maximum) {
  // An empty or reversed range gives 0 instead of a division by zero.
  if (!(maximum > minimum)) return 0;
  // A value of -5 in the range -20 to 0 gives 240 / 20 * 15 = 180. Nothing is clamped, so a value
  // outside the range lands outside 0 to 240.
  return static_cast<int>(240.0f / (maximum - minimum) * (value - minimum));
}

}  // namespace

CCompressorMbAdvModule2::CCompressorMbAdvModule2(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                                 CDIB* builtLit)
    : CAudioFXModule(kSection, "border", normalSource, litSource, builtNormal, builtLit) {}

CCompressorMbAdvModule2::~CCompressorMbAdvModule2() {
  // The handles are members and outlive this body. Dropping the callbacks first keeps a late drag
  // from reaching a module that is being destroyed.
  dragLeft_.dragCallback = nullptr;
  dragRight_.dragCallback = nullptr;
}

// Looked up afresh at each call, so no pointer is kept when the chain changes. Null without a
// chain or without a limiter in it, which callers must test.
CAudioEffect* CCompressorMbAdvModule2::Limiter() const { return chain_ ? chain_->FindEffect(kLimiterId, 8) : nullptr; }

// Adding 0.5 before the cut rounds to the nearest type, so a stored 1.9999 reads as 2 and not 1.
int CCompressorMbAdvModule2::PresetType() const { return static_cast<int>(GetParameter(kPresetType) + 0.5f); }

void CCompressorMbAdvModule2::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit,
                                     ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, 238);
  // Texts with their own alignment (and background) take a text id each.
  auto text = [&](JN_Static* t, const char* key, const char* caption, int height, COLORREF colour, DWORD style,
                  const CDIB* background = nullptr, int flags = 0) {
    CreateSkinStatic(t, key, TakeControlId(ids, ControlIdCounters::kTexts), caption, height, colour, style, flags,
                     parent_, Section(), background != nullptr ? background : normal_, &offset_);
  };
  powerId_ = CreateButton(&power_, "powerswitch", JN_UniButton::kToggle, ids);
  // Starts as on so that UpdateFromEffect below sees a difference if the effect is off, and then
  // runs the power handler that hides and disables the controls.
  power_.SetCheck(1);
  presetId_ = CreateButton(&preset_, "PresetBtn", 0, ids);
  presetButtonId_ = presetId_;
  linkId_ = CreateButton(&link_, "LinkBandsBtn", JN_UniButton::kToggle, ids);
  limiterId_ = CreateButton(&limiter_, "LimiterBtn", JN_UniButton::kToggle, ids);
  qualityId_ = CreateButton(&quality_, "HighQuality", JN_UniButton::kToggle, ids);
  resetId_ = CreateButton(&reset_, "ResetBtn", 0, ids);
  savedLink_ = 1;

  ReadPresetMenuStyle();
  ReservePresetIds(ids, true);

  text(&presetText_, "PresetTxt", GetPresetName().c_str(), 12, RGB(255, 255, 0), SS_CENTER);
  text(&dragLeft_, "DragLeft", "", 12, RGB(240, 240, 240), SS_LEFT, nullptr, JN_Static::kNotify);
  text(&dragRight_, "DragRight", "", 12, RGB(240, 240, 240), SS_LEFT, nullptr, JN_Static::kNotify);

  for (int i = 0; i < 3; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "AdvBand%d", i + 1);
    int first = 0;
    float lo = 0, hi = 0, def = 0;
    // The knob starts at the parameter's default, or at 0 if the range is unknown or the position
    // falls outside the scale. UpdateFromEffect then moves it to the current value.
    if (effect_ != nullptr && effect_->GetParameterRangeById(kFirstKnob + i, &lo, &hi, &def)) {
      first = GetSliderPositionForValue(def, effect_, kFirstKnob + i);
      if (first < 0 || first > kControlPositions) first = 0;
    }
    bandIds_[i] = CreateKnob(&bands_[i], key, first, ids);
  }
  for (int i = 0; i < 3; ++i) CreateMeter(&reduct_[i], kMeterKeys[i], kControlPositions, 0, ids);
  CreateMeter(&levLim_, "LevLim", kControlPositions, JN_PeakMeterCtrl::kCentred, ids);

  UpdateFromEffect();
  InitBandDisplay(true);
  LayoutBandDisplay();
}

// Must look for the same number, 238, that Create passes to BeginCreate.
void CCompressorMbAdvModule2::AttachEffect() { effect_ = FindInChain(238); }

// ---- band display ------------------------------------------------------------------------

void CCompressorMbAdvModule2::DragCallback(int x, int /*y*/, JN_Static* handle) {
  // The callback is static and carries no module pointer, so the module is fetched from the rack.
  // The cast gives null if it is not there, and the drag is dropped.
  auto* module = dynamic_cast<CCompressorMbAdvModule2*>(GetAudioFXRackModule(kCompressorMbAdvModule));
  if (module == nullptr) return;
  module->OnSplitDrag(x, handle == &module->dragLeft_ ? SplitHandle::kLow : SplitHandle::kHigh);
}

void CCompressorMbAdvModule2::InitBandDisplay(bool first) {
  if (effect_ == nullptr) return;
  // The skin geometry is read once, at creation; later calls refresh only the splits.
  if (first) {
    RECT r{};
    if (ControlRect("ReductLeft", &r)) x0_ = r.left;
    if (ControlRect("DragLeft", &r)) w_ = r.right - r.left;
    dragLeft_.dragCallback = &DragCallback;
    dragRight_.dragCallback = &DragCallback;
  }
  // Preset type 1 shows fixed splits at 800 and 8000 Hz. Only the display positions are set here,
  // the parameters stay as they are.
  if (PresetType() == 1) {
    splits_.low = SplitFrequencyToPosition(800.0);
    splits_.high = SplitFrequencyToPosition(8000.0);
  } else {
    splits_.low = SplitFrequencyToPosition(GetParameter(kLowSplit));
    splits_.high = SplitFrequencyToPosition(GetParameter(kHighSplit));
  }
}

// Split positions leave out the handle widths, so each window further right adds them. With x0_
// 10, w_ 6 and splits 50 and 120, the left meter spans 10 to 60, the low handle 60 to 66, the
// middle meter 66 to 136 and the high handle 136 to 142; the right meter begins at 142.
void CCompressorMbAdvModule2::LayoutBandDisplay() {
  const int s1 = splits_.low, s2 = splits_.high;
  // Left and right edges by window; each keeps its own vertical extent, and
  // the right meter its right edge.
  struct Place {
    CWnd* window;
    const char* key;
    int left, right;  // right < 0: unchanged
  };
  const Place places[] = {
      {&reduct_[0], kMeterKeys[0], x0_, x0_ + s1},
      {&dragLeft_, "DragLeft", x0_ + s1, x0_ + w_ + s1},
      {&reduct_[1], kMeterKeys[1], x0_ + w_ + s1, x0_ + w_ + s2},
      {&dragRight_, "DragRight", x0_ + w_ + s2, x0_ + 2 * w_ + s2},
      {&reduct_[2], kMeterKeys[2], x0_ + 2 * w_ + s2, -1},
  };
  for (const Place& p : places) {
    RECT r{};
    if (!p.window->GetSafeHwnd() || !ControlRect(p.key, &r)) continue;
    const int right = p.right < 0 ? r.right : p.right;
    // The width is held at 0 or more, since the right meter's fixed edge can lie left of its new
    // start.
    p.window->MoveWindow(p.left, r.top, std::max(0, right - p.left), r.bottom - r.top, TRUE);
  }
}

void CCompressorMbAdvModule2::StoreSplits() {
  SetParameter(kLowSplit, static_cast<float>(SplitPositionToFrequency(splits_.low)));
  SetParameter(kHighSplit, static_cast<float>(SplitPositionToFrequency(splits_.high)));
}

// x is a movement, not a position: a low split at 50 dragged by -5 becomes 45. The pair is clamped
// before it is stored, so the effect never gets the raw drag result.
void CCompressorMbAdvModule2::OnSplitDrag(int x, SplitHandle handle) {
  if (handle == SplitHandle::kLow)
    splits_.low += x;
  else
    splits_.high += x;
  if (effect_ != nullptr) {
    splits_ = ClampSplits(splits_, handle);
    StoreSplits();
  }
  LayoutBandDisplay();
  ShowSplitText(handle);
}

void CCompressorMbAdvModule2::ShowSplitText(SplitHandle handle) {
  // The fixed splits of type 1 are not announced as a frequency.
  if (PresetType() == 1) return;
  const bool low = handle == SplitHandle::kLow;
  char text[64];
  std::snprintf(text, sizeof text, low ? "Splitfrequ.1: %d%s" : "Splitfrequ.2: %d%s",
                static_cast<int>(SplitPositionToFrequency(low ? splits_.low : splits_.high)), " Hz");
  ShowToolTipText(text);
}

// ---- knobs and buttons -------------------------------------------------------------------

BOOL CCompressorMbAdvModule2::OnKnobChanged(UINT id, int value) {
  if (effect_ == nullptr) return FALSE;
  for (int i = 0; i < 3; ++i) {
    if (static_cast<int>(id) != bandIds_[i]) continue;
    // Turning a knob switches an idle effect on. The check is set first because OnPowerButton
    // takes its direction from the button.
    if (OffOrBypassed(effect_)) {
      power_.SetCheck(1);
      OnPowerButton();
    }
    if (!SetLinkedBandPositions(effect_, kFirstKnob + i, value, false)) return FALSE;
    char text[16];
    // The 240 knob steps stand for 100 percent, so a value of 60 shows as 25%.
    std::snprintf(text, sizeof text, "%.0f%%", value * 100.0 / 240.0);
    ShowToolTipText(text);
    // With linking on, the change can move the other bands too, so all three knobs are read back.
    if (link_.GetCheck()) UpdateControlValues();
    return TRUE;
  }
  return FALSE;
}

void CCompressorMbAdvModule2::UpdateControlValues() {
  if (effect_ == nullptr) return;
  for (int i = 0; i < 3; ++i) bands_[i].SetPos(GetSliderPosition(kFirstKnob + i));
}

void CCompressorMbAdvModule2::OnButton(UINT id) {
  if (!OwnsId(ControlIdCounters::kButtons, id)) return;
  const int b = static_cast<int>(id);
  if (b == powerId_) {
    OnPowerButton();
  } else if (b == presetId_) {
    if (effect_ != nullptr && OffOrBypassed(effect_)) {
      power_.SetCheck(1);
      OnPowerButton();
    }
    ShowPresetMenu(&preset_);
  } else if (b == linkId_) {
    SetParameter(kLinkFlag, link_.GetCheck() ? 1.0f : 0.0f);
  } else if (b == resetId_) {
    ApplyPresetIndex(0);
  } else if (b == limiterId_) {
    OnLimiterButton();
  } else if (b == qualityId_) {
    // 4 is the high quality setting and 6 the normal one; UpdateFromEffect recognises the 4.
    for (int32_t p : kTimeModes) SetParameter(p, quality_.GetCheck() ? 4.0f : 6.0f);
  }
}

void CCompressorMbAdvModule2::OnLimiterButton() {
  CAudioEffect* limiter = Limiter();
  if (limiter == nullptr) {
    limiter_.SetCheck(0);
    return;
  }
  uint32_t word = limiter->GetSwitchFlags();
  // Switching on clears both bits, so flags 0x3 become 0; switching off adds only the bypass bit.
  word = limiter_.GetCheck() ? (word & ~(kBypassBit | kOffBit)) : (word | kBypassBit);
  limiter->SetSwitchFlags(word, true);
}

void CCompressorMbAdvModule2::OnPowerButton() {
  if (effect_ == nullptr) {
    power_.SetCheck(0);
    return;
  }
  const bool on = power_.GetCheck() != 0;
  SwitchEffect(on ? TRUE : FALSE);
  // The limiter of the chain goes off and on with the multiband effect.
  if (CAudioEffect* limiter = Limiter()) {
    // Has to follow SwitchEffect, as it copies the off bit the effect has afterwards. A bypassed
    // limiter at 0x1 goes to 0x3 when that bit is set and back to 0x1 when it is cleared.
    const uint32_t off = effect_->GetSwitchFlags() & kOffBit;
    limiter->SetSwitchFlags((limiter->GetSwitchFlags() & ~kOffBit) | off, true);
  }
  if (on) {
    for (JN_PeakMeterCtrl& m : reduct_) Show(m, true);
    Enable(link_, true);
    Enable(limiter_, true);
    Enable(quality_, true);
    link_.SetCheck(savedLink_);
    presetText_.SetText(PresetText().c_str());
    // Runs last, so the link flag stored in the effect overrides the check restored from
    // savedLink_.
    UpdateFromEffect();
  } else {
    // The flag itself stays: the button only shows the power state.
    savedLink_ = link_.GetCheck();
    link_.SetCheck(0);
    presetText_.SetText("");
    Enable(limiter_, false);
    Enable(quality_, false);
    Enable(link_, false);
    for (JN_PeakMeterCtrl& m : reduct_) Show(m, false);
  }
}

void CCompressorMbAdvModule2::ApplyPresetIndex(int index) {
  if (effect_ == nullptr) return;
  // The preset's row for the limiter of the chain goes with it (on, and
  // bypassed where the row says so), and the limiter button follows.
  ApplyPairedPresetById(index, chain_, effect_->GetEffectId());
  UpdateFromEffect();
  InitBandDisplay(false);
  LayoutBandDisplay();
  // The label is set after UpdateFromEffect, which writes its own preset text. A missing or empty
  // name falls back to the "User" string.
  const char* name = effect_->GetPresetDisplayNameAt(index);
  presetText_.SetText(name != nullptr && *name ? name : LoadResString(39999, "User"));
}

BOOL CCompressorMbAdvModule2::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  ApplyPresetIndex(preset);
  return TRUE;
}

void CCompressorMbAdvModule2::ShowPresetText() {
  // While the power is off the label stays blank, as OnPowerButton left it.
  if (power_.GetCheck()) presetText_.SetText(PresetText().c_str());
}

void CCompressorMbAdvModule2::UpdateFromEffect() {
  if (effect_ == nullptr) {
    power_.SetCheck(0);
    return;
  }
  const bool on = !OffOrBypassed(effect_);
  // On a difference the button is corrected and its handler run. When the effect went off, the
  // code goes on below, because that branch of the handler does not call back here.
  if ((power_.GetCheck() != 0) != on) {
    power_.SetCheck(on ? 1 : 0);
    OnPowerButton();
    if (on) return;  // the power handler ran this update
  }
  CAudioEffect* limiter = Limiter();
  limiter_.SetCheck(limiter != nullptr && !OffOrBypassed(limiter) ? 1 : 0);
  // Skipped while off, when the link button is kept unchecked whatever the flag says.
  if (power_.GetCheck()) link_.SetCheck(GetParameter(kLinkFlag) > 0.9f ? 1 : 0);
  quality_.SetCheck(std::fabs(GetParameter(kTimeModes[0]) - 4.0f) < 0.5f ? 1 : 0);
  ShowPresetText();
  UpdateControlValues();
  UpdateMeters();
}

void CCompressorMbAdvModule2::Reset(int mode) {
  if (effect_ == nullptr) return;
  // Mode 1 resets in any case, mode 2 only an active effect; other modes do nothing.
  if (mode == 1 || (mode == 2 && effect_->IsActive())) {
    effect_->Reset();
    ApplyPresetIndex(0);
  }
}

void CCompressorMbAdvModule2::ResetMeters() {
  for (JN_PeakMeterCtrl& m : reduct_) m.SetLevel(0);
}

void CCompressorMbAdvModule2::UpdateMeters() {
  if (effect_ == nullptr) return;
  CAudioEffect* limiter = Limiter();
  if (!power_.GetCheck() || limiter == nullptr || OffOrBypassed(limiter)) {
    // 120 is the middle of the 240 steps, the resting point of this centred meter.
    levLim_.SetLevel(kLimiterRest);
  } else {
    float lo = 0, hi = 0, def = 0;
    if (limiter->GetParameterRangeById(kLimiterReduction, &lo, &hi, &def))
      levLim_.SetLevel(RangePosition(limiter->GetParameterValueById(kLimiterReduction), lo, hi));
  }
  if (!power_.GetCheck()) {
    ResetMeters();
    return;
  }
  const int type = PresetType();
  for (int i = 0; i < 3; ++i) {
    float lo = 0, hi = 0, def = 0;
    if (!GetParameterRange(kReductions[i], &lo, &hi, &def)) continue;
    float v = GetParameter(kReductions[i]);
    // Types 1 and 2 have the sign turned and the value cut to a fifth before scaling: 10 becomes
    // -2.
    if (type == 1 || type == 2) v = -0.2f * v;
    reduct_[i].SetLevel(RangePosition(v, lo, hi));
  }
}

}  // namespace rx
