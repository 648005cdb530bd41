/*
 * Runs the declipper's modal dialog on the shared offline settings themselves: the controls, the
 * presets and the level taken from the marked height all write there at once, and a preview then
 * starts from them. Changed is the way edits reach the settings, and it also decides whether the
 * last computed preview can be replayed. ShowValues carries the settings back into the controls.
 * ShowDeclipDialog keeps a copy from before the dialog, restores it unless the dialog ends with
 * OK, and moves the option bits in and out of the dialog's members.
 */
#include "effectui/dynamics/declip_dialog.h"

#include <algorithm>
#include <cmath>

#include "effectui/dynamics/dialog_fields.h"
#include "effectui/dynamics/transfer_curves.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/records.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "guikit/controls/dialog_colours.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "effectui/services/effect_dialog_caption.h"

using rx::ProjektInfo;
namespace df = dialog_fields;
namespace pf = rx::platform;

namespace {

constexpr const char* kSection = "Declipping";
constexpr int kDestructiveContext = 1, kBatchContext = 6;

// Tells Preview that the last computed preview still fits the settings. It is shared by all
// openings of the dialog, so OnInitDialog clears it; Changed, the preset reader's hook and
// OnLevelFromHeight clear it too.
bool g_previewValid = false;

// Lives as long as the program, so the state of the preset list carries over from one opening of
// the dialog to the next.
PresetListState& DeclipPresetState() {
  static PresetListState state;
  return state;
}

// Each value held to the range its edit offers; a clip level that is no
// level (outside -100..100 dB) falls back to the default.
OfflineDeclipSettings Bounded(OfflineDeclipSettings s) {
  s.confirmSamples = std::clamp(s.confirmSamples, 1, 30);
  s.endWindow = std::clamp(s.endWindow, 1, 10);
  // The test is negated so that a NaN, for which both comparisons are false, is replaced as well.
  if (!(s.clipLevelDb >= -100.0f && s.clipLevelDb <= 100.0f)) s.clipLevelDb = -0.1f;
  return s;
}


rx::ui::dlg::DialogTemplate DeclipTemplate() {
  using namespace resample_dialog;
  using I = CDeclip;
  rx::ui::dlg::DialogTemplate t = Frame("Declipping", 317, 83);
  // These items are hidden and disabled but still exist as windows, so ShowValues can fill them
  // and OnCommand can read them by id.
  auto off = [](rx::ui::dlg::DialogItem i) {
    i.style = (i.style & ~WS_VISIBLE) | WS_DISABLED;
    return i;
  };
  t.items = {
      Item("Static", I::kCaption, "Clipping definition", 8, 10, 228, 10, SS_CENTER),
      Label(1000, "Minimum level of clipped samples ( < 0 dB )", 10, 24, 170), EditBox(I::kLevel, 184, 24, 40),
      off(Label(1001, "Min. level of clipped samples ( >1 )", 10, 38, 170)), off(EditBox(I::kSamples, 184, 38, 40)),
      off(Label(1002, "Number of steady after clip (1..10)", 10, 52, 170)), off(EditBox(I::kSmooth, 184, 52, 40)),
      off(CheckBox(I::kAdjust, "Adjust maximum level to 0 dB (recom. for 16 bit projects)", 10, 40, 220)),
      // The template keeps these hidden; they stand where nothing shown is.
      off(PushButton(I::kLevelFromHeight, "Get level from height", 10, 40, 80)),
      off(Item("Static", I::kModeCaption, "Declipping Mode", 100, 40, 80, 10, SS_CENTER)),
      off(ListBox(I::kPresetList, 100, 40, 60)),
      off(PushButton(I::kLoad, "&Load", 164, 40, 24)), off(PushButton(I::kSave, "&Save", 190, 40, 24)),
      off(PushButton(I::kDelete, "Delete", 216, 40, 22)),
      CheckBox(I::kCreateCopy, "Create copy", 8, 66, 80),
      PushButton(I::kDestructOptions, "Options...", 92, 64, 50),
      PushButton(I::kPreview, "&Preview", 250, 4, 60),
      DefaultButton(IDOK, "&OK", 250, 20, 60),
      PushButton(IDCANCEL, "&Cancel", 250, 36, 60),
      PushButton(I::kHelp, "&Help", 250, 64, 60),
      // Last, so that the frame stays behind what it surrounds.
      Item("Button", I::kGroup, "", 4, 2, 236, 56, BS_GROUPBOX),
  };
  return t;
}

}  // namespace

