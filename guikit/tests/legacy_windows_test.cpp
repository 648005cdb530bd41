// The older bitmap windows, the value scale and the older level meter:
// placement at skin rectangles, the X/Y sensor driven by the mouse, scale
// tables as the skin writes them, and levels as bars.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/scale.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/dib_paint.h"
#include "guikit/tests/recorded_picture.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

TEST(CScaleTest, SkinPointsMapPositionsAndValuesBothWays) {
  struct Case {
    std::vector<int> positions;
    std::vector<float> values;
    int rangeMin, rangeMax;
    int position;
    float value;  // ValueAt(position)
    float askedValue;
    int askedPosition;  // PositionAt(askedValue)
  };
  const Case cases[] = {
      {{200, 100, 0}, {0, -20, -60}, 0, 200, 150, -10.0f, -40.0f, 50},
      {{100, 0}, {0, -60}, 0, 150, 150, 30.0f, 30.0f, 150},          // range wider than the points
      {{100, 0}, {0, -60}, 0, 150, 400, 30.0f, 99.0f, 150},          // clamped into the range
      {{100, 0}, {-60, 0}, 0, 100, 25, -15.0f, -0.0000001f, 0},      // falling values; near an end: its position
      {{100, 0}, {-60, 0}, 0, 100, 25, -15.0f, -70.0f, 100},
      {{100, 100, 0}, {5, 0, -60}, 0, 100, 100, 5.0f, -30.0f, 50},   // a repeated position divides by nothing
      {{50}, {7}, 0, 100, 10, 7.0f, 3.0f, 50},                       // one point
      {{100, 0}, {0, -60}, 50, 50, 80, -30.0f, -10.0f, 83},          // a range of one position pins to it
      {{100, 0}, {0, -60}, 150, 150, 90, 30.0f, 99.0f, 150},         // the one position beyond the points
      {{100, 0}, {0, -60}, 50, 51, 80, -29.4f, -10.0f, 51},          // a range of two positions
      {{200, 100, 0}, {0, -20, -60}, 100, 200, 150, -10.0f, -30.0f, 75},  // a range end on an inner point
      {{200, 100, 0}, {0, -20, -60}, 0, 100, 50, -40.0f, -10.0f, 150},    // moves no point
  };
  for (const Case& c : cases) {
    CScale scale;
    scale.SetPositionRange(c.rangeMin, c.rangeMax);
    scale.SetPoints(c.positions.data(), c.values.data(), int(c.positions.size()), 1);
    ASSERT_TRUE(scale.IsPrepared());
    EXPECT_FLOAT_EQ(scale.ValueAt(c.position), c.value) << c.positions.size() << " at " << c.position;
    EXPECT_EQ(scale.PositionAt(c.askedValue), c.askedPosition) << c.askedValue;
  }
  CScale empty;
  EXPECT_EQ(empty.ValueAt(3), 0.0f);
  EXPECT_EQ(empty.PositionAt(3), 0);
}

TEST(CScaleTest, PointsComeFromTheSkinUpToTheFirstGap) {
  guikit_test::TempFolder folder;
  folder.Write("Surface.ini", "[Comp]\r\nGainScale_0=200,0\r\nGainScale_1=100,-20\r\nGainScale_2=0,-60\r\n"
                              "GainScale_4=5,5\r\nOwn_0=1,2\r\n");
  SetSkinFolder(folder.Path(""));
  std::vector<int> p;
  std::vector<float> v;
  ASSERT_TRUE(LoadScalePoints("Comp", "Gain", &p, &v, nullptr));
  EXPECT_EQ(p, (std::vector<int>{200, 100, 0}));
  EXPECT_EQ(v, (std::vector<float>{0, -20, -60}));
  ASSERT_TRUE(LoadScalePoints("Comp", "Gain", &p, &v, "Own"));
  EXPECT_EQ(p.size(), 1u);
  EXPECT_FALSE(LoadScalePoints("Comp", "Ratio", &p, &v, nullptr));
  SetSkinFolder(folder.Path("none"));
}

class LegacyWindowTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  CWnd owner_;
};

TEST_F(LegacyWindowTest, SkinRectanglesAreMovedByTheFrameAndCaption) {
  CStatic child;
  ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, &owner_, 5));
  struct Case {
    BOOL caption;
    RECT expected;
  };
  for (const Case& c : {Case{TRUE, {7, 8, 107, 38}}, Case{FALSE, {7, 27, 107, 57}}}) {
    PlaceAtSkinRect(&child, RECT{10, 30, 110, 60}, TRUE, c.caption);
    RECT r{};
    child.GetWindowRect(&r);
    owner_.ScreenToClient(&r);
    EXPECT_EQ(r.left, c.expected.left) << c.caption;
    EXPECT_EQ(r.top, c.expected.top) << c.caption;
    EXPECT_EQ(r.right, c.expected.right) << c.caption;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.caption;
  }
  PlaceMeterAtSkinRect(&child, RECT{10, 30, 110, 60}, TRUE);
  RECT r{};
  child.GetWindowRect(&r);
  owner_.ScreenToClient(&r);
  EXPECT_EQ(r.top, 27);
}

// The skinned frame is drawn in six strips, each from its own part of the
// picture: the top edge, the caption band at the left and at the right, the
// bottom edge and the left and right edges below the caption.
TEST_F(LegacyWindowTest, TheSkinnedFrameDrawsEachStripFromItsOwnPartOfThePicture) {
  const int pw = 40, ph = 60, b = 3, g = 19;
  const COLORREF top = RGB(200, 0, 0), captionLeft = RGB(0, 200, 0), captionRight = RGB(0, 0, 200),
                 bottom = RGB(200, 200, 0), left = RGB(0, 200, 200), right = RGB(200, 0, 200),
                 inside = RGB(90, 90, 90);
  auto zone = [&](int x, int y) {  // y counted from the picture's top
    if (y < b) return top;
    if (y < b + g) return x < b ? captionLeft : x >= pw - b ? captionRight : inside;
    if (x < b) return left;
    if (x >= pw - b) return right;
    return y >= ph - b ? bottom : inside;
  };
  CDIB picture;
  ASSERT_TRUE(picture.Create(pw, ph, 3));
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      uint8_t* p = picture.Bits() + size_t(ph - 1 - y) * size_t(picture.GetStride()) + size_t(x) * 3;
      const COLORREF c = zone(x, y);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  const int w = 100, h = 120, f = 3, k = 24;
  const COLORREF paper = RGB(255, 255, 255);
  guikit_test::MemoryCanvas canvas(w, h, paper);
  PaintSkinFrame(canvas.dc(), picture, w, h, f, k, b, g);
  const struct {
    const char* strip;
    int x, y;
    COLORREF want;
  } probes[] = {{"top edge", w / 2, 1, top},
                {"top edge, right end", w - 1, 1, top},
                {"caption band, left", 1, f + k / 2, captionLeft},
                {"caption band, right", w - 2, f + k / 2, captionRight},
                {"bottom edge", w / 2, h - 2, bottom},
                {"left edge", 1, h / 2, left},
                {"right edge", w - 2, h / 2, right},
                {"left edge, bottom end", 1, h - 2, left},
                {"the inside is left alone", w / 2, h / 2, paper}};
  for (const auto& p : probes) EXPECT_EQ(canvas.At(p.x, p.y), p.want) << p.strip;
}

