/*
 * Resolves file references stored in a project against real files in a temporary folder, after the
 * project has moved from the place it remembers. Each test starts with a new context and an empty
 * missing list, and hands both to every lookup it makes. What one lookup leaves there, such as a
 * skip-all answer or a missing entry, is therefore seen by the next, so the order of calls within
 * a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/projectfile/referenced_files.h"

using namespace rx::projectfile;
namespace fs = std::filesystem;

namespace {

class Locate : public ::testing::Test {
 protected:
  // The tree is wiped first, since a file left by an earlier test or run could be found and turn
  // an expected miss into a hit. The stored project path lies in /old/proj while the current
  // folder is new/proj, which is what makes the project count as moved.
  void SetUp() override {
    root = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "locate";
    fs::remove_all(root);
    fs::create_directories(root / "new/proj/audio");
    cx.projectFolder = (root / "new/proj").string();
    cx.storedProjectPath = "/old/proj/song.VIP";
  }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  static FileEntryChunk Entry(const char* folder, const char* name, const char* full = "") {
    FileEntryChunk e;
    e.SetText(FileEntryChunk::kFolder, 130, folder);
    e.SetText(FileEntryChunk::kName, 128, name);
    e.SetText(FileEntryChunk::kFullPath, 260, full);
    return e;
  }
  fs::path root;
  LocateContext cx;
  MissingFileList missing;
};

TEST_F(Locate, FolderMovedWithTheProject) {
  Touch(root / "new/proj/audio/take.HDP");
  // The entry's folder starts with the stored project's folder, so /old/proj/audio maps to
  // new/proj/audio and the file is found without a question.
  const LocateResult r = LocateReferencedFile(cx, Entry("/old/proj/audio", "take.HDP"), 0, &missing);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.path, (root / "new/proj/audio/take.HDP").string());
  EXPECT_TRUE(cx.movedFolder);
  EXPECT_EQ(cx.questions, 0);
}

TEST_F(Locate, WindowsPathsAreOnlySearchedUnderTheProject) {
  Touch(root / "new/proj/song.wav");
  // No song.HDP exists. The hit comes from the last part of the full path, song.wav, which must be
  // split at backslashes on every platform.
  LocateResult r = LocateReferencedFile(cx, Entry("C:\\Audio", "song.HDP", "C:\\Audio\\song.wav"), 0, &missing);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.path, (root / "new/proj/song.wav").string());
  // A name that tries to climb out is never joined.
  r = LocateReferencedFile(cx, Entry("C:\\Audio", "..", ""), 1, &missing);
  EXPECT_FALSE(r.found);
}

TEST_F(Locate, UnresolvedEntriesJoinTheMissingListAndSkipAllAsksOnce) {
  int asked = 0;
  cx.ask = [&](const std::string&, std::string*) {
    ++asked;
    return LocateAnswer::kSkipAll;
  };
  EXPECT_FALSE(LocateReferencedFile(cx, Entry("/nowhere", "a.HDP"), 0, &missing).found);
  EXPECT_FALSE(LocateReferencedFile(cx, Entry("/nowhere", "b.HDP"), 1, &missing).found);
  // The first miss asks and the answer is kept in the context, so the second miss joins the list
  // silently.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(cx.skipAll);
  ASSERT_NE(missing.FindByNumber(1), nullptr);
  EXPECT_EQ(missing.FindByNumber(1)->storedPath, "/nowhere/b.HDP");
  // Only the numbers go: lookup by number finds nothing afterwards, yet both entries remain.
  missing.ResetNumbers();
  EXPECT_EQ(missing.FindByNumber(1), nullptr);
  EXPECT_EQ(missing.Entries().size(), 2u);
}

TEST_F(Locate, RelocateMovedPath) {
  std::string p = "/old/proj/sub/x";
  EXPECT_TRUE(RelocateMovedPath("/old/proj/song.VIP", "/new/here", &p));
  EXPECT_EQ(p, "/new/here/sub/x");
  p = "/old/projector/x";
  // The old folder must match up to a separator; /old/projector merely begins with the same
  // letters as /old/proj.
  EXPECT_FALSE(RelocateMovedPath("/old/proj/song.VIP", "/new/here", &p));
  p = "/OLD/PROJ";
  p = "/new/here/x";
  EXPECT_FALSE(RelocateMovedPath("/new/here/song.VIP", "/new/here", &p));  // not moved
}

}  // namespace
