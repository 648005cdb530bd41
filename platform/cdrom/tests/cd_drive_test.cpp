#include "platform/cdrom/cd_drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/testing/test_env.h"

namespace rx::platform::cdrom {
namespace {

// Detected drives given by the test.
class ListAccess : public CdAccess {
 public:
  bool Available() const override { return true; }
  std::vector<DriveInfo> DetectDrives() override { return drives; }
  std::unique_ptr<CdDrive> Open(const DriveInfo&) override { return nullptr; }
  std::vector<DriveInfo> drives;
};

class DriveTableTest : public ::testing::Test {
 protected:
  void TearDown() override { DeleteFile(DriveTable::ConfigPath()); }
  void Save(const std::vector<DriveInfo>& drives) {
    ListAccess saved;
    saved.drives = drives;
    ASSERT_TRUE(DriveTable(saved).Save());
  }
};

TEST_F(DriveTableTest, TheSavedTableYieldsToChangedDrives) {
  ListAccess access;
  access.drives = {{"/dev/sr0", "PLEXTOR", "DVDR PX-716A"}, {"/dev/sr1", "TEAC", "CD-W552E"}};
  struct Case {
    const char* name;
    std::vector<DriveInfo> saved;
    const char* product1;  // of the table's second drive
  };
  for (const Case& c : std::vector<Case>{
           {"same drives, saved names kept", {{"/x", "PLEXTOR", "DVDR PX-716A"}, {"/y", "TEAC", "CD-W552E"}}, "CD-W552E"},
           {"count differs", {{"/x", "PLEXTOR", "DVDR PX-716A"}}, "CD-W552E"},
           {"product differs", {{"/x", "PLEXTOR", "DVDR PX-716A"}, {"/y", "TEAC", "CD-W540E"}}, "CD-W552E"}}) {
    Save(c.saved);
    DriveTable table(access);
    ASSERT_EQ(table.Drives().size(), 2u) << c.name;
    EXPECT_EQ(table.Drives()[1].product, c.product1) << c.name;
    // The device always is the detected one, never a saved path.
    EXPECT_EQ(table.Drives()[1].device, "/dev/sr1") << c.name;
  }
  DriveTable table(access);
  EXPECT_EQ(table.FindDrive("teac", "cd-w"), 1);
  // Compared over the shorter name, as the drives report names cut short.
  EXPECT_EQ(table.FindDrive("TEACHER", "CD"), 1);
  EXPECT_EQ(table.FindDrive("TOSHIBA", "CD"), -1);
  EXPECT_EQ(table.FindDrive("", ""), 0);
  table.Reset();
  EXPECT_FALSE(FileExists(DriveTable::ConfigPath()));
}

TEST(ImageDrive, ReadsRawSectorsWaitsForTheDiscAndPadsTheEnd) {
  const std::string path = testing::TestRoot() + "/image.raw";
  std::vector<uint8_t> bytes(2 * kSectorBytes + 100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ImageCdAccess access(path, "IMAGE", "Disc");
  access.SetReadyAfterPolls(130);
  int waits = 0;
  SetReadyPollWait([&](int millis) { waits += millis; });
  auto drive = access.Open(access.DetectDrives()[0]);
  ASSERT_NE(drive, nullptr);
  EXPECT_FALSE(WaitForDisc(*drive));
  EXPECT_EQ(waits, kReadyPolls * kReadyPollMillis);
  EXPECT_TRUE(WaitForDisc(*drive));
  SetReadyPollWait(nullptr);

  int32_t first = -1, length = -1;
  ASSERT_TRUE(drive->ReadTrackRange(&first, &length));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(length, 2);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(kReadSectors) * kSectorBytes, 0xEE);
  ASSERT_EQ(drive->ReadAudio(1, kReadSectors, buffer.data()), kReadSectors);
  EXPECT_EQ(buffer[0], bytes[kSectorBytes]);
  EXPECT_EQ(buffer[kSectorBytes + 99], bytes[2 * kSectorBytes + 99]);
  EXPECT_EQ(buffer[kSectorBytes + 100], 0);
  EXPECT_EQ(buffer.back(), 0);
}

}  // namespace
}  // namespace rx::platform::cdrom
