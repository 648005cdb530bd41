#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/lists.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "platform/audio/wave.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

uint32_t g_now = 1000;
uint32_t TestClock() { return g_now; }

constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;

// One track whose pane is 1000 pixels wide over [0, 100000): 100 frames a
// pixel; the mouse is where the test puts it.
class Scrub : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMouseScrub();
    ResetPlaySpeedControl();
    GetScrubOptions() = ScrubOptions{};
    savedOptions_ = GetPlayOptionsState();
    audio::SetTimeSource(&TestClock);
    g_now = 1000;
    previous_ = platform::SetUserBridge(&bridge_);
    ListInit(&project_.pi_Samples, nullptr);
    track_.si_Views[0] = ViewMapping{0, 0, 1000, 99, 32767.0f, -32768.0f, 0, 100000};
    ListAddTail(&project_.pi_Samples, &track_.node, nullptr, -1);
    GetScrubHooks() = ScrubHooks{};
    GetScrubHooks().mouseInWindow = [this](ProjektInfo*, int* x, int* y) {
      *x = mouseX_;
      *y = 10;
      return true;
    };
  }
  void TearDown() override {
    GetScrubHooks() = ScrubHooks{};
    ResetMouseScrub();
    ResetPlaySpeedControl();
    GetPlayOptionsState() = savedOptions_;
    audio::SetTimeSource(nullptr);
    platform::SetUserBridge(previous_);
  }
  // A running scrub of this type and mode (the start's transport side is
  // the transport tests' business).
  void Running(int type, int mode) {
    MouseScrubState* s = GetMouseScrubState(1);
    s->active = 1;
    s->type = type;
    s->mode = mode;
  }

  ProjektInfo project_{};
  SampleInfo track_{};
  PlayOptionsState savedOptions_;
  int mouseX_ = 500;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(Scrub, ShuttleStandsStillNearTheMiddle) {
  Running(0, 1);
  struct Case {
    int x;
    double speed;
  };
  // A quarter of the pane is speed 1; within 0.01 of zero it stands.
  const Case cases[] = {{502, 0.0}, {498, 0.0}, {503, 0.012}, {750, 1.0}, {250, -1.0}, {1000, 2.0}, {0, -2.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScrubMouseMove(&project_, c.x, 10), 1);
    EXPECT_NEAR(GetPlaySpeed(), c.speed, 1e-9) << c.x;
  }
  // A key scrub leaves the mouse alone.
  GetMouseScrubState(1)->keyScrub = 1;
  EXPECT_EQ(ScrubMouseMove(&project_, 750, 10), 0);
}

TEST_F(Scrub, AbsoluteJumpsToAMouseFarAhead) {
  Running(0, 2);
  AudioOutUnit unit;
  unit.project = &project_;
  unit.framesPerBuffer = 1024;
  unit.audiblePosition = 10000;
  unit.renderPosition = 11024;
  struct Case {
    int mouseX;
    int64_t render;  // where the unit renders next
    double speed;
  };
  const Case cases[] = {
      {190, 19000 - 1024, 2.0},   // 9000 frames ahead: more than 8 buffers
      {0, 0 + 1024, -2.0},        // 10000 behind
      {110, 11024, 0.0},          // close by: steered, not jumped
  };
  for (const Case& c : cases) {
    mouseX_ = c.mouseX;
    PublishScrubView(&project_);  // what the window side does as the mouse moves
    unit.renderPosition = 11024;
    SetPlaySpeed(0.0);
    ScrubFollowBuffer(&unit, 1, 0);
    EXPECT_EQ(unit.renderPosition, c.render) << c.mouseX;
    if (c.speed != 0.0) {
      EXPECT_EQ(GetPlaySpeed(), c.speed) << c.mouseX;
    }
  }
  // 1000 frames ahead from standstill: 0.512 x 1000 / 1024.
  EXPECT_NEAR(GetPlaySpeed(), 0.512 * 1000.0 / 1024.0, 1e-9);
  // 8 buffers ahead exactly is still steered.
  mouseX_ = 100 + 81;  // 18100: 8100 ahead, below 8192
  PublishScrubView(&project_);
  SetPlaySpeed(0.0);
  ScrubFollowBuffer(&unit, 1, 0);
  EXPECT_EQ(unit.renderPosition, 11024);
  EXPECT_EQ(GetPlaySpeed(), 2.0);  // clamped
}

