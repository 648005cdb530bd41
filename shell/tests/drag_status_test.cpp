// While the mouse drags a part of an object or an edge of the range, the
// status line, the time displays and the window's tip show the figures
// being changed, as they stand after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_positions.h"
#include "engine/project/viewmap.h"
#include "engine/tests/edit_object_util.h"
#include "platform/ui/win/environment.h"
#include "engine/core/time_units.h"
#include "shell/dialogs/tooltip.h"
#include "engine/core/runtime.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/button_tips.h"
#include "shell/view/caption_status.h"
#include "shell/view/object_handles.h"
#include "shell/view/section.h"
#include "shell/view/video_range.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

class DragStatusTest : public ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    savedNotify_ = GetEditNotifyHooks();
    // Displays 0 to 2: the position, the length and the end (3 follows
    // the pointer).
    GetEditNotifyHooks().setTimeDisplayField = [this](int field, int64_t position) {
      if (field <= 2) displays_[field] = position;
    };
    // The video display as it would be told the range to frame.
    savedVideo_ = SetVideoDisplayHooks(VideoDisplayHooks{
        [this](const VideoRangeRequest& r) { videoRanges_.emplace_back(r.start, r.end); }, nullptr, nullptr, nullptr});
  }
  void TearDown() override {
    GetEditNotifyHooks() = savedNotify_;
    (void)SetVideoDisplayHooks(savedVideo_);
    ui::win::SetKeyDown(VK_RBUTTON, false);
    Settings().MouseMode = kModeRange;
    ViewMouseTest::TearDown();
  }

  // One arrangement object from 1 s to 5 s with every handle shown.
  PlayListEntry* ObjectInWindow() {
    vip_ = Arrangement("dragstatus", 1, 44100, 441000);
    ProjektInfo* src = Wave("src", 441000);
    PlayListEntry* o = edittest::PlaceObject(vip_, src, 0, 44100, 0, 176400, false);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Flags2 |=
        kTrackTrimHandles | kTrackFadeHandles | kTrackVolumeHandle;
    o->ple_FadeIn = o->ple_FadeInLen = 22050;
    o->ple_FadeOut = o->ple_FadeOutLen = 22050;
    o->ple_FadeInOffset = 0.5;
    o->ple_FadeOutOffset = 0.5;
    o->ple_Gain = 32768;
    o->ple_Flags |= kObjectSelected;
    Settings().MouseMode = kModeObject;
    view_ = ShowWhole(vip_, 700, 400);
    Repaint();
    return o;
  }

  void Repaint() {
    ::RedrawWindow(view_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ut::Pump();
  }

  // Press at `from`, two steps of (dx, dy), no release.
  void DragBy(POINT from, int dx, int dy) {
    ut::MouseDown(view_->m_hWnd, from);
    ut::MouseMove(view_->m_hWnd, POINT{from.x + dx / 2, from.y + dy / 2}, ut::kLeft);
    ut::MouseMove(view_->m_hWnd, POINT{from.x + dx, from.y + dy}, ut::kLeft);
  }

  std::string Pos(int64_t v) const { return FormatPositionInProjektUnit(vip_, v); }
  static std::string Db(double gain) {
    char b[32];
    std::snprintf(b, sizeof b, "%1.1f dB", 20.0 * std::log10(std::max(gain, 1.0) / 65536.0));
    return b;
  }

  ProjektInfo* vip_ = nullptr;
  CVel4View* view_ = nullptr;
  std::map<int, int64_t> displays_;
  EditNotifyHooks savedNotify_;
  VideoDisplayHooks savedVideo_;
  std::vector<std::pair<int64_t, int64_t>> videoRanges_;
};

