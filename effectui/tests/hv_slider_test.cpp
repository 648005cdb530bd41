// The range slider: inverted values, zoom steps, drags of the handles and
// the body, the double click, the keys, and the curve window's zoom by its
// slider.
#include "effectui/curves/hv_slider.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx::ui::testing;

// Records the slider codes its children send.
class Parent : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == HV_Slider::RangeChangedMessage()) {
      codes.push_back(static_cast<int>(wParam));
      senders.push_back(reinterpret_cast<HWND>(lParam));
      return 0;
    }
    if (msg == WM_CURVE_DATA_REQUEST) requests.push_back(static_cast<int>(lParam));
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> codes, requests;
  std::vector<HWND> senders;
};

class SliderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    // 200 x 16: handles 12 wide, 176 steps.
    ASSERT_TRUE(slider_.Create(RECT{0, 0, 200, 16}, &parent_, 5));
    slider_.SetRange(0, 176);
    slider_.SetWindow(44, 88);
  }
  Parent parent_;
  HV_Slider slider_;
};

TEST_F(SliderTest, InvertedSlidersKeepNegatedValues) {
  HV_Slider s;
  s.SetInverted(true);
  s.SetRange(0, 10);
  EXPECT_EQ(s.Minimum(), -10);
  EXPECT_EQ(s.Maximum(), 0);
  s.SetWindow(2, 4);
  EXPECT_EQ(s.Start(), -4);
  EXPECT_EQ(s.End(), -2);
  s.SetMark(12, 3);  // -3..-12 sorted; the start below the range moves onto it
  EXPECT_EQ(s.MarkStart(), -10);
  EXPECT_EQ(s.MarkEnd(), -3);
  s.SetInverted(false);
  EXPECT_EQ(s.Minimum(), 0);
  EXPECT_EQ(s.Maximum(), 10);
  EXPECT_EQ(s.Start(), 2);
  EXPECT_EQ(s.End(), 4);
  // Without the button pictures no button is made.
  EXPECT_FALSE(slider_.CreateZoomButtons());
  EXPECT_EQ(slider_.HandleWidth(), 6);  // the geometry of a slider with buttons
}

TEST_F(SliderTest, ZoomButtonsHalveAndDoubleTheWindow) {
  EXPECT_EQ(slider_.HandleWidth(), 12);
  EXPECT_EQ(slider_.StepCount(), 176);
  slider_.SetZoomFactor(0.5f);
  struct Case {
    const char* what;
    double start, end;
    UINT command;
    double wantStart, wantEnd;
  };
  const Case cases[] = {
      {"plus halves about the centre", 40, 80, HV_Slider::kZoomPlusH, 50, 70},
      {"minus doubles", 40, 80, HV_Slider::kZoomMinusH, 20, 100},
      {"plus on one step stays one step", 40, 41, HV_Slider::kZoomPlusH, 40, 41},
      {"minus on one step widens 2 a side", 40, 41, HV_Slider::kZoomMinusH, 38, 43},
      {"minus stops at the ends", 2, 170, HV_Slider::kZoomMinusV, 0, 176},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    slider_.SetWindow(c.start, c.end);
    parent_.codes.clear();
    slider_.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(slider_.Start(), c.wantStart);
    EXPECT_EQ(slider_.End(), c.wantEnd);
    EXPECT_EQ(parent_.codes, std::vector<int>{HV_Slider::kBothMoved});
  }
}

