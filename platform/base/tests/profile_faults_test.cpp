// Settings files that start with a byte order mark, and settings files on a
// disk that fails under the reader or the writer.
#include <gtest/gtest.h>

#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "test_files_util.h"

namespace rx::platform {
namespace {
using testutil::FreshFolder;
using testutil::Slurp;
using testutil::Spit;

class ProfileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = FreshFolder(std::string("profile_faults_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "/test.ini";
    ClearProfileCache();
  }
  void TearDown() override { ClearProfileCache(); }
  std::string ini_;
};

TEST_F(ProfileFaults, ByteOrderMarkStaysAfterEveryKindOfEdit) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    bool (*edit)(const std::string& ini);
    std::string after;  // the file after the edit, without the mark
  };
  const Case cases[] = {
      {"set", [](const std::string& ini) { return WriteProfileString(ini, "S", "B", "2"); },
       "[S]\r\nA=1\r\nB=2\r\n"},
      {"change", [](const std::string& ini) { return WriteProfileString(ini, "s", "a", "3"); }, "[S]\r\nA=3\r\n"},
      {"delete", [](const std::string& ini) { return DeleteProfileKey(ini, "S", "A"); }, "[S]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfileCache();
    Spit(ini_, bom + "[S]\r\nA=1\r\n");
    // The mark is no part of the first section's name.
    EXPECT_EQ(GetProfileString(ini_, "S", "A", ""), "1");
    ASSERT_TRUE(c.edit(ini_));
    EXPECT_EQ(Slurp(ini_), bom + c.after);
  }
}

TEST_F(ProfileFaults, FullDiskKeepsTheOldFileWhole) {
  const std::string old = "[S]\r\nA=1\r\n";
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite);
    ClearProfileCache();
    Spit(ini_, old);
    {
      ScopedWriteFault fault(0, shortWrite);
      EXPECT_FALSE(WriteProfileString(ini_, "S", "B", std::string(5000, 'x')));
      EXPECT_GE(WriteFaultsHit(), 1);
    }
    EXPECT_EQ(Slurp(ini_), old);
  }
}

TEST_F(ProfileFaults, FailedReadIsNotAnEmptyProfile) {
  Spit(ini_, "[S]\r\nA=1\r\n");
  IniFile file;
  {
    ScopedReadFault fault(0);
    EXPECT_FALSE(file.Load(ini_));
  }
  EXPECT_FALSE(file.HasKey("S", "A"));
  ASSERT_TRUE(file.Load(ini_));
  EXPECT_EQ(file.GetString("S", "A", ""), "1");
}

}  // namespace
}  // namespace rx::platform
