// The context an effect dialog names in its caption, set on a real window
// as the dialogs set theirs.
#include <gtest/gtest.h>

#include <string>

#include "effectui/services/effect_dialog_caption.h"
#include "engine/mixing/effect_slots.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace {

TEST(EffectDialogCaption, TheContextIsAppendedOnceToTheWindowsCaption) {
  rx::ui::testing::ResetEnvironment();
  RegisterStandardControls();
  struct Case {
    const char* caption;
    int kind, number;
    const char* expected;
  } cases[] = {
      {"Echo", 3, 2, "Echo - Mixer Track 3"},
      // A caption that already names its context is not extended twice.
      {"Echo - Mixer Track 3", 3, 4, "Echo - Mixer Track 5"},
      {"Echo", 4, -1, "Echo - Mixer Master"},
      {"Echo", 1, -1, "Echo - destructive"},
      {"Echo", 6, 0, "Effect settings for Batch processing"},
      {"Echo", 9, 0, "Echo"},
      // An object context without an object holding the effect names none.
      {"Echo", 2, 0, "Echo - Object Editor"},
  };
  for (const Case& c : cases) {
    HWND w = CreateWindowEx(0, "Static", c.caption, 0, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    rx::SetEffectDialogCaption(w, c.kind, c.number, nullptr);
    char text[256] = {};
    GetWindowText(w, text, sizeof text);
    EXPECT_EQ(std::string(text), c.expected) << c.caption << " " << c.kind;
    DestroyWindow(w);
  }
  rx::SetEffectDialogCaption(nullptr, 3, 0, nullptr);  // no window: nothing
}

}  // namespace
