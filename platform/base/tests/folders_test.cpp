#include "platform/base/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/files.h"

namespace rx::platform {

TEST(Folders, TestEnvironmentPointsTheFoldersAtItsRoot) {
  const std::string home = std::getenv("RESTORIX_HOME");
  EXPECT_EQ(SettingsFolder(), home);
  EXPECT_EQ(DataFolder(), home + "/data");
  EXPECT_TRUE(EnsureDataFolder());
  EXPECT_TRUE(FolderExists(DataFolder()));
  // The test binary itself lies in the program folder.
  EXPECT_TRUE(FileExists(ProgramFolder() + "/rx_platform_base_tests"));
}

}  // namespace rx::platform

namespace rx::platform {

// A $RESTORIX_HOME where no ini can be written (here a path below a plain
// file, which not even root can make a folder of) sends the settings to the
// per-user folder; a writable one is used, and the choice follows the
// variable when it changes.
TEST(Folders, AnUnwritableSettingsHomeGivesWayToTheUserFolder) {
  const std::string home = std::getenv("RESTORIX_HOME");
  const std::string blocker = home + "/not_a_folder";
  { FILE* f = std::fopen(blocker.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string xdg = home + "/xdg";
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  ::setenv("RESTORIX_HOME", (blocker + "/restorix").c_str(), 1);
  EXPECT_EQ(SettingsFolder(), xdg + "/restorix");
  ::setenv("RESTORIX_HOME", (home + "/writable").c_str(), 1);
  EXPECT_EQ(SettingsFolder(), home + "/writable");
  EXPECT_TRUE(FileExists(home + "/writable/restorix.ini"));
  ::setenv("RESTORIX_HOME", home.c_str(), 1);
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFolder(), home);
}

}  // namespace rx::platform

#include "platform/base/profile.h"

namespace rx::platform {

// melodrom shares the profile code with restorix: what it writes through the
// program ini's name must land in its own folder and file, never in
// restorix's, with and without the test home, and restorix's places stay as
// they were.
TEST(Folders, EachProgramKeepsItsSettingsInItsOwnFolderAndIni) {
  const std::string home = std::getenv("RESTORIX_HOME");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string xdg = home + "/stems-xdg";
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  struct Case {
    const char* stem;
    bool testHome;
    std::string folder;
    std::string data;
  };
  const Case cases[] = {
      {"restorix", true, home, home + "/data"},
      {"melodrom", true, home + "/melodrom", home + "/melodrom/data"},
      {"restorix", false, xdg + "/restorix", ""},
      {"melodrom", false, xdg + "/melodrom", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stem) + (c.testHome ? " with RESTORIX_HOME" : " without"));
    if (!c.testHome) ::unsetenv("RESTORIX_HOME");
    SetProgramStem(c.stem);
    EXPECT_EQ(ProgramIniName(), std::string(c.stem) + ".ini");
    EXPECT_EQ(SettingsFolder(), c.folder);
    if (!c.data.empty()) {
      EXPECT_EQ(DataFolder(), c.data);
    }
    ASSERT_TRUE(EnsureSettingsFolder());
    WriteProfileInt(kProgramIni, "Setup", c.stem, 1);
    EXPECT_EQ(GetProfileInt(c.folder + "/" + c.stem + ".ini", "Setup", c.stem, 0), 1);
    // Not in the other program's ini.
    const std::string other = std::string(c.stem) == "restorix" ? "melodrom" : "restorix";
    EXPECT_EQ(GetProfileInt(kProgramIni, "Setup", other, 0), 0);
    ::setenv("RESTORIX_HOME", home.c_str(), 1);
  }
  // A name that would leave the folder is not taken.
  SetProgramStem("../elsewhere");
  EXPECT_EQ(ProgramStem(), "melodrom");
  SetProgramStem("restorix");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFolder(), home);
}

}  // namespace rx::platform
