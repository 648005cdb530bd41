/*
 * Connects the rack's spectral simulation controls to one effect of the chain, in both directions.
 * User input arrives in the On... handlers, which write to the effect and redraw; UpdateFromEffect
 * goes the other way and sets the controls from the effect. Curves pass through OnControlChanged,
 * which takes an engine buffer for one exchange and gives it back. UpdateFromEffect does nothing
 * until Create has finished, and effect_ can be null, so handlers test it first. A chosen preset
 * is sent to the parent window as a menu command, and OnCommand hands its index to LoadPreset.
 */
#include "effectui/rack/simulation_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/rack_displays.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/rack/rack_popup_kind.h"
#include "engine/core/failure.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr const char* kSection = "SpectralSimulation";
constexpr COLORREF kTextColour = RGB(255, 255, 0);
// In the order of the Button enum, because Create pairs entry b with buttons_[b].
constexpr const char* kButtonKeys[CSpectralSimulationModule::kButtons] = {"BypassBtn", "PresetBtn", "LearnBtn",
                                                                         "SaveBtn", "EditBtn"};
// Two kinds of number share this enum: kMix, kVolume and kPathName go to the parameter calls, the
// other three name buffers of the parameter bridge.
enum : int32_t { kMix = 1, kVolume = 7, kPathName = 17, kFilterCurve = 10, kOutSpectrum = 13, kInSpectrum = 30 };
constexpr uint32_t kRefreshMs = 100, kLateRedrawMs = 250;

bool Playing() { return Playback().playing.load() != 0; }

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
  // can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CSpectralSimulationModule::CSpectralSimulationModule(const CDIB* normalSource, const CDIB* litSource,
                                                     CDIB* builtNormal, CDIB* builtLit)
    : CAudioFXModule("SpectralSimulation", "border", normalSource, litSource, builtNormal, builtLit) {}

CSpectralSimulationModule::~CSpectralSimulationModule() {
  if (effect_) (void)effect_->GetEngineObject(5, nullptr);  // the rack's display off
  SetRackDisplayShown(kRackSpectrumDisplay, false);
  if (popup_) DestroyMenu(popup_);
}

// Reads at most 260 characters into 261 bytes. The clamp keeps the terminator inside the array: a
// result of 300 ends the text at index 260, a negative one gives an empty string.
std::string CSpectralSimulationModule::PresetPath() const {
  if (!effect_) return "";
  char text[261] = {};
  const int32_t n = effect_->ReadBufferParameter(text, kPathName, 260);
  text[std::clamp<int32_t>(n, 0, 260)] = '\0';
  return text;
}

void CSpectralSimulationModule::Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit,
                                       ControlIdCounters* ids) {
  BeginCreate(chain, rack, normal, lit, kEffectId);
  // created_ stays false on this path, so a later UpdateFromEffect does not touch controls that
  // were never made.
  if (!effect_) return;  // only the strip
  (void)effect_->GetEngineObject(4, nullptr);
  SetRackDisplayShown(kRackSpectrumDisplay, true);
  for (int b = 0; b < kButtons; ++b)
    buttonIds_[b] = CreateButton(&buttons_[b], kButtonKeys[b], b == kBypassBtn ? JN_UniButton::kToggle : 0, ids);
  presetButtonId_ = buttonIds_[kPresetBtn];
  const int displayId = TakeDisplayId(ids);
  RECT r{};
  // The user draws the filter in it: the window takes the mouse (a plain
  // static would pass it through to the rack).
  if (display_.Create("SpectrumDisplay", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 1, 1}, parent_,
                      static_cast<UINT>(displayId)) &&
      ControlRect("SpectrumDisplay", &r)) {
    int32_t rate = 44100;
    // The rate is set again because a failed call may have changed it. The frequency axis ends at
    // half the rate, 22050 for the fallback.
    if (effect_->GetProperty(1, &rate) < 0) rate = 44100;
    if (rate > 0) {
      display_.Setup(3, 0, 0.0, rate * 0.5, -100.0, 20.0, normal_, r);
      // The engine hands over gains and magnitudes; the level axis is in dB.
      display_.SetAxisMode(1, HV_Freehand::kAxisDb, false);
      display_.SetCurveLegend(0, 0, RGB(255, 255, 128), 1.0f, LoadResString(41782, ""), LoadResString(41785, ""));
      display_.SetCurveLegend(1, 0, RGB(0, 0, 255), 1.0f, LoadResString(41783, ""), LoadResString(41786, ""));
      display_.SetCurveLegend(2, 0, RGB(240, 240, 0), 1.0f, LoadResString(41784, ""), LoadResString(41787, ""));
      display_.SetGrid(200.0, 20.0);
    }
    // The window was created 1 by 1 at the origin; this puts it at its place in the skin, even
    // when the rate was unusable and Setup was left out.
    display_.MoveWindow(&r, FALSE);
  }
  ReadPresetMenuStyle();
  presetMenuBase_ = kRackPopupFirstId;
  CreateText(&presetText_, "PresetTxt", PresetPath().c_str(), 12, kTextColour, 0, ids);
  CreateText(&mixText_, "MixTxt", "", 12, kTextColour, 0, ids);
  float lo = 0, hi = 0, def = 0;
  // Maps a parameter's default to a slider position of 0..240: a range of 0 to 100 with default 50
  // gives 120. An unreadable or empty range gives 0, which also avoids dividing by zero. A default
  // outside its range gives a position outside 0..240, so both callers limit the result.
  const auto defaultPosition = [&](int32_t id) {
    if (!GetParameterRange(id, &lo, &hi, &def) || !(hi > lo)) return 0;
    return static_cast<int>((def - lo) * 240.0f / (hi - lo));
  };
  volumeId_ = CreateKnob(&volume_, "VolumeKnb", std::clamp(defaultPosition(kVolume), 0, 240), ids);
  int thumb[4] = {0, 0, 1, 1};
  (void)GetSkinValues(kSection, "MixFaderThumb", thumb);
  int mixStart = defaultPosition(kMix);
  if (mixStart < 0 || mixStart > 240) mixStart = 0;
  mixId_ = CreateFader(&mix_, "MixFader", 240, mixStart, mixStart, thumb[0], thumb[1], JN_Fader::kHorizontal, ids);
  // Has to be set before the call below, which returns at once while it is false.
  created_ = true;
  UpdateFromEffect();
}

