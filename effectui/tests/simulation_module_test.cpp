// The rack's spectral simulation module through the real rack window
// offscreen, on a chain holding the compound with the FFT filter 362.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/rack/simulation_module.h"
#include "effectui/tests/rack_fixture.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/userbridge.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"

namespace rx {
namespace {

// The row the window shows owner index `index` of `count` values at: the
// column's first index loaded it.
int ShownRow(const HV_Freehand& g, int curve, int index, int count) {
  const int c = g.ColumnOfIndex(index, count);
  if (c < 0) return -1;
  return static_cast<int>(g.Points(curve)[static_cast<size_t>(c - g.PlotRect().left)].row);
}
int FirstIndexOfColumn(const HV_Freehand& g, int index, int count) {
  const int c = g.ColumnOfIndex(index, count);
  while (index > 0 && g.ColumnOfIndex(index - 1, count) == c) --index;
  return index;
}


using rack_test::ClickControl;
using B = CSpectralSimulationModule::Button;

constexpr const char* kSkin =
    "[SpectralSimulation]\r\nborder=0,0,300,100\r\nBypassBtn=2,2,14,14\r\nPresetBtn=16,2,28,14\r\n"
    "LearnBtn=30,2,42,14\r\nSaveBtn=44,2,56,14\r\nEditBtn=58,2,70,14\r\nSpectrumDisplay=150,5,295,95\r\n"
    "PresetTxt=2,20,140,32\r\nMixTxt=2,34,140,46\r\nVolumeKnb=2,50,32,80\r\nMixFader=40,60,140,72\r\n"
    "MixFaderThumb=8,12\r\n"
    "[audiofxrack]\r\nborder=0,100,300,130\r\nResetBtn=5,105,45,120\r\nCloseBtn=50,105,70,120\r\n"
    "OKBtn=75,105,115,120\r\nHelpBtn=120,105,140,120\r\n";

class SimulationModuleTest : public rack_test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    UseSkin(kSkin, 300, 130);
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    compound_ = new CCompoundDenoisDehiss(363);
    ASSERT_EQ(chain_->AppendEffect(compound_), 0);
    filter_ = compound_->Filter();
    ASSERT_NE(filter_, nullptr);
    presets_ = GetPresetFolder("");
    std::filesystem::create_directories(presets_);
  }
  void TearDown() override {
    RackTest::TearDown();
    chain_->Release();
    std::error_code ec;
    for (const char* f : {"Warm clone.frf", "Bright.frf", "Zero RIAA.frf"}) std::filesystem::remove(presets_ + f, ec);
  }
  CSpectralSimulationModule* Open() {
    filter_->SetSwitchFlags(filter_->GetSwitchFlags() & ~0x3u, true);
    CAudioEffect* chain = chain_;
    EXPECT_TRUE(ShowAudioFXRack({kSpectralSimulationModule}, &chain));
    auto* m = dynamic_cast<CSpectralSimulationModule*>(GetAudioFXRackModule(kSpectralSimulationModule));
    EXPECT_NE(m, nullptr);
    return m;
  }
  static std::string Text(JN_Static& t) {
    char text[64] = {};
    t.GetText(text, sizeof text);
    return text;
  }

  CAudioEffChain* chain_ = nullptr;
  CCompoundDenoisDehiss* compound_ = nullptr;
  CVirtualFFT_Filter* filter_ = nullptr;
  std::string presets_;
};

TEST_F(SimulationModuleTest, TheMixFaderShowsItsShareInPerCent) {
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Text(m->MixLabel()), "100 %");  // the default mix 20
  const struct {
    int position;
    float mix;
    const char* shown;
  } cases[] = {{60, 10.0f, "53 %"}, {0, 0.0f, "5 %"}, {180, 30.0f, "150 %"}, {240, 40.0f, "200 %"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    m->MixFader().SetPos(c.position, TRUE);
    ui::testing::Pump();
    EXPECT_FLOAT_EQ(filter_->GetParameterValueById(1), c.mix);
    EXPECT_EQ(Text(m->MixLabel()), c.shown);
    EXPECT_EQ(Text(m->PresetLabel()), "User");
  }
  // Switched off the mix says nothing.
  ClickControl(&m->ButtonAt(B::kBypassBtn));
  EXPECT_FALSE(filter_->IsActive());
  EXPECT_EQ(Text(m->MixLabel()), "");
  EXPECT_EQ(Text(m->PresetLabel()), "");
  // A fader move switches it on again.
  m->MixFader().SetPos(60, TRUE);
  ui::testing::Pump();
  EXPECT_TRUE(filter_->IsActive());
  EXPECT_EQ(Text(m->MixLabel()), "53 %");
}