TEST_F(Scrub, TheFollowerNeitherAllocatesNorCallsTheWindow) {
  AudioOutUnit unit;
  unit.project = &project_;
  unit.framesPerBuffer = 1024;
  unit.audiblePosition = 10000;
  unit.playPosition.store(10000);
  mouseX_ = 400;
  PublishScrubView(&project_);
  // From here on the window is not asked: a follower that called the hook
  // would see the mouse leave.
  int asked = 0;
  GetScrubHooks().mouseInWindow = [&asked](ProjektInfo*, int*, int*) {
    ++asked;
    return false;
  };
  GetScrubHooks().workAreaWidth = [&asked]() { return ++asked; };
  struct Case {
    int type, mode;
  };
  const Case cases[] = {{0, 0}, {0, 2}, {0, 3}, {0, 4}, {5, 7}, {3, 6}};
  for (const Case& c : cases) {
    Running(c.type, c.mode);
    SetPlaySpeed(0.3);
    g_now += 500;  // long past the controller timeout
    DspAllocProbe probe;
    for (int i = 0; i < 8; ++i) ScrubFollowBuffer(&unit, 1, 0);
    EXPECT_EQ(probe.Allocations(), 0u) << c.type << "/" << c.mode;
    if (c.type == 0) {
      EXPECT_NE(GetPlaySpeed(), 0.3) << c.mode;  // it did steer
    }
  }
  EXPECT_EQ(asked, 0);
}

// The user-interface thread zooms and moves the mouse, and starts and stops
// the scrub, while the buffer thread follows. Each published view puts the
// mouse on frame 10000, so a follower that mixed two views would aim
// elsewhere.
TEST_F(Scrub, TheFollowerSeesWholeViewsWhileTheWindowChangesThem) {
  Running(0, 2);
  constexpr int kRounds = 20000;
  constexpr int64_t kFrames = 1024;
  std::atomic<bool> done{false};
  std::atomic<int> followed{0}, wrong{0};
  std::thread follower([&]() {
    AudioOutUnit unit;
    unit.project = &project_;
    unit.framesPerBuffer = static_cast<int32_t>(kFrames);
    unit.audiblePosition = 500000;  // far behind the mouse's frame: a jump
    while (!done.load()) {
      unit.renderPosition = 0;
      ScrubFollowBuffer(&unit, 1, 0);
      if (unit.renderPosition == 10000 + kFrames) ++followed;
      else if (unit.renderPosition != 0) ++wrong;
    }
  });
  MouseScrubState* s = GetMouseScrubState(1);
  for (int i = 0; i < kRounds; ++i) {
    const bool shifted = (i & 1) != 0;
    track_.si_Views[0].vm_First = shifted ? 5000 : 0;
    track_.si_Views[0].vm_Last = shifted ? 105000 : 100000;
    mouseX_ = shifted ? 50 : 100;
    PublishScrubView(&project_);
    if (i % 97 == 0) s->active.store(i % 194 == 0 ? 0 : 1, std::memory_order_release);
    if (i % 500 == 0) std::this_thread::yield();
  }
  s->active.store(1, std::memory_order_release);
  while (followed.load() == 0) std::this_thread::yield();
  done.store(true);
  follower.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(followed.load(), 0);
}

TEST_F(Scrub, AnOppositeWheelStepOnlyClearsTheDirection) {
  Running(4, 2);
  ScrubStep(&project_, 1, 4);
  const double forward = GetPlaySpeed();
  EXPECT_GT(forward, 0.0);
  g_now += 100;
  ScrubStep(&project_, -1, 4);
  EXPECT_EQ(GetPlaySpeed(), forward);
  EXPECT_EQ(GetMouseScrubState(0)->lastDirection, -1);
  g_now += 100;
  ScrubStep(&project_, -1, 4);
  EXPECT_LT(GetPlaySpeed(), 0.0);
  EXPECT_EQ(GetMouseScrubState(0)->lastDirection, 0);
  // A zero step does nothing at all.
  const double now = GetPlaySpeed();
  ScrubStep(&project_, 0, 4);
  EXPECT_EQ(GetPlaySpeed(), now);
}

