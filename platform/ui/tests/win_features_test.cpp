// Window features: layered windows, topmost windows, double clicks, file
// drop, the application's message filter and idle processing, DCs outside
// the paint cycle.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/window_internal.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx::ui::testing;

// Adds nothing to the default handling, so the tests see what the layer does by itself.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class WinFeatures : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The two classes differ only in CS_DBLCLKS, so a difference in the clicks they receive can
    // come from nothing else.
    for (UINT style : {0u, static_cast<UINT>(CS_DBLCLKS)}) {
      WNDCLASS wc;
      wc.style = style;
      wc.lpfnWndProc = &PlainProc;
      // A class may name a system colour in place of a brush; the index goes in plus one, so that
      // colour 0 is not taken for a null brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
      wc.lpszClassName = style ? "DblWindow" : "FeatureWindow";
      RegisterClass(&wc);
    }
  }
  // The parent argument has two meanings: for a WS_CHILD window it is the parent, for a WS_POPUP
  // window the owner.
  static HWND Make(const char* cls, DWORD style, DWORD exStyle, int x, int y, int w, int h,
                   HWND parent = nullptr) {
    return CreateWindowEx(exStyle, cls, "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  }
  // Draws at once through a window DC, outside WM_PAINT. The rectangle is in client coordinates.
  static void Fill(HWND h, const RECT& r, COLORREF c) {
    HDC dc = GetDC(h);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    ReleaseDC(h, dc);
  }
};

TEST_F(WinFeatures, LayeredWindowComposesWithKeyAndAlphaAndClicksThroughTheKey) {
  HWND back = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200);
  HWND layered = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, 10, 10, 40, 40);
  // Pending paint work is done first, since a background erase after the fills would wipe them
  // out.
  Pump();
  // The left half takes the key colour and the right half an ordinary one, so one window shows
  // both effects.
  Fill(layered, RECT{0, 0, 20, 40}, RGB(255, 0, 255));
  Fill(layered, RECT{20, 0, 40, 40}, RGB(200, 100, 0));
  ASSERT_TRUE(SetLayeredWindowAttributes(layered, RGB(255, 0, 255), 128, LWA_COLORKEY | LWA_ALPHA));
  EXPECT_FALSE(SetLayeredWindowAttributes(back, 0, 10, LWA_ALPHA));  // not layered
  const QImage snap = Snapshot(layered);
  EXPECT_EQ(qAlpha(snap.pixel(5, 5)), 0);
  EXPECT_EQ(qAlpha(snap.pixel(30, 5)), 128);
  EXPECT_EQ(PixelAt(snap, 30, 5), RGB(200, 100, 0));
  // Screen point (15, 15) is (5, 5) in the layered window, on the key colour, so the hit falls
  // through to the window behind. Point (35, 15) is (25, 5), in the half that is merely
  // translucent, and still hits.
  EXPECT_EQ(WindowFromPoint(POINT{15, 15}), back);
  EXPECT_EQ(WindowFromPoint(POINT{35, 15}), layered);
}

TEST_F(WinFeatures, TopmostWindowsStayAboveActivatedOnes) {
  HWND tool = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0,
                   50, 50);
  HWND normal = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  // Activation raises a window only within its own band, so the topmost tool window stays in
  // front.
  SetActiveWindow(normal);
  EXPECT_EQ(GetTopWindow(nullptr), tool);
  EXPECT_EQ(GetWindow(tool, GW_HWNDNEXT), normal);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), tool);
  // No longer topmost: it heads the normal band until another one is raised.
  SetWindowPos(tool, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), tool);
  // SWP_NOACTIVATE left normal as the active window, so tool is activated first to make the next
  // activation a real change that raises normal.
  SetActiveWindow(tool);
  SetActiveWindow(normal);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), normal);
}

// A click into an owner activates it, and what it owns comes up with it in
// its own order: a tool window is never hidden behind its owner.
TEST_F(WinFeatures, OwnedWindowsStayAboveTheirActivatedOwner) {
  HWND owner = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200);
  // Both popups name owner as their owner, and upper, created later, starts above lower. That
  // order has to survive the click.
  HWND lower = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 80, 80, owner);
  HWND upper = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 40, 40, owner);
  HWND hidden = Make("FeatureWindow", WS_POPUP, 0, 0, 0, 60, 60, owner);
  HWND other = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 300, 0, 50, 50);
  // Another window is made active so that the click on the owner is a true activation.
  SetActiveWindow(other);
  Pump();
  // The point lies outside the 80 by 80 and 40 by 40 popups, so the click lands on the owner
  // itself.
  Click(owner, POINT{150, 150});
  Pump();
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetTopWindow(nullptr), upper);
  EXPECT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);
  // This point is inside all three owned windows, the hidden one included, while (60, 60) is
  // outside the 40 by 40 upper and the 60 by 60 hidden one, which leaves lower.
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), upper);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), lower);
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), owner);
  EXPECT_FALSE(IsWindowVisible(hidden)) << "a hidden owned window stays hidden";
}

TEST_F(WinFeatures, DoubleClicksOnlyForClassesThatAskAndWithinTime) {
  HWND dbl = Make("DblWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50);
  HWND plain = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 100, 0, 50, 50);
  MessageSpy dblSpy(dbl);
  MessageSpy plainSpy(plain);
  DoubleClick(dbl, POINT{5, 5});
  DoubleClick(plain, POINT{5, 5});
  // The second press arrives as WM_LBUTTONDBLCLK in place of a WM_LBUTTONDOWN, not in addition to
  // it; the plain class gets two ordinary presses.
  EXPECT_EQ(dblSpy.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(plainSpy.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  // Drops the double click recorded above, which would otherwise be counted at the end.
  dblSpy.Clear();
  Click(dbl, POINT{5, 5});
  // The test clock is moved one millisecond past the limit, so the test neither waits nor depends
  // on the speed of the machine.
  rx::ui::win::AdvanceManualClock(GetDoubleClickTime() + 1);
  Click(dbl, POINT{5, 5});
  EXPECT_EQ(dblSpy.Count(WM_LBUTTONDBLCLK), 0);
}

// The window procedure has no object to write to, so it leaves its results in globals, and the
// test clears the list before use.
std::vector<std::string> g_dropped;
POINT g_dropPoint{};

LRESULT DropProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(w);
    // The index 0xFFFFFFFF asks for the number of files and not for a name.
    const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      // The length query leaves out the terminating zero, so the buffer gets one more and is then
      // cut to the copied length: "/tmp/a.wav" has 10 characters, takes a buffer of 11 and ends at
      // 10.
      std::string name(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
      name.resize(DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size())));
      g_dropped.push_back(name);
    }
    DragQueryPoint(drop, &g_dropPoint);
    // Frees the drop, so names and point must have been read by now.
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(WinFeatures, FilesDroppedOnAChildGoToTheWindowThatAcceptsThem) {
  WNDCLASS wc;
  wc.lpfnWndProc = &DropProc;
  wc.lpszClassName = "DropWindow";
  RegisterClass(&wc);
  HWND top = Make("DropWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200);
  HWND child = Make("FeatureWindow", WS_CHILD | WS_VISIBLE, 0, 50, 50, 40, 40, top);
  g_dropped.clear();
  DropFiles(child, POINT{5, 5}, {"/tmp/a.wav"});
  EXPECT_TRUE(g_dropped.empty());  // nobody accepts files yet
  DragAcceptFiles(top, TRUE);
  DropFiles(child, POINT{5, 5}, {"/tmp/a.wav", "/tmp/b c.wav"});
  EXPECT_EQ(g_dropped, (std::vector<std::string>{"/tmp/a.wav", "/tmp/b c.wav"}));
  // The child sits at (50, 50) in the accepting window, so its point (5, 5) arrives as (55, 55),
  // in the receiver's client coordinates.
  EXPECT_EQ(g_dropPoint.x, 55);
  EXPECT_EQ(g_dropPoint.y, 55);
}

class CountingApp : public CWinApp {
 public:
  int idleCalls = 0;
  LONG lastCount = -1;
  int filtered = 0;
  // Runs before a message is dispatched. Only the press of F5 is held back; its WM_KEYUP still
  // goes to the window.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
      ++filtered;
      return TRUE;  // consumed: never reaches the window
    }
    return CWinApp::PreTranslateMessage(msg);
  }
  // Idle calls are numbered from 0 and go on while the result is TRUE: counts 0 and 1 ask for more
  // and 2 stops, which gives three calls with a last count of 2.
  BOOL OnIdle(LONG count) override {
    ++idleCalls;
    lastCount = count;
    CWinApp::OnIdle(count);
    return count < 2;  // three idle steps per idle phase
  }
};

TEST_F(WinFeatures, ApplicationFilterAndIdleProcessing) {
  CountingApp app;
  HWND h = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50);
  MessageSpy spy(h);
  Pump();
  app.idleCalls = 0;
  Key(VK_F5);
  Key(VK_F6);
  EXPECT_EQ(app.filtered, 1);
  EXPECT_EQ(spy.Only({WM_KEYDOWN}), (std::vector<UINT>{WM_KEYDOWN}));
  EXPECT_EQ(spy.messages().back().message, WM_KEYUP);
  // The keys above may have set off idle phases of their own, so the count restarts just before
  // the one being measured.
  app.idleCalls = 0;
  // A message has to be processed for a new idle phase to begin.
  PostMessage(h, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(app.idleCalls, 3);
  EXPECT_EQ(app.lastCount, 2);
}

TEST_F(WinFeatures, DrawingOutsideThePaintCycleStaysInTheSurface) {
  HWND h = Make("FeatureWindow", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 0, 60, 40);
  Pump();
  // The one-pixel border puts client (0, 0) at (1, 1) of the snapshot, so the fill covers 1 to 10
  // and (11, 11) is the first pixel of plain background on the diagonal.
  Fill(h, RECT{0, 0, 10, 10}, RGB(10, 20, 30));
  const QImage snap = Snapshot(h);
  EXPECT_EQ(PixelAt(snap, 1, 1), RGB(10, 20, 30));  // client origin inside the border
  EXPECT_EQ(PixelAt(snap, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(PixelAt(snap, 11, 11), GetSysColor(COLOR_WINDOW));
  // A DC clipped to the client area cannot draw over the frame.
  Fill(h, RECT{-5, -5, 100, 100}, RGB(1, 2, 3));
  EXPECT_EQ(PixelAt(Snapshot(h), 0, 0), GetSysColor(COLOR_WINDOWFRAME));
}

// The default frame, pixel by pixel at its corners and edges: a border is
// the whole outer ring, the sunken edge's shadow takes the top and left
// lines and its light the bottom and right ones with their far corners,
// and the face fills the rest of the frame; the smallest windows too.
TEST_F(WinFeatures, TheDefaultFrameDrawsItsBorderEdgeAndFaceToTheLastPixel) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), line = GetSysColor(COLOR_WINDOWFRAME),
                 shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // One expected pixel of the snapshot, frame included.
  struct Pixel {
    int x, y;  // negative: from the right or bottom edge (-1 the last)
    COLORREF colour;
  };
  struct Case {
    const char* name;
    DWORD style, exStyle;
    int w, h;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"border", WS_BORDER, 0, 30, 20, {{0, 0, line}, {-1, 0, line}, {0, -1, line}, {-1, -1, line}, {15, -1, line}, {-1, 9, line}}},
      {"sunken edge", 0, WS_EX_CLIENTEDGE, 30, 20,
       {{0, 0, shadow}, {-2, 0, shadow}, {0, -2, shadow}, {-1, 0, light}, {0, -1, light}, {-1, -1, light},
        {1, 1, face}, {-2, -2, face}, {1, 10, face}}},
      {"border and sunken edge", WS_BORDER, WS_EX_CLIENTEDGE, 30, 20,
       {{0, 0, line}, {-1, -1, line}, {1, 1, shadow}, {-3, 1, shadow}, {-2, 1, light}, {1, -2, light},
        {-2, -2, light}, {2, 2, face}, {-3, -3, face}}},
      {"two by two with a border", WS_BORDER, 0, 2, 2, {{0, 0, line}, {1, 0, line}, {0, 1, line}, {1, 1, line}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Make("FeatureWindow", WS_POPUP | WS_VISIBLE | c.style, c.exStyle, 0, 0, c.w, c.h);
    Pump();
    const QImage snap = Snapshot(h);
    ASSERT_EQ(snap.width(), c.w);
    for (const Pixel& p : c.pixels) {
      // Turns an offset from the far edge into a coordinate: -1 in a window 30 wide is 29, and -3
      // is 27.
      const int x = p.x < 0 ? c.w + p.x : p.x, y = p.y < 0 ? c.h + p.y : p.y;
      EXPECT_EQ(PixelAt(snap, x, y), p.colour) << x << "," << y;
    }
    DestroyWindow(h);
  }
}

TEST_F(WinFeatures, RightClickAndChildClicksReachTheParentAsTheDesktopDoes) {
  HWND top = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200);
  HWND child = Make("FeatureWindow", WS_CHILD | WS_VISIBLE, 0, 30, 40, 50, 50, top);
  MessageSpy topSpy(top);
  // This spy's list holds the child's messages along with the parent's, which the comparison of
  // their order below relies on.
  MessageSpy all(top, true);
  Click(child, POINT{5, 6}, kRight);
  // The child's unhandled context menu goes up to the parent.
  const MSG* menu = topSpy.Last(WM_CONTEXTMENU);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(menu->wParam), child);
  // The child at (30, 40) plus the click at (5, 6) gives (35, 46); the top window starts at the
  // screen's origin, so nothing more is added.
  EXPECT_EQ(GET_X_LPARAM(menu->lParam), 35);  // screen coordinates
  EXPECT_EQ(GET_Y_LPARAM(menu->lParam), 46);
  all.Clear();
  Click(child, POINT{5, 6});
  const int notify = all.IndexOf(WM_PARENTNOTIFY);
  ASSERT_GE(notify, 0);
  EXPECT_LT(notify, all.IndexOf(WM_LBUTTONDOWN));
  // The low word of WM_PARENTNOTIFY names the event that caused it, and the position is in the
  // parent's client coordinates, again 30 + 5.
  EXPECT_EQ(LOWORD(all.messages()[static_cast<size_t>(notify)].wParam), WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(all.messages()[static_cast<size_t>(notify)].lParam), 35);
}

