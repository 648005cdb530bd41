/*
 * Runs the file helpers on real files and compares the FileResult each failure gives, so that
 * callers can tell the causes apart. Spit and Slurp write and read the contents without going
 * through the functions under test. Several tests end by listing the folder, because a work file
 * left behind counts as a failure even when the target is right. A full disk is imitated by
 * lowering the process's file size limit, and links and pipes are made on the spot.
 */
#include "platform/base/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "test_files_util.h"

namespace rx::platform {
using testutil::FreshFolder;
using testutil::Slurp;
using testutil::Spit;

TEST(Files, ExistsSizeAndDelete) {
  const std::string dir = FreshFolder("files_basic");
  const std::string f = dir + "/a.wav";
  EXPECT_FALSE(FileExists(f));
  // No size is -1, since 0 is the true size of an empty file; a folder gives -1 as well.
  EXPECT_EQ(FileSize(f), -1);
  EXPECT_EQ(DeleteFile(f), FileResult::kNotFound);
  Spit(f, "12345");
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_TRUE(FolderExists(dir));
  EXPECT_EQ(FileSize(f), 5);
  EXPECT_EQ(FileSize(dir), -1);
  // A folder is refused with a result of its own and stays in place.
  EXPECT_EQ(DeleteFile(dir), FileResult::kIsFolder);
  EXPECT_EQ(DeleteFile(f), FileResult::kOk);
  EXPECT_FALSE(FileExists(f));
}

// A whole-file read takes plain files only, also through a link: a link to
// a device or a pipe, put where a preset or a project is expected, was read
// until memory ran out or blocked the read for ever.
TEST(Files, WholeFileReadsTakePlainFilesOnly) {
  const std::string dir = FreshFolder("files_whole_read");
  Spit(dir + "/plain.sur", "[Surround]\n");
  ASSERT_EQ(::symlink((dir + "/plain.sur").c_str(), (dir + "/link.sur").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.sur").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe.sut").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir + "/pipe.sut").c_str(), (dir + "/pipelink.sut").c_str()), 0);
  struct Case {
    const char* name;
    bool read;
  };
  // The empty name leaves dir + "/", which is the folder itself, and that is refused like a
  // device. The pipe has no writer, so a read that opened it in the ordinary way would hang the
  // test.
  for (const Case& c : {Case{"plain.sur", true}, Case{"link.sur", true}, Case{"zero.sur", false},
                        Case{"pipe.sut", false}, Case{"pipelink.sut", false}, Case{"", false},
                        Case{"missing.sur", false}}) {
    SCOPED_TRACE(c.name);
    // Starts with old content to show that a failed read empties the buffer, so a caller cannot
    // take stale bytes for the file's.
    std::string bytes = "old";
    EXPECT_EQ(ReadWholeFile(dir + "/" + c.name, bytes), c.read);
    EXPECT_EQ(bytes, c.read ? "[Surround]\n" : "");
  }
}

TEST(Files, RenameAndCopyGiveDistinctResults) {
  const std::string dir = FreshFolder("files_rename");
  const std::string a = dir + "/a.HDP", b = dir + "/b.HDP", c = dir + "/c.HDP";
  Spit(a, "first");
  Spit(b, "second");
  EXPECT_EQ(RenameFile(dir + "/missing", c), FileResult::kNotFound);
  // Without leave to overwrite, an existing target is refused and keeps its content.
  EXPECT_EQ(RenameFile(a, b), FileResult::kAlreadyExists);
  EXPECT_EQ(Slurp(b), "second");
  EXPECT_EQ(RenameFile(a, a), FileResult::kSameFile);
  EXPECT_EQ(CopyFile(a, b), FileResult::kAlreadyExists);
  // A file copied onto itself is refused even with overwriting allowed, where opening the target
  // for writing could empty the source.
  EXPECT_EQ(CopyFile(a, a, true), FileResult::kSameFile);
  EXPECT_EQ(CopyFile(a, c), FileResult::kOk);
  EXPECT_EQ(Slurp(c), "first");
  EXPECT_EQ(CopyFile(a, b, true), FileResult::kOk);
  EXPECT_EQ(Slurp(b), "first");
  EXPECT_EQ(RenameFile(c, dir + "/d.HDP"), FileResult::kOk);
  EXPECT_FALSE(FileExists(c));
  // Moving with overwriting replaces b and removes the source, which is why only a.HDP and b.HDP
  // are left for the listing below.
  EXPECT_EQ(MoveFile(dir + "/d.HDP", b, true), FileResult::kOk);
  EXPECT_EQ(CopyFile(dir, c), FileResult::kIsFolder);
  // No temporary copies are left behind.
  EXPECT_EQ(FindFiles(dir, "*"), (std::vector<std::string>{"a.HDP", "b.HDP"}));
}

