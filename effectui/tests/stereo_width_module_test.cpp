// The stereo enhancer module in the real rack window offscreen: the two
// scaled volume faders with and without the link, the volume read-outs,
// power off, and the inverted panorama fader.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/enhancers/multiband_enhancer.h"
#include "effects/framework/control_scales.h"
#include "effects/compute/audible_buffer.h"
#include "effects/compute/master_block_feed.h"
#include "effects/compute/playback_visualisation.h"
#include "effectui/services/rack_stereo_dots.h"
#include "effectui/rack/stereo_width_module.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "effectui/tests/rack_fixture.h"
#include "platform/audio/wave.h"
#include "platform/testing/realtime_scope.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

using rack_test::ClickControl;

// The volume tracks are 108 pixels long, one decibel a pixel: position p
// stands for p - 100 dB. The level meters are 100 pixels high over
// -100..0 dB.
constexpr const char* kSkin =
    "[StereoFX]\r\nborder=0,0,300,140\r\n"
    "PowerBtn=5,5,25,15\r\nPresetBtn=30,5,60,15\r\nResetBtn=65,5,85,15\r\nVolumeLinkBtn=90,5,110,15\r\n"
    "MultibandBtn=115,5,135,15\r\nPresetTxt=140,5,290,15\r\nVolLeftTxt=140,20,190,32\r\nVolRightTxt=195,20,245,32\r\n"
    "volfaderthumb=0,0,10,20\r\n"
    "volleftfader=10,40,128,60\r\nvolleftfaderScale_0=123,8\r\nvolleftfaderScale_1=15,-100\r\n"
    "volrightfader=10,65,128,85\r\nvolrightfaderScale_0=123,8\r\nvolrightfaderScale_1=15,-100\r\n"
    "EnhancerFaderThumb=0,0,10,16\r\nEnhancerFader=10,90,260,106\r\n"
    "PanoramaFaderThumb=0,0,10,16\r\nPanoramaFader=10,110,260,126\r\n"
    "MaximizerFaderThumb=0,0,16,10\r\nMaximizerFader=135,20,151,85\r\n"
    "EnhancerDisplay=160,40,220,85\r\nStereoMeterDisplay=225,40,245,85\r\n"
    "PeakMeterLeft=265,20,275,120\r\nPeakMeterLeftScale_0=20,0\r\nPeakMeterLeftScale_1=120,-100\r\n"
    "PeakMeterRight=280,20,290,120\r\nPeakMeterRightScale_0=20,0\r\nPeakMeterRightScale_1=120,-100\r\n"
    "[audiofxrack]\r\nborder=0,140,300,170\r\nResetBtn=5,145,45,160\r\nCloseBtn=50,145,70,160\r\n";

class StereoWidthModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(kSkin, 300, 180);
    static constexpr int32_t kIds[] = {235};
    chain_ = CreateAudioEffectChain(kIds, 1, nullptr);
    ASSERT_NE(chain_, nullptr);
    enhancer_ = chain_->FindEffect(235, 8);
    ASSERT_NE(enhancer_, nullptr);
    enhancer_->SetSwitchFlags(0, true);
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_ != nullptr) chain_->Release();
  }
  CStereoEnhancerModule* Open() {
    CAudioEffect* chain = chain_;
    if (!ShowAudioFXRack({kStereoEnhancerModule}, &chain)) return nullptr;
    return dynamic_cast<CStereoEnhancerModule*>(GetAudioFXRackModule(kStereoEnhancerModule));
  }
  void Close() {
    CloseAudioFXRack();
    ui::testing::Pump();
  }

  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* enhancer_ = nullptr;
};

