// Overlapping objects in an arrangement's window: the later object plays
// silence, so the earlier one's waveform shows through the overlap up to
// its visible end, and the window shows where each crossfade mode ends it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/project/viewmap.h"
#include "engine/core/records.h"
#include "engine/services/automation_store.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/view_options.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/view_draw.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

class ViewOverlapFadesTest : public ProjectFrameTest {
 protected:
  ViewOverlapFadesTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
};

TEST_F(ViewOverlapFadesTest, TheEarlierObjectShowsUpToItsEffectiveEnd) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t fadeIn, fadeOut;  // the later object's
    int64_t end;              // the earlier's effective end, by hand
  };
  // The earlier object 1000 .. 17000 plays a loud sine, the later one from
  // 12000 on silence: 5000 of overlap.
  const Case cases[] = {
      // Ends where the later's fade-in of 2000 ends.
      {"fade-in of 2000", kObjectAutoCrossfade, 2000, 0, 14000},
      // No fade-in of its own: the whole overlap.
      {"no fade-in", kObjectAutoCrossfade, 0, 0, 17000},
      // Alternative mode: the later (to 28000) begins its fade-out of
      // 13000 at 15000; there the earlier ends, without a fade-out.
      {"alternative mode", kObjectAutoCrossfade | 0x80000000u, 4000, 13000, 15000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("overlap-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    projecttest::FillMonoWave(wave, 40000, [](int64_t i) { return i < 20000 ? 24000 * std::sin(i * 0.05) : 0; });
    ProjektInfo* vip = Arrangement(("overlap-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* earlier = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    PlayListEntry* later = edittest::PlaceObject(vip, wave, 0, 12000, 20000, 36000, false);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    later->ple_Flags |= c.flags;
    later->ple_FadeIn = c.fadeIn;
    later->ple_FadeOut = c.fadeOut;
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ui::testing::Pump();
    const QImage whole = ui::testing::Snapshot(view->m_hWnd);
    RECT window{};
    ::GetWindowRect(view->m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    if (n == 3) ui::testing::SaveSnapshot(whole, "overlap-alternative");
    EXPECT_EQ(earlier->ple_EffEndZeit, c.end);
    const ViewMapping& lane = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    // Object waves are shades of blue; the silent later object draws its
    // centre line only.
    const int row = lane.vm_Y0 + lane.vm_Height / 2 + 2;
    const int from = PositionToPixel(&lane, 12000), to = PositionToPixel(&lane, 17000);
    int lastLoud = -1;
    for (int x = from + 1; x <= to + 3; ++x) {
      if ((ui::testing::PixelAt(whole, x + dx, row + dy) >> 16) == 0xFF) {
        lastLoud = x;
      }
    }
    const int expectedEnd = PositionToPixel(&lane, c.end);
    EXPECT_NEAR(lastLoud, expectedEnd, 4) << "from " << from << " to " << to;
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// The last column right of `from` where an object's loud waveform (blue at
// full strength) crosses `row`; -1 when none does.
int LastLoudColumn(const QImage& image, int dx, int dy, int row, int from, int to) {
  int last = -1;
  for (int x = from; x <= to; ++x) {
    if ((ui::testing::PixelAt(image, x + dx, row + dy) >> 16) == 0xFF) last = x;
  }
  return last;
}

class ViewOverlapShapesTest : public ViewOverlapFadesTest {
 protected:
  struct Drawn {
    QImage image;
    int dx = 0, dy = 0;
    ViewMapping lane{};
  };
  // The arrangement drawn with the view option set's first word or-ed
  // with `options`, which are taken off again afterwards.
  Drawn Draw(ProjektInfo* vip, uint32_t options) {
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    uint32_t& words = ViewOptionWords()[std::clamp(vip->pi_ViewOptionSet, 0, kViewOptionSetCount - 1)];
    const uint32_t saved = words;
    words |= options;
    Drawn d;
    CVel4View* view = ShowProjectInWindow(vip);
    if (view == nullptr) {
      words = saved;
      return d;
    }
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ui::testing::Pump();
    d.image = ui::testing::Snapshot(view->m_hWnd);
    words = saved;
    RECT window{};
    ::GetWindowRect(view->m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    d.dx = origin.x - window.left;
    d.dy = origin.y - window.top;
    d.lane = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    return d;
  }
  void TearDown() override {
    CloseAllProjekte(0);
    ui::testing::Pump();
    ViewOverlapFadesTest::TearDown();
  }
};

// Where the earlier of two overlapping objects stops showing. The earlier
// object 1000 .. 17000 plays a loud sine, the later one from 12000 to 28000
// silence, so the last loud column is the earlier's visible end.
TEST_F(ViewOverlapShapesTest, TheVisibleEndFollowsTheCrossfadeMode) {
  struct Case {
    const char* name;
    bool alone;         // no later object at all
    uint32_t flags;     // the later object's
    int32_t fadeIn, fadeOut;
    uint32_t options;   // view option bits added
    int64_t effEnd;     // the earlier's effective end, by hand
    int64_t visibleEnd; // where its waveform stops, by hand
  };
  constexpr uint32_t kAuto = kObjectAutoCrossfade, kAlternative = kObjectAutoCrossfade | 0x80000000u;
  const Case cases[] = {
      // No next object: its own end.
      {"alone", true, 0, 0, 0, 0, 17000, 17000},
      // A plain overlap cuts it at the later's start.
      {"plain overlap", false, 0, 500, 0, 0, 12000, 12000},
      // Auto crossfade: the later's start plus its fade-in of 1500.
      {"auto crossfade", false, kAuto, 1500, 0, 0, 13500, 13500},
      // Alternative mode: the later's fade-out of 13000 begins at 15000,
      // the earlier ends there, although the later's fade-in of 1000 ends at
      // 13000 already.
      {"alternative mode", false, kAlternative, 1000, 13000, 0, 15000, 15000},
      // Filled boxes: the later object's background stays out of the
      // crossfade and leaves the earlier's waveform in it.
      {"auto crossfade, filled", false, kAuto, 3000, 0, kViewOptFilledObjects, 15000, 15000},
      {"alternative mode, filled", false, kAlternative, 1000, 13000, kViewOptFilledObjects, 15000, 15000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("shape-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    projecttest::FillMonoWave(wave, 40000, [](int64_t i) { return i < 20000 ? 24000 * std::sin(i * 0.05) : 0; });
    ProjektInfo* vip = Arrangement(("shape-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* earlier = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    ASSERT_NE(earlier, nullptr);
    if (!c.alone) {
      PlayListEntry* later = edittest::PlaceObject(vip, wave, 0, 12000, 20000, 36000, false);
      ASSERT_NE(later, nullptr);
      later->ple_Flags |= c.flags;
      later->ple_FadeIn = c.fadeIn;
      later->ple_FadeOut = c.fadeOut;
    }
    const Drawn d = Draw(vip, c.options);
    ASSERT_FALSE(d.image.isNull());
    if (n == 6) ui::testing::SaveSnapshot(d.image, "overlap-alternative-filled");
    EXPECT_EQ(earlier->ple_EffEndZeit, c.effEnd);
    const int row = d.lane.vm_Y0 + d.lane.vm_Height / 2 + 2;
    const int from = PositionToPixel(&d.lane, 11000), to = PositionToPixel(&d.lane, 18000);
    EXPECT_NEAR(LastLoudColumn(d.image, d.dx, d.dy, row, from, to), PositionToPixel(&d.lane, c.visibleEnd), 2);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// Crossfade hatching leaves every other column of the overlap to the
// earlier object, and only as far as the earlier object is drawn. Here the
// earlier one (1000 .. 17000) is silent and the later one (from 12000) loud,
// its fade-in of 2000 ending the earlier at 14000.
TEST_F(ViewOverlapShapesTest, HatchingEndsAtTheEarlierObjectsEffectiveEnd) {
  ProjektInfo* wave = Wave("hatch-src", 40000);
  ASSERT_NE(wave, nullptr);
  projecttest::FillMonoWave(wave, 40000, [](int64_t i) { return i < 20000 ? 24000 * std::sin(i * 0.05) : 0; });
  ProjektInfo* vip = Arrangement("hatch-arr", 1, 44100, 40000);
  PlayListEntry* earlier = edittest::PlaceObject(vip, wave, 0, 1000, 20000, 36000, false);
  PlayListEntry* later = edittest::PlaceObject(vip, wave, 0, 12000, 0, 16000, false);
  ASSERT_NE(earlier, nullptr);
  ASSERT_NE(later, nullptr);
  later->ple_Flags |= kObjectAutoCrossfade;
  later->ple_FadeIn = 2000;
  const Drawn d = Draw(vip, kViewOptCrossfadeHatching);
  ASSERT_FALSE(d.image.isNull());
  ui::testing::SaveSnapshot(d.image, "overlap-hatching");
  ASSERT_EQ(earlier->ple_EffEndZeit, 14000);
  const int row = d.lane.vm_Y0 + d.lane.vm_Height / 2 + 2;
  auto loud = [&](int x) { return (ui::testing::PixelAt(d.image, x + d.dx, row + d.dy) >> 16) == 0xFF; };
  // Past the earlier's effective end every column of the later shows.
  const int pastFrom = PositionToPixel(&d.lane, 14000) + 2, pastTo = PositionToPixel(&d.lane, 17000) + 2;
  ASSERT_LT(pastFrom, pastTo);
  int missing = 0;
  for (int x = pastFrom; x <= pastTo; ++x) missing += loud(x) ? 0 : 1;
  EXPECT_EQ(missing, 0) << "columns " << pastFrom << " .. " << pastTo;
  // Inside the crossfade, columns of the later are left out.
  int gaps = 0;
  for (int x = PositionToPixel(&d.lane, 13000); x < PositionToPixel(&d.lane, 14000) - 1; ++x) gaps += loud(x) ? 0 : 1;
  EXPECT_GT(gaps, 0);
}

// Filled boxes: the strip of a crossfade, from the later object's start to
// the earlier one's visible end, takes the later object's colours (cut,
// not rounded, from its top colour to its bottom one down the lane), or
// the flag colour flat while the later object's lane 10 holds a curve. The
// earlier object keeps its own colours before the strip.
TEST_F(ViewOverlapShapesTest, ACrossfadeStripInFilledBoxesTakesTheNextObjectsColours) {
  struct Case {
    const char* name;
    bool flagLane;
    COLORREF top, bottom;  // the strip's colours, by hand
  };
  // The later object's colour (40, 200, 100): 32 darker at the top, 32
  // lighter at the bottom.
  const Case cases[] = {
      {"the next object's gradient", false, RGB(8, 168, 68), RGB(72, 232, 132)},
      {"the next object flagged", true, RGB(202, 255, 17), RGB(202, 255, 17)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("strip-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* vip = Arrangement(("strip-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* earlier = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    PlayListEntry* later = edittest::PlaceObject(vip, wave, 0, 12000, 20000, 36000, false);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    earlier->ple_Colour = RGB(200, 60, 60);
    later->ple_Colour = RGB(40, 200, 100);
    later->ple_Flags |= kObjectAutoCrossfade;
    later->ple_FadeIn = 3000;
    if (c.flagLane) {
      RubberBand* lane = FindAutomationLane(later, 10, true);
      ASSERT_NE(lane, nullptr);
      lane->laneFlags |= kLaneFlagged;
    }
    const Drawn d = Draw(vip, kViewOptFilledObjects);
    ASSERT_FALSE(d.image.isNull());
    if (n == 1) ui::testing::SaveSnapshot(d.image, "overlap-strip-filled");
    ASSERT_EQ(earlier->ple_EffEndZeit, 15000);
    const int top = d.lane.vm_Y0, height = d.lane.vm_Height;
    ASSERT_GT(height, 20);
    // Row y of a gradient from `a` to `b` over the lane, each component
    // a + (b - a) * t with t = (y - top) / height, cut or rounded.
    auto gradient = [&](COLORREF a, COLORREF b, int y, bool cut) {
      COLORREF out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        const float v = static_cast<float>(static_cast<double>(y - top) / height * (cb - ca));
        out |= static_cast<COLORREF>(ca + static_cast<int>(cut ? std::trunc(v) : std::round(v))) << shift;
      }
      return out;
    };
    // Curves, gain lines, the centre line and the labels cross some rows
    // of a column; most rows show the background.
    auto matchingRows = [&](int x, COLORREF a, COLORREF b, bool cut) {
      int rows = 0;
      for (int y = top; y < top + height; ++y) {
        rows += ui::testing::PixelAt(d.image, x + d.dx, y + d.dy) == gradient(a, b, y, cut) ? 1 : 0;
      }
      return rows;
    };
    const int strip = (PositionToPixel(&d.lane, 12000) + PositionToPixel(&d.lane, 15000)) / 2;
    EXPECT_GT(matchingRows(strip, c.top, c.bottom, true), height * 2 / 3) << "column " << strip;
    const int own = PositionToPixel(&d.lane, 6000);
    EXPECT_GT(matchingRows(own, RGB(168, 28, 28), RGB(232, 92, 92), false), height * 2 / 3) << "column " << own;
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