TEST_F(Scrub, MouseControllerSteersAtTheJogWithCtrlAndHalvesWithShift) {
  Running(5, 7);
  GetPlayOptionsState().scrubJog = 0.5;
  struct Case {
    bool ctrl, shift;
    int delta;
    double speed;
  };
  const Case cases[] = {
      {false, false, 3, 1.0}, {true, false, 3, 0.5}, {false, true, 3, 0.5},
      {true, true, 3, 0.25},  {true, true, -3, -0.25},
  };
  for (const Case& c : cases) {
    bridge_.SetKeyDown(kVkControl, c.ctrl);
    bridge_.SetKeyDown(kVkShift, c.shift);
    g_now += 20;
    ScrubStep(&project_, c.delta, 5);
    EXPECT_EQ(GetPlaySpeed(), c.speed) << c.ctrl << c.shift << c.delta;
  }
  // The controller stopped: after the timeout the next buffer halts play
  // and remembers the speed.
  AudioOutUnit unit;
  unit.project = &project_;
  g_now += 71;
  ScrubFollowBuffer(&unit, 1, 0);
  EXPECT_EQ(GetPlaySpeed(), 0.0);
  EXPECT_EQ(GetMouseScrubState(0)->lastSpeed, -0.25);
}

TEST_F(Scrub, AMouseScrubTakesEffectsSpeedAndCacheWordsAndGivesThemBack) {
  int window = 0;
  project_.pi_Window = &window;
  project_.pi_CurrentTrack = 0;
  project_.pi_PlayMode = 0x10;
  project_.pi_RangeInfo.ri_Left = project_.pi_RangeInfo.ri_Right = 5000;
  CAudioEffect* effect = new CAudioEffect(0, 0x8);
  ::CAudioEffect* chains[1] = {effect};
  track_.si_MixSettings.fxChains = chains;
  track_.si_MixSettings.fxChainCount = 1;
  TransportSettings& settings = GetTransportSettings();
  const TransportSettings saved = settings;
  settings.flags &= ~0x400000u;  // no varispeed: the stop plays at 1.0 again
  settings.flags2 &= ~0x8000u;
  int starts = 0, startMode = -1;
  GetScrubHooks().startPlay = [&](ProjektInfo*, int mode) {
    ++starts;
    startMode = mode;
    return 1;
  };
  mouseX_ = 300;  // 30000
  GetPlayOptionsState().scrubMode = 1;
  StartMouseScrub(&project_, 1);
  EXPECT_EQ(IsScrubActive(0), 1);
  EXPECT_FALSE(effect->IsOn());
  EXPECT_TRUE(settings.flags2 & 0x8000u);
  EXPECT_EQ(project_.pi_PlayMode & 0x10u, 0u);
  EXPECT_EQ(MixEnv().scrubTrack.load(), 0);
  // Shuttle from standstill: the cursor goes to the mouse and play starts.
  EXPECT_EQ(project_.pi_RangeInfo.ri_Left, 30000);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(startMode, 1);
  // The same type again only re-arms.
  StartMouseScrub(&project_, 1);
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(effect->IsOn());
  SetPlaySpeed(1.7);
  StopMouseScrub(nullptr);
  EXPECT_EQ(IsScrubActive(0), 0);
  EXPECT_TRUE(effect->IsOn());
  EXPECT_EQ(GetPlaySpeed(), 1.0);
  EXPECT_FALSE(settings.flags2 & 0x8000u);
  EXPECT_EQ(MixEnv().scrubTrack.load(), -1);
  // Without a window nothing starts.
  project_.pi_Window = nullptr;
  EXPECT_EQ(StartMouseScrub(&project_, 1), 0);
  EXPECT_EQ(IsScrubActive(0), 0);
  settings = saved;
  track_.si_MixSettings.fxChains = nullptr;
  track_.si_MixSettings.fxChainCount = 0;
  effect->Release();
}