// The module opens as its effect stands: the power switch on only while the
// effect is neither off nor bypassed, the multiband and link switches on
// only above one half.
TEST_F(StereoWidthModuleTest, TheModuleOpensAsItsEffectIsSwitched) {
  const struct {
    uint32_t flags;
    float multiband, link;
    int power, multibandOn, linkOn;
  } cases[] = {{0, 1.0f, 0.0f, 1, 1, 0}, {0x2, 0.0f, 1.0f, 0, 0, 1}, {0x1, 1.0f, 1.0f, 0, 1, 1},
               {0, 0.5f, 0.5f, 1, 0, 0},  {0, 0.51f, 0.51f, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << ", " << c.multiband << "/" << c.link);
    enhancer_->SetSwitchFlags(c.flags, true);
    enhancer_->SetParameterValueById(7, c.multiband);
    enhancer_->SetParameterValueById(44, c.link);
    ASSERT_FLOAT_EQ(enhancer_->GetParameterValueById(7), c.multiband);
    CStereoEnhancerModule* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PowerButton().GetCheck(), c.power);
    EXPECT_EQ(m->MultibandButton().GetCheck(), c.multibandOn);
    EXPECT_EQ(m->LinkButton().GetCheck(), c.linkOn);
    Close();
  }
}

TEST_F(StereoWidthModuleTest, LinkedVolumesMoveByTheSameStepAndStopAtTheRange) {
  struct Case {
    const char* name;
    float left, right;
    bool linked, moveLeft;
    float to;
    float leftAfter, rightAfter;
    const char *leftText, *rightText;
  };
  const Case cases[] = {
      {"left leads", -6, -10, true, true, -3, -3, -7, "-3.0", "-7.0"},
      {"right leads", -6, -10, true, false, -7, -3, -7, "-3.0", "-7.0"},
      // The right volume would reach 11 dB: it stops at its maximum, 8.
      {"follower at the end", -6, 5, true, true, 0, 0, 8, "0.0", "8.0"},
      {"unlinked", -6, -10, false, true, -3, -3, -10, "-3.0", "-10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enhancer_->SetParameterValueById(27, c.left);
    enhancer_->SetParameterValueById(30, c.right);
    enhancer_->SetParameterValueById(44, c.linked ? 1.0f : 0.0f);
    CStereoEnhancerModule* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->LinkButton().GetCheck(), c.linked ? 1 : 0);
    EXPECT_EQ(m->LeftVolume().GetPos(), static_cast<int>(c.left) + 100);
    EXPECT_EQ(m->RightVolume().GetPos(), static_cast<int>(c.right) + 100);
    (c.moveLeft ? m->LeftVolume() : m->RightVolume()).SetPos(static_cast<int>(c.to) + 100, TRUE);
    EXPECT_FLOAT_EQ(enhancer_->GetParameterValueById(27), c.leftAfter);
    EXPECT_FLOAT_EQ(enhancer_->GetParameterValueById(30), c.rightAfter);
    EXPECT_EQ(m->LeftVolume().GetPos(), static_cast<int>(c.leftAfter) + 100);
    EXPECT_EQ(m->RightVolume().GetPos(), static_cast<int>(c.rightAfter) + 100);
    EXPECT_EQ(m->LeftVolumeText().Text(), c.leftText);
    EXPECT_EQ(m->RightVolumeText().Text(), c.rightText);
    EXPECT_EQ(m->PresetLabel().Text(), "User");
    Close();
  }
}

// Each toggle clicked both ways writes its own parameter (multiband 7,
// volume link 44) and leaves the other; only multiband makes the preset
// text "User".
TEST_F(StereoWidthModuleTest, EachSwitchWritesItsOwnParameterBothWays) {
  struct Switch {
    const char* name;
    JN_UniButton& (CStereoEnhancerModule::*button)();
    int32_t parameter, other;
    bool user;
  };
  const Switch switches[] = {
      {"multiband", &CStereoEnhancerModule::MultibandButton, 7, 44, true},
      {"volume link", &CStereoEnhancerModule::LinkButton, 44, 7, false},
  };
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.name);
    enhancer_->SetParameterValueById(7, 0.0f);
    enhancer_->SetParameterValueById(44, 0.0f);
    CStereoEnhancerModule* m = Open();
    ASSERT_NE(m, nullptr);
    JN_UniButton& b = (m->*sw.button)();
    ASSERT_EQ(b.GetCheck(), 0);
    for (int expected : {1, 0, 1}) {
      const std::string before = m->PresetLabel().Text();
      ClickControl(&b);
      ASSERT_EQ(b.GetCheck(), expected);
      EXPECT_FLOAT_EQ(enhancer_->GetParameterValueById(sw.parameter), static_cast<float>(expected));
      EXPECT_FLOAT_EQ(enhancer_->GetParameterValueById(sw.other), 0.0f);
      EXPECT_EQ(m->PresetLabel().Text(), sw.user ? std::string("User") : before);
    }
    Close();
  }
}

