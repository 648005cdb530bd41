/*
 * Runs the compressor, expander, gate and limiter dialog on a live mixer slot. OpenDynamicsDialog
 * copies the slot into one record kept for the whole run, and the dialog edits that record through
 * the reference s_. Typed fields, faders, the mode list and presets change s_, and Redraw then
 * passes it to the slot and draws the curve, so a change is heard while the dialog is open. OnOK
 * and OnCancel only end the dialog; OpenDynamicsDialog then writes the final values or puts back
 * the copies it took at the start.
 */
#include "effectui/dynamics/dynamics_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/records.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "platform/base/profile.h"
#include "platform/base/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "effectui/services/effect_dialog_caption.h"

using rx::ProjektInfo;
namespace df = dialog_fields;
namespace pf = rx::platform;

namespace {

constexpr int kDynamicsSlot = 4;
constexpr uint32_t kLiveFlag = 0x1;
// The distortion of -100..100 percent is shifted by 100 to fit the bar's 0..200.
constexpr int kDistortionBarMax = 200;

// What outlives a single dialog. The record is the one being edited; offline and mixer are the two
// sets of values the preset list's special entries restore, the first filled once in a run, the
// second at each opening.
struct DynamicsRun {
  DynamicsSettings record;
  bool firstOpen = true;
  DynamicsSettings offline, mixer;
};
// The single instance, built on first use. Dialogs hold a reference into it, so a reset assigns
// over its contents and the reference stays valid.
DynamicsRun& Run() {
  static DynamicsRun run;
  return run;
}

// Builds the dialog in code rather than from a resource. The ids must match those the handlers
// use, since each control is found by its id.
rx::ui::dlg::DialogTemplate CompressorTemplate() {
  using namespace resample_dialog;
  using I = CCOMPR;
  rx::ui::dlg::DialogTemplate t = Frame("Compressor / Expander / Noise Gate / Limiter", 372, 236);
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  constexpr DWORD hfader = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
  // A hidden item still exists as a window with a position and a size; only its visible style is
  // taken away.
  auto hidden = [](rx::ui::dlg::DialogItem i) {
    i.style &= ~WS_VISIBLE;
    return i;
  };
  t.items = {
      Label(4467, "Mode", 8, 6, 40),                       ListBox(I::kModeList, 50, 6, 90),
      Label(4365, "Presets", 8, 22, 40),                   ListBox(I::kPresetList, 50, 22, 120),
      PushButton(I::kLoad, "&Load", 176, 22, 36),          PushButton(I::kSave, "&Save", 214, 22, 36),
      PushButton(I::kDelete, "Delete", 252, 22, 36),
      // The graph's place: the curve is drawn over it.
      hidden(Item("Button", I::kGraph, "Compressor Graph (dB In/ dB Out)", 18, 54, 120, 108, BS_PUSHBUTTON)),
      hidden(Item("Static", I::kLevelMeter, "", 150, 54, 8, 108, 0)),
      hidden(Item("Static", I::kReductionMeter, "", 176, 54, 8, 80, 0)),
      Label(4584, "Threshold", 196, 42, 40),               Label(1042, "Ratio", 238, 42, 30),
      Label(1049, "Attack", 270, 42, 30),                  Label(1048, "Release", 302, 42, 32),
      Label(930, "Gain", 336, 42, 30),
      Item("msctls_trackbar32", I::kThresholdFader, "", 202, 54, 16, 92, vfader),
      Item("msctls_trackbar32", I::kRatioFader, "", 240, 54, 16, 92, vfader),
      Item("msctls_trackbar32", I::kAttackFader, "", 272, 54, 16, 92, vfader),
      Item("msctls_trackbar32", I::kReleaseFader, "", 304, 54, 16, 92, vfader),
      Item("msctls_trackbar32", I::kGainFader, "", 338, 54, 16, 92, vfader),
      EditBox(I::kThresholdEdit, 196, 150, 34),            EditBox(I::kRatioEdit, 234, 150, 30),
      EditBox(I::kAttackEdit, 266, 150, 30),               EditBox(I::kReleaseEdit, 298, 150, 34),
      EditBox(I::kGainEdit, 336, 150, 30),
      Label(4585, "dB", 196, 164, 30),                     Label(4586, "ms", 270, 164, 20),
      Label(4587, "ms", 302, 164, 20),                     Label(I::kGainLabel, "dB", 336, 164, 20),
      Label(4588, "Gate (dB)", 8, 172, 40),
      Item("msctls_trackbar32", I::kGateFader, "", 50, 170, 90, 14, hfader),
      EditBox(I::kGateEdit, 144, 172, 30),
      Label(4484, "Level %", 8, 190, 40),                  EditBox(I::kDistortionEdit, 50, 190, 30),
      Item("ScrollBar", I::kDistortionBar, "", 84, 186, 10, 20, SBS_VERT),
      Label(4485, "Thres.", 100, 190, 30),                 EditBox(I::kDistortionLevelEdit, 132, 190, 30),
      PushButton(I::kResetDistortion, "Reset", 166, 190, 34),
      PushButton(I::kLinear, "Linear", 204, 178, 40),      PushButton(I::kResetMeters, "Reset", 248, 178, 36),
      Item("Button", I::kBypass, "&Bypass", 288, 178, 44, 14, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP),
      Item("Button", I::kLookAhead, "LAH", 336, 178, 30, 14, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP),
      CheckBox(I::kCreateCopy, "Create Copy", 204, 196, 60),
      CheckBox(I::kCrossfade, "Crossfade", 270, 196, 60),
      hidden(EditBox(I::kPreviewLength, 336, 192, 20)),   hidden(Label(I::kPreviewUnit, "s", 358, 192, 10)),
      PushButton(I::kTest, "&Test", 8, 214, 50),           DefaultButton(IDOK, "OK", 190, 214, 50),
      PushButton(IDCANCEL, "Cancel", 244, 214, 50),        PushButton(I::kHelp, "&Help", 298, 214, 50),
      hidden(PushButton(I::kDestructOptions, "Options...", 62, 214, 50)),
  };
  return t;
}

PresetFormat DynamicsPresetFormat() { return PresetFormat{"dyn", rx::platform::StringTableText(218), "[Dynamics"}; }

// Counts nothing when no recorder has been hooked in.
void Usage(const char* name) {
  if (auto record = rx::GetEffectSlotHooks().recordUsageEvent) record(name);
}

// The seven values the dialog gives the slot's dynamics.
DynamicsState ValuesOf(const DynamicsSettings& s, const DynamicsState& slot) {
  // Starts from the slot's present state, so whatever the dialog does not edit here, such as the
  // slot's Distortion and DistDB, passes through unchanged.
  DynamicsState v = slot;
  v.Threshold = s.threshold;
  v.Ratio = s.ratio;
  v.Attack = s.attack;
  v.Release = s.release;
  v.Gate = static_cast<float>(s.gate);
  v.Type = s.mode;
  v.Gain = s.gain;
  return v;
}

}  // namespace

