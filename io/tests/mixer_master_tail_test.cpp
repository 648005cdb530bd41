// The console's master output button and its popup (the master plays on
// the program's play device), the tail's buttons that hide and show the
// strips and the master with the window's width following, the "?" that
// opens the play parameters, and Reset FX on the track chains, the
// dynamics values and the master chain, all through the mouse on the
// console the program opens.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/master_outputs.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "engine/project/undo.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/services/settings_flags.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/head_tail_sections.h"
#include "io/mixer/strip_scrolling.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/mixer/master_output_controls.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

// An output device of a given name that plays into nothing.
class NamedOutput final : public audio::WaveOutDevice {
 public:
  explicit NamedOutput(const char* name) : inner_(audio::MakeNullOutput()) {
    std::strncpy(name_, name, sizeof name_ - 1);
  }
  audio::WaveCaps Caps() const override {
    audio::WaveCaps caps = inner_->Caps();
    std::memcpy(caps.name, name_, sizeof caps.name);
    return caps;
  }
  int CheckFormat(const audio::WaveFormat& format) override { return inner_->CheckFormat(format); }
  int Open(const audio::WaveFormat& format, audio::WaveOutPort* port,
           std::unique_ptr<audio::WaveEndpoint>* endpoint) override {
    return inner_->Open(format, port, endpoint);
  }

 private:
  std::shared_ptr<audio::WaveOutDevice> inner_;
  char name_[32] = {};
};

constexpr const char* kLongName = "Studio Card Output 7 (HD)";  // 25 characters

class MixerMasterTailTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    ui::testing::ResetEnvironment();
    keptHooks_ = GetMixerShellHooks();
    keptTransport_ = GetTransportSettings();
    keptPlayDevice_ = GetProgramDefaults().playDevice;
    audio::SetWaveDevices({{std::make_shared<NamedOutput>("Null output"), std::make_shared<NamedOutput>(kLongName),
                            std::make_shared<NamedOutput>("Desk")},
                           {}});
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    GetMixerShellHooks() = keptHooks_;
    GetTransportSettings() = keptTransport_;
    GetProgramDefaults().playDevice = keptPlayDevice_;
    Playback().playing.store(0);
    audio::SetWaveDevices({});
    ProjectTest::TearDown();
  }
  // An arrangement of `tracks` tracks with its console open on the
  // shipped skin.
  ProjectMixer* Console(int tracks) {
    ProjektInfo* p = Arrangement("arr", tracks);
    made_.push_back(p);
    const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
    if (OpenProjectMixerFrame(p, skin, nullptr) == nullptr) return nullptr;
    ProjectMixer* m = GetProjectMixer(p);
    if (m != nullptr) m->window.sw_zoom_mode = 0;
    return m;
  }
  static void Click(ProjectMixer* m, SctrlControl* c, int event = SCTRL_EV_LDOWN) {
    ASSERT_NE(c, nullptr);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, event, 0)) << c->sc_id;
    if (event == SCTRL_EV_LDOWN) (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  }
  static SctrlControl* Tail(ProjectMixer* m, int id) { return SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0); }
  static SampleInfo* Track(ProjektInfo* p, int index) {
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i)
      if (i == index) return t;
    return nullptr;
  }

  std::vector<ProjektInfo*> made_;
  MixerShellHooks keptHooks_;
  TransportSettings keptTransport_;
  int keptPlayDevice_ = 0;
};

// The popup the shell shows, as a user choosing an item: the device the
// test names next, through the engine's choice.
int g_choice = -1;
int g_popups = 0;
void ChooseInPopup(ProjektInfo* p) {
  ++g_popups;
  if (g_choice >= 0) (void)SetMasterOutputDevice(g_choice, p, 0);
}

