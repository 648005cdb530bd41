// Saves that were killed leave their work files beside the user's file; the
// next open of the file removes those that no running program holds, and
// nothing else: a user's files of similar names stay, and so does a work
// file another running program still writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/project/projects.h"
#include "engine/services/periph_wavemarkers.h"
#include "engine/storage/systembase.h"
#include "engine/tests/import_test_util.h"
#include "platform/base/writefault.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using viewtest::ViewMouseTest;
namespace ut = ui::testing;

class SaveLeftovers : public ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    dir_ = importtest::TempPath("leftovers/");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (const pid_t pid : holders_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ViewMouseTest::TearDown();
    fs::remove_all(dir_);
  }
  // The folder's files, without the overview and header the open makes.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name != "song.H0" && name != "song.HDP") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void Put(const std::string& name) { std::ofstream(dir_ + name) << "some bytes"; }
  // Another running program writing the file: a process holding it open.
  void Hold(const std::string& name) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::ofstream held(dir_ + name);
      held << "being written";
      held.flush();
      (void)!::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    holders_.push_back(pid);
  }
  ProjektInfo* Open(const std::string& name) {
    ProjektInfo* p = OpenFileByType(dir_ + name, 0, 1, nullptr, nullptr, 0);
    ut::Pump();
    return p;
  }
  std::string dir_;
  std::vector<pid_t> holders_;
};

// A marker write-back through a copy, killed mid-way at growing moments
// until one leaves its copy: the next open of the file removes it.
TEST_F(SaveLeftovers, AKilledWriteBackLeavesACopyTheNextOpenRemoves) {
  const std::string song = dir_ + "song.wav", plain = dir_ + "plain.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + plain + " synth 20 sine 440").c_str()), 0);
  // Texts in front of the data make the write-back copy the file.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + plain + " -metadata title=T -c copy " + song).c_str()), 0);
  fs::remove(plain);
  ProjektInfo* marks = Wave("marks", 1000);
  for (int i = 0; i < 200; ++i) {
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Position = m->ml_End = i * 4;
    SetMarkerName(m, "mark");
    ListAddTail(&marks->pi_Markers[0], &m->node, &marks->pi_MarkerCount[0], 0);
  }
  // Killed at each of its writes in turn (a moment in time would hang on
  // the machine's speed) until a kill leaves the copy.
  bool left = false, finished = false;
  for (int writes = 0; writes < 200 && !left && !finished; ++writes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      platform::ArmKillAtWrite(writes);
      ::_exit(static_cast<int>(WriteWaveMarkerChunksToFile(marks, song, -1)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (const std::string& n : Names()) left = left || n.rfind("song.wav.~rx", 0) == 0;
  }
  ASSERT_TRUE(left) << "no kill landed inside the write";
  Put("song.wav.tmp");
  ASSERT_NE(Open("song.wav"), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"song.wav", "song.wav.tmp"}));
}