DynamicsSettings& DynamicsDialogSettings() { return Run().record; }
PresetListState& DynamicsPresetListState() {
  static PresetListState state;
  return state;
}
// Forgets the edited values, both restore sets and the state of the preset list; the next opening
// counts as the first again.
void ResetDynamicsDialogRun() {
  Run() = DynamicsRun{};
  DynamicsPresetListState() = PresetListState{};
}

bool CCOMPR::WritePresetFile(PresetWrite& w) const {
  const DynamicsSettings& s = s_;
  const std::string& f = w.ini();
  bool ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Type", std::to_string(s.mode));
  // The write stands to the left of && so that it is carried out even after an earlier failure.
  // Each key is tried, and one failed write is enough to make the result false.
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Threshold", PresetReal(s.threshold)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Ratio", PresetReal(s.ratio)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Attack", PresetReal(s.attack)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Release", PresetReal(s.release)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Gate", std::to_string(s.gate)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Distortion", std::to_string(s.distortion)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "DistDB", std::to_string(s.distortionDb)) && ok;
  ok = pf::WriteProfileString(f, kDynamicsPresetSection, "Gain", PresetReal(s.gain)) && ok;
  return ok;
}

// state and second are kept as pointers and must outlive the dialog. s_ refers to the run's
// record, so edits remain there after the dialog object is gone. The preset list is first built
// without hooks and replaced at the end of the body, once the hooks exist.
CCOMPR::CCOMPR(ProjektInfo* project, DynamicsState* state, DynamicsState* second, int kind, int trackIndex,
               void* context)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      state_(state),
      second_(second),
      kind_(kind),
      trackIndex_(trackIndex),
      context_(context),
      s_(Run().record),
      presets_(DynamicsPresetFormat(), &DynamicsPresetListState(), {}) {
  InitModalIndirect(CompressorTemplate(), nullptr);
  EffectPresetList::Hooks hooks;
  // The hooks capture this, so the dialog must stay at its address for as long as presets_ may
  // call them.
  hooks.read = [this](const std::string& path) {
    ReadDynamicsPreset(path, &s_);
    Invalidate();
  };
  hooks.write = [this](PresetWrite& w) { return WritePresetFile(w); };
  // Copies the sound values one by one instead of the whole record, so the bypass state, the
  // meters and the live flag of the open dialog are not overwritten.
  hooks.restore = [this](EffectPresetList::Special which) {
    const DynamicsSettings& from = which == EffectPresetList::Special::kMixer ? Run().mixer : Run().offline;
    s_.mode = from.mode;
    s_.threshold = from.threshold;
    s_.ratio = from.ratio;
    s_.attack = from.attack;
    s_.release = from.release;
    s_.gate = from.gate;
    s_.gain = from.gain;
    s_.distortion = from.distortion;
    s_.distortionDb = from.distortionDb;
  };
  // Clamps the newly loaded values and passes them on to the controls, the slot and the curve.
  hooks.refresh = [this] {
    df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, presets_);
    SyncDynamicsControls(2);
  };
  presets_ = EffectPresetList(DynamicsPresetFormat(), &DynamicsPresetListState(), std::move(hooks));
}

