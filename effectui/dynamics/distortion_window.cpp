/*
 * Edits the amount and threshold of a live distortion slot and draws the resulting curve.
 * OpenDistortionDialog copies the slot's two values into a record that lasts for the whole run,
 * the dialog works on that record, and Apply pushes it into the slot so that changes are heard
 * while the dialog is open. Faders and edits redraw directly; presets invalidate the window, and
 * the paint then refills the edits, applies the values and draws the curve. After the dialog the
 * caller writes the slot once more, with the new values on OK and the kept ones otherwise.
 */
#include "effectui/dynamics/distortion_window.h"

#include <algorithm>

#include "effectui/dynamics/dialog_fields.h"
#include "effectui/dynamics/dynamics_window.h"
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

constexpr int kDistortionSlot = 69;
// Set in the record's flags by OpenDistortionDialog while the dialog runs; OnInitDialog passes it
// on to the preset list.
constexpr uint32_t kLiveFlag = 0x1;
// Bits of the slot's owner flags. The first is taken away again when the dialog ends, the second
// stays.
constexpr int32_t kFeedsMeters = 0x2, kHasDistortion = 0x4;

// What outlives a single dialog: the working record, and the two sets of values the preset list
// can restore. `offline` is filled once, at the first opening; `mixer` is taken anew at every
// opening.
struct DistortionRun {
  DynamicsSettings record;
  bool firstOpen = true;
  DynamicsSettings offline, mixer;
};
DistortionRun& Run() {
  static DistortionRun run;
  return run;
}

PresetFormat DistortionPresetFormat() { return PresetFormat{"dis", rx::platform::StringTableText(229), ""}; }

rx::ui::dlg::DialogTemplate DistortionTemplate() {
  using namespace resample_dialog;
  using I = CDistortion;
  rx::ui::dlg::DialogTemplate t = Frame("Distortion", 300, 200);
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  // Hidden items still have a window and a place, which the drawing of the graph needs no visible
  // control for.
  auto hidden = [](rx::ui::dlg::DialogItem i) {
    i.style &= ~WS_VISIBLE;
    return i;
  };
  t.items = {
      Label(4365, "Presets", 8, 6, 40),                ListBox(I::kPresetList, 50, 6, 110),
      PushButton(I::kLoad, "&Load", 166, 6, 36),       PushButton(I::kSave, "&Save", 206, 6, 36),
      PushButton(I::kDelete, "Delete", 246, 6, 36),
      // The graph's place: the curve is drawn over it.
      hidden(Item("Static", I::kGraph, "", 8, 26, 160, 150, 0)),
      hidden(Item("Static", I::kLevelMeter, "", 250, 30, 8, 120, 0)),
      Label(1004, "Level %", 180, 26, 40),             Label(1005, "Threshold", 218, 26, 40),
      Item("msctls_trackbar32", I::kAmountFader, "", 184, 38, 16, 110, vfader),
      Item("msctls_trackbar32", I::kThresholdFader, "", 222, 38, 16, 110, vfader),
      EditBox(I::kAmountEdit, 178, 152, 34),           EditBox(I::kThresholdEdit, 216, 152, 34),
      PushButton(I::kReset, "Reset", 178, 166, 34),     PushButton(I::kResetMeters, "Reset", 254, 152, 36),
      Item("Button", I::kBypass, "Bypass", 216, 166, 40, 14, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP),
      hidden(CheckBox(I::kCreateCopy, "Create Copy", 8, 166, 60)),
      hidden(CheckBox(I::kCrossfade, "Crossfade", 70, 166, 60)),
      hidden(PushButton(I::kDestructOptions, "Options...", 130, 166, 40)),
      PushButton(I::kTest, "Play / S&top", 8, 182, 60),  DefaultButton(IDOK, "OK", 130, 182, 50),
      PushButton(IDCANCEL, "Cancel", 184, 182, 50),      PushButton(I::kHelp, "&Help", 238, 182, 50),
  };
  return t;
}

}  // namespace

DynamicsSettings& DistortionDialogSettings() { return Run().record; }
void ResetDistortionDialogRun() { Run() = DistortionRun{}; }

// Only the two distortion values are written, although they go into the section for dynamics
// presets.
bool CDistortion::WritePresetFile(PresetWrite& w) const {
  const DynamicsSettings& s = s_;
  bool ok = pf::WriteProfileString(w.ini(), kDynamicsPresetSection, "Distortion", std::to_string(s.distortion));
  ok = pf::WriteProfileString(w.ini(), kDynamicsPresetSection, "DistDB", std::to_string(s.distortionDb)) && ok;
  return ok;
}

