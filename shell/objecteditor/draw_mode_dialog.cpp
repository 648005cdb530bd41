#include "shell/objecteditor/draw_mode_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/controls.h"
#include "shell/frame/window_placement.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"

namespace rx {
namespace {

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Display / Object characteristics in virtual Projects", 240, 92);
  Frame(t, 1175, 4, 4, 232, 40);
  Static(t, 1180, "Colour waveform", 8, 6, 100);
  Static(t, 1185, "Segment length (ms):", 12, 24, 90);
  Edit(t, kDrawModeSegmentEdit, 110, 22, 50);
  Check(t, kDrawModeBackgroundCheck, "Draw background", 8, 50, 120);
  Push(t, IDOK, "OK", 74, 72, 50);
  Push(t, IDCANCEL, "Cancel", 130, 72, 50);
  Push(t, 57670, "&Help", 186, 72, 50);
  Register(kDrawModeDialog, std::move(t));
}

}  // namespace

CDrawMode::CDrawMode(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kDrawModeDialog, parent, BDF_PROGRAM_DEFAULT),
      segmentMs(ColourIntervalMs()),
      // The project's set (its derived sets 2 and 3 count as 0 and 1);
      // without a project the second set.
      editedSet(project == nullptr ? 1 : ((project->pi_ViewOptionSet > 1 ? project->pi_ViewOptionSet - 2 : project->pi_ViewOptionSet) == 0 ? 0 : 1)),
      drawBackground((ViewOptionWords()[editedSet] & kDrawModeBackgroundBit) != 0),
      project_(project) {}

BOOL CDrawMode::OnInitDialog() {
  CDialog::OnInitDialog();
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(segmentMs));
  ::SetDlgItemText(GetSafeHwnd(), kDrawModeSegmentEdit, text);
  ::CheckDlgButton(GetSafeHwnd(), kDrawModeBackgroundCheck, drawBackground ? BST_CHECKED : BST_UNCHECKED);
  (void)CenterWindowOnScreen(this);
  return TRUE;
}

void CDrawMode::OnOK() {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), kDrawModeSegmentEdit);
  char* end = nullptr;
  errno = 0;
  const double typed = std::strtod(text.c_str(), &end);
  // Text that holds no number keeps the length; any number is held to the bounds.
  if (end != text.c_str() && errno == 0) segmentMs = static_cast<int32_t>(std::clamp(typed, 10.0, 10000.0));
  drawBackground = ::IsDlgButtonChecked(GetSafeHwnd(), kDrawModeBackgroundCheck) == BST_CHECKED;
  EndDialog(IDOK);
}

BOOL RunDisplayOptions(ProjektInfo* project) {
  RegisterStandardControls();
  RegisterTemplate();
  CDrawMode dialog(project, nullptr);
  int result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  if (result != IDOK) return FALSE;
  const bool changed = dialog.segmentMs != ColourIntervalMs();
  SetColourIntervalMs(dialog.segmentMs);
  // The dialog owns this bit alone; the set's other options stay.
  uint32_t& words = ViewOptionWords()[dialog.editedSet];
  words = dialog.drawBackground ? words | kDrawModeBackgroundBit : words & ~kDrawModeBackgroundBit;
  // Data of another length no longer fits: all of it is made anew.
  if (IsColourWaveformOn()) UpdateAllColourData(changed);
  if (SysBase != nullptr) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
      (void)RefreshProjectWindow(p, 3);
    }
  }
  return TRUE;
}

}  // namespace rx