// A bitmap window's background is its whole picture stretched over the
// client area: each quarter of a four-colour picture lands on its quarter.
TEST_F(LegacyWindowTest, ABitmapWindowStretchesItsWholePictureOverItsClient) {
  const COLORREF quarters[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
  CDIB picture;
  ASSERT_TRUE(picture.Create(2, 2, 3));
  for (int q = 0; q < 4; ++q) {  // top left, top right, bottom left, bottom right
    const int x = q % 2, yTop = q / 2;
    uint8_t* p = picture.Bits() + size_t(1 - yTop) * size_t(picture.GetStride()) + size_t(x) * 3;
    p[0] = GetBValue(quarters[q]), p[1] = GetGValue(quarters[q]), p[2] = GetRValue(quarters[q]);
  }
  CBitmapWnd window;
  ASSERT_TRUE(window.Create("", RECT{0, 0, 40, 20}, &owner_, SW_SHOW, WS_CHILD | WS_VISIBLE));
  window.SetPictures(&picture, nullptr, CBitmapWnd::kNoFrame);
  window.Invalidate(TRUE);
  const QImage shot = ui::testing::Snapshot(window.GetSafeHwnd());
  RECT c{};
  window.GetClientRect(&c);
  ASSERT_GT(c.right, 8);
  ASSERT_GT(c.bottom, 8);
  const POINT at[4] = {{2, 2}, {c.right - 3, 2}, {2, c.bottom - 3}, {c.right - 3, c.bottom - 3}};
  for (int q = 0; q < 4; ++q) EXPECT_EQ(ui::testing::PixelAt(shot, at[q].x, at[q].y), quarters[q]) << "quarter " << q;
}

// A bitmap dialog's background is the inside of its window picture, 1:1:
// client pixel (x, y) is picture column 3 + x, in the row that leaves 3
// rows of the picture below the client's last one.
TEST_F(LegacyWindowTest, ABitmapDialogShowsTheInsideOfItsPictureOneToOne) {
  constexpr UINT kTemplate = 29931;
  if (ui::dlg::ProgramModule().FindDialog(kTemplate) == nullptr) {
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_BORDER;
    t.cx = 50;
    t.cy = 50;
    ui::dlg::ProgramModule().AddDialog(kTemplate, t);
  }
  const int pw = 60, ph = 70;
  const auto colourAt = [](int x, int y) { return RGB(x * 4, y * 3, 77); };  // y from the top
  CDIB picture;
  ASSERT_TRUE(picture.Create(pw, ph, 3));
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      uint8_t* p = picture.Bits() + size_t(ph - 1 - y) * size_t(picture.GetStride()) + size_t(x) * 3;
      const COLORREF c = colourAt(x, y);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  CBitmapDialog dialog(kTemplate, &owner_);
  dialog.SetPictures(&picture, nullptr, 0);
  ASSERT_TRUE(dialog.Create());
  RECT w{}, c{};
  dialog.GetWindowRect(&w);
  EXPECT_EQ(w.right - w.left, pw);
  EXPECT_EQ(w.bottom - w.top, ph);
  dialog.GetClientRect(&c);
  ASSERT_GT(c.right, 10);
  ASSERT_GT(c.bottom, 10);
  ASSERT_LE(c.bottom + 3, ph);
  guikit_test::MemoryCanvas canvas(c.right, c.bottom, RGB(1, 1, 1));
  EXPECT_EQ(dialog.SendMessage(WM_ERASEBKGND, WPARAM(canvas.dc()), 0), 1);
  const int top = ph - 3 - c.bottom;
  const POINT probes[] = {{0, 0}, {c.right - 1, 0}, {0, c.bottom - 1}, {c.right - 1, c.bottom - 1}, {7, 5}};
  for (const POINT& at : probes)
    EXPECT_EQ(canvas.At(at.x, at.y), colourAt(3 + at.x, top + at.y)) << at.x << ", " << at.y;
  dialog.DestroyWindow();
}

// The page takes the show command it is created with, whatever its style
// says, and keeps the given rectangle as its normal placement.
TEST_F(LegacyWindowTest, ABitmapWindowIsShownAsItsShowCommandSays) {
  struct Case {
    DWORD style;
    int show;
    bool visible;
    UINT placement;  // the show state its placement reports (a hidden window is a normal one)
  } cases[] = {
      {WS_CHILD, SW_SHOW, true, SW_SHOWNORMAL},
      {WS_CHILD | WS_VISIBLE, SW_HIDE, false, SW_SHOWNORMAL},
      {WS_CHILD, SW_SHOWMINIMIZED, true, SW_SHOWMINIMIZED},
      {WS_CHILD | WS_VISIBLE, SW_SHOWNORMAL, true, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.show) + (c.style & WS_VISIBLE ? " visible" : " hidden"));
    CBitmapWnd page;
    ASSERT_TRUE(page.Create("page", RECT{12, 14, 62, 54}, &owner_, c.show, c.style));
    EXPECT_EQ(page.IsWindowVisible() != FALSE, c.visible);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(page.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, c.placement);
    EXPECT_EQ(wp.rcNormalPosition.left, 12);
    EXPECT_EQ(wp.rcNormalPosition.top, 14);
    EXPECT_EQ(wp.rcNormalPosition.right, 62);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 54);
    page.DestroyWindow();
  }
}

