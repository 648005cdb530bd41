// Opening reads and does not write: an arrangement loaded through the
// program's open path opens the audio files it plays (beside it, in a
// folder next to its own and elsewhere) for reading only, and after it is
// closed every file has its bytes and its modification time as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/import/loader.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using viewtest::ViewMouseTest;
namespace ut = ui::testing;

// Fixture that makes stereo sine files with sox and inspects them from outside the program,
// through their bytes, their modification time and this process's open descriptors. The test sets
// root_, and TearDown deletes that tree.
class OpenReadsOnly : public ViewMouseTest {
 protected:
  void TearDown() override {
    // The base fixture is torn down before the files go. The error code overload keeps a failed
    // removal from throwing.
    ViewMouseTest::TearDown();
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  static std::string Sox(const std::string& path, double seconds) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                                " sine 440 vol 0.5";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Modification time in nanoseconds since the epoch, or -1 when stat fails. 2 s and 5 ns give
  // 2000000005.
  static int64_t Stamp(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                                          : -1;
  }
  // The descriptors of this process that may write the file.
  static int WritableDescriptors(const std::string& path) {
    int count = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // Each entry is a link to what the descriptor has open. The comparison is textual, so path
      // must be absolute and spelled as the kernel reports it. An unreadable link yields an empty
      // path and is passed over.
      if (fs::read_symlink(e.path(), ec).string() != path) continue;
      const int flags = ::fcntl(std::stoi(e.path().filename().string()), F_GETFL);
      // The access mode is a field, not single bits, and O_RDONLY is 0 on Linux, so it is masked
      // and compared. Write-only and read-write both count.
      if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) ++count;
    }
    return count;
  }
  std::string root_;
};

TEST_F(OpenReadsOnly, AnArrangementOpensItsFilesForReadingAndLeavesThemAsTheyWere) {
  root_ = importtest::TempPath("readsonly/");
  const std::string beside = Sox(root_ + "songs/beside.wav", 1.0);
  const std::string next = Sox(root_ + "other/next-door.wav", 1.0);
  const std::string far = Sox(importtest::TempPath("readsonly-far/far.wav"), 1.0);
  const std::vector<std::string> files = {beside, next, far};
  const std::string vipPath = root_ + "songs/set.VIP";
  {
    ProjektInfo* vip = Arrangement("set", 1, 44100, 200000);
    SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
    int64_t at = 0;
    for (const std::string& f : files) {
      std::string name = f;
      ProjektInfo* wave = LoadHDProjekt(name, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
      ASSERT_NE(wave, nullptr) << f;
      ASSERT_NE(projecttest::PlaceObject(track, wave, at, at + 30000), nullptr);
      // The steps give the ranges 0 to 30000, 40000 to 70000 and 80000 to 110000, apart from each
      // other and within the length of 200000.
      at += 40000;
    }
    ASSERT_EQ(projectfile::WriteProjektFile(vip, vipPath, false, 0, nullptr), 1);
    CloseProjekt(vip, 0);
    // Nothing of the files stays open for the load to find.
    for (int i = 0; i < 10 && !ListIsEmpty(&SysBase->sb_PLProjekts); ++i) {
      CloseAllProjekte(0);
      ut::Pump();
    }
    ASSERT_TRUE(ListIsEmpty(&SysBase->sb_PLProjekts));
    ut::Pump();
  }
  std::vector<std::string> bytes;
  std::vector<int64_t> stamps;
  for (const std::string& f : files) {
    // Back-dating comes before the snapshot, so a later write, even of identical bytes, moves the
    // time visibly away from 2021.
    ASSERT_EQ(std::system(("touch -d '2021-03-04 05:06:07' '" + f + "'").c_str()), 0);
    bytes.push_back(Bytes(f));
    stamps.push_back(Stamp(f));
  }

  ProjektInfo* back = OpenFileByType(vipPath, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(back, nullptr);
  ut::Pump();
  // Checked while the arrangement is still open, since closing it could release the descriptors.
  for (const std::string& f : files) EXPECT_EQ(WritableDescriptors(f), 0) << f << " is open for writing";
  CloseAllProjekte(0);
  ut::Pump();
  for (size_t i = 0; i < files.size(); ++i) {
    // Comparing inside EXPECT_TRUE keeps raw audio out of a failure message.
    EXPECT_TRUE(Bytes(files[i]) == bytes[i]) << files[i];
    EXPECT_EQ(Stamp(files[i]), stamps[i]) << files[i] << " was stamped as changed";
  }
  // This folder lies outside root_, so TearDown does not reach it.
  fs::remove_all(importtest::TempPath("readsonly-far"));
}

}  // namespace
}  // namespace rx
