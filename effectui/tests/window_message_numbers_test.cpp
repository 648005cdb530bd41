// The private window messages and notification codes the effect windows
// trade with their owners: each carries the number its partners (the
// toolkit's controls, the skins' modules, other programs' analyser
// windows) use, so a number off by one loses the message.
#include <gtest/gtest.h>

#include "effectui/analysers/visu_dlg.h"
#include "effectui/beatwizard/bpm_wizard_dialog.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/sonogram_view.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/services/graphic_eq_ctrl.h"
#include "effectui/visual/visu_window.h"

namespace {

TEST(WindowMessageNumbers, EachMessageAndCodeHasItsNumber) {
  const struct {
    const char* name;
    long long value, want;
  } rows[] = {
      {"fader moved", rx::WM_FADER_MOVED, 1230},
      {"vertical fader moved", rx::WM_FADER_MOVED_VERTICAL, 1231},
      {"control under the mouse", rx::WM_CONTROL_UNDER_MOUSE, 1308},
      {"help-assistant section", rx::WM_HELP_ASSISTANT_SECTION, 1178},
      {"curve window to its owner", WM_CURVE_DATA_REQUEST, 1279},
      {"equaliser curve changed", CGraphicEQCtrl::kChangedMessage, 1279},
      {"tempo wizard's own", CDlgBPMWizzard::kWizardMessage, 1279},
      {"analyser ended", WM_ANALYSER_ENDED, 1152},
      {"analyser closed", rx::kVisuMsgClosed, 1152},
      {"analyser moved", rx::kVisuMsgMoved, 1153},
      {"analyser opened", rx::kVisuMsgOpened, 1170},
      {"analyser kind changed", rx::kVisuMsgKindChanged, 1171},
      {"curve changed", HV_Freehand::kNotifyChanged, 1},
      {"curve to reload", HV_Freehand::kNotifyReload, 2},
      {"curve reset", HV_Freehand::kNotifyReset, 4},
      {"inactive window clicked", HV_Freehand::kNotifyInactiveClick, 16},
      {"visible range changed", HV_Freehand::kNotifyRange, 0x4000},
      {"slice regions changing", SD_Freehand::kRegionsChanging, 0x101},
  };
  for (const auto& r : rows) EXPECT_EQ(r.value, r.want) << r.name;
}

}  // namespace
