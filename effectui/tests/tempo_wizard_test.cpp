// The tempo and bar wizard as the menu's command opens it on a view of a
// wave: the refusals before any dialog, the length limits, the markers and
// the range it leaves behind; a run through its pages on a 120 BPM click
// track (analysis, Esc, taps with a clock of the test's own, the settings
// of the actions, Apply) with the markers and the tempo it writes and the
// Undo that takes them back; the beat grid's hits and drags.
#include "effectui/beatwizard/tempo_wizard.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_info.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_actions.h"
#include "effects/beats/wizard_analysis.h"
#include "effects/beats/wizard_playback.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/object_tempo.h"
#include "engine/playback/object_positions.h"
#include "engine/services/strings.h"
#include "platform/base/strings.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tests/wave_layouts.h"
#include "effectui/beatwizard/beat_grid.h"
#include "effectui/beatwizard/bpm_wizard_dialog.h"
#include "effectui/beatwizard/bpm_wizard_pages.h"
#include "effectui/services/effect_dialog_commands.h"
#include "effectui/services/hv_status.h"
#include "engine/edit/fx_preview.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/wave_chunks.h"
#include "engine/import/rawimport.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/output_units.h"
#include "platform/ui/gdi/surface.h"
#include "engine/project/undo.h"
#include "engine/recording/punch_markers.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/testing/source_dir.h"

