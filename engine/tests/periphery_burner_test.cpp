/*
 * Checks how a burning program is found, handed its files and started. Every test gets its own
 * temporary folder with three files and a subfolder; those that start something write a small
 * shell script there, prepare a launch for it, start it and poll for the file in which the script
 * left its arguments. The program path lives in the profile section that teardown deletes, so a
 * test does not see the path set by the one before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/periphery/burner.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx::periphery {
namespace {

class BurnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::TempFolder() + "/burner_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::CreateFolderTree(dir_);
    platform::CreateFolderTree(dir_ + "/folder");
    Write(dir_ + "/Show.VIP", "vip");
    Write(dir_ + "/Take.wav", "wav");
    Write(dir_ + "/Take.H0", "peak");
  }
  void TearDown() override {
    platform::DeleteProfileSection(kProgramIni, kBurnerSection);
    platform::ClearProfileCache();
  }
  // ASSERT_EQ needs a void function and leaves only this helper when it fails, so the caller
  // carries on after a failed write.
  static void Write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
  }
  // A stand-in burning program that writes its arguments, one per line.
  std::string MakeScript() {
    const std::string script = dir_ + "/burner.sh";
    // The arguments go to argv.part first and mv renames it within the same folder, so a poll that
    // finds argv.txt finds it complete.
    Write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + dir_ + "/argv.part\"\nmv \"" +
                      dir_ + "/argv.part\" \"" + dir_ + "/argv.txt\"\n");
    ::chmod(script.c_str(), 0755);
    return script;
  }
  std::string WaitForArgv() {
    std::string bytes;
    // Gives up after 500 tries 10 ms apart, about five seconds, so a program that never ran ends
    // in a failed comparison and not in a hang.
    for (int i = 0; i < 500 && !platform::ReadWholeFile(dir_ + "/argv.txt", bytes); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return bytes;
  }
  std::string dir_;
};

TEST_F(BurnerTest, NotAvailableWithoutConfiguredProgram) {
  EXPECT_FALSE(IsBurnerAvailable());
  ASSERT_TRUE(platform::WriteProfileString(kProgramIni, kBurnerSection, kBurnerPathKey, dir_ + "/missing"));
  EXPECT_FALSE(IsBurnerAvailable());
  ASSERT_TRUE(platform::WriteProfileString(kProgramIni, kBurnerSection, kBurnerPathKey, dir_ + "/Take.wav"));
  EXPECT_FALSE(IsBurnerAvailable());  // not executable
  // An empty program path and a path that leads nowhere are told apart: kNotAvailable for the
  // first, kNotFound for the second.
  EXPECT_EQ(StartBurner(PreparePlainLaunch("", "x")), BurnerStart::kNotAvailable);
  EXPECT_EQ(StartBurner(PreparePlainLaunch(dir_ + "/missing", "x")), BurnerStart::kNotFound);
}

TEST_F(BurnerTest, BurnListSkipsMissingFilesAndFolders) {
  BurnList list;
  EXPECT_TRUE(list.AddFileToBurnList(dir_ + "/Show.VIP"));
  EXPECT_FALSE(list.AddFileToBurnList(dir_ + "/folder"));
  EXPECT_FALSE(list.AddFileToBurnList(dir_ + "/nothing.wav"));
  EXPECT_TRUE(list.AddFileToBurnList(dir_ + "/Take.wav"));
  EXPECT_TRUE(list.AddFileToBurnList(dir_ + "/Take.H0"));
  EXPECT_EQ(list.files(),
            (std::vector<std::string>{dir_ + "/Show.VIP", dir_ + "/Take.wav", dir_ + "/Take.H0"}));
}

TEST_F(BurnerTest, BackupWritesExchangeFileAndStartsWithArgumentVector) {
  const std::string script = MakeScript();
  ASSERT_TRUE(platform::WriteProfileString(kProgramIni, kBurnerSection, kBurnerPathKey, script));
  ASSERT_EQ(FindBurnerProgram(), script);
  BurnList list;
  list.AddFileToBurnList(dir_ + "/Show.VIP");
  list.AddFileToBurnList(dir_ + "/Take.wav");
  list.AddFileToBurnList(dir_ + "/folder");
  list.AddFileToBurnList(dir_ + "/Take.H0");
  // A label with quotes and switches stays one argument.
  const std::string label = "My \"Show\" /backup /x";
  const BurnerLaunch launch = PrepareBackupLaunch(script, list, label);
  // The exchange file is placed in the program's own folder, which here is the test's folder.
  ASSERT_EQ(launch.exchangeFile, dir_ + "/QVCDRExchange.txt");
  std::string exchange;
  ASSERT_TRUE(platform::ReadWholeFile(launch.exchangeFile, exchange));
  EXPECT_EQ(exchange, dir_ + "/Show.VIP\n" + dir_ + "/Take.wav\n" + dir_ + "/Take.H0\n");
  ASSERT_EQ(StartBurner(launch), BurnerStart::kStarted);
  EXPECT_EQ(WaitForArgv(), "/burnvip\n/backup\n/loadfilesfrom=" + launch.exchangeFile + "\n/deletetextfile\n" +
                               label + "\n");
}

TEST_F(BurnerTest, UnwritableExchangeFilePutsPathsOnTheArguments) {
  BurnList list;
  list.AddFileToBurnList(dir_ + "/Show.VIP");
  list.AddFileToBurnList(dir_ + "/Take.wav");
  // The program's folder does not exist, so no exchange file can be written beside it. The paths
  // then travel in one argument, quoted and parted by commas, and the empty label adds no argument
  // after it.
  const BurnerLaunch launch = PrepareBackupLaunch(dir_ + "/no/such/folder/burner", list, "");
  EXPECT_TRUE(launch.exchangeFile.empty());
  EXPECT_EQ(launch.args, (std::vector<std::string>{"/burnvip", "/backup",
                                                   "Backup,\"" + dir_ + "/Show.VIP\",\"" + dir_ + "/Take.wav\""}));
}

TEST_F(BurnerTest, PlainStartPassesOnlyTheLabel) {
  const std::string script = MakeScript();
  EXPECT_TRUE(PreparePlainLaunch(script, "").args.empty());
  // A shell would end the command at the semicolon; the label arriving unchanged shows that none
  // parsed it.
  ASSERT_EQ(StartBurner(PreparePlainLaunch(script, "Disc \"1\"; rm -rf x")), BurnerStart::kStarted);
  EXPECT_EQ(WaitForArgv(), "Disc \"1\"; rm -rf x\n");
}

}  // namespace
}  // namespace rx::periphery
