// The skin the program ships (data/bitmaps/Surface.ini and its pictures,
// made by tools/make_surface_skin.py): every control of its rack module is
// made from it, inside the module's pictures.
#include <gtest/gtest.h>

#include "guikit/framework/skin_data.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

// Every lookup here goes through the process-wide skin folder, so it is set before a test body
// runs and replaced afterwards.
class ShippedSkinTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  }
  void TearDown() override {
    // The folder setting outlives this fixture; left in place, later tests in the same process
    // would read the shipped skin.
    SetSkinFolder("");
    WindowTest::TearDown();
  }
};

TEST_F(ShippedSkinTest, TheRackModuleIsMadeFromTheShippedSkin) {
  std::unique_ptr<CDIB> normal, lit;
  ASSERT_NE(LoadSkinImage("rack_module", GetBitmapsFolder().c_str(), &normal), 0);
  ASSERT_NE(LoadSkinImage("rack_module_lit", GetBitmapsFolder().c_str(), &lit), 0);
  CWnd page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, normal->GetWidth(), normal->GetHeight(),
                            nullptr, nullptr));
  for (const char* key : {"Gain", "Level", "Name", "Ratio", "Bypass"}) {
    RECT r{};
    ASSERT_EQ(GetSkinRect("RackModule", key, &r), 1) << key;
    // CopySkinRect returns 0 for a rectangle reaching past its source, so 1 proves the key lies
    // inside the picture. The cut itself is thrown away: the temporary CDIB lives until this
    // statement ends.
    EXPECT_EQ(CopySkinRect(&*std::make_unique<CDIB>(), normal.get(), r.left, r.top, r.right, r.bottom), 1) << key;
  }
  CScaledFader gain;
  CreateSkinScaledFaderFramed(&gain, "Gain", 1, -20.0f, 16, 20, 0, &page, "RackModule", normal.get(), normal.get(),
                              nullptr);
  EXPECT_FLOAT_EQ(gain.ValueAt(gain.GetPos()), -20.0f);
  CScaledPeakMeter level;
  CreateSkinScaledMeterFramed(&level, "Level", 2, JN_PeakMeterCtrl::kBlocks, &page, "RackModule", normal.get(),
                              lit.get(), nullptr);
  // Bar() is raised to the next block, so this needs 0 to land in the last block, not exactly on
  // the track's end.
  level.SetValue(0.0f);
  EXPECT_EQ(level.Bar(), level.Length());
  JN_Static name;
  CreateSkinStaticFramed(&name, "Name", 3, "Compressor", 10, 0, 0, 0, &page, "RackModule", normal.get(), nullptr);
  CJonKnob ratio;
  CreateSkinKnob(&ratio, "Ratio", 4, 120, &page, "RackModule", normal.get(), nullptr);
  // A missing or out-of-range colour key would leave the knob's default, RGB(0, 0, 100).
  EXPECT_EQ(ratio.PointerColour(), RGB(255, 255, 255));
  JN_UniButton bypass;
  EXPECT_EQ(CreateSkinUniButtonWithText(&bypass, "Bypass", 5, JN_UniButton::kToggle, 0, 11, nullptr, &page,
                                        "RackModule", normal.get(), lit.get(), nullptr),
            0);
  // SetTextColor returns the colour it replaces, so this reads the skin's colour and also
  // overwrites it. The fallback passed above was 0, so this value can only come from the skin.
  EXPECT_EQ(bypass.SetTextColor(0), RGB(20, 20, 30));
}

}  // namespace
}  // namespace rx
