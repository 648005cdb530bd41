// The effect rack and what its modules share, through the real rack window
// offscreen: a small module on a small effect stands in for the real ones.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effectui/rack/effect_rack.h"
#include "effects/framework/effdlg_registry.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/mixing/effect_slots.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_fader.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"

namespace rx {
namespace {

using rack_test::ClickControl;

// Parameter 1 runs from -10 to 10, 2 from 0 to 100; 3 reports no range.
class RangeEffect : public CAudioEffect {
 public:
  RangeEffect() {
    SetEffectIdField(239);
    AddParameter(1, "Balance", -10.0f, 10.0f, 0.0f, 0);
    AddParameter(2, "Amount", 0.0f, 100.0f, 50.0f, 0);
    AddParameter(3, "Mode", 0.0f, 1000.0f, 0.0f, 0);
    const float first[] = {0.0f, 50.0f, 0.0f}, second[] = {5.0f, 20.0f, 0.0f}, third[] = {-10.0f, 100.0f, 0.0f};
    const int32_t ids[] = {1, 2, 3};
    AddPreset("Reset", first, ids, 3);
    AddPreset("Soft", second, ids, 3);
    AddPreset("Hard", third, ids, 3);
  }
  AudioEffectId GetEffectId(int = 0) override { return 239; }
  bool GetParameterRangeById(int32_t id, float* lo, float* hi, float* def, int m, int o) override {
    return id != 3 && CAudioEffect::GetParameterRangeById(id, lo, hi, def, m, o);
  }
};

// Counts what the rack asks of it: a power and an A/B button, a preset
// button, a fader and a knob over parameters 1 and 2.
class ProbeModule : public CAudioFXModule {
 public:
  ProbeModule(const CDIB* n, const CDIB* l, CDIB* bn, CDIB* bl) : CAudioFXModule("Probe", "border", n, l, bn, bl) {}
  TModuleID GetModuleId() const override { return kBrillianceEnhancerModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override {
    BeginCreate(chain, rack, normal, lit, 239);
    CreateButton(&power, "PowerBtn", JN_UniButton::kToggle, ids);
    CreateButton(&ab, "ABBtn", JN_UniButton::kToggle, ids);
    presetButtonId_ = CreateButton(&preset, "PresetBtn", 0, ids);
    CreateFader(&amount, "Amount", 240, 120, 0, 8, 10, JN_Fader::kHorizontal, ids);
    CreateKnob(&balance, "Balance", 120, ids);
    ReadPresetMenuStyle();
    ReservePresetIds(ids, true);
    TakeABSnapshots();
    UpdateFromEffect();
  }
  void AttachEffect() override { effect_ = FindInChain(239); }
  void UpdateFromEffect() override {
    ShowPowerState(&power);
    amount.SetPosQuiet(GetSliderPosition(2));
  }
  void Reset(int mode) override { resets.push_back(mode); }
  BOOL OnCommand(WPARAM w, LPARAM) override { return ApplyPresetCommand(w); }
  void OnButton(UINT id) override {
    if (!OwnsId(ControlIdCounters::kButtons, id)) return;
    buttons.push_back(id);
    if (id == static_cast<UINT>(power.GetDlgCtrlID())) OnPowerButton(&power);
    if (id == static_cast<UINT>(ab.GetDlgCtrlID())) OnABButton(ab.GetCheck());
  }
  void OnFaderChanged(UINT id, int position) override {
    if (!OwnsId(ControlIdCounters::kFaders, id)) return;
    SwitchOnForChange(&power);
    SetFromSliderPosition(2, position);
  }
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT id, int) override { return OwnsId(ControlIdCounters::kKnobs, id); }
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }

  JN_UniButton power, ab, preset;
  JN_Fader amount;
  CJonKnob balance;
  std::vector<int> resets;
  std::vector<UINT> buttons;
  int oks = 0, cancels = 0;
};

CAudioFXModule* MakeProbe(const CDIB* n, const CDIB* l, CDIB* bn, CDIB* bl) { return new ProbeModule(n, l, bn, bl); }

// The probe's strip is 60 rows at the top of the pictures, the frame's 30
// rows below it.
constexpr const char* kSkin =
    "[Probe]\r\nborder=0,0,200,60\r\nPowerBtn=5,5,25,15\r\nABBtn=30,5,50,15\r\nPresetBtn=55,5,95,15\r\n"
    "Amount=10,20,150,35\r\nBalance=160,20,190,50\r\n"
    "PresetMenuTxtHeight=3\r\nPresetMenuBG=1,2,3\r\nPresetMenuFG=1,2,300\r\n"
    "[audiofxrack]\r\nborder=0,60,200,90\r\nResetBtn=5,65,45,80\r\nCloseBtn=50,65,70,80\r\n"
    "OKBtn=75,65,115,80\r\nHelpBtn=120,65,140,80\r\n";

class AudioFXRackTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    previous_ = SetRackModuleFactory(kBrillianceEnhancerModule, &MakeProbe);
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    effect_ = new RangeEffect;
    ASSERT_EQ(chain_->AppendEffect(effect_), 0);
  }
  void TearDown() override {
    RackTest::TearDown();
    SetRackModuleFactory(kBrillianceEnhancerModule, previous_);
    chain_->Release();
  }
  ProbeModule* Probe(int index) { return static_cast<ProbeModule*>(GetAudioFXRack()->ModuleAt(index)); }

  RackModuleFactory previous_ = nullptr;
  CAudioEffChain* chain_ = nullptr;
  RangeEffect* effect_ = nullptr;
  CAudioEffect* slot_ = nullptr;
};

