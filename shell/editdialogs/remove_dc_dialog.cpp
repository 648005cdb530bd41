/*
 * Shows the DC offset of a range while it is being measured and lets the user set the threshold
 * and the stereo option. RunRemoveDCDialog starts the measurement before the dialog opens; a timer
 * in the dialog polls it, moves the progress bar and fills in both values once it has finished.
 * Threshold and option are held in members and reach the shared settings on OK. The measurement is
 * stopped after the dialog closes, whichever way it was left.
 */
#include "shell/editdialogs/remove_dc_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/lists.h"
#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "shell/frame/window_placement.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kLeftValue = 964, kRightValue = 965, kThreshold = 277, kStereo = 4094, kProgress = 3878;
constexpr int kLeftLabel = 4092, kRightLabel = 4093, kOffsetLabel = 4095;
constexpr UINT_PTR kTimer = 1;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Remove DC offset", 287, 172);
  Frame(t, 971, 4, 4, 279, 70);
  Static(t, 970, "Analyze", 8, 6, 60);
  Static(t, kOffsetLabel, "DC offset", 12, 20, 80);
  Static(t, kLeftLabel, "Left channel:", 12, 34, 70);
  Static(t, kLeftValue, "", 90, 34, 80);
  Static(t, kRightLabel, "Right channel:", 12, 48, 70);
  Static(t, kRightValue, "", 90, 48, 80);
  t.items.push_back({kProgressClass, kProgress, "", 12, 60, 260, 8, WS_VISIBLE});
  Frame(t, 972, 4, 78, 279, 66);
  Static(t, 973, "Options", 8, 80, 60);
  Static(t, 1277, "DC offset threshold:", 12, 96, 80);
  Edit(t, kThreshold, 100, 94, 60);
  Check(t, kStereo, "Process stereo channels independently", 12, 114, 200);
  Push(t, IDOK, "&OK", 120, 152, 50);
  Push(t, IDCANCEL, "&Cancel", 176, 152, 50);
  Push(t, 57670, "&Help", 232, 152, 50);
  Register(kRemoveDcDialog, std::move(t));
}

}  // namespace

// Keeps the measurement as a bare pointer, so its owner must outlive the dialog. A null target
// means there is nothing to measure.
CRemoveDC::CRemoveDC(DcMeasurement* measurement, ProjektInfo* target, CWnd* parent)
    : CBeautyDialog(kRemoveDcDialog, parent, BDF_PROGRAM_DEFAULT),
      threshold(GetDcOffsetSettings().thresholdDb),
      stereoSeparately(GetDcOffsetSettings().stereoSeparate),
      measurement_(measurement),
      target_(target) {}

int CRemoveDC::ProgressPosition(int64_t measured, int64_t expected) {
  // Nothing to measure (an empty range or no tracks) would divide by zero.
  if (expected <= 0) return 0;
  // Scales to the 0 to 1024 of the bar: 300 of 1200 gives 256. The clamp keeps a count beyond the
  // expected one at 1024, and multiplying before dividing keeps the fraction.
  return static_cast<int>(std::min<int64_t>(measured, expected) * 1024 / expected);
}

void CRemoveDC::ShowThreshold() {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", threshold);
  ::SetDlgItemText(GetSafeHwnd(), kThreshold, text);
}

BOOL CRemoveDC::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  ShowThreshold();
  ::CheckDlgButton(d, kStereo, stereoSeparately ? BST_CHECKED : BST_UNCHECKED);
  SampleInfo* first = target_ != nullptr ? ListFirstAs<SampleInfo>(&target_->pi_Samples) : nullptr;
  // A single mono track has one offset, so the channel labels, the right value and the stereo
  // option go; the left value remains beside the "DC offset" label.
  if (first != nullptr && first->si_Channels < 2 && ListNextAs(first) == nullptr) {
    for (int id : {kLeftLabel, kRightLabel, kRightValue, kStereo}) ::ShowWindow(::GetDlgItem(d, id), SW_HIDE);
  }
  if (target_ != nullptr) {
    // Polls every 50 ms. Without a target no timer runs, and the two values stay empty.
    SetTimer(kTimer, 50);
  } else {
    ::ShowWindow(::GetDlgItem(d, kProgress), SW_HIDE);
    for (int id : {kOffsetLabel, kLeftLabel, kRightLabel}) ::EnableWindow(::GetDlgItem(d, id), FALSE);
  }
  (void)CenterWindowOnScreen(this);
  return TRUE;
}

void CRemoveDC::OnMeasureTimer() {
  if (measurement_ == nullptr) return;
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kProgress, PBM_SETRANGE32, 0, 1024);
  ::SendDlgItemMessage(d, kProgress, PBM_SETPOS,
                       ProgressPosition(measurement_->Measured(), measurement_->Expected()), 0);
  // The results are read only after the measurement reports its end. Stopping the timer then makes
  // this a single update.
  if (!measurement_->Finished()) return;
  KillTimer(kTimer);
  ::ShowWindow(::GetDlgItem(d, kProgress), SW_HIDE);
  ::SetDlgItemText(d, kLeftValue, FormatDcOffset(measurement_->Left()).c_str());
  ::SetDlgItemText(d, kRightValue, FormatDcOffset(measurement_->Right()).c_str());
}

BOOL CRemoveDC::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kThreshold && HIWORD(wParam) == EN_KILLFOCUS) {
    const std::string text = ::GetDlgItemString(GetSafeHwnd(), kThreshold);
    // A scratch copy takes the new value, so the shared settings stay as they are until OK and a
    // refused value leaves threshold alone.
    DcOffsetSettings s;
    s.thresholdDb = threshold;
    // strtod stops at the unit, so the displayed form, such as "-60.0 dB", can be read back as
    // -60.
    if (SetDcThreshold(&s, std::strtod(text.c_str(), nullptr))) threshold = s.thresholdDb;
    // Rewrites the field in either case, restoring the unit and the one decimal or the earlier
    // value.
    ShowThreshold();
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CRemoveDC::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Other timers go on to the base class; only this id belongs to the measurement.
  if (msg == WM_TIMER && wParam == kTimer) {
    OnMeasureTimer();
    return 0;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CRemoveDC::OnOK() {
  stereoSeparately = ::IsDlgButtonChecked(GetSafeHwnd(), kStereo) == BST_CHECKED;
  DcOffsetSettings& s = GetDcOffsetSettings();
  s.thresholdDb = threshold;
  s.stereoSeparate = stereoSeparately;
  KillTimer(kTimer);
  EndDialog(IDOK);
}

void CRemoveDC::OnCancel() {
  KillTimer(kTimer);
  EndDialog(IDCANCEL);
}

BOOL RunRemoveDCDialog(ProjektInfo* project, int64_t first, int64_t end) {
  RegisterStandardControls();
  RegisterTemplate();
  // Receives first and end by address, so the measurement below uses the bounds as this call
  // leaves them.
  ProjektInfo* target = DcMeasurementSpan(project, &first, &end);
  // Declared ahead of the dialog that points to it, so it is destroyed after it.
  DcMeasurement measurement;
  if (target != nullptr) measurement.Start(target, first, end);
  CRemoveDC dialog(&measurement, target, nullptr);
  int result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  // The worker never outlives the dialog nor reads a project closed after it.
  measurement.Stop();
  ProcessRunFlag.store(1);
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace rx
