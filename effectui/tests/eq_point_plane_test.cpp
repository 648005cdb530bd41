// The point field of the parametric equaliser: hit testing, clamping,
// dragging with a kept axis, the wheel, the value dialog and the drawing of
// the point pictures, driven with the mouse as a user drives it.
#include "effectui/controls/eq_point_plane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/tests/recorded_controls.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class PointFieldTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 240, nullptr, nullptr));
    ASSERT_TRUE(field_.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 200, 200}, &owner_, 7));
    // 0..100 on both axes over 0..200 pixels: one value is two pixels.
    field_.SetPlotRect(RECT{0, 0, 200, 200});
    field_.SetXRange(0.0f, 100.0f, 0, 0);
    field_.SetYRange(0.0f, 100.0f, 1, 0);
  }
  // The index the last notification carried, -2 when none came.
  static int Notified(const MessageSpy& spy) {
    const MSG* m = spy.Last(WM_POINTFIELD_CHANGED);
    return m == nullptr ? -2 : static_cast<int16_t>(LOWORD(m->wParam));
  }
  CWnd owner_;
  CPointField field_{&owner_, nullptr};
};

TEST_F(PointFieldTest, PointsMappingAndClamping) {
  for (int i = 0; i < CPointField::kMaxPoints; ++i) EXPECT_EQ(field_.AddPoint(0, {10.0f * i, 50.0f}), i);
  EXPECT_EQ(field_.AddPoint(0, {5.0f, 5.0f}), -1);  // the eleventh
  EXPECT_EQ(field_.Count(), 10);
  EXPECT_EQ(field_.PointAt(9).x, 90.0f);

  // Beyond the range: stored clamped, drawn at the edge of the plot.
  field_.SetPoint(3, {150.0f, -20.0f});
  const PointValue v = field_.GetPoint(3);
  EXPECT_EQ(v.x, 100.0f);
  EXPECT_EQ(v.y, 0.0f);
  const POINT p = field_.ValueToPixel({150.0f, -20.0f});
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(field_.ValueToPixel({25.0f, 75.0f}).x, 50);
  EXPECT_EQ(field_.ValueToPixel({25.0f, 75.0f}).y, 50);
  const PointValue back = field_.PixelToValue(POINT{50, 50});
  EXPECT_FLOAT_EQ(back.x, 25.0f);
  EXPECT_FLOAT_EQ(back.y, 75.0f);
  EXPECT_EQ(field_.GetPoint(10).x, 0.0f);  // outside the points
  // A point read after its range narrowed comes back inside the new range.
  field_.SetPoint(4, {80.0f, 90.0f});
  field_.SetXRange(0.0f, 60.0f, 0, 0);
  field_.SetYRange(20.0f, 70.0f, 1, 0);
  EXPECT_EQ(field_.GetPoint(4).x, 60.0f);
  EXPECT_EQ(field_.GetPoint(4).y, 70.0f);
  EXPECT_EQ(field_.PointAt(4).x, 60.0f) << "and stays there";
  field_.SetXRange(0.0f, 100.0f, 0, 0);
  field_.SetYRange(0.0f, 100.0f, 1, 0);
  EXPECT_EQ(field_.GetWheel(-1), 0);
  // An empty range maps to its edge instead of dividing by zero.
  field_.SetXRange(5.0f, 5.0f, 0, 0);
  EXPECT_EQ(field_.ValueToPixel({5.0f, 0.0f}).x, 0);
  // Any other mapping state puts every point at (0, 0).
  field_.SetYRange(0.0f, 100.0f, 0, 0);
  EXPECT_EQ(field_.ValueToPixel({50.0f, 50.0f}).x, 0);
  EXPECT_EQ(field_.ValueToPixel({50.0f, 50.0f}).y, 0);
}

TEST_F(PointFieldTest, EqualPixelsHitTheLowerIndex) {
  ASSERT_EQ(field_.AddPoint(0, {40.0f, 40.0f}), 0);
  ASSERT_EQ(field_.AddPoint(0, {40.0f, 40.0f}), 1);
  ASSERT_EQ(field_.AddPoint(0, {42.0f, 40.0f}), 2);
  POINT at{82, 120};
  EXPECT_EQ(field_.HitTest(&at), 0);
  field_.SetHidden(0, true);
  at = POINT{84, 120};
  EXPECT_EQ(field_.HitTest(&at), 2);  // nearer than 1
  at = POINT{81, 120};
  EXPECT_EQ(field_.HitTest(&at), 1);  // 0 is hidden
}