TEST_F(StereoWidthModuleTest, VolumeReadOutsAndPowerOff) {
  enhancer_->SetParameterValueById(27, -100.0f);
  enhancer_->SetParameterValueById(30, -12.34f);
  enhancer_->SetParameterValueById(45, 0.0f);
  enhancer_->SetParameterValueById(46, -50.0f);
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LeftVolumeText().Text(), "-100");
  EXPECT_EQ(m->RightVolumeText().Text(), "-12.3");
  UpdateAudioFXRackMeters();
  EXPECT_EQ(m->LeftMeter().Bar(), 100);
  EXPECT_EQ(m->RightMeter().Bar(), 50);
  EXPECT_TRUE(m->StereoMeterActive());
  ClickControl(&m->PowerButton());
  EXPECT_NE(enhancer_->GetSwitchFlags() & 0x2, 0u);
  EXPECT_EQ(m->LeftVolumeText().Text(), "");
  EXPECT_EQ(m->RightVolumeText().Text(), "");
  // The meters fall back to the bottom and no longer follow the levels.
  enhancer_->SetParameterValueById(46, 0.0f);
  UpdateAudioFXRackMeters();
  EXPECT_LE(m->RightMeter().Bar(), 50);
  EXPECT_FALSE(m->StereoMeterActive());
  EXPECT_FALSE(m->LinkButton().IsWindowEnabled());
  // A fader of the switched-off effect switches it on first.
  m->EnhancerFader().SetPos(200, TRUE);
  EXPECT_EQ(enhancer_->GetSwitchFlags() & 0x3, 0u);
  EXPECT_EQ(m->PowerButton().GetCheck(), 1);
}

TEST_F(StereoWidthModuleTest, PanoramaFaderAtZeroSetsTheMaximum) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  m->PanoramaFader().SetPos(0, TRUE);
  float lo = 0, hi = 0, def = 0;
  ASSERT_TRUE(enhancer_->GetParameterRangeById(16, &lo, &hi, &def));
  EXPECT_FLOAT_EQ(enhancer_->GetParameterValueById(16), hi);
}

// A chain without the enhancer (only its neighbour) still gets the strip,
// but its power switch cannot be turned on: neither by a click nor by the
// rack's refresh while it shows on, and nothing starts to follow levels.
TEST_F(StereoWidthModuleTest, WithoutItsEffectThePowerSwitchStaysOff) {
  static constexpr int32_t kNeighbour[] = {237};
  CAudioEffChain* other = CreateAudioEffectChain(kNeighbour, 1, nullptr);
  ASSERT_NE(other, nullptr);
  CAudioEffect* chain = other;
  ASSERT_TRUE(ShowAudioFXRack({kStereoEnhancerModule}, &chain));
  auto* m = dynamic_cast<CStereoEnhancerModule*>(GetAudioFXRackModule(kStereoEnhancerModule));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetEffect(), nullptr);
  ASSERT_NE(m->PowerButton().GetSafeHwnd(), nullptr);
  for (const bool click : {true, false}) {
    SCOPED_TRACE(click ? "clicked" : "refreshed while shown on");
    if (click) {
      for (int i = 0; i < 2; ++i) {
        ClickControl(&m->PowerButton());
        EXPECT_EQ(m->PowerButton().GetCheck(), 0) << "click " << i + 1;
      }
    } else {
      m->PowerButton().SetCheck(1);
      m->UpdateFromEffect();
      EXPECT_EQ(m->PowerButton().GetCheck(), 0);
    }
    EXPECT_FALSE(m->StereoMeterActive());
    EXPECT_EQ(m->LeftVolumeText().Text(), "");
  }
  Close();
  other->Release();
}

