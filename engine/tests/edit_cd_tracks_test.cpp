// The CD track list's operations on a project's CD markers: name kinds,
// ISRC checks and numbering, new track starts, start commits, the marker
// list export, and the CD-Text file with its line-break bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/edit/cd_text.h"
#include "engine/edit/cd_tracks.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "engine/periphery/cd_rules.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// Fixture for tests that build their own wave projects with CD markers at given seconds. Positions
// are sample counts at 44100 Hz, so second 10 is sample 441000.
class CdTracksTest : public edittest::EditTest {
 protected:
  // Markers are added in the order given, then sorted and numbered once. The tests rely on this
  // when they index CdTrackStarts(p) by track order. An empty list leaves a project without track
  // starts.
  ProjektInfo* WithTracks(const std::vector<double>& seconds, double lengthSeconds = 60) {
    ProjektInfo* p = Wave(("cd" + std::to_string(++made_)).c_str(), static_cast<int64_t>(lengthSeconds * 44100), 44100, 16);
    // Type 0 makes a track start; the tests below pass 2 for a pause, which is not one.
    for (double s : seconds) AddCdMarker(p, static_cast<int64_t>(s * 44100), 0, "");
    SortMarkersAndNumberCdTracks(p);
    return p;
  }
  // Incremented before use, so the projects of one test are named cd1, cd2 and so on and don't
  // share a name.
  int made_ = 0;
  static std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  // Binary mode keeps \r\n and the bytes above 0x7F as they are on disk. A file that can't be
  // opened gives an empty string.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(CdTracksTest, NamesGiveBarAndQuarterKindsOnlyWhenEqual) {
  ProjektInfo* p = WithTracks({0});
  MarkerListEntry* m = CdTrackStarts(p)[0];
  // The comparison ignores case but needs the whole name: "BAR" matches, "Barn" doesn't. A name
  // that matches neither word leaves the kind alone, so "Quarter" keeps a bar kind set before.
  struct Case {
    const char* name;
    uint32_t before, after;
  } cases[] = {{"bar", 0, kMarkerBarKind},
               {"BAR", kMarkerQuarterKind, kMarkerBarKind},
               {"Quar", kMarkerBarKind, kMarkerQuarterKind},
               {"Quarter", 0, 0},
               {"Quarter", kMarkerBarKind, kMarkerBarKind},
               {"Barn", 0, 0}};
  for (const Case& c : cases) {
    // Sets the whole word, so no case inherits bits from the one before. Comparing the whole word
    // afterwards also shows that the track start bit survives the change of kind.
    m->ml_TypeBits = kMarkerCdTrackStart | c.before;
    SetMarkerName(m, c.name);
    SetMarkerKindFromName(m);
    EXPECT_EQ(m->ml_TypeBits, kMarkerCdTrackStart | c.after) << c.name;
  }
}

TEST_F(CdTracksTest, IsrcIsStoredOnlyWhenValid) {
  ProjektInfo* p = WithTracks({0});
  MarkerListEntry* m = CdTrackStarts(p)[0];
  // The cases share one marker and their order matters: a refused text must leave the ISRC of the
  // last accepted one. Refused are hyphens, 11 characters, a '!' among the first five and an X
  // among the last seven. Lower case is stored as upper case, and blanks clear the field.
  struct Case {
    const char* typed;
    bool ok;
    const char* stored;
  } cases[] = {{"deabc0500001", true, "DEABC0500001"}, {"DE-ABC-0500001", false, "DEABC0500001"},
               {"DEABC050000", false, "DEABC0500001"}, {"DEAB!0500001", false, "DEABC0500001"},
               {"DEABC05000X1", false, "DEABC0500001"}, {"    ", true, ""},
               {"US1230000007", true, "US1230000007"}};
  for (const Case& c : cases) {
    std::string text = c.typed;
    const int before = p->pi_ChangeCount;
    EXPECT_EQ(CommitIsrc(p, m, &text), c.ok) << c.typed;
    EXPECT_STREQ(m->ml_Isrc, c.stored) << c.typed;
    // The change count must grow exactly when the text is accepted, which includes clearing the
    // ISRC with blanks.
    EXPECT_EQ(p->pi_ChangeCount > before, c.ok) << c.typed;
  }
  // The message shows the rule with an empty text for its %s.
  EXPECT_EQ(IllegalIsrcMessage("").rfind("Illegal ISRC !\n\nISRC must consist of 12 characters.", 0), 0u);
  // A writable array, because IsValidIsrc edits the text in place: the three blanks are cut to an
  // empty text, which counts as valid.
  char spaces[] = "   ";
  EXPECT_EQ(IsValidIsrc(spaces), 1);
  EXPECT_STREQ(spaces, "");
}

