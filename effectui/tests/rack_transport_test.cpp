// The transport, volume and meter controls of the effect section window,
// driven through their windows on a stand-in page: the volume fader's dB
// law on an object and on the master, the meters' law, the scrub law from
// a press to a release, the fast-forward step that restarts after a pause,
// the buttons' playback calls, the CD meter and the position display.
#include "effectui/services/rack_transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "engine/output/play_range.h"
#include "engine/project/objects.h"
#include "engine/services/mix_state.h"
#include "guikit/tests/recorded_controls.h"
#include "section_page_fixture.h"
#include "engine/services/settings_flags.h"

namespace rx {
namespace {

using sectiontest::SectionPageTest;
using Area = AudioFXTransportArea;

class TransportArea : public SectionPageTest {
 protected:
  void SetUp() override {
    SectionPageTest::SetUp();
    vip_ = Arrangement("song.VIP", 2, 44100, 441000);
    ASSERT_NE(vip_, nullptr);
    ASSERT_NE(GetMasterMixState(vip_, true), nullptr);
    AudioFXTransportHooks& h = GetAudioFXTransportHooks();
    h.mixerProject = [this] { return vip_; };
    h.activeProject = [this] { return vip_; };
    h.playing = [this] { return playing_; };
    h.playingLoop = [this] { return loop_; };
    h.startPlayback = [this](ProjektInfo* p, double speed) { Log("start", p, speed); };
    h.stopPlayback = [this](ProjektInfo* p, int mode) { Log("stop", p, mode); };
    h.playCursorPreview = [this](ProjektInfo* p) { Log("preview", p, 0); };
    h.moveCursorToStart = [this](ProjektInfo* p) { Log("tostart", p, 0); };
    h.restartAfterSeek = [this](ProjektInfo* p) { Log("restart", p, 0); };
    h.seekStep = [](ProjektInfo*) { return int64_t(1000); };
    h.accelerateSeekStep = [](ProjektInfo*, int64_t step) { return step * 2; };
    h.seekBy = [this](ProjektInfo* p, int64_t delta, bool first) {
      Log(first ? "seek first" : "seek", p, double(delta));
    };
    h.setPlaySpeed = [this](double speed) { Log("speed", nullptr, speed); };
    h.setScrubbing = [this](bool on) { Log("scrubbing", nullptr, on); };
    h.projectTooltip = [this](ProjektInfo*, const std::string* text) { tips_.push_back(text ? *text : "-"); };
    h.postCommand = [this](UINT c) { Log("post", nullptr, c); };
    h.popupMenu = [this](const char* menu, POINT) { Log(menu, nullptr, 0); };
    h.nowMs = [this] { return clock_; };
    h.stopForSeek = [this] { Log("stop for seek", nullptr, 0); };
    h.setCursor = [this](ProjektInfo* p, int64_t at) { Log("cursor", p, double(at)); };
    h.endPositionDrag = [this](ProjektInfo* p, bool restart) { Log("drag end", p, restart); };
    h.exportProject = [this](ProjektInfo* p) { Log("export", p, 0); };
    h.countUse = [this](int id) { Log("count", nullptr, id); };
    h.wizardObject = [this](PlayListEntry*) { Log("wizard object", nullptr, 0); };
  }
  void Log(const char* what, ProjektInfo* p, double value) {
    char line[96];
    std::snprintf(line, sizeof line, "%s%s %.4f", what, p == vip_ ? "(vip)" : "", value);
    calls_.push_back(line);
  }
  Area* Make(int kind, PlayListEntry* object = nullptr) {
    area_.SetScope(Area::Scope{vip_, object});
    Page()->transport = &area_;
    area_.Create(Page(), kind, kind == Area::kObjectSection ? "objectfxsection" : "fxsection", &off_, &on_, &hi_,
                 nullptr);
    return &area_;
  }
  PlayListEntry* Object() {
    ProjektInfo* wave = Wave("src.rap", 44100);
    if (!wave) return nullptr;
    SampleInfo* track = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
    PlayListEntry* o = projecttest::PlaceObject(track, wave, 1000, 20000);
    if (o) o->ple_Gain = 12345;
    return o;
  }

