// The window DC classes on real windows of the layer: the paint DC draws in
// the paint cycle, the client DC outside it, both into the window's surface.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"

namespace {

using namespace rx::ui::testing;

// Paints a known picture, a solid fill with a yellow line in row 5, and checks it in snapshots of
// the window. The fixture creates the window at 40 by 30 and pumps messages, so the picture is
// there before a test starts. From that state the tests resize without repainting, read the
// painted pixels, or draw over them through a client DC. The final test uses the screen's DC and
// has no window.
class Painted : public CWnd {
 public:
  int paints = 0;

 protected:
  void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(10, 120, 200));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, 5);
    dc.LineTo(30, 5);
    // Locals are destroyed in reverse order, so pen goes before dc. Putting the old pen back first
    // keeps the DC from holding a deleted one.
    dc.SelectObject(old);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painted, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class GdiWindowDc : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(wnd_.CreateEx(0, nullptr, "painted", WS_POPUP | WS_VISIBLE, 50, 50, 40, 30,
                              nullptr, nullptr));
    Pump();
  }
  void TearDown() override {
    // The window goes while the base fixture is still set up.
    wnd_.DestroyWindow();
    WindowTest::TearDown();
  }
  Painted wnd_;
};

TEST_F(GdiWindowDc, AResizedWindowKeepsItsPixelsUntilItPaintsAgain) {
  // Larger both ways, narrower but taller, wider but lower, and unchanged.
  struct Case {
    int w, h;
  } cases[] = {{60, 50}, {20, 50}, {60, 10}, {40, 30}};
  for (const Case& c : cases) {
    // Every case starts from a freshly painted 40x30 window, so nothing is left over from the case
    // before.
    wnd_.SetWindowPos(nullptr, 0, 0, 40, 30, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    // SWP_NOREDRAW and no Pump before the snapshot: the pixels seen are those kept from the old
    // size.
    wnd_.SetWindowPos(nullptr, 0, 0, c.w, c.h, SWP_NOZORDER | SWP_NOMOVE | SWP_NOREDRAW);
    const QImage snap = Snapshot(wnd_.m_hWnd);
    ASSERT_EQ(snap.width(), c.w);
    ASSERT_EQ(snap.height(), c.h);
    // The last pixel common to both sizes: for 60x10 it is (39, 9), for 20x50 it is (19, 29).
    EXPECT_EQ(PixelAt(snap, std::min(c.w, 40) - 1, std::min(c.h, 30) - 1), RGB(10, 120, 200)) << c.w;
    EXPECT_EQ(PixelAt(snap, 10, 5), RGB(255, 255, 0)) << c.w;
    if (c.w > 40) {
      EXPECT_EQ(PixelAt(snap, c.w - 1, 0), GetSysColor(COLOR_BTNFACE)) << c.w;
    }
    if (c.h > 30) {
      EXPECT_EQ(PixelAt(snap, 0, c.h - 1), GetSysColor(COLOR_BTNFACE)) << c.h;
    }
  }
}

TEST_F(GdiWindowDc, PaintDcDrawsTheClientArea) {
  EXPECT_GE(wnd_.paints, 1);
  const QImage snap = Snapshot(wnd_.m_hWnd);
  EXPECT_EQ(PixelAt(snap, 20, 20), RGB(10, 120, 200));
  EXPECT_EQ(PixelAt(snap, 20, 5), RGB(255, 255, 0));
  EXPECT_EQ(PixelAt(snap, 29, 5), RGB(255, 255, 0));
  EXPECT_EQ(PixelAt(snap, 30, 5), RGB(10, 120, 200)) << "the line leaves out its end pixel";
}

TEST_F(GdiWindowDc, ClientDcDrawsOutsideThePaintCycle) {
  {
    CClientDC dc(&wnd_);
    ASSERT_NE(dc.GetSafeHdc(), nullptr);
    // R2_NOT inverts what is there, whatever the pen, so (10, 120, 200) becomes (245, 135, 55).
    // Drawing the same line again restores it.
    dc.SetROP2(R2_NOT);
    dc.MoveTo(0, 20);
    dc.LineTo(10, 20);
  }
  const QImage marked = Snapshot(wnd_.m_hWnd);
  EXPECT_EQ(PixelAt(marked, 3, 20), RGB(255 - 10, 255 - 120, 255 - 200));
  {
    CClientDC dc(&wnd_);
    dc.SetROP2(R2_NOT);
    dc.MoveTo(0, 20);
    dc.LineTo(10, 20);
  }
  EXPECT_EQ(PixelAt(Snapshot(wnd_.m_hWnd), 3, 20), RGB(10, 120, 200))
      << "the mark drawn twice is gone";
}

}  // namespace

namespace {

// The screen's DC measures text before any window exists and draws nowhere.
TEST(ScreenDC, MeasuresWithThePinnedFontsAndDrawsNowhere) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE s{};
  ASSERT_TRUE(GetTextExtentPoint32(screen, "Noise Reduction", 15, &s));
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(screen, &tm));
  EXPECT_GT(s.cx, 60);
  EXPECT_EQ(s.cy, tm.tmHeight);
  RECT calc{0, 0, 0, 0};
  EXPECT_EQ(DrawText(screen, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_GT(calc.right, 10);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(Rectangle(screen, 0, 0, 50, 50));  // accepted, shown nowhere
  SelectObject(screen, old);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // The first release ended the handle, so the second finds nothing to release.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

}  // namespace
