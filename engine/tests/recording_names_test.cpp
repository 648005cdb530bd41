// Take names, record file names, record-target checks and punch markers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/pools.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_names.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Checks how take names and record file names are numbered, which record targets are refused, and
// how punch markers keep their order. The name helpers edit or return strings, while NextTakeName
// also writes its result to the shared take-name state and to the project it is given. The fixture
// resets that state and the punch settings before each of its tests, because both are global and
// would carry values from one test into the next. Punch tests place markers by kind (1 in, 2 out,
// 4 and 8 for candidates) and read them back from the arrangement's marker list.
class NamesTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetTakeNameState() = TakeNameState{};
    GetPunchSettings() = PunchSettings{};
  }
};

TEST(NumberInName, FindsReplacesAndCuts) {
  struct Case { const char* in; int newNumber; int width; int mode; int result; const char* out; };
  // A new number of -1 only reads, -2 counts up by one (07 to 08), and zero or more replaces the
  // digits, padded to the width: 9 at width 2 becomes 09. Mode 0 takes the first group of digits
  // and mode 1 the last, so "Song 12 Take 3" yields 12 or 3 as the number to change. Mode 2 cuts
  // the name before the number and mode 4 after it; both return -1, as does a name without digits.
  const Case cases[] = {
      {"Take07 Vocal", -1, 2, 0, 7, "Take07 Vocal"},
      {"Take07 Vocal", -2, 2, 0, 8, "Take08 Vocal"},
      {"Song 12 Take 3", 5, 0, 0, 5, "Song 5 Take 3"},
      {"Song 12 Take 3", -1, 0, 1, 3, "Song 12 Take 3"},
      {"Song 12 Take 3", 9, 2, 1, 9, "Song 12 Take 09"},
      {"NoDigits", -1, 2, 0, -1, "NoDigits"},
      {"NoDigits", 4, 2, 0, -1, "NoDigits"},
      {"Take12abc", -1, 0, 2, -1, "Take"},
      {"Take12abc", -1, 0, 4, -1, "Take12"},
      {"T9", 100, 3, 0, 100, "T100"},
  };
  for (const Case& c : cases) {
    // The name is edited in place, so each case works on its own copy. The text is compared as
    // well as the result, because a -1 can mean "cut" or "left alone".
    std::string t = c.in;
    EXPECT_EQ(NumberInName(t, 256, c.newNumber, c.width, c.mode), c.result) << c.in;
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST_F(NamesTest, TakeNamesCountOnFromTheBuffer) {
  TakeNameState& st = GetTakeNameState();
  struct Case { const char* buffer; const char* setting; bool three; int request; const char* out; int number; };
  // A number in the buffer wins: Take07 Vocal asked for one more gives 08 and keeps the text after
  // it. An empty buffer takes its base from the setting, whose own 05 does not count, so the
  // result is Take01, or Take001 with three digits.
  const Case cases[] = {
      {"Take", "Take", false, 3, "Take01", 1},   // no project: the highest is 0
      {"Take", "Take", false, -1, "Take00", 0},
      {"Take07 Vocal", "Take", false, 1, "Take08 Vocal", 8},
      {"", "Take05", false, 0, "Take01", 1},
      {"", "Take05", true, 0, "Take001", 1},
  };
  for (const Case& c : cases) {
    // NextTakeName writes the buffer, the setting and the number, so without this reset a case
    // would count on from the one before it.
    st = TakeNameState{};
    st.buffer = c.buffer;
    st.setting = c.setting;
    st.threeDigits = c.three;
    NextTakeName(nullptr, c.request);
    EXPECT_EQ(st.buffer, c.out) << c.buffer << " " << c.request;
    EXPECT_EQ(st.takeNumber, c.number) << c.buffer;
    EXPECT_EQ(st.setting, c.out);
  }
  // Appending: two or three digits.
  std::string t = "Take";
  st.threeDigits = false;
  AppendTakeNumber(t, 3);
  EXPECT_EQ(t, "Take03");
  t = "Take";
  st.threeDigits = true;
  AppendTakeNumber(t, 3);
  EXPECT_EQ(t, "Take003");
}

TEST_F(NamesTest, AProjectsTakesCountFromItsHighestTakeName) {
  ProjektInfo* a = Arrangement("arr", 1);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Kind = kEntryMarker;
  SetMarkerName(m, "take11");
  // The marker is linked in by hand, so its name alone supplies the 11; the lower-case "take"
  // counts too.
  ListAddTail(&a->pi_Markers[0], &m->node, &a->pi_MarkerCount[0], -1);
  EXPECT_EQ(GetHighestTakeNumber(a, false), 11);
  GetTakeNameState().buffer = "Take07 Vocal";
  NextTakeName(a, 1);
  EXPECT_EQ(GetTakeNameState().buffer, "Take08 Vocal");  // the buffer's own number counts
  EXPECT_EQ(a->pi_TakeNumber, 8);
  EXPECT_STREQ(a->pi_TakeName, "Take08 Vocal");
  GetTakeNameState().buffer.clear();
  // With the buffer empty and the project's number back at 0, only the marker is left to count
  // from: 11 + 1 gives Take12.
  a->pi_TakeNumber = 0;
  NextTakeName(a, 0);
  EXPECT_EQ(GetTakeNameState().buffer, "Take12");
}

// A wave-project record name that is open already gets "00", "01", ... in
// place of its last two digits; a free name stays unless forced.
TEST_F(NamesTest, AnOpenRecordNameIsNumberedOnUntilFree) {
  // Both projects stay open during the cases, which is what makes their names taken. Vocal05 drops
  // its 05, finds Vocal00 in use as well and ends at Vocal01.
  Wave("Vocal05", 10);
  Wave("Vocal00", 10);
  struct Case {
    const char* name;
    bool force;
    const char* want;
  };
  const Case cases[] = {
      {"Vocal05", false, "Vocal01"},  // 00 is open too
      {"Free", false, "Free"},
      {"Free", true, "Free00"},
      {"Free12", true, "Free00"},
      {"12", true, "1200"},  // two characters keep their digits
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    MakeNumberedRecordName(name, c.force);
    EXPECT_EQ(name, c.want) << c.name;
  }
}

TEST_F(NamesTest, RecordFileNamesCarryChannelNumberAndKind) {
  ProjektInfo* mono = Wave("m.rap", 100);
  ProjektInfo* stereo = Wave("s.rap", 100, 44100, 16, kSiRam | kSiStereo, 2);
  // The name is built from the path without its extension, a two-digit number, an M for this mono
  // source, and .HDP for 0x2 or .RAP for 0x1. A negative number is written as 00, as the -3 below
  // shows.
  EXPECT_EQ(MakeRecordFileName(mono, "/rec/Concert.wav", 1, 0x2, false), "/rec/Concert01M.HDP");
  EXPECT_EQ(MakeRecordFileName(stereo, "/rec/Concert", 1, 0x1, false), "/rec/Concert01.RAP");
  EXPECT_EQ(MakeRecordFileName(mono, "/rec/Concert", 1, 0x1, true), "/rec/Concert01.RAP");
  EXPECT_EQ(MakeRecordFileName(mono, "Concert", -3, 0x2, false), "Concert00M.HDP");
}

TEST_F(NamesTest, TargetsAreCheckedForResolutionAndFolder) {
  // The width and the flag have to match: 16 with true and 32 with false each get their own
  // message number, and 0 means the target is accepted.
  EXPECT_EQ(CheckRecordTargetBits(16, true), 294);
  EXPECT_EQ(CheckRecordTargetBits(32, false), 293);
  EXPECT_EQ(CheckRecordTargetBits(32, true), 0);
  EXPECT_EQ(CheckRecordTargetBits(16, false), 0);
  // The probe stands in for a real drive, so any path under /media/cdrom counts as one. It is a
  // global hook and is taken out again below, before other tests can meet it.
  SetCdromFolderProbe([](const std::string& f) { return f.rfind("/media/cdrom", 0) == 0; });
  EXPECT_EQ(CheckRecordFolder("/media/cdrom/rec/", true), 1025);
  EXPECT_EQ(CheckRecordFolder("/media/cdrom/rec/", false), 0);
  EXPECT_EQ(CheckRecordFolder("/home/rec/", true), 0);
  SetCdromFolderProbe(nullptr);
  EXPECT_EQ(RecordTargetMessage(1025, "/media/cdrom/rec/"),
            "You cannot write to a CD ROM directory (\"/media/cdrom/rec/\") !\nPlease choose a new Wave File Path.");
  EXPECT_EQ(RecordTargetMessage(kRecordFolderNotWritable, "/srv/takes/"),
            "The folder /srv/takes/ cannot be written. Nothing is recorded.");
}

TEST_F(NamesTest, TwoTracksOnOneFileGetANumberedSecondName) {
  const std::string folder = (std::filesystem::temp_directory_path() / "rx_names_XXXXXX").string();
  std::string f = folder;
  // mkdtemp writes the generated name over the X characters, so it needs a writable string. The
  // slash is added afterwards because the template must end in those characters.
  ASSERT_NE(::mkdtemp(f.data()), nullptr);
  f += "/";
  ProjektInfo* a = Arrangement("arr", 2);
  const std::string first = MakeTrackRecordName(a, "Vocal", f, 0x2, true, 0, 16);
  EXPECT_EQ(first, "Vocal.HDP");
  // The first track's target is open under that name: the second is numbered.
  ProjektInfo* target = Wave("Vocal.HDP", 10);
  ASSERT_NE(target, nullptr);
  // The open project takes exactly the name returned for the first track; that match is what
  // forces the _00 on the next request.
  std::snprintf(target->pi_Name, sizeof target->pi_Name, "%s", first.c_str());
  EXPECT_EQ(MakeTrackRecordName(a, "Vocal", f, 0x2, true, 2, 16), "Vocal_00.HDP");
  // With the flag false the suffix is _M and the bit width instead of a counter. The dot inside
  // the name is dropped, so Vo.cal becomes Vocal.
  EXPECT_EQ(MakeTrackRecordName(a, "Vo.cal", f, 0x2, false, 2, 24), "Vocal_M24.HDP");
  // A name kept with its recording kind's extension is the same base.
  for (const char* kept : {"Vo.cal.HDP", "Vo.cal.wav", "Vo.cal.rap"}) {
    // The extension has to go before the dots do; the other way round, Vo.cal.HDP would end up as
    // VocalHDP_M24.HDP.
    EXPECT_EQ(MakeTrackRecordName(a, kept, f, 0x2, false, 2, 24), "Vocal_M24.HDP") << kept;
  }
  std::filesystem::remove_all(f);
}

TEST_F(NamesTest, AnUnopenableRecordFileIsKeptAndANewNameTaken) {
  std::string f = (std::filesystem::temp_directory_path() / "rx_corrupt_XXXXXX").string();
  ASSERT_NE(::mkdtemp(f.data()), nullptr);
  const std::string path = f + "/Take01.wav";
  // The stream is a temporary, so the four bytes are flushed and the file closed before its
  // permissions are removed on the next line.
  std::ofstream(path) << "RIFF";  // tiny and broken
  ::chmod(path.c_str(), 0);
  const bool root = ::geteuid() == 0;  // root opens anything
  // Refusal is expected under root as well, which can open the file despite mode 0, so the broken
  // content has to be reason enough.
  EXPECT_FALSE(RecordFileNameUsable(path));
  EXPECT_TRUE(std::filesystem::exists(path)) << "a record file is never deleted";
  EXPECT_TRUE(RecordFileNameUsable(f + "/Take02.wav"));
  (void)root;
  std::filesystem::remove_all(f);
}

// ---- punch markers ------------------------------------------------------------------------

struct MarkerView {
  int64_t position;
  uint32_t type;
  std::string name;
};
// Copies the markers in list order. Names are copied into strings, so a view stays valid after its
// marker is removed, and a missing name reads as empty.
std::vector<MarkerView> Markers(ProjektInfo* p) {
  std::vector<MarkerView> v;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    v.push_back({m->ml_Position, m->ml_TypeBits & 0x6000, m->ml_Name ? m->ml_Name : ""});
  }
  return v;
}

TEST_F(NamesTest, PunchPointsStayInOrder) {
  ProjektInfo* a = Arrangement("arr", 1, 44100, 1000000);
  ASSERT_NE(SetPunchMarker(a, 1, 88200), nullptr);
  ASSERT_NE(SetPunchMarker(a, 2, 176400), nullptr);
  ASSERT_EQ(Markers(a).size(), 2u);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 88200);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 176400);
  // Punch-in after punch-out removes punch-out: no swap.
  SetPunchMarker(a, 1, 200000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut), nullptr);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 200000);
  // Punch-out exactly at punch-in removes punch-in.
  SetPunchMarker(a, 2, 200000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn), nullptr);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 200000);
  // The argument is a mask of kinds, 1 | 2 here, and the result is the number removed: only
  // punch-out is left, so 1, then 0.
  EXPECT_EQ(RemovePunchMarkers(a, 3), 1);
  EXPECT_EQ(RemovePunchMarkers(a, 3), 0);
  // Automatic positions without playback: the range edges.
  a->pi_RangeInfo.ri_Left = 1000;
  a->pi_RangeInfo.ri_Right = 5000;
  SetPunchMarker(a, 1, -1);
  SetPunchMarker(a, 2, -1);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 1000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 5000);
}