TEST_F(SliderTest, DragsMoveTheBoundsOrTheWindow) {
  const HWND h = slider_.GetSafeHwnd();
  struct Case {
    const char* what;
    bool mirrored;
    int from, to;  // pointer x
    double wantStart, wantEnd;
    int code;
  };
  // Window 44..88: first handle 44-56, body 56-100, second handle 100-112.
  const Case cases[] = {
      {"first handle", false, 50, 60, 54, 88, HV_Slider::kStartMoved},
      {"second handle", false, 106, 96, 44, 78, HV_Slider::kEndMoved},
      {"body against the top keeps the width", false, 78, 300, 132, 176, HV_Slider::kBothMoved},
      {"body against the bottom", false, 78, 20, 0, 44, HV_Slider::kBothMoved},
      {"mirrored past the centre collapses onto the handle", true, 50, 150, 144, 144, HV_Slider::kStartMoved},
      {"mirrored second handle", true, 106, 116, 34, 98, HV_Slider::kEndMoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    slider_.SetWindow(44, 88);
    slider_.SetMirrored(c.mirrored);
    Advance(1000);  // two presses at one place in a short time would be a double click
    parent_.codes.clear();
    Drag(h, POINT{c.from, 8}, POINT{c.to, 8});
    EXPECT_DOUBLE_EQ(slider_.Start(), c.wantStart);
    EXPECT_DOUBLE_EQ(slider_.End(), c.wantEnd);
    ASSERT_GE(parent_.codes.size(), 2u);
    EXPECT_EQ(parent_.codes.front(), c.code);
    EXPECT_EQ(parent_.codes.back(), HV_Slider::kDragEnded);
    EXPECT_EQ(parent_.senders.back(), h);
  }
  // A press on the bare track does nothing.
  parent_.codes.clear();
  Drag(h, POINT{190, 8}, POINT{150, 8});
  EXPECT_TRUE(parent_.codes.empty());
}

// What a press grabs, one pixel either side of every edge of the handles
// and the body, in both orientations: each press is dragged 4 pixels
// onwards, which moves the start (first handle), the end (second handle),
// both (body) or nothing. Window 44..88 of 0..176: first handle 44-55,
// body 57-99, second handle 100-111; a start of 252.9 of 0..1000 lies on
// pixel 45 (rounded), 252 on pixel 44.
TEST_F(SliderTest, APressGrabsThePartUnderItAtEveryEdge) {
  enum Grab { kNothing, kFirst, kSecond, kBody };
  struct Case {
    int along, across;
    Grab grab;
  } cases[] = {
      {43, 8, kNothing}, {44, 8, kFirst},  {55, 8, kFirst},   {56, 8, kNothing}, {57, 8, kBody},
      {80, 8, kBody},    {100, 8, kSecond}, {111, 8, kSecond}, {112, 8, kNothing}, {44, 0, kFirst},
      {44, 15, kFirst},  {80, -1, kNothing}, {80, 16, kNothing},
  };
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    HV_Slider slider;
    ASSERT_TRUE(slider.Create(vertical ? RECT{0, 0, 16, 200} : RECT{0, 0, 200, 16}, &parent_, 6));
    slider.SetVertical(vertical);
    const HWND h = slider.GetSafeHwnd();
    const auto at = [vertical](int along, int across) { return vertical ? POINT{across, along} : POINT{along, across}; };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.along << "," << c.across);
      slider.SetRange(0, 176);
      slider.SetWindow(44, 88);
      Advance(1000);
      Drag(h, at(c.along, c.across), at(c.along + 4, c.across));
      const double start = c.grab == kFirst || c.grab == kBody ? 48 : 44;
      const double end = c.grab == kSecond || c.grab == kBody ? 92 : 88;
      EXPECT_DOUBLE_EQ(slider.Start(), start);
      EXPECT_DOUBLE_EQ(slider.End(), end);
    }
    // The pixel of a value is rounded to the nearest.
    for (const double first : {252.0, 252.9}) {
      SCOPED_TRACE(first);
      slider.SetRange(0, 1000);
      slider.SetWindow(first, 500);
      Advance(1000);
      Drag(h, at(44, 8), at(48, 8));
      EXPECT_EQ(slider.Start() != first, first == 252.0) << "pixel 44 holds the first handle only for 252";
    }
  }
}

