// The icon button: where picture and caption go, the toggle and its
// checkered face, the keys and clicks that flip it, and a picture that is
// not in the resources.
#include "shell/dialogs/bit_button.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Drives a CBitButton over an ordinary push button in a modeless dialog and judges it by its
// painted pixels, its public fields and the commands its parent receives. The fixture supplies the
// dialog and a solid red picture, so a search for red gives the picture's place and a search for
// black gives the caption's. Cases in a loop share one control: each attaches a new button object
// to it and must unsubclass it before that object goes out of scope.
constexpr UINT kTemplate = 29911, kRedIcon = 29912, kMissingIcon = 29913;
constexpr int kButton = 300, kWidth = 100, kHeight = 24;
constexpr COLORREF kRed = RGB(255, 0, 0);

class ButtonHost : public CDialog {
 public:
  ButtonHost() : CDialog(kTemplate, nullptr) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Counts each command carrying the button's id, whatever its notification code, then lets the
    // base class handle it as usual.
    if (LOWORD(wParam) == kButton) ++clicks;
    return CDialog::OnCommand(wParam, lParam);
  }
  int clicks = 0;
};

class BitButtonTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
    // The program module outlives a single test, so the template and the icon are added only when
    // an earlier SetUp has not done so.
    if (m.FindDialog(kTemplate) == nullptr) {
      ui::dlg::DialogTemplate t;
      t.style = WS_POPUP | WS_VISIBLE;
      t.cx = 200;
      t.cy = 60;
      // These are dialog units. The pixel positions the tests expect hold only after Take has
      // resized the control to 100 x 24.
      t.items.push_back({"Button", kButton, "", 10, 10, 60, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
      m.AddDialog(kTemplate, t);
    }
    if (m.FindResource("ICON", kRedIcon) == nullptr) {
      // Opaque and filled to the edges, so the box around the red pixels is exactly the 8 x 8
      // picture.
      QImage red(8, 8, QImage::Format_ARGB32);
      red.fill(qRgba(255, 0, 0, 255));
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      red.save(&buffer, "PNG");
      m.AddResource("ICON", kRedIcon, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    ASSERT_TRUE(host_.Create(kTemplate, nullptr));
  }
  HWND Button() const { return ::GetDlgItem(host_.GetSafeHwnd(), kButton); }
  // Attaches `button` and gives the control a size in pixels.
  void Take(CBitButton& button, const char* caption, UINT icon, UINT flags = 0) {
    ::SetWindowText(Button(), caption);
    (void)button.Attach(kButton, icon, &host_, 8, 8, 4, flags);
    ::MoveWindow(Button(), 10, 10, kWidth, kHeight, TRUE);
    ui::testing::Pump();
  }
  // Forces a full repaint before the snapshot. This also uses up any pending update region, so a
  // test that asks about one must do so before calling this.
  QImage Shot() {
    ::InvalidateRect(Button(), nullptr, TRUE);
    ::UpdateWindow(Button());
    ui::testing::Pump();
    return ui::testing::Snapshot(Button());
  }
  // White pixels inside the face: a checkered face has dozens.
  static int WhiteInside(const QImage& shot) {
    int n = 0;
    // Leaves out a border of 4 pixels on each side, so white in the button's edge is not counted.
    for (int y = 4; y < shot.height() - 4; ++y)
      for (int x = 4; x < shot.width() - 4; ++x) n += ui::testing::PixelAt(shot, x, y) == RGB(255, 255, 255);
    return n;
  }
  ButtonHost host_;
};

TEST_F(BitButtonTest, PictureAndCaptionArePlacedAsTheLayoutSays) {
  struct Case {
    const char* name;
    const char* caption;
    UINT icon;
    int iconLeft;  // -1: no picture
    bool captionCentred;
  };
  // The picture alone starts at (100 - 8) / 2 = 46. kMissingIcon is never registered, which gives
  // the case without a picture.
  const Case cases[] = {
      {"picture alone: centred", "", kRedIcon, (kWidth - 8) / 2, false},
      {"picture and caption: the picture after the gap", "Load", kRedIcon, 4, false},
      {"caption alone: centred", "Load", kMissingIcon, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBitButton button;
    Take(button, c.caption, c.icon);
    const QImage shot = Shot();
    const QRect red = ui::testing::InkBox(shot, QRect(0, 0, kWidth, kHeight), kRed);
    // Black is searched 3 pixels in from each side, so that dark edge lines are not taken for the
    // caption.
    const QRect text = ui::testing::InkBox(shot, QRect(3, 3, kWidth - 6, kHeight - 6), 0);
    if (c.iconLeft < 0) {
      EXPECT_TRUE(red.isEmpty());
    } else {
      EXPECT_EQ(red, QRect(c.iconLeft, (kHeight - 8) / 2, 8, 8));
    }
    if (c.captionCentred) {
      // Compares the free space on both sides. QRect::right() is the last column inside the box,
      // hence the extra 1.
      EXPECT_LE(std::abs(text.left() - (kWidth - 1 - text.right())), 2);
    }
    if (c.caption[0] != '\0' && c.iconLeft >= 0) {
      // The caption in the middle of the room right of margin, picture and gap.
      const int room = kWidth - 8 - 8 - 4;
      // With these sizes room is 80 and the centre 60, so a caption centre from 57 to 63 passes.
      const int centre = 8 + 8 + 4 + room / 2;
      EXPECT_LE(std::abs((text.left() + text.right()) / 2 - centre), 3);
      EXPECT_GT(text.left(), red.right());
    }
    button.UnsubclassWindow();
  }
}

// A new gap moves the picture: the shown button is painted again at once
// with the picture after the new gap; the old gap comes back.
TEST_F(BitButtonTest, ANewGapRepaintsTheButtonWithThePictureMoved) {
  CBitButton button;
  Take(button, "Load", kRedIcon);
  // Take attached with gap 4, so 9 and then 4 are both real changes.
  for (const int gap : {9, 4}) {
    SCOPED_TRACE(gap);
    ::UpdateWindow(Button());
    ui::testing::Pump();
    ::ValidateRect(Button(), nullptr);
    RECT dirty{};
    // Without a clean start, an update region left from before would let the check after SetGap
    // pass by itself.
    ASSERT_FALSE(::GetUpdateRect(Button(), &dirty, FALSE));
    (void)button.SetGap(gap);
    EXPECT_TRUE(::GetUpdateRect(Button(), &dirty, FALSE)) << "the shown button is to be painted again";
    EXPECT_EQ(ui::testing::InkBox(Shot(), QRect(0, 0, kWidth, kHeight), kRed).left(), gap);
  }
  button.UnsubclassWindow();
}

TEST_F(BitButtonTest, ClicksAndSpaceFlipTheToggleUnlessItIsOff) {
  struct Case {
    UINT flags;
    bool toggles;
  };
  for (const Case& c : {Case{0, true}, Case{kBitButtonNoToggle, false}}) {
    SCOPED_TRACE(c.flags);
    CBitButton button;
    Take(button, "Solo", kRedIcon, c.flags);
    host_.clicks = 0;
    // A newly attached button is up, and its face has no white inside, so white found later comes
    // from the toggle.
    EXPECT_EQ(WhiteInside(Shot()), 0);
    ui::testing::Click(Button(), POINT{20, 12});
    EXPECT_EQ(button.down, c.toggles);
    EXPECT_EQ(WhiteInside(Shot()) > 40, c.toggles) << "the checkered face";
    EXPECT_EQ(host_.clicks, 1) << "and the ordinary click";
    ::SetFocus(Button());
    ui::testing::Key(VK_SPACE);
    // Holds in both cases: the toggling button goes from down back to up, the other never went
    // down.
    EXPECT_FALSE(button.down);
    EXPECT_EQ(host_.clicks, 2);
    // Space with a mouse button held does nothing at all.
    ui::testing::MouseDown(host_.GetSafeHwnd(), POINT{190, 50});
    ::SetFocus(Button());
    ui::testing::Key(VK_SPACE);
    ui::testing::MouseUp(host_.GetSafeHwnd(), POINT{190, 50});
    // The button was up before this key, so a flip would show here as down.
    EXPECT_FALSE(button.down);
    EXPECT_EQ(host_.clicks, 2);
    button.UnsubclassWindow();
  }
}

TEST_F(BitButtonTest, APictureNotInTheResourcesLeavesTheButtonWithout) {
  CBitButton button;
  ::SetWindowText(Button(), "");
  // The result reports the icon, not the takeover: the control is subclassed even though this is
  // false, so it still has to be released at the end.
  EXPECT_FALSE(button.Attach(kButton, kMissingIcon, &host_, 8, 8, 4, 0)) << "taken over, but no icon";
  EXPECT_EQ(button.icon, nullptr);
  EXPECT_EQ(button.GetSafeHwnd(), Button());
  EXPECT_TRUE(button.SetIcon(kRedIcon, 8, 8));
  EXPECT_NE(button.icon, nullptr);
  EXPECT_FALSE(button.SetIcon(kMissingIcon, 8, 8));
  EXPECT_EQ(button.icon, nullptr) << "the old picture is gone too";
  EXPECT_TRUE(ui::testing::InkBox(Shot(), QRect(0, 0, 60, 14), kRed).isEmpty());
  button.autoLayout = false;
  // SetGap returns the gap it replaces, here the 4 given to Attach, and switches automatic layout
  // on again.
  EXPECT_EQ(button.SetGap(9), 4);
  EXPECT_TRUE(button.autoLayout);
  button.UnsubclassWindow();
  CBitButton other;
  // The dialog has no control 777, so nothing was taken over and this object needs no
  // unsubclassing.
  EXPECT_FALSE(other.Attach(777, kRedIcon, &host_, 8, 8, 4, 0)) << "no such control";
}

}  // namespace
}  // namespace rx
