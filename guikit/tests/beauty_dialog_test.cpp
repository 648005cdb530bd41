/*
 * Drives a modeless dialog through its flag word and setup records, then checks the caption
 * buttons, hit zones, window shapes, wheel and key routing, caption text, anchored children and
 * background. The fixture creates the window with a known pixel size, and most tests then call
 * SetBeautyFlags before they look at anything. Results are read from the outside: rectangles,
 * window regions, messages caught by a spy, or pixels painted on a memory canvas. The dialog
 * belongs to the fixture and outlives the locals of a test.
 */
#include "guikit/framework/beauty_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/controls/unibutton.h"
#include "guikit/framework/tex_font.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

// Replaces the space key hook with one that counts its calls and gives the answer the test has
// chosen.
class TestDialog : public CQV_BeautyDialog {
 public:
  LRESULT spaceAnswer = 0;
  int spaceCalls = 0;
  LRESULT OnSpaceKey(int) override {
    ++spaceCalls;
    return spaceAnswer;
  }
};

class TextListener : public CQV_BeautyDialogDesignerListener {
 public:
  int textChanged = 0;
  void OnDialogTextChanged(CQV_Sender*, CWnd*) override { ++textChanged; }
};

class BeautyDialogTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
  }
  // A modeless dialog whose window is placed at (x, y) with the given size.
  void Make(DWORD style, int x = 50, int y = 50, int cx = 200, int cy = 100) {
    ui::dlg::DialogTemplate t;
    t.style = style;
    t.caption = "Dialog";
    // Template sizes are in dialog units, which depend on the font. The pixel size that the tests
    // calculate with is therefore set by SetWindowPos after creation.
    t.cx = 100;
    t.cy = 50;
    ASSERT_TRUE(dialog_.CreateIndirect(t));
    dialog_.SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT WindowRect() const {
    RECT r;
    dialog_.GetWindowRect(&r);
    return r;
  }
  // Window rectangles come in screen coordinates; converting them to the dialog's client area
  // makes them independent of where the dialog stands.
  RECT ChildRect(CWnd* child) const {
    RECT r;
    child->GetWindowRect(&r);
    dialog_.ScreenToClient(&r);
    return r;
  }
  // Gives null when the dialog has no button for the bit, so a test can compare the result
  // directly.
  CWnd* Button(UINT bit) const {
    CWnd* b = nullptr;
    return dialog_.GetCaptionButton(bit, &b, nullptr) ? b : nullptr;
  }
  // The point counts from the window's top left corner, while WM_NCHITTEST takes screen
  // coordinates, so the window's position is added.
  LRESULT Hit(int x, int y) {
    const RECT w = WindowRect();
    return dialog_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + x, w.top + y));
  }
  TestDialog dialog_;
};

// Rectangles compare and print as (l, t, r, b).
std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
// RGB() leaves the top byte zero, so this value cannot be mistaken for a real colour.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

