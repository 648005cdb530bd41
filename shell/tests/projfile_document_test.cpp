// The shell's Save reaches the project file for arrangements and the
// earlier handler for wave projects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/project_binding.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "shell/services/projfile_document.h"
#include "shell/services/project_shell.h"

namespace rx {
namespace {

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
    GetShellHooks().saveProjekt = saved_;
    ProjectTest::TearDown();
  }
  std::function<int(ProjektInfo*)> saved_;
  int waveSaves_ = 0;
};

TEST_F(ProjfileDocument, SaveWritesArrangementsAndPassesWaveProjectsOn) {
  InstallProjectFileSave();
  InstallProjectFileSave();  // a second install does not stack
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp ? tmp : "/tmp") + "/";
  ProjektInfo* a = Arrangement("doc", 2);
  std::strcpy(a->pi_Folder, folder.c_str());
  ASSERT_EQ(GetShellHooks().saveProjekt(a), 1);
  const std::string path = folder + "doc.VIP";
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(projectfile::ProbeProjectFileKind(bytes), projectfile::ProjectFileKind::kVirtual);
  EXPECT_EQ(a->pi_HasFile, 1);

  ProjektInfo* w = Wave("take", 100);
  EXPECT_EQ(GetShellHooks().saveProjekt(w), 1);
  EXPECT_EQ(waveSaves_, 1);

  // A project opened read-only is not saved over its file.
  a->pi_Flags |= kPiNoWrite;
  EXPECT_EQ(SaveProjektDocument(a), 0);
  projectfile::ReleaseProjektFileState(a);
}

}  // namespace
}  // namespace rx
