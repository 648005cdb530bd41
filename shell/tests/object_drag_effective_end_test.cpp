// An object dragged in its window (its end, its whole body, a fade) has its
// effective end and fades as the drag left them at once, not only after
// its lane is painted again: the play's read-ahead streams up to the
// effective end, and a minimised or covered window does not paint. Undo
// after the drag gives the objects back as they were, derived values too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "engine/tests/edit_object_util.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/object_handles.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

constexpr uint32_t kCmdUndo = 32968;

// While set, the view's window is as a minimised one: it is never painted.
WNDPROC g_viewProc = nullptr;
bool g_noPaint = false;
LRESULT NoPaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT && g_noPaint) {
    PAINTSTRUCT ps;
    (void)::BeginPaint(hwnd, &ps);
    (void)::EndPaint(hwnd, &ps);
    return 0;
  }
  return ::CallWindowProc(g_viewProc, hwnd, msg, wParam, lParam);
}

// What a drag changes of an object, with what is derived from it.
std::string Describe(const PlayListEntry* o) {
  std::ostringstream s;
  s << o->ple_StartZeit << "-" << o->ple_EndZeit << " offset " << o->ple_SourceOffset << " fades " << o->ple_FadeIn
    << "/" << o->ple_FadeOut << " effective end " << o->ple_EffEndZeit << " fades " << o->ple_FadeInLen << "/"
    << o->ple_FadeOutLen;
  return s.str();
}

