// The master section's EQ and modules on the shipped skin, driven through
// the console's own mouse input: every row placed inside the section, the
// EQ knobs heard (the wrapper in the master chain, the bands handed to the
// mix) and each edit one undo step that the console follows back, the EQ
// dialog on a right click kept by OK and undone by Cancel, the module
// switches, rack buttons and knobs with their value mappings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/project/undo.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/master_eq_controls.h"
#include "io/mixer/master_module_controls.h"
#include "io/mixer/master_output_controls.h"
#include "io/mixer/mixer_hooks.h"
#include "engine/playback/output_recording.h"
#include "engine/services/settings_flags.h"
#include "engine/storage/storage_hooks.h"
#include "engine/periphery/folders.h"
#include "io/mixer/master_section.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_messages.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

float Word(const MasterMixState* s, int band, int word) {
  float v;
  std::memcpy(&v, &s->eq[band].w[word], sizeof v);
  return v;
}

class MasterControlsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    RegisterSimpleEffects();  // the master chain's members, as at the program's start
    ResetMixerLayout();
    saved_ = GetEffectSlotHooks();
    SetMixerMessageHooks({[](int, const char*) {}, nullptr});
    p_ = Arrangement("arr", 2);
    const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
    ASSERT_NE(OpenProjectMixerFrame(p_, skin, nullptr), nullptr);
    m_ = GetProjectMixer(p_);
    ASSERT_NE(m_, nullptr);
    m_->window.sw_zoom_mode = 0;
    s_ = GetMasterMixState(p_, false);
    ASSERT_NE(s_, nullptr);
    ASSERT_TRUE(effects::EnsureMasterAudioFXChain(p_));
    ASSERT_TRUE(HoldStateBefore(p_));
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    GetEffectSlotHooks() = saved_;
    SetMixerMessageHooks({});
    ProjectTest::TearDown();
  }
  SctrlControl* Control(int id, int column = 0) { return SctrlFindControl(&m_->window, id, kSctrlNoTrack, column); }
  static POINT Centre(const SctrlControl* c) {
    return POINT{(c->sc_rect.left + c->sc_rect.right) / 2, (c->sc_rect.top + c->sc_rect.bottom) / 2};
  }
  void Click(int id, int column = 0, int down = SCTRL_EV_LDOWN, int up = SCTRL_EV_LUP) {
    SctrlControl* c = Control(id, column);
    ASSERT_NE(c, nullptr) << id;
    const POINT at = Centre(c);
    ASSERT_TRUE(SctrlHandleMouse(&m_->window, at.x, at.y, down, 0)) << id;
    if (up) (void)SctrlHandleMouse(&m_->window, at.x, at.y, up, 0);
  }
  // Pressed at the knob's centre, led far out at `degrees` clockwise from
  // straight up (the knob follows the pointer's angle), released.
  void TurnKnob(int id, int column, double degrees) {
    SctrlSlider* k = SctrlAsSlider(Control(id, column));
    ASSERT_NE(k, nullptr) << id;
    const int cx = k->sc_rect.left + k->sc_geom[0], cy = k->sc_rect.top + k->sc_geom[1];
    ASSERT_TRUE(SctrlHandleMouse(&m_->window, cx, cy, SCTRL_EV_LDOWN, 0)) << id;
    const double a = degrees * M_PI / 180.0;
    for (int r : {20, 40, 80}) {
      const int x = cx + int(std::lround(r * std::sin(a))), y = cy - int(std::lround(r * std::cos(a)));
      (void)SctrlHandleMouse(&m_->window, x, y, SCTRL_EV_MOVE, 0);
    }
    (void)SctrlHandleMouse(&m_->window, cx + 80, cy - 80, SCTRL_EV_LUP, 0);
  }
  CAudioEffect* ChainEffect(int id, bool insert) {
    CAudioEffect** holder = effects::GetMasterFxChain(p_, false);
    if (!holder || !*holder) return nullptr;
    CAudioEffect* e = GetMasterChainEffect(p_, id, false, -1, nullptr);
    if (!e && insert) e = InsertEffectIntoChain(*holder, id, effects::kChainKindMaster);
    return e;
  }
  // The steps Undo can go back through, and the state it stands at.
  int Steps() const { return p_->pi_UndoCount - p_->pi_UndoPosition; }
  void Undo() {
    (void)UndoProjektStep(p_, 0);
    s_ = GetMasterMixState(p_, false);
    (void)RefreshMixerFaders(p_);
  }

  EffectSlotHooks saved_;
  ProjektInfo* p_ = nullptr;
  ProjectMixer* m_ = nullptr;
  MasterMixState* s_ = nullptr;
};

// Every row the console builds for the master lies inside the master
// section where the shipped skin puts it, none on another (a click reaches
// the one under the pointer), and the section ends before the tail.
TEST_F(MasterControlsTest, TheShippedSkinPlacesEveryMasterRowInsideTheSectionApart) {
  struct Row {
    int id, column;
  };
  std::vector<Row> rows = {{416, 0}, {437, 0}, {669, 0}, {215, 0}, {216, 0}, {318, 0}, {332, 0}, {319, 0},
                           {333, 0}, {334, 0}, {337, 0}, {660, 0}, {670, 0}, {313, 0}, {324, 0}, {213, 0},
                           {314, 0}, {214, 0}, {659, 0}, {320, 0}, {312, 0}, {328, 0}, {311, 0}, {668, 0},
                           {210, 0}, {210, 1}, {221, 0}, {221, 1}, {223, 0}, {223, 1}, {327, 0},
                           {414, 0}, {415, 0}};
  for (int band = 0; band < 4; ++band) {
    rows.push_back({212, band});
    rows.push_back({217, band});
  }
  const RECT section = m_->master.sc_rect;
  EXPECT_LE(section.right, m_->tail.sc_rect.left);
  std::vector<const SctrlControl*> placed;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "control " << r.id << " column " << r.column);
    const SctrlControl* c = Control(r.id, r.column);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->sc_rect.left, section.left);
    EXPECT_LE(c->sc_rect.right, section.right);
    EXPECT_GE(c->sc_rect.top, section.top);
    EXPECT_GT(c->sc_rect.right, c->sc_rect.left);
    for (const SctrlControl* o : placed) {
      const bool apart = c->sc_rect.right <= o->sc_rect.left || o->sc_rect.right <= c->sc_rect.left ||
                         c->sc_rect.bottom <= o->sc_rect.top || o->sc_rect.bottom <= c->sc_rect.top;
      EXPECT_TRUE(apart) << "overlaps control " << o->sc_id << " column " << o->sc_column;
    }
    placed.push_back(c);
  }
  // The texts the section shows.
  EXPECT_STREQ(Control(659)->sc_text, "Master Equalizer");
  EXPECT_STREQ(Control(669)->sc_text, "Dyn./Limiter");
  EXPECT_STREQ(Control(660)->sc_text, "FFT Filter");
  EXPECT_STREQ(Control(670)->sc_text, "Stereo Enh.");
  EXPECT_STREQ(Control(414)->sc_text, "Mix in file...");
}

// The master EQ's knobs turned by the mouse: the band follows the knob's
// mapping, the EQ comes in (lamp 320 lit) and is heard, from a wrapper the
// master chain gets right before the master volume; each drag is one undo
// step, and Undo moves the knob back and puts the EQ out again.
TEST_F(MasterControlsTest, MasterEqKnobsAreHeardAndEachDragIsOneStepTheConsoleFollowsBack) {
  const struct {
    int id, band;
    double degrees;
  } cases[] = {{212, 1, 45}, {212, 3, -60}, {217, 1, 120}, {217, 0, -45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "knob " << c.id << " band " << c.band);
    const MixEqBand before = s_->eq[c.band];
    const double shown = SctrlAsSlider(Control(c.id, c.band))->sc_value;
    const int steps = Steps();
    TurnKnob(c.id, c.band, c.degrees);
    const double position = SctrlAsSlider(Control(c.id, c.band))->sc_value;
    ASSERT_GT(std::fabs(position - shown), 0.05) << "the knob turned";
    if (c.id == 212) {
      EXPECT_NEAR(Word(s_, c.band, 0), MasterEqKnobToGain(position), 1e-4);
      EXPECT_EQ(s_->flags & kMasterEqBypassed, 0u) << "the EQ came in";
      EXPECT_EQ(Control(320)->sc_variant, 1);
      EXPECT_NEAR(s_->runEq.bands[c.band].gain, Word(s_, c.band, 0), 1e-4) << "the mix runs the new bands";
    } else {
      EXPECT_NEAR(Word(s_, c.band, 1), MasterEqKnobToFrequency(position, 44100), 0.01);
      EXPECT_NEAR(s_->runEq.bands[c.band].frequency, Word(s_, c.band, 1), 0.01);
    }
    CAudioEffect* eq = ChainEffect(302, false);
    ASSERT_NE(eq, nullptr) << "the master chain plays the EQ";
    EXPECT_TRUE(eq->IsOn());
    EXPECT_EQ(Steps() - steps, 1) << "one step for the drag";

    Undo();
    EXPECT_EQ(std::memcmp(&s_->eq[c.band], &before, sizeof before), 0) << "Undo puts the band back";
    EXPECT_NEAR(SctrlAsSlider(Control(c.id, c.band))->sc_value, shown, 1e-6) << "and the knob";
    EXPECT_NE(s_->flags & kMasterEqBypassed, 0u) << "a flat EQ is out again";
    EXPECT_EQ(Control(320)->sc_variant, 0);
  }
}