  ProjektInfo* vip_ = nullptr;
  bool playing_ = false, loop_ = false;
  uint32_t clock_ = 5000;
  std::vector<std::string> calls_, tips_;
  Area area_;
};

// The fader and meter laws at the values a user sees, through the fader's
// window and the page's meter refresh.
TEST_F(TransportArea, VolumeFaderAndMetersFollowTheirDecibelLaws) {
  PlayListEntry* object = Object();
  ASSERT_NE(object, nullptr);
  Area* a = Make(Area::kObjectSection, object);
  ASSERT_TRUE(a->volumeFader.GetSafeHwnd());
  struct Row {
    int position;
    const char* text;
    uint32_t gain;
    int reopened;  // where the stored gain puts the fader again
  };
  // 211 is unity; 37 is -36 dB (65535 x 10^-1.8); below 37 the coarser
  // low law, whose truncation brings the bottom back one step up; the top
  // is +12.8 dB.
  const Row rows[] = {
      {211, "0.0", 65535, 211}, {37, "-36.0", 1039, 37}, {0, "-40.9", 588, 1}, {273, "12.8", 286980, 273}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    a->volumeFader.SetPos(r.position == 0 ? 1 : 0, FALSE);
    a->volumeFader.SetPos(r.position, TRUE);
    EXPECT_EQ(a->volumeText.Text(), r.text);
    EXPECT_NEAR(double(object->ple_Gain), double(r.gain), 1.0);
    EXPECT_TRUE(a->TakePendingRefresh());
    // And back: the stored gain puts the fader where it was.
    a->volumeFader.SetPos(100, FALSE);
    a->ShowVolume();
    EXPECT_EQ(a->volumeFader.GetPos(), r.reopened);
  }
  // The meters: the object page has a left meter only, which shows the
  // louder side.
  struct Level {
    double left, right;
    int bar;
  };
  const Level levels[] = {{-36.0, -50.0, 77}, {-36.01, -60.0, 75}, {0.05, -1.0, 252}, {-0.05, -3.0, 251},
                          {-0.2, -9.0, 250},  {-80.0, -36.0, 77},  {6.0, 0.0, 280},   {40.0, 0.0, 332},
                          // Unity and the tenth of a dB below it light the unity bar; a
                          // little further down, before the first step, does not.
                          {0.0, -9.0, 251},   {-0.1, -9.0, 251},   {-0.102, -9.0, 250}};
  for (const Level& l : levels) {
    SCOPED_TRACE(l.left);
    a->UpdateLevelMeters(l.left, l.right);
    EXPECT_EQ(a->leftMeter.Bar(), l.bar);
  }
}

TEST_F(TransportArea, TheMasterVolumeSetsBothGainsAndTheMetersShowEachSide) {
  Area* a = Make(Area::kEffectSection);
  MasterMixState* m = GetMasterMixState(vip_, false);
  a->volumeFader.SetPos(150, TRUE);
  EXPECT_EQ(a->volumeText.Text(), "-12.6");
  EXPECT_NEAR(m->volumeFactor[0], std::pow(10.0, -61 * 0.20689656 / 20), 1e-6);
  EXPECT_EQ(m->volumeFactor[0], m->volumeFactor[1]);
  EXPECT_FALSE(a->TakePendingRefresh());  // the master needs no window refresh
  a->volumeFader.SetPos(211, TRUE);
  EXPECT_FLOAT_EQ(m->volumeFactor[0], 1.0f);
  EXPECT_NEAR(a->GetVolumeDb(), 0.0, 1e-9);
  a->UpdateLevelMeters(-36.0, -36.01);
  EXPECT_EQ(a->leftMeter.Bar(), 77);
  EXPECT_EQ(a->rightMeter.Bar(), 75);
  a->ResetLevelMeters();
  EXPECT_EQ(a->leftMeter.Bar(), 0);
  EXPECT_EQ(a->rightMeter.Bar(), 0);
}

TEST_F(TransportArea, ScrubLawFromPressToRelease) {
  const struct {
    int position;
    double speed;
  } law[] = {{120, 0.0}, {240, 2.0}, {0, -2.0}, {180, 0.8573388}, {60, -0.8573388}, {190, 1.0}, {210, 1.0384615}};
  for (const auto& r : law) EXPECT_NEAR(ScrubSpeedFromFader(r.position), r.speed, 1e-6) << r.position;

  Area* a = Make(Area::kEffectSection);
  HWND fader = a->scrubFader.GetSafeHwnd();
  ASSERT_TRUE(fader);
  RECT r{};
  a->scrubFader.GetClientRect(&r);
  // Pressed at its right end: playback starts at twice the speed.
  ui::testing::MouseDown(fader, POINT{r.right - 1, 10});
  EXPECT_TRUE(a->Scrubbing());
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_[0], "scrubbing 1.0000");
  EXPECT_EQ(calls_[1], "start(vip) 2.0000");
  EXPECT_EQ(tips_.at(0), "-");  // the project's tooltip is cancelled first
  calls_.clear();
  // Dragged to the left end: backwards at twice the speed, shown in the tip.
  ui::testing::MouseMove(fader, POINT{-50, 10}, ui::testing::kLeft);
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back(), "speed -2.0000");
  EXPECT_EQ(tips_.back(), "Scrubbing    -2.00");
  calls_.clear();
  ui::testing::MouseUp(fader, POINT{-50, 10});
  EXPECT_FALSE(a->Scrubbing());
  const std::vector<std::string> end = {"scrubbing 0.0000", "stop(vip) 0.0000", "speed 1.0000"};
  EXPECT_EQ(std::vector<std::string>(calls_.begin(), calls_.begin() + std::min<size_t>(3, calls_.size())), end);
  EXPECT_EQ(a->scrubFader.GetPos(), 120);  // sprung back
}

