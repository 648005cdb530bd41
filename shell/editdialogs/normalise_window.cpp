/*
 * Typed text, the preset buttons, the fader and Load all end in SetNormalizePercent, which keeps
 * the target in percent and rewrites the other controls from it. The updating_ flag breaks the
 * loop that would arise because rewriting a text notifies OnCommand again.
 * RunNormaliseSettingsDialog registers the template, fills the members from the shared settings,
 * runs the dialog modally and copies the target and object mode back on OK. The loudness button
 * leaves by the cancel path with loudnessAsked set, and the command is posted to the main window
 * once the dialog has closed.
 */
#include "shell/editdialogs/normalise_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/lists.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_preview.h"
#include "engine/edit/normalise.h"
#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kPercent = 127, kDb = 466, kPeakChange = 249, kFader = 3810, kPeakText = 3811;
constexpr int kWholeRange = 3812, kRanges = 3813;
// CheckRadioButton works on a span of ids, here 3814 to 3819, so kIndependent must stay the lowest
// and kSelectedOnly the highest of the three.
constexpr int kIndependent = 3814, kUnified = 3815, kSelectedOnly = 3819;
constexpr int kMakeCopy = 302, kCrossfade = 4054, kLoudness = 4246, kPlay = 3, kStore = 4, kLoad = 5;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Normalization", 374, 151);
  Static(t, 850, "Options", 8, 4, 100);
  Static(t, 1127, "Normalize to:", 8, 18, 60);
  Edit(t, kPercent, 70, 16, 50);
  Static(t, 1128, "%", 122, 18, 10);
  Edit(t, kDb, 140, 16, 50);
  Static(t, 1129, "dB", 192, 18, 14);
  Static(t, 1130, "Peak change:", 8, 36, 60);
  Edit(t, kPeakChange, 70, 34, 50);
  Static(t, 1131, "dB", 122, 36, 14);
  Static(t, 1132, "Peak maximum:", 8, 54, 60);
  Static(t, kPeakText, "0.00", 70, 54, 50);
  Trackbar(t, kFader, 340, 8, 20, 110, true);
  Push(t, 124, "&100%", 8, 70, 40);
  Push(t, 128, "&95%", 52, 70, 40);
  Push(t, 125, "&50%", 96, 70, 40);
  Push(t, 129, "&200%", 140, 70, 40);
  Radio(t, kWholeRange, "Normalize the whole project", 190, 16, 140, true);
  Radio(t, kRanges, "Normalize the marked range", 190, 28, 140, false);
  Radio(t, kIndependent, "Independent normalization of all objects", 190, 44, 140, true);
  Radio(t, kUnified, "Unified normalization of all objects", 190, 56, 140, false);
  Radio(t, kSelectedOnly, "Normalize selected object only", 190, 68, 140, false);
  Check(t, kMakeCopy, "Make copy", 190, 82, 100);
  Check(t, kCrossfade, "Create crossfade", 190, 94, 100);
  Push(t, kLoudness, "Start loudness adaption\n(RMS Normalization)", 8, 90, 120, 22);
  Push(t, kPlay, "&Play / Stop", 132, 90, 50);
  Push(t, kStore, "Store", 8, 116, 40);
  Push(t, kLoad, "Load", 52, 116, 40);
  Push(t, IDOK, "&OK", 200, 130, 50);
  Push(t, IDCANCEL, "&Cancel", 256, 130, 50);
  Push(t, 57670, "&Help", 312, 130, 50);
  Register(kNormaliseDialog, std::move(t));
}

// Without a project this is false while IsWave is true, so a null project gets the choices of a
// plain wave.
bool IsVirtualWaveEditing(const ProjektInfo* p) { return p != nullptr && (p->pi_Flags & kPiWaveView) != 0; }
bool IsWave(const ProjektInfo* p) { return p == nullptr || p->pi_Kind != kProjektVirtual; }

void SetText(HWND d, int id, const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  ::SetDlgItemText(d, id, text);
}

// strtod stops at the first character that is not part of a number and gives 0 when there is none.
// In the percent field that means 0 %, in the dB field 0 dB and so 100 %.
double EditValue(HWND d, int id) { return std::strtod(::GetDlgItemString(d, id).c_str(), nullptr); }

}  // namespace

CNormal::CNormal(CWnd* parent) : CBeautyDialog(kNormaliseDialog, parent, BDF_PROGRAM_DEFAULT) {}

// The result is above zero on each path, so callers may divide by it. An arrangement, a missing
// project, an empty track list and a track without a positive maximum give 65535.
double CNormal::FullScale() const {
  if (project == nullptr || project->pi_Kind == kProjektVirtual) return 65535.0;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  return first != nullptr && first->si_MaxValue > 0 ? first->si_MaxValue : 65535.0;
}

