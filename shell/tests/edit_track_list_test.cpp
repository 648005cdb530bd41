// The CD track list window driven offscreen on a wave project with CD
// track starts: names that give marker kinds, ISRC entry and its refusal,
// a refused start, "New track", numbering ISRCs over all tracks and the
// export of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/edit/cd_text.h"
#include "engine/edit/cd_tracks.h"
#include "engine/playback/transport.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/track_list_window.h"

namespace rx {
namespace {

class TrackListTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
    ProjectTest::TearDown();
  }
  ProjektInfo* WithTracks(const std::vector<double>& seconds) {
    ProjektInfo* p = Wave(("tl" + std::to_string(++made_)).c_str(), 60 * 44100);
    for (double s : seconds) AddCdMarker(p, static_cast<int64_t>(s * 44100), 0, "");
    SortMarkersAndNumberCdTracks(p);
    return p;
  }
  HWND Open(ProjektInfo* p) {
    CCursorMan* w = ToggleMarkerManager(p, nullptr, nullptr, 0, nullptr);
    return w != nullptr ? w->GetSafeHwnd() : nullptr;
  }
  static void Type(HWND h, int id, const char* text, bool leave) {
    SetDlgItemText(h, id, text);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, leave ? EN_KILLFOCUS : EN_CHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  static void Select(HWND h, int row) {
    SendDlgItemMessage(h, 112, LB_SETCURSEL, row, 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(112, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, 112)));
  }
  static void Command(HWND h, int id, int code = BN_CLICKED) {
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  int made_ = 0;
};

TEST_F(TrackListTest, ListsTrackStartsAndTakesNamesAndIsrcs) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  AddCdMarker(p, 5 * 44100, 2, "a pause");
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCOUNT, 0, 0), 3);
  Select(h, 1);
  MarkerListEntry* second = CdTrackStarts(p)[1];
  Type(h, 101, "bar", false);
  EXPECT_STREQ(second->ml_Name, "bar");
  EXPECT_NE(second->ml_TypeBits & kMarkerBarKind, 0u);
  Type(h, 101, "Quarter", false);
  EXPECT_NE(second->ml_TypeBits & kMarkerBarKind, 0u);  // unchanged
  EXPECT_EQ(second->ml_TypeBits & kMarkerQuarterKind, 0u);

  Type(h, 104, "deabc0500001", true);
  EXPECT_STREQ(second->ml_Isrc, "DEABC0500001");
  EXPECT_EQ(GetDlgItemString(h, 104), "DEABC0500001");
  const size_t before = bridge_->bridge.Questions().size();
  Type(h, 104, "DE-ABC-0500001", true);
  const auto asked = bridge_->bridge.Questions();
  ASSERT_EQ(asked.size(), before + 1);
  EXPECT_EQ(asked.back().text.rfind("Illegal ISRC !", 0), 0u) << asked.back().text;
  EXPECT_STREQ(second->ml_Isrc, "DEABC0500001");      // the old code kept
  EXPECT_EQ(GetDlgItemString(h, 104), "DE-ABC-0500001");  // the text left to mend

  // Numbering from the field over all tracks: command 39774 (+100 each).
  Type(h, 104, "DEABC0500001", true);
  SendMessage(h, WM_COMMAND, 39774, 0);
  std::vector<std::string> isrcs;
  for (MarkerListEntry* m : CdTrackStarts(p)) isrcs.emplace_back(m->ml_Isrc);
  EXPECT_EQ(isrcs, (std::vector<std::string>{"DEABC0500001", "DEABC0500101", "DEABC0500201"}));

  ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "track-list-window");
}

// The selected track's start is shown in the project's own rate: ten
// seconds in are ten seconds at 48 and at 22.05 kHz as at 44.1 kHz.
TEST_F(TrackListTest, TheStartFieldCountsInTheProjectsRate) {
  std::vector<std::string> shown;
  for (const int rate : {44100, 48000, 22050}) {
    SCOPED_TRACE(rate);
    ProjektInfo* p = Wave(("tlrate" + std::to_string(rate)).c_str(), 60 * static_cast<int64_t>(rate), rate);
    for (const int64_t at : {int64_t{0}, 10 * static_cast<int64_t>(rate)}) AddCdMarker(p, at, 0, "");
    SortMarkersAndNumberCdTracks(p);
    HWND h = Open(p);
    ASSERT_NE(h, nullptr);
    Select(h, 1);
    shown.push_back(GetDlgItemString(h, 102));
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "00:00:10.000");
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_EQ(shown[2], shown[0]);
}