// The step starts anew after more than 500 ms between two repeats, grows
// while the button repeats, and the release restarts playback at the new
// cursor.
TEST_F(TransportArea, FastForwardRestartsItsStepAfterAPause) {
  Area* a = Make(Area::kEffectSection);
  HWND ffwd = a->fastForward.GetSafeHwnd();
  ASSERT_TRUE(ffwd);
  ui::testing::MouseDown(ffwd, sectiontest::SectionPageTest::CentreOf(a->fastForward));
  ASSERT_EQ(calls_, std::vector<std::string>({"seek first(vip) 1000.0000"}));
  struct Repeat {
    DWORD after;
    const char* call;
  };
  // Repeats as the held button sends them (each a BN_CLICKED while down).
  const Repeat repeats[] = {{100, "seek(vip) 2000.0000"}, {400, "seek(vip) 4000.0000"},
                            {501, "seek first(vip) 1000.0000"}, {10, "seek(vip) 2000.0000"}};
  for (const Repeat& r : repeats) {
    calls_.clear();
    clock_ += r.after;
    Command(Page(), Area::kFastForward);
    ASSERT_EQ(calls_.size(), 1u) << r.after;
    EXPECT_EQ(calls_[0], r.call) << r.after;
  }
  calls_.clear();
  ui::testing::MouseUp(ffwd, sectiontest::SectionPageTest::CentreOf(a->fastForward));
  EXPECT_EQ(calls_.back(), "restart(vip) 0.0000");
  EXPECT_EQ(GetSeekRepeatState().lastStepMs, 0u);
  // The next press starts afresh however soon it comes, also with the tick
  // count just past its wrap.
  clock_ = 200;
  calls_.clear();
  ui::testing::MouseDown(ffwd, sectiontest::SectionPageTest::CentreOf(a->fastForward));
  EXPECT_EQ(calls_, std::vector<std::string>({"seek first(vip) 1000.0000"}));
  ui::testing::MouseUp(ffwd, sectiontest::SectionPageTest::CentreOf(a->fastForward));
}


// A held button's step grows only while there is room to go: rewind
// above the start, fast forward below the end; at either end the step
// stays as it was.
TEST_F(TransportArea, TheSeekStepGrowsOnlyWhileThereIsRoom) {
  Area* a = Make(Area::kEffectSection);
  const int64_t end = vip_->pi_Length;
  const struct {
    int button;
    int64_t cursor;
    const char* repeat;
  } rows[] = {{Area::kFastBackward, 1, "seek(vip) -2000.0000"},    {Area::kFastBackward, 0, "seek(vip) -1000.0000"},
              {Area::kFastForward, end - 1, "seek(vip) 2000.0000"}, {Area::kFastForward, end, "seek(vip) 1000.0000"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.button << " at " << r.cursor);
    vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = r.cursor;
    auto& button = r.button == Area::kFastForward ? a->fastForward : a->fastBackward;
    HWND held = button.GetSafeHwnd();
    ASSERT_TRUE(held);
    ui::testing::MouseDown(held, sectiontest::SectionPageTest::CentreOf(button));  // the first step
    clock_ += 100;
    calls_.clear();
    Command(Page(), r.button);  // held: a repeat
    ASSERT_EQ(calls_.size(), 1u) << ::testing::PrintToString(calls_);
    EXPECT_EQ(calls_[0], r.repeat);
    ui::testing::MouseUp(held, sectiontest::SectionPageTest::CentreOf(button));
    clock_ += 1000;
  }
}