// The phase scope's colours: the default trace on its own background, or
// the colour given on that colour with each channel halved.
TEST(RackPhaseScope, TraceAndBackgroundColours) {
  const struct {
    int32_t colour;
    COLORREF trace, background;
  } cases[] = {
      {-1, 0x0A0AFF, 0x0A288C},
      {0x204080, 0x204080, 0x102040},
      {0xFFFFFF, 0xFFFFFF, 0x7F7F7F},
      {0x010101, 0x010101, 0x000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    SetRackPhaseScopeColour(c.colour);
    EXPECT_EQ(RackPhaseScopeTrace(), c.trace);
    EXPECT_EQ(RackPhaseScopeBackground(), c.background);
  }
  SetRackPhaseScopeColour(-1);
}

// Each fader spans 0..240: its top is taken, a position past it refused.
TEST_F(StereoWidthModuleTest, EachFaderSpansZeroTo240) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  for (JN_Fader* f : {&m->EnhancerFader(), &m->PanoramaFader(), &m->MaximizerFader()}) {
    SCOPED_TRACE(f->GetDlgCtrlID());
    f->SetPos(240, FALSE);
    EXPECT_EQ(f->GetPos(), 240);
    f->SetPos(241, FALSE);
    EXPECT_EQ(f->GetPos(), 240);
  }
}

// The rings follow both of the effect's graph points whichever fader moves
// them, toward either end: the X ring the first point, the Y ring the
// second, after every move.
TEST_F(StereoWidthModuleTest, TheRingsShowBothPointsAfterEveryFaderMove) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Rings().GetSafeHwnd(), nullptr);
  struct Move {
    const char* what;
    JN_Fader& fader;
    int position;
  } moves[] = {{"enhancer up", m->EnhancerFader(), 230}, {"panorama down", m->PanoramaFader(), 10},
               {"enhancer down", m->EnhancerFader(), 5},  {"maximizer up", m->MaximizerFader(), 200},
               {"panorama up", m->PanoramaFader(), 235},  {"maximizer down", m->MaximizerFader(), 0}};
  std::set<int> xs, ys;
  for (const Move& v : moves) {
    v.fader.SetPos(v.position, TRUE);
    const int x = GetGraphPointSliderPosition(enhancer_, 0), y = GetGraphPointSliderPosition(enhancer_, 1);
    EXPECT_EQ(m->Rings().GetXValue(), x) << v.what;
    EXPECT_EQ(m->Rings().GetYValue(), y) << v.what;
    xs.insert(x);
    ys.insert(y);
  }
  // Both points moved over the table, or it proves nothing.
  EXPECT_GT(xs.size(), 1u);
  EXPECT_GT(ys.size(), 1u);
}

// Dragging the rings sets both graph points: the first from the X ring, the
// second from the Y ring, to each corner and back to the middle.
TEST_F(StereoWidthModuleTest, DraggingTheRingsSetsBothPoints) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  HWND rings = m->Rings().GetSafeHwnd();
  ASSERT_NE(rings, nullptr);
  RECT area{};
  ::GetClientRect(rings, &area);
  ASSERT_GT(area.right, 4);
  ASSERT_GT(area.bottom, 4);
  const POINT middle{area.right / 2, area.bottom / 2};
  const struct {
    const char* what;
    POINT to;
  } drags[] = {{"top left", {0, 0}},
               {"bottom right", {area.right - 1, area.bottom - 1}},
               {"top right", {area.right - 1, 0}},
               {"bottom left", {0, area.bottom - 1}},
               {"middle", middle}};
  POINT from = middle;
  std::set<int> xs, ys;
  for (const auto& d : drags) {
    SCOPED_TRACE(d.what);
    ui::testing::Drag(rings, from, d.to);
    ui::testing::Pump();
    from = d.to;
    const int x = m->Rings().GetXValue(), y = m->Rings().GetYValue();
    EXPECT_EQ(GetGraphPointSliderPosition(enhancer_, 0), x);
    EXPECT_EQ(GetGraphPointSliderPosition(enhancer_, 1), y);
    xs.insert(x);
    ys.insert(y);
  }
  // The drags reached both ends of both rings, or they prove nothing.
  EXPECT_GE(xs.size(), 3u);
  EXPECT_GE(ys.size(), 3u);
}

// The stereo meter display draws the master's last played block, which
// the mixing thread hands over without waiting or allocating: a frame
// (L, R) is a dot at (x centre + (R - L) / (65536 / half width), y centre -
// (L + R) / (65536 / half height)) in the skin's meter colour, the one the
// effect's own picture takes too. Switched off, the display shows its face.
TEST_F(StereoWidthModuleTest, TheStereoMeterDrawsTheLastPlayedBlockInItsColour) {
  struct Case {
    const char* what;
    const char* colourKey;  // appended to the module's section
    COLORREF colour;
  };
  const Case cases[] = {{"default colour", "", RGB(255, 10, 10)},
                        {"skin colour", "StereoMeterDisplayColor=0,200,0\r\n", RGB(0, 200, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skin = kSkin;
    const std::string display = "StereoMeterDisplay=225,40,245,85\r\n";
    skin.replace(skin.find(display), display.size(), display + c.colourKey);
    UseSkin(skin, 300, 180);
    // Nothing played before: no dots, no block waiting in the feed.
    ClearRackPhaseScope();
    int16_t earlier[2];
    (void)ThePlaybackLevelFeed().TakeSamples(earlier, 1);
    CStereoEnhancerModule* m = Open();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->StereoMeterActive());
    EXPECT_EQ(static_cast<CMultibandEnhancer*>(enhancer_)->MeterColour(), c.colour);
    // Half a block left only, half mono, both at half scale (16384).
    std::vector<float> block(2 * 600, 0.5f);
    for (int i = 0; i < 300; ++i) block[2 * i + 1] = 0.0f;
    uint64_t allocations = 0, waits = 0;
    std::thread mixing([&] {
      rx::testing::RealtimeScope rt;
      FeedVisualisation(nullptr, block.data(), 600, -1, 0, 0, 0, -1, nullptr);
      allocations = rt.Allocations();
      waits = rt.LockWaits();
    });
    mixing.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(waits, 0u);
    UpdateAudioFXRackMeters();
    ui::testing::Pump();
    const HWND meter = m->StereoMeter().GetSafeHwnd();
    RECT client{};
    ::GetClientRect(meter, &client);
    const int hw = (client.right - 1) / 2, hh = (client.bottom - 1) / 2;
    const int leftX = hw + (0 - 16384) / (65536 / hw), leftY = hh - 16384 / (65536 / hh);
    const int monoX = hw, monoY = hh - 32768 / (65536 / hh);
    HDC dc = ::GetDC(meter);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(::GetPixel(dc, leftX, leftY), c.colour);
    EXPECT_EQ(::GetPixel(dc, monoX, monoY), c.colour);
    EXPECT_NE(::GetPixel(dc, hw, hh), c.colour);  // no frame is silent
    ::ReleaseDC(meter, dc);
    // Switched off: the face only, and a newer block is not drawn.
    ClickControl(&m->PowerButton());
    EXPECT_FALSE(m->StereoMeterActive());
    FeedVisualisation(nullptr, block.data(), 600, -1, 0, 0, 0, -1, nullptr);
    UpdateAudioFXRackMeters();
    m->StereoMeter().RedrawNow();
    ui::testing::Pump();
    dc = ::GetDC(meter);
    EXPECT_NE(::GetPixel(dc, leftX, leftY), c.colour);
    EXPECT_NE(::GetPixel(dc, monoX, monoY), c.colour);
    ::ReleaseDC(meter, dc);
    Close();
    ClearRackPhaseScope();
    enhancer_->SetSwitchFlags(0, true);
  }
}

// While play runs, the main window's 30 ms step shows the master's peaks
// (held, falling with the display speed) and the stereo meter draws the
// newest block; once play stops the levels go to silence and the dots go
// away, also those of a block that came just before the stop.
TEST_F(StereoWidthModuleTest, StoppingPlayTakesTheLevelsAndTheDotsOffTheRack) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->StereoMeterActive());
  ResetPlaybackLevels();
  (void)ThePlaybackLevelFeed().TakeReset();
  const HWND meter = m->StereoMeter().GetSafeHwnd();
  RECT client{};
  ::GetClientRect(meter, &client);
  const int hw = (client.right - 1) / 2, hh = (client.bottom - 1) / 2;
  // Mono at half scale: a dot on the vertical centre line.
  const int dotX = hw, dotY = hh - 32768 / (65536 / hh);
  const COLORREF trace = RGB(255, 10, 10);
  std::vector<float> block(2 * 512, 0.5f);
  const auto mix = [&](float level) {
    for (float& v : block) v = level;
    // The scope draws at most every 30 ms of the real clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
    std::thread mixing([&] { FeedVisualisation(nullptr, block.data(), 512, -1, 0, 0, 0, -1, nullptr); });
    mixing.join();
  };
  const auto dotShown = [&] {
    ui::testing::Pump();
    HDC dc = ::GetDC(meter);
    const bool shown = ::GetPixel(dc, dotX, dotY) == trace;
    ::ReleaseDC(meter, dc);
    return shown;
  };
  struct Step {
    const char* what;
    float level;  // of a block the mixing thread finishes (0: none)
    bool stop;    // play stops after the block
    int64_t now;
    double db;  // both channels after the step
    bool dot;
  };
  const double fallen = 20.0 * std::log10(0.5 * std::exp(-100.0 / 333.0));
  const Step steps[] = {
      {"a block plays", 0.5f, false, 10000, 20.0 * std::log10(0.5), true},
      {"no new block: the peak falls, the dots stay", 0.0f, false, 10100, fallen, true},
      {"a quieter block keeps the falling peak", 0.1f, false, 10100, fallen, false},
      {"play stops", 0.0f, true, 10200, -100.0, false},
      {"play again", 0.5f, false, 20000, 20.0 * std::log10(0.5), true},
      {"a block just before the stop", 0.5f, true, 20100, -100.0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.level != 0.0f) {
      SetPlayingFlag(1);
      mix(s.level);
    }
    if (s.stop) {
      SetPlayingFlag(1);
      StopPlaybackUnits(0);
      EXPECT_EQ(Playback().playing.load(), 0);
    }
    FeedPlaybackVisualisation(nullptr, s.now, 333);
    EXPECT_NEAR(GetPlaybackPeaks().Db(0), s.db, 0.01);
    EXPECT_NEAR(GetPlaybackPeaks().Db(1), s.db, 0.01);
    EXPECT_EQ(dotShown(), s.dot);
  }
  SetPlayingFlag(0);
  (void)ThePlaybackLevelFeed().TakeReset();
  Close();
}