TEST_F(BeautyDialogTest, CaptionButtonsFollowTheFlagWord) {
  Make(kPopup);
  dialog_.SetBeautyFlags(QVBDLG_FLG_CLOSE_BUTTON | QVBDLG_FLG_MAXIMIZE_BUTTON, kNoColour, nullptr, nullptr);
  CWnd* close = Button(QVBDLG_FLG_CLOSE_BUTTON);
  ASSERT_NE(close, nullptr);
  RECT c;
  dialog_.GetClientRect(&c);
  // The button is 10 by 10 pixels, 5 below the client's top and 20 in from its right edge: in a
  // client 200 wide it spans 170 to 180.
  EXPECT_EQ(Str(ChildRect(close)), Str(RECT{c.right - 30, c.top + 5, c.right - 20, c.top + 15}));
  // The mask keeps the upper style word and one lower bit. 0x50000000 is WS_CHILD with WS_VISIBLE,
  // so no border or other window style may be set beside them.
  EXPECT_EQ(close->GetStyle() & 0xFFFF0100u, 0x50000100u);
  // Maximise without restore makes neither.
  EXPECT_EQ(Button(QVBDLG_FLG_MAXIMIZE_BUTTON), nullptr);
  // Both output pointers may be null when only the answer matters.
  EXPECT_FALSE(dialog_.GetCaptionButton(QVBDLG_FLG_RESTORE_BUTTON, nullptr, nullptr));
  EXPECT_FALSE(dialog_.GetCaptionButton(0x40, nullptr, nullptr));

  // A second call replaces the word and the buttons.
  dialog_.SetBeautyFlags(QVBDLG_FLG_MINIMIZE_BUTTON, kNoColour, nullptr, nullptr);
  EXPECT_EQ(dialog_.GetBeautyFlags(), UINT(QVBDLG_FLG_MINIMIZE_BUTTON));
  EXPECT_FALSE(dialog_.GetCaptionButton(QVBDLG_FLG_CLOSE_BUTTON, nullptr, nullptr));
  CWnd* minimize = Button(QVBDLG_FLG_MINIMIZE_BUTTON);
  ASSERT_NE(minimize, nullptr);
  // The place is counted from the client's right edge and does not close up when other buttons are
  // absent: with a width of 200 the button spans 150 to 160 although there is no close button.
  EXPECT_EQ(Str(ChildRect(minimize)), Str(RECT{c.right - 50, c.top + 5, c.right - 40, c.top + 15}));
  // TRUE clears the given bits and FALSE, used in later tests, sets them.
  EXPECT_EQ(dialog_.ChangeBeautyFlags(QVBDLG_FLG_MINIMIZE_BUTTON | 0x2, TRUE), UINT(QVBDLG_FLG_MINIMIZE_BUTTON));
  EXPECT_EQ(dialog_.GetBeautyFlags(), 0u);
}

TEST_F(BeautyDialogTest, MaximiseSwapsForRestoreInPlace) {
  Make(kPopup | WS_THICKFRAME);
  dialog_.SetBeautyFlags(QVBDLG_FLG_CLOSE_BUTTON | QVBDLG_FLG_MAXIMIZE_BUTTON | QVBDLG_FLG_RESTORE_BUTTON, kNoColour,
                         nullptr, nullptr);
  CWnd* maximize = Button(QVBDLG_FLG_MAXIMIZE_BUTTON);
  CWnd* restore = Button(QVBDLG_FLG_RESTORE_BUTTON);
  ASSERT_TRUE(maximize && restore);
  EXPECT_EQ(Str(ChildRect(maximize)), Str(ChildRect(restore)));  // both start in one place

  // The two overlap, so click each through its own window.
  static_cast<CQV_UniButton*>(maximize)->SimulateClick();
  EXPECT_TRUE(dialog_.IsZoomed());
  EXPECT_FALSE(maximize->IsWindowVisible());
  EXPECT_TRUE(restore->IsWindowVisible());
  // Read after maximising, since the buttons move with the client's right edge and the earlier
  // rectangles no longer apply.
  const RECT close = ChildRect(Button(QVBDLG_FLG_CLOSE_BUTTON));
  const RECT r = ChildRect(restore);
  EXPECT_EQ(r.right, close.left);
  EXPECT_EQ(r.top, close.top);
  // The hidden button is moved along with the visible one, so it is already in place when the two
  // swap back.
  EXPECT_EQ(Str(ChildRect(maximize)), Str(r));

  static_cast<CQV_UniButton*>(restore)->SimulateClick();
  EXPECT_FALSE(dialog_.IsZoomed());
  EXPECT_TRUE(maximize->IsWindowVisible());
  EXPECT_FALSE(restore->IsWindowVisible());
}

