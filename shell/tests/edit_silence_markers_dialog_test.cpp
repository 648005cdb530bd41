// "Set Cursor to Mute..." from its menu command: the scan with the
// dialog's values in a wave project, a trial run taken back by Cancel, the
// erasing by prefix, and in an arrangement the objects split at the pauses
// found, undone in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>

#include <filesystem>

#include "engine/core/lists.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "engine/services/cd_markers.h"
#include "shell/view/markers.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/project/undo.h"
#include "engine/project/project_shell.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "shell/editdialogs/silence_markers_dialog.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

class SilenceMarkersDialogTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    saved_ = GetSilenceMarkerChoices();
  }
  void TearDown() override {
    GetSilenceMarkerChoices() = saved_;
    MenuDialogTest::TearDown();
  }
  // 60 s of a 1 kHz square with digital silence of 3 s at 10, 25 and 40 s.
  ProjektInfo* WithPauses(const char* name) {
    std::vector<double> v(60 * 44100);
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i / 22) % 2 ? 8000 : -8000;
    for (int from : {10, 25, 40}) {
      for (size_t i = from * 44100u; i < (from + 3) * 44100u; ++i) v[i] = 0;
    }
    ProjektInfo* p = Wave(name, static_cast<int64_t>(v.size()));
    SampleInfo* s = GetProjektSample(p, 0);
    edittest::WriteValues(s, v);
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    BuildUpperPeakLevel(s, 0, 0, 0);
    return p;
  }
  static std::vector<std::string> Names(ProjektInfo* p) {
    std::vector<std::string> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.push_back(m->ml_Name != nullptr ? m->ml_Name : "");
    }
    return out;
  }
  static void Fill(HWND d, const char* prefix, const char* threshold, const char* pause) {
    SetDlgItemText(d, 288, prefix);
    SetDlgItemText(d, 287, "1");
    SetDlgItemText(d, 277, threshold);
    SetDlgItemText(d, 286, pause);
  }
  SilenceMarkerChoices saved_;
};

// The two scroll bars step their values, up for more on the inverted
// bars: a line up raises the threshold by one dB and the pause by one
// millisecond, a line down lowers them, the top sets the highest (0 dB,
// 2000 ms) and the bottom the lowest (-60 dB, 1 ms).
TEST_F(SilenceMarkersDialogTest, TheScrollBarsStepTheThresholdAndThePause) {
  (void)Windowed(WithPauses("smscroll"));
  struct Step {
    int bar;  // 276 threshold, 285 pause
    WORD code;
    int field;
    const char* shown;
  };
  const Step steps[] = {
      {276, SB_BOTTOM, 277, "-60"}, {276, SB_LINEUP, 277, "-59"}, {276, SB_TOP, 277, "0"},
      {276, SB_LINEDOWN, 277, "-1"}, {285, SB_BOTTOM, 286, "1"},  {285, SB_LINEUP, 286, "2"},
      {285, SB_LINEDOWN, 286, "1"},  {285, SB_TOP, 286, "2000"},
      // A page is ten dB or a hundred milliseconds.
      {276, SB_TOP, 277, "0"}, {276, SB_PAGEDOWN, 277, "-10"}, {276, SB_PAGEDOWN, 277, "-20"},
      {276, SB_PAGEUP, 277, "-10"},
      {285, SB_PAGEDOWN, 286, "1900"}, {285, SB_PAGEUP, 286, "2000"},
  };
  std::vector<std::string> shown;
  std::string leadTime;
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    leadTime = GetDlgItemString(d, 289);
    for (const Step& s : steps) {
      SendMessage(d, WM_VSCROLL, MAKEWPARAM(s.code, 0), reinterpret_cast<LPARAM>(GetDlgItem(d, s.bar)));
      shown.push_back(GetDlgItemString(d, s.field));
    }
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }));
  std::vector<std::string> want;
  for (const Step& s : steps) want.push_back(s.shown);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(leadTime, "0") << "the markers come at the pauses' ends unless the user asks for lead time";
}

