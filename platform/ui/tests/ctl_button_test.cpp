// Buttons and statics: dialog codes, clicks by mouse, key and message,
// automatic radio groups, fonts, colour requests and owner-draw.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

// Creates child controls under the fixture's parent_ window, drives them with messages or
// simulated input, and checks three things: the replies, what log_ recorded, and the pixels of a
// snapshot. Counts in log_ add up over a test, so an expected count includes the clicks made
// earlier in it. Points given to Click and Drag are relative to the control, not to the parent.
// Pictures and fonts handed to a control stay the test's property, so they are deleted only after
// the window that uses them.
class CtlButton : public ControlTest {};

// The replies are compared whole, so a stray extra bit fails as well as a missing one.
TEST_F(CtlButton, DialogCodesTellTheDialogManagerWhatEachControlIs) {
  struct Case {
    const char* cls;
    DWORD style;
    LRESULT code;
  };
  // The class name alone does not settle the code: a group box is a "Button" yet answers as a
  // static, and an owner-drawn button still counts as an ordinary push button. Check boxes and
  // radio buttons carry neither of the two push-button bits.
  const Case cases[] = {
      {"Button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"Button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"Button", BS_OWNERDRAW, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"Button", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"Button", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"Button", BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"Button", BS_GROUPBOX, DLGC_STATIC},
      {"Static", SS_LEFT, DLGC_STATIC},
      {"ListBox", 0, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"ComboBox", CBS_DROPDOWNLIST, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"ScrollBar", 0, DLGC_WANTARROWS},
      {"msctls_trackbar32", 0, DLGC_WANTARROWS},
  };
  int id = 500;
  for (const Case& c : cases) {
    HWND h = MakeChild(parent_, c.cls, "x", c.style, RECT{0, 0, 80, 20}, id++);
    ASSERT_NE(h, nullptr) << c.cls;
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code) << c.cls << " style " << c.style;
  }
  // BM_SETSTYLE turns a push button into the default one and back.
  HWND b = MakeChild(parent_, "Button", "OK", BS_PUSHBUTTON, RECT{0, 0, 80, 20}, 1);
  // The new style travels in wParam; TRUE in lParam asks for a redraw. Only the bit that must
  // change is tested afterwards.
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
}

TEST_F(CtlButton, ClicksByMouseKeyAndMessageNotifyTheParent) {
  HWND b = MakeChild(parent_, "Button", "Go", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 35}, 600);
  // The button is 80 x 25, so (10, 10) lies inside it, while the drag below ends at (200, 100),
  // outside.
  Click(b, POINT{10, 10});
  EXPECT_EQ(log_.Count(600, BN_CLICKED), 1);
  // Released outside: no click.
  Drag(b, POINT{10, 10}, POINT{200, 100});
  EXPECT_EQ(log_.Count(600, BN_CLICKED), 1);
  // Simulated keys go to the window with the focus, so this must come before the space bar.
  SetFocus(b);
  Key(VK_SPACE);
  EXPECT_EQ(log_.Count(600, BN_CLICKED), 2);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(log_.Count(600, BN_CLICKED), 3);
  // A disabled button ignores even a BM_CLICK sent straight to it, so the count stays at 3.
  EnableWindow(b, FALSE);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(log_.Count(600, BN_CLICKED), 3);
}