TEST_F(LegacyWindowTest, DraggableBitmapWindowsFollowTheMouse) {
  CDIB picture;
  ASSERT_TRUE(picture.Create(50, 40, 3));
  for (const int flags : {int(CBitmapWnd::kDraggable | CBitmapWnd::kNoFrame), int(CBitmapWnd::kNoFrame)}) {
    CBitmapWnd page;
    ASSERT_TRUE(page.Create("page", RECT{10, 10, 60, 50}, &owner_, SW_SHOW, WS_CHILD | WS_VISIBLE));
    page.SetPictures(&picture, nullptr, flags);
    const bool draggable = (flags & CBitmapWnd::kDraggable) != 0;
    // The press holds the mouse for the drag, the release lets it go.
    ui::testing::MouseDown(page.GetSafeHwnd(), POINT{5, 5});
    EXPECT_EQ(::GetCapture(), draggable ? page.GetSafeHwnd() : nullptr) << flags;
    ui::testing::MouseUp(page.GetSafeHwnd(), POINT{5, 5});
    EXPECT_EQ(::GetCapture(), nullptr) << flags;
    ui::testing::Drag(page.GetSafeHwnd(), POINT{5, 5}, POINT{25, 5});
    EXPECT_EQ(::GetCapture(), nullptr) << flags;
    RECT r{};
    page.GetWindowRect(&r);
    owner_.ScreenToClient(&r);
    EXPECT_EQ(r.left, (flags & CBitmapWnd::kDraggable) ? 30 : 10) << flags;
    EXPECT_EQ(r.top, 10) << flags;
    page.DestroyWindow();
  }
}

TEST_F(LegacyWindowTest, WheelGoesToTheWindowUnderTheCursor) {
  CDIB picture;
  ASSERT_TRUE(picture.Create(50, 40, 3));
  CBitmapWnd page;
  ASSERT_TRUE(page.Create("page", RECT{10, 10, 110, 110}, &owner_, SW_SHOW, WS_CHILD | WS_VISIBLE));
  page.SetPictures(&picture, nullptr, 0);
  CStatic under;
  ASSERT_TRUE(under.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{20, 20, 60, 60}, &page, 3));
  MessageSpy spy(under.GetSafeHwnd());
  // The wheel the page receives is passed on to the window under the cursor.
  ui::testing::MouseMove(under.GetSafeHwnd(), POINT{10, 10});
  ::SendMessage(page.GetSafeHwnd(), WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(-120)) << 16), 0);
  const MSG* m = spy.Last(WM_QVGUI_MOUSEWHEEL);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(int(m->wParam), -120);
}

