// The older numeric edit and the user-drawn control: dragging, limits,
// delayed notifications, and redraws asked for while drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/pz_edit.h"
#include "guikit/legacy/user_bitmap_ctrl.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class PZEditTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, &owner_, 21));
  }
  int Changes(const MessageSpy& spy) const {
    int n = 0;
    for (const MSG& m : spy.messages())
      if (m.message == WM_COMMAND && HIWORD(m.wParam) == EN_CHANGE && HWND(m.lParam) == edit_.GetSafeHwnd()) ++n;
    return n;
  }
  CWnd owner_;
  PZEdit edit_;
};

// Skin look: hovering makes the field hot (its frame drawn) without holding
// the mouse, so a click on another window is that window's; the leave check
// ends it, focus keeps it, and the frame colour follows the focus.
TEST_F(PZEditTest, HoverIsTrackedWithoutTheCapture) {
  edit_.Setup(1.0f, 10.0f, 0.0f, PZEdit::kSkinLook);
  CStatic other;
  ASSERT_TRUE(other.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{150, 10, 190, 30}, &owner_, 32));
  EXPECT_FALSE(edit_.IsHot());
  ui::testing::MouseMove(edit_.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(edit_.IsHot());
  EXPECT_EQ(::GetCapture(), nullptr);
  ui::testing::Advance(PZEdit::kLeaveCheckMs * 3);
  EXPECT_TRUE(edit_.IsHot()) << "the pointer is still over it";
  MessageSpy spy(other.GetSafeHwnd());
  ui::testing::MouseMove(other.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Click(other.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(spy.Count(WM_LBUTTONDOWN), 1);
  EXPECT_TRUE(edit_.IsHot());  // until the check
  ui::testing::Advance(PZEdit::kLeaveCheckMs);
  EXPECT_FALSE(edit_.IsHot());
  EXPECT_EQ(edit_.FrameColour(), PZEdit::kFrameUnfocused);

  edit_.SetFocus();
  EXPECT_TRUE(edit_.IsHot());
  EXPECT_EQ(edit_.FrameColour(), PZEdit::kFrameFocused);
  ui::testing::MouseMove(edit_.GetSafeHwnd(), POINT{5, 5});
  ui::testing::MouseMove(other.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Advance(PZEdit::kLeaveCheckMs);
  EXPECT_TRUE(edit_.IsHot());  // focused
  other.SetFocus();
  EXPECT_FALSE(edit_.IsHot());
  EXPECT_EQ(edit_.FrameColour(), PZEdit::kFrameUnfocused);

  // Without the skin look nothing is tracked.
  PZEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, RECT{10, 50, 110, 70}, &owner_, 22));
  plain.Setup(1.0f, 10.0f, 0.0f, 0);
  ui::testing::MouseMove(plain.GetSafeHwnd(), POINT{5, 5});
  EXPECT_FALSE(plain.IsHot());
}

// Each step of a drag shows the new value and tells the parent (beside
// the notice the edit itself gives when its text is set: two a step); a
// drag shorter than a step changes and tells nothing.
TEST_F(PZEditTest, DraggingStepsEveryTenPixels) {
  edit_.Setup(0.5f, PZEdit::kNoLimit, PZEdit::kNoLimit, 0);
  struct Case {
    int dy;
    int mods;
    float value;
    int changes;  // change notices the parent hears
  };
  const Case cases[] = {{-25, 0, 1.0f, 4}, {-25, ui::testing::kCtrl, 10.0f, 4}, {-9, 0, 0.0f, 0}, {25, 0, -1.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dy) + " " + std::to_string(c.mods));
    edit_.SetValue(0.0f, nullptr);
    CString shown;
    edit_.GetWindowText(shown);
    const std::string before = shown.GetString();
    ui::testing::Advance(1000);
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Drag(edit_.GetSafeHwnd(), POINT{50, 10}, POINT{50, 10 + c.dy}, 3, ui::testing::kLeft, c.mods);
    EXPECT_FLOAT_EQ(edit_.GetValue(), c.value);
    EXPECT_EQ(Changes(spy), c.changes);
    edit_.GetWindowText(shown);
    EXPECT_EQ(std::string(shown.GetString()) == before, c.changes == 0) << shown.GetString();
  }
}

