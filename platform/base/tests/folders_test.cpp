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