// Each transport button as a user presses it, playing or not.
TEST_F(TransportArea, TheButtonsCallPlaybackAndTheMainWindow) {
  (void)Make(Area::kEffectSection);
  struct Row {
    int id;
    UINT code;
    bool playing;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {Area::kPlay, BN_CLICKED, false, {"start(vip) 1.0000"}},
      {Area::kPlay, BN_CLICKED, true, {"stop(vip) 0.0000"}},
      {Area::kRackPlay, BN_CLICKED, false, {"start(vip) 1.0000"}},
      {Area::kPlayLoop, BN_CLICKED, false, {"preview(vip) 0.0000"}},
      {Area::kPlayLoop, BN_CLICKED, true, {"stop(vip) 0.0000"}},
      {Area::kPlay, 2, false, {"POPUP_PLAY 0.0000"}},
      {Area::kPlayLoop, 2, true, {"POPUP_PLAY 0.0000"}},
      {Area::kPlayMenu, BN_CLICKED, false, {"POPUP_PLAY 0.0000"}},
      {Area::kStop, BN_CLICKED, true, {"stop(vip) 1.0000"}},
      {Area::kRackStop, 2, true, {"stop(vip) 1.0000"}},
      {Area::kRewind, BN_CLICKED, true, {"tostart(vip) 0.0000", "restart(vip) 0.0000"}},
      {Area::kRecord, BN_CLICKED, false, {"post 32903.0000"}},
      {Area::kAnalyzer, BN_CLICKED, false, {"post 33275.0000"}},
      {Area::kVideoWindow, BN_CLICKED, false, {"post 42237.0000"}},
      {Area::kVoiceOver, BN_CLICKED, false, {"post 42342.0000"}},
      {Area::kCdMeterMedium, BN_CLICKED, false, {"POPUP_CDMETER 0.0000"}},
      // A press that is no click does nothing.
      {Area::kPlay, JNBN_PUSHED, false, {}},
      // The page's forwarding buttons: some count their use; the section
      // buttons act when pressed; the surround button's secondary click.
      {40700, BN_CLICKED, false, {"post 32983.0000", "count 40700.0000"}},
      {40704, BN_CLICKED, false, {"post 42041.0000", "count 40704.0000"}},
      {40702, BN_CLICKED, false, {"post 33236.0000"}},
      {40601, JNBN_PUSHED, false, {"post 33939.0000"}},
      {40601, BN_CLICKED, false, {}},
      {40648, 2, false, {"post 33536.0000"}},
      {40648, BN_CLICKED, false, {"post 33796.0000"}},
      {40604, BN_CLICKED, false, {"post 33759.0000"}},
      {40703, BN_CLICKED, false, {"export(vip) 0.0000", "count 40703.0000"}},
      {40705, BN_CLICKED, false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.id << " code " << r.code << (r.playing ? " playing" : ""));
    playing_ = r.playing;
    calls_.clear();
    Command(Page(), r.id, r.code);
    EXPECT_EQ(calls_, r.calls);
  }
  EXPECT_TRUE(Page()->unhandled.empty());
  // Ids that are not the area's go on to the page.
  Command(Page(), 40723);
  ASSERT_EQ(Page()->unhandled.size(), 1u);
  EXPECT_EQ(ForwardedCommandOfControl(40700, false, false), 32983u);
  EXPECT_EQ(ForwardedCommandOfControl(40607, true, false), 33761u);
  EXPECT_EQ(ForwardedCommandOfControl(40607, false, false), 33762u);
  EXPECT_EQ(ForwardedCommandOfControl(40648, false, true), 33536u);
  EXPECT_EQ(ForwardedCommandOfControl(40705, false, false), 0u);
}

// The program's own seek and cursor hooks, as the area calls them: the
// first step is half a second of the project's rate (22050 frames without
// one), each repeat adds a quarter and one frame up to 30 seconds, and a
// seek or a cursor move stays inside the project.
TEST_F(TransportArea, TheProgramsSeekStepsGrowToThirtySecondsAndTheCursorStaysInside) {
  ResetAudioFXTransportHooks();
  AudioFXTransportHooks& h = GetAudioFXTransportHooks();
  ProjektInfo* wave48 = Wave("fast.rap", 100, 48000);
  ASSERT_NE(wave48, nullptr);
  const struct {
    ProjektInfo* project;
    int rate;  // set on the project before the row; -1 leaves it
    int64_t step, next;
  } steps[] = {
      {vip_, 44100, 22050, 27563},       {wave48, 48000, 24000, 30001},
      {vip_, 0, 22050, 27563},           {nullptr, -1, 22050, 27563},
      {vip_, 44100, 1058400, 1323000},   {vip_, 44100, 1323000, 1323000},
      {vip_, 44100, 1058399, 1322999},   {wave48, 48000, 1152000, 1440000}, {wave48, 48000, 1151999, 1439999},
      {vip_, 0, 1058400, 1323000},
  };
  for (const auto& r : steps) {
    SCOPED_TRACE(testing::Message() << r.rate << " step " << r.step);
    if (r.project != nullptr && r.rate >= 0) r.project->pi_Rate = r.rate;
    if (r.step == 22050 || r.step == 24000) {
      EXPECT_EQ(h.seekStep(r.project), r.step);
    }
    EXPECT_EQ(h.accelerateSeekStep(r.project, r.step), r.next);
  }
  vip_->pi_Rate = 44100;

  vip_->pi_Length = 10000;
  const struct {
    const char* what;
    int64_t from, delta, to;
  } seeks[] = {
      {"forward", 1000, 3000, 4000}, {"back", 5000, -3000, 2000}, {"back past the start", 1000, -5000, 0},
      {"forward past the end", 8000, 5000, 10000}, {"to the very end", 9999, 1, 10000},
  };
  for (const auto& r : seeks) {
    SCOPED_TRACE(r.what);
    h.setCursor(vip_, r.from);
    ASSERT_EQ(GetCursorPosition(vip_), r.from);
    h.seekBy(vip_, r.delta, true);
    EXPECT_EQ(GetCursorPosition(vip_), r.to);
  }
  h.setCursor(vip_, 6000);
  h.moveCursorToStart(vip_);
  EXPECT_EQ(GetCursorPosition(vip_), 0);
}

