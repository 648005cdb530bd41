// Takes and original recording positions through their menu commands: the
// take manager lists the takes that fit the selected object, replaces the
// object's audio by another take (and, asked to, in the other selected
// objects recorded in the same pass), OK keeps it as one undo step and
// Cancel gives every object back; objects move to their original time and
// get it set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/settings_flags.h"
#include "engine/edit/arr_undo.h"
#include "engine/playback/object_positions.h"
#include "engine/project/project_io.h"
#include "engine/project/ranges.h"
#include "engine/storage/systembase.h"
#include "engine/tests/edit_object_util.h"
#include "shell/objecteditor/take_manager.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

constexpr int64_t kSecond = 44100;
constexpr uint32_t kCmdUndo = 32968;
constexpr uint32_t kCmdRedo = 32969;
enum : int { kList = 496, kSameTime = 499, kReplace = 3, kOtherObjects = 4243 };

// The object fields a take replacement changes.
struct Source {
  ProjektInfo* project;
  int64_t in, offset, start, end;
  std::string name;
  bool operator==(const Source&) const = default;
};
Source SourceOf(const PlayListEntry* o) {
  return {o->ple_PI, o->ple_SourceInSamples, o->ple_SourceOffset, o->ple_StartZeit, o->ple_EndZeit, o->ple_Name};
}
void PrintTo(const Source& s, std::ostream* os) {
  *os << "in " << s.in << " offset " << s.offset << " at " << s.start << ".." << s.end << " \"" << s.name << "\"";
}

class TakeManagerTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    savedFlags_ = Settings().ObjectReplaceFlags;
    wave_ = Ramp("takes", 80 * kSecond);
    // Two passes over the same 10 s of a recording (from 10 s on), on
    // record tracks 0 and 1; the second pass 1000 s after the first.
    t1_ = Take(0, 1000, "TAKE 1", 0);
    t2_ = Take(10, 2000, "Take 2", 0);
    u1_ = Take(20, 1000, "Take 1b", 1);
    u2_ = Take(30, 2000, "Take 2b", 1);
    arr_ = Windowed(Arrangement("takes-arr", 2, 44100, 60 * kSecond));
    // Both objects play 6 s from 2 s into their first take, at 12 s.
    a_ = Object(0, 12 * kSecond, 2 * kSecond, 0);
    b_ = Object(1, 12 * kSecond, 22 * kSecond, 1);
    // The history holds the state before the first command, so that each
    // command's own step counts one.
    ASSERT_TRUE(HoldStateBefore(arr_));
  }
  void TearDown() override {
    Settings().ObjectReplaceFlags = savedFlags_;
    MenuDialogTest::TearDown();
  }
  // A take of 10 s at `at` seconds of the wave, recorded at 10 s.
  MarkerListEntry* Take(int at, int64_t created, const char* name, int track) {
    MarkerRequest r;
    r.start = at * kSecond;
    r.end = (at + 10) * kSecond;
    r.name = name;
    r.mode = kMarkerRequestNew;
    MarkerListEntry* e = NewRangeEntry(wave_, r);
    EXPECT_NE(e, nullptr);
    e->ml_Flags |= kRangeFlagOriginalTime;
    e->ml_OriginalTime = 10 * kSecond;
    e->ml_Created = created;
    e->ml_RecordTrack = track;
    return e;
  }
  PlayListEntry* Object(int track, int64_t at, int64_t from, int recordTrack) {
    PlayListEntry* o = edittest::PlaceObject(arr_, wave_, track, at, from, from + 6 * kSecond, true);
    EXPECT_NE(o, nullptr);
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    o->ple_RecordTrack = recordTrack;
    o->ple_TakeCreated = 1000;
    SetObjectName(o, "take");
    return o;
  }
  static int Rows(HWND h) { return static_cast<int>(SendDlgItemMessage(h, kList, LVM_GETITEMCOUNT, 0, 0)); }
  static void ClickRow(HWND h, int row) {
    NMITEMACTIVATE nm;
    nm.hdr.hwndFrom = GetDlgItem(h, kList);
    nm.hdr.idFrom = kList;
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    SendMessage(h, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&nm));
  }
  void Refind() {
    const std::vector<PlayListEntry*> objects = edittest::TrackObjects(arr_);
    ASSERT_EQ(objects.size(), 2u);
    a_ = objects[0];
    b_ = objects[1];
  }

  int32_t savedFlags_ = 0;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  MarkerListEntry* t1_ = nullptr;
  MarkerListEntry* t2_ = nullptr;
  MarkerListEntry* u1_ = nullptr;
  MarkerListEntry* u2_ = nullptr;
  PlayListEntry* a_ = nullptr;
  PlayListEntry* b_ = nullptr;
};

