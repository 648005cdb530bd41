#pragma once
// A plain top-level window with the focus, under a dialog a test opens:
// what reaches it from the keyboard once the dialog has gone.
#include <chrono>
#include <memory>
#include <thread>

#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

class WindowBelow {
 public:
  WindowBelow()
      : hwnd_(CreateWindowEx(0, "STATIC", "below", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr)) {
    if (hwnd_ == nullptr) return;
    SetActiveWindow(hwnd_);
    SetFocus(hwnd_);
    spy_ = std::make_unique<rx::ui::testing::MessageSpy>(hwnd_);
  }
  ~WindowBelow() {
    spy_.reset();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  WindowBelow(const WindowBelow&) = delete;
  WindowBelow& operator=(const WindowBelow&) = delete;

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // Gives input a test's timers still hold a moment to arrive, then counts
  // the key messages the window received.
  int KeyMessagesAfterDraining() {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      rx::ui::testing::Pump();
    }
    return spy_ ? spy_->Count(WM_KEYDOWN) + spy_->Count(WM_KEYUP) + spy_->Count(WM_CHAR) : -1;
  }

 private:
  HWND hwnd_;
  std::unique_ptr<rx::ui::testing::MessageSpy> spy_;
};