TEST(Files, CopyKeepsPermissionBitsAndReadOnlyFlag) {
  const std::string dir = FreshFolder("files_mode");
  const std::string a = dir + "/a", b = dir + "/b";
  Spit(a, "x");
  ASSERT_TRUE(SetReadOnly(a, true));
  EXPECT_TRUE(IsReadOnly(a));
  ASSERT_EQ(CopyFile(a, b), FileResult::kOk);
  // The copy is read-only too, although it had to be written first; clearing the flag on the
  // source is checked apart from it.
  EXPECT_TRUE(IsReadOnly(b));
  ASSERT_TRUE(SetReadOnly(a, false));
  EXPECT_FALSE(IsReadOnly(a));
}

TEST(Files, CreateFolderTreeAndFreeSpace) {
  const std::string dir = FreshFolder("files_tree") + "/x/y/z";
  EXPECT_TRUE(CreateFolderTree(dir));
  EXPECT_TRUE(FolderExists(dir));
  // A second call on an existing tree succeeds, so callers need not ask first.
  EXPECT_TRUE(CreateFolderTree(dir));
  EXPECT_GT(GetDiskFreeBytes(dir), 0);
  // A path that does not exist yet asks about the drive it would be on.
  EXPECT_GT(GetDiskFreeBytes(dir + "/not/yet/there.wav"), 0);
  Spit(dir + "/file", "");
  // A plain file in the middle of the path cannot hold a sub-folder, so this fails.
  EXPECT_FALSE(CreateFolderTree(dir + "/file/sub"));
}