TEST_F(CtlButton, AutomaticButtonsKeepTheirStateAndRadioGroups) {
  HWND check = MakeChild(parent_, "Button", "Dither", BS_AUTOCHECKBOX | WS_GROUP, RECT{0, 0, 80, 20}, 700);
  // WS_GROUP starts a group that runs over the following siblings up to the next WS_GROUP.
  // Creation order therefore matters: r1, r2 and r3 belong together, and "other" begins a new
  // group.
  HWND r1 = MakeChild(parent_, "Button", "16 bit", BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 30, 80, 50}, 701);
  HWND r2 = MakeChild(parent_, "Button", "24 bit", BS_AUTORADIOBUTTON, RECT{0, 60, 80, 80}, 702);
  HWND r3 = MakeChild(parent_, "Button", "32 bit", BS_AUTORADIOBUTTON, RECT{0, 90, 80, 110}, 703);
  HWND other = MakeChild(parent_, "Button", "Mono", BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 120, 80, 140}, 704);
  // Checked beforehand so that a radio click clearing too many buttons would show up here.
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  Click(check, POINT{3, 5});
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  Click(check, POINT{3, 5});
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));

  // Two clicks in turn: the second has to clear r1 without the test touching r1 again.
  Click(r1, POINT{3, 5});
  Click(r3, POINT{3, 5});
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  // The next group is left alone.
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(log_.Count(703, BN_CLICKED), 1);
  // A two-state box refuses the third state.
  SendMessage(check, BM_SETCHECK, BST_INDETERMINATE, 0);
  // The box was unchecked before the message, so reading BST_CHECKED shows that the request became
  // a plain check and was not just dropped.
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(CtlButton, FontsTextColoursAndOwnerDraw) {
  HWND b = MakeChild(parent_, "Button", "Text", BS_PUSHBUTTON, RECT{0, 0, 80, 20}, 800);
  HFONT f = CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
  // Zero means no font has been set and the control uses the system's default.
  EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), 0);
  SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  // The very same handle comes back, so the control refers to the caller's font for as long as it
  // lives.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(b, WM_GETFONT, 0, 0)), f);
  SetWindowText(b, "Other");
  EXPECT_EQ(TextOf(b), "Other");

  HWND s = MakeChild(parent_, "Static", "Label", SS_LEFT, RECT{0, 30, 80, 50}, 801);
  HWND od = MakeChild(parent_, "Button", "", BS_OWNERDRAW, RECT{0, 60, 80, 80}, 802);
  // Painting may already have happened while the controls were created; clearing both lists leaves
  // just the records of the repaint forced below.
  log_.colourRequests.clear();
  log_.drawn.clear();
  InvalidateRect(parent_, nullptr, TRUE);
  UpdateWindow(parent_);
  Pump();
  auto asked = [&](UINT m) {
    return std::find(log_.colourRequests.begin(), log_.colourRequests.end(), m) != log_.colourRequests.end();
  };
  EXPECT_TRUE(asked(WM_CTLCOLORBTN));
  EXPECT_TRUE(asked(WM_CTLCOLORSTATIC));
  // Of the three controls only "od" has the owner-draw style, so one record is expected. The check
  // is an ASSERT because the next lines index the list.
  ASSERT_EQ(log_.drawn.size(), 1u);
  EXPECT_EQ(log_.drawn[0].type, ODT_BUTTON);
  EXPECT_EQ(log_.drawn[0].id, 802u);
  EXPECT_EQ(log_.drawn[0].item, od);
  (void)s;
  // The window goes first, since it still refers to the font.
  DestroyWindow(b);
  DeleteObject(f);
}

TEST_F(CtlButton, RangeControlsClampTheirPositions) {
  HWND bar = MakeChild(parent_, "msctls_progress32", "", 0, RECT{0, 0, 100, 10}, 900);
  SendMessage(bar, PBM_SETRANGE32, 0, 50);
  // PBM_SETPOS returns the previous position, here 0, and not the clamped new one; the clamped 50
  // is read separately.
  EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 70, 0), 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 50);
  HWND slider = MakeChild(parent_, "msctls_trackbar32", "", 0, RECT{0, 20, 100, 40}, 901);
  // Both limits are packed into 16-bit halves, so the control must read them back as signed: -10
  // travels as 0xFFF6.
  SendMessage(slider, TBM_SETRANGE, FALSE, MAKELPARAM(-10, 10));
  SendMessage(slider, TBM_SETPOS, TRUE, -20);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), -10);
  SetFocus(slider);
  // One arrow key moves by one line step: -10 becomes -9.
  Key(VK_RIGHT);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), -9);
  HWND spin = MakeChild(parent_, "msctls_updown32", "", 0, RECT{0, 50, 20, 70}, 902);
  SendMessage(spin, UDM_SETRANGE32, 1, 8);
  SendMessage(spin, UDM_SETPOS32, 0, 12);
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 8);
}

}  // namespace

namespace {

// A 6 x 6 icon whose middle 4 x 4 pixels are red, the rest transparent.
HICON RedSquareIcon(HDC dc) {
  // In an icon's one-bit mask, white pixels let the background through and black ones are opaque.
  // The mask is filled white, then a 4 x 4 black square is cut at (1, 1).
  HBITMAP mask = CreateBitmap(6, 6, 1, 1, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(dc, 6, 6);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, mask);
  PatBlt(mem, 0, 0, 6, 6, WHITENESS);
  PatBlt(mem, 1, 1, 4, 4, BLACKNESS);
  SelectObject(mem, colour);
  // The colour bitmap must be black wherever the mask is transparent, otherwise those pixels would
  // tint the background.
  PatBlt(mem, 0, 0, 6, 6, BLACKNESS);
  // The right and bottom edges of a RECT are exclusive, so 1 to 5 covers pixels 1 to 4, matching
  // the square in the mask.
  const RECT inner{1, 1, 5, 5};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &inner, red);
  // Puts the original bitmap back, because a bitmap still selected into a device context cannot be
  // deleted.
  SelectObject(mem, old);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  // CreateIconIndirect copies both bitmaps, so they are deleted here and only the icon is left for
  // the caller to destroy.
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(red);
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(mem);
  return icon;
}

}  // namespace

