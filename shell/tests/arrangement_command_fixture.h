#pragma once
// A project frame for tests of the arrangement's menu commands: the range
// edits installed and the menu's enabling rules switched on as the program
// starts with them, the settings flags put back when the test ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/edit/arr_range_edits.h"
#include "engine/services/settings_flags.h"
#include "shell/document/vel4_doc.h"
#include "shell/tests/project_frame_fixture.h"

namespace rx {

class ArrangementCommandTest : public ProjectFrameTest {
 protected:
  using ProjectFrameTest::ProjectFrameTest;
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    InstallArrangementRangeEdits();
    flags1_ = GetSettingsFlags(1);
    SetSettingsFlags(1, flags1_ | kFlagsEnablingRules);
  }
  void TearDown() override {
    SetSettingsFlags(1, flags1_);
    ProjectFrameTest::TearDown();
  }

  uint32_t flags1_ = 0;  // the first settings flags as the test found them
};

// Under a virtual X server, RX_GRAB_SCREEN names a picture of the screen
// with the dialog open (for a look at its layout).
inline void GrabArrangementScreen(const char* what) {
  const char* grab = std::getenv("RX_GRAB_SCREEN");
  if (grab == nullptr) return;
  ui::testing::Pump();
  (void)std::system((std::string("import -window root ") + grab + "-" + what + ".png").c_str());
}

}  // namespace rx