// "only same time": a take recorded from 10 s to 20 s is listed for an
// object at 12-18 s, not for one at 9-18 s or 12-21 s; with the track
// filter only the takes of the object's record track.
TEST_F(TakeManagerTest, FiltersListTheTakesThatFitTheObject) {
  struct Case {
    int64_t start, end;
    uint32_t flags;
    std::vector<MarkerListEntry*> takes;
  };
  const Case cases[] = {
      {12 * kSecond, 18 * kSecond, kTakeOnlySameTime, {t1_, t2_, u1_, u2_}},
      {9 * kSecond, 18 * kSecond, kTakeOnlySameTime, {}},
      {12 * kSecond, 21 * kSecond, kTakeOnlySameTime, {}},
      {9 * kSecond, 18 * kSecond, kTakeOnlySameTracks, {t1_, t2_}},
      {10 * kSecond, 20 * kSecond, kTakeOnlySameTime | kTakeOnlySameTracks, {t1_, t2_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    a_->ple_StartZeit = c.start;
    a_->ple_EndZeit = c.end;
    std::vector<MarkerListEntry*> listed;
    for (const TakeRow& r : ListTakes(arr_, a_, 2 * kSecond, c.flags)) listed.push_back(r.take);
    EXPECT_EQ(listed, c.takes);
  }
  // The object's own take and the one it plays now are told apart.
  a_->ple_StartZeit = 12 * kSecond;
  a_->ple_EndZeit = 18 * kSecond;
  const std::vector<TakeRow> rows = ListTakes(arr_, a_, 2 * kSecond, kTakeOnlySameTracks);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].image, 1);
  EXPECT_EQ(rows[1].image, 0);
  // The dialog shows the same list and follows its check box.
  Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
  a_->ple_StartZeit = 9 * kSecond;
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    EXPECT_EQ(Rows(h), 2);
    CheckDlgButton(h, kSameTime, BST_CHECKED);
    Click(h, kSameTime);
    EXPECT_EQ(Rows(h), 0);
    Click(h, IDOK);
  }));
  EXPECT_EQ(static_cast<uint32_t>(Settings().ObjectReplaceFlags), kTakeOnlySameTracks | kTakeOnlySameTime);
  // A take of another recording is listed unless "only same files" is on.
  ProjektInfo* elsewhere = Ramp("takes-elsewhere", 40 * kSecond);
  MarkerRequest request;
  request.start = 0;
  request.end = 10 * kSecond;
  request.name = "Elsewhere";
  request.mode = kMarkerRequestNew;
  MarkerListEntry* foreign = NewRangeEntry(elsewhere, request);
  ASSERT_NE(foreign, nullptr);
  foreign->ml_Flags |= kRangeFlagOriginalTime;
  foreign->ml_OriginalTime = 10 * kSecond;
  foreign->ml_Created = 3000;
  foreign->ml_RecordTrack = 0;
  a_->ple_StartZeit = 12 * kSecond;
  a_->ple_EndZeit = 18 * kSecond;
  for (const auto& [flags, listed] : {std::pair{0u, true}, std::pair{static_cast<uint32_t>(kTakeOnlySameFiles), false}}) {
    SCOPED_TRACE(flags);
    bool found = false, own = false;
    for (const TakeRow& r : ListTakes(arr_, a_, 2 * kSecond, flags)) {
      found = found || r.take == foreign;
      own = own || r.take == t2_;
    }
    EXPECT_EQ(found, listed);
    EXPECT_TRUE(own) << "the object's own recording is listed either way";
  }
}

