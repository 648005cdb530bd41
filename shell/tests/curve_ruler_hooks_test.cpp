// The ruler strip of a curve window worked through the hooks the shell
// installs: a press on a marker's flag drags the marker over the window's
// own stretch of time, a press beside it sets the cursor, and only the
// strip's rows hit a marker.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "effectui/curves/hv_freehand_ruler.h"
#include "engine/core/lists.h"
#include "engine/output/play_range.h"
#include "engine/services/edit_markers.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/curve_ruler_hooks.h"
#include "shell/view/ruler_scale.h"

namespace rx {
namespace {

class CurveRulerHooks : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    InstallCurveRulerHooks();
  }
  void TearDown() override {
    SetFreehandRulerHooks({});
    ProjectTest::TearDown();
  }
};

// 1000 columns from x 20 over 100000 samples from 300000 on: 100 samples a
// column, the strip's rows above row 0.
constexpr FreehandRulerSpan kSpan{20, 1000, 300000, 400000};
int ColumnOf(int64_t position) { return kSpan.left + static_cast<int>((position - kSpan.first) / 100); }

// The marker and the cursor land under the pointer, as on the
// arrangement's ruler: the cursor goes along with a dragged marker.
TEST_F(CurveRulerHooks, APressOnAMarkerDragsItAndOneBesideSetsTheCursor) {
  const struct Case {
    const char* what;
    int press, move;
    bool grabbed;
  } cases[] = {
      {"on the flag", ColumnOf(320000) + 2, ColumnOf(350000), true},
      {"within its reach", ColumnOf(320000) - 4, ColumnOf(330000), true},
      {"beside it", ColumnOf(370000), ColumnOf(380000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("ruler", 1, 44100, 1000000);
    ASSERT_NE(arr, nullptr);
    ASSERT_NE(AddNamedMarker(arr, "C", 320000, nullptr, 1), nullptr);
    (void)SetCursorPosition(arr, 310000, 0, 0);
    const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
    ASSERT_TRUE(hooks.press && hooks.track && hooks.release);
    EXPECT_EQ(hooks.press(arr, c.press, -10, 0, kSpan), 1);
    hooks.track(arr, (c.press + c.move) / 2, -10, MK_LBUTTON, kSpan);
    hooks.track(arr, c.move, -10, MK_LBUTTON, kSpan);
    hooks.release(arr, c.move, -10, 0, kSpan);
    const int64_t under = kSpan.first + static_cast<int64_t>(c.move - kSpan.left) * 100;
    const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arr->pi_Markers[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ListNextAs(m), nullptr) << "one marker, moved, not a second one";
    EXPECT_NEAR(static_cast<double>(m->ml_Position), c.grabbed ? static_cast<double>(under) : 320000.0, 100.0);
    EXPECT_NEAR(static_cast<double>(GetCursorPosition(arr)), static_cast<double>(under), 100.0);
    // The next press starts afresh: a marker grabbed before is not dragged.
    EXPECT_EQ(hooks.press(arr, ColumnOf(390000), -10, 0, kSpan), 1);
    hooks.track(arr, ColumnOf(395000), -10, MK_LBUTTON, kSpan);
    hooks.release(arr, ColumnOf(395000), -10, 0, kSpan);
    EXPECT_NEAR(static_cast<double>(m->ml_Position), c.grabbed ? static_cast<double>(under) : 320000.0, 100.0);
  }
}

TEST_F(CurveRulerHooks, OnlyTheStripsRowsOverAFlagHitAMarker) {
  ProjektInfo* arr = Arrangement("ruler", 1, 44100, 1000000);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(AddNamedMarker(arr, "C", 320000, nullptr, 1), nullptr);
  // A marker outside the stretch shown is never hit.
  ASSERT_NE(AddNamedMarker(arr, "C", 450000, nullptr, 1), nullptr);
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  ASSERT_TRUE(hooks.hitTest);
  const struct {
    int x, y, hit;
  } cases[] = {
      {ColumnOf(320000), -5, kRulerMarkerEdge},
      {ColumnOf(320000) + 5, -1, kRulerMarkerEdge},
      {ColumnOf(320000) + 6, -5, -1},
      {ColumnOf(320000), 0, -1},  // the plot's first row
      {ColumnOf(360000), -5, -1},
      {kSpan.left + kSpan.width, -5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(hooks.hitTest(arr, c.x, c.y, kSpan), c.hit);
  }
  EXPECT_EQ(CurveRulerMarkerAt(arr, FreehandRulerSpan{}, 0), nullptr) << "an empty span shows nothing";
}

// The marked range's edges in the strip: one within reach is grabbed and
// follows the pointer (the range kept, not given up for the cursor); past
// the other edge the range turns round; a press inside sets the cursor.
// Only then does the strip show the sizing cursor over an edge.
TEST_F(CurveRulerHooks, ARangeEdgeInTheStripIsDraggedAndThePressBetweenSetsTheCursor) {
  const struct Case {
    const char* what;
    int press, move;
    int64_t left, right;  // the range after the release
    int hit;              // the hit test at the press
  } cases[] = {
      {"the right edge out", ColumnOf(340000) + 3, ColumnOf(360000), 320000, 360000, kRulerRangeEdge},
      {"the left edge in", ColumnOf(320000) - 4, ColumnOf(330000), 330000, 340000, kRulerRangeEdge},
      {"the left edge past the right", ColumnOf(320000), ColumnOf(350000), 340000, 350000, kRulerRangeEdge},
      {"between them", ColumnOf(330000), ColumnOf(330000), 330000, 330000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("ruler", 1, 44100, 1000000);
    ASSERT_NE(arr, nullptr);
    arr->pi_RangeInfo.ri_Left = 320000;
    arr->pi_RangeInfo.ri_Right = 340000;
    const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
    ASSERT_TRUE(hooks.press && hooks.track && hooks.release && hooks.hitTest && hooks.rangeEdgesMovable);
    EXPECT_EQ(hooks.hitTest(arr, c.press, -10, kSpan), c.hit);
    EXPECT_TRUE(hooks.rangeEdgesMovable(arr));
    EXPECT_EQ(hooks.press(arr, c.press, -10, 0, kSpan), 1);
    hooks.track(arr, (c.press + c.move) / 2, -10, MK_LBUTTON, kSpan);
    hooks.track(arr, c.move, -10, MK_LBUTTON, kSpan);
    hooks.release(arr, c.move, -10, 0, kSpan);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Left), static_cast<double>(c.left), 100.0);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Right), static_cast<double>(c.right), 100.0);
    // The next press between the edges sets the cursor: no edge is held.
    const int64_t before = arr->pi_RangeInfo.ri_Left;
    EXPECT_EQ(hooks.press(arr, ColumnOf(390000), -10, 0, kSpan), 1);
    hooks.release(arr, ColumnOf(390000), -10, 0, kSpan);
    EXPECT_NE(arr->pi_RangeInfo.ri_Left, before);
    EXPECT_EQ(arr->pi_RangeInfo.ri_Left, arr->pi_RangeInfo.ri_Right);
  }
  EXPECT_EQ(CurveRulerRangeEdgeAt(nullptr, kSpan, 0), 0);
  // An edge reaches 5 columns to either side, not 6; an edge at the span's
  // last position still shows, one past it does not.
  ProjektInfo* arr = Arrangement("reach", 1, 44100, 1000000);
  ASSERT_NE(arr, nullptr);
  const struct {
    const char* what;
    int64_t left, right;
    int x;
    int hit;
  } reach[] = {
      {"5 right of the right edge", 320000, 340000, ColumnOf(340000) + 5, kRulerRangeEdge},
      {"6 right of the right edge", 320000, 340000, ColumnOf(340000) + 6, -1},
      {"5 left of the left edge", 320000, 340000, ColumnOf(320000) - 5, kRulerRangeEdge},
      {"6 left of the left edge", 320000, 340000, ColumnOf(320000) - 6, -1},
      {"an edge at the span's end", 320000, 400000, ColumnOf(400000), kRulerRangeEdge},
      {"an edge a sample past it", 320000, 400001, ColumnOf(400000), -1},
      {"an edge at the span's start", 300000, 340000, ColumnOf(300000), kRulerRangeEdge},
      {"an edge a sample before it", 299999, 340000, ColumnOf(300000), -1},
  };
  for (const auto& c : reach) {
    SCOPED_TRACE(c.what);
    arr->pi_RangeInfo.ri_Left = c.left;
    arr->pi_RangeInfo.ri_Right = c.right;
    EXPECT_EQ(GetFreehandRulerHooks().hitTest(arr, c.x, -10, kSpan), c.hit);
  }
}

