// Handing a disc project to the video program: started only when no copy
// runs among the peers, then every copy is told the file.
#include "shell/services/video_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/systembase.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "engine/periphery/periph_cmsync.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// Runs OpenVideoOnDVD against a shell script in a temporary folder and against peers registered in
// this process. The script proves a start by leaving a marker file, while the peers' callbacks
// collect the messages sent to them in told_. The script never registers a peer itself, so the
// wait-round hook does that for it. Program path, hook and peers outlive a test unless TearDown
// resets them.
class VideoProgram : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ::RegisterStandardControls();
    std::string folder = rx::ScratchFolder() + "/rx-video-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    kept_ = GetProgramFolders().videoProgram;
  }
  void TearDown() override {
    // The peer callbacks hold this fixture's address, so they must be gone before it is destroyed.
    for (int id : peers_) UnregisterCmSyncPeer(id);
    SetVideoProgramWaitRound(nullptr);
    GetProgramFolders().videoProgram = kept_;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    WindowTest::TearDown();
  }
  // A stand-in for the video program: it leaves a file beside itself.
  std::string Stub(bool executable) {
    const std::string path = dir_ + "/video";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it.
    std::ofstream(path) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }
  // A start shows within moments; absence is checked for a shorter while.
  bool Started(bool expected) {
    // Polls every 10 ms: up to about 3 s for an expected start, about 200 ms for an absent one.
    for (int i = 0; i < (expected ? 300 : 20); ++i) {
      if (std::filesystem::exists(dir_ + "/started")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int Peer(bool burner) {
    const int id = RegisterCmSyncPeer(0, burner, [this, burner](int code, const std::string& text) {
      // A burner peer records nothing, so told_ counts only messages to real copies.
      if (!burner) told_.push_back(std::to_string(code) + " " + text);
      return true;
    });
    peers_.push_back(id);
    return id;
  }

  std::string dir_, kept_;
  std::vector<int> peers_;
  std::vector<std::string> told_;
};

TEST_F(VideoProgram, StartsOnlyWithoutARunningCopyAndTellsEveryCopy) {
  struct Case {
    const char* what;
    bool configured, executable;
    bool copyRuns, burnerRuns;
    int registersAtRound;  // the started program's peer appears; -1 never
    // 1 when a copy was told, 0 when none appeared after the start, -1 when nothing could be
    // started.
    int want;
    bool started;
  };
  const Case cases[] = {
      {"no video program", false, true, false, false, -1, -1, false},
      {"a copy runs", true, true, true, false, -1, 1, false},
      {"only the burner runs: started, then told", true, true, false, true, 3, 1, true},
      {"started but never appears", true, true, false, false, -1, 0, true},
      {"cannot be started", true, false, false, false, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker left by the previous case would pass for a start in this one.
    std::filesystem::remove(dir_ + "/started");
    GetProgramFolders().videoProgram = c.configured ? Stub(c.executable) : "";
    if (c.copyRuns) Peer(false);
    if (c.burnerRuns) Peer(true);
    int round = 0;
    SetVideoProgramWaitRound([&] {
      // With 3, the peer appears in the third wait round; -1 never matches, as round counts up
      // from 1.
      if (++round == c.registersAtRound) Peer(false);
    });
    told_.clear();
    EXPECT_EQ(OpenVideoOnDVD(dir_ + "/disc.WX"), c.want);
    // A want of 1 expects one message; 0 and -1 expect an empty list.
    EXPECT_EQ(told_, std::vector<std::string>(c.want > 0 ? 1 : 0, "309 " + dir_ + "/disc.WX"));
    EXPECT_EQ(Started(c.started), c.started);
    if (c.started && c.registersAtRound < 0) {
      EXPECT_EQ(round, kVideoProgramWaitRounds);
    }
    for (int id : peers_) UnregisterCmSyncPeer(id);
    peers_.clear();
  }
}

}  // namespace
}  // namespace rx