TEST_F(AudioFXRackTest, ModulesStackTheirStripsAndNeverShareAControlId) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule, kUnbuiltModule6, kBrillianceEnhancerModule}, &chain));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_NE(rack, nullptr);
  ASSERT_TRUE(IsAudioFXRackOpen());
  EXPECT_FALSE(IsAudioFXRackModal());
  // Type 6 has no module; the same type twice shows twice and the table
  // holds the second.
  ASSERT_EQ(rack->ModuleCount(), 2);
  ProbeModule* first = Probe(0);
  ProbeModule* second = Probe(1);
  EXPECT_EQ(GetAudioFXRackModule(kBrillianceEnhancerModule), second);
  EXPECT_EQ(first->Rect().top, 0);
  EXPECT_EQ(second->Rect().top, 60);
  EXPECT_EQ(rack->FrameRect().top, 120);
  EXPECT_EQ(rack->FrameRect().bottom, 150);
  RECT window{};
  rack->GetClientRect(&window);
  EXPECT_EQ(window.bottom, 150);
  EXPECT_EQ(window.right, 200);
  // The second strip was cut from the probe's rows (green = source row).
  EXPECT_EQ(rack_test::PixelOf(*rack->NormalPicture(), 7, 60 + 9), RGB(10, 9, 7));
  EXPECT_EQ(rack_test::PixelOf(*rack->NormalPicture(), 7, 120 + 3), RGB(10, 63, 7));

  // Buttons from 40900 on, the second module where the first stopped.
  EXPECT_EQ(first->FirstIds().ids[ControlIdCounters::kButtons], 40900);
  EXPECT_EQ(first->LastIds().ids[ControlIdCounters::kButtons], 40902);
  EXPECT_EQ(second->FirstIds().ids[ControlIdCounters::kButtons], 40903);
  EXPECT_EQ(first->FirstIds().ids[ControlIdCounters::kFaders], 41100);
  EXPECT_EQ(second->FirstIds().ids[ControlIdCounters::kKnobs], 41001);
  // Presets 1 and 2 (from preset 1): two commands each.
  EXPECT_EQ(first->FirstPresetCommand(), 41500);
  EXPECT_EQ(first->PresetMenuBase(), 41499);
  EXPECT_EQ(second->FirstPresetCommand(), 41502);
  std::set<int> seen;
  for (ProbeModule* m : {first, second}) {
    for (CWnd* w : std::initializer_list<CWnd*>{&m->power, &m->ab, &m->preset, &m->amount, &m->balance})
      EXPECT_TRUE(seen.insert(w->GetDlgCtrlID()).second) << w->GetDlgCtrlID();
    for (int c = m->FirstPresetCommand(); c < m->PresetCommandEnd(); ++c) EXPECT_TRUE(seen.insert(c).second) << c;
  }
  // The controls sit on the second strip, moved by its offset.
  RECT r{};
  second->power.GetWindowRect(&r);
  rack->ScreenToClient(&r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 65);
  // A command of the second module's range applies its preset there only.
  rack->SendMessage(WM_COMMAND, MAKEWPARAM(second->PresetMenuBase() + 2, 0), 0);
  EXPECT_FLOAT_EQ(effect_->GetParameterValueById(2), 100.0f);
  // The preset menu style keeps its defaults where the skin's values are
  // out of range.
  EXPECT_EQ(first->MenuStyle().textHeight, 11);
  EXPECT_EQ(first->MenuStyle().background, RGB(1, 2, 3));
  EXPECT_EQ(first->MenuStyle().text, RGB(255, 232, 23));
  // Reset reaches every module with mode 1.
  ClickControl(rack->FrameButton(CAudioFXRack::kResetBtn));
  EXPECT_EQ(first->resets, std::vector<int>{1});
  EXPECT_EQ(second->resets, std::vector<int>{1});
}

