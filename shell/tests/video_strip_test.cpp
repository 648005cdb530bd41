// The video strip of an arrangement's window: its place above the panes
// by the strip's height and the window's height, the video's header
// rectangles beside it in the track-header column, and which points count
// as the video's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/mixing/track_mix.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/engine_run_guard.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/project_window.h"
#include "shell/view/track_headers.h"
#include "shell/view/vel4_view.h"
#include "shell/view/video_range.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class VideoStripTest : public viewtest::ViewMouseTest {
  // What the settings read puts into the modules goes back for later tests.
  EngineRunGuard engineState_;

 protected:
  void SetUp() override {
    viewtest::ViewMouseTest::SetUp();
    VideoDisplayHooks hooks;
    hooks.videoState = [this](const ProjektInfo* p) { return p == project_ ? videoState_ : 0u; };
    saved_ = SetVideoDisplayHooks(hooks);
  }
  void TearDown() override {
    (void)SetVideoDisplayHooks(saved_);
    viewtest::ViewMouseTest::TearDown();
  }
  // An arrangement with track headers in a window of w x h client pixels.
  CVel4View* ShowWithHeaders(int w, int h) {
    project_ = Arrangement("video", 2, 44100, 441000);
    ViewOptionWords()[project_->pi_ViewOptionSet] |= kViewTrackHeaders;
    CVel4View* view = Show(project_, w, h);
    EXPECT_TRUE(HasTrackHeaders(project_));
    return view;
  }
  static RECT Client(const CVel4View* view) {
    RECT r{};
    ::GetClientRect(view->m_hWnd, &r);
    return r;
  }

  ProjektInfo* project_ = nullptr;
  uint32_t videoState_ = 0;
  VideoDisplayHooks saved_;
};

