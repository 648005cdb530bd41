// The refill posts its news through the scripted bridge the tests install:
// a post takes no lock and allocates nothing, and the record still lists
// every post and question in the order they came, past its lock-free room
// and across a clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/base/userbridge.h"
#include "platform/testing/realtime_scope.h"

namespace rx::platform {
namespace {

using Asked = ScriptedUserBridge::Asked;

// The posts' wParams, with a question shown as -1.
std::vector<int64_t> Record(const ScriptedUserBridge& bridge) {
  std::vector<int64_t> out;
  for (const Asked& a : bridge.Questions()) out.push_back(a.kind == Asked::kPosted ? static_cast<int64_t>(a.wParam) : -1);
  return out;
}

TEST(ScriptedUserBridgePosts, APostTakesNoLockAndTheRecordKeepsTheOrder) {
  ScriptedUserBridge bridge;
  EXPECT_FALSE(bridge.PostToMainWindow(1, 0, 0));  // no main window yet
  bridge.SetHasMainWindow(true);
  int handled = 0;
  bridge.OnPost([&](uint32_t, uintptr_t, intptr_t) { ++handled; });
  std::thread other([&] {
    (void)bridge.PostToMainWindow(1, 0, 0);
    testing::RealtimeScope rt;
    for (uintptr_t i = 1; i <= 3; ++i) EXPECT_TRUE(bridge.PostToMainWindow(1, i, 0));
    EXPECT_EQ(rt.MutexLocks(), 0u);
    EXPECT_EQ(rt.Allocations(), 0u);
  });
  other.join();
  (void)bridge.MessageBox("between", "", 0);
  (void)bridge.PostToMainWindow(1, 4, 0);
  EXPECT_EQ(Record(bridge), (std::vector<int64_t>{0, 1, 2, 3, -1, 4}));
  EXPECT_EQ(handled, 5);

  bridge.ClearQuestions();
  (void)bridge.PostToMainWindow(1, 5, 0);
  EXPECT_EQ(Record(bridge), (std::vector<int64_t>{5}));
}

TEST(ScriptedUserBridgePosts, PostsBeyondTheLockFreeRoomAreKeptInOrder) {
  ScriptedUserBridge bridge;
  bridge.SetHasMainWindow(true);
  constexpr int64_t kPosts = 40000;  // more than the record holds without its lock
  std::vector<int64_t> expected;
  for (int64_t i = 0; i < kPosts; ++i) {
    if (i == 35000) {
      (void)bridge.MessageBox("late", "", 0);
      expected.push_back(-1);
    }
    ASSERT_TRUE(bridge.PostToMainWindow(1, static_cast<uintptr_t>(i), 0));
    expected.push_back(i);
  }
  EXPECT_EQ(Record(bridge), expected);
}

}  // namespace
}  // namespace rx::platform
