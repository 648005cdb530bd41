#include "shell/dialogs/destruct_effect_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/storage/projectpaths.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

constexpr int kHelp = 57670;
constexpr int kFrameTop = 4571, kFrameBottom = 4572;
// The crossfade text is read as at most this many characters.
constexpr size_t kCrossfadeTextMax = 128;
// The crossfade edit steps through 1 .. this many milliseconds.
constexpr int kCrossfadeMost = 10000;
// The preview lengths the dialog accepts, and the one a stored value
// outside them stands for.
constexpr float kPreviewLeast = 1.0f, kPreviewMost = 60.0f, kPreviewDefault = 4.0f;

constexpr const char* kModeTexts[] = {"Change the original", "Result into a new file",
                                      "Result into a numbered new file"};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Options of destructive effects", 250, 178);
  dlgt::Frame(t, kFrameTop, 4, 4, 242, 44);
  Static(t, 1151, "Crossfade at the range edges (ms):", 10, 12, 150);
  Edit(t, CDestructEffectOptions::kCrossfadeEdit, 170, 10, 60);
  Static(t, 1146, "Preview time (seconds):", 10, 30, 150);
  Edit(t, CDestructEffectOptions::kPreviewEdit, 170, 28, 60);
  dlgt::Frame(t, kFrameBottom, 4, 52, 242, 100);
  Static(t, 1143, "Result:", 10, 60, 40);
  Combo(t, CDestructEffectOptions::kResultMode, 54, 58, 180);
  Radio(t, CDestructEffectOptions::kFormatSource, "Format of the source", 10, 80, 150, true);
  Radio(t, CDestructEffectOptions::kFormat24, "24 bit", 10, 94, 150, false);
  Radio(t, CDestructEffectOptions::kFormatFloat, "32-bit float", 10, 108, 150, false);
  Check(t, CDestructEffectOptions::kDatedName, "Date and time in the file name", 10, 128, 200);
  Push(t, kHelp, "&Help", 4, 158);
  OkCancel(t, 158);
  Register(kDestructEffectOptionsDialog, std::move(t));
}

// The number edits' stepping and display.
void SetUpNumberEdit(CQV_Edit& edit, CWnd* dialog, int id, float step, float maximum, float minimum) {
  QVEditInitData init;
  init.options = QVE_OPT_SUBCLASS | QVE_OPT_INIT | QVE_OPT_FORMATSTRING;
  init.flags = QVE_FLOAT_EDIT;
  init.xflags = QVE_XFLG_ADDFLAGS;
  init.step = step;
  init.maximum = maximum;
  init.minimum = minimum;
  init.format = "%.0f";
  (void)edit.InitFromData(dialog, static_cast<UINT>(id), &init);
}

}  // namespace

CDestructEffectOptions::CDestructEffectOptions() : CBeautyDialog(kDestructEffectOptionsDialog, nullptr) {}

CDestructEffectOptions::~CDestructEffectOptions() = default;

void CDestructEffectOptions::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  DDX_Text(dx, kPreviewEdit, previewTime);
  DDV_MinMaxFloat(dx, previewTime, kPreviewLeast, kPreviewMost);
}

bool CDestructEffectOptions::Checked(int id) const {
  HWND c = ::GetDlgItem(GetSafeHwnd(), id);
  return c != nullptr && ::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CDestructEffectOptions::SelectedMode() const {
  const int mode = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kResultMode, CB_GETCURSEL, 0, 0));
  return mode >= 0 && mode <= 2 ? mode : 0;
}

