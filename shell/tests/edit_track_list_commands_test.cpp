// The CD track list opened from its menu command in a project window:
// a track deleted with its audio (and undone), delete all with a kind
// hidden, the marker list input with its automatic names, and the CD-Text
// editor on the selected track with its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/core/lists.h"
#include "engine/edit/cd_text.h"
#include "engine/edit/cd_tracks.h"
#include "engine/edit/edit_notify.h"
#include "engine/periphery/cd_rules.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "io/cd/cd_layout.h"
#include "engine/tests/edit_object_util.h"
#include "shell/editdialogs/track_list_window.h"
#include "shell/services/record_options.h"
#include "engine/services/settings_flags.h"
#include "shell/tests/menu_dialog_fixture.h"
#include "shell/view/markers.h"
#include "platform/base/strings.h"
#include "platform/testing/test_env.h"
#include "platform/testing/scratch_folder.h"

// After the engine's headers: Qt defines names of their records as macros.
#include <QImage>

namespace rx {
namespace {

class TrackListCommandsTest : public MenuDialogTest {
 protected:
  // Each test meets the delete question as a fresh start does, whatever an
  // earlier one answered to "don't ask again".
  void SetUp() override {
    MenuDialogTest::SetUp();
    AskAgainBeforeTrackDelete();
  }
  void TearDown() override {
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
    ui::testing::Pump();
    MenuDialogTest::TearDown();
  }
  ProjektInfo* WithTracks(const char* name, const std::vector<int>& seconds) {
    ProjektInfo* p = Windowed(Ramp(name, 60 * 44100));
    for (int s : seconds) AddCdMarker(p, static_cast<int64_t>(s) * 44100, 0, "");
    SortMarkersAndNumberCdTracks(p);
    return p;
  }
  HWND OpenList() {
    Send(kCmdMarkerManager);
    CCursorMan* w = MarkerManagerWindow();
    return w != nullptr ? w->GetSafeHwnd() : nullptr;
  }
  static void Select(HWND h, int row) {
    SendDlgItemMessage(h, 112, LB_SETCURSEL, row, 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(112, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, 112)));
  }
  static std::vector<int64_t> Starts(ProjektInfo* p) {
    std::vector<int64_t> out;
    for (MarkerListEntry* m : CdTrackStarts(p)) out.push_back(m->ml_Position);
    return out;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The question before a track goes names its buttons in the program's
// language. (Before the test that ticks the box: the question stays off
// for the rest of the run then.)
TEST_F(TrackListCommandsTest, TheDeleteQuestionsButtonsSpeakTheProgramsLanguage) {
  ProjektInfo* p = WithTracks("tdelde", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  const std::string saved = platform::StringTableLanguage();
  struct Case {
    const char* language;
    std::vector<std::string> captions;
  };
  for (const Case& c : {Case{"en", {"Delete", "Cancel"}}, Case{"de", {"L\xc3\xb6schen", "Abbrechen"}}}) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::SetStringTableLanguage(c.language));
    bridge_->bridge.ClearQuestions();
    Select(h, 1);
    bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
    Click(h, 166);
    const auto asked = bridge_->bridge.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].captions, c.captions);
    EXPECT_EQ(p->pi_Length, 60 * 44100);
  }
  (void)platform::SetStringTableLanguage(saved);
}

TEST_F(TrackListCommandsTest, DeleteTrackCutsItsAudioAfterTheQuestionAndUndoBringsItBack) {
  ProjektInfo* p = WithTracks("tdel", {0, 10, 20});
  const std::vector<int16_t> original = Values(p);
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(SendDlgItemMessage(h, 112, LB_GETCOUNT, 0, 0), 3);
  // Cancel: nothing goes.
  Select(h, 1);
  bridge_->bridge.QueueRequesterAnswer(1);
  Click(h, 166);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Shall Track 2 () and its audio material be removed from the project ?");
  EXPECT_EQ(p->pi_Length, 60 * 44100);
  EXPECT_EQ(Starts(p).size(), 3u);
  // Delete: the ten seconds of track 2 go, track 3 moves up and is selected.
  Select(h, 1);
  Click(h, 166);
  EXPECT_EQ(p->pi_Length, 50 * 44100);
  EXPECT_EQ(Starts(p), (std::vector<int64_t>{0, 10 * 44100}));
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(p->pi_CurrentMarker, CdTrackStarts(p)[1]);
  const std::vector<int16_t> cut = Values(p);
  ASSERT_EQ(cut.size(), original.size() - 10 * 44100);
  EXPECT_EQ(cut[10 * 44100], original[20 * 44100]);  // what followed the track
  Send(32968);
  EXPECT_EQ(Values(p), original);
  EXPECT_EQ(Starts(p), (std::vector<int64_t>{0, 10 * 44100, 20 * 44100}));
  SendMessage(h, kRefreshTrackListMessage, 0, 0);
  // A named track is named in the question; ticking the box stops asking.
  SetMarkerName(CdTrackStarts(p)[0], "Intro");
  Select(h, 0);
  const size_t asked = Messages().size();
  bridge_->bridge.QueueRequesterAnswer(1, true);
  Click(h, 166);
  ASSERT_EQ(Messages().size(), asked + 1);
  EXPECT_NE(Messages().back().find("Track 1 ( \"Intro\")"), std::string::npos) << Messages().back();
  Select(h, 0);
  Click(h, 166);
  EXPECT_EQ(Messages().size(), asked + 1);  // not asked again
  EXPECT_LT(p->pi_Length, 60 * 44100);
}