// An original time counts samples at its recording's rate: converted to
// the arrangement's rate by the ratio of the two, truncated; a rate of
// its own that is not positive, one equal to the arrangement's or an
// arrangement without a rate keep it as it is.
TEST_F(TakeManagerTest, OriginalTimesAreConvertedFromTheirRecordingsRate) {
  struct Case {
    int32_t projectRate, rate;
    int64_t time, position;
  };
  const Case cases[] = {
      {44100, 22050, 441000, 882000},  // half the rate: twice the samples
      {44100, 88200, 441000, 220500},
      {44100, 96000, 100, 45},          // 45.94 truncated
      {44100, 48000, 1, 0},
      {44100, 1, 3, 132300},            // the smallest rate converted
      {44100, 44100, 441001, 441001},
      {44100, 0, 441001, 441001},
      {44100, -1, 441001, 441001},
      {44100, -22050, 441001, 441001},
      {0, 22050, 441001, 441001},
      {-1, 22050, 441001, 441001},
      {1, 44100, 441000, 10},           // the smallest arrangement rate
  };
  const int32_t saved = arr_->pi_Rate;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " at " << c.rate << " in " << c.projectRate);
    arr_->pi_Rate = c.projectRate;
    EXPECT_EQ(OriginalTimeToPosition(arr_, c.time, c.rate), c.position);
  }
  arr_->pi_Rate = saved;
  EXPECT_EQ(OriginalTimeToPosition(nullptr, 441001, 22050), 441001);
  // "only same time" sees the take's span at its wave's rate: recorded at
  // half the rate, the take from 10 s covers 20 s to 40 s here; a wave
  // without a rate keeps the 10 s to 20 s its samples count.
  struct Span {
    int32_t waveRate;
    int64_t start, end;
    bool listed;
  };
  const Span spans[] = {
      {22050, 20 * kSecond, 40 * kSecond, true},  {22050, 12 * kSecond, 18 * kSecond, false},
      {22050, 20 * kSecond - 1, 30 * kSecond, false}, {22050, 30 * kSecond, 40 * kSecond + 1, false},
      {0, 12 * kSecond, 18 * kSecond, true},      {0, 20 * kSecond, 40 * kSecond, false},
  };
  const int32_t waveRate = wave_->pi_Rate;
  for (const Span& s : spans) {
    SCOPED_TRACE(testing::Message() << s.waveRate << ": " << s.start << ".." << s.end);
    wave_->pi_Rate = s.waveRate;
    a_->ple_StartZeit = s.start;
    a_->ple_EndZeit = s.end;
    const std::vector<TakeRow> rows = ListTakes(arr_, a_, 2 * kSecond, kTakeOnlySameTime | kTakeOnlySameTracks);
    EXPECT_EQ(rows.size(), s.listed ? 2u : 0u);
  }
  wave_->pi_Rate = waveRate;
}