// While a ring of the lead unit is tracked, the 30 ms step measures the
// buffer the device plays: the meters and the stereo meter show what is
// heard, not the newest block the mixing thread finished a ring earlier.
// A device fed 32-bit floats: the levels and the stereo meter's dots come
// from the float values on the 16-bit scale (x 32767, clamped), not from
// their upper bytes read as integers.
TEST_F(StereoWidthModuleTest, FloatOutputReachesTheMetersOnTheSixteenBitScale) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->StereoMeterActive());
  ResetPlaybackLevels();
  (void)ThePlaybackLevelFeed().TakeReset();
  constexpr int kFrames = 1024;
  std::vector<float> buffer(2 * kFrames);
  AudioOutUnit unit;
  unit.bufferCount = 2;
  unit.bufferBytes = 8 * kFrames;
  unit.channels = 2;
  unit.bytesPerSample = 4;
  unit.outputSubformat = kOutputFloat;
  unit.sampleRate = 44100;
  unit.data[0] = unit.data[1] = reinterpret_cast<uint8_t*>(buffer.data());
  const HWND meter = m->StereoMeter().GetSafeHwnd();
  RECT client{};
  ::GetClientRect(meter, &client);
  const int hw = (client.right - 1) / 2, hh = (client.bottom - 1) / 2;
  struct Case {
    const char* what;
    float value;
    int level;  // 16-bit
  } cases[] = {{"half scale", 0.5f, 16383}, {"a quarter", 0.25f, 8191}, {"past full scale: clamped", 1.5f, 32767},
               {"negative past full scale", -2.0f, 32768}};
  int64_t now = 90000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(buffer.begin(), buffer.end(), c.value);
    TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
    TrackAudibleBuffer(0, 2, audio::TimeGetTime());
    TrackAudibleBuffer(1, 2, audio::TimeGetTime());
    std::this_thread::sleep_for(std::chrono::milliseconds(35));  // the scope's draw spacing
    ResetPlaybackLevels();
    FeedPlaybackVisualisation(&unit, now, 333);
    EXPECT_NEAR(GetPlaybackPeaks().Db(0), 20.0 * std::log10(c.level / 32768.0), 0.01);
    EXPECT_NEAR(GetPlaybackPeaks().Db(1), 20.0 * std::log10(c.level / 32768.0), 0.01);
    ui::testing::Pump();
    HDC dc = ::GetDC(meter);
    // Mono: on the centre line, L + R above (or below) the centre.
    const int signedLevel = c.value < 0 ? -std::min(c.level, 32768) : c.level;
    const bool shown = ::GetPixel(dc, hw, hh - 2 * signedLevel / (65536 / hh)) == RGB(255, 10, 10);
    ::ReleaseDC(meter, dc);
    EXPECT_TRUE(shown);
    now += 30;
  }
  TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
  ResetPlaybackLevels();
  Close();
}

