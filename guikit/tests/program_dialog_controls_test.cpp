// The program's own dialog base and its plain controls: behaviour flags,
// wheel forwarding, colour buttons, coloured frames and combo boxes whose
// items can be disabled.
#include <gtest/gtest.h>

#include <string>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/pz_combobox.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Resource id under which SetUp registers the template; ProgramDialog passes the same id to its
// base, so the two must stay equal.
constexpr UINT kTemplate = 29901;

// Records what reaches the dialog so the tests can count it. Wheel and combo notifications end
// here with 0, while WM_COMMAND is only counted and still goes on to the base, which the combo
// test needs because it sends its CBN_SELCHANGE that way.
class ProgramDialog : public CBeautyDialog {
 public:
  ProgramDialog() : CBeautyDialog(kTemplate, nullptr) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_QVGUI_MOUSEWHEEL) {
      ++wheels;
      // wParam is unsigned, so it passes through intptr_t to get its sign back; a delta of -120
      // would otherwise be a huge positive number.
      lastDelta = static_cast<int>(static_cast<intptr_t>(wParam));
      return 0;
    }
    if (msg == PZCBN_SELECTED) {
      ++selected;
      lastSelected = static_cast<int>(wParam);
      return 0;
    }
    // Only the control id in the low word is compared. The notification code in the high word is
    // ignored, so any command from item 200 counts.
    if (msg == WM_COMMAND && LOWORD(wParam) == 200) ++commands200;
    return CBeautyDialog::WindowProc(msg, wParam, lParam);
  }
  // lastSelected starts at -1 because 0 is a real item index; a report of item 0 can then be told
  // from no report.
  int wheels = 0, lastDelta = 0, selected = 0, lastSelected = -1, commands200 = 0;
};

// Gives each test a freshly created dialog with one button (200), one static (300) and one combo
// box (400), the ids the controls attach to. Id 999 is left out on purpose by the tests that
// expect Attach to fail.
class ProgramDialogControlsTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Must come before Create, since the template names its items by window class.
    RegisterStandardControls();
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.caption = "Program dialog";
    t.cx = 200;
    t.cy = 100;
    t.items.push_back({"Button", 200, "Go", 10, 10, 60, 14, BS_PUSHBUTTON | WS_VISIBLE});
    t.items.push_back({"Static", 300, "", 10, 30, 100, 40, WS_VISIBLE});
    t.items.push_back({"ComboBox", 400, "", 120, 10, 70, 60, CBS_DROPDOWNLIST | WS_VISIBLE});
    // SetUp runs once per test, but the module can still hold the template from an earlier one, so
    // it is added only when the lookup finds nothing.
    if (ui::dlg::ProgramModule().FindDialog(kTemplate) == nullptr) ui::dlg::ProgramModule().AddDialog(kTemplate, t);
    ASSERT_TRUE(dialog_.Create(kTemplate, nullptr));
  }
  ProgramDialog dialog_;
};

TEST_F(ProgramDialogControlsTest, BehaviourFlagsAndTheTemplateFont) {
  EXPECT_EQ(dialog_.BeautyFlags(), static_cast<UINT>(BDF_PROGRAM_DEFAULT));
  EXPECT_EQ(dialog_.TemplateId(), kTemplate);
  // The first argument holds the new bits and the second the mask of bits to change. Here only
  // 0x2000 changes, so the default 0x1C000 becomes 0x1E000.
  dialog_.ModifyBeautyFlags(0x2000, 0x2000);
  EXPECT_EQ(dialog_.BeautyFlags(), 0x1C000u | 0x2000u);
  dialog_.ModifyBeautyFlags(0x8, 0);  // a mask of 0 replaces the word
  EXPECT_EQ(dialog_.BeautyFlags(), 0x8u);
}

TEST_F(ProgramDialogControlsTest, TheWheelGoesToTheWindowUnderTheCursor) {
  RECT r{};
  dialog_.GetWindowRect(&r);
  ui::testing::MouseMove(dialog_.GetSafeHwnd(), POINT{150, 80});
  // The delta travels as a signed value in the high word: -120 is stored as 0xFF88 and has to come
  // out as -120 again. The cursor was placed over the dialog first, because the low word and
  // lParam carry nothing but 0.
  dialog_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(dialog_.wheels, 1);
  EXPECT_EQ(dialog_.lastDelta, -120);
  // Without the flag the toolkit's handling runs instead.
  dialog_.ModifyBeautyFlags(0, BDF_WHEEL_UNDER_CURSOR);
  dialog_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // Still 1 from the first message: this second one did not arrive as WM_QVGUI_MOUSEWHEEL.
  EXPECT_EQ(dialog_.wheels, 1);
}

