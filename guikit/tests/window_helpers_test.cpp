// The toolkit's window helpers on real dialogs: the re-layout to the design
// font, the dialog font put into a template, rectangles in the parent,
// free ids and the null-safe calls.
#include "guikit/framework/window_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/framework/dialog_font.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Registered in the program's module by the font test, which also relies on the next number,
// kTemplate + 1, staying unknown.
constexpr UINT kTemplate = 47311;

// Registers the standard controls before each test, since the templates and windows below use the
// Button and Static classes.
class WindowHelpersTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    ui::testing::WindowTest::SetUp();
    RegisterStandardControls();
  }
  // Sizes are in dialog units, so the pixels that come out depend on the font passed in. The two
  // items cover both cases of the re-layout: a button that is scaled and an image that only moves.
  static ui::dlg::DialogTemplate Template(const char* face, int points) {
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.fontFace = face;
    t.pointSize = points;
    t.items.push_back({"Button", 101, "OK", 10, 20, 50, 14, 0, 0});
    t.items.push_back({"Static", 102, "", 70, 20, 40, 30, 0x800, 0});  // a real-size image
    return t;
  }
  // A failed call marks the test as failed but still returns an all-zero rectangle, so the caller
  // goes on.
  static RECT InParent(HWND w) {
    RECT r{};
    EXPECT_TRUE(QVGUIGetWindowRectInParent(w, &r));
    return r;
  }
  // FALSE leaves each message to the dialog's default handling.
  static INT_PTR Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
};

// Dialog units map to x * width / 4 and y * height / 8 of the font's base size. For the 6 x 13
// design font, 10000 units give 10000 * 6 / 4 = 15000 and 10000 * 13 / 8 = 16250. The expected
// factors are those values divided by what the current font gives.
TEST_F(WindowHelpersTest, ADialogInALargerFontIsScaledBackToTheDesignLayout) {
  const ui::dlg::DialogTemplate t = Template("DejaVu Sans", 16);
  HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &Proc, 0);
  ASSERT_NE(dialog, nullptr);
  // Large values keep the whole-pixel rounding of the mapping from disturbing the factors.
  RECT mapped{1000, 1000, 10000, 10000};
  ASSERT_TRUE(MapDialogRect(dialog, &mapped));
  // With equal mappings both factors would be 1 and the test would pass without any scaling.
  ASSERT_FALSE(mapped.right == 15000 && mapped.bottom == 16250) << "the font maps like the design font";
  const double fx = 15000.0 / mapped.right, fy = 16250.0 / mapped.bottom;
  HWND button = GetDlgItem(dialog, 101), image = GetDlgItem(dialog, 102);
  // Taken before the rescale, since every expectation below is computed from the old layout.
  const RECT b0 = InParent(button), i0 = InParent(image);
  RECT c0{};
  GetClientRect(dialog, &c0);
  ASSERT_TRUE(QVGUIRescaleDialog(dialog));
  const RECT b1 = InParent(button), i1 = InParent(image);
  RECT c1{};
  GetClientRect(dialog, &c1);
  // Results are cut off, not rounded, and each edge is scaled by itself rather than the width.
  // With a factor of 0.5, edges 15 and 90 become 7 and 45.
  EXPECT_EQ(c1.right, static_cast<int>(c0.right * fx));
  EXPECT_EQ(c1.bottom, static_cast<int>(c0.bottom * fy));
  EXPECT_EQ(b1.left, static_cast<int>(b0.left * fx));
  EXPECT_EQ(b1.top, static_cast<int>(b0.top * fy));
  EXPECT_EQ(b1.right, static_cast<int>(b0.right * fx));
  EXPECT_EQ(b1.bottom, static_cast<int>(b0.bottom * fy));
  // The image moves with the layout and keeps its size.
  EXPECT_EQ(i1.left, static_cast<int>(i0.left * fx));
  EXPECT_EQ(i1.right - i1.left, i0.right - i0.left);
  EXPECT_EQ(i1.bottom - i1.top, i0.bottom - i0.top);
  DestroyWindow(dialog);
  EXPECT_FALSE(QVGUIRescaleDialog(nullptr));
}

