#pragma once
// GoogleTest fixture for window tests: a clean environment per test, a
// modal-loop watchdog, and every window destroyed afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/testing/harness.h"

namespace rx::ui::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEnvironment();
    guard_ = std::make_unique<ModalGuard>();
  }
  void TearDown() override {
    EXPECT_EQ(guard_->watchdogFired(), 0) << "a modal loop was never ended";
    guard_.reset();
    DestroyAllWindows();
    Pump();
  }
  // Replaces the default guard (no action) with one that runs `action`.
  void OnModalLoop(std::function<void(HWND)> action, unsigned watchdogMs = 3000) {
    guard_ = std::make_unique<ModalGuard>(std::move(action), watchdogMs);
  }
  ModalGuard& guard() { return *guard_; }

 private:
  std::unique_ptr<ModalGuard> guard_;
};

}  // namespace rx::ui::testing