void ReadDeclipPreset(const std::string& path) {
  // Starts from the current settings, so that a field not read here keeps its value. The preview
  // flag is not touched: a caller with the dialog open clears it, as the read hook does.
  OfflineDeclipSettings s = GetOfflineDeclipSettings();
  s.confirmSamples = ReadPresetInt(path, kSection, "Samples", 3);
  s.clipLevelDb = static_cast<float>(ReadPresetReal(path, kSection, "dB", "-0.1"));
  s.endWindow = ReadPresetInt(path, kSection, "Smooth", 1);
  s.flags = ReadPresetInt(path, kSection, "Flags", 1);
  SetOfflineDeclipSettings(Bounded(s));
}

bool DeclipPreviewValid() { return g_previewValid; }

void ResetDeclipPresetMemory() { DeclipPresetState() = PresetListState{}; }

bool CDeclip::WritePresetFile(PresetWrite& w) const {
  const OfflineDeclipSettings s = GetOfflineDeclipSettings();
  bool ok = pf::WriteProfileString(w.ini(), kSection, "Samples", std::to_string(s.confirmSamples));
  // The write stands left of && so that it runs even after an earlier key has failed; the result
  // is still false if one of them failed.
  ok = pf::WriteProfileString(w.ini(), kSection, "dB", PresetReal(s.clipLevelDb)) && ok;
  ok = pf::WriteProfileString(w.ini(), kSection, "Smooth", std::to_string(s.endWindow)) && ok;
  ok = pf::WriteProfileString(w.ini(), kSection, "Flags", std::to_string(s.flags)) && ok;
  return ok;
}

CDeclip::CDeclip(ProjektInfo* project, int context)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      context_(context),
      presets_(PresetFormat{"dcl", "(*.dcl)|*.dcl|(*.*)|*.*||", ""}, &DeclipPresetState(), {}) {
  InitModalIndirect(DeclipTemplate(), nullptr);
  EffectPresetList::Hooks hooks;
  // Order matters: the settings are read first, then the preview is marked stale, and then the
  // controls show the new values.
  hooks.read = [this](const std::string& path) {
    ReadDeclipPreset(path);
    g_previewValid = false;
    ShowValues();
  };
  hooks.write = [this](PresetWrite& w) { return WritePresetFile(w); };
  hooks.restore = [](EffectPresetList::Special) {};
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, presets_); };
  // The list built in the initialiser had empty hooks; this one replaces it with the same format
  // and state. The hooks capture `this`, so the list must not be used beyond the dialog's life.
  presets_ = EffectPresetList(PresetFormat{"dcl", "(*.dcl)|*.dcl|(*.*)|*.*||", ""}, &DeclipPresetState(),
                              std::move(hooks));
}

BOOL CDeclip::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  SetWindowText("Declipping");
  rx::SetEffectDialogCaption(GetSafeHwnd(), kDestructiveContext, 0, nullptr);
  rx::ProcessRunFlag.store(1);
  g_previewValid = false;
  presets_.Show(false);
  df::ShowPresetList(d, kPresetList, kDelete, presets_);
  if (context_ == kBatchContext) df::Show(d, kPreview, false);
  // A wave view renders into its file: it has no copy to make.
  const bool flagged =
      project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & 0x4000000u) != 0;
  df::Show(d, kCreateCopy, context_ == kDestructiveContext && !flagged);
  df::Show(d, kDestructOptions, context_ == kDestructiveContext);
  df::Show(d, kCrossfade, false);
  if (project_ == nullptr) df::Enable(d, kLevelFromHeight, false);
  CheckDlgButton(d, kCreateCopy, createCopy ? BST_CHECKED : BST_UNCHECKED);
  ShowValues();
  // Until this is set, OnCommand passes notifications to the base class, so filling the controls
  // above cannot change the settings.
  initialised_ = true;
  CenterWindow();
  return TRUE;
}

