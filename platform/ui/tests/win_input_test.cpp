// Capture, hit testing with window regions, key state and activation of the
// window layer, through the harness's synthetic input.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx::ui::testing;

HWND g_captureOnDown = nullptr;

LRESULT CapturingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN && h == g_captureOnDown) SetCapture(h);
  if (m == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
  return DefWindowProc(h, m, w, l);
}

class WinInput : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WNDCLASS wc;
    wc.lpfnWndProc = &CapturingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "InputWindow";
    RegisterClass(&wc);
    top_ = CreateWindowEx(0, "InputWindow", "top", WS_POPUP | WS_VISIBLE, 50, 40, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
    child_ = CreateWindowEx(0, "InputWindow", "child", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, top_,
                            reinterpret_cast<HMENU>(5), nullptr, nullptr);
    Pump();
  }
  // A window class of the given procedure, for a test's own windows.
  static void RegisterProc(const char* name, WNDPROC proc) {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(WinInput, ADragThatLeavesTheWindowStillReachesItUntilRelease) {
  g_captureOnDown = child_;
  MessageSpy childSpy(child_);
  MessageSpy topSpy(top_);
  // From inside the child to far outside the top-level window.
  Drag(child_, POINT{5, 5}, POINT{400, 300}, 4);
  EXPECT_EQ(topSpy.Count(WM_MOUSEMOVE), 0);
  EXPECT_EQ(childSpy.Count(WM_MOUSEMOVE), 4);
  const MSG* up = childSpy.Last(WM_LBUTTONUP);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(GET_X_LPARAM(up->lParam), 400);  // client coordinates outside the window
  EXPECT_EQ(GET_Y_LPARAM(up->lParam), 300);
  EXPECT_EQ(childSpy.Only({WM_LBUTTONUP, WM_CAPTURECHANGED}),
            (std::vector<UINT>{WM_LBUTTONUP, WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Without capture the parent gets what is outside the child.
  MouseMove(child_, POINT{60, 60});
  EXPECT_EQ(topSpy.Count(WM_MOUSEMOVE), 1);
  g_captureOnDown = nullptr;
}

TEST_F(WinInput, TakingCaptureAwayTellsTheOldOwner) {
  MessageSpy spy(child_);
  SetCapture(child_);
  SetCapture(top_);
  const MSG* changed = spy.Last(WM_CAPTURECHANGED);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(changed->lParam), top_);
  // Destroying the owner of the capture releases it.
  DestroyWindow(top_);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinInput, HitTestingFollowsARegionBuiltFromAMagentaKeyedPicture) {
  // Magenta everywhere, with pixels that differ by up to 0x14 per channel
  // (still the key) and an opaque block in the upper-left quarter.
  QImage pic(40, 40, QImage::Format_RGB32);
  pic.fill(qRgb(0xFF, 0x00, 0xFF));
  for (int x = 0; x < 40; ++x) pic.setPixel(x, 30, qRgb(0xEB, 0x14, 0xEB));  // within tolerance
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pic.setPixel(x, y, qRgb(0x20, 0x40, 0x60));
  pic.setPixel(35, 35, qRgb(0xEA, 0x00, 0xFF));  // 0x15 off in red: opaque
  HRGN rgn = rx::ui::win::RegionFromPicture(reinterpret_cast<const uint32_t*>(pic.constBits()), 40,
                                            40, static_cast<int>(pic.bytesPerLine()),
                                            RGB(0xFF, 0, 0xFF), RGB(0x14, 0x14, 0x14));
  ASSERT_NE(rgn, nullptr);
  EXPECT_TRUE(PtInRegion(rgn, 19, 19));
  EXPECT_FALSE(PtInRegion(rgn, 20, 19));
  EXPECT_FALSE(PtInRegion(rgn, 5, 30));
  EXPECT_TRUE(PtInRegion(rgn, 35, 35));
  ASSERT_TRUE(SetWindowRgn(child_, rgn, TRUE));

  struct Case {
    POINT childPt;
    bool toChild;
  };
  const Case cases[] = {{{2, 2}, true}, {{19, 19}, true}, {{25, 5}, false},
                        {{5, 30}, false}, {{35, 35}, true}};
  for (const Case& c : cases) {
    MessageSpy childSpy(child_);
    MessageSpy topSpy(top_);
    Click(child_, c.childPt);
    EXPECT_EQ(childSpy.Count(WM_LBUTTONDOWN), c.toChild ? 1 : 0) << c.childPt.x << "," << c.childPt.y;
    EXPECT_EQ(topSpy.Count(WM_LBUTTONDOWN), c.toChild ? 0 : 1) << c.childPt.x << "," << c.childPt.y;
    POINT screen = c.childPt;
    ClientToScreen(child_, &screen);
    EXPECT_EQ(WindowFromPoint(screen), c.toChild ? child_ : top_);
  }
  // The snapshot shows the parent where the shape cuts the child away.
  const QImage snap = Snapshot(top_);
  EXPECT_EQ(PixelAt(snap, 10 + 25, 10 + 5), GetSysColor(COLOR_BTNFACE));
}

LRESULT TransparentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProc(h, m, w, l);
}

TEST_F(WinInput, TransparentAndDisabledChildrenLetTheClickThrough) {
  RegisterProc("SeeThrough", &TransparentProc);
  HWND glass = CreateWindowEx(0, "SeeThrough", "", WS_CHILD | WS_VISIBLE, 100, 10, 40, 40, top_,
                              nullptr, nullptr, nullptr);
  HWND under = CreateWindowEx(0, "InputWindow", "", WS_CHILD | WS_VISIBLE, 100, 10, 40, 40, top_,
                              nullptr, nullptr, nullptr);
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  MessageSpy underSpy(under);
  Click(glass, POINT{5, 5});
  EXPECT_EQ(underSpy.Count(WM_LBUTTONDOWN), 1);

  EnableWindow(child_, FALSE);
  MessageSpy childSpy(child_);
  MessageSpy topSpy(top_);
  Click(child_, POINT{5, 5});
  EXPECT_EQ(childSpy.Count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(topSpy.Count(WM_LBUTTONDOWN), 1);
}

TEST_F(WinInput, KeyStateAndCharactersFollowTheKeyboard) {
  HWND h = child_;
  SetFocus(h);
  MessageSpy spy(h);
  KeyDown(VK_SHIFT, kShift);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  Key('A', kShift);
  KeyUp(VK_SHIFT);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  const MSG* ch = spy.Last(WM_CHAR);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(spy.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
  spy.Clear();
  Key('X', kAlt);
  EXPECT_EQ(spy.Count(WM_SYSKEYDOWN), 1);
  EXPECT_EQ(spy.Count(WM_KEYDOWN), 0);
  rx::ui::win::SetKeyDown(VK_CONTROL, true);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
}

// X names a shifted character by the character (Shift+1 is "!", not 1):
// each reaches the focused window as the key that gives it and as its
// character, so names and paths can hold "_", ":" and "(" and Shift+digit
// reaches the accelerators; a character of another layout still types.
TEST_F(WinInput, ShiftedAndForeignCharactersTypeTheirCharacter) {
  struct Case {
    int qtKey;
    const char* text;
    int mods;
    WPARAM vk;
    UINT ch;
  };
  const Case cases[] = {
      {Qt::Key_Exclam, "!", kShift, '1', '!'},         {Qt::Key_ParenLeft, "(", kShift, '9', '('},
      {Qt::Key_ParenRight, ")", kShift, '0', ')'},      {Qt::Key_Underscore, "_", kShift, VK_OEM_MINUS, '_'},
      {Qt::Key_Colon, ":", kShift, VK_OEM_1, ':'},      {Qt::Key_QuoteDbl, "\"", kShift, VK_OEM_7, '"'},
      {Qt::Key_Question, "?", kShift, VK_OEM_2, '?'},   {Qt::Key_Equal, "=", kNone, VK_OEM_PLUS, '='},
      {Qt::Key_Adiaeresis, "\xc3\xa4", kNone, VK_PACKET, 0xE4},
  };
  HWND h = child_;
  SetFocus(h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageSpy spy(h);
    DesktopKey(c.qtKey, c.mods, c.text);
    const MSG* down = spy.Last(WM_KEYDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam, c.vk);
    const MSG* ch = spy.Last(WM_CHAR);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->wParam, static_cast<WPARAM>(c.ch));
    // Nothing stays held after the key.
    EXPECT_GE(GetKeyState(static_cast<int>(c.vk)), 0);
  }
}

TEST_F(WinInput, AClickOnAnInactiveWindowActivatesItFirst) {
  HWND other = CreateWindowEx(0, "InputWindow", "other", WS_POPUP | WS_VISIBLE, 600, 40, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), other);
  MessageSpy spy(child_);
  MessageSpy topSpy(top_);
  Click(child_, POINT{3, 3});
  EXPECT_EQ(GetActiveWindow(), top_);
  EXPECT_EQ(spy.Only({WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
  const MSG* act = topSpy.Last(WM_ACTIVATE);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(LOWORD(act->wParam), WA_CLICKACTIVE);
  EXPECT_EQ(GetTopWindow(nullptr), top_);  // raised above the other window
}

// A window that takes its keys first and posts what it does not use on
// to another (as the console hands keys to the main frame), and the
// modifiers the other then reads with each key.
HWND g_passTo = nullptr;
std::vector<std::pair<WPARAM, int>> g_passedKeys;  // key, modifiers held as it arrived
int HeldModifiers() {
  return (GetKeyState(VK_SHIFT) < 0 ? kShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? kCtrl : 0);
}
LRESULT PassingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN && g_passTo && h != g_passTo && w != VK_SHIFT && w != VK_CONTROL) {
    PostMessage(g_passTo, m, w, l);
    return 0;
  }
  if (m == WM_KEYDOWN && h == g_passTo) g_passedKeys.emplace_back(w, HeldModifiers());
  return DefWindowProc(h, m, w, l);
}

// A shortcut whose modifiers are let go at once (before the key, as a
// quick hand or xdotool does) still carries them where it was posted: the
// posted key runs before the releases that were queued behind it.
TEST_F(WinInput, AKeyPostedOnKeepsTheModifiersItWasPressedWith) {
  RegisterProc("PassingWindow", &PassingProc);
  HWND target = CreateWindowEx(0, "PassingWindow", "frame", WS_POPUP | WS_VISIBLE, 400, 40, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  HWND passer = CreateWindowEx(0, "PassingWindow", "console", WS_POPUP | WS_VISIBLE, 50, 300, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  g_passTo = target;
  SetFocus(passer);
  Pump();
  const std::pair<int, int> chords[] = {{'S', kCtrl}, {'M', kCtrl | kShift}, {'Z', kCtrl}, {'N', kNone}};
  for (const auto& [key, mods] : chords) {
    SCOPED_TRACE(key);
    g_passedKeys.clear();
    PostChord(key, mods);
    Pump();
    ASSERT_EQ(g_passedKeys.size(), 1u);
    EXPECT_EQ(g_passedKeys[0].first, static_cast<WPARAM>(key));
    EXPECT_EQ(g_passedKeys[0].second, mods);
    EXPECT_EQ(HeldModifiers(), 0);  // and let go afterwards
  }
  g_passTo = nullptr;
}

}  // namespace

namespace {
TEST(VkKeyScan, GivesTheKeyAndShiftStateOfACharacter) {
  struct Case {
    char ch;
    SHORT expected;
  };
  const Case cases[] = {{'.', 0xBE},  {'a', 'A'},     {'A', 0x100 | 'A'}, {'7', '7'},  {'&', 0x137},
                        {'?', 0x1BF}, {'\x13', 0x253}, {' ', 0x20},        {'\xe9', -1}};
  for (const Case& c : cases) EXPECT_EQ(VkKeyScan(c.ch), c.expected) << static_cast<int>(c.ch);
}
}  // namespace