BOOL CCOMPR::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  place_ = LocateDynamicsGraph(d, &s_);
  // Set once in a run; ResetDynamicsDialogRun makes it happen again.
  if (Run().firstOpen) {
    Run().offline = OfflineDynamicsDefaults();
    Run().firstOpen = false;
  }
  // Taken at each opening, before any edit: s_ still holds what OpenDynamicsDialog read from the
  // slot.
  Run().mixer = s_;
  // Added in table order, because ModeChosen takes the number of the chosen entry as the index
  // into the mode table.
  for (int i = 0; i < kDynamicsModeCount; ++i)
    SendDlgItemMessage(d, kModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DynamicsModeEntry(i).text));
  SendDlgItemMessage(d, kModeList, CB_SETCURSEL, static_cast<WPARAM>(DynamicsModeListEntry(s_.mode)), 0);
  // The range ends match the fader scales at their limits: ratio 10 gives 90, threshold 0 dB gives
  // 600, 10000 ms gives 500, gain +20 dB gives 400 and gate 0 dB gives 100.
  df::SetupFader(d, kRatioFader, 90);
  df::SetupFader(d, kThresholdFader, 600);
  df::SetupFader(d, kAttackFader, 500);
  df::SetupFader(d, kReleaseFader, 500);
  df::SetupFader(d, kGainFader, 400);
  df::SetupFader(d, kGateFader, 100);
  SendDlgItemMessage(d, kDistortionBar, SBM_SETRANGE, 0, kDistortionBarMax);
  df::Show(d, kCrossfade, false);
  df::Show(d, kDestructOptions, false);
  // What the show sequence does: the caption, the preset list, the
  // controls of a live dialog.
  SetWindowText("Compressor / Expander / Noise Gate / Limiter");
  rx::SetEffectDialogCaption(d, kind_, trackIndex_, nullptr);
  presets_.Show((s_.flags & kLiveFlag) != 0);
  df::ShowPresetList(d, kPresetList, kDelete, presets_);
  df::Enable(d, kCreateCopy, false);
  df::Show(d, kCreateCopy, false);
  df::Enable(d, kCrossfade, false);
  df::Show(d, kLookAhead, true);
  df::Enable(d, kLookAhead, false);
  CheckDlgButton(d, kLookAhead, BST_UNCHECKED);
  SetDlgItemText(d, kPreviewLength, "0");
  df::Show(d, kPreviewLength, false);
  df::Show(d, kPreviewUnit, false);
  // Set only after the controls are filled. Until then OnCommand and WindowProc leave messages to
  // the base class, so the set-up itself is not taken for edits.
  initialised_ = true;
  EnableByMode();
  SyncDynamicsControls(2);
  return TRUE;
}