// Each filter box opens as its flag is; a click on any column's title
// sorts by it and marks that title alone; every row shows its text in each
// column; OK keeps the sort and the column widths the user left, which the
// next opening shows.
TEST_F(TakeManagerTest, TheBoxesColumnsAndWidthsShowAndKeepTheirState) {
  int32_t keptWidths[5];
  std::copy(std::begin(Settings().ObjectReplaceColumns), std::begin(Settings().ObjectReplaceColumns) + 5, keptWidths);
  const struct Filter {
    uint32_t flag;
    std::vector<bool> boxes;  // 497 same files, 498 same tracks, 499 same time
  } filters[] = {{kTakeOnlySameFiles, {true, false, false}},
                 {kTakeOnlySameTracks, {false, true, false}},
                 {kTakeOnlySameTime, {false, false, true}},
                 {0, {false, false, false}}};
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.flag);
    Settings().ObjectReplaceFlags = static_cast<int32_t>(f.flag);
    std::vector<bool> boxes;
    std::vector<int> focusAfterClick;
    ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
      for (int id : {497, 498, 499}) boxes.push_back(IsDlgButtonChecked(h, id) == BST_CHECKED);
      // A click on a box hands the focus back to the list, for the keys.
      for (int id : {497, 498, 499}) {
        ::SetFocus(GetDlgItem(h, id));
        Click(h, id);
        focusAfterClick.push_back(::GetDlgCtrlID(::GetFocus()));
        Click(h, id);
      }
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(boxes, f.boxes);
    EXPECT_EQ(focusAfterClick, (std::vector<int>{kList, kList, kList}));
  }
  const auto title = [](HWND h, int column) {
    char text[64] = {};
    LVCOLUMN col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    SendDlgItemMessage(h, kList, LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
    return std::string(text);
  };
  const uint32_t sortBits[] = {kTakeSortName, kTakeSortPosition, kTakeSortLength, kTakeSortFile, kTakeSortRecorded};
  const char* const names[] = {"Name", "Position", "Length", "File", "Recorded"};
  for (int sorted = 0; sorted < 5; ++sorted) {
    SCOPED_TRACE(names[sorted]);
    Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
    std::vector<std::string> titles;
    std::vector<std::string> cells;
    ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
      NMLISTVIEW click{};
      click.hdr.hwndFrom = GetDlgItem(h, kList);
      click.hdr.idFrom = kList;
      click.hdr.code = LVN_COLUMNCLICK;
      click.iSubItem = sorted;
      SendMessage(h, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&click));
      for (int c = 0; c < 5; ++c) titles.push_back(title(h, c));
      for (int row = 0; row < Rows(h); ++row) {
        for (int c = 0; c < 5; ++c) {
          char text[128] = {};
          LVITEM item{};
          item.iSubItem = c;
          item.pszText = text;
          item.cchTextMax = sizeof text;
          SendDlgItemMessage(h, kList, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
          cells.emplace_back(text);
        }
      }
      for (int c = 0; c < 5; ++c) SendDlgItemMessage(h, kList, LVM_SETCOLUMNWIDTH, c, 40 + 10 * c + sorted);
      Click(h, IDOK);
    }));
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(titles[static_cast<size_t>(c)], (c == sorted ? std::string("\xC2\xAB") : " ") + names[c]);
    }
    ASSERT_EQ(cells.size(), 10u) << "two takes of the object's record track";
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_FALSE(cells[i].empty()) << "row " << i / 5 << ", column " << i % 5;
    // The two takes share their original time, length and file and differ
    // in name and creation: a position sort takes a later take before an
    // equal one, the other sorts after it; every row shows its values.
    const char* const top = sorted == 1 ? "Take 2" : "TAKE 1";
    const char* const second = sorted == 1 ? "TAKE 1" : "Take 2";
    EXPECT_EQ(cells[0], top);
    EXPECT_EQ(cells[5], second);
    for (size_t row = 0; row < 2; ++row) {
      EXPECT_EQ(cells[row * 5 + 1], "00:00:10:00") << "row " << row << ": the original time";
      EXPECT_EQ(cells[row * 5 + 2], "00:00:10:00") << "row " << row << ": the length";
      EXPECT_EQ(cells[row * 5 + 3], "takes") << "row " << row << ": the file";
    }
    EXPECT_EQ(static_cast<uint32_t>(Settings().ObjectReplaceFlags), kTakeOnlySameTracks | sortBits[sorted]);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Settings().ObjectReplaceColumns[c], 40 + 10 * c + sorted) << "column " << c;
  }
  std::vector<int> widths;
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    for (int c = 0; c < 5; ++c) widths.push_back(static_cast<int>(SendDlgItemMessage(h, kList, LVM_GETCOLUMNWIDTH, c, 0)));
    Click(h, IDCANCEL);
  }));
  EXPECT_EQ(widths, (std::vector<int>{44, 54, 64, 74, 84}));
  // A width not above 0 is no width kept: the column opens 100 wide. The
  // position and the length are right-aligned.
  const int32_t kept[5] = {0, -5, 1, 60, 0};
  std::copy(std::begin(kept), std::end(kept), std::begin(Settings().ObjectReplaceColumns));
  widths.clear();
  std::vector<int> formats;
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    for (int c = 0; c < 5; ++c) {
      widths.push_back(static_cast<int>(SendDlgItemMessage(h, kList, LVM_GETCOLUMNWIDTH, c, 0)));
      LVCOLUMN col{};
      col.mask = LVCF_FMT;
      SendDlgItemMessage(h, kList, LVM_GETCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
      formats.push_back(col.fmt);
    }
    Click(h, IDCANCEL);
  }));
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 1, 60, 100}));
  EXPECT_EQ(formats, (std::vector<int>{LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT}));
  std::copy(std::begin(keptWidths), std::end(keptWidths), std::begin(Settings().ObjectReplaceColumns));
}

