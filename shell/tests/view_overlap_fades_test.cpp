// Overlapping objects in an arrangement's window: the later object plays
// silence, so the earlier one's waveform shows through the overlap up to
// its visible end, and the window shows where each crossfade mode ends it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/project/viewmap.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/testing/harness.h"
#include "shell/tests/project_frame_fixture.h"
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

}  // namespace
}  // namespace rx