TEST_F(LegacyWindowTest, DualRingMapsColumnsAndRowsToValues) {
  CDualRingCtrl ring;
  ASSERT_TRUE(ring.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 241, 101, owner_.GetSafeHwnd(), nullptr));
  ring.SetXRange(0, 240, 120);
  ring.SetYRange(0, 100, 50);
  MessageSpy spy(owner_.GetSafeHwnd());
  struct Case {
    POINT press;
    int x, y;
  };
  const Case cases[] = {
      {{0, 50}, 0, 50},
      {{240, 50}, 239, 50},  // 240 * 240 / 241
      {{10, 0}, 9, 100},     // the top row is the maximum
      {{10, 100}, 9, 0},
  };
  for (const Case& c : cases) {
    ui::testing::Click(ring.GetSafeHwnd(), c.press);
    EXPECT_EQ(ring.GetXValue(), c.x) << c.press.x;
    EXPECT_EQ(ring.GetYValue(), c.y) << c.press.y;
    // The blend follows the pointer's values, as a number's would.
    EXPECT_FLOAT_EQ(ring.XFraction(), float(c.x) / 240.0f) << c.press.x;
    EXPECT_FLOAT_EQ(ring.YFraction(), float(c.y) / 100.0f) << c.press.y;
  }
  EXPECT_GE(spy.Count(WM_DUALRING_CHANGED), 4);
  // A drag beyond the right edge holds the last column.
  ui::testing::Drag(ring.GetSafeHwnd(), POINT{100, 50}, POINT{400, 50});
  EXPECT_EQ(ring.GetXValue(), 239);
  // Set values are clamped; the current value changes nothing.
  ring.SetXValue(500);
  EXPECT_EQ(ring.GetXValue(), 240);
  // A zero range stands at its minimum instead of dividing by zero.
  ring.SetYRange(7, 7, 7);
  EXPECT_EQ(ring.GetYValue(), 7);
  // A double click goes back to the defaults and tells the parent twice.
  ring.SetXRange(0, 240, 120);
  spy.Clear();
  ui::testing::DoubleClick(ring.GetSafeHwnd(), POINT{3, 3});
  ui::testing::Pump();
  EXPECT_EQ(ring.GetXValue(), 120);
  const auto order = spy.Only({WM_DUALRING_CHANGED, WM_LBUTTONDBLCLK});
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], WM_DUALRING_CHANGED);
  EXPECT_EQ(order.back(), WM_LBUTTONDBLCLK);
}

TEST_F(LegacyWindowTest, DualRingBlendsOnlyPicturesThatHoldTheArea) {
  CDIB base, overlay, small;
  ASSERT_TRUE(base.Create(20, 10, 3));
  ASSERT_TRUE(overlay.Create(20, 10, 3));
  ASSERT_TRUE(small.Create(5, 5, 3));
  std::memset(overlay.Bits(), 200, overlay.BitsSize());
  CDualRingCtrl ring;
  ASSERT_TRUE(ring.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_.GetSafeHwnd(), nullptr));
  ring.SetXRange(0, 10, 10);  // X at the maximum: the overlay shows
  ring.Setup(&base, &overlay, 5, 0, 15, 10, RGB(0, 255, 0), 1);
  ASSERT_TRUE(ring.Display().HasBitmap());
  EXPECT_EQ(ring.Display().Bits()[1], 200);  // green: the cross-fade only
  // An overlay smaller than the shown rectangle is not read past its end.
  ring.Setup(&base, &small, 5, 0, 15, 10, RGB(0, 255, 0), 1);
  EXPECT_EQ(ring.Display().Bits()[1], 10);
}

