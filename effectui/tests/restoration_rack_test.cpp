// The multiband, declick, dehisser and stereo enhancer modules stacked in
// one rack on the skin the program ships: every control finds its key and
// sits inside its own module's strip. Under Xvfb (RX_DIALOG_GRAB=<png>) a
// grab of the screen is kept for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effectui/rack/declick_module.h"
#include "effectui/rack/hiss_module.h"
#include "effectui/rack/multiband_module.h"
#include "effectui/rack/stereo_width_module.h"
#include "effectui/tests/rack_fixture.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

// Builds an effect chain, shows four modules stacked in one rack and checks that the controls
// listed for each lie inside the rectangle their module reports. The chain is made first, its
// effects are switched on, and the rack is then opened on a pointer to it. Control windows and
// strips are compared in the rack's client coordinates. The rack is closed before the chain is
// released.
class RestorationRackTest : public rack_test::RackTest {};

// The window's rectangle in rack client coordinates lies in the strip.
void ExpectInside(CWnd& control, const RECT& strip, const char* what) {
  // A fatal assertion in a void helper returns from the helper alone, so a control without a
  // window is reported and the caller's loop goes on to the next one.
  ASSERT_NE(control.GetSafeHwnd(), nullptr) << what;
  RECT r{};
  control.GetWindowRect(&r);
  // GetWindowRect answers in screen coordinates, while the strip is relative to the rack, so
  // without this step the result would depend on where the rack window stands.
  GetAudioFXRack()->ScreenToClient(&r);
  EXPECT_GE(r.left, strip.left) << what;
  EXPECT_GE(r.top, strip.top) << what;
  EXPECT_LE(r.right, strip.right) << what;
  EXPECT_LE(r.bottom, strip.bottom) << what;
  // A window of zero width could pass the four edge checks above, so the width is tested too.
  EXPECT_GT(r.right, r.left) << what;
}

TEST_F(RestorationRackTest, ShippedSkinPlacesEveryModuleControlInItsStrip) {
  UseShippedSkin();
  static constexpr int32_t kIds[] = {210, 203, 235, 238, 400};
  CAudioEffChain* chain = CreateAudioEffectChain(kIds, 5, nullptr);
  ASSERT_NE(chain, nullptr);
  // These ids are not the list the chain was created from: 235, 238 and 400 are in both, while
  // 211, 221 and 201 are only looked up here. An id that is not found is skipped.
  for (AudioEffectId id : {211, 221, 201, 235, 238, 400})
    if (CAudioEffect* e = chain->FindEffect(id, 8)) e->SetSwitchFlags(0, true);
  CAudioEffect* slot = chain;
  ASSERT_TRUE(ShowAudioFXRack(
      {kDeclickerDecracklerModule, kDehisserModule, kCompressorMbAdvModule, kStereoEnhancerModule}, &slot));
  auto* declick = dynamic_cast<CDeclickerDecracklerModule*>(GetAudioFXRackModule(kDeclickerDecracklerModule));
  auto* hiss = dynamic_cast<CDehisserModule*>(GetAudioFXRackModule(kDehisserModule));
  auto* multiband = dynamic_cast<CCompressorMbAdvModule2*>(GetAudioFXRackModule(kCompressorMbAdvModule));
  auto* stereo = dynamic_cast<CStereoEnhancerModule*>(GetAudioFXRackModule(kStereoEnhancerModule));
  // A cast gives null for an absent module or one of another class; the test must stop here
  // because the table below calls through all four pointers.
  ASSERT_TRUE(declick && hiss && multiband && stereo);

  struct Control {
    CWnd* window;
    const CAudioFXModule* module;
    const char* what;
  };
  const std::vector<Control> controls = {
      {&declick->DeclickerPower(), declick, "declicker power"},
      {&declick->DecracklerPower(), declick, "decrackler power"},
      {&declick->TestButton(), declick, "test"},
      {&declick->SearchButton(), declick, "search"},
      {&declick->DeleteAllButton(), declick, "delete all"},
      {&declick->DeclickerFader(), declick, "declicker fader"},
      {&declick->DecracklerFader(), declick, "decrackler fader"},
      {&declick->MarkerFader(), declick, "marker fader"},
      {&declick->PeakMeter(), declick, "difference meter"},
      {&declick->MarkerMeter(), declick, "marker meter"},
      {&hiss->PowerButton(), hiss, "dehisser power"},
      {&hiss->RemovedHissButton(), hiss, "removed hiss"},
      {&hiss->AdaptiveButton(), hiss, "adaptive"},
      {&hiss->NoiseLevelKnob(), hiss, "noise level"},
      {&hiss->NoiseReductionKnob(), hiss, "noise reduction"},
      {&hiss->AudioTypeTxt(), hiss, "audio type"},
      {&multiband->PowerButton(), multiband, "multiband power"},
      {&multiband->LimiterButton(), multiband, "limiter"},
      {&multiband->BandKnob(2), multiband, "high band"},
      {&multiband->LeftHandle(), multiband, "left split"},
      {&multiband->RightHandle(), multiband, "right split"},
      {&multiband->BandMeter(2), multiband, "high band meter"},
      {&stereo->PowerButton(), stereo, "enhancer power"},
      {&stereo->LinkButton(), stereo, "volume link"},
      {&stereo->LeftVolume(), stereo, "left volume"},
      {&stereo->RightVolume(), stereo, "right volume"},
      {&stereo->MaximizerFader(), stereo, "maximizer"},
      {&stereo->Rings(), stereo, "rings"},
      {&stereo->StereoMeter(), stereo, "stereo meter"},
      {&stereo->RightMeter(), stereo, "right level"},
  };
  for (const Control& c : controls) ExpectInside(*c.window, c.module->Rect(), c.what);
  // The volume scales came with the skin: 0 dB sits inside the track.
  ASSERT_GT(stereo->LeftVolume().PointCount(), 0);
  // Both comparisons are strict, so a 0 dB mark at either end of the track fails.
  EXPECT_GT(stereo->LeftVolume().PositionAt(0.0f), 0);
  EXPECT_LT(stereo->LeftVolume().PositionAt(0.0f), stereo->LeftVolume().TrackLength());

  if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
    declick->DeclickerFader().SetPos(120, TRUE);
    stereo->LeftVolume().SetPos(stereo->LeftVolume().GetPos() - 20, TRUE);
    // Repeated pumping lets the pending messages of the two moved faders be handled before the
    // screen is captured.
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    const std::string command = std::string("import -window root '") + grab + "'";
    // A failed capture is not fatal, so the rack and the chain are still taken down below.
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  CloseAudioFXRack();
  ui::testing::Pump();
  chain->Release();
}

}  // namespace
}  // namespace rx