TEST_F(NamesTest, OnlyTheFirstCandidatesAfterTheStartCount) {
  ProjektInfo* a = Arrangement("arr", 1, 44100, 1000000);
  SetPunchMarker(a, 4, 500);     // before the start: ignored
  SetPunchMarker(a, 4, 10000);
  SetPunchMarker(a, 4, 20000);   // a second "Punch In+"
  SetPunchMarker(a, 8, 30000);
  SetPunchMarker(a, 8, 40000);
  // From 1000 on, the first kind 4 marker is at 10000 and the first kind 8 marker at 30000; these
  // become punch-in and punch-out, and the later ones are passed over.
  ApplyPunchRange(a, 1000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 10000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 30000);
  // Applying the range leaves the candidates in the list: three of kind 4 and two of kind 8 go
  // here, and the two real punch points remain.
  EXPECT_EQ(RemovePunchMarkers(a, 12), 5);
  EXPECT_EQ(Markers(a).size(), 2u);
}

TEST_F(NamesTest, ARangeMovesPunchPointsOutsideItToItsEdges) {
  ProjektInfo* a = Arrangement("arr", 1, 44100, 1000000);
  SetPunchMarker(a, 1, 100);
  SetPunchMarker(a, 2, 200);
  a->pi_RangeInfo.ri_Left = 50000;
  a->pi_RangeInfo.ri_Right = 90000;
  GetPunchSettings().noPunchMarkerOnRange = true;
  ApplyPunchRange(a, 0);
  // With the option on, the range is ignored and punch-in stays at 100, although it lies outside
  // 50000 to 90000.
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 100);
  GetPunchSettings().noPunchMarkerOnRange = false;
  ApplyPunchRange(a, 0);
  // Both points lie left of the range, yet they do not collapse onto one edge: punch-in goes to
  // the left edge and punch-out to the right.
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 50000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 90000);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Name, std::string("PI"));
  // Both inside: kept.
  SetPunchMarker(a, 1, 60000);
  ApplyPunchRange(a, 0);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 60000);
}

TEST_F(NamesTest, SwappedPunchPointsChangeRoles) {
  ProjektInfo* a = Arrangement("arr", 1, 44100, 1000000);
  SetPunchMarker(a, 1, 100);
  SetPunchMarker(a, 2, 200);
  // The position is written directly because SetPunchMarker would remove punch-out instead of
  // leaving the two crossed.
  FindMarkerByType(a, kMarkerPunchIn)->ml_Position = 300;  // moved by hand past punch-out
  OrderPunchMarkers(a);
  // Neither point is lost: the earlier position, 200, is now punch-in and 300 is punch-out, and
  // the marker names follow the new roles.
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchIn)->ml_Position, 200);
  EXPECT_EQ(FindMarkerByType(a, kMarkerPunchOut)->ml_Position, 300);
  EXPECT_EQ(std::string(FindMarkerByType(a, kMarkerPunchOut)->ml_Name), "PO");
}

}  // namespace
}  // namespace rx