TEST_F(TrackListCommandsTest, DeleteAllLeavesTheHiddenKindsAndTheBoxStopsTheQuestion) {
  ProjektInfo* p = WithTracks("tall", {0, 10, 20});
  AddCdMarker(p, 15 * 44100, 2, "a pause");
  ASSERT_NE(SetMarker(p, 5, 30 * 44100), nullptr);
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  // The pause box cleared: pauses are hidden from the list and from the deletion.
  CheckDlgButton(h, 3990, BST_UNCHECKED);
  Click(h, 3990);
  bridge_->bridge.QueueRequesterAnswer(0, true);
  Click(h, 167);
  EXPECT_EQ(Messages().back(), "Would you delete all markers ?");
  std::vector<std::string> left;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    left.push_back(m->ml_Name != nullptr ? m->ml_Name : "");
  }
  EXPECT_EQ(left, std::vector<std::string>{"a pause"});
  EXPECT_TRUE(SettingsFlag(3, kFlags3NoDeleteAllQuestion));
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
  CheckDlgButton(h, 3990, BST_CHECKED);
  Click(h, 3990);
}

// In an arrangement, Delete all also takes the markers standing behind the
// last object.
TEST_F(TrackListCommandsTest, DeleteAllInAnArrangementTakesTheMarkersBehindItsLastObject) {
  ProjektInfo* source = Ramp("tdasrc", 10 * 44100);
  ProjektInfo* p = Windowed(Arrangement("tda", 1, 44100, 60 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 10 * 44100, false), nullptr);
  ASSERT_NE(SetMarker(p, 5, 5 * 44100), nullptr);
  ASSERT_NE(SetMarker(p, 6, 40 * 44100), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, true);
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Click(h, 167);
  EXPECT_EQ(p->pi_MarkerCount[0] + p->pi_MarkerCount[1], 0);
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
}

// In an arrangement each of New track, New sub-index and New pause is one
// undo step: Undo takes the marker away again, Redo brings it back.
TEST_F(TrackListCommandsTest, EachNewCdMarkerIsOneUndoStep) {
  ProjektInfo* source = Ramp("tnusrc", 30 * 44100);
  ProjektInfo* p = Windowed(Arrangement("tnu", 1, 44100, 30 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 30 * 44100, false), nullptr);
  AddCdMarker(p, 0, 0, "");
  SortMarkersAndNumberCdTracks(p);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  CreateUndoProjekt(p, 0, 0, 0, 0);
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  for (int button : {170, 171, 172}) {
    SCOPED_TRACE(button);
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 12 * 44100;
    const int32_t before = p->pi_MarkerCount[0];
    Click(h, button);
    ASSERT_EQ(p->pi_MarkerCount[0], before + 1);
    Send(32968);
    EXPECT_EQ(p->pi_MarkerCount[0], before);
    Send(32969);
    EXPECT_EQ(p->pi_MarkerCount[0], before + 1);
  }
}

TEST_F(TrackListCommandsTest, TheMarkerListInputNamesCommitsAndCancelsOnlyThePendingMarker) {
  ProjektInfo* p = WithTracks("tmli", {});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  struct Name {
    const char* prefix;
    const char* number;
    const char* shown;
  } names[] = {{"Song", "7", "Song07"}, {"Song", "123", "Song123"}, {"", "7", "7"}};
  std::vector<std::string> shown;
  std::string afterFailed, message;
  int64_t atFailed = -1;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        for (const Name& n : names) {
          Type(d, 288, n.prefix);
          Type(d, 305, n.number);
          shown.push_back(GetDlgItemString(d, 252));
        }
        Type(d, 288, "Take");
        Type(d, 305, "1");
        Grab("marker-list-input");
        SetDlgItemText(d, 302, "00:00:05.000");
        Click(d, 621);
        SetDlgItemText(d, 302, "00:00:10.000");
        Click(d, 621);
        // 90 s in a 60 s wave project: the message, the marker at the end.
        const size_t before = Messages().size();
        SetDlgItemText(d, 302, "00:01:30.000");
        Click(d, 621);
        if (Messages().size() > before) message = Messages().back();
        atFailed = MarkerManagerWindow() != nullptr ? p->pi_Length : -1;
        afterFailed = GetDlgItemString(d, 302);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
      },
      5000);
  const int32_t changes = p->pi_ChangeCount;
  Click(h, 620);
  EXPECT_EQ(p->pi_ChangeCount, changes) << "the change counter is an arrangement's";
  EXPECT_EQ(shown, (std::vector<std::string>{"Song07", "Song123", "7"}));
  EXPECT_EQ(message, "Number larger than project");
  EXPECT_EQ(afterFailed, "00:01:00.000");
  // Cancel took the pending (third) marker only.
  std::vector<std::pair<std::string, int64_t>> markers;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    markers.emplace_back(m->ml_Name != nullptr ? m->ml_Name : "", m->ml_Position);
  }
  EXPECT_EQ(markers, (std::vector<std::pair<std::string, int64_t>>{{"Take01", 5 * 44100}, {"Take02", 10 * 44100}}));
  EXPECT_EQ(atFailed, 60 * 44100);
}

// The list follows the play position: the row of the track playing, the
// last one as well as the first, and it stays on its row inside a track.
TEST_F(TrackListCommandsTest, TheListFollowsThePlayPositionToEveryTrack) {
  ProjektInfo* p = WithTracks("tfollow", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  const struct Case {
    double seconds;
    int row;
  } cases[] = {{25, 2}, {15, 1}, {0, 0}, {20, 2}, {19.9, 1}, {10, 1}, {59, 2}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    NotifyPlayPositionChanged(p, static_cast<int64_t>(c.seconds * 44100), 0);
    EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCURSEL, 0, 0), c.row);
  }
}