// The shown rectangle (away from the pictures' corner) is the base
// cross-faded toward the overlay by X, every pixel of every row; Y then
// scales the red channel, or in the second mode lifts the blue one from
// half up.
TEST_F(LegacyWindowTest, DualRingBlendsEveryPixelOfTheShownRectangle) {
  constexpr int kW = 20, kH = 10;
  CDIB base, overlay;
  ASSERT_TRUE(base.Create(kW, kH, 3));
  ASSERT_TRUE(overlay.Create(kW, kH, 3));
  // Picture row y (from the top) is stored row kH - 1 - y.
  auto baseAt = [](int x, int y, int c) { return (x * 7 + y * 13 + c * 50) & 0xFF; };
  auto overlayAt = [](int x, int y, int c) { return (x * 11 + y * 3 + c * 90 + 17) & 0xFF; };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        base.Bits()[size_t(kH - 1 - y) * size_t(base.GetStride()) + size_t(x * 3 + c)] = uint8_t(baseAt(x, y, c));
        overlay.Bits()[size_t(kH - 1 - y) * size_t(overlay.GetStride()) + size_t(x * 3 + c)] =
            uint8_t(overlayAt(x, y, c));
      }
  const RECT shown{5, 2, 15, 8};
  const int w = shown.right - shown.left, h = shown.bottom - shown.top;
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CDualRingCtrl ring;
    ASSERT_TRUE(ring.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, owner_.GetSafeHwnd(), nullptr));
    ring.SetXRange(0, 10, 5);    // half way to the overlay
    ring.SetYRange(0, 100, 25);  // a quarter
    ring.Setup(&base, &overlay, shown.left, shown.top, shown.right, shown.bottom, RGB(0, 255, 0), mode);
    const CDIB& d = ring.Display();
    ASSERT_EQ(d.GetWidth(), w);
    ASSERT_EQ(d.GetHeight(), h);
    int wrong = 0;
    for (int r = 0; r < h; ++r)
      for (int col = 0; col < w; ++col) {
        const int x = shown.left + col, y = shown.top + r;
        int want[3];
        for (int c = 0; c < 3; ++c) want[c] = (baseAt(x, y, c) + overlayAt(x, y, c) / 2 - baseAt(x, y, c) / 2) & 0xFF;
        if (mode == 0) want[2] = want[2] / 2;                       // Y a quarter: half the red
        else want[0] = std::min(255, want[0] * 5 / 4);              // a quarter from half up: 5/8, doubled
        const uint8_t* got = d.Bits() + size_t(h - 1 - r) * size_t(d.GetStride()) + size_t(col * 3);
        for (int c = 0; c < 3; ++c)
          if (got[c] != want[c] && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << col << "," << r << " channel " << c << ": " << int(got[c]) << " not "
                          << want[c];
      }
    EXPECT_EQ(wrong, 0);
    ring.DestroyWindow();
  }
}

// Set values stay inside their range, whichever way round it is given.
TEST_F(LegacyWindowTest, DualRingValuesStayInsideTheirRangeOnBothSides) {
  CDualRingCtrl ring;
  struct Case {
    int minimum, maximum, value, want;
  } cases[] = {{0, 100, -1, 0}, {0, 100, 0, 0}, {0, 100, 100, 100}, {0, 100, 101, 100},
               {10, 0, 11, 10}, {10, 0, -1, 0},  {10, 0, 4, 4}};
  for (const Case& c : cases) {
    ring.SetXRange(c.minimum, c.maximum, 5);
    ring.SetYRange(c.minimum, c.maximum, 5);
    ring.SetXValue(c.value);
    ring.SetYValue(c.value);
    EXPECT_EQ(ring.GetXValue(), c.want) << c.minimum << ".." << c.maximum << " " << c.value;
    EXPECT_EQ(ring.GetYValue(), c.want) << c.minimum << ".." << c.maximum << " " << c.value;
  }
}

