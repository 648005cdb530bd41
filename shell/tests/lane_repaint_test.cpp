// Repainting one lane for a span of positions: only the lane whose section
// the span reaches is painted, as a full paint paints it, and nothing at
// all for a span outside the section; the pen repaints its lane as it
// draws instead of invalidating the whole window.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/project_shell.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/cursor.h"
#include "platform/ui/gdi/gdi.h"
#include "shell/services/view_options.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/arrangement_view_hooks.h"
#include "shell/view/position_marks.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

constexpr QRgb kScribble = 0xFFFF00FF;  // magenta, a colour no lane has

// The paints the view's window got while counted.
int g_paints = 0;
WNDPROC g_viewProc = nullptr;

LRESULT CountingViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) ++g_paints;
  return ::CallWindowProc(g_viewProc, hwnd, msg, wParam, lParam);
}

class LaneRepaintTest : public viewtest::ViewMouseTest {
 protected:
  // Counts the view's paints until the holder goes.
  struct PaintCounter {
    explicit PaintCounter(HWND w) : window(w) {
      g_paints = 0;
      g_viewProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingViewProc)));
    }
    ~PaintCounter() { (void)::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc)); }
    HWND window;
  };
  // The client area of the view as it stands, nothing repainted.
  static QImage ClientImage(const CVel4View* view) {
    const QImage whole = ut::Snapshot(view->m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(view->m_hWnd, &window);
    ::GetClientRect(view->m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  }
  static QImage FullPaint(CVel4View* view) {
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    return ClientImage(view);
  }
  // Paints the whole client area over in a colour of its own, straight
  // into the window, so that what a repaint touches shows.
  static void Scribble(const CVel4View* view) {
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    HDC dc = ::GetDC(view->m_hWnd);
    HBRUSH brush = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(view->m_hWnd, dc);
  }
  static bool Pending(const CVel4View* view) {
    RECT r{};
    return ::GetUpdateRect(view->m_hWnd, &r, FALSE) != FALSE;
  }
  static QRect LaneRect(const ViewMapping& m) { return QRect(m.vm_X0, m.vm_Y0, m.vm_Width, m.vm_Height); }
  // Whether every pixel of `r` in `image` has the scribble's colour.
  static bool AllScribbled(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        if (image.pixel(x, y) != kScribble) return false;
      }
    }
    return true;
  }
};