TEST_F(TrackListCommandsTest, TheCdTextEditorOpensOnTheTrackStoresPagesAndSavesItsFile) {
  const std::string folder = rx::ScratchFolder() + "/rx-cdtext-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  ProjektInfo* p = WithTracks("tcdt", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 1);
  Type(h, 101, "Second");
  const std::string path = folder + "/disc";
  bridge_->bridge.QueueFileDialogAnswer({path});
  std::string heading, title, backOnTwo;
  bool thirdHadRecord = true;
  std::string saved, afterRefusal;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        heading = GetDlgItemString(d, 631);
        title = GetDlgItemString(d, 629);
        Type(d, 930, "Ann");
        Click(d, 630);  // to track 3, left empty
        Click(d, 114);  // back to track 2
        backOnTwo = GetDlgItemString(d, 930);
        Click(d, 114);
        Click(d, 114);  // the disc
        Type(d, 629, "Album X");
        Type(d, 930, "Band");
        thirdHadRecord = CdTrackStarts(p)[2]->ml_CdExt != nullptr;
        Grab("cd-text");
        Click(d, 118);
        saved = ReadFile(path + ".cdt");
        // Saving over it asks; Cancel leaves the file.
        Type(d, 930, "Other band");
        bridge_->bridge.QueueFileDialogAnswer({path + ".cdt"});
        bridge_->bridge.QueueRequesterAnswer(1);
        Click(d, 118);
        afterRefusal = ReadFile(path + ".cdt");
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
      5000);
  Click(h, 175);
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCURSEL, 0, 0), 1) << "the list keeps the track it was opened on";
  EXPECT_EQ(heading, "Track 2");
  EXPECT_EQ(title, "Second");
  EXPECT_EQ(backOnTwo, "Ann");
  EXPECT_FALSE(thirdHadRecord);
  for (const char* section : {"[Track0]", "[Track1]", "[Track2]", "[Track3]"}) {
    EXPECT_NE(saved.find(section), std::string::npos) << section;
  }
  EXPECT_EQ(saved.find("[Track4]"), std::string::npos);
  EXPECT_NE(saved.find("TrackTitle=Album X"), std::string::npos);
  EXPECT_NE(saved.find("Performer=Ann"), std::string::npos);
  EXPECT_EQ(afterRefusal, saved);
  EXPECT_EQ(GetProjectCdTitle(p), "Album X");
  ASSERT_NE(p->pi_DiscCdText, nullptr);
  EXPECT_STREQ(p->pi_DiscCdText->artist, "Other band");  // OK stored the page
  ASSERT_NE(CdTrackStarts(p)[1]->ml_CdExt, nullptr);
  EXPECT_STREQ(CdTrackStarts(p)[1]->ml_CdExt->artist, "Ann");
  std::filesystem::remove_all(folder);
}

// The ID3 genre of a track page: the list's first and last genres store
// their numbers, so does a stored text the list has; one it lacks is shown
// after them, kept as text and stores no number.
TEST_F(TrackListCommandsTest, TheId3GenreStoresTheNumberOfAListedGenreOnly) {
  const struct Case {
    const char* name;
    const char* stored;  // null: nothing stored before
    int pick;            // -1: the genre is left as it is shown
    int number;
    const char* text;
  } cases[] = {
      {"the first genre", nullptr, 0, 0, GetId3GenreName(0)},
      {"the last genre", nullptr, kId3GenreCount - 1, kId3GenreCount - 1, GetId3GenreName(kId3GenreCount - 1)},
      {"a stored text of the list's first genre", GetId3GenreName(0), -1, 0, GetId3GenreName(0)},
      {"a genre the list lacks", "Polka Punk", -1, kNoId3Genre, "Polka Punk"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = WithTracks(("tid3-" + std::to_string(++n)).c_str(), {0, 10});
    if (c.stored != nullptr) SetMarkerCdGenre(CdTrackStarts(p)[0], c.stored, kNoId3Genre);
    HWND h = OpenList();
    ASSERT_NE(h, nullptr);
    Select(h, 0);
    std::string shown;
    ui::testing::ModalGuard guard(
        [&](HWND d) {
          if (c.pick >= 0) {
            ::SendDlgItemMessage(d, 487, CB_SETCURSEL, static_cast<WPARAM>(c.pick), 0);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(487, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(d, 487)));
          }
          shown = GetDlgItemString(d, 487);
          SendMessage(d, WM_COMMAND, IDOK, 0);
        },
        5000);
    Click(h, 175);
    EXPECT_EQ(shown, c.text);
    const MarkerCdExtension* t = CdTrackStarts(p)[0]->ml_CdExt;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<int>(t->genreNumber), c.number);
    EXPECT_STREQ(t->genre, c.text);
    Click(h, IDCANCEL);
    ui::testing::Pump();
  }
}