TEST_F(StereoWidthModuleTest, TheMetersShowTheBufferTheDevicePlaysNotTheNewestMixedBlock) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->StereoMeterActive());
  ResetPlaybackLevels();
  (void)ThePlaybackLevelFeed().TakeReset();
  // The real play ring: four buffers of 4096 16-bit stereo frames, buffer
  // i all at (i + 1) x 4096, mono.
  constexpr int kBuffers = 4, kFramesPerBuffer = 4096;
  std::vector<std::vector<int16_t>> ring(kBuffers, std::vector<int16_t>(2 * kFramesPerBuffer));
  AudioOutUnit unit;
  unit.bufferCount = kBuffers;
  unit.bufferBytes = 4 * kFramesPerBuffer;
  unit.channels = 2;
  unit.bytesPerSample = 2;
  unit.sampleRate = 44100;
  for (int i = 0; i < kBuffers; ++i) {
    std::fill(ring[i].begin(), ring[i].end(), static_cast<int16_t>((i + 1) * 4096));
    unit.data[i] = reinterpret_cast<uint8_t*>(ring[i].data());
  }
  const HWND meter = m->StereoMeter().GetSafeHwnd();
  RECT client{};
  ::GetClientRect(meter, &client);
  const int hw = (client.right - 1) / 2, hh = (client.bottom - 1) / 2;
  const auto dotAt = [&](int level) {
    ui::testing::Pump();
    HDC dc = ::GetDC(meter);
    const bool shown = ::GetPixel(dc, hw, hh - 2 * level / (65536 / hh)) == RGB(255, 10, 10);
    ::ReleaseDC(meter, dc);
    return shown;
  };
  // The newest mixed block, near full scale, must not reach the displays.
  std::vector<float> newest(2 * 512, 0.9f);
  struct Step {
    const char* what;
    std::vector<int> queued;  // buffers queued before the step
    int audibleLevel;         // 0: nothing audible, the mixed block shows
  };
  const Step steps[] = {
      {"the ring filled: buffer 0 plays", {0, 1, 2, 3}, 4096},
      {"buffer 0 refilled: buffer 1 plays", {0}, 8192},
      {"two more: buffer 3 plays", {1, 2}, 16384},
  };
  TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
  int64_t now = 50000;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int k : s.queued) TrackAudibleBuffer(k, kBuffers, audio::TimeGetTime());
    std::this_thread::sleep_for(std::chrono::milliseconds(35));  // the scope's draw spacing
    std::thread mixing([&] { FeedVisualisation(nullptr, newest.data(), 512, -1, 0, 0, 0, -1, nullptr); });
    mixing.join();
    ResetPlaybackLevels();  // each step's peak alone
    FeedPlaybackVisualisation(&unit, now, 333);
    EXPECT_NEAR(GetPlaybackPeaks().Db(0), 20.0 * std::log10(s.audibleLevel / 32768.0), 0.01);
    EXPECT_NEAR(GetPlaybackPeaks().Db(1), 20.0 * std::log10(s.audibleLevel / 32768.0), 0.01);
    EXPECT_TRUE(dotAt(s.audibleLevel));
    EXPECT_FALSE(dotAt(static_cast<int>(0.9f * 32768.0f)));
    now += 30;
  }
  // Once play stops nothing is audible: the mixed blocks feed the displays
  // again (a render without a device).
  TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
  std::this_thread::sleep_for(std::chrono::milliseconds(35));
  FeedVisualisation(nullptr, newest.data(), 512, -1, 0, 0, 0, -1, nullptr);
  ResetPlaybackLevels();
  FeedPlaybackVisualisation(&unit, now, 333);
  EXPECT_NEAR(GetPlaybackPeaks().Db(0), 20.0 * std::log10(0.9), 0.01);
  ResetPlaybackLevels();
  Close();
}