// The gate (mode 4) uses neither threshold nor ratio, and the limiters (modes 3 and 5) use the
// threshold only. The gain controls stay usable in each mode.
void CCOMPR::EnableByMode() {
  HWND d = GetSafeHwnd();
  const bool threshold = DynamicsThresholdEnabled(s_.mode), ratio = DynamicsRatioEnabled(s_.mode);
  df::Enable(d, kThresholdEdit, threshold);
  df::Enable(d, kThresholdFader, threshold);
  df::Enable(d, kRatioEdit, ratio);
  df::Enable(d, kRatioFader, ratio);
  for (int id : {int(kGainFader), int(kGainEdit), int(kGainLabel)}) df::Enable(d, id, true);
}

// Writes s_ into the fields. With keepFocused the field that has the focus is skipped; otherwise
// typing is 0 and no field is left out.
void CCOMPR::ShowTexts(bool keepFocused) {
  HWND d = GetSafeHwnd();
  // A repaint while the user types leaves the field being typed in alone;
  // it is read when it is left.
  const int typing = keepFocused && ::GetFocus() != nullptr ? ::GetDlgCtrlID(::GetFocus()) : 0;
  auto real = [&](int id, const char* format, double value) {
    if (id != typing) df::SetEdit(d, id, format, value);
  };
  auto whole = [&](int id, long value) {
    if (id != typing) df::SetEditInteger(d, id, value);
  };
  real(kThresholdEdit, "%.1f", s_.threshold);
  real(kRatioEdit, "%.2f", s_.ratio);
  whole(kGateEdit, s_.gate);
  real(kAttackEdit, "%.1f", s_.attack);
  real(kReleaseEdit, "%.1f", s_.release);
  real(kGainEdit, "%.1f", s_.gain);
  whole(kDistortionEdit, s_.distortion);
  whole(kDistortionLevelEdit, s_.distortionDb);
  // A vertical bar counts from the top, so the value is mirrored to put +100 percent at the top:
  // 30 percent gives 200 - 130 = 70.
  SendDlgItemMessage(d, kDistortionBar, SBM_SETPOS, static_cast<WPARAM>(kDistortionBarMax - (s_.distortion + 100)),
                     TRUE);
}

// The step where an edit becomes audible: it hands s_ to the slot, and to the second state if
// there is one, then draws the curve from the same values. Callers bring s_ into range first.
// Without a slot only the controls and the curve follow.
void CCOMPR::Redraw() {
  EnableByMode();
  if (state_ != nullptr) PutDynamicsState(state_, second_, ValuesOf(s_, *state_), DynamicsRate(project_));
  DrawDynamicsCurve(GetSafeHwnd(), place_, s_);
}

// Brings controls, slot and curve into line with s_. With bit 0 set the fields are read into s_
// first; callers that changed s_ themselves pass 2, so old field texts cannot overwrite their
// values.
void CCOMPR::SyncDynamicsControls(int flags) {
  HWND d = GetSafeHwnd();
  if (flags & 1) {
    s_.attack = static_cast<float>(df::EditReal(d, kAttackEdit, 19));
    s_.threshold = static_cast<float>(df::EditReal(d, kThresholdEdit, 10));
    s_.gain = static_cast<float>(df::EditReal(d, kGainEdit, 10));
    // An empty ratio field ends the call here, before anything is clamped, shown or sent to the
    // slot.
    if (df::EditText(d, kRatioEdit, 10).empty()) return;
    s_.ratio = static_cast<float>(df::EditReal(d, kRatioEdit, 10));
    s_.gate = static_cast<int16_t>(ClampDynamicsGate(static_cast<int>(df::EditInteger(d, kGateEdit, 10))));
    s_.release = static_cast<float>(df::EditReal(d, kReleaseEdit, 19));
  }
  // Must come before the fader positions: a time of 0 would give the logarithm of zero, while the
  // clamped 0.1 ms gives position 0.
  ClampDynamics(&s_);
  df::SetFader(d, kAttackFader, TimeFaderPosition(s_.attack));
  df::SetFader(d, kThresholdFader, ThresholdFaderPosition(s_.threshold));
  df::SetFader(d, kGainFader, GainFaderPosition(s_.gain));
  df::SetFader(d, kRatioFader, RatioFaderPosition(s_.ratio, s_.mode));
  ShowLevelInRange(project_, s_.gate);
  // One step per dB from -100 up, so a gate of -40 dB stands at 60.
  df::SetFader(d, kGateFader, s_.gate + 100);
  df::SetFader(d, kReleaseFader, TimeFaderPosition(s_.release));
  ShowTexts();
  Redraw();
}