namespace {

using namespace rx;
using D = CDlgBPMWizzard;

int64_t g_now = 0;
int64_t TestClock() { return g_now; }

class TempoWizard : public wavetest::RangeRunTest {
 protected:
  TempoWizard() : RangeRunTest("tempowizard") {}
  void SetUp() override {
    ui::testing::ResetEnvironment();
    RangeRunTest::SetUp();
    RegisterStandardControls();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
    SetWizardClock(&TestClock);
    g_now = 0;
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    SetWizardClock(nullptr);
    SetSkinFolder("");
    RangeRunTest::TearDown();
  }
  // A click of 40 samples every `period` samples, mono 16 bit.
  ProjektInfo* Clicks(const std::string& name, int64_t frames, int32_t rate, int64_t period) {
    return wavetest::MakeLayout(Folder(), name, 1, frames, 16, wavetest::Units::kSixteenBit,
                                [period](int, int64_t i) {
                                  const int64_t k = i % period;
                                  return k < 40 ? 20000.0 * (1.0 - k / 40.0) : 0.0;
                                },
                                rate);
  }
  static std::vector<std::string> Markers(const ProjektInfo* p) {
    std::vector<std::string> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
      out.push_back(m->ml_Name ? m->ml_Name : "");
    return out;
  }
  static std::vector<int64_t> Named(const ProjektInfo* p, const std::string& name) {
    std::vector<int64_t> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
      if (m->ml_Name && name == m->ml_Name) out.push_back(m->ml_Position);
    return out;
  }
  size_t Told(const std::string& text) const {
    size_t n = 0;
    for (const auto& q : bridge_.Questions())
      if (q.text.find(text) != std::string::npos) ++n;
    return n;
  }
  static D* Wizard(HWND dlg) { return dynamic_cast<D*>(CWnd::FromHandle(dlg)); }
  static void Click(HWND dlg, int id) {
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static bool Visible(HWND w) { return w != nullptr && IsWindowVisible(w); }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static BOOL Key(D* w, UINT message, WPARAM key) {
    MSG m{};
    m.hwnd = w->GetSafeHwnd();
    m.message = message;
    m.wParam = key;
    return w->PreTranslateMessage(&m);
  }
  // The child of the shown page with the id.
  static HWND PageItem(D* w, int id) {
    StackedPageEntry* e = w->GetActivePage();
    return e && e->page ? GetDlgItem(e->page->GetSafeHwnd(), id) : nullptr;
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 20000); }
  // The menu's command on a view of a 20 s click track at 120 BPM, `act`
  // driving the wizard; it leaves with Cancel, which `act` clicks.
  void RunOnClicks(const char* name, std::function<void(HWND)> act) {
    ProjektInfo* wave = Clicks(name, 20 * 44100, 44100, 22050);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    Drive(std::move(act));
    EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
  }
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// The command refuses what the wizard cannot work on before any dialog
// opens, with the user told why; from 15 s to 10 min the dialog opens.
// Whatever happened, the markers the command made go again, the range
// comes back, and the project keeps bars:beats:ticks with snapping off.
TEST_F(TempoWizard, TheCommandRefusesAndLeavesTheProjectAsItWas) {
  struct Case {
    const char* what;
    bool shownIsWave;
    int64_t seconds;
    const char* told;  // null: the dialog opens
  } cases[] = {
      {"a wave project itself", true, 20, "No objects selected!"},
      {"14 s", false, 14, "File length is out of handled range of 15 seconds to 10 minutes."},
      {"15 s", false, 15, nullptr},
      {"600 s", false, 600, nullptr},
      {"601 s", false, 601, "File length is out of handled range of 15 seconds to 10 minutes."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_.ClearQuestions();
    // A low rate keeps ten minutes small.
    ProjektInfo* wave = Clicks("w" + std::to_string(++n) + ".rap", c.seconds * 2000, 2000, 1000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = c.shownIsWave ? wave : periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    wave->pi_RangeInfo.ri_Left = 300;
    wave->pi_RangeInfo.ri_Right = 900;
    wave->pi_SnapFlags = 1;
    int loops = 0;
    bool sawStart = false;
    Drive([&](HWND dlg) {
      ++loops;
      D* w = Wizard(dlg);
      ASSERT_NE(w, nullptr);
      // No start before "S" of the whole object: the start page comes first.
      sawStart = w->GetWizardPhase() == 5 && Named(wave, "S") == std::vector<int64_t>{0} &&
                 Named(wave, "E") == std::vector<int64_t>{wave->pi_Length};
      Click(dlg, D::kCancel);
    });
    EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
    guard_.reset();
    EXPECT_EQ(loops, c.told ? 0 : 1);
    EXPECT_EQ(sawStart, c.told == nullptr);
    if (c.told) {
      EXPECT_EQ(Told(c.told), 1u);
    } else {
      EXPECT_TRUE(bridge_.Questions().empty());
    }
    if (!c.shownIsWave) {
      EXPECT_TRUE(Markers(wave).empty());
      EXPECT_TRUE(Markers(view).empty());
      EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 300);
      EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 900);
      EXPECT_EQ(wave->pi_TimeUnit, 6);
      EXPECT_EQ(wave->pi_SnapFlags & 1u, 0u);
    }
  }
}

// The arrangement's range start inside the object: the wizard asks whether
// to start the analysis there. Yes starts "S" at that place in the source,
// No at the source's start, Cancel opens no wizard at all; a range start
// at the object's start or outside it asks nothing.
TEST_F(TempoWizard, ARangeStartInsideTheObjectIsOfferedAsTheStart) {
  const struct Case {
    const char* what;
    int64_t left;  // the arrangement's range start, in frames from the object's start
    int answer;    // the requester's button: 0 Yes, 1 Cancel, 2 No; -1 not asked
    int64_t start; // "S" in the source; -1: no wizard
  } cases[] = {
      {"yes", 2 * 4000, 0, 2 * 4000},
      {"cancel", 2 * 4000, 1, -1},
      {"no", 2 * 4000, 2, 0},
      {"at the object's start", 0, -1, 0},
      {"one frame inside", 1, 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_.ClearQuestions();
    ProjektInfo* wave = Clicks("r" + std::to_string(++n) + ".rap", 20 * 4000, 4000, 2000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    ASSERT_NE(track, nullptr);
    PlayListEntry* object = ListFirstAs<PlayListEntry>(&track->si_Objects);
    ASSERT_NE(object, nullptr);
    view->pi_RangeInfo.ri_Left = object->ple_StartZeit + c.left;
    if (c.answer >= 0) bridge_.QueueRequesterAnswer(c.answer);
    int opened = 0;
    std::vector<int64_t> s;
    Drive([&](HWND dlg) {
      ++opened;
      s = Named(wave, "S");
      Click(dlg, D::kCancel);
    });
    EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
    guard_.reset();
    size_t asked = 0;
    for (const auto& q : bridge_.Questions())
      asked += q.text.find("use the start marker as start for analysing") != std::string::npos;
    EXPECT_EQ(asked, c.answer >= 0 ? 1u : 0u);
    EXPECT_EQ(opened, c.start >= 0 ? 1 : 0);
    if (c.start >= 0) {
      EXPECT_EQ(s, std::vector<int64_t>{c.start + object->ple_SourceOffset});
    }
  }
}

// Through the pages on 20 s of clicks at 120 BPM: the analysis finds
// 120, Esc while playing only stops, Esc and Cancel's key while stopped do
// not close, taps half a second apart keep 120; the manipulations page
// shows the settings of the chosen action; Apply with "Bar" and "Quar"
// writes those markers on the beats and the file tempo, and Undo of the
// view takes the markers back.
TEST_F(TempoWizard, AnalyseTapAndApplyFileInformationThenUndo) {
  ProjektInfo* wave = Clicks("clicks.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> before = Markers(view);
  // The file tempo before: the record the wave's file holds, and the tempo.
  std::vector<uint8_t> recordBefore(wave->pi_LoopInfo, wave->pi_LoopInfo + sizeof wave->pi_LoopInfo);
  std::vector<uint8_t> viewRecordBefore(view->pi_LoopInfo, view->pi_LoopInfo + sizeof view->pi_LoopInfo);
  const double tempoBefore = wave->pi_Tempo, viewTempoBefore = view->pi_Tempo;
  ASSERT_NE(GetLoopInfoValue(wave->pi_LoopInfo, 0), 120.0);
  std::vector<std::string> steps;
  Drive([&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "tempo-wizard-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "tempo-wizard-opened");
    BeatWizardState& s = GetBeatWizardState();
    EXPECT_EQ(w->GetWizardPhase(), 5);
    EXPECT_FALSE(Enabled(dlg, D::kBack));
    // The start page's quick analysis (the wizard's reset leaves status 0)
    // finds no tempo of its own: no agent to follow yet, the tempo 120.
    ui::testing::Pump();
    EXPECT_EQ(s.analysisStatus, kAnalysisDefault);
    EXPECT_EQ(s.followedAgent, -999);
    EXPECT_FALSE(s.analysed);
    // Ctrl+Left narrows the section by a fifth, to no less than 1000
    // samples; Ctrl+Right widens it by a fifth.
    const int64_t shown = s.windowLength;
    const struct {
      int64_t from;
      bool in;
      int64_t to;
    } zooms[] = {{1100, true, 1000}, {5000, true, 4000}, {5000, false, 6000}, {800000, false, 20 * 44100}};
    for (const auto& z : zooms) {
      s.windowLength = z.from;
      w->ZoomSection(z.in);
      EXPECT_EQ(s.windowLength, z.to) << z.from;
    }
    s.windowLength = shown;
    w->ZoomSection(true);
    w->ZoomSection(false);
    Click(dlg, D::kYes2);
    ui::testing::Pump();  // the analysis page starts the analysis and the play
    EXPECT_EQ(w->GetWizardPhase(), 0);
    EXPECT_TRUE(s.analysed);
    EXPECT_TRUE(w->Playing());
    EXPECT_NEAR(std::atof(Text(dlg, D::kDetectBpm).c_str()), 120.0, 0.5) << Text(dlg, D::kDetectBpm);
    // The analysis' second pass gave the lists the onsets and, as their
    // tempos, the rows of the alternatives (each with the row's number),
    // the main row selected; its bits are cleared afterwards.
    EXPECT_EQ(s.analysisMode & (kAnalysisSecondPass | kAnalysisFiftySeconds | kAnalysisFeedLists), 0u);
    ASSERT_NE(s.beatList, nullptr);
    ASSERT_GE(s.alternativeCount, 2);
    int rows = 0;
    for (int r = 0; r < s.alternativeCount; ++r) {
      const AlternativeRow& row = s.alternatives.Row(r);
      if (row.tempo <= 0.0f) continue;
      ++rows;
      const TempoNode* node = nullptr;
      for (const TempoNode& t : s.beatList->Tempos())
        if (t.id == r) node = &t;
      ASSERT_NE(node, nullptr) << r;
      EXPECT_FLOAT_EQ(node->tempo, row.tempo) << r;
      EXPECT_FALSE(node->sequences.empty()) << r;
      EXPECT_EQ((node->flags & kListSelected) != 0, r == s.alternativeIndex) << r;
    }
    EXPECT_GE(rows, 2);
    int onsets = 0;
    for (const OnsetEvent& e : s.beatList->Events())
      if (e.flags & kEventOnset) ++onsets;
    EXPECT_GE(onsets, 30);
    EXPECT_TRUE(Enabled(dlg, D::kYes));
    EXPECT_TRUE(Enabled(dlg, D::kNextOk));
    // The beats lie on the clicks, from the first one on (at 0, where the
    // range starts: its beat lies a little after it).
    ASSERT_GE(s.gridPositions.size(), 30u);
    EXPECT_LT(s.gridPositions.front(), 1000);
    for (size_t i = 1; i + 1 < s.gridPositions.size(); ++i)
      EXPECT_NEAR(static_cast<double>(s.gridPositions[i] % 22050 < 11025 ? s.gridPositions[i] % 22050
                                                                        : s.gridPositions[i] % 22050 - 22050),
                  0.0, 300.0)
          << i;
    // The status line tells of the play, its bar follows the position
    // through the range.
    auto* status = dynamic_cast<HV_Status*>(CWnd::FromHandle(GetDlgItem(dlg, D::kStatus)));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Text().rfind("Playing - 00:", 0), 0u) << status->Text();
    const int64_t playedFrom = s.position;
    g_now += 5000;
    SendMessage(dlg, WM_TIMER, kTimerRefresh, 0);
    EXPECT_NEAR(static_cast<double>(s.position - playedFrom), 5 * 44100.0, 100.0);
    EXPECT_NEAR(status->Value(),
                static_cast<double>(s.position - s.startMarker) * 1000.0 / static_cast<double>(s.endMarker - s.startMarker),
                1.0);
    EXPECT_GT(status->Value(), 0.0);
    // Esc while playing stops and keeps the dialog; while stopped it is
    // the dialog's own, which does not end the wizard.
    EXPECT_TRUE(Key(w, WM_KEYDOWN, VK_ESCAPE));
    EXPECT_FALSE(w->Playing());
    // Stopped, the line shows the analysis' result again, without a bar.
    EXPECT_EQ(status->Text().rfind("Locked 120", 0), 0u) << status->Text();
    EXPECT_EQ(status->Value(), status->Low());
    s.position = playedFrom;
    (void)Key(w, WM_KEYDOWN, VK_ESCAPE);
    ui::testing::Pump();
    EXPECT_TRUE(IsWindow(dlg));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    ui::testing::Pump();
    EXPECT_TRUE(IsWindow(dlg));
    // No: the tempo correction, where T taps while it plays.
    Click(dlg, D::kNo);
    EXPECT_EQ(w->GetWizardPhase(), 1);
    EXPECT_TRUE(Key(w, WM_KEYDOWN, VK_SPACE));
    EXPECT_TRUE(w->Playing());
    // Six taps 600 ms apart give a tempo of their own; six 500 ms apart
    // take the analysed 120 again.
    const struct {
      int64_t interval;
      double tempo;
    } series[] = {{600, 100.0}, {500, 120.0}};
    for (const auto& t : series) {
      SCOPED_TRACE(t.interval);
      g_now += 10000;
      for (int i = 0; i < 6; ++i) {
        g_now += t.interval;
        EXPECT_TRUE(Key(w, WM_CHAR, 't'));
      }
      EXPECT_EQ(s.tapPositions.size(), 6u);
      SendMessage(dlg, WM_TIMER, kTimerTapSeries, 0);  // the series ends
      EXPECT_TRUE(s.tapPositions.empty());
      EXPECT_NEAR(s.GetWizardTempo(), t.tempo, 0.5);
      // The sequence list shows the selected one.
      HWND sequences = PageItem(w, CDBWPhase2::kOnOffBeat);
      EXPECT_EQ(SendMessage(sequences, CB_GETCURSEL, 0, 0), SelectedSequenceIndex(s));
      EXPECT_GE(SendMessage(sequences, CB_GETCURSEL, 0, 0), 0);
      // The bars keep their four beats.
      EXPECT_EQ(s.beatList->BeatsPerBar(), 4);
      // The grid shows the tempo's beats over the whole range.
      ASSERT_GE(s.gridPositions.size(), static_cast<size_t>(19 * t.tempo / 60));
      for (size_t i = 2; i + 1 < s.gridPositions.size(); ++i)
        EXPECT_NEAR(s.gridPositions[i] - s.gridPositions[i - 1], 44100 * 60 / t.tempo, 300) << i;
    }
    // Six taps at 120 BPM half a beat off the clicks fit none of the
    // sequences: the range is followed again at the tapped tempo, and the
    // beats come back onto the clicks, not onto the taps.
    g_now += 10000;
    s.position = s.rangeStart + 11025;
    s.analysisStatus = -1;
    for (int i = 0; i < 6; ++i) {
      g_now += 500;
      EXPECT_TRUE(Key(w, WM_CHAR, 't'));
    }
    SendMessage(dlg, WM_TIMER, kTimerTapSeries, 0);
    EXPECT_EQ(s.analysisStatus, kAnalysisFollowed);
    EXPECT_NEAR(s.GetWizardTempo(), 120.0, 0.5);
    ASSERT_GE(s.gridPositions.size(), 30u);
    for (size_t i = 1; i + 1 < s.gridPositions.size(); ++i)
      EXPECT_NEAR(static_cast<double>(s.gridPositions[i] % 22050 < 11025 ? s.gridPositions[i] % 22050
                                                                        : s.gridPositions[i] % 22050 - 22050),
                  0.0, 300.0)
          << i;
    // Letters other than T, digits and the space are taken by the wizard
    // too; other characters it leaves to the dialog's own translation.
    for (const WPARAM c : {'q', 'Q', '7', ' '}) EXPECT_TRUE(Key(w, WM_CHAR, c)) << static_cast<char>(c);
    for (const WPARAM c : {'+', '.', '\r'}) {
      MSG m{};
      m.hwnd = w->GetSafeHwnd();
      m.message = WM_CHAR;
      m.wParam = c;
      EXPECT_FALSE(w->HandleWizardKey(&m)) << static_cast<int>(c);
    }
    Click(dlg, D::kNextOk);
    EXPECT_EQ(w->GetWizardPhase(), 3);
    // The bar start tapped while it plays: the beat nearest the tap starts
    // the bars; the radio of the first four beats follows.
    ASSERT_TRUE(w->Playing());
    const int64_t third = s.gridPositions[2];
    s.position = third + 1000;
    SendMessage(PageItem(w, CDBWPhase4::kTap), BM_CLICK, 0, 0);
    ASSERT_GE(s.gridPositions.size(), 3u);
    EXPECT_NE(s.gridWords[2] & kBeatInfoBarStart, 0u);
    EXPECT_EQ(s.gridWords[0] & kBeatInfoBarStart, 0u);
    EXPECT_EQ(SendMessage(PageItem(w, CDBWPhase4::kOffset0 + 2), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The fourth beat by the last radio, then the first beat again.
    SendMessage(PageItem(w, CDBWPhase4::kOffset0 + 3), BM_CLICK, 0, 0);
    ui::testing::Pump();
    EXPECT_EQ(s.barPhase, 3);
    SendMessage(PageItem(w, CDBWPhase4::kOffset0), BM_CLICK, 0, 0);
    ui::testing::Pump();
    EXPECT_EQ(s.barPhase, 0);
    EXPECT_NE(s.gridWords[0] & kBeatInfoBarStart, 0u);
    // The metre list sets the beats of a bar: 3/4, 2/4, then 4/4 again.
    for (const auto& [index, beats] : {std::pair<int, int>{1, 3}, {2, 2}, {0, 4}}) {
      HWND metre = PageItem(w, CDBWPhase4::kMetre);
      SendMessage(metre, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      SendMessage(GetParent(metre), WM_COMMAND, MAKEWPARAM(CDBWPhase4::kMetre, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(metre));
      EXPECT_EQ(s.beatList->BeatsPerBar(), beats) << index;
    }
    Click(dlg, D::kNextOk);
    EXPECT_EQ(w->GetWizardPhase(), 4);
    EXPECT_FALSE(w->Playing());
    // A view of one wave takes the file information; Split and Adapt show
    // their own settings.
    EXPECT_TRUE(s.IsOptionSet(kWizardInfoOnly));
    EXPECT_TRUE(Visible(PageItem(w, CDBWPhase5::kGenBar)));
    EXPECT_FALSE(Visible(PageItem(w, 2261)));
    const struct {
      int button;
      std::vector<int> shown, hidden;
    } actions[] = {
        {D::kCreateRemix, {2261, 2264, 2265, 2275, 2276, 2273}, {4342, 4343, 2266, 2267, 4345, 4346}},
        {D::kAdaptTempo, {4342, 4343, 2266, 2267, 2268, 2273}, {2261, 2264, 2275, 2276, 4345, 4346}},
        {D::kInfoOnly, {4345, 4346}, {2261, 2264, 4342, 2266, 2273}},
    };
    for (const auto& a : actions) {
      Click(dlg, a.button);
      for (int id : a.shown) EXPECT_TRUE(Visible(PageItem(w, id))) << a.button << " " << id;
      for (int id : a.hidden) EXPECT_FALSE(Visible(PageItem(w, id))) << a.button << " " << id;
    }
    EXPECT_EQ(Text(dlg, D::kNextOk), "Apply");
    EXPECT_TRUE(Enabled(dlg, D::kNextOk));
    // The check boxes "Bar" and "Quar" set their option bits.
    for (int id : {CDBWPhase5::kGenBar, CDBWPhase5::kGenQuarter}) SendMessage(PageItem(w, id), BM_CLICK, 0, 0);
    EXPECT_TRUE(s.IsOptionSet(kWizardBarMarkers | kWizardQuarterMarkers));
    Click(dlg, D::kNextOk);
  });
  ASSERT_EQ(RunEffectDialogCommand(view, 39871), 1);
  guard_.reset();
  // The wave and the view, which writes the file, hold the file tempo.
  EXPECT_NEAR(GetLoopInfoValue(wave->pi_LoopInfo, 0), 120.0, 0.5);
  EXPECT_NEAR(GetLoopInfoValue(view->pi_LoopInfo, 0), 120.0, 0.5);
  const std::vector<int64_t> bars = Named(view, "Bar"), quarters = Named(view, "Quar");
  ASSERT_GE(quarters.size(), 35u);
  ASSERT_GE(bars.size(), 9u);
  // The first beat follows its click by the onset's rise.
  for (size_t i = 2; i < quarters.size(); ++i) EXPECT_NEAR(quarters[i] - quarters[i - 1], 22050, 300) << i;
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_NEAR(bars[i] - bars[i - 1], 88200, 600) << i;
  // The markers the wizard made for its range are gone again.
  EXPECT_TRUE(Named(view, "S").empty());
  EXPECT_TRUE(Named(view, "E").empty());
  // One step of the view's history.
  ASSERT_EQ(view->pi_UndoPosition, 0);
  (void)UndoProjektStep(view, 0);
  ASSERT_EQ(view->pi_UndoPosition, 1);
  EXPECT_EQ(Markers(view), before);
  // The file tempo goes back with the markers, in the wave, which writes it
  // into the file, and in the view; Redo brings it again.
  const auto record = [](const ProjektInfo* p) {
    return std::vector<uint8_t>(p->pi_LoopInfo, p->pi_LoopInfo + sizeof p->pi_LoopInfo);
  };
  EXPECT_EQ(record(wave), recordBefore);
  EXPECT_EQ(record(view), viewRecordBefore);
  EXPECT_EQ(wave->pi_Tempo, tempoBefore);
  EXPECT_EQ(view->pi_Tempo, viewTempoBefore);
  (void)RedoProjektStep(view);
  ASSERT_EQ(view->pi_UndoPosition, 0);
  EXPECT_NEAR(GetLoopInfoValue(wave->pi_LoopInfo, 0), 120.0, 0.5);
  EXPECT_NEAR(GetLoopInfoValue(view->pi_LoopInfo, 0), 120.0, 0.5);
  EXPECT_NEAR(wave->pi_Tempo, 120.0, 0.5);
  EXPECT_EQ(Named(view, "Bar"), bars);
  // A later edit of the view's markers, with a step of its own, and its
  // undo leave the file tempo as the wizard set it.
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.BeginWithMarkers(view));
    ASSERT_NE(NewCursorEntry(view, 1000, "later", 0), nullptr);
    ASSERT_TRUE(step.Commit({0, "Marker"}));
  }
  (void)UndoProjektStep(view, 0);
  EXPECT_NEAR(GetLoopInfoValue(wave->pi_LoopInfo, 0), 120.0, 0.5);
  EXPECT_NEAR(wave->pi_Tempo, 120.0, 0.5);
  EXPECT_TRUE(Named(view, "later").empty());
}

// A 120 BPM loop that sox makes (four clicks to the bar, the first
// accented): after the analysis the bar start is tapped while it plays, on
// any beat of a bar, a little early or late; Apply with "Bar" puts the
// "Bar" markers on the tapped beat and every fourth from it.
TEST_F(TempoWizard, ATappedBarStartPutsTheBarMarkersOnTheTappedBeats) {
  // The copies go into the fixture's folder; the tests after this one
  // find the import folder as they left it (the source's own).
  SetImportTargetFolder(Folder());
  struct ImportFolderBack {
    ~ImportFolderBack() { SetImportTargetFolder(""); }
  } importFolderBack;
  const std::string loud = Folder() + "loud.wav", soft = Folder() + "soft.wav", bar = Folder() + "bar.wav",
                    loop = Folder() + "loop.wav";
  const auto sox = [](const std::string& line) { return std::system((line + " 2>/dev/null").c_str()) == 0; };
  // Half a second a beat: a click of 10 ms and silence.
  ASSERT_TRUE(sox("sox -n -r 44100 -c 1 -b 16 '" + loud + "' synth 0.01 sine 2000 vol 0.9 pad 0 0.49"));
  ASSERT_TRUE(sox("sox -n -r 44100 -c 1 -b 16 '" + soft + "' synth 0.01 sine 2000 vol 0.45 pad 0 0.49"));
  ASSERT_TRUE(sox("sox '" + loud + "' '" + soft + "' '" + soft + "' '" + soft + "' '" + bar + "'"));
  // Ten bars, a quarter second of silence before the first click.
  ASSERT_TRUE(sox("sox '" + bar + "' '" + loop + "' repeat 9 pad 0.25 0"));
  const int64_t lead = 11025, beat = 22050;
  const struct {
    int64_t tapped;  // the beat tapped (by number from the first click)
    int64_t offset;  // how far after it
  } cases[] = {{8, 500}, {13, -600}, {18, 0}, {23, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tapped) + " + " + std::to_string(c.offset));
    ProjektInfo* wave = OpenAudioFile(nullptr, loop, 0, 0, kOpenCheck);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    Drive([&](HWND dlg) {
      D* w = Wizard(dlg);
      ASSERT_NE(w, nullptr);
      BeatWizardState& s = GetBeatWizardState();
      Click(dlg, D::kYes2);
      ui::testing::Pump();  // the analysis, and the play
      EXPECT_NEAR(s.GetWizardTempo(), 120.0, 0.5);
      Click(dlg, D::kYes);  // the tempo is right: the bar start
      ASSERT_EQ(w->GetWizardPhase(), 3);
      ASSERT_TRUE(w->Playing());
      s.position = lead + c.tapped * beat + c.offset;
      SendMessage(PageItem(w, CDBWPhase4::kTap), BM_CLICK, 0, 0);
      // The range was followed again, and the tap measured the bar.
      EXPECT_TRUE(GetBeatAnalyzer().Emission().barPhaseMeasured);
      EXPECT_EQ(s.barPhase, static_cast<int>(c.tapped % 4));
      // The page's radio shows which of the first four beats starts a bar.
      EXPECT_EQ(SendMessage(PageItem(w, CDBWPhase4::kOffset0 + static_cast<int>(c.tapped % 4)), BM_GETCHECK, 0, 0),
                BST_CHECKED);
      Click(dlg, D::kNextOk);
      ASSERT_EQ(w->GetWizardPhase(), 4);
      Click(dlg, D::kInfoOnly);
      SendMessage(PageItem(w, CDBWPhase5::kGenBar), BM_CLICK, 0, 0);
      ASSERT_TRUE(s.IsOptionSet(kWizardBarMarkers));
      Click(dlg, D::kNextOk);  // Apply
    });
    ASSERT_EQ(RunEffectDialogCommand(view, 39871), 1);
    guard_.reset();
    const std::vector<int64_t> bars = Named(view, "Bar");
    ASSERT_GE(bars.size(), 8u);
    for (int64_t b : bars) {
      const int64_t n = (b - lead + beat / 2) / beat;
      EXPECT_NEAR(static_cast<double>(b), static_cast<double>(lead + n * beat), 300.0) << b;
      EXPECT_EQ((n - c.tapped) % 4, 0) << b;
    }
    // One bar marker a bar over the loop: none lost before the tapped one.
    EXPECT_LT(bars.front(), lead + 4 * beat);
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_NEAR(bars[i] - bars[i - 1], 4 * beat, 600) << i;
  }
}

// Markers "S" and "E" the project had stay, where the wizard put them (the
// ends of the object); a confirmed wizard ends on bars:beats:ticks.
TEST_F(TempoWizard, ExistingStartAndEndMarkersStayWhereTheWizardPutThem) {
  ProjektInfo* wave = Clicks("marked.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(NewCursorEntry(view, 5000, "S", 0), nullptr);
  ASSERT_NE(NewCursorEntry(view, 30000, "E", 0), nullptr);
  Drive([&](HWND dlg) {
    Click(dlg, D::kYes2);
    ui::testing::Pump();
    Click(dlg, D::kYes);  // the tempo is right: the bar start
    EXPECT_EQ(Wizard(dlg)->GetWizardPhase(), 3);
    Click(dlg, D::kNextOk);
    Click(dlg, D::kNextOk);  // Apply: the file information
  });
  ASSERT_EQ(RunEffectDialogCommand(view, 39871), 1);
  guard_.reset();
  EXPECT_EQ(Named(view, "S"), std::vector<int64_t>{0});
  EXPECT_EQ(Named(view, "E"), std::vector<int64_t>{20 * 44100});
  EXPECT_EQ(wave->pi_TimeUnit, 6);
}

// Apply with "rewrite the markers" on a wave without a quarter grid: the
// beat markers it writes for the actions go again once they ran; with the
// file information alone they stay. A wave with a quarter grid of its own
// at Apply (one marker is enough) keeps it as it was.
TEST_F(TempoWizard, RewrittenBeatMarkersGoAgainOnceTheActionsRan) {
  const struct {
    const char* name;
    bool rewrite;
    int quartersBefore;
    bool beatsKept;  // the quarter grid it wrote
    int quartersAfter;  // -1: any
  } cases[] = {{"kept.rap", false, 0, true, -1}, {"rewritten.rap", true, 0, false, 0}, {"own.rap", true, 1, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Clicks(c.name, 20 * 44100, 44100, 22050);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    uint32_t after = 0;
    Drive([&](HWND dlg) {
      Click(dlg, D::kYes2);
      ui::testing::Pump();
      Click(dlg, D::kYes);
      Click(dlg, D::kNextOk);
      BeatWizardState& s = GetBeatWizardState();
      if (c.rewrite) s.options = (s.options & ~kWizardInfoOnly) | kWizardRewriteMarkers;
      if (c.quartersBefore > 0) {
        ASSERT_EQ(CountQuarterGridMarkers(wave), 0);
        ASSERT_TRUE(AddBeatGridMarker(wave, 44100, kBeatInfoQuarter));
      }
      Click(dlg, D::kNextOk);  // Apply
      after = s.options;
    });
    ASSERT_EQ(RunEffectDialogCommand(view, 39871), 1);
    guard_.reset();
    EXPECT_EQ(CountQuarterGridMarkers(wave) > 0, c.beatsKept) << CountQuarterGridMarkers(wave);
    if (c.quartersAfter >= 0) {
      EXPECT_EQ(CountQuarterGridMarkers(wave), c.quartersAfter);
    }
    EXPECT_EQ(after & kWizardMarkersRewritten, 0u);  // the run cleared it
  }
}

// "Adapt speed" chosen in the wizard opened on a view works on the view's
// object: Apply sets it the factor of the view's tempo over the tempo found.
TEST_F(TempoWizard, ApplyAdaptsTheObjectTheWizardWasOpenedOn) {
  ProjektInfo* wave = Clicks("adapted.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  view->pi_Tempo = 100.0;
  PlayListEntry* object = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects);
  ASSERT_NE(object, nullptr);
  float found = 0.0f;
  Drive([&](HWND dlg) {
    Click(dlg, D::kYes2);
    ui::testing::Pump();
    Click(dlg, D::kYes);
    Click(dlg, D::kNextOk);
    BeatWizardState& s = GetBeatWizardState();
    EXPECT_EQ(s.targetObject, object);
    s.options = (s.options & ~(kWizardInfoOnly | kWizardAdaptToArrangement)) | kWizardAdaptSpeed | kWizardAdaptObject |
                kWizardUseTimeStretch;
    found = s.GetWizardTempo();
    Click(dlg, D::kNextOk);  // Apply
  });
  ASSERT_EQ(RunEffectDialogCommand(view, 39871), 1);
  guard_.reset();
  ASSERT_NEAR(found, 120.0f, 0.5f);
  EXPECT_NEAR(GetObjectTempoFactor(object, 0), 100.0f / found, 1e-3f);
}

// Only a file's view stands for its one object: in a plain arrangement the
// wizard needs a selected object (none selected: refused, nothing opens)
// and opens on that one.
TEST_F(TempoWizard, APlainArrangementNeedsASelectedObject) {
  ProjektInfo* wave = Clicks("plain.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* arrangement = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(arrangement, nullptr);
  PlayListEntry* object = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&arrangement->pi_Samples)->si_Objects);
  ASSERT_NE(object, nullptr);
  const struct {
    const char* what;
    bool view, selected, opens;
  } cases[] = {
      {"a view, nothing selected", true, false, true},
      {"an arrangement, nothing selected", false, false, false},
      {"an arrangement, its object selected", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    arrangement->pi_Flags = c.view ? arrangement->pi_Flags | kPiWaveView : arrangement->pi_Flags & ~kPiWaveView;
    object->ple_Flags = c.selected ? object->ple_Flags | kObjectSelected : object->ple_Flags & ~kObjectSelected;
    bridge_.ClearQuestions();
    int loops = 0;
    PlayListEntry* target = nullptr;
    Drive([&](HWND dlg) {
      ++loops;
      target = GetBeatWizardState().targetObject;
      Click(dlg, D::kCancel);
    });
    EXPECT_EQ(RunEffectDialogCommand(arrangement, 39871), 0);
    guard_.reset();
    EXPECT_EQ(loops, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(target, object);
    } else {
      EXPECT_EQ(Told("No objects selected!"), 1u);
    }
  }
}

// On the start page the transport's << and >> and the keys Left, Right,
// Home and End move the cursor, which the analysis starts from; the play
// follows the clock of the test and stops at "E".
TEST_F(TempoWizard, TheCursorMovesByButtonsAndKeysAndThePlayRunsToTheEnd) {
  ProjektInfo* wave = Clicks("cursor.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  Drive([&](HWND dlg) {
    D* w = Wizard(dlg);
    BeatWizardState& s = GetBeatWizardState();
    const struct {
      int button;       // 0: the key
      WPARAM key;
      int64_t position;
    } steps[] = {
        {D::kForward, 0, 44100},  {D::kForward, 0, 88200},         {D::kRewind, 0, 44100},
        {0, VK_RIGHT, 44541},     {0, VK_END, 20 * 44100},          {0, VK_HOME, 0},
        {D::kRewind, 0, 0},       {0, VK_LEFT, 0},
    };
    for (const auto& st : steps) {
      if (st.button != 0) {
        Click(dlg, st.button);
      } else {
        EXPECT_TRUE(Key(w, WM_KEYDOWN, st.key));
        (void)Key(w, WM_KEYUP, st.key);
      }
      EXPECT_EQ(s.position, st.position) << st.button << " " << st.key;
      EXPECT_EQ(s.rangeStart, st.position);
    }
    // A key moves from the position, 0 too; only without one (negative)
    // from the analysis start.
    for (const auto& [from, moved] : {std::pair<int64_t, int64_t>{0, 441}, {1, 442}, {-1, 88200 + 441}}) {
      s.position = from;
      s.rangeStart = 88200;
      EXPECT_TRUE(Key(w, WM_KEYDOWN, VK_RIGHT));
      (void)Key(w, WM_KEYUP, VK_RIGHT);
      EXPECT_EQ(s.position, moved) << "from " << from;
    }
    s.position = s.rangeStart = 0;
    Click(dlg, D::kForward);
    g_now = 10000;
    Click(dlg, D::kPlay);
    EXPECT_TRUE(w->Playing());
    // The play refreshes on its own timer every 15 ms: nothing moves at
    // 14 ms, the cursor at 15.
    g_now = 15000;  // five seconds later
    ui::testing::Advance(14);
    EXPECT_EQ(s.position, 44100) << "refreshed before its timer";
    ui::testing::Advance(1);
    EXPECT_NEAR(static_cast<double>(s.position), 6 * 44100.0, 1.0);
    SendMessage(dlg, WM_TIMER, kTimerRefresh, 0);
    EXPECT_NEAR(static_cast<double>(s.position), 6 * 44100.0, 1.0);
    EXPECT_EQ(s.rangeStart, 44100);  // the analysis start stays
    // Played past the shown section, the section follows the play.
    const int64_t shownEnd = s.sectionEnd;
    g_now = 10000 + (shownEnd - 44100) * 1000 / 44100 + 2000;
    SendMessage(dlg, WM_TIMER, kTimerRefresh, 0);
    EXPECT_GT(s.position, shownEnd);
    EXPECT_LE(s.sectionStart, s.position);
    EXPECT_GE(s.sectionEnd, s.position);
    EXPECT_EQ(s.rangeStart, 44100);
    g_now = 40000;  // past "E"
    SendMessage(dlg, WM_TIMER, kTimerRefresh, 0);
    EXPECT_FALSE(w->Playing());
    EXPECT_EQ(PreviewPlayState(), 0) << "the next dialog's Play starts its own preview";
    Click(dlg, D::kCancel);
  });
  EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
}

// Play hands the output the wave from the cursor (a click 10 and 300
// frames after it here) and moves the cursor on its own timer; Play again
// stops, and an output that still asks gets silence and is ended.
TEST_F(TempoWizard, PlayRendersFromTheCursorOnItsTimerAndStopEndsTheOutput) {
  InstallWizardPlayback();  // as the program does at its start
  ProjektInfo* wave = Clicks("render.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  struct Rendered {
    std::vector<int16_t> block;
    int ended = 0;
  };
  const auto render = [wave] {
    AudioOutUnit unit;
    unit.project = wave;
    unit.channels = 1;
    unit.renderPosition = 0;
    Rendered r;
    r.block.assign(1024, 7);
    (void)ProcessWizardPlayBlock(&unit, reinterpret_cast<uint8_t*>(r.block.data()), 2048);
    r.ended = unit.endState.load();
    return r;
  };
  const struct {
    int64_t cursor;
    int clickAt;  // the frame of the block the wave's click starts at
  } cases[] = {{44100 - 10, 10}, {3 * 22050 - 300, 300}};
  Drive([&](HWND dlg) {
    D* w = Wizard(dlg);
    BeatWizardState& s = GetBeatWizardState();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.cursor);
      s.position = s.rangeStart = c.cursor;
      Click(dlg, D::kPlay);
      ASSERT_TRUE(w->Playing());
      const Rendered playing = render();
      EXPECT_EQ(playing.ended, 0);
      for (int f = 0; f < c.clickAt; ++f) EXPECT_LT(std::abs(playing.block[f]), 100) << f;
      EXPECT_GT(playing.block[c.clickAt + 1], 10000);
      const int64_t from = s.position;
      g_now += 1000;
      ui::testing::Advance(20);
      EXPECT_NEAR(static_cast<double>(s.position - from), 44100.0, 1.0) << "moved by the refresh timer";
      Click(dlg, D::kPlay);
      EXPECT_FALSE(w->Playing());
      const Rendered stopped = render();
      EXPECT_EQ(stopped.ended, 1);
      EXPECT_EQ(stopped.block, std::vector<int16_t>(1024, 0));
    }
    Click(dlg, D::kCancel);
  });
  EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
}

// Each page's phase: its title, the buttons it shows (Yes and No on the
// analysis page, the start page's own Yes, the three actions and Apply on
// the last page) and Back from the second page on. Phase 2 has no page:
// asking for it leaves the page shown.
TEST_F(TempoWizard, EachPageShowsItsPhasesTitleAndButtons) {
  struct Phase {
    int code;
    const char* title;  // null: not checked here
    bool yesNo, startYes, actions, back;
  };
  const Phase phases[] = {
      {5, nullptr, false, true, false, false},
      {0, "Phase 1 - Automatic analysis", true, false, false, true},
      {1, "Phase 1 - Tempo & off beat correction", false, false, false, true},
      {3, "Phase 2 - Set bar start", false, false, false, true},
      {4, "Phase 3 - Manipulations", false, false, true, true},
  };
  RunOnClicks("phases.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    for (int round = 0; round < 2; ++round) {
      for (const Phase& ph : phases) {
        SCOPED_TRACE(::testing::Message() << "phase " << ph.code << " round " << round);
        w->ShowWizardPhase(ph.code);
        ui::testing::Pump();
        ASSERT_EQ(w->GetWizardPhase(), ph.code);
        if (ph.title != nullptr) {
          EXPECT_EQ(Text(dlg, D::kGroupPhase), ph.title);
        }
        EXPECT_EQ(Visible(GetDlgItem(dlg, D::kYes)), ph.yesNo);
        EXPECT_EQ(Visible(GetDlgItem(dlg, D::kNo)), ph.yesNo);
        EXPECT_EQ(Visible(GetDlgItem(dlg, D::kYes2)), ph.startYes);
        for (int id : {int(D::kCreateRemix), int(D::kAdaptTempo), int(D::kInfoOnly)})
          EXPECT_EQ(Visible(GetDlgItem(dlg, id)), ph.actions) << id;
        EXPECT_EQ(Visible(GetDlgItem(dlg, D::kHintsForPhase)), !ph.actions);
        EXPECT_EQ(Text(dlg, D::kNextOk), ph.actions ? ResString(1620, "Apply") : ResString(21247, "Next") + " >>");
        EXPECT_EQ(Enabled(dlg, D::kBack), ph.back);
      }
      w->ShowWizardPhase(2);
      EXPECT_EQ(w->GetWizardPhase(), 4);
      // The second round from the start page again.
      w->ShowWizardPhase(5);
    }
    Click(dlg, D::kCancel);
  });
}

// The start page and the analysis page show the wave in its own colour
// (0: the display's default) on the light grey, whatever colours the user
// chose before.
TEST_F(TempoWizard, TheStartAndAnalysisPagesShowTheWaveInItsOwnColours) {
  RunOnClicks("colours.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    BeatWizardState& s = GetBeatWizardState();
    s.analysed = true;
    for (const int phase : {5, 0}) {
      SCOPED_TRACE(phase);
      w->ShowWizardPhase(phase == 5 ? 3 : 5);
      s.displayForeColour = RGB(1, 2, 3);
      s.displayBackColour = RGB(4, 5, 6);
      w->ShowWizardPhase(phase);
      ui::testing::Pump();
      ASSERT_EQ(w->GetWizardPhase(), phase);
      EXPECT_EQ(s.displayForeColour, 0u);
      EXPECT_EQ(s.displayBackColour, RGB(217, 220, 224));
    }
    Click(dlg, D::kCancel);
  });
}

// The correction page offers "x 2" and "/ 2" where the list holds the
// tempo doubled or halved, and shows the chosen tempo, for every chosen
// sequence, the first one (number 0) too; with none chosen it offers
// neither.
TEST_F(TempoWizard, TheCorrectionPageOffersTheDoubledAndHalvedTempoOfTheChosenSequence) {
  RunOnClicks("correction.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    BeatWizardState& s = GetBeatWizardState();
    s.analysed = true;
    const struct {
      int chosen;  // -1: none
      bool mul2, div2;
      const char* status;
    } rows[] = {
        {0, true, false, "120.00 BPM"},
        {1, false, true, "240.00 BPM"},
        {-1, false, false, ""},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.chosen);
      s.statusText.clear();
      s.beatList = std::make_unique<BeatLists>(44100.0f);
      ASSERT_NE(s.beatList->AddSequence(120.0f, 0, 1.0f, {1000, 23050, 45100}), nullptr);
      ASSERT_NE(s.beatList->AddSequence(240.0f, 1, 1.0f, {1000, 12025, 23050}), nullptr);
      ASSERT_EQ(s.beatList->Tempos().size(), 2u);
      s.beatList->ClearSelection();
      for (TempoNode& t : s.beatList->Tempos())
        if (!t.sequences.empty() && t.sequences.front().id == r.chosen) s.beatList->SelectPair(&t, &t.sequences.front());
      EXPECT_EQ(s.beatList->GetSelectedSequenceId(), r.chosen);
      w->ShowWizardPhase(3);
      w->ShowWizardPhase(1);
      ui::testing::Pump();
      ASSERT_EQ(w->GetWizardPhase(), 1);
      EXPECT_EQ(IsWindowEnabled(PageItem(w, CDBWPhase2::kMul2)) != FALSE, r.mul2);
      EXPECT_EQ(IsWindowEnabled(PageItem(w, CDBWPhase2::kDiv2)) != FALSE, r.div2);
      EXPECT_EQ(GetDlgItemString(::GetParent(PageItem(w, CDBWPhase2::kStatus)), CDBWPhase2::kStatus), r.status);
    }
    Click(dlg, D::kCancel);
  });
}