class ObjectDragEffectiveEndTest : public ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    vip_ = Arrangement("effend", 2, 44100, 882000);
    ProjektInfo* src = Wave("src", 441000);
    // Track 0: one object from 1 s to 5 s. Track 1: two objects, the
    // second crossfading into the first over 1 s.
    lone_ = edittest::PlaceObject(vip_, src, 0, 44100, 0, 176400, false);
    out_ = edittest::PlaceObject(vip_, src, 1, 44100, 0, 176400, false);
    in_ = edittest::PlaceObject(vip_, src, 1, 300000, 0, 176400, false);
    ASSERT_NE(lone_, nullptr);
    ASSERT_NE(out_, nullptr);
    ASSERT_NE(in_, nullptr);
    ShiftObject(in_, 176400 - 300000);  // free places only: the overlap is made by hand
    ASSERT_EQ(ListPrevAs(in_), out_);
    in_->ple_Flags |= kObjFlagAutoCrossfade;
    in_->ple_FadeIn = 44100;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip_->pi_Samples); t; t = ListNextAs(t))
      t->si_Flags2 |= kTrackTrimHandles | kTrackFadeHandles;
    lone_->ple_FadeOut = 22050;
    (void)UpdateObjectDerivedPositions(lone_, 0x30, 0);
    Settings().MouseMode = kModeObject;
    view_ = ShowWhole(vip_, 800, 400);
    Paint();
    ASSERT_EQ(out_->ple_EffEndZeit, in_->ple_StartZeit + in_->ple_FadeInLen) << "derived by the paint";
    // The arrangement as the user made it is the state before the drags.
    ASSERT_NE(CreateUndoProjekt(vip_, 0, kUndoForce, 0, 0), nullptr);
    g_viewProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(view_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoPaintProc)));
  }
  void TearDown() override {
    if (g_viewProc != nullptr && ::IsWindow(view_->m_hWnd))
      (void)::SetWindowLongPtr(view_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
    g_viewProc = nullptr;
    g_noPaint = false;
    Settings().MouseMode = kModeRange;
    ViewMouseTest::TearDown();
  }

  // Lays out the handles and the derived values.
  void Paint() {
    ::RedrawWindow(view_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ut::Pump();
  }
  std::vector<PlayListEntry*> Objects(int track) { return edittest::TrackObjects(vip_, track); }
  std::string DescribeTracks() {
    std::string all;
    for (int track = 0; track < 2; ++track)
      for (PlayListEntry* o : Objects(track)) all += Describe(o) + "\n";
    return all;
  }

  ProjektInfo* vip_ = nullptr;
  PlayListEntry* lone_ = nullptr;
  PlayListEntry* out_ = nullptr;
  PlayListEntry* in_ = nullptr;
  CVel4View* view_ = nullptr;
};

TEST_F(ObjectDragEffectiveEndTest, ADragLeavesTheEffectiveEndAndFadesDerivedWithoutAPaint) {
  constexpr int kBody = -1;
  enum class Expect { kEndsAtItsEnd, kFadeOutAsSet, kFadeInAsSet, kStartMoved, kOutgoingEndsAtTheCrossfade };
  struct Case {
    const char* what;
    int track;
    int handle;  // kBody: the middle of the object, away from its gain line
    int dx;
    Expect expect;
  } const cases[] = {
      {"end extended", 0, kHandleTrimEnd, 40, Expect::kEndsAtItsEnd},
      {"end trimmed", 0, kHandleTrimEnd, -60, Expect::kEndsAtItsEnd},
      {"whole object moved", 0, kBody, 50, Expect::kEndsAtItsEnd},
      {"fade-out lengthened", 0, kHandleFadeOut, -30, Expect::kFadeOutAsSet},
      {"incoming object moved", 1, kBody, 30, Expect::kOutgoingEndsAtTheCrossfade},
      {"start trimmed", 0, kHandleTrimStart, 40, Expect::kStartMoved},
      {"fade-in lengthened", 0, kHandleFadeIn, 30, Expect::kFadeInAsSet},
      {"incoming start trimmed", 1, kHandleTrimStart, 30, Expect::kOutgoingEndsAtTheCrossfade},
      {"crossfade lengthened", 1, kHandleFadeIn, 30, Expect::kOutgoingEndsAtTheCrossfade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paint();  // the handles where the press finds them
    const std::string before = DescribeTracks();
    PlayListEntry* o = c.track == 0 ? Objects(0)[0] : Objects(1)[1];
    const ViewMapping* lane = &GetTrackByIndex(vip_, c.track)->si_Views[0];
    POINT at{};
    if (c.handle == kBody) {
      at = POINT{PositionToPixel(lane, (o->ple_StartZeit + o->ple_EndZeit) / 2), lane->vm_Y0 + lane->vm_Height / 4};
    } else {
      const ObjectHandles h = GetStoredObjectHandles(o, 0);
      ASSERT_TRUE(h.Has(c.handle));
      const RECT r = h.At(c.handle);
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const PlayListEntry saved = *o;
    const int64_t oldEnd = o->ple_EndZeit, oldEffEnd = o->ple_EffEndZeit, oldFadeOut = o->ple_FadeOut;
    const int64_t oldStart = o->ple_StartZeit, oldFadeIn = o->ple_FadeIn;
    ut::Advance(1000);  // no double click with the drag before
    g_noPaint = true;
    ut::MouseDown(view_->m_hWnd, at);
    ut::MouseMove(view_->m_hWnd, POINT{at.x + c.dx / 2, at.y}, ut::kLeft);
    ut::MouseMove(view_->m_hWnd, POINT{at.x + c.dx, at.y}, ut::kLeft);
    ut::MouseUp(view_->m_hWnd, POINT{at.x + c.dx, at.y});
    ut::Pump();
    o = c.track == 0 ? Objects(0)[0] : Objects(1)[1];
    switch (c.expect) {
      case Expect::kEndsAtItsEnd:
        ASSERT_NE(o->ple_EndZeit, oldEnd) << "the drag moved the end";
        EXPECT_EQ(o->ple_EffEndZeit, o->ple_EndZeit);
        EXPECT_NE(o->ple_EffEndZeit, oldEffEnd);
        break;
      case Expect::kFadeOutAsSet:
        ASSERT_NE(o->ple_FadeOut, oldFadeOut) << "the drag changed the fade-out";
        EXPECT_EQ(o->ple_FadeOutLen, o->ple_FadeOut);
        break;
      case Expect::kFadeInAsSet:
        ASSERT_NE(o->ple_FadeIn, oldFadeIn) << "the drag changed the fade-in";
        EXPECT_EQ(o->ple_FadeInLen, o->ple_FadeIn);
        break;
      case Expect::kStartMoved:
        ASSERT_NE(o->ple_StartZeit, oldStart) << "the drag moved the start";
        EXPECT_EQ(o->ple_EffEndZeit, o->ple_EndZeit);
        break;
      case Expect::kOutgoingEndsAtTheCrossfade: {
        PlayListEntry* outgoing = Objects(1)[0];
        ASSERT_NE(Describe(o), Describe(&saved)) << "the drag changed the incoming object";
        EXPECT_EQ(outgoing->ple_EffEndZeit, o->ple_StartZeit + o->ple_FadeInLen);
        EXPECT_EQ(outgoing->ple_FadeOutLen, o->ple_FadeInLen);
        break;
      }
    }
    // Whatever the paint would derive, the drag has derived already.
    const std::string dragged = DescribeTracks();
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip_->pi_Samples); t; t = ListNextAs(t))
      UpdateTrackObjectFades(vip_, t);
    EXPECT_EQ(DescribeTracks(), dragged);

    ::SendMessage(::GetParent(view_->m_hWnd), WM_COMMAND, kCmdUndo, 0);
    ut::Pump();
    EXPECT_EQ(DescribeTracks(), before) << "Undo gives back every object as it was";
    g_noPaint = false;
  }
}

}  // namespace
}  // namespace rx
