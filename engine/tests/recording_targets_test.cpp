// The projects a recording goes into: a reused project must be writable,
// its file of the resolution recorded, and a wave project's new take file
// keeps clear of the open projects' names by a two-digit number.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_checks.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class RecordTargets : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    GetRecordTransportSettings().recordFolder = Folder();
    unit_ = &RecordUnits()[0];
    unit_->targetCount = 1;
    unit_->rate = 44100;
    unit_->modeFlags = 0x1;  // memory, mono
    unit_->targets[0] = RecordTarget{};
    unit_->targets[0].used = 1;
  }
  void TearDown() override {
    unit_->targets[0] = RecordTarget{};
    unit_->targetCount = 0;
    GetRecordTransportSettings().recordFolder.clear();
    GetRecordQuerySettings() = RecordQuerySettings{};
    SetProjektWritableCheck(nullptr);
    ProjectTest::TearDown();
  }
  RecordUnit* unit_ = nullptr;
};

int g_asked = 0;
int Refuse(ProjektInfo*, int, int) {
  ++g_asked;
  return 0;
}

// A fitting project is reused when it may be changed; a read-only one, or
// one the installed check refuses, ends the preparation.
TEST_F(RecordTargets, AReusedProjectMustBeWritable) {
  struct Case {
    uint32_t flags;
    bool refuseByCheck;
    int want;
  };
  for (const Case& c : {Case{0, false, 1}, Case{0x10, false, 0}, Case{0x20, false, 0}, Case{0, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.refuseByCheck);
    ProjektInfo* target = Wave("reuse.rap", 100);
    ASSERT_NE(target, nullptr);
    target->pi_Flags |= c.flags;
    g_asked = 0;
    SetProjektWritableCheck(c.refuseByCheck ? &Refuse : nullptr);
    unit_->targets[0].project = target;
    EXPECT_EQ(PrepareRecordTargets(unit_, target, -1), c.want);
    EXPECT_EQ(g_asked, c.refuseByCheck ? 1 : 0);
    if (c.want) {
      EXPECT_EQ(unit_->targets[0].project, target);
    }
    target->pi_Flags2 &= ~kPi2RecordTarget;
    SetProjektWritableCheck(nullptr);
    CloseProjekt(target, 0);
    unit_->targets[0] = RecordTarget{};
    unit_->targets[0].used = 1;
  }
}

// A path is used only where it can be: absolute, no way out through "..",
// its nearest existing folder writable; one shown as a default only needs
// its folder to exist.
TEST(PathCheck, UsedPathsMustBeWritableAndShownOnesMustExist) {
  const std::string base = projecttest::ProjectTest::Folder();
  std::filesystem::create_directories(base);
  std::string backslashed = base;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  const struct {
    std::string path;
    int mode;
    bool allowed;
  } cases[] = {
      {"", 1, false},
      {"takes/today", 1, false},
      {base, 1, true},
      {base + "new/sub/", 1, true},
      {base + "../elsewhere", 1, false},
      {backslashed, 1, true},
      {"C:\\Takes", 1, false},
      {base, 0, true},
      {base + "take.wav", 0, true},
      {base + "gone/deeper/", 0, false},
      {"", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPathAllowed(c.path, c.mode), c.allowed) << c.path << " " << c.mode;
}

// A reused project in a folder that may not be written ends the
// preparation, and the user is told.
TEST_F(RecordTargets, AReusedProjectInAFolderThatCannotBeUsedIsRefused) {
  ProjektInfo* target = Wave("reuse.rap", 100);
  ASSERT_NE(target, nullptr);
  // Reused only from the record folder itself.
  std::snprintf(target->pi_Folder, sizeof target->pi_Folder, "%s", "takes/relative/");
  GetRecordTransportSettings().recordFolder = "takes/relative/";
  unit_->targets[0].project = target;
  EXPECT_EQ(PrepareRecordTargets(unit_, target, -1), 0);
  EXPECT_EQ(target->pi_Flags2 & kPi2RecordTarget, 0u);
}

// A project whose file is not 24-bit does not take a 24-bit recording (and
// a 24-bit file no other): a new file is made instead.
TEST_F(RecordTargets, AProjectOfAnotherFileResolutionIsNotReused) {
  ProjektInfo* target = Wave("res.rap", 100, 44100, 32);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(GetProjectBitsPerSample(target, nullptr), 32);
  GetRecordQuerySettings().bits24 = true;
  unit_->targets[0].project = target;
  ASSERT_EQ(PrepareRecordTargets(unit_, target, -1), 1);
  EXPECT_NE(unit_->targets[0].project, target) << "a 32-bit file is no 24-bit file";
}

// A wave project's new take: the record name of an open project loses its
// two digits and counts from 00 until no open project has it.
TEST_F(RecordTargets, AWaveProjectsNewTakeIsNumberedClearOfOpenProjects) {
  ProjektInfo* open = Wave("Take05", 100);
  ASSERT_NE(open, nullptr);
  ProjektInfo* recording = Wave("song.rap", 100, 48000);  // another rate: never reused
  std::snprintf(unit_->targets[0].name, sizeof unit_->targets[0].name, "%s", "Take05");
  unit_->targets[0].project = recording;
  ASSERT_EQ(PrepareRecordTargets(unit_, recording, -1), 1);
  ProjektInfo* made = unit_->targets[0].project;
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, recording);
  EXPECT_EQ(std::string(made->pi_Name).rfind("Take00", 0), 0u) << made->pi_Name;
}

}  // namespace
}  // namespace rx