// What each opening sets the wizard to, whatever the last run left: pieces
// looped and quantised, the file information stored, one global tempo and
// no tempo map, adapting the arrangement; a view of one wave takes the file
// information only.
TEST_F(TempoWizard, EachOpeningSetsTheWizardsOptions) {
  const struct {
    uint32_t option;
    bool set;
  } expected[] = {
      {kWizardLooped, true},           {kWizardQuantise, true},          {kWizardSaveCurrentInfo, true},
      {kWizardGlobalTempo, true},      {kWizardTempoMap, false},         {kWizardAdaptArrangement, true},
      {kWizardAdaptToArrangement, true}, {kWizardAdaptObject, false},    {kWizardInfoOnly, true},
      {kWizardSplitObject, false},     {kWizardAdaptSpeed, false},
  };
  for (const uint32_t left : {0u, ~0u}) {
    SCOPED_TRACE(::testing::Message() << "left by the last run: " << std::hex << left);
    GetBeatWizardState().options = left;
    uint32_t seen = 0;
    RunOnClicks(left == 0 ? "options-none.rap" : "options-all.rap", [&](HWND dlg) {
      seen = GetBeatWizardState().options;
      Click(dlg, D::kCancel);
    });
    guard_.reset();
    for (const auto& e : expected) EXPECT_EQ((seen & e.option) != 0, e.set) << std::hex << e.option;
  }
}