// Every field of a track page and of the disc page is kept when the user
// pages away, shown again when he comes back and stored in its own record
// field at OK; the disc's own fields are open on the disc page only, and
// the paging buttons stop at both ends.
TEST_F(TrackListCommandsTest, EveryFieldOfTheCdTextPagesIsKeptShownAndStored) {
  ProjektInfo* p = WithTracks("tcdf", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  // The text fields of both pages, and those of the disc alone.
  const int common[] = {629, 930, 103, 104, 105, 106, 110, 111};
  const int discOnly[] = {107, 108};
  const auto textOf = [](int id, const char* page) { return std::string(page) + " " + std::to_string(id); };
  std::vector<std::string> trackShown, discShown, emptyTrackShown;
  std::vector<bool> enabledOnTrack, enabledOnDisc;
  std::vector<std::string> headings;
  bool previousAtDisc = true, nextAtLast = true;
  LRESULT discGenre = -1, trackId3 = -1, discId3 = -1;
  uint16_t discGenreCode = 0;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        const auto enabled = [d](int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; };
        const auto pick = [d](int id, int item) {
          ::SendDlgItemMessage(d, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
          ::SendMessage(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
        };
        headings.push_back(GetDlgItemString(d, 631));
        for (int id : common) Type(d, id, textOf(id, "Track").c_str());
        pick(487, 5);
        for (int id : {107, 108, 483}) enabledOnTrack.push_back(enabled(id));
        Click(d, 114);  // the disc
        headings.push_back(GetDlgItemString(d, 631));
        previousAtDisc = enabled(114);
        for (int id : {107, 108, 483}) enabledOnDisc.push_back(enabled(id));
        for (int id : common) Type(d, id, textOf(id, "Disc").c_str());
        for (int id : discOnly) Type(d, id, textOf(id, "Disc").c_str());
        pick(483, 2);
        discGenreCode = static_cast<uint16_t>(::SendDlgItemMessage(d, 483, CB_GETITEMDATA, 2, 0));
        pick(487, 7);
        Click(d, 630);  // back on track 1
        headings.push_back(GetDlgItemString(d, 631));
        for (int id : common) trackShown.push_back(GetDlgItemString(d, id));
        for (int id : discOnly) trackShown.push_back(GetDlgItemString(d, id));
        trackId3 = ::SendDlgItemMessage(d, 487, CB_GETCURSEL, 0, 0);
        Click(d, 630);  // track 2, never filled in
        headings.push_back(GetDlgItemString(d, 631));
        for (int id : common) emptyTrackShown.push_back(GetDlgItemString(d, id));
        Click(d, 630);  // track 3, the last page
        headings.push_back(GetDlgItemString(d, 631));
        nextAtLast = enabled(630);
        for (int i = 0; i < 3; ++i) Click(d, 114);
        headings.push_back(GetDlgItemString(d, 631));
        for (int id : common) discShown.push_back(GetDlgItemString(d, id));
        for (int id : discOnly) discShown.push_back(GetDlgItemString(d, id));
        discGenre = ::SendDlgItemMessage(d, 483, CB_GETCURSEL, 0, 0);
        discId3 = ::SendDlgItemMessage(d, 487, CB_GETCURSEL, 0, 0);
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
      5000);
  Click(h, 175);
  EXPECT_EQ(headings, (std::vector<std::string>{"Track 1", "Disc / Album", "Track 1", "Track 2", "Track 3",
                                                "Disc / Album"}));
  EXPECT_FALSE(previousAtDisc);
  EXPECT_FALSE(nextAtLast);
  EXPECT_EQ(enabledOnTrack, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(enabledOnDisc, (std::vector<bool>{true, true, true}));
  std::vector<std::string> wantTrack, wantDisc;
  for (int id : common) wantTrack.push_back(textOf(id, "Track"));
  for (int id : common) wantDisc.push_back(textOf(id, "Disc"));
  for (int id : discOnly) wantDisc.push_back(textOf(id, "Disc"));
  wantTrack.insert(wantTrack.end(), {"", ""});
  EXPECT_EQ(trackShown, wantTrack);
  EXPECT_EQ(discShown, wantDisc);
  EXPECT_EQ(emptyTrackShown, std::vector<std::string>(std::size(common)));
  EXPECT_EQ(trackId3, 5);
  EXPECT_EQ(discId3, 7);
  EXPECT_EQ(discGenre, 2);

  // Each field in its record: the track's title is the marker's name.
  const std::vector<MarkerListEntry*> tracks = CdTrackStarts(p);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_STREQ(tracks[0]->ml_Name, "Track 629");
  const MarkerCdExtension* t = tracks[0]->ml_CdExt;
  ASSERT_NE(t, nullptr);
  const std::vector<std::string> trackRecord{t->title,   t->artist,  t->songwriter, t->composer, t->arranger,
                                             t->message, t->year,    t->upcEan,     t->discId,   t->suppGenre};
  EXPECT_EQ(trackRecord, (std::vector<std::string>{"", "Track 930", "Track 103", "Track 104", "Track 105",
                                                   "Track 106", "Track 110", "Track 111", "", ""}));
  EXPECT_EQ(t->genreNumber, 5);
  EXPECT_EQ(t->trackNumber, 1);
  EXPECT_EQ(tracks[1]->ml_CdExt, nullptr) << "an empty page makes no record";
  EXPECT_EQ(tracks[2]->ml_CdExt, nullptr);
  EXPECT_EQ(GetProjectCdTitle(p), "Disc 629");
  const MarkerCdExtension* disc = p->pi_DiscCdText;
  ASSERT_NE(disc, nullptr);
  const std::vector<std::string> discRecord{disc->artist,  disc->songwriter, disc->composer, disc->arranger,
                                            disc->message, disc->year,       disc->upcEan,   disc->discId,
                                            disc->suppGenre};
  EXPECT_EQ(discRecord, (std::vector<std::string>{"Disc 930", "Disc 103", "Disc 104", "Disc 105", "Disc 106",
                                                  "Disc 110", "Disc 111", "Disc 107", "Disc 108"}));
  EXPECT_EQ(disc->genreNumber, 7);
  EXPECT_EQ(disc->genreCode, discGenreCode);
  // The list starts at the table's entry 1 ("Not defined"): its third item is
  // entry 3, "Alternative Rock", code 3.
  EXPECT_EQ(discGenreCode, 3);
  EXPECT_EQ(disc->trackNumber, 0);
  EXPECT_NE(p->pi_Flags & kPiCdText, 0u);
}

// Each text field of the editor takes no more than its record field holds,
// less the closing zero: 128 bytes for the names, 512 for the message, 64
// for the closed information and the UPC/EAN code.
TEST_F(TrackListCommandsTest, EachCdTextFieldTakesNoMoreThanItsRecordHolds) {
  (void)WithTracks("tcdl", {0, 10});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  const struct {
    int id;
    LRESULT limit;
  } fields[] = {{629, 127}, {930, 127}, {103, 127}, {104, 127}, {105, 127}, {107, 127},
                {108, 127}, {106, 511}, {110, 63},  {111, 63}};
  std::vector<LRESULT> limits;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        for (const auto& f : fields) limits.push_back(::SendDlgItemMessage(d, f.id, EM_GETLIMITTEXT, 0, 0));
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
      },
      5000);
  Click(h, 175);
  std::vector<LRESULT> want;
  for (const auto& f : fields) want.push_back(f.limit);
  EXPECT_EQ(limits, want);
}

// "Other tracks..." asks before writing over another track's CD-Text only
// when such a record is there, and changes nothing whatever the answer.
TEST_F(TrackListCommandsTest, TheOtherTracksButtonAsksOnlyWhenAnotherTrackHasCdText) {
  ProjektInfo* p = WithTracks("tcdo", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  std::vector<size_t> asked;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        const auto questions = [&] { return bridge_->bridge.Questions().size(); };
        const size_t start = questions();
        Click(d, 632);  // no record anywhere yet
        asked.push_back(questions() - start);
        Type(d, 930, "Ann");
        Click(d, 630);  // track 1's record is made; now on track 2
        for (int answer : {0, 1}) {
          bridge_->bridge.QueueRequesterAnswer(answer);
          Click(d, 632);
          asked.push_back(questions() - start);
        }
        Click(d, 114);  // back on track 1: only its own record
        Click(d, 632);
        asked.push_back(questions() - start);
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
      5000);
  Click(h, 175);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2, 2}));
  const std::vector<MarkerListEntry*> tracks = CdTrackStarts(p);
  ASSERT_NE(tracks[0]->ml_CdExt, nullptr);
  EXPECT_STREQ(tracks[0]->ml_CdExt->artist, "Ann");
  EXPECT_EQ(tracks[0]->ml_CdExt->trackNumber, 1);
  EXPECT_EQ(tracks[1]->ml_CdExt, nullptr);
  EXPECT_EQ(tracks[2]->ml_CdExt, nullptr);
}