// A module's preset menu takes a style key only in range: colours of three
// values 0..255, heights 6..100; anything else keeps the default.
TEST_F(AudioFXRackTest, PresetMenuStyleKeysAreTakenOnlyInRange) {
  const CAudioFXModule::PresetMenuStyle d;
  const std::string probeKeys = "PresetMenuTxtHeight=3\r\nPresetMenuBG=1,2,3\r\nPresetMenuFG=1,2,300\r\n";
  const struct {
    const char* keys;
    int height, selectedHeight;
    COLORREF background, text, selectedBackground, selectedText;
  } cases[] = {
      {"PresetMenuTxtHeight=5\r\nPresetMenuBG=0,0,0\r\nPresetMenuFG=255,255,255\r\nPresetMenuTxtHeightSel=6\r\n"
       "PresetMenuBGSel=1,2,3\r\nPresetMenuFGSel=4,5,6\r\n",
       d.textHeight, 6, RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 2, 3), RGB(4, 5, 6)},
      {"PresetMenuTxtHeight=6\r\nPresetMenuBG=256,0,0\r\nPresetMenuFG=0,0,-1\r\nPresetMenuTxtHeightSel=101\r\n"
       "PresetMenuBGSel=0,256,0\r\nPresetMenuFGSel=0,-1,0\r\n",
       6, d.selectedHeight, d.background, d.text, d.selectedBackground, d.selectedText},
      {"PresetMenuTxtHeight=100\r\nPresetMenuBG=0,256,0\r\nPresetMenuFG=-1,0,0\r\nPresetMenuTxtHeightSel=100\r\n",
       100, 100, d.background, d.text, d.selectedBackground, d.selectedText},
      {"PresetMenuTxtHeight=101\r\nPresetMenuBG=0,0,256\r\nPresetMenuTxtHeightSel=5\r\n", d.textHeight,
       d.selectedHeight, d.background, d.text, d.selectedBackground, d.selectedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string ini = kSkin;
    const size_t at = ini.find(probeKeys);
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, probeKeys.size(), c.keys);
    UseSkin(ini);
    CAudioEffect* chain = chain_;
    ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
    const CAudioFXModule::PresetMenuStyle& m = Probe(0)->MenuStyle();
    EXPECT_EQ(m.textHeight, c.height);
    EXPECT_EQ(m.selectedHeight, c.selectedHeight);
    EXPECT_EQ(m.background, c.background);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.selectedBackground, c.selectedBackground);
    EXPECT_EQ(m.selectedText, c.selectedText);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// Module types run from 1 to 20: types 0 and 21 take no factory and show
