// The console as the program ships it ("mixer.ini" of data/bitmaps): what
// a strip shows is not covered by its neighbours. The volume fader's value
// box shows its whole text, the sign of a negative level included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/records.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/skin_description.h"
#include "io/tests/sctrl_test_util.h"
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
    // The console opens where the last one closed: another test's console
    // may have left its place and size behind.
    ForgetMixerPlacement();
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
  // The console of a new arrangement of `tracks` tracks (stereo ones on
  // request) on the shipped skin, in its frame.
  ProjectMixer* OpenConsole(const char* name, int tracks, bool stereo, HWND* frame) {
    ProjektInfo* arr = Arrangement(name, tracks);
    if (!arr) return nullptr;
    made_.push_back(arr);
    if (stereo)
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) t->si_Channels = 2;
    *frame = OpenProjectMixerFrame(arr, std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/", nullptr);
    return *frame ? GetProjectMixer(arr) : nullptr;
  }
  // Where the frame's client area starts in its snapshot.
  static QPoint ClientOrigin(HWND frame) {
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    RECT outer{};
    GetWindowRect(frame, &outer);
    return QPoint(origin.x - outer.left, origin.y - outer.top);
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
  const int ox = ClientOrigin(frame).x(), oy = ClientOrigin(frame).y();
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

// A strip's meters show a track's level at every scale of the window: the
// window scaled down lays them out on the coarser scale, so that a segment
// keeps some height after scaling and the lit ones can be seen.
TEST_F(MixerShippedSkinTest, AStripsMetersShowTheLevelAtEveryScale) {
  HWND frame = nullptr;
  ProjectMixer* m = OpenConsole("meters", 2, true, &frame);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(SctrlFindControl(m->strips[0].get(), 220, 0, 1), nullptr);
  MixerMeterSet* set = GetMixerMeterSet(m->project, false);
  ASSERT_NE(set, nullptr);
  int32_t now = 5000;
  SetMixerMeterClock([&] { return now; });
  const struct {
    double scale;
    int segments;
  } cases[] = {{1.0, kMixerMeterSegments}, {0.75, kMixerMeterSegmentsScaled}, {0.5, kMixerMeterSegmentsScaled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    m->window.sw_scale_x = m->window.sw_scale_y = c.scale;
    // Half of full scale on the left of a stereo track, nothing on the
    // right.
    TrackMixExtension* e = GetTrackMixExtension(ListFirstAs<SampleInfo>(&m->project->pi_Samples), 1);
    ASSERT_NE(e, nullptr);
    ResetMixerMeters(*set, true);
    e->peakLeft[0] = 16384;
    e->peakRight[0] = 0;
    ASSERT_GT(TickMixerMeters(m, true, now += 30), 0);
    m->window.sw_redraw_all = 1;
    InvalidateRect(frame, nullptr, TRUE);
    ui::testing::Pump();
    EXPECT_EQ(set->tracks[0].channel[0].record.segmentCount, c.segments);
    const int ox = ClientOrigin(frame).x(), oy = ClientOrigin(frame).y();
    const QImage shot = ui::testing::Snapshot(frame);
    // The lit segments of the lower scale: green and the low blue.
    auto litPixels = [&](int column) {
      const SctrlControl* mc = SctrlFindControl(m->strips[0].get(), 220, 0, column);
      int lit = 0;
      for (int y = int(mc->sc_rect.top * c.scale); y < int(mc->sc_rect.bottom * c.scale); ++y)
        for (int x = int(mc->sc_rect.left * c.scale); x < int(mc->sc_rect.right * c.scale); ++x) {
          const COLORREF px = ui::testing::PixelAt(shot, ox + x, oy + y);
          lit += px == 0x00FF00u || px == 0xF0D296u;
        }
      return lit;
    };
    // Silence lights the lowest segment alone.
    const int left = litPixels(0), right = litPixels(1);
    EXPECT_GT(left, 0) << "the left meter shows the level";
    EXPECT_GT(left, 4 * right) << "the right one shows silence";
  }
  SetMixerMeterClock(nullptr);
}

// The meter timer draws only the segments of the shown meters whose state
// changed, straight into the frame: after a run of ticks with moving levels
// the console shows what a full repaint of the window shows, pixel for
// pixel, also after a paint that reached only part of a meter while its
// level had fallen.
TEST_F(MixerShippedSkinTest, MeterTicksLeaveTheFrameAsAFullRepaintPaintsIt) {
  HWND frame = nullptr;
  ProjectMixer* m = OpenConsole("ticks", 4, true, &frame);
  ASSERT_NE(m, nullptr);
  ProjektInfo* arr = m->project;
  MixerMeterSet* set = GetMixerMeterSet(arr, false);
  ASSERT_NE(set, nullptr);
  int32_t now = 5000;
  SetMixerMeterClock([&] { return now; });
  auto levels = [&](int run) {
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t), ++index) {
      TrackMixExtension* e = GetTrackMixExtension(t, 1);
      // Below full scale: a clip would light the strip's lamp, which is
      // not the meters' to draw.
      e->peakLeft[0] = run < 0 ? 0 : (index * 7919 + run * 5003) % 30000;
      e->peakRight[0] = run < 0 ? 0 : 30000 - e->peakLeft[0];
    }
  };
  auto repaint = [&] {
    m->window.sw_redraw_all = 1;
    InvalidateRect(frame, nullptr, TRUE);
    ui::testing::Pump();
    return ui::testing::Snapshot(frame);
  };
  auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  for (const double scale : {1.0, 0.5}) {
    SCOPED_TRACE(scale);
    m->window.sw_scale_x = m->window.sw_scale_y = scale;
    (void)repaint();
    for (int run = 0; run < 12; ++run) {
      levels(run);
      (void)TickMixerMeters(m, true, now += kMixerMeterTickMs);
      ui::testing::Pump();
    }
    const QImage ticked = ui::testing::Snapshot(frame);
    EXPECT_EQ(differing(ticked, repaint()), 0) << "pixels the ticks left otherwise than a repaint paints them";

    // Near full scale, then the level falls with no tick to draw it while a
    // paint reaches only the lower half of the first meter.
    levels(-1);
    for (MixerTrackMeters& t : set->tracks)
      for (MixerMeterChannel& c : t.channel) UpdateMixerMeterRecord(&c.record, 30000, now);
    (void)TickMixerMeters(m, true, now += kMixerMeterTickMs);
    ui::testing::Pump();
    for (MixerTrackMeters& t : set->tracks)
      for (MixerMeterChannel& c : t.channel) UpdateMixerMeterRecord(&c.record, -1, now + 3000);
    const SctrlControl* meter = SctrlFindControl(m->strips[0].get(), 220, 0, 0);
    ASSERT_NE(meter, nullptr);
    const int middle = (meter->sc_rect.top + meter->sc_rect.bottom) / 2;
    RECT lower{int(meter->sc_rect.left * scale), int(middle * scale), int(meter->sc_rect.right * scale),
               int(meter->sc_rect.bottom * scale)};
    InvalidateRect(frame, &lower, FALSE);
    ui::testing::Pump();
    (void)TickMixerMeters(m, true, now += 3000 + kMixerMeterTickMs);
    ui::testing::Pump();
    const QImage fallen = ui::testing::Snapshot(frame);
    EXPECT_EQ(differing(fallen, repaint()), 0) << "segments of the upper half still lit";
  }
  SetMixerMeterClock(nullptr);
}