// A grabbed edge goes where the release happens, also when the pointer
// moved on after the last move, and is let go there: a move after the
// release leaves the range alone.
TEST_F(CurveRulerHooks, TheReleasePlacesTheGrabbedEdgeAndLetsItGo) {
  const struct Case {
    const char* what;
    int press, move, release;
    int64_t left, right;  // the range after the release
  } cases[] = {
      {"the left edge", ColumnOf(320000), ColumnOf(325000), ColumnOf(330000), 330000, 340000},
      {"the right edge", ColumnOf(340000), ColumnOf(350000), ColumnOf(360000), 320000, 360000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("release", 1, 44100, 1000000);
    ASSERT_NE(arr, nullptr);
    arr->pi_RangeInfo.ri_Left = 320000;
    arr->pi_RangeInfo.ri_Right = 340000;
    const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
    ASSERT_TRUE(hooks.press && hooks.track && hooks.release);
    EXPECT_EQ(hooks.press(arr, c.press, -10, 0, kSpan), 1);
    hooks.track(arr, c.move, -10, MK_LBUTTON, kSpan);
    hooks.release(arr, c.release, -10, 0, kSpan);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Left), static_cast<double>(c.left), 100.0);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Right), static_cast<double>(c.right), 100.0);
    hooks.track(arr, ColumnOf(380000), -10, MK_LBUTTON, kSpan);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Left), static_cast<double>(c.left), 100.0);
    EXPECT_NEAR(static_cast<double>(arr->pi_RangeInfo.ri_Right), static_cast<double>(c.right), 100.0);
  }
}