// The volume knob runs linearly over the output volume's -20..20 dB and
// switches a switched-off filter on.
TEST_F(SimulationModuleTest, TheVolumeKnobSetsTheOutputVolume) {
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kBypassBtn));
  ASSERT_FALSE(filter_->IsActive());
  for (const auto& [position, db] : {std::pair{0, -20.0f}, {60, -10.0f}, {240, 20.0f}, {120, 0.0f}}) {
    SCOPED_TRACE(position);
    GetAudioFXRack()->SendMessage(1247, static_cast<WPARAM>(m->VolumeKnob().GetDlgCtrlID()), position);
    EXPECT_NEAR(filter_->GetParameterValueById(7), db, 1e-4);
    EXPECT_TRUE(filter_->IsActive());
  }
}

TEST_F(SimulationModuleTest, ClonePresetsCloseThePopupAndAFailedLoadKeepsThePresetName) {
  for (const char* f : {"Warm clone.frf", "Bright.frf", "Zero RIAA.frf"}) std::ofstream(presets_ + f) << "x";
  filter_->SetStringParameter("Bright", 17, 0);
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  std::vector<std::string> items;
  ui::win::SetModalLoopHook([&](HWND popup) {
    HMENU menu = m->PopupMenu();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[80] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text);
    }
    // "Warm clone", the last item, gone from the folder meanwhile.
    std::filesystem::remove(presets_ + "Warm clone.frf");
    for (int i = 0; i < 3; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
  });
  ClickControl(&m->ButtonAt(B::kPresetBtn));
  ui::win::SetModalLoopHook(nullptr);
  EXPECT_EQ(items, (std::vector<std::string>{"Bright", "Zero RIAA", "-", "Warm clone"}));
  // The load failed: the name stays.
  char name[64] = {};
  filter_->ReadBufferParameter(name, 17, 63);
  EXPECT_STREQ(name, "Bright");
  EXPECT_EQ(Text(m->PresetLabel()), "Bright");
}

// The popup checks the clone preset the filter holds, named with or without
// its folder and extension.
TEST_F(SimulationModuleTest, TheClonePopupChecksTheFiltersPresetHoweverItIsNamed) {
  for (const char* f : {"Warm clone.frf", "Bright.frf", "Zero RIAA.frf"}) std::ofstream(presets_ + f) << "x";
  const std::string names[] = {"Bright", "Bright.frf", presets_ + "Bright.frf", presets_ + "Bright"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    filter_->SetStringParameter(name.c_str(), 17, 0);
    CSpectralSimulationModule* m = Open();
    ASSERT_NE(m, nullptr);
    std::vector<std::string> checked;
    ui::win::SetModalLoopHook([&](HWND popup) {
      HMENU menu = m->PopupMenu();
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) == 0) continue;
        char text[80] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        checked.push_back(text);
      }
      SendMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    ClickControl(&m->ButtonAt(B::kPresetBtn));
    ui::win::SetModalLoopHook(nullptr);
    EXPECT_EQ(checked, std::vector<std::string>{"Bright"});
    CloseAudioFXRack();
    ui::testing::Pump();
  }
}

