// Scroll bars of windows and the scroll bar control: the model's clamping,
// showing and hiding with the range, drawing, the mouse and keys, and
// scrolling a client area.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/scrollbar.h"

namespace {

using namespace rx::ui::testing;

// Checks the scroll bars that belong to a window and the separate scroll bar control, by setting
// their ranges and then working them with synthetic mouse and keys. ScrollingProc receives the
// scroll messages and notes each one together with the positions GetScrollInfo reports at that
// moment. It also applies the dropped thumb position, since a bar leaves its position to the
// window it notifies. It finds the running test's record through g_log, which SetUp points at the
// fixture's log_ and TearDown resets. The last test moves the pixels and children of a client area
// instead.
struct Scrolled {
  UINT msg;
  UINT code;
  int pos;       // HIWORD of wParam
  int infoPos;   // nPos and nTrackPos as the handler reads them
  int infoTrack;
  // The control that sent the message, or null when it came from the window's own bar.
  HWND from;
};
std::vector<Scrolled>* g_log = nullptr;

// Records WM_VSCROLL / WM_HSCROLL and, as programs do, moves the bar to the
// position the thumb was dropped at.
LRESULT ScrollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && g_log) {
    // lParam tells the two kinds of bar apart, and with that whose scroll data is read and set:
    // the control's under SB_CTL, or this window's under the bar that the message names.
    HWND from = reinterpret_cast<HWND>(lParam);
    const int bar = from ? SB_CTL : (msg == WM_VSCROLL ? SB_VERT : SB_HORZ);
    SCROLLINFO si;
    si.fMask = SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(from ? from : hwnd, bar, &si);
    g_log->push_back({msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), si.nPos, si.nTrackPos, from});
    // Only the drop moves the bar. Line and page codes are merely recorded, so after clicks on the
    // arrows or the track the thumb is still where it was.
    if (LOWORD(wParam) == SB_THUMBPOSITION) SetScrollPos(from ? from : hwnd, bar, HIWORD(wParam), TRUE);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScrollBars : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // The class outlives the fixture, so it is registered by the first test alone.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = ScrollingProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
      wc.lpszClassName = "ScrollTestWindow";
      RegisterClass(&wc);
      registered = true;
    }
    g_log = &log_;
  }
  void TearDown() override {
    // Comes before the base class tears down, so that a late scroll message cannot write to a log
    // that is about to go.
    g_log = nullptr;
    WindowTest::TearDown();
  }
  // The size is fixed at 200 by 150, and the pixel positions in the tests are worked out from it.
  // A child sits in its parent's corner.
  HWND MakeWindow(DWORD style, HWND parent = nullptr) {
    return CreateWindowEx(0, "ScrollTestWindow", "", style | WS_VISIBLE, parent ? 0 : 50, parent ? 0 : 50, 200, 150,
                          parent, nullptr, nullptr, nullptr);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    for (const Scrolled& s : log_) out.push_back(s.code);
    return out;
  }
  std::vector<Scrolled> log_;
};

TEST_F(ScrollBars, WindowBarsClampToTheLastPageAndComeAndGoWithTheRange) {
  HWND w = MakeWindow(WS_POPUP | WS_VSCROLL);
  ASSERT_NE(w, nullptr);
  RECT withBar{};
  GetClientRect(w, &withBar);
  EXPECT_EQ(withBar.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(w, SB_VERT, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100) << "a window's bars start at 0-100";

  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // 95 is pulled back to 99 - 10 + 1 = 90, and the call returns the position it really set.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90) << "the last page starts at nMax - nPage + 1";
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 200, TRUE), 90);
  // SetScrollPos returns the position from before the call, which was 90 too, so only this reading
  // proves that 200 was clamped.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 90);
  SCROLLINFO got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nTrackPos, 90);

  // Nothing to scroll: the bar goes and the client area takes its room.
  si.fMask = SIF_PAGE;
  // With SIF_PAGE alone the range stays 0 to 99; a page of 100 covers all of it.
  si.nPage = 100;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  RECT without{};
  GetClientRect(w, &without);
  EXPECT_EQ(without.right, 200);
  // Unless it is asked to stay, disabled.
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  si.fMask = SIF_PAGE;
  // The range can be scrolled again, so the bar stays without SIF_DISABLENOSCROLL.
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);

  // The window was created without WS_HSCROLL; showing the bar adds it and takes its height from
  // the client area.
  EXPECT_TRUE(ShowScrollBar(w, SB_HORZ, TRUE));
  RECT both{};
  GetClientRect(w, &both);
  EXPECT_EQ(both.bottom, 150 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP));
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP)) << "already so";

  // The whole int range with a page nearly as wide: the last page still
  // starts at nMax - nPage + 1.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = INT_MIN;
  si.nMax = INT_MAX;
  si.nPage = 0xFFFFFFFFu;
  si.nPos = INT_MAX;
  // The range has 2^32 positions and the page covers all but one, which leaves INT_MIN and INT_MIN
  // + 1 to stand on. INT_MAX - nPage + 1 gives this value only when it is worked out wider than 32
  // bits.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), INT_MIN + 1);
}

