// The declicker and decrackler module in the real rack window offscreen:
// the strength read-outs and the power bits, the peak difference meter,
// the listen test, and the click-marker search over an arrangement's
// objects (the markers found replace the old ones in one undo step; finding
// nothing keeps them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "effects/automation/effect_automation.h"
#include "effects/chains/chain_core.h"
#include "effects/declick/declick_chain.h"
#include "effects/framework/control_scales.h"
#include "effects/restoration/cleaning_records.h"
#include "effects/services/project_chains.h"
#include "effects/framework/effect_factory.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/tempo_container.h"
#include "effectui/rack/declick_module.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/project/objects.h"
#include "engine/project/undo.h"
#include "engine/output/play_range.h"
#include "engine/services/edit_markers.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/ui/testing/harness.h"

namespace rx {
namespace {

using rack_test::ClickControl;

// The difference meter stands 240 pixels high: its bar is its position.
constexpr const char* kSkin =
    "[DeclickerDecrackler]\r\nborder=0,0,320,260\r\n"
    "PowerBtnDeclicker=5,5,25,15\r\nPresetBtnDeclicker=30,5,60,15\r\nPowerBtnDecrackler=65,5,85,15\r\n"
    "PresetBtnDecrackler=90,5,120,15\r\nBtnTest=125,5,145,15\r\n"
    "PresetTxtDeclicker=5,20,100,32\r\nTxtDeclicker=105,20,140,32\r\n"
    "PresetTxtDecrackler=145,20,240,32\r\nTxtDecrackler=245,20,280,32\r\n"
    "PeakdBDiff=300,10,310,250\r\nFaderThumb=0,0,10,16\r\n"
    "DeclickerFader=5,40,255,56\r\nDecracklerFader=5,60,255,76\r\n"
    "BtnUseMarkerDeclicker=5,90,25,100\r\nBtnSetClickMarker=30,90,50,100\r\nBtnDeleteMarker=55,90,75,100\r\n"
    "BtnDeleteAll=80,90,100,100\r\nBtnSearchClicks=105,90,125,100\r\nPeakdBDiffMarker=285,10,295,250\r\n"
    "FaderThumbMarker=0,0,10,16\r\nDeclickerMarkerFader=5,110,255,126\r\n"
    "[audiofxrack]\r\nborder=0,260,320,290\r\nResetBtn=5,265,45,280\r\nCloseBtn=50,265,70,280\r\n"
    "OKBtn=75,265,115,280\r\n";

CDeclickerDecracklerModule* DeclickModule() {
  return dynamic_cast<CDeclickerDecracklerModule*>(GetAudioFXRackModule(kDeclickerDecracklerModule));
}

class DeclickModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(kSkin, 320, 300);
    static constexpr int32_t kIds[] = {210};
    chain_ = CreateAudioEffectChain(kIds, 1, nullptr);
    ASSERT_NE(chain_, nullptr);
    pair_ = chain_->FindEffect(210, 8);
    declicker_ = chain_->FindEffect(211, 8);
    decrackler_ = chain_->FindEffect(221, 8);
    ASSERT_NE(pair_, nullptr);
    ASSERT_NE(declicker_, nullptr);
    ASSERT_NE(decrackler_, nullptr);
    declicker_->SetSwitchFlags(0, true);
    decrackler_->SetSwitchFlags(0, true);
  }
  void TearDown() override {
    RackTest::TearDown();
    if (chain_ != nullptr) chain_->Release();
  }
  CDeclickerDecracklerModule* Open() {
    CAudioEffect* chain = chain_;
    return ShowAudioFXRack({kDeclickerDecracklerModule}, &chain) ? DeclickModule() : nullptr;
  }

  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* pair_ = nullptr;
  CAudioEffect* declicker_ = nullptr;
  CAudioEffect* decrackler_ = nullptr;
};