// Sorted by length a new take goes after the items of equal length; by
// recorded time before the items of the same time; without a sort column
// at the end.
TEST_F(TakeManagerTest, InsertIndexFollowsTheSortColumn) {
  const std::vector<TakeRow> all = {{t1_, wave_, 0}, {t2_, wave_, 0}, {u1_, wave_, 0}};
  const std::vector<TakeRow> pair = {{t1_, wave_, 0}, {t2_, wave_, 0}};
  struct Case {
    const std::vector<TakeRow>* rows;
    uint32_t flags;
    MarkerListEntry* take;
    int index;
  };
  const Case cases[] = {
      {&all, kTakeSortLength, u2_, 3},    // every length equal: behind them all
      {&pair, kTakeSortRecorded, u2_, 1},  // created 2000 like t2: before it, behind t1 (1000)
      {&pair, kTakeSortRecorded, u1_, 0},  // created 1000 like t1: before both
      {&pair, kTakeSortName, u1_, 1},      // "Take 1b" between "TAKE 1" and "Take 2", case aside
      {&all, 0, t1_, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(GetTakeInsertIndex(*c.rows, {c.take, wave_, 0}, c.flags), c.index);
  }
}

// Replace: the object plays the chosen take from the same offset, keeps its
// place and length and takes the take's name; OK leaves one undo step.
TEST_F(TakeManagerTest, ReplaceKeepsPlaceAndLengthAndOkIsOneUndoStep) {
  Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
  b_->ple_Flags &= ~kObjectSelected;
  const int undo = arr_->pi_UndoCount;
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    Grab("take-manager");
    ASSERT_EQ(Rows(h), 2);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kOtherObjects)));
    ClickRow(h, 1);
    Click(h, kReplace);
    EXPECT_EQ(a_->ple_SourceInSamples, 12 * kSecond);
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_EQ(SourceOf(a_), (Source{wave_, 12 * kSecond, 12 * kSecond, 12 * kSecond, 18 * kSecond, "Take 2"}));
  EXPECT_EQ(arr_->pi_UndoCount, undo + 1);
}

// With "replace in all selected objects" the object on the other track
// that starts at the same place takes the matching take of the same pass
// (the one recorded within 2 s of the chosen take); Cancel afterwards
// gives both objects back their takes.
TEST_F(TakeManagerTest, CancelRestoresTheOtherObjectsReplacedToo) {
  Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
  const Source a = SourceOf(a_), b = SourceOf(b_);
  const int undo = arr_->pi_UndoCount;
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    CheckDlgButton(h, kOtherObjects, BST_CHECKED);
    ClickRow(h, 1);
    Click(h, kReplace);
    EXPECT_EQ(SourceOf(a_).in, 12 * kSecond);
    EXPECT_EQ(SourceOf(b_).in, 32 * kSecond);
    EXPECT_EQ(SourceOf(b_).name, "Take 2b");
    Click(h, IDCANCEL);
  }));
  Refind();
  EXPECT_EQ(SourceOf(a_), a);
  EXPECT_EQ(SourceOf(b_), b);
  EXPECT_EQ(arr_->pi_UndoCount, undo);
}

