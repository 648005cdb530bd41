// The rack's answers while it has no modules: the editors that live in
// rack modules see -1, and page requests only reach an open rack.
#include <gtest/gtest.h>

#include "effects/restoration/restoration_effects.h"
#include "effectui/rack/effect_rack.h"
#include "effectui/services/effdlg_registry.h"

namespace {

TEST(EffectRackTest, ModulesAnswerMinusOneAndPagesReachOnlyAnOpenRack) {
  CCompoundDenoisDehiss compound(203);
  ASSERT_EQ(compound.CreateEngineInterface(), 0);
  CAudioEffect* chain = &compound;
  EffectDialogContext request;
  request.chainSlot = &chain;
  // No rack: the denoiser's editor cannot be shown.
  EXPECT_EQ(compound.Interface()->OpenDenoiserPage(&request, compound.Denoiser()), -1);
  rx::ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
  rx::RefreshAudioFXRack(0, 0);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 0);

  ASSERT_TRUE(rx::ShowEffectRack(0, 700, 0, 0));
  EXPECT_EQ(compound.Interface()->OpenDenoiserPage(&request, compound.Denoiser()), -1);
  EXPECT_EQ(compound.Interface()->OpenDehisserPage(&request, compound.Dehisser()), -1);
  EXPECT_EQ(rx::ShowEffectRackModule(nullptr, 11), -1);
  rx::ShowAudioFXPage(nullptr, nullptr, 0, 1, -1);
  rx::RefreshAudioFXRack(0, 0);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 2);
  rx::CloseEffectRack();
  EXPECT_EQ(ShowRackModule(&request, 10), -1);
  EXPECT_EQ(rx::EffectRackRefreshCount(), 0);
}

}  // namespace