// Three tracks with an object each; a span repaints the middle track's
// lane: where it reaches the section the lane is painted as a full paint
// paints it, the others and the rulers stay as they were; outside the
// section nothing is painted. No repaint is left pending either way.
TEST_F(LaneRepaintTest, ASpanRepaintsOnlyItsLaneAndOnlyInTheSection) {
  ProjektInfo* vip = Arrangement("lanes", 3, 44100, 441000);
  ASSERT_NE(GetTrackByIndex(vip, 2), nullptr);
  ProjektInfo* src = Wave("src", 441000);
  for (int t = 0; t < 3; ++t) ASSERT_NE(edittest::PlaceObject(vip, src, t, 44100 * (t + 1), 0, 88200, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = Show(vip, 700, 420);
  ViewMapping* master = GetMasterMapping(vip, 0);
  master->vm_First = 44100;
  master->vm_Last = 220500;
  ApplyPaneSection(vip, 0, 0, 0);
  view->RunLayout();
  SampleInfo* middle = GetTrackByIndex(vip, 1);
  const ViewMapping& lane = middle->si_Views[0];
  const QRect upper = LaneRect(GetTrackByIndex(vip, 0)->si_Views[0]);
  const QRect lower = LaneRect(GetTrackByIndex(vip, 2)->si_Views[0]);
  const QRect own = LaneRect(lane);
  ASSERT_GT(own.height(), 20);
  const QRect ruler(own.left(), view->Layout().panes[0].top - kRulerHeight, own.width(), kRulerHeight - 1);
  const QImage painted = FullPaint(view);

  struct Case {
    const char* what;
    int64_t start, end;
    bool repaints;
  };
  const Case cases[] = {
      {"inside the section", 100000, 100010, true},
      {"across the section's start", 0, 44101, true},
      {"across the section's end", 220000, 300000, true},
      {"the whole project", 0, 441000, true},
      {"before the section", 0, 44100, false},
      {"after the section", 220500, 441000, false},
      {"an empty span inside", 100000, 100000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)FullPaint(view);
    Scribble(view);
    EXPECT_EQ(RedrawObjectsInRange(vip, middle, &lane, c.start, c.end), c.repaints);
    EXPECT_FALSE(Pending(view));
    const QImage after = ClientImage(view);
    EXPECT_TRUE(AllScribbled(after, upper)) << "the lane above is not touched";
    EXPECT_TRUE(AllScribbled(after, lower)) << "the lane below is not touched";
    EXPECT_TRUE(AllScribbled(after, ruler)) << "the ruler is not touched";
    if (c.repaints) {
      EXPECT_TRUE(after.copy(own) == painted.copy(own)) << "the lane as a full paint paints it";
      if (after.copy(own) != painted.copy(own)) {
        ut::SaveSnapshot(after, std::string("lane-repaint-") + std::to_string(&c - cases));
      }
    } else {
      EXPECT_TRUE(AllScribbled(after, own));
    }
  }
  // A mapping of another track's lane is not this track's: nothing.
  Scribble(view);
  EXPECT_FALSE(RedrawObjectsInRange(vip, middle, &GetTrackByIndex(vip, 0)->si_Views[0], 0, 441000));
  EXPECT_TRUE(AllScribbled(ClientImage(view), own));

  // Every shown lane for a span in the section, none for one outside.
  Scribble(view);
  RedrawTrackObjectsInRange(vip, 0, 44100);
  QImage after = ClientImage(view);
  EXPECT_TRUE(AllScribbled(after, upper) && AllScribbled(after, own) && AllScribbled(after, lower));
  RedrawTrackObjectsInRange(vip, 150000, 150001);
  after = ClientImage(view);
  EXPECT_TRUE(after.copy(upper) == painted.copy(upper));
  EXPECT_TRUE(after.copy(own) == painted.copy(own));
  EXPECT_TRUE(after.copy(lower) == painted.copy(lower));
  EXPECT_TRUE(AllScribbled(after, ruler));
}

// The 16-bit values of a sample, read through a cursor as the program does.
std::vector<int16_t> Values(SampleInfo* s) {
  std::vector<int16_t> out;
  VPointer* vp = CreateShortPointer(s, 0, 0, __FILE__, __LINE__, 0);
  for (int64_t i = 0; i < s->si_Size; ++i) out.push_back(static_cast<int16_t>(ReadVPointerSample(vp)));
  FreeVPointer(vp, __FILE__, __LINE__);
  return out;
}

// While the pen draws, each point repaints the pen's lane in place: the
// window is left with nothing to repaint, the lane shows what a full
// paint shows, and the samples under the stroke are written.
TEST_F(LaneRepaintTest, ThePenRepaintsItsLaneAsItDraws) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = ShowSection(p, 0, 2500);
  view->RunLayout();
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const QRect lane = LaneRect(*m);
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 0; });  // keep the stroke
  Settings().MouseModeP = kModeWaveDraw;
  (void)FullPaint(view);
  ASSERT_FALSE(Pending(view));

  const int top = m->vm_Y0 + 10, x0 = 100, x1 = 300;
  QImage drawn;
  {
    PaintCounter counter(w);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x0, top});
    ut::Pump();
    EXPECT_FALSE(Pending(view)) << "the first point repaints its lane, not the window";
    for (const int x : {150, 200, 250, x1}) {
      SCOPED_TRACE(x);
      ut::MouseMove(w, POINT{x, top}, ut::kLeft);
      ut::Pump();
      EXPECT_FALSE(Pending(view));
    }
    EXPECT_EQ(g_paints, 0) << "no paint of the window while the pen draws";
    drawn = ClientImage(view);
  }
  const QImage painted = FullPaint(view);
  EXPECT_TRUE(drawn.copy(lane) == painted.copy(lane)) << "the lane shows the stroke as a full paint does";
  if (drawn.copy(lane) != painted.copy(lane)) {
    ut::SaveSnapshot(drawn, "pen-repaint-drawn");
    ut::SaveSnapshot(painted, "pen-repaint-painted");
  }
  ut::MouseUp(w, POINT{x1, top});
  const std::vector<int16_t> v = Values(s);
  const int16_t want = static_cast<int16_t>(PixelYToValue(m, top));
  for (const int x : {x0, 200, x1}) {
    EXPECT_EQ(v[static_cast<size_t>(PixelToPosition(m, x))], want) << x;
  }
  EXPECT_EQ(v[static_cast<size_t>(PixelToPosition(m, x0 - 20))], 0) << "left of the stroke";
}

