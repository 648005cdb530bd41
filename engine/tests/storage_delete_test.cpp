// Deleting the files of wave projects: the user's "Delete Wave Project(s)"
// command removes a project's whole file family, while the closing paths
// only ever remove the program's own temporary files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

std::string MakeDir(const std::string& parent, const char* stem) {
  std::string pattern = parent + stem + "XXXXXX";
  char* made = ::mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) + "/" : std::string();
}

std::string TempRoot() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t != nullptr && *t ? t : "/tmp") + "/";
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

void Touch(const std::string& path) { std::ofstream(path) << "data"; }

// A folder in which no entry can be deleted, also for a process that may
// ignore the permission bits (then the immutable attribute is used).
class LockedFolder {
 public:
  explicit LockedFolder(std::string dir) : dir_(std::move(dir)) {
    ::chmod(dir_.c_str(), 0555);
    if (::geteuid() == 0) SetImmutable(true);
    const std::string probe = dir_ + ".probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    locked_ = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  ~LockedFolder() {
    if (immutable_) SetImmutable(false);
    ::chmod(dir_.c_str(), 0755);
  }
  bool locked() const { return locked_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    ::close(fd);
  }
  std::string dir_;
  bool locked_ = false;
  bool immutable_ = false;
};

class StorageDeleteTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    root_ = MakeDir(TempRoot(), "del");
    ASSERT_FALSE(root_.empty());
    dir_ = MakeDir(root_, "proj");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    ProjectTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A hard-disk wave project made by the program, with its project file
  // written; left open (in *open) when asked.
  bool MakeProject(const std::string& folder, const std::string& title, int channels,
                   const std::string& storedSample = "", ProjektInfo** open = nullptr) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 1000;
    r.channels = channels;
    r.flags = kSiDisk | kSiWaveFile;
    r.name = title + ".wav";
    r.folder = folder;
    ProjektInfo* p = CreateProjekt(&r);
    if (p == nullptr) return false;
    // The overview counts as built, as it is once the project was saved;
    // an unbuilt one is the program's own and goes when the project closes.
    p->pi_Flags &= ~kPiOverviewInvalid;
    projectfile::ProjectFileDocument doc;
    doc.kind = projectfile::ProjectFileKind::kHardDisk;
    doc.waveHeader.SetDefaults();
    doc.waveHeader.SetI64(projectfile::WaveProjectHeader::kLength, 1000);
    doc.waveHeader.SetI32(projectfile::WaveProjectHeader::kChannels, channels);
    doc.waveHeader.SetI32(projectfile::WaveProjectHeader::kRate, 44100);
    doc.waveHeader.SetU32(projectfile::WaveProjectHeader::kFileFlags, kSiDisk | kSiWaveFile);
    doc.waveHeader.SetText(projectfile::WaveProjectHeader::kSampleFile, 260, storedSample);
    if (!projectfile::SaveProjectFile(folder + title + ".HDP", doc)) return false;
    if (open != nullptr) {
      *open = p;
    } else {
      CloseProjekt(p, 1);
    }
    return true;
  }

  // The 2-channel project "Song" with parts 1, 2 and 4 of both channel files.
  std::vector<std::string> MakeSong(const std::string& folder, bool keepOpen = false) {
    ProjektInfo* open = nullptr;
    EXPECT_TRUE(MakeProject(folder, "Song", 2, "", keepOpen ? &open : nullptr));
    std::vector<std::string> family = {folder + "Song.HDP", folder + "Song.wa0",
                                       folder + "Song.wa1", folder + "Song.H0", folder + "Song.H1"};
    for (const char* sample : {"Song.wa0", "Song.wa1"}) {
      for (int part : {1, 2}) {
        family.push_back(LargeWavePartName(folder + sample, part));
        Touch(family.back());
      }
      Touch(LargeWavePartName(folder + sample, 4));
    }
    for (const std::string& f : family) EXPECT_TRUE(Exists(f)) << f;
    return family;
  }

  int RunDialog(const std::vector<std::string>& chosen, std::vector<int> answers) {
    bridge_->bridge.QueueFileDialogAnswer(chosen);
    for (int a : answers) bridge_->bridge.QueueRequesterAnswer(a);
    std::string folder = dir_;
    return DeleteWaveProjectsDialog(kDeleteProjectsTitleId, folder, 0);
  }

  std::string root_;
  std::string dir_;
};

