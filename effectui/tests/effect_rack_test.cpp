// The section window's side of the rack: page requests only reach an open
// section window, and while it is open the engine effects' editors (their
// rack modules) open the rack on the request's chain.
#include <gtest/gtest.h>

#include "effects/restoration/restoration_effects.h"
#include "effectui/rack/effect_rack.h"
#include "effects/framework/effdlg_registry.h"
#include "effectui/tests/rack_fixture.h"

namespace {

class EffectRackTest : public rx::rack_test::RackTest {};

TEST_F(EffectRackTest, ModuleRequestsOpenTheRackAndPagesReachOnlyAnOpenRack) {
  UseSkin("[audiofxrack]\r\nborder=0,0,200,30\r\nOKBtn=5,5,45,20\r\n");
  CCompoundDenoisDehiss compound(203);
  ASSERT_EQ(compound.CreateEngineInterface(), 0);
  CAudioEffect* chain = &compound;
  EffectDialogContext request;
  request.chainSlot = &chain;
  // No section window: the denoiser's editor cannot be shown.
  EXPECT_EQ(compound.Interface()->OpenDenoiserPage(&request, compound.Denoiser()), -1);
  rx::ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
  rx::RefreshAudioFXRack(0, 0);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 0);

  ASSERT_TRUE(rx::ShowEffectRack(0, 700, 0, 0));
  // The rack runs modally on the compound chain; its OK button ends it.
  int racks = 0;
  OnModalLoop([&](HWND) {
    rx::CAudioFXRack* rack = rx::GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->Chain(), &compound);
    ++racks;
    rx::rack_test::ClickControl(rack->FrameButton(rx::CAudioFXRack::kOKBtn));
  });
  EXPECT_EQ(compound.Interface()->OpenDenoiserPage(&request, compound.Denoiser()), IDOK);
  EXPECT_EQ(compound.Interface()->OpenDehisserPage(&request, compound.Dehisser()), IDOK);
  EXPECT_EQ(racks, 2);
  EXPECT_EQ(rx::ShowEffectRackModule(nullptr, 11), -1);
  rx::ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
  rx::RefreshAudioFXRack(0, 0);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 2);
  rx::CloseEffectRack();
  EXPECT_EQ(ShowRackModule(&request, 10), -1);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 0);
  EXPECT_EQ(racks, 2);
}

}  // namespace