TEST_F(DragStatusTest, EachDraggedPartShowsItsFiguresAsTheyStandAfterTheStep) {
  PlayListEntry* o = ObjectInWindow();
  ASSERT_NE(o, nullptr);
  const PlayListEntry saved = *o;
  constexpr int kBody = -1;
  struct Case {
    const char* what;
    int handle;  // kBody: the middle of the object
    int dx, dy;
    const char* tipStarts;
  };
  const Case cases[] = {
      {"volume", kHandleVolume, 0, -12, "Edit the object volume. Current: "},
      {"start", kHandleTrimStart, 30, 0, "Edit the Start position of the object."},
      {"end", kHandleTrimEnd, -30, 0, "Edit the End position of the object."},
      {"fade-in", kHandleFadeIn, -20, 0, "Edit the fade-in."},
      {"fade-out", kHandleFadeOut, 20, 0, "Edit the fade-out."},
      {"whole object", kBody, 40, 0, "Current Start time of object: "},
      {"fade-in factor", kHandleFadeInBottom, 10, 0, "Fade-in position: "},
      {"fade-out factor", kHandleFadeOutBottom, -10, 0, "Fade-out position: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *o = saved;
    Repaint();
    POINT at{};
    if (c.handle == kBody) {
      const ViewMapping* lane = &ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Views[0];
      // Away from the gain line across the middle.
      at = POINT{PositionToPixel(lane, (o->ple_StartZeit + o->ple_EndZeit) / 2), lane->vm_Y0 + lane->vm_Height / 4};
    } else {
      const ObjectHandles h = GetStoredObjectHandles(o, 0);
      ASSERT_TRUE(h.Has(c.handle));
      const RECT r = h.At(c.handle);
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    SetStatusText("before", 0);
    GetViewToolTip(vip_)->Cancel();
    displays_.clear();
    videoRanges_.clear();
    DragBy(at, c.dx, c.dy);
    const std::string status = StatusPaneText(0);
    const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
    std::map<int, int64_t> want;
    // What the video frames after the last step; none for the gain and
    // the fade factors.
    std::optional<std::pair<int64_t, int64_t>> video;
    if (c.handle == kHandleTrimStart || c.handle == kHandleTrimEnd || c.handle == kBody) video = {{start, end - 1}};
    if (c.handle == kHandleFadeIn) video = {{start, start + o->ple_FadeIn}};
    if (c.handle == kHandleFadeOut) video = {{end - o->ple_FadeOut, end - 1}};
    if (video.has_value()) {
      ASSERT_FALSE(videoRanges_.empty());
      EXPECT_EQ(videoRanges_.back(), *video);
    } else {
      EXPECT_TRUE(videoRanges_.empty());
    }
    if (c.handle == kHandleVolume) {
      EXPECT_NE(o->ple_Gain, saved.ple_Gain);
      EXPECT_EQ(status, "V: " + Db(o->ple_Gain));
    } else if (c.handle == kHandleTrimStart) {
      EXPECT_NE(start, saved.ple_StartZeit);
      EXPECT_EQ(status, "S: " + Pos(start));
      want = {{0, start}, {1, end - start}};
    } else if (c.handle == kHandleTrimEnd) {
      EXPECT_NE(end, saved.ple_EndZeit);
      EXPECT_EQ(status, "E: " + Pos(end));
      want = {{1, end - start}, {2, end}};
    } else if (c.handle == kHandleFadeIn) {
      EXPECT_NE(o->ple_FadeIn, saved.ple_FadeIn);
      EXPECT_EQ(status, "SO: " + Pos(o->ple_FadeIn));
    } else if (c.handle == kHandleFadeOut) {
      EXPECT_NE(o->ple_FadeOut, saved.ple_FadeOut);
      EXPECT_EQ(status, "EO: " + Pos(o->ple_FadeOut));
    } else if (c.handle == kBody) {
      EXPECT_NE(start, saved.ple_StartZeit);
      EXPECT_EQ(status, "S: " + Pos(start) + " E: " + Pos(end));
      want = {{0, start}, {1, end - start}, {2, end}};
    } else {
      // The fade factors have no status of their own.
      EXPECT_EQ(status, "before");
    }
    EXPECT_EQ(displays_, want);
    EXPECT_EQ(GetViewToolTip(vip_)->ShownText().rfind(c.tipStarts, 0), 0u) << GetViewToolTip(vip_)->ShownText();
    EXPECT_TRUE(GetViewToolTip(vip_)->IsTipWindowUp());
    ut::MouseUp(view_->m_hWnd, POINT{at.x + c.dx, at.y + c.dy});
    EXPECT_FALSE(GetViewToolTip(vip_)->IsTipWindowUp()) << "the drag's tip stays after the drag";
  }
}

// A moved object with a synchronisation point names it between start and
// end; while the context-menu button is held the status still follows but
// no tip opens over the menu.
TEST_F(DragStatusTest, AMoveNamesTheSyncPointAndTheMenuButtonKeepsTheTipAway) {
  PlayListEntry* o = ObjectInWindow();
  ASSERT_NE(o, nullptr);
  o->ple_Hotspot = 4410;
  const ViewMapping* lane = &ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Views[0];
  const POINT at{PositionToPixel(lane, (o->ple_StartZeit + o->ple_EndZeit) / 2), lane->vm_Y0 + lane->vm_Height / 4};
  GetViewToolTip(vip_)->Cancel();
  ut::MouseDown(view_->m_hWnd, at);
  ut::MouseMove(view_->m_hWnd, POINT{at.x + 15, at.y}, ut::kLeft | ut::kRight);
  ut::MouseMove(view_->m_hWnd, POINT{at.x + 30, at.y}, ut::kLeft | ut::kRight);
  ASSERT_NE(o->ple_StartZeit, 44100);
  EXPECT_EQ(StatusPaneText(0), "S: " + Pos(o->ple_StartZeit) + " X: " + Pos(o->ple_StartZeit + 4410) +
                                   " E: " + Pos(o->ple_EndZeit));
  // The video frames the object from its sync point.
  ASSERT_FALSE(videoRanges_.empty());
  EXPECT_EQ(videoRanges_.back(), std::make_pair(o->ple_StartZeit + 4410, o->ple_EndZeit - 1));
  EXPECT_EQ(GetViewToolTip(vip_)->ShownText(), "");
  // The button let go, the next step shows the tip, and the one after
  // shows it where the object now is.
  ut::MouseMove(view_->m_hWnd, POINT{at.x + 40, at.y}, ut::kLeft);
  const std::string first = GetViewToolTip(vip_)->ShownText();
  EXPECT_EQ(first.rfind("Current Start time of object: ", 0), 0u) << first;
  ut::MouseMove(view_->m_hWnd, POINT{at.x + 60, at.y}, ut::kLeft);
  EXPECT_NE(GetViewToolTip(vip_)->ShownText(), first);
  EXPECT_EQ(StatusPaneText(0), "S: " + Pos(o->ple_StartZeit) + " X: " + Pos(o->ple_StartZeit + 4410) +
                                   " E: " + Pos(o->ple_EndZeit));
  // The window with the tip at the mouse, for a look under a virtual X server.
  if (const char* grab = std::getenv("RX_DRAG_GRAB")) {
    for (int i = 0; i < 50; ++i) { ut::Pump(); usleep(20000); }
    EXPECT_EQ(std::system((std::string("import -window root '") + grab + "'").c_str()), 0);
  }
  ut::MouseUp(view_->m_hWnd, POINT{at.x + 60, at.y});
}

// The start and move tips name the start the object has after the step,
// whatever its fade-in's shape and wherever in its source it begins: the
// fade-in's anchor lies inside the fade, not at the start.
TEST_F(DragStatusTest, TheStartAndMoveTipsNameTheObjectsStart) {
  PlayListEntry* o = ObjectInWindow();
  ASSERT_NE(o, nullptr);
  const PlayListEntry saved = *o;
  struct Case {
    const char* what;
    int64_t sourceOffset;
    double fadeInOffset;
    bool body;  // else the start handle
  };
  const Case cases[] = {
      // Neighbours press at different places, or two presses would make a
      // double click.
      {"start, fade middle", 0, 0.5, false},
      {"move, fade middle", 0, 0.5, true},
      {"start, fade end, source from 2 s", 88200, 1.0, false},
      {"move, fade at its start, source from 2 s", 88200, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *o = saved;
    o->ple_SourceOffset = c.sourceOffset;
    o->ple_SourceEnd = c.sourceOffset + (o->ple_EndZeit - o->ple_StartZeit);
    o->ple_FadeInOffset = c.fadeInOffset;
    (void)UpdateObjectDerivedPositions(o, 0x33, 0x20000);
    Repaint();
    POINT at{};
    if (c.body) {
      const ViewMapping* lane = &ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Views[0];
      at = POINT{PositionToPixel(lane, (o->ple_StartZeit + o->ple_EndZeit) / 2), lane->vm_Y0 + lane->vm_Height / 4};
    } else {
      const ObjectHandles h = GetStoredObjectHandles(o, 0);
      ASSERT_TRUE(h.Has(kHandleTrimStart));
      const RECT r = h.At(kHandleTrimStart);
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    GetViewToolTip(vip_)->Cancel();
    DragBy(at, 30, 0);
    EXPECT_NE(o->ple_StartZeit, saved.ple_StartZeit);
    const std::string shown = GetViewToolTip(vip_)->ShownText();
    const std::string want = c.body ? "Current Start time of object: " + Pos(o->ple_StartZeit)
                                    : "Edit the Start position of the object. Current Start position: " +
                                          Pos(o->ple_StartZeit);
    EXPECT_EQ(shown, want);
    ut::MouseUp(view_->m_hWnd, POINT{at.x + 30, at.y});
  }
}

// Part 8, projects that are neither waves nor arrangements and projects
// without a window show nothing.
TEST_F(DragStatusTest, NothingForPartEightOrAnotherKindOfProject) {
  PlayListEntry* o = ObjectInWindow();
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* what;
    int kind, part;
    bool window;
  };
  const Case cases[] = {{"part 8", kProjektVirtual, kEditPartNone, true},
                        {"part 9", kProjektVirtual, 9, true},
                        {"negative part", kProjektVirtual, -1, true},
                        {"another kind", 3, kEditPartWhole, true},
                        {"a project without a window", kProjektVirtual, kEditPartWhole, false}};
  const int kind = vip_->pi_Kind;
  void* const window = vip_->pi_Window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStatusText("before", 0);
    GetViewToolTip(vip_)->Cancel();
    displays_.clear();
    videoRanges_.clear();
    vip_->pi_Kind = c.kind;
    if (!c.window) vip_->pi_Window = nullptr;
    ShowObjectEditStatus(vip_, o, c.part);
    vip_->pi_Window = window;
    vip_->pi_Kind = kind;
    EXPECT_TRUE(videoRanges_.empty());
    EXPECT_EQ(StatusPaneText(0), "before");
    EXPECT_TRUE(displays_.empty());
    EXPECT_EQ(GetViewToolTip(vip_)->ShownText(), "");
  }
}

// The video frames an object being edited from its synchronisation point
// when that lies inside it (at its end included), else from its start.
TEST_F(DragStatusTest, TheVideoStartsAtTheSyncPointOnlyWhenItLiesInsideTheObject) {
  PlayListEntry* o = ObjectInWindow();
  ASSERT_NE(o, nullptr);
  const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit, length = end - start;
  const struct Case {
    int64_t hotspot, from;
  } cases[] = {{0, start}, {1, start + 1}, {length - 1, end - 1}, {length, end}, {length + 1, start}, {-1, start}};
  for (const int part : {kEditPartWhole, kEditPartStart, kEditPartEnd}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "part " << part << ", sync point " << c.hotspot);
      o->ple_Hotspot = c.hotspot;
      videoRanges_.clear();
      ShowObjectEditStatus(vip_, o, part);
      ASSERT_FALSE(videoRanges_.empty());
      EXPECT_EQ(videoRanges_.back(), std::make_pair(c.from, end - 1));
    }
  }
  o->ple_Hotspot = 0;
}