// An object already stretched is analysed at its own speed: the wizard
// takes its factor to 1 while it runs and gives it back when it is left;
// an object at 1 keeps 1.
TEST_F(TempoWizard, AStretchedObjectIsAnalysedUnstretchedAndGetsItsFactorBack) {
  for (const float factor : {1.25f, 1.0f}) {
    SCOPED_TRACE(factor);
    ProjektInfo* wave = Clicks(factor == 1.0f ? "unstretched.rap" : "stretched.rap", 20 * 44100, 44100, 22050);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    PlayListEntry* object = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects);
    ASSERT_NE(object, nullptr);
    if (factor != 1.0f) {
      ASSERT_TRUE(SetObjectTempoFactor(object, factor, 0x204));
    }
    float during = 0.0f;
    Drive([&](HWND dlg) {
      during = GetObjectTempoFactor(object, 0);
      Click(dlg, D::kCancel);
    });
    EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
    guard_.reset();
    EXPECT_NEAR(during, 1.0f, 1e-6f);
    EXPECT_NEAR(GetObjectTempoFactor(object, 0), factor, 1e-6f);
  }
}

// The hints button opens the hints panel (the dialog grows to its full
// height, the caption says how to close it) and closes it again (the
// dialog ends at the top of the hints frame); Hide closes it, and a second
// Hide leaves it closed.
TEST_F(TempoWizard, TheHintsButtonsOpenAndCloseThePanel) {
  struct Seen {
    std::string caption;
    int height;
  };
  std::vector<Seen> seen;
  int full = 0, frameTop = 0, top = 0;
  RunOnClicks("hints.rap", [&](HWND dlg) {
    RECT w{}, frame{};
    auto look = [&] {
      GetWindowRect(dlg, &w);
      seen.push_back({Text(dlg, D::kShowHints), static_cast<int>(w.bottom - w.top)});
    };
    look();
    GetWindowRect(GetDlgItem(dlg, D::kHintsFrame), &frame);
    frameTop = frame.top;
    top = w.top;
    for (int id : {int(D::kShowHints), int(D::kShowHints), int(D::kShowHints), int(D::kHideHints),
                   int(D::kHideHints)}) {
      Click(dlg, id);
      look();
    }
    full = seen[1].height;
    Click(dlg, D::kCancel);
  });
  ASSERT_EQ(seen.size(), 6u);
  const int shortHeight = frameTop - top;
  EXPECT_GT(full, shortHeight);
  const Seen want[] = {{"Tipps >>", shortHeight}, {"Tipps<<", full},       {"Tipps >>", shortHeight},
                       {"Tipps<<", full},         {"Tipps >>", shortHeight}, {"Tipps >>", shortHeight}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].caption, want[i].caption) << i;
    EXPECT_EQ(seen[i].height, want[i].height) << i;
  }
}

