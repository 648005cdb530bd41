#include "shell/services/applause_command.h"

#include <utility>
#include <vector>

#include "effects/restoration/applause_arrangement.h"
#include "effects/restoration/applause_detector.h"
#include "effects/restoration/restoration_texts.h"
#include "effectui/services/app_det_gui.h"
#include "engine/core/failure.h"
#include "engine/playback/transport.h"
#include "engine/core/records.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "shell/services/abort_window.h"
#include "engine/core/runtime.h"
#include "shell/services/storage_colourwave.h"

namespace rx {

namespace {

// The arrangement as the dialog plays it: the space bar goes to the
// transport, and the colour display is the views' own switch.
class ShellApplauseProject : public ArrangementApplauseProject {
 public:
  using ArrangementApplauseProject::ArrangementApplauseProject;
  void TogglePlay() override { MySpace(project_); }
  bool ColourWaveformOn() const override { return IsColourWaveformOn(); }
  // What the main frame's command 39829 does for this arrangement.
  void ToggleColourWaveform() override { ToggleColourWaveformDisplay(project_); }
};

}  // namespace

bool RunApplauseRemovalCommand(ProjektInfo* arrangement) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return false;
  ApplauseDetector detector(ApplauseObjectsOfFirstTrack(arrangement));
  ShellApplauseProject project(arrangement);
  project.Refresh();
  auto detect = [&](ApplausePassages* passages) {
    if (!detector.CollectColours()) return false;
    {
      // The spectral scoring reads the audio around every candidate; the
      // user may stop it and keeps what was scored.
      CAbortWindow abort(RestorationText(312, "Analysing"), false, AfxGetMainWnd());
      (void)detector.AnalyseApplause([&] {
        ui::win::PumpMessages();
        return !abort.Cancelled();
      });
    }
    if (!detector.Detect(0.5f, passages)) {
      ShowMessageText(RestorationText(24197, "No applause found.").c_str(), 0x40);
      return false;
    }
    return true;
  };
  auto runDialog = [&] {
    ModalGuard modal(kApplauseDialogModalKind);
    CAppDetGui dialog(&detector, &project, AfxGetMainWnd());
    return dialog.DoModal() == IDOK;
  };
  return RemoveApplauseCommand(&project, &detector, detect, runDialog);
}

}  // namespace rx