CDistortion::CDistortion(ProjektInfo* project, DynamicsState* slot, int kind, int trackIndex, void* context)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      slot_(slot),
      kind_(kind),
      trackIndex_(trackIndex),
      context_(context),
      s_(Run().record),
      presets_(DistortionPresetFormat(), &DynamicsPresetListState(), {}) {
  InitModalIndirect(DistortionTemplate(), nullptr);
  EffectPresetList::Hooks hooks;
  hooks.read = [this](const std::string& path) {
    ReadDistortionPreset(path, &s_);
    Invalidate();
  };
  hooks.write = [this](PresetWrite& w) { return WritePresetFile(w); };
  hooks.restore = [this](EffectPresetList::Special which) {
    // kMixer brings back the values from when this dialog opened, the other choice the defaults
    // taken at the first opening. Only the two distortion values are copied, so the rest of the
    // record stays.
    const DynamicsSettings& from = which == EffectPresetList::Special::kMixer ? Run().mixer : Run().offline;
    s_.distortion = from.distortion;
    s_.distortionDb = from.distortionDb;
    s_.mode = 6;
    Invalidate();
  };
  // The edits are not set here: the invalidation leads to WM_PAINT, which fills them and applies
  // the values to the slot.
  hooks.refresh = [this] {
    df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, presets_);
    PositionFaders();
    Invalidate();
  };
  // Replaces the list from the initialiser, whose hooks were empty. The hooks capture `this`, so
  // the list belongs to this dialog alone.
  presets_ = EffectPresetList(DistortionPresetFormat(), &DynamicsPresetListState(), std::move(hooks));
}

BOOL CDistortion::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  place_ = LocateDistortionGraph(d, &s_);
  s_.mode = 6;
  s_.attack = s_.release = 0.2f;
  s_.gain = 0.0f;
  if (Run().firstOpen) {
    Run().offline = OfflineDynamicsDefaults();
    Run().firstOpen = false;
  }
  // Taken after the mode and times above are fixed and before the user can change anything.
  Run().mixer = s_;
  df::SetupFader(d, kAmountFader, 200);
  df::SetupFader(d, kThresholdFader, 100);
  CheckDlgButton(d, kBypass, BST_UNCHECKED);
  for (int id : {int(kCreateCopy), int(kCrossfade), int(kDestructOptions)}) df::Show(d, id, false);
  SetWindowText("Distortion");
  rx::SetEffectDialogCaption(GetSafeHwnd(), kind_, trackIndex_, nullptr);
  presets_.Show((s_.flags & kLiveFlag) != 0);
  df::ShowPresetList(d, kPresetList, kDelete, presets_);
  // Set once the fader ranges and the preset list are in place. Before that, OnCommand and
  // WindowProc leave scroll, paint and command messages to the base class.
  initialised_ = true;
  PositionFaders();
  Apply();
  return TRUE;
}

void CDistortion::PositionFaders() {
  HWND d = GetSafeHwnd();
  // The amount of -100..100 sits on positions 0..200, so 0 is in the middle; the threshold of
  // -100..0 sits on 0..100, so -20 is at 80. WindowProc takes the 100 off again.
  df::SetFader(d, kAmountFader, s_.distortion + 100);
  df::SetFader(d, kThresholdFader, s_.distortionDb + 100);
}

// The working values into the slot, heard at once.
void CDistortion::Apply() {
  if (slot_ == nullptr) return;
  // Starts from a copy of the slot's state, so that PutDynamicsState gets a complete one in which
  // only the two distortion values are new.
  DynamicsState values = *slot_;
  values.Distortion = s_.distortion;
  values.DistDB = s_.distortionDb;
  PutDynamicsState(slot_, nullptr, values, DynamicsRate(project_));
}

void CDistortion::Redraw() {
  // Comes first, so that the amount tested below and the table drawn are read from the slot after
  // the update. With an amount of 0, or without a slot, a null table is passed.
  Apply();
  DrawDistortionCurve(GetSafeHwnd(), place_,
                      slot_ != nullptr && slot_->Distortion != 0 ? static_cast<const int16_t*>(slot_->distortionTable)
                                                                 : nullptr);
}

void CDistortion::EditLeft(int id) {
  HWND d = GetSafeHwnd();
  const long typed = df::EditInteger(d, id, 10);
  // Brings a long such as 99999999 into a small range before it is narrowed to int; the two clamp
  // functions then apply the limits of the value itself.
  const int bounded = static_cast<int>(std::clamp<long>(typed, -1000, 1000));
  int& value = id == kAmountEdit ? s_.distortion : s_.distortionDb;
  value = id == kAmountEdit ? ClampDistortionAmount(bounded) : ClampDistortionLevel(bounded);
  // The number was corrected, so the edit still shows the wrong text. A repaint writes the stored
  // value into it.
  if (value != typed) Invalidate();
  df::SetFader(d, id == kAmountEdit ? kAmountFader : kThresholdFader, value + 100);
  Redraw();
}

void CDistortion::Bypass() {
  const bool checked = IsDlgButtonChecked(GetSafeHwnd(), kBypass) == BST_CHECKED;
  // Only when no slot was switched does the record's own bypass flag take the state of the button.
  if (!SwitchDialogEffectSlot(project_, kind_, trackIndex_, context_, kDistortionSlot, checked))
    s_.bypass = checked ? 1 : 0;
  // The meters fall to the bottom, so that no level from before the switch stays on show.
  s_.input.level = s_.output.level = -100.0f;
}