// nothing, type 20 does. The rack holds at most six modules; the rest are left out.
TEST_F(AudioFXRackTest, TheRackTakesTypesOneToTwentyAndAtMostSixModules) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  EXPECT_EQ(SetRackModuleFactory(kNoModule, &MakeProbe), nullptr);
  ASSERT_TRUE(ShowAudioFXRack({kNoModule}, &chain));
  EXPECT_EQ(GetAudioFXRack()->ModuleCount(), 0);
  CloseAudioFXRack();
  ui::testing::Pump();
  (void)SetRackModuleFactory(kNoModule, nullptr);
  // Nor does type 21, one past the last.
  EXPECT_EQ(SetRackModuleFactory(static_cast<TModuleID>(21), &MakeProbe), nullptr);
  ASSERT_TRUE(ShowAudioFXRack({static_cast<TModuleID>(21)}, &chain));
  EXPECT_EQ(GetAudioFXRack()->ModuleCount(), 0);
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_EQ(SetRackModuleFactory(static_cast<TModuleID>(21), nullptr), nullptr);
  const RackModuleFactory declipper = SetRackModuleFactory(kDeclipperModule, &MakeProbe);
  ASSERT_TRUE(ShowAudioFXRack({kDeclipperModule}, &chain));
  ASSERT_EQ(GetAudioFXRack()->ModuleCount(), 1);
  EXPECT_NE(dynamic_cast<ProbeModule*>(GetAudioFXRack()->ModuleAt(0)), nullptr);
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_EQ(SetRackModuleFactory(kDeclipperModule, declipper), &MakeProbe);
  for (const auto& [asked, shown] : {std::pair{5, 5}, {6, 6}, {7, 6}}) {
    SCOPED_TRACE(asked);
    const RackModuleList modules(static_cast<size_t>(asked), kBrillianceEnhancerModule);
    ASSERT_TRUE(ShowAudioFXRack(modules, &chain));
    EXPECT_EQ(GetAudioFXRack()->ModuleCount(), shown);
    EXPECT_EQ(GetAudioFXRack()->FrameRect().top, 60 * shown);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// The skin's outline of the rack window ("NumPoints" corners "Point_0"...)
// is taken from 4 to 4096 corners; fewer or more leave the window square.
TEST_F(AudioFXRackTest, TheRacksOutlineTakesFourTo4096Corners) {
  for (const int corners : {3, 4, 4096, 4097}) {
    SCOPED_TRACE(corners);
    std::string ini = kSkin;
    ini += "NumPoints=" + std::to_string(corners) + "\r\n";
    // A triangle, its last corner repeated: (0,0) (150,0) (0,100).
    for (int i = 0; i < corners; ++i)
      ini += "Point_" + std::to_string(i) + "=" + (i == 0 ? "0,0" : i == 1 ? "150,0" : "0,100") + "\r\n";
    UseSkin(ini);
    CAudioEffect* chain = chain_;
    ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
    HRGN region = ::CreateRectRgn(0, 0, 1, 1);
    const bool shaped = ::GetWindowRgn(GetAudioFXRack()->GetSafeHwnd(), region) != 0;
    EXPECT_EQ(shaped, corners >= 4 && corners <= 4096);
    if (shaped) {
      RECT box{};
      ::GetRgnBox(region, &box);
      EXPECT_EQ(box.right, 150);
      EXPECT_EQ(box.bottom, 100);
    }
    ::DeleteObject(region);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// A module owns the ids of each kind from its first to its last and no
// other; one never built owns none, not even id 0 or 1.
TEST_F(AudioFXRackTest, AModuleOwnsExactlyTheIdsOfItsRanges) {
  ProbeModule unbuilt(nullptr, nullptr, nullptr, nullptr);
  for (int kind = 0; kind < ControlIdCounters::kKinds; ++kind)
    for (UINT id : {0u, 1u, 2u, static_cast<UINT>(ControlIdCounters::kFirst[kind])})
      EXPECT_FALSE(unbuilt.OwnsId(static_cast<ControlIdCounters::Kind>(kind), id)) << kind << " " << id;

  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule, kUnbuiltModule6, kBrillianceEnhancerModule}, &chain));
  ASSERT_EQ(GetAudioFXRack()->ModuleCount(), 2);
  // The probe takes three buttons, a fader and a knob.
  const struct {
    ControlIdCounters::Kind kind;
    int count;
  } kinds[] = {{ControlIdCounters::kButtons, 3}, {ControlIdCounters::kFaders, 1}, {ControlIdCounters::kKnobs, 1}};
  for (int m = 0; m < 2; ++m) {
    ProbeModule* module = Probe(m);
    for (const auto& k : kinds) {
      SCOPED_TRACE(::testing::Message() << "module " << m << ", kind " << k.kind);
      const int first = ControlIdCounters::kFirst[k.kind] + m * k.count;
      const int last = first + k.count - 1;
      EXPECT_EQ(module->FirstIds().ids[k.kind], first);
      EXPECT_EQ(module->LastIds().ids[k.kind], last);
      for (int id = first - 1; id <= last + 1; ++id)
        EXPECT_EQ(module->OwnsId(k.kind, static_cast<UINT>(id)), id >= first && id <= last) << id;
    }
  }
}

TEST_F(AudioFXRackTest, TheOnStateCacheAndSwitchesFollowTheEffect) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  ProbeModule* m = Probe(0);
  // Never asked: -1, whatever the effect does.
  effect_->SetSwitchFlags(0x2, true);
  EXPECT_EQ(m->IsSwitchedOn(FALSE), -1);
  m->SwitchEffect(TRUE);
  EXPECT_EQ(m->IsSwitchedOn(FALSE), -1);
  struct Case {
    uint32_t word;
    int on;
  };
  for (const Case c : {Case{0x0, 1}, Case{0x1, 0}, Case{0x2, 0}, Case{0x3, 0}, Case{0x400, 1}}) {
    effect_->SetSwitchFlags(c.word, true);
    EXPECT_EQ(m->IsSwitchedOn(TRUE), c.on) << c.word;
    EXPECT_EQ(m->IsSwitchedOn(FALSE), c.on) << c.word;
  }
  // Off sets the off bit (bypass only for modules that ask for it); a
  // value moved while off switches the effect and its button on.
  effect_->ClearFlags(EFFECT_PARAMS_CHANGED);
  ClickControl(&m->power);
  EXPECT_EQ(effect_->GetSwitchFlags() & 0x3u, 0x2u);
  EXPECT_EQ(m->IsSwitchedOn(FALSE), 0);
  EXPECT_EQ(m->power.GetCheck(), 0);
  // A new switch word tells the engine; the same word again does not.
  EXPECT_TRUE(effect_->HasFlag(EFFECT_PARAMS_CHANGED));
  effect_->ClearFlags(EFFECT_PARAMS_CHANGED);
  m->SwitchEffect(FALSE);
  EXPECT_FALSE(effect_->HasFlag(EFFECT_PARAMS_CHANGED));
  effect_->ClearFlags(EFFECT_PARAMS_CHANGED);
  GetAudioFXRack()->SendMessage(WM_JNFADER_HCHANGED, static_cast<WPARAM>(m->amount.GetDlgCtrlID()), 60);
  EXPECT_EQ(effect_->GetSwitchFlags() & 0x3u, 0u);
  EXPECT_EQ(m->power.GetCheck(), 1);
  EXPECT_EQ(m->IsSwitchedOn(FALSE), 1);
  EXPECT_TRUE(effect_->HasFlag(EFFECT_PARAMS_CHANGED));
  EXPECT_FLOAT_EQ(effect_->GetParameterValueById(2), 25.0f);
  // Fader ids of no module change nothing.
  GetAudioFXRack()->SendMessage(WM_JNFADER_HCHANGED, 41199, 240);
  EXPECT_FLOAT_EQ(effect_->GetParameterValueById(2), 25.0f);
}

