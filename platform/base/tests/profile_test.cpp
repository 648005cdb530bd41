#include "platform/base/profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/threads.h"
#include "test_files_util.h"

namespace rx::platform {
using testutil::FreshFolder;
using testutil::Slurp;
using testutil::Spit;

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshFolder(std::string("profile_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ini_ = dir_ + "/test.ini";
  }
  std::string dir_, ini_;
};

TEST_F(Profile, RoundTripWithOddCasing) {
  ASSERT_TRUE(WriteProfileString(ini_, "Factors", "UndoLevels", "20"));
  ASSERT_TRUE(WriteProfileString(ini_, "FACTORS", "undolevels", "25"));
  ASSERT_TRUE(WriteProfileString(ini_, "factors", "Flags", "0x4000"));
  ASSERT_TRUE(WriteProfileString(ini_, "Setup", "Path", "  /a b/c  "));
  EXPECT_EQ(GetProfileString(ini_, "fActOrS", "UNDOLEVELS", "x"), "25");
  EXPECT_EQ(GetProfileInt(ini_, "Factors", "flags", 0), 0x4000);
  EXPECT_EQ(GetProfileString(ini_, "setup", "path", ""), "/a b/c");
  EXPECT_EQ(GetProfileSections(ini_), (std::vector<std::string>{"Factors", "Setup"}));
  EXPECT_EQ(GetProfileKeys(ini_, "FACTORS"), (std::vector<std::string>{"UndoLevels", "Flags"}));
  // The names keep the spelling they were first written with.
  EXPECT_EQ(Slurp(ini_), "[Factors]\r\nUndoLevels=25\r\nFlags=0x4000\r\n\r\n[Setup]\r\nPath=  /a b/c  \r\n");
}

// Several keys in one write: all reach the file in order; a key the file
// cannot hold refuses the whole write and leaves the file as it was.
TEST_F(Profile, SeveralKeysAreWrittenTogetherOrNotAtAll) {
  Spit(ini_, "[T]\r\nA=old\r\n");
  ASSERT_TRUE(WriteProfileStrings(ini_, "T", {{"A", "1"}, {"B", "2"}}));
  EXPECT_EQ(Slurp(ini_), "[T]\r\nA=1\r\nB=2\r\n");
  EXPECT_FALSE(WriteProfileStrings(ini_, "T", {{"C", "3"}, {"x=y", "4"}}));
  EXPECT_FALSE(WriteProfileStrings(ini_, "T", {{"C", "3"}, {"D", "\xff"}}));
  EXPECT_EQ(Slurp(ini_), "[T]\r\nA=1\r\nB=2\r\n");
}

// The exit's writes held back in a batch: the file keeps what it held until
// the commit replaces it once with every change, over keys another program
// (here: another thread) wrote meanwhile; this thread reads its own pending
// changes; a batch that is not committed writes nothing.
TEST_F(Profile, ABatchReplacesTheFileOnceWithEveryChange) {
  Spit(ini_, "[Factors]\r\nA=old\r\nGone=1\r\n");
  {
    ProfileWriteBatch batch(ini_);
    ASSERT_TRUE(WriteProfileString(ini_, "Factors", "A", "new"));
    ASSERT_TRUE(WriteProfileInt(ini_, "Paths", "Count", 3));
    ASSERT_TRUE(DeleteProfileKey(ini_, "Factors", "Gone"));
    ASSERT_TRUE(WriteProfileStrings(ini_, "L", {{"L0", "x"}, {"L1", "y"}}));
    {
      // A batch inside it joins it: its commit writes nothing yet and succeeds.
      ProfileWriteBatch inner(ini_);
      ASSERT_TRUE(WriteProfileInt(ini_, "Paths", "Count", 3));
      EXPECT_TRUE(inner.Commit());
      EXPECT_EQ(Slurp(ini_), "[Factors]\r\nA=old\r\nGone=1\r\n");
    }
    EXPECT_FALSE(WriteProfileString(ini_, "Factors", "bad=key", "1"));
    EXPECT_EQ(GetProfileString(ini_, "factors", "a", ""), "new");
    EXPECT_EQ(GetProfileInt(ini_, "Paths", "Count", 0), 3);
    EXPECT_EQ(GetProfileKeys(ini_, "Factors"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Slurp(ini_), "[Factors]\r\nA=old\r\nGone=1\r\n");
    std::thread other([&] { ASSERT_TRUE(WriteProfileString(ini_, "Other", "K", "v")); });
    other.join();
    struct stat before {};
    ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
    ASSERT_TRUE(batch.Commit());
    struct stat after {};
    ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // replaced, as one file
  }
  EXPECT_EQ(Slurp(ini_), "[Factors]\r\nA=new\r\n\r\n[Other]\r\nK=v\r\n\r\n[Paths]\r\nCount=3\r\n\r\n"
                         "[L]\r\nL0=x\r\nL1=y\r\n");
  {
    ProfileWriteBatch dropped(ini_);
    ASSERT_TRUE(WriteProfileString(ini_, "Factors", "A", "lost"));
  }
  EXPECT_EQ(GetProfileString(ini_, "Factors", "A", ""), "new");
}

TEST_F(Profile, MissingFileReadsAsEmpty) {
  const std::string missing = dir_ + "/none.ini";
  EXPECT_EQ(GetProfileString(missing, "Setup", "Key", "default"), "default");
  EXPECT_EQ(GetProfileInt(missing, "Setup", "Key", 15), 15);
  EXPECT_TRUE(GetProfileSections(missing).empty());
  EXPECT_TRUE(GetProfileKeys(missing, "Setup").empty());
  EXPECT_TRUE(DeleteProfileKey(missing, "Setup", "Key"));
  EXPECT_FALSE(FileExists(missing));  // deleting nothing writes nothing
}

TEST_F(Profile, IntegersParseLikeTheWindowsCall) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42},       {"  -17", -17},           {"+8", 8},         {"12abc", 12},
      {"abc", 0},       {"0x4000", 0x4000},        {"0X1f", 31},      {"0x80000000", INT32_MIN},
      {"4294967295", -1}, {"\"7\"", 7},            {"", 99},          {"3.9", 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteProfileString(ini_, "Ints", "v", c.text));
    EXPECT_EQ(GetProfileInt(ini_, "Ints", "v", 99), c.expected) << "'" << c.text << "'";
  }
  EXPECT_EQ(GetProfileInt(ini_, "Ints", "missing", 99), 99);
  EXPECT_EQ(ParseProfileInt("-0x10", 0), -16);
}