TEST_F(SimulationModuleTest, TheCurveWindowShowsTheFilterAndWhileStoppedNoSpectra) {
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  // The flat filter the engine starts with, on the 0 dB row.
  const HV_Freehand& g = m->Display();
  ASSERT_EQ(g.LastCount(), 1024);
  EXPECT_EQ(ShownRow(g, 0, 100, 1024), g.ValueToPixelY(1.0, 1.0f));
  int32_t count = 0;
  auto* filter = static_cast<float*>(filter_->GetBufferData(10, 0, &count));
  ASSERT_NE(filter, nullptr);
  ASSERT_GE(count, 1024);
  for (int i = 0; i < count; ++i) filter[i] = float(i % 50) / 50.0f;
  auto* in = static_cast<float*>(filter_->GetBufferData(30, 0, &count));
  ASSERT_NE(in, nullptr);
  std::fill(in, in + count, 3.0f);
  // A fader move draws the filter again at once.
  m->MixFader().SetPos(60, TRUE);
  ui::testing::Pump();
  // (The engine may smooth what it was given: the window shows the buffer.)
  filter = static_cast<float*>(filter_->GetBufferData(10, 0, &count));
  // Each column shows the value of the first index it holds.
  for (int i : {0, 49, 50, 777}) {
    const int j = FirstIndexOfColumn(g, i, 1024);
    EXPECT_EQ(ShownRow(g, 0, i, 1024), g.ValueToPixelY(filter[j], 1.0f)) << i;
  }
  EXPECT_NE(g.ValueToPixelY(filter[49], 1.0f), g.ValueToPixelY(filter[50], 1.0f));
  ui::testing::Advance(200);
  UpdateAudioFXRackMeters();
  for (int c : {1, 2})
    for (const FreehandPoint& p : g.Points(c)) ASSERT_EQ(p.flags & kPointValued, 0) << "curve " << c << " got values";
}

// The curve window's scales: frequency from 0 to half the filter's rate,
// level from -100 to +20 dB in dB steps of 20 and frequency steps of 200
// Hz; the filter in light yellow, the input in blue, the output in yellow.
TEST_F(SimulationModuleTest, TheCurveWindowsScalesAndCurveColours) {
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  const HV_Freehand& g = m->Display();
  int32_t rate = 0;
  ASSERT_GE(filter_->GetProperty(1, &rate), 0);
  ASSERT_GT(rate, 0);
  EXPECT_DOUBLE_EQ(g.Axis(0).min, 0.0);
  EXPECT_DOUBLE_EQ(g.Axis(0).max, rate * 0.5);
  EXPECT_DOUBLE_EQ(g.Axis(1).min, -100.0);
  EXPECT_DOUBLE_EQ(g.Axis(1).max, 20.0);
  EXPECT_FLOAT_EQ(g.Axis(0).step, 200.0f);
  EXPECT_FLOAT_EQ(g.Axis(1).step, 20.0f);
  EXPECT_EQ(g.AxisMode(1), HV_Freehand::kAxisDb);
  const struct {
    int curve;
    COLORREF colour;
  } curves[] = {{0, RGB(255, 255, 128)}, {1, RGB(0, 0, 255)}, {2, RGB(240, 240, 0)}};
  for (const auto& c : curves) {
    EXPECT_EQ(g.CurveRecord(c.curve).colour, c.colour) << c.curve;
    EXPECT_EQ(g.CurveRecord(c.curve).penWidth, 1) << c.curve;
    EXPECT_FLOAT_EQ(g.CurveRecord(c.curve).factor, 1.0f) << c.curve;
  }
}

// The playing flag up for one scope: the spectra are live only then.
struct PlayingScope {
  PlayingScope() { Playback().playing.store(1); }
  ~PlayingScope() { Playback().playing.store(0); }
};

// Every index of the window's curve shows `value`, with values loaded.
::testing::AssertionResult CurveShows(const HV_Freehand& g, int curve, float value) {
  for (int i : {0, 100, 511, 1023}) {
    const int c = g.ColumnOfIndex(i, 1024);
    if (c < 0) return ::testing::AssertionFailure() << "index " << i << " has no column";
    const FreehandPoint& p = g.Points(curve)[static_cast<size_t>(c - g.PlotRect().left)];
    if ((p.flags & kPointValued) == 0) return ::testing::AssertionFailure() << "index " << i << " has no value";
    if (static_cast<int>(p.row) != g.ValueToPixelY(value, 1.0f))
      return ::testing::AssertionFailure() << "index " << i << " on row " << p.row << ", " << value << " is row "
                                           << g.ValueToPixelY(value, 1.0f);
  }
  return ::testing::AssertionSuccess();
}

