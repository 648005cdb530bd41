// The older combo box returning from a disabled choice when the item to
// return to has itself been disabled since.
#include <gtest/gtest.h>

#include "guikit/controls/pz_combobox.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class PZComboRevertTest : public ui::testing::WindowTest {};

TEST_F(PZComboRevertTest, ADisabledLastValidItemLeavesNothingSelected) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &owner, 12));
  combo.AddEnabledString("Off");
  combo.AddEnabledString("Tape");
  combo.SetCurSel(1);
  ASSERT_EQ(combo.LastValidIndex(), 1);
  combo.EnableItem(1, FALSE);
  ui::testing::MessageSpy spy(owner.GetSafeHwnd());
  EXPECT_FALSE(combo.OnUserSelection());
  EXPECT_EQ(combo.LastValidIndex(), -1);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(spy.Count(PZCBN_SELECTED), 0);
}

TEST_F(PZComboRevertTest, BitmapItemsSetTheItemHeightAndStayEnabled) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo(kPZCB_Bitmaps | kPZCB_RevertDisabled);
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &owner, 13));
  HDC screen = GetDC(nullptr);
  HBITMAP small = CreateCompatibleBitmap(screen, 10, 8);
  HBITMAP tall = CreateCompatibleBitmap(screen, 20, 16);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(combo.AddBitmapItem(small, "Small"), 0);
  EXPECT_EQ(combo.AddBitmapItem(tall, nullptr), 1);
  EXPECT_EQ(combo.ItemBitmap(0), small);
  EXPECT_EQ(combo.ItemBitmap(1), tall);
  EXPECT_TRUE(combo.IsItemEnabled(1));
  EXPECT_EQ(combo.GetItemHeight(0), 22);
  EXPECT_EQ(combo.GetItemHeight(-1), 22);
  EXPECT_EQ(combo.GetItemHeight(1), 22) << "every row takes the tallest picture's height";
  HBITMAP tiny = CreateCompatibleBitmap(GetDC(nullptr), 4, 4);
  EXPECT_EQ(combo.AddBitmapItem(tiny, "Tiny"), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(combo.GetItemHeight(i), 22) << i;
  EXPECT_EQ(combo.GetItemHeight(-1), 22) << "a smaller picture shrinks nothing";
  DeleteObject(tiny);
  MEASUREITEMSTRUCT mis{};
  combo.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 22u);
  EXPECT_EQ(mis.itemHeight, 18u);
  combo.DestroyWindow();
  DeleteObject(small);
  DeleteObject(tall);
}

HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// Where a bitmap item lands in its row: with text the bitmap sits 2 in from
// the left, centred on the largest bitmap's height, and the text starts the
// largest width + 4 in; without text the bitmap is centred in the row. The
// rows are odd sizes so that a halving cannot be mistaken for a third.
TEST_F(PZComboRevertTest, BitmapItemsDrawAtTheirPlaceInTheRow) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo(kPZCB_Bitmaps);
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 150, 100}, &owner, 14));
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
  HBITMAP small = SolidBitmap(10, 8, kRed);
  HBITMAP tall = SolidBitmap(20, 16, kBlue);
  ASSERT_EQ(combo.AddBitmapItem(small, "Wg"), 0);
  ASSERT_EQ(combo.AddBitmapItem(tall, nullptr), 1);
  ASSERT_EQ(combo.AddBitmapItem(small, "W"), 2);
  struct Case {
    const char* name;
    int item;
    const char* text;
    RECT row;
    COLORREF colour;
    RECT bitmap;  // where the bitmap's pixels must be
  } cases[] = {
      // (28 - 16) / 2 = 6 down, 2 in.
      {"with text", 0, "Wg", {0, 0, 120, 28}, kRed, {2, 6, 12, 14}},
      {"with text, moved row", 0, "Wg", {5, 40, 125, 69}, kRed, {7, 46, 17, 54}},
      {"with a text of one letter", 2, "W", {0, 0, 120, 28}, kRed, {2, 6, 12, 14}},
      // (121 - 20) / 2 = 50 in, (29 - 16) / 2 = 6 down.
      {"without text", 1, nullptr, {0, 0, 121, 29}, kBlue, {50, 6, 70, 22}},
  };
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guikit_test::MemoryCanvas canvas(140, 80, RGB(1, 2, 3));
    // Whatever background colour the DC holds never shows behind the text.
    SetBkColor(canvas.dc(), RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = UINT(c.item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = canvas.dc();
    dis.rcItem = c.row;
    // The owner's device context comes back as it was given.
    SetTextColor(canvas.dc(), RGB(7, 8, 9));
    SetBkMode(canvas.dc(), OPAQUE);
    combo.DrawItem(&dis);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(7, 8, 9));
    EXPECT_EQ(GetBkColor(canvas.dc()), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
    const RECT& b = c.bitmap;
    int leftOver = 0;
    for (int y = c.row.top; y < c.row.bottom; ++y)
      for (int x = c.row.left; x < c.row.right; ++x) leftOver += canvas.At(x, y) == RGB(1, 2, 3);
    EXPECT_EQ(leftOver, 0);
    EXPECT_EQ(canvas.At(b.left, b.top), c.colour);
    EXPECT_EQ(canvas.At(b.right - 1, b.bottom - 1), c.colour);
    EXPECT_EQ(canvas.At(b.left - 1, b.top), window);
    EXPECT_EQ(canvas.At(b.left, b.top - 1), window);
    EXPECT_EQ(canvas.At(b.right, b.bottom - 1), window);
    EXPECT_EQ(canvas.At(b.right - 1, b.bottom), window);
    if (c.text != nullptr) {
      // The text starts where the same text drawn into a rectangle the
      // largest width (20) + 4 in from the row's left starts.
      guikit_test::MemoryCanvas reference(140, 80, window);
      RECT at{c.row.left + 24, c.row.top, c.row.right, c.row.bottom};
      SetBkMode(reference.dc(), TRANSPARENT);
      DrawText(reference.dc(), c.text, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      const auto firstInk = [&](const guikit_test::MemoryCanvas& on) {
        for (int x = b.right; x < c.row.right; ++x)
          for (int y = c.row.top; y < c.row.bottom; ++y)
            if (on.At(x, y) != window) return x;
        return -1;
      };
      EXPECT_NE(firstInk(reference), -1);
      EXPECT_EQ(firstInk(canvas), firstInk(reference));
    }
  }
  combo.DestroyWindow();
  DeleteObject(small);
  DeleteObject(tall);
}

// A text item's colours by the state of the window, the item and the
// selection, and its text opaque 2 in and 2 down in the row; the selection
// field without an item (index -1) shows the window's text.
TEST_F(PZComboRevertTest, TextItemsTakeTheirColoursAndStartTwoInAndTwoDown) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PZ_ComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 150, 100}, &owner, 15));
  combo.AddEnabledString("Wg");
  combo.AddString("Wg");  // no enabled bit
  combo.SetWindowText("Wg");
  const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF high = GetSysColor(COLOR_HIGHLIGHT), highText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  constexpr COLORREF kGrey = 0x808080;
  struct Case {
    const char* name;
    int item;
    bool windowEnabled, selected;
    COLORREF back, ink;
  } cases[] = {
      {"enabled item", 0, true, false, window, text},
      {"enabled item selected", 0, true, true, high, highText},
      {"disabled item", 1, true, false, window, kGrey},
      {"disabled item selected", 1, true, true, window, kGrey},
      {"disabled window", 0, false, false, window, kGrey},
      {"disabled window selected", 0, false, true, window, kGrey},
      {"selection field", -1, true, false, window, text},
      {"selection field selected", -1, true, true, high, highText},
  };
  const RECT row{3, 5, 103, 31};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    combo.EnableWindow(c.windowEnabled ? TRUE : FALSE);
    guikit_test::MemoryCanvas canvas(120, 40, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = UINT(c.item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = c.selected ? ODS_SELECTED : 0;
    dis.hDC = canvas.dc();
    dis.rcItem = row;
    // The owner's device context comes back as it was given.
    SetTextColor(canvas.dc(), RGB(7, 8, 9));
    SetBkColor(canvas.dc(), RGB(4, 5, 6));
    SetBkMode(canvas.dc(), TRANSPARENT);
    combo.DrawItem(&dis);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(7, 8, 9));
    EXPECT_EQ(GetBkColor(canvas.dc()), RGB(4, 5, 6));
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
    // The same text in the same colours at (left + 2, top + 2).
    guikit_test::MemoryCanvas reference(120, 40, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(c.back);
    FillRect(reference.dc(), &row, brush);
    DeleteObject(brush);
    SetTextColor(reference.dc(), c.ink);
    SetBkColor(reference.dc(), c.back);
    SetBkMode(reference.dc(), OPAQUE);
    ExtTextOut(reference.dc(), row.left + 2, row.top + 2, ETO_CLIPPED, &row, "Wg", 2, nullptr);
    int inked = 0, differ = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        if (reference.At(x, y) == c.ink) ++inked;
        if (canvas.At(x, y) != reference.At(x, y)) ++differ;
      }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(differ, 0);
  }
  // A focus change draws only the focus frame, in either mode, and a
  // second one takes it away again.
  for (const bool bitmaps : {false, true}) {
    SCOPED_TRACE(bitmaps ? "bitmaps" : "texts");
    PZ_ComboBox other(bitmaps ? kPZCB_Bitmaps : kPZCB_DisableableText);
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 150, 100}, &owner, 16));
    other.AddEnabledString("Wg");
    guikit_test::MemoryCanvas canvas(120, 40, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = 0;
    dis.itemAction = ODA_FOCUS;
    dis.itemState = ODS_FOCUS;
    dis.hDC = canvas.dc();
    dis.rcItem = row;
    other.DrawItem(&dis);
    guikit_test::MemoryCanvas want(120, 40, RGB(1, 2, 3));
    ::DrawFocusRect(want.dc(), &row);
    int differ = 0, framed = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        differ += canvas.At(x, y) != want.At(x, y);
        framed += want.At(x, y) != RGB(1, 2, 3);
      }
    EXPECT_GT(framed, 50);
    EXPECT_EQ(differ, 0);
    other.DrawItem(&dis);
    EXPECT_EQ(canvas.At(row.left, row.top), RGB(1, 2, 3));
    other.DestroyWindow();
  }
  combo.DestroyWindow();
}

}  // namespace
}  // namespace rx
