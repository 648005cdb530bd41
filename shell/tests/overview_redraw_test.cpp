// The windows follow the background overview builds: a finished build of a
// wave's overview repaints its window once, on the user-interface thread,
// and after the redraws stop a build repaints nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/project/project_shell.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/view/overview_redraw.h"

namespace rx {
namespace {

class OverviewRedrawTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    kept_ = GetShellHooks().refreshWindow;
    GetShellHooks().refreshWindow = [this](ProjektInfo* p, int mode) { refreshed_.emplace_back(p, mode); };
  }
  void TearDown() override {
    StopOverviewRedraws();
    GetShellHooks().refreshWindow = kept_;
    ProjectTest::TearDown();
  }
  // Builds the wave's overview in the background; true once it is built
  // (within `waitMs`) and what the build posted has run.
  bool Build(ProjektInfo* p, int waitMs) {
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    if (s == nullptr) return false;
    const int64_t before = OverviewBuildsDone();
    ScheduleOverviewUpdate(p, s);
    // The worker runs at the lowest priority: on a loaded machine it may take a while.
    for (int i = 0; i < waitMs / 10 && OverviewBuildsDone() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (OverviewBuildsDone() == before) return false;
    for (int i = 0; i < 20; ++i) {
      ui::testing::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  std::vector<std::pair<ProjektInfo*, int>> refreshed_;
  std::function<void(ProjektInfo*, int)> kept_;
};

TEST_F(OverviewRedrawTest, ABuiltOverviewRepaintsItsWindowOnceOnTheUiThread) {
  ProjektInfo* p = Wave("overview", 50000, 44100, 16, kSiDisk);
  ASSERT_NE(p, nullptr);
  StartOverviewRedraws();
  refreshed_.clear();
  ASSERT_TRUE(Build(p, 10000));
  const std::vector<std::pair<ProjektInfo*, int>> once{{p, 3}};
  EXPECT_EQ(refreshed_, once);
  // Stopped: the worker builds no more, and nothing is repainted.
  StopOverviewRedraws();
  refreshed_.clear();
  EXPECT_FALSE(Build(p, 300));
  EXPECT_TRUE(refreshed_.empty());
}

}  // namespace
}  // namespace rx
