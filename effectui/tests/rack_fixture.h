#pragma once
// Window tests of the effect rack and its modules: a skin folder of their own
// (two rack pictures and a description) or the skin the program ships, the
// standard controls registered, and the rack closed again after each test.
#include <gtest/gtest.h>

#include <string>

#include "effectui/rack/audio_fx_rack.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"

namespace rx::rack_test {

// A 24-bit BMP whose pixel (x, y) is RGB(tint, y % 256, x % 256), rows
// counted from the top: a pixel of a stacked picture tells where it was cut.
inline std::string RowColouredBmp(int width, int height, int tint) {
  const int stride = (width * 3 + 3) & ~3;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += std::string{char(x % 256), char(y % 256), char(tint)};
    row.resize(static_cast<size_t>(stride), '\0');
    rows += row;
  }
  return guikit_test::Bmp40(width, height, 24, 0, "", rows);
}

class RackTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
  }
  void TearDown() override {
    CloseAudioFXRack();
    ui::testing::Pump();
    SetSkinFolder("");
    WindowTest::TearDown();
  }
  // The description `ini` with rack pictures of width x height.
  void UseSkin(const std::string& ini, int width = 200, int height = 200) {
    folder_.Write("Surface.ini", ini);
    folder_.Write("FXRack_off.bmp", RowColouredBmp(width, height, 10));
    folder_.Write("FXRack_on.bmp", RowColouredBmp(width, height, 200));
    SetSkinFolder(folder_.Path(""));
  }
  // The description without pictures.
  void UseSkinWithoutPictures(const std::string& ini) {
    folder_.Write("Surface.ini", ini);
    SetSkinFolder(folder_.Path(""));
  }
  void UseShippedSkin() { SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps/"); }

  guikit_test::TempFolder folder_;
};

// The colour of a 24-bit picture's pixel, rows counted from the top.
inline COLORREF PixelOf(const CDIB& dib, int x, int y) {
  if (!dib.HasBitmap() || x < 0 || y < 0 || x >= dib.GetWidth() || y >= dib.GetHeight()) return 0xFFFFFFFF;
  const uint8_t* p = dib.Bits() + size_t(dib.GetHeight() - 1 - y) * size_t(dib.GetStride()) + size_t(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

// Clicks a control in the middle, as a user does.
inline void ClickControl(CWnd* control) {
  RECT r{};
  control->GetClientRect(&r);
  ui::testing::Click(control->GetSafeHwnd(), POINT{r.right / 2, r.bottom / 2});
}

}  // namespace rx::rack_test