// During playback each curve is drawn from its own buffer: the filter from
// buffer 10, the input from 30 and the filtered output from 13.
TEST_F(SimulationModuleTest, WhilePlayingEachCurveIsDrawnFromItsOwnBuffer) {
  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  const HV_Freehand& g = m->Display();
  ASSERT_EQ(g.LastCount(), 1024);
  PlayingScope playing;
  const struct {
    int curve;
    int32_t buffer;
    float value;
  } cases[] = {{0, 10, 0.5f}, {1, 30, 3.0f}, {2, 13, 0.05f}};
  for (const auto& c : cases) {
    int32_t count = 0;
    auto* data = static_cast<float*>(filter_->GetBufferData(c.buffer, 0, &count));
    ASSERT_NE(data, nullptr) << c.buffer;
    ASSERT_GE(count, 1024) << c.buffer;
    std::fill(data, data + count, c.value);
  }
  // The power switch draws the filter at once; the meters tick the spectra.
  ClickControl(&m->ButtonAt(B::kBypassBtn));
  ClickControl(&m->ButtonAt(B::kBypassBtn));
  ASSERT_TRUE(filter_->IsActive());
  ui::testing::Advance(200);
  UpdateAudioFXRackMeters();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curve);
    EXPECT_TRUE(CurveShows(g, c.curve, c.value));
  }
}

// The spectra are drawn again at most every 100 ms, a filter change made
// during playback once more when it is 250 ms old.
TEST_F(SimulationModuleTest, TheSpectraTickEvery100MsAndAChangeDuringPlayIsDrawnAgainAfter250Ms) {
  const struct {
    int secondLook;  // ms after the change
    bool spectraAgain, filterAgain;
  } cases[] = {{199, false, false}, {200, true, false}, {249, true, false}, {250, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondLook);
    filter_->SetParameterValueById(1, 20.0f);
    CSpectralSimulationModule* m = Open();
    ASSERT_NE(m, nullptr);
    const HV_Freehand& g = m->Display();
    PlayingScope playing;
    int32_t count = 0;
    float* in = static_cast<float*>(filter_->GetBufferData(30, 0, &count));
    ASSERT_NE(in, nullptr);
    std::fill(in, in + count, 3.0f);
    ui::testing::Advance(500);
    // The change at t, drawn at once; the engine's filter moves later.
    m->MixFader().SetPos(60, TRUE);
    ui::testing::Pump();
    float* filter = static_cast<float*>(filter_->GetBufferData(10, 0, &count));
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(CurveShows(g, 0, filter[0]));
    std::fill(filter, filter + count, 0.1f);
    ASSERT_FALSE(CurveShows(g, 0, 0.1f));
    ui::testing::Advance(100);  // t + 100: the spectra, not yet the filter
    UpdateAudioFXRackMeters();
    ASSERT_TRUE(CurveShows(g, 1, 3.0f));
    EXPECT_FALSE(CurveShows(g, 0, 0.1f));
    std::fill(in, in + count, 0.2f);
    ui::testing::Advance(static_cast<DWORD>(c.secondLook - 100));
    UpdateAudioFXRackMeters();
    EXPECT_EQ(CurveShows(g, 1, 0.2f), c.spectraAgain);
    EXPECT_EQ(CurveShows(g, 0, 0.1f), c.filterAgain);
    CloseAudioFXRack();
    ui::testing::Pump();
    std::fill(filter, filter + count, 1.0f);
  }
}