// The same over three panes, each on a section of its own, with a hidden
// track: a span repaints the lanes of the panes whose section it reaches
// and no others, and never the hidden track's, which has no lane.
TEST_F(LaneRepaintTest, ASpanRepaintsTheLanesOfThePanesItReachesAndNoHiddenTrack) {
  ProjektInfo* vip = Arrangement("panes", 3, 44100, 441000);
  ASSERT_EQ(vip->pi_Mode, 3);
  ProjektInfo* src = Wave("src", 441000);
  for (int t = 0; t < 3; ++t) ASSERT_NE(edittest::PlaceObject(vip, src, t, 0, 0, 441000, false), nullptr);
  SampleInfo* hidden = GetTrackByIndex(vip, 2);
  hidden->si_Views[0].vm_LaneState = -2;
  vip->pi_Displays = 3;
  CVel4View* view = Show(vip, 800, 500);
  // Pane 0 on the first second, pane 1 on the second, pane 2 on the fourth.
  const int64_t sections[3][2] = {{0, 44100}, {44100, 88200}, {132300, 176400}};
  for (int p = 0; p < 3; ++p) {
    ViewMapping* m = GetMasterMapping(vip, p);
    m->vm_First = sections[p][0];
    m->vm_Last = sections[p][1];
    ApplyPaneSection(vip, p, 0, 0);
  }
  view->RunLayout();
  ASSERT_EQ(hidden->si_Views[0].vm_Height, 0) << "the hidden track has no lane";
  const QImage painted = FullPaint(view);
  auto lanesOf = [&](int pane) {
    std::vector<QRect> out;
    for (int t = 0; t < 3; ++t) {
      const ViewMapping& m = GetTrackByIndex(vip, t)->si_Views[pane];
      if (IsTrackInPane(vip, GetTrackByIndex(vip, t), pane) && m.vm_Height > 0) out.push_back(LaneRect(m));
    }
    return out;
  };
  for (int p = 0; p < 3; ++p) ASSERT_FALSE(lanesOf(p).empty()) << p;
  struct Case {
    const char* what;
    int64_t start, end;
    bool panes[3];
  };
  const Case cases[] = {
      {"inside pane 1's section only", 50000, 50010, {false, true, false}},
      {"from pane 0's end into pane 1's", 44000, 44200, {true, true, false}},
      {"starting at pane 1's end", 88200, 90000, {false, false, false}},
      {"between the sections", 100000, 120000, {false, false, false}},
      {"ending at pane 2's start", 120000, 132300, {false, false, false}},
      {"the whole project", 0, 441000, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)FullPaint(view);
    Scribble(view);
    RedrawTrackObjectsInRange(vip, c.start, c.end);
    EXPECT_FALSE(Pending(view));
    const QImage after = ClientImage(view);
    for (int p = 0; p < 3; ++p) {
      for (const QRect& r : lanesOf(p)) {
        if (c.panes[p]) {
          EXPECT_TRUE(after.copy(r) == painted.copy(r)) << "pane " << p << " repainted";
        } else {
          EXPECT_TRUE(AllScribbled(after, r)) << "pane " << p << " untouched";
        }
      }
    }
  }
  EXPECT_FALSE(RedrawObjectsInRange(vip, hidden, &hidden->si_Views[0], 0, 441000)) << "no lane to paint";
}