// A press takes the nearest point closer than the hit radius times the
// root of two (100 pixels without pictures): at exactly that distance none.
TEST_F(PointFieldTest, APressTakesAPointOnlyInsideTheHitDistance) {
  ASSERT_EQ(field_.AddPoint(0, {0.0f, 0.0f}), 0);  // pixel (0, 200)
  const struct {
    POINT at;
    int hit;
  } cases[] = {{{100, 101}, 0}, {{100, 100}, -1}, {{0, 200}, 0}, {{141, 200}, 0}, {{142, 200}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    POINT at = c.at;
    EXPECT_EQ(field_.HitTest(&at), c.hit);
  }
}

// The drag of any point, the first one too, ends when the field loses the
// mouse capture: the point is let go and no longer follows the mouse.
TEST_F(PointFieldTest, LosingTheCaptureEndsTheDragOfAnyPoint) {
  ASSERT_EQ(field_.AddPoint(0, {20.0f, 30.0f}), 0);  // pixel (40, 140)
  ASSERT_EQ(field_.AddPoint(0, {70.0f, 80.0f}), 1);  // pixel (140, 40)
  for (const auto& [index, at] : {std::pair{0, POINT{40, 140}}, {1, POINT{140, 40}}}) {
    SCOPED_TRACE(index);
    const HWND f = field_.GetSafeHwnd();
    ui::testing::MouseDown(f, at);
    ASSERT_EQ(field_.DragIndex(), index);
    ::SendMessage(f, WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(field_.DragIndex(), -1);
    const PointValue before = field_.GetPoint(index);
    ui::testing::MouseMove(f, POINT{100, 100}, ui::testing::kLeft);
    EXPECT_EQ(field_.GetPoint(index).x, before.x);
    EXPECT_EQ(field_.GetPoint(index).y, before.y);
    ui::testing::MouseUp(f, POINT{100, 100});
  }
}

TEST_F(PointFieldTest, DragWithTheHorizontalValueKept) {
  struct Case {
    int flags;
    float x, y;
  } cases[] = {{0, 60.0f, 70.0f}, {CPointField::kKeepX, 20.0f, 70.0f}, {CPointField::kKeepY, 60.0f, 30.0f}};
  for (const Case& c : cases) {
    CPointField field(&owner_, nullptr);
    ASSERT_TRUE(field.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 200, 200}, &owner_, 8));
    field.SetPlotRect(RECT{0, 0, 200, 200});
    field.SetFlags(c.flags);
    ASSERT_EQ(field.AddPoint(0, {20.0f, 30.0f}), 0);  // pixel (40, 140)
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Drag(field.GetSafeHwnd(), POINT{40, 140}, POINT{120, 60});
    const PointValue v = field.GetPoint(0);
    EXPECT_FLOAT_EQ(v.x, c.x) << c.flags;
    EXPECT_FLOAT_EQ(v.y, c.y) << c.flags;
    EXPECT_EQ(Notified(spy), 0) << c.flags;
    EXPECT_EQ(field.DragIndex(), -1) << c.flags;
    EXPECT_EQ(field.PointAt(0).selected, 0) << c.flags;
    field.DestroyWindow();
  }
}