TEST_F(AudioFXRackTest, SnapshotsKeepTheRangesEndsExactZeroAndLeaveRangelessValues) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  effect_->SetParameterValueById(1, -10.0f);
  effect_->SetParameterValueById(2, 37.5f);
  effect_->SetParameterValueById(3, 7.0f);
  ModuleSnapshot snap;
  CAudioFXModule::TakeSnapshot(effect_, &snap);
  ASSERT_EQ(snap.count, 3);
  EXPECT_EQ(snap.marker, -1);
  EXPECT_EQ(snap.effectId, 239);
  EXPECT_EQ(snap.entries[0].id, 0x10000001u);
  EXPECT_EQ(snap.entries[0].value, 0u);           // the minimum
  EXPECT_EQ(snap.entries[1].value, 1610612736u);  // 37.5 %
  EXPECT_EQ(snap.entries[2].value, 0u);           // no range
  CAudioFXModule::TakeSnapshot(nullptr, &snap);   // nothing without effect
  EXPECT_EQ(snap.count, 3);

  // A/B through the rack: B was taken at the opening.
  effect_->SetParameterValueById(1, 0.0f);
  effect_->SetParameterValueById(2, 50.0f);
  effect_->SetParameterValueById(3, 0.0f);
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  ProbeModule* m = Probe(0);
  struct Step {
    float set1, set2, set3;  // before the click
    float want1, want2, want3;
  };
  // Checked: the current values go to A, B comes back; cleared: the other
  // way. 0 of a range round -x..x comes back exactly, so does its minimum;
  // the rangeless value stays whatever it is.
  const Step steps[] = {{-10.0f, 37.5f, 7.0f, 0.0f, 50.0f, 7.0f},
                        {3.0f, 1.0f, 9.0f, -10.0f, 37.5f, 9.0f},
                        {5.0f, 2.0f, 4.0f, 3.0f, 1.0f, 4.0f}};
  for (const Step& s : steps) {
    effect_->SetParameterValueById(1, s.set1);
    effect_->SetParameterValueById(2, s.set2);
    effect_->SetParameterValueById(3, s.set3);
    ClickControl(&m->ab);
    EXPECT_EQ(effect_->GetParameterValueById(1), s.want1);
    EXPECT_NEAR(effect_->GetParameterValueById(2), s.want2, 1e-5);
    EXPECT_EQ(effect_->GetParameterValueById(3), s.want3);
    EXPECT_EQ(m->amount.GetPos(), m->GetSliderPosition(2));
  }
}

TEST_F(AudioFXRackTest, ASecondShowOnlyClosesAndAModelessRackKeepsReturn) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  CAudioFXRack* rack = GetAudioFXRack();
  ASSERT_TRUE(rack->FrameButton(CAudioFXRack::kCloseBtn)->GetSafeHwnd());
  ASSERT_TRUE(rack->FrameButton(CAudioFXRack::kResetBtn)->GetSafeHwnd());
  EXPECT_FALSE(rack->FrameButton(CAudioFXRack::kOKBtn)->GetSafeHwnd());
  EXPECT_EQ(rack->FrameButton(CAudioFXRack::kCloseBtn)->Text(), "X");
  // Return and Escape's IDOK never close a modeless rack.
  rack->SetFocus();
  ui::testing::Key(VK_RETURN);
  rack->SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(GetAudioFXRack(), rack);
  EXPECT_TRUE(IsAudioFXRackOpen());
  EXPECT_EQ(Probe(0)->oks, 0);
  // The second call closes the open rack and opens nothing.
  EXPECT_FALSE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXRack(), nullptr);
  EXPECT_FALSE(IsAudioFXRackOpen());
  EXPECT_EQ(GetAudioFXRackWindow(), nullptr);
  // The Close button ends a modeless rack too.
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kCloseBtn));
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXRack(), nullptr);
}