// Cancel after loading a file and paging through gives back every name,
// record, the disc's record and the CD title as they were: a track without
// a record has none again, and no disc record is left behind.
TEST_F(TrackListCommandsTest, CancelInTheCdTextEditorGivesBackWhatWasThere) {
  const std::string folder = rx::ScratchFolder() + "/rx-cdtcancel-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  ProjektInfo* source = Ramp("tcdcsrc", 30 * 44100);
  ProjektInfo* p = Windowed(Arrangement("tcdc", 1, 44100, 30 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 30 * 44100, false), nullptr);
  for (int at : {0, 10}) AddCdMarker(p, static_cast<int64_t>(at) * 44100, 0, "");
  SortMarkersAndNumberCdTracks(p);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  SetMarkerName(CdTrackStarts(p)[0], "Kept");
  MarkerCdExtension* own = MarkerCdText(CdTrackStarts(p)[0]);
  ASSERT_NE(own, nullptr);
  std::snprintf(own->artist, sizeof own->artist, "Mine");
  ASSERT_TRUE(SetProjectCdTitle(p, "My disc"));
  const auto state = [&] {
    std::vector<std::string> out{GetProjectCdTitle(p), p->pi_DiscCdText != nullptr ? "disc" : "no disc",
                                 std::to_string(p->pi_Flags & kPiCdText), std::to_string(p->pi_ChangeCount)};
    for (MarkerListEntry* m : CdTrackStarts(p)) {
      out.push_back(m->ml_Name != nullptr ? m->ml_Name : "(none)");
      const MarkerCdExtension* r = m->ml_CdExt;
      out.push_back(r != nullptr ? std::string(reinterpret_cast<const char*>(r), sizeof *r) : "-");
    }
    return out;
  };
  const std::vector<std::string> before = state();
  const std::string path = folder + "/other.cdt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[Track0]\r\nTrackTitle=Other disc\r\nPerformer=Disc\r\n[Track1]\r\nTrackTitle=One\r\nPerformer=P\r\n"
           "[Track2]\r\nTrackTitle=Two\r\nComposer=C\r\n";
  }
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  bridge_->bridge.QueueFileDialogAnswer({path});
  std::vector<std::string> loaded;
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        Click(d, 117);
        Click(d, 630);
        Click(d, 630);
        loaded = state();
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
      },
      5000);
  Click(h, 175);
  ASSERT_GE(loaded.size(), 6u);
  EXPECT_EQ(loaded[4], "One");  // the file did load
  EXPECT_EQ(state(), before);
  std::filesystem::remove_all(folder);
}

