#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/periphery/burner.h"
#include "engine/periphery/folders.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx::periphery {
namespace {

TEST(PeripheryFolders, CopyNamesCountOnAndNeverOverwrite) {
  std::set<std::string> taken = {"/t/Take.wav", "/t/Take01.wav", "/t/Song07.wav", "/t/noext"};
  auto collides = [&](const std::string& p) { return taken.count(p) > 0; };
  const struct { const char* in; const char* out; bool unchanged; } cases[] = {
      {"/t/Free.wav", "/t/Free.wav", true},
      {"/t/Take.wav", "/t/Take02.wav", false},   // 01 is taken too
      {"/t/Song07.wav", "/t/Song08.wav", false},
      {"/t/noext", "/t/noext01", false},
  };
  for (const auto& c : cases) {
    std::string p = c.in;
    EXPECT_EQ(MakeCopyNameUnique(p, collides), c.unchanged) << c.in;
    EXPECT_EQ(p, c.out);
  }
  std::string p = "/t/Take.wav";
  EXPECT_FALSE(MakeCopyNameUnique(p, collides, true));
  EXPECT_EQ(p, "/t/Take.wav");
  // Every number used: the name is given up, not reused.
  std::string all = "/t/X.wav";
  EXPECT_FALSE(MakeCopyNameUnique(all, [](const std::string&) { return true; }));
  EXPECT_TRUE(all.empty());
}

TEST(PeripheryFolders, FreezeSubFolderRule) {
  const std::string root = platform::TempFolder() + "/copyrule";
  const std::string vip = root + "/old/", target = root + "/new/";
  const struct { std::string wave; bool flatten; std::string out; } cases[] = {
      {vip, false, target},
      {root + "/elsewhere/", false, target},
      {vip + "FreezeData/", false, target + "FreezeData/"},
      {vip + "FreezeData/", true, target + "FreezeData/"},
      {vip + "Takes/", false, target + "Takes/"},
      {vip + "Takes/", true, target},
      {root + "/oldish/", false, target},  // a sibling with the same prefix is not inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCopyTargetFolder(vip, c.wave, target, c.flatten), c.out) << c.wave << " " << c.flatten;
  }
  EXPECT_TRUE(platform::FolderExists(target + "FreezeData"));
}

TEST(PeripheryFolders, FolderHelpers) {
  EXPECT_EQ(CompareFolderPaths("/a/B/", "/a/b"), 0);
  EXPECT_EQ(CompareFolderPaths("C:\\x\\", "c:/X"), 0);
  EXPECT_NE(CompareFolderPaths("/a/b", "/a/c"), 0);
  const std::string deep = platform::TempFolder() + "/one/two/three";
  EXPECT_TRUE(CreateDirectoryPath(deep));
  EXPECT_TRUE(platform::FolderExists(deep));
  EXPECT_TRUE(CreateDirectoryPath(deep));
}

TEST(PeripheryFolders, RememberedFoldersFollowTheKindRules) {
  const std::string a = platform::TempFolder() + "/imp", b = platform::TempFolder() + "/vips";
  SetDefaultFolder(5, nullptr, a);
  EXPECT_EQ(GetDefaultFolder(1, nullptr), a + "/");
  EXPECT_EQ(GetDefaultFolder(11, nullptr), a + "/");
  SetDefaultFolder(0, nullptr, b);  // never stored
  EXPECT_EQ(GetDefaultFolder(0, nullptr), "");
  SetDefaultFolder(kFolderKindEdl, nullptr, b);
  EXPECT_EQ(GetDefaultFolder(45, nullptr), b + "/");
  EXPECT_EQ(GetDefaultFolder(30, nullptr), "");
  EXPECT_EQ(GetDefaultFolder(7, nullptr, "/given"), "/given/");
  EXPECT_EQ(GetDefaultFolder(99, nullptr), "");

  ProjektInfo vip{};
  vip.pi_Kind = kProjektVirtual;
  std::snprintf(vip.pi_Folder, sizeof vip.pi_Folder, "%s", (b + "/show").c_str());
  EXPECT_EQ(GetDefaultFolder(20, &vip), b + "/show/");
  EXPECT_EQ(GetDefaultFolder(4, &vip), a + "/");  // import kinds keep their own
  SetDefaultFolder(kFolderKindOutput, &vip, "/out");
  EXPECT_TRUE(ExportsElsewhere(&vip));
  // The mark is no flag of the project: its flag bits choose the preview
  // groups that play, and the whole arrangement fell silent.
  EXPECT_EQ(vip.pi_Flags, 0u);
  EXPECT_EQ(GetDefaultFolder(kFolderKindOutput, &vip), "/out/");
  SetDefaultFolder(kFolderKindOutput, &vip, b + "/show");
  EXPECT_FALSE(ExportsElsewhere(&vip));
  SetDefaultFolder(kFolderKindRecord, &vip, "/rec");
  EXPECT_EQ(GetDefaultFolder(kFolderKindRecord, &vip), "/rec/");
  ForgetProjektFolders(&vip);
  EXPECT_EQ(GetDefaultFolder(kFolderKindRecord, &vip), b + "/show/");
  // An arrangement never saved records into the record folder of the
  // settings, not into the program's working folder.
  ProjektInfo unsaved{};
  unsaved.pi_Kind = kProjektVirtual;
  const std::string takes = platform::TempFolder() + "/takes";
  platform::WriteProfileString(kProgramIni, "Paths", "RecordDirectory", takes);
  EXPECT_EQ(GetDefaultFolder(kFolderKindRecord, &unsaved), takes + "/");
  EXPECT_EQ(GetSaveFilterStringId(&vip), 21264);
  EXPECT_EQ(GetSaveFilterStringId(nullptr), 21265);
  platform::DeleteProfileSection(kProgramIni, "Paths");
}

// A record folder belongs to one open arrangement: closing it forgets the
// folder, so an arrangement made later (perhaps in the same record memory)
// records beside itself, not into the closed project's folder.
using FolderProjectTest = projecttest::ProjectTest;

TEST_F(FolderProjectTest, RecordFoldersAreForgottenWhenTheArrangementCloses) {
  ProjektInfo* first = Arrangement("First.VIP", 1);
  ASSERT_NE(first, nullptr);
  SetDefaultFolder(kFolderKindRecord, first, "/takes/first");
  ASSERT_TRUE(HasOwnRecordFolder(first));
  const ProjektInfo* closed = first;
  ASSERT_EQ(CloseProjekt(first, 1), 1);
  EXPECT_FALSE(HasOwnRecordFolder(closed));
  ProjektInfo* next = Arrangement("Next.VIP", 1);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(HasOwnRecordFolder(next));
  EXPECT_EQ(GetDefaultFolder(kFolderKindRecord, next), GetProjektFolder(next));
}

}  // namespace
}  // namespace rx::periphery