void CDestructEffectOptions::UpdateDestructFormatControls() {
  HWND d = GetSafeHwnd();
  const int mode = SelectedMode();
  const bool asFloat = SettingsFlag(5, kFlags5FloatResult) && mode != 0;
  const bool as24 = SettingsFlag(7, kFlags7Result24Bit) && mode != 0;
  const auto set = [d](int id, bool enabled, bool checked) {
    HWND c = ::GetDlgItem(d, id);
    if (c == nullptr) return;
    ::EnableWindow(c, enabled ? TRUE : FALSE);
    ::SendMessage(c, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  set(kFormatFloat, mode != 0, asFloat);
  set(kFormat24, mode != 0, as24);
  set(kFormatSource, mode != 0, (!asFloat && !as24) || mode == 0);
  set(kFloatCheck, mode != 0, asFloat);
  set(kDatedName, mode == 2, mode == 2 && SettingsFlag(5, kFlags5DatedResult));
}

BOOL CDestructEffectOptions::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  AttachDialogButton(buttons_[0], IDOK, this);
  AttachDialogButton(buttons_[1], IDCANCEL, this);
  AttachDialogButton(buttons_[2], kHelp, this);
  frames_[0].Attach(kFrameTop, this, 1);
  frames_[1].Attach(kFrameBottom, this, 1);
  SetUpNumberEdit(crossfade_, this, kCrossfadeEdit, 10.0f, static_cast<float>(kCrossfadeMost), 1.0f);
  char text[32];
  std::snprintf(text, sizeof text, "%d", Settings().EffectCrossfadeLen);
  ::SetDlgItemText(d, kCrossfadeEdit, text);
  for (const char* mode : kModeTexts) ::SendDlgItemMessage(d, kResultMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
  const int mode = SettingsFlag(5, kFlags5ResultMode1) ? 1 : SettingsFlag(5, kFlags5ResultMode2) ? 2 : 0;
  ::SendDlgItemMessage(d, kResultMode, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
  UpdateDestructFormatControls();
  SetUpNumberEdit(preview_, this, kPreviewEdit, 1.0f, 1000000.0f, 0.0f);
  // The preview's text as the data exchange wrote it, not the edit's format.
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDestructEffectOptions::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int code = HIWORD(wParam);
  if (LOWORD(wParam) == kResultMode && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
    UpdateDestructFormatControls();
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CDestructEffectOptions::OnOK() {
  // The preview time is checked first: a refused value keeps the dialog
  // open and nothing stored.
  if (!UpdateData(TRUE)) return;
  char text[kCrossfadeTextMax + 1] = {};
  ::GetDlgItemText(GetSafeHwnd(), kCrossfadeEdit, text, static_cast<int>(sizeof text));
  // No number: 0. A typed length beyond the edit's range is held to it
  // rather than left to wrap past the int range.
  const long typed = std::strtol(text, nullptr, 10);
  Settings().EffectCrossfadeLen = static_cast<int>(std::clamp<long>(typed, 0, kCrossfadeMost));
  const int mode = SelectedMode();
  uint32_t flags5 = GetSettingsFlags(5) & ~(kFlags5ResultMode1 | kFlags5ResultMode2 | kFlags5FloatResult | kFlags5DatedResult);
  uint32_t flags7 = GetSettingsFlags(7) & ~kFlags7Result24Bit;
  if (mode == 1) flags5 |= kFlags5ResultMode1;
  if (mode == 2) flags5 |= kFlags5ResultMode2;
  // The choices a mode disables count for nothing: changing the original
  // keeps its format and names no file.
  if (mode != 0 && (Checked(kFormatFloat) || Checked(kFloatCheck))) flags5 |= kFlags5FloatResult;
  if (mode != 0 && Checked(kFormat24)) flags7 |= kFlags7Result24Bit;
  if (mode == 2 && Checked(kDatedName)) flags5 |= kFlags5DatedResult;
  SetSettingsFlags(5, flags5);
  SetSettingsFlags(7, flags7);
  EndDialog(IDOK);
}

bool EditDestructEffectOptions() {
  RegisterStandardControls();
  RegisterTemplate();
  CDestructEffectOptions dialog;
  dialog.previewTime = Settings().PreViewTime;
  ModalGuard guard(-1);
  if (dialog.DoModal() != IDOK) return false;
  Settings().PreViewTime = dialog.previewTime;
  ApplyDestructEffectSettings();
  return true;
}

void ApplyDestructEffectSettings() {
  // A length of 0 or below (text that was no number) means no crossfade.
  GetFxOptionWords().crossfadeMs = std::max(0, Settings().EffectCrossfadeLen);
  // A stored time comes from a file anyone may have edited: one that is no
  // length, or none, takes the default, a longer one the longest the
  // dialog accepts (an infinite one would make no sample count at all).
  const float seconds = Settings().PreViewTime;
  GetPreviewSettings().seconds =
      !(seconds > 0.0f) ? kPreviewDefault : std::min(seconds, kPreviewMost);
  FxOptionWords& words = GetFxOptionWords();
  words.resultMode = SettingsFlag(5, kFlags5ResultMode1) ? 1 : SettingsFlag(5, kFlags5ResultMode2) ? 2 : 0;
  words.resultBits = SettingsFlag(5, kFlags5FloatResult) ? 32 : SettingsFlag(7, kFlags7Result24Bit) ? 24 : 0;
  FxFileNameSettings& names = GetFxFileNameSettings();
  names.numbered = SettingsFlag(5, kFlags5ResultMode2);
  names.dated = SettingsFlag(5, kFlags5DatedResult);
}

void InstallDestructEffectOptions() {
  SetDestructEffectOptionsRunner(&EditDestructEffectOptions);
  ApplyDestructEffectSettings();
}

}  // namespace rx