// Every setting of the manipulations page sets its own option bit when
// checked and clears it when not, whichever action shows it, and no other
// bit moves.
TEST_F(TempoWizard, EverySettingOfTheManipulationsPageSetsItsOwnOption) {
  const struct {
    int id;
    uint32_t bit;
  } settings[] = {
      {2261, 0x100},     {2263, 0x200},     {2264, 0x400},     {2265, 0x800},    {2275, 0x1000},
      {2276, 0x2000},    {2266, 0x4000},    {2267, 0x8000},    {2268, 0x10000},  {2269, 0x20000},
      {2270, 0x40000},   {4342, 0x100000},  {4343, 0x200000},  {2277, 0x400000}, {2278, 0x800000},
      {2273, 0x1000000}, {4345, kWizardBarMarkers}, {4346, kWizardQuarterMarkers},
  };
  RunOnClicks("options.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    BeatWizardState& s = GetBeatWizardState();
    w->ShowWizardPhase(4);
    ui::testing::Pump();
    ASSERT_EQ(w->GetWizardPhase(), 4);
    StackedPageEntry* e = w->GetActivePage();
    ASSERT_TRUE(e != nullptr && e->page != nullptr);
    const HWND page = e->page->GetSafeHwnd();
    // Each action shows other settings; every one is read whatever shows.
    for (int action : {int(D::kCreateRemix), int(D::kAdaptTempo), int(D::kInfoOnly)}) {
      Click(dlg, action);
      for (const auto& st : settings) {
        SCOPED_TRACE(::testing::Message() << "action " << action << ", setting " << st.id);
        HWND box = GetDlgItem(page, st.id);
        ASSERT_NE(box, nullptr);
        for (bool on : {true, false}) {
          SendMessage(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
          const uint32_t others = s.options & ~st.bit;
          SendMessage(page, WM_COMMAND, MAKEWPARAM(st.id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
          EXPECT_EQ((s.options & st.bit) != 0, on);
          EXPECT_EQ(s.options & ~st.bit, others);
        }
      }
    }
    Click(dlg, D::kCancel);
  });
}

// The settings an action's choice rules out are disabled: "by resampling"
// only with "Quantise to the grid"; adapting the object enables its three
// settings, adapting the arrangement the other four.
TEST_F(TempoWizard, TheManipulationsPageEnablesWhatItsChoicesAllow) {
  const struct {
    int action, choice;
    bool checked;
    std::vector<int> enabled, disabled;
  } cases[] = {
      {D::kCreateRemix, 2261, true, {2263}, {}},
      {D::kCreateRemix, 2261, false, {}, {2263}},
      {D::kAdaptTempo, 2267, true, {2268, 2269, 2270}, {4342, 4343, 2277, 2278}},
      {D::kAdaptTempo, 2266, true, {4342, 4343, 2277, 2278}, {2268, 2269, 2270}},
  };
  RunOnClicks("enabled.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    w->ShowWizardPhase(4);
    ui::testing::Pump();
    StackedPageEntry* e = w->GetActivePage();
    ASSERT_TRUE(e != nullptr && e->page != nullptr);
    const HWND page = e->page->GetSafeHwnd();
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "action " << c.action << ", choice " << c.choice << " " << c.checked);
      Click(dlg, c.action);
      HWND box = GetDlgItem(page, c.choice);
      ASSERT_NE(box, nullptr);
      if (c.choice == 2266 || c.choice == 2267)
        SendMessage(GetDlgItem(page, c.choice == 2266 ? 2267 : 2266), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessage(box, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(c.choice, BN_CLICKED), reinterpret_cast<LPARAM>(box));
      for (int id : c.enabled) EXPECT_TRUE(Enabled(page, id)) << id;
      for (int id : c.disabled) EXPECT_FALSE(Enabled(page, id)) << id;
    }
    Click(dlg, D::kCancel);
  });
}