// A damaged file (cut in the middle of a line, bytes no text holds) loads
// what it carries into an arrangement; undo after OK brings back every name
// and CD-Text field.
TEST_F(TrackListCommandsTest, ADamagedCdTextFileLoadsWhatItHoldsAndUndoTakesItBack) {
  const std::string folder = rx::ScratchFolder() + "/rx-cdtdmg-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  ProjektInfo* source = Ramp("tcddsrc", 30 * 44100);
  ProjektInfo* p = Windowed(Arrangement("tcdd", 1, 44100, 30 * 44100));
  ASSERT_NE(edittest::PlaceObject(p, source, 0, 0, 0, 30 * 44100, false), nullptr);
  for (int at : {0, 10, 20}) AddCdMarker(p, static_cast<int64_t>(at) * 44100, 0, "");
  SortMarkersAndNumberCdTracks(p);
  frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    MarkerListEntry* m = CdTrackStarts(p)[static_cast<size_t>(i)];
    SetMarkerName(m, names[i]);
    MarkerCdExtension* r = MarkerCdText(m);
    ASSERT_NE(r, nullptr);
    std::snprintf(r->artist, sizeof r->artist, "Artist %d", i);
    std::snprintf(r->message, sizeof r->message, "Note %d", i);
  }
  CreateUndoProjekt(p, 0, 0, 0, 0);
  const auto state = [&] {
    std::vector<std::string> out;
    for (MarkerListEntry* m : CdTrackStarts(p)) {
      out.push_back(m->ml_Name != nullptr ? m->ml_Name : "");
      const MarkerCdExtension* r = m->ml_CdExt;
      out.push_back(r != nullptr ? std::string(reinterpret_cast<const char*>(r), sizeof *r) : "-");
    }
    return out;
  };
  const std::vector<std::string> before = state();
  const std::string path = folder + "/cut.cdt";
  {
    std::ofstream out(path, std::ios::binary);
    const char bytes[] = "[Track0]\r\nPerformer=Disc\r\n[Track1]\r\nTrackTitle=One\r\nPerformer=P\x00\xff\xfe"
                         "\r\n[Track2\r\nTrackTitle=Tw";
    out.write(bytes, sizeof bytes - 1);
  }
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  bridge_->bridge.QueueFileDialogAnswer({path});
  ui::testing::ModalGuard guard(
      [&](HWND d) {
        Click(d, 117);
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
      5000);
  Click(h, 175);
  ASSERT_FALSE(CdTrackStarts(p).empty());
  EXPECT_STREQ(CdTrackStarts(p)[0]->ml_Name, "One");
  ASSERT_NE(p->pi_DiscCdText, nullptr);
  EXPECT_STREQ(p->pi_DiscCdText->artist, "Disc");
  Send(32968);
  EXPECT_EQ(state(), before);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Three objects of 10 s back to back, one track start at each: ">>" and
// "<<" trade a track's material and marker with its neighbour's.
TEST_F(TrackListCommandsTest, TracksMoveLaterAndEarlierWithTheirMaterial) {
  ProjektInfo* source = Ramp("tmvsrc", 30 * 44100);
  ProjektInfo* vip = Windowed(Arrangement("tmv", 1, 44100, 30 * 44100));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(edittest::PlaceObject(vip, source, 0, i * 10 * 44100, i * 10 * 44100, (i + 1) * 10 * 44100, false),
              nullptr);
  }
  for (const auto& [at, name] : {std::pair{0, "A"}, std::pair{10, "B"}, std::pair{20, "C"}}) {
    AddCdMarker(vip, static_cast<int64_t>(at) * 44100, 0, name);
  }
  SortMarkersAndNumberCdTracks(vip);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  const auto order = [&] {
    std::vector<std::string> out;
    for (MarkerListEntry* m : CdTrackStarts(vip)) out.push_back(m->ml_Name);
    return out;
  };
  const auto sources = [&] {
    std::vector<int64_t> out;
    for (PlayListEntry* o : edittest::TrackObjects(vip)) out.push_back(o->ple_SourceOffset / 44100);
    return out;
  };
  Select(h, 0);
  Grab("track-list");
  Click(h, 688);  // nothing above the first row
  Select(h, 2);
  Click(h, 114);  // nothing below the last
  EXPECT_EQ(order(), (std::vector<std::string>{"A", "B", "C"}));
  // The cursor goes where the moved track now starts; it stands elsewhere
  // before each move.
  const auto cursorAway = [&] { vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 5 * 44100; };
  Select(h, 1);
  cursorAway();
  // The arrangement's whole window is left for the next paint.
  const auto keptRefresh = GetShellHooks().refreshWindow;
  std::vector<int> refreshes;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    if (p == vip) refreshes.push_back(flags);
  };
  Click(h, 114);
  GetShellHooks().refreshWindow = keptRefresh;
  EXPECT_NE(std::find(refreshes.begin(), refreshes.end(), 1), refreshes.end());
  EXPECT_EQ(order(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(sources(), (std::vector<int64_t>{0, 20, 10}));
  EXPECT_EQ(Starts(vip), (std::vector<int64_t>{0, 10 * 44100, 20 * 44100}));
  EXPECT_EQ(SendDlgItemMessage(h, 112, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 20 * 44100) << "where the next track began";
  cursorAway();
  Click(h, 688);  // B back before C
  EXPECT_EQ(order(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(sources(), (std::vector<int64_t>{0, 10, 20}));
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 10 * 44100) << "where the track now starts";
  // The last track moves whole: all 10 s of it.
  Select(h, 2);
  cursorAway();
  Click(h, 688);
  EXPECT_EQ(order(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(sources(), (std::vector<int64_t>{0, 20, 10}));
  EXPECT_EQ(GetProjectLength(vip), 30 * 44100);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 10 * 44100);
}

// The first, the last and the only track deleted, each undone: the audio
// and the track starts come back exactly.
TEST_F(TrackListCommandsTest, TheFirstLastAndOnlyTrackDeleteAndUndoExactly) {
  struct Case {
    const char* name;
    std::vector<int> starts;
    int row;
    int64_t lengthAfter;
    std::vector<int64_t> startsAfter;
  } cases[] = {
      {"tfirst", {0, 10, 20}, 0, 50 * 44100, {0, 10 * 44100}},
      {"tlast", {0, 10, 20}, 2, 20 * 44100, {0, 10 * 44100}},
      {"tonly", {5}, 0, 5 * 44100, {}},
  };
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = WithTracks(c.name, c.starts);
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    const std::vector<int16_t> original = Values(p);
    const std::vector<int64_t> starts = Starts(p);
    HWND h = OpenList();
    ASSERT_NE(h, nullptr);
    Select(h, c.row);
    bridge_->bridge.QueueRequesterAnswer(0);
    Click(h, 166);
    EXPECT_EQ(p->pi_Length, c.lengthAfter);
    EXPECT_EQ(Starts(p), c.startsAfter);
    EXPECT_EQ(static_cast<int64_t>(Values(p).size()), c.lengthAfter);
    Send(32968);
    EXPECT_EQ(Values(p), original);
    EXPECT_EQ(Starts(p), starts);
    if (CCursorMan* w = MarkerManagerWindow()) w->DestroyWindow();
    ui::testing::Pump();
  }
}

// A move taken back by undo puts every object and marker where it was; a
// plain marker inside the moved track travels with it.
TEST_F(TrackListCommandsTest, AMovedTrackComesBackWithUndo) {
  ProjektInfo* source = Ramp("tmusrc", 30 * 44100);
  ProjektInfo* vip = Windowed(Arrangement("tmu", 1, 44100, 30 * 44100));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(edittest::PlaceObject(vip, source, 0, i * 10 * 44100, i * 10 * 44100, (i + 1) * 10 * 44100, false),
              nullptr);
  }
  for (const auto& [at, name] : {std::pair{0, "A"}, std::pair{10, "B"}, std::pair{20, "C"}}) {
    AddCdMarker(vip, static_cast<int64_t>(at) * 44100, 0, name);
  }
  ASSERT_NE(SetMarker(vip, 3, 12 * 44100), nullptr);
  SortMarkersAndNumberCdTracks(vip);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  const auto layout = [&] {
    std::vector<int64_t> out;
    for (PlayListEntry* o : edittest::TrackObjects(vip)) {
      out.push_back(o->ple_StartZeit);
      out.push_back(o->ple_SourceOffset);
    }
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.push_back(m->ml_Position);
    }
    return out;
  };
  const std::vector<int64_t> before = layout();
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  Select(h, 0);
  Click(h, 114);  // A after B
  const std::vector<int64_t> moved = layout();
  ASSERT_NE(moved, before);
  bool plainAtTwo = false;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
    plainAtTwo = plainAtTwo || (!IsCdTrackMarker(m) && m->ml_Position == 2 * 44100);
  }
  EXPECT_TRUE(plainAtTwo);  // the marker at 12 s went up with B
  Send(32968);
  EXPECT_EQ(layout(), before);
}