// A press of the pen on a section of more than 8 samples a pixel only
// zooms in to 8 around the pointer: the lanes that now show another
// section are repainted at once, the window is not invalidated, and
// nothing is drawn.
TEST_F(LaneRepaintTest, ThePensZoomRepaintsTheChangedLanesInPlace) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = ShowWhole(p, 500, 300);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_GT(m->vm_Last - m->vm_First, int64_t{8} * m->vm_Width);
  const QRect lane = LaneRect(*m);
  Settings().MouseModeP = kModeWaveDraw;
  (void)FullPaint(view);
  ASSERT_FALSE(Pending(view));
  const int x = m->vm_X0 + m->vm_Width / 2, y = m->vm_Y0 + 10;
  const int64_t under = PixelToPosition(m, x);
  QImage zoomed;
  {
    PaintCounter counter(w);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x, y});
    ut::Pump();
    EXPECT_FALSE(Pending(view)) << "the zoom repaints the lanes, not the window";
    EXPECT_EQ(g_paints, 0);
    zoomed = ClientImage(view);
    ut::MouseUp(w, POINT{x, y});
    ut::Pump();
  }
  EXPECT_EQ(m->vm_Last - m->vm_First, int64_t{8} * m->vm_Width);
  EXPECT_LE(std::abs(PixelToPosition(m, x) - under), 8) << "the position stays under the pointer";
  const QImage painted = FullPaint(view);
  EXPECT_TRUE(zoomed.copy(lane) == painted.copy(lane)) << "the lane shows the new section";
  if (zoomed.copy(lane) != painted.copy(lane)) {
    ut::SaveSnapshot(zoomed, "pen-zoom-drawn");
    ut::SaveSnapshot(painted, "pen-zoom-painted");
  }
  for (const int16_t v : Values(ListFirstAs<SampleInfo>(&p->pi_Samples))) {
    if (v != 0) {
      ADD_FAILURE() << "the zoom press drew";
      break;
    }
  }
}

// The pen on the second channel of a two-channel wave, shown in halves:
// its strokes repaint the lane at once as on the first channel.
TEST_F(LaneRepaintTest, ThePenRepaintsTheLaneOfEitherChannel) {
  ProjektInfo* p = WaveWindow(100000, 2);
  // The option words are the program's, shared by every window: put back.
  struct Restore {
    uint32_t& word;
    const uint32_t saved = word;
    ~Restore() { word = saved; }
  } restore{ViewOptionWords()[p->pi_ViewOptionSet]};
  restore.word |= 0x2000;
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = ShowSection(p, 0, 2500);
  view->RunLayout();
  const QRect lane = LaneRect(*m);
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 0; });
  Settings().MouseModeP = kModeWaveDraw;
  for (const int y : {m->vm_Y0 + 10, m->vm_Y0 + m->vm_Height - 10}) {
    SCOPED_TRACE(y);
    (void)FullPaint(view);
    QImage drawn;
    {
      PaintCounter counter(w);
      ut::Advance(1000);
      ut::MouseDown(w, POINT{100, y});
      ut::Pump();
      ut::MouseMove(w, POINT{250, y}, ut::kLeft);
      ut::Pump();
      EXPECT_FALSE(Pending(view));
      EXPECT_EQ(g_paints, 0);
      drawn = ClientImage(view);
    }
    const QImage painted = FullPaint(view);
    EXPECT_TRUE(drawn.copy(lane) == painted.copy(lane)) << "the lane shows the stroke";
    ut::MouseUp(w, POINT{250, y});
    ut::Pump();
  }
}

