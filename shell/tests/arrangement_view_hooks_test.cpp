// The colour chooser the arrangement's object commands open through the
// view's hooks: it opens on the object's colour, so that OK without a
// choice keeps that colour, and Cancel gives nothing back.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/edit/arr_hooks.h"
#include "platform/ui/dlg/choosers.h"
#include "platform/ui/testing/fixture.h"
#include "shell/view/arrangement_view_hooks.h"

namespace rx {
namespace {

class ArrangementViewHooks : public ui::testing::WindowTest {};

TEST_F(ArrangementViewHooks, TheColourChooserOpensOnTheColourItIsGiven) {
  const ArrangementEditHooks kept = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  const auto& choose = GetArrangementEditHooks().chooseColour;
  ASSERT_TRUE(choose);
  struct Case {
    const char* what;
    WPARAM button;
    uint32_t initial;
    bool wantChosen;
  };
  const Case cases[] = {{"OK, a colour", IDOK, 0x00336699, true},
                        {"OK, another colour", IDOK, 0x00FF0010, true},
                        {"Cancel", IDCANCEL, 0x00336699, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int runs = 0;
    OnModalLoop([&](HWND h) {
      ++runs;
      ::SendMessage(h, CHOOSER_RX_PRESS, c.button, 0);
    });
    uint32_t chosen = 0x01020304;
    EXPECT_EQ(choose(nullptr, c.initial, &chosen), c.wantChosen);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(chosen, c.wantChosen ? c.initial : 0x01020304u);
  }
  GetArrangementEditHooks() = kept;
}

}  // namespace
}  // namespace rx