// Every command of the apply menu reaches every track start, the last one
// too: the ISRC numbered on by its step or copied, each state set (and
// cleared) by its box, and the three states together; sent as a command
// and chosen from the menu under the button.
// The CD text fields beside the list store into the selected track's
// marker as they change: the edits at each change, the genre box when an
// entry is chosen (its number too) and when a genre is typed, not at its
// other notifications.
TEST_F(TrackListTest, EachCdTextFieldStoresIntoTheSelectedTrackAsItChanges) {
  ProjektInfo* p = WithTracks({0.0, 10.0});
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  Select(h, 1);
  MarkerListEntry* second = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]);
  ASSERT_NE(second, nullptr);
  second = ListNextAs(second);
  ASSERT_NE(second, nullptr);
  constexpr int kArtist = 930, kAlbum = 111, kYear = 110, kGenre = 487;
  auto cd = [&]() -> const MarkerCdExtension& {
    static const MarkerCdExtension none{};
    return second->ml_CdExt != nullptr ? *second->ml_CdExt : none;
  };
  Type(h, kArtist, "The Shellac Trio", false);
  Type(h, kAlbum, "Live at the Palais", false);
  Type(h, kYear, "1931", false);
  EXPECT_STREQ(cd().artist, "The Shellac Trio");
  EXPECT_STREQ(cd().album, "Live at the Palais");
  EXPECT_STREQ(cd().year, "1931");
  ASSERT_GT(SendDlgItemMessage(h, kGenre, CB_GETCOUNT, 0, 0), 4);
  const struct {
    const char* what;
    int code;
    int choose;         // the entry chosen first, -1 a typed text
    bool stored;
  } cases[] = {
      {"an entry chosen", CBN_SELCHANGE, 3, true},
      {"the first entry chosen", CBN_SELCHANGE, 0, true},
      {"a genre typed", CBN_EDITCHANGE, -1, true},
      {"the list dropped down", CBN_DROPDOWN, 4, false},
      {"the box left", CBN_KILLFOCUS, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.choose >= 0) {
      SendDlgItemMessage(h, kGenre, CB_SETCURSEL, c.choose, 0);
    } else {
      SendDlgItemMessage(h, kGenre, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetDlgItemText(h, kGenre, "Tango nuevo");
    }
    // Only the notification below may store.
    SetMarkerCdGenre(second, "before", 99);
    const std::string shown = GetDlgItemString(h, kGenre);
    Command(h, kGenre, c.code);
    EXPECT_EQ(std::string(cd().genre), c.stored ? shown : std::string("before"));
    if (c.stored) {
      EXPECT_EQ(static_cast<int>(cd().genreNumber), c.choose >= 0 ? c.choose : kNoId3Genre);
    }
  }
}

