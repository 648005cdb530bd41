// Graph-data requests and graphic-context registrations of the interface
// bases.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "effects/framework/afx_interface.h"
#include "platform/testing/realtime_scope.h"

namespace {

struct Drawer : CAFXGraphicContextInterface {};

TEST(GraphRequests, ServedOnlyWhileTheInterfaceHasUsers) {
  Drawer d;
  d.SetInterfaceMask(4);
  ASSERT_EQ(d.RegisterGraphicContext(0, 1, 2048), 0);
  uint32_t size = 0;
  // No users: activation changes nothing and no block is handed out.
  EXPECT_EQ(d.ActivateGraphicRequests(), 0);
  EXPECT_FALSE(d.IsGraphicDataActive(0));
  EXPECT_EQ(d.GetGraphicDataBuffer(0, 0, &size), nullptr);
  d.AddUser();
  d.ActivateGraphicRequests();
  EXPECT_TRUE(d.IsGraphicDataActive(0));
  EXPECT_NE(d.GetGraphicDataBuffer(0, 0, &size), nullptr);
  EXPECT_EQ(size, 2048u);
  d.DeactivateGraphicRequests();
  EXPECT_FALSE(d.IsGraphicDataActive(0));
  // A release that finds users marks the object instead of deleting it.
  EXPECT_EQ(d.HasUsers(), 1);
  EXPECT_TRUE(d.IsReleasePending());
}

TEST(GraphRequests, RegistrationsReplaceAndUnregister) {
  Drawer d;
  d.AddUser();
  d.SetInterfaceMask(4);
  // One key twice: one registration and one request.
  ASSERT_EQ(d.RegisterGraphicContext(7, 3, 64), 0);
  ASSERT_EQ(d.RegisterGraphicContext(7, 1, 128), 0);
  EXPECT_EQ(d.RegistrationCount(), 1);
  EXPECT_EQ(d.RequestCount(), 1);
  uint32_t size = 0;
  EXPECT_NE(d.GetGraphicDataBuffer(7, 0, &size), nullptr);
  EXPECT_EQ(size, 128u);
  // Size 0: registered, but never a request and never active.
  ASSERT_EQ(d.RegisterGraphicContext(8, 1, 0), 0);
  EXPECT_EQ(d.RequestCount(), 1);
  d.ActivateGraphicRequests();
  EXPECT_FALSE(d.IsGraphicDataActive(8));
  EXPECT_TRUE(d.IsGraphicDataActive(7));
  // Unregistering reports success, and a key not registered fails.
  EXPECT_EQ(d.UnregisterGraphicContext(7), 0);
  EXPECT_EQ(d.UnregisterGraphicContext(7), -2);
  EXPECT_EQ(d.RequestCount(), 0);
  EXPECT_EQ(d.GetGraphicDataBuffer(7, 0, &size), nullptr);
}

TEST(GraphRequests, HandlesSurviveTheRemovalOfEarlierRequests) {
  Drawer d;
  d.AddUser();
  d.SetInterfaceMask(4);
  const int first = d.AddRequest(16, 0);
  const int second = d.AddRequest(32, 0);
  ASSERT_EQ(d.ActivateRequest(second), 0);
  ASSERT_EQ(d.RemoveRequest(first), 0);
  EXPECT_TRUE(d.IsRequestActive(second));
  uint32_t size = 0;
  EXPECT_NE(d.GetRequestBuffer(second, &size), nullptr);
  EXPECT_EQ(size, 32u);
  // Unknown handles: nothing is deactivated, -2.
  EXPECT_EQ(d.RemoveRequest(first), -2);
  EXPECT_EQ(d.ActivateRequest(second + 5), -2);
  EXPECT_TRUE(d.IsRequestActive(second));
  EXPECT_EQ(d.DeactivateRequest(second + 5), -2);
}

TEST(GraphRequests, ADialogScopeServesRequestsWhileItIsOpen) {
  Drawer d;
  ASSERT_EQ(d.RegisterGraphicContext(0, 1, 2048), 0);
  {
    GraphUserScope dialog(&d);
    d.ActivateGraphicRequests();
    EXPECT_TRUE(d.IsGraphicDataActive(0));
    d.DeactivateGraphicRequests();
  }
  EXPECT_EQ(d.HasUsers(), 0);
  d.ActivateGraphicRequests();
  EXPECT_FALSE(d.IsGraphicDataActive(0));
}

TEST(GraphRequests, AKindOutsideTheMaskIsNeverActive) {
  Drawer d;
  d.AddUser();
  d.SetInterfaceMask(1);
  const int r = d.AddRequest(16, 0);
  EXPECT_EQ(d.ActivateRequest(-1), -2);
  EXPECT_FALSE(d.IsRequestActive(r));
  EXPECT_EQ(d.DrawGraphic(0, nullptr, nullptr, nullptr, 0), -3);
}

// A dialog re-registers its graph (freeing the old block) while blocks
// write into it: the registration waits for the write to end, the block
// never waits and writes only into a live block (the address sanitizer
// sees any write after the free).
TEST(GraphRequests, ARegistrationWaitsForTheBlockThatWritesTheGraph) {
  Drawer d;
  d.AddUser();
  d.SetInterfaceMask(4);
  ASSERT_EQ(d.RegisterGraphicContext(0, 1, 2048), 0);
  d.ActivateGraphicRequests();
  {
    std::atomic<bool> registered{false};
    std::thread dialog;
    {
      rx::testing::RealtimeScope rt;
      const Drawer::GraphicDataWrite write(&d, 0);
      ASSERT_NE(write.Data(), nullptr);
      ASSERT_EQ(write.Size(), 2048u);
      EXPECT_EQ(rt.Violations(), 0u);
      dialog = std::thread([&] {
        EXPECT_EQ(d.RegisterGraphicContext(0, 1, 1024), 0);
        registered = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(registered.load()) << "the block's graph was freed under it";
      std::memset(write.Data(), 0x5a, write.Size());
    }
    dialog.join();
    EXPECT_TRUE(registered.load());
  }
  // The new registration is inactive until play starts it again; while the
  // settings side holds the registrations a block gets nothing.
  EXPECT_EQ(Drawer::GraphicDataWrite(&d, 0).Data(), nullptr);
  d.ActivateGraphicRequests();
  EXPECT_EQ(Drawer::GraphicDataWrite(&d, 0).Size(), 1024u);

  std::atomic<bool> stop{false};
  std::atomic<int> writes{0};
  uint64_t violations = 0;
  std::thread block([&] {
    while (!stop.load()) {
      rx::testing::RealtimeScope rt;
      {
        const Drawer::GraphicDataWrite write(&d, 0);
        if (write.Data() != nullptr) {
          std::memset(write.Data(), writes.load() & 0xff, write.Size());
          ++writes;
        }
      }
      violations += rt.Violations();
    }
  });
  // On a loaded machine the block's thread may not run at all for a while:
  // past the first 2000 rounds each round gives it the processor, and only a
  // block that never gets a write in 20 s counts as a failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int k = 0; k < 2000 || writes.load() < 100; ++k) {
    ASSERT_EQ(d.RegisterGraphicContext(0, 1, k % 2 ? 512 : 4096), 0);
    d.ActivateGraphicRequests();
    if (k >= 2000) {
      std::this_thread::yield();
      if (std::chrono::steady_clock::now() > deadline) break;
    }
  }
  stop = true;
  block.join();
  EXPECT_GE(writes.load(), 100);
  EXPECT_EQ(violations, 0u);
}

}  // namespace