// The same pass is a creation time at most 2 s from the chosen take's,
// before or after it; a take further off follows only when no take of the
// pass is there (the first that fits, here "Take 1b").
TEST_F(TakeManagerTest, TheOtherObjectTakesTheTakeRecordedWithinTwoSecondsOfTheChosenOne) {
  Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
  struct Case {
    int64_t created;  // of "Take 2b"; the chosen "Take 2" was made at 2000
    int64_t in;
    const char* name;
  };
  for (const Case& c : {Case{2000, 32 * kSecond, "Take 2b"}, Case{2002, 32 * kSecond, "Take 2b"},
                        Case{1998, 32 * kSecond, "Take 2b"}, Case{2003, 22 * kSecond, "Take 1b"},
                        Case{1997, 22 * kSecond, "Take 1b"}}) {
    SCOPED_TRACE(c.created);
    u2_->ml_Created = c.created;
    ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
      CheckDlgButton(h, kOtherObjects, BST_CHECKED);
      ClickRow(h, 1);
      Click(h, kReplace);
      EXPECT_EQ(SourceOf(b_).in, c.in);
      EXPECT_EQ(SourceOf(b_).name, c.name);
      Click(h, IDCANCEL);
    }));
    Refind();
  }
}

// Replace without a chosen take replaces nothing.
TEST_F(TakeManagerTest, ReplaceWithoutAChosenTakeChangesNothing) {
  const Source a = SourceOf(a_);
  ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
    Click(h, kReplace);
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_EQ(SourceOf(a_), a);
}

// While the take manager is open, the two flags it must run without (0x4
// and 0x8 of the first word) are off; OK or Cancel gives back what the user
// had, the other bits untouched throughout.
TEST_F(TakeManagerTest, TheDialogRunsWithoutItsTwoFlagsAndGivesThemBack) {
  const uint32_t saved = GetSettingsFlags(1);
  const struct {
    uint32_t before;
    int end;
  } cases[] = {{0x4 | 0x8 | 0x100, IDOK}, {0x8, IDCANCEL}, {0x4, IDOK}, {0x100, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before << (c.end == IDOK ? " OK" : " Cancel"));
    SetSettingsFlags(1, (saved & ~0x10Cu) | c.before);
    uint32_t during = 0xFFFFFFFF;
    ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
      during = GetSettingsFlags(1);
      Click(h, c.end);
    }));
    EXPECT_EQ(during & 0x10Cu, c.before & 0x100u);
    EXPECT_EQ(GetSettingsFlags(1) & 0x10Cu, c.before);
  }
  SetSettingsFlags(1, saved);
}

