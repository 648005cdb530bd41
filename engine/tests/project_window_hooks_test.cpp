/*
 * Checks that four calls to the project windows give a default answer while no handler is
 * installed, and reach an installed handler exactly once with their arguments unchanged. The
 * fixture saves the shared hook table, empties the four entries and puts the table back
 * afterwards. Each row of the test's table makes its call, installs a handler that writes its
 * arguments as text into a common list, and calls again. The handlers stay installed after the
 * loop, which the closing checks with a null project rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// The engine asks the project windows through the shell's hooks. Without
// them it gets what a program without windows answers; with them each call
// reaches the handler once, with the caller's arguments.
class ProjectWindowHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the entries are emptied, or the restore would bring back
    // empty ones.
    saved_ = GetShellHooks();
    ShellHooks& h = GetShellHooks();
    h.refreshProjectWindow = nullptr;
    h.centerSectionOn = nullptr;
    h.widenVisibleTracks = nullptr;
    h.forgetProjectInViews = nullptr;
  }
  // The installed handlers refer to locals of the test body, so none may stay in the table once
  // the test has ended.
  void TearDown() override { GetShellHooks() = saved_; }
  ShellHooks saved_;
};

TEST_F(ProjectWindowHooks, EachCallAnswersAsWithoutWindowsUntilItsHandlerTakesItOnce) {
  auto project = std::make_unique<ProjektInfo>();
  ProjektInfo* p = project.get();
  std::vector<std::string> calls;
  ShellHooks& h = GetShellHooks();
  struct Case {
    const char* what;
    std::function<void()> install;
    std::function<long long()> call;  // the answer the caller sees
    long long without;                // its answer without a handler
    long long with;                   // with the recording handler
    std::string recorded;
  };
  const Case cases[] = {
      {"repaint", [&] { h.refreshProjectWindow = [&](ProjektInfo* q, int f) {
                          calls.push_back("repaint " + std::to_string(q == p) + " " + std::to_string(f));
                          return 7;
                        }; },
       [&] { return static_cast<long long>(RefreshProjectWindowOf(p, 3)); }, 0, 7, "repaint 1 3"},
      {"centre", [&] { h.centerSectionOn = [&](ProjektInfo* q, int64_t at) {
                         // The position passed, 123456789012, does not fit in 32 bits, so a
                         // narrowing on the way would show in the recorded text.
                         calls.push_back("centre " + std::to_string(q == p) + " " + std::to_string(at));
                         return true;
                       }; },
       [&] { return static_cast<long long>(CenterSectionsOn(p, 123456789012LL)); }, 0, 1, "centre 1 123456789012"},
      {"widen", [&] { h.widenVisibleTracks = [&](ProjektInfo* q, int track) {
                        calls.push_back("widen " + std::to_string(q == p) + " " + std::to_string(track));
                      }; },
       [&] { WidenVisibleTracksTo(p, 5); return 0LL; }, 0, 0, "widen 1 5"},
      {"forget", [&] { h.forgetProjectInViews = [&](ProjektInfo* q) {
                         calls.push_back("forget " + std::to_string(q == p));
                       }; },
       [&] { ForgetProjectInViews(p); return 0LL; }, 0, 0, "forget 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    EXPECT_EQ(c.call(), c.without);
    EXPECT_TRUE(calls.empty());
    c.install();
    EXPECT_EQ(c.call(), c.with);
    // Comparing with a list of one catches a missing call, a doubled one and a changed argument
    // alike.
    EXPECT_EQ(calls, std::vector<std::string>{c.recorded});
  }
  // No project: no handler is bothered.
  calls.clear();
  EXPECT_EQ(RefreshProjectWindowOf(nullptr, 1), 0);
  EXPECT_FALSE(CenterSectionsOn(nullptr, 0));
  WidenVisibleTracksTo(nullptr, 0);
  ForgetProjectInViews(nullptr);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace rx