// Dragging an edge of the range in a lane: after each step the tip shows
// the range as it stands, its ends in order though the pointer is left of
// where the drag began.
TEST_F(DragStatusTest, ARangeEdgeDragShowsTheRangeAfterEachStep) {
  ProjektInfo* p = WaveWindow(441000);
  ASSERT_NE(p, nullptr);
  view_ = ShowWhole(p, 700, 400);
  vip_ = p;
  const ViewMapping* lane = &ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Views[0];
  const int y = viewtest::LaneY(p, 0);
  const POINT from{300, y};
  ut::MouseDown(view_->m_hWnd, from);
  for (const int x : {340, 250}) {
    SCOPED_TRACE(x);
    GetViewToolTip(p)->Cancel();
    ut::MouseMove(view_->m_hWnd, POINT{x, y}, ut::kLeft);
    const int64_t a = PixelToPosition(lane, from.x), b = PixelToPosition(lane, x);
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    ASSERT_NE(lo, hi);
    EXPECT_EQ(GetViewToolTip(p)->ShownText(),
              "Field: " + Pos(lo) + "  Length: " + Pos(hi - lo) + "  End: " + Pos(hi));
    EXPECT_TRUE((GetViewToolTip(p)->Flags() & 32) != 0);
    ASSERT_FALSE(videoRanges_.empty());
    EXPECT_EQ(videoRanges_.back(), std::make_pair(lo, hi));
  }
  // With video drawing switched off the video is not asked.
  SetRuntimeFlag2(kRuntime2VideoDrawingOff, true);
  videoRanges_.clear();
  ut::MouseMove(view_->m_hWnd, POINT{200, y}, ut::kLeft);
  SetRuntimeFlag2(kRuntime2VideoDrawingOff, false);
  EXPECT_TRUE(videoRanges_.empty());
  // Let go, the drag's tip goes with it.
  ut::MouseUp(view_->m_hWnd, POINT{250, y});
  EXPECT_FALSE(GetViewToolTip(p)->IsTipWindowUp()) << GetViewToolTip(p)->ShownText();
  EXPECT_EQ(GetViewToolTip(p)->Flags() & 32, 0u);
}

}  // namespace
}  // namespace rx