// The window's frame: its first place below the main frame's top, the
// width option between its two edges, the separators in the gaps between
// the control groups at any size, the smallest size it may be dragged to,
// and the place it had when closed taken up at the next opening.
TEST_F(TrackListCommandsTest, TheWindowKeepsItsPlaceWidthAndMinimumSize) {
  const std::string home = rx::ScratchFolder() + "/rx-tlw-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  const rx::testing::ScopedHome scopedHome(home);
  const uint32_t savedFlags = GetSettingsFlags(1);
  SetSettingsFlagBits(1, 0x20000000, false);
  WithTracks("tlw", {0, 10, 20});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  const auto rectOf = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(h, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(h, &a);
    ScreenToClient(h, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  const auto clientWidth = [&] {
    RECT c{};
    GetClientRect(h, &c);
    return static_cast<int>(c.right);
  };
  RECT mainRect{}, rect{};
  GetWindowRect(frame_->GetSafeHwnd(), &mainRect);
  GetWindowRect(h, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, mainRect.top + 170);
  EXPECT_EQ(clientWidth(), rectOf(3994).left);
  const LONG narrowList = rectOf(112).right;

  Click(h, 3993);  // unchecked -> ignored: the box's own state decides
  EXPECT_EQ(clientWidth(), rectOf(3994).left);
  CheckDlgButton(h, 3993, BST_CHECKED);
  Click(h, 3993);
  EXPECT_EQ(clientWidth(), rectOf(3811).left);
  EXPECT_NE(GetSettingsFlags(1) & 0x20000000, 0u);
  EXPECT_EQ(rectOf(112).right - narrowList, rectOf(3811).left - rectOf(3994).left);  // the list takes the room
  Grab("track-list-wide");

  MINMAXINFO mmi{};
  SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 294);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 501);

  CCursorMan* w = MarkerManagerWindow();
  for (int extraHeight : {0, 120}) {
    GetWindowRect(h, &rect);
    SetWindowPos(h, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
    const std::vector<CCursorMan::Separator> lines = w->SeparatorLines();
    ASSERT_EQ(lines.size(), 9u) << extraHeight;
    int highlights = 0;
    for (const CCursorMan::Separator& line : lines) {
      highlights += line.highlight ? 1 : 0;
      EXPECT_EQ(line.from.y, line.to.y);
      EXPECT_LT(line.from.x, line.to.x);
      EXPECT_LE(line.to.x, clientWidth());
      // No line crosses a control that is shown.
      for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const RECT r = rectOf(GetDlgCtrlID(c));
        const bool crosses = line.from.y >= r.top && line.from.y < r.bottom && line.to.x > r.left &&
                             line.from.x < r.right;
        EXPECT_FALSE(crosses) << "control " << GetDlgCtrlID(c) << " at y " << line.from.y;
      }
    }
    EXPECT_EQ(highlights, 3);
    // Each line is one pixel high on the screen: the row above a shadow
    // line and the row below a plain one keep the dialog's face.
    ::InvalidateRect(h, nullptr, TRUE);
    ::UpdateWindow(h);
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(h);
    RECT window{};
    GetWindowRect(h, &window);
    POINT origin{0, 0};
    ::ClientToScreen(h, &origin);
    const auto colourAt = [&](LONG x, LONG y) {
      const QRgb c = shot.pixel(static_cast<int>(origin.x - window.left + x), static_cast<int>(origin.y - window.top + y));
      return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    for (size_t i = 0; i < lines.size(); ++i) {
      const CCursorMan::Separator& line = lines[i];
      const LONG x = (line.from.x + line.to.x) / 2;
      SCOPED_TRACE(::testing::Message() << "line at y " << line.from.y);
      EXPECT_EQ(colourAt(x, line.from.y), line.highlight ? highlight : shadow);
      if (line.highlight) continue;
      EXPECT_NE(colourAt(x, line.from.y - 1), shadow);
      const bool etched = i + 1 < lines.size() && lines[i + 1].highlight;
      if (!etched) {
        EXPECT_NE(colourAt(x, line.from.y + 1), shadow);
      }
    }
  }

  SetWindowPos(h, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(h, &rect);
  const RECT closedAt = rect;
  Click(h, IDCANCEL);
  ui::testing::Pump();
  ASSERT_EQ(MarkerManagerWindow(), nullptr);
  h = OpenList();
  ASSERT_NE(h, nullptr);
  GetWindowRect(h, &rect);
  EXPECT_EQ(rect.left, closedAt.left);
  EXPECT_EQ(rect.top, closedAt.top);
  EXPECT_EQ(rect.bottom, closedAt.bottom);
  EXPECT_EQ(IsDlgButtonChecked(h, 3993), static_cast<UINT>(BST_CHECKED));
  SetSettingsFlags(1, savedFlags);
  std::filesystem::remove_all(home);
}
// Dragging the window's edges: every control keeps its distance to the
// bottom edge but the list, which keeps its top and takes the height; the
// list and the name, artist, album, year and genre fields take the width,
// the "-> All" buttons (115 to 118, not ">>" 114) keep their distance to
// the right edge, the rest their place from the left and their width. A
// minimised window moves nothing.
TEST_F(TrackListCommandsTest, ResizingMovesEachControlWithTheEdgesItKeeps) {
  WithTracks("tresize", {0, 10});
  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  const auto rectOf = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(h, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(h, &a);
    ScreenToClient(h, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  enum Keeps { kTopGrowsDown, kLeftGrowsRight, kRightEdge, kLeftAndWidth };
  const struct Case {
    int id;
    Keeps keeps;
  } cases[] = {
      {112, kTopGrowsDown},   {101, kLeftGrowsRight}, {930, kLeftGrowsRight}, {111, kLeftGrowsRight},
      {110, kLeftGrowsRight}, {487, kLeftGrowsRight}, {102, kLeftAndWidth},   {104, kLeftAndWidth},
      {485, kLeftAndWidth},   {114, kLeftAndWidth},   {115, kRightEdge},      {116, kRightEdge},
      {118, kRightEdge},      {175, kLeftAndWidth},   {2, kLeftAndWidth},
  };
  std::vector<RECT> before;
  for (const Case& c : cases) before.push_back(rectOf(c.id));
  constexpr int kWider = 40, kTaller = 90;
  RECT window{}, client{};
  GetWindowRect(h, &window);
  GetClientRect(h, &client);
  SetWindowPos(h, nullptr, 0, 0, window.right - window.left + kWider, window.bottom - window.top + kTaller,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT grown{};
  GetClientRect(h, &grown);
  ASSERT_EQ(grown.right - client.right, kWider);
  ASSERT_EQ(grown.bottom - client.bottom, kTaller);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    const RECT& was = before[i];
    RECT want = was;
    if (c.keeps != kTopGrowsDown) want.top += kTaller;
    want.bottom += kTaller;
    if (c.keeps == kTopGrowsDown || c.keeps == kLeftGrowsRight || c.keeps == kRightEdge) want.right += kWider;
    if (c.keeps == kRightEdge) want.left += kWider;
    const RECT now = rectOf(c.id);
    EXPECT_EQ(std::vector<LONG>({now.left, now.top, now.right, now.bottom}),
              std::vector<LONG>({want.left, want.top, want.right, want.bottom}));
  }
  // Minimised: the size message carries no size to follow.
  const RECT list = rectOf(112), all = rectOf(115);
  SendMessage(h, WM_SIZE, SIZE_MINIMIZED, 0);
  for (const auto& [id, was] : {std::pair{112, list}, std::pair{115, all}}) {
    const RECT now = rectOf(id);
    EXPECT_EQ(std::vector<LONG>({now.left, now.top, now.right, now.bottom}),
              std::vector<LONG>({was.left, was.top, was.right, was.bottom})) << id;
  }
}


// The CD layout's marker services on a list with a CD end marker and a
// track start after it, and command 3 closing the window through the
// layout's toggle.
TEST_F(TrackListCommandsTest, TheLayoutCountsFindsAndRemovesCdMarkersAndClosesTheList) {
  ProjektInfo* p = WithTracks("tcl", {0, 10, 20, 30});
  MarkerListEntry* end = CdTrackStarts(p)[3];
  end->ml_TypeBits = (end->ml_TypeBits & ~kMarkerCdTrackStart) | kMarkerCdOther;
  ASSERT_NE(AddCdMarker(p, 40 * 44100, 0, "after the end"), nullptr);
  MarkerListEntry* plain = SetMarker(p, -1, false, false, 5 * 44100, true);
  ASSERT_NE(plain, nullptr);
  SortMarkersAndNumberCdTracks(p);
  EXPECT_EQ(CountCdTrackStarts(p), 3);
  EXPECT_EQ(CountCdTrackMarkers(p), 4);
  MarkerListEntry* second = CdTrackStarts(p)[1];
  struct Case {
    int64_t at;
    bool nearby;
    MarkerListEntry* found;
  } cases[] = {{10 * 44100, false, second},      {10 * 44100 + 1, false, nullptr}, {10 * 44100 + 1, true, second},
               {10 * 44100 - 1, true, second},   {10 * 44100 + 2, true, nullptr},  {5 * 44100, false, plain}};
  for (const Case& c : cases) EXPECT_EQ(FindMarkerAtPosition(p, 0, c.at, c.nearby), c.found) << c.at;
  EXPECT_EQ(FindMarkerAtPosition(p, 1, 10 * 44100, true), nullptr);  // the other list

  HWND h = OpenList();
  ASSERT_NE(h, nullptr);
  SendMessage(h, WM_COMMAND, 3, 0);
  ui::testing::Pump();
  EXPECT_EQ(MarkerManagerWindow(), nullptr);

  EXPECT_EQ(RemoveAllCdMarkers(p), 5);
  EXPECT_TRUE(CdTrackStarts(p).empty());
  EXPECT_EQ(FindMarkerAtPosition(p, 0, 5 * 44100, false), plain);  // a plain marker stays
}

}  // namespace
}  // namespace rx
