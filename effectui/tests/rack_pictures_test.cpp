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
#include "effectui/graphs/noise_curve_view.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/band_eq_module.h"
#include "effectui/rack/brilliance_module.h"
#include "effectui/rack/compressor_unit.h"
#include "effectui/rack/declick_module.h"
#include "effectui/rack/declipper_unit.h"
#include "effectui/rack/eq_module.h"
#include "effectui/rack/hiss_module.h"
#include "effectui/rack/multiband_module.h"
#include "effectui/rack/noise_module.h"
#include "effectui/rack/rack_module.h"
#include "effectui/rack/reverb_unit.h"
#include "effectui/rack/simulation_module.h"
#include "effectui/rack/stereo_width_module.h"
#include "effectui/tests/rack_fixture.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/tests/recorded_controls.h"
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
    // So does the denoiser's spectrum display.
    InstallDenoiserGraphPainter();
    UseShippedSkin();
  }
  void TearDown() override {
    RackTest::TearDown();
    eq::GetEqCurveHooks() = eq::EqCurveHooks{};  // installed by SetUp; others draw without it
    if (chain_ != nullptr) chain_->Release();
  }
  // The chain of `effects`, each of them and of `members` switched on.
  void MakeChain(const std::vector<int32_t>& effects, const std::vector<int32_t>& members) {
    if (chain_ != nullptr) chain_->Release();
    chain_ = CreateAudioEffectChain(effects.data(), static_cast<int>(effects.size()), nullptr);
    ASSERT_NE(chain_, nullptr);
    for (const std::vector<int32_t>* ids : {&effects, &members})
      for (int32_t id : *ids) {
        CAudioEffect* e = chain_->FindEffect(id, 8);
        ASSERT_NE(e, nullptr) << id;
        e->SetSwitchFlags(e->GetSwitchFlags() & ~0x3u, true);
      }
  }
  CAudioEffChain* chain_ = nullptr;
};

struct RackCase {
  const char* picture;
  std::vector<TModuleID> modules;
  std::vector<int32_t> effects;
  std::vector<int32_t> members;  // the modules' own effects inside the chain's compounds
};

// Every module the shipped skin has a strip for, in racks of up to five.
const RackCase kRacks[] = {
    {"rack-eq-brilliance-reverb-declipper-compressor",
     {kEQModule, kBrillianceEnhancerModule, kReverbEchoModule, kDeclipperModule, kCompressorAdvancedModule},
     {101, 239, 22, 50, 193, 237},
     {}},
    {"rack-pareq-width-multiband", {kParEQModule, kStereoEnhancerModule, kCompressorMbAdvModule}, {102, 235, 238, 400}, {}},
    {"rack-declick-dehiss", {kDeclickerDecracklerModule, kDehisserModule}, {210, 203}, {211, 201}},
    {"rack-denoiser-simulation", {kDenoiserModule, kSpectralSimulationModule}, {353, 363}, {350, 362}},
};

