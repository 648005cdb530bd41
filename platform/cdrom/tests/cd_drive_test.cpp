/*
 * Checks the drive table and the image file back end without a real drive. The table tests save a
 * configuration from one set of drives, then build a table over another set and look at which one
 * won. The image tests write a small raw file and take one drive through waiting, preparing,
 * reading, ejecting and reloading. Files go to the test root or the configuration path, and the
 * poll wait is replaced so that nothing sleeps.
 */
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
  std::vector<TDriveInfo> DetectDrives() override { return drives; }
  // The drive table is built from DetectDrives alone in these tests, so no drive is ever opened.
  std::unique_ptr<CSCSICD> Open(const TDriveInfo&) override { return nullptr; }
  std::vector<TDriveInfo> drives;
};

class DriveTableTest : public ::testing::Test {
 protected:
  // The configuration is a file that outlives the test, and a table left behind would feed the
  // next one.
  void TearDown() override { DeleteFile(CMapDrive::ConfigPath()); }
  void Save(const std::vector<TDriveInfo>& drives) {
    ListAccess saved;
    saved.drives = drives;
    // Building the table takes the given drives as the detected ones, and Save writes them out. A
    // failed assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(CMapDrive(saved).Save());
  }
};

TEST_F(DriveTableTest, TheSavedTableYieldsToChangedDrives) {
  ListAccess access;
  access.drives = {{"/dev/sr0", "PLEXTOR", "DVDR PX-716A"}, {"/dev/sr1", "TEAC", "CD-W552E"}};
  struct Case {
    const char* name;
    std::vector<TDriveInfo> saved;
    const char* product1;  // of the table's second drive
  };
  // Each case saves over the file of the case before. In the last one the saved CD-W540E must give
  // way to the detected CD-W552E.
  for (const Case& c : std::vector<Case>{
           {"same drives, saved names kept", {{"/x", "PLEXTOR", "DVDR PX-716A"}, {"/y", "TEAC", "CD-W552E"}}, "CD-W552E"},
           {"count differs", {{"/x", "PLEXTOR", "DVDR PX-716A"}}, "CD-W552E"},
           {"product differs", {{"/x", "PLEXTOR", "DVDR PX-716A"}, {"/y", "TEAC", "CD-W540E"}}, "CD-W552E"}}) {
    Save(c.saved);
    CMapDrive table(access);
    ASSERT_EQ(table.Drives().size(), 2u) << c.name;
    EXPECT_EQ(table.Drives()[1].product, c.product1) << c.name;
    // The device always is the detected one, never a saved path.
    EXPECT_EQ(table.Drives()[1].device, "/dev/sr1") << c.name;
  }
  CMapDrive table(access);
  // Drive 0 fails on the vendor; drive 1 matches "teac" without case and "cd-w" as the start of
  // its product.
  EXPECT_EQ(table.FindDrive("teac", "cd-w"), 1);
  // Compared over the shorter name, as the drives report names cut short.
  EXPECT_EQ(table.FindDrive("TEACHER", "CD"), 1);
  // The product alone would match drive 1, but both names have to.
  EXPECT_EQ(table.FindDrive("TOSHIBA", "CD"), -1);
  // Empty names compare over zero characters, so the first drive matches.
  EXPECT_EQ(table.FindDrive("", ""), 0);
  table.Reset();
  EXPECT_FALSE(FileExists(CMapDrive::ConfigPath()));
}