TEST_F(SliderTest, DoubleClickTogglesTheWholeRangeAndKeysStep) {
  const HWND h = slider_.GetSafeHwnd();
  DoubleClick(h, POINT{78, 8});
  EXPECT_EQ(slider_.Start(), 0);
  EXPECT_EQ(slider_.End(), 176);
  DoubleClick(h, POINT{78, 8});
  EXPECT_EQ(slider_.Start(), 44);
  EXPECT_EQ(slider_.End(), 88);
  // The whole range with nothing saved stays whole.
  slider_.SetWindow(0, 176);
  HV_Slider fresh;
  ASSERT_TRUE(fresh.Create(RECT{0, 20, 200, 36}, &parent_, 6));
  fresh.SetRange(0, 176);
  fresh.SetWindow(0, 176);
  DoubleClick(fresh.GetSafeHwnd(), POINT{100, 8});
  EXPECT_EQ(fresh.Start(), 0);
  EXPECT_EQ(fresh.End(), 176);
  // Keys step both bounds by one step (with the keyboard option).
  slider_.SetWindow(44, 88);
  slider_.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(slider_.Start(), 44);  // keyboard off
  slider_.SetKeyboard(true);
  slider_.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(slider_.Start(), 45);
  EXPECT_EQ(slider_.End(), 89);
  slider_.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(slider_.Start(), 44);
  EXPECT_EQ(slider_.SendMessage(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(SliderTest, TheCurveWindowZoomsByItsSlider) {
  HV_Freehand graph;
  ASSERT_TRUE(graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 40, 300, 240}, &parent_, 7));
  // Two children that already hold ids 1 and 2: the slider takes 3.
  CWnd one, two;
  ASSERT_TRUE(one.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 1, 1, graph.GetSafeHwnd(), reinterpret_cast<HMENU>(1)));
  ASSERT_TRUE(two.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 1, 1, graph.GetSafeHwnd(), reinterpret_cast<HMENU>(2)));
  graph.SetRanges(nullptr, 0, 0, 100, 0, 100);
  ASSERT_TRUE(graph.CreateOrientedSlider(0, true));
  EXPECT_EQ(graph.Axis(0).sliderId, 3);
  ASSERT_TRUE(graph.Layout());
  HV_Slider* s = graph.Slider(0);
  ASSERT_NE(s, nullptr);
  RECT r{};
  ::GetWindowRect(s->GetSafeHwnd(), &r);
  EXPECT_EQ(r.right - r.left, 284);
  EXPECT_EQ(r.bottom - r.top, 16);
  EXPECT_EQ(graph.PlotRect().bottom, 185);
  // The range shows as the slider's window; dragging the first handle to
  // the middle narrows the range to its upper half.
  graph.SetVisibleRange(0, 0, 100, false, false);
  EXPECT_DOUBLE_EQ(s->Start(), 0);
  EXPECT_DOUBLE_EQ(s->End(), 1);
  parent_.requests.clear();
  const int d = s->HandleWidth();
  Drag(s->GetSafeHwnd(), POINT{d / 2, 8}, POINT{d / 2 + s->StepCount() / 2, 8});
  Pump();
  EXPECT_NEAR(graph.Axis(0).lo, 50, 0.5);
  EXPECT_DOUBLE_EQ(graph.Axis(0).hi, 100);
  EXPECT_NEAR(graph.Axis(0).zoom, 2, 0.02);
  int reloads = 0, announces = 0;
  for (int l : parent_.requests) {
    reloads += LOWORD(l) == HV_Freehand::kNotifyReload;
    announces += LOWORD(l) == HV_Freehand::kNotifyRange;
  }
  EXPECT_GT(reloads, 0);
  EXPECT_EQ(announces, 1);  // at the end of the drag
  std::vector<float> curve(100);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = static_cast<float>(i);
  graph.SetCurveData(0, 2, curve.data(), 100);
  graph.UpdateWindow();
  Pump();
  SaveSnapshot(Snapshot(graph.GetSafeHwnd()), "freehand-slider");
  rx::recordedpicture::ExpectRecordedImage(Snapshot(graph.GetSafeHwnd()), "effectui/tests", "freehand-slider");
  // A zoom of the window moves the slider.
  graph.ZoomAt(0, 75, true);
  EXPECT_NEAR(s->Start(), graph.Axis(0).lo / 100, 1e-9);
  EXPECT_NEAR(s->End(), graph.Axis(0).hi / 100, 1e-9);
}

