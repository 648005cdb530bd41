// The five-band graphic equaliser dialog as a user drives it: typed values
// held at their limits with the scroll bars following, the shared block
// holding the bands that are heard, OK filtering the range as the block
// does (a volume alone counts), ".geq" presets read within the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/grapheq_dialog.h"
#include "effectui/dialogs/grapheq_scale.h"
#include "effectui/dialogs/grapheq_values.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/sampledata.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"
#include "effectui/tests/effect_dialog_fixture.h"
#include "engine/tests/project_test_util.h"
#include "guikit/skin/skin_pictures.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;

constexpr int64_t kFrames = 44100;

class GraphEqDialog : public effectdialogtest::EffectDialogTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    GetWaveUndoSettings() = WaveUndoSettings{};
    GetWaveUndoSettings().undoFlags |= 0x1;
    InstallWaveRangeUndo();
    eq::InstallSharedEqRuns();
    InstallEqCurvePainter();
    InstallGraphEqDialog();
    grapheq::GetShared() = grapheq::Shared{};
    eq::GetSharedEq() = eq::SharedEqState{};
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    (void)StopPlayback(0x1);
    eq::GetEqCurveHooks() = eq::EqCurveHooks{};  // installed by SetUp; others draw without it
    RemoveGraphEqDialog();
    RemovePresetFiles();
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
  }
  ProjektInfo* SineWave(const char* name) {
    ProjektInfo* w = Wave(name, kFrames);
    EXPECT_NE(w, nullptr);
    std::vector<int16_t> v(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) v[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), kFrames * 2));
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = kFrames;
    return w;
  }
  std::vector<int16_t> Values(ProjektInfo* w) { return MonoValues(w, kFrames); }
  std::string PresetFile(const std::string& title) { return EffectDialogTest::PresetFile(title, ".geq"); }
};

using effectdialogtest::Click;
using effectdialogtest::Type;
using effectdialogtest::Text;
CGraphEQ* Dialog(HWND d) { return static_cast<CGraphEQ*>(CWnd::FromHandle(d)); }