TEST_F(PointFieldTest, WheelAndDoubleClick) {
  field_.SetFlags(CPointField::kDoubleClickReset);
  // Pixel (180, 180); without pictures a point is hit within 141 pixels.
  ASSERT_EQ(field_.AddPoint(0, {90.0f, 10.0f}), 0);
  field_.SetDefault(0, {10.0f, 90.0f});
  // The skinned dialogs forward a wheel turn to the control under the cursor.
  auto wheel = [this](POINT at, int delta) {
    ui::testing::MouseMove(field_.GetSafeHwnd(), at);
    ::SendMessage(field_.GetSafeHwnd(), WM_POINTFIELD_WHEEL, static_cast<WPARAM>(delta), 0);
    ui::testing::Pump();
  };
  MessageSpy spy(owner_.GetSafeHwnd());
  wheel(POINT{10, 10}, 120);
  EXPECT_EQ(Notified(spy), -1);  // over nothing
  EXPECT_EQ(field_.GetWheel(0), 0);
  wheel(POINT{181, 179}, 120);
  EXPECT_EQ(Notified(spy), 0);
  EXPECT_EQ(field_.GetWheel(0), 120);
  ui::testing::DoubleClick(field_.GetSafeHwnd(), POINT{180, 180});
  EXPECT_FLOAT_EQ(field_.GetPoint(0).x, 10.0f);
  EXPECT_FLOAT_EQ(field_.GetPoint(0).y, 90.0f);
}

