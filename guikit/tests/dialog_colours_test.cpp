// The plain dialogs' colours as each kind of control asks for them: the
// edit fields, the named captions and everything else, the text and the
// background set in the control's device context and the brush answered,
// and the face filled on erasing; list boxes keep their own.
#include "guikit/controls/dialog_colours.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Owns a popup dialog with three children whose ids decide their treatment: 101 the edit, 102 the
// caption and 103 a label that no caption list names.
class DialogColoursTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // In order: the face, the caption text, the caption background and the edit background. The
    // four differ, so a mixed-up pair shows in the cases below.
    SetDialogColours(RGB(11, 22, 33), RGB(44, 55, 66), RGB(77, 88, 99), RGB(111, 122, 133));
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    edit_ = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 60, 18, dialog_.m_hWnd,
                             reinterpret_cast<HMENU>(101), nullptr, nullptr);
    caption_ = ::CreateWindowEx(0, "Static", "Caption", WS_CHILD | WS_VISIBLE, 5, 30, 60, 14, dialog_.m_hWnd,
                                reinterpret_cast<HMENU>(102), nullptr, nullptr);
    label_ = ::CreateWindowEx(0, "Static", "Label", WS_CHILD | WS_VISIBLE, 5, 50, 60, 14, dialog_.m_hWnd,
                              reinterpret_cast<HMENU>(103), nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    ASSERT_NE(caption_, nullptr);
    ASSERT_NE(label_, nullptr);
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    // The colours are set by a free function and outlive the dialog, so a fixed set is put in
    // place for whatever runs next.
    SetDialogColours(0xC0C0C0, 0xFFFFFF, 0x7C7C7C, 0xFFFFFF);
    WindowTest::TearDown();
  }
  CWnd dialog_;
  HWND edit_ = nullptr, caption_ = nullptr, label_ = nullptr;
};

TEST_F(DialogColoursTest, EachKindOfControlGetsItsColoursAndBrush) {
  // 104 belongs to no control here; an id in the list without a window does no harm.
  const std::array<int, 2> captions{102, 104};
  const DialogColours& c = GetDialogColours();
  // Put into the device context before each call. A text colour that still reads RGB(1, 2, 3)
  // afterwards shows the function left it alone.
  constexpr COLORREF kUntouched = RGB(1, 2, 3);
  const struct Case {
    const char* what;
    HWND control;
    COLORREF text, back;
    HBRUSH brush;
  } cases[] = {
      {"an edit field", edit_, kUntouched, RGB(111, 122, 133), c.editBrush},
      {"a named caption", caption_, RGB(44, 55, 66), RGB(77, 88, 99), c.captionBrush},
      {"another control", label_, kUntouched, RGB(11, 22, 33), c.backgroundBrush},
      {"the dialog itself", dialog_.m_hWnd, kUntouched, RGB(11, 22, 33), c.backgroundBrush},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HDC dc = ::GetDC(k.control);
    ::SetTextColor(dc, kUntouched);
    ::SetBkColor(dc, kUntouched);
    LRESULT answer = 0;
    // Every case sends the static control's message, even the edit field and the dialog, so the
    // choice must rest on the window in lParam and not on the message.
    ASSERT_TRUE(PlainDialogFace(dialog_.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(k.control), captions, answer));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), k.brush);
    EXPECT_EQ(::GetTextColor(dc), k.text);
    EXPECT_EQ(::GetBkColor(dc), k.back);
    ::ReleaseDC(k.control, dc);
  }
  // Equal brushes in the loop would also hold for null or shared handles, so they are told apart
  // here.
  ASSERT_NE(c.editBrush, nullptr);
  EXPECT_NE(c.editBrush, c.captionBrush);
  EXPECT_NE(c.captionBrush, c.backgroundBrush);
  // A list box keeps its own colours; other messages are not taken.
  LRESULT answer = 0;
  // The label is answered under the message above, so the refusal here comes from the message
  // alone.
  EXPECT_FALSE(PlainDialogFace(dialog_.m_hWnd, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(label_), captions,
                               answer));
  EXPECT_FALSE(PlainDialogFace(dialog_.m_hWnd, WM_PAINT, 0, 0, captions, answer));
}

TEST_F(DialogColoursTest, ErasingFillsTheWholeFaceInItsColour) {
  ::ShowWindow(edit_, SW_HIDE);
  ::ShowWindow(caption_, SW_HIDE);
  ::ShowWindow(label_, SW_HIDE);
  HDC dc = ::GetDC(dialog_.m_hWnd);
  LRESULT answer = 0;
  ASSERT_TRUE(PlainDialogFace(dialog_.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, {}, answer));
  // A nonzero answer to WM_ERASEBKGND tells Windows the background is done.
  EXPECT_EQ(answer, TRUE);
  RECT client{};
  ::GetClientRect(dialog_.m_hWnd, &client);
  // The client rectangle's right and bottom lie one past the last pixel, hence the - 1: the four
  // corners and the middle are read.
  for (const POINT p : {POINT{0, 0}, POINT{client.right - 1, 0}, POINT{client.right / 2, client.bottom / 2},
                        POINT{0, client.bottom - 1}, POINT{client.right - 1, client.bottom - 1}})
    EXPECT_EQ(::GetPixel(dc, p.x, p.y), RGB(11, 22, 33)) << p.x << "," << p.y;
  ::ReleaseDC(dialog_.m_hWnd, dc);
}

}  // namespace
}  // namespace rx