// The module's resets: mode 1 (the rack's Reset button) applies the first
// preset, mode 2 only while the effect is active, other modes not.
TEST_F(StereoWidthModuleTest, ResetModesApplyTheFirstPresetByTheirRule) {
  struct Case {
    int mode;
    bool active;
    bool applied;
  };
  for (const Case c : {Case{1, true, true}, Case{1, false, true}, Case{2, true, true}, Case{2, false, false},
                       Case{3, true, false}, Case{0, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.active ? " active" : " off"));
    CStereoEnhancerModule* m = Open();
    ASSERT_NE(m, nullptr);
    m->Reset(1);
    const float first = enhancer_->GetParameterValueById(27);
    ASSERT_NE(first, -17.0f);
    enhancer_->SetParameterValueById(27, -17.0f);
    enhancer_->SetSwitchFlags(c.active ? 0 : 0x2, true);
    ASSERT_EQ(enhancer_->IsActive(), c.active);
    m->Reset(c.mode);
    EXPECT_EQ(enhancer_->GetParameterValueById(27), c.applied ? first : -17.0f);
    enhancer_->SetSwitchFlags(0, true);
    Close();
  }
}

// Every preset of the module's menu, the first to the last, as the rack's
// command gives it: the switches show the preset's multiband and volume
// link (each both ways over the list), the faders its values, the text its
// name; the rack's update after the effect changed by itself does the same.
TEST_F(StereoWidthModuleTest, EveryPresetOfTheMenuShowsItsSwitchesFadersAndName) {
  CStereoEnhancerModule* m = Open();
  ASSERT_NE(m, nullptr);
  auto shows = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(m->MultibandButton().GetCheck() != 0, enhancer_->GetParameterValueById(7) > 0.5f);
    EXPECT_EQ(m->LinkButton().GetCheck() != 0, enhancer_->GetParameterValueById(44) > 0.5f);
    EXPECT_EQ(m->EnhancerFader().GetPos(), GetParameterSliderPosition(enhancer_, 13));
    EXPECT_EQ(m->PanoramaFader().GetPos(), GetParameterSliderPosition(enhancer_, 16));
    EXPECT_EQ(m->MaximizerFader().GetPos(), GetParameterSliderPosition(enhancer_, 42));
  };
  // Each preset applied over buttons left checked and left unchecked: the
  // preset decides what they show.
  int applied = 0;
  for (const int before : {1, 0}) {
    for (int c = m->FirstPresetCommand(); c < m->PresetCommandEnd(); ++c) {
      const int index = c - m->PresetMenuBase();
      SCOPED_TRACE("preset " + std::to_string(index) + " over buttons " + std::to_string(before));
      m->MultibandButton().SetCheck(before);
      m->LinkButton().SetCheck(before);
      ASSERT_TRUE(m->OnCommand(MAKEWPARAM(c, 0), 0));
      ++applied;
      shows("from the menu");
      const char* name = enhancer_->GetPresetDisplayNameAt(index);
      if (name != nullptr && *name) {
        EXPECT_EQ(m->PresetLabel().Text(), name);
      }
    }
  }
  EXPECT_GT(applied, 2);
  EXPECT_EQ(applied, 2 * (enhancer_->GetPresetCount() - (m->PresetMenuBase() < m->FirstPresetCommand() ? 1 : 0)));
  // The switches the effect takes from elsewhere (automation, an A/B
  // snapshot) reach the buttons at the rack's update, every combination.
  for (const auto& [multiband, link] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}, {0, 0}}) {
    enhancer_->SetParameterValueById(7, static_cast<float>(multiband));
    enhancer_->SetParameterValueById(44, static_cast<float>(link));
    enhancer_->SetParameterValueById(13, multiband != 0 ? 150.0f : 20.0f);
    m->UpdateFromEffect();
    shows("multiband " + std::to_string(multiband) + " link " + std::to_string(link));
  }
  Close();
}

}  // namespace
}  // namespace rx