// The normalise button of the object page takes the page's object to full
// scale and leaves every other object, selected or not, as it was; the
// effect section's button has no object to normalise.
TEST_F(TransportArea, TheNormaliseButtonScalesOnlyThePagesObject) {
  // Stereo, the left side the louder: both sides count.
  ProjektInfo* wave = Wave("peak.rap", 4000, 44100, 16, kSiRam | kSiStereo, 1);
  ASSERT_NE(wave, nullptr);
  projecttest::FillMonoWave(wave, 8000, [](int64_t i) { return i == 1000 ? 16384 : i == 1001 ? 8192 : 0; });
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
  PlayListEntry* page = projecttest::PlaceObject(track, wave, 1000, 5000);
  PlayListEntry* other = projecttest::PlaceObject(track, wave, 8000, 12000);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* what;
    int kind;
    uint32_t otherFlags;
    uint32_t pageGain;  // after the click, from 12345
    const char* text;
  } rows[] = {
      // 65535 x 32767 / 16384: the left peak of 16384 reaches full scale.
      {"object page", Area::kObjectSection, 0, 131068, "6.0"},
      {"object page, the other object selected", Area::kObjectSection, kObjectSelected, 131068, "6.0"},
      {"effect section", Area::kEffectSection, kObjectSelected, 12345, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    page->ple_Gain = 12345;
    other->ple_Gain = 40000;
    other->ple_Flags = (other->ple_Flags & ~kObjectSelected) | r.otherFlags;
    const int changes = vip_->pi_ChangeCount;
    Area area;
    area.SetScope(Area::Scope{vip_, page});
    Page()->transport = &area;
    area.Create(Page(), r.kind, r.kind == Area::kObjectSection ? "objectfxsection" : "fxsection", &off_, &on_, &hi_,
                nullptr);
    Area* a = &area;
    ASSERT_TRUE(a->normalise.GetSafeHwnd());
    Command(Page(), Area::kNormalise, BN_CLICKED);
    EXPECT_NEAR(double(page->ple_Gain), double(r.pageGain), 2.0);
    EXPECT_EQ(other->ple_Gain, 40000u);
    EXPECT_EQ(vip_->pi_ChangeCount, changes + (r.pageGain != 12345 ? 1 : 0));
    if (r.text != nullptr) {
      EXPECT_EQ(a->volumeText.Text(), r.text);
    }
    Page()->transport = &area_;
  }
}