// Each action of the manipulations page shows its own settings and hides
// every other one: splitting its seven and the two colour buttons, adapting
// the speed its ten, file information only its two marker boxes.
TEST_F(TempoWizard, EachActionShowsItsOwnSettingsAndHidesTheOthers) {
  const int all[] = {2261, 2263, 2264, 2265, 2275, 2276, 2273, 2271, 2260, 4342,
                     4343, 2277, 2278, 2266, 2267, 2268, 2269, 2270, 4345, 4346};
  const struct {
    int action;
    std::vector<int> shown;
  } cases[] = {
      {D::kCreateRemix, {2261, 2263, 2264, 2265, 2275, 2276, 2273, 2271, 2260}},
      {D::kAdaptTempo, {4342, 4343, 2277, 2278, 2266, 2267, 2268, 2269, 2270, 2273}},
      {D::kInfoOnly, {4345, 4346}},
      {D::kCreateRemix, {2261, 2263, 2264, 2265, 2275, 2276, 2273, 2271, 2260}},
  };
  RunOnClicks("shown.rap", [&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    w->ShowWizardPhase(4);
    ui::testing::Pump();
    StackedPageEntry* e = w->GetActivePage();
    ASSERT_TRUE(e != nullptr && e->page != nullptr);
    const HWND page = e->page->GetSafeHwnd();
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "action " << c.action);
      Click(dlg, c.action);
      for (int id : all) {
        const bool shown = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
        EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != FALSE, shown) << id;
      }
    }
    Click(dlg, D::kCancel);
  });
}

// The wizard's own buttons speak the program's language.
TEST_F(TempoWizard, TheButtonsSpeakTheProgramsLanguage) {
  ASSERT_TRUE(platform::SetStringTableLanguage("de"));
  std::string next, cancel;
  RunOnClicks("german.rap", [&](HWND dlg) {
    next = Text(dlg, D::kNextOk);
    cancel = Text(dlg, D::kCancel);
    Click(dlg, D::kCancel);
  });
  platform::SetStringTableLanguage("en");
  EXPECT_EQ(next, "Weiter >>");
  EXPECT_EQ(cancel, "Abbrechen");
}

// Key 0 on the bar-start page makes the beat under the cursor (the first
// grid beat at or after it) start a bar: each of the first four beats, and
// one from a later bar, which starts the bar at its place in the bar.
TEST_F(TempoWizard, KeyZeroOnTheBarStartPageStartsTheBarAtTheBeatUnderTheCursor) {
  ProjektInfo* wave = Clicks("barkey.rap", 20 * 44100, 44100, 22050);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  Drive([&](HWND dlg) {
    D* w = Wizard(dlg);
    ASSERT_NE(w, nullptr);
    BeatWizardState& s = GetBeatWizardState();
    Click(dlg, D::kYes2);
    ui::testing::Pump();
    Click(dlg, D::kYes);  // the tempo is right: the bar start
    ASSERT_EQ(w->GetWizardPhase(), 3);
    ASSERT_GE(s.gridPositions.size(), 8u);
    const std::vector<int64_t> grid = s.gridPositions;
    const struct {
      size_t beat;
      int64_t before;  // how far before the beat the cursor stands
      int offset;
    } cases[] = {{1, 0, 1}, {2, 100, 2}, {3, 0, 3}, {0, 0, 0}, {6, 3000, 2}, {5, 0, 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.beat) + " - " + std::to_string(c.before));
      s.position = grid[c.beat] - c.before;
      EXPECT_TRUE(Key(w, WM_CHAR, '0'));
      EXPECT_EQ(s.GetBarOffset(), c.offset);
    }
    Click(dlg, D::kCancel);
  });
  EXPECT_EQ(RunEffectDialogCommand(view, 39871), 0);
}

// "Split object" on a view at 120 BPM: the object is cut at every bar
// marker inside it, the pieces are numbered after the object's name and
// carry the remix mark; a file tempo less than half the arrangement's asks
// first, and No leaves the object whole.
TEST_F(TempoWizard, SplitObjectCutsAtTheBarsAndAsksBeforeALargeTempoRatio) {
  struct Case {
    double fileTempo;
    bool answer;
    bool asked, ok;
    size_t pieces;
  } cases[] = {
      {120, true, false, true, 10},
      {60, true, false, true, 10},
      {50, false, true, false, 1},
      {50, true, true, true, 10},
  };
  static int questions = 0;
  static bool answer = true;
  SetWizardQuestion([](int, const char*) {
    ++questions;
    return answer;
  });
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileTempo);
    ProjektInfo* wave = Clicks("split" + std::to_string(++n) + ".rap", 20 * 44100, 44100, 22050);
    ASSERT_NE(wave, nullptr);
    for (int64_t at = 0; at < wave->pi_Length; at += 22050)
      ASSERT_TRUE(AddBeatGridMarker(wave, at, at % 88200 == 0 ? kBeatInfoBarStart : kBeatInfoQuarter));
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    view->pi_Tempo = 120.0;
    SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    ASSERT_NE(track, nullptr);
    PlayListEntry* object = ListFirstAs<PlayListEntry>(&track->si_Objects);
    ASSERT_NE(object, nullptr);
    SetObjectName(object, "Drums");
    BeatWizardState& s = GetBeatWizardState();
    s.Reset();
    s.project = wave;
    s.options = kWizardSplitObject;
    s.fileTempo = c.fileTempo;
    questions = 0;
    answer = c.answer;
    EXPECT_EQ(RunWizardActions(object, view), c.ok);
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    std::vector<std::string> names;
    std::vector<int64_t> starts;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      names.emplace_back(o->ple_Name ? o->ple_Name : "");
      starts.push_back(o->ple_StartZeit);
      if (c.pieces > 1) { EXPECT_NE(o->ple_Flags1 & 0x2000000u, 0u) << names.back(); }
    }
    ASSERT_EQ(names.size(), c.pieces);
    if (c.pieces > 1) {
      EXPECT_EQ(names[0], "Drums");
      EXPECT_EQ(names[1], "Drums R001");
      EXPECT_EQ(names[9], "Drums R009");
      for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i], static_cast<int64_t>(i) * 88200) << i;
    }
    s.project = nullptr;
  }
  SetWizardQuestion(nullptr);
}

// "Adapt speed" of the object to a 120 BPM arrangement: time stretch and
// resampling set the factor 120 / file tempo on the object; the tempo map
// of the arrangement is not made and reports failure.
TEST_F(TempoWizard, AdaptSpeedSetsTheObjectsFactor) {
  struct Case {
    uint32_t options;
    double fileTempo;
    bool ok;
    float factor;
  } cases[] = {
      {kWizardAdaptSpeed | kWizardAdaptObject | kWizardUseTimeStretch, 100, true, 1.2f},
      {kWizardAdaptSpeed | kWizardAdaptObject | kWizardUseResample, 150, true, 0.8f},
      {kWizardAdaptSpeed | kWizardAdaptObject | kWizardUseTimeStretch, 241, false, 1.0f},  // no tempo
      {kWizardAdaptSpeed | kWizardAdaptToArrangement | kWizardTempoMap, 100, false, 1.0f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ProjektInfo* wave = Clicks("adapt" + std::to_string(++n) + ".rap", 20 * 44100, 44100, 22050);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    view->pi_Tempo = 120.0;
    PlayListEntry* object =
        ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects);
    ASSERT_NE(object, nullptr);
    BeatWizardState& s = GetBeatWizardState();
    s.Reset();
    s.project = wave;
    s.options = c.options;
    s.fileTempo = c.fileTempo;
    EXPECT_EQ(RunWizardActions(object, view), c.ok);
    EXPECT_NEAR(GetObjectTempoFactor(object, 0), c.factor, 1e-4f);
    s.project = nullptr;
  }
}

TEST(TempoWizardValues, MetronomeFaderStepsInWholeDecibels) {
  const struct {
    int position;
    float gain;
  } cases[] = {{100, 1.0f}, {0, 0.1f}, {50, 0.316228f}, {52, 0.316228f}, {55, 0.354813f}};
  for (const auto& c : cases) EXPECT_NEAR(D::MetronomeGain(c.position), c.gain, 1e-5f) << c.position;
}

// The beat grid on a display of 1000 pixels showing 10000 samples (10 a
// pixel), beats every 1000 samples from 1000.
class BeatGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    s_.Reset();
    s_.gridPositions.clear();
    s_.gridWords.clear();
    s_.sectionStart = 0;
    s_.sectionEnd = 10000;
    s_.startMarker = 0;
    s_.endMarker = 100000;
    s_.windowLength = 10000;
    s_.position = 50000;  // off the display
    for (int i = 1; i <= 6; ++i) {
      s_.gridPositions.push_back(i * 1000);
      s_.gridWords.push_back(i == 1 ? kBeatInfoBarStart | kBeatInfoQuarter : kBeatInfoQuarter);
    }
  }
  // The display with the bars shown, every beat in bar 1, drawn onto black
  // through `prepare` (the caller's device context as it finds it); the
  // text colour the drawing leaves in it.
  COLORREF DrawBars(QImage& img, const std::function<void(HDC)>& prepare = {}) {
    const std::vector<float> peaks(1000, 0.0f);
    s_.beatsAvailable = true;
    s_.rangeStart = -1;
    s_.showBars = true;
    for (size_t i = 0; i < s_.gridWords.size(); ++i) s_.gridWords[i] |= MakeBeatInfoBar(1);
    img.fill(0xFF000000u);
    HDC dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    EXPECT_NE(dc, nullptr);
    if (dc == nullptr) return CLR_INVALID;
    if (prepare) prepare(dc);
    DrawBeatDisplay(s_, dc, rect_, peaks, 0);
    const COLORREF text = GetTextColor(dc);
    ReleaseSurfaceDC(dc);
    return text;
  }
  BeatWizardState s_;
  RECT rect_{0, 0, 1000, 100};
};

