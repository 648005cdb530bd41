#include "guikit/controls/spin_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

// A 20 x 40 spin: up area y 0..19, down area 20..39.
class SpinButtonTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(picture_.Create(20, 80, 24));
    picture_.FillRect(RECT{0, 0, 20, 40}, RGB(200, 0, 0));
    picture_.FillRect(RECT{0, 40, 20, 80}, RGB(0, 0, 200));
  }
  void Make(CQV_SpinButtonCtrl& spin, UINT flags) {
    QVSpinInitData init;
    init.options = QVSP_OPT_CREATE | QVSP_OPT_INIT | QVSP_OPT_SETDIBS;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 30, 50};
    init.flags = flags;
    for (int i = 0; i < QVSP_SLOTS; ++i) {
      init.pictures[i] = &picture_;
      init.sources[i] = RECT{0, 10 * i, 20, 10 * i + 10};
    }
    ASSERT_TRUE(spin.InitFromData(&dialog_, 300, &init));
    spin.SetRange32(0, 10);
    spin.SetPos32(5);
  }
  void PointAt(const CWnd& w, POINT client) {
    ::ClientToScreen(w.GetSafeHwnd(), &client);
    ui::win::SetCursorPosition(client);
  }
  CWnd dialog_;
  CQV_DIB picture_;
};

TEST_F(SpinButtonTest, WithoutOwnerDrawingItIsThePlatformsControl) {
  CQV_SpinButtonCtrl skinned;
  Make(skinned, QVSP_FLAG_NONE);
  CSpinButtonCtrl plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, RECT{60, 10, 80, 50}, &dialog_, 301));
  plain.SetRange32(0, 10);
  plain.SetPos32(5);
  for (CSpinButtonCtrl* s : {static_cast<CSpinButtonCtrl*>(&skinned), &plain}) {
    t::Advance(1000);
    t::Click(s->GetSafeHwnd(), POINT{10, 5});
    t::MouseMove(s->GetSafeHwnd(), POINT{10, 30});
  }
  EXPECT_EQ(skinned.GetPos32(), plain.GetPos32());
  EXPECT_NE(plain.GetPos32(), 5) << "the click stepped the value";
  EXPECT_EQ(skinned.State(), 0u);
  EXPECT_EQ(skinned.HoverTimer(), 0u);
}

TEST_F(SpinButtonTest, HoverSwitchesAtTheNextTickAndLeavingStopsTheTimer) {
  CQV_SpinButtonCtrl spin;
  Make(spin, QVSP_FLAG_OWNERDRAWN);
  ASSERT_EQ(spin.UpArea().bottom, 20);
  PointAt(spin, POINT{10, 5});
  ::SendMessage(spin.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
  EXPECT_EQ(spin.State(), 0x4u);
  EXPECT_NE(spin.HoverTimer(), 0u);
  // While the timer runs, moves are the timer's business.
  PointAt(spin, POINT{10, 30});
  ::SendMessage(spin.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 30));
  EXPECT_EQ(spin.State(), 0x4u);
  t::Advance(kQVSpinHoverPeriodMs);
  EXPECT_EQ(spin.State(), 0x8u);
  PointAt(spin, POINT{100, 100});
  t::Advance(kQVSpinHoverPeriodMs);
  EXPECT_EQ(spin.State(), 0u);
  EXPECT_EQ(spin.HoverTimer(), 0u);
  // The pressed picture wins over hover while painting.
  ::SendMessage(spin.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 30));
  EXPECT_EQ(spin.State() & 0x2u, 0x2u);
  ::SendMessage(spin.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 30));
  EXPECT_EQ(spin.State() & 0x3u, 0u);
}