TEST_F(BeautyDialogTest, CloseButtonClosesTheDialog) {
  Make(kPopup);
  dialog_.SetBeautyFlags(QVBDLG_FLG_CLOSE_BUTTON, kNoColour, nullptr, nullptr);
  MessageSpy spy(dialog_.GetSafeHwnd());
  // The point (2, 2) lies inside the 10 by 10 button. The spy has to be in place before the click,
  // as it sees only what arrives afterwards.
  ui::testing::Click(Button(QVBDLG_FLG_CLOSE_BUTTON)->GetSafeHwnd(), POINT{2, 2});
  bool closing = false;
  // The button closes the dialog by way of the system command, so the dialog's normal closing path
  // is taken. Other messages may surround it, hence the search through the whole list.
  for (const MSG& m : spy.messages()) closing |= m.message == WM_SYSCOMMAND && m.wParam == SC_CLOSE;
  EXPECT_TRUE(closing);
}

TEST_F(BeautyDialogTest, MoveWindowSizesTheVisiblePartInPlace) {
  QVDialogInitData data;
  data.options = QVBDLG_OPT_MOVEWINDOW;
  data.placement = RECT{10, 10, 310, 210};
  {
    Make(kPopup, 40, 30);
    EXPECT_TRUE(dialog_.ApplyDialogInitData(&data));
    // Only the size of the placement is used, 300 by 200. Its corner at (10, 10) is ignored and
    // the window stays at (40, 30), so it ends at 340 and 230.
    EXPECT_EQ(Str(WindowRect()), "40,30,340,230");
    // The same dialog object is created again below, so its first window must be gone by then.
    dialog_.DestroyWindow();
  }
  // With the frame cut away, the frame grows around the requested size.
  Make(kPopup | WS_CAPTION | WS_THICKFRAME, 40, 30);
  // Added to the move option, this makes the record's flag word count as well, so the frame is cut
  // away in the same call that sizes the window.
  data.options |= QVBDLG_OPT_INIT;
  data.beautyFlags = QVBDLG_FLG_NO_NONCLIENT;
  ASSERT_TRUE(dialog_.ApplyDialogInitData(&data));
  RECT visible;
  // The visible rectangle leaves out the cut frame. It has the requested 300 by 200, while the
  // window's own corner still stays at (40, 30).
  dialog_.GetVisibleWindowRect(&visible);
  EXPECT_EQ(visible.right - visible.left, 300);
  EXPECT_EQ(visible.bottom - visible.top, 200);
  EXPECT_EQ(WindowRect().left, 40);
  EXPECT_EQ(WindowRect().top, 30);
  RECT client;
  dialog_.GetClientRect(&client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_FALSE(dialog_.ApplyDialogInitData(nullptr));
}

TEST_F(BeautyDialogTest, FramelessHitZones) {
  Make(kPopup | WS_THICKFRAME);
  dialog_.SetBeautyFlags(QVBDLG_FLG_NO_DLGFRAME, kNoColour, nullptr, nullptr);
  // The size is set again after the frame has gone, so the points below are measured in a window
  // of exactly 200 by 100.
  dialog_.SetWindowPos(nullptr, 50, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(dialog_.GetStyle() & WS_THICKFRAME);
  EXPECT_TRUE(dialog_.IsSizable());  // from the saved style
  // The corners come before the sides: (1, 1) touches both the left and the top edge and counts as
  // the corner. Away from the edges the caption band reaches down to y = 18, and y = 19 is already
  // client.
  const struct {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {1, 1, HTTOPLEFT},     {198, 1, HTTOPRIGHT}, {1, 98, HTBOTTOMLEFT}, {198, 98, HTBOTTOMRIGHT},
      {1, 50, HTLEFT},       {100, 1, HTTOP},      {198, 50, HTRIGHT},    {100, 98, HTBOTTOM},
      {100, 10, HTCAPTION},  {100, 18, HTCAPTION}, {100, 19, HTCLIENT},   {100, 50, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(Hit(c.x, c.y), c.hit) << c.x << "," << c.y;

  // Own hit testing off: the standard answer.
  dialog_.ChangeBeautyFlags(QVBDLG_FLG_NO_DRAGNDROP, FALSE);
  EXPECT_EQ(Hit(100, 10), HTCLIENT);
  EXPECT_EQ(Hit(1, 1), HTCLIENT);
}

TEST_F(BeautyDialogTest, FixedFramelessDialogHasOnlyTheCaptionBand) {
  Make(kPopup);
  dialog_.SetBeautyFlags(QVBDLG_FLG_NO_DLGFRAME, kNoColour, nullptr, nullptr);
  dialog_.SetWindowPos(nullptr, 50, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // Without a sizing frame in its style the dialog has no edge zones, so its corner is part of the
  // caption band and its left side is plain client.
  EXPECT_EQ(Hit(1, 1), HTCAPTION);
  EXPECT_EQ(Hit(1, 50), HTCLIENT);
  dialog_.SetCaptionBarHeight(101);  // taller than the client: kept
  EXPECT_EQ(dialog_.GetCaptionBarHeight(), CQV_BeautyDialog::kDefaultCaptionHeight);
  // The client is 100 high, so 60 is accepted where 101 was not, and y = 50 now falls inside the
  // band.
  dialog_.SetCaptionBarHeight(60);
  EXPECT_EQ(Hit(1, 50), HTCAPTION);
}

TEST_F(BeautyDialogTest, RegionPointsCountFromTheFarEdges) {
  const RECT window{0, 0, 200, 100};
  // A negative coordinate only says that the point counts from the far edge; the distance is in
  // the third member for x and the fourth for y. So {20, -1, 0, 30} gives y = 100 - 30 = 70, not
  // 99. With coordinates of zero or more the last two members are ignored.
  const struct {
    QVRegionPoint p;
    POINT at;
  } cases[] = {
      {{-10, 5, 10, 0}, {190, 5}},
      {{20, -1, 0, 30}, {20, 70}},
      {{0, 0, 99, 99}, {0, 0}},
  };
  for (const auto& c : cases) {
    const POINT at = QVRegionPointPosition(c.p, window);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
  }

  Make(kPopup);
  // A triangle: top-left, the point 10 from the right, bottom-left.
  const std::vector<QVRegionPoint> points{{0, 0, 0, 0}, {-10, 5, 10, 0}, {0, -1, 0, 0}};
  EXPECT_TRUE(dialog_.SetRegionPoints(&points));
  // GetWindowRgn copies into a region that must already exist, and the copy is the test's own to
  // delete.
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(dialog_.GetSafeHwnd(), shape), 0);
  // The corners are (0, 0), (190, 5) and (0, 100), so the long side runs along about y = 100 - x /
  // 2. At x = 10 it lies at 95, below the first point; at x = 150 it lies at 25, far above y = 90.
  EXPECT_TRUE(PtInRegion(shape, 10, 10));
  EXPECT_FALSE(PtInRegion(shape, 195, 50));
  EXPECT_FALSE(PtInRegion(shape, 150, 90));
  DeleteObject(shape);

  // Corners, once set, win over the points.
  const int corners[2] = {40, 40};
  EXPECT_TRUE(dialog_.SetRegionCorners(corners));
  shape = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(dialog_.GetSafeHwnd(), shape), 0);
  // This point was outside the triangle, so finding it inside shows that the rounded rectangle has
  // taken over, while (1, 1) is lost to the rounding.
  EXPECT_TRUE(PtInRegion(shape, 150, 90));
  EXPECT_FALSE(PtInRegion(shape, 1, 1));
  DeleteObject(shape);
  EXPECT_FALSE(dialog_.SetRegionPoints(nullptr));
}

TEST_F(BeautyDialogTest, ClientCutKeepsTheShape) {
  Make(kPopup | WS_CAPTION);
  const int corners[2] = {30, 30};
  dialog_.SetRegionCorners(corners);
  dialog_.SetBeautyFlags(QVBDLG_FLG_NO_NONCLIENT, kNoColour, nullptr, nullptr);
  RECT client;
  dialog_.GetClientRect(&client);
  // Regions use coordinates from the window's corner. Client and window are both taken to the
  // screen, so the difference of their tops is the client's row within the region.
  dialog_.ClientToScreen(&client);
  const RECT w = WindowRect();
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(dialog_.GetSafeHwnd(), shape), 0);
  EXPECT_FALSE(PtInRegion(shape, 1, 1));                            // the caption is cut away
  EXPECT_TRUE(PtInRegion(shape, 100, client.top - w.top + 1));      // the client stays
  EXPECT_FALSE(PtInRegion(shape, 199, 99));                         // and so does the round corner
  DeleteObject(shape);
}

TEST_F(BeautyDialogTest, WheelReachesTheChildUnderTheCursor) {
  Make(kPopup);
  dialog_.SetBeautyFlags(QVBDLG_VELDEFAULT_FLAGS, RGB(1, 2, 3), nullptr, nullptr);
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "fader", WS_CHILD | WS_VISIBLE, 20, 30, 50, 40, dialog_.GetSafeHwnd(),
                             reinterpret_cast<HMENU>(7)));
  POINT at{10, 10};
  child.ClientToScreen(&at);
  // The child is looked up by the cursor's position, so the cursor has to be over it before the
  // wheel turns.
  SetCursorPos(at.x, at.y);
  MessageSpy spy(child.GetSafeHwnd());
  ui::testing::Wheel(child.GetSafeHwnd(), POINT{10, 10}, -120);
  std::vector<LONG_PTR> deltas;
  for (const MSG& m : spy.messages())
    if (m.message == WM_QVGUI_MOUSEWHEEL) deltas.push_back(static_cast<LONG_PTR>(m.wParam));
  // One message with the signed delta: wParam is unsigned, and only the cast to LONG_PTR turns it
  // back into -120.
  EXPECT_EQ(deltas, std::vector<LONG_PTR>{-120});

  // Without the flag the dialog leaves the wheel alone.
  dialog_.ChangeBeautyFlags(QVBDLG_FLG_MOUSE_REFLECT, TRUE);
  // The message from the first turn is still recorded and would fail the check below.
  spy.Clear();
  ui::testing::Wheel(child.GetSafeHwnd(), POINT{10, 10}, -120);
  for (const MSG& m : spy.messages()) EXPECT_NE(m.message, WM_QVGUI_MOUSEWHEEL);
}