TEST_F(Scrub, AWheelLeftAloneStopsAfterItsIdleTicksAndForgetsItsSteps) {
  Running(4, 2);
  GetScrubOptions().wheelSmoothSteps2 = 4;  // option 29: the idle ticks of the wheel
  GetScrubWords().idleTicks = 1;
  ScrubStep(&project_, 1, 4);
  const double speed = GetPlaySpeed();
  EXPECT_GT(speed, 0.0);
  for (int tick = 2; tick <= 4; ++tick) {
    ScrubIdleTick(&project_);
    EXPECT_EQ(GetPlaySpeed(), speed) << tick;
  }
  ScrubIdleTick(&project_);  // the fifth tick passes the limit
  EXPECT_EQ(GetPlaySpeed(), 0.0);
  EXPECT_EQ(GetMouseScrubState(0)->lastDirection, 1);
  for (int tick = 6; tick <= 11; ++tick) ScrubIdleTick(&project_);
  EXPECT_EQ(GetMouseScrubState(0)->lastDirection, -1);
  EXPECT_EQ(GetMouseScrubState(0)->history[0].delta, 0);
  // The shuttle keeps its speed however long the wheel rests.
  GetMouseScrubState(0)->mode = 1;
  SetPlaySpeed(0.7);
  ScrubIdleTick(&project_);
  EXPECT_EQ(GetPlaySpeed(), 0.7);
}

TEST_F(Scrub, AToggleKeyScrubsWhileHeld) {
  int window = 0;
  project_.pi_Window = &window;
  GetScrubHooks().startPlay = [](ProjektInfo*, int) { return 1; };
  constexpr uint32_t kRepeat = 0x4000;
  EXPECT_EQ(ScrubToggleKey(&project_, 77, 0, 1), 0);  // not a scrub key
  EXPECT_EQ(ScrubToggleKey(&project_, 0, 0, 1), 0);
  EXPECT_EQ(ScrubToggleKey(&project_, 45, 0, 1), 1);  // option 19
  EXPECT_EQ(IsScrubActive(0), 1);
  EXPECT_EQ(GetMouseScrubState(0)->keyScrub, 1);
  EXPECT_EQ(GetMouseScrubState(0)->mode, 3);  // a key scrub runs TwoSpeed
  EXPECT_EQ(ScrubToggleKey(&project_, 45, kRepeat, 1), 1);
  EXPECT_EQ(IsScrubActive(0), 1);
  EXPECT_EQ(ScrubToggleKey(&project_, 45, 0, 0), 1);  // released: stops
  EXPECT_EQ(IsScrubActive(0), 0);
  EXPECT_EQ(ScrubToggleKey(&project_, 96, 0, 1), 1);  // option 20
  EXPECT_EQ(ScrubToggleKey(&project_, 12, 0, -1), 1);  // any stop request
  EXPECT_EQ(IsScrubActive(0), 0);
}

TEST_F(Scrub, SettingsComeFromTheSettingsFolderOrDefaults) {
  const std::string home = rx::ScratchFolder() + "/rx-scrub-" + std::to_string(::getpid());
  std::filesystem::create_directories(home);
  const char* before = std::getenv("RESTORIX_HOME");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("RESTORIX_HOME", home.c_str(), 1);
  platform::ClearProfileCache();
  MouseScrubState s;
  s.controllerTimeoutMs = 1;
  ReadScrubSettings(&s);  // no file: nothing changes
  EXPECT_EQ(s.controllerTimeoutMs, 1);
  {
    std::ofstream ini(ScrubSettingsPath());
    ini << "[Scrubbing]\nControllerTimeoutMillis=90\nMouseSpeedThresholdUp=1.75\n";
  }
  EXPECT_EQ(ScrubSettingsPath(), home + "/scrub.ini");
  ReadScrubSettings(&s);
  EXPECT_EQ(s.controllerTimeoutMs, 90);
  EXPECT_EQ(s.controllerRestartMs, 200);
  EXPECT_EQ(s.speedThresholdUp, 1.75);
  EXPECT_EQ(s.speedThresholdDown, 0.02);
  if (before != nullptr) ::setenv("RESTORIX_HOME", saved.c_str(), 1);
  else ::unsetenv("RESTORIX_HOME");
  platform::ClearProfileCache();
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace rx