// OK ends a modal edit only: a modeless rack shows no face of it, the
// strip's own background in its place (the test pictures' blue is x), while
// the Help button beside it keeps its face.
TEST_F(AudioFXRackTest, OnlyAModalRackShowsTheFaceOfItsOkButton) {
  UseSkin(kSkin);
  const int row = 120 + 10;  // the frame strip, stacked below two strips
  struct Seen {
    int ok = -1, help = -1;
  };
  auto look = [row](const CAudioFXRack* rack) {
    const CDIB& picture = *rack->NormalPicture();
    return Seen{GetBValue(rack_test::PixelOf(picture, 95, row)), GetBValue(rack_test::PixelOf(picture, 130, row))};
  };
  CAudioEffect* chain = chain_;
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule, kBrillianceEnhancerModule}, &chain));
  const Seen modeless = look(GetAudioFXRack());
  CloseAudioFXRack();
  EXPECT_EQ(modeless.ok, 73);  // the column left of the face and its edge
  EXPECT_EQ(modeless.help, 130);
  Seen modal;
  OnModalLoop([&](HWND) {
    modal = look(GetAudioFXRack());
    ClickControl(GetAudioFXRack()->FrameButton(CAudioFXRack::kOKBtn));
  });
  slot_ = chain_;
  EXPECT_EQ(RunAudioFXRack({kBrillianceEnhancerModule, kBrillianceEnhancerModule}, &slot_), IDOK);
  EXPECT_EQ(modal.ok, 95);
  EXPECT_EQ(modal.help, 130);
}

// The face is covered up to the picture's edges: an OK button on the top
// row of a rack without modules, on its right edge or on its left; a face
// with its edge beyond the picture, or with no column left of it to take
// the background from, stays.
TEST_F(AudioFXRackTest, AModelessRackCoversAnOkFaceOnThePicturesEdges) {
  const struct {
    const char* ok;
    POINT at;
    int covered;  // the blue of the column left of the face and its edge
  } cases[] = {{"OKBtn=75,61,115,80", {95, 0}, 73},   {"OKBtn=150,65,199,80", {190, 10}, 148},
               {"OKBtn=2,65,40,80", {10, 10}, 0},      // its left edge on the picture's first column
               {"OKBtn=1,65,40,80", {10, 10}, 10},     // no column left of it: the face stays
               {"OKBtn=150,65,200,80", {190, 10}, 190}};  // past the right edge: the face stays
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok);
    std::string ini = kSkin;
    const std::string ok = "OKBtn=75,65,115,80";
    ini.replace(ini.find(ok), ok.size(), c.ok);
    UseSkin(ini);
    CAudioEffect* chain = chain_;
    ASSERT_TRUE(ShowAudioFXRack({kUnbuiltModule14}, &chain));
    ASSERT_EQ(GetAudioFXRack()->ModuleCount(), 0);
    EXPECT_EQ(GetBValue(rack_test::PixelOf(*GetAudioFXRack()->NormalPicture(), c.at.x, c.at.y)), c.covered);
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

