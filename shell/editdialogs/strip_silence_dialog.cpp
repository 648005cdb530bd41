/*
 * Asks for two thresholds, a minimum length and a crossfade choice, then strips the silence from
 * the project with them. The dialog loads the stored settings when it is built, takes the fields
 * on OK and stores the settings when it is destroyed. The command copies the choices out before
 * that, and after OK it runs the strip, takes an undo step if something was split and refreshes
 * the window.
 */
#include "shell/editdialogs/strip_silence_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/edit/edit_notify.h"
#include "engine/core/time_texts.h"
#include "engine/project/projects.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kSilence = 277, kSignal = 278, kMinimum = 102, kCrossfade = 578;
constexpr int kCutObjectsTextId = 557;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Strip Silence", 220, 110);
  Static(t, 1277, "Silence threshold (dB):", 8, 10, 110);
  Edit(t, kSilence, 130, 8, 60);
  Static(t, 1278, "Signal threshold (dB):", 8, 28, 110);
  Edit(t, kSignal, 130, 26, 60);
  Static(t, 1102, "Minimum length:", 8, 46, 110);
  Edit(t, kMinimum, 130, 44, 80);
  Check(t, kCrossfade, "Split with crossfade", 8, 64, 150);
  OkCancel(t, 88);
  Register(kStripSilenceDialog, std::move(t));
}

// A missing project or a rate that is not positive counts as 44100, so the length field gets a
// usable rate.
int Rate(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

}  // namespace

CStripSilence::CStripSilence(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kStripSilenceDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {
  LoadStripSilenceSettings();
  settings = GetStripSilenceSettings();
  // The crossfade choice is not part of the stored settings; it starts from the project settings
  // each time, and a change made here goes no further than this run.
  crossfade = GetProjectSettings().autoCrossfade;
}

CStripSilence::~CStripSilence() {
  // Runs after a cancel too, but the fields are taken over only in OnOK, so the settings loaded by
  // the constructor are then written back unchanged.
  GetStripSilenceSettings() = settings;
  (void)SaveStripSilenceSettings();
}

BOOL CStripSilence::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", settings.silenceDb);
  ::SetDlgItemText(d, kSilence, text);
  std::snprintf(text, sizeof text, "%.1f", settings.signalDb);
  ::SetDlgItemText(d, kSignal, text);
  minimum_.SubclassDlgItem(kMinimum, this);
  // The field is given its rate before its position. It counts in samples while the settings hold
  // milliseconds: at a rate of 44100, 1000 ms stands as 44100.
  minimum_.Setup(Rate(project_));
  minimum_.SetPosition(MsToSamples(project_, settings.minLengthMs));
  ::CheckDlgButton(d, kCrossfade, crossfade ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CStripSilence::OnOK() {
  HWND d = GetSafeHwnd();
  (void)TakeStripThresholds(&settings, std::strtod(::GetDlgItemString(d, kSilence).c_str(), nullptr),
                            std::strtod(::GetDlgItemString(d, kSignal).c_str(), nullptr));
  // The conversion yields 64 bits; clamping keeps a very long time from overflowing the int.
  settings.minLengthMs = static_cast<int>(std::clamp<int64_t>(SamplesToMs(project_, minimum_.GetPosition()), 0, INT32_MAX));
  crossfade = ::IsDlgButtonChecked(d, kCrossfade) == BST_CHECKED;
  EndDialog(IDOK);
}

int RunStripSilenceCommand(ProjektInfo* project) {
  if (project == nullptr) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  int result = IDCANCEL;
  StripSilenceSettings chosen;
  bool crossfade = false;
  {
    CStripSilence dialog(project);
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
    // Copied out inside the block, because dialog and guard both end with it, before the strip
    // starts.
    chosen = dialog.settings;
    crossfade = dialog.crossfade;
  }
  if (result != IDOK) return 0;
  const int splits = StripSilence(project, chosen, crossfade);
  if (splits > 0) CreateUndoProjekt(project, kCutObjectsTextId, 0, 0, 0);
  (void)RefreshProjectWindow(project, 3);
  return splits;
}

}  // namespace rx
