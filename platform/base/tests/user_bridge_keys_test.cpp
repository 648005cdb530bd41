// The playback thread asks the user bridge for the escape key and for its
// thread on every refill: the scripted bridge the tests install answers
// without a lock, as the program's own does, so that a refill measured
// under it counts only its own locks, and still answers right.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/userbridge.h"
#include "platform/testing/realtime_scope.h"

namespace rx::platform {
namespace {

TEST(ScriptedUserBridgeKeys, KeyAndThreadChecksTakeNoLockAndAnswerRight) {
  ScriptedUserBridge bridge;
  bridge.SetUiThreadToCurrent();
  bridge.SetKeyDown(0x1B, true);
  bridge.SetKeyDown(0x10, true);
  bridge.SetKeyDown(0x10, false);
  bridge.SetKeyDown(300, true);  // out of range: ignored
  struct Case {
    int key;
    bool down;
  } cases[] = {{0x1B, true}, {0x10, false}, {0x11, false}, {300, false}, {-1, false}};
  bool otherIsUi = true;
  bool otherSeesEscape = false;
  std::thread other([&] {
    testing::RealtimeScope rt;
    otherIsUi = bridge.IsUiThread();
    otherSeesEscape = bridge.IsKeyDown(0x1B);
    EXPECT_EQ(rt.MutexLocks(), 0u);
  });
  other.join();
  EXPECT_FALSE(otherIsUi);
  EXPECT_TRUE(otherSeesEscape);
  testing::RealtimeScope rt;
  EXPECT_TRUE(bridge.IsUiThread());
  for (const Case& c : cases) EXPECT_EQ(bridge.IsKeyDown(c.key), c.down) << c.key;
  EXPECT_EQ(rt.MutexLocks(), 0u);
}

}  // namespace
}  // namespace rx::platform
