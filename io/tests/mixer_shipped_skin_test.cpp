// The console as the program ships it ("mixer.ini" of data/bitmaps): what
// a strip shows is not covered by its neighbours. The volume fader's value
// box shows its whole text, the sign of a negative level included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/tests/project_test_util.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_gdi.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class MixerShippedSkinTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
    ui::testing::ResetEnvironment();
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    ForgetMixerPlacement();
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    ExitSctrl();
    ui::testing::DestroyAllWindows();
    ProjectTest::TearDown();
  }
  std::vector<ProjektInfo*> made_;
};

// Painted once as it is and once with every other control of the strip
// hidden: inside the value box the two pictures are the same, whatever
// level the fader shows.
TEST_F(MixerShippedSkinTest, NoControlDrawsOverTheFadersValueBox) {
  ProjektInfo* arr = Arrangement("skin", 2);
  made_.push_back(arr);
  HWND frame = OpenProjectMixerFrame(arr, std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/", nullptr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  m->window.sw_zoom_mode = 0;
  SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(&m->window, 200, 0, 0));
  ASSERT_NE(fader, nullptr);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  RECT outer{};
  GetWindowRect(frame, &outer);
  const int ox = origin.x - outer.left, oy = origin.y - outer.top;
  const QRect box(ox + fader->sc_rect.left + fader->sc_value_box[0], oy + fader->sc_rect.top + fader->sc_value_box[1],
                  fader->sc_value_box[2], fader->sc_value_box[3]);
  ASSERT_GT(box.width(), 0);
  for (double db : {-12.5, 0.0, 6.0}) {
    SCOPED_TRACE(db);
    fader->sc_value = DbToFaderPosition(db);
    for (SctrlControl* c = m->strips[0]->sc_children ? m->strips[0]->sc_children->first : nullptr; c; c = c->sc_next)
      if (c != fader) c->sc_state |= SCTRL_STATE_VISIBLE;
    m->window.sw_redraw_all = 1;
    InvalidateRect(frame, nullptr, TRUE);
    ui::testing::Pump();
    const QImage whole = ui::testing::Snapshot(frame);
    for (SctrlControl* c = m->strips[0]->sc_children ? m->strips[0]->sc_children->first : nullptr; c; c = c->sc_next)
      if (c != fader) c->sc_state &= ~SCTRL_STATE_VISIBLE;
    m->window.sw_redraw_all = 1;
    InvalidateRect(frame, nullptr, TRUE);
    ui::testing::Pump();
    const QImage alone = ui::testing::Snapshot(frame);
    int differing = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        differing += ui::testing::PixelAt(whole, x, y) != ui::testing::PixelAt(alone, x, y);
    EXPECT_EQ(differing, 0) << "pixels of the value box that another control paints";
  }
}

// The tail's buttons say what they do in full: every label ends inside the
// window, in the font the console paints it with.
TEST_F(MixerShippedSkinTest, TheTailsLabelsEndInsideTheWindow) {
  ProjektInfo* arr = Arrangement("tail", 2);
  made_.push_back(arr);
  HWND frame = OpenProjectMixerFrame(arr, std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/", nullptr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ui::testing::Pump();
  HDC dc = GetDC(frame);
  ASSERT_NE(dc, nullptr);
  int labels = 0;
  for (SctrlControl* c = m->tail.sc_children ? m->tail.sc_children->first : nullptr; c; c = c->sc_next) {
    if (!c->sc_text[0]) continue;
    if (HFONT font = SctrlGetFont(m->window.sw_font[0])) SelectObject(dc, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, c->sc_text, int(std::strlen(c->sc_text)), &size));
    EXPECT_LE(c->sc_rect.left + c->sc_text_dx + size.cx, m->window.sc_width) << c->sc_text;
    ++labels;
  }
  ReleaseDC(frame, dc);
  EXPECT_GT(labels, 20);
}

}  // namespace
}  // namespace rx