TEST(ImageDrive, ReadsRawSectorsBetweenPrepareAndFinishWaitsForTheDiscAndPadsTheEnd) {
  const std::string path = testing::TestRoot() + "/image.raw";
  // Two whole sectors and 100 bytes, 4804 in all: the track list counts 2 sectors, while the tail
  // can still be read.
  std::vector<uint8_t> bytes(2 * kSectorBytes + 100);
  // The pattern tells offsets apart: sector 0 starts with 1, sector 1 with 16465 mod 256 = 81.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ImageCdAccess access(path, "IMAGE", "Disc");
  // More than one wait's 100 queries: the first WaitForDisc gives up, and the second gets there
  // with the 30 or so that remain.
  access.SetReadyAfterPolls(130);
  int waits = 0;
  SetReadyPollWait([&](int millis) { waits += millis; });
  auto drive = access.Open(access.DetectDrives()[0]);
  ASSERT_NE(drive, nullptr);
  EXPECT_FALSE(WaitForDisc(*drive));
  // 100 pauses of 100 ms make 10000, so a pause follows the last failed query too.
  EXPECT_EQ(waits, kReadyPolls * kReadyPollMillis);
  EXPECT_TRUE(WaitForDisc(*drive));
  // The installed function refers to the local `waits`, so it must not outlive this test.
  SetReadyPollWait(nullptr);

  // Filled with a nonzero value so that the zeros checked later must have been written by the
  // read.
  std::vector<uint8_t> buffer(static_cast<std::size_t>(kReadSectors) * kSectorBytes, 0xEE);
  // Raw audio needs the reader prepared first.
  EXPECT_EQ(drive->ReadCDDA(0, 1, buffer.data(), 0), 0);
  EXPECT_NE(drive->Lasterror(), 0);

  EXPECT_EQ(drive->ReadMaxTracks(), 1);
  TTrackList list;
  ASSERT_TRUE(drive->ReadTrackInfo(&list));
  EXPECT_EQ(list.firstSector, 0);
  EXPECT_EQ(list.length, 2);
  ASSERT_EQ(list.tracks.size(), 1u);
  EXPECT_TRUE(list.tracks[0].audio);
  ASSERT_TRUE(drive->PrepareCDDA());
  // Sector 1 is whole, sector 2 has 100 bytes and the other eight lie past the end; the read still
  // reports all ten, padded with zeros.
  ASSERT_EQ(drive->ReadCDDA(1, kReadSectors, buffer.data(), 0), kReadSectors);
  EXPECT_EQ(buffer[0], bytes[kSectorBytes]);
  EXPECT_EQ(buffer[kSectorBytes + 99], bytes[2 * kSectorBytes + 99]);
  EXPECT_EQ(buffer[kSectorBytes + 100], 0);
  EXPECT_EQ(buffer.back(), 0);
  // The reader is prepared here, so it is the negative address that is refused.
  EXPECT_EQ(drive->ReadCDDA(-1, 1, buffer.data(), 0), 0);

  drive->FinishCDDA();
  EXPECT_EQ(drive->ReadCDDA(0, 1, buffer.data(), 0), 0);
  drive->FinishCDDA();  // twice is harmless
}

TEST(ImageDrive, AnEjectedTrayEndsReadingUntilItIsClosedAgain) {
  const std::string path = testing::TestRoot() + "/tray.raw";
  std::vector<uint8_t> bytes(3 * kSectorBytes, 0x11);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ImageCdAccess access(path, "IMAGE", "Disc");
  auto drive = access.Open(access.DetectDrives()[0]);
  ASSERT_NE(drive, nullptr);
  ASSERT_TRUE(drive->PrepareCDDA());
  std::vector<uint8_t> buffer(kSectorBytes);

  // Ejected while prepared, without a FinishCDDA from the caller.
  drive->EjectDisk();
  TDriveStatus status = drive->Get_DriveStatus();
  EXPECT_TRUE(status.trayOpen);
  EXPECT_FALSE(status.ready);
  // The reader went with the disc: nothing reads, nothing is prepared.
  EXPECT_EQ(drive->ReadCDDA(0, 1, buffer.data(), 0), 0);
  EXPECT_FALSE(drive->PrepareCDDA());
  TTrackList list;
  EXPECT_FALSE(drive->ReadTrackInfo(&list));
  EXPECT_TRUE(list.tracks.empty());

  drive->CloseTray();
  // One eject and one close count as a single reload, kept by the access and not by the drive.
  EXPECT_EQ(access.Reloads(), 1);
  status = drive->Get_DriveStatus();
  EXPECT_FALSE(status.trayOpen);
  EXPECT_TRUE(status.ready);
  ASSERT_TRUE(drive->PrepareCDDA());
  // Sector 2 is the last of the image's three.
  EXPECT_EQ(drive->ReadCDDA(2, 1, buffer.data(), 0), 1);
  EXPECT_EQ(buffer[0], 0x11);
}

TEST(ImageDrive, AMissingImageIsADriveWithoutADisc) {
  ImageCdAccess access(testing::TestRoot() + "/none.raw", "IMAGE", "Disc");
  auto drive = access.Open(access.DetectDrives()[0]);
  // Opening succeeds without the file; its absence shows only in the queries that follow.
  ASSERT_NE(drive, nullptr);
  EXPECT_FALSE(drive->Get_DriveStatus().ready);
  EXPECT_EQ(drive->ReadMaxTracks(), 0);
  EXPECT_FALSE(drive->PrepareCDDA());
  EXPECT_NE(drive->Lasterror(), 0);
  // Another image's drive is not this access's to open.
  EXPECT_EQ(access.Open(TDriveInfo{"/dev/sr0", "IMAGE", "Disc"}), nullptr);
}

}  // namespace
}  // namespace rx::platform::cdrom