TEST_F(ProgramDialogControlsTest, AColourButtonTakesOverItsItemAndCountsADoubleClickAsAClick) {
  CColorButton missing;
  EXPECT_FALSE(missing.Attach(999, &dialog_, 0xC0C0C0, 0, 0xA0A0A0, 2));
  CColorButton button;
  ASSERT_TRUE(button.Attach(200, &dialog_, 0x336699, 0x000000, 0xA0A0A0, 1));
  // The low four bits of a button's style hold its type, so this shows that Attach turned the
  // template's BS_PUSHBUTTON into an owner-drawn button.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(button.GetSafeHwnd(), GWL_STYLE)) & 0xF, BS_OWNERDRAW);
  EXPECT_EQ(button.commandId, 200u);
  EXPECT_EQ(button.checkedFaceColour, 0x336699u);
  // No button-up message follows, so the one command counted below comes from the double click
  // alone.
  button.SendMessage(WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(dialog_.commands200, 1);
  EXPECT_EQ(button.SendMessage(BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(button.SendMessage(BM_SETCHECK, BST_CHECKED, 0), 0);

  // The face, a one-ring bevel in the light and shadow colours.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, not from dc: a new memory context holds a monochrome bitmap,
  // and one compatible with it could not show the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Without a caption the pixel in the middle, (20, 10), can only be the face.
  button.SetWindowText("");
  DRAWITEMSTRUCT dis;
  dis.hDC = dc;
  dis.rcItem = RECT{0, 0, 40, 20};
  button.DrawItem(&dis);
  EXPECT_EQ(GetPixel(dc, 20, 10), 0x336699u);
  EXPECT_EQ(GetPixel(dc, 5, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 0, 5), 0xFFFFFFu);
  // The rectangle excludes its right and bottom edges, so in 40 by 20 the last row is 19 and the
  // last column 39.
  EXPECT_EQ(GetPixel(dc, 5, 19), 0x808080u);
  EXPECT_EQ(GetPixel(dc, 39, 5), 0x808080u);
  // A bitmap cannot be deleted while it is selected into a context, hence the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(ProgramDialogControlsTest, FramesDrawTheirStyle) {
  CColoredFrame frame;
  EXPECT_FALSE(frame.Attach(999, &dialog_, 1));
  ASSERT_TRUE(frame.Attach(300, &dialog_, kFrameSeparator));
  EXPECT_EQ(frame.owner, &dialog_);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 40, 20};
  HBRUSH grey = CreateSolidBrush(0x777777);
  // The grey is no frame colour, so a pixel that still has it was not drawn on.
  FillRect(dc, &all, grey);
  // A separator wider than high: a white line on its top row.
  CColoredFrame::DrawFrame(dc, RECT{0, 5, 40, 7}, kFrameSeparator);
  EXPECT_EQ(GetPixel(dc, 10, 5), 0xFFFFFFu);
  // Row 4 lies one above the rectangle's top of 5: the dark line is drawn outside the rectangle
  // passed in.
  EXPECT_EQ(GetPixel(dc, 10, 4), 0x010101u);
  EXPECT_EQ(GetPixel(dc, 10, 6), 0x777777u);
  // No style bit: nothing.
  FillRect(dc, &all, grey);
  CColoredFrame::DrawFrame(dc, RECT{0, 0, 40, 20}, 0x10);
  // Row 7 is where the raised style puts its light ring, so a frame drawn by mistake would show
  // here.
  for (int x = 0; x < 40; x += 7) EXPECT_EQ(GetPixel(dc, x, 7), 0x777777u);
  // Raised: the dark ring at top + 6, the light one at top + 7.
  CColoredFrame::DrawFrame(dc, RECT{0, 0, 40, 20}, kFrameRaised);
  EXPECT_EQ(GetPixel(dc, 10, 6), 0x010101u);
  EXPECT_EQ(GetPixel(dc, 10, 7), 0xFFFFFFu);
  DeleteObject(grey);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(ProgramDialogControlsTest, ADisabledComboItemCannotBeChosen) {
  PZ_ComboBox combo;
  ASSERT_TRUE(combo.Attach(400, &dialog_));
  EXPECT_EQ(combo.AddEnabledString("Off"), 0);
  EXPECT_EQ(combo.AddEnabledString("Input"), 1);
  EXPECT_EQ(combo.AddEnabledString("Tape"), 2);
  combo.EnableItem(1, FALSE);
  EXPECT_FALSE(combo.IsItemEnabled(1));
  EXPECT_TRUE(combo.IsItemEnabled(7));  // beyond the list counts as enabled
  EXPECT_EQ(combo.SetCurSel(1), 1);     // a disabled item never becomes the last valid one
  EXPECT_EQ(combo.LastValidIndex(), -1);
  combo.SetCurSel(2);
  EXPECT_EQ(combo.LastValidIndex(), 2);
  struct Case {
    // Index put into the list as if the user had picked it.
    int chosen;
    // Index the combo box must show once the notification is handled.
    int shownAfter;
    // How many PZCBN_SELECTED messages the dialog must get. The order of the cases matters:
    // choosing 1 (disabled) falls back to 2, the last valid index set above, and tells nobody;
    // choosing 0 is accepted and reported once.
    int told;
  } cases[] = {{1, 2, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    const int before = dialog_.selected;
    // The qualified call goes past PZ_ComboBox's own SetCurSel, so the last valid index stays as
    // it was, as it does when the user picks from the list.
    combo.CComboBox::SetCurSel(c.chosen);
    // Setting the selection from code sends no CBN_SELCHANGE, so the test sends it to the parent
    // itself.
    dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(400, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(combo.GetCurSel(), c.shownAfter) << c.chosen;
    EXPECT_EQ(dialog_.selected - before, c.told) << c.chosen;
  }
  EXPECT_EQ(dialog_.lastSelected, 0);

  // Drawn: a disabled item in grey, an enabled one never in grey.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto greyPixels = [&](int item) {
    DRAWITEMSTRUCT dis;
    dis.hDC = dc;
    dis.itemID = static_cast<UINT>(item);
    // Both items are drawn as selected, so the grey of item 1 also shows that being disabled wins
    // over the highlight.
    dis.itemState = ODS_SELECTED;
    dis.rcItem = RECT{0, 0, 80, 16};
    combo.DrawItem(&dis);
    int grey = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 80; ++x) grey += GetPixel(dc, x, y) == 0x808080u;
    }
    return grey;
  };
  EXPECT_GT(greyPixels(1), 0);
  EXPECT_EQ(greyPixels(2), 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// A memory device context to draw into, released with the test.
class Canvas {
 public:
  Canvas(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc, bitmap_);
  }
  ~Canvas() {
    // Same order as in the tests above: deselect, delete the bitmap, then delete the context.
    SelectObject(dc, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc);
  }
  HDC dc;

 private:
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST_F(ProgramDialogControlsTest, ASkinBackgroundPaintsTheDialogAndClearsAllButEditsAndLists) {
  guikit_test::TempFolder folder;
  std::string rows;
  // One row is two pixels of three bytes, padded with two zeros to 8 because bitmap rows fill
  // multiples of four bytes. The bytes are in blue, green, red order, which reads back as the
  // COLORREF 0x302010.
  for (int i = 0; i < 4; ++i) rows += std::string{'\x30', '\x20', '\x10', '\x30', '\x20', '\x10', '\0', '\0'};
  folder.Write("startup.bmp", guikit_test::Bmp40(2, 4, 24, 0, "", rows));
  SetSkinFolder(folder.Path(""));
  ASSERT_TRUE(RegisterSkinPicture("startup.bmp", 12));
  // Cleared and then set through the same mask, so the other bits stay and the result does not
  // depend on whether 0x2000 was already on.
  dialog_.ModifyBeautyFlags(0, 0x2000);
  dialog_.ModifyBeautyFlags(0x2000, 0x2000);
  EXPECT_EQ(dialog_.BeautyFlags(), 0x1C000u | 0x2000u);
  // This brush paints nothing, so a control that gets it lets the picture behind it show through.
  const LRESULT nullBrush = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  Canvas canvas(400, 300);
  const auto colour = [&](UINT msg) {
    // Reset before each query; otherwise TRANSPARENT left by one case would carry over into the
    // next.
    SetBkMode(canvas.dc, OPAQUE);
    // Each message names the same static control, so the answers differ by message and not by the
    // window asked about.
    return dialog_.SendMessage(msg, reinterpret_cast<WPARAM>(canvas.dc),
                               reinterpret_cast<LPARAM>(dialog_.GetDlgItem(300)->GetSafeHwnd()));
  };
  // Picture id 0: no skin background, the toolkit's colours stay.
  EXPECT_NE(colour(WM_CTLCOLORSTATIC), nullBrush);
  EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
  // Either outcome passes: the erase is not handled, or it paints something other than the
  // picture's colour.
  EXPECT_FALSE(dialog_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc), 0) &&
               GetPixel(canvas.dc, 5, 5) == 0x302010u);

  dialog_.SetSkinBackground(12);
  struct Case {
    // A WM_CTLCOLOR message in the first table, a CTLCOLOR_ kind in the second.
    UINT msg;
    // Whether both the null brush and the TRANSPARENT mode are expected; the two must go together.
    bool transparent;
  };
  for (const Case& c : {Case{WM_CTLCOLORSTATIC, true}, Case{WM_CTLCOLORBTN, true}, Case{WM_CTLCOLORDLG, true},
                        Case{WM_CTLCOLOREDIT, false}, Case{WM_CTLCOLORLISTBOX, false},
                        Case{WM_CTLCOLORMSGBOX, true}, Case{WM_CTLCOLORSCROLLBAR, true}}) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(colour(c.msg) == nullBrush, c.transparent);
    EXPECT_EQ(GetBkMode(canvas.dc) == TRANSPARENT, c.transparent);
  }
  // The same through the request record the window layer passes on, by
  // the kind it names; without a record there is nothing to make
  // transparent.
  for (const Case& c : {Case{CTLCOLOR_STATIC, true}, Case{CTLCOLOR_MSGBOX, true}, Case{CTLCOLOR_EDIT, false},
                        Case{CTLCOLOR_LISTBOX, false}}) {
    SCOPED_TRACE(c.msg);
    SetBkMode(canvas.dc, OPAQUE);
    CTLCOLORINFO info;
    info.hWnd = dialog_.GetDlgItem(300)->GetSafeHwnd();
    // The context travels in the record here, and wParam is 0.
    info.hDC = canvas.dc;
    info.nCtlType = c.msg;
    EXPECT_EQ(dialog_.SendMessage(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&info)) == nullBrush, c.transparent);
    EXPECT_EQ(GetBkMode(canvas.dc) == TRANSPARENT, c.transparent);
  }
  SetBkMode(canvas.dc, OPAQUE);
  EXPECT_NE(dialog_.SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(canvas.dc), 0), nullBrush);
  EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
  EXPECT_TRUE(dialog_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc), 0));
  RECT client;
  dialog_.GetClientRect(&client);
  EXPECT_EQ(GetPixel(canvas.dc, 5, 5), 0x302010u);
  // The picture is only 2 by 4 pixels, so its colour in the far corner shows that it covers the
  // whole client area.
  EXPECT_EQ(GetPixel(canvas.dc, client.right - 1, client.bottom - 1), 0x302010u);
  // The pictures and the folder are set through free functions and outlast the dialog, so they are
  // reset for the tests that follow.
  ClearSkinPictures();
  SetSkinFolder("");
}