TEST_F(SilenceMarkersDialogTest, AWaveIsMarkedWithTheDialogsValuesAndATestIsTakenBack) {
  ProjektInfo* p = Windowed(WithPauses("smw"));
  // A trial run, then Cancel: its markers go again.
  std::vector<std::string> duringTest;
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "Track", "-40", "2000");
    Click(d, 189);
    duringTest = Names(p);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(duringTest.size(), 2u);
  EXPECT_TRUE(Names(p).empty());
  // OK: the markers after the second and third pause, named by the prefix;
  // the values are kept for the next use.
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "Track", "-40", "2000");
    Grab("silence-markers");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }));
  const std::vector<std::string> names = Names(p);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& n : names) EXPECT_EQ(n.rfind("Track", 0), 0u) << n;
  EXPECT_EQ(GetSilenceMarkerChoices().thresholdDb, -40.0);
  EXPECT_EQ(GetSilenceMarkerChoices().minimumPauseMs, 2000);
  // A minimum pause longer than every pause: a threshold of 0 dB or a pause
  // of 0 ms are taken within their limits.
  std::string shownThreshold, shownPause;
  int32_t topAtZeroDb = 0, bottomAtZeroDb = 0, topAtMinus20 = 0;
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    SetDlgItemText(d, 277, "12");
    Leave(d, 277);
    SetDlgItemText(d, 286, "0");
    Leave(d, 286);
    shownThreshold = GetDlgItemString(d, 277);
    shownPause = GetDlgItemString(d, 286);
    topAtZeroDb = p->pi_RangeInfo.ri_Top;
    bottomAtZeroDb = p->pi_RangeInfo.ri_Bottom;
    SetDlgItemText(d, 277, "-20");
    Leave(d, 277);
    topAtMinus20 = p->pi_RangeInfo.ri_Top;
    // "Erase all cursors with prefix": the markers named with it go.
    SetDlgItemText(d, 288, "Track");
    Click(d, 4);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(shownThreshold, "0");
  EXPECT_EQ(shownPause, "1");
  // The threshold's lines: the range's value bounds at its level.
  const int32_t full = GetProjektSample(p, 0)->si_MaxValue;
  EXPECT_EQ(topAtZeroDb, full);
  EXPECT_EQ(bottomAtZeroDb, -full);
  EXPECT_NEAR(topAtMinus20, full / 10.0, 1.0);
  EXPECT_TRUE(Names(p).empty());
}

// The user's own markers survive a trial run taken back, by Cancel, by a
// second test or by OK: only what the test set goes (a wave project has no
// undo step for markers, so nothing would bring them back).
TEST_F(SilenceMarkersDialogTest, ATestTakenBackLeavesTheUsersOwnMarkers) {
  struct Case {
    const char* name;
    bool cd;
    int ending;  // 0 Cancel, 1 OK, 2 a second test and Cancel
    size_t added;
  } cases[] = {{"smkc", false, 0, 0}, {"smko", false, 1, 2}, {"smkt", false, 2, 0}, {"smkcd", true, 0, 0},
               {"smkcdo", true, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(WithPauses(c.name));
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    if (c.cd) {
      AddCdMarker(p, 5 * 44100, 0, "Mine");
      AddCdMarker(p, 50 * 44100, 0, "Mine too");
      SortMarkersAndNumberCdTracks(p);
    } else {
      ASSERT_NE(SetMarker(p, 1, 5 * 44100), nullptr);
      ASSERT_NE(SetMarker(p, 2, 50 * 44100), nullptr);
      SetMarkerName(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]), "Mine");
    }
    // A beat of the user's own in the other marker list.
    MarkerRequest beat;
    beat.start = beat.end = 7 * 44100;
    beat.name = "Beat";
    ASSERT_NE(NewCursorEntry(p, beat, 1), nullptr);
    const std::vector<std::string> own = Names(p);
    ASSERT_EQ(own.size(), 2u);
    const auto act = [&](HWND d) {
      Fill(d, "Test", "-40", "2000");
      Click(d, 189);
      EXPECT_EQ(Names(p).size(), own.size() + 2);
      if (c.ending == 2) Click(d, 189);
      SendMessage(d, WM_COMMAND, c.ending == 1 ? IDOK : IDCANCEL, 0);
    };
    if (c.cd) {
      // The CD kind has no menu row of its own: the command's function.
      ui::testing::ModalGuard guard(act, 5000);
      (void)MarkersAtSilenceDialog(p, true);
    } else {
      ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, act));
    }
    const std::vector<std::string> names = Names(p);
    EXPECT_EQ(names.size(), own.size() + c.added);
    for (const std::string& n : own) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    const MarkerListEntry* kept = ListFirstAs<MarkerListEntry>(&p->pi_Markers[1]);
    ASSERT_NE(kept, nullptr) << "the user's beat stays";
    EXPECT_EQ(kept->ml_Position, 7 * 44100);
  }
}