// The two popups share one run of commands, each from its preset 1: the
// declicker's first, then the decrackler's; the run ends before the next
// module's first command.
TEST_F(DeclickModuleTest, ThePresetCommandsRunThroughTheDeclickerThenTheDecrackler) {
  CDeclickerDecracklerModule* m = Open();
  ASSERT_NE(m, nullptr);
  const int first = m->FirstIds().ids[ControlIdCounters::kPresetCommands];
  const int clicks = declicker_->GetPresetCount(), crackles = decrackler_->GetPresetCount();
  ASSERT_GE(clicks, 3);
  ASSERT_GE(crackles, 3);
  EXPECT_EQ(m->LastIds().ids[ControlIdCounters::kPresetCommands], first + clicks + crackles - 1);
  const struct {
    int command;
    int declick, decrackle;  // the presets each matches afterwards
  } cases[] = {
      {first - 1, 0, 0},
      {first, 1, 0},
      {first + clicks - 2, clicks - 1, 0},
      {first + clicks, 0, 1},
      {first + clicks + crackles - 2, 0, crackles - 1},
      {first + clicks + crackles, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command - first);
    declicker_->ApplyPreset(0, 0);
    decrackler_->ApplyPreset(0, 0);
    // As the popup's choice reaches the rack.
    GetAudioFXRack()->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
    EXPECT_STREQ(declicker_->GetMatchingPresetName(), declicker_->GetPresetName(c.declick));
    EXPECT_STREQ(decrackler_->GetMatchingPresetName(), decrackler_->GetPresetName(c.decrackle));
  }
}

// The peak differences of both channels start from nothing when the module
// opens and read "none" (-1) once it is gone.
TEST_F(DeclickModuleTest, ThePeakDifferencesStartAtNothingAndEndAsNone) {
  const auto peak = [this](int32_t id) {
    EffectRef working(declicker_->GetWorkingEffect(true));
    return working.get() != nullptr ? working.get()->GetParameterValueById(id) : -2.0f;
  };
  {
    EffectRef working(declicker_->GetWorkingEffect(true));
    ASSERT_NE(working.get(), nullptr);
    for (int32_t id : {16642, 16643}) working.get()->SetParameterValueById(id, 0.5f, true, true);
  }
  ASSERT_FLOAT_EQ(peak(16642), 0.5f);
  ASSERT_FLOAT_EQ(peak(16643), 0.5f);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FLOAT_EQ(peak(16642), 0.0f);
  EXPECT_FLOAT_EQ(peak(16643), 0.0f);
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_FLOAT_EQ(peak(16642), -1.0f);
  EXPECT_FLOAT_EQ(peak(16643), -1.0f);
}

// Each fader spans 0..240: its top is taken, a position past it refused.
TEST_F(DeclickModuleTest, EachFaderSpansZeroTo240) {
  CDeclickerDecracklerModule* m = Open();
  ASSERT_NE(m, nullptr);
  for (JN_Fader* f : {&m->DeclickerFader(), &m->DecracklerFader(), &m->MarkerFader()}) {
    SCOPED_TRACE(f->GetDlgCtrlID());
    ASSERT_NE(f->GetSafeHwnd(), nullptr);
    f->SetPos(240, FALSE);
    EXPECT_EQ(f->GetPos(), 240);
    f->SetPos(241, FALSE);
    EXPECT_EQ(f->GetPos(), 240);
  }
}