TEST_F(StorageDeleteTest, TheUsersCommandDeletesTheWholeProject) {
  struct Case {
    const char* name;
    bool open;
    std::vector<int> answers;  // 0 "Erase"
  };
  const Case cases[] = {
      {"closed project", false, {0}},
      {"open project, closed after asking", true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> family = MakeSong(dir_, c.open);
    Touch(dir_ + "Other.wav");
    // The dialog names the chosen file by its wave name; the project is meant.
    EXPECT_EQ(RunDialog({dir_ + "Song.wav"}, c.answers), 1);
    for (const std::string& f : family) EXPECT_FALSE(Exists(f)) << f;
    // Part 3 is missing, so part 4 does not belong to the project any more.
    EXPECT_TRUE(Exists(LargeWavePartName(dir_ + "Song.wa0", 4)));
    EXPECT_TRUE(Exists(LargeWavePartName(dir_ + "Song.wa1", 4)));
    EXPECT_TRUE(Exists(dir_ + "Other.wav"));
    EXPECT_EQ(FindProjekt(nullptr, 1, 0, (dir_ + "Song.HDP").c_str()), nullptr);
    // The names no longer count as the program's own files.
    for (const std::string& f : family) EXPECT_FALSE(IsCreatedFile(f)) << f;
    std::filesystem::remove(LargeWavePartName(dir_ + "Song.wa0", 4));
    std::filesystem::remove(LargeWavePartName(dir_ + "Song.wa1", 4));
  }
}

TEST_F(StorageDeleteTest, AStoredSampleNameNeverReachesOutsideTheProjectFolder) {
  const std::string other = MakeDir(root_, "other");
  struct Case {
    std::string stored;
    bool ownSampleMissing;   // the project's own "Mono.wav" was moved away
    std::string deleted;     // besides the project and its peak file
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"../outside.wav", false, dir_ + "Mono.wav", {root_ + "outside.wav", dir_ + "outside.wav"}},
      {other + "abs.wav", false, dir_ + "Mono.wav", {other + "abs.wav"}},
      {"..\\..\\outside.wav", true, dir_ + "outside.wav", {root_ + "outside.wav"}},
      {other + "abs.wav", true, dir_ + "abs.wav", {other + "abs.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + (c.ownSampleMissing ? " (own sample missing)" : ""));
    ASSERT_TRUE(MakeProject(dir_, "Mono", 1, c.stored));
    for (const std::string& f : c.kept) Touch(f);
    Touch(c.deleted);
    if (c.ownSampleMissing) std::filesystem::remove(dir_ + "Mono.wav");
    EXPECT_EQ(DeleteWaveProjectFiles(dir_ + "Mono.HDP", 0), 1);
    EXPECT_FALSE(Exists(c.deleted));
    EXPECT_FALSE(Exists(dir_ + "Mono.HDP"));
    EXPECT_FALSE(Exists(dir_ + "Mono.H0"));
    for (const std::string& f : c.kept) {
      EXPECT_TRUE(Exists(f)) << f;
      std::filesystem::remove(f);
    }
  }
}

TEST_F(StorageDeleteTest, AFileThatCannotBeDeletedStopsWithZeroAndIsNotCounted) {
  // A folder in place of the second channel's sample file cannot be deleted
  // as a file: the first channel's files are gone, the rest stays.
  {
    MakeSong(dir_);
    std::filesystem::remove(dir_ + "Song.wa1");
    std::filesystem::create_directory(dir_ + "Song.wa1");
    Touch(dir_ + "Song.wa1/inside");
    EXPECT_EQ(DeleteWaveProjectFiles(dir_ + "Song.HDP", 0), 0);
    EXPECT_FALSE(Exists(dir_ + "Song.wa0"));
    EXPECT_FALSE(Exists(dir_ + "Song.H0"));
    EXPECT_TRUE(Exists(dir_ + "Song.wa1/inside"));
    EXPECT_TRUE(Exists(dir_ + "Song.H1"));
    EXPECT_TRUE(Exists(dir_ + "Song.HDP"));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
  }
  // Of two chosen projects only the one really deleted counts.
  const std::string locked = MakeDir(root_, "ro");
  MakeSong(dir_);
  MakeSong(locked);
  int count = -1;
  {
    LockedFolder guard(locked);
    if (!guard.locked()) GTEST_SKIP() << "no folder can be made read-only here";
    count = RunDialog({dir_ + "Song.HDP", locked + "Song.HDP"}, {0});
    EXPECT_EQ(DeleteWaveProjectFiles(locked + "Song.HDP", 0), 0);
  }
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(Exists(dir_ + "Song.HDP"));
  EXPECT_TRUE(Exists(locked + "Song.HDP"));
  EXPECT_TRUE(Exists(locked + "Song.wa0"));
  // A project file that is not there is no deletion either.
  EXPECT_EQ(DeleteWaveProjectFiles(dir_ + "Song.HDP", 0), 0);
  std::vector<WaveFamilyFile> family;
  EXPECT_FALSE(ListWaveFileFamily(dir_ + "Song.HDP", &family));
  EXPECT_TRUE(family.empty());
}

TEST_F(StorageDeleteTest, ClosingPathsDeleteNothingOfTheUsers) {
  ProjektInfo* open = nullptr;
  ASSERT_TRUE(MakeProject(dir_, "Song", 2, "", &open));
  const std::vector<std::string> songParts = {LargeWavePartName(dir_ + "Song.wa0", 1),
                                              LargeWavePartName(dir_ + "Song.wa1", 1)};
  for (const std::string& f : songParts) Touch(f);
  const std::string user = dir_ + "User.wav";
  Touch(user);
  Touch(LargeWavePartName(user, 1));
  // A project file of the user's naming a file outside its folder.
  ASSERT_TRUE(MakeProject(dir_, "Mono", 1, "../outside.wav"));
  Touch(root_ + "outside.wav");

  EXPECT_EQ(CloseProjektAndFiles(open), 1);
  EXPECT_EQ(DeleteWaveFiles(dir_ + "Song.HDP", 0), 1);
  EXPECT_EQ(DeleteWaveFiles(user, 0), 1);
  EXPECT_EQ(DeleteWaveFiles(dir_ + "Mono.HDP", 0), 1);
  for (const char* f : {"Song.HDP", "Song.wa0", "Song.wa1", "Song.H0", "Song.H1", "User.wav",
                        "Mono.HDP", "Mono.wav", "Mono.H0"}) {
    EXPECT_TRUE(Exists(dir_ + f)) << f;
  }
  for (const std::string& f : songParts) EXPECT_TRUE(Exists(f)) << f;
  EXPECT_TRUE(Exists(LargeWavePartName(user, 1)));
  EXPECT_TRUE(Exists(root_ + "outside.wav"));
}

TEST_F(StorageDeleteTest, ClosingPathsStillDeleteTheProgramsTemporaryFilesWithTheirParts) {
  ProjektInfo* p = nullptr;
  ASSERT_TRUE(MakeProject(dir_, "Temp", 1, "", &p));
  MarkProjektFilesTemporary(p);
  const std::string part = LargeWavePartName(dir_ + "Temp.wav", 1);
  Touch(part);
  EXPECT_EQ(CloseProjektAndFiles(p), 1);
  EXPECT_FALSE(Exists(dir_ + "Temp.wav"));
  EXPECT_FALSE(Exists(dir_ + "Temp.H0"));
  EXPECT_FALSE(Exists(part));
  // The project file was written by the user's save, not made temporary.
  EXPECT_TRUE(Exists(dir_ + "Temp.HDP"));
}

}  // namespace
}  // namespace rx