TEST_F(CdTracksTest, ApplyToAllNumbersIsrcsAndWraps) {
  // The first track gets the typed ISRC and each later one adds the step to the last seven digits.
  // These wrap without a carry into the letters: 9999005 + 1000 is 10000005, stored as 0000005
  // after DEABC.
  struct Case {
    uint32_t bits;
    const char* typed;
    std::vector<std::string> isrcs;
  } cases[] = {
      {kApplyIsrcStep100, "DEABC0500001", {"DEABC0500001", "DEABC0500101", "DEABC0500201"}},
      {kApplyIsrcStep1, "deabc9999998", {"DEABC9999998", "DEABC9999999", "DEABC0000000"}},
      {kApplyIsrcStep1000, "DEABC9999005", {"DEABC9999005", "DEABC0000005", "DEABC0001005"}},
      {kApplyIsrcAsIs, "DEABC0500001", {"DEABC0500001", "DEABC0500001", "DEABC0500001"}},
  };
  for (const Case& c : cases) {
    ProjektInfo* p = WithTracks({0, 10, 20});
    TrackFieldStates f;
    f.isrc = c.typed;
    EXPECT_TRUE(ApplyToAllTracks(p, c.bits, f));
    std::vector<std::string> got;
    for (MarkerListEntry* m : CdTrackStarts(p)) got.emplace_back(m->ml_Isrc);
    EXPECT_EQ(got, c.isrcs) << c.typed;
  }
  // Flags reach every entry, the ISRC only track starts.
  ProjektInfo* p = WithTracks({0, 10});
  MarkerListEntry* pause = AddCdMarker(p, 5 * 44100, 2, "");
  TrackFieldStates f;
  f.copyProtection = true;
  f.preEmphasis = true;
  // Second generation is requested but not set in f, so its bit must end up clear on the pause.
  // With flags alone the call returns false, while the ISRC cases above return true.
  EXPECT_FALSE(ApplyToAllTracks(p, kApplyCopyProtection | kApplyPreEmphasis | kApplySecondGeneration, f));
  EXPECT_EQ(pause->ml_TypeBits & (kMarkerCopyProtection | kMarkerPreEmphasis | kMarkerSecondGeneration),
            kMarkerCopyProtection | kMarkerPreEmphasis);
  EXPECT_STREQ(pause->ml_Isrc, "");
}

TEST_F(CdTracksTest, NewTrackTriesFourSecondsLaterUntilAllowed) {
  // Traced for tracks at 10 and 18 with the cursor at 11: 11 is 1 s after the first, 15 is 3 s
  // before the second, 19 is 1 s after it, and 23 is accepted. In the last case 57 is too close to
  // 56 and 61 lies past the 60 s end, so the search restarts at 0; 0, 4 and 8 are taken, and 12
  // passes with exactly 4 s distance.
  struct Case {
    std::vector<double> tracks;
    double cursor;
    int64_t expected;
  } cases[] = {
      {{10}, 11, AlignToCdFrame(nullptr, 15 * 44100, false)},      // 1 s after: 5 s after the track
      {{10, 18}, 11, AlignToCdFrame(nullptr, 23 * 44100, false)},  // 5 s and 9 s refused: 13 s after
      {{}, 3.3, AlignToCdFrame(nullptr, static_cast<int64_t>(3.3 * 44100), false)},
      {{0, 4, 8, 56}, 57, 12 * 44100},                              // past the end from 0 again
  };
  for (const Case& c : cases) {
    // A CD frame is 588 samples at 44100 Hz, so whole seconds already lie on a frame. 3.3 s is
    // 247.5 frames, which is why that expectation depends on the alignment.
    ProjektInfo* p = WithTracks(c.tracks);
    EXPECT_EQ(NewTrackPosition(p, static_cast<int64_t>(c.cursor * 44100)), c.expected) << c.cursor;
  }
}