TEST_F(ScrollBars, WindowBarIsDrawnAndItsPartsSendTheirCodes) {
  HWND w = MakeWindow(WS_POPUP | WS_VSCROLL);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 25;
  si.nPos = 0;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  const int x = 200 - 8;  // the middle of the bar, in window = snapshot coordinates
  QImage shot = Snapshot(w);
  SaveSnapshot(shot, "window-scroll-bar");
  // Arrow glyphs in both end squares, the thumb's highlight just below the
  // upper arrow, the dithered track further down.
  EXPECT_FALSE(InkBox(shot, QRect(184, 0, 16, 16), GetSysColor(COLOR_BTNTEXT)).isEmpty());
  EXPECT_FALSE(InkBox(shot, QRect(184, 134, 16, 16), GetSysColor(COLOR_BTNTEXT)).isEmpty());
  EXPECT_EQ(PixelAt(shot, x, 17), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the thumb starts below the arrow";
  // The track between the two 16-pixel arrows is 150 - 32 = 118 high, and a page of 25 in 100
  // takes 29 of it, so the thumb ends at 45 and the track is sampled at 55.
  const int thumbEnd = 16 + (150 - 32) * 25 / 100;
  // The dither alternates two colours, so one of two neighbouring pixels must be the highlight,
  // whichever way the pattern falls.
  EXPECT_EQ(PixelAt(shot, x, thumbEnd + 10) == GetSysColor(COLOR_BTNHIGHLIGHT) ||
                PixelAt(shot, x + 1, thumbEnd + 10) == GetSysColor(COLOR_BTNHIGHLIGHT),
            true) << "dither below the thumb";

  // Client coordinates run on into the bar, right of the client area.
  Click(w, POINT{x, 150 - 8});
  Click(w, POINT{x, 150 - 8});  // a double click is two presses
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_[0].msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(log_[0].from, nullptr);
  log_.clear();
  Advance(1000);
  // 120 lies between the thumb's end at 45 and the lower arrow at 134, so the press is on the
  // track and pages down.
  Click(w, POINT{x, 120});
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));

  // An arrow held down repeats after a pause, until it is let go.
  log_.clear();
  Advance(1000);
  MouseDown(w, POINT{x, 150 - 8});
  Advance(300);
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN}));
  Advance(700);
  MouseUp(w, POINT{x, 150 - 8});
  const std::vector<UINT> held = Codes();
  // A lower bound that includes the first press, so the test does not depend on the exact repeat
  // rate.
  EXPECT_GE(std::count(held.begin(), held.end(), SB_LINEDOWN), 5);
  EXPECT_EQ(held.back(), static_cast<UINT>(SB_ENDSCROLL));
  Advance(1000);
  EXPECT_EQ(Codes().size(), held.size()) << "no repeat after the release";

  // The thumb dragged to the bottom: tracking positions while nPos stays,
  // then the drop position, which the window takes.
  log_.clear();
  Advance(1000);
  // Starts at 20, inside the thumb (16 to 45), and ends below the window, so the position has to
  // stop at its maximum, 99 - 25 + 1 = 75.
  Drag(w, POINT{x, 20}, POINT{x, 160}, 4);
  ASSERT_GE(log_.size(), 3u);
  EXPECT_EQ(log_.front().code, static_cast<UINT>(SB_THUMBTRACK));
  EXPECT_EQ(log_.front().infoPos, 0);
  EXPECT_EQ(log_.front().infoTrack, log_.front().pos);
  EXPECT_GT(log_.front().pos, 0);
  // The last two entries are the drop and SB_ENDSCROLL; whatever stands before them is tracking.
  const Scrolled& drop = log_[log_.size() - 2];
  EXPECT_EQ(drop.code, static_cast<UINT>(SB_THUMBPOSITION));
  EXPECT_EQ(drop.pos, 75);
  EXPECT_EQ(log_.back().code, static_cast<UINT>(SB_ENDSCROLL));
  // The bar holds 75 because ScrollingProc set it on the drop.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 75);
  shot = Snapshot(w);
  EXPECT_EQ(PixelAt(shot, x, 150 - 16 - 1), GetSysColor(COLOR_3DDKSHADOW)) << "the thumb sits on the lower arrow";
}

