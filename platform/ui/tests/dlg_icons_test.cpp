// Standard and resource icons, and the icons and beeps of the layer's
// message boxes and requesters.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <vector>

#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

// The icon drawn on white, read back pixel by pixel.
COLORREF IconPixel(HICON icon, int x, int y) {
  // The white ground shows through wherever the icon is transparent, so a caller can tell an
  // untouched place by RGB(255, 255, 255). x and y must lie in 0..31, as nothing checks them.
  QImage surface(32, 32, QImage::Format_RGB32);
  surface.fill(0xFFFFFFFFu);
  HDC dc = CreateSurfaceDC(&surface, POINT{0, 0}, nullptr);
  DrawIcon(dc, 0, 0, icon);
  ReleaseSurfaceDC(dc);
  // A Format_RGB32 pixel is 0xffRRGGBB while a COLORREF keeps red in its low byte, so the channels
  // are taken apart and put together again: 0xFF00C800 gives RGB(0, 200, 0).
  const uint32_t p = reinterpret_cast<const uint32_t*>(surface.constScanLine(y))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The three tests take ranges, not exact colours, so shading does not matter. White fails all of
// them, so an icon that draws nothing cannot pass.
bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; }
bool Bluish(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100; }
bool Yellowish(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 100; }

class Icons : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // With no answerer set, the tests can look into the real boxes from their OnModalLoop
    // callbacks.
    rx::ui::SetDialogAnswerer({});
    rx::ui::win::SetMessageBeepHook([this](UINT type) { beeps_.push_back(type); });
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it has to go before the fixture does.
    rx::ui::win::SetMessageBeepHook({});
    WindowTest::TearDown();
  }
  std::vector<UINT> beeps_;
};

TEST_F(Icons, StandardIconsAreSharedAndDrawnByKind) {
  struct Case {
    uintptr_t id;
    // A place within the coloured part of the 32 x 32 picture, clear of its transparent corners.
    POINT at;
    bool (*colour)(COLORREF);
  };
  const Case cases[] = {
      {IDI_HAND, {5, 16}, Reddish},
      {IDI_QUESTION, {5, 16}, Bluish},
      {IDI_ASTERISK, {5, 16}, Bluish},
      {IDI_EXCLAMATION, {8, 26}, Yellowish},
  };
  for (const Case& c : cases) {
    HICON icon = LoadIcon(nullptr, c.id);
    ASSERT_NE(icon, nullptr) << c.id;
    EXPECT_EQ(LoadIcon(nullptr, c.id), icon) << "shared";
    const COLORREF px = IconPixel(icon, c.at.x, c.at.y);
    EXPECT_TRUE(c.colour(px)) << c.id << " gives " << std::hex << px;
    EXPECT_EQ(IconPixel(icon, 0, 0), RGB(255, 255, 255)) << "the corners stay transparent";
  }
  EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
  // A caller that destroys a shared icon by mistake does not break the next user.
  HICON hand = LoadIcon(nullptr, IDI_HAND);
  DestroyIcon(hand);
  EXPECT_TRUE(Reddish(IconPixel(LoadIcon(nullptr, IDI_HAND), 5, 16)));
}

TEST_F(Icons, IconResourcesComeFromTheModuleStack) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(0, 200, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  // The picture is encoded in memory, so the test needs no file; the resource is the bare PNG
  // bytes.
  rx::ui::dlg::ProgramModule().AddResource("ICON", 7001, std::vector<uint8_t>(png.begin(), png.end()));
  HICON icon = LoadIcon(nullptr, 7001);
  ASSERT_NE(icon, nullptr);
  // (8, 8) lies inside the picture whether it is drawn 16 x 16 or stretched to 32 x 32.
  EXPECT_EQ(IconPixel(icon, 8, 8), RGB(0, 200, 0));
  // Naming the program's instance must find the same handle as passing null.
  EXPECT_EQ(LoadIcon(rx::ui::dlg::ProgramInstance(), 7001), icon);
  EXPECT_EQ(LoadIcon(nullptr, 7002), nullptr);
  rx::ui::dlg::ProgramModule().AddResource("ICON", 7003, {1, 2, 3});
  EXPECT_EQ(LoadIcon(nullptr, 7003), nullptr) << "bytes that are no picture give no icon";
}