// Selecting a row shows that track's every field and its three boxes; each
// box then sets and clears its own bit of the track only.
TEST_F(TrackListTest, ASelectedTrackShowsItsFieldsAndEachBoxStoresItsOwnBit) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  const struct Track {
    const char *name, *artist, *album, *year, *genre, *isrc, *start;
    uint32_t bits;
  } tracks[] = {
      {"Intro", "Ann", "First", "1901", "Blues", "DEABC0500001", "00:00:00.000", kMarkerPreEmphasis},
      {"Verse", "Ben", "Second", "1902", "Jazz", "DEABC0500002", "00:00:10.000", kMarkerCopyProtection},
      {"Coda", "Cy", "Third", "1903", "Tango", "DEABC0500003", "00:00:20.000", kMarkerSecondGeneration},
  };
  const std::vector<MarkerListEntry*> starts = CdTrackStarts(p);
  ASSERT_EQ(starts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    MarkerListEntry* m = starts[i];
    SetMarkerName(m, tracks[i].name);
    SetMarkerCdArtist(m, tracks[i].artist);
    SetMarkerCdAlbum(m, tracks[i].album);
    SetMarkerCdYear(m, tracks[i].year);
    SetMarkerCdGenre(m, tracks[i].genre, kNoId3Genre);
    std::snprintf(m->ml_Isrc, sizeof m->ml_Isrc, "%s", tracks[i].isrc);
    m->ml_TypeBits |= tracks[i].bits;
  }
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  const struct Box {
    int id;
    uint32_t bit;
  } boxes[] = {{485, kMarkerPreEmphasis}, {484, kMarkerCopyProtection}, {486, kMarkerSecondGeneration}};
  for (int row : {2, 0, 1}) {
    SCOPED_TRACE(row);
    const Track& t = tracks[row];
    Select(h, row);
    EXPECT_EQ(GetDlgItemString(h, 101), t.name);
    EXPECT_EQ(GetDlgItemString(h, 930), t.artist);
    EXPECT_EQ(GetDlgItemString(h, 111), t.album);
    EXPECT_EQ(GetDlgItemString(h, 110), t.year);
    EXPECT_EQ(GetDlgItemString(h, 487), t.genre);
    EXPECT_EQ(GetDlgItemString(h, 104), t.isrc);
    EXPECT_EQ(GetDlgItemString(h, 102), t.start);
    for (const Box& b : boxes) {
      EXPECT_EQ(IsDlgButtonChecked(h, b.id) == BST_CHECKED, b.bit == t.bits) << b.id;
    }
  }
  // Row 1 stays selected: each box turned round stores into it alone.
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.id);
    const bool was = (starts[1]->ml_TypeBits & b.bit) != 0;
    const uint32_t others[2] = {starts[0]->ml_TypeBits, starts[2]->ml_TypeBits};
    const uint32_t rest = starts[1]->ml_TypeBits & ~b.bit;
    CheckDlgButton(h, b.id, was ? BST_UNCHECKED : BST_CHECKED);
    Command(h, b.id);
    EXPECT_EQ((starts[1]->ml_TypeBits & b.bit) != 0, !was);
    EXPECT_EQ(starts[1]->ml_TypeBits & ~b.bit, rest);
    EXPECT_EQ(starts[0]->ml_TypeBits, others[0]);
    EXPECT_EQ(starts[2]->ml_TypeBits, others[1]);
  }
}

TEST_F(TrackListTest, EveryApplyCommandReachesEveryTrackStart) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  const uint32_t kStates = kMarkerPreEmphasis | kMarkerCopyProtection | kMarkerSecondGeneration;
  const struct Case {
    int command;
    bool boxes;  // the three boxes ticked (else cleared) before the command
    std::vector<std::string> isrcs;
    uint32_t states;  // on every track start afterwards
  } cases[] = {
      {39766, false, {"DEABC0500001", "DEABC0500002", "DEABC0500003"}, 0},
      {39773, false, {"DEABC0500001", "DEABC0500011", "DEABC0500021"}, 0},
      {39774, false, {"DEABC0500001", "DEABC0500101", "DEABC0500201"}, 0},
      {39775, false, {"DEABC0500001", "DEABC0501001", "DEABC0502001"}, 0},
      {39767, false, {"DEABC0500001", "DEABC0500001", "DEABC0500001"}, 0},
      {39768, true, {"DEABC0500001", "", ""}, kMarkerPreEmphasis},
      {39769, true, {"DEABC0500001", "", ""}, kMarkerCopyProtection},
      {39770, true, {"DEABC0500001", "", ""}, kMarkerSecondGeneration},
      {5, true, {"DEABC0500001", "", ""}, kStates},
      {5, false, {"DEABC0500001", "", ""}, 0},
  };
  // The items of the apply menu, top down.
  const int menu[] = {39766, 39773, 39774, 39775, 39767, 39768, 39769, 39770, 5};
  for (const bool fromMenu : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + (c.boxes ? " ticked" : " cleared") + (fromMenu ? ", from the menu" : ""));
    for (MarkerListEntry* m : CdTrackStarts(p)) {
      m->ml_Isrc[0] = '\0';
      m->ml_TypeBits = c.boxes ? m->ml_TypeBits & ~kStates : m->ml_TypeBits | kStates;
    }
    Select(h, 0);
    Type(h, 104, "DEABC0500001", true);
    for (int id : {485, 484, 486}) CheckDlgButton(h, id, c.boxes ? BST_CHECKED : BST_UNCHECKED);
    if (fromMenu) {
      // The button's menu, its item reached with the arrow keys.
      const int item = static_cast<int>(std::find(std::begin(menu), std::end(menu), c.command) - std::begin(menu));
      ui::testing::ModalGuard user([&](HWND) {
        for (int i = 0; i <= item; ++i) ui::testing::Key(VK_DOWN);
        ui::testing::Key(VK_RETURN);
      });
      Command(h, 169);
      EXPECT_EQ(user.loopsStarted(), 1);
    } else {
      SendMessage(h, WM_COMMAND, c.command, 0);
    }
    std::vector<std::string> isrcs;
    for (MarkerListEntry* m : CdTrackStarts(p)) isrcs.emplace_back(m->ml_Isrc);
    EXPECT_EQ(isrcs, c.isrcs);
    // A state command sets its own bit from its box; the others stay as they were.
    const uint32_t touched = c.command == 39768 ? kMarkerPreEmphasis
                             : c.command == 39769 ? kMarkerCopyProtection
                             : c.command == 39770 ? kMarkerSecondGeneration
                             : c.command == 5     ? kStates
                                                  : 0;
    const uint32_t untouched = c.boxes ? 0 : kStates;
    int track = 0;
    for (MarkerListEntry* m : CdTrackStarts(p)) {
      EXPECT_EQ(m->ml_TypeBits & kStates, (c.states & touched) | (untouched & ~touched)) << "track " << ++track;
    }
  }
}