TEST_F(BeatGrid, ABeatIsHitFromTwentyPixelsRightOfItToFiveLeft) {
  const struct {
    int x, y, mask, hit;
  } cases[] = {
      {300 + 15, 50, 0x70, kHitBeat},           // the beat 15 px left of the point
      {300 - 15, 50, 0x70, 0},                  // the beat 15 px right of it
      {300 + 20, 50, 0x70, kHitBeat},
      {300 - 5, 50, 0x70, kHitBeat},
      {300 + 21, 50, 0x70, 0},                  // one pixel past either end
      {300 - 6, 50, 0x70, 0},
      {300 + 5, 10, 0x70, 0},                   // the top 20 px take no beat
      {300 + 5, 20, 0x70, 0},
      {300 + 5, 21, 0x70, kHitBeat},
      {100, 50, 0x70, kHitBeat | kHitBar},      // the bar start
      {100, 50, kHitBar, kHitBar},
      {300, 50, kHitCursor, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestBeatDisplay(s_, rect_, POINT{c.x, c.y}, c.mask), c.hit) << c.x;
  s_.position = 3000;
  EXPECT_EQ(HitTestBeatDisplay(s_, rect_, POINT{304, 50}, 0x71), kHitCursor);
  // The cursor is taken five pixels either side of it, before the beats.
  const struct {
    int x, hit;
  } cursor[] = {{305, kHitCursor}, {306, kHitBeat}, {295, kHitCursor}, {294, 0}};
  for (const auto& c : cursor) EXPECT_EQ(HitTestBeatDisplay(s_, rect_, POINT{c.x, 50}, 0x71), c.hit) << c.x;
}

TEST_F(BeatGrid, DraggingABeatMovesItAndWithCtrlTheLaterOnes) {
  const struct {
    const char* what;
    int64_t second;  // where the second beat lies
    int from, to;
    bool ctrl;
    std::vector<int64_t> want;
    std::vector<bool> edited;
  } cases[] = {
      {"beat 3 by 100", 2000, 300, 310, false, {1000, 2000, 3100, 4000, 5000, 6000}, {0, 0, 1, 0, 0, 0}},
      {"with Ctrl", 2000, 300, 310, true, {1000, 2000, 3100, 4100, 5100, 6100}, {0, 0, 1, 1, 1, 1}},
      {"the first over the second", 1050, 100, 107, false, {1000, 1050, 3000, 4000, 5000, 6000},
       {1, 0, 0, 0, 0, 0}},
  };
  // The pointer takes the beat ten pixels either side of it, not eleven.
  // With Ctrl a later beat inside those ten pixels stays where it is.
  const struct {
    const char* what;
    int64_t fourth;  // where the fourth beat lies
    int at;
    bool ctrl;
    bool moved;
    std::vector<int64_t> want;
    std::vector<bool> edited;
  } reach[] = {
      {"ten pixels right of the beat", 4000, 310, false, true, {1000, 2000, 3100, 4000, 5000, 6000},
       {0, 0, 1, 0, 0, 0}},
      {"eleven right", 4000, 311, false, false, {1000, 2000, 3000, 4000, 5000, 6000}, {0, 0, 0, 0, 0, 0}},
      {"ten left", 4000, 290, false, true, {1000, 2000, 2900, 4000, 5000, 6000}, {0, 0, 1, 0, 0, 0}},
      {"eleven left", 4000, 289, false, false, {1000, 2000, 3000, 4000, 5000, 6000}, {0, 0, 0, 0, 0, 0}},
      {"Ctrl, a later beat on the reach's end", 3200, 310, true, true, {1000, 2000, 3100, 3200, 5100, 6100},
       {0, 0, 1, 0, 1, 1}},
      {"Ctrl, a later beat one sample past it", 3201, 310, true, true, {1000, 2000, 3100, 3301, 5100, 6100},
       {0, 0, 1, 1, 1, 1}},
  };
  for (const auto& c : reach) {
    SCOPED_TRACE(c.what);
    SetUp();
    s_.gridPositions[3] = c.fourth;
    EXPECT_EQ(TrackWizardMouse(s_, rect_, POINT{c.at, 50}, kHitBeat, true, c.ctrl, 44100), c.moved);
    EXPECT_EQ(s_.gridPositions, c.want);
    for (size_t i = 0; i < c.edited.size(); ++i) EXPECT_EQ(IsBeatInfoEdited(s_.gridWords[i]), c.edited[i]) << i;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    s_.gridPositions[1] = c.second;
    const int hit = HitTestBeatDisplay(s_, rect_, POINT{c.from, 50}, 0x70);
    ASSERT_NE(hit & kHitBeat, 0);
    EXPECT_TRUE(TrackWizardMouse(s_, rect_, POINT{c.to, 50}, hit, true, c.ctrl, 44100));
    EXPECT_EQ(s_.gridPositions, c.want);
    for (size_t i = 0; i < c.edited.size(); ++i) EXPECT_EQ(IsBeatInfoEdited(s_.gridWords[i]), c.edited[i]) << i;
  }
  // Without a drag nothing moves.
  SetUp();
  EXPECT_FALSE(TrackWizardMouse(s_, rect_, POINT{310, 50}, kHitBeat, false, false, 44100));
  EXPECT_EQ(s_.gridPositions[2], 3000);
}

TEST_F(BeatGrid, DraggingTheCursorMovesThePositionAndPastTheEdgeScrolls) {
  s_.position = 3000;
  EXPECT_FALSE(TrackWizardMouse(s_, rect_, POINT{420, 50}, kHitCursor, true, false, 44100));
  EXPECT_EQ(s_.position, 4200);
  // 100 px right of the display: a tenth of the section per display width.
  EXPECT_FALSE(TrackWizardMouse(s_, rect_, POINT{1100, 50}, kHitCursor, true, false, 44100));
  EXPECT_EQ(s_.position, 4300);
  // On the display's edge columns the cursor goes there; a pixel past
  // them it steps by a tenth of a sample per pixel of the display.
  const struct {
    int x;
    int64_t position;
  } edges[] = {{1000, 10000}, {1001, 3001}, {0, 0}, {-1, 2999}};
  for (const auto& e : edges) {
    SetUp();
    s_.position = 3000;
    EXPECT_FALSE(TrackWizardMouse(s_, rect_, POINT{e.x, 50}, kHitCursor, true, false, 44100));
    EXPECT_EQ(s_.position, e.position) << e.x;
  }
}

// The cursor's mark above the wave: a triangle 9 pixels wide at its
// top, cut at both ends of the display, its edge columns included.
TEST_F(BeatGrid, TheCursorsMarkReachesBothEndsOfTheDisplay) {
  QImage img(1000, 100, QImage::Format_RGB32);
  const struct {
    const char* what;
    int64_t position;
    int left, right;  // of the mark's top row
  } cases[] = {
      {"at the start", 0, 0, 4},
      {"in the middle", 5000, 496, 504},
      {"in the last column", 9990, 995, 999},
      {"at the end", 10000, 996, 999},
  };
  const std::vector<float> peaks(1000, 0.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_.position = c.position;
    s_.rangeStart = -1;
    img.fill(0xFF000000u);
    HDC dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
    DrawBeatDisplay(s_, dc, rect_, peaks, 0);
    ReleaseSurfaceDC(dc);
    const int row = rect_.top + 10 - 8;
    int left = -1, right = -1;
    for (int x = 0; x < 1000; ++x)
      if ((img.pixel(x, row) & 0xFFFFFFu) == 0x0000FFu) {
        if (left < 0) left = x;
        right = x;
      }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
}

// A beat's line is one pixel wide, two with a weight, whatever the weight;
// green within a bar, red at a shown bar's start.
TEST_F(BeatGrid, AWeightedBeatsLineIsTwoPixelsWide) {
  QImage img(1000, 100, QImage::Format_RGB32);
  const std::vector<float> peaks(1000, 0.0f);
  s_.beatsAvailable = true;
  s_.rangeStart = -1;
  s_.showBars = true;
  const struct {
    int beat;  // index into the grid: 0 starts the bar
    int weight, width;
    COLORREF colour;
  } cases[] = {
      {2, 0, 1, RGB(0, 160, 0)}, {2, 1, 2, RGB(0, 160, 0)}, {2, 2, 2, RGB(0, 160, 0)},
      {0, 0, 1, RGB(255, 0, 0)}, {0, 1, 2, RGB(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "beat " << c.beat << ", weight " << c.weight);
    const BeatInfoWord kept = s_.gridWords[static_cast<size_t>(c.beat)];
    s_.gridWords[static_cast<size_t>(c.beat)] = (kept & ~(BeatInfoWord{0xF} << 24)) | MakeBeatInfoWeight(c.weight);
    img.fill(0xFF000000u);
    HDC dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
    DrawBeatDisplay(s_, dc, rect_, peaks, 0);
    ReleaseSurfaceDC(dc);
    const int x = static_cast<int>(s_.gridPositions[static_cast<size_t>(c.beat)] / 10);
    int width = 0;
    for (int dx = -3; dx <= 3; ++dx) {
      const QRgb p = img.pixel(x + dx, 80);
      width += RGB(qRed(p), qGreen(p), qBlue(p)) == c.colour;
    }
    EXPECT_EQ(width, c.width);
    s_.gridWords[static_cast<size_t>(c.beat)] = kept;
  }
}

// The labels beside the beats: with bars shown, "bar:beat" on red at a
// bar's start and on green within it; without, the beat's number on green.
TEST_F(BeatGrid, BeatLabelsAreRedAtABarsStartAndGreenElsewhere) {
  QImage img(1000, 100, QImage::Format_RGB32);
  const std::vector<float> peaks(1000, 0.0f);
  s_.beatsAvailable = true;
  s_.rangeStart = -1;
  for (size_t i = 0; i < s_.gridWords.size(); ++i) s_.gridWords[i] |= MakeBeatInfoBar(1);
  const struct {
    const char* what;
    bool showBars;
    int beat;  // index into the grid
    COLORREF background;
  } cases[] = {
      {"bars shown: a bar's start", true, 0, RGB(255, 0, 0)},
      {"bars shown: within the bar", true, 2, RGB(0, 255, 0)},
      {"numbers: the bar's start too is green", false, 0, RGB(0, 255, 0)},
      {"numbers: a later beat", false, 4, RGB(0, 255, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_.showBars = c.showBars;
    img.fill(0xFF000000u);
    HDC dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
    DrawBeatDisplay(s_, dc, rect_, peaks, 0);
    ReleaseSurfaceDC(dc);
    // The label starts one pixel right of the beat's line (its row follows
    // the beat's place in the bar).
    const int x = static_cast<int>((s_.gridPositions[c.beat] - s_.sectionStart) / 10);
    const uint32_t want = (static_cast<uint32_t>(GetRValue(c.background)) << 16) |
                          (static_cast<uint32_t>(GetGValue(c.background)) << 8) | GetBValue(c.background);
    int background = 0;
    for (int y = 0; y < 100; ++y)
      for (int px = x + 2; px < x + 8; ++px) background += (img.pixel(px, y) & 0xFFFFFFu) == want;
    EXPECT_GE(background, 12) << "beat at x " << x;
    // The label's text is black on its colour: inside the box its
    // background colour covers, the ink is exactly black.
    int left = 1000, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
      for (int px = x + 1; px < std::min(x + 60, 1000); ++px)
        if ((img.pixel(px, y) & 0xFFFFFFu) == want) {
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
      for (int px = left; px <= right; ++px) ink += (img.pixel(px, y) & 0xFFFFFFu) == 0;
    EXPECT_GE(ink, 5) << "the label's text at x " << left << ".." << right << ", y " << top << ".." << bottom;
  }
}

// With the bars shown each beat's label stands one row lower than the one
// before it from the bar's start, down to the fourth row; later beats of a
// long bar stay on the fourth.
TEST_F(BeatGrid, EachBeatOfABarLabelsOneRowLowerUpToTheFourth) {
  QImage img(1000, 100, QImage::Format_RGB32);
  ASSERT_NE(DrawBars(img), CLR_INVALID);
  // The top of each label: the first row its background colour shows in.
  std::vector<int> tops;
  for (size_t b = 0; b < s_.gridPositions.size(); ++b) {
    const int x = static_cast<int>((s_.gridPositions[b] - s_.sectionStart) / 10);
    const uint32_t want = b == 0 ? 0xFF0000u : 0x00FF00u;
    int top = -1;
    for (int y = 0; y < 100 && top < 0; ++y)
      for (int px = x + 2; px < x + 8; ++px)
        if ((img.pixel(px, y) & 0xFFFFFFu) == want) top = y;
    tops.push_back(top);
  }
  ASSERT_EQ(tops.size(), 6u);
  ASSERT_GE(tops[0], 0);
  const int row = tops[1] - tops[0];
  EXPECT_GT(row, 0);
  EXPECT_EQ(tops[2] - tops[1], row);
  EXPECT_EQ(tops[3] - tops[2], row);
  EXPECT_EQ(tops[4], tops[3]);
  EXPECT_EQ(tops[5], tops[3]);
}

// The labels set their own colours and mode, whatever the caller's DC held
// (here yellow text without a background): a beat's label black on its
// colour, a tap's white on blue; the DC is left with black text.
TEST_F(BeatGrid, BeatAndTapLabelsSetTheirOwnColours) {
  QImage img(1000, 100, QImage::Format_RGB32);
  s_.tapPositions = {3500, 7500};
  const COLORREF textAfter = DrawBars(img, [](HDC dc) {
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkMode(dc, TRANSPARENT);
  });
  ASSERT_NE(textAfter, CLR_INVALID);
  EXPECT_EQ(textAfter, RGB(0, 0, 0));
  const struct {
    const char* what;
    int x;            // the line the label stands right of
    int from, to;     // the rows it is looked for in
    uint32_t background, ink;
  } cases[] = {
      {"a bar's start", 100, 0, 60, 0xFF0000u, 0x000000u},
      {"a beat within the bar", 300, 0, 60, 0x00FF00u, 0x000000u},
      {"the first tap", 350, 80, 100, 0x0000FFu, 0xFFFFFFu},
      {"the last tap", 750, 80, 100, 0x0000FFu, 0xFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The box its background covers, right of the line.
    int left = 1000, right = -1, top = 100, bottom = -1;
    for (int y = c.from; y < c.to; ++y)
      for (int px = c.x + 3; px < c.x + 40; ++px)
        if ((img.pixel(px, y) & 0xFFFFFFu) == c.background) {
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right - left, 4) << "no background";
    ASSERT_GE(bottom - top, 4) << "no background";
    int ink = 0, other = 0;
    for (int y = top; y <= bottom; ++y)
      for (int px = left; px <= right; ++px) {
        const uint32_t p = img.pixel(px, y) & 0xFFFFFFu;
        if (p == c.ink) ++ink;
        else if (p != c.background) ++other;
      }
    EXPECT_GE(ink, 5);
    EXPECT_EQ(other, 0) << "no ink of another colour";
  }
}

// The sequence list's entries are the selected tempo's sequences in order:
// each one chosen by its place is the one shown at that place, to the last;
// a place past them or before them chooses nothing.
TEST(BeatGridLists, TheSequenceListChoosesAndShowsEverySequenceByItsPlace) {
  BeatWizardState s;
  s.Reset();
  s.beatList = std::make_unique<BeatLists>(44100.0f);
  for (int id = 0; id < 3; ++id)
    ASSERT_NE(s.beatList->AddSequence(120.0f, id, 1.0f, {1000 + id * 100, 23050 + id * 100, 45100 + id * 100}),
              nullptr);
  ASSERT_EQ(s.beatList->Tempos().size(), 1u);
  TempoNode& tempo = s.beatList->Tempos().front();
  ASSERT_EQ(tempo.sequences.size(), 3u);
  s.beatList->SelectPair(&tempo, &tempo.sequences.front());
  ASSERT_EQ(SelectedSequenceIndex(s), 0);
  for (const int place : {2, 0, 1}) {
    EXPECT_TRUE(SelectSequenceAt(s, place)) << place;
    EXPECT_EQ(SelectedSequenceIndex(s), place);
  }
  for (const int place : {3, -1}) {
    EXPECT_FALSE(SelectSequenceAt(s, place)) << place;
    EXPECT_EQ(SelectedSequenceIndex(s), 1) << place;
  }
}

TEST(BeatGridLists, TheMetreListMapsToBeatsPerBar) {
  const struct {
    int index, beats;
  } cases[] = {{0, 4}, {1, 3}, {2, 2}, {5, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(BeatsPerBarOfMetreIndex(c.index), c.beats);
    if (c.index < 3) { EXPECT_EQ(MetreIndexOfBeatsPerBar(c.beats), c.index); }
  }
}

// What the status line showed at each of its paints while the analysis
// ran: its bar and its text.
struct StatusSeen {
  std::vector<double> values;
  std::vector<std::string> texts;
};
StatusSeen g_statusSeen;
WNDPROC g_statusProc = nullptr;
LRESULT StatusWatcher(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    if (auto* s = dynamic_cast<HV_Status*>(CWnd::FromHandle(hwnd))) {
      g_statusSeen.values.push_back(s->Value());
      if (g_statusSeen.texts.empty() || g_statusSeen.texts.back() != s->Text()) g_statusSeen.texts.push_back(s->Text());
    }
  }
  return CallWindowProc(g_statusProc, hwnd, msg, wParam, lParam);
}

// The analysis shows its progress on the status line: the bar reaches 100
// through every tenth of it, and the text names each ten percent.
TEST_F(TempoWizard, TheAnalysisShowsItsProgressOnTheStatusLine) {
  g_statusSeen = {};
  RunOnClicks("progress.rap", [&](HWND dlg) {
    HWND status = GetDlgItem(dlg, D::kStatus);
    ASSERT_NE(status, nullptr);
    g_statusProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusWatcher)));
    Click(dlg, D::kYes2);
    ui::testing::Pump();
    SetWindowLongPtr(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_statusProc));
    EXPECT_TRUE(GetBeatWizardState().analysed);
    Click(dlg, D::kCancel);
  });
  const std::vector<double>& v = g_statusSeen.values;
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 100.0);
  // Every tenth of the bar was passed through, not jumped over, and named.
  for (int at = 0; at <= 90; at += 10) {
    EXPECT_TRUE(std::any_of(v.begin(), v.end(), [at](double x) { return x >= at && x < at + 10; })) << at;
    const std::string text = "Analysing... " + std::to_string(at + 10) + " %";
    EXPECT_NE(std::find(g_statusSeen.texts.begin(), g_statusSeen.texts.end(), text), g_statusSeen.texts.end()) << text;
  }
}

// The tempo display after the analysis (both passes) reads the clicks'
// own tempo to the thousandth: clicks whose period is a whole number of
// samples (120 BPM) and ones a fraction of a sample apart, with quieter
// off-beat clicks between or a click left out now and then. The beats
// stay on the clicks.
TEST_F(TempoWizard, TheTempoReadsTheClicksOwnTempoToTheThousandth) {
  const struct Case {
    double bpm;
    double offBeat;  // level of a click halfway between the beats (0: none)
    int missing;     // every missing-th click left out (0: none)
    const char* shown;
  } cases[] = {
      {120.0, 0.0, 0, "120.000 BPM"}, {119.5, 0.0, 0, "119.500 BPM"}, {90.0, 0.0, 0, " 90.000 BPM"},
      {174.0, 0.0, 0, "174.000 BPM"}, {97.0, 0.3, 0, " 97.000 BPM"},  {120.0, 0.0, 7, "120.000 BPM"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpm);
    const double period = 44100.0 * 60.0 / c.bpm;
    // Click k starts at the first sample from k periods on.
    ProjektInfo* wave = wavetest::MakeLayout(
        Folder(), "bpm" + std::to_string(++n) + ".rap", 1, 20 * 44100, 16, wavetest::Units::kSixteenBit,
        [&c, period](int, int64_t i) {
          const double half = period / 2.0;
          const auto k = static_cast<int64_t>(std::ceil(static_cast<double>(i + 1) / half)) - 1;
          const double into = static_cast<double>(i) - std::ceil(static_cast<double>(k) * half - 1e-9);
          const bool onBeat = k % 2 == 0;
          if (into >= 40 || (onBeat && c.missing > 0 && (k / 2) % c.missing == c.missing - 1)) return 0.0;
          return (onBeat ? 20000.0 : 20000.0 * c.offBeat) * (1.0 - into / 40.0);
        },
        44100);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    std::string shown;
    std::vector<int64_t> grid;
    Drive([&](HWND dlg) {
      Click(dlg, D::kYes2);
      ui::testing::Pump();
      shown = Text(dlg, D::kDetectBpm);
      grid = GetBeatWizardState().gridPositions;
      Click(dlg, D::kCancel);
    });
    (void)RunEffectDialogCommand(view, 39871);
    guard_.reset();
    EXPECT_EQ(shown, c.shown);
    ASSERT_GE(grid.size(), static_cast<size_t>(18 * c.bpm / 60));
    for (size_t i = 1; i + 1 < grid.size(); ++i) {
      const double beats = static_cast<double>(grid[i]) / period;
      EXPECT_NEAR((beats - std::round(beats)) * period, 0.0, 300.0) << i << " at " << grid[i];
    }
  }
}

}  // namespace