// Every forwarded button's command, written out from the list of the
// page's buttons, for every id from below the first to beyond the last:
// a row naming a neighbour's command, or a case label one id off, shows at
// the id it moves.
TEST(TransportForwarding, EveryForwardedButtonPostsItsOwnCommandAndNoOtherIdDoes) {
  struct Row {
    int id;
    UINT command, withShift, secondary;
  };
  const Row rows[] = {
      {40700, 32983, 32983, 32983}, {40701, 32903, 32903, 32903}, {40633, 32903, 32903, 32903},
      {40702, 33236, 33236, 33236}, {40697, 42329, 42329, 42329}, {40704, 42041, 42041, 42041},
      {40687, 39825, 39825, 39825}, {40691, 39823, 39823, 39823}, {40692, 34477, 34477, 34477},
      {40612, 33204, 33204, 33204}, {40657, 33013, 33013, 33013}, {40658, 33578, 33578, 33578},
      {40659, 33302, 33302, 33302}, {40660, 33758, 33758, 33758}, {40661, 33740, 33740, 33740},
      {40662, 33137, 33137, 33137}, {40646, 32796, 32796, 32796}, {40647, 32947, 32947, 32947},
      {40648, 33796, 33796, 33536}, {40649, 33823, 33823, 33823}, {40600, 33938, 33938, 33938},
      {40601, 33939, 33939, 33939}, {40602, 33940, 33940, 33940}, {40604, 33759, 33759, 33759},
      {40605, 33760, 33760, 33760}, {40606, 33761, 33761, 33761}, {40607, 33762, 33761, 33762},
      {40688, 33762, 33762, 33762}, {40689, 33762, 33762, 33762}, {40690, 33762, 33762, 33762},
      {40611, 57664, 57664, 57664}, {40656, 42024, 42024, 42024}, {40631, 33924, 33924, 33924},
      {40614, 33275, 33275, 33275}, {40696, 42237, 42237, 42237}, {40695, 42342, 42342, 42342},
  };
  for (int id = 40590; id <= 40770; ++id) {
    SCOPED_TRACE(id);
    Row want{id, 0, 0, 0};
    for (const Row& r : rows)
      if (r.id == id) want = r;
    EXPECT_EQ(ForwardedCommandOfControl(id, false, false), want.command);
    EXPECT_EQ(ForwardedCommandOfControl(id, true, false), want.withShift);
    EXPECT_EQ(ForwardedCommandOfControl(id, false, true), want.secondary);
  }
}

TEST_F(TransportArea, TheToggleStatesFollowPlaybackAndTheScrubFaderReturns) {
  Area* a = Make(Area::kEffectSection);
  struct Row {
    bool playing, loop;
    int play, playLoop;
  };
  const Row rows[] = {{true, false, 1, 0}, {true, true, 0, 1}, {false, true, 0, 0}};
  for (const Row& r : rows) {
    loop_ = r.loop;
    a->UpdateTransportButtons(r.playing);
    EXPECT_EQ(a->play.GetCheck(), r.play) << r.playing << r.loop;
    EXPECT_EQ(a->playLoop.GetCheck(), r.playLoop) << r.playing << r.loop;
  }
  // Without an active project nothing counts as playing.
  GetAudioFXTransportHooks().activeProject = [] { return static_cast<ProjektInfo*>(nullptr); };
  a->UpdateTransportButtons(true);
  EXPECT_EQ(a->play.GetCheck(), 0);
  a->scrubFader.SetPos(200, FALSE);
  a->UpdateTransportButtons(false);
  EXPECT_EQ(a->scrubFader.GetPos(), 120);
}

// A project at 44100 Hz whose last object ends at frame 3,600,000 (81.63 s)
// on a 74-minute CD: the meter stands at 4, the text reads its minutes or
// its bytes.
TEST_F(TransportArea, TheCdMeterShowsTheUsedShareOfTheMedium) {
  ProjektInfo* wave = Wave("long.rap", 3600000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&vip_->pi_Samples), wave, 0, 3600000), nullptr);
  vip_->pi_Length = 3600000;
  Area* a = Make(Area::kEffectSection);
  bool bytes = false;
  GetAudioFXTransportHooks().cdMeterInBytes = [&bytes] { return bytes; };
  a->UpdateCdMeter(vip_);
  EXPECT_EQ(a->cdMeter.Bar(), 4);
  EXPECT_EQ(a->cdDurationText.Text(), "01:21");
  EXPECT_EQ(a->cdMedium.Text(), "Audio CD 74 min.");
  bytes = true;
  a->UpdateCdMeter(vip_);
  EXPECT_EQ(a->cdDurationText.Text(), "13.73M");  // 14,400,000 bytes
  // A medium without a length holds no share of it.
  GetAudioFXTransportHooks().targetMedium = [](ProjektInfo*) {
    TargetMedium m;
    m.name = "None";
    m.seconds = 0.0;
    return m;
  };
  a->UpdateCdMeter(vip_);
  EXPECT_EQ(a->cdMeter.Bar(), 0);
  EXPECT_EQ(a->cdMedium.Text(), "None");
  GetAudioFXTransportHooks().targetMedium = nullptr;
  const struct {
    double share;
    const char* text;
  } amounts[] = {{0.0, "0.00b"}, {1000.0 / 783216000, "1000.0b"}, {2048.0 / 783216000, "2.00k"},
                 {0.5, "373.5M"}, {0.25, "186.7M"}, {0.01, "7.47M"}, {2.0, "1.46G"}};
  for (const auto& r : amounts) EXPECT_EQ(CdMeterText(r.share, 4440, 783216000, true), r.text) << r.share;
  // Each unit from its first byte, and the two decimals below 100 of it
  // (a medium of 2^31 bytes: the shares are exact).
  const struct {
    double bytes;
    const char* text;
  } steps[] = {{99, "99.00b"},          {100, "100.0b"},         {1023, "1023.0b"},
               {1024, "1.00k"},         {101376, "99.00k"},      {102400, "100.0k"},
               {1048576, "1024.0k"},    {1048577, "1.00M"},      {1073741824, "1024.0M"},
               {1073741825, "1.00G"}};
  for (const auto& r : steps)
    EXPECT_EQ(CdMeterText(r.bytes / 2147483648.0, 4440, 2147483648.0, true), r.text) << r.bytes;
}