// How a modal rack ends: the result and which module operations ran.
TEST_F(AudioFXRackTest, AModalRackEndsByOkCloseOrWindowClose) {
  UseSkin(kSkin);
  struct Case {
    const char* how;
    int result, oks, cancels;
  };
  const Case cases[] = {{"OK button", IDOK, 1, 0},
                        {"Close button", IDCANCEL, 0, 1},
                        {"WM_CLOSE", IDCANCEL, 0, 0},
                        {"Escape", IDCANCEL, 0, 1},
                        {"Return then OK", IDOK, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int oks = -1, cancels = -1;
    bool hadOk = false;
    OnModalLoop([&](HWND) {
      CAudioFXRack* rack = GetAudioFXRack();
      ASSERT_NE(rack, nullptr);
      EXPECT_TRUE(IsAudioFXRackModal());
      hadOk = rack->FrameButton(CAudioFXRack::kOKBtn)->GetSafeHwnd() != nullptr;
      ProbeModule* m = Probe(0);
      const std::string how = c.how;
      if (how == "OK button") ClickControl(rack->FrameButton(CAudioFXRack::kOKBtn));
      if (how == "Close button") ClickControl(rack->FrameButton(CAudioFXRack::kCloseBtn));
      if (how == "WM_CLOSE") rack->SendMessage(WM_CLOSE, 0, 0);
      if (how == "Escape") rack->SendMessage(WM_COMMAND, IDCANCEL, 0);
      if (how == "Return then OK") {
        rack->SetFocus();
        ui::testing::Key(VK_RETURN);
        EXPECT_TRUE(IsAudioFXRackOpen());
        ClickControl(rack->FrameButton(CAudioFXRack::kOKBtn));
      }
      oks = m->oks;
      cancels = m->cancels;
    });
    slot_ = chain_;
    EXPECT_EQ(RunAudioFXRack({kBrillianceEnhancerModule}, &slot_), c.result);
    EXPECT_TRUE(hadOk);
    EXPECT_EQ(oks, c.oks);
    EXPECT_EQ(cancels, c.cancels);
    EXPECT_EQ(GetAudioFXRack(), nullptr);
  }
}

TEST_F(AudioFXRackTest, EveryModuleRequestOpensTheRack) {
  UseSkin(kSkin);
  int opened = 0;
  OnModalLoop([&](HWND) {
    CAudioFXRack* rack = GetAudioFXRack();
    ASSERT_NE(rack, nullptr);
    ++opened;
    // The section window's editor works on an edit copy of the chain.
    EXPECT_EQ(rack->Chain(), slot_);
    ASSERT_EQ(rack->ModuleCount(), 1);
    EXPECT_EQ(rack->ModuleAt(0)->GetEffect(), slot_->FindEffect(239, 0x20));
    ClickControl(rack->FrameButton(CAudioFXRack::kOKBtn));
  });
  InstallAudioFXRackHooks(true);
  slot_ = chain_;
  // The engine's module request (a denoiser, dehisser or brilliance dialog)
  // and the section window's editor of one effect of a chain.
  EffectDialogContext request;
  request.chainSlot = &slot_;
  EXPECT_EQ(ShowRackModule(&request, kBrillianceEnhancerModule), IDOK);
  EXPECT_EQ(ShowEffectRackModule(&request, kBrillianceEnhancerModule), IDOK);
  EXPECT_EQ(OpenEffectInRack(&slot_, 239, true), 1);
  // OK kept the edited copy in the slot.
  chain_ = dynamic_cast<CAudioEffChain*>(slot_);
  ASSERT_NE(chain_, nullptr);
  EXPECT_EQ(opened, 3);
  // Without a chain nothing opens.
  request.chainSlot = nullptr;
  EXPECT_EQ(ShowRackModule(&request, kBrillianceEnhancerModule), -1);
  InstallAudioFXRackHooks(false);
  request.chainSlot = &slot_;
  EXPECT_EQ(ShowRackModule(&request, kBrillianceEnhancerModule), -1);
  EXPECT_EQ(opened, 3);
}

TEST_F(AudioFXRackTest, WithoutItsPicturesTheRackSaysSoAndOpensNothing) {
  UseSkinWithoutPictures(kSkin);
  std::vector<std::string> texts;
  OnModalLoop([&](HWND box) {
    char text[256] = {};
    ::GetWindowText(box, text, sizeof text);
    texts.push_back(text);
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  });
  slot_ = chain_;
  EXPECT_EQ(RunAudioFXRack({kBrillianceEnhancerModule}, &slot_), IDCANCEL);
  EXPECT_FALSE(ShowAudioFXRack({kBrillianceEnhancerModule}, &slot_));
  EXPECT_EQ(GetAudioFXRack(), nullptr);
  EXPECT_EQ(texts.size(), 2u);
}

// Records the help topics asked for.
class HelpApp : public CWinApp {
 public:
  void WinHelp(DWORD_PTR data, UINT cmd) override {
    if (cmd == HELP_CONTEXT) topics.push_back(static_cast<DWORD>(data));
  }
  std::vector<DWORD> topics;
};

TEST_F(AudioFXRackTest, HelpOpensTheTopicOfTheModuleUnderThePointAndTheLastOneOverTheFrame) {
  UseSkin(kSkin);
  HelpApp app;
  CAudioEffect* chain = chain_;
  // Probe modules are type 13: topic 0x20385 + 13.
  const DWORD topic = 0x20385 + 13;
  struct Case {
    POINT at;
    int topics;
  };
  // First strip, second strip, frame strip (the last module's topic),
  // beyond the window.
  const Case cases[] = {{{20, 30}, 1},  {{20, 90}, 1},  {{150, 135}, 1}, {{250, 135}, 0}, {{20, 400}, 0},
                        // The edges: the window is 200 wide and 150 high.
                        {{0, 0}, 1},    {{199, 30}, 1}, {{200, 30}, 0},   {{199, 149}, 1}, {{200, 140}, 0},
                        {{100, 150}, 0}, {{-1, 30}, 0}, {{30, -1}, 0}};
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule, kBrillianceEnhancerModule}, &chain));
  for (const Case& c : cases) {
    app.topics.clear();
    GetAudioFXRack()->HelpAt(c.at);
    EXPECT_EQ(static_cast<int>(app.topics.size()), c.topics) << c.at.x << "," << c.at.y;
    if (!app.topics.empty()) {
      EXPECT_EQ(app.topics[0], topic);
    }
  }
  // F1 asks at the cursor.
  app.topics.clear();
  ui::testing::MouseMove(GetAudioFXRack()->GetSafeHwnd(), POINT{150, 135});
  GetAudioFXRack()->SetFocus();
  ui::testing::Key(VK_F1);
  EXPECT_EQ(app.topics, std::vector<DWORD>{topic});
  // A rack without modules has no topic to open.
  CloseAudioFXRack();
  ui::testing::Pump();
  ASSERT_TRUE(ShowAudioFXRack({kUnbuiltModule14}, &chain));
  app.topics.clear();
  GetAudioFXRack()->HelpAt(POINT{20, 10});
  EXPECT_TRUE(app.topics.empty());
}