TEST_F(Profile, DeleteKeysAndSectionsKeepsCommentsAndOtherLines) {
  Spit(ini_,
       "; settings\n[Paths]\nAudio=/x\n; keep me\nRecord=/y\n\n[Windows]\nMain=1,2,3,4\n[Special]\nMouseMode=6\n");
  EXPECT_TRUE(DeleteProfileKey(ini_, "paths", "AUDIO"));
  EXPECT_TRUE(DeleteProfileSection(ini_, "WINDOWS"));
  EXPECT_EQ(GetProfileString(ini_, "Paths", "Audio", "gone"), "gone");
  EXPECT_EQ(GetProfileInt(ini_, "Special", "MouseMode", 0), 6);
  // A file written with line feeds keeps them.
  EXPECT_EQ(Slurp(ini_), "; settings\n[Paths]\n; keep me\nRecord=/y\n\n[Special]\nMouseMode=6\n");
  ASSERT_TRUE(WriteProfileString(ini_, "Paths", "Export", "/z"));
  EXPECT_EQ(Slurp(ini_), "; settings\n[Paths]\n; keep me\nRecord=/y\nExport=/z\n\n[Special]\nMouseMode=6\n");
}

TEST_F(Profile, ReadsOddlyWrittenFiles) {
  Spit(ini_,
       "stray=before any section\r\n[ Setup ]  trailing\r\n  Key  =  \"quoted value\"  \r\nnoequals\r\n"
       "Dup=first\r\nDup=second\r\n[setup]\r\nLater=yes\r\n[Empty]\r\n");
  EXPECT_EQ(GetProfileString(ini_, "SETUP", "key", ""), "quoted value");
  EXPECT_EQ(GetProfileString(ini_, "Setup", "Dup", ""), "first");
  EXPECT_EQ(GetProfileString(ini_, "Setup", "Later", ""), "yes");  // a repeated section continues the first
  EXPECT_EQ(GetProfileString(ini_, "", "stray", "none"), "none");
  EXPECT_EQ(GetProfileSections(ini_), (std::vector<std::string>{"Setup", "Empty"}));
  EXPECT_EQ(GetProfileKeys(ini_, "setup"), (std::vector<std::string>{"Key", "Dup", "Later"}));
}