void CDeclip::ShowValues() {
  HWND d = GetSafeHwnd();
  const OfflineDeclipSettings s = GetOfflineDeclipSettings();
  // Setting an edit's text sends EN_CHANGE at once. Without this flag OnCommand would take the
  // text written here for typing and store it again.
  showing_ = true;
  // One decimal: "%.g" would show -12 as -1e+01 and read it back as -10.
  df::SetEdit(d, kLevel, "%.1f", s.clipLevelDb);
  df::SetEditInteger(d, kSamples, s.confirmSamples);
  df::SetEditInteger(d, kSmooth, s.endWindow);
  CheckDlgButton(d, kAdjust, (s.flags & 1) ? BST_CHECKED : BST_UNCHECKED);
  showing_ = false;
}

// A value that changed makes the next preview compute anew.
void CDeclip::Changed(const OfflineDeclipSettings& next) {
  // The comparison has to come before the store, since it is made against the settings still in
  // force. Setting the same values again leaves a computed preview usable.
  const OfflineDeclipSettings now = GetOfflineDeclipSettings();
  if (next.clipLevelDb != now.clipLevelDb || next.confirmSamples != now.confirmSamples ||
      next.endWindow != now.endWindow || next.flags != now.flags)
    g_previewValid = false;
  SetOfflineDeclipSettings(next);
}

// Reads the level when its edit is left, and once more from OnOK. Text without a number reads as
// 0, which is within the range and is kept; 150 is outside, so -0.1 is stored and ShowValues
// writes it into the edit.
void CDeclip::LevelLeft() {
  OfflineDeclipSettings s = GetOfflineDeclipSettings();
  const double typed = df::EditReal(GetSafeHwnd(), kLevel, 100);
  ShowDeclipLevelBand(project_, typed);
  s.clipLevelDb = static_cast<float>(typed);
  const bool outside = !(typed >= -100.0 && typed <= 100.0);
  if (outside) s.clipLevelDb = -0.1f;
  Changed(s);
  ShowValues();
}

void CDeclip::OnLevelFromHeight() {
  if (project_ == nullptr) return;
  const rx::RangeInfo& r = project_->pi_RangeInfo;
  // Equal ends mean that no range is marked, so there is no height to take a level from.
  if (r.ri_Left == r.ri_Right) {
    rx::ShowNeedsRangeMessage();
    return;
  }
  rx::SampleInfo* sample = rx::GetProjektSample(project_, 0);
  // The maximum is the divisor below and must be positive.
  if (sample == nullptr || sample->si_MaxValue <= 0) return;
  // The marked height may lie wholly below zero or reach further down than up, so the end further
  // from zero counts.
  const double peak = std::max(std::fabs(static_cast<double>(r.ri_Top)), std::fabs(static_cast<double>(r.ri_Bottom)));
  // A height of zero has no logarithm to give a level.
  if (peak <= 0.0) return;
  OfflineDeclipSettings s = GetOfflineDeclipSettings();
  // The level is relative to the sample's maximum: a height of 16384 against a maximum of 32768
  // gives 20 * log10(0.5), about -6.0 dB.
  s.clipLevelDb = static_cast<float>(20.0 * std::log10(peak / sample->si_MaxValue));
  Changed(Bounded(s));
  // Changed clears the flag only when a value differs; here the next preview is computed anew even
  // if the level came out the same.
  g_previewValid = false;
  ShowValues();
}

void CDeclip::Preview() {
  if (project_ == nullptr) return;
  // A second press with unchanged settings only plays the existing preview project again and saves
  // the computation.
  if (g_previewValid) {
    ++previewReplays_;
    (void)rx::StartPreviewProjektPlay();
  } else {
    ++previewRuns_;
    (void)rx::StartEffectPreview(project_, rx::kFxDeclip, nullptr);
  }
  g_previewValid = true;
}