TEST_F(DeclickModuleTest, StrengthFaderReadsOutAndSwitchesOnlyTheOffBit) {
  struct Case {
    const char* name;
    uint32_t word;
    int position;
    const char* text;
    uint32_t after;
  };
  const Case cases[] = {
      {"middle", 0x0, 120, "50", 0x0},
      {"left end", 0x0, 0, "0", 0x0},
      {"right end", 0x0, 240, "100", 0x0},
      // Off: the move switches it on first.
      {"off", 0x2, 120, "50", 0x0},
      // Bypassed shows on; the move clears only the off bit, so it stays
      // bypassed.
      {"bypassed", 0x1, 120, "50", 0x1},
  };
  // Both halves, each with its own fader, switch, texts and range (the
  // decrackler's strength runs to 4); the fader stays where it was moved
  // also when the switch-on step brought the controls up to date.
  for (const bool crackle : {false, true}) {
    CAudioEffect* half = crackle ? decrackler_ : declicker_;
    const float top = crackle ? 4.0f : 1.0f;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (crackle ? "decrackler, " : "declicker, ") << c.name);
      half->SetSwitchFlags(c.word, true);
      half->SetParameterValueById(0, c.position == 0 ? top / 2 : 0.0f);
      CDeclickerDecracklerModule* m = Open();
      ASSERT_NE(m, nullptr);
      JN_UniButton& power = crackle ? m->DecracklerPower() : m->DeclickerPower();
      JN_Fader& fader = crackle ? m->DecracklerFader() : m->DeclickerFader();
      EXPECT_EQ(power.GetCheck(), (c.word & 0x2) ? 0 : 1);
      fader.SetPos(c.position, TRUE);
      EXPECT_EQ(half->GetSwitchFlags() & 0x3, c.after);
      EXPECT_EQ(power.GetCheck(), 1);
      EXPECT_EQ(fader.GetPos(), c.position);
      EXPECT_EQ((crackle ? m->DecracklerText() : m->DeclickerText()).Text(), c.text);
      EXPECT_EQ((crackle ? m->DecracklerPresetText() : m->DeclickerPresetText()).Text(), "User");
      EXPECT_FLOAT_EQ(half->GetParameterValueById(0), c.position / 240.0f * top);
      CloseAudioFXRack();
      ui::testing::Pump();
      half->SetSwitchFlags(0, true);
    }
  }
}

// Each half's power button: off sets only its off bit and empties its
// strength and preset texts; on again clears the bit and shows its strength
// and the name of the preset it matches back. The other half keeps what it
// shows.
TEST_F(DeclickModuleTest, EachPowerButtonEmptiesAndRestoresItsOwnTexts) {
  // Strengths set by the faders; the module opened again shows the preset
  // each strength matches (the decrackler's is its "Medium" preset).
  CDeclickerDecracklerModule* m = Open();
  ASSERT_NE(m, nullptr);
  m->DeclickerFader().SetPos(60, TRUE);
  m->DecracklerFader().SetPos(180, TRUE);
  CloseAudioFXRack();
  ui::testing::Pump();
  m = Open();
  ASSERT_NE(m, nullptr);
  struct Half {
    const char* name;
    CAudioEffect* effect;
    JN_UniButton& power;
    JN_Static& text;
    JN_Static& preset;
    const char* strength;
    const char* named;
  };
  Half halves[] = {
      {"declicker", declicker_, m->DeclickerPower(), m->DeclickerText(), m->DeclickerPresetText(), "25", "User"},
      {"decrackler", decrackler_, m->DecracklerPower(), m->DecracklerText(), m->DecracklerPresetText(), "75",
       "Medium"},
  };
  for (int h = 0; h < 2; ++h) {
    SCOPED_TRACE(halves[h].name);
    Half& self = halves[h];
    Half& other = halves[1 - h];
    ASSERT_EQ(self.power.GetCheck(), 1);
    EXPECT_EQ(self.text.Text(), self.strength);
    EXPECT_EQ(self.preset.Text(), self.named);
    ClickControl(&self.power);
    EXPECT_EQ(self.power.GetCheck(), 0);
    EXPECT_EQ(self.effect->GetSwitchFlags() & 0x3, 0x2u);
    EXPECT_EQ(self.text.Text(), "");
    EXPECT_EQ(self.preset.Text(), "");
    EXPECT_EQ(other.effect->GetSwitchFlags() & 0x3, 0x0u);
    EXPECT_EQ(other.text.Text(), other.strength);
    EXPECT_EQ(other.preset.Text(), other.named);
    ClickControl(&self.power);
    EXPECT_EQ(self.power.GetCheck(), 1);
    EXPECT_EQ(self.effect->GetSwitchFlags() & 0x3, 0x0u);
    EXPECT_EQ(self.text.Text(), self.strength);
    EXPECT_EQ(self.preset.Text(), self.named);
    EXPECT_EQ(other.text.Text(), other.strength);
    EXPECT_EQ(other.preset.Text(), other.named);
  }
}