// The field remembers what last changed its value: a drag's step while the
// button is down, nothing once it is released, a wheel turn after it.
TEST_F(PZEditTest, TheLastChangeNamesTheDragTheReleaseAndTheWheel) {
  edit_.Setup(1.0f, PZEdit::kNoLimit, PZEdit::kNoLimit, 0);
  edit_.SetValue(0.0f, nullptr);
  EXPECT_EQ(edit_.LastChange(), 0);
  ui::testing::MouseDown(edit_.GetSafeHwnd(), POINT{50, 15});
  EXPECT_EQ(::GetCapture(), edit_.GetSafeHwnd()) << "the press holds the mouse";
  ui::testing::MouseMove(edit_.GetSafeHwnd(), POINT{50, 5}, ui::testing::kLeft);
  ui::testing::MouseMove(edit_.GetSafeHwnd(), POINT{50, -6}, ui::testing::kLeft);
  EXPECT_FLOAT_EQ(edit_.GetValue(), 2.0f);
  EXPECT_EQ(edit_.LastChange(), 2) << "a drag";
  ui::testing::MouseUp(edit_.GetSafeHwnd(), POINT{50, -6});
  EXPECT_EQ(edit_.LastChange(), 0) << "released";
  ui::testing::Wheel(edit_.GetSafeHwnd(), POINT{50, 10}, 120);
  EXPECT_FLOAT_EQ(edit_.GetValue(), 3.0f);
  EXPECT_EQ(edit_.LastChange(), 32) << "the wheel";
}