TEST_F(LegacyWindowTest, MeterBarsFollowLinearDecibelAndBlockLevels) {
  struct Case {
    int flags;
    int fullScale;
    int blocks;
    int level;
    int bar;
  };
  const Case cases[] = {
      {JN_PeakMeterCtrl::kHorizontal, 32767, -1, 16384, 50},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kLogarithmic, 32767, -1, 328, 20},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kLogarithmic, 32767, -1, 327, 19},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kLogarithmic, 32767, -1, 0, 0},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kLogarithmic, 32767, -1, 40000, 100},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kBlocks, 100, 10, 35, 40},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kBlocks, 100, 10, 40, 50},
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kBlocks, 100, 10, 100, 100},  // not raised past the end
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kBlocks, 100, 1, 35, 100},   // one block: lit whole
      {JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kBlocks, 100, 1, 0, 0},
      {JN_PeakMeterCtrl::kHorizontal, 100, -1, 250, 100},
      {JN_PeakMeterCtrl::kHorizontal, 0, -1, 40, 0},  // no full scale: no bar, no division
      {JN_PeakMeterCtrl::kHorizontal, 100, -1, 0, 0},
      {JN_PeakMeterCtrl::kHorizontal, 100, -1, 1, 1},
      {JN_PeakMeterCtrl::kHorizontal, 100, -1, -5, 0},
      {JN_PeakMeterCtrl::kHorizontal, 100, -1, 99, 99},
  };
  CDIB unlit, lit;
  ASSERT_TRUE(unlit.Create(100, 10, 3));
  ASSERT_TRUE(lit.Create(100, 10, 3));
  for (const Case& c : cases) {
    JN_PeakMeterCtrl meter;
    ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 10}, &owner_, 9));
    meter.Setup(9, c.fullScale, &unlit, &lit, c.flags, 0, 0, 100, 10);
    ASSERT_EQ(meter.Length(), 100);
    if (c.blocks > 0) meter.SetBlocks(c.blocks);
    meter.SetLevel(c.level);
    EXPECT_EQ(meter.Bar(), c.bar) << c.flags << " " << c.level;
  }
}

// A new size scales the bar with the length; a meter squeezed to nothing
// grows again from an empty bar without dividing by its length of 0.
TEST_F(LegacyWindowTest, TheOlderMetersBarFollowsItsSizeDownToNothingAndBack) {
  CDIB unlit, lit;
  ASSERT_TRUE(unlit.Create(100, 10, 3));
  ASSERT_TRUE(lit.Create(100, 10, 3));
  JN_PeakMeterCtrl meter;
  ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 10}, &owner_, 9));
  meter.Setup(9, 100, &unlit, &lit, JN_PeakMeterCtrl::kHorizontal, 0, 0, 100, 10);
  meter.SetLevel(30);
  ASSERT_EQ(meter.Bar(), 30);
  const struct {
    int width;
    int length, bar;
  } sizes[] = {{200, 200, 60}, {50, 50, 15}, {0, 0, 0}, {100, 100, 0}};
  for (const auto& s : sizes) {
    meter.SetWindowPos(nullptr, 0, 0, s.width, 10, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(meter.Length(), s.length) << s.width;
    EXPECT_EQ(meter.Bar(), s.bar) << s.width;
  }
}

// The older meter shows its lit picture over the bar and the unlit one
// elsewhere: from the left, from the right when reversed, from the middle
// when centred (across or upwards), from the bottom when upright.
TEST_F(LegacyWindowTest, TheOlderMeterLightsTheBarFromItsStartEachWay) {
  const COLORREF dark = RGB(10, 10, 10), bright = RGB(0, 220, 0);
  struct Probe {
    int along;  // pixels from the left (across) or the top (upright)
    bool lit;
  };
  struct Case {
    const char* what;
    int flags;
    std::vector<Probe> probes;  // with a bar of 30 on a length of 100
  } cases[] = {
      {"from the left", JN_PeakMeterCtrl::kHorizontal, {{0, true}, {29, true}, {30, false}, {99, false}}},
      {"reversed", JN_PeakMeterCtrl::kReversed, {{0, false}, {69, false}, {70, true}, {99, true}}},
      {"centred across", JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kCentred,
       {{29, false}, {30, true}, {49, true}, {50, false}, {99, false}}},
      {"upright", 0, {{0, false}, {69, false}, {70, true}, {99, true}}},
      {"centred upright", JN_PeakMeterCtrl::kCentred, {{49, false}, {50, true}, {69, true}, {70, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool across = (c.flags & (JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kReversed)) != 0;
    const int w = across ? 100 : 10, h = across ? 10 : 100;
    CDIB unlit, lit;
    ASSERT_TRUE(unlit.Create(w, h, 3));
    ASSERT_TRUE(lit.Create(w, h, 3));
    guikit_test::FillDib(&unlit, dark);
    guikit_test::FillDib(&lit, bright);
    JN_PeakMeterCtrl meter;
    ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, w, h}, &owner_, 9));
    meter.Setup(9, 100, &unlit, &lit, c.flags, 0, 0, w, h);
    meter.SetLevel(30);
    ASSERT_EQ(meter.Bar(), 30);
    const QImage shot = ui::testing::Snapshot(meter.GetSafeHwnd());
    for (const Probe& p : c.probes) {
      const COLORREF got = across ? ui::testing::PixelAt(shot, p.along, 5) : ui::testing::PixelAt(shot, 5, p.along);
      EXPECT_EQ(got, p.lit ? bright : dark) << "at " << p.along;
    }
    meter.DestroyWindow();
  }
}