TEST_F(SilenceMarkersDialogTest, AnArrangementsObjectIsSplitAtThePausesAndOneUndoJoinsIt) {
  ProjektInfo* source = WithPauses("sms");
  ProjektInfo* vip = Windowed(Arrangement("smv", 1, 44100, 60 * 44100));
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 0, 0, 60 * 44100), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  // Without a selected object the command says so.
  edittest::TrackObjects(vip)[0]->ple_Flags &= ~1u;
  const size_t before = Messages().size();
  EXPECT_FALSE(SendAnswered(kCmdMarkersAtSilence, [](HWND) {}));
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back(), "No objects selected!");
  edittest::TrackObjects(vip)[0]->ple_Flags |= 1u;

  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "", "-40", "2000");
    CheckDlgButton(d, 618, BST_CHECKED);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }));
  // One piece per pause that set a marker, each cut at its marker.
  std::vector<int64_t> markers;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
    if ((m->ml_State & 0x80000) == 0) markers.push_back(m->ml_Position);
  }
  ASSERT_GE(markers.size(), 2u);
  const std::vector<PlayListEntry*> pieces = edittest::TrackObjects(vip);
  ASSERT_EQ(pieces.size(), markers.size() + 1);
  for (size_t i = 0; i < markers.size(); ++i) {
    EXPECT_EQ(pieces[i]->ple_EndZeit, markers[i]) << i;
    EXPECT_EQ(pieces[i + 1]->ple_StartZeit, markers[i]) << i;
    EXPECT_EQ(pieces[i + 1]->ple_SourceOffset - pieces[0]->ple_SourceOffset, markers[i]) << i;
  }
  EXPECT_EQ(pieces.back()->ple_EndZeit, 60 * 44100);
  Send(32968);
  EXPECT_EQ(edittest::TrackObjects(vip).size(), 1u);
}

// Every selected object of a track is searched, the last as well as the
// first: the same material placed twice gets its pause markers in both.
TEST_F(SilenceMarkersDialogTest, EverySelectedObjectOfATrackGetsItsMarkers) {
  ProjektInfo* source = WithPauses("smt");
  ProjektInfo* vip = Windowed(Arrangement("smtv", 1, 44100, 120 * 44100));
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 0, 0, 60 * 44100), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 60 * 44100, 0, 60 * 44100), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "", "-40", "2000");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }));
  std::vector<int64_t> first, second;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
    if ((m->ml_State & 0x80000) != 0) continue;
    (m->ml_Position < 60 * 44100 ? first : second).push_back(m->ml_Position);
  }
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i] - first[i], 60 * 44100) << i;
}

