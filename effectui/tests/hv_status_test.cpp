// The wizards' status bar: range, clamping, the marked stretch and reset.
#include "effectui/services/hv_status.h"

#include <gtest/gtest.h>

#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace {

TEST(HvStatus, ValuesAndMarksStayInTheRange) {
  HV_Status s;
  s.SetRange(-60, 0);
  struct Case {
    double value, mark;
    double wantValue, wantMark;
    int left, right;  // of a 120-pixel bar
  };
  const Case cases[] = {
      {-30, -1, -30, -1, 0, 60},     // a value fills from the bottom
      {-90, -1, -60, -1, 0, 0},      // below the range
      {10, -1, 0, -1, 0, 120},       // above it
      {-45, -15, -45, -15, 30, 90},  // a marked stretch
      {-15, -45, -15, -45, 30, 90},  // given backwards
      {-50, 5, -50, 0, 20, 120},     // a mark past the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    s.SetValue(c.value, c.mark);
    EXPECT_EQ(s.Value(), c.wantValue);
    EXPECT_EQ(s.EndMark(), c.wantMark);
    int left = -1, right = -1;
    s.BarSpan(120, &left, &right);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
  s.SetText("Level -45 dB");
  EXPECT_EQ(s.Text(), "Level -45 dB");
  s.SetRange(-40, -50);  // upside down: one point
  EXPECT_EQ(s.High(), -40);
  EXPECT_EQ(s.Value(), -40);
  s.Reset();
  EXPECT_EQ(s.Text(), "");
  EXPECT_EQ(s.Value(), -40);
  EXPECT_EQ(s.EndMark(), -1);
}

class HvStatusWindow : public rx::ui::testing::WindowTest {};

// Painting a value, a marked stretch and the text must not fail, and each
// state looks as recorded: the bar, the marked stretch, the text on the
// control's own background.
TEST_F(HvStatusWindow, PaintsEveryState) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
  HV_Status s;
  ASSERT_TRUE(s.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &parent, 1));
  s.SetRange(0, 10);
  s.SetValue(4, -1);
  s.UpdateWindow();
  rx::recordedpicture::ExpectRecordedPicture(s.GetSafeHwnd(), "effectui/tests", "hv-status-value");
  s.SetText("Searching");
  s.SetValue(2, 6);
  s.UpdateWindow();
  rx::recordedpicture::ExpectRecordedPicture(s.GetSafeHwnd(), "effectui/tests", "hv-status-text-and-stretch");
  s.Reset();
  s.UpdateWindow();
  rx::recordedpicture::ExpectRecordedPicture(s.GetSafeHwnd(), "effectui/tests", "hv-status-reset");
  s.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace

namespace {

// A growing position adds only its new columns; anything else repaints.
TEST_F(HvStatusWindow, AGrowingPositionPaintsOnlyItsNewColumns) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
  HV_Status s;
  ASSERT_TRUE(s.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &parent, 1));
  s.SetRange(0, 100);
  s.SetColors(RGB(0, 0, 0), RGB(255, 0, 0), RGB(224, 224, 224));
  struct Step {
    int pos, end;
    bool full;
    int first, last;
  };
  const Step steps[] = {
      {10, -1, true, 0, 19},       // the first paint draws all
      {25, -1, false, 20, 49},     // grown: the new columns only
      {25, -1, false, 0, -1},      // unchanged: nothing new
      {20, -1, true, 0, 39},       // smaller: everything again
      {30, 60, true, 60, 119},     // a marked stretch: from the position to the mark
      {40, -1, true, 0, 79},       // after a stretch the bar is drawn whole
      {50, 50, true, 100, 100},    // a mark at the position: one column, drawn whole
      {0, 50, true, 0, 99},        // a stretch from the range's bottom
      {100, -1, true, 0, 199},     // the whole bar at the range's top
      {100, 100, true, 199, 199},  // a mark at the top: the last column
      {0, 0, true, 0, 0},          // a mark at the bottom: the first column
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.pos);
    s.SetPos(st.pos, st.end);
    rx::ui::testing::Pump();
    EXPECT_EQ(s.LastPaintFull(), st.full);
    EXPECT_EQ(s.LastPaintFirst(), st.first);
    EXPECT_EQ(s.LastPaintLast(), st.last);
  }
  // The bar is drawn exclusive-or over the background: red on light grey
  // becomes red's NOT-XOR, which keeps text under it readable.
  s.SetPos(50, -1);
  s.Invalidate(FALSE);  // a paint of the whole control, not of a new position
  rx::ui::testing::Pump();
  EXPECT_TRUE(s.LastPaintFull());
  const QImage shot = rx::ui::testing::Snapshot(s.GetSafeHwnd());
  EXPECT_EQ(rx::ui::testing::PixelAt(shot, 150, 10), RGB(224, 224, 224));
  EXPECT_NE(rx::ui::testing::PixelAt(shot, 50, 10), RGB(224, 224, 224));
  s.Reset();
  EXPECT_EQ(s.Text(), "");
  s.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