TEST_F(Icons, MessageBoxShowsTheIconOfItsFlagsAndBeepsItsKind) {
  struct Case {
    uint32_t flags;
    uintptr_t icon;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONHAND, IDI_HAND},
      {MB_YESNO | MB_ICONQUESTION, IDI_QUESTION},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, IDI_EXCLAMATION},
      {MB_OK | MB_ICONASTERISK, IDI_ASTERISK},
  };
  for (const Case& c : cases) {
    // Both start at the failing value, so a callback that does not run fails the case.
    HICON shown = nullptr;
    bool drawn = false;
    OnModalLoop([&](HWND box) {
      HWND iconCtl = GetDlgItem(box, rx::ui::dlg::kMessageIconId);
      ASSERT_NE(iconCtl, nullptr);
      shown = reinterpret_cast<HICON>(SendMessage(iconCtl, STM_GETICON, 0, 0));
      // Lets the box paint before the snapshot is taken.
      Pump();
      RECT r{};
      GetWindowRect(iconCtl, &r);
      POINT p{r.left + 8, r.top + 24};  // inside every standard picture
      ScreenToClient(box, &p);
      const QImage snap = Snapshot(box);
      POINT origin{0, 0};
      ClientToScreen(box, &origin);
      RECT wr{};
      GetWindowRect(box, &wr);
      // The snapshot takes in the window's frame, so the client origin's offset is added. With the
      // window at (100, 100), its client area at (103, 125) and the icon at (113, 135), p is (18,
      // 34) in the client and (21, 59) in the snapshot.
      const COLORREF px = PixelAt(snap, p.x + origin.x - wr.left, p.y + origin.y - wr.top);
      drawn = px != GetSysColor(COLOR_BTNFACE);
      EndDialog(box, IDCANCEL);
    });
    beeps_.clear();
    rx::ui::dlg::LayerMessageBox(nullptr, "Text", "Title", c.flags);
    // Standard icons are shared, so comparing handles is enough.
    EXPECT_EQ(shown, LoadIcon(nullptr, c.icon)) << c.flags;
    EXPECT_TRUE(drawn) << c.flags;
    // The beep type is the icon bits alone: MB_YESNO | MB_ICONQUESTION is 0x24 and beeps 0x20.
    // Comparing the whole vector also proves there was one beep.
    EXPECT_EQ(beeps_, (std::vector<UINT>{c.flags & MB_ICONMASK})) << c.flags;
  }
  // Without an icon flag: no icon control, the plain beep.
  bool hasIcon = true;
  OnModalLoop([&](HWND box) {
    hasIcon = GetDlgItem(box, rx::ui::dlg::kMessageIconId) != nullptr;
    EndDialog(box, IDOK);
  });
  beeps_.clear();
  rx::ui::dlg::LayerMessageBox(nullptr, "Plain", "", MB_OK);
  EXPECT_FALSE(hasIcon);
  EXPECT_EQ(beeps_, (std::vector<UINT>{0u}));
}

TEST_F(Icons, RequesterWithTheTipFlagShowsTheProgramsTipIcon) {
  HICON shown = nullptr;
  OnModalLoop([&](HWND box) {
    shown = reinterpret_cast<HICON>(SendDlgItemMessage(box, rx::ui::dlg::kMessageIconId, STM_GETICON, 0, 0));
    // The requester's answer is the button's distance from this base, hence the 0 expected below.
    EndDialog(box, rx::ui::dlg::kRequesterButtonBase);
  });
  rx::platform::RequesterRequest request;
  request.buttons = 2;
  request.captions = {"&OK", "&Cancel"};
  request.flags = 0x2;
  EXPECT_EQ(rx::ui::dlg::LayerRequester(nullptr, request), 0);
  EXPECT_EQ(shown, LoadIcon(nullptr, IDI_ASTERISK)) << "without a tip icon resource";
}

}  // namespace