// The strip's first label, the 0 at its left edge, starts right of the
// columns the dialog's edge lays over the window, whole; the others stand
// at their places.
TEST_F(CurveRulerHooks, TheStripsFirstLabelStartsRightOfTheCoveredColumns) {
  ProjektInfo* arr = Arrangement("ruler", 1, 44100, 1000000);
  ASSERT_NE(arr, nullptr);
  const FreehandRulerHooks& hooks = GetFreehandRulerHooks();
  ASSERT_TRUE(hooks.draw);
  constexpr int kW = 600, kH = 24;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  const RECT strip{0, 0, kW, kH};
  HBRUSH black = ::CreateSolidBrush(0);
  ::FillRect(dc, &strip, black);
  ::DeleteObject(black);
  const FreehandRulerSpan span{0, kW, 0, 600000};
  hooks.draw(arr, dc, strip, span);
  // The labels' rows, above the ticks (6 rows up from the foot), in the
  // ruler's label colour.
  constexpr COLORREF kLabel = 0xEBEBEB;
  int first = -1, lit = 0;
  for (int x = 0; x < kW && first < 0; ++x)
    for (int y = 0; y < kH - 7; ++y)
      if (::GetPixel(dc, x, y) == kLabel) {
        first = x;
        break;
      }
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < kH - 7; ++y) lit += ::GetPixel(dc, x, y) == kLabel;
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  EXPECT_GE(first, kOwnDcLabelInset) << "the 0 would be cut by the dialog's edge";
  EXPECT_LE(first, kOwnDcLabelInset + 2);
  EXPECT_GT(lit, 5) << "the 0 is drawn";
}

}  // namespace
}  // namespace rx