TEST_F(DeclickModuleTest, PeakDifferenceMeterIsThreePositionsADecibelFromMinus80) {
  CDeclickerDecracklerModule* m = Open();
  ASSERT_NE(m, nullptr);
  struct Case {
    float left, right;
    int bar;
  };
  // Rising values: the meter falls back slowly, it rises at once.
  const Case cases[] = {{0.0f, 0.0f, 0},    {0.0001f, 0.0f, 0},  {0.001f, 0.0005f, 60},
                        {0.0f, 0.01f, 120}, {0.1f, 0.01f, 180},  {1.0f, 0.5f, 240},
                        {8.0f, 8.0f, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    pair_->SetParameterValueById(16642, c.left, true, true);
    pair_->SetParameterValueById(16643, c.right, true, true);
    UpdateAudioFXRackMeters();
    EXPECT_EQ(m->PeakMeter().Bar(), c.bar);
  }
}

TEST_F(DeclickModuleTest, TheTestListensWhileAHalfIsOnAndEndsWithOk) {
  CDeclickerDecracklerModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->TestButton());
  EXPECT_FLOAT_EQ(pair_->GetParameterValueById(16386), 1.0f);
  // With the declicker off the decrackler's engine is listened to; with
  // both off there is nothing to listen to.
  ClickControl(&m->DeclickerPower());
  EXPECT_TRUE(m->TestButton().IsWindowEnabled());
  ClickControl(&m->DecracklerPower());
  EXPECT_FALSE(m->TestButton().IsWindowEnabled());
  EXPECT_EQ(m->TestButton().GetCheck(), 0);
  CloseAudioFXRack();
  ui::testing::Pump();

  // A modal rack ended with OK switches the test off.
  declicker_->SetSwitchFlags(0, true);
  pair_->SetParameterValueById(16386, 1.0f, true, true);
  OnModalLoop([](HWND) {
    CDeclickerDecracklerModule* modal = DeclickModule();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->TestButton().GetCheck(), 1);
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn));
  });
  CAudioEffect* chain = chain_;
  EXPECT_EQ(RunAudioFXRack({kDeclickerDecracklerModule}, &chain), IDOK);
  EXPECT_FLOAT_EQ(pair_->GetParameterValueById(16386), 0.0f);
}

// Closing the rack ends the test on every half the chain holds, each with
// its own engine (not one shared compound), and leaves the peak read-outs
// at "none" on the one the module reads them from.
class DeclickClosingTest : public rack_test::RackTest {};

TEST_F(DeclickClosingTest, EndsTheTestOnEachHalfAndClearsThePeaks) {
  UseSkin(kSkin, 320, 300);
  struct Case {
    const char* name;
    bool declicker, decrackler;
  };
  const Case cases[] = {{"both halves", true, true}, {"declicker only", true, false}, {"decrackler only", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    CAudioEffect* declicker = c.declicker ? new CDeclicker() : nullptr;
    CAudioEffect* decrackler = c.decrackler ? new CDecrackler() : nullptr;
    for (CAudioEffect* e : {declicker, decrackler}) {
      if (e == nullptr) continue;
      for (int32_t id : {16386, 16642, 16643}) ASSERT_EQ(e->AddCommonParameter(id, 0x1), 0);
      e->SetSwitchFlags(0, true);
      ASSERT_EQ(chain->AppendEffect(e), 0);
      e->SetParameterValueById(16386, 1.0f, true, true);
    }
    CAudioEffect* whole = chain;
    ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, &whole));
    ASSERT_NE(DeclickModule(), nullptr);
    EXPECT_EQ(DeclickModule()->TestButton().GetCheck(), 1);
    CloseAudioFXRack();
    ui::testing::Pump();
    for (CAudioEffect* e : {declicker, decrackler}) {
      if (e == nullptr) continue;
      EXPECT_FLOAT_EQ(e->GetParameterValueById(16386), 0.0f) << e->GetEffectName();
    }
    CAudioEffect* reads = declicker != nullptr ? declicker : decrackler;
    EXPECT_FLOAT_EQ(reads->GetParameterValueById(16642), -1.0f);
    EXPECT_FLOAT_EQ(reads->GetParameterValueById(16643), -1.0f);
    chain->Release();
  }
}