// Renews the pointer alone; the controls keep their old values until UpdateFromEffect runs.
void CSpectralSimulationModule::AttachEffect() { effect_ = FindInChain(kEffectId); }

// Lets a user's change also turn the effect on. Either of the two low switch flags counts as off;
// with both clear nothing happens. The button is checked before OnPower because OnPower takes the
// wanted state from it.
void CSpectralSimulationModule::SwitchOnFirst() {
  if (!effect_ || !(GetSwitchFlags() & 0x3)) return;
  buttons_[kBypassBtn].SetCheck(1);
  OnPower();
}

// Applies the state of the bypass button to the effect, so callers set the button first. The name,
// mix text and filter curve are then redrawn for the new state.
void CSpectralSimulationModule::OnPower() {
  if (!effect_) return;
  const bool on = Checked(kBypassBtn);
  SwitchEffect(on ? TRUE : FALSE);
  if (on) {
    ShowPresetName();
    (void)effect_->GetEngineObject(4, nullptr);
  } else if (presetText_.GetSafeHwnd()) {
    presetText_.SetText("");
  }
  ShowMix();
  RefreshCurve(0);
}

void CSpectralSimulationModule::ShowPresetName() {
  if (!presetText_.GetSafeHwnd()) return;
  const bool off = (GetSwitchFlags() & 0x3) != 0;
  presetText_.SetText(off ? "" : GetPresetDisplayName(PresetPath(), "", false).c_str());
}