// A single-file project plays its wave from 5 s on: the search runs on a
// temporary render of what it plays, so the markers stand 5 s before the
// source's pauses, in the project itself; the render is gone afterwards and
// a trial run taken back leaves nothing.
// The render of a single-file project is named after the project without
// its extension; a name that is only an extension keeps it.
TEST_F(SilenceMarkersDialogTest, TheRenderIsNamedAfterTheProject) {
  const struct {
    const char* project;
    const char* render;
  } cases[] = {{"a.wav", "a~silence.wav"}, {"ab.wav", "ab~silence.wav"}, {".wav", ".wav~silence.wav"},
               {"take.one.wav", "take.one~silence.wav"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    ProjektInfo* source = WithPauses(("sfn" + std::to_string(++n)).c_str());
    ProjektInfo* view = Arrangement(("sfnv" + std::to_string(n)).c_str(), 1, 44100, 55 * 44100);
    ASSERT_NE(edittest::PlaceObject(view, source, 0, 0, 5 * 44100, 60 * 44100), nullptr);
    view->pi_Flags |= kPiWaveView;
    view->pi_LinkedWaveProjekt = source;
    std::snprintf(view->pi_Name, sizeof view->pi_Name, "%s", c.project);
    Windowed(view);
    const std::string render = GetTempFolder() + c.render;
    bool there = false;
    ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
      Fill(d, "Track", "-40", "2000");
      Click(d, 189);
      there = std::filesystem::exists(render);
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_TRUE(there) << render;
    EXPECT_FALSE(std::filesystem::exists(render));
  }
}

TEST_F(SilenceMarkersDialogTest, ASingleFileProjectIsSearchedInARenderOfItsMaterial) {
  ProjektInfo* source = WithPauses("sfs");
  ProjektInfo* view = Arrangement("sfv", 1, 44100, 55 * 44100);
  PlayListEntry* o = edittest::PlaceObject(view, source, 0, 0, 5 * 44100, 60 * 44100);
  ASSERT_NE(o, nullptr);
  o->ple_Flags &= ~1u;  // nothing selected: a single-file project needs no selection
  view->pi_Flags |= kPiWaveView;
  view->pi_LinkedWaveProjekt = source;
  Windowed(view);
  const std::string copy = GetTempFolder() + "sfv~silence.wav";
  const auto positions = [&] {
    std::vector<int64_t> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.push_back(m->ml_Position);
    }
    return out;
  };
  size_t duringTest = 0;
  bool copyDuringTest = false;
  const auto caption = [&] {
    char text[256] = "";
    GetWindowText(frame_->GetSafeHwnd(), text, 255);
    return std::string(text);
  };
  const std::string captionBefore = caption();
  std::string captionDuring;
  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "Track", "-40", "2000");
    Click(d, 189);
    duringTest = positions().size();
    captionDuring = caption();  // the copy is never the project the user sees
    EXPECT_EQ(GetActiveProject(), view);
    copyDuringTest = std::filesystem::exists(copy);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(captionDuring, captionBefore);
  EXPECT_EQ(duringTest, 2u);
  EXPECT_TRUE(copyDuringTest);
  EXPECT_TRUE(positions().empty());
  EXPECT_FALSE(std::filesystem::exists(copy));

  ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
    Fill(d, "Track", "-40", "2000");
    Grab("silence-markers-single-file");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }));
  const std::vector<int64_t> at = positions();
  ASSERT_EQ(at.size(), 2u);
  // The second and third pauses end at 23 s and 38 s of the project.
  for (size_t i = 0; i < 2; ++i) {
    const int64_t expected = (i == 0 ? 23 : 38) * 44100 - 129 * 128;
    EXPECT_NEAR(static_cast<double>(at[i]), static_cast<double>(expected), 128.0) << i;
  }
  // The first pause's marker gave way to the second's, its number not reused.
  EXPECT_EQ(Names(view), (std::vector<std::string>{"Track2", "Track3"}));
  EXPECT_TRUE(Names(source).empty());
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(edittest::TrackObjects(view).size(), 1u);  // the project's objects untouched
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    EXPECT_EQ(std::string(p->pi_Name).find("~silence"), std::string::npos) << p->pi_Name;
  }
  for (const auto& f : std::filesystem::directory_iterator(GetTempFolder())) {
    EXPECT_EQ(f.path().filename().string().find("sfv~silence"), std::string::npos) << f.path();
  }
  view->pi_LinkedWaveProjekt = nullptr;
  view->pi_Flags &= ~kPiWaveView;
}

