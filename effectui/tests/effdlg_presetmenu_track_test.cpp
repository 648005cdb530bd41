// The effect preset menu tracked as a popup of the window layer, chosen with
// the keyboard.
#include <gtest/gtest.h>

#include <string>

#include "effectui/rack/preset_menus.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"

namespace {

// Presets P0, P1 and P2 each hold one value equal to their index, so a chosen menu id can be
// traced back to a single preset.
class ThreePresets : public CAudioEffect {
 public:
  ThreePresets() : CAudioEffect(0, 0x3) {
    SetEffectIdField(500);
    AddParameter(0, "value", 0.0f, 10.0f, 0.0f, 0);
    for (int i = 0; i < 3; ++i) {
      const float v = static_cast<float>(i);
      AddPresetValues(("P" + std::to_string(i)).c_str(), &v, 1);
    }
  }
};

TEST(EffectPresetMenuTracking, KeyboardChoiceReturnsThePresetsId) {
  ThreePresets effect;
  EffectPresetMenuRequest request;
  request.effect = &effect;
  request.menu = CreatePopupMenu();
  request.leading[0] = {"Load...", 10, 0};
  request.leading[1] = {"Save...", 11, 0};
  request.leading[2] = {nullptr, 0, MF_SEPARATOR};
  // Presets take ids from here in order: P0 is 1000 and P1 is 1001, clear of the leading items' 10
  // and 11.
  request.firstId = 1000;
  request.lastId = 1999;
  request.at = POINT{400, 300};
  // This default outlives the call, so it is set back to 0 after the menu closes.
  SetPresetMenuDefaultItem(1000);
  int loops = 0;
  rx::ui::win::SetModalLoopHook([&loops](HWND popup) {
    ++loops;
    // Load, Save, then over the separator to P1 and P2.
    for (int i = 0; i < 4; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(ShowEffectPresetMenu(&request), 1001u);
  // The hook holds a reference to the local loops and must be gone before the test returns.
  rx::ui::win::SetModalLoopHook(nullptr);
  SetPresetMenuDefaultItem(0);
  EXPECT_EQ(loops, 1);
  EXPECT_TRUE(GetMenuState(request.menu, 1000, MF_BYCOMMAND) & MF_DEFAULT);
  DestroyMenu(request.menu);
}

}  // namespace
