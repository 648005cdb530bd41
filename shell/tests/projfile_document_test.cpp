// The shell's Save reaches the project file of arrangements and of wave
// projects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/project_binding.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "shell/services/projfile_document.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// Puts a counting stub in the saveProjekt hook before each test. The tests then call
// InstallProjectFileSave on top of it, so waveSaves_ staying at 0 means no save ended up in the
// stub.
class ProjfileDocument : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    saved_ = GetShellHooks().saveProjekt;
    GetShellHooks().saveProjekt = [this](ProjektInfo*) {
      ++waveSaves_;
      return 1;
    };
  }
  void TearDown() override {
    // The stub captures this fixture, so the old hook has to go back before the fixture is
    // destroyed; otherwise the hook table would keep a dangling pointer.
    GetShellHooks().saveProjekt = saved_;
    ProjectTest::TearDown();
  }
  std::function<int(ProjektInfo*)> saved_;
  int waveSaves_ = 0;
};

TEST_F(ProjfileDocument, SaveWritesArrangementsAndWaveProjects) {
  InstallProjectFileSave();
  InstallProjectFileSave();  // a second install does not stack
  const std::string folder = Folder();
  ProjektInfo* a = Arrangement("doc", 2);
  std::strcpy(a->pi_Folder, folder.c_str());
  ASSERT_EQ(GetShellHooks().saveProjekt(a), 1);
  const std::string path = folder + "doc.VIP";
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kVirtual);
  EXPECT_EQ(a->pi_HasFile, 1);

  // A RAM wave project is written as its own project file, samples and all.
  ProjektInfo* w = Wave("take", 100);
  std::strcpy(w->pi_Folder, folder.c_str());
  EXPECT_EQ(GetShellHooks().saveProjekt(w), 1);
  // The result 1 alone would not tell the two apart, since the stub returns 1 as well; the count
  // does.
  EXPECT_EQ(waveSaves_, 0);
  ASSERT_TRUE(platform::ReadWholeFile(folder + "take.rap", bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kRam);
  std::remove((folder + "take.rap").c_str());

  // A project opened read-only is not saved over its file.
  a->pi_Flags |= kPiNoWrite;
  // The same project saved with 1 above, so the flag alone turns the result into 0.
  EXPECT_EQ(SaveProjektDocument(a), 0);
  projectfile::ReleaseProjektFileState(a);
}

TEST_F(ProjfileDocument, SaveOfAHardDiskWaveProjectWritesItsProjectFile) {
  InstallProjectFileSave();
  const std::string folder = Folder();
  const std::string path = folder + "disk.HDP";
  // Clears a leftover of an earlier run, so the file read below can only come from CreateProjekt.
  std::remove(path.c_str());
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 100;
  r.rate = 44100;
  r.bits = 16;
  r.flags = kSiDisk | kSiWaveFile | kSiMono;
  r.channels = 1;
  r.name = "disk.HDP";
  r.folder = folder;
  ProjektInfo* w = CreateProjekt(&r);  // a new disk project is saved at creation
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(waveSaves_, 0);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kHardDisk);
  EXPECT_EQ(w->pi_HasFile, 1);
  // Both values are set after the creation save, so the file on disk does not hold them yet. The
  // next save must take the count from 3 to 0, and the 7 read back from the file shows that it was
  // written again.
  w->pi_ChangeCount = 3;
  w->pi_DiscNumber = 7;
  ASSERT_EQ(SaveProjektDocument(w), 1);
  EXPECT_EQ(w->pi_ChangeCount, 0);
  const projectfile::ProjectReadResult res = projectfile::LoadProjectFile(path);
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(res.doc.info.I32(projectfile::ProjectInfoChunk::kDiscNumber), 7);
  CloseProjekt(w, 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace rx