TEST_F(AudioFXRackTest, APresetDemonstrationWaitsForTheRackThenOpensTheMenuAndAppliesThePreset) {
  UseSkin(kSkin);
  CAudioEffect* chain = chain_;
  StartRackPresetDemo(239, 2);
  const DWORD start = ::GetTickCount();
  // No rack yet: the demonstration waits, armed.
  RackPresetDemoTick(start + 5000);
  EXPECT_EQ(GetRackPresetDemoCommand(), 0);
  ASSERT_TRUE(ShowAudioFXRack({kBrillianceEnhancerModule}, &chain));
  ProbeModule* m = Probe(0);
  EXPECT_EQ(GetRackPresetDemoCommand(), m->PresetMenuBase() + 2);
  struct Step {
    DWORD at;
    size_t buttons;  // preset-button commands seen
    float amount;    // parameter 2 afterwards
  };
  // Due 500 ms after the start: the preset button; 2 s later the preset.
  const Step steps[] = {{start + 400, 0, 50.0f}, {start + 600, 1, 50.0f}, {start + 2500, 1, 50.0f},
                        {start + 2700, 1, 100.0f}, {start + 9000, 1, 100.0f}};
  for (const Step& s : steps) {
    RackPresetDemoTick(s.at);
    ui::testing::Pump();
    EXPECT_EQ(m->buttons.size(), s.buttons) << s.at - start;
    EXPECT_FLOAT_EQ(effect_->GetParameterValueById(2), s.amount) << s.at - start;
  }
  ASSERT_FALSE(m->buttons.empty());
  EXPECT_EQ(m->buttons[0], static_cast<UINT>(m->PresetButtonId()));
  EXPECT_EQ(GetRackPresetDemoCommand(), 0);
  // An effect the rack shows no module of ends the demonstration; index 0
  // never starts one.
  StartRackPresetDemo(101, 3);
  RackPresetDemoTick(::GetTickCount() + 1000);
  EXPECT_EQ(GetRackPresetDemoCommand(), 0);
  StartRackPresetDemo(239, 0);
  EXPECT_EQ(GetRackPresetDemoCommand(), 0);
  StartRackPresetDemo(239, -1);
  EXPECT_EQ(GetRackPresetDemoCommand(), -1);
  StartRackPresetDemo(0, 0);
}

// Every effect id of the module table maps to the module type's number
// (the number the rack and its stored lists know the module by), and the
// seven control-id counters start at their own values.
TEST(EffectIdsToModules, EveryEffectOfTheTableMapsToItsModulesNumber) {
  const struct {
    int module;
    std::vector<AudioEffectId> effects;
  } rows[] = {
      {1, {101}},           {2, {102}},           {3, {21, 24, 40, 46}}, {4, {80, 81, 84, 85}},
      {6, {62, 122}},       {9, {235}},           {10, {201, 351, 361}}, {11, {200, 350, 360}},
      {12, {238}},          {13, {239}},          {15, {202, 352, 362}}, {16, {211, 221}},
      {17, {237}},          {20, {193}},
  };
  for (const auto& r : rows)
    for (AudioEffectId id : r.effects) EXPECT_EQ(static_cast<int>(EffectIdToModuleId(id)), r.module) << id;
  const int32_t firsts[] = {41500, 40900, 41000, 41100, 41200, 41300, 41400};
  for (int k = 0; k < ControlIdCounters::kKinds; ++k) EXPECT_EQ(ControlIdCounters::kFirst[k], firsts[k]) << k;
  EXPECT_EQ(ControlIdCounters::kKinds, 7);
}

TEST(EffectIdsToModules, FamiliesMapToTheirModule) {
  struct Case {
    AudioEffectId id;
    TModuleID module;
  };
  const Case cases[] = {{21, kReverbEchoModule},  {24, kReverbEchoModule},   {40, kReverbEchoModule},
                        {46, kReverbEchoModule},  {22, kNoModule},           {80, kCompressorModule},
                        {85, kCompressorModule},  {82, kNoModule},           {101, kEQModule},
                        {102, kParEQModule},      {193, kDeclipperModule},   {350, kDenoiserModule},
                        {361, kDehisserModule},   {362, kSpectralSimulationModule},
                        {221, kDeclickerDecracklerModule}, {235, kStereoEnhancerModule},
                        {237, kCompressorAdvancedModule},  {238, kCompressorMbAdvModule},
                        {239, kBrillianceEnhancerModule},  {122, kUnbuiltModule6},  {0, kNoModule}};
  for (const Case& c : cases) EXPECT_EQ(EffectIdToModuleId(c.id), c.module) << c.id;
  EXPECT_TRUE(ModuleListContains({kEQModule, kDenoiserModule}, kDenoiserModule));
  EXPECT_FALSE(ModuleListContains({kEQModule}, kParEQModule));
  EXPECT_EQ(GetAudioFXRackModule(kEQModule), nullptr);
}

}  // namespace
}  // namespace rx
