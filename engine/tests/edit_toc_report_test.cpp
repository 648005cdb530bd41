// The table-of-contents report: positions with the start pause at the
// project's rate, titles cut with details on, track lengths to the next
// pause or track, and the CD end closing the lines.
#include <gtest/gtest.h>

#include <string>

#include "engine/edit/cd_text.h"
#include "engine/edit/toc_report.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

class TocReportTest : public edittest::EditTest {};

TEST_F(TocReportTest, PositionsCarryTheStartPauseAtTheProjectsRate) {
  ProjektInfo* p48 = Wave("t48", 48000 * 60, 48000);
  ProjektInfo* p44 = Wave("t44", 44100 * 60, 44100);
  EXPECT_EQ(TocPosition(p48, 1000), 1000 + 96000);
  EXPECT_EQ(TocPosition(p44, 1000), 1000 + 88200);
}

TEST_F(TocReportTest, LinesForTracksPausesAndTheEnd) {
  ProjektInfo* p = Wave("toc", 44100 * 60);
  ASSERT_TRUE(SetProjectCdTitle(p, "Disc"));
  MarkerListEntry* t1 = AddCdMarker(p, 0, 0, "");
  SetMarkerName(t1, std::string(50, 'A').c_str());
  AddCdMarker(p, 10 * 44100, 2, "");  // a pause
  AddCdMarker(p, 12 * 44100, 0, "Second");
  MarkerListEntry* end = AddCdMarker(p, 30 * 44100, 0, "");
  end->ml_TypeBits = kMarkerCdOther;
  AddCdMarker(p, 40 * 44100, 0, "After the end");
  SortMarkersAndNumberCdTracks(p);

  const std::string details = BuildTocReport(p, kTocShowPauses | kTocDetails, "d");
  EXPECT_NE(details.find("CD Title:\tDisc\r\n"), std::string::npos);
  EXPECT_NE(details.find("\t" + std::string(35, 'A') + "...\t"), std::string::npos) << details;
  EXPECT_NE(details.find("\tno\tno\tno\r\n"), std::string::npos);
  EXPECT_NE(details.find("\tCD End\t"), std::string::npos);
  EXPECT_EQ(details.find("After the end"), std::string::npos);
  // Start pause (with the first number), track 1 to the pause, the pause
  // that opens track 2 and its index 01 (neither repeats the number), the end.
  EXPECT_NE(details.find("\r\n01\t00\tPause\t00:00:00\r\n\t01\tTrack\t00:00:02\t00:00:10\t"),
            std::string::npos)
      << details;
  EXPECT_NE(details.find("\r\n\t00\tPause\t00:00:12"), std::string::npos) << details;
  EXPECT_NE(details.find("\r\n\t01\tTrack\t00:00:14"), std::string::npos) << details;

  const std::string plain = BuildTocReport(p, kTocLengthToNextTrack, "d");
  EXPECT_NE(plain.find("\t" + std::string(50, 'A') + "\t"), std::string::npos);
  // With bit 4 the first track runs to the next track start (12 s).
  EXPECT_NE(plain.find("\t01\tTrack\t00:00:02\t00:00:12\t"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Pause"), std::string::npos);
}

TEST_F(TocReportTest, TheCdEndEndsTheLastTracksLength) {
  ProjektInfo* p = Wave("tocend", 44100 * 60);
  AddCdMarker(p, 0, 0, "One");
  AddCdMarker(p, 10 * 44100, 0, "Two");
  MarkerListEntry* end = AddCdMarker(p, 30 * 44100, 0, "");
  end->ml_TypeBits = kMarkerCdOther;
  AddCdMarker(p, 40 * 44100, 0, "After the end");
  SortMarkersAndNumberCdTracks(p);
  MarkerListEntry* next = end;
  bool pause = true;
  EXPECT_EQ(GetCdTrackEnd(p, 10 * 44100, &next, 0, &pause), 30 * 44100);
  EXPECT_EQ(next, nullptr);
  EXPECT_FALSE(pause);
  EXPECT_EQ(GetCdTrackEnd(p, 10 * 44100, nullptr, kCdEndTracksOnly, nullptr), 30 * 44100);

  for (int flags : {0, kTocLengthToNextTrack}) {
    const std::string report = BuildTocReport(p, flags, "d");
    // Track 2 runs from 10 s to the end at 30 s, not to the marker behind it.
    EXPECT_NE(report.find("\t01\tTrack\t00:00:12\t00:00:20\tTwo"), std::string::npos) << report;
    EXPECT_NE(report.find("Total length without pauses:\t00:00:30\r\n"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace rx