// A curve the user draws with the mouse becomes the filter the engine
// plays: the drawn values go into its filter buffer, the engine is told of
// the change, and a switched-off filter is switched on.
TEST_F(SimulationModuleTest, ACurveDrawnWithTheMouseBecomesTheFilter) {
  for (const bool switchedOff : {false, true}) {
    SCOPED_TRACE(switchedOff ? "switched off" : "on");
    CSpectralSimulationModule* m = Open();
    ASSERT_NE(m, nullptr);
    if (switchedOff) ClickControl(&m->ButtonAt(B::kBypassBtn));
    EXPECT_EQ((filter_->GetSwitchFlags() & 0x3) != 0, switchedOff);
    filter_->ClearFlags(EFFECT_PARAMS_CHANGED);
    const HWND display = m->Display().GetSafeHwnd();
    ASSERT_NE(display, nullptr);
    RECT r{};
    ::GetClientRect(display, &r);
    // A line across the window at a quarter of its height.
    ui::testing::Drag(display, POINT{2, r.bottom / 4}, POINT{r.right - 3, r.bottom / 4}, 12);
    ui::testing::Pump();
    EXPECT_EQ(filter_->GetSwitchFlags() & 0x3, 0u);
    EXPECT_TRUE(filter_->HasFlag(EFFECT_PARAMS_CHANGED));
    // What the window holds now, read back as the module read it.
    ASSERT_EQ(m->Display().LastCount(), 1024);
    std::vector<float> curve(1024, -1.0f);
    ASSERT_EQ(m->Display().SetCurveData(0, 1, curve.data(), 1024), 1);
    int32_t count = 0;
    const auto* buffer = static_cast<const float*>(filter_->GetBufferData(10, 0, &count));
    ASSERT_NE(buffer, nullptr);
    ASSERT_GE(count, 1024);
    int drawn = 0;
    for (int i = 0; i < 1024; ++i) {
      if (std::fabs(curve[size_t(i)] - 1.0f) > 1e-3f) ++drawn;
      ASSERT_FLOAT_EQ(buffer[i], curve[size_t(i)]) << i;
    }
    EXPECT_GT(drawn, 900) << "the line covers the window's width";
    ui::testing::SaveSnapshot(ui::testing::Snapshot(GetAudioFXRack()->GetSafeHwnd()), "sound-clone-drawn");
    rx::recordedpicture::ExpectRecordedImage(ui::testing::Snapshot(GetAudioFXRack()->GetSafeHwnd()), "effectui/tests", "sound-clone-drawn");
    rx::recordedcontrols::ExpectRecordedControls(GetAudioFXRack()->GetSafeHwnd(), "effectui/tests", "sound-clone-drawn");
    CloseAudioFXRack();
    ui::testing::Pump();
    std::fill(static_cast<float*>(filter_->GetBufferData(10, 0, &count)),
              static_cast<float*>(filter_->GetBufferData(10, 0, &count)) + count, 1.0f);
  }
}

// The filter holds its analysis for the rack's display while the module is
// open, and lets it go when the rack closes.
TEST_F(SimulationModuleTest, TheFilterHoldsItsAnalysisOnlyWhileTheModuleIsOpen) {
  ASSERT_FALSE(filter_->AnalysisHeld());
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(filter_->AnalysisHeld());
  CloseAudioFXRack();
  ui::testing::Pump();
  EXPECT_FALSE(filter_->AnalysisHeld());
}

TEST_F(SimulationModuleTest, WithoutTheFilterOnlyTheStripIsShown) {
  CAudioEffChain* other = CreateAudioEffectChain(nullptr);
  ASSERT_NE(other, nullptr);
  CAudioEffect* chain = other;
  ASSERT_TRUE(ShowAudioFXRack({kSpectralSimulationModule}, &chain));
  auto* m = dynamic_cast<CSpectralSimulationModule*>(GetAudioFXRackModule(kSpectralSimulationModule));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetEffect(), nullptr);
  EXPECT_EQ(m->ButtonAt(B::kBypassBtn).GetSafeHwnd(), nullptr);
  EXPECT_EQ(m->MixFader().GetSafeHwnd(), nullptr);
  CloseAudioFXRack();
  ui::testing::Pump();
  other->Release();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Material under the arrangement's start cursor: white noise, or the same
// noise through a one-pole low-pass.
std::vector<int16_t> Noise(bool dark, int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  uint32_t x = 777u;
  double low = 0.0;
  for (auto& value : v) {
    x = x * 1664525u + 1013904223u;
    const double white = (static_cast<double>(x >> 8) / 8388608.0 - 1.0) * 8000.0;
    low += 0.05 * (white - low);
    value = static_cast<int16_t>(dark ? 4.0 * low : white);
  }
  return v;
}