TEST_F(CtlButton, PushButtonsDrawTheirPictureCentredOrBeforeTheCaption) {
  HDC screen = GetDC(nullptr);
  HICON icon = RedSquareIcon(screen);
  ASSERT_NE(icon, nullptr);
  HBITMAP blue = CreateCompatibleBitmap(screen, 5, 5);
  {
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, blue);
    const RECT all{0, 0, 5, 5};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(mem, &all, b);
    DeleteObject(b);
    // The bitmap must be out of this device context before a button can select it for drawing.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  ReleaseDC(nullptr, screen);
  const COLORREF red = RGB(255, 0, 0), face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    const char* name;
    const char* text;
    DWORD style;
    UINT type;
    bool pressed, enabled;
    QRect ink;        // where the picture's colour lies (60 x 24 button)
    COLORREF colour;  // the picture's colour as drawn
  };
  // The 6 x 6 icon starts at ((60 - 6) / 2, (24 - 6) / 2) = (27, 9), and its red part one pixel
  // further in, at (28, 10). The 5 x 5 bitmap has no margin: 27.5 and 9.5 round down to (27, 9).
  const Case cases[] = {
      {"icon alone", "", BS_PUSHBUTTON | BS_ICON, IMAGE_ICON, false, true, QRect(28, 10, 4, 4), red},
      {"icon style hides the caption", "Go", BS_PUSHBUTTON | BS_ICON, IMAGE_ICON, false, true, QRect(28, 10, 4, 4), red},
      {"pressed moves one pixel", "", BS_PUSHBUTTON | BS_ICON, IMAGE_ICON, true, true, QRect(29, 11, 4, 4), red},
      {"bitmap", "", BS_PUSHBUTTON | BS_BITMAP, IMAGE_BITMAP, false, true, QRect(27, 9, 5, 5), RGB(0, 0, 255)},
      {"disabled icon: its shape in the shadow colour", "", BS_PUSHBUTTON | BS_ICON, IMAGE_ICON, false, false,
       QRect(28, 10, 4, 4), GetSysColor(COLOR_BTNSHADOW)},
  };
  int id = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = MakeChild(parent_, "Button", c.text, c.style, RECT{0, 0, 60, 24}, id++);
    HANDLE image = c.type == IMAGE_ICON ? static_cast<HANDLE>(icon) : static_cast<HANDLE>(blue);
    // BM_SETIMAGE returns the picture it replaces, which is none on a new button.
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, c.type, reinterpret_cast<LPARAM>(image)), 0);
    EXPECT_EQ(reinterpret_cast<HANDLE>(SendMessage(b, BM_GETIMAGE, c.type, 0)), image);
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, c.type == IMAGE_ICON ? IMAGE_BITMAP : IMAGE_ICON, 0), 0) << "the other kind";
    if (c.pressed) SendMessage(b, BM_SETSTATE, TRUE, 0);
    EnableWindow(b, c.enabled);
    UpdateWindow(b);
    Pump();
    const QImage shot = Snapshot(b);
    // The search area leaves out two pixels on each side, so the button's frame cannot widen the
    // box found.
    EXPECT_EQ(InkBox(shot, QRect(2, 2, 56, 20), c.colour), c.ink);
    EXPECT_TRUE(InkBox(shot, QRect(2, 2, 56, 20), red).isEmpty() || c.colour == red) << "a disabled picture has no colours";
    // The shape covers x 28 to 31 and y 10 to 13; its light copy covers 29 to 32 and 11 to 14. So
    // (32, 14) can only come from the copy and (28, 10) only from the shape.
    if (!c.enabled) {
      // The light copy one pixel down and right shows beyond the shape only.
      EXPECT_EQ(PixelAt(shot, 32, 14), GetSysColor(COLOR_BTNHIGHLIGHT));
      EXPECT_EQ(PixelAt(shot, 28, 10), GetSysColor(COLOR_BTNSHADOW));
    }
    // For the icons this pixel lies in their transparent margin, so it also proves that the mask
    // is honoured.
    EXPECT_EQ(PixelAt(shot, c.ink.left() - 1, c.ink.top() - 1), face) << "the face around it";
    DestroyWindow(b);
  }

  // With a caption the picture comes first and the pair is centred.
  HWND b = MakeChild(parent_, "Button", "Search", BS_PUSHBUTTON, RECT{0, 0, 120, 24}, 950);
  SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // Taken before the picture is set, as the baseline for how far the caption moves.
  const QImage plain = Snapshot(b);
  const QRect textAlone = InkBox(plain, QRect(2, 2, 116, 20), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
  UpdateWindow(b);
  Pump();
  const QImage shot = Snapshot(b);
  const QRect square = InkBox(shot, QRect(2, 2, 116, 20), red);
  const QRect text = InkBox(shot, QRect(2, 2, 116, 20), GetSysColor(COLOR_BTNTEXT));
  ASSERT_FALSE(square.isEmpty());
  ASSERT_FALSE(text.isEmpty());
  EXPECT_LT(square.right(), text.left()) << "picture, then caption";
  EXPECT_GT(text.left(), textAlone.left()) << "the caption makes room";
  // QRect::right() is the last pixel inside, so the last column of a 120 pixel button is 119. The
  // tolerance allows for the icon's clear margin and the space around the letters.
  const int leftGap = square.left(), rightGap = 120 - 1 - text.right();
  EXPECT_LE(std::abs(leftGap - rightGap), 4) << "the pair is centred";
  // Setting a null picture detaches the icon and hands it back.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(b, BM_SETIMAGE, IMAGE_ICON, 0)), icon) << "the old picture back";
  DestroyWindow(b);
  DestroyIcon(icon);
  DeleteObject(blue);
}