// Each axis gets its own slider under the lowest free id, and destroying
// them removes both windows and frees both ids for the next ones.
TEST_F(SliderTest, TheCurveWindowMakesAndDestroysTheSliderOfEachAxis) {
  HV_Freehand graph;
  ASSERT_TRUE(graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 40, 300, 240}, &parent_, 7));
  graph.SetRanges(nullptr, 0, 0, 100, 0, 100);
  for (const int axis : {-1, 2}) EXPECT_FALSE(graph.CreateSlider(axis, true)) << axis;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(graph.CreateOrientedSlider(0, true));
    ASSERT_TRUE(graph.CreateOrientedSlider(1, false));
    EXPECT_EQ(graph.Axis(0).sliderId, 1);
    EXPECT_EQ(graph.Axis(1).sliderId, 2);
    EXPECT_TRUE(graph.Axis(0).sliderVisible);
    EXPECT_FALSE(graph.Axis(1).sliderVisible);
    HWND windows[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
      HV_Slider* s = graph.Slider(axis);
      ASSERT_NE(s, nullptr) << axis;
      windows[axis] = s->GetSafeHwnd();
      EXPECT_TRUE(::IsWindow(windows[axis])) << axis;
      EXPECT_EQ(::GetDlgItem(graph.GetSafeHwnd(), axis + 1), windows[axis]) << axis;
    }
    EXPECT_NE(windows[0], windows[1]);
    graph.DestroySliders();
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_EQ(graph.Axis(axis).sliderId, 0) << axis;
      EXPECT_EQ(graph.Slider(axis), nullptr) << axis;
      EXPECT_FALSE(::IsWindow(windows[axis])) << axis;
    }
  }
}

// A curve window's sliders zoom by half their window at a time: the first
// layout gives each the curve windows' factor 0.5, so that a zoom in keeps
// the middle half (a quarter off each end) and a zoom out from there
// gives a half on each side back.
TEST_F(SliderTest, ACurveWindowsSlidersZoomByHalfTheirWindow) {
  HV_Freehand graph;
  ASSERT_TRUE(graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 40, 300, 240}, &parent_, 7));
  graph.SetRanges(nullptr, 0, 0, 100, 0, 100);
  ASSERT_TRUE(graph.CreateOrientedSlider(0, true));
  ASSERT_TRUE(graph.CreateOrientedSlider(1, true));
  ASSERT_TRUE(graph.Layout());
  for (int axis = 0; axis < 2; ++axis) {
    SCOPED_TRACE(axis);
    HV_Slider* s = graph.Slider(axis);
    ASSERT_NE(s, nullptr);
    const int steps = s->StepCount();
    ASSERT_GT(steps, 40);
    const double range = s->Maximum() - s->Minimum(), step = range / steps;
    s->SetWindow(s->Minimum(), s->Maximum());
    s->Zoom(true);
    const int quarter = steps / 2 / 2;
    EXPECT_NEAR(s->Start(), s->Minimum() + quarter * step, 1e-9);
    EXPECT_NEAR(s->End(), s->Minimum() + (steps - quarter) * step, 1e-9);
    const int kept = steps - 2 * quarter, half = static_cast<int>(kept * 0.5f);
    s->Zoom(false);
    EXPECT_NEAR(s->Start(), s->Minimum() + std::max(quarter - half, 0) * step, 1e-9);
    EXPECT_NEAR(s->End(), s->Minimum() + std::min(steps - quarter + half, steps) * step, 1e-9);
  }
}

// A window set on either axis's slider zooms that axis alone: the
// horizontal one x, the vertical one y, and the other axis keeps its range.
TEST_F(SliderTest, EachSliderZoomsItsOwnAxis) {
  HV_Freehand graph;
  ASSERT_TRUE(graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 40, 300, 240}, &parent_, 7));
  graph.SetRanges(nullptr, 0, 0, 100, 0, 100);
  ASSERT_TRUE(graph.CreateOrientedSlider(0, true));
  ASSERT_TRUE(graph.CreateOrientedSlider(1, true));
  ASSERT_TRUE(graph.Layout());
  const struct {
    double start, end;
  } windows[] = {{0.25, 0.75}, {0.0, 0.5}, {0.5, 1.0}};
  for (int axis = 0; axis < 2; ++axis) {
    for (const auto& w : windows) {
      SCOPED_TRACE(testing::Message() << "axis " << axis << " " << w.start << " .. " << w.end);
      for (int other = 0; other < 2; ++other) graph.SetVisibleRange(other, 0, 100, false, false);
      HV_Slider* s = graph.Slider(axis);
      ASSERT_NE(s, nullptr);
      s->SetWindow(w.start, w.end);
      ::SendMessage(graph.GetSafeHwnd(), HV_Slider::RangeChangedMessage(), HV_Slider::kBothMoved,
                    reinterpret_cast<LPARAM>(s->GetSafeHwnd()));
      const FreehandAxis& moved = graph.Axis(axis);
      const FreehandAxis& kept = graph.Axis(1 - axis);
      EXPECT_NEAR(moved.hi - moved.lo, 50, 1e-9);
      EXPECT_NEAR(moved.zoom, 2, 1e-9);
      // The middle window is the middle half whichever way the slider runs.
      if (w.start == 0.25) {
        EXPECT_NEAR(moved.lo, 25, 1e-9);
        EXPECT_NEAR(moved.hi, 75, 1e-9);
      }
      EXPECT_DOUBLE_EQ(kept.lo, 0);
      EXPECT_DOUBLE_EQ(kept.hi, 100);
    }
  }
}