TEST_F(ProgramDialogControlsTest, BevelRingsAndEtchedTextOfAColourButton) {
  CColorButton button;
  // As a COLORREF 0x0000FF is pure red, a colour found in neither the face nor the bevel, so the
  // count further down can look for it.
  ASSERT_TRUE(button.Attach(200, &dialog_, 0x336699, 0x0000FF, 0xA0A0A0, 2));
  button.SetWindowText("");
  Canvas canvas(40, 20);
  DRAWITEMSTRUCT dis;
  dis.hDC = canvas.dc;
  dis.rcItem = RECT{0, 0, 40, 20};
  button.DrawItem(&dis);
  struct Pixel {
    int x, y;
    COLORREF colour;
  };
  // Outer ring light 0xFF and dark 0x7F, inner ring 0xDF and 0x55.
  for (const Pixel& p : {Pixel{5, 0, 0xFFFFFF}, Pixel{5, 19, 0x7F7F7F}, Pixel{39, 5, 0x7F7F7F},
                         Pixel{5, 1, 0xDFDFDF}, Pixel{1, 5, 0xDFDFDF}, Pixel{5, 18, 0x555555},
                         Pixel{38, 5, 0x555555}})
    EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), p.colour) << p.x << "," << p.y;

  // Disabled: the caption in white one pixel down-right, grey on top, never
  // in the text colour.
  button.bevelWidth = 0;
  // Wide letters leave enough solid pixels of both caption colours to count. With the bevel width
  // at 0 this draw adds no light ring to the white count.
  button.SetWindowText("WWWW");
  // Only the state in the record says disabled; the button window itself was never disabled.
  dis.itemState = ODS_DISABLED;
  button.DrawItem(&dis);
  int red = 0, white = 0, grey = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Colours are compared exactly, so blended pixels at the edges of letters fall into none of
      // the three counts.
      const COLORREF c = GetPixel(canvas.dc, x, y);
      red += c == 0x0000FF;
      white += c == 0xFFFFFF;
      grey += c == 0x808080;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(white, 0);
  EXPECT_GT(grey, 0);
}

}  // namespace
}  // namespace rx