// Remove silence (wave projects) and strip silence (the selected objects of
// an arrangement) open their dialogs from their menu commands.
TEST_F(SilenceMarkersDialogTest, RemoveAndStripSilenceOpenFromTheirCommands) {
  ProjektInfo* wave = Windowed(WithPauses("rsw"));
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  std::string title;
  const auto caption = [&](HWND d) {
    char text[64] = {};
    GetWindowText(d, text, sizeof text);
    title = text;
    Grab(title == "Strip Silence" ? "strip-silence" : "remove-silence");
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_TRUE(SendAnswered(33209, caption));
  EXPECT_FALSE(title.empty());
  ProjektInfo* vip = Windowed(Arrangement("ssv", 1, 44100, 60 * 44100));
  PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 0, 0, 60 * 44100, false);
  ASSERT_NE(o, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  const size_t before = Messages().size();
  EXPECT_FALSE(SendAnswered(39743, [](HWND) {}));
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back(), "No objects selected!");
  o->ple_Flags |= 1u;
  title.clear();
  EXPECT_TRUE(SendAnswered(39743, caption));
  EXPECT_EQ(title, "Strip Silence");
  EXPECT_EQ(edittest::TrackObjects(vip).size(), 1u);  // cancelled: nothing split
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A trial run in an arrangement, plain or single-file, with its undo on or
// off: Cancel takes it back and leaves nothing that Redo could bring back;
// after a Test and OK one Undo gives the project as it was before the
// dialog and Redo the result; after an erase step taken since the test,
// Cancel still leaves neither the test's markers nor a way back to them.
TEST_F(SilenceMarkersDialogTest, AnArrangementsTestLeavesNoStepBehind) {
  struct Case {
    const char* name;
    bool singleFile, undo, eraseAfterTest;
  } cases[] = {{"atp", false, true, false},  {"ats", true, true, false},  {"atpo", false, false, false},
               {"atso", true, false, false}, {"atpe", false, true, true}, {"atse", true, true, true}};
  const bool undoBefore = GetProjectSettings().undoVirtual;
  // The markers set at the onsets, without those at the pause starts.
  const auto onsets = [](ProjektInfo* p) {
    size_t n = 0;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      n += (m->ml_State & 0x80000) == 0 ? 1 : 0;
    }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetProjectSettings().undoVirtual = c.undo;
    ProjektInfo* source = WithPauses(c.name);
    ProjektInfo* view = Arrangement((std::string(c.name) + "v").c_str(), 1, 44100, 60 * 44100);
    ASSERT_NE(edittest::PlaceObject(view, source, 0, 0, 0, 60 * 44100), nullptr);
    if (c.singleFile) {
      view->pi_Flags |= kPiWaveView;
      view->pi_LinkedWaveProjekt = source;
    }
    Windowed(view);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    ASSERT_NE(SetMarker(view, 1, 5 * 44100), nullptr);
    SetMarkerName(ListFirstAs<MarkerListEntry>(&view->pi_Markers[0]), "Mine");
    if (c.undo) CreateUndoProjekt(view, 574, 0, 0, 0);
    const std::vector<std::string> own = Names(view);
    ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
      Fill(d, "Test", "-40", "2000");
      Click(d, 189);
      EXPECT_GE(onsets(view), own.size() + 2);
      if (c.eraseAfterTest) {
        SetDlgItemText(d, 288, "Mine");
        Click(d, 4);
      }
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }));
    const std::vector<std::string> kept = c.eraseAfterTest ? std::vector<std::string>{} : own;
    EXPECT_EQ(Names(view), kept);
    if (c.undo) {
      (void)RedoProjektStep(view);
      EXPECT_EQ(Names(view), kept) << "a cancelled test came back";
    }
    if (!c.eraseAfterTest) {
      ASSERT_TRUE(SendAnswered(kCmdMarkersAtSilence, [&](HWND d) {
        Fill(d, "Track", "-40", "2000");
        Click(d, 189);
        SendMessage(d, WM_COMMAND, IDOK, 0);
      }));
      const std::vector<std::string> result = Names(view);
      EXPECT_GE(onsets(view), own.size() + 2);
      if (c.undo) {
        (void)UndoProjektStep(view, 0);
        EXPECT_EQ(Names(view), own);
        (void)RedoProjektStep(view);
        EXPECT_EQ(Names(view), result);
      }
    }
    view->pi_LinkedWaveProjekt = nullptr;
    view->pi_Flags &= ~kPiWaveView;
  }
  GetProjectSettings().undoVirtual = undoBefore;
}

}  // namespace
}  // namespace rx
