// The object manager opened by its menu command on an arrangement of three
// tracks (the first empty): the list shows the tracks that have objects,
// rows selected in it select the objects, the search selects by text, and
// the export writes the list's text file in its exact bytes and hands it to
// the desktop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/time_texts.h"
#include "engine/edit/relink.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/core_test_util.h"
#include "engine/tests/edit_object_util.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/shell.h"
#include "shell/objecteditor/object_manager.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

enum : int { kList = 207, kSearch = 268, kSearchText = 269, kPlay = 101, kGoTo = 686, kExport = 39136 };

std::string ListRow(HWND h, int row) {
  const LRESULT n = SendDlgItemMessage(h, kList, LB_GETTEXTLEN, row, 0);
  if (n < 0) return "<none>";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(h, kList, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ObjectManagerTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    source_ = Ramp("om-src", 400000);
    arr_ = Windowed(Arrangement("om-arr", 3, 44100, 400000));
    // Track 1 empty; track 2 "Drums" with Intro, INTRO TAKE and Verse;
    // track 3 "Bass" with a short name.
    intro_ = Object(1, 0, "Intro");
    introTake_ = Object(1, 44100, "INTRO TAKE");
    verse_ = Object(1, 88200, "Verse");
    bass_ = Object(2, 132300, "Bas");
    std::strcpy(GetTrackByIndex(arr_, 1)->si_TrackName, "Drums");
    std::strcpy(GetTrackByIndex(arr_, 2)->si_TrackName, "Bass");
    verse_->ple_Flags |= kObjectSelected;
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      opened_.push_back(argv);
      return 42u;
    });
  }
  void TearDown() override {
    ui::win::SetDesktopLauncher({});
    MenuDialogTest::TearDown();
  }
  PlayListEntry* Object(int track, int64_t at, const char* name) {
    PlayListEntry* o = edittest::PlaceObject(arr_, source_, track, at, 0, 30000, false);
    EXPECT_NE(o, nullptr);
    SetObjectName(o, name);
    return o;
  }
  PlayListEntry* Obj(int i) const { return std::vector<PlayListEntry*>{intro_, introTake_, verse_, bass_}.at(static_cast<size_t>(i)); }
  static bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }
  static bool Sel(HWND h, int row) { return SendDlgItemMessage(h, kList, LB_GETSEL, row, 0) > 0; }
  bool Open(std::function<void(HWND)> act) { return SendAnswered(kCmdObjectManager, std::move(act)); }

  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  PlayListEntry* intro_ = nullptr;
  PlayListEntry* introTake_ = nullptr;
  PlayListEntry* verse_ = nullptr;
  PlayListEntry* bass_ = nullptr;
  std::vector<std::vector<std::string>> opened_;
};

// The list starts with the empty row before the second track's header (the
// first track has no objects), one row per object with its time, name and
// file; the arrangement's selection shows in the list.
TEST_F(ObjectManagerTest, ListShowsTracksWithObjectsAndTheSelection) {
  ASSERT_TRUE(Open([&](HWND h) {
    Grab("object-manager");
    ASSERT_EQ(SendDlgItemMessage(h, kList, LB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(ListRow(h, 0), "");
    EXPECT_EQ(ListRow(h, 1), "Track 2  (Drums)");
    const std::string file = GetObjectFileName(intro_);
    EXPECT_EQ(ListRow(h, 2), FormatTimeCode(arr_, 0, false) + "    Intro \t" + file);
    EXPECT_EQ(ListRow(h, 4), FormatTimeCode(arr_, 88200, false) + "    Verse \t" + file);
    EXPECT_EQ(ListRow(h, 5), "");
    EXPECT_EQ(ListRow(h, 6), "Track 3  (Bass)");
    EXPECT_EQ(SendDlgItemMessage(h, kList, LB_GETITEMDATA, 1, 0), 0);
    EXPECT_EQ(SendDlgItemMessage(h, kList, LB_GETITEMDATA, 7, 0), reinterpret_cast<LRESULT>(bass_));
    EXPECT_TRUE(Sel(h, 4));
    EXPECT_FALSE(Sel(h, 2));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, kPlay)));
    Click(h, IDOK);
  }));
}