// Each section switch of the tail, clicked in the shipped console, hides
// that section's controls of every strip (the EQ's with the FX section,
// which it follows, having no height of its own) and moves nothing else:
// the skin's sections share the strip's rows, so no section may move over
// another or above the strip. The console keeps its height; clicked again,
// every control is back where it was.
TEST_F(MixerShippedSkinTest, ASectionSwitchHidesItsControlsAndMovesNoOther) {
  const struct {
    const char* what;
    int button;
    std::vector<int> hidden;  // the visual groups whose controls go
  } cases[] = {
      {"AUX", 421, {1}},
      {"FX, the EQ with it", 422, {2, 6}},
      {"EQ", 429, {6}},
      {"inputs", 434, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND frame = nullptr;
    ProjectMixer* m = OpenConsole("sections", 4, false, &frame);
    ASSERT_NE(m, nullptr);
    m->window.sw_zoom_mode = 0;
    struct Seen {
      RECT rect;
      bool visible;
      int group;
    };
    auto look = [&] {
      std::map<const SctrlControl*, Seen> seen;
      for (auto& strip : m->strips)
        SctrlWalk(strip.get(), -1, [&](SctrlControl* k) {
          if (k != strip.get()) seen[k] = Seen{k->sc_rect, (k->sc_state & SCTRL_STATE_VISIBLE) != 0, std::abs(k->sc_group)};
          return false;
        });
      return seen;
    };
    const auto before = look();
    ASSERT_GT(before.size(), 40u);
    const int height = m->window.sw_size[1];
    SctrlControl* button = SctrlFindControl(&m->tail, c.button, kSctrlNoTrack, 0);
    ASSERT_NE(button, nullptr);
    const POINT at{(button->sc_rect.left + button->sc_rect.right) / 2, (button->sc_rect.top + button->sc_rect.bottom) / 2};
    ui::testing::Click(frame, at);
    ui::testing::Pump();
    const auto hidden = look();
    int gone = 0;
    for (const auto& [k, was] : before) {
      const Seen& now = hidden.at(k);
      const bool ofSection = std::find(c.hidden.begin(), c.hidden.end(), was.group) != c.hidden.end();
      EXPECT_EQ(now.rect.top, was.rect.top) << "control " << k->sc_id << " of group " << was.group << " moved";
      EXPECT_EQ(now.rect.left, was.rect.left) << "control " << k->sc_id;
      if (ofSection) {
        EXPECT_FALSE(now.visible) << "control " << k->sc_id << " of the hidden section is still shown";
        gone += was.visible;
      } else {
        EXPECT_EQ(now.visible, was.visible) << "control " << k->sc_id << " of group " << was.group;
      }
    }
    EXPECT_GT(gone, 0) << "the section had controls to hide";
    EXPECT_EQ(m->window.sw_size[1], height) << "no height of its own: the console keeps its height";
    ui::testing::Click(frame, at);
    ui::testing::Pump();
    const auto shown = look();
    for (const auto& [k, was] : before) {
      EXPECT_EQ(shown.at(k).rect.top, was.rect.top) << "control " << k->sc_id;
      EXPECT_EQ(shown.at(k).visible, was.visible) << "control " << k->sc_id << " of group " << was.group;
    }
    CloseProjectMixerFrame();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The designer's save (Ctrl+Home) of the shipped skin keeps the layout its
// window section gives: the console read again from the saved file has
// the same height, section widths and heights and slot counts. The whole
// file was rewritten from the controls once, and the console came back
// with the built-in layout (a master of 120 pixels, sections of 95 and 230).
TEST_F(MixerShippedSkinTest, TheDesignersSaveKeepsTheSkinsLayout) {
  const std::filesystem::path shipped = std::filesystem::path(RX_TEST_SOURCE_DIR) / "data" / "bitmaps";
  const std::filesystem::path skin = sctrltest::MakeTempFolder("shipped-skin-save");
  ASSERT_FALSE(skin.empty());
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    if (entry.is_regular_file() && (entry.path().extension() == ".bmp" || entry.path().filename() == "mixer.ini"))
      std::filesystem::copy_file(entry.path(), skin / entry.path().filename());
  ResetMixerLayout();
  ASSERT_EQ(LoadSkinDescription(nullptr, skin.string().c_str(), "mixer.ini", nullptr, 1), 1);
  const MixerLayout read = GetMixerLayout();

  ProjektInfo* arr = Arrangement("saved", 2);
  ASSERT_NE(arr, nullptr);
  made_.push_back(arr);
  ASSERT_NE(OpenProjectMixerFrame(arr, skin.string() + "/", nullptr), nullptr);
  ASSERT_TRUE(SaveMixerLayout(arr, (skin / "mixer.ini").string()));
  ResetMixerLayout();
  ASSERT_EQ(LoadSkinDescription(nullptr, skin.string().c_str(), "mixer.ini", nullptr, 1), 1);
  const MixerLayout& again = GetMixerLayout();
  const struct {
    const char* what;
    int32_t MixerLayout::*field;
  } fields[] = {{"mixer height", &MixerLayout::mixer_height}, {"master width", &MixerLayout::master_width},
                {"tail width", &MixerLayout::tail_width},     {"track width", &MixerLayout::track_width},
                {"master slots", &MixerLayout::visible_master_slots},
                {"track slots", &MixerLayout::visible_track_slots}};
  for (const auto& f : fields) EXPECT_EQ(again.*f.field, read.*f.field) << f.what;
  EXPECT_EQ(read.mixer_height, 660) << "the shipped skin's own height";
  for (int group : {1, 2}) EXPECT_EQ(again.section_height[group], read.section_height[group]) << "section " << group;
  std::error_code ec;
  std::filesystem::remove_all(skin, ec);
}

}  // namespace
}  // namespace rx