// ---- click markers ----------------------------------------------------------------------

class DeclickMarkerTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    folder_.Write("Surface.ini", kSkin);
    folder_.Write("FXRack_off.bmp", rack_test::RowColouredBmp(320, 300, 10));
    folder_.Write("FXRack_on.bmp", rack_test::RowColouredBmp(320, 300, 200));
    SetSkinFolder(folder_.Path(""));
    GetProjectSettings().undoVirtual = true;
  }
  void TearDown() override {
    CloseAudioFXRack();
    ui::testing::Pump();
    SetSkinFolder("");
    SelectProjectMixState(nullptr);
    AutoCleanFlags() = 0;
    RegisterAudioEffectConstructor(150, nullptr);
    ui::testing::DestroyAllWindows();
    ProjectTest::TearDown();
  }
  // A mono tone with `clicks` clicks of 12 samples spread over it, on
  // track 0 of the mixer's arrangement from `start`, playing the wave from
  // frame `sourceIn`.
  PlayListEntry* Place(int clicks, int64_t start = 0, int64_t sourceIn = 0) {
    wave_ = Wave("w", kFrames, 44100, 16, kSiRam, 1);
    arr_ = Arrangement("a", 1, 44100, kFrames + start + 1000);
    if (wave_ == nullptr || arr_ == nullptr) return nullptr;
    const int64_t every = clicks > 0 ? kFrames / (clicks + 1) : kFrames + 1;
    projecttest::FillMonoWave(wave_, kFrames, [&](int64_t i) {
      float v = 3000.0f * std::sin(0.031f * static_cast<float>(i));
      const int64_t into = i % every;
      if (i >= every && into < 12) v += (into & 1) ? 9000.0f : -8000.0f;
      return v;
    });
    PlayListEntry* o = projecttest::PlaceObject(GetTrack(arr_, 0), wave_, start, start + kFrames - sourceIn, sourceIn);
    SelectProjectMixState(arr_);
    return o;
  }
  std::vector<int64_t> ClickMarkers() const {
    std::vector<int64_t> at;
    for (auto* m = ListFirstAs<MarkerListEntry>(&arr_->pi_Markers[0]); m; m = ListNextAs(m))
      if (m->ml_Name != nullptr && std::string(m->ml_Name) == kClickMarkerName) at.push_back(m->ml_Position);
    return at;
  }
  CAudioEffect* MasterDeclicker() {
    CAudioEffect** master = effects::GetMasterFxChain(arr_, true);
    if (master == nullptr || !effects::EnsureMasterAudioFXChain(arr_)) return nullptr;
    return (*master)->FindEffect(211, 8);
  }
  // The rack on a chain with the declick module, the search pressed.
  void Search(CAudioEffect** chain) {
    ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, chain));
    CDeclickerDecracklerModule* m = DeclickModule();
    ASSERT_NE(m, nullptr);
    ClickControl(&m->SearchButton());
    CloseAudioFXRack();
    ui::testing::Pump();
  }

  static constexpr int64_t kFrames = 300000;
  guikit_test::TempFolder folder_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
};