LRESULT CDeclip::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The face under the controls in the same grey as their backgrounds.
  static constexpr int kCaptions[] = {kModeCaption, kCaption};
  // A non-zero answer means the message has been dealt with; with zero it goes on to the base
  // class.
  if (LRESULT face = 0; rx::PlainDialogFace(GetSafeHwnd(), msg, wParam, lParam, kCaptions, face)) return face;
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

BOOL CDeclip::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!initialised_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  HWND d = GetSafeHwnd();
  OfflineDeclipSettings s = GetOfflineDeclipSettings();
  // Typing 45 into kSamples stores 30 at once while the edit still shows 45; on leaving the field
  // ShowValues writes 30 into it. An emptied field reads as 0 and stores 1. The level is not
  // handled here but in LevelLeft, so a half-typed "-" is not taken for a value.
  if (code == EN_CHANGE && !showing_ && (id == kSamples || id == kSmooth)) {
    // Within the edit's range while typing; the text is corrected when the
    // field is left.
    const long typed = df::EditInteger(d, id, 10);
    if (id == kSamples) s.confirmSamples = static_cast<int32_t>(std::clamp<long>(typed, 1, 30));
    if (id == kSmooth) s.endWindow = static_cast<int32_t>(std::clamp<long>(typed, 1, 10));
    Changed(s);
    return TRUE;
  }
  if (code == EN_KILLFOCUS) {
    if (id == kLevel) LevelLeft();
    if (id == kSamples || id == kSmooth) ShowValues();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == kPresetList) {
    presets_.Choose(df::ChosenEntry(d, kPresetList));
    df::ShowPresetList(d, kPresetList, kDelete, presets_);
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kAdjust:
      // Replaces the lowest bit only; the other flags, which a preset may have brought in, stay as
      // they are.
      s.flags = (s.flags & ~1) | (IsDlgButtonChecked(d, kAdjust) == BST_CHECKED ? 1 : 0);
      Changed(s);
      return TRUE;
    case kLevelFromHeight:
      OnLevelFromHeight();
      return TRUE;
    case kPreview:
      Preview();
      return TRUE;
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
    case kDestructOptions:
      (void)rx::ShowDestructEffectOptions();
      return TRUE;
    case 4053:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

void CDeclip::OnOK() {
  // The level typed last counts even when OK is pressed from within it.
  LevelLeft();
  // The check box has to be read while the window exists; ShowDeclipDialog reads the member after
  // DoModal has returned.
  createCopy = IsDlgButtonChecked(GetSafeHwnd(), kCreateCopy) == BST_CHECKED;
  EndDialog(IDOK);
}

bool ShowDeclipDialog(ProjektInfo* project, int context) {
  // Taken before the dialog is built, because the controls write straight into the shared settings
  // and a cancel needs the old values.
  const OfflineDeclipSettings kept = GetOfflineDeclipSettings();
  CDeclip dialog(project, context);
  dialog.createCopy = (rx::EffectUndoOptionBits() & rx::kFxOptionDeclipper) != 0;
  dialog.crossfade = (rx::EffectCrossfadeOptionBits() & rx::kFxOptionDeclipper) != 0;
  if (dialog.DoModal() != IDOK) {
    // Cancel: nothing the user typed stays.
    SetOfflineDeclipSettings(kept);
    return false;
  }
  // Sets or clears the declipper's bit alone, since the same word holds the option bits of other
  // effects. It works on the shared words themselves through the references. Nothing in the dialog
  // changes `crossfade`, so that bit goes back as it was read.
  auto put = [](uint32_t& word, bool on) { word = on ? (word | rx::kFxOptionDeclipper) : (word & ~rx::kFxOptionDeclipper); };
  put(rx::EffectUndoOptionBits(), dialog.createCopy);
  put(rx::EffectCrossfadeOptionBits(), dialog.crossfade);
  return true;
}