TEST_F(BeautyDialogTest, BackgroundBrushOnlyForCustomBackgrounds) {
  Make(kPopup);
  dialog_.SetBeautyFlags(QVBDLG_FLG_CUSTOMBKGND, RGB(10, 20, 30), nullptr, nullptr);
  // The brush is the message's result and stays with the dialog; the test does not delete it.
  const auto brush = reinterpret_cast<HBRUSH>(dialog_.SendMessage(WM_QVBDLG_GETBKBRUSH, 1, 2));
  ASSERT_NE(brush, nullptr);
  guikit_test::MemoryCanvas canvas(4, 4, RGB(0, 0, 0));
  const RECT all{0, 0, 4, 4};
  // A brush cannot be compared with a colour directly, so it is used to fill a canvas and a pixel
  // is read back.
  FillRect(canvas.dc(), &all, brush);
  EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30));
  // Setting a colour returns the one it replaces.
  EXPECT_EQ(dialog_.SetBackgroundColor(RGB(1, 1, 1)), RGB(10, 20, 30));

  dialog_.ChangeBeautyFlags(QVBDLG_FLG_CUSTOMBKGND, TRUE);
  EXPECT_EQ(dialog_.SendMessage(WM_QVBDLG_GETBKBRUSH), 0);
}

TEST_F(BeautyDialogTest, SpaceKeyGoesToTheHook) {
  Make(kPopup);
  // Without the dialog's own key navigation the unhandled space stays.
  dialog_.SetBeautyFlags(QVBDLG_FLG_HANDLE_KEYS | QVBDLG_FLG_DONOTSWALLOWKEYS, kNoColour, nullptr, nullptr);
  // The message is built by hand and given straight to PreTranslateMessage, so the answer can be
  // checked without a message loop.
  MSG msg{};
  msg.hwnd = dialog_.GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_SPACE;
  dialog_.spaceAnswer = 1;
  // A nonzero answer from the hook means the key is used up; with 0 the message is left for normal
  // dispatch.
  EXPECT_TRUE(dialog_.PreTranslateMessage(&msg));
  dialog_.spaceAnswer = 0;
  EXPECT_FALSE(dialog_.PreTranslateMessage(&msg));
  msg.wParam = 'A';
  dialog_.PreTranslateMessage(&msg);
  // Two spaces, two calls: the 'A' never reached the hook.
  EXPECT_EQ(dialog_.spaceCalls, 2);
}