// The pen at the project's first and last sample: the stroke reaches the
// limit, its repaint stays inside the project and leaves the lane as a
// full paint shows it, and Undo takes the whole stroke back.
TEST_F(LaneRepaintTest, ThePenAtTheProjectsStartAndEndRepaintsAndUndoes) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  constexpr int64_t kLength = 100000;
  ProjektInfo* p = WaveWindow(kLength);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = GetMasterMapping(p, 0);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  Settings().MouseModeP = kModeWaveDraw;
  struct Case {
    const char* what;
    int64_t first, last;  // the section
    bool atEnd;
  };
  const Case cases[] = {
      {"the project's start", 0, 2500, false},
      {"the project's end", kLength - 2500, kLength, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_First = c.first;
    m->vm_Last = c.last;
    ApplyPaneSection(p, 0, 0, 0);
    view->RunLayout();
    const QRect lane = LaneRect(*m);
    (void)FullPaint(view);
    const int edge = c.atEnd ? m->vm_X0 + m->vm_Width - 1 : m->vm_X0;
    const int inner = c.atEnd ? edge - 60 : edge + 60;
    const int y = m->vm_Y0 + 10;
    QImage drawn;
    {
      PaintCounter counter(w);
      ut::Advance(1000);
      ut::MouseDown(w, POINT{inner, y});
      ut::Pump();
      ut::MouseMove(w, POINT{edge, y}, ut::kLeft);
      ut::Pump();
      EXPECT_FALSE(Pending(view));
      EXPECT_EQ(g_paints, 0);
      drawn = ClientImage(view);
    }
    ut::MouseUp(w, POINT{edge, y});
    ut::Pump();
    const std::vector<int16_t> v = Values(s);
    const int16_t want = static_cast<int16_t>(PixelYToValue(m, y));
    ASSERT_NE(want, 0);
    // The edge pixel's own position, within the project.
    const int64_t limit = std::clamp<int64_t>(PixelToPosition(m, edge), 0, kLength - 1);
    EXPECT_EQ(limit == 0, !c.atEnd);
    EXPECT_EQ(v[static_cast<size_t>(limit)], want) << "the stroke reaches the edge";
    const QImage painted = FullPaint(view);
    EXPECT_TRUE(drawn.copy(lane) == painted.copy(lane));
    ASSERT_EQ(UndoRangeStep(p), 1);
    for (const int16_t x : Values(s)) {
      if (x != 0) {
        ADD_FAILURE() << "Undo left a drawn sample";
        break;
      }
    }
  }
  Settings().MouseModeP = kModeRange;
  // The history's copies go with their project, through the hooks.
  CloseAllProjekte(0);
  RemoveWaveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

// The pen in the wave view of a wave (the wave shown as an arrangement):
// its strokes go into a render of the section, and the lane shows them at
// once as a full paint does, without a paint of the window.
TEST_F(LaneRepaintTest, ThePenInAWaveViewRepaintsItsLaneAsItDraws) {
  ProjektInfo* wave = Wave("viewed", 40000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  CVel4View* window = Show(view, 500, 300);
  const HWND w = window->m_hWnd;
  ViewMapping* m = GetMasterMapping(view, 0);
  m->vm_First = 0;
  m->vm_Last = 2500;
  ApplyPaneSection(view, 0, 0, 0);
  window->RunLayout();
  const QRect lane = LaneRect(*m);
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 0; });
  Settings().MouseModeP = kModeWaveDraw;
  const QImage before = FullPaint(window);
  const int y = m->vm_Y0 + 10;
  QImage drawn;
  {
    PaintCounter counter(w);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{m->vm_X0 + 100, y});
    ut::Pump();
    for (const int x : {150, 250, 300}) {
      SCOPED_TRACE(x);
      ut::MouseMove(w, POINT{m->vm_X0 + x, y}, ut::kLeft);
      ut::Pump();
      EXPECT_FALSE(Pending(window));
    }
    EXPECT_EQ(g_paints, 0);
    drawn = ClientImage(window);
  }
  const QImage painted = FullPaint(window);
  EXPECT_FALSE(before.copy(lane) == painted.copy(lane)) << "the stroke shows";
  EXPECT_TRUE(drawn.copy(lane) == painted.copy(lane)) << "the lane shows the stroke as a full paint does";
  if (drawn.copy(lane) != painted.copy(lane)) {
    ut::SaveSnapshot(drawn, "view-pen-drawn");
    ut::SaveSnapshot(painted, "view-pen-painted");
  }
  ut::MouseUp(w, POINT{m->vm_X0 + 300, y});
  ut::Pump();
  Settings().MouseModeP = kModeRange;
}