BOOL CDistortion::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!initialised_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  HWND d = GetSafeHwnd();
  if (code == EN_KILLFOCUS && (id == kAmountEdit || id == kThresholdEdit)) {
    EditLeft(id);
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == kPresetList) {
    presets_.Choose(df::ChosenEntry(d, kPresetList));
    df::ShowPresetList(d, kPresetList, kDelete, presets_);
    // The chosen preset has changed the record; the faders are moved here, while the edits and the
    // sound follow with the repaint.
    PositionFaders();
    Invalidate();
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kLoad:
      presets_.OnLoadPreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      return TRUE;
    case kSave:
      presets_.OnSavePreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      return TRUE;
    case kDelete:
      (void)presets_.OnDeletePreset();
      return TRUE;
    case kReset:
      s_.distortion = 0;
      s_.distortionDb = 0;
      s_.gain = 0.0f;
      PositionFaders();
      // The repaint puts the zeros into the edits, while Redraw below updates the slot and the
      // curve without waiting for it.
      Invalidate();
      Redraw();
      return TRUE;
    case kResetMeters:
      s_.input.level = s_.output.level = -100.0f;
      return TRUE;
    case kBypass:
      Bypass();
      return TRUE;
    case kTest:
      rx::MySpace(rx::GetPlaybackProject());
      return TRUE;
    case kTestSolo:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

// The space key does the same as the kTest button.
LRESULT CDistortion::OnSpaceKey(int) {
  rx::MySpace(rx::GetPlaybackProject());
  return TRUE;
}

LRESULT CDistortion::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam carries the handle of the fader; it is null when the message comes from a scroll bar of
  // the window itself.
  if (initialised_ && msg == WM_VSCROLL && lParam != 0) {
    HWND bar = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(bar);
    // A fader pulled to 130 stores an amount of 30. Unlike EditLeft this needs no clamp, as the
    // fader's own range bounds the value.
    const int p = df::FaderPositionOf(bar);
    if (id == kAmountFader || id == kThresholdFader) {
      (id == kAmountFader ? s_.distortion : s_.distortionDb) = p - 100;
      df::SetEditInteger(GetSafeHwnd(), id == kAmountFader ? kAmountEdit : kThresholdEdit, p - 100);
      Redraw();
      return 0;
    }
  }
  if (initialised_ && msg == WM_PAINT) {
    // The base class paints first, because the curve is drawn over the dialog's face and would
    // otherwise be covered.
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    // Repeated at each paint while the dialog is up; OnOK and OnCancel switch it off again.
    rx::SetDistortionAnalyserOpen(true);
    // The field being typed in keeps its text until it is left.
    const int typing = ::GetFocus() != nullptr ? ::GetDlgCtrlID(::GetFocus()) : 0;
    if (typing != kAmountEdit) df::SetEditInteger(GetSafeHwnd(), kAmountEdit, s_.distortion);
    if (typing != kThresholdEdit) df::SetEditInteger(GetSafeHwnd(), kThresholdEdit, s_.distortionDb);
    // Applies the record to the slot as well as drawing it. This is how a loaded or restored
    // preset, which only invalidates the window, comes to be heard.
    Redraw();
    return r;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CDistortion::OnOK() {
  rx::SetDistortionAnalyserOpen(false);
  EndDialog(IDOK);
}

// The record keeps the edited values here; OpenDistortionDialog puts the old ones back into the
// slot.
void CDistortion::OnCancel() {
  rx::SetDistortionAnalyserOpen(false);
  EndDialog(IDCANCEL);
}

int OpenDistortionDialog(ProjektInfo* project, DynamicsState* slot, int kind, int trackIndex, void* context) {
  if (slot == nullptr) return 0;
  DynamicsSettings& s = Run().record;
  // The slot is the source of truth at opening, so what an earlier dialog left in the record is
  // overwritten.
  s.distortion = slot->Distortion;
  s.distortionDb = slot->DistDB;
  // The dialog writes into the slot while it runs, so the values for a cancel have to be kept from
  // before.
  const int32_t keptAmount = slot->Distortion, keptLevel = slot->DistDB;
  s.flags |= kLiveFlag;
  slot->ownerFlags |= kFeedsMeters | kHasDistortion;
  int result = 0;
  DynamicsState values = *slot;
  if (project != nullptr) {
    CDistortion dialog(project, slot, kind, trackIndex, context);
    const bool ok = dialog.DoModal() == IDOK;
    // Copied again after the dialog, so that other fields of the slot that changed meanwhile are
    // not set back; only the two distortion values are then chosen by the result.
    values = *slot;
    values.Distortion = ok ? s.distortion : keptAmount;
    values.DistDB = ok ? s.distortionDb : keptLevel;
    result = ok ? 1 : 0;
  }
  // Also reached without a project: no dialog was shown then, the slot gets its own values back
  // and the answer is 0, as for a cancel.
  PutDynamicsState(slot, nullptr, values, DynamicsRate(project));
  s.flags &= ~kLiveFlag;
  slot->ownerFlags &= ~kFeedsMeters;
  return result;
}