TEST_F(MixerMasterTailTest, TheOutputButtonNamesThePlayDeviceAndItsPopupChoosesIt) {
  ProjectMixer* m = Console(2);
  ASSERT_NE(m, nullptr);
  SctrlControl* out = SctrlFindControl(&m->master, kMasterOutputButton, kSctrlNoTrack, 0);
  ASSERT_NE(out, nullptr) << "the master has its output button";
  // Before, the master's device was taken for the first track's, while
  // play opened the program's device: the track's device here is another.
  Track(m->project, 0)->si_OutputNumber = 2;
  GetMixerShellHooks().showMasterOutputMenu = ChooseInPopup;
  const struct {
    const char* what;
    int choose;        // the device the user picks in the popup (-1: none)
    int wantDevice;    // the program's play device after
    const char* want;  // the button's text after
  } cases[] = {
      {"a long name shows its first 9 and last 6 characters", 1, 1, "3:Studio Ca...7 (HD)"},
      {"device 2 is numbered 5", 2, 2, "5:Desk"},
      {"the popup closed without a choice", -1, 2, "5:Desk"},
      {"a device that is not there is refused", 7, 2, "5:Desk"},
      {"back to the first", 0, 0, "1:Null output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_choice = c.choose;
    g_popups = 0;
    Click(m, out);
    EXPECT_EQ(g_popups, 1) << "one click, one popup";
    EXPECT_EQ(GetTransportSettings().outputDevice, c.wantDevice) << "single-device play opens it";
    EXPECT_EQ(GetProgramDefaults().playDevice, c.wantDevice) << "the popups' master mark follows";
    EXPECT_EQ(MasterOutputDeviceIndex(), c.wantDevice);
    EXPECT_STREQ(out->sc_text, c.want);
  }
  // The right button opens the same popup.
  g_popups = 0;
  g_choice = 1;
  Click(m, out, SCTRL_EV_RDOWN);
  EXPECT_EQ(g_popups, 1);
  EXPECT_STREQ(out->sc_text, "3:Studio Ca...7 (HD)");

  // A device changed elsewhere (the play parameters) shows on the next
  // refresh; one that is gone shows "???", no device at all "-------".
  const struct {
    int device;
    int devices;
    const char* want;
  } shown[] = {{2, 3, "5:Desk"}, {5, 3, "???"}, {0, 0, "-------"}};
  for (const auto& s : shown) {
    GetTransportSettings().outputDevice = s.device;
    if (s.devices == 0) audio::SetWaveDevices({{}, {audio::MakeNullInput()}});
    (void)RefreshMixerFaders(m->project);
    EXPECT_STREQ(out->sc_text, s.want) << s.device;
  }
}

TEST_F(MixerMasterTailTest, TheMasterDeviceIsRefusedWhereItCannotPlay) {
  ProjektInfo* p = Arrangement("arr", 1);
  ProjektInfo* wave = Wave("w", 100);
  ASSERT_NE(GetMasterMixState(p, true), nullptr);
  GetTransportSettings().outputDevice = 0;
  const struct {
    const char* what;
    ProjektInfo* project;
    int device, master;
    bool playing;
    int want;
  } cases[] = {
      {"a device of the list", p, 2, 0, false, 1},
      {"past the list", p, 3, 0, false, 0},
      {"negative", p, -1, 0, false, 0},
      {"a second master", p, 1, 1, false, 0},
      {"a project without a master", wave, 1, 0, false, 0},
      {"while playing, a device no unit has open", p, 1, 0, true, 0},
      {"while playing, the device it plays on", p, 2, 0, true, 1},
  };
  for (const auto& c : cases) {
    Playback().playing.store(c.playing ? 1 : 0);
    const int before = GetTransportSettings().outputDevice;
    EXPECT_EQ(SetMasterOutputDevice(c.device, c.project, c.master), c.want) << c.what;
    EXPECT_EQ(GetTransportSettings().outputDevice, c.want ? c.device : before) << c.what;
  }
  EXPECT_EQ(GetMasterMixState(wave, false), nullptr) << "asking made no master";
}

// The console's Play/Stop and its space bar play the arrangement the
// console shows: from a wave project that arrangement becomes the active
// project (its window comes forward) before it plays; a stop changes
// nothing of what is in front.
TEST_F(MixerMasterTailTest, PlayFromTheConsoleBringsItsArrangementForward) {
  ProjectMixer* m = Console(2);
  ASSERT_NE(m, nullptr);
  ProjektInfo* arrangement = m->project;
  ProjektInfo* wave = Wave("in-front", 1000);
  ASSERT_NE(wave, nullptr);
  const auto click = [&] { Click(m, Tail(m, 400)); };
  const auto space = [&] { (void)::SendMessage(GetMixerFrame(), WM_KEYDOWN, VK_SPACE, 0); };
  const struct {
    const char* what;
    std::function<void()> press;
    ProjektInfo* active;  // before the press
    bool playing;
    ProjektInfo* after;
  } cases[] = {
      {"Play/Stop from a wave project", click, wave, false, arrangement},
      {"the space bar from a wave project", space, wave, false, arrangement},
      {"Play/Stop from the arrangement", click, arrangement, false, arrangement},
      {"Play/Stop while playing: the stop", click, wave, true, wave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveProject(c.active);
    Playback().playing.store(c.playing ? 1 : 0);
    c.press();
    EXPECT_EQ(GetActiveProject(), c.after);
    (void)StopPlayback(0x10);
    Playback().playing.store(0);
  }
  SetActiveProject(nullptr);
}

TEST_F(MixerMasterTailTest, TheQuestionMarkOpensAndClosesThePlayParameters) {
  ProjectMixer* m = Console(2);
  ASSERT_NE(m, nullptr);
  static int toggles = 0;
  toggles = 0;
  GetMixerShellHooks().togglePlayWindow = [] { ++toggles; };
  SctrlControl* info = Tail(m, 315);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->sc_text, "?");
  for (int n = 1; n <= 2; ++n) {
    Click(m, info);
    EXPECT_EQ(toggles, n) << "each click opens or closes it once";
    EXPECT_EQ(info->sc_variant, 0) << "it springs back";
  }
}

TEST_F(MixerMasterTailTest, HidingTheStripsAndTheMasterNarrowsTheWindowByTheirWidths) {
  const MixerLayout& l = GetMixerLayout();
  struct Case {
    const char* what;
    int tracks, visible;  // tracks and strips in view before
    int hideColumns;      // the columns hiding takes away
    int showColumns;      // and showing brings
    int visibleAfter;
  } cases[] = {
      {"5 of 6 visible, two a column: -2 columns, then +3", 6, 5, 2, 3, 5},
      {"8 visible of 4: back as the 4 there are", 4, 8, 4, 2, 4},
      {"12 tracks, 10 visible: a saved count above 8 stays", 12, 10, 5, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectMixer* m = Console(c.tracks);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(l.options2 & kLayoutTracksSingle) << "the shipped skin pairs its strips";
    m->window.sw_visible_strips = c.visible;
    const int width = m->window.sc_width, masterLeft = m->master.sc_rect.left, tailLeft = m->tail.sc_rect.left;
    SctrlControl* button = Tail(m, 423);
    Click(m, button);
    const int hidden = c.hideColumns * l.track_width;
    EXPECT_EQ(m->window.sc_width, width - hidden);
    EXPECT_EQ(m->window.sw_size[0], width - hidden);
    EXPECT_EQ(m->master.sc_rect.left, masterLeft - hidden) << "the master moves left";
    EXPECT_EQ(m->tail.sc_rect.left, tailLeft - hidden) << "and the tail with it";
    EXPECT_EQ(Tail(m, 423), button) << "the button itself moved, not made again";
    EXPECT_EQ(button->sc_rect.left, tailLeft - hidden + (button->sc_rect.left - m->tail.sc_rect.left));
    EXPECT_EQ(m->window.sw_visible_strips, 0);
    for (auto& strip : m->strips) EXPECT_FALSE(strip->sc_state & SCTRL_STATE_VISIBLE) << "no strip shows";
    EXPECT_EQ(button->sc_variant, 1) << "lit while the strips are hidden";
    Click(m, button);
    EXPECT_EQ(m->window.sc_width, width - hidden + c.showColumns * l.track_width);
    EXPECT_EQ(m->master.sc_rect.left, masterLeft - hidden + c.showColumns * l.track_width);
    EXPECT_EQ(m->window.sw_visible_strips, c.visibleAfter);
    EXPECT_TRUE(m->strips[0]->sc_state & SCTRL_STATE_VISIBLE) << "the first strip shows again";
    EXPECT_EQ(button->sc_variant, 0);
    // The scroll row stretched and shrank with the area: it still spans the
    // area from end to end, shown while some strips are out of view.
    SctrlControl* bar = SctrlFindControl(&m->area, kScrollBarId, kSctrlNoTrack, 0);
    SctrlControl* right = SctrlFindControl(&m->area, kScrollRightId, kSctrlNoTrack, 0);
    ASSERT_TRUE(bar && right);
    EXPECT_EQ(right->sc_rect.right, m->area.sc_rect.right) << "the row's right arrow at the area's end";
    EXPECT_EQ(bar->sc_rect.right, right->sc_rect.left) << "the bar reaches the arrow";
    EXPECT_EQ((bar->sc_state & SCTRL_STATE_VISIBLE) != 0, c.visibleAfter < c.tracks);
    // Shown already: a call to show changes nothing.
    EXPECT_EQ(ShowMixerStripArea(m->project, false), 0);
    EXPECT_EQ(button->sc_variant, 0);
    CloseProjectMixerFrame();
    DestroyProjectMixer(m->project);
  }

  // The master: hidden, the tail takes its place and the window is
  // narrower by its width; a click there reaches the tail's button; shown
  // again, all as it was.
  ProjectMixer* m = Console(2);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(GetMasterMixState(m->project, false), nullptr);
  const int width = m->window.sc_width, masterLeft = m->master.sc_rect.left, master = m->master.sc_width;
  const int tailLeft = m->tail.sc_rect.left;
  SctrlControl* hide = Tail(m, 432);
  const RECT hideAt = hide->sc_rect;
  Click(m, hide);
  EXPECT_FALSE(m->master.sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_EQ(m->window.sc_width, width - master);
  EXPECT_EQ(m->tail.sc_rect.left, tailLeft - master);
  EXPECT_EQ(m->tail.sc_rect.left, masterLeft) << "the tail stands where the master stood";
  EXPECT_EQ(hide->sc_rect.left, hideAt.left - master);
  EXPECT_EQ(hide->sc_variant, 1);
  static int tailClicks = 0;
  tailClicks = 0;
  GetMixerShellHooks().openHelp = [](int) { ++tailClicks; };
  SctrlControl* help = Tail(m, 413);
  Click(m, help);
  EXPECT_EQ(tailClicks, 1) << "the tail answers at its new place";
  EXPECT_EQ(ShowMasterSection(m->project, true), 0) << "nothing more to hide";
  Click(m, hide);
  EXPECT_TRUE(m->master.sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_EQ(m->window.sc_width, width);
  EXPECT_EQ(m->master.sc_rect.left, masterLeft) << "the master stays where it was";
  EXPECT_EQ(m->tail.sc_rect.left, tailLeft);
  EXPECT_EQ(hide->sc_variant, 0);
  EXPECT_EQ(ShowMasterSection(m->project, false), 0) << "nothing more to show";
  EXPECT_EQ(ShowMasterSection(nullptr, true), 0) << "no project, nothing";
}

TEST_F(MixerMasterTailTest, ResetFxEmptiesTheChainsAndResetsTheDynamicsAndTheMasterChainInOneStep) {
  ProjectMixer* m = Console(2);
  ASSERT_NE(m, nullptr);
  ProjektInfo* p = m->project;
  MasterMixState* master = GetMasterMixState(p, false);
  ASSERT_NE(master, nullptr);
  RegisterSimpleEffects();  // the master chain's members, as at the program's start
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(p));
  // The master's plug-in wrapper, switched off by hand: the reset switches
  // the chain's built-in modules on again.
  ASSERT_TRUE(EnsureMasterPluginWrapper(p));
  CAudioEffChain* chain = dynamic_cast<CAudioEffChain*>(*effects::GetMasterFxChain(p, false));
  ASSERT_NE(chain, nullptr);
  for (int i = 0; i < chain->GetMemberCount(); ++i)
    if (CAudioEffect* e = chain->MemberAt(i); e && WrapperEffectToSlot(e->GetEffectId()) != 0) e->SetOn(false);
  const uint32_t flags2 = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  SampleInfo* t = Track(p, 0);
  // Track 1: an effect chain, a dynamics block of its own (the settings
  // the user gave it); the master: the stereo enhancer on, a dynamics
  // record with a distortion, ratio 4.
  ASSERT_TRUE(effects::InitTrackAudioFX(p, t, nullptr, -1));
  ASSERT_TRUE(effects::TrackHasAudioFX(t));
  DynamicsSettings& d = t->si_MixSettings.dynamics;
  d.Attack = 5.0f;
  d.Release = 20.0f;
  d.Threshold = -30.0f;
  d.Ratio = 8.0f;
  d.Gate = -50.0f;
  d.Distortion = 40;
  d.DistDB = -6;
  (void)SwitchMasterFx(p, 36, kFxOn, -1);
  ASSERT_EQ(SwitchMasterFx(p, 36, kFxQueryOn, -1), 1);
  DynamicsSettings md = StandardDynamicsDefault();
  md.Ratio = 4.0f;
  md.Distortion = 30;
  std::memcpy(master->dynamics.params, &md, sizeof master->dynamics.params);
  Click(m, Tail(m, 404));
  EXPECT_FALSE(effects::TrackHasAudioFX(t)) << "the track's chain emptied";
  const struct {
    const char* what;
    double got, want;
  } values[] = {
      {"attack", d.Attack, 50.0},       {"release", d.Release, 150.0}, {"threshold", d.Threshold, -10.0},
      {"ratio", d.Ratio, 1.0},          {"gate", d.Gate, -100.0},      {"distortion", double(d.Distortion), 0.0},
      {"distortion dB", double(d.DistDB), -20.0}, {"type", double(d.Type), 1.0},
  };
  for (const auto& v : values) EXPECT_EQ(v.got, v.want) << v.what;
  DynamicsSettings after{};
  std::memcpy(&after, master->dynamics.params, sizeof master->dynamics.params);
  EXPECT_EQ(after.Ratio, 1.0f) << "the master's ratio 1";
  EXPECT_EQ(after.Distortion, 0) << "and no distortion";
  EXPECT_EQ(SwitchMasterFx(p, 36, kFxQueryOn, -1), 0) << "the master chain's effects off";
  ASSERT_EQ(*effects::GetMasterFxChain(p, false), chain) << "the same chain, switched";
  int wrappers = 0;
  for (int i = 0; i < chain->GetMemberCount(); ++i) {
    CAudioEffect* e = chain->MemberAt(i);
    if (e == nullptr) continue;
    if (WrapperEffectToSlot(e->GetEffectId()) == 0) {
      EXPECT_FALSE(e->IsOn()) << "member " << e->GetEffectId() << " off";
      continue;
    }
    ++wrappers;
    EXPECT_TRUE(e->IsOn() && !e->IsBypassed()) << "the built-in module " << e->GetEffectId() << " on again";
  }
  EXPECT_GT(wrappers, 0);
  EXPECT_TRUE(master->flags & 0x400000) << "the master's EQ bypassed";
  // One step takes it all back.
  (void)UndoProjektStep(p, 0);
  t = Track(p, 0);
  EXPECT_TRUE(effects::TrackHasAudioFX(t)) << "Undo brings the chain back";
  EXPECT_EQ(t->si_MixSettings.dynamics.Attack, 5.0f) << "and the dynamics values";
  EXPECT_EQ(t->si_MixSettings.dynamics.Distortion, 40);
  EXPECT_EQ(SwitchMasterFx(p, 36, kFxQueryOn, -1), 1) << "and the master's enhancer";
  DynamicsSettings back{};
  std::memcpy(&back, GetMasterMixState(p, false)->dynamics.params, sizeof back);
  EXPECT_EQ(back.Ratio, 4.0f) << "and the master's dynamics";
  EXPECT_EQ(back.Distortion, 30);
  SetSettingsFlags(2, flags2);
}

}  // namespace
}  // namespace rx