// The statistics lay the takes out at their original times in a new
// arrangement: one track each, or in the short form a new track only for a
// take that overlaps the one before; 999 takes make nothing, 998 are laid out.
TEST_F(TakeManagerTest, StatisticsLayTheTakesOutByTheirOriginalTimes) {
  t2_->ml_OriginalTime = 20 * kSecond;  // after t1's span
  const std::vector<TakeRow> rows = {{t1_, wave_, 0}, {t2_, wave_, 0}, {u1_, wave_, 0}};
  struct Case {
    bool shortForm;
    std::vector<int> tracks;
  };
  const Case cases[] = {{false, {0, 1, 2}}, {true, {0, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortForm);
    const int before = SysBase->sb_PLProjektCount;
    EXPECT_EQ(CreateTakeStatistics(arr_, rows, c.shortForm), 3);
    ASSERT_EQ(SysBase->sb_PLProjektCount, before + 1);
    ProjektInfo* made = ListLastAs<ProjektInfo>(&SysBase->sb_PLProjekts);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->pi_Name).rfind("Statistic", 0), 0u) << made->pi_Name;
    std::vector<int> tracks;
    std::vector<int64_t> starts;
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        tracks.push_back(index);
        starts.push_back(o->ple_StartZeit);
        EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 10 * kSecond);
        EXPECT_EQ(o->ple_PI, wave_);
        EXPECT_EQ(o->ple_Colour, 0xC0C0C0u);
        EXPECT_NE(o->ple_TakeCreated, 0);
      }
    }
    EXPECT_EQ(tracks, c.tracks);
    EXPECT_EQ(made->pi_Mode, c.tracks.back() + 1) << "no track beyond the last take's";
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int64_t>{10 * kSecond, 10 * kSecond, 20 * kSecond}));
  }
  const int before = SysBase->sb_PLProjektCount;
  EXPECT_EQ(CreateTakeStatistics(arr_, std::vector<TakeRow>(999, TakeRow{t1_, wave_, 0}), false), 999);
  EXPECT_EQ(SysBase->sb_PLProjektCount, before);
  // One take fewer is still laid out.
  EXPECT_EQ(CreateTakeStatistics(arr_, std::vector<TakeRow>(998, TakeRow{t1_, wave_, 0}), true), 998);
  EXPECT_EQ(SysBase->sb_PLProjektCount, before + 1);
}

// The dialog's two statistics buttons: "Statistics" gives every take its
// own track, "Short statistics" a new track only for a take that overlaps
// the one before.
TEST_F(TakeManagerTest, TheStatisticsButtonsLayTheTakesOutInTheirForm) {
  constexpr int kStatistics = 4, kShortStatistics = 95;
  t2_->ml_OriginalTime = 20 * kSecond;  // after t1's span
  Settings().ObjectReplaceFlags = static_cast<int32_t>(kTakeOnlySameTracks);
  const struct Case {
    int button;
    int tracks;
  } cases[] = {{kStatistics, 2}, {kShortStatistics, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    frame_->MDIActivate(static_cast<CFrameWnd*>(arr_->pi_Window));  // the last statistics took the front
    const int before = SysBase->sb_PLProjektCount;
    ASSERT_TRUE(SendAnswered(kCmdTakeManager, [&](HWND h) {
      ASSERT_EQ(Rows(h), 2);
      Click(h, c.button);
      Click(h, IDCANCEL);
    }));
    ASSERT_EQ(SysBase->sb_PLProjektCount, before + 1);
    ProjektInfo* made = ListLastAs<ProjektInfo>(&SysBase->sb_PLProjekts);
    int used = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (ListFirst(&t->si_Objects) != nullptr) ++used;
    }
    EXPECT_EQ(used, c.tracks);
  }
  SetActiveProject(arr_);
}