TEST_F(DeclickMarkerTest, SearchFindingNothingKeepsTheMarkers) {
  ASSERT_NE(Place(0), nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  ASSERT_NE(AddNamedMarker(arr_, kClickMarkerName, 1000), nullptr);
  ASSERT_NE(AddNamedMarker(arr_, kClickMarkerName, 2000), nullptr);
  master->SetParameterValueById(1, 1.0f);
  const int32_t steps = arr_->pi_UndoCount;
  AutoCleanFlags() = autoclean::kKeepDenoiser;
  Search(effects::GetMasterFxChain(arr_, true));
  EXPECT_EQ(ClickMarkers(), (std::vector<int64_t>{1000, 2000}));
  EXPECT_FLOAT_EQ(master->GetParameterValueById(1), 1.0f);
  EXPECT_EQ(arr_->pi_UndoCount, steps);
  // The analysis let only the declicker change and gave the user's keep
  // bits back.
  EXPECT_EQ(AutoCleanFlags() & 0xF, autoclean::kKeepDenoiser);
}

TEST_F(DeclickMarkerTest, FoundClicksReplaceTheMarkersInOneUndoStep) {
  ASSERT_NE(Place(30), nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  ASSERT_NE(AddNamedMarker(arr_, kClickMarkerName, 1234), nullptr);
  Search(effects::GetMasterFxChain(arr_, true));
  const std::vector<int64_t> found = ClickMarkers();
  ASSERT_GE(found.size(), 20u);
  EXPECT_EQ(std::count(found.begin(), found.end(), 1234), 0);
  // The use of markers went on with them.
  EXPECT_FLOAT_EQ(master->GetParameterValueById(1), 1.0f);
  // One step takes the search back whole, and it is the only one.
  (void)UndoProjektStep(arr_, 0);
  EXPECT_EQ(ClickMarkers(), std::vector<int64_t>{1234});
  (void)UndoProjektStep(arr_, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Undo is not possible anymore!"});
}

// The master rack's marker fader switches a declicker that is off on
// first, its power button with it, and keeps the place it was moved to.
TEST_F(DeclickMarkerTest, TheMarkerFaderSwitchesTheMastersDeclickerOn) {
  ASSERT_NE(Place(0), nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    master->SetOn(on);
    ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, effects::GetMasterFxChain(arr_, true)));
    CDeclickerDecracklerModule* m = DeclickModule();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->IsMasterModule());
    ASSERT_EQ(m->DeclickerPower().GetCheck(), on ? 1 : 0);
    m->MarkerFader().SetPos(120, TRUE);
    ui::testing::Pump();
    EXPECT_EQ(master->GetSwitchFlags() & 0x3u, 0u);
    EXPECT_EQ(m->DeclickerPower().GetCheck(), 1);
    EXPECT_EQ(m->MarkerFader().GetPos(), 120);
    EXPECT_EQ(GetParameterSliderPosition(master, 2), 120) << "the sensitivity";
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// The master rack's delete button takes the click marker at the cursor,
// one at a time; only when the last one has gone does the declicker stop
// using markers. Delete-all asks, and "No" keeps everything.
TEST_F(DeclickMarkerTest, DeletingTheLastClickMarkerStopsTheUseOfMarkers) {
  ASSERT_NE(Place(0), nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  struct Step {
    const char* what;
    int64_t cursor;  // -1: delete all, answering "Yes" (0) or "No" (1)
    int answer;
    std::vector<int64_t> left;
    float useFlag;
  };
  const Step oneByOne[] = {
      {"the middle one", 2000, 0, {1000, 3000}, 1.0f},
      {"beside any marker", 2500, 0, {1000, 3000}, 1.0f},
      {"the last one", 3000, 0, {1000}, 1.0f},
      {"the only one left", 1000, 0, {}, 0.0f},
  };
  const Step all[] = {
      {"all, answered No", -1, 1, {1000, 2000, 3000}, 1.0f},
      {"all, answered Yes", -1, 0, {}, 0.0f},
  };
  for (const auto& steps : {std::vector<Step>(std::begin(oneByOne), std::end(oneByOne)),
                            std::vector<Step>(std::begin(all), std::end(all))}) {
    for (int64_t at : {1000, 2000, 3000}) ASSERT_NE(AddNamedMarker(arr_, kClickMarkerName, at), nullptr);
    master->SetOn(true);
    master->SetParameterValueById(1, 1.0f);
    ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, effects::GetMasterFxChain(arr_, true)));
    CDeclickerDecracklerModule* m = DeclickModule();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->IsMasterModule());
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      bridge_->bridge.ClearQuestions();
      if (s.cursor >= 0) {
        (void)SetCursorPosition(arr_, s.cursor, 0, 0);
        ClickControl(&m->DeleteMarkerButton());
        EXPECT_TRUE(Messages().empty());
      } else {
        bridge_->bridge.QueueRequesterAnswer(s.answer);
        ClickControl(&m->DeleteAllButton());
        EXPECT_EQ(Messages(), std::vector<std::string>{"Do you want to delete all project click markers?"});
      }
      EXPECT_EQ(ClickMarkers(), s.left);
      EXPECT_FLOAT_EQ(master->GetParameterValueById(1), s.useFlag);
      EXPECT_EQ(m->UseMarkersButton().GetCheck(), s.useFlag != 0.0f ? 1 : 0);
    }
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// In the master's rack, using the markers while the declicker is off
// switches it on through its own power button: the button shows on, the
// off bit goes and the strength reads out again.
TEST_F(DeclickMarkerTest, UsingMarkersInTheMastersRackSwitchesTheDeclickerOn) {
  ASSERT_NE(Place(0), nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  ASSERT_NE(AddNamedMarker(arr_, kClickMarkerName, 1000), nullptr);
  master->SetParameterValueById(1, 0.0f);
  (void)master->SetSwitchFlags(master->GetSwitchFlags() | 0x2u, true);
  ASSERT_FALSE(master->IsOn());
  ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, effects::GetMasterFxChain(arr_, true)));
  CDeclickerDecracklerModule* m = DeclickModule();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->IsMasterModule());
  ASSERT_EQ(m->DeclickerPower().GetCheck(), 0);
  EXPECT_EQ(m->DeclickerText().Text(), "");
  ClickControl(&m->UseMarkersButton());
  EXPECT_EQ(m->UseMarkersButton().GetCheck(), 1);
  EXPECT_FLOAT_EQ(master->GetParameterValueById(1), 1.0f);
  EXPECT_TRUE(master->IsOn());
  EXPECT_EQ(master->GetSwitchFlags() & 0x2u, 0u);
  EXPECT_EQ(m->DeclickerPower().GetCheck(), 1);
  EXPECT_NE(m->DeclickerText().Text(), "");
  EXPECT_NE(m->DeclickerPresetText().Text(), "");
}