void CCOMPR::ModeChosen(int entry) {
  // Needed because DynamicsModeEntry clamps its index: without this test, -1 would load the first
  // entry's values.
  if (entry < 0 || entry >= kDynamicsModeCount) return;
  ApplyDynamicsMode(&s_, entry);
  EnableByMode();
  Invalidate();
  SyncDynamicsControls(2);
}

// Takes over the one field that lost the focus, limits it, then moves the faders and updates the
// slot. The texts are rewritten only if the value had to be limited, so an entry within range
// stays as it was typed.
void CCOMPR::EditLeft(int id) {
  HWND d = GetSafeHwnd();
  bool clamped = false;
  auto real = [&](float* value, size_t chars, float (*clamp)(float)) {
    const float typed = static_cast<float>(df::EditReal(d, id, chars));
    *value = clamp(typed);
    // A typed 5 for the threshold becomes 0 and counts as clamped. NaN does too, since it is
    // unequal to everything.
    clamped = *value != typed;
  };
  switch (id) {
    case kThresholdEdit: real(&s_.threshold, 10, ClampDynamicsThreshold); break;
    case kAttackEdit: real(&s_.attack, 19, ClampDynamicsTime); break;
    case kReleaseEdit: real(&s_.release, 19, ClampDynamicsTime); break;
    case kGainEdit: real(&s_.gain, 10, ClampDynamicsGain); break;
    case kRatioEdit: {
      // An emptied ratio field keeps the old ratio, and nothing is redrawn.
      if (df::EditText(d, id, 10).empty()) return;
      const float typed = static_cast<float>(df::EditReal(d, id, 10));
      s_.ratio = ClampDynamicsRatio(typed, s_.mode);
      clamped = s_.ratio != typed;
      break;
    }
    case kGateEdit: {
      const long typed = df::EditInteger(d, id, 10);
      // The wide limit comes first so that the cast to int stays in range where long is larger
      // than int; the gate's own limit follows. A typed -150 ends as -100 and is shown again.
      s_.gate = static_cast<int16_t>(ClampDynamicsGate(static_cast<int>(std::clamp<long>(typed, -100000, 100000))));
      clamped = s_.gate != typed;
      ShowLevelInRange(project_, s_.gate);
      break;
    }
    case kDistortionEdit: {
      const long typed = df::EditInteger(d, id, 10);
      s_.distortion = ClampDistortionAmount(static_cast<int>(std::clamp<long>(typed, -1000, 1000)));
      clamped = s_.distortion != typed;
      break;
    }
    case kDistortionLevelEdit: {
      const long typed = df::EditInteger(d, id, 10);
      s_.distortionDb = ClampDistortionLevel(static_cast<int>(std::clamp<long>(typed, -1000, 1000)));
      clamped = s_.distortionDb != typed;
      break;
    }
    // Other controls that lose the focus change nothing and do not touch the slot.
    default: return;
  }
  if (clamped) ShowTexts();
  df::SetFader(d, kAttackFader, TimeFaderPosition(s_.attack));
  df::SetFader(d, kThresholdFader, ThresholdFaderPosition(s_.threshold));
  df::SetFader(d, kGainFader, GainFaderPosition(s_.gain));
  df::SetFader(d, kRatioFader, RatioFaderPosition(s_.ratio, s_.mode));
  df::SetFader(d, kGateFader, s_.gate + 100);
  df::SetFader(d, kReleaseFader, TimeFaderPosition(s_.release));
  SendDlgItemMessage(d, kDistortionBar, SBM_SETPOS, static_cast<WPARAM>(kDistortionBarMax - (s_.distortion + 100)),
                     TRUE);
  Redraw();
}