// Each half on its own: the pointer arriving over it marks it hovered and
// starts the hover timer, a press marks it pressed, the release clears
// the press and nothing else.
TEST_F(SpinButtonTest, EachHalfIsHoveredAndPressedOnItsOwn) {
  struct Case {
    POINT at;
    UINT hover, pressed;
  } cases[] = {{{10, 5}, 0x4, 0x1}, {{10, 19}, 0x4, 0x1}, {{10, 20}, 0x8, 0x2}, {{10, 35}, 0x8, 0x2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.y);
    CQV_SpinButtonCtrl spin;
    Make(spin, QVSP_FLAG_OWNERDRAWN);
    PointAt(spin, c.at);
    ::SendMessage(spin.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(spin.State(), c.hover);
    EXPECT_NE(spin.HoverTimer(), 0u);
    ::UpdateWindow(spin.GetSafeHwnd());
    RECT dirty{};
    ASSERT_FALSE(::GetUpdateRect(spin.GetSafeHwnd(), &dirty, FALSE)) << "painted before the press";
    ::SendMessage(spin.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(spin.State(), c.hover | c.pressed);
    EXPECT_EQ(::GetCapture(), spin.GetSafeHwnd()) << "the press keeps the mouse";
    EXPECT_TRUE(::GetUpdateRect(spin.GetSafeHwnd(), &dirty, FALSE)) << "the press repaints";
    ::UpdateWindow(spin.GetSafeHwnd());
    ::SendMessage(spin.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(spin.State(), c.hover);
    EXPECT_EQ(::GetCapture(), nullptr) << "the release lets the mouse go";
    EXPECT_TRUE(::GetUpdateRect(spin.GetSafeHwnd(), &dirty, FALSE)) << "the release repaints";
    spin.DestroyWindow();
  }
}

TEST_F(SpinButtonTest, SetImageBeyondItsPictureFailsAndKeepsTheOldOne) {
  CQV_SpinButtonCtrl spin;
  Make(spin, QVSP_FLAG_OWNERDRAWN);
  const CQV_DIB* before = spin.Picture(QVSP_UP);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->Width(), 20);
  EXPECT_EQ(before->Height(), 20);  // fitted to the up area
  EXPECT_EQ(before->GetPixel(10, 10), RGB(200, 0, 0));
  struct Case {
    RECT source;
    BOOL ok;
  } cases[] = {{RECT{0, 70, 20, 81}, FALSE}, {RECT{-1, 0, 20, 10}, FALSE}, {RECT{0, 0, 21, 10}, FALSE},
               {RECT{0, 60, 20, 80}, TRUE}};
  for (const Case& c : cases) {
    const CQV_DIB* old = spin.Picture(QVSP_UP);
    EXPECT_EQ(spin.SetImage(QVSP_UP, &picture_, &c.source, nullptr), c.ok);
    if (!c.ok) {
      EXPECT_EQ(spin.Picture(QVSP_UP), old);
    }
  }
  EXPECT_EQ(spin.Picture(QVSP_UP)->GetPixel(10, 10), RGB(0, 0, 200));
  EXPECT_TRUE(spin.SetImage(9, &picture_, nullptr, nullptr));  // no such slot: nothing to do
}

// Each slot's picture is fitted to its own half: the up slots (0, 2, 4) to
// the upper half, the down slots (1, 3, 5) to the lower one, which in a
// window of odd height is a pixel taller.
TEST_F(SpinButtonTest, EachSlotsPictureFitsItsOwnHalf) {
  CQV_SpinButtonCtrl spin;
  QVSpinInitData init;
  init.options = QVSP_OPT_CREATE | QVSP_OPT_INIT | QVSP_OPT_SETDIBS;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 30, 51};
  init.flags = QVSP_FLAG_OWNERDRAWN;
  for (int i = 0; i < QVSP_SLOTS; ++i) {
    init.pictures[i] = &picture_;
    init.sources[i] = RECT{0, 10 * i, 20, 10 * i + 10};
  }
  ASSERT_TRUE(spin.InitFromData(&dialog_, 301, &init));
  for (int slot = 0; slot < QVSP_SLOTS; ++slot) {
    const CQV_DIB* p = spin.Picture(slot);
    ASSERT_NE(p, nullptr) << slot;
    EXPECT_EQ(p->Width(), 20) << slot;
    EXPECT_EQ(p->Height(), slot % 2 == 0 ? 20 : 21) << slot;
  }
}

// The two halves at their first and last pixels and one beyond, each axis
// on its own; and a correction grows the window by each of its sides apart.
TEST_F(SpinButtonTest, TheHalvesEndAtTheirEdgesAndACorrectionMovesEachSideApart) {
  CQV_SpinButtonCtrl spin;
  Make(spin, QVSP_FLAG_OWNERDRAWN);
  const struct {
    POINT at;
    int part;  // 1 up, 2 down, 0 neither
  } hits[] = {{{0, 0}, 1},   {{19, 0}, 1},   {{0, 19}, 1},  {{19, 19}, 1}, {{0, 20}, 2},  {{19, 39}, 2},
              {{10, 39}, 2}, {{20, 10}, 0},  {{-1, 10}, 0}, {{10, -1}, 0}, {{10, 40}, 0}, {{20, 30}, 0},
              {{-1, 30}, 0}};
  for (const auto& h : hits) EXPECT_EQ(spin.HitTest(&h.at), h.part) << h.at.x << "," << h.at.y;
  const struct {
    RECT correction;
    RECT placed;  // in the dialog's client area, from 10,10,30,50
  } grown[] = {{{3, 0, 0, 0}, {7, 10, 30, 50}},
               {{0, 5, 0, 0}, {10, 5, 30, 50}},
               {{0, 0, 7, 0}, {10, 10, 37, 50}},
               {{0, 0, 0, 9}, {10, 10, 30, 59}},
               {{0, 0, 0, 0}, {10, 10, 30, 50}}};
  for (const auto& g : grown) {
    SCOPED_TRACE(::testing::Message() << g.correction.left << "," << g.correction.top << ","
                                      << g.correction.right << "," << g.correction.bottom);
    CQV_SpinButtonCtrl other;
    Make(other, QVSP_FLAG_OWNERDRAWN);
    other.SetSkinFlags(QVSP_FLAG_OWNERDRAWN, &g.correction);
    RECT r{};
    ::GetWindowRect(other.GetSafeHwnd(), &r);
    ::ScreenToClient(dialog_.GetSafeHwnd(), reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(dialog_.GetSafeHwnd(), reinterpret_cast<POINT*>(&r.right));
    EXPECT_EQ(r.left, g.placed.left);
    EXPECT_EQ(r.top, g.placed.top);
    EXPECT_EQ(r.right, g.placed.right);
    EXPECT_EQ(r.bottom, g.placed.bottom);
    // The halves split the new height.
    const int half = (g.placed.bottom - g.placed.top) / 2;
    const POINT lastUp{0, half - 1}, firstDown{0, half};
    EXPECT_EQ(other.HitTest(&lastUp), 1);
    EXPECT_EQ(other.HitTest(&firstDown), 2);
  }
}

// The six slots by number: 0 up, 1 down, 2 up pressed, 3 down pressed, 4 up
// hovered, 5 down hovered; each state paints its two halves from them.
// Hovering runs timer 8134 every 40 ms.
TEST_F(SpinButtonTest, EachStatePaintsItsHalvesFromTheSlotsItsNumbersName) {
  const COLORREF colours[6] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                               RGB(200, 200, 0), RGB(0, 200, 200), RGB(90, 40, 140)};
  CQV_DIB source;
  ASSERT_TRUE(source.Create(20, 120, 24));
  for (int i = 0; i < 6; ++i) source.FillRect(RECT{0, 20 * i, 20, 20 * i + 20}, colours[i]);
  CQV_SpinButtonCtrl spin;
  QVSpinInitData init;
  init.options = QVSP_OPT_CREATE | QVSP_OPT_INIT | QVSP_OPT_SETDIBS;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 30, 50};
  init.flags = QVSP_FLAG_OWNERDRAWN;
  for (int i = 0; i < 6; ++i) {
    init.pictures[i] = &source;
    init.sources[i] = RECT{0, 20 * i, 20, 20 * i + 20};
  }
  ASSERT_TRUE(spin.InitFromData(&dialog_, 300, &init));
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(spin.Picture(i), nullptr) << i;
    EXPECT_EQ(spin.Picture(i)->GetPixel(10, 10), colours[i]) << "slot " << i;
  }
  const struct {
    int value, number;
  } named[] = {{QVSP_UP, 0},         {QVSP_DOWN, 1},       {QVSP_UP_PRESSED, 2}, {QVSP_DOWN_PRESSED, 3},
               {QVSP_UP_HOVER, 4},   {QVSP_DOWN_HOVER, 5}, {QVSP_SLOTS, 6}};
  for (const auto& n : named) EXPECT_EQ(n.value, n.number);

  HWND hwnd = spin.GetSafeHwnd();
  auto shown = [&](int* up, int* down) {
    spin.Invalidate(TRUE);
    const QImage shot = t::Snapshot(hwnd);
    *up = *down = -1;
    for (int i = 0; i < 6; ++i) {
      if (t::PixelAt(shot, 10, 10) == colours[i]) *up = i;
      if (t::PixelAt(shot, 10, 30) == colours[i]) *down = i;
    }
  };
  struct Case {
    const char* what;
    POINT at;  // where the pointer rests, outside: {100, 100}
    bool press;
    int up, down;
  } cases[] = {{"neither", {100, 100}, false, 0, 1},
               {"over up", {10, 5}, false, 4, 1},
               {"up pressed", {10, 5}, true, 2, 1},
               {"over down", {10, 30}, false, 0, 5},
               {"down pressed", {10, 30}, true, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointAt(spin, c.at);
    ::SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
    if (c.at.x < 100) guikit_test::ExpectTicksEvery(hwnd, 8134, 40);
    if (c.press) ::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    int up = 0, down = 0;
    shown(&up, &down);
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    if (c.press) ::SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    PointAt(spin, POINT{100, 100});
    t::Advance(40);
    ASSERT_EQ(spin.State(), 0u);
  }
}

}  // namespace
}  // namespace rx
