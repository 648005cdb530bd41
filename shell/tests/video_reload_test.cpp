// An arrangement opened from its file by the program's open path brings
// its linked video up with it: the engine, the frame rate and size are
// there before anything plays or draws, and a link whose file went is
// left closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/playback/video_follow.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/import_test_util.h"
#include "shell/tests/video_test_files.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/video/video_display.h"
#include "shell/video/video_link.h"
#include "shell/video/video_window.h"
#include "shell/view/open_file.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

class VideoReloadTest : public ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    savedDisplay_ = SetVideoDisplayHooks({});
    savedFollow_ = GetVideoFollowHooks();
    InstallVideoDisplay();
  }
  void TearDown() override {
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
    if (back_ != nullptr) ForgetVideoProject(back_);
    (void)SetVideoDisplayHooks(savedDisplay_);
    GetVideoFollowHooks() = savedFollow_;
    ViewMouseTest::TearDown();
  }
  VideoDisplayHooks savedDisplay_;
  VideoFollowHooks savedFollow_;
  ProjektInfo* back_ = nullptr;
};

TEST_F(VideoReloadTest, TheLinkedVideoIsOpenOnceTheArrangementIsLoaded) {
  const std::string ntsc = videotest::TestVideo(
      "reload_ntsc.avi", "-f lavfi -i testsrc=size=640x480:rate=30000/1001:duration=2 -c:v mpeg4");
  const std::string gone = videotest::TestVideoFolder() + "/reload_gone.avi";
  struct Case {
    std::string what, video;
    bool open;
    int width, height;
    double fps;
  } cases[] = {
      {"a video that is there", ntsc, true, 640, 480, 30000.0 / 1001.0},
      {"a video that went", gone, false, 0, 0, 0.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = importtest::TempPath("reload" + std::to_string(n++) + ".VIP");
    ProjektInfo* vip = Arrangement("reload", 1, 44100, 200000);
    ASSERT_NE(vip, nullptr);
    std::snprintf(vip->pi_MediaPath, sizeof vip->pi_MediaPath, "%s", c.video.c_str());
    // Neither the strip nor the frames: nothing draws the video before
    // it is asked for.
    vip->pi_LinkFlags = kLinkActive;
    ASSERT_EQ(projectfile::WriteProjektFile(vip, path, false, 0, nullptr), 1);
    CloseProjekt(vip, 0);
    ut::Pump();

    back_ = OpenFileByType(path, 0, 1, nullptr, nullptr, kOpenNotShown);
    ASSERT_NE(back_, nullptr);
    EXPECT_STREQ(back_->pi_MediaPath, c.video.c_str());
    EXPECT_EQ((back_->pi_LinkFlags & kLinkOpen) != 0, c.open);
    const VideoEngines* e = FindVideoEngines(back_);
    EXPECT_EQ(e != nullptr && e->stripDecoder != nullptr, c.open);
    EXPECT_EQ(e != nullptr ? e->engineText : std::string(), c.open ? kEngineAvi : "");
    const SIZE frame = GetVideoFrameSize(back_);
    EXPECT_EQ(frame.cx, c.width);
    EXPECT_EQ(frame.cy, c.height);
    EXPECT_NEAR(GetVideoFps(back_), c.fps, 0.001);
    ForgetVideoProject(back_);
    CloseProjekt(back_, 0);
    back_ = nullptr;
    ut::Pump();
  }
}

}  // namespace
}  // namespace rx