// Every key the field takes, each way and at both ends of 0..10: up and
// down step by one (a tenth with Shift, ten with Ctrl), the page keys by
// ten, Ctrl with Home and End jump to the ends, and Enter and Escape mark
// themselves and, with their flag, tell the parent at once.
TEST_F(PZEditTest, EveryKeyMovesTheValueItsWayAndStopsAtTheEnds) {
  using ui::testing::kCtrl;
  using ui::testing::kNone;
  using ui::testing::kShift;
  struct Case {
    const char* what;
    int flags;
    float from;
    int key, mods;
    float value;
    int changes;  // a new text tells the parent too, then the field's own notice
    int marked;  // flag bits the key sets
  } cases[] = {
      {"up", 0, 5, VK_UP, kNone, 6, 2, 0},
      {"down", 0, 5, VK_DOWN, kNone, 4, 2, 0},
      {"up with Shift", 0, 5, VK_UP, kShift, 5.1f, 2, 0},
      {"down with Shift", 0, 5, VK_DOWN, kShift, 4.9f, 2, 0},
      {"up with Ctrl past the top", 0, 5, VK_UP, kCtrl, 10, 2, 0},
      {"down with Ctrl past the bottom", 0, 5, VK_DOWN, kCtrl, 0, 2, 0},
      {"up at the top", 0, 10, VK_UP, kNone, 10, 2, 0},
      {"down at the bottom", 0, 0, VK_DOWN, kNone, 0, 2, 0},
      {"page up", 0, 0, VK_PRIOR, kNone, 10, 2, 0},
      {"page down", 0, 10, VK_NEXT, kNone, 0, 2, 0},
      {"Ctrl Home", 0, 5, VK_HOME, kCtrl, 10, 2, 0},
      {"Ctrl End", 0, 5, VK_END, kCtrl, 0, 2, 0},
      {"Home alone", 0, 5, VK_HOME, kNone, 5, 0, 0},
      {"Enter, notifying", PZEdit::kEnterEscNotify, 5, VK_RETURN, kNone, 5, 1, PZEdit::kEnterPressed},
      {"Escape, notifying", PZEdit::kEnterEscNotify, 5, VK_ESCAPE, kNone, 5, 1, PZEdit::kEscPressed},
      {"Enter, quiet", 0, 5, VK_RETURN, kNone, 5, 0, PZEdit::kEnterPressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit_.Setup(1.0f, 10.0f, 0.0f, c.flags);
    edit_.SetValue(c.from, nullptr);
    edit_.SetFocus();
    ui::testing::Pump();
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Key(c.key, c.mods);
    EXPECT_FLOAT_EQ(edit_.GetValue(), c.value);
    EXPECT_EQ(Changes(spy), c.changes);
    EXPECT_EQ(edit_.Flags() & (PZEdit::kEnterPressed | PZEdit::kEscPressed), c.marked);
  }
}

TEST_F(PZEditTest, LeavingTheFieldClampsTypedValues) {
  edit_.Setup(1.0f, 10.0f, 0.0f, 0);
  edit_.SetValue(5.0f, nullptr);
  ::SetFocus(edit_.GetSafeHwnd());
  ::SetWindowText(edit_.GetSafeHwnd(), "12");
  edit_.SetSel(0, -1);
  ::SetFocus(owner_.GetSafeHwnd());
  char text[32] = {};
  ::GetWindowText(edit_.GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "10.00");
  int start = -2, end = -2;
  edit_.GetSel(start, end);
  EXPECT_EQ(start, end) << "the limit is shown without a selection";
  EXPECT_FLOAT_EQ(edit_.GetValue(), 10.0f);
  ::SetFocus(edit_.GetSafeHwnd());
  ::SetWindowText(edit_.GetSafeHwnd(), "abc");
  ::SetFocus(owner_.GetSafeHwnd());
  ::GetWindowText(edit_.GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "abc");
  EXPECT_FLOAT_EQ(edit_.GetValue(), 10.0f);
  // A typed value inside the limits is taken as it is.
  ::SetFocus(edit_.GetSafeHwnd());
  ::SetWindowText(edit_.GetSafeHwnd(), "7.5");
  ::SetFocus(owner_.GetSafeHwnd());
  ::GetWindowText(edit_.GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "7.5");
  EXPECT_FLOAT_EQ(edit_.GetValue(), 7.5f);
}

TEST_F(PZEditTest, DelayedNotificationComesOnceAfterABurst) {
  edit_.Setup(1.0f, PZEdit::kNoLimit, PZEdit::kNoLimit, PZEdit::kDelayed);
  edit_.SetValue(0.0f, nullptr);
  MessageSpy spy(owner_.GetSafeHwnd());
  const int before = Changes(spy);
  for (int i = 0; i < 3; ++i) {
    ::SendMessage(edit_.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0);
    ui::testing::Advance(20);
  }
  const int during = Changes(spy) - before;
  ui::testing::Advance(50);
  EXPECT_FLOAT_EQ(edit_.GetValue(), 3.0f);
  // The edit's own text changes aside, the field's change comes once.
  int timed = 0;
  for (const MSG& m : spy.messages())
    if (m.message == WM_COMMAND && HIWORD(m.wParam) == EN_CHANGE) ++timed;
  EXPECT_EQ(timed - before - during, 1);
  EXPECT_EQ(edit_.LastChange(), 32);
}

TEST_F(PZEditTest, FormatsFromSkinsAreCheckedBeforePrintf) {
  edit_.Setup(1.0f, PZEdit::kNoLimit, PZEdit::kNoLimit, 0);
  edit_.SetFormat("%s%s%n");
  edit_.SetValue(2.5f, nullptr);
  char text[32] = {};
  ::GetWindowText(edit_.GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "2.50");
  edit_.SetFormat("%.1f dB");
  edit_.SetValue(2.5f, nullptr);
  ::GetWindowText(edit_.GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "2.5 dB");
}

struct Drawn {
  CUserBitmapCtrl* control = nullptr;
  int calls = 0;
};

TEST_F(PZEditTest, UserDrawnControlDropsARedrawAskedForWhileDrawing) {
  CUserBitmapCtrl control;
  ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, RECT{10, 40, 60, 60}, &owner_, 22));
  Drawn drawn{&control, 0};
  control.Setup(22, "", 12, 0, CUserBitmapCtrl::kBlack, nullptr, 0, 0, 0, 0,
                [](HDC dc, RECT* inner, void* context) {
                  auto* d = static_cast<Drawn*>(context);
                  ++d->calls;
                  d->control->RedrawNow();  // asks again while drawing
                  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                  FillRect(dc, inner, red);
                  DeleteObject(red);
                },
                nullptr, nullptr, &drawn);
  control.RedrawNow();
  EXPECT_EQ(drawn.calls, 1);
  const QImage shot = ui::testing::Snapshot(control.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "pz-edit-shot");
  EXPECT_EQ(ui::testing::PixelAt(shot, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(ui::testing::PixelAt(shot, 49, 19), RGB(0, 0, 0));  // the inner area leaves the last column
  // From another thread the redraw is handed to the user-interface thread.
  const int before = control.Draws();
  std::thread([&control] { control.RedrawNow(); }).join();
  EXPECT_EQ(control.Draws(), before);
  ui::testing::Pump();
  EXPECT_GT(control.Draws(), before);
}

// The ink box of `text` drawn at (0, 0) in the user-drawn control's font:
// where a glyph's pixels lie from its drawing point.
QRect InkOfText(const char* text, int fontHeight, SIZE* extent) {
  CFont font;
  font.CreateFont(fontHeight, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 80);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, 200, 80};
  HBRUSH black = CreateSolidBrush(0);
  ::FillRect(dc, &all, black);
  DeleteObject(black);
  HGDIOBJ oldFont = SelectObject(dc, font.GetSafeHandle());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 0, 0));
  const int n = static_cast<int>(std::strlen(text));
  GetTextExtentPoint32(dc, text, n, extent);
  TextOut(dc, 20, 20, text, n);
  int left = 1000, top = 1000, right = -1, bottom = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(dc, x, y) == RGB(255, 0, 0))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return right < 0 ? QRect() : QRect(QPoint(left - 20, top - 20), QPoint(right - 20, bottom - 20));
}