// Laying out the takes marks each one in its wave project in turn; the
// new arrangement's window has the focus, so whatever was active before,
// the new arrangement is the active project afterwards, not a take's wave.
TEST_F(TakeManagerTest, StatisticsLeaveTheNewArrangementActive) {
  ProjektInfo* other = Ramp("other", kSecond);
  const std::vector<TakeRow> rows = {{t1_, wave_, 0}, {u1_, wave_, 0}};
  struct Case {
    const char* name;
    ProjektInfo* before;
  };
  const Case cases[] = {{"the arrangement", arr_}, {"another wave", other}, {"none", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveProject(c.before);
    ASSERT_EQ(CreateTakeStatistics(arr_, rows, false), 2);
    ProjektInfo* made = ListLastAs<ProjektInfo>(&SysBase->sb_PLProjekts);
    EXPECT_EQ(GetActiveProject(), made);
  }
  SetActiveProject(arr_);
}

// To the original recording position: one undo step; an original time 1 s
// before 0 puts the object at 0 with its first second cut away; -1 (none)
// and the place it is at already move nothing; an end past the
// arrangement makes it one second longer than the object's end.
TEST_F(TakeManagerTest, ObjectsMoveToTheirOriginalTime) {
  b_->ple_Flags &= ~kObjectSelected;
  // Without a time of its own (-1) the object goes where its source's take
  // was recorded: 2 s into the take recorded at 10 s is 12 s.
  struct Case {
    int64_t original;
    bool moves;
    int64_t start, end, offset;
    int64_t at = 12 * kSecond;
  };
  const Case cases[] = {
      {-kSecond, true, 0, 5 * kSecond, 3 * kSecond},
      {-1, false, 12 * kSecond, 18 * kSecond, 2 * kSecond},
      {-1, true, 12 * kSecond, 18 * kSecond, 2 * kSecond, 20 * kSecond},
      {-2, true, 0, 6 * kSecond - 2, 2 * kSecond + 2, 20 * kSecond},  // two samples cut
      {12 * kSecond, false, 12 * kSecond, 18 * kSecond, 2 * kSecond},
      {5 * kSecond, true, 5 * kSecond, 11 * kSecond, 2 * kSecond},
      {58 * kSecond, true, 58 * kSecond, 64 * kSecond, 2 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.original << " from " << c.at);
    Refind();
    a_->ple_StartZeit = c.at;
    a_->ple_EndZeit = c.at + 6 * kSecond;
    a_->ple_SourceOffset = 2 * kSecond;
    a_->ple_SourceEnd = 8 * kSecond;
    UpdateObjectDerivedPositions(a_, 3, 0x20000);
    a_->ple_OriginalTime = c.original;
    const int undo = arr_->pi_UndoCount;
    Send(kCmdToOriginalPosition);
    Refind();
    EXPECT_EQ(a_->ple_StartZeit, c.start);
    EXPECT_EQ(a_->ple_EndZeit, c.end);
    EXPECT_EQ(a_->ple_SourceOffset, c.offset);
    EXPECT_EQ(arr_->pi_UndoCount, undo + (c.moves ? 1 : 0));
  }
  EXPECT_EQ(arr_->pi_Length, 65 * kSecond);
}

// Set as the original recording position: the time asked for, in a dialog
// captioned with the object's name, starts at the object's start; OK keeps it with the object's track as its record
// track, so that the object moved away comes back there; Cancel sets none.
TEST_F(TakeManagerTest, SetOriginalPositionIsWhereTheObjectComesBack) {
  b_->ple_Flags &= ~kObjectSelected;
  ASSERT_TRUE(SendAnswered(kCmdSetOriginalPosition, [&](HWND h) { Click(h, IDCANCEL); }));
  Refind();
  EXPECT_EQ(a_->ple_OriginalTime, -1);
  std::string caption;
  ASSERT_TRUE(SendAnswered(kCmdSetOriginalPosition, [&](HWND h) {
    Grab("original-position");
    char text[256] = {};
    GetWindowText(h, text, sizeof text);
    caption = text;
    Click(h, IDOK);
  }));
  ASSERT_NE(a_->ple_Name, nullptr);
  ASSERT_NE(a_->ple_Name[0], '\0');
  EXPECT_EQ(caption, std::string("Original recording position of \"") + a_->ple_Name + "\"");
  Refind();
  EXPECT_EQ(a_->ple_OriginalTime, 12 * kSecond);
  EXPECT_EQ(a_->ple_RecordTrack, 0);
  // Undo takes the position away again (it is part of the object's state).
  Send(kCmdUndo);
  Refind();
  EXPECT_EQ(a_->ple_OriginalTime, -1);
  Send(kCmdRedo);
  Refind();
  ASSERT_EQ(a_->ple_OriginalTime, 12 * kSecond);
  ShiftObject(a_, 3 * kSecond);
  Send(kCmdToOriginalPosition);
  Refind();
  EXPECT_EQ(a_->ple_StartZeit, 12 * kSecond);
  EXPECT_EQ(a_->ple_EndZeit, 18 * kSecond);
}

}  // namespace
}  // namespace rx