TEST_F(CdTracksTest, ARefusedStartKeepsTheOldOne) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  MarkerListEntry* second = CdTrackStarts(p)[1];
  // CommitTrackStart returns -1 for a refused start, 0 for an unchanged one and 1 for a move.
  EXPECT_EQ(CommitTrackStart(p, second, 22 * 44100), -1);  // 2 s from the third
  EXPECT_EQ(second->ml_Position, 10 * 44100);
  EXPECT_EQ(CommitTrackStart(p, second, 10 * 44100), 0);
  // Moved past the third: re-sorted and renumbered.
  EXPECT_EQ(CommitTrackStart(p, second, 30 * 44100), 1);
  // The same entry is now last, so the pointer taken before the sort still refers to this track.
  EXPECT_EQ(CdTrackStarts(p).back(), second);
  EXPECT_EQ(second->ml_Number, 3);
  // Beyond a wave project's end: its last sample, on a CD frame.
  EXPECT_EQ(CommitTrackStart(p, second, 90 * 44100), 1);
  // The last sample, 2645999, is one short of a frame boundary, so the stored position is its
  // aligned value and not the sample itself.
  EXPECT_EQ(second->ml_Position, AlignToCdFrame(p, 60 * 44100 - 1, false));
  EXPECT_EQ(CommitTrackStart(p, second, -5), -1);  // 0 is the first track's
}

TEST_F(CdTracksTest, ExportListsTheHeaderAndOneLinePerTrack) {
  const std::string header =
      "restorix - Marker List   \t\t\t19.12.2026\r\nProject: \"/p/cd\"\r\n\r\n"
      "*********************************************************\r\nType\tStart Time\tName\r\n"
      "*********************************************************\r\n\r\n";
  ProjektInfo* empty = WithTracks({});
  // Folder and name are overwritten so that the header shows a fixed path instead of the test's
  // own folder. Program name and date are arguments for the same reason.
  std::snprintf(empty->pi_Folder, sizeof empty->pi_Folder, "/p/");
  std::snprintf(empty->pi_Name, sizeof empty->pi_Name, "cd");
  AddCdMarker(empty, 44100, 2, "a pause");  // not a track start: not listed
  EXPECT_EQ(MarkerListExportText(empty, 0, false, 0, "restorix", "19.12.2026"), header);
  ProjektInfo* p = WithTracks({0, 10});
  std::snprintf(p->pi_Folder, sizeof p->pi_Folder, "/p/");
  std::snprintf(p->pi_Name, sizeof p->pi_Name, "cd");
  SetMarkerName(CdTrackStarts(p)[1], "Second");
  const std::string text = MarkerListExportText(p, 0, false, 0, "restorix", "19.12.2026");
  // rfind with position 0 matches only at the very start. It has to hold before the header's
  // length can be used to cut off the rows.
  ASSERT_EQ(text.rfind(header, 0), 0u);
  const std::string rows = text.substr(header.size());
  EXPECT_EQ(rows.find("T: 1 \t"), 0u) << rows;
  EXPECT_NE(rows.find("\r\nT: 2 \t"), std::string::npos) << rows;
  EXPECT_NE(rows.find(" \tSecond\r\n"), std::string::npos) << rows;
  // Hidden when the filter word hides track starts.
  EXPECT_EQ(MarkerListExportText(p, 0x2000000, false, 0, "restorix", "19.12.2026"), header);
}