// Handles the distortion scroll bar and the faders, told apart by control id. For the bar, code is
// the whole wParam: the low word is the action, the high word the thumb position.
void CCOMPR::Scrolled(HWND bar, UINT code) {
  HWND d = GetSafeHwnd();
  const int id = ::GetDlgCtrlID(bar);
  if (id == kDistortionBar) {
    // Counted upwards as 0..200, the mirror of the bar's own position.
    int value = s_.distortion + 100;
    const int thumb = static_cast<int>(::SendMessage(bar, SBM_GETPOS, 0, 0));
    switch (LOWORD(code)) {
      case SB_THUMBPOSITION:
      // The thumb at 70 gives 200 - 70 = 130, which is 30 percent.
      case SB_THUMBTRACK: value = kDistortionBarMax - static_cast<int>(HIWORD(code)); break;
      case SB_LINEUP: value = std::min(kDistortionBarMax, value + 1); break;
      case SB_LINEDOWN: value = std::max(0, value - 1); break;
      // A page step that would pass the end is dropped whole: from 195 a page up stays at 195,
      // while single lines still reach 200.
      case SB_PAGEUP: if (value + 10 <= kDistortionBarMax) value += 10; break;
      case SB_PAGEDOWN: if (value - 10 >= 0) value -= 10; break;
      case SB_TOP: value = kDistortionBarMax; break;
      case SB_BOTTOM: value = 0; break;
      // Other codes, such as the end of a scroll, take the value from where the thumb stands now.
      default: value = kDistortionBarMax - thumb; break;
    }
    s_.distortion = value - 100;
    ::SendMessage(bar, SBM_SETPOS, static_cast<WPARAM>(kDistortionBarMax - value), TRUE);
    df::SetEditInteger(d, kDistortionEdit, s_.distortion);
    Redraw();
    return;
  }
  const int p = df::FaderPositionOf(bar);
  // A notification that leaves the thumb where the value puts it (a press
  // without a move, the end of every drag) keeps the value: the scale's
  // steps lie apart, and a typed 150 ms would become a step beside it.
  auto follow = [p](float value, int (*position)(float), float fromFader) {
    // 150 ms stands at position 317, and 317 converts back to about 147.9 ms. While the thumb is
    // still at 317 the 150 is kept; only another position brings in the fader's value.
    return position(value) == p ? value : fromFader;
  };
  switch (id) {
    case kRatioFader:
      // The same rule as follow, written out because the ratio scale also needs the mode.
      s_.ratio = RatioFaderPosition(s_.ratio, s_.mode) == p ? s_.ratio : RatioFromFader(p, s_.mode);
      df::SetEdit(d, kRatioEdit, "%.2f", s_.ratio);
      break;
    case kThresholdFader:
      s_.threshold = follow(s_.threshold, ThresholdFaderPosition, ThresholdFromFader(p));
      df::SetEdit(d, kThresholdEdit, "%.1f", s_.threshold);
      ShowLevelInRange(project_, static_cast<int>(s_.threshold));
      break;
    case kAttackFader:
      s_.attack = follow(s_.attack, TimeFaderPosition, TimeFromFader(p));
      df::SetEdit(d, kAttackEdit, "%.1f", s_.attack);
      break;
    case kReleaseFader:
      s_.release = follow(s_.release, TimeFaderPosition, TimeFromFader(p));
      df::SetEdit(d, kReleaseEdit, "%.1f", s_.release);
      break;
    case kGainFader:
      // The field's one format, as the dialog shows it when it opens.
      s_.gain = follow(s_.gain, GainFaderPosition, GainFromFader(p));
      df::SetEdit(d, kGainEdit, "%.1f", s_.gain);
      break;
    case kGateFader:
      // Whole dB steps convert both ways without loss, so no comparison with the old value is
      // needed: position 60 is -40 dB.
      s_.gate = static_cast<int16_t>(p - 100);
      df::SetEditInteger(d, kGateEdit, s_.gate);
      ShowLevelInRange(project_, s_.gate);
      break;
    default: return;
  }
  Redraw();
}