// The rack's picture with its level meters blanked: they show the levels
// the running effect last reported, which a switch off resets.
QImage WithoutMeters(CAudioFXRack* rack) {
  rack->UpdateWindow();
  QImage shot = ui::testing::Snapshot(rack->GetSafeHwnd());
  RECT window{};
  ::GetWindowRect(rack->GetSafeHwnd(), &window);
  for (HWND child = ::GetWindow(rack->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (dynamic_cast<JN_PeakMeterCtrl*>(CWnd::FromHandlePermanent(child)) == nullptr) continue;
    RECT r{};
    ::GetWindowRect(child, &r);
    for (int y = r.top - window.top; y < r.bottom - window.top; ++y)
      for (int x = r.left - window.left; x < r.right - window.left; ++x)
        if (shot.valid(x, y)) shot.setPixel(x, y, 0);
  }
  return shot;
}

// The buttons that switch a module's effects (or its bypass) on and off.
std::vector<CWnd*> SwitchButtons(CAudioFXModule* m) {
  if (auto* x = dynamic_cast<CEQModule*>(m)) return {&x->Power()};
  if (auto* x = dynamic_cast<CCompressorModule*>(m)) return {&x->Power()};
  if (auto* x = dynamic_cast<CDeclipperModule*>(m)) return {&x->Power()};
  if (auto* x = dynamic_cast<CReverbEchoModule*>(m)) return {&x->Power()};
  if (auto* x = dynamic_cast<CDeclickerDecracklerModule*>(m)) return {&x->DeclickerPower(), &x->DecracklerPower()};
  if (auto* x = dynamic_cast<CStereoEnhancerModule*>(m)) return {&x->PowerButton()};
  if (auto* x = dynamic_cast<CCompressorMbAdvModule2*>(m)) return {&x->PowerButton()};
  if (auto* x = dynamic_cast<CDehisserModule*>(m)) return {&x->PowerButton()};
  if (auto* x = dynamic_cast<CBrillianceEnhancerModule*>(m)) return {&x->Bypass()};
  if (auto* x = dynamic_cast<CParEQModule*>(m)) return {&x->ButtonAt(CParEQModule::kPowerSwitch)};
  if (auto* x = dynamic_cast<CDenoiserModule*>(m)) return {&x->ButtonAt(CDenoiserModule::kPowerBtn)};
  if (auto* x = dynamic_cast<CSpectralSimulationModule*>(m))
    return {&x->ButtonAt(CSpectralSimulationModule::kBypassBtn)};
  return {};
}

TEST_F(RackPictures, EveryModuleOpensAsRecorded) {
  for (const RackCase& c : kRacks) {
    SCOPED_TRACE(c.picture);
    CloseAudioFXRack();
    ui::testing::Pump();
    MakeChain(c.effects, c.members);
    CAudioEffect* slot = chain_;
    ASSERT_TRUE(ShowAudioFXRack(c.modules, &slot));
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->ModuleCount(), static_cast<int>(c.modules.size()));
    rack->UpdateWindow();
    rx::recordedpicture::ExpectRecordedPicture(rack->GetSafeHwnd(), "effectui/tests", c.picture);
    rx::recordedcontrols::ExpectRecordedControls(rack->GetSafeHwnd(), "effectui/tests", c.picture);
  }
}

// A module switched off shows it (and its effect is off); switched on
// again it looks exactly as before: texts, lit buttons, knobs and displays
// come back, whichever switch of whichever module it was.
TEST_F(RackPictures, EverySwitchOffAndOnAgainGivesTheModuleBack) {
  int switches = 0;
  for (const RackCase& c : kRacks) {
    CloseAudioFXRack();
    ui::testing::Pump();
    MakeChain(c.effects, c.members);
    CAudioEffect* slot = chain_;
    ASSERT_TRUE(ShowAudioFXRack(c.modules, &slot));
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    for (int at = 0; at < rack->ModuleCount(); ++at) {
      CAudioFXModule* m = rack->ModuleAt(at);
      const std::vector<CWnd*> buttons = SwitchButtons(m);
      EXPECT_FALSE(buttons.empty()) << "module " << m->GetModuleId();
      for (size_t b = 0; b < buttons.size(); ++b) {
        SCOPED_TRACE(testing::Message() << c.picture << ", module " << m->GetModuleId() << ", switch " << b);
        const QImage before = WithoutMeters(rack);
        rack_test::ClickControl(buttons[b]);
        EXPECT_NE(WithoutMeters(rack), before) << "switching off shows nothing";
        rack_test::ClickControl(buttons[b]);
        const QImage after = WithoutMeters(rack);
        EXPECT_EQ(after, before) << "switched on again it looks otherwise";
        if (after != before) {
          ui::testing::SaveSnapshot(before, std::string(c.picture) + "-before-" + std::to_string(at));
          ui::testing::SaveSnapshot(after, std::string(c.picture) + "-after-" + std::to_string(at));
        }
        ++switches;
      }
    }
  }
  EXPECT_EQ(switches, 13);
}

}  // namespace
}  // namespace rx