TEST_F(ScrollBars, ControlTracksItsThumbAndAnswersKeys) {
  HWND parent = MakeWindow(WS_POPUP);
  HWND bar = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 116, parent,
                            reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  int lo = -1, hi = -1;
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 0) << "a control's range starts empty";
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 20;
  si.nPage = 5;
  si.nPos = 20;
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 16);
  // Returns the old position, 16, while moving the thumb to 0, where the drag below expects it.
  EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 0, TRUE), 16);

  // The track is 116 - 32 = 84 high and the thumb 5/21 of that, 20, so a press at 20 hits it. The
  // drag covers 50 of the 64 free pixels, about 12 of 16 positions, which the loose bounds below
  // allow for.
  Drag(bar, POINT{8, 20}, POINT{8, 70}, 5);
  ASSERT_GE(log_.size(), 3u);
  for (size_t i = 0; i + 2 < log_.size(); ++i) {
    EXPECT_EQ(log_[i].code, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_EQ(log_[i].from, bar);
    EXPECT_EQ(log_[i].infoPos, 0) << "nPos stays while the thumb moves";
    EXPECT_EQ(log_[i].infoTrack, log_[i].pos);
  }
  EXPECT_EQ(log_[log_.size() - 2].code, static_cast<UINT>(SB_THUMBPOSITION));
  const int dropped = log_[log_.size() - 2].pos;
  EXPECT_GT(dropped, 5);
  EXPECT_LT(dropped, 16);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), dropped);

  log_.clear();
  // Keys go to the focused window, so the bar needs the focus before it can turn them into scroll
  // codes.
  SetFocus(bar);
  Key(VK_NEXT);
  Key(VK_HOME);
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
  const QImage shot = Snapshot(parent);
  SaveSnapshot(shot, "scroll-bar-control");
  EXPECT_FALSE(InkBox(shot, QRect(10, 10, 16, 16), GetSysColor(COLOR_BTNTEXT)).isEmpty());
}

TEST_F(ScrollBars, ScrollWindowMovesPixelsAndChildrenAndReportsWhatItUncovered) {
  HWND w = MakeWindow(WS_POPUP);
  HWND child = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 20, 40, 30, 20, w, nullptr, nullptr, nullptr);
  // Paints the window first; a paint still pending would later cover the red band drawn by hand.
  Pump();
  HDC dc = GetDC(w);
  RECT band{0, 100, 200, 110};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &band, red);
  ReleaseDC(w, dc);
  DeleteObject(red);
  QImage shot = Snapshot(w);
  ASSERT_EQ(PixelAt(shot, 5, 105), RGB(255, 0, 0));

  RECT uncovered{};
  // ScrollWindowEx fills a region that already exists, so an empty one is made here and deleted by
  // the test.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(ScrollWindowEx(w, 0, -30, nullptr, nullptr, update, &uncovered, SW_SCROLLCHILDREN), SIMPLEREGION);
  // Moving 150 rows up by 30 leaves the rows from 120 to 150 without content.
  EXPECT_EQ(uncovered.top, 120);
  EXPECT_EQ(uncovered.bottom, 150);
  RECT box{};
  GetRgnBox(update, &box);
  EXPECT_EQ(box.top, 120);
  DeleteObject(update);
  RECT cr{};
  GetWindowRect(child, &cr);
  // GetWindowRect gives screen coordinates, so the corner is converted before it is compared: the
  // child went from 40 to 10 along with the pixels.
  POINT at{cr.left, cr.top};
  ScreenToClient(w, &at);
  EXPECT_EQ(at.y, 10);
  // Drops any pending update, so that the snapshot shows the moved pixels and not a fresh
  // background over them.
  ValidateRect(w, nullptr);
  ShowWindow(child, SW_HIDE);
  shot = Snapshot(w);
  // The band drawn from 100 to 110 now lies from 70 to 80, so the red seen at 105 before is found
  // at 75.
  EXPECT_EQ(PixelAt(shot, 5, 75), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(shot, 5, 105), RGB(255, 0, 0));
}

}  // namespace