void CCOMPR::ResetMeters() {
  s_.input.level = -100.0f;
  s_.output.level = -100.0f;
}

// Switches the effect slot in the mixer for the master, a track or an object. The result tells
// whether this kind has such a switch, not whether the switching succeeded. It is false for kind
// 5, for an object without context and without a project.
bool SwitchDialogEffectSlot(rx::ProjektInfo* project, int kind, int trackIndex, void* context, int slot, bool off) {
  const int op = off ? rx::kFxOff : rx::kFxOn;
  if (project != nullptr && (kind == 4 || kind == 6)) {
    (void)rx::SwitchMasterFx(project, slot, op, 0);
  } else if (project != nullptr && kind == 3) {
    (void)rx::SwitchTrackFx(project, rx::GetTrackByIndex(project, trackIndex), slot, op, nullptr);
  } else if (project != nullptr && kind == 2 && context != nullptr) {
    (void)rx::SwitchObjectFx(project, static_cast<rx::PlayListEntry*>(context), slot, op);
  } else {
    return false;
  }
  return true;
}

// The button is down while the effect is off. Where the mixer has no switch for this kind, the
// state is kept in the record instead.
void CCOMPR::Bypass() {
  const bool checked = IsDlgButtonChecked(GetSafeHwnd(), kBypass) == BST_CHECKED;
  if (!SwitchDialogEffectSlot(project_, kind_, trackIndex_, context_, kDynamicsSlot, checked))
    s_.bypass = checked ? 1 : 0;
  ResetMeters();
}