// The last lane of a pane reaches down to the pane's button row: its
// repaint leaves the window as a full paint drew it, the pane's buttons
// and time fields included, in a wave project and in an arrangement.
TEST_F(LaneRepaintTest, TheLastLanesRepaintLeavesThePanesButtonsAsTheyWere) {
  for (const bool wave : {true, false}) {
    SCOPED_TRACE(wave ? "wave" : "arrangement");
    ProjektInfo* p = wave ? WaveWindow(100000) : Arrangement("last", 2, 44100, 100000);
    if (!wave) {
      ProjektInfo* src = Wave("lastsrc", 100000);
      ASSERT_NE(edittest::PlaceObject(p, src, 1, 1000, 0, 90000, false), nullptr);
    }
    CVel4View* view = ShowWhole(p, 600, 360);
    view->RunLayout();
    SampleInfo* last = wave ? ListFirstAs<SampleInfo>(&p->pi_Samples) : GetTrackByIndex(p, 1);
    const QImage painted = FullPaint(view);
    ASSERT_TRUE(RedrawObjectsInRange(p, last, &last->si_Views[0], 0, 100000));
    const QImage after = ClientImage(view);
    EXPECT_TRUE(after == painted);
    if (after != painted) {
      ut::SaveSnapshot(after, std::string("last-lane-") + (wave ? "wave" : "vip"));
      ut::SaveSnapshot(painted, std::string("last-lane-painted-") + (wave ? "wave" : "vip"));
    }
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// The view's repaint message (1140): bit 0 of wParam (the recorder's
// growing objects) paints the tracks at once, in either kind of project;
// without it only a wave project's window is invalidated whole and its
// overview taken as valid again, an arrangement left as it stands.
TEST_F(LaneRepaintTest, TheRepaintMessagePaintsTheTracksOrTheWaveWindow) {
  const struct {
    bool wave;
    WPARAM wParam;
    bool repaints, overviewValid;
  } cases[] = {{true, 0, true, true}, {true, 1, true, false}, {false, 0, false, false}, {false, 1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wave ? "wave" : "arrangement") + " wParam " + std::to_string(c.wParam));
    ProjektInfo* p = c.wave ? WaveWindow(100000) : Arrangement("repaint", 2, 44100, 100000);
    if (!c.wave) {
      ProjektInfo* src = Wave("repaintsrc", 100000);
      ASSERT_NE(edittest::PlaceObject(p, src, 0, 1000, 0, 90000, false), nullptr);
    }
    CVel4View* view = ShowWhole(p, 600, 360);
    view->RunLayout();
    const QRect lane = LaneRect(ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Views[0]);
    const QImage painted = FullPaint(view);
    Scribble(view);
    p->pi_Flags |= kPiOverviewInvalid;
    EXPECT_EQ(::SendMessage(view->m_hWnd, 1140, c.wParam, 0), 0);
    ut::Pump();
    const QImage after = ClientImage(view);
    if (c.repaints) {
      EXPECT_TRUE(after.copy(lane) == painted.copy(lane));
    } else {
      EXPECT_TRUE(AllScribbled(after, lane));
    }
    EXPECT_EQ((p->pi_Flags & kPiOverviewInvalid) == 0, c.overviewValid);
    p->pi_Flags &= ~kPiOverviewInvalid;
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// What a press, a drag step or a release of an object gesture changes is
// drawn into the window at once, laid out anew, with no paint left for
// later: the deleted object goes and the dragged one moves while the hand
// is still on the mouse, not at the next full paint.
TEST_F(LaneRepaintTest, ObjectGesturesDrawTheirChangeAtOnce) {
  ProjektInfo* vip = Arrangement("objects", 2, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* doomed = edittest::PlaceObject(vip, src, 0, 44100, 0, 44100, false);
  PlayListEntry* moved = edittest::PlaceObject(vip, src, 1, 176400, 0, 88200, false);
  ASSERT_NE(doomed, nullptr);
  ASSERT_NE(moved, nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowWhole(vip, 600, 400);
  view->RunLayout();
  const HWND w = view->m_hWnd;
  const ViewMapping& upper = GetTrackByIndex(vip, 0)->si_Views[0];
  const ViewMapping& lower = GetTrackByIndex(vip, 1)->si_Views[0];
  const auto drawnAtOnce = [&](const char* what, const std::function<void()>& gesture) {
    SCOPED_TRACE(what);
    (void)FullPaint(view);
    Scribble(view);
    {
      PaintCounter counter(w);
      gesture();
      EXPECT_EQ(g_paints, 0) << "drawn in place, not by a paint of the window";
    }
    EXPECT_FALSE(Pending(view)) << "nothing is left for a later paint";
    const QImage seen = ClientImage(view);
    EXPECT_FALSE(AllScribbled(seen, LaneRect(lower)));
    EXPECT_TRUE(seen.copy(LaneRect(upper)) == FullPaint(view).copy(LaneRect(upper)));
    EXPECT_TRUE(seen.copy(LaneRect(lower)) == FullPaint(view).copy(LaneRect(lower)));
  };
  ut::Advance(1000);
  Settings().MouseMode = kModeDelete;
  const int y0 = upper.vm_Y0 + upper.vm_Height / 2;
  drawnAtOnce("a press that deletes", [&] { ut::MouseDown(w, POINT{PositionToPixel(&upper, 66150), y0}); });
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrackByIndex(vip, 0)->si_Objects), nullptr) << "the object is gone";
  ut::MouseUp(w, POINT{PositionToPixel(&upper, 66150), y0});

  Settings().MouseMode = kModeObject;
  const int y1 = lower.vm_Y0 + lower.vm_Height / 2;
  const int x1 = PositionToPixel(&lower, 220500);
  ut::Advance(1000);
  ut::MouseDown(w, POINT{x1, y1});
  drawnAtOnce("a drag step", [&] { ut::MouseMove(w, POINT{x1 + 60, y1}, ut::kLeft); });
  EXPECT_GT(moved->ple_StartZeit, 176400) << "the object follows the pointer";
  drawnAtOnce("the release", [&] { ut::MouseUp(w, POINT{x1 + 60, y1}); });
  // The selection marks change the lanes alone (drawn through the hooks the
  // program installs at its start).
  const ArrangementEditHooks saved = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  moved->ple_Flags &= ~kObjectSelected;
  vip->pi_RangeInfo.ri_Left = 0;
  vip->pi_RangeInfo.ri_Right = 441000;
  vip->pi_RangeInfo.ri_StartChannel = 0;
  vip->pi_RangeInfo.ri_EndChannel = 1;
  drawnAtOnce("the objects in the range selected", [&] { SelectObjectsInRange(vip, 0); });
  EXPECT_NE(moved->ple_Flags & kObjectSelected, 0u);
  GetArrangementEditHooks() = saved;
}

}  // namespace
}  // namespace rx