// Rows selected in the list select the same objects in the arrangement at
// once, while the dialog is open; with none selected Play and Go to are
// off and Play does nothing.
TEST_F(ObjectManagerTest, ListSelectionIsTheArrangementSelection) {
  ASSERT_TRUE(Open([&](HWND h) {
    HWND list = GetDlgItem(h, kList);
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, 7);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(Selected(bass_));
    EXPECT_FALSE(Selected(verse_));
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_FALSE(Selected(bass_));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kPlay)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, kGoTo)));
    const uint32_t mode = arr_->pi_PlayMode;
    Click(h, kPlay);
    EXPECT_EQ(arr_->pi_PlayMode, mode);
    Click(h, IDOK);
  }));
}

// "intro" selects Intro and INTRO TAKE and nothing else; header and empty
// rows stay unselected; an empty text selects every object.
TEST_F(ObjectManagerTest, SearchSelectsTheObjectsWhoseRowHoldsTheText) {
  ASSERT_TRUE(Open([&](HWND h) {
    Type(h, kSearchText, "intro");
    Click(h, kSearch);
    EXPECT_TRUE(Selected(intro_));
    EXPECT_TRUE(Selected(introTake_));
    EXPECT_FALSE(Selected(verse_));
    EXPECT_FALSE(Selected(bass_));
    EXPECT_FALSE(Sel(h, 0));
    EXPECT_FALSE(Sel(h, 1));
    Type(h, kSearchText, "");
    Click(h, kSearch);
    for (const PlayListEntry* o : {intro_, introTake_, verse_, bass_}) EXPECT_TRUE(Selected(o));
    EXPECT_FALSE(Sel(h, 5));
    Click(h, IDOK);
  }));
  EXPECT_EQ(CurrentObjectManager(), nullptr);
}

// Play over the selected objects of every track: the range starts at the
// earliest start, wherever in the track lists it lies, on all channels,
// and the arrangement plays its objects in sequence; the play start, as
// the space bar's, leaves the cursor at the range's start.
TEST_F(ObjectManagerTest, PlayRangesTheSelectedObjectsOfEveryTrackOnAllChannels) {
  // Objects by their place: 0 Intro, 1 INTRO TAKE, 2 Verse (track 2), 3 Bas (track 3).
  const struct Case {
    const char* what;
    std::vector<int> selected;
    int first;
  } cases[] = {
      {"one object", {2}, 2},
      {"the first and the last of a track", {0, 2}, 0},
      {"across two tracks", {1, 3}, 1},
      {"the last track only", {3}, 3},
      {"every object", {0, 1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) Obj(i)->ple_Flags &= ~kObjectSelected;
    for (int i : c.selected) Obj(i)->ple_Flags |= kObjectSelected;
    SetRange(arr_, 77, 99);
    arr_->pi_RangeInfo.ri_StartChannel = 0;
    arr_->pi_RangeInfo.ri_EndChannel = 1;
    arr_->pi_PlayMode = 0;
    ASSERT_TRUE(Open([&](HWND h) {
      Click(h, kPlay);
      EXPECT_EQ(arr_->pi_RangeInfo.ri_Left, Obj(c.first)->ple_StartZeit);
      EXPECT_EQ(arr_->pi_RangeInfo.ri_Right, Obj(c.first)->ple_StartZeit);
      EXPECT_EQ(arr_->pi_RangeInfo.ri_StartChannel, -1);
      EXPECT_EQ(arr_->pi_RangeInfo.ri_EndChannel, -1);
      EXPECT_EQ(arr_->pi_PlayMode & 0xFFu, 8u);
      (void)StopPlayback(0);
      Click(h, IDOK);
    }));
  }
}

// Playback steps the list on: the row with the caret loses its selection
// and the row after it gets it, and the objects follow; the last row has
// none after it and leaves nothing selected.
TEST_F(ObjectManagerTest, TheListStepsOnFromTheCaretRow) {
  const struct Case {
    int caret;
    int before, after;  // objects by their place; after -1: nothing selected
  } cases[] = {{2, 0, 1}, {3, 1, 2}, {7, 3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    ASSERT_TRUE(Open([&](HWND h) {
      HWND list = GetDlgItem(h, kList);
      SendMessage(list, LB_SETSEL, FALSE, -1);
      SendMessage(list, LB_SETSEL, TRUE, c.caret);
      SendMessage(list, LB_SETCARETINDEX, c.caret, FALSE);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      ASSERT_TRUE(Selected(Obj(c.before)));
      AdvanceObjectManagerSelection();
      EXPECT_FALSE(Sel(h, c.caret));
      for (int i = 0; i < 4; ++i) EXPECT_EQ(Selected(Obj(i)), i == c.after) << i;
      if (c.after >= 0) {
        EXPECT_TRUE(Sel(h, c.caret + 1));
      }
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, kPlay)) != FALSE, c.after >= 0);
      Click(h, IDOK);
    }));
  }
  // Without an open manager nothing is stepped.
  verse_->ple_Flags |= kObjectSelected;
  AdvanceObjectManagerSelection();
  EXPECT_TRUE(Selected(verse_));
}