// The user's way to a sound clone: Learn on the white material saves the
// "SOUND CLONE" preset and says so; that preset chosen from the popup on
// the dark material gives a filter that lifts its highs.
TEST_F(SimulationModuleTest, LearnSavesTheSoundCloneAndItsPresetShapesOtherMaterial) {
  platform::ScriptedUserBridge bridge;
  platform::UserBridge* previous = platform::SetUserBridge(&bridge);
  ASSERT_EQ(InitSystemBase(), 1);
  constexpr int64_t kFrames = 3 * 44100;
  NewProjectRequest a;
  a.kind = kProjektVirtual;
  a.length = 10 * kFrames;
  a.rate = 44100;
  a.channels = 1;
  a.name = "arrangement";
  a.folder = presets_;
  ProjektInfo* arrangement = CreateProjekt(&a);
  ASSERT_NE(arrangement, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  for (int k = 0; k < 2; ++k) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = kFrames;
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiRam;
    r.channels = 1;
    r.name = k == 0 ? "white" : "dark";
    r.folder = presets_;
    ProjektInfo* w = CreateProjekt(&r);
    ASSERT_NE(w, nullptr);
    const std::vector<int16_t> v = Noise(k == 1, kFrames);
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), 2 * kFrames));
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(o, nullptr);
    o->ple_PI = w;
    o->ple_SI = GetProjektSample(w, 0);
    LockSample(o->ple_SI);
    o->ple_StartZeit = 2 * k * kFrames;
    o->ple_EndZeit = o->ple_EffEndZeit = o->ple_StartZeit + kFrames;
    o->ple_SourceOffset = 0;
    o->ple_SourceEnd = kFrames;
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, track);
  }
  SelectProjectMixState(arrangement);
  arrangement->pi_RangeInfo.ri_Left = arrangement->pi_RangeInfo.ri_Right = 1000;

  CSpectralSimulationModule* m = Open();
  ASSERT_NE(m, nullptr);
  ClickControl(&m->ButtonAt(B::kLearnBtn));
  const std::string preset = presets_ + "SOUND CLONE.frf";
  ASSERT_TRUE(std::filesystem::exists(preset));
  ASSERT_TRUE(std::filesystem::exists(preset + "x"));
  std::vector<std::string> told;
  for (const auto& q : bridge.Questions())
    if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) told.push_back(q.text);
  EXPECT_EQ(told, (std::vector<std::string>{"The result of analysis is now available in preset  'SOUND CLONE' ."}));
  EXPECT_FLOAT_EQ(filter_->GetParameterValueById(29), 1.0f);

  // The dark object under the cursor, the clone chosen from the popup.
  arrangement->pi_RangeInfo.ri_Left = arrangement->pi_RangeInfo.ri_Right = 2 * kFrames + 1000;
  ui::win::SetModalLoopHook([&](HWND popup) {
    HMENU menu = m->PopupMenu();
    int downs = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
      char text[80] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      ++downs;
      if (std::string(text) == "SOUND CLONE") break;
    }
    for (int i = 0; i < downs; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
  });
  ClickControl(&m->ButtonAt(B::kPresetBtn));
  ui::win::SetModalLoopHook(nullptr);
  char name[64] = {};
  filter_->ReadBufferParameter(name, 17, 63);
  EXPECT_STREQ(name, "SOUND CLONE");
  int32_t count = 0;
  const auto* curve = static_cast<const float*>(filter_->GetBufferData(10, 0, &count));
  ASSERT_NE(curve, nullptr);
  ASSERT_GE(count, 1024);
  double low = 0.0, high = 0.0;
  for (int i = 2; i < 8; ++i) low += curve[i] / 6.0;
  for (int i = 600; i < 1000; ++i) high += curve[i] / 400.0;
  EXPECT_GT(high, 20.0 * low);
  // The window draws the new filter.
  const int j = FirstIndexOfColumn(m->Display(), 800, 1024);
  EXPECT_EQ(ShownRow(m->Display(), 0, 800, 1024), m->Display().ValueToPixelY(curve[j], 1.0f));

  CloseAudioFXRack();
  ui::testing::Pump();
  SelectProjectMixState(nullptr);
  CloseAllProjekte(0);
  FreeSystemBase();
  platform::SetUserBridge(previous);
  std::error_code ec;
  std::filesystem::remove(preset, ec);
  std::filesystem::remove(preset + "x", ec);
}

}  // namespace
}  // namespace rx
