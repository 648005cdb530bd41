// Pressing an arrangement object's handles in its window: the press grabs
// the handle the lane drawing laid out and showed, in every pane, zoomed
// and scrolled, and a pixel beside it grabs something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/playback/object_mouse.h"
#include "engine/project/viewmap.h"
#include "engine/tests/edit_object_util.h"
#include "shell/services/view_options.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/object_handles.h"
#include "shell/dialogs/tooltip.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/section.h"
#include "shell/view/view_input.h"
#include "shell/view/view_skin.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

HBITMAP Picture(int w, int h, COLORREF colour) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  HBRUSH b = ::CreateSolidBrush(colour);
  const RECT r{0, 0, w, h};
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

class ObjectHandleMouseTest : public ViewMouseTest {
 protected:
  void TearDown() override {
    SetViewSkinElementParts(kSkinHandleEffectIcon, 0, nullptr, 0, 1);
    for (int set = 0; set < kViewOptionSetCount; ++set) ViewHandleWidths()[set] = ViewHandleHeights()[set] = 6;
    GetObjectMouseHooks().openObjectEffects = nullptr;
    ViewMouseTest::TearDown();
  }

  // The zone a press at `at` took, after its release.
  int PressZone(HWND w, POINT at) {
    ResetDragState();
    GetObjectDragState().zone = -1;
    ut::MouseDown(w, at);
    const int zone = GetObjectDragState().zone;
    ut::MouseUp(w, at);
    return zone < 0 ? zone : zone & ~kZoneOverlap;
  }
};

TEST_F(ObjectHandleMouseTest, APressGrabsTheHandleTheLaneShowsAndNothingBesideIt) {
  // Handles of 10 x 10, wider than any zone the mouse code keeps itself.
  for (int set = 0; set < kViewOptionSetCount; ++set) ViewHandleWidths()[set] = ViewHandleHeights()[set] = 10;
  SetViewSkinElementParts(kSkinHandleEffectIcon, 0, Picture(8, 10, RGB(0, 200, 0)), RGB(255, 0, 255), 1);
  int effectsOpened = 0;
  GetObjectMouseHooks().openObjectEffects = [&](ProjektInfo*, PlayListEntry*) { ++effectsOpened; };
  ProjektInfo* vip = Arrangement("handles", 2, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackTrimHandles | kTrackFadeHandles | kTrackVolumeHandle;
  o->ple_FadeIn = o->ple_FadeInLen = 22050;
  o->ple_FadeOut = o->ple_FadeOutLen = 22050;
  o->ple_Gain = 0xFFFF;
  o->ple_Flags |= kObjectSelected;
  vip->pi_Displays = 2;
  for (int p = 0; p < 2; ++p) {
    vip->pi_VisibleStartChannels[p] = 0;
    vip->pi_VisibleEndChannels[p] = 2;
  }
  Settings().MouseMode = kModeObject;
  CVel4View* view = Show(vip, 700, 700);
  const HWND w = view->m_hWnd;

  struct Handle {
    int kind, zone;
  };
  const Handle handles[] = {
      {kHandleVolume, kZoneVolume},         {kHandleFadeIn, kZoneFadeIn},
      {kHandleFadeOut, kZoneFadeOut},       {kHandleTrimStart, kZoneLeftEdge},
      {kHandleTrimEnd, kZoneRightEdge},     {kHandleFadeInBottom, kZoneFadeInRatio},
      {kHandleFadeOutBottom, kZoneFadeOutRatio}, {kHandleEffectIcon, kZoneEffects},
  };
  struct Section {
    const char* what;
    int64_t first, last;
  };
  // The object spans 1 .. 5 s.
  const Section sections[] = {{"whole", 0, 441000}, {"zoomed", 40000, 230000}, {"scrolled", 30000, 471000}};
  for (int pane = 0; pane < 2; ++pane) {
    for (const Section& s : sections) {
      SCOPED_TRACE(testing::Message() << "pane " << pane << ", " << s.what);
      ViewMapping* m = GetMasterMapping(vip, pane);
      m->vm_First = s.first;
      m->vm_Last = s.last;
      ApplyPaneSection(vip, pane, 0, 0);
      ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ut::Pump();
      const ObjectHandles h = GetStoredObjectHandles(o, pane);
      for (const Handle& k : handles) {
        SCOPED_TRACE(k.kind);
        ASSERT_TRUE(h.Has(k.kind));
        const RECT r = h.At(k.kind);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        for (const POINT at : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                               POINT{r.right - 1, r.bottom - 1}, POINT{cx, cy}}) {
          EXPECT_EQ(PressZone(w, at), k.zone) << at.x << "," << at.y;
        }
        for (const POINT at : {POINT{r.left - 1, cy}, POINT{r.right, cy}, POINT{cx, r.top - 1}, POINT{cx, r.bottom}}) {
          EXPECT_NE(PressZone(w, at), k.zone) << "beside, " << at.x << "," << at.y;
        }
      }
    }
  }
  EXPECT_EQ(effectsOpened, 2 * 3 * 5);
  // A pane the object is scrolled out of keeps no handles, and a press
  // where they were grabs nothing of the object.
  ViewMapping* m = GetMasterMapping(vip, 1);
  const RECT fadeIn = GetStoredObjectHandles(o, 1).At(kHandleFadeIn);
  m->vm_First = 300000;
  m->vm_Last = 441000;
  ApplyPaneSection(vip, 1, 0, 0);
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ut::Pump();
  EXPECT_FALSE(GetStoredObjectHandles(o, 1).any());
  EXPECT_LE(PressZone(w, POINT{fadeIn.left, fadeIn.top}), kZoneNone);
  Settings().MouseMode = kModeRange;
}