TEST_F(TransportArea, ThePositionDisplayShowsMinutesAndSecondsOfThePlayOrTheRange) {
  vip_->pi_Length = 3600000 * 2;
  Area* a = Make(Area::kEffectSection);
  vip_->pi_RangeInfo.ri_Left = 3600000;
  vip_->pi_RangeInfo.ri_Right = 100;
  // Not playing: the smaller end of the range.
  a->UpdatePositionDisplay(vip_, 999999);
  EXPECT_EQ(a->positionText.Text(), "00:00");
  vip_->pi_RangeInfo.ri_Right = 3600000 * 3 / 2;
  a->UpdatePositionDisplay(vip_, 0);
  EXPECT_EQ(a->positionText.Text(), "01:21");
  EXPECT_EQ(a->positionFader.GetPos(), 120);
  // Another project leaves the display alone.
  a->UpdatePositionDisplay(Arrangement("other.VIP", 1), 0);
  EXPECT_EQ(a->positionText.Text(), "01:21");
  EXPECT_EQ(PagePositionText(44100 * 3725, 44100), "62:05");
  // Minutes from 6000 hundredths on, seconds below 60; no rate or a
  // position before the start is 00:00.
  const struct {
    int64_t position;
    int rate;
    const char* text;
  } rows[] = {{44100 * 60, 44100, "01:00"}, {44100 * 60 - 441, 44100, "00:59"}, {48000 * 119 + 24000, 48000, "01:59"},
              {48000 * 600, 48000, "10:00"}, {1000, 0, "00:00"},            {-44100, 44100, "00:00"}};
  for (const auto& r : rows) EXPECT_EQ(PagePositionText(r.position, r.rate), r.text) << r.position << " at " << r.rate;
}

// A skin without some controls gives an area without them, and every
// refresh and command that reaches them does nothing.
TEST_F(TransportArea, ControlsMissingFromTheSkinAreLeftOut) {
  WriteSkin({"TransportPlayLoopBtn", "VolRightMeter", "CPUUsageTxt", "CDMeter"});
  Area* a = Make(Area::kEffectSection);
  EXPECT_FALSE(a->playLoop.GetSafeHwnd());
  EXPECT_FALSE(a->rightMeter.GetSafeHwnd());
  EXPECT_TRUE(a->leftMeter.GetSafeHwnd());
  // Without a loop toggle the play toggle shows any playback.
  loop_ = true;
  a->UpdateTransportButtons(true);
  EXPECT_EQ(a->play.GetCheck(), 1);
  a->UpdateLevelMeters(-36.01, -36.0);
  EXPECT_EQ(a->leftMeter.Bar(), 77);  // the louder side
  a->SetCpuText("12 %");
  a->UpdateCdMeter(vip_);
  EXPECT_EQ(a->video.GetCheck(), 1);
  AudioFXTransportArea hidden;
  GetAudioFXTransportHooks().videoWindowShown = [] { return false; };
  hidden.Create(Page(), Area::kEffectSection, "fxsection", &off_, &on_, &hi_, nullptr);
  EXPECT_EQ(hidden.video.GetCheck(), 0);
  // The object page has no transport at all.
  AudioFXTransportArea objectArea;
  objectArea.Create(Page(), Area::kObjectSection, "objectfxsection", &off_, &on_, &hi_, nullptr);
  EXPECT_FALSE(objectArea.play.GetSafeHwnd());
  EXPECT_FALSE(objectArea.scrubFader.GetSafeHwnd());
  EXPECT_TRUE(objectArea.volumeFader.GetSafeHwnd());
}

// The video toggle starts unchecked while the settings hide the video
// window (bit 0x20000 of the eighth flags word), checked otherwise.
TEST_F(TransportArea, TheVideoToggleFollowsTheSettingsThatHideTheVideoWindow) {
  const uint32_t kept = GetSettingsFlags(8);
  SetSettingsFlagBits(8, 0x20000, true);
  Area* a = Make(Area::kEffectSection);
  EXPECT_EQ(a->video.GetCheck(), 0);
  SetSettingsFlags(8, kept & ~0x20000u);
  AudioFXTransportArea shown;
  shown.Create(Page(), Area::kEffectSection, "fxsection", &off_, &on_, &hi_, nullptr);
  EXPECT_EQ(shown.video.GetCheck(), 1);
  SetSettingsFlags(8, kept);
}