// An object's rack sets a click marker only from the object's first to its
// last frame; outside it the user is sent to another object or the master.
TEST_F(DeclickMarkerTest, AnObjectRackSetsClickMarkersOnlyOverItsObject) {
  PlayListEntry* o = Place(0, 1000);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(effects::InitObjectAudioFX(arr_, o, nullptr, -1));
  int32_t count = 0;
  ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, effects::GetObjectAudioFXChains(o, &count)));
  CDeclickerDecracklerModule* m = DeclickModule();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->IsMasterModule());
  const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
  ASSERT_EQ(start, 1000);
  const struct {
    int64_t cursor;
    bool set;
  } cases[] = {{start - 1, false}, {start, true}, {end, true}, {end + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    const size_t before = ClickMarkers().size();
    int boxes = 0;
    {
      // The refusal is a box of its own, answered with OK.
      ui::testing::ModalGuard guard(
          [&](HWND box) {
            ++boxes;
            ::PostMessage(box, WM_COMMAND, IDOK, 0);
          },
          5000);
      (void)SetCursorPosition(arr_, c.cursor, 0, 0);
      ClickControl(&m->SetMarkerButton());
      EXPECT_EQ(guard.watchdogFired(), 0);
    }
    EXPECT_EQ(ClickMarkers().size(), before + (c.set ? 1 : 0));
    EXPECT_EQ(boxes, c.set ? 0 : 1);
  }
}