TEST_F(PointFieldTest, TypedValuesThatAreNoNumberReadAsZeroAndAreClamped) {
  field_.SetFlags(CPointField::kRightClickInput);
  field_.SetYRange(10.0f, 100.0f, 1, 0);
  ASSERT_EQ(field_.AddPoint(0, {50.0f, 55.0f}), 0);  // pixel (100, 100)
  field_.SetAxisTexts("Freq:", "Gain:", "[Hz]", "[dB]");
  int seen = 0;
  std::string shownX;
  std::vector<std::string> axisTexts;
  RECT placed{};
  OnModalLoop([&](HWND dialog) {
    ++seen;
    char text[32] = {};
    ::GetWindowText(::GetDlgItem(dialog, 1066), text, sizeof text);
    shownX = text;
    for (int id : {1064, 1065, 1062, 1063}) {
      ::GetWindowText(::GetDlgItem(dialog, id), text, sizeof text);
      axisTexts.push_back(text);
    }
    ::GetWindowRect(dialog, &placed);
    rx::recordedcontrols::ExpectRecordedControls(dialog, "effectui/tests", "point-value-input-opened");
    ::SetWindowText(::GetDlgItem(dialog, 1066), "75.5");
    ::SetWindowText(::GetDlgItem(dialog, 102), "abc");
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::MouseDown(field_.GetSafeHwnd(), POINT{100, 100}, ui::testing::kRight);
  ui::testing::MouseUp(field_.GetSafeHwnd(), POINT{100, 100}, ui::testing::kRight);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(shownX, "50.0");
  EXPECT_EQ(axisTexts, (std::vector<std::string>{"Freq:", "Gain:", "[Hz]", "[dB]"}));
  POINT point{100, 100};
  ::ClientToScreen(field_.GetSafeHwnd(), &point);
  EXPECT_EQ(placed.left, point.x) << "opened at the point";
  EXPECT_EQ(placed.top, point.y);
  EXPECT_FLOAT_EQ(field_.GetPoint(0).x, 75.5f);
  EXPECT_FLOAT_EQ(field_.GetPoint(0).y, 10.0f);  // "abc" is 0, clamped to the range
  EXPECT_EQ(Notified(spy), 0);
}

TEST_F(PointFieldTest, PicturesAreDrawnCentredOnTheirPoints) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP red = CreateCompatibleBitmap(screen, 6, 4);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, red);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 6, 4};
  FillRect(dc, &all, brush);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  const HBITMAP pictures[1] = {red};
  ASSERT_EQ(field_.LoadPointBitmaps(pictures, 1), 1);
  field_.SetFlags(CPointField::kNoInfo);
  ASSERT_EQ(field_.AddPoint(0, {50.0f, 50.0f}), 0);  // pixel (100, 100)
  ASSERT_EQ(field_.AddPoint(0, {25.0f, 50.0f}), 1);  // pixel (50, 100)
  field_.Invalidate(FALSE);
  field_.UpdateWindow();
  const QImage shot = ui::testing::Snapshot(field_.GetSafeHwnd());
  EXPECT_EQ(shot.pixel(97, 98) & 0xFFFFFF, 0xFF0000u);   // top-left corner
  EXPECT_EQ(shot.pixel(102, 101) & 0xFFFFFF, 0xFF0000u);  // bottom-right corner
  EXPECT_NE(shot.pixel(103, 101) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(shot.pixel(97, 102) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shot.pixel(50, 100) & 0xFFFFFF, 0xFF0000u) << "the second point's picture";
  // A hidden point is not drawn; the other still is.
  field_.SetHidden(0, true);
  field_.Invalidate(FALSE);
  field_.UpdateWindow();
  const QImage hidden = ui::testing::Snapshot(field_.GetSafeHwnd());
  EXPECT_NE(hidden.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(hidden.pixel(50, 100) & 0xFFFFFF, 0xFF0000u);
  DeleteObject(red);
}

// The info box of the point the button went down on: 85 pixels wide, 25
// high (39 tall), its corner 85 left of and 50 above the point, held at 0;
// filled with the point's fill colour, its frame that colour + 100, and its
// texts written on the fill.
TEST_F(PointFieldTest, TheInfoBoxStandsAboveTheSelectedPointInItsColours) {
  const struct {
    const char* what;
    PointValue at;
    int flags;
    RECT box;
  } cases[] = {
      {"in the middle", {50.0f, 50.0f}, 0, {15, 50, 100, 75}},
      {"tall", {50.0f, 50.0f}, CPointField::kTallInfo, {15, 50, 100, 89}},
      {"near the corner, held at 0", {20.0f, 90.0f}, 0, {0, 0, 85, 25}},
  };
  const COLORREF fill = RGB(0, 0, 128), ink = RGB(255, 255, 0);
  const COLORREF frame = fill + 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPointField field(&owner_, nullptr);
    ASSERT_TRUE(field.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 200, 200}, &owner_, 8));
    field.SetPlotRect(RECT{0, 0, 200, 200});
    field.SetFlags(c.flags);
    ASSERT_EQ(field.AddPoint(0, c.at), 0);
    field.SetPointTexts(0, "Band 1", "Freq", "Gain", fill, ink);
    const POINT pixel = field.ValueToPixel(c.at);
    ui::testing::MouseDown(field.GetSafeHwnd(), pixel);
    const QImage shot = ui::testing::Snapshot(field.GetSafeHwnd());
    const RECT& b = c.box;
    EXPECT_EQ(ui::testing::PixelAt(shot, b.left, b.top), frame);
    EXPECT_EQ(ui::testing::PixelAt(shot, b.right - 1, b.bottom - 1), frame);
    EXPECT_EQ(ui::testing::PixelAt(shot, b.right - 2, b.bottom - 2), fill);
    EXPECT_NE(ui::testing::PixelAt(shot, b.right, b.top + 1), frame) << "no wider";
    EXPECT_NE(ui::testing::PixelAt(shot, b.left + 1, b.bottom), frame) << "no higher";
    // Inside the frame only the fill and the text's ink.
    const QRect inside(b.left + 1, b.top + 1, b.right - b.left - 2, b.bottom - b.top - 2);
    int inked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const COLORREF p = ui::testing::PixelAt(shot, x, y);
        if (p == ink) ++inked;
        else if (p != fill) ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << p;
      }
    EXPECT_GT(inked, 20) << "the texts are written";
    ui::testing::MouseUp(field.GetSafeHwnd(), pixel);
    field.DestroyWindow();
  }
}

TEST_F(PointFieldTest, PictureListsWithAnUnreadableBitmapAreRefused) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP good = CreateCompatibleBitmap(screen, 6, 4);
  HBITMAP gone = CreateCompatibleBitmap(screen, 6, 4);
  ::ReleaseDC(nullptr, screen);
  DeleteObject(gone);  // its handle no longer reads
  struct Case {
    const char* what;
    std::vector<HBITMAP> pictures;
    int loaded;
  } cases[] = {
      {"one readable", {good}, 1},
      {"an empty slot is skipped", {nullptr, good}, 2},
      {"one unreadable", {gone}, 0},
      {"unreadable after a readable one", {good, gone}, 0},
      {"unreadable before a readable one", {gone, good}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(field_.LoadPointBitmaps(c.pictures.data(), static_cast<int>(c.pictures.size())), c.loaded) << c.what;
  DeleteObject(good);
}

}  // namespace
}  // namespace rx
