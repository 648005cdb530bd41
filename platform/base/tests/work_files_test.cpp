#include "platform/base/work_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/files.h"
#include "test_files_util.h"

namespace rx::platform {
namespace {
using testutil::FreshFolder;
using testutil::Slurp;
using testutil::Spit;

// A run of the program in a child process: it notes its work files in the
// journal folder, starts a save of `target` (the work file made and half
// written, as a save streams its data) and waits there until it is killed
// or told to finish. The work file's path comes back through a pipe.
struct SavingRun {
  pid_t pid = -1;
  int go = -1;  // written to: the save ends (renamed over the target)
  std::string work;

  SavingRun(const std::string& journals, const std::string& target) {
    int path[2], cont[2];
    if (::pipe(path) != 0 || ::pipe(cont) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(path[0]);
      ::close(cont[1]);
      SetWorkFileJournalFolder(journals);
      const std::string w = CreateTemporarySibling(target);
      Spit(w, std::string(4096, 'h'));
      (void)!::write(path[1], w.data(), w.size());
      ::close(path[1]);
      char c;
      if (::read(cont[0], &c, 1) == 1) (void)RenameFile(w, target, true);
      SetWorkFileJournalFolder({});
      ::_exit(0);
    }
    ::close(path[1]);
    ::close(cont[0]);
    go = cont[1];
    char buf[4096];
    const ssize_t n = ::read(path[0], buf, sizeof buf);
    ::close(path[0]);
    if (n > 0) work.assign(buf, static_cast<size_t>(n));
  }
  void Kill() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  void Finish() {
    (void)!::write(go, "x", 1);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~SavingRun() {
    if (pid > 0) Kill();
    if (go >= 0) ::close(go);
  }
};

// The next start (this process, with its own journal in the same folder)
// removes the work files of runs killed mid-save, wherever they were
// written, and their journals; a running program's work file stays, though
// it holds no descriptor on it, and so do the users' files beside them and
// the file a finished save renamed into place.
TEST(WorkFiles, AStartRemovesOnlyWhatKilledRunsLeft) {
  const std::string dir = FreshFolder("work_files");
  const std::string journals = dir + "/shared";
  const std::string a = dir + "/a", b = dir + "/b";
  ASSERT_EQ(::mkdir(a.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(b.c_str(), 0777), 0);
  Spit(a + "/song.wav", "the user's");
  Spit(b + "/take.wav", "the user's");

  SavingRun killed(journals, a + "/song.wav");
  SavingRun killedElsewhere(journals, b + "/new.wav");
  SavingRun running(journals, b + "/take.wav");
  SavingRun finished(journals, a + "/done.wav");
  for (const SavingRun* r : {&killed, &killedElsewhere, &running, &finished}) {
    ASSERT_FALSE(r->work.empty());
    ASSERT_TRUE(FileExists(r->work)) << r->work;
  }
  killed.Kill();
  killedElsewhere.Kill();
  finished.Finish();

  SetWorkFileJournalFolder(journals);
  EXPECT_TRUE(IsNotedByRunningProgram(running.work)) << "the running save's file is its own";
  EXPECT_FALSE(IsNotedByRunningProgram(killed.work));
  // Opening the file of the running save keeps its work file too.
  EXPECT_EQ(RemoveUnheldTemporaries(b, "take."), 0);
  EXPECT_EQ(RemoveWorkFilesOfEndedRuns(journals), 2);
  EXPECT_FALSE(FileExists(killed.work));
  EXPECT_FALSE(FileExists(killedElsewhere.work));
  EXPECT_TRUE(FileExists(running.work)) << "another running program's work file went";
  EXPECT_EQ(Slurp(a + "/song.wav"), "the user's");
  EXPECT_EQ(Slurp(b + "/take.wav"), "the user's");
  EXPECT_EQ(Slurp(a + "/done.wav"), std::string(4096, 'h'));
  // The journals of the ended runs went with their files; the running
  // program's and this run's stay.
  EXPECT_EQ(FindFiles(journals, "rx-work-*").size(), 2u);
  EXPECT_EQ(RemoveWorkFilesOfEndedRuns(journals), 0) << "a second start finds nothing more";

  // Once the running program is killed as well, its file goes at the next start.
  running.Kill();
  EXPECT_EQ(RemoveWorkFilesOfEndedRuns(journals), 1);
  EXPECT_FALSE(FileExists(running.work));
  SetWorkFileJournalFolder({});
  EXPECT_EQ(FindFiles(journals, "rx-work-*"), std::vector<std::string>{}) << "an ended run leaves no journal";
}

}  // namespace
}  // namespace rx::platform