TEST_F(Profile, EightBitFilesAreReadAsWindows1252AndWrittenSo) {
  Spit(ini_, "[Texte]\r\nName=Gr\xF6\xDF" "e \x80\r\n");
  EXPECT_EQ(GetProfileString(ini_, "Texte", "Name", ""), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
  ASSERT_TRUE(WriteProfileString(ini_, "Texte", "Other", "\xC3\xA4"));
  EXPECT_EQ(Slurp(ini_), "[Texte]\r\nName=Gr\xF6\xDF" "e \x80\r\nOther=\xE4\r\n");
  // A character without a Windows-1252 form is refused; the file keeps its
  // encoding and every other value.
  EXPECT_FALSE(WriteProfileString(ini_, "Texte", "Mark", "\xE2\x9C\x93"));
  EXPECT_FALSE(WriteProfileString(ini_, "\xE2\x9C\x93", "Mark", "x"));
  EXPECT_EQ(Slurp(ini_), "[Texte]\r\nName=Gr\xF6\xDF" "e \x80\r\nOther=\xE4\r\n");
  ClearProfileCache();
  EXPECT_EQ(GetProfileString(ini_, "Texte", "Name", ""), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(GetProfileString(ini_, "Texte", "Mark", "none"), "none");
}

TEST_F(Profile, EncodingIsDecidedOncePerFile) {
  // A UTF-8 file: bytes that are not UTF-8 (an effect's text buffer written
  // byte for byte) are refused instead of turning the file into 8-bit text.
  Spit(ini_, "[Texte]\r\nName=Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93\r\n");
  const std::string utf8 = Slurp(ini_);
  EXPECT_FALSE(WriteProfileString(ini_, "Texte", "Buffer", "Gr\xF6\xDF" "e"));
  EXPECT_EQ(Slurp(ini_), utf8);
  ASSERT_TRUE(WriteProfileString(ini_, "Texte", "Other", "\xC3\xA4"));
  EXPECT_EQ(Slurp(ini_), utf8 + "Other=\xC3\xA4\r\n");
  ClearProfileCache();
  EXPECT_EQ(GetProfileString(ini_, "Texte", "Name", ""), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93");

  // A file of ASCII only takes the encoding of its first other text, then
  // keeps it.
  const std::string fresh = dir_ + "/fresh.ini";
  struct Case {
    const char* first;
    const char* bytes;  // the file after the first text
    const char* second;
    bool secondFits;
  } cases[] = {
      {"\xC3\xA4", "[S]\r\nA=plain\r\nB=\xE4\r\n", "\xE2\x9C\x93", false},
      {"\xE2\x9C\x93", "[S]\r\nA=plain\r\nB=\xE2\x9C\x93\r\n", "\xC3\xA4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ::unlink(fresh.c_str());
    ASSERT_TRUE(WriteProfileString(fresh, "S", "A", "plain"));
    ASSERT_TRUE(WriteProfileString(fresh, "S", "B", c.first));
    EXPECT_EQ(Slurp(fresh), c.bytes);
    EXPECT_EQ(WriteProfileString(fresh, "S", "C", c.second), c.secondFits);
    EXPECT_EQ(GetProfileString(fresh, "S", "B", ""), c.first);
  }
  EXPECT_FALSE(WriteProfileString(fresh, "S", "D", "\xFF"));
}

TEST_F(Profile, MarkedUtf8FileWithAStrayByteKeepsItsSectionsAndBytes) {
  // A byte-order mark says UTF-8 even when one value holds a byte that is
  // not: the mark must not be read as Windows-1252 text in front of the
  // first section, nor the other values be re-encoded on the next write.
  const std::string file = "\xEF\xBB\xBF[A]\r\nk=caf\xE9\r\nm=\xC3\xA9\r\n";
  Spit(ini_, file);
  EXPECT_EQ(GetProfileString(ini_, "A", "m", "none"), "\xC3\xA9");
  ASSERT_TRUE(WriteProfileString(ini_, "A", "x", "y"));
  EXPECT_EQ(Slurp(ini_), file + "x=y\r\n");
}

TEST_F(Profile, ReadOnlyFileStaysAsItIs) {
  ASSERT_TRUE(WriteProfileString(ini_, "Setup", "Key", "old"));
  const std::string before = Slurp(ini_);
  ASSERT_TRUE(SetReadOnly(ini_, true));
  EXPECT_FALSE(WriteProfileString(ini_, "Setup", "Key", "new"));
  EXPECT_FALSE(DeleteProfileSection(ini_, "Setup"));
  IniFile ini;
  ASSERT_TRUE(ini.Load(ini_));
  ini.Set("Setup", "Key", "class");
  EXPECT_FALSE(ini.Save());
  EXPECT_EQ(Slurp(ini_), before);
  EXPECT_TRUE(IsReadOnly(ini_));
  EXPECT_EQ(GetProfileString(ini_, "Setup", "Key", ""), "old");
  SetReadOnly(ini_, false);
}

// In a child process: under root, give up the right to pass file modes, so
// that the modes the test sets apply.
static bool ObeyFileModes() {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2] = {};
  if (::syscall(SYS_capget, &head, caps) != 0) return true;
  caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  return ::syscall(SYS_capset, &head, caps) == 0;
}

TEST_F(Profile, FileThatCannotBeReadIsNotReplaced) {
  Spit(ini_, "[Setup]\nOld=1\nOther=2\n");
  ASSERT_EQ(::chmod(ini_.c_str(), 0200), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!ObeyFileModes()) ::_exit(2);
    ::_exit(WriteProfileString(ini_, "Setup", "New", "3") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  ::chmod(ini_.c_str(), 0600);
  EXPECT_EQ(Slurp(ini_), "[Setup]\nOld=1\nOther=2\n");
}

TEST_F(Profile, NamesFoldCaseBeyondAsciiAndDefaultsLoseTrailingBlanks) {
  struct Case {
    const char* written;
    const char* asked;
    bool same;
  } cases[] = {
      {"\xC3\x84rger", "\xC3\xA4RGER", true},                   // Ärger / äRGER
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", true},  // Łódź / łÓDŹ
      {"\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C", "\xD0\xBF\xD0\xA3\xD0\xA2\xD0\xAC", true},  // Путь / пУТЬ
      {"\xCE\x9C\xCE\xAF\xCE\xBE", "\xCE\xBC\xCE\x8A\xCE\x9E", true},  // Μίξ / μΊΞ
      {"\xC3\x84rger", "Arger", false},
      {"\xC3\x97", "\xC3\xB7", false},                           // × is not ÷
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ::unlink(ini_.c_str());
    ASSERT_TRUE(WriteProfileString(ini_, c.written, c.written, "v"));
    EXPECT_EQ(GetProfileString(ini_, c.asked, c.asked, "none"), c.same ? "v" : "none");
    ASSERT_TRUE(WriteProfileString(ini_, c.asked, c.asked, "w"));
    EXPECT_EQ(GetProfileSections(ini_).size(), c.same ? 1u : 2u);
  }
  EXPECT_EQ(GetProfileString(ini_, "S", "missing", "  keep lead  \t "), "  keep lead");
  EXPECT_EQ(GetProfileString(ini_, "S", "missing", "   "), "");
}

// Two programs sharing the settings folder change one file at the same time.
// A lock file that cannot be opened for writing (left by another user)
// locks as well.
TEST_F(Profile, TwoProcessesWritingOneFileLoseNoKeys) {
  for (bool readOnlyLock : {false, true}) {
    SCOPED_TRACE(readOnlyLock ? "read-only lock file" : "lock file");
    ::unlink(ini_.c_str());
    ClearProfileCache();
    constexpr int kKeys = 150;
    ASSERT_TRUE(WriteProfileString(ini_, "Shared", "Start", "1"));
    ASSERT_EQ(::chmod((ini_ + ".lock").c_str(), readOnlyLock ? 0444 : 0644), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (!ObeyFileModes()) ::_exit(2);
        int failed = 0;
        for (int i = 0; i < kKeys; ++i) {
          if (!WriteProfileInt(ini_, "Shared", "P" + std::to_string(p) + "_" + std::to_string(i), i)) ++failed;
        }
        ::_exit(failed == 0 ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ClearProfileCache();
    int lost = 0;
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < kKeys; ++i) {
        if (GetProfileInt(ini_, "Shared", "P" + std::to_string(p) + "_" + std::to_string(i), -1) != i) ++lost;
      }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(GetProfileKeys(ini_, "Shared").size(), 2u * kKeys + 1);
  }
}

TEST_F(Profile, TextWhoseWindows1252BytesLookLikeUtf8ReadsBackUnchanged) {
  // In Windows-1252 these are the bytes of "\xC3\xA9" and of a byte-order
  // mark: written so, the next load would take them for UTF-8.
  for (const char* value : {"\xC3\x83\xC2\xA9.wav", "\xC3\xAF\xC2\xBB\xC2\xBFName"}) {
    SCOPED_TRACE(value);
    std::remove(ini_.c_str());
    ClearProfileCache();
    ASSERT_TRUE(WriteProfileString(ini_, "Paths", "Last", value));
    ClearProfileCache();
    EXPECT_EQ(GetProfileString(ini_, "Paths", "Last", ""), value);
    EXPECT_EQ(Slurp(ini_), std::string("[Paths]\r\nLast=") + value + "\r\n");
  }
  // A Windows-1252 file that loses its last byte that UTF-8 cannot have.
  std::remove(ini_.c_str());
  ClearProfileCache();
  Spit(ini_, "[Texte]\r\nA=\xF6\r\nB=\xC3\xA9\r\n");
  ASSERT_TRUE(DeleteProfileKey(ini_, "Texte", "A"));
  ClearProfileCache();
  EXPECT_EQ(GetProfileString(ini_, "Texte", "B", ""), "\xC3\x83\xC2\xA9");
  // Plain Windows-1252 text stays Windows-1252.
  std::remove(ini_.c_str());
  ClearProfileCache();
  ASSERT_TRUE(WriteProfileString(ini_, "Paths", "Last", "Gr\xC3\xB6\xC3\x9F" "e"));
  EXPECT_EQ(Slurp(ini_), "[Paths]\r\nLast=Gr\xF6\xDF" "e\r\n");
}

TEST_F(Profile, LineBreaksInValuesCannotSplitTheFile) {
  ASSERT_TRUE(WriteProfileString(ini_, "S", "K", "a\r\n[Evil]\nX=1"));
  EXPECT_EQ(GetProfileSections(ini_), std::vector<std::string>{"S"});
  EXPECT_EQ(GetProfileString(ini_, "S", "K", ""), "a  [Evil] X=1");
}

TEST_F(Profile, NamesThatWouldReadBackDifferentlyAreRefused) {
  EXPECT_FALSE(WriteProfileString(ini_, "S", "a=b", "v"));
  EXPECT_FALSE(WriteProfileString(ini_, "S", "[X]", "v"));
  EXPECT_FALSE(WriteProfileString(ini_, "S", ";note", "v"));
  EXPECT_FALSE(WriteProfileString(ini_, "a]b", "k", "v"));
  EXPECT_FALSE(WriteProfileString(ini_, "", "k", "v"));
  EXPECT_FALSE(WriteProfileString(ini_, "S", "  ", "v"));
  EXPECT_FALSE(FileExists(ini_));
}

TEST_F(Profile, RelativeNamesLiveInTheSettingsFolder) {
  ASSERT_TRUE(WriteProfileString("rx_test_program.ini", "Setup", "A", "1"));
  EXPECT_TRUE(FileExists(SettingsFolder() + "/rx_test_program.ini"));
  EXPECT_EQ(GetProfileInt(SettingsFolder() + "/rx_test_program.ini", "setup", "a", 0), 1);
  EXPECT_EQ(ResolveProfilePath("C:\\Program Files\\x\\vip.ini"), SettingsFolder() + "/vip.ini");
}

TEST_F(Profile, CacheNoticesChangesMadeByOthers) {
  ASSERT_TRUE(WriteProfileString(ini_, "S", "K", "1"));
  EXPECT_EQ(GetProfileString(ini_, "S", "K", ""), "1");
  // Same size, written in place, so only the time tells.
  Spit(ini_, "[S]\r\nK=2\r\n");
  struct utimbuf t{1000000000, 1000000000};
  ::utime(ini_.c_str(), &t);
  EXPECT_EQ(GetProfileString(ini_, "S", "K", ""), "2");
  ::unlink(ini_.c_str());
  EXPECT_EQ(GetProfileString(ini_, "S", "K", "gone"), "gone");
  // A write starts from what is on disk now, not from the cached copy.
  Spit(ini_, "[S]\r\nOther=x\r\n");
  ASSERT_TRUE(WriteProfileString(ini_, "S", "K", "3"));
  EXPECT_EQ(GetProfileString(ini_, "S", "Other", ""), "x");
}

TEST_F(Profile, FailedWriteKeepsTheOldFileAndReportsIt) {
  ASSERT_TRUE(WriteProfileString(ini_, "Setup", "Key", "old"));
  const std::string before = Slurp(ini_);
  bool ok;
  {
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lim = saved;
    lim.rlim_cur = before.size() + 4;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ok = WriteProfileString(ini_, "Setup", "Key", std::string(200, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(ini_), before);
  EXPECT_EQ(GetProfileString(ini_, "Setup", "Key", ""), "old");
  // Only the lock file beside it, which stays for the next writer.
  EXPECT_EQ(FindFiles(dir_, "*"), (std::vector<std::string>{"test.ini", "test.ini.lock"}));
}

TEST_F(Profile, IniFileClassEditsAndSavesOnce) {
  IniFile ini;
  ASSERT_TRUE(ini.Load(ini_));  // missing: empty
  EXPECT_FALSE(ini.HasSection("A"));
  EXPECT_TRUE(ini.Set("A", "x", "1"));
  EXPECT_FALSE(ini.Set("a", "X", "1"));  // unchanged
  EXPECT_TRUE(ini.Set("B", "y", "2"));
  EXPECT_TRUE(ini.Modified());
  EXPECT_FALSE(ini.DeleteKey("A", "nope"));
  EXPECT_FALSE(FileExists(ini_));
  ASSERT_TRUE(ini.Save());
  IniFile again;
  ASSERT_TRUE(again.Load(ini_));
  EXPECT_EQ(again.GetInt("b", "Y", 0), 2);
  EXPECT_EQ(again.Sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(again.Load(dir_));  // a folder is not a readable file
}

TEST_F(Profile, ManyThreadsReadAndWrite) {
  std::atomic<int> bad{0};
  std::vector<Thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(StartThread("ini", ThreadPriority::Normal, [&, t] {
      const std::string key = "K" + std::to_string(t);
      for (int i = 0; i < 20; ++i) {
        if (!WriteProfileInt(ini_, "Threads", key, i)) ++bad;
        if (GetProfileInt(ini_, "Threads", key, -1) != i) ++bad;
      }
    }));
  }
  for (Thread& th : threads) th.Join();
  EXPECT_EQ(bad.load(), 0);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(GetProfileInt(ini_, "threads", "k" + std::to_string(t), -1), 19);
}

}  // namespace rx::platform