TEST_F(BeautyDialogTest, CaptionTextThroughTheGlyphFont) {
  guikit_test::TempFolder dir;
  // Glyph 'A': 2 black columns, 4 rows (24-bit rows padded to 8 bytes).
  std::string rows;
  for (int y = 0; y < 4; ++y) rows += std::string(6, '\0') + std::string(2, '\0');
  dir.Write("caption.bmp", guikit_test::Bmp40(2, 4, 24, 0, "", rows));
  // The description belongs to the picture by its file name, and its last line gives character 65,
  // 'A', its width of 2 columns. Both files are found from the path without an ending.
  dir.Write("caption.bmp.description.txt", "Caption\n1\n2\n3\n4\nchar. 65: 2\n");

  Make(kPopup);
  TextListener listener;
  dialog_.AddListener(&listener, 0);
  QVCaptionFontData font;
  font.mode = QVBDLG_CFM_USEDIALOGTEXT;
  font.fontDescription = dir.Path("missing");
  // A font that cannot be loaded leaves the dialog without a renderer.
  EXPECT_FALSE(dialog_.SetCaptionFont(&font));
  EXPECT_EQ(dialog_.CaptionRenderer(), nullptr);

  font.fontDescription = dir.Path("caption");
  font.activeColor = RGB(200, 0, 0);
  font.backgroundColor = RGB(0, 0, 200);
  font.textX = 3;
  font.textY = 2;
  ASSERT_TRUE(dialog_.SetCaptionFont(&font));
  dialog_.SetWindowText("A");
  // Changing the window text tells the listener once; setting the font before it did not count as
  // a text change.
  EXPECT_EQ(listener.textChanged, 1);

  guikit_test::MemoryCanvas canvas(20, 10, RGB(9, 9, 9));
  dialog_.DrawCaptionText(canvas.dc());
  // The glyph starts at (3, 2) and is 2 by 4, so (4, 5) is its last pixel. Its black pixels appear
  // in the active colour, and x = 6 lies beyond it.
  EXPECT_EQ(canvas.At(3, 2), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(4, 5), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(6, 2), RGB(9, 9, 9));

  // A caption control missing: the renderer stays, the answer is FALSE.
  font.mode = QVBDLG_CFM_USECONTROLTEXT;
  font.controlId = 999;
  EXPECT_FALSE(dialog_.SetCaptionFont(&font));
  EXPECT_NE(dialog_.CaptionRenderer(), nullptr);
  // The listener is a local and is destroyed before the dialog, which must not keep a pointer to
  // it.
  dialog_.RemoveListener(&listener);
}