// With the design font both factors are 1, so the call must succeed and leave the button where it
// was. If the default font maps differently, the premise fails and the test is skipped instead of
// failing.
TEST_F(WindowHelpersTest, TheDesignFontChangesNothing) {
  const ui::dlg::DialogTemplate t = Template("", 0);
  HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &Proc, 0);
  ASSERT_NE(dialog, nullptr);
  RECT mapped{1000, 1000, 10000, 10000};
  ASSERT_TRUE(MapDialogRect(dialog, &mapped));
  if (mapped.right != 15000 || mapped.bottom != 16250) GTEST_SKIP() << "the layer's dialog font is not 6 x 13 here";
  const RECT before = InParent(GetDlgItem(dialog, 101));
  CWnd* wnd = CWnd::FromHandle(dialog);
  ASSERT_TRUE(QVGUIUtils().RelayoutForFont(wnd));
  const RECT after = InParent(GetDlgItem(dialog, 101));
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.right, after.right);
  DestroyWindow(dialog);
}

TEST_F(WindowHelpersTest, TheDialogFontGoesIntoACopyOfTheTemplateWhenItApplies) {
  // The module is shared by the whole program, so the template is added only if an earlier run in
  // the same process has not done so.
  if (ui::dlg::ProgramModule().FindDialog(kTemplate) == nullptr)
    ui::dlg::ProgramModule().AddDialog(kTemplate, Template("MS Sans Serif", 8));
  // The font mode is global to the toolkit; the old one is kept and put back at the end so that
  // later tests are not affected.
  const int mode = QVGUISetDialogFontMode(1);
  QVGUISetDialogFont("Noto Sans CJK", 9);
  UINT id = kTemplate;
  ui::dlg::DialogTemplate copy;
  // A marker value that is never dereferenced. It shows that the call really writes null instead
  // of leaving the pointer alone.
  const ui::dlg::DialogInitData* init = reinterpret_cast<const ui::dlg::DialogInitData*>(1);
  ASSERT_TRUE(QVGUIUtils().SubstituteTemplateFont(&id, &copy, &init));
  // A cleared id tells the caller to build the dialog from the copy and no longer from the
  // registered template.
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(copy.fontFace, "Noto Sans CJK");
  EXPECT_EQ(copy.pointSize, 9);
  EXPECT_EQ(copy.items.size(), 2u);
  EXPECT_EQ(init, nullptr);  // the template has no list strings
  // The change went into the copy only; the registered template keeps its own font.
  EXPECT_EQ(ui::dlg::ProgramModule().FindDialog(kTemplate)->fontFace, "MS Sans Serif");
  // Never, no id, or an unknown one: nothing changes.
  QVGUISetDialogFontMode(-1);
  // The successful call cleared the id, so it has to be set again before the refusals are tried.
  id = kTemplate;
  EXPECT_FALSE(QVGUIOverrideDialogFont(&id, &copy, &init));
  EXPECT_EQ(id, kTemplate);
  QVGUISetDialogFontMode(1);
  id = 0;
  EXPECT_FALSE(QVGUIOverrideDialogFont(&id, &copy, &init));
  id = kTemplate + 1;
  EXPECT_FALSE(QVGUIOverrideDialogFont(&id, &copy, &init));
  EXPECT_EQ(id, kTemplate + 1);
  QVGUISetDialogFontMode(mode);
  QVGUISetDialogFont("Tahoma", 8);
}

