// The peer table of the inter-program sync messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

TEST(CmSync, PeerTableHoldsTenAndSyncCanBeSwitchedOff) {
  std::vector<int> ids;
  std::vector<std::pair<int, std::string>> got;
  for (int i = 0; i < 11; ++i) {
    ids.push_back(RegisterCmSyncPeer(1, false, [&](int code, const std::string& text) {
      got.emplace_back(code, text);
      return true;
    }));
  }
  EXPECT_EQ(ids.back(), 0);  // the eleventh finds no place
  EXPECT_EQ(GetCmSyncPeers().size(), 10u);
  NotifyPeersEditClosed("/a/b/Take.wav");
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], (std::pair<int, std::string>{CM_EDIT_CLOSED, "/a/b/Take.HDP"}));
  got.clear();
  SetCmSyncEnabled(false);
  NotifyPeersFileSaved("/a/Take.wav");
  EXPECT_TRUE(got.empty());
  SetCmSyncEnabled(true);
  // The project model reaches the peers through the shell hook.
  InstallCmSyncShellHook();
  GetShellHooks().notifyPeersEditClosed("/x/Edit.wav");
  GetShellHooks().notifyPeersEditClosed = nullptr;
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0].second, "/x/Edit.HDP");
  for (int id : ids) UnregisterCmSyncPeer(id);
  EXPECT_TRUE(GetCmSyncPeers().empty());
}

}  // namespace
}  // namespace rx