// Each kind box cleared alone is the only one cleared when the window
// opens again (each has a bit of its own in the filter word), and ticked
// again it is shown ticked.
TEST_F(TrackListTest, EachKindBoxKeepsItsOwnStateAcrossOpenings) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  const int boxes[] = {3986, 3991, 3987, 3988, 3989, 3990};
  const auto reopen = [&] {
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
    return Open(p);
  };
  const auto shown = [&](HWND h) {
    std::vector<bool> out;
    for (int id : boxes) out.push_back(IsDlgButtonChecked(h, id) == BST_CHECKED);
    return out;
  };
  HWND h = reopen();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(shown(h), std::vector<bool>(6, true));
  for (size_t i = 0; i < std::size(boxes); ++i) {
    SCOPED_TRACE(boxes[i]);
    CheckDlgButton(h, boxes[i], BST_UNCHECKED);
    Command(h, boxes[i]);
    h = reopen();
    ASSERT_NE(h, nullptr);
    std::vector<bool> want(6, true);
    want[i] = false;
    EXPECT_EQ(shown(h), want);
    CheckDlgButton(h, boxes[i], BST_CHECKED);
    Command(h, boxes[i]);
    h = reopen();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(shown(h), std::vector<bool>(6, true));
  }
}

TEST_F(TrackListTest, NewTrackAndARefusedStart) {
  ProjektInfo* p = WithTracks({10});
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 11 * 44100;
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  Command(h, 170);
  const auto tracks = CdTrackStarts(p);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[1]->ml_Position, AlignToCdFrame(p, 15 * 44100, false));
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCOUNT, 0, 0), 2);
  // The new track is selected; a start 1 s from the first is refused and
  // the old one shown again.
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCURSEL, 0, 0), 1);
  const std::string shown = GetDlgItemString(h, 102);
  Type(h, 102, "00:00:11.000", true);
  EXPECT_EQ(tracks[1]->ml_Position, AlignToCdFrame(p, 15 * 44100, false));
  EXPECT_EQ(GetDlgItemString(h, 102), shown);
}

TEST_F(TrackListTest, ExportHoldsTheHeaderBlocksAndTheRows) {
  ProjektInfo* empty = WithTracks({});
  HWND h = Open(empty);
  ASSERT_NE(h, nullptr);
  CCursorMan* w = MarkerManagerWindow();
  const std::string text = w->ExportText();
  const std::string tail =
      "*********************************************************\r\nType\tStart Time\tName\r\n"
      "*********************************************************\r\n\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_NE(text.find(" - Marker List   \t\t\t"), std::string::npos);
  const std::string path = w->ExportToFile();
  ASSERT_FALSE(path.empty());
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), text);
  // A second toggle closes the window.
  EXPECT_EQ(ToggleMarkerManager(empty, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(MarkerManagerWindow(), nullptr);
}

// "Play" starts at the selected track: the cursor goes to its start first.
TEST_F(TrackListTest, PlayFromATrackPutsTheCursorAtItsStart) {
  ProjektInfo* p = WithTracks({2, 10});
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 30 * 44100;
  HWND h = Open(p);
  ASSERT_NE(h, nullptr);
  Select(h, 1);
  Command(h, 173);
  const int64_t left = p->pi_RangeInfo.ri_Left, right = p->pi_RangeInfo.ri_Right;
  if (GetPlayingProjekt() != nullptr) (void)StopPlayback(17);
  EXPECT_EQ(left, CdTrackStarts(p)[1]->ml_Position);
  EXPECT_EQ(right, left);
}

}  // namespace
}  // namespace rx