void ExpectRect(const RECT& got, const RECT& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

// The strip's height chooses the header rectangles; a window not higher
// than the strip plus 100 pixels, or a project without video, keeps the
// panes where they are without video.
TEST_F(VideoStripTest, TheStripAndItsHeadersFollowTheHeightAndTheVideo) {
  CVel4View* view = ShowWithHeaders(800, 400);
  const RECT client = Client(view);
  ASSERT_GE(client.right, 800);
  ASSERT_GE(client.bottom, 400);
  const LONG W = client.right, H = client.bottom;
  const LONG headerLeft = client.left + TrackHeaderWidth();

  videoState_ = 0;
  Settings().VideoHeight = 50;
  view->RunLayout();
  const PaneLayout plain = view->Layout();

  struct Case {
    const char* what;
    uint32_t state;
    int height;
    int windowHeight;  // 0: the window as it is
    bool strip;
    RECT wantStrip, want0, want1;
  };
  const Case cases[] = {
      {"50 pixels: two small headers", 0x20, 50, 0, true, {headerLeft, 0, W, 50}, {0, 0, 85, 50}, {86, 0, 170, 50}},
      {"the other video bit", 0x40, 50, 0, true, {headerLeft, 0, W, 50}, {0, 0, 85, 50}, {86, 0, 170, 50}},
      {"51 pixels: one header 170 wide", 0x20, 51, 0, true, {headerLeft, 0, W, 51}, {0, 0, 170, 51}, {0, 0, 0, 51}},
      {"199 pixels: still one header", 0x60, 199, 0, true, {headerLeft, 0, W, 199}, {0, 0, 170, 199}, {0, 0, 0, 199}},
      {"200 pixels: the headers share the width", 0x20, 200, 0, true, {headerLeft, 0, headerLeft + 1, 200},
       {0, 0, W / 2, 200}, {W / 2 + 1, 0, W, 200}},
      {"a window of strip + 100 pixels: no strip", 0x20, 50, 150, false, {}, {}, {}},
      {"a window one pixel higher: the strip", 0x20, 50, 151, true, {headerLeft, 0, W, 50}, {0, 0, 85, 50},
       {86, 0, 170, 50}},
      {"no video: no strip", 0, 50, 0, false, {}, {}, {}},
      {"other bits of the video word: no strip", 0x1 | 0x4, 50, 0, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    videoState_ = c.state;
    Settings().VideoHeight = c.height;
    const RECT area{0, 0, W, c.windowHeight != 0 ? c.windowHeight : H};
    const PaneLayout l = LayoutProjectWindow(project_, area, 50);
    if (!c.strip) {
      EXPECT_EQ(l.videoStrip.top, l.videoStrip.bottom);
      EXPECT_EQ(l.videoStrip.left, l.videoStrip.right);
      EXPECT_EQ(l.videoStrip.top, area.top);
      if (c.windowHeight == 0) {
        ExpectRect(l.panes[0], plain.panes[0], "pane 0 as without video");
      } else {
        EXPECT_EQ(l.panes[0].top, area.top + kRulerHeight) << "the panes start at the top";
      }
      continue;
    }
    ExpectRect(l.videoStrip, c.wantStrip, "strip");
    ExpectRect(l.videoHeaders[0], c.want0, "first header");
    ExpectRect(l.videoHeaders[1], c.want1, "second header");
    // The area below moves down by the strip and a gap of 5 pixels.
    EXPECT_EQ(l.panes[0].top, c.height + 5 + kRulerHeight);
    EXPECT_EQ(l.panes[0].left, headerLeft);
    EXPECT_EQ(l.panes[0].right, plain.panes[0].right);
  }

  // The view's own pass keeps them where its panes are.
  videoState_ = 0x20;
  Settings().VideoHeight = 50;
  view->RunLayout();
  ExpectRect(view->Layout().videoStrip, RECT{headerLeft, 0, W, 50}, "the view's strip");
  EXPECT_EQ(view->Layout().panes[0].top, plain.panes[0].top + 55);
}

// The strip and a used header rectangle take their edges; an unused
// rectangle and the empty strip of a project without video take no point.
TEST_F(VideoStripTest, TheVideoAreaIncludesTheEdgesAndNoEmptyRectangle) {
  CVel4View* view = ShowWithHeaders(800, 400);
  const LONG W = Client(view).right;
  const LONG headerLeft = TrackHeaderWidth();
  struct Case {
    const char* what;
    uint32_t state;
    int height;
    POINT at;
    bool inside;
  };
  const Case cases[] = {
      {"the strip's top left corner", 0x20, 50, {headerLeft, 0}, true},
      {"the strip's bottom right corner", 0x20, 50, {W, 50}, true},
      {"just below the strip", 0x20, 50, {headerLeft + 10, 51}, false},
      {"the first header's right edge", 0x20, 50, {85, 25}, true},
      {"the second header's left edge", 0x20, 50, {86, 25}, true},
      {"the second header's bottom right corner", 0x20, 50, {170, 50}, true},
      {"below the headers", 0x20, 50, {40, 51}, false},
      {"the one header of a 100-pixel strip", 0x20, 100, {170, 100}, true},
      {"the one-pixel strip of a 200-pixel strip", 0x20, 200, {headerLeft + 1, 199}, true},
      {"no video: the client's corner", 0, 50, {0, 0}, false},
      {"no video: where the strip would be", 0, 50, {headerLeft + 10, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    videoState_ = c.state;
    Settings().VideoHeight = c.height;
    view->RunLayout();
    EXPECT_EQ(IsInVideoArea(project_, c.at.x, c.at.y) != FALSE, c.inside);
  }
  // Beside a one-header strip the second header, whose top differs from
  // its bottom but which has no width, lies at the client's left edge
  // inside the first: no point beyond the first header counts.
  videoState_ = 0x20;
  Settings().VideoHeight = 100;
  view->RunLayout();
  if (headerLeft > 172) {
    EXPECT_FALSE(IsInVideoArea(project_, 171, 50));
  }
}

// The strip in the other layouts: in the transposed one it lies across the
// exchanged client (18 pixels in, 2 down without CD markers), without the
// header column it spans the whole width and no header rectangle is made,
// and with two or three panes the panes share what is left below it.
TEST_F(VideoStripTest, TheStripInTheTransposedLayoutWithoutHeadersAndOverSeveralPanes) {
  CVel4View* view = ShowWithHeaders(800, 400);
  (void)view;
  const LONG W = 800, H = 400;
  const LONG headerWidth = TrackHeaderWidth();
  uint32_t& options = ViewOptionWords()[project_->pi_ViewOptionSet];
  const uint32_t saved = options;
  constexpr uint32_t kTransposed = 0x80;
  struct Case {
    const char* what;
    bool headers, transposed;
    int panes;
    RECT wantStrip, want0, want1;
    LONG wantPaneTop;   // pane 0's top
    LONG wantLowerTop;  // pane 1's top (and pane 2's), 0: one pane
  };
  // Below the strip: H' = bottom - (strip bottom + 5), the upper pane ends
  // at half of it, each pane under a ruler.
  const LONG below = 55, half = (H - below) / 2;
  const LONG tBelow = 2 + 55, tHalf = (W - tBelow) / 2;  // transposed: the width is the height
  const Case cases[] = {
      {"headers, one pane", true, false, 1, {headerWidth, 0, W, 50}, {0, 0, 85, 50}, {86, 0, 170, 50},
       below + kRulerHeight, 0},
      {"headers, two panes", true, false, 2, {headerWidth, 0, W, 50}, {0, 0, 85, 50}, {86, 0, 170, 50},
       below + kRulerHeight, below + half + kRulerHeight},
      {"headers, three panes", true, false, 3, {headerWidth, 0, W, 50}, {0, 0, 85, 50}, {86, 0, 170, 50},
       below + kRulerHeight, below + half + kRulerHeight},
      {"no header column", false, false, 1, {0, 0, W, 50}, {}, {}, below + kRulerHeight, 0},
      {"no header column, two panes", false, false, 2, {0, 0, W, 50}, {}, {}, below + kRulerHeight,
       below + half + kRulerHeight},
      {"transposed with headers", true, true, 1, {18 + headerWidth, 2, H, 52}, {18, 2, 85, 52}, {86, 2, 170, 52},
       tBelow + kRulerHeight, 0},
      {"transposed, two panes", true, true, 2, {18 + headerWidth, 2, H, 52}, {18, 2, 85, 52}, {86, 2, 170, 52},
       tBelow + kRulerHeight, tBelow + tHalf + kRulerHeight},
      {"transposed without headers", false, true, 1, {18, 2, H, 52}, {}, {}, tBelow + kRulerHeight, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options = c.headers ? (saved | kViewTrackHeaders) : (saved & ~kViewTrackHeaders);
    if (c.transposed) options |= kTransposed; else options &= ~kTransposed;
    project_->pi_Displays = c.panes;
    videoState_ = 0x20;
    Settings().VideoHeight = 50;
    const PaneLayout l = LayoutProjectWindow(project_, RECT{0, 0, W, H}, 50);
    ExpectRect(l.videoStrip, c.wantStrip, "strip");
    ExpectRect(l.videoHeaders[0], c.want0, "first header");
    ExpectRect(l.videoHeaders[1], c.want1, "second header");
    EXPECT_EQ(l.panes[0].top, c.wantPaneTop);
    EXPECT_EQ(l.panes[0].left, c.wantStrip.left) << "the strip starts where pane 0 does";
    if (c.panes >= 2) {
      EXPECT_EQ(l.panes[0].bottom, c.wantLowerTop - kRulerHeight);
      EXPECT_EQ(l.panes[1].top, c.wantLowerTop);
    }
    if (c.panes == 3) {
      EXPECT_EQ(l.panes[2].top, c.wantLowerTop);
      EXPECT_EQ(l.panes[2].right, l.client.right);
    }
  }
  options = saved;
  project_->pi_Displays = 1;
}

// "VideoHeight" comes from an ini a user may edit by hand. A height of no
// pixels or below counts as the default 50 and a huge one leaves the
// strip out; neither hides the panes nor takes the lanes away.
TEST_F(VideoStripTest, ADamagedVideoHeightNeitherHidesThePanesNorBreaksTheLayout) {
  CVel4View* view = ShowWithHeaders(800, 400);
  const LONG W = 800, H = 400;
  const LONG headerLeft = TrackHeaderWidth();
  videoState_ = 0;
  Settings().VideoHeight = 50;
  const PaneLayout plain = LayoutProjectWindow(project_, RECT{0, 0, W, H}, 50);
  struct Case {
    const char* what;
    int height;
    int wantStrip;  // the strip's height, 0: none
  };
  const Case cases[] = {
      {"zero", 0, 50},
      {"negative", -7, 50},
      {"the most negative", INT_MIN, 50},
      {"one pixel", 1, 1},
      {"higher than the window", 100000, 0},
      {"the largest number", INT_MAX, 0},
      {"just too high for the window", 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    videoState_ = 0x20;
    Settings().VideoHeight = c.height;
    const PaneLayout l = LayoutProjectWindow(project_, RECT{0, 0, W, H}, 50);
    EXPECT_EQ(l.videoStrip.bottom - l.videoStrip.top, c.wantStrip);
    if (c.wantStrip == 0) {
      ExpectRect(l.panes[0], plain.panes[0], "pane 0 as without video");
    } else {
      EXPECT_EQ(l.videoStrip.left, headerLeft);
      EXPECT_EQ(l.panes[0].top, c.wantStrip + 5 + kRulerHeight);
    }
    EXPECT_GT(l.panes[0].bottom - l.panes[0].top, 100);
    EXPECT_GT(GetTrackByIndex(project_, 0)->si_Views[0].vm_Height, 20) << "the first lane is shown";
    EXPECT_GT(GetTrackByIndex(project_, 1)->si_Views[0].vm_Height, 20) << "the second lane is shown";
  }

  // The same from the ini as the start reads it: a text that is no number
  // (nor one too large for a number) is the default.
  const std::string folder = rx::ScratchFolder() + "/rx-video-height-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const struct {
    const char* text;
    int want;
  } read[] = {{"abc", 50}, {"0", 50}, {"-40", 50}, {"99999999999", 50}, {"120", 120}};
  for (const auto& r : read) {
    SCOPED_TRACE(r.text);
    const std::string ini = folder + "/restorix.ini";
    std::ofstream(ini, std::ios::trunc) << "[Factors]\nVideoHeight=" << r.text << "\n";
    ReadProgramSettings(ini, SettingsMachine{});
    Settings().MouseModeOld = 0;
    videoState_ = 0x20;
    view->RunLayout();
    const RECT strip = view->Layout().videoStrip;
    EXPECT_EQ(strip.bottom - strip.top, r.want);
    EXPECT_GT(view->Layout().panes[0].bottom - view->Layout().panes[0].top, 100);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx
