// The user's trash, drive roots, the audio folder and finding installed
// programs, each in a temporary home of its own.
#include "engine/storage/recycle_bin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/periphery/folders.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/registered_program.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so a comparison
// with non-empty text also shows that the file is there.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before the mode is set. The chmod gives exactly `mode`, whatever the process's umask took away
// at creation.
void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

// Asks about the name itself: lstat does not follow links, so a dangling symbolic link still
// counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Gives each test a new folder with XDG_DATA_HOME inside it, so that the trash and desktop entries
// don't touch the user's own. The environment belongs to the whole process, hence the values kept
// here and put back after each test.
class HomeFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real
    // folder name afterwards.
    std::string pattern = rx::ScratchFolder() + "/rx_trash_" + std::to_string(::getpid()) + "_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH", "TZ"}) {
      const char* v = std::getenv(name);
      // The value is copied because a later setenv may invalidate getenv's pointer; nullopt keeps
      // an unset variable apart from an empty one.
      saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
    ::tzset();
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string root_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(HomeFolders, TrashedFilesKeepARecordOfWhereTheyCameFrom) {
  ::mkdir((root_ + "/my dir").c_str(), 0755);
  // The space and the percent sign both need escaping in the record: "my dir" becomes "my%20dir"
  // and "take%1.wav" becomes "take%251.wav", while the slashes stay.
  const std::string first = root_ + "/my dir/take%1.wav";
  WriteText(first, "one");
  ASSERT_TRUE(MoveFileToRecycleBin(first));
  const std::string trash = root_ + "/data/Trash/";
  EXPECT_EQ(TrashFolder(), trash);
  EXPECT_FALSE(Exists(first));
  // Only the record's Path is escaped; the file in the trash keeps its name as it was.
  EXPECT_EQ(ReadText(trash + "files/take%1.wav"), "one");
  const std::string record = ReadText(trash + "info/take%1.wav.trashinfo");
  const std::string head = "[Trash Info]\nPath=" + root_ + "/my%20dir/take%251.wav\nDeletionDate=";
  ASSERT_EQ(record.substr(0, head.size()), head);
  EXPECT_EQ(record.size(), head.size() + 20);  // YYYY-MM-DDThh:mm:ss and the line end

  // A second file of the same name takes the next free name; deleting
  // through the file layer with recycle goes the same way.
  WriteText(first, "two");
  ASSERT_EQ(MyDeleteFile(first, false, true), 1);
  // The number goes after the extension, and the record's name follows the trashed file's:
  // "take%1.wav.2" goes with "take%1.wav.2.trashinfo".
  EXPECT_EQ(ReadText(trash + "files/take%1.wav.2"), "two");
  EXPECT_NE(ReadText(trash + "info/take%1.wav.2.trashinfo").find("Path=" + root_ + "/my%20dir/take%251.wav\n"),
            std::string::npos);
  EXPECT_EQ(ReadText(trash + "files/take%1.wav"), "one");
}

TEST_F(HomeFolders, TheRecordHoldsTheDateAsLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 1700000000 seconds are 19675 days and 80000 seconds, which is 22:13:20 in UTC. The ü is two
  // bytes in UTF-8, each escaped by itself.
  EXPECT_EQ(TrashInfoRecord("/a b/ü.wav", 1700000000),
            "[Trash Info]\nPath=/a%20b/%C3%BC.wav\nDeletionDate=2023-11-14T22:13:20\n");
}

TEST_F(HomeFolders, AFailedMoveLeavesTheFileWhereItWas) {
  EXPECT_FALSE(MoveFileToRecycleBin(root_ + "/missing.wav"));
  EXPECT_FALSE(MoveFileToRecycleBin(""));
  // The trash cannot be made: its place is taken by a file.
  WriteText(root_ + "/data", "not a folder");
  const std::string kept = root_ + "/kept.wav";
  WriteText(kept, "data");
  EXPECT_FALSE(MoveFileToRecycleBin(kept));
  EXPECT_EQ(ReadText(kept), "data");
  // A failed recycle reports 0 and does not fall back to deleting the file for good.
  EXPECT_EQ(MyDeleteFile(kept, false, true), 0);
  EXPECT_TRUE(Exists(kept));

  // The trash lies on another file system than the file: the file stays
  // and the record made for it goes again.
  ::unlink((root_ + "/data").c_str());
  struct stat here {}, shm {};
  std::string other = "/dev/shm/rx_trash_" + std::to_string(::getpid()) + "_XXXXXX";
  // mkdtemp stands last in the condition, so the second folder is made only when the devices
  // differ and the test goes on.
  if (::stat(root_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      ::mkdtemp(other.data()) == nullptr) {
    GTEST_SKIP() << "no second file system here";
  }
  ::setenv("XDG_DATA_HOME", other.c_str(), 1);
  EXPECT_FALSE(MoveFileToRecycleBin(kept));
  EXPECT_EQ(ReadText(kept), "data");
  EXPECT_FALSE(Exists(other + "/Trash/info/kept.wav.trashinfo"));
  // The info folder shows that the attempt got as far as making the trash; without it, the missing
  // record would prove little.
  EXPECT_TRUE(Exists(other + "/Trash/info"));
  // This folder lies outside root_, so TearDown would not remove it.
  std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(HomeFolders, DriveRootsAreTheRootAndMountPoints) {
  EXPECT_TRUE(periphery::IsDriveRootPath("/"));
  EXPECT_TRUE(periphery::IsDriveRootPath("//"));
  if (Exists("/proc/self")) {
    EXPECT_TRUE(periphery::IsDriveRootPath("/proc/"));
  }
  EXPECT_FALSE(periphery::IsDriveRootPath(root_));
  EXPECT_FALSE(periphery::IsDriveRootPath(root_ + "/missing"));
  EXPECT_FALSE(periphery::IsDriveRootPath(""));
  WriteText(root_ + "/f", "x");
  EXPECT_FALSE(periphery::IsDriveRootPath(root_ + "/f"));
}

TEST_F(HomeFolders, ProgramsAreFoundOnThePathOrByTheirDesktopEntry) {
  ::mkdir((root_ + "/bin").c_str(), 0755);
  ::mkdir((root_ + "/data").c_str(), 0755);
  ::mkdir((root_ + "/data/applications").c_str(), 0755);
  ::mkdir((root_ + "/opt").c_str(), 0755);
  WriteText(root_ + "/bin/burner", "#!/bin/sh\n", 0755);
  WriteText(root_ + "/bin/notrun", "text\n", 0644);
  WriteText(root_ + "/opt/video editor", "#!/bin/sh\n", 0755);
  // The Exec in the other group comes first and must be passed over. The quotes keep the space in
  // the program's path, and the %f after it is no part of the result.
  WriteText(root_ + "/data/applications/videoed.desktop",
            "[Other]\nExec=/bin/false\n[Desktop Entry]\nName=V\nExec=\"" + root_ + "/opt/video editor\" %f\n");
  WriteText(root_ + "/data/applications/gone.desktop", "[Desktop Entry]\nExec=/nonexistent/prog %u\n");
  // An Exec without a folder is itself looked up on PATH, so this entry leads to bin/burner.
  WriteText(root_ + "/data/applications/byname.desktop", "[Desktop Entry]\nExec=burner --new\n");
  ::setenv("PATH", (root_ + "/bin:relative").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root_ + "/none").c_str(), 1);

  EXPECT_EQ(FindRegisteredProgram("burner"), root_ + "/bin/burner");
  EXPECT_EQ(FindRegisteredProgram("videoed"), root_ + "/opt/video editor");
  EXPECT_EQ(FindRegisteredProgram("byname"), root_ + "/bin/burner");
  EXPECT_EQ(FindRegisteredProgram("notrun"), "");  // not executable
  EXPECT_EQ(FindRegisteredProgram("gone"), "");    // its program is missing
  EXPECT_EQ(FindRegisteredProgram("nothing"), "");
  EXPECT_EQ(FindRegisteredProgram(""), "");
  // Joined to the bin folder on PATH, this name would reach the real burner, so the empty result
  // shows that such a name is refused and not merely missed.
  EXPECT_EQ(FindRegisteredProgram("../bin/burner"), "");
}

TEST_F(HomeFolders, TheAudioFolderIsMadeWhenMissing) {
  const std::string audio = ProgramAudioFolder();
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(audio.back(), '/');
  struct stat st {};
  EXPECT_EQ(::stat(audio.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace rx