TEST_F(WindowHelpersTest, IdsRectanglesAndNullSafeCalls) {
  HWND parent = CreateWindow(nullptr, "", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  // Numbering starts at 101 in a window without children.
  EXPECT_EQ(QVGUIFindFreeCtrlID(parent), 101);
  // For a child window the menu argument carries the control id.
  HWND a = CreateWindow("Button", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, reinterpret_cast<HMENU>(intptr_t(101)),
                        nullptr, nullptr);
  CreateWindow("Button", "", WS_CHILD, 0, 0, 5, 5, parent, reinterpret_cast<HMENU>(intptr_t(102)), nullptr, nullptr);
  // The child with id 102 is not visible, yet its id counts as taken.
  EXPECT_EQ(QVGUIFindFreeCtrlID(parent), 103);
  EXPECT_EQ(QVGUIFindFreeCtrlID(nullptr), 0);
  const RECT r = InParent(a);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // The right and bottom edges are position plus size, 10 + 30 and 20 + 40.
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
  RECT top{};
  // A top-level window has no parent to measure in, so the call refuses it as it refuses null.
  EXPECT_FALSE(QVGUIGetWindowRectInParent(parent, &top));
  EXPECT_FALSE(QVGUIGetWindowRectInParent(nullptr, &top));

  // TRUE here means that the call was carried out. The Win32 EnableWindow would return zero for
  // this window, since it reports whether the window was disabled before.
  EXPECT_TRUE(QVGUIEnableWindow(a, FALSE));
  EXPECT_FALSE(QVGUIIsWindowEnabled(a));
  EXPECT_TRUE(QVGUIEnableWindow(a, TRUE));
  EXPECT_TRUE(QVGUIIsWindowEnabled(a));
  EXPECT_TRUE(QVGUISetWindowText(a, "Go"));
  char text[8] = {};
  GetWindowText(a, text, sizeof text);
  EXPECT_STREQ(text, "Go");
  EXPECT_TRUE(QVGUIShowWindow(a, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(a));
  // With a null window or device context every helper must answer false instead of failing, so
  // callers need no test of their own.
  for (bool r2 : {QVGUIEnableWindow(nullptr, TRUE), QVGUIIsWindowEnabled(nullptr), QVGUIShowWindow(nullptr, SW_SHOW),
                  QVGUISetWindowText(nullptr, "x"), QVGUIExcludeSiblingRects(nullptr, a)})
    EXPECT_FALSE(r2);
  // Halves go away from zero on both sides. Adding 0.5 and cutting off would turn -2.5 into -2.
  EXPECT_EQ(CQVGUIUtils::RoundToInt(2.5), 3);
  EXPECT_EQ(CQVGUIUtils::RoundToInt(-2.5), -3);
  EXPECT_EQ(CQVGUIUtils::RoundToInt(-2.4), -2);
  DestroyWindow(parent);
}

// Every visible sibling wholly inside the frame is cut out of the
// clipping, whatever its place among the siblings; a hidden one, one that
// reaches outside and the frame itself are not.
TEST_F(WindowHelpersTest, EveryVisibleSiblingInsideTheFrameIsCutOutOfTheClipping) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  // Rectangles are in the parent's client area. The rows are created in this order, so the frame
  // is made[0]; `cut` tells whether the child's area must be left unpainted.
  struct Child {
    const char* what;
    RECT at;
    bool visible, cut;
  } children[] = {
      {"the frame", {20, 20, 120, 120}, true, false},
      {"inside, made first", {30, 30, 40, 40}, true, true},
      {"hidden inside", {50, 30, 60, 40}, false, false},
      {"reaching outside", {105, 50, 125, 60}, true, false},
      {"inside, made last", {70, 90, 80, 100}, true, true},
      // Wholly inside when lying on the frame's edge, not a pixel beyond.
      {"on the left edge", {20, 60, 30, 70}, true, true},
      {"on the top edge", {80, 20, 90, 30}, true, true},
      {"on the right edge", {110, 70, 120, 80}, true, true},
      {"on the bottom edge", {90, 110, 100, 120}, true, true},
      {"a pixel past the left edge", {19, 100, 29, 110}, true, false},
      {"a pixel past the top edge", {50, 19, 60, 29}, true, false},
      {"a pixel past the bottom edge", {30, 111, 40, 121}, true, false},
  };
  std::vector<HWND> made;
  for (const Child& c : children) {
    made.push_back(::CreateWindowEx(0, "Static", "", WS_CHILD | (c.visible ? WS_VISIBLE : 0), c.at.left, c.at.top,
                                    c.at.right - c.at.left, c.at.bottom - c.at.top, parent.GetSafeHwnd(), nullptr,
                                    nullptr, nullptr));
    ASSERT_NE(made.back(), nullptr);
  }
  // The canvas stands for the frame's own area of 100 x 100, with its origin at 20, 20 of the
  // parent.
  guikit_test::MemoryCanvas canvas(100, 100, RGB(1, 2, 3));
  ASSERT_TRUE(QVGUIExcludeSiblingRects(canvas.dc(), made[0]));
  // Painting is held back where the clipping was cut, so those pixels keep the starting colour 1,
  // 2, 3.
  canvas.Fill(RGB(200, 0, 0));
  ::SelectClipRgn(canvas.dc(), nullptr);  // read every pixel back
  for (const Child& c : children) {
    // The subtraction of 20 turns parent coordinates into canvas ones: the child at 30 to 40 is
    // read at 35 - 20 = 15.
    const int x = (c.at.left + c.at.right) / 2 - 20, y = (c.at.top + c.at.bottom) / 2 - 20;  // its middle
    if (x < 0 || y < 0 || x >= 100 || y >= 100) continue;
    EXPECT_EQ(canvas.At(x, y), c.cut ? RGB(1, 2, 3) : RGB(200, 0, 0)) << c.what;
  }
  parent.DestroyWindow();
}

}  // namespace
}  // namespace rx
