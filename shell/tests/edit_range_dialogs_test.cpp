// The range editor, the field manager and the filter dialog opened from
// their menu commands in a project window, driven offscreen: typed borders
// in every unit, Cancel restoring the range, fields and history rows, and
// the filter taking its values, filtering only the range with undo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/storage/progress.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/range_entry.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "engine/project/projects.h"
#include "shell/tests/menu_dialog_fixture.h"
#include "shell/document/doc_template.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/editdialogs/range_editor_dialog.h"
#include "shell/editdialogs/range_manager_dialog.h"
#include "shell/editdialogs/toc_dialog.h"
#include "engine/services/cd_markers.h"
#include "platform/ui/win/shell.h"
#include "shell/settings/ini_access.h"
#include "shell/menus/main_menu.h"
#include "shell/services/main_frame.h"
#include "engine/project/project_shell.h"
#include "engine/services/settings_flags.h"
#include "shell/view/markers.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class RangeDialogsTest : public MenuDialogTest {};

// At 44.1 kHz, 120 BPM in 4/4 a beat is 22050 samples; the project holds
// 100000 frames and the editor opens on [1000, 5000].
TEST_F(RangeDialogsTest, TheRangeEditorTakesEachRowInEveryUnit) {
  ProjektInfo* p = Windowed(Ramp("ed", 100000));
  p->pi_Tempo = 120.0;
  p->pi_TimeSigNum = 4;
  p->pi_TimeSigDen = 4;
  p->pi_TicksPerQuarter = 384;
  struct Case {
    int field;
    const char* typed;
    int64_t left, right;
  } cases[] = {
      {205, "200.000", 100000, 100000},  // past the end: the end, the range empty there
      {205, "-5", 0, 5000},
      {205, "3000", 3000, 5000},
      {217, "500", 1000, 1000},        // an end before the start: the start
      {213, "999999", 1000, 100000},   // longer than the rest: the project end
      {213, "-300", 1000, 1000},       // a negative length: never before the start
      {206, "50", 2205, 5000},         // milliseconds
      {207, "00:00:01:00", 44100, 44100},
      {219, "00:00:02:00", 1000, 88200},
      {220, "001:02:000", 1000, 22050},  // bars, beats and ticks as a position
      {688, "000:01:000", 1000, 23050},  // and as a length
      {207, "no time", 1000, 5000},      // not a time: nothing changes
      // Hostile text: numbers beyond 64 bits stay far positions, never
      // wrap to negative ones or overflow the end.
      {205, "99999999999999999999", 100000, 100000},
      {206, "99999999999999999999", 100000, 100000},
      {213, "99999999999999999999", 1000, 100000},
      {214, "99999999999999999999", 1000, 100000},
      {218, "-99999999999999999999", 1000, 1000},
      {207, "99:99:99:99", 1000, 5000},  // frames past the second: not a time
      {219, "999999999:59:59:24", 1000, 100000},
      {689, "999999999:01:000", 100000, 100000},
      {220, "", 1000, 5000},
      {688, "1:2:3:4", 1000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetRange(p, 1000, 5000);
    std::string shownStart, shownLength;
    ASSERT_TRUE(SendAnswered(kCmdRangeEditor, [&](HWND h) {
      shownStart = GetDlgItemString(h, 205) + " " + GetDlgItemString(h, 206) + " " + GetDlgItemString(h, 207) + " " +
                   GetDlgItemString(h, 689);
      shownLength = GetDlgItemString(h, 688);
      Type(h, c.field, c.typed);
      Leave(h, c.field);
      EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left);  // live, before OK
      EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(shownStart, "1.000 23 00:00:00:00 001:01:017");
    EXPECT_EQ(shownLength, "000:00:069");
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right);
  }
}

TEST_F(RangeDialogsTest, TabbingThroughChangesNothingAndCancelRestoresTheRange) {
  ProjektInfo* p = Windowed(Ramp("edc", 100000));
  SetRange(p, 1000, 5000);
  LastRangeChangeTime() = 0;
  ASSERT_TRUE(SendAnswered(kCmdRangeEditor, [&](HWND h) {
    for (int id : {205, 206, 207, 689, 213, 214, 215, 688, 217, 218, 219, 220}) Leave(h, id);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 5000);
    Type(h, 205, "2000");
    Leave(h, 205);
    Type(h, 217, "9000");
    Leave(h, 217);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2000);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 9000);
    EXPECT_EQ(GetDlgItemString(h, 213), "7.000");
    Grab("range-editor");
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 5000);
  EXPECT_EQ(LastRangeChangeTime(), 0u);  // only OK stamps it
  // Enter in a changed field takes it before the editor closes.
  ASSERT_TRUE(SendAnswered(kCmdRangeEditor, [&](HWND h) {
    Type(h, 217, "6000");
    SendMessage(h, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 6000);
  EXPECT_NE(LastRangeChangeTime(), 0u);
}

// Each of the twelve fields takes at most 20 characters, those of the
// length and end rows as well as the start row's.
TEST_F(RangeDialogsTest, EveryFieldOfTheRangeEditorTakesTwentyCharacters) {
  ProjektInfo* p = Windowed(Ramp("edlimit", 100000));
  SetRange(p, 1000, 5000);
  const int fields[] = {205, 206, 207, 689, 213, 214, 215, 688, 217, 218, 219, 220};
  std::vector<LRESULT> limits;
  ASSERT_TRUE(SendAnswered(kCmdRangeEditor, [&](HWND h) {
    for (int id : fields) limits.push_back(::SendDlgItemMessage(h, id, EM_GETLIMITTEXT, 0, 0));
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(limits, std::vector<LRESULT>(std::size(fields), 20));
}

// Three fields and a history of two ranges; the second history entry empty
// ends the history there.
TEST_F(RangeDialogsTest, TheFieldManagerListsFieldsAndHistoryAndKeepsTheHistory) {
  ProjektInfo* p = Windowed(Ramp("fm", 100000));
  for (int i = 0; i < 3; ++i) {
    MarkerRequest r;
    r.start = 1000 * (i + 1);
    r.end = r.start + 500;
    const std::string name = "Part" + std::to_string(i + 1);
    r.name = name.c_str();
    r.mode = kMarkerRequestNew;
    ASSERT_NE(NewRangeEntry(p, r), nullptr);
  }
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> history;
    std::vector<std::string> rows;
  } cases[] = {
      {{{10, 20}, {30, 40}}, {"Part1", "Part2", "Part3", "Backup 1", "Backup 2"}},
      {{{10, 20}, {0, 0}, {50, 60}}, {"Part1", "Part2", "Part3", "Backup 1"}},
  };
  for (const Case& c : cases) {
    for (RangeInfo& r : p->pi_RangeHistory) r = RangeInfo{};
    for (size_t i = 0; i < c.history.size(); ++i) {
      p->pi_RangeHistory[i].ri_Left = c.history[i].first;
      p->pi_RangeHistory[i].ri_Right = c.history[i].second;
    }
    std::vector<std::string> rows;
    ASSERT_TRUE(SendAnswered(kCmdRangeManager, [&](HWND h) {
      const int n = static_cast<int>(SendDlgItemMessage(h, 112, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) rows.push_back(RowText(h, i));
      // A history row marks that range and leaves no current field.
      SendDlgItemMessage(h, 112, LB_SETCURSEL, 3, 0);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(112, LBN_SELCHANGE), 0);
      EXPECT_EQ(p->pi_RangeInfo.ri_Left, 10);
      EXPECT_EQ(p->pi_CurrentRangeEntry, nullptr);
      // A field row marks the field.
      SendDlgItemMessage(h, 112, LB_SETCURSEL, 1, 0);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(112, LBN_SELCHANGE), 0);
      EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2000);
      EXPECT_EQ(p->pi_RangeInfo.ri_Right, 2500);
      EXPECT_EQ(GetDlgItemString(h, 101), "Part2");
      SendMessage(h, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(rows, c.rows);
    for (size_t i = 0; i < c.history.size(); ++i) {
      EXPECT_EQ(p->pi_RangeHistory[i].ri_Left, c.history[i].first) << i;
      EXPECT_EQ(p->pi_RangeHistory[i].ri_Right, c.history[i].second) << i;
    }
  }
}

TEST_F(RangeDialogsTest, TheFieldManagerRenamesDeletesAndMakesFields) {
  ProjektInfo* p = Windowed(Ramp("fm2", 100000));
  MarkerRequest r;
  r.start = 100;
  r.end = 900;
  r.name = "Intro";
  r.mode = kMarkerRequestNew;
  MarkerListEntry* intro = NewRangeEntry(p, r);
  ASSERT_NE(intro, nullptr);
  SetRange(p, 5000, 7000);
  std::vector<std::string> rows;
  std::string proposed;
  ASSERT_TRUE(SendAnswered(kCmdRangeManager, [&](HWND h) {
    if (GetDlgItem(h, 168) == nullptr) {
      // The name dialog of "New Field".
      proposed = GetDlgItemString(h, 101);
      SetDlgItemText(h, 101, "Chorus");
      SendMessage(h, WM_COMMAND, IDOK, 0);
      return;
    }
    SendDlgItemMessage(h, 112, LB_SETCURSEL, 0, 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(112, LBN_SELCHANGE), 0);
    // 40 characters typed: the field keeps 29.
    Type(h, 101, "abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    EXPECT_STREQ(intro->ml_Name, "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(RowText(h, 0), "abcdefghijklmnopqrstuvwxyz012");
    Click(h, 166);
    EXPECT_EQ(p->pi_RangeCount, 0);
    EXPECT_EQ(GetDlgItemString(h, 101), "");
    SetRange(p, 5000, 7000);
    Click(h, 168);
    const int n = static_cast<int>(SendDlgItemMessage(h, 112, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) rows.push_back(RowText(h, i));
    Grab("field-manager");
    SendMessage(h, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(proposed, "Field");
  ASSERT_EQ(rows, std::vector<std::string>{"Chorus"});
  MarkerListEntry* made = ListFirstAs<MarkerListEntry>(&p->pi_Ranges);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ml_Position, 5000);
  EXPECT_EQ(made->ml_End, 7000);
  // "New Field" without a marked range says so and makes none.
  SetRange(p, 0, 0);
  const size_t before = Messages().size();
  ASSERT_TRUE(SendAnswered(kCmdRangeManager, [&](HWND h) {
    Click(h, 168);
    SendMessage(h, WM_COMMAND, IDOK, 0);
  }));
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
  EXPECT_EQ(p->pi_RangeCount, 1);
}

// A one-sample range at the start, inside and at the end of the project,
// every filter with hostile frequencies typed: only that sample changes,
// and undo gives back every value. A number the edit cannot hold is
// refused and nothing runs.
TEST_F(RangeDialogsTest, TheFilterOnOneSampleChangesOnlyItAndUndoes) {
  ProjektInfo* p = Windowed(Ramp("flt1", 2000));
  for (int64_t i = 0; i < 2000; ++i) Poke(p, i, static_cast<int16_t>(i % 2 ? 30000 : -30000));
  const std::vector<int16_t> original = Values(p);
  struct Case {
    int64_t at;
    int check;
    const char* frequency;
    bool runs;
  } cases[] = {{0, 214, "0", true},   {1000, 215, "-5", true},  {1999, 216, "9999999999", false},
               {1000, 214, "1", true}, {1999, 215, "30000", true}, {0, 216, "abc", false},
               {1999, 216, "1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " " + c.frequency);
    GetFilterSettings() = FilterSettings{};
    SetRange(p, c.at, c.at + 1);
    ASSERT_TRUE(SendAnswered(kCmdFilterRange, [&](HWND h) {
      for (int id : {210, 211, 208, 213}) Type(h, id, c.frequency);
      CheckDlgButton(h, c.check, BST_CHECKED);
      SendMessage(h, WM_COMMAND, IDOK, 0);  // a refused value keeps it open: the harness cancels
    }));
    const std::vector<int16_t> after = Values(p);
    ASSERT_EQ(after.size(), original.size());
    for (size_t i = 0; i < after.size(); ++i) {
      if (static_cast<int64_t>(i) != c.at) {
        ASSERT_EQ(after[i], original[i]) << "outside the range " << i;
      }
    }
    EXPECT_EQ(after[static_cast<size_t>(c.at)] != original[static_cast<size_t>(c.at)], c.runs);
    if (c.runs) Send(32968);
    EXPECT_EQ(Values(p), original);
  }
}

// The filter: a constant 1000 through the high pass decays toward 0 inside
// the range only; Undo gives back every value; Cancel changes nothing.
TEST_F(RangeDialogsTest, TheFilterDialogTakesItsValuesAndFiltersTheRangeWithUndo) {
  ProjektInfo* p = Windowed(Ramp("flt", 20000));
  for (int64_t i = 0; i < 20000; ++i) Poke(p, i, 1000);
  const std::vector<int16_t> original = Values(p);
  GetFilterSettings() = FilterSettings{};
  SetRange(p, 5000, 15000);
  std::string lowShown, lowAfterScroll;
  ASSERT_TRUE(SendAnswered(kCmdFilterRange, [&](HWND h) {
    lowShown = GetDlgItemString(h, 208);
    Type(h, 210, "1000");
    CheckDlgButton(h, 214, BST_CHECKED);
    SendMessage(h, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(GetDlgItem(h, 209)));
    lowAfterScroll = GetDlgItemString(h, 208);
    Grab("filter");
    SendMessage(h, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(lowShown, "4000");
  EXPECT_EQ(std::abs(std::atoi(lowAfterScroll.c_str()) - 4000), 1) << lowAfterScroll;
  EXPECT_EQ(GetFilterSettings().passSelect, kPassHigh);
  EXPECT_EQ(GetFilterSettings().highPassCenter, 1000);
  const std::vector<int16_t> filtered = Values(p);
  for (size_t i : {0u, 4999u, 15000u, 19999u}) EXPECT_EQ(filtered[i], 1000) << "outside the range " << i;
  EXPECT_LT(std::abs(filtered[14999]), 10);
  EXPECT_EQ(p->pi_WaveUndoCount, 1);
  Send(32968);
  EXPECT_EQ(Values(p), original);

  // Cancel: no step, nothing filtered.
  ASSERT_TRUE(SendAnswered(kCmdFilterRange, [&](HWND h) {
    CheckDlgButton(h, 215, BST_CHECKED);
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(Values(p), original);
  EXPECT_EQ(GetFilterSettings().passSelect, kPassHigh);
  // An empty range: the message, no dialog.
  SetRange(p, 300, 300);
  const size_t before = Messages().size();
  EXPECT_FALSE(SendAnswered(kCmdFilterRange, [](HWND) {}));
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
}

// Each frequency typed moves its own bar (the top is the highest) and no
// other; each bar moved writes its own field; OK keeps every value and
// every box, each in its own setting.
TEST_F(RangeDialogsTest, EachFilterFieldMovesItsOwnBarAndOkKeepsEveryValue) {
  ProjektInfo* p = Windowed(Ramp("fltbars", 20000));
  SetRange(p, 5000, 15000);
  const struct Pair {
    int edit, bar;
    const char* typed;
  } pairs[] = {{211, 212, "1500"}, {210, 207, "2500"}, {208, 209, "3500"}};
  for (size_t moved = 0; moved < std::size(pairs); ++moved) {
    SCOPED_TRACE(pairs[moved].edit);
    GetFilterSettings() = FilterSettings{};
    std::vector<int> before, typed;
    std::vector<std::string> fields, scrolled;
    ASSERT_TRUE(SendAnswered(kCmdFilterRange, [&](HWND h) {
      for (const Pair& q : pairs) fields.push_back(GetDlgItemString(h, q.edit));
      for (const Pair& q : pairs) before.push_back(GetScrollPos(GetDlgItem(h, q.bar), SB_CTL));
      Type(h, pairs[moved].edit, pairs[moved].typed);
      for (const Pair& q : pairs) typed.push_back(GetScrollPos(GetDlgItem(h, q.bar), SB_CTL));
      SendMessage(h, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(h, pairs[moved].bar)));
      for (const Pair& q : pairs) scrolled.push_back(GetDlgItemString(h, q.edit));
      Type(h, 213, "77");
      for (int box : {215, 214, 216}) CheckDlgButton(h, box, BST_CHECKED);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    }));
    ASSERT_EQ(typed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(before[i], 20000 - std::atoi(fields[i].c_str())) << "bar " << pairs[i].bar << " as the dialog opened";
      const int want = i == moved ? 20000 - std::atoi(pairs[moved].typed) : before[i];
      EXPECT_EQ(typed[i], want) << "bar " << pairs[i].bar;
      // A step down the bar is one lower.
      const std::string wantText =
          i == moved ? std::to_string(std::atoi(pairs[moved].typed) - 1) : fields[i];
      EXPECT_EQ(scrolled[i], wantText) << "field " << pairs[i].edit;
    }
    const FilterSettings& f = GetFilterSettings();
    const int values[] = {f.bandPassCenter, f.highPassCenter, f.lowPassCenter};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(std::to_string(values[i]), scrolled[i]) << "field " << pairs[i].edit;
    EXPECT_EQ(f.bandPassWidth, 77);
    EXPECT_EQ(f.passSelect, kPassBand | kPassHigh | kPassLow);
    Send(32968);
  }
}

// The report of an arrangement with three track starts from its menu
// command: details cut a long title, the choice is kept in the settings,
// and Save writes a rich-text file beside the project and opens it.
TEST_F(RangeDialogsTest, TheTocReportShowsItsChoicesAndSavesRichText) {
  const std::string home = rx::ScratchFolder() + "/rx-toc-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  ProjektInfo* source = Ramp("tocsrc", 30 * 44100);
  ProjektInfo* p = Windowed(Arrangement("toc", 1, 44100, 60 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 30 * 44100), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  std::snprintf(p->pi_Folder, sizeof p->pi_Folder, "%s/", home.c_str());
  const std::string title(50, 'x');
  AddCdMarker(p, 0, 0, "One");
  AddCdMarker(p, 10 * 44100, 0, title.c_str());
  AddCdMarker(p, 20 * 44100, 0, "Thr{ee}");
  SortMarkersAndNumberCdTracks(p);
  (void)WriteIniInt("Special", "TOCDisplayFlags", 1);
  std::vector<std::string> opened;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    opened = argv;
    return 0u;
  });
  std::string plain, detailed;
  ASSERT_TRUE(SendAnswered(kCmdShowToc, [&](HWND h) {
    plain = GetDlgItemString(h, 4045);
    CheckDlgButton(h, 1035, BST_CHECKED);
    Click(h, 1035);
    detailed = GetDlgItemString(h, 4045);
    Grab("toc");
    Click(h, 4046);
    SendMessage(h, WM_COMMAND, IDOK, 0);
  }));
  ui::win::SetDesktopLauncher({});
  EXPECT_NE(plain.find("\t" + title + "\t"), std::string::npos) << plain;
  EXPECT_NE(plain.find("03\t01\tTrack\t00:00:22\t00:00:10\tThr{ee}"), std::string::npos) << plain;
  EXPECT_NE(detailed.find("\t" + title.substr(0, 35) + "...\t"), std::string::npos);
  EXPECT_NE(detailed.find("Prot/Gen/Pre"), std::string::npos);
  EXPECT_EQ(ReadIniInt("Special", "TOCDisplayFlags", 0), 3);
  const std::string rtfPath = home + "/toc.rtf";
  ASSERT_TRUE(std::filesystem::exists(rtfPath));
  std::ifstream in(rtfPath, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string rtf = bytes.str();
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  EXPECT_NE(rtf.find("\\tx300\\tx600\\tx1300\\tx2200\\tx3100\\tx5000\\tx6000\\tx6300\\tx6600\\tx7000"),
            std::string::npos);
  EXPECT_NE(rtf.find("{\\ul  T\\tab   I\\tab \\tab Position"), std::string::npos);
  EXPECT_NE(rtf.find("Thr\\{ee\\}"), std::string::npos);
  EXPECT_EQ(rtf.back(), '\n');
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), rtfPath);
  unsetenv("RESTORIX_HOME");
  std::filesystem::remove_all(home);
}

// Before the report opens, the first track start becomes the CD start and
// the sub-index and pause that stand before it (they belong to no track)
// go; the pause after it stays.
TEST_F(RangeDialogsTest, TheTocCommandTidiesStrayCdMarkersFirst) {
  ProjektInfo* source = Ramp("straysrc", 30 * 44100);
  ProjektInfo* p = Windowed(Arrangement("stray", 1, 44100, 30 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 30 * 44100), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  ASSERT_NE(AddCdMarker(p, 1 * 44100, 2, ""), nullptr);
  ASSERT_NE(AddCdMarker(p, 2 * 44100, 1, ""), nullptr);
  ASSERT_NE(AddCdMarker(p, 3 * 44100, 0, "First"), nullptr);
  ASSERT_NE(AddCdMarker(p, 12 * 44100, 2, ""), nullptr);
  ASSERT_NE(AddCdMarker(p, 14 * 44100, 0, "Second"), nullptr);
  SortMarkersAndNumberCdTracks(p);
  (void)CreateUndoProjekt(p, 574, 0, 0, 0);  // the markers as the user set them
  std::string report;
  ASSERT_TRUE(SendAnswered(kCmdShowToc, [&](HWND h) { report = GetDlgItemString(h, 4045); }));
  const auto cdMarkers = [&] {
    std::vector<std::pair<int64_t, uint32_t>> left;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      left.emplace_back(m->ml_Position, m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause));
    }
    return left;
  };
  const std::vector<std::pair<int64_t, uint32_t>> expected = {
      {3 * 44100, kMarkerCdTrackStart}, {12 * 44100, kMarkerCdPause}, {14 * 44100, kMarkerCdTrackStart}};
  EXPECT_EQ(cdMarkers(), expected);
  EXPECT_EQ(GetCdStartPosition(p), 3 * 44100);
  EXPECT_NE(report.find("First"), std::string::npos) << report;
  // The tidying is an undo step of its own: Undo gives the stray markers
  // back, Redo takes them again.
  Send(32968);
  EXPECT_EQ(cdMarkers().size(), 5u);
  Send(32969);
  EXPECT_EQ(cdMarkers(), expected);
  // Nothing stray: no step.
  const int steps = p->pi_UndoCount;
  ASSERT_TRUE(SendAnswered(kCmdShowToc, [&](HWND) {}));
  EXPECT_EQ(p->pi_UndoCount, steps);
  SetCdStartPosition(p, 0);
}

}  // namespace
}  // namespace rx