// The playback side reports its load from its own thread; the text shows
// once the user-interface thread runs, and a report that arrives after
// the area is gone does nothing.
TEST_F(TransportArea, TheCpuTextComesFromAnotherThread) {
  Area* a = Make(Area::kEffectSection);
  std::thread([a] { a->SetCpuText("37 %"); }).join();
  ui::testing::Pump();
  EXPECT_EQ(a->cpuText.Text(), "37 %");
  a->SetCpuText("40 %");
  EXPECT_EQ(a->cpuText.Text(), "40 %");
  {
    auto gone = std::make_unique<AudioFXTransportArea>();
    gone->Create(Page(), Area::kEffectSection, "fxsection", &off_, &on_, &hi_, nullptr);
    AudioFXTransportArea* raw = gone.get();
    std::thread([raw] { raw->SetCpuText("99 %"); }).join();
    gone.reset();
  }
  ui::testing::Pump();
  EXPECT_EQ(a->cpuText.Text(), "40 %");
}

TEST_F(TransportArea, LooksLikeATransport) {
  ProjektInfo* wave = Wave("long.rap", 3600000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&vip_->pi_Samples), wave, 0, 3600000), nullptr);
  vip_->pi_Length = 3600000;
  vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 1800000;
  Area* a = Make(Area::kEffectSection);
  a->ShowVolume();
  a->UpdateLevelMeters(-6.0, -12.0);
  a->UpdatePositionDisplay(vip_, 0);
  a->UpdateCdMeter(vip_);
  a->SetCpuText("12 %");
  a->UpdateTransportButtons(true);
  ui::testing::Pump();
  const QImage shot = ui::testing::Snapshot(Page()->GetSafeHwnd());
  // The play toggle shows its pressed picture; the stop button its normal one.
  EXPECT_EQ(ui::testing::PixelAt(shot, 12, 12) & 0xFF, 240u);
  EXPECT_NE(ui::testing::PixelAt(shot, 114, 12) & 0xFF, 240u);
  Look("section_transport");
}

// Where each control of the area stands on the page the skin places it on,
// with its size, style and text: the effect section's whole transport and
// the object section's volume part.
TEST_F(TransportArea, EachControlStandsWhereTheSkinPlacesIt) {
  const struct {
    const char* listing;
    int kind;
  } kinds[] = {{"transport-effect-section", Area::kEffectSection},
               {"transport-object-section", Area::kObjectSection}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.listing);
    Area area;
    area.SetScope(Area::Scope{vip_, k.kind == Area::kObjectSection ? Object() : nullptr});
    Page()->transport = &area;
    area.Create(Page(), k.kind, k.kind == Area::kObjectSection ? "objectfxsection" : "fxsection", &off_, &on_, &hi_,
                nullptr);
    ui::testing::Pump();
    rx::recordedcontrols::ExpectRecordedControls(Page()->GetSafeHwnd(), "effectui/tests", k.listing);
    page_.reset();  // the next area on a page of its own
  }
}


// running playback stops for the drag and restarts at the release.
TEST_F(TransportArea, ThePositionFaderMovesTheCursorAndRestartsPlayback) {
  vip_->pi_Length = 480000;
  Area* a = Make(Area::kEffectSection);
  playing_ = true;
  a->positionFader.SetPos(60, TRUE);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stop for seek 0.0000", "cursor(vip) 120000.0000"}));
  calls_.clear();
  playing_ = false;  // stopped by the drag
  a->positionFader.SetPos(240, TRUE);
  EXPECT_EQ(calls_, (std::vector<std::string>{"cursor(vip) 480000.0000"}));
  calls_.clear();
  Command(Page(), Area::kPositionFader, JNBN_RELEASED);
  EXPECT_EQ(calls_, (std::vector<std::string>{"drag end(vip) 1.0000"}));
  calls_.clear();
  Command(Page(), Area::kPositionFader, JNBN_RELEASED);
  EXPECT_EQ(calls_, (std::vector<std::string>{"drag end(vip) 0.0000"}));  // the note was cleared
  const RECT r = AnalyzerWindowRect(RECT{0, 600, 1000, 800}, RECT{0, 0, 1280, 780});
  EXPECT_EQ(r.left, 992);
  EXPECT_EQ(r.top, 778);
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(r.bottom, 800);
}

}  // namespace
}  // namespace rx