TEST_F(BeautyDialogTest, OwnedControlsAreDeletedOnce) {
  Make(kPopup);
  // The control is on the heap because the dialog takes it over and deletes it; the test itself
  // never does.
  auto* control = new CWnd;
  ASSERT_TRUE(control->CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 5, 5, dialog_.GetSafeHwnd(), nullptr));
  EXPECT_TRUE(dialog_.AddOwnedControl(control));
  // Adding the same control again still answers TRUE, but it must not lead to a second delete.
  EXPECT_TRUE(dialog_.AddOwnedControl(control));
  EXPECT_FALSE(dialog_.AddOwnedControl(nullptr));
  dialog_.DestroyWindow();  // a second delete would be caught by the sanitizers
}

TEST_F(BeautyDialogTest, AnchoredChildrenFollowTheSize) {
  Make(kPopup);
  dialog_.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
  CWnd moved, stretched, still;
  for (CWnd* c : {&moved, &stretched, &still})
    ASSERT_TRUE(c->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, dialog_.GetSafeHwnd(), nullptr));
  auto& anchors = dialog_.Anchors();
  // The entry without a window records the client size the other rectangles were laid out for.
  // Each change is measured from it: at 250 by 130 the growth is 50 across and 30 down.
  anchors.push_back(QVAnchor{nullptr, 0, 0, 200, 100, 0});  // the layout's client area
  // Bits 1 and 2 move the whole child by the growth, from (10, 10) to (60, 40), and keep its size.
  anchors.push_back(QVAnchor{moved.GetSafeHwnd(), 10, 10, 30, 30, 1 | 2});
  // Bits 4 and 8 move only the right and bottom edges, from 30 to 80 and from 30 to 60.
  anchors.push_back(QVAnchor{stretched.GetSafeHwnd(), 10, 10, 30, 30, 4 | 8});
  anchors.push_back(QVAnchor{still.GetSafeHwnd(), 10, 10, 30, 30, 0});
  dialog_.SetWindowPos(nullptr, 0, 0, 250, 130, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(Str(ChildRect(&moved)), "60,40,80,60");
  EXPECT_EQ(Str(ChildRect(&stretched)), "10,10,80,60");
  EXPECT_EQ(Str(ChildRect(&still)), "10,10,30,30");
}