TEST_F(GraphEqDialog, TypedValuesAndTheBlock) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    std::function<void(HWND)> check;
  };
  const Case cases[] = {
      {"gain 30 gives 20.0 with the thumb at the top",
       [](HWND d) { Type(d, CGraphEQ::kGainIds[2], "30"); },
       [](HWND d) {
         EXPECT_EQ(Text(d, CGraphEQ::kGainIds[2]), "20.0");
         EXPECT_EQ(Dialog(d)->Thumb(CGraphEQ::kBarIds[2]), 0);
       }},
      {"frequency 5 gives 10", [](HWND d) { Type(d, CGraphEQ::kFrequencyIds[0], "5"); },
       [](HWND d) { EXPECT_EQ(Text(d, CGraphEQ::kFrequencyIds[0]), "10.0"); }},
      {"frequency 30000 gives 25000", [](HWND d) { Type(d, CGraphEQ::kFrequencyIds[4], "30000"); },
       [](HWND d) { EXPECT_EQ(Text(d, CGraphEQ::kFrequencyIds[4]), "25000.0"); }},
      {"quality 0 gives 0.1", [](HWND d) { Type(d, CGraphEQ::kQualityIds[3], "0"); },
       [](HWND d) { EXPECT_EQ(Text(d, CGraphEQ::kQualityIds[3]), "0.10"); }},
      {"volume -25 gives -20 at the bottom",
       [](HWND d) { Type(d, CGraphEQ::kVolume, "-25"); },
       [](HWND d) {
         EXPECT_EQ(Text(d, CGraphEQ::kVolume), "-20");
         EXPECT_EQ(Dialog(d)->Thumb(CGraphEQ::kVolumeBar), 40);
       }},
      {"bands 2 and 4 at 3 dB: a block of two",
       [](HWND d) {
         Type(d, CGraphEQ::kGainIds[1], "3");
         Type(d, CGraphEQ::kGainIds[3], "3");
       },
       [](HWND) {
         const rx::dsp::EqDesignBlock& b = eq::GetSharedEq().block;
         ASSERT_EQ(b.count, 2);
         EXPECT_FLOAT_EQ(b.records[0].frequency, 300.0f);
         EXPECT_FLOAT_EQ(b.records[1].frequency, 3000.0f);
         EXPECT_FLOAT_EQ(b.records[0].bandwidth, 300.0f);
         EXPECT_EQ(b.types[0], rx::dsp::EQ_PEAK);
       }},
      {"a scroll bar moves its gain",
       [](HWND d) {
         SendMessage(d, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), reinterpret_cast<LPARAM>(GetDlgItem(d, CGraphEQ::kBarIds[0])));
       },
       [](HWND d) {
         EXPECT_EQ(Text(d, CGraphEQ::kGainIds[0]), "10.0");
         EXPECT_EQ(Dialog(d)->Thumb(CGraphEQ::kBarIds[0]), 10);
       }},
      {"the curve is drawn",
       [](HWND d) {
         Type(d, CGraphEQ::kGainIds[2], "9");
         Click(d, CGraphEQ::kFilter);
       },
       [](HWND d) { EXPECT_GT(Dialog(d)->curveDraws(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* w = SineWave(c.name);
    Drive([&](HWND d) {
      c.act(d);
      c.check(d);
    });
    EXPECT_EQ(OpenGraphicEqDialog(w), 0);
    EXPECT_TRUE(opened_);
    CloseProjekt(w, 0);
  }
}

// Every typed field of the equaliser at its ends, one beyond each, as
// zero, as no number and as a long text: the text shown when the field is
// left, the scroll bar's thumb (inverted: the top is +20 dB), and the text
// the next opening shows for "Not saved parameters" after OK (a frequency
// is kept as a whole number).
TEST_F(GraphEqDialog, EveryFieldAtItsEndsAndWhatTheNextOpeningShows) {
  using I = CGraphEQ;
  struct Case {
    int field;
    const char* typed;
    const char* shown;
    int bar, thumb;  // bar 0: no scroll bar belongs to the field
    const char* reopened;
  } cases[] = {
      {I::kGainIds[0], "20", "20.0", I::kBarIds[0], 0, "20.0"},
      {I::kGainIds[0], "21", "20.0", I::kBarIds[0], 0, "20.0"},
      {I::kGainIds[4], "-20", "-20.0", I::kBarIds[4], 40, "-20.0"},
      {I::kGainIds[4], "-21", "-20.0", I::kBarIds[4], 40, "-20.0"},
      {I::kGainIds[2], "0", "0.0", I::kBarIds[2], 20, "0.0"},
      {I::kGainIds[2], "loud", "0.0", I::kBarIds[2], 20, "0.0"},
      {I::kGainIds[1], "19", "19.0", I::kBarIds[1], 1, "19.0"},
      {I::kGainIds[3], "-19", "-19.0", I::kBarIds[3], 39, "-19.0"},
      {I::kGainIds[3], "7.5 dB and a long tail of text", "7.5", I::kBarIds[3], 13, "7.5"},
      {I::kVolume, "20", "20", I::kVolumeBar, 0, "20"},
      {I::kVolume, "21", "20", I::kVolumeBar, 0, "20"},
      {I::kVolume, "-20", "-20", I::kVolumeBar, 40, "-20"},
      {I::kVolume, "-21", "-20", I::kVolumeBar, 40, "-20"},
      {I::kVolume, "0", "0", I::kVolumeBar, 20, "0"},
      {I::kVolume, "soft", "0", I::kVolumeBar, 20, "0"},
      {I::kVolume, "5.9", "5", I::kVolumeBar, 15, "5"},
      {I::kFrequencyIds[0], "10", "10.0", 0, 0, "10.0"},
      {I::kFrequencyIds[0], "9.9", "10.0", 0, 0, "10.0"},
      {I::kFrequencyIds[4], "25000", "25000.0", 0, 0, "25000.0"},
      {I::kFrequencyIds[4], "25001", "25000.0", 0, 0, "25000.0"},
      {I::kFrequencyIds[2], "0", "10.0", 0, 0, "10.0"},
      {I::kFrequencyIds[2], "high", "10.0", 0, 0, "10.0"},
      {I::kFrequencyIds[1], "1234.56", "1234.6", 0, 0, "1234.0"},
      {I::kFrequencyIds[3], "123456789012", "25000.0", 0, 0, "25000.0"},
      {I::kQualityIds[0], "10", "10.00", 0, 0, "10.00"},
      {I::kQualityIds[0], "10.01", "10.00", 0, 0, "10.00"},
      {I::kQualityIds[4], "0.1", "0.10", 0, 0, "0.10"},
      {I::kQualityIds[4], "0.09", "0.10", 0, 0, "0.10"},
      {I::kQualityIds[2], "0", "0.10", 0, 0, "0.10"},
      {I::kQualityIds[2], "2.5 is wide enough", "2.50", 0, 0, "2.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " typed " << c.typed);
    grapheq::GetShared() = grapheq::Shared{};
    ProjektInfo* w = SineWave("bounds");
    std::string shown, reopened;
    int thumb = -1;
    Drive([&](HWND d) {
      Type(d, c.field, c.typed);
      shown = Text(d, c.field);
      if (c.bar != 0) thumb = Dialog(d)->Thumb(c.bar);
      Click(d, IDOK);
    });
    (void)OpenGraphicEqDialog(w);
    EXPECT_TRUE(opened_);
    // The next opening shows the defaults; "Not saved parameters" brings
    // back what OK confirmed.
    Drive([&](HWND d) {
      HWND list = GetDlgItem(d, I::kPresetList);
      SendMessage(list, CB_SETCURSEL, 0, 0);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(I::kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      reopened = Text(d, c.field);
    });
    (void)OpenGraphicEqDialog(w);
    EXPECT_EQ(shown, c.shown);
    if (c.bar != 0) {
      EXPECT_EQ(thumb, c.thumb);
    }
    EXPECT_EQ(reopened, c.reopened);
    CloseProjekt(w, 0);
  }
}

// Each scroll bar moves its own band and no other, and the thumb's place
// maps to the gain at both ends and inside.
TEST_F(GraphEqDialog, EachScrollBarMovesItsOwnBandAtBothEnds) {
  using I = CGraphEQ;
  struct Position {
    int thumb;
    const char* gain;
    const char* volume;
  } positions[] = {{0, "20.0", "20"}, {1, "19.0", "19"}, {20, "0.0", "0"}, {39, "-19.0", "-19"}, {40, "-20.0", "-20"}};
  ProjektInfo* w = SineWave("bars");
  Drive([&](HWND d) {
    for (int bar = 0; bar < 6; ++bar) {
      const int id = bar < 5 ? I::kBarIds[bar] : I::kVolumeBar;
      for (const Position& p : positions) {
        SCOPED_TRACE(testing::Message() << "bar " << bar << " at " << p.thumb);
        SendMessage(d, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, p.thumb), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
        for (int b = 0; b < 5; ++b) EXPECT_EQ(Text(d, I::kGainIds[b]), b == bar ? p.gain : "0.0") << "band " << b;
        EXPECT_EQ(Text(d, I::kVolume), bar == 5 ? p.volume : "0");
        EXPECT_EQ(Dialog(d)->Thumb(id), p.thumb);
      }
      SendMessage(d, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    }
  });
  (void)OpenGraphicEqDialog(w);
  EXPECT_TRUE(opened_);
  CloseProjekt(w, 0);
}

double RmsOf(const std::vector<int16_t>& v) {
  double s = 0;
  for (size_t i = 4410; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / (v.size() - 4410));
}

TEST_F(GraphEqDialog, OkFiltersTheRangeAndTheVolumeCounts) {
  ProjektInfo* w = SineWave("graphed");
  const std::vector<int16_t> original = Values(w);
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    int result;
    double gainDb;  // of the 1 kHz sine
  };
  const Case cases[] = {
      {"all at 0 dB: as Cancel", [](HWND) {}, 0, 0.0},
      {"only the volume: filtered", [](HWND d) { Type(d, CGraphEQ::kVolume, "-6"); }, 1, -6.0},
      {"+6 dB at 1 kHz", [](HWND d) { Type(d, CGraphEQ::kGainIds[2], "6"); }, 1, 6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drive([&](HWND d) {
      Type(d, CGraphEQ::kVolume, "0");
      for (int id : CGraphEQ::kGainIds) Type(d, id, "0");
      c.act(d);
      Click(d, IDOK);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxGraphicEq, 0, 0, 0, nullptr), c.result);
    EXPECT_TRUE(opened_);
    const std::vector<int16_t> after = Values(w);
    EXPECT_NEAR(20.0 * std::log10(RmsOf(after) / RmsOf(original)), c.gainDb, 0.6);
    if (c.result == 1) {
      // The engine on a copy with the block the dialog left gives the same.
      ProjektInfo* copy = SineWave("engine");
      ASSERT_EQ(eq::ApplySharedEqToProject(copy, copy, 0, kFrames, 0), 1);
      EXPECT_EQ(Values(copy), after);
      CloseProjekt(copy, 0);
      ASSERT_EQ(UndoRangeStep(w), 1);
      EXPECT_EQ(Values(w), original);
    }
  }
  // The last confirmed settings are updated even by an OK that acts as Cancel.
  EXPECT_FLOAT_EQ(grapheq::GetShared().confirmed.gain[2], 6.0f);
  CloseProjekt(w, 0);
}

TEST_F(GraphEqDialog, PresetsWithinTheLimits) {
  std::filesystem::create_directories(EffectPresetList::Folder());
  for (const auto& e : std::filesystem::directory_iterator(EffectPresetList::Folder()))
    ASSERT_NE(e.path().extension(), ".geq") << "a preset file is left from elsewhere: " << e.path();
  ProjektInfo* w = SineWave("presets");
  // No ".geq": the dialog's own defaults, not the last confirmed ones.
  grapheq::GetShared().confirmedMade = true;
  grapheq::GetShared().confirmed.gain[0] = 7.0f;
  std::string shown;
  Drive([&](HWND d) {
    rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", "grapheq-opened");
    rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", "grapheq-opened");
    shown = Text(d, CGraphEQ::kGainIds[0]);
  });
  EXPECT_EQ(OpenGraphicEqDialog(w), 0);
  EXPECT_EQ(shown, "0.0");
  struct Case {
    const char* name;
    const char* body;
    std::function<void(HWND)> check;
  };
  const Case cases[] = {
      {"Level_1 12", "[Graf-EQ]\nLevel_1=12\n",
       [](HWND d) {
         EXPECT_EQ(Text(d, CGraphEQ::kGainIds[0]), "12.0");
         EXPECT_EQ(Dialog(d)->Thumb(CGraphEQ::kBarIds[0]), 8);
         EXPECT_EQ(Text(d, CGraphEQ::kFrequencyIds[1]), "300.0");
       }},
      // Every key missing: each band at its own frequency, quality 1, 0 dB.
      {"no keys", "[Graf-EQ]\n",
       [](HWND d) {
         const char* frequencies[5] = {"100.0", "300.0", "1000.0", "3000.0", "10000.0"};
         for (int b = 0; b < 5; ++b) {
           EXPECT_EQ(Text(d, CGraphEQ::kFrequencyIds[b]), frequencies[b]) << b;
           EXPECT_EQ(Text(d, CGraphEQ::kQualityIds[b]), "1.00") << b;
           EXPECT_EQ(Text(d, CGraphEQ::kGainIds[b]), "0.0") << b;
         }
         EXPECT_EQ(Text(d, CGraphEQ::kVolume), "0");
       }},
      {"values no edit gives", "[Graf-EQ]\nQ_2=0\nFreq_3=-40\nLevel_4=-99\nVolume=50\n",
       [](HWND d) {
         EXPECT_EQ(Text(d, CGraphEQ::kQualityIds[1]), "0.10");
         EXPECT_EQ(Text(d, CGraphEQ::kFrequencyIds[2]), "10.0");
         EXPECT_EQ(Text(d, CGraphEQ::kGainIds[3]), "-20.0");
         EXPECT_EQ(Text(d, CGraphEQ::kVolume), "20");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PresetFile("graf");
    { std::ofstream(path) << c.body; }
    Drive([&](HWND d) {
      HWND list = GetDlgItem(d, CGraphEQ::kPresetList);
      const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("graf"));
      ASSERT_GE(at, 0);
      SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(CGraphEQ::kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      c.check(d);
    });
    EXPECT_EQ(OpenGraphicEqDialog(w), 0);
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.body)
        << "the file is not changed";
    std::filesystem::remove(path);
  }
  // Saved: the keys band by band, the volume last as a whole number.
  const std::string saved = PresetFile("Saved");
  Drive([&](HWND d) {
    Type(d, CGraphEQ::kGainIds[4], "-2.5");
    Type(d, CGraphEQ::kVolume, "3");
    bridge_->bridge.QueueFileDialogAnswer({EffectPresetList::Folder() + "Saved"});
    Click(d, CGraphEQ::kSave);
  });
  EXPECT_EQ(OpenGraphicEqDialog(w), 0);
  EXPECT_EQ(platform::GetProfileString(saved, "Graf-EQ", "Level_5", ""), "-2.500000");
  EXPECT_EQ(platform::GetProfileString(saved, "Graf-EQ", "Freq_1", ""), "100.000000");
  EXPECT_EQ(platform::GetProfileString(saved, "Graf-EQ", "Volume", ""), "3");
  std::ifstream in(saved);
  std::vector<std::string> keys;
  for (std::string line; std::getline(in, line);)
    if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
  ASSERT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys[0], "Freq_1");
  EXPECT_EQ(keys[2], "Level_1");
  EXPECT_EQ(keys[15], "Volume");
  CloseProjekt(w, 0);
}

TEST_F(GraphEqDialog, CreateCopyGoesBackIntoTheOptions) {
  ProjektInfo* w = SineWave("copy");
  const uint32_t before = EffectUndoOptionBits();
  EffectUndoOptionBits() &= ~0x4u;
  Drive([](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, CGraphEQ::kCreateCopy), BST_UNCHECKED);
    CheckDlgButton(d, CGraphEQ::kCreateCopy, BST_CHECKED);
    Click(d, CGraphEQ::kCreateCopy);
    Type(d, CGraphEQ::kGainIds[0], "2");
    Click(d, IDOK);
  });
  EXPECT_EQ(OpenGraphicEqDialog(w), 1);
  EXPECT_NE(EffectUndoOptionBits() & 0x4u, 0u);
  EffectUndoOptionBits() = before;
  CloseProjekt(w, 0);
}

}  // namespace

namespace {

// The dB scale picture (icon 508, 19 x 113) stands at the top left corner
// of its place: a tick at each 10 dB step, nothing between them.
TEST_F(GraphEqDialog, TheScalePictureStandsAtItsPlace) {
  ProjektInfo* w = SineWave("scaled");
  HICON icon = grapheq::ScaleIcon();
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  ASSERT_NE(GetObject(info.hbmColor, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, grapheq::kScaleWidth);
  EXPECT_EQ(bm.bmHeight, grapheq::kScaleHeight);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  std::vector<COLORREF> ticks, between;
  Drive([&](HWND d) {
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(d);
    ui::testing::SaveSnapshot(shot, "grapheq-scale");
    rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", "grapheq-scale");
    RECT place{}, frame{};
    GetWindowRect(GetDlgItem(d, CGraphEQ::kScalePlace), &place);
    GetWindowRect(d, &frame);
    const int x = place.left - frame.left + 16, y = place.top - frame.top;
    for (int row : grapheq::kScaleTickRows) {
      ticks.push_back(ui::testing::PixelAt(shot, x, y + row));
      between.push_back(ui::testing::PixelAt(shot, x, y + row + 6));
    }
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxGraphicEq, 0, 0, 0, nullptr), 0);
  ASSERT_TRUE(opened_);
  ASSERT_EQ(ticks.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(ticks[k], grapheq::kScaleColour) << k;
    EXPECT_NE(between[k], grapheq::kScaleColour) << k;
  }
  CloseProjekt(w, 0);
}

}  // namespace