// The work files of every kind of save, beside files of similar names and
// beside work files a running program holds: the open removes exactly the
// work files nobody holds.
TEST_F(SaveLeftovers, TheOpenRemovesOnlyTheWorkFilesNobodyHolds) {
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + dir_ + "song.wav synth 1 sine 440").c_str()), 0);
  const std::vector<std::string> left = {"song_FX_0.wav",         "song_FX_12.wav",         "song_FX_12.H0",
                                         "song.HDP.rxtmp-Ab12Cd", "song~.HDP.rxtmp-zz99ZZ", "song.wav.~rx4242-0.tmp",
                                         "song~4.wav.rxtmp-Qw12Er"};
  // A view save's work file carries a mark (below): without one, a file of
  // its name is the user's copy.
  const std::vector<std::string> users = {"song~old.wav",   "song_FX.wav",          "song_FX_final.wav",
                                          "song.wav.tmp",   "song.wav.~rx.tmp",     "songs~.wav",
                                          "other~.wav",     "other_FX_1.wav",       "song~.txt",
                                          "song.rxtmp-12",  "other.HDP.rxtmp-Ab12Cd", "song~.wav",
                                          "song~.H0",       "song~.HDP",            "song~1.wav"};
  for (const std::string& n : left) Put(n);
  for (const std::string& n : users) Put(n);
  Hold("song_FX_3.wav");
  Hold("song.VIP.rxtmp-Held01");
  ASSERT_NE(Open("song.wav"), nullptr);
  std::vector<std::string> want = users;
  want.insert(want.end(), {"song.wav", "song_FX_3.wav", "song.VIP.rxtmp-Held01"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
  // Once the other program has ended, the next open removes its work files too.
  for (const pid_t pid : holders_) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  holders_.clear();
  CloseAllProjekte(0);
  ut::Pump();
  Open("song.wav");
  EXPECT_FALSE(fs::exists(dir_ + "song_FX_3.wav"));
  EXPECT_FALSE(fs::exists(dir_ + "song.VIP.rxtmp-Held01"));
  EXPECT_TRUE(fs::exists(dir_ + "song_FX_final.wav"));
}

// Files made for the unsaved edits of a view of the file, left by a run that
// was killed, carry their mark; the open removes each marked family nobody
// holds, its mark last. An effect file of the same kind of name without a
// mark, one marked for another file's view, one another running program
// holds and a file that only looks like a mark stay.
TEST_F(SaveLeftovers, TheOpenRemovesTheMarkedFilesOfAKilledViewsEditsAndNothingElse) {
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + dir_ + "song.wav synth 1 sine 440").c_str()), 0);
  struct Made {
    const char* made;    // the made file, its side files beside it
    const char* viewed;  // the file whose view made it
  };
  // A killed save's work files too: "song~.wav", and "song~1.wav" when the
  // first name was taken.
  const std::vector<Made> killed = {
      {"song_FX.wav", "song.wav"}, {"song_FX001.wav", "song.wav"}, {"song~.wav", "song.wav"}, {"song~1.wav", "song.wav"}};
  const std::vector<Made> others = {
      {"song_FX002.wav", "other.wav"}, {"song_FX006.wav", "song_FX.wav"}, {"song~2.wav", "other.wav"}};
  // A run marks each file as it does before making it, writes the family
  // and is killed.
  const auto killedRun = [&](const std::vector<Made>& files) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const Made& m : files) {
        if (!periphery::MarkMadeForViewEdits(dir_ + m.made, dir_ + m.viewed)) ::_exit(3);
        const std::string title = std::string(m.made).substr(0, std::string(m.made).size() - 4);
        for (const char* ext : {".wav", ".H0", ".HDP", ".W01"}) std::ofstream(dir_ + title + ext) << "made";
      }
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
  };
  killedRun(killed);
  killedRun(others);
  // A kill that came between the mark and its text leaves an empty mark.
  std::ofstream(dir_ + ".song_FX003.wav.rxview").flush();
  const std::vector<std::string> users = {"song_FX004.wav", "song_FX004.H0", "song_FX004.HDP", "song_FX_final.wav",
                                          ".song_FX_final.wav.rxview", "song~3.wav", "song~x.wav"};
  for (const std::string& n : users) Put(n);  // the last: a user's file of the mark's form, not of its text
  std::vector<std::string> stay = users;
  stay.insert(stay.end(), {"song_FX002.wav", "song_FX002.H0", "song_FX002.HDP", "song_FX002.W01",
                           ".song_FX002.wav.rxview", "song_FX006.wav", "song_FX006.H0", "song_FX006.HDP",
                           "song_FX006.W01", ".song_FX006.wav.rxview", "song~2.wav", "song~2.H0", "song~2.HDP",
                           "song~2.W01", ".song~2.wav.rxview"});
  // Another running program still edits its view: its mark and file are held.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    if (!periphery::MarkMadeForViewEdits(dir_ + "song_FX005.wav", dir_ + "song.wav")) ::_exit(3);
    std::ofstream held(dir_ + "song_FX005.wav");
    held << "being written";
    held.flush();
    (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  holders_.push_back(holder);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_NE(Open("song.wav"), nullptr);
  std::vector<std::string> want = stay;
  want.insert(want.end(), {"song.wav", "song_FX005.wav", ".song_FX005.wav.rxview"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
  // Once the other program has ended, its files go at the next open too.
  for (const pid_t pid : holders_) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  holders_.clear();
  CloseAllProjekte(0);
  ut::Pump();
  Open("song.wav");
  EXPECT_FALSE(fs::exists(dir_ + "song_FX005.wav"));
  EXPECT_FALSE(fs::exists(dir_ + ".song_FX005.wav.rxview"));
  EXPECT_TRUE(fs::exists(dir_ + ".song_FX002.wav.rxview"));
  // The family a view of an effect file made goes with an open of that file.
  EXPECT_EQ(periphery::RemoveKilledSaveLeftovers(dir_ + "song_FX.wav"), 5);
  EXPECT_FALSE(fs::exists(dir_ + "song_FX006.wav"));
  EXPECT_FALSE(fs::exists(dir_ + ".song_FX006.wav.rxview"));
  EXPECT_TRUE(fs::exists(dir_ + "song_FX002.wav"));
}

}  // namespace
}  // namespace rx#include "platform/base/writefault.h"