TEST_F(DeclickMarkerTest, AnObjectRackAsksBeforeTheMasterStopsUsingMarkers) {
  PlayListEntry* o = Place(0);
  ASSERT_NE(o, nullptr);
  CAudioEffect* master = MasterDeclicker();
  ASSERT_NE(master, nullptr);
  master->SetOn(true);
  master->SetParameterValueById(1, 1.0f);
  ASSERT_TRUE(effects::InitObjectAudioFX(arr_, o, nullptr, -1));
  int32_t count = 0;
  ASSERT_TRUE(ShowAudioFXRack({kDeclickerDecracklerModule}, effects::GetObjectAudioFXChains(o, &count)));
  CDeclickerDecracklerModule* m = DeclickModule();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->IsMasterModule());
  EXPECT_EQ(m->UseMarkersButton().GetCheck(), 1);
  struct Case {
    int answer;  // 0 "Yes", 1 "No"
    int checked;
    float flag;
  };
  for (const Case c : {Case{1, 1, 1.0f}, Case{0, 0, 0.0f}}) {
    SCOPED_TRACE(c.answer);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    ClickControl(&m->UseMarkersButton());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("master effect"), std::string::npos);
    ASSERT_EQ(bridge_->bridge.Questions().size(), 1u);
    EXPECT_EQ(bridge_->bridge.Questions()[0].captions, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(m->UseMarkersButton().GetCheck(), c.checked);
    EXPECT_FLOAT_EQ(master->GetParameterValueById(1), c.flag);
  }
  // Switching it on again asks nothing and switches the master declicker on.
  master->SetOn(false);
  bridge_->bridge.ClearQuestions();
  ClickControl(&m->UseMarkersButton());
  EXPECT_TRUE(Messages().empty());
  EXPECT_FLOAT_EQ(master->GetParameterValueById(1), 1.0f);
  EXPECT_TRUE(master->IsOn());
}

TEST_F(DeclickMarkerTest, AClickOfAStretchedObjectLandsAtItsScaledPlace) {
  // The object starts at 1000 on the track and plays its source from 5000.
  constexpr int64_t kStart = 1000, kSourceIn = 5000;
  PlayListEntry* o = Place(10, kStart, kSourceIn);
  ASSERT_NE(o, nullptr);
  RegisterTempoPitchEffects();
  ASSERT_NE(MasterDeclicker(), nullptr);
  ASSERT_TRUE(effects::InitObjectAudioFX(arr_, o, nullptr, -1));
  int32_t count = 0;
  CAudioEffect** objectChain = effects::GetObjectAudioFXChains(o, &count);
  ASSERT_NE(objectChain, nullptr);
  Search(objectChain);
  const std::vector<int64_t> plain = ClickMarkers();
  ASSERT_GE(plain.size(), 5u);
  for (int64_t at : plain) EXPECT_GE(at, kStart);

  (void)DeleteNamedMarkers(arr_, kClickMarkerName);
  ASSERT_TRUE(SetObjectTempoFactor(o, 2.0f, kTempoOptCreate));
  ASSERT_FLOAT_EQ(GetObjectTempoFactor(o, 256), 2.0f);
  Search(effects::GetObjectAudioFXChains(o, &count));
  // A click s frames into the source lands at start + trunc((s - a) / 2 + 0.5).
  std::vector<int64_t> expected;
  for (int64_t at : plain) expected.push_back(kStart + static_cast<int64_t>((at - kStart) * 0.5 + 0.5));
  EXPECT_EQ(ClickMarkers(), expected);
}

}  // namespace
}  // namespace rx