TEST_F(CdTracksTest, CdTextFileHoldsTheDiscAndEveryTrack) {
  ProjektInfo* p = WithTracks({0, 10, 20});
  ASSERT_TRUE(SetProjectCdTitle(p, "Album"));
  MarkerCdExtension* disc = GetDiscCdText(p, true);
  ASSERT_NE(disc, nullptr);
  EXPECT_STREQ(disc->title, "Album");
  // A line break inside a value would end its key's line in the file. It is therefore written as
  // 0x8D 0x8A, which is \r\n with the high bit set, and loading turns it back.
  std::snprintf(disc->message, sizeof disc->message, "line one\r\nline two");
  std::snprintf(disc->discId, sizeof disc->discId, "ID-1");
  disc->genreCode = 5;
  int n = 0;
  for (MarkerListEntry* m : CdTrackStarts(p)) {
    SetMarkerName(m, ("Song " + std::to_string(++n)).c_str());
    SetMarkerCdArtist(m, ("Artist " + std::to_string(n)).c_str());
  }
  const std::string path = Folder() + "album.cdt";
  ASSERT_TRUE(SaveCdTextFile(p, path));
  const std::string bytes = Slurp(path);
  for (const char* s : {"[Track0]", "[Track1]", "[Track2]", "[Track3]", "Messages=line one\x8D\x8Aline two",
                        "DiscID=ID-1", "GenreCode=5", "TrackTitle=Song 2", "Performer=Artist 3"}) {
    EXPECT_NE(bytes.find(s), std::string::npos) << s << "\n" << bytes;
  }
  EXPECT_EQ(bytes.find("[Track4]"), std::string::npos);
  // Key order of a track section, and no disc-only keys there.
  const size_t t1 = bytes.find("[Track1]");
  const std::string track1 = bytes.substr(t1, bytes.find("[Track2]") - t1);
  EXPECT_EQ(track1,
            "[Track1]\r\nTrackTitle=Song 1\r\nPerformer=Artist 1\r\nSongWriter=\r\nComposer=\r\nArranger=\r\n"
            "Messages=\r\nClosed=\r\nUPCEAN=\r\nGenreCode=0\r\nID3GenreCode=0\r\nGenre=\r\n\r\n");

  // Into two track starts: two records filled, the CD title kept.
  ProjektInfo* q = WithTracks({0, 30});
  // Set before loading, because a title already present wins over the file's "Album". The file has
  // three track sections and this project two starts, so the third finds no marker.
  ASSERT_TRUE(SetProjectCdTitle(q, "Mine"));
  ASSERT_TRUE(LoadCdTextFile(q, path));
  EXPECT_EQ(GetProjectCdTitle(q), "Mine");
  ASSERT_NE(q->pi_DiscCdText, nullptr);
  EXPECT_STREQ(q->pi_DiscCdText->message, "line one\r\nline two");
  EXPECT_STREQ(q->pi_DiscCdText->title, "Mine");
  const auto tracks = CdTrackStarts(q);
  EXPECT_STREQ(tracks[0]->ml_Name, "Song 1");
  EXPECT_STREQ(tracks[1]->ml_Name, "Song 2");
  EXPECT_STREQ(tracks[1]->ml_CdExt->artist, "Artist 2");
  EXPECT_EQ(tracks[1]->ml_CdExt->trackNumber, 2);
  // An empty CD title takes the file's.
  ProjektInfo* r = WithTracks({0});
  ASSERT_TRUE(LoadCdTextFile(r, path));
  EXPECT_EQ(GetProjectCdTitle(r), "Album");
}

TEST_F(CdTracksTest, LongTextsInAFileAreCutToTheirFields) {
  const std::string path = Folder() + "long.cdt";
  {
    // The enclosing block closes the stream, so the text is completely on disk before it is
    // loaded. The out-of-range genre codes only have to leave the load successful; their resulting
    // values aren't checked.
    std::ofstream out(path, std::ios::binary);
    out << "[Track0]\r\nTrackTitle=" << std::string(5000, 'T') << "\r\nMessages=" << std::string(9000, 'm')
        << "\r\nUPCEAN=" << std::string(300, '9') << "\r\nGenreCode=99999999\r\nID3GenreCode=-3\r\n"
        << "[Track1]\r\nTrackTitle=x" << Repeat("\xC3\xA9", 100) << "\r\nGenre=" << std::string(4200, 'g') << "\r\n";
  }
  ProjektInfo* p = WithTracks({0});
  ASSERT_TRUE(LoadCdTextFile(p, path));
  EXPECT_EQ(GetProjectCdTitle(p).size(), 127u);
  EXPECT_EQ(std::string(p->pi_DiscCdText->message).size(), 511u);
  EXPECT_EQ(std::string(p->pi_DiscCdText->upcEan).size(), 63u);
  MarkerListEntry* m = CdTrackStarts(p)[0];
  // 127 bytes would end inside a character: the cut keeps whole ones.
  EXPECT_EQ(std::string(m->ml_Name), "x" + Repeat("\xC3\xA9", 63));
  EXPECT_EQ(std::string(m->ml_CdExt->genre).size(), 127u);
}

TEST_F(CdTracksTest, GenreTableHasTwentyNineEntries) {
  // Starts at a value that differs from the expected 2, so the check below shows that the call
  // wrote it. Valid indexes run from 0 to 28; 29 and -1 return 0.
  uint16_t code = 99;
  const char* name = nullptr;
  ASSERT_EQ(GetCdTextGenre(0, &code, &name), 1);
  EXPECT_STREQ(name, "Not used");
  ASSERT_EQ(GetCdTextGenre(2, &code, &name), 1);
  EXPECT_EQ(code, 2);
  EXPECT_STREQ(name, "Adult Contemporary");
  EXPECT_EQ(GetCdTextGenre(28, &code, &name), 1);
  EXPECT_EQ(GetCdTextGenre(29, &code, &name), 0);
  EXPECT_EQ(GetCdTextGenre(-1, &code, &name), 0);
}

}  // namespace
}  // namespace rx
