#pragma once
// The plug-in insert menu as a user answers it: keys pressed in the menu a
// click brings up. Main thread only. (Apart from the plug-in host set-up:
// the window harness it needs brings the toolkit's keywords along.)
#include <functional>
#include <vector>

#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"

namespace rx::testing {

// Presses `keys` in the menu that `open` brings up, then Enter; whether a
// menu was up.
inline bool ChooseInMenu(const std::vector<int>& keys, const std::function<void()>& open) {
  bool up = false;
  {
    ui::testing::ModalGuard guard([&](HWND) {
      up = up || GetTrackingMenuWindow() != nullptr;
      for (int k : keys) ui::testing::Key(k);
      ui::testing::Key(VK_RETURN);
    });
    open();
    ui::testing::Pump();
  }
  ui::testing::Pump();
  return up;
}

}  // namespace rx::testing
