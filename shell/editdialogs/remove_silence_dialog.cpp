/*
 * Asks on two scroll bars for a level and a length, then has the quiet passages of the project's
 * range marked. The command registers the template, runs the dialog under a modal guard and, after
 * OK, checks the range, takes the undo step and starts the scan, in that order. The accepted
 * values live in one static object that the constructor reads and OnOK writes, so a cancelled
 * dialog leaves them as they were.
 */
#include "shell/editdialogs/remove_silence_dialog.h"

#include "engine/edit/edit_notify.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kLevelBar = 301, kLengthBar = 302;
constexpr int kRemoveSilenceUndoKind = 55;

RemoveSilenceSettings& Remembered() {
  static RemoveSilenceSettings s;
  return s;
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Remove silence", 220, 90);
  Static(t, 1301, "Quiet below (16-bit level):", 8, 8, 200);
  t.items.push_back({"ScrollBar", kLevelBar, "", 8, 20, 204, 10, SBS_HORZ | WS_VISIBLE | WS_TABSTOP});
  Static(t, 1302, "Shortest passage (samples):", 8, 36, 200);
  t.items.push_back({"ScrollBar", kLengthBar, "", 8, 48, 204, 10, SBS_HORZ | WS_VISIBLE | WS_TABSTOP});
  OkCancel(t, 68);
  Register(kRemoveSilenceDialog, std::move(t));
}

}  // namespace

CRemoveSilence::CRemoveSilence(CWnd* parent)
    : CBeautyDialog(kRemoveSilenceDialog, parent, BDF_PROGRAM_DEFAULT), settings(Remembered()) {}

BOOL CRemoveSilence::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kLevelBar, SBM_SETRANGE, 0, kRemoveSilenceLevelMax);
  ::SendDlgItemMessage(d, kLevelBar, SBM_SETPOS, settings.level, TRUE);
  ::SendDlgItemMessage(d, kLengthBar, SBM_SETRANGE, 0, kRemoveSilenceLengthMax);
  ::SendDlgItemMessage(d, kLengthBar, SBM_SETPOS, settings.minimumSamples, TRUE);
  return TRUE;
}

void CRemoveSilence::OnOK() {
  HWND d = GetSafeHwnd();
  // The scan takes these values; they were once bound to the dialog only.
  settings.level = static_cast<int>(::SendDlgItemMessage(d, kLevelBar, SBM_GETPOS, 0, 0));
  settings.minimumSamples = static_cast<int>(::SendDlgItemMessage(d, kLengthBar, SBM_GETPOS, 0, 0));
  Remembered() = settings;
  EndDialog(IDOK);
}

int RunRemoveSilenceCommand(ProjektInfo* project) {
  if (project == nullptr) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  CRemoveSilence dialog;
  int result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  // OnOK has stored the settings by now, so an empty project or a missing range ends the command
  // without losing what the user chose.
  if (result != IDOK || project->pi_Length <= 0) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left >= r.ri_Right) {
    ShowNeedsRangeMessage();
    return 0;
  }
  // The step is taken before the scan so that it holds the range without the new markers. When it
  // fails, or the run flag is 0 by then, no marker is set and the result is 0.
  if (CreateUndoProjektForRange(project, r.ri_Left, r.ri_Right - r.ri_Left, kRemoveSilenceUndoKind) == 0 ||
      ProcessRunFlag.load() == 0) {
    return 0;
  }
  const int set = MarkSilentPassages(project, dialog.settings);
  NotifyMarkersChanged(project, nullptr, 1);
  return set;
}

}  // namespace rx