// A slider window narrower than the deepest zoom (10000) allows, or of no
// width, is refused: the slider goes back to the visible range, which
// stays; up to that zoom the window is the visible range.
TEST_F(SliderTest, TheCurveWindowRefusesASliderWindowBeyondItsDeepestZoom) {
  HV_Freehand graph;
  ASSERT_TRUE(graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 40, 300, 240}, &parent_, 7));
  graph.SetRanges(nullptr, 0, 0, 100, 0, 100);
  ASSERT_TRUE(graph.CreateOrientedSlider(0, true));
  ASSERT_TRUE(graph.Layout());
  HV_Slider* s = graph.Slider(0);
  ASSERT_NE(s, nullptr);
  const struct {
    double start, end;
    bool taken;
  } cases[] = {
      {0.0, 1.0, true}, {0.0, 2e-4, true}, {0.0, 1e-4, false}, {0.0, 0.5e-4, false}, {0.25, 0.25, false}, {0.5, 1.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
    graph.SetVisibleRange(0, 0, 100, false, false);
    ASSERT_DOUBLE_EQ(s->Start(), 0);
    ASSERT_DOUBLE_EQ(s->End(), 1);
    s->SetWindow(c.start, c.end);
    ::SendMessage(graph.GetSafeHwnd(), HV_Slider::RangeChangedMessage(), HV_Slider::kBothMoved,
                  reinterpret_cast<LPARAM>(s->GetSafeHwnd()));
    if (c.taken) {
      EXPECT_NEAR(graph.Axis(0).lo, 100 * c.start, 1e-9);
      EXPECT_NEAR(graph.Axis(0).hi, 100 * c.end, 1e-9);
      EXPECT_NEAR(graph.Axis(0).zoom, 1 / (c.end - c.start), 1e-6);
    } else {
      EXPECT_DOUBLE_EQ(graph.Axis(0).lo, 0);
      EXPECT_DOUBLE_EQ(graph.Axis(0).hi, 100);
      EXPECT_DOUBLE_EQ(s->Start(), 0) << "the slider shows the range again";
      EXPECT_DOUBLE_EQ(s->End(), 1);
    }
  }
}

// With both button pictures beside the skin description every zoom button
// exists, each with its command and its sign.
TEST_F(SliderTest, ZoomButtonsAreMadeWhenTheirPicturesExist) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("hv-slider-skin-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "hv_slider_buttons_standard.bmp") << "BM";
  std::ofstream(dir / "hv_slider_buttons_pressed.jpg") << "jpg";
  rx::SetSkinFolder(dir.string());
  const bool made = slider_.CreateZoomButtons();
  rx::SetSkinFolder("");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(made);
  struct Case {
    UINT id;
    const char* text;
  };
  const Case cases[] = {{HV_Slider::kZoomPlusH, "+"}, {HV_Slider::kZoomMinusH, "-"},
                        {HV_Slider::kZoomPlusV, "+"}, {HV_Slider::kZoomMinusV, "-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND button = GetDlgItem(slider_.GetSafeHwnd(), static_cast<int>(c.id));
    ASSERT_NE(button, nullptr);
    char text[8] = {};
    GetWindowText(button, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