TEST_F(LegacyWindowTest, FalloffLowersTheBarOnlyThroughItsTimer) {
  CDIB unlit, lit;
  ASSERT_TRUE(unlit.Create(100, 10, 3));
  ASSERT_TRUE(lit.Create(100, 10, 3));
  JN_PeakMeterCtrl meter;
  ASSERT_TRUE(meter.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 10}, &owner_, 9));
  meter.Setup(9, 100, &unlit, &lit, JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kFalloff, 0, 0, 100, 10);
  // Its timer is timer 1, every 80 ms.
  guikit_test::ExpectTicksEvery(meter.GetSafeHwnd(), 1, 80);
  meter.SetLevel(80);
  meter.SetLevel(10);
  EXPECT_EQ(meter.Bar(), 80);
  ui::testing::Advance(80);
  EXPECT_EQ(meter.Bar(), 75);
  ui::testing::Advance(160);
  EXPECT_EQ(meter.Bar(), 65);
  // In blocks, each fall is raised to the end of its block, unless the
  // count is 20; an empty bar stays empty.
  const struct Blocks {
    int count, from, after;
  } blocks[] = {{10, 80, 80}, {8, 80, 87}, {20, 80, 75}, {10, 3, 0}};
  for (const Blocks& b : blocks) {
    SCOPED_TRACE(b.count);
    JN_PeakMeterCtrl stepped;
    ASSERT_TRUE(stepped.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 10}, &owner_, 10));
    stepped.Setup(10, 100, &unlit, &lit,
                  JN_PeakMeterCtrl::kHorizontal | JN_PeakMeterCtrl::kFalloff | JN_PeakMeterCtrl::kBlocks, 0, 0, 100, 10);
    stepped.SetLength(100);
    stepped.SetLevel(b.from);
    stepped.SetBlocks(b.count);
    ui::testing::Advance(80);
    EXPECT_EQ(stepped.Bar(), b.after);
    stepped.DestroyWindow();
  }
  // The bar is drawn from the lit picture up to its end.
  std::memset(lit.Bits(), 0xFF, lit.BitsSize());
  meter.Setup(9, 100, &unlit, &lit, JN_PeakMeterCtrl::kHorizontal, 0, 0, 100, 10);
  meter.SetLevel(30);
  const QImage shot = ui::testing::Snapshot(meter.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "legacy-windows-shot");
  EXPECT_EQ(ui::testing::PixelAt(shot, 29, 5), RGB(255, 255, 255));
  EXPECT_EQ(ui::testing::PixelAt(shot, 30, 5), RGB(0, 0, 0));
}

TEST_F(LegacyWindowTest, ScaledMeterTakesValuesThroughItsScale) {
  CScaledPeakMeter meter;
  meter.SetLength(100);
  meter.Setup(1, 100, nullptr, nullptr, JN_PeakMeterCtrl::kHorizontal, 0, 0, 1, 1);
  meter.SetValue(-10.0f);  // no scale yet: nothing
  EXPECT_EQ(meter.Bar(), 0);
  const int positions[] = {100, 0};
  const float values[] = {0, -60};
  meter.SetPositionRange(0, 100);
  meter.SetPoints(positions, values, 2, 1);
  meter.SetValue(-30.0f);  // position 50 of full scale 100 over 100 pixels
  EXPECT_EQ(meter.Bar(), 50);
}

}  // namespace
}  // namespace rx