TEST_F(BeautyDialogTest, BackgroundPictureAndSolidErase) {
  Make(kPopup);
  CQV_DIB picture;
  picture.Create(8, 8, 24);
  picture.FillRect(RECT{0, 0, 8, 8}, RGB(0, 100, 0));
  picture.FillRect(RECT{4, 4, 8, 8}, RGB(100, 0, 0));
  // The picture is green except for its lower right quarter. Only that red quarter is chosen, so a
  // green pixel would show that the section had been ignored.
  const RECT section{4, 4, 8, 8};
  dialog_.SetBeautyFlags(QVBDLG_FLG_CUSTOMBKGND | QVBDLG_FLG_SOLIDERASEBKGND, RGB(0, 0, 100), &picture, &section);
  guikit_test::MemoryCanvas canvas(10, 10, RGB(9, 9, 9));
  const RECT all{0, 0, 10, 10};
  ASSERT_TRUE(dialog_.PaintBackground(canvas.dc(), &all));
  EXPECT_EQ(canvas.At(0, 0), RGB(100, 0, 0));  // the section, 1:1 at the corner
  EXPECT_EQ(canvas.At(3, 3), RGB(100, 0, 0));
  // The section is 4 by 4 and is not stretched or repeated, so it ends at pixel 3.
  EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 100));  // the solid colour beyond it
  EXPECT_FALSE(dialog_.PaintBackground(nullptr, &all));

  // Erasing paints the same through the window's own path.
  guikit_test::MemoryCanvas erased(10, 10, RGB(9, 9, 9));
  // The device context travels in wParam, and the answer 1 says that the background has been
  // erased.
  EXPECT_EQ(dialog_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.dc())), 1);
  EXPECT_EQ(erased.At(1, 1), RGB(100, 0, 0));
}

TEST_F(BeautyDialogTest, MissingGraphicsCanEndTheDialog) {
  Make(kPopup);
  EXPECT_TRUE(dialog_.CheckGraphics(TRUE, 3, "never", "shown"));
  // Only a failed check acts: the call before it, with TRUE, returned TRUE and left the dialog
  // alone.
  EXPECT_FALSE(dialog_.CheckGraphics(FALSE, 2, "a", "b"));
  // Waiting messages are run before the window is looked at, so an ending that is posted rather
  // than done at once is seen too.
  ui::testing::Pump();
  EXPECT_FALSE(dialog_.IsWindowVisible());
}

}  // namespace
}  // namespace rx
