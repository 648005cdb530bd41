// Colour and font dialogs: answered without a window, and as layer dialogs.
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QPushButton>
#include <cstdio>
#include <optional>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/choosers.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

// Checks that a result picked in CColorDialog or CFontDialog comes back through the dialog
// object's getters. A window case first hands OnModalLoop a callback; DoModal then starts the
// loop, and the callback drives the chooser with CHOOSER_RX_ messages sent to its HWND and ends it
// with a press or WM_CLOSE. An answerer case installs a function with SetDialogAnswerer that
// writes the result into the question. The answerer is global state, so the fixture clears it
// around each test; one left behind would answer dialogs meant to open a window.
class ChooserTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    rx::ui::SetDialogAnswerer({});
  }
  void TearDown() override {
    rx::ui::SetDialogAnswerer({});
    WindowTest::TearDown();
  }
};

TEST_F(ChooserTest, ColourDialogWindowReturnsTheChosenColourOrKeepsItOnCancel) {
  CColorDialog dlg(RGB(1, 2, 3), CC_FULLOPEN);
  OnModalLoop([](HWND h) {
    SendMessage(h, CHOOSER_RX_SETCOLOR, RGB(10, 20, 30), 0);
    SendMessage(h, CHOOSER_RX_PRESS, IDOK, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(10, 20, 30));

  // The red set in the chooser must not reach the dialog object, because closing the window counts
  // as a cancel.
  CColorDialog cancelled(RGB(1, 2, 3));
  OnModalLoop([](HWND h) {
    SendMessage(h, CHOOSER_RX_SETCOLOR, RGB(200, 0, 0), 0);
    SendMessage(h, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), RGB(1, 2, 3));
}

// A right click in the chooser (on a part without a menu of its own) reaches
// the dialog's hook with the cursor's screen point; custom colours the hook
// changes are what the chooser then returns.
class RightClickedColourDialog : public CColorDialog {
 public:
  using CColorDialog::CColorDialog;
  std::vector<POINT> clicks;
  HWND dialog = nullptr;

 protected:
  void OnChooserRightClick(HWND h, POINT screen) override {
    clicks.push_back(screen);
    dialog = h;
    // The saved custom colours are static and shared by all colour dialogs. Slot 3 is written
    // before CHOOSER_RX_SHOWCUSTOM so that the open chooser takes it up before OK closes it.
    GetSavedCustomColors()[3] = RGB(0, 44, 0);
    SendMessage(h, CHOOSER_RX_SHOWCUSTOM, 0, 0);
    SendMessage(h, CHOOSER_RX_PRESS, IDOK, 0);
  }
};

TEST_F(ChooserTest, RightClickInTheColourDialogReachesItsHook) {
  RightClickedColourDialog dlg(RGB(1, 2, 3));
  HWND seen = nullptr;
  OnModalLoop([&](HWND h) {
    seen = h;
    QColorDialog* chooser = nullptr;
    // The hook deals in HWNDs, so the Qt dialog behind the window is found by type among all
    // widgets.
    for (QWidget* w : QApplication::allWidgets())
      if (auto* c = qobject_cast<QColorDialog*>(w)) chooser = c;
    ASSERT_NE(chooser, nullptr);
    QPushButton* button = chooser->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // The event carries the same point twice, in button coordinates and in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 3), button->mapToGlobal(QPoint(2, 3)));
    QApplication::sendEvent(button, &event);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(dlg.clicks.size(), 1u);
  EXPECT_EQ(dlg.dialog, seen);
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(0, 44, 0));
  EXPECT_EQ(dlg.GetColor(), RGB(1, 2, 3));
  // Puts the shared slot back to white, since it outlives this dialog and later tests would see
  // the green.
  CColorDialog::GetSavedCustomColors()[3] = RGB(255, 255, 255);
}

TEST_F(ChooserTest, AnswererChoosesColourAndFontWithoutAWindow) {
  // The question arrives const, yet its answer fields can be assigned; returning 1 accepts them
  // and DoModal gives IDOK.
  rx::ui::SetDialogAnswerer([](const rx::ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == rx::ui::DialogQuestion::Kind::kColor) {
      EXPECT_EQ(q.color, RGB(1, 2, 3));
      q.color = RGB(4, 5, 6);
      return 1;
    }
    EXPECT_EQ(q.kind, rx::ui::DialogQuestion::Kind::kFont);
    EXPECT_EQ(q.fontFace, "Arial");
    EXPECT_EQ(q.fontPointSize, 120);  // 16 pixels at 96 dpi
    q.fontFace = "Courier New";
    q.fontPointSize = 90;
    return 1;
  });
  CColorDialog color(RGB(1, 2, 3));
  EXPECT_EQ(color.DoModal(), IDOK);
  EXPECT_EQ(color.GetColor(), RGB(4, 5, 6));

  LOGFONT lf;
  lf.lfHeight = -16;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  CFontDialog font(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  EXPECT_EQ(font.DoModal(), IDOK);
  EXPECT_EQ(font.GetFaceName(), "Courier New");
  EXPECT_EQ(font.GetSize(), 90);
  LOGFONT out;
  font.GetCurrentFont(&out);
  // 90 tenths of a point is 9 pt, and 9 * 96 / 72 = 12 pixels, negative as a character height.
  EXPECT_EQ(out.lfHeight, -12);
  // No modal loop ran, which shows that neither dialog opened a window.
  EXPECT_EQ(guard().loopsStarted(), 0);
}

TEST_F(ChooserTest, FontDialogWindowReturnsTheChosenSize) {
  LOGFONT lf;
  lf.lfHeight = -16;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  CFontDialog font(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  LOGFONT pick = lf;
  pick.lfHeight = -24;  // 18 pt
  OnModalLoop([&](HWND h) {
    // The message carries only a pointer, so pick must stay alive until DoModal returns.
    SendMessage(h, CHOOSER_RX_SETFONT, 0, reinterpret_cast<LPARAM>(&pick));
    SendMessage(h, CHOOSER_RX_PRESS, IDOK, 0);
  });
  EXPECT_EQ(font.DoModal(), IDOK);
  EXPECT_EQ(font.GetSize(), 180);
  LOGFONT out;
  font.GetCurrentFont(&out);
  EXPECT_EQ(out.lfHeight, -24);
  EXPECT_NE(out.lfFaceName[0], 0);
}

// A limited dialog takes a size beyond its range as the nearer end, in
// the window as from an answerer; without the flag the limits do nothing.
TEST_F(ChooserTest, LimitedFontSizesStayInTheirRange) {
  // Sizes are in tenths of a point, heights in pixels at 96 dpi. Picking -24 means 18 pt, held to
  // 11 pt: size 110, and 11 * 96 / 72 = 14.67 rounds to -15. Picking -8 means 6 pt, raised to 8
  // pt: size 80 and height -11.
  const struct {
    DWORD flags;
    LONG pickedHeight;
    int size;
    LONG height;
  } cases[] = {
      {CF_LIMITSIZE, -24, 110, -15}, {CF_LIMITSIZE, -8, 80, -11}, {CF_LIMITSIZE, -12, 90, -12}, {0, -24, 180, -24},
  };
  for (const auto& c : cases) {
    LOGFONT lf;
    lf.lfHeight = -12;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    for (bool window : {true, false}) {
      CFontDialog font(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | c.flags);
      // The limits are whole points, while GetSize counts tenths, so 8 to 11 here allows 80 to 110
      // there.
      font.m_sizeMin = 8;
      font.m_sizeMax = 11;
      LOGFONT pick = lf;
      pick.lfHeight = c.pickedHeight;
      if (window) {
        rx::ui::SetDialogAnswerer({});
        OnModalLoop([&](HWND h) {
          SendMessage(h, CHOOSER_RX_SETFONT, 0, reinterpret_cast<LPARAM>(&pick));
          SendMessage(h, CHOOSER_RX_PRESS, IDOK, 0);
        });
      } else {
        rx::ui::SetDialogAnswerer([&](const rx::ui::DialogQuestion& q) -> std::optional<int> {
          // One pixel at 96 dpi is 7.5 tenths of a point, so -24 becomes 180. The answer goes in
          // unclamped, leaving the dialog to apply the limits.
          q.fontPointSize = static_cast<int>(-c.pickedHeight * 75 / 10);
          return 1;
        });
      }
      EXPECT_EQ(font.DoModal(), IDOK);
      // The answerer refers to the loop's own case, so it is removed before the next pass.
      rx::ui::SetDialogAnswerer({});
      EXPECT_EQ(font.GetSize(), c.size) << c.pickedHeight << (window ? " window" : " answered");
      LOGFONT out;
      font.GetCurrentFont(&out);
      EXPECT_EQ(out.lfHeight, c.height) << c.pickedHeight;
    }
  }
}

}  // namespace