// A right click on a gain knob, a frequency knob or the EQ switch opens the
// parametric equaliser on the master bands with the EQ switched in. What
// OK leaves is heard and one step; a dialog that leaves the bands as they
// were (Cancel) takes no step and leaves a flat EQ bypassed.
TEST_F(MasterControlsTest, ARightClickEditsTheMasterBandsInTheEqualiserDialog) {
  static bool raise;
  static int opened;
  static bool switchedIn;
  GetEffectSlotHooks().openMasterEq = [](ProjektInfo* project) {
    MasterMixState* s = GetMasterMixState(project, false);
    ++opened;
    switchedIn = (s->flags & kMasterEqBypassed) == 0;
    if (raise) {
      const float six = 6.0f;
      std::memcpy(&s->eq[1].w[0], &six, sizeof six);
    }
    return 1;
  };
  const struct {
    int id, column;
    bool ok;
  } cases[] = {{212, 1, true}, {217, 2, true}, {320, 0, true}, {212, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "right click on " << c.id << (c.ok ? ", OK" : ", Cancel"));
    raise = c.ok;
    opened = 0;
    switchedIn = false;
    const int steps = Steps();
    Click(c.id, c.column, SCTRL_EV_RDOWN, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(switchedIn) << "the dialog runs on the EQ switched in";
    if (c.ok) {
      EXPECT_EQ(Word(s_, 1, 0), 6.0f);
      EXPECT_EQ(s_->runEq.bands[1].gain, 6.0f) << "heard";
      EXPECT_NEAR(SctrlAsSlider(Control(212, 1))->sc_value, (6.0 + 20.0) / 40.0, 1e-6) << "the knob shows it";
      EXPECT_EQ(Control(320)->sc_variant, 1);
      EXPECT_EQ(Steps() - steps, 1);
      Undo();
      EXPECT_EQ(Word(s_, 1, 0), 0.0f);
      EXPECT_NEAR(SctrlAsSlider(Control(212, 1))->sc_value, 0.5, 1e-6);
    } else {
      EXPECT_EQ(Steps(), steps) << "nothing changed: no step";
    }
    EXPECT_NE(s_->flags & kMasterEqBypassed, 0u) << "flat again: bypassed";
    EXPECT_EQ(Control(320)->sc_variant, 0);
  }
}

// The switches of the section by mouse: each sets what it says, lights its
// lamp, is one undo step, and Undo puts the state and the lamp back. The
// chain modules switch when the chain has them; 337 is no master module.
TEST_F(MasterControlsTest, EachMasterSwitchIsOneStepUndoneWithItsLamp) {
  ASSERT_NE(ChainEffect(362, true), nullptr);
  ASSERT_NE(ChainEffect(235, false), nullptr);
  for (int module : {32, 36}) (void)SwitchMasterFx(p_, module, kFxOff, -1);
  (void)RefreshMixerFaders(p_);
  const struct {
    int id;
    std::function<bool()> on;
  } cases[] = {
      {320, [&] { return (s_->flags & kMasterEqBypassed) == 0; }},
      {328, [&] { return (s_->flags & kMasterMono) != 0; }},
      {414, [&] { return (s_->flags & kMasterMixToFile) != 0; }},
      {334, [&] { return (s_->dynamics.flags & 0x8) != 0; }},
      {313, [&] { return SwitchMasterFx(p_, 32, kFxQueryOn, -1) == 1; }},
      {314, [&] { return SwitchMasterFx(p_, 36, kFxQueryOn, -1) == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.id);
    ASSERT_FALSE(c.on());
    const int steps = Steps();
    Click(c.id);
    EXPECT_TRUE(c.on());
    EXPECT_EQ(Control(c.id)->sc_variant, 1) << "lit";
    EXPECT_EQ(Steps() - steps, 1);
    Undo();
    EXPECT_FALSE(c.on()) << "Undo switches it back";
    EXPECT_EQ(Control(c.id)->sc_variant, 0) << "and its lamp";
  }
  EXPECT_NE(ChainEffect(303, false), nullptr) << "the distortion plays from the master chain";
  // Without its effect in the chain the limiter's switch stays out; 337 is
  // no master module: the button alone changes.
  ASSERT_EQ(ChainEffect(236, false), nullptr);
  const int steps = Steps();
  Click(319);
  EXPECT_EQ(Control(319)->sc_variant, 0);
  EXPECT_EQ(Steps(), steps) << "nothing changed: no step";
  EXPECT_NE(SwitchMasterFx(p_, 4, kFxQueryOn, -1), 1);
  const uint32_t flags = s_->flags;
  Click(337);
  EXPECT_EQ(Control(337)->sc_variant, 1);
  EXPECT_EQ(s_->flags, flags);
}

// The rack buttons, the compressor's button and edit, and a right click on
// its knob open the master's effect rack on the master chain; the edit
// buttons spring back.
TEST_F(MasterControlsTest, TheRackButtonsOpenTheMastersRackOnItsChain) {
  static int racks;
  static CAudioEffect** chain;
  GetEffectSlotHooks().openRack = [](const int*, int, CAudioEffect** slot, bool) {
    ++racks;
    chain = slot;
    return 2;
  };
  const struct {
    int id;
    bool right;
  } cases[] = {{416, false}, {437, false}, {318, false}, {332, false}, {215, true}, {416, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.id << (c.right ? " right click" : ""));
    racks = 0;
    chain = nullptr;
    if (c.right) Click(c.id, 0, SCTRL_EV_RDOWN, 0);
    else Click(c.id);
    const int steps = Steps();
    EXPECT_EQ(racks, 1);
    EXPECT_EQ(chain, effects::GetMasterFxChain(p_, false));
    EXPECT_EQ(Steps(), steps) << "a rack left with Cancel takes no step";
  }
  EXPECT_EQ(Control(332)->sc_variant, 0) << "the edit button springs back";
}

// The module knobs by mouse: the limiter's value 1 + 10 x position, the
// enhancer's width position x 200, the compressor's band knobs moved by the
// same slider steps, each switching its module on; the FFT knob springs
// back; without its effect a knob returns to 0. Undo puts the values back.
TEST_F(MasterControlsTest, TheModuleKnobsSetTheirEffectsOrSpringBack) {
  SctrlSlider* limiter = SctrlAsSlider(Control(216));
  TurnKnob(216, 0, 45);
  EXPECT_EQ(limiter->sc_value, 0.0) << "no limiter in the chain: back to 0";
  CAudioEffect* enh = ChainEffect(235, false);
  CAudioEffect* multi = ChainEffect(238, false);
  ASSERT_NE(enh, nullptr);
  ASSERT_NE(multi, nullptr);
  (void)SwitchMasterFx(p_, 36, kFxOff, -1);
  (void)RefreshMixerFaders(p_);

  SctrlSlider* width = SctrlAsSlider(Control(214));
  const double widthBefore = width->sc_value;
  const float enhBefore = enh->GetParameterValueById(13);
  TurnKnob(214, 0, 90);
  EXPECT_GT(std::fabs(width->sc_value - widthBefore), 0.05);
  EXPECT_NEAR(enh->GetParameterValueById(13), MasterEnhancerKnobToValue(width->sc_value), 1e-3);
  EXPECT_EQ(SwitchMasterFx(p_, 36, kFxQueryOn, -1), 1) << "the enhancer came in";
  EXPECT_EQ(Control(314)->sc_variant, 1);

  multi->SetParameterValueById(110, 25.0f);
  multi->SetParameterValueById(111, 50.0f);
  multi->SetParameterValueById(112, 75.0f);
  (void)RefreshMixerFaders(p_);
  TurnKnob(215, 0, 60);
  float want[3] = {25.0f, 50.0f, 75.0f};
  MoveMultibandKnobs(want, SctrlAsSlider(Control(215))->sc_value);
  ASSERT_NE(want[1], 50.0f) << "the knob moved";
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(multi->GetParameterValueById(110 + i), want[i], 1e-3) << i;

  const int steps = Steps();
  TurnKnob(213, 0, 90);
  EXPECT_EQ(SctrlAsSlider(Control(213))->sc_value, 0.0) << "the FFT knob springs back";
  EXPECT_EQ(Steps(), steps) << "and changes nothing to undo";

  // Undo: the compressor's bands, then the enhancer, and the knobs follow.
  Undo();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(multi->GetParameterValueById(110 + i), 25.0f * (i + 1), 1e-3) << i;
  EXPECT_NEAR(SctrlAsSlider(Control(215))->sc_value, 0.5, 1e-6);
  Undo();
  EXPECT_NEAR(enh->GetParameterValueById(13), enhBefore, 1e-3);
  EXPECT_NEAR(width->sc_value, widthBefore, 1e-6) << "the knob follows";
  EXPECT_NE(SwitchMasterFx(p_, 36, kFxQueryOn, -1), 1) << "and the enhancer is out again";
}

TEST(MasterModuleMappings, MultibandKnobsMoveBySliderStepsWithinTheirRange) {
  const struct {
    float in[3];
    double position;
    float out[3];
  } cases[] = {
      {{50, 50, 50}, 0.5, {50, 50, 50}},
      {{25, 50, 75}, 0.75, {50, 75, 100}},
      {{25, 50, 75}, 1.0, {75, 100, 100}},
      {{10, 50, 90}, 0.0, {0, 0, 40}},
  };
  for (const auto& c : cases) {
    float k[3] = {c.in[0], c.in[1], c.in[2]};
    MoveMultibandKnobs(k, c.position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k[i], c.out[i], 1e-4) << c.position << " " << i;
  }
  EXPECT_DOUBLE_EQ(MasterLimiterKnobToValue(0.5), 6.0);
  EXPECT_DOUBLE_EQ(MasterEnhancerKnobToValue(0.5), 100.0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The bounce button hands the arrangement to the program's bounce (32960
// posted to the main window) with the bounce's channel mode cleared, and a
// mono mixdown when the master is mono; it springs back and is no step.
TEST_F(MasterControlsTest, TheBounceButtonPostsTheBounceWithTheMastersMono) {
  static std::vector<unsigned> posted;
  posted.clear();
  MixerShellHooks& h = GetMixerShellHooks();
  const MixerShellHooks saved = h;
  h.postMainCommand = [](unsigned command) { posted.push_back(command); };
  const uint32_t f3 = GetSettingsFlags(3), f7 = GetSettingsFlags(7);
  const struct {
    bool mono;
    uint32_t flags3;
  } cases[] = {{false, 0}, {true, kBounceMonoBit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mono ? "mono" : "stereo");
    SetSettingsFlags(3, 0x1000000 | 0x2000000 | 0x4);
    SetSettingsFlags(7, 0x10000000 | 0x1);
    SetMasterMono(p_, c.mono);
    const int steps = Steps();
    posted.clear();
    Click(kMasterBounceButton);
    EXPECT_EQ(posted, std::vector<unsigned>{kBounceCommand});
    EXPECT_EQ(GetSettingsFlags(3), 0x4 | c.flags3) << "the other bits stay";
    EXPECT_EQ(GetSettingsFlags(7), 0x1u);
    EXPECT_EQ(Control(kMasterBounceButton)->sc_variant, 0) << "springs back";
    EXPECT_EQ(Steps(), steps);
  }
  SetSettingsFlags(3, f3);
  SetSettingsFlags(7, f7);
  h = saved;
}

// "set filename" asks in the output folder with the title and filter of
// the mix file, offering the last name made unique there with ".wav"; OK
// remembers the folder, stores the name as the program's setting and the
// next take goes into that file (its title with ".HDP" as the project);
// once that file exists the take moves on to the next number. Cancel
// changes nothing.
TEST_F(MasterControlsTest, TheMixFileIsNamedInTheOutputFolderAndTheNextTakeGoesThere) {
  const std::string folder = Folder() + "out/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Live.wav") << "x";
  periphery::SetDefaultFolder(periphery::kFolderKindOutput, p_, folder);
  static std::string setting;
  setting = "Live.wav";
  MixerShellHooks& h = GetMixerShellHooks();
  const MixerShellHooks saved = h;
  h.outputProjectName = [] { return setting.c_str(); };
  h.setOutputProjectName = [](const char* path) { setting = path; };
  VelFileDialogRequest asked;
  std::string answer;
  StorageHooks& storage = GetStorageHooks();
  const auto savedDialog = storage.velFileDialog;
  storage.velFileDialog = [&](VelFileDialogRequest& r) {
    asked = r;
    if (answer.empty()) return 0;
    r.paths = {answer};
    return 1;
  };
  SetOutputTakePath("");
  const int steps = Steps();
  answer.clear();
  Click(kMixToNameButton);
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.title, "Name for the project to be recorded...");
  EXPECT_EQ(asked.filter.rfind("WAV-files (*.wav)|*.wav|", 0), 0u) << asked.filter;
  EXPECT_EQ(asked.initialFolder + asked.initialName, folder + "Live01.wav") << "the last name, made unique";
  EXPECT_EQ(OutputTakePath(), "") << "Cancel";
  EXPECT_EQ(setting, "Live.wav");

  answer = Folder() + "elsewhere/Take";
  std::filesystem::create_directories(Folder() + "elsewhere");
  Click(kMixToNameButton);
  EXPECT_EQ(OutputTakePath(), Folder() + "elsewhere/Take.wav") << "\".wav\" forced";
  EXPECT_EQ(setting, Folder() + "elsewhere/Take.wav");
  EXPECT_EQ(periphery::GetDefaultFolder(periphery::kFolderKindOutput, p_), Folder() + "elsewhere/");
  EXPECT_EQ(p_->pi_Flags & 0x180000u, 0u) << "the arrangement still plays all its objects";
  EXPECT_EQ(Control(kMixToNameButton)->sc_variant, 0) << "springs back";
  EXPECT_EQ(Steps(), steps) << "naming the file is no edit of the mix";
  std::string takeFolder, take;
  ChooseOutputTake(p_, &takeFolder, &take);
  EXPECT_EQ(takeFolder + take, Folder() + "elsewhere/Take.HDP");
  std::ofstream(Folder() + "elsewhere/Take.wav") << "the first take";
  ChooseOutputTake(p_, &takeFolder, &take);
  EXPECT_EQ(takeFolder + take, Folder() + "elsewhere/Take01.HDP") << "a second play keeps the first take";
  SetOutputTakePath("");
  storage.velFileDialog = savedDialog;
  h = saved;
}

}  // namespace
}  // namespace rx