// Sorts by notification code first and by control id second, since lost focus and a list choice
// are handled differently from a click. Whatever is not handled here goes to the base class.
BOOL CCOMPR::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!initialised_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  HWND d = GetSafeHwnd();
  if (code == EN_KILLFOCUS) {
    EditLeft(id);
    return TRUE;
  }
  if (code == CBN_SELCHANGE) {
    if (id == kModeList) ModeChosen(df::ChosenEntry(d, kModeList));
    if (id == kPresetList) {
      presets_.Choose(df::ChosenEntry(d, kPresetList));
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      // The preset may have brought another mode. Selecting by message does not send
      // CBN_SELCHANGE, so ModeChosen does not run and load its defaults over the preset.
      SendDlgItemMessage(d, kModeList, CB_SETCURSEL, static_cast<WPARAM>(DynamicsModeListEntry(s_.mode)), 0);
      SyncDynamicsControls(2);
      Invalidate();
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kLoad:
      presets_.OnLoadPreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      SendDlgItemMessage(d, kModeList, CB_SETCURSEL, static_cast<WPARAM>(DynamicsModeListEntry(s_.mode)), 0);
      return TRUE;
    case kSave:
      presets_.OnSavePreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      return TRUE;
    case kDelete:
      (void)presets_.OnDeletePreset();
      SendDlgItemMessage(d, kModeList, CB_SETCURSEL, static_cast<WPARAM>(DynamicsModeListEntry(s_.mode)), 0);
      return TRUE;
    case kLinear:
      // Ratio 1 and gain 0; the threshold, the gate and the mode stay.
      s_.ratio = 1.0f;
      s_.gain = 0.0f;
      df::SetEdit(d, kRatioEdit, "%.2f", s_.ratio);
      Invalidate();
      SyncDynamicsControls(2);
      return TRUE;
    case kRatioLow:
    case kRatioThree:
      s_.ratio = id == kRatioLow ? 0.3f : 3.0f;
      df::SetEdit(d, kRatioEdit, "%.2f", s_.ratio);
      Invalidate();
      return TRUE;
    case kResetDistortion:
      s_.distortion = 0;
      s_.distortionDb = -20;
      s_.gain = 0.0f;
      SyncDynamicsControls(2);
      Invalidate();
      return TRUE;
    case kResetMeters:
      ResetMeters();
      return TRUE;
    case kBypass:
      Bypass();
      return TRUE;
    case kTest:
      // Acts on the project that is playing, which need not be the one the dialog edits. The space
      // key does the same.
      rx::MySpace(rx::GetPlaybackProject());
      return TRUE;
    case 280:
    case 192:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CCOMPR::OnSpaceKey(int) {
  rx::MySpace(rx::GetPlaybackProject());
  return TRUE;
}

LRESULT CCOMPR::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A scroll message from a control carries its window in lParam; for the window's own scroll bars
  // it is 0, and the base class gets it.
  if (initialised_ && (msg == WM_VSCROLL || msg == WM_HSCROLL) && lParam != 0) {
    Scrolled(reinterpret_cast<HWND>(lParam), static_cast<UINT>(wParam));
    return 0;
  }
  if (initialised_ && msg == WM_PAINT) {
    // The base class paints first, because the curve is drawn straight onto the window and would
    // otherwise be painted over.
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    // The mix feeds the meters of the open dialog.
    rx::SetDynamicsAnalyserOpen(true);
    ShowTexts(true);
    DrawDynamicsCurve(GetSafeHwnd(), place_, s_);
    return r;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Stops the meter feed that painting switched on. The values are already in the record and are
// written to the slot once more after DoModal returns.
void CCOMPR::OnOK() {
  rx::SetDynamicsAnalyserOpen(false);
  EndDialog(IDOK);
}

// Only ends the dialog; the old slot values are put back by OpenDynamicsDialog, which holds the
// copies.
void CCOMPR::OnCancel() {
  rx::SetDynamicsAnalyserOpen(false);
  EndDialog(IDCANCEL);
}

// Returns 1 only after OK. Without a state it does nothing; without a project no dialog opens and
// the result is 0. The copies of both states are taken before the first edit, because the dialog
// changes the slot while it runs.
int OpenDynamicsDialog(ProjektInfo* project, DynamicsState* state, DynamicsState* second, int kind, int trackIndex,
                       void* context) {
  if (state == nullptr) return 0;
  DynamicsSettings& s = Run().record;
  const DynamicsState kept = *state;
  const DynamicsState keptSecond = second != nullptr ? *second : DynamicsState{};
  s.threshold = state->Threshold;
  s.ratio = state->Ratio;
  s.attack = state->Attack;
  s.release = state->Release;
  // Held to the 16-bit range before the cast, as converting a float that does not fit is
  // undefined.
  s.gate = static_cast<int16_t>(std::clamp(state->Gate, -32768.0f, 32767.0f));
  s.gateReserve = 100;
  s.mode = static_cast<int16_t>(state->Type);
  s.gain = state->Gain;
  s.flags |= kLiveFlag;
  state->ownerFlags |= 0x41;
  int result = 0;
  if (project != nullptr) {
    static const char* const kEvents[] = {"Object Dynamics Opened.afx", "Track Dynamics Opened.afx",
                                          "Master Dynamics Opened.afx", "Surround Dynamics Opened.afx"};
    // Kinds 2 to 5 pick entries 0 to 3; other kinds, such as 6, record nothing.
    if (kind >= 2 && kind <= 5) Usage(kEvents[kind - 2]);
    CCOMPR dialog(project, state, second, kind, trackIndex, context);
    const INT_PTR answer = dialog.DoModal();
    const int32_t rate = DynamicsRate(project);
    if (answer == IDOK) {
      // s is the same record the dialog edited through s_, so it holds the final values here.
      PutDynamicsState(state, second, ValuesOf(s, *state), rate);
      result = 1;
    } else {
      // The distortion stays as it is now; the dynamics go back.
      DynamicsState back = kept;
      // Read from the slot now, not from the copy, so a distortion changed while the dialog was
      // open survives Cancel.
      back.Distortion = state->Distortion;
      back.DistDB = state->DistDB;
      // Each state goes back on its own with null as the second, because the two may have held
      // different values before the dialog gave them the same ones.
      PutDynamicsState(state, nullptr, back, rate);
      if (second != nullptr) {
        DynamicsState backSecond = keptSecond;
        backSecond.Distortion = second->Distortion;
        backSecond.DistDB = second->DistDB;
        PutDynamicsState(second, nullptr, backSecond, rate);
      }
    }
  }
  // Reached with or without a dialog, so the live flag never stays set after the call. Of the
  // owner bits set above, only 0x1 is cleared here; 0x40 is left alone.
  s.flags &= ~kLiveFlag;
  state->ownerFlags &= ~0x1;
  return result;
}