// A value outside 0 to 400, or a call made during an update, changes nothing, so percent keeps its
// last accepted value. The flags spare the field being typed in, whose text would otherwise be
// replaced under the caret.
void CNormal::SetNormalizePercent(double v, int flags) {
  if (updating_ || v < 0.0 || v > 400.0) return;
  updating_ = true;
  HWND d = GetSafeHwnd();
  percent = static_cast<float>(v);
  ::SendDlgItemMessage(d, kFader, TBM_SETPOS, TRUE, static_cast<LPARAM>(v));
  // The fader takes whole steps, so 70.79 puts it at 70. Setting it by message sends no
  // WM_VSCROLL, so percent keeps its fraction.
  const double f = FullScale();
  if (!(flags & 1)) SetText(d, kPercent, "%4.2lf", v);
  if (!(flags & 2)) {
    // 50 % shows as -6.02 and 200 % as 6.02. Zero has no logarithm and gets a word instead.
    if (v > 0.0) SetText(d, kDb, "%4.2f", 20.0 * std::log10(v * 0.01));
    else ::SetDlgItemText(d, kDb, "off");
  }
  if (!(flags & 4)) {
    // The gain is the target level over the present peak. With a full scale of 65535, a peak of
    // 6553.5 and a target of 100 % the ratio is 10, shown as +20.00; a zero peak would divide by
    // zero.
    if (v > 0.0 && peak > 0.0f) SetText(d, kPeakChange, "%+4.2f", 20.0 * std::log10(v * f / (peak * 100.0)));
    else ::SetDlgItemText(d, kPeakChange, "-90.00");
  }
  if (peak > 0.0f) SetText(d, kPeakText, " %4.2f", 20.0 * std::log10(peak / f));
  updating_ = false;
}

// Reads the radio button itself, since rangeChoice follows it only at the data exchange.
void CNormal::ShowCopyBox() {
  HWND d = GetSafeHwnd();
  const bool hide = IsVirtualWaveEditing(project) || ::IsDlgButtonChecked(d, kWholeRange) == BST_CHECKED;
  ::ShowWindow(::GetDlgItem(d, kMakeCopy), hide ? SW_HIDE : SW_SHOW);
}

BOOL CNormal::OnInitDialog() {
  ProcessRunFlag.store(1);
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  ::CheckRadioButton(d, kWholeRange, kRanges, rangeChoice == 0 ? kWholeRange : kRanges);
  ::CheckRadioButton(d, kIndependent, kSelectedOnly,
                     objectMode == 1 ? kUnified : objectMode == 2 ? kSelectedOnly : kIndependent);
  // A plain wave is tied to the marked range, while the wave view of an arrangement starts on the
  // whole project but may still be switched.
  if (IsWave(project) && !IsVirtualWaveEditing(project)) {
    ::CheckDlgButton(d, kWholeRange, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(d, kWholeRange), FALSE);
    ::CheckDlgButton(d, kRanges, BST_CHECKED);
  } else if (IsVirtualWaveEditing(project)) {
    ::CheckDlgButton(d, kWholeRange, BST_CHECKED);
    ::CheckDlgButton(d, kRanges, BST_UNCHECKED);
  }
  if (IsWave(project) || IsVirtualWaveEditing(project)) {
    ::EnableWindow(::GetDlgItem(d, kIndependent), FALSE);
    ::EnableWindow(::GetDlgItem(d, kUnified), FALSE);
  }
  if (selectSecond) {
    ::CheckDlgButton(d, kWholeRange, BST_UNCHECKED);
    ::CheckDlgButton(d, kRanges, BST_CHECKED);
  }
  ::ShowWindow(::GetDlgItem(d, kCrossfade), SW_HIDE);
  // Depends on the final state of the range buttons, so it has to follow the forced choices above.
  ShowCopyBox();
  ::SendDlgItemMessage(d, kFader, TBM_SETRANGE, TRUE, MAKELPARAM(0, 400));
  // Comes after the fader has its range of 0 to 400, because a trackbar clamps a position to the
  // range it has at that moment.
  SetNormalizePercent(percent, 0);
  return TRUE;
}

void CNormal::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  HWND d = GetSafeHwnd();
  if (::GetDlgItem(d, kWholeRange) != nullptr) DDX_Radio(dx, kWholeRange, rangeChoice);
  if (::GetDlgItem(d, kIndependent) != nullptr) DDX_Radio(dx, kIndependent, objectMode);
  if (::GetDlgItem(d, kMakeCopy) != nullptr) DDX_Check(dx, kMakeCopy, makeCopy);
  if (::GetDlgItem(d, kCrossfade) != nullptr) DDX_Check(dx, kCrossfade, createCrossfade);
}