// The search field takes at most 260 characters.
TEST_F(ObjectManagerTest, TheSearchTextHoldsAtMost260Characters) {
  ASSERT_TRUE(Open([&](HWND h) {
    EXPECT_EQ(SendDlgItemMessage(h, kSearchText, EM_GETLIMITTEXT, 0, 0), 260);
    Click(h, IDOK);
  }));
}

// Go to: the cursor at the first selected object's start.
TEST_F(ObjectManagerTest, GoToPutsTheCursorAtTheObject) {
  SetRange(arr_, 5, 500);
  ASSERT_TRUE(Open([&](HWND h) {
    Click(h, kGoTo);
    Click(h, IDOK);
  }));
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Left, 88200);
  EXPECT_EQ(arr_->pi_RangeInfo.ri_Right, 88200);
}

// The export's bytes: the golden file with the project's and the source's
// paths put in; CR LF, the star block, tabs, names padded to the track's
// longest, an extra tab for a track whose names are shorter than 7.
TEST_F(ObjectManagerTest, ExportWritesTheGoldenListAndOpensIt) {
  std::string path;
  ASSERT_TRUE(Open([&](HWND h) {
    Click(h, kExport);
    Click(h, IDOK);
  }));
  ASSERT_EQ(opened_.size(), 1u);
  ASSERT_EQ(opened_[0].size(), 2u);
  EXPECT_EQ(opened_[0][0], "xdg-open");
  path = opened_[0][1];
  std::string golden = ReadFile(RX_SOURCE_DIR + "/shell/tests/data/object_list.txt");
  ASSERT_FALSE(golden.empty());
  const auto put = [&](const std::string& mark, const std::string& text) {
    for (size_t at = golden.find(mark); at != std::string::npos; at = golden.find(mark, at + text.size())) {
      golden.replace(at, mark.size(), text);
    }
  };
  put("@PROJECT@", projectfile::ProjektFilePath(arr_));
  put("@SOURCE@", GetObjectFileName(intro_));
  EXPECT_EQ(ReadFile(path), golden);
}

// Names shorter than seven letters get a second tab before the file, so
// that the file column stays apart from the name column; seven and more
// do not. Every name of a track is padded to its longest.
TEST_F(ObjectManagerTest, ShortNamesGetASecondTabBeforeTheFile) {
  const struct Case {
    const char* longest;
    bool secondTab;
  } cases[] = {{"Sixsix", true}, {"Seven77", false}, {"Eight888", false}, {"Five5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longest);
    SetObjectName(bass_, c.longest);
    const std::string list = FormatObjectList(arr_);
    const std::string line = FormatTimeCode(arr_, 132300, false) + " \t" + c.longest + " \t" +
                             (c.secondTab ? "\t" : "") + "\"" + GetObjectFileName(bass_) + "\"\r\n";
    EXPECT_NE(list.find(line), std::string::npos) << list;
  }
}

// An export the disk cannot take (full, or a folder where the list's file
// would go) is told with the file's name and nothing half-written is handed
// to the desktop.
TEST_F(ObjectManagerTest, AnExportThatCannotBeWrittenIsToldAndNotOpened) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "om-export-fails";
  struct Case {
    const char* name;
    void (*block)(const fs::path& file);
  } cases[] = {
      {"a full disk", [](const fs::path& file) { fs::create_symlink("/dev/full", file); }},
      {"a folder in the file's place", [](const fs::path& file) { fs::create_directories(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::snprintf(arr_->pi_Folder, sizeof arr_->pi_Folder, "%s/", folder.c_str());
    std::snprintf(arr_->pi_Name, sizeof arr_->pi_Name, "om-arr.VIP");
    c.block(folder / "om-arr.txt");
    coretest::ScopedBridge bridge;
    opened_.clear();
    ASSERT_TRUE(Open([&](HWND h) {
      Click(h, kExport);
      Click(h, IDOK);
    }));
    EXPECT_TRUE(opened_.empty());
    ASSERT_FALSE(bridge.bridge.Questions().empty());
    EXPECT_NE(bridge.bridge.Questions().back().text.find((folder / "om-arr.txt").string()), std::string::npos);
    EXPECT_NE(bridge.bridge.Questions().back().text.find("could not be written"), std::string::npos);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace rx