TEST(Files, WildcardsMatchLikeWindows) {
  // Case is ignored, and "?" stands for exactly one character: "take?.wav" takes take1.wav but not
  // take12.wav. A pattern ending in ".*" also takes names without a dot, so "*.*" matches README
  // and "song.*" matches song. An empty pattern does not match x.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.wav", "take.WAV", true}, {"*.wav", "take.wav.bak", false}, {"*.*", "README", true},
      {"*", "a.b.c", true},       {"take?.wav", "take1.wav", true},  {"take?.wav", "take12.wav", false},
      {"t*e*.h?p", "tune.hdp", true}, {"*.H0", "song.h0", true},     {"song.*", "song", true},
      {"*.wa?", "x.w", false},    {"", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(Files, FindFilesListsMatchingFilesSorted) {
  const std::string dir = FreshFolder("files_find");
  for (const char* n : {"b.wav", "a.WAV", "c.mp3", "d.wav"}) Spit(dir + "/" + n, "");
  ::mkdir((dir + "/folder.wav").c_str(), 0777);
  // The sub-folder folder.wav fits the pattern but is left out, since only files are listed. Names
  // come back without the folder and in their own spelling.
  EXPECT_EQ(FindFiles(dir, "*.wav"), (std::vector<std::string>{"a.WAV", "b.wav", "d.wav"}));
  EXPECT_TRUE(FindFiles(dir + "/missing", "*").empty());
}

TEST(Files, TempFileNamesAreNewFiles) {
  const std::string dir = FreshFolder("files_temp");
  const std::string t1 = TempFileName(dir, "rec");
  const std::string t2 = TempFileName(dir, "rec");
  ASSERT_FALSE(t1.empty());
  // The file already exists when its name is returned, so the second call cannot be given the same
  // one.
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(FileExists(t1));
  // rfind with position 0 can only match at the start, so this asks whether the name begins with
  // the folder and prefix.
  EXPECT_EQ(t1.rfind(dir + "/rec", 0), 0u);
  EXPECT_EQ(t1.substr(t1.size() - 4), ".tmp");
  EXPECT_TRUE(TempFileName(dir + "/missing", "x").empty());
  // An empty folder name means the system's temporary folder.
  EXPECT_EQ(TempFileName("", "x").rfind(TempFolder(), 0), 0u);
}

// A path with a drive or a server name keeps only its file name, which is put below the base:
// "C:\Audio\take.wav" with base "/p" would give "/p/take.wav". A relative path keeps its
// sub-folders, and "." parts, doubled slashes and a slash at the end go. A path starting with "/"
// ignores the base and only has its backslashes turned.
TEST(Files, StoredWindowsPathsBecomeUsable) {
  struct Case {
    const char* stored;
    const char* base;
    const char* expected;
  } cases[] = {
      {"C:\\Audio\\take.wav", "/home/u/proj", "/home/u/proj/take.wav"},
      {"C:\\Audio\\take.wav", "", "take.wav"},
      {"c:take.wav", "/p", "/p/take.wav"},
      {"\\\\server\\share\\song.HDP", "/p", "/p/song.HDP"},
      {"Audio\\sub\\take.wav", "/p", "/p/Audio/sub/take.wav"},
      {"./a//b/", "/p/", "/p/a/b"},
      {"/abs/x.wav", "/p", "/abs/x.wav"},
      {"/abs\\x.wav", "", "/abs/x.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeStoredPath(c.stored, c.base), c.expected) << c.stored;
  // Both kinds of slash end a folder part here.
  EXPECT_EQ(StoredPathFileName("D:\\a\\b.HDP"), "b.HDP");
  EXPECT_EQ(StoredPathFileName("/x/y.wav"), "y.wav");
}

TEST(Files, AtomicWriteReplacesWholeFile) {
  const std::string dir = FreshFolder("files_atomic");
  const std::string f = dir + "/p.ini";
  ASSERT_EQ(WriteFileAtomically(f, "one"), FileResult::kOk);
  EXPECT_EQ(Slurp(f), "one");
  ::chmod(f.c_str(), 0640);
  ASSERT_EQ(WriteFileAtomically(f, "two two"), FileResult::kOk);
  EXPECT_EQ(Slurp(f), "two two");
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The 0640 set between the two writes survives the replacement of the content.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A missing folder is an error here and is not created, unlike with ConfinedFileWriter below.
  EXPECT_EQ(WriteFileAtomically(dir + "/missing/p.ini", "x"), FileResult::kNotFound);
  EXPECT_EQ(WriteFileAtomically(dir, "x"), FileResult::kIsFolder);
  EXPECT_EQ(FindFiles(dir, "*"), std::vector<std::string>{"p.ini"});
}

TEST(Files, AtomicWriteThroughALinkKeepsTheLink) {
  const std::string dir = FreshFolder("files_atomic_link");
  Spit(dir + "/real.ini", "old");
  // The link's target is relative, so it is looked up from the link's own folder, not from the
  // working directory.
  ASSERT_EQ(::symlink("real.ini", (dir + "/link.ini").c_str()), 0);
  ASSERT_EQ(WriteFileAtomically(dir + "/link.ini", "new"), FileResult::kOk);
  struct stat st;
  // lstat describes the link itself; stat would follow it, and S_ISLNK could not be true.
  ASSERT_EQ(::lstat((dir + "/link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(dir + "/real.ini"), "new");
}

// Makes writes beyond a size fail as on a full disk.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error instead. Only the soft limit is lowered, so the destructor can raise
  // it again without special rights. The limit holds for the whole process, so keep the object's
  // life short.
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit goes back first: with the signal handler restored before it, a write in between
  // could end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST(Files, FailedAtomicWriteLeavesTheOldFileWhole) {
  const std::string dir = FreshFolder("files_atomic_fail");
  const std::string f = dir + "/settings.ini";
  const std::string old = "[Setup]\r\nKey=old\r\n";
  ASSERT_EQ(WriteFileAtomically(f, old), FileResult::kOk);
  // Declared outside the block, so that the limit is lifted before the checks run and may have to
  // report something.
  FileResult r;
  {
    // The 4096 new bytes pass the limit of 64 while the old 18 bytes do not, so it is the new
    // content that fails.
    FileSizeLimit limit(64);
    r = WriteFileAtomically(f, std::string(4096, 'n'));
  }
  EXPECT_EQ(r, FileResult::kNoSpace);
  EXPECT_EQ(Slurp(f), old);
  EXPECT_EQ(FindFiles(dir, "*"), std::vector<std::string>{"settings.ini"});
}

TEST(Files, FailedCopyLeavesNoPartialTarget) {
  const std::string dir = FreshFolder("files_copy_fail");
  Spit(dir + "/big", std::string(8192, 'b'));
  FileResult r;
  {
    // Only 1000 of the 8192 bytes fit, so the copy breaks off with part of the data written, the
    // case that could leave a partial target.
    FileSizeLimit limit(1000);
    r = CopyFile(dir + "/big", dir + "/copy");
  }
  EXPECT_EQ(r, FileResult::kNoSpace);
  EXPECT_EQ(FindFiles(dir, "*"), std::vector<std::string>{"big"});
}

// Files written below a folder never leave it: not through "..", not
// through a link standing there as a sub-folder or at the file's name.
TEST(Files, ConfinedWritesNeverLeaveTheirFolder) {
  const std::string dir = FreshFolder("files_confined");
  const std::string out = dir + "/out", away = dir + "/away";
  ASSERT_TRUE(CreateFolderTree(out) && CreateFolderTree(away));
  Spit(away + "/victim.ini", "keep");
  ASSERT_EQ(::symlink("../away/victim.ini", (out + "/victim.ini").c_str()), 0);
  ASSERT_EQ(::symlink("../away", (out + "/sub").c_str()), 0);
  // "a/../../new.ini" goes down one level and up two, ending beside out instead of in it.
  // "sub/deeper/new.ini" would need a folder made behind the link.
  const struct {
    const char* relative;
    FileResult result;
  } cases[] = {
      {"victim.ini", FileResult::kLeavesFolder},
      {"sub/new.ini", FileResult::kLeavesFolder},
      {"sub/deeper/new.ini", FileResult::kLeavesFolder},
      {"../away/new.ini", FileResult::kLeavesFolder},
      {"a/../../new.ini", FileResult::kLeavesFolder},
      {"", FileResult::kIsFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    // The empty name means the folder itself: it stays inside, so the check gives kOk, but it
    // cannot be opened as a file, so Open gives kIsFolder.
    EXPECT_EQ(CheckStaysInFolder(out, c.relative), c.result == FileResult::kIsFolder ? FileResult::kOk : c.result);
    ConfinedFileWriter w;
    EXPECT_EQ(w.Open(out, c.relative), c.result);
    // After a refused Open the writer takes no data.
    EXPECT_EQ(w.Write("x", 1), FileResult::kFailed);
  }
  // Folders follow the same rule: sub is a link, so this would create away/made.
  EXPECT_EQ(CreateFolderBelow(out, "sub/made"), FileResult::kLeavesFolder);
  EXPECT_EQ(Slurp(away + "/victim.ini"), "keep");
  EXPECT_EQ(FindFiles(away, "*"), std::vector<std::string>{"victim.ini"});
  EXPECT_FALSE(FolderExists(away + "/made") || FolderExists(away + "/deeper"));

  // Written in pieces into missing sub-folders; an existing file keeps its
  // mode; nothing stays beside it but the file.
  {
    ConfinedFileWriter w;
    ASSERT_EQ(w.Open(out, "new/deep/file.bin"), FileResult::kOk);
    ASSERT_EQ(w.Write("ab", 2), FileResult::kOk);
    ASSERT_EQ(w.Write("cd", 2), FileResult::kOk);
    EXPECT_FALSE(FileExists(out + "/new/deep/file.bin"));  // only once complete
    ASSERT_EQ(w.Commit(), FileResult::kOk);
  }
  EXPECT_EQ(Slurp(out + "/new/deep/file.bin"), "abcd");
  ASSERT_EQ(::chmod((out + "/new/deep/file.bin").c_str(), 0640), 0);
  {
    ConfinedFileWriter w;
    ASSERT_EQ(w.Open(out, "new/deep/file.bin"), FileResult::kOk);
    ASSERT_EQ(w.Write("new", 3), FileResult::kOk);
    ASSERT_EQ(w.Commit(), FileResult::kOk);
  }
  struct stat st;
  ASSERT_EQ(::stat((out + "/new/deep/file.bin").c_str(), &st), 0);
  // The mask 07777 also covers the set-id and sticky bits, so none of these may appear on the new
  // file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Abandoned before Commit: the old file stays, the work file goes.
  {
    // The end of the block destroys the writer, and that removes the work file; the checks
    // therefore stand after it.
    ConfinedFileWriter w;
    ASSERT_EQ(w.Open(out, "new/deep/file.bin"), FileResult::kOk);
    ASSERT_EQ(w.Write("half", 4), FileResult::kOk);
  }
  EXPECT_EQ(Slurp(out + "/new/deep/file.bin"), "new");
  EXPECT_EQ(FindFiles(out + "/new/deep", "*"), std::vector<std::string>{"file.bin"});
  // A link put where the file goes while it is written is not followed.
  {
    ConfinedFileWriter w;
    ASSERT_EQ(w.Open(out, "late.ini"), FileResult::kOk);
    ASSERT_EQ(w.Write("x", 1), FileResult::kOk);
    // The link appears after Open has accepted the name, so only Commit can notice it.
    ASSERT_EQ(::symlink("../away/victim.ini", (out + "/late.ini").c_str()), 0);
    EXPECT_EQ(w.Commit(), FileResult::kLeavesFolder);
  }
  EXPECT_EQ(Slurp(away + "/victim.ini"), "keep");
  // The refused Commit must not leave its work file either.
  EXPECT_EQ(FindFiles(out, "*.rxtmp-*"), std::vector<std::string>{});
}

TEST(Files, OnlyOwnStaleTemporariesAreRemoved) {
  const std::string dir = FreshFolder("files_stale");
  // A file goes only if its name fits and it is old. The name must end in ".rxtmp-" and six
  // letters or digits: "12" is too short, "AbC12!" has a wrong character, and "abcdef.txt" goes on
  // after them.
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {"song.VIP.rxtmp-AbC123", true, true},   // left by an interrupted save
      {"song.VIP.rxtmp-Zz9999", false, false},  // a save still writing it
      {"song.rxtmp-12", true, false},           // not a name of ours
      {"song.VIP.rxtmp-AbC12!", true, false},
      {"song.VIP", true, false},
      {"notes.rxtmp-abcdef.txt", true, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    Spit(path, "x");
    if (c.old) {
      // Sets access and modification time far into the past; the other file keeps the time of its
      // writing just now and so counts as in use.
      struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
  }
  // The result is the number of files removed; a missing folder gives 0.
  EXPECT_EQ(RemoveStaleTemporaries(dir), 1);
  for (const Case& c : cases) EXPECT_EQ(FileExists(dir + "/" + c.name), !c.removed) << c.name;
  EXPECT_EQ(RemoveStaleTemporaries(dir + "/missing"), 0);
}

}  // namespace rx::platform
