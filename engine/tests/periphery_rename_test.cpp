/*
 * Exercises renaming a family of files as one unit, along with the naming, sample and EDL helpers
 * beside it. The rename tests write small files into a folder of their own, pass old/new path
 * pairs to RenameFileFamily, then judge the outcome by its result code and by what is on disk.
 * They cover success, a conflict found in advance and rollback after a failure partway. The
 * remaining tests check split names, stereo splitting and joining, and an EDL file written and
 * read back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/periphery/edl.h"
#include "engine/periphery/rename.h"
#include "platform/base/files.h"

namespace rx::periphery {
namespace {

class RenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so tests of this fixture do not see each
    // other's files.
    dir_ = platform::TempFolder() + "/rename_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);  // a repeated run starts clean
    platform::CreateFolderTree(dir_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // A failed ASSERT here leaves only this helper; the calling test records the failure but runs
    // on.
    ASSERT_EQ(platform::WriteFileAtomically(dir_ + name, bytes), platform::FileResult::kOk);
  }
  std::string Read(const std::string& name) {
    std::string b;
    platform::ReadWholeFile(dir_ + name, b);
    return b;
  }
  bool Exists(const std::string& name) { return platform::FileExists(dir_ + name); }
  std::string dir_;
};

TEST_F(RenameTest, ArrangementRenameCarriesItsFxFiles) {
  const std::string wave = "Show_FX_001";
  const std::string renamed = DependentWaveName(wave, "Show.VIP", "Night.VIP");
  EXPECT_EQ(renamed, "Night_FX_001");
  // The stem matches regardless of case, and the rest keeps its own spelling: "show" is replaced
  // by "Night", "_fx_002" stays.
  EXPECT_EQ(DependentWaveName("show_fx_002", "Show.VIP", "Night.VIP"), "Night_fx_002");
  EXPECT_EQ(DependentWaveName("Other", "Show.VIP", "Night.VIP"), "");

  // Each file holds its own suffix as content, so reading a new name shows which old file arrived
  // there.
  for (const char* ext : {".VIP", "_FX_001.HDP", "_FX_001.wav", "_FX_001.H0"}) Write(std::string("Show") + ext, ext);
  std::vector<RenamePair> family;
  // The .ASC pair has no file on disk; a missing source is skipped and the result is still kDone.
  for (const char* ext : {".VIP", "_FX_001.HDP", "_FX_001.wav", "_FX_001.H0", "_FX_001.ASC"}) {
    family.emplace_back(dir_ + "Show" + ext, dir_ + "Night" + ext);
  }
  const RenameOutcome r = RenameFileFamily(family, false);
  ASSERT_EQ(r.result, RenameResult::kDone);
  EXPECT_EQ(Read("Night_FX_001.wav"), "_FX_001.wav");
  EXPECT_EQ(Read("Night.VIP"), ".VIP");
  EXPECT_FALSE(Exists("Show_FX_001.H0"));
  EXPECT_FALSE(Exists("Night_FX_001.ASC"));  // had none
}

TEST_F(RenameTest, ConflictsAreReportedBeforeAnythingMoves) {
  Write("A.HDP", "a");
  Write("A.wav", "aw");
  Write("B.wav", "existing");
  // The free pair comes first on purpose: B.HDP would exist if moving began before the second pair
  // was checked.
  const std::vector<RenamePair> family = {{dir_ + "A.HDP", dir_ + "B.HDP"}, {dir_ + "A.wav", dir_ + "B.wav"}};
  const RenameOutcome r = RenameFileFamily(family, false);
  EXPECT_EQ(r.result, RenameResult::kTargetExists);
  EXPECT_EQ(r.conflictTo, dir_ + "B.wav");
  EXPECT_TRUE(Exists("A.HDP"));
  EXPECT_FALSE(Exists("B.HDP"));
  EXPECT_EQ(CheckRenameTarget(dir_ + "A.wav", dir_ + "B.wav", false), 0);
  // This reuses the same pairs, which works only because the refused call left both A files in
  // place.
  EXPECT_EQ(RenameFileFamily(family, true).result, RenameResult::kDone);
  EXPECT_EQ(Read("B.wav"), "aw");
  EXPECT_EQ(CheckRenameTarget(dir_ + "x", dir_ + "missing", false), 1);
}

TEST_F(RenameTest, FailedRenameRollsBack) {
  Write("C.HDP", "c");
  Write("C.wav", "cw");
  // The second target's folder does not exist: that rename fails.
  const std::vector<RenamePair> family = {{dir_ + "C.HDP", dir_ + "D.HDP"}, {dir_ + "C.wav", dir_ + "no/D.wav"}};
  const RenameOutcome r = RenameFileFamily(family, false);
  EXPECT_EQ(r.result, RenameResult::kFailed);
  EXPECT_TRUE(Exists("C.HDP"));
  EXPECT_FALSE(Exists("D.HDP"));
}

// Whichever file of the family fails, the ones renamed before it go back:
// every file is under its old name with its own bytes, and no new name is
// left behind.
TEST_F(RenameTest, AFailureAtAnyFileRollsBackTheWholeFamily) {
  const std::vector<std::string> exts = {".wa0", ".wa1", ".H0", ".H1", ".HDP", ".ASC"};
  // At 0 nothing has been renamed yet; at 5 the five files before .ASC must all go back.
  for (size_t failing = 0; failing < exts.size(); ++failing) {
    SCOPED_TRACE(failing);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    platform::CreateFolderTree(dir_);
    std::vector<RenamePair> family;
    for (size_t i = 0; i < exts.size(); ++i) {
      Write("Old" + exts[i], exts[i]);
      // This one's target folder does not exist: its rename fails.
      family.emplace_back(dir_ + "Old" + exts[i], dir_ + (i == failing ? "missing/" : "") + "New" + exts[i]);
    }
    // The second pass gets no fresh files, so it also relies on the first pass having restored
    // them.
    for (bool overwrite : {false, true}) {
      const RenameOutcome r = RenameFileFamily(family, overwrite);
      EXPECT_EQ(r.result, RenameResult::kFailed);
      EXPECT_EQ(r.conflictFrom, dir_ + "Old" + exts[failing]);
      for (const std::string& e : exts) {
        EXPECT_EQ(Read("Old" + e), e);
        EXPECT_FALSE(Exists("New" + e)) << e;
      }
    }
  }
}

TEST(RegroupNames, SplitNamesAndSampleRoundTrip) {
  std::set<std::string> open = {"Interview"};
  // Captures the set by reference, so the name inserted further down counts as taken in later
  // calls.
  auto taken = [&](const std::string& n) { return open.count(n) > 0; };
  EXPECT_EQ(MakeSplitProjektName("Interview", 1, taken), "Interview1");
  EXPECT_EQ(MakeSplitProjektName("Interview", 2, taken), "Interview2");
  open.insert("Interview2");
  EXPECT_EQ(MakeSplitProjektName("Interview", 2, taken), "Interview3");
  // The stem is cut to 20 characters before the number is added.
  EXPECT_EQ(MakeSplitProjektName("A very long interview name", 2, taken), "A very long intervie2");
  // With every candidate taken the search still ends, giving an empty name.
  EXPECT_EQ(MakeSplitProjektName("X", 2, [](const std::string&) { return true; }), "");

  const std::vector<int16_t> stereo = {1, -1, 2, -2, 32767, -32768, 0, 5};
  std::vector<int16_t> left, right;
  SplitInterleaved(stereo, &left, &right);
  EXPECT_EQ(left, (std::vector<int16_t>{1, 2, 32767, 0}));
  EXPECT_EQ(right, (std::vector<int16_t>{-1, -2, -32768, 5}));
  EXPECT_EQ(JoinInterleaved(left, right), stereo);
  right.pop_back();
  // Left has four samples and right now three; the missing last right sample is filled with 0.
  EXPECT_EQ(JoinInterleaved(left, right).back(), 0);
}

TEST_F(RenameTest, EdlFileRoundTripInCodePage) {
  EdlDocument doc;
  doc.sources = {"/m\xc3\xbcsik/caf\xc3\xa9.wav"};
  doc.tracks.resize(1);
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \x9f escape.
  doc.tracks[0].name = "Gr\xc3\xbc\xc3\x9f" "e";
  ASSERT_TRUE(WriteEdlFile(dir_ + "x.EDL", doc));
  EXPECT_NE(Read("x.EDL").find("caf\xe9.wav"), std::string::npos);  // Windows-1252 on disk
  const EdlReadResult r = ReadEdlFile(dir_ + "x.EDL");
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  EXPECT_EQ(r.doc.sources, doc.sources);
  EXPECT_EQ(r.doc.tracks[0].name, doc.tracks[0].name);
  EXPECT_EQ(ReadEdlFile(dir_ + "missing.EDL").status, EdlReadStatus::kUnknownFormat);
}

}  // namespace
}  // namespace rx::periphery