TEST_F(WinFeatures, TheFrameMovesAndSizesTheWindowWithinItsTrackingLimits) {
  HWND h = Make("FeatureWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  MessageSpy spy(h);
  // Drag the caption (above the client area) by (40, 30).
  const int capY = -GetSystemMetrics(SM_CYCAPTION) / 2;
  // Points are relative to the client area, so a negative y lies in the caption above it. The
  // window goes from (100, 100) to (140, 130).
  Drag(h, POINT{50, capY}, POINT{90, capY + 30});
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(spy.Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  // Dragging the left border far right stops at the minimum tracking width;
  // the right edge stays where it was.
  RECT c;
  GetClientRect(h, &c);
  // A point about halfway into the sizing frame, left of the client area and so at a negative x.
  const int leftBorder = -(GetSystemMetrics(SM_CXFRAME) / 2) - 1;
  Drag(h, POINT{leftBorder, 60}, POINT{leftBorder + 280, 60});
  GetWindowRect(h, &r);
  // The right edge is 140 + 300. Moving the left one by the full 280 would leave a width of 20, so
  // the minimum has to stop it.
  EXPECT_EQ(r.right, 440);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
}

TEST_F(WinFeatures, ADcOutlivingItsWindowStillDrawsSafely) {
  HWND h = Make("FeatureWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50);
  HDC dc = GetDC(h);
  ASSERT_NE(dc, nullptr);
  // The DC is still held here, and the fill that follows goes through it with the window already
  // gone.
  DestroyWindow(h);
  RECT r{0, 0, 10, 10};
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  FillRect(dc, &r, b);  // into the kept surface, not freed memory
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  // The DC can be given back once even though its window no longer exists; the second call finds
  // nothing to release and returns 0.
  EXPECT_EQ(ReleaseDC(h, dc), 1);
  EXPECT_EQ(ReleaseDC(h, dc), 0);
}

// A top-level window's caption is its title on the screen, from its
// creation on and after every change; a child's text is its own.
TEST_F(WinFeatures, ATopLevelWindowsCaptionIsItsTitleOnTheScreen) {
  // Reads the title from the widget behind the handle. The result of Find is used unchecked, so
  // the handle must belong to a live window.
  const auto title = [](HWND h) { return rx::ui::win::Find(h)->widget->windowTitle().toStdString(); };
  HWND top = CreateWindowEx(0, "FeatureWindow", "Normalization", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(title(top), "Normalization");
  // The two escaped bytes are one UTF-8 letter, so this also shows that text beyond ASCII reaches
  // the title intact.
  SetWindowText(top, "Bereichs-Manager \xC3\xBC");
  EXPECT_EQ(title(top), "Bereichs-Manager \xC3\xBC");
  HWND child = CreateWindowEx(0, "FeatureWindow", "inner", WS_CHILD, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  // The child has no title on the screen, so changing its text must leave that of the top-level
  // window alone.
  SetWindowText(child, "still inner");
  EXPECT_EQ(title(top), "Bereichs-Manager \xC3\xBC");
  DestroyWindow(top);
}

}  // namespace
