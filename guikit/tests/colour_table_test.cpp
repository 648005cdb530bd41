#include "guikit/controls/colour_table.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;
namespace t = ui::testing;

// A 40 x 30 chart, both axes 0..100 with default 25 / 75.
class ColourTableTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(picture_.Create(60, 50, 24));
    picture_.FillRect(RECT{0, 0, 60, 50}, RGB(200, 10, 10));
  }
  QVFarbTafelInitData Init(RECT source, UINT flags) {
    QVFarbTafelInitData init;
    init.options = QVFTC_OPTION_CREATE | QVFTC_OPTION_INIT;
    init.rect = RECT{5, 5, 45, 35};
    init.parent = &owner_;
    init.id = 300;
    init.style = WS_CHILD | WS_VISIBLE;
    init.chart = &picture_;
    init.source = source;
    init.flags = flags;
    return init;
  }
  void Make() {
    const QVFarbTafelInitData init = Init(RECT{0, 0, 40, 30}, 0);
    ASSERT_TRUE(table_.InitFromData(&init));
    table_.SetRanges(0, 100, 25, 0, 100, 75);
    t::Pump();
  }
  HWND hwnd() { return table_.GetSafeHwnd(); }

  CWnd owner_;
  CQV_DIB picture_;
  CQV_FarbTafelCtrl table_;
};

TEST_F(ColourTableTest, DraggingOutsideKeepsTheCrosshairOnTheEdgePixel) {
  Make();
  struct Case {
    POINT to;
    POINT cross;
    int x, y;
  } cases[] = {
      {POINT{100, -50}, POINT{39, 0}, 97, 100},
      {POINT{-20, 200}, POINT{0, 29}, 0, 3},
      {POINT{20, 15}, POINT{20, 15}, 50, 50},
  };
  for (const Case& c : cases) {
    t::Advance(1000);  // no double click between the drags
    t::Drag(hwnd(), POINT{10, 10}, c.to, 4);
    EXPECT_EQ(table_.Crosshair().x, c.cross.x);
    EXPECT_EQ(table_.Crosshair().y, c.cross.y);
    EXPECT_EQ(table_.GetXValue(), c.x);
    EXPECT_EQ(table_.GetYValue(), c.y);
  }
}

// Every mouse message of a press, a drag in each direction and a release
// is the chart's own: each is answered as handled (0), and the values
// follow the crosshair both ways along each axis.
TEST_F(ColourTableTest, EveryMouseMessageOfADragIsHandledAndTheValuesFollowBothWays) {
  Make();
  auto send = [&](UINT msg, POINT p) { return ::SendMessage(hwnd(), msg, MK_LBUTTON, MAKELPARAM(p.x, p.y)); };
  const POINT before = table_.Crosshair();
  EXPECT_EQ(send(WM_MOUSEMOVE, POINT{30, 5}), 0) << "a move without a press";
  EXPECT_EQ(table_.Crosshair().x, before.x) << "moves nothing";
  EXPECT_EQ(table_.Crosshair().y, before.y) << "moves nothing";
  EXPECT_EQ(send(WM_LBUTTONDOWN, POINT{20, 15}), 0);
  struct Step {
    POINT to;
    int x, y;
  };
  const Step steps[] = {
      {POINT{30, 15}, 75, 50}, {POINT{10, 15}, 25, 50}, {POINT{10, 6}, 25, 80},
      {POINT{10, 24}, 25, 20}, {POINT{10, 24}, 25, 20},  // the same place again
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.to.x << "," << st.to.y);
    EXPECT_EQ(send(WM_MOUSEMOVE, st.to), 0);
    EXPECT_EQ(table_.GetXValue(), st.x);
    EXPECT_EQ(table_.GetYValue(), st.y);
  }
  EXPECT_EQ(send(WM_LBUTTONUP, POINT{10, 24}), 0);
  EXPECT_EQ(send(WM_MOUSEMOVE, POINT{30, 5}), 0);
  EXPECT_EQ(table_.GetXValue(), 25) << "a move after the release changes nothing";
  t::Advance(1000);
  EXPECT_EQ(send(WM_LBUTTONDBLCLK, POINT{30, 5}), 0);
}

