// The rack as its user first sees it on the skin the program ships: every
// module in a rack of its kind, switched on, its strip, controls, texts and
// displays pixel for pixel as recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/eq/shared_eq.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/rack_module.h"
#include "effectui/tests/rack_fixture.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

class RackPictures : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    RegisterSimpleEffects();
    // The equalisers draw their curves and grids through the painter the
    // program installs at start.
    eq::InstallSharedEqRuns();
    InstallEqCurvePainter();
    UseShippedSkin();
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_ != nullptr) chain_->Release();
  }
  CAudioEffChain* chain_ = nullptr;
};

TEST_F(RackPictures, EveryModuleOpensAsRecorded) {
  struct Case {
    const char* picture;
    std::vector<TModuleID> modules;
    std::vector<int32_t> effects;
    std::vector<int32_t> members;  // the modules' own effects inside the chain's compounds
  };
  const Case cases[] = {
      {"rack-eq-brilliance-reverb-declipper-compressor",
       {kEQModule, kBrillianceEnhancerModule, kReverbEchoModule, kDeclipperModule, kCompressorAdvancedModule},
       {101, 239, 22, 50, 193, 237},
       {}},
      {"rack-pareq-width-multiband", {kParEQModule, kStereoEnhancerModule, kCompressorMbAdvModule}, {102, 235, 238, 400}, {}},
      {"rack-declick-dehiss", {kDeclickerDecracklerModule, kDehisserModule}, {210, 203}, {211, 201}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CloseAudioFXRack();
    ui::testing::Pump();
    if (chain_ != nullptr) chain_->Release();
    chain_ = CreateAudioEffectChain(c.effects.data(), static_cast<int>(c.effects.size()), nullptr);
    ASSERT_NE(chain_, nullptr);
    // Every effect on, as a user left it.
    for (const std::vector<int32_t>* ids : {&c.effects, &c.members})
      for (int32_t id : *ids) {
        CAudioEffect* e = chain_->FindEffect(id, 8);
        ASSERT_NE(e, nullptr) << id;
        e->SetSwitchFlags(e->GetSwitchFlags() & ~0x3u, true);
      }
    CAudioEffect* slot = chain_;
    ASSERT_TRUE(ShowAudioFXRack(c.modules, &slot));
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->ModuleCount(), static_cast<int>(c.modules.size()));
    rack->UpdateWindow();
    rx::recordedpicture::ExpectRecordedPicture(rack->GetSafeHwnd(), "effectui/tests", c.picture);
  }
}

}  // namespace
}  // namespace rx