// The user-drawn control's face: the inner area handed to the owner, the
// background of each flag, and the text's place for each alignment, its
// shadow one pixel right of and below it, in controls of even and odd
// sizes.
TEST_F(PZEditTest, UserDrawnControlPlacesItsFaceAndTextOnEveryEdge) {
  constexpr COLORREF kText = RGB(255, 0, 0), kPicture = RGB(20, 90, 160);
  CDIB picture;
  ASSERT_TRUE(picture.Create(200, 60, 3));
  for (int row = 0; row < 60; ++row)
    for (int x = 0; x < 200; ++x) {
      uint8_t* pixel = picture.Bits() + static_cast<size_t>(row) * picture.GetStride() + 3 * x;
      pixel[0] = GetBValue(kPicture), pixel[1] = GetGValue(kPicture), pixel[2] = GetRValue(kPicture);
    }
  struct Case {
    const char* what;
    DWORD align;
    int flags;
    int width, height;
    bool image;
    COLORREF background;
  } cases[] = {
      {"left, black", SS_LEFT, CUserBitmapCtrl::kBlack, 120, 30, false, RGB(0, 0, 0)},
      {"centred, grey, odd sizes", SS_CENTER, CUserBitmapCtrl::kGrey, 121, 31, false, RGB(128, 128, 128)},
      {"centred, even sizes", SS_CENTER, CUserBitmapCtrl::kBlack, 100, 24, false, RGB(0, 0, 0)},
      {"right, with the picture", SS_RIGHT, 0, 120, 30, true, kPicture},
      {"right with a shadow, odd sizes", SS_RIGHT, CUserBitmapCtrl::kBlack | CUserBitmapCtrl::kShadow, 97, 27, false,
       RGB(0, 0, 0)},
      {"left with a shadow, plain", SS_LEFT, CUserBitmapCtrl::kShadow, 80, 40, false, RGB(192, 192, 192)},
  };
  constexpr int kFont = 14;
  const char* text = "Hz";
  SIZE extent{};
  const QRect glyphs = InkOfText(text, kFont, &extent);
  ASSERT_FALSE(glyphs.isEmpty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserBitmapCtrl control;
    ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE | c.align, RECT{10, 40, 10 + c.width, 40 + c.height},
                               &owner_, 24));
    RECT inner{-1, -1, -1, -1};
    control.Setup(24, text, kFont, kText, c.flags, c.image ? &picture : nullptr, 0, 0, 200, 60,
                  [](HDC, RECT* area, void* context) { *static_cast<RECT*>(context) = *area; }, nullptr, nullptr,
                  &inner);
    control.RedrawNow();
    EXPECT_EQ(inner.left, 0);
    EXPECT_EQ(inner.top, 0);
    EXPECT_EQ(inner.right, c.width - 1);
    EXPECT_EQ(inner.bottom, c.height - 1);
    const QImage shot = ui::testing::Snapshot(control.GetSafeHwnd());
    EXPECT_EQ(ui::testing::PixelAt(shot, 0, 0), c.background);
    EXPECT_EQ(ui::testing::PixelAt(shot, c.width - 1, c.height - 1), c.background);
    const int x = c.align == SS_CENTER ? c.width / 2 - extent.cx / 2 + 1
                  : c.align == SS_RIGHT ? c.width - extent.cx - 2
                                        : 2;
    const int y = c.height / 2 - extent.cy / 2 + 1;
    const QRect ink = ui::testing::InkBox(shot, QRect(0, 0, c.width, c.height), kText);
    EXPECT_EQ(ink.left(), x - 1 + glyphs.left());
    EXPECT_EQ(ink.top(), y - 1 + glyphs.top());
    EXPECT_EQ(ink.right(), x - 1 + glyphs.right());
    EXPECT_EQ(ink.bottom(), y - 1 + glyphs.bottom());
    const QRect shadow = ui::testing::InkBox(shot, QRect(0, 0, c.width, c.height), RGB(255, 255, 255));
    if ((c.flags & CUserBitmapCtrl::kShadow) != 0) {
      // The text covers most of its shadow: the shadow shows past its far edges.
      EXPECT_EQ(shadow.right(), ink.right() + 1);
      EXPECT_EQ(shadow.bottom(), ink.bottom() + 1);
    } else {
      EXPECT_TRUE(shadow.isEmpty());
    }
  }
}

// An owner's thread that keeps asking for redraws while the user-interface
// thread destroys the control's window: the requests before go to the
// window's handle, those after find no window, and none draws on the
// owner's thread. (The handle is read atomically; a thread sanitizer would
// see the race the plain window member gave.)
TEST_F(PZEditTest, RedrawsFromAnotherThreadWhileTheWindowIsDestroyed) {
  CUserBitmapCtrl control;
  ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, RECT{10, 40, 60, 60}, &owner_, 23));
  control.Setup(23, "", 12, 0, CUserBitmapCtrl::kBlack, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread owner([&] {
    while (!stop.load()) {
      control.RedrawNow();
      ++asked;
    }
  });
  while (asked.load() < 100) std::this_thread::yield();
  const int drawsBefore = control.Draws();
  control.DestroyWindow();
  const int asking = asked.load();
  while (asked.load() < asking + 100) std::this_thread::yield();
  stop = true;
  owner.join();
  EXPECT_EQ(control.Draws(), drawsBefore);  // nothing was drawn on the owner's thread
  ui::testing::Pump();                      // the posted redraws find no window
  EXPECT_EQ(control.Draws(), drawsBefore);
  EXPECT_EQ(control.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace rx