void CSpectralSimulationModule::ShowMix() {
  if (!mixText_.GetSafeHwnd()) return;
  if (!effect_ || !effect_->IsActive()) {
    mixText_.SetText("");
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", SpectralSimulationMixPercent(GetParameter(kMix)));
  mixText_.SetText(text);
}

// Packs the curve into the high 16 bits beside request 2: curve 2 becomes 0x20002, which
// OnControlChanged splits again. Passing the window object marks the call as the module's own.
void CSpectralSimulationModule::RefreshCurve(int curve) { (void)OnControlChanged(&display_, (curve << 16) | 2); }

BOOL CSpectralSimulationModule::OnControlChanged(void* control, int code) {
  // The curve window names itself by its window handle; the module's own
  // refresh passes the window object.
  const HWND window = display_.GetSafeHwnd();
  const bool fromWindow = window != nullptr && control == static_cast<void*>(window);
  if ((control != &display_ && !fromWindow) || window == nullptr || !effect_) return FALSE;
  const int request = code & 0xFFFF, curve = (code >> 16) & 0xFFFF;
  // Handled before the curve number is looked at: the start of a drawing only switches the effect
  // on, and no buffer is taken.
  if (request == 16) {
    SwitchOnFirst();
    return TRUE;
  }
  if (curve < 0 || curve > 2) return FALSE;
  const bool spectrum = curve != 0;
  // The live spectra only while they are filled.
  if (spectrum && !Playing()) return FALSE;
  CDSPParamBridge* bridge = nullptr;
  if (effect_->GetEngineObject(1, reinterpret_cast<void**>(&bridge)) < 0 || bridge == nullptr) return FALSE;
  BOOL moved = FALSE;
  const int32_t buffer = curve == 0 ? kFilterCurve : curve == 1 ? kInSpectrum : kOutSpectrum;
  // A spectrum is read only while this module is the only user of both.
  // Both spectra are acquired whatever the first answer, so both are given
  // back below either way.
  bool sole = true;
  // For the filter curve the answer is ignored and sole stays true, so that curve is exchanged
  // even when it has other users.
  if (spectrum) {
    const bool out = bridge->AcquireBufferUse(kOutSpectrum, true);
    const bool in = bridge->AcquireBufferUse(kInSpectrum, true);
    sole = out && in;
  } else {
    (void)bridge->AcquireBufferUse(kFilterCurve, true);
  }
  if (sole) {
    int32_t n = 0, count = 0;
    (void)effect_->GetEngineObject(11, reinterpret_cast<void**>(&n));
    // The exchange covers n / 2 points, so the buffer must hold at least that many: n = 4096 needs
    // a count of 2048. n starts at 0, so a length that was not delivered skips the copy.
    float* data = bridge->GetFilterBuffer(buffer, 0, &count);
    // A drawn curve is read back (1) into the filter, a reset (4) writes
    // the reset values there; the others load the window.
    if (data != nullptr && n > 0 && count >= n / 2 && (request == 1 || request == 4 || (request & 0x22) != 0))
      moved = display_.SetCurveData(curve, request, data, n / 2) > 0 ? TRUE : FALSE;
    if (request == 1) {
      effect_->SetFlags(EFFECT_PARAMS_CHANGED);
      // If the effect was off, this re-enters the method through OnPower and RefreshCurve(0),
      // which loads the window from the filter buffer. It therefore has to follow the copy above,
      // or the old curve would replace the drawing. A reset leaves the power state alone.
      SwitchOnFirst();
    } else if (request == 4) {
      effect_->SetFlags(EFFECT_PARAMS_CHANGED);
    }
  }
  if (spectrum) {
    bridge->AcquireBufferUse(kOutSpectrum, false);
    bridge->AcquireBufferUse(kInSpectrum, false);
  } else {
    bridge->AcquireBufferUse(kFilterCurve, false);
  }
  return moved;
}

void CSpectralSimulationModule::UpdateFromEffect() {
  if (!effect_ || !created_) return;
  const bool on = !(GetSwitchFlags() & 0x3);
  // OnPower runs only when the button disagrees with the effect, and then passes on the state the
  // effect already reports.
  if (Checked(kBypassBtn) != on) {
    buttons_[kBypassBtn].SetCheck(on ? 1 : 0);
    OnPower();
  }
  if (mix_.GetSafeHwnd()) mix_.SetPosQuiet(GetSliderPosition(kMix));
  UpdateControlValues();
  UpdateMeters();
  // Needed besides UpdateMeters, which may return early and otherwise redraws the filter curve
  // only for a pending change.
  RefreshCurve(0);
  ShowMix();
  ShowPresetName();
}

void CSpectralSimulationModule::UpdateControlValues() {
  if (volume_.GetSafeHwnd()) volume_.SetPos(GetSliderPosition(kVolume));
}

// Mode 4 resets the effect and leaves the controls as they are. Mode 1 acts regardless of the
// power state, mode 2 only on an active effect, and both refresh the controls; other modes do
// nothing.
void CSpectralSimulationModule::Reset(int mode) {
  if (!effect_) return;
  if (mode == 4) {
    effect_->Reset();
    return;
  }
  if (mode == 1 || (mode == 2 && effect_->IsActive())) {
    (void)effect_->GetEngineObject(7, nullptr);
    if (presetText_.GetSafeHwnd()) presetText_.SetText("");
    UpdateFromEffect();
  }
}

void CSpectralSimulationModule::OnFaderChanged(UINT id, int position) {
  if (!effect_ || static_cast<int>(id) != mixId_) return;
  SwitchOnFirst();
  SetFromSliderPosition(kMix, position);
  ShowMix();
  UpdateMeters();
  RefreshCurve(0);
  // Zero in lastChange_ means that no redraw is pending, so a tick count of 0 is stored as 1.
  if (Playing()) lastChange_ = std::max<uint32_t>(1, GetTickCount());
  // Comes last because SwitchOnFirst may just have written the preset's name, which no longer
  // describes the changed setting.
  if (Checked(kBypassBtn) && presetText_.GetSafeHwnd()) presetText_.SetText(LoadResString(39999, "User"));
}

// Works like the mix fader, except that a new volume does not replace the preset name with the
// user text.
BOOL CSpectralSimulationModule::OnKnobChanged(UINT id, int value) {
  if (!effect_ || static_cast<int>(id) != volumeId_) return FALSE;
  SwitchOnFirst();
  SetFromSliderPosition(kVolume, value);
  UpdateMeters();
  RefreshCurve(0);
  if (Playing()) lastChange_ = std::max<uint32_t>(1, GetTickCount());
  return TRUE;
}

void CSpectralSimulationModule::UpdateMeters() {
  if (!effect_ || !display_.GetSafeHwnd()) return;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 4294967246 to 50 is 100 ms.
  // Zero in lastRefresh_ means not yet refreshed, so the first call passes.
  if (lastRefresh_ != 0 && now - lastRefresh_ < kRefreshMs) return;
  // A change during play is drawn again once the engine took it.
  if (lastChange_ != 0 && now - lastChange_ >= kLateRedrawMs) {
    // Happens on the first call past the throttle once the delay is over. With a change at 1000
    // and calls at 1100, 1200 and 1300, the third one redraws.
    RefreshCurve(0);
    lastChange_ = 0;
  }
  // Both calls return without drawing when nothing is playing.
  RefreshCurve(1);
  RefreshCurve(2);
  lastRefresh_ = std::max<uint32_t>(1, now);
}

void CSpectralSimulationModule::ShowPresetPopup() {
  if (!effect_ || !parent_ || !parent_->GetSafeHwnd()) return;
  SwitchOnFirst();
  // The menu is kept after the choice, so the previous one is destroyed here and the last one by
  // the destructor.
  if (popup_) DestroyMenu(popup_);
  popup_ = CreatePopupMenu();
  std::string current = PresetPath();
  // Reduces the stored path to the bare name handed to the menu builder: "presets\Warm.frf"
  // becomes "Warm".
  const size_t slash = current.find_last_of("/\\");
  if (slash != std::string::npos) current.erase(0, slash + 1);
  if (current.size() > 4 && current.compare(current.size() - 4, 4, ".frf") == 0) current.resize(current.size() - 4);
  BuildPresetMenu(popup_, "*.frf", current.data(), 0, 0, 0, "", nullptr);
  // The names as listed now: a file that leaves the folder while the popup
  // is open must not hand its index to its neighbour.
  popupNames_.clear();
  // With a null menu the builder returns one name per call, chosen by index; the number of names
  // stored so far is the next index. The loop ends at the first answer other than 1, or with 1800
  // names stored.
  for (char name[261] = {}; BuildPresetMenu(nullptr, "*.frf", name, sizeof name, static_cast<int>(popupNames_.size()),
                                            0, "", nullptr) == 1 && popupNames_.size() < 1800;)
    popupNames_.push_back(name);
  // The sound-clone presets go to the end, behind one separator.
  struct Item {
    UINT id, state;
    std::string text;
  };
  std::vector<Item> clones;
  // The index advances only past items that stay. After a deletion the next item moves into the
  // same position, so stepping on would miss the second of two neighbouring clones.
  for (int i = 0; i < GetMenuItemCount(popup_);) {
    char text[80] = {};
    GetMenuString(popup_, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (Upper(text).find("CLONE") != std::string::npos) {
      // Id and state are read before the item is deleted. The id moves along with the text, so the
      // item still stands for the same entry of popupNames_ in its new place.
      clones.push_back({GetMenuItemID(popup_, i), GetMenuState(popup_, static_cast<UINT>(i), MF_BYPOSITION), text});
      DeleteMenu(popup_, static_cast<UINT>(i), MF_BYPOSITION);
    } else {
      ++i;
    }
  }
  if (!clones.empty()) {
    AppendMenu(popup_, MF_SEPARATOR, 0, nullptr);
    for (const Item& c : clones) AppendMenu(popup_, MF_STRING | (c.state & MF_CHECKED), c.id, c.text.c_str());
  }
  RECT r{};
  buttons_[kPresetBtn].GetWindowRect(&r);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means the
  // menu was closed without a choice.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(popup_, TPM_RIGHTALIGN | TPM_RETURNCMD, r.left, r.bottom, 0, parent_->GetSafeHwnd(), nullptr));
  if (chosen == 0) return;
  // The kind tells OnCommand which popup the id belongs to, so it must be set while the message is
  // handled. SendMessage returns only after that; a posted message would arrive with the kind
  // already cleared.
  SetRackPopupKind(kFilterPresetPopup);
  parent_->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
  SetRackPopupKind(kNoRackPopup);
}

// Takes an index into the names saved when the popup opened. An index out of range or a name that
// is not bare loads nothing, but the controls are still refreshed.
void CSpectralSimulationModule::LoadPreset(int32_t index) {
  if (!effect_) return;
  const std::string name =
      index >= 0 && static_cast<size_t>(index) < popupNames_.size() ? popupNames_[static_cast<size_t>(index)] : "";
  if (!name.empty() && IsBarePresetName(name)) {
    std::string path = GetPresetFolder("") + name + ".frf";
    // The path is handed over as a character buffer, so it is padded with zeros to at least 260
    // bytes and always gains one: 40 characters become 260, 300 become 301.
    path.resize(std::max<size_t>(path.size() + 1, 260));
    // The effect is given the preset's name only after the load succeeded, and it gets the bare
    // name, not the full path.
    if (effect_->GetEngineObject(8, reinterpret_cast<void**>(path.data())) >= 0)
      effect_->SetStringParameter(name.c_str(), kPathName, 0);
  }
  UpdateFromEffect();
}

BOOL CSpectralSimulationModule::OnCommand(WPARAM wParam, LPARAM) {
  const int32_t index = RackPopupIndex(kFilterPresetPopup, LOWORD(wParam));
  // A negative index means the command is not from this popup, and FALSE reports it as not
  // handled.
  if (index < 0) return FALSE;
  LoadPreset(index);
  return TRUE;
}

// Runs the analysis and, only if that succeeds, saves the result under the sound clone name; the
// message appears only after both. effect_ must be set, which OnButton, the one caller, has
// checked.
void CSpectralSimulationModule::Learn() {
  SwitchOnFirst();
  if (presetText_.GetSafeHwnd()) presetText_.SetText("");
  if (effect_->GetEngineObject(6, nullptr) >= 0) {
    const std::string name = LoadResString(41681, kSoundCloneName);
    std::string path = GetPresetFolder("") + name + ".frf";
    path.resize(std::max<size_t>(path.size() + 1, 260));
    if (effect_->GetEngineObject(9, reinterpret_cast<void**>(path.data())) >= 0) {
      std::string text = LoadResString(41683, "The result of analysis is now available in preset  '%1' .");
      const size_t at = text.find("%1");
      // A loaded text may lack the placeholder; the English sentence then still names the preset.
      if (at != std::string::npos)
        text.replace(at, 2, name);
      else
        text = "The result is available now in preset '" + name + "'.";
      ShowMessageText(text.c_str(), mb::kIconInformation);
    }
  }
  UpdateFromEffect();
}

void CSpectralSimulationModule::OnButton(UINT id) {
  // An id that belongs to the module but matches none of the five leaves b at kButtons and ends in
  // the default case.
  if (!effect_ || !OwnsId(ControlIdCounters::kButtons, id)) return;
  int b = 0;
  while (b < kButtons && buttonIds_[b] != static_cast<int>(id)) ++b;
  switch (b) {
    case kBypassBtn: OnPower(); break;
    case kPresetBtn: ShowPresetPopup(); break;
    case kLearnBtn: Learn(); break;
    case kSaveBtn: {
      // The cast serves as a type test: for an effect of another class the button does nothing.
      if (!dynamic_cast<CVirtualFFT_Filter*>(effect_)) break;
      SwitchOnFirst();
      char path[260] = {};
      // The buffer goes in empty and is read back afterwards; if it is still empty, the label
      // stays as it was.
      if (effect_->GetEngineObject(9, reinterpret_cast<void**>(path)) >= 0 && path[0] != '\0' &&
          presetText_.GetSafeHwnd()) {
        std::string name = path;
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        // Cuts at the last dot only, so "Warm.v2.frf" is shown as "Warm.v2".
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        presetText_.SetText(name.c_str());
      }
      break;
    }
    case kEditBtn: {
      if (!dynamic_cast<CVirtualFFT_Filter*>(effect_)) break;
      SwitchOnFirst();
      EffectDialogContext request;
      request.kind = 9;
      (void)effect_->OpenDialog(&request);
      // The controls are read again whatever the dialog returned.
      UpdateFromEffect();
      break;
    }
    default: break;
  }
}

}  // namespace rx