// The volume handle dragged up or down by a distance: the level follows
// the pointer from where it was grabbed, two gain steps per lane value,
// down always lower, up higher, never past silence or +6 dB. A press on
// the handle at the top of a full-level object mapped the pointer's own
// value, so the first short drag down raised the level.
TEST_F(ObjectHandleMouseTest, TheVolumeHandleFollowsThePointerFromWhereItWasGrabbed) {
  ProjektInfo* vip = Arrangement("volume-drag", 2, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackFadeHandles | kTrackVolumeHandle;
  o->ple_Flags |= kObjectSelected;
  Settings().MouseMode = kModeObject;
  CVel4View* view = Show(vip, 700, 700);
  const HWND w = view->m_hWnd;
  const ViewMapping* m = &track->si_Views[0];
  // Gain steps per pixel of this lane.
  const double perPixel = 2.0 * (m->vm_ValueTop - m->vm_ValueBottom) / m->vm_Height;
  struct Case {
    uint32_t gain;  // before the drag
    int dy;         // pixels, down positive
  };
  const Case cases[] = {
      {0xFFFF, 5}, {0xFFFF, 28}, {0xFFFF, 80}, {0xFFFF, -10}, {0xFFFF, -28},
      {0x8000, 28}, {0x8000, -28}, {0x8000, -200}, {0x2000, 168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", " << c.dy << " px");
    o->ple_Gain = c.gain;
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ut::Pump();
    const ObjectHandles h = GetStoredObjectHandles(o, 0);
    ASSERT_TRUE(h.Has(kHandleVolume));
    const RECT r = h.At(kHandleVolume);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ut::Advance(1000);  // not a double click with the drag before
    ut::Drag(w, at, POINT{at.x, at.y + c.dy}, 4);
    const double wanted = std::clamp(c.gain - c.dy * perPixel, 0.0, 131072.0);
    EXPECT_NEAR(static_cast<double>(o->ple_Gain), wanted, perPixel) << "wanted " << wanted;
    if (c.dy > 0) {
      EXPECT_LT(o->ple_Gain, c.gain);
    } else {
      EXPECT_GT(o->ple_Gain, c.gain);
    }
  }
  Settings().MouseMode = kModeRange;
}

// The mouse over a handle of a selected object: the tip names what the
// handle edits, the fade handles below the object where the fade's middle
// stands against the border.
TEST_F(ObjectHandleMouseTest, TheTipOverAHandleNamesWhatItEdits) {
  ProjektInfo* vip = Arrangement("handletips", 1, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackTrimHandles | kTrackFadeHandles | kTrackVolumeHandle;
  o->ple_FadeIn = o->ple_FadeInLen = 22050;
  o->ple_FadeOut = o->ple_FadeOutLen = 22050;
  o->ple_FadeInOffset = 0.5;
  o->ple_FadeOutOffset = 0.25;
  o->ple_Gain = 32768;
  o->ple_Flags |= kObjectSelected;
  Settings().MouseMode = kModeObject;
  CVel4View* view = Show(vip, 700, 400);
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ut::Pump();
  const ObjectHandles h = GetStoredObjectHandles(o, 0);
  struct Handle {
    int kind;
    const char* starts;
  };
  const Handle handles[] = {
      {kHandleVolume, "Edit the object volume. Current: -6.0 dB"},
      {kHandleFadeIn, "Edit the fade-in."},
      {kHandleFadeOut, "Edit the fade-out."},
      {kHandleFadeInBottom, "Fade-in position: 50.0 %"},
      {kHandleFadeOutBottom, "Fade-out position: 25.0 %"},
  };
  for (const Handle& k : handles) {
    SCOPED_TRACE(k.kind);
    ASSERT_TRUE(h.Has(k.kind));
    const RECT r = h.At(k.kind);
    CToolTip tip;
    EXPECT_TRUE(ViewToolTipText(vip, (r.left + r.right) / 2, (r.top + r.bottom) / 2, &tip));
    EXPECT_EQ(tip.ShownText().rfind(k.starts, 0), 0u) << tip.ShownText();
  }
}

// The end edge's tip: in the time-stretch mode it tells the resample factor
// the object plays at (its source read 1/stretch as fast).
TEST_F(ObjectHandleMouseTest, TheEndTipInTheStretchModeTellsTheResampleFactor) {
  ProjektInfo* vip = Arrangement("stretchtip", 1, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  CVel4View* view = Show(vip, 700, 400);
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ut::Pump();
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const ViewMapping* lane = &track->si_Views[0];
  const int y = viewtest::LaneY(vip, 0);
  // As the time-stretch mode command sets it.
  constexpr int kStretchMode = kModeStretch | 0x6;
  struct Case {
    const char* what;
    int mode;
    float stretch;
    const char* starts;
  };
  const Case cases[] = {
      {"object mode", kModeObject, 2.0f, "Edit the End position of the object."},
      {"stretched to twice its length", kStretchMode, 2.0f, "Resample Factor: 0.500  Object End Position: "},
      {"unstretched", kStretchMode, 1.0f, "Resample Factor: 1.000  Object End Position: "},
      {"no stretch value", kStretchMode, 0.0f, "Edit the End position of the object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().MouseMode = c.mode;
    o->ple_Stretch = c.stretch;
    int32_t x = PositionToPixel(lane, o->ple_EndZeit);
    for (int dx = 0; dx < 4 && HitTestObject(vip, track, lane, 0, o, x, y, PixelToPosition(lane, x)) != kZoneRightEdge; ++dx) --x;
    ASSERT_EQ(HitTestObject(vip, track, lane, 0, o, x, y, PixelToPosition(lane, x)), kZoneRightEdge);
    CToolTip tip;
    EXPECT_TRUE(ViewToolTipText(vip, x, y, &tip));
    EXPECT_EQ(tip.ShownText().rfind(c.starts, 0), 0u) << tip.ShownText();
  }
  o->ple_Stretch = 1.0f;
  Settings().MouseMode = kModeRange;
}

// The mouse over an object's body, away from every handle: inside a fade
// neither the tip nor the cursor offers a move, between the fades both do;
// a fade of no length leaves the whole body movable.
TEST_F(ObjectHandleMouseTest, InsideAFadeTheBodyOffersNoTipAndNoMove) {
  ProjektInfo* vip = Arrangement("fadetips", 1, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  Settings().MouseMode = kModeObject;
  CVel4View* view = Show(vip, 700, 400);
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ut::Pump();
  const int y = viewtest::LaneY(vip, 0);
  const ViewMapping* lane = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
  struct Case {
    const char* what;
    int32_t fadeIn, fadeOut;
    int64_t at;  // the object spans 44100 .. 220500
    bool fade;
  };
  const Case cases[] = {
      {"inside the fade-in", 44100, 22050, 66150, true},
      {"inside the fade-out", 44100, 22050, 209475, true},
      {"between the fades", 44100, 22050, 132300, false},
      {"no fades, near the start", 0, 0, 66150, false},
      {"no fades, near the end", 0, 0, 209475, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o->ple_FadeIn = o->ple_FadeInLen = c.fadeIn;
    o->ple_FadeOut = o->ple_FadeOutLen = c.fadeOut;
    const int32_t x = PositionToPixel(lane, c.at);
    ASSERT_EQ(HitTestObject(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples), lane, 0, o, x, y, c.at), kZoneBody);
    CToolTip tip;
    EXPECT_EQ(ViewToolTipText(vip, x, y, &tip), !c.fade);
    EXPECT_EQ(ViewCursorAt(vip, x, y), c.fade ? 209 : 463);
  }
  Settings().MouseMode = kModeRange;
}

// Resting over an object's body the tip describes the object as the effect
// section does (its CD track, start, source file and format), not only its
// name; a name of its own does not replace the description.
TEST_F(ObjectHandleMouseTest, TheBodyTipDescribesTheObject) {
  ProjektInfo* vip = Arrangement("bodytip", 1, 44100, 441000);
  ProjektInfo* src = Wave("src", 441000);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 44100, 0, 176400, false);
  ASSERT_NE(o, nullptr);
  Settings().MouseMode = kModeObject;
  CVel4View* view = Show(vip, 700, 400);
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ut::Pump();
  const int y = viewtest::LaneY(vip, 0);
  const ViewMapping* lane = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
  const int32_t x = PositionToPixel(lane, 132300);
  ASSERT_EQ(HitTestObject(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples), lane, 0, o, x, y, 132300), kZoneBody);
  for (const char* name : {"", "Lead vocal"}) {
    SCOPED_TRACE(name);
    SetObjectName(o, name);
    CToolTip tip;
    ASSERT_TRUE(ViewToolTipText(vip, x, y, &tip));
    const std::string text = tip.ShownText();
    // In no CD track: the first object of its track, numbered.
    EXPECT_EQ(text.rfind("  1\n\nCurrent Start time of object: ", 0), 0u) << text;
    EXPECT_NE(text, name);
    EXPECT_NE(text.find("\nsrc\nMono 16 Bit 44100 Hz"), std::string::npos) << "the source and its format: " << text;
  }
  Settings().MouseMode = kModeRange;
}

}  // namespace
}  // namespace rx