// Values set by the program move the crosshair to their place, at either
// end of each axis as between them.
TEST_F(ColourTableTest, SetValuesPutTheCrosshairAtTheirPlace) {
  Make();
  struct Case {
    int x, y;
    LONG crossX, crossY;
  };
  // 40 x 30: x at truncate(40 x / 100), y at 30 - truncate(30 y / 100); the
  // maximum lies on the far edge, where the paint keeps it inside.
  for (const Case& c : {Case{75, 20, 30, 24}, Case{0, 100, 0, 0}, Case{100, 0, 40, 30}, Case{50, 50, 20, 15}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    table_.SetValues(c.x, c.y);
    EXPECT_EQ(table_.GetXValue(), c.x);
    EXPECT_EQ(table_.GetYValue(), c.y);
    EXPECT_EQ(table_.Crosshair().x, c.crossX);
    EXPECT_EQ(table_.Crosshair().y, c.crossY);
  }
}

// The painted control, every pixel: the chart unscaled from the corner and
// the small black cross at the crosshair, its arms cut at the area's edges,
// in the middle and at both far corners (the far one kept inside).
TEST_F(ColourTableTest, ThePaintShowsTheChartFromTheCornerAndTheCrossWithinTheArea) {
  auto chartColour = [](int x, int y) { return RGB(x * 6 + 3, y * 8 + 5, 90); };
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture_.FillRect(RECT{x, y, x + 1, y + 1}, chartColour(x, y));
  Make();
  struct Case {
    int x, y;  // the values
    int cx, cy;  // the cross's centre inside the area
  };
  for (const Case& c : {Case{50, 50, 20, 15}, Case{0, 100, 0, 0}, Case{100, 0, 39, 29}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    table_.SetValues(c.x, c.y);
    const QImage shot = t::Snapshot(hwnd());
    ASSERT_GE(shot.width(), 40);
    ASSERT_GE(shot.height(), 30);
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // Arms from two before the centre up to, not including, two after.
        const bool across = y == c.cy && x >= std::max(0, c.cx - 2) && x < std::min(c.cx + 2, 39);
        const bool down = x == c.cx && y >= std::max(0, c.cy - 2) && y < std::min(c.cy + 2, 29);
        const COLORREF want = across || down ? RGB(0, 0, 0) : chartColour(x, y);
        if (t::PixelAt(shot, x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// New ranges move the crosshair of the values it holds at once, each
// range's own ends counting; a double click then goes to the new defaults.
TEST_F(ColourTableTest, NewRangesMoveTheCrosshairAndBringTheirDefaults) {
  Make();
  table_.SetValues(50, 50);
  struct Case {
    int xMin, xMax, xDef, yMin, yMax, yDef;
    LONG crossX, crossY;  // of the values 50, 50
    LONG defX, defY;      // of the defaults
  } cases[] = {
      {0, 200, 100, 0, 200, 150, 10, 23, 20, 8},
      {-100, 100, 0, 50, 150, 150, 30, 30, 20, 0},
      {0, 100, 25, 0, 100, 75, 20, 15, 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xMin << ".." << c.xMax << " " << c.yMin << ".." << c.yMax);
    table_.SetValues(50, 50);
    table_.SetRanges(c.xMin, c.xMax, c.xDef, c.yMin, c.yMax, c.yDef);
    EXPECT_EQ(table_.Crosshair().x, c.crossX);
    EXPECT_EQ(table_.Crosshair().y, c.crossY);
    t::Advance(1000);
    t::DoubleClick(hwnd(), POINT{3, 3});
    EXPECT_EQ(table_.GetXValue(), c.xDef);
    EXPECT_EQ(table_.GetYValue(), c.yDef);
    EXPECT_EQ(table_.Crosshair().x, c.defX);
    EXPECT_EQ(table_.Crosshair().y, c.defY);
  }
}

TEST_F(ColourTableTest, OnlyChangesPostButADoubleClickAlwaysDoes) {
  Make();
  MessageSpy spy(owner_.GetSafeHwnd());
  struct Case {
    const char* what;
    bool doubleClick;
    int posts;
  } cases[] = {
      {"first click changes both values", false, 1},
      {"the same click changes nothing", false, 0},
      {"double click to the defaults", true, 1},
      {"again at the defaults", true, 1},
  };
  for (const Case& c : cases) {
    t::Advance(1000);
    spy.Clear();
    if (c.doubleClick)
      ::SendMessage(hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 15));
    else
      t::Click(hwnd(), POINT{20, 15});
    t::Pump();
    EXPECT_EQ(spy.Count(WM_QVFTC_CHANGED), c.posts) << c.what;
    if (const MSG* m = spy.Last(WM_QVFTC_CHANGED)) {
      EXPECT_EQ(m->wParam, reinterpret_cast<WPARAM>(&table_));
      EXPECT_EQ(m->lParam, 0);
    }
  }
  EXPECT_EQ(table_.GetXValue(), 25);
  EXPECT_EQ(table_.GetYValue(), 75);
  EXPECT_EQ(table_.Crosshair().x, 10);  // 40 x 0.25
  EXPECT_EQ(table_.Crosshair().y, 8);   // 30 - truncate(30 x 0.75)
}

TEST_F(ColourTableTest, ASourceBeyondThePictureFailsAndKeepsTheChart) {
  struct Case {
    const char* what;
    RECT source;
    bool ok;
  } cases[] = {
      {"inside", RECT{10, 10, 50, 40}, true},
      {"wider than the picture", RECT{0, 0, 61, 30}, false},
      {"taller than the picture", RECT{0, 0, 40, 51}, false},
      {"negative left", RECT{-1, 0, 40, 30}, false},
  };
  for (const Case& c : cases) {
    CQV_FarbTafelCtrl table;
    QVFarbTafelInitData init = Init(c.source, 0);
    EXPECT_EQ(table.InitFromData(&init) != FALSE, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(table.Chart().Width(), 40) << c.what;
      // A later bad section keeps the chart and the stored rectangle.
      const RECT bad{0, 0, 100, 100};
      EXPECT_FALSE(table.SetChartPicture(&picture_, &bad));
      EXPECT_EQ(table.Chart().Width(), 40);
      EXPECT_EQ(table.SourceRect().left, 10);
      EXPECT_EQ(table.SourceRect().right, 50);
    } else {
      EXPECT_TRUE(table.Chart().IsEmpty()) << c.what;
    }
    table.DestroyWindow();
  }
}

TEST_F(ColourTableTest, BitmapSizeResizesTheWindowAndTheAreaFollows) {
  QVFarbTafelInitData init = Init(RECT{0, 0, 24, 12}, QVFTC_FLAG_BITMAPSIZE);
  ASSERT_TRUE(table_.InitFromData(&init));
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  EXPECT_EQ(client.right, 24);
  EXPECT_EQ(client.bottom, 12);
  EXPECT_EQ(table_.ActiveArea().right, 24);
  EXPECT_EQ(table_.ActiveArea().bottom, 12);
  RECT window{};
  ::GetWindowRect(hwnd(), &window);
  POINT corner{window.left, window.top};
  ::ScreenToClient(owner_.GetSafeHwnd(), &corner);
  EXPECT_EQ(corner.x, 5);  // resized, not moved
  EXPECT_EQ(corner.y, 5);
}

// A window of no width or height, or an axis without range, must leave the
// values and the cross-hair as they were rather than divide by zero.
TEST_F(ColourTableTest, EmptyAreaOrRangeKeepsValuesAndCrosshair) {
  Make();
  t::Click(hwnd(), POINT{20, 15});
  ASSERT_EQ(table_.GetXValue(), 50);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 0, 30, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(table_.ActiveArea().right, 0);
  table_.UpdateValuesFromCrosshair();
  EXPECT_EQ(table_.GetXValue(), 50);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
  const POINT before = table_.Crosshair();
  table_.SetRanges(7, 7, 7, 0, 100, 75);
  EXPECT_EQ(table_.Crosshair().x, before.x);
  EXPECT_EQ(table_.Crosshair().y, 15);
  ::SendMessage(hwnd(), WM_PAINT, 0, 0);  // paints with an empty range without fault
}

}  // namespace
}  // namespace rx