BOOL CNormal::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  const double f = FullScale();
  // SetDlgItemText raises EN_CHANGE before it returns, so changes made by SetNormalizePercent
  // arrive here with updating_ set and are passed over.
  if (code == EN_CHANGE && !updating_) {
    // Each entry is turned into percent first: -6 dB gives about 50.12 %. For a peak of 6553.5 on
    // a scale of 65535, a change of +20 dB gives 100 %.
    if (id == kPercent) SetNormalizePercent(EditValue(d, kPercent), 1);
    else if (id == kDb) SetNormalizePercent(std::pow(10.0, EditValue(d, kDb) * 0.05) * 100.0, 2);
    else if (id == kPeakChange) SetNormalizePercent(std::pow(10.0, EditValue(d, kPeakChange) * 0.05) * peak * 100.0 / f, 4);
    if (id == kPercent || id == kDb || id == kPeakChange) return TRUE;
  }
  // Leaving a field rewrites it from percent, so a refused entry such as 500 gives way to the last
  // accepted value.
  if (code == EN_KILLFOCUS && (id == kPercent || id == kDb || id == kPeakChange)) {
    SetNormalizePercent(percent, 0);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    NormaliseSettings& s = GetNormaliseSettings();
    switch (id) {
      case 124: SetNormalizePercent(100, 0); return TRUE;
      case 128: SetNormalizePercent(95, 0); return TRUE;
      case 125: SetNormalizePercent(50, 0); return TRUE;
      case 129: SetNormalizePercent(200, 0); return TRUE;
      case kWholeRange:
      case kRanges: ShowCopyBox(); return TRUE;
      case kPlay:
        // StartEffectPreview is passed no percentage, so the target goes into the shared settings
        // beforehand.
        s.targetPercent = percent;
        (void)StartEffectPreview(project, kFxNormalise, nullptr);
        return TRUE;
      case kStore:
        // The quick-access value is kept apart from targetPercent, so storing it leaves the target
        // of the command alone.
        s.hotKeyPercent = percent;
        s.hotKeyObjectsSeparately = ::IsDlgButtonChecked(d, kIndependent) == BST_CHECKED;
        return TRUE;
      case kLoad:
        SetNormalizePercent(s.hotKeyPercent, 0);
        ::CheckDlgButton(d, kIndependent, s.hotKeyObjectsSeparately ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(d, kUnified, s.hotKeyObjectsSeparately ? BST_UNCHECKED : BST_CHECKED);
        if (!IsWave(project) && !IsVirtualWaveEditing(project)) {
          ::CheckDlgButton(d, kWholeRange, BST_CHECKED);
          ::CheckDlgButton(d, kRanges, BST_UNCHECKED);
        }
        return TRUE;
      case kLoudness:
        loudnessAsked = true;
        EndDialog(IDCANCEL);
        return TRUE;
      default: break;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CNormal::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // For a control's scroll message lParam is the control's window. The position is asked of the
  // fader because wParam carries it just for thumb movements.
  if (msg == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(GetSafeHwnd(), kFader)) {
    SetNormalizePercent(static_cast<double>(::SendDlgItemMessage(GetSafeHwnd(), kFader, TBM_GETPOS, 0, 0)), 0);
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

bool RunNormaliseSettingsDialog(ProjektInfo* project, PlayListEntry* /*object*/, double peak) {
  RegisterStandardControls();
  RegisterTemplate();
  NormaliseSettings& s = GetNormaliseSettings();
  CNormal dialog(nullptr);
  dialog.project = project;
  dialog.peak = static_cast<float>(peak);
  dialog.percent = static_cast<float>(s.targetPercent);
  dialog.objectMode = s.eachPartSeparately ? 0 : 1;
  int result = IDCANCEL;
  {
    // The inner block ends the guard as soon as the modal loop returns, before the loudness
    // command is posted.
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  if (dialog.loudnessAsked) {
    // Posting queues the command, so this function returns false and the normalise call can unwind
    // before the main window handles it.
    if (CWnd* main = AfxGetMainWnd()) ::PostMessage(main->GetSafeHwnd(), WM_COMMAND, kLoudnessAdaptionCommand, 0);
    return false;
  }
  if (result != IDOK) return false;
  s.targetPercent = dialog.percent;
  s.eachPartSeparately = dialog.objectMode == 0;
  return true;
}

}  // namespace rx
